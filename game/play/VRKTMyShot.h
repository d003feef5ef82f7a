// The pool of the player's shots: normal shots, piercing columns and charged shots, hit
// against the enemies on the screen. A stand-in for now, filled in later.
#pragma once
#include "VRKTSceneBase.h"

#include <cstdint>

class CVRKTStage;

struct VRKTShotRecord {
    float screen[2];
    float position[3];
    float speed[3];
    float accel[3];
    float angle;
    int32_t kind;  // 0 free, 1 normal, 2 leaving, 3 column, 4 column that has hit, 5 charged
    int32_t damage;
    int32_t age;
    float columnEnd[2];
};

class CVRKTMyShot : public CVRKTSceneBase {
public:
    CVRKTMyShot(CVRKT* app, CVRKTStage* stage, int capacity);
    ~CVRKTMyShot() override;

    int Setup(int capacity);
    void Add(const VRKTShotRecord* record);
    int GetLiveCount() const { return m_liveCount; }

protected:
    int32_t m_capacity;
    int32_t m_liveCount;
    VRKTShotRecord* m_records;
    CVRKTStage* m_stage;
};
