// The multiplier numbers: where they drift, when they take their value, how they fade
// and how many can show at once.
#include "VRKTPowerView.h"

#include "support/TestSupport.h"

#include <cmath>

TEST(PowerView, NumbersDriftAwayFromTheCentreNearItAndTowardsItFurtherOut)
{
    struct Case {
        float x, y;
        float dx, dy;
    };
    // The centre is (400, 300), and 100 is the threshold. A point closer than 100 drifts straight
    // away from it; a point at 100 or farther drifts towards it. The drift is a unit vector, so
    // (400, 350), which is 50 below the centre, gets (0, 1).
    const Case cases[] = {
        { 400.0f, 350.0f, 0.0f, 1.0f },    // 50 below the centre: down, away
        { 400.0f, 500.0f, 0.0f, -1.0f },   // 200 below: up, towards
        { 500.0f, 300.0f, -1.0f, 0.0f },   // exactly 100 away: towards
        { 400.0f, 300.0f, 1.0f, 0.0f },    // the centre itself: atan2 (0, 0) is 0, to the right
    };
    CVRKTPowerView view(nullptr);
    ASSERT_EQ(view.Alloc(8), 0);
    for (int i = 0; i < 4; ++i) {
        // Add hands out slots in order, starting at 0, and each new number starts with value 0.
        ASSERT_EQ(view.Add(cases[i].x, cases[i].y), i);
        const VRKTPowerPopup* p = view.GetPopup(i);
        EXPECT_NEAR(p->drift[0], cases[i].dx, 1e-6) << i;
        EXPECT_NEAR(p->drift[1], cases[i].dy, 1e-6) << i;
        EXPECT_EQ(p->value, 0);
    }
}

TEST(PowerView, ANumberTakesTheFirstNonzeroMultiplierAndLives120Updates)
{
    CVRKTPowerView view(nullptr);
    view.Alloc(4);
    view.Add(400.0f, 350.0f);
    view.SetNewValues(0);
    // A zero multiplier leaves the value unset. The first nonzero one, 37, sticks, and the later
    // 50 is ignored.
    EXPECT_EQ(view.GetPopup(0)->value, 0) << "shown as x0 until a frame has a multiplier";
    view.SetNewValues(37);
    view.SetNewValues(50);
    EXPECT_EQ(view.GetPopup(0)->value, 37);
    for (int i = 0; i < 119; ++i) {
        view.Update();
    }
    EXPECT_TRUE(view.GetPopup(0)->active);
    // The drift of (0, 1) moves the number one pixel per update, so 119 updates take y from 350 to
    // 469. The 120th update retires it.
    EXPECT_EQ(view.GetPopup(0)->position[1], 350.0f + 119.0f);
    view.Update();
    EXPECT_FALSE(view.GetPopup(0)->active);
}

TEST(PowerView, TheLastTenFramesNarrowStretchAndFade)
{
    struct Case {
        int age;
        float sx, sy;
        uint32_t alpha;
    };
    // With r = 120 - age over the last ten frames, scaleX is r/10, scaleY is 1 + (10 - r) * 0.5,
    // and alpha is 255 * r / 10 truncated. For age 115, r = 5, which gives 0.5, 3.5 and 127. For
    // age 119, r = 1, which gives 0.1, 5.5 and 25.
    const Case cases[] = { { 0, 1.0f, 1.0f, 255 }, { 109, 1.0f, 1.0f, 255 }, { 110, 1.0f, 1.0f, 255 },
                           { 115, 0.5f, 3.5f, 127 }, { 119, 0.1f, 5.5f, 25 } };
    for (const Case& c : cases) {
        VRKTPowerLook look = VRKTPowerLookAt(c.age);
        EXPECT_FLOAT_EQ(look.scaleX, c.sx) << c.age;
        EXPECT_FLOAT_EQ(look.scaleY, c.sy) << c.age;
        EXPECT_EQ(look.alpha, c.alpha) << c.age;
    }
}

TEST(PowerView, TheNumberPastTheLastEntryIsNotShown)
{
    CVRKTPowerView view(nullptr);
    // A request for zero entries fails with -1, while 256 succeed.
    EXPECT_EQ(view.Alloc(0), -1);
    ASSERT_EQ(view.Alloc(256), 0);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(view.Add(100.0f, 100.0f), i);
    }
    // With all 256 slots in use, the next Add fails with -1. Render then reports 0 for this view
    // built with a null app.
    EXPECT_EQ(view.Add(100.0f, 100.0f), -1);
    EXPECT_EQ(view.Render(), 0);
}
