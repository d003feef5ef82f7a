/*
 * Builds and frees the frames and mesh containers of a loaded model hierarchy, with the signatures
 * and HRESULTs of the D3DX allocation callbacks. A mesh container takes a copy of its name and a
 * drawn mesh: a clone given normals, a tangent-frame mesh, or the loaded mesh itself. It also
 * copies the materials (loading their textures) and the adjacency; a skinned one also keeps the
 * skin info, its source mesh and bone offsets, and hands itself to the model's
 * GenerateSkinnedMesh. Every failure goes through FreeContainer. That works because the
 * constructor nulls each field first, so a partly built container can be freed at any step.
 */
#include "MirqAllocateHierarchy.h"

#include "MirqLog.h"
#include "MirqLogCodes.h"
#include "MirqModel.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// Names the method in each log code written while a mesh container is built.
const char* const CONTAINER_CONTEXT = "CMirqHierarchy::CreateMeshContainer";

// A heap copy of a name, or null for none; false when memory ran out.
bool CopyName(const char* name, char** out)
{
    *out = nullptr;
    // Only a failed allocation returns false; a null name is a success that leaves the copy null.
    if (!name) {
        return true;
    }
    // The added one copies the terminating zero too, so "arm" takes 4 bytes.
    size_t n = static_cast<size_t>(lstrlenA(name)) + 1;
    *out = new (std::nothrow) char[n];
    if (!*out) {
        return false;
    }
    std::memcpy(*out, name, n);
    return true;
}

// Releases a container and everything it holds so far.
void FreeContainer(MirqMeshContainer* c)
{
    // Null fields make these deletes do nothing. The destructor run by the final delete releases
    // the fields not freed here: declaration, skin info, source mesh, attribute table and bone
    // pointers.
    delete[] c->Name;
    delete[] c->pAdjacency;
    delete[] c->pMaterials;
    if (c->textures) {
        for (DWORD i = 0; i < c->NumMaterials; ++i) {
            MirqReleaseInterface(c->textures[i]);
        }
    }
    delete[] c->textures;
    MirqReleaseInterface(c->MeshData.pMesh);
    delete[] c->boneOffsets;
    delete c;
}

// The drawn mesh of a mesh with normals: the tangent-frame clone, or the loaded mesh itself.
void BuildTangentFrame(MirqMeshContainer* c, ID3DXMesh* mesh, IDirect3DDevice9* device)
{
    // A failed declaration stays null, and the clone below is then skipped.
    if (FAILED(device->CreateVertexDeclaration(MirqTangentFrameDecl, &c->declaration))) {
        c->declaration = nullptr;
    }
    ID3DXMesh* clone = nullptr;
    if (c->declaration && FAILED(mesh->CloneMesh(D3DXMESH_MANAGED, MirqTangentFrameDecl, device, &clone))) {
        clone = nullptr;
    }
    if (clone) {
        ID3DXMesh* framed = nullptr;
        // The clone is released whatever the result; on success the tangent-frame mesh holds its
        // own reference and becomes the drawn mesh.
        HRESULT hr = D3DXComputeTangentFrameEx(clone, D3DDECLUSAGE_TEXCOORD, 0, D3DDECLUSAGE_BINORMAL, 0,
                                               D3DDECLUSAGE_TANGENT, 0, D3DDECLUSAGE_NORMAL, 0, 0, nullptr,
                                               0.01f, 0.2f, 0.01f, &framed, nullptr);
        clone->Release();
        if (SUCCEEDED(hr) && framed) {
            c->MeshData.pMesh = framed;
            return;
        }
    }
    // No tangent frame: draw the mesh as loaded, without the layout it lacks.
    MirqReleaseInterface(c->declaration);
    // The AddRef gives the container its own reference, which FreeContainer drops while the loader
    // keeps its own.
    c->MeshData.pMesh = mesh;
    mesh->AddRef();
}

} // namespace

// Each three-float element is 12 bytes, so the offsets run 0, 12, 24, 36, 48 and a vertex is 56
// bytes with the two-float texture coordinate.
const D3DVERTEXELEMENT9 MirqTangentFrameDecl[6] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0 },
    { 0, 24, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0 },
    { 0, 36, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 48, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    D3DDECL_END(),
};

// All three matrices start as identity, so a frame the loader never sets still transforms nothing.
MirqFrame::MirqFrame()
{
    Name = nullptr;
    pMeshContainer = nullptr;
    pFrameSibling = nullptr;
    pFrameFirstChild = nullptr;
    D3DXMatrixIdentity(&TransformationMatrix);
    D3DXMatrixIdentity(&combined);
    D3DXMatrixIdentity(&textureMatrix);
}

// Every pointer starts null and the count zero, so FreeContainer and the destructor can run on a
// container that failed halfway.
MirqMeshContainer::MirqMeshContainer()
{
    Name = nullptr;
    std::memset(&MeshData, 0, sizeof(MeshData));
    pMaterials = nullptr;
    pEffects = nullptr;
    NumMaterials = 0;
    pAdjacency = nullptr;
    pSkinInfo = nullptr;
    pNextMeshContainer = nullptr;
    textures = nullptr;
    sourceMesh = nullptr;
    attributeTable = nullptr;
    attributeGroupCount = 0;
    boneMatrixPointers = nullptr;
    boneOffsets = nullptr;
    declaration = nullptr;
}

MirqMeshContainer::~MirqMeshContainer()
{
    MirqReleaseInterface(declaration);
    MirqReleaseInterface(pSkinInfo);
    MirqReleaseInterface(sourceMesh);
    delete[] attributeTable;
    delete[] boneMatrixPointers;
}

CMirqHierarchy::CMirqHierarchy(CMirqModel* model, CMirqWindowBase* application)
    : m_model(model), m_application(application)
{
}

HRESULT CMirqHierarchy::CreateFrame(const char* name, D3DXFRAME** newFrame)
{
    *newFrame = nullptr;
    MirqFrame* frame = new (std::nothrow) MirqFrame();
    if (!frame) {
        MirqLogCode(MIRQ_CODE_FRAME_NO_MEMORY, "CMirqHierarchy::CreateFrame()", nullptr);
        return E_OUTOFMEMORY;
    }
    if (!CopyName(name, &frame->Name)) {
        delete frame;
        return E_OUTOFMEMORY;
    }
    *newFrame = frame;
    return S_OK;
}

HRESULT CMirqHierarchy::CreateMeshContainer(const char* name, const D3DXMESHDATA* meshData,
                                            const D3DXMATERIAL* materials, const D3DXEFFECTINSTANCE* effects,
                                            DWORD materialCount, const DWORD* adjacency, ID3DXSkinInfo* skinInfo,
                                            D3DXMESHCONTAINER** newContainer)
{
    (void)effects;
    *newContainer = nullptr;
    // Patch and other non-plain meshes are refused with E_FAIL before anything is allocated.
    if (meshData->Type != D3DXMESHTYPE_MESH) {
        MirqLogCode(MIRQ_CODE_PATCH_MESH, CONTAINER_CONTEXT, nullptr);
        return E_FAIL;
    }
    ID3DXMesh* mesh = meshData->pMesh;
    if (mesh->GetFVF() == 0) {
        MirqLogCode(MIRQ_CODE_MESH_WITHOUT_FVF, CONTAINER_CONTEXT, nullptr);
        return E_FAIL;
    }
    // Sizes the adjacency at three entries a face: 100 faces give 300 DWORDs.
    DWORD faces = mesh->GetNumFaces();

    MirqMeshContainer* c = new (std::nothrow) MirqMeshContainer();
    if (!c) {
        MirqLogCode(MIRQ_CODE_CONTAINER_NO_MEMORY, CONTAINER_CONTEXT, nullptr);
        return E_OUTOFMEMORY;
    }
    if (!CopyName(name, &c->Name)) {
        MirqLogCode(MIRQ_CODE_CONTAINER_NAME_NO_MEMORY, CONTAINER_CONTEXT, nullptr);
        delete c;
        return E_OUTOFMEMORY;
    }
    c->MeshData.Type = D3DXMESHTYPE_MESH;
    IDirect3DDevice9* device = nullptr;
    // GetDevice adds a reference, so it is released on both the failure path and after the drawn
    // mesh is chosen.
    mesh->GetDevice(&device);

    // Drawn mesh, and the mesh that skinning starts from.
    ID3DXMesh* source = mesh;
    // Without normals, the clone with normals added is both the drawn mesh and the skinning
    // source. With normals, the tangent-frame path chooses the drawn mesh and the loader's mesh
    // stays the source.
    if (!(mesh->GetFVF() & D3DFVF_NORMAL)) {
        if (FAILED(mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF() | D3DFVF_NORMAL, device,
                                      &c->MeshData.pMesh))) {
            MirqLogCode(MIRQ_CODE_NORMALS_FAILED, CONTAINER_CONTEXT, nullptr);
            // Nulled so FreeContainer releases no mesh that was never made.
            c->MeshData.pMesh = nullptr;
            MirqReleaseInterface(device);
            FreeContainer(c);
            return E_FAIL;
        }
        D3DXComputeNormals(c->MeshData.pMesh, nullptr);
        source = c->MeshData.pMesh;
    } else {
        BuildTangentFrame(c, mesh, device);
    }
    MirqReleaseInterface(device);

    // Materials, textures and adjacency.
    c->NumMaterials = materialCount > 0 ? materialCount : 1;
    c->pMaterials = new (std::nothrow) D3DXMATERIAL[c->NumMaterials];
    // Cleared at once: a failure below frees the container, and with it every texture slot.
    c->textures = new (std::nothrow) IDirect3DTexture9*[c->NumMaterials]();
    c->pAdjacency = new (std::nothrow) DWORD[faces * 3];
    if (!c->pMaterials || !c->textures || !c->pAdjacency) {
        FreeContainer(c);
        return E_OUTOFMEMORY;
    }
    // Without loader adjacency, every entry is zero.
    if (adjacency) {
        std::memcpy(c->pAdjacency, adjacency, sizeof(DWORD) * faces * 3);
    } else {
        std::memset(c->pAdjacency, 0, sizeof(DWORD) * faces * 3);
    }
    if (materialCount > 0) {
        IDirect3DDevice9* textureDevice = nullptr;
        mesh->GetDevice(&textureDevice);
        for (DWORD i = 0; i < materialCount; ++i) {
            c->pMaterials[i] = materials[i];
            D3DMATERIAL9& m = c->pMaterials[i].MatD3D;
            // The ambient colour is taken from the material's emissive colour.
            m.Ambient = materials[i].MatD3D.Emissive;
            if (materials[i].pTextureFilename && textureDevice) {
                std::string file = materials[i].pTextureFilename;
                // Textures load as A8R8G8B8 in the managed pool. A failed load is logged and
                // leaves its slot null, and the container is still built.
                HRESULT hr = D3DXCreateTextureFromFileExA(textureDevice, file.c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                                          D3DX_FROM_FILE, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                          D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                          &c->textures[i]);
                if (FAILED(hr)) {
                    c->textures[i] = nullptr;
                    MirqLogCode(MIRQ_CODE_MESH_TEXTURE_FAILED, CONTAINER_CONTEXT, file.c_str());
                } else {
                    MirqLogCode(MIRQ_CODE_MESH_TEXTURE_READ, CONTAINER_CONTEXT, file.c_str());
                }
            }
            // It pointed into the loader's data.
            c->pMaterials[i].pTextureFilename = nullptr;
        }
        MirqReleaseInterface(textureDevice);
    } else {
        // The single slot becomes a white diffuse and ambient material.
        std::memset(c->pMaterials, 0, sizeof(D3DXMATERIAL));
        D3DMATERIAL9& m = c->pMaterials[0].MatD3D;
        m.Diffuse.r = m.Diffuse.g = m.Diffuse.b = 1.0f;
        m.Ambient.r = m.Ambient.g = m.Ambient.b = 1.0f;
        MirqLogCode(MIRQ_CODE_NO_MATERIALS, CONTAINER_CONTEXT, nullptr);
    }

    // A skin without bones (the loader gives one to every static mesh) is no skin.
    if (!skinInfo || skinInfo->GetNumBones() == 0) {
        MirqLogCode(MIRQ_CODE_NO_SKIN_INFO, CONTAINER_CONTEXT, nullptr);
        *newContainer = c;
        return S_OK;
    }
    // Both references are added because the container's destructor releases them.
    c->pSkinInfo = skinInfo;
    skinInfo->AddRef();
    c->sourceMesh = source;
    source->AddRef();
    DWORD bones = skinInfo->GetNumBones();
    c->boneOffsets = new (std::nothrow) D3DXMATRIX[bones];
    if (!c->boneOffsets) {
        FreeContainer(c);
        return E_OUTOFMEMORY;
    }
    for (DWORD i = 0; i < bones; ++i) {
        c->boneOffsets[i] = *skinInfo->GetBoneOffsetMatrix(i);
    }
    // Any result other than 1, or no model, frees the whole container and reports E_OUTOFMEMORY.
    if (!m_model || m_model->GenerateSkinnedMesh(c) != 1) {
        FreeContainer(c);
        return E_OUTOFMEMORY;
    }
    *newContainer = c;
    return S_OK;
}

HRESULT CMirqHierarchy::DestroyFrame(D3DXFRAME* frame)
{
    // Null is accepted. The cast expects a frame made by CreateFrame, and the name is freed here
    // because CopyName allocated it.
    if (frame) {
        delete[] frame->Name;
        delete static_cast<MirqFrame*>(frame);
    }
    return S_OK;
}

HRESULT CMirqHierarchy::DestroyMeshContainer(D3DXMESHCONTAINER* container)
{
    // The cast expects a container made by CreateMeshContainer.
    if (container) {
        FreeContainer(static_cast<MirqMeshContainer*>(container));
    }
    return S_OK;
}
