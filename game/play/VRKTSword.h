// The ship's sword: spins around the ship while the ship keeps it active, leaves a trace
// of the last frames of blade positions that hurts enemies and cuts enemy bullets, and is
// drawn as a ribbon with the blade model fading out after the spin stops.
#pragma once
#include "VRKTObjBase.h"

#include <cstdint>

class CMirqModel;
class CVRKTStage;

struct VRKTSwordTraceEntry {
    float tip[3];
    float base[3];
    float tipScreen[2];
    float baseScreen[2];
    uint8_t active;
    uint8_t side;
};

class CVRKTSword : public CVRKTObjBase {
public:
    CVRKTSword(CVRKT* app, CVRKTStage* stage, int steps, int substeps);
    ~CVRKTSword() override;

    int Release() override;
    int UpdateAfter() override;
    int PostProcess() override;

    // The ring size; 0 when the blade model or the ring could not be made. Without the
    // model the trace still works and only the blade is not drawn.
    int Setup(int steps, int substeps);
    void SetActive(uint8_t active) { m_active = active; }
    void SetSwingAngle(int degrees) { m_swingAngle = degrees; }
    void SetSide(uint8_t side) { m_side = side; }
    void SetRadius(int radius) { m_radius = radius; }
    int UpdateTrace(const D3DXVECTOR3* position, const D3DXVECTOR3* previousPosition);
    // Whether the trace touches a screen point within the squared radius.
    bool HitTest(const float* point, float radius2) const;
    int RenderTrace(const D3DXVECTOR3* position);

    bool IsActive() const { return m_active != 0; }
    int GetSwingAngle() const { return m_swingAngle; }
    int GetFadeCount() const { return m_fadeCount; }
    int GetRingSize() const { return m_ringSize; }
    int GetSteps() const { return m_steps; }
    int GetSubsteps() const { return m_substeps; }
    // The entry of a ring slot, or null outside the ring.
    const VRKTSwordTraceEntry* GetEntry(int slot) const;
    int CountActive() const;

protected:
    bool HasRing() const { return m_trace != nullptr && m_ringSize > 0; }
    void ProjectEntry(VRKTSwordTraceEntry* e);

    CVRKT* m_swordApp;  // its own: built by the default object base
    CVRKTStage* m_stage;
    CMirqModel* m_model;
    uint8_t m_active;
    int32_t m_swingAngle;
    int32_t m_fadeCount;
    int32_t m_radius;
    uint8_t m_side;
    int32_t m_ringSize;
    int32_t m_steps;
    int32_t m_substeps;
    VRKTSwordTraceEntry* m_trace;
};
