/*
 * Runs the stage background. Init builds a camera, reads the camera track into a key array, loads
 * five cable models and two normal maps, and builds a line lattice. Each Update advances Timer
 * unless the stage shows pause or continue, then places the lattice at the cell of the current
 * key's eye. Render sets the camera and projection from the same key, gives every cable this
 * object's world matrix, draws the cables through the BG_MAP shader when shaders are on, and then
 * the lattice. Release frees everything, and Init calls it first.
 */
#include "VRKTBGControl.h"

#include "MirqCamera.h"
#include "MirqDirectory.h"
#include "MirqGraphic.h"
#include "MirqModel.h"
#include "MirqPi.h"
#include "MirqShader.h"
#include "MirqSprite.h"
#include "MirqText.h"
#include "VRKT.h"
#include "VRKTLockScope.h"
#include "VRKTStage.h"
#include "VRKTTestScene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Listed in the order of m_cables; DrawCables switches to the struct normal map for the last
// entry.
const char* const kCableFiles[VRKT_CABLE_COUNT] = {
    "stage1_cable1.x", "stage1_cable2.x", "stage1_cable3.x", "stage1_cable4.x", "stage1_cable5.x",
};
const int kLatticeLines = 13;
// VRKT_LATTICE_STEP is 6000, three of these spacings, so each jump that PlaceGrid makes moves the
// lines by whole spacings.
const float kLatticeSpacing = 2000.0f;

// The pointer must hold at least three floats, as the track key arrays do.
D3DXVECTOR3 Vector(const float* v)
{
    return D3DXVECTOR3(v[0], v[1], v[2]);
}

} // namespace

void VRKTFormatBGDebug(char* out, size_t size, int32_t timer, const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt,
                       const D3DXVECTOR3* up)
{
    // Worked example: timer 3725 gives 3725/3600 = 1 minute, (3725/60)%60 = 62%60 = 2 seconds,
    // (3725%60)*1000/60 = 5000/60 = 83 ms, so it prints 1:02.083.
    std::snprintf(out, size,
                  "BGCam %5d (%d:%02d.%03d)\n POS :%4.1f , %4.1f , %4.1f\n LOOK:%4.1f , %4.1f , %4.1f\n"
                  " UP  :%4.1f , %4.1f , %4.1f",
                  timer, timer / 3600, (timer / 60) % 60, (timer % 60) * 1000 / 60, eye->x, eye->y, eye->z,
                  lookAt->x, lookAt->y, lookAt->z, up->x, up->y, up->z);
}

// Every pointer starts null, so Release, which Init and the destructor both call, deletes nothing
// on a fresh object.
CVRKTBGControl::CVRKTBGControl(CVRKT* app, CVRKTStage* stage)
    : CVRKTObjBase(app), m_stage(stage), m_camera(nullptr), m_keys(nullptr), m_lattice(nullptr),
      m_cables(), m_cableNormal(nullptr), m_structNormal(nullptr), m_keyCount(0)
{
    // The track divides by the scale when it is read, so it holds from the start.
    m_scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
}

CVRKTBGControl::~CVRKTBGControl()
{
    // Release leaves every pointer null, so an earlier Release followed by this one frees nothing
    // twice.
    CVRKTBGControl::Release();
}

int CVRKTBGControl::Init()
{
    // Releasing first means that a second Init frees the previous camera, models, lattice and
    // track instead of overwriting them.
    Release();
    Timer = 0;
    Sequence = 0;
    CMirqGraphic* graphic = m_app->GetGraphic();
    m_camera = new CMirqCamera(graphic);
    m_position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    m_rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // The scale was just reset to one, and the read takes m_scale.x. If the read fails, m_keys
    // stays null, so Update and Render skip everything that needs a key.
    LoadCameraTrack(".\\data\\camera01.txt");

    // Each cable object exists after Init, even when the folder cannot be entered and its file is
    // never loaded.
    for (CMirqModel*& cable : m_cables) {
        cable = new CMirqModel(m_app, graphic);
    }
    {
        // The loads inside use bare file names, so they depend on this folder having been entered.
        CMirqDirectoryScope folder(".\\graphics_org");
        if (folder.IsEntered()) {
            for (int i = 0; i < VRKT_CABLE_COUNT; ++i) {
                // A new lock object is made for each model and ends with each pass of the loop.
                CVRKTLockScope lock(m_app);
                m_cables[i]->LoadModelFile(kCableFiles[i]);
            }
        }
        CVRKTLockScope lock(m_app);
        CMirqSprite* sprite = m_app->GetSprite();
        // The maps are read only with the folder entered and a sprite present; otherwise they stay
        // null, and DrawCables keeps the shader's current texture.
        if (folder.IsEntered() && sprite) {
            sprite->ReadGraphicEx(&m_cableNormal, "stage1_cable_normal.png");
            sprite->ReadGraphicEx(&m_structNormal, "stage1_struct1_normal.png");
        }
        // The lattice is built even when the folder could not be entered.
        m_lattice = new CVRKTTestScene(m_app);
        m_lattice->BuildGrid(kLatticeLines, kLatticeSpacing);
    }
    return 0;
}

int CVRKTBGControl::Release()
{
    // The lattice is a scene: deleting it frees only the object.
    if (m_lattice) {
        m_lattice->Release();
        delete m_lattice;
        m_lattice = nullptr;
    }
    MirqReleaseInterface(m_cableNormal);
    MirqReleaseInterface(m_structNormal);
    delete m_camera;
    m_camera = nullptr;
    // m_keys holds the array that VRKTReadCameraTrack produced, freed with delete[].
    delete[] m_keys;
    m_keys = nullptr;
    m_keyCount = 0;
    for (CMirqModel*& cable : m_cables) {
        delete cable;
        cable = nullptr;
    }
    return 0;
}

bool CVRKTBGControl::LoadCameraTrack(const char* file)
{
    VRKTCameraKey* keys = nullptr;
    int32_t count = 0;
    // A failed read keeps the current track. A successful one frees the old array and takes the
    // new one with its count.
    if (!VRKTReadCameraTrack(file, &m_scale.x, &keys, &count)) {
        return false;
    }
    delete[] m_keys;
    m_keys = keys;
    m_keyCount = count;
    return true;
}

float CVRKTBGControl::WrapToCell(float coordinate, float step)
{
    // The count of whole steps taken off, computed at once: stepping one at a time never
    // ends for a coordinate so large that taking a step off leaves it unchanged.
    if (!std::isfinite(coordinate) || !(step > 0.0f)) {
        // A coordinate that is not finite, or a step that is not positive (NaN included, through
        // the negated test), gives cell 0.
        return 0.0f;
    }
    // The work is done in double, so the quotient and the product keep more precision than float
    // until the final cast.
    double c = coordinate;
    double steps = 0.0;
    // Example with step 6000: 13000 gives ceil(2.17) - 1 = 2, so 12000; 6001 gives 6000; 6000 is
    // not above the step, so it gives 0; -13000 gives -12000.
    if (c > step) {
        steps = std::ceil(c / step) - 1.0;
    } else if (c < -step) {
        steps = -(std::ceil(-c / step) - 1.0);
    }
    return static_cast<float>(steps * step);
}

int CVRKTBGControl::GetKeyIndex() const
{
    if (!m_keys || m_keyCount <= 0) {
        return -1;
    }
    // Example: with 100 keys, Timer 50 gives 50 and Timer 200 gives 97. With 2 keys, the limit is
    // -1, so k is -1 and the result is clamped to 0.
    int k = Timer < m_keyCount - 3 ? Timer : m_keyCount - 3;
    return k < 0 ? 0 : k;
}

const VRKTCameraKey* CVRKTBGControl::GetKey(int index) const
{
    // An index out of range, or no keys at all, gives null, which Update and Render take as having
    // no camera key.
    return m_keys && index >= 0 && index < m_keyCount ? &m_keys[index] : nullptr;
}

CMirqModel* CVRKTBGControl::GetCable(int index) const
{
    return index >= 0 && index < VRKT_CABLE_COUNT ? m_cables[index] : nullptr;
}

int CVRKTBGControl::Update()
{
    // Only the pause and continue screens stop the flight, not the script's counters.
    bool frozen = m_stage && (m_stage->GetPauseFlag() || m_stage->GetContinueFlag());
    // While the stage is frozen, Timer stays put, so the key index and the camera hold still.
    if (!frozen) {
        ++Timer;
        ++Sequence;
    }
    const VRKTCameraKey* key = GetKey(GetKeyIndex());
    if (!key) {
        return 0;
    }
    // Each axis of the eye is cut back to its cell. For example, eye x 13000 places the grid at x
    // 12000, so the grid moves only in whole steps.
    D3DXVECTOR3 cell(WrapToCell(key->eye[0], VRKT_LATTICE_STEP), WrapToCell(key->eye[1], VRKT_LATTICE_STEP),
                     WrapToCell(key->eye[2], VRKT_LATTICE_STEP));
    D3DXVECTOR3 one(1.0f, 1.0f, 1.0f);
    // The grid is placed at unit scale with no rotation.
    D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    if (m_lattice) {
        m_lattice->PlaceGrid(&cell, &one, &zero);
    }
    return 0;
}

void CVRKTBGControl::DrawCables()
{
    CMirqShaderEnv* shader = nullptr;
    // Without shaders, or without a BG_MAP shader, the cables render with a null shader.
    if (m_app->IsShaderOn()) {
        shader = static_cast<CMirqShaderEnv*>(m_app->FindShader("BG_MAP"));
    }
    if (shader && m_camera) {
        const VRKTLightKey* light = m_stage ? m_stage->GetLightKey() : nullptr;
        if (light) {
            D3DXVECTOR4 dirA(light->directionA[0], light->directionA[1], light->directionA[2], 1.0f);
            D3DXVECTOR4 dirB(light->directionB[0], light->directionB[1], light->directionB[2], 1.0f);
            shader->SetLightDir(1, &dirA);
            shader->SetLightDir(2, &dirB);
        }
        CMirqGraphic* graphic = m_app->GetGraphic();
        if (graphic) {
            shader->SetProjection(graphic->GetProjectionMatrix());
        }
        // The view and eye come from the camera that Render set from this frame's key just before,
        // so DrawCables must follow that setup.
        shader->SetView(m_camera->GetViewMatrix());
        const D3DXVECTOR3* eye = m_camera->GetEye();
        D3DXVECTOR4 eye4(eye->x, eye->y, eye->z, 1.0f);
        shader->SetCameraPos(&eye4);
    }
    // A picture that did not load leaves the shader's texture as it was.
    if (shader && m_cableNormal) {
        shader->SetEnvTexture(&m_cableNormal);
    }
    for (int i = 0; i < VRKT_CABLE_COUNT; ++i) {
        // Only the last cable, stage1_cable5.x, draws with the struct map, and only when that map
        // loaded; the others keep the cable map.
        if (i == VRKT_CABLE_COUNT - 1 && shader && m_structNormal) {
            shader->SetEnvTexture(&m_structNormal);
        }
        if (m_cables[i]) {
            m_cables[i]->Render(shader);
        }
    }
}

int CVRKTBGControl::Render()
{
    CMirqGraphic* graphic = m_app->GetGraphic();
    const VRKTCameraKey* key = GetKey(GetKeyIndex());
    if (key && m_camera) {
        D3DXVECTOR3 eye = Vector(key->eye);
        D3DXVECTOR3 lookAt = Vector(key->lookAt);
        D3DXVECTOR3 up = Vector(key->up);
        m_camera->Set(&eye, &lookAt, &up);
        m_camera->UpdateView();
        m_camera->Apply();
        // The height check keeps the division from dividing by zero. An 800 by 600 screen gives
        // aspect 1.333. The key's fov in degrees becomes radians, with near 1 and far 25000.
        if (graphic && m_app->GetHeight() > 0) {
            float aspect = static_cast<float>(m_app->GetWidth()) / static_cast<float>(m_app->GetHeight());
            graphic->SetProjection(key->fov * MIRQ_PI_ROUNDED / 180.0f, aspect, 1.0f, 25000.0f);
        }
    }
    // All five cables share this object's one world matrix, which Init leaves at zero position,
    // unit scale and no rotation.
    UpdateWorldMatrix();
    for (CMirqModel* cable : m_cables) {
        if (cable) {
            *cable->GetWorld() = m_world;
            cable->UpdateFrame();
        }
    }
    DrawCables();
    // The lattice draws last, with the same view and projection as the cables.
    if (m_lattice && m_camera && graphic) {
        m_lattice->RenderGrid(m_camera->GetViewMatrix(), graphic->GetProjectionMatrix());
    }
    return 0;
}

int CVRKTBGControl::RenderLayout()
{
    // Nothing is drawn while the setting Debug is 0.
    if (m_app->GetSettings().Debug == 0 || !m_camera) {
        return 0;
    }
    char text[512];
    // The formatter cuts its text to the 512-byte buffer.
    VRKTFormatBGDebug(text, sizeof(text), Timer, m_camera->GetEye(), m_camera->GetLookAt(), m_camera->GetUp());
    RECT rect = { 12, 150, 400, 250 };
    MirqDrawText(m_app->GetTextFont(), text, &rect, 0, 0xFFFFFFFF);
    return 0;
}
