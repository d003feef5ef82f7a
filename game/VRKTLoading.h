// The loading screen shown while a threaded load runs.
#pragma once
#include "VRKTSceneBase.h"

// The halo's scale at a frame of the 120-frame cycle.
void VRKTLoadingHaloScale(int32_t timer, float* scaleX, float* scaleY);

class CVRKTLoading : public CVRKTSceneBase {
public:
    CVRKTLoading(CVRKT* app, int32_t sceneId) : CVRKTSceneBase(app, sceneId) {}

    int Init() override;
    int Update() override;
    int Render() override;
};
