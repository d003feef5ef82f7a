// Base of every scene and every game object: a fixed protocol of operations the owner
// calls once a frame, the two frame counters and the application pointer.
#pragma once
#include <d3dx9.h>
#include <cstdint>
#include <initializer_list>

class CVRKT;

// Scaling, then rotation (degrees, yaw y, pitch x, roll z), then translation, for row
// vectors.
void VRKTBuildWorldMatrix(D3DXMATRIX* out, const D3DXVECTOR3* position, const D3DXVECTOR3* scale,
                          const D3DXVECTOR3* rotation);

// a + b, stopping at the ends of the 32-bit range: values a script wrote must not make a
// counter overflow.
inline int32_t VRKTAddSaturated(int32_t a, int32_t b)
{
    int64_t sum = static_cast<int64_t>(a) + b;
    return sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum));
}

// Ids of the scene switch; any other number opens the title.
enum VRKTSceneID {
    VRKTSceneNone = -1,
    VRKTSceneLogo = 0,
    VRKTSceneOpening = 1,
    VRKTSceneTitle = 2,
    VRKTSceneStageRecord = 3,
    VRKTSceneStageReplay = 4,
    VRKTSceneTrialEnd = 5,
    VRKTSceneGameOver = 6,
    VRKTSceneQuit = 64,
    VRKTSceneTest = 128,
    VRKTSceneTerminal = 256,
};

class CVRKTSceneBase;

// Runs one pass (&CVRKTSceneBase::Render and the like) on each part in the list that
// exists, in the list's order.
void VRKTRunPass(std::initializer_list<CVRKTSceneBase*> parts, int (CVRKTSceneBase::*pass)());

class CVRKTSceneBase {
public:
    CVRKTSceneBase();
    CVRKTSceneBase(CVRKT* app, int32_t sceneId);
    // Virtual so that deleting through the base runs the scene's own destructor; a scene
    // still frees what it loaded in Release, the destructor frees only the object.
    virtual ~CVRKTSceneBase() {}

    virtual int Init();
    virtual int Load();
    virtual int Release();
    virtual int Update();
    virtual int UpdateAfter();
    virtual int RenderBefore();
    virtual int Render();
    virtual int RenderAfter();
    virtual int PostProcess();
    virtual int RenderLayout();
    virtual int Reserved();  // nothing calls it
    virtual int OnScriptReload();
    virtual void SetSceneID(int32_t id);
    virtual void SetTimer(int32_t timer);
    virtual void SetSequence(int32_t sequence);

    void LoadTexture(int slot, const char* file);
    static void MakeWorldMatrix(D3DXMATRIX* out, const D3DXVECTOR3* position, const D3DXVECTOR3* scale,
                                const D3DXVECTOR3* rotation);
    float* ProjectToScreen(float* out, const D3DXVECTOR3* point, const D3DXMATRIX* view);
    int32_t GetTimer() const { return Timer; }
    int32_t GetSequence() const { return Sequence; }
    int32_t GetSceneID() const { return m_sceneId; }
    CVRKT* GetApp() const { return m_app; }
    void SetApp(CVRKT* app) { m_app = app; }

protected:
    CVRKTSceneBase(const CVRKTSceneBase&) = delete;
    CVRKTSceneBase& operator=(const CVRKTSceneBase&) = delete;

    int32_t m_sceneId;  // the scene's own sub-state; scripts see it as SceneID
    int32_t Timer;
    int32_t Sequence;
    CVRKT* m_app;
};
