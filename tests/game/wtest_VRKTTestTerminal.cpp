// The test terminal driven through a stand-in for the application's input, and the
// lattice geometry of the test scene.
#include "MirqLineModel.h"
#include "MirqSprite.h"
#include "VRKT.h"
#include "VRKTButtonBits.h"
#include "VRKTTestScene.h"
#include "VRKTTestTerminal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// An application whose joystick button count the test sets and whose buttons it holds frame by
// frame. The default count of 0 means no joystick, which the release test depends on.
class CInputApp : public CVRKT {
public:
    int GetJoyButtonCount() const override { return buttonCount; }
    void Hold(uint32_t buttons, bool shift = false)
    {
        // The current buttons become the previous ones first. This way the terminal sees a press
        // only on the frame a button goes from not held to held.
        SetPreviousButtons(GetButtons());
        SetButtons(buttons);
        // 0x80 is the down bit of a DirectInput key state. The terminal takes left shift as the
        // larger step of the start time.
        m_keyState[DIK_LSHIFT] = shift ? 0x80 : 0;
    }
    int buttonCount = 0;
};

class Terminal : public ::testing::Test {
protected:
    // These are set before Init, which copies the four buttons and the start time into the
    // terminal, as the first test checks.
    void SetUp() override
    {
        app.GetSettings().Shot = 1;
        app.GetSettings().Laser = 2;
        app.GetSettings().Sword = 3;
        app.GetSettings().Pause = 4;
        app.SetStartTime(50);
        terminal.Init();
    }
    // Release expects an initialised terminal, so the release test calls Init again at its end.
    void TearDown() override { terminal.Release(); }

    // One frame with these buttons held (pressed when they were not held the frame before).
    void Frame(uint32_t buttons, bool shift = false)
    {
        app.Hold(buttons, shift);
        terminal.Update();
    }
    // Press, then release, so the next Tap counts as a new press rather than a hold.
    void Tap(uint32_t buttons)
    {
        Frame(buttons);
        Frame(0);
    }
    // Tapping down visits the 16 items in turn and wraps. The item must be 0 to 15, or this loop
    // never ends.
    void MoveTo(int item)
    {
        while (terminal.GetCursor() != item) {
            Tap(VRKTButtonDown);
        }
    }

    CInputApp app;
    CVRKTTestTerminal terminal{ &app };
};

} // namespace

TEST_F(Terminal, InitTakesTheSettingsAndStartsAtZero)
{
    EXPECT_EQ(terminal.GetButton(0), 1);
    EXPECT_EQ(terminal.GetButton(3), 4);
    EXPECT_EQ(terminal.GetStartTime(), 50);
    EXPECT_EQ(terminal.GetShotUnit(), 0);
    EXPECT_EQ(terminal.GetStartScene(), 0);
    EXPECT_EQ(terminal.GetBlurScale(), 100);
}

// Up from item 0 lands on 15, so the menu has 16 items.
TEST_F(Terminal, CursorWrapsBothWays)
{
    Tap(VRKTButtonUp);
    EXPECT_EQ(terminal.GetCursor(), 15);
    Tap(VRKTButtonDown);
    EXPECT_EQ(terminal.GetCursor(), 0);
    // Down held for two frames moves the cursor once, because only the first frame is a press.
    Frame(VRKTButtonDown);
    Frame(VRKTButtonDown);  // held, not pressed again
    EXPECT_EQ(terminal.GetCursor(), 1);
}

// Scenes run 0 to 6 and shot units 0 to 2. Left from 0 gives the last value, and Right past the
// last gives 0, so the start scene goes 6, 0, 1. Shot on item 0 asks the application for the
// chosen scene, 1.
TEST_F(Terminal, StartSceneAndShotUnitWrapAndStartTheScene)
{
    MoveTo(1);
    Tap(VRKTButtonLeft);
    EXPECT_EQ(terminal.GetStartScene(), 6);
    Tap(VRKTButtonRight);
    Tap(VRKTButtonRight);
    EXPECT_EQ(terminal.GetStartScene(), 1);
    MoveTo(2);
    Tap(VRKTButtonLeft);
    EXPECT_EQ(terminal.GetShotUnit(), 2);
    Tap(VRKTButtonRight);
    EXPECT_EQ(terminal.GetShotUnit(), 0);
    MoveTo(0);
    Tap(VRKTButtonShot);
    EXPECT_EQ(app.GetNextSceneId(), 1);
}

// Item 9 moves the start time on every held frame, not only on the press. Sixty frames add 600 (10
// each), and sixty with shift add 6000 (100 each). A hundred shifted Lefts would take 6650 below
// zero, but it stops at 0.
TEST_F(Terminal, StartTimeWhileHeld)
{
    MoveTo(9);
    for (int i = 0; i < 60; ++i) {
        Frame(VRKTButtonRight);
    }
    EXPECT_EQ(terminal.GetStartTime(), 650);
    for (int i = 0; i < 60; ++i) {
        Frame(VRKTButtonRight, true);
    }
    EXPECT_EQ(terminal.GetStartTime(), 6650);
    for (int i = 0; i < 100; ++i) {
        Frame(VRKTButtonLeft, true);
    }
    EXPECT_EQ(terminal.GetStartTime(), 0);  // never below 0
}

// With 12 buttons, item 5 edits button 0. Ten Rights take it from 1 to 11, one more wraps it to 0,
// and Left wraps it back to 11. Item 8 edits button 3, taking it from 4 to 3.
TEST_F(Terminal, ButtonNumbersWrapWithinTheButtonCount)
{
    app.buttonCount = 12;
    MoveTo(5);
    for (int i = 0; i < 10; ++i) {
        Tap(VRKTButtonRight);
    }
    EXPECT_EQ(terminal.GetButton(0), 11);
    Tap(VRKTButtonRight);
    EXPECT_EQ(terminal.GetButton(0), 0);
    Tap(VRKTButtonLeft);
    EXPECT_EQ(terminal.GetButton(0), 11);
    MoveTo(8);
    Tap(VRKTButtonLeft);
    EXPECT_EQ(terminal.GetButton(3), 3);
}

// Left held for five frames takes the fade to -5. Shot hands it to the application, whose Update
// counts it from 5 to 4, and Shot held the next frame starts it at 5 again.
TEST_F(Terminal, EffectItemsRestartEveryFrameWhileShotIsHeld)
{
    MoveTo(10);
    for (int i = 0; i < 5; ++i) {
        Frame(VRKTButtonLeft);
    }
    EXPECT_EQ(terminal.GetFade(), -5);
    Frame(VRKTButtonShot);
    app.Update();  // the application counts the fade down
    EXPECT_EQ(app.GetFadeCounter(), 4);
    Frame(VRKTButtonShot);
    EXPECT_EQ(app.GetFadeCounter(), 5);  // restarted, not counted down
    MoveTo(11);
    Frame(VRKTButtonRight);
    // With Laser held, Right moves the blur scale from 100 to 101 instead of the frames. The two
    // Lefts then take the frames from 1 to 0 and hold them there.
    Frame(VRKTButtonRight | VRKTButtonLaser);
    Frame(VRKTButtonLeft);
    Frame(VRKTButtonLeft);  // not below 0
    EXPECT_EQ(terminal.GetBlurFrames(), 0);
    EXPECT_EQ(terminal.GetBlurScale(), 101);
    Frame(VRKTButtonRight);
    Frame(VRKTButtonShot);
    EXPECT_EQ(app.GetBlurFrames(), 1);

    // Item 14's flash changes the application's white colour as the application updates. Holding
    // Shot restarts the flash at its first colour.
    MoveTo(14);
    Frame(VRKTButtonRight);
    Frame(VRKTButtonRight);
    Frame(VRKTButtonShot);
    uint32_t flashStart = app.GetWhiteColor();
    app.Update();
    EXPECT_NE(app.GetWhiteColor(), flashStart);
    Frame(VRKTButtonShot);
    EXPECT_EQ(app.GetWhiteColor(), flashStart);
}

// Without a joystick, Release still writes the shot unit and start time to the application, but no
// button reaches the settings. With 8 buttons, five Taps reach item 5 and Right takes Shot from 1
// to 2, which Release writes. The untouched shot unit is written as 0.
TEST_F(Terminal, ReleaseWritesButtonsOnlyWithAJoystick)
{
    MoveTo(2);
    Tap(VRKTButtonRight);
    MoveTo(5);
    Tap(VRKTButtonRight);  // no joystick: wraps within nothing, written nowhere
    terminal.Release();
    EXPECT_EQ(app.GetSettings().Shot, 1);
    EXPECT_EQ(app.GetShotUnit(), 1);
    EXPECT_EQ(app.GetStartTime(), 50);

    CInputApp withPad;
    withPad.buttonCount = 8;
    withPad.GetSettings().Shot = 1;
    CVRKTTestTerminal second(&withPad);
    second.Init();
    for (int i = 0; i < 5; ++i) {
        // The fixture's Frame drives only the first application, so this one is tapped by hand.
        withPad.Hold(VRKTButtonDown);
        second.Update();
        withPad.Hold(0);
        second.Update();
    }
    withPad.Hold(VRKTButtonRight);
    second.Update();
    second.Release();
    EXPECT_EQ(withPad.GetSettings().Shot, 2);
    EXPECT_EQ(withPad.GetShotUnit(), 0);  // always the terminal's choice: Rapid
    // Init again so that TearDown's Release has an initialised terminal.
    terminal.Init();
}

// The texts are compared as byte escapes, so the check holds whatever encoding the source is saved
// in.
TEST(TerminalTexts, MenuAndNamesAreTheShiftJisTexts)
{
    EXPECT_STREQ(VRKTTerminalItems[0], "\x83\x58\x83\x5E\x81\x5B\x83\x67");  // スタート
    EXPECT_STREQ(VRKTTerminalItems[15], "\x8F\x49\x97\xB9");                  // 終了
    EXPECT_STREQ(VRKTTerminalScenes[4], "\x83\x8A\x83\x76\x83\x8C\x83\x43");  // リプレイ
    EXPECT_STREQ(VRKTShotUnitNames[1], "Charge");
}

TEST(Lattice, TerminalLatticeIsTheEdgesOfTheCube)
{
    std::vector<MirqVertex3D> points = VRKTTerminalLattice();
    // The 294 points make 147 segments. Each segment is a pair of points that differ in exactly
    // one coordinate, so every segment runs along an axis.
    ASSERT_EQ(points.size(), 294u);
    EXPECT_FLOAT_EQ(points[0].x, -300.0f);
    EXPECT_FLOAT_EQ(points[0].z, -300.0f);
    EXPECT_FLOAT_EQ(points[1].z, 300.0f);
    EXPECT_EQ(points[0].color, 0xFF29FFBFu);
    for (size_t i = 0; i < points.size(); i += 2) {
        int differing = (points[i].x != points[i + 1].x) + (points[i].y != points[i + 1].y) +
                        (points[i].z != points[i + 1].z);
        EXPECT_EQ(differing, 1) << i;
    }
}

TEST(Lattice, GridHasNoVerticalSegments)
{
    // With 13 lines a side, the grid has 4 × 13 × 13 × 12 = 8112 points, the same 4·n·n·(n−1)
    // checked for 7 below. With one line the grid is empty. The 13 x levels run from -6 × 2000 to
    // 6 × 2000.
    std::vector<MirqVertex3D> grid = VRKTGridVertices(13, 2000.0f);
    ASSERT_EQ(grid.size(), 8112u);
    std::set<float> levels;
    for (size_t i = 0; i < grid.size(); i += 2) {
        EXPECT_EQ(grid[i].y, grid[i + 1].y);
        levels.insert(grid[i].x);
    }
    EXPECT_EQ(*levels.begin(), -12000.0f);
    EXPECT_EQ(*levels.rbegin(), 12000.0f);
    EXPECT_EQ(levels.size(), 13u);
    EXPECT_TRUE(VRKTGridVertices(1, 100.0f).empty());
    EXPECT_EQ(VRKTGridVertices(7, 100.0f).size(), static_cast<size_t>(4 * 7 * 7 * 6));
}

TEST(Lattice, CirclingEyeAndPoolOfSixteen)
{
    // The eye circles at radius 200 and height 200, with the angle in degrees. An angle of 90 puts
    // it at x 0, z 200, and an angle of 0 puts it at x 200.
    D3DXVECTOR3 eye = VRKTCirclingEye(90);
    EXPECT_NEAR(eye.x, 0.0f, 1e-3);
    EXPECT_FLOAT_EQ(eye.y, 200.0f);
    EXPECT_NEAR(eye.z, 200.0f, 1e-3);
    eye = VRKTCirclingEye(0);
    EXPECT_FLOAT_EQ(eye.x, 200.0f);

    CVRKT app;
    CVRKTTestScene scene(&app);
    D3DXVECTOR3 zero(0, 0, 0), one(1, 1, 1);
    // PlaceGrid before BuildGrid returns 1 and queues nothing.
    EXPECT_EQ(scene.PlaceGrid(&zero, &one, &zero), 1);  // nothing built: nothing queued
    scene.BuildGrid(3, 10.0f);
    // Seventeen placements into a pool of 16 instances leave exactly 16 in use.
    for (int i = 0; i < 17; ++i) {
        scene.PlaceGrid(&zero, &one, &zero);
    }
    int used = 0;
    for (int i = 0; i < scene.GetLattice()->GetInstanceCount(); ++i) {
        used += scene.GetLattice()->GetInstance(i)->inUse != 0;
    }
    EXPECT_EQ(used, 16);
    scene.Release();
}
