// The texture slots of the application's sprite (CVRKT::GetSprite): a name for each slot the
// game uses, and in the table below the picture that is loaded into it and the owner that
// loads it. Code loads and draws by these names. A slot keeps its picture until the next
// load into it (no scene releases its slots), so a slot may serve two owners only when they
// never run at the same time. The scripts (assets/data/*.xtal) are data and draw by number:
// each row names the scripts that use its number. The particle effects draw through a sprite
// of their own, whose slots their effect list numbers.
#pragma once
#include <cstdint>
#include <string>

// Slots the application's sprite has (CMirqSprite::InitTextre), and the quads it stages in
// one frame.
const int VRKT_SPRITE_SLOTS = 40;
const int VRKT_SPRITE_QUADS = 6000;

enum VRKTSpriteSlot {
    VRKTSlotFont = 0,
    VRKTSlotLoading = 1,
    VRKTSlotLogo = 2,
    VRKTSlotTitleLight = 3,
    VRKTSlotTitleLogo = 4,
    VRKTSlotMenuBack = 5,
    VRKTSlotMenuFigure = 6,
    VRKTSlotTitleDetail = 7,
    VRKTSlotMenuScanline = 8,
    VRKTSlotMenuButtonOff = 9,
    VRKTSlotMenuButtonOn = 10,
    VRKTSlotFrameLeft = 11,
    VRKTSlotFrameRight = 12,
    VRKTSlotLaser = 13,
    VRKTSlotLockOn = 14,
    VRKTSlotSwordTrace = 15,
    VRKTSlotShot = 16,
    VRKTSlotShotGlow = 17,
    VRKTSlotRing = 18,
    VRKTSlotEnemyShots = 19,
    // 20 and 21 are free.
    VRKTSlotGauges = 22,
    VRKTSlotLifeIcon = 23,
    VRKTSlotCard = 24,
    VRKTSlotLogoText = 25,
    VRKTSlotPushAnyKey = 26,
    VRKTSlotCopyright = 27,
    VRKTSlotMenuHeader = 28,
    VRKTSlotConfigOff = 29,
    VRKTSlotConfigOn = 30,
    VRKTSlotConfigDetailOff = 31,
    VRKTSlotConfigDetailOn = 32,
    VRKTSlotContinue = 33,
    VRKTSlotWhite = 34,
    VRKTSlotEnemyShotErase = 35,
    // 36 to 39 are free.
};

// Who loads a slot's picture, and so while what it holds it.
enum VRKTSlotOwner {
    VRKTSlotOwnerApplication,  // Init: for the whole run
    VRKTSlotOwnerLoading,      // the loading screen, drawn while a scene loads behind it
    VRKTSlotOwnerLogo,         // the scenes, each while it is current
    VRKTSlotOwnerOpening,
    VRKTSlotOwnerTitle,
    VRKTSlotOwnerGameOver,     // the game-over card
    VRKTSlotOwnerTrialEnd,     // the trial-end card
    VRKTSlotOwnerStage,        // the stage and its objects
};

struct VRKTSlotUse {
    int32_t slot;
    const char* picture;  // in graphics_org
    VRKTSlotOwner owner;
    const char* scripts;  // the modules that draw it by number, apart by commas; or null
};

// One row for each slot and owner, in slot order. The comment names the unit that loads the
// picture, then the code that draws it where that is another unit.
inline constexpr VRKTSlotUse VRKTSpriteSlotTable[] = {
    // VRKT.cpp; the HUD's digits, the power view's numbers and the scripts' texts.
    { VRKTSlotFont, "letter.png", VRKTSlotOwnerApplication, nullptr },
    { VRKTSlotLoading, "nowloading.png", VRKTSlotOwnerLoading, nullptr },  // VRKTLoading.cpp
    { VRKTSlotLogo, "intro_logo1.png", VRKTSlotOwnerLogo, nullptr },      // VRKTCircleLogo.cpp
    // VRKTTitle.cpp loads the title's pictures; its script draws them.
    { VRKTSlotTitleLight, "light.png", VRKTSlotOwnerTitle, "script_title" },
    // The title logo: the opening loads it for its script too (VRKTOpening.cpp).
    { VRKTSlotTitleLogo, "title.png", VRKTSlotOwnerOpening, "script_op00" },
    { VRKTSlotTitleLogo, "title.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotMenuBack, "gmenu_bg.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotMenuFigure, "gmenu_bg_leona.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotTitleDetail, "title_detail.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotMenuScanline, "gmenu_scanline.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotMenuButtonOff, "gmenu_btn_off.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotMenuButtonOn, "gmenu_btn_on.png", VRKTSlotOwnerTitle, "script_title" },
    // VRKTStage.cpp loads the HUD's pictures and the ring; VRKTHud.cpp draws the HUD.
    { VRKTSlotFrameLeft, "ui_frame_l.png", VRKTSlotOwnerStage, nullptr },
    { VRKTSlotFrameRight, "ui_frame_r.png", VRKTSlotOwnerStage, nullptr },
    { VRKTSlotLaser, "laser_b2.png", VRKTSlotOwnerStage, nullptr },            // VRKTLaser.cpp
    { VRKTSlotLockOn, "lockon3.png", VRKTSlotOwnerStage, nullptr },            // VRKTEnemyLock.cpp
    { VRKTSlotSwordTrace, "sword_trace.png", VRKTSlotOwnerStage, nullptr },    // VRKTSword.cpp
    { VRKTSlotShot, "shot01a.png", VRKTSlotOwnerStage, nullptr },              // VRKTMyShot.cpp
    { VRKTSlotShotGlow, "shot01g.png", VRKTSlotOwnerStage, nullptr },          // VRKTMyShot.cpp
    // VRKTStage.cpp; the ship's and the items' rings (VRKTMyShip.cpp, VRKTItem.cpp).
    { VRKTSlotRing, "ring_tex.png", VRKTSlotOwnerStage, nullptr },
    { VRKTSlotEnemyShots, "enemyshot_a.png", VRKTSlotOwnerStage, nullptr },    // VRKTEnemyShotControl.cpp
    { VRKTSlotGauges, "ui_bar_weapon.png", VRKTSlotOwnerStage, nullptr },      // VRKTStage.cpp; the HUD
    { VRKTSlotLifeIcon, "ui_icon_life.png", VRKTSlotOwnerStage, nullptr },     // VRKTStage.cpp; the HUD
    // VRKTCards.cpp: the card's own picture, one card at a time.
    { VRKTSlotCard, "gameover.png", VRKTSlotOwnerGameOver, nullptr },
    { VRKTSlotCard, "end_c78.png", VRKTSlotOwnerTrialEnd, nullptr },
    { VRKTSlotLogoText, "intro_logo2.png", VRKTSlotOwnerLogo, nullptr },       // VRKTCircleLogo.cpp
    { VRKTSlotPushAnyKey, "pushanykey.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotCopyright, "copyright.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotMenuHeader, "gmenu_header_bg.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotConfigOff, "menu_config_off.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotConfigOn, "menu_config_on.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotConfigDetailOff, "menu_config_detail_off.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotConfigDetailOn, "menu_config_detail_on.png", VRKTSlotOwnerTitle, "script_title" },
    { VRKTSlotContinue, "menu_continue.png", VRKTSlotOwnerStage, "script_stage01" },  // VRKTStage.cpp
    // VRKT.cpp; the frame's white flash (VRKTFrame.cpp), and the stage script's curtain.
    { VRKTSlotWhite, "white.png", VRKTSlotOwnerApplication, "script_stage01" },
    { VRKTSlotEnemyShotErase, "enemyshot_erase.png", VRKTSlotOwnerStage, nullptr },  // VRKTEnemyShotControl.cpp
};

// The one folder the table's pictures are read from, as every load spells it.
const char* const VRKT_PICTURE_FOLDER = ".\\graphics_org\\";

// The row of the slot for its owner, or null when the owner loads nothing into it.
const VRKTSlotUse* VRKTFindSlotUse(int32_t slot, VRKTSlotOwner owner);
// The file the owner loads into the slot: the folder and the row's picture; empty without a row.
std::string VRKTSlotPicturePath(int32_t slot, VRKTSlotOwner owner);
