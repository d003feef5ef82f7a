// A debug scene with a line lattice in black fog under a circling camera; its lattice
// is also the stage's endless background grid.
#pragma once
#include "VRKTSceneBase.h"

#include <initializer_list>
#include <vector>

class CMirqGraphic;
class CMirqLineModel;
class CMirqFog;
struct MirqVertex3D;

const D3DCOLOR VRKT_GRID_COLOR = 0xFF29FFBF;  // D3DXCOLOR(0.16, 1.0, 0.75, 1.0)

// The lattices' cameras' field of view: 30 degrees.
const float VRKT_LATTICE_FOV = 0.5235987f;

// The view from eye towards at, y up, and the lattices' square projection out to 4000.
void VRKTLatticeView(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, D3DXMATRIX* view, D3DXMATRIX* projection);

// One end of a lattice line.
MirqVertex3D VRKTLatticeVertex(float x, float y, float z, D3DCOLOR color);
// The lines between neighbouring points of an n-cube of spacing s centred on the origin,
// of one colour: all those along each axis in the list (0 x, 1 y, 2 z) in turn.
std::vector<MirqVertex3D> VRKTLatticeVertices(int n, float spacing, D3DCOLOR color, std::initializer_list<int> axes);
// The segments of BuildGrid: along z, then along x; none along y.
std::vector<MirqVertex3D> VRKTGridVertices(int lines, float spacing);
// A line model of the points with room for 16 instances a frame.
CMirqLineModel* VRKTMakeLattice(CMirqGraphic* graphic, const std::vector<MirqVertex3D>& points);
// The eye of the circling camera at a frame (one turn in 360 frames).
D3DXVECTOR3 VRKTCirclingEye(int32_t timer);
// The circling view and its projection.
void VRKTCirclingView(int32_t timer, D3DXMATRIX* view, D3DXMATRIX* projection);
// Draws the queued lattice instances under the circling camera in black fog from 400 to
// 800, into target when one is given.
void VRKTRenderCircling(CMirqGraphic* graphic, IDirect3DSurface9* target, CMirqLineModel* lattice, int32_t timer);

class CVRKTTestScene : public CVRKTSceneBase {
public:
    explicit CVRKTTestScene(CVRKT* app);

    int Init() override;
    int Release() override;
    int Update() override;
    int Render() override;
    int PostProcess() override { return 1; }

    int BuildGrid(int lines, float spacing);
    int PlaceGrid(const D3DXVECTOR3* position, const D3DXVECTOR3* scale, const D3DXVECTOR3* rotation);
    int RenderGrid(const D3DXMATRIX* view, const D3DXMATRIX* projection);
    CMirqLineModel* GetLattice() const { return m_lattice; }

private:
    CMirqLineModel* m_lattice;
    CMirqFog* m_fog;
};
