/*
 * Runs the title through the script module found for "script_title". Before each script method the
 * scene's state is copied into the script data record, and only after Update are the changes
 * copied back. Load fills the title's picture slots and restarts the title music under the
 * application lock. The scene id is the menu page, and SetSceneID keeps one cursor per page in two
 * arrays of VRKT_TITLE_PAGES entries; a page change made by the script also calls the script's
 * Initialize again.
 */
#include "VRKTTitle.h"

#include "MirqBgmPlayer.h"
#include "MirqEffect.h"
#include "MirqScript.h"
#include "MirqText.h"
#include "VRKT.h"
#include "VRKTLockScope.h"
#include "VRKTScriptBinding.h"
#include "VRKTScriptData.h"

#include <cstdio>

namespace {

const int kBottomEffect = 15;

bool IsPage(int32_t page)
{
    return page >= 0 && page < VRKT_TITLE_PAGES;
}

} // namespace

CVRKTTitle::CVRKTTitle(CVRKT* app, int32_t sceneId)
    : CVRKTSceneBase(app, sceneId), m_inputShot(0), m_inputLaser(0), m_inputSword(0), m_inputPause(0),
      m_cursors(nullptr), m_savedCursors(nullptr), m_scriptData(nullptr)
{
}

int CVRKTTitle::Init()
{
    CVRKTSceneBase::Init();
    // Release frees the arrays and script data of any earlier Init; the new cursor arrays start at
    // zero.
    Release();
    m_cursors = new int32_t[VRKT_TITLE_PAGES]();
    m_savedCursors = new int32_t[VRKT_TITLE_PAGES]();
    const VRKTSettings& s = m_app->GetSettings();
    m_inputShot = s.Shot;
    m_inputLaser = s.Laser;
    m_inputSword = s.Sword;
    m_inputPause = s.Pause;
    m_scriptData = new CVRKTScriptData(m_app);
    // Initialize runs once the module slot is set, before the first Update.
    m_scriptData->SetModuleSlot(VRKTFindSceneModule(m_app, "script_title", "Update", "タイトル"));
    VRKTCallScript(m_app, m_scriptData->GetModuleSlot(), "Initialize");
    return 0;
}

int CVRKTTitle::Load()
{
    {
        // The lock is taken separately for the pictures and for the music.
        CVRKTLockScope lock(m_app);
        // The title's rows of the slot table; its script draws them by their numbers.
        for (const VRKTSlotUse& use : VRKTSpriteSlotTable) {
            if (use.owner == VRKTSlotOwnerTitle) {
                LoadPicture(use.slot, VRKTSlotOwnerTitle);
            }
        }
    }
    {
        CVRKTLockScope lock(m_app);
        if (CMirqBgmPlayer* bgm = m_app->GetBgm()) {
            bgm->Stop();
            bgm->Play(".\\bgm\\title.ogg");
            bgm->Resume();
        }
    }
    return 0;
}

int CVRKTTitle::Release()
{
    delete[] m_cursors;
    m_cursors = nullptr;
    delete[] m_savedCursors;
    m_savedCursors = nullptr;
    delete m_scriptData;
    m_scriptData = nullptr;
    return 0;
}

int CVRKTTitle::Update()
{
    // Saturating adds keep a long stay from wrapping the counters.
    Timer = VRKTAddSaturated(Timer, 1);
    Sequence = VRKTAddSaturated(Sequence, 1);
    CMirqRandom* random = m_app->GetRandom();
    // One particle of effect 15 each frame, at a random x and at a y of 650 plus a random draw.
    float x = static_cast<float>(random->RandomInt(1000) - 200);
    float y = static_cast<float>(random->RandomInt(50) + 650);
    if (m_app->GetEffect()) {
        m_app->GetEffect()->Spawn(kBottomEffect, x, y, -1, 0.0f);
    }
    if (m_scriptData) {
        // Export and then Import around the call: the script's Update sees the current buttons,
        // counters, page and cursor, and its changes to them come back. The render calls only
        // export, so their changes are not read back.
        ExportScriptData();
        VRKTCallScript(m_app, m_scriptData, "Update");
        ImportScriptData();
        // A page the script sets outside 0 to 15 is ignored, and the next Export writes the
        // current page back over it.
        if (m_scriptData->SceneID != m_sceneId && IsPage(m_scriptData->SceneID)) {
            SetSceneID(m_scriptData->SceneID);
            VRKTCallScript(m_app, m_scriptData->GetModuleSlot(), "Initialize");
        }
    }
    return 0;
}

int CVRKTTitle::Render()
{
    if (m_scriptData) {
        ExportScriptData();
        VRKTCallScript(m_app, m_scriptData, "Render");
    }
    return 0;
}

int CVRKTTitle::RenderAfter()
{
    if (m_scriptData) {
        ExportScriptData();
        VRKTCallScript(m_app, m_scriptData, "RenderAfter");
    }
    return 0;
}

int CVRKTTitle::PostProcess()
{
    if (m_scriptData) {
        ExportScriptData();
        VRKTCallScript(m_app, m_scriptData, "PostProcess");
    }
    // In debug mode the current page's cursor number is drawn near the top left.
    if (m_app->GetSettings().Debug != 0 && m_app->GetTextFont()) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(GetCursor(m_sceneId)));
        RECT rect = { 0, 32, 400, 100 };
        MirqDrawText(m_app->GetTextFont(), text, &rect, DT_WORDBREAK, 0xFFFFFFFF);
    }
    return 0;
}

int CVRKTTitle::OnScriptReload()
{
    if (m_scriptData) {
        VRKTCallScript(m_app, m_scriptData->GetModuleSlot(), "Initialize");
    }
    return 0;
}

void CVRKTTitle::SetSceneID(int32_t page)
{
    // Example: on page 0 with cursor 3, moving to page 2 saves 3 into m_savedCursors[0] and
    // restores page 2's saved cursor; Sequence restarts at 0.
    if (!IsPage(page) || !IsPage(m_sceneId) || !m_cursors) {
        return;
    }
    m_savedCursors[m_sceneId] = m_cursors[m_sceneId];
    m_sceneId = page;
    Sequence = 0;
    m_cursors[m_sceneId] = m_savedCursors[m_sceneId];
}

int32_t CVRKTTitle::GetCursor(int32_t page) const
{
    // 0 for a page out of range or before Init has made the arrays.
    return m_cursors && IsPage(page) ? m_cursors[page] : 0;
}

void CVRKTTitle::ExportScriptData()
{
    CVRKTScriptData* d = m_scriptData;
    d->joykey = static_cast<int32_t>(m_app->GetButtons());
    d->joykeyBefore = static_cast<int32_t>(m_app->GetPreviousButtons());
    d->Timer = Timer;
    d->Sequence = Sequence;
    d->SceneID = m_sceneId;
    d->Cursor = GetCursor(m_sceneId);
    d->InputShot = m_inputShot;
    d->InputLaser = m_inputLaser;
    d->InputSword = m_inputSword;
    d->InputPause = m_inputPause;
    d->ExportSettings(m_app->GetSettings());
}

void CVRKTTitle::ImportScriptData()
{
    CVRKTScriptData* d = m_scriptData;
    m_inputShot = d->InputShot;
    m_inputLaser = d->InputLaser;
    m_inputSword = d->InputSword;
    m_inputPause = d->InputPause;
    Timer = d->Timer;
    Sequence = d->Sequence;
    if (m_cursors && IsPage(m_sceneId)) {
        m_cursors[m_sceneId] = d->Cursor;
    }
    d->ImportSettings(m_app->GetSettings());
}
