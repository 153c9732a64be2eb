// The host's one store of the module's settings, whichever interface runs it: the archive
// message of the class-based interface, flattened, in
// ${XDG_CONFIG_HOME:-$HOME/.config}/whirlpane/settings.
#pragma once

#include <Message.h>

#include <string>

class SettingsStore {
public:
    explicit SettingsStore(std::string path = DefaultPath());

    static std::string DefaultPath();
    const std::string& Path() const { return path_; }

    // Reads the archive. A missing, unreadable, over-long or damaged store leaves the
    // archive empty (so the module uses its defaults); all but a missing one, which is
    // what a first run finds, also give a one-line warning.
    BMessage Load(std::string* warning);

    // Writes the archive atomically: a temporary file in the same folder, then a rename, so
    // that the old store stays whole if anything fails. Returns false with the reason.
    bool Save(const BMessage& archive, std::string* error);

    static const size_t kMaxSize = 64 * 1024;

private:
    std::string path_;
};

// Whether two archives hold the same three settings (a key missing from both counts as same).
bool SameSettings(const BMessage& a, const BMessage& b);

// The archive with each missing setting at the module's default, 5: what a module restores
// from it.
BMessage WithDefaults(const BMessage& archive);
