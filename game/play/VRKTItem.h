// The pool of items that destroyed enemies drop: thrown out, falling down the screen,
// bouncing off the sides of the play field, drawn to the ship within the magnet radius
// that the ship's power sets, and taken when they reach it.
#pragma once
#include "VRKTSceneBase.h"

#include <cstdint>

class CMirqModel;
class CVRKTStage;

enum VRKTItemState {
    VRKTItemFree = 0,
    VRKTItemFalling = 1,
    VRKTItemDrawn = 2,  // flying to the ship
};

struct VRKTItemRecord {
    int32_t state;  // VRKTItemState
    int32_t type;   // 1 extend piece, else an ordinary item
    float position[3];
    float velocity[3];
    float screen[2];
    int32_t spin;
};

// Whether an item at a screen point stays in play: it leaves only above or below the play
// field, by a margin, since it bounces off the sides. False for a point that is not a number.
bool VRKTItemInField(const float* screen);

// Screen pixels from which items fly to the ship: 32 at power 0, 256 at full power.
float VRKTItemMagnetRadius(int power, int powerMax);

class CVRKTItem : public CVRKTSceneBase {
public:
    CVRKTItem(CVRKT* app, int32_t sceneId);
    ~CVRKTItem() override;

    int Release() override;
    int Update() override;
    int UpdateAfter() override;
    int Render() override;
    int RenderAfter() override;
    // 0, -1 for a count of 0 or less, -2 when the records cannot be allocated.
    virtual int Create(int count);

    void Spawn(const D3DXVECTOR3* position, float angle, int type);
    int GetCount() const { return m_count; }
    // The record of a slot, or null outside the pool.
    VRKTItemRecord* GetRecord(int index);
    float GetMagnetRadius() const { return m_magnetRadius; }

protected:
    // The stage is the application's current scene.
    CVRKTStage* Stage() const;

    CMirqModel* m_model;
    VRKTItemRecord* m_records;
    int32_t m_count;
    float m_magnetRadius;
};
