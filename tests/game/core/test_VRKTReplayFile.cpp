// The replay file's words and its name, apart from the stage's step that records and plays
// them.
#include "VRKTReplayFile.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <ctime>
#include <string>

// The name holds the year in four digits and then month, day, hour, minute and second in two each;
// tm_mon counts from 0, so 2 gives month 03.
TEST(ReplayFile, NameFromTheLocalTime)
{
    // Value-initialising sets every field not assigned below to zero.
    std::tm t = {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 9;
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 3;
    char name[64];
    VRKTReplayFileName(name, sizeof(name), t);
    EXPECT_STREQ(name, ".\\replay\\VRKT_20240309070503.rep");
}

TEST(ReplayFile, WordsAreLittleEndianAndAShortReadGivesZero)
{
    std::string path = zvtest::FreshDir() + "/words.rep";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(VRKTReplayWriteWord(f, 0x12345678u));
    EXPECT_TRUE(VRKTReplayWriteWord(f, 0xFFFF8001u));
    // One trailing byte leaves the third word three bytes short, so the third read must fail.
    std::fputc(0xAB, f);  // a word cut short
    std::fclose(f);
    EXPECT_EQ(zvtest::ReadFile(path), std::string("\x78\x56\x34\x12\x01\x80\xFF\xFF\xAB", 9));

    f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint32_t word = 7;
    EXPECT_TRUE(VRKTReplayReadWord(f, &word));
    EXPECT_EQ(word, 0x12345678u);
    EXPECT_TRUE(VRKTReplayReadWord(f, &word));
    EXPECT_EQ(word, 0xFFFF8001u);
    // A nonzero start value shows whether the failed read cleared the word.
    word = 7;
    EXPECT_FALSE(VRKTReplayReadWord(f, &word));
    EXPECT_EQ(word, 0u) << "never half-filled";
    // A read past the end fails too and again leaves the word at zero.
    EXPECT_FALSE(VRKTReplayReadWord(f, &word));
    EXPECT_EQ(word, 0u);
    std::fclose(f);
}
