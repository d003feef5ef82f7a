// Device-free rules of the application: the button word, the settings block, the fade
// colours, the looks of the screens over their frames and the shaders by name.
#include "MirqInf.h"
#include "MirqInput.h"
#include "MirqList.h"
#include "MirqLog.h"
#include "MirqShader.h"
#include "VRKT.h"
#include "VRKTButtonBits.h"
#include "VRKTCards.h"
#include "VRKTLoading.h"
#include "VRKTScreenEffects.h"
#include "VRKTSettings.h"
#include "support/TestSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// The settings as the game reads them at start: a block of zeros, then the ini's keys.
VRKTSettings ReadSettings(CMirqInf& inf)
{
    VRKTSettings s;
    std::memset(&s, 0, sizeof(s));
    VRKTReadSettings(inf, s);
    return s;
}

struct KeyCase { std::initializer_list<int> keys; uint32_t bits; };

// An application whose shader list a test fills.
class CShaderListApp : public CVRKT {
public:
    CMirqList* UseShaderList()
    {
        m_shaderList = new CMirqList();
        return m_shaderList;
    }
};

} // namespace

TEST(VRKTButtonBits, KeyboardTable)
{
    const KeyCase cases[] = {
        { { DIK_W }, 0x1 }, { { DIK_UP }, 0x1 }, { { DIK_S }, 0x2 }, { { DIK_DOWN }, 0x2 },
        { { DIK_A }, 0x4 }, { { DIK_LEFT }, 0x4 }, { { DIK_D }, 0x8 }, { { DIK_RIGHT }, 0x8 },
        { { DIK_Z }, 0x10 }, { { DIK_X }, 0x20 }, { { DIK_C }, 0x40 }, { { DIK_V }, 0x80 },
        { { DIK_F1 }, 0x8000 }, { { DIK_W, DIK_Z, DIK_F1 }, 0x8011 }, { { DIK_Q, DIK_P, DIK_F2 }, 0 },
    };
    for (const KeyCase& c : cases) {
        uint8_t keys[256] = {};
        for (int k : c.keys) {
            keys[k] = 0x80;
        }
        EXPECT_EQ(VRKTKeyboardButtons(keys), c.bits) << *c.keys.begin();
    }
    uint8_t keys[256] = {};
    keys[DIK_Z] = 0x81;  // down means exactly 0x80
    EXPECT_EQ(VRKTKeyboardButtons(keys), 0u);
}

TEST(VRKTButtonBits, JoystickTableWithTheIniButtons)
{
    VRKTSettings s;
    std::memset(&s, 0, sizeof(s));
    s.Shot = 3;
    s.Laser = 4;
    s.Sword = 31;
    s.Zw = 32;      // outside 0 to 31: no button
    s.Pause = -1;   // likewise
    struct Case { int button; uint8_t up, down, left, right; uint32_t bits; };
    const Case cases[] = {
        { -1, 1, 0, 0, 0, 0x1 }, { -1, 0, 1, 0, 0, 0x2 }, { -1, 0, 0, 1, 0, 0x4 }, { -1, 0, 0, 0, 1, 0x8 },
        { 3, 0, 0, 0, 0, 0x10 }, { 4, 0, 0, 0, 0, 0x20 }, { 31, 0, 0, 0, 0, 0x40 }, { 0, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        MirqJoyState joy;
        std::memset(&joy, 0, sizeof(joy));
        if (c.button >= 0) {
            joy.Button[c.button] = 1;
        }
        joy.Up = c.up;
        joy.Down = c.down;
        joy.Left = c.left;
        joy.Right = c.right;
        EXPECT_EQ(VRKTJoystickButtons(joy, s), c.bits) << c.button;
    }
    VRKTSettings zero;
    std::memset(&zero, 0, sizeof(zero));  // no ini: all five actions on button 0
    MirqJoyState joy;
    std::memset(&joy, 0, sizeof(joy));
    joy.Button[0] = 1;
    EXPECT_EQ(VRKTJoystickButtons(joy, zero), 0x80F0u);
}

TEST(VRKTSettings, ReadAndWriteBackInTheirOrders)
{
    std::string dir = zvtest::FreshDir();
    std::string path = dir + "/VRKT.ini";
    zvtest::WriteFile(path, "DEBUG=1\nSE=7\nMUSIC=15\nZW=2\nSWORD=5\nNAMEENTRY=ABCDEFGHIJKLMNOPQRST\nSCREENMODE=3\nNODAMAGE=1\n",
                      false);
    CMirqInf inf;
    ASSERT_TRUE(inf.Load(path.c_str()));
    VRKTSettings s = ReadSettings(inf);
    EXPECT_EQ(s.Debug, 1);
    EXPECT_EQ(s.Se, 7);
    EXPECT_EQ(s.Se * 127 / 15, 59);
    EXPECT_EQ(s.Music, 15);
    EXPECT_EQ(s.Zw, 2);
    EXPECT_EQ(s.Sword, 5);
    EXPECT_EQ(s.ScreenMode, 3);
    EXPECT_STREQ(s.NameEntry, "ABCDEFGHIJKLMNO");  // cut to the 16-byte field
    EXPECT_EQ(s.Width, 0);
    VRKTWriteSettings(inf, s);
    ASSERT_TRUE(inf.Save(path.c_str()));
    // Read keys that are not written back keep their old values.
    EXPECT_EQ(zvtest::ReadFile(path, false),
              "DEBUG=1\nSE=7\nMUSIC=15\nZW=2\nSWORD=5\nNAMEENTRY=ABCDEFGHIJKLMNO\nSCREENMODE=3\nNODAMAGE=1\n"
              "WIDTH=0\nHEIGHT=0\nFSAA=0\nSHADER=0\nSHOT=0\nLASER=0\nPAUSE=0\nCOLOR=0\n");
}

// A file the ini object cannot wholly take (lines it cannot parse, more items than it
// holds): the settings after a bad line are still read, and at exit no item of the file is
// lost, though the keys it has no room to add are not written.
TEST(VRKTSettings, AFileTheIniCannotWhollyTakeLosesNoItemAtExit)
{
    std::string dir = zvtest::FreshDir();
    std::string path = dir + "/VRKT.ini";
    std::string items;
    for (int i = 0; i < 126; ++i) {
        items += "X" + std::to_string(i) + "=1\n";
    }
    zvtest::WriteFile(path, "# mine\nSE=7\n   \nMUSIC=15\n" + items + "COLOR=2\n", false);
    CMirqInf inf;
    EXPECT_FALSE(inf.Load(path.c_str()));
    VRKTSettings s = ReadSettings(inf);
    EXPECT_EQ(s.Se, 7);
    EXPECT_EQ(s.Music, 15);
    EXPECT_EQ(s.Color, 0);  // the 129th item: not held
    s.Se = 3;
    VRKTWriteSettings(inf, s);
    ASSERT_TRUE(inf.Save(path.c_str()));
    EXPECT_EQ(zvtest::ReadFile(path, false), "SE=3\nMUSIC=15\n" + items + "COLOR=2\n");
}

TEST(VRKTSettings, NoIniWritesEveryKeyInOrder)
{
    std::string dir = zvtest::FreshDir();
    std::string path = dir + "/VRKT.ini";
    CMirqInf inf;
    EXPECT_FALSE(inf.Load(path.c_str()));
    VRKTSettings s = ReadSettings(inf);
    VRKTWriteSettings(inf, s);
    ASSERT_TRUE(inf.Save(path.c_str()));
    EXPECT_EQ(zvtest::ReadFile(path, false),
              "WIDTH=0\nHEIGHT=0\nNAMEENTRY=\nSCREENMODE=0\nFSAA=0\nSHADER=0\nSHOT=0\nLASER=0\nZW=0\n"
              "SWORD=0\nPAUSE=0\nMUSIC=0\nSE=0\nCOLOR=0\n");
}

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

TEST(VRKTScreenEffects, FadeAndWhiteColours)
{
    struct Case { bool out, in, delayed; int c, length; uint32_t color; };
    const Case cases[] = {
        { false, true, false, 120, 120, 0xFF000000 },  // first frame of a fade-in: black
        { false, true, false, 90, 120, 0xFF3FFF3F },   // 30 frames in: full green
        { false, true, false, 0, 120, 0xFFFFFFFF },
        { true, false, false, 15, 60, 0xFF3FFF3F },    // fade-out: green full down to 15
        { true, false, false, 14, 60, 0xFF3BEE3B },
        { true, true, false, 50, 60, 0xFFD4FFD4 },     // a fade-out wins over a fade-in (0xFF2AAA2A)
        { false, false, true, 15, 30, 0xFF7F7F7F },    // the delayed switch fades evenly
        { false, false, false, 15, 30, 0xFFFFFFFF },
        { true, false, false, -1, 60, 0xFFFFFFFF },
        { true, false, false, 0, 0, 0xFFFFFFFF },      // length 0: nothing to divide by
        { false, false, true, 0, -5, 0xFFFFFFFF },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VRKTFadeColor(c.out, c.in, c.delayed, c.c, c.length), c.color) << c.c << "/" << c.length;
    }
    EXPECT_EQ(VRKTWhiteColor(7, 8, 8, 8), 0xFF1F7F1Fu);  // white-out first
    EXPECT_EQ(VRKTWhiteColor(0, 8, 8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(VRKTWhiteColor(0, 8, 1, 8), 0xFF1F7F1Fu);
    EXPECT_EQ(VRKTWhiteColor(0, 8, 0, 8), 0u);
    EXPECT_EQ(VRKTWhiteColor(0, 0, 0, 0), 0u);
}

TEST(VRKTScreens, LoadingHaloAndCardOverTheirFrames)
{
    struct Halo { int t; float x, y; };
    const Halo halos[] = { { 0, 1.0f, 1.0f }, { 99, 1.2475f, 1.99f }, { 100, 1.25f, 1.25f },
                           { 119, 2.2f, 0.3f }, { 120, 1.0f, 1.0f } };
    for (const Halo& h : halos) {
        float x = 0, y = 0;
        VRKTLoadingHaloScale(h.t, &x, &y);
        EXPECT_NEAR(x, h.x, 1e-5) << h.t;
        EXPECT_NEAR(y, h.y, 1e-5) << h.t;
    }
    struct Card { int t; uint32_t alpha; float scale; };
    const Card cards[] = { { 1, 8, 59.0f / 30 }, { 15, 127, 1.5f }, { 30, 255, 1.0f }, { 539, 255, 1.0f },
                           { 540, 255, 1.0f }, { 599, 4, 1.0f } };
    for (const Card& c : cards) {
        uint32_t alpha = 0;
        float scale = 0;
        VRKTCardLook(c.t, &alpha, &scale);
        EXPECT_EQ(alpha, c.alpha) << c.t;
        EXPECT_FLOAT_EQ(scale, c.scale) << c.t;
    }
}

TEST(VRKTShaders, KindsAndLookupByExactName)
{
    struct Case { const char* name; int kind; };
    const Case cases[] = {
        { "MODEL", VRKTShaderModel }, { "MODEL_MAP", VRKTShaderModelMap }, { "BG", VRKTShaderBG },
        { "BG_MAP", VRKTShaderBGMap }, { "BOSS", VRKTShaderBoss },
        { "model", 0 }, { "BOSS ", 0 }, { "BG_", 0 }, { "", 0 }, { "OTHER", 0 }, { nullptr, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CVRKT::GetShaderKind(c.name), c.kind) << (c.name ? c.name : "(null)");
    }

    CShaderListApp app;
    EXPECT_EQ(app.FindShader("MODEL"), nullptr);  // no list yet
    CMirqList* list = app.UseShaderList();
    CMirqShaderBase model(nullptr);
    CMirqShaderBase boss(nullptr);
    CMirqShaderBase other(nullptr);
    list->Add("MODEL", &model);
    list->Add("BOSS", &boss);
    list->Add("OTHER", &other);
    EXPECT_EQ(app.FindShader("MODEL"), &model);
    EXPECT_EQ(app.FindShader("BOSS"), &boss);
    EXPECT_EQ(app.FindShader("BG"), nullptr);     // one of the five, not registered
    EXPECT_EQ(app.FindShader("OTHER"), nullptr);  // registered, but not one of the five
    EXPECT_EQ(app.FindShader("model"), nullptr);
    EXPECT_EQ(app.FindShader(nullptr), nullptr);
    app.Release();
}
