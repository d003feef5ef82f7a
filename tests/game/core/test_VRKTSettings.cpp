// The settings block read from the ini and written back at exit.
#include "MirqInf.h"
#include "VRKTSettings.h"
#include "support/TestSupport.h"

#include <cstring>
#include <string>

namespace {

// The settings as the game reads them at start: a block of zeros, then the ini's keys.
VRKTSettings ReadSettings(CMirqInf& inf)
{
    VRKTSettings s;
    std::memset(&s, 0, sizeof(s));
    VRKTReadSettings(inf, s);
    return s;
}

} // namespace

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
