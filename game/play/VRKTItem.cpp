/*
 * Runs the pickup items of a stage in a fixed array from Create, each record free, falling or
 * drawn towards the player's ship. Spawn fills the first free record. Update applies gravity,
 * moves and projects each item, frees it once it leaves the field vertically and bounces it off
 * the sides. UpdateAfter uses the ship's screen position from the stage to switch items inside the
 * magnet radius to flying straight at the ship, and collects items within 4 pixels of it. Render
 * draws the shared model once per item, and RenderAfter draws the magnet ring from the radius the
 * last UpdateAfter stored.
 */
#include "VRKTItem.h"

#include "MirqDirectory.h"
#include "MirqGraphic.h"
#include "MirqModel.h"
#include "MirqPi.h"
#include "MirqSprite.h"
#include "VRKT.h"
#include "VRKTMyShip.h"
#include "VRKTPlayField.h"
#include "VRKTScriptServices.h"
#include "VRKTStage.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Item code rounds pi as the scenes do.
const float kGravity = 0.02f;
const float kFlySpeed = 3.0f;
const int kSoundItem = 15;
const int kEffectItem = 6;
const int kEffectPiece = 24;
const int kPieceType = 1;
const D3DCOLOR kPieceColor = 0xFFE72F2A;
const D3DCOLOR kItemColor = 0xFF44CC88;
const float kLeaveMargin = 100.0f;  // above and below the play field
const float kBounceInset = 10.0f;   // inside its sides

} // namespace

bool VRKTItemInField(const float* screen)
{
    // Only the vertical range is tested, 100 above and below the play field; the sides are left to
    // the bounce in Update.
    return screen[1] >= VRKTPlayField.top - kLeaveMargin && screen[1] <= VRKTPlayField.bottom + kLeaveMargin;
}

float VRKTItemMagnetRadius(int power, int powerMax)
{
    // Worked: power 0 gives 32 pixels, full power gives 256, and half power gives 144.
    return static_cast<float>(power * 224) / static_cast<float>(powerMax) + 32.0f;
}

CVRKTItem::CVRKTItem(CVRKT* app, int32_t sceneId)
    : CVRKTSceneBase(app, sceneId), m_model(nullptr), m_records(nullptr), m_count(0), m_magnetRadius(0.0f)
{
}

CVRKTItem::~CVRKTItem()
{
    CVRKTItem::Release();
}

int CVRKTItem::Create(int count)
{
    // A count of 0 or less returns -1 and keeps any existing pool. A failed allocation returns -2,
    // after the old pool and model have already been released.
    if (count <= 0) {
        return -1;
    }
    Release();
    Timer = 0;
    Sequence = 0;
    m_records = new (std::nothrow) VRKTItemRecord[count]();
    if (!m_records) {
        return -2;
    }
    m_count = count;
    // The model is created in every case, but item.x is loaded only when the folder scope reports
    // it was entered.
    CMirqDirectoryScope folder(".\\graphics_org");
    m_model = new CMirqModel(m_app, m_app ? m_app->GetGraphic() : nullptr);
    if (folder.IsEntered()) {
        m_model->LoadModelFile("item.x");
    }
    return 0;
}

int CVRKTItem::Release()
{
    delete[] m_records;
    m_records = nullptr;
    m_count = 0;
    delete m_model;
    m_model = nullptr;
    return 0;
}

VRKTItemRecord* CVRKTItem::GetRecord(int index)
{
    return index >= 0 && index < m_count ? &m_records[index] : nullptr;
}

CVRKTStage* CVRKTItem::Stage() const
{
    return m_app ? dynamic_cast<CVRKTStage*>(m_app->GetScene()) : nullptr;
}

void CVRKTItem::Spawn(const D3DXVECTOR3* position, float angle, int type)
{
    if (!position) {
        return;
    }
    for (int i = 0; i < m_count; ++i) {
        VRKTItemRecord& r = m_records[i];
        if (r.state != VRKTItemFree) {
            continue;
        }
        // Zeroed so that spin, screen and velocity y start at 0; the velocity is a unit vector in
        // the x-z plane from angle. When no record is free, the item is dropped.
        std::memset(&r, 0, sizeof(r));
        r.position[0] = position->x;
        r.position[1] = position->y;
        r.position[2] = position->z;
        float a = angle / 180.0f * MIRQ_PI_ROUNDED;
        r.velocity[0] = std::cos(a);
        r.velocity[2] = std::sin(a);
        r.state = VRKTItemFalling;
        r.type = type;
        return;
    }
}

int CVRKTItem::Update()
{
    ++Timer;
    ++Sequence;
    const D3DXMATRIX* view = VRKTStageView(Stage());
    for (int i = 0; i < m_count; ++i) {
        VRKTItemRecord& r = m_records[i];
        if (r.state == VRKTItemFree) {
            continue;
        }
        ++r.spin;
        // Gravity adds to z every frame, and screen y grows towards +z, so items sink down the
        // screen. A drawn item still gets this on top of the velocity UpdateAfter set.
        r.velocity[2] += kGravity;
        for (int k = 0; k < 3; ++k) {
            r.position[k] += r.velocity[k];
        }
        D3DXVECTOR3 at(r.position[0], r.position[1], r.position[2]);
        ProjectToScreen(r.screen, &at, view);
        if (!VRKTItemInField(r.screen)) {
            r.state = VRKTItemFree;
        }
        // Turned again every frame the item is still outside.
        if (r.screen[0] < VRKTPlayField.left + kBounceInset || r.screen[0] > VRKTPlayField.right - kBounceInset) {
            r.velocity[0] = -r.velocity[0];
        }
    }
    return 0;
}

int CVRKTItem::UpdateAfter()
{
    CVRKTStage* stage = Stage();
    CVRKTMyShip* ship = stage ? stage->GetMyShip() : nullptr;
    if (!ship) {
        return 0;
    }
    const float* s = stage->GetMyShipScreenPos();
    m_magnetRadius = VRKTItemMagnetRadius(ship->GetPower(), ship->GetPowerMax());
    float r2 = m_magnetRadius * m_magnetRadius;
    for (int i = 0; i < m_count; ++i) {
        VRKTItemRecord& r = m_records[i];
        if (r.state == VRKTItemFree) {
            continue;
        }
        float dx = r.screen[0] - s[0];
        float dy = r.screen[1] - s[1];
        float d2 = dx * dx + dy * dy;
        // The test is strict, so an item exactly on the ring edge keeps falling. Once drawn, an
        // item never goes back to falling.
        if (r.state == VRKTItemFalling && r2 > d2) {
            r.state = VRKTItemDrawn;
        }
        if (r.state == VRKTItemDrawn) {
            // Straight at the ship: screen x grows towards world -x, screen y towards +z.
            float a = std::atan2(dy, -dx);
            // Worked: an item 30 pixels right of the ship (dx 30, dy 0) gives a of pi, so velocity
            // x is +3 and z about 0, which moves it left on screen.
            r.velocity[0] = -kFlySpeed * std::cos(a);
            r.velocity[2] = -kFlySpeed * std::sin(a);
        }
        // Collection needs a squared distance below 16, that is 4 pixels, and applies to falling
        // items too. Each pickup adds 16 to the sword gauge and counts as collected; a type 1
        // piece also adds an extend piece and shows its own effect.
        if (d2 < 16.0f) {
            r.state = VRKTItemFree;
            VRKTPlaySound(m_app, kSoundItem);
            int effect = kEffectItem;
            if (r.type == kPieceType) {
                ship->AddExtendPiece(1);
                effect = kEffectPiece;
            }
            m_app->SetItemsCollected(m_app->GetItemsCollected() + 1);
            ship->AddSwordGauge(16);
            VRKTSpawnShipEffect(m_app, effect, r.screen[0], r.screen[1]);
        }
    }
    return 0;
}

int CVRKTItem::Render()
{
    CMirqGraphic* graphic = m_app ? m_app->GetGraphic() : nullptr;
    if (!graphic || !m_model) {
        return 0;
    }
    const D3DXVECTOR3 scale(0.1f, 0.1f, 0.1f);
    for (int i = 0; i < m_count; ++i) {
        const VRKTItemRecord& r = m_records[i];
        if (r.state == VRKTItemFree) {
            continue;
        }
        D3DXVECTOR3 at(r.position[0], r.position[1], r.position[2]);
        // Spin counts updates, so the turn grows by 5 on x and 3 on z each update.
        D3DXVECTOR3 turn(5.0f * static_cast<float>(r.spin), 0.0f, 3.0f * static_cast<float>(r.spin));
        MakeWorldMatrix(m_model->GetWorld(), &at, &scale, &turn);
        // Pieces and other items share one model and differ only in the texture factor colour. The
        // mode is reset to diffuse after the loop so later drawing is not tinted.
        graphic->SetColorFactorMode(MirqColorTextureFactor, r.type == kPieceType ? kPieceColor : kItemColor);
        m_model->UpdateFrame();
        m_model->Render(nullptr);
    }
    graphic->SetColorFactorMode(MirqColorTextureDiffuse, 0);
    return 0;
}

int CVRKTItem::RenderAfter()
{
    CVRKTStage* stage = Stage();
    CMirqSprite* sprite = m_app ? m_app->GetSprite() : nullptr;
    if (!stage || !sprite) {
        return 0;
    }
    // A half ring: 32 pairs over 0 to 174.375 degrees, turning 2 degrees an update.
    float points[128];
    // m_magnetRadius holds the value from the last UpdateAfter, which is 0 before the first one;
    // the 128 floats hold 64 points.
    VRKTRingPoints(points, stage->GetMyShipScreenPos(), m_magnetRadius, 360.0f / 64.0f,
                   2.0f * static_cast<float>(Sequence));
    sprite->DrawClosedStrip(VRKTSlotRing, 64, points, 0.0f, 0.5f, 1.0f, 1.0f, MirqBlendAddConstAlpha, 255, 0xFFFFFFFF);
    return 0;
}
