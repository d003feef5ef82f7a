// The game's four effects as the build compiled them into the game folder: each loads with
// the engine's own ReadShaderFile, offers every parameter the program sets with its type,
// validates, and draws what its formula says. The draws are a quad facing an orthographic
// camera, so that each pixel's position, texture coordinates and eye direction are known;
// the colours come from 1 x 1 textures; the formula is worked here on the CPU.
#include "MirqAllocateHierarchy.h"
#include "MirqShader.h"
#include "VRKTShader1Boss.h"
#include "engine/FxTestFiles.h"
#include "engine/GraphicTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace zvgfx;

namespace {

const int kSide = 64;
const float kHalf = 20.0f;  // the quad's half size in object units; the world is 20 times smaller

zvgfx::Device& EffectDevice()
{
    static zvgfx::Device* device = zvgfx::CreateDevice("ZvEffects", kSide, kSide);
    return *device;
}

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
V3 operator-(V3 a, V3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
V3 operator*(V3 a, double s) { return { a.x * s, a.y * s, a.z * s }; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalized(V3 v)
{
    double len2 = Dot(v, v);
    return len2 > 1e-12 ? v * (1.0 / std::sqrt(len2)) : V3{ 0, 0, 0 };
}
double Saturate(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// What the program sets on a shader for one draw.
struct Scene {
    V3 light1 = { 0.3, 0.5, -0.8 };
    V3 light2 = { -0.6, -0.2, -0.5 };
    V3 camera = { 0.2, 0.1, 3.0 };
    double diffuse[4] = { 0.7, 0.6, 0.8, 1.0 };
    double ambient[3] = { 0.1, 0.05, 0.02 };
    double specular[3] = { 0.6, 0.6, 0.5 };
    double power = 12;
    uint8_t color[3] = { 160, 120, 90 };   // the colour texture
    uint8_t normal[3] = { 170, 100, 230 }; // the normal map: tangent-space (x, y, z) * 0.5 + 0.5
    bool tangents = true;                  // the mesh brings its tangent frame
    int time = 0;                          // the boss's frames
};

enum Kind { Model, NormalMapped, Background, Boss };

// The colour a pixel of the quad gets, as the effect's pixel shader works it out. The quad
// lies in the model's x-z plane, as the stage camera sees the enemies' hulls, turned to
// face the camera: its z runs up the screen.
uint32_t Expected(Kind kind, const Scene& s, int px, int py)
{
    // Direct3D 9 samples a pixel at its whole-number screen position.
    double x = static_cast<double>(px) / (kSide / 2) - 1;
    double y = 1 - static_cast<double>(py) / (kSide / 2);
    V3 world = { x, y, 5 };
    V3 toEye = s.camera - world;
    // The surface faces the camera; u runs along +x and v along -y.
    V3 n = { 0, 0, -1 };
    if (kind != Model) {
        V3 bump = { s.normal[0] / 255.0 * 2 - 1, s.normal[1] / 255.0 * 2 - 1, s.normal[2] / 255.0 * 2 - 1 };
        n = Normalized(V3{ 1, 0, 0 } * bump.x + V3{ 0, -1, 0 } * bump.y + n * bump.z);
    }
    V3 e = Normalized(toEye);
    V3 l1 = Normalized(s.light1);
    V3 l2 = Normalized(s.light2);
    double diffuse = Saturate(Dot(n, l1)) + Saturate(Dot(n, l2)) * 0.6;
    double specular = std::pow(Saturate(Dot(n, Normalized(l1 + e))), std::max(s.power, 1.0));
    double rgb[3];
    for (int c = 0; c < 3; ++c) {
        double base = s.color[c] / 255.0 * s.diffuse[c];
        rgb[c] = base * (diffuse + s.ambient[c]) + s.specular[c] * specular;
    }
    if (kind == Background) {
        double fog = Saturate((13000.0 - std::sqrt(Dot(toEye, toEye))) / 4000.0);
        for (double& c : rgb) {
            c *= fog;
        }
    }
    if (kind == Boss) {
        const double glow[3] = { 1.0, 0.35, 0.15 };
        double hull = y * kHalf;
        double band = std::pow(Saturate(std::sin(hull * 0.2 - s.time * 0.105)), 8.0);
        double pulse = 0.5 + 0.5 * std::sin(s.time * 0.05);
        double rim = std::pow(1.0 - Saturate(Dot(n, e)), 3.0);
        for (int c = 0; c < 3; ++c) {
            rgb[c] += glow[c] * (band * 0.8 + rim * (0.3 + 0.4 * pulse));
        }
    }
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        out = (out << 8) | static_cast<uint32_t>(std::lround(Saturate(rgb[c]) * 255));
    }
    return out;
}

struct Vertex {
    float position[3];
    float tangent[3];
    float binormal[3];
    float normal[3];
    float uv[2];
};

IDirect3DTexture9* SolidTexture(IDirect3DDevice9* d, const uint8_t rgb[3])
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(d->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) {
        return nullptr;
    }
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<uint32_t*>(locked.pBits) = 0xFF000000u | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    texture->UnlockRect(0);
    return texture;
}

D3DXVECTOR4 Vec(V3 v, float w) { return D3DXVECTOR4(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z), w); }
D3DXVECTOR4 Vec(const double* c, float w)
{
    return D3DXVECTOR4(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), w);
}

// The quad drawn through the shader in the order a model is drawn, and read back.
Picture32 Draw(CMirqShaderBase& shader, const Scene& s)
{
    IDirect3DDevice9* d = EffectDevice().D3D();
    IDirect3DTexture9* color = SolidTexture(d, s.color);
    IDirect3DTexture9* normal = SolidTexture(d, s.normal);
    IDirect3DVertexDeclaration9* declaration = nullptr;
    d->CreateVertexDeclaration(MirqTangentFrameDecl, &declaration);

    D3DXMATRIX world, scale, turn, view, projection;
    D3DXMatrixScaling(&scale, 1 / kHalf, 1 / kHalf, 1 / kHalf);
    D3DXMatrixRotationX(&turn, -D3DX_PI / 2);  // the model's z up the screen, its y to the camera
    D3DXMatrixTranslation(&world, 0, 0, 5);
    world = scale * turn * world;
    D3DXMatrixIdentity(&view);
    D3DXMatrixOrthoLH(&projection, 2, 2, 0.1f, 10);
    D3DXVECTOR4 l1 = Vec(s.light1, 0), l2 = Vec(s.light2, 0), eye = Vec(s.camera, 1);
    D3DXVECTOR4 diffuse = Vec(s.diffuse, static_cast<float>(s.diffuse[3]));
    D3DXVECTOR4 ambient = Vec(s.ambient, 0), specular = Vec(s.specular, 1);
    shader.SetLightDir(1, &l1);
    shader.SetLightDir(2, &l2);
    shader.SetProjection(&projection);
    shader.SetView(&view);
    shader.SetCameraPos(&eye);
    if (CMirqShaderEnv* env = dynamic_cast<CMirqShaderEnv*>(&shader)) {
        env->SetEnvTexture(&normal);
    }
    if (CVRKTShader1Boss* boss = dynamic_cast<CVRKTShader1Boss*>(&shader)) {
        boss->SetTime(s.time);
    }

    float t = s.tangents ? 1.0f : 0.0f;
    Vertex quad[4] = {
        { { -kHalf, 0, kHalf }, { t, 0, 0 }, { 0, 0, -t }, { 0, 1, 0 }, { 0, 0 } },
        { { kHalf, 0, kHalf }, { t, 0, 0 }, { 0, 0, -t }, { 0, 1, 0 }, { 1, 0 } },
        { { -kHalf, 0, -kHalf }, { t, 0, 0 }, { 0, 0, -t }, { 0, 1, 0 }, { 0, 1 } },
        { { kHalf, 0, -kHalf }, { t, 0, 0 }, { 0, 0, -t }, { 0, 1, 0 }, { 1, 1 } },
    };
    EffectDevice().graphic->RenderClear(0xFF000000, 1.0f, 0);
    EffectDevice().graphic->RenderBegin();
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetVertexDeclaration(declaration);
    shader.Begin();
    shader.SetWorld(&world);
    shader.SetDiffuse(&diffuse);
    shader.SetSpecular(&specular);
    shader.SetAmbient(&ambient);
    shader.SetPower(static_cast<float>(s.power));
    shader.BeginPass();
    shader.SetTexture(&color);
    shader.CommitChanges();
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    shader.EndPass();
    shader.End();
    EffectDevice().graphic->RenderEnd();
    Picture32 picture = ReadTarget(d);

    declaration->Release();
    color->Release();
    normal->Release();
    return picture;
}

// Every second pixel of the frame against the formula; a failure names the first few.
::testing::AssertionResult MatchesFormula(const Picture32& frame, Kind kind, const Scene& s)
{
    if (frame.width != kSide || frame.height != kSide) {
        return ::testing::AssertionFailure() << "no frame";
    }
    int wrong = 0;
    std::string first;
    for (int y = 0; y < kSide; y += 2) {
        for (int x = 0; x < kSide; x += 2) {
            ::testing::AssertionResult match = ColorNear(frame.At(x, y), Expected(kind, s, x, y), 3);
            if (!match && ++wrong <= 4) {
                first += " (" + std::to_string(x) + "," + std::to_string(y) + "): " + match.message();
            }
        }
    }
    if (wrong) {
        return ::testing::AssertionFailure() << wrong << " pixels off:" << first;
    }
    return ::testing::AssertionSuccess();
}

// The largest difference of one channel between two frames.
int LargestChange(const Picture32& a, const Picture32& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        for (int shift = 0; shift <= 16; shift += 8) {
            largest = std::max(largest, std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                                                 static_cast<int>((b.pixels[i] >> shift) & 0xFF)));
        }
    }
    return largest;
}

struct EffectFile {
    const char* file;
    const char* technique;
    Kind kind;
};

const EffectFile kEffects[] = {
    { ".\\model.fx", "BasicTech", Model },
    { ".\\normalmap_model.fx", "BasicTech", NormalMapped },
    { ".\\normalmap_bg.fx", "BasicTech", Background },
    { ".\\1boss3.fx", "BaseTech", Boss },
};

std::unique_ptr<CMirqShaderBase> NewShader(Kind kind)
{
    CMirqGraphic* graphic = EffectDevice().graphic;
    switch (kind) {
    case Model:
        return std::make_unique<CMirqShaderBase>(graphic);
    case Boss:
        return std::make_unique<CVRKTShader1Boss>(graphic);
    default:
        return std::make_unique<CMirqShaderEnv>(graphic);
    }
}

class GameEffects : public zvfx::FolderTest {
protected:
    void SetUp() override
    {
        zvfx::FolderTest::SetUp();
        ASSERT_NE(EffectDevice().D3D(), nullptr);
    }

    // The effect loaded from the game folder's fx/, as the application and the stage load them.
    std::unique_ptr<CMirqShaderBase> Load(const EffectFile& e)
    {
        std::unique_ptr<CMirqShaderBase> shader = NewShader(e.kind);
        zvfx::InFolder fx(std::string(ZV_GAME_DIR) + "/fx");
        EXPECT_EQ(shader->ReadShaderFile(e.file, e.technique), 1) << e.file;
        return shader;
    }
};

} // namespace

TEST_F(GameEffects, EachLoadsOffersItsParametersWithTheirTypesAndValidates)
{
    struct Expect {
        D3DXPARAMETER_CLASS cls;
        D3DXPARAMETER_TYPE type;
        UINT rows, columns, elements;
    };
    const Expect matrix = { D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 0 };
    const Expect bones = { D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 30 };
    const Expect vector = { D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 0 };
    const Expect texture = { D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0, 0 };
    const Expect kinds[MirqShaderParamCount] = {
        matrix,  matrix,  bones,   bones,   { D3DXPC_SCALAR, D3DXPT_INT, 1, 1, 0 }, matrix, matrix, texture,
        vector,  vector,  vector,  vector,  vector, { D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0 }, vector,
    };
    auto check = [](ID3DXEffect* effect, D3DXHANDLE h, const char* name, const Expect& want) {
        SCOPED_TRACE(name);
        ASSERT_NE(h, nullptr);
        D3DXPARAMETER_DESC desc;
        ASSERT_EQ(effect->GetParameterDesc(h, &desc), D3D_OK);
        EXPECT_STREQ(desc.Name, name);
        EXPECT_EQ(desc.Class, want.cls);
        EXPECT_EQ(desc.Type, want.type);
        EXPECT_EQ(desc.Rows, want.rows);
        EXPECT_EQ(desc.Columns, want.columns);
        EXPECT_EQ(desc.Elements, want.elements);
    };
    for (const EffectFile& e : kEffects) {
        SCOPED_TRACE(e.file);
        std::unique_ptr<CMirqShaderBase> shader = Load(e);
        ASSERT_TRUE(shader->IsValid());
        EXPECT_TRUE(Logged(0x00110101, "CMirqShaderCore::ReadShaderFile()", e.file));
        ID3DXEffect* effect = shader->GetEffect();
        for (int i = 0; i < MirqShaderParamCount; ++i) {
            check(effect, shader->GetParameterHandle(i), MirqShaderParamNames[i], kinds[i]);
        }
        if (e.kind != Model) {
            check(effect, static_cast<CMirqShaderEnv*>(shader.get())->GetEnvTextureHandle(), "g_texture_env", texture);
        }
        if (e.kind == Boss) {
            check(effect, static_cast<CVRKTShader1Boss*>(shader.get())->GetTimeHandle(), "g_Time",
                  { D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0 });
        }
        ASSERT_NE(shader->GetTechnique(), nullptr);
        EXPECT_EQ(effect->ValidateTechnique(shader->GetTechnique()), D3D_OK);
    }
    EXPECT_EQ(Log().find("Err"), std::string::npos) << Log();
}

TEST_F(GameEffects, EachDrawsItsFormulaWithTwoLightsASpecularHighlightAndItsNormalMap)
{
    for (const EffectFile& e : kEffects) {
        SCOPED_TRACE(e.file);
        std::unique_ptr<CMirqShaderBase> shader = Load(e);
        Scene s;
        if (e.kind == Background) {
            s.camera = { 0.2, 0.1, -11000 };  // far enough for the fog to take half
        }
        Picture32 frame = Draw(*shader, s);
        EXPECT_TRUE(MatchesFormula(frame, e.kind, s));
        // Each term shows: the highlight, the second light and the normal map each change
        // the picture.
        Scene dull = s;
        dull.specular[0] = dull.specular[1] = dull.specular[2] = 0;
        EXPECT_GT(LargestChange(Draw(*shader, dull), frame), 40);
        Scene oneLight = s;
        oneLight.light2 = { 0, 0, 0 };
        EXPECT_GT(LargestChange(Draw(*shader, oneLight), frame), 5);
        if (e.kind != Model) {
            Scene flat = s;
            flat.normal[0] = flat.normal[1] = 128;
            flat.normal[2] = 255;
            EXPECT_GT(LargestChange(Draw(*shader, flat), frame), 5);
        }
    }
}

TEST_F(GameEffects, AMeshWithoutTangentsIsNormalMappedAlike)
{
    // As every mesh is under Wine, whose D3DX makes no tangent frames.
    for (const EffectFile& e : kEffects) {
        if (e.kind == Model) {
            continue;
        }
        SCOPED_TRACE(e.file);
        std::unique_ptr<CMirqShaderBase> shader = Load(e);
        Scene s;
        s.tangents = false;
        EXPECT_TRUE(MatchesFormula(Draw(*shader, s), e.kind, s));
    }
}

TEST_F(GameEffects, NoLightsAtAllGiveTheUnlitColourNotNaN)
{
    // No light file, or two opposite keys blended to nothing: both directions are zero.
    for (const EffectFile& e : kEffects) {
        SCOPED_TRACE(e.file);
        std::unique_ptr<CMirqShaderBase> shader = Load(e);
        Scene s;
        s.light1 = s.light2 = { 0, 0, 0 };
        Picture32 frame = Draw(*shader, s);
        EXPECT_TRUE(MatchesFormula(frame, e.kind, s));
        EXPECT_NE(frame.At(10, 10), 0u);
    }
}

TEST_F(GameEffects, TheBossBandRunsAlongTheHullWithTime)
{
    std::unique_ptr<CMirqShaderBase> shader = Load(kEffects[3]);
    // The brightest row of the band's glow, seen in the red channel of the left column.
    auto bandRow = [](const Picture32& frame) {
        int row = 0;
        for (int y = 1; y < kSide; ++y) {
            if ((frame.At(2, y) >> 16) > (frame.At(2, row) >> 16)) {
                row = y;
            }
        }
        return row;
    };
    int rows[2];
    const int times[2] = { 0, 10 };
    for (int i = 0; i < 2; ++i) {
        Scene s;
        s.time = times[i];
        s.specular[0] = s.specular[1] = s.specular[2] = 0;  // the band alone is bright
        Picture32 frame = Draw(*shader, s);
        EXPECT_TRUE(MatchesFormula(frame, Boss, s)) << "time " << s.time;
        rows[i] = bandRow(frame);
    }
    // Ten frames later the band stands 10 * 0.105 / 0.2 = 5.25 hull units, about 8 rows,
    // farther along.
    EXPECT_NEAR(rows[0] - rows[1], 8, 2);
}
