// One place of the enemy pool: a model with its texture and shader, bound once at load,
// that serves one script-driven enemy at a time. Each frame the enemy runs its module's
// "script", projects itself and leaves the pool off the screen; when its life runs out it
// dies once and scores by the kind of the last hit.
#pragma once
#include "VRKTEnemyData.h"
#include "VRKTObjBase.h"

#include <cstdint>

class CMirqModel;
class CMirqShaderCore;
class CVRKTStage;
struct VRKTPlacementRecord;

// VRKTAttackKind: the kind of the last hit.
enum VRKTAttackKind {
    VRKTAttackShot = 0,
    VRKTAttackLaser = 1,
    VRKTAttackSword = 2,
};

// VRKTEnemyState
enum VRKTEnemyState {
    VRKTEnemyFree = 0,
    VRKTEnemyAlive = 1,
    VRKTEnemyDying = 3,
    VRKTEnemyFreeNext = 4,
};

const int32_t VRKT_ENEMY_DEATH_TIMER = 100000;

class CVRKTEnemy : public CVRKTObjBase {
public:
    CVRKTEnemy();
    ~CVRKTEnemy() override;

    int Release() override;
    int Update() override;
    int Render() override;
    // A column hit: the enemy's screen position when it stands above the point.
    virtual float* BeamHit(const float* point);
    virtual int CircleHit(const float* point, int damage, int kind);

    int Bind(CVRKT* app, CVRKTStage* stage, CMirqShaderCore* shader, int shaderKind);
    // 0, or 1 when the model cannot be loaded (the place then has no record).
    int Setup(int type, const char* modelFile, const char* textureFile);
    int Spawn(const VRKTPlacementRecord* record, int index);
    float Distance2(const float* point) const;
    void AddLife(int delta, int kind);
    bool IsActive() const { return m_state != VRKTEnemyFree; }
    bool IsAlive() const { return IsActive() && m_life > 0; }
    bool IsType(int type) const { return m_type == type; }
    void SetState(int state) { m_state = state; }
    int GetParent() const { return m_parentIndex; }
    CMirqModel* GetModel() const { return m_model; }
    void SetAnimationFrame(int frame) { m_animationFrame = frame; }
    // Around each call of the module: the enemy's state into the record and back (the
    // record's Damage is the life, its Range the hit radius).
    void CopyToData(CVRKTEnemyData* record);
    void CopyFromData(CVRKTEnemyData* record);

    CVRKTEnemyData* GetRecord() const { return m_record; }
    bool IsChild() const { return m_childFlag != 0; }
    int GetState() const { return m_state; }
    int GetLife() const { return m_life; }
    int GetLastAttack() const { return m_lastAttack; }
    int GetGroup() const { return m_group; }
    float GetHitRadius() const { return m_hitRadius; }
    int GetModuleSlot() const { return m_moduleSlot; }
    int GetShaderKind() const { return m_shaderKind; }

protected:
    void Die();
    void CallScript();

    CMirqShaderCore* m_shader;
    int32_t m_shaderKind;
    CVRKTStage* m_stage;
    CMirqModel* m_model;
    IDirect3DTexture9** m_texture;
    CVRKTEnemyData* m_record;
    int32_t m_group;
    int32_t m_index;
    int32_t m_type;
    int32_t m_moduleSlot;
    int32_t m_state;
    int32_t m_scoreValue;
    int32_t m_life;
    int32_t m_lastAttack;
    uint8_t m_swordContact;
    uint8_t m_swordContactBefore;
    float m_hitRadius;
    uint8_t m_childFlag;
    int32_t m_parentIndex;
    int32_t m_animationFrame;
    float m_variables[VRKT_ENEMY_VARIABLES];
};
