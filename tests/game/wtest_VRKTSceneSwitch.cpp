#include "SceneTestSupport.h"

#include "MirqLog.h"
#include "VRKTCards.h"
#include "VRKTOpening.h"
#include "VRKTStage.h"
#include "VRKTTitle.h"
#include "VRKTCircleLogo.h"
#include "support/TestSupport.h"

#include <thread>
#include <typeinfo>

using zvgame::CRecordingScene;
using zvgame::CTestApp;

namespace {

class SceneSwitch : public ::testing::Test {
protected:
    void SetUp() override { VRKTInitLock(); }
    void TearDown() override
    {
        // A failed assertion may leave the loader held; Release would wait on it for ever.
        CRecordingScene::holdLoad = false;
        app.Release();
        VRKTDeleteLock();
    }
    CTestApp app;
};

} // namespace

TEST_F(SceneSwitch, ImmediateSwitchReleasesDeletesAndLoadsWithFadeIn)
{
    app.SetNextScene(0);
    app.Update();
    EXPECT_EQ(app.GetCurrentSceneId(), 0);
    EXPECT_EQ(app.journal.Joined(), "init:0 load:0 update:0 after:0 ");
    EXPECT_EQ(app.GetFadeCounter(), 120);

    app.journal.events.clear();
    app.Update();  // next equals current: no switch
    EXPECT_EQ(app.journal.Joined(), "update:0 after:0 ");

    app.journal.events.clear();
    app.SetNextScene(6);
    app.Update();
    EXPECT_EQ(app.journal.Joined(), "release:0 delete:0 init:6 load:6 update:6 after:6 ");
}

TEST_F(SceneSwitch, DelayedSwitchHappensInTheNthFollowingUpdate)
{
    app.SetNextScene(0);
    app.Update();
    for (int i = 0; i < 130; ++i) {
        app.Update();  // let the 120-frame fade-in end
    }
    app.SetBlurState(50, 1.5f, 100);
    app.SetNextSceneDelayed(2, 3);
    EXPECT_TRUE(app.IsDelayedSwitch());
    app.journal.events.clear();
    app.Update();
    app.Update();
    EXPECT_EQ(app.GetCurrentSceneId(), 0);
    app.Update();
    EXPECT_EQ(app.GetCurrentSceneId(), 2);
    EXPECT_FALSE(app.IsDelayedSwitch());
    EXPECT_EQ(app.GetBlurFrames(), 0);
    EXPECT_EQ(app.GetFadeCounter(), 120);  // the immediate load replaced the 20-frame fade-in
    EXPECT_EQ(app.journal.Joined(),
              "update:0 after:0 update:0 after:0 release:0 delete:0 init:2 load:2 update:2 after:2 ");
}

TEST_F(SceneSwitch, DelayedSwitchOfZeroFramesActsAtTheNextUpdate)
{
    app.SetNextScene(0);
    app.Update();
    for (int i = 0; i < 130; ++i) {
        app.Update();
    }
    app.SetNextSceneDelayed(5, 0);
    EXPECT_EQ(app.GetFadeColor(), 0xFFFFFFFFu);  // no division by zero
    app.Update();
    EXPECT_EQ(app.GetCurrentSceneId(), 5);
}

TEST_F(SceneSwitch, QuitReleasesTheSceneAndMakesNone)
{
    app.SetNextScene(0);
    app.Update();
    app.journal.events.clear();
    app.SetNextScene(64);
    app.Update();
    EXPECT_EQ(app.GetScene(), nullptr);
    EXPECT_EQ(app.GetCurrentSceneId(), 64);
    EXPECT_EQ(app.journal.Joined(), "release:0 delete:0 ");
}

TEST_F(SceneSwitch, ThreadedLoadRunsTheLoadingScreenUntilTheLoaderEnds)
{
    CRecordingScene::holdLoad = true;
    app.SetNextScene(3);
    app.Update();
    EXPECT_TRUE(app.IsLoading());
    EXPECT_NE(app.GetLoadingScreen(), nullptr);
    EXPECT_EQ(app.journal.Joined(), "init:3 ");  // no update of the scene being loaded
    app.Update();
    app.Render();
    EXPECT_TRUE(app.IsLoading());  // the load has not finished
    CRecordingScene::holdLoad = false;
    while (!app.IsLoadFinished()) {
        Sleep(1);
    }
    app.Render();  // ends the load: loading screen gone, 120-frame fade-in
    EXPECT_FALSE(app.IsLoading());
    EXPECT_EQ(app.GetLoadingScreen(), nullptr);
    EXPECT_EQ(app.GetFadeCounter(), 120);
    app.Update();
    EXPECT_EQ(app.journal.Joined(), "init:3 load:3 update:3 after:3 ");
}

TEST_F(SceneSwitch, EscDuringALoadWaitsForTheLoaderBeforeDeletingTheScene)
{
    CRecordingScene::holdLoad = true;
    app.SetNextScene(4);
    app.Update();
    ASSERT_TRUE(app.IsLoading());
    std::thread release([] {
        Sleep(50);
        CRecordingScene::holdLoad = false;
    });
    app.WndProc(nullptr, WM_KEYUP, VK_ESCAPE, 0);
    release.join();
    EXPECT_EQ(app.GetScene(), nullptr);
    EXPECT_EQ(app.GetCurrentSceneId(), -1);
    EXPECT_EQ(app.GetNextSceneId(), -1);
    // The scene is deleted without its Release, and only after its load ended.
    EXPECT_EQ(app.journal.Joined(), "init:4 load:4 delete:4 ");
}

TEST_F(SceneSwitch, DebugLinesOfTheSwitch)
{
    std::string log = zvtest::FreshDir() + "/switch.log";
    MirqLogOpen(log.c_str(), 0);
    app.m_settings.Debug = 1;
    app.SetNextScene(0);
    app.Update();
    app.SetNextSceneDelayed(2, 1);
    app.Update();
    app.SetNextScene(3);
    app.Update();
    while (!app.IsLoadFinished()) {
        Sleep(1);
    }
    app.Render();
    MirqLogOpen("", 0);
    EXPECT_EQ(zvtest::ReadFile(log, false),
              "遷移先シーンID設定：0\n"
              "即時シーン遷移：-1→0\n"
              "遷移先シーンID設定：2  遷移前時間：1\n"
              "シーン遷移準備：0→2\n"
              "即時シーン遷移：0→2\n"
              "遷移先シーンID設定：3\n"
              "動的ローディング開始\n"
              "ローディングクラス破棄\n");
}

TEST(SceneTable, IdsConstructTheirScenes)
{
    CVRKT app;
    struct Case { int id; const std::type_info& type; };
    const Case cases[] = {
        { 0, typeid(CVRKTCircleLogo) }, { 1, typeid(CVRKTOpening) }, { 2, typeid(CVRKTTitle) },
        { 3, typeid(CVRKTStage) }, { 4, typeid(CVRKTStage) },
        { 5, typeid(CVRKTTrialEnd) }, { 6, typeid(CVRKTGameOver) },
        // every id the switch does not know opens the title
        { 7, typeid(CVRKTTitle) },  { 63, typeid(CVRKTTitle) }, { 65, typeid(CVRKTTitle) },
        { 127, typeid(CVRKTTitle) }, { 200, typeid(CVRKTTitle) }, { -1, typeid(CVRKTTitle) },
    };
    for (const Case& c : cases) {
        CVRKTSceneBase* scene = app.CreateScene(c.id);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(typeid(*scene), c.type) << c.id;
        EXPECT_EQ(scene->GetSceneID(), 0);
        if (CVRKTStage* stage = dynamic_cast<CVRKTStage*>(scene)) {
            // A game records its replay; scene 4 plays one back.
            EXPECT_EQ(stage->GetReplayMode(), c.id == 3 ? VRKTReplayRecordRequested : VRKTReplayPlayRequested);
        }
        delete scene;
    }
}
