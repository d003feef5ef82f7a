// Shader objects: an effect that cannot load leaves an inert object; the game's compiled
// model effect loads, and every setter reaches its parameter; cut and damaged copies of it,
// and copies with crafted shader code, are logged as not loaded, with why, and leave inert
// objects.
#include "CompiledEffectDamage.h"
#include "FxTestFiles.h"
#include "GraphicTestSupport.h"

#include "MirqLogCodes.h"
#include "MirqShader.h"
#include "MirqShaderFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace zvgfx;

namespace {

// An effect that offers every parameter and keeps what is set on it: the shader objects'
// loaded paths without an effect compiler. Each handle is the parameter's name.
class CFakeEffect : public ID3DXEffect {
public:
    // What SetMatrixArray and SetInt last received, kept per parameter name.
    std::map<std::string, std::vector<D3DXMATRIX>> matrices;
    std::map<std::string, INT> ints;
    // Its technique's one pass, with the code it names, and what validating it gives.
    const DWORD* vertexCode = nullptr;
    const DWORD* pixelCode = nullptr;
    HRESULT validates = D3D_OK;

    // The technique handle is the name "BasicTech", and its description echoes that name with one
    // pass and no annotations.
    STDMETHOD_(D3DXHANDLE, GetCurrentTechnique)() override { return "BasicTech"; }
    STDMETHOD(GetTechniqueDesc)(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override
    {
        desc->Name = technique;
        desc->Passes = 1;
        desc->Annotations = 0;
        return D3D_OK;
    }
    // Only index 0 has a pass.
    STDMETHOD_(D3DXHANDLE, GetPass)(D3DXHANDLE, UINT index) override { return index == 0 ? "P0" : nullptr; }
    STDMETHOD(GetPassDesc)(D3DXHANDLE pass, D3DXPASS_DESC* desc) override
    {
        desc->Name = pass;
        desc->Annotations = 0;
        desc->pVertexShaderFunction = vertexCode;
        desc->pPixelShaderFunction = pixelCode;
        return D3D_OK;
    }
    STDMETHOD(ValidateTechnique)(D3DXHANDLE) override { return validates; }

    // Handles are the names themselves, so the maps above can be keyed by them.
    STDMETHOD_(D3DXHANDLE, GetParameterByName)(D3DXHANDLE, const char* name) override { return name; }
    STDMETHOD(SetMatrixArray)(D3DXHANDLE parameter, const D3DXMATRIX* matrix, UINT count) override
    {
        // Each call replaces the parameter's whole array with exactly count matrices, so a shorter
        // set after a longer one leaves no old entries behind.
        matrices[parameter] = std::vector<D3DXMATRIX>(matrix, matrix + count);
        return D3D_OK;
    }
    STDMETHOD(SetInt)(D3DXHANDLE parameter, INT n) override
    {
        ints[parameter] = n;
        return D3D_OK;
    }

    STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    // Reference counting does nothing, because the fake lives on the test's stack.
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // Every remaining method answers E_NOTIMPL, null or FALSE.
    STDMETHOD(GetDesc)(D3DXEFFECT_DESC*) override { return E_NOTIMPL; }
    STDMETHOD(GetParameterDesc)(D3DXHANDLE, D3DXPARAMETER_DESC*) override { return E_NOTIMPL; }
    STDMETHOD(GetFunctionDesc)(D3DXHANDLE, D3DXFUNCTION_DESC*) override { return E_NOTIMPL; }
    STDMETHOD_(D3DXHANDLE, GetParameter)(D3DXHANDLE, UINT) override { return nullptr; }
    STDMETHOD_(D3DXHANDLE, GetParameterBySemantic)(D3DXHANDLE, const char*) override { return nullptr; }
    STDMETHOD_(D3DXHANDLE, GetParameterElement)(D3DXHANDLE, UINT) override { return nullptr; }
    STDMETHOD_(D3DXHANDLE, GetTechnique)(UINT) override { return nullptr; }
    STDMETHOD_(D3DXHANDLE, GetTechniqueByName)(const char*) override { return nullptr; }
    STDMETHOD_(D3DXHANDLE, GetPassByName)(D3DXHANDLE, const char*) override { return nullptr; }
    STDMETHOD_(D3DXHANDLE, GetFunction)(UINT) override { return nullptr; }
    STDMETHOD_(D3DXHANDLE, GetFunctionByName)(const char*) override { return nullptr; }
    STDMETHOD_(D3DXHANDLE, GetAnnotation)(D3DXHANDLE, UINT) override { return nullptr; }
    STDMETHOD_(D3DXHANDLE, GetAnnotationByName)(D3DXHANDLE, const char*) override { return nullptr; }
    STDMETHOD(SetValue)(D3DXHANDLE, const void*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(GetValue)(D3DXHANDLE, void*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(SetBool)(D3DXHANDLE, WINBOOL) override { return E_NOTIMPL; }
    STDMETHOD(GetBool)(D3DXHANDLE, WINBOOL*) override { return E_NOTIMPL; }
    STDMETHOD(SetBoolArray)(D3DXHANDLE, const WINBOOL*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(GetBoolArray)(D3DXHANDLE, WINBOOL*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(GetInt)(D3DXHANDLE, INT*) override { return E_NOTIMPL; }
    STDMETHOD(SetIntArray)(D3DXHANDLE, const INT*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(GetIntArray)(D3DXHANDLE, INT*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(SetFloat)(D3DXHANDLE, FLOAT) override { return E_NOTIMPL; }
    STDMETHOD(GetFloat)(D3DXHANDLE, FLOAT*) override { return E_NOTIMPL; }
    STDMETHOD(SetFloatArray)(D3DXHANDLE, const FLOAT*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(GetFloatArray)(D3DXHANDLE, FLOAT*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(SetVector)(D3DXHANDLE, const D3DXVECTOR4*) override { return E_NOTIMPL; }
    STDMETHOD(GetVector)(D3DXHANDLE, D3DXVECTOR4*) override { return E_NOTIMPL; }
    STDMETHOD(SetVectorArray)(D3DXHANDLE, const D3DXVECTOR4*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(GetVectorArray)(D3DXHANDLE, D3DXVECTOR4*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(SetMatrix)(D3DXHANDLE, const D3DXMATRIX*) override { return E_NOTIMPL; }
    STDMETHOD(GetMatrix)(D3DXHANDLE, D3DXMATRIX*) override { return E_NOTIMPL; }
    STDMETHOD(GetMatrixArray)(D3DXHANDLE, D3DXMATRIX*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(SetMatrixPointerArray)(D3DXHANDLE, const D3DXMATRIX**, UINT) override { return E_NOTIMPL; }
    STDMETHOD(GetMatrixPointerArray)(D3DXHANDLE, D3DXMATRIX**, UINT) override { return E_NOTIMPL; }
    STDMETHOD(SetMatrixTranspose)(D3DXHANDLE, const D3DXMATRIX*) override { return E_NOTIMPL; }
    STDMETHOD(GetMatrixTranspose)(D3DXHANDLE, D3DXMATRIX*) override { return E_NOTIMPL; }
    STDMETHOD(SetMatrixTransposeArray)(D3DXHANDLE, const D3DXMATRIX*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(GetMatrixTransposeArray)(D3DXHANDLE, D3DXMATRIX*, UINT) override { return E_NOTIMPL; }
    STDMETHOD(SetMatrixTransposePointerArray)(D3DXHANDLE, const D3DXMATRIX**, UINT) override { return E_NOTIMPL; }
    STDMETHOD(GetMatrixTransposePointerArray)(D3DXHANDLE, D3DXMATRIX**, UINT) override { return E_NOTIMPL; }
    STDMETHOD(SetString)(D3DXHANDLE, const char*) override { return E_NOTIMPL; }
    STDMETHOD(GetString)(D3DXHANDLE, const char**) override { return E_NOTIMPL; }
    STDMETHOD(SetTexture)(D3DXHANDLE, IDirect3DBaseTexture9*) override { return E_NOTIMPL; }
    STDMETHOD(GetTexture)(D3DXHANDLE, IDirect3DBaseTexture9**) override { return E_NOTIMPL; }
    STDMETHOD(GetPixelShader)(D3DXHANDLE, IDirect3DPixelShader9**) override { return E_NOTIMPL; }
    STDMETHOD(GetVertexShader)(D3DXHANDLE, IDirect3DVertexShader9**) override { return E_NOTIMPL; }
    STDMETHOD(SetArrayRange)(D3DXHANDLE, UINT, UINT) override { return E_NOTIMPL; }
    STDMETHOD(GetPool)(ID3DXEffectPool**) override { return E_NOTIMPL; }
    STDMETHOD(SetTechnique)(D3DXHANDLE) override { return E_NOTIMPL; }
    STDMETHOD(FindNextValidTechnique)(D3DXHANDLE, D3DXHANDLE*) override { return E_NOTIMPL; }
    STDMETHOD_(WINBOOL, IsParameterUsed)(D3DXHANDLE, D3DXHANDLE) override { return FALSE; }
    STDMETHOD(Begin)(UINT*, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(BeginPass)(UINT) override { return E_NOTIMPL; }
    STDMETHOD(CommitChanges)() override { return E_NOTIMPL; }
    STDMETHOD(EndPass)() override { return E_NOTIMPL; }
    STDMETHOD(End)() override { return E_NOTIMPL; }
    STDMETHOD(GetDevice)(IDirect3DDevice9**) override { return E_NOTIMPL; }
    STDMETHOD(OnLostDevice)() override { return E_NOTIMPL; }
    STDMETHOD(OnResetDevice)() override { return E_NOTIMPL; }
    STDMETHOD(SetStateManager)(ID3DXEffectStateManager*) override { return E_NOTIMPL; }
    STDMETHOD(GetStateManager)(ID3DXEffectStateManager**) override { return E_NOTIMPL; }
    STDMETHOD(BeginParameterBlock)() override { return E_NOTIMPL; }
    STDMETHOD_(D3DXHANDLE, EndParameterBlock)() override { return nullptr; }
    STDMETHOD(ApplyParameterBlock)(D3DXHANDLE) override { return E_NOTIMPL; }
    STDMETHOD(DeleteParameterBlock)(D3DXHANDLE) override { return E_NOTIMPL; }
    STDMETHOD(CloneEffect)(IDirect3DDevice9*, ID3DXEffect**) override { return E_NOTIMPL; }
    STDMETHOD(SetRawValue)(D3DXHANDLE, const void*, UINT, UINT) override { return E_NOTIMPL; }
};

// A model shader working on the fake effect, as if its file had loaded.
class CShaderOnFakeEffect : public CMirqShaderBase {
public:
    CShaderOnFakeEffect(CMirqGraphic* graphic, CFakeEffect* effect) : CMirqShaderBase(graphic)
    {
        // The fake is placed in m_effect before GetParameterHandles runs, so the handles are
        // looked up on it as on a loaded effect, and each comes back as its own name.
        m_effect = effect;
        GetParameterHandles();
    }
    // m_effect is cleared before the base destructor runs, so the base finds no effect to give
    // back.
    ~CShaderOnFakeEffect() override { m_effect = nullptr; }
    using CMirqShaderCore::ConfirmPasses;
};

class MirqShader : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_graphic = SharedDevice().graphic;
        ASSERT_NE(m_graphic->GetDevice(), nullptr);
        // Tests read this log back and compare it line by line with what they expect.
        m_log = OpenTestLog();
    }

    CMirqGraphic* m_graphic = nullptr;
    std::string m_log;
};

// Every operation of an object without an effect: nothing runs, nothing is set.
void ExpectInert(CMirqShaderCore& shader)
{
    // Without an effect, the calls that would run it return 0, GetParameterHandles still reports
    // 1, and there is no technique.
    EXPECT_FALSE(shader.IsValid());
    EXPECT_EQ(shader.Begin(), 0);
    EXPECT_EQ(shader.BeginPass(), 0);
    EXPECT_EQ(shader.EndPass(), 0);
    EXPECT_EQ(shader.End(), 0);
    shader.CommitChanges();
    EXPECT_EQ(shader.GetParameterHandles(), 1);
    EXPECT_EQ(shader.GetTechnique(), nullptr);
}

// The line before the failure of a file that the check refused, naming it and why.
std::string Refused(const std::string& file, const std::string& why)
{
    // The line names the file and the check's reason, each in brackets, under MIRQ_CODE_MESSAGE.
    std::string text = "シェーダーファイルの中身が正しくありません。[" + file + "][" + why + "]";
    return Line(MIRQ_CODE_MESSAGE, text.c_str());
}

// The line before the failure of a file that D3DX refused: what it returned and said.
std::string NotRead(const std::string& file, const std::string& said)
{
    std::string text = "シェーダーファイルをD3DXが読めません。[" + file + "][" + said + "]";
    return Line(MIRQ_CODE_MESSAGE, text.c_str());
}

// What a load of these bytes logs before its failure line: why the check refused them,
// when they are compiled, or not an effect's text; for text, what D3DX said of an empty
// file, the only text here.
std::string RefusalOf(const std::string& file, const std::string& bytes)
{
    std::string why;
    // A compiled effect must fail MirqCheckCompiledEffect, and its reason goes into the line.
    // Bytes with a zero byte but no compiled effect's tag get a fixed reason. Anything else
    // reaches D3DX as text; here that can only be the empty file, reported with 0x80004005.
    switch (MirqShaderFileKindOf(bytes.data(), bytes.size())) {
    case MirqShaderFileCompiled:
        EXPECT_FALSE(MirqCheckCompiledEffect(bytes.data(), bytes.size(), &why));
        return Refused(file, why);
    case MirqShaderFileBinary:
        return Refused(file, "the file holds a zero byte, which no effect text does, and has no compiled effect's tag");
    default:
        EXPECT_EQ(bytes, "");
        return NotRead(file, "0x80004005");
    }
}

void UseEverySetter(CMirqShaderBase& shader)
{
    D3DXMATRIX m;
    // Translation (1, 2, 3) serves as every matrix, the forty bones included.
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
    // Afterwards no parameter handle has appeared: the setters on an inert object create nothing.
    for (int i = 0; i < MirqShaderParamCount; ++i) {
        EXPECT_EQ(shader.GetParameterHandle(i), nullptr) << MirqShaderParamNames[i];
    }
}

} // namespace

TEST_F(MirqShader, MissingFileIsLoggedAndLeavesAnInertObject)
{
    CMirqShaderBase shader(m_graphic);
    // A file that does not exist gives 0 and one failure line naming it.
    EXPECT_EQ(shader.ReadShaderFile("missing.fx", "BasicTech"), 0);
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00110001, "missing.fx"));
    ExpectInert(shader);
    UseEverySetter(shader);
    // The setters add nothing to the log.
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00110001, "missing.fx"));
}

TEST_F(MirqShader, AMissingFileReadIntoALoadedObjectLeavesNothingOfTheEarlierEffect)
{
    CMirqShaderEnv shader(m_graphic);
    {
        // model.fx is named by a relative path, so it is read while fx keeps the game's fx folder
        // as the working folder.
        zvfx::InFolder fx(std::string(ZV_GAME_DIR) + "/fx");
        ASSERT_EQ(shader.ReadShaderFile(".\\model.fx", "BasicTech"), 1);
        ASSERT_TRUE(shader.IsValid());
        // The failed second load leaves the object as inert as a fresh one, with no handle or
        // technique from model.fx.
        EXPECT_EQ(shader.ReadShaderFile(".\\missing.fx", "BasicTech"), 0);
    }
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00110101, ".\\model.fx") + Line(0x00110001, ".\\missing.fx"));
    ExpectInert(shader);
    UseEverySetter(shader);
    IDirect3DTexture9* none = nullptr;
    shader.SetEnvTexture(&none);
    EXPECT_EQ(shader.GetEnvTextureHandle(), nullptr);
}

TEST_F(MirqShader, AnEffectThatCannotCompileIsLoggedWithItsName)
{
    // Its pass names an entry point that the file does not have: no compiler takes it.
    std::string file = zvtest::FreshDir() + "/broken.fx";
    // The pass compiles an entry point that the text never defines.
    zvtest::WriteFile(file, "float4 g_tint;\ntechnique BasicTech\n{\n    pass P0\n    {\n"
                            "        PixelShader = compile ps_2_0 Missing();\n    }\n}\n");
    CMirqShaderEnv shader(m_graphic);
    EXPECT_EQ(shader.ReadShaderFile(file.c_str(), "BasicTech"), 0);
    // What D3DX returned, then its messages, on one line before the failure's.
    const std::string log = zvtest::ReadFile(m_log, false);
    // The expected line carries 0x80004005 and a space, and D3DX's own messages follow on the same
    // line. So only the part before "ErrorCode", less the character just before it, is compared,
    // and the messages must contain "error".
    const std::string said = NotRead(file, "0x80004005 ");
    const std::string failed = Line(0x00110001, file.c_str());
    ASSERT_GT(log.size(), said.size() + failed.size());
    EXPECT_EQ(log.substr(0, said.find("ErrorCode") - 1), said.substr(0, said.find("ErrorCode") - 1));
    EXPECT_NE(log.find("error"), std::string::npos) << log;
    // Two lines in all: the read failure with D3DX's messages, then the load's failure line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    EXPECT_EQ(log.substr(log.size() - failed.size()), failed);
    ExpectInert(shader);
    UseEverySetter(shader);
    IDirect3DTexture9* none = nullptr;
    shader.SetEnvTexture(&none);
    EXPECT_EQ(shader.GetEnvTextureHandle(), nullptr);
}

TEST_F(MirqShader, ACompiledEffectLoadsAndEverySetterReachesItsParameter)
{
    CMirqShaderBase shader(m_graphic);
    {
        zvfx::InFolder fx(std::string(ZV_GAME_DIR) + "/fx");
        ASSERT_EQ(shader.ReadShaderFile(".\\model.fx", "BasicTech"), 1);
    }
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00110101, ".\\model.fx"));
    ASSERT_TRUE(shader.IsValid());
    ID3DXEffect* effect = shader.GetEffect();
    // The technique is found by name and made current on the effect.
    EXPECT_EQ(shader.GetTechnique(), effect->GetTechniqueByName("BasicTech"));
    EXPECT_EQ(effect->GetCurrentTechnique(), shader.GetTechnique());
    // Every name in MirqShaderParamNames exists in model.fx and received the effect's own handle.
    for (int i = 0; i < MirqShaderParamCount; ++i) {
        EXPECT_EQ(shader.GetParameterHandle(i), effect->GetParameterByName(nullptr, MirqShaderParamNames[i]))
            << MirqShaderParamNames[i];
        EXPECT_NE(shader.GetParameterHandle(i), nullptr) << MirqShaderParamNames[i];
    }

    D3DXMATRIX world, inverse, view, projection, got;
    D3DXMatrixTranslation(&world, 1, 2, 3);
    // SetWorld also sets g_world_inv, which must equal the inverse computed here.
    D3DXMatrixInverse(&inverse, nullptr, &world);
    D3DXMatrixRotationY(&view, 0.5f);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.25f, 1.0f, 100.0f);
    shader.SetWorld(&world);
    shader.SetView(&view);
    shader.SetProjection(&projection);
    struct MatrixCase {
        const char* name;
        const D3DXMATRIX& want;
    } matrices[] = { { "g_world", world }, { "g_world_inv", inverse }, { "g_view", view }, { "g_proj", projection } };
    for (const MatrixCase& c : matrices) {
        ASSERT_EQ(effect->GetMatrix(c.name, &got), D3D_OK);
        EXPECT_EQ(got, c.want) << c.name;
    }

    D3DXMATRIX bones[30];
    for (int i = 0; i < 30; ++i) {
        D3DXMatrixTranslation(&bones[i], static_cast<float>(i), 0, 0);
    }
    // Bone i is a translation by (i, 0, 0), so bone 29 reads 29 in _41 and its inverse reads -29.
    shader.SetBones(bones, 30);  // fills the whole inverse array
    INT count = 0;
    effect->GetInt("g_bone_count", &count);
    EXPECT_EQ(count, 30);
    D3DXMATRIX read[30];
    ASSERT_EQ(effect->GetMatrixArray("g_bones_inv", read, 30), D3D_OK);
    EXPECT_FLOAT_EQ(read[29]._41, -29.0f);
    ASSERT_EQ(effect->GetMatrixArray("g_bones", read, 30), D3D_OK);
    EXPECT_FLOAT_EQ(read[29]._41, 29.0f);

    D3DXVECTOR4 one(0.25f, -1, 0.5f, 0), two(-0.5f, 0.5f, 1, 0), third(9, 9, 9, 9);
    D3DXVECTOR4 diffuse(0.9f, 0.8f, 0.7f, 1), ambient(0.1f, 0.2f, 0.3f, 0), specular(0.5f, 0.5f, 0.4f, 1);
    D3DXVECTOR4 eye(1, 2, -10, 1), v;
    shader.SetLightDir(1, &one);
    shader.SetLightDir(2, &two);
    // The effect has no parameter for light 3, so this call changes neither light 1 nor light 2.
    shader.SetLightDir(3, &third);  // no third light: both stay
    shader.SetDiffuse(&diffuse);
    shader.SetAmbient(&ambient);
    shader.SetSpecular(&specular);
    shader.SetCameraPos(&eye);
    shader.SetPower(24);
    struct VectorCase {
        const char* name;
        const D3DXVECTOR4& want;
    } vectors[] = { { "g_light_dir1", one },   { "g_light_dir2", two },       { "g_diffuse_clr", diffuse },
                    { "g_ambient_clr", ambient }, { "g_specular_clr", specular }, { "g_camera_pos", eye } };
    for (const VectorCase& c : vectors) {
        ASSERT_EQ(effect->GetVector(c.name, &v), D3D_OK);
        EXPECT_EQ(v, c.want) << c.name;
    }
    float power = 0;
    // SetPower's 24 is stored in a float parameter.
    effect->GetFloat("g_power", &power);
    EXPECT_EQ(power, 24.0f);

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_graphic->GetDevice()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    shader.SetTexture(&texture);
    IDirect3DBaseTexture9* bound = nullptr;
    effect->GetTexture("g_texture", &bound);
    EXPECT_EQ(bound, texture);
    IDirect3DTexture9* none = nullptr;
    shader.SetTexture(&none);
    effect->GetTexture("g_texture", &bound);
    // Setting a null texture clears the binding.
    EXPECT_EQ(bound, nullptr);

    // With the effect loaded, each of these steps returns 1.
    EXPECT_EQ(shader.Begin(), 1);
    EXPECT_EQ(shader.BeginPass(), 1);
    shader.CommitChanges();
    EXPECT_EQ(shader.EndPass(), 1);
    EXPECT_EQ(shader.End(), 1);
    texture->Release();
}

TEST_F(MirqShader, CutAndDamagedCompiledEffectsAreLoggedAndLeaveInertObjects)
{
    const std::string intact = zvtest::ReadFile(std::string(ZV_GAME_DIR) + "/fx/model.fx");
    // The cuts and damages are made from the intact model.fx, which must be over 6004 bytes long,
    // and together they give at least 60 files.
    ASSERT_GT(intact.size(), 6004u);
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    for (size_t cut : zvfx::CutSizes(intact.size())) {
        // Each cut is a prefix of the intact bytes, named by its length.
        files.emplace_back("cut_" + std::to_string(cut) + ".fx", intact.substr(0, cut));
    }
    for (const zvfx::EffectDamage& d : zvfx::DamagedEffects(intact)) {
        files.emplace_back(zvfx::FileNameOf(d.what), d.bytes);
    }
    ASSERT_GE(files.size(), 60u);

    zvfx::InFolder folder(zvtest::FreshDir());
    // The intact copy goes into the same fresh folder, so each round can load a good effect first.
    zvtest::WriteFile("model.fx", intact);
    std::string expected;
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        zvtest::WriteFile(f.first, f.second);
        // Into an object that holds the intact effect, then on its own: the game loads
        // model.fx twice, and the second load is where a damaged file crashed.
        CMirqShaderEnv shader(m_graphic);
        ASSERT_EQ(shader.ReadShaderFile("model.fx", "BasicTech"), 1);
        ASSERT_TRUE(shader.IsValid());
        EXPECT_EQ(shader.ReadShaderFile(f.first.c_str(), "BasicTech"), 0);
        CMirqShaderBase fresh(m_graphic);
        EXPECT_EQ(fresh.ReadShaderFile(f.first.c_str(), "BasicTech"), 0);
        // Both failed loads log the same refusal, so it is computed once and expected twice, each
        // time followed by the failure line.
        const std::string refusal = RefusalOf(f.first, f.second);
        expected += Line(0x00110101, "model.fx") + refusal + Line(0x00110001, f.first.c_str()) + refusal +
                    Line(0x00110001, f.first.c_str());
        ExpectInert(shader);
        UseEverySetter(shader);
        IDirect3DTexture9* none = nullptr;
        shader.SetEnvTexture(&none);
        EXPECT_EQ(shader.GetEnvTextureHandle(), nullptr);
        ExpectInert(fresh);
        UseEverySetter(fresh);
    }
    // The whole log is compared once at the end, so no load may add lines beyond these.
    EXPECT_EQ(zvtest::ReadFile(m_log, false), expected);
}

TEST_F(MirqShader, CraftedShaderCodeIsLoggedWithWhyAndLeavesInertObjects)
{
    const std::string intact = zvtest::ReadFile(std::string(ZV_GAME_DIR) + "/fx/model.fx");
    zvfx::InFolder folder(zvtest::FreshDir());
    std::string expected;
    for (const zvfx::ShaderCodeCase& c : zvfx::CraftedShaderCodes()) {
        SCOPED_TRACE(c.what);
        const std::string name = zvfx::FileNameOf(c.what);
        // The crafted code is put into the intact effect, and the result must differ from the
        // intact bytes.
        const std::string bytes = zvfx::WithShaderCode(intact, c.code);
        ASSERT_NE(bytes, intact);
        zvtest::WriteFile(name, bytes);
        std::string why;
        EXPECT_FALSE(MirqCheckCompiledEffect(bytes.data(), bytes.size(), &why));
        // The check's reason must contain the phrase the case expects, and the load then logs the
        // reason in full.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        CMirqShaderBase shader(m_graphic);
        EXPECT_EQ(shader.ReadShaderFile(name.c_str(), "BasicTech"), 0);
        ExpectInert(shader);
        UseEverySetter(shader);
        expected += Refused(name, why) + Line(0x00110001, name.c_str());
    }
    EXPECT_EQ(zvtest::ReadFile(m_log, false), expected);
}

TEST_F(MirqShader, CodeAtTheLimitsOfItsProfileLoads)
{
    const std::string intact = zvtest::ReadFile(std::string(ZV_GAME_DIR) + "/fx/model.fx");
    zvfx::InFolder folder(zvtest::FreshDir());
    std::string expected;
    for (const zvfx::ShaderCodeCase& c : zvfx::ShaderCodesAtTheLimits()) {
        SCOPED_TRACE(c.what);
        const std::string name = zvfx::FileNameOf(c.what);
        zvtest::WriteFile(name, zvfx::WithShaderCode(intact, c.code));
        CMirqShaderBase shader(m_graphic);
        // Code within its profile's limits passes the check and loads, and only the success line
        // is logged.
        EXPECT_EQ(shader.ReadShaderFile(name.c_str(), "BasicTech"), 1);
        EXPECT_TRUE(shader.IsValid());
        expected += Line(0x00110101, name.c_str());
    }
    EXPECT_EQ(zvtest::ReadFile(m_log, false), expected);
}

TEST_F(MirqShader, APassWhoseShaderTheDeviceRefusesIsNamedWithWhy)
{
    // The device takes the game's own vertex shader, and refuses a pixel shader that gives
    // an input the position (the review's code, which the check refuses before D3DX).
    const std::string intact = zvtest::ReadFile(std::string(ZV_GAME_DIR) + "/fx/model.fx");
    const zvfx::EffectLayout layout = zvfx::WalkEffect(intact);
    std::vector<DWORD> vertex;
    for (size_t at : layout.resources) {
        // A resource counts as vertex shader code when the word at offset 16 is 0 and the first
        // code word, at offset 24, has 0xFFFE in its high half, as vertex shader version tokens
        // do. The word at offset 20 gives the size in bytes, so size / 4 DWORDs are copied, and a
        // later match replaces an earlier one.
        if (zvfx::WordAt(intact, at + 16) == 0 && zvfx::WordAt(intact, at + 24) >> 16 == 0xFFFE) {
            vertex.resize(zvfx::WordAt(intact, at + 20) / 4);
            std::memcpy(vertex.data(), intact.data() + at + 24, 4 * vertex.size());
        }
    }
    ASSERT_FALSE(vertex.empty());
    const DWORD refused[] = { 0xFFFF0300, 0x0200001F, 0x80000000, 0x900F0009, 0x02000001, 0x800F0800, 0x90E40009,
                              0x0000FFFF };
    // The fake effect lets the test choose the pass's code directly, without D3DX loading it.
    CFakeEffect effect;
    CShaderOnFakeEffect shader(m_graphic, &effect);
    std::string why;
    effect.vertexCode = vertex.data();
    // With only the game's vertex shader, the pass is confirmed.
    EXPECT_TRUE(shader.ConfirmPasses(&why)) << why;
    effect.pixelCode = refused;
    EXPECT_FALSE(shader.ConfirmPasses(&why));
    // The reason starts with the technique, the pass and what the device refused; the device's own
    // detail follows in parentheses and is not compared.
    EXPECT_EQ(why.substr(0, why.find('(')), "technique BasicTech, pass P0: the device refuses its pixel shader ");
    effect.pixelCode = nullptr;
    effect.validates = E_FAIL;
    EXPECT_FALSE(shader.ConfirmPasses(&why));
    // A technique that fails validation is reported with its HRESULT, here E_FAIL shown as
    // 0x80004005.
    EXPECT_EQ(why, "technique BasicTech does not validate on the device (0x80004005)");
}

TEST_F(MirqShader, NullNameIsLoggedAsNull)
{
    CMirqShaderPost post(m_graphic);
    // Only one line reaches the log, so CreateEffect with a null name logs nothing, and
    // ReadShaderFile logs its failure with the name shown as null.
    EXPECT_EQ(post.CreateEffect(nullptr), 0);
    EXPECT_EQ(post.ReadShaderFile(nullptr, "BasicTech"), 0);
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00110001, nullptr));
    ExpectInert(post);
    // The post shader's texture handle stays null as well.
    EXPECT_EQ(post.GetTextureHandle(), nullptr);
}

TEST_F(MirqShader, DerivedShadersDeleteThroughTheirBase)
{
    // The post shader is created and deleted without ever loading an effect.
    CMirqShaderCore* post = new CMirqShaderPost(m_graphic);
    ExpectInert(*post);
    // Deleting through CMirqShaderCore and CMirqShaderBase pointers must run the derived
    // destructors, and objects that never loaded log nothing.
    delete post;
    CMirqShaderBase* env = new CMirqShaderEnv(m_graphic);
    ExpectInert(*env);
    delete env;
    EXPECT_EQ(zvtest::ReadFile(m_log, false), "");
}

TEST_F(MirqShader, MoreBonesThanTheArrayHoldsGrowIt)
{
    CFakeEffect effect;
    CShaderOnFakeEffect shader(m_graphic, &effect);
    ASSERT_TRUE(shader.IsValid());
    // 40 first, then a smaller 12, then 45, which is more than either earlier count, so the
    // shader's array must grow past 40 and no shorter call may leave old entries.
    for (int count : { 40, 12, 45 }) {
        SCOPED_TRACE(count);
        std::vector<D3DXMATRIX> bones(count);
        for (int i = 0; i < count; ++i) {
            D3DXMatrixTranslation(&bones[i], static_cast<float>(i), 2.0f * i, 1.0f);
        }
        shader.SetBones(bones.data(), count);
        EXPECT_EQ(effect.ints["g_bone_count"], count);
        ASSERT_EQ(effect.matrices["g_bones"].size(), static_cast<size_t>(count));
        const std::vector<D3DXMATRIX>& inverses = effect.matrices["g_bones_inv"];
        ASSERT_EQ(inverses.size(), static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            EXPECT_FLOAT_EQ(effect.matrices["g_bones"][i]._41, static_cast<float>(i));
            // The inverse of a translation by (i, 2i, 1) is the translation by (-i, -2i, -1).
            EXPECT_FLOAT_EQ(inverses[i]._41, -static_cast<float>(i)) << i;
            EXPECT_FLOAT_EQ(inverses[i]._42, -2.0f * i) << i;
            EXPECT_FLOAT_EQ(inverses[i]._43, -1.0f) << i;
        }
    }
}
