/*
 * Parses an effect file's top level into an FxEffect and builds the shader text the HLSL compiler
 * gets. FxParse makes a Parser, whose Run tokenizes the whole source once and then walks the
 * tokens with the cursor m_pos. Technique blocks and parameter declarations are read into the
 * effect, while functions, structs, typedefs and static variables are stepped over and left in the
 * text. Each effect-only span read along the way goes into m_blanks, and those spans are
 * overwritten in a copy of the source only after the whole file parses. Every failure goes through
 * Fail, which fills the caller's FxError and returns false up the call chain.
 */
#include "FxParser.h"

#include "FxLexer.h"
#include "FxStates.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Pairs an object type word with its FxType code; FxLookupType compares the word without regard to
// case, so texture2d and Texture2D reach the same entry.
struct ObjectTypeName {
    const char* name;
    uint32_t type;
};

const ObjectTypeName kObjectTypes[] = {
    { "texture", FxTypeTexture },       { "texture1D", FxTypeTexture1D },   { "texture2D", FxTypeTexture2D },
    { "texture3D", FxTypeTexture3D },   { "textureCUBE", FxTypeTextureCube }, { "sampler", FxTypeSampler },
    { "sampler1D", FxTypeSampler1D },   { "sampler2D", FxTypeSampler2D },   { "sampler3D", FxTypeSampler3D },
    { "samplerCUBE", FxTypeSamplerCube }, { "string", FxTypeString },
};

// "float", "float3" or "float4x4" and the like: base type, then rows and columns.
bool NumericType(const std::string& name, FxType* type)
{
    // half reads as float and uint as int. Matching is by case-sensitive prefix: the first base
    // that prefixes the name decides, and a rest it cannot read returns false without trying the
    // later bases, so integer fails on the int entry.
    static const std::pair<const char*, uint32_t> bases[] = {
        { "float", FxTypeFloat }, { "half", FxTypeFloat }, { "int", FxTypeInt }, { "uint", FxTypeInt },
        { "bool", FxTypeBool },
    };
    for (const auto& base : bases) {
        size_t n = std::strlen(base.first);
        if (name.compare(0, n, base.first) != 0) {
            continue;
        }
        // rest is what follows the base: empty gives a 1 x 1 scalar, one digit 1 to 4 gives a
        // vector of 1 row and that many columns, and RxC gives a matrix, e.g. float4x3 gives rows
        // 4 and columns 3.
        std::string rest = name.substr(n);
        if (rest.empty()) {
            *type = { base.second, FxClassScalar, 1, 1 };
            return true;
        }
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
            *type = { base.second, FxClassVector, 1, static_cast<uint32_t>(rest[0] - '0') };
            return true;
        }
        if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '1' && rest[0] <= '4' && rest[2] >= '1' && rest[2] <= '4') {
            *type = { base.second, FxClassMatrixRows, static_cast<uint32_t>(rest[0] - '0'),
                      static_cast<uint32_t>(rest[2] - '0') };
            return true;
        }
        return false;
    }
    return false;
}

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

const unsigned long long kMaxArraySize = 65536;

// Words that may come before a declaration's type; all are stepped over, and ParseDeclaration acts
// only on static and shared.
bool IsModifier(const std::string& word)
{
    static const char* const modifiers[] = { "uniform", "extern", "shared", "const", "volatile", "row_major",
                                             "column_major", "static", "inline", "precise" };
    for (const char* m : modifiers) {
        if (word == m) {
            return true;
        }
    }
    return false;
}

// One parse of one source: each Parse and Skip method starts at m_pos, leaves it just past what it
// read, and returns false right after a Fail.
class Parser {
public:
    Parser(const std::string& source, FxEffect* effect, FxError* error)
        : m_source(source), m_effect(effect), m_error(error), m_pos(0)
    {
    }

    bool Run();

private:
    // A look past the end yields the last token, which FxTokenize makes the single FxTokenEnd, so
    // lookahead never indexes out of range.
    const FxToken& Peek(size_t ahead = 0) const
    {
        size_t i = m_pos + ahead;
        return m_tokens[i < m_tokens.size() ? i : m_tokens.size() - 1];
    }
    // At the last token the cursor stays put, so every further Next keeps returning FxTokenEnd and
    // loops that stop on End cannot run past it. The returned reference stays valid because
    // m_tokens is not changed after tokenizing.
    const FxToken& Next()
    {
        const FxToken& t = Peek();
        if (m_pos + 1 < m_tokens.size()) {
            ++m_pos;
        }
        return t;
    }
    bool Is(const char* punctuation) const
    {
        return Peek().kind == FxTokenPunctuation && Peek().text == punctuation;
    }
    // Keywords such as technique, pass, compile and sampler_state are matched with case, unlike
    // state and object type names.
    bool IsWord(const char* word) const { return Peek().kind == FxTokenIdentifier && Peek().text == word; }

    // Returns false so callers can write return Fail(...); only the latest line and message are
    // kept.
    bool Fail(const FxToken& at, const std::string& message)
    {
        m_error->line = at.line;
        m_error->message = message;
        return false;
    }
    // A string token is shown with its double quotes inside the single ones, as '"abc"', and the
    // end token in words.
    static std::string Shown(const FxToken& t)
    {
        if (t.kind == FxTokenEnd) {
            return "the end of the file";
        }
        return "'" + (t.kind == FxTokenString ? "\"" + t.text + "\"" : t.text) + "'";
    }
    bool Expect(const char* punctuation)
    {
        if (!Is(punctuation)) {
            return Fail(Peek(), std::string("expected '") + punctuation + "' before " + Shown(Peek()));
        }
        Next();
        return true;
    }
    // On success *name points into m_tokens, at the identifier just passed.
    bool ExpectName(const char* what, const FxToken** name)
    {
        if (Peek().kind != FxTokenIdentifier) {
            return Fail(Peek(), std::string("expected ") + what + " before " + Shown(Peek()));
        }
        *name = &Next();
        return true;
    }
    // Marks source bytes from begin up to end for Run to overwrite; both come from token offsets.
    void Blank(size_t begin, size_t end) { m_blanks.push_back({ begin, end }); }

    bool SkipBalanced(const char* open, const char* close);
    bool SkipStatement();
    bool SkipStruct();
    bool ParseDeclaration();
    bool ParseDeclarator(const FxType& type, bool shared, const FxToken& name);
    bool ParseSamplerStates(FxParameter* p);
    bool ParseStateBlock(bool sampler, std::vector<FxState>* states);
    bool ParseAnnotations(std::vector<FxAnnotation>* annotations);
    bool ParseNumbers(uint32_t base, std::vector<uint32_t>* values);
    bool ParseNumberList(uint32_t base, const char* close, std::vector<uint32_t>* values);
    bool ParseNumber(uint32_t base, std::vector<uint32_t>* values);
    bool ParseTechnique();
    bool ParsePass(FxPass* pass);
    bool ParseState(bool sampler, FxState* state);
    bool ParseStateValue(const FxStateInfo& info, const FxToken& name, FxState* state);
    // Searches only parameters already pushed, so a name is found only if declared earlier in the
    // file; both the duplicate check and texture references in sampler states depend on this
    // order.
    const FxParameter* FindParameter(const std::string& name) const
    {
        for (const FxParameter& p : m_effect->parameters) {
            if (p.name == name) {
                return &p;
            }
        }
        return nullptr;
    }

    // A reference, so the caller's string must outlive the parser; FxParse keeps it for the whole
    // call.
    const std::string& m_source;
    FxEffect* m_effect;
    FxError* m_error;
    std::vector<FxToken> m_tokens;
    size_t m_pos;
    // Effect-only spans, applied only after the parse succeeds, so shaderSource is set only on
    // success.
    std::vector<std::pair<size_t, size_t>> m_blanks;
};

bool Parser::Run()
{
    // A tokenizer error fills the same FxError fields directly.
    if (!FxTokenize(m_source, &m_tokens, &m_error->line, &m_error->message)) {
        return false;
    }
    // Each branch consumes at least the item's first token or fails, so the loop always moves
    // forward.
    while (Peek().kind != FxTokenEnd) {
        const FxToken& t = Peek();
        if (t.kind == FxTokenDirective) {
            return Fail(t, "preprocessor lines are not read by the effect build");
        }
        bool ok = true;
        if (Is(";")) {
            Next();
        } else if (IsWord("technique")) {
            ok = ParseTechnique();
        } else if (IsWord("technique10") || IsWord("technique11") || IsWord("fxgroup")) {
            return Fail(t, Shown(t) + " is not a technique of an fx_2_0 effect");
        } else if (IsWord("struct")) {
            ok = SkipStruct();
        } else if (IsWord("typedef")) {
            ok = SkipStatement();
        } else {
            ok = ParseDeclaration();
        }
        if (!ok) {
            return false;
        }
    }
    // Checked after the whole file, so a file of only parameters fails at the end token.
    if (m_effect->techniques.empty()) {
        return Fail(Peek(), "the effect has no technique");
    }
    m_effect->shaderSource = m_source;
    for (const auto& range : m_blanks) {
        for (size_t i = range.first; i < range.second; ++i) {
            if (m_effect->shaderSource[i] != '\n') {
                m_effect->shaderSource[i] = ' ';
            }
        }
    }
    return true;
}

// From an opening token to just past its match.
bool Parser::SkipBalanced(const char* open, const char* close)
{
    // Counts only the given pair, so other bracket kinds inside are plain tokens; callers first
    // check that Peek() is the opening mark. For ( a ( b ) ) depth runs 1, 2, 1, 0 and the cursor
    // stops past the last ')'. Reaching the end fails at the opening token's line.
    const FxToken& start = Peek();
    int depth = 0;
    do {
        if (Peek().kind == FxTokenEnd) {
            return Fail(start, std::string("'") + open + "' is not closed");
        }
        if (Is(open)) {
            ++depth;
        } else if (Is(close)) {
            --depth;
        }
        Next();
    } while (depth > 0);
    return true;
}

// To just past the ';' that ends a statement, over any brackets on the way.
bool Parser::SkipStatement()
{
    // Brackets are skipped whole, so a ';' inside braces or parentheses does not end the
    // statement.
    while (!Is(";")) {
        if (Peek().kind == FxTokenEnd) {
            return Fail(Peek(), "expected ';' before the end of the file");
        }
        bool ok = true;
        if (Is("{")) {
            ok = SkipBalanced("{", "}");
        } else if (Is("(")) {
            ok = SkipBalanced("(", ")");
        } else if (Is("[")) {
            ok = SkipBalanced("[", "]");
        } else {
            Next();
        }
        if (!ok) {
            return false;
        }
    }
    Next();
    return true;
}

bool Parser::SkipStruct()
{
    // Passes 'struct' and then an optional tag name.
    Next();
    if (Peek().kind == FxTokenIdentifier) {
        Next();
    }
    if (!Is("{")) {
        return Fail(Peek(), "expected '{' before " + Shown(Peek()));
    }
    if (!SkipBalanced("{", "}")) {
        return false;
    }
    // A name after the '}' would declare a variable of the struct type.
    if (Peek().kind == FxTokenIdentifier) {
        return Fail(Peek(), "parameters of struct types are not written by the effect build");
    }
    return Expect(";");
}

bool Parser::ParseDeclaration()
{
    // Start of the whole declaration, modifiers included, kept for blanking a string parameter.
    size_t begin = Peek().begin;
    bool isStatic = false;
    bool shared = false;
    while (Peek().kind == FxTokenIdentifier && IsModifier(Peek().text)) {
        isStatic |= Peek().text == "static";
        shared |= Peek().text == "shared";
        Next();
    }
    const FxToken* typeName = nullptr;
    if (!ExpectName("a type", &typeName)) {
        return false;
    }
    if (Is("<")) {
        return Fail(Peek(), "template types are not read by the effect build");
    }
    const FxToken* name = nullptr;
    if (!ExpectName("a name", &name)) {
        return false;
    }
    if (Is("(")) {
        // A function: the compiler's.
        if (!SkipBalanced("(", ")")) {
            return false;
        }
        // Each ': WORD' after the parameter list, such as a return semantic, is passed as two
        // tokens.
        while (Is(":")) {
            Next();
            Next();
        }
        // A ';' ends a prototype; otherwise a body must follow.
        if (Is(";")) {
            Next();
            return true;
        }
        if (!Is("{")) {
            return Fail(Peek(), "expected '{' before " + Shown(Peek()));
        }
        return SkipBalanced("{", "}");
    }
    // A static variable is not a parameter: it stays in the shader text for the compiler alone.
    if (isStatic) {
        return SkipStatement();
    }
    FxType type;
    if (!FxLookupType(typeName->text, &type)) {
        return Fail(*typeName, Shown(*typeName) + " is not a parameter type the effect build writes");
    }
    // Comma-separated names share the type and modifiers, so float a, b[2]; gives two parameters.
    for (;;) {
        if (!ParseDeclarator(type, shared, *name)) {
            return false;
        }
        if (!Is(",")) {
            break;
        }
        Next();
        if (!ExpectName("a name", &name)) {
            return false;
        }
    }
    if (!Expect(";")) {
        return false;
    }
    if (type.type == FxTypeString) {
        // Effect-only: the shader profiles have no strings.
        Blank(begin, m_tokens[m_pos - 1].end);
    }
    return true;
}

bool Parser::ParseDeclarator(const FxType& type, bool shared, const FxToken& name)
{
    // Earlier declarators of the same statement are already pushed, so float a, a; fails here too.
    if (FindParameter(name.text)) {
        return Fail(name, Shown(name) + " is declared twice");
    }
    FxParameter p;
    p.type = type;
    p.name = name.text;
    p.shared = shared;
    p.line = name.line;
    // The size token must be a number; strtoull with base 0 also reads 0x and leading-zero octal
    // forms, and any other token counts as 0 and fails the range check.
    if (Is("[")) {
        Next();
        const FxToken& count = Next();
        // The HLSL compiler's limit: no larger array reaches a shader or an effect file.
        unsigned long long n = count.kind == FxTokenNumber ? std::strtoull(count.text.c_str(), nullptr, 0) : 0;
        if (n == 0 || n > kMaxArraySize) {
            return Fail(count, "an array size is a whole number from 1 to " + std::to_string(kMaxArraySize) +
                                   ", not " + Shown(count));
        }
        p.elements = static_cast<uint32_t>(n);
        if (!Expect("]")) {
            return false;
        }
        if (Is("[")) {
            return Fail(Peek(), "arrays of arrays are not written by the effect build");
        }
    }
    // register(...) and packoffset(...) are stepped over and left in the text; any other word is
    // the semantic, and a later one replaces an earlier one.
    while (Is(":")) {
        Next();
        const FxToken* word = nullptr;
        if (!ExpectName("a semantic", &word)) {
            return false;
        }
        if (word->text == "register" || word->text == "packoffset") {
            if (!Is("(")) {
                return Fail(Peek(), "expected '(' before " + Shown(Peek()));
            }
            if (!SkipBalanced("(", ")")) {
                return false;
            }
        } else {
            p.semantic = word->text;
        }
    }
    // Annotations are effect-only, so the span from '<' to '>' is blanked.
    if (Is("<")) {
        size_t begin = Peek().begin;
        if (!ParseAnnotations(&p.annotations)) {
            return false;
        }
        Blank(begin, m_tokens[m_pos - 1].end);
    }
    // Words the value must supply: rows x columns x elements, with 0 elements counting as one.
    // float4x4 m[2] needs 4 * 4 * 2 = 32; object types have 0 rows and columns, so 0.
    uint32_t count = type.rows * type.columns * (p.elements ? p.elements : 1);
    if (Is("=")) {
        const FxToken& equals = Next();
        if (FxIsSampler(type.type)) {
            if (p.elements) {
                return Fail(equals, "arrays of samplers with states are not written by the effect build");
            }
            if (!ParseSamplerStates(&p)) {
                return false;
            }
            // The span from '=' through the closing '}' is blanked; the sampler declaration before
            // it stays for the compiler.
            Blank(equals.begin, m_tokens[m_pos - 1].end);
        } else if (type.type == FxTypeString) {
            if (p.elements) {
                return Fail(equals, "arrays of strings with values are not written by the effect build");
            }
            if (Peek().kind != FxTokenString) {
                return Fail(Peek(), "a string's value is a quoted text, not " + Shown(Peek()));
            }
            // Kept as text; ParseDeclaration blanks the whole declaration afterwards.
            p.text = Next().text;
        } else if (!FxIsNumeric(type)) {
            return Fail(equals, "a texture parameter takes no value");
        } else {
            const FxToken& first = Peek();
            if (!ParseNumbers(type.type, &p.data)) {
                return false;
            }
            // Nested lists are flattened, so only the total counts: float3 v = {1, 2} fails with
            // takes 3 values, not 2.
            if (p.data.size() != count) {
                return Fail(first, "'" + p.name + "' takes " + std::to_string(count) + " values, not " +
                                       std::to_string(p.data.size()));
            }
        }
    }
    // A numeric parameter without a value gets count zero words, so its data holds count words
    // either way.
    if (FxIsNumeric(type) && p.data.empty()) {
        p.data.assign(count, 0);
    }
    m_effect->parameters.push_back(p);
    return true;
}

bool Parser::ParseSamplerStates(FxParameter* p)
{
    if (!IsWord("sampler_state")) {
        return Fail(Peek(), "a sampler's value is a sampler_state block, not " + Shown(Peek()));
    }
    Next();
    return ParseStateBlock(true, &p->states);
}

// '{', states up to '}', and the '}'.
bool Parser::ParseStateBlock(bool sampler, std::vector<FxState>* states)
{
    if (!Expect("{")) {
        return false;
    }
    // An unclosed block reaches FxTokenEnd, where ParseState's ExpectName fails, so this loop
    // ends.
    while (!Is("}")) {
        FxState state;
        if (!ParseState(sampler, &state)) {
            return false;
        }
        states->push_back(state);
    }
    Next();
    return true;
}

bool Parser::ParseAnnotations(std::vector<FxAnnotation>* annotations)
{
    // Passes the '<'.
    Next();
    while (!Is(">")) {
        const FxToken* typeName = nullptr;
        const FxToken* name = nullptr;
        if (!ExpectName("an annotation's type", &typeName)) {
            return false;
        }
        FxAnnotation a;
        // Texture, sampler and other object types fail here; only numeric and string annotations
        // are read.
        if (!FxLookupType(typeName->text, &a.type) || (!FxIsNumeric(a.type) && a.type.type != FxTypeString)) {
            return Fail(*typeName, Shown(*typeName) + " is not an annotation type the effect build writes");
        }
        if (!ExpectName("an annotation's name", &name) || !Expect("=")) {
            return false;
        }
        a.name = name->text;
        if (a.type.type == FxTypeString) {
            if (Peek().kind != FxTokenString) {
                return Fail(Peek(), "a string's value is a quoted text, not " + Shown(Peek()));
            }
            a.text = Next().text;
        } else {
            const FxToken& first = Peek();
            if (!ParseNumbers(a.type.type, &a.data)) {
                return false;
            }
            // Annotations have no array form, so a float3 takes exactly 3 numbers and a float4x4
            // 16.
            uint32_t count = a.type.rows * a.type.columns;
            if (a.data.size() != count) {
                return Fail(first, "'" + a.name + "' takes " + std::to_string(count) + " values, not " +
                                       std::to_string(a.data.size()));
            }
        }
        if (!Expect(";")) {
            return false;
        }
        annotations->push_back(a);
    }
    Next();
    return true;
}

// A value list: numbers, true and false, in braces or a constructor such as float4(...),
// flattened in order.
bool Parser::ParseNumbers(uint32_t base, std::vector<uint32_t>* values)
{
    // Recurses through ParseNumberList, so forms nest freely: {float2(1, 2), 3} gives three
    // values. A constructor's type only groups values; each value is converted to base, the
    // declared type.
    if (Is("{")) {
        Next();
        return ParseNumberList(base, "}", values);
    }
    FxType constructed;
    if (Peek().kind == FxTokenIdentifier && FxLookupType(Peek().text, &constructed) && FxIsNumeric(constructed)) {
        Next();
        return Expect("(") && ParseNumberList(base, ")", values);
    }
    return ParseNumber(base, values);
}

// Values separated by commas (one may end the list) up to the closing mark, and the mark.
bool Parser::ParseNumberList(uint32_t base, const char* close, std::vector<uint32_t>* values)
{
    // An empty list adds nothing. The closing mark is checked before each value, so a trailing
    // comma ends the list; after a value without a comma the mark must follow.
    while (!Is(close)) {
        if (!ParseNumbers(base, values)) {
            return false;
        }
        if (!Is(",")) {
            break;
        }
        Next();
    }
    return Expect(close);
}

bool Parser::ParseNumber(uint32_t base, std::vector<uint32_t>* values)
{
    bool negative = false;
    // One leading sign is its own token.
    if (Is("-") || Is("+")) {
        negative = Next().text == "-";
    }
    const FxToken& t = Next();
    double value = 0;
    if (t.kind == FxTokenIdentifier && (t.text == "true" || t.text == "false")) {
        value = t.text == "true" ? 1 : 0;
    } else if (t.kind == FxTokenNumber) {
        // A second character of x or X marks hex, read by strtoul; other numbers go to strtod,
        // which stops at a suffix such as the f of 1.5f.
        bool hex = t.text.size() > 1 && (t.text[1] == 'x' || t.text[1] == 'X');
        value = hex ? static_cast<double>(std::strtoul(t.text.c_str(), nullptr, 16)) : std::strtod(t.text.c_str(), nullptr);
    } else {
        return Fail(t, "expected a number before " + Shown(t));
    }
    if (negative) {
        value = -value;
    }
    // float stores IEEE bits; bool stores 1 for any nonzero number, e.g. 0.5 gives 1.
    if (base == FxTypeFloat) {
        values->push_back(FloatBits(static_cast<float>(value)));
    } else if (base == FxTypeBool) {
        values->push_back(value != 0 ? 1 : 0);
    } else {
        // A word: from the lowest int up to the highest unsigned value (colours are written
        // in hexadecimal).
        if (!(value >= -2147483648.0 && value <= 4294967295.0)) {
            // NaN also lands here, since it fails both comparisons.
            return Fail(t, Shown(t) + " does not fit in 32 bits");
        }
        // Going through int64_t lets negatives wrap: -1 gives 0xFFFFFFFF, while 0xFF000000 stays
        // as is; fractions are cut toward zero, 2.7 giving 2.
        values->push_back(static_cast<uint32_t>(static_cast<int64_t>(value)));
    }
    return true;
}

bool Parser::ParseTechnique()
{
    // start is the 'technique' word; its offset begins the blanked span.
    const FxToken& start = Next();
    FxTechnique t;
    t.line = start.line;
    if (Peek().kind == FxTokenIdentifier) {
        t.name = Next().text;
    }
    if (t.name.empty()) {
        // The effect runtime compares every technique's name when the game looks its one up.
        return Fail(Peek(), "expected a technique's name before " + Shown(Peek()));
    }
    if (Is("<") && !ParseAnnotations(&t.annotations)) {
        return false;
    }
    if (!Expect("{")) {
        return false;
    }
    // Only passes may stand at this level; a state or anything else fails.
    while (!Is("}")) {
        if (!IsWord("pass")) {
            return Fail(Peek(), "expected a pass before " + Shown(Peek()));
        }
        FxPass pass;
        if (!ParsePass(&pass)) {
            return false;
        }
        t.passes.push_back(pass);
    }
    // Next consumes the '}', and the whole technique, annotations and passes included, is blanked,
    // as the compiler reads none of it.
    Blank(start.begin, Next().end);
    m_effect->techniques.push_back(t);
    return true;
}

bool Parser::ParsePass(FxPass* pass)
{
    // Passes the 'pass' word, keeping its line; unlike a technique, a pass may have no name.
    pass->line = Next().line;
    if (Peek().kind == FxTokenIdentifier) {
        pass->name = Next().text;
    }
    if (Is("<") && !ParseAnnotations(&pass->annotations)) {
        return false;
    }
    return ParseStateBlock(false, &pass->states);
}

bool Parser::ParseState(bool sampler, FxState* state)
{
    const FxToken* name = nullptr;
    if (!ExpectName("a state", &name)) {
        return false;
    }
    // The block decides the table, and the lookup ignores case.
    const FxStateInfo* info = sampler ? FxFindSamplerState(name->text) : FxFindPassState(name->text);
    if (!info) {
        return Fail(*name, Shown(*name) + " is not a " + (sampler ? "sampler" : "pass") +
                               " state the effect build writes");
    }
    // An indexed state such as one written with [0] fails.
    if (Is("[")) {
        return Fail(Peek(), Shown(*name) + " takes no index");
    }
    state->operation = info->operation;
    // The effect compiler marks a sampler's own states so; the sampler's register takes
    // its place when a pass applies them.
    state->index = sampler ? 0x100 : 0;
    state->line = name->line;
    if (!Expect("=") || !ParseStateValue(*info, *name, state)) {
        return false;
    }
    return Expect(";");
}

bool Parser::ParseStateValue(const FxStateInfo& info, const FxToken& name, FxState* state)
{
    // The profile's first three characters must match the state, so PixelShader = compile vs_3_0
    // main() fails; profile and entry are stored as names, and the function stays in the shader
    // text.
    if (info.value == FxStateVertexShader || info.value == FxStatePixelShader) {
        const char* prefix = info.value == FxStateVertexShader ? "vs_" : "ps_";
        const FxToken* profile = nullptr;
        const FxToken* entry = nullptr;
        if (!IsWord("compile")) {
            return Fail(Peek(), Shown(name) + " is set with compile PROFILE ENTRY(), not " + Shown(Peek()));
        }
        Next();
        if (!ExpectName("a profile", &profile)) {
            return false;
        }
        if (profile->text.compare(0, 3, prefix) != 0) {
            return Fail(*profile, Shown(*profile) + " is not a profile of " + Shown(name));
        }
        if (!ExpectName("an entry point", &entry) || !Expect("(")) {
            return false;
        }
        if (!Is(")")) {
            return Fail(Peek(), "arguments to an entry point are not written by the effect build");
        }
        Next();
        state->kind = FxValueCompile;
        state->type = { info.value == FxStateVertexShader ? FxTypeVertexShader : FxTypePixelShader, FxClassObject,
                        0, 0 };
        state->profile = profile->text;
        state->entry = entry->text;
        return true;
    }
    // The texture name may stand bare or in <> or (); the opening mark found decides which closing
    // mark is checked.
    if (info.value == FxStateTexture) {
        bool angle = Is("<");
        bool round = Is("(");
        if (angle || round) {
            Next();
        }
        const FxToken* texture = nullptr;
        if (!ExpectName("a texture", &texture)) {
            return false;
        }
        // Only a texture declared earlier is found, since FindParameter sees parameters already
        // parsed.
        const FxParameter* p = FindParameter(texture->text);
        if (!p || !FxIsTexture(p->type.type)) {
            return Fail(*texture, Shown(*texture) + " is not a texture parameter declared before it");
        }
        if ((angle && !Expect(">")) || (round && !Expect(")"))) {
            return false;
        }
        state->kind = FxValueReference;
        state->type = { p->type.type, FxClassObject, 0, 0 };
        state->reference = p->name;
        return true;
    }
    // As the effect compiler writes a state's number: a 1 x 1 matrix.
    state->kind = FxValueNumbers;
    state->type = { info.value == FxStateFloat ? FxTypeFloat : FxTypeInt, FxClassMatrixRows, 1, 1 };
    uint32_t constant = 0;
    // A named constant from the state's own table comes first: ZWriteEnable = true matches TRUE in
    // kBool without regard to case and stores 1. Any other word fails, including every word for a
    // state with no table.
    if (Peek().kind == FxTokenIdentifier && FxFindConstant(info, Peek().text, &constant)) {
        Next();
        state->data.push_back(constant);
        return true;
    }
    if (Peek().kind == FxTokenIdentifier) {
        return Fail(Peek(), Shown(Peek()) + " is not a value of " + Shown(name));
    }
    // FogStart = 0.5 stores float bits; an int state accepts hex, such as a colour.
    return ParseNumber(state->type.type, &state->data);
}

} // namespace

// Numeric names first, with case; then vector as float4 and matrix as float4x4; then object types
// without regard to case, with 0 rows and 0 columns.
bool FxLookupType(const std::string& name, FxType* type)
{
    if (NumericType(name, type)) {
        return true;
    }
    if (name == "vector") {
        *type = { FxTypeFloat, FxClassVector, 1, 4 };
        return true;
    }
    if (name == "matrix") {
        *type = { FxTypeFloat, FxClassMatrixRows, 4, 4 };
        return true;
    }
    for (const ObjectTypeName& o : kObjectTypes) {
        if (FxSameWord(o.name, name)) {
            *type = { o.type, FxClassObject, 0, 0 };
            return true;
        }
    }
    return false;
}

// Starts from a default FxEffect; on failure the effect keeps what was pushed before the error,
// and error holds its line and message.
bool FxParse(const std::string& source, FxEffect* effect, FxError* error)
{
    *effect = FxEffect();
    Parser parser(source, effect, error);
    return parser.Run();
}
