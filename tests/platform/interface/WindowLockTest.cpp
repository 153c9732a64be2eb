// The window lock: recursive, one holder at a time, and let go of by a window that quits.
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Waits, without a deadline of its own (the test's timeout is the limit), until the window
// counts so many threads holding or waiting for its lock.
void WaitForRequests(BWindow* window, int32 count)
{
    while (window->CountLockRequests() != count)
        std::this_thread::yield();
}

TEST(WindowLockTest, RecursiveForItsHolderExclusiveForOthers)
{
    BWindow* window = new BWindow(BRect(0, 0, 99, 99), "lock", B_TITLED_WINDOW, 0);
    EXPECT_FALSE(window->IsLocked());
    ASSERT_TRUE(window->Lock());
    ASSERT_TRUE(window->Lock());
    EXPECT_TRUE(window->IsLocked());
    EXPECT_EQ(window->CountLocks(), 2);

    std::atomic<bool> taken { false };
    std::thread other([&] {
        EXPECT_FALSE(window->IsLocked());
        window->Unlock(); // not the holder: nothing happens
        EXPECT_TRUE(window->Lock());
        taken = true;
        window->Unlock();
    });
    WaitForRequests(window, 2);
    EXPECT_EQ(window->CountLocks(), 2) << "the other thread's Unlock did not count";
    window->Unlock();
    EXPECT_FALSE(taken) << "still held once";
    window->Unlock();
    other.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(window->CountLockRequests(), 0);
    window->PostMessage(B_QUIT_REQUESTED);
}

TEST(WindowLockTest, ALimitedWaitGivesUpWhileAnotherHoldsTheLock)
{
    BWindow* window = new BWindow(BRect(0, 0, 99, 99), "limited", B_TITLED_WINDOW, 0);
    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(window->LockWithTimeout(0), B_OK) << "its holder takes it again at once";
    window->Unlock();
    std::thread other([&] {
        EXPECT_EQ(window->LockWithTimeout(20000), B_TIMED_OUT);
        EXPECT_FALSE(window->IsLocked());
    });
    other.join();
    EXPECT_EQ(window->CountLocks(), 1);
    // Let go while the other waits: it takes the lock.
    std::atomic<status_t> taken { B_ERROR };
    other = std::thread([&] {
        taken = window->LockWithTimeout(10000000);
        window->Unlock();
    });
    WaitForRequests(window, 2);
    window->Unlock();
    other.join();
    EXPECT_EQ(taken, B_OK);
    EXPECT_EQ(window->CountLockRequests(), 0);
    window->PostMessage(B_QUIT_REQUESTED);
}

TEST(WindowLockTest, QuittingLetsTheWaitersGoWithoutTheLock)
{
    BWindow* window = new BWindow(BRect(0, 0, 99, 99), "quit", B_TITLED_WINDOW, 0);
    ASSERT_TRUE(window->Lock());
    std::atomic<int> refused { 0 };
    std::thread waiters[2];
    for (std::thread& waiter : waiters) {
        waiter = std::thread([&] {
            if (!window->Lock())
                refused++;
        });
    }
    WaitForRequests(window, 3);
    // Locked and quit by its holder, as a window is closed.
    window->Quit();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(refused, 2);
}

TEST(WindowLockTest, QuitWaitsForAnotherHolderToLetGo)
{
    BWindow* window = new BWindow(BRect(0, 0, 99, 99), "busy", B_TITLED_WINDOW, 0);
    std::atomic<bool> held { false };
    std::atomic<bool> finished { false };
    std::thread holder([&] {
        window->Lock();
        held = true;
        // Still at work with the window when the other thread asks it to quit.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window->AddChild(new BView(BRect(0, 0, 9, 9), "late", B_FOLLOW_NONE, 0));
        finished = true;
        window->Unlock();
    });
    while (!held)
        std::this_thread::yield();
    window->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(finished) << "the window went while another thread still used it";
    holder.join();
}

} // namespace
