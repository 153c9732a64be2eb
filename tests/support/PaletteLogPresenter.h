// A presentation that shows nothing and logs what a screen hands it: every palette, in
// order, and when the screen was opened, shown and closed. Installed as the host's choice,
// it stands behind a real BWindowScreen.
#pragma once

#include <GraphicsDefs.h>
#include <platform/Presentation.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PresenterLog {
public:
    using Palette = std::array<rgb_color, 256>;

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> events; // "open", "show", "close"
    std::vector<Palette> palettes;
    std::string title;
    const uint8* frameBuffer = nullptr;
    status_t openStatus = B_OK; // what Open answers
    // Runs on the setting thread after each palette is recorded, with its 0-based number.
    std::function<void(size_t)> onPalette;

    // Waits until the predicate holds (checked under the lock) or the time runs out.
    template<typename Predicate>
    bool WaitUntil(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [&] { return predicate(); });
    }

    size_t PaletteCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return palettes.size();
    }

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
};

class PaletteLogPresenter : public platform::ScreenPresenter {
public:
    explicit PaletteLogPresenter(std::shared_ptr<PresenterLog> log)
        : log_(std::move(log))
    {
    }

    status_t Open(const char* title, const uint8* frameBuffer, int, int) override
    {
        std::lock_guard<std::mutex> guard(log_->lock);
        log_->events.push_back("open");
        log_->title = title;
        if (log_->openStatus == B_OK)
            log_->frameBuffer = frameBuffer;
        log_->changed.notify_all();
        return log_->openStatus;
    }
    void Show() override { Note("show"); }
    void PaletteChanged(const rgb_color palette[256]) override
    {
        size_t number;
        std::function<void(size_t)> hook;
        {
            std::lock_guard<std::mutex> guard(log_->lock);
            PresenterLog::Palette copy;
            std::copy(palette, palette + 256, copy.begin());
            log_->palettes.push_back(copy);
            number = log_->palettes.size() - 1;
            hook = log_->onPalette;
            log_->changed.notify_all();
        }
        if (hook)
            hook(number);
    }
    void Close() override { Note("close"); }

private:
    void Note(const char* event)
    {
        std::lock_guard<std::mutex> guard(log_->lock);
        log_->events.push_back(event);
        log_->changed.notify_all();
    }

    std::shared_ptr<PresenterLog> log_;
};

// Installs a fresh palette-logging presentation for the screens opened during a test.
inline std::shared_ptr<PresenterLog> InstallPaletteLogPresenter()
{
    auto log = std::make_shared<PresenterLog>();
    platform::SetScreenPresenterFactory([log] { return std::make_unique<PaletteLogPresenter>(log); });
    return log;
}

inline bool SameColor(const rgb_color& a, const rgb_color& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
