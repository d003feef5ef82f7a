/*
 * Draws the game-over and trial-end cards, which differ only in whose picture fills the card slot
 * and which scene follows. VRKTCardLook turns the scene timer into an alpha and a scale: the card
 * zooms in over the first 30 frames, stands, and fades out over the last 60. At frame 600, Update
 * asks for the successor scene.
 */
#include "VRKTCards.h"

#include "MirqSprite.h"
#include "VRKT.h"

#include <algorithm>

void VRKTCardLook(int32_t t, uint32_t* alpha, float* scale)
{
    // From frame 540, alpha runs 255 at 540, 127 at 570 and 0 at 600. Before that, at t 0 the card
    // is at scale 2.0 and alpha 0; at t 15 it is at scale 1.5 and alpha 127; from t 30 it is at
    // 1.0 and 255.
    if (t >= 540) {
        *alpha = static_cast<uint32_t>((600 - t) * 255 / 60);
        *scale = 1.0f;
    } else {
        *alpha = static_cast<uint32_t>(std::min(t, 30) * 255 / 30);
        *scale = (t >= 30 ? 30 : 60 - t) / 30.0f;
    }
}

CVRKTCard::CVRKTCard(CVRKT* app, VRKTSlotOwner card, int32_t successor)
    : CVRKTSceneBase(app, 0), m_card(card), m_successor(successor)
{
}

int CVRKTCard::Init()
{
    m_app->ReadPicture(VRKTSlotCard, m_card);
    return 0;
}

int CVRKTCard::Update()
{
    ++Timer;
    ++Sequence;
    if (Timer >= 600) {
        m_app->SetNextScene(m_successor);
    }
    return 0;
}

int CVRKTCard::Render()
{
    uint32_t alpha = 0;
    float scale = 1.0f;
    VRKTCardLook(Timer, &alpha, &scale);
    if (m_app->GetSprite()) {
        m_app->GetSprite()->Draw(VRKTSlotCard, 399.5f, 299.5f, scale, scale, 0.0f, MirqBlendAlphaConstAlpha, alpha,
                                 0xFFFFFFFF);
    }
    return 0;
}

CVRKTGameOver::CVRKTGameOver(CVRKT* app) : CVRKTCard(app, VRKTSlotOwnerGameOver, VRKTSceneLogo)
{
}

CVRKTTrialEnd::CVRKTTrialEnd(CVRKT* app) : CVRKTCard(app, VRKTSlotOwnerTrialEnd, VRKTSceneTitle)
{
}
