// Damaged copies of a compiled effect, as the effect build lays it out: cut short, grown, and
// with one offset, count or token of each part patched. The check of compiled effects and
// the shader objects' loads are tried on the same copies.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace zvfx {

inline uint32_t WordAt(const std::string& bytes, size_t at)
{
    uint32_t w = 0;
    if (at + 4 <= bytes.size()) {
        std::memcpy(&w, bytes.data() + at, 4);
    }
    return w;
}

// A case's file name: its description, each character but letters and digits made '_'.
inline std::string FileNameOf(const std::string& what)
{
    std::string name = what;
    for (char& c : name) {
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        c = kept ? c : '_';
    }
    return name + ".fx";
}

inline void PatchAt(std::string* bytes, size_t at, uint32_t w)
{
    if (at + 4 <= bytes->size()) {
        std::memcpy(&(*bytes)[at], &w, 4);
    }
}

// Where the parts of an intact effect lie, found by walking its table.
struct EffectLayout {
    size_t table = 0;           // the four counts
    size_t firstParameter = 0;  // its type offset, value offset, flags, annotation count
    size_t firstTechnique = 0;  // its name offset, annotation count, pass count
    size_t firstPassState = 0;  // its operation, index, type offset, value offset
    size_t contents = 0;        // the string count, then the resource count
    size_t end = 0;             // where the walk ended: the file's size
    std::vector<size_t> resources;  // each: technique, pass, element, state, usage, size, bytes
};

inline EffectLayout WalkEffect(const std::string& bytes)
{
    EffectLayout l;
    size_t at = 8 + WordAt(bytes, 4);
    l.table = at;
    uint32_t parameters = WordAt(bytes, at), techniques = WordAt(bytes, at + 4);
    at += 16;
    l.firstParameter = at;
    for (uint32_t i = 0; i < parameters; ++i) {
        at += 16 + 8 * WordAt(bytes, at + 12);
    }
    l.firstTechnique = at;
    for (uint32_t t = 0; t < techniques; ++t) {
        uint32_t passes = WordAt(bytes, at + 8);
        at += 12 + 8 * WordAt(bytes, at + 4);
        for (uint32_t p = 0; p < passes; ++p) {
            uint32_t states = WordAt(bytes, at + 8);
            at += 12 + 8 * WordAt(bytes, at + 4);
            if (!l.firstPassState && states) {
                l.firstPassState = at;
            }
            at += 16 * states;
        }
    }
    l.contents = at;
    uint32_t objects = WordAt(bytes, at), resources = WordAt(bytes, at + 4);
    at += 8;
    for (uint32_t i = 0; i < objects; ++i) {
        at += 8 + ((WordAt(bytes, at + 4) + 3) & ~3u);
    }
    for (uint32_t i = 0; i < resources; ++i) {
        l.resources.push_back(at);
        at += 24 + ((WordAt(bytes, at + 20) + 3) & ~3u);
    }
    l.end = at;
    return l;
}

struct EffectDamage {
    std::string what;
    std::string bytes;
    const char* why;  // a part of what the check says
};

// The effect must hold a sampler with a texture state, then a pass with a vertex and a
// pixel shader, whose resources come in that order.
inline std::vector<EffectDamage> DamagedEffects(const std::string& intact)
{
    const EffectLayout l = WalkEffect(intact);
    std::vector<EffectDamage> all;
    if (l.end != intact.size() || l.resources.size() < 3 || !l.firstPassState) {
        return all;
    }
    const size_t sampler = l.resources[0];
    const size_t shader = l.resources[1];
    const size_t code = shader + 24;  // the vertex shader's code
    const uint32_t codeSize = WordAt(intact, shader + 20);
    // Its first comment: its constant table, after the version, comment token and tag.
    const size_t ctab = code + 12;
    const size_t ctabSize = 4 * (((WordAt(intact, code + 4) >> 16) & 0x7FFF) - 1);
    // Its last instruction, found walking the instructions by their lengths.
    size_t lastInstruction = 0;
    for (size_t at = code + 4; at + 4 < code + codeSize;) {
        uint32_t token = WordAt(intact, at);
        bool comment = (token & 0xFFFF) == 0xFFFE;
        if (!comment) {
            lastInstruction = at;
        }
        at += 4 + 4 * (comment ? (token >> 16) & 0x7FFF : (token >> 24) & 0xF);
    }
    const size_t firstConstant = ctab + WordAt(intact, ctab + 16);
    const size_t firstConstantType = ctab + WordAt(intact, firstConstant + 12);
    const uint32_t firstType = WordAt(intact, l.firstParameter);
    const uint32_t firstName = WordAt(intact, 8 + firstType + 8);
    const uint32_t firstNameSize = WordAt(intact, 8 + firstName);
    const uint32_t samplerNameSize = WordAt(intact, sampler + 20);

    auto add = [&](const char* what, const char* why, const std::function<void(std::string*)>& damage) {
        std::string bytes = intact;
        damage(&bytes);
        all.push_back({ what, bytes, why });
    };
    auto word = [&](const char* what, const char* why, size_t at, uint32_t value) {
        add(what, why, [=](std::string* b) { PatchAt(b, at, value); });
    };
    auto plus = [&](const char* what, const char* why, size_t at, int32_t by) {
        word(what, why, at, WordAt(intact, at) + static_cast<uint32_t>(by));
    };
    const uint32_t size = static_cast<uint32_t>(intact.size());

    add("last 4 bytes cut", "past the end of the file", [](std::string* b) { b->resize(b->size() - 4); });
    add("2 bytes added", "size", [](std::string* b) { *b += "ab"; });
    add("4 bytes added", "goes on after its last resource", [](std::string* b) { *b += "abcd"; });
    word("tag", "tag", 0, 0xFEFF0A01);
    word("table offset past the end", "table is outside", 4, size);
    plus("table offset unaligned", "table is outside", 4, 2);
    plus("table offset a word back", "", 4, -4);
    word("parameter count huge", "", l.table, 0x7FFFFFFF);
    plus("parameter count one less", "", l.table, -1);
    word("technique count none", "no technique", l.table + 4, 0);
    plus("technique count one more", "", l.table + 4, 1);
    plus("shader count one more", "shader count", l.table + 8, 1);
    word("object count huge", "object count", l.table + 12, 0xFFFFFFFF);
    plus("object count one less", "outside the objects' count", l.table + 12, -1);
    plus("object count one more", "used by nothing", l.table + 12, 1);
    word("type offset past the data", "outside the file's data", l.firstParameter, 0xFFFFFFF0);
    word("value offset past the data", "value outside", l.firstParameter + 4, WordAt(intact, 4) - 8);
    word("flags", "flags", l.firstParameter + 8, 7);
    word("annotation count huge", "", l.firstParameter + 12, 0x40000000);
    word("name longer than the data", "runs past the file's data", 8 + firstName, 0x00FFFFFF);
    add("name without its end", "has no end", [=](std::string* b) { (*b)[8 + firstName + 4 + firstNameSize - 1] = 'x'; });
    word("elements huge", "value outside", 8 + firstType + 16, 0x10000000);
    word("rows 0", "rows", 8 + firstType + 20, 0);
    word("class", "not one", 8 + firstType + 4, 5);
    plus("pass count one more", "", l.firstTechnique + 8, 1);
    word("technique without a name", "technique's name", l.firstTechnique, 0);
    word("state operation 200", "state 200", l.firstPassState, 200);
    word("light state", "state 140", l.firstPassState, 140);
    word("state index", "index", l.firstPassState + 4, 9);
    plus("string count one more", "", l.contents, 1);
    plus("string count one less", "", l.contents, -1);
    plus("resource count one more", "past the end of the file", l.contents + 4, 1);
    plus("resource count one less", "", l.contents + 4, -1);
    word("resource's technique", "takes none", shader, 7);
    word("resource's state", "takes none", shader + 12, 30);
    word("resource's usage", "not its code", shader + 16, 2);
    word("resource's size huge", "runs past the end of the file", shader + 20, 0xFFFFFFF0);
    add("sampler's texture renamed", "no texture parameter", [=](std::string* b) { (*b)[sampler + 24] = '#'; });
    add("sampler's texture name without its end", "not named",
        [=](std::string* b) { (*b)[sampler + 24 + samplerNameSize - 1] = 'x'; });
    word("vertex shader's version", "not of the shader", code, 0xFFFF0200);
    word("shader code without its end token", "end token", code + codeSize - 4, 0);
    word("comment longer than the code", "runs past", code + 4, 0x7FFFFFFE);
    word("instruction longer than the code", "instruction", lastInstruction,
         (WordAt(intact, lastInstruction) & 0xF0FFFFFF) | 0x0F000000);
    word("constant table's size", "no header", ctab, 29);
    word("constant count huge", "constants are outside", ctab + 12, 0x10000000);
    word("constant's name outside", "constant is outside", firstConstant, 0x00FFFFFF);
    word("constant's type outside", "constant is outside", firstConstant + 12, 0x00FFFFFF);
    word("constant's default outside", "default value", firstConstant + 16, static_cast<uint32_t>(ctabSize - 2));
    word("constant's class a struct", "class", firstConstantType, (WordAt(intact, firstConstantType) & 0xFFFF0000) | 5);
    word("creator outside", "text outside", ctab + 4, 0x10000);
    word("a preshader", "preshader", code + 8, 0x53455250);
    return all;
}

// The effect with shader code of its own in place of its first vertex or pixel shader's (the
// code's version token says which): the resource's size and padding follow, so that the
// effect's layout stays whole and only the code is new.
inline std::string WithShaderCode(const std::string& intact, const std::vector<uint32_t>& code)
{
    const uint32_t kind = code.empty() ? 0 : code[0] >> 16;
    for (size_t at : WalkEffect(intact).resources) {
        if (WordAt(intact, at + 16) != 0 || WordAt(intact, at + 24) >> 16 != kind) {
            continue;
        }
        const size_t padded = (WordAt(intact, at + 20) + 3) & ~static_cast<size_t>(3);
        std::string bytes = intact.substr(0, at + 24);
        PatchAt(&bytes, at + 20, static_cast<uint32_t>(4 * code.size()));
        bytes.append(reinterpret_cast<const char*>(code.data()), 4 * code.size());
        return bytes + intact.substr(at + 24 + padded);
    }
    return intact;
}

struct ShaderCodeCase {
    const char* what;  // also its file's name (FileNameOf)
    std::vector<uint32_t> code;
    const char* why;  // a part of what the check says
};

// Shader code that D3D's reader would read past its end, or past an instruction into the
// next, or that names registers the profile does not have. A parameter token: bit 31, the
// register's kind in bits 28-30 and 11-12, its number in bits 0-10, relative addressing in
// bit 13; a destination's write mask in bits 16-19, a source's swizzle in 16-23 (0xE4 as
// it stands) and modifier in 24-27. An instruction: its opcode in bits 0-15, control bits in
// 16-23, from model 2 on its length in 24-27, predication in bit 28.
inline std::vector<ShaderCodeCase> CraftedShaderCodes()
{
    return {
        // The two the review crafted: D3D reads a def's five parameters past the code.
        { "vs_1_1 def without its parameters", { 0xFFFE0101, 0x00000051, 0x0000FFFF },
          "'def' at token 1 runs past the end token" },
        { "vs_2_0 def of length 0", { 0xFFFE0200, 0x00000051, 0x0000FFFF },
          "'def' at token 1 has length 0, where its parameters run past the end token" },
        // Parameters short or long: model 1 by the opcode's count, models 2 and 3 by the length.
        { "vs_1_1 mov without its source", { 0xFFFE0101, 0x00000001, 0xC00F0000, 0x0000FFFF },
          "'mov' at token 1 runs past the end token" },
        { "vs_2_0 mov of length 1", { 0xFFFE0200, 0x01000001, 0xC00F0000, 0x90E40000, 0x0000FFFF },
          "'mov' at token 1 has length 1, where its parameters take 2" },
        { "vs_2_0 mov of length 3", { 0xFFFE0200, 0x03000001, 0xC00F0000, 0x90E40000, 0x90E40000, 0x0000FFFF },
          "'mov' at token 1 has length 3, where its parameters take 2" },
        { "vs_2_0 mov of length 15", { 0xFFFE0200, 0x0F000001, 0xC00F0000, 0x90E40000, 0x0000FFFF },
          "'mov' at token 1 runs past the end token" },
        { "vs_2_0 dcl of length 1", { 0xFFFE0200, 0x0100001F, 0x80000000, 0x900F0000, 0x0000FFFF },
          "'dcl' at token 1 has length 1, where its parameters take 2" },
        { "vs_2_0 defi of length 4", { 0xFFFE0200, 0x04000030, 0xF00F0000, 1, 2, 3, 4, 0x0000FFFF },
          "'defi' at token 1 has length 4, where its parameters take 5" },
        { "vs_2_0 defb of length 1", { 0xFFFE0200, 0x0100002F, 0xE00F0800, 1, 0x0000FFFF },
          "'defb' at token 1 has length 1, where its parameters take 2" },
        { "vs_2_0 sincos with model 3 sources", { 0xFFFE0200, 0x02000025, 0x80030000, 0x80000000, 0, 0, 0x0000FFFF },
          "'sincos' at token 1 has length 2, where its parameters take 4" },
        { "vs_2_0 relative constant without its address",
          { 0xFFFE0200, 0x02000001, 0x800F0000, 0xA0E42000, 0x0000001C, 0x0000FFFF },
          "'mov' at token 1 has length 2, where its parameters take 3" },
        { "vs_1_1 instruction with a length", { 0xFFFE0101, 0x02000001, 0xC00F0000, 0x90E40000, 0x0000FFFF },
          "'mov' at token 1 has a length, which model 1 leaves 0" },
        // Registers outside the profile's.
        { "vs_2_0 r32", { 0xFFFE0200, 0x02000001, 0x800F0000, 0x80E40020, 0x0000FFFF },
          "names r32, which vs_2_0 does not have" },
        { "vs_2_0 m4x4 past the last constant",
          { 0xFFFE0200, 0x03000014, 0xC00F0000, 0x90E40000, 0xA0E400FE, 0x0000FFFF },
          "'m4x4' at token 1 names c257, which vs_2_0 does not have" },
        { "vs_2_0 c256", { 0xFFFE0200, 0x02000001, 0x800F0000, 0xA0E40100, 0x0000FFFF },
          "names c256, which vs_2_0 does not have" },
        { "vs_2_0 def c2047", { 0xFFFE0200, 0x05000051, 0xA00F07FF, 0, 0, 0, 0, 0x0000FFFF },
          "names c2047, which vs_2_0 does not have" },
        { "vs_1_1 v16", { 0xFFFE0101, 0x00000001, 0x800F0000, 0x90E40010, 0x0000FFFF },
          "names v16, which vs_1_1 does not have" },
        { "vs_3_0 o12", { 0xFFFE0300, 0x02000001, 0xE00F000C, 0x90E40000, 0x0000FFFF },
          "names o12, which vs_3_0 does not have" },
        { "vs_2_0 l16", { 0xFFFE0200, 0x0100001E, 0xA0E41010, 0x0000001C, 0x0000FFFF },
          "names l16, which vs_2_0 does not have" },
        { "ps_2_0 oC4", { 0xFFFF0200, 0x02000001, 0x800F0804, 0x80E40000, 0x0000FFFF },
          "names oC4, which ps_2_0 does not have" },
        { "ps_2_0 s16", { 0xFFFF0200, 0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40810, 0x0000FFFF },
          "names s16, which ps_2_0 does not have" },
        { "ps_3_0 c224", { 0xFFFF0300, 0x02000001, 0x800F0000, 0xA0E400E0, 0x0000FFFF },
          "names c224, which ps_3_0 does not have" },
        { "vs_2_0 register of kind 11", { 0xFFFE0200, 0x02000001, 0x800F0000, 0xB0E40800, 0x0000FFFF },
          "names a register of kind 11, which vs_2_0 does not have" },
        { "vs_2_0 written input", { 0xFFFE0200, 0x02000001, 0x900F0000, 0x80E40000, 0x0000FFFF },
          "writes v0, which vs_2_0 cannot write" },
        { "ps_2_0 read colour output", { 0xFFFF0200, 0x02000001, 0x800F0000, 0x80E40800, 0x0000FFFF },
          "reads oC0, which ps_2_0 cannot read" },
        { "ps_2_0 declared temporary", { 0xFFFF0200, 0x0200001F, 0x80000000, 0x800F0000, 0x0000FFFF },
          "declares r0, which ps_2_0 cannot declare" },
        { "vs_2_0 def of a temporary", { 0xFFFE0200, 0x05000051, 0x800F0000, 0, 0, 0, 0, 0x0000FFFF },
          "'def' at token 1 defines r0" },
        // Instructions, addressing and modifiers the profile does not have.
        { "vs_2_0 unknown opcode", { 0xFFFE0200, 0x00000070, 0x0000FFFF }, "opcode 0x70 at token 1 is no instruction" },
        { "vs_1_1 abs", { 0xFFFE0101, 0x00000023, 0x800F0000, 0x80E40000, 0x0000FFFF },
          "'abs' at token 1 is not one of vs_1_1" },
        { "vs_2_0 texld", { 0xFFFE0200, 0x03000042, 0x800F0000, 0x90E40000, 0xA0E40800, 0x0000FFFF },
          "'texld' at token 1 is not one of vs_2_0" },
        { "ps_2_0 relative constant", { 0xFFFF0200, 0x03000001, 0x800F0000, 0xA0E42000, 0xF0000800, 0x0000FFFF },
          "addresses c0 relatively, which ps_2_0 cannot" },
        { "vs_1_1 relative destination", { 0xFFFE0101, 0x00000001, 0x800F2000, 0x80E40000, 0x0000FFFF },
          "addresses r0 relatively, which vs_1_1 cannot" },
        { "vs_2_0 address by a temporary", { 0xFFFE0200, 0x03000001, 0x800F0000, 0xA0E42000, 0x80000000, 0x0000FFFF },
          "addresses c0 by a register that is no address" },
        { "vs_2_0 predicated mov", { 0xFFFE0200, 0x13000001, 0x800F0000, 0xB0E41000, 0x80E40000, 0x0000FFFF },
          "'mov' at token 1 is predicated, which vs_2_0 cannot be" },
        { "ps_2_0 co-issued mov", { 0xFFFF0200, 0x42000001, 0x800F0000, 0x80E40000, 0x0000FFFF },
          "'mov' at token 1 has reserved bits set" },
        { "vs_3_0 ifc of comparison 7", { 0xFFFE0300, 0x02070029, 0x80E40000, 0x80E40000, 0x0000002B, 0x0000FFFF },
          "'ifc' at token 1 has control bits 7" },
        { "vs_2_0 abs source modifier", { 0xFFFE0200, 0x02000001, 0x800F0000, 0x8BE40000, 0x0000FFFF },
          "has a source modifier vs_2_0 does not take" },
        { "ps_2_0 destination shift", { 0xFFFF0200, 0x02000001, 0x810F0000, 0x80E40000, 0x0000FFFF },
          "has a destination modifier ps_2_0 does not take" },
        { "ps_2_0 sampler of no texture type", { 0xFFFF0200, 0x0200001F, 0x80000000, 0xA00F0800, 0x0000FFFF },
          "declares s0 with a usage token ps_2_0 does not take" },
        { "vs_2_0 parameter without its top bit", { 0xFFFE0200, 0x02000001, 0x000F0000, 0x80E40000, 0x0000FFFF },
          "'mov' at token 1 has a parameter that is no parameter token" },
        { "vs_2_1 code", { 0xFFFE0201, 0x0000FFFF }, "vs_2_1, which the check does not know" },
        // Comments and the end token.
        { "unclosed comment", { 0xFFFE0200, 0x0002FFFE, 0, 0x0000FFFF }, "a comment in shader code runs past its end" },
        { "comment longer than the code", { 0xFFFE0200, 0x7FFFFFFE, 0x0000FFFF },
          "a comment in shader code runs past its end" },
        { "empty comment", { 0xFFFE0200, 0x0000FFFE, 0x0000FFFF }, "a comment in shader code is empty" },
        { "no end token", { 0xFFFE0200, 0x02000001, 0xC00F0000, 0x90E40000 }, "shader code has no end token" },
        { "tokens after the end token", { 0xFFFE0200, 0x0000FFFF, 0 }, "shader code goes on after its end token" },
        { "end token among the constants of a def",
          { 0xFFFE0200, 0x05000051, 0xA00F0000, 0x0000FFFF, 0, 0, 0, 0x0000FFFF },
          "shader code goes on after its end token" },
        { "constant of a def read as a comment past the end",
          { 0xFFFE0200, 0x05000051, 0xA00F0000, 0x0009FFFE, 0, 0, 0, 0x0000FFFF },
          "a comment in shader code runs past its end" },
    };
}

// The intact effect cut to each size that the loads are tried with.
inline std::vector<size_t> CutSizes(size_t size)
{
    std::vector<size_t> cuts = { 0, 1, 3, 4, 8, 16, 24, 36, 64, 256, size / 2, size - 8, size - 4, size - 1 };
    if (size > 6004) {
        cuts.push_back(6004);
    }
    return cuts;
}

} // namespace zvfx
