// The pool of homing lasers: each flies along a Bezier path from the ship to its enemy,
// whose end follows the enemy, hurts it on arrival and leaves a shrinking ribbon. The
// launch direction comes from the C runtime's rand and shapes only the drawn path.
#pragma once
#include "VRKTObjBase.h"

#include <cstdint>

class CMirqBezier;
class CVRKTStage;

class CVRKTLaser : public CVRKTObjBase {
public:
    CVRKTLaser(CVRKT* app, CVRKTStage* stage, int count, int trailLength);
    ~CVRKTLaser() override;

    int Release() override;
    int Update() override;
    int UpdateAfter() override;
    int Render() override;

    // 1, or 0 for a count or trail length of 0 or below (no slots then).
    int Setup(int count, int trailLength);
    bool IsActive(int slot) const;
    // Starts the first free slot; false when every slot is busy.
    bool Fire(const D3DXVECTOR3* start, const D3DXVECTOR3* target, int enemy);

    int GetCount() const { return m_count; }
    int GetLiveCount() const { return m_liveCount; }
    // The path of a slot, or null outside the pool.
    const CMirqBezier* GetPath(int slot) const;
    int GetTarget(int slot) const;

protected:
    int32_t m_count;
    int32_t m_trailLength;
    int32_t m_flightFrames;
    CMirqBezier* m_paths;
    int32_t* m_targets;
    int32_t m_liveCount;
    CVRKTStage* m_stage;
};
