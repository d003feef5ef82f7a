// The record an enemy's script works on: the enemy's state copied in before each call and
// out after it, a few values of the record's own, and the enemy's bullet-pattern and
// command methods. A record that a script constructs has no stage: its stage-needing
// methods do nothing. The copy both ways around each call (CVRKTEnemy::CopyToData,
// CopyFromData) is the given shape, and it stands: the script works on plain fields that
// the binding reaches by their offsets, under the script's names, while the enemy keeps its
// state in its own form (vectors, its place in the pool).
#pragma once
#include <cstdint>
#include <string>

class CVRKT;
class CVRKTStage;
class CVRKTEnemy;
class CVRKTEnemyShotControl;
struct VRKTPlacementRecord;

const int VRKT_ENEMY_VARIABLES = 8;

// What RegistDC drops: how many items, their type and their angles in degrees.
struct VRKTItemDrop {
    int32_t count;
    int32_t type;
    float angles[4];
};
VRKTItemDrop VRKTPlanItemDrop(int32_t lastAttack, int32_t itemsCollected, int32_t stageTimer);

// Plain fields, so that the script binding can reach each by its offset.
class CVRKTEnemyData {
public:
    CVRKTEnemyData();  // a script-made record: the one application, no stage
    CVRKTEnemyData(CVRKT* app, CVRKTStage* stage);

    void SetShotControl(CVRKTEnemyShotControl* shots) { m_shots = shots; }

    // What a script gets back from each command is the binding's (VRKTEnemyDataBinding.cpp):
    // 0 from the bullet patterns, the effects and the turns, whose int results here are
    // always 0 and read by no one; a count from DeleteShotTimer and DeleteShotRange; the
    // value from the Get, Set and Random ones; nothing from the rest.
    // Bullet patterns.
    int Circle(int32_t fans, int32_t n, float spacing, float baseAngle, float distance);
    int AimCircle(int32_t fans, int32_t n, float spacing, float distance);
    int Fan(int32_t n, float spacing, float centre, float distance);
    int AimFan(int32_t n, float spacing, float distance);
    int AimFanDuring(int32_t n, float spacing, float distance);
    int FanPos(const float* offset, int32_t n, float spacing, float centre, float speed, float accel,
               int32_t row, int32_t distance);
    int CirclePos(const float* offset, int32_t fans, int32_t n, float spacing, float baseAngle, float speed,
                  float accel, int32_t row, float distance);
    // The number of bullets that started erasing.
    int DeleteShotTimer(int32_t age);
    int DeleteShotRange(float radius);

    void RegistDC();
    int RegistEffect(int32_t effect);
    int RegistEffectRandom(int32_t effect, float rangeX, float rangeY);
    int Slant();
    int SlantRoll();
    int SlantRollAim();
    int SlantYaw();
    int SlantPitch();
    float GetVariable(int32_t index) const;
    float SetVariable(int32_t index, float value);
    float GetAim() const;
    float GetParentX() const;
    float GetParentY() const;
    float GetParentZ() const;
    int32_t Random(int32_t n);
    float RandomFloat(float range);
    void PlayMusic(const std::string& file);
    void StopMusic();
    void PlaySound(int32_t slot);
    void StageClear();
    void SetAnimation(const char* name);
    void Conv3DTo2D();
    void ScriptChange(const char* module);
    // The spawn record's module name, radius, life and placement come from the script; the
    // rest is set here.
    void RegistObject(VRKTPlacementRecord* record);
    void RegistChild(VRKTPlacementRecord* record);
    void DeleteChild();
    void SetBlur(int32_t frames, float amount);
    void SetWhiteOut(int32_t frames);
    void SetWhiteIn(int32_t frames);
    void SetWhiteInOut(int32_t outFrames, int32_t inFrames);

    // The index of the enemy whose effect particles follow this one.
    int32_t EffectOwner() const;

    float ShotSpeed;
    float ShotAccel;
    float PosX, PosY, PosZ;
    float SpeedX, SpeedY, SpeedZ;
    float AccelX, AccelY, AccelZ;
    float ScaleX, ScaleY, ScaleZ;
    float RotX, RotY, RotZ;  // degrees
    int32_t Status;
    // The script's names: Damage holds the enemy's life (its m_life), Range its hit radius
    // (m_hitRadius).
    int32_t Damage;
    float Range;
    int32_t Timer;
    int32_t Sequence;
    float m_screenAxisX[3];
    float m_screenAxisY[3];
    float m_variables[VRKT_ENEMY_VARIABLES];
    float m_screenX;
    float m_screenY;
    int32_t m_index;
    int32_t m_childFlag;
    int32_t m_parentIndex;
    int32_t m_group;
    int32_t m_moduleSlot;
    int32_t m_lLastAttack;
    CVRKT* m_app;
    CVRKTStage* m_stage;
    CVRKTEnemyShotControl* m_shots;

private:
    CVRKTEnemy* PoolEnemy(int32_t index) const;
    void Spawn(VRKTPlacementRecord* record, int32_t parentIndex, uint8_t childFlag, const char* command);
    // A module this enemy's command names, and that no enemy could run, logged once a stage.
    void CheckModule(const char* module, const char* command);
};
