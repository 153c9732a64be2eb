/*
 * Fixes in given_ what the module starts from, then uses that same message as the baseline for
 * deciding what is worth storing.
 */
#include "SettingsRound.h"

#include <cstdio>

SettingsRound::SettingsRound(SettingsStore* store,
    const std::vector<std::pair<std::string, int32>>& overrides)
    : store_(store)
{
    BMessage loaded;
    if (store_ != nullptr) {
        std::string warning;
        loaded = store_->Load(&warning);
        if (!warning.empty())
            std::fprintf(stderr, "whirlpane: %s\n", warning.c_str());
    }
    given_ = WithDefaults(loaded);
    // ReplaceInt32 only changes a field that exists, which is why the defaults are filled in
    // first.
    for (const auto& [key, value] : overrides)
        given_.ReplaceInt32(key.c_str(), value);
}

int SettingsRound::Close(const BMessage& handedBack, const std::string& addonError, int status)
{
    if (!addonError.empty()) {
        std::fprintf(stderr, "whirlpane: %s\n", addonError.c_str());
        return status == 0 ? 1 : status;
    }
    // An override of 7 handed back as 7 equals given_, so it counts as no change and stays out of
    // the store.
    BMessage changes = ChangedSettings(given_, handedBack);
    if (store_ == nullptr || changes.IsEmpty())
        return status;
    std::string error;
    if (!store_->Update(changes, &error)) {
        std::fprintf(stderr, "whirlpane: %s\n", error.c_str());
        return status == 0 ? 1 : status;
    }
    return status;
}
