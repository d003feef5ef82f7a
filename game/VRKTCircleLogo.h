// The logo card: the first scene of a normal start.
#pragma once
#include "VRKTSceneBase.h"

class CVRKTCircleLogo : public CVRKTSceneBase {
public:
    CVRKTCircleLogo(CVRKT* app, int32_t sceneId) : CVRKTSceneBase(app, sceneId) {}

    int Init() override { return 0; }
    int Load() override;
    int Update() override;
    int Render() override;
};
