/*
 * Draws the loading screen from one picture in two layers: an additive halo whose stretch grows
 * while its alpha falls over a 120-frame cycle, and a plain copy whose alpha swings on a 30-frame
 * cycle.
 */
#include "VRKTLoading.h"

#include "MirqSprite.h"
#include "VRKT.h"

#include <cstdlib>

void VRKTLoadingHaloScale(int32_t timer, float* scaleX, float* scaleY)
{
    // Frames 0–99 stretch y four times as fast as x, up to 1.2475 by 1.99 at 99; then 100–119
    // widen x and flatten y, so frame 110 gives 1.75 by 0.75.
    int a = timer % 120;
    if (a < 100) {
        *scaleX = 1.0f + a / 400.0f;
        *scaleY = 1.0f + a / 100.0f;
    } else {
        int b = a - 100;
        *scaleX = 1.25f + b / 20.0f;
        *scaleY = 1.25f - b / 20.0f;
    }
}

int CVRKTLoading::Init()
{
    m_app->ReadPicture(VRKTSlotLoading, VRKTSlotOwnerLoading);
    Timer = 0;
    Sequence = 0;
    return 0;
}

int CVRKTLoading::Update()
{
    ++Timer;
    ++Sequence;
    return 0;
}

int CVRKTLoading::Render()
{
    CMirqSprite* sprite = m_app->GetSprite();
    if (!sprite) {
        return 0;
    }
    int a = Timer % 120;
    // The halo's alpha falls from 127 at frame 0 of the cycle to 1 at frame 119.
    uint32_t halo = static_cast<uint32_t>((120 - a) * 127 / 120);
    float sx = 1.0f;
    float sy = 1.0f;
    VRKTLoadingHaloScale(Timer, &sx, &sy);
    sprite->Draw(VRKTSlotLoading, 400.0f, 500.0f, sx, sy, 0.0f, MirqBlendAddConstAlpha, halo, 0xFFFFFFFF);
    uint32_t pulse = static_cast<uint32_t>(std::abs(Timer % 30 - 15) * 127 / 15 + 128);
    sprite->Draw(VRKTSlotLoading, 400.0f, 500.0f, 1.0f, 1.0f, 0.0f, MirqBlendAlphaConstAlpha, pulse, 0xFFFFFFFF);
    return 0;
}
