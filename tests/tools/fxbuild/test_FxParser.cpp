// The effect build's reading of an effect file's top level: what each declaration, sampler
// and technique becomes, what the compiler is left to see, and the errors that name a line.
#include "FxParser.h"
#include "FxStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Reinterprets a float's four bytes as a uint32_t, the form the parser keeps float values in, so
// tests compare exact bits; for example Bits(1.0f) is 0x3F800000.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

const char* const kEffect = R"(// every kind of top-level declaration
float4x4 g_world : WORLD;
float3 g_tint < string UIName = "Tint"; float UIMin = -0.5; int Steps = 4; float2 Range = {1, 2}; > = {0.5, -1, 2};
shared half4 g_pair[2] = { float4(1, 2, 3, 4), 5, 6, 7, 8 };
int g_count = 3;
bool2 g_flags = { true, false };
uniform const float g_scale : register(c8) = 2.5f;
static const float Hidden = 4.0;
string g_name = "model";
texture g_texture;
texture2D g_maps[2];
float g_a, g_b = 1;

struct PIXEL
{
    float4 pos : POSITION;  // a struct is left as it stands
};

sampler ColorSampler = sampler_state
{
    Texture = <g_texture>;
    MinFilter = LINEAR;
    magfilter = point;
    AddressU = Clamp;
    MipMapLodBias = -1;
    BorderColor = 0xFF000000;
};
sampler2D Plain;

float4 Shade(PIXEL i) : COLOR0
{
    return tex2D(ColorSampler, i.pos.xy) * g_scale;
}

technique Main < string Note = "two passes"; >
{
    pass First < int Order = 1; >
    {
        VertexShader = compile vs_2_0 Move();
        PixelShader = compile ps_2_0 Shade();
        CullMode = NONE;
        ZEnable = false;
        SrcBlend = SRCALPHA;
        FogStart = 2;
        AlphaRef = 0x80;
    }
    pass
    {
        PixelShader = compile ps_3_0 Shade();
    }
}
)";

class FxParserTest : public ::testing::Test {
protected:
    // A failed parse stops every test here and prints the parser's line and message, so later
    // lookups never run on a half-filled effect.
    void SetUp() override { ASSERT_TRUE(FxParse(kEffect, &effect, &error)) << error.line << ": " << error.message; }

    // Finds a parameter by exact name with a linear scan; a missing name records a non-fatal
    // failure and returns an empty parameter, so the test goes on without crashing.
    const FxParameter& Parameter(const char* name) const
    {
        for (const FxParameter& p : effect.parameters) {
            if (p.name == name) {
                return p;
            }
        }
        // Static, so the returned reference outlives the call.
        static FxParameter none;
        ADD_FAILURE() << "no parameter " << name;
        return none;
    }

    FxEffect effect;
    FxError error;
};

} // namespace

TEST_F(FxParserTest, ParametersKeepTheirOrderTypesSemanticsAndValues)
{
    // Parameters come out in declaration order, with samplers included and g_a and g_b split from
    // their shared declaration; the static Hidden does not appear, which gives 13 names.
    const char* order[] = { "g_world", "g_tint", "g_pair", "g_count", "g_flags", "g_scale", "g_name", "g_texture",
                            "g_maps", "g_a", "g_b", "ColorSampler", "Plain" };
    // Checking the count first keeps the loop below from reading past the end of order.
    ASSERT_EQ(effect.parameters.size(), sizeof(order) / sizeof(order[0]));
    for (size_t i = 0; i < effect.parameters.size(); ++i) {
        EXPECT_EQ(effect.parameters[i].name, order[i]);
    }

    // Rows and columns are 0 for objects, and elements is 0 for anything that is not an array; g_a
    // and g_b are checked only by their values below.
    struct Case {
        const char* name;
        uint32_t type, cls, rows, columns, elements;
        const char* semantic;
    } cases[] = {
        { "g_world", FxTypeFloat, FxClassMatrixRows, 4, 4, 0, "WORLD" },
        { "g_tint", FxTypeFloat, FxClassVector, 1, 3, 0, "" },
        { "g_pair", FxTypeFloat, FxClassVector, 1, 4, 2, "" },
        { "g_count", FxTypeInt, FxClassScalar, 1, 1, 0, "" },
        { "g_flags", FxTypeBool, FxClassVector, 1, 2, 0, "" },
        { "g_scale", FxTypeFloat, FxClassScalar, 1, 1, 0, "" },  // a register is no semantic
        { "g_name", FxTypeString, FxClassObject, 0, 0, 0, "" },
        { "g_texture", FxTypeTexture, FxClassObject, 0, 0, 0, "" },
        { "g_maps", FxTypeTexture2D, FxClassObject, 0, 0, 2, "" },
        { "ColorSampler", FxTypeSampler, FxClassObject, 0, 0, 0, "" },
        { "Plain", FxTypeSampler2D, FxClassObject, 0, 0, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FxParameter& p = Parameter(c.name);
        EXPECT_EQ(p.type.type, c.type);
        EXPECT_EQ(p.type.cls, c.cls);
        EXPECT_EQ(p.type.rows, c.rows);
        EXPECT_EQ(p.type.columns, c.columns);
        EXPECT_EQ(p.elements, c.elements);
        EXPECT_EQ(p.semantic, c.semantic);
    }
    EXPECT_TRUE(Parameter("g_pair").shared);
    EXPECT_FALSE(Parameter("g_tint").shared);

    // With no initializer a float4x4 gets 16 zero words, one for each of its 4 by 4 values.
    EXPECT_EQ(Parameter("g_world").data, std::vector<uint32_t>(16, 0));  // no value: zeros
    // Bits(-1) turns the int into -1.0f before taking the bits, so each value is stored as float
    // bits because g_tint is a float type.
    EXPECT_EQ(Parameter("g_tint").data, (std::vector<uint32_t>{ Bits(0.5f), Bits(-1), Bits(2) }));
    std::vector<uint32_t> pair;
    // half4[2] gives 8 words; float4(1, 2, 3, 4) and the loose 5 to 8 are flattened in order into
    // one run, stored as float bits like any float.
    for (int i = 1; i <= 8; ++i) {
        pair.push_back(Bits(static_cast<float>(i)));
    }
    EXPECT_EQ(Parameter("g_pair").data, pair);  // a constructor and loose numbers, flattened
    // Ints and bools keep plain integer words, not float bits: 3 stays 3, and true and false
    // become 1 and 0.
    EXPECT_EQ(Parameter("g_count").data, std::vector<uint32_t>{ 3 });
    EXPECT_EQ(Parameter("g_flags").data, (std::vector<uint32_t>{ 1, 0 }));
    EXPECT_EQ(Parameter("g_scale").data, std::vector<uint32_t>{ Bits(2.5f) });
    // In "float g_a, g_b = 1" the value belongs to g_b alone, so g_a holds one zero word and g_b
    // holds the bits of 1.0f.
    EXPECT_EQ(Parameter("g_a").data, std::vector<uint32_t>{ 0 });
    EXPECT_EQ(Parameter("g_b").data, std::vector<uint32_t>{ Bits(1) });
    // A string's value is kept in text, not in data.
    EXPECT_EQ(Parameter("g_name").text, "model");
}

TEST_F(FxParserTest, AnnotationsCarryTheirTypesAndValues)
{
    // Annotations keep source order and each has its own type: UIMin -0.5 becomes float bits,
    // Steps keeps the integer 4, and Range, a float2, becomes a vector of two float words.
    const std::vector<FxAnnotation>& a = Parameter("g_tint").annotations;
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].name, "UIName");
    EXPECT_EQ(a[0].type.type, FxTypeString);
    EXPECT_EQ(a[0].text, "Tint");
    EXPECT_EQ(a[1].name, "UIMin");
    EXPECT_EQ(a[1].data, std::vector<uint32_t>{ Bits(-0.5f) });
    EXPECT_EQ(a[2].type.type, FxTypeInt);
    EXPECT_EQ(a[2].data, std::vector<uint32_t>{ 4 });
    EXPECT_EQ(a[3].type.cls, FxClassVector);
    EXPECT_EQ(a[3].data, (std::vector<uint32_t>{ Bits(1), Bits(2) }));

    // Technique and pass annotations are read the same way as parameter annotations.
    ASSERT_EQ(effect.techniques.size(), 1u);
    ASSERT_EQ(effect.techniques[0].annotations.size(), 1u);
    EXPECT_EQ(effect.techniques[0].annotations[0].text, "two passes");
    ASSERT_EQ(effect.techniques[0].passes.size(), 2u);
    ASSERT_EQ(effect.techniques[0].passes[0].annotations.size(), 1u);
    EXPECT_EQ(effect.techniques[0].passes[0].annotations[0].name, "Order");
}

TEST_F(FxParserTest, SamplerStatesAreReadByNameWithoutRegardToCase)
{
    // States keep source order; the first, Texture = <g_texture>, is a reference whose type is the
    // type of the texture it names.
    const std::vector<FxState>& s = Parameter("ColorSampler").states;
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0].operation, FxFindSamplerState("Texture")->operation);
    EXPECT_EQ(s[0].kind, FxValueReference);
    EXPECT_EQ(s[0].reference, "g_texture");
    EXPECT_EQ(s[0].type.type, FxTypeTexture);
    struct Case {
        const char* state;
        uint32_t value;
    } numbers[] = { { "MinFilter", 2 }, { "MagFilter", 1 }, { "AddressU", 3 }, { "MipMapLodBias", Bits(-1) },
                    { "BorderColor", 0xFF000000u } };
    // Offset by one because s[0] is the Texture reference. The values show the name lookup ignores
    // case: "magfilter = point" matches MagFilter, and LINEAR, point and Clamp read as 2, 1 and 3.
    // The -1 bias becomes float bits, and the hex border color is kept as written.
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(numbers[i].state);
        EXPECT_EQ(s[i + 1].operation, FxFindSamplerState(numbers[i].state)->operation);
        EXPECT_EQ(s[i + 1].kind, FxValueNumbers);
        EXPECT_EQ(s[i + 1].data, std::vector<uint32_t>{ numbers[i].value });
    }
    // s[4] is MipMapLodBias, which records a float type; that is why its -1 is stored as Bits(-1).
    EXPECT_EQ(s[4].type.type, FxTypeFloat);
    // A sampler declared without a sampler_state block has no states.
    EXPECT_TRUE(Parameter("Plain").states.empty());
}

TEST_F(FxParserTest, PassesHoldTheirShadersAndRenderStatesInOrder)
{
    const FxTechnique& t = effect.techniques[0];
    EXPECT_EQ(t.name, "Main");
    const FxPass& first = t.passes[0];
    EXPECT_EQ(first.name, "First");
    // Two compiled shaders and five render states make seven, in source order.
    ASSERT_EQ(first.states.size(), 7u);
    // A compile value keeps the shader type from the state name, and the profile and entry from
    // the text.
    EXPECT_EQ(first.states[0].kind, FxValueCompile);
    EXPECT_EQ(first.states[0].type.type, FxTypeVertexShader);
    EXPECT_EQ(first.states[0].profile, "vs_2_0");
    EXPECT_EQ(first.states[0].entry, "Move");
    EXPECT_EQ(first.states[1].type.type, FxTypePixelShader);
    EXPECT_EQ(first.states[1].entry, "Shade");
    struct Case {
        const char* state;
        uint32_t value;
    } numbers[] = { { "CullMode", 1 }, { "ZEnable", 0 }, { "SrcBlend", 5 }, { "FogStart", Bits(2) }, { "AlphaRef", 0x80 } };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(numbers[i].state);
        EXPECT_EQ(first.states[i + 2].operation, FxFindPassState(numbers[i].state)->operation);
        EXPECT_EQ(first.states[i + 2].data, std::vector<uint32_t>{ numbers[i].value });
        // With no [n] after the state name the index is 0.
        EXPECT_EQ(first.states[i + 2].index, 0u);
    }
    std::string source = kEffect;
    // The expected line is 1 plus the newlines before the state's text, so lines count from 1 and
    // start at the effect's first line.
    size_t at = source.find("VertexShader = compile");
    EXPECT_EQ(first.states[0].line, 1 + std::count(source.begin(), source.begin() + at, '\n'));
    EXPECT_EQ(t.passes[1].name, "");  // a pass may be unnamed
    EXPECT_EQ(t.passes[1].states[0].profile, "ps_3_0");
}

TEST_F(FxParserTest, TheCompilerSeesTheFileWithTheEffectSyntaxBlankedLineForLine)
{
    const std::string source = kEffect;
    const std::string& seen = effect.shaderSource;
    // Each removed character becomes a space and every newline stays, so the text the compiler
    // sees has the same length and the same lines as the source, and its error lines match the
    // file.
    ASSERT_EQ(seen.size(), source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        ASSERT_EQ(seen[i] == '\n', source[i] == '\n') << "at " << i;
        // Every character is either kept as it was or blanked.
        ASSERT_TRUE(seen[i] == source[i] || seen[i] == ' ') << "at " << i;
    }
    // Techniques, passes, sampler_state blocks, their states, annotations, string parameters and
    // compile expressions are all blanked.
    for (const char* gone : { "technique", "pass", "sampler_state", "MinFilter", "UIName", "string", "compile" }) {
        EXPECT_EQ(seen.find(gone), std::string::npos) << gone;
    }
    // HLSL stays as written: g_tint keeps its declaration and value with its annotation blanked,
    // the samplers keep their declarations, and structs, statics and functions are left untouched.
    for (const char* kept : { "float3 g_tint ", "= {0.5, -1, 2};", "sampler ColorSampler ", "sampler2D Plain;",
                              "struct PIXEL", "static const float Hidden = 4.0;",
                              "float4 Shade(PIXEL i) : COLOR0\n{\n    return tex2D(ColorSampler, i.pos.xy) * g_scale;\n}" }) {
        EXPECT_NE(seen.find(kept), std::string::npos) << kept;
    }
    // A static is the compiler's alone.
    for (const FxParameter& p : effect.parameters) {
        // Hidden stays in the compiler's text but never becomes a parameter.
        EXPECT_NE(p.name, "Hidden");
    }
}

// Each case gives a source, the line the error must name and a part of the message. A missing ';'
// is reported on the line of the next token, and "no technique" on the line after the last newline
// (1 for empty text, 3 for two lines). Array sizes outside 1 to 65536 are refused even when the
// number overflows 64 bits (2^64 + 1) or is written in hex (0x10001 is 65537). Numbers beyond 32
// bits are refused both above (5000000000) and below (-3000000000).
TEST(FxParser, ErrorsNameTheLineAndWhatIsWrong)
{
    struct Case {
        const char* source;
        int line;
        const char* message;
    } cases[] = {
        { "float a;\n#include \"b.fx\"\n", 2, "preprocessor" },
        { "float a\nfloat b;\n", 2, "expected ';' before 'float'" },
        { "struct S { float x; } s;\n", 1, "struct types" },
        { "S thing;\n", 1, "'S' is not a parameter type" },
        { "float a;\nfloat a;\n", 2, "'a' is declared twice" },
        { "float3 v = {1, 2};\n", 1, "takes 3 values, not 2" },
        { "float v[0];\n", 1, "array size" },
        { "float a[99999999999];\n", 1, "an array size is a whole number from 1 to 65536, not '99999999999'" },
        { "float a[18446744073709551617];\n", 1, "from 1 to 65536" },
        { "float4x4 a[65537];\n", 1, "from 1 to 65536, not '65537'" },
        { "float a[0x10001];\n", 1, "from 1 to 65536" },
        { "", 1, "the effect has no technique" },
        { "float a;\nfloat4 Shade() : COLOR0 { return a; }\n", 3, "the effect has no technique" },
        { "technique\n{\n    pass P { }\n}\n", 2, "expected a technique's name before '{'" },
        { "technique < int a = 1; > { }\n", 1, "expected a technique's name before '<'" },
        { "texture t = 1;\n", 1, "takes no value" },
        { "vector<float, 3> v;\n", 1, "template" },
        { "float a; /* open\n", 1, "comment not closed" },
        { "string s = \"open\n", 1, "string not closed" },
        { "float a <float b = 1> ;\n", 1, "expected ';' before '>'" },
        { "sampler s = sampler_state\n{\n    Colour = 1;\n};\n", 3, "'Colour' is not a sampler state" },
        { "sampler s = sampler_state { MinFilter = SMOOTH; };\n", 1, "'SMOOTH' is not a value of 'MinFilter'" },
        { "float f;\nsampler s = sampler_state { Texture = <f>; };\n", 2, "not a texture parameter" },
        { "sampler s = sampler_state { Texture = <later>; };\ntexture later;\n", 1, "declared before it" },
        { "sampler s[2] = sampler_state { };\n", 1, "arrays of samplers" },
        { "string s[2] = \"a\";\n", 1, "arrays of strings" },
        { "technique T { pass P { AlphaRef = 5000000000; } }\n", 1, "'5000000000' does not fit in 32 bits" },
        { "int i = -3000000000;\n", 1, "does not fit in 32 bits" },
        { "technique10 T { }\n", 1, "fx_2_0" },
        { "technique T\n{\n    pass P\n    {\n        Lighting[1] = TRUE;\n    }\n}\n", 5, "takes no index" },
        { "technique T { pass P { ColorOp = 1; } }\n", 1, "'ColorOp' is not a pass state" },
        { "technique T { pass P { PixelShader = compile vs_2_0 F(); } }\n", 1, "'vs_2_0' is not a profile of" },
        { "technique T { pass P { VertexShader = F; } }\n", 1, "compile PROFILE ENTRY()" },
        { "technique T { pass P { VertexShader = compile vs_2_0 F(1); } }\n", 1, "arguments" },
        { "technique T { state S; }\n", 1, "expected a pass" },
        { "technique T { pass P { CullMode = NONE } }\n", 1, "expected ';' before '}'" },
        { "technique T { pass P {\n", 2, "expected a state before the end of the file" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        FxEffect effect;
        FxError error;
        // Each source goes into a fresh effect, and the message is matched as a substring.
        EXPECT_FALSE(FxParse(c.source, &effect, &error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

// 65536 is accepted both in decimal and as 0x10000, so the limit is inclusive; a float4x4 array of
// that size holds 65536 * 16 words.
TEST(FxParser, ArraysUpToTheCompilersLimitAreRead)
{
    FxEffect effect;
    FxError error;
    ASSERT_TRUE(FxParse("float4x4 a[65536];\ntexture t[0x10000];\ntechnique T { pass P { } }\n", &effect, &error))
        << error.message;
    // The technique is not a parameter, so only a and t are listed.
    ASSERT_EQ(effect.parameters.size(), 2u);
    EXPECT_EQ(effect.parameters[0].elements, 65536u);
    EXPECT_EQ(effect.parameters[0].data.size(), 65536u * 16);
    EXPECT_EQ(effect.parameters[1].elements, 65536u);
}
