#include "SoakSupport.h"

#include "XServer.h"

#include <Message.h>
#include <platform/Presentation.h>
#include <platform/Presenters.h>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

namespace soak {

namespace {

// One of the platform's presenters, with the screens that got through Open and Close counted.
class CountedScreen : public platform::ScreenPresenter {
public:
    CountedScreen(std::unique_ptr<platform::ScreenPresenter> inner, std::atomic<int>* opened,
        std::atomic<int>* closed, std::atomic<long>* palettes)
        : inner_(std::move(inner))
        , opened_(opened)
        , closed_(closed)
        , palettes_(palettes)
    {
    }

    status_t Open(const char* title, const uint8* frameBuffer, int width, int height) override
    {
        status_t status = inner_->Open(title, frameBuffer, width, height);
        if (status == B_OK)
            (*opened_)++;
        return status;
    }
    void Show() override { inner_->Show(); }
    void PaletteChanged(const rgb_color palette[256]) override
    {
        inner_->PaletteChanged(palette);
        (*palettes_)++;
    }
    void Close() override
    {
        inner_->Close();
        (*closed_)++;
    }

private:
    std::unique_ptr<platform::ScreenPresenter> inner_;
    std::atomic<int>* opened_;
    std::atomic<int>* closed_;
    std::atomic<long>* palettes_;
};

int CountEntries(const char* folder)
{
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        return -1;
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            count++;
    }
    closedir(dir);
    return count;
}

// What each open descriptor of the process is, one a line.
std::string OpenFiles()
{
    std::string list;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return list;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[512];
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        target[length > 0 ? length : 0] = '\0';
        list += std::string(entry->d_name) + " -> " + target + "\n";
    }
    closedir(dir);
    return list;
}

// One X server of the program's own, for all its soaks.
testing::Environment* const gXServer
    = testing::AddGlobalTestEnvironment(new display_test::XServerEnvironment);

// Each time SDL connects to the display, libX11 reads the locale's whole compose table for
// the input method: thousands of entries, each allocated on its own. Under AddressSanitizer,
// which unwinds the stack at every allocation, that alone would take most of a round's time,
// and it is no code of ours: the saver and the panel take keys, never composed text. An
// empty table, set before anything connects.
class EmptyComposeTable : public testing::Environment {
public:
    void SetUp() override { setenv("XCOMPOSEFILE", "/dev/null", 1); }
};

testing::Environment* const gEmptyComposeTable
    = testing::AddGlobalTestEnvironment(new EmptyComposeTable);

} // namespace

LoadedAddon::LoadedAddon()
{
    std::string error;
    if (!LoadAddon(WHIRLPANE_ADDON_PATH, this, &error))
        ADD_FAILURE() << error;
}

CountedScreens::CountedScreens()
{
    platform::SetScreenPresenterFactory([this]() -> std::unique_ptr<platform::ScreenPresenter> {
        return std::make_unique<CountedScreen>(fullScreen_ ? platform::MakeFullScreenPresenter()
                                                           : platform::MakeWindowPresenter(),
            &opened_, &closed_, &palettes_);
    });
}

CountedScreens::~CountedScreens()
{
    platform::SetScreenPresenterFactory(nullptr);
}

void Archive(const Values& values, BMessage* archive)
{
    archive->AddInt32("CycleSpeed", values.cycleSpeed);
    archive->AddInt32("DrawingGap", values.drawingGap);
    archive->AddInt32("DrawingSpeed", values.drawingSpeed);
}

Values FromArchive(const BMessage& archive)
{
    Values values { -1, -1, -1 };
    archive.FindInt32("CycleSpeed", &values.cycleSpeed);
    archive.FindInt32("DrawingGap", &values.drawingGap);
    archive.FindInt32("DrawingSpeed", &values.drawingSpeed);
    return values;
}

void ExpectValues(const Values& got, const Values& expected)
{
    EXPECT_EQ(got.cycleSpeed, expected.cycleSpeed);
    EXPECT_EQ(got.drawingGap, expected.drawingGap);
    EXPECT_EQ(got.drawingSpeed, expected.drawingSpeed);
}

RoundPlan PlanRound(int round, bool panelRanges)
{
    RoundPlan plan;
    if (panelRanges) {
        plan.values = { round % 11, (round / 2) % 11, 1 + round % 9 };
    } else {
        // Mostly at once, which draws a whole picture in a few ms; now and then with pauses
        // between the rings. A gap of a second after every third picture.
        static const int32 kDrawingSpeeds[] = { 11, 11, 11, 9, 5 };
        plan.values = { round % 11, round % 3 == 0 ? 1 : 0, kDrawingSpeeds[round % 5] };
    }
    if (round % 4 == 0)
        plan.wait = std::chrono::milliseconds(0);
    else if (round % 50 == 25)
        plan.wait = kLongWait;
    else
        plan.wait = std::chrono::milliseconds(1 + (round * 7) % 37);
    return plan;
}

int Rounds(int asked)
{
    const char* set = std::getenv("WHIRLPANE_SOAK_ROUNDS");
    if (set == nullptr || *set == '\0')
        return asked;
    int rounds = std::atoi(set);
    return rounds > 0 ? rounds : asked;
}

ProcessGauge ProcessGauge::Now()
{
    ProcessGauge gauge;
    gauge.threads = CountEntries("/proc/self/task");
    // The folder's own descriptor, open while it is read, is counted every time alike.
    gauge.files = CountEntries("/proc/self/fd");
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (statm >> size >> resident)
        gauge.residentKiB = resident * (sysconf(_SC_PAGESIZE) / 1024);
    struct mallinfo2 heap = mallinfo2();
    gauge.heapBytes = heap.uordblks + heap.hblkhd;
    return gauge;
}

// Ends the process when an armed step is not disarmed in time: a hung stop never returns to
// the test to fail it.
class SoakLoop::Watchdog {
public:
    Watchdog()
        : thread_([this] { Watch(); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void Arm(std::string what)
    {
        std::lock_guard<std::mutex> guard(lock_);
        what_ = std::move(what);
        deadline_ = std::chrono::steady_clock::now() + kHang;
        armed_ = true;
        generation_++;
        changed_.notify_all();
    }
    void Disarm()
    {
        std::lock_guard<std::mutex> guard(lock_);
        armed_ = false;
        generation_++;
        changed_.notify_all();
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            changed_.wait(guard, [this] { return quit_ || armed_; });
            if (quit_)
                return;
            unsigned long step = generation_;
            if (changed_.wait_until(guard, deadline_,
                    [&] { return quit_ || generation_ != step; }))
                continue;
            std::fprintf(stderr, "soak: %s has not returned after %lld s: it hangs\n",
                what_.c_str(), static_cast<long long>(kHang.count()));
            std::fflush(stderr);
            std::abort();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    bool quit_ = false;
    bool armed_ = false;
    unsigned long generation_ = 0;
    std::string what_;
    std::chrono::steady_clock::time_point deadline_;
    std::thread thread_;
};

SoakLoop::SoakLoop(int rounds)
    : rounds_(rounds)
    , watchdog_(new Watchdog)
{
}

SoakLoop::~SoakLoop()
{
    delete watchdog_;
}

void SoakLoop::Watched(const char* what, const std::function<void()>& step)
{
    watchdog_->Arm("round " + std::to_string(current_) + ": " + what);
    step();
    watchdog_->Disarm();
}

namespace {

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

void SoakLoop::Stop(const char* what, const std::function<void()>& stop)
{
    auto start = std::chrono::steady_clock::now();
    Watched(what, stop);
    auto took = std::chrono::steady_clock::now() - start;
    if (took > longestStop_) {
        longestStop_ = took;
        longestStopRound_ = current_;
        longestStopWhat_ = what;
    }
    EXPECT_LT(Milliseconds(took), Milliseconds(kLongestStop)) << what << " took too long";
}

void SoakLoop::Run(const std::function<void(int round)>& round)
{
    auto began = std::chrono::steady_clock::now();
    ProcessGauge before = ProcessGauge::Now();
    ProcessGauge afterWarmUp;
    ProcessGauge atMemoryRound;
    for (current_ = 0; current_ < rounds_; current_++) {
        round(current_);
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "the soak stopped at round " << current_;
            return;
        }
        if (current_ == 0)
            afterWarmUp = ProcessGauge::Now();
        if (current_ + 1 == kMemoryRound)
            atMemoryRound = ProcessGauge::Now();
    }
    ProcessGauge end = ProcessGauge::Now();

    std::printf("soak: %d rounds in %.1f s; threads before, after the first round and at the "
                "end: %d, %d, %d; open files: %d, %d, %d; longest stop %.1f ms (round %d, %s)\n",
        rounds_, Milliseconds(std::chrono::steady_clock::now() - began) / 1000, before.threads,
        afterWarmUp.threads, end.threads, before.files, afterWarmUp.files, end.files,
        Milliseconds(longestStop_), longestStopRound_, longestStopWhat_.c_str());
    EXPECT_LE(end.threads, afterWarmUp.threads) << "threads left behind by the rounds";
    EXPECT_LE(end.files, afterWarmUp.files)
        << "files left open by the rounds; open now:\n" << OpenFiles();

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers keep freed memory aside for a while, and their own bookkeeping grows:
    // there, LeakSanitizer's report at exit speaks for the memory instead. The heap catches
    // what is still referenced, in a list or a cache that grows by a round's worth each time;
    // the resident size, memory mapped outside the heap.
    if (rounds_ >= 2 * kMemoryRound) {
        std::printf("soak: after round %d and at the end: heap %zu and %zu bytes, resident %ld "
                    "and %ld KiB\n",
            kMemoryRound, atMemoryRound.heapBytes, end.heapBytes, atMemoryRound.residentKiB,
            end.residentKiB);
        EXPECT_LE(end.heapBytes, atMemoryRound.heapBytes + kHeapMargin)
            << "the heap grew from round " << kMemoryRound << " to the end";
        EXPECT_LE(end.residentKiB, atMemoryRound.residentKiB + kResidentMargin)
            << "resident memory grew from round " << kMemoryRound << " to the end";
    }
#endif
}

} // namespace soak
