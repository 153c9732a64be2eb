#include <Clipboard.h>

#include "app/UILoop.h"

#include <SDL.h>

#include <string>

namespace {

BClipboard gSystemClipboard("system");

} // namespace

BClipboard* be_clipboard = &gSystemClipboard;

BClipboard::BClipboard(const char*)
{
}

bool BClipboard::Lock()
{
    lock_.lock();
    return true;
}

void BClipboard::Unlock()
{
    lock_.unlock();
}

status_t BClipboard::Clear()
{
    return data_.MakeEmpty();
}

status_t BClipboard::Commit()
{
    if (this != be_clipboard)
        return B_OK;
    const void* data = nullptr;
    ssize_t size = 0;
    if (data_.FindData("text/plain", B_MIME_TYPE, 0, &data, &size) != B_OK)
        return B_OK;
    std::string text(static_cast<const char*>(data), static_cast<size_t>(size));
    // The desktop's clipboard belongs to SDL's video, on the UI thread. Without a display the
    // text stays on this clipboard alone.
    platform::RunOnUIThread([&text] {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
            SDL_SetClipboardText(text.c_str());
    });
    return B_OK;
}
