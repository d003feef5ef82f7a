/*
 * Checks the script host: loading a list file of module names, compiling each module into a slot,
 * finding slots by name, and logging errors raised at load time and at run time. The list and
 * module files are opened relative to the current folder, so ScriptFolder switches into a fixture
 * or test folder and switches back when it goes out of scope. Each load replaces every slot with
 * modules from a fresh runtime. Log() from the LoggedTest fixture gives the text logged so far.
 * ErrorText builds the expected runtime messages from a separate runtime so the host's lines can
 * be matched against them.
 */
#include "MirqLog.h"
#include "MirqScript.h"
#include "support/LoggedTest.h"
#include "support/TestSupport.h"

#include <cmath>
#include <filesystem>

namespace {

// Runs a test inside the fixture folder, as the game makes its data folder current.
class ScriptFolder {
public:
    // The current folder is saved before it changes so the destructor can restore it; if dir does
    // not exist, the change throws and no restore is needed.
    explicit ScriptFolder(const std::string& dir) : m_saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    // Runs even when an ASSERT returns early from the test, so later tests start in the original
    // folder.
    ~ScriptFolder() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

using MirqScriptTest = zvtest::LoggedTest;

std::string Fixtures()
{
    return zvtest::DataPath("script");
}

// Matches may overlap, because each search resumes one character past the previous match: "aa" in
// "aaa" counts 2.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The last line of text that holds part.
std::string LineWith(const std::string& text, const std::string& part)
{
    // The start of the line is found by searching backwards from the last match; a match on the
    // first line has no newline before it, so the start is 0.
    size_t at = text.rfind(part);
    if (at == std::string::npos) {
        return std::string();
    }
    size_t start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    // On a last line with no trailing newline, find gives npos and substr takes the rest of the
    // text.
    return text.substr(start, text.find('\n', at) - start);
}

// The message a runtime with the game's (Japanese) texts gives for the error that ends a
// call of F() in source, under a small budget and heap.
std::string ErrorText(const char* source)
{
    // Only the message text matters here, so the limits need only be small enough for the error to
    // happen: 10000 instructions and a 1 MiB heap.
    xtal::Runtime rt{xtal::Setting()};
    rt.InstallMessages();
    rt.SetInstructionBudget(10000);
    rt.SetMemoryLimit(1 << 20);
    xtal::Handle m = rt.CompileSource(source, "expected");
    // Running the module body defines F without error; calling F must then fail, return null and
    // leave its message as the last error.
    EXPECT_TRUE(m);
    rt.Call(m);
    EXPECT_FALSE(rt.HadError());
    EXPECT_TRUE(rt.Call(rt.Member(m, "F")).IsNull());
    EXPECT_TRUE(rt.HadError());
    return rt.LastError().message;
}

std::string BudgetText()
{
    // An endless loop, so the instruction budget ends the call.
    return ErrorText("fun F(){ while(true){} }");
}

std::string OutOfMemoryText()
{
    // Two billion elements cannot fit in the 1 MiB limit, so this gives the out-of-memory message.
    return ErrorText("fun F(){ return Array(2000000000).size; }");
}

} // namespace

// A list whose last name has no newline still yields both modules, and the cut line is logged as a
// warning that names the list.
TEST_F(MirqScriptTest, LastLineWithoutNewlineStillYieldsItsModule)
{
    CMirqScript host;
    ScriptFolder folder(Fixtures());
    ASSERT_EQ(host.LoadScriptList("nonewline.txt"), 0);
    EXPECT_EQ(host.GetCount(), 2);
    EXPECT_EQ(host.FindScript("alpha"), 0);
    EXPECT_EQ(host.FindScript("beta"), 1);
    xtal::Handle beta = host.GetScript(1);
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta.Member("Name").Call().ToBytes(), "beta");
    // Where a cut list would end: the list is named, every module loads.
    EXPECT_EQ(Log(), "Warn:データファイル[nonewline.txt]は行の途中で終わっています。WarningCode[00120051]\n");
}

// An empty line still takes slot 1 with an empty name. The file name becomes just ".xtal", which
// fails to load and is logged, and the next name keeps slot 2.
TEST_F(MirqScriptTest, AnEmptyLineTakesASlotWhoseCompileFailsAndIsLogged)
{
    CMirqScript host;
    ScriptFolder folder(Fixtures());
    ASSERT_EQ(host.LoadScriptList("gap.txt"), 0);
    EXPECT_EQ(host.GetCount(), 3);
    EXPECT_TRUE(host.GetScript(0));
    EXPECT_FALSE(host.GetScript(1));
    EXPECT_TRUE(host.GetScript(2));
    EXPECT_EQ(host.FindScript("beta"), 2);
    EXPECT_EQ(host.FindScript(""), 1);
    std::string expected = MirqLogFormatCode(0x00110005, "CMirqScript::CompileScript", ".xtal");
    EXPECT_NE(Log().find(expected + "\n"), std::string::npos) << Log();
}

// A module whose text is only a comment compiles but defines nothing. That is logged as an error,
// and its slot is kept.
TEST_F(MirqScriptTest, AModuleCutToItsCommentLoadsAndIsLoggedAsDefiningNothing)
{
    zvtest::WriteFile(m_dir + "/list.txt", "cut\nbeta\n", false);
    zvtest::WriteFile(m_dir + "/cut.xtal", "// The enemy of", false);
    std::filesystem::copy_file(Fixtures() + "/beta.xtal", m_dir + "/beta.xtal");
    CMirqScript host;
    ScriptFolder folder(m_dir);
    ASSERT_EQ(host.LoadScriptList("list.txt"), 0);
    EXPECT_TRUE(host.GetScript(host.FindScript("cut"))) << "it compiled";
    EXPECT_TRUE(host.GetScript(host.FindScript("beta")));
    EXPECT_EQ(Log(), "Err :スクリプトファイル[cut.xtal]には何も定義されていません。ErrorCode[00110008]\n");
}

// Both alpha lines are compiled into separate slots with separate state: after one call to slot
// 2's Update, slot 0 still answers 1 and slot 2 answers 2.
TEST_F(MirqScriptTest, DuplicateNamesFindTheFirstSlot)
{
    CMirqScript host;
    ScriptFolder folder(Fixtures());
    ASSERT_EQ(host.LoadScriptList("duplicate.txt"), 0);
    EXPECT_EQ(host.GetCount(), 3);
    EXPECT_EQ(host.FindScript("alpha"), 0);
    // both were compiled, each with its own state
    host.GetScript(2).Member("Update").Call();
    EXPECT_EQ(host.GetScript(0).Member("Update").Call().ToInt(), 1);
    EXPECT_EQ(host.GetScript(2).Member("Update").Call().ToInt(), 2);
}

// GetScript returns null before any load and for -1 or GetCount(). FindScript compares names
// exactly, case included, and returns -1 when none match, which GetScript then turns into null.
TEST_F(MirqScriptTest, SlotsOutsideTheRangeGiveNull)
{
    CMirqScript host;
    EXPECT_TRUE(host.GetScript(0).IsNull());
    ScriptFolder folder(Fixtures());
    ASSERT_EQ(host.LoadScriptList("nonewline.txt"), 0);
    EXPECT_TRUE(host.GetScript(-1).IsNull());
    EXPECT_TRUE(host.GetScript(host.GetCount()).IsNull());
    EXPECT_EQ(host.FindScript("gamma"), -1);
    EXPECT_EQ(host.FindScript("Alpha"), -1);
    EXPECT_TRUE(host.GetScript(host.FindScript("gamma")).IsNull());
}

// A reload discards the old runtime: a handle kept from it becomes null, and module state
// restarts, so Update counts from 1 again.
TEST_F(MirqScriptTest, LoadingTwiceGivesTheSameSlotsAndAFreshRuntime)
{
    CMirqScript host;
    ScriptFolder folder(Fixtures());
    ASSERT_EQ(host.LoadScriptList("gap.txt"), 0);
    xtal::Handle kept = host.GetScript(0);
    kept.Member("Update").Call();
    EXPECT_EQ(kept.Member("Update").Call().ToInt(), 2);
    ASSERT_EQ(host.LoadScriptList("gap.txt"), 0);
    EXPECT_EQ(host.GetCount(), 3);
    EXPECT_EQ(host.FindScript("alpha"), 0);
    EXPECT_EQ(host.FindScript("beta"), 2);
    EXPECT_TRUE(kept.IsNull()) << "a value of the old runtime does not survive it";
    EXPECT_EQ(host.GetScript(0).Member("Update").Call().ToInt(), 1);
    ASSERT_EQ(host.LoadScriptList("duplicate.txt"), 0);
    EXPECT_EQ(host.FindScript("beta"), 1) << "answers come from the last load only";
}

// A missing list gives -1, an empty one -2, and a null name counts as missing; a failed load after
// a good one leaves no slots.
TEST_F(MirqScriptTest, MissingAndEmptyLists)
{
    CMirqScript host;
    ScriptFolder folder(Fixtures());
    EXPECT_EQ(host.LoadScriptList("absent.txt"), -1);
    EXPECT_EQ(host.GetCount(), 0);
    EXPECT_EQ(host.LoadScriptList("empty.txt"), -2);
    EXPECT_EQ(host.LoadScriptList(nullptr), -1);
    ASSERT_EQ(host.LoadScriptList("nonewline.txt"), 0);
    EXPECT_EQ(host.LoadScriptList("absent.txt"), -1);
    EXPECT_EQ(host.FindScript("alpha"), -1);
    EXPECT_FALSE(host.GetScript(0)) << "the slots were emptied";
    // Each failed list is logged with the path it was given; the good one only as ending
    // inside its last line.
    EXPECT_EQ(Log(),
              "Err :スクリプトリスト[absent.txt]が開けません。ErrorCode[00110006]\n"
              "Err :スクリプトリスト[empty.txt]にスクリプト名がありません。ErrorCode[00110007]\n"
              "Err :スクリプトリスト[(null)]が開けません。ErrorCode[00110006]\n"
              "Warn:データファイル[nonewline.txt]は行の途中で終わっています。WarningCode[00120051]\n"
              "Err :スクリプトリスト[absent.txt]が開けません。ErrorCode[00110006]\n");
}

// CRLF line ends are stripped from names. A module with a syntax error leaves its slot null and
// logs both the failed load and the compiler's message with file and line.
TEST_F(MirqScriptTest, CrLfListAndACompileErrorLogged)
{
    CMirqScript host;
    ScriptFolder folder(Fixtures());
    ASSERT_EQ(host.LoadScriptList("crlf.txt"), 0);
    EXPECT_EQ(host.FindScript("beta"), 2);
    EXPECT_TRUE(host.GetScript(2));
    EXPECT_FALSE(host.GetScript(1));
    std::string log = Log();
    EXPECT_NE(log.find(MirqLogFormatCode(0x00110005, "CMirqScript::CompileScript", "broken.xtal")), std::string::npos) << log;
    EXPECT_NE(log.find("Err :broken.xtal(2): "), std::string::npos) << log;
}

// A 1500-character line is read as a 1023-character name and then a 477-character name (1023 + 477
// = 1500), each taking a slot, so three lines give four slots.
TEST_F(MirqScriptTest, ALongLineIsReadInPiecesOf1023Characters)
{
    std::string name(1500, 'a');
    zvtest::WriteFile(m_dir + "/long.txt", "beta\n" + name + "\nbeta\n", false);
    std::filesystem::copy_file(Fixtures() + "/beta.xtal", m_dir + "/beta.xtal");
    CMirqScript host;
    ScriptFolder folder(m_dir);
    ASSERT_EQ(host.LoadScriptList("long.txt"), 0);
    EXPECT_EQ(host.GetCount(), 4);
    EXPECT_EQ(host.FindScript(std::string(1023, 'a').c_str()), 1);
    EXPECT_EQ(host.FindScript(std::string(477, 'a').c_str()), 2);
    EXPECT_TRUE(host.GetScript(3));
}

TEST_F(MirqScriptTest, ARunTimeErrorIsLoggedAndTheNextCallWorks)
{
    CMirqScript host;
    ScriptFolder folder(Fixtures());
    ASSERT_EQ(host.LoadScriptList("nonewline.txt"), 0);
    xtal::Handle beta = host.GetScript(1);
    EXPECT_TRUE(beta.Member("Fail").Call().IsNull());
    std::string log = Log();
    EXPECT_NE(log.find("Err :beta.xtal(4): "), std::string::npos) << log;
    EXPECT_EQ(beta.Member("Name").Call().ToBytes(), "beta");
    // a function the module does not have is simply absent
    EXPECT_FALSE(beta.Member("Update"));
}

// Host functions take and return degrees and convert with pi as the float 3.141593f rather than
// the double value, so asin(1) comes out slightly under 90.
TEST_F(MirqScriptTest, HostFunctionsWorkInDegreesWithTheSinglePrecisionPi)
{
    CMirqScript host;
    ScriptFolder folder(Fixtures());
    ASSERT_EQ(host.LoadScriptList("nonewline.txt"), 0);
    xtal::Handle values = host.GetScript(0).Member("Angles").Call();
    ASSERT_EQ(values.ArraySize(), 8);
    const float pi = 3.141593f;
    float quarter = static_cast<float>(90.0 / 180.0 * static_cast<double>(pi));
    // The expected value follows the same path: 90/180 times the float pi in double, narrowed to
    // float, then sin in double, narrowed again, so exact equality holds.
    EXPECT_EQ(values.At(0).ToFloat(), static_cast<float>(std::sin(static_cast<double>(quarter))));
    EXPECT_FLOAT_EQ(values.At(1).ToFloat(), 1.0f);
    EXPECT_NEAR(values.At(2).ToFloat(), 1.0f, 1e-5f);
    EXPECT_EQ(values.At(3).ToFloat(), static_cast<float>(std::asin(1.0) * 180.0 / static_cast<double>(pi)));
    EXPECT_FLOAT_EQ(values.At(4).ToFloat(), 0.0f);
    EXPECT_FLOAT_EQ(values.At(5).ToFloat(), 45.0f);
    EXPECT_FLOAT_EQ(values.At(6).ToFloat(), 2.5f);
    EXPECT_EQ(values.At(7).ToInt(), 5);
    // asin(1) is a little under 90 with this pi
    EXPECT_NE(values.At(3).ToFloat(), 90.0f);
    // Negating INT32_MIN has no int32 result, and labs returns the input unchanged.
    EXPECT_EQ(CMirqScript::labs(INT32_MIN), INT32_MIN);
    EXPECT_EQ(CMirqScript::labs(-7), 7);
    EXPECT_FLOAT_EQ(CMirqScript::funATan(-1.0f, 0.0f), static_cast<float>(-90.0 * 3.141592653589793 / static_cast<double>(pi)));
}

// Initialize needs a positive count. CompileScript needs an index from 0 to count-1 and a non-null
// name, and reads the name only up to its first newline. It returns true for a missing file while
// leaving the slot null.
TEST_F(MirqScriptTest, InitializeAndCompileScriptRejectBadArguments)
{
    CMirqScript host;
    EXPECT_FALSE(host.Initialize(0));
    EXPECT_FALSE(host.Initialize(-3));
    EXPECT_FALSE(host.CompileScript(0, "alpha"));
    ASSERT_TRUE(host.Initialize(2));
    EXPECT_EQ(host.GetCount(), 2);
    ScriptFolder folder(Fixtures());
    EXPECT_FALSE(host.CompileScript(2, "alpha"));
    EXPECT_FALSE(host.CompileScript(-1, "alpha"));
    EXPECT_FALSE(host.CompileScript(0, nullptr));
    EXPECT_TRUE(host.CompileScript(1, "alpha\nignored"));
    EXPECT_TRUE(host.GetScript(1));
    EXPECT_TRUE(host.CompileScript(0, "missing"));
    EXPECT_FALSE(host.GetScript(0));
}

// One module written into the test's own folder and loaded as the game loads its list.
class MirqScriptModuleTest : public MirqScriptTest {
protected:
    // Writes the module and a one-line list naming it, loads them from the test folder and returns
    // slot 0.
    xtal::Handle Load(CMirqScript& host, const std::string& name, const std::string& source)
    {
        zvtest::WriteFile(m_dir + "/" + name + ".xtal", source);
        zvtest::WriteFile(m_dir + "/list.txt", name + "\n");
        ScriptFolder folder(m_dir);
        EXPECT_EQ(host.LoadScriptList("list.txt"), 0);
        return host.GetScript(0);
    }
};

// An endless loop is stopped by the instruction budget and logged with the module file and line.
// The budget applies per call, so Long finishes on each call, and only one error line is logged.
TEST_F(MirqScriptModuleTest, ARunawayLoopEndsItsCallWithModuleAndLineAndTheGameGoesOn)
{
    CMirqScript host;
    xtal::Handle m = Load(host, "loop",
        "count: 0;\n"
        "fun Update(){ count++; return count; }\n"
        "fun Spin(){\n"
        "    while(true){}\n"
        "}\n"
        "fun Long(){ n: [0]; for(i: 0; i < 200000; ++i){ if(i % 2 == 0){ n.push_back(i); } } return n.size; }\n");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m.Member("Spin").Call().IsNull());
    std::string log = Log();
    EXPECT_NE(log.find("Err :loop.xtal(4): " + BudgetText()), std::string::npos) << log;
    EXPECT_EQ(m.Member("Update").Call().ToInt(), 1);
    // A long loop that ends by itself is not cut short, call after call.
    EXPECT_EQ(m.Member("Long").Call().ToInt(), 100001);
    EXPECT_EQ(m.Member("Long").Call().ToInt(), 100001);
    EXPECT_EQ(Count(Log(), "Err :"), 1u) << Log();
}

// Running out of memory ends only the call that ran out. A huge array, a string doubled without
// end and arrays kept across calls each end a call with a logged error at their line, and Ok still
// works after each.
TEST_F(MirqScriptModuleTest, RunningOutOfScriptMemoryIsALoggedErrorAndTheGameGoesOn)
{
    CMirqScript host;
    xtal::Handle m = Load(host, "mem",
        "fun Huge(){\n"
        "    a: Array(2000000000);\n"
        "    return a.size;\n"
        "}\n"
        "fun Doubling(){ s: \"x\"; while(true){ s ~= s; } }\n"
        "fun Ok(){ return [1, 2, 3].size; }\n"
        "keep: [];\n"
        "fun Grow(){ 2.times{ keep.push_back(Array(100000)); } }\n");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m.Member("Huge").Call().IsNull());
    EXPECT_NE(Log().find("Err :mem.xtal(2): " + OutOfMemoryText()), std::string::npos) << Log();
    EXPECT_EQ(m.Member("Ok").Call().ToInt(), 3);
    // A text doubled without end: each doubling's fresh pages are paid for, so the budget
    // ends the call long before the text could fill the memory.
    EXPECT_TRUE(m.Member("Doubling").Call().IsNull());
    EXPECT_NE(Log().find("Err :mem.xtal(5): " + BudgetText()), std::string::npos) << Log();
    EXPECT_EQ(m.Member("Ok").Call().ToInt(), 3);
    // Memory gathered over frames, a few megabytes a call, meets the limit.
    for (int frame = 0; frame < 120 && Log().find("Err :mem.xtal(8): ") == std::string::npos; ++frame) {
        m.Member("Grow").Call();
    }
    EXPECT_NE(Log().find("Err :mem.xtal(8): " + OutOfMemoryText()), std::string::npos) << Log();
    EXPECT_EQ(m.Member("Ok").Call().ToInt(), 3);
}

// The same message from the same place is written once and then counted. When it is forgotten, or
// when the host is destroyed, its line is written again with " (repeated N more times)" appended.
TEST_F(MirqScriptModuleTest, AnErrorRepeatedEveryFrameIsWrittenOnceThenCounted)
{
    {
        CMirqScript host;
        xtal::Handle m = Load(host, "flood",
            "fun Update(){\n"
            "    return [].front;\n"
            "}\n"
            "fun Render(){ return undefined_name; }\n"
            "fun At(i){ return [][i]; }\n");
        ASSERT_TRUE(m);
        for (int frame = 0; frame < 100; ++frame) {
            m.Member("Update").Call();
            m.Member("Render").Call();
        }
        std::string log = Log();
        EXPECT_EQ(Count(log, "Err :flood.xtal(2): "), 1u) << log;
        EXPECT_EQ(Count(log, "Err :flood.xtal(4): "), 1u) << log;
        // After 100 frames of two failing calls, the log holds just two lines.
        EXPECT_EQ(Count(log, "\n"), 2u) << log;
        // Messages that differ are each written, and only so many are remembered: the oldest
        // is forgotten first, its repeats written as it goes.
        for (int i = 0; i + 1 < static_cast<int>(CMirqScript::kErrorsKept); ++i) {
            m.Member("At").Call(m.GetRuntime()->Int(i));
        }
        EXPECT_EQ(Count(Log(), "Err :flood.xtal(5): "), CMirqScript::kErrorsKept - 1);
        EXPECT_EQ(LineWith(Log(), " more times)").find("Err :flood.xtal(2): "), 0u) << Log();
        EXPECT_EQ(Count(Log(), " (repeated 99 more times)\n"), 1u) << Log();
        // Forgotten, so written again; that forgets the next oldest.
        m.Member("Update").Call();
        m.Member("Update").Call();
        EXPECT_EQ(Count(Log(), "Err :flood.xtal(2): "), 3u) << Log();
        EXPECT_EQ(Count(Log(), " (repeated 99 more times)\n"), 2u) << Log();
        EXPECT_EQ(LineWith(Log(), " (repeated 99 more times)").find("Err :flood.xtal(4): "), 0u) << Log();
    }
    EXPECT_EQ(LineWith(Log(), "(repeated 1 more times)").find("Err :flood.xtal(2): "), 0u)
        << "the rest are written at the end: " << Log();
}

// Assert statements do not run: the failing assert neither stops Update nor logs anything.
TEST_F(MirqScriptModuleTest, TheGameSkipsAssertStatements)
{
    CMirqScript host;
    xtal::Handle m = Load(host, "checks", "fun Update(){ assert 1 == 2, \"debug only\"; return 5; }\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m.Member("Update").Call().ToInt(), 5);
    EXPECT_EQ(Log(), "");
}
