/*
 * Checks the tokenizer one rule at a time. Each test feeds a short text through Lex or LexFails,
 * which run Tokenize with a Shift-JIS character library. It then inspects the tokens' kind,
 * sub-kind, value, text, line and spacing flags, or the error's id, line and argument. Cases cover
 * number and string literals, comments, line ends, operators, keywords, two-byte characters whose
 * trail byte is a backslash, and a byte order mark at the start.
 */
#include "xlex.h"
#include "support/TestSupport.h"

#include <vector>

namespace {

// Tokenizes src and returns the tokens. A failure is recorded with the source and the error's
// line, but the test still goes on with whatever tokens were produced.
std::vector<xtal::Token> Lex(const std::string& src)
{
    xtal::SJISChCodeLib sjis;
    std::vector<xtal::Token> tokens;
    xtal::LexError err;
    EXPECT_TRUE(xtal::Tokenize(src, sjis, tokens, err)) << src << " line " << err.line;
    return tokens;
}

// The opposite expectation: Tokenize must fail, and the error it filled in is returned so the
// caller can check its id, line and argument.
xtal::LexError LexFails(const std::string& src)
{
    xtal::SJISChCodeLib sjis;
    std::vector<xtal::Token> tokens;
    xtal::LexError err;
    EXPECT_FALSE(xtal::Tokenize(src, sjis, tokens, err)) << src;
    return err;
}

struct IntCase {
    const char* src;
    int32_t value;
};

struct FloatCase {
    const char* src;
    float value;
};

} // namespace

TEST(XtalLexer, IntegerLiteralsGiveThe32BitPattern)
{
    // Each literal yields its 32-bit pattern: 0xFFFFFFFF and 4294967295 both come out as -1, and
    // 0x80000000 as INT32_MIN. Underscores only separate digits, so 0xFF_FF is 65535.
    const IntCase cases[] = {
        { "0", 0 }, { "123", 123 }, { "1_000_000", 1000000 }, { "0xff", 255 }, { "0X3F", 63 },
        { "0xFFFFFFFF", -1 }, { "0x80000000", INT32_MIN }, { "0b1011", 11 }, { "0o17", 15 },
        { "0xFF_FF", 65535 }, { "4294967295", -1 },
    };
    for (const IntCase& c : cases) {
        auto t = Lex(c.src);
        // Two tokens: the literal and the token that closes every list. An empty text after a byte
        // order mark yields that closing token alone.
        ASSERT_EQ(t.size(), 2u) << c.src;
        EXPECT_EQ(t[0].kind, xtal::TK_INT) << c.src;
        EXPECT_EQ(t[0].ival, c.value) << c.src;
    }
}

TEST(XtalLexer, FloatLiterals)
{
    const FloatCase cases[] = {
        { "12.5", 12.5f }, { "0.25", 0.25f }, { ".5", 0.5f }, { "1.5e-3", 1.5e-3f }, { "2E+2", 200.0f },
        { "255f", 255.0f }, { "1.5F", 1.5f }, { "1e3", 1000.0f },
    };
    for (const FloatCase& c : cases) {
        auto t = Lex(c.src);
        ASSERT_EQ(t.size(), 2u) << c.src;
        EXPECT_EQ(t[0].kind, xtal::TK_FLOAT) << c.src;
        EXPECT_FLOAT_EQ(t[0].fval, c.value) << c.src;
    }
}

TEST(XtalLexer, DotAfterAnIntegerBeforeALetterIsMemberAccess)
{
    // A dot followed by a letter does not start a fraction. So 1.e5 lexes as 1, '.', the name e5
    // and the closing token, and 10.times reads a member of 10.
    auto t = Lex("1.e5");
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].kind, xtal::TK_INT);
    EXPECT_EQ(t[1].sub, xtal::OP_DOT);
    EXPECT_EQ(t[2].kind, xtal::TK_NAME);
    EXPECT_EQ(t[2].text, "e5");
    auto u = Lex("10.times");
    EXPECT_EQ(u[0].ival, 10);
    EXPECT_EQ(u[2].text, "times");
}

TEST(XtalLexer, MalformedNumbersAreErrors)
{
    const char* cases[] = { "12abc", "0x", "0xFFg", "0b102", "99999999999", "0x1_0000_0000", "1_" };
    for (const char* c : cases) {
        xtal::LexError err = LexFails(c);
        EXPECT_TRUE(err.id == xtal::MSG_BAD_NUMBER || err.id == xtal::MSG_NUMBER_TOO_LARGE) << c;
        EXPECT_EQ(err.line, 1) << c;
    }
}

TEST(XtalLexer, StringEscapes)
{
    struct Case {
        const char* src;
        std::string bytes;
    };
    // Known escapes become their control bytes. An unknown escape such as \q keeps its backslash.
    // A backslash before a newline keeps the newline. A raw CR LF inside a string is stored as one
    // LF.
    const Case cases[] = {
        { "\"a\\nb\"", "a\nb" }, { "\"\\r\\t\\f\\b\"", "\r\t\f\b" }, { "\"\\\\\"", "\\" },
        { "\"\\\"\"", "\"" }, { "\"\\q\"", "\\q" }, { "\"line\\\nnext\"", "line\nnext" },
        { "\"raw\nbreak\"", "raw\nbreak" }, { "\"crlf\r\nbreak\"", "crlf\nbreak" }, { "\"\"", "" },
    };
    for (const Case& c : cases) {
        auto t = Lex(c.src);
        ASSERT_EQ(t[0].kind, xtal::TK_STRING) << c.src;
        EXPECT_EQ(t[0].text, c.bytes) << c.src;
    }
}

TEST(XtalLexer, ShiftJisTrailBackslashStaysInItsCharacter)
{
    // "ソ表" is 83 5C 95 5C: each trail byte is a backslash.
    std::string so = "\x83\x5C";
    std::string hyo = "\x95\x5C";
    auto t = Lex("\"" + so + hyo + "\" // " + so + "\n\"" + so + "\"");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].text, so + hyo);
    EXPECT_EQ(t[1].text, so);
    EXPECT_EQ(t[1].line, 2);
    // A two-byte character may start a name.
    auto n = Lex(so + "x: 1;");
    EXPECT_EQ(n[0].kind, xtal::TK_NAME);
    EXPECT_EQ(n[0].text, so + "x");
}

TEST(XtalLexer, CommentsAndLineEnds)
{
    auto t = Lex("a // one\r\n/* two\r\n three */ b #! three\nc # d");
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0].text, "a");
    EXPECT_EQ(t[0].line, 1);
    EXPECT_EQ(t[1].text, "b");
    EXPECT_EQ(t[1].line, 3);
    EXPECT_EQ(t[2].text, "c");
    EXPECT_EQ(t[2].line, 4);
    EXPECT_EQ(t[3].sub, xtal::OP_HASH);
}

TEST(XtalLexer, AByteOrderMarkAtTheStartIsNoPartOfTheFirstName)
{
    // The five tokens are speed, ':', 3, ';' and the closing token. The mark is passed over like
    // space, so speed has spaceBefore set.
    auto t = Lex("\xEF\xBB\xBFspeed: 3;");
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].kind, xtal::TK_NAME);
    EXPECT_EQ(t[0].text, "speed");
    EXPECT_TRUE(t[0].spaceBefore);
    // Only at the start: the same bytes later are Shift-JIS text as ever.
    auto later = Lex("a\xEF\xBB\xBF");
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].text, "a\xEF\xBB\xBF");
    EXPECT_EQ(Lex("\xEF\xBB\xBF").size(), 1u);
}

TEST(XtalLexer, UnterminatedStringAndCommentReportTheirStartLine)
{
    xtal::LexError s = LexFails("a;\nb: \"open\n\n");
    EXPECT_EQ(s.id, xtal::MSG_UNTERMINATED_STRING);
    EXPECT_EQ(s.line, 2);
    xtal::LexError c = LexFails("a;\n\n/* open\n*");
    EXPECT_EQ(c.id, xtal::MSG_UNTERMINATED_COMMENT);
    EXPECT_EQ(c.line, 3);
}

TEST(XtalLexer, OperatorsTakeTheLongestSpellingAndRecordSpacing)
{
    // Tokens: a, >>>=, b, ===, c, ::?, d, 10, +, 5, *, 6 and the closing token. Each operator
    // takes the longest spelling that matches.
    auto t = Lex("a>>>=b ===c::?d 10+5 * 6");
    std::vector<int> ops;
    for (auto& k : t) {
        if (k.kind == xtal::TK_OP) {
            ops.push_back(k.sub);
        }
    }
    EXPECT_EQ(ops, (std::vector<int>{ xtal::OP_USHR_ASSIGN, xtal::OP_ID, xtal::OP_DCOLONQ, xtal::OP_ADD, xtal::OP_MUL }));
    // Counting back from the closing token, index size-5 is '+', written with no space on either
    // side, and size-3 is '*', with spaces on both.
    const xtal::Token& plus = t[t.size() - 5];
    ASSERT_EQ(plus.sub, xtal::OP_ADD);
    EXPECT_FALSE(plus.spaceBefore);
    EXPECT_FALSE(plus.spaceAfter);
    const xtal::Token& times = t[t.size() - 3];
    EXPECT_TRUE(times.spaceBefore);
    EXPECT_TRUE(times.spaceAfter);
}

TEST(XtalLexer, KeywordsAreNamesAfterMemberOperators)
{
    // Indices 0 to 7 are class, obj, '.', class, x, '::', if, _ivar. A keyword right after '.' or
    // '::' becomes a plain name.
    auto t = Lex("class obj.class x::if _ivar");
    EXPECT_EQ(t[0].kind, xtal::TK_KEYWORD);
    EXPECT_EQ(t[2].kind, xtal::TK_OP);
    EXPECT_EQ(t[3].kind, xtal::TK_NAME);
    EXPECT_EQ(t[6].kind, xtal::TK_NAME);
    EXPECT_EQ(t[7].kind, xtal::TK_NAME);
    EXPECT_EQ(t[7].text, "_ivar");
}

TEST(XtalLexer, StrayCharacterIsAnError)
{
    xtal::LexError e = LexFails("a\n @");
    EXPECT_EQ(e.id, xtal::MSG_UNEXPECTED_CHAR);
    EXPECT_EQ(e.line, 2);
    EXPECT_EQ(e.arg, "@");
}
