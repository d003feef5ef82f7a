// The scene table's class-name orders, which no script can observe: pinned here, so that
// neither changes by accident.
#include "VRKTSceneTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const xtal::ClassSymbol* const* order)
{
    std::vector<std::string> names;
    for (int i = 0; i < VRKT_CLASS_NAME_COUNT; ++i) {
        names.push_back(order[i]->name);
    }
    return names;
}

} // namespace

TEST(SceneTable, TheClassNameOrdersOfALoadAndAReload)
{
    // Neither order is chosen for an effect: no script can tell them apart (VRKTSceneTable.h).
    // Each is kept as the program was given it. A load: the gameplay's enemy record, then the
    // opening, the scene record and the main script.
    EXPECT_EQ(Names(VRKTLoadClassOrder),
              (std::vector<std::string>{ "CVRKTEnemyData", "CVRKTOpening", "CVRKTScriptData", "CVRKTMainScript" }));
    // A reload: the same, with the scene record before the opening. Both give every class once.
    EXPECT_EQ(Names(VRKTReloadClassOrder),
              (std::vector<std::string>{ "CVRKTEnemyData", "CVRKTScriptData", "CVRKTOpening", "CVRKTMainScript" }));
}
