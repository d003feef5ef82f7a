// The boss shader: its time parameter with and without a loaded effect. The loaded case
// reads the game's compiled boss effect; an effect without the time is built byte by byte.
#include "FxBinary.h"
#include "VRKTShader1Boss.h"
#include "engine/FxTestFiles.h"
#include "engine/GraphicTestSupport.h"

using namespace zvgfx;

namespace {

class Shader1Boss : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphic = SharedDevice().graphic;
        ASSERT_NE(graphic->GetDevice(), nullptr);
        log = OpenTestLog();
        dir = log.substr(0, log.size() - std::string("/test.log").size());
    }

    CMirqGraphic* graphic = nullptr;
    std::string log;
    std::string dir;
};

} // namespace

TEST_F(Shader1Boss, WithoutAnEffectSetTimeDoesNothing)
{
    CVRKTShader1Boss shader(graphic);
    EXPECT_EQ(shader.ReadShaderFile((dir + "/1boss3.fx").c_str(), "BaseTech"), 0);
    EXPECT_FALSE(shader.IsValid());
    shader.SetTime(90);
    EXPECT_EQ(shader.GetTime(), 0);
    EXPECT_EQ(shader.GetTimeHandle(), nullptr);
    EXPECT_EQ(shader.GetParameterHandles(), 1);
    EXPECT_EQ(shader.GetTimeHandle(), nullptr);
    EXPECT_EQ(shader.Begin(), 0);
}

TEST_F(Shader1Boss, TheGamesEffectTakesTheTimeInFramesAsAFloatUpToThePixelShader)
{
    CVRKTShader1Boss shader(graphic);
    {
        zvfx::InFolder fx(std::string(ZV_GAME_FOLDER) + "/fx");
        ASSERT_EQ(shader.ReadShaderFile(".\\1boss3.fx", "BaseTech"), 1);
    }
    EXPECT_EQ(zvtest::ReadFile(log, false), Line(0x00110101, ".\\1boss3.fx"));
    ID3DXEffect* effect = shader.GetEffect();
    EXPECT_EQ(shader.GetTechnique(), effect->GetTechniqueByName("BaseTech"));
    // The handles of the shader it derives from are looked up too.
    EXPECT_EQ(shader.GetParameterHandle(MirqShaderWorld), effect->GetParameterByName(nullptr, "g_world"));
    EXPECT_EQ(shader.GetEnvTextureHandle(), effect->GetParameterByName(nullptr, "g_texture_env"));
    ASSERT_NE(shader.GetTimeHandle(), nullptr);
    EXPECT_EQ(shader.GetTimeHandle(), effect->GetParameterByName(nullptr, "g_Time"));

    // The register of the time in the pass's pixel shader.
    D3DXPASS_DESC pass = {};
    ASSERT_EQ(effect->GetPassDesc(effect->GetPass(shader.GetTechnique(), 0), &pass), D3D_OK);
    ID3DXConstantTable* table = nullptr;
    ASSERT_EQ(D3DXGetShaderConstantTable(static_cast<const DWORD*>(pass.pPixelShaderFunction), &table), D3D_OK);
    D3DXCONSTANT_DESC time;
    UINT count = 1;
    ASSERT_EQ(table->GetConstantDesc(table->GetConstantByName(nullptr, "g_Time"), &time, &count), D3D_OK);
    table->Release();
    ASSERT_EQ(time.RegisterSet, D3DXRS_FLOAT4);

    // Two bosses each set their own time just before they draw.
    IDirect3DDevice9* device = graphic->GetDevice();
    for (int frames : { 90, 7 }) {
        SCOPED_TRACE(frames);
        shader.SetTime(frames);
        EXPECT_EQ(shader.GetTime(), frames);
        float value = -1.0f;
        ASSERT_EQ(effect->GetFloat(shader.GetTimeHandle(), &value), D3D_OK);
        EXPECT_EQ(value, static_cast<float>(frames));
        EXPECT_EQ(shader.Begin(), 1);
        EXPECT_EQ(shader.BeginPass(), 1);
        shader.CommitChanges();
        float constant[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
        device->GetPixelShaderConstantF(time.RegisterIndex, constant, 1);
        EXPECT_EQ(constant[0], static_cast<float>(frames)) << "on the device in the pass";
        EXPECT_EQ(shader.EndPass(), 1);
        EXPECT_EQ(shader.End(), 1);
    }
}

TEST_F(Shader1Boss, EffectWithoutTheTimeKeepsItsHandleNull)
{
    // Every effect the game ships has the time: this one is made for the test.
    std::string file = dir + "/1boss3.fx";
    zvtest::WriteFile(file, zvfx::FxBinary({ zvfx::FxMatrix("g_world") }, "BaseTech"));
    CVRKTShader1Boss shader(graphic);
    ASSERT_EQ(shader.ReadShaderFile(file.c_str(), "BaseTech"), 1);
    EXPECT_EQ(shader.GetTimeHandle(), nullptr);
    shader.SetTime(90);  // through a null handle: nothing to set
    EXPECT_EQ(shader.GetTime(), 90);
}
