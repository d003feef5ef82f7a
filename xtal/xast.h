// Syntax tree made by the parser and read by the code generator.
#pragma once
#include "xlex.h"

#include <memory>
#include <string>
#include <vector>

namespace xtal {

enum NodeKind : uint8_t {
    // expressions
    N_NULL, N_UNDEFINED, N_TRUE, N_FALSE, N_INT, N_FLOAT, N_STRING,
    N_NAME, N_IVAR, N_THIS, N_ARRAY, N_MAP, N_FUN, N_CLASS,
    N_UNARY, N_BINARY, N_ANDAND, N_OROR, N_TERNARY,
    N_CALL, N_SEND, N_MEMBER, N_INDEX,
    // statements
    N_EXPR, N_DEFINE, N_ASSIGN, N_OPASSIGN, N_INCDEC,
    N_IF, N_WHILE, N_FOR, N_EACH, N_BLOCK, N_SWITCH, N_CASE,
    N_BREAK, N_CONTINUE, N_RETURN, N_THROW, N_TRY,
};

struct FunInfo;
struct ClassInfo;

// A local variable; the parser links every use to its definition.
struct Var {
    std::string name;
    int level = 0;         // function nesting level that owns it
    bool captured = false; // used by an inner function: lives in a cell
    int reg = -1;          // given by the code generator
};

struct Node {
    NodeKind kind = N_NULL;
    uint8_t op = 0;          // Operator of unary, binary and compound nodes
    bool flag = false;       // send: written with parentheses; define: at top level
    bool question = false;   // .? and ::?
    bool parenthesized = false;
    bool spaced = false;     // binary: operator written with spaces on both sides
    bool tight = false;      // binary: operator written with no space either side
    int32_t line = 0;
    int32_t depth = 1;
    int32_t ival = 0;
    float fval = 0.0f;
    std::string text;        // names, string bytes, labels
    Node* a = nullptr;
    Node* b = nullptr;
    Node* c = nullptr;
    Node* d = nullptr;
    std::vector<Node*> list;
    std::vector<Node*> list2;
    std::vector<std::string> names;   // named arguments; top-level definitions
    std::vector<Var*> vars;
    Var* var = nullptr;
    FunInfo* fun = nullptr;
    ClassInfo* cls = nullptr;
};

struct FunInfo {
    uint8_t kind = 0;            // ProtoKind
    std::string name;
    int level = 0;
    int32_t line = 0;
    std::vector<Var*> params;
    std::vector<Node*> defaults;         // one per parameter, null when none
    std::vector<std::string> ivarParams; // "_x" parameters fill that instance variable
    Node* body = nullptr;                // a block, or an expression for fun(x) x * x
    bool exprBody = false;
    ClassInfo* cls = nullptr;            // innermost class body around it
};

struct ClassIvar {
    std::string name;
    Node* init = nullptr;
    bool accessor = false;   // "+ _x" (or "- _x", "# _x") makes x and set_x
    uint8_t access = 0;      // of the accessors
    int32_t line = 0;
};

struct ClassMember {
    std::string name;
    Node* value = nullptr;   // N_FUN for methods
    uint8_t access = 0;      // Access
    int32_t line = 0;
};

struct ClassInfo {
    std::string name;
    int32_t line = 0;
    bool singleton = false;
    std::vector<Node*> bases;
    std::vector<ClassIvar> ivars;
    std::vector<ClassMember> members;
    ClassInfo* outer = nullptr;

    int IvarIndex(const std::string& n) const
    {
        for (size_t i = 0; i < ivars.size(); ++i) {
            if (ivars[i].name == n) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    bool HasMember(const std::string& n) const
    {
        for (const ClassMember& m : members) {
            if (m.name == n) {
                return true;
            }
        }
        for (const ClassIvar& v : ivars) {
            if (v.accessor && (v.name.substr(1) == n || "set_" + v.name.substr(1) == n)) {
                return true;
            }
        }
        return false;
    }
};

// Owns everything one parse made.
struct Chunk {
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Var>> vars;
    std::vector<std::unique_ptr<FunInfo>> funs;
    std::vector<std::unique_ptr<ClassInfo>> classes;
    FunInfo* top = nullptr;
    std::vector<std::string> topNames;   // module members defined at top level, in order
};

struct CompileError {
    int32_t line = 0;
    MessageId id = MSG_UNEXPECTED_TOKEN;
    std::string a1;
    std::string a2;
};

bool Parse(const std::vector<Token>& tokens, Chunk& chunk, CompileError& error);

} // namespace xtal
