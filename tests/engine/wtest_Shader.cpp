// Shader objects on their failure paths: the effect compiler under Wine rejects every
// effect file, so the loaded paths only run on Windows.
#include "GraphicTestSupport.h"

#include "MirqShader.h"

using namespace zvgfx;

namespace {

class MirqShader : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_graphic = SharedDevice().graphic;
        ASSERT_NE(m_graphic->GetDevice(), nullptr);
        m_log = OpenTestLog();
    }

    CMirqGraphic* m_graphic = nullptr;
    std::string m_log;
};

// Every operation of an object without an effect: nothing runs, nothing is set.
void ExpectInert(CMirqShaderCore& shader)
{
    EXPECT_FALSE(shader.IsValid());
    EXPECT_EQ(shader.Begin(), 0);
    EXPECT_EQ(shader.BeginPass(), 0);
    EXPECT_EQ(shader.EndPass(), 0);
    EXPECT_EQ(shader.End(), 0);
    shader.CommitChanges();
    EXPECT_EQ(shader.GetParameterHandles(), 1);
    EXPECT_EQ(shader.GetTechnique(), nullptr);
}

void UseEverySetter(CMirqShaderBase& shader)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 1, 2, 3);
    D3DXMATRIX bones[40];
    for (D3DXMATRIX& b : bones) {
        b = m;
    }
    D3DXVECTOR4 v(0.5f, -1, 0.25f, 1);
    IDirect3DTexture9* none = nullptr;
    shader.SetWorld(&m);
    shader.SetBones(bones, 40);
    shader.SetView(&m);
    shader.SetProjection(&m);
    shader.SetLightDir(1, &v);
    shader.SetLightDir(2, &v);
    shader.SetLightDir(3, &v);
    shader.SetDiffuse(&v);
    shader.SetAmbient(&v);
    shader.SetSpecular(&v);
    shader.SetPower(8);
    shader.SetCameraPos(&v);
    shader.SetTexture(&none);
    for (int i = 0; i < MirqShaderParamCount; ++i) {
        EXPECT_EQ(shader.GetParameterHandle(i), nullptr) << MirqShaderParamNames[i];
    }
}

} // namespace

TEST_F(MirqShader, MissingFileIsLoggedAndLeavesAnInertObject)
{
    CMirqShaderBase shader(m_graphic);
    EXPECT_EQ(shader.ReadShaderFile("missing.fx", "BasicTech"), 0);
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00110001, "missing.fx"));
    ExpectInert(shader);
    UseEverySetter(shader);
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00110001, "missing.fx"));
}

TEST_F(MirqShader, EffectWineCannotCompileIsLoggedWithItsName)
{
    std::string file = zvtest::DataPath("graphics/model.fx");
    ASSERT_TRUE(zvtest::FileExists(file));
    CMirqShaderEnv shader(m_graphic);
    EXPECT_EQ(shader.ReadShaderFile(file.c_str(), "BasicTech"), 0);
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00110001, file.c_str()));
    ExpectInert(shader);
    UseEverySetter(shader);
    IDirect3DTexture9* none = nullptr;
    shader.SetEnvTexture(&none);
    EXPECT_EQ(shader.GetEnvTextureHandle(), nullptr);
}

TEST_F(MirqShader, NullNameIsLoggedAsNull)
{
    CMirqShaderPost post(m_graphic);
    EXPECT_EQ(post.CreateEffect(nullptr), 0);
    EXPECT_EQ(post.ReadShaderFile(nullptr, "BasicTech"), 0);
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00110001, nullptr));
    ExpectInert(post);
    EXPECT_EQ(post.GetTextureHandle(), nullptr);
}

TEST_F(MirqShader, DerivedShadersDeleteThroughTheirBase)
{
    // The post shader is created and deleted without ever loading an effect.
    CMirqShaderCore* post = new CMirqShaderPost(m_graphic);
    ExpectInert(*post);
    delete post;
    CMirqShaderBase* env = new CMirqShaderEnv(m_graphic);
    ExpectInert(*env);
    delete env;
    EXPECT_EQ(zvtest::ReadFile(m_log, false), "");
}
