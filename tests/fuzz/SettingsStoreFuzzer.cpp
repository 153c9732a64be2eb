// Any file where the settings store is kept: defaults and a warning, or the settings it
// holds, and never a crash.
#include "SettingsStore.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        char folder[] = "/tmp/whirlpane-fuzz-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            std::abort();
        return std::string(folder) + "/settings";
    }();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    SettingsStore store(path);
    std::string warning;
    BMessage archive = store.Load(&warning);
    if (!warning.empty() && !archive.IsEmpty())
        std::abort(); // a warning always comes with the defaults
    if (!warning.empty() && warning.find('\n') != std::string::npos)
        std::abort(); // one line
    BMessage complete = WithDefaults(archive);
    int32 value;
    if (complete.FindInt32("DrawingSpeed", &value) != B_OK)
        std::abort();
    return 0;
}
