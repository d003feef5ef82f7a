/*
 * Writer turns an effect into two word arrays in one pass. m_data holds names, type records and
 * values, and m_table holds the parameter, technique, pass and state entries that point into
 * m_data by byte offset, followed by the objects and resources collected along the way. Run then
 * joins them as the version tag, the table's offset, the data, four counts and the table. Object
 * ids come from a single counter in the order values are written.
 */
#include "FxWriter.h"

#include <cstring>

namespace {

const uint32_t kVersionTag = 0xFEFF0901;
const uint32_t kNoIndex = 0xFFFFFFFF;
const uint32_t kUsageShader = 0;     // a resource holding a compiled shader
const uint32_t kUsageParameter = 1;  // a resource naming a parameter

class Writer {
public:
    // m_nextObject starts at 1, so the ids handed out never take object 0. Its final value, one
    // past the last id, goes into the header after the shader count.
    explicit Writer(const FxEffect& effect) : m_effect(effect), m_nextObject(1), m_shaderCount(0)
    {
        // Offset 0 is an empty name.
        m_data.push_back(0);
    }

    std::string Run();

private:
    struct Object {
        uint32_t id;
        std::string bytes;
    };
    struct Resource {
        uint32_t technique;
        uint32_t index;
        uint32_t element;
        uint32_t state;
        uint32_t usage;
        std::string bytes;
    };

    // This is the byte offset of the next word in m_data. Every stored offset is taken this way
    // before its data is written, so offsets count from the start of the data, not of the file.
    uint32_t Here() const { return static_cast<uint32_t>(m_data.size() * 4); }
    // It writes a byte count, then the bytes padded with zeros to whole words. For example, 5
    // bytes give the word 5 followed by two more words, the last three bytes of which are zero.
    static void PutBytes(std::vector<uint32_t>* to, const std::string& bytes)
    {
        to->push_back(static_cast<uint32_t>(bytes.size()));
        std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
        if (!bytes.empty()) {
            std::memcpy(words.data(), bytes.data(), bytes.size());
        }
        to->insert(to->end(), words.begin(), words.end());
    }
    // Returns the offset of a length-prefixed copy of the name that keeps its terminator, so "abc"
    // writes 4 and then one word. An empty name writes nothing and returns 0, so all empty names
    // and semantics share the constructor's zero word.
    uint32_t Name(const std::string& name)
    {
        if (name.empty()) {
            return 0;
        }
        uint32_t at = Here();
        PutBytes(&m_data, std::string(name.c_str(), name.size() + 1));
        return at;
    }
    uint32_t Words(const std::vector<uint32_t>& words)
    {
        uint32_t at = Here();
        m_data.insert(m_data.end(), words.begin(), words.end());
        return at;
    }
    uint32_t Type(const FxType& type, const std::string& name, const std::string& semantic, uint32_t elements);
    uint32_t NewObject() { return m_nextObject++; }
    uint32_t ObjectValue(const FxType& type, uint32_t elements, const std::string& text);
    uint32_t SamplerValue(const FxParameter& p, uint32_t parameterIndex);
    void PutAnnotations(const std::vector<FxAnnotation>& annotations);
    void PutState(const FxState& state, uint32_t technique, uint32_t pass, uint32_t stateIndex);

    const FxEffect& m_effect;
    std::vector<uint32_t> m_data;   // names, types and values; offsets count from its start
    std::vector<uint32_t> m_table;  // the parameters and techniques
    std::vector<Object> m_objects;  // strings and textures, by object id
    std::vector<Resource> m_resources;
    uint32_t m_nextObject;          // object 0 is the effect runtime's scratch object
    uint32_t m_shaderCount;
};

// The name and semantic are written first. The returned offset is that of the record that follows:
// type, class, name offset, semantic offset and element count. A vector then adds columns before
// rows, any other non-object class adds rows before columns, and an object adds nothing.
uint32_t Writer::Type(const FxType& type, const std::string& name, const std::string& semantic, uint32_t elements)
{
    uint32_t nameAt = Name(name);
    uint32_t semanticAt = Name(semantic);
    uint32_t at = Here();
    m_data.insert(m_data.end(), { type.type, type.cls, nameAt, semanticAt, elements });
    if (type.cls == FxClassVector) {
        m_data.insert(m_data.end(), { type.columns, type.rows });
    } else if (type.cls != FxClassObject) {
        m_data.insert(m_data.end(), { type.rows, type.columns });
    }
    return at;
}

// One object id an element; a texture's object is empty, a string's holds the text.
uint32_t Writer::ObjectValue(const FxType& type, uint32_t elements, const std::string& text)
{
    std::vector<uint32_t> ids;
    // An element count of 0 still takes one object, so a lone string or texture gets a single id.
    for (uint32_t i = 0; i < (elements ? elements : 1); ++i) {
        uint32_t id = NewObject();
        ids.push_back(id);
        m_objects.push_back({ id, type.type == FxTypeString ? std::string(text.c_str(), text.size() + 1) : "" });
    }
    return Words(ids);
}

// One block of states an element; only a sampler that is no array has states.
uint32_t Writer::SamplerValue(const FxParameter& p, uint32_t parameterIndex)
{
    std::vector<uint32_t> value;
    for (uint32_t e = 1; e < p.elements; ++e) {
        value.push_back(0);
    }
    value.push_back(static_cast<uint32_t>(p.states.size()));
    for (size_t i = 0; i < p.states.size(); ++i) {
        const FxState& s = p.states[i];
        uint32_t typeAt = Type(s.type, "", "", 0);
        uint32_t valueAt;
        // A state that names a parameter stores a fresh object id as its value. The name itself
        // goes into a resource keyed by this parameter's index and the state's position, with no
        // technique.
        if (s.kind == FxValueReference) {
            valueAt = Words({ NewObject() });
            m_resources.push_back({ kNoIndex, parameterIndex, 0, static_cast<uint32_t>(i), kUsageParameter,
                                    std::string(s.reference.c_str(), s.reference.size() + 1) });
        } else {
            valueAt = Words(s.data);
        }
        value.insert(value.end(), { s.operation, s.index, typeAt, valueAt });
    }
    return Words(value);
}

void Writer::PutAnnotations(const std::vector<FxAnnotation>& annotations)
{
    for (const FxAnnotation& a : annotations) {
        uint32_t typeAt = Type(a.type, a.name, "", 0);
        uint32_t valueAt = FxIsNumeric(a.type) ? Words(a.data) : ObjectValue(a.type, 0, a.text);
        m_table.insert(m_table.end(), { typeAt, valueAt });
    }
}

void Writer::PutState(const FxState& state, uint32_t technique, uint32_t pass, uint32_t stateIndex)
{
    uint32_t typeAt = Type(state.type, "", "", 0);
    uint32_t valueAt;
    // A compiled shader's value is only an object id. Its code goes out as a resource keyed by
    // technique, pass and state index, and each one raises the shader count.
    if (state.kind == FxValueCompile) {
        valueAt = Words({ NewObject() });
        m_resources.push_back({ technique, pass, kNoIndex, stateIndex, kUsageShader, state.code });
        ++m_shaderCount;
    } else {
        valueAt = Words(state.data);
    }
    m_table.insert(m_table.end(), { state.operation, state.index, typeAt, valueAt });
}

std::string Writer::Run()
{
    // Each parameter is written as type offset, value offset, shared flag and annotation count,
    // with its annotations directly after it. A reader must walk the table in this same order.
    for (size_t i = 0; i < m_effect.parameters.size(); ++i) {
        const FxParameter& p = m_effect.parameters[i];
        uint32_t typeAt = Type(p.type, p.name, p.semantic, p.elements);
        uint32_t valueAt;
        if (FxIsNumeric(p.type)) {
            valueAt = Words(p.data);
        } else if (FxIsSampler(p.type.type)) {
            valueAt = SamplerValue(p, static_cast<uint32_t>(i));
        } else {
            valueAt = ObjectValue(p.type, p.elements, p.text);
        }
        m_table.insert(m_table.end(), { typeAt, valueAt, p.shared ? 1u : 0u,
                                        static_cast<uint32_t>(p.annotations.size()) });
        PutAnnotations(p.annotations);
    }
    // A technique entry is its name offset, annotation count and pass count, then its annotations.
    // Each pass follows in the same shape, then its annotations and then its states.
    for (size_t t = 0; t < m_effect.techniques.size(); ++t) {
        const FxTechnique& technique = m_effect.techniques[t];
        m_table.insert(m_table.end(), { Name(technique.name), static_cast<uint32_t>(technique.annotations.size()),
                                        static_cast<uint32_t>(technique.passes.size()) });
        PutAnnotations(technique.annotations);
        for (size_t p = 0; p < technique.passes.size(); ++p) {
            const FxPass& pass = technique.passes[p];
            m_table.insert(m_table.end(), { Name(pass.name), static_cast<uint32_t>(pass.annotations.size()),
                                            static_cast<uint32_t>(pass.states.size()) });
            PutAnnotations(pass.annotations);
            for (size_t s = 0; s < pass.states.size(); ++s) {
                PutState(pass.states[s], static_cast<uint32_t>(t), static_cast<uint32_t>(p), static_cast<uint32_t>(s));
            }
            // The effect compiler counts every pass as a shader too.
            ++m_shaderCount;
        }
    }
    // Objects and resources are counted only here, because the values written above are what add
    // to both lists.
    m_table.insert(m_table.end(), { static_cast<uint32_t>(m_objects.size()), static_cast<uint32_t>(m_resources.size()) });
    for (const Object& o : m_objects) {
        m_table.push_back(o.id);
        PutBytes(&m_table, o.bytes);
    }
    for (const Resource& r : m_resources) {
        m_table.insert(m_table.end(), { r.technique, r.index, r.element, r.state, r.usage });
        PutBytes(&m_table, r.bytes);
    }

    // Here() now equals the byte size of m_data. That is the offset, counted like every other
    // offset, of the four counts that open the table.
    std::vector<uint32_t> all = { kVersionTag, Here() };
    all.insert(all.end(), m_data.begin(), m_data.end());
    all.insert(all.end(), { static_cast<uint32_t>(m_effect.parameters.size()),
                            static_cast<uint32_t>(m_effect.techniques.size()), m_shaderCount, m_nextObject });
    all.insert(all.end(), m_table.begin(), m_table.end());
    return std::string(reinterpret_cast<const char*>(all.data()), all.size() * 4);
}

} // namespace

std::string FxWrite(const FxEffect& effect)
{
    Writer writer(effect);
    return writer.Run();
}
