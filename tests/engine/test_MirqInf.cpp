/*
 * Tests CMirqInf, a reader and writer of INI-style settings files, through its line parser, typed
 * getters and setters, section choice, and Load and Save. The cases require that Load keeps every
 * line, readable or not, so Save writes the file back byte for byte, changing only a set value or
 * adding one line. Getters and setters see only the held items of the current section. Damaged or
 * refused lines are reported in the message text with their line number. Save writes a ".tmp" file
 * beside the target first and leaves the old file whole on every failure tested. Each test works
 * in a fresh folder made by the zvtest helpers.
 */
#include "MirqInf.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// result is ParseLine's return. It is 0 for a stored item, a header or a ';' comment line, 1 for
// an empty line or a header missing its ']', and -1 for blanks only, a line without '=', or null.
struct ParseCase {
    const char* line;
    int result;
    const char* key;    // stored key, or null when no item is stored
    const char* value;
};

// Nothing is trimmed: "WIDTH = 800" stores the key "WIDTH " and the value " 800".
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

// expected is checked only when ok is true; otherwise the output must keep its sentinel and the
// message must equal why.
struct IntCase {
    const char* value;
    bool ok;
    int32_t expected;
    const char* why;  // the message of a value that is no number
};

const char kNotDigits[] = "アイテム[N]は数字以外の文字が使用されています。";
const char kPast32Bits[] = "アイテム[N]の値は32ビットの整数に収まりません。";

// "", "-" and "+" all read as 0 and succeed. Leading zeros do not count toward the limit, so 24
// characters can still give INT32_MAX. " 1" fails because a blank is not a digit. A non-digit is
// reported before the size, as "99999999999x" shows.
const IntCase kIntCases[] = {
    { "", true, 0, nullptr },
    { "-", true, 0, nullptr },
    { "+", true, 0, nullptr },
    { "+12", true, 12, nullptr },
    { "-7", true, -7, nullptr },
    { "800", true, 800, nullptr },
    { "12a", false, 0, kNotDigits },
    { "0x10", false, 0, kNotDigits },
    { " 1", false, 0, kNotDigits },
    { "2147483647", true, 2147483647, nullptr },
    { "-2147483648", true, INT32_MIN, nullptr },
    { "-0", true, 0, nullptr },
    { "000000000000002147483647", true, 2147483647, nullptr },
    // Past 32 bits a value is no number: it never wraps.
    { "2147483648", false, 0, kPast32Bits },
    { "-2147483649", false, 0, kPast32Bits },
    { "4294967296", false, 0, kPast32Bits },
    { "99999999999", false, 0, kPast32Bits },
    { "+99999999999999999999999999", false, 0, kPast32Bits },
    { "99999999999x", false, 0, kNotDigits },  // not digits, whatever its size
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

// Builds the message Load leaves for a line it cannot parse. text is that line with its end shown
// as "\n" whatever the file used, or with no end when the line had none.
std::string ParseMessage(const std::string& file, int line, const std::string& text)
{
    return "ファイル[" + file + "]を解析出来ません。。" + std::to_string(line) + "行目:" + text;
}

// Builds the message for a line that Load kept but refused; why is the reason, prefixed by the
// line number.
std::string RefusedMessage(const std::string& file, int line, const std::string& why)
{
    return "ファイル[" + file + "]の" + std::to_string(line) + "行目の" + why + "使われず、そのまま保存されます。";
}

} // namespace

TEST(MirqInf, ParseLineCases)
{
    // A fresh object per case, so an entry count of 1 means this line alone stored the item.
    for (const ParseCase& c : kParseCases) {
        CMirqInf inf;
        EXPECT_EQ(inf.ParseLine(c.line), c.result) << c.line;
        if (c.key) {
            ASSERT_EQ(inf.GetEntryCount(), 1) << c.line;
            // The "untouched" sentinel shows that GetString overwrote the buffer with the stored
            // value.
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
    // The header opens section 1, after the implicit section 0 that exists before any header, and
    // the "K=1" after ']' is dropped.
    EXPECT_EQ(inf.ParseLine("[Main]K=1\n"), 0);
    EXPECT_EQ(inf.GetSectionCount(), 2);
    EXPECT_EQ(inf.GetCurrentSection(), 1);
    EXPECT_EQ(inf.GetEntryCount(), 0);  // a header never carries an item
}

TEST(MirqInf, GetIntCases)
{
    for (const IntCase& c : kIntCases) {
        CMirqInf inf;
        // Each value is parsed as the line "N=value" and read back; the 12345 sentinel shows that
        // a failed GetInt writes nothing.
        std::string line = std::string("N=") + c.value + "\n";
        ASSERT_EQ(inf.ParseLine(line.c_str()), 0);
        int32_t out = 12345;
        EXPECT_EQ(inf.GetInt(&out, "N"), c.ok) << c.value;
        EXPECT_EQ(out, c.ok ? c.expected : 12345) << c.value;
        if (!c.ok) {
            EXPECT_STREQ(inf.GetMessageText(), c.why) << c.value;
        }
    }
    CMirqInf inf;
    int32_t out = 5;
    // A missing key fails the same way, and the message names the key.
    EXPECT_FALSE(inf.GetInt(&out, "MISSING"));
    EXPECT_EQ(out, 5);
    EXPECT_STREQ(inf.GetMessageText(), "アイテム[MISSING]が読み込めませんでした。");
}

TEST(MirqInf, OnlyTheLastSectionIsVisible)
{
    std::string dir = zvtest::FreshDir();
    // The file has section 0 holding TOP, then First and Second. Load makes Second current, so
    // only B is seen.
    zvtest::WriteFile(Path(dir, "a.ini"), "TOP=1\n[First]\nA=1\n[Second]\nB=2\n", false);
    CMirqInf inf;
    ASSERT_TRUE(inf.Load(Path(dir, "a.ini").c_str()));
    int32_t v = 0;
    EXPECT_FALSE(inf.GetInt(&v, "TOP"));
    EXPECT_FALSE(inf.GetInt(&v, "A"));
    EXPECT_TRUE(inf.GetInt(&v, "B"));
    EXPECT_EQ(v, 2);

    zvtest::WriteFile(Path(dir, "b.ini"), "TOP=3\n", false);
    // A second Load discards everything the first one read.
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

TEST(MirqInf, LongLinesAreReadWhole)
{
    std::string dir = zvtest::FreshDir();
    // A line of any length is one line: its item is refused as too long and kept, and no
    // piece of it is taken for a line of its own.
    std::string first = "K=" + std::string(1020, 'v');
    zvtest::WriteFile(Path(dir, "long.ini"), first + "REST=9\nOK=1\n", false);
    CMirqInf inf;
    EXPECT_FALSE(inf.Load(Path(dir, "long.ini").c_str()));
    EXPECT_EQ(std::string(inf.GetMessageText()),
              RefusedMessage(Path(dir, "long.ini"), 1, "アイテムは511文字を超えています。"));
    // The 1 is OK alone; the refused K is neither counted nor readable.
    EXPECT_EQ(inf.GetEntryCount(), 1);
    char out[MIRQ_INF_TEXT];
    EXPECT_FALSE(inf.GetString(out, "K"));
    int32_t v = 0;
    EXPECT_FALSE(inf.GetInt(&v, "REST"));
    EXPECT_TRUE(inf.GetInt(&v, "OK"));
    // The refused line is written back exactly as read.
    ASSERT_TRUE(inf.Save(Path(dir, "long.ini").c_str()));
    EXPECT_EQ(zvtest::ReadFile(Path(dir, "long.ini"), false), first + "REST=9\nOK=1\n");
}

TEST(MirqInf, SaveToUncreatableFileFails)
{
    std::string dir = zvtest::FreshDir();
    CMirqInf inf;
    std::string path = Path(dir, "no/such/dir.ini");
    // The folders "no/such" do not exist, and the message names the ".tmp" path, because Save
    // opens a temporary file beside the target first.
    EXPECT_FALSE(inf.Save(path.c_str()));
    EXPECT_EQ(std::string(inf.GetMessageText()), "ファイル[" + path + ".tmp]が開けません。元のファイル[" + path + "]はそのままです。");
}

// No limit on items or sections; keys and values of 512 bytes or more are not held.
TEST(MirqInf, ItemsHaveNoLimitAndTextsHaveTheirs)
{
    CMirqInf inf;
    // 300 items in one section show there is no fixed cap on items.
    for (int i = 0; i < 300; ++i) {
        std::string line = "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
        ASSERT_EQ(inf.ParseLine(line.c_str()), 0);
    }
    EXPECT_EQ(inf.GetEntryCount(), 300);
    int32_t v = 0;
    EXPECT_TRUE(inf.GetInt(&v, "K299"));
    EXPECT_EQ(v, 299);
    // SetInt returns true only when the key was already there. For a new key it returns false, yet
    // still adds the item, so EXTRA becomes readable and the count reaches 301.
    EXPECT_TRUE(inf.SetInt("K200", 7));
    EXPECT_FALSE(inf.SetInt("EXTRA", 1));
    EXPECT_TRUE(inf.GetInt(&v, "EXTRA"));
    EXPECT_EQ(inf.GetEntryCount(), 301);

    // Past 511 a header used to be dropped, its items merged into the section before; a
    // name is held whole.
    CMirqInf sections;
    // 599 headers plus the long one make 600 headers. With section 0 that is 601 sections, and the
    // last, a 700-character name, is current.
    for (int i = 1; i < 600; ++i) {
        ASSERT_EQ(sections.ParseLine("[s]\n"), 0);
    }
    std::string longName = "[" + std::string(700, 'n') + "]\n";
    EXPECT_EQ(sections.ParseLine(longName.c_str()), 0);
    EXPECT_EQ(sections.GetSectionCount(), 601);
    EXPECT_EQ(sections.GetCurrentSection(), 600);

    CMirqInf texts;
    // A key or a value of 512 bytes is refused and adds nothing; 511 bytes is the longest that is
    // held.
    EXPECT_FALSE(texts.SetString(std::string(512, 'k').c_str(), "v"));
    EXPECT_FALSE(texts.SetString("K", std::string(512, 'v').c_str()));
    EXPECT_EQ(texts.GetEntryCount(), 0);
    std::string longKey(511, 'k');
    texts.SetString(longKey.c_str(), std::string(511, 'v').c_str());
    char small[8];
    // An 8-byte buffer gets 7 characters and the terminator, and GetString still reports success.
    EXPECT_TRUE(texts.GetString(small, longKey.c_str(), sizeof(small)));
    EXPECT_STREQ(small, "vvvvvvv");
}

// Whatever a file holds, Load then Save writes back its bytes as they were read, and the
// getters see what they saw before every line was kept.
TEST(MirqInf, LoadThenSaveWritesEveryByteBack)
{
    const std::string longPiece(1022, 'x');
    const std::string longValue(1100, 'v');
    std::string noEquals;
    for (int i = 0; i < 39; ++i) {
        noEquals += "line " + std::to_string(i) + " of notes\n";
    }
    struct Case {
        const char* name;
        std::string text;
        bool whole;           // Load's result
        std::string message;  // with the file's name for %s; empty: none
        const char* key;      // a key the game then reads, and its value
        int32_t value;
    };
    // A placeholder for the path, swapped in below for each case, so messages can be written
    // before the folder exists.
    const std::string file = "%s";
    const Case cases[] = {
        { "comments and blank lines", "; made by hand\n\nWIDTH=800\n;\n\nSE=12\n", true, "", "SE", 12 },
        { "a # comment", "WIDTH=800\n# note\nSE=12\n", false, ParseMessage(file, 2, "# note\n"), "SE", 12 },
        { "spaces only, twice", "WIDTH=800\n   \nSE=12\n \t\nMUSIC=3", false, ParseMessage(file, 2, "   \n"),
          "MUSIC", 3 },
        { "39 lines without =", "WIDTH=800\n" + noEquals + "SE=12\n", false,
          ParseMessage(file, 2, "line 0 of notes\n"), "SE", 12 },
        { "a line of 1.5 MB without =", "WIDTH=800\n" + std::string(1536 * 1024, 'n') + "\r\nSE=12\r\n", false,
          ParseMessage(file, 2, std::string(1536 * 1024, 'n') + "\n"), "SE", 12 },
        { "a long line", "WIDTH=800\n" + longPiece + "yy\nSE=12\n", false,
          ParseMessage(file, 2, longPiece + "yy\n"), "SE", 12 },
        { "a long item", "NAMEENTRY=" + longValue + "\nSE=12\n", false,
          RefusedMessage(file, 1, "アイテムは511文字を超えています。"), "SE", 12 },
        { "unknown keys and sections", "WIDTH=800\nODD=x y\n[Extra]\n[More]\nSE=12\nZ=\n", true, "", "SE", 12 },
        { "header tails", "[S]x\n[T] ; mine\nSE=12\n", true, "", "SE", 12 },
        { "130 items", Items(0, 129), true, "", "K129", 129 },
        { "130 items over two sections", Items(0, 99) + "[S]\n" + Items(100, 129) + "[T]\nX=1\n", true, "", "X", 1 },
        { "a bad line, then 129 items", "bad\n" + Items(0, 128) + "  \n", false, ParseMessage(file, 1, "bad\n"),
          "K100", 100 },
        { "CR LF, LF and CR mixed, no end at the end", "A=1\r\nB=2\nC=3\r\r\nD=4", true, "", "D", 4 },
        { "a byte order mark and CR LF", "\xef\xbb\xbf; mine\r\nSE=12\r\n", true, "", "SE", 12 },
        { "only a byte order mark", "\xef\xbb\xbf", true, "", nullptr, 0 },
        { "an empty file", "", true, "", nullptr, 0 },
        { "0x1A at the end", "SE=12\n\x1a", false, ParseMessage(file, 2, "\x1a"), "SE", 12 },
        { "one NUL in a value", std::string("A=\0\nSE=12\n", 10), false,
          RefusedMessage(file, 1, "アイテムはNUL文字を含んでいます。"), "SE", 12 },
    };
    std::string dir = zvtest::FreshDir();
    for (const Case& c : cases) {
        std::string in = Path(dir, "VRKT.ini");
        zvtest::WriteFile(in, c.text);
        CMirqInf inf;
        EXPECT_EQ(inf.Load(in.c_str()), c.whole) << c.name;
        std::string message = c.message;
        // Replaces every occurrence of the placeholder with this case's path.
        for (size_t at; (at = message.find(file)) != std::string::npos;) {
            message.replace(at, file.size(), in);
        }
        // The message buffer holds MIRQ_INF_MESSAGE - 1 characters, so the expected text is cut to
        // that length; this is what matters for the 1.5 MB line.
        message.resize(std::min(message.size(), static_cast<size_t>(MIRQ_INF_MESSAGE - 1)));  // the text's room
        EXPECT_EQ(std::string(inf.GetMessageText()), message) << c.name;
        if (c.key) {
            int32_t v = -1;
            EXPECT_TRUE(inf.GetInt(&v, c.key)) << c.name;
            EXPECT_EQ(v, c.value) << c.name;
        }
        ASSERT_TRUE(inf.Save(in.c_str())) << c.name;
        // Save must reproduce the input exactly, whether or not Load succeeded.
        EXPECT_TRUE(zvtest::ReadFile(in) == c.text) << c.name;
    }
}

namespace {

#ifdef _WIN32
// The line end a new item gets when the file offers none, as in an empty file or one holding only
// a byte order mark.
const std::string kNewLineEnd = "\r\n";
#else
const std::string kNewLineEnd = "\n";
#endif

} // namespace

// A setter rewrites the value bytes of the item the getters see, or adds one line in the
// current section; nothing else of the file changes.
TEST(MirqInf, ASetterChangesOnlyItsValueOrAddsOneLine)
{
    const std::string longValue = "MUSIC=" + std::string(600, 'm');
    struct Case {
        const char* name;
        std::string text;
        const char* key;
        const char* value;
        bool existed;       // the setter's result
        std::string saved;
    };
    // A new item goes after the last item line of the current section, before any trailing
    // comments or blank lines. It copies the file's first line end. When the last line has no end,
    // the separator comes before the new item, which also ends without one. A key or value that a
    // line could not hold is rejected and the file stays as it was.
    const Case cases[] = {
        { "a value in a CR LF file", "; mine\r\nSE=12\r\nMUSIC=3\r\n", "SE", "7", true, "; mine\r\nSE=7\r\nMUSIC=3\r\n" },
        { "a value on the last line, without an end", "SE=12\nMUSIC=3", "MUSIC", "15", true, "SE=12\nMUSIC=15" },
        { "an empty value", "SE=\n", "SE", "-2147483648", true, "SE=-2147483648\n" },
        { "a value to empty", "NAMEENTRY=ACE\r\n", "NAMEENTRY", "", true, "NAMEENTRY=\r\n" },
        { "the first of two", "SE=1\nSE=2\n", "SE", "3", true, "SE=3\nSE=2\n" },
        { "a key with blanks is its own", "SE =1\n", "SE", "3", false, "SE =1\nSE=3\n" },
        { "a new key after the last item, before a comment", "A=1\r\n; end of mine\r\n\r\n", "SE", "5", false,
          "A=1\r\nSE=5\r\n; end of mine\r\n\r\n" },
        { "a new key after a last line without an end", "A=1\rB=2", "SE", "5", false, "A=1\rB=2\rSE=5" },
        { "a new key in the current section", "[A]\nSE=1\n[B]\nX=1\n[C]\n", "MUSIC", "4", false,
          "[A]\nSE=1\n[B]\nX=1\nMUSIC=4\n[C]\n" },
        { "a key in another section stays there", "SE=1\n[B]\nX=1\n", "SE", "4", false, "SE=1\n[B]\nX=1\nSE=4\n" },
        { "a refused item stays, unseen", longValue + "\n", "MUSIC", "4", false, longValue + "\nMUSIC=4\n" },
        { "a section of one header", "[A]\nX=1\n[B]\n", "X", "2", true, "[A]\nX=2\n[B]\n" },
        { "the file's first line end", "; a\r\n; b\nA=1", "SE", "5", false, "; a\r\n; b\nA=1\r\nSE=5" },
        { "a new key in an empty file", "", "SE", "5", false, "SE=5" + kNewLineEnd },
        { "after the byte order mark", "\xef\xbb\xbf", "SE", "5", false, "\xef\xbb\xbfSE=5" + kNewLineEnd },
        // What no line could hold is not set.
        { "a value with a line end", "SE=1\n", "SE", "2\nDEBUG=1", false, "SE=1\n" },
        { "a value with a CR", "SE=1\n", "SE", "2\r", false, "SE=1\n" },
        { "a key with =", "SE=1\n", "A=B", "1", false, "SE=1\n" },
        { "a key that starts a header", "SE=1\n", "[A]", "1", false, "SE=1\n" },
        { "a key with a line end", "SE=1\n", "X\nY", "1", false, "SE=1\n" },
    };
    std::string dir = zvtest::FreshDir();
    std::string path = Path(dir, "VRKT.ini");
    for (const Case& c : cases) {
        zvtest::WriteFile(path, c.text);
        CMirqInf inf;
        // Load's result is ignored because some files hold a refused line, which makes Load return
        // false.
        inf.Load(path.c_str());
        EXPECT_EQ(inf.SetString(c.key, c.value), c.existed) << c.name;
        ASSERT_TRUE(inf.Save(path.c_str())) << c.name;
        EXPECT_EQ(zvtest::ReadFile(path), c.saved) << c.name;
    }
}

// Sections a player adds before or after the keys a caller reads do not hide them: the
// section that holds the most of them is chosen, of equals the last.
TEST(MirqInf, SelectSectionTakesTheSectionWithTheMostKeys)
{
    const char* const keys[] = { "WIDTH", "SE", "MUSIC" };
    struct Case {
        const char* name;
        std::string text;
        int current;
    };
    // "a key twice counts once": section 0 holds SE three times, scoring 1, while B holds WIDTH
    // and MUSIC, scoring 2, so B (1) wins. "of equals, the last": A and B score 1 each and C
    // scores 0, so B (2) wins.
    const Case cases[] = {
        { "a section after the keys", "WIDTH=1\nSE=2\n[notes]\nauthor=me\n", 0 },
        { "a section before them", "[mine]\nfoo=1\n[VRKT]\nWIDTH=1\nSE=2\n", 2 },
        { "one before and one after", "[mine]\nSE=9\n[VRKT]\nWIDTH=1\nSE=2\n[notes]\nMUSIC=4\n", 2 },
        { "a key twice counts once", "SE=1\nSE=2\nSE=3\n[B]\nWIDTH=1\nMUSIC=2\n", 1 },
        { "of equals, the last", "[A]\nSE=1\n[B]\nMUSIC=2\n[C]\nx=1\n", 2 },
        { "refused items count for nothing", "WIDTH=1\n[B]\nSE=" + std::string(600, '1') + "\nMUSIC=" +
          std::string(600, '2') + "\n", 0 },
        { "none of the keys: as Load left it", "[A]\nx=1\n[B]\n", 1 },
    };
    std::string dir = zvtest::FreshDir();
    std::string path = Path(dir, "VRKT.ini");
    for (const Case& c : cases) {
        zvtest::WriteFile(path, c.text, false);
        CMirqInf inf;
        inf.Load(path.c_str());
        inf.SelectSection(keys, 3);
        EXPECT_EQ(inf.GetCurrentSection(), c.current) << c.name;
    }
}

// A file that is not text is not read, and Save never replaces it; one NUL is a damaged line.
TEST(MirqInf, AFileThatIsNotTextIsNeverWritten)
{
    // Widens each byte to two, with the NUL after it for little-endian and before it for
    // big-endian, enough for the ASCII settings text.
    auto utf16 = [](const std::string& text, bool big) {
        std::string out;
        for (char c : text) {
            out += big ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        }
        return out;
    };
    const std::string settings = "WIDTH=800\r\nSE=12\r\n";
    struct Case {
        const char* name;
        std::string text;
        bool isText;  // read as text
    };
    // NULs on two separate lines make a file non-text, whereas three NULs within one line still
    // leave it text, with that line refused.
    const Case cases[] = {
        { "UTF-16 LE with its mark", "\xff\xfe" + utf16(settings, false), false },
        { "UTF-16 BE with its mark", "\xfe\xff" + utf16(settings, true), false },
        { "UTF-16 without a mark", utf16(settings, false), false },
        { "UTF-32 LE with its mark", std::string("\xff\xfe\0\0W\0\0\0", 8), false },
        { "a mark alone", "\xff\xfe", false },
        { "NULs on two lines", std::string("A=\0\nSE=12\nB=\0\n", 14), false },
        { "a NUL on one line", std::string("A=\0\0\0\nSE=12\n", 12), true },
    };
    std::string dir = zvtest::FreshDir();
    std::string path = Path(dir, "VRKT.ini");
    for (const Case& c : cases) {
        zvtest::WriteFile(path, c.text);
        CMirqInf inf;
        // Every case fails to load: the non-text files are not read, and the text file holds a
        // refused line.
        EXPECT_FALSE(inf.Load(path.c_str())) << c.name;
        // KeepsFile is true exactly for the files not read as text.
        EXPECT_EQ(inf.KeepsFile(), !c.isText) << c.name;
        int32_t v = 0;
        EXPECT_EQ(inf.GetInt(&v, "SE"), c.isText) << c.name;
        inf.SetInt("SE", 5);
        // For a non-text file, Save refuses even after a setter, leaves the bytes as they were and
        // makes no ".tmp" file.
        EXPECT_EQ(inf.Save(path.c_str()), c.isText) << c.name;
        if (!c.isText) {
            EXPECT_EQ(std::string(inf.GetMessageText()),
                      "ファイル[" + path + "]は読めなかったので書き込みません。元のファイルはそのままです。")
                << c.name;
            EXPECT_TRUE(zvtest::ReadFile(path) == c.text) << c.name;
            EXPECT_FALSE(zvtest::FileExists(path + ".tmp")) << c.name;
        }
    }
    CMirqInf inf;
    zvtest::WriteFile(path, "\xff\xfe" + utf16(settings, false));
    EXPECT_FALSE(inf.Load(path.c_str()));
    EXPECT_EQ(std::string(inf.GetMessageText()),
              "ファイル[" + path + "]はテキストではありません（UTF-16か、NUL文字が複数の行にあります）。使われず、保存もされません。");
    // No entry is taken from the UTF-16 file, even though its bytes spell out the settings.
    EXPECT_EQ(inf.GetEntryCount(), 0);
}

// A file that is there but cannot be read (here a folder of its name) is not replaced; one
// that is not there is made.
TEST(MirqInf, AFileThatCannotBeReadIsNotReplaced)
{
    std::string dir = zvtest::FreshDir();
    std::string path = Path(dir, "VRKT.ini");
    // A folder at the file's path exists but cannot be opened as a file.
    std::filesystem::create_directory(path);
    CMirqInf inf;
    EXPECT_FALSE(inf.Load(path.c_str()));
    // The message is the same as for a missing file; only KeepsFile tells the two apart.
    EXPECT_EQ(std::string(inf.GetMessageText()), "ファイル[" + path + "]が開けません。");
    EXPECT_TRUE(inf.KeepsFile());
    inf.SetInt("SE", 5);
    EXPECT_FALSE(inf.Save(path.c_str()));
    EXPECT_EQ(std::string(inf.GetMessageText()),
              "ファイル[" + path + "]は読めなかったので書き込みません。元のファイルはそのままです。");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(zvtest::FileExists(path + ".tmp"));

    std::string missing = Path(dir, "none.ini");
    // A missing file clears KeepsFile, even after the previous Load set it, so Save is free to
    // create the file.
    EXPECT_FALSE(inf.Load(missing.c_str()));
    EXPECT_FALSE(inf.KeepsFile());
    EXPECT_TRUE(inf.Save(missing.c_str()));
}

// The bytes as the file holds them: every line end, no end-of-file byte, the byte order mark
// of an editor, and a line's number as an editor counts it.
TEST(MirqInf, LinesEndAtCrLfLfOrCrAndEveryOtherByteIsText)
{
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // the parse message's line and text; empty: Load succeeds
        std::vector<std::pair<std::string, std::string>> items;  // visible keys and values
    };
    const Case cases[] = {
        { "CR only", "A=1\rB=2\rC=3", "", { { "A", "1" }, { "B", "2" }, { "C", "3" } } },
        { "CR LF and LF", "A=1\r\nB=2\nC=3\r\n", "", { { "A", "1" }, { "B", "2" }, { "C", "3" } } },
        { "a CR before a CR LF ends two lines", "A=1\r\r\nB=2\r", "", { { "A", "1" }, { "B", "2" } } },
        { "CR-only empty lines", "A=1\r\r\r;c\rB=2\r", "", { { "A", "1" }, { "B", "2" } } },
        { "lines counted at each end", "A=1\r\njunk\rB=2", "2行目:junk\n", { { "A", "1" }, { "B", "2" } } },
        { "a line of 0x1A", "A=1\n\x1a\nB=2\n", "2行目:\x1a\n", { { "A", "1" }, { "B", "2" } } },
        { "0x1A in a value", "A=\x1a" "1\nB=2\n", "", { { "A", "\x1a" "1" }, { "B", "2" } } },
        { "a byte order mark", "\xef\xbb\xbfMUSIC=3\nSE=5\n", "", { { "MUSIC", "3" }, { "SE", "5" } } },
        { "a byte order mark before a header", "\xef\xbb\xbf[Config]\r\nSE=5\r\n", "", { { "SE", "5" } } },
        { "a byte order mark further on is text", "A=1\n\xef\xbb\xbf" "B=2\n", "",
          { { "A", "1" }, { "\xef\xbb\xbf" "B", "2" } } },
        { "only a byte order mark", "\xef\xbb\xbf", "", {} },
    };
    std::string dir = zvtest::FreshDir();
    std::string path = Path(dir, "VRKT.ini");
    for (const Case& c : cases) {
        zvtest::WriteFile(path, c.text);
        CMirqInf inf;
        EXPECT_EQ(inf.Load(path.c_str()), c.message.empty()) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(std::string(inf.GetMessageText()), "ファイル[" + path + "]を解析出来ません。。" + c.message)
                << c.name;
        }
        // The count equals the visible items, so blank and comment lines store nothing.
        EXPECT_EQ(inf.GetEntryCount(), static_cast<int>(c.items.size())) << c.name;
        for (const auto& item : c.items) {
            char out[MIRQ_INF_TEXT] = "";
            EXPECT_TRUE(inf.GetString(out, item.first.c_str())) << c.name << ": " << item.first;
            EXPECT_EQ(std::string(out), item.second) << c.name << ": " << item.first;
        }
    }
}

// Lines the entries cannot hold are refused, told with their line, unseen by the getters and
// the setters, and written back as they were, where they were.
TEST(MirqInf, LinesTheEntriesCannotHoldAreKeptWhereTheyStood)
{
    // nul is built with its length so the NUL survives inside the std::string. longValue's 600
    // bytes and longKey's 512 bytes both pass the 511-byte limit.
    const std::string nul("NAMEENTRY=AC\0E", 14);
    const std::string longValue = "MEMO=" + std::string(600, 'v');
    const std::string longKey = std::string(512, 'k') + "=1";
    struct Case {
        const char* name;
        std::string text;
        std::string why;        // the refused message's line and reason; empty: none
        const char* unseen;     // a key the getters do not see, or null
    };
    const Case cases[] = {
        { "a NUL in a value", "A=1\n" + nul + "\nB=2\n", "2行目のアイテムはNUL文字を含んでいます。", "NAMEENTRY" },
        { "a NUL in a key", std::string("A=1\nB\0C=3\nB=2\n", 14), "2行目のアイテムはNUL文字を含んでいます。", nullptr },
        { "a value of 512 characters", "A=1\nB=2\n" + longValue + "\n", "3行目のアイテムは511文字を超えています。", "MEMO" },
        { "a key of 512 characters", longKey + "\nA=1\nB=2\n", "1行目のアイテムは511文字を超えています。", nullptr },
        { "511 characters fit", "A=1\nMEMO=" + std::string(511, 'v') + "\nB=2\n", "", nullptr },
        { "a header without its bracket", "A=1\n[Config\nB=2\n", "", nullptr },
        { "the first refused line is told", "A=1\n" + longValue + "\n" + nul + "\nB=2\n",
          "2行目のアイテムは511文字を超えています。", "NAMEENTRY" },
    };
    std::string dir = zvtest::FreshDir();
    std::string path = Path(dir, "VRKT.ini");
    for (const Case& c : cases) {
        zvtest::WriteFile(path, c.text, false);
        CMirqInf inf;
        EXPECT_EQ(inf.Load(path.c_str()), c.why.empty()) << c.name;
        if (!c.why.empty()) {
            EXPECT_EQ(std::string(inf.GetMessageText()),
                      "ファイル[" + path + "]の" + c.why + "使われず、そのまま保存されます。")
                << c.name;
        }
        int32_t v = 0;
        // A and B, on either side of each refused line, are still read.
        EXPECT_TRUE(inf.GetInt(&v, "A")) << c.name;
        EXPECT_TRUE(inf.GetInt(&v, "B")) << c.name;
        if (c.unseen) {
            char out[MIRQ_INF_TEXT];
            EXPECT_FALSE(inf.GetString(out, c.unseen)) << c.name;
            // HasItem finds a refused key even though GetString does not.
            EXPECT_TRUE(inf.HasItem(c.unseen)) << c.name;
        }
        EXPECT_TRUE(inf.SetInt("A", 5)) << c.name;
        // B is set to the value it already holds, so only A's line differs from the input.
        EXPECT_TRUE(inf.SetInt("B", 2)) << c.name;
        ASSERT_TRUE(inf.Save(path.c_str())) << c.name;
        std::string saved = c.text;
        // The expected file is the input with its first "A=1" changed, and every refused line is
        // still in place.
        saved.replace(saved.find("A=1"), 3, "A=5");
        EXPECT_EQ(zvtest::ReadFile(path, false), saved) << c.name;
    }
}

// Sections have no limit: every header of the file is written back, and the items after
// the 512th header stay in their own section.
TEST(MirqInf, SectionsPastFiveHundredAreKept)
{
    std::string text;
    for (int i = 1; i <= 600; ++i) {
        text += "[s" + std::to_string(i) + "]\n";
    }
    // 600 short headers and one of 600 characters; with section 0 that is 602 sections.
    text += "[" + std::string(600, 'n') + "]\nMUSIC=3\n";
    std::string dir = zvtest::FreshDir();
    std::string path = Path(dir, "VRKT.ini");
    zvtest::WriteFile(path, text, false);
    CMirqInf inf;
    ASSERT_TRUE(inf.Load(path.c_str()));
    EXPECT_EQ(inf.GetSectionCount(), 602);
    // The long header is current because it holds MUSIC.
    EXPECT_EQ(inf.GetCurrentSection(), 601);
    int32_t v = 0;
    EXPECT_TRUE(inf.GetInt(&v, "MUSIC"));
    EXPECT_EQ(v, 3);
    ASSERT_TRUE(inf.Save(path.c_str()));
    EXPECT_EQ(zvtest::ReadFile(path, false), text);
}

// The current section after a load: the last header's, unless it holds no item.
TEST(MirqInf, AHeaderWithNoItemsDoesNotHideTheItemsBeforeIt)
{
    struct Case {
        const char* name;
        std::string text;
        int current;
        const char* key;  // a key then seen, or null
        std::string saved;  // after SetInt(key, 9), or (no key) SetInt("NEW", 1)
    };
    // After Load, the current section is the last one holding any item line, refused ones
    // included, so "a section of refused items only" gives B (2). Empty trailing headers are
    // passed over. When no section holds an item, the last header is current.
    const Case cases[] = {
        { "a stray header at the end", "[Config]\nMUSIC=3\n[x]\n", 1, "MUSIC", "[Config]\nMUSIC=9\n[x]\n" },
        { "a header after unnamed items", "MUSIC=3\n[x]\n", 0, "MUSIC", "MUSIC=9\n[x]\n" },
        { "two stray headers", "[A]\nMUSIC=3\n[x]\n[y]\n", 1, "MUSIC", "[A]\nMUSIC=9\n[x]\n[y]\n" },
        { "a section of refused items only", "[A]\nMUSIC=3\n[B]\nMEMO=" + std::string(600, 'm') + "\n", 2,
          nullptr, "[A]\nMUSIC=3\n[B]\nMEMO=" + std::string(600, 'm') + "\nNEW=1\n" },
        { "headers only: the last", "[A]\n[B]\n", 2, nullptr, "[A]\n[B]\nNEW=1\n" },
        { "the last header holds items", "[A]\nMUSIC=3\n[B]\nMUSIC=5\n", 2, "MUSIC",
          "[A]\nMUSIC=3\n[B]\nMUSIC=9\n" },
    };
    std::string dir = zvtest::FreshDir();
    std::string path = Path(dir, "VRKT.ini");
    for (const Case& c : cases) {
        zvtest::WriteFile(path, c.text, false);
        CMirqInf inf;
        inf.Load(path.c_str());
        EXPECT_EQ(inf.GetCurrentSection(), c.current) << c.name;
        if (c.key) {
            int32_t v = 0;
            EXPECT_TRUE(inf.GetInt(&v, c.key)) << c.name;
            EXPECT_TRUE(inf.SetInt(c.key, 9)) << c.name;
        } else {
            // NEW is absent everywhere, so SetInt returns false while appending it at the end of
            // the current section.
            EXPECT_FALSE(inf.SetInt("NEW", 1)) << c.name;
        }
        ASSERT_TRUE(inf.Save(path.c_str())) << c.name;
        EXPECT_EQ(zvtest::ReadFile(path, false), c.saved) << c.name;
    }
}

TEST(MirqInf, HasItemSeesEverySectionAndTheRefusedItems)
{
    std::string dir = zvtest::FreshDir();
    std::string path = Path(dir, "VRKT.ini");
    // The final "[C" lacks its ']' and is no item. MEMO is refused, and SE holds text that is not
    // a number.
    zvtest::WriteFile(path, "TOP=1\n[A]\nMEMO=" + std::string(600, 'm') + "\n[B]\nSE=five\n[C\n", false);
    CMirqInf inf;
    inf.Load(path.c_str());
    for (const char* key : { "TOP", "MEMO", "SE" }) {
        EXPECT_TRUE(inf.HasItem(key)) << key;
    }
    // "SE=five" fails because HasItem matches keys, not whole lines.
    for (const char* key : { "MUSIC", "[C", "", "SE=five" }) {
        EXPECT_FALSE(inf.HasItem(key)) << key;
    }
}

TEST(MirqInf, SaveReplacesTheFileAndLeavesNoTemporaryFile)
{
    std::string dir = zvtest::FreshDir();
    std::string path = Path(dir, "VRKT.ini");
    zvtest::WriteFile(path, "SE=1\n", false);
    // A leftover ".tmp" file must be overwritten by the save and then removed.
    zvtest::WriteFile(path + ".tmp", "left by a run that was killed\n", false);
    CMirqInf inf;
    ASSERT_TRUE(inf.Load(path.c_str()));
    inf.SetInt("SE", 2);
    ASSERT_TRUE(inf.Save(path.c_str()));
    EXPECT_EQ(zvtest::ReadFile(path, false), "SE=2\n");
    EXPECT_FALSE(zvtest::FileExists(path + ".tmp"));
    // Saving to a new path creates the file and leaves no temporary file there either.
    ASSERT_TRUE(inf.Save(Path(dir, "new.ini").c_str()));  // a file that was not there
    EXPECT_EQ(zvtest::ReadFile(Path(dir, "new.ini"), false), "SE=2\n");
    EXPECT_FALSE(zvtest::FileExists(Path(dir, "new.ini.tmp")));
}

namespace {

const char kOldFile[] = "SE=1\nMUSIC=2\n";

// The values index the messages array in ExpectTheOldFileWhole, so their order must match it.
enum SaveFailure { TempNotMade, TempNotWritten, FileNotReplaced };

// What a failed save leaves: the old file as it was, no temporary file of the save's, and a
// message that names the file that failed and tells that the old one is kept.
void ExpectTheOldFileWhole(const std::string& path, const char* name, SaveFailure failure)
{
    CMirqInf inf;
    ASSERT_TRUE(inf.Load(path.c_str())) << name;
    inf.SetInt("SE", 9);
    // Each item is "K", the index, '=', 400 bytes and a line end, so the new text tops 40,000
    // bytes.
    for (int i = 0; i < 100; ++i) {
        inf.SetString(("K" + std::to_string(i)).c_str(), std::string(400, 'x').c_str());
    }
    EXPECT_FALSE(inf.Save(path.c_str())) << name;
    EXPECT_EQ(zvtest::ReadFile(path, false), kOldFile) << name;
    // A ".tmp" is left only in the TempNotMade case, where it is the folder the test made; in the
    // other failures the save removes its own temporary file.
    EXPECT_EQ(zvtest::FileExists(path + ".tmp"), failure == TempNotMade) << name;
    const std::string temp = path + ".tmp";
    const std::string messages[] = {
        "ファイル[" + temp + "]が開けません。元のファイル[" + path + "]はそのままです。",
        "ファイル[" + temp + "]に書き込めません。元のファイル[" + path + "]はそのままです。",
        "ファイル[" + path + "]をファイル[" + temp + "]で置き換えられません。元のファイルはそのままです。",
    };
    EXPECT_EQ(std::string(inf.GetMessageText()), messages[failure]) << name;
}

} // namespace

TEST(MirqInf, ASaveThatFailsLeavesTheOldFileWhole)
{
    std::string dir = zvtest::FreshDir();
    std::string path = Path(dir, "VRKT.ini");

    // The temporary file cannot be made: a folder of its name is in the way.
    zvtest::WriteFile(path, kOldFile, false);
    // A folder named like the temporary file makes opening it fail.
    std::filesystem::create_directory(path + ".tmp");
    ExpectTheOldFileWhole(path, "no temporary file", TempNotMade);  // the folder stays
    // Removed so the next failure starts from a clear ".tmp" path.
    std::filesystem::remove(path + ".tmp");

#ifdef _WIN32
    // A read-only file is not replaced.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    // The read-only attribute makes the final replace fail after the temporary file is fully
    // written.
    ExpectTheOldFileWhole(path, "read-only", FileNotReplaced);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The file is in use by a program that lets no one delete it.
    HANDLE open = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Opened without FILE_SHARE_DELETE, so the file cannot be removed or replaced while the handle
    // is open.
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    ExpectTheOldFileWhole(path, "in use", FileNotReplaced);
    CloseHandle(open);
#else
    // The disk is full: the temporary file's writes reach a device that takes no byte.
    std::filesystem::create_symlink("/dev/full", path + ".tmp");
    // The link opens normally, but every write through it to /dev/full fails for lack of space.
    ExpectTheOldFileWhole(path, "disk full", TempNotWritten);
    // The failed save removed the link, not the device it pointed to.
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
#endif
}

namespace {

// A save whose process is killed after the temporary file is written, before the replace.
class CKilledBeforeTheReplace : public CMirqInf {
protected:
    // Kills the process at the point where Save moves the temporary file into place, after it has
    // been written. std::abort runs only if the kill returns.
    bool MoveIntoPlace(const char*, const char*) override
    {
#ifdef _WIN32
        TerminateProcess(GetCurrentProcess(), 3);
#else
        kill(getpid(), SIGKILL);
#endif
        std::abort();
    }
};

} // namespace

TEST(MirqInfDeathTest, ASaveKilledBeforeTheReplaceLeavesTheOldFileWhole)
{
    std::string dir = zvtest::FreshDir();
    std::string path = Path(dir, "VRKT.ini");
    zvtest::WriteFile(path, kOldFile, false);
    // EXPECT_EXIT runs this block in a child process, so the files are checked here afterwards.
    EXPECT_EXIT(
        {
            CKilledBeforeTheReplace inf;
            inf.Load(path.c_str());
            inf.SetInt("SE", 9);
            inf.Save(path.c_str());
        },
#ifdef _WIN32
        ::testing::ExitedWithCode(3),
#else
        ::testing::KilledBySignal(SIGKILL),
#endif
        "");
    // The target still holds its old text.
    EXPECT_EQ(zvtest::ReadFile(path, false), kOldFile);
    EXPECT_EQ(zvtest::ReadFile(path + ".tmp", false), "SE=9\nMUSIC=2\n");  // written whole, not yet in place
    // The next start reads the old file, and its save replaces the leftover.
    CMirqInf inf;
    // A fresh object reads the old file; its Save overwrites the leftover temporary file and
    // removes it, and with nothing set the file is unchanged.
    ASSERT_TRUE(inf.Load(path.c_str()));
    ASSERT_TRUE(inf.Save(path.c_str()));
    EXPECT_EQ(zvtest::ReadFile(path, false), kOldFile);
    EXPECT_FALSE(zvtest::FileExists(path + ".tmp"));
}
