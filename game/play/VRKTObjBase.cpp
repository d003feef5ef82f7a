/*
 * Holds the placement and motion of a scene object, projects its world position to a screen point
 * and builds its world matrix on request. Every constructor starts from zeroed fields and a
 * 32-entry scratch array.
 */
#include "VRKTObjBase.h"

#include <new>

namespace {

void Copy3(D3DXVECTOR3* to, const D3DXVECTOR3* from)
{
    if (from) {
        *to = *from;
    }
}

} // namespace

CVRKTObjBase::CVRKTObjBase() : CVRKTSceneBase(), m_work(nullptr), m_workCount(0)
{
    Clear();
    AllocWork(32);
}

CVRKTObjBase::CVRKTObjBase(CVRKT* app) : CVRKTSceneBase(app, 0), m_work(nullptr), m_workCount(0)
{
    Clear();
    AllocWork(32);
}

CVRKTObjBase::~CVRKTObjBase()
{
    CVRKTObjBase::Release();
}

void CVRKTObjBase::Clear()
{
    m_screenPos[0] = m_screenPos[1] = 0.0f;
    m_position = m_previousPosition = m_speed = m_accel = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_scale = m_rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    static const float kZero[16] = {};
    // The matrix is all zeros, not the identity, until UpdateWorldMatrix builds it from position,
    // scale and rotation.
    m_world = D3DXMATRIX(kZero);
}

int CVRKTObjBase::Release()
{
    delete[] m_work;
    m_work = nullptr;
    m_workCount = 0;
    return 0;
}

void CVRKTObjBase::SetPosition(const D3DXVECTOR3* position) { Copy3(&m_position, position); }
void CVRKTObjBase::SetSpeed(const D3DXVECTOR3* speed) { Copy3(&m_speed, speed); }
void CVRKTObjBase::SetAccel(const D3DXVECTOR3* accel) { Copy3(&m_accel, accel); }
void CVRKTObjBase::SetScale(const D3DXVECTOR3* scale) { Copy3(&m_scale, scale); }
void CVRKTObjBase::SetRotation(const D3DXVECTOR3* rotation) { Copy3(&m_rotation, rotation); }

void CVRKTObjBase::SetScreenPos(const float* screen)
{
    if (screen) {
        m_screenPos[0] = screen[0];
        m_screenPos[1] = screen[1];
    }
}

int CVRKTObjBase::AllocWork(int n)
{
    // Virtual on purpose: a derived object's own Release runs too.
    Release();
    // A negative count leaves no array and returns 0. A count of zero still allocates one entry so
    // the pointer is set, while the count stays 0.
    if (n < 0) {
        return 0;
    }
    m_work = new (std::nothrow) int32_t[n > 0 ? n : 1]();
    if (!m_work) {
        return 0;
    }
    m_workCount = n;
    return 1;
}

void CVRKTObjBase::Project(const D3DXMATRIX* view)
{
    ProjectToScreen(m_screenPos, &m_position, view);
}

void CVRKTObjBase::UpdateWorldMatrix()
{
    VRKTBuildWorldMatrix(&m_world, &m_position, &m_scale, &m_rotation);
}
