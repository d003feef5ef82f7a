// The application's frame: effects counted down, input, scene switches, the scene's
// update and the five render passes.
#include "VRKT.h"

#include "MirqEffect.h"
#include "MirqFrameTimer.h"
#include "MirqGraphic.h"
#include "MirqList.h"
#include "MirqLog.h"
#include "MirqRenderTargetPair.h"
#include "MirqSprite.h"
#include "MirqText.h"
#include "VRKTButtonBits.h"
#include "VRKTLoading.h"
#include "VRKTLockScope.h"
#include "VRKTPlayField.h"
#include "VRKTSceneBase.h"
#include "VRKTScreenEffects.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// The stage scenes show the play field 50 pixels left of the middle, at the half-pixel
// centres that the whole screen has at 399.5.
const float kFieldShownX = (VRKTPlayField.left + VRKTPlayField.right) / 2.0f - 50.5f;

// The pad display's character for a button: 'o' while it is held, 'x' while it is not.
char Mark(bool on)
{
    return on ? 'o' : 'x';
}

// Marks a pass as running for its length.
class PassScope {
public:
    // The flag is set on entry and cleared on every exit from the scope, so RunPass can see that a
    // pass is already on the stack and refuse to start it again.
    explicit PassScope(bool& running) : m_running(running) { m_running = true; }
    ~PassScope() { m_running = false; }

private:
    bool& m_running;
};

// The back buffer as a bitmap in ".\SShot", named by the local time; the folder must exist.
void SaveScreenShot(CMirqGraphic* graphic)
{
    graphic->SetRenderTarget(0, nullptr);
    char dir[MAX_PATH];
    // GetCurrentDirectoryA returns 0 on failure and the needed size when the buffer is too small,
    // so in both cases no shot is taken.
    DWORD n = GetCurrentDirectoryA(sizeof(dir), dir);
    if (n == 0 || n >= sizeof(dir)) {
        return;
    }
    std::time_t now = std::time(nullptr);
    std::tm* t = std::localtime(&now);
    char path[MAX_PATH + 64];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets; each field is zero-padded, so
    // 14 hours 5 minutes 9 seconds ends the name in "140509", and snprintf truncates a path that
    // is too long.
    std::snprintf(path, sizeof(path), "%s\\SShot\\VRKT_%04d%02d%02d%02d%02d%02d.bmp", dir, t->tm_year + 1900,
                  t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec);
    graphic->GetScreenShot(path, MirqScreenShotBmp);
}

} // namespace

void CVRKT::StartFadeIn(int32_t frames)
{
    // Fade in and fade out share m_fadeCounter and m_fadeLength with the delayed switch; Update
    // counts down only one of them per frame, fade out first, then fade in, then the switch.
    m_fadeLength = m_fadeCounter = frames;
    m_fadeIn = 1;
}

void CVRKT::StartFadeOut(int32_t frames)
{
    m_fadeLength = m_fadeCounter = frames;
    m_fadeOut = 1;
}

void CVRKT::StartWhiteOut(int32_t frames)
{
    // White-out and white-in keep separate counters, but Update counts white-in down only once
    // white-out has reached 0, so starting both plays the rise to white and then the fall.
    m_whiteOutCounter = m_whiteOutLength = frames;
}

void CVRKT::StartWhiteIn(int32_t frames)
{
    m_whiteInCounter = m_whiteInLength = frames;
}

// PostProcessPass draws the blur for this many frames and counts it down there; amount and alpha
// go unchanged to the render target pair's Draw.
void CVRKT::SetBlurState(int32_t frames, float amount, int32_t alpha)
{
    m_blurFrames = frames;
    m_blurAmount = amount;
    m_blurAlpha = alpha;
}

uint32_t CVRKT::GetFadeColor() const
{
    // The colour is derived from the same flags and countdown that Update advances, so it changes
    // frame by frame with the fade.
    return VRKTFadeColor(m_fadeOut != 0, m_fadeIn != 0, m_delayedSwitch != 0, m_fadeCounter, m_fadeLength);
}

uint32_t CVRKT::GetWhiteColor() const
{
    return VRKTWhiteColor(m_whiteOutCounter, m_whiteOutLength, m_whiteInCounter, m_whiteInLength);
}

// Exact, case-sensitive match against the five names; null or any other name gives VRKTShaderNone.
VRKTShaderKind CVRKT::GetShaderKind(const char* name)
{
    static const struct {
        const char* name;
        VRKTShaderKind kind;
    } kNames[] = {
        { "MODEL", VRKTShaderModel }, { "MODEL_MAP", VRKTShaderModelMap }, { "BG", VRKTShaderBG },
        { "BG_MAP", VRKTShaderBGMap }, { "BOSS", VRKTShaderBoss },
    };
    if (!name) {
        return VRKTShaderNone;
    }
    for (const auto& n : kNames) {
        if (std::strcmp(name, n.name) == 0) {
            return n.kind;
        }
    }
    return VRKTShaderNone;
}

CMirqShaderCore* CVRKT::FindShader(const char* name)
{
    // Only the five known names are looked up, so any other name returns null even if the list
    // holds an entry by that name.
    if (GetShaderKind(name) == VRKTShaderNone || !m_shaderList) {
        return nullptr;
    }
    return static_cast<CMirqShaderCore*>(m_shaderList->Find(name));
}

int CVRKT::ReadPicture(int32_t slot, VRKTSlotOwner owner)
{
    // An empty path, meaning the slot table gives this owner nothing for the slot, returns 0
    // without reading, as does a missing sprite manager; otherwise 1 only when ReadGraphicEx
    // answers exactly 1.
    std::string path = VRKTSlotPicturePath(slot, owner);
    if (!m_sprite || path.empty()) {
        return 0;
    }
    return m_sprite->ReadGraphicEx(slot, path.c_str()) == 1 ? 1 : 0;
}

// Runs when a delayed switch's countdown ends: the pending id becomes the next id, the effects and
// blur are cleared, and a 20-frame fade in starts on the shared counter.
void CVRKT::EndDelayedSwitch()
{
    if (m_settings.Debug == 1) {
        char line[96];
        std::snprintf(line, sizeof(line), "シーン遷移準備：%d→%d", m_nextSceneId, m_pendingSceneId);
        MirqLogWrite(line);
    }
    m_delayedSwitch = 0;
    // ChangeScene, called later in this same Update unless a load is running, makes the switch to
    // this id.
    m_nextSceneId = m_pendingSceneId;
    if (m_effect) {
        m_effect->ClearAll();
    }
    SetBlurState(0, 0.0f, VRKT_BLUR_ALPHA);
    StartFadeIn(20);
}

// Order of a frame's update: the flash and fade counters tick even while loading; then either the
// loading screen updates with input frozen, or input is read, any pending switch is made, and the
// scene is updated.
int CVRKT::Update()
{
    bool loading = IsLoading();
    // A threaded load's frame holds the lock throughout.
    CVRKTLockScope lock(this, loading);
    if (m_whiteOutCounter > 0) {
        --m_whiteOutCounter;
    } else if (m_whiteInCounter > 0) {
        --m_whiteInCounter;
    }
    if (m_fadeOut) {
        if (--m_fadeCounter <= 0) {
            m_fadeOut = 0;
        }
    } else if (m_fadeIn) {
        if (--m_fadeCounter <= 0) {
            m_fadeIn = 0;
        }
    } else if (m_delayedSwitch) {
        if (--m_fadeCounter <= 0) {
            EndDelayedSwitch();
        }
    }
    if (loading) {
        // No input is read while a load runs: a key held when it started stays held and
        // is not pressed again in every loading frame.
        std::memcpy(m_previousKeyState, m_keyState, sizeof(m_keyState));
        if (m_loadingScreen) {
            m_loadingScreen->Update();
        }
        return 1;
    }
    ReadInput();
    ChangeScene();
    // Checked again because ChangeScene may just have started a threaded load, and the new scene
    // must not update before its load ends.
    if (!IsLoading()) {
        UpdateScene();
        UpdateSceneAfter();
    }
    return 1;
}

int CVRKT::ReadInput()
{
    if (!m_input) {
        return 1;
    }
    // The previous state is saved first so that VRKTKeyPressed can find press edges; a null key
    // array from the input clears every key instead of keeping the last one.
    std::memcpy(m_previousKeyState, m_keyState, sizeof(m_keyState));
    const uint8_t* keys = m_input->Update();
    if (keys) {
        std::memcpy(m_keyState, keys, sizeof(m_keyState));
    } else {
        std::memset(m_keyState, 0, sizeof(m_keyState));
    }
    m_previousButtons = m_buttons;
    m_buttons = VRKTKeyboardButtons(m_keyState);

    // 0x80 is the DirectInput down bit; these checks test the level, so they act on every frame
    // the key is held. F8 outside debug mode goes back to the title, with the current id cleared.
    if (m_keyState[DIK_F8] == 0x80) {
        m_currentSceneId = VRKTSceneNone;
        m_nextSceneId = m_settings.Debug == 1 ? VRKTSceneTerminal : VRKTSceneTitle;
    }
    if (m_settings.Debug == 1) {
        if (m_keyState[DIK_F5] == 0x80) {
            CallReloadScripts();
        }
        if (m_keyState[DIK_F8] == 0x80) {
            m_nextSceneId = VRKTSceneTerminal;
        }
        if (m_keyState[DIK_K] == 0x80 && m_scene) {
            m_scene->SetTimer(m_startTime);
            m_scene->SetSequence(m_startTime);
        }
        if (m_keyState[DIK_I] == 0x80 && m_scene) {
            m_scene->SetTimer(0);
            m_scene->SetSequence(0);
        }
        if (m_keyState[DIK_L] == 0x80 && m_currentSceneId == VRKTSceneStageRecord) {
            RefillShipLife();
        }
        // Keys 1 to 5 toggle the five debug pass switches on the press edge only, so holding a key
        // does not flip a switch each frame.
        static const int kPassKeys[VRKTPassSwitchCount] = { DIK_1, DIK_2, DIK_3, DIK_4, DIK_5 };
        for (int i = 0; i < VRKTPassSwitchCount; ++i) {
            if (VRKTKeyPressed(m_keyState, m_previousKeyState, kPassKeys[i])) {
                m_settings.PassSwitch[i] = !m_settings.PassSwitch[i];
            }
        }
    }
    // Joystick buttons are OR-ed into the keyboard's, so either device can hold a button;
    // m_previousButtons was saved before both were read.
    if (m_input->GetJoyCount() > 0) {
        m_previousJoyState = m_joyState;
        m_input->GetJoyButton(&m_joyState, MIRQ_INPUT_ALL_JOYSTICKS);
        m_buttons |= VRKTJoystickButtons(m_joyState, m_settings);
    }
    return 1;
}

int CVRKT::GetJoyButtonCount() const
{
    return m_input ? m_input->GetJoyButtonCount(MIRQ_INPUT_ALL_JOYSTICKS) : 0;
}

int CVRKT::UpdateScene()
{
    // Because of the && order, a missing scene also leaves the effects where they are.
    if (m_scene && m_scene->Update() == 0 && m_effect) {
        m_effect->Update();
    }
    return 1;
}

int CVRKT::UpdateSceneAfter()
{
    if (m_scene) {
        m_scene->UpdateAfter();
    }
    return 1;
}

int CVRKT::BeginRender()
{
    if (!m_graphic) {
        return 0;
    }
    m_graphic->RenderBegin();
    return 1;
}

int CVRKT::EndRender()
{
    if (m_graphic) {
        m_graphic->RenderEnd();
        // P pressed in this frame saves the frame drawn, before Present: with FSAA the swap
        // effect is discard, and the back buffer promises nothing after it.
        if (VRKTKeyPressed(m_keyState, m_previousKeyState, DIK_P)) {
            SaveScreenShot(m_graphic);
        }
        m_graphic->RenderPresent();
    }
    return 1;
}

// The passes run Before, Render, After, PostProcess, Layout. In debug mode the switches can skip
// Render, After and Layout, and the plain-composite switch replaces the post-process with a
// composite in a fixed colour, without fade, blur or the scene's post draw.
int CVRKT::Render()
{
    bool loading = IsLoading();
    // A threaded load's frame holds the lock throughout.
    CVRKTLockScope lock(this, loading);
    if (m_frameTimer) {
        m_frameTimer->Tick();
    }
    BeginRender();
    const uint8_t* pass = m_settings.PassSwitch;
    bool debug = m_settings.Debug == 1;
    RenderBeforePass();
    if (!debug || !pass[VRKTPassSkipRender]) {
        RenderPass();
    }
    if (!debug || !pass[VRKTPassSkipRenderAfter]) {
        RenderAfterPass();
    }
    if (debug && pass[VRKTPassPlainComposite]) {
        if (m_renderTargets) {
            m_renderTargets->Present(399.5f, 299.5f, m_renderTarget, 0x00FFFFFF);
        }
    } else {
        PostProcessPass();
    }
    if (!debug || !pass[VRKTPassSkipLayout]) {
        RenderLayoutPass();
    }
    EndRender();
    if (m_frameTimer) {
        m_frameTimer->CountFrame();
    }
    // Only a frame that began with a load running calls EndThreadedLoad, after presenting and
    // still under the lock taken at the top.
    if (loading) {
        EndThreadedLoad();
    }
    return 1;
}

// Stage 0 multiplies texture by vertex colour for both colour and alpha, blending takes source
// alpha, and filtering is linear; the callers pass D3DBLEND_BLENDFACTOR as the destination factor.
void VRKTSetPassStates(IDirect3DDevice9* d, D3DBLEND destBlend)
{
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, destBlend);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
}

int CVRKT::RenderBeforePass()
{
    // The pair is swapped every frame before m_renderTarget is bound and cleared to opaque black.
    PassScope scope(m_passRunning[VRKTPassBefore]);
    if (m_renderTargets) {
        m_renderTargets->Swap();
    }
    if (m_graphic) {
        m_graphic->SetRenderTarget(0, m_renderTarget);
        m_graphic->RenderClear(0xFF000000, 1.0f, 0);
        if (m_graphic->GetDevice()) {
            VRKTSetPassStates(m_graphic->GetDevice(), D3DBLEND_BLENDFACTOR);
        }
    }
    if (m_sprite) {
        m_sprite->ResetDrawCount();
    }
    // While loading, only the scene's RenderBefore is skipped; the target is still cleared and the
    // effects' frame still begins.
    if (!IsLoading() && m_scene) {
        m_scene->RenderBefore();
    }
    if (m_effect) {
        m_effect->BeginFrame();
    }
    return 1;
}

int CVRKT::RenderPass()
{
    PassScope scope(m_passRunning[VRKTPassRender]);
    if (m_graphic && m_graphic->GetDevice()) {
        VRKTSetPassStates(m_graphic->GetDevice(), D3DBLEND_BLENDFACTOR);
    }
    int result = 0;
    if (!IsLoading()) {
        // result starts at 0, so the effects are drawn with no scene and over the loading screen;
        // only a scene's nonzero Render keeps them from being drawn.
        result = m_scene ? m_scene->Render() : 0;
    } else if (m_loadingScreen) {
        m_loadingScreen->Render();
    }
    if (result == 0 && m_effect) {
        m_effect->Render();
    }
    return 1;
}

int CVRKT::RenderAfterPass()
{
    PassScope scope(m_passRunning[VRKTPassAfter]);
    if (!IsLoading() && m_scene) {
        m_scene->RenderAfter();
    }
    return 1;
}

int CVRKT::PostProcessPass()
{
    PassScope scope(m_passRunning[VRKTPassPostProcess]);
    uint32_t color = GetFadeColor();
    if (m_renderTargets) {
        // The blur counts down only in frames that run this pass, so it does not advance while the
        // debug plain composite replaces it.
        if (m_blurFrames > 0) {
            m_renderTargets->Draw(399.5f, 299.5f, m_blurAmount, m_blurAlpha);
            --m_blurFrames;
        }
        // The stage scenes composite only the play field rectangle, placed at kFieldShownX; every
        // other scene gets the whole target centred at 399.5, 299.5.
        if (m_currentSceneId == VRKTSceneStageRecord || m_currentSceneId == VRKTSceneStageReplay) {
            const VRKTScreenRect& f = VRKTPlayField;
            m_renderTargets->PresentRect(kFieldShownX, 299.5f, f.left, f.top, f.right, f.bottom, m_renderTarget, color);
        } else {
            m_renderTargets->Present(399.5f, 299.5f, m_renderTarget, color);
        }
    }
    // With no scene nothing is post-processed, not even the loading screen.
    if (m_scene) {
        if (!IsLoading()) {
            m_scene->PostProcess();
            if (m_effect) {
                m_effect->PostRender();
            }
        } else if (m_loadingScreen) {
            m_loadingScreen->PostProcess();
        }
    }
    return 1;
}

int CVRKT::RenderLayoutPass()
{
    PassScope scope(m_passRunning[VRKTPassLayout]);
    uint32_t white = GetWhiteColor();
    // A zero colour means no flash and skips the draw; otherwise the white slot is drawn
    // additively at the centre, scaled by 400 and 300.
    if (white != 0 && m_sprite) {
        m_sprite->Draw(VRKTSlotWhite, 399.5f, 299.5f, 400.0f, 300.0f, 0.0f, MirqBlendAddConstAlpha, 255, white);
    }
    // Returning here also leaves out the debug texts and the FPS line.
    if (!m_scene) {
        return 1;
    }
    if (!IsLoading()) {
        m_scene->RenderLayout();
    } else if (m_loadingScreen) {
        m_loadingScreen->RenderLayout();
    }
    if (m_textFont) {
        DrawDebugTexts();
    }
    return 1;
}

// Lets code outside the frame run one pass; out-of-range values are ignored, as is a pass whose
// scope is still open, so a pass cannot re-enter itself; any valid value not listed runs the
// layout pass.
void CVRKT::RunPass(VRKTPass pass)
{
    if (pass < 0 || pass >= VRKTPassCount || m_passRunning[pass]) {
        return;
    }
    switch (pass) {
    case VRKTPassBefore:
        RenderBeforePass();
        break;
    case VRKTPassRender:
        RenderPass();
        break;
    case VRKTPassAfter:
        RenderAfterPass();
        break;
    case VRKTPassPostProcess:
        PostProcessPass();
        break;
    default:
        RenderLayoutPass();
        break;
    }
}

void CVRKT::DrawDebugTexts()
{
    // The pad is drawn at the top right as a cross of o/x marks; the pass line at the top left
    // shows 'o' for each pass whose skip switch is clear.
    if (m_settings.Debug != 0) {
        uint32_t b = m_buttons;
        char pad[64];
        std::snprintf(pad, sizeof(pad), " %c\n%c %c   %c\n %c     %c %c %c\n", Mark(b & VRKTButtonUp),
                      Mark(b & VRKTButtonLeft), Mark(b & VRKTButtonRight), Mark(b & VRKTButtonZw),
                      Mark(b & VRKTButtonDown), Mark(b & VRKTButtonShot), Mark(b & VRKTButtonLaser),
                      Mark(b & VRKTButtonSword));
        RECT padRect = { 600, 0, 800, 200 };
        MirqDrawText(m_textFont, pad, &padRect, DT_WORDBREAK, 0xFFFFFFFF);
        const uint8_t* p = m_settings.PassSwitch;
        char passes[32];
        std::snprintf(passes, sizeof(passes), "B:%c R:%c A:%c P:%c L:%c", p[0] ? ' ' : 'o', p[1] ? ' ' : 'o',
                      p[2] ? ' ' : 'o', p[3] ? ' ' : 'o', p[4] ? ' ' : 'o');
        RECT passRect = { 0, 0, 200, 25 };
        MirqDrawText(m_textFont, passes, &passRect, 0, 0xFFFFFFFF);
    }
    // The FPS line is not tied to debug mode and shows only on frames the timer reports as due.
    if (m_frameTimer && m_frameTimer->IsFrameDue()) {
        char fps[32];
        std::snprintf(fps, sizeof(fps), "FPS:%d", m_frameTimer->GetFps());
        RECT fpsRect = { 0, 580, 200, 600 };
        MirqDrawText(m_textFont, fps, &fpsRect, 0, 0xFFFFFFFF);
    }
}
