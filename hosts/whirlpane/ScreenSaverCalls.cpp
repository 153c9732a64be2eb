/*
 * Turns failures of a screen saver's setup, start and state saving into one sentence that names
 * the add-on's path and, where a call returned one, its status code. Starting goes through the
 * check first, so StartSaver isn't reached with a null object or one whose InitCheck failed.
 */
#include "ScreenSaverCalls.h"

namespace {

std::string Named(const Addon& addon)
{
    return "the add-on \"" + addon.path + "\"";
}

} // namespace

std::string CheckScreenSaver(const Addon& addon, BScreenSaver* saver)
{
    if (saver == nullptr)
        return Named(addon) + " made no screen saver (instantiate_screen_saver returned null)";
    status_t status = saver->InitCheck();
    if (status != B_OK)
        return Named(addon) + " could not set up its screen saver (InitCheck returned "
            + std::to_string(status) + ")";
    return "";
}

std::string StartScreenSaver(const Addon& addon, BScreenSaver* saver, BView* view)
{
    std::string error = CheckScreenSaver(addon, saver);
    if (!error.empty())
        return error;
    status_t status = saver->StartSaver(view, false);
    if (status != B_OK)
        return Named(addon) + " refused to start saving (StartSaver returned "
            + std::to_string(status) + ")";
    return "";
}

std::string SaveScreenSaverState(const Addon& addon, const BScreenSaver* saver, BMessage* archive)
{
    // The saver fills a copy, so a SaveState that adds some fields and then fails can't leave the
    // caller's archive half changed.
    BMessage saved = *archive;
    status_t status = saver->SaveState(&saved);
    if (status != B_OK)
        return Named(addon) + " could not give its settings back (SaveState returned "
            + std::to_string(status) + "); the stored settings are unchanged";
    *archive = saved;
    return "";
}
