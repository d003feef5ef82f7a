// The items: the throw, gravity and the bounce off the sides, the edges where they leave,
// the magnet radius that the ship's power sets with its strict comparisons, the pickup and
// what it gives, a full pool, and the half ring.
#include "ShipTestSupport.h"

#include "VRKTItem.h"

#include <cmath>
#include <limits>

using zvship::ShipFixture;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

} // namespace

class Items : public ShipFixture {
protected:
    CVRKTItem* Pool() { return stage->GetItem(); }
    int Live()
    {
        int n = 0;
        for (int i = 0; i < Pool()->GetCount(); ++i) {
            n += Pool()->GetRecord(i)->state != VRKTItemFree ? 1 : 0;
        }
        return n;
    }
    // An item placed on the screen at an offset from the ship, for the after-update alone.
    VRKTItemRecord* ItemBeside(float dx, float dy, int type = 0)
    {
        const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
        Pool()->Spawn(&at, 90.0f, type);
        VRKTItemRecord* r = nullptr;
        for (int i = 0; i < Pool()->GetCount() && !r; ++i) {
            VRKTItemRecord* c = Pool()->GetRecord(i);
            r = c->state == VRKTItemFalling && c->spin == 0 ? c : nullptr;
        }
        r->screen[0] = ship->GetScreenPos()[0] + dx;
        r->screen[1] = ship->GetScreenPos()[1] + dy;
        return r;
    }
};

TEST(ItemMagnet, RadiusGrowsWithThePowerFrom32To256)
{
    EXPECT_FLOAT_EQ(VRKTItemMagnetRadius(0, 65535), 32.0f);
    EXPECT_FLOAT_EQ(VRKTItemMagnetRadius(65535, 65535), 256.0f);
    EXPECT_FLOAT_EQ(VRKTItemMagnetRadius(32768, 65535), 32768.0f * 224.0f / 65535.0f + 32.0f);
}

TEST_F(Items, TheMagnetAndThePickupCompareStrictly)
{
    struct Case {
        int power;
        float distance;
        int state;  // after the after-update
    };
    const Case cases[] = {
        { 0, 32.0f, VRKTItemFalling },  { 0, 31.5f, VRKTItemDrawn },    { 65535, 256.0f, VRKTItemFalling },
        { 65535, 255.0f, VRKTItemDrawn }, { 0, 4.0f, VRKTItemDrawn },   { 0, 3.5f, VRKTItemFree },
    };
    PlaceShip(0.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        ship->AddPower(-65535);
        ship->AddPower(c.power);
        VRKTItemRecord* r = ItemBeside(0.0f, c.distance);
        Pool()->UpdateAfter();
        EXPECT_EQ(Pool()->GetMagnetRadius(), c.power == 0 ? 32.0f : 256.0f);
        EXPECT_EQ(r->state, c.state);
        if (c.state == VRKTItemDrawn) {
            // Three units a frame straight at the ship: up the screen is world -z.
            EXPECT_NEAR(r->velocity[0], 0.0f, 1e-5f);
            EXPECT_NEAR(r->velocity[2], -3.0f, 1e-5f);
        }
        r->state = VRKTItemFree;
    }
}

TEST_F(Items, APickupGivesItsCountersTheSwordGaugeAndForTypeOneAPiece)
{
    PlaceShip(0.0f, 0.0f);
    ship->SetSwordGauge(100);
    int collected = app.GetItemsCollected();

    ItemBeside(2.0f, 0.0f, 0);
    Pool()->UpdateAfter();
    EXPECT_EQ(app.GetItemsCollected(), collected + 1);
    EXPECT_EQ(ship->GetSwordGauge(), 116);
    EXPECT_EQ(ship->GetExtendPieces(), 0);
    std::vector<const MirqParticle*> glitter = Started(6);
    ASSERT_EQ(glitter.size(), 1u);
    EXPECT_EQ(glitter[0]->originX, ship->GetScreenPos()[0] + 2.0f);
    EXPECT_EQ(CountStarted(24), 0);

    app.GetEffect()->ClearAll();
    ItemBeside(0.0f, -2.0f, 1);
    Pool()->UpdateAfter();
    EXPECT_EQ(app.GetItemsCollected(), collected + 2);
    EXPECT_EQ(ship->GetSwordGauge(), 132);
    EXPECT_EQ(ship->GetExtendPieces(), 1);
    EXPECT_EQ(CountStarted(24), 1);
    EXPECT_EQ(CountStarted(6), 0);

    // The sixteenth piece is a life.
    ship->SetLife(3);
    ship->AddExtendPiece(14);
    app.GetEffect()->ClearAll();
    ItemBeside(0.0f, 1.0f, 1);
    Pool()->UpdateAfter();
    EXPECT_EQ(ship->GetExtendPieces(), 0);
    EXPECT_EQ(ship->GetLives(), 4);
    EXPECT_EQ(CountStarted(22), 1);
}

TEST_F(Items, AnItemThrownUpTurnsDownAfterFiftyFramesAndLeavesAtTheBottomUncounted)
{
    PlaceShip(70.0f, 80.0f);  // far from the item's path
    Frame(0);
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
    Pool()->Spawn(&at, 270.0f, 0);
    VRKTItemRecord* r = Pool()->GetRecord(0);
    EXPECT_NEAR(r->velocity[2], -1.0f, 1e-6f);
    EXPECT_NEAR(r->velocity[0], 0.0f, 1e-6f);
    float last = 1e9f;
    int turn = -1;
    int collected = app.GetItemsCollected();
    for (int f = 1; f <= 400 && r->state != VRKTItemFree; ++f) {
        Frame(0);
        if (turn < 0 && r->screen[1] > last) {
            turn = f;
        }
        last = r->screen[1];
    }
    // Up the screen while the velocity is below 0: 49 frames, then down.
    EXPECT_GE(turn, 50);
    EXPECT_LE(turn, 51);
    EXPECT_EQ(r->state, VRKTItemFree);
    EXPECT_GT(last, 700.0f);
    EXPECT_EQ(app.GetItemsCollected(), collected);
}

TEST_F(Items, ItemsBounceOffTheSidesOfTheField)
{
    PlaceShip(0.0f, 80.0f);
    Frame(0);
    // Thrown to the right of the screen (world -x) from near the right side.
    const D3DXVECTOR3 at(-75.0f, 0.0f, -60.0f);
    Pool()->Spawn(&at, 180.0f, 0);
    VRKTItemRecord* r = Pool()->GetRecord(0);
    float reached = 0.0f;
    int turns = 0;
    float before = r->velocity[0];
    for (int f = 0; f < 40; ++f) {
        Frame(0);
        reached = r->screen[0] > reached ? r->screen[0] : reached;
        turns += r->velocity[0] != before ? 1 : 0;
        before = r->velocity[0];
        if (r->screen[0] > 640.0f) {
            EXPECT_GT(r->velocity[0], 0.0f) << f;  // turned back towards the middle
        }
    }
    EXPECT_GT(reached, 640.0f);
    EXPECT_LT(r->screen[0], 640.0f);
    EXPECT_GE(turns, 1);
}

TEST(ItemField, ItemsLeaveOnlyAboveOrBelowTheFieldAndAPointThatIsNotANumberLeaves)
{
    const struct {
        float x, y;
        bool stays;
    } cases[] = {
        { 400.0f, -100.0f, true }, { 400.0f, -100.5f, false }, { 400.0f, 700.0f, true }, { 400.0f, 700.5f, false },
        // Beyond the sides an item bounces back, so it stays.
        { 100.0f, 300.0f, true }, { 700.0f, 300.0f, true },
        // Not numbers, as a script's square root of -1 makes them: gone.
        { 400.0f, kNaN, false }, { 400.0f, kInf, false }, { 400.0f, -kInf, false },
    };
    for (const auto& c : cases) {
        const float p[2] = { c.x, c.y };
        EXPECT_EQ(VRKTItemInField(p), c.stays) << c.x << "," << c.y;
    }
}

TEST_F(Items, AnItemAtAPositionOrAngleThatIsNotANumberIsFreedAtOnce)
{
    PlaceShip(70.0f, 80.0f);
    Frame(0);
    // A NaN or an infinity in any coordinate makes the whole screen point NaN.
    const struct {
        D3DXVECTOR3 at;
        float angle;
    } cases[] = {
        { D3DXVECTOR3(kNaN, 0.0f, 0.0f), 90.0f },  { D3DXVECTOR3(0.0f, kNaN, 0.0f), 90.0f },
        { D3DXVECTOR3(0.0f, 0.0f, kNaN), 90.0f },  { D3DXVECTOR3(kInf, 0.0f, 0.0f), 90.0f },
        { D3DXVECTOR3(0.0f, 0.0f, -kInf), 90.0f }, { D3DXVECTOR3(0.0f, 0.0f, 0.0f), kNaN },
    };
    for (const auto& c : cases) {
        Pool()->Spawn(&c.at, c.angle, 0);
        ASSERT_EQ(Live(), 1);
        Frame(0);
        EXPECT_EQ(Live(), 0) << c.at.x << "," << c.at.y << "," << c.at.z << " at " << c.angle;
        for (int i = 0; i < Pool()->GetCount(); ++i) {
            Pool()->GetRecord(i)->state = VRKTItemFree;
        }
    }
}

TEST_F(Items, The257thItemIsDroppedAndANullPositionSpawnsNothing)
{
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 257; ++i) {
        Pool()->Spawn(&at, 0.0f, 0);
    }
    EXPECT_EQ(Live(), 256);
    Pool()->GetRecord(100)->state = VRKTItemFree;
    Pool()->Spawn(nullptr, 0.0f, 0);
    EXPECT_EQ(Live(), 255);
    Pool()->Spawn(&at, 45.0f, 1);
    EXPECT_EQ(Pool()->GetRecord(100)->type, 1);
    EXPECT_NEAR(Pool()->GetRecord(100)->velocity[0], std::cos(3.141593f / 4.0f), 1e-6f);

    CVRKTItem fresh(&app, 0);
    EXPECT_EQ(fresh.Create(0), -1);
    EXPECT_EQ(fresh.Create(-3), -1);
    EXPECT_EQ(fresh.Create(4), 0);
    EXPECT_EQ(fresh.GetCount(), 4);
}

TEST(ItemRing, ThePairsSpanAHalfTurnFromTheTurnAngle)
{
    float points[128];
    const float centre[2] = { 400.0f, 300.0f };
    VRKTRingPoints(points, centre, 100.0f, 360.0f / 64.0f, 10.0f);
    for (int i : { 0, 31 }) {
        float a = (i * 5.625f + 10.0f) * 3.141593f / 180.0f;
        EXPECT_NEAR(points[i * 4], 400.0f + 100.0f * std::cos(a), 1e-3f);
        EXPECT_NEAR(points[i * 4 + 1], 300.0f + 100.0f * std::sin(a), 1e-3f);
        EXPECT_NEAR(points[i * 4 + 2], 400.0f + 50.0f * std::cos(a), 1e-3f);
        EXPECT_NEAR(points[i * 4 + 3], 300.0f + 50.0f * std::sin(a), 1e-3f);
    }
    // The last pair stands at 174.375 degrees past the first.
    EXPECT_NEAR(std::atan2(points[125] - 300.0f, points[124] - 400.0f) * 180.0f / 3.141593f, 184.375f - 360.0f,
                1e-3f);
}
