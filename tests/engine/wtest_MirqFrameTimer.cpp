/*
 * Drives a frame timer with a fake clock and a fake sleep, so every tick sees an exact millisecond
 * value. Tick returns the milliseconds since the last due frame, marks a frame due after at least
 * 17 ms, and moves the due mark forward in whole 16 ms steps, carrying the remainder. CountFrame
 * counts frames, and the count is published as the fps after a full second.
 */
#include "MirqFrameTimer.h"

#include <gtest/gtest.h>

namespace {

// Shared with FakeClock and FakeSleep and reset to 5000 and 0 before each test.
uint32_t g_now;
int g_sleeps;

uint32_t FakeClock()
{
    return g_now;
}

void FakeSleep(uint32_t ms)
{
    // Every sleep the timer asks for must be exactly 1 ms.
    EXPECT_EQ(ms, 1u);
    ++g_sleeps;
}

class FrameTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 5000;
        g_sleeps = 0;
    }
};

} // namespace

TEST_F(FrameTimer, FirstTickIsDueAndReturnsZero)
{
    CMirqFrameTimer t(60, FakeClock, FakeSleep);
    EXPECT_EQ(t.Tick(), 0);
    EXPECT_TRUE(t.IsFrameDue());
    EXPECT_EQ(t.GetFps(), 0);
    EXPECT_EQ(g_sleeps, 0);
}

TEST_F(FrameTimer, RateOfZeroOrLessGivesSixteen)
{
    CMirqFrameTimer t(0, FakeClock, FakeSleep);
    EXPECT_FLOAT_EQ(t.GetPeriod(), 16.0f);
    t.SetFrameRate(-5);
    EXPECT_FLOAT_EQ(t.GetPeriod(), 16.0f);
    t.SetFrameRate(60);
    EXPECT_FLOAT_EQ(t.GetPeriod(), 1000.0f / 60.0f);
}

TEST_F(FrameTimer, DueAfterSeventeenMillisecondsWithCarry)
{
    struct Step { uint32_t advance; int returned; bool due; uint32_t lastDueAfter; };
    // Starts at 5000; the period is 16.67 ms, reduced in whole 16 ms steps.
    const Step steps[] = {
        { 16, 16, false, 5000 },
        { 1, 17, true, 5016 },    // 17 - 16 = 1 carried
        { 16, 17, true, 5032 },   // 5033 - 5016 = 17
        { 10, 11, false, 5032 },
        { 100, 111, true, 5128 }, // a stall: one due frame, 111 % 16 = 15 carried
    };
    CMirqFrameTimer t(60, FakeClock, FakeSleep);
    // The first tick sets 5000 as the starting point for the steps that follow.
    t.Tick();
    int sleeps = 0;
    for (const Step& s : steps) {
        g_now += s.advance;
        EXPECT_EQ(t.Tick(), s.returned) << g_now;
        EXPECT_EQ(t.IsFrameDue(), s.due) << g_now;
        EXPECT_EQ(t.GetLastDue(), s.lastDueAfter) << g_now;
        if (s.due) {
            // After a due frame, the elapsed time is only the carried remainder, which is always
            // below the 16 ms step.
            EXPECT_LT(t.GetElapsed(), 16u) << g_now;
        }
        sleeps += s.due ? 1 : 0;
        EXPECT_EQ(g_sleeps, sleeps);
    }
}

TEST_F(FrameTimer, FpsIsPublishedAfterEachSecond)
{
    CMirqFrameTimer t(60, FakeClock, FakeSleep);
    t.Tick();
    int frames = 0;
    while (g_now < 5000 + 1000) {
        g_now += 17;
        t.Tick();
        t.CountFrame();
        ++frames;
        if (g_now - 5000 <= 1000) {
            // The fps stays at zero until more than 1000 ms have passed since the start.
            EXPECT_EQ(t.GetFps(), 0);
        }
    }
    // 59 ticks reach 1003 ms: the count of frames before that tick is published.
    EXPECT_EQ(t.GetFps(), frames - 1);
    EXPECT_EQ(frames, 59);
}
