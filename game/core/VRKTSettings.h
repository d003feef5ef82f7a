// The settings block read from "VRKT.ini" at start and written back at exit, and the one
// table of its settings that the read, the write-back and their tests take their lists from.
#pragma once
#include <cstddef>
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

enum VRKTSettingKind {
    VRKTSettingNumber,  // a 32-bit int field
    VRKTSettingName,    // the name: at most VRKT_NAMEENTRY_SIZE - 1 bytes
};

// One setting: its key in the file, its field of the block, whether the exit writes it
// back, and what the game uses when the file gives no value it can hold (the name's is
// empty). The rows stand in the order of the read; those written back, in the order of
// the write-back.
struct VRKTSettingRow {
    const char* key;
    VRKTSettingKind kind;
    size_t field;  // offset in VRKTSettings
    bool writtenBack;
    int32_t defaultValue;
};

extern const VRKTSettingRow VRKTSettingTable[];
extern const int VRKTSettingCount;

// The row of a key; null when no setting has it.
const VRKTSettingRow* VRKTFindSetting(const char* key);
// A number setting's field in a block.
int32_t& VRKTSettingNumberOf(VRKTSettings& settings, const VRKTSettingRow& row);
int32_t VRKTSettingNumberOf(const VRKTSettings& settings, const VRKTSettingRow& row);
// A setting's value as the file writes it.
void VRKTSettingText(const VRKTSettings& settings, const VRKTSettingRow& row, char* out, size_t outSize);

// Fills the block from the ini: first the section that holds the most of the table's keys
// becomes the current one, so that sections a player added before or after the settings do
// not hide them; then each setting is read there. A missing key gives the setting its
// default. A value the game cannot hold (not a number, a number past 32 bits, a name
// longer than its field) is logged, and the setting takes its default; the file keeps the
// line. A name is never cut.
void VRKTReadSettings(CMirqInf& inf, VRKTSettings& settings);
// Sets the written-back keys in their order, each only where this run changed what the
// file gives: a setting that is what the start read from the ini is not set, so its line
// keeps every byte (and a value that could not be read stays as the file has it while the
// setting still holds its default). A key that no section of the file holds is added.
// DEBUG and the other debug keys are not set.
void VRKTWriteSettings(CMirqInf& inf, const VRKTSettings& settings);

// The start: loads the file and fills the block. The load's result is logged, its failure
// with the ini's message, which names the file; the game goes on with what was read (with
// the defaults, when the file is not text).
void VRKTLoadSettings(CMirqInf& inf, const char* path, VRKTSettings& settings);
// The exit: writes the settings back and saves the file, then reads the file again. It is
// logged as saved only when the next start reads every written-back setting as this run
// ends with it; a failure is logged, the old file is then as it was when the save failed,
// and the result is false. A file that the start could not read as text is not written.
bool VRKTSaveSettings(CMirqInf& inf, const char* path, const VRKTSettings& settings);
