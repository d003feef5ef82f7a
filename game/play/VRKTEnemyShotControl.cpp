#include "VRKTEnemyShotControl.h"

CVRKTEnemyShotControl::CVRKTEnemyShotControl(CVRKT* app, CVRKTStage* stage)
    : CVRKTSceneBase(app, 0), m_stage(stage), m_records(nullptr), m_count(VRKT_ENEMY_SHOTS)
{
}

CVRKTEnemyShotControl::~CVRKTEnemyShotControl()
{
}

int CVRKTEnemyShotControl::Add(const VRKTEnemyShotRecord*)
{
    return 0;
}

int CVRKTEnemyShotControl::Fan(const D3DXVECTOR3*, int, int, float, float, float, int, float, float)
{
    return 0;
}

int CVRKTEnemyShotControl::FanMiddle(const D3DXVECTOR3*, int, int, int, float, float, float, int, float, float)
{
    return 0;
}

int CVRKTEnemyShotControl::CircleFans(const D3DXVECTOR3*, int, int, int, float, float, int, int, float, float,
                                      float)
{
    return 0;
}

int CVRKTEnemyShotControl::EraseInRadius(const float*, float)
{
    return 0;
}

int CVRKTEnemyShotControl::EraseByOwner(int, int)
{
    return 0;
}
