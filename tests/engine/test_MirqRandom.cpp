#include "MirqRandom.h"

#include <gtest/gtest.h>

// The shared state makes the order of these tests matter only within one process;
// each test seeds what it checks, except the first, which must run before any seed.
TEST(MirqRandom, UnseededStartsFromTheReferenceSeed)
{
    CMirqRandom r;
    EXPECT_EQ(r.NextUInt(), 3499211612u);
    // The 10000th output of the reference generator on its default seed.
    uint32_t last = 0;
    for (int i = 2; i <= 10000; ++i) {
        last = r.NextUInt();
    }
    EXPECT_EQ(last, 4123659995u);
}

TEST(MirqRandom, ReferenceValuesAfterSeeding)
{
    CMirqRandom r;
    r.SetSeed(1);
    EXPECT_EQ(r.GetSeed(), 1u);
    EXPECT_EQ(r.NextUInt(), 577090037u);
    r.SetSeed(1);
    EXPECT_EQ(r.RandomInt(100), 18);
    // The 1000th output after seeding by the one-word key 1, from an independent generator.
    r.SetSeed(1);
    uint32_t last = 0;
    for (int i = 1; i <= 1000; ++i) {
        last = r.NextUInt();
    }
    EXPECT_EQ(last, 1877627338u);
}

TEST(MirqRandom, StateIsSharedByAllObjects)
{
    CMirqRandom a, b;
    a.SetSeed(1);
    a.NextUInt();
    b.SetSeed(1);  // reseeding through b restarts a as well
    EXPECT_EQ(a.NextUInt(), 577090037u);
    EXPECT_EQ(b.GetSeed(), 1u);
}

TEST(MirqRandom, EveryDrawTakesOneOutputAndRegenerationIsSeamless)
{
    CMirqRandom r;
    r.SetSeed(42);
    uint32_t outputs[1300];
    for (uint32_t& o : outputs) {
        o = r.NextUInt();
    }
    r.SetSeed(42);
    for (int i = 0; i < 1300; i += 5) {
        EXPECT_EQ(r.NextInt(), static_cast<int32_t>(outputs[i] >> 1)) << i;
        EXPECT_EQ(r.RandomInt(7), static_cast<int32_t>((outputs[i + 1] >> 1) % 7)) << i;
        EXPECT_EQ(r.RandomInt(0), 0);   // n < 1: 0, still one draw
        EXPECT_EQ(r.RandomInt(-3), 0);
        double real = r.NextReal();
        EXPECT_DOUBLE_EQ(real, outputs[i + 4] / 4294967295.0);
        EXPECT_GE(real, 0.0);
        EXPECT_LE(real, 1.0);
    }
}

TEST(MirqRandom, RandomFloatStaysInTheClosedRange)
{
    CMirqRandom r;
    r.SetSeed(7);
    for (int i = 0; i < 2000; ++i) {
        float f = r.RandomFloat(3.5f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 3.5f);
    }
    r.SetSeed(7);
    uint32_t u = r.NextUInt();
    r.SetSeed(7);
    EXPECT_FLOAT_EQ(r.RandomFloat(2.0f), static_cast<float>(static_cast<float>(u / 4294967295.0) * 2.0f));
}

TEST(MirqRandom, DrawCountCountsEveryOutputSinceTheLastSeedOfAnyObject)
{
    CMirqRandom a, b;
    a.SetSeed(5);
    EXPECT_EQ(a.GetDrawCount(), 0u);
    a.NextUInt();
    a.RandomInt(0);  // a draw all the same
    b.RandomFloat(1.0f);
    b.NextReal();
    b.NextInt();
    EXPECT_EQ(a.GetDrawCount(), 5u);
    EXPECT_EQ(b.GetDrawCount(), 5u);
    for (int i = 0; i < 700; ++i) {  // across a regeneration of the state
        a.NextUInt();
    }
    EXPECT_EQ(b.GetDrawCount(), 705u);
    b.SetSeed(5);
    EXPECT_EQ(a.GetDrawCount(), 0u);
}
