// The record a scene shares with its script module: the scene's counters, the frame's
// buttons, the pause, continue and stage-clear state, a mirror of the settings and the
// lives; its methods draw, play music and sound, fade, blur and change the scene.
#pragma once
#include <cstddef>
#include <cstdint>

class CVRKT;
struct VRKTSettings;

// Plain fields, so that the script binding can reach each by its offset.
class CVRKTScriptData {
public:
    CVRKTScriptData();  // the one application of the process, as a script-made record has
    explicit CVRKTScriptData(CVRKT* app);

    int32_t GetModuleSlot() const { return m_moduleSlot; }
    void SetModuleSlot(int32_t slot) { m_moduleSlot = slot; }
    CVRKT* GetApp() const { return m_app; }

    // Life takes LifeMax, in the record only.
    void Rebirth();
    // The nine settings variables from the settings block, and back into it.
    void ExportSettings(const VRKTSettings& settings);
    void ImportSettings(VRKTSettings& settings) const;

    int32_t Timer;
    int32_t Sequence;
    int32_t joykey;
    int32_t joykeyBefore;
    int32_t SceneID;
    int32_t Cursor;
    int32_t PauseSequence;
    bool PauseFlag;
    int32_t ContinueSequence;
    int32_t ContinueCountDown;
    bool ContinueFlag;
    int32_t ContinueCount;
    int32_t StageClearSequence;
    bool StageClearFlag;
    int32_t m_moduleSlot;
    int32_t SysSEVolume;
    int32_t SysBGMVolume;
    int32_t SysInputShot;
    int32_t SysInputLaser;
    int32_t SysInputSword;
    int32_t SysInputPause;
    int32_t SysScreenMode;
    int32_t SysFSAAType;
    int32_t SysShaderFlag;
    int32_t InputShot;
    int32_t InputLaser;
    int32_t InputSword;
    int32_t InputPause;
    int32_t Life;
    int32_t LifeMax;
    CVRKT* m_app;
};

// A settings variable of the record: its name for scripts, its field, and the setting's key
// in the settings table. Export, import and the binding take the nine from this table, in
// the order of the record's fields.
struct VRKTSettingMirror {
    const char* variable;
    size_t field;  // offset in CVRKTScriptData
    const char* key;
};
extern const VRKTSettingMirror VRKTSettingMirrorTable[];
extern const int VRKTSettingMirrorCount;

// ContinueCount of a record that a constructor makes: a counter of the stage script's (the
// sample's counts the continues taken), not a number of frames. Not the stage's
// kContinuePromptFrames, which ContinueCountDown starts from when the prompt opens, though
// both are 1200.
const int32_t VRKT_RECORD_CONTINUE_COUNT = 1200;
