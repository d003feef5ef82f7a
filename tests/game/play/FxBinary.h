// A compiled effect built byte by byte: parameters of the given names and types and one
// technique with one pass that sets no state, laid out as the effect build writes it, so
// that it passes the game's check of compiled effects. Wine's effect compiler rejects every
// effect source with a technique, but its effect runtime loads a compiled effect, so a
// shader object can be tested loaded: handles found by name, values set and read back, the
// technique begun and its pass run.
#pragma once
#include <d3dx9.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zvfx {

struct FxParam {
    const char* name;
    D3DXPARAMETER_CLASS cls;
    D3DXPARAMETER_TYPE type;
    uint32_t rows;
    uint32_t columns;
};

inline FxParam FxFloat(const char* name) { return { name, D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1 }; }
inline FxParam FxVector(const char* name) { return { name, D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4 }; }
inline FxParam FxMatrix(const char* name) { return { name, D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4 }; }
inline FxParam FxTexture(const char* name) { return { name, D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0 }; }

// The bytes of an fx_2_0 effect: a version tag, the offset of the table of parameters and
// techniques, then the names, types and initial values that the table points at.
inline std::string FxBinary(const std::vector<FxParam>& params, const char* technique)
{
    std::vector<uint32_t> d;  // the body; every offset counts from its start
    auto here = [&]() { return static_cast<uint32_t>(d.size() * 4); };
    auto text = [&](const char* s) {
        uint32_t at = here();
        uint32_t size = static_cast<uint32_t>(std::strlen(s) + 1);
        d.push_back(size);
        std::vector<uint32_t> words((size + 3) / 4, 0);
        std::memcpy(words.data(), s, size);
        d.insert(d.end(), words.begin(), words.end());
        return at;
    };
    uint32_t noName = here();
    d.push_back(0);

    struct Placed {
        uint32_t type;
        uint32_t value;
    };
    std::vector<Placed> placed;
    uint32_t objects = 1;  // object 0 is left unused
    for (const FxParam& p : params) {
        uint32_t name = text(p.name);
        Placed at = { here(), 0 };
        d.insert(d.end(), { static_cast<uint32_t>(p.type), static_cast<uint32_t>(p.cls), name, noName, 0 });
        if (p.cls == D3DXPC_VECTOR) {
            d.insert(d.end(), { p.columns, p.rows });
        } else if (p.cls != D3DXPC_OBJECT) {
            d.insert(d.end(), { p.rows, p.columns });
        }
        at.value = here();
        if (p.cls == D3DXPC_OBJECT) {
            d.push_back(objects++);
        } else {
            d.insert(d.end(), p.rows * p.columns, 0);
        }
        placed.push_back(at);
    }
    uint32_t techniqueName = text(technique);
    uint32_t passName = text("P0");

    uint32_t start = here();
    // The shader count, as the effect compiler keeps it, counts the pass too.
    d.insert(d.end(), { static_cast<uint32_t>(params.size()), 1, 1, objects });
    for (const Placed& p : placed) {
        d.insert(d.end(), { p.type, p.value, 0, 0 });  // no flags, no annotations
    }
    d.insert(d.end(), { techniqueName, 0, 1 });  // no annotations, one pass
    d.insert(d.end(), { passName, 0, 0 });       // no annotations, no states
    // Every texture object is given, empty, as the effect build writes it; no resources.
    d.insert(d.end(), { objects - 1, 0 });
    for (uint32_t id = 1; id < objects; ++id) {
        d.insert(d.end(), { id, 0 });
    }

    std::vector<uint32_t> all = { 0xFEFF0901, start };
    all.insert(all.end(), d.begin(), d.end());
    return std::string(reinterpret_cast<const char*>(all.data()), all.size() * 4);
}

} // namespace zvfx
