/*
 * Finds the table row that matches both the slot and the owner, and builds that row's picture path
 * from the one shared folder.
 */
#include "VRKTSpriteSlots.h"

const VRKTSlotUse* VRKTFindSlotUse(int32_t slot, VRKTSlotOwner owner)
{
    for (const VRKTSlotUse& use : VRKTSpriteSlotTable) {
        if (use.slot == slot && use.owner == owner) {
            return &use;
        }
    }
    return nullptr;
}

std::string VRKTSlotPicturePath(int32_t slot, VRKTSlotOwner owner)
{
    const VRKTSlotUse* use = VRKTFindSlotUse(slot, owner);
    return use ? std::string(VRKT_PICTURE_FOLDER) + use->picture : std::string();
}
