// Writes a copy of a compiled effect for each crafted shader code of CompiledEffectDamage.h,
// the code in the place of the effect's own and the effect's layout whole, one file each,
// named after the case: craft_effects EFFECT FOLDER. The end-to-end test of the shader check
// loads them as the game's model.fx; the shaderfile fuzz target starts from them.
#include "CompiledEffectDamage.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: craft_effects EFFECT FOLDER\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string intact((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const zvfx::ShaderCodeCase& c : zvfx::CraftedShaderCodes()) {
        const std::string bytes = zvfx::WithShaderCode(intact, c.code);
        if (bytes == intact) {
            std::fprintf(stderr, "craft_effects: %s has no shader for '%s'\n", argv[1], c.what.c_str());
            return 1;
        }
        const std::string path = std::string(argv[2]) + "/" + zvfx::FileNameOf(c.what);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "craft_effects: %s cannot be written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
