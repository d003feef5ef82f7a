// The check of a compiled effect before D3DX reads it: what the effect build writes passes;
// every cut and the damaged offsets and counts are refused, naming what is wrong, and no
// damage makes the check itself read outside the file. Shader code is read as the device
// and the effect runtime read it: sound code of each profile passes, and code they would
// read past its end, or misread, is refused.
#include "MirqShaderFile.h"

#include "CompiledEffectDamage.h"
#include "FxParser.h"
#include "FxWriter.h"
#include "support/ShaderReadModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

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

namespace {

// A copy of bytes that ends where the process's memory does: the page after it can neither
// be read nor written, so a read past the copy faults here, under Wine as natively.
class GuardedCopy {
public:
    explicit GuardedCopy(const std::string& bytes)
    {
        const size_t page = PageSize();
        m_size = (bytes.size() + page - 1) / page * page + page;
#ifdef _WIN32
        m_base = static_cast<uint8_t*>(VirtualAlloc(nullptr, m_size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD was;
        m_guarded = m_base && VirtualProtect(m_base + m_size - page, page, PAGE_NOACCESS, &was);
#else
        void* at = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_base = at == MAP_FAILED ? nullptr : static_cast<uint8_t*>(at);
        m_guarded = m_base && mprotect(m_base + m_size - page, page, PROT_NONE) == 0;
#endif
        if (m_guarded) {
            m_data = m_base + m_size - page - bytes.size();
            std::memcpy(m_data, bytes.data(), bytes.size());
        }
    }
    ~GuardedCopy()
    {
#ifdef _WIN32
        VirtualFree(m_base, 0, MEM_RELEASE);
#else
        if (m_base) {
            munmap(m_base, m_size);
        }
#endif
    }
    bool Guarded() const { return m_guarded; }
    uint8_t* Data() const { return m_data; }

private:
    static size_t PageSize()
    {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
#else
        return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
    }
    GuardedCopy(const GuardedCopy&) = delete;
    GuardedCopy& operator=(const GuardedCopy&) = delete;

    uint8_t* m_base = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    bool m_guarded = false;
};

} // namespace

TEST(MirqShaderFile, NoDamagedWordMakesTheCheckReadOutsideTheFile)
{
    // Each damaged copy ends at a page that cannot be read: a read past it faults, with or
    // without the sanitizer. A copy the check passes must read whole, inside its shader code,
    // by both models of its readers.
    const std::string bytes = Built();
    size_t passed = 0;
    for (size_t at = 0; at < bytes.size(); at += 4) {
        uint32_t was = zvfx::WordAt(bytes, at);
        for (uint32_t w : { 0u, 1u, 4u, 0x7FFFu, 0xFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                            static_cast<uint32_t>(bytes.size()), was + 4, was - 4, was ^ 0xFFFF0000u }) {
            std::string damaged = bytes;
            zvfx::PatchAt(&damaged, at, w);
            GuardedCopy copy(damaged);
            ASSERT_TRUE(copy.Guarded());
            std::string why;
            if (!MirqCheckCompiledEffect(copy.Data(), damaged.size(), &why)) {
                EXPECT_NE(why, "") << at;
                continue;
            }
            ++passed;
            const zvfx::EffectLayout layout = zvfx::WalkEffect(damaged);
            EXPECT_EQ(layout.end, damaged.size()) << at;
            for (size_t r : layout.resources) {
                if (zvfx::WordAt(damaged, r + 16) != 0) {
                    continue;
                }
                std::vector<uint32_t> code(zvfx::WordAt(damaged, r + 20) / 4);
                std::memcpy(code.data(), damaged.data() + r + 24, 4 * code.size());
                EXPECT_TRUE(zvread::ReadAsDevice(code.data(), code.size()).whole) << at;
                EXPECT_TRUE(zvread::ReadAsEffectRuntime(code.data(), code.size()).whole) << at;
            }
        }
    }
    // Words that only change a value, a name's text or a state's setting still pass.
    EXPECT_GT(passed, 0u);
}

namespace {

std::vector<uint8_t> Exact(const std::string& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

TEST(MirqShaderFile, SoundCodeOfEachProfilePasses)
{
    const std::string bytes = Built();
    for (const zvfx::ShaderCodeCase& c : zvfx::SoundShaderCodes()) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> exact = Exact(zvfx::WithShaderCode(bytes, c.code));
        ASSERT_NE(exact.size(), bytes.size());
        std::string why;
        EXPECT_TRUE(MirqCheckCompiledEffect(exact.data(), exact.size(), &why)) << why;
        // The models of the readers agree.
        EXPECT_EQ(zvread::ReadAsDevice(c.code.data(), c.code.size()).fault, "");
        EXPECT_EQ(zvread::ReadAsEffectRuntime(c.code.data(), c.code.size()).fault, "");
    }
}

TEST(MirqShaderFile, CodeAtTheLimitsOfItsProfilePasses)
{
    const std::string bytes = Built();
    for (const zvfx::ShaderCodeCase& c : zvfx::ShaderCodesAtTheLimits()) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> exact = Exact(zvfx::WithShaderCode(bytes, c.code));
        ASSERT_NE(exact.size(), bytes.size());
        std::string why;
        EXPECT_TRUE(MirqCheckCompiledEffect(exact.data(), exact.size(), &why)) << why;
    }
}

TEST(MirqShaderFile, CraftedShaderCodeIsRefusedWithWhatIsWrong)
{
    const std::string bytes = Built();
    for (const zvfx::ShaderCodeCase& c : zvfx::CraftedShaderCodes()) {
        SCOPED_TRACE(c.what);
        // A copy of its own size, so that the sanitizer sees any read past it.
        std::vector<uint8_t> exact = Exact(zvfx::WithShaderCode(bytes, c.code));
        ASSERT_NE(exact.size(), bytes.size());
        std::string why;
        EXPECT_FALSE(MirqCheckCompiledEffect(exact.data(), exact.size(), &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST(MirqShaderFile, TheDeviceModelReadsCraftedCodeOutsideItOrMisreadsIt)
{
    // What the device does with the review's two codes, and with a length one short.
    struct Case {
        const char* what;
        const char* fault;
    } cases[] = {
        { "vs_1_1 def without its parameters", "reads token 3, outside the code of 3" },
        { "vs_2_0 def of length 0", "reads token 3, outside the code of 3" },
        { "vs_2_0 mov of length 1",
          "reads the parameters of opcode 1 at token 1 to token 4, and the next instruction at 3" },
    };
    const std::vector<zvfx::ShaderCodeCase> crafted = zvfx::CraftedShaderCodes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto it = std::find_if(crafted.begin(), crafted.end(),
                               [&](const zvfx::ShaderCodeCase& k) { return k.what == c.what; });
        ASSERT_NE(it, crafted.end());
        zvread::ReadResult read = zvread::ReadAsDevice(it->code.data(), it->code.size());
        EXPECT_FALSE(read.whole);
        EXPECT_EQ(read.fault, c.fault);
    }
}
