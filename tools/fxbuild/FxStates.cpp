/*
 * Tables of the pass and sampler states an effect may set, with the named values each state
 * accepts. Each FxStateInfo pairs a name with the operation number ParseState stores, the kind of
 * value it takes and an optional constant list. Every table ends with an entry whose name is null,
 * which all three lookups stop on. The parser calls FxFindPassState or FxFindSamplerState for the
 * word left of '=', then FxFindConstant on that entry for a word on the right. Names compare
 * through FxSameWord, without regard to case.
 */
#include "FxStates.h"

#include "FxLexer.h"

namespace {

// Matched without regard to case, so true and false reach these entries for the states that use
// this table.
const FxConstant kBool[] = { { "FALSE", 0 }, { "TRUE", 1 }, { nullptr, 0 } };
// ZEnable's list: kBool plus USEW with 2.
const FxConstant kZBuffer[] = { { "FALSE", 0 }, { "TRUE", 1 }, { "USEW", 2 }, { nullptr, 0 } };
// Values start at 1 here, so SOLID stores 3.
const FxConstant kFill[] = { { "POINT", 1 }, { "WIREFRAME", 2 }, { "SOLID", 3 }, { nullptr, 0 } };
const FxConstant kShade[] = { { "FLAT", 1 }, { "GOURAUD", 2 }, { "PHONG", 3 }, { nullptr, 0 } };
// Shared by SrcBlend, DestBlend, SrcBlendAlpha and DestBlendAlpha; SrcBlend = SRCALPHA stores 5.
const FxConstant kBlend[] = {
    { "ZERO", 1 },         { "ONE", 2 },          { "SRCCOLOR", 3 },     { "INVSRCCOLOR", 4 },
    { "SRCALPHA", 5 },     { "INVSRCALPHA", 6 },  { "DESTALPHA", 7 },    { "INVDESTALPHA", 8 },
    { "DESTCOLOR", 9 },    { "INVDESTCOLOR", 10 }, { "SRCALPHASAT", 11 }, { "BOTHSRCALPHA", 12 },
    { "BOTHINVSRCALPHA", 13 }, { "BLENDFACTOR", 14 }, { "INVBLENDFACTOR", 15 }, { nullptr, 0 },
};
// NONE is 1 here but 0 in kFog and kFilter: the same word's number depends on the state's own
// table.
const FxConstant kCull[] = { { "NONE", 1 }, { "CW", 2 }, { "CCW", 3 }, { nullptr, 0 } };
// Used by ZFunc, AlphaFunc, StencilFunc and CCW_StencilFunc.
const FxConstant kCompare[] = {
    { "NEVER", 1 },   { "LESS", 2 },     { "EQUAL", 3 },        { "LESSEQUAL", 4 },
    { "GREATER", 5 }, { "NOTEQUAL", 6 }, { "GREATEREQUAL", 7 }, { "ALWAYS", 8 }, { nullptr, 0 },
};
// Shared by FogTableMode and FogVertexMode.
const FxConstant kFog[] = { { "NONE", 0 }, { "EXP", 1 }, { "EXP2", 2 }, { "LINEAR", 3 }, { nullptr, 0 } };
// Shared by StencilFail, StencilZFail, StencilPass and their three CCW_ counterparts.
const FxConstant kStencilOp[] = {
    { "KEEP", 1 },    { "ZERO", 2 },   { "REPLACE", 3 }, { "INCRSAT", 4 },
    { "DECRSAT", 5 }, { "INVERT", 6 }, { "INCR", 7 },    { "DECR", 8 }, { nullptr, 0 },
};
// Used by the four ...MaterialSource states; MATERIAL is 0.
const FxConstant kMaterialSource[] = { { "MATERIAL", 0 }, { "COLOR1", 1 }, { "COLOR2", 2 }, { nullptr, 0 } };
// Shared by BlendOp and BlendOpAlpha.
const FxConstant kBlendOp[] = {
    { "ADD", 1 }, { "SUBTRACT", 2 }, { "REVSUBTRACT", 3 }, { "MIN", 4 }, { "MAX", 5 }, { nullptr, 0 },
};
// Used by AddressU, AddressV and AddressW.
const FxConstant kAddress[] = {
    { "WRAP", 1 }, { "MIRROR", 2 }, { "CLAMP", 3 }, { "BORDER", 4 }, { "MIRRORONCE", 5 }, { nullptr, 0 },
};
// 4 and 5 have no name here, so a filter state takes them only as numbers.
const FxConstant kFilter[] = {
    { "NONE", 0 }, { "POINT", 1 }, { "LINEAR", 2 }, { "ANISOTROPIC", 3 },
    { "PYRAMIDALQUAD", 6 }, { "GAUSSIANQUAD", 7 }, { nullptr, 0 },
};

// Render states are numbered from 0 in this order.
const FxStateInfo kPassStates[] = {
    { "ZEnable", 0, FxStateInt, kZBuffer },
    { "FillMode", 1, FxStateInt, kFill },
    { "ShadeMode", 2, FxStateInt, kShade },
    { "ZWriteEnable", 3, FxStateInt, kBool },
    { "AlphaTestEnable", 4, FxStateInt, kBool },
    { "LastPixel", 5, FxStateInt, kBool },
    { "SrcBlend", 6, FxStateInt, kBlend },
    { "DestBlend", 7, FxStateInt, kBlend },
    { "CullMode", 8, FxStateInt, kCull },
    { "ZFunc", 9, FxStateInt, kCompare },
    { "AlphaRef", 10, FxStateInt, nullptr },
    { "AlphaFunc", 11, FxStateInt, kCompare },
    { "DitherEnable", 12, FxStateInt, kBool },
    { "AlphaBlendEnable", 13, FxStateInt, kBool },
    { "FogEnable", 14, FxStateInt, kBool },
    { "SpecularEnable", 15, FxStateInt, kBool },
    { "FogColor", 16, FxStateInt, nullptr },
    { "FogTableMode", 17, FxStateInt, kFog },
    { "FogStart", 18, FxStateFloat, nullptr },
    { "FogEnd", 19, FxStateFloat, nullptr },
    { "FogDensity", 20, FxStateFloat, nullptr },
    { "RangeFogEnable", 21, FxStateInt, kBool },
    { "StencilEnable", 22, FxStateInt, kBool },
    { "StencilFail", 23, FxStateInt, kStencilOp },
    { "StencilZFail", 24, FxStateInt, kStencilOp },
    { "StencilPass", 25, FxStateInt, kStencilOp },
    { "StencilFunc", 26, FxStateInt, kCompare },
    { "StencilRef", 27, FxStateInt, nullptr },
    { "StencilMask", 28, FxStateInt, nullptr },
    { "StencilWriteMask", 29, FxStateInt, nullptr },
    { "TextureFactor", 30, FxStateInt, nullptr },
    { "Wrap0", 31, FxStateInt, nullptr },
    { "Wrap1", 32, FxStateInt, nullptr },
    { "Wrap2", 33, FxStateInt, nullptr },
    { "Wrap3", 34, FxStateInt, nullptr },
    { "Wrap4", 35, FxStateInt, nullptr },
    { "Wrap5", 36, FxStateInt, nullptr },
    { "Wrap6", 37, FxStateInt, nullptr },
    { "Wrap7", 38, FxStateInt, nullptr },
    { "Wrap8", 39, FxStateInt, nullptr },
    { "Wrap9", 40, FxStateInt, nullptr },
    { "Wrap10", 41, FxStateInt, nullptr },
    { "Wrap11", 42, FxStateInt, nullptr },
    { "Wrap12", 43, FxStateInt, nullptr },
    { "Wrap13", 44, FxStateInt, nullptr },
    { "Wrap14", 45, FxStateInt, nullptr },
    { "Wrap15", 46, FxStateInt, nullptr },
    { "Clipping", 47, FxStateInt, kBool },
    { "Lighting", 48, FxStateInt, kBool },
    { "Ambient", 49, FxStateInt, nullptr },
    { "FogVertexMode", 50, FxStateInt, kFog },
    { "ColorVertex", 51, FxStateInt, kBool },
    { "LocalViewer", 52, FxStateInt, kBool },
    { "NormalizeNormals", 53, FxStateInt, kBool },
    { "DiffuseMaterialSource", 54, FxStateInt, kMaterialSource },
    { "SpecularMaterialSource", 55, FxStateInt, kMaterialSource },
    { "AmbientMaterialSource", 56, FxStateInt, kMaterialSource },
    { "EmissiveMaterialSource", 57, FxStateInt, kMaterialSource },
    { "VertexBlend", 58, FxStateInt, nullptr },
    { "ClipPlaneEnable", 59, FxStateInt, nullptr },
    { "PointSize", 60, FxStateFloat, nullptr },
    { "PointSize_Min", 61, FxStateFloat, nullptr },
    { "PointSize_Max", 62, FxStateFloat, nullptr },
    { "PointSpriteEnable", 63, FxStateInt, kBool },
    { "PointScaleEnable", 64, FxStateInt, kBool },
    { "PointScale_A", 65, FxStateFloat, nullptr },
    { "PointScale_B", 66, FxStateFloat, nullptr },
    { "PointScale_C", 67, FxStateFloat, nullptr },
    { "MultiSampleAntialias", 68, FxStateInt, kBool },
    { "MultiSampleMask", 69, FxStateInt, nullptr },
    { "PatchEdgeStyle", 70, FxStateInt, nullptr },
    { "DebugMonitorToken", 71, FxStateInt, nullptr },
    { "IndexedVertexBlendEnable", 72, FxStateInt, kBool },
    { "ColorWriteEnable", 73, FxStateInt, nullptr },
    { "TweenFactor", 74, FxStateFloat, nullptr },
    { "BlendOp", 75, FxStateInt, kBlendOp },
    { "PositionDegree", 76, FxStateInt, nullptr },
    { "NormalDegree", 77, FxStateInt, nullptr },
    { "ScissorTestEnable", 78, FxStateInt, kBool },
    { "SlopeScaleDepthBias", 79, FxStateFloat, nullptr },
    { "AntialiasedLineEnable", 80, FxStateInt, kBool },
    { "MinTessellationLevel", 81, FxStateFloat, nullptr },
    { "MaxTessellationLevel", 82, FxStateFloat, nullptr },
    { "AdaptiveTess_X", 83, FxStateFloat, nullptr },
    { "AdaptiveTess_Y", 84, FxStateFloat, nullptr },
    { "AdaptiveTess_Z", 85, FxStateFloat, nullptr },
    { "AdaptiveTess_W", 86, FxStateFloat, nullptr },
    { "EnableAdaptiveTessellation", 87, FxStateInt, kBool },
    { "TwoSidedStencilMode", 88, FxStateInt, kBool },
    { "CCW_StencilFail", 89, FxStateInt, kStencilOp },
    { "CCW_StencilZFail", 90, FxStateInt, kStencilOp },
    { "CCW_StencilPass", 91, FxStateInt, kStencilOp },
    { "CCW_StencilFunc", 92, FxStateInt, kCompare },
    { "ColorWriteEnable1", 93, FxStateInt, nullptr },
    { "ColorWriteEnable2", 94, FxStateInt, nullptr },
    { "ColorWriteEnable3", 95, FxStateInt, nullptr },
    { "BlendFactor", 96, FxStateInt, nullptr },
    { "SRGBWriteEnable", 97, FxStateInt, kBool },
    { "DepthBias", 98, FxStateFloat, nullptr },
    { "SeparateAlphaBlendEnable", 99, FxStateInt, kBool },
    { "SrcBlendAlpha", 100, FxStateInt, kBlend },
    { "DestBlendAlpha", 101, FxStateInt, kBlend },
    { "BlendOpAlpha", 102, FxStateInt, kBlendOp },
    // Texture-stage, transform, material and light states (103 to 145) are not written.
    { "VertexShader", 146, FxStateVertexShader, nullptr },
    { "PixelShader", 147, FxStatePixelShader, nullptr },
    { nullptr, 0, FxStateInt, nullptr },
};

// Read only inside sampler_state blocks; Texture takes a texture parameter's name instead of a
// number, and the other states take numbers or constants.
const FxStateInfo kSamplerStates[] = {
    { "Texture", 164, FxStateTexture, nullptr },
    { "AddressU", 165, FxStateInt, kAddress },
    { "AddressV", 166, FxStateInt, kAddress },
    { "AddressW", 167, FxStateInt, kAddress },
    { "BorderColor", 168, FxStateInt, nullptr },
    { "MagFilter", 169, FxStateInt, kFilter },
    { "MinFilter", 170, FxStateInt, kFilter },
    { "MipFilter", 171, FxStateInt, kFilter },
    { "MipMapLodBias", 172, FxStateFloat, nullptr },
    { "MaxMipLevel", 173, FxStateInt, nullptr },
    { "MaxAnisotropy", 174, FxStateInt, nullptr },
    { "SRGBTexture", 175, FxStateInt, kBool },
    { "ElementIndex", 176, FxStateInt, nullptr },
    { "DMAPOffset", 177, FxStateInt, nullptr },
    { nullptr, 0, FxStateInt, nullptr },
};

// Linear search up to the null-name entry; the first match wins, so ZENABLE finds ZEnable.
const FxStateInfo* Find(const FxStateInfo* table, const std::string& name)
{
    for (const FxStateInfo* s = table; s->name; ++s) {
        if (FxSameWord(s->name, name)) {
            return s;
        }
    }
    return nullptr;
}

} // namespace

// For states inside a pass block.
const FxStateInfo* FxFindPassState(const std::string& name)
{
    return Find(kPassStates, name);
}

// For states inside a sampler_state block.
const FxStateInfo* FxFindSamplerState(const std::string& name)
{
    return Find(kSamplerStates, name);
}

// Walks the state's constant list up to its null-name entry. A state with no list, such as
// AlphaRef, has no names, so this returns false and leaves *value unchanged.
bool FxFindConstant(const FxStateInfo& state, const std::string& name, uint32_t* value)
{
    for (const FxConstant* c = state.constants; c && c->name; ++c) {
        if (FxSameWord(c->name, name)) {
            *value = c->value;
            return true;
        }
    }
    return false;
}
