// Recursive-descent parser. It resolves local variables as it goes (a use always
// follows its definition) and leaves module, class and library names to the code
// generator, which knows every top-level definition of the file.
#include "xast.h"
#include "xobject.h"

namespace xtal {

namespace {

// ======================================================================================
// The parser: tokens, nodes and scopes
// ======================================================================================

const int kMaxDepth = 200;

// Thrown by Fail once the message, line and arguments are stored in m_err, and caught only by
// Parse, which turns it into a false result; it carries no data of its own.
struct ParseFail {
};

// Every local in sight by name, the innermost last, each with the index of its scope: a
// use and a definition cost a look-up, however many locals the function has.
using Visible = std::map<std::string, std::vector<std::pair<Var*, size_t>>>;

// One entry per nesting that can hold locals (module top, block, loop, condition, function, class
// body, initialiser). PopScope uses the stored map iterators to undo exactly the names this scope
// added; std::map iterators stay valid while other names are inserted.
struct Scope {
    std::vector<Visible::iterator> names;   // of the locals defined here
    // The function nesting (m_level) when the scope was pushed. PushScope copies live from the
    // enclosing scope only when the levels match, so each new function starts counting registers
    // from zero.
    int level = 0;
    bool top = false;   // the module's own top level: definitions are members
    int live = 0;       // locals of its function here and in the scopes around it
};

// Turns the token vector into nodes, function and class records owned by the chunk, resolving
// locals against m_visible/m_scopes as definitions and uses are met. Any error stops the whole
// parse by throwing from Fail.
class Parser {
public:
    // Only references are kept: tokens, chunk and err must outlive the parser. Peek falls back to
    // m_t.back(), so the token vector must not be empty.
    Parser(const std::vector<Token>& tokens, Chunk& chunk, CompileError& err)
        : m_t(tokens), m_chunk(chunk), m_err(err) {}

    void Run();

private:
    // tokens
    const Token& Peek(size_t ahead = 0) const
    {
        // Any index past the end reads the last token. For example, with 7 tokens, m_pos 5 and
        // ahead 3, i is 8 and m_t[6] is returned.
        size_t i = m_pos + ahead;
        return i < m_t.size() ? m_t[i] : m_t.back();
    }
    const Token& Next()
    {
        const Token& t = Peek();
        // The cursor never moves past the last token, so calling Next there keeps returning that
        // same token.
        if (m_pos < m_t.size() - 1) {
            ++m_pos;
        }
        return t;
    }
    // The token just consumed, or the first token before anything is read. Used for line numbers
    // and to tell whether the previous statement ended with '}'.
    const Token& Prev() const { return m_t[m_pos > 0 ? m_pos - 1 : 0]; }
    // Kind is checked before sub, because operator and keyword codes share the sub field and could
    // have equal values.
    bool IsOp(Operator op, size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return t.kind == TK_OP && t.sub == op;
    }
    bool IsKw(Keyword kw, size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return t.kind == TK_KEYWORD && t.sub == kw;
    }
    bool IsName(size_t ahead = 0) const { return Peek(ahead).kind == TK_NAME; }
    bool Accept(Operator op)
    {
        if (IsOp(op)) {
            Next();
            return true;
        }
        return false;
    }
    void Expect(Operator op)
    {
        if (!Accept(op)) {
            FailExpected(OperatorName(op));
        }
    }
    // Accepts any TK_NAME, including ones starting with '_'. Callers that must reject
    // instance-variable names check the first character themselves.
    std::string ExpectName()
    {
        if (!IsName()) {
            FailExpected("a name");
        }
        return Next().text;
    }
    // Text for "found X" in messages. Both number kinds read "number". The default branch treats
    // every other kind as an operator.
    static std::string Describe(const Token& t)
    {
        switch (t.kind) {
        case TK_EOF: return "end of file";
        case TK_INT: return "number";
        case TK_FLOAT: return "number";
        case TK_STRING: return "string";
        case TK_NAME: return "'" + t.text + "'";
        case TK_KEYWORD: return std::string("'") + KeywordName(static_cast<Keyword>(t.sub)) + "'";
        default: return std::string("'") + OperatorName(static_cast<Operator>(t.sub)) + "'";
        }
    }
    // Nodes, vars and functions already added to the chunk stay there. The chunk is only partly
    // built when Parse returns false.
    [[noreturn]] void Fail(MessageId id, int32_t line, const std::string& a1 = std::string(), const std::string& a2 = std::string())
    {
        m_err.line = line;
        m_err.id = id;
        m_err.a1 = a1;
        m_err.a2 = a2;
        throw ParseFail();
    }
    [[noreturn]] void FailExpected(const std::string& what)
    {
        // Both arguments are quoted. For example, FailExpected(";") with the name foo next gives
        // the arguments "';'" and "'foo'".
        Fail(MSG_EXPECTED, Peek().line, "'" + what + "'", Describe(Peek()));
    }
    [[noreturn]] void FailUnexpected()
    {
        Fail(MSG_UNEXPECTED_TOKEN, Peek().line, Describe(Peek()));
    }

    // tree
    Node* New(NodeKind kind, int32_t line)
    {
        // The chunk owns every node through its nodes vector, so the raw pointer handed back stays
        // valid as long as the chunk does.
        m_chunk.nodes.emplace_back(new Node());
        Node* n = m_chunk.nodes.back().get();
        n->kind = kind;
        n->line = line;
        return n;
    }
    // A node's depth is one more than the deepest child in a..e or list. list2 is not scanned, so
    // CallArgs and ArrayOrMap append list2 to list before calling this. For example, children of
    // depth 3 and 5 give depth 6, and anything above kMaxDepth fails.
    void Deepen(Node* n)
    {
        int d = 0;
        for (Node* c : { n->a, n->b, n->c, n->d, n->e }) {
            if (c && c->depth > d) {
                d = c->depth;
            }
        }
        for (Node* c : n->list) {
            if (c && c->depth > d) {
                d = c->depth;
            }
        }
        n->depth = d + 1;
        if (n->depth > kMaxDepth) {
            Fail(MSG_NESTING_TOO_DEEP, n->line);
        }
    }
    // Bounds the parser's own recursion, separately from node depth. The destructor also runs when
    // Fail throws, so m_depth unwinds with the C++ stack.
    struct DepthGuard {
        explicit DepthGuard(Parser& p) : m_p(p)
        {
            if (++m_p.m_depth > kMaxDepth) {
                m_p.Fail(MSG_NESTING_TOO_DEEP, m_p.Peek().line);
            }
        }
        ~DepthGuard() { --m_p.m_depth; }
        Parser& m_p;
    };

    // scopes
    void PushScope(bool top = false)
    {
        // Within one function, a nested scope inherits the live count of its parent. A scope
        // pushed after FunLiteral or Lambda raises m_level starts at 0.
        Scope s;
        s.level = m_level;
        s.top = top;
        if (!m_scopes.empty() && m_scopes.back().level == m_level) {
            s.live = m_scopes.back().live;
        }
        m_scopes.push_back(s);
    }
    void PopScope()
    {
        // Each name has at most one entry per scope, because Declare refuses duplicates. So one
        // pop_back per recorded iterator removes this scope's entry and uncovers the next outer
        // definition, if any.
        for (Visible::iterator it : m_scopes.back().names) {
            it->second.pop_back();
        }
        m_scopes.pop_back();
    }
    // A local in the current scope, or null for a module member at top level. Every local
    // takes a register while it is in scope (first_step only when the loop reads it): one
    // past what a function has is the error the code generator would give, given here,
    // before the rest of the file is read.
    Var* Declare(const std::string& name, int32_t line, bool takesRegister = true)
    {
        Scope& s = m_scopes.back();
        // Module-level definitions are not locals. Their names go to the chunk in definition
        // order, and a null Var tells the code generator to treat the name as a member.
        if (s.top) {
            if (!m_topNames.insert(name).second) {
                Fail(MSG_REDEFINED, line, name);
            }
            m_chunk.topNames.push_back(name);
            return nullptr;
        }
        // Finds the existing entry or inserts an empty one. Either way, the iterator can be
        // recorded in the scope.
        Visible::iterator it = m_visible.emplace(name, Visible::mapped_type()).first;
        // Only a clash within the same scope is an error; shadowing an outer scope is allowed. For
        // example, x defined in scope 1 can be defined again in scope 2, but not twice in scope 2.
        if (!it->second.empty() && it->second.back().second == m_scopes.size() - 1) {
            Fail(MSG_REDEFINED, line, name);
        }
        // live is never decremented. Sibling blocks reuse registers because each copies its
        // parent's count when pushed. For example, with a defined, then blocks {b} and {c} one
        // after the other, both blocks reach live 2, not 3.
        if (takesRegister && ++s.live > kMaxRegisters) {
            Fail(MSG_TOO_COMPLEX, line, "registers");
        }
        m_chunk.vars.emplace_back(new Var());
        Var* v = m_chunk.vars.back().get();
        v->name = name;
        v->level = m_level;
        // Records the scope index that the redefinition check above compares against.
        it->second.emplace_back(v, m_scopes.size() - 1);
        s.names.push_back(it);
        return v;
    }
    // Returns the innermost visible local. A null result means the name is not a local, and
    // resolving it is left to the code generator.
    Var* Lookup(const std::string& name)
    {
        Visible::iterator it = m_visible.find(name);
        if (it == m_visible.end() || it->second.empty()) {
            return nullptr;
        }
        Var* v = it->second.back().first;
        // A local defined in an enclosing function but read from an inner one is flagged for
        // capture. For example, x defined at level 0 and used inside a fun at level 1 sets
        // captured.
        if (v->level != m_level) {
            v->captured = true;
        }
        v->used = true;
        return v;
    }
    FunInfo* NewFun(uint8_t kind, int32_t line)
    {
        m_chunk.funs.emplace_back(new FunInfo());
        FunInfo* f = m_chunk.funs.back().get();
        f->kind = kind;
        f->line = line;
        // Functions created while a class body is parsed record that class. FunParams relies on
        // this to allow "_x" parameters.
        f->cls = m_class;
        return f;
    }

    // statements
    Node* Statement();
    Node* StatementInScope();
    Node* Block(bool newScope = true);
    Node* SimpleStatement();
    void EndStatement();
    Node* If();
    Node* While(const std::string& label);
    Node* For(const std::string& label);
    Node* Switch();
    Node* Try();
    Node* EachBody(Node* iterable, const std::string& label, int32_t line);
    Node* ConditionDefine();
    void Condition(Node* n);
    Node* DefineStatement(const std::vector<std::string>& names, int32_t line);
    Node* FunStatement();
    Node* ClassStatement();

    // expressions
    Node* Expression();
    Node* Binary(int minPrec);
    Node* Unary();
    Node* Postfix();
    Node* MemberAccess(Node* e);
    Node* MemberChain(Node* e);
    void MemberName(Node* n);
    Node* Primary();
    void CallArgs(Node* call);
    Node* ArrayOrMap();
    Node* FunLiteral(uint8_t kind, const std::string& name, bool nameGiven, bool allowExpr = true);
    bool StartsExpression() const;
    void LoopClause(Node* loop);
    void FunParams(FunInfo* f, Operator close);
    void FunBody(FunInfo* f, bool allowExpr);
    Node* Lambda();
    Node* ClassLiteral(bool singleton, const std::string& name);
    void ClassBody(ClassInfo* info);
    bool IsAssignOp(uint8_t& op) const;

    const std::vector<Token>& m_t;
    Chunk& m_chunk;
    CompileError& m_err;
    size_t m_pos = 0;
    int m_depth = 0;
    int m_level = 0;
    ClassInfo* m_class = nullptr;
    std::vector<Scope> m_scopes;
    Visible m_visible;
    std::set<std::string> m_topNames;
};

// ======================================================================================
// Statements
// ======================================================================================

bool IsSimpleTarget(const Node* n)
{
    // The node kinds that assignment, op-assignment and ++/-- accept as targets. Anything else is
    // rejected with MSG_BAD_ASSIGN_TARGET.
    return n->kind == N_NAME || n->kind == N_IVAR || n->kind == N_SEND || n->kind == N_INDEX || n->kind == N_MEMBER;
}

void Parser::Run()
{
    // The whole file becomes the body of a PK_TOP function. Its scope is marked top, so
    // definitions there become module members rather than locals.
    m_chunk.top = NewFun(PK_TOP, 1);
    m_chunk.top->name = "top";
    PushScope(true);
    Node* body = New(N_BLOCK, 1);
    while (Peek().kind != TK_EOF) {
        // A null statement is a lone ';' and is dropped.
        Node* s = Statement();
        if (s) {
            body->list.push_back(s);
        }
    }
    PopScope();
    m_chunk.top->body = body;
}

Node* Parser::Block(bool newScope)
{
    // With newScope false, the block shares the caller's current scope instead of opening one.
    DepthGuard guard(*this);
    int32_t line = Peek().line;
    Expect(OP_LBRACE);
    if (newScope) {
        PushScope();
    }
    Node* b = New(N_BLOCK, line);
    while (!IsOp(OP_RBRACE)) {
        // Checked before each statement, so a missing '}' reports "expected '}'" rather than
        // whatever Statement would say about end of file.
        if (Peek().kind == TK_EOF) {
            FailExpected("}");
        }
        Node* s = Statement();
        if (s) {
            b->list.push_back(s);
        }
    }
    Next();
    if (newScope) {
        PopScope();
    }
    return b;
}

// A statement that forms its own scope: the body of if, while, for and each.
Node* Parser::StatementInScope()
{
    // Gives a single-statement body its own scope, so a definition there ends with it. A lone ';'
    // gives null, which is replaced by an empty block so callers always get a body node.
    PushScope();
    Node* s = Statement();
    PopScope();
    if (!s) {
        s = New(N_BLOCK, Prev().line);
    }
    return s;
}

// The ';' is optional after a statement that ended with '}', before a closing '}', and at end of
// file. For example, "x: fun(){ }" on its own line needs no ';'.
void Parser::EndStatement()
{
    if (Accept(OP_SEMI)) {
        return;
    }
    if (Prev().kind == TK_OP && Prev().sub == OP_RBRACE) {
        return;
    }
    if (IsOp(OP_RBRACE) || Peek().kind == TK_EOF) {
        return;
    }
    FailExpected(";");
}

Node* Parser::Statement()
{
    // Dispatches on the first token. Keyword statements and blocks are tried first, then labels,
    // then SimpleStatement.
    DepthGuard guard(*this);
    const Token& t = Peek();
    if (t.kind == TK_OP) {
        if (t.sub == OP_SEMI) {
            Next();
            return nullptr;
        }
        if (t.sub == OP_LBRACE) {
            return Block();
        }
    }
    if (t.kind == TK_KEYWORD) {
        switch (t.sub) {
        case KW_IF: return If();
        case KW_WHILE: return While(std::string());
        case KW_FOR: return For(std::string());
        case KW_SWITCH: return Switch();
        case KW_TRY: return Try();
        case KW_FUN:
        case KW_METHOD:
            // "fun"/"method" followed by a name is a definition. Otherwise control falls through
            // and the keyword starts an expression such as an anonymous function literal.
            if (IsName(1)) {
                return FunStatement();
            }
            break;
        case KW_CLASS:
        case KW_SINGLETON:
            if (IsName(1)) {
                return ClassStatement();
            }
            break;
        default:
            break;
        }
    }
    // label: loop, label: { block }
    if (t.kind == TK_NAME && IsOp(OP_COLON, 1) && t.text[0] != '_') {
        if (IsKw(KW_WHILE, 2) || IsKw(KW_FOR, 2)) {
            std::string label = Next().text;
            // Skips the ':' so the loop keyword or '{' is next.
            Next();
            return IsKw(KW_WHILE) ? While(label) : For(label);
        }
        if (IsOp(OP_LBRACE, 2)) {
            std::string label = Next().text;
            Next();
            Node* b = Block();
            b->text = label;
            return b;
        }
    }
    Node* s = SimpleStatement();
    // An each-loop already ends with its block or with the statement of its else/nobreak clause.
    // The closing ';' was eaten there, so EndStatement would wrongly demand another one.
    if (s->kind == N_EACH) {
        return s;
    }
    EndStatement();
    return s;
}

// On success, op receives the plain binary operator behind the compound one. For example, '+='
// gives OP_ADD. On failure, op is left unchanged.
bool Parser::IsAssignOp(uint8_t& op) const
{
    const Token& t = Peek();
    if (t.kind != TK_OP) {
        return false;
    }
    switch (t.sub) {
    case OP_ADD_ASSIGN: op = OP_ADD; return true;
    case OP_SUB_ASSIGN: op = OP_SUB; return true;
    case OP_MUL_ASSIGN: op = OP_MUL; return true;
    case OP_DIV_ASSIGN: op = OP_DIV; return true;
    case OP_MOD_ASSIGN: op = OP_MOD; return true;
    case OP_CAT_ASSIGN: op = OP_CAT; return true;
    case OP_AND_ASSIGN: op = OP_AND; return true;
    case OP_OR_ASSIGN: op = OP_OR; return true;
    case OP_XOR_ASSIGN: op = OP_XOR; return true;
    case OP_SHL_ASSIGN: op = OP_SHL; return true;
    case OP_SHR_ASSIGN: op = OP_SHR; return true;
    case OP_USHR_ASSIGN: op = OP_USHR; return true;
    default: return false;
    }
}

// Definitions, assignments, ++/--, expression statements and each-blocks.
Node* Parser::SimpleStatement()
{
    const Token& t = Peek();
    int32_t line = t.line;
    const Token& t1 = Peek(1);
    (void)t1;
    if (t.kind == TK_KEYWORD) {
        switch (t.sub) {
        case KW_RETURN: {
            Next();
            Node* r = New(N_RETURN, line);
            // "return;" and "return }" carry no values. Otherwise a comma list is read, as in
            // "return a, b;".
            if (!IsOp(OP_SEMI) && !IsOp(OP_RBRACE) && Peek().kind != TK_EOF) {
                do {
                    r->list.push_back(Expression());
                } while (Accept(OP_COMMA));
            }
            Deepen(r);
            return r;
        }
        case KW_THROW: {
            Next();
            Node* r = New(N_THROW, line);
            r->a = Expression();
            return r;
        }
        case KW_BREAK:
        case KW_CONTINUE: {
            Next();
            Node* r = New(t.sub == KW_BREAK ? N_BREAK : N_CONTINUE, line);
            // The label must be on the same line as the keyword, so a name on the next line is not
            // read as one.
            if (IsName() && Peek().line == line) {
                r->text = Next().text;
            }
            return r;
        }
        case KW_YIELD: {
            // "yield a, b;" gives the values together
            Next();
            // The statement form takes a comma list. The expression form in Primary takes at most
            // one value.
            Node* y = New(N_YIELD, line);
            if (StartsExpression()) {
                do {
                    y->list.push_back(Expression());
                } while (Accept(OP_COMMA));
            }
            Deepen(y);
            Node* n = New(N_EXPR, line);
            n->a = y;
            Deepen(n);
            return n;
        }
        case KW_ASSERT: {
            Next();
            Node* n = New(N_ASSERT, line);
            n->a = Expression();
            if (Accept(OP_COMMA)) {
                n->b = Expression();
            }
            Deepen(n);
            return n;
        }
        default:
            break;
        }
    }
    if (IsOp(OP_INC) || IsOp(OP_DEC)) {
        uint8_t op = Next().sub;
        // The target is parsed as a Postfix, so "++a.b[i]" targets the index expression.
        Node* target = Postfix();
        if (!IsSimpleTarget(target)) {
            Fail(MSG_BAD_ASSIGN_TARGET, line);
        }
        Node* n = New(N_INCDEC, line);
        n->op = op;
        n->a = target;
        return n;
    }
    // name, name, ...: values
    if (t.kind == TK_NAME && t.text[0] != '_') {
        size_t i = 0;
        std::vector<std::string> names;
        for (;;) {
            if (Peek(i).kind != TK_NAME || Peek(i).text[0] == '_') {
                names.clear();
                break;
            }
            names.push_back(Peek(i).text);
            if (IsOp(OP_COLON, i + 1)) {
                break;
            }
            if (!IsOp(OP_COMMA, i + 1)) {
                names.clear();
                break;
            }
            i += 2;
        }
        if (!names.empty()) {
            // Skips the names, the commas and the ':'. For example, "a, b: 1, 2" stops with i at
            // 2, and m_pos advances by 4, past "a , b :".
            m_pos += i + 2;
            return DefineStatement(names, line);
        }
    }
    Node* first = Expression();
    // "C::name: value" (also "C::(name): value"): a new member of a class or module
    if (first->kind == N_MEMBER && !first->question && !first->parenthesized && IsOp(OP_COLON)) {
        Next();
        Node* n = New(N_DEFMEMBER, line);
        n->a = first;
        n->b = Expression();
        Deepen(n);
        return n;
    }
    std::vector<Node*> targets{ first };
    while (IsOp(OP_COMMA)) {
        Next();
        targets.push_back(Expression());
    }
    uint8_t op = 0;
    if (IsOp(OP_ASSIGN)) {
        Next();
        Node* n = New(N_ASSIGN, line);
        for (Node* target : targets) {
            // Parenthesised targets are rejected only here. Op-assignment and ++/-- check only the
            // node kind.
            if (!IsSimpleTarget(target) || target->parenthesized) {
                Fail(MSG_BAD_ASSIGN_TARGET, target->line);
            }
        }
        n->list = targets;
        // The number of values is not compared with the number of targets here.
        do {
            n->list2.push_back(Expression());
        } while (Accept(OP_COMMA));
        Deepen(n);
        return n;
    }
    // A comma list is only valid as the left side of '='.
    if (targets.size() > 1) {
        FailExpected("=");
    }
    if (IsAssignOp(op)) {
        Next();
        if (!IsSimpleTarget(first)) {
            Fail(MSG_BAD_ASSIGN_TARGET, line);
        }
        Node* n = New(N_OPASSIGN, line);
        n->op = op;
        n->a = first;
        n->b = Expression();
        Deepen(n);
        return n;
    }
    if (IsOp(OP_INC) || IsOp(OP_DEC)) {
        if (!IsSimpleTarget(first)) {
            Fail(MSG_BAD_ASSIGN_TARGET, line);
        }
        Node* n = New(N_INCDEC, line);
        n->op = Next().sub;
        n->a = first;
        return n;
    }
    // An expression followed by '{' is an each-loop over it, as in "xs { println(it) }". The
    // exception is an expression that itself ended with '}', such as a function literal, where the
    // '{' starts a separate block.
    if (IsOp(OP_LBRACE) && !(Prev().kind == TK_OP && Prev().sub == OP_RBRACE)) {
        return EachBody(first, std::string(), line);
    }
    Node* n = New(N_EXPR, line);
    n->a = first;
    Deepen(n);
    return n;
}

Node* Parser::DefineStatement(const std::vector<std::string>& names, int32_t line)
{
    Node* n = New(N_DEFINE, line);
    n->names = names;
    // The values are read before the names exist: "x: x;" reads the outer x.
    do {
        n->list2.push_back(Expression());
    } while (Accept(OP_COMMA));
    Deepen(n);
    // label: iterable { block }
    if (names.size() == 1 && n->list2.size() == 1 && IsOp(OP_LBRACE) &&
        !(Prev().kind == TK_OP && Prev().sub == OP_RBRACE)) {
        return EachBody(n->list2[0], names[0], line);
    }
    // The flag tells the code generator whether the names are module members or locals.
    n->flag = m_scopes.back().top;
    for (const std::string& name : names) {
        // At top level, Declare returns null, so vars holds one null per name.
        n->vars.push_back(Declare(name, line));
    }
    return n;
}

Node* Parser::EachBody(Node* iterable, const std::string& label, int32_t line)
{
    Node* n = New(N_EACH, line);
    n->a = iterable;
    n->text = label;
    Expect(OP_LBRACE);
    // The parameters, first_step and the body share this one scope.
    PushScope();
    // "|a, b|" names the parameters and "||" declares none. Without either, one parameter named
    // "it" is implied. A trailing comma before the closing '|' is accepted.
    if (Accept(OP_OR)) {
        while (!IsOp(OP_OR)) {
            n->vars.push_back(Declare(ExpectName(), line));
            if (!Accept(OP_COMMA)) {
                break;
            }
        }
        Expect(OP_OR);
    } else if (Accept(OP_OROR)) {
        // no parameters
    } else {
        n->vars.push_back(Declare("it", line));
    }
    // Declared after the parameters and without a register, unlike them.
    n->firstStep = Declare("first_step", line, false);
    Node* body = New(N_BLOCK, line);
    // The body is read here rather than through Block, so it stays in the parameters' scope. A
    // body definition that reuses a parameter name therefore fails as a redefinition.
    while (!IsOp(OP_RBRACE)) {
        if (Peek().kind == TK_EOF) {
            FailExpected("}");
        }
        Node* s = Statement();
        if (s) {
            body->list.push_back(s);
        }
    }
    Next();
    PopScope();
    n->b = body;
    // The else/nobreak clause is parsed after PopScope, so the loop parameters are not visible in
    // it.
    LoopClause(n);
    Deepen(n);
    return n;
}

// ======================================================================================
// Conditions, branches and loops
// ======================================================================================

// "else{..}" after a loop runs when its body never ran, "nobreak{..}" when no break left it.
void Parser::LoopClause(Node* loop)
{
    if (IsKw(KW_ELSE) || IsKw(KW_NOBREAK)) {
        // flag is true for nobreak and false for else. The clause is kept in e.
        loop->flag = IsKw(KW_NOBREAK);
        Next();
        loop->e = StatementInScope();
    }
}

// The condition of if, while and switch: an expression, or a definition whose variable
// is then tested.
void Parser::Condition(Node* n)
{
    // d holds the definition and a reads its variable. The read node is built directly rather than
    // through Lookup, so it sets neither used nor captured.
    n->d = ConditionDefine();
    if (n->d) {
        Node* use = New(N_NAME, n->line);
        use->text = n->d->names[0];
        use->var = n->d->vars[0];
        n->a = use;
    } else {
        n->a = Expression();
    }
}

// "if(v: f())": the condition defines a variable for the statement.
Node* Parser::ConditionDefine()
{
    // One name only, unlike DefineStatement. The name is declared after its value, so "if(x: x)"
    // reads the outer x.
    if (IsName() && Peek().text[0] != '_' && IsOp(OP_COLON, 1)) {
        int32_t line = Peek().line;
        std::string name = Next().text;
        Next();
        Node* n = New(N_DEFINE, line);
        n->names.push_back(name);
        n->list2.push_back(Expression());
        n->vars.push_back(Declare(name, line));
        return n;
    }
    return nullptr;
}

Node* Parser::If()
{
    int32_t line = Next().line;
    Expect(OP_LPAREN);
    // The scope opens before the condition, so a variable it defines is visible in both branches
    // and ends after the else.
    PushScope();
    Node* n = New(N_IF, line);
    Condition(n);
    Expect(OP_RPAREN);
    n->b = StatementInScope();
    if (IsKw(KW_ELSE)) {
        Next();
        n->c = StatementInScope();
    }
    PopScope();
    Deepen(n);
    return n;
}

Node* Parser::While(const std::string& label)
{
    int32_t line = Next().line;
    Expect(OP_LPAREN);
    PushScope();
    Node* n = New(N_WHILE, line);
    n->text = label;
    // Declared before the condition, in the same scope as any condition variable. The else/nobreak
    // clause comes after PopScope and cannot see them.
    n->firstStep = Declare("first_step", line, false);
    Condition(n);
    Expect(OP_RPAREN);
    n->b = StatementInScope();
    PopScope();
    LoopClause(n);
    Deepen(n);
    return n;
}

Node* Parser::For(const std::string& label)
{
    int32_t line = Next().line;
    Expect(OP_LPAREN);
    PushScope();
    Node* n = New(N_FOR, line);
    n->text = label;
    n->firstStep = Declare("first_step", line, false);
    // Each of the three parts is optional. The first and last go through SimpleStatement, so
    // "for(i: 0; i < n; i++)" defines i in the loop scope.
    if (!IsOp(OP_SEMI)) {
        n->d = SimpleStatement();
    }
    Expect(OP_SEMI);
    if (!IsOp(OP_SEMI)) {
        n->a = Expression();
    }
    Expect(OP_SEMI);
    if (!IsOp(OP_RPAREN)) {
        n->c = SimpleStatement();
    }
    Expect(OP_RPAREN);
    n->b = StatementInScope();
    PopScope();
    LoopClause(n);
    Deepen(n);
    return n;
}

Node* Parser::Switch()
{
    int32_t line = Next().line;
    Expect(OP_LPAREN);
    PushScope();
    Node* n = New(N_SWITCH, line);
    Condition(n);
    Expect(OP_RPAREN);
    Expect(OP_LBRACE);
    // Cases are kept in list, each with its values in list and its block in b. The default block
    // goes in c.
    while (!IsOp(OP_RBRACE)) {
        if (IsKw(KW_CASE)) {
            Node* c = New(N_CASE, Next().line);
            Expect(OP_LPAREN);
            do {
                c->list.push_back(Expression());
            } while (Accept(OP_COMMA));
            Expect(OP_RPAREN);
            c->b = Block();
            Deepen(c);
            n->list.push_back(c);
        } else if (IsKw(KW_DEFAULT)) {
            Next();
            // A second default fails at its keyword.
            if (n->c) {
                FailUnexpected();
            }
            n->c = Block();
        } else {
            FailExpected("case");
        }
    }
    Next();
    PopScope();
    Deepen(n);
    return n;
}

Node* Parser::Try()
{
    int32_t line = Next().line;
    Node* n = New(N_TRY, line);
    n->a = Block();
    if (IsKw(KW_CATCH)) {
        Next();
        Expect(OP_LPAREN);
        PushScope();
        // The catch variable lives in a scope around the catch block only.
        n->vars.push_back(Declare(ExpectName(), Prev().line));
        Expect(OP_RPAREN);
        n->b = Block();
        PopScope();
    }
    if (IsKw(KW_FINALLY)) {
        Next();
        n->c = Block();
    }
    // A try needs a catch or a finally, or both.
    if (!n->b && !n->c) {
        FailExpected("catch");
    }
    Deepen(n);
    return n;
}

// ======================================================================================
// Operators
// ======================================================================================

int BinaryPrec(const Token& t, const Token& next)
{
    // A higher value binds tighter, and 0 means the token is not a binary operator, which ends
    // Binary's loop. "is" and "in" rank with the comparisons.
    if (t.kind == TK_KEYWORD) {
        return (t.sub == KW_IS || t.sub == KW_IN) ? 7 : 0;
    }
    if (t.kind != TK_OP) {
        return 0;
    }
    switch (t.sub) {
    case OP_MUL: case OP_DIV: case OP_MOD: return 10;
    case OP_ADD: case OP_SUB: case OP_CAT: return 9;
    case OP_SHL: case OP_SHR: case OP_USHR: return 8;
    case OP_EQ: case OP_NE: case OP_ID: case OP_NID: case OP_LT: case OP_GT: case OP_LE: case OP_GE: return 7;
    case OP_NOT:
        // "!is" and "!in"
        return (next.kind == TK_KEYWORD && (next.sub == KW_IS || next.sub == KW_IN)) ? 7 : 0;
    case OP_AND: return 6;
    case OP_XOR: return 5;
    case OP_OR: return 4;
    case OP_ANDAND: return 3;
    case OP_OROR: return 2;
    default: return 0;
    }
}

std::string OpText(uint8_t op)
{
    // Binary stores 200 and 201 as the op codes of the keyword operators "is" and "in". They are
    // mapped back to text here for messages.
    if (op == 200) {
        return "is";
    }
    if (op == 201) {
        return "in";
    }
    return OperatorName(static_cast<Operator>(op));
}

Node* Parser::Expression()
{
    DepthGuard guard(*this);
    // Binary(2) takes every binary operator. The branches of '?' are full expressions, so "a ? b :
    // c ? d : e" nests the second ternary in c.
    Node* cond = Binary(2);
    if (IsOp(OP_QUESTION)) {
        int32_t line = Next().line;
        Node* n = New(N_TERNARY, line);
        n->a = cond;
        n->b = Expression();
        Expect(OP_COLON);
        n->c = Expression();
        Deepen(n);
        cond = n;
    }
    // "e catch(x) alt": the loosest of all
    if (IsKw(KW_CATCH)) {
        int32_t line = Next().line;
        Node* n = New(N_CATCH, line);
        n->a = cond;
        Expect(OP_LPAREN);
        // The catch variable is visible only in the alternative expression.
        PushScope();
        n->vars.push_back(Declare(ExpectName(), line));
        Expect(OP_RPAREN);
        n->b = Expression();
        PopScope();
        Deepen(n);
        return n;
    }
    return cond;
}

// Precedence climbing. The right operand is read with prec + 1, so operators of equal rank group
// to the left. For example, "a - b - c": the inner call stops before the second '-', giving (a -
// b), which the loop then extends to ((a - b) - c).
Node* Parser::Binary(int minPrec)
{
    DepthGuard guard(*this);
    Node* left = Unary();
    for (;;) {
        const Token& t = Peek();
        int prec = BinaryPrec(t, Peek(1));
        if (prec == 0 || prec < minPrec) {
            return left;
        }
        int32_t line = t.line;
        // The spacing is recorded on the node for the check below.
        bool spaced = t.spaceBefore && t.spaceAfter;
        bool tight = !t.spaceBefore && !t.spaceAfter;
        uint8_t op;
        bool negate = false;
        if (t.kind == TK_OP && t.sub == OP_NOT) {
            negate = true;
            Next();
            // For "!is" and "!in", spacing is measured from before the '!' to after the keyword,
            // which is the token Peek returns once '!' is consumed.
            spaced = t.spaceBefore && Peek().spaceAfter;
            tight = !t.spaceBefore && !Peek().spaceAfter;
        }
        const Token& opTok = Next();
        if (opTok.kind == TK_KEYWORD) {
            op = opTok.sub == KW_IS ? 200 : 201;   // is / in
        } else {
            op = opTok.sub;
        }
        Node* right = Binary(prec + 1);
        Node* n;
        // "&&" and "||" get their own node kinds. Every other operator becomes N_BINARY, with flag
        // marking the '!' forms.
        if (op == OP_ANDAND) {
            n = New(N_ANDAND, line);
        } else if (op == OP_OROR) {
            n = New(N_OROR, line);
        } else {
            n = New(N_BINARY, line);
            n->op = op;
            n->flag = negate;
        }
        n->a = left;
        n->b = right;
        n->spaced = spaced;
        n->tight = tight;
        // "10+5 * 6": a tighter operator written loosely inside a looser one written tight.
        if (tight) {
            for (Node* side : { left, right }) {
                if ((side->kind == N_BINARY || side->kind == N_ANDAND || side->kind == N_OROR) &&
                    !side->parenthesized && side->spaced) {
                    // The arguments are the outer operator, then the inner one. In the "10+5 * 6"
                    // case, the tight '+' has a spaced '*' on its right, giving "+" and "*". A
                    // parenthesised side is exempt.
                    Fail(MSG_SPACING, line, OpText(op), OpText(side->kind == N_BINARY ? side->op : static_cast<uint8_t>(side->kind == N_ANDAND ? OP_ANDAND : OP_OROR)));
                }
            }
        }
        Deepen(n);
        // The right side was read with minPrec 8, so a following comparison returns here. For
        // example, "a < b < c" fails at the second '<' instead of nesting.
        if (prec == 7 && BinaryPrec(Peek(), Peek(1)) == 7) {
            Fail(MSG_CHAINED_COMPARISON, Peek().line);
        }
        left = n;
    }
}

Node* Parser::Unary()
{
    DepthGuard guard(*this);
    const Token& t = Peek();
    if (t.kind == TK_KEYWORD && t.sub == KW_ONCE) {
        // Written with a space it takes all the expression to its right; tight, the next term.
        Next();
        Node* n = New(N_ONCE, t.line);
        // In the tight form, "once" takes only the Postfix term after it.
        n->a = t.spaceAfter ? Expression() : Postfix();
        Deepen(n);
        return n;
    }
    // Prefix operators recurse, so "- -x" nests, and they bind looser than postfix forms: "-a.b"
    // negates a.b.
    if (t.kind == TK_OP && (t.sub == OP_SUB || t.sub == OP_ADD || t.sub == OP_CAT || t.sub == OP_NOT)) {
        Next();
        Node* operand = Unary();
        if (t.sub == OP_SUB && !operand->parenthesized && operand->kind == N_INT) {
            // "-5" folds into one N_INT of -5. The negation is done in unsigned arithmetic, so
            // negating the lowest int32 value wraps instead of overflowing a signed int. "-(5)" is
            // not folded because it is parenthesised.
            operand->ival = static_cast<int32_t>(0u - static_cast<uint32_t>(operand->ival));
            return operand;
        }
        if (t.sub == OP_SUB && !operand->parenthesized && operand->kind == N_FLOAT) {
            operand->fval = -operand->fval;
            return operand;
        }
        Node* n = New(N_UNARY, t.line);
        n->op = t.sub;
        n->a = operand;
        Deepen(n);
        return n;
    }
    return Postfix();
}

// ======================================================================================
// Calls, members and primary expressions
// ======================================================================================

// Whether the next token can begin an expression (for the optional operand of yield).
bool Parser::StartsExpression() const
{
    // Closers, ',', ':', end of file and the keywords catch and else mean no operand follows.
    // Everything else is assumed to start one.
    const Token& t = Peek();
    switch (t.kind) {
    case TK_EOF:
        return false;
    case TK_OP:
        switch (t.sub) {
        case OP_SEMI: case OP_RPAREN: case OP_RBRACKET: case OP_RBRACE: case OP_COMMA: case OP_COLON:
            return false;
        default:
            return true;
        }
    case TK_KEYWORD:
        return t.sub != KW_CATCH && t.sub != KW_ELSE;
    default:
        return true;
    }
}

// Positional arguments go in list, named ones in names and list2 side by side, and a "...x" spread
// in d. Positional arguments must come first, then either named arguments or one spread, which
// must be last. A trailing comma before ')' is accepted.
void Parser::CallArgs(Node* call)
{
    Expect(OP_LPAREN);
    while (!IsOp(OP_RPAREN)) {
        if (call->d) {
            FailExpected(")");   // "...args" comes last
        }
        if (Accept(OP_ELLIPSIS)) {
            if (!call->names.empty()) {
                FailExpected("a named argument");
            }
            call->d = Expression();
        } else if (IsName() && IsOp(OP_COLON, 1)) {
            call->names.push_back(Next().text);
            Next();
            call->list2.push_back(Expression());
        } else {
            if (!call->names.empty()) {
                FailExpected("a named argument");
            }
            call->list.push_back(Expression());
        }
        if (!Accept(OP_COMMA)) {
            break;
        }
    }
    Expect(OP_RPAREN);
    for (Node* n : call->list2) {
        // After Deepen, the resize drops the appended values again. For example, 2 positional and
        // 1 named argument make list hold 3 while Deepen runs, then 2 again.
        call->list.push_back(n);   // depth only; moved back below
    }
    Deepen(call);
    call->list.resize(call->list.size() - call->list2.size());
}

// One member access on e (a send or a "::" read, by name or by a computed name), or null
// when none follows.
Node* Parser::MemberAccess(Node* e)
{
    // '.' and '.?' give an N_SEND, whose arguments are read at once, with flag marking the call.
    // '::' and '::?' give an N_MEMBER without a call; a following '(' is handled by Postfix as a
    // separate N_CALL.
    const Token& t = Peek();
    if (t.kind != TK_OP) {
        return nullptr;
    }
    if (t.sub == OP_DOT || t.sub == OP_DOTQ) {
        Next();
        Node* n = New(N_SEND, t.line);
        n->question = t.sub == OP_DOTQ;
        n->a = e;
        MemberName(n);
        if (IsOp(OP_LPAREN)) {
            n->flag = true;
            CallArgs(n);
        }
        Deepen(n);
        return n;
    }
    if (t.sub == OP_DCOLON || t.sub == OP_DCOLONQ) {
        Next();
        Node* n = New(N_MEMBER, t.line);
        n->question = t.sub == OP_DCOLONQ;
        n->a = e;
        MemberName(n);
        Deepen(n);
        return n;
    }
    return nullptr;
}

// The name after "." or "::": a name, or "(expression)" computing it.
void Parser::MemberName(Node* n)
{
    // A computed name goes in c and leaves text empty.
    if (Accept(OP_LPAREN)) {
        n->c = Expression();
        Expect(OP_RPAREN);
    } else {
        n->text = ExpectName();
    }
}

// Applies member accesses only, with no calls on their own, indexing or ranges. Used for the right
// end of a range.
Node* Parser::MemberChain(Node* e)
{
    while (Node* n = MemberAccess(e)) {
        e = n;
    }
    return e;
}

Node* Parser::Postfix()
{
    DepthGuard guard(*this);
    // Postfix forms apply left to right. For example, "a.b(1)[2]" becomes N_INDEX over N_SEND(a,
    // b, 1).
    Node* e = Primary();
    for (;;) {
        const Token& t = Peek();
        if (t.kind != TK_OP) {
            return e;
        }
        if (Node* n = MemberAccess(e)) {
            e = n;
        } else if (t.sub == OP_LPAREN) {
            Node* n = New(N_CALL, t.line);
            n->a = e;
            CallArgs(n);
            e = n;
        } else if (t.sub == OP_DOTDOT || t.sub == OP_DOTDOTLT || t.sub == OP_LTDOTDOT || t.sub == OP_LTDOTDOTLT) {
            // As tight as a call: the right end is a term with its member accesses only.
            Next();
            Node* n = New(N_RANGE, t.line);
            n->op = t.sub == OP_DOTDOT ? RK_CLOSED
                : (t.sub == OP_DOTDOTLT ? RK_RIGHT_OPEN : (t.sub == OP_LTDOTDOT ? RK_LEFT_OPEN : RK_OPEN));
            n->a = e;
            // For example, "1..n.size" ends the range at n.size. "1..n+1" is (1..n)+1, because the
            // '+' is seen later by Binary.
            n->b = MemberChain(Primary());
            Deepen(n);
            e = n;
        } else if (t.sub == OP_LBRACKET) {
            Next();
            // "e[]" makes an N_TOARRAY, "e[:]" an N_TOMAP, and anything else inside the brackets
            // is an index.
            if (Accept(OP_RBRACKET)) {
                Node* n = New(N_TOARRAY, t.line);
                n->a = e;
                Deepen(n);
                e = n;
                continue;
            }
            if (IsOp(OP_COLON) && IsOp(OP_RBRACKET, 1)) {
                Next();
                Next();
                Node* n = New(N_TOMAP, t.line);
                n->a = e;
                Deepen(n);
                e = n;
                continue;
            }
            Node* n = New(N_INDEX, t.line);
            n->a = e;
            n->b = Expression();
            Expect(OP_RBRACKET);
            Deepen(n);
            e = n;
        } else {
            return e;
        }
    }
}

Node* Parser::Primary()
{
    DepthGuard guard(*this);
    const Token& t = Peek();
    switch (t.kind) {
    case TK_INT: {
        Next();
        Node* n = New(N_INT, t.line);
        n->ival = t.ival;
        return n;
    }
    case TK_FLOAT: {
        Next();
        Node* n = New(N_FLOAT, t.line);
        n->fval = t.fval;
        return n;
    }
    case TK_STRING: {
        Next();
        Node* n = New(N_STRING, t.line);
        n->text = t.text;
        return n;
    }
    case TK_NAME: {
        Next();
        // Names starting with '_' are instance variables and never go through Lookup.
        if (t.text[0] == '_') {
            Node* n = New(N_IVAR, t.line);
            n->text = t.text;
            return n;
        }
        Node* n = New(N_NAME, t.line);
        n->text = t.text;
        // A null var means the name is not a visible local. It may be a module member, a class or
        // a library name, resolved later.
        n->var = Lookup(t.text);
        return n;
    }
    case TK_KEYWORD:
        switch (t.sub) {
        case KW_NULL: Next(); return New(N_NULL, t.line);
        case KW_UNDEFINED: Next(); return New(N_UNDEFINED, t.line);
        case KW_TRUE: Next(); return New(N_TRUE, t.line);
        case KW_FALSE: Next(); return New(N_FALSE, t.line);
        case KW_THIS: Next(); return New(N_THIS, t.line);
        case KW_FUN:
            Next();
            return FunLiteral(PK_FUN, std::string(), false);
        case KW_METHOD:
            Next();
            return FunLiteral(PK_METHOD, std::string(), false);
        case KW_CLASS:
        case KW_SINGLETON:
            Next();
            return ClassLiteral(t.sub == KW_SINGLETON, std::string());
        case KW_FIBER: {
            Next();
            // A fiber gets a fixed name and needs a '{' body: FunBody refuses the expression form
            // when allowExpr is false.
            Node* n = FunLiteral(PK_FUN, "(fiber)", true, false);
            // The N_FUN node from FunLiteral is retyped in place, keeping its FunInfo.
            n->kind = N_FIBER;
            return n;
        }
        case KW_YIELD: {
            Next();
            Node* n = New(N_YIELD, t.line);
            if (StartsExpression()) {
                n->list.push_back(Expression());
            }
            Deepen(n);
            return n;
        }
        case KW_CALLEE:
            Next();
            return New(N_CALLEE, t.line);
        case KW_DOFUN: {
            // dofun{ ... } makes a function and calls it at once
            Next();
            Node* call = New(N_CALL, t.line);
            // The call gets no argument list, so list, list2 and d stay empty.
            call->a = FunLiteral(PK_FUN, "(dofun)", true, false);
            Deepen(call);
            return call;
        }
        default:
            // FailUnexpected does not return, so control never falls into the TK_OP case below.
            FailUnexpected();
        }
    case TK_OP:
        switch (t.sub) {
        case OP_LPAREN: {
            Next();
            Node* e = Expression();
            if (IsOp(OP_COMMA)) {
                // A comma inside parentheses gets its own message rather than a generic "expected
                // ')'".
                Fail(MSG_UNSUPPORTED_SYNTAX, Peek().line, "'(a, b)'");
            }
            Expect(OP_RPAREN);
            // The flag stops negative-literal folding, spacing checks, '=' targets and member
            // definitions from treating the inner expression as bare.
            e->parenthesized = true;
            return e;
        }
        case OP_LBRACKET:
            return ArrayOrMap();
        case OP_OR:
        // '|' opens a lambda's parameter list, and '||' opens a lambda without parameters.
        case OP_OROR:
            return Lambda();
        default:
            FailUnexpected();
        }
    default:
        FailUnexpected();
    }
}

Node* Parser::ArrayOrMap()
{
    int32_t line = Next().line;
    // "[:]" is an empty map and "[]" an empty array. Otherwise, a ':' after the first element
    // makes a map.
    if (IsOp(OP_COLON) && IsOp(OP_RBRACKET, 1)) {
        Next();
        Next();
        return New(N_MAP, line);
    }
    if (Accept(OP_RBRACKET)) {
        return New(N_ARRAY, line);
    }
    Node* first = Expression();
    if (Accept(OP_COLON)) {
        Node* n = New(N_MAP, line);
        n->list.push_back(first);
        n->list2.push_back(Expression());
        // A trailing comma before ']' is accepted, as in "[1: 2, 3: 4,]".
        while (Accept(OP_COMMA) && !IsOp(OP_RBRACKET)) {
            n->list.push_back(Expression());
            Expect(OP_COLON);
            n->list2.push_back(Expression());
        }
        Expect(OP_RBRACKET);
        // Keys stay in list and values in list2. They are joined only while Deepen runs, as in
        // CallArgs.
        for (Node* v : n->list2) {
            n->list.push_back(v);
        }
        Deepen(n);
        n->list.resize(n->list.size() - n->list2.size());
        return n;
    }
    Node* n = New(N_ARRAY, line);
    n->list.push_back(first);
    while (Accept(OP_COMMA) && !IsOp(OP_RBRACKET)) {
        n->list.push_back(Expression());
    }
    Expect(OP_RBRACKET);
    Deepen(n);
    return n;
}

// ======================================================================================
// Functions and classes
// ======================================================================================

Node* Parser::FunStatement()
{
    int32_t line = Peek().line;
    uint8_t kind = IsKw(KW_METHOD) ? PK_METHOD : PK_FUN;
    Next();
    // Statement has already checked that this token is a name.
    std::string name = Next().text;
    if (IsOp(OP_DCOLON)) {
        // "fun C::m(){}": a new member of an existing class
        Node* target = New(N_NAME, line);
        target->text = name;
        // The first name goes through Lookup, so a local class is used when visible; otherwise it
        // is left to the code generator.
        target->var = Lookup(name);
        while (Accept(OP_DCOLON)) {
            Node* member = New(N_MEMBER, line);
            member->a = target;
            member->text = ExpectName();
            Deepen(member);
            target = member;
        }
        Node* n = New(N_DEFMEMBER, line);
        n->a = target;
        // The function takes the last segment's name. For example, "fun A::B::m(){}" defines m on
        // member(member(A, B), m).
        n->b = FunLiteral(kind, target->text, true);
        Deepen(n);
        return n;
    }
    Node* n = New(N_DEFINE, line);
    n->names.push_back(name);
    n->flag = m_scopes.back().top;
    // Declared first, so that the function can call itself.
    n->vars.push_back(Declare(name, line));
    n->list2.push_back(FunLiteral(kind, name, true));
    return n;
}

Node* Parser::ClassStatement()
{
    int32_t line = Peek().line;
    bool singleton = IsKw(KW_SINGLETON);
    Next();
    std::string name = Next().text;
    Node* n = New(N_DEFINE, line);
    n->names.push_back(name);
    n->flag = m_scopes.back().top;
    // Declared before the class body is read, so methods inside can refer to the class by its
    // name.
    n->vars.push_back(Declare(name, line));
    n->list2.push_back(ClassLiteral(singleton, name));
    return n;
}

// close is ')' for fun and method and '|' for lambdas. Only the ')' form allows defaults and a
// "...rest" parameter.
void Parser::FunParams(FunInfo* f, Operator close)
{
    while (!IsOp(close)) {
        int32_t line = Peek().line;
        // The rest parameter ends the list. The Expect(close) below then requires the closer right
        // after it.
        if (close == OP_RPAREN && Accept(OP_ELLIPSIS)) {
            std::string rest = ExpectName();
            if (rest[0] == '_') {
                FailExpected("a name");
            }
            // ivarParams, params and defaults grow together, one entry per parameter, with an
            // empty string or null where a slot does not apply.
            f->ivarParams.push_back(std::string());
            f->params.push_back(Declare(rest, line));
            f->defaults.push_back(nullptr);
            f->variadic = true;
            break;
        }
        std::string name = ExpectName();
        Node* def = nullptr;
        if (close == OP_RPAREN && Accept(OP_COLON)) {
            def = Expression();
        }
        if (name[0] == '_') {
            // "_x" parameters are allowed only in a method created inside a class body. For
            // example, "method(_x){}" in a class is accepted, but "fun(_x){}" is not.
            if (!f->cls || f->kind != PK_METHOD) {
                Fail(MSG_IVAR_OUTSIDE_CLASS, line, name);
            }
            f->ivarParams.push_back(name);
            // The parameter itself has a hidden name; "_x" in the body is the instance variable.
            f->params.push_back(Declare(" " + name, line));
        } else {
            f->ivarParams.push_back(std::string());
            f->params.push_back(Declare(name, line));
        }
        f->defaults.push_back(def);
        if (!Accept(OP_COMMA)) {
            break;
        }
    }
    // Checked after the list is read, so the error line is that of the closing token.
    if (f->params.size() > 200) {
        Fail(MSG_TOO_COMPLEX, Peek().line, "parameters");
    }
    Expect(close);
}

void Parser::FunBody(FunInfo* f, bool allowExpr)
{
    if (IsOp(OP_LBRACE)) {
        // Block opens its own scope inside the parameter scope, so a body definition may shadow a
        // parameter here, unlike in an each-loop.
        f->body = Block();
        return;
    }
    if (!allowExpr) {
        FailExpected("{");
    }
    // Without '{', the body is a single expression whose value is the result, such as the lambda
    // "|x| x * 2".
    f->exprBody = true;
    f->body = Expression();
}

Node* Parser::FunLiteral(uint8_t kind, const std::string& name, bool nameGiven, bool allowExpr)
{
    int32_t line = Prev().line;
    // A name after "fun" in an expression, as in "f: fun g(){...}", is skipped. It is not
    // declared, and the function is still named "(anonymous)".
    if (!nameGiven && IsName() && (IsOp(OP_LPAREN, 1) || IsOp(OP_LBRACE, 1))) {
        Next();   // a name on a function expression only labels it
    }
    FunInfo* f = NewFun(kind, line);
    f->name = name.empty() ? "(anonymous)" : name;
    // Raised before PushScope, so the new scope counts registers from zero and outer locals read
    // inside are marked captured.
    ++m_level;
    f->level = m_level;
    PushScope();
    if (Accept(OP_LPAREN)) {
        FunParams(f, OP_RPAREN);
    }
    FunBody(f, allowExpr);
    PopScope();
    --m_level;
    Node* n = New(N_FUN, line);
    n->fun = f;
    n->text = f->name;
    return n;
}

Node* Parser::Lambda()
{
    int32_t line = Peek().line;
    FunInfo* f = NewFun(PK_LAMBDA, line);
    f->name = "(lambda)";
    ++m_level;
    f->level = m_level;
    PushScope();
    if (!Accept(OP_OROR)) {
        Expect(OP_OR);
        FunParams(f, OP_OR);
    }
    FunBody(f, true);
    PopScope();
    --m_level;
    Node* n = New(N_FUN, line);
    n->fun = f;
    n->text = f->name;
    return n;
}

Node* Parser::ClassLiteral(bool singleton, const std::string& name)
{
    int32_t line = Prev().line;
    m_chunk.classes.emplace_back(new ClassInfo());
    ClassInfo* info = m_chunk.classes.back().get();
    info->name = name.empty() ? "(class)" : name;
    info->line = line;
    info->singleton = singleton;
    info->outer = m_class;
    Node* n = New(N_CLASS, line);
    n->cls = info;
    n->text = info->name;
    // The bases are parsed before m_class changes, so they are read in the enclosing class's
    // context. More than 100 fail.
    if (Accept(OP_LPAREN)) {
        while (!IsOp(OP_RPAREN)) {
            info->bases.push_back(Expression());
            if (!Accept(OP_COMMA)) {
                break;
            }
        }
        Expect(OP_RPAREN);
        if (info->bases.size() > 100) {
            Fail(MSG_TOO_COMPLEX, line, "bases");
        }
    }
    ClassInfo* outer = m_class;
    // Saved and restored around the body, so nested class literals see their own class and the
    // outer one is back afterwards.
    m_class = info;
    ClassBody(info);
    m_class = outer;
    return n;
}

void Parser::ClassBody(ClassInfo* info)
{
    Expect(OP_LBRACE);
    PushScope();
    // Each entry is an optional visibility (+, # or -, or the keywords), then one of: fun/method
    // name, "_ivar" with an optional initial value, "name(...)" or "name{" as a method, or "name:
    // value".
    while (!Accept(OP_RBRACE)) {
        DepthGuard guard(*this);
        int32_t line = Peek().line;
        if (Peek().kind == TK_EOF) {
            FailExpected("}");
        }
        if (Accept(OP_SEMI)) {
            continue;
        }
        // Explicit visibility on an instance variable sets its accessor flag. Without it, the ivar
        // keeps ACC_PUBLIC but gets no accessor.
        bool visibility = true;
        uint8_t access = ACC_PUBLIC;
        if (IsOp(OP_ADD) || IsKw(KW_PUBLIC)) {
            Next();
        } else if (IsOp(OP_HASH) || IsKw(KW_PROTECTED)) {
            Next();
            access = ACC_PROTECTED;
        } else if (IsOp(OP_SUB) || IsKw(KW_PRIVATE)) {
            Next();
            access = ACC_PRIVATE;
        } else {
            visibility = false;
        }
        if (IsKw(KW_FUN) || IsKw(KW_METHOD)) {
            uint8_t kind = IsKw(KW_METHOD) ? PK_METHOD : PK_FUN;
            Next();
            std::string name = ExpectName();
            if (info->HasMember(name)) {
                Fail(MSG_REDEFINED, line, name);
            }
            ClassMember m;
            m.name = name;
            m.line = line;
            m.access = access;
            m.value = FunLiteral(kind, name, true);
            info->AddMember(m);
            continue;
        }
        std::string name = ExpectName();
        if (name[0] == '_') {
            // A second declaration of the same instance variable fails.
            if (info->IvarIndex(name) >= 0) {
                Fail(MSG_IVAR_REDECLARED, line, name);
            }
            ClassIvar v;
            v.name = name;
            v.line = line;
            v.accessor = visibility;
            v.access = access;
            if (Accept(OP_COLON)) {
                // Initialisers run for each new instance, as part of a method.
                ++m_level;
                PushScope();
                v.init = Expression();
                PopScope();
                --m_level;
            }
            // An accessor for "_x" takes the names "x" and "set_x". For example, "+_count" fails
            // if count or set_count is already a member, as reported by HasMember.
            if (v.accessor && (info->HasMember(name.substr(1)) || info->HasMember("set_" + name.substr(1)))) {
                Fail(MSG_REDEFINED, line, name.substr(1));
            }
            info->AddIvar(v);
            EndStatement();
            continue;
        }
        if (info->HasMember(name)) {
            Fail(MSG_REDEFINED, line, name);
        }
        ClassMember m;
        m.name = name;
        m.line = line;
        m.access = access;
        // A method written as "name(...)" or "name{" ends with its body, so no EndStatement
        // follows.
        if (IsOp(OP_LPAREN) || IsOp(OP_LBRACE)) {
            m.value = FunLiteral(PK_METHOD, name, true);
            info->AddMember(m);
            continue;
        }
        // Any other member is "name: value" and must end with ';' or stand before '}'.
        Expect(OP_COLON);
        m.value = Expression();
        info->AddMember(m);
        EndStatement();
    }
    PopScope();
}

} // namespace

bool Parse(const std::vector<Token>& tokens, Chunk& chunk, CompileError& error)
{
    // On false, error holds the message id, line and arguments, and chunk keeps whatever was built
    // before the failure.
    Parser parser(tokens, chunk, error);
    try {
        parser.Run();
    } catch (const ParseFail&) {
        return false;
    }
    return true;
}

} // namespace xtal
