// The settings block read from the ini at start and written back at exit, through the game's
// own start and exit: what the run used, the file afterwards byte for byte, and the log.
#include "MirqInf.h"
#include "MirqLog.h"
#include "VRKTSettings.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

VRKTSettings Blank()
{
    VRKTSettings s;
    std::memset(&s, 0, sizeof(s));
    return s;
}

std::string Text(const VRKTSettings& s, const VRKTSettingRow& row)
{
    char text[MIRQ_INF_TEXT];
    VRKTSettingText(s, row, text, sizeof(text));
    return text;
}

// The settings a player had: each key of the table with a value of its own.
std::map<std::string, std::string> PlayerValues()
{
    std::map<std::string, std::string> values;
    for (int i = 0; i < VRKTSettingCount; ++i) {
        const VRKTSettingRow& row = VRKTSettingTable[i];
        values[row.key] = row.kind == VRKTSettingName ? "ACE" : std::to_string(i + 2);
    }
    return values;
}

// The player's file: one line a setting in the table's order, each ending with end, and
// between each two the lines of between; a value of over replaces the player's.
std::string PlayerFile(const std::string& end = "\n", const std::string& between = "",
                       const std::map<std::string, std::string>& over = {})
{
    std::map<std::string, std::string> values = PlayerValues();
    for (const auto& v : over) {
        values[v.first] = v.second;
    }
    std::string text;
    for (int i = 0; i < VRKTSettingCount; ++i) {
        text += (i > 0 ? between : "") + VRKTSettingTable[i].key + "=" + values[VRKTSettingTable[i].key] + end;
    }
    return text;
}

// The file with the line of one key given a new value.
std::string WithValue(std::string text, const std::string& key, const std::string& from, const std::string& to)
{
    size_t at = text.find(key + "=" + from);
    EXPECT_NE(at, std::string::npos) << key;
    return at == std::string::npos ? text : text.replace(at + key.size() + 1, from.size(), to);
}

// The lines the exit adds to a file that holds none of the written-back keys but had: each
// with its default, in the table's order.
std::string Added(const std::vector<std::string>& had, const std::string& end)
{
    std::string text;
    for (int i = 0; i < VRKTSettingCount; ++i) {
        const VRKTSettingRow& row = VRKTSettingTable[i];
        if (row.writtenBack && std::find(had.begin(), had.end(), row.key) == had.end()) {
            text += std::string(row.key) + "=" + (row.kind == VRKTSettingName ? "" : std::to_string(row.defaultValue)) + end;
        }
    }
    return text;
}

std::string Utf16(const std::string& text)
{
    std::string out = "\xff\xfe";
    for (char c : text) {
        out += std::string(1, c) + '\0';
    }
    return out;
}

std::string Items(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "X" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    }
    return text;
}

#ifdef _WIN32
const std::string kNewLineEnd = "\r\n";
#else
const std::string kNewLineEnd = "\n";
#endif

// The log as text: read as bytes, since the C runtime's text mode would end it at a 0x1A.
std::string LogText(const std::string& log)
{
    std::string text = zvtest::ReadFile(log);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

const char kRead[] = "Info:設定ファイル[%s]を読み込みました。";
const char kSaved[] = "Info:設定ファイル[%s]を保存しました。";
const char kNotWritten[] = "Err :ファイル[%s]は読めなかったので書き込みません。元のファイルはそのままです。";

} // namespace

// The Part's edge case, spelled out once: without a file, the exit writes every written-back
// key, in this order, each 0 but the empty name.
TEST(VRKTSettings, NoIniWritesEveryKeyInOrder)
{
    std::string dir = zvtest::FreshDir();
    std::string path = dir + "/VRKT.ini";
    CMirqInf inf;
    EXPECT_FALSE(inf.Load(path.c_str()));
    VRKTSettings s = Blank();
    VRKTReadSettings(inf, s);
    VRKTWriteSettings(inf, s);
    ASSERT_TRUE(inf.Save(path.c_str()));
    EXPECT_EQ(zvtest::ReadFile(path, false),
              "WIDTH=0\nHEIGHT=0\nNAMEENTRY=\nSCREENMODE=0\nFSAA=0\nSHADER=0\nSHOT=0\nLASER=0\nZW=0\n"
              "SWORD=0\nPAUSE=0\nMUSIC=0\nSE=0\nCOLOR=0\n");
    // And the read takes the Part's keys, the debug ones too, and nothing else.
    std::string keys;
    for (int i = 0; i < VRKTSettingCount; ++i) {
        keys += std::string(VRKTSettingTable[i].key) + (VRKTSettingTable[i].writtenBack ? " " : "- ");
    }
    EXPECT_EQ(keys, "WIDTH HEIGHT DEBUG- SKINSHADER- SHADERDEBUG- ENEMY_NOSHOT- NODAMAGE- NAMEENTRY SCREENMODE FSAA "
                    "SHADER SHOT LASER ZW SWORD PAUSE MUSIC SE COLOR ");
}

// Settings files as a player, an editor or a careless copy leaves them, each read at the
// start and written back at the exit through the game's own path. Each row: the settings
// the run used, the file after the exit byte for byte, what the log tells, and that the
// next start reads what this run ended with.
TEST(VRKTSettings, TheFileAfterTheGamesReadAndWriteBack)
{
    const std::map<std::string, std::string> player = PlayerValues();
    const std::string file = PlayerFile();
    const std::string crlf = PlayerFile("\r\n");
    const std::string sjis16 = "\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x83\x4a\x83\x4c\x83\x4e";  // 8 kana
    std::string noEquals;
    for (int i = 0; i < 39; ++i) {
        noEquals += "note " + std::to_string(i) + "\n";
    }
    std::string manySections;
    for (int i = 1; i <= 600; ++i) {
        manySections += "[s" + std::to_string(i) + "]\n";
    }
    const std::string longName(600, 'A');
    const std::string nulName("AC\0E", 4);
    struct Case {
        const char* name;
        std::string text;                                   // VRKT.ini as the player left it
        std::map<std::string, std::string> used;            // settings the run used, unlike the player's
        std::function<void(VRKTSettings&)> change;          // what the run changed (CONFIG), or null
        std::string after;                                  // the file after the exit
        std::vector<std::string> told;                      // in the log, %s the file
        bool saved = true;                                  // the save is logged as done
        bool defaults = false;                              // the run used the defaults alone
        bool tempFolder = false;                            // VRKT.ini.tmp is a folder
    };
    // A file without a line end takes the system's, and keeps ending without one.
    auto endless = [](const std::string& text) { return text.substr(0, text.size() - kNewLineEnd.size()); };
    auto se = [](int value) { return [value](VRKTSettings& s) { s.Se = value; }; };
    const std::string se0 = player.at("SE");
    const std::vector<std::string> read = { kRead };
    const Case cases[] = {
        // 1. Names the field cannot hold are not cut: the default for the run, the line kept.
        { "a name of 20 bytes", PlayerFile("\n", "", { { "NAMEENTRY", "ABCDEFGHIJKLMNOPQRST" } }),
          { { "NAMEENTRY", "" } }, nullptr, PlayerFile("\n", "", { { "NAMEENTRY", "ABCDEFGHIJKLMNOPQRST" } }),
          { kRead, "Err :アイテム[NAMEENTRY]は15バイトを超えています。この起動では空の名前を使い、ファイルの行はそのまま残します。" },
          true },
        { "a Shift-JIS name of 16 bytes", PlayerFile("\n", "", { { "NAMEENTRY", sjis16 } }), { { "NAMEENTRY", "" } },
          nullptr, PlayerFile("\n", "", { { "NAMEENTRY", sjis16 } }), { "15バイトを超えています。" }, true },
        { "a name of 15 bytes", PlayerFile("\n", "", { { "NAMEENTRY", sjis16.substr(0, 14) + "Z" } }),
          { { "NAMEENTRY", sjis16.substr(0, 14) + "Z" } }, nullptr,
          PlayerFile("\n", "", { { "NAMEENTRY", sjis16.substr(0, 14) + "Z" } }), read, true },
        // 2. Any number of items before the settings; CONFIG's change is in the file.
        { "200 items before the settings, SE changed", Items(200) + file, {}, se(14),
          Items(200) + WithValue(file, "SE", se0, "14"), read, true },
        { "200 items after the settings, SE changed", file + Items(200), {}, se(-3),
          WithValue(file, "SE", se0, "-3") + Items(200), read, true },
        // 3. Comments, blank lines, lines without "=" and header tails stay.
        { "comment and blank lines between the settings, SE changed",
          PlayerFile("\r\n", "; my settings\r\n# tuned for pad\r\n\r\n"), {}, se(1),
          WithValue(PlayerFile("\r\n", "; my settings\r\n# tuned for pad\r\n\r\n"), "SE", se0, "1"),
          { "]を解析出来ません。。3行目:# tuned for pad\n" }, true },
        { "39 lines without = and a line of 1.5 MB", noEquals + file + std::string(1536 * 1024, 'n') + "\n", {},
          nullptr, noEquals + file + std::string(1536 * 1024, 'n') + "\n", { "]を解析出来ません。。1行目:note 0\n" },
          true },
        { "a header's tail", "[S]x\n" + file, {}, nullptr, "[S]x\n" + file, read, true },
        // 4. A file that is not text: the defaults, and the file is never written.
        { "UTF-16 with its byte order mark", Utf16(crlf), {}, se(9), Utf16(crlf),
          { "]はテキストではありません", kNotWritten }, false, true },
        { "UTF-16 without a mark", Utf16(crlf).substr(2), {}, nullptr, Utf16(crlf).substr(2),
          { "]はテキストではありません", kNotWritten }, false, true },
        // 5. Sections the player adds before or after the settings do not hide them.
        { "a section after the settings", file + "[notes]\nauthor=me\n", {}, nullptr, file + "[notes]\nauthor=me\n",
          read, true },
        { "a section before the settings and one after them, SE changed",
          "[mine]\nfoo=1\n[VRKT]\n" + file + "[notes]\nauthor=me\nDEBUG=0\n", {}, se(4),
          "[mine]\nfoo=1\n[VRKT]\n" + WithValue(file, "SE", se0, "4") + "[notes]\nauthor=me\nDEBUG=0\n", read, true },
        // 6. Numbers past 32 bits: the default for the run, the line kept, never wrapped.
        { "WIDTH=99999999999", PlayerFile("\n", "", { { "WIDTH", "99999999999" } }), { { "WIDTH", "0" } }, nullptr,
          PlayerFile("\n", "", { { "WIDTH", "99999999999" } }),
          { "Err :アイテム[WIDTH]の値は32ビットの整数に収まりません。この起動では既定値0を使い、ファイルの行はそのまま残します。" },
          true },
        { "PAUSE=2147483648", PlayerFile("\n", "", { { "PAUSE", "2147483648" } }), { { "PAUSE", "0" } }, nullptr,
          PlayerFile("\n", "", { { "PAUSE", "2147483648" } }), { "アイテム[PAUSE]の値は32ビットの整数に収まりません。" },
          true },
        { "PAUSE=2147483648, changed in the run", PlayerFile("\n", "", { { "PAUSE", "2147483648" } }),
          { { "PAUSE", "0" } }, [](VRKTSettings& s) { s.Pause = 6; }, PlayerFile("\n", "", { { "PAUSE", "6" } }),
          read, true },
        // 7. A save that fails names the file that failed, and the old file is kept.
        { "VRKT.ini.tmp a folder, SE changed", file, {}, se(14), file,
          { "Err :ファイル[%s.tmp]が開けません。元のファイル[%s]はそのままです。" }, false, false, true },
        // Damage the last round kept every setting through: now every byte.
        { "a stray section line at the end", file + "[x]\n", {}, nullptr, file + "[x]\n", read, true },
        { "CR-only line ends, SE changed", PlayerFile("\r"), {}, se(3), WithValue(PlayerFile("\r"), "SE", se0, "3"),
          read, true },
        { "a line of one 0x1A byte", PlayerFile("\n", "\x1a\n"), {}, nullptr, PlayerFile("\n", "\x1a\n"),
          { "]を解析出来ません。。2行目:\x1a\n" }, true },
        { "a UTF-8 byte order mark", "\xef\xbb\xbf" + crlf, {}, se(3), "\xef\xbb\xbf" + WithValue(crlf, "SE", se0, "3"),
          read, true },
        { "a NUL in the name", PlayerFile("\n", "", { { "NAMEENTRY", nulName } }), { { "NAMEENTRY", "" } }, nullptr,
          PlayerFile("\n", "", { { "NAMEENTRY", nulName } }), { "行目のアイテムはNUL文字を含んでいます。" }, true },
        { "an over-long name", PlayerFile("\n", "", { { "NAMEENTRY", longName } }), { { "NAMEENTRY", "" } }, nullptr,
          PlayerFile("\n", "", { { "NAMEENTRY", longName } }), { "行目のアイテムは511文字を超えています。" }, true },
        { "sections past 511", manySections + "[Config]\n" + file, {}, nullptr, manySections + "[Config]\n" + file,
          read, true },
        { "a header without its bracket", "[Config\n" + file, {}, nullptr, "[Config\n" + file, read, true },
        { "[A] MUSIC=3, [B] the settings", "[A]\nMUSIC=3\n[B]\n" + file, {}, nullptr, "[A]\nMUSIC=3\n[B]\n" + file,
          read, true },
        { "a value that is not a number", PlayerFile("\n", "", { { "SE", "five" } }), { { "SE", "0" } }, nullptr,
          PlayerFile("\n", "", { { "SE", "five" } }),
          { "Err :アイテム[SE]は数字以外の文字が使用されています。この起動では既定値0を使い" }, true },
        { "a value that is not a number, changed in the run", PlayerFile("\n", "", { { "SE", "five" } }),
          { { "SE", "0" } }, se(3), PlayerFile("\n", "", { { "SE", "3" } }), read, true },
        // Keys the file lacks: one line each, after the settings' last item, in the file's
        // line ends.
        { "DEBUG, MUSIC and NODAMAGE only", "DEBUG=0\r\nMUSIC=5\r\nNODAMAGE=1\r\n; mine\r\n",
          { { "DEBUG", "0" }, { "MUSIC", "5" }, { "NODAMAGE", "1" } }, nullptr,
          "DEBUG=0\r\nMUSIC=5\r\nNODAMAGE=1\r\n" + Added({ "MUSIC" }, "\r\n") + "; mine\r\n", read, true, true },
        { "the last line without its end", "MUSIC=5", { { "MUSIC", "5" } }, nullptr,
          "MUSIC=5" + kNewLineEnd + endless(Added({ "MUSIC" }, kNewLineEnd)), read, true, true },
        { "a setting above the section", "MUSIC=3\n[Config]\nSE=4\n", { { "MUSIC", "0" }, { "SE", "4" } }, nullptr,
          "MUSIC=3\n[Config]\nSE=4\n" + Added({ "MUSIC", "SE" }, "\n"), read, true, true },
    };
    std::string dir = zvtest::FreshDir();
    std::string path = dir + "/VRKT.ini";
    std::string log = dir + "/VRKT.log";
    for (const Case& c : cases) {
        zvtest::WriteFile(path, c.text);
        if (c.tempFolder) {
            std::filesystem::create_directory(path + ".tmp");
        }
        MirqLogOpen(log.c_str(), 0);
        CMirqInf inf;
        VRKTSettings s = Blank();
        VRKTLoadSettings(inf, path.c_str(), s);
        for (int i = 0; i < VRKTSettingCount; ++i) {
            const VRKTSettingRow& row = VRKTSettingTable[i];
            std::string want = c.used.count(row.key) ? c.used.at(row.key) : player.at(row.key);
            if (c.defaults && !c.used.count(row.key)) {
                want = row.kind == VRKTSettingName ? "" : std::to_string(row.defaultValue);
            }
            EXPECT_EQ(Text(s, row), want) << c.name << ": " << row.key;
        }
        if (c.change) {
            c.change(s);
        }
        EXPECT_EQ(VRKTSaveSettings(inf, path.c_str(), s), c.saved) << c.name;
        EXPECT_TRUE(zvtest::ReadFile(path) == c.after) << c.name << ":\n" << zvtest::ReadFile(path).substr(0, 2000);
        EXPECT_FALSE(zvtest::FileExists(path + ".tmp") && !c.tempFolder) << c.name;
        std::string logged = LogText(log);
        for (std::string told : c.told) {
            for (size_t at; (at = told.find("%s")) != std::string::npos;) {
                told.replace(at, 2, path);
            }
            EXPECT_NE(logged.find(told), std::string::npos) << c.name << ": " << told << "\n" << logged.substr(0, 2000);
        }
        std::string saved = kSaved;
        saved.replace(saved.find("%s"), 2, path);
        EXPECT_EQ(logged.find(saved) != std::string::npos, c.saved) << c.name << "\n" << logged.substr(0, 2000);
        if (c.saved) {
            CMirqInf next;
            VRKTSettings again = Blank();
            next.Load(path.c_str());
            VRKTReadSettings(next, again);
            for (int i = 0; i < VRKTSettingCount; ++i) {
                EXPECT_EQ(Text(again, VRKTSettingTable[i]), Text(s, VRKTSettingTable[i]))
                    << c.name << ": " << VRKTSettingTable[i].key;
            }
        }
        if (c.tempFolder) {
            std::filesystem::remove(path + ".tmp");
        }
    }
    MirqLogOpen("", 0);
}

// "Saved" is told only when the file holds what the game wrote: a file that a save left
// reading otherwise (here another program puts its own file in place) is logged, and the
// result is false.
TEST(VRKTSettings, ASaveThatTheFileDoesNotHoldIsLogged)
{
    class CReplacedAfterTheSave : public CMirqInf {
    protected:
        bool MoveIntoPlace(const char* tempName, const char* fileName) override
        {
            std::remove(tempName);
            zvtest::WriteFile(fileName, "SE=1\n");
            return true;
        }
    };
    std::string dir = zvtest::FreshDir();
    std::string path = dir + "/VRKT.ini";
    std::string log = dir + "/VRKT.log";
    zvtest::WriteFile(path, PlayerFile());
    MirqLogOpen(log.c_str(), 0);
    CReplacedAfterTheSave inf;
    VRKTSettings s = Blank();
    VRKTLoadSettings(inf, path.c_str(), s);
    s.Se = 9;
    EXPECT_FALSE(VRKTSaveSettings(inf, path.c_str(), s));
    std::string logged = LogText(log);
    EXPECT_NE(logged.find("Err :設定ファイル[" + path + "]を読み直すと、保存した[WIDTH=2]がありません。"), std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("を保存しました"), std::string::npos) << logged;
    MirqLogOpen("", 0);
}

// The sample game folder's file holds every setting of the table once, each a value the
// game can hold, and nothing else.
TEST(VRKTSettings, TheSampleFileHoldsEveryKeyOfTheTable)
{
    std::string text = zvtest::ReadFile(ZV_SAMPLE_INI, false);
    std::vector<std::string> keys;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = text.substr(at, end - at);
        keys.push_back(line.substr(0, line.find('=')));
    }
    std::vector<std::string> table;
    for (int i = 0; i < VRKTSettingCount; ++i) {
        table.push_back(VRKTSettingTable[i].key);
    }
    std::sort(keys.begin(), keys.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(keys, table);
    std::string dir = zvtest::FreshDir();
    std::string log = dir + "/VRKT.log";
    MirqLogOpen(log.c_str(), 0);
    CMirqInf inf;
    VRKTSettings s = Blank();
    VRKTLoadSettings(inf, ZV_SAMPLE_INI, s);
    std::string logged = LogText(log);
    EXPECT_EQ(logged.find("Err :"), std::string::npos) << logged;
    MirqLogOpen("", 0);
}
