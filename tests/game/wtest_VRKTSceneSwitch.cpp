#include "SceneTestSupport.h"

#include "MirqLog.h"
#include "VRKTCards.h"
#include "VRKTOpening.h"
#include "VRKTStage.h"
#include "VRKTTitle.h"
#include "VRKTCircleLogo.h"
#include "support/TestSupport.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <typeinfo>

using zvgame::CKeyInput;
using zvgame::CRecordingScene;
using zvgame::CTestApp;

namespace {

// A loader that spins without ending fails the test here instead of holding it until its
// timeout. The loads of these scenes take a few milliseconds of processor time.
bool WaitForLoadFinished(const CVRKT& app)
{
    return zvgame::WaitWithinCpu([&] { return app.IsLoadFinished(); }, 10000);
}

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
    ASSERT_TRUE(WaitForLoadFinished(app));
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
    bool finished = WaitForLoadFinished(app);
    app.Render();
    MirqLogOpen("", 0);
    ASSERT_TRUE(finished);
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

namespace {

// What the two threads do while a threaded load runs.
struct TurnProbe {
    std::atomic<bool> start{ false };
    std::atomic<bool> loaderInside{ false };
    std::atomic<bool> mainInside{ false };
    std::atomic<int> overlaps{ 0 };
    std::atomic<int> batches{ 0 };
    std::atomic<int> loadingFrames{ 0 };
};

// Stays a while inside this thread's turn, counting each time the other thread shows up in its own.
void HoldTurn(std::atomic<bool>& inside, const std::atomic<bool>& otherInside, std::atomic<int>& overlaps)
{
    inside = true;
    for (int step = 0; step < 2; ++step) {
        if (otherInside.load()) {
            ++overlaps;
        }
        Sleep(1);
    }
    inside = false;
}

// A scene whose Load makes its batches on the loader thread under the application's lock.
class CBatchLoadScene : public CVRKTSceneBase {
public:
    CBatchLoadScene(CVRKT* app, TurnProbe* probe) : CVRKTSceneBase(app, 0), m_probe(probe) {}
    int Init() override
    {
        m_app->SetLoading(true);
        return CVRKTSceneBase::Init();
    }
    int Load() override
    {
        while (!m_probe->start.load()) {
            Sleep(1);
        }
        for (int i = 0; i < 20; ++i) {
            {
                CVRKTLockScope lock(m_app);
                HoldTurn(m_probe->loaderInside, m_probe->mainInside, m_probe->overlaps);
                ++m_probe->batches;
            }
            Sleep(1);
        }
        return 0;
    }

private:
    TurnProbe* m_probe;
};

// A loading screen whose frames look out for the loader inside its lock.
class CProbeLoading : public CVRKTLoading {
public:
    CProbeLoading(CVRKT* app, TurnProbe* probe) : CVRKTLoading(app, 0), m_probe(probe) {}
    int Update() override { return Frame(); }
    int Render() override { return Frame(); }

private:
    int Frame()
    {
        HoldTurn(m_probe->mainInside, m_probe->loaderInside, m_probe->overlaps);
        ++m_probe->loadingFrames;
        return 0;
    }

    TurnProbe* m_probe;
};

class CThrowingLoading : public CVRKTLoading {
public:
    explicit CThrowingLoading(CVRKT* app) : CVRKTLoading(app, 0) {}
    int Update() override { throw std::runtime_error("loading frame"); }
};

// A scene whose Load throws with the lock held twice, as a batch inside a batch would; on
// the loader thread or, unthreaded, on the main thread.
class CThrowingLoadScene : public CVRKTSceneBase {
public:
    CThrowingLoadScene(CVRKT* app, bool threaded) : CVRKTSceneBase(app, 0), m_threaded(threaded) {}
    int Init() override
    {
        m_app->SetLoading(m_threaded);
        return CVRKTSceneBase::Init();
    }
    int Load() override
    {
        m_app->Lock();
        m_app->Lock();
        throw std::runtime_error("no memory for the model");
    }
    int Update() override
    {
        ++updates;
        return 0;
    }
    int updates = 0;

private:
    bool m_threaded;
};

// The stage loads on the loader thread, the title at once.
class CThrowingLoadApp : public CTestApp {
public:
    CVRKTSceneBase* CreateScene(int32_t id) override
    {
        if (id == VRKTSceneStageRecord || id == VRKTSceneTitle) {
            return new CThrowingLoadScene(this, id == VRKTSceneStageRecord);
        }
        return CTestApp::CreateScene(id);
    }
};

// Whether another thread takes the lock within two seconds: no thread was left holding it.
bool AnotherThreadTakesTheLock(CVRKT& app)
{
    std::atomic<bool> locked{ false };
    std::thread other([&] {
        app.Lock();
        locked = true;
        app.Unlock();
    });
    if (!zvgame::WaitWithinCpu([&] { return locked.load(); }, 10000)) {
        other.detach();
        return false;
    }
    other.join();
    return true;
}

const char* const kLoadExceptionLine = "Err :シーンの読込中に例外が発生しました。[no memory for the model]";

class CBatchLoadApp : public CTestApp {
public:
    CVRKTSceneBase* CreateScene(int32_t id) override
    {
        return id == VRKTSceneStageRecord ? new CBatchLoadScene(this, &probe) : CTestApp::CreateScene(id);
    }
    TurnProbe probe;
};

} // namespace

TEST(SceneLoaderLock, LoaderBatchesAndLoadingFramesTakeTurns)
{
    VRKTInitLock();
    CBatchLoadApp app;
    app.SetNextScene(VRKTSceneStageRecord);
    app.Update();
    ASSERT_TRUE(app.IsLoading());
    app.ReplaceLoadingScreen(new CProbeLoading(&app, &app.probe));
    app.probe.start = true;
    // The Render after the loader has ended ends the load.
    const uint64_t start = zvgame::ProcessCpuMilliseconds();
    while (app.IsLoading() && zvgame::ProcessCpuMilliseconds() - start < 60000) {
        app.Update();
        app.Render();
    }
    ASSERT_FALSE(app.IsLoading());
    EXPECT_EQ(app.probe.batches.load(), 20);
    EXPECT_GT(app.probe.loadingFrames.load(), 0);
    EXPECT_EQ(app.probe.overlaps.load(), 0);
    app.Release();
    VRKTDeleteLock();
}

TEST_F(SceneSwitch, AnExceptionInALoadingFrameLeavesTheLockFree)
{
    CRecordingScene::holdLoad = true;
    app.SetNextScene(VRKTSceneStageRecord);
    app.Update();
    ASSERT_TRUE(app.IsLoading());
    app.ReplaceLoadingScreen(new CThrowingLoading(&app));
    EXPECT_THROW(app.Update(), std::runtime_error);
    // The frame left every level of the lock it took on this thread; one it kept would hold
    // the loader for ever, so it is let go before the loader is.
    EXPECT_EQ(CVRKT::GetLockDepth(), 0);
    app.UnlockTo(0);
    CRecordingScene::holdLoad = false;  // the loader now takes the lock
    EXPECT_TRUE(WaitForLoadFinished(app));
}

TEST(SceneLoaderLock, AnExceptionInALoadIsLoggedFreesTheLockAndEndsTheLoad)
{
    VRKTInitLock();
    std::string log = zvtest::FreshDir() + "/load.log";
    MirqLogOpen(log.c_str(), 0);
    CThrowingLoadApp app;
    app.SetNextScene(VRKTSceneStageRecord);
    app.Update();
    ASSERT_TRUE(app.IsLoading());
    ASSERT_TRUE(WaitForLoadFinished(app));
    // Another thread takes the lock at once: the loader left every level of it.
    ASSERT_TRUE(AnotherThreadTakesTheLock(app)) << "the loader kept the lock";
    // The switch goes on as after a load that failed: the scene runs with what it has.
    app.Render();
    EXPECT_FALSE(app.IsLoading());
    EXPECT_EQ(app.GetLoadingScreen(), nullptr);
    EXPECT_EQ(app.GetFadeCounter(), 120);
    app.Update();
    EXPECT_EQ(static_cast<CThrowingLoadScene*>(app.GetScene())->updates, 1);
    MirqLogOpen("", 0);
    std::string text = zvtest::ReadFile(log, false);
    EXPECT_NE(text.find(kLoadExceptionLine), std::string::npos) << text;
    app.Release();
    VRKTDeleteLock();
}

TEST(SceneLoaderLock, AnExceptionInALoadWithoutTheLoaderThreadIsLoggedFreesTheLockAndTheSceneRuns)
{
    VRKTInitLock();
    std::string log = zvtest::FreshDir() + "/load.log";
    MirqLogOpen(log.c_str(), 0);
    CThrowingLoadApp app;
    app.SetNextScene(VRKTSceneTitle);
    // The frame that switches goes on past the load, as after a load that failed.
    EXPECT_NO_THROW(app.Update());
    EXPECT_FALSE(app.IsLoading());
    EXPECT_EQ(app.GetCurrentSceneId(), VRKTSceneTitle);
    EXPECT_EQ(app.GetFadeCounter(), 120);
    auto* scene = dynamic_cast<CThrowingLoadScene*>(app.GetScene());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->updates, 1);
    // The main thread left the levels the load took, so a later threaded load can take turns.
    EXPECT_TRUE(AnotherThreadTakesTheLock(app)) << "the main thread kept the lock";
    MirqLogOpen("", 0);
    std::string text = zvtest::ReadFile(log, false);
    EXPECT_NE(text.find(kLoadExceptionLine), std::string::npos) << text;
    app.Release();
    VRKTDeleteLock();
}

TEST_F(SceneSwitch, F8RestartsAtTheTitleOrTheTerminalInEveryFrameItIsDown)
{
    struct Case { int debug; int id; };
    const Case cases[] = { { 0, VRKTSceneTitle }, { 2, VRKTSceneTitle }, { 1, VRKTSceneTerminal } };
    CKeyInput* input = app.UseKeyInput();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debug);
        app.m_settings.Debug = c.debug;
        app.SetNextScene(0);
        app.Update();
        app.journal.events.clear();
        input->keys[DIK_F8] = 0x80;
        app.Update();
        EXPECT_EQ(app.GetCurrentSceneId(), c.id);
        std::string id = std::to_string(c.id);
        EXPECT_EQ(app.journal.Joined(), "release:0 delete:0 init:" + id + " load:" + id + " update:" + id +
                                            " after:" + id + " ");
        app.journal.events.clear();
        app.Update();  // still down: replaced again
        EXPECT_EQ(app.journal.Joined(), "release:" + id + " delete:" + id + " init:" + id + " load:" + id +
                                            " update:" + id + " after:" + id + " ");
        input->keys[DIK_F8] = 0;
        app.journal.events.clear();
        app.Update();
        EXPECT_EQ(app.journal.Joined(), "update:" + id + " after:" + id + " ");
    }
}

TEST_F(SceneSwitch, F8DuringADelayedSwitchActsAtOnceAndTheDelayedSwitchFollows)
{
    CKeyInput* input = app.UseKeyInput();
    app.SetNextScene(0);
    app.Update();
    for (int i = 0; i < 130; ++i) {
        app.Update();
    }
    app.SetNextSceneDelayed(5, 3);
    input->keys[DIK_F8] = 0x80;
    app.Update();
    input->keys[DIK_F8] = 0;
    EXPECT_EQ(app.GetCurrentSceneId(), VRKTSceneTitle);
    EXPECT_TRUE(app.IsDelayedSwitch());
    // The title's 120-frame fade-in runs first; the delayed switch then ends at once.
    int frames = 0;
    while (app.GetCurrentSceneId() != 5 && frames < 200) {
        app.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 121);
    EXPECT_EQ(app.GetCurrentSceneId(), 5);
    EXPECT_FALSE(app.IsDelayedSwitch());
}

TEST_F(SceneSwitch, DebugKeysActOnlyInDebugModeOne)
{
    CKeyInput* input = app.UseKeyInput();
    app.SetStartTime(500);
    app.SetNextScene(0);
    app.Update();
    struct Case { int debug; int key; int32_t timer; int32_t sequence; const char* journal; };
    const Case cases[] = {
        // K: timer and sequence to the start time; the scene's update then counts its timer on.
        { 1, DIK_K, 501, 500, "update:0 after:0 " },
        { 1, DIK_I, 1, 0, "update:0 after:0 " },
        { 1, DIK_F5, -1, -1, "reload:0 update:0 after:0 " },
        { 0, DIK_K, -1, -1, "update:0 after:0 " },
        { 2, DIK_I, -1, -1, "update:0 after:0 " },
        { 2, DIK_F5, -1, -1, "update:0 after:0 " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "debug " << c.debug << " key " << c.key);
        app.m_settings.Debug = c.debug;
        app.GetScene()->SetTimer(-2);
        app.GetScene()->SetSequence(-1);
        app.journal.events.clear();
        input->keys[c.key] = 0x80;
        app.Update();
        input->keys[c.key] = 0;
        EXPECT_EQ(app.GetScene()->GetTimer(), c.timer);
        EXPECT_EQ(app.GetScene()->GetSequence(), c.sequence);
        EXPECT_EQ(app.journal.Joined(), c.journal);
    }
    // F5 reloads in every frame it is held.
    app.m_settings.Debug = 1;
    app.journal.events.clear();
    input->keys[DIK_F5] = 0x80;
    app.Update();
    app.Update();
    input->keys[DIK_F5] = 0;
    EXPECT_EQ(app.journal.Joined(), "reload:0 update:0 after:0 reload:0 update:0 after:0 ");
}

TEST_F(SceneSwitch, KeysOneToFiveToggleThePassSwitchesWhenPressed)
{
    CKeyInput* input = app.UseKeyInput();
    const int keys[VRKTPassSwitchCount] = { DIK_1, DIK_2, DIK_3, DIK_4, DIK_5 };
    for (int i = 0; i < VRKTPassSwitchCount; ++i) {
        SCOPED_TRACE(i);
        app.m_settings.Debug = 1;
        input->keys[keys[i]] = 0x80;
        app.Update();
        app.Update();  // held: no second toggle
        EXPECT_EQ(app.m_settings.PassSwitch[i], 1);
        input->keys[keys[i]] = 0;
        app.Update();
        input->keys[keys[i]] = 0x80;
        app.Update();
        input->keys[keys[i]] = 0;
        app.Update();
        EXPECT_EQ(app.m_settings.PassSwitch[i], 0);
        app.m_settings.Debug = 2;
        input->keys[keys[i]] = 0x80;
        app.Update();
        input->keys[keys[i]] = 0;
        app.Update();
        EXPECT_EQ(app.m_settings.PassSwitch[i], 0);
        for (int other = 0; other < VRKTPassSwitchCount; ++other) {
            EXPECT_EQ(app.m_settings.PassSwitch[other], 0) << other;
        }
    }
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
