/*
 * Checks a compiled effect file: its parameters, techniques with their passes and states, string
 * and texture contents, and the shaders and sampler textures its resources give, without touching
 * the device. After an 8-byte header (tag, then the table's offset), the names, types and values
 * sit in a data region that offsets count into, and the table after it is read word by word
 * through m_at. Parameters and pass states claim object ids in m_objects, and the states that need
 * a resource are keyed in m_needs. Object contents and resources then fill those ids through
 * m_filled, and Run finally requires every id to be both claimed and filled. Shader code gets its
 * token walk and constant table checked here and its instructions checked by MirqCheckShaderCode.
 */
#include "MirqShaderFile.h"

#include "MirqShaderCode.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace {

const uint32_t kTag = 0xFEFF0901;
const size_t kDataStart = 8;  // offsets in the file count from here
// Stands in a StateKey for the component a state does not have: the technique of a sampler state,
// or the element of a pass state.
const uint32_t kNoIndex = 0xFFFFFFFF;

// Parameter types and classes of the format; a shader's constant table uses the same classes.
const uint32_t kTypeBool = 1;
const uint32_t kTypeFloat = 3;
const uint32_t kTypeString = 4;
const uint32_t kTypeTexture = 5;
const uint32_t kTypeTextureCube = 9;
const uint32_t kTypeSampler = 10;
const uint32_t kTypeSamplerCube = 14;
const uint32_t kTypePixelShader = 15;
const uint32_t kTypeVertexShader = 16;
const uint32_t kClassScalar = 0;
const uint32_t kClassVector = 1;
const uint32_t kClassMatrixColumns = 3;
const uint32_t kClassObject = 4;

// The states the build writes: render states, the two shaders, sampler states. The effect
// runtime looks every operation up in a table of its own, and takes a light's or a texture
// stage's index as it stands.
const uint32_t kLastRenderState = 102;
const uint32_t kVertexShaderState = 146;
const uint32_t kPixelShaderState = 147;
const uint32_t kSamplerTextureState = 164;
const uint32_t kLastSamplerState = 177;
// The index word every sampler state must carry; pass states must carry 0 instead.
const uint32_t kSamplerStateIndex = 0x100;

// Usage word of a resource: code for a shader state (0), or a parameter name for a sampler's
// texture (1).
const uint32_t kUsageShader = 0;
const uint32_t kUsageParameter = 1;

// Shader code.
const uint32_t kEndToken = 0x0000FFFF;
const uint32_t kCommentOpcode = 0xFFFE;
const uint32_t kConstantTableTag = 0x42415443;  // "CTAB"
const uint32_t kPreshaderTag = 0x53455250;      // "PRES"
// Sizes in bytes: the constant table header (its first word must equal this), one constant record,
// and one constant type record.
const size_t kConstantTableHeader = 28;
const size_t kConstantInfo = 20;
const size_t kConstantType = 16;
// Highest register set a constant record may name; Half(c + 4) above it is rejected.
const uint16_t kLastRegisterSet = 3;

// Types 1 to 3, from bool to float, are the only ones a scalar, vector or matrix class may have.
bool IsNumeric(uint32_t type)
{
    return type >= kTypeBool && type <= kTypeFloat;
}

bool IsTexture(uint32_t type)
{
    return type >= kTypeTexture && type <= kTypeTextureCube;
}

bool IsSampler(uint32_t type)
{
    return type >= kTypeSampler && type <= kTypeSamplerCube;
}

// Reads through memcpy, so the offset needs no alignment; constant table offsets are not checked
// for it. Bytes come in host order.
uint32_t Word(const uint8_t* at)
{
    uint32_t w;
    std::memcpy(&w, at, 4);
    return w;
}

uint16_t Half(const uint8_t* at)
{
    uint16_t h;
    std::memcpy(&h, at, 2);
    return h;
}

// What each object id was claimed for; stored as a byte in m_objects, ObjectUnused meaning no
// value has claimed it yet.
enum ObjectKind : uint8_t {
    ObjectUnused,
    ObjectString,
    ObjectTexture,
    ObjectVertexShader,
    ObjectPixelShader,
    ObjectReference,  // a sampler's texture, named by a resource
};

// A type record as ReadType decodes it; rows and columns are set only for the number classes, and
// elements 0 means no array.
struct Type {
    uint32_t type = 0;
    uint32_t cls = 0;
    uint32_t elements = 0;
    uint32_t rows = 0;
    uint32_t columns = 0;
    std::string name;
};

// Where a resource goes: technique (or none, for a sampler), pass or parameter, element, state.
using StateKey = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;

class Checker {
public:
    // m_at and m_dataSize are set only by Run, so Run must come before anything else.
    Checker(const uint8_t* data, size_t size) : m_data(data), m_size(size), m_dataSize(0), m_at(0), m_shaders(0) {}

    bool Run();
    const std::string& Why() const { return m_why; }

private:
    // Keeps the first reason only, so a caller that adds its own Fail after a nested one still
    // reports the innermost cause.
    bool Fail(const std::string& why)
    {
        if (m_why.empty()) {
            m_why = why;
        }
        return false;
    }
    // A range of the names, types and values, by its offset; word aligned.
    bool InData(uint64_t offset, uint64_t bytes) const { return offset % 4 == 0 && offset + bytes <= m_dataSize; }
    // Only valid after InData has passed for the same range.
    uint32_t DataWord(uint64_t offset) const { return Word(m_data + kDataStart + offset); }
    bool Next(uint32_t* word, const char* what);
    bool Bytes(const char* what, uint32_t* size, size_t* at);

    bool Name(uint32_t offset, bool required, const char* what, std::string* name);
    bool ReadType(uint32_t offset, const char* what, Type* type);
    bool UseObjects(uint64_t offset, uint32_t count, ObjectKind kind, uint32_t* first);
    bool Parameter(uint32_t index);
    bool SamplerStates(uint64_t offset, uint32_t elements, uint32_t parameter);
    bool State(bool sampler, const uint32_t words[4], const StateKey& key);
    bool Annotations(uint32_t count);
    bool Technique(uint32_t index);
    bool Objects(uint32_t count);
    bool Resources(uint32_t count);
    bool ShaderCode(const uint8_t* code, uint32_t size, bool vertex);
    bool Comment(const uint8_t* words, uint32_t count);
    bool ConstantTable(const uint8_t* table, size_t size);
    bool ConstantString(const uint8_t* table, size_t size, uint32_t offset);

    const uint8_t* m_data;
    size_t m_size;
    uint64_t m_dataSize;  // the names, types and values: from kDataStart up to the table
    size_t m_at;          // the next word of the table
    std::vector<uint8_t> m_objects;  // ObjectKind by object id
    std::vector<bool> m_filled;      // its contents were given
    std::map<std::string, uint32_t> m_parameterTypes;  // by name
    std::map<StateKey, uint32_t> m_needs;  // the object of each state that a resource fills
    uint32_t m_shaders;
    std::string m_why;
};

// Advances m_at by one word; the size check is written as a subtraction so it cannot wrap past the
// end of the buffer.
bool Checker::Next(uint32_t* word, const char* what)
{
    if (m_size - m_at < 4) {
        return Fail(std::string(what) + " is past the end of the file");
    }
    *word = Word(m_data + m_at);
    m_at += 4;
    return true;
}

// A size, then that many bytes padded to a word, in the table.
bool Checker::Bytes(const char* what, uint32_t* size, size_t* at)
{
    if (!Next(size, what)) {
        return false;
    }
    // Rounds the size up to whole words in 64 bits, so a size near 0xFFFFFFFF cannot wrap: 5 gives
    // 8, 8 stays 8.
    uint64_t padded = (static_cast<uint64_t>(*size) + 3) & ~static_cast<uint64_t>(3);
    if (padded > m_size - m_at) {
        return Fail(std::string(what) + " runs past the end of the file");
    }
    *at = m_at;
    m_at += static_cast<size_t>(padded);
    return true;
}

// A name is a byte count and then that many bytes, the count including the terminating zero;
// offsets must be word aligned inside the data region.
bool Checker::Name(uint32_t offset, bool required, const char* what, std::string* name)
{
    if (!InData(offset, 4)) {
        return Fail(std::string(what) + " is outside the file's data");
    }
    uint32_t size = DataWord(offset);
    name->clear();
    if (size > 0) {
        if (!InData(offset + 4ull, size)) {
            return Fail(std::string(what) + " runs past the file's data");
        }
        const char* text = reinterpret_cast<const char*>(m_data + kDataStart + offset + 4);
        // The last counted byte must be zero, so assign below stops inside the range; for example
        // "brick" needs a size of 6.
        if (text[size - 1] != 0) {
            return Fail(std::string(what) + " has no end");
        }
        // An earlier zero byte shortens the name, and the remaining bytes are skipped.
        name->assign(text);
    }
    if (required && name->empty()) {
        return Fail(std::string(what) + " is empty");
    }
    return true;
}

// Layout: type, class, name offset, semantic offset, element count, and for number classes two
// more words giving the shape. The semantic is checked but not kept.
bool Checker::ReadType(uint32_t offset, const char* what, Type* type)
{
    if (!InData(offset, 20)) {
        return Fail(std::string(what) + " is outside the file's data");
    }
    type->type = DataWord(offset);
    type->cls = DataWord(offset + 4ull);
    type->elements = DataWord(offset + 16ull);
    std::string semantic;
    if (!Name(DataWord(offset + 8ull), false, "a name", &type->name) ||
        !Name(DataWord(offset + 12ull), false, "a semantic", &semantic)) {
        return false;
    }
    // Scalar, vector and both matrix classes are all at or below kClassMatrixColumns and take the
    // number path.
    if (type->cls <= kClassMatrixColumns) {
        if (!IsNumeric(type->type) || !InData(offset + 20ull, 8)) {
            return Fail(std::string(what) + " is no number type");
        }
        uint32_t first = DataWord(offset + 20ull);
        uint32_t second = DataWord(offset + 24ull);
        // For a vector the first word is its column count: first 4 and second 1 gives a 1×4
        // vector, while first 1 and second 4 fails the rule that a vector has one row.
        type->rows = type->cls == kClassVector ? second : first;
        type->columns = type->cls == kClassVector ? first : second;
        bool shape = type->rows >= 1 && type->rows <= 4 && type->columns >= 1 && type->columns <= 4 &&
                     (type->cls != kClassScalar || (type->rows == 1 && type->columns == 1)) &&
                     (type->cls != kClassVector || type->rows == 1);
        if (!shape) {
            return Fail(std::string(what) + " has rows and columns its class cannot have");
        }
        return true;
    }
    // Object classes may only be string, texture, sampler or shader types, 4 through 16.
    if (type->cls != kClassObject || type->type < kTypeString || type->type > kTypeVertexShader) {
        return Fail(std::string(what) + " is not one the effect build writes");
    }
    return true;
}

// Object ids, one a word, each used by no other value.
bool Checker::UseObjects(uint64_t offset, uint32_t count, ObjectKind kind, uint32_t* first)
{
    // Multiplies in 64 bits, so a large count cannot wrap the range check.
    if (!InData(offset, 4ull * count)) {
        return Fail("object ids are outside the file's data");
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = DataWord(offset + 4ull * i);
        // Id 0 is reserved and never claimable, and ids must be below the count from the header.
        if (id == 0 || id >= m_objects.size()) {
            return Fail("object id " + std::to_string(id) + " is outside the objects' count");
        }
        // Each id belongs to one value only; a second claim fails, which is what lets m_filled tie
        // each content or resource to exactly one use.
        if (m_objects[id] != ObjectUnused) {
            return Fail("object " + std::to_string(id) + " is used twice");
        }
        m_objects[id] = kind;
        if (first && i == 0) {
            *first = id;
        }
    }
    return true;
}

// The table holds four words per parameter: type offset, value offset, flags and annotation count.
// The annotations follow in the table.
bool Checker::Parameter(uint32_t index)
{
    uint32_t typeOffset, valueOffset, flags, annotations;
    if (!Next(&typeOffset, "a parameter") || !Next(&valueOffset, "a parameter") || !Next(&flags, "a parameter") ||
        !Next(&annotations, "a parameter")) {
        return false;
    }
    // Only flags 0 and 1 are accepted.
    if (flags > 1) {
        return Fail("a parameter's flags are not the build's");
    }
    Type type;
    if (!ReadType(typeOffset, "a parameter's type", &type)) {
        return false;
    }
    if (type.name.empty()) {
        return Fail("a parameter has no name");
    }
    // Records name to type for Resources, which looks up the texture a sampler names; every
    // parameter comes before any resource, so the map is complete by then.
    if (!m_parameterTypes.emplace(type.name, type.type).second) {
        return Fail("parameter '" + type.name + "' is there twice");
    }
    // A non-array value still takes one element: a 4×4 float matrix array of 3 needs 4·4·4·3 = 192
    // bytes of data.
    uint32_t count = type.elements ? type.elements : 1;
    bool ok;
    if (type.cls != kClassObject) {
        ok = InData(valueOffset, 4ull * type.rows * type.columns * count) ||
             Fail("parameter '" + type.name + "' has its value outside the file's data");
    } else if (type.type == kTypeString) {
        ok = UseObjects(valueOffset, count, ObjectString, nullptr);
    } else if (IsTexture(type.type)) {
        ok = UseObjects(valueOffset, count, ObjectTexture, nullptr);
    } else if (IsSampler(type.type)) {
        // The parameter's index becomes the second component of each sampler state's key.
        ok = SamplerStates(valueOffset, count, index);
    } else {
        // Shader-typed parameters are rejected, so shaders reach the file only through pass
        // states.
        ok = Fail("parameter '" + type.name + "' is a shader");
    }
    return ok && Annotations(annotations);
}

// A state count and the states, for each element.
bool Checker::SamplerStates(uint64_t offset, uint32_t elements, uint32_t parameter)
{
    // The elements' state lists follow each other, so offset keeps moving across elements: one
    // element with 2 states takes 4 + 32 bytes.
    for (uint32_t e = 0; e < elements; ++e) {
        if (!InData(offset, 4)) {
            return Fail("a sampler's states are outside the file's data");
        }
        uint32_t count = DataWord(offset);
        offset += 4;
        if (!InData(offset, 16ull * count)) {
            return Fail("a sampler's states are outside the file's data");
        }
        for (uint32_t s = 0; s < count; ++s, offset += 16) {
            uint32_t words[4] = { DataWord(offset), DataWord(offset + 4), DataWord(offset + 8), DataWord(offset + 12) };
            // The key matches the resource words technique, parameter, element and state, with no
            // technique for a sampler.
            if (!State(true, words, StateKey(kNoIndex, parameter, e, s))) {
                return false;
            }
        }
    }
    return true;
}

// Operation, index, type offset and value offset.
bool Checker::State(bool sampler, const uint32_t words[4], const StateKey& key)
{
    // Four words: operation, index, type offset and value offset; the same layout serves sampler
    // and pass states.
    uint32_t operation = words[0];
    bool shader = !sampler && (operation == kVertexShaderState || operation == kPixelShaderState);
    bool texture = sampler && operation == kSamplerTextureState;
    // Sampler states take operations 164 to 177; pass states take render states 0 to 102 and the
    // two shader states, 146 and 147.
    bool known = sampler ? operation >= kSamplerTextureState && operation <= kLastSamplerState
                         : operation <= kLastRenderState || shader;
    if (!known) {
        return Fail("state " + std::to_string(operation) + " is not one the effect build writes");
    }
    // The index word is a fixed value the build writes: 0x100 for sampler states and 0 for pass
    // states.
    if (words[1] != (sampler ? kSamplerStateIndex : 0)) {
        return Fail("a state's index is not the build's");
    }
    Type type;
    if (!ReadType(words[2], "a state's type", &type)) {
        return false;
    }
    if (type.elements != 0) {
        return Fail("a state has an array for its value");
    }
    // Only the two shader states and the sampler texture state take an object, which a resource
    // must fill later.
    if (shader || texture) {
        ObjectKind kind = ObjectReference;
        bool fits = IsTexture(type.type);
        if (shader) {
            bool vertex = operation == kVertexShaderState;
            kind = vertex ? ObjectVertexShader : ObjectPixelShader;
            fits = type.type == (vertex ? kTypeVertexShader : kTypePixelShader);
        }
        if (!fits) {
            return Fail("a state's value is of a type it cannot take");
        }
        uint32_t id = 0;
        if (!UseObjects(words[3], 1, kind, &id)) {
            return false;
        }
        // Remembers which object the state claimed; Resources finds it by the same key.
        m_needs[key] = id;
        return true;
    }
    // Every other state needs a single number, so its shape must be 1×1.
    if (type.cls == kClassObject || type.rows * type.columns != 1) {
        return Fail("a state's value is not one number");
    }
    return InData(words[3], 4) || Fail("a state's value is outside the file's data");
}

bool Checker::Annotations(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t typeOffset, valueOffset;
        if (!Next(&typeOffset, "an annotation") || !Next(&valueOffset, "an annotation")) {
            return false;
        }
        Type type;
        if (!ReadType(typeOffset, "an annotation's type", &type)) {
            return false;
        }
        // Annotations must be named and cannot be arrays; their value is a number or a string
        // object.
        if (type.name.empty() || type.elements != 0) {
            return Fail("an annotation has no name or is an array");
        }
        if (type.cls != kClassObject) {
            if (!InData(valueOffset, 4ull * type.rows * type.columns)) {
                return Fail("an annotation's value is outside the file's data");
            }
        } else if (type.type != kTypeString) {
            return Fail("an annotation is of a type the effect build does not write");
        } else if (!UseObjects(valueOffset, 1, ObjectString, nullptr)) {
            return false;
        }
    }
    return true;
}

bool Checker::Technique(uint32_t index)
{
    uint32_t nameOffset, annotations, passes;
    std::string name;
    if (!Next(&nameOffset, "a technique") || !Next(&annotations, "a technique") || !Next(&passes, "a technique")) {
        return false;
    }
    // The effect runtime compares every technique's name when one is looked up.
    if (!Name(nameOffset, true, "a technique's name", &name) || !Annotations(annotations)) {
        return false;
    }
    for (uint32_t p = 0; p < passes; ++p) {
        uint32_t passName, passAnnotations, states;
        if (!Next(&passName, "a pass") || !Next(&passAnnotations, "a pass") || !Next(&states, "a pass")) {
            return false;
        }
        // A pass name may be empty, and it is checked but not kept.
        if (!Name(passName, false, "a pass's name", &name) || !Annotations(passAnnotations)) {
            return false;
        }
        for (uint32_t s = 0; s < states; ++s) {
            uint32_t words[4];
            for (uint32_t& w : words) {
                if (!Next(&w, "a pass's state")) {
                    return false;
                }
            }
            if (!State(false, words, StateKey(index, p, kNoIndex, s))) {
                return false;
            }
            // State has already accepted the operation, so this counts exactly the passes' shader
            // states.
            if (words[0] == kVertexShaderState || words[0] == kPixelShaderState) {
                ++m_shaders;
            }
        }
        // The effect compiler counts every pass as a shader too.
        ++m_shaders;
    }
    return true;
}

// The contents of the strings and textures: an id each, then its bytes.
bool Checker::Objects(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id, size;
        size_t at;
        if (!Next(&id, "an object")) {
            return false;
        }
        // Only string and texture ids take contents here; shader and sampler texture objects are
        // filled by resources.
        if (id >= m_objects.size() || (m_objects[id] != ObjectString && m_objects[id] != ObjectTexture)) {
            return Fail("object " + std::to_string(id) + " is no string or texture");
        }
        if (m_filled[id]) {
            return Fail("object " + std::to_string(id) + " is given twice");
        }
        if (!Bytes("an object", &size, &at)) {
            return false;
        }
        // A string must hold at least its terminating zero as its last byte, and a texture's
        // contents must be empty.
        if (m_objects[id] == ObjectString ? size == 0 || m_data[at + size - 1] != 0 : size != 0) {
            return Fail("object " + std::to_string(id) + " holds no string or more than a texture");
        }
        m_filled[id] = true;
    }
    return true;
}

// The shaders of the passes, and the textures the samplers name.
bool Checker::Resources(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t words[5];
        for (uint32_t& w : words) {
            if (!Next(&w, "a resource")) {
                return false;
            }
        }
        uint32_t size;
        size_t at;
        if (!Bytes("a resource", &size, &at)) {
            return false;
        }
        // The first four resource words must equal a key that State recorded, or the resource has
        // no state to fill.
        auto need = m_needs.find(StateKey(words[0], words[1], words[2], words[3]));
        if (need == m_needs.end()) {
            return Fail("a resource is for a state that takes none");
        }
        uint32_t id = need->second;
        if (m_filled[id]) {
            return Fail("a state is given two resources");
        }
        m_filled[id] = true;
        if (m_objects[id] == ObjectReference) {
            // A sampler's texture resource must carry the parameter usage and a zero-terminated
            // name as its last byte.
            if (words[4] != kUsageParameter || size == 0 || m_data[at + size - 1] != 0) {
                return Fail("a sampler's texture is not named");
            }
            // Reads up to the first zero, which lies within the resource bytes by the check above.
            std::string named(reinterpret_cast<const char*>(m_data + at));
            auto parameter = m_parameterTypes.find(named);
            if (parameter == m_parameterTypes.end() || !IsTexture(parameter->second)) {
                return Fail("a sampler names '" + named + "', which is no texture parameter");
            }
        } else if (words[4] != kUsageShader) {
            return Fail("a shader state's resource is not its code");
        } else if (!ShaderCode(m_data + at, size, m_objects[id] == ObjectVertexShader)) {
            return false;
        }
    }
    return true;
}

// The version token, then tokens up to the end token, which the effect runtime and the
// device each walk without a size: D3DX word by word over comments, for the constant table,
// the device instruction by instruction. Each must end at the code's last word.
bool Checker::ShaderCode(const uint8_t* code, uint32_t size, bool vertex)
{
    // Needs at least two words, the version token and the end token.
    if (size < 8 || size % 4 != 0) {
        return Fail("shader code is not whole tokens");
    }
    uint32_t count = size / 4;
    uint32_t version = Word(code);
    uint32_t major = (version >> 8) & 0xFF;
    // The version token's high half marks a vertex shader (0xFFFE) or a pixel shader (0xFFFF);
    // major must be 1 to 3.
    if ((version >> 16) != (vertex ? 0xFFFEu : 0xFFFFu) || major < 1 || major > 3) {
        return Fail("shader code is not of the shader its state sets");
    }
    uint32_t i = 1;
    for (;; ++i) {
        if (i >= count) {
            return Fail("shader code has no end token");
        }
        uint32_t token = Word(code + 4 * i);
        if (token == kEndToken) {
            break;
        }
        if ((token & 0xFFFF) == kCommentOpcode) {
            // Bits 16 to 30 give the comment's length in words, excluding the comment token
            // itself.
            uint32_t length = (token >> 16) & 0x7FFF;
            if (length == 0) {
                return Fail("a comment in shader code is empty");
            }
            // Leaves at least one word after the comment for the end token: with 10 words and the
            // comment token at 1, length may be at most 7, filling words 2 to 8.
            if (length >= count - i - 1) {
                return Fail("a comment in shader code runs past its end");
            }
            if (!Comment(code + 4 * (i + 1), length)) {
                return false;
            }
            // Together with the loop's ++i, this steps past the comment; any other token is walked
            // one word at a time.
            i += length;
        }
    }
    // The end token found by the walk must be the last word, so both walks stop at the same place.
    if (i != count - 1) {
        return Fail("shader code goes on after its end token");
    }
    std::string why;
    // The instruction-level check runs only after this walk has passed, and its reason replaces
    // nothing already recorded.
    return MirqCheckShaderCode(code, size, &why) || Fail(why);
}

bool Checker::Comment(const uint8_t* words, uint32_t count)
{
    // The comment's first word is its tag; comments with other tags are allowed and not read.
    uint32_t tag = Word(words);
    if (tag == kPreshaderTag) {
        return Fail("shader code carries a preshader");
    }
    if (tag == kConstantTableTag) {
        // The table is the rest of the comment after its tag; a comment of one word gives size 0,
        // which fails the header check.
        return ConstantTable(words + 4, 4 * (static_cast<size_t>(count) - 1));
    }
    return true;
}

bool Checker::ConstantString(const uint8_t* table, size_t size, uint32_t offset)
{
    // Offset 0 is accepted whenever the table is non-empty; callers skip zero offsets where they
    // mean no text.
    return offset < size && std::memchr(table + offset, 0, size - offset) != nullptr;
}

// The shader's constant table: a header, then constant records whose names, types and
// default values are offsets into the table.
bool Checker::ConstantTable(const uint8_t* table, size_t size)
{
    // Header words: its own size, creator offset, constant count at 12, constant records' offset
    // at 16 and target text at 24.
    if (size < kConstantTableHeader || Word(table) != kConstantTableHeader) {
        return Fail("a shader's constant table has no header");
    }
    uint32_t creator = Word(table + 4);
    uint32_t constants = Word(table + 12);
    uint32_t info = Word(table + 16);
    uint32_t target = Word(table + 24);
    // A creator or target offset of 0 means no text and is not checked.
    if ((creator && !ConstantString(table, size, creator)) || (target && !ConstantString(table, size, target))) {
        return Fail("a shader's constant table has a text outside it");
    }
    // Computed in 64 bits: records at 28 with 3 constants need 28 + 3·20 = 88 bytes.
    if (info + static_cast<uint64_t>(kConstantInfo) * constants > size) {
        return Fail("a shader's constants are outside its constant table");
    }
    for (uint32_t i = 0; i < constants; ++i) {
        const uint8_t* c = table + info + kConstantInfo * i;
        uint32_t typeAt = Word(c + 12);
        uint32_t defaultAt = Word(c + 16);
        // Each record has its name offset at 0, register set at 4, type offset at 12 and default
        // offset at 16.
        if (!ConstantString(table, size, Word(c)) || Half(c + 4) > kLastRegisterSet ||
            typeAt + static_cast<uint64_t>(kConstantType) > size) {
            return Fail("a shader's constant is outside its constant table");
        }
        const uint8_t* t = table + typeAt;
        uint16_t cls = Half(t);
        // Type records hold the class at 0, rows at 4, columns at 6 and elements at 8; zero
        // elements counts as one.
        uint64_t elements = Half(t + 8) ? Half(t + 8) : 1;
        if (cls > kClassObject) {
            return Fail("a shader's constant is of a class the effect build does not write");
        }
        // A default of 0 means none; otherwise it needs 4·rows·columns·elements bytes, e.g.
        // 4·4·4·2 = 128 for two 4×4 matrices.
        if (defaultAt && defaultAt + 4ull * Half(t + 4) * Half(t + 6) * elements > size) {
            return Fail("a shader's constant has its default value outside its constant table");
        }
    }
    return true;
}

bool Checker::Run()
{
    // The upper bound keeps every offset and size within 32 bits; the size must be whole words.
    if (m_size < 24 || m_size > 0xFFFFFFFFu || m_size % 4 != 0) {
        return Fail("the file's size cannot be a compiled effect's");
    }
    if (Word(m_data) != kTag) {
        return Fail("the file has no compiled effect's tag");
    }
    uint32_t table = Word(m_data + 4);
    // The table needs room for its four counts: a 40-byte file allows a table offset of at most
    // 16.
    if (table % 4 != 0 || table < 4 || table > m_size - kDataStart - 16) {
        return Fail("the file's table is outside it");
    }
    m_dataSize = table;
    m_at = kDataStart + table;
    uint32_t parameters, techniques, shaders, objects;
    if (!Next(&parameters, "the parameter count") || !Next(&techniques, "the technique count") ||
        !Next(&shaders, "the shader count") || !Next(&objects, "the object count")) {
        return false;
    }
    // Each object is named by a word of the file; object 0 is the runtime's own.
    if (objects == 0 || objects > m_size / 4) {
        return Fail("the object count cannot be the file's");
    }
    if (techniques == 0) {
        return Fail("the effect has no technique");
    }
    // Ids run from 0 to objects−1, and id 0 stays unclaimed.
    m_objects.assign(objects, ObjectUnused);
    m_filled.assign(objects, false);
    for (uint32_t i = 0; i < parameters; ++i) {
        if (!Parameter(i)) {
            return false;
        }
    }
    for (uint32_t i = 0; i < techniques; ++i) {
        if (!Technique(i)) {
            return false;
        }
    }
    uint32_t contents, resources;
    // Order matters: the string and resource counts come after all techniques, and the contents
    // before the resources.
    if (!Next(&contents, "the string count") || !Next(&resources, "the resource count") || !Objects(contents) ||
        !Resources(resources)) {
        return false;
    }
    // The last resource must end exactly at the file's end.
    if (m_at != m_size) {
        return Fail("the file goes on after its last resource");
    }
    // Every id from 1 up must have been claimed by a value and then given contents or a resource.
    for (uint32_t id = 1; id < objects; ++id) {
        if (m_objects[id] == ObjectUnused || !m_filled[id]) {
            return Fail("object " + std::to_string(id) + " is " + (m_objects[id] ? "never given" : "used by nothing"));
        }
    }
    // Checked last, after m_shaders has counted every pass and shader state.
    if (shaders != m_shaders) {
        return Fail("the shader count is not the passes' and their shaders'");
    }
    return true;
}

} // namespace

// Sorts a buffer as compiled effect, binary or text, checking nothing further.
MirqShaderFileKind MirqShaderFileKindOf(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint8_t tag[4];
    std::memcpy(tag, &kTag, 4);
    // Copies the tag in host order, as Word reads it, and compares as many bytes as there are up
    // to four, so a buffer shorter than the tag that matches its first bytes counts as compiled.
    if (size > 0 && std::memcmp(bytes, tag, size < 4 ? size : 4) == 0) {
        return MirqShaderFileCompiled;
    }
    // Otherwise any zero byte makes it binary; an empty buffer is text.
    return size > 0 && std::memchr(bytes, 0, size) ? MirqShaderFileBinary : MirqShaderFileText;
}

// Runs a new Checker once over the whole buffer; the buffer must stay alive for the call.
bool MirqCheckCompiledEffect(const void* data, size_t size, std::string* why)
{
    Checker checker(static_cast<const uint8_t*>(data), size);
    bool ok = checker.Run();
    // On success why is cleared, so a caller may reuse it.
    if (why) {
        *why = ok ? std::string() : checker.Why();
    }
    return ok;
}
