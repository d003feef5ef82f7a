/*
 * Shows the opening logo: the circle picture fades in over 60 frames while the logo music starts,
 * and stands until frame 180. The text picture then fades out over 60 frames with a random
 * vertical tremble. From frame 240 on, each render asks for the opening scene. Update only
 * advances the timers; Render reads Timer to choose the phase.
 */
#include "VRKTCircleLogo.h"

#include "MirqBgmPlayer.h"
#include "MirqSprite.h"
#include "VRKT.h"

int CVRKTCircleLogo::Load()
{
    LoadPicture(VRKTSlotLogo, VRKTSlotOwnerLogo);
    LoadPicture(VRKTSlotLogoText, VRKTSlotOwnerLogo);
    return 0;
}

int CVRKTCircleLogo::Update()
{
    ++Timer;
    ++Sequence;
    return 0;
}

int CVRKTCircleLogo::Render()
{
    CMirqSprite* sprite = m_app->GetSprite();
    int t = Timer;
    if (t < 180) {
        // The music starts on the first rendered frame only, when Timer is 1.
        if (t == 1 && m_app->GetBgm()) {
            m_app->GetBgm()->Play("./bgm/logo.ogg");
            m_app->GetBgm()->SetLoopCount(0);
            m_app->GetBgm()->Resume();
        }
        // At t 30, alpha is 30*255/60 = 127.
        uint32_t alpha = t < 60 ? static_cast<uint32_t>(t * 255 / 60) : 255;
        if (sprite) {
            sprite->Draw(VRKTSlotLogo, 399.5f, 299.5f, 1.0f, 1.0f, 0.0f, MirqBlendAlphaConstAlpha, alpha, 0xFFFFFFFF);
        }
    } else if (t < 240) {
        // At t 180, alpha is 255; at t 210, it is 127.
        uint32_t alpha = static_cast<uint32_t>((240 - t) * 255 / 60);
        // The tremble is drawn every frame from the shared generator.
        float y = 289.0f + m_app->GetRandom()->RandomFloat(20.0f);
        if (sprite) {
            sprite->Draw(VRKTSlotLogoText, 399.5f, y, 1.0f, 1.0f, 0.0f, MirqBlendAlphaConstAlpha, alpha, 0xFFFFFFFF);
        }
    } else {
        m_app->SetNextScene(VRKTSceneOpening);
    }
    return 0;
}
