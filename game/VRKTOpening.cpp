/*
 * Runs the opening scene: Init builds a line lattice, a fog and the script record. Each Update
 * adds one lattice instance whose scale and tilt come from VRKTOpeningGrowth, then runs the
 * script's OpeningUpdate. Render draws the lattice in fog from a camera that circles and rises
 * with Sequence, then runs OpeningRender. Timer and Sequence go to the script and are read back
 * after OpeningUpdate, so a script can move both the growth and the camera.
 */
#include "VRKTOpening.h"

#include "MirqFog.h"
#include "MirqLineModel.h"
#include "MirqPi.h"
#include "MirqScript.h"
#include "MirqSprite.h"
#include "VRKT.h"
#include "VRKTScriptBinding.h"
#include "VRKTScriptData.h"
#include "VRKTTestScene.h"

#include <cmath>

namespace {

const int kPoints = 15;
const float kSpacing = 200.0f;
const int kGrowthFrames = 90;

} // namespace

std::vector<MirqVertex3D> VRKTOpeningVertices(int n, float s)
{
    return VRKTLatticeVertices(n, s, VRKT_OPENING_COLOR, { 2, 1, 0 });
}

void VRKTOpeningGrowth(int32_t sequence, D3DXVECTOR3* scale, D3DXVECTOR3* rotation)
{
    *scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    *rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Example: at sequence 45, a = 45, the angle is 2025 / 90 = 22.5 degrees, r = sin 22.5° ≈
    // 0.383 and q = 2025 / 8100 = 0.25; at 0 the scale is 0 and r is 1, and from 90 on the
    // defaults hold.
    if (sequence < kGrowthFrames) {
        // The squares in 64 bits: a script may write any Sequence.
        int64_t a = kGrowthFrames - static_cast<int64_t>(sequence);
        float degrees = static_cast<float>(a * a) / 90.0f;
        float r = std::sin(degrees / 180.0f * MIRQ_PI_ROUNDED);
        float q = static_cast<float>(static_cast<int64_t>(sequence) * sequence) / 8100.0f;
        *scale = D3DXVECTOR3(q, q, q);
        *rotation = D3DXVECTOR3(r, 0.0f, r);
    }
}

D3DXVECTOR3 VRKTOpeningEye(int32_t sequence)
{
    // The angle is Sequence / 10 degrees, so the eye goes once round a circle of radius 1000 every
    // 3600 frames and rises one unit every 10 frames.
    float t = static_cast<float>(sequence) / 10.0f / 180.0f * MIRQ_PI_ROUNDED;
    return D3DXVECTOR3(1000.0f * std::cos(t), static_cast<float>(sequence) / 10.0f, 1000.0f * std::sin(t));
}

void VRKTOpeningView(int32_t sequence, D3DXMATRIX* view, D3DXMATRIX* projection)
{
    // The target stays 100 units above the eye's height on the vertical axis, so the camera looks
    // slightly upward at it.
    VRKTLatticeView(VRKTOpeningEye(sequence), D3DXVECTOR3(0.0f, static_cast<float>(sequence) / 10.0f + 100.0f, 1.0f),
                    view, projection);
}

CVRKTOpening::CVRKTOpening(CVRKT* app, int32_t sceneId)
    : CVRKTSceneBase(app, sceneId), m_lattice(nullptr), m_fog(nullptr), m_scriptData(nullptr)
{
}

int CVRKTOpening::Init()
{
    Timer = 0;
    Sequence = 0;
    m_lattice = VRKTMakeLattice(m_app->GetGraphic(), VRKTOpeningVertices(kPoints, kSpacing));
    m_fog = new CMirqFog(m_app->GetGraphic());
    m_scriptData = new CVRKTScriptData(m_app);
    m_scriptData->SetModuleSlot(VRKTFindSceneModule(m_app, "script_op00", "OpeningUpdate", "オープニング"));
    m_app->ReadPicture(VRKTSlotTitleLogo, VRKTSlotOwnerOpening);
    return 0;
}

// Deleting null does nothing, so Release works after a partial Init, and the nulls make a second
// Release harmless.
int CVRKTOpening::Release()
{
    delete m_fog;
    m_fog = nullptr;
    delete m_scriptData;
    m_scriptData = nullptr;
    delete m_lattice;
    m_lattice = nullptr;
    return 0;
}

int CVRKTOpening::Update()
{
    Timer = VRKTAddSaturated(Timer, 1);
    Sequence = VRKTAddSaturated(Sequence, 1);
    D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 scale;
    D3DXVECTOR3 rotation;
    VRKTOpeningGrowth(Sequence, &scale, &rotation);
    if (m_lattice) {
        m_lattice->AddInstance(&position, &scale, &rotation, 0xFFFFFFFF);
    }
    if (m_scriptData) {
        // Export, call, import: the script sees this frame's counters and buttons, and what it
        // writes to Timer, Sequence and the settings takes effect before Render. Render exports
        // without importing back.
        ExportScriptData();
        VRKTCallScript(m_app, m_scriptData, "OpeningUpdate");
        ImportScriptData();
    }
    return 1;
}

int CVRKTOpening::Render()
{
    if (m_fog) {
        m_fog->Reset();
        // The fog is enabled only around the lattice draw and disabled again before the script
        // draws.
        m_fog->SetRange(1200.0f, 1800.0f, 1.0f);
        m_fog->SetColor(0xFF000000);
        m_fog->Enable();
    }
    D3DXMATRIX view;
    D3DXMATRIX projection;
    VRKTOpeningView(Sequence, &view, &projection);
    if (m_lattice) {
        m_lattice->Render(&projection, &view);
    }
    if (m_fog) {
        m_fog->Disable();
    }
    if (m_scriptData) {
        ExportScriptData();
        VRKTCallScript(m_app, m_scriptData, "OpeningRender");
    }
    return 1;
}

// The opening leaves joykeyBefore, SceneID and Cursor as the record holds them.
void CVRKTOpening::ExportScriptData()
{
    m_scriptData->joykey = static_cast<int32_t>(m_app->GetButtons());
    m_scriptData->Timer = Timer;
    m_scriptData->Sequence = Sequence;
    // The Input fields are zeroed every frame, so the opening's script sees buttons only through
    // joykey.
    m_scriptData->InputShot = 0;
    m_scriptData->InputLaser = 0;
    m_scriptData->InputSword = 0;
    m_scriptData->InputPause = 0;
    m_scriptData->ExportSettings(m_app->GetSettings());
}

void CVRKTOpening::ImportScriptData()
{
    Timer = m_scriptData->Timer;
    Sequence = m_scriptData->Sequence;
    m_scriptData->ImportSettings(m_app->GetSettings());
}
