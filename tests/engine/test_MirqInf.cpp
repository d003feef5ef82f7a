#include "MirqInf.h"
#include "support/TestSupport.h"

#include <algorithm>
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

// "K<first>=<first>\n" up to K<last>.
std::string Items(int first, int last)
{
    std::string text;
    for (int i = first; i <= last; ++i) {
        text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    }
    return text;
}

std::string ParseMessage(const std::string& file, int line, const std::string& text)
{
    return "ファイル[" + file + "]を解析出来ません。。" + std::to_string(line) + "行目:" + text;
}

std::string UnheldMessage(const std::string& file, int line)
{
    return "ファイル[" + file + "]のアイテムが128個を超えています。" + std::to_string(line) +
           "行目以降のアイテムは使われず、そのまま保存されます。";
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
    EXPECT_TRUE(inf.GetInt(&v, "B"));  // read on past the line
    EXPECT_EQ(v, 2);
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

// Settings files as a player may leave them, read and written back as the game does at exit:
// every item of the file is written back, whatever lines sit between them.
TEST(MirqInf, SettingsFilesReadAndWrittenBackKeepEveryItem)
{
    const std::string longPiece(1022, 'x');
    const std::string longValue(1100, 'v');
    struct Case {
        const char* name;
        std::string text;
        bool whole;           // Load's result
        std::string message;  // with the file's name for %s; empty: none
        std::string saved;    // the file written back
        const char* key;      // a key the game then reads, and its value
        int32_t value;
    };
    const std::string file = "%s";
    const Case cases[] = {
        { "comments and blank lines", "; made by hand\n\nWIDTH=800\n;\n\nSE=12\n", true, "",
          "WIDTH=800\nSE=12\n", "SE", 12 },
        { "a # comment", "WIDTH=800\n# note\nSE=12\n", false, ParseMessage(file, 2, "# note\n"),
          "WIDTH=800\nSE=12\n", "SE", 12 },
        { "spaces only, twice", "WIDTH=800\n   \nSE=12\n \t\nMUSIC=3", false, ParseMessage(file, 2, "   \n"),
          "WIDTH=800\nSE=12\nMUSIC=3\n", "MUSIC", 3 },
        { "a long line", "WIDTH=800\n" + longPiece + "yy\nSE=12\n", false, ParseMessage(file, 2, longPiece),
          "WIDTH=800\nSE=12\n", "SE", 12 },
        { "a long item", "NAMEENTRY=" + longValue + "\nSE=12\n", false,
          ParseMessage(file, 2, std::string(1100 - 1012, 'v') + "\n"),
          "NAMEENTRY=" + std::string(511, 'v') + "\nSE=12\n", "SE", 12 },
        { "unknown keys and sections", "WIDTH=800\nODD=x y\n[Extra]\n[More]\nSE=12\nZ=\n", true, "",
          "WIDTH=800\nODD=x y\n[Extra]\n[More]\nSE=12\nZ=\n", "SE", 12 },
        { "130 items", Items(0, 129), false, UnheldMessage(file, 129), Items(0, 129), "K127", 127 },
        { "130 items over two sections", Items(0, 99) + "[S]\n" + Items(100, 129) + "[T]\nX=1\n", false,
          UnheldMessage(file, 130), Items(0, 99) + "[S]\n" + Items(100, 129) + "[T]\nX=1\n", nullptr, 0 },
        { "a bad line, then 129 items", "bad\n" + Items(0, 128) + "  \n", false,
          UnheldMessage(file, 130) + ParseMessage(file, 1, "bad\n"), Items(0, 128), "K100", 100 },
        { "129 items, then a long bad line", Items(0, 128) + longPiece + "\n", false,
          UnheldMessage(file, 129) + ParseMessage(file, 130, longPiece), Items(0, 128), "K0", 0 },
    };
    std::string dir = zvtest::FreshDir();
    for (const Case& c : cases) {
        std::string in = Path(dir, "VRKT.ini");
        zvtest::WriteFile(in, c.text, false);
        CMirqInf inf;
        EXPECT_EQ(inf.Load(in.c_str()), c.whole) << c.name;
        std::string message = c.message;
        for (size_t at; (at = message.find(file)) != std::string::npos;) {
            message.replace(at, file.size(), in);
        }
        message.resize(std::min(message.size(), static_cast<size_t>(MIRQ_INF_MESSAGE - 1)));  // the text's room
        EXPECT_EQ(std::string(inf.GetMessageText()), message) << c.name;
        if (c.key) {
            int32_t v = -1;
            EXPECT_TRUE(inf.GetInt(&v, c.key)) << c.name;
            EXPECT_EQ(v, c.value) << c.name;
        }
        ASSERT_TRUE(inf.Save(in.c_str())) << c.name;
        EXPECT_EQ(zvtest::ReadFile(in, false), c.saved) << c.name;
    }
}

// What the game does at exit with a file of more items than it holds: a setting it holds
// takes its new value, one it could not add is refused, and none of the file's is lost.
TEST(MirqInf, ItemsPastTheLimitAreWrittenBackUnchangedAndUnseen)
{
    std::string dir = zvtest::FreshDir();
    std::string in = Path(dir, "VRKT.ini");
    zvtest::WriteFile(in, "SE=12\n" + Items(1, 127) + "MUSIC=9\n", false);
    CMirqInf inf;
    EXPECT_FALSE(inf.Load(in.c_str()));
    EXPECT_EQ(inf.GetEntryCount(), MIRQ_INF_MAX_ITEMS);
    int32_t v = -1;
    EXPECT_FALSE(inf.GetInt(&v, "MUSIC"));  // not held: the caller keeps its default
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(inf.SetInt("SE", 3));
    EXPECT_FALSE(inf.SetInt("MUSIC", 0));   // refused: the file's value stays
    EXPECT_FALSE(inf.SetInt("NEW", 1));
    ASSERT_TRUE(inf.Save(in.c_str()));
    EXPECT_EQ(zvtest::ReadFile(in, false), "SE=3\n" + Items(1, 127) + "MUSIC=9\n");

    inf.Reset();  // forgets the items past the limit too
    ASSERT_TRUE(inf.Save(in.c_str()));
    EXPECT_EQ(zvtest::ReadFile(in, false), "");
}
