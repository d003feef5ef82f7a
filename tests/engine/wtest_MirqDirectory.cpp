/*
 * Checks that a directory scope changes the working directory when it is built and, when it is
 * destroyed, puts back the exact directory that was current before it. Scopes nest, so each inner
 * scope must restore the directory the outer one entered, not some parent. A folder that does not
 * exist leaves the scope not entered and the directory unchanged.
 */
#include "MirqDirectory.h"
#include "support/TestSupport.h"

#include <filesystem>

TEST(MirqDirectoryScope, EntersAndRestoresTheExactDirectory)
{
    std::string dir = zvtest::FreshDir();
    std::filesystem::create_directories(dir + "/a/b");
    // Entering a fresh folder first keeps the relative paths below apart from the test runner's
    // own working directory.
    CMirqDirectoryScope start((dir + "/a").c_str());
    ASSERT_TRUE(start.IsEntered());
    std::string before = std::filesystem::current_path().string();
    {
        CMirqDirectoryScope scope("b");
        EXPECT_TRUE(scope.IsEntered());
        EXPECT_EQ(std::filesystem::current_path().filename().string(), "b");
        {
            // Two levels up from b, written with backslashes; leaving this scope must return to b
            // itself.
            CMirqDirectoryScope back("..\\..");
            EXPECT_TRUE(back.IsEntered());
        }
        EXPECT_EQ(std::filesystem::current_path().filename().string(), "b");
    }
    EXPECT_EQ(std::filesystem::current_path().string(), before);
}

TEST(MirqDirectoryScope, MissingFolderLeavesTheDirectoryAlone)
{
    std::string dir = zvtest::FreshDir();
    CMirqDirectoryScope start(dir.c_str());
    ASSERT_TRUE(start.IsEntered());
    std::string before = std::filesystem::current_path().string();
    {
        CMirqDirectoryScope scope(".\\missing");
        EXPECT_FALSE(scope.IsEntered());
        EXPECT_EQ(std::filesystem::current_path().string(), before);
    }
    EXPECT_EQ(std::filesystem::current_path().string(), before);
}
