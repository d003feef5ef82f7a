#include "VRKTEnemyData.h"

#include "VRKT.h"

CVRKTEnemyData::CVRKTEnemyData() : CVRKTEnemyData(CVRKT::GetApplication(), nullptr)
{
}

CVRKTEnemyData::CVRKTEnemyData(CVRKT* app, CVRKTStage* stage) : m_app(app), m_stage(stage), m_shots(nullptr)
{
}
