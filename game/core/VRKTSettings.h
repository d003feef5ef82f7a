// The settings block read from "VRKT.ini" at start and written back at exit.
#pragma once
#include <cstdint>

class CMirqInf;

const int VRKT_NAMEENTRY_SIZE = 16;

// Debug pass switches toggled by the keys 1 to 5.
enum VRKTPassSwitch {
    VRKTPassSkipRender = 0,      // B
    VRKTPassSkipRenderAfter = 1, // R
    VRKTPassPlainComposite = 2,  // A
    VRKTPassSkipLayout = 3,      // P
    VRKTPassMarkOnly = 4,        // L
    VRKTPassSwitchCount = 5,
};

struct VRKTSettings {
    int32_t ScreenMode;
    int32_t Width;
    int32_t Height;
    int32_t Fsaa;
    int32_t Debug;
    int32_t NoDamage;
    char NameEntry[VRKT_NAMEENTRY_SIZE];
    int32_t Shader;
    int32_t SkinShader;
    int32_t ShaderDebug;
    int32_t EnemyNoShot;
    int32_t Color;
    int32_t Shot;
    int32_t Laser;
    int32_t Sword;
    int32_t Zw;
    int32_t Pause;
    int32_t Music;
    int32_t Se;
    uint8_t PassSwitch[VRKTPassSwitchCount];
};

// Fills the block from the ini's current section; missing keys leave 0.
void VRKTReadSettings(CMirqInf& inf, VRKTSettings& settings);
// Sets the written-back keys in their order (DEBUG and the other debug keys are not set).
// A key whose item the file holds but the start could not read (not a number, in another
// section, one the ini refused) is not set while its setting still holds the 0 (or the
// empty name) that the failed read left: the file keeps its item, and the next start reads
// the same as this one did. Every other key is set, as the file had it or as the player
// changed it.
void VRKTWriteSettings(CMirqInf& inf, const VRKTSettings& settings);

// The start: loads the file and fills the block. The load's result is logged, its failure
// with the ini's message, which names the file; the game goes on with what was read.
void VRKTLoadSettings(CMirqInf& inf, const char* path, VRKTSettings& settings);
// The exit: writes the settings back and saves the file; the result is logged. False when
// the save failed, and the old file is then as it was.
bool VRKTSaveSettings(CMirqInf& inf, const char* path, const VRKTSettings& settings);
