/*
 * Runs the debug menu: a column of items moved by up and down, each edited with left, right and
 * the shot button, drawn as text over a turning outline cube. Init copies the joystick buttons and
 * the start time from the application, Update reads the button word, finds the new presses and
 * passes both held and pressed bits to DoItem, and Release writes the choices back. Some items
 * change once per press, others on every frame a button is held. RenderAfter puts each value on
 * the row of its item.
 */
#include "VRKTTestTerminal.h"

#include "MirqGraphic.h"
#include "MirqLineModel.h"
#include "MirqSprite.h"
#include "MirqText.h"
#include "VRKT.h"
#include "VRKTButtonBits.h"
#include "VRKTTestScene.h"

#include <cstdio>

const char* const VRKTTerminalItems[VRKT_TERMINAL_ITEMS] = {
    "スタート",   "開始シーン", "ショット選択", "レーザー選択",       "ソード選択", "ショットキー",
    "レーザーキー", "ソードキー", "ポーズキー",   "開始タイム",         "フェードインアウト", "ブラー",
    "画面遷移",   "モノクロ",   "フラッシュ",   "終了",
};

const char* const VRKTTerminalScenes[VRKT_TERMINAL_SCENES] = {
    "サークルロゴ", "オープニング", "タイトル", "ゲーム", "リプレイ", "体験版終了", "ゲームオーバー",
};

const char* const VRKTShotUnitNames[VRKT_SHOT_UNITS] = { "Rapid", "Charge", "Laser" };

namespace {

const D3DCOLOR kWhite = 0xFFFFFFFF;
const D3DCOLOR kGrey = 0xFF777777;

// Indices into VRKTTerminalItems that DoItem acts on. Items 3, 4, 12, 13 and 15 reach the default
// branch, outside 5 to 8, and change nothing.
enum Item {
    ItemStart = 0,
    ItemScene = 1,
    ItemShotUnit = 2,
    ItemShotKey = 5,
    ItemPauseKey = 8,
    ItemStartTime = 9,
    ItemFade = 10,
    ItemBlur = 11,
    ItemFlash = 14,
};

// Wraps a single step past either end: with count 7, 7 becomes 0 and -1 becomes 6. Only values
// within one count of the range come back into it.
int Wrap(int value, int count)
{
    if (value >= count) {
        value -= count;
    } else if (value < 0) {
        value += count;
    }
    return value;
}

void Text(ID3DXFont* font, const char* text, LONG left, LONG top, LONG right, LONG bottom, D3DCOLOR color)
{
    RECT rect = { left, top, right, bottom };
    MirqDrawText(font, text, &rect, DT_WORDBREAK, color);
}

} // namespace

// Each of the 3 axes gets 7*7 lines running from index 0 to index 6, which u maps to -300 and 300.
// That gives 147 full-length lines and 294 vertices; unlike VRKTLatticeVertices, the lines are not
// split at the inner points.
std::vector<MirqVertex3D> VRKTTerminalLattice()
{
    std::vector<MirqVertex3D> points;
    points.reserve(294);
    auto u = [](int v) { return static_cast<float>((v - 3) * 100); };
    auto add = [&](float x, float y, float z) { points.push_back(VRKTLatticeVertex(x, y, z, VRKT_GRID_COLOR)); };
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < 7; ++i) {
            for (int j = 0; j < 7; ++j) {
                for (int k : { 0, 6 }) {
                    if (axis == 0) {
                        add(u(i), u(j), u(k));
                    } else if (axis == 1) {
                        add(u(i), u(k), u(j));
                    } else {
                        add(u(k), u(i), u(j));
                    }
                }
            }
        }
    }
    return points;
}

CVRKTTestTerminal::CVRKTTestTerminal(CVRKT* app)
    : CVRKTSceneBase(app, 0), m_cursor(0), m_shotUnit(0), m_startScene(0), m_startTime(0), m_fade(0),
      m_blurFrames(0), m_blurScale(100), m_flash(0), m_shotButton(0), m_laserButton(0), m_swordButton(0),
      m_pauseButton(0), m_lattice(nullptr)
{
}

// action & 3 keeps the index among the four fields: 0 shot, 1 laser, 2 sword, 3 pause.
int* CVRKTTestTerminal::ButtonField(int action)
{
    int32_t* fields[4] = { &m_shotButton, &m_laserButton, &m_swordButton, &m_pauseButton };
    return fields[action & 3];
}

const int* CVRKTTestTerminal::ButtonField(int action) const
{
    // Reuses the non-const lookup; nothing is changed through it.
    return const_cast<CVRKTTestTerminal*>(this)->ButtonField(action);
}

int CVRKTTestTerminal::Init()
{
    const VRKTSettings& s = m_app->GetSettings();
    m_shotButton = s.Shot;
    m_laserButton = s.Laser;
    m_swordButton = s.Sword;
    m_pauseButton = s.Pause;
    m_startTime = m_app->GetStartTime();
    m_fade = 0;
    m_blurFrames = 0;
    m_blurScale = 100;
    // The old lattice is freed first, so calling Init again replaces it.
    delete m_lattice;
    m_lattice = VRKTMakeLattice(m_app->GetGraphic(), VRKTTerminalLattice());
    return 0;
}

int CVRKTTestTerminal::Release()
{
    // The buttons are written back only when a joystick reports buttons; the start time and the
    // shot unit are always written.
    if (m_app->GetJoyButtonCount() > 0) {
        VRKTSettings& s = m_app->GetSettings();
        s.Shot = m_shotButton;
        s.Laser = m_laserButton;
        s.Sword = m_swordButton;
        s.Pause = m_pauseButton;
    }
    m_app->SetStartTime(m_startTime);
    m_app->SetShotUnit(m_shotUnit);
    delete m_lattice;
    m_lattice = nullptr;
    return 0;
}

int CVRKTTestTerminal::Update()
{
    ++Timer;
    ++Sequence;
    if (m_lattice) {
        D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
        D3DXVECTOR3 one(1.0f, 1.0f, 1.0f);
        m_lattice->AddInstance(&origin, &one, &origin, 0xFFFFFFFF);
    }
    uint32_t held = m_app->GetButtons();
    // Bits that are down now but were not in the previous frame, so a press counts once.
    uint32_t pressed = held & ~m_app->GetPreviousButtons();
    if (pressed & VRKTButtonDown) {
        // The cursor wraps: down from 15 goes to 0, and up from 0 goes to 15.
        m_cursor = m_cursor + 1 >= VRKT_TERMINAL_ITEMS ? 0 : m_cursor + 1;
    }
    if (pressed & VRKTButtonUp) {
        m_cursor = m_cursor - 1 < 0 ? VRKT_TERMINAL_ITEMS - 1 : m_cursor - 1;
    }
    DoItem(held, pressed);
    return 0;
}

void CVRKTTestTerminal::DoItem(uint32_t held, uint32_t pressed)
{
    bool rightPressed = (pressed & VRKTButtonRight) != 0;
    bool leftPressed = (pressed & VRKTButtonLeft) != 0;
    bool rightHeld = (held & VRKTButtonRight) != 0;
    bool leftHeld = (held & VRKTButtonLeft) != 0;
    bool shotHeld = (held & VRKTButtonShot) != 0;
    switch (m_cursor) {
    case ItemStart:
        if (pressed & VRKTButtonShot) {
            m_app->SetNextScene(m_startScene);
        }
        break;
    case ItemScene:
        if (rightPressed) {
            m_startScene = Wrap(m_startScene + 1, VRKT_TERMINAL_SCENES);
        }
        if (leftPressed) {
            m_startScene = Wrap(m_startScene - 1, VRKT_TERMINAL_SCENES);
        }
        break;
    case ItemShotUnit:
        if (rightPressed) {
            m_shotUnit = Wrap(m_shotUnit + 1, VRKT_SHOT_UNITS);
        }
        if (leftPressed) {
            m_shotUnit = Wrap(m_shotUnit - 1, VRKT_SHOT_UNITS);
        }
        break;
    case ItemStartTime: {
        // Left shift at exactly 0x80 makes the step 100 instead of 10. The step applies on every
        // frame the button is held, and the start time stops at 0.
        int step = m_app->GetKeyState()[DIK_LSHIFT] == 0x80 ? 100 : 10;
        if (rightHeld) {
            m_startTime += step;
        }
        if (leftHeld) {
            m_startTime -= step;
            if (m_startTime < 0) {
                m_startTime = 0;
            }
        }
        break;
    }
    // m_fade is signed: positive fades in over m_fade frames, negative fades out over -m_fade, and
    // zero starts nothing. Holding shot starts it again on every frame.
    case ItemFade:
        if (rightHeld) {
            ++m_fade;
        }
        if (leftHeld) {
            --m_fade;
        }
        if (shotHeld) {
            if (m_fade > 0) {
                m_app->StartFadeIn(m_fade);
            } else if (m_fade < 0) {
                m_app->StartFadeOut(-m_fade);
            }
        }
        break;
    case ItemBlur: {
        // With laser held the scale is edited instead of the frame count; it is kept in
        // hundredths, so 150 is passed as 1.5.
        int32_t& value = (held & VRKTButtonLaser) ? m_blurScale : m_blurFrames;
        if (rightHeld) {
            ++value;
        }
        if (leftHeld && value > 0) {
            --value;
        }
        if (shotHeld) {
            m_app->SetBlurState(m_blurFrames, m_blurScale / 100.0f, VRKT_BLUR_ALPHA);
        }
        break;
    }
    case ItemFlash:
        if (rightHeld) {
            ++m_flash;
        }
        if (leftHeld && m_flash > 0) {
            --m_flash;
        }
        // The white in and the white out get the same length; 0 starts neither.
        if (shotHeld && m_flash > 0) {
            m_app->StartWhiteIn(m_flash);
            m_app->StartWhiteOut(m_flash);
        }
        break;
    default:
        // Items 5 to 8 map to ButtonField 0 to 3, and the chosen button number wraps over the
        // joystick's button count.
        if (m_cursor >= ItemShotKey && m_cursor <= ItemPauseKey) {
            int count = m_app->GetJoyButtonCount();
            int* button = ButtonField(m_cursor - ItemShotKey);
            if (rightPressed) {
                *button = Wrap(*button + 1, count);
            }
            if (leftPressed) {
                *button = Wrap(*button - 1, count);
            }
        }
        break;
    }
}

int CVRKTTestTerminal::Render()
{
    VRKTRenderCircling(m_app->GetGraphic(), m_app->GetRenderTargetSurface(), m_lattice, Timer);
    return 0;
}

int CVRKTTestTerminal::RenderAfter()
{
    ID3DXFont* font = m_app->GetTextFont();
    if (!font) {
        return 0;
    }
    for (int i = 0; i < VRKT_TERMINAL_ITEMS; ++i) {
        Text(font, VRKTTerminalItems[i], 100, 100 + 24 * i, 500, 500, i == m_cursor ? kWhite : kGrey);
    }
    // Rows are 24 apart from 100, so each value sits on its item: the scene at 124 (item 1), the
    // shot units at 148 (item 2), the keys at 100+24*(i+5), the start time at 316 (item 9), the
    // fade at 340 (10), the blur at 364 (11) and the flash at 436 (14).
    Text(font, VRKTTerminalScenes[m_startScene], 300, 124, 500, 400, kWhite);
    for (int i = 0; i < VRKT_SHOT_UNITS; ++i) {
        Text(font, VRKTShotUnitNames[i], 300 + 60 * i, 148, 500, 400, i == m_shotUnit ? kWhite : kGrey);
    }
    int count = m_app->GetJoyButtonCount();
    char text[64];
    // One number for each joystick button on each of the four key rows, with the assigned one in
    // white; nothing is drawn when there are no buttons.
    for (int i = 0; i < 4; ++i) {
        for (int s = 0; s < count; ++s) {
            std::snprintf(text, sizeof(text), "%d", s);
            Text(font, text, 300 + 32 * s, 100 + 24 * (i + 5), 700, 400, s == GetButton(i) ? kWhite : kGrey);
        }
    }
    std::snprintf(text, sizeof(text), "%d", m_startTime);
    Text(font, text, 300, 316, 700, 500, kWhite);
    if (m_fade != 0) {
        // The sign picks the label, and the size is printed.
        std::snprintf(text, sizeof(text), m_fade > 0 ? "FadeIn %d" : "FadeOut %d", m_fade > 0 ? m_fade : -m_fade);
        Text(font, text, 300, 340, 700, 500, kWhite);
    }
    std::snprintf(text, sizeof(text), "時間：%d  拡縮率：%5.2f", m_blurFrames, m_blurScale / 100.0f);
    Text(font, text, 300, 364, 700, 500, kWhite);
    std::snprintf(text, sizeof(text), "時間：%d", m_flash);
    Text(font, text, 300, 436, 700, 500, kWhite);
    return 0;
}
