// The application: owns every engine object, the current scene and the state of the
// frame pipeline; every scene reaches the engine through it. One owner of everything is the
// given shape, and it stands: the engine objects hang on the device, so they are made after
// it and released before it in one place (Init, Release), and the loader thread and the
// script records find them all through the one application.
#pragma once
#include "MirqWindowBase.h"
#include "MirqRandom.h"
#include "MirqInput.h"
#include "VRKTSettings.h"
#include "VRKTSpriteSlots.h"

#include <d3dx9.h>
#include <atomic>
#include <cstdint>

class CMirqGraphic;
class CMirqSprite;
class CMirqSound;
class CMirqList;
class CMirqShaderEnv;
class CMirqShaderBase;
class CMirqShaderPost;
class CMirqShaderCore;
class CMirqRenderTargetPair;
class CMirqLight;
class CMirqScript;
class CMirqEffect;
class CMirqBgmPlayer;
class CMirqFrameTimer;
class CVRKTSceneBase;
class CVRKTLoading;
class CVRKTMainScript;

const int VRKT_SOUND_COUNT = 21;
// The blur's alpha wherever the program sets it (a scene script's SetBlur gives its own):
// the last picture is drawn over the new one at 207/255, so a trail keeps about four
// fifths of itself a frame and has faded out in some twenty frames.
const int VRKT_BLUR_ALPHA = 207;

// The five render passes, in the order the application's Render runs them each frame
// (VRKTFrame.cpp). A script may run one again through the main script record; a pass that
// is running already is then skipped.
enum VRKTPass {
    VRKTPassBefore,
    VRKTPassRender,
    VRKTPassAfter,
    VRKTPassPostProcess,
    VRKTPassLayout,
    VRKTPassCount,
};
// The render states the passes start from: texture stage 0 modulates the texture by the
// diffuse colour, in colour and alpha; alpha blending on, the source by its alpha; linear
// filtering. Every 2D draw sets its own blend preset over them; the destination blend is for
// what draws with the device's states as they stand (models, line models). The frame's
// RenderBeforePass and RenderPass give D3DBLEND_BLENDFACTOR: with the blend factor left at
// its default, white, the destination is kept whole and such draws add light (the glowing
// line lattices of the opening and the test scenes). The stage's Render gives
// D3DBLEND_INVSRCALPHA for its 3D pass.
void VRKTSetPassStates(IDirect3DDevice9* device, D3DBLEND destBlend);

// The shaders a model can name (the enemy list's third field), by the numbers the name
// table gives them; none for any other name.
enum VRKTShaderKind {
    VRKTShaderNone = 0,
    VRKTShaderModel = 1,     // MODEL
    VRKTShaderModelMap = 2,  // MODEL_MAP: normal-mapped, the list's texture as its normals
    VRKTShaderBG = 3,        // BG
    VRKTShaderBGMap = 4,     // BG_MAP: normal-mapped
    VRKTShaderBoss = 5,      // BOSS: normal-mapped, and it is given the enemy's time
};
extern const char* const VRKTSoundFiles[VRKT_SOUND_COUNT + 1];  // ends with an empty name

// The one process-wide lock: the loader thread and the main thread take turns under it.
void VRKTInitLock();
void VRKTDeleteLock();

class CVRKT : public CMirqWindowBase {
public:
    CVRKT();
    ~CVRKT() override;

    // The one application of the process, for the records that scripts construct.
    static CVRKT* GetApplication();

    bool Init(bool fullScreen);
    bool Release();

    LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int Update() override;
    int Render() override;
    void Lock() override;
    void Unlock() override;
    // How often the calling thread holds the lock, and leaving it down to such a count.
    static int GetLockDepth();
    void UnlockTo(int depth);
    virtual int ReloadScripts();

    // Scene switching.
    void SetNextScene(int32_t id);
    void SetNextSceneDelayed(int32_t id, int32_t frames);
    void ChangeScene();
    bool IsLoading() const { return m_loading.load(std::memory_order_acquire); }
    void SetLoading(bool flag) { m_loading.store(flag, std::memory_order_release); }
    bool IsLoadFinished() const { return m_loadFinished.load(std::memory_order_acquire); }
    void SetLoadFinished(bool flag) { m_loadFinished.store(flag, std::memory_order_release); }
    static DWORD WINAPI LoaderThread(LPVOID app);
    // Makes the scene of an id; virtual so that tests can put their own scenes in. Defined by
    // the scene table (VRKTSceneTable.cpp), where the application reaches the gameplay.
    virtual CVRKTSceneBase* CreateScene(int32_t id);

    // The frame pipeline. Input is virtual so that a test can feed its own button words.
    // Each step returns 1 (BeginRender 0 without a graphic), and no caller reads it: the
    // steps keep the int of the window base's Update and Render, which the message loop
    // ignores as well. A step without its engine object skips that part, which is no error
    // to report.
    virtual int ReadInput();
    int UpdateScene();
    int UpdateSceneAfter();
    int BeginRender();
    int EndRender();
    int RenderBeforePass();
    int RenderPass();
    int RenderAfterPass();
    int PostProcessPass();
    int RenderLayoutPass();
    // Runs one pass; nothing when that pass is already running (a script inside it).
    void RunPass(VRKTPass pass);
    void StartFadeIn(int32_t frames);
    void StartFadeOut(int32_t frames);
    void StartWhiteOut(int32_t frames);
    void StartWhiteIn(int32_t frames);
    void SetBlurState(int32_t frames, float amount, int32_t alpha);
    int CallReloadScripts();
    static VRKTShaderKind GetShaderKind(const char* name);
    CMirqShaderCore* FindShader(const char* name);
    // Loads the picture that the slot table (VRKTSpriteSlots.h) gives the owner for the slot;
    // 1 when it loaded, 0 without a sprite or such a row, or when it did not (the sprite logs why).
    int ReadPicture(int32_t slot, VRKTSlotOwner owner);
    void LoadScripts();

    // What the fade and flash show this frame.
    uint32_t GetFadeColor() const;
    uint32_t GetWhiteColor() const;

    CMirqGraphic* GetGraphic() const { return m_graphic; }
    CMirqSprite* GetSprite() const { return m_sprite; }
    CMirqSound* GetSound() const { return m_sound; }
    CMirqInput* GetInput() const { return m_input; }
    CMirqList* GetShaderList() const { return m_shaderList; }
    ID3DXFont* GetTextFont() const { return m_textFont; }
    CVRKTSceneBase* GetScene() const { return m_scene; }
    CMirqRandom* GetRandom() { return &m_random; }
    uint32_t GetButtons() const { return m_buttons; }
    uint32_t GetPreviousButtons() const { return m_previousButtons; }
    void SetButtons(uint32_t buttons) { m_buttons = buttons; }
    void SetPreviousButtons(uint32_t buttons) { m_previousButtons = buttons; }
    const uint8_t* GetKeyState() const { return m_keyState; }
    const uint8_t* GetPreviousKeyState() const { return m_previousKeyState; }
    VRKTSettings& GetSettings() { return m_settings; }
    // Whether the shaders were set up at start. Fixed for the run: a SHADER changed on the
    // title reaches the ini and takes effect at the next start.
    bool IsShaderOn() const { return m_shaderOn; }
    CMirqRenderTargetPair* GetRenderTargetPair() const { return m_renderTargets; }
    CMirqLight* GetLight() const { return m_light; }
    CMirqScript* GetScript() const { return m_script; }
    CMirqEffect* GetEffect() const { return m_effect; }
    CMirqBgmPlayer* GetBgm() const { return m_bgm; }
    CMirqFrameTimer* GetFrameTimer() const { return m_frameTimer; }
    IDirect3DSurface9* GetRenderTargetSurface() const { return m_renderTarget; }
    CVRKTLoading* GetLoadingScreen() const { return m_loadingScreen; }
    const MirqJoyState& GetJoyState() const { return m_joyState; }
    // The largest button count over all joysticks, 0 without one.
    virtual int GetJoyButtonCount() const;
    int32_t GetStartTime() const { return m_startTime; }
    void SetStartTime(int32_t frame) { m_startTime = frame; }
    int32_t GetShotUnit() const { return m_shotUnit; }
    void SetShotUnit(int32_t unit) { m_shotUnit = unit; }
    int32_t GetCurrentSceneId() const { return m_currentSceneId; }
    int32_t GetNextSceneId() const { return m_nextSceneId; }
    int32_t GetPendingSceneId() const { return m_pendingSceneId; }
    int32_t GetFadeCounter() const { return m_fadeCounter; }
    int32_t GetBlurFrames() const { return m_blurFrames; }
    bool IsDelayedSwitch() const { return m_delayedSwitch != 0; }
    int64_t GetScore() const { return m_score; }
    void SetScore(int64_t score) { m_score = score; }
    int64_t GetDestroyedEnemies() const { return m_destroyedEnemies; }
    void SetDestroyedEnemies(int64_t count) { m_destroyedEnemies = count; }
    int32_t GetEnemyBullets() const { return m_enemyBullets; }
    void SetEnemyBullets(int32_t count) { m_enemyBullets = count; }
    int32_t GetItemsCollected() const { return m_itemsCollected; }
    void SetItemsCollected(int32_t count) { m_itemsCollected = count; }

protected:
    // Debug key L in the stage: the ship gets six lives.
    void RefillShipLife();
    void EndThreadedLoad();
    void EndDelayedSwitch();
    void WaitForLoader();
    void DeleteSceneForExit();
    void DeleteLoadingScreen();
    // Loads the current scene on this thread. An exception ends the load as a failed one:
    // logged, the lock the load took left, the scene kept with whatever it made.
    void LoadScene();
    void SetUpShaders();
    void DrawDebugTexts();

    CMirqGraphic* m_graphic;
    CMirqSprite* m_sprite;
    CMirqSound* m_sound;
    CMirqInput* m_input;
    CMirqList* m_shaderList;
    ID3DXFont* m_textFont;
    CVRKTSceneBase* m_scene;
    CMirqRandom m_random;
    uint32_t m_buttons;
    uint32_t m_previousButtons;
    uint8_t m_keyState[256];
    uint8_t m_previousKeyState[256];
    VRKTSettings m_settings;
    bool m_shaderOn;
    int64_t m_score;
    int64_t m_destroyedEnemies;
    int32_t m_enemyBullets;
    int32_t m_itemsCollected;
    CMirqShaderEnv* m_modelMapShader;
    CMirqShaderEnv* m_bgMapShader;
    CMirqShaderBase* m_modelShader;
    CMirqShaderBase* m_bgShader;
    CMirqShaderPost* m_postShader;
    CMirqRenderTargetPair* m_renderTargets;
    CMirqLight* m_light;
    CMirqScript* m_script;
    CMirqEffect* m_effect;
    CMirqBgmPlayer* m_bgm;
    int32_t m_startTime;
    int32_t m_shotUnit;
    CVRKTLoading* m_loadingScreen;
    IDirect3DSurface9* m_renderTarget;
    int32_t m_blurFrames;
    float m_blurAmount;
    int32_t m_blurAlpha;
    int32_t m_currentSceneId;
    int32_t m_nextSceneId;
    int32_t m_pendingSceneId;
    MirqJoyState m_joyState;
    MirqJoyState m_previousJoyState;
    CMirqFrameTimer* m_frameTimer;
    int32_t m_fadeCounter;
    int32_t m_fadeLength;
    uint8_t m_fadeIn;
    uint8_t m_fadeOut;
    uint8_t m_delayedSwitch;
    int32_t m_whiteInCounter;
    int32_t m_whiteInLength;
    int32_t m_whiteOutCounter;
    int32_t m_whiteOutLength;
    std::atomic<bool> m_loading;
    std::atomic<bool> m_loadFinished;
    HANDLE m_loaderThread;
    DWORD m_loaderThreadId;
    CVRKTMainScript* m_mainScript;
    bool m_passRunning[VRKTPassCount];
};
