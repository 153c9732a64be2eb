// The host's one store of the module's settings, whichever interface runs it: the archive
// message of the class-based interface, flattened, in
// ${XDG_CONFIG_HOME:-$HOME/.config}/whirlpane/settings.
#pragma once

#include <Message.h>

#include <string>
#include <vector>

// The module's settings as its archive names them, in the order of its record.
inline const char* const kSettingKeys[3] = { "CycleSpeed", "DrawingGap", "DrawingSpeed" };
// What the module uses for a setting the archive lacks.
const int32 kDefaultSetting = 5;

class SettingsStore {
public:
    explicit SettingsStore(std::string path = DefaultPath());

    // Empty when the user has no home and XDG_CONFIG_HOME is no absolute path.
    static std::string DefaultPath();
    const std::string& Path() const { return path_; }

    // Reads the archive. A missing, unreadable, over-long or damaged store leaves the
    // archive empty (so the module uses its defaults); all but a missing one, which is
    // what a first run finds, also give a one-line warning.
    BMessage Load(std::string* warning);

    // Writes the archive atomically: a temporary file in the same folder, then a rename, so
    // that the old store stays whole if anything fails. Returns false with the reason.
    bool Save(const BMessage& archive, std::string* error);

    // Makes the store's folder, if it is missing, private to the user. False with the reason.
    bool MakeFolder(std::string* error);

    // Removes the folders MakeFolder made, deepest first, while they are empty: a panel
    // closed with nothing stored leaves the home as it found it.
    void RemoveFoldersLeftEmpty();

    // Writes `changes` (some of the three settings) into the store as it is now: under the
    // store's lock it reads the store again, puts the changed values in and saves, so that
    // what another process saved meanwhile is kept. Returns false with the reason.
    bool Update(const BMessage& changes, std::string* error);

    static const size_t kMaxSize = 64 * 1024;

private:
    std::string path_;
    // What MakeFolder made, outermost first.
    std::vector<std::string> madeFolders_;
};

// The settings whose values `after` has and `before` has not, or has otherwise.
BMessage ChangedSettings(const BMessage& before, const BMessage& after);

// Whether two archives hold the same three settings (a key missing from both counts as same).
bool SameSettings(const BMessage& a, const BMessage& b);

// The archive with each missing setting at kDefaultSetting: what a module restores from it.
BMessage WithDefaults(const BMessage& archive);
