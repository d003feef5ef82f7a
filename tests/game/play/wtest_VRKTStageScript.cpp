// The sample stage script on the stage: the pause menu, the continue prompt and the stage
// clear, and the rules that keep replays repeatable.
#include "StageTestSupport.h"

#include "MirqLog.h"

using zvstage::StageFixture;

namespace {

const uint32_t kUp = 0x1;
const uint32_t kDown = 0x2;
const uint32_t kShot = 0x10;
const uint32_t kPause = 0x8000;

class StageScript : public StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        m_log = dir + "/script.log";
        MirqLogOpen(m_log.c_str(), 0);
        StartStage(zvtest::ReadFile(zvtest::DataPath("../../assets/data/script_stage01.xtal"), false));
    }
    void TearDown() override
    {
        MirqLogOpen("", 0);
        // The script ran without a single error.
        EXPECT_EQ(zvtest::ReadFile(m_log, false).find("Err"), std::string::npos) << zvtest::ReadFile(m_log, false);
        StageFixture::TearDown();
    }
    // One frame with this frame's buttons; a press is a word that the previous lacked.
    // The pause counter never runs without the pause flag, so that the after-update,
    // which only the flag stops, never runs under a pause screen.
    void Step(uint32_t buttons = 0)
    {
        app.SetPreviousButtons(app.GetButtons());
        app.SetButtons(buttons);
        stage->Frame();
        EXPECT_TRUE(stage->PauseSequence == 0 || stage->PauseFlag);
    }
    void Tap(uint32_t button)
    {
        Step(button);
        Step();
    }
private:
    std::string m_log;
};

} // namespace

TEST_F(StageScript, PauseHaltsTheGameUntilResumed)
{
    Step();
    Step();
    int32_t timer = stage->GetTimer();
    app.GetRandom()->SetSeed(99);
    Tap(kPause);
    EXPECT_TRUE(stage->IsHalted());
    for (int i = 0; i < 20; ++i) {
        Step(i % 2 ? kDown : 0);
        EXPECT_TRUE(stage->IsHalted());
    }
    Step();
    EXPECT_EQ(stage->GetTimer(), timer);
    // Nothing in the pause screens draws from the generator the replay reseeds.
    uint32_t drawn = app.GetRandom()->NextUInt();
    app.GetRandom()->SetSeed(99);
    EXPECT_EQ(drawn, app.GetRandom()->NextUInt());

    EXPECT_EQ(stage->Cursor, 0);  // ten presses of down: back on "resume"
    Tap(kDown);
    EXPECT_EQ(stage->Cursor, 1);
    Tap(kUp);
    EXPECT_EQ(stage->Cursor, 0);
    Tap(kShot);
    EXPECT_FALSE(stage->IsHalted());
    EXPECT_EQ(stage->GetTimer(), timer + 2);  // the frame that resumes runs, and the next

    // The pause button closes the menu as well.
    Tap(kPause);
    EXPECT_TRUE(stage->IsHalted());
    Tap(kPause);
    EXPECT_FALSE(stage->IsHalted());
    EXPECT_FALSE(app.IsDelayedSwitch());
}

TEST_F(StageScript, GivingUpLeadsToTheTitleAndStaysPaused)
{
    Tap(kPause);
    Tap(kDown);
    Tap(kShot);
    EXPECT_TRUE(app.IsDelayedSwitch());
    EXPECT_EQ(app.GetPendingSceneId(), VRKTSceneTitle);
    for (int i = 0; i < 10; ++i) {
        Step(i % 2 ? kPause : kShot);
        EXPECT_TRUE(stage->IsHalted());
    }
}

TEST_F(StageScript, ContinueCountsDownTo1200FramesThenTheGameIsOver)
{
    stage->GetMyShip()->SetLife(0);
    stage->StartContinue();
    for (int i = 0; i < 1199; ++i) {
        Step();
        ASSERT_FALSE(app.IsDelayedSwitch()) << i;
        ASSERT_TRUE(stage->IsHalted());
    }
    Step();
    EXPECT_TRUE(app.IsDelayedSwitch());
    EXPECT_EQ(app.GetPendingSceneId(), VRKTSceneGameOver);
    EXPECT_EQ(stage->GetMyShip()->GetLives(), 0);
}

TEST_F(StageScript, AShotOnTheContinuePromptRefillsTheLives)
{
    stage->GetMyShip()->SetLife(0);
    stage->StartContinue();
    Tap(kShot);  // too soon after the prompt opened: a shot still held from the game
    EXPECT_TRUE(stage->IsHalted());
    for (int i = 0; i < 40; ++i) {
        Step();
    }
    Tap(kShot);
    EXPECT_FALSE(stage->IsHalted());
    EXPECT_EQ(stage->GetMyShip()->GetLives(), 6);
    EXPECT_FALSE(app.IsDelayedSwitch());
}

TEST_F(StageScript, StageClearLeadsToTheTrialEnd)
{
    stage->SetStageClearSequence(1);
    for (int i = 0; i < 478; ++i) {
        Step();
        ASSERT_FALSE(app.IsDelayedSwitch()) << i;
    }
    EXPECT_FALSE(stage->IsHalted());  // the clear does not halt the game
    Step();
    EXPECT_TRUE(app.IsDelayedSwitch());
    EXPECT_EQ(app.GetPendingSceneId(), VRKTSceneTrialEnd);
}

TEST_F(StageScript, ButtonsOtherThanPauseDoNothingWhileTheGameRuns)
{
    for (uint32_t b : { kUp, kDown, kShot, 0x20u, 0x40u, 0x80u, 0x1Fu }) {
        Tap(b);
        EXPECT_FALSE(stage->IsHalted()) << b;
        EXPECT_EQ(stage->Cursor, 0) << b;
    }
    EXPECT_FALSE(app.IsDelayedSwitch());
}
