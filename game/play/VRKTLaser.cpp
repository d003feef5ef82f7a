#include "VRKTLaser.h"

CVRKTLaser::CVRKTLaser(CVRKT* app, CVRKTStage* stage, int count, int trailLength)
    : CVRKTObjBase(app), m_count(0), m_trailLength(0), m_flightFrames(20), m_paths(nullptr), m_targets(nullptr),
      m_liveCount(0), m_stage(stage)
{
    Setup(count, trailLength);
}

CVRKTLaser::~CVRKTLaser()
{
}

int CVRKTLaser::Setup(int, int)
{
    return 0;
}

bool CVRKTLaser::IsActive(int) const
{
    return false;
}

bool CVRKTLaser::Fire(const D3DXVECTOR3*, const D3DXVECTOR3*, int)
{
    return false;
}
