// The homing lasers: the arrival frame, the damage shared by the lasers in flight, a target
// that dies, a full pool, and a launch angle that changes only the drawn path.
#include "ShipTestSupport.h"

#include "MirqBezier.h"
#include "VRKTButtonBits.h"
#include "VRKTEnemyLock.h"
#include "VRKTLaser.h"

#include <cstdlib>

using zvship::ShipFixture;

namespace {

const D3DXVECTOR3 kTarget(-20.0f, 0.0f, -60.0f);

} // namespace

class Lasers : public ShipFixture {
protected:
    CVRKTLaser* Pool() { return ship->GetLasers(); }
    // Locks the enemy and releases the laser button: the volley leaves in that frame.
    void Volley(int enemy)
    {
        ship->GetEnemyLock()->Lock(enemy);
        Frame(VRKTButtonLaser);
        Frame(0);
    }
    // The frames, counting the frame of firing as the first, in which the enemy lost life,
    // and what it lost in each.
    std::vector<std::pair<int, int>> Hits(int enemy, int frames)
    {
        std::vector<std::pair<int, int>> hits;
        int before = enemies->Life(enemy);
        for (int f = 2; f <= frames; ++f) {
            Frame(0);
            if (enemies->Life(enemy) != before) {
                hits.push_back({ f, before - enemies->Life(enemy) });
            }
            before = enemies->Life(enemy);
        }
        return hits;
    }
};

TEST_F(Lasers, NineLasersArriveInTheirTwentiethFrameAndShareTheHit)
{
    enemies->Place(0, 300.0f, 100.0f, 10.0f, 100000, kTarget);
    int before = enemies->Life(0);
    Volley(0);
    EXPECT_EQ(Pool()->GetLiveCount(), 9);
    EXPECT_EQ(enemies->Life(0), before);
    std::vector<std::pair<int, int>> hits = Hits(0, 60);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].first, 20);
    EXPECT_EQ(hits[0].second, 9 * 555);
    for (int i = 0; i < Pool()->GetCount(); ++i) {
        EXPECT_FALSE(Pool()->IsActive(i));  // the trails have drained
    }

    // Those that arrive after the enemy's life ran out take nothing.
    enemies->Place(1, 300.0f, 100.0f, 10.0f, 1000, kTarget);
    Volley(1);
    hits = Hits(1, 30);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].second, 2 * 555);
}

TEST_F(Lasers, ALaserAloneDealsAllAndLasersStillInFlightShareEveryArrival)
{
    enemies->Place(0, 300.0f, 100.0f, 10.0f, 100000, kTarget);
    const D3DXVECTOR3 from = *ship->GetPosition();
    ASSERT_TRUE(Pool()->Fire(&from, &kTarget, 0));
    Frame(0);  // its first frame
    EXPECT_EQ(Hits(0, 60), (std::vector<std::pair<int, int>>{ { 20, 5000 } }));

    // A laser that has arrived still counts while its trail drains.
    ASSERT_TRUE(Pool()->Fire(&from, &kTarget, 0));
    Frames(9, 0);
    ASSERT_TRUE(Pool()->Fire(&from, &kTarget, 0));
    std::vector<std::pair<int, int>> hits;
    int before = enemies->Life(0);
    for (int f = 10; f <= 40; ++f) {
        Frame(0);
        if (enemies->Life(0) != before) {
            hits.push_back({ f, before - enemies->Life(0) });
        }
        before = enemies->Life(0);
    }
    EXPECT_EQ(hits, (std::vector<std::pair<int, int>>{ { 20, 2500 }, { 29, 2500 } }));
}

TEST_F(Lasers, ATargetThatDiesInFlightTakesNothingAndItsLasersEndAtTheArrival)
{
    enemies->Place(0, 300.0f, 100.0f, 10.0f, 100000, kTarget);
    Volley(0);
    Frames(8, 0);
    enemies->Kill(0);
    int life = enemies->Life(0);
    for (int f = 10; f <= 20; ++f) {
        SCOPED_TRACE(f);
        Frame(0);
        // Counted in the frame it turns to finish, no more afterwards.
        EXPECT_EQ(Pool()->GetLiveCount(), f == 10 ? 9 : 0);
        EXPECT_EQ(Pool()->IsActive(0), f < 20);
    }
    EXPECT_EQ(enemies->Life(0), life);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Pool()->GetTarget(i), -1);
    }
}

TEST_F(Lasers, WithEverySlotBusyFireStartsNothing)
{
    enemies->Place(0, 300.0f, 100.0f, 10.0f, 100000, kTarget);
    const D3DXVECTOR3 from = *ship->GetPosition();
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(Pool()->Fire(&from, &kTarget, 0));
    }
    EXPECT_FALSE(Pool()->Fire(&from, &kTarget, 0));
    EXPECT_EQ(ship->FireLaserAt(0), -1);
    EXPECT_FALSE(Pool()->IsActive(-1));
    EXPECT_FALSE(Pool()->IsActive(120));
    // A volley with no free slot still shows and sounds, and fires nothing.
    Volley(0);
    EXPECT_EQ(CountStarted(9), 1);
}

TEST_F(Lasers, TheLaunchAngleShapesOnlyThePath)
{
    enemies->Place(0, 300.0f, 100.0f, 10.0f, 1000000, kTarget);
    struct Run {
        std::vector<std::pair<int, int>> hits;
        float point[3];
    };
    Run runs[2];
    const unsigned seeds[2] = { 1, 2 };
    for (int r = 0; r < 2; ++r) {
        std::srand(seeds[r]);
        Pool()->Setup(120, 20);
        Volley(0);
        Frames(4, 0);
        Pool()->GetPath(0)->GetHistoryPoint(runs[r].point, 5);
        runs[r].hits = Hits(0, 60);
    }
    EXPECT_EQ(runs[0].hits, runs[1].hits);
    ASSERT_EQ(runs[0].hits.size(), 1u);
    EXPECT_EQ(runs[0].hits[0].first + 4, 20);  // four frames had passed
    EXPECT_TRUE(runs[0].point[0] != runs[1].point[0] || runs[0].point[2] != runs[1].point[2]);
}

TEST_F(Lasers, TheTrailIsDrawnWhileTheLaserFliesAndShrinksAfterItArrives)
{
    enemies->Place(0, 300.0f, 100.0f, 10.0f, 1000000, kTarget);
    Volley(0);
    int most = 0;
    std::vector<int> quads;
    for (int f = 2; f <= 45; ++f) {
        Frame(0);
        quads.push_back(QuadsOf([&] { Pool()->Render(); }));
        most = quads.back() > most ? quads.back() : most;
    }
    // Nine ribbons of at most 19 segments, two quads a segment.
    EXPECT_EQ(most, 9 * 19 * 2);
    EXPECT_EQ(quads.back(), 0);
    EXPECT_LT(quads[30], most);
}
