// Every enemy bullet of the stage in one fixed pool: added in fans and rings, moved,
// tested against the ship and the sword, erased and drawn.
#pragma once
#include "VRKTSceneBase.h"

#include <cstdint>

class CVRKTStage;

struct VRKTEnemyShotRecord {
    int32_t owner;  // enemy pool index
    int32_t state;  // 0 free, 1 in flight, 128 erasing
    int32_t colorRow;
    int32_t age;
    float angle;
    float speed;
    float accel;
    float screen[2];
    float position[3];
    float velocity[3];
    float accelVector[3];
};

const int VRKT_ENEMY_SHOTS = 2048;
const int VRKT_ENEMY_SHOT_WAIT = 8;  // frames a new bullet stands still

// VRKTEnemyShotRecord::state
enum VRKTEnemyShotState {
    VRKTEnemyShotFree = 0,
    VRKTEnemyShotFlying = 1,
    VRKTEnemyShotErasing = 128,
};

class CVRKTEnemyShotControl : public CVRKTSceneBase {
public:
    CVRKTEnemyShotControl(CVRKT* app, CVRKTStage* stage);
    ~CVRKTEnemyShotControl() override;

    int Init() override;
    int Release() override;
    // The number of bullets in flight inside the play field after this frame's move.
    int Update() override;
    // The hit tests against the ship and the sword.
    int UpdateAfter() override;
    int Render() override;

    int Add(const VRKTEnemyShotRecord* record);
    int Fan(const D3DXVECTOR3* origin, int owner, int colorRow, float speed, float accel, float centre, int n,
            float spacing, float distance);
    int FanMiddle(const D3DXVECTOR3* origin, int owner, int middleRow, int otherRow, float speed, float accel,
                  float centre, int n, float spacing, float distance);
    int CircleFans(const D3DXVECTOR3* origin, int owner, int firstRow, int otherRow, float speed, float accel,
                   int fans, int n, float spacing, float baseAngle, float distance);
    int EraseInRadius(const float* point, float radius);
    int EraseByOwner(int owner, int ageLimit);
    const VRKTEnemyShotRecord* GetRecord(int index) const;
    int32_t GetCount() const { return m_count; }

protected:
    // One bullet of a shape at angle degrees; Add's result.
    int AddShaped(const D3DXVECTOR3* origin, int owner, int row, float speed, float accel, float angle,
                  float distance);

    CVRKTStage* m_stage;
    VRKTEnemyShotRecord* m_records;
    int32_t m_count;
};
