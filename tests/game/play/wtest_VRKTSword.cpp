// The sword: the trace it writes while active and its shrinking after a stop, its hits at
// the tip, the base and their midpoint, the bullet test, the ribbon's quads, the mirrored
// left spin, and a blade model that does not load.
#include "ShipTestSupport.h"

#include "VRKTButtonBits.h"

#include <cmath>
#include <filesystem>

using zvship::ShipFixture;

class Sword : public ShipFixture {
protected:
    CVRKTSword* Blade() { return ship->GetSword(); }
    int RibbonQuads()
    {
        return QuadsOf([&] { Blade()->RenderTrace(ship->GetPosition()); });
    }
    // One active frame of a sword of its own, with the ship standing at a point.
    void Swing(CVRKTSword* sword, uint8_t side, const D3DXVECTOR3& at)
    {
        sword->SetRadius(20);
        sword->SetSide(side);
        sword->SetSwingAngle(-64);
        sword->SetActive(1);
        sword->UpdateTrace(&at, &at);
    }
};

TEST_F(Sword, FourEntriesAFrameWhileActiveAndFourFewerAFrameAfterAStop)
{
    for (int f = 1; f <= 10; ++f) {
        Frame(VRKTButtonSword);
        EXPECT_EQ(Blade()->CountActive(), f < 8 ? 4 * f : 32) << f;
    }
    EXPECT_EQ(Blade()->GetFadeCount(), 8);
    for (int f = 1; f <= 9; ++f) {
        Frame(0);
        EXPECT_EQ(Blade()->CountActive(), f < 8 ? 32 - 4 * f : 0) << f;
        EXPECT_EQ(Blade()->GetFadeCount(), f < 8 ? 8 - f : 0);
    }
    EXPECT_EQ(Blade()->GetSwingAngle(), -32);
}

TEST_F(Sword, HitsAtTheTipTheBaseAndTheirMidpoint)
{
    // One entry: an enemy under its tip and midpoint but not its base loses 20.
    CVRKTSword one(&app, stage, 1, 1);
    Swing(&one, 1, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    const VRKTSwordTraceEntry* e = one.GetEntry(0);
    ASSERT_TRUE(e && e->active);
    float mid[2] = { (e->tipScreen[0] + e->baseScreen[0]) / 2, (e->tipScreen[1] + e->baseScreen[1]) / 2 };
    float dx = e->tipScreen[0] - mid[0], dy = e->tipScreen[1] - mid[1];
    float half = std::sqrt(dx * dx + dy * dy);
    enemies->Place(0, (e->tipScreen[0] + mid[0]) / 2, (e->tipScreen[1] + mid[1]) / 2, half * 0.6f, 1000);
    one.UpdateAfter();
    EXPECT_EQ(enemies->swordCalls, 3);
    EXPECT_EQ(enemies->Life(0), 980);

    // The ship's sword after two frames: 8 entries, all three points over the enemy.
    enemies->Place(0, 400.0f, 300.0f, 2000.0f, 100000);
    Frame(VRKTButtonSword);
    EXPECT_EQ(enemies->Life(0), 100000 - 120);
    Frame(VRKTButtonSword);
    EXPECT_EQ(enemies->Life(0), 100000 - 120 - 240);
    Frames(8, VRKTButtonSword);
    // After the stop the remaining entries go on hitting for 7 frames, 4 fewer a frame.
    for (int f = 1; f <= 9; ++f) {
        int before = enemies->Life(0);
        Frame(0);
        EXPECT_EQ(before - enemies->Life(0), f < 8 ? (32 - 4 * f) * 30 : 0) << f;
    }
}

TEST_F(Sword, HitTestIsStrictlyInsideTheSquaredRadius)
{
    CVRKTSword one(&app, stage, 1, 1);
    EXPECT_FALSE(one.HitTest(ship->GetScreenPos(), 1e9f));  // nothing active yet
    Swing(&one, 1, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    const VRKTSwordTraceEntry* e = one.GetEntry(0);
    // A point beyond the tip: the tip is its nearest point of the entry.
    float p[2] = { e->tipScreen[0] + (e->tipScreen[0] - e->baseScreen[0]) * 0.25f,
                   e->tipScreen[1] + (e->tipScreen[1] - e->baseScreen[1]) * 0.25f };
    float dx = e->tipScreen[0] - p[0], dy = e->tipScreen[1] - p[1];
    float d2 = dx * dx + dy * dy;
    EXPECT_FALSE(one.HitTest(p, d2));
    EXPECT_TRUE(one.HitTest(p, std::nextafter(d2, 1e30f)));
    EXPECT_FALSE(one.HitTest(nullptr, 1e9f));
    one.SetActive(0);
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
    one.UpdateTrace(&at, &at);  // the stop clears the entry
    EXPECT_FALSE(one.HitTest(p, 1e9f));
}

TEST_F(Sword, TheRibbonDrawsThirtyOneQuadsAndEightFewerAFrameAfterAStop)
{
    for (int f = 0; f < 10; ++f) {
        Step(VRKTButtonSword);
        int quads = RibbonQuads();
        End();
        if (f >= 8) {
            EXPECT_EQ(quads, 31);
        }
    }
    const int after[] = { 23, 15, 7, 0, 0 };
    for (int quads : after) {
        Step(0);
        EXPECT_EQ(RibbonQuads(), quads);
        End();
    }
}

TEST_F(Sword, TheLeftSpinMirrorsTheRightOne)
{
    CVRKTSword right(&app, stage, 1, 1), left(&app, stage, 1, 1);
    const D3DXVECTOR3 at(5.0f, 0.0f, -3.0f);
    for (int f = 0; f < 3; ++f) {
        Swing(&right, 1, at);
        Swing(&left, 0, at);
        const VRKTSwordTraceEntry* r = right.GetEntry(0);
        const VRKTSwordTraceEntry* l = left.GetEntry(0);
        EXPECT_NEAR(r->tip[0] - at.x, -(l->tip[0] - at.x), 1e-4f);
        EXPECT_NEAR(r->tip[2], l->tip[2], 1e-4f);
        EXPECT_EQ(l->side, 0);
    }
    // With the ship's radius of 20 the tip lies 39 units from the ship, the base 6.
    const VRKTSwordTraceEntry* r = right.GetEntry(0);
    EXPECT_NEAR(std::hypot(r->tip[0] - at.x, r->tip[2] - at.z), 39.0f, 1e-3f);
    EXPECT_NEAR(std::hypot(r->base[0] - at.x, r->base[2] - at.z), 6.0f, 1e-3f);
}

TEST_F(Sword, WithoutTheBladeModelTheTraceStillWorks)
{
    std::filesystem::remove("graphics_org/ken01.x");
    CVRKTSword sword(&app, stage, 8, 4);
    EXPECT_EQ(sword.Setup(8, 4), 0);  // the model is missing
    EXPECT_EQ(sword.GetSteps(), 8);
    EXPECT_EQ(sword.GetSubsteps(), 4);
    EXPECT_EQ(sword.GetRingSize(), 32);
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
    for (int f = 1; f <= 9; ++f) {
        Swing(&sword, 1, at);
    }
    EXPECT_EQ(sword.CountActive(), 32);
    EXPECT_EQ(QuadsOf([&] { sword.RenderTrace(&at); }), 31);
    enemies->Place(0, 400.0f, 300.0f, 2000.0f, 10000);
    sword.UpdateAfter();
    EXPECT_EQ(enemies->Life(0), 10000 - 32 * 30);

    // Counts of 0 or below make no ring; nothing divides by them.
    const int counts[][2] = { { 0, 4 }, { 8, 0 }, { -1, -1 }, { 0, 0 } };
    for (const auto& c : counts) {
        SCOPED_TRACE(c[0] * 10 + c[1]);
        CVRKTSword none(&app, stage, c[0], c[1]);
        EXPECT_EQ(none.GetRingSize(), 0);
        Swing(&none, 1, at);
        none.UpdateAfter();
        EXPECT_FALSE(none.HitTest(ship->GetScreenPos(), 1e9f));
        EXPECT_EQ(QuadsOf([&] { none.RenderTrace(&at); }), 0);
        none.SetActive(0);
        none.UpdateTrace(&at, &at);
        none.RenderTrace(&at);
    }
}
