#include "MirqInf.h"
#include "support/TestSupport.h"

#include <cstring>

namespace {

struct ParseCase {
    const char* line;
    int result;
    const char* key;    // stored key, or null when no item is stored
    const char* value;
};

const ParseCase kParseCases[] = {
    { "WIDTH=800\n", 0, "WIDTH", "800" },
    { "WIDTH = 800\n", 0, "WIDTH ", " 800" },   // blanks are kept
    { "=x\n", 0, "", "x" },                     // empty key
    { "K=\n", 0, "K", "" },
    { "K=a=b\n", 0, "K", "a=b" },               // first '=' splits
    { "LAST=1", 0, "LAST", "1" },               // last line without newline
    { ";C=1\n", 0, ";C", "1" },                 // ';' with '=' is an item
    { ";comment\n", 0, nullptr, nullptr },
    { "\n", 1, nullptr, nullptr },
    { "[open\n", 1, nullptr, nullptr },         // header without ']'
    { "   \n", -1, nullptr, nullptr },          // blanks only
    { "junk\n", -1, nullptr, nullptr },
};

struct IntCase {
    const char* value;
    bool ok;
    int32_t expected;
};

const IntCase kIntCases[] = {
    { "", true, 0 },  { "-", true, 0 },    { "+", true, 0 },   { "+12", true, 12 },
    { "-7", true, -7 }, { "800", true, 800 }, { "12a", false, 0 }, { "0x10", false, 0 },
    { " 1", false, 0 }, { "2147483647", true, 2147483647 }, { "-2147483648", true, INT32_MIN },
    { "4294967296", true, 0 },  // out of range wraps; no overflow trap
};

std::string Path(const std::string& dir, const char* name)
{
    return dir + "/" + name;
}

} // namespace

TEST(MirqInf, ParseLineCases)
{
    for (const ParseCase& c : kParseCases) {
        CMirqInf inf;
        EXPECT_EQ(inf.ParseLine(c.line), c.result) << c.line;
        if (c.key) {
            ASSERT_EQ(inf.GetEntryCount(), 1) << c.line;
            char out[MIRQ_INF_TEXT] = "untouched";
            EXPECT_TRUE(inf.GetString(out, c.key)) << c.line;
            EXPECT_STREQ(out, c.value) << c.line;
        } else {
            EXPECT_EQ(inf.GetEntryCount(), 0) << c.line;
        }
    }
    CMirqInf inf;
    EXPECT_EQ(inf.ParseLine(nullptr), -1);
}

TEST(MirqInf, HeaderStartsSectionAndIgnoresTheRest)
{
    CMirqInf inf;
    EXPECT_EQ(inf.ParseLine("[Main]K=1\n"), 0);
    EXPECT_EQ(inf.GetSectionCount(), 2);
    EXPECT_EQ(inf.GetCurrentSection(), 1);
    EXPECT_EQ(inf.GetEntryCount(), 0);  // a header never carries an item
}

TEST(MirqInf, GetIntCases)
{
    for (const IntCase& c : kIntCases) {
        CMirqInf inf;
        std::string line = std::string("N=") + c.value + "\n";
        ASSERT_EQ(inf.ParseLine(line.c_str()), 0);
        int32_t out = 12345;
        EXPECT_EQ(inf.GetInt(&out, "N"), c.ok) << c.value;
        EXPECT_EQ(out, c.ok ? c.expected : 12345) << c.value;
        if (!c.ok) {
            EXPECT_STREQ(inf.GetMessageText(), "アイテム[N]は数字以外の文字が使用されています。");
        }
    }
    CMirqInf inf;
    int32_t out = 5;
    EXPECT_FALSE(inf.GetInt(&out, "MISSING"));
    EXPECT_EQ(out, 5);
    EXPECT_STREQ(inf.GetMessageText(), "アイテム[MISSING]が読み込めませんでした。");
}

TEST(MirqInf, OnlyTheLastSectionIsVisible)
{
    std::string dir = zvtest::FreshDir();
    zvtest::WriteFile(Path(dir, "a.ini"), "TOP=1\n[First]\nA=1\n[Second]\nB=2\n", false);
    CMirqInf inf;
    ASSERT_TRUE(inf.Load(Path(dir, "a.ini").c_str()));
    int32_t v = 0;
    EXPECT_FALSE(inf.GetInt(&v, "TOP"));
    EXPECT_FALSE(inf.GetInt(&v, "A"));
    EXPECT_TRUE(inf.GetInt(&v, "B"));
    EXPECT_EQ(v, 2);

    zvtest::WriteFile(Path(dir, "b.ini"), "TOP=3\n", false);
    ASSERT_TRUE(inf.Load(Path(dir, "b.ini").c_str()));  // load resets what was there
    EXPECT_TRUE(inf.GetInt(&v, "TOP"));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(inf.GetInt(&v, "B"));
}

TEST(MirqInf, LoadFailuresKeepWhatWasRead)
{
    std::string dir = zvtest::FreshDir();
    CMirqInf inf;
    std::string missing = Path(dir, "none.ini");
    EXPECT_FALSE(inf.Load(missing.c_str()));
    EXPECT_EQ(std::string(inf.GetMessageText()), "ファイル[" + missing + "]が開けません。");

    zvtest::WriteFile(Path(dir, "bad.ini"), "A=1\n\nbroken line\nB=2\n", false);
    std::string bad = Path(dir, "bad.ini");
    EXPECT_FALSE(inf.Load(bad.c_str()));
    EXPECT_EQ(std::string(inf.GetMessageText()), "ファイル[" + bad + "]を解析出来ません。。3行目:broken line\n");
    int32_t v = 0;
    EXPECT_TRUE(inf.GetInt(&v, "A"));
    EXPECT_FALSE(inf.GetInt(&v, "B"));
}

TEST(MirqInf, LongLinesAreReadInPieces)
{
    std::string dir = zvtest::FreshDir();
    // 1022 characters, then the rest of the line: the second piece is a line of its own.
    std::string first = "K=" + std::string(1020, 'v');
    zvtest::WriteFile(Path(dir, "long.ini"), first + "REST=9\n", false);
    CMirqInf inf;
    ASSERT_TRUE(inf.Load(Path(dir, "long.ini").c_str()));
    EXPECT_EQ(inf.GetEntryCount(), 2);
    char out[MIRQ_INF_TEXT];
    ASSERT_TRUE(inf.GetString(out, "K"));
    EXPECT_EQ(std::strlen(out), 511u);  // cut to the value limit
    int32_t v = 0;
    EXPECT_TRUE(inf.GetInt(&v, "REST"));
    EXPECT_EQ(v, 9);
}

TEST(MirqInf, SettersMoveItemsAndSaveWritesSections)
{
    std::string dir = zvtest::FreshDir();
    zvtest::WriteFile(Path(dir, "in.ini"), "; kept nowhere\nA=1\n[S1]\n[S2]\nB=2\nB=3\n", false);
    CMirqInf inf;
    ASSERT_TRUE(inf.Load(Path(dir, "in.ini").c_str()));
    EXPECT_TRUE(inf.SetInt("A", -5));         // moves from the unnamed section into S2
    EXPECT_FALSE(inf.SetString("NEW", "x"));  // appended to the current section
    EXPECT_TRUE(inf.SetInt("B", 4));          // the first of two
    ASSERT_TRUE(inf.Save(Path(dir, "out.ini").c_str()));
    EXPECT_EQ(zvtest::ReadFile(Path(dir, "out.ini"), false), "[S1]\n[S2]\nA=-5\nB=4\nB=3\nNEW=x\n");
}

TEST(MirqInf, SaveToUncreatableFileFails)
{
    std::string dir = zvtest::FreshDir();
    CMirqInf inf;
    std::string path = Path(dir, "no/such/dir.ini");
    EXPECT_FALSE(inf.Save(path.c_str()));
    EXPECT_EQ(std::string(inf.GetMessageText()), "ファイル[" + path + "]が開けません。");
}

TEST(MirqInf, LimitsRefuseExtrasAndCutTexts)
{
    CMirqInf inf;
    for (int i = 0; i < MIRQ_INF_MAX_ITEMS; ++i) {
        std::string line = "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
        ASSERT_EQ(inf.ParseLine(line.c_str()), 0);
    }
    EXPECT_EQ(inf.ParseLine("EXTRA=1\n"), 1);
    EXPECT_FALSE(inf.SetInt("EXTRA2", 1));
    EXPECT_EQ(inf.GetEntryCount(), MIRQ_INF_MAX_ITEMS);
    int32_t v = 0;
    EXPECT_FALSE(inf.GetInt(&v, "EXTRA2"));

    CMirqInf sections;
    for (int i = 1; i < MIRQ_INF_MAX_SECTIONS; ++i) {
        ASSERT_EQ(sections.ParseLine("[s]\n"), 0);
    }
    EXPECT_EQ(sections.ParseLine("[one too many]\n"), 1);
    EXPECT_EQ(sections.GetSectionCount(), MIRQ_INF_MAX_SECTIONS);

    CMirqInf texts;
    std::string longKey(600, 'k');
    texts.SetString(longKey.c_str(), std::string(700, 'v').c_str());
    char small[8];
    EXPECT_TRUE(texts.GetString(small, std::string(511, 'k').c_str(), sizeof(small)));
    EXPECT_STREQ(small, "vvvvvvv");
}
