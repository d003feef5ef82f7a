/*
 * Builds line lattices as vertex lists, wraps them in line models and draws them under a camera
 * that circles the origin in black fog. The scene owns one lattice and one fog object: BuildGrid
 * frees and recreates both, Update queues one lattice instance at the origin each frame, and
 * Render draws whatever has been queued. RenderGrid lets another scene draw the same lattice with
 * its own matrices and a farther fog, after PlaceGrid has queued instances for it.
 */
#include "VRKTTestScene.h"

#include "MirqFog.h"
#include "MirqGraphic.h"
#include "MirqLineModel.h"
#include "MirqPi.h"
#include "MirqSprite.h"
#include "VRKT.h"

#include <cmath>

namespace {

// Instance capacity given to AllocateInstances for every lattice made here.
const int kLatticeInstances = 16;

} // namespace

MirqVertex3D VRKTLatticeVertex(float x, float y, float z, D3DCOLOR color)
{
    MirqVertex3D v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.color = color;
    return v;
}

// Each consecutive pair of vertices is the two ends of one segment between neighbouring points
// along one axis. With n 7 and s 100, h is 3, so the levels run from -300 to 300 and each axis
// gives 7*7*6 = 294 segments, or 588 vertices. Fewer than two points per side give no segments and
// an empty list.
std::vector<MirqVertex3D> VRKTLatticeVertices(int n, float s, D3DCOLOR color, std::initializer_list<int> axes)
{
    std::vector<MirqVertex3D> points;
    if (n < 2) {
        return points;
    }
    int h = n / 2;
    auto level = [&](int m) { return s * static_cast<float>(m - h); };
    // The final size exactly: two ends for each of the n*n*(n-1) segments of every listed axis.
    points.reserve(static_cast<size_t>(2) * axes.size() * n * n * (n - 1));
    for (int axis : axes) {
        // The other two axes, the lower one outermost.
        int outer = axis == 0 ? 1 : 0;
        int middle = axis == 2 ? 1 : 2;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                for (int k = 0; k + 1 < n; ++k) {
                    int at[3];
                    at[outer] = i;
                    at[middle] = j;
                    // Only the coordinate on the chosen axis moves, from k to k+1; the other two
                    // stay at i and j.
                    for (int end : { k, k + 1 }) {
                        at[axis] = end;
                        points.push_back(VRKTLatticeVertex(level(at[0]), level(at[1]), level(at[2]), color));
                    }
                }
            }
        }
    }
    return points;
}

std::vector<MirqVertex3D> VRKTGridVertices(int n, float s)
{
    return VRKTLatticeVertices(n, s, VRKT_GRID_COLOR, { 2, 0 });
}

CMirqLineModel* VRKTMakeLattice(CMirqGraphic* graphic, const std::vector<MirqVertex3D>& points)
{
    CMirqLineModel* lattice = new CMirqLineModel(graphic);
    lattice->AllocateInstances(kLatticeInstances);
    // With no points the model still gets its instances but no vertex buffer.
    if (!points.empty()) {
        lattice->CreateVertexBuffer(static_cast<int>(points.size()), points.data());
    }
    return lattice;
}

D3DXVECTOR3 VRKTCirclingEye(int32_t timer)
{
    // The timer counts degrees. At 180 frames the eye is half a turn round, and at 90 it is at
    // about (0, 200, 200); the radius and the height are both 200.
    float a = static_cast<float>(timer) / 180.0f * MIRQ_PI_ROUNDED;
    return D3DXVECTOR3(std::cos(a) * 200.0f, 200.0f, std::sin(a) * 200.0f);
}

void VRKTLatticeView(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, D3DXMATRIX* view, D3DXMATRIX* projection)
{
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(projection, VRKT_LATTICE_FOV, 1.0f, 1.0f, 4000.0f);
}

void VRKTCirclingView(int32_t timer, D3DXMATRIX* view, D3DXMATRIX* projection)
{
    VRKTLatticeView(VRKTCirclingEye(timer), D3DXVECTOR3(0.0f, 0.0f, 0.0f), view, projection);
}

void VRKTRenderCircling(CMirqGraphic* graphic, IDirect3DSurface9* target, CMirqLineModel* lattice, int32_t timer)
{
    // A fresh fog object for each call; it is disabled again after drawing so that later draws are
    // not fogged.
    CMirqFog fog(graphic);
    fog.Reset();
    fog.SetRange(400.0f, 800.0f, 1.0f);
    fog.SetColor(0xFF000000);
    fog.Enable();
    D3DXMATRIX view;
    D3DXMATRIX projection;
    VRKTCirclingView(timer, &view, &projection);
    // With a null target the current render target is kept.
    if (graphic && target) {
        graphic->SetRenderTarget(0, target);
    }
    if (lattice) {
        lattice->Render(&projection, &view);
    }
    fog.Disable();
}

CVRKTTestScene::CVRKTTestScene(CVRKT* app) : CVRKTSceneBase(app, 0), m_lattice(nullptr), m_fog(nullptr)
{
}

int CVRKTTestScene::Init()
{
    CVRKTSceneBase::Init();
    // As a scene of its own it shows a small lattice around the origin.
    BuildGrid(7, 100.0f);
    return 0;
}

int CVRKTTestScene::Release()
{
    delete m_fog;
    m_fog = nullptr;
    delete m_lattice;
    m_lattice = nullptr;
    return 0;
}

int CVRKTTestScene::BuildGrid(int lines, float spacing)
{
    // Release comes first, so a rebuild frees the old lattice and fog before making new ones; the
    // counters restart at 0.
    Release();
    m_lattice = VRKTMakeLattice(m_app->GetGraphic(), VRKTGridVertices(lines, spacing));
    Timer = 0;
    Sequence = 0;
    m_fog = new CMirqFog(m_app->GetGraphic());
    return 0;
}

int CVRKTTestScene::PlaceGrid(const D3DXVECTOR3* position, const D3DXVECTOR3* scale, const D3DXVECTOR3* rotation)
{
    if (m_lattice) {
        m_lattice->AddInstance(position, scale, rotation, 0xFFFFFFFF);
    }
    return 1;
}

int CVRKTTestScene::RenderGrid(const D3DXMATRIX* view, const D3DXMATRIX* projection)
{
    if (!m_lattice || !m_fog) {
        return 1;
    }
    m_fog->Reset();
    // A far fog, from 9000 to 13000, for the stage's view, unlike the 400 to 800 of the circling
    // view.
    m_fog->SetRange(9000.0f, 13000.0f, 1.0f);
    m_fog->SetColor(0xFF000000);
    m_fog->Enable();
    m_lattice->Render(projection, view);
    m_fog->Disable();
    return 1;
}

int CVRKTTestScene::Update()
{
    ++Timer;
    ++Sequence;
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 one(1.0f, 1.0f, 1.0f);
    // One unscaled, unrotated instance at the origin each frame, which Render then draws.
    PlaceGrid(&origin, &one, &origin);
    return 1;
}

int CVRKTTestScene::Render()
{
    if (m_lattice) {
        // A null target, so the lattice goes into whatever target is already set.
        VRKTRenderCircling(m_app->GetGraphic(), nullptr, m_lattice, Timer);
    }
    return 1;
}
