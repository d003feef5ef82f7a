// Syntax tree made by the parser and read by the code generator.
#pragma once
#include "xlex.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace xtal {

// Registers of one function, its locals and then its temporaries: the parser stops at the
// first local that would pass it, the code generator at anything else that does.
const int kMaxRegisters = 250;

enum NodeKind : uint8_t {
    // expressions
    N_NULL, N_UNDEFINED, N_TRUE, N_FALSE, N_INT, N_FLOAT, N_STRING,
    N_NAME, N_IVAR, N_THIS, N_ARRAY, N_MAP, N_FUN, N_CLASS,
    N_UNARY, N_BINARY, N_ANDAND, N_OROR, N_TERNARY,
    N_CALL, N_SEND, N_MEMBER, N_INDEX, N_FIBER, N_YIELD, N_RANGE, N_TOARRAY, N_TOMAP,
    N_ONCE, N_CALLEE, N_CATCH,
    // statements
    N_EXPR, N_DEFINE, N_ASSIGN, N_OPASSIGN, N_INCDEC,
    N_IF, N_WHILE, N_FOR, N_EACH, N_BLOCK, N_SWITCH, N_CASE,
    N_BREAK, N_CONTINUE, N_RETURN, N_THROW, N_TRY, N_ASSERT, N_DEFMEMBER,
};

struct FunInfo;
struct ClassInfo;

// A local variable; the parser links every use to its definition.
struct Var {
    std::string name;
    int level = 0;         // function nesting level that owns it
    bool captured = false; // used by an inner function: lives in a cell
    bool used = false;     // read or written somewhere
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
    Node* e = nullptr;       // loop: its else or nobreak block (flag set for nobreak)
    Var* firstStep = nullptr;   // loop: its first_step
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
    bool variadic = false;               // the last parameter, "...rest", takes the other arguments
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

// Names are looked up in maps: a class of many members and the code in it compile in
// time linear in their number (up to a logarithm), not its square.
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
        auto it = m_ivarAt.find(n);
        return it == m_ivarAt.end() ? -1 : it->second;
    }
    // A member, or an accessor's name ("x" and "set_x" of "+ _x").
    bool HasMember(const std::string& n) const { return m_memberNames.count(n) != 0; }
    void AddIvar(const ClassIvar& v)
    {
        m_ivarAt[v.name] = static_cast<int>(ivars.size());
        if (v.accessor) {
            m_memberNames.insert(v.name.substr(1));
            m_memberNames.insert("set_" + v.name.substr(1));
        }
        ivars.push_back(v);
    }
    void AddMember(const ClassMember& m)
    {
        m_memberNames.insert(m.name);
        members.push_back(m);
    }

private:
    std::map<std::string, int> m_ivarAt;
    std::set<std::string> m_memberNames;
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
