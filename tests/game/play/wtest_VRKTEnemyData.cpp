// The enemy record seen by scripts through the real runtime: setters and conversions, the
// variables, what a script-made record leaves alone, what the copies carry between the
// record and its enemy, the bullet patterns from the real shape code, the item drops, the
// effect owners and the random draws.
#include "EnemyTestSupport.h"

#include "MirqRandom.h"
#include "MirqScript.h"
#include "VRKTEnemy.h"
#include "VRKTEnemyData.h"
#include "VRKTEnemyDataBinding.h"
#include "game/ScriptAppSupport.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

using zvenemy::CEnemyStage;
using zvenemy::CTestApp;
using zvenemy::CTestShots;

namespace {

const char* const kModule = R"(
fun Setters(){
    r: CVRKTEnemyData();
    r.Timer = 5;
    five: r.Timer;
    return [r.set_PosX(3), r.set_Status(2.9), r.set_Damage(-2.5), r.set_Range(7), r.set_Timer(7),
        r.set_ShotSpeed(2), r.set_m_lLastAttack(1.5), five, r.PosX, r.Status];
}
fun Variables(){
    r: CVRKTEnemyData();
    return [r.GetVariable(-1), r.GetVariable(8), r.SetVariable(8, 3.5), r.SetVariable(7, 3.5),
        r.GetVariable(7), r.SetVariable(-1, 1.0), r.GetVariable(0), r.GetVariable(7.9)];
}
fun WritePast(e){ return [e.SetVariable(8, 3.5), e.SetVariable(-1, 1.5), e.GetVariable(8), e.GetVariable(-1)]; }
fun Inert(){
    r: CVRKTEnemyData();
    r.PosX = 5.0;
    r.SpeedX = 2.0;
    r.RegistDC();
    r.StageClear();
    r.SetAnimation("default");
    r.Conv3DTo2D();
    r.RegistObject([0, "records", 1.0, 1, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0]);
    r.RegistChild([0, "records", 1.0, 1, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0]);
    r.DeleteChild();
    return [r.Fan([3, 15.0, 90.0, 0.0]), r.Circle([4, 1, 0.0, 0.0, 0.0]), r.DeleteShotTimer([0]),
        r.DeleteShotRange([100.0]), r.GetAim(), r.GetParentX(), r.GetParentY(), r.GetParentZ(),
        r.SlantRollAim(), r.RotY, r.Slant(), r.RotX, r.RotZ, r.Random(1)];
}
fun WriteAll(e){
    e.PosX = 1.5; e.PosY = 2.5; e.PosZ = 3.5;
    e.SpeedX = 4.5; e.SpeedY = 5.5; e.SpeedZ = 6.5;
    e.AccelX = 7.5; e.AccelY = 8.5; e.AccelZ = 9.5;
    e.ScaleX = 10.5; e.ScaleY = 11.5; e.ScaleZ = 12.5;
    e.RotX = 13.5; e.RotY = 14.5; e.RotZ = 15.5;
    e.Status = 4; e.Damage = 17; e.Range = 18.5; e.Timer = 19; e.Sequence = 20;
    e.m_lLastAttack = 2; e.ShotSpeed = 22.5; e.ShotAccel = 23.5;
    e.SetVariable(7, 24.5);
    e.ScriptChange(["patterns"]);
}
fun Slants(e){
    e.SpeedX = -2.0;
    e.SpeedZ = 3.0;
    e.Slant();
    return [e.RotX, e.RotY, e.RotZ];
}
fun Draws(e){ return [e.Random(1), e.Random(0), e.Random(-3), e.Random(100)]; }
fun Effect(e){ return e.RegistEffect([0, 9.5]); }
fun EffectRandom(e){ return e.RegistEffectRandom([0, 0.0, 20.0, 10.0]); }
fun Aim(e){ return e.GetAim(); }
)";

const char* const kPatterns = R"(
fun AimFan1(e){ return e.AimFan([1, 0, 0]); }
fun Fan3(e){ return e.Fan([3, 15, 90, 0]); }
fun AimFanDuring1(e){ return e.AimFanDuring([1, 20, 0]); }
fun Circle4(e){ return e.Circle([4, 1, 0, 45, 0]); }
fun Circle3(e){ return e.Circle([3, 2, 10, 0, 0]); }
fun AimCircle6(e){ return e.AimCircle([6, 1, 0, 0]); }
fun FanPos127(e){ return e.FanPos([1.0, 2.0, 3.0, 1, 0, 45, 2.0, 0.5, 3, 12.7]); }
fun CirclePos127(e){ return e.CirclePos([1.0, 2.0, 3.0, 2, 1, 0, 45, 2.0, 0.5, 4, 12.7]); }
fun Nothing(e){ return e.Fan([0, 15, 90, 0]); }
fun EraseNear(e){ return e.DeleteShotRange([10.5]); }
fun EraseOwn(e){ return e.DeleteShotTimer([0]); }
)";

// Fixture that builds a stage with its parts and a record lent to scripts, giving the tests a
// bullet pool, a ship position and script modules to call.
class EnemyRecord : public ::testing::Test {
protected:
    // The order matters: the lock comes first and is deleted last in TearDown, the scripts are
    // loaded before anything calls them, and the stage exists before the record that takes it.
    void SetUp() override
    {
        VRKTInitLock();
        // Saved so that TearDown can return to this working directory, whatever the script folder
        // setup changes.
        m_previous = std::filesystem::current_path();
        zvgame::WriteScriptFolder({ { "records", kModule }, { "patterns", kPatterns } });
        app.LoadScripts();
        stage = new CEnemyStage(&app);
        stage->MakeParts();
        // Bullet directions: screen right is world +x, screen down world +z.
        stage->SetAxes(D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        record = new CVRKTEnemyData(&app, stage);
        // Without this the record would have no pool to add bullets to; the pattern tests read the
        // stage's own pool.
        record->SetShotControl(stage->shots);
        // Index 6 is the owner the tests expect on every bullet and particle this record makes.
        record->m_index = 6;
        // The speed that the patterns without an explicit speed are expected to give their
        // bullets.
        record->ShotSpeed = 1.5f;
    }
    void TearDown() override
    {
        // The record goes before the stage it points at, and the app is released only after both.
        delete record;
        delete stage;
        app.Release();
        std::filesystem::current_path(m_previous);
        VRKTDeleteLock();
    }
    xtal::Handle Call(const char* module, const char* function)
    {
        return zvgame::CallModule(app, module, function);
    }
    // A module function called with the record lent, as an enemy calls its script.
    xtal::Handle Lend(const char* module, const char* function, CVRKTEnemyData* r = nullptr)
    {
        xtal::Runtime* runtime = app.GetScript()->GetRuntime();
        xtal::Handle wrapper = WrapEnemyData(r ? r : record);
        xtal::Handle result = zvgame::CallModule(app, module, function, { wrapper });
        // The wrapper is revoked right after the call, so the script can reach the lent record
        // only while it runs.
        runtime->Revoke(wrapper);
        EXPECT_FALSE(runtime->HadError()) << runtime->LastError().message;
        return result;
    }

    CTestApp app;
    CEnemyStage* stage = nullptr;
    CVRKTEnemyData* record = nullptr;

private:
    std::filesystem::path m_previous;
};

} // namespace

// Index by index: set_PosX(3) gives the float 3.0; set_Status(2.9) gives the int 2;
// set_Damage(-2.5) gives -2; later reads of PosX and Status return the stored values.
TEST_F(EnemyRecord, SettersConvertStoreAndReturnTheValue)
{
    xtal::Handle r = Call("records", "Setters");
    ASSERT_EQ(r.ArraySize(), 10);
    EXPECT_EQ(r.At(0).Type(), xtal::KindFloat);
    EXPECT_EQ(r.At(0).ToFloat(), 3.0f);
    EXPECT_EQ(r.At(1).Type(), xtal::KindInt);
    EXPECT_EQ(r.At(1).ToInt(), 2);   // Int setters truncate towards zero
    EXPECT_EQ(r.At(2).ToInt(), -2);
    EXPECT_EQ(r.At(3).Type(), xtal::KindFloat);
    EXPECT_EQ(r.At(3).ToFloat(), 7.0f);
    EXPECT_EQ(r.At(4).ToInt(), 7);
    EXPECT_EQ(r.At(5).ToFloat(), 2.0f);
    EXPECT_EQ(r.At(6).ToInt(), 1);
    EXPECT_EQ(r.At(7).ToInt(), 5);  // an assignment reads back
    EXPECT_EQ(r.At(8).ToFloat(), 3.0f);
    EXPECT_EQ(r.At(9).ToInt(), 2);
}

TEST_F(EnemyRecord, VariablesZeroToSevenAndNothingElse)
{
    xtal::Handle r = Call("records", "Variables");
    // Out-of-range reads and writes give 0.0, SetVariable(7, 3.5) returns 3.5, and
    // GetVariable(7.9) reads slot 7, so a float index is truncated.
    const float want[] = { 0.0f, 0.0f, 0.0f, 3.5f, 3.5f, 0.0f, 0.0f, 3.5f };
    ASSERT_EQ(r.ArraySize(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.At(i).Type(), xtal::KindFloat) << i;
        EXPECT_EQ(r.At(i).ToFloat(), want[i]) << i;
    }
    // Indices beside the array write nothing anywhere in the record.
    auto bytes = [](const CVRKTEnemyData* d) {
        // The whole object is compared as raw bytes, so even a stray write into a neighbouring
        // field fails the test.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(d);
        return std::vector<unsigned char>(p, p + sizeof(*d));
    };
    std::vector<unsigned char> before = bytes(record);
    xtal::Handle past = Lend("records", "WritePast");
    ASSERT_EQ(past.ArraySize(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(past.At(i).ToFloat(), 0.0f) << i;
    }
    EXPECT_TRUE(bytes(record) == before);
}

TEST_F(EnemyRecord, AScriptMadeRecordLeavesTheStageAlone)
{
    // Called with no lend: the script makes its own record, which has no stage or pool behind it.
    xtal::Handle r = Call("records", "Inert");
    ASSERT_FALSE(app.GetScript()->GetRuntime()->HadError()) << app.GetScript()->GetRuntime()->LastError().message;
    ASSERT_EQ(r.ArraySize(), 14);
    // Indices 0 to 8 are the returns of Fan, Circle, both erasers, GetAim and the three parent
    // coordinates, all expected to be 0.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(r.At(i).ToFloat(), 0.0f) << i;
    }
    EXPECT_EQ(r.At(9).ToFloat(), 0.0f) << "SlantRollAim turns nothing without a stage";
    // RotX is SpeedZ squared, and Inert never sets SpeedZ, so it stays 0.
    EXPECT_EQ(r.At(11).ToFloat(), 0.0f);
    // RotZ is SpeedX squared: 2.0 squared is 4.0.
    EXPECT_EQ(r.At(12).ToFloat(), 4.0f) << "Slant needs no stage";
    EXPECT_EQ(r.At(13).ToInt(), 0);
    EXPECT_TRUE(stage->shots->Used().empty());
    EXPECT_EQ(stage->StageClearSequence, 0);
}

TEST_F(EnemyRecord, CopiesCarryTheScriptsWritesAndKeepTheRecordsOwnFields)
{
    CVRKTEnemy enemy;
    // The first copy fills the record from the enemy, so the script writes over the enemy's own
    // values rather than over an empty record.
    enemy.CopyToData(record);
    Lend("records", "WriteAll");
    enemy.CopyFromData(record);
    EXPECT_EQ(*enemy.GetPosition(), D3DXVECTOR3(1.5f, 2.5f, 3.5f));
    EXPECT_EQ(*enemy.GetSpeed(), D3DXVECTOR3(4.5f, 5.5f, 6.5f));
    EXPECT_EQ(*enemy.GetRotation(), D3DXVECTOR3(13.5f, 14.5f, 15.5f));
    EXPECT_EQ(enemy.GetState(), 4);
    EXPECT_EQ(enemy.GetLife(), 17);
    EXPECT_EQ(enemy.GetHitRadius(), 18.5f);
    EXPECT_EQ(enemy.GetTimer(), 19);
    EXPECT_EQ(enemy.GetSequence(), 20);
    EXPECT_EQ(enemy.GetLastAttack(), 2);
    // ScriptChange(["patterns"]) arrives at the enemy as the slot of that module.
    EXPECT_EQ(enemy.GetModuleSlot(), app.GetScript()->FindScript("patterns"));

    // What the enemy copies into a fresh record of its place next frame.
    CVRKTEnemyData next(&app, stage);
    // Set only to show that CopyToData overwrites it.
    next.m_index = 9;
    enemy.CopyToData(&next);
    EXPECT_EQ(next.AccelZ, 9.5f);
    EXPECT_EQ(next.ScaleY, 11.5f);
    EXPECT_EQ(next.GetVariable(7), 24.5f) << "a variable lasts into the next frame";
    EXPECT_EQ(next.Damage, 17);
    EXPECT_EQ(next.m_lLastAttack, 2);
    EXPECT_EQ(next.m_moduleSlot, app.GetScript()->FindScript("patterns"));
    EXPECT_EQ(next.m_index, 0) << "the own index comes from the enemy";
    // Bullet speed and acceleration are the record's own: the enemy never carries them.
    EXPECT_EQ(next.ShotSpeed, 0.0f);
    EXPECT_EQ(next.ShotAccel, 0.0f);
    EXPECT_EQ(record->ShotSpeed, 22.5f);
    EXPECT_EQ(record->ShotAccel, 23.5f);
}

TEST_F(EnemyRecord, SlantsFollowTheSpeed)
{
    xtal::Handle r = Lend("records", "Slants");
    EXPECT_EQ(r.At(0).ToFloat(), 9.0f);   // SpeedZ squared
    // The yaw is atan2(SpeedZ, SpeedX) in degrees less 90: atan2(3, -2) is about 123.69 degrees,
    // so RotY is about 33.69.
    EXPECT_NEAR(r.At(1).ToFloat(), std::atan2(3.0, -2.0) * 180.0 / 3.1415929 - 90.0, 1e-4);
    EXPECT_EQ(r.At(2).ToFloat(), 4.0f);   // SpeedX squared, whatever its sign
}

TEST_F(EnemyRecord, PatternsFireTheShapesBulletsFromTheRealShapeCode)
{
    struct Case {
        const char* function;
        std::vector<float> angles;
        std::vector<int> rows;
        float distance;
        float offset[3];
        float speed;
    };
    // The record is at (100, 100) on the screen and the ship at (100, 200): the aim is 90.
    const Case cases[] = {
        { "AimFan1", { 90 }, { 0 }, 0.0f, { 0, 0, 0 }, 1.5f },
        { "Fan3", { 60, 75, 90, 105, 120 }, { 5, 5, 5, 5, 5 }, 0.0f, { 0, 0, 0 }, 1.5f },
        { "AimFanDuring1", { 80, 100 }, { 2, 2 }, 0.0f, { 0, 0, 0 }, 1.5f },
        { "Circle4", { 45, 135, 225, 315 }, { 5, 5, 5, 5 }, 0.0f, { 0, 0, 0 }, 1.5f },
        { "Circle3", { -10, 0, 10, 110, 120, 130, 230, 240, 250 }, { 5, 5, 5, 5, 5, 5, 5, 5, 5 }, 0.0f, { 0, 0, 0 },
          1.5f },
        { "AimCircle6", { 90, 150, 210, 270, 330, 390 }, { 0, 2, 2, 2, 2, 2 }, 0.0f, { 0, 0, 0 }, 1.5f },
        { "FanPos127", { 45 }, { 3 }, 12.0f, { 1, 2, 3 }, 2.0f },
        { "CirclePos127", { 45, 225 }, { 4, 4 }, 12.7f, { 1, 2, 3 }, 2.0f },
        { "Nothing", {}, {}, 0.0f, { 0, 0, 0 }, 1.5f },
    };
    // The world position is what the bullets start from; the screen position alone decides the
    // aim.
    record->PosX = 10.0f;
    record->PosY = 0.0f;
    record->PosZ = 20.0f;
    record->m_screenX = 100.0f;
    record->m_screenY = 100.0f;
    stage->SetShipAt(100.0f, 200.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Empties the pool, so Used() holds only this case's bullets.
        stage->shots->Init();
        EXPECT_EQ(Lend("patterns", c.function).ToInt(), 0);
        std::vector<VRKTEnemyShotRecord> shots = stage->shots->Used();
        ASSERT_EQ(shots.size(), c.angles.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            const VRKTEnemyShotRecord& s = shots[i];
            EXPECT_NEAR(s.angle, c.angles[i], 1e-3) << i;
            EXPECT_EQ(s.colorRow, c.rows[i]) << i;
            EXPECT_EQ(s.owner, 6);
            EXPECT_EQ(s.state, 1);
            // Every new bullet starts at age -8, the wait before it moves.
            EXPECT_EQ(s.age, -8);
            EXPECT_EQ(s.speed, c.speed);
            // The direction on the field is the angle's, with screen right along +x and
            // screen down along +z.
            float r = c.angles[i] / 180.0f * 3.1415929f;
            // With screen right along +x and screen down along +z, the angle 90 at speed 1.5 gives
            // the velocity (0, 0, 1.5).
            EXPECT_NEAR(s.velocity[0], std::cos(r) * c.speed, 1e-4);
            EXPECT_NEAR(s.velocity[2], std::sin(r) * c.speed, 1e-4);
            // Distance is measured in the x-z plane from the record plus the case's offset; the y
            // component is checked on its own, since PosY is 0.
            float dx = s.position[0] - (10.0f + c.offset[0]);
            float dz = s.position[2] - (20.0f + c.offset[2]);
            EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), c.distance, 1e-4);
            EXPECT_EQ(s.position[1], c.offset[1]);
        }
    }
}

// A fresh record's screen position is (0, 0): a ship at (0, 50) lies at 90 degrees, and a ship at
// (-50, 0) at 180.
TEST_F(EnemyRecord, AimingBeforeAnyProjectionAimsFromTheScreenOrigin)
{
    stage->SetShipAt(0.0f, 50.0f);
    EXPECT_NEAR(Lend("records", "Aim").ToFloat(), 90.0f, 1e-3);
    stage->SetShipAt(-50.0f, 0.0f);
    EXPECT_NEAR(Lend("records", "Aim").ToFloat(), 180.0f, 1e-3);
}

TEST_F(EnemyRecord, ErasersCutTheSquaredRadiusAndTakeOnlyTheirOwn)
{
    // Without a device the record projects to (0, 0): bullets at 10.48 and 10.5 pixels
    // from it are inside and outside the radius 10.5 once its square is cut to 110.
    record->Fan(3, 1.0f, 0.0f, 0.0f);
    // The C++ Fan(3, ...) made five bullets, the same as the script's Fan3, and slots 0 to 4 are
    // placed by hand.
    CTestShots* shots = stage->shots;
    const float at[][2] = { { 10.48f, 0.0f }, { 0.0f, 10.5f }, { 0.0f, 0.0f }, { 3.0f, 4.0f }, { 500.0f, 0.0f } };
    for (int i = 0; i < 5; ++i) {
        shots->At(i)->screen[0] = at[i][0];
        shots->At(i)->screen[1] = at[i][1];
    }
    shots->At(3)->owner = 2;     // another enemy's bullet is erased by the range too
    shots->At(4)->owner = 2;     // and one out of range is left to the owner test
    shots->At(2)->state = 128;   // already erasing: not counted again
    // Erased: bullet 0 at 10.48 (109.83 < 110) and bullet 3 at 5 pixels. Not erased: bullet 1
    // (110.25), bullet 2 already erasing, and bullet 4 at 500.
    EXPECT_EQ(Lend("patterns", "EraseNear").ToInt(), 2);
    EXPECT_EQ(shots->At(0)->state, 128);
    EXPECT_EQ(shots->At(0)->age, 0);
    EXPECT_EQ(shots->At(1)->state, 1);
    EXPECT_EQ(shots->At(3)->state, 128);
    EXPECT_EQ(shots->At(4)->state, 1);
    // By owner: waiting bullets (age -8) count as young; the other enemy's bullet stays.
    EXPECT_EQ(Lend("patterns", "EraseOwn").ToInt(), 1);
    EXPECT_EQ(shots->At(1)->state, 128);
    EXPECT_EQ(shots->At(4)->state, 1);
}

TEST_F(EnemyRecord, HugeAndNaNRadiiEraseWithoutAnUndefinedConversion)
{
    CTestShots* shots = stage->shots;
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    // Bullets are placed at 0, 0.5, 40000 and 1e6 pixels along screen x.
    shots->Fan(&origin, 6, 2, 1.0f, 0.0f, 0.0f, 2, 1.0f, 0.0f);  // four bullets
    const float x[] = { 0.0f, 0.5f, 40000.0f, 1.0e6f };
    for (int i = 0; i < 4; ++i) {
        shots->At(i)->screen[0] = x[i];
    }
    const float point[2] = { 0.0f, 0.0f };
    EXPECT_EQ(shots->EraseInRadius(point, std::numeric_limits<float>::quiet_NaN()), 1) << "as radius 0";
    // Bullet 0 is already erasing, and bullet 1 at 0.25 is outside the radius cut to 0.
    EXPECT_EQ(shots->EraseInRadius(point, -0.9f), 0) << "0.81 cut to 0";
    // 0.5 squared and 40000 squared (1.6e9) fit under the int limit; 1e6 squared (1e12) does not,
    // so bullet 3 stays.
    EXPECT_EQ(shots->EraseInRadius(point, 1.0e30f), 2) << "the square kept inside the int range";
    EXPECT_EQ(shots->At(3)->state, 1);
}

// Checks a plain function, without a fixture: the count comes from the last attack kind and the
// type from the items collected. In these cases the angles, 8 degrees apart, do not change with
// the timer.
TEST(EnemyItemDrop, CountTypeAndAnglesByTheLastAttackAndTheItemsCollected)
{
    struct Case {
        int attack, items, timer;
        int count, type;
        std::vector<float> angles;
    };
    const Case cases[] = {
        { 2, 105, 5, 4, 1, { 278, 286, 294, 302 } },  // sword: four, from stage frame 5
        { 2, 110, 5, 4, 0, { 278, 286, 294, 302 } },
        { 0, 0, 9, 2, 0, { 238, 246 } },              // shot: two
        { 1, 100, 17, 1, 1, { 302 } },                // laser: one
        { 7, 209, 0, 1, 1, { 238 } },                 // any other kind: one
        { 0, 9, 0, 2, 0, { 238, 246 } },              // the first ten items are never special
        { 0, 10, 0, 2, 0, { 238, 246 } },
    };
    for (const Case& c : cases) {
        VRKTItemDrop drop = VRKTPlanItemDrop(c.attack, c.items, c.timer);
        EXPECT_EQ(drop.count, c.count) << c.attack << " " << c.items;
        EXPECT_EQ(drop.type, c.type) << c.attack << " " << c.items;
        for (int i = 0; i < drop.count; ++i) {
            EXPECT_EQ(drop.angles[i], c.angles[i]) << i;
        }
    }
}

TEST_F(EnemyRecord, RandomTakesOneDrawWhateverItsArgument)
{
    // A reference generator with the same seed replays the expected draws: three draws discarded
    // where the script gets 0, then RandomInt(100), then one more raw value.
    CMirqRandom reference;
    reference.SetSeed(7);
    int32_t want[4];
    want[0] = 0;
    reference.NextUInt();
    want[1] = 0;
    reference.NextUInt();
    want[2] = 0;
    reference.NextUInt();
    want[3] = reference.RandomInt(100);
    uint32_t after = reference.NextUInt();

    app.GetRandom()->SetSeed(7);
    xtal::Handle r = Lend("records", "Draws");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.At(i).ToInt(), want[i]) << i;
    }
    // If any of the four calls took no draw, or took more than one, the next raw value would
    // differ.
    EXPECT_EQ(app.GetRandom()->NextUInt(), after) << "Random(0) and Random(-3) still drew once";
}

TEST_F(EnemyRecord, EffectParticlesFollowTheEnemyOrItsParent)
{
    // The effect object uses the app's random generator.
    app.m_effect = new CMirqEffect(nullptr, app.GetRandom());
    ASSERT_EQ(zvenemy::LoadEffects(app.m_effect, 1), 0);
    record->m_screenX = 120.0f;
    record->m_screenY = 80.0f;
    EXPECT_EQ(Lend("records", "Effect").ToInt(), 0);
    CVRKTEnemyData child(&app, stage);
    child.m_index = 7;
    child.m_childFlag = 1;
    child.m_parentIndex = 5;
    Lend("records", "Effect", &child);
    // The record's particle is owned by its index 6; the child's particle is owned by its parent
    // index 5, not by its own 7.
    EXPECT_EQ(zvenemy::ParticleOwners(app.m_effect), (std::vector<int>{ 6, 5 }));
    EXPECT_EQ(app.m_effect->GetParticle(0)->originX, 120.0f);
    EXPECT_EQ(app.m_effect->GetParticle(0)->originY, 80.0f);
}

TEST_F(EnemyRecord, ARandomEffectDrawsItsOffsetXFirst)
{
    app.m_effect = new CMirqEffect(nullptr, app.GetRandom());
    ASSERT_EQ(zvenemy::LoadEffects(app.m_effect, 1), 0);
    record->m_screenX = 200.0f;
    record->m_screenY = 300.0f;
    CMirqRandom reference;
    reference.SetSeed(11);
    // The x offset is drawn before the y offset; taking the draws in the other order would give
    // other origins from seed 11.
    float x = 200.0f - reference.RandomFloat(40.0f) + 20.0f;
    float y = 300.0f - reference.RandomFloat(20.0f) + 10.0f;
    app.GetRandom()->SetSeed(11);
    Lend("records", "EffectRandom");
    ASSERT_EQ(zvenemy::ParticleOwners(app.m_effect).size(), 1u);
    EXPECT_EQ(app.m_effect->GetParticle(0)->originX, x);
    EXPECT_EQ(app.m_effect->GetParticle(0)->originY, y);
}
