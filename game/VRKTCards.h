// The game-over and trial-end cards: one picture that zooms in, stands and fades out.
#pragma once
#include "VRKTSceneBase.h"

// The card's alpha and scale at a frame.
void VRKTCardLook(int32_t timer, uint32_t* alpha, float* scale);

class CVRKTCard : public CVRKTSceneBase {
public:
    CVRKTCard(CVRKT* app, VRKTSlotOwner card, int32_t successor);

    int Init() override;
    int Update() override;
    int Render() override;

private:
    VRKTSlotOwner m_card;  // whose picture of the card slot it shows
    int32_t m_successor;
};

class CVRKTGameOver : public CVRKTCard {
public:
    explicit CVRKTGameOver(CVRKT* app);
};

class CVRKTTrialEnd : public CVRKTCard {
public:
    explicit CVRKTTrialEnd(CVRKT* app);
};
