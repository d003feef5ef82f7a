// The data files read by lines: counted, read and rewound as the loaders read them, and what
// cannot be used named once in the log with the file.
#include "MirqLog.h"
#include "MirqTextFile.h"
#include "support/LoggedTest.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace {

// Each test writes its files under m_dir from the LoggedTest base and reads back what was logged
// through Log(); Path only joins a file name onto that directory.
class MirqTextFileTest : public zvtest::LoggedTest {
protected:
    std::string Path(const char* name) { return m_dir + "/" + name; }
};

// Each of these formats takes the file's path through its %s. Their names say what they report: a
// file ending inside a line, a line that was skipped, and no usable line at all.
const char* const kCut = "Warn:データファイル[%s]は行の途中で終わっています。WarningCode[00120051]";
const char* const kSkipped = "Warn:データファイル[%s]に使えない行があり、飛ばしました。WarningCode[00120050]";
const char* const kNoLine = "Err :データファイル[%s]に使える行がありません。ErrorCode[00120002]";

// Builds one expected log entry by filling the path into the format and adding the newline each
// entry ends with. A filled text longer than the 2048-byte buffer would be truncated by snprintf.
std::string Line(const char* format, const std::string& path)
{
    char text[2048];
    std::snprintf(text, sizeof(text), format, path.c_str());
    return std::string(text) + "\n";
}

// A loader's reading: the lines counted, then each read, those whose first character is 'x'
// skipped as unreadable.
void ReadAsALoader(CMirqTextFile& file)
{
    // The count comes before any read, as a loader does. The loop then calls NextLine exactly that
    // many times.
    int lines = file.CountLines();
    for (int i = 0; i < lines; ++i) {
        const char* line = file.NextLine();
        // NextLine returns nullptr once the lines run out, so the first character is only looked
        // at on a real line.
        if (line && line[0] == 'x') {
            file.SkipLine();
        }
    }
}

struct ReportCase {
    const char* name;
    std::string bytes;
    std::vector<const char*> lines;  // the formats logged, in order
};

} // namespace

// With MIRQ_TEXT_LINE as L, the line holds L+10 'y' characters and a newline. The first piece
// keeps L-1 of them, leaving room for the terminator. The second piece is the other 11 plus the
// newline, so three text lines count as 4.
TEST_F(MirqTextFileTest, LinesAreCountedThenReadFromTheFirstAndALongOneReadsAsTwo)
{
    std::string path = Path("table.txt");
    std::string longLine(MIRQ_TEXT_LINE + 10, 'y');
    zvtest::WriteFile(path, "a,1\n" + longLine + "\nlast\n", false);
    CMirqTextFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.CountLines(), 4);
    EXPECT_STREQ(file.NextLine(), "a,1\n");
    EXPECT_EQ(std::string(file.NextLine()), longLine.substr(0, MIRQ_TEXT_LINE - 1));
    EXPECT_EQ(std::string(file.NextLine()), longLine.substr(MIRQ_TEXT_LINE - 1) + "\n");
    EXPECT_STREQ(file.NextLine(), "last\n");
    EXPECT_EQ(file.NextLine(), nullptr);
    file.Rewind();
    EXPECT_STREQ(file.NextLine(), "a,1\n");
    file.Close();
    EXPECT_EQ(Log(), "") << "a long line that goes on in its next piece is no cut";
}

// A failed Open leaves no lines and nullptr reads. Open(nullptr) logs "(null)" in place of the
// path, and the log keeps the first entry as well.
TEST_F(MirqTextFileTest, AMissingFileIsLoggedAtOnceAndHasNoLines)
{
    std::string path = Path("none.txt");
    CMirqTextFile missing;
    EXPECT_FALSE(missing.Open(path.c_str()));
    EXPECT_EQ(Log(), Line("Err :データファイル[%s]が開けません。ErrorCode[00120001]", path));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.CountLines(), 0);
    EXPECT_EQ(missing.NextLine(), nullptr);
    missing.Close();
    CMirqTextFile none;
    EXPECT_FALSE(none.Open(nullptr));
    EXPECT_EQ(Log(), Line("Err :データファイル[%s]が開けません。ErrorCode[00120001]", path) +
                         Line("Err :データファイル[%s]が開けません。ErrorCode[00120001]", "(null)"));
}

TEST_F(MirqTextFileTest, WhatCannotBeUsedIsReportedOnceWhenTheFileCloses)
{
    // "cut to a few bytes" shows the order of the two reports: kNoLine is logged before kCut. The
    // buffer cases show that L-1 bytes with no newline still count as a cut. One more "\n" is read
    // alone on the next read and ends the line.
    const ReportCase cases[] = {
        { "whole", "a\nb\n", {} },
        { "empty", "", { kNoLine } },
        { "every line skipped", "x1\nx2\n", { kNoLine } },
        { "one line skipped", "a\nx\nb\n", { kSkipped } },
        { "cut inside its last line", "a\nb,1,2", { kCut } },
        { "cut to a few bytes", "x,1", { kNoLine, kCut } },
        { "cut and a line skipped", "x\nb,1", { kSkipped, kCut } },
        { "blank lines are lines", "\n\n", {} },
        // A read that fills the buffer stops short of the end it has not seen yet.
        { "cut where a read fills the buffer", std::string(MIRQ_TEXT_LINE - 1, 'a'), { kCut } },
        { "a line end alone in the read after a full one", std::string(MIRQ_TEXT_LINE - 1, 'a') + "\n", {} },
    };
    for (const ReportCase& c : cases) {
        std::string path = Path("case.txt");
        zvtest::WriteFile(path, c.bytes, false);
        // The log is reopened for each case; the empty-log check below only holds if earlier
        // cases' entries do not show.
        MirqLogOpen(m_log.c_str(), 0);
        {
            CMirqTextFile file;
            ASSERT_TRUE(file.Open(path.c_str())) << c.name;
            ReadAsALoader(file);
            EXPECT_EQ(Log(), "") << c.name << ": nothing before the file closes";
            // The destructor reports what Close did not.
        }
        std::string expected;
        for (const char* format : c.lines) {
            expected += Line(format, path);
        }
        EXPECT_EQ(Log(), expected) << c.name;
    }
}

TEST_F(MirqTextFileTest, CloseReportsOnceAndAReopenStartsAnew)
{
    std::string path = Path("list.txt");
    zvtest::WriteFile(path, "a\nb\n", false);
    CMirqTextFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    file.NextLine();
    // After one line is read, NothingUsed still makes Close report kNoLine. The second Close adds
    // nothing, and the reopened file reads its lines without a report.
    file.NothingUsed();
    file.Close();
    file.Close();
    EXPECT_EQ(Log(), Line(kNoLine, path));
    ASSERT_TRUE(file.Open(path.c_str()));
    ReadAsALoader(file);
    file.Close();
    EXPECT_EQ(Log(), Line(kNoLine, path)) << "the second read used its lines";
}

TEST_F(MirqTextFileTest, AKindOfFileTakesItsOwnMessagesAndCodeZeroReportsNothing)
{
    // The two zero codes silence the reports the third file would cause, its skipped "x" and its
    // cut "cut" line. That leaves only the open error and the empty file's error.
    const MirqTextFileCodes list = { 0x00110006, 0x00110007, 0, 0 };
    std::string path = Path("script01.txt");
    {
        CMirqTextFile file(MIRQ_TEXT_LINE, list);
        EXPECT_FALSE(file.Open(path.c_str()));
    }
    zvtest::WriteFile(path, "", false);
    {
        CMirqTextFile file(MIRQ_TEXT_LINE, list);
        ASSERT_TRUE(file.Open(path.c_str()));
        EXPECT_EQ(file.CountLines(), 0);
    }
    zvtest::WriteFile(path, "x\ncut", false);
    {
        CMirqTextFile file(MIRQ_TEXT_LINE, list);
        ASSERT_TRUE(file.Open(path.c_str()));
        ReadAsALoader(file);
    }
    EXPECT_EQ(Log(), Line("Err :スクリプトリスト[%s]が開けません。ErrorCode[00110006]", path) +
                         Line("Err :スクリプトリスト[%s]にスクリプト名がありません。ErrorCode[00110007]", path));
}

TEST_F(MirqTextFileTest, TheLineBufferItIsGivenCutsLines)
{
    std::string path = Path("short.txt");
    zvtest::WriteFile(path, "abcdef\n", false);
    // A buffer of 4 holds 3 characters plus the terminator, so "abcdef\n" reads as "abc", "def",
    // "\n". That makes 3 lines, and no cut is logged because the file ends with a newline.
    CMirqTextFile file(4);
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.CountLines(), 3);
    EXPECT_STREQ(file.NextLine(), "abc");
    EXPECT_STREQ(file.NextLine(), "def");
    EXPECT_STREQ(file.NextLine(), "\n");
    file.Close();
    EXPECT_EQ(Log(), "");
}
