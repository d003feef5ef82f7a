#include "MirqShaderCode.h"

#include <algorithm>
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
const uint8_t kMisc = 17;  // vPos, vFace
const uint8_t kLabel = 18;
const uint8_t kPredicate = 19;

// Source modifiers: none, negate, and from model 3 on absolute and negated absolute; "not"
// on a predicate.
const uint32_t kModel2Modifiers = 1u << 0 | 1u << 1;
const uint32_t kModel3Modifiers = kModel2Modifiers | 1u << 11 | 1u << 12;
const uint32_t kPredicateModifiers = 1u << 0 | 1u << 13;

// Destination modifiers, bits 20 to 22 of a destination token.
const uint32_t kSaturate = 1u << 20;
const uint32_t kPartialPrecision = 1u << 21;
const uint32_t kCentroid = 1u << 22;

// What the shader model reference allows each profile beyond the tokens it reads: its
// instruction slots (ps_2_0 counts texture instructions apart from the arithmetic ones),
// how deep its flow control nests, and its destination modifiers.
struct Limits {
    uint16_t slots;          // all slots, or the arithmetic ones where textures are apart
    uint16_t textureSlots;   // 0: counted with the others
    uint8_t loopDepth;       // loop and rep together
    uint8_t callDepth;
    uint8_t staticIfDepth;   // if b#
    uint8_t dynamicIfDepth;  // ifc, if p0
    uint8_t staticFlow;      // if b# and its else, loop, rep, call, callnz; 0: not counted
    uint32_t destinationModifiers;
};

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
    Limits limits;
};

const uint32_t kPixelModifiers = kSaturate | kPartialPrecision | kCentroid;

const Profile kProfiles[] = {
    { "vs_1_1", 0xFFFE0101, kVs11, 1, kModel2Modifiers, 1u << kConst, 0, 0, { 128, 0, 0, 0, 0, 0, 0, 0 } },
    { "vs_2_0", 0xFFFE0200, kVs20, 2, kModel2Modifiers, 1u << kConst, 0, 1u << kAddress | 1u << kLoop,
      { 256, 0, 1, 1, 16, 0, 16, 0 } },
    { "vs_3_0", 0xFFFE0300, kVs30, 3, kModel3Modifiers, 1u << kConst | 1u << kInput, 1u << kOutput,
      1u << kAddress | 1u << kLoop, { 512, 0, 4, 4, 24, 24, 0, kSaturate } },
    { "ps_2_0", 0xFFFF0200, kPs20, 2, kModel2Modifiers, 0, 0, 0, { 64, 32, 0, 0, 0, 0, 0, kPixelModifiers } },
    { "ps_3_0", 0xFFFF0300, kPs30, 3, kModel3Modifiers, 1u << kConst | 1u << kInput, 0, 1u << kLoop,
      { 512, 0, 4, 4, 24, 24, 0, kPixelModifiers } },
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

// The register kinds an instruction's operands may name, as masks of kinds.
const uint32_t kValues = 1u << kTemp | 1u << kInput | 1u << kConst | 1u << kAddress | 1u << kMisc;
const uint32_t kWritten = 1u << kTemp | 1u << 4 | 1u << 5 | 1u << kOutput | 1u << 8 | 1u << 9;

enum Operands : uint8_t {
    OperandsPlain,    // writes a temporary or an output, reads values
    OperandsToA0,     // mov in vs_1_1: also a0
    OperandsMova,     // a0 from values
    OperandsSetp,     // p0 from values
    OperandsTexture,  // a temporary from a value, a sampler, then values
    OperandsTexture2, // ps_2_0's: from a temporary or a texture coordinate
    OperandsLoop,     // aL, then an integer constant
    OperandsRep,      // an integer constant
    OperandsIf,       // a boolean constant or the predicate
    OperandsCall,     // a label
    OperandsCallnz,   // a label, then a boolean constant or the predicate
    OperandsBreakp,   // the predicate
};

struct OperandKinds {
    uint32_t destination;
    uint32_t sources[3];  // the first source, the second, then every other
};

const OperandKinds kOperandKinds[] = {
    { kWritten, { kValues, kValues, kValues } },                               // OperandsPlain
    { kWritten | 1u << kAddress, { kValues, kValues, kValues } },              // OperandsToA0
    { 1u << kAddress, { kValues, 0, 0 } },                                     // OperandsMova
    { 1u << kPredicate, { kValues, kValues, 0 } },                             // OperandsSetp
    { 1u << kTemp, { kValues, 1u << kSampler, kValues } },                     // OperandsTexture
    { 1u << kTemp, { 1u << kTemp | 1u << kAddress, 1u << kSampler, 0 } },      // OperandsTexture2
    { 0, { 1u << kLoop, 1u << kConstInt, 0 } },                                // OperandsLoop
    { 0, { 1u << kConstInt, 0, 0 } },                                          // OperandsRep
    { 0, { 1u << kConstBool | 1u << kPredicate, 0, 0 } },                      // OperandsIf
    { 0, { 1u << kLabel, 0, 0 } },                                             // OperandsCall
    { 0, { 1u << kLabel, 1u << kConstBool | 1u << kPredicate, 0 } },           // OperandsCallnz
    { 0, { 1u << kPredicate, 0, 0 } },                                         // OperandsBreakp
};

// The write masks an instruction takes: any but none, or only the components it writes.
enum Mask : uint8_t {
    MaskAny,
    MaskXY,      // m3x2
    MaskXYZ,     // m3x3, m4x3
    MaskXYZW,    // m3x4, m4x4
    MaskSinCos,  // .x, .y or .xy
    MaskNoW,     // crs
};

enum Flow : uint8_t {
    FlowNone,
    FlowIf,
    FlowIfc,
    FlowElse,
    FlowEndif,
    FlowLoop,
    FlowEndloop,
    FlowRep,
    FlowEndrep,
    FlowBreak,
    FlowCall,
    FlowRet,
    FlowLabel,
    FlowDeclaration,  // dcl, def, defi, defb: no slot, not run
};

// Slots: what the instruction costs; T a texture slot where the profile counts them apart.
const uint8_t T = 0x80;
// Whether the saturate modifier may be given.
const bool NoSat = false;
const bool Sat = true;

struct Opcode {
    uint16_t opcode;
    const char* name;
    uint8_t profiles;
    uint8_t form;
    uint8_t destinations;
    uint8_t sources;
    uint8_t control;
    uint8_t matrixRows;  // the registers its second source reads after the one it names
    uint8_t operands;
    uint8_t mask;
    uint8_t flow;
    uint8_t slots;
    bool saturates;
};

// What each profile may use, from D3D's instruction lists; where the device's reader takes
// an opcode in fewer versions, only those. Slots are the reference's counts.
const Opcode kOpcodes[] = {
    { 0x00, "nop", kAll, FormPlain, 0, 0, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, NoSat },
    { 0x01, "mov", kVs11, FormPlain, 1, 1, ControlNone, 0, OperandsToA0, MaskAny, FlowNone, 1, Sat },
    { 0x01, "mov", kAll & ~kVs11, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x02, "add", kAll, FormPlain, 1, 2, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x03, "sub", kAll, FormPlain, 1, 2, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x04, "mad", kAll, FormPlain, 1, 3, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x05, "mul", kAll, FormPlain, 1, 2, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x06, "rcp", kAll, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x07, "rsq", kAll, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x08, "dp3", kAll, FormPlain, 1, 2, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x09, "dp4", kAll, FormPlain, 1, 2, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x0A, "min", kAll, FormPlain, 1, 2, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x0B, "max", kAll, FormPlain, 1, 2, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x0C, "slt", kVs, FormPlain, 1, 2, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x0D, "sge", kVs, FormPlain, 1, 2, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x0E, "exp", kVs, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 10, Sat },
    { 0x0E, "exp", kPs, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x0F, "log", kVs, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 10, Sat },
    { 0x0F, "log", kPs, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x10, "lit", kVs, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 3, Sat },
    { 0x11, "dst", kVs, FormPlain, 1, 2, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x12, "lrp", kVs2 | kPs, FormPlain, 1, 3, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 2, Sat },
    { 0x13, "frc", kVs11, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 3, NoSat },
    { 0x13, "frc", kAll & ~kVs11, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, NoSat },
    { 0x14, "m4x4", kAll, FormPlain, 1, 2, ControlNone, 3, OperandsPlain, MaskXYZW, FlowNone, 4, Sat },
    { 0x15, "m4x3", kAll, FormPlain, 1, 2, ControlNone, 2, OperandsPlain, MaskXYZ, FlowNone, 3, Sat },
    { 0x16, "m3x4", kAll, FormPlain, 1, 2, ControlNone, 3, OperandsPlain, MaskXYZW, FlowNone, 4, Sat },
    { 0x17, "m3x3", kAll, FormPlain, 1, 2, ControlNone, 2, OperandsPlain, MaskXYZ, FlowNone, 3, Sat },
    { 0x18, "m3x2", kAll, FormPlain, 1, 2, ControlNone, 1, OperandsPlain, MaskXY, FlowNone, 2, Sat },
    { 0x19, "call", kFlow, FormPlain, 0, 1, ControlNone, 0, OperandsCall, MaskAny, FlowCall, 2, NoSat },
    { 0x1A, "callnz", kFlow, FormPlain, 0, 2, ControlNone, 0, OperandsCallnz, MaskAny, FlowCall, 3, NoSat },
    { 0x1B, "loop", kFlow, FormPlain, 0, 2, ControlNone, 0, OperandsLoop, MaskAny, FlowLoop, 3, NoSat },
    { 0x1C, "ret", kFlow, FormPlain, 0, 0, ControlNone, 0, OperandsPlain, MaskAny, FlowRet, 1, NoSat },
    { 0x1D, "endloop", kFlow, FormPlain, 0, 0, ControlNone, 0, OperandsPlain, MaskAny, FlowEndloop, 2, NoSat },
    { 0x1E, "label", kFlow, FormPlain, 0, 1, ControlNone, 0, OperandsCall, MaskAny, FlowLabel, 0, NoSat },
    { 0x1F, "dcl", kAll, FormDcl, 0, 0, ControlNone, 0, OperandsPlain, MaskAny, FlowDeclaration, 0, NoSat },
    { 0x20, "pow", kVs2 | kPs, FormPlain, 1, 2, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 3, Sat },
    { 0x21, "crs", kVs2 | kPs, FormPlain, 1, 2, ControlNone, 0, OperandsPlain, MaskNoW, FlowNone, 2, Sat },
    { 0x22, "sgn", kVs20, FormPlain, 1, 3, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 3, Sat },
    { 0x22, "sgn", kVs30, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 3, Sat },
    { 0x23, "abs", kVs2 | kPs, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x24, "nrm", kVs2 | kPs, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 3, Sat },
    { 0x25, "sincos", kVs20 | kPs20, FormPlain, 1, 3, ControlNone, 0, OperandsPlain, MaskSinCos, FlowNone, 8, NoSat },
    { 0x25, "sincos", kModel3, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskSinCos, FlowNone, 8, NoSat },
    { 0x26, "rep", kFlow, FormPlain, 0, 1, ControlNone, 0, OperandsRep, MaskAny, FlowRep, 3, NoSat },
    { 0x27, "endrep", kFlow, FormPlain, 0, 0, ControlNone, 0, OperandsPlain, MaskAny, FlowEndrep, 2, NoSat },
    { 0x28, "if", kFlow, FormPlain, 0, 1, ControlNone, 0, OperandsIf, MaskAny, FlowIf, 3, NoSat },
    { 0x29, "ifc", kModel3, FormPlain, 0, 2, ControlComparison, 0, OperandsPlain, MaskAny, FlowIfc, 3, NoSat },
    { 0x2A, "else", kFlow, FormPlain, 0, 0, ControlNone, 0, OperandsPlain, MaskAny, FlowElse, 1, NoSat },
    { 0x2B, "endif", kFlow, FormPlain, 0, 0, ControlNone, 0, OperandsPlain, MaskAny, FlowEndif, 1, NoSat },
    { 0x2C, "break", kModel3, FormPlain, 0, 0, ControlNone, 0, OperandsPlain, MaskAny, FlowBreak, 1, NoSat },
    { 0x2D, "breakc", kModel3, FormPlain, 0, 2, ControlComparison, 0, OperandsPlain, MaskAny, FlowBreak, 3, NoSat },
    { 0x2E, "mova", kVs2, FormPlain, 1, 1, ControlNone, 0, OperandsMova, MaskAny, FlowNone, 1, NoSat },
    { 0x2F, "defb", kVs2 | kPs30, FormDefb, 0, 0, ControlNone, 0, OperandsPlain, MaskAny, FlowDeclaration, 0, NoSat },
    { 0x30, "defi", kVs2 | kPs30, FormDefi, 0, 0, ControlNone, 0, OperandsPlain, MaskAny, FlowDeclaration, 0, NoSat },
    { 0x41, "texkill", kPs, FormTexkill, 0, 0, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1 | T, NoSat },
    { 0x42, "texld", kPs20, FormPlain, 1, 2, ControlTexld, 0, OperandsTexture2, MaskAny, FlowNone, 1 | T, NoSat },
    { 0x42, "texld", kPs30, FormPlain, 1, 2, ControlTexld, 0, OperandsTexture, MaskAny, FlowNone, 1, NoSat },
    { 0x4E, "expp", kVs, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x4F, "logp", kVs, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x51, "def", kAll, FormDef, 0, 0, ControlNone, 0, OperandsPlain, MaskAny, FlowDeclaration, 0, NoSat },
    { 0x58, "cmp", kPs, FormPlain, 1, 3, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 1, Sat },
    { 0x5A, "dp2add", kPs, FormPlain, 1, 3, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 2, Sat },
    { 0x5B, "dsx", kPs30, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 2, Sat },
    { 0x5C, "dsy", kPs30, FormPlain, 1, 1, ControlNone, 0, OperandsPlain, MaskAny, FlowNone, 2, Sat },
    { 0x5D, "texldd", kPs30, FormPlain, 1, 4, ControlNone, 0, OperandsTexture, MaskAny, FlowNone, 3, NoSat },
    { 0x5E, "setp", kModel3, FormPlain, 1, 2, ControlComparison, 0, OperandsSetp, MaskAny, FlowNone, 1, NoSat },
    { 0x5F, "texldl", kModel3, FormPlain, 1, 2, ControlNone, 0, OperandsTexture, MaskAny, FlowNone, 2, NoSat },
    { 0x60, "breakp", kModel3, FormPlain, 0, 1, ControlNone, 0, OperandsBreakp, MaskAny, FlowBreak, 3, NoSat },
};

enum Use : uint8_t {
    R = 1,  // read as a source
    W = 2,  // written as a destination
    D = 4,  // declared by dcl, and read or written only once declared
};

// What a declaration's usage token may say of the register it declares.
enum Declares : uint8_t {
    DclNone,
    DclPlain,         // nothing: no usage, no index (ps_2_0 inputs, vPos, vFace)
    DclUsage,         // a usage (0 to 13) and its index
    DclInterpolated,  // a usage and index, but not position or positiont, which no pixel gets
    DclSampler,       // a texture type: 2D, cube or volume
};

struct Registers {
    uint16_t count;
    uint8_t use;
    uint8_t declares;
};

// The registers of each kind that each profile has, in kProfiles' order. The device keeps
// several in bit maps of 32 (labels among them): no count goes past 32 but the constants'.
struct RegisterKind {
    uint8_t kind;
    const char* vertexName;
    const char* pixelName;
    Registers in[kProfileCount];
};

const uint8_t U = DclUsage;
const uint8_t P = DclPlain;
const uint8_t I = DclInterpolated;
const uint8_t S = DclSampler;
const RegisterKind kRegisterKinds[] = {
    //                                vs_1_1             vs_2_0             vs_3_0             ps_2_0             ps_3_0
    { kTemp, "r", "r", {              { 12, R | W, 0 },  { 12, R | W, 0 },  { 32, R | W, 0 },  { 12, R | W, 0 },  { 32, R | W, 0 } } },
    { kInput, "v", "v", {             { 16, R | D, U },  { 16, R | D, U },  { 16, R | D, U },  { 2, R | D, P },   { 10, R | D, I } } },
    { kConst, "c", "c", {             { 256, R, 0 },     { 256, R, 0 },     { 256, R, 0 },     { 32, R, 0 },      { 224, R, 0 } } },
    { kAddress, "a", "t", {           { 1, W, 0 },       { 1, W, 0 },       { 1, W, 0 },       { 8, R | D, P },   { 0, 0, 0 } } },
    // oPos, oFog, oPts
    { 4, "oRast", "", {               { 3, W, 0 },       { 3, W, 0 },       { 0, 0, 0 },       { 0, 0, 0 },       { 0, 0, 0 } } },
    { 5, "oD", "", {                  { 2, W, 0 },       { 2, W, 0 },       { 0, 0, 0 },       { 0, 0, 0 },       { 0, 0, 0 } } },
    { kOutput, "o", "", {             { 8, W, 0 },       { 8, W, 0 },       { 12, W | D, U },  { 0, 0, 0 },       { 0, 0, 0 } } },
    { kConstInt, "i", "i", {          { 0, 0, 0 },       { 16, R, 0 },      { 16, R, 0 },      { 0, 0, 0 },       { 16, R, 0 } } },
    { 8, "", "oC", {                  { 0, 0, 0 },       { 0, 0, 0 },       { 0, 0, 0 },       { 4, W, 0 },       { 4, W, 0 } } },
    { 9, "", "oDepth", {              { 0, 0, 0 },       { 0, 0, 0 },       { 0, 0, 0 },       { 1, W, 0 },       { 1, W, 0 } } },
    { kSampler, "s", "s", {           { 0, 0, 0 },       { 0, 0, 0 },       { 4, R | D, S },   { 16, R | D, S },  { 16, R | D, S } } },
    { kConstBool, "b", "b", {         { 0, 0, 0 },       { 16, R, 0 },      { 16, R, 0 },      { 0, 0, 0 },       { 16, R, 0 } } },
    { kLoop, "aL", "aL", {            { 0, 0, 0 },       { 1, R, 0 },       { 1, R, 0 },       { 0, 0, 0 },       { 1, R, 0 } } },
    // vPos, vFace
    { kMisc, "", "misc", {            { 0, 0, 0 },       { 0, 0, 0 },       { 0, 0, 0 },       { 0, 0, 0 },       { 2, R | D, P } } },
    { kLabel, "l", "l", {             { 0, 0, 0 },       { 16, R, 0 },      { 16, R, 0 },      { 0, 0, 0 },       { 16, R, 0 } } },
    { kPredicate, "p", "p", {         { 0, 0, 0 },       { 0, 0, 0 },       { 1, R | W, 0 },   { 0, 0, 0 },       { 1, R | W, 0 } } },
};

const char* const kUsageNames[] = { "position", "blendweight", "blendindices", "normal", "psize", "texcoord",
                                    "tangent", "binormal", "tessfactor", "positiont", "color", "fog", "depth",
                                    "sample" };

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
const int kMaxBlocks = 4 + 24 + 24;  // loops and reps, static and dynamic ifs, at most
const int kLabels = 16;
const int kMain = kLabels;  // the main program, among the functions
const int kNone = -1;       // between a function's ret and the next label
const int kRecursive = 1000;  // a call depth no profile has

class CodeCheck {
public:
    CodeCheck(const uint8_t* code, size_t size)
        : m_code(code), m_count(size / 4), m_size(size), m_profile(nullptr), m_column(0), m_opcode(nullptr), m_at(0),
          m_slotCount(0), m_slots(), m_declared(), m_samplerTypes(), m_ran(false), m_slotsTaken(0),
          m_textureSlotsTaken(0), m_blockCount(0), m_blocks(), m_loops(0), m_staticIfs(0), m_dynamicIfs(0),
          m_staticFlow(0), m_mainEnded(false), m_function(kMain), m_labels(0), m_calls(), m_firstCall(),
          m_firstCaller()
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
    const Registers* RegistersOf(uint8_t kind) const;
    bool Register(uint32_t token, uint8_t use, uint32_t rows);
    bool Address(const Slot& slot, bool destination);
    bool Destination(const Slot& slot, uint8_t use);
    bool Source(const Slot& slot, uint32_t rows);
    bool Predicate(const Slot& slot);
    bool Declaration(const Slot& usage, const Slot& declared);
    bool Definition(const Slot& defined);
    bool Usage(uint32_t usage, uint32_t token);
    // The rules of the shader model, once an instruction's parameters read soundly.
    bool Rules();
    bool Slots();
    bool OperandKind(const Slot& slot, uint32_t kinds);
    bool Declared(const Slot& slot);
    bool Plain(const Slot& slot);
    bool WriteMask(const Slot& slot);
    bool Modifiers(const Slot& slot);
    bool Order();
    bool FlowControl();
    bool Open(uint8_t flow, bool dynamic);
    bool Close(uint8_t opens, const char* what);
    bool Function();
    bool Finish();
    int CallDepth(int function, int* depths, bool* onPath) const;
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
    // What the code has declared: a bit for each register number, by kind.
    uint32_t m_declared[32];
    uint8_t m_samplerTypes[16];
    bool m_ran;  // an instruction that runs has been met: declarations come before
    uint32_t m_slotsTaken;
    uint32_t m_textureSlotsTaken;
    // Open ifs, loops and reps, innermost last; the limits bound their count.
    struct Block {
        uint8_t flow;  // FlowIf, FlowLoop or FlowRep
        bool dynamic;
        bool otherwise;  // its else has been met
    };
    int m_blockCount;
    Block m_blocks[kMaxBlocks];
    int m_loops;
    int m_staticIfs;
    int m_dynamicIfs;
    int m_staticFlow;
    bool m_mainEnded;  // the main program's ret has been met
    int m_function;    // the label of the subroutine being read, or kMain, or kNone after its ret
    uint32_t m_labels;  // the labels defined, a bit each
    uint32_t m_calls[kLabels + 1];  // by function (kMain last): the labels it calls
    size_t m_firstCall[kLabels];    // where each label is first called
    const char* m_firstCaller[kLabels];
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
    return Finish();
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
    if (!Lay(token, &end) || !Parameters() || !Rules()) {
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

const Registers* CodeCheck::RegistersOf(uint8_t kind) const
{
    for (const RegisterKind& k : kRegisterKinds) {
        if (k.kind == kind && k.in[m_column].count > 0) {
            return &k.in[m_column];
        }
    }
    return nullptr;
}

bool CodeCheck::Register(uint32_t token, uint8_t use, uint32_t rows)
{
    const uint8_t kind = KindOf(token);
    const Registers* found = RegistersOf(kind);
    if (!found) {
        return Fail(Where() + " names a register of kind " + std::to_string(kind) + ", which " + m_profile->name +
                    " does not have");
    }
    const Registers& r = *found;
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
    return Usage(u, token);
}

bool CodeCheck::Definition(const Slot& defined)
{
    uint32_t token = Token(defined.at);
    if (!ParameterToken(token)) {
        return false;
    }
    uint8_t kind = m_opcode->form == FormDef ? kConst : m_opcode->form == FormDefi ? kConstInt : kConstBool;
    if (KindOf(token) != kind || Relative(token) || (token & 0x0FF00000)) {
        return Fail(Where() + " defines " + Name(token) + ", which is no constant it can define");
    }
    if (((token >> 16) & 0xF) != 0xF) {
        return Fail(Where() + " defines " + Name(token) + " with a write mask, where it defines all four components");
    }
    return Register(token, R, 0);
}

// What the usage token says of the register it declares, by the profile's register table;
// then the register is declared, and a sampler has its texture type.
bool CodeCheck::Usage(uint32_t usage, uint32_t token)
{
    const uint8_t kind = KindOf(token);
    const uint32_t number = NumberOf(token);
    const Registers* r = RegistersOf(kind);
    const uint32_t what = usage & 0x1F;
    const uint32_t index = (usage >> 16) & 0xF;
    bool sound = true;
    if (r->declares == DclPlain) {
        sound = what == 0 && index == 0;
    } else if (r->declares == DclInterpolated) {
        sound = what != 0 && what != 9;
    }
    if (!sound) {
        std::string as = kUsageNames[what] + (index ? std::to_string(index) : std::string());
        return Fail(Where() + " declares " + Name(token) + " as " + as + ", which " + m_profile->name + " cannot");
    }
    m_declared[kind] |= 1u << number;
    if (kind == kSampler) {
        m_samplerTypes[number] = static_cast<uint8_t>((usage >> 27) & 0xF);
    }
    return true;
}

// The rules an instruction keeps beyond reading soundly: its slots, where it stands, the
// kinds of register each operand names, declarations before use, write masks, modifiers and
// flow control.
bool CodeCheck::Rules()
{
    if (!Slots() || !Order()) {
        return false;
    }
    const OperandKinds& kinds = kOperandKinds[m_opcode->operands];
    int sources = 0;
    for (int i = 0; i < m_slotCount; ++i) {
        const Slot& slot = m_slots[i];
        bool ok = true;
        switch (slot.role) {
        case RoleDestination:
            ok = OperandKind(slot, kinds.destination) && Declared(slot) && WriteMask(slot) && Modifiers(slot);
            break;
        case RoleRead:
            ok = OperandKind(slot, 1u << kTemp | 1u << kInput | 1u << kAddress) && Declared(slot) &&
                 WriteMask(slot) && Modifiers(slot);
            break;
        case RoleSource:
            ok = OperandKind(slot, kinds.sources[sources < 2 ? sources : 2]) && Declared(slot) && Plain(slot);
            ++sources;
            break;
        case RoleDeclared:
            ok = WriteMask(slot) && Modifiers(slot);
            break;
        default:
            break;
        }
        if (!ok) {
            return false;
        }
    }
    return FlowControl();
}

// ps_2_0 counts texture instructions apart; every other profile counts them with the rest.
bool CodeCheck::Slots()
{
    const Limits& limits = m_profile->limits;
    const uint32_t slots = m_opcode->slots & ~T;
    if (limits.textureSlots && (m_opcode->slots & T)) {
        m_textureSlotsTaken += slots;
        if (m_textureSlotsTaken > limits.textureSlots) {
            return Fail(Where() + " is past the " + std::to_string(limits.textureSlots) + " texture slots of " +
                        m_profile->name);
        }
        return true;
    }
    m_slotsTaken += slots;
    if (m_slotsTaken > limits.slots) {
        const char* kind = limits.textureSlots ? " arithmetic" : " instruction";
        return Fail(Where() + " is past the " + std::to_string(limits.slots) + kind + " slots of " + m_profile->name);
    }
    return true;
}

// Declarations come before every instruction that runs.
bool CodeCheck::Order()
{
    if (m_opcode->flow != FlowDeclaration) {
        m_ran = true;
        return true;
    }
    if (m_opcode->form == FormDcl && m_ran) {
        return Fail(Where() + " comes after an instruction that runs, where every declaration comes first");
    }
    return true;
}

bool CodeCheck::OperandKind(const Slot& slot, uint32_t kinds)
{
    const uint32_t token = Token(slot.at);
    if (kinds & (1u << KindOf(token))) {
        return true;
    }
    if (kinds == 1u << kSampler) {
        return Fail(Where() + " samples " + Name(token) + ", which is no sampler");
    }
    const char* verb = slot.role == RoleDestination ? " writes " : " reads ";
    return Fail(Where() + verb + Name(token) + ", which it cannot " + (slot.role == RoleDestination ? "write" : "read"));
}

// A sampler, a label, a loop counter or a constant that flow control reads takes no source
// modifier.
bool CodeCheck::Plain(const Slot& slot)
{
    const uint32_t token = Token(slot.at);
    if ((kValues & (1u << KindOf(token))) || ((token >> 24) & 0xF) == 0) {
        return true;
    }
    return Fail(Where() + " reads " + Name(token) + " with a source modifier, which it cannot take");
}

// A register of a kind the profile declares is read or written only once declared.
bool CodeCheck::Declared(const Slot& slot)
{
    const uint32_t token = Token(slot.at);
    const uint8_t kind = KindOf(token);
    if (!(RegistersOf(kind)->use & D) || (m_declared[kind] & (1u << NumberOf(token)))) {
        return true;
    }
    const char* verb = kind == kSampler ? " samples " : slot.role == RoleDestination ? " writes " : " reads ";
    return Fail(Where() + verb + Name(token) + ", which the code does not declare");
}

bool CodeCheck::WriteMask(const Slot& slot)
{
    const uint32_t token = Token(slot.at);
    const uint32_t mask = (token >> 16) & 0xF;
    if (mask == 0) {
        return Fail(Where() + " writes " + Name(token) + " with write mask 0");
    }
    bool takes = true;
    if (slot.role == RoleDestination) {
        switch (m_opcode->mask) {
        case MaskXY:
            takes = mask == 0x3;
            break;
        case MaskXYZ:
            takes = mask == 0x7;
            break;
        case MaskXYZW:
            takes = mask == 0xF;
            break;
        case MaskSinCos:
            takes = (mask & ~0x3u) == 0;
            break;
        case MaskNoW:
            takes = (mask & 0x8) == 0;
            break;
        default:
            break;
        }
    }
    if (!takes) {
        std::string components;
        for (int c = 0; c < 4; ++c) {
            if (mask & (1u << c)) {
                components += "xyzw"[c];
            }
        }
        return Fail(Where() + " writes " + Name(token) + "." + components + ", a write mask it does not take");
    }
    return true;
}

// Saturate, partial precision and centroid, as far as the profile takes them; saturate
// only on the instructions that can, centroid only on declarations and texture reads.
bool CodeCheck::Modifiers(const Slot& slot)
{
    const uint32_t modifiers = Token(slot.at) & (kSaturate | kPartialPrecision | kCentroid);
    const uint32_t refused = modifiers & ~m_profile->limits.destinationModifiers;
    if (refused) {
        const char* name = (refused & kSaturate) ? "_sat" : (refused & kPartialPrecision) ? "_pp" : "_centroid";
        return Fail(Where() + " has the modifier " + name + ", which " + m_profile->name + " does not take");
    }
    if ((modifiers & kSaturate) && !m_opcode->saturates) {
        return Fail(Where() + " has the modifier _sat, which it does not take");
    }
    const bool texture = m_opcode->operands == OperandsTexture || m_opcode->operands == OperandsTexture2;
    if ((modifiers & kCentroid) && m_opcode->form != FormDcl && !texture) {
        return Fail(Where() + " has the modifier _centroid, which only declarations and texture reads take");
    }
    return true;
}

// Blocks open and close in order and nest within the profile's depths; breaks lie in a
// loop; the main program ends with its ret, and subroutines follow it, each a label,
// its code and its ret.
bool CodeCheck::FlowControl()
{
    const uint8_t flow = m_opcode->flow;
    if (m_function == kNone && flow != FlowLabel) {
        return Fail(Where() + " lies after a ret, outside every subroutine");
    }
    const Limits& limits = m_profile->limits;
    bool counted = false;  // a static flow instruction
    switch (flow) {
    case FlowIf: {
        const bool dynamic = KindOf(Token(m_slots[0].at)) == kPredicate;
        counted = !dynamic;
        if (!Open(FlowIf, dynamic)) {
            return false;
        }
        break;
    }
    case FlowIfc:
        if (!Open(FlowIf, true)) {
            return false;
        }
        break;
    case FlowElse: {
        Block* top = m_blockCount ? &m_blocks[m_blockCount - 1] : nullptr;
        if (!top || top->flow != FlowIf) {
            return Fail(Where() + " has no if open");
        }
        if (top->otherwise) {
            return Fail(Where() + " follows the else of its if");
        }
        top->otherwise = true;
        counted = !top->dynamic;
        break;
    }
    case FlowEndif:
        return Close(FlowIf, "if");
    case FlowLoop:
    case FlowRep:
        counted = true;
        if (!Open(flow, false)) {
            return false;
        }
        break;
    case FlowEndloop:
        return Close(FlowLoop, "loop");
    case FlowEndrep:
        return Close(FlowRep, "rep");
    case FlowBreak:
        if (m_loops == 0) {
            return Fail(Where() + " lies outside every loop and rep");
        }
        break;
    case FlowCall: {
        const uint32_t label = NumberOf(Token(m_slots[0].at));
        counted = m_opcode->sources == 1 || KindOf(Token(m_slots[1].at)) != kPredicate;
        m_calls[m_function] |= 1u << label;
        if (!m_firstCaller[label]) {
            m_firstCall[label] = m_at;
            m_firstCaller[label] = m_opcode->name;
        }
        break;
    }
    case FlowRet:
        if (m_blockCount > 0) {
            return Fail(Where() + " returns from inside an if, a loop or a rep");
        }
        m_mainEnded = true;
        m_function = kNone;
        break;
    case FlowLabel:
        return Function();
    default:
        break;
    }
    if (counted && limits.staticFlow && ++m_staticFlow > limits.staticFlow) {
        return Fail(Where() + " is past the " + std::to_string(limits.staticFlow) + " static flow instructions of " +
                    m_profile->name);
    }
    return true;
}

bool CodeCheck::Open(uint8_t flow, bool dynamic)
{
    const Limits& limits = m_profile->limits;
    const bool loop = flow != FlowIf;
    int* depth = loop ? &m_loops : dynamic ? &m_dynamicIfs : &m_staticIfs;
    const int limit = loop ? limits.loopDepth : dynamic ? limits.dynamicIfDepth : limits.staticIfDepth;
    if (*depth + 1 > limit) {
        const char* what = loop ? "loops and reps" : dynamic ? "dynamic ifs" : "static ifs";
        return Fail(Where() + " nests " + what + " " + std::to_string(*depth + 1) + " deep, past the " +
                    std::to_string(limit) + " of " + m_profile->name);
    }
    ++*depth;
    m_blocks[m_blockCount++] = Block{ flow, dynamic, false };
    return true;
}

bool CodeCheck::Close(uint8_t opens, const char* what)
{
    if (m_blockCount == 0 || m_blocks[m_blockCount - 1].flow != opens) {
        return Fail(Where() + " closes no open " + what);
    }
    const Block& top = m_blocks[--m_blockCount];
    --*(top.flow != FlowIf ? &m_loops : top.dynamic ? &m_dynamicIfs : &m_staticIfs);
    return true;
}

// A label starts a subroutine: after the main program's ret or another subroutine's.
bool CodeCheck::Function()
{
    const uint32_t label = NumberOf(Token(m_slots[0].at));
    if (!m_mainEnded) {
        return Fail(Where() + " starts a subroutine before the main program's ret");
    }
    if (m_function != kNone) {
        return Fail(Where() + " starts a subroutine inside l" + std::to_string(m_function) + ", before its ret");
    }
    if (m_labels & (1u << label)) {
        return Fail(Where() + " defines l" + std::to_string(label) + " a second time");
    }
    m_labels |= 1u << label;
    m_function = static_cast<int>(label);
    return true;
}

// How deep calls nest below a function (0 when it calls none); kRecursive when a chain of
// calls comes back to a function on it.
int CodeCheck::CallDepth(int function, int* depths, bool* onPath) const
{
    if (onPath[function]) {
        return kRecursive;
    }
    if (depths[function] >= 0) {
        return depths[function];
    }
    onPath[function] = true;
    int deepest = 0;
    for (int label = 0; label < kLabels; ++label) {
        if (m_calls[function] & (1u << label)) {
            int below = CallDepth(label, depths, onPath);
            deepest = std::max(deepest, below >= kRecursive ? kRecursive : below + 1);
        }
    }
    onPath[function] = false;
    depths[function] = deepest;
    return deepest;
}

// What only the whole code shows: every block closed, every subroutine returned from, every
// label called defined, and calls nested within the profile's depth.
bool CodeCheck::Finish()
{
    const std::string code = std::string(m_profile->name) + " code";
    if (m_blockCount > 0) {
        const uint8_t flow = m_blocks[m_blockCount - 1].flow;
        return Fail(code + " ends with " + (flow == FlowIf ? "an if" : flow == FlowLoop ? "a loop" : "a rep") +
                    " open");
    }
    if (m_function >= 0 && m_function != kMain) {
        return Fail(code + " ends inside subroutine l" + std::to_string(m_function) + ", before its ret");
    }
    for (int label = 0; label < kLabels; ++label) {
        if (m_firstCaller[label] && !(m_labels & (1u << label))) {
            return Fail(code + ": the instruction '" + m_firstCaller[label] + "' at token " +
                        std::to_string(m_firstCall[label]) + " calls l" + std::to_string(label) +
                        ", which the code does not define");
        }
    }
    int depths[kLabels + 1];
    bool onPath[kLabels + 1] = {};
    std::fill(depths, depths + kLabels + 1, -1);
    const int limit = m_profile->limits.callDepth;
    for (int function = 0; function <= kMain; ++function) {
        if (function != kMain && !(m_labels & (1u << function))) {
            continue;
        }
        const int depth = CallDepth(function, depths, onPath) + (function == kMain ? 0 : 1);
        if (depth >= kRecursive) {
            return Fail(code + ": subroutine l" + std::to_string(function) + " calls itself, directly or through others");
        }
        if (depth > limit) {
            return Fail(code + " nests calls " + std::to_string(depth) + " deep, past the " + std::to_string(limit) +
                        " of " + m_profile->name);
        }
    }
    return true;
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
