/*
 * Exercises a quadratic Bézier path from a start point through a control point to an end point
 * over a duration in frames, plus a ring of sampled points kept as a trail. Advance moves the
 * time; StoreCurrent and StoreRetargeted write the point at that time into ring slot time modulo
 * ring size, and GetHistoryPoint reads a slot by index modulo size. SetFinishing, GetEndTime,
 * GetTrailLength and IsFinished describe how a path winds down after it arrives.
 */
#include "MirqBezier.h"
#include "support/TestSupport.h"

namespace {

const float kStart[3] = { 0.0f, 0.0f, 0.0f };
const float kControl[3] = { 100.0f, 40.0f, -20.0f };
const float kEnd[3] = { 200.0f, 0.0f, 60.0f };

void ExpectPoint(const float* p, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(p[0], x);
    EXPECT_FLOAT_EQ(p[1], y);
    EXPECT_FLOAT_EQ(p[2], z);
}

// A path with a ring of `ring` points and `duration` frames, started at kStart.
void StartPath(CMirqBezier& b, uint32_t ring, int duration)
{
    b.AllocHistory(ring);
    b.Start(kStart, kControl, kEnd, duration);
}

} // namespace

// A new path already reports finishing although it is not valid, with every time at 0.
TEST(MirqBezier, ConstructedPathIsFreeAndFinishing)
{
    CMirqBezier b;
    EXPECT_FALSE(b.IsValid());
    EXPECT_TRUE(b.IsFinishing());
    EXPECT_EQ(b.GetTime(), 0);
    EXPECT_EQ(b.GetDuration(), 0);
    EXPECT_EQ(b.GetEndTime(), 0);
}

TEST(MirqBezier, EvaluateFollowsTheQuadraticCurve)
{
    CMirqBezier b;
    StartPath(b, 8, 20);
    float p[3];
    ASSERT_TRUE(b.Evaluate(p, 0));
    ExpectPoint(p, 0.0f, 0.0f, 0.0f);
    // Halfway: start/4 + control/2 + end/4.
    ASSERT_TRUE(b.Evaluate(p, 10));
    // With the points above: x = 0 + 50 + 50 = 100, y = 0 + 20 + 0 = 20, z = 0 - 10 + 15 = 5.
    ExpectPoint(p, 100.0f, 20.0f, 5.0f);
    for (int t : { 20, 21, 500 }) {
        ASSERT_TRUE(b.Evaluate(p, t));
        // At and past the duration the end point comes back exactly, so plain equality is used
        // rather than a float tolerance.
        EXPECT_EQ(p[0], kEnd[0]);
        EXPECT_EQ(p[1], kEnd[1]);
        EXPECT_EQ(p[2], kEnd[2]);
    }
    EXPECT_FALSE(b.Evaluate(nullptr, 3));
}

TEST(MirqBezier, StartNeedsAllThreePoints)
{
    CMirqBezier b;
    b.AllocHistory(4);
    b.Start(kStart, nullptr, kEnd, 10);
    // A failed Start leaves nothing behind, so the next Start on the same path succeeds, and ring
    // slot 0 then holds the start point.
    EXPECT_FALSE(b.IsValid());
    b.Start(kStart, kControl, kEnd, 10);
    EXPECT_TRUE(b.IsValid());
    EXPECT_FALSE(b.IsFinishing());
    EXPECT_EQ(b.GetEndTime(), 10);
    float p[3] = { 9, 9, 9 };
    ASSERT_TRUE(b.GetHistoryPoint(p, 0));
    ExpectPoint(p, 0.0f, 0.0f, 0.0f);
}

TEST(MirqBezier, AdvanceNeverGoesBelowZero)
{
    CMirqBezier b;
    StartPath(b, 4, 10);
    EXPECT_EQ(b.Advance(3), 3);
    // Advance returns the new time, and 3 - 5 stops at 0.
    EXPECT_EQ(b.Advance(-5), 0);
    EXPECT_EQ(b.GetTime(), 0);
}

TEST(MirqBezier, MovingTheEndBendsOnlyTheRest)
{
    CMirqBezier b;
    StartPath(b, 32, 20);
    b.Advance(10);
    b.StoreCurrent();
    const float moved[3] = { -200.0f, 0.0f, 0.0f };
    b.SetEnd(moved);
    b.Advance(1);
    // Slot 10 keeps the halfway point stored before SetEnd, while slot 11 matches Evaluate on the
    // new end at -200, which pulls x below 100.
    b.StoreRetargeted();
    float kept[3];
    float bent[3];
    b.GetHistoryPoint(kept, 10);
    b.GetHistoryPoint(bent, 11);
    ExpectPoint(kept, 100.0f, 20.0f, 5.0f);
    float expect[3];
    b.Evaluate(expect, 11);
    ExpectPoint(bent, expect[0], expect[1], expect[2]);
    EXPECT_LT(bent[0], kept[0]);
}

// The ring and the trail over a path of duration 20 and a ring of 20 points.
TEST(MirqBezier, TrailLengthAndFinishOverTime)
{
    struct Case {
        int time;
        int trail;
        bool finished;
    };
    // Up to the duration the trail is the ring size; after it the trail loses one per frame (21
    // gives 19, 40 gives 0) and IsFinished turns true at 41, past duration plus ring.
    const Case cases[] = {
        { 0, 20, false }, { 19, 20, false }, { 20, 20, false }, { 21, 19, false },
        { 40, 0, false }, { 41, -1, true },
    };
    for (const Case& c : cases) {
        CMirqBezier b;
        StartPath(b, 20, 20);
        b.Advance(c.time);
        EXPECT_EQ(b.GetTrailLength(), c.trail) << "time " << c.time;
        EXPECT_EQ(b.IsFinished(), c.finished) << "time " << c.time;
        EXPECT_EQ(b.GetClampedTime(), c.time < 20 ? c.time : 20) << "time " << c.time;
    }
}

TEST(MirqBezier, RingStoresByTimeModuloSizeUntilArrival)
{
    CMirqBezier b;
    StartPath(b, 8, 12);
    for (int t = 1; t <= 14; ++t) {
        b.Advance(1);
        b.StoreCurrent();
    }
    // Times 9..12 overwrote slots 1..4; times 13 and 14 stored nothing.
    struct Case {
        int index;
        int time;
    };
    // Index 13 reads slot 5 and 25 reads slot 1, which time 9 overwrote; slot 0 holds time 8.
    const Case cases[] = { { 0, 8 }, { 1, 9 }, { 4, 12 }, { 5, 5 }, { 7, 7 }, { 13, 5 }, { 25, 9 } };
    for (const Case& c : cases) {
        float got[3];
        float expect[3];
        ASSERT_TRUE(b.GetHistoryPoint(got, c.index));
        b.Evaluate(expect, c.time);
        ExpectPoint(got, expect[0], expect[1], expect[2]);
    }
}

TEST(MirqBezier, FinishingPathEndsAtItsEndTime)
{
    for (uint32_t ring : { 1u, 20u, 64u }) {
        CMirqBezier b;
        StartPath(b, ring, 20);
        b.Advance(5);
        b.SetFinishing();
        EXPECT_TRUE(b.IsFinishing());
        b.Advance(15);
        EXPECT_GE(b.GetTime(), b.GetEndTime());
        // The owner frees it at the end time, whatever the ring size: IsFinished, which
        // counts the ring too, does not report it yet.
        EXPECT_FALSE(b.IsFinished());
        b.FreeHistory();
        EXPECT_FALSE(b.IsValid());
        EXPECT_FALSE(b.IsFinishing());

        // IsFinished turns true once time passes the end time plus the ring size.
        CMirqBezier drained;
        StartPath(drained, ring, 20);
        drained.Advance(5);
        drained.SetFinishing();
        // With ring 1 the path is not finished at time 21 and is at 22.
        drained.Advance(15 + static_cast<int>(ring));
        EXPECT_FALSE(drained.IsFinished()) << ring;
        drained.Advance(1);
        EXPECT_TRUE(drained.IsFinished()) << ring;
    }
}

TEST(MirqBezier, NoRingMeansNothingIsStoredOrRead)
{
    // A ring of 0 and a freed ring act alike: Start stays invalid, nothing is stored, and reads
    // fail leaving the output untouched.
    for (uint32_t ring : { 0u, 99u }) {
        CMirqBezier b;
        if (ring) {
            StartPath(b, ring, 10);
            b.FreeHistory();
        } else {
            b.AllocHistory(0);
        }
        b.Start(kStart, kControl, kEnd, 10);
        EXPECT_FALSE(b.IsValid());
        EXPECT_FALSE(b.StoreCurrent());
        EXPECT_FALSE(b.StoreRetargeted());
        float p[3] = { 7, 7, 7 };
        EXPECT_FALSE(b.GetHistoryPoint(p, 0));
        ExpectPoint(p, 7, 7, 7);
    }
}

TEST(MirqBezier, NegativeHistoryIndexReadsNothing)
{
    CMirqBezier b;
    StartPath(b, 8, 10);
    float p[3] = { 7, 7, 7 };
    // A negative index is refused rather than wrapped into the ring.
    EXPECT_FALSE(b.GetHistoryPoint(p, -1));
    ExpectPoint(p, 7, 7, 7);
}
