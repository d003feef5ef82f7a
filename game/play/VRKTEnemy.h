// One place of the enemy pool: a model that serves one script-driven enemy at a time.
// A stand-in for now: state and life answer; spawning, the script call, death and the
// hit tests are filled in later.
#pragma once
#include "VRKTObjBase.h"

#include <cstdint>

class CMirqModel;
class CMirqShaderCore;
class CVRKTStage;
class CVRKTEnemyData;
struct VRKTPlacementRecord;

class CVRKTEnemy : public CVRKTObjBase {
public:
    CVRKTEnemy();
    ~CVRKTEnemy() override;

    // A column hit: the enemy's screen position when it stands above the point.
    virtual float* BeamHit(const float* point);
    virtual int CircleHit(const float* point, int damage, int kind);

    int Bind(CVRKT* app, CVRKTStage* stage, CMirqShaderCore* shader, int shaderKind);
    int Setup(int type, const char* modelFile, const char* textureFile);
    int Spawn(const VRKTPlacementRecord* record, int index);
    float Distance2(const float* point) const;
    void AddLife(int delta, int kind);
    bool IsActive() const { return m_state != 0; }
    bool IsAlive() const { return IsActive() && m_life > 0; }
    bool IsType(int type) const { return m_type == type; }
    void SetState(int state) { m_state = state; }
    int GetParent() const { return m_parentIndex; }
    CMirqModel* GetModel() const { return m_model; }
    void SetAnimationFrame(int frame) { m_animationFrame = frame; }
    void CopyToData(CVRKTEnemyData* record);
    void CopyFromData(CVRKTEnemyData* record);

protected:
    CMirqShaderCore* m_shader;
    int32_t m_shaderKind;
    CVRKTStage* m_stage;
    CMirqModel* m_model;
    CVRKTEnemyData* m_record;
    int32_t m_group;
    int32_t m_index;
    int32_t m_type;
    int32_t m_moduleSlot;
    int32_t m_state;
    int32_t m_scoreValue;
    int32_t m_life;
    int32_t m_lastAttack;
    int32_t m_parentIndex;
    int32_t m_animationFrame;
};
