// One round of the module's settings, the same for saving and for the panel: the store
// read, what the module is given, and what it changed written back.
#pragma once

#include "SettingsStore.h"

#include <SupportDefs.h>

#include <string>
#include <utility>
#include <vector>

class SettingsRound {
public:
    // Reads `store`, saying on stderr what was wrong with it. Null for a run that neither
    // reads nor writes the store: the module gets the defaults. `overrides` are this run's
    // own values (archive key and value), given over the stored ones and never kept.
    explicit SettingsRound(SettingsStore* store,
        const std::vector<std::pair<std::string, int32>>& overrides = {});

    // What the module is given.
    const BMessage& Given() const { return given_; }

    // Writes into the store the values `handedBack` changed from Given(), unless the add-on
    // misbehaved (`addonError`, said on stderr): then nothing it handed back is kept. Only
    // changed values are written, so a store that could not be read stays as it was until
    // the user picks other settings, and what another run saved meanwhile stays. Returns
    // `status`, made 1 over a 0 when the add-on misbehaved or the store cannot be written.
    int Close(const BMessage& handedBack, const std::string& addonError, int status);

private:
    SettingsStore* store_;
    BMessage given_;
};
