#include "VRKTMainScript.h"

CVRKTMainScript::CVRKTMainScript() : CVRKTMainScript(nullptr)
{
}

CVRKTMainScript::CVRKTMainScript(CVRKT* app)
    : Timer(0), Sequence(0), joykey(0), joykeyBefore(0), SceneID(0), Cursor(0), PauseSequence(0),
      PauseFlag(false), m_moduleSlot(-1), InputShot(0), InputLaser(0), InputSword(0), InputPause(0),
      m_app(app)
{
}
