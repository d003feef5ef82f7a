// The opening: a green cube of lines under black fog that grows in during the first 90
// frames while the camera circles it; the module "script_op00" shows the rest.
#pragma once
#include "VRKTSceneBase.h"

#include <vector>

class CMirqLineModel;
class CMirqFog;
class CVRKTScriptData;
struct MirqVertex3D;

const D3DCOLOR VRKT_OPENING_COLOR = 0xFF4D8026;  // D3DXCOLOR(0.3, 0.5, 0.15, 1.0)

// Lines along z, y and x between neighbouring points of an n-cube of spacing s.
std::vector<MirqVertex3D> VRKTOpeningVertices(int n, float spacing);
// The lattice's scale and rotation at a frame of the growth.
void VRKTOpeningGrowth(int32_t sequence, D3DXVECTOR3* scale, D3DXVECTOR3* rotation);
// The camera's eye, and its view and projection, at a frame.
D3DXVECTOR3 VRKTOpeningEye(int32_t sequence);
void VRKTOpeningView(int32_t sequence, D3DXMATRIX* view, D3DXMATRIX* projection);

class CVRKTOpening : public CVRKTSceneBase {
public:
    CVRKTOpening(CVRKT* app, int32_t sceneId);

    int Init() override;
    int Release() override;
    int Update() override;
    int RenderBefore() override { return 0; }
    int Render() override;
    int RenderAfter() override { return 0; }
    int PostProcess() override { return 0; }

    CMirqLineModel* GetLattice() const { return m_lattice; }
    CVRKTScriptData* GetScriptData() const { return m_scriptData; }

private:
    void ExportScriptData();
    void ImportScriptData();

    CMirqLineModel* m_lattice;
    CMirqFog* m_fog;
    CVRKTScriptData* m_scriptData;
};
