#include "VRKTMyShot.h"

CVRKTMyShot::CVRKTMyShot(CVRKT* app, CVRKTStage* stage, int capacity)
    : CVRKTSceneBase(app, 0), m_capacity(0), m_liveCount(0), m_records(nullptr), m_stage(stage)
{
    Setup(capacity);
}

CVRKTMyShot::~CVRKTMyShot()
{
}

int CVRKTMyShot::Setup(int)
{
    return 0;
}

void CVRKTMyShot::Add(const VRKTShotRecord*)
{
}
