// libFuzzer target: one file as the shader objects read it before D3DX does: its kind by
// its first bytes and the check of a compiled effect. What the check passes goes to D3DX
// and the device, so each shader code in it must read whole, inside the code and to its
// end token, as the models of their readers (support/ShaderReadModel.h) read it; the
// effect is walked for its shaders apart from the check, by the tests' own walk. And each
// must compile through an independent consumer of shader model 1 to 3 code, vkd3d's
// shader compiler: read, and validated after every pass, to its assembly. (Its SPIR-V
// writer is no judge here: it has no handler for rep, ifc, breakc, call or texldl of these
// models, and its lowering of texkill reads freed memory.)
#include "MirqShaderFile.h"

#include "../engine/CompiledEffectDamage.h"
#include "../support/ShaderReadModel.h"

#include <vkd3d_shader.h>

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

// vkd3d's read of the code to its assembly, validated after every pass: its result, and
// its messages when asked.
int Compile(const std::vector<uint32_t>& code, std::string* messages)
{
    vkd3d_shader_compile_info info = {};
    info.type = VKD3D_SHADER_STRUCTURE_TYPE_COMPILE_INFO;
    info.source.code = code.data();
    info.source.size = 4 * code.size();
    info.source_type = VKD3D_SHADER_SOURCE_D3D_BYTECODE;
    info.target_type = VKD3D_SHADER_TARGET_D3D_ASM;
    info.log_level = messages ? VKD3D_SHADER_LOG_ERROR : VKD3D_SHADER_LOG_NONE;
    vkd3d_shader_code out = {};
    char* text = nullptr;
    int result = vkd3d_shader_compile(&info, &out, messages ? &text : nullptr);
    if (messages && text) {
        *messages = text;
    }
    vkd3d_shader_free_messages(text);
    vkd3d_shader_free_shader_code(&out);
    return result;
}

// What vkd3d's validator says of sound code that its own reader makes: of every label, and
// of every defb's scalar constant, which its reader gives the swizzle of a vector. Code
// with subroutines or boolean definitions is read, and only these are set aside.
const char* const kGaps[] = {
    "for a LABEL register",
    "LABEL register index",
    "Invalid instruction 0xb7 in structured shader",  // label
    "Source of dimension 1 has invalid swizzle 0x3020100",
};

// The errors among vkd3d's messages, less those of its gaps.
std::string Errors(const std::string& messages)
{
    std::string errors;
    size_t start = 0;
    while (start < messages.size()) {
        size_t end = messages.find('\n', start);
        end = end == std::string::npos ? messages.size() : end;
        const std::string line = messages.substr(start, end - start);
        bool gap = false;
        for (const char* g : kGaps) {
            gap = gap || line.find(g) != std::string::npos;
        }
        if (line.find(": E") != std::string::npos && !gap) {
            errors += line + "\n";
        }
        start = end + 1;
    }
    return errors;
}

void Consume(const std::vector<uint32_t>& code, size_t at)
{
    if (Compile(code, nullptr) >= 0) {
        return;
    }
    std::string messages;
    const int result = Compile(code, &messages);
    const std::string errors = Errors(messages);
    if (!errors.empty()) {
        Found("vkd3d's shader compiler does not read and validate:", at, std::to_string(result) + "\n" + errors);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // vkd3d validates what it reads after every pass, and writes no traces.
    setenv("VKD3D_SHADER_CONFIG", "force_validation", 1);
    setenv("VKD3D_SHADER_DEBUG", "none", 1);
    return 0;
}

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
        Consume(code, at + 24);
    }
    return 0;
}
