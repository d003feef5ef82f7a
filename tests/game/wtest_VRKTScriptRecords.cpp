// The game's records seen by scripts: the class names every module gets, the script data
// record's variables and methods with their array layouts, the lent record taken back
// after each call, the main script object's passes, and a reload.
#include "ScriptAppSupport.h"

#include "MirqGraphic.h"
#include "MirqRandom.h"
#include "MirqScript.h"
#include "MirqSprite.h"
#include "VRKTMainScript.h"
#include "VRKTSceneBase.h"
#include "VRKTScriptBinding.h"
#include "VRKTScriptData.h"
#include "VRKTScriptServices.h"
#include "VRKTSettings.h"
#include "engine/GraphicTestSupport.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>

namespace {

// The module loaded as "records". Its top level runs while the class names are still undefined, so
// Early keeps "missing", while Later, called afterwards, finds the class. The functions taking d
// expect a record lent by Lent, and Probe and ProbeHuge expect the probe object built from kProbe.
const char* const kRecords = R"(
early: "unset";
try{ early = CVRKTScriptData.to_s; } catch(e){ early = "missing"; }
kept: null;
marked: false;

fun Early(){ return early; }
fun Mark(){ marked = true; }
fun Marked(){ return marked; }
fun Later(){ return CVRKTScriptData.to_s; }

fun Fresh(){
    r: CVRKTScriptData();
    return [r.joykey, r.joykeyBefore, r.Timer, r.Sequence, r.SceneID, r.Cursor, r.InputShot,
        r.InputLaser, r.InputSword, r.InputPause, r.PauseSequence, r.PauseFlag,
        r.ContinueSequence, r.ContinueFlag, r.ContinueCountDown, r.ContinueCount, r.Life,
        r.LifeMax, r.SysSEVolume, r.SysBGMVolume, r.SysInputShot, r.SysInputLaser,
        r.SysInputSword, r.SysInputPause, r.SysScreenMode, r.SysFSAAType, r.SysShaderFlag,
        r.StageClearSequence, r.StageClearFlag];
}
fun FreshMain(){
    m: CVRKTMainScript();
    return [m.joykey, m.joykeyBefore, m.Timer, m.Sequence, m.SceneID, m.Cursor, m.InputShot,
        m.InputLaser, m.InputSword, m.InputPause, m.PauseSequence, m.PauseFlag];
}

fun SetTimer(d){
    d.Timer = 5;
    five: d.Timer;
    return [five, d.set_Timer(7)];
}
fun SetFlags(d, pause, clear){
    d.PauseFlag = pause;
    d.StageClearFlag = clear;
}
fun Rebirth(d){ d.Rebirth(); }
fun ReadVar(d, name){ return d.(name); }
fun WriteVar(d, name, v){ d.("set_" ~ name)(v); }
fun Keep(d){ kept = d; }
fun UseKept(){ return kept.Timer; }

fun Sprite(d, slot, x){ return d.DrawSprite([slot, x, 300, 8.0, 8.0, 0, 0xFF00FF00, 255, 0]); }
fun Random(d, count){ return d.DrawFontStringRandom([count, 100.0, 100.0, 1.0, 1.0, 0.0, 0xFFFFFFFF, 255, 0.0, 0, 1]); }
fun Range(d, x, left, top, color, alpha, blend){
    return d.DrawSpriteRange([2, x, 300, left, top, left + 0.5, top + 0.5, 2.0, 1.0, 0.0, color, alpha, blend]);
}
fun Text(d, left, top, color, alpha, blend){
    return d.DrawString(["MMMMMMMM", left, top, left + 200, top + 40, color, alpha, 0, blend]);
}
fun Music(d, name){ d.PlayMusic(name); }
fun Scene(d){ return d.SetNextScene(2, 60); }
fun MainScene(){ m: CVRKTMainScript(); return m.SetNextScene(2, 60); }

fun Probe(p){
    p.Sprite([1.9, 2, 3, 4, 5, 6, 7.0, 8, 9]);
    p.Range([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13]);
    p.Font(["text", 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]);
    p.Counted([5.5, 2, 3]);
    p.Text(["t", 1.9, -2.9, 3, 4, 0xFF0000, 128, 5, 6]);
}

fun ProbeHuge(p){
    big: 1.0e30;
    p.Text(["t", big, -big, big * big - big * big, -2.5, 0, 0, 0, 0]);
}

fun InRender(){ CVRKTMainScript().Render(); }
fun PassFromScript(){ CVRKTMainScript().Render(); }
)";

// A test class whose methods keep what the layouts read.
VRKTSpriteArgs g_sprite;
// Each probe method stores its layout's reading here, so the tests can check the fields after the
// script call returns.
VRKTSpriteRangeArgs g_range;
VRKTFontStringArgs g_font;
// Kept apart from g_font because ProbeCounted reads the same layout type with the counted flag
// set, and both results are checked in the same test.
VRKTFontStringArgs g_counted;
VRKTStringArgs g_text;

// Like its four siblings, it ignores the runtime and the wrapped pointer, reads argument 0 as an
// array through the layout reader, and returns 0 to the script.
xtal::Result ProbeSprite(xtal::Runtime&, void*, xtal::Args& a)
{
    g_sprite = VRKTReadSpriteArgs(a.Array(0));
    return xtal::Result::Int(0);
}
xtal::Result ProbeRange(xtal::Runtime&, void*, xtal::Args& a)
{
    g_range = VRKTReadSpriteRangeArgs(a.Array(0));
    return xtal::Result::Int(0);
}
xtal::Result ProbeFont(xtal::Runtime&, void*, xtal::Args& a)
{
    // With the flag false the first element is read as the text: "text" in Probe, with scaleY from
    // the fifth element.
    g_font = VRKTReadFontStringArgs(a.Array(0), false);
    return xtal::Result::Int(0);
}
xtal::Result ProbeCounted(xtal::Runtime&, void*, xtal::Args& a)
{
    // With the flag true the first element is read as a count instead: 5.5 gives count 5, and x
    // still comes from the second element.
    g_counted = VRKTReadFontStringArgs(a.Array(0), true);
    return xtal::Result::Int(0);
}
xtal::Result ProbeText(xtal::Runtime&, void*, xtal::Args& a)
{
    g_text = VRKTReadStringArgs(a.Array(0));
    return xtal::Result::Int(0);
}
// Registers each of the five methods with one argument, so the script passes a single array to
// each.
void DefineProbe(xtal::ClassBuilder& b)
{
    b.Method("Sprite", ProbeSprite, 1);
    b.Method("Range", ProbeRange, 1);
    b.Method("Font", ProbeFont, 1);
    b.Method("Counted", ProbeCounted, 1);
    b.Method("Text", ProbeText, 1);
}
// The class the tests wrap around a borrowed pointer and revoke right after the call.
const xtal::ClassSymbol kProbe = { "Probe", nullptr, DefineProbe };

// Counts the calls the application makes on it; its Render calls the module's InRender.
class CCountingScene : public CVRKTSceneBase {
public:
    // Scene id 0 is passed to the base, whatever id the application asked for.
    explicit CCountingScene(CVRKT* app) : CVRKTSceneBase(app, 0) {}
    // Counts every call. With callScript set, it calls back into the script, whose InRender asks
    // the main script object for a render pass while this one is still running.
    int Render() override
    {
        ++renders;
        if (callScript) {
            zvgame::CallModule(*m_app, "records", "InRender");
        }
        return 1;
    }
    // Counts the notifications the application sends to its current scene after ReloadScripts.
    int OnScriptReload() override
    {
        ++reloads;
        return 0;
    }
    int renders = 0;
    int reloads = 0;
    bool callScript = false;
};

// CreateScene ignores the requested id, always builds a CCountingScene and keeps the pointer, so
// the tests can read its counters after SetNextScene and Update.
class CRecordsApp : public CVRKT {
public:
    CVRKTSceneBase* CreateScene(int32_t) override
    {
        scene = new CCountingScene(this);
        return scene;
    }
    CCountingScene* scene = nullptr;
};

// Handed to zvgame::ScriptApp on every App() call, together with the one module this file needs.
CRecordsApp* g_app;

CRecordsApp& App()
{
    return zvgame::ScriptApp(g_app, { { "records", kRecords } });
}

// The runtime of the application's script, used to build argument handles and to read errors.
xtal::Runtime& Rt()
{
    return *App().GetScript()->GetRuntime();
}

// Calls a function of the module with the record lent for the call, as a scene does.
xtal::Handle Lent(const char* function, CVRKTScriptData& record, std::vector<xtal::Handle> more = {})
{
    // Wraps the native record so the script can see it as d. The wrapper is put in front of the
    // extra arguments, so it is always the first parameter.
    xtal::Handle wrapper = WrapScriptData(&record);
    more.insert(more.begin(), wrapper);
    xtal::Handle result = zvgame::CallModule(App(), "records", function, more);
    // Revoked only after the call has returned. A script that kept d then gets an error on its
    // next use, instead of reaching a record that may be gone.
    Rt().Revoke(wrapper);
    return result;
}

// Runs draw inside one frame on the back buffer, and returns what that frame shows.
zvgfx::Picture32 DrawnBy(const std::function<void()>& draw)
{
    CMirqGraphic* g = App().GetGraphic();
    g->SetRenderTarget(0, nullptr);
    g->RenderBegin();
    // Clears to opaque black, so any lit pixel comes from draw. Resetting the draw count makes
    // GetQuadCount afterwards count only this frame's quads.
    g->RenderClear(0xFF000000, 1.0f, 0);
    App().GetSprite()->ResetDrawCount();
    draw();
    // Reads the frame before RenderEnd and RenderPresent.
    zvgfx::Picture32 picture = zvgfx::ReadSurface(g->GetDevice(), g->GetBackBuffer());
    g->RenderEnd();
    g->RenderPresent();
    return picture;
}

} // namespace

// Early ran during the module's top level and saw no class. Later runs after loading and sees
// CVRKTScriptData.
TEST(ScriptRecords, TheClassNamesComeAfterTheTopLevel)
{
    CRecordsApp& app = App();
    EXPECT_EQ(zvgame::CallModule(app, "records", "Early").ToBytes(), "missing");
    EXPECT_EQ(zvgame::CallModule(app, "records", "Later").ToBytes(), "CVRKTScriptData");
    // Script 0 is the loaded module. Each of the four class names must be one of its members.
    xtal::Handle m = app.GetScript()->GetScript(0);
    for (const char* name : { "CVRKTEnemyData", "CVRKTOpening", "CVRKTScriptData", "CVRKTMainScript" }) {
        EXPECT_FALSE(Rt().Member(m, name).IsUndefined()) << name;
    }
}

// Fresh lists the 29 variables in order. Index 15 is ContinueCount (1200), indices 11, 13 and 28
// are PauseFlag, ContinueFlag and StageClearFlag (false), and every other index is the Int 0.
TEST(ScriptRecords, FreshRecordsHoldTheirConstructorValues)
{
    xtal::Handle fresh = zvgame::CallModule(App(), "records", "Fresh");
    ASSERT_EQ(fresh.ArraySize(), 29);
    for (int i = 0; i < 29; ++i) {
        if (i == 15) {
            EXPECT_EQ(fresh.At(i).ToInt(), 1200) << "ContinueCount";
        } else if (i == 11 || i == 13 || i == 28) {
            EXPECT_EQ(fresh.At(i).Type(), xtal::KindFalse) << i;
        } else {
            EXPECT_EQ(fresh.At(i).Type(), xtal::KindInt) << i;
            EXPECT_EQ(fresh.At(i).ToInt(), 0) << i;
        }
    }
    xtal::Handle main = zvgame::CallModule(App(), "records", "FreshMain");
    ASSERT_EQ(main.ArraySize(), 12);
    // FreshMain gives the first twelve variables only: eleven Int zeros, then PauseFlag, which is
    // false.
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(main.At(i).ToInt(), 0) << i;
    }
    EXPECT_EQ(main.At(11).Type(), xtal::KindFalse);
    // Script-made records work on the application of the process.
    EXPECT_EQ(CVRKTScriptData().GetApp(), &App());
    EXPECT_EQ(CVRKTMainScript().GetApp(), &App());
}

// SetTimer stores 5 and reads back 5. Then set_Timer(7) returns 7, and the native field holds 7
// after the call.
TEST(ScriptRecords, VariablesAreStoredAndSettersReturnTheStoredValue)
{
    CVRKTScriptData record(&App());
    xtal::Handle r = Lent("SetTimer", record);
    EXPECT_EQ(r.At(0).ToInt(), 5);
    EXPECT_EQ(r.At(1).ToInt(), 7);
    EXPECT_EQ(record.Timer, 7);

    struct Case {
        bool pause, clear;
    };
    for (Case c : { Case{ true, false }, Case{ false, true }, Case{ true, true } }) {
        // Script truth: null is false, 1 is true.
        Lent("SetFlags", record, { c.pause ? Rt().Int(1) : xtal::Handle(), c.clear ? Rt().Int(1) : xtal::Handle() });
        // The flags are read as raw bytes, so the test checks that a stored true is exactly 1 and
        // a false is exactly 0, not merely nonzero.
        uint8_t pauseByte;
        uint8_t clearByte;
        std::memcpy(&pauseByte, &record.PauseFlag, 1);
        std::memcpy(&clearByte, &record.StageClearFlag, 1);
        EXPECT_EQ(pauseByte, c.pause ? 1 : 0);
        EXPECT_EQ(clearByte, c.clear ? 1 : 0);
    }
    record.Life = 2;
    record.LifeMax = 6;
    // Rebirth sets Life to LifeMax: with 2 of 6, Life becomes 6.
    Lent("Rebirth", record);
    EXPECT_EQ(record.Life, 6);
}

// The record's settings variables as the mirror table gives them: the record's fields in
// their order, each a number setting of the settings table; a script reads what the export
// put there, and the import takes what it wrote into that setting.
TEST(ScriptRecords, TheSettingsVariablesMirrorTheirSettings)
{
    // The nine mirrored variables must be consecutive int32 fields starting at SysSEVolume. Entry
    // i sits at SysSEVolume plus 4 times i, so entry 8 ends on SysShaderFlag.
    ASSERT_EQ(VRKTSettingMirrorCount, 9);
    for (int i = 0; i < VRKTSettingMirrorCount; ++i) {
        const VRKTSettingMirror& m = VRKTSettingMirrorTable[i];
        EXPECT_EQ(m.field, offsetof(CVRKTScriptData, SysSEVolume) + i * sizeof(int32_t)) << m.variable;
        // Each key must name a number setting, and no key may appear twice.
        const VRKTSettingRow* row = VRKTFindSetting(m.key);
        ASSERT_NE(row, nullptr) << m.key;
        EXPECT_EQ(row->kind, VRKTSettingNumber) << m.key;
        for (int j = 0; j < i; ++j) {
            EXPECT_STRNE(VRKTSettingMirrorTable[j].key, m.key);
        }
    }
    EXPECT_EQ(VRKTSettingMirrorTable[VRKTSettingMirrorCount - 1].field, offsetof(CVRKTScriptData, SysShaderFlag));

    VRKTSettings s;
    // Each number setting gets 100 plus its table index, so every value tells which row it came
    // from.
    std::memset(&s, 0, sizeof(s));
    for (int i = 0; i < VRKTSettingCount; ++i) {
        if (VRKTSettingTable[i].kind == VRKTSettingNumber) {
            VRKTSettingNumberOf(s, VRKTSettingTable[i]) = 100 + i;
        }
    }
    CVRKTScriptData record(&App());
    record.ExportSettings(s);
    // back collects the imports of all nine rounds, so each write must land only in its own
    // setting.
    VRKTSettings back = s;
    for (int i = 0; i < VRKTSettingMirrorCount; ++i) {
        const VRKTSettingMirror& m = VRKTSettingMirrorTable[i];
        const VRKTSettingRow& row = *VRKTFindSetting(m.key);
        // A variable reads the value the export put there. For example, the first mirror reads the
        // 100-plus-index value of its row.
        EXPECT_EQ(Lent("ReadVar", record, { Rt().String(m.variable) }).ToInt(), VRKTSettingNumberOf(s, row))
            << m.variable;
        // WriteVar calls set_<name> with 500 plus i. Importing into back must then carry exactly
        // that value into the mirrored setting.
        Lent("WriteVar", record, { Rt().String(m.variable), Rt().Int(500 + i) });
        record.ImportSettings(back);
        EXPECT_EQ(VRKTSettingNumberOf(back, row), 500 + i) << m.variable;
    }
    // Nothing but the nine is imported.
    for (int i = 0; i < VRKTSettingCount; ++i) {
        const VRKTSettingRow& row = VRKTSettingTable[i];
        bool mirrored = false;
        for (int j = 0; j < VRKTSettingMirrorCount; ++j) {
            mirrored = mirrored || std::strcmp(VRKTSettingMirrorTable[j].key, row.key) == 0;
        }
        if (!mirrored && row.kind == VRKTSettingNumber) {
            EXPECT_EQ(VRKTSettingNumberOf(back, row), 100 + i) << row.key;
        }
    }
}

// Goes through VRKTCallScript, the path a scene uses. The test expects the kept wrapper to be dead
// once the call returns: UseKept yields null, and the error message names the class.
TEST(ScriptRecords, ALentRecordKeptByTheScriptGivesAnErrorLater)
{
    CVRKTScriptData* record = new CVRKTScriptData(&App());
    record->Timer = 33;
    VRKTCallScript(&App(), record, "Keep");
    delete record;  // the scene's record may go once the call has returned
    xtal::Handle r = zvgame::CallModule(App(), "records", "UseKept");
    EXPECT_TRUE(r.IsNull());
    EXPECT_TRUE(Rt().HadError());
    EXPECT_NE(Rt().LastError().message.find("CVRKTScriptData"), std::string::npos) << Rt().LastError().message;
}

TEST(ScriptRecords, ArrayLayoutsTakeIntOrFloatAndReadMissingElementsAsZero)
{
    xtal::Handle m = App().GetScript()->GetScript(0);
    // The probe methods ignore the borrowed pointer. Any address serves, and the handle is revoked
    // right after the call.
    xtal::Handle probe = Rt().WrapBorrowed(kProbe, &g_sprite);
    zvgame::CallModule(App(), "records", "Probe", { probe });
    Rt().Revoke(probe);
    ASSERT_FALSE(Rt().HadError()) << Rt().LastError().message;

    // In [1.9, 2, 3, 4, 5, 6, 7.0, 8, 9], slot 1 comes from 1.9 and x 2.0 from the Int 2, angle is
    // the sixth element (6), and color 7 comes from the Float 7.0.
    EXPECT_EQ(g_sprite.slot, 1);
    EXPECT_FLOAT_EQ(g_sprite.x, 2.0f);
    EXPECT_FLOAT_EQ(g_sprite.angle, 6.0f);
    EXPECT_EQ(g_sprite.color, 7);
    EXPECT_EQ(g_sprite.alpha, 8);
    EXPECT_EQ(g_sprite.blend, 9);

    // The range layout is a slot, then nine floats in this order, then color, alpha and blend.
    // With 1 to 13 the floats read 2 to 10.
    const float rangeFloats[] = { g_range.x, g_range.y, g_range.left, g_range.top, g_range.right, g_range.bottom,
                                  g_range.scaleX, g_range.scaleY, g_range.angle };
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(rangeFloats[i], static_cast<float>(i + 2)) << i;
    }
    EXPECT_EQ(g_range.slot, 1);
    EXPECT_EQ(g_range.color, 11);
    EXPECT_EQ(g_range.alpha, 12);
    EXPECT_EQ(g_range.blend, 13);

    // The font layout: text, then x, y, scaleX and scaleY, then color, alpha, advance, align and
    // blend, in this order after the text.
    EXPECT_EQ(g_font.text, "text");
    EXPECT_FLOAT_EQ(g_font.scaleY, 5.0f);
    EXPECT_EQ(g_font.color, 7);
    EXPECT_FLOAT_EQ(g_font.advance, 9.0f);
    EXPECT_EQ(g_font.align, 10);
    EXPECT_EQ(g_font.blend, 11);

    // Three elements of eleven: the rest read 0.
    EXPECT_EQ(g_counted.count, 5);
    // The missing elements come back as zero, whether they are read as floats or as ints.
    EXPECT_FLOAT_EQ(g_counted.x, 2.0f);
    EXPECT_FLOAT_EQ(g_counted.scaleX, 0.0f);
    EXPECT_EQ(g_counted.color, 0);
    EXPECT_EQ(g_counted.blend, 0);

    // The rectangle's edges lose their fractions.
    EXPECT_EQ(g_text.left, 1);
    // A fraction is dropped toward zero: -2.9 gives -2.
    EXPECT_EQ(g_text.top, -2);
    // The layout is text, left, top, right, bottom, color, alpha, format, blend, so 3 and 4 are
    // right and bottom.
    EXPECT_EQ(g_text.color, 0xFF0000);
    EXPECT_EQ(g_text.alpha, 128);
    EXPECT_EQ(g_text.format, 5);
    EXPECT_EQ(g_text.blend, 6);
}

// In ProbeHuge, 1e30 clamps to INT_MAX and -1e30 to INT_MIN. right is the difference of two equal
// huge products and reads 0 however it evaluates. -2.5 gives -2.
TEST(ScriptRecords, TheRectangleOfAStringKeepsHugeAndNaNEdgesInsideTheIntRange)
{
    xtal::Handle probe = Rt().WrapBorrowed(kProbe, &g_sprite);
    zvgame::CallModule(App(), "records", "ProbeHuge", { probe });
    Rt().Revoke(probe);
    ASSERT_FALSE(Rt().HadError()) << Rt().LastError().message;
    EXPECT_EQ(g_text.left, INT_MAX);
    EXPECT_EQ(g_text.top, INT_MIN);
    EXPECT_EQ(g_text.right, 0);
    EXPECT_EQ(g_text.bottom, -2);
}

// Bit 0 gives DT_CENTER, and it wins over bit 1's DT_RIGHT (3 gives only DT_CENTER). Bit 2 gives
// DT_VCENTER and bit 3 gives DT_BOTTOM. Higher bits are ignored (16 gives 0), so -1 acts like 15.
TEST(ScriptRecords, StringFormatBits)
{
    struct Case {
        int32_t bits;
        DWORD format;
    };
    const Case cases[] = {
        { 0, 0 },           { 1, DT_CENTER }, { 2, DT_RIGHT }, { 3, DT_CENTER },
        { 4, DT_VCENTER },  { 8, DT_BOTTOM }, { 15, DT_CENTER | DT_VCENTER | DT_BOTTOM },
        { 16, 0 },          { -1, DT_CENTER | DT_VCENTER | DT_BOTTOM },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VRKTStringFormat(c.bits), c.format) << c.bits;
    }
}

TEST(ScriptRecords, RandomTextDrawsOneCodeFrom32To121PerCharacter)
{
    CMirqRandom random;
    CMirqRandom reference;
    random.SetSeed(99);
    // Zero and negative counts draw no numbers. Otherwise the replay from seed 99 below would be
    // out of step.
    EXPECT_EQ(VRKTRandomText(random, 0, 100), "");
    EXPECT_EQ(VRKTRandomText(random, -3, 100), "");
    std::string text = VRKTRandomText(random, 5, 100);
    ASSERT_EQ(text.size(), 5u);
    reference.SetSeed(99);
    for (char c : text) {
        EXPECT_GE(static_cast<unsigned char>(c), 32);
        EXPECT_LE(static_cast<unsigned char>(c), 121);
        // Each character is 32 plus RandomInt(90), so codes run from 32 to 121, drawn in the same
        // order as the reference generator.
        EXPECT_EQ(c, static_cast<char>(32 + reference.RandomInt(90)));
    }
    // A huge count stops at the limit.
    EXPECT_EQ(VRKTRandomText(random, 2000000000, 100).size(), 100u);
}

TEST(ScriptRecords, DrawFontStringRandomDrawsItsCountAndTakesThatManyDraws)
{
    CVRKTScriptData record(&App());
    CMirqSprite* sprite = App().GetSprite();
    // ReadGraphicEx returns 1 when the picture is loaded into the slot.
    ASSERT_EQ(sprite->ReadGraphicEx(0, zvgfx::Picture("font.png").c_str()), 1);
    CMirqRandom* random = App().GetRandom();
    struct Case {
        int count;
        int quads;
    };
    // A count of -2 draws nothing, like 0. A count of 5 stages five quads.
    for (Case c : { Case{ 0, 0 }, Case{ 5, 5 }, Case{ -2, 0 } }) {
        // The generator's state is shared: the value after the draws, found first.
        random->SetSeed(7);
        for (int i = 0; i < c.quads; ++i) {
            random->NextUInt();
        }
        // next is what the generator gives after exactly quads draws from seed 7. Matching it
        // afterwards shows one draw per character, no more and no fewer.
        uint32_t next = random->NextUInt();
        random->SetSeed(7);
        DrawnBy([&] { Lent("Random", record, { Rt().Int(c.count) }); });
        EXPECT_EQ(sprite->GetQuadCount(), c.quads) << c.count;
        EXPECT_EQ(random->NextUInt(), next) << c.count;
    }
    // More than a frame can stage: bounded, and the game goes on.
    DrawnBy([&] { Lent("Random", record, { Rt().Int(2000000000) }); });
    // A two-billion count stays within the sprite quad limit and raises no script error.
    EXPECT_LE(sprite->GetQuadCount(), VRKT_SPRITE_QUADS);
    EXPECT_FALSE(Rt().HadError());
}

TEST(ScriptRecords, DrawSpriteDrawsTheSlotAndRefusesANegativeOne)
{
    // Slot 1 holds solid.png. Sprite tints it opaque green and places it at (x, 300).
    ASSERT_EQ(App().GetSprite()->ReadGraphicEx(1, zvgfx::Picture("solid.png").c_str()), 1);
    CVRKTScriptData record(&App());
    zvgfx::Picture32 drawn = DrawnBy([&] { Lent("Sprite", record, { Rt().Int(1), Rt().Int(200) }); });
    // The sprite covers its point (200, 300), while the far side at x 600 stays black.
    EXPECT_TRUE(zvgfx::ColorNear(drawn.At(200, 300), 0x00FF00)) << std::hex << drawn.At(200, 300);
    EXPECT_TRUE(zvgfx::ColorNear(drawn.At(600, 300), 0x000000));
    // An Int where a Float is read, and a Float where an Int is read, serve alike.
    drawn = DrawnBy([&] { Lent("Sprite", record, { Rt().Float(1.7f), Rt().Float(600.0f) }); });
    // 1.7 is read as slot 1, and 600.0 as x.
    EXPECT_TRUE(zvgfx::ColorNear(drawn.At(600, 300), 0x00FF00));
    // Negative slots, and slots 40 and 1000, leave the pixel at (400, 300) black.
    for (int slot : { -1, -40, 40, 1000 }) {
        drawn = DrawnBy([&] { Lent("Sprite", record, { Rt().Int(slot), Rt().Int(400) }); });
        EXPECT_TRUE(zvgfx::ColorNear(drawn.At(400, 300), 0x000000)) << slot;
    }
}

TEST(ScriptRecords, DrawSpriteRangeDrawsItsPartOfThePictureScaledTintedAndBlended)
{
    // quad.png: red, green over yellow, blue, each quarter 32 pixels.
    ASSERT_EQ(App().GetSprite()->ReadGraphicEx(2, zvgfx::Picture("quad.png").c_str()), 1);
    CVRKTScriptData record(&App());
    zvgfx::Picture32 drawn = DrawnBy([&] {
        Lent("Range", record, { Rt().Int(200), Rt().Float(0.5f), Rt().Float(0.0f), Rt().Int(-1), Rt().Int(255),
                                Rt().Int(1) });
        // The yellow quarter tinted cyan is green; under blend 7 the alpha halves it.
        Lent("Range", record, { Rt().Int(500), Rt().Float(0.0f), Rt().Float(0.5f), Rt().Int(0xFF00FFFF),
                                Rt().Int(128), Rt().Int(7) });
    });
    // Twice as wide as high: 64 x 32 around its point.
    const struct { int x, y; uint32_t color; } points[] = {
        { 200, 300, 0x00FF00 }, { 226, 300, 0x00FF00 }, { 174, 300, 0x00FF00 }, { 200, 312, 0x00FF00 },
        { 236, 300, 0x000000 }, { 200, 320, 0x000000 },
        { 500, 300, 0x008000 }, { 526, 300, 0x008000 }, { 500, 320, 0x000000 },
    };
    // A 32-pixel quarter scaled 2 by 1 covers x 168 to 232 and y 284 to 316 around (200, 300). So
    // 226 and 312 are inside, and 236 and 320 are outside. The half-alpha green reads about 0x80,
    // within 4.
    for (const auto& p : points) {
        EXPECT_TRUE(zvgfx::ColorNear(drawn.At(p.x, p.y), p.color, 4)) << p.x << "," << p.y;
    }
}

TEST(ScriptRecords, DrawStringTakesItsAlphaIntoTheColoursTopByteItsBlendAndItsRectangle)
{
    CVRKTScriptData record(&App());
    IDirect3DDevice9* device = App().GetGraphic()->GetDevice();
    // The brightest green inside the rectangle (left, top, left + 200, top + 40), a pixel
    // wider for the glyphs' filtered edges, and any light outside it.
    struct Seen { int inside; int outside; int firstX; int firstY; };
    // Inside the rectangle, widened by one pixel, only green may show. inside keeps the brightest
    // green there, outside the brightest channel anywhere else, and firstX and firstY the smallest
    // lit coordinates.
    auto look = [](const zvgfx::Picture32& p, int left, int top) {
        Seen seen = { 0, 0, -1, -1 };
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                uint32_t c = p.At(x, y);
                int level = std::max({ static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                                       static_cast<int>(c & 0xFF) });
                bool in = x >= left - 1 && x <= left + 200 && y >= top - 1 && y <= top + 40;
                if (!in) {
                    seen.outside = std::max(seen.outside, level);
                    continue;
                }
                EXPECT_EQ(c & 0xFF00FF, 0u) << x << "," << y;
                seen.inside = std::max(seen.inside, static_cast<int>(c >> 8 & 0xFF));
                if (level > 0 && (seen.firstX < 0 || x < seen.firstX)) {
                    seen.firstX = x;
                }
                if (level > 0 && (seen.firstY < 0 || y < seen.firstY)) {
                    seen.firstY = y;
                }
            }
        }
        return seen;
    };
    zvgfx::Picture32 full = DrawnBy([&] {
        // Full alpha with blend 2 must leave the device adding source to destination, ONE and ONE.
        Lent("Text", record, { Rt().Int(300), Rt().Int(100), Rt().Int(0x00FF00), Rt().Int(255), Rt().Int(2) });
    });
    EXPECT_EQ(zvgfx::RenderState(device, D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(zvgfx::RenderState(device, D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    Seen a = look(full, 300, 100);
    EXPECT_GE(a.inside, 160);
    EXPECT_EQ(a.outside, 0);
    // The text starts within five pixels of the rectangle's top-left corner.
    EXPECT_LE(a.firstX, 305);
    EXPECT_LE(a.firstY, 105);

    zvgfx::Picture32 half = DrawnBy([&] {
        // Alpha 128 with blend 1 gives SRCALPHA and INVSRCALPHA, so the green drops to about
        // 128/255 of the full run. An inside of 200 would give about 100, within 12.
        Lent("Text", record, { Rt().Int(100), Rt().Int(400), Rt().Int(0x00FF00), Rt().Int(128), Rt().Int(1) });
    });
    EXPECT_EQ(zvgfx::RenderState(device, D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(zvgfx::RenderState(device, D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    Seen b = look(half, 100, 400);
    EXPECT_EQ(b.outside, 0);
    EXPECT_NEAR(b.inside, a.inside * 128 / 255, 12);
}

TEST(ScriptRecords, PlayMusicPutsTheExactFolderBack)
{
    CVRKTScriptData record(&App());
    std::filesystem::path here = std::filesystem::current_path();
    // A missing file, with and without a bgm folder, must leave the working directory where it
    // was.
    Lent("Music", record, { Rt().String("none.ogg") });
    EXPECT_EQ(std::filesystem::current_path(), here) << "without a bgm folder";
    std::filesystem::create_directories("bgm");
    Lent("Music", record, { Rt().String("none.ogg") });
    EXPECT_EQ(std::filesystem::current_path(), here) << "with a bgm folder";
    // Removes the folder made above.
    std::filesystem::remove_all("bgm");
}

TEST(ScriptRecords, SetNextSceneOnEitherRecordStartsTheDelayedSwitch)
{
    CVRKTScriptData record(&App());
    // The script data record and a script-made main script object are both checked. Each
    // SetNextScene(2, 60) returns 0 and leaves a delayed switch to scene 2 with a fade of 60.
    for (bool main : { false, true }) {
        xtal::Handle r = main ? zvgame::CallModule(App(), "records", "MainScene") : Lent("Scene", record);
        EXPECT_EQ(r.ToInt(), 0);
        EXPECT_TRUE(App().IsDelayedSwitch()) << main;
        EXPECT_EQ(App().GetPendingSceneId(), 2);
        EXPECT_EQ(App().GetFadeCounter(), 60);
        // Reset with SetNextSceneDelayed(-1, 0) and an Update before the next case.
        App().SetNextSceneDelayed(-1, 0);
        App().Update();
    }
}

TEST(ScriptRecords, APassCalledFromInsideItselfDoesNothing)
{
    CRecordsApp& app = App();
    // The Update builds the counting scene through CreateScene.
    app.SetNextScene(0);
    app.Update();
    ASSERT_NE(app.scene, nullptr);
    app.scene->renders = 0;
    app.scene->callScript = true;
    app.BeginRender();
    // The pass calls the scene's Render. Its script callback asks for a pass from inside this one,
    // and the test expects that nested request to add no render and raise no error.
    app.RenderPass();
    EXPECT_EQ(app.scene->renders, 1);
    EXPECT_FALSE(Rt().HadError()) << Rt().LastError().message;
    app.scene->callScript = false;
    // Outside the pass, the script runs it once.
    zvgame::CallModule(app, "records", "PassFromScript");
    EXPECT_EQ(app.scene->renders, 2);
    app.EndRender();
}

TEST(ScriptRecords, AReloadDefinesTheNamesAgainAndTellsTheScene)
{
    CRecordsApp& app = App();
    app.SetNextScene(0);
    app.Update();
    ASSERT_NE(app.scene, nullptr);
    int before = app.scene->reloads;
    // The old runtime's module state is gone: its address may well be reused, so the
    // module's own state tells.
    zvgame::CallModule(app, "records", "Mark");
    ASSERT_TRUE(static_cast<bool>(zvgame::CallModule(app, "records", "Marked")));
    std::filesystem::path here = std::filesystem::current_path();
    // The reload returns 0, keeps the working directory and notifies the scene once. Marked is
    // then false again, Later finds the class, and Early is "missing" again because the top level
    // ran before the names were redefined.
    EXPECT_EQ(app.ReloadScripts(), 0);
    EXPECT_EQ(std::filesystem::current_path(), here);
    EXPECT_EQ(app.scene->reloads, before + 1);
    EXPECT_FALSE(static_cast<bool>(zvgame::CallModule(app, "records", "Marked")));
    EXPECT_EQ(zvgame::CallModule(app, "records", "Later").ToBytes(), "CVRKTScriptData");
    EXPECT_EQ(zvgame::CallModule(app, "records", "Early").ToBytes(), "missing");
}
