// The boss shader: its time parameter with and without a loaded effect. Wine compiles no
// effect source with a technique, so the loaded case reads a compiled effect.
#include "FxBinary.h"
#include "VRKTShader1Boss.h"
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

TEST_F(Shader1Boss, LoadedEffectTakesTheTimeInFramesAsAFloat)
{
    std::string file = dir + "/1boss3.fx";
    zvtest::WriteFile(file, zvfx::FxBinary({ zvfx::FxMatrix("g_world"), zvfx::FxTexture("g_texture_env"),
                                             zvfx::FxFloat("g_Time") },
                                           "BaseTech"));
    CVRKTShader1Boss shader(graphic);
    ASSERT_EQ(shader.ReadShaderFile(file.c_str(), "BaseTech"), 1);
    EXPECT_EQ(zvtest::ReadFile(log, false), Line(0x00110101, file.c_str()));
    ID3DXEffect* effect = shader.GetEffect();
    EXPECT_EQ(shader.GetTechnique(), effect->GetTechniqueByName("BaseTech"));
    // The handles of the shader it derives from are looked up too.
    EXPECT_NE(shader.GetParameterHandle(MirqShaderWorld), nullptr);
    EXPECT_NE(shader.GetEnvTextureHandle(), nullptr);
    ASSERT_NE(shader.GetTimeHandle(), nullptr);
    EXPECT_EQ(shader.GetTimeHandle(), effect->GetParameterByName(nullptr, "g_Time"));

    // Two bosses each set their own time just before they draw.
    for (int frames : { 90, 7 }) {
        shader.SetTime(frames);
        EXPECT_EQ(shader.GetTime(), frames);
        float value = -1.0f;
        ASSERT_EQ(effect->GetFloat(shader.GetTimeHandle(), &value), D3D_OK);
        EXPECT_EQ(value, static_cast<float>(frames));
    }

    // Its pass sets no state, so Wine runs it.
    EXPECT_EQ(shader.Begin(), 1);
    EXPECT_EQ(shader.BeginPass(), 1);
    shader.CommitChanges();
    EXPECT_EQ(shader.EndPass(), 1);
    EXPECT_EQ(shader.End(), 1);
}

TEST_F(Shader1Boss, EffectWithoutTheTimeKeepsItsHandleNull)
{
    std::string file = dir + "/1boss3.fx";
    zvtest::WriteFile(file, zvfx::FxBinary({ zvfx::FxMatrix("g_world") }, "BaseTech"));
    CVRKTShader1Boss shader(graphic);
    ASSERT_EQ(shader.ReadShaderFile(file.c_str(), "BaseTech"), 1);
    EXPECT_EQ(shader.GetTimeHandle(), nullptr);
    shader.SetTime(90);  // through a null handle: nothing to set
    EXPECT_EQ(shader.GetTime(), 90);
}
