/*
 * Draws one uploaded set of line segments at each placement marked in use, then clears the mark,
 * so placements must be added again every frame. AllocateInstances sizes the zero-filled placement
 * table, and CreateVertexBuffer copies the vertices into a managed Direct3D 9 buffer. AddInstance
 * takes the first free slot, and Render builds each placement's world matrix and draws it. Release
 * frees both the table and the buffer.
 */
#include "MirqLineModel.h"

#include <cstring>
#include <new>

CMirqLineModel::CMirqLineModel(CMirqGraphic* graphic)
    : m_graphic(graphic), m_vertexBuffer(nullptr), m_instanceCount(0), m_instances(nullptr), m_vertexCount(0)
{
}

CMirqLineModel::~CMirqLineModel()
{
    Release();
}

void CMirqLineModel::AllocateInstances(int count)
{
    if (count <= 0) {
        return;
    }
    // Release also drops the vertex buffer, so this must come before CreateVertexBuffer. A
    // non-positive count returns before it and keeps the old table.
    Release();
    // Value-initialised: every record zero-filled.
    m_instances = new (std::nothrow) MirqLineInstance[count]();
    if (m_instances) {
        m_instanceCount = count;
    }
}

void CMirqLineModel::CreateVertexBuffer(int count, const MirqVertex3D* points)
{
    ReleaseBuffer();
    IDirect3DDevice9* device = m_graphic ? m_graphic->GetDevice() : nullptr;
    if (!device || !points || count <= 0) {
        return;
    }
    UINT bytes = static_cast<UINT>(count) * sizeof(MirqVertex3D);
    if (FAILED(device->CreateVertexBuffer(bytes, 0, MIRQ_FVF_3D, D3DPOOL_MANAGED, &m_vertexBuffer, nullptr))) {
        m_vertexBuffer = nullptr;
        return;
    }
    void* data = nullptr;
    // Offset and size 0 lock the whole buffer, which is exactly the bytes computed above.
    if (SUCCEEDED(m_vertexBuffer->Lock(0, 0, &data, 0))) {
        std::memcpy(data, points, bytes);
        m_vertexBuffer->Unlock();
    }
    m_vertexCount = count;
}

int CMirqLineModel::FindFreeSlot(int from) const
{
    if (!m_instances || from < 0) {
        return -1;
    }
    for (int i = from; i < m_instanceCount; ++i) {
        if (!m_instances[i].inUse) {
            return i;
        }
    }
    return -1;
}

void CMirqLineModel::AddInstance(const D3DXVECTOR3* position, const D3DXVECTOR3* scale,
                                 const D3DXVECTOR3* rotation, D3DCOLOR colour)
{
    // Slots are searched from 0, so the lowest free one is reused. With all slots in use the
    // placement is dropped silently.
    int slot = FindFreeSlot(0);
    if (slot < 0 || !position || !scale || !rotation) {
        return;
    }
    MirqLineInstance& instance = m_instances[slot];
    instance.inUse = 1;
    instance.position = *position;
    instance.scale = *scale;
    instance.rotation = *rotation;
    instance.colour = colour;
}

const MirqLineInstance* CMirqLineModel::GetInstance(int index) const
{
    if (!m_instances || index < 0 || index >= m_instanceCount) {
        return nullptr;
    }
    return &m_instances[index];
}

void CMirqLineModel::Render(const D3DXMATRIX* projection, const D3DXMATRIX* view)
{
    IDirect3DDevice9* device = m_graphic ? m_graphic->GetDevice() : nullptr;
    if (!device || !m_vertexBuffer || !m_instances || !projection || !view) {
        return;
    }
    for (int i = 0; i < m_instanceCount; ++i) {
        MirqLineInstance& instance = m_instances[i];
        if (!instance.inUse) {
            continue;
        }
        D3DXMATRIX scale;
        D3DXMATRIX rotation;
        D3DXMATRIX translation;
        D3DXQUATERNION turn;
        D3DXMatrixScaling(&scale, instance.scale.x, instance.scale.y, instance.scale.z);
        // D3DX takes yaw, pitch and roll, so y, x and z are passed in that order.
        D3DXMatrixRotationYawPitchRoll(&rotation, instance.rotation.y, instance.rotation.x, instance.rotation.z);
        D3DXQuaternionRotationMatrix(&turn, &rotation);
        D3DXMatrixRotationQuaternion(&rotation, &turn);
        D3DXMatrixTranslation(&translation, instance.position.x, instance.position.y, instance.position.z);
        // D3DX multiplies row vectors, so a vertex is scaled first, then turned, then moved to the
        // position.
        D3DXMATRIX world = scale * rotation * translation;

        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_PROJECTION, projection);
        device->SetTransform(D3DTS_VIEW, view);
        device->SetTexture(0, nullptr);
        device->SetFVF(MIRQ_FVF_3D);
        device->SetStreamSource(0, m_vertexBuffer, 0, sizeof(MirqVertex3D));
        // Two vertices per segment with integer division: 7 vertices draw 3 segments and ignore
        // the last vertex, and fewer than 2 draw nothing.
        if (m_vertexCount / 2 > 0) {
            device->DrawPrimitive(D3DPT_LINELIST, 0, static_cast<UINT>(m_vertexCount / 2));
        }
        // Cleared even when nothing was drawn, so each placement lasts one Render call.
        instance.inUse = 0;
    }
}

void CMirqLineModel::ReleaseBuffer()
{
    if (m_vertexBuffer) {
        m_vertexBuffer->Release();
        m_vertexBuffer = nullptr;
    }
    // Zeroed even with no buffer, which keeps the count at 0 whenever HasGeometry is false.
    m_vertexCount = 0;
}

void CMirqLineModel::Release()
{
    ReleaseBuffer();
    delete[] m_instances;
    m_instances = nullptr;
    m_instanceCount = 0;
}
