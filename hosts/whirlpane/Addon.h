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

// Loads the add-on at `path`, or, when it is empty, the first of: the screen-saver folder's
// "Whirlpane", the one beside this program (the build tree), the installed one. On failure `error` says which file was
// tried and what is wrong with it (missing, not an ELF file, not loadable, which entry
// points it lacks).
bool LoadAddon(const std::string& path, Addon* addon, std::string* error);
