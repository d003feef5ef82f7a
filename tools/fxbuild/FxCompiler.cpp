/*
 * Compiles one HLSL entry point with vkd3d-shader to Direct3D bytecode, chaining the entry point
 * and profile onto the compile info through next.
 */
#include "FxCompiler.h"

#include <vkd3d_shader.h>

bool FxCompileHlsl(const std::string& fileName, const std::string& source, const std::string& entry,
                   const std::string& profile, std::string* code, std::string* messages)
{
    vkd3d_shader_hlsl_source_info hlsl = {};
    hlsl.type = VKD3D_SHADER_STRUCTURE_TYPE_HLSL_SOURCE_INFO;
    hlsl.entry_point = entry.c_str();
    hlsl.profile = profile.c_str();

    vkd3d_shader_compile_info info = {};
    info.type = VKD3D_SHADER_STRUCTURE_TYPE_COMPILE_INFO;
    info.next = &hlsl;
    info.source.code = source.data();
    info.source.size = source.size();
    info.source_type = VKD3D_SHADER_SOURCE_HLSL;
    info.target_type = VKD3D_SHADER_TARGET_D3D_BYTECODE;
    info.log_level = VKD3D_SHADER_LOG_WARNING;
    info.source_name = fileName.c_str();

    vkd3d_shader_code out = {};
    char* log = nullptr;
    int result = vkd3d_shader_compile(&info, &out, &log);
    // The log is appended even on success, so warnings reach messages, and the library's copy is
    // then freed.
    if (log) {
        *messages += log;
        vkd3d_shader_free_messages(log);
    }
    // A negative result means failure, and out is left unread.
    if (result < 0) {
        return false;
    }
    // The bytes are copied before the library's buffer is freed.
    code->assign(static_cast<const char*>(out.code), out.size);
    vkd3d_shader_free_shader_code(&out);
    return true;
}
