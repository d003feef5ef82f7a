// The stage's frame order with stand-in objects: what runs in halted and running frames,
// the counters, spawning, the score of a frame and the exchange with the stage script.
#include "StageTestSupport.h"

#include "MirqEffect.h"
#include "MirqList.h"
#include "MirqLog.h"
#include "VRKTScriptData.h"
#include "game/ScriptAppSupport.h"

using zvstage::StageFixture;

namespace {

// Counts the calls of each stage script function.
const char* const kCountingScript =
    "updates: 0;\n"
    "afters: 0;\n"
    "layouts: 0;\n"
    "fun Initialize(){ }\n"
    "fun Update(d){ updates = updates + 1; }\n"
    "fun RenderAfter(d){ afters = afters + 1; }\n"
    "fun RenderLayout(d){ layouts = layouts + 1; }\n";

} // namespace

using StageFrame = StageFixture;

// Each case sets one halt input and runs a single Frame, then checks the journal and the script's
// counters. The stage script's Update and the background update run in every frame. Objects update
// and Timer advances only when running. After-updates stop only under the pause flag. Rendering
// stops under either pause input. RenderAfter runs only while running, and the script's
// RenderLayout only while halted.
TEST_F(StageFrame, HaltTableSaysWhatRunsInAFrame)
{
    // The four halt inputs go to SetHalt as they stand; the five flags say which parts of the
    // frame are expected to run.
    struct Case {
        const char* name;
        bool pauseFlag;
        int32_t pauseSequence;
        bool continueFlag;
        int32_t continueSequence;
        bool game, after, render, renderAfter, layout;
    };
    const Case cases[] = {
        { "running", false, 0, false, 0, true, true, true, true, false },
        { "PauseFlag", true, 0, false, 0, false, false, false, false, true },
        { "PauseSequence", false, 1, false, 0, false, true, false, false, true },
        { "ContinueFlag", false, 0, true, 0, false, true, true, false, true },
        { "ContinueSequence", false, 0, false, 1, false, true, true, false, true },
    };
    StartStage(kCountingScript);
    stage->SetTimer(5);  // past the frames in which no object updates yet
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sets all four halt values and clears the journal, so nothing from the
        // previous case shows up in this frame's checks.
        stage->SetHalt(c.pauseFlag, c.pauseSequence, c.continueFlag, c.continueSequence);
        journal.text.clear();
        // The script's globals keep counting across cases, so each check compares against the
        // value read just before this frame.
        int32_t updates = ScriptInt("updates");
        int32_t afters = ScriptInt("afters");
        int32_t layouts = ScriptInt("layouts");
        int32_t timer = stage->GetTimer();
        stage->Frame();
        EXPECT_EQ(ScriptInt("updates"), updates + 1);
        EXPECT_TRUE(journal.Has("bg.update"));  // the background runs in every frame
        EXPECT_EQ(stage->GetTimer(), timer + (c.game ? 1 : 0));
        EXPECT_EQ(journal.Has("ship.update"), c.game);
        EXPECT_EQ(journal.Has("enemies.update"), c.game);
        EXPECT_EQ(journal.Has("bullets.update"), c.game);
        EXPECT_EQ(journal.Has("items.update"), c.game);
        EXPECT_EQ(journal.Has("ship.after"), c.after);
        EXPECT_EQ(journal.Has("bullets.after"), c.after);
        EXPECT_EQ(journal.Has("items.after"), c.after);
        EXPECT_EQ(journal.Has("bg.render"), c.render);
        EXPECT_EQ(journal.Has("enemies.render"), c.render);
        EXPECT_EQ(journal.Has("ship.render"), c.render);
        EXPECT_EQ(journal.Has("bullets.render"), c.render);
        EXPECT_EQ(ScriptInt("afters"), afters + (c.renderAfter ? 1 : 0));
        EXPECT_EQ(journal.Has("ship.renderafter"), c.renderAfter);
        EXPECT_EQ(ScriptInt("layouts"), layouts + (c.layout ? 1 : 0));
        EXPECT_TRUE(journal.Has("ship.post"));    // the HUD and the post pass run halted too
        EXPECT_TRUE(journal.Has("ship.layout"));
        // This extra Update comes after the checks. The next case reads its baselines again, so
        // the frame it adds does not upset that case's counts.
        EXPECT_EQ(stage->Update() == 1, c.name != std::string("running")) << "halted frames skip the effects";
    }
}

// Five updates, one under the pause flag and one under the continue flag, leave Timer at 3 and
// Sequence at 5. Timer counts only running frames, while Sequence counts every update.
TEST_F(StageFrame, TimerCountsRunningFramesAndSequenceEveryUpdate)
{
    StartStage(kCountingScript);
    stage->Update();
    stage->Update();
    stage->SetHalt(true, 0, false, 0);
    stage->Update();
    stage->SetHalt(false, 0, true, 0);
    stage->Update();
    stage->SetHalt(false, 0, false, 0);
    stage->Update();
    EXPECT_EQ(stage->GetTimer(), 3);
    EXPECT_EQ(stage->GetSequence(), 5);
}

TEST_F(StageFrame, ObjectsUpdateFromTheSecondStageFrameOn)
{
    // A record due in the second frame spawns before the pool's update.
    zvtest::WriteFile("data/placement01.txt", "-1,2,0,enemy_a,8.0,100,0,0,-110,1,1,1,0,0,0,-1\n", false);
    // In the first frame only the background updates and Timer reaches 1. The journal is not
    // cleared between frames, so the expected text below covers both frames.
    StartStage(kCountingScript);
    stage->Update();
    stage->UpdateAfter();
    EXPECT_EQ(stage->GetTimer(), 1);
    EXPECT_FALSE(journal.Has("ship.update"));
    EXPECT_FALSE(journal.Has("enemies.update"));
    EXPECT_FALSE(journal.Has("ship.after"));
    stage->Update();
    stage->UpdateAfter();
    // In the second frame the due record spawns before any object updates. The ship, enemies,
    // bullets and items then update in that order, followed by the after-updates.
    EXPECT_EQ(journal.text, "bg.update bg.update enemies.spawn ship.update enemies.update bullets.update "
                            "items.update ship.after bullets.after items.after ");
}

TEST_F(StageFrame, AtMostOneRecordSpawnsAFrame)
{
    // Frame 1 holds two records with no condition: only the first spawns, and the second
    // never does. Frame 2's record waits for group 0, which spawned but is not empty.
    zvtest::WriteFile("data/placement01.txt",
                      "-1,1,0,enemy_a,8.0,100,0,0,-110,1,1,1,0,0,0,0\n"
                      "-1,1,0,enemy_a,8.0,100,0,0,-110,1,1,1,0,0,0,1\n"
                      "0,2,0,enemy_a,8.0,100,0,0,-110,1,1,1,0,0,0,2\n"
                      "-1,3,0,enemy_a,8.0,100,0,0,-110,1,1,1,0,0,0,-1\n"
                      "-1,4,0,enemy_a,8.0,100,0,0,-110,1,1,1,0,0,0,3\n",
                      false);
    StartStage(kCountingScript);
    // Going by these checks, a group counter reads 255 while its group has never spawned and 1
    // after one spawn.
    CVRKTPlacementTable* table = stage->GetPlacementTable();
    stage->Update();
    // After frame 1 only the first record has spawned: group 0 reads 1 and group 1 stays at 255.
    EXPECT_EQ(table->GetGroupCounter(0), 1);
    EXPECT_EQ(table->GetGroupCounter(1), 255);
    stage->Update();
    // Group 2's record waits on group 0, which is not empty, so it does not spawn in frame 2.
    EXPECT_EQ(table->GetGroupCounter(2), 255);
    stage->Update();  // group -1 raises no counter
    stage->SetHalt(true, 0, false, 0);
    stage->Update();  // halted: frame 4 is not reached
    EXPECT_EQ(table->GetGroupCounter(3), 255);
    stage->SetHalt(false, 0, false, 0);
    // Once the halt is lifted, frame 4 is reached and its record spawns. Group 1 still reads 255,
    // so the record skipped in frame 1 was not retried later.
    stage->Update();
    EXPECT_EQ(table->GetGroupCounter(3), 1);
    EXPECT_EQ(table->GetGroupCounter(1), 255);
}

TEST_F(StageFrame, APlacedModuleThatCannotRunIsLoggedOnceWithTheLineThatNamesIt)
{
    // Line 2 cannot be read and spawns nothing; each module that cannot run is named at its
    // first placement, and every record still spawns.
    zvtest::WriteFile("data/script01.txt", "script_stage01\nenemy_ok\nenemy_mute\n", false);
    zvtest::WriteFile("data/enemy_ok.xtal", "fun script(e){ }\n", false);
    zvtest::WriteFile("data/enemy_mute.xtal", "fun Other(){ }\n", false);
    zvtest::WriteFile("data/placement01.txt",
                      "-1,1,0,enemy_nowhere,8.0,100,0,0,-110,1,1,1,0,0,0,-1\n"
                      "not a placement\n"
                      "-1,2,0,enemy_mute,8.0,100,0,0,-110,1,1,1,0,0,0,-1\n"
                      "-1,3,0,enemy_nowhere,8.0,100,0,0,-110,1,1,1,0,0,0,-1\n"
                      "-1,4,0,enemy_ok,8.0,100,0,0,-110,1,1,1,0,0,0,-1\n"
                      "-1,5,0,enemy_mute,8.0,100,0,0,-110,1,1,1,0,0,0,-1\n",
                      false);
    StartStage(kCountingScript);
    std::string log = dir + "/stage.log";
    // The log is opened after StartStage, so the file holds only what these six updates write.
    MirqLogOpen(log.c_str(), 0);
    for (int f = 0; f < 6; ++f) {
        stage->Update();
    }
    MirqLogOpen("", 0);
    EXPECT_EQ(zvtest::ReadFile(log, false),
              "Err :[.\\data\\placement01.txt]の1行目のスクリプト[enemy_nowhere]はスクリプトリストにありません。"
              "ErrorCode[FFFFFFF0]\n"
              "Err :[.\\data\\placement01.txt]の3行目のスクリプト[enemy_mute]に関数[script]がありません。"
              "ErrorCode[FFFFFFF0]\n");
    std::string spawns;
    // Counting each occurrence of "enemies.spawn" in the journal gives the number of spawns. The
    // five readable records all spawn, even those whose module cannot run.
    for (size_t at = 0; (at = journal.text.find("enemies.spawn", at)) != std::string::npos; ++at) {
        spawns += 's';
    }
    EXPECT_EQ(spawns, "sssss");
    // The stage script still updated in all six frames.
    EXPECT_EQ(ScriptInt("updates"), 6);
}

TEST_F(StageFrame, AStageModuleThatCannotRunIsNamedWithTheStageAndTheStageRuns)
{
    struct Case {
        const char* name;
        const char* list;    // data/script01.txt
        const char* source;  // data/script_stage01.xtal, or null for none
        const char* why;
    };
    const Case cases[] = {
        { "not listed", "other\n", nullptr, "はスクリプトリストにありません。" },
        { "its file missing", "script_stage01\n", nullptr, "は読み込まれていません。" },
        { "without Update", "script_stage01\n", "fun Initialize(){ }\n", "に関数[Update]がありません。" },
    };
    std::string log = dir + "/stage.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::WriteFile("data/script01.txt", c.list, false);
        // The file left by the previous case is removed, so the cases without a source really have
        // none.
        std::filesystem::remove("data/script_stage01.xtal");
        if (c.source) {
            zvtest::WriteFile("data/script_stage01.xtal", c.source, false);
        }
        // Scripts are reloaded so the app sees this case's list and source before the stage is
        // built.
        app.LoadScripts();
        // Removing the old log means each case's check sees only its own lines.
        std::filesystem::remove(log);
        MirqLogOpen(log.c_str(), 0);
        // Each case builds its own CTestStage rather than using the fixture's stage. It calls
        // Init, clears loading, then Adopt, before running any frame.
        zvstage::CTestStage one(&app, &journal);
        one.Init();
        app.SetLoading(false);
        one.Adopt();
        for (int f = 0; f < 2; ++f) {
            one.Update();
            one.UpdateAfter();
        }
        one.Release();
        MirqLogOpen("", 0);
        // Two frames ran, yet exactly one line is expected: the stage module error is logged once.
        std::string expected = std::string("Err :ステージのスクリプト[script_stage01]") + c.why + "ErrorCode[FFFFFFF0]\n";
        EXPECT_EQ(zvtest::ReadFile(log, false), expected);
    }
}

TEST_F(StageFrame, ScoreOfAFrameCountsLaserKillsTimesTheMultiplier)
{
    // With 120 live bullets and 30 items set here, the first case shows the laser multiplier: 1000
    // laser points become 150000. Base points count once, so 1000 stay 1000. In the third case
    // 20000000 × 150 + 7 = 3000000007, which is past INT32_MAX.
    StartStage(kCountingScript);
    stage->SetTimer(5);
    stage->bullets->live = 120;
    app.SetItemsCollected(30);
    struct Case { int32_t laser, base; int64_t gain; };
    const Case cases[] = {
        { 1000, 0, 150000 },                  // a laser kill of score value 100000
        { 0, 1000, 1000 },                    // the same kill by a shot
        { 20000000, 7, 3000000007LL },        // the product needs 64 bits
        { 0, 0, 0 },
    };
    for (const Case& c : cases) {
        stage->enemies->laserPoints = c.laser;
        stage->enemies->basePoints = c.base;
        int64_t before = app.GetScore();
        stage->Update();
        stage->UpdateAfter();
        // The bullets' live count is passed to the app in every frame.
        EXPECT_EQ(app.GetEnemyBullets(), 120);
        EXPECT_EQ(app.GetScore() - before, c.gain) << c.laser << " " << c.base;
    }
    // Points of the after-updates (the ship's weapons) count in their own frame.
    stage->enemies->laserPoints = 0;
    stage->enemies->basePoints = 0;
    stage->ship->afterLaserPoints = 10;
    int64_t scored = app.GetScore();
    stage->Update();
    stage->UpdateAfter();
    // 10 after-update laser points give 1500, the same × 150 as the enemies' laser kills.
    EXPECT_EQ(app.GetScore() - scored, 1500);
    stage->ship->afterLaserPoints = 0;
    // This frame scores base points, so the continue-prompt frame below comes right after a
    // scoring frame.
    stage->enemies->basePoints = 7;
    stage->Update();
    stage->UpdateAfter();

    // Under the continue prompt, right after a frame that scored, the after-update runs but
    // the frame's points are zero.
    stage->enemies->laserPoints = 1000;
    stage->SetHalt(false, 0, true, 0);
    int64_t before = app.GetScore();
    stage->Update();
    stage->UpdateAfter();
    // Laser points are set, yet under the continue flag the frame adds nothing to the score.
    EXPECT_EQ(app.GetScore(), before);
}

TEST_F(StageFrame, ExportAndImportOfTheScriptRecord)
{
    StartStage("timer: -1; seq: -1; keys: -1; before: -1; life: -1; lifeMax: -1; se: -1;\n"
               "fun Initialize(){ }\n"
               "fun Update(d){\n"
               "    timer = d.Timer; seq = d.Sequence; keys = d.joykey; before = d.joykeyBefore;\n"
               "    life = d.Life; lifeMax = d.LifeMax; se = d.SysSEVolume;\n"
               "    d.Life = 3; d.SysSEVolume = 5; d.SysInputPause = 9; d.Cursor = 7;\n"
               "    d.Timer = 1000; d.ContinueCountDown = 44; d.StageClearSequence = 2;\n"
               "}\n");
    app.m_settings.Se = 12;
    // These button words are exported to the script as joykey and joykeyBefore.
    app.SetButtons(0x8010);
    app.SetPreviousButtons(0x10);
    stage->SetTimer(20);
    stage->Update();
    // The script sees Timer at 20, before this frame's increment. Sequence is 1 after the first
    // update.
    EXPECT_EQ(ScriptInt("timer"), 20);
    EXPECT_EQ(ScriptInt("seq"), 1);
    EXPECT_EQ(ScriptInt("keys"), 0x8010);
    EXPECT_EQ(ScriptInt("before"), 0x10);
    // Life and LifeMax both export as 6 from a fresh ship.
    EXPECT_EQ(ScriptInt("life"), 6);
    EXPECT_EQ(ScriptInt("lifeMax"), 6);
    EXPECT_EQ(ScriptInt("se"), 12);
    // Lives, SE volume, pause setting and Cursor written by the script are read back into the
    // ship, the settings and the stage.
    EXPECT_EQ(stage->GetMyShip()->GetLives(), 3);
    EXPECT_EQ(app.m_settings.Se, 5);
    EXPECT_EQ(app.m_settings.Pause, 9);
    EXPECT_EQ(stage->Cursor, 7);
    EXPECT_EQ(stage->GetTimer(), 21);  // Timer is not read back
}

TEST_F(StageFrame, RebirthRefillsTheShipsLives)
{
    StartStage("fun Initialize(){ }\n"
               "fun Update(d){ if(d.Life < 2){ d.Rebirth(); } }\n");
    // With one life left the script's condition holds, so Rebirth runs and lives return to 6.
    stage->GetMyShip()->SetLife(1);
    stage->Update();
    EXPECT_EQ(stage->GetMyShip()->GetLives(), 6);
}

TEST_F(StageFrame, InitClearsTheEffectsAndAsksForAThreadedLoad)
{
    // The effect is built before the stage. Empty texture and list files load with result 0.
    app.m_effect = new CMirqEffect(nullptr, app.GetRandom());
    zvtest::WriteFile("textures.txt", "", false);
    zvtest::WriteFile("list.txt", "", false);
    ASSERT_EQ(app.m_effect->LoadFiles(4, "textures.txt", "list.txt"), 0);
    // Marking particle 2 shows that starting the stage clears it back to kind 0.
    app.m_effect->GetParticle(2)->kind = 1;
    StartStage(kCountingScript);
    EXPECT_EQ(app.m_effect->GetParticle(2)->kind, 0);
    EXPECT_TRUE(loadingAsked);
}

TEST_F(StageFrame, KindThreeParticlesFollowTheShip)
{
    app.m_effect = new CMirqEffect(nullptr, app.GetRandom());
    zvtest::WriteFile("textures.txt", "", false);
    zvtest::WriteFile("list.txt", "", false);
    ASSERT_EQ(app.m_effect->LoadFiles(4, "textures.txt", "list.txt"), 0);
    StartStage(kCountingScript);
    stage->SetTimer(5);
    float at[2] = { 100.0f, 120.0f };
    stage->GetMyShip()->SetScreenPos(at);
    // The ship's own update moves it: the particles follow where it is after the updates.
    stage->ship->moves = true;
    stage->ship->moveTo[0] = 300.0f;
    stage->ship->moveTo[1] = 420.0f;
    // Only the kind-3 particle takes the ship's position after the updates, which is 300, 420
    // rather than the starting 100, 120. The kind-1 particle keeps its origin at 0.
    MirqParticle* follower = app.m_effect->GetParticle(1);
    follower->kind = 3;
    follower->owner = -1;
    MirqParticle* other = app.m_effect->GetParticle(2);
    other->kind = 1;
    other->owner = -1;
    stage->Update();
    EXPECT_EQ(follower->originX, 300.0f);
    EXPECT_EQ(follower->originY, 420.0f);
    EXPECT_EQ(other->originX, 0.0f);
}

TEST(StageScene, SceneIdsThreeAndFourMakeTheStageWithItsReplayMode)
{
    CVRKT app;
    // Scene id 3 should give record mode and 4 playback mode. Both are checked to report scene ID
    // 0.
    const int32_t modes[][2] = { { 3, VRKTReplayRecordRequested }, { 4, VRKTReplayPlayRequested } };
    for (const auto& m : modes) {
        CVRKTSceneBase* scene = app.CreateScene(m[0]);
        CVRKTStage* stage = dynamic_cast<CVRKTStage*>(scene);
        ASSERT_NE(stage, nullptr) << m[0];
        EXPECT_EQ(stage->GetReplayMode(), m[1]);
        EXPECT_EQ(stage->GetSceneID(), 0);
        // The scene from CreateScene is deleted here by the test.
        delete scene;
    }
}

TEST_F(StageFrame, JumpingMovesTheStageAndTheBackgroundAndSkipsTheRecordsBetween)
{
    zvtest::WriteFile("data/placement01.txt",
                      "-1,1,0,enemy_a,8.0,100,0,0,-110,1,1,1,0,0,0,0\n"
                      "-1,5,0,enemy_a,8.0,100,0,0,-110,1,1,1,0,0,0,1\n"
                      "-1,11,0,enemy_a,8.0,100,0,0,-110,1,1,1,0,0,0,2\n",
                      false);
    // The first update spawns the first record. Setting Timer to 10 and Sequence to 40 moves the
    // background control to the same values.
    StartStage(kCountingScript);
    stage->Update();
    stage->SetTimer(10);
    stage->SetSequence(40);
    EXPECT_EQ(stage->GetBGControl()->GetTimer(), 10);
    EXPECT_EQ(stage->GetBGControl()->GetSequence(), 40);
    // The next update spawns the third record, while the second record's group stays at 255.
    // Sequence goes from 40 to 41.
    stage->Update();
    CVRKTPlacementTable* table = stage->GetPlacementTable();
    EXPECT_EQ(table->GetGroupCounter(0), 1);    // counters stay
    EXPECT_EQ(table->GetGroupCounter(1), 255);  // skipped
    EXPECT_EQ(table->GetGroupCounter(2), 1);
    EXPECT_EQ(stage->GetSequence(), 41);

    // A script reload reads the table again, with every group back to never spawned.
    stage->OnScriptReload();
    EXPECT_EQ(table->GetGroupCounter(0), 255);
    // After the reload, all three records are back in the table.
    EXPECT_EQ(table->GetRecordCount(), 3);
}

TEST_F(StageFrame, BossShaderIsEnteredUnderBossOnlyWithShadersOn)
{
    // As with shaders on at start: the model shaders come first in the list.
    app.m_shaderList = new CMirqList();
    int model = 0;
    int other = 0;
    app.m_shaderList->Add("MODEL", &model);
    app.m_shaderList->Add("BOSS", &other);
    StartStage(kCountingScript);
    // With shaders off, loading the boss shader leaves the list's BOSS entry as it was.
    stage->LoadBossShader(1);
    EXPECT_EQ(app.m_shaderList->Find("BOSS"), &other);  // shaders off at start

    app.m_shaderOn = true;
    stage->LoadBossShader(2);
    EXPECT_EQ(app.m_shaderList->Find("BOSS"), &other);  // only stage 1 has one
    // With shaders on and stage 1, the BOSS entry is replaced by a new pointer, which FindShader
    // also returns.
    stage->LoadBossShader(1);
    void* boss = app.m_shaderList->Find("BOSS");
    EXPECT_NE(boss, nullptr);
    EXPECT_NE(boss, &other);  // the old entry went, its value untouched
    EXPECT_EQ(app.FindShader("BOSS"), boss);

    // Releasing the stage removes the BOSS name from the list.
    stage->Release();
    EXPECT_EQ(app.m_shaderList->Find("BOSS"), nullptr);  // no name left on a freed shader
}

TEST_F(StageFrame, CountersScriptsAndKillsPushStopAtTheEndsOfTheirRange)
{
    StartStage("life: 0;\n"
               "fun Initialize(){ }\n"
               "fun SetLife(v){ life = v; }\n"
               "fun Update(d){ if(life != 0){ d.Life = life; life = 0; } }\n");
    // NoDamage is off, so Miss takes a life.
    app.m_settings.NoDamage = 0;
    CVRKTMyShip* ship = stage->GetMyShip();
    xtal::Runtime& rt = *app.GetScript()->GetRuntime();
    // The ship's lives as the stage script wrote them, then a life more or one lost.
    struct Lives { int32_t script; int change; int32_t after; };
    const Lives lives[] = {
        { INT32_MAX, 1, 6 }, { INT32_MIN, -1, 0 }, { INT32_MIN, 0, INT32_MIN }, { INT32_MAX, 0, INT32_MAX - 1 },
    };
    for (const Lives& c : lives) {
        // SetLife stores the value in the script, and the next Update writes it to d.Life, which
        // sets the ship's lives.
        zvgame::CallModule(app, "script_stage01", "SetLife", { rt.Int(c.script) });
        stage->Update();
        ASSERT_EQ(ship->GetLives(), c.script);
        if (c.change) {
            ship->AddLives(c.change);
        } else {
            ship->Miss();
        }
        // A life added above the maximum lands at 6, and one lost below zero lands at 0. A miss at
        // INT32_MIN stays there, while a miss at INT32_MAX gives INT32_MAX − 1.
        EXPECT_EQ(ship->GetLives(), c.after) << c.script << " " << c.change;
        // Any halt left by this case is cleared, so the next case's Update is a running frame.
        stage->SetHalt(false, 0, false, 0);
    }

    // The stage frame and Sequence at the end of their range stay there.
    stage->SetTimer(INT32_MAX);
    stage->SetSequence(INT32_MAX);
    stage->Update();
    EXPECT_EQ(stage->GetTimer(), INT32_MAX);
    EXPECT_EQ(stage->GetSequence(), INT32_MAX);

    // Two kills in a frame, each worth the most or the least a record holds.
    stage->bullets->live = 120;
    app.SetItemsCollected(30);
    // Each kill adds its points as both laser and base points, which counts as 150 + 1 per point.
    // Two kills of INT32_MAX should add 2 × 151 × 2147483647 = 648540061394, which needs 64 bits.
    for (int32_t points : { INT32_MAX, INT32_MIN }) {
        stage->Update();
        for (int kill = 0; kill < 2; ++kill) {
            stage->AddLaserScore(points);
            stage->AddBaseScore(points);
        }
        int64_t before = app.GetScore();
        stage->UpdateAfter();
        EXPECT_EQ(app.GetScore() - before, 2 * 151 * static_cast<int64_t>(points)) << points;
    }
}

TEST_F(StageFrame, ALiveButtonEndsAPlaybackBeforeTheStageScriptCanOpenAMenu)
{
    // The sample stage script's way: the pause key opens the pause screen.
    StartStage("fun Initialize(){ }\n"
               "fun Update(d){ if((d.joykey & 0x8000) != 0){ d.PauseFlag = true; d.PauseSequence = 1; } }\n");
    // The replay file is written here, so the folder is made first.
    std::filesystem::create_directories("replay");
    for (uint32_t live : { 0x8000u, 0x10u, 0x8010u }) {
        SCOPED_TRACE(live);
        std::string words(4 + 8 * 10, '\0');  // seed 0, ten frames without buttons
        zvtest::WriteFile("replay/one.rep", words);
        // The next scene is reset so that the Title check below sees only this round's choice.
        app.SetNextScene(VRKTSceneNone);
        // The first Update takes up the playback request and reads the file, after which the mode
        // is Playing.
        stage->SetReplayMode(VRKTReplayPlayRequested);
        app.SetButtons(0);
        stage->Update();
        ASSERT_EQ(stage->GetReplayMode(), VRKTReplayPlaying);
        int32_t timer = stage->GetTimer();
        // Any live button word, whether the pause key, another key or both, ends the playback. The
        // next scene becomes Title, the script's pause menu never opens, and this frame still
        // runs, so Timer advances by one.
        app.SetButtons(live);
        stage->Update();
        EXPECT_EQ(app.GetNextSceneId(), VRKTSceneTitle);
        EXPECT_FALSE(stage->IsHalted()) << "no menu over a playback";
        EXPECT_EQ(stage->GetTimer(), timer + 1);
        std::error_code error;
        // The file can be removed only because the stage no longer holds it open.
        EXPECT_TRUE(std::filesystem::remove("replay/one.rep", error)) << "the file is closed: " << error.message();
    }
}
