// Texts of the runtime's compile and run-time errors, with %1, %2, %3 for arguments.
#pragma once
#include <string>

namespace xtal {

enum MessageId {
    // lexer
    MSG_UNEXPECTED_CHAR,
    MSG_UNTERMINATED_STRING,
    MSG_UNTERMINATED_COMMENT,
    MSG_BAD_NUMBER,
    MSG_NUMBER_TOO_LARGE,
    // parser
    MSG_EXPECTED,
    MSG_UNEXPECTED_TOKEN,
    MSG_NESTING_TOO_DEEP,
    MSG_REDEFINED,
    MSG_ASSIGN_UNDEFINED,
    MSG_IVAR_UNDECLARED,
    MSG_IVAR_REDECLARED,
    MSG_CHAINED_COMPARISON,
    MSG_SPACING,
    MSG_BITAND_CONDITION,
    MSG_BREAK_OUTSIDE_LOOP,
    MSG_UNKNOWN_LABEL,
    MSG_BAD_ASSIGN_TARGET,
    MSG_TOO_COMPLEX,
    MSG_UNSUPPORTED_SYNTAX,
    MSG_IVAR_OUTSIDE_CLASS,
    MSG_FILE_NOT_FOUND,
    // run time
    MSG_NOT_DEFINED,
    MSG_NO_MEMBER,
    MSG_NOT_ACCESSIBLE,
    MSG_NOT_CALLABLE,
    MSG_ARG_COUNT,
    MSG_UNKNOWN_NAMED_ARG,
    MSG_DIVISION_BY_ZERO,
    MSG_BAD_OPERANDS,
    MSG_BAD_OPERAND,
    MSG_INDEX_OUT_OF_RANGE,
    MSG_CALL_DEPTH,
    MSG_BUDGET,
    MSG_OUT_OF_MEMORY,
    MSG_RECORD_REVOKED,
    MSG_NO_CONSTRUCTOR,
    MSG_BAD_CONVERSION,
    MSG_NOT_ITERABLE,
    MSG_BAD_RECEIVER,
    MSG_NOT_INDEXABLE,
    MSG_EMPTY_ARRAY,
    MSG_BAD_FORMAT,
    MSG_BAD_BASE,
    MSG_UNCAUGHT,
    MSG_FIBER_RUNNING,
    MSG_YIELD_OUTSIDE_FIBER,
    MSG_YIELD_ACROSS_NATIVE,
    MSG_OP_NO_RESULT,
    MSG_MEMBER_DEFINED,
    MSG_ASSERTION,
    MSG_NESTED_TOO_DEEP,
    MSG_SOURCE_TOO_LARGE,
    MSG_TOO_MANY_ARGS,
    MSG_NAMED_ARG_TWICE,
    MSG_CLOSED_CLASS,
    MSG_NAN_KEY,
    MSG_CLASS_TOO_DEEP,
    MSG_COUNT
};

// The texts in use: English until the host installs the Japanese ones.
const char* MessageText(const char* const* table, MessageId id);
extern const char* const kMessagesEnglish[MSG_COUNT];
extern const char* const kMessagesJapanese[MSG_COUNT];

// Fills %1..%3 with the arguments; any other text is copied as it stands.
std::string FormatMessage(const char* text, const std::string& a1 = std::string(),
    const std::string& a2 = std::string(), const std::string& a3 = std::string());

} // namespace xtal
