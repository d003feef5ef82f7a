// The effect build's output read back through D3DX's effect runtime: every field the build
// writes (parameters with their types, semantics, annotations and values, techniques and
// passes with their annotations, shaders and render states, samplers with their states and
// textures), and the failures that name the file, the line and the compiler's message.
#include "FxBuild.h"
#include "FxCompiler.h"
#include "FxParser.h"

#include "MirqShaderFile.h"
#include "engine/GraphicTestSupport.h"

#include <d3dx9.h>

#include <cstring>
#include <string>

using namespace zvgfx;

namespace {

// Source shared by the fixture's build and by Compiled, so each pass's shader can be compared byte
// for byte with a separate compile of the same entry. Move uses g_world, Shade uses ColorSampler
// and g_tint, and Flat uses g_tint and g_pair, so the effect must bind each of these for the
// shaders to use them.
const char* const kEffect = R"(// A bit of everything the build writes.
float4x4 g_world : WORLD < string UIName = "World"; >;
float4 g_tint < float UIMin = -0.5; int Steps = 4; float2 Range = {1, 2}; > = {0.5, 0.25, 1, 1};
shared float g_pair[2] = { 3, 4 };
int g_count = 3;
bool g_flag = true;
string g_name = "model";
texture g_texture;
texture2D g_maps[2];
sampler2D g_plain[2];

sampler ColorSampler = sampler_state
{
    Texture = <g_texture>;
    MinFilter = POINT;
    MagFilter = POINT;
    MipFilter = NONE;
    AddressU = CLAMP;
    AddressV = MIRROR;
};

struct VSOUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
};

VSOUT Move(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VSOUT o;
    o.pos = mul(pos, g_world);
    o.uv = uv;
    return o;
}

float4 Shade(float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(ColorSampler, uv) * g_tint;
}

float4 Flat() : COLOR0
{
    return g_tint * g_pair[1];
}

technique Main < string Note = "two passes"; int Level = 2; >
{
    pass First < int Order = 1; >
    {
        VertexShader = compile vs_2_0 Move();
        PixelShader = compile ps_2_0 Shade();
        CullMode = NONE;
        ZEnable = FALSE;
        AlphaBlendEnable = TRUE;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        FogStart = 0.25;
        AlphaRef = 0x80;
    }
    pass Second
    {
        VertexShader = compile vs_3_0 Move();
        PixelShader = compile ps_3_0 Flat();
    }
}

technique Other
{
    pass
    {
        PixelShader = compile ps_2_0 Flat();
    }
}
)";

// An entry point compiled from the text the build hands the compiler.
std::string Compiled(const char* entry, const char* profile)
{
    // Parses kEffect again and compiles one entry from the blanked text under the same file name
    // the fixture uses. Failures are non-fatal, so the result can be empty, and SameCode then
    // reports a mismatch.
    FxEffect effect;
    FxError error;
    EXPECT_TRUE(FxParse(kEffect, &effect, &error));
    std::string code, messages;
    EXPECT_TRUE(FxCompileHlsl("effect.fx", effect.shaderSource, entry, profile, &code, &messages)) << messages;
    return code;
}

// The DWORD form of a float's bits, used for float render states such as FOGSTART.
DWORD FloatBits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// The register a shader's constant table gives a name.
UINT Register(const void* function, const char* name)
{
    // Reads the shader's constant table and returns the register index for a name. It returns ~0u
    // when there is no table, when the name is missing or when its description fails, and callers'
    // ASSERT_LT checks reject that value. The table is released before returning.
    ID3DXConstantTable* table = nullptr;
    if (FAILED(D3DXGetShaderConstantTable(static_cast<const DWORD*>(function), &table))) {
        return ~0u;
    }
    D3DXCONSTANT_DESC desc;
    UINT count = 1;
    D3DXHANDLE h = table->GetConstantByName(nullptr, name);
    // count = 1 asks for at most one description, which is enough for a name without elements.
    UINT reg = h && SUCCEEDED(table->GetConstantDesc(h, &desc, &count)) ? desc.RegisterIndex : ~0u;
    table->Release();
    return reg;
}

bool SameCode(const void* function, const std::string& code)
{
    // A null function never matches; the sizes must match before the bytes are compared.
    return function && D3DXGetShaderSize(static_cast<const DWORD*>(function)) == code.size() &&
           std::memcmp(function, code.data(), code.size()) == 0;
}

class FxBuildEffect : public ::testing::Test {
protected:
    // Builds with the real HLSL compiler, requires a build without any messages, warnings
    // included, then loads the bytes through D3DX on the shared device. If a step fails, m_effect
    // stays null, which TearDown allows.
    void SetUp() override
    {
        std::string messages;
        ASSERT_TRUE(FxBuild("effect.fx", kEffect, FxCompileHlsl, &m_bytes, &messages)) << messages;
        EXPECT_EQ(messages, "");
        ASSERT_TRUE(SUCCEEDED(D3DXCreateEffect(SharedDevice().D3D(), m_bytes.data(), static_cast<UINT>(m_bytes.size()),
                                               nullptr, nullptr, 0, nullptr, &m_effect, nullptr)));
    }
    void TearDown() override
    {
        if (m_effect) {
            m_effect->Release();
        }
    }

    std::string m_bytes;
    ID3DXEffect* m_effect = nullptr;
};

} // namespace

TEST_F(FxBuildEffect, TheGameLoadsItPastItsCheckOfCompiledEffects)
{
    std::string why;
    EXPECT_TRUE(MirqCheckCompiledEffect(m_bytes.data(), m_bytes.size(), &why)) << why;
}

TEST_F(FxBuildEffect, ParametersReadBackWithTheirTypesSemanticsFlagsAndValues)
{
    D3DXEFFECT_DESC desc;
    ASSERT_EQ(m_effect->GetDesc(&desc), D3D_OK);
    // Ten parameters: every declaration in kEffect, with the sampler arrays and ColorSampler
    // included.
    EXPECT_EQ(desc.Parameters, 10u);
    EXPECT_EQ(desc.Techniques, 2u);

    struct Case {
        const char* name;
        const char* semantic;
        D3DXPARAMETER_CLASS cls;
        D3DXPARAMETER_TYPE type;
        UINT rows, columns, elements, annotations;
        DWORD flags;
        UINT bytes;  // 0: an object's, not compared
    } cases[] = {
        { "g_world", "WORLD", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 0, 1, 0, 64 },
        { "g_tint", nullptr, D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 0, 3, 0, 16 },
        { "g_pair", nullptr, D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 2, 0, D3DX_PARAMETER_SHARED, 8 },
        { "g_count", nullptr, D3DXPC_SCALAR, D3DXPT_INT, 1, 1, 0, 0, 0, 4 },
        { "g_flag", nullptr, D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, 0, 0, 0, 4 },
        { "g_name", nullptr, D3DXPC_OBJECT, D3DXPT_STRING, 0, 0, 0, 0, 0, 0 },
        { "g_texture", nullptr, D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0, 0, 0, 0, 0 },
        { "g_maps", nullptr, D3DXPC_OBJECT, D3DXPT_TEXTURE2D, 0, 0, 2, 0, 0, 0 },
        { "g_plain", nullptr, D3DXPC_OBJECT, D3DXPT_SAMPLER2D, 0, 0, 2, 0, 0, 0 },
        { "ColorSampler", nullptr, D3DXPC_OBJECT, D3DXPT_SAMPLER, 0, 0, 0, 0, 0, 0 },
    };
    // GetParameter by index must return the same handle as the lookup by name, so the declaration
    // order is checked as well. The byte sizes follow from the types: 16 floats for g_world give
    // 64, and two floats for g_pair give 8. EXPECT_STREQ treats two nulls as equal, so a parameter
    // without a semantic must read back null.
    for (UINT i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        D3DXHANDLE h = m_effect->GetParameter(nullptr, i);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(m_effect->GetParameterByName(nullptr, c.name), h);
        D3DXPARAMETER_DESC p;
        ASSERT_EQ(m_effect->GetParameterDesc(h, &p), D3D_OK);
        EXPECT_STREQ(p.Name, c.name);
        EXPECT_STREQ(p.Semantic, c.semantic);
        EXPECT_EQ(p.Class, c.cls);
        EXPECT_EQ(p.Type, c.type);
        EXPECT_EQ(p.Rows, c.rows);
        EXPECT_EQ(p.Columns, c.columns);
        EXPECT_EQ(p.Elements, c.elements);
        EXPECT_EQ(p.Annotations, c.annotations);
        EXPECT_EQ(p.StructMembers, 0u);
        EXPECT_EQ(p.Flags, c.flags);
        if (c.bytes) {
            EXPECT_EQ(p.Bytes, c.bytes);
        }
    }

    D3DXMATRIX world;
    ASSERT_EQ(m_effect->GetMatrix("g_world", &world), D3D_OK);
    // g_world has no initializer and reads back as a zero matrix.
    EXPECT_EQ(world, D3DXMATRIX(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    D3DXVECTOR4 tint;
    ASSERT_EQ(m_effect->GetVector("g_tint", &tint), D3D_OK);
    EXPECT_EQ(tint, D3DXVECTOR4(0.5f, 0.25f, 1, 1));
    float pair[2] = {};
    ASSERT_EQ(m_effect->GetFloatArray("g_pair", pair, 2), D3D_OK);
    EXPECT_EQ(pair[0], 3.0f);
    EXPECT_EQ(pair[1], 4.0f);
    INT count = 0;
    ASSERT_EQ(m_effect->GetInt("g_count", &count), D3D_OK);
    EXPECT_EQ(count, 3);
    BOOL flag = FALSE;
    ASSERT_EQ(m_effect->GetBool("g_flag", &flag), D3D_OK);
    EXPECT_TRUE(flag);
    const char* name = nullptr;
    ASSERT_EQ(m_effect->GetString("g_name", &name), D3D_OK);
    EXPECT_STREQ(name, "model");
    // Element 1 exists only if the texture and sampler arrays really have two elements.
    EXPECT_NE(m_effect->GetParameterElement("g_maps", 1), nullptr);
    EXPECT_NE(m_effect->GetParameterElement("g_plain", 1), nullptr);
}

TEST_F(FxBuildEffect, AnnotationsReadBackOnParametersTechniquesAndPasses)
{
    const char* text = nullptr;
    // Each annotation is fetched by its parameter and name and read with the getter for its type.
    ASSERT_EQ(m_effect->GetString(m_effect->GetAnnotationByName("g_world", "UIName"), &text), D3D_OK);
    EXPECT_STREQ(text, "World");
    float f = 0;
    ASSERT_EQ(m_effect->GetFloat(m_effect->GetAnnotationByName("g_tint", "UIMin"), &f), D3D_OK);
    EXPECT_EQ(f, -0.5f);
    INT n = 0;
    ASSERT_EQ(m_effect->GetInt(m_effect->GetAnnotationByName("g_tint", "Steps"), &n), D3D_OK);
    EXPECT_EQ(n, 4);
    float range[2] = {};
    // Range is fetched by index 2, after UIMin and Steps, which checks the annotation order; its
    // description must mark it as an annotation.
    D3DXHANDLE rangeHandle = m_effect->GetAnnotation("g_tint", 2);
    ASSERT_EQ(m_effect->GetFloatArray(rangeHandle, range, 2), D3D_OK);
    EXPECT_EQ(range[0], 1.0f);
    EXPECT_EQ(range[1], 2.0f);
    D3DXPARAMETER_DESC a;
    ASSERT_EQ(m_effect->GetParameterDesc(rangeHandle, &a), D3D_OK);
    EXPECT_STREQ(a.Name, "Range");
    EXPECT_EQ(a.Class, D3DXPC_VECTOR);
    EXPECT_EQ(a.Columns, 2u);
    EXPECT_EQ(a.Flags, static_cast<DWORD>(D3DX_PARAMETER_ANNOTATION));

    // Technique and pass annotations are reached through their handles rather than a parameter
    // name.
    D3DXHANDLE main = m_effect->GetTechniqueByName("Main");
    ASSERT_EQ(m_effect->GetString(m_effect->GetAnnotationByName(main, "Note"), &text), D3D_OK);
    EXPECT_STREQ(text, "two passes");
    ASSERT_EQ(m_effect->GetInt(m_effect->GetAnnotationByName(main, "Level"), &n), D3D_OK);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(m_effect->GetInt(m_effect->GetAnnotationByName(m_effect->GetPass(main, 0), "Order"), &n), D3D_OK);
    EXPECT_EQ(n, 1);
}

TEST_F(FxBuildEffect, TechniquesHoldTheirPassesWithTheCompiledShaders)
{
    D3DXHANDLE main = m_effect->GetTechnique(0);
    D3DXTECHNIQUE_DESC t;
    ASSERT_EQ(m_effect->GetTechniqueDesc(main, &t), D3D_OK);
    EXPECT_STREQ(t.Name, "Main");
    EXPECT_EQ(t.Passes, 2u);
    EXPECT_EQ(t.Annotations, 2u);
    // ValidateTechnique asks the device whether every pass of the technique can run.
    EXPECT_EQ(m_effect->ValidateTechnique(main), D3D_OK);

    D3DXPASS_DESC first, second;
    ASSERT_EQ(m_effect->GetPassDesc(m_effect->GetPass(main, 0), &first), D3D_OK);
    ASSERT_EQ(m_effect->GetPassDesc(m_effect->GetPass(main, 1), &second), D3D_OK);
    EXPECT_STREQ(first.Name, "First");
    EXPECT_EQ(first.Annotations, 1u);
    EXPECT_STREQ(second.Name, "Second");
    // The pass shaders must be byte-identical to a direct compile of the same entry and profile;
    // Move appears under two profiles, one for each pass.
    EXPECT_TRUE(SameCode(first.pVertexShaderFunction, Compiled("Move", "vs_2_0")));
    EXPECT_TRUE(SameCode(first.pPixelShaderFunction, Compiled("Shade", "ps_2_0")));
    EXPECT_TRUE(SameCode(second.pVertexShaderFunction, Compiled("Move", "vs_3_0")));
    EXPECT_TRUE(SameCode(second.pPixelShaderFunction, Compiled("Flat", "ps_3_0")));

    D3DXHANDLE other = m_effect->GetTechniqueByName("Other");
    ASSERT_EQ(m_effect->GetTechniqueDesc(other, &t), D3D_OK);
    EXPECT_EQ(t.Passes, 1u);
    EXPECT_EQ(t.Annotations, 0u);
    D3DXPASS_DESC only;
    ASSERT_EQ(m_effect->GetPassDesc(m_effect->GetPass(other, 0), &only), D3D_OK);
    // Other's pass sets only a pixel shader, so no vertex shader function is stored for it.
    EXPECT_EQ(only.pVertexShaderFunction, nullptr);
    EXPECT_TRUE(SameCode(only.pPixelShaderFunction, Compiled("Flat", "ps_2_0")));
    EXPECT_EQ(m_effect->ValidateTechnique(other), D3D_OK);
}

TEST_F(FxBuildEffect, APassSetsItsRenderStatesSamplerStatesTextureAndConstants)
{
    IDirect3DDevice9* d = SharedDevice().D3D();
    IDirect3DTexture9* texture = nullptr;
    // A 1x1 texture, so the test can see which texture the pass binds.
    ASSERT_EQ(d->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(m_effect->SetTexture("g_texture", texture), D3D_OK);
    D3DXVECTOR4 tint(0.125f, 0.5f, 0.75f, 1.0f);
    ASSERT_EQ(m_effect->SetVector("g_tint", &tint), D3D_OK);
    D3DXHANDLE main = m_effect->GetTechniqueByName("Main");
    ASSERT_EQ(m_effect->SetTechnique(main), D3D_OK);
    D3DXPASS_DESC first;
    ASSERT_EQ(m_effect->GetPassDesc(m_effect->GetPass(main, 0), &first), D3D_OK);

    UINT passes = 0;
    ASSERT_EQ(m_effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 2u);
    // BeginPass applies pass 0's render states, sampler states, textures and constants to the
    // device, which the checks below read back.
    ASSERT_EQ(m_effect->BeginPass(0), D3D_OK);
    EXPECT_EQ(RenderState(d, D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(RenderState(d, D3DRS_ZENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(RenderState(d, D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(RenderState(d, D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(RenderState(d, D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    // FOGSTART holds float bits, so it is compared with FloatBits(0.25f).
    EXPECT_EQ(RenderState(d, D3DRS_FOGSTART), FloatBits(0.25f));
    EXPECT_EQ(RenderState(d, D3DRS_ALPHAREF), 0x80u);

    // The sampler states go to whichever register the compiler gave ColorSampler, so that register
    // is read from the pixel shader's constant table; 16 is the number of pixel shader sampler
    // registers.
    UINT sampler = Register(first.pPixelShaderFunction, "ColorSampler");
    ASSERT_LT(sampler, 16u);
    struct Case {
        D3DSAMPLERSTATETYPE state;
        DWORD value;
    } states[] = { { D3DSAMP_MINFILTER, D3DTEXF_POINT }, { D3DSAMP_MAGFILTER, D3DTEXF_POINT },
                   { D3DSAMP_MIPFILTER, D3DTEXF_NONE },  { D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP },
                   { D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR } };
    for (const Case& c : states) {
        // Starting from 0xFFFF means an untouched output value will not match any expected value.
        DWORD value = 0xFFFF;
        d->GetSamplerState(sampler, c.state, &value);
        EXPECT_EQ(value, c.value) << c.state;
    }
    IDirect3DBaseTexture9* bound = nullptr;
    // GetTexture adds a reference, which is released right after the comparison.
    d->GetTexture(sampler, &bound);
    EXPECT_EQ(bound, texture);
    if (bound) {
        bound->Release();
    }
    // The value set with SetVector must reach the float register the compiler gave g_tint; ps_2_0
    // has 32 float constant registers.
    UINT tintRegister = Register(first.pPixelShaderFunction, "g_tint");
    ASSERT_LT(tintRegister, 32u);
    float constant[4] = {};
    d->GetPixelShaderConstantF(tintRegister, constant, 1);
    EXPECT_EQ(D3DXVECTOR4(constant), tint);

    // The pass and the effect are ended before the texture they hold is released.
    m_effect->EndPass();
    m_effect->End();
    texture->Release();
}

TEST(FxBuild, AFailureNamesTheFileTheLineAndTheCompilersMessage)
{
    // Line 4 uses a name nothing declares.
    const char* broken = "float4 g_tint;\nfloat4 Shade() : COLOR0\n{\n    return g_tint * g_missing;\n}\n"
                         "technique T\n{\n    pass P\n    {\n        PixelShader = compile ps_2_0 Shade();\n    }\n}\n";
    std::string out = "untouched", messages;
    EXPECT_FALSE(FxBuild("broken.fx", broken, FxCompileHlsl, &out, &messages));
    EXPECT_EQ(out, "untouched");
    EXPECT_NE(messages.find("broken.fx:4:"), std::string::npos) << messages;
    EXPECT_NE(messages.find("g_missing"), std::string::npos) << messages;
    EXPECT_NE(messages.find("broken.fx:10: error: Shade does not compile for ps_2_0"), std::string::npos) << messages;

    messages.clear();
    const char* noEntry = "technique T\n{\n    pass P\n    {\n        VertexShader = compile vs_2_0 Nowhere();\n    }\n}\n";
    EXPECT_FALSE(FxBuild("entry.fx", noEntry, FxCompileHlsl, &out, &messages));
    EXPECT_NE(messages.find("Nowhere"), std::string::npos) << messages;
    EXPECT_NE(messages.find("entry.fx:5: error: Nowhere does not compile for vs_2_0"), std::string::npos) << messages;

    messages.clear();
    EXPECT_FALSE(FxBuild("state.fx", "float a;\ntechnique T { pass P { Shine = 1; } }\n", FxCompileHlsl, &out, &messages));
    // An unknown pass state is caught by the parser before compiling, and gives exactly one
    // message line: "file:line: error:", the message and a newline.
    EXPECT_EQ(messages, "state.fx:2: error: 'Shine' is not a pass state the effect build writes\n");

    // What no effect can run or hold is refused before anything is compiled.
    struct Refused {
        const char* file;
        const char* source;
        const char* message;
    } refused[] = {
        { "empty.fx", "", "empty.fx:1: error: the effect has no technique\n" },
        { "none.fx", "float4 g_tint;\nfloat4 Shade() : COLOR0 { return g_tint; }\n",
          "none.fx:3: error: the effect has no technique\n" },
        { "huge.fx", "float a[99999999999];\ntechnique T { pass P { } }\n",
          "huge.fx:1: error: an array size is a whole number from 1 to 65536, not '99999999999'\n" },
    };
    for (const Refused& r : refused) {
        messages.clear();
        EXPECT_FALSE(FxBuild(r.file, r.source, FxCompileHlsl, &out, &messages));
        EXPECT_EQ(messages, r.message);
    }
    // No failing build in this test wrote to out.
    EXPECT_EQ(out, "untouched");
}
