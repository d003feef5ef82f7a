// The stage's frame through the game's compiled effects, on an application that started
// with shaders on: what the stage's light step and the ship's and the enemies' draws leave
// on the MODEL, MODEL_MAP and BOSS shaders. Each subset's draw is watched as the mesh draws it, so that
// the values are read both from the effect and from the device's shader constants and
// samplers for that very draw (the effect's End puts the device back as Begin found it).
#include "EnemyTestSupport.h"
#include "StageTestSupport.h"
#include "game/ScriptAppSupport.h"

#include "MirqAllocateHierarchy.h"
#include "MirqCamera.h"
#include "MirqGraphic.h"
#include "MirqModel.h"
#include "MirqShader.h"
#include "VRKT.h"
#include "VRKTBGControl.h"
#include "VRKTEnemy.h"
#include "VRKTEnemyControl.h"
#include "VRKTMyShip.h"
#include "VRKTShader1Boss.h"
#include "VRKTStage.h"
#include "engine/FxTestDevice.h"
#include "engine/FxTestFiles.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

const D3DXVECTOR3 kOrigin(0.0f, 0.0f, 0.0f);

// One material of the test model as its X file gives it.
struct Material {
    float diffuse[4];
    float power;
    float specular[3];
    float emissive[3];
    const char* picture;
    uint8_t rgb[3];  // the picture's colour
};

// The model's subsets in the order it draws them: the root frame's mesh, then its child's.
struct Subset {
    const char* frame;
    DWORD subset;
    Material material;
};

const Subset kSubsets[] = {
    { "hull", 0, { { 0.75f, 0.5f, 0.25f, 1.0f }, 12.0f, { 0.5f, 0.625f, 0.75f }, { 0.125f, 0.25f, 0.375f },
                   "hull_red.bmp", { 200, 30, 20 } } },
    { "hull", 1, { { 0.25f, 0.875f, 0.5f, 0.75f }, 40.0f, { 0.875f, 0.75f, 0.125f }, { 0.0625f, 0.1875f, 0.3125f },
                   "hull_green.bmp", { 20, 210, 40 } } },
    { "fin", 0, { { 0.625f, 0.625f, 1.0f, 0.5f }, 3.0f, { 0.25f, 0.375f, 0.5f }, { 0.5f, 0.5625f, 0.625f },
                  "fin_blue.bmp", { 30, 40, 220 } } },
};

// The frames' own matrices: the hull turned a quarter about y and moved, the fin raised.
const D3DXMATRIX kHullMatrix(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 0, -3, 1);
const D3DXMATRIX kFinMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 10, 1);

std::string MatrixText(const D3DXMATRIX& m)
{
    std::string s;
    for (int i = 0; i < 16; ++i) {
        s += std::to_string(static_cast<const float*>(m)[i]) + (i < 15 ? "," : ";;");
    }
    return s;
}

std::string MaterialText(const Material& m)
{
    char text[256];
    std::snprintf(text, sizeof(text),
                  "   Material {\n    %f;%f;%f;%f;;\n    %f;\n    %f;%f;%f;;\n    %f;%f;%f;;\n"
                  "    TextureFilename { \"%s\"; }\n   }\n",
                  m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3], m.power, m.specular[0], m.specular[1],
                  m.specular[2], m.emissive[0], m.emissive[1], m.emissive[2], m.picture);
    return text;
}

// A quad of two subsets in the root frame and a triangle in a child frame, as a text X file.
std::string HullModel()
{
    return "xof 0303txt 0032\n\nFrame hull {\n FrameTransformMatrix {\n  " + MatrixText(kHullMatrix) +
           "\n }\n Mesh hull_mesh {\n  4;\n  -10.0;0.0;-10.0;,10.0;0.0;-10.0;,10.0;0.0;10.0;,-10.0;0.0;10.0;;\n"
           "  2;\n  3;0,2,1;,3;0,3,2;;\n  MeshMaterialList {\n   2;\n   2;\n   0,1;\n" +
           MaterialText(kSubsets[0].material) + MaterialText(kSubsets[1].material) +
           "  }\n }\n Frame fin {\n  FrameTransformMatrix {\n   " + MatrixText(kFinMatrix) +
           "\n  }\n  Mesh fin_mesh {\n   3;\n   0.0;0.0;0.0;,4.0;0.0;0.0;,0.0;0.0;6.0;;\n   1;\n   3;0,2,1;;\n"
           "   MeshMaterialList {\n    1;\n    1;\n    0;\n" +
           MaterialText(kSubsets[2].material) + "   }\n  }\n }\n}\n";
}

// The places of the pool: a mid enemy and two bosses, whose normal pictures are each their
// own colour. A MODEL enemy draws without its shader; the ship draws through MODEL.
const char* const kEnemies = "1,hull.x,MODEL_MAP,bumps_mid.bmp\n2,hull.x,BOSS,bumps_boss.bmp\n";
const uint8_t kMidBumps[3] = { 120, 140, 250 };
const uint8_t kBossBumps[3] = { 140, 110, 240 };

// One key: light A towards (0.6, 0, 0.8), light B towards (0, -2, 0).
const char* const kLightKey = "0,0.6,0,0.8,0.9,0.5,0.25,0,-2,0,0.1,0.2,0.3\n";

const D3DXVECTOR3 kBackgroundEye(300.0f, 100.0f, -400.0f);

using zvstage::CCameraBackground;

// The ship with its model open to the test.
class CShaderShip : public CVRKTMyShip {
public:
    using CVRKTMyShip::CVRKTMyShip;
    CMirqModel* GetModel() const { return m_model; }
};

class CShaderStage : public CVRKTStage {
public:
    explicit CShaderStage(CVRKT* app) : CVRKTStage(app, 0) {}
    void SetBackground(CVRKTBGControl* background)
    {
        delete m_bgControl;
        m_bgControl = background;
    }
    void SetShip(CVRKTMyShip* ship)
    {
        delete m_myShip;
        m_myShip = ship;
    }
};

// Stands in for a model's mesh: each subset it draws is first shown to the watcher, with
// the device as the draw finds it, then drawn by the real mesh.
class CWatchedMesh : public ID3DXMesh {
public:
    CWatchedMesh(ID3DXMesh* mesh, std::function<void(DWORD)> watcher) : m_mesh(mesh), m_watcher(std::move(watcher)) {}

    STDMETHOD(QueryInterface)(REFIID riid, void** out) override { return m_mesh->QueryInterface(riid, out); }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG refs = --m_refs;
        if (refs == 0) {
            m_mesh->Release();
            delete this;
        }
        return refs;
    }
    STDMETHOD(DrawSubset)(DWORD attribute) override
    {
        m_watcher(attribute);
        return m_mesh->DrawSubset(attribute);
    }
    STDMETHOD_(DWORD, GetNumFaces)() override { return m_mesh->GetNumFaces(); }
    STDMETHOD_(DWORD, GetNumVertices)() override { return m_mesh->GetNumVertices(); }
    STDMETHOD_(DWORD, GetFVF)() override { return m_mesh->GetFVF(); }
    STDMETHOD(GetDeclaration)(D3DVERTEXELEMENT9 d[MAX_FVF_DECL_SIZE]) override { return m_mesh->GetDeclaration(d); }
    STDMETHOD_(DWORD, GetNumBytesPerVertex)() override { return m_mesh->GetNumBytesPerVertex(); }
    STDMETHOD_(DWORD, GetOptions)() override { return m_mesh->GetOptions(); }
    STDMETHOD(GetDevice)(IDirect3DDevice9** d) override { return m_mesh->GetDevice(d); }
    STDMETHOD(CloneMeshFVF)(DWORD o, DWORD f, IDirect3DDevice9* d, ID3DXMesh** m) override
    {
        return m_mesh->CloneMeshFVF(o, f, d, m);
    }
    STDMETHOD(CloneMesh)(DWORD o, const D3DVERTEXELEMENT9* e, IDirect3DDevice9* d, ID3DXMesh** m) override
    {
        return m_mesh->CloneMesh(o, e, d, m);
    }
    STDMETHOD(GetVertexBuffer)(IDirect3DVertexBuffer9** b) override { return m_mesh->GetVertexBuffer(b); }
    STDMETHOD(GetIndexBuffer)(IDirect3DIndexBuffer9** b) override { return m_mesh->GetIndexBuffer(b); }
    STDMETHOD(LockVertexBuffer)(DWORD f, void** p) override { return m_mesh->LockVertexBuffer(f, p); }
    STDMETHOD(UnlockVertexBuffer)() override { return m_mesh->UnlockVertexBuffer(); }
    STDMETHOD(LockIndexBuffer)(DWORD f, void** p) override { return m_mesh->LockIndexBuffer(f, p); }
    STDMETHOD(UnlockIndexBuffer)() override { return m_mesh->UnlockIndexBuffer(); }
    STDMETHOD(GetAttributeTable)(D3DXATTRIBUTERANGE* t, DWORD* n) override { return m_mesh->GetAttributeTable(t, n); }
    STDMETHOD(ConvertPointRepsToAdjacency)(const DWORD* p, DWORD* a) override
    {
        return m_mesh->ConvertPointRepsToAdjacency(p, a);
    }
    STDMETHOD(ConvertAdjacencyToPointReps)(const DWORD* a, DWORD* p) override
    {
        return m_mesh->ConvertAdjacencyToPointReps(a, p);
    }
    STDMETHOD(GenerateAdjacency)(FLOAT e, DWORD* a) override { return m_mesh->GenerateAdjacency(e, a); }
    STDMETHOD(UpdateSemantics)(D3DVERTEXELEMENT9 d[MAX_FVF_DECL_SIZE]) override { return m_mesh->UpdateSemantics(d); }
    STDMETHOD(LockAttributeBuffer)(DWORD f, DWORD** p) override { return m_mesh->LockAttributeBuffer(f, p); }
    STDMETHOD(UnlockAttributeBuffer)() override { return m_mesh->UnlockAttributeBuffer(); }
    STDMETHOD(Optimize)(DWORD f, const DWORD* ai, DWORD* ao, DWORD* r, ID3DXBuffer** v, ID3DXMesh** m) override
    {
        return m_mesh->Optimize(f, ai, ao, r, v, m);
    }
    STDMETHOD(OptimizeInplace)(DWORD f, const DWORD* ai, DWORD* ao, DWORD* r, ID3DXBuffer** v) override
    {
        return m_mesh->OptimizeInplace(f, ai, ao, r, v);
    }
    STDMETHOD(SetAttributeTable)(const D3DXATTRIBUTERANGE* t, DWORD n) override { return m_mesh->SetAttributeTable(t, n); }

private:
    virtual ~CWatchedMesh() {}

    ID3DXMesh* m_mesh;
    std::function<void(DWORD)> m_watcher;
    ULONG m_refs = 1;
};

using Floats = std::vector<float>;

Floats Of(const D3DXMATRIX& m) { return Floats(static_cast<const float*>(m), static_cast<const float*>(m) + 16); }
Floats Of(const D3DXVECTOR4& v) { return Floats(static_cast<const float*>(v), static_cast<const float*>(v) + 4); }
Floats Of(float f) { return Floats{ f }; }

// Each value within tolerance; NaN marks a component nothing holds, which is skipped,
// but at least one must be held.
::testing::AssertionResult Near(const Floats& got, const Floats& want, float tolerance = 0.0f)
{
    if (got.size() != want.size()) {
        return ::testing::AssertionFailure() << got.size() << " values, expected " << want.size();
    }
    bool held = false;
    for (size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(got[i])) {
            continue;
        }
        held = true;
        if (!(std::fabs(got[i] - want[i]) <= tolerance)) {
            return ::testing::AssertionFailure() << "value " << i << " is " << got[i] << ", expected " << want[i];
        }
    }
    if (!held) {
        return ::testing::AssertionFailure() << "no value held";
    }
    return ::testing::AssertionSuccess();
}

// The colour of a picture's first pixel as 0xRRGGBB; 0 for none.
uint32_t Texel(IDirect3DBaseTexture9* texture)
{
    IDirect3DTexture9* t = nullptr;
    if (!texture || FAILED(texture->QueryInterface(IID_IDirect3DTexture9, reinterpret_cast<void**>(&t)))) {
        return 0;
    }
    uint32_t color = 0;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        color = *static_cast<const uint32_t*>(locked.pBits) & 0xFFFFFF;
        t->UnlockRect(0);
    }
    t->Release();
    return color;
}

uint32_t Rgb(const uint8_t c[3])
{
    return (static_cast<uint32_t>(c[0]) << 16) | (static_cast<uint32_t>(c[1]) << 8) | c[2];
}

// A shader's constant table, from the pass's compiled shader.
class ConstantTable {
public:
    ConstantTable(const void* function, bool vertex) : m_vertex(vertex)
    {
        if (function) {
            D3DXGetShaderConstantTable(static_cast<const DWORD*>(function), &m_table);
        }
    }
    ~ConstantTable() { MirqReleaseInterface(m_table); }
    bool Find(const char* name, D3DXCONSTANT_DESC* desc) const
    {
        D3DXHANDLE h = m_table ? m_table->GetConstantByName(nullptr, name) : nullptr;
        UINT count = 1;
        return h && SUCCEEDED(m_table->GetConstantDesc(h, desc, &count));
    }
    bool IsVertex() const { return m_vertex; }

private:
    ConstantTable(const ConstantTable&) = delete;
    ConstantTable& operator=(const ConstantTable&) = delete;

    ID3DXConstantTable* m_table = nullptr;
    bool m_vertex;
};

// A float parameter as the shader's registers hold it on the device, laid out as the
// effect's value (a matrix row by row); empty when the shader has no such constant, NaN in
// a component no register holds.
Floats OnDevice(IDirect3DDevice9* d, const ConstantTable& table, const char* name, size_t size)
{
    D3DXCONSTANT_DESC desc;
    if (!table.Find(name, &desc) || desc.RegisterSet != D3DXRS_FLOAT4) {
        return {};
    }
    Floats registers(desc.RegisterCount * 4);
    if (table.IsVertex()) {
        d->GetVertexShaderConstantF(desc.RegisterIndex, registers.data(), desc.RegisterCount);
    } else {
        d->GetPixelShaderConstantF(desc.RegisterIndex, registers.data(), desc.RegisterCount);
    }
    Floats value(size, NAN);
    for (UINT r = 0; r < desc.RegisterCount; ++r) {
        for (UINT c = 0; c < 4; ++c) {
            size_t at = size;
            if (desc.Class == D3DXPC_MATRIX_COLUMNS && c < desc.Rows) {
                at = c * 4 + r;  // register r is column r
            } else if (desc.Class == D3DXPC_MATRIX_ROWS && c < desc.Columns) {
                at = r * 4 + c;
            } else if ((desc.Class == D3DXPC_VECTOR || desc.Class == D3DXPC_SCALAR) && r == 0 && c < desc.Columns) {
                at = c;
            }
            if (at < size) {
                value[at] = registers[r * 4 + c];
            }
        }
    }
    return value;
}

// The texture bound at a sampler of the pixel shader; null without the sampler.
IDirect3DBaseTexture9* AtSampler(IDirect3DDevice9* d, const ConstantTable& table, const char* sampler)
{
    D3DXCONSTANT_DESC desc;
    if (!table.Find(sampler, &desc) || desc.RegisterSet != D3DXRS_SAMPLER) {
        return nullptr;
    }
    IDirect3DBaseTexture9* bound = nullptr;
    d->GetTexture(desc.RegisterIndex, &bound);
    if (bound) {
        bound->Release();  // only which it is counts
    }
    return bound;
}

// What one subset's draw saw: the effect's parameters through the shader's handles, and
// the same parameters on the device.
struct Seen {
    const MirqMeshContainer* container = nullptr;
    DWORD subset = 0;
    std::map<std::string, Floats> effect;
    std::map<std::string, Floats> device;
    std::map<std::string, IDirect3DBaseTexture9*> textures;
    std::map<std::string, IDirect3DBaseTexture9*> sampled;  // by the texture parameter a sampler reads
};

// The shader's parameters by name, with the shader's own handles.
std::vector<std::pair<std::string, D3DXHANDLE>> Handles(CMirqShaderBase* shader)
{
    std::vector<std::pair<std::string, D3DXHANDLE>> handles;
    for (int i = 0; i < MirqShaderParamCount; ++i) {
        handles.emplace_back(MirqShaderParamNames[i], shader->GetParameterHandle(i));
    }
    if (CMirqShaderEnv* env = dynamic_cast<CMirqShaderEnv*>(shader)) {
        handles.emplace_back("g_texture_env", env->GetEnvTextureHandle());
    }
    if (CVRKTShader1Boss* boss = dynamic_cast<CVRKTShader1Boss*>(shader)) {
        handles.emplace_back("g_Time", boss->GetTimeHandle());
    }
    return handles;
}

Seen Look(IDirect3DDevice9* d, CMirqShaderBase* shader, const MirqMeshContainer* container, DWORD subset)
{
    Seen seen;
    seen.container = container;
    seen.subset = subset;
    ID3DXEffect* effect = shader->GetEffect();
    D3DXPASS_DESC pass = {};
    effect->GetPassDesc(effect->GetPass(effect->GetCurrentTechnique(), 0), &pass);
    ConstantTable vs(pass.pVertexShaderFunction, true), ps(pass.pPixelShaderFunction, false);
    for (const auto& [name, handle] : Handles(shader)) {
        D3DXPARAMETER_DESC desc;
        if (!handle || FAILED(effect->GetParameterDesc(handle, &desc)) || desc.Elements > 0) {
            continue;
        }
        if (desc.Type == D3DXPT_TEXTURE) {
            IDirect3DBaseTexture9* texture = nullptr;
            effect->GetTexture(handle, &texture);
            if (texture) {
                texture->Release();
            }
            seen.textures[name] = texture;
            continue;
        }
        if (desc.Type != D3DXPT_FLOAT) {
            continue;
        }
        Floats value;
        if (desc.Class == D3DXPC_MATRIX_ROWS) {
            D3DXMATRIX m;
            effect->GetMatrix(handle, &m);
            value = Of(m);
        } else if (desc.Class == D3DXPC_VECTOR) {
            D3DXVECTOR4 v;
            effect->GetVector(handle, &v);
            value = Of(v);
        } else {
            float f = NAN;
            effect->GetFloat(handle, &f);
            value = Of(f);
        }
        seen.effect[name] = value;
        for (const ConstantTable* table : { &vs, &ps }) {
            Floats held = OnDevice(d, *table, name.c_str(), value.size());
            if (!held.empty()) {
                seen.device[name] = held;
            }
        }
    }
    seen.sampled["g_texture"] = AtSampler(d, ps, "ColorSampler");
    seen.sampled["g_texture_env"] = AtSampler(d, ps, "NormalSampler");
    return seen;
}

class CShaderApp : public CVRKT {
public:
    using CVRKT::m_settings;
};

CShaderApp* g_app;

// The application as a start with shaders on makes it, in a folder holding the game's
// compiled effects: its model shaders are the game's own.
CShaderApp& App()
{
    if (!g_app) {
        VRKTInitLock();
        // The process's own: ctest runs this program's tests side by side in one folder.
        std::filesystem::path folder = std::filesystem::current_path() / ("app_" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy(std::string(ZV_GAME_FOLDER) + "/fx", folder / "fx");
        zvfx::InFolder in(folder.string());
        g_app = new CShaderApp;
        g_app->m_settings.Shader = 1;
        g_app->SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        g_app->CreateMainWindow("VRKTStageShaderTest", "stage shader test", 800, 600, 101);
        ShowWindow(g_app->GetWindow(), SW_SHOWNORMAL);
        EXPECT_TRUE(g_app->Init(false));
        ::testing::AddGlobalTestEnvironment(new zvgame::ScriptAppRelease<CShaderApp>(g_app));
    }
    return *g_app;
}

// The pool's places as kEnemies makes them, with each one's type.
enum Place { MidPlace = 0, BossPlace = 1, SecondBossPlace = 2 };
const int kTypeOf[] = { 0, 1, 1 };

// The stage loaded as a game starts it, from a data folder with the test model as the
// ship's and the enemies' and one light key, its background camera away from the stage's.
class StageShaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        CShaderApp& app = App();
        ASSERT_TRUE(app.IsShaderOn());
        device = app.GetGraphic()->GetDevice();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(zvtest::FreshDir());
        std::filesystem::create_directories("data");
        std::filesystem::create_directories("graphics_org");
        std::filesystem::create_directories("fx");
        std::filesystem::copy_file(std::string(ZV_GAME_FOLDER) + "/fx/1boss3.fx", "fx/1boss3.fx");
        zvtest::WriteFile("data/light01.txt", kLightKey, false);
        zvtest::WriteFile("data/enemy01.txt", kEnemies, false);
        zvtest::WriteFile("graphics_org/hull.x", HullModel());
        zvtest::WriteFile("graphics_org/leona.x", HullModel());
        for (const Subset& s : kSubsets) {
            const uint8_t* c = s.material.rgb;
            zvfx::WriteBitmap(std::string("graphics_org/") + s.material.picture, c[0], c[1], c[2]);
        }
        zvfx::WriteBitmap("graphics_org/bumps_mid.bmp", kMidBumps[0], kMidBumps[1], kMidBumps[2]);
        zvfx::WriteBitmap("graphics_org/bumps_boss.bmp", kBossBumps[0], kBossBumps[1], kBossBumps[2]);
        stage = new CShaderStage(&app);
        stage->Init();
        app.SetLoading(false);
        stage->Load();
        background = new CCameraBackground(&app, stage, kBackgroundEye, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        stage->SetBackground(background);
        ship = new CShaderShip(&app, stage);
        ship->Init();
        stage->SetShip(ship);
        pool = stage->GetEnemyControl();
        ASSERT_EQ(pool->GetCount(), 3);
        Watch(ship->GetModel(), "MODEL");
        Watch(Enemy(MidPlace)->GetModel(), "MODEL_MAP");
        Watch(Enemy(BossPlace)->GetModel(), "BOSS");
        Watch(Enemy(SecondBossPlace)->GetModel(), "BOSS");
        // The stage camera's view and the projection that the enemies' screen places use.
        stage->Update();
        stage->Render();
        seen.clear();
    }
    void TearDown() override
    {
        if (stage) {
            stage->Release();
            delete stage;
        }
        std::filesystem::current_path(m_previous);
    }

    CMirqShaderBase* Shader(const char* name) { return static_cast<CMirqShaderBase*>(App().FindShader(name)); }
    CVRKTEnemy* Enemy(int place) { return pool->GetEnemy(place); }
    static MirqMeshContainer* Container(CMirqModel* model, const char* frame)
    {
        MirqFrame* f = model->FindFrame(frame);
        return f ? static_cast<MirqMeshContainer*>(f->pMeshContainer) : nullptr;
    }
    // Every mesh of the model notes each of its draws in `seen`, read through the shader.
    void Watch(CMirqModel* model, const char* shaderName)
    {
        ASSERT_NE(model, nullptr) << shaderName;
        CMirqShaderBase* shader = Shader(shaderName);
        ASSERT_NE(shader, nullptr) << shaderName;
        ASSERT_TRUE(shader->IsValid()) << shaderName;
        for (const char* frame : { "hull", "fin" }) {
            MirqMeshContainer* c = Container(model, frame);
            ASSERT_NE(c, nullptr) << frame;
            c->MeshData.pMesh = new CWatchedMesh(c->MeshData.pMesh, [this, shader, c](DWORD subset) {
                seen.push_back(Look(device, shader, c, subset));
            });
        }
    }
    // Spawns an enemy of the place's type, turned about y; it must take that place.
    void Spawn(int place, float x, float z, float scale, float yaw)
    {
        VRKTPlacementRecord r = zvenemy::SpawnRecord(kTypeOf[place], "none", x, 0.0f, z);
        r.scale[0] = r.scale[1] = r.scale[2] = scale;
        r.rotation[1] = yaw;
        pool->Spawn(&r);
        ASSERT_TRUE(Enemy(place)->IsActive()) << place;
    }
    // The draws of one model, in the order they came.
    std::vector<Seen> DrawsOf(CMirqModel* model)
    {
        std::vector<Seen> draws;
        for (const Seen& s : seen) {
            if (s.container == Container(model, "hull") || s.container == Container(model, "fin")) {
                draws.push_back(s);
            }
        }
        return draws;
    }
    // The direction a shader is to get for a key's: seen from the stage camera, the light
    // falls as it falls seen from the background camera.
    D3DXVECTOR4 Turned(const float* key)
    {
        D3DXVECTOR3 k(key[0], key[1], key[2]), inBackground, turned;
        D3DXVec3Normalize(&k, &k);
        D3DXVec3TransformNormal(&inBackground, &k, background->GetCamera()->GetViewMatrix());
        D3DXMATRIX stageInverse;
        D3DXMatrixInverse(&stageInverse, nullptr, stage->GetCamera()->GetViewMatrix());
        D3DXVec3TransformNormal(&turned, &inBackground, &stageInverse);
        return D3DXVECTOR4(turned.x, turned.y, turned.z, 0.0f);
    }

    // What draws through each shader: the ship through MODEL, a mid enemy through MODEL_MAP
    // and a boss through BOSS, each placed, scaled and turned its own way.
    struct Drawer {
        const char* shader;
        CMirqModel* model;
        const D3DXMATRIX* placed;
        const uint8_t* bumps;  // the enemy's normal picture, for the kinds that take one
    };
    std::vector<Drawer> DrawOneOfEach()
    {
        Spawn(MidPlace, 0.0f, -30.0f, 0.75f, 90.0f);
        Spawn(BossPlace, 70.0f, 10.0f, 1.5f, -45.0f);
        stage->Render();
        return {
            { "MODEL", ship->GetModel(), ship->GetWorldMatrix(), nullptr },
            { "MODEL_MAP", Enemy(MidPlace)->GetModel(), Enemy(MidPlace)->GetWorldMatrix(), kMidBumps },
            { "BOSS", Enemy(BossPlace)->GetModel(), Enemy(BossPlace)->GetWorldMatrix(), kBossBumps },
        };
    }

    IDirect3DDevice9* device = nullptr;
    CShaderStage* stage = nullptr;
    CCameraBackground* background = nullptr;
    CShaderShip* ship = nullptr;
    CVRKTEnemyControl* pool = nullptr;
    std::vector<Seen> seen;

private:
    std::filesystem::path m_previous;
};

} // namespace

TEST_F(StageShaders, EachSubsetDrawsWithItsFramesWorldItsMaterialAndItsPicturesOnTheDevice)
{
    for (const Drawer& drawer : DrawOneOfEach()) {
        SCOPED_TRACE(drawer.shader);
        std::vector<Seen> draws = DrawsOf(drawer.model);
        ASSERT_EQ(draws.size(), std::size(kSubsets));
        IDirect3DBaseTexture9* firstPicture = nullptr;
        for (size_t i = 0; i < draws.size(); ++i) {
            const Seen& d = draws[i];
            const Subset& want = kSubsets[i];
            const Material& m = want.material;
            SCOPED_TRACE(std::string(want.frame) + " subset " + std::to_string(want.subset));
            ASSERT_EQ(d.container, Container(drawer.model, want.frame));
            EXPECT_EQ(d.subset, want.subset);

            // The frame's matrices over the placement, and the inverse of the whole.
            const D3DXMATRIX& placed = *drawer.placed;
            D3DXMATRIX world = want.frame == std::string("fin") ? kFinMatrix * kHullMatrix * placed : kHullMatrix * placed;
            EXPECT_TRUE(Near(d.effect.at("g_world"), Of(drawer.model->FindFrame(want.frame)->combined)));
            EXPECT_TRUE(Near(d.effect.at("g_world"), Of(world), 1e-4f));
            D3DXMATRIX inverse(d.effect.at("g_world_inv").data()), drawn(d.effect.at("g_world").data()), one;
            D3DXMatrixIdentity(&one);
            EXPECT_TRUE(Near(Of(inverse * drawn), Of(one), 1e-5f));
            EXPECT_TRUE(Near(d.device.at("g_world"), Of(world), 1e-4f));

            // The X file's colours, its emissive as the ambient, and its power.
            const D3DMATERIAL9& held = d.container->pMaterials[d.subset].MatD3D;
            D3DXVECTOR4 diffuse(m.diffuse), ambient(m.emissive[0], m.emissive[1], m.emissive[2], held.Ambient.a);
            D3DXVECTOR4 specular(m.specular[0], m.specular[1], m.specular[2], held.Specular.a);
            struct Value {
                const char* name;
                Floats want;
            } values[] = { { "g_diffuse_clr", Of(diffuse) }, { "g_ambient_clr", Of(ambient) },
                           { "g_specular_clr", Of(specular) }, { "g_power", Of(m.power) } };
            for (const Value& v : values) {
                EXPECT_TRUE(Near(d.effect.at(v.name), v.want)) << v.name;
                EXPECT_TRUE(Near(d.device.at(v.name), v.want)) << v.name << " on the device";
            }

            // The material's picture, on the colour sampler.
            IDirect3DBaseTexture9* picture = d.textures.at("g_texture");
            EXPECT_EQ(picture, d.container->textures[d.subset]);
            EXPECT_EQ(Texel(picture), Rgb(m.rgb));
            EXPECT_EQ(d.sampled.at("g_texture"), picture);
            if (i == 0) {
                firstPicture = picture;
            } else {
                EXPECT_NE(picture, firstPicture);
            }

            // The enemy's normal picture, on the normal sampler.
            if (drawer.bumps) {
                IDirect3DBaseTexture9* env = d.textures.at("g_texture_env");
                EXPECT_EQ(Texel(env), Rgb(drawer.bumps));
                EXPECT_EQ(d.sampled.at("g_texture_env"), env);
            } else {
                EXPECT_EQ(d.textures.count("g_texture_env"), 0u) << "the model shader has none";
            }
        }
    }
}

TEST_F(StageShaders, TheFramesLightsCameraAndProjectionReachAllThreeShadersAndEachDraw)
{
    std::vector<Drawer> drawers = DrawOneOfEach();

    // The key as the file gives it, not yet turned.
    const VRKTLightKey* key = stage->GetLightKey();
    EXPECT_EQ(Of(D3DXVECTOR4(key->directionA[0], key->directionA[1], key->directionA[2], 0.0f)),
              Of(D3DXVECTOR4(0.6f, 0.0f, 0.8f, 0.0f)));
    EXPECT_EQ(Of(D3DXVECTOR4(key->directionB[0], key->directionB[1], key->directionB[2], 0.0f)),
              Of(D3DXVECTOR4(0.0f, -2.0f, 0.0f, 0.0f)));
    D3DXVECTOR4 light1 = Turned(key->directionA), light2 = Turned(key->directionB);
    // The background camera turns them: the test would say little if it did not.
    EXPECT_GT(std::fabs(light1.y), 0.1f);

    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 0.3926991f, 800.0f / 600.0f, 1.0f, 25000.0f);
    EXPECT_EQ(*App().GetGraphic()->GetProjectionMatrix(), projection);
    const D3DXMATRIX& view = *stage->GetCamera()->GetViewMatrix();
    const D3DXVECTOR3& eye = *stage->GetCamera()->GetEye();
    EXPECT_EQ(eye, D3DXVECTOR3(0.0f, 500.0f, 10.0f));
    struct Value {
        const char* name;
        Floats want;
        float tolerance;
    };
    const Value values[] = {
        { "g_light_dir1", Of(light1), 1e-5f },
        { "g_light_dir2", Of(light2), 1e-5f },
        { "g_view", Of(view), 0.0f },
        { "g_proj", Of(projection), 0.0f },
        { "g_camera_pos", Of(D3DXVECTOR4(eye.x, eye.y, eye.z, 1.0f)), 0.0f },
    };
    for (const Drawer& drawer : drawers) {
        SCOPED_TRACE(drawer.shader);
        CMirqShaderBase* shader = Shader(drawer.shader);
        std::vector<Seen> draws = DrawsOf(drawer.model);
        ASSERT_EQ(draws.size(), std::size(kSubsets));
        for (const Value& v : values) {
            SCOPED_TRACE(v.name);
            int param = 0;
            while (std::string(MirqShaderParamNames[param]) != v.name) {
                ++param;
            }
            D3DXHANDLE h = shader->GetParameterHandle(param);
            Floats after(v.want.size());
            if (after.size() == 16) {
                shader->GetEffect()->GetMatrix(h, reinterpret_cast<D3DXMATRIX*>(after.data()));
            } else {
                shader->GetEffect()->GetVector(h, reinterpret_cast<D3DXVECTOR4*>(after.data()));
            }
            EXPECT_TRUE(Near(after, v.want, v.tolerance)) << "after the frame";
            for (const Seen& d : draws) {
                EXPECT_TRUE(Near(d.effect.at(v.name), v.want, v.tolerance)) << "at a draw";
                EXPECT_TRUE(Near(d.device.at(v.name), v.want, v.tolerance)) << "on the device at a draw";
            }
        }
    }
}

TEST_F(StageShaders, EachBossDrawsWithItsOwnEnemysTimerAsTheBossEffectsTime)
{
    // A spawned 90 frames ago, B 7.
    Spawn(BossPlace, -40.0f, 0.0f, 0.5f, 0.0f);
    for (int frame = 0; frame < 83; ++frame) {
        pool->Update();
    }
    Spawn(SecondBossPlace, 40.0f, 0.0f, 0.5f, 0.0f);
    for (int frame = 0; frame < 7; ++frame) {
        pool->Update();
    }
    ASSERT_TRUE(Enemy(BossPlace)->IsActive() && Enemy(SecondBossPlace)->IsActive());
    ASSERT_EQ(Enemy(BossPlace)->GetTimer(), 90);
    ASSERT_EQ(Enemy(SecondBossPlace)->GetTimer(), 7);

    stage->Render();
    struct Case {
        Place place;
        float time;
    };
    const Case cases[] = { { BossPlace, 90.0f }, { SecondBossPlace, 7.0f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        std::vector<Seen> draws = DrawsOf(Enemy(c.place)->GetModel());
        ASSERT_EQ(draws.size(), std::size(kSubsets));
        for (const Seen& d : draws) {
            EXPECT_TRUE(Near(d.effect.at("g_Time"), Of(c.time)));
            EXPECT_TRUE(Near(d.device.at("g_Time"), Of(c.time))) << "on the device";
        }
    }
    // A drew first, so the effect keeps B's time after the frame.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().container, Container(Enemy(BossPlace)->GetModel(), "hull"));
    CVRKTShader1Boss* boss = static_cast<CVRKTShader1Boss*>(Shader("BOSS"));
    float time = 0.0f;
    boss->GetEffect()->GetFloat(boss->GetTimeHandle(), &time);
    EXPECT_EQ(time, 7.0f);
}
