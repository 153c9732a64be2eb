// The calls of the class-based interface whose results the host goes on with, each checked:
// an add-on that answers wrongly is reported in one line instead of being followed into a
// crash. Each returns what went wrong, or an empty string.
#pragma once

#include "Addon.h"

#include <Message.h>
#include <ScreenSaver.h>

#include <string>

class BView;

// The object instantiate_screen_saver gave: there, and ready (InitCheck).
std::string CheckScreenSaver(const Addon& addon, BScreenSaver* saver);

// CheckScreenSaver, then StartSaver for saving into `view` (not a preview), which must
// answer B_OK.
std::string StartScreenSaver(const Addon& addon, BScreenSaver* saver, BView* view);

// SaveState into `archive`, which is left as it was unless the saver answers B_OK.
std::string SaveScreenSaverState(const Addon& addon, const BScreenSaver* saver, BMessage* archive);
