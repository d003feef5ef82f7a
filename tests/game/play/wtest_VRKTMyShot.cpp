// The player's shots on the stage camera: the spread's records and directions, the frame
// before a shot moves, the field, leaving shots, hits of the three kinds and the column's
// end.
#include "ShipTestSupport.h"

#include "VRKTButtonBits.h"

#include <cmath>

using zvship::ShipFixture;

class Shots : public ShipFixture {
protected:
    CVRKTMyShot* Pool() { return ship->GetShots(); }
    // A record of a kind at a world point, without speed.
    void AddAt(int kind, const D3DXVECTOR3& at, int damage)
    {
        VRKTShotRecord r = {};
        r.position[0] = at.x;
        r.position[1] = at.y;
        r.position[2] = at.z;
        r.kind = kind;
        r.damage = damage;
        Pool()->Add(&r);
    }
    // Where the stage camera shows a world point.
    void ScreenOf(float* out, const D3DXVECTOR3& at) { stage->ProjectToScreen(out, &at, VRKTStageView(stage)); }
};

TEST_F(Shots, SpreadAddsTwoGroupsFannedOutByFiveDegrees)
{
    for (int n = 0; n <= 3; ++n) {
        SCOPED_TRACE(n);
        Pool()->Setup(600);
        PlaceShip(0.0f, 40.0f);
        Frame(0);
        app.GetEffect()->ClearAll();
        ship->FireSpread(n);
        EXPECT_EQ(CountShots(VRKTShotNormal), 2 * (n + 1));
        EXPECT_EQ(CountStarted(30), 2);
        Frame(0);  // the first update only projects
        float before[8][2];
        for (int i = 0; i < 2 * (n + 1); ++i) {
            before[i][0] = Pool()->GetRecord(i)->screen[0];
            before[i][1] = Pool()->GetRecord(i)->screen[1];
        }
        Frame(0);
        // The right group first, then the left, each led by its straight shot.
        for (int i = 0; i < 2 * (n + 1); ++i) {
            SCOPED_TRACE(i);
            const VRKTShotRecord* r = Pool()->GetRecord(i);
            int step = i % (n + 1);
            float side = i <= n ? 1.0f : -1.0f;
            float dx = r->screen[0] - before[i][0];
            float dy = r->screen[1] - before[i][1];
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 50.0f, 1.5f);
            EXPECT_NEAR(std::atan2(dx, -dy) * 180.0f / 3.1415927f, side * 5.0f * step, 1.0f);
            EXPECT_EQ(r->angle, side * 5.0f * step);
            EXPECT_EQ(r->damage, 200);
            EXPECT_EQ(r->screen[0] > ship->GetScreenPos()[0], side > 0.0f);
        }
    }
}

TEST_F(Shots, AShotMovesFromItsSecondUpdateOn)
{
    PlaceShip(0.0f, 60.0f);
    Frame(0);
    ship->FireSpread(0);
    const VRKTShotRecord* r = Pool()->GetRecord(0);
    const float start[3] = { r->position[0], r->position[1], r->position[2] };
    Frame(0);
    EXPECT_EQ(r->age, 1);
    EXPECT_EQ(r->position[2], start[2]);
    float atStart[2];
    ScreenOf(atStart, D3DXVECTOR3(start[0], start[1], start[2]));
    EXPECT_EQ(r->screen[1], atStart[1]);
    Frame(0);
    EXPECT_EQ(r->age, 2);
    EXPECT_EQ(r->position[2], start[2] + r->speed[2]);
}

TEST(ShotField, BoundsLieInside)
{
    const struct {
        float x, y;
        bool inside;
    } cases[] = {
        { 140.0f, 0.0f, true },    { 660.0f, 0.0f, true },   { 400.0f, -30.0f, true }, { 400.0f, 630.0f, true },
        { 139.99f, 0.0f, false },  { 660.01f, 0.0f, false }, { 400.0f, -30.01f, false },
        { 400.0f, 630.01f, false },
    };
    for (const auto& c : cases) {
        const float p[2] = { c.x, c.y };
        EXPECT_EQ(VRKTShotInField(p), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(Shots, ALeavingShotIsCountedInTwoUpdatesAndNeitherTestedNorDrawn)
{
    AddAt(VRKTShotNormal, D3DXVECTOR3(0.0f, 0.0f, -150.0f), 200);  // above the top of the field
    enemies->Place(0, 400.0f, -120.0f, 1000.0f, 1000);               // covers every point
    Frame(0);
    EXPECT_EQ(Pool()->GetRecord(0)->kind, VRKTShotLeaving);
    EXPECT_EQ(Pool()->GetLiveCount(), 1);
    EXPECT_EQ(enemies->shotCalls, 0);
    EXPECT_EQ(QuadsOf([&] { Pool()->Render(); }), 0);
    Frame(0);
    EXPECT_EQ(Pool()->GetRecord(0)->kind, VRKTShotFree);
    EXPECT_EQ(Pool()->GetLiveCount(), 1);
    Frame(0);
    EXPECT_EQ(Pool()->GetLiveCount(), 0);
    EXPECT_EQ(enemies->Life(0), 1000);
}

TEST_F(Shots, ANormalShotEndsAtItsHitAChargedShotHurtsEveryFrame)
{
    const D3DXVECTOR3 at(10.0f, 0.0f, 10.0f);
    float s[2];
    ScreenOf(s, at);
    enemies->Place(0, s[0], s[1], 20.0f, 100000);

    AddAt(VRKTShotNormal, at, 200);
    Frame(0);
    EXPECT_EQ(enemies->Life(0), 100000 - 200);
    EXPECT_EQ(CountShots(VRKTShotNormal), 0);
    std::vector<const MirqParticle*> flash = Started(2);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_FLOAT_EQ(flash[0]->originX, s[0]);
    EXPECT_EQ(CountStarted(32), 1);
    EXPECT_EQ(QuadsOf([&] { Pool()->Render(); }), 0);

    AddAt(VRKTShotCharged, at, 37);
    for (int f = 1; f <= 5; ++f) {
        Frame(0);
        EXPECT_EQ(enemies->Life(0), 100000 - 200 - 37 * f);
        EXPECT_EQ(CountShots(VRKTShotCharged), 1);
        EXPECT_EQ(CountStarted(2), 1);
        EXPECT_EQ(CountStarted(32), 1);
    }
    EXPECT_EQ(QuadsOf([&] { Pool()->Render(); }), 1);
}

TEST_F(Shots, ColumnsHurtTheNearestEnemyAboveThemOneEnemyInBothLosesBoth)
{
    app.SetShotUnit(VRKTShotLaser);
    ship->Init();
    PlaceShip(0.0f, 60.0f);
    Frame(0);
    const float* s = ship->GetScreenPos();
    // One wide enemy over both columns, and a farther one above it that the columns miss.
    enemies->Place(0, s[0], s[1] - 200.0f, 30.0f, 100000);
    enemies->Place(1, s[0], s[1] - 300.0f, 30.0f, 100000);
    for (int f = 1; f <= 3; ++f) {
        Frame(VRKTButtonShot);
        EXPECT_EQ(enemies->Life(0), 100000 - 160 * f);
        EXPECT_EQ(CountShots(VRKTShotColumnHit), 2);
        std::vector<const MirqParticle*> hits = Started(7);
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_EQ(hits[0]->originY, s[1] - 200.0f);
    }
    EXPECT_EQ(enemies->Life(1), 100000);
    EXPECT_EQ(QuadsOf([&] { Pool()->Render(); }), 0);  // columns that hit are not drawn

    // Two narrow enemies, each in its own column.
    enemies->Free(0);
    enemies->Place(2, s[0] + 10.0f, s[1] - 150.0f, 5.0f, 1000);
    enemies->Place(3, s[0] - 10.0f, s[1] - 150.0f, 5.0f, 1000);
    Frame(VRKTButtonShot);
    EXPECT_EQ(enemies->Life(2), 920);
    EXPECT_EQ(enemies->Life(3), 920);
}

TEST_F(Shots, AColumnEndsAtTheLastStepBelowTheTopAndDegenerateAxesEndTheSearch)
{
    PlaceShip(0.0f, 60.0f);
    Frame(0);
    ship->FireTwin(80);
    Frame(0);
    const VRKTShotRecord* r = Pool()->GetRecord(0);
    ASSERT_EQ(r->kind, VRKTShotColumn);
    EXPECT_GT(r->columnEnd[1], 0.0f);
    EXPECT_LE(r->columnEnd[1], 31.0f);
    EXPECT_NEAR(r->columnEnd[0], r->screen[0], 4.0f);  // the axes lean a little
    // One sprite every 10 pixels from the start up to the end.
    int expected = static_cast<int>(std::ceil((r->screen[1] - r->columnEnd[1]) / 10.0f));
    EXPECT_NEAR(QuadsOf([&] { Pool()->Render(); }), 2 * expected, 2);

    // Screen axes that never reach the top: the search stops and the column draws nothing.
    const D3DXVECTOR3 axes[] = { D3DXVECTOR3(0.0f, 0.0f, 0.0f), -stage->ScreenAxisY };
    for (const D3DXVECTOR3& y : axes) {
        Pool()->Setup(600);
        AddAt(VRKTShotColumn, *ship->GetPosition(), 80);
        Pool()->Update();
        stage->ScreenAxisY = y;
        Pool()->ComputeColumnEnd(0, 0.0f);
        EXPECT_EQ(QuadsOf([&] { Pool()->Render(); }), 0);
        if (y == D3DXVECTOR3(0.0f, 0.0f, 0.0f)) {
            EXPECT_EQ(Pool()->GetRecord(0)->columnEnd[1], Pool()->GetRecord(0)->screen[1]);
        }
    }
}

TEST_F(Shots, AFullPoolDropsTheRecord)
{
    Pool()->Setup(3);
    ship->FireSpread(1);  // four records into three places
    EXPECT_EQ(CountShots(VRKTShotNormal), 3);
    Pool()->Release();
    Pool()->Release();
    ship->FireSpread(1);
    EXPECT_EQ(Pool()->GetCapacity(), 0);
}
