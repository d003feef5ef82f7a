// The pool of homing lasers that fly along Bezier paths to the locked enemies. A stand-in
// for now, filled in later.
#pragma once
#include "VRKTObjBase.h"

#include <cstdint>

class CMirqBezier;
class CVRKTStage;

class CVRKTLaser : public CVRKTObjBase {
public:
    CVRKTLaser(CVRKT* app, CVRKTStage* stage, int count, int trailLength);
    ~CVRKTLaser() override;

    int Setup(int count, int trailLength);
    bool IsActive(int slot) const;
    bool Fire(const D3DXVECTOR3* start, const D3DXVECTOR3* target, int enemy);

protected:
    int32_t m_count;
    int32_t m_trailLength;
    int32_t m_flightFrames;
    CMirqBezier* m_paths;
    int32_t* m_targets;
    int32_t m_liveCount;
    CVRKTStage* m_stage;
};
