// The table of the application sprite's slots: no slot held by two owners at once, the one
// shared slot as intended, and every number the sample scripts draw in the table.
#include "VRKTSpriteSlots.h"
#include "support/TestSupport.h"

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The application's pictures last the run and the loading screen draws in front of any
// scene's load, so either can meet any owner; two scenes never run at once, and the next one
// loads its own pictures anew.
bool AliveTogether(VRKTSlotOwner a, VRKTSlotOwner b)
{
    auto everywhere = [](VRKTSlotOwner o) { return o == VRKTSlotOwnerApplication || o == VRKTSlotOwnerLoading; };
    return a == b || everywhere(a) || everywhere(b);
}

// The owner whose pictures a module's draws may use besides the application's.
VRKTSlotOwner SceneOf(const std::string& module)
{
    if (module == "script_title") {
        return VRKTSlotOwnerTitle;
    }
    if (module == "script_op00") {
        return VRKTSlotOwnerOpening;
    }
    if (module == "script_stage01") {
        return VRKTSlotOwnerStage;
    }
    // script_sys runs under every scene: only the application's pictures are sure to be there.
    return VRKTSlotOwnerApplication;
}

// The modules a row names.
std::vector<std::string> Modules(const VRKTSlotUse& use)
{
    std::vector<std::string> modules;
    std::string list = use.scripts ? use.scripts : "";
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(',', start);
        modules.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? list.size() : end + 1;
    }
    return modules;
}

bool Names(const VRKTSlotUse& use, const std::string& module)
{
    for (const std::string& m : Modules(use)) {
        if (m == module) {
            return true;
        }
    }
    return false;
}

// The slot numbers a script draws as literal first elements of DrawSprite and DrawSpriteRange.
// Numbers that go through a script's own helper (the title's Picture) are listed by hand only.
std::set<int> DrawnSlots(const std::string& text)
{
    std::set<int> slots;
    for (const char* call : { "DrawSprite([", "DrawSpriteRange([" }) {
        for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
            size_t p = at + std::strlen(call);
            while (p < text.size() && text[p] == ' ') {
                ++p;
            }
            if (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
                slots.insert(std::stoi(text.substr(p)));
            }
        }
    }
    return slots;
}

} // namespace

TEST(VRKTSpriteSlots, EveryRowIsASlotOfTheSpriteInSlotOrder)
{
    int previous = -1;
    for (const VRKTSlotUse& use : VRKTSpriteSlotTable) {
        EXPECT_GE(use.slot, 0);
        EXPECT_LT(use.slot, VRKT_SPRITE_SLOTS);
        EXPECT_GE(use.slot, previous) << "rows in slot order";
        ASSERT_NE(use.picture, nullptr) << use.slot;
        EXPECT_NE(std::string(use.picture), "") << use.slot;
        previous = use.slot;
    }
}

TEST(VRKTSpriteSlots, NoSlotIsHeldByTwoOwnersAtOnce)
{
    for (const VRKTSlotUse& a : VRKTSpriteSlotTable) {
        for (const VRKTSlotUse& b : VRKTSpriteSlotTable) {
            if (&a < &b && a.slot == b.slot) {
                EXPECT_FALSE(AliveTogether(a.owner, b.owner))
                    << "slot " << a.slot << ": " << a.picture << " and " << b.picture;
            }
        }
    }
}

TEST(VRKTSpriteSlots, TheSharedSlotsAreTheTitleLogoAndTheCard)
{
    // The opening shows the title logo, and so does the title after it: both load title.png
    // into the same slot, so that either scene draws it whichever came first. The two cards
    // each load their own picture into the card's slot, one card at a time. Any other slot
    // with two owners is to be added here only with its reason.
    std::vector<std::pair<int, int>> shared;
    for (const VRKTSlotUse& a : VRKTSpriteSlotTable) {
        for (const VRKTSlotUse& b : VRKTSpriteSlotTable) {
            if (&a < &b && a.slot == b.slot) {
                shared.emplace_back(a.owner, b.owner);
                if (a.slot == VRKTSlotTitleLogo) {
                    EXPECT_STREQ(a.picture, b.picture);
                } else {
                    EXPECT_EQ(a.slot, VRKTSlotCard);
                }
            }
        }
    }
    EXPECT_EQ(shared, (std::vector<std::pair<int, int>>{ { VRKTSlotOwnerOpening, VRKTSlotOwnerTitle },
                                                         { VRKTSlotOwnerGameOver, VRKTSlotOwnerTrialEnd } }));
}

TEST(VRKTSpriteSlots, EachLoadFindsItsOnePictureInTheOneFolder)
{
    for (const VRKTSlotUse& use : VRKTSpriteSlotTable) {
        EXPECT_EQ(VRKTFindSlotUse(use.slot, use.owner), &use) << use.picture << ": one row a slot and owner";
        EXPECT_EQ(VRKTSlotPicturePath(use.slot, use.owner), std::string(".\\graphics_org\\") + use.picture);
        EXPECT_EQ(std::string(use.picture).find_first_of(",/\\ "), std::string::npos) << use.picture << ": one file";
    }
    EXPECT_EQ(VRKTFindSlotUse(VRKTSlotLaser, VRKTSlotOwnerTitle), nullptr);
    EXPECT_EQ(VRKTSlotPicturePath(VRKTSlotLaser, VRKTSlotOwnerTitle), "");
    EXPECT_EQ(VRKTSlotPicturePath(20, VRKTSlotOwnerStage), "") << "a free slot";
}

TEST(VRKTSpriteSlots, EveryNumberAScriptDrawsIsLoadedForItAndNamesIt)
{
    for (const char* module : { "script_sys", "script_title", "script_op00", "script_stage01" }) {
        std::string text = zvtest::ReadFile(std::string(ZV_SCRIPT_DATA) + "/" + module + ".xtal");
        ASSERT_FALSE(text.empty()) << module;
        for (int slot : DrawnSlots(text)) {
            bool found = false;
            for (const VRKTSlotUse& use : VRKTSpriteSlotTable) {
                bool owned = use.owner == VRKTSlotOwnerApplication || use.owner == SceneOf(module);
                found = found || (use.slot == slot && owned && Names(use, module));
            }
            EXPECT_TRUE(found) << module << " draws slot " << slot;
        }
    }
    // And no row names a module that is not there.
    for (const VRKTSlotUse& use : VRKTSpriteSlotTable) {
        for (const std::string& module : Modules(use)) {
            EXPECT_TRUE(zvtest::FileExists(std::string(ZV_SCRIPT_DATA) + "/" + module + ".xtal"))
                << use.slot << ": " << module;
        }
    }
}
