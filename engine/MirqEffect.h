// The 2D particle effect system: effect pictures in its own sprite, the effect
// definitions, and a fixed pool of particles started by effect number.
#pragma once
#include "MirqEffectData.h"
#include "MirqFieldParser.h"

#include <cstdint>
#include <string>

class CMirqGraphic;
class CMirqSprite;
class CMirqRandom;

class CMirqEffect : public CMirqFieldParser {
public:
    CMirqEffect(CMirqGraphic* graphic, CMirqRandom* random);
    ~CMirqEffect();

    int Load(int poolSize, const char* controlFile);
    int LoadFiles(int poolSize, const char* textureList, const char* effectList);
    int Release();

    int Spawn(int effect, float x, float y, int owner, float rotationOffset);
    int Update();
    int Render();
    void ClearAll();
    int BeginFrame();
    int PostRender() { return 0; }
    int GetParticleCount() const { return m_poolSize; }
    MirqParticle* GetParticle(int index);

    CMirqSprite* GetSprite() const { return m_sprite; }
    CMirqEffectData* GetData() const { return m_data; }

private:
    CMirqEffect(const CMirqEffect&) = delete;
    CMirqEffect& operator=(const CMirqEffect&) = delete;

    void DrawParticle(const MirqParticle& particle);

    CMirqGraphic* m_graphic;
    CMirqSprite* m_sprite;
    CMirqEffectData* m_data;
    CMirqRandom* m_random;
    MirqParticle* m_particles;
    int32_t m_poolSize;
    std::string m_textureListName;
    std::string m_effectListName;
    std::vector<float> m_points;  // outline and ring points of the draw in hand
};
