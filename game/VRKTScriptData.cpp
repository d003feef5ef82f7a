#include "VRKTScriptData.h"

#include "VRKT.h"
#include "VRKTSettings.h"

CVRKTScriptData::CVRKTScriptData() : CVRKTScriptData(CVRKT::GetApplication())
{
}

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
    Life = LifeMax;
}

void CVRKTScriptData::ExportSettings(const VRKTSettings& s)
{
    SysSEVolume = s.Se;
    SysBGMVolume = s.Music;
    SysInputShot = s.Shot;
    SysInputLaser = s.Laser;
    SysInputSword = s.Sword;
    SysInputPause = s.Pause;
    SysScreenMode = s.ScreenMode;
    SysFSAAType = s.Fsaa;
    SysShaderFlag = s.Shader;
}

void CVRKTScriptData::ImportSettings(VRKTSettings& s) const
{
    s.Se = SysSEVolume;
    s.Music = SysBGMVolume;
    s.Shot = SysInputShot;
    s.Laser = SysInputLaser;
    s.Sword = SysInputSword;
    s.Pause = SysInputPause;
    s.ScreenMode = SysScreenMode;
    s.Fsaa = SysFSAAType;
    s.Shader = SysShaderFlag;
}
