// The stage's 3D pass on a real device: its fixed states, the projection, the lights
// from the light key turned with the background camera, the screen axes that the ship and
// the bullets move by, and the shaders as the start decided them.
#include "FxBinary.h"
#include "StageTestSupport.h"
#include "game/ScriptAppSupport.h"

#include "MirqGraphic.h"
#include "MirqList.h"
#include "MirqShader.h"

using zvstage::CStageApp;
using zvstage::CTestStage;
using zvstage::Journal;

namespace {

const D3DXVECTOR3 kStageEye(0.0f, 500.0f, 10.0f);
const D3DXVECTOR3 kOrigin(0.0f, 0.0f, 0.0f);
const D3DXVECTOR3 kStageUp(0.0f, 0.0f, -1.0f);

using zvstage::CCameraBackground;

class CDeviceStage : public CTestStage {
public:
    using CTestStage::CTestStage;
    void SetBackground(CVRKTBGControl* background)
    {
        delete m_bgControl;
        m_bgControl = background;
    }
};

// One application on one window and device for the whole test process.
CStageApp* g_app;

CStageApp& App()
{
    if (!g_app) {
        VRKTInitLock();
        g_app = new CStageApp;
        g_app->SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        g_app->CreateMainWindow("VRKTStageTest", "stage test", 800, 600, 101);
        ShowWindow(g_app->GetWindow(), SW_SHOWNORMAL);
        EXPECT_TRUE(g_app->Init(false));
        ::testing::AddGlobalTestEnvironment(new zvgame::ScriptAppRelease<CStageApp>(g_app));
    }
    return *g_app;
}

// A stage loaded on the device from a data folder with one light key.
class StageDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        CVRKT& app = App();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(zvtest::FreshDir());
        std::filesystem::create_directories("data");
        zvtest::WriteFile("data/light01.txt", "0,0.6,0,0.8,0.9,0.5,0.25,0,-1,0,0.1,0.2,0.3\n", false);
        stage = new CDeviceStage(&app, &journal);
        stage->Init();
        app.SetLoading(false);
        stage->Load();
        device = app.GetGraphic()->GetDevice();
    }
    void TearDown() override
    {
        stage->Release();
        delete stage;
        std::filesystem::current_path(m_previous);
    }
    D3DLIGHT9 Light(DWORD index)
    {
        D3DLIGHT9 light = {};
        EXPECT_EQ(device->GetLight(index, &light), D3D_OK);
        return light;
    }

    Journal journal;
    CDeviceStage* stage = nullptr;
    IDirect3DDevice9* device = nullptr;

private:
    std::filesystem::path m_previous;
};

void ExpectNear(const D3DVECTOR& v, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

} // namespace

TEST_F(StageDevice, RenderSetsItsStatesAndTheProjection)
{
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    stage->Update();
    EXPECT_EQ(stage->Render(), 1);
    struct State { D3DRENDERSTATETYPE state; DWORD value; };
    const State states[] = {
        { D3DRS_CULLMODE, D3DCULL_CCW }, { D3DRS_ZENABLE, D3DZB_TRUE }, { D3DRS_ZWRITEENABLE, TRUE },
        { D3DRS_ALPHABLENDENABLE, TRUE }, { D3DRS_SRCBLEND, D3DBLEND_SRCALPHA },
        { D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA },
        { D3DRS_LIGHTING, FALSE },  // the application's lights are off again after the ship
    };
    for (const State& s : states) {
        DWORD value = 0;
        device->GetRenderState(s.state, &value);
        EXPECT_EQ(value, s.value) << s.state;
    }
    DWORD filter = 0;
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));

    D3DXMATRIX projection, expected, view;
    device->GetTransform(D3DTS_PROJECTION, &projection);
    D3DXMatrixPerspectiveFovLH(&expected, 0.3926991f, 800.0f / 600.0f, 1.0f, 25000.0f);
    EXPECT_TRUE(projection == expected);
    device->GetTransform(D3DTS_VIEW, &view);
    EXPECT_TRUE(view == *stage->GetCamera()->GetViewMatrix());
}

TEST_F(StageDevice, LightsComeFromTheLightKey)
{
    // A background camera that sees as the stage camera does turns nothing.
    stage->SetBackground(new CCameraBackground(&App(), stage, kStageEye, kStageUp));
    stage->Update();  // as in every frame: the update makes the stage camera's view
    stage->Render();
    D3DLIGHT9 a = Light(0);
    EXPECT_EQ(a.Type, D3DLIGHT_DIRECTIONAL);
    ExpectNear(a.Direction, -0.6f, 0.0f, -0.8f);
    EXPECT_FLOAT_EQ(a.Diffuse.r, 0.9f);
    EXPECT_FLOAT_EQ(a.Diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(a.Diffuse.b, 0.25f);
    EXPECT_FLOAT_EQ(a.Diffuse.a, 1.0f);
    EXPECT_EQ(a.Specular.r, 0.0f);
    EXPECT_EQ(a.Ambient.a, 1.0f);
    D3DLIGHT9 b = Light(1);
    ExpectNear(b.Direction, 0.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(b.Diffuse.b, 0.3f);
}

TEST_F(StageDevice, LightsKeepTheirPlaceToTheBackgroundCamera)
{
    // Seen from the stage camera, the light falls as it falls seen from the background's.
    D3DXVECTOR3 eye(300.0f, 100.0f, -400.0f);
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    CCameraBackground* background = new CCameraBackground(&App(), stage, eye, up);
    stage->SetBackground(background);
    stage->Update();
    stage->Render();
    D3DLIGHT9 a = Light(0);
    D3DXVECTOR3 drawn(-a.Direction.x, -a.Direction.y, -a.Direction.z);
    D3DXVECTOR3 keyed(0.6f, 0.0f, 0.8f);
    D3DXVECTOR3 fromStage, fromBackground;
    D3DXVec3TransformNormal(&fromStage, &drawn, stage->GetCamera()->GetViewMatrix());
    D3DXVec3TransformNormal(&fromBackground, &keyed, background->GetCamera()->GetViewMatrix());
    ExpectNear(fromStage, fromBackground.x, fromBackground.y, fromBackground.z);
    EXPECT_NEAR(D3DXVec3Length(&drawn), 1.0f, 1e-5f);
}

TEST_F(StageDevice, ScreenAxesAreTenPixelsOnThePlayingPlane)
{
    stage->Render();  // the projection the next update's axes use
    stage->Update();
    // Screen x runs towards world -x and screen y towards +z, about 3.3 units per 10 pixels.
    const D3DXVECTOR3& x = *stage->GetScreenAxisX();
    const D3DXVECTOR3& y = *stage->GetScreenAxisY();
    ExpectNear(x, -3.31f, 0.0f, 0.0f, 0.05f);
    ExpectNear(y, 0.0f, 0.0f, 3.31f, 0.05f);
    // And back: the world point 10 pixels right of the centre projects there.
    D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 right = centre + x;
    float at[2], to[2];
    stage->ProjectToScreen(at, &centre, stage->GetCamera()->GetViewMatrix());
    stage->ProjectToScreen(to, &right, stage->GetCamera()->GetViewMatrix());
    EXPECT_NEAR(to[0] - at[0], 10.0f, 0.05f);
    EXPECT_NEAR(to[1] - at[1], 0.0f, 0.05f);
}

TEST_F(StageDevice, ShadersStayAsTheStartDecidedOverGames)
{
    // A compiled effect under MODEL, which Wine loads, for the frame's light directions.
    zvtest::WriteFile("model.fx", zvfx::FxBinary({ zvfx::FxMatrix("g_view"), zvfx::FxMatrix("g_proj"),
                                                   zvfx::FxVector("g_light_dir1"), zvfx::FxVector("g_light_dir2"),
                                                   zvfx::FxVector("g_camera_pos") },
                                                 "BasicTech"));
    CStageApp& app = App();
    CMirqShaderBase shader(app.GetGraphic());
    ASSERT_EQ(shader.ReadShaderFile("model.fx", "BasicTech"), 1);
    ID3DXEffect* effect = shader.GetEffect();
    D3DXHANDLE light = effect->GetParameterByName(nullptr, "g_light_dir1");
    CMirqList* list = app.GetShaderList();
    list->Add("MODEL", &shader);  // first, as the start-up enters it
    int entries = list->GetCount();

    // The title's CONFIG turns the setting the other way after the start; two games follow.
    struct Case { bool atStart; int32_t live; };
    const Case cases[] = { { false, 1 }, { true, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atStart ? "on at start" : "off at start");
        app.m_shaderOn = c.atStart;
        app.m_settings.Shader = c.live;
        for (int game = 0; game < 2; ++game) {
            stage->Release();
            stage->Init();
            app.SetLoading(false);
            stage->Load();
            EXPECT_EQ(app.FindShader("BOSS") != nullptr, c.atStart) << game;
            D3DXVECTOR4 direction(0, 0, 0, 0);
            effect->SetVector(light, &direction);
            stage->Update();
            stage->Render();
            effect->GetVector(light, &direction);
            EXPECT_EQ(direction != D3DXVECTOR4(0, 0, 0, 0), c.atStart) << game;
            stage->Release();
            // Nothing left behind, in particular no entry on the freed boss shader.
            EXPECT_EQ(list->GetCount(), entries) << game;
            EXPECT_EQ(app.FindShader("BOSS"), nullptr) << game;
        }
    }
    list->Remove("MODEL");
    app.m_shaderOn = false;
    app.m_settings.Shader = 0;
}
