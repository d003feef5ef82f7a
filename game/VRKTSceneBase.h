// Base of every scene and every game object: a fixed protocol of operations the owner
// calls once a frame, the two frame counters and the application pointer. That a ship or an
// enemy is built on the scene's base (with a Load and a SetSceneID it never uses) is the
// given shape; it stands because an owner drives its parts through the same steps as the
// application drives the scene (VRKTRunPass).
#pragma once
#include "VRKTSpriteSlots.h"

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

// The protocol. The application (CVRKT) calls the current scene's steps, on the main
// thread unless said otherwise; a scene calls its own parts (the stage its ship, enemies,
// items and so on), and a part's results are for its owner alone. The frame is driven by
// the application, never by the scripts: a scene runs its scripts from inside its steps.
// Only Update and Render have a result that the application reads; 0 is the base's answer
// everywhere.
//
// Switching (VRKTSceneSwitch.cpp), in the frame's update, after input:
//   Init     right after the scene is made: counters to 0, nothing loaded yet. It may ask
//            for a threaded load with SetLoading(true).
//   Load     after Init: at once, or on the loader thread behind the loading screen when
//            Init asked for it. Then the main thread holds the lock through each frame's
//            update and render, the scene's own steps are not called until the load ends,
//            and every device or engine call made here takes the lock (CVRKTLockScope), as
//            LoadPicture does.
//            An exception from a load, threaded or not, is logged and the scene runs with
//            what it made. It must not switch scenes.
//   Release  before the switch deletes the scene (not at exit, where it is deleted alone):
//            frees what Load made, also after a load that failed halfway.
// Every frame, not while a threaded load runs (VRKTFrame.cpp):
//   Update       once, after input and any switch. 0: the application then advances the
//                particle effects; nonzero: they hold still (the stage when halted). A
//                scene switch asked for here happens in the next frame's update.
//   UpdateAfter  right after Update, for what must see every object updated.
//   RenderBefore the scene's render target set and cleared; the effects' frame begins
//                after it.
//   Render       the scene's 3D picture. 0: the application draws the particle effects
//                over it; nonzero: the scene has drawn them itself, between its own
//                objects (the stage), or wants none drawn.
//   RenderAfter  over the picture, before it is composited to the screen.
//   PostProcess  on the screen, after the picture was composited with the fade (in the
//                stage scenes only the play field); the effects' own post draw follows.
//   RenderLayout on the screen, after the white flash: 2D layout (cards, HUD, menus); the
//                debug texts follow.
//   The game's state changes in Update and UpdateAfter: the debug pass switches skip
//   Render, RenderAfter or RenderLayout, and a loading frame calls none of the steps.
// Now and then:
//   OnScriptReload  after F5 has reloaded the scripts (debug): the scene finds its modules
//                   again.
//   SetTimer, SetSequence  the debug keys K and I set the counters.
//   SetSceneID   the scene's own sub-state (the title's page, which its script sets).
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

    // The picture the slot table gives the owner for the slot (CVRKT::ReadPicture), under the lock.
    void LoadPicture(int32_t slot, VRKTSlotOwner owner);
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
