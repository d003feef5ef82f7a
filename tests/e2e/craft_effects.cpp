// Writes a copy of a compiled effect for each crafted shader code of CompiledEffectDamage.h,
// the code in the place of the effect's own and the effect's layout whole, one file each,
// named after the case: craft_effects EFFECT FOLDER. The end-to-end test of the shader check
// loads them as the game's model.fx; the shaderfile fuzz target starts from them, and from
// the sound code at the profiles' limits, written as sound_*.fx.
#include "CompiledEffectDamage.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool Write(const std::string& intact, const std::string& path, const zvfx::ShaderCodeCase& c)
{
    const std::string bytes = zvfx::WithShaderCode(intact, c.code);
    if (bytes == intact) {
        std::fprintf(stderr, "craft_effects: the effect has no shader for '%s'\n", c.what.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "craft_effects: %s cannot be written\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: craft_effects EFFECT FOLDER\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string intact((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string folder = argv[2];
    for (const zvfx::ShaderCodeCase& c : zvfx::CraftedShaderCodes()) {
        if (!Write(intact, folder + "/" + zvfx::FileNameOf(c.what), c)) {
            return 1;
        }
    }
    // The sound code, named apart, for the fuzz target to start from.
    std::vector<zvfx::ShaderCodeCase> sound = zvfx::SoundShaderCodes();
    for (zvfx::ShaderCodeCase& c : zvfx::ShaderCodesAtTheLimits()) {
        sound.push_back(std::move(c));
    }
    for (const zvfx::ShaderCodeCase& c : sound) {
        if (!Write(intact, folder + "/sound_" + zvfx::FileNameOf(c.what), c)) {
            return 1;
        }
    }
    return 0;
}
