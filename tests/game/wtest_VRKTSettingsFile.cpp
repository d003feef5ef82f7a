// The settings file through the game's own start and exit where only Windows shows it: a
// start without the file and a save that fails because the file is read-only are logged
// with the file's Windows path, and the old file stays as it was. The damaged files are
// rows of tests/game/core/test_VRKTSettings.cpp, which runs here too.
#include "MirqInf.h"
#include "MirqLog.h"
#include "VRKTSettings.h"
#include "support/TestSupport.h"

#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// The player's settings: each key of the table with a value of its own.
std::string PlayerFile()
{
    std::string text;
    for (int i = 0; i < VRKTSettingCount; ++i) {
        const VRKTSettingRow& row = VRKTSettingTable[i];
        text += std::string(row.key) + "=" + (row.kind == VRKTSettingName ? "ACE" : std::to_string(i + 2)) + "\r\n";
    }
    return text;
}

} // namespace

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

    zvtest::WriteFile(path, PlayerFile());
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    MirqLogOpen(log.c_str(), 0);
    CMirqInf readOnly;
    VRKTLoadSettings(readOnly, path.c_str(), s);
    s.Se = 15;
    EXPECT_FALSE(VRKTSaveSettings(readOnly, path.c_str(), s));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(zvtest::ReadFile(log, false), "Info:設定ファイル[" + path + "]を読み込みました。\nErr :ファイル[" + path +
                                                "]をファイル[" + path +
                                                ".tmp]で置き換えられません。元のファイルはそのままです。ErrorCode[FFFFFFF0]\n");
    EXPECT_TRUE(zvtest::ReadFile(path) == PlayerFile());
    EXPECT_FALSE(zvtest::FileExists(path + ".tmp"));
    MirqLogOpen("", 0);
}
