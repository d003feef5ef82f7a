// The pool of lock-on markers that the held laser button puts on the nearest enemies.
// A stand-in for now, filled in later.
#pragma once
#include "VRKTSceneBase.h"

#include <cstdint>

class CVRKTStage;

struct VRKTLockMarker {
    int32_t age;
    int32_t state;  // 0 free, 1 locking, 2 locked, 3 releasing
    int32_t enemy;  // enemy pool index; -1 after the enemy died
    float screen[2];
};

class CVRKTEnemyLock : public CVRKTSceneBase {
public:
    CVRKTEnemyLock(CVRKT* app, CVRKTStage* stage);
    ~CVRKTEnemyLock() override;

    using CVRKTSceneBase::Init;
    using CVRKTSceneBase::Release;
    int Init(int capacity, int lockFrames);
    int Search(const float* point, float radius2);
    int Lock(int enemy);
    void Release(int marker);
    VRKTLockMarker* Get(int marker);
    bool IsLocked(int marker) const;

protected:
    CVRKTStage* m_stage;
    VRKTLockMarker* m_markers;
    int32_t m_capacity;
    int32_t m_lockFrames;
};
