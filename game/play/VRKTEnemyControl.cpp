#include "VRKTEnemyControl.h"

#include "VRKTEnemy.h"

CVRKTEnemyControl::CVRKTEnemyControl(CVRKT* app, CVRKTStage* stage)
    : CVRKTSceneBase(app, 0), m_stage(stage), m_enemies(nullptr), m_count(0), m_sortedDistances(nullptr),
      m_sortedIndices(nullptr)
{
}

CVRKTEnemyControl::~CVRKTEnemyControl()
{
}

int CVRKTEnemyControl::Load(const char*)
{
    return -1;
}

int CVRKTEnemyControl::HitFirst(const float*, int)
{
    return 0;
}

int CVRKTEnemyControl::HitFirstSword(const float*, int)
{
    return 0;
}

float* CVRKTEnemyControl::BeamHitNearest(const float*, int)
{
    return nullptr;
}

CVRKTEnemy* CVRKTEnemyControl::GetEnemy(int index)
{
    return index >= 0 && index < m_count ? &m_enemies[index] : nullptr;
}

int CVRKTEnemyControl::Spawn(const VRKTPlacementRecord*)
{
    return 0;
}

void CVRKTEnemyControl::KillChildren(int)
{
}

int CVRKTEnemyControl::SortByDistance(const float*)
{
    return 0;
}
