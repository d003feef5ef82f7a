// The ship's sword: spins around the ship, leaves a trace that hurts enemies and cuts
// enemy bullets. A stand-in for now, filled in later.
#pragma once
#include "VRKTObjBase.h"

#include <cstdint>

class CVRKTStage;

class CVRKTSword : public CVRKTObjBase {
public:
    CVRKTSword(CVRKT* app, CVRKTStage* stage, int steps, int substeps);
    ~CVRKTSword() override;

    int Setup(int steps, int substeps);
    void SetActive(uint8_t active) { m_active = active; }
    void SetSwingAngle(int degrees) { m_swingAngle = degrees; }
    void SetSide(uint8_t side) { m_side = side; }
    void SetRadius(int radius) { m_radius = radius; }
    int UpdateTrace(const D3DXVECTOR3* position, const D3DXVECTOR3* previousPosition);
    // Whether the trace touches a screen point within the squared radius.
    bool HitTest(const float* point, float radius2) const;
    int RenderTrace(const D3DXVECTOR3* position);

protected:
    CVRKT* m_swordApp;  // its own: built by the default object base
    CVRKTStage* m_stage;
    uint8_t m_active;
    int32_t m_swingAngle;
    int32_t m_radius;
    uint8_t m_side;
};
