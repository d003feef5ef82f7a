// Enemy bullets: the shapes' angles, the pool limit and ENEMY_NOSHOT, the hits on the ship,
// and on a device (positions given in pixels) the eight-frame wait, the play field's
// bounds, the count of bullets in flight and the erase animation's lifetime.
#include "EnemyTestSupport.h"

#include "VRKTSword.h"
#include "game/ScriptAppSupport.h"

#include <climits>
#include <filesystem>
#include <limits>

using zvenemy::CEnemyStage;
using zvenemy::CTestApp;
using zvenemy::CTestShots;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A sword of one trace entry that the test lays at a screen point.
class CTestSword : public CVRKTSword {
public:
    CTestSword(CVRKT* app, CVRKTStage* stage) : CVRKTSword(app, stage, 1, 1) {}
    void LayAt(float x, float y)
    {
        VRKTSwordTraceEntry& e = m_trace[0];
        e.tipScreen[0] = e.baseScreen[0] = x;
        e.tipScreen[1] = e.baseScreen[1] = y;
        e.active = 1;
    }
};

class CArmedShip : public CVRKTMyShip {
public:
    using CVRKTMyShip::CVRKTMyShip;
    void Arm(CVRKTSword* sword) { m_sword = sword; }
};

class CSwordStage : public CEnemyStage {
public:
    using CEnemyStage::CEnemyStage;
    // The ship replaced by one holding the test's sword, which the ship then owns.
    CTestSword* ArmShip()
    {
        CArmedShip* ship = new CArmedShip(m_app, this);
        CTestSword* sword = new CTestSword(m_app, this);
        ship->Arm(sword);
        delete m_myShip;
        m_myShip = ship;
        return sword;
    }
};

class Bullets : public ::testing::Test {
protected:
    void SetUp() override
    {
        VRKTInitLock();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(zvtest::FreshDir());
        stage = new CSwordStage(&app);
        stage->MakeParts();
        stage->SetAxes(D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        shots = stage->shots;
    }
    void TearDown() override
    {
        delete stage;
        app.Release();
        std::filesystem::current_path(m_previous);
        VRKTDeleteLock();
    }
    // A bullet that stands still at a screen point (its position already projected).
    void StillAt(float x, float y)
    {
        int slot = 0;
        while (shots->At(slot)->state != 0) {
            ++slot;
        }
        D3DXVECTOR3 origin(x, y, 0.0f);
        shots->FanMiddle(&origin, 1, 0, 0, 0.0f, 0.0f, 0.0f, 1, 0.0f, 0.0f);
        shots->At(slot)->screen[0] = x;
        shots->At(slot)->screen[1] = y;
    }

    CTestApp app;
    CSwordStage* stage = nullptr;
    CTestShots* shots = nullptr;

private:
    std::filesystem::path m_previous;
};

std::vector<float> Angles(const std::vector<VRKTEnemyShotRecord>& shots)
{
    std::vector<float> angles;
    for (const VRKTEnemyShotRecord& s : shots) {
        angles.push_back(s.angle);
    }
    return angles;
}

} // namespace

TEST_F(Bullets, ShapesAddTheirAnglesInOrder)
{
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    shots->Fan(&origin, 3, 4, 1.0f, 0.0f, 90.0f, 2, 10.0f, 0.0f);
    EXPECT_EQ(Angles(shots->Used()), (std::vector<float>{ 75.0f, 85.0f, 95.0f, 105.0f }))
        << "an even fan straddles its centre";
    shots->Init();
    shots->FanMiddle(&origin, 3, 7, 6, 1.0f, 0.0f, 0.0f, 2, 30.0f, 0.0f);
    std::vector<VRKTEnemyShotRecord> middle = shots->Used();
    EXPECT_EQ(Angles(middle), (std::vector<float>{ -30.0f, 0.0f, 30.0f }));
    EXPECT_EQ(middle[1].colorRow, 7);
    EXPECT_EQ(middle[0].colorRow, 6);
    shots->Init();
    // Fan centres divide k x 360 by the count as floats.
    shots->CircleFans(&origin, 3, 1, 4, 1.0f, 0.0f, 7, 1, 0.0f, 10.0f, 0.0f);
    std::vector<VRKTEnemyShotRecord> ring = shots->Used();
    ASSERT_EQ(ring.size(), 7u);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(ring[k].angle, static_cast<float>(k * 360) / 7.0f + 10.0f) << k;
        EXPECT_EQ(ring[k].colorRow, k == 0 ? 1 : 4);
    }
    shots->Init();
    shots->Fan(&origin, 3, 4, 1.0f, 0.0f, 90.0f, 0, 10.0f, 0.0f);
    shots->FanMiddle(&origin, 3, 4, 4, 1.0f, 0.0f, 90.0f, -1, 10.0f, 0.0f);
    shots->CircleFans(&origin, 3, 4, 4, 1.0f, 0.0f, 0, 3, 10.0f, 0.0f, 0.0f);
    EXPECT_TRUE(shots->Used().empty()) << "counts of 0 or below add nothing";
}

TEST_F(Bullets, AFullPoolDropsTheRestAndNoShotAddsNothing)
{
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    shots->CircleFans(&origin, 0, 0, 0, 0.0f, 0.0f, 2047, 1, 0.0f, 0.0f, 0.0f);
    shots->Fan(&origin, 0, 0, 0.0f, 0.0f, 0.0f, 2, 1.0f, 0.0f);
    EXPECT_EQ(shots->Used().size(), static_cast<size_t>(VRKT_ENEMY_SHOTS));
    VRKTEnemyShotRecord one = *shots->At(0);
    EXPECT_EQ(shots->Add(&one), 0);
    shots->Init();
    app.m_settings.EnemyNoShot = 1;
    shots->Fan(&origin, 0, 0, 1.0f, 0.0f, 0.0f, 2, 1.0f, 0.0f);
    EXPECT_EQ(shots->Add(&one), 0);
    EXPECT_TRUE(shots->Used().empty());
    EXPECT_EQ(shots->Update(), 0);
}

TEST_F(Bullets, AScriptsHugeCountFillsThePoolAndEndsTheShape)
{
    // Counts come from scripts as any 32-bit value; a shape ends when the pool is full.
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    shots->Fan(&origin, 0, 0, 1.0f, 0.0f, 0.0f, INT_MAX, 1.0f, 0.0f);
    std::vector<VRKTEnemyShotRecord> fan = shots->Used();
    ASSERT_EQ(fan.size(), static_cast<size_t>(VRKT_ENEMY_SHOTS));
    EXPECT_EQ(fan[0].angle, (0.0f - 0.5f) + 1.0f * static_cast<float>(1 - INT_MAX));
    shots->Init();
    shots->FanMiddle(&origin, 0, 0, 0, 1.0f, 0.0f, 0.0f, INT_MAX, 1.0f, 0.0f);
    EXPECT_EQ(shots->Used().size(), static_cast<size_t>(VRKT_ENEMY_SHOTS));
    shots->Init();
    shots->CircleFans(&origin, 0, 0, 0, 1.0f, 0.0f, INT_MAX, INT_MAX, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(shots->Used().size(), static_cast<size_t>(VRKT_ENEMY_SHOTS));
    shots->Init();
    shots->CircleFans(&origin, 0, 0, 0, 1.0f, 0.0f, INT_MAX, 0, 1.0f, 0.0f, 0.0f);
    shots->Fan(&origin, 0, 0, 1.0f, 0.0f, 0.0f, INT_MIN, 1.0f, 0.0f);
    shots->FanMiddle(&origin, 0, 0, 0, 1.0f, 0.0f, 0.0f, INT_MIN, 1.0f, 0.0f);
    EXPECT_TRUE(shots->Used().empty());
}

TEST_F(Bullets, ABulletCloserThanSixPixelsHitsTheShip)
{
    app.m_effect = new CMirqEffect(nullptr, app.GetRandom());
    ASSERT_EQ(zvenemy::LoadEffects(app.m_effect, 15), 0);
    stage->SetShipAt(300.0f, 400.0f);
    StillAt(306.0f, 400.0f);  // d2 = 36: no hit
    StillAt(300.0f, 405.9f);  // 5.9 pixels: a hit
    shots->UpdateAfter();
    EXPECT_EQ(shots->At(0)->state, 1);
    EXPECT_EQ(shots->At(1)->state, 0);
    // Effects 14 and 4 at the ship, owned by the ship.
    EXPECT_EQ(zvenemy::ParticleOwners(app.m_effect), (std::vector<int>{ -1, -1 }));
    EXPECT_EQ(app.m_effect->GetParticle(0)->originX, 300.0f);

    // An invincible ship: the bullet vanishes without a hit.
    stage->GetMyShip()->SetInvincible(10);
    StillAt(300.0f, 400.0f);
    shots->UpdateAfter();
    EXPECT_EQ(shots->Used().size(), 1u);
    EXPECT_EQ(zvenemy::ParticleOwners(app.m_effect).size(), 2u);
}

TEST_F(Bullets, TwoBulletsInOneFrameMissTheShipOnce)
{
    stage->SetShipAt(300.0f, 400.0f);
    StillAt(300.0f, 400.0f);
    StillAt(301.0f, 400.0f);
    int lives = stage->GetMyShip()->GetLives();
    shots->UpdateAfter();
    EXPECT_TRUE(shots->Used().empty());
    EXPECT_EQ(stage->GetMyShip()->GetLives(), lives - 1);
}

TEST_F(Bullets, TheSwordCutsWithinEightPixelsAlsoABulletFreedAtTheShip)
{
    CTestSword* sword = stage->ArmShip();
    stage->SetShipAt(300.0f, 400.0f);
    StillAt(300.0f, 400.0f);  // at the ship and under the blade
    StillAt(307.9f, 400.0f);  // under the blade only
    StillAt(300.0f, 408.0f);  // d2 = 64: beside it
    shots->UpdateAfter();
    EXPECT_EQ(shots->At(1)->state, 1) << "no trace yet";
    ASSERT_EQ(shots->At(0)->state, 0);
    EXPECT_EQ(shots->At(0)->age, -8) << "freed at the ship, not cut";

    shots->Init();
    sword->LayAt(300.0f, 400.0f);
    StillAt(300.0f, 400.0f);
    StillAt(307.9f, 400.0f);
    StillAt(300.0f, 408.0f);
    shots->UpdateAfter();
    // A cut frees the bullet and starts its age again.
    const int state[] = { 0, 0, 1 };
    const int age[] = { 0, 0, -8 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shots->At(i)->state, state[i]) << i;
        EXPECT_EQ(shots->At(i)->age, age[i]) << i;
    }
}

namespace {

CTestApp* g_app = nullptr;

// The same pool on a real device, positions in pixels.
class BulletsOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        zvgame::ScriptApp(g_app, {});
        stage = new CEnemyStage(g_app);
        stage->MakeParts();
        stage->SetAxes(D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        zvenemy::UsePixelProjection(g_app->GetGraphic());
        shots = stage->shots;
    }
    void TearDown() override { delete stage; }

    CEnemyStage* stage = nullptr;
    CTestShots* shots = nullptr;
};

} // namespace

TEST_F(BulletsOnScreen, WaitBoundsCountAndErasing)
{
    // A new bullet stands still for eight updates and moves in the ninth.
    D3DXVECTOR3 origin(400.0f, 300.0f, 0.5f);
    shots->FanMiddle(&origin, 0, 0, 0, 2.0f, 0.0f, 0.0f, 1, 0.0f, 0.0f);
    for (int frame = 0; frame < 8; ++frame) {
        EXPECT_EQ(shots->Update(), 1);
        EXPECT_EQ(shots->At(0)->position[0], 400.0f) << frame;
    }
    EXPECT_EQ(shots->At(0)->age, 0);
    shots->Update();
    EXPECT_EQ(shots->At(0)->position[0], 402.0f);
    EXPECT_EQ(shots->At(0)->screen[0], 402.0f);

    // The play field's bounds, with bullets that never move.
    shots->Init();
    struct Case {
        float x, y;
        bool stays;
    };
    const Case cases[] = {
        { 660.0f, 300.0f, true }, { 660.5f, 300.0f, false }, { 140.0f, 300.0f, true }, { 139.5f, 300.0f, false },
        { 400.0f, -50.0f, true }, { 400.0f, -50.5f, false }, { 400.0f, 650.0f, true }, { 400.0f, 650.5f, false },
        // Not numbers, as a script's square root of -1 makes them: outside.
        { kNaN, 300.0f, false }, { 400.0f, kNaN, false }, { kInf, 300.0f, false }, { 400.0f, -kInf, false },
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 at(c.x, c.y, 0.5f);
        shots->FanMiddle(&at, 0, 0, 0, 0.0f, 0.0f, 0.0f, 1, 0.0f, 0.0f);
    }
    EXPECT_EQ(shots->Update(), 4);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(shots->At(i)->state != 0, cases[i].stays) << cases[i].x << "," << cases[i].y;
    }

    // Erasing bullets are not counted, and an erase lasts 17 updates.
    const float point[2] = { 660.0f, 300.0f };
    EXPECT_EQ(shots->EraseInRadius(point, 1.0f), 1);
    for (int update = 1; update <= 17; ++update) {
        EXPECT_EQ(shots->Update(), 3) << update;
        EXPECT_EQ(shots->At(0)->state, 128) << update;
        EXPECT_EQ(shots->At(0)->age, update);
    }
    shots->Update();
    EXPECT_EQ(shots->At(0)->state, 0);
    EXPECT_EQ(shots->Render(), 0);
}
