#include "VRKTEnemy.h"

CVRKTEnemy::CVRKTEnemy()
    : CVRKTObjBase(), m_shader(nullptr), m_shaderKind(0), m_stage(nullptr), m_model(nullptr), m_record(nullptr),
      m_group(-1), m_index(0), m_type(0), m_moduleSlot(-1), m_state(0), m_scoreValue(0), m_life(0),
      m_lastAttack(0), m_parentIndex(0), m_animationFrame(0)
{
}

CVRKTEnemy::~CVRKTEnemy()
{
}

float* CVRKTEnemy::BeamHit(const float*)
{
    return nullptr;
}

int CVRKTEnemy::CircleHit(const float*, int, int)
{
    return 0;
}

int CVRKTEnemy::Bind(CVRKT* app, CVRKTStage* stage, CMirqShaderCore* shader, int shaderKind)
{
    SetApp(app);
    m_stage = stage;
    m_shader = shader;
    m_shaderKind = shaderKind;
    return 0;
}

int CVRKTEnemy::Setup(int type, const char*, const char*)
{
    m_type = type;
    return 0;
}

int CVRKTEnemy::Spawn(const VRKTPlacementRecord* record, int)
{
    return record ? 0 : -1;
}

float CVRKTEnemy::Distance2(const float*) const
{
    return -1.0f;
}

void CVRKTEnemy::AddLife(int delta, int kind)
{
    m_life += delta;
    m_lastAttack = kind;
}

void CVRKTEnemy::CopyToData(CVRKTEnemyData*)
{
}

void CVRKTEnemy::CopyFromData(CVRKTEnemyData*)
{
}
