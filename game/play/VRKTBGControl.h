// The stage background: cable models and an endless lattice seen through a camera that
// follows a key track. A stand-in for now, filled in later.
#pragma once
#include "VRKTObjBase.h"

#include <cstdint>

class CMirqCamera;
class CMirqModel;
class CVRKTStage;
class CVRKTTestScene;

struct VRKTCameraKey {
    float fov;  // degrees
    float eye[3];
    float lookAt[3];
    float up[3];
};

class CVRKTBGControl : public CVRKTObjBase {
public:
    CVRKTBGControl(CVRKT* app, CVRKTStage* stage);
    ~CVRKTBGControl() override;

    // The background camera, whose view the stage's lighting follows; null until made.
    CMirqCamera* GetCamera() const { return m_camera; }
    bool LoadCameraTrack(const char* file);

protected:
    CVRKTStage* m_stage;
    CMirqCamera* m_camera;
    VRKTCameraKey* m_keys;
    CVRKTTestScene* m_lattice;
    CMirqModel* m_cables[5];
    IDirect3DTexture9* m_cableNormal;
    IDirect3DTexture9* m_structNormal;
    int32_t m_keyCount;
};
