// The pool of items that destroyed enemies drop and the ship collects. A stand-in for
// now, filled in later.
#pragma once
#include "VRKTSceneBase.h"

#include <cstdint>

class CMirqModel;

struct VRKTItemRecord {
    int32_t state;  // 0 free, 1 falling, 2 drawn to the ship
    int32_t type;   // 1 extend piece, else an ordinary item
    float position[3];
    float velocity[3];
    float screen[2];
    int32_t spin;
};

class CVRKTItem : public CVRKTSceneBase {
public:
    CVRKTItem(CVRKT* app, int32_t sceneId);
    ~CVRKTItem() override;

    // 0, -1 for a count of 0 or less, -2 when the records cannot be allocated.
    virtual int Create(int count);
    void Spawn(const D3DXVECTOR3* position, float angle, int type);

protected:
    CMirqModel* m_model;
    VRKTItemRecord* m_records;
    int32_t m_count;
    float m_magnetRadius;
};
