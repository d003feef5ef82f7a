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
