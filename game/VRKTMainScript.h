// The script-visible object with the application's services; the application makes
// one for the module "script_sys" at start.
#pragma once
#include <cstdint>

class CVRKT;

class CVRKTMainScript {
public:
    CVRKTMainScript();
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

private:
    int32_t m_moduleSlot;

public:
    int32_t InputShot;
    int32_t InputLaser;
    int32_t InputSword;
    int32_t InputPause;

private:
    CVRKT* m_app;
};
