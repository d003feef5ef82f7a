// libFuzzer target: one file as the shader objects read it before D3DX does: its kind by
// its first bytes and the check of a compiled effect's layout.
#include "MirqShaderFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MirqShaderFileKindOf(data, size);
    std::string why;
    MirqCheckCompiledEffect(data, size, &why);
    return 0;
}
