#include <OS.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <set>
#include <string>
#include <thread>

namespace {

struct Probe {
    std::atomic<bool> ran { false };
    std::atomic<int> nice { -100 };
    char name[16] = {};
};

int32 RecordAndReturn(void* data)
{
    auto* probe = static_cast<Probe*>(data);
    pthread_getname_np(pthread_self(), probe->name, sizeof probe->name);
    probe->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    probe->ran = true;
    return 42;
}

TEST(ThreadsTest, SpawnedThreadWaitsForResumeAndReportsItsResult)
{
    Probe probe;
    thread_id id = spawn_thread(RecordAndReturn, "cycle colors", B_LOW_PRIORITY, &probe);
    ASSERT_GT(id, 0);
    snooze(30000);
    EXPECT_FALSE(probe.ran) << "ran before resume_thread";

    EXPECT_EQ(resume_thread(id), B_OK);
    status_t exitValue = 0;
    EXPECT_EQ(wait_for_thread(id, &exitValue), B_OK);
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(exitValue, 42);
    EXPECT_STREQ(probe.name, "cycle colors");
    // Priority 5 runs below the caller's normal priority.
    EXPECT_GT(probe.nice.load(), getpriority(PRIO_PROCESS, 0));

    // Once waited for, the id names nothing: a second wait and a resume return at once.
    EXPECT_EQ(wait_for_thread(id, &exitValue), B_BAD_THREAD_ID);
    EXPECT_EQ(resume_thread(id), B_BAD_THREAD_ID);
}

TEST(ThreadsTest, UnknownIdsAndNeverResumedThreads)
{
    status_t exitValue = 7;
    EXPECT_EQ(wait_for_thread(-1, &exitValue), B_BAD_THREAD_ID);
    EXPECT_EQ(wait_for_thread(999999, &exitValue), B_BAD_THREAD_ID);
    EXPECT_EQ(exitValue, 7);

    // Waiting for a thread that was never resumed resumes it instead of hanging.
    Probe probe;
    thread_id id = spawn_thread(RecordAndReturn, "never resumed", B_NORMAL_PRIORITY, &probe);
    EXPECT_EQ(wait_for_thread(id, &exitValue), B_OK);
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(exitValue, 42);
    EXPECT_EQ(spawn_thread(nullptr, "x", B_LOW_PRIORITY, nullptr), B_BAD_VALUE);
}

// Each call acts once on a thread: repeated, it names no thread any more.
TEST(ThreadsTest, SecondCallsAnswerBadThreadId)
{
    struct Case {
        const char* what;
        bool resumeTwice;
        bool endBeforeWait;
    };
    const Case cases[] = {
        { "resumed twice", true, false },
        { "ended before anyone waits", false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe probe;
        thread_id id = spawn_thread(RecordAndReturn, "worker", B_NORMAL_PRIORITY, &probe);
        ASSERT_GT(id, 0);
        EXPECT_EQ(resume_thread(id), B_OK);
        if (c.resumeTwice) {
            EXPECT_EQ(resume_thread(id), B_BAD_THREAD_ID);
        }
        if (c.endBeforeWait) {
            while (!probe.ran)
                snooze(1000);
            snooze(20000);
        }
        status_t exitValue = 0;
        EXPECT_EQ(wait_for_thread(id, &exitValue), B_OK);
        EXPECT_EQ(exitValue, 42);
        exitValue = 7;
        EXPECT_EQ(wait_for_thread(id, &exitValue), B_BAD_THREAD_ID);
        EXPECT_EQ(exitValue, 7) << "a refused wait leaves the value alone";
        EXPECT_EQ(resume_thread(id), B_BAD_THREAD_ID);
    }
}

TEST(ThreadsTest, IdsAreNeverReused)
{
    std::set<thread_id> ids;
    for (int i = 0; i < 50; i++) {
        Probe probe;
        thread_id id = spawn_thread(RecordAndReturn, "worker", B_NORMAL_PRIORITY, &probe);
        ASSERT_TRUE(ids.insert(id).second) << id;
        resume_thread(id);
        wait_for_thread(id, nullptr);
    }
}

struct Sleeper {
    bigtime_t first;
    std::atomic<bool> asleep { false };
    std::atomic<status_t> firstResult { 1 };
    std::atomic<status_t> secondResult { 1 };
    std::atomic<int64_t> sleptUs { -1 };
};

int32 SleepTwice(void* data)
{
    auto* sleeper = static_cast<Sleeper*>(data);
    auto start = std::chrono::steady_clock::now();
    sleeper->asleep = true;
    sleeper->firstResult = snooze(sleeper->first);
    sleeper->sleptUs = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start)
                           .count();
    // Once waited for, the thread sleeps no more.
    sleeper->secondResult = snooze(10000000);
    return 0;
}

TEST(ThreadsTest, WaitingForAThreadEndsItsSleep)
{
    // A ten-second sleep, and one so long that its end cannot be computed, both end when
    // the thread is waited for: far sooner than the sleep, with no timing that could flake.
    for (bigtime_t length : { bigtime_t(10000000), bigtime_t(INT64_MAX) }) {
        Sleeper sleeper { length };
        thread_id id = spawn_thread(SleepTwice, "sleeper", B_NORMAL_PRIORITY, &sleeper);
        resume_thread(id);
        while (!sleeper.asleep)
            std::this_thread::yield();
        snooze(20000);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(wait_for_thread(id, nullptr), B_OK);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << length;
        EXPECT_EQ(sleeper.firstResult.load(), B_INTERRUPTED) << length;
        EXPECT_EQ(sleeper.secondResult.load(), B_INTERRUPTED) << length;
    }
}

TEST(ThreadsTest, SleepsOfThreadsNotWaitedForRunTheirWholeTime)
{
    // Waiting for one thread leaves another's sleep whole, and a thread's sleep while no
    // one waits for it is its whole length.
    Sleeper sleeper { 300000 };
    thread_id id = spawn_thread(SleepTwice, "sleeper", B_NORMAL_PRIORITY, &sleeper);
    resume_thread(id);
    while (!sleeper.asleep)
        std::this_thread::yield();
    Probe probe;
    thread_id other = spawn_thread(RecordAndReturn, "other", B_NORMAL_PRIORITY, &probe);
    resume_thread(other);
    EXPECT_EQ(wait_for_thread(other, nullptr), B_OK);
    while (sleeper.sleptUs < 0)
        std::this_thread::yield();
    EXPECT_EQ(sleeper.firstResult.load(), B_OK);
    EXPECT_GE(sleeper.sleptUs.load(), 300000);
    wait_for_thread(id, nullptr);
}

TEST(ThreadsTest, RealTimeClockIsWallTimeInSeconds)
{
    uint32 before = static_cast<uint32>(std::time(nullptr));
    uint32 clock = real_time_clock();
    EXPECT_GE(clock, before);
    EXPECT_LE(clock, before + 1);
}

} // namespace
