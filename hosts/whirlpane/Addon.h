// Finding the add-on and its entry points, as a screen-saver host does.
#pragma once

#include <Image.h>
#include <ScreenSaver.h>
#include <SupportDefs.h>

#include <string>

class BView;

struct Addon {
    std::string path;
    void* handle = nullptr;

    void (*initialize)(void* settings, int32 size) = nullptr;
    void (*cleanup)(void** settings, int32* size) = nullptr;
    void (*startConfig)(BView* view) = nullptr;
    void (*stopConfig)() = nullptr;
    void (*startSaving)(BView* view) = nullptr;
    void (*stopSaving)() = nullptr;
    instantiate_screen_saver_func instantiate = nullptr;
};

// Loads the add-on at `path`, or, when it is empty, the first "Whirlpane" of: the user's
// screen-saver folder, the system's library folder, the folder of this program (the build
// tree). On failure `error` says which file was tried and what is wrong with it (missing,
// not an ELF file, not loadable, which entry points it lacks).
bool LoadAddon(const std::string& path, Addon* addon, std::string* error);
