// A 3D model of coloured line segments, uploaded once and drawn at every placement
// added for the frame; Render forgets the placements it drew.
#pragma once
#include "MirqGraphic.h"
#include "MirqSprite.h"

#include <cstdint>

struct MirqLineInstance {
    int32_t inUse;
    D3DXVECTOR3 position;
    D3DXVECTOR3 scale;
    D3DXVECTOR3 rotation;  // radians: x pitch, y yaw, z roll
    D3DCOLOR colour;       // kept; the vertices give the drawn colours
};

class CMirqLineModel {
public:
    explicit CMirqLineModel(CMirqGraphic* graphic);
    ~CMirqLineModel();

    void AllocateInstances(int count);
    // points: count vertices (x, y, z, colour), two per segment.
    void CreateVertexBuffer(int count, const MirqVertex3D* points);
    int FindFreeSlot(int from) const;
    void AddInstance(const D3DXVECTOR3* position, const D3DXVECTOR3* scale, const D3DXVECTOR3* rotation,
                     D3DCOLOR colour);
    void Render(const D3DXMATRIX* projection, const D3DXMATRIX* view);
    void Release();

    int GetInstanceCount() const { return m_instanceCount; }
    const MirqLineInstance* GetInstance(int index) const;
    int GetVertexCount() const { return m_vertexCount; }
    bool HasGeometry() const { return m_vertexBuffer != nullptr; }

private:
    CMirqLineModel(const CMirqLineModel&) = delete;
    CMirqLineModel& operator=(const CMirqLineModel&) = delete;

    void ReleaseBuffer();

    CMirqGraphic* m_graphic;
    IDirect3DVertexBuffer9* m_vertexBuffer;
    int32_t m_instanceCount;
    MirqLineInstance* m_instances;
    int32_t m_vertexCount;
};
