/*
 * Gives the shared scene record its initial state and copies the nine settings between the
 * settings block and the record. A record made without an application takes the process's one
 * application, as the script-side constructor does. A mirror table lists each settings variable
 * with its field offset and setting key. Export and import walk that table and reach each field by
 * adding its offset to the record's address.
 */
#include "VRKTScriptData.h"

#include "VRKT.h"
#include "VRKTSettings.h"

CVRKTScriptData::CVRKTScriptData() : CVRKTScriptData(CVRKT::GetApplication())
{
}

// Every counter and flag starts at zero or false, the module slot at 0, and ContinueCount at
// VRKT_RECORD_CONTINUE_COUNT.
CVRKTScriptData::CVRKTScriptData(CVRKT* app)
    : Timer(0), Sequence(0), joykey(0), joykeyBefore(0), SceneID(0), Cursor(0), PauseSequence(0),
      PauseFlag(false), ContinueSequence(0), ContinueCountDown(0), ContinueFlag(false),
      ContinueCount(VRKT_RECORD_CONTINUE_COUNT), StageClearSequence(0), StageClearFlag(false), m_moduleSlot(0),
      SysSEVolume(0), SysBGMVolume(0), SysInputShot(0), SysInputLaser(0), SysInputSword(0), SysInputPause(0),
      SysScreenMode(0), SysFSAAType(0), SysShaderFlag(0), InputShot(0), InputLaser(0), InputSword(0),
      InputPause(0), Life(0), LifeMax(0), m_app(app)
{
}

void CVRKTScriptData::Rebirth()
{
    // Only the record's Life changes; no ship or other game object is touched.
    Life = LifeMax;
}

namespace {

int32_t* MirrorOf(CVRKTScriptData* d, const VRKTSettingMirror& m)
{
    // The offset comes from the mirror table, and every field it names is an int32_t, which makes
    // the cast valid.
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(d) + m.field);
}

const int32_t* MirrorOf(const CVRKTScriptData* d, const VRKTSettingMirror& m)
{
    return reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(d) + m.field);
}

// The setting a mirror row stands for; every key of the table is a number setting's.
const VRKTSettingRow& SettingOf(const VRKTSettingMirror& m)
{
    // Dereferenced without a check, so each key in the mirror table must be one VRKTFindSetting
    // finds.
    return *VRKTFindSetting(m.key);
}

} // namespace

// Nine rows in the order of the record's fields; export, import and the binding all follow this
// order.
const VRKTSettingMirror VRKTSettingMirrorTable[] = {
    { "SysSEVolume", offsetof(CVRKTScriptData, SysSEVolume), "SE" },
    { "SysBGMVolume", offsetof(CVRKTScriptData, SysBGMVolume), "MUSIC" },
    { "SysInputShot", offsetof(CVRKTScriptData, SysInputShot), "SHOT" },
    { "SysInputLaser", offsetof(CVRKTScriptData, SysInputLaser), "LASER" },
    { "SysInputSword", offsetof(CVRKTScriptData, SysInputSword), "SWORD" },
    { "SysInputPause", offsetof(CVRKTScriptData, SysInputPause), "PAUSE" },
    { "SysScreenMode", offsetof(CVRKTScriptData, SysScreenMode), "SCREENMODE" },
    { "SysFSAAType", offsetof(CVRKTScriptData, SysFSAAType), "FSAA" },
    { "SysShaderFlag", offsetof(CVRKTScriptData, SysShaderFlag), "SHADER" },
};
// Counted from the array itself, so a new row reaches every loop without another edit.
const int VRKTSettingMirrorCount = static_cast<int>(sizeof(VRKTSettingMirrorTable) / sizeof(VRKTSettingMirrorTable[0]));

void CVRKTScriptData::ExportSettings(const VRKTSettings& s)
{
    for (int i = 0; i < VRKTSettingMirrorCount; ++i) {
        const VRKTSettingMirror& m = VRKTSettingMirrorTable[i];
        *MirrorOf(this, m) = VRKTSettingNumberOf(s, SettingOf(m));
    }
}

void CVRKTScriptData::ImportSettings(VRKTSettings& s) const
{
    for (int i = 0; i < VRKTSettingMirrorCount; ++i) {
        const VRKTSettingMirror& m = VRKTSettingMirrorTable[i];
        // VRKTSettingNumberOf yields a writable reference here, so the record's value goes back
        // into the settings block.
        VRKTSettingNumberOf(s, SettingOf(m)) = *MirrorOf(this, m);
    }
}
