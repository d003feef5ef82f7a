// A model of how shader code of models 1 to 3 is read where it is handed over without a
// size, kept apart from the engine's check so that the one can judge the other: the fuzz
// target holds every code that the check passes against it.
//  - The device (Wine's wined3d, which d3d9 gives the code alone): comments skipped, then
//    an opcode token, looked up by opcode and version; the next instruction starts after
//    the opcode's parameter count in model 1, after the token's length field from model 2
//    on, whatever the parameters took. It reads a destination, a predicate when the opcode
//    token says so, and the sources, each followed from model 2 on by an address token when
//    its relative bit is set; dcl reads two raw tokens, def and defi a destination and four,
//    defb a destination and one. An unknown opcode's parameters are skipped while their top
//    bit is set.
//  - The effect runtime (D3DX, looking for the constant table): word by word to the end
//    token, over every word that reads as a comment token together with its comment.
// A walk fails where it would read outside the code, where an instruction's parameters
// are not exactly its length, where it meets an opcode it does not know, and where it ends
// anywhere but at the code's last word.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zvread {

struct ReadResult {
    bool whole = true;  // read to its end token, the code's last word, and inside the code
    std::string fault;  // else the first thing that went wrong
};

// The opcodes the device reads, by version range (major << 8 | minor, both ends counted).
struct DeviceOpcode {
    uint16_t opcode;
    bool pixel;
    uint16_t from, to;
    uint8_t destinations;
    uint8_t parameters;  // the destination counted
};

const uint16_t kAny = 0xFFFF;

inline const DeviceOpcode* FindDeviceOpcode(uint16_t opcode, bool pixel, uint16_t version)
{
    static const DeviceOpcode table[] = {
        // Both kinds, every version.
        { 0x00, false, 0, kAny, 0, 0 }, { 0x00, true, 0, kAny, 0, 0 },  // nop
        { 0x01, false, 0, kAny, 1, 2 }, { 0x01, true, 0, kAny, 1, 2 },  // mov
        { 0x02, false, 0, kAny, 1, 3 }, { 0x02, true, 0, kAny, 1, 3 },  // add
        { 0x03, false, 0, kAny, 1, 3 }, { 0x03, true, 0, kAny, 1, 3 },  // sub
        { 0x04, false, 0, kAny, 1, 4 }, { 0x04, true, 0, kAny, 1, 4 },  // mad
        { 0x05, false, 0, kAny, 1, 3 }, { 0x05, true, 0, kAny, 1, 3 },  // mul
        { 0x06, false, 0, kAny, 1, 2 }, { 0x06, true, 0, kAny, 1, 2 },  // rcp
        { 0x07, false, 0, kAny, 1, 2 }, { 0x07, true, 0, kAny, 1, 2 },  // rsq
        { 0x08, false, 0, kAny, 1, 3 }, { 0x08, true, 0, kAny, 1, 3 },  // dp3
        { 0x09, false, 0, kAny, 1, 3 }, { 0x09, true, 0, kAny, 1, 3 },  // dp4
        { 0x0A, false, 0, kAny, 1, 3 }, { 0x0A, true, 0, kAny, 1, 3 },  // min
        { 0x0B, false, 0, kAny, 1, 3 }, { 0x0B, true, 0, kAny, 1, 3 },  // max
        { 0x0C, false, 0, kAny, 1, 3 }, { 0x0C, true, 0, kAny, 1, 3 },  // slt
        { 0x0D, false, 0, kAny, 1, 3 }, { 0x0D, true, 0, kAny, 1, 3 },  // sge
        { 0x0E, false, 0, kAny, 1, 2 }, { 0x0E, true, 0, kAny, 1, 2 },  // exp
        { 0x0F, false, 0, kAny, 1, 2 }, { 0x0F, true, 0, kAny, 1, 2 },  // log
        { 0x10, false, 0, kAny, 1, 2 },                                 // lit
        { 0x11, false, 0, kAny, 1, 3 }, { 0x11, true, 0, kAny, 1, 3 },  // dst
        { 0x12, false, 0, kAny, 1, 4 }, { 0x12, true, 0, kAny, 1, 4 },  // lrp
        { 0x13, false, 0, kAny, 1, 2 }, { 0x13, true, 0, kAny, 1, 2 },  // frc
        { 0x14, false, 0, kAny, 1, 3 }, { 0x14, true, 0, kAny, 1, 3 },  // m4x4
        { 0x15, false, 0, kAny, 1, 3 }, { 0x15, true, 0, kAny, 1, 3 },  // m4x3
        { 0x16, false, 0, kAny, 1, 3 }, { 0x16, true, 0, kAny, 1, 3 },  // m3x4
        { 0x17, false, 0, kAny, 1, 3 }, { 0x17, true, 0, kAny, 1, 3 },  // m3x3
        { 0x18, false, 0, kAny, 1, 3 }, { 0x18, true, 0, kAny, 1, 3 },  // m3x2
        { 0x1F, false, 0, kAny, 0, 2 }, { 0x1F, true, 0, kAny, 0, 2 },  // dcl
        { 0x20, false, 0, kAny, 1, 3 }, { 0x20, true, 0, kAny, 1, 3 },  // pow
        { 0x21, false, 0, kAny, 1, 3 }, { 0x21, true, 0, kAny, 1, 3 },  // crs
        { 0x23, false, 0, kAny, 1, 2 }, { 0x23, true, 0, kAny, 1, 2 },  // abs
        { 0x24, false, 0, kAny, 1, 2 }, { 0x24, true, 0, kAny, 1, 2 },  // nrm
        { 0x2F, false, 0, kAny, 1, 2 }, { 0x2F, true, 0, kAny, 1, 2 },  // defb
        { 0x30, false, 0, kAny, 1, 5 }, { 0x30, true, 0, kAny, 1, 5 },  // defi
        { 0x4E, false, 0, kAny, 1, 2 }, { 0x4E, true, 0, kAny, 1, 2 },  // expp
        { 0x4F, false, 0, kAny, 1, 2 }, { 0x4F, true, 0, kAny, 1, 2 },  // logp
        { 0x51, false, 0, kAny, 1, 5 }, { 0x51, true, 0, kAny, 1, 5 },  // def
        { 0x5E, false, 0, kAny, 1, 3 }, { 0x5E, true, 0, kAny, 1, 3 },  // setp
        { 0x60, false, 0, kAny, 0, 1 }, { 0x60, true, 0, kAny, 0, 1 },  // breakp
        // Two forms, by version.
        { 0x22, false, 0x0200, 0x0201, 1, 4 }, { 0x22, false, 0x0300, kAny, 1, 2 },  // sgn
        { 0x25, false, 0x0200, 0x0201, 1, 4 }, { 0x25, false, 0x0300, kAny, 1, 2 },  // sincos
        { 0x25, true, 0x0200, 0x0201, 1, 4 },  { 0x25, true, 0x0300, kAny, 1, 2 },
        // Flow control: vertex shaders from 2.0, pixel shaders from 2.1 (loops from 3.0).
        { 0x19, false, 0x0200, kAny, 0, 1 }, { 0x19, true, 0x0201, kAny, 0, 1 },  // call
        { 0x1A, false, 0x0200, kAny, 0, 2 }, { 0x1A, true, 0x0201, kAny, 0, 2 },  // callnz
        { 0x1B, false, 0x0200, kAny, 0, 2 }, { 0x1B, true, 0x0300, kAny, 0, 2 },  // loop
        { 0x1C, false, 0x0200, kAny, 0, 0 }, { 0x1C, true, 0x0201, kAny, 0, 0 },  // ret
        { 0x1D, false, 0x0200, kAny, 0, 0 }, { 0x1D, true, 0x0300, kAny, 0, 0 },  // endloop
        { 0x1E, false, 0x0200, kAny, 0, 1 }, { 0x1E, true, 0x0201, kAny, 0, 1 },  // label
        { 0x26, false, 0x0200, kAny, 0, 1 }, { 0x26, true, 0x0201, kAny, 0, 1 },  // rep
        { 0x27, false, 0x0200, kAny, 0, 0 }, { 0x27, true, 0x0201, kAny, 0, 0 },  // endrep
        { 0x28, false, 0x0200, kAny, 0, 1 }, { 0x28, true, 0x0201, kAny, 0, 1 },  // if
        { 0x29, false, 0x0201, kAny, 0, 2 }, { 0x29, true, 0x0201, kAny, 0, 2 },  // ifc
        { 0x2A, false, 0x0200, kAny, 0, 0 }, { 0x2A, true, 0x0201, kAny, 0, 0 },  // else
        { 0x2B, false, 0x0200, kAny, 0, 0 }, { 0x2B, true, 0x0201, kAny, 0, 0 },  // endif
        { 0x2C, false, 0x0201, kAny, 0, 0 }, { 0x2C, true, 0x0201, kAny, 0, 0 },  // break
        { 0x2D, false, 0x0201, kAny, 0, 2 }, { 0x2D, true, 0x0201, kAny, 0, 2 },  // breakc
        { 0x2E, false, 0x0200, kAny, 1, 2 },                                       // mova
        { 0x5F, false, 0x0300, kAny, 1, 3 }, { 0x5F, true, 0x0300, kAny, 1, 3 },  // texldl
        // Pixel shaders only.
        { 0x40, true, 0, 0x0103, 1, 1 }, { 0x40, true, 0x0104, 0x0104, 1, 2 },  // texcoord
        { 0x41, true, 0x0100, 0x0300, 1, 1 },                                   // texkill
        { 0x42, true, 0, 0x0103, 1, 1 }, { 0x42, true, 0x0104, 0x0104, 1, 2 },  // tex
        { 0x42, true, 0x0200, kAny, 1, 3 },
        { 0x43, true, 0, 0x0103, 1, 2 },       // texbem
        { 0x44, true, 0x0100, 0x0103, 1, 2 },  // texbeml
        { 0x45, true, 0x0100, 0x0103, 1, 2 },  // texreg2ar
        { 0x46, true, 0x0100, 0x0103, 1, 2 },  // texreg2gb
        { 0x47, true, 0x0100, 0x0103, 1, 2 },  // texm3x2pad
        { 0x48, true, 0x0100, 0x0103, 1, 2 },  // texm3x2tex
        { 0x49, true, 0x0100, 0x0103, 1, 2 },  // texm3x3pad
        { 0x4A, true, 0x0100, 0x0103, 1, 2 },  // texm3x3tex
        { 0x4C, true, 0x0100, 0x0103, 1, 3 },  // texm3x3spec
        { 0x4D, true, 0x0100, 0x0103, 1, 2 },  // texm3x3vspec
        { 0x50, true, 0x0100, 0x0104, 1, 4 },  // cnd
        { 0x52, true, 0x0102, 0x0103, 1, 2 },  // texreg2rgb
        { 0x53, true, 0x0102, 0x0103, 1, 2 },  // texdp3tex
        { 0x54, true, 0x0103, 0x0103, 1, 2 },  // texm3x2depth
        { 0x55, true, 0x0102, 0x0103, 1, 2 },  // texdp3
        { 0x56, true, 0x0102, 0x0103, 1, 2 },  // texm3x3
        { 0x57, true, 0x0104, 0x0104, 1, 1 },  // texdepth
        { 0x58, true, 0x0102, 0x0300, 1, 4 },  // cmp
        { 0x59, true, 0x0104, 0x0104, 1, 3 },  // bem
        { 0x5A, true, 0x0200, kAny, 1, 4 },    // dp2add
        { 0x5B, true, 0x0201, kAny, 1, 2 },    // dsx
        { 0x5C, true, 0x0201, kAny, 1, 2 },    // dsy
        { 0x5D, true, 0x0201, kAny, 1, 5 },    // texldd
        { 0xFFFD, true, 0, kAny, 0, 0 },       // phase
    };
    for (const DeviceOpcode& o : table) {
        if (o.opcode == opcode && o.pixel == pixel && version >= o.from && version <= o.to) {
            return &o;
        }
    }
    return nullptr;
}

class CodeReader {
public:
    CodeReader(const uint32_t* code, size_t count) : m_code(code), m_count(count) {}

    // Every read goes through here: one outside the code ends the walk.
    bool Read(size_t at, uint32_t* token)
    {
        if (at >= m_count) {
            return Fault("reads token " + std::to_string(at) + ", outside the code of " + std::to_string(m_count));
        }
        *token = m_code[at];
        return true;
    }
    bool Fault(const std::string& what)
    {
        if (m_result.whole) {
            m_result.whole = false;
            m_result.fault = what;
        }
        return false;
    }
    bool EndsAt(size_t next)
    {
        return next == m_count || Fault("ends before token " + std::to_string(next) + " of a code of " +
                                        std::to_string(m_count));
    }
    const ReadResult& Result() const { return m_result; }

private:
    const uint32_t* m_code;
    size_t m_count;
    ReadResult m_result;
};

class DeviceWalk {
public:
    DeviceWalk(const uint32_t* code, size_t count) : m_in(code, count), m_pixel(false), m_version(0) {}

    ReadResult Run()
    {
        uint32_t version;
        if (!m_in.Read(0, &version)) {
            return m_in.Result();
        }
        m_pixel = (version >> 16) == 0xFFFF;
        m_version = version & 0xFFFF;
        if (((version >> 16) != 0xFFFE && !m_pixel) || m_version > 0x0300) {
            m_in.Fault("is no code of models 1 to 3");
            return m_in.Result();
        }
        size_t at = 1;
        uint32_t token;
        while (SkipComments(&at) && m_in.Read(at, &token) && token != 0x0000FFFF && Instruction(&at)) {
        }
        if (m_in.Result().whole) {
            m_in.EndsAt(at + 1);
        }
        return m_in.Result();
    }

private:
    bool SkipComments(size_t* at)
    {
        uint32_t token;
        while (m_in.Read(*at, &token) && (token & 0xFFFF) == 0xFFFE) {
            uint32_t words = (token >> 16) & 0x7FFF;
            *at += 1 + words;
            if (words == 0) {
                break;
            }
        }
        return m_in.Result().whole;
    }
    // A parameter token and, from model 2 on, the address token its relative bit asks for.
    bool Parameter(size_t* at)
    {
        uint32_t token, address;
        if (!m_in.Read((*at)++, &token)) {
            return false;
        }
        return !(token & 0x2000) || m_version < 0x0200 || m_in.Read((*at)++, &address);
    }
    bool Raw(size_t* at, int count)
    {
        uint32_t token;
        for (int i = 0; i < count; ++i) {
            if (!m_in.Read((*at)++, &token)) {
                return false;
            }
        }
        return true;
    }
    bool Instruction(size_t* at)
    {
        uint32_t token;
        if (!SkipComments(at) || !m_in.Read((*at)++, &token)) {
            return false;
        }
        const uint16_t opcode = token & 0xFFFF;
        const DeviceOpcode* o = FindDeviceOpcode(opcode, m_pixel, static_cast<uint16_t>(m_version));
        if (!o) {
            return m_in.Fault("meets opcode " + std::to_string(opcode) + " at token " + std::to_string(*at - 1) +
                              ", which it does not know");
        }
        const size_t start = *at;
        const size_t next = start + (m_version >= 0x0200 ? (token >> 24) & 0xF : o->parameters);
        size_t p = start;
        bool read;
        if (opcode == 0x1F) {
            read = Raw(&p, 2);
        } else if (opcode == 0x51 || opcode == 0x30) {
            read = Parameter(&p) && Raw(&p, 4);
        } else if (opcode == 0x2F) {
            read = Parameter(&p) && Raw(&p, 1);
        } else {
            read = (o->destinations == 0 || Parameter(&p)) && (!(token & 0x10000000) || Parameter(&p));
            for (int i = o->destinations; read && i < o->parameters; ++i) {
                read = Parameter(&p);
            }
        }
        if (!read) {
            return false;
        }
        if (p != next) {
            return m_in.Fault("reads the parameters of opcode " + std::to_string(opcode) + " at token " +
                              std::to_string(start - 1) + " to token " + std::to_string(p) +
                              ", and the next instruction at " + std::to_string(next));
        }
        *at = next;
        return true;
    }

    CodeReader m_in;
    bool m_pixel;
    uint32_t m_version;
};

// The device's walk.
inline ReadResult ReadAsDevice(const uint32_t* code, size_t count)
{
    return DeviceWalk(code, count).Run();
}

// The effect runtime's walk: every comment's words are read too, as its constant table is.
inline ReadResult ReadAsEffectRuntime(const uint32_t* code, size_t count)
{
    CodeReader in(code, count);
    uint32_t token;
    size_t at = 1;
    while (in.Read(at, &token) && token != 0x0000FFFF) {
        if ((token & 0xFFFF) == 0xFFFE) {
            uint32_t words = (token >> 16) & 0x7FFF;
            for (uint32_t i = 1; i <= words && in.Read(at + i, &token); ++i) {
            }
            at += words;
        }
        ++at;
    }
    if (in.Result().whole) {
        in.EndsAt(at + 1);
    }
    return in.Result();
}

} // namespace zvread
