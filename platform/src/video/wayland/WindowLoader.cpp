// Loaded by SDL in place of the Vulkan loader for the windows of the software path on Wayland
// (see WindowWithoutGL.h). It answers the one question SDL asks before it makes such a
// window, whether Vulkan can show on Wayland, and offers nothing more: no instance, no
// surface. Nothing of a real loader or driver is loaded with it.
#include <cstdint>
#include <cstring>

namespace {

// Vulkan's VkExtensionProperties, and the results it uses here.
struct ExtensionProperties {
    char extensionName[256];
    uint32_t version;
};
const int32_t kSuccess = 0;
const int32_t kIncomplete = 5;
const int32_t kLayerNotPresent = -6;

struct Extension {
    const char* name;
    uint32_t version;
};
const Extension kExtensions[] = { { "VK_KHR_surface", 25 }, { "VK_KHR_wayland_surface", 6 } };
const uint32_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];

int32_t EnumerateInstanceExtensionProperties(const char* layer, uint32_t* count,
    ExtensionProperties* properties)
{
    if (count == nullptr)
        return kIncomplete;
    if (layer != nullptr) {
        *count = 0;
        return kLayerNotPresent;
    }
    if (properties == nullptr) {
        *count = kExtensionCount;
        return kSuccess;
    }
    uint32_t given = *count < kExtensionCount ? *count : kExtensionCount;
    for (uint32_t i = 0; i < given; i++) {
        std::memset(&properties[i], 0, sizeof properties[i]);
        std::strncpy(properties[i].extensionName, kExtensions[i].name,
            sizeof properties[i].extensionName - 1);
        properties[i].version = kExtensions[i].version;
    }
    *count = given;
    return given < kExtensionCount ? kIncomplete : kSuccess;
}

} // namespace

using VoidFunction = void (*)();

extern "C" __attribute__((visibility("default"))) VoidFunction vkGetInstanceProcAddr(void* instance,
    const char* name)
{
    if (instance == nullptr && name != nullptr
        && std::strcmp(name, "vkEnumerateInstanceExtensionProperties") == 0)
        return reinterpret_cast<VoidFunction>(&EnumerateInstanceExtensionProperties);
    return nullptr;
}
