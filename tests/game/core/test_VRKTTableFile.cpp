// A stage table read as the stage's loaders read it.
#include "VRKTTableFile.h"
#include "support/TestSupport.h"

#include <string>

TEST(VRKTTableFile, LinesAreCountedThenReadFromTheFirstAndALongOneReadsAsTwo)
{
    std::string path = zvtest::FreshDir() + "/table.txt";
    std::string longLine(VRKT_TABLE_LINE + 10, 'x');
    zvtest::WriteFile(path, "a,1\n" + longLine + "\nlast", false);
    CVRKTTableFile file(path.c_str());
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.CountLines(), 4);
    EXPECT_STREQ(file.NextLine(), "a,1\n");
    EXPECT_EQ(std::string(file.NextLine()), longLine.substr(0, VRKT_TABLE_LINE - 1));
    EXPECT_EQ(std::string(file.NextLine()), longLine.substr(VRKT_TABLE_LINE - 1) + "\n");
    EXPECT_STREQ(file.NextLine(), "last");
    EXPECT_EQ(file.NextLine(), nullptr);
    file.Rewind();
    EXPECT_STREQ(file.NextLine(), "a,1\n");
}

TEST(VRKTTableFile, AMissingFileHasNoLines)
{
    CVRKTTableFile missing((zvtest::FreshDir() + "/none.txt").c_str());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.CountLines(), 0);
    EXPECT_EQ(missing.NextLine(), nullptr);
    CVRKTTableFile none(nullptr);
    EXPECT_FALSE(none.IsOpen());
}

TEST(VRKTTableFile, TheSeparatorStepStopsAtTheEndOfTheLine)
{
    const char* text = "1,";
    EXPECT_EQ(VRKTSkipSeparator(text + 1), text + 2);
    EXPECT_EQ(VRKTSkipSeparator(text + 2), text + 2);
}
