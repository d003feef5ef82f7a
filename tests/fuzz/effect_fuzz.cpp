// libFuzzer target: one particle-effect definition file read through an effect list, then
// its particles started, moved and planned for drawing over sixty frames. The same
// text also goes through the control-file and texture-list readers.
#include "FuzzFile.h"
#include "MirqEffectData.h"
#include "MirqRandom.h"

#include <string>
#include <vector>

namespace {

const int kPool = 64;
const int kFrames = 60;
// The room of a sprite sized for the pool, as the effect system sizes its own.
const MirqParticleRoom kRoom = { kPool, kPool * 16 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile effect(data, size);
    // The effect twice: as the list's first effect, and as the child effect number 2.
    std::string names = std::string(effect.Path()) + ",first\n" + effect.Path() + ",child\n";
    FuzzFile list(reinterpret_cast<const uint8_t*>(names.data()), names.size());
    CMirqEffectData effects;
    effects.Load(list.Path());

    CMirqRandom random;
    random.SetSeed(1);
    static MirqParticle pool[kPool];
    MirqParticleClearAll(pool, kPool);
    std::vector<float> points;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame % 20 == 0) {
            MirqParticleSpawn(&effects, &random, pool, kPool, 0, 250.0f, 240.0f, 1, 15.0f);
        }
        MirqParticleUpdate(&effects, &random, pool, kPool);
        for (const MirqParticle& p : pool) {
            if (p.kind > 0) {
                MirqParticleDraw draw;
                MirqParticlePlan(p, kRoom, &draw, &points);
            }
        }
    }

    std::string textures;
    std::string effectList;
    MirqReadEffectControl(effect.Path(), &textures, &effectList);
    std::vector<std::string> pictures;
    MirqReadTextureList(effect.Path(), &pictures);
    return 0;
}
