/*
 * Checks a wildcard file listing that counts both files and folders whose names match. Each
 * Enumerate call adds to the names already held and returns the new total. Out-of-range indices
 * give null, and Clear brings the count back to zero.
 */
#include "MirqFileList.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <set>

TEST(MirqFileList, EnumeratesFilesAndFoldersAndAppends)
{
    std::string dir = zvtest::FreshDir();
    zvtest::WriteFile(dir + "/a.rep", "1");
    zvtest::WriteFile(dir + "/b.rep", "2");
    zvtest::WriteFile(dir + "/c.txt", "3");
    // The folder's name also ends in .rep, so it is counted along with a.rep and b.rep.
    std::filesystem::create_directory(dir + "/folder.rep");

    CMirqFileList list;
    std::string pattern = dir + "\\*.rep";
    EXPECT_EQ(list.Enumerate(pattern.c_str()), 3);
    std::set<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        names.insert(list.GetName(i));
    }
    EXPECT_EQ(names, (std::set<std::string>{ "a.rep", "b.rep", "folder.rep" }));
    EXPECT_EQ(list.GetName(-1), nullptr);
    EXPECT_EQ(list.GetName(3), nullptr);
    // The second call appends the same three names again, giving a total of six.
    EXPECT_EQ(list.Enumerate(pattern.c_str()), 6);  // listed twice
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(MirqFileList, NoMatchOrNoFolderGivesNothing)
{
    std::string dir = zvtest::FreshDir();
    CMirqFileList list;
    list.ResetNames();
    EXPECT_EQ(list.Enumerate((dir + "\\*.rep").c_str()), 0);
    EXPECT_EQ(list.GetName(0), nullptr);
    EXPECT_EQ(list.Enumerate((dir + "\\missing\\*.rep").c_str()), 0);
}

TEST(MirqFileList, ResetNamesKeepsTheCount)
{
    std::string dir = zvtest::FreshDir();
    zvtest::WriteFile(dir + "/x.rep", "1");
    CMirqFileList list;
    ASSERT_EQ(list.Enumerate((dir + "\\*.rep").c_str()), 1);
    // The pointer is taken before ResetNames, because ResetNames drops its entries without freeing
    // them.
    char* name = const_cast<char*>(list.GetName(0));
    list.ResetNames();
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetName(0), nullptr);
    delete[] name;  // ResetNames does not free; its caller owns what it had
}
