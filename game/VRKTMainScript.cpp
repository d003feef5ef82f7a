#include "VRKTMainScript.h"

#include "VRKT.h"

// Every field starts at zero or false; the default form binds the process's one application.
CVRKTMainScript::CVRKTMainScript() : CVRKTMainScript(CVRKT::GetApplication())
{
}

CVRKTMainScript::CVRKTMainScript(CVRKT* app)
    : Timer(0), Sequence(0), joykey(0), joykeyBefore(0), SceneID(0), Cursor(0), PauseSequence(0),
      PauseFlag(false), m_moduleSlot(0), InputShot(0), InputLaser(0), InputSword(0), InputPause(0),
      m_app(app)
{
}
