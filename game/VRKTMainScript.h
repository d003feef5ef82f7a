// The script-visible object with the application's services; the application makes
// one for the module "script_sys" at start, and scripts make their own.
#pragma once
#include <cstdint>

class CVRKT;

// Plain fields, so that the script binding can reach each by its offset. Nothing copies
// game state into the variables: a script uses them as it likes.
class CVRKTMainScript {
public:
    CVRKTMainScript();  // the one application of the process, as a script-made object has
    explicit CVRKTMainScript(CVRKT* app);

    void SetModuleSlot(int32_t slot) { m_moduleSlot = slot; }
    int32_t GetModuleSlot() const { return m_moduleSlot; }
    CVRKT* GetApp() const { return m_app; }

    int32_t Timer;
    int32_t Sequence;
    int32_t joykey;
    int32_t joykeyBefore;
    int32_t SceneID;
    int32_t Cursor;
    int32_t PauseSequence;
    bool PauseFlag;
    int32_t m_moduleSlot;
    int32_t InputShot;
    int32_t InputLaser;
    int32_t InputSword;
    int32_t InputPause;
    CVRKT* m_app;
};
