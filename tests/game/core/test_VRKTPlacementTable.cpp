// The placement timeline: parsing the table, the record that falls due and the group
// counters.
#include "VRKTPlacementTable.h"
#include "support/TestSupport.h"

#include <string>

namespace {

// A good line: condition, frame and group as given, the rest fixed.
std::string Line(int condition, int frame, int group, const std::string& module = "enemy_a")
{
    return std::to_string(condition) + "," + std::to_string(frame) + ",2," + module +
           ",8.5,300,1.5,0,-110,0.2,0.2,0.2,0,90,0," + std::to_string(group) + "\n";
}

std::string Table(const std::string& text)
{
    std::string path = zvtest::FreshDir() + "/placement.txt";
    zvtest::WriteFile(path, text, false);
    return path;
}

} // namespace

TEST(VRKTPlacementTable, ReadsEveryFieldOfALine)
{
    CVRKTPlacementTable t;
    ASSERT_EQ(t.Load(Table(Line(-1, 60, 3) + "0,61,1,m2,4,10,1,2,3,4,5,6,7,8,9,-1,anything after\n").c_str()), 0);
    ASSERT_EQ(t.GetRecordCount(), 2);
    const VRKTPlacementRecord* r = t.GetRecord(0);
    EXPECT_EQ(r->conditionGroup, -1);
    EXPECT_EQ(r->frame, 60);
    EXPECT_EQ(r->enemyType, 2);
    EXPECT_STREQ(r->module, "enemy_a");
    EXPECT_EQ(r->hitRadius, 8.5f);
    EXPECT_EQ(r->life, 300);
    EXPECT_EQ(r->position[0], 1.5f);
    EXPECT_EQ(r->position[2], -110.0f);
    EXPECT_EQ(r->scale[1], 0.2f);
    EXPECT_EQ(r->rotation[1], 90.0f);
    EXPECT_EQ(r->group, 3);
    EXPECT_EQ(r->parentIndex, 0);
    EXPECT_EQ(r->childFlag, 0);
    EXPECT_EQ(t.GetRecord(1)->group, -1);
    EXPECT_EQ(t.GetRecord(1)->rotation[2], 9.0f);
}

TEST(VRKTPlacementTable, BadLinesAreSkippedAndTheNextGoodLineTakesTheNextRecord)
{
    const std::string bad[] = {
        "-1, 61,2,enemy_a,8.5,300,1.5,0,-110,0.2,0.2,0.2,0,90,0,0\n",  // a space after a comma
        "-1,62,2,enemy_a,8.5,300,1.5,0,-110,0.2,0.2,0.2,0,90,0\n",     // fifteen values
        "-1,+5,2,enemy_a,8.5,300,1.5,0,-110,0.2,0.2,0.2,0,90,0,0\n",   // a sign before an integer
        "-1,64,2,,8.5,300,1.5,0,-110,0.2,0.2,0.2,0,90,0,0\n",          // an empty module
        "-1,65,2,enemy_a,8.5,300,1.5,,-110,0.2,0.2,0.2,0,90,0,0\n",    // an empty number
        "\n",
    };
    for (const std::string& line : bad) {
        CVRKTPlacementTable t;
        ASSERT_EQ(t.Load(Table(Line(-1, 10, 0) + line + Line(-1, 70, 1)).c_str()), 0) << line;
        EXPECT_EQ(t.GetLineCount(), 3) << line;
        ASSERT_EQ(t.GetRecordCount(), 2) << line;
        EXPECT_EQ(t.GetRecord(1)->frame, 70) << line;
    }
}

TEST(VRKTPlacementTable, ALastLineWithoutNewlineAndALongModuleName)
{
    // A line of 1023 characters whose module name is longer than a name may be: the name
    // is cut, the line still reads to its group.
    std::string name(900, 'm');
    std::string longLine = Line(-1, 5, 7, name);
    longLine.pop_back();
    std::string last = Line(-1, 6, 8);
    last.pop_back();  // no newline at the end of the file
    CVRKTPlacementTable t;
    ASSERT_EQ(t.Load(Table(longLine + "\n" + last).c_str()), 0);
    ASSERT_EQ(t.GetRecordCount(), 2);
    EXPECT_EQ(std::string(t.GetRecord(0)->module), std::string(255, 'm'));
    EXPECT_EQ(t.GetRecord(0)->group, 7);
    EXPECT_EQ(t.GetRecord(1)->group, 8);
}

TEST(VRKTPlacementTable, MissingAndEmptyFiles)
{
    CVRKTPlacementTable t;
    std::string path = Table(Line(-1, 10, 0));
    ASSERT_EQ(t.Load(path.c_str()), 0);
    EXPECT_EQ(t.Load((path + ".none").c_str()), -1);
    EXPECT_EQ(t.GetRecordCount(), 1);  // unchanged
    zvtest::WriteFile(path, "", false);
    EXPECT_EQ(t.Load(path.c_str()), -2);
    EXPECT_EQ(t.GetRecordCount(), 0);
    EXPECT_EQ(t.FindDue(10), nullptr);
    t.IncGroup(0);  // no counters: nothing happens
    EXPECT_EQ(t.GetGroupCounter(0), 255);
}

TEST(VRKTPlacementTable, FindDueGivesTheFirstQualifyingRecordOfTheFrame)
{
    CVRKTPlacementTable t;
    ASSERT_EQ(t.Load(Table(Line(-1, 10, 0) + Line(-1, 10, 1) + Line(3, 20, 2) + Line(3, 30, 4) + Line(64, 40, 5) +
                           Line(-7, 50, 6) + Line(3, 60, 9) + Line(-1, 60, 10))
                         .c_str()),
              0);
    EXPECT_EQ(t.FindDue(10)->group, 0);
    EXPECT_EQ(t.FindDue(11), nullptr);
    EXPECT_EQ(t.FindDue(20), nullptr);  // group 3 never spawned: -1 blocks
    t.IncGroup(3);
    t.IncGroup(3);
    EXPECT_EQ(t.FindDue(20), nullptr);  // two live members block
    t.DecGroup(3);
    t.DecGroup(3);
    EXPECT_EQ(t.FindDue(30)->group, 4);  // emptied: it spawns
    EXPECT_EQ(t.FindDue(40)->group, 5);  // 64 and above, or below 0, is no condition
    EXPECT_EQ(t.FindDue(50)->group, 6);
    EXPECT_EQ(t.FindDue(60)->group, 9);  // the first qualifying record in table order
    t.IncGroup(3);
    EXPECT_EQ(t.FindDue(60)->group, 10);  // a blocked record lets a later one of its frame through
}

TEST(VRKTPlacementTable, GroupCounterTransitions)
{
    CVRKTPlacementTable t;
    ASSERT_EQ(t.Load(Table(Line(-1, 10, 0)).c_str()), 0);
    EXPECT_EQ(t.GetGroupCounter(0), 255);
    t.IncGroup(0);
    EXPECT_EQ(t.GetGroupCounter(0), 1);  // -1 becomes 0, then 1
    t.DecGroup(1);
    EXPECT_EQ(t.GetGroupCounter(1), 0);  // -1 becomes 1, then 0
    t.DecGroup(1);
    EXPECT_EQ(t.GetGroupCounter(1), 0);  // and stays there
    for (int i = 0; i < 300; ++i) {
        t.IncGroup(2);
    }
    EXPECT_EQ(t.GetGroupCounter(2), 127);  // saturates
    for (int group : { -1, 64, 100 }) {
        t.IncGroup(group);
        t.DecGroup(group);
        EXPECT_EQ(t.GetGroupCounter(group), 255) << group;
    }
    EXPECT_EQ(t.GetGroupCounter(63), 255);
    t.IncGroup(63);
    EXPECT_EQ(t.GetGroupCounter(63), 1);
}

TEST(VRKTPlacementTable, AReloadResetsTheCounters)
{
    CVRKTPlacementTable t;
    std::string path = Table(Line(-1, 10, 0) + Line(0, 20, 1));
    ASSERT_EQ(t.Load(path.c_str()), 0);
    t.IncGroup(0);
    t.DecGroup(0);
    EXPECT_NE(t.FindDue(20), nullptr);
    ASSERT_EQ(t.Load(path.c_str()), 0);
    EXPECT_EQ(t.GetGroupCounter(0), 255);
    EXPECT_EQ(t.FindDue(20), nullptr);
}
