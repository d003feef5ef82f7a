// Enemies on a real device, each place with a box model, under a projection that puts a
// world point's x and y on the same screen pixels: what the script sees, the death rules
// and their score, leaving the screen, the sword's cut effect, spawns by type and the
// random draws of a small wave, and which enemies draw through their shader.
#include "EnemyTestSupport.h"
#include "FxBinary.h"

#include "MirqLight.h"
#include "MirqList.h"
#include "MirqLog.h"
#include "MirqRandom.h"
#include "MirqScript.h"
#include "MirqShader.h"
#include "VRKTEnemy.h"
#include "VRKTEnemyData.h"
#include "engine/FxTestDevice.h"
#include "game/ScriptAppSupport.h"

#include <cmath>
#include <filesystem>
#include <limits>

using zvenemy::CEnemyStage;
using zvenemy::CTestApp;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

const char* const kProbe = R"(
seen: [];
command: 0;
value: 0;
kept: null;
fun Command(c){ command = c; }
fun Value(v){ value = v; }
fun Seen(){ return seen; }
fun UseKept(){ return kept.Timer; }
fun script(e){
    seen.push_back([e.Timer, e.Sequence, e.Status, e.SpeedX, e.GetVariable(0), e.m_lLastAttack, e.ShotSpeed,
                    e.Damage]);
    kept = e;
    if(command == 1){ e.Status = 0; }
    if(command == 2){ e.Damage = 0; }
    if(command == 3){ e.Status = 4; }
    if(command == 5){ e.Timer = value; e.Sequence = value; }
    if(command == 6){ e.Damage = value; }
    if(command == 4){
        e.SpeedX = 3.0;
        e.SetVariable(0, 5.0);
        e.m_lLastAttack = 1;
        e.ShotSpeed = 2.5;
    }
    command = 0;
}
)";

// Each enemy of the wave draws, in this order, an integer, a float and a random effect
// position (effect 99 does not exist, so the effect itself draws nothing).
const char* const kWave = R"(
draws: [];
fun Draws(){ return draws; }
fun script(e){
    draws.push_back(e.Random(100));
    draws.push_back(e.RandomFloat(1.0));
    e.RegistEffectRandom([99, 0.0, 5.0, 5.0]);
}
)";

CTestApp* g_app = nullptr;

class Enemies : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pod = zvtest::ReadFile(zvtest::DataPath("../../assets/data/enemy_pod.xtal"), false);
        zvgame::ScriptApp(g_app, { { "probe", kProbe }, { "wave", kWave }, { "enemy_pod", pod },
                                   { "mute", "fun Other(){ }\n" }, { "broken", "fun script(e){\n" } });
        std::filesystem::create_directories("graphics_org");
        zvtest::WriteFile("graphics_org/box.x", zvenemy::BoxModel());
        zvtest::WriteFile("enemies.txt", "3,box.x,MODEL,none.png\n1,box.x,MODEL,none.png\n");
        stage = new CEnemyStage(g_app);
        stage->MakeParts();
        ASSERT_EQ(stage->LoadEnemies("enemies.txt"), 0);
        zvenemy::UsePixelProjection(g_app->GetGraphic());
        pool = stage->GetEnemyControl();
        runtime = g_app->GetScript()->GetRuntime();
    }
    void TearDown() override { delete stage; }

    // Spawns a probe of type 0 at a screen point; the place it took, or null.
    CVRKTEnemy* Spawn(float x, float y, int life = 1000, int group = -1, const char* module = "probe", int type = 0)
    {
        VRKTPlacementRecord r = zvenemy::SpawnRecord(type, module, x, y, 0.5f, life, 10.0f, group);
        for (int i = 0; i < pool->GetCount(); ++i) {
            if (!pool->GetEnemy(i)->IsActive() && pool->GetEnemy(i)->IsType(type)) {
                pool->Spawn(&r);
                return pool->GetEnemy(i);
            }
        }
        return nullptr;
    }
    int Popups()
    {
        int n = 0;
        for (int i = 0; stage->GetPowerView()->GetPopup(i); ++i) {
            n += stage->GetPowerView()->GetPopup(i)->active;
        }
        return n;
    }
    void Command(int c) { zvgame::CallModule(*g_app, "probe", "Command", { runtime->Int(c) }); }
    // A command with a value for it.
    void Command(int c, int32_t value)
    {
        zvgame::CallModule(*g_app, "probe", "Value", { runtime->Int(value) });
        Command(c);
    }
    xtal::Handle Seen() { return zvgame::CallModule(*g_app, "probe", "Seen"); }
    xtal::Handle LastSeen()
    {
        xtal::Handle seen = Seen();
        return seen.At(seen.ArraySize() - 1);
    }

    CEnemyStage* stage = nullptr;
    CVRKTEnemyControl* pool = nullptr;
    xtal::Runtime* runtime = nullptr;
};

// The stage with its two lights, which an enemy drawn without its shader turns off while
// shaders are on.
class CLitEnemyStage : public CEnemyStage {
public:
    using CEnemyStage::CEnemyStage;
    void MakeLight()
    {
        m_light = new CMirqLight(m_app->GetGraphic());
        m_light->Create(2);
    }
};

} // namespace

TEST_F(Enemies, TheScriptSeesItsFramesAndFreesOrKillsItsEnemy)
{
    CVRKTEnemy* e = Spawn(100.0f, 100.0f);
    ASSERT_NE(e, nullptr);
    pool->Update();
    EXPECT_EQ(LastSeen().At(0).ToInt(), 1);  // Timer
    EXPECT_EQ(LastSeen().At(1).ToInt(), 1);  // Sequence
    EXPECT_EQ(LastSeen().At(2).ToInt(), 1);  // Status
    // The lent record is taken back after the call.
    zvgame::CallModule(*g_app, "probe", "UseKept");
    EXPECT_TRUE(runtime->HadError());

    // Damage 0: the enemy dies at its next update, whose call sees 100001.
    Command(2);
    pool->Update();
    EXPECT_EQ(e->GetState(), 1);
    pool->Update();
    EXPECT_EQ(LastSeen().At(0).ToInt(), VRKT_ENEMY_DEATH_TIMER + 1);
    EXPECT_EQ(LastSeen().At(2).ToInt(), 3);
    EXPECT_EQ(LastSeen().At(1).ToInt(), 3) << "Sequence goes on counting";
    EXPECT_EQ(g_app->GetDestroyedEnemies(), 1);
    pool->Update();
    EXPECT_EQ(g_app->GetDestroyedEnemies(), 1) << "one death";

    // Status 0 frees at once: no more calls, no score.
    Command(1);
    int calls = Seen().ArraySize();
    pool->Update();
    EXPECT_FALSE(e->IsActive());
    pool->Update();
    EXPECT_EQ(Seen().ArraySize(), calls + 1);
}

TEST_F(Enemies, TheCountersAScriptWritesStopAtTheEndsOfTheirRange)
{
    // Timer and Sequence as the script left them, one update on.
    const int32_t counters[][2] = {
        { INT32_MAX, INT32_MAX }, { INT32_MAX - 1, INT32_MAX }, { INT32_MIN, INT32_MIN + 1 },
    };
    for (const auto& c : counters) {
        CVRKTEnemy* e = Spawn(100.0f, 100.0f);
        ASSERT_NE(e, nullptr);
        Command(5, c[0]);
        pool->Update();
        pool->Update();
        EXPECT_EQ(LastSeen().At(0).ToInt(), c[1]) << c[0];
        EXPECT_EQ(LastSeen().At(1).ToInt(), c[1]) << c[0];
        e->SetState(0);
    }
    // The life (Damage) as the script left it, after a hit of 5000.
    const int32_t lives[][2] = {
        { INT32_MIN, INT32_MIN }, { INT32_MIN + 4999, INT32_MIN }, { INT32_MAX, INT32_MAX - 5000 },
    };
    for (const auto& c : lives) {
        CVRKTEnemy* e = Spawn(100.0f, 100.0f);
        ASSERT_NE(e, nullptr);
        Command(6, c[0]);
        pool->Update();
        e->AddLife(-5000, VRKTAttackShot);
        pool->Update();
        EXPECT_EQ(LastSeen().At(7).ToInt(), c[1]) << c[0];
        e->SetState(0);
    }
}

TEST_F(Enemies, ANewEnemyStartsWithWhatItsPlaceLastHeld)
{
    CVRKTEnemy* first = Spawn(100.0f, 100.0f, 1000, -1, "probe", 1);
    ASSERT_NE(first, nullptr);
    Command(4);
    pool->Update();
    first->SetState(0);
    CVRKTEnemy* second = Spawn(120.0f, 100.0f, 1000, -1, "probe", 1);
    ASSERT_EQ(second, first) << "the type's one place";
    pool->Update();
    xtal::Handle seen = LastSeen();
    EXPECT_EQ(seen.At(0).ToInt(), 1);
    EXPECT_EQ(seen.At(3).ToFloat(), 3.0f);  // speed
    EXPECT_EQ(seen.At(4).ToFloat(), 5.0f);  // variable 0
    EXPECT_EQ(seen.At(5).ToInt(), 1);       // last attack kind
    EXPECT_EQ(seen.At(6).ToFloat(), 2.5f);  // the record's bullet speed
    EXPECT_EQ(Spawn(100.0f, 100.0f, 1000, -1, "probe", 1), nullptr) << "a full type spawns nothing";
}

TEST_F(Enemies, DeathScoresByTheLastAttackKindAndCountsOffItsGroup)
{
    struct Case {
        int kind;
        int base, laser, power, popups;
    };
    const Case cases[] = {
        { VRKTAttackShot, 10, 0, 16384, 0 },
        { VRKTAttackLaser, 0, 10, 0, 1 },
        { VRKTAttackSword, 10, 0, 0, 0 },
    };
    CVRKTPlacementTable* table = stage->GetPlacementTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        table->IncGroup(7);
        int base = stage->GetBaseScore(), laser = stage->GetLaserScore();
        int power = stage->GetMyShip()->GetPower();
        int64_t destroyed = g_app->GetDestroyedEnemies();
        int popups = Popups();
        CVRKTEnemy* e = Spawn(100.0f, 100.0f, 1000, 7);
        ASSERT_NE(e, nullptr);
        pool->Update();
        e->AddLife(-1000, c.kind);
        pool->Update();
        EXPECT_EQ(e->GetState(), 3);
        EXPECT_EQ(stage->GetBaseScore() - base, c.base);
        EXPECT_EQ(stage->GetLaserScore() - laser, c.laser);
        EXPECT_EQ(stage->GetMyShip()->GetPower() - power, c.power);
        EXPECT_EQ(g_app->GetDestroyedEnemies() - destroyed, 1);
        EXPECT_EQ(table->GetGroupCounter(7), 0);
        EXPECT_EQ(Popups() - popups, c.popups);
        if (c.popups) {
            EXPECT_EQ(stage->GetPowerView()->GetPopup(0)->position[0], 100.0f) << "where the enemy died";
        }
        e->SetState(0);
    }

    // Status 4 with no life left: back to dying, and the death rules run again.
    CVRKTEnemy* e = Spawn(100.0f, 100.0f);
    pool->Update();
    e->AddLife(-1000, VRKTAttackSword);
    Command(3);
    int64_t destroyed = g_app->GetDestroyedEnemies();
    pool->Update();
    EXPECT_EQ(e->GetState(), 4);
    pool->Update();
    EXPECT_EQ(e->GetState(), 3);
    EXPECT_EQ(g_app->GetDestroyedEnemies() - destroyed, 2);
    // Status 4 with life left: freed at the next update without a call.
    e->SetState(0);
    e = Spawn(100.0f, 100.0f);
    Command(3);
    pool->Update();
    int calls = Seen().ArraySize();
    pool->Update();
    EXPECT_FALSE(e->IsActive());
    EXPECT_EQ(Seen().ArraySize(), calls);
}

TEST_F(Enemies, LeavingTheScreenFreesWithoutAGroupCountOff)
{
    struct Case {
        float x, y;
        bool stays;
    };
    const Case cases[] = {
        { 810.0f, 300.0f, true }, { 810.5f, 300.0f, false }, { -10.0f, 300.0f, true }, { -10.5f, 300.0f, false },
        { 400.0f, -100.0f, true }, { 400.0f, -100.5f, false }, { 400.0f, 700.0f, true }, { 400.0f, 700.5f, false },
        // Not numbers, as a script's square root of -1 makes them: off screen.
        { kNaN, 300.0f, false }, { 400.0f, kNaN, false }, { kInf, 300.0f, false }, { 400.0f, -kInf, false },
    };
    CVRKTPlacementTable* table = stage->GetPlacementTable();
    table->IncGroup(3);
    for (const Case& c : cases) {
        CVRKTEnemy* e = Spawn(c.x, c.y, 1000, 3);
        ASSERT_NE(e, nullptr);
        pool->Update();
        if (std::isfinite(c.x) && std::isfinite(c.y)) {
            EXPECT_EQ(e->GetScreenPos()[0], c.x);
        }
        EXPECT_EQ(e->IsActive(), c.stays) << c.x << "," << c.y;
        e->SetState(0);
    }
    EXPECT_EQ(table->GetGroupCounter(3), 1);
    EXPECT_EQ(g_app->GetDestroyedEnemies(), 0);
}

TEST_F(Enemies, TheSwordsCutShowsOnNewContactsOnly)
{
    ASSERT_NE(g_app->m_effect, nullptr);
    ASSERT_EQ(zvenemy::LoadEffects(g_app->m_effect, 26), 0);
    CVRKTEnemy* e = Spawn(100.0f, 100.0f);
    stage->SetShipAt(100.0f, 300.0f);
    const float tip[2] = { 100.0f, 104.0f };
    const bool touches[] = { true, true, false, true };
    const size_t effects[] = { 1, 1, 1, 2 };
    for (int frame = 0; frame < 4; ++frame) {
        pool->Update();
        if (touches[frame]) {
            EXPECT_EQ(pool->HitFirstSword(tip, 1), 1);
        }
        EXPECT_EQ(zvenemy::ParticleOwners(g_app->m_effect).size(), effects[frame]) << "frame " << frame + 1;
    }
    EXPECT_EQ(zvenemy::ParticleOwners(g_app->m_effect), (std::vector<int>{ -1, -1 }));
    EXPECT_EQ(e->GetLife(), 997);
    // A shot never shows the cut.
    pool->Update();
    EXPECT_EQ(pool->HitFirst(tip, 1), 1);
    EXPECT_EQ(zvenemy::ParticleOwners(g_app->m_effect).size(), 2u);
}

TEST_F(Enemies, TheSamplePodDiesOnceHoweverItIsKilled)
{
    ASSERT_NE(g_app->m_effect, nullptr);
    ASSERT_EQ(zvenemy::LoadEffects(g_app->m_effect, 4), 0);
    struct Case {
        const char* name;
        bool shot;   // shot down, or ended by its parent
        int endAt;   // the frame of its death in which its parent ends it (again), or 0
    };
    const Case cases[] = {
        { "shot down", true, 0 },
        { "shot down, then ended by its parent", true, 3 },
        { "ended by its parent twice", false, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_app->m_effect->ClearAll();
        CVRKTEnemy* parent = Spawn(100.0f, 100.0f);
        ASSERT_NE(parent, nullptr);
        pool->Update();
        VRKTPlacementRecord record = zvenemy::SpawnRecord(0, "enemy_pod", 150.0f, 100.0f, 0.5f);
        parent->GetRecord()->RegistChild(&record);
        CVRKTEnemy* pod = pool->GetEnemy(1);
        ASSERT_TRUE(pod->IsActive() && pod->IsChild());
        pool->Update();
        if (c.shot) {
            pod->AddLife(-100000, VRKTAttackShot);
        } else {
            pool->KillChildren(0);
        }
        int frames = 0;
        while (pod->IsActive() && frames < 30) {
            pool->Update();
            ++frames;
            if (frames == c.endAt) {
                pool->KillChildren(0);
            }
        }
        // One explosion, and a death of eight frames that nothing starts again.
        EXPECT_EQ(zvenemy::ParticleOwners(g_app->m_effect).size(), 1u);
        EXPECT_EQ(frames, 8);
        parent->SetState(0);
    }
}

TEST_F(Enemies, ScriptSpawnsBelongToNoGroup)
{
    stage->GetPlacementTable()->IncGroup(0);
    // The parent in place 1; the child then takes the place 0 left free.
    CVRKTEnemy* first = Spawn(50.0f, 60.0f);
    CVRKTEnemy* parent = Spawn(100.0f, 100.0f);
    ASSERT_EQ(parent, pool->GetEnemy(1));
    first->SetState(0);
    pool->Update();
    VRKTPlacementRecord child = zvenemy::SpawnRecord(0, "probe", 150.0f, 130.0f, 0.7f);
    child.group = 0;
    parent->GetRecord()->RegistChild(&child);
    VRKTPlacementRecord object = zvenemy::SpawnRecord(0, "probe", 200.0f, 100.0f, 0.5f);
    parent->GetRecord()->RegistObject(&object);
    CVRKTEnemy* c = pool->GetEnemy(0);
    CVRKTEnemy* o = pool->GetEnemy(2);
    ASSERT_TRUE(c->IsActive() && o->IsActive());
    EXPECT_TRUE(c->IsChild());
    EXPECT_EQ(c->GetParent(), 1);
    EXPECT_FALSE(o->IsChild());
    EXPECT_EQ(c->GetGroup(), -1);
    EXPECT_EQ(o->GetGroup(), -1);
    // The child's record reads its parent's place.
    pool->Update();
    const D3DXVECTOR3 at = *parent->GetPosition();
    EXPECT_EQ(c->GetRecord()->GetParentX(), at.x);
    EXPECT_EQ(c->GetRecord()->GetParentY(), at.y);
    EXPECT_EQ(c->GetRecord()->GetParentZ(), at.z);
    EXPECT_TRUE(c->GetPosition()->x != at.x && c->GetPosition()->y != at.y && c->GetPosition()->z != at.z);
    // Their deaths count off nothing: group 0 waits for its own member.
    c->AddLife(-1000, VRKTAttackShot);
    o->AddLife(-1000, VRKTAttackShot);
    pool->Update();
    EXPECT_EQ(c->GetState(), 3);
    EXPECT_EQ(stage->GetPlacementTable()->GetGroupCounter(0), 1);
    // A place free for the spawn's type is taken; none free, nothing happens.
    parent->GetRecord()->RegistObject(&object);
    EXPECT_FALSE(pool->GetEnemy(3)->IsActive()) << "type 1's place is not type 0's";
}

TEST_F(Enemies, AModuleAnEnemyCannotRunIsLoggedOnceWithTheCommandThatNamesIt)
{
    CVRKTEnemy* parent = Spawn(100.0f, 100.0f);
    ASSERT_NE(parent, nullptr);
    VRKTPlacementRecord nowhere = zvenemy::SpawnRecord(0, "nowhere", 150.0f, 130.0f, 0.7f);
    VRKTPlacementRecord mute = zvenemy::SpawnRecord(0, "mute", 150.0f, 130.0f, 0.7f);
    VRKTPlacementRecord broken = zvenemy::SpawnRecord(0, "broken", 150.0f, 130.0f, 0.7f);
    VRKTPlacementRecord probe = zvenemy::SpawnRecord(0, "probe", 150.0f, 130.0f, 0.7f);
    std::string log = zvtest::FreshDir() + "/enemy.log";
    MirqLogOpen(log.c_str(), 0);
    parent->GetRecord()->RegistObject(&nowhere);
    parent->GetRecord()->RegistChild(&nowhere);
    parent->GetRecord()->RegistChild(&mute);
    parent->GetRecord()->RegistObject(&probe);
    parent->GetRecord()->RegistObject(&broken);
    parent->GetRecord()->ScriptChange("elsewhere");
    parent->GetRecord()->ScriptChange("mute");
    pool->Update();
    MirqLogOpen("", 0);
    EXPECT_EQ(zvtest::ReadFile(log, false),
              "Err :[probe]のRegistObjectのスクリプト[nowhere]はスクリプトリストにありません。ErrorCode[FFFFFFF0]\n"
              "Err :[probe]のRegistChildのスクリプト[mute]に関数[script]がありません。ErrorCode[FFFFFFF0]\n"
              "Err :[probe]のRegistObjectのスクリプト[broken]は読み込まれていません。ErrorCode[FFFFFFF0]\n"
              "Err :[probe]のScriptChangeのスクリプト[elsewhere]はスクリプトリストにありません。ErrorCode[FFFFFFF0]\n");
    // The spawns took their places, and the enemy that lost its script still lives.
    int active = 0;
    for (int i = 0; i < pool->GetCount(); ++i) {
        active += pool->GetEnemy(i)->IsActive() ? 1 : 0;
    }
    EXPECT_EQ(active, 3);  // type 0 has three places
    EXPECT_TRUE(parent->IsActive());
}

TEST_F(Enemies, AWavesRandomDrawsComeFromTheGeneratorInPoolOrder)
{
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(Spawn(100.0f + 50.0f * i, 100.0f, 1000, -1, "wave"), nullptr);
    }
    CMirqRandom* random = g_app->GetRandom();
    random->SetSeed(1);
    std::vector<float> want;
    for (int frame = 0; frame < 4; ++frame) {
        for (int enemy = 0; enemy < 3; ++enemy) {
            want.push_back(static_cast<float>(random->RandomInt(100)));
            want.push_back(random->RandomFloat(1.0f));
            random->RandomFloat(10.0f);  // the effect's x, then its y
            random->RandomFloat(10.0f);
        }
    }
    uint32_t next = random->NextUInt();
    // Replays depend on it: with seed 1 the first draw is 18.
    EXPECT_EQ(want[0], 18.0f);

    random->SetSeed(1);
    for (int frame = 0; frame < 4; ++frame) {
        pool->Update();
    }
    xtal::Handle draws = zvgame::CallModule(*g_app, "wave", "Draws");
    ASSERT_EQ(draws.ArraySize(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(draws.At(static_cast<int>(i)).ToFloat(), want[i]) << i;
    }
    EXPECT_EQ(random->NextUInt(), next);
}

TEST_F(Enemies, ShadersDrawAsTheStartDecidedWhateverTheSettingSaysSince)
{
    // A compiled effect under MODEL_MAP, which Wine loads and runs.
    zvtest::WriteFile("normalmap_model.fx",
                      zvfx::FxBinary({ zvfx::FxMatrix("g_world"), zvfx::FxTexture("g_texture"),
                                       zvfx::FxTexture("g_texture_env") },
                                     "BasicTech"));
    CMirqShaderEnv shader(g_app->GetGraphic());
    ASSERT_EQ(shader.ReadShaderFile("normalmap_model.fx", "BasicTech"), 1);
    ID3DXEffect* effect = shader.GetEffect();
    D3DXHANDLE world = effect->GetParameterByName(nullptr, "g_world");
    D3DXHANDLE env = effect->GetParameterByName(nullptr, "g_texture_env");
    zvfx::WriteBitmap("graphics_org/normal.bmp", 128, 128, 255);
    zvtest::WriteFile("lit.txt", "1,box.x,MODEL_MAP,normal.bmp\n1,box.x,MODEL,normal.bmp\n");
    g_app->GetShaderList()->Add("MODEL_MAP", &shader);
    IDirect3DDevice9* device = g_app->GetGraphic()->GetDevice();

    // The title's CONFIG turns the setting the other way after the start.
    struct Case { bool atStart; int32_t live; };
    const Case cases[] = { { false, 1 }, { true, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atStart ? "on at start" : "off at start");
        g_app->m_shaderOn = c.atStart;
        g_app->m_settings.Shader = c.live;
        CLitEnemyStage lit(g_app);
        lit.MakeParts();
        lit.MakeLight();
        ASSERT_EQ(lit.LoadEnemies("lit.txt"), 0);
        const float none[16] = {};
        const D3DXMATRIX zero(none);
        effect->SetMatrix(world, &zero);
        effect->SetTexture(env, nullptr);

        g_app->GetGraphic()->RenderBegin();
        lit.GetLight()->Enable();
        lit.GetEnemyControl()->GetEnemy(0)->Render();
        BOOL lightOn = FALSE;
        device->GetLightEnable(0, &lightOn);
        EXPECT_TRUE(lightOn) << "an enemy drawn through its shader leaves the lights";
        lit.GetEnemyControl()->GetEnemy(1)->Render();
        device->GetLightEnable(0, &lightOn);
        g_app->GetGraphic()->RenderEnd();

        D3DXMATRIX drawn = zero;
        effect->GetMatrix(world, &drawn);
        IDirect3DBaseTexture9* picture = nullptr;
        effect->GetTexture(env, &picture);
        if (picture) {
            picture->Release();  // only whether it was set counts
        }
        EXPECT_EQ(drawn._44 == 1.0f, c.atStart) << "the box drew through the shader";
        EXPECT_EQ(picture != nullptr, c.atStart) << "the normal picture went to the shader";
        EXPECT_EQ(lightOn == FALSE, c.atStart) << "only with shaders on does a plain enemy draw unlit";
    }
    g_app->GetShaderList()->Remove("MODEL_MAP");
    g_app->m_shaderOn = false;
    g_app->m_settings.Shader = 0;
}
