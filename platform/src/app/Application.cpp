/*
 * Keeps the global application object and hides the pointer until the mouse next moves. The first
 * hiding registers one shared watcher with the UI loop; it looks at the SDL events served there
 * and shows the pointer again on a motion event. Destroying an application object takes the
 * watcher off the loop again.
 */
#include <Application.h>

#include "app/UILoop.h"

#include <SDL.h>

#include <atomic>

BApplication* be_app = nullptr;

namespace {

// Shows the pointer again at its next move, wherever that happens.
class CursorWatcher : public platform::UIClient {
public:
    void HandleEvent(const SDL_Event& event) override
    {
        if (event.type == SDL_MOUSEMOTION && hidden_) {
            SDL_ShowCursor(SDL_ENABLE);
            hidden_ = false;
        }
    }
    platform::UIClock::time_point Tick(platform::UIClock::time_point) override
    {
        // No time is ever due, so the watcher never shortens the loop's sleep.
        return platform::UIClock::time_point::max();
    }

    // Written on the UI thread only; atomic because IsCursorHidden reads it on its caller's
    // thread.
    std::atomic<bool> hidden_ { false };
};

CursorWatcher gCursorWatcher;
std::atomic<bool> gWatching { false };

} // namespace

BApplication::BApplication(const char* signature)
    : signature_(signature != nullptr ? signature : "")
{
    be_app = this;
}

BApplication::~BApplication()
{
    if (gWatching.exchange(false))
        platform::RunOnUIThread([] { platform::RemoveUIClient(&gCursorWatcher); });
    if (be_app == this)
        be_app = nullptr;
}

void BApplication::ObscureCursor()
{
    if (platform::DisplayLeftToProcessEnd())
        return;
    platform::RunOnUIThread([] {
        if (!gWatching.exchange(true))
            platform::AddUIClient(&gCursorWatcher);
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
            SDL_ShowCursor(SDL_DISABLE);
        gCursorWatcher.hidden_ = true;
    });
}

bool BApplication::IsCursorHidden() const
{
    return gCursorWatcher.hidden_;
}
