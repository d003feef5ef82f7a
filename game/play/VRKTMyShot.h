// The pool of the player's shots: normal shots, piercing columns and charged shots, moved
// in the world, projected to the screen and hit against the enemies there.
#pragma once
#include "VRKTSceneBase.h"

#include <cstdint>

class CVRKTStage;

enum VRKTShotKind {
    VRKTShotFree = 0,
    VRKTShotNormal = 1,
    VRKTShotLeaving = 2,  // freed at the next update
    VRKTShotColumn = 3,
    VRKTShotColumnHit = 4,
    VRKTShotCharged = 5,
};

struct VRKTShotRecord {
    float screen[2];
    float position[3];
    float speed[3];
    float accel[3];
    float angle;
    int32_t kind;  // VRKTShotKind
    int32_t damage;
    int32_t age;
    float columnEnd[2];
};

// Whether a screen point lies in the field where shots live (bounds inside).
bool VRKTShotInField(const float* screen);

class CVRKTMyShot : public CVRKTSceneBase {
public:
    CVRKTMyShot(CVRKT* app, CVRKTStage* stage, int capacity);
    ~CVRKTMyShot() override;

    int Release() override;
    int Update() override;
    int UpdateAfter() override;
    int Render() override;
    int RenderLayout() override;

    int Setup(int capacity);
    // Copies the record into the first free slot; nothing when the pool is full.
    void Add(const VRKTShotRecord* record);
    int GetLiveCount() const { return m_liveCount; }
    int GetCapacity() const { return m_capacity; }
    // The record of a slot, or null outside the pool.
    const VRKTShotRecord* GetRecord(int index) const;
    // The first record at or after the index that the hit pass tests, or -1.
    int FindNext(int index) const;
    // Sets the column end of a record: the last 30-pixel step upwards still below the
    // target height.
    void ComputeColumnEnd(int index, float targetHeight);

protected:
    void OnShotHit(int index);
    void OnColumnHit(int index, const float* at);
    void Project(VRKTShotRecord* r, const D3DXVECTOR3* position);

    int32_t m_capacity;
    int32_t m_liveCount;
    VRKTShotRecord* m_records;
    CVRKTStage* m_stage;
};
