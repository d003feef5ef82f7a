// The check of a compiled effect before D3DX reads it: what the effect build writes passes;
// every cut and the damaged offsets and counts are refused, naming what is wrong, and no
// damage makes the check itself read outside the file.
#include "MirqShaderFile.h"

#include "CompiledEffectDamage.h"
#include "FxParser.h"
#include "FxWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kSource = R"(
float4x4 g_world : WORLD < string UIName = "World"; int Order = 2; >;
float4 g_tint = {1, 0.5, 0.25, 1};
float g_pair[2] = {3, 4};
bool g_flag = true;
string g_name = "model";
texture g_texture;
texture2D g_maps[2];
sampler2D g_plain[2];
sampler ColorSampler = sampler_state { Texture = <g_texture>; MinFilter = LINEAR; AddressU = CLAMP; };
technique BasicTech < string Note = "two passes"; >
{
    pass P0 < int Order = 1; >
    {
        VertexShader = compile vs_2_0 Move();
        PixelShader = compile ps_2_0 Shade();
        CullMode = NONE;
        FogStart = 0.25;
    }
    pass
    {
        PixelShader = compile ps_3_0 Shade();
    }
}
technique Other { pass { ZEnable = FALSE; } }
)";

void Put(std::string* to, uint32_t w)
{
    to->append(reinterpret_cast<const char*>(&w), 4);
}

// Shader code as the compiler writes it: the version, a constant table naming one
// constant, a move or two, the end token.
std::string ShaderCode(const std::string& profile)
{
    bool vertex = profile.compare(0, 3, "vs_") == 0;
    uint32_t version = (vertex ? 0xFFFE0000u : 0xFFFF0000u) | static_cast<uint32_t>(profile[3] - '0') << 8;
    std::string table;
    for (uint32_t w : { 28u, 80u, version, 1u, 28u, 0u, 72u,  // header: size, creator, version, count, info, flags, target
                        64u, 2u, 4u, 48u, 0u,                 // the constant: name, float4 registers 0 to 3, type
                        3u | 3u << 16, 4u | 4u << 16, 1u, 0u })  // its type: a 4 x 4 float matrix
    {
        Put(&table, w);
    }
    table += std::string("g_world\0", 8) + std::string("vs_2_0\0\0", 8) + std::string("zv\0\0", 4);
    std::string code;
    Put(&code, version);
    Put(&code, static_cast<uint32_t>(1 + table.size() / 4) << 16 | 0xFFFE);
    Put(&code, 0x42415443);  // "CTAB"
    code += table;
    std::vector<uint32_t> body = vertex ? std::vector<uint32_t>{ 0x0200001F, 0x80000000, 0x900F0000, 0x02000001,
                                                                 0xC00F0000, 0x90E40000 }
                                        : std::vector<uint32_t>{ 0x02000001, 0x800F0800, 0xA0E40000 };
    for (uint32_t w : body) {
        Put(&code, w);
    }
    Put(&code, 0x0000FFFF);
    return code;
}

std::string Built()
{
    FxEffect effect;
    FxError error;
    EXPECT_TRUE(FxParse(kSource, &effect, &error)) << error.line << ": " << error.message;
    for (FxTechnique& t : effect.techniques) {
        for (FxPass& p : t.passes) {
            for (FxState& s : p.states) {
                if (s.kind == FxValueCompile) {
                    s.code = ShaderCode(s.profile);
                }
            }
        }
    }
    return FxWrite(effect);
}

} // namespace

TEST(MirqShaderFile, WhatTheEffectBuildWritesPasses)
{
    std::string bytes = Built();
    std::string why = "untouched";
    EXPECT_TRUE(MirqCheckCompiledEffect(bytes.data(), bytes.size(), &why));
    EXPECT_EQ(why, "");
    EXPECT_TRUE(MirqCheckCompiledEffect(bytes.data(), bytes.size(), nullptr));
    EXPECT_EQ(MirqShaderFileKindOf(bytes.data(), bytes.size()), MirqShaderFileCompiled);
}

TEST(MirqShaderFile, TheKindComesFromTheFirstBytes)
{
    std::string bytes = Built();
    struct Case {
        std::string bytes;
        MirqShaderFileKind kind;
    } cases[] = {
        { "technique T { pass P { } }\n", MirqShaderFileText },
        { "", MirqShaderFileText },
        { bytes.substr(0, 1), MirqShaderFileCompiled },  // a cut inside the tag is a cut effect
        { bytes.substr(0, 3), MirqShaderFileCompiled },
        { std::string("float a;\0", 9), MirqShaderFileBinary },
        { "\x02" + bytes.substr(1), MirqShaderFileBinary },  // a damaged tag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 8));
        EXPECT_EQ(MirqShaderFileKindOf(c.bytes.data(), c.bytes.size()), c.kind);
    }
}

TEST(MirqShaderFile, EveryCutIsRefused)
{
    std::string bytes = Built();
    for (size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        // A copy of its own size, so that the sanitizer sees any read past it.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(MirqCheckCompiledEffect(cut.data(), cut.size(), nullptr));
    }
}

TEST(MirqShaderFile, DamagedOffsetsAndCountsAreRefusedWithWhatIsWrong)
{
    const std::string bytes = Built();
    std::vector<zvfx::EffectDamage> damaged = zvfx::DamagedEffects(bytes);
    ASSERT_GE(damaged.size(), 50u);
    for (const zvfx::EffectDamage& d : damaged) {
        SCOPED_TRACE(d.what);
        // A copy of its own size, so that the sanitizer sees any read past it.
        std::vector<uint8_t> exact(d.bytes.begin(), d.bytes.end());
        std::string why;
        EXPECT_FALSE(MirqCheckCompiledEffect(exact.data(), exact.size(), &why));
        EXPECT_NE(why, "");
        EXPECT_NE(why.find(d.why), std::string::npos) << why;
    }
}

TEST(MirqShaderFile, NoDamagedWordMakesTheCheckReadOutsideTheFile)
{
    const std::string bytes = Built();
    for (size_t at = 0; at < bytes.size(); at += 4) {
        uint32_t was = zvfx::WordAt(bytes, at);
        for (uint32_t w : { 0u, 1u, 4u, 0x7FFFu, 0xFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                            static_cast<uint32_t>(bytes.size()), was + 4, was - 4, was ^ 0xFFFF0000u }) {
            std::vector<uint8_t> damaged(bytes.begin(), bytes.end());
            std::memcpy(&damaged[at], &w, 4);
            MirqCheckCompiledEffect(damaged.data(), damaged.size(), nullptr);
        }
    }
}
