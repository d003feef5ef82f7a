#include "MirqLog.h"
#include "MirqScript.h"
#include "support/TestSupport.h"

#include <cmath>
#include <filesystem>

namespace {

// Runs a test inside the fixture folder, as the game makes its data folder current.
class ScriptFolder {
public:
    explicit ScriptFolder(const std::string& dir) : m_saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~ScriptFolder() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

class MirqScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = zvtest::FreshDir();
        m_log = m_dir + "/test.log";
        MirqLogOpen(m_log.c_str(), 0);
    }
    void TearDown() override { MirqLogOpen("", 0); }

    std::string Log() { return zvtest::ReadFile(m_log, false); }

    std::string m_dir;
    std::string m_log;
};

std::string Fixtures()
{
    return zvtest::DataPath("script");
}

} // namespace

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
    EXPECT_EQ(Log(), "");
}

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
}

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

TEST_F(MirqScriptTest, HostFunctionsWorkInDegreesWithTheSinglePrecisionPi)
{
    CMirqScript host;
    ScriptFolder folder(Fixtures());
    ASSERT_EQ(host.LoadScriptList("nonewline.txt"), 0);
    xtal::Handle values = host.GetScript(0).Member("Angles").Call();
    ASSERT_EQ(values.ArraySize(), 8);
    const float pi = 3.141593f;
    float quarter = static_cast<float>(90.0 / 180.0 * static_cast<double>(pi));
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
    EXPECT_EQ(CMirqScript::labs(INT32_MIN), INT32_MIN);
    EXPECT_EQ(CMirqScript::labs(-7), 7);
    EXPECT_FLOAT_EQ(CMirqScript::funATan(-1.0f, 0.0f), static_cast<float>(-90.0 * 3.141592653589793 / static_cast<double>(pi)));
}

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
