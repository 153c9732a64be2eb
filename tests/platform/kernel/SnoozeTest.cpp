#include <OS.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

TEST(SnoozeTest, SleepsAtLeastTheGivenTime)
{
    auto start = Clock::now();
    EXPECT_EQ(snooze(20000), B_OK);
    EXPECT_GE(Clock::now() - start, std::chrono::microseconds(20000));
}

TEST(SnoozeTest, ZeroOrLessReturnsAtOnce)
{
    // A negative duration that the kernel would read as huge must not sleep: bounded by a
    // generous second, far below what any such duration would mean.
    auto start = Clock::now();
    EXPECT_EQ(snooze(0), B_OK);
    EXPECT_EQ(snooze(-4000), B_OK);
    EXPECT_EQ(snooze(INT64_MIN), B_OK);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

} // namespace
