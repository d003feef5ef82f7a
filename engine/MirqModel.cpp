/*
 * Loads an X-file frame hierarchy, animates it through a cloned D3DX animation controller and
 * draws each mesh container, skinning on the CPU where a container has skin info. Loading builds
 * the frame tree, clones the controller with one track per animation set, then points each skinned
 * container's bone table at the combined matrices of the frames its bones name. For each frame the
 * owner writes m_world, then UpdateAnimation or UpdateFrame poses the frames and recomputes
 * combined matrices from m_world down, and Render walks the same tree. The bone matrix buffer is
 * shared by all containers and grows to the largest bone count GenerateSkinnedMesh meets.
 */
#include "MirqModel.h"

#include "MirqLog.h"
#include "MirqLogCodes.h"
#include "MirqShader.h"

#include <cstring>
#include <new>

namespace {

const char* const LOAD_CONTEXT = "CMirqModel::LoadModelFile";
const char* const SKIN_CONTEXT = "CMirqModel::GenerateSkinnedMesh()";
// Speed given to every track of the controller after a successful load.
const float TRACK_SPEED = 0.0125f;

// Puts a material colour into the four-component vector the shader setters take, in r, g, b, a
// order.
D3DXVECTOR4 ToVector(const D3DCOLORVALUE& c)
{
    return D3DXVECTOR4(c.r, c.g, c.b, c.a);
}

} // namespace

// The world starts as identity, so a model drawn before the owner writes a placement sits at the
// origin; pointers start null so the Release run by the destructor and by LoadModelFile finds
// nothing to free.
CMirqModel::CMirqModel(CMirqWindowBase* application, CMirqGraphic* graphic)
    : m_application(application), m_graphic(graphic), m_currentTrack(0), m_boneBufferSize(0),
      m_boneBuffer(nullptr), m_root(nullptr), m_controller(nullptr), m_loaded(0)
{
    D3DXMatrixIdentity(&m_world);
}

CMirqModel::~CMirqModel()
{
    Release();
}

// Returns 1 on success and the read-failed code if there is no device or the hierarchy can't be
// read. It returns 0 when the animation set-up or bone linking fails after the tree is kept. Only
// the path returning 1 sets m_loaded, and without it Render and both updates do nothing.
int CMirqModel::LoadModelFile(const char* file)
{
    // A model loaded before is freed first: its tree, bones and controller would be lost.
    Release();
    IDirect3DDevice9* device = GetDevice();
    // The allocator is needed only while loading; Release builds a new one to destroy the tree.
    CMirqHierarchy* hierarchy = new CMirqHierarchy(this, m_application);
    D3DXFRAME* root = nullptr;
    ID3DXAnimationController* loaded = nullptr;
    HRESULT hr = device ? D3DXLoadMeshHierarchyFromXA(file, D3DXMESH_MANAGED, device, hierarchy, nullptr, &root,
                                                      &loaded)
                        : E_FAIL;
    delete hierarchy;
    if (FAILED(hr)) {
        // The loader's controller reference is dropped here on failure, because SetUpAnimation
        // never gets it on this path.
        if (loaded) {
            loaded->Release();
        }
        MirqLogCode(MIRQ_CODE_MODEL_READ_FAILED, LOAD_CONTEXT, file);
        return MIRQ_CODE_MODEL_READ_FAILED;
    }
    m_root = static_cast<MirqFrame*>(root);

    // A model that stays unloaded is never drawn: the log says which file that was.
    if (!loaded) {
        // A file without animation still loads: m_controller stays null, so the track loop below
        // runs zero times and UpdateAnimation only recomputes frames.
        MirqLogCode(MIRQ_CODE_MODEL_NO_ANIMATION, LOAD_CONTEXT, nullptr);
    } else if (!SetUpAnimation(loaded)) {
        MirqLogCode(MIRQ_CODE_MODEL_READ_FAILED, LOAD_CONTEXT, file);
        return 0;
    }
    // Linking waits until the whole tree exists because a bone may name any frame, and the search
    // starts at the root.
    if (!LinkBones(m_root)) {
        MirqLogCode(MIRQ_CODE_MODEL_READ_FAILED, LOAD_CONTEXT, file);
        return 0;
    }
    for (int t = 0; t < GetTrackCount(); ++t) {
        m_controller->SetTrackSpeed(t, TRACK_SPEED);
    }
    MirqLogCode(MIRQ_CODE_MODEL_READ, LOAD_CONTEXT, file);
    m_loaded = 1;
    return 1;
}

// Clones the loader's controller with a track per set; takes the loader's reference.
int CMirqModel::SetUpAnimation(ID3DXAnimationController* loaded)
{
    // The track count is raised to the set count so each set can have its own track: 2 tracks and
    // 5 sets give a clone with 5 tracks.
    UINT tracks = loaded->GetMaxNumTracks();
    if (loaded->GetMaxNumAnimationSets() > tracks) {
        tracks = loaded->GetMaxNumAnimationSets();
    }
    HRESULT hr = loaded->CloneAnimationController(loaded->GetMaxNumAnimationOutputs(),
                                                  loaded->GetMaxNumAnimationSets(), tracks,
                                                  loaded->GetMaxNumEvents(), &m_controller);
    // The loader's reference is released whether or not cloning worked; on success the clone is
    // held in m_controller instead.
    loaded->Release();
    if (FAILED(hr)) {
        m_controller = nullptr;
        return 0;
    }
    UINT sets = m_controller->GetNumAnimationSets();
    // Starts at 1, so track 0 keeps whatever the clone gives it. Every other set goes onto the
    // track with its own index, disabled, so SetAnimation can choose one just by enabling that
    // track.
    for (UINT i = 1; i < sets; ++i) {
        ID3DXAnimationSet* set = nullptr;
        if (FAILED(m_controller->GetAnimationSet(i, &set))) {
            return 0;
        }
        hr = m_controller->SetTrackAnimationSet(i, set);
        set->Release();
        if (FAILED(hr)) {
            return 0;
        }
        D3DXTRACK_DESC desc;
        desc.Priority = D3DXPRIORITY_LOW;
        desc.Weight = 1.0f;
        desc.Speed = 1.0f;
        desc.Position = 0.0;
        desc.Enable = FALSE;
        if (FAILED(m_controller->SetTrackDesc(i, &desc))) {
            return 0;
        }
    }
    return 1;
}

int CMirqModel::GetTrackCount() const
{
    return m_controller ? static_cast<int>(m_controller->GetMaxNumTracks()) : 0;
}

int CMirqModel::FindAnimationSet(const char* name) const
{
    // Returns -1 with no controller, a null name or no match.
    if (!m_controller || !name) {
        return -1;
    }
    int count = static_cast<int>(m_controller->GetNumAnimationSets());
    for (int i = 0; i < count; ++i) {
        ID3DXAnimationSet* set = nullptr;
        if (FAILED(m_controller->GetAnimationSet(i, &set)) || !set) {
            continue;
        }
        const char* setName = set->GetName();
        bool match = false;
        if (setName) {
            size_t a = std::strlen(setName);
            size_t b = std::strlen(name);
            // Compares only up to the shorter length, so either name may be a prefix of the other:
            // "Walk" finds a set named "WalkFast". The first match in set order wins, and a set
            // with a null name never matches.
            match = std::strncmp(setName, name, a < b ? a : b) == 0;
        }
        // Each set fetched is released before the result is returned.
        set->Release();
        if (match) {
            return i;
        }
    }
    return -1;
}

bool CMirqModel::EnableTrack(int track, bool enable)
{
    return m_controller && SUCCEEDED(m_controller->SetTrackEnable(track, enable ? TRUE : FALSE));
}

// Uses the set index as the track number, which holds because SetUpAnimation put set i on track i.
// Moves that track to position, enables it and disables every other track. Returns 0 with no
// controller, no matching set, or any result but S_OK from the position call; in that last case
// m_currentTrack has already changed.
int CMirqModel::SetAnimation(const char* name, float position)
{
    if (!m_controller) {
        return 0;
    }
    int index = FindAnimationSet(name);
    if (index < 0) {
        return 0;
    }
    m_currentTrack = index;
    if (m_controller->SetTrackPosition(index, position) != S_OK) {
        return 0;
    }
    for (int t = 0; t < GetTrackCount(); ++t) {
        EnableTrack(t, t == index);
    }
    return 1;
}

// time is an absolute position on the current track, not a step. The position is set directly and
// AdvanceTime(0) applies it to the frames' transformation matrices without moving the clock.
// UpdateFrame then rebuilds the combined matrices.
void CMirqModel::UpdateAnimation(float time)
{
    if (!m_loaded) {
        return;
    }
    if (m_controller) {
        m_controller->SetTrackPosition(m_currentTrack, static_cast<double>(time));
        m_controller->AdvanceTime(0.0, nullptr);
    }
    UpdateFrame();
}

void CMirqModel::UpdateFrame()
{
    if (!m_loaded) {
        return;
    }
    // Loads m_world into the device's world transform and passes it as the root's parent, so every
    // combined matrix already includes the model's placement.
    IDirect3DDevice9* device = GetDevice();
    if (device) {
        device->SetTransform(D3DTS_WORLD, &m_world);
    }
    ComputeCombinedMatrices(m_root, &m_world);
}

MirqFrame* CMirqModel::FindFrame(const char* name) const
{
    return m_root ? static_cast<MirqFrame*>(D3DXFrameFind(m_root, name)) : nullptr;
}

// Walks the tree depth-first through siblings and children. Each skinned container gets one entry
// per bone, holding the address of the named frame's combined matrix, so later
// ComputeCombinedMatrices calls change what skinning reads without relinking. Returns 0 if the
// table can't be allocated or a bone names no frame, which is logged with the bone name; a null
// frame ends a branch with 1.
int CMirqModel::LinkBones(MirqFrame* frame)
{
    if (!frame) {
        return 1;
    }
    for (D3DXMESHCONTAINER* base = frame->pMeshContainer; base; base = base->pNextMeshContainer) {
        MirqMeshContainer* c = static_cast<MirqMeshContainer*>(base);
        if (!c->pSkinInfo) {
            continue;
        }
        DWORD bones = c->pSkinInfo->GetNumBones();
        // Any earlier table is freed, so linking again replaces it.
        delete[] c->boneMatrixPointers;
        c->boneMatrixPointers = new (std::nothrow) D3DXMATRIX*[bones];
        if (!c->boneMatrixPointers) {
            return 0;
        }
        for (DWORD i = 0; i < bones; ++i) {
            const char* name = c->pSkinInfo->GetBoneName(i);
            MirqFrame* bone = FindFrame(name);
            if (!bone) {
                MirqLogCode(MIRQ_CODE_BONE_FRAME_MISSING, LOAD_CONTEXT, name);
                return 0;
            }
            c->boneMatrixPointers[i] = &bone->combined;
        }
    }
    if (!LinkBones(static_cast<MirqFrame*>(frame->pFrameSibling))) {
        return 0;
    }
    return LinkBones(static_cast<MirqFrame*>(frame->pFrameFirstChild));
}

// Multiplies in row-vector order: a frame's local matrix times its parent's combined matrix.
// Siblings get the same parent that was passed in, while children get this frame's result; with a
// null parent the local matrix is copied.
void CMirqModel::ComputeCombinedMatrices(MirqFrame* frame, const D3DXMATRIX* parent)
{
    if (!frame) {
        return;
    }
    if (parent) {
        D3DXMatrixMultiply(&frame->combined, &frame->TransformationMatrix, parent);
    } else {
        frame->combined = frame->TransformationMatrix;
    }
    ComputeCombinedMatrices(static_cast<MirqFrame*>(frame->pFrameSibling), parent);
    ComputeCombinedMatrices(static_cast<MirqFrame*>(frame->pFrameFirstChild), &frame->combined);
}

void CMirqModel::Render(CMirqShaderBase* shader)
{
    if (!m_loaded || !GetDevice()) {
        return;
    }
    DrawFrameTree(m_root, shader);
}

void CMirqModel::DrawFrameTree(MirqFrame* frame, CMirqShaderBase* shader)
{
    if (!frame) {
        return;
    }
    // Draws this frame's containers first, then the siblings, then the children.
    for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) {
        DrawContainer(static_cast<MirqMeshContainer*>(c), frame, shader);
    }
    DrawFrameTree(static_cast<MirqFrame*>(frame->pFrameSibling), shader);
    DrawFrameTree(static_cast<MirqFrame*>(frame->pFrameFirstChild), shader);
}

// One subset with material and texture `attribute`.
void CMirqModel::DrawSubsetWith(MirqMeshContainer* c, DWORD attribute, CMirqShaderBase* shader)
{
    IDirect3DDevice9* device = GetDevice();
    // attribute indexes both pMaterials and textures, so callers keep it below NumMaterials. The
    // shader path sets colours, power and texture inside one pass; the fixed path uses device
    // material and texture stage 0.
    const D3DMATERIAL9& m = c->pMaterials[attribute].MatD3D;
    if (shader) {
        D3DXVECTOR4 diffuse = ToVector(m.Diffuse);
        D3DXVECTOR4 specular = ToVector(m.Specular);
        D3DXVECTOR4 ambient = ToVector(m.Ambient);
        shader->SetDiffuse(&diffuse);
        shader->SetSpecular(&specular);
        shader->SetAmbient(&ambient);
        shader->SetPower(m.Power);
        shader->BeginPass();
        shader->SetTexture(&c->textures[attribute]);
        shader->CommitChanges();
        c->MeshData.pMesh->DrawSubset(attribute);
        shader->EndPass();
    } else {
        device->SetMaterial(&m);
        device->SetTexture(0, c->textures[attribute]);
        c->MeshData.pMesh->DrawSubset(attribute);
    }
}

void CMirqModel::DrawContainer(MirqMeshContainer* c, MirqFrame* frame, CMirqShaderBase* shader)
{
    IDirect3DDevice9* device = GetDevice();
    if (!c || !c->MeshData.pMesh || !device) {
        return;
    }
    // Begin pairs with End at the bottom. The fixed path turns on the two-coordinate texture
    // transform so textureMatrix applies, and turns it off again at the end.
    if (shader) {
        shader->Begin();
    } else {
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    }

    // Skinning needs all four; a container lacking any of them is drawn as a rigid mesh with its
    // frame's combined matrix.
    if (c->pSkinInfo && c->sourceMesh && c->boneMatrixPointers && c->boneOffsets) {
        DWORD bones = c->pSkinInfo->GetNumBones();
        for (DWORD i = 0; i < bones && i < m_boneBufferSize; ++i) {
            // Each palette entry is the bone's offset matrix times its frame's combined matrix.
            // The loop stops at the buffer size, whichever of the two counts is smaller.
            D3DXMatrixMultiply(&m_boneBuffer[i], &c->boneOffsets[i], c->boneMatrixPointers[i]);
        }
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // The skinned vertices are built from matrices that already include m_world, so the world
        // transform is identity; any other value would move the model a second time.
        device->SetTransform(D3DTS_WORLD, &identity);
        if (shader) {
            shader->SetBones(m_boneBuffer, static_cast<int>(bones));
            device->SetVertexDeclaration(c->declaration);
        } else {
            device->SetTransform(D3DTS_TEXTURE0, &frame->textureMatrix);
        }
        void* source = nullptr;
        void* target = nullptr;
        // Software skinning reads bind-pose vertices from sourceMesh and writes posed ones into
        // the drawn mesh. If either lock fails, the mesh keeps the vertices from its last
        // successful update.
        if (SUCCEEDED(c->sourceMesh->LockVertexBuffer(D3DLOCK_READONLY, &source))) {
            if (SUCCEEDED(c->MeshData.pMesh->LockVertexBuffer(0, &target))) {
                c->pSkinInfo->UpdateSkinnedMesh(m_boneBuffer, nullptr, source, target);
                c->MeshData.pMesh->UnlockVertexBuffer();
            }
            c->sourceMesh->UnlockVertexBuffer();
        }
        // Groups come from the attribute table GenerateSkinnedMesh read, and each group's AttribId
        // picks the material and texture.
        for (DWORD g = 0; g < c->attributeGroupCount; ++g) {
            DWORD a = c->attributeTable[g].AttribId;
            // A group whose id names no material has nothing to draw it with.
            if (a >= c->NumMaterials) {
                continue;
            }
            if (shader) {
                shader->SetWorld(&identity);
            }
            DrawSubsetWith(c, a, shader);
        }
    } else {
        if (shader) {
            D3DXMATRIX world = frame->combined;
            shader->SetWorld(&world);
            device->SetVertexDeclaration(c->declaration);
        } else {
            device->SetTransform(D3DTS_WORLD, &frame->combined);
            device->SetTransform(D3DTS_TEXTURE0, &frame->textureMatrix);
        }
        for (DWORD m = 0; m < c->NumMaterials; ++m) {
            DrawSubsetWith(c, m, shader);
        }
    }

    if (shader) {
        shader->End();
    } else {
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
}

// Replaces the drawn mesh of a skinned container with a managed copy of sourceMesh in the same
// vertex format, which DrawContainer overwrites each frame. The attribute table is then read
// twice: first for the group count, then to fill an array of at least one entry, so zero groups
// still allocate. The group count stays 0 until the fill succeeds. The shared bone buffer grows to
// this container's bone count if that is larger, and never shrinks. Returns 1 on success,
// otherwise the logged error code.
int CMirqModel::GenerateSkinnedMesh(MirqMeshContainer* c)
{
    if (!c->pSkinInfo) {
        MirqLogCode(MIRQ_CODE_MODEL_NO_SKIN, SKIN_CONTEXT, nullptr);
        return MIRQ_CODE_MODEL_NO_SKIN;
    }
    if (c->MeshData.pMesh) {
        c->MeshData.pMesh->Release();
        c->MeshData.pMesh = nullptr;
    }
    ID3DXMesh* copy = nullptr;
    IDirect3DDevice9* device = GetDevice();
    if (!device || !c->sourceMesh ||
        FAILED(c->sourceMesh->CloneMeshFVF(D3DXMESH_MANAGED, c->sourceMesh->GetFVF(), device, &copy))) {
        MirqLogCode(MIRQ_CODE_SKIN_CLONE_FAILED, SKIN_CONTEXT, nullptr);
        return MIRQ_CODE_SKIN_CLONE_FAILED;
    }
    c->MeshData.pMesh = copy;

    DWORD groups = 0;
    if (FAILED(copy->GetAttributeTable(nullptr, &groups))) {
        MirqLogCode(MIRQ_CODE_SKIN_ATTRIBUTES_FAILED, SKIN_CONTEXT, nullptr);
        return MIRQ_CODE_SKIN_ATTRIBUTES_FAILED;
    }
    delete[] c->attributeTable;
    c->attributeGroupCount = 0;
    c->attributeTable = new (std::nothrow) D3DXATTRIBUTERANGE[groups > 0 ? groups : 1];
    if (!c->attributeTable) {
        MirqLogCode(MIRQ_CODE_SKIN_ATTRIBUTES_NO_MEMORY, SKIN_CONTEXT, nullptr);
        return MIRQ_CODE_SKIN_ATTRIBUTES_NO_MEMORY;
    }
    if (FAILED(copy->GetAttributeTable(c->attributeTable, &groups))) {
        MirqLogCode(MIRQ_CODE_SKIN_ATTRIBUTES_FAILED, SKIN_CONTEXT, nullptr);
        return MIRQ_CODE_SKIN_ATTRIBUTES_FAILED;
    }
    c->attributeGroupCount = groups;

    DWORD bones = c->pSkinInfo->GetNumBones();
    if (bones > m_boneBufferSize) {
        D3DXMATRIX* buffer = new (std::nothrow) D3DXMATRIX[bones];
        if (!buffer) {
            MirqLogCode(MIRQ_CODE_SKIN_BONES_NO_MEMORY, SKIN_CONTEXT, nullptr);
            return MIRQ_CODE_SKIN_BONES_NO_MEMORY;
        }
        delete[] m_boneBuffer;
        m_boneBuffer = buffer;
        m_boneBufferSize = bones;
    }
    return 1;
}

// Destroys the frame tree with a fresh hierarchy object, frees the bone buffer and releases the
// controller. Each pointer is nulled and m_loaded cleared, so a second call frees nothing more.
// Always returns 0.
int CMirqModel::Release()
{
    if (m_root) {
        CMirqHierarchy hierarchy(this, m_application);
        D3DXFrameDestroy(m_root, &hierarchy);
        m_root = nullptr;
    }
    delete[] m_boneBuffer;
    m_boneBuffer = nullptr;
    m_boneBufferSize = 0;
    if (m_controller) {
        m_controller->Release();
        m_controller = nullptr;
    }
    m_loaded = 0;
    return 0;
}
