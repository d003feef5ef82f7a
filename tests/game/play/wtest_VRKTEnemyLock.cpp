// The lock-on markers: their states and ages, the refresh that releases a dead target at
// once, and the search that locks the nearest unmarked enemy within the radius, one at a
// time, sorted by the enemy pool.
#include "ShipTestSupport.h"

#include "VRKTEnemyLock.h"

using zvship::ShipFixture;

namespace {

const float kRadius2 = 240.0f * 240.0f;
const float kPoint[2] = { 400.0f, 300.0f };

} // namespace

class Lock : public ShipFixture {
protected:
    CVRKTEnemyLock* Markers() { return ship->GetEnemyLock(); }
    // A frame of the markers as the ship runs them: their update, then the search.
    int SearchFrame()
    {
        Markers()->Update();
        return Markers()->Search(kPoint, kRadius2);
    }
};

TEST_F(Lock, MarkersLockAfterTenUpdatesAndAreFreeTenUpdatesAfterTheirRelease)
{
    enemies->Place(0, 300.0f, 200.0f, 10.0f, 100);
    ASSERT_EQ(Markers()->Lock(0), 0);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(Markers()->Get(0)->state, VRKTLockLocking);
        EXPECT_TRUE(Markers()->IsLocked(0));
        EXPECT_EQ(Markers()->Update(), 1);
    }
    EXPECT_EQ(Markers()->Get(0)->state, VRKTLockLocked);
    EXPECT_TRUE(Markers()->IsLocked(0));
    EXPECT_EQ(Markers()->Get(0)->screen[0], 300.0f);

    Markers()->Release(0);
    EXPECT_EQ(Markers()->Get(0)->state, VRKTLockReleasing);
    EXPECT_EQ(Markers()->Get(0)->enemy, 0);
    EXPECT_FALSE(Markers()->IsLocked(0));
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(Markers()->Update(), 1);  // counted also in the update that frees it
    }
    EXPECT_EQ(Markers()->Get(0)->state, VRKTLockFree);
    EXPECT_EQ(Markers()->Update(), 0);

    // Indices outside the pool are ignored.
    EXPECT_EQ(Markers()->Get(-1), nullptr);
    EXPECT_EQ(Markers()->Get(120), nullptr);
    EXPECT_FALSE(Markers()->IsLocked(120));
    Markers()->Release(-1);
    Markers()->Release(120);

    // With every marker in use no marker locks, and that is reported.
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(Markers()->Lock(0), i);
    }
    EXPECT_EQ(Markers()->Lock(0), -1);
    EXPECT_EQ(Markers()->CountInUse(), 120);
}

TEST_F(Lock, AReleasingMarkerKeepsItsEnemyFromARelockUntilItIsFree)
{
    enemies->Place(5, kPoint[0], kPoint[1] - 100.0f, 10.0f, 100);
    EXPECT_EQ(SearchFrame(), 1);
    for (int i = 0; i < 10; ++i) {
        SearchFrame();
    }
    ASSERT_EQ(Markers()->Get(0)->state, VRKTLockLocked);
    Markers()->Release(0);
    for (int f = 1; f <= 10; ++f) {
        EXPECT_EQ(SearchFrame(), f == 10 ? 1 : 0) << f;
        EXPECT_EQ(Markers()->CountInUse(), 1) << f;
    }
    EXPECT_EQ(Markers()->Get(0)->state, VRKTLockLocking);
    EXPECT_EQ(Markers()->Get(0)->enemy, 5);
}

TEST_F(Lock, ADeadTargetReleasesItsMarkerAtOnceAtTheScreenOrigin)
{
    enemies->Place(3, 300.0f, 200.0f, 10.0f, 100);
    ASSERT_EQ(Markers()->Lock(3), 0);
    for (int i = 0; i < 10; ++i) {
        SearchFrame();
    }
    enemies->Place(3, 320.0f, 210.0f, 10.0f, 100);
    SearchFrame();
    EXPECT_EQ(Markers()->Get(0)->screen[0], 320.0f);  // kept on its enemy
    EXPECT_EQ(Markers()->Get(0)->screen[1], 210.0f);
    enemies->Kill(3);
    EXPECT_EQ(Markers()->Search(kPoint, kRadius2), 0);
    const VRKTLockMarker* m = Markers()->Get(0);
    EXPECT_EQ(m->state, VRKTLockReleasing);
    EXPECT_EQ(m->age, 0);
    EXPECT_EQ(m->enemy, -1);
    EXPECT_EQ(m->screen[0], 0.0f);
    EXPECT_EQ(m->screen[1], 0.0f);
}

TEST_F(Lock, OneLockEveryTenFramesNearestFirst)
{
    // Twelve enemies in range, the farther ones first in the pool.
    for (int i = 0; i < 12; ++i) {
        enemies->Place(i, kPoint[0] + 200.0f - 15.0f * i, kPoint[1], 10.0f, 100);
    }
    std::vector<int> frames;
    for (int f = 0; f < 100; ++f) {
        if (SearchFrame() == 1) {
            frames.push_back(f);
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{ 0, 10, 20, 30, 40, 50, 60, 70, 80, 90 }));
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(Markers()->Get(k)->enemy, 11 - k);
    }
}

TEST_F(Lock, TiesGoToThePoolsOrderAndTheRadiusItselfIsOutside)
{
    enemies->Place(7, kPoint[0] - 50.0f, kPoint[1], 10.0f, 100);
    enemies->Place(4, kPoint[0] + 50.0f, kPoint[1], 10.0f, 100);
    EXPECT_EQ(SearchFrame(), 1);
    EXPECT_EQ(Markers()->Get(0)->enemy, 4);
    enemies->Free(7);
    enemies->Free(4);

    Markers()->Init(120, 10);
    enemies->Place(0, kPoint[0], kPoint[1] + 240.0f, 10.0f, 100);  // d2 equals r2
    EXPECT_EQ(SearchFrame(), 0);
    enemies->Place(1, kPoint[0], kPoint[1] - 239.5f, 10.0f, 100);
    EXPECT_EQ(SearchFrame(), 1);
    EXPECT_EQ(Markers()->Get(0)->enemy, 1);

    // With every marker in use the search locks nothing and says so.
    Markers()->Init(1, 10);
    enemies->Place(2, kPoint[0], kPoint[1] - 100.0f, 10.0f, 100);
    EXPECT_EQ(SearchFrame(), 1);
    for (int i = 0; i < 10; ++i) {
        SearchFrame();
    }
    ASSERT_EQ(Markers()->Get(0)->state, VRKTLockLocked);
    EXPECT_EQ(SearchFrame(), 0);
}
