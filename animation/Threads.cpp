#include "Threads.h"

#include "ColorCycle.h"
#include "Functions.h"
#include "Pause.h"
#include "Settings.h"

#include <WindowScreen.h>

#include <atomic>
#include <cstdlib>

namespace {

const char* kThreadName = "cycle colors";
const int kWidth = 640;
const int kHeight = 480;

bool LoadFlag(const bool& flag)
{
    return std::atomic_ref<bool>(const_cast<bool&>(flag)).load(std::memory_order_relaxed);
}

void StoreFlag(bool& flag, bool value)
{
    std::atomic_ref<bool>(flag).store(value, std::memory_order_relaxed);
}

} // namespace

// Thread

Thread::Thread(thread_func function)
    : running_(false)
    , thread_(spawn_thread(function, kThreadName, B_LOW_PRIORITY, this))
{
    // The thread waits for resume_thread, which the subclass calls after its own members.
    running_ = true;
}

Thread::~Thread()
{
    StoreFlag(running_, false);
    // The drawing gap sleeps until the settings change; this ends it.
    wake_settings_sleepers();
    long exitValue;
    WaitFor(&exitValue);
}

long Thread::WaitFor(long* exitValue)
{
    status_t value = B_OK;
    status_t result = wait_for_thread(thread_, &value);
    if (exitValue != nullptr)
        *exitValue = value;
    return result;
}

bool Thread::KeepRunning() const
{
    return LoadFlag(running_);
}

// CycleThread

CycleThread::CycleThread(BWindowScreen* screen)
    : Thread([](void* data) { return Cycling(static_cast<CycleThread*>(static_cast<Thread*>(data))); })
{
    screen_ = screen;
    cycleSecondHalf_ = false;
    resume_thread(thread_);
}

int32 CycleThread::Cycling(CycleThread* self)
{
    using namespace color_cycle;

    // Zeroed, so that entries not yet written by a step are black.
    rgb_color* palette = new rgb_color[256]();
    rgb_color* ramps = new rgb_color[2 * kRampSize]();
    int phase = 0;
    Fade fades[2] = { StartingFade(), StartingFade() };

    while (self->KeepRunning()) {
        if (phase % 16 == 0) {
            AdvanceFade(fades[0], ramps);
            AdvanceFade(fades[1], ramps + kRampSize);
        }
        LayRamp(ramps, phase, palette);
        if (LoadFlag(self->cycleSecondHalf_))
            LayRamp(ramps + kRampSize, phase, palette + kHalfSize);
        self->screen_->SetColorList(palette, 0, 255);
        phase = (phase + 1) % kHalfSize;

        // Stored settings may hold any speed: the pause is computed in 64 bits.
        bigtime_t pause = 500 * (11 - static_cast<bigtime_t>(read_setting(&Settings::cycle_speed)));
        PauseWhileRunning(self->running_, [pause] { return pause; });
    }

    delete[] ramps;
    delete[] palette;
    return 0;
}

// DrawThread

DrawThread::DrawThread(BWindowScreen* screen, CycleThread* cycleThread)
    : Thread([](void* data) { return Drawing(static_cast<DrawThread*>(static_cast<Thread*>(data))); })
{
    screen_ = screen;
    cycleThread_ = cycleThread;
    resume_thread(thread_);
}

int32 DrawThread::Drawing(DrawThread* self)
{
    uint8* bits = static_cast<uint8*>(self->screen_->CardInfo()->frame_buffer);
    if (bits == nullptr)
        return 0;

    srand(real_time_clock());
    // The display reads the buffer meanwhile, so every byte is stored whole.
    for (int i = 0; i < kWidth * kHeight; i++)
        std::atomic_ref<uint8>(bits[i]).store(128, std::memory_order_relaxed);

    Function* functions[2] = {
        new Function(&self->running_, bits, 640.0f, 480.0f, 0),
        new Function(&self->running_, bits, 640.0f, 480.0f, 128),
    };
    int picture = 0;
    bool firstPictureDone = false;

    while (self->KeepRunning()) {
        // The centre lies in the middle half of the picture; x is drawn before y, and both
        // before the composition's own draws.
        double u1 = rand() * (1.0 / 2147483648.0);
        double x = u1 * (640 * 0.5 - 1) + 640 * 0.25;
        double u2 = rand() * (1.0 / 2147483648.0);
        double y = u2 * (480 * 0.5 - 1) + 480 * 0.25;
        functions[picture]->Init();
        functions[picture]->Draw(static_cast<float>(x), static_cast<float>(y));

        // The gap: drawing_gap seconds, one sleep that a change of the setting or a stop
        // ends, so that a change takes effect at once. None at all for a gap of 0 or less.
        PauseUntilChange(self->running_, [] {
            return static_cast<bigtime_t>(read_setting(&Settings::drawing_gap)) * 1000000;
        });

        picture = 1 - picture;
        if (!firstPictureDone) {
            firstPictureDone = true;
            StoreFlag(self->cycleThread_->cycleSecondHalf_, true);
        }
    }

    delete functions[0];
    delete functions[1];
    return 0;
}
