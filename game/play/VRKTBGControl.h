// The stage background: five cable models and an endless line lattice, seen through a
// camera that follows a track of one key per frame.
#pragma once
#include "VRKTCameraTrack.h"
#include "VRKTObjBase.h"

#include <cstddef>
#include <cstdint>

class CMirqCamera;
class CMirqModel;
class CVRKTStage;
class CVRKTTestScene;

const int VRKT_CABLE_COUNT = 5;
const float VRKT_LATTICE_STEP = 6000.0f;  // the lattice repeats every step along each axis

// The debug text of the background camera: frame, time at 60 frames a second, eye,
// look-at point and up vector.
void VRKTFormatBGDebug(char* out, size_t size, int32_t timer, const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt,
                       const D3DXVECTOR3* up);

class CVRKTBGControl : public CVRKTObjBase {
public:
    CVRKTBGControl(CVRKT* app, CVRKTStage* stage);
    ~CVRKTBGControl() override;

    int Init() override;
    int Release() override;
    int Update() override;
    int Render() override;
    int RenderLayout() override;

    // The background camera, whose view the stage's lighting follows; null until made.
    CMirqCamera* GetCamera() const { return m_camera; }
    bool LoadCameraTrack(const char* file);

    // The lattice cell of a coordinate: the multiple of step that the coordinate is cut
    // back to, 0 from -step to step.
    static float WrapToCell(float coordinate, float step);

    // The key of this frame: the frame, held three keys before the end; -1 without keys.
    int GetKeyIndex() const;
    int32_t GetKeyCount() const { return m_keyCount; }
    const VRKTCameraKey* GetKey(int index) const;
    CVRKTTestScene* GetLattice() const { return m_lattice; }
    CMirqModel* GetCable(int index) const;
    IDirect3DTexture9* GetCableNormal() const { return m_cableNormal; }
    IDirect3DTexture9* GetStructNormal() const { return m_structNormal; }

protected:
    void DrawCables();

    CVRKTStage* m_stage;
    CMirqCamera* m_camera;
    VRKTCameraKey* m_keys;
    CVRKTTestScene* m_lattice;
    CMirqModel* m_cables[VRKT_CABLE_COUNT];
    IDirect3DTexture9* m_cableNormal;
    IDirect3DTexture9* m_structNormal;
    int32_t m_keyCount;
};
