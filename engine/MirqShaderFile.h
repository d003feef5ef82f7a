// The check of a compiled effect file (fx_2_0, as tools/fxbuild writes it) before D3DX reads
// it. D3DX follows the file's offsets and counts without comparing them with its size, so a
// cut or damaged file would make it read and write outside the file; a file that fails here
// is never given to it. Nothing here touches the device.
#pragma once
#include <cstddef>
#include <string>

enum MirqShaderFileKind {
    MirqShaderFileText,      // for D3DX's effect compiler
    MirqShaderFileCompiled,  // starts as a compiled effect does (maybe cut short)
    MirqShaderFileBinary,    // neither: holds a zero byte, which no effect text does
};

MirqShaderFileKind MirqShaderFileKindOf(const void* data, size_t size);

// True when the bytes are a compiled effect laid out as the effect build writes it: the
// tag, every offset and count inside the file, names, strings and shader code inside their
// bounds, and the counts of parameters, techniques, passes, states and objects agreeing;
// each shader's code read to its end as D3DX reads it and as the device does
// (MirqShaderCode.h). Else false, and why (when given) says what is wrong.
bool MirqCheckCompiledEffect(const void* data, size_t size, std::string* why);
