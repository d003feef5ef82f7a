// An effect file's top level as the compiled effect stores it: parameters with their types,
// semantics, annotations and initial values, sampler states, and techniques with passes and
// their states. The numbers are those of the compiled effect format (D3DX's parameter types
// and classes, and its state operations).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum FxParameterType : uint32_t {
    FxTypeVoid = 0,
    FxTypeBool = 1,
    FxTypeInt = 2,
    FxTypeFloat = 3,
    FxTypeString = 4,
    FxTypeTexture = 5,
    FxTypeTexture1D = 6,
    FxTypeTexture2D = 7,
    FxTypeTexture3D = 8,
    FxTypeTextureCube = 9,
    FxTypeSampler = 10,
    FxTypeSampler1D = 11,
    FxTypeSampler2D = 12,
    FxTypeSampler3D = 13,
    FxTypeSamplerCube = 14,
    FxTypePixelShader = 15,
    FxTypeVertexShader = 16,
};

enum FxParameterClass : uint32_t {
    FxClassScalar = 0,
    FxClassVector = 1,
    FxClassMatrixRows = 2,
    FxClassMatrixColumns = 3,
    FxClassObject = 4,
};

struct FxType {
    uint32_t type = FxTypeVoid;
    uint32_t cls = FxClassScalar;
    uint32_t rows = 0;
    uint32_t columns = 0;
};

bool FxIsTexture(uint32_t type);
bool FxIsSampler(uint32_t type);
bool FxIsNumeric(const FxType& type);

struct FxAnnotation {
    FxType type;
    std::string name;
    std::vector<uint32_t> data;  // a numeric value, one word a component
    std::string text;            // a string's value
};

enum FxValueKind {
    FxValueNumbers,    // data holds the value
    FxValueReference,  // names a parameter (a sampler's texture)
    FxValueCompile,    // a shader compiled from an entry point with a profile
};

struct FxState {
    uint32_t operation = 0;
    uint32_t index = 0;
    FxValueKind kind = FxValueNumbers;
    FxType type;  // of the value
    std::vector<uint32_t> data;
    std::string reference;
    std::string profile;
    std::string entry;
    std::string code;  // the compiled shader, filled in before writing
    int line = 0;
};

struct FxParameter {
    FxType type;
    std::string name;
    std::string semantic;
    uint32_t elements = 0;  // 0: not an array
    bool shared = false;
    std::vector<FxAnnotation> annotations;
    std::vector<uint32_t> data;   // a numeric parameter's initial value, zeros by default
    std::string text;             // a string parameter's value
    std::vector<FxState> states;  // a sampler's states
    int line = 0;
};

struct FxPass {
    std::string name;
    std::vector<FxAnnotation> annotations;
    std::vector<FxState> states;
    int line = 0;
};

struct FxTechnique {
    std::string name;
    std::vector<FxAnnotation> annotations;
    std::vector<FxPass> passes;
    int line = 0;
};

struct FxEffect {
    std::vector<FxParameter> parameters;
    std::vector<FxTechnique> techniques;
    // The file as the HLSL compiler sees it: the effect-only syntax blanked out, every line
    // where it was, so that the compiler's line numbers are the file's.
    std::string shaderSource;
};
