// What the enemy tests share: a stage whose parts the test puts in place, a small effect
// list, a box model and the projection that maps a world point's x and y to the same
// screen pixels exactly.
#pragma once
#include "MirqCamera.h"
#include "MirqEffect.h"
#include "MirqGraphic.h"
#include "VRKT.h"
#include "VRKTEnemyControl.h"
#include "VRKTEnemyShotControl.h"
#include "VRKTMyShip.h"
#include "VRKTPlacementTable.h"
#include "VRKTPowerView.h"
#include "VRKTStage.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace zvenemy {

// The bullet pool with its records open to the test.
class CTestShots : public CVRKTEnemyShotControl {
public:
    using CVRKTEnemyShotControl::CVRKTEnemyShotControl;
    VRKTEnemyShotRecord* At(int i) { return &m_records[i]; }
    // The records in use, in pool order.
    std::vector<VRKTEnemyShotRecord> Used() const
    {
        std::vector<VRKTEnemyShotRecord> used;
        for (int i = 0; i < m_count; ++i) {
            if (m_records[i].state != 0) {
                used.push_back(m_records[i]);
            }
        }
        return used;
    }
};

// A stage holding only the parts an enemy test needs, each made by the test.
class CEnemyStage : public CVRKTStage {
public:
    explicit CEnemyStage(CVRKT* app) : CVRKTStage(app, 0) {}
    ~CEnemyStage() override { DestroyObjects(); }

    // The ship, the bullet pool, the power view and a camera at the origin looking along +z,
    // whose view is the identity.
    void MakeParts()
    {
        m_myShip = new CVRKTMyShip(m_app, this);
        m_enemyShotControl = shots = new CTestShots(m_app, this);
        shots->Init();
        m_powerView = new CVRKTPowerView(m_app);
        m_powerView->Alloc(256);
        m_camera = new CMirqCamera(m_app->GetGraphic());
        D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f), at(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);
        m_camera->Set(&eye, &at, &up);
        m_camera->UpdateView();
        // One record that never falls due: the table then has its group counters.
        zvtest::WriteFile("placement_test.txt", "-1,999999,0,none,1,1,0,0,0,1,1,1,0,0,0,-1\n", false);
        m_placementTable = new CVRKTPlacementTable();
        m_placementTable->Load("placement_test.txt");
    }
    // The enemy pool loaded from a list file (its models from .\graphics_org).
    int LoadEnemies(const char* list)
    {
        m_enemyControl = new CVRKTEnemyControl(m_app, this);
        return m_enemyControl->Load(list);
    }
    void SetAxes(const D3DXVECTOR3& x, const D3DXVECTOR3& y)
    {
        ScreenAxisX = x;
        ScreenAxisY = y;
    }
    void SetShipAt(float x, float y)
    {
        float at[2] = { x, y };
        m_myShip->SetScreenPos(at);
    }
    using CVRKTStage::StageClearSequence;

    CTestShots* shots = nullptr;
};

class CTestApp : public CVRKT {
public:
    using CVRKT::m_effect;
    using CVRKT::m_settings;
    using CVRKT::m_shaderOn;
};

// count effects, each one particle of life 6, in the current folder.
inline int LoadEffects(CMirqEffect* effect, int count)
{
    zvtest::WriteFile("fx_textures.txt", "", false);
    zvtest::WriteFile("fx_flash.txt",
                      "1,0,1,1,0,0,6,6,0,0,0,0,0,0.5,0.5,0.1,0.1,2,0,0,0,0,0,0,0,0,0,0,0,ffffff,0,0,0,0,0,0,0,0,0,0,"
                      "0.5,0.5,0.1,0.1,F\n",
                      false);
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += "fx_flash.txt,test\n";
    }
    zvtest::WriteFile("fx_list.txt", list, false);
    return effect->LoadFiles(64, "fx_textures.txt", "fx_list.txt");
}

// The live particles' owners, in slot order.
inline std::vector<int> ParticleOwners(CMirqEffect* effect)
{
    std::vector<int> owners;
    for (int i = 0; effect && i < effect->GetParticleCount(); ++i) {
        if (effect->GetParticle(i)->kind > 0) {
            owners.push_back(effect->GetParticle(i)->owner);
        }
    }
    return owners;
}

// A box of half size 10 with an animation set named "default", as a text X file.
inline std::string BoxModel()
{
    std::string s = "xof 0303txt 0032\n\nFrame box {\n FrameTransformMatrix {\n"
                    "  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\n }\n"
                    " Mesh box_mesh {\n  8;\n"
                    "  -10.0;-10.0;-10.0;,10.0;-10.0;-10.0;,10.0;10.0;-10.0;,-10.0;10.0;-10.0;,\n"
                    "  -10.0;-10.0;10.0;,10.0;-10.0;10.0;,10.0;10.0;10.0;,-10.0;10.0;10.0;;\n"
                    "  12;\n"
                    "  3;0,2,1;,3;0,3,2;,3;4,5,6;,3;4,6,7;,3;0,1,5;,3;0,5,4;,\n"
                    "  3;3,7,6;,3;3,6,2;,3;0,4,7;,3;0,7,3;,3;1,2,6;,3;1,6,5;;\n"
                    "  MeshMaterialList {\n   1;\n   12;\n   0,0,0,0,0,0,0,0,0,0,0,0;\n"
                    "   Material {\n    1.0;1.0;1.0;1.0;;\n    10.0;\n    0.0;0.0;0.0;;\n    0.0;0.0;0.0;;\n   }\n"
                    "  }\n }\n}\n\n"
                    "AnimationSet default {\n Animation {\n  { box }\n  AnimationKey {\n   4;\n   2;\n"
                    "   0;16;1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;,\n"
                    "   4800;16;1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;;\n"
                    "  }\n }\n}\n";
    return s;
}

// A 512 x 512 viewport and a projection under which a point (x, y, z) on the screen is
// (x, y): with the identity view, positions given in pixels land exactly where they say.
inline void UsePixelProjection(CMirqGraphic* graphic)
{
    D3DVIEWPORT9 viewport = { 0, 0, 512, 512, 0.0f, 1.0f };
    graphic->GetDevice()->SetViewport(&viewport);
    D3DXMATRIX p(1.0f / 256.0f, 0.0f, 0.0f, 0.0f,
                 0.0f, -1.0f / 256.0f, 0.0f, 0.0f,
                 0.0f, 0.0f, 1.0f, 0.0f,
                 -1.0f, 1.0f, 0.0f, 1.0f);
    *graphic->GetProjectionMatrix() = p;
}

// A spawn record of the given type and module at a position.
inline VRKTPlacementRecord SpawnRecord(int type, const char* module, float x, float y, float z, int life = 1000,
                                       float radius = 10.0f, int group = -1)
{
    VRKTPlacementRecord r = {};
    r.enemyType = type;
    r.module = module;
    r.life = life;
    r.hitRadius = radius;
    r.position[0] = x;
    r.position[1] = y;
    r.position[2] = z;
    r.scale[0] = r.scale[1] = r.scale[2] = 1.0f;
    r.group = group;
    return r;
}

} // namespace zvenemy
