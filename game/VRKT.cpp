/*
 * Brings the application up and tears it down. Init builds the engine objects in dependency order,
 * starting with the graphic device, reading the settings already stored in m_settings. It then
 * loads sounds, fonts, shaders, scripts and effects and queues the first scene. Release waits for
 * the loader thread and frees everything, with the objects that use the device released ahead of
 * the device. A process-wide critical section with a per-thread depth count lets the loader thread
 * and the main thread take turns, and lets a load cut short unwind to a known depth. The window
 * procedure forwards to a previous procedure when one is set, and otherwise handles painting and
 * the Escape exit.
 */
#include "VRKT.h"

#include "MirqBgmPlayer.h"
#include "MirqDirectory.h"
#include "MirqEffect.h"
#include "MirqFrameTimer.h"
#include "MirqGraphic.h"
#include "MirqLight.h"
#include "MirqList.h"
#include "MirqLog.h"
#include "MirqLogCodes.h"
#include "MirqRenderTargetPair.h"
#include "MirqScript.h"
#include "MirqShader.h"
#include "MirqSound.h"
#include "MirqSprite.h"
#include "VRKTDeleteAndClear.h"
#include "VRKTLoading.h"
#include "VRKTMainScript.h"
#include "VRKTSceneBase.h"
#include "VRKTScriptBinding.h"
#include "../resources/resource.h"

#include <cstring>
#include <ctime>

// A sound's id is its index here, not the number in its file name: Init loads entries until the
// first empty name, so the ids run from 0 to 20.
const char* const VRKTSoundFiles[VRKT_SOUND_COUNT + 1] = {
    ".\\se\\00_decide.wav",    ".\\se\\01_move.wav",     ".\\se\\02_shot.wav",
    ".\\se\\03_shothit.wav",   ".\\se\\06_lockon.wav",   ".\\se\\07_homing.wav",
    ".\\se\\08_hominghit.wav", ".\\se\\10_cut.wav",      ".\\se\\14_emshot.wav",
    ".\\se\\16_clush.wav",     ".\\se\\17_bomb00.wav",   ".\\se\\18_bomb01.wav",
    ".\\se\\19_bomb02.wav",    ".\\se\\20_bomb03.wav",   ".\\se\\23_warning.wav",
    ".\\se\\24_getitem.wav",   ".\\se\\25_return.wav",   ".\\se\\30_continue.wav",
    ".\\se\\31_extend.wav",    ".\\se\\32_MissionAccomplished.wav", ".\\se\\33_MissionComplete.wav",
    "",
};

namespace {

CRITICAL_SECTION g_lock;
// Lock and Unlock do nothing while this is false, which covers the time before VRKTInitLock and
// after VRKTDeleteLock.
bool g_lockReady;
// How often the running thread holds the lock, so that a load an exception cut short can
// leave it.
thread_local int t_lockDepth;
// Set by the constructor and cleared by the destructor only while it still points at that object.
CVRKT* g_application;

// Registers one font resource of type "RT_FONT" for this process.
bool RegisterFontResource(HINSTANCE instance, int id)
{
    // The type is the string "RT_FONT", looked up by name rather than as a numeric resource type,
    // in the neutral language.
    HRSRC info = FindResourceExA(instance, "RT_FONT", MAKEINTRESOURCEA(id), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    if (!info) {
        return false;
    }
    HGLOBAL data = LoadResource(instance, info);
    void* bytes = data ? LockResource(data) : nullptr;
    DWORD size = SizeofResource(instance, info);
    // A resource that is missing, cannot be locked or has size zero counts as a failure, and
    // nothing is registered.
    if (!bytes || size == 0) {
        return false;
    }
    DWORD fonts = 0;
    // The fonts become private to this process; the count of fonts added is not used.
    return AddFontMemResourceEx(bytes, size, nullptr, &fonts) != nullptr;
}

} // namespace

void VRKTInitLock()
{
    InitializeCriticalSection(&g_lock);
    g_lockReady = true;
}

void VRKTDeleteLock()
{
    // Deleting only when the lock is ready makes a second call, or a call without VRKTInitLock, do
    // nothing.
    if (g_lockReady) {
        DeleteCriticalSection(&g_lock);
        g_lockReady = false;
    }
}

CVRKT::CVRKT()
    : m_graphic(nullptr), m_sprite(nullptr), m_sound(nullptr), m_input(nullptr), m_shaderList(nullptr),
      m_textFont(nullptr), m_scene(nullptr), m_buttons(0), m_previousButtons(0), m_shaderOn(false), m_score(0),
      m_destroyedEnemies(0), m_enemyBullets(0), m_itemsCollected(0), m_modelMapShader(nullptr),
      m_bgMapShader(nullptr), m_modelShader(nullptr), m_bgShader(nullptr), m_postShader(nullptr),
      m_renderTargets(nullptr), m_light(nullptr), m_script(nullptr), m_effect(nullptr), m_bgm(nullptr),
      m_startTime(0), m_shotUnit(0), m_loadingScreen(nullptr), m_renderTarget(nullptr), m_blurFrames(0),
      m_blurAmount(0.0f), m_blurAlpha(0), m_currentSceneId(VRKTSceneNone), m_nextSceneId(VRKTSceneNone),
      m_pendingSceneId(VRKTSceneNone), m_frameTimer(nullptr), m_fadeCounter(0), m_fadeLength(0), m_fadeIn(0),
      m_fadeOut(0), m_delayedSwitch(0), m_whiteInCounter(0), m_whiteInLength(0), m_whiteOutCounter(0),
      m_whiteOutLength(0), m_loading(false), m_loadFinished(false), m_loaderThread(nullptr),
      m_loaderThreadId(0), m_mainScript(nullptr)
{
    std::memset(m_keyState, 0, sizeof(m_keyState));
    std::memset(m_previousKeyState, 0, sizeof(m_previousKeyState));
    // The settings start all zero, so they must be filled in before Init, which reads Fsaa, Se,
    // Shader, Music and Debug from them. Left at zero, Init would run with the shaders off and the
    // sound volume at 0.
    std::memset(&m_settings, 0, sizeof(m_settings));
    std::memset(&m_joyState, 0, sizeof(m_joyState));
    std::memset(&m_previousJoyState, 0, sizeof(m_previousJoyState));
    std::memset(m_passRunning, 0, sizeof(m_passRunning));
    g_application = this;
}

CVRKT::~CVRKT()
{
    if (g_application == this) {
        g_application = nullptr;
    }
}

CVRKT* CVRKT::GetApplication()
{
    return g_application;
}

bool CVRKT::Init(bool fullScreen)
{
    // The device comes first because the sprite, light, render targets, shaders and effects are
    // all built on it. Any failure returns false and leaves the objects made so far in their
    // members.
    m_graphic = new CMirqGraphic(this);
    if (!m_graphic->Initialize(fullScreen ? 1 : 0, m_settings.Fsaa, this, false)) {
        return false;
    }

    m_sprite = new CMirqSprite(this, m_graphic);
    m_sprite->InitTextre(VRKT_SPRITE_SLOTS);
    m_sprite->InitVertexSprite(VRKT_SPRITE_QUADS);
    m_sprite->InitVertexPlane(400);
    m_sprite->InitVertexBufferNoTex(1000);

    m_sound = new CMirqSound();
    m_sound->Initialize(m_window);
    for (int i = 0; VRKTSoundFiles[i][0] != '\0'; ++i) {
        m_sound->LoadWave(i, VRKTSoundFiles[i]);
    }
    // Maps the 0 to 15 setting onto 0 to 127: Se 15 gives 127, Se 8 gives 8*127/15 = 67.
    m_sound->SetVolume(m_settings.Se * 127 / 15);

    m_input = new CMirqInput();
    m_input->Initialize(m_instance, m_window);

    if (!RegisterFontResource(m_instance, IDI_VRKTFONT)) {
        MirqLogWrite("Err :フォント1を読み込みに失敗しました。");
        return false;
    }
    MirqLogWrite("Info:フォント1を読み込みました。");
    if (!RegisterFontResource(m_instance, IDI_CINEFONT)) {
        MirqLogWrite("Err :フォント2を読み込みに失敗しました。");
        return false;
    }
    MirqLogWrite("Info:フォント2を読み込みました。");

    // The fonts must be registered before this step, because the text font is created here by
    // family name at 9 by 12.
    if (m_sprite->CreateFont("しねきゃぷしょん", 9, 12, &m_textFont) != 1) {
        MirqLogCode(MIRQ_CODE_FONT_CREATE_FAILED, nullptr, nullptr);
        return false;
    }
    ReadPicture(VRKTSlotFont, VRKTSlotOwnerApplication);

    m_light = new CMirqLight(m_graphic);
    m_light->Create(2);

    m_renderTargets = new CMirqRenderTargetPair(m_graphic, m_sprite);
    m_renderTargets->Create(static_cast<int>(m_width), static_cast<int>(m_height));

    const D3DPRESENT_PARAMETERS* params = m_graphic->GetPresentParameters();
    // The surface takes the back buffer's format and multisampling, so it matches what is
    // presented; it is created non-lockable.
    HRESULT hr = m_graphic->GetDevice()->CreateRenderTarget(m_width, m_height, params->BackBufferFormat,
                                                           params->MultiSampleType, params->MultiSampleQuality,
                                                           FALSE, &m_renderTarget, nullptr);
    if (FAILED(hr)) {
        // Kept null on failure, so Release passes a null interface to MirqReleaseInterface.
        m_renderTarget = nullptr;
        MirqLogCode(MIRQ_CODE_MESSAGE, nullptr, "レンダーターゲットの生成に失敗しました。");
        return false;
    }

    m_random.SetSeed(static_cast<uint32_t>(std::time(nullptr)));

    // Zeroing the current and previous input again makes the first frame start with no keys or
    // buttons held.
    std::memset(m_keyState, 0, sizeof(m_keyState));
    std::memset(m_previousKeyState, 0, sizeof(m_previousKeyState));
    m_buttons = m_previousButtons = 0;
    std::memset(&m_joyState, 0, sizeof(m_joyState));
    std::memset(&m_previousJoyState, 0, sizeof(m_previousJoyState));

    m_frameTimer = new CMirqFrameTimer(60);
    // The list must exist before SetUpShaders, which adds into it.
    m_shaderList = new CMirqList();
    m_shaderOn = m_settings.Shader != 0;
    if (m_shaderOn) {
        SetUpShaders();
    }

    LoadScripts();

    m_bgm = new CMirqBgmPlayer();
    // Music 15 gives full volume 1.0, and 0 gives silence.
    m_bgm->SetVolume(m_settings.Music / 15.0f);

    m_effect = new CMirqEffect(m_graphic, &m_random);
    {
        CMirqDirectoryScope folder(".\\effect");
        if (folder.IsEntered()) {
            m_effect->Load(800, "effect.ctrl");
        }
    }

    m_fadeIn = 1;
    m_fadeOut = 0;
    m_delayedSwitch = 0;
    // The first scene starts with a fade-in whose counter and length are both 60.
    m_fadeLength = m_fadeCounter = 60;

    m_score = m_destroyedEnemies = 0;
    m_enemyBullets = m_itemsCollected = 0;
    m_blurFrames = 0;
    m_blurAmount = 0.0f;

    m_currentSceneId = VRKTSceneNone;
    // The current id is None, so the next id chosen here is the first scene requested: the
    // terminal when Debug is 1, otherwise the logo.
    m_nextSceneId = m_settings.Debug == 1 ? VRKTSceneTerminal : VRKTSceneLogo;

    m_mainScript = new CVRKTMainScript(this);
    // LoadScripts has just run, so the main script record finds the "script_sys" module in the new
    // script object.
    m_mainScript->SetModuleSlot(m_script ? m_script->FindScript("script_sys") : -1);

    ReadPicture(VRKTSlotWhite, VRKTSlotOwnerApplication);

    m_loadingScreen = nullptr;
    SetLoading(false);
    SetLoadFinished(false);
    return true;
}

void CVRKT::SetUpShaders()
{
    // Every shader object is created even when the folder cannot be entered; only the file reads
    // depend on it. Both plain shaders read model.fx. The post shader is neither read nor listed
    // here, so the list holds four names, matching VRKTShaderKind's first four.
    CMirqDirectoryScope folder(m_settings.ShaderDebug != 0 ? ".\\fx_debug" : ".\\fx");
    m_modelMapShader = new CMirqShaderEnv(m_graphic);
    m_modelShader = new CMirqShaderBase(m_graphic);
    m_bgMapShader = new CMirqShaderEnv(m_graphic);
    m_bgShader = new CMirqShaderBase(m_graphic);
    m_postShader = new CMirqShaderPost(m_graphic);
    if (folder.IsEntered()) {
        m_modelMapShader->ReadShaderFile(".\\normalmap_model.fx", "BasicTech");
        m_modelShader->ReadShaderFile(".\\model.fx", "BasicTech");
        m_bgMapShader->ReadShaderFile(".\\normalmap_bg.fx", "BasicTech");
        m_bgShader->ReadShaderFile(".\\model.fx", "BasicTech");
    }
    m_shaderList->Add("MODEL", m_modelShader);
    m_shaderList->Add("MODEL_MAP", m_modelMapShader);
    m_shaderList->Add("BG", m_bgShader);
    m_shaderList->Add("BG_MAP", m_bgMapShader);
}

// Every compiled module gets the four class names; its top level ran before them.
static void DefineClassNames(CMirqScript* script, VRKTClassNameOrder order)
{
    xtal::Runtime* runtime = script->GetRuntime();
    if (!runtime) {
        return;
    }
    // A null module is skipped, and without a runtime nothing is defined.
    for (int i = 0; i < script->GetCount(); ++i) {
        xtal::Handle module = script->GetScript(i);
        if (module) {
            VRKTDefineClassNames(*runtime, module, order);
        }
    }
}

// Without its folder the list is as missing as without its file.
static void LogScriptListMissing()
{
    MirqLogCode(MIRQ_CODE_SCRIPT_LIST_MISSING, "CVRKT::LoadScripts", ".\\data\\script01.txt");
}

void CVRKT::LoadScripts()
{
    // LoadScripts replaces the script object with a fresh one, while ReloadScripts reloads the
    // list into the existing object.
    VRKTDeleteAndClear(m_script);
    m_script = new CMirqScript();
    CMirqDirectoryScope folder(".\\data");
    if (folder.IsEntered()) {
        m_script->LoadScriptList("script01.txt");
        DefineClassNames(m_script, VRKTClassNamesLoad);
    } else {
        LogScriptListMissing();
    }
}

int CVRKT::ReloadScripts()
{
    if (m_script) {
        CMirqDirectoryScope folder(".\\data");
        if (folder.IsEntered()) {
            m_script->LoadScriptList("script01.txt");
            DefineClassNames(m_script, VRKTClassNamesReload);
        } else {
            LogScriptListMissing();
        }
    }
    if (m_scene) {
        // The scene is told about the reload even when the script object is missing or the folder
        // could not be entered.
        m_scene->OnScriptReload();
    }
    return 0;
}

int CVRKT::CallReloadScripts()
{
    ReloadScripts();
    return 1;
}

void CVRKT::WaitForLoader()
{
    // The scene being loaded and the engine objects it uses stay alive until the loader ends.
    if (m_loaderThread) {
        // Blocks the calling thread until the loader ends; with no thread this does nothing. The
        // handle is closed and cleared so a second call also does nothing.
        WaitForSingleObject(m_loaderThread, INFINITE);
        CloseHandle(m_loaderThread);
        m_loaderThread = nullptr;
    }
}

void CVRKT::DeleteSceneForExit()
{
    // The loader may still be working on m_scene, so it must finish before the scene is deleted.
    WaitForLoader();
    VRKTDeleteAndClear(m_scene);
    DeleteLoadingScreen();
    SetLoading(false);
    SetLoadFinished(false);
}

void CVRKT::DeleteLoadingScreen()
{
    if (m_loadingScreen) {
        m_loadingScreen->Release();
        delete m_loadingScreen;
        m_loadingScreen = nullptr;
    }
}

bool CVRKT::Release()
{
    // Waits first, because the loader thread may use any of the objects below.
    WaitForLoader();
    if (m_bgm) {
        m_bgm->Pause();
        m_bgm->Stop();
    }
    if (m_script) {
        // The scripts are cleared here, while the scene and engine they may refer to still exist;
        // the script object itself is deleted only after the device.
        m_script->Clear();
    }
    VRKTDeleteAndClear(m_bgm);
    VRKTDeleteAndClear(m_shaderList);
    VRKTDeleteAndClear(m_renderTargets);
    VRKTDeleteAndClear(m_modelMapShader);
    VRKTDeleteAndClear(m_modelShader);
    VRKTDeleteAndClear(m_bgMapShader);
    VRKTDeleteAndClear(m_bgShader);
    VRKTDeleteAndClear(m_postShader);
    DeleteSceneForExit();
    MirqReleaseInterface(m_textFont);
    // The effect system, the light set and the render-target surface hold device objects:
    // they go before the device.
    VRKTDeleteAndClear(m_effect);
    VRKTDeleteAndClear(m_light);
    MirqReleaseInterface(m_renderTarget);
    VRKTDeleteAndClear(m_sound);
    VRKTDeleteAndClear(m_input);
    VRKTDeleteAndClear(m_sprite);
    VRKTDeleteAndClear(m_graphic);
    VRKTDeleteAndClear(m_script);
    VRKTDeleteAndClear(m_frameTimer);
    VRKTDeleteAndClear(m_mainScript);
    return true;
}

void CVRKT::Lock()
{
    if (g_lockReady) {
        EnterCriticalSection(&g_lock);
        // The depth rises only after the lock is held, and Unlock lowers it before leaving, so the
        // count never exceeds the real hold count.
        ++t_lockDepth;
    }
}

void CVRKT::Unlock()
{
    if (g_lockReady) {
        --t_lockDepth;
        LeaveCriticalSection(&g_lock);
    }
}

int CVRKT::GetLockDepth()
{
    return t_lockDepth;
}

void CVRKT::UnlockTo(int depth)
{
    // From depth 3, UnlockTo(1) calls Unlock twice.
    while (t_lockDepth > depth) {
        Unlock();
    }
}

LRESULT CVRKT::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_previousProc) {
        // Once a previous procedure is set, every message goes to it and none of the handling
        // below runs.
        return CallWindowProcA(m_previousProc, window, message, wParam, lParam);
    }
    if (m_isDialog) {
        return 0;
    }
    switch (message) {
    case WM_PAINT:
        // Validating ends the WM_PAINT requests, because drawing happens in the frame loop
        // instead.
        ValidateRect(window, nullptr);
        break;
    case WM_KEYUP:
        if (wParam == VK_ESCAPE) {
            // Clearing both ids before deleting keeps any later frame from switching to a new
            // scene. The message still falls through to DefWindowProcA after the window is
            // destroyed.
            m_nextSceneId = m_currentSceneId = VRKTSceneNone;
            DeleteSceneForExit();
            DestroyWindow(window);
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
