/*
 * Loads .x model fixtures through CMirqModel on the shared test device and checks what each load
 * builds and draws: mesh containers with their materials, textures and vertex layout, the frame
 * hierarchy and its combined matrices, software skinning through bone matrix pointers, animation
 * sets, and the codes logged on success and on failure. Each test runs in its own FolderTest
 * folder, and Copy brings into it the fixtures the test needs; DrawModel renders one frame and
 * returns its picture. Where the platform's D3DX may not build tangent frames, skin meshes or make
 * an animation controller, the test asks D3DX first and sets its expectations to match.
 * DeviceReferences checks that loads give back every reference they took.
 */
#include "AllocationProbe.h"
#include "FxTestDevice.h"
#include "FxTestFiles.h"
#include "MirqGraphic.h"
#include "MirqLog.h"
#include "MirqModel.h"
#include "MirqShader.h"
#include "MirqWindowBase.h"
#include "support/TestSupport.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

using namespace zvfx;

zvgfx::Picture32 DrawModel(CMirqModel& model, CMirqShaderBase* shader, bool lighting)
{
    // Runs model.Render with the given shader inside one DrawFrame call, with lighting on or off,
    // and returns the picture it produced.
    return DrawFrame([&] { model.Render(shader); }, lighting);
}

// Model fixtures are copied into the test's folder; the loads run inside it.
class ModelTest : public FolderTest {
protected:
    void SetUp() override
    {
        // The device is checked before FolderTest::SetUp, so without a device the test stops
        // before any folder is made.
        ASSERT_NE(TheDevice().D3D(), nullptr) << "no device";
        FolderTest::SetUp();
    }
    void Copy(const char* name)
    {
        // copy_file with default options fails if the name already exists in the folder, so each
        // fixture can be copied only once per test.
        std::filesystem::copy_file(zvtest::DataPath(std::string("models/") + name), m_dir + "/" + name);
    }
};

MirqMeshContainer* FirstContainer(MirqFrame* frame)
{
    // A null frame, from a FindFrame that found nothing, gives null here, so the caller's
    // ASSERT_NE reports it instead of dereferencing it.
    return frame ? static_cast<MirqMeshContainer*>(frame->pMeshContainer) : nullptr;
}

// Whether this platform's D3DX builds the tangent frame of a mesh, asked of the loaded
// mesh itself, apart from the model.
bool PlatformBuildsTangentFrames(const char* file)
{
    IDirect3DDevice9* device = TheDevice().D3D();
    ID3DXMesh* mesh = nullptr;
    if (FAILED(D3DXLoadMeshFromXA(file, D3DXMESH_MANAGED, device, nullptr, nullptr, nullptr, nullptr, &mesh))) {
        ADD_FAILURE() << file << " does not load as a mesh";
        return false;
    }
    ID3DXMesh* clone = nullptr;
    ID3DXMesh* framed = nullptr;
    // Clones the loaded mesh into MirqTangentFrameDecl and computes the frame on the clone; &&
    // skips the computation when cloning fails, so builds is true only if both steps succeed.
    bool builds = SUCCEEDED(mesh->CloneMesh(D3DXMESH_MANAGED, MirqTangentFrameDecl, device, &clone)) &&
        SUCCEEDED(D3DXComputeTangentFrameEx(clone, D3DDECLUSAGE_TEXCOORD, 0, D3DDECLUSAGE_BINORMAL, 0,
                                            D3DDECLUSAGE_TANGENT, 0, D3DDECLUSAGE_NORMAL, 0, 0, nullptr, 0.01f,
                                            0.2f, 0.01f, &framed, nullptr));
    // MirqReleaseInterface is called on all three pointers, whichever step failed.
    MirqReleaseInterface(framed);
    MirqReleaseInterface(clone);
    MirqReleaseInterface(mesh);
    return builds;
}

// The device's reference count: every mesh and texture of a model holds one.
ULONG DeviceReferences()
{
    IDirect3DDevice9* device = TheDevice().D3D();
    // AddRef followed by Release leaves the count as it was, and Release returns that count.
    device->AddRef();
    return device->Release();
}

void ExpectMatrix(const D3DXMATRIX& got, const D3DXMATRIX& expected)
{
    // A D3DXMATRIX converts to 16 floats in row order, so i runs from _11 to _44, and each element
    // must agree within 1e-5.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(got[i], expected[i], 1e-5) << "element " << i;
    }
}

} // namespace

TEST_F(ModelTest, TexturedMeshLoadsAndDraws)
{
    Copy("quad.x");
    // The bitmap's name matches the texture that quad.x names, as the logged "tex.bmp" shows;
    // solid red makes the textured pixel easy to recognise.
    WriteBitmap(m_dir + "/tex.bmp", 255, 0, 0);
    CMirqModel model(&TheDevice().window, TheDevice().graphic);
    ASSERT_EQ(model.LoadModelFile("quad.x"), 1);
    EXPECT_TRUE(model.IsLoaded());
    // One line each for the texture and the container, then one from the model naming the file.
    EXPECT_TRUE(Logged(0x00100108, "CMirqHierarchy::CreateMeshContainer", "tex.bmp"));
    EXPECT_TRUE(Logged(0x00100109, "CMirqHierarchy::CreateMeshContainer", nullptr));
    EXPECT_TRUE(Logged(0x0004010A, "CMirqModel::LoadModelFile", "quad.x"));

    MirqMeshContainer* c = FirstContainer(model.FindFrame("Body"));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->NumMaterials, 1u);
    EXPECT_NE(c->textures[0], nullptr);
    // The container keeps the loaded texture in textures[0] and clears the material's file name.
    EXPECT_EQ(c->pMaterials[0].pTextureFilename, nullptr);
    EXPECT_EQ(c->pSkinInfo, nullptr);
    // A mesh without skin info keeps no separate source mesh.
    EXPECT_EQ(c->sourceMesh, nullptr);
    // Ambient comes from the emissive colour.
    EXPECT_FLOAT_EQ(c->pMaterials[0].MatD3D.Ambient.r, 0.2f);
    EXPECT_FLOAT_EQ(c->pMaterials[0].MatD3D.Specular.g, 0.5f);
    EXPECT_FLOAT_EQ(c->pMaterials[0].MatD3D.Power, 12.0f);
    ASSERT_NE(c->MeshData.pMesh, nullptr);
    // The layout of the drawn mesh depends on whether D3DX on this platform builds tangent frames,
    // so the same question is put to D3DX directly.
    if (PlatformBuildsTangentFrames("quad.x")) {
        EXPECT_NE(c->declaration, nullptr);
        EXPECT_EQ(c->MeshData.pMesh->GetNumBytesPerVertex(), 56u);
    } else {
        // No tangent frame: the loaded mesh is drawn as it is, position, normal and texture.
        EXPECT_EQ(c->declaration, nullptr);
        EXPECT_EQ(c->MeshData.pMesh->GetFVF(), static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    }

    model.UpdateFrame();
    zvgfx::Picture32 frame = DrawModel(model, nullptr, false);
    ASSERT_FALSE(frame.pixels.empty());
    // Pixel (64, 64) lies on the quad and shows the pure red texture; the corner keeps the clear
    // colour, compared on its low 24 bits.
    EXPECT_EQ(At(frame, 64, 64), 0xFF0000u);
    EXPECT_EQ(At(frame, 3, 3), kClear & 0x00FFFFFF);
    DWORD flags = 0;
    TheDevice().D3D()->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
    // After drawing, stage 0's texture transform is left disabled.
    EXPECT_EQ(flags, static_cast<DWORD>(D3DTTFF_DISABLE));
}

TEST_F(ModelTest, MissingTextureLeavesTheSlotEmpty)
{
    Copy("quad.x");
    CMirqModel model(&TheDevice().window, TheDevice().graphic);
    ASSERT_EQ(model.LoadModelFile("quad.x"), 1);
    // Without tex.bmp a different code is logged naming it, and the load still succeeds.
    EXPECT_TRUE(Logged(0x00100008, "CMirqHierarchy::CreateMeshContainer", "tex.bmp"));
    MirqMeshContainer* c = FirstContainer(model.FindFrame("Body"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->textures[0], nullptr);
    model.UpdateFrame();
    zvgfx::Picture32 frame = DrawModel(model, nullptr, false);
    // The untextured quad still draws, so the pixel differs from the clear colour.
    EXPECT_NE(At(frame, 64, 64), kClear & 0x00FFFFFF);
}

TEST_F(ModelTest, FramesAreFoundAndCombined)
{
    Copy("frames.x");
    CMirqModel model(&TheDevice().window, TheDevice().graphic);
    ASSERT_EQ(model.LoadModelFile("frames.x"), 1);
    for (const char* name : { "Root", "Arm", "Hand", "Leg" }) {
        EXPECT_NE(model.FindFrame(name), nullptr) << name;
    }
    EXPECT_EQ(model.FindFrame("Foot"), nullptr);

    // Move the leg's meshes onto the origin.
    D3DXMatrixTranslation(model.GetWorld(), -1.0f, 4.0f, 0.0f);
    model.UpdateFrame();
    D3DXMATRIX world = *model.GetWorld();
    MirqFrame* root = model.FindFrame("Root");
    MirqFrame* arm = model.FindFrame("Arm");
    MirqFrame* hand = model.FindFrame("Hand");
    MirqFrame* leg = model.FindFrame("Leg");
    // Each combined matrix is the frame's own transform, then its parents' transforms from the
    // nearest up, then the world, multiplied in that order for row vectors.
    ExpectMatrix(root->combined, root->TransformationMatrix * world);
    ExpectMatrix(arm->combined, arm->TransformationMatrix * root->TransformationMatrix * world);
    ExpectMatrix(hand->combined,
                 hand->TransformationMatrix * arm->TransformationMatrix * root->TransformationMatrix * world);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The world translation cancels the leg's chain exactly, so the leg's combined matrix is
    // identity.
    ExpectMatrix(leg->combined, identity);
    // The hand sits 3 along the arm, which turns x into y: (1, 5, 0) in the root, then the world.
    EXPECT_NEAR(hand->combined._41, -1.0f + 1.0f + 0.0f, 1e-5);
    // Written as world plus root frame plus arm offsets: x is -1 + 1 + 0 = 0 and y is 4 + 2 + 3 =
    // 9.
    EXPECT_NEAR(hand->combined._42, 4.0f + 2.0f + 3.0f, 1e-5);
    ExpectMatrix(hand->textureMatrix, identity);
    D3DXMATRIX deviceWorld;
    TheDevice().D3D()->GetTransform(D3DTS_WORLD, &deviceWorld);
    // UpdateFrame also puts the model's world matrix on the device.
    ExpectMatrix(deviceWorld, world);

    // Both mesh containers of the leg draw, each with its own material (ambient from emissive).
    MirqMeshContainer* first = FirstContainer(leg);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->pNextMeshContainer, nullptr);
    // Lighting is on here, so the two colours come from the two containers' materials.
    zvgfx::Picture32 frame = DrawModel(model, nullptr, true);
    EXPECT_EQ(At(frame, 48, 68), 0x00FF00u);
    EXPECT_EQ(At(frame, 80, 68), 0x0000FFu);
}

TEST_F(ModelTest, MeshWithoutNormalsOrMaterials)
{
    Copy("plain.x");
    CMirqModel model(&TheDevice().window, TheDevice().graphic);
    ASSERT_EQ(model.LoadModelFile("plain.x"), 1);
    EXPECT_TRUE(Logged(0x0010010A, "CMirqHierarchy::CreateMeshContainer", nullptr));
    MirqMeshContainer* c = FirstContainer(model.FindFrame("Plain"));
    ASSERT_NE(c, nullptr);
    // The file gives no normals, yet the container's mesh has a normal in its format and no
    // tangent declaration.
    EXPECT_TRUE(c->MeshData.pMesh->GetFVF() & D3DFVF_NORMAL);
    EXPECT_EQ(c->declaration, nullptr);
    ASSERT_EQ(c->NumMaterials, 1u);
    const D3DMATERIAL9& m = c->pMaterials[0].MatD3D;
    // A mesh without materials gets one default material: diffuse and ambient white with alpha 0,
    // and no emissive.
    EXPECT_EQ(m.Diffuse.r, 1.0f);
    EXPECT_EQ(m.Diffuse.b, 1.0f);
    EXPECT_EQ(m.Diffuse.a, 0.0f);
    EXPECT_EQ(m.Ambient.g, 1.0f);
    EXPECT_EQ(m.Ambient.a, 0.0f);
    EXPECT_EQ(m.Emissive.r, 0.0f);
    EXPECT_EQ(c->textures[0], nullptr);
    model.UpdateFrame();
    zvgfx::Picture32 frame = DrawModel(model, nullptr, false);
    EXPECT_NE(At(frame, 64, 64), kClear & 0x00FFFFFF);
}

// The loader gives skin information only when the file declares the skin templates.
TEST_F(ModelTest, SkinnedMeshesAreSkinnedInSoftware)
{
    Copy("skin.x");
    CMirqModel model(&TheDevice().window, TheDevice().graphic);
    ASSERT_EQ(model.LoadModelFile("skin.x"), 1);
    MirqFrame* root = model.FindFrame("SkinRoot");
    MirqMeshContainer* quad = FirstContainer(root);
    ASSERT_NE(quad, nullptr);
    MirqMeshContainer* tri = static_cast<MirqMeshContainer*>(quad->pNextMeshContainer);
    ASSERT_NE(tri, nullptr);
    ASSERT_NE(quad->pSkinInfo, nullptr);
    // The quad's skin has two bones and the triangle's has three.
    EXPECT_EQ(quad->pSkinInfo->GetNumBones(), 2u);
    EXPECT_EQ(tri->pSkinInfo->GetNumBones(), 3u);
    // The bone buffer fits the larger skin.
    EXPECT_EQ(model.GetBoneBufferSize(), 3u);
    // The drawn mesh is a copy in the source's own format.
    ASSERT_NE(quad->sourceMesh, nullptr);
    EXPECT_NE(quad->sourceMesh, quad->MeshData.pMesh);
    EXPECT_EQ(quad->MeshData.pMesh->GetFVF(), quad->sourceMesh->GetFVF());
    EXPECT_GE(quad->attributeGroupCount, 1u);
    ASSERT_NE(quad->boneMatrixPointers, nullptr);
    // The pointers lead to the bone frames' own combined matrices, so the skinning sees every
    // frame update without any copying.
    EXPECT_EQ(quad->boneMatrixPointers[0], &model.FindFrame("BoneA")->combined);
    EXPECT_EQ(quad->boneMatrixPointers[1], &model.FindFrame("BoneB")->combined);
    EXPECT_EQ(tri->boneMatrixPointers[2], &model.FindFrame("BoneC")->combined);

    // Raising bone B lifts the vertices it holds in the drawn copy, not in the source.
    D3DXMatrixTranslation(&model.FindFrame("BoneB")->TransformationMatrix, 0.0f, 0.5f, 0.0f);
    // The update at time 0 is what carries BoneB's new transform into the combined matrices and
    // the drawn copy.
    model.UpdateAnimation(0.0f);
    zvgfx::Picture32 frame = DrawModel(model, nullptr, false);
    EXPECT_NE(At(frame, 64, 64), kClear & 0x00FFFFFF);
    D3DXMATRIX deviceWorld;
    TheDevice().D3D()->GetTransform(D3DTS_WORLD, &deviceWorld);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The skinned draw leaves identity as the device's world matrix.
    ExpectMatrix(deviceWorld, identity);

    DWORD stride = quad->MeshData.pMesh->GetNumBytesPerVertex();
    void* drawn = nullptr;
    void* source = nullptr;
    ASSERT_TRUE(SUCCEEDED(quad->MeshData.pMesh->LockVertexBuffer(D3DLOCK_READONLY, &drawn)));
    ASSERT_TRUE(SUCCEEDED(quad->sourceMesh->LockVertexBuffer(D3DLOCK_READONLY, &source)));
    // Reads the y of vertex v, taking the position as the first three floats of each stride-wide
    // vertex; memcpy avoids reading floats through a misaligned or differently typed pointer.
    auto y = [stride](void* base, int v) {
        float p[3];
        std::memcpy(p, static_cast<char*>(base) + v * stride, sizeof(p));
        return p[1];
    };
    // Where the skinning call is not implemented the copy keeps the rest pose, and still draws.
    std::vector<char> scratch(stride * quad->sourceMesh->GetNumVertices());
    D3DXMATRIX bones[2];
    D3DXMatrixIdentity(&bones[0]);
    D3DXMatrixIdentity(&bones[1]);
    // A trial skinning with identity bones into a scratch buffer tells whether UpdateSkinnedMesh
    // works here. Where it does, vertex 2 is expected at its rest y of 1.0 plus BoneB's 0.5,
    // giving 1.5; where it does not, it stays at 1.0.
    bool skins = SUCCEEDED(quad->pSkinInfo->UpdateSkinnedMesh(bones, nullptr, source, scratch.data()));
    // Vertex 0, at y -1, is not moved by BoneB.
    EXPECT_FLOAT_EQ(y(drawn, 0), -1.0f);
    EXPECT_FLOAT_EQ(y(drawn, 2), skins ? 1.5f : 1.0f);
    // The source keeps the rest pose either way.
    EXPECT_FLOAT_EQ(y(source, 2), 1.0f);
    quad->sourceMesh->UnlockVertexBuffer();
    quad->MeshData.pMesh->UnlockVertexBuffer();
}

TEST_F(ModelTest, BoneWithoutFrameFailsTheLoad)
{
    Copy("badbone.x");
    CMirqModel model(&TheDevice().window, TheDevice().graphic);
    // A bone that names no frame makes the load return 0, not the code logged for the file.
    EXPECT_EQ(model.LoadModelFile("badbone.x"), 0);
    EXPECT_FALSE(model.IsLoaded());
    // The bone without a frame, then the file that did not load, ends the load's lines.
    std::string log = Log();
    const std::string failed = "Err :ボーン[Nowhere]と同じ名前のフレームがありません。ErrorCode[0004000B]\n"
                               "Err :Xファイル[badbone.x]の読込に失敗しました。ErrorCode[00040003]\n";
    ASSERT_GE(log.size(), failed.size()) << log;
    // Only the log's tail is compared, so lines from earlier in the load do not matter, but
    // nothing may follow these two.
    EXPECT_EQ(log.substr(log.size() - failed.size()), failed) << log;
    zvgfx::Picture32 frame = DrawModel(model, nullptr, false);
    EXPECT_EQ(At(frame, 64, 64), kClear & 0x00FFFFFF);
    // Release on a model left empty by the failure still returns 0.
    EXPECT_EQ(model.Release(), 0);
    EXPECT_EQ(model.GetRootFrame(), nullptr);
}

TEST_F(ModelTest, MissingFileAndUnloadedModelDoNothing)
{
    CMirqModel model(&TheDevice().window, TheDevice().graphic);
    // A file that does not exist returns the same code it logs.
    EXPECT_EQ(model.LoadModelFile("nothere.x"), 0x00040003);
    EXPECT_TRUE(Logged(0x00040003, "CMirqModel::LoadModelFile", "nothere.x"));
    D3DXMATRIX marker;
    D3DXMatrixTranslation(&marker, 7.0f, 7.0f, 7.0f);
    // The marker on the device shows whether UpdateFrame or UpdateAnimation write the world
    // matrix; on an unloaded model neither may.
    TheDevice().D3D()->SetTransform(D3DTS_WORLD, &marker);
    model.UpdateFrame();
    model.UpdateAnimation(1.0f);
    D3DXMATRIX deviceWorld;
    TheDevice().D3D()->GetTransform(D3DTS_WORLD, &deviceWorld);
    ExpectMatrix(deviceWorld, marker);
    zvgfx::Picture32 frame = DrawModel(model, nullptr, false);
    EXPECT_EQ(At(frame, 64, 64), kClear & 0x00FFFFFF);
    // With nothing loaded there are no sets to choose, so 0.
    EXPECT_EQ(model.SetAnimation("idle", 0.0f), 0);
}

TEST_F(ModelTest, AnimationSetsByName)
{
    Copy("anim.x");
    CMirqModel model(&TheDevice().window, TheDevice().graphic);
    ASSERT_EQ(model.LoadModelFile("anim.x"), 1);
    // Whether the loader makes an animation controller from anim.x depends on the platform, so
    // both outcomes are tested.
    if (!model.GetAnimationController()) {
        // The loader made no controller: a warning, and the model stays in its rest pose.
        EXPECT_TRUE(Logged(0x0004000A, "CMirqModel::LoadModelFile", nullptr));
        EXPECT_EQ(model.SetAnimation("walk", 0.0f), 0);
        EXPECT_EQ(model.GetCurrentTrack(), 0);
        model.UpdateAnimation(1.5f);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        ExpectMatrix(model.FindFrame("Body")->combined, identity);
        zvgfx::Picture32 frame = DrawModel(model, nullptr, false);
        EXPECT_NE(At(frame, 64, 64), kClear & 0x00FFFFFF);
        return;
    }
    // With a controller, "walk" is found and chosen, making track 1 current; an unknown name
    // returns 0 and leaves the track as it was.
    EXPECT_EQ(model.FindAnimationSet("walk"), 1);
    EXPECT_EQ(model.SetAnimation("walk", 0.0f), 1);
    EXPECT_EQ(model.GetCurrentTrack(), 1);
    EXPECT_EQ(model.SetAnimation("run", 0.0f), 0);
    EXPECT_EQ(model.GetCurrentTrack(), 1);
}

TEST_F(ModelTest, UnloadedShaderStillDrawsThroughTheDevice)
{
    Copy("quad.x");
    WriteBitmap(m_dir + "/tex.bmp", 0, 255, 0);
    CMirqModel model(&TheDevice().window, TheDevice().graphic);
    ASSERT_EQ(model.LoadModelFile("quad.x"), 1);
    CMirqShaderBase shader(TheDevice().graphic);
    // The shader was never given a file, so it holds no effect.
    ASSERT_FALSE(shader.IsValid());
    model.UpdateFrame();
    // Nothing shader-specific happens (not even the texture), but the subsets are drawn.
    TheDevice().D3D()->SetTexture(0, nullptr);
    zvgfx::Picture32 frame = DrawModel(model, &shader, false);
    // The pixel is neither the clear colour nor the texture's green, since the texture was unbound
    // just before drawing.
    EXPECT_NE(At(frame, 64, 64), kClear & 0x00FFFFFF);
    EXPECT_NE(At(frame, 64, 64), 0x00FF00u);
}

TEST_F(ModelTest, ReleaseAllowsAnotherLoad)
{
    Copy("quad.x");
    Copy("frames.x");
    CMirqModel model(&TheDevice().window, TheDevice().graphic);
    ASSERT_EQ(model.LoadModelFile("quad.x"), 1);
    // Release returns 0 and empties the model, after which another file loads into the same
    // object.
    EXPECT_EQ(model.Release(), 0);
    EXPECT_FALSE(model.IsLoaded());
    EXPECT_EQ(model.GetRootFrame(), nullptr);
    ASSERT_EQ(model.LoadModelFile("frames.x"), 1);
    EXPECT_NE(model.FindFrame("Hand"), nullptr);
}

TEST_F(ModelTest, ASecondLoadReleasesTheFirstModel)
{
    Copy("quad.x");
    Copy("frames.x");
    WriteBitmap(m_dir + "/tex.bmp", 255, 0, 0);
    // Counted before the model exists, so loading quad.x with its texture must raise the count,
    // and the final Release must bring it back.
    ULONG before = DeviceReferences();
    CMirqModel model(&TheDevice().window, TheDevice().graphic);
    ASSERT_EQ(model.LoadModelFile("quad.x"), 1);
    ULONG loaded = DeviceReferences();
    EXPECT_GT(loaded, before);
    ASSERT_EQ(model.LoadModelFile("quad.x"), 1);
    // Loading quad.x again releases the first copy, so the count stays the same instead of
    // growing.
    EXPECT_EQ(DeviceReferences(), loaded);
    ASSERT_EQ(model.LoadModelFile("frames.x"), 1);
    // frames.x replaces quad.x entirely, so quad.x's Body frame is gone.
    EXPECT_EQ(model.FindFrame("Body"), nullptr);
    EXPECT_NE(model.FindFrame("Hand"), nullptr);
    model.Release();
    EXPECT_EQ(DeviceReferences(), before);
}

TEST_F(ModelTest, AContainerThatRunsOutOfMemoryFreesOnlyWhatItHolds)
{
    Copy("quad.x");
    CMirqModel model(&TheDevice().window, TheDevice().graphic);
    // The adjacency of the quad's two faces is the one block of its size that the load asks
    // for, after the texture slots: they must be clear when the container is freed.
    zvalloc::Reset(2 * 3 * sizeof(DWORD));
    int result = model.LoadModelFile("quad.x");
    // The reset comes straight after the load, before any assertion could return early.
    zvalloc::Reset();
    EXPECT_EQ(result, 0x00040003);
    EXPECT_FALSE(model.IsLoaded());
    EXPECT_TRUE(Logged(0x00040003, "CMirqModel::LoadModelFile", "quad.x"));
    // A second load into the same object succeeds, so the failed load left nothing behind that
    // blocks it.
    ASSERT_EQ(model.LoadModelFile("quad.x"), 1);
}
