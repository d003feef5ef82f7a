#include "VRKTSword.h"

CVRKTSword::CVRKTSword(CVRKT* app, CVRKTStage* stage, int steps, int substeps)
    : CVRKTObjBase(), m_swordApp(app), m_stage(stage), m_active(0), m_swingAngle(0), m_radius(0), m_side(0)
{
    Setup(steps, substeps);
}

CVRKTSword::~CVRKTSword()
{
}

int CVRKTSword::Setup(int, int)
{
    return 0;
}

int CVRKTSword::UpdateTrace(const D3DXVECTOR3*, const D3DXVECTOR3*)
{
    return 0;
}

bool CVRKTSword::HitTest(const float*, float) const
{
    return false;
}

int CVRKTSword::RenderTrace(const D3DXVECTOR3*)
{
    return 0;
}
