#include "VRKTEnemyLock.h"

CVRKTEnemyLock::CVRKTEnemyLock(CVRKT* app, CVRKTStage* stage)
    : CVRKTSceneBase(app, 0), m_stage(stage), m_markers(nullptr), m_capacity(0), m_lockFrames(0)
{
}

CVRKTEnemyLock::~CVRKTEnemyLock()
{
}

int CVRKTEnemyLock::Init(int, int)
{
    return 0;
}

int CVRKTEnemyLock::Search(const float*, float)
{
    return 0;
}

int CVRKTEnemyLock::Lock(int)
{
    return 0;
}

void CVRKTEnemyLock::Release(int)
{
}

VRKTLockMarker* CVRKTEnemyLock::Get(int)
{
    return nullptr;
}

bool CVRKTEnemyLock::IsLocked(int) const
{
    return false;
}
