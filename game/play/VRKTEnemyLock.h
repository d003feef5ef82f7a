// The pool of lock-on markers that the held laser button puts on the nearest enemies:
// one new lock at a time, each marker drawn at its enemy while it locks, once locked and
// while it is released after a volley.
#pragma once
#include "VRKTSceneBase.h"

#include <cstdint>

class CVRKTStage;

enum VRKTLockState {
    VRKTLockFree = 0,
    VRKTLockLocking = 1,
    VRKTLockLocked = 2,
    VRKTLockReleasing = 3,
};

struct VRKTLockMarker {
    int32_t age;
    int32_t state;  // VRKTLockState
    int32_t enemy;  // enemy pool index; -1 after the enemy died
    float screen[2];
};

class CVRKTEnemyLock : public CVRKTSceneBase {
public:
    CVRKTEnemyLock(CVRKT* app, CVRKTStage* stage);
    ~CVRKTEnemyLock() override;

    using CVRKTSceneBase::Init;
    int Init(int capacity, int lockFrames);
    int Release() override;
    // The markers in use at the start of the call.
    int Update() override;
    int Render() override;
    int RenderLayout() override;

    // 1 when a new enemy was locked, else 0.
    int Search(const float* point, float radius2);
    // The marker that now locks the enemy, or -1 when none is free.
    int Lock(int enemy);
    void Release(int marker);
    VRKTLockMarker* Get(int marker);
    bool IsLocked(int marker) const;
    int GetCapacity() const { return m_capacity; }
    int CountInUse() const;

protected:
    bool Marks(int enemy) const;

    CVRKTStage* m_stage;
    VRKTLockMarker* m_markers;
    int32_t m_capacity;
    int32_t m_lockFrames;
};
