// libFuzzer target: one file as the shader objects read it before D3DX does: its kind by
// its first bytes and the check of a compiled effect. What the check passes goes to D3DX
// and the device, so each shader code in it must read whole, inside the code and to its
// end token, as the models of their readers (support/ShaderReadModel.h) read it; the
// effect is walked for its shaders apart from the check, by the tests' own walk.
#include "MirqShaderFile.h"

#include "../engine/CompiledEffectDamage.h"
#include "../support/ShaderReadModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Found(const char* what, size_t at, const std::string& fault)
{
    std::fprintf(stderr, "the check passed shader code at byte %zu that %s %s\n", at, what, fault.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MirqShaderFileKindOf(data, size);
    std::string why;
    if (!MirqCheckCompiledEffect(data, size, &why)) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const zvfx::EffectLayout layout = zvfx::WalkEffect(bytes);
    if (layout.end != size) {
        Found("lies in an effect whose walk", layout.end, "ends elsewhere than at the file's end");
    }
    for (size_t at : layout.resources) {
        if (zvfx::WordAt(bytes, at + 16) != 0) {
            continue;  // a sampler's texture, by name
        }
        const uint32_t codeSize = zvfx::WordAt(bytes, at + 20);
        if (codeSize < 8 || codeSize % 4 != 0 || codeSize > size - at - 24) {
            Found("is not whole tokens inside the file: it", at, "");
        }
        // A copy of the code's own size, so that the sanitizer sees a model's read past it.
        std::vector<uint32_t> code(codeSize / 4);
        std::memcpy(code.data(), data + at + 24, codeSize);
        zvread::ReadResult device = zvread::ReadAsDevice(code.data(), code.size());
        if (!device.whole) {
            Found("the device", at + 24, device.fault);
        }
        zvread::ReadResult runtime = zvread::ReadAsEffectRuntime(code.data(), code.size());
        if (!runtime.whole) {
            Found("the effect runtime", at + 24, runtime.fault);
        }
    }
    return 0;
}
