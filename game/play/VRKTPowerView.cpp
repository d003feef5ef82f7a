/*
 * Keeps a fixed array of popup entries. Add activates a free entry at a screen point with a unit
 * drift, and SetNewValues later gives the new entries the frame's multiplier. Update moves each
 * entry by its drift every frame and retires it at VRKT_POWER_LIFE, and Render draws each entry as
 * "x" plus its value, in the look VRKTPowerLookAt gives for its age.
 */
#include "VRKTPowerView.h"

#include "MirqGraphic.h"
#include "MirqSprite.h"
#include "VRKT.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace {

const D3DCOLOR kColor = 0xFFEEEEEE;
const float kAdvance = 16.0f;
const int32_t kFadeAge = 110;

} // namespace

VRKTPowerLook VRKTPowerLookAt(int32_t age)
{
    VRKTPowerLook look = { 1.0f, 1.0f, 255 };
    // Applies only to ages 110 to 119, and at 110 the look is still unchanged, so it is
    // continuous. At age 115 the scales are 0.5 and 3.5 and the alpha is 127.
    if (age >= kFadeAge) {
        // The last ten frames: narrower, taller and fainter.
        look.scaleX = (VRKT_POWER_LIFE - age) / 10.0f;
        look.scaleY = (age - 108) / 2.0f;
        look.alpha = static_cast<uint32_t>((VRKT_POWER_LIFE - age) * 255 / 10);
    }
    return look;
}

CVRKTPowerView::CVRKTPowerView(CVRKT* app) : CVRKTSceneBase(app, 0), m_popups(nullptr), m_count(0)
{
}

CVRKTPowerView::~CVRKTPowerView()
{
    CVRKTPowerView::Release();
}

int CVRKTPowerView::Alloc(int count)
{
    // A count of zero or less keeps the current array and returns -1. A failed allocation leaves
    // no entries but still returns 0.
    if (count <= 0) {
        return -1;
    }
    Release();
    m_popups = new (std::nothrow) VRKTPowerPopup[count]();
    m_count = m_popups ? count : 0;
    return 0;
}

int CVRKTPowerView::Release()
{
    delete[] m_popups;
    m_popups = nullptr;
    m_count = 0;
    return 0;
}

const VRKTPowerPopup* CVRKTPowerView::GetPopup(int index) const
{
    return index >= 0 && index < m_count ? &m_popups[index] : nullptr;
}

int CVRKTPowerView::Add(float x, float y)
{
    for (int i = 0; i < m_count; ++i) {
        VRKTPowerPopup& p = m_popups[i];
        if (p.active) {
            continue;
        }
        p.age = 0;
        p.position[0] = x;
        p.position[1] = y;
        p.active = 1;
        p.value = 0;
        float a = x - 400.0f;
        float b = y - 300.0f;
        float theta = std::atan2(b, a);
        // Near the centre the number moves away from it, elsewhere towards it.
        float sign = a * a + b * b < 10000.0f ? 1.0f : -1.0f;
        p.drift[0] = sign * std::cos(theta);
        p.drift[1] = sign * std::sin(theta);
        return i;
    }
    return -1;
}

void CVRKTPowerView::SetNewValues(int multiplier)
{
    for (int i = 0; i < m_count; ++i) {
        // Only values that are still zero are filled, so each number keeps the first multiplier it
        // gets. A multiplier of 0 leaves the value open for the next frame.
        if (m_popups[i].active && m_popups[i].value == 0) {
            m_popups[i].value = multiplier;
        }
    }
}

int CVRKTPowerView::Update()
{
    for (int i = 0; i < m_count; ++i) {
        VRKTPowerPopup& p = m_popups[i];
        if (!p.active) {
            continue;
        }
        ++p.age;
        // An entry is retired without a last move, so the last age at which it is drawn is 119.
        if (p.age >= VRKT_POWER_LIFE) {
            p.active = 0;
        } else {
            p.position[0] += p.drift[0];
            p.position[1] += p.drift[1];
        }
    }
    return 0;
}

int CVRKTPowerView::Render()
{
    CMirqSprite* sprite = m_app ? m_app->GetSprite() : nullptr;
    if (!sprite) {
        return 0;
    }
    for (int i = 0; i < m_count; ++i) {
        const VRKTPowerPopup& p = m_popups[i];
        if (!p.active) {
            continue;
        }
        VRKTPowerLook look = VRKTPowerLookAt(p.age);
        char text[16];
        std::snprintf(text, sizeof(text), "x%d", static_cast<int>(p.value));
        sprite->DrawString(VRKTSlotFont, p.position[0], p.position[1], look.scaleX, look.scaleY, 0.0f, text, kColor,
                           MirqBlendAlphaConstAlpha, look.alpha, kAdvance, MirqTextAlignLeft);
    }
    return 0;
}
