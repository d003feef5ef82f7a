// Writes a compiled effect (fx_2_0) as D3DX's effect loader reads it: a version tag and the
// offset of a table, then the names, types and values that the table points at. The table
// holds the parameters, the techniques with their passes and states, the objects'
// contents (strings; textures, which are empty) and the resources (the compiled shaders of
// the passes and the parameters a sampler's states name).
#pragma once
#include "FxEffect.h"

#include <string>

// Every FxValueCompile state must hold its compiled code.
std::string FxWrite(const FxEffect& effect);
