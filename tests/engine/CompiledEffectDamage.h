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
    std::string what;  // also its file's name (FileNameOf)
    std::vector<uint32_t> code;
    std::string why;  // a part of what the check says
};

// Shader code that D3D's reader would read past its end, or past an instruction into the
// next, or that names registers the profile does not have. A parameter token: bit 31, the
// register's kind in bits 28-30 and 11-12, its number in bits 0-10, relative addressing in
// bit 13; a destination's write mask in bits 16-19, a source's swizzle in 16-23 (0xE4 as
// it stands) and modifier in 24-27. An instruction: its opcode in bits 0-15, control bits in
// 16-23, from model 2 on its length in 24-27, predication in bit 28.
inline std::vector<ShaderCodeCase> UnreadableShaderCodes()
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

// Code of each profile that the check must pass: declarations, constants, relative
// addressing, predication, flow control, texture reads and modifiers, as D3D encodes them.
inline std::vector<ShaderCodeCase> SoundShaderCodes()
{
    return {
        { "vs_1_1",
          { 0xFFFE0101,
            0x0000001F, 0x80000000, 0x900F0000,                           // dcl_position v0
            0x00000014, 0xC00F0000, 0x90E40000, 0xA0E40000,               // m4x4 oPos, v0, c0
            0x00000001, 0xB0010000, 0xA0000005,                           // mov a0.x, c5.x
            0x00000001, 0xD00F0000, 0xA0E42004,                           // mov oD0, c4[a0.x]
            0x00000001, 0xE00F0000, 0x91E40000,                           // mov oT0, -v0
            0x00000051, 0xA00F000A, 0x3F800000, 0, 0, 0x3F800000,         // def c10, 1, 0, 0, 1
            0x0000FFFF }, "" },
        { "vs_2_0",
          { 0xFFFE0200,
            0x0200001F, 0x80000000, 0x900F0000,                           // dcl_position v0
            0x05000030, 0xF00F0000, 4, 0, 1, 0,                           // defi i0, 4, 0, 1, 0
            0x0200002F, 0xE00F0800, 1,                                    // defb b0, true
            0x0200002E, 0xB0010000, 0x90000000,                           // mova a0.x, v0.x
            0x03000001, 0x800F0000, 0xA0E42000, 0xB0000000,               // mov r0, c0[a0.x]
            0x0200001B, 0xF0E40800, 0xF0E40000,                           // loop aL, i0
            0x04000002, 0x800F0000, 0x80E40000, 0xA0E42001, 0xF0000800,   // add r0, r0, c1[aL]
            0x0000001D,                                                   // endloop
            0x01000028, 0xE0E40800,                                       // if b0
            0x04000025, 0x80030001, 0x80000000, 0xA0E40002, 0xA0E40003,   // sincos r1.xy, r0.x, c2, c3
            0x0000002A,                                                   // else
            0x01000019, 0xA0E41000,                                       // call l0
            0x0000002B,                                                   // endif
            0x02000001, 0xC00F0000, 0x80E40000,                           // mov oPos, r0
            0x0000001C,                                                   // ret
            0x0100001E, 0xA0E41000,                                       // label l0
            0x03000005, 0xD00F0000, 0x80E40001, 0xA0E400FF,               // mul oD0, r1, c255
            0x0000001C,                                                   // ret
            0x0000FFFF }, "" },
        { "vs_3_0",
          { 0xFFFE0300,
            0x0200001F, 0x80000000, 0x900F0000,                           // dcl_position v0
            0x0200001F, 0x80000005, 0x900F0001,                           // dcl_texcoord v1
            0x0200001F, 0x80000000, 0xE00F0000,                           // dcl_position o0
            0x0200001F, 0x80010005, 0xE0030001,                           // dcl_texcoord1 o1.xy
            0x0200001F, 0x90000000, 0xA00F0800,                           // dcl_2d s0
            0x0301005E, 0xB00F1000, 0x90E40000, 0xA0E40000,               // setp_gt p0, v0, c0
            0x13000001, 0x800F0000, 0xB0E41000, 0x9CE40000,               // (p0) mov r0, -|v0|
            0x0300005F, 0x800F0001, 0x90E40001, 0xA0E40800,               // texldl r1, v1, s0
            0x02000025, 0x80030002, 0x80000000,                           // sincos r2.xy, r0.x
            0x02000022, 0x800F0003, 0x80E40000,                           // sgn r3, r0
            0x0200001B, 0xF0E40800, 0xF0E40000,                           // loop aL, i0
            0x04000002, 0x800F0000, 0x80E40000, 0xA0E42000, 0xF0000800,   // add r0, r0, c0[aL]
            0x03000001, 0xE00F2000, 0xF0000800, 0x80E40000,               // mov o0[aL], r0
            0x0000001D,                                                   // endloop
            0x02010029, 0x80000000, 0xA0000001,                           // if_gt r0.x, c1.x
            0x0000002B,                                                   // endif
            0x02000001, 0xE00F0000, 0x80E40000,                           // mov o0, r0
            0x02000001, 0xE0130001, 0x80E40001,                           // mov_sat o1.xy, r1
            0x0000FFFF }, "" },
        { "ps_2_0",
          { 0xFFFF0200,
            0x05000051, 0xA00F0000, 0x3F800000, 0x3F000000, 0, 0x3F800000,  // def c0, 1, 0.5, 0, 1
            0x0200001F, 0x80000000, 0xB0030000,                           // dcl t0.xy
            0x0200001F, 0x80000000, 0x900F0000,                           // dcl v0
            0x0200001F, 0x90000000, 0xA00F0800,                           // dcl_2d s0
            0x0200001F, 0x98000000, 0xA00F0801,                           // dcl_cube s1
            0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800,               // texld r0, t0, s0
            0x03010042, 0x800F0001, 0xB0E40000, 0xA0E40801,               // texldp r1, t0, s1
            0x01000041, 0xB00F0000,                                       // texkill t0
            0x04000058, 0x800F0002, 0x80E40000, 0xA0E40000, 0x90E40000,   // cmp r2, r0, c0, v0
            0x04000025, 0x80030003, 0x80000000, 0xA0E40001, 0xA0E40002,   // sincos r3.xy, r0.x, c1, c2
            0x02000001, 0x803F0800, 0x81E40002,                           // mov_sat_pp oC0, -r2
            0x02000001, 0x900F0800, 0x80000001,                           // mov oDepth, r1.x
            0x0000FFFF }, "" },
        { "ps_3_0",
          { 0xFFFF0300,
            0x0200001F, 0x80000005, 0x900F0000,                           // dcl_texcoord v0
            0x0200001F, 0x80000000, 0x900F1001,                           // dcl vFace
            0x0200001F, 0x90000000, 0xA00F0800,                           // dcl_2d s0
            0x0200002F, 0xE00F0800, 1,                                    // defb b0, true
            0x05000030, 0xF00F0000, 2, 0, 1, 0,                           // defi i0, 2, 0, 1, 0
            0x01000028, 0xE0E40800,                                       // if b0
            0x0200005B, 0x800F0001, 0x90E40000,                           // dsx r1, v0
            0x0200005C, 0x800F0002, 0x90E40000,                           // dsy r2, v0
            0x0500005D, 0x800F0000, 0x90E40000, 0xA0E40800, 0x80E40001, 0x80E40002,  // texldd r0, v0, s0, r1, r2
            0x0000002A,                                                   // else
            0x03020042, 0x800F0000, 0x90E40000, 0xA0E40800,               // texldb r0, v0, s0
            0x0000002B,                                                   // endif
            0x01000026, 0xF0E40000,                                       // rep i0
            0x0205002D, 0x80000000, 0xA0000000,                           // break_ne r0.x, c0.x
            0x00000027,                                                   // endrep
            0x0200001B, 0xF0E40800, 0xF0E40000,                           // loop aL, i0
            0x04000002, 0x800F0000, 0x80E40000, 0x90E42000, 0xF0000800,   // add r0, r0, v0[aL]
            0x0000001D,                                                   // endloop
            0x02000001, 0x80010003, 0x90001001,                           // mov r3.x, vFace.x
            0x02000023, 0x800F0000, 0x8BE40000,                           // abs r0, |r0|
            0x02000001, 0x800F0800, 0x80E40000,                           // mov oC0, r0
            0x0000FFFF }, "" },
    };
}

// Code of a profile that fills its instruction slots with one-slot instructions, count of
// them: dependent mads, or in ps_2_0 texture reads, which it counts apart.
inline std::vector<uint32_t> FilledShaderCode(uint32_t version, size_t count, bool textures)
{
    const bool model1 = (version & 0xFF00) == 0x0100;
    std::vector<uint32_t> code = { version };
    if (textures) {
        code.insert(code.end(), { 0x0200001F, 0x80000000, 0xB00F0000,     // dcl t0
                                  0x0200001F, 0x90000000, 0xA00F0800 });  // dcl_2d s0
    }
    for (size_t i = 0; i < count; ++i) {
        if (textures) {
            code.insert(code.end(), { 0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800 });  // texld r0, t0, s0
        } else {
            // mad r0, r0, c0, c1
            code.insert(code.end(), { model1 ? 0x00000004u : 0x04000004u, 0x800F0000, 0x80E40000, 0xA0E40000,
                                      0xA0E40001 });
        }
    }
    code.push_back(0x0000FFFF);
    return code;
}

// The slot limits of each profile: code at the limit passes, and one slot more is refused.
struct SlotLimit {
    const char* profile;
    uint32_t version;
    size_t slots;
    bool textures;
};

inline std::vector<SlotLimit> SlotLimits()
{
    return {
        { "vs_1_1", 0xFFFE0101, 128, false }, { "vs_2_0", 0xFFFE0200, 256, false },
        { "vs_3_0", 0xFFFE0300, 512, false }, { "ps_2_0", 0xFFFF0200, 64, false },
        { "ps_2_0", 0xFFFF0200, 32, true },   { "ps_3_0", 0xFFFF0300, 512, false },
    };
}

// A block of code repeated: nested or one after another.
inline std::vector<uint32_t> Repeated(std::vector<uint32_t> code, size_t times, const std::vector<uint32_t>& part)
{
    for (size_t i = 0; i < times; ++i) {
        code.insert(code.end(), part.begin(), part.end());
    }
    return code;
}

inline std::vector<uint32_t> Ended(std::vector<uint32_t> code)
{
    code.push_back(0x0000FFFF);
    return code;
}

// Code that reads soundly but breaks a rule of the shader model: slot limits, flow control,
// sampler operands, write masks, declarations, operand kinds and modifiers.
inline std::vector<ShaderCodeCase> RuleBreakingShaderCodes()
{
    const std::vector<uint32_t> ifB0 = { 0x01000028, 0xE0E40800 };
    const std::vector<uint32_t> loopAL = { 0x0200001B, 0xF0E40800, 0xF0E40000 };  // loop aL, i0
    const std::vector<uint32_t> repI0 = { 0x01000026, 0xF0E40000 };
    const std::vector<uint32_t> ifcGt = { 0x02010029, 0x80000000, 0xA0000000 };  // if_gt r0.x, c0.x
    std::vector<ShaderCodeCase> all = {
        // Flow control out of balance, and nested too deep.
        { "vs_2_0 lone endif", { 0xFFFE0200, 0x0000002B, 0x0000FFFF }, "'endif' at token 1 closes no open if" },
        { "vs_2_0 lone else", { 0xFFFE0200, 0x0000002A, 0x0000FFFF }, "'else' at token 1 has no if open" },
        { "vs_2_0 lone endloop", { 0xFFFE0200, 0x0000001D, 0x0000FFFF }, "'endloop' at token 1 closes no open loop" },
        { "ps_3_0 lone endrep", { 0xFFFF0300, 0x00000027, 0x0000FFFF }, "'endrep' at token 1 closes no open rep" },
        { "vs_2_0 if never closed", { 0xFFFE0200, 0x01000028, 0xE0E40800, 0x0000FFFF },
          "vs_2_0 code ends with an if open" },
        { "ps_3_0 loop never closed", { 0xFFFF0300, 0x0200001B, 0xF0E40800, 0xF0E40000, 0x0000FFFF },
          "ps_3_0 code ends with a loop open" },
        { "vs_3_0 rep never closed", { 0xFFFE0300, 0x01000026, 0xF0E40000, 0x0000FFFF },
          "vs_3_0 code ends with a rep open" },
        { "vs_3_0 two elses", { 0xFFFE0300, 0x01000028, 0xE0E40800, 0x0000002A, 0x0000002A, 0x0000002B, 0x0000FFFF },
          "'else' at token 4 follows the else of its if" },
        { "vs_2_0 loop and if crossed",
          { 0xFFFE0200, 0x0200001B, 0xF0E40800, 0xF0E40000, 0x01000028, 0xE0E40800, 0x0000001D, 0x0000002B,
            0x0000FFFF },
          "'endloop' at token 6 closes no open loop" },
        { "ps_3_0 endif closing a rep", { 0xFFFF0300, 0x01000026, 0xF0E40000, 0x0000002B, 0x00000027, 0x0000FFFF },
          "'endif' at token 3 closes no open if" },
        { "vs_2_0 loop in a loop",
          Ended(Repeated(Repeated({ 0xFFFE0200 }, 2, loopAL), 2, { 0x0000001D })),
          "'loop' at token 4 nests loops and reps 2 deep, past the 1 of vs_2_0" },
        { "ps_3_0 reps 5 deep", Ended(Repeated(Repeated({ 0xFFFF0300 }, 5, repI0), 5, { 0x00000027 })),
          "nests loops and reps 5 deep, past the 4 of ps_3_0" },
        { "vs_3_0 static ifs 25 deep", Ended(Repeated(Repeated({ 0xFFFE0300 }, 25, ifB0), 25, { 0x0000002B })),
          "'if' at token 49 nests static ifs 25 deep, past the 24 of vs_3_0" },
        { "ps_3_0 dynamic ifs 25 deep",
          Ended(Repeated(Repeated({ 0xFFFF0300 }, 25, ifcGt), 25, { 0x0000002B })),
          "nests dynamic ifs 25 deep, past the 24 of ps_3_0" },
        { "vs_2_0 17 static flow instructions",
          Ended(Repeated({ 0xFFFE0200 }, 17, { 0x01000026, 0xF0E40000, 0x00000027 })),
          "'rep' at token 49 is past the 16 static flow instructions of vs_2_0" },
        // Breaks outside every loop.
        { "vs_3_0 break outside a loop", { 0xFFFE0300, 0x0000002C, 0x0000FFFF },
          "'break' at token 1 lies outside every loop and rep" },
        { "ps_3_0 breakc outside a loop", { 0xFFFF0300, 0x0205002D, 0x80000000, 0xA0000000, 0x0000FFFF },
          "'breakc' at token 1 lies outside every loop and rep" },
        { "vs_3_0 breakp in an if outside a loop",
          { 0xFFFE0300, 0x01000028, 0xE0E40800, 0x01000060, 0xB0001000, 0x0000002B, 0x0000FFFF },
          "'breakp' at token 3 lies outside every loop and rep" },
        // Calls, labels and returns.
        { "vs_2_0 call of a label the code lacks", { 0xFFFE0200, 0x01000019, 0xA0E41005, 0x0000001C, 0x0000FFFF },
          "'call' at token 1 calls l5, which the code does not define" },
        { "vs_3_0 callnz of a label the code lacks",
          { 0xFFFE0300, 0x0200001A, 0xA0E41001, 0xE0E40800, 0x0000001C, 0x0000FFFF },
          "'callnz' at token 1 calls l1, which the code does not define" },
        { "vs_2_0 label before the main ret", { 0xFFFE0200, 0x0100001E, 0xA0E41000, 0x0000001C, 0x0000FFFF },
          "'label' at token 1 starts a subroutine before the main program's ret" },
        { "vs_2_0 code after the main ret",
          { 0xFFFE0200, 0x0000001C, 0x02000001, 0x800F0000, 0xA0E40000, 0x0000FFFF },
          "'mov' at token 2 lies after a ret, outside every subroutine" },
        { "vs_2_0 subroutine without its ret",
          { 0xFFFE0200, 0x01000019, 0xA0E41000, 0x0000001C, 0x0100001E, 0xA0E41000, 0x02000001, 0x800F0000,
            0xA0E40000, 0x0000FFFF },
          "vs_2_0 code ends inside subroutine l0, before its ret" },
        { "ps_3_0 ret inside an if", { 0xFFFF0300, 0x01000028, 0xE0E40800, 0x0000001C, 0x0000002B, 0x0000FFFF },
          "'ret' at token 3 returns from inside an if, a loop or a rep" },
        { "vs_3_0 subroutine calling itself",
          { 0xFFFE0300, 0x01000019, 0xA0E41000, 0x0000001C, 0x0100001E, 0xA0E41000, 0x01000019, 0xA0E41000,
            0x0000001C, 0x0000FFFF },
          "subroutine l0 calls itself, directly or through others" },
        { "vs_2_0 calls 2 deep",
          { 0xFFFE0200, 0x01000019, 0xA0E41000, 0x0000001C, 0x0100001E, 0xA0E41000, 0x01000019, 0xA0E41001,
            0x0000001C, 0x0100001E, 0xA0E41001, 0x0000001C, 0x0000FFFF },
          "vs_2_0 code nests calls 2 deep, past the 1 of vs_2_0" },
        { "vs_2_0 label defined twice",
          { 0xFFFE0200, 0x01000019, 0xA0E41000, 0x0000001C, 0x0100001E, 0xA0E41000, 0x0000001C, 0x0100001E,
            0xA0E41000, 0x0000001C, 0x0000FFFF },
          "'label' at token 7 defines l0 a second time" },
        // Sampler operands: every other register kind the profile has, and an undeclared sampler.
        { "ps_3_0 texld from c223",
          { 0xFFFF0300, 0x0200001F, 0x80000005, 0x900F0000, 0x03000042, 0x800F0000, 0x90E40000, 0xA0E400DF,
            0x0000FFFF },
          "'texld' at token 4 samples c223, which is no sampler" },
        { "ps_2_0 texld from s1 undeclared",
          { 0xFFFF0200, 0x0200001F, 0x80000000, 0xB00F0000, 0x0200001F, 0x90000000, 0xA00F0800, 0x03000042,
            0x800F0000, 0xB0E40000, 0xA0E40801, 0x0000FFFF },
          "'texld' at token 7 samples s1, which the code does not declare" },
        { "ps_3_0 texld from s0 undeclared",
          { 0xFFFF0300, 0x0200001F, 0x80000005, 0x900F0000, 0x03000042, 0x800F0000, 0x90E40000, 0xA0E40800,
            0x0000FFFF },
          "'texld' at token 4 samples s0, which the code does not declare" },
        { "vs_3_0 texldl from s3 undeclared",
          { 0xFFFE0300, 0x0200001F, 0x80000005, 0x900F0000, 0x0300005F, 0x800F0000, 0x90E40000, 0xA0E40803,
            0x0000FFFF },
          "'texldl' at token 4 samples s3, which the code does not declare" },
        { "vs_3_0 texldl from c0",
          { 0xFFFE0300, 0x0200001F, 0x80000005, 0x900F0000, 0x0300005F, 0x800F0000, 0x90E40000, 0xA0E40000,
            0x0000FFFF },
          "'texldl' at token 4 samples c0, which is no sampler" },
        { "ps_3_0 texldd from r1",
          { 0xFFFF0300, 0x0200001F, 0x80000005, 0x900F0000, 0x0500005D, 0x800F0000, 0x90E40000, 0x80E40001,
            0x80E40002, 0x80E40003, 0x0000FFFF },
          "'texldd' at token 4 samples r1, which is no sampler" },
        // Write masks.
        { "vs_2_0 write mask 0", { 0xFFFE0200, 0x02000001, 0x80000000, 0xA0E40000, 0x0000FFFF },
          "'mov' at token 1 writes r0 with write mask 0" },
        { "ps_2_0 write mask 0", { 0xFFFF0200, 0x02000001, 0x80000000, 0xA0E40000, 0x0000FFFF },
          "'mov' at token 1 writes r0 with write mask 0" },
        { "vs_1_1 write mask 0", { 0xFFFE0101, 0x00000001, 0xC0000000, 0xA0E40000, 0x0000FFFF },
          "'mov' at token 1 writes oRast0 with write mask 0" },
        { "vs_3_0 write mask 0", { 0xFFFE0300, 0x02000001, 0x80000000, 0xA0E40000, 0x0000FFFF },
          "'mov' at token 1 writes r0 with write mask 0" },
        { "ps_3_0 write mask 0", { 0xFFFF0300, 0x02000001, 0x80000800, 0xA0E40000, 0x0000FFFF },
          "'mov' at token 1 writes oC0 with write mask 0" },
        { "ps_2_0 def of write mask 0", { 0xFFFF0200, 0x05000051, 0xA0000007, 0, 0x41700000, 0, 0, 0x0000FFFF },
          "'def' at token 1 defines c7 with a write mask, where it defines all four components" },
        { "vs_2_0 defi of write mask .x", { 0xFFFE0200, 0x05000030, 0xF0010000, 1, 2, 3, 4, 0x0000FFFF },
          "'defi' at token 1 defines i0 with a write mask, where it defines all four components" },
        { "ps_3_0 declaration of write mask 0", { 0xFFFF0300, 0x0200001F, 0x80000005, 0x90000000, 0x0000FFFF },
          "'dcl' at token 1 writes v0 with write mask 0" },
        { "vs_2_0 m3x3 of all four components",
          { 0xFFFE0200, 0x03000017, 0x800F0000, 0xA0E40000, 0xA0E40001, 0x0000FFFF },
          "'m3x3' at token 1 writes r0.xyzw, a write mask it does not take" },
        { "ps_3_0 sincos of z", { 0xFFFF0300, 0x02000025, 0x80040000, 0xA0000000, 0x0000FFFF },
          "'sincos' at token 1 writes r0.z, a write mask it does not take" },
        // Declarations: the usages each profile gives its inputs, and declarations first.
        { "ps_3_0 dcl_position v9",
          { 0xFFFF0300, 0x0200001F, 0x80000000, 0x900F0009, 0x02000001, 0x800F0800, 0xA0E40000, 0x0000FFFF },
          "'dcl' at token 1 declares v9 as position, which ps_3_0 cannot" },
        { "ps_3_0 dcl_positiont v0", { 0xFFFF0300, 0x0200001F, 0x80000009, 0x900F0000, 0x0000FFFF },
          "'dcl' at token 1 declares v0 as positiont, which ps_3_0 cannot" },
        { "ps_2_0 dcl_texcoord1 t0", { 0xFFFF0200, 0x0200001F, 0x80010005, 0xB00F0000, 0x0000FFFF },
          "'dcl' at token 1 declares t0 as texcoord1, which ps_2_0 cannot" },
        { "ps_3_0 vFace declared as a color", { 0xFFFF0300, 0x0200001F, 0x8000000A, 0x900F1001, 0x0000FFFF },
          "'dcl' at token 1 declares misc1 as color, which ps_3_0 cannot" },
        { "vs_2_0 declaration after a mov",
          { 0xFFFE0200, 0x02000001, 0x800F0000, 0xA0E40000, 0x0200001F, 0x80000000, 0x900F0000, 0x0000FFFF },
          "'dcl' at token 4 comes after an instruction that runs, where every declaration comes first" },
        { "vs_2_0 undeclared input", { 0xFFFE0200, 0x02000001, 0x800F0000, 0x90E40000, 0x0000FFFF },
          "'mov' at token 1 reads v0, which the code does not declare" },
        { "ps_2_0 undeclared texture coordinate", { 0xFFFF0200, 0x02000001, 0x800F0000, 0xB0E40003, 0x0000FFFF },
          "'mov' at token 1 reads t3, which the code does not declare" },
        { "vs_3_0 undeclared output", { 0xFFFE0300, 0x02000001, 0xE00F0001, 0xA0E40000, 0x0000FFFF },
          "'mov' at token 1 writes o1, which the code does not declare" },
        // Operand kinds.
        { "vs_2_0 mov from b0", { 0xFFFE0200, 0x02000001, 0x800F0000, 0xE0E40800, 0x0000FFFF },
          "'mov' at token 1 reads b0, which it cannot read" },
        { "ps_3_0 mov from s0",
          { 0xFFFF0300, 0x0200001F, 0x90000000, 0xA00F0800, 0x02000001, 0x800F0000, 0xA0E40800, 0x0000FFFF },
          "'mov' at token 4 reads s0, which it cannot read" },
        { "vs_2_0 loop on r0", { 0xFFFE0200, 0x0200001B, 0x80E40000, 0xF0E40000, 0x0000001D, 0x0000FFFF },
          "'loop' at token 1 reads r0, which it cannot read" },
        { "vs_2_0 if on c0", { 0xFFFE0200, 0x01000028, 0xA0E40000, 0x0000002B, 0x0000FFFF },
          "'if' at token 1 reads c0, which it cannot read" },
        { "vs_2_0 mov into a0", { 0xFFFE0200, 0x02000001, 0xB0010000, 0xA0000000, 0x0000FFFF },
          "'mov' at token 1 writes a0, which it cannot write" },
        { "vs_3_0 setp into r0", { 0xFFFE0300, 0x0301005E, 0x800F0000, 0xA0E40000, 0xA0E40001, 0x0000FFFF },
          "'setp' at token 1 writes r0, which it cannot write" },
        { "ps_2_0 texld from a constant's coordinates",
          { 0xFFFF0200, 0x0200001F, 0x90000000, 0xA00F0800, 0x03000042, 0x800F0000, 0xA0E40000, 0xA0E40800,
            0x0000FFFF },
          "'texld' at token 4 reads c0, which it cannot read" },
        { "ps_3_0 texkill of a constant", { 0xFFFF0300, 0x01000041, 0xA00F0000, 0x0000FFFF },
          "'texkill' at token 1 reads c0, which it cannot read" },
        // Modifiers.
        { "vs_2_0 if on a negated b0", { 0xFFFE0200, 0x01000028, 0xE1E40800, 0x0000002B, 0x0000FFFF },
          "'if' at token 1 reads b0 with a source modifier, which it cannot take" },
        { "vs_2_0 mov_sat", { 0xFFFE0200, 0x02000001, 0x801F0000, 0xA0E40000, 0x0000FFFF },
          "'mov' at token 1 has the modifier _sat, which vs_2_0 does not take" },
        { "vs_1_1 mov_sat", { 0xFFFE0101, 0x00000001, 0x801F0000, 0xA0E40000, 0x0000FFFF },
          "'mov' at token 1 has the modifier _sat, which vs_1_1 does not take" },
        { "vs_3_0 mov_pp", { 0xFFFE0300, 0x02000001, 0x802F0000, 0xA0E40000, 0x0000FFFF },
          "'mov' at token 1 has the modifier _pp, which vs_3_0 does not take" },
        { "ps_3_0 frc_sat", { 0xFFFF0300, 0x02000013, 0x801F0000, 0xA0E40000, 0x0000FFFF },
          "'frc' at token 1 has the modifier _sat, which it does not take" },
        { "ps_2_0 mov_centroid", { 0xFFFF0200, 0x02000001, 0x804F0000, 0xA0E40000, 0x0000FFFF },
          "'mov' at token 1 has the modifier _centroid, which only declarations and texture reads take" },
        // The review's first shape: far past vs_2_0's slots.
        { "vs_2_0 40000 dependent mads", FilledShaderCode(0xFFFE0200, 40000, false),
          "'mad' at token 1281 is past the 256 instruction slots of vs_2_0" },
    };
    // texld's sampler operand of each other register kind ps_3_0 and ps_2_0 have: what
    // cannot be read at all is refused as such.
    const struct {
        uint32_t version;
        const char* name;
        uint32_t token;
        const char* why;
    } operands[] = {
        { 0xFFFF0300, "r0", 0x80E40000, "samples r0, which is no sampler" },
        { 0xFFFF0300, "v1", 0x90E40001, "samples v1, which is no sampler" },
        { 0xFFFF0300, "i0", 0xF0E40000, "samples i0, which is no sampler" },
        { 0xFFFF0300, "b0", 0xE0E40800, "samples b0, which is no sampler" },
        { 0xFFFF0300, "aL", 0xF0E40800, "samples aL0, which is no sampler" },
        { 0xFFFF0300, "vFace", 0x90E41001, "samples misc1, which is no sampler" },
        { 0xFFFF0300, "l0", 0xA0E41000, "samples l0, which is no sampler" },
        { 0xFFFF0300, "p0", 0xB0E41000, "samples p0, which is no sampler" },
        { 0xFFFF0300, "oC0", 0x80E40800, "reads oC0, which ps_3_0 cannot read" },
        { 0xFFFF0300, "oDepth", 0x90E40800, "reads oDepth0, which ps_3_0 cannot read" },
        { 0xFFFF0200, "t0", 0xB0E40000, "samples t0, which is no sampler" },
        { 0xFFFF0200, "v0", 0x90E40000, "samples v0, which is no sampler" },
        { 0xFFFF0200, "c31", 0xA0E4001F, "samples c31, which is no sampler" },
    };
    for (const auto& o : operands) {
        const bool ps3 = o.version == 0xFFFF0300;
        // A declared coordinate to sample at, then texld r0, it, the operand.
        std::vector<uint32_t> code = { o.version, 0x0200001F, ps3 ? 0x80000005u : 0x80000000u,
                                       ps3 ? 0x900F0000u : 0xB00F0000u, 0x03000042, 0x800F0000,
                                       ps3 ? 0x90E40000u : 0xB0E40000u, o.token, 0x0000FFFF };
        all.push_back({ std::string(ps3 ? "ps_3_0" : "ps_2_0") + " texld from " + o.name, code,
                        std::string("'texld' at token 4 ") + o.why });
    }
    for (const SlotLimit& l : SlotLimits()) {
        const std::string kind = l.textures ? "texture" : l.version == 0xFFFF0200 ? "arithmetic" : "instruction";
        all.push_back({ std::string(l.profile) + " one " + kind + " slot past its " + std::to_string(l.slots),
                        FilledShaderCode(l.version, l.slots + 1, l.textures),
                        " is past the " + std::to_string(l.slots) + " " + kind + " slots of " + l.profile });
    }
    return all;
}

// Code at the limits of its profile, which the check passes and the device takes: every
// slot filled, flow control nested as deep as it may go, calls to the deepest.
inline std::vector<ShaderCodeCase> ShaderCodesAtTheLimits()
{
    std::vector<ShaderCodeCase> all;
    for (const SlotLimit& l : SlotLimits()) {
        all.push_back({ std::string(l.profile) + (l.textures ? " texture" : "") + " slots filled",
                        FilledShaderCode(l.version, l.slots, l.textures), "" });
    }
    const std::vector<uint32_t> rep = { 0x01000026, 0xF0E40000 };
    const std::vector<uint32_t> ifB0 = { 0x01000028, 0xE0E40800 };
    const std::vector<uint32_t> ifcGt = { 0x02010029, 0x80000000, 0xA0000000 };
    all.push_back({ "ps_3_0 reps 4 deep", Ended(Repeated(Repeated({ 0xFFFF0300 }, 4, rep), 4, { 0x00000027 })), "" });
    all.push_back({ "vs_3_0 static and dynamic ifs 24 deep each",
                    Ended(Repeated(Repeated(Repeated({ 0xFFFE0300 }, 24, ifB0), 24, ifcGt), 48, { 0x0000002B })),
                    "" });
    all.push_back({ "vs_2_0 16 static flow instructions",
                    Ended(Repeated({ 0xFFFE0200 }, 16, { 0x01000026, 0xF0E40000, 0x00000027 })), "" });
    // Main calls l0, which calls l1, and so on to l3: four deep.
    std::vector<uint32_t> calls = { 0xFFFE0300, 0x01000019, 0xA0E41000, 0x0000001C };
    for (uint32_t l = 0; l < 4; ++l) {
        calls.insert(calls.end(), { 0x0100001E, 0xA0E41000 | l });
        if (l < 3) {
            calls.insert(calls.end(), { 0x01000019, 0xA0E41000 | (l + 1) });
        }
        calls.push_back(0x0000001C);
    }
    all.push_back({ "vs_3_0 calls 4 deep", Ended(calls), "" });
    return all;
}

// Every crafted code: what the device would misread, and what breaks a rule.
inline std::vector<ShaderCodeCase> CraftedShaderCodes()
{
    std::vector<ShaderCodeCase> all = UnreadableShaderCodes();
    for (ShaderCodeCase& c : RuleBreakingShaderCodes()) {
        all.push_back(std::move(c));
    }
    return all;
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
