// Reads the top level of an effect file: parameters, samplers, techniques and passes. The
// HLSL functions and structs are left to the compiler; the effect-only syntax (techniques,
// sampler_state blocks, annotations) is blanked out of the text that it gets.
#pragma once
#include "FxEffect.h"

#include <string>

struct FxError {
    int line = 0;
    std::string message;
};

bool FxParse(const std::string& source, FxEffect* effect, FxError* error);

// The parameter type named by an HLSL type (float4, float4x4, int, texture, sampler2D, ...).
bool FxLookupType(const std::string& name, FxType* type);
