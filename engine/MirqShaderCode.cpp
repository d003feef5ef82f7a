#include "MirqShaderCode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const uint32_t kEndToken = 0x0000FFFF;
const uint32_t kCommentOpcode = 0xFFFE;

// The profiles the effect build compiles for, and vs_1_1; a bit each in the tables below.
enum ProfileBit : uint8_t {
    kVs11 = 1 << 0,
    kVs20 = 1 << 1,
    kVs30 = 1 << 2,
    kPs20 = 1 << 3,
    kPs30 = 1 << 4,
};
const uint8_t kVs2 = kVs20 | kVs30;
const uint8_t kVs = kVs11 | kVs2;
const uint8_t kPs = kPs20 | kPs30;
const uint8_t kAll = kVs | kPs;
const uint8_t kModel3 = kVs30 | kPs30;
const uint8_t kFlow = kVs2 | kPs30;  // calls, loops and branches

// Register kinds, as a parameter token's type field gives them.
const uint8_t kTemp = 0;
const uint8_t kInput = 1;
const uint8_t kConst = 2;
const uint8_t kAddress = 3;  // a0 in vertex shaders, t# in pixel shaders
const uint8_t kOutput = 6;
const uint8_t kConstInt = 7;
const uint8_t kSampler = 10;
const uint8_t kConstBool = 14;
const uint8_t kLoop = 15;
const uint8_t kPredicate = 19;

// Source modifiers: none, negate, and from model 3 on absolute and negated absolute; "not"
// on a predicate.
const uint32_t kModel2Modifiers = 1u << 0 | 1u << 1;
const uint32_t kModel3Modifiers = kModel2Modifiers | 1u << 11 | 1u << 12;
const uint32_t kPredicateModifiers = 1u << 0 | 1u << 13;

struct Profile {
    const char* name;
    uint32_t version;
    uint8_t bit;
    uint8_t model;
    uint32_t sourceModifiers;
    // Relative addressing: the kinds a source or a destination may be addressed in, and
    // the kinds of the address token that follows from model 2 on.
    uint32_t relativeSources;
    uint32_t relativeDestinations;
    uint32_t addressedBy;
};

const Profile kProfiles[] = {
    { "vs_1_1", 0xFFFE0101, kVs11, 1, kModel2Modifiers, 1u << kConst, 0, 0 },
    { "vs_2_0", 0xFFFE0200, kVs20, 2, kModel2Modifiers, 1u << kConst, 0, 1u << kAddress | 1u << kLoop },
    { "vs_3_0", 0xFFFE0300, kVs30, 3, kModel3Modifiers, 1u << kConst | 1u << kInput, 1u << kOutput,
      1u << kAddress | 1u << kLoop },
    { "ps_2_0", 0xFFFF0200, kPs20, 2, kModel2Modifiers, 0, 0, 0 },
    { "ps_3_0", 0xFFFF0300, kPs30, 3, kModel3Modifiers, 1u << kConst | 1u << kInput, 0, 1u << kLoop },
};
const int kProfileCount = sizeof(kProfiles) / sizeof(kProfiles[0]);

enum Form : uint8_t {
    FormPlain,    // a destination (when it has one), a predicate (when predicated), the sources
    FormTexkill,  // one register it reads, written as a destination
    FormDcl,      // a usage token and the declared register
    FormDef,      // a c register and four floats
    FormDefi,     // an i register and four integers
    FormDefb,     // a b register and one boolean
};

enum Control : uint8_t {
    ControlNone,
    ControlComparison,  // ifc, breakc, setp: 1 to 6
    ControlTexld,       // texld: 1 projects, 2 biases
};

struct Opcode {
    uint16_t opcode;
    const char* name;
    uint8_t profiles;
    uint8_t form;
    uint8_t destinations;
    uint8_t sources;
    uint8_t control;
    uint8_t matrixRows;  // the registers its second source reads after the one it names
};

// What each profile may use, from D3D's instruction lists; where the device's reader takes
// an opcode in fewer versions, only those.
const Opcode kOpcodes[] = {
    { 0x00, "nop", kAll, FormPlain, 0, 0, ControlNone, 0 },
    { 0x01, "mov", kAll, FormPlain, 1, 1, ControlNone, 0 },
    { 0x02, "add", kAll, FormPlain, 1, 2, ControlNone, 0 },
    { 0x03, "sub", kAll, FormPlain, 1, 2, ControlNone, 0 },
    { 0x04, "mad", kAll, FormPlain, 1, 3, ControlNone, 0 },
    { 0x05, "mul", kAll, FormPlain, 1, 2, ControlNone, 0 },
    { 0x06, "rcp", kAll, FormPlain, 1, 1, ControlNone, 0 },
    { 0x07, "rsq", kAll, FormPlain, 1, 1, ControlNone, 0 },
    { 0x08, "dp3", kAll, FormPlain, 1, 2, ControlNone, 0 },
    { 0x09, "dp4", kAll, FormPlain, 1, 2, ControlNone, 0 },
    { 0x0A, "min", kAll, FormPlain, 1, 2, ControlNone, 0 },
    { 0x0B, "max", kAll, FormPlain, 1, 2, ControlNone, 0 },
    { 0x0C, "slt", kVs, FormPlain, 1, 2, ControlNone, 0 },
    { 0x0D, "sge", kVs, FormPlain, 1, 2, ControlNone, 0 },
    { 0x0E, "exp", kAll, FormPlain, 1, 1, ControlNone, 0 },
    { 0x0F, "log", kAll, FormPlain, 1, 1, ControlNone, 0 },
    { 0x10, "lit", kVs, FormPlain, 1, 1, ControlNone, 0 },
    { 0x11, "dst", kVs, FormPlain, 1, 2, ControlNone, 0 },
    { 0x12, "lrp", kVs2 | kPs, FormPlain, 1, 3, ControlNone, 0 },
    { 0x13, "frc", kAll, FormPlain, 1, 1, ControlNone, 0 },
    { 0x14, "m4x4", kAll, FormPlain, 1, 2, ControlNone, 3 },
    { 0x15, "m4x3", kAll, FormPlain, 1, 2, ControlNone, 2 },
    { 0x16, "m3x4", kAll, FormPlain, 1, 2, ControlNone, 3 },
    { 0x17, "m3x3", kAll, FormPlain, 1, 2, ControlNone, 2 },
    { 0x18, "m3x2", kAll, FormPlain, 1, 2, ControlNone, 1 },
    { 0x19, "call", kFlow, FormPlain, 0, 1, ControlNone, 0 },
    { 0x1A, "callnz", kFlow, FormPlain, 0, 2, ControlNone, 0 },
    { 0x1B, "loop", kFlow, FormPlain, 0, 2, ControlNone, 0 },
    { 0x1C, "ret", kFlow, FormPlain, 0, 0, ControlNone, 0 },
    { 0x1D, "endloop", kFlow, FormPlain, 0, 0, ControlNone, 0 },
    { 0x1E, "label", kFlow, FormPlain, 0, 1, ControlNone, 0 },
    { 0x1F, "dcl", kAll, FormDcl, 0, 0, ControlNone, 0 },
    { 0x20, "pow", kVs2 | kPs, FormPlain, 1, 2, ControlNone, 0 },
    { 0x21, "crs", kVs2 | kPs, FormPlain, 1, 2, ControlNone, 0 },
    { 0x22, "sgn", kVs20, FormPlain, 1, 3, ControlNone, 0 },
    { 0x22, "sgn", kVs30, FormPlain, 1, 1, ControlNone, 0 },
    { 0x23, "abs", kVs2 | kPs, FormPlain, 1, 1, ControlNone, 0 },
    { 0x24, "nrm", kVs2 | kPs, FormPlain, 1, 1, ControlNone, 0 },
    { 0x25, "sincos", kVs20 | kPs20, FormPlain, 1, 3, ControlNone, 0 },
    { 0x25, "sincos", kModel3, FormPlain, 1, 1, ControlNone, 0 },
    { 0x26, "rep", kFlow, FormPlain, 0, 1, ControlNone, 0 },
    { 0x27, "endrep", kFlow, FormPlain, 0, 0, ControlNone, 0 },
    { 0x28, "if", kFlow, FormPlain, 0, 1, ControlNone, 0 },
    { 0x29, "ifc", kModel3, FormPlain, 0, 2, ControlComparison, 0 },
    { 0x2A, "else", kFlow, FormPlain, 0, 0, ControlNone, 0 },
    { 0x2B, "endif", kFlow, FormPlain, 0, 0, ControlNone, 0 },
    { 0x2C, "break", kModel3, FormPlain, 0, 0, ControlNone, 0 },
    { 0x2D, "breakc", kModel3, FormPlain, 0, 2, ControlComparison, 0 },
    { 0x2E, "mova", kVs2, FormPlain, 1, 1, ControlNone, 0 },
    { 0x2F, "defb", kVs2 | kPs30, FormDefb, 0, 0, ControlNone, 0 },
    { 0x30, "defi", kVs2 | kPs30, FormDefi, 0, 0, ControlNone, 0 },
    { 0x41, "texkill", kPs, FormTexkill, 0, 0, ControlNone, 0 },
    { 0x42, "texld", kPs, FormPlain, 1, 2, ControlTexld, 0 },
    { 0x4E, "expp", kVs, FormPlain, 1, 1, ControlNone, 0 },
    { 0x4F, "logp", kVs, FormPlain, 1, 1, ControlNone, 0 },
    { 0x51, "def", kAll, FormDef, 0, 0, ControlNone, 0 },
    { 0x58, "cmp", kPs, FormPlain, 1, 3, ControlNone, 0 },
    { 0x5A, "dp2add", kPs, FormPlain, 1, 3, ControlNone, 0 },
    { 0x5B, "dsx", kPs30, FormPlain, 1, 1, ControlNone, 0 },
    { 0x5C, "dsy", kPs30, FormPlain, 1, 1, ControlNone, 0 },
    { 0x5D, "texldd", kPs30, FormPlain, 1, 4, ControlNone, 0 },
    { 0x5E, "setp", kModel3, FormPlain, 1, 2, ControlComparison, 0 },
    { 0x5F, "texldl", kModel3, FormPlain, 1, 2, ControlNone, 0 },
    { 0x60, "breakp", kModel3, FormPlain, 0, 1, ControlNone, 0 },
};

enum Use : uint8_t {
    R = 1,  // read as a source
    W = 2,  // written as a destination
    D = 4,  // declared by dcl
};

struct Registers {
    uint16_t count;
    uint8_t use;
};

// The registers of each kind that each profile has, in kProfiles' order. The device keeps
// several in bit maps of 32 (labels among them): no count goes past 32 but the constants'.
// Temporaries go to the device's 32 in every profile: the effect build's compiler gives
// vs_2_0 code more than that profile's 12, and the device takes them.
struct RegisterKind {
    uint8_t kind;
    const char* vertexName;
    const char* pixelName;
    Registers in[kProfileCount];
};

const RegisterKind kRegisterKinds[] = {
    //                                vs_1_1         vs_2_0         vs_3_0         ps_2_0         ps_3_0
    { kTemp, "r", "r", {              { 32, R | W }, { 32, R | W }, { 32, R | W }, { 32, R | W }, { 32, R | W } } },
    { kInput, "v", "v", {             { 16, R | D }, { 16, R | D }, { 16, R | D }, { 2, R | D },  { 10, R | D } } },
    { kConst, "c", "c", {             { 256, R },    { 256, R },    { 256, R },    { 32, R },     { 224, R } } },
    { kAddress, "a", "t", {           { 1, W },      { 1, W },      { 1, W },      { 8, R | D },  { 0, 0 } } },
    // oPos, oFog, oPts
    { 4, "oRast", "", {               { 3, W },      { 3, W },      { 0, 0 },      { 0, 0 },      { 0, 0 } } },
    { 5, "oD", "", {                  { 2, W },      { 2, W },      { 0, 0 },      { 0, 0 },      { 0, 0 } } },
    { kOutput, "o", "", {             { 8, W },      { 8, W },      { 12, W | D }, { 0, 0 },      { 0, 0 } } },
    { kConstInt, "i", "i", {          { 0, 0 },      { 16, R },     { 16, R },     { 0, 0 },      { 16, R } } },
    { 8, "", "oC", {                  { 0, 0 },      { 0, 0 },      { 0, 0 },      { 4, W },      { 4, W } } },
    { 9, "", "oDepth", {              { 0, 0 },      { 0, 0 },      { 0, 0 },      { 1, W },      { 1, W } } },
    { kSampler, "s", "s", {           { 0, 0 },      { 0, 0 },      { 4, R | D },  { 16, R | D }, { 16, R | D } } },
    { kConstBool, "b", "b", {         { 0, 0 },      { 16, R },     { 16, R },     { 0, 0 },      { 16, R } } },
    { kLoop, "aL", "aL", {            { 0, 0 },      { 1, R },      { 1, R },      { 0, 0 },      { 1, R } } },
    // vPos, vFace
    { 17, "", "misc", {               { 0, 0 },      { 0, 0 },      { 0, 0 },      { 0, 0 },      { 2, R | D } } },
    { 18, "l", "l", {                 { 0, 0 },      { 16, R },     { 16, R },     { 0, 0 },      { 16, R } } },
    { kPredicate, "p", "p", {         { 0, 0 },      { 0, 0 },      { 1, R | W },  { 0, 0 },      { 1, R | W } } },
};

uint8_t KindOf(uint32_t token)
{
    return static_cast<uint8_t>(((token >> 28) & 0x7) | ((token >> 8) & 0x18));
}

uint32_t NumberOf(uint32_t token)
{
    return token & 0x7FF;
}

bool Relative(uint32_t token)
{
    return (token & 0x2000) != 0;
}

// A parameter's place: its token and, when it is addressed relatively from model 2 on, the
// address token after it.
enum Role : uint8_t {
    RoleDestination,
    RoleRead,  // texkill's register
    RolePredicate,
    RoleSource,
    RoleUsage,
    RoleDeclared,
    RoleDefined,
    RoleRaw,
};

struct Slot {
    uint8_t role;
    size_t at;
    size_t address;  // 0: none
};

const int kMaxSlots = 8;

class CodeCheck {
public:
    CodeCheck(const uint8_t* code, size_t size)
        : m_code(code), m_count(size / 4), m_size(size), m_profile(nullptr), m_column(0), m_opcode(nullptr), m_at(0),
          m_slotCount(0), m_slots()
    {
    }

    bool Run();
    const std::string& Why() const { return m_why; }

private:
    bool Fail(const std::string& why)
    {
        if (m_why.empty()) {
            m_why = why;
        }
        return false;
    }
    uint32_t Token(size_t at) const
    {
        uint32_t w;
        std::memcpy(&w, m_code + 4 * at, 4);
        return w;
    }
    std::string Where() const
    {
        return std::string(m_profile->name) + " code: the instruction '" + m_opcode->name + "' at token " +
               std::to_string(m_at);
    }
    bool FindProfile();
    bool FindOpcode(uint16_t opcode);
    bool Instruction(size_t* next);
    bool InstructionToken(uint32_t token);
    bool Lay(uint32_t token, size_t* end);
    bool Place(uint8_t role, size_t* p, bool addressable);
    bool Parameters();
    bool ParameterToken(uint32_t token);
    bool Register(uint32_t token, uint8_t use, uint32_t rows);
    bool Address(const Slot& slot, bool destination);
    bool Destination(const Slot& slot, uint8_t use);
    bool Source(const Slot& slot, uint32_t rows);
    bool Predicate(const Slot& slot);
    bool Declaration(const Slot& usage, const Slot& declared);
    bool Definition(const Slot& defined);
    std::string Name(uint8_t kind, uint32_t number) const;
    std::string Name(uint32_t token) const { return Name(KindOf(token), NumberOf(token)); }

    const uint8_t* m_code;
    size_t m_count;
    size_t m_size;
    const Profile* m_profile;
    int m_column;  // the profile's index, for the register table
    const Opcode* m_opcode;
    size_t m_at;  // the instruction's token
    int m_slotCount;
    Slot m_slots[kMaxSlots];
    std::string m_why;
};

bool CodeCheck::FindProfile()
{
    uint32_t version = Token(0);
    for (int i = 0; i < kProfileCount; ++i) {
        if (kProfiles[i].version == version) {
            m_profile = &kProfiles[i];
            m_column = i;
            return true;
        }
    }
    uint32_t kind = version >> 16;
    if (kind != 0xFFFE && kind != 0xFFFF) {
        return Fail("shader code has no version token");
    }
    char name[32];
    std::snprintf(name, sizeof(name), "%s_%u_%u", kind == 0xFFFE ? "vs" : "ps", (version >> 8) & 0xFF, version & 0xFF);
    return Fail(std::string("shader code is of ") + name + ", which the check does not know");
}

bool CodeCheck::FindOpcode(uint16_t opcode)
{
    const Opcode* other = nullptr;
    for (const Opcode& o : kOpcodes) {
        if (o.opcode == opcode && (o.profiles & m_profile->bit)) {
            m_opcode = &o;
            return true;
        }
        if (o.opcode == opcode) {
            other = &o;
        }
    }
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%X", opcode);
    std::string where = std::string(m_profile->name) + " code: the ";
    if (other) {
        return Fail(where + "instruction '" + other->name + "' at token " + std::to_string(m_at) + " is not one of " +
                    m_profile->name);
    }
    return Fail(where + "opcode " + hex + " at token " + std::to_string(m_at) + " is no instruction");
}

// Comments, then instructions, to the end token, which must be the last word.
bool CodeCheck::Run()
{
    if (m_size < 8 || m_size % 4 != 0) {
        return Fail("shader code is not whole tokens");
    }
    if (!FindProfile()) {
        return false;
    }
    if (Token(m_count - 1) != kEndToken) {
        return Fail("shader code's last word is not its end token");
    }
    size_t at = 1;
    while (Token(at) != kEndToken) {
        uint32_t token = Token(at);
        if ((token & 0xFFFF) == kCommentOpcode) {
            uint32_t length = (token >> 16) & 0x7FFF;
            if (length == 0) {
                return Fail("a comment in shader code is empty");
            }
            if (length >= m_count - at - 1) {
                return Fail("a comment in shader code runs past its end");
            }
            at += 1 + length;
        } else if (!Instruction(&at)) {
            return false;
        }
    }
    if (at != m_count - 1) {
        return Fail("shader code goes on after its end token");
    }
    return true;
}

// One instruction: its token, where its parameters lie, then what they are.
bool CodeCheck::Instruction(size_t* next)
{
    m_at = *next;
    uint32_t token = Token(m_at);
    if (!FindOpcode(token & 0xFFFF) || !InstructionToken(token)) {
        return false;
    }
    size_t end;
    if (!Lay(token, &end) || !Parameters()) {
        return false;
    }
    *next = end;
    return true;
}

bool CodeCheck::InstructionToken(uint32_t token)
{
    // Bit 30 co-issues (model 1 pixel shaders only); 29 and 31 are reserved.
    if (token & 0xE0000000) {
        return Fail(Where() + " has reserved bits set");
    }
    bool predicable = m_profile->model == 3 && m_opcode->form == FormPlain && m_opcode->destinations == 1;
    if ((token & 0x10000000) && !predicable) {
        return Fail(Where() + " is predicated, which " + m_profile->name + " cannot be");
    }
    uint32_t control = (token >> 16) & 0xFF;
    bool takes = control == 0 || (m_opcode->control == ControlComparison && control <= 6) ||
                 (m_opcode->control == ControlTexld && control <= 2);
    if (!takes) {
        return Fail(Where() + " has control bits " + std::to_string(control) + ", which it does not take");
    }
    return true;
}

// Where each parameter lies, as the device finds them: in model 1 after the opcode's
// count, from model 2 on by the length field, which must be exactly what they take.
bool CodeCheck::Lay(uint32_t token, size_t* end)
{
    const size_t last = m_count - 1;  // the end token
    const uint32_t length = (token >> 24) & 0xF;
    const bool model1 = m_profile->model == 1;
    if (model1 && length != 0) {
        return Fail(Where() + " has a length, which model 1 leaves 0");
    }
    if (!model1 && m_at + 1 + length > last) {
        return Fail(Where() + " runs past the end token");
    }
    m_slotCount = 0;
    size_t p = m_at + 1;
    bool placed = true;
    switch (m_opcode->form) {
    case FormDcl:
        placed = Place(RoleUsage, &p, false) && Place(RoleDeclared, &p, false);
        break;
    case FormDef:
    case FormDefi:
    case FormDefb:
        placed = Place(RoleDefined, &p, true);
        for (int i = 0; placed && i < (m_opcode->form == FormDefb ? 1 : 4); ++i) {
            placed = Place(RoleRaw, &p, false);
        }
        break;
    case FormTexkill:
        placed = Place(RoleRead, &p, true);
        break;
    default:
        placed = (m_opcode->destinations == 0 || Place(RoleDestination, &p, true)) &&
                 (!(token & 0x10000000) || Place(RolePredicate, &p, true));
        for (int i = 0; placed && i < m_opcode->sources; ++i) {
            placed = Place(RoleSource, &p, true);
        }
        break;
    }
    if (!placed) {
        if (model1) {
            return Fail(Where() + " runs past the end token");
        }
        return Fail(Where() + " has length " + std::to_string(length) +
                    ", where its parameters run past the end token");
    }
    size_t taken = p - (m_at + 1);
    if (!model1 && taken != length) {
        return Fail(Where() + " has length " + std::to_string(length) + ", where its parameters take " +
                    std::to_string(taken));
    }
    *end = p;
    return true;
}

// One parameter's token, and its address token when the device reads one; false when
// either would be the end token or past it.
bool CodeCheck::Place(uint8_t role, size_t* p, bool addressable)
{
    const size_t last = m_count - 1;
    if (*p >= last || m_slotCount >= kMaxSlots) {
        return false;
    }
    Slot& slot = m_slots[m_slotCount++];
    slot.role = role;
    slot.at = (*p)++;
    slot.address = 0;
    if (addressable && m_profile->model >= 2 && Relative(Token(slot.at))) {
        if (*p >= last) {
            return false;
        }
        slot.address = (*p)++;
    }
    return true;
}

bool CodeCheck::Parameters()
{
    int sources = 0;
    for (int i = 0; i < m_slotCount; ++i) {
        const Slot& slot = m_slots[i];
        bool ok = true;
        switch (slot.role) {
        case RoleDestination:
            ok = Destination(slot, W);
            break;
        case RoleRead:
            ok = Destination(slot, R);
            break;
        case RolePredicate:
            ok = Predicate(slot);
            break;
        case RoleSource:
            // A matrix instruction reads the rows of its matrix after the register it names.
            ok = Source(slot, sources++ == 1 ? m_opcode->matrixRows : 0);
            break;
        case RoleUsage:
            ok = Declaration(slot, m_slots[i + 1]);
            break;
        case RoleDefined:
            ok = Definition(slot);
            break;
        default:
            break;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::string CodeCheck::Name(uint8_t kind, uint32_t number) const
{
    for (const RegisterKind& k : kRegisterKinds) {
        const char* name = (m_profile->bit & kPs) ? k.pixelName : k.vertexName;
        if (k.kind == kind && name[0] != '\0') {
            return name + std::to_string(number);
        }
    }
    return "a register of kind " + std::to_string(kind);
}

// Bit 31 set, bits 14 and 15 clear.
bool CodeCheck::ParameterToken(uint32_t token)
{
    if (!(token & 0x80000000) || (token & 0xC000)) {
        return Fail(Where() + " has a parameter that is no parameter token");
    }
    return true;
}

bool CodeCheck::Register(uint32_t token, uint8_t use, uint32_t rows)
{
    const uint8_t kind = KindOf(token);
    const RegisterKind* found = nullptr;
    for (const RegisterKind& k : kRegisterKinds) {
        if (k.kind == kind && k.in[m_column].count > 0) {
            found = &k;
        }
    }
    if (!found) {
        return Fail(Where() + " names a register of kind " + std::to_string(kind) + ", which " + m_profile->name +
                    " does not have");
    }
    const Registers& r = found->in[m_column];
    if (NumberOf(token) + rows >= r.count) {
        return Fail(Where() + " names " + Name(kind, NumberOf(token) + rows) + ", which " + m_profile->name +
                    " does not have");
    }
    if (!(r.use & use)) {
        const char* verb = use == W ? "writes " : use == D ? "declares " : "reads ";
        const char* can = use == W ? "write" : use == D ? "declare" : "read";
        return Fail(Where() + " " + verb + Name(token) + ", which " + m_profile->name + " cannot " + can);
    }
    return true;
}

// The address token of a relatively addressed register: a0 or aL, one component.
bool CodeCheck::Address(const Slot& slot, bool destination)
{
    uint32_t token = Token(slot.at);
    if (!Relative(token)) {
        return true;
    }
    uint32_t allowed = destination ? m_profile->relativeDestinations : m_profile->relativeSources;
    if (!(allowed & (1u << KindOf(token)))) {
        return Fail(Where() + " addresses " + Name(token) + " relatively, which " + m_profile->name + " cannot");
    }
    if (!slot.address) {
        return true;  // model 1: a0.x, with no token
    }
    uint32_t address = Token(slot.address);
    uint32_t swizzle = (address >> 16) & 0xFF;
    bool replicated = swizzle == 0x00 || swizzle == 0x55 || swizzle == 0xAA || swizzle == 0xFF;
    bool sound = (address & 0x80000000) && !(address & 0x0F00E000) && NumberOf(address) == 0 && replicated &&
                 (m_profile->addressedBy & (1u << KindOf(address)));
    if (!sound) {
        return Fail(Where() + " addresses " + Name(token) + " by a register that is no address");
    }
    return true;
}

// Write mask in bits 16-19; saturate, partial precision and centroid in 20-23; the shift in
// 24-27 belongs to model 1 pixel shaders.
bool CodeCheck::Destination(const Slot& slot, uint8_t use)
{
    uint32_t token = Token(slot.at);
    if (!ParameterToken(token)) {
        return false;
    }
    if (token & 0x0F800000) {
        return Fail(Where() + " has a destination modifier " + m_profile->name + " does not take");
    }
    return Register(token, use, 0) && Address(slot, use == W);
}

// Swizzle in bits 16-23, modifier in 24-27.
bool CodeCheck::Source(const Slot& slot, uint32_t rows)
{
    uint32_t token = Token(slot.at);
    if (!ParameterToken(token)) {
        return false;
    }
    if (!(m_profile->sourceModifiers & (1u << ((token >> 24) & 0xF)))) {
        return Fail(Where() + " has a source modifier " + m_profile->name + " does not take");
    }
    return Register(token, R, rows) && Address(slot, false);
}

bool CodeCheck::Predicate(const Slot& slot)
{
    uint32_t token = Token(slot.at);
    bool sound = (token & 0x80000000) && !(token & 0xE000) && KindOf(token) == kPredicate && NumberOf(token) == 0 &&
                 (kPredicateModifiers & (1u << ((token >> 24) & 0xF)));
    return sound || Fail(Where() + " has a predicate that is not p0");
}

// A sampler's usage token gives its texture type (2D, cube, volume) in bits 27-30; any
// other register's its usage (0 to 13) in bits 0-4 and usage index in 16-19.
bool CodeCheck::Declaration(const Slot& usage, const Slot& declared)
{
    uint32_t token = Token(declared.at);
    if (!ParameterToken(token)) {
        return false;
    }
    if ((token & 0x0F800000) || Relative(token)) {
        return Fail(Where() + " declares " + Name(token) + " with modifiers " + m_profile->name + " does not take");
    }
    if (!Register(token, D, 0)) {
        return false;
    }
    uint32_t u = Token(usage.at);
    uint32_t type = (u >> 27) & 0xF;
    bool sound = KindOf(token) == kSampler ? (u & 0x87FFFFFF) == 0x80000000 && type >= 2 && type <= 4
                                           : (u & 0xFFF0FFE0) == 0x80000000 && (u & 0x1F) <= 13;
    if (!sound) {
        return Fail(Where() + " declares " + Name(token) + " with a usage token " + m_profile->name +
                    " does not take");
    }
    return true;
}

bool CodeCheck::Definition(const Slot& defined)
{
    uint32_t token = Token(defined.at);
    if (!ParameterToken(token)) {
        return false;
    }
    uint8_t kind = m_opcode->form == FormDef ? kConst : m_opcode->form == FormDefi ? kConstInt : kConstBool;
    if (KindOf(token) != kind || Relative(token) || (token & 0x0F800000)) {
        return Fail(Where() + " defines " + Name(token) + ", which is no constant it can define");
    }
    return Register(token, R, 0);
}

} // namespace

bool MirqCheckShaderCode(const void* code, size_t size, std::string* why)
{
    CodeCheck check(static_cast<const uint8_t*>(code), size);
    bool ok = check.Run();
    if (why) {
        *why = ok ? std::string() : check.Why();
    }
    return ok;
}
