/*
 * These tests check that threads made with spawn_thread stop while
 * platform::HoldSpawnedThreads(true) is in force and go on once it is false. A worker counts its
 * steps and calls snooze between them, and the test thread compares that count, and the kernel's
 * count of context switches, before and after a pause. The hold outlasts the call that sets it, so
 * each test has to end with it let go.
 */
#include <OS.h>
#include <platform/ThreadHold.h>

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct Worker {
    bigtime_t pause = 0;
    std::atomic<bool> running { true };
    std::atomic<int> steps { 0 };
    // Stored before the first step is counted, so a reader that has seen a step has a valid id for
    // /proc.
    std::atomic<long> tid { 0 };
};

int32 Work(void* data)
{
    auto* worker = static_cast<Worker*>(data);
    worker->tid = static_cast<long>(syscall(SYS_gettid));
    while (worker->running.load()) {
        worker->steps++;
        snooze(worker->pause);
    }
    return 0;
}

// How often the thread has given up the processor: each wake-up from a sleep counts one.
long ContextSwitches(long tid)
{
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    long total = 0;
    while (std::getline(status, line)) {
        // Matching at the line's start keeps the two counters apart, since the second name
        // contains the first. Counts of 12 and 3 give 15.
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0
            || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

// Gives up silently after five seconds, so a caller that depends on the count must check it
// afterwards.
void WaitForSteps(const Worker& worker, int count)
{
    auto end = Clock::now() + std::chrono::seconds(5);
    while (worker.steps.load() < count && Clock::now() < end)
        snooze(1000);
}

class HeldWorkerTest : public testing::TestWithParam<bigtime_t> {
protected:
    void TearDown() override { platform::HoldSpawnedThreads(false); }
};

// Pauses of none at all and of a millisecond: a held thread stops either way.
TEST_P(HeldWorkerTest, HeldThreadSleepsWithoutWakingAndGoesOnWhenLetGo)
{
    Worker worker;
    worker.pause = GetParam();
    thread_id id = spawn_thread(Work, "cycle colors", B_LOW_PRIORITY, &worker);
    ASSERT_GT(id, 0);
    resume_thread(id);
    WaitForSteps(worker, 10);

    platform::HoldSpawnedThreads(true);
    snooze(50000); // the step under way ends in its snooze
    int held = worker.steps.load();
    long switches = ContextSwitches(worker.tid.load());
    // 200 ms: with a pause of 1000 microseconds, a thread not held could take up to about 200
    // steps here.
    snooze(200000);
    EXPECT_EQ(worker.steps.load(), held) << "a held thread went on";
    EXPECT_EQ(ContextSwitches(worker.tid.load()), switches) << "a held thread woke";

    platform::HoldSpawnedThreads(false);
    WaitForSteps(worker, held + 10);
    EXPECT_GE(worker.steps.load(), held + 10) << "the thread did not go on once let go";
    worker.running = false;
    EXPECT_EQ(wait_for_thread(id, nullptr), B_OK);
}

INSTANTIATE_TEST_SUITE_P(Pauses, HeldWorkerTest, testing::Values(0, 1000));

TEST(ThreadHoldTest, WaitingForAHeldThreadLetsItEnd)
{
    Worker worker;
    worker.pause = 1000;
    thread_id id = spawn_thread(Work, "draw", B_LOW_PRIORITY, &worker);
    resume_thread(id);
    WaitForSteps(worker, 3);
    platform::HoldSpawnedThreads(true);
    snooze(30000);
    worker.running = false;
    // Waiting on another thread lets the test limit the wait to five seconds instead of hanging
    // with it.
    auto waited = std::async(std::launch::async, [id] { return wait_for_thread(id, nullptr); });
    bool ended = waited.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    platform::HoldSpawnedThreads(false); // lets a stuck thread end, so that the test can
    EXPECT_TRUE(ended) << "wait_for_thread stayed stuck on a held thread";
    EXPECT_EQ(waited.get(), B_OK);
}

TEST(ThreadHoldTest, ThreadsNotSpawnedAreNeverHeld)
{
    platform::HoldSpawnedThreads(true);
    platform::HoldSpawnedThreads(true);
    auto start = Clock::now();
    EXPECT_EQ(snooze(1000), B_OK);
    EXPECT_EQ(snooze(0), B_OK);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    platform::HoldSpawnedThreads(false);
}

} // namespace
