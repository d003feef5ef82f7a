/*
 * Owns a particle system's sprite, effect definitions and particle pool, and hands the particle
 * work to the MirqParticle functions. Load reads a control file naming a texture list and an
 * effect list. LoadFiles then builds the sprite with one texture slot per list line, parses the
 * effects, and sizes the pool and the sprite's vertex storage to it. Each frame the owner calls
 * Update, then BeginFrame and Render; Spawn starts an effect at a point.
 */
#include "MirqEffect.h"

#include "MirqGraphic.h"
#include "MirqRandom.h"
#include "MirqSprite.h"

#include <cstring>
#include <new>

CMirqEffect::CMirqEffect(CMirqGraphic* graphic, CMirqRandom* random)
    : m_graphic(graphic), m_sprite(nullptr), m_data(nullptr), m_random(random), m_particles(nullptr),
      m_poolSize(0)
{
}

CMirqEffect::~CMirqEffect()
{
    Release();
}

int CMirqEffect::Load(int poolSize, const char* controlFile)
{
    if (poolSize <= 0) {
        return -1;
    }
    // Returns -2 when the control file cannot be read. The names are kept in members so that their
    // c_str pointers stay valid through LoadFiles.
    if (!MirqReadEffectControl(controlFile, &m_textureListName, &m_effectListName)) {
        return -2;
    }
    return LoadFiles(poolSize, m_textureListName.c_str(), m_effectListName.c_str());
}

int CMirqEffect::LoadFiles(int poolSize, const char* textureList, const char* effectList)
{
    if (poolSize <= 0) {
        return -1;
    }
    // An earlier load is freed first, so a failed texture list leaves the object empty.
    Release();
    std::vector<std::string> pictures;
    if (!MirqReadTextureList(textureList, &pictures)) {
        return -2;
    }
    m_sprite = new CMirqSprite(nullptr, m_graphic);
    // One slot per list line in line order: line i becomes texture slot i, the number a particle's
    // textureSlot names.
    m_sprite->InitTextre(static_cast<int>(pictures.size()));
    for (size_t i = 0; i < pictures.size(); ++i) {
        m_sprite->ReadGraphicEx(static_cast<int>(i), pictures[i].c_str());
    }

    m_data = new CMirqEffectData();
    m_data->Load(effectList);

    m_particles = new MirqParticle[poolSize];
    // Zeroed so that every particle starts with kind 0, the free mark that spawning looks for.
    std::memset(m_particles, 0, sizeof(MirqParticle) * poolSize);
    m_poolSize = poolSize;
    // The vertex storage is sized from the pool: four for each particle in the first, so 256
    // particles give 1024.
    m_sprite->InitVertexSprite(poolSize * 4);
    m_sprite->InitVertexPlane(poolSize);
    m_sprite->InitVertexBuffer(poolSize);
    return 0;
}

int CMirqEffect::Release()
{
    delete m_sprite;
    m_sprite = nullptr;
    if (m_data) {
        m_data->Clear();
    }
    delete m_data;
    m_data = nullptr;
    delete[] m_particles;
    m_particles = nullptr;
    m_poolSize = 0;
    return 0;
}

int CMirqEffect::Spawn(int effect, float x, float y, int owner, float rotationOffset)
{
    return MirqParticleSpawn(m_data, m_random, m_particles, m_poolSize, effect, x, y, owner, rotationOffset);
}

int CMirqEffect::Update()
{
    MirqParticleUpdate(m_data, m_random, m_particles, m_poolSize);
    return 0;
}

void CMirqEffect::ClearAll()
{
    MirqParticleClearAll(m_particles, m_poolSize);
}

int CMirqEffect::BeginFrame()
{
    if (m_sprite) {
        m_sprite->ResetDrawCount();
    }
    return 0;
}

MirqParticle* CMirqEffect::GetParticle(int index)
{
    if (index < 0 || index >= m_poolSize) {
        return nullptr;
    }
    return &m_particles[index];
}

int CMirqEffect::Render()
{
    if (!m_sprite) {
        return 0;
    }
    for (int32_t i = 0; i < m_poolSize; ++i) {
        // A kind above 0 marks a live particle.
        if (m_particles[i].kind > 0) {
            DrawParticle(m_particles[i]);
        }
    }
    return 0;
}

void CMirqEffect::DrawParticle(const MirqParticle& p)
{
    MirqParticleDraw draw;
    // The room left in the sprite this frame, so that MirqParticlePlan can refuse an outline or
    // ring that would not fit.
    MirqParticleRoom room = { m_sprite->GetPlaneCapacity() - m_sprite->GetPlaneCount(),
                              (m_sprite->GetQuadCapacity() - m_sprite->GetQuadCount()) * 4 };
    // Plan also fills m_points for outlines and rings; a refused particle is skipped for this
    // frame only.
    if (!MirqParticlePlan(p, room, &draw, &m_points)) {
        return;
    }
    // Blend 3 yields two presets, so such a particle is drawn twice, once with each.
    for (int32_t i = 0; i < draw.presetCount; ++i) {
        uint8_t preset = static_cast<uint8_t>(draw.presets[i]);
        uint32_t alpha = static_cast<uint32_t>(draw.alpha);
        switch (draw.shape) {
        case MirqParticleShapePicture:
            m_sprite->Draw(p.textureSlot, p.x, p.y, p.hScale, p.vScale, p.rotation, preset, alpha, p.colour);
            break;
        case MirqParticleShapeCell:
            m_sprite->DrawRect(p.textureSlot, p.x, p.y, draw.rect[0], draw.rect[1], draw.rect[2], draw.rect[3],
                               p.hScale, p.vScale, p.rotation, preset, alpha, p.colour, MirqAnchorCenter);
            break;
        case MirqParticleShapeOutline:
            m_sprite->DrawLineStrip(draw.pointCount, m_points.data(), draw.lineColour, preset, alpha);
            break;
        case MirqParticleShapeRing:
            m_sprite->DrawClosedStrip(p.textureSlot, draw.pointCount, m_points.data(), 0.0f, 0.0f, 1.0f, 1.0f,
                                      preset, alpha, p.colour);
            break;
        default:
            return;
        }
    }
}
