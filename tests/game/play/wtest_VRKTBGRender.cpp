// The background on a device: what Init loads, the camera and projection of the frame's
// key, the cables and the lattice drawn, and the background shader's values. The shader is
// a compiled effect, which Wine loads, with a pass that sets no state.
#include "FxBinary.h"
#include "MirqCamera.h"
#include "MirqLineModel.h"
#include "MirqList.h"
#include "MirqModel.h"
#include "MirqShader.h"
#include "VRKTBGControl.h"
#include "VRKTStage.h"
#include "VRKTTestScene.h"
#include "engine/FxTestDevice.h"
#include "game/ScriptAppSupport.h"

#include <filesystem>
#include <memory>

namespace {

class CBGApp : public CVRKT {
public:
    using CVRKT::m_settings;
    using CVRKT::m_shaderOn;
};

class CLitStage : public CVRKTStage {
public:
    explicit CLitStage(CVRKT* app) : CVRKTStage(app, 0) {}
    using CVRKTStage::LightKey;
};

CBGApp* g_app;

const D3DCOLOR kClear = 0xFF404040;

// Key 1 looks from 5 units in front of the origin along +z; the others look elsewhere.
const char* const kTrack = "30,0,0,-900,0,1,0,0,0,1\n"
                           "45,0,0,-5,0,1,0,0,0,5\n"
                           "60,100,0,0,0,1,0,1,0,0\n"
                           "60,100,0,0,0,1,0,1,0,0\n";

class BGRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = &zvgame::ScriptApp(g_app, {});
        ASSERT_NE(app->GetGraphic()->GetDevice(), nullptr);
        // Each test in a folder of its own beside the application's.
        static const std::filesystem::path appFolder = std::filesystem::current_path();
        std::filesystem::current_path(appFolder);
        std::filesystem::current_path(zvtest::FreshDir());
        std::filesystem::create_directories("data");
        std::filesystem::create_directories("graphics_org");
        zvtest::WriteFile("data/camera01.txt", kTrack, false);
        // Five red quads at the origin, facing the camera of key 1.
        std::string quad = zvtest::ReadFile(zvtest::DataPath("models/quad.x"));
        for (int i = 1; i <= VRKT_CABLE_COUNT; ++i) {
            zvtest::WriteFile("graphics_org/stage1_cable" + std::to_string(i) + ".x", quad);
        }
        zvfx::WriteBitmap("graphics_org/tex.bmp", 255, 0, 0);
        // D3DX reads a picture by its contents, whatever the name says.
        zvfx::WriteBitmap("graphics_org/stage1_cable_normal.png", 128, 128, 255);
        zvfx::WriteBitmap("graphics_org/stage1_struct1_normal.png", 128, 255, 128);
        app->m_settings.Shader = 0;
        app->m_shaderOn = false;
        stage = std::make_unique<CLitStage>(app);
        bg = std::make_unique<CVRKTBGControl>(app, stage.get());
    }
    void TearDown() override
    {
        bg.reset();
        stage.reset();
        if (app && bgMap) {
            app->GetShaderList()->Remove("BG_MAP");
        }
        delete bgMap;
    }
    // One frame of the background alone, lit as the stage leaves it (lighting off).
    zvgfx::Picture32 Draw()
    {
        CMirqGraphic* graphic = app->GetGraphic();
        graphic->RenderClear(kClear, 1.0f, 0);
        graphic->RenderBegin();
        IDirect3DDevice9* d = graphic->GetDevice();
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        EXPECT_EQ(bg->Render(), 0);
        graphic->RenderEnd();
        return zvgfx::ReadTarget(d);
    }
    // The background shader, a compiled effect with the parameters the background sets.
    CMirqShaderEnv* LoadBackgroundShader()
    {
        zvtest::WriteFile("normalmap_bg.fx",
                          zvfx::FxBinary({ zvfx::FxMatrix("g_world"), zvfx::FxMatrix("g_view"), zvfx::FxMatrix("g_proj"),
                                           zvfx::FxVector("g_light_dir1"), zvfx::FxVector("g_light_dir2"),
                                           zvfx::FxVector("g_camera_pos"), zvfx::FxTexture("g_texture"),
                                           zvfx::FxTexture("g_texture_env") },
                                         "BasicTech"));
        bgMap = new CMirqShaderEnv(app->GetGraphic());
        EXPECT_EQ(bgMap->ReadShaderFile("normalmap_bg.fx", "BasicTech"), 1);
        app->GetShaderList()->Remove("BG_MAP");
        app->GetShaderList()->Add("BG_MAP", bgMap);
        return bgMap;
    }

    CBGApp* app = nullptr;
    std::unique_ptr<CLitStage> stage;
    std::unique_ptr<CVRKTBGControl> bg;
    CMirqShaderEnv* bgMap = nullptr;
};

D3DXVECTOR4 Vector(ID3DXEffect* effect, const char* name)
{
    D3DXVECTOR4 v(-9, -9, -9, -9);
    effect->GetVector(effect->GetParameterByName(nullptr, name), &v);
    return v;
}

D3DXMATRIX Matrix(ID3DXEffect* effect, const char* name)
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    effect->GetMatrix(effect->GetParameterByName(nullptr, name), &m);
    return m;
}

IDirect3DBaseTexture9* Texture(ID3DXEffect* effect, const char* name)
{
    IDirect3DBaseTexture9* t = nullptr;
    effect->GetTexture(effect->GetParameterByName(nullptr, name), &t);
    if (t) {
        t->Release();  // only its address is compared
    }
    return t;
}

void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, const char* what)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a[i], b[i], 1e-4f) << what << " element " << i;
    }
}

} // namespace

TEST_F(BGRender, InitLoadsTheModelsAndPicturesAndRenderDrawsTheKeysView)
{
    bg->Init();
    for (int i = 0; i < VRKT_CABLE_COUNT; ++i) {
        EXPECT_TRUE(bg->GetCable(i)->IsLoaded()) << i;
    }
    EXPECT_NE(bg->GetCableNormal(), nullptr);
    EXPECT_NE(bg->GetStructNormal(), nullptr);
    CMirqLineModel* lattice = bg->GetLattice()->GetLattice();
    EXPECT_EQ(lattice->GetVertexCount(), 8112);
    EXPECT_EQ(bg->GetKeyCount(), 4);

    bg->Update();  // frame 1: key 1
    zvgfx::Picture32 frame = Draw();
    IDirect3DDevice9* d = app->GetGraphic()->GetDevice();
    D3DXMATRIX view, projection, expected;
    D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    d->GetTransform(D3DTS_VIEW, &view);
    D3DXMatrixLookAtLH(&expected, &eye, &at, &up);
    ExpectMatrixNear(view, expected, "view");
    ExpectMatrixNear(*bg->GetCamera()->GetViewMatrix(), expected, "camera view");
    d->GetTransform(D3DTS_PROJECTION, &projection);
    D3DXMatrixPerspectiveFovLH(&expected, 45.0f * 3.141593f / 180.0f, 800.0f / 600.0f, 1.0f, 25000.0f);
    ExpectMatrixNear(projection, expected, "projection");

    // The quads in their red picture in the middle, unlit, in front of the lattice, whose
    // lines at the eye's level run along the middle row, green; the queued instance drawn
    // and forgotten. (Lattice lines also run down the middle column and through the quads'
    // plane along the middle row: the samples avoid both.)
    EXPECT_TRUE(zvgfx::ColorNear(frame.At(370, 330), 0xFF0000, 8)) << std::hex << frame.At(370, 330);
    EXPECT_TRUE(zvgfx::ColorNear(frame.At(430, 270), 0xFF0000, 8)) << std::hex << frame.At(430, 270);
    bool green = false;
    for (int y = 296; y <= 304; ++y) {
        uint32_t c = frame.At(40, y);
        green = green || (((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) < 100);
    }
    EXPECT_TRUE(green) << "no lattice line beside the quads";
    for (int i = 0; i < lattice->GetInstanceCount(); ++i) {
        EXPECT_EQ(lattice->GetInstance(i)->inUse, 0) << i;
    }
    EXPECT_TRUE(zvgfx::ColorNear(frame.At(370, 40), kClear & 0xFFFFFF, 8)) << std::hex << frame.At(370, 40);
}

TEST_F(BGRender, TheBackgroundShaderGetsTheLightTheCameraAndTheNormalPictures)
{
    CMirqShaderEnv* shader = LoadBackgroundShader();
    ID3DXEffect* effect = shader->GetEffect();
    stage->LightKey.directionA[0] = 1.0f;
    stage->LightKey.directionA[1] = 2.0f;
    stage->LightKey.directionA[2] = 3.0f;
    stage->LightKey.directionB[1] = -1.0f;
    bg->Init();
    bg->Update();

    // With shaders off at start the shader is not used, even with the setting switched on
    // since, as the title's CONFIG does.
    app->m_settings.Shader = 1;
    Draw();
    EXPECT_EQ(Vector(effect, "g_light_dir1"), D3DXVECTOR4(0, 0, 0, 0));
    EXPECT_EQ(Texture(effect, "g_texture_env"), nullptr);

    // On at start, it is used however the setting changes later.
    app->m_shaderOn = true;
    app->m_settings.Shader = 0;
    zvgfx::Picture32 frame = Draw();
    // Directions as the light key has them, not turned, with w = 1.
    EXPECT_EQ(Vector(effect, "g_light_dir1"), D3DXVECTOR4(1, 2, 3, 1));
    EXPECT_EQ(Vector(effect, "g_light_dir2"), D3DXVECTOR4(0, -1, 0, 1));
    EXPECT_EQ(Vector(effect, "g_camera_pos"), D3DXVECTOR4(0, 0, -5, 1));
    ExpectMatrixNear(Matrix(effect, "g_view"), *bg->GetCamera()->GetViewMatrix(), "g_view");
    ExpectMatrixNear(Matrix(effect, "g_proj"), *app->GetGraphic()->GetProjectionMatrix(), "g_proj");
    // Cables 1 to 4 with the cable normals, the structure last with its own.
    EXPECT_EQ(Texture(effect, "g_texture_env"), bg->GetStructNormal());
    // Drawn through the shader: its pass sets no shader, and the picture went to the
    // effect, not to the device, so the fixed pipeline draws the quads plain white.
    EXPECT_TRUE(zvgfx::ColorNear(frame.At(370, 330), 0xFFFFFF, 8)) << std::hex << frame.At(370, 330);

    // Without the structure's picture the cable normals stay on for the structure.
    std::filesystem::remove("graphics_org/stage1_struct1_normal.png");
    bg->Init();
    bg->Update();
    EXPECT_EQ(bg->GetStructNormal(), nullptr);
    Draw();
    EXPECT_EQ(Texture(effect, "g_texture_env"), bg->GetCableNormal());
}
