// The opening: its lattice, the growth of the first 90 frames, the circling camera, and
// the counters a script may move.
#include "ScriptAppSupport.h"

#include "MirqLineModel.h"
#include "MirqSprite.h"
#include "VRKTOpening.h"
#include "VRKTScriptData.h"

#include <cmath>
#include <set>

namespace {

const char* const kOpening = R"(
calls: 0;
counters: null;
fun SetCounters(value){ counters = value; }
fun OpeningUpdate(d){
    calls++;
    if(counters !== null){ d.Timer = counters; d.Sequence = counters; counters = null; }
    if(d.Sequence == 5 && calls < 10){ d.Sequence = 0; }
    d.joykeyBefore = 77;
    d.SysBGMVolume = 9;
}
fun OpeningRender(d){ d.SysBGMVolume = 2; }
)";

CVRKT* g_app;

CVRKT& App()
{
    // Builds the application on g_app with kOpening as the module script_op00, so every test
    // drives the same script.
    return zvgame::ScriptApp(g_app, { { "script_op00", kOpening } });
}

} // namespace

TEST(Opening, TheLatticeHasFifteenPointsAlongEachAxis)
{
    std::vector<MirqVertex3D> v = VRKTOpeningVertices(15, 200.0f);
    // Each axis has 15×15 rows of 14 segments, which is 3150 lines; three axes give 9450 lines of
    // two vertices each, so 18900 vertices.
    ASSERT_EQ(v.size(), 18900u);
    std::set<float> levels;
    for (const MirqVertex3D& p : v) {
        levels.insert(p.x);
        levels.insert(p.y);
        levels.insert(p.z);
        EXPECT_EQ(p.color, 0xFF4D8026u);
    }
    EXPECT_EQ(levels.size(), 15u);
    // The 15 levels are centred on zero: 7 steps of 200 on each side give −1400 to 1400.
    EXPECT_FLOAT_EQ(*levels.begin(), -1400.0f);
    EXPECT_FLOAT_EQ(*levels.rbegin(), 1400.0f);
    // Every line joins neighbouring points along one axis.
    for (size_t i = 0; i < v.size(); i += 2) {
        float d = std::fabs(v[i + 1].x - v[i].x) + std::fabs(v[i + 1].y - v[i].y) + std::fabs(v[i + 1].z - v[i].z);
        ASSERT_FLOAT_EQ(d, 200.0f) << i;
    }
    // Along z first, then y, then x.
    EXPECT_NE(v[0].z, v[1].z);
    // Index 6300 (3150 lines × 2) starts the y-axis block, and 12600 starts the x-axis block.
    EXPECT_NE(v[6300].y, v[6301].y);
    EXPECT_NE(v[12600].x, v[12601].x);
}

TEST(Opening, GrowthAndCamera)
{
    D3DXVECTOR3 scale;
    D3DXVECTOR3 rotation;
    VRKTOpeningGrowth(1, &scale, &rotation);
    // The scale at frame f is f²/8100, which is 1/90² at frame 1; the rotation uses (90 − f)²,
    // which is 89² here.
    EXPECT_FLOAT_EQ(scale.x, 1.0f / 8100.0f);
    float r = std::sin(static_cast<float>(89 * 89) / 90.0f / 180.0f * 3.141593f);
    EXPECT_NEAR(rotation.x, r, 1e-5f);
    EXPECT_FLOAT_EQ(rotation.y, 0.0f);
    EXPECT_NEAR(rotation.z, r, 1e-5f);
    // From frame 90 on, the lattice keeps full scale and no rotation.
    for (int frame : { 90, 91, 5000 }) {
        VRKTOpeningGrowth(frame, &scale, &rotation);
        EXPECT_FLOAT_EQ(scale.x, 1.0f) << frame;
        EXPECT_FLOAT_EQ(rotation.x, 0.0f) << frame;
    }
    // A Sequence that a script wrote far below 0 squares beyond 32 bits.
    VRKTOpeningGrowth(-100000, &scale, &rotation);
    // At frame −100000 the scale is 1e10/8100 and the rotation squares 90 + 100000; both squares
    // lie past INT32_MAX.
    EXPECT_FLOAT_EQ(scale.x, 1.0e10f / 8100.0f);
    r = std::sin(static_cast<float>(100090.0 * 100090.0) / 90.0f / 180.0f * 3.141593f);
    EXPECT_NEAR(rotation.x, r, 1e-5f);
    D3DXVECTOR3 eye = VRKTOpeningEye(900);
    // The eye circles at radius 1000 and height 90, a quarter turn from x = 1000 at frame 0 to z =
    // 1000 at frame 900.
    EXPECT_NEAR(eye.x, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(eye.y, 90.0f);
    EXPECT_NEAR(eye.z, 1000.0f, 0.01f);
    eye = VRKTOpeningEye(0);
    EXPECT_FLOAT_EQ(eye.x, 1000.0f);
}

TEST(Opening, TheScriptMovesTheCountersAndKeepsWhatTheSceneDoesNotExport)
{
    // Music starts at 12, so a later 9 can only have come from the script's SysBGMVolume.
    App().GetSettings().Music = 12;
    CVRKTOpening opening(&App(), 0);
    ASSERT_EQ(opening.Init(), 0);
    ASSERT_NE(opening.GetLattice(), nullptr);
    EXPECT_EQ(opening.GetLattice()->GetVertexCount(), 18900);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(opening.Update(), 1) << "the opening does not update the effects";
    }
    EXPECT_EQ(opening.GetSequence(), 0) << "the script set Sequence to 0";
    opening.Update();
    // The instance of that frame grew from the start again.
    const MirqLineInstance* sixth = opening.GetLattice()->GetInstance(5);
    ASSERT_NE(sixth, nullptr);
    EXPECT_FLOAT_EQ(sixth->scale.x, 1.0f / 8100.0f);
    // The 77 the script wrote stays in the script data, because the scene does not read
    // joykeyBefore back.
    EXPECT_EQ(opening.GetScriptData()->joykeyBefore, 77) << "the opening does not export joykeyBefore";
    EXPECT_EQ(App().GetSettings().Music, 9) << "settings come back after OpeningUpdate";
    EXPECT_EQ(opening.Render(), 1);
    EXPECT_EQ(App().GetSettings().Music, 9) << "and not after OpeningRender";
    opening.Release();
}

TEST(Opening, TheCountersAScriptWritesStopAtTheEndsOfTheirRange)
{
    // Each pair is the value SetCounters stages and the Timer and Sequence expected after two
    // Updates. The one count those Updates add stops at INT32_MAX instead of wrapping.
    const int32_t cases[][2] = {
        { INT32_MAX, INT32_MAX }, { INT32_MAX - 1, INT32_MAX }, { INT32_MIN, INT32_MIN + 1 }, { -1, 0 },
    };
    CVRKTOpening opening(&App(), 0);
    ASSERT_EQ(opening.Init(), 0);
    xtal::Runtime& rt = *App().GetScript()->GetRuntime();
    for (const auto& c : cases) {
        // The value is staged in the script and written to both counters at the next
        // OpeningUpdate.
        zvgame::CallModule(App(), "script_op00", "SetCounters", { rt.Int(c[0]) });
        opening.Update();
        opening.Update();
        EXPECT_EQ(opening.GetTimer(), c[1]) << c[0];
        EXPECT_EQ(opening.GetSequence(), c[1]) << c[0];
    }
    opening.Release();
}
