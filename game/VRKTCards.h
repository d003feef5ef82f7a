// The game-over and trial-end cards: one picture that zooms in, stands and fades out.
#pragma once
#include "VRKTSceneBase.h"

// The card's alpha and scale at a frame.
void VRKTCardLook(int32_t timer, uint32_t* alpha, float* scale);

class CVRKTCard : public CVRKTSceneBase {
public:
    CVRKTCard(CVRKT* app, const char* picture, int32_t successor);

    int Init() override;
    int Update() override;
    int Render() override;

private:
    const char* m_picture;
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
