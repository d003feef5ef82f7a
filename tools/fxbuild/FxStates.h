// The states an effect's passes and samplers can set, by the names effect files use, with
// the operation numbers of the compiled effect format and the named values each takes.
#pragma once
#include <cstdint>
#include <string>

enum FxStateValue {
    FxStateInt,           // an integer, a named constant or TRUE/FALSE
    FxStateFloat,         // a number stored as a float
    FxStateVertexShader,  // compile vs_N_N Entry()
    FxStatePixelShader,   // compile ps_N_N Entry()
    FxStateTexture,       // a texture parameter, as <name>, (name) or name
};

struct FxConstant {
    const char* name;
    uint32_t value;
};

struct FxStateInfo {
    const char* name;
    uint32_t operation;
    FxStateValue value;
    const FxConstant* constants;  // named values, ending with a null name; null for none
};

// A pass's state (render states and the two shaders) or a sampler's, found by name without
// regard to case; null for a name this build does not write.
const FxStateInfo* FxFindPassState(const std::string& name);
const FxStateInfo* FxFindSamplerState(const std::string& name);

// The value of a named constant of the state, without regard to case.
bool FxFindConstant(const FxStateInfo& state, const std::string& name, uint32_t* value);
