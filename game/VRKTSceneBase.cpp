/*
 * Gives scenes and game objects their defaults: every step does nothing and answers 0, Init and
 * the constructors zero the counters. The helpers load a picture under the application's lock,
 * build a world matrix from position, scale and rotation in degrees, and project a point to screen
 * coordinates using the device's viewport, the graphic's projection and the caller's view.
 */
#include "VRKTSceneBase.h"

#include "MirqGraphic.h"
#include "MirqPi.h"
#include "MirqSprite.h"
#include "VRKT.h"
#include "VRKTLockScope.h"

CVRKTSceneBase::CVRKTSceneBase() : m_sceneId(0), Timer(0), Sequence(0), m_app(nullptr)
{
}

CVRKTSceneBase::CVRKTSceneBase(CVRKT* app, int32_t sceneId) : m_sceneId(sceneId), Timer(0), Sequence(0), m_app(app)
{
}

int CVRKTSceneBase::Init()
{
    Timer = 0;
    Sequence = 0;
    return 0;
}

int CVRKTSceneBase::Load() { return 0; }
int CVRKTSceneBase::Release() { return 0; }
int CVRKTSceneBase::Update() { return 0; }
int CVRKTSceneBase::UpdateAfter() { return 0; }
int CVRKTSceneBase::RenderBefore() { return 0; }
int CVRKTSceneBase::Render() { return 0; }
int CVRKTSceneBase::RenderAfter() { return 0; }
int CVRKTSceneBase::PostProcess() { return 0; }
int CVRKTSceneBase::RenderLayout() { return 0; }
int CVRKTSceneBase::Reserved() { return 0; }
int CVRKTSceneBase::OnScriptReload() { return 0; }
void CVRKTSceneBase::SetSceneID(int32_t) {}
void CVRKTSceneBase::SetTimer(int32_t timer) { Timer = timer; }
void CVRKTSceneBase::SetSequence(int32_t sequence) { Sequence = sequence; }

void CVRKTSceneBase::LoadPicture(int32_t slot, VRKTSlotOwner owner)
{
    // A scene with no application loads nothing.
    if (!m_app) {
        return;
    }
    // Scenes may load on the loader thread: the lock keeps the device to one thread.
    CVRKTLockScope lock(m_app);
    m_app->ReadPicture(slot, owner);
}

// pass points to a virtual member, so each part's own override runs; null entries are skipped.
void VRKTRunPass(std::initializer_list<CVRKTSceneBase*> parts, int (CVRKTSceneBase::*pass)())
{
    for (CVRKTSceneBase* part : parts) {
        if (part) {
            (part->*pass)();
        }
    }
}

void VRKTBuildWorldMatrix(D3DXMATRIX* out, const D3DXVECTOR3* position, const D3DXVECTOR3* scale,
                          const D3DXVECTOR3* rotation)
{
    const float pi = MIRQ_PI_ROUNDED;
    D3DXQUATERNION q;
    // Degrees become radians here; D3DX takes yaw about y, then pitch about x, then roll about z.
    D3DXQuaternionRotationYawPitchRoll(&q, rotation->y * pi / 180.0f, rotation->x * pi / 180.0f,
                                       rotation->z * pi / 180.0f);
    D3DXMatrixRotationQuaternion(out, &q);
    // Scaling row i of the rotation by that axis's scale puts the scale before the rotation for
    // row vectors: scale (2, 1, 1) with no rotation gives a first row of (2, 0, 0, 0).
    for (int i = 0; i < 3; ++i) {
        out->m[0][i] *= scale->x;
        out->m[1][i] *= scale->y;
        out->m[2][i] *= scale->z;
    }
    // The fourth row becomes the translation; the fourth column keeps the rotation matrix's 0, 0,
    // 0, 1.
    out->m[3][0] = position->x;
    out->m[3][1] = position->y;
    out->m[3][2] = position->z;
}

void CVRKTSceneBase::MakeWorldMatrix(D3DXMATRIX* out, const D3DXVECTOR3* position, const D3DXVECTOR3* scale,
                                     const D3DXVECTOR3* rotation)
{
    VRKTBuildWorldMatrix(out, position, scale, rotation);
}

float* CVRKTSceneBase::ProjectToScreen(float* out, const D3DXVECTOR3* point, const D3DXMATRIX* view)
{
    // With no graphic or device the point projects to (0, 0) instead of failing.
    CMirqGraphic* graphic = m_app ? m_app->GetGraphic() : nullptr;
    if (!graphic || !graphic->GetDevice()) {
        out[0] = out[1] = 0.0f;
        return out;
    }
    D3DVIEWPORT9 viewport;
    graphic->GetDevice()->GetViewport(&viewport);
    D3DXVECTOR2 screen;
    MirqProjectToScreen(&screen, point, &viewport, graphic->GetProjectionMatrix(), view);
    out[0] = screen.x;
    out[1] = screen.y;
    return out;
}
