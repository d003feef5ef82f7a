// Lexer: Shift-JIS (or any ChCodeLib) source bytes to tokens, with line numbers
// and the spacing around each token.
#pragma once
#include "xtal.h"
#include "xmessages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xtal {

enum TokenKind : uint8_t {
    TK_EOF,
    TK_INT,
    TK_FLOAT,
    TK_STRING,
    TK_NAME,
    TK_KEYWORD,
    TK_OP,
};

enum Keyword : uint8_t {
    KW_IF, KW_FOR, KW_ELSE, KW_FUN, KW_METHOD, KW_DO, KW_WHILE, KW_CONTINUE, KW_BREAK,
    KW_FIBER, KW_YIELD, KW_RETURN, KW_ONCE, KW_NULL, KW_UNDEFINED, KW_FALSE, KW_TRUE,
    KW_XTAL, KW_TRY, KW_CATCH, KW_FINALLY, KW_THROW, KW_CLASS, KW_CALLEE, KW_THIS,
    KW_DOFUN, KW_IS, KW_IN, KW_ASSERT, KW_NOBREAK, KW_SWITCH, KW_CASE, KW_DEFAULT,
    KW_SINGLETON, KW_PUBLIC, KW_PROTECTED, KW_PRIVATE,
    KW_COUNT
};

enum Operator : uint8_t {
    OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_CAT, OP_AND, OP_OR, OP_XOR, OP_NOT,
    OP_SHL, OP_SHR, OP_USHR,
    OP_EQ, OP_NE, OP_ID, OP_NID, OP_LT, OP_GT, OP_LE, OP_GE,
    OP_ANDAND, OP_OROR,
    OP_ASSIGN, OP_ADD_ASSIGN, OP_SUB_ASSIGN, OP_MUL_ASSIGN, OP_DIV_ASSIGN, OP_MOD_ASSIGN,
    OP_CAT_ASSIGN, OP_AND_ASSIGN, OP_OR_ASSIGN, OP_XOR_ASSIGN, OP_SHL_ASSIGN, OP_SHR_ASSIGN,
    OP_USHR_ASSIGN,
    OP_INC, OP_DEC,
    OP_DOT, OP_DOTQ, OP_COLON, OP_DCOLON, OP_DCOLONQ, OP_COMMA, OP_SEMI, OP_QUESTION,
    OP_LPAREN, OP_RPAREN, OP_LBRACKET, OP_RBRACKET, OP_LBRACE, OP_RBRACE,
    OP_HASH, OP_DOTDOT, OP_DOTDOTLT, OP_LTDOTDOT, OP_LTDOTDOTLT, OP_ELLIPSIS,
    OP_COUNT
};

struct Token {
    TokenKind kind = TK_EOF;
    uint8_t sub = 0;          // Keyword or Operator
    bool spaceBefore = false;
    bool spaceAfter = false;
    int32_t line = 0;
    int32_t ival = 0;
    float fval = 0.0f;
    std::string text;         // name, string bytes, or the spelling of an operator
};

struct LexError {
    int32_t line = 0;
    MessageId id = MSG_UNEXPECTED_CHAR;
    std::string arg;
};

// Splits the whole source; on failure fills error and returns false.
bool Tokenize(const std::string& source, const ChCodeLib& chcode, std::vector<Token>& tokens, LexError& error);

const char* KeywordName(Keyword k);
const char* OperatorName(Operator op);

} // namespace xtal
