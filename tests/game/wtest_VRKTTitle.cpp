// The title scene with a module of the test's: the page and the cursors kept per page,
// what the export and import carry, the shader switch, and Initialize on every page change.
#include "ScriptAppSupport.h"

#include "MirqInf.h"
#include "VRKTScriptData.h"
#include "VRKTTitle.h"

namespace {

// Update applies the plan the test set, then notes what it was given.
const char* const kTitle = R"(
inits: 0;
plan: [:];
seen: [];
fun Initialize(){ inits++; }
fun Inits(){ return inits; }
fun Plan(key, value){ plan[key] = value; }
fun Seen(){ return seen; }
fun Update(d){
    seen = [d.SceneID, d.Cursor, d.Sequence, d.SysSEVolume, d.InputShot];
    if(plan["cursor"] !== undefined){ d.Cursor = plan["cursor"]; }
    if(plan["page"] !== undefined){ d.SceneID = plan["page"]; }
    if(plan["se"] !== undefined){ d.SysSEVolume = plan["se"]; }
    if(plan["shot"] !== undefined){ d.InputShot = plan["shot"]; }
    if(plan["shader"] !== undefined){ d.SysShaderFlag = plan["shader"]; }
    if(plan["counters"] !== undefined){ d.Timer = plan["counters"]; d.Sequence = plan["counters"]; }
    plan = [:];
}
fun Render(d){
    d.SysSEVolume = 1;
    d.Cursor = 9;
}
)";

// The application the title tests share. App hands it to ScriptApp on every call, together with
// the title script, and the settings the tests change live on it.
CVRKT* g_app;

CVRKT& App()
{
    return zvgame::ScriptApp(g_app, { { "script_title", kTitle } });
}

xtal::Runtime& Rt()
{
    return *App().GetScript()->GetRuntime();
}

int Inits()
{
    return zvgame::CallModule(App(), "script_title", "Inits").ToInt();
}

// Sets one key of the script's plan. The script's next Update applies every planned key once, then
// clears the plan.
void Plan(const char* key, int value)
{
    zvgame::CallModule(App(), "script_title", "Plan", { Rt().String(key), Rt().Int(value) });
}

// What the last Update saw: page, cursor, Sequence, SE volume, shot input.
std::vector<int> Seen()
{
    // Read back in the order the script's Update stored them: page, cursor, Sequence, SE volume,
    // shot input.
    xtal::Handle seen = zvgame::CallModule(App(), "script_title", "Seen");
    std::vector<int> values;
    for (int i = 0; i < seen.ArraySize(); ++i) {
        values.push_back(seen.At(i).ToInt());
    }
    return values;
}

} // namespace

TEST(Title, APageChangeTakesEffectAtOnceAndRunsInitialize)
{
    CVRKTTitle title(&App(), 0);
    int before = Inits();
    title.Init();
    EXPECT_EQ(Inits(), before + 1);
    // Sequence is counted before the script's Update sees it. The second frame after Init sees 2,
    // and the first frame on a new page sees 1.
    title.Update();
    title.Update();
    EXPECT_EQ(Seen()[2], 2) << "Sequence counts the frames";

    // Both are set in one Update. Cursor 2 is kept for page 0, the page being left, and page 3
    // takes effect and runs Initialize before Update returns.
    Plan("cursor", 2);
    Plan("page", 3);
    title.Update();
    EXPECT_EQ(title.GetSceneID(), 3);
    EXPECT_EQ(Inits(), before + 2) << "Initialize before the next frame";
    EXPECT_EQ(title.GetCursor(0), 2) << "the cursor the script set is the page's it left";
    title.Update();
    std::vector<int> seen = Seen();
    EXPECT_EQ(seen[0], 3);
    EXPECT_EQ(seen[1], 0) << "a page never visited has cursor 0";
    EXPECT_EQ(seen[2], 1) << "Sequence started again at 0";

    // The first Update applies page 0, and the second shows the cursor that page kept.
    Plan("page", 0);
    title.Update();
    title.Update();
    EXPECT_EQ(Seen()[1], 2) << "back on page 0, its cursor is where it was";
    title.Release();
}

TEST(Title, TheCountersAScriptWritesStopAtTheEndsOfTheirRange)
{
    // Between the script's write and the check, one frame's count is added and held at INT32_MAX.
    // MAX stays MAX, MAX-1 becomes MAX, -1 becomes 0, and MIN becomes MIN+1.
    const int32_t cases[][2] = {
        { INT32_MAX, INT32_MAX }, { INT32_MAX - 1, INT32_MAX }, { INT32_MIN, INT32_MIN + 1 }, { -1, 0 },
    };
    CVRKTTitle title(&App(), 0);
    title.Init();
    for (const auto& c : cases) {
        Plan("counters", c[0]);
        title.Update();
        title.Update();
        EXPECT_EQ(title.GetTimer(), c[1]) << c[0];
        EXPECT_EQ(title.GetSequence(), c[1]) << c[0];
    }
    title.Release();
}

TEST(Title, APageOutsideTheSixteenIsIgnored)
{
    CVRKTTitle title(&App(), 0);
    title.Init();
    Plan("cursor", 4);
    title.Update();
    int inits = Inits();
    // Only pages 0 to 15 are taken. A page outside them leaves page 0 and runs no Initialize, and
    // SetSceneID ignores 99 the same way. The next export writes page 0 back, with that page's
    // cursor 4.
    for (int page : { 16, -1, 1000, INT32_MIN }) {
        Plan("page", page);
        title.Update();
        EXPECT_EQ(title.GetSceneID(), 0) << page;
        EXPECT_EQ(Inits(), inits) << page;
    }
    title.SetSceneID(99);
    EXPECT_EQ(title.GetSceneID(), 0);
    title.Update();
    EXPECT_EQ(Seen()[0], 0) << "the next export puts the page back";
    EXPECT_EQ(Seen()[1], 4);
    title.Release();
}

TEST(Title, SettingsChangedInUpdateStayAndInRenderAreLost)
{
    VRKTSettings& s = App().GetSettings();
    s.Se = 12;
    s.Shot = 3;
    CVRKTTitle title(&App(), 0);
    title.Init();
    title.Update();
    EXPECT_EQ(Seen()[3], 12);
    EXPECT_EQ(Seen()[4], 3) << "the shot input starts as the setting";

    // The SE volume written in Update goes back to the settings. The shot input is a working copy
    // that keeps 7 into the next frame while Shot stays 3.
    Plan("se", 14);
    Plan("shot", 7);
    title.Update();
    EXPECT_EQ(s.Se, 14);
    EXPECT_EQ(s.Shot, 3) << "the working copy is not the setting";

    // Render's writes, SE 1 and cursor 9, are not taken back. The settings keep 14, and the next
    // Update sees cursor 0.
    title.Render();
    EXPECT_EQ(s.Se, 14) << "Render exports only";
    title.Update();
    EXPECT_EQ(Seen()[3], 14);
    EXPECT_EQ(Seen()[4], 7);
    EXPECT_EQ(Seen()[1], 0) << "the cursor Render set is lost too";
    title.Release();
}

TEST(Title, TheShaderSwitchChangesTheSettingsButNotTheRun)
{
    VRKTSettings& s = App().GetSettings();
    // The run's shaders stay off whatever the flag. Only the settings, and so what
    // VRKTWriteSettings puts under SHADER, follow the flag.
    ASSERT_FALSE(App().IsShaderOn());  // started with SHADER=0
    CVRKTTitle title(&App(), 0);
    title.Init();
    for (int flag : { 1, 0, 1 }) {
        Plan("shader", flag);
        title.Update();
        EXPECT_EQ(s.Shader, flag);
        EXPECT_FALSE(App().IsShaderOn()) << "the shaders stay as the start set them";
        // What the exit writes back, for the next start.
        CMirqInf inf;
        VRKTWriteSettings(inf, s);
        int32_t written = -1;
        EXPECT_TRUE(inf.GetInt(&written, "SHADER"));
        EXPECT_EQ(written, flag);
    }
    title.Release();
    // These are the shared application's settings, so the flag goes back to 0 for the tests that
    // follow.
    s.Shader = 0;
}

TEST(Title, AReloadRunsInitializeAgain)
{
    CVRKTTitle title(&App(), 0);
    title.Init();
    int inits = Inits();
    // A reload returns 0 and runs the script's Initialize once more.
    EXPECT_EQ(title.OnScriptReload(), 0);
    EXPECT_EQ(Inits(), inits + 1);
    title.Release();
}
