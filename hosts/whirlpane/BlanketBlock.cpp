#include "BlanketBlock.h"

#include "SettingsStore.h"

#include <cstdlib>

BlanketBlock* MakeBlanketBlock(const BMessage& archive)
{
    int32 values[3] = { kDefaultSetting, kDefaultSetting, kDefaultSetting };
    for (int i = 0; i < 3; i++)
        archive.FindInt32(kSettingKeys[i], &values[i]);
    auto* block = static_cast<BlanketBlock*>(std::malloc(sizeof(BlanketBlock)));
    if (block != nullptr)
        *block = { values[0], values[1], values[2] };
    return block;
}

bool TakeBackBlanketBlock(const Addon& addon, BlanketBlock* given, BMessage* archive,
    std::string* error)
{
    void* kept = nullptr;
    int32 size = -1;
    addon.cleanup(&kept, &size);
    bool whole = kept != nullptr && size == static_cast<int32>(sizeof(BlanketBlock));
    if (whole) {
        const auto* record = static_cast<const BlanketBlock*>(kept);
        archive->MakeEmpty();
        archive->AddInt32(kSettingKeys[0], record->cycle_speed);
        archive->AddInt32(kSettingKeys[1], record->drawing_gap);
        archive->AddInt32(kSettingKeys[2], record->drawing_speed);
    } else if (kept == nullptr) {
        *error = "the add-on \"" + addon.path + "\" handed back no settings (module_cleanup gave a null block)";
    } else {
        *error = "the add-on \"" + addon.path + "\" handed back settings of " + std::to_string(size)
            + " bytes, not " + std::to_string(sizeof(BlanketBlock)) + " (module_cleanup)";
    }
    // A record of a size the host does not know may still be one the module allocated for
    // it; only one it can be sure of is given back to the allocator.
    if (kept != given && whole)
        std::free(kept);
    std::free(given);
    return whole;
}
