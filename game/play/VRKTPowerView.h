// The floating multiplier numbers that rise where a homing laser destroyed an enemy: each
// shows the multiplier of its kill's frame, drifts for 120 frames and fades out.
#pragma once
#include "VRKTSceneBase.h"

#include <cstdint>

struct VRKTPowerPopup {
    uint8_t active;
    int32_t value;  // 0 until the stage gives the multiplier
    int32_t age;
    float position[2];
    float drift[2];
};

const int32_t VRKT_POWER_LIFE = 120;

// How a number of the given age is drawn: its two scales and its alpha.
struct VRKTPowerLook {
    float scaleX;
    float scaleY;
    uint32_t alpha;
};
VRKTPowerLook VRKTPowerLookAt(int32_t age);

class CVRKTPowerView : public CVRKTSceneBase {
public:
    explicit CVRKTPowerView(CVRKT* app);
    ~CVRKTPowerView() override;

    int Release() override;
    int Update() override;
    int Render() override;

    int Alloc(int count);
    // The entry index, or -1 when every entry is active.
    int Add(float x, float y);
    void SetNewValues(int multiplier);
    const VRKTPowerPopup* GetPopup(int index) const;

protected:
    VRKTPowerPopup* m_popups;
    int32_t m_count;
};
