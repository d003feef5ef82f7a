/*
 * Turns source text into a vector of tokens. Tokenize builds a Lexer over the text, the
 * character-code library and the caller's vectors, and Run drives it: skip space and comments,
 * then pick a reader by the next character (Number, String, QuotedName, PercentString, Name or
 * Op), push what it built, and finish with a TK_EOF token. Every reader measures characters with
 * the library's CharLength, so the trail bytes of a multibyte character are never taken for
 * quotes, delimiters or newlines. A failure fills the LexError with a line, a message id and an
 * argument, and Run returns false; the tokens pushed so far stay in the vector.
 */
#include "xlex.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace xtal {

// ======================================================================================
// Keywords and operators
// ======================================================================================

namespace {

// Indexed by Keyword: a name's index in this table becomes the token's sub, so the order must
// follow the enum.
const char* const kKeywords[KW_COUNT] = {
    "if", "for", "else", "fun", "method", "do", "while", "continue", "break",
    "fiber", "yield", "return", "once", "null", "undefined", "false", "true",
    "xtal", "try", "catch", "finally", "throw", "class", "callee", "this",
    "dofun", "is", "in", "assert", "nobreak", "switch", "case", "default",
    "singleton", "public", "protected", "private",
};

// Indexed by Operator, and Op stores the index as sub, so the order must follow the enum; the
// order does not affect which spelling matches, because Op always takes the longest.
const char* const kOperators[OP_COUNT] = {
    "+", "-", "*", "/", "%", "~", "&", "|", "^", "!",
    "<<", ">>", ">>>",
    "==", "!=", "===", "!==", "<", ">", "<=", ">=",
    "&&", "||",
    "=", "+=", "-=", "*=", "/=", "%=",
    "~=", "&=", "|=", "^=", "<<=", ">>=",
    ">>>=",
    "++", "--",
    ".", ".?", ":", "::", "::?", ",", ";", "?",
    "(", ")", "[", "]", "{", "}",
    "#", "..", "..<", "<..", "<..<", "...",
};

// ======================================================================================
// Characters
// ======================================================================================

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsAlpha(unsigned char c)
{
    // ASCII letters only; bytes from 0x80 up are handled by Name.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

int DigitValue(unsigned char c)
{
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    // 99 is above every base, so the digit loops stop at any other character: in base 16, 'g'
    // gives 16, which is not below 16, and the loop stops.
    return 99;
}

// ======================================================================================
// The lexer
// ======================================================================================

class Lexer {
public:
    Lexer(const std::string& src, const ChCodeLib& chcode, std::vector<Token>& out, LexError& err)
        : m_src(src), m_chcode(chcode), m_out(out), m_err(err) {}

    bool Run();

private:
    unsigned char Peek(size_t ahead = 0) const
    {
        size_t i = m_pos + ahead;
        // Past the end Peek gives 0, which is no digit, letter, quote or operator character, so
        // look-ahead never reads out of bounds.
        return i < m_src.size() ? static_cast<unsigned char>(m_src[i]) : 0;
    }
    bool AtEnd() const { return m_pos >= m_src.size(); }
    // Length of the character at pos, never past the end.
    size_t CharLen(size_t pos) const
    {
        // A reported length below 1 is raised to 1 so scanning always moves forward.
        size_t n = static_cast<size_t>(m_chcode.CharLength(static_cast<unsigned char>(m_src[pos])));
        if (n < 1) {
            n = 1;
        }
        if (pos + n > m_src.size()) {
            n = m_src.size() - pos;
        }
        return n;
    }
    bool Fail(MessageId id, int32_t line, const std::string& arg = std::string())
    {
        // Returns false so that a reader can end with return Fail(...) and Run stops.
        m_err.line = line;
        m_err.id = id;
        m_err.arg = arg;
        return false;
    }
    bool SkipSpaceAndComments();
    bool Number(Token& t);
    bool String(Token& t);
    bool Name(Token& t);
    bool Op(Token& t);
    bool AfterOperand() const;
    bool QuotedName(Token& t);
    bool PercentString(Token& t);

    const std::string& m_src;
    const ChCodeLib& m_chcode;
    std::vector<Token>& m_out;
    LexError& m_err;
    size_t m_pos = 0;
    // Lines count from 1, and every reader that consumes a newline advances the count.
    int32_t m_line = 1;
};

// ======================================================================================
// Space and comments
// ======================================================================================

bool Lexer::SkipSpaceAndComments()
{
    while (!AtEnd()) {
        unsigned char c = Peek();
        if (IsSpace(c)) {
            if (c == '\n') {
                ++m_line;
            }
            ++m_pos;
        } else if (c == '/' && Peek(1) == '/') {
            while (!AtEnd() && Peek() != '\n') {
                m_pos += CharLen(m_pos);
            }
        } else if (c == '#' && Peek(1) == '!') {
            while (!AtEnd() && Peek() != '\n') {
                m_pos += CharLen(m_pos);
            }
        } else if (c == '/' && Peek(1) == '*') {
            // An unclosed block comment is reported at the line where it opened.
            int32_t start = m_line;
            m_pos += 2;
            for (;;) {
                if (AtEnd()) {
                    return Fail(MSG_UNTERMINATED_COMMENT, start);
                }
                if (Peek() == '*' && Peek(1) == '/') {
                    m_pos += 2;
                    break;
                }
                if (Peek() == '\n') {
                    ++m_line;
                }
                m_pos += CharLen(m_pos);
            }
        } else {
            break;
        }
    }
    return true;
}

// ======================================================================================
// Numbers
// ======================================================================================

bool Lexer::Number(Token& t)
{
    size_t start = m_pos;
    int base = 10;
    // A 0x, 0b or 0o prefix picks the base; only base 10 can become a float.
    if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
        base = 16;
    } else if (Peek() == '0' && (Peek(1) == 'b' || Peek(1) == 'B')) {
        base = 2;
    } else if (Peek() == '0' && (Peek(1) == 'o' || Peek(1) == 'O')) {
        base = 8;
    }
    bool isFloat = false;
    std::string digits;
    if (base != 10) {
        m_pos += 2;
        // An underscore is accepted only after at least one digit and is dropped: 0x1_F keeps the
        // digits 1F.
        while (DigitValue(Peek()) < base || (Peek() == '_' && !digits.empty())) {
            if (Peek() != '_') {
                digits += static_cast<char>(Peek());
            }
            ++m_pos;
        }
    } else {
        while (IsDigit(Peek()) || (Peek() == '_' && !digits.empty())) {
            if (Peek() != '_') {
                digits += static_cast<char>(Peek());
            }
            ++m_pos;
        }
        // A dot makes a float only when a digit follows: 1.e5 is a member access.
        if (Peek() == '.' && IsDigit(Peek(1))) {
            isFloat = true;
            digits += '.';
            ++m_pos;
            while (IsDigit(Peek()) || Peek() == '_') {
                if (Peek() != '_') {
                    digits += static_cast<char>(Peek());
                }
                ++m_pos;
            }
        }
        // The exponent is taken only when a digit follows, optionally after a sign; otherwise the
        // e is left behind, and the check below rejects a number like 1ex.
        if ((Peek() == 'e' || Peek() == 'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
            isFloat = true;
            digits += 'e';
            ++m_pos;
            if (Peek() == '+' || Peek() == '-') {
                digits += static_cast<char>(Peek());
                ++m_pos;
            }
            while (IsDigit(Peek())) {
                digits += static_cast<char>(Peek());
                ++m_pos;
            }
        }
        // A trailing f also makes a float, so 3f is the Float 3.
        if (Peek() == 'f' || Peek() == 'F') {
            isFloat = true;
            ++m_pos;
        }
    }
    std::string spelling = m_src.substr(start, m_pos - start);
    // Rejected: no digits (0x alone), a trailing underscore, or a letter, digit or underscore
    // right after the number (12abc, or 0b102 where 2 is not a binary digit). The rest of the word
    // is consumed so that the message shows all of it.
    if (digits.empty() || spelling.back() == '_' || IsAlpha(Peek()) || IsDigit(Peek()) || Peek() == '_') {
        while (IsAlpha(Peek()) || IsDigit(Peek()) || Peek() == '_') {
            spelling += static_cast<char>(Peek());
            ++m_pos;
        }
        return Fail(MSG_BAD_NUMBER, m_line, spelling);
    }
    if (isFloat) {
        t.kind = TK_FLOAT;
        // Floats are parsed to single precision.
        t.fval = std::strtof(digits.c_str(), nullptr);
        return true;
    }
    uint64_t v = 0;
    for (char c : digits) {
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(static_cast<unsigned char>(c)));
        // The check runs after every digit, so 0x100000000 fails before the value can overflow 64
        // bits.
        if (v > 0xFFFFFFFFull) {
            return Fail(MSG_NUMBER_TOO_LARGE, m_line, spelling);
        }
    }
    // Literals give the 32-bit pattern: 0xFFFFFFFF is -1.
    t.kind = TK_INT;
    t.ival = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

// ======================================================================================
// Strings
// ======================================================================================

bool Lexer::String(Token& t)
{
    int32_t start = m_line;
    // Steps over the opening quote; the string's start line is kept for the unterminated error.
    ++m_pos;
    std::string bytes;
    for (;;) {
        if (AtEnd()) {
            return Fail(MSG_UNTERMINATED_STRING, start);
        }
        unsigned char c = Peek();
        if (c == '"') {
            ++m_pos;
            break;
        }
        size_t n = CharLen(m_pos);
        if (n > 1) {
            // A two-byte character is one unit, even when its trail byte is a backslash.
            bytes.append(m_src, m_pos, n);
            m_pos += n;
            continue;
        }
        // The CR of a CR LF pair is dropped, and the LF that follows adds the one newline.
        if (c == '\r' && Peek(1) == '\n') {
            ++m_pos;
            continue;
        }
        if (c == '\n') {
            ++m_line;
            bytes += '\n';
            ++m_pos;
            continue;
        }
        if (c != '\\') {
            bytes += static_cast<char>(c);
            ++m_pos;
            continue;
        }
        // A backslash as the last byte of the source leaves the string unterminated.
        if (m_pos + 1 >= m_src.size()) {
            return Fail(MSG_UNTERMINATED_STRING, start);
        }
        unsigned char e = Peek(1);
        m_pos += 2;
        switch (e) {
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'f': bytes += '\f'; break;
        case 'b': bytes += '\b'; break;
        case '\\': bytes += '\\'; break;
        case '"': bytes += '"'; break;
        // A backslash before a line break keeps a newline in the string, and a CR LF pair counts
        // as a single line.
        case '\r':
            if (Peek() == '\n') {
                ++m_pos;
            }
            ++m_line;
            bytes += '\n';
            break;
        case '\n':
            ++m_line;
            bytes += '\n';
            break;
        default:
            // Unknown escapes keep both characters.
            bytes += '\\';
            // Steps back by one so that the escaped character is read again as an ordinary one:
            // "\q" gives a backslash then q.
            m_pos -= 1;
            break;
        }
    }
    t.kind = TK_STRING;
    t.text = bytes;
    return true;
}

// Whether the last token ends an operand, so that a '%' after it is the operator.
bool Lexer::AfterOperand() const
{
    // Nothing comes before the first token, so a '%' there always starts a string.
    if (m_out.empty()) {
        return false;
    }
    const Token& t = m_out.back();
    switch (t.kind) {
    case TK_INT: case TK_FLOAT: case TK_STRING: case TK_NAME:
        return true;
    case TK_KEYWORD:
        // These keywords are values, so a '%' after them is the operator.
        return t.sub == KW_THIS || t.sub == KW_NULL || t.sub == KW_UNDEFINED || t.sub == KW_TRUE ||
            t.sub == KW_FALSE || t.sub == KW_CALLEE;
    case TK_OP:
        // Only a closing parenthesis or bracket ends an operand; after a '}' a '%' starts a
        // string.
        return t.sub == OP_RPAREN || t.sub == OP_RBRACKET;
    default:
        return false;
    }
}

// "%!text!" with any punctuation as the delimiter (brackets nest), "%f[...]" a format
// (a string called with values). The text is taken as it stands, without escapes.
bool Lexer::PercentString(Token& t)
{
    int32_t start = m_line;
    ++m_pos;
    // %t is rejected outright.
    if (Peek() == 't' && std::ispunct(Peek(1))) {
        return Fail(MSG_UNSUPPORTED_SYNTAX, start, "'%t'");
    }
    if (Peek() == 'f' && std::ispunct(Peek(1))) {
        ++m_pos;
    }
    unsigned char open = Peek();
    // Bracket delimiters close with their partner, and any other punctuation closes with itself.
    unsigned char close = open;
    switch (open) {
    case '(': close = ')'; break;
    case '[': close = ']'; break;
    case '{': close = '}'; break;
    case '<': close = '>'; break;
    default: break;
    }
    ++m_pos;
    int depth = 0;
    std::string bytes;
    for (;;) {
        if (AtEnd()) {
            return Fail(MSG_UNTERMINATED_STRING, start);
        }
        size_t n = CharLen(m_pos);
        unsigned char c = Peek();
        // Only a single-byte character can close the string, and only at depth 0: %(a(b)c) gives
        // a(b)c.
        if (n == 1 && c == close && depth == 0) {
            ++m_pos;
            break;
        }
        if (n == 1 && open != close) {
            // Depth is tracked only for bracket pairs; with a delimiter like ! there is no
            // nesting.
            depth += c == open ? 1 : (c == close ? -1 : 0);
        }
        if (c == '\n') {
            ++m_line;
        }
        bytes.append(m_src, m_pos, n);
        m_pos += n;
    }
    t.kind = TK_STRING;
    t.text = bytes;
    return true;
}

// ======================================================================================
// Names and operators
// ======================================================================================

// 'any text': a name spelled in quotes, never a keyword.
bool Lexer::QuotedName(Token& t)
{
    int32_t start = m_line;
    size_t from = ++m_pos;
    for (;;) {
        // A quoted name must end on its own line.
        if (AtEnd() || Peek() == '\n') {
            return Fail(MSG_UNTERMINATED_STRING, start);
        }
        if (Peek() == '\'') {
            break;
        }
        m_pos += CharLen(m_pos);
    }
    // An empty '' is rejected as an unexpected quote.
    if (m_pos == from) {
        return Fail(MSG_UNEXPECTED_CHAR, start, "'");
    }
    t.text = m_src.substr(from, m_pos - from);
    t.kind = TK_NAME;
    ++m_pos;
    return true;
}

bool Lexer::Name(Token& t)
{
    size_t start = m_pos;
    while (!AtEnd()) {
        unsigned char c = Peek();
        size_t n = CharLen(m_pos);
        // Any byte from 0x80 up and any multibyte character belong to a name, whatever the
        // encoding.
        if (n > 1 || c >= 0x80 || IsAlpha(c) || IsDigit(c) || c == '_') {
            m_pos += n;
        } else {
            break;
        }
    }
    // A leading '_' marks an instance variable; the parser tells it apart by that.
    t.text = m_src.substr(start, m_pos - start);
    t.kind = TK_NAME;
    // Keywords stay names right after '.', '.?', '::' and '::?' (obj.class).
    bool afterMember = !m_out.empty() && m_out.back().kind == TK_OP &&
        (m_out.back().sub == OP_DOT || m_out.back().sub == OP_DOTQ ||
         m_out.back().sub == OP_DCOLON || m_out.back().sub == OP_DCOLONQ);
    if (!afterMember) {
        // A plain linear search; a name matches a keyword only when the whole spelling is equal.
        for (int k = 0; k < KW_COUNT; ++k) {
            if (t.text == kKeywords[k]) {
                t.kind = TK_KEYWORD;
                t.sub = static_cast<uint8_t>(k);
                break;
            }
        }
    }
    return true;
}

bool Lexer::Op(Token& t)
{
    // Longest spelling first.
    size_t bestLen = 0;
    int best = -1;
    for (int i = 0; i < OP_COUNT; ++i) {
        size_t len = std::strlen(kOperators[i]);
        // compare clamps the length at the end of the source, so a short tail cannot match a
        // longer operator. For ">>>=", the lengths 1 to 4 each win in turn and the four-byte
        // operator is kept.
        if (len > bestLen && m_src.compare(m_pos, len, kOperators[i]) == 0) {
            bestLen = len;
            best = i;
        }
    }
    if (best < 0) {
        // A character that starts no operator is reported by itself.
        std::string ch(1, static_cast<char>(Peek()));
        return Fail(MSG_UNEXPECTED_CHAR, m_line, ch);
    }
    m_pos += bestLen;
    t.kind = TK_OP;
    t.sub = static_cast<uint8_t>(best);
    t.text = kOperators[best];
    return true;
}

// ======================================================================================
// Tokens
// ======================================================================================

bool Lexer::Run()
{
    // Tokens from an earlier run are discarded.
    m_out.clear();
    // A UTF-8 byte-order mark some editors write is no part of the text (and its first two
    // bytes would read as one Shift-JIS character).
    if (m_src.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_pos = 3;
    }
    for (;;) {
        size_t before = m_pos;
        if (!SkipSpaceAndComments()) {
            return false;
        }
        // The first token always counts as spaced. The same flag sets the previous token's
        // spaceAfter and this token's spaceBefore, so each pair of neighbours agrees.
        bool spaced = m_pos != before || m_out.empty();
        if (!m_out.empty()) {
            m_out.back().spaceAfter = spaced;
        }
        Token t;
        t.line = m_line;
        t.spaceBefore = spaced;
        if (AtEnd()) {
            t.kind = TK_EOF;
            t.spaceAfter = true;
            m_out.push_back(t);
            return true;
        }
        unsigned char c = Peek();
        bool ok;
        // A dot before a digit starts a number such as .5, except right after a '.' operator.
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)) &&
            !(!m_out.empty() && m_out.back().kind == TK_OP && m_out.back().sub == OP_DOT))) {
            ok = Number(t);
        } else if (c == '"') {
            ok = String(t);
        } else if (c == '\'') {
            ok = QuotedName(t);
        } else if (c == '%' && !AfterOperand() && (std::ispunct(Peek(1)) ||
            ((Peek(1) == 'f' || Peek(1) == 't') && std::ispunct(Peek(2))))) {
            ok = PercentString(t);
        } else if (IsAlpha(c) || c == '_' || c >= 0x80) {
            ok = Name(t);
        } else {
            ok = Op(t);
        }
        if (!ok) {
            return false;
        }
        m_out.push_back(t);
    }
}

} // namespace

bool Tokenize(const std::string& source, const ChCodeLib& chcode, std::vector<Token>& tokens, LexError& error)
{
    Lexer lexer(source, chcode, tokens, error);
    return lexer.Run();
}

const char* KeywordName(Keyword k)
{
    // An out-of-range value gives "?" instead of reading past the table, and OperatorName does the
    // same.
    return k < KW_COUNT ? kKeywords[k] : "?";
}

const char* OperatorName(Operator op)
{
    return op < OP_COUNT ? kOperators[op] : "?";
}

} // namespace xtal
