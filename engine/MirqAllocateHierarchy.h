// The allocator through which the D3DX loader builds a model's frame tree, and the
// frame and mesh-container records it makes: it adds normals, a tangent frame, copies
// of the materials with their textures, and for skinned meshes a drawable copy.
#pragma once
#include "MirqGraphic.h"

#include <cstdint>

class CMirqModel;
class CMirqWindowBase;

struct MirqFrame : public D3DXFRAME {
    MirqFrame();

    D3DXMATRIX combined;       // transformation × parents × the model's world
    D3DXMATRIX textureMatrix;  // texture stage 0 transform of the fixed-function draw
};

struct MirqMeshContainer : public D3DXMESHCONTAINER {
    MirqMeshContainer();
    ~MirqMeshContainer();

    IDirect3DTexture9** textures;           // one per material, null where none
    ID3DXMesh* sourceMesh;                  // skinned: the skinning input
    D3DXATTRIBUTERANGE* attributeTable;     // skinned: groups of the drawn mesh
    DWORD attributeGroupCount;
    D3DXMATRIX** boneMatrixPointers;        // skinned: combined matrix of each bone's frame
    D3DXMATRIX* boneOffsets;                // skinned: the skin's offset of each bone
    IDirect3DVertexDeclaration9* declaration;  // the tangent-frame layout, or null

private:
    MirqMeshContainer(const MirqMeshContainer&) = delete;
    MirqMeshContainer& operator=(const MirqMeshContainer&) = delete;
};

// Stream 0 of a mesh with a tangent frame: 56 bytes a vertex.
extern const D3DVERTEXELEMENT9 MirqTangentFrameDecl[6];

class CMirqHierarchy : public ID3DXAllocateHierarchy {
public:
    CMirqHierarchy(CMirqModel* model, CMirqWindowBase* application);
    virtual ~CMirqHierarchy() {}

    STDMETHOD(CreateFrame)(THIS_ const char* name, D3DXFRAME** newFrame) override;
    STDMETHOD(CreateMeshContainer)(THIS_ const char* name, const D3DXMESHDATA* meshData,
                                   const D3DXMATERIAL* materials, const D3DXEFFECTINSTANCE* effects,
                                   DWORD materialCount, const DWORD* adjacency, ID3DXSkinInfo* skinInfo,
                                   D3DXMESHCONTAINER** newContainer) override;
    STDMETHOD(DestroyFrame)(THIS_ D3DXFRAME* frame) override;
    STDMETHOD(DestroyMeshContainer)(THIS_ D3DXMESHCONTAINER* container) override;

private:
    CMirqModel* m_model;
    CMirqWindowBase* m_application;
};
