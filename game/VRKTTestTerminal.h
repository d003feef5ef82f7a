// The debug menu the program opens on with DEBUG=1: starts any scene with a chosen shot
// unit and start frame, sets the joystick buttons and tries out fades, blur and flashes.
#pragma once
#include "VRKTSceneBase.h"

#include <vector>

class CMirqLineModel;
struct MirqVertex3D;

const int VRKT_TERMINAL_ITEMS = 16;
const int VRKT_TERMINAL_SCENES = 7;
const int VRKT_SHOT_UNITS = 3;

extern const char* const VRKTTerminalItems[VRKT_TERMINAL_ITEMS];
extern const char* const VRKTTerminalScenes[VRKT_TERMINAL_SCENES];
extern const char* const VRKTShotUnitNames[VRKT_SHOT_UNITS];

// The edges of the -300..300 lattice: 3 x 49 segments.
std::vector<MirqVertex3D> VRKTTerminalLattice();

class CVRKTTestTerminal : public CVRKTSceneBase {
public:
    explicit CVRKTTestTerminal(CVRKT* app);

    int Init() override;
    int Release() override;
    int Update() override;
    int Render() override;
    int RenderAfter() override;

    int GetCursor() const { return m_cursor; }
    int GetShotUnit() const { return m_shotUnit; }
    int GetStartScene() const { return m_startScene; }
    int GetStartTime() const { return m_startTime; }
    int GetFade() const { return m_fade; }
    int GetBlurFrames() const { return m_blurFrames; }
    int GetBlurScale() const { return m_blurScale; }
    int GetFlash() const { return m_flash; }
    int GetButton(int action) const { return *ButtonField(action); }  // 0 shot, 1 laser, 2 sword, 3 pause
    CMirqLineModel* GetLattice() const { return m_lattice; }

private:
    void DoItem(uint32_t held, uint32_t pressed);
    int* ButtonField(int action);
    const int* ButtonField(int action) const;

    int32_t m_cursor;
    int32_t m_shotUnit;
    int32_t m_startScene;
    int32_t m_startTime;
    int32_t m_fade;
    int32_t m_blurFrames;
    int32_t m_blurScale;
    int32_t m_flash;
    int32_t m_shotButton;
    int32_t m_laserButton;
    int32_t m_swordButton;
    int32_t m_pauseButton;
    CMirqLineModel* m_lattice;
};
