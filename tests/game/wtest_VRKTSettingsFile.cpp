// The settings file through the game's own start and exit, as a disk, an editor or a careless
// copy leaves it: no setting of the player's is lost, and the load and the save are logged
// with the file's name. Windows-only for the read-only file and the log's paths.
#include "MirqInf.h"
#include "MirqLog.h"
#include "VRKTSettings.h"
#include "support/TestSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The fourteen settings a player had, in the file's order.
const std::vector<std::string> kPlayerSettings = {
    "WIDTH=800", "HEIGHT=600", "NAMEENTRY=ACE", "SCREENMODE=1", "FSAA=2", "SHADER=1", "SHOT=3",
    "LASER=4", "ZW=6", "SWORD=5", "PAUSE=7", "MUSIC=3", "SE=5", "COLOR=2",
};

std::string Joined(const std::vector<std::string>& lines, const char* end = "\n")
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + end;
    }
    return text;
}

// The player's settings with the line of one key changed, or left out (line empty).
std::vector<std::string> PlayerSettingsWith(const std::string& key, const std::string& line)
{
    std::vector<std::string> lines;
    for (const std::string& l : kPlayerSettings) {
        if (l.compare(0, key.size() + 1, key + "=") != 0) {
            lines.push_back(l);
        } else if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

// The lines that are not in text, in their order: empty when text holds every one of them
// in that order.
std::string MissingLines(const std::vector<std::string>& wanted, const std::vector<std::string>& text)
{
    std::string missing;
    size_t at = 0;
    for (const std::string& line : wanted) {
        size_t found = at;
        while (found < text.size() && text[found] != line) {
            ++found;
        }
        if (found == text.size()) {
            missing += line.substr(0, 40) + "\n";
        } else {
            at = found + 1;
        }
    }
    return missing;
}

// The keys of a block, as the file names them, with the block's values as text.
std::vector<std::pair<std::string, std::string>> Values(const VRKTSettings& s)
{
    return { { "WIDTH", std::to_string(s.Width) }, { "HEIGHT", std::to_string(s.Height) },
             { "NAMEENTRY", s.NameEntry }, { "SCREENMODE", std::to_string(s.ScreenMode) },
             { "FSAA", std::to_string(s.Fsaa) }, { "SHADER", std::to_string(s.Shader) },
             { "SHOT", std::to_string(s.Shot) }, { "LASER", std::to_string(s.Laser) },
             { "ZW", std::to_string(s.Zw) }, { "SWORD", std::to_string(s.Sword) },
             { "PAUSE", std::to_string(s.Pause) }, { "MUSIC", std::to_string(s.Music) },
             { "SE", std::to_string(s.Se) }, { "COLOR", std::to_string(s.Color) } };
}

} // namespace

// Settings files as a disk, an editor or a careless copy leaves them, each read at the start
// and written back at the exit through the game's own path: every line of the player's is
// still in the file, in its order; the game used each setting it could read; the next start
// reads what this one did; and the log tells the load with the file's name.
TEST(VRKTSettings, ADamagedFileKeepsEverySettingThroughTheStartAndTheExit)
{
    std::vector<std::string> manySections;
    for (int i = 1; i <= 600; ++i) {
        manySections.push_back("[s" + std::to_string(i) + "]");
    }
    manySections.push_back("[Config]");
    const std::string longName = "NAMEENTRY=" + std::string(600, 'A');
    const std::string nulName("NAMEENTRY=AC\0E", 14);
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> player;  // the lines that must stay, in order
        const char* unread;               // a setting the game cannot read from it, or null
        std::string told;                 // in the log line of the load
    };
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<std::string> withSub = kPlayerSettings;
    withSub.insert(withSub.begin() + 7, "\x1a");
    const Case cases[] = {
        { "a stray section line at the end", Joined(kPlayerSettings) + "[x]\n", with(kPlayerSettings, { "[x]" }),
          nullptr, "]を読み込みました。" },
        { "CR-only line ends", Joined(kPlayerSettings, "\r"), kPlayerSettings, nullptr, "]を読み込みました。" },
        { "a line of one 0x1A byte", Joined(withSub), kPlayerSettings, nullptr, "]を解析出来ません。。8行目:\x1a" },
        { "a UTF-8 byte order mark", "\xef\xbb\xbf" + Joined(kPlayerSettings), kPlayerSettings, nullptr,
          "]を読み込みました。" },
        { "a NUL in the name", Joined(PlayerSettingsWith("NAMEENTRY", nulName)),
          PlayerSettingsWith("NAMEENTRY", nulName), "NAMEENTRY", "]の3行目のアイテムはNUL文字を含んでいます。" },
        { "an over-long value", Joined(PlayerSettingsWith("NAMEENTRY", longName)),
          PlayerSettingsWith("NAMEENTRY", longName), "NAMEENTRY", "]の3行目のアイテムは511文字を超えています。" },
        { "sections past the limit", Joined(manySections) + Joined(kPlayerSettings),
          with(manySections, kPlayerSettings), nullptr, "]を読み込みました。" },
        { "a header without its bracket", "[Config\n" + Joined(kPlayerSettings), with({ "[Config" }, kPlayerSettings),
          nullptr, "]を読み込みました。" },
        { "[A] MUSIC=3, [B] MUSIC=5", "[A]\nMUSIC=3\n[B]\n" + Joined(PlayerSettingsWith("MUSIC", "MUSIC=5")),
          with({ "[A]", "MUSIC=3", "[B]" }, PlayerSettingsWith("MUSIC", "MUSIC=5")), nullptr, "]を読み込みました。" },
        { "a value that is not a number", Joined(PlayerSettingsWith("SE", "SE=five")),
          PlayerSettingsWith("SE", "SE=five"), "SE", "]を読み込みました。" },
        { "a setting above the section", "MUSIC=3\n[Config]\n" + Joined(PlayerSettingsWith("MUSIC", "")),
          with({ "MUSIC=3", "[Config]" }, PlayerSettingsWith("MUSIC", "")), "MUSIC", "]を読み込みました。" },
    };
    std::string dir = zvtest::FreshDir();
    std::string path = dir + "\\VRKT.ini";
    std::string log = dir + "\\VRKT.log";
    for (const Case& c : cases) {
        zvtest::WriteFile(path, c.text);
        MirqLogOpen(log.c_str(), 0);
        CMirqInf inf;
        VRKTSettings s;
        std::memset(&s, 0, sizeof(s));
        VRKTLoadSettings(inf, path.c_str(), s);
        EXPECT_NE(zvtest::ReadFile(log).find("[" + path + c.told), std::string::npos)
            << c.name << ": " << zvtest::ReadFile(log);
        std::vector<std::pair<std::string, std::string>> read = Values(s);
        for (const auto& value : read) {
            std::string line = value.first + "=" + value.second;
            if (c.unread && value.first == c.unread) {
                EXPECT_TRUE(value.second == "0" || value.second.empty()) << c.name << ": " << line;
            } else {
                EXPECT_NE(std::find(c.player.begin(), c.player.end(), line), c.player.end()) << c.name << ": " << line;
            }
        }
        ASSERT_TRUE(VRKTSaveSettings(inf, path.c_str(), s)) << c.name;
        EXPECT_EQ(MissingLines(c.player, Lines(zvtest::ReadFile(path, false))), "") << c.name;
        EXPECT_NE(zvtest::ReadFile(log).find("Info:設定ファイル[" + path + "]を保存しました。"), std::string::npos)
            << c.name;

        CMirqInf next;
        VRKTSettings again;
        std::memset(&again, 0, sizeof(again));
        VRKTLoadSettings(next, path.c_str(), again);
        EXPECT_EQ(Values(again), read) << c.name;
    }
    MirqLogOpen("", 0);
}

// A save that fails at the exit (here the file is read-only) is logged with the file's
// name, and the old file stays as it was; so is a start without the file.
TEST(VRKTSettings, FailuresOfTheLoadAndTheSaveAreLoggedWithTheFile)
{
    std::string dir = zvtest::FreshDir();
    std::string path = dir + "\\VRKT.ini";
    std::string log = dir + "\\VRKT.log";
    MirqLogOpen(log.c_str(), 0);
    CMirqInf inf;
    VRKTSettings s;
    std::memset(&s, 0, sizeof(s));
    VRKTLoadSettings(inf, path.c_str(), s);
    EXPECT_EQ(zvtest::ReadFile(log, false), "Err :ファイル[" + path + "]が開けません。ErrorCode[FFFFFFF0]\n");

    zvtest::WriteFile(path, Joined(kPlayerSettings), false);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    MirqLogOpen(log.c_str(), 0);
    VRKTLoadSettings(inf, path.c_str(), s);
    s.Se = 15;
    EXPECT_FALSE(VRKTSaveSettings(inf, path.c_str(), s));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(zvtest::ReadFile(log, false), "Info:設定ファイル[" + path + "]を読み込みました。\nErr :ファイル[" + path +
                                                "]に書き込めません。元のファイルはそのままです。ErrorCode[FFFFFFF0]\n");
    EXPECT_EQ(zvtest::ReadFile(path, false), Joined(kPlayerSettings));
    EXPECT_FALSE(zvtest::FileExists(path + ".tmp"));
    MirqLogOpen("", 0);
}

