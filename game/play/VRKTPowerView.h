// The floating multiplier numbers that rise where a homing laser destroyed an enemy.
// A stand-in for now, filled in later.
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

class CVRKTPowerView : public CVRKTSceneBase {
public:
    explicit CVRKTPowerView(CVRKT* app);
    ~CVRKTPowerView() override;

    int Alloc(int count);
    // The entry index, or -1 when every entry is active.
    int Add(float x, float y);
    void SetNewValues(int multiplier);

protected:
    VRKTPowerPopup* m_popups;
    int32_t m_count;
};
