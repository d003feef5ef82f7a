/*
 * Keeps a ring of m_steps frames of m_substeps blade samples each, indexed by Timer. Each
 * UpdateTrace writes one frame of samples while active, or clears the oldest frame while not, then
 * reprojects every live sample to the screen. UpdateAfter hits enemies at each live sample's tip,
 * base and midpoint, and HitTest checks a screen point against the same three points. RenderTrace
 * draws the ribbon newest first and the blade with a fading alpha. PostProcess clears m_active, so
 * the owner has to set it again every frame to keep the sword spinning.
 */
#include "VRKTSword.h"

#include "MirqDirectory.h"
#include "MirqGraphic.h"
#include "MirqModel.h"
#include "MirqPi.h"
#include "MirqSprite.h"
#include "VRKT.h"
#include "VRKTEnemyControl.h"
#include "VRKTMyShip.h"
#include "VRKTStage.h"

#include <cmath>
#include <new>

namespace {

// Damage per hit point; each live sample tries three points per UpdateAfter.
const int kDamage = 10;

// Halfway between tip and base on screen: tip (100, 50) and base (140, 70) give (120, 60).
void Midpoint(float* out, const VRKTSwordTraceEntry& e)
{
    out[0] = e.tipScreen[0] + (e.baseScreen[0] - e.tipScreen[0]) / 2.0f;
    out[1] = e.tipScreen[1] + (e.baseScreen[1] - e.tipScreen[1]) / 2.0f;
}

// Squared distances avoid a square root; the test is strict, so dx 3 and dy 4 against radius2 25
// gives 25, which misses.
bool Near(const float* a, const float* b, float radius2)
{
    float dx = a[0] - b[0];
    float dy = a[1] - b[1];
    return dx * dx + dy * dy < radius2;
}

} // namespace

CVRKTSword::CVRKTSword(CVRKT* app, CVRKTStage* stage, int steps, int substeps)
    : CVRKTObjBase(), m_swordApp(app), m_stage(stage), m_model(nullptr), m_active(0), m_swingAngle(0),
      m_fadeCount(0), m_radius(0), m_side(0), m_ringSize(0), m_steps(0), m_substeps(0), m_trace(nullptr)
{
    // The members are zeroed first, so the Release inside Setup deletes only nulls.
    Setup(steps, substeps);
}

CVRKTSword::~CVRKTSword()
{
    // Qualified, so this class's Release runs even from a subclass's destruction.
    CVRKTSword::Release();
}

int CVRKTSword::Setup(int steps, int substeps)
{
    Timer = 0;
    Sequence = 0;
    m_fadeCount = 0;
    m_swingAngle = 0;
    // A second Setup frees the previous model and ring before making new ones.
    Release();
    m_rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_scale = D3DXVECTOR3(0.2f, 0.2f, 0.2f);

    // The counts come first: a blade that does not load must not leave them at 0, which
    // every step of the trace divides by.
    bool counts = steps > 0 && substeps > 0;
    m_steps = counts ? steps : 0;
    m_substeps = counts ? substeps : 0;
    // For example, 8 steps of 4 substeps give 32 slots; a bad count gives 0 and no ring.
    m_ringSize = m_steps * m_substeps;
    m_side = 0;

    bool loaded = false;
    CMirqGraphic* graphic = m_swordApp ? m_swordApp->GetGraphic() : nullptr;
    // The model exists even when its file fails; drawing checks IsLoaded.
    m_model = new CMirqModel(m_swordApp, graphic);
    {
        CMirqDirectoryScope folder(".\\graphics_org");
        // The load runs only inside the folder; loaded stays false when the folder cannot be
        // entered.
        loaded = folder.IsEntered() && m_model->LoadModelFile("ken01.x") == 1;
    }
    if (m_swordApp) {
        m_swordApp->ReadPicture(VRKTSlotSwordTrace, VRKTSlotOwnerStage);
    }
    if (m_ringSize > 0) {
        // Value-initialised, so every slot starts inactive; a failed allocation gives null instead
        // of throwing.
        m_trace = new (std::nothrow) VRKTSwordTraceEntry[m_ringSize]();
    }
    // Without a ring, HasRing is false and the later methods do nothing beyond advancing Timer.
    if (!m_trace) {
        m_ringSize = 0;
        return 0;
    }
    return loaded ? m_ringSize : 0;
}

int CVRKTSword::Release()
{
    delete m_model;
    m_model = nullptr;
    delete[] m_trace;
    m_trace = nullptr;
    return 0;
}

const VRKTSwordTraceEntry* CVRKTSword::GetEntry(int slot) const
{
    return HasRing() && slot >= 0 && slot < m_ringSize ? &m_trace[slot] : nullptr;
}

int CVRKTSword::CountActive() const
{
    int n = 0;
    for (int i = 0; HasRing() && i < m_ringSize; ++i) {
        n += m_trace[i].active ? 1 : 0;
    }
    return n;
}

void CVRKTSword::ProjectEntry(VRKTSwordTraceEntry* e)
{
    CMirqGraphic* graphic = m_swordApp ? m_swordApp->GetGraphic() : nullptr;
    if (!graphic) {
        return;
    }
    const D3DXMATRIX* view = VRKTStageView(m_stage);
    D3DXVECTOR3 tip(e->tip[0], e->tip[1], e->tip[2]);
    D3DXVECTOR3 base(e->base[0], e->base[1], e->base[2]);
    D3DXVECTOR2 screen(0.0f, 0.0f);
    if (graphic->WorldToScreen(&screen, &tip, view) == 1) {
        e->tipScreen[0] = screen.x;
        e->tipScreen[1] = screen.y;
    }
    if (graphic->WorldToScreen(&screen, &base, view) == 1) {
        e->baseScreen[0] = screen.x;
        e->baseScreen[1] = screen.y;
    }
}

int CVRKTSword::UpdateTrace(const D3DXVECTOR3* position, const D3DXVECTOR3* previousPosition)
{
    // Timer advances even without a ring, so the slot indices stay tied to frame counts.
    Timer += m_substeps;
    ++Sequence;
    if (!HasRing() || !position || !previousPosition) {
        return 0;
    }
    if (m_active) {
        // Climbs to at most m_steps while active; it sets both the fade length and the blade
        // alpha.
        if (m_fadeCount < m_steps) {
            ++m_fadeCount;
        }
        m_swingAngle += 32;
        D3DXVECTOR3 d = *position - *previousPosition;
        // The tip lies at 1.3 and the base at 0.2 of this: radius 10 gives a tip at 19.5 and a
        // base at 3.
        float radius = static_cast<float>(m_radius) * 1.5f;
        // The substeps interpolate the blade between the last frame's angle and place and
        // this frame's.
        for (int k = 1; k <= m_substeps; ++k) {
            // f runs up to 1, so the last substep sits at this frame's place: with 4 substeps, f
            // is 0.25, 0.5, 0.75 and 1.
            float f = static_cast<float>(k) / static_cast<float>(m_substeps);
            D3DXVECTOR3 p = *previousPosition + d * f;
            float turn = 32.0f * f;
            // Side 1 turns the positive way and any other side mirrors it; each frame covers the
            // 32 degrees from the last angle to the new one, plus a half turn from the pi offset.
            float a = m_side == 1 ? static_cast<float>(m_swingAngle) - 32.0f + turn
                                  : -static_cast<float>(m_swingAngle) + 32.0f - turn;
            float theta = a * MIRQ_PI_ROUNDED / 180.0f + MIRQ_PI_ROUNDED;
            float s = std::sin(theta) * radius;
            float c = std::cos(theta) * radius;
            // Timer was already advanced, so with Timer 12, 4 substeps and 32 slots this writes
            // slots 9 to 12.
            VRKTSwordTraceEntry& e = m_trace[(Timer - m_substeps + k) % m_ringSize];
            e.tip[0] = p.x + 1.3f * s;
            e.tip[1] = p.y;
            e.tip[2] = p.z + 1.3f * c;
            e.base[0] = p.x + 0.2f * s;
            e.base[1] = p.y;
            e.base[2] = p.z + 0.2f * c;
            e.active = 1;
            e.side = m_side;
        }
    } else {
        if (m_fadeCount > 0) {
            --m_fadeCount;
        }
        m_rotation.y = 0.0f;
        // The oldest entries: the ones this frame would have written.
        for (int k = m_substeps - 1; k >= 0; --k) {
            // Slots Timer minus 3 to Timer for 4 substeps, so the trace loses one frame per
            // inactive frame and is gone after m_steps frames.
            m_trace[(Timer - k) % m_ringSize].active = 0;
        }
        if (CountActive() == 0) {
            // Set to -32 so that the first active frame's +32 starts the swing at 0.
            m_swingAngle = -32;
        }
    }
    // Every live sample is reprojected, so the trace follows the camera even where no slot was
    // written.
    for (int i = 0; i < m_ringSize; ++i) {
        if (m_trace[i].active) {
            ProjectEntry(&m_trace[i]);
        }
    }
    return 0;
}

int CVRKTSword::UpdateAfter()
{
    CVRKTEnemyControl* pool = m_stage ? m_stage->GetEnemyControl() : nullptr;
    if (!pool || !HasRing()) {
        return 0;
    }
    for (int i = 0; i < m_ringSize; ++i) {
        VRKTSwordTraceEntry& e = m_trace[i];
        if (!e.active) {
            continue;
        }
        float mid[2];
        Midpoint(mid, e);
        // A full ring of 32 live slots makes 96 hit calls per frame.
        pool->HitFirstSword(e.tipScreen, kDamage);
        pool->HitFirstSword(e.baseScreen, kDamage);
        pool->HitFirstSword(mid, kDamage);
    }
    return 0;
}

int CVRKTSword::PostProcess()
{
    m_active = 0;
    return 0;
}

bool CVRKTSword::HitTest(const float* point, float radius2) const
{
    if (!point || !HasRing()) {
        return false;
    }
    for (int i = 0; i < m_ringSize; ++i) {
        const VRKTSwordTraceEntry& e = m_trace[i];
        if (!e.active) {
            continue;
        }
        float mid[2];
        Midpoint(mid, e);
        if (Near(e.tipScreen, point, radius2) || Near(e.baseScreen, point, radius2) || Near(mid, point, radius2)) {
            return true;
        }
    }
    return false;
}

int CVRKTSword::RenderTrace(const D3DXVECTOR3* position)
{
    CMirqGraphic* graphic = m_swordApp ? m_swordApp->GetGraphic() : nullptr;
    IDirect3DDevice9* device = graphic ? graphic->GetDevice() : nullptr;
    if (!device) {
        return 0;
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);

    CMirqSprite* sprite = m_swordApp->GetSprite();
    if (HasRing() && sprite) {
        // The texture offset: 0 while active; while fading, 32 slots, fadeCount 5 and 4 substeps
        // give s = 12, which shortens the ribbon and starts it further along the texture.
        int s = m_active ? 0 : m_ringSize - m_fadeCount * m_substeps;
        float last = static_cast<float>(m_ringSize - 1);
        // Newest first: the texture runs back from the blade's current place.
        for (int j = Timer; j > 0 && s < m_ringSize - 1; --j, ++s) {
            VRKTSwordTraceEntry& a = m_trace[j % m_ringSize];
            VRKTSwordTraceEntry& b = m_trace[(j - 1) % m_ringSize];
            if (!a.active || !b.active) {
                continue;
            }
            ProjectEntry(&a);
            ProjectEntry(&b);
            float v0 = static_cast<float>(s) / last;
            float v1 = static_cast<float>(s + 1) / last;
            // The other side swaps both the vertex order and V, to match the mirrored swing.
            if (a.side == 1) {
                sprite->DrawQuadUV(VRKTSlotSwordTrace, a.tipScreen[0], a.tipScreen[1], a.baseScreen[0], a.baseScreen[1],
                                   b.baseScreen[0], b.baseScreen[1], b.tipScreen[0], b.tipScreen[1], 0.0f, v0,
                                   1.0f, v1, MirqBlendAddConstAlpha, 255, 0xFFFFFFFF);
            } else {
                sprite->DrawQuadUV(VRKTSlotSwordTrace, b.tipScreen[0], b.tipScreen[1], b.baseScreen[0], b.baseScreen[1],
                                   a.baseScreen[0], a.baseScreen[1], a.tipScreen[0], a.tipScreen[1], 0.0f, v1,
                                   1.0f, v0, MirqBlendAddConstAlpha, 255, 0xFFFFFFFF);
            }
        }
    }

    // m_steps above 0 keeps the alpha division below from dividing by zero.
    if ((m_active || m_fadeCount > 0) && m_model && m_model->IsLoaded() && position && m_steps > 0) {
        m_position = *position;
        bool right = m_side == 1;
        // The yaw follows the swing and is mirrored for sides other than 1; the 180-degree roll
        // flips the blade.
        m_rotation.y = static_cast<float>(right ? m_swingAngle : -m_swingAngle);
        m_rotation.z = right ? 0.0f : 180.0f;
        UpdateWorldMatrix();
        *m_model->GetWorld() = m_world;
        // 255 while active; while fading it is fadeCount out of m_steps, so 4 of 8 gives 127.
        uint32_t alpha = static_cast<uint32_t>((m_active ? m_steps : m_fadeCount) * 255 / m_steps);
        graphic->SetColorFactorMode(MirqColorTextureDiffuse, 0);
        graphic->SetBlendMode(MirqBlendAddConstAlpha, alpha);
        m_model->UpdateFrame();
        m_model->Render(nullptr);
    }
    return 0;
}
