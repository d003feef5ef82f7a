// Code generator: walks the syntax tree once per function and emits register code.
// Locals live in registers (cells when an inner function uses them), top-level
// definitions in module slots, everything else is looked up by name when it runs.
#include "xcompile.h"
#include "xopcodes.h"

#include <unordered_map>

namespace xtal {

namespace {

// ======================================================================================
// Function state: registers, loops and try blocks
// ======================================================================================

struct CodegenFail {
};

// A break or continue target: each loop, and each labelled block, which only a labelled break can
// leave. breaks and continues collect indices of jumps emitted with offset 0; they are patched
// once the target address is known.
struct LoopCtx {
    std::string label;
    bool isLoop = true;      // false: a labelled block, only "break label" leaves it
    // tries.size() when the loop was pushed. A break or continue runs ENDTRY and the finally
    // blocks of every try opened inside the loop, down to this depth.
    size_t tryDepth = 0;
    int iterReg = -1;        // an each loop's iterator, told when the loop is left early
    std::vector<int> breaks;
    std::vector<int> continues;
};

// One entry per open try block. Only the finally body is kept, so that leaving early through
// break, continue or return can emit the finally code inline.
struct TryCtx {
    Node* finallyBody = nullptr;
};

// Per-function compile state, chained through parent for nested functions. Registers work as a
// stack: freeReg is the next free one, and the first nactive hold live locals, so temporaries
// always start above them.
struct FuncState {
    FuncState* parent = nullptr;
    ProtoObj* p = nullptr;
    ClassInfo* cls = nullptr;
    // Nesting depth of this function. A Var whose level equals it lives in this function's
    // registers; any other Var is reached as an upvalue.
    int level = 0;
    int freeReg = 0;
    int nactive = 0;
    // Source line stamped onto every instruction emitted next; callers set it before emitting so
    // that runtime errors point at the right line.
    int line = 0;
    std::vector<LoopCtx> loops;
    std::vector<TryCtx> tries;
    // Upvalue slot i of this function refers to upvalVars[i]; it is kept in step with p->upvals.
    std::vector<Var*> upvalVars;
    // Deduplicates constants within this function. The key is the value's tag byte followed by its
    // payload bytes, as built in AddK, and maps to the index in p->k.
    std::unordered_map<std::string, int> kIndex;
};

// ======================================================================================
// Nodes at a glance
// ======================================================================================

bool IsConstantLiteral(const Node* n)
{
    // Literal nodes whose value is known without running code. ClassTo stores these directly in
    // the defaults array instead of compiling an initialiser for them.
    switch (n->kind) {
    case N_NULL: case N_UNDEFINED: case N_TRUE: case N_FALSE: case N_INT: case N_FLOAT: case N_STRING:
        return true;
    default:
        return false;
    }
}

bool IsComparison(const Node* n)
{
    // Comparisons produce a jump rather than a value, so CondJump and ExprTo route them through
    // Compare. Besides the named operators, ops 200 and 201 are included; Compare maps them to
    // I_IS and I_IN.
    if (n->kind != N_BINARY) {
        return false;
    }
    switch (n->op) {
    case OP_EQ: case OP_NE: case OP_ID: case OP_NID: case OP_LT: case OP_GT: case OP_LE: case OP_GE: case 200: case 201:
        return true;
    default:
        return false;
    }
}

int ArithInstr(uint8_t op)
{
    // Maps a binary operator to its register instruction, or -1 for anything that is not
    // arithmetic, bitwise or concatenation.
    switch (op) {
    case OP_ADD: return I_ADD;
    case OP_SUB: return I_SUB;
    case OP_MUL: return I_MUL;
    case OP_DIV: return I_DIV;
    case OP_MOD: return I_MOD;
    case OP_CAT: return I_CAT;
    case OP_AND: return I_BAND;
    case OP_OR: return I_BOR;
    case OP_XOR: return I_BXOR;
    case OP_SHL: return I_SHL;
    case OP_SHR: return I_SHR;
    case OP_USHR: return I_USHR;
    default: return -1;
    }
}

// Expressions that write their destination before they have read everything.
bool WritesEarly(const Node* n)
{
    // These write dst before reading all their operands. For example, "x = y && x" loads y into
    // dst first, so Assign must not evaluate such a value straight into the target's own register.
    switch (n->kind) {
    case N_ANDAND: case N_OROR: case N_MAP: case N_CATCH: case N_ONCE:
        return true;
    case N_TERNARY:
        // A ternary writes dst only from one branch after its test, so it counts as early only if
        // a branch does.
        return WritesEarly(n->b) || WritesEarly(n->c);
    default:
        return false;
    }
}

// ======================================================================================
// The generator
// ======================================================================================

class Codegen {
public:
    // Compiles one parsed chunk into module. Run compiles the top-level function, which
    // recursively compiles every nested function and class. Errors go into err, followed by a
    // thrown CodegenFail.
    Codegen(VM& vm, Chunk& chunk, ModuleObj* module, CompileError& err)
        : m_vm(vm), m_chunk(chunk), m_module(module), m_err(err) {}

    void Run();

private:
    [[noreturn]] void Fail(MessageId id, int32_t line, const std::string& a1 = std::string(), const std::string& a2 = std::string())
    {
        // Records the error, then unwinds the whole compilation by throwing; CompileModule catches
        // the exception. Code emitted so far is left as it is.
        m_err.line = line;
        m_err.id = id;
        m_err.a1 = a1;
        m_err.a2 = a2;
        throw CodegenFail();
    }

    // emitting
    int Emit(uint32_t ins)
    {
        // code and lines grow together, so lines[i] is the source line of code[i].
        m_fs->p->code.push_back(ins);
        m_fs->p->lines.push_back(m_fs->line);
        // Recomputed on every emit from the current code size, so its value matches the final size
        // once the function is done.
        m_fs->p->entrySteps = static_cast<uint32_t>(StepsOfCode(m_fs->p->code.size()));
        // The index of the new instruction, used later to patch jumps or a TRY offset.
        return static_cast<int>(m_fs->p->code.size()) - 1;
    }
    int Here() const { return static_cast<int>(m_fs->p->code.size()); }
    // Emitted with offset 0 and patched later by PatchJump.
    int EmitJump() { return Emit(MakeJ(I_JMP, 0)); }
    void PatchJump(int at, int target)
    {
        uint32_t& ins = m_fs->p->code[static_cast<size_t>(at)];
        // Offsets count from the instruction after the jump. A jump at 10 patched to 15 gets
        // offset 4, and a jump at 10 back to 3 gets -8. The opcode is kept, so any jump-format
        // instruction can be patched this way.
        ins = MakeJ(static_cast<uint8_t>(GetOp(ins)), target - (at + 1));
    }
    void PatchHere(std::vector<int>& jumps)
    {
        // Points every pending jump at the next instruction to be emitted, then empties the list
        // so no jump is patched twice.
        for (int j : jumps) {
            PatchJump(j, Here());
        }
        jumps.clear();
    }
    void EmitJumpTo(int target)
    {
        // Backward jump to an address that is already known.
        int j = EmitJump();
        PatchJump(j, target);
    }
    int AllocReg()
    {
        // Registers are handed out strictly like a stack, and FreeTo releases everything from a
        // given register up. maxRegs keeps the high-water mark that the frame needs.
        int r = m_fs->freeReg++;
        if (m_fs->freeReg > kMaxRegisters) {
            Fail(MSG_TOO_COMPLEX, m_fs->line, "registers");
        }
        if (m_fs->freeReg > m_fs->p->maxRegs) {
            m_fs->p->maxRegs = static_cast<uint8_t>(m_fs->freeReg);
        }
        return r;
    }
    void FreeTo(int r) { m_fs->freeReg = r; }
    // Base register of a call whose result goes to dst: dst itself when it is the newest temporary.
    int CallBase(int dst)
    {
        // With nactive 3 and freeReg 5, dst 4 is reused as the base. dst 2 is a live local, so a
        // fresh register 5 is taken and the result is moved into 2 afterwards. Reusing the
        // temporary saves that MOVE.
        if (dst == m_fs->freeReg - 1 && dst >= m_fs->nactive) {
            return dst;
        }
        return AllocReg();
    }
    int AddK(const Value& v);
    int AddIntK(int32_t n) { return AddK(Value::Int(n)); }
    int AddStringK(const std::string& s);
    int AddCache(const std::string& name);
    void LoadK(int dst, int k)
    {
        // LOADK carries the index in its Bx field, so an index above kMaxBx cannot be encoded.
        if (k > kMaxBx) {
            Fail(MSG_TOO_COMPLEX, m_fs->line, "constants");
        }
        Emit(MakeABx(I_LOADK, dst, k));
    }
    // Emits a bare data word holding a new cache index after the instruction that uses it. Each
    // call adds a cache slot, even for a name already used.
    void EmitCacheWord(const std::string& name) { Emit(static_cast<uint32_t>(AddCache(name))); }

    // names
    enum NameKind { NAME_LOCAL, NAME_CELL, NAME_UPVAL, NAME_CLASS, NAME_MODULE, NAME_DYNAMIC };
    NameKind Resolve(const Node* n, int& index);
    int UpvalIndex(FuncState* fs, Var* v);
    // Top-level names get fixed module slots in Run; any other name returns -1 and is looked up at
    // runtime.
    int ModuleSlot(const std::string& name) const
    {
        auto it = m_topSlots.find(name);
        return it == m_topSlots.end() ? -1 : it->second;
    }
    int IvarIndex(const Node* n)
    {
        ClassInfo* cls = m_fs->cls;
        // Instance variables are only valid in code compiled with a class attached, such as
        // methods and ivar initialisers.
        if (!cls) {
            Fail(MSG_IVAR_OUTSIDE_CLASS, n->line, n->text);
        }
        int idx = cls->IvarIndex(n->text);
        if (idx < 0) {
            Fail(MSG_IVAR_UNDECLARED, n->line, n->text);
        }
        // The instructions hold it in 8 bits: a larger one would read another variable.
        if (idx > 255) {
            Fail(MSG_TOO_COMPLEX, n->line, "instance variables");
        }
        return idx;
    }

    // expressions
    void ExprTo(Node* e, int dst);
    int ExprAny(Node* e);
    void CondJump(Node* e, bool jumpIf, std::vector<int>& jumps);
    void Compare(Node* e, bool jumpIf, std::vector<int>& jumps);
    void BinOp(uint8_t op, int dst, int rb, Node* right, uint32_t site = SITE_PLAIN);
    void MarkSite(int at, uint32_t site);
    void CallTo(Node* e, int dst);
    int NamesK(Node* e);
    int SetterName(Node* target, int name = -1);
    void SendTo(Node* e, int dst);
    void ArgsInto(Node* e, int base);
    void FunTo(Node* e, int dst);
    void ClassTo(Node* e, int dst);
    ProtoObj* CompileFunction(FunInfo* f);
    ProtoObj* CompileIvarInit(ClassInfo* cls, int level);

    // statements
    void Statement(Node* s);
    void BlockStatements(Node* b);
    void Define(Node* s);
    void Assign(Node* s);
    void OpAssign(Node* target, uint8_t op, Node* value, int32_t line, uint32_t site);
    void Store(Node* target, int src);
    void ValuesInto(const std::vector<Node*>& values, int base, int count);
    void If(Node* s);
    void While(Node* s);
    void For(Node* s);
    bool CountingLoop(Node* s, int& counter, int& limit, bool& limitIsK, bool& inclusive);
    void Each(Node* s);
    void Switch(Node* s);
    void Try(Node* s);
    void BreakContinue(Node* s);
    void Return(Node* s);
    void ExitTries(size_t depth);
    void ExitLoops(size_t first);
    int FirstStepStart(Node* loop);
    void FirstStepOff(Node* loop, int reg);
    void LoopEnd(Node* s, std::vector<int>& firstExits);
    void PushLoop(Node* s, int iterReg);
    void WhileTest(Node* s, bool jumpIf, std::vector<int>& jumps);
    void BindLocal(Var* v, int reg)
    {
        v->reg = reg;
        if (v->captured) {
            Emit(MakeABC(I_NEWCELL, reg, 0, 0));
        }
    }

    // The generator holds references to the VM, the parsed chunk and the error record for the
    // whole compilation; module receives the compiled top-level function.
    VM& m_vm;
    Chunk& m_chunk;
    ModuleObj* m_module;
    CompileError& m_err;
    // The function being compiled. CompileFunction and CompileIvarInit switch it to a nested state
    // and restore it when they finish.
    FuncState* m_fs = nullptr;
    // Top-level name to module member index, filled by Run before any code is emitted.
    std::unordered_map<std::string, int> m_topSlots;
};

// ======================================================================================
// Constants and names
// ======================================================================================

int Codegen::AddK(const Value& v)
{
    // The key is one tag byte plus raw bytes: ints and floats by bit pattern, strings by contents,
    // anything else by object pointer. So 1 and 1.0 differ by tag, two equal strings share one
    // constant, and two distinct arrays with equal items do not.
    std::string key;
    key += static_cast<char>(v.tag);
    if (v.tag == T_INT) {
        key.append(reinterpret_cast<const char*>(&v.i), sizeof(v.i));
    } else if (v.tag == T_FLOAT) {
        key.append(reinterpret_cast<const char*>(&v.f), sizeof(v.f));
    } else if (v.tag == T_STRING) {
        key.append(v.Str()->data, v.Str()->length);
    } else {
        key.append(reinterpret_cast<const char*>(&v.o), sizeof(v.o));
    }
    // The same key returns the existing index, so a constant repeated in one function takes one
    // slot.
    auto it = m_fs->kIndex.find(key);
    if (it != m_fs->kIndex.end()) {
        return it->second;
    }
    int idx = static_cast<int>(m_fs->p->k.size());
    m_fs->p->k.push_back(v);
    m_fs->kIndex[key] = idx;
    return idx;
}

int Codegen::AddStringK(const std::string& s)
{
    return AddK(Value::Object(T_STRING, Intern(m_vm, s.data(), s.size())));
}

int Codegen::AddCache(const std::string& name)
{
    // Zero-initialised cache entry; only the interned name is set here.
    Cache c = {};
    c.name = Intern(m_vm, name.data(), name.size());
    m_fs->p->caches.push_back(c);
    int idx = static_cast<int>(m_fs->p->caches.size()) - 1;
    // Cache indices are capped at kMaxBx, like other Bx indices.
    if (idx > kMaxBx) {
        Fail(MSG_TOO_COMPLEX, m_fs->line, "names");
    }
    return idx;
}

int Codegen::UpvalIndex(FuncState* fs, Var* v)
{
    // A variable already captured reuses its slot, so each variable gets at most one upvalue per
    // function.
    for (size_t i = 0; i < fs->upvalVars.size(); ++i) {
        if (fs->upvalVars[i] == v) {
            return static_cast<int>(i);
        }
    }
    UpvalDesc d;
    // A variable declared in the direct parent points at the parent's register (fromParent 1).
    // Otherwise the upvalue chains to the parent's upvalue, adding one to each function in
    // between. For example, a level-0 local used at level 2 makes level 1 capture its register and
    // level 2 capture level 1's upvalue.
    if (fs->parent->level == v->level) {
        d.fromParent = 1;
        d.index = static_cast<uint8_t>(v->reg);
    } else {
        d.fromParent = 0;
        d.index = static_cast<uint8_t>(UpvalIndex(fs->parent, v));
    }
    // At most 250 upvalues per function.
    if (fs->upvalVars.size() >= 250) {
        Fail(MSG_TOO_COMPLEX, fs->line, "captured variables");
    }
    fs->upvalVars.push_back(v);
    fs->p->upvals.push_back(d);
    return static_cast<int>(fs->upvalVars.size()) - 1;
}

Codegen::NameKind Codegen::Resolve(const Node* n, int& index)
{
    // Resolution order: a variable the parser bound (local register, cell or upvalue), then a
    // member of the enclosing class, then a top-level module slot, and otherwise a lookup by name
    // at runtime. index is a register, upvalue slot, cache index or module slot to match.
    if (n->var) {
        Var* v = n->var;
        if (v->level == m_fs->level) {
            index = v->reg;
            // A captured local's register holds a cell, so reads and writes go through GETCELL and
            // SETCELL.
            return v->captured ? NAME_CELL : NAME_LOCAL;
        }
        index = UpvalIndex(m_fs, v);
        return NAME_UPVAL;
    }
    if (m_fs->cls && m_fs->cls->HasMember(n->text)) {
        index = AddCache(n->text);
        return NAME_CLASS;
    }
    int slot = ModuleSlot(n->text);
    if (slot >= 0) {
        index = slot;
        return NAME_MODULE;
    }
    index = AddCache(n->text);
    return NAME_DYNAMIC;
}

// ======================================================================================
// Operators and conditions
// ======================================================================================

// site: SITE_ASSIGN for "x op= v", SITE_STEP for "x++" and "x--", so that an object's
// operator method for that form is the one called.
void Codegen::BinOp(uint8_t op, int dst, int rb, Node* right, uint32_t site)
{
    int instr = ArithInstr(op);
    // Only +, -, *, / and % with an unparenthesised int or float literal on the right use the K
    // form. The K opcode is found by its offset from I_ADD, so I_ADD..I_MOD and their K variants
    // must stay in the same order. Example: "x * 2" emits I_MULK dst, rb, k.
    if (instr >= I_ADD && instr <= I_MOD && (right->kind == N_INT || right->kind == N_FLOAT) && !right->parenthesized) {
        int k = right->kind == N_INT ? AddIntK(right->ival) : AddK(Value::Float(right->fval));
        // The constant index goes in the 8-bit C field. Past 255 the literal is evaluated into a
        // register instead, though it stays in the constant table.
        if (k <= 255) {
            MarkSite(Emit(MakeABC(static_cast<uint8_t>(instr - I_ADD + I_ADDK), dst, rb, k)), site);
            return;
        }
    }
    // The right operand's temporaries are released after the instruction; rb belongs to the
    // caller.
    int save = m_fs->freeReg;
    int rc = ExprAny(right);
    MarkSite(Emit(MakeABC(static_cast<uint8_t>(instr), dst, rb, rc)), site);
    FreeTo(save);
}

void Codegen::MarkSite(int at, uint32_t site)
{
    if (site != SITE_PLAIN) {
        // One word per marked instruction: the instruction index shifted left by two, with the
        // site in the low two bits. Plain sites are not recorded.
        m_fs->p->opSites.push_back(static_cast<uint32_t>(at) << 2 | site);
    }
}

void Codegen::Compare(Node* e, bool jumpIf, std::vector<int>& jumps)
{
    int save = m_fs->freeReg;
    uint8_t op = e->op;
    // k, passed in C, is the result the instruction tests against. Negated operators flip k
    // instead of using separate opcodes, so "a != b" is I_EQ with the opposite k.
    bool k = jumpIf;
    // For ops 200 and 201, the node's flag marks the negated form.
    if (op == OP_NE || op == OP_NID || ((op == 200 || op == 201) && e->flag)) {
        k = !k;
    }
    int ra = ExprAny(e->a);
    Node* right = e->b;
    // An unparenthesised literal on the right is compared against its constant without being
    // loaded. Identity and ops 200 and 201 always use registers.
    bool constRight = (right->kind == N_INT || right->kind == N_FLOAT || right->kind == N_STRING) && !right->parenthesized;
    if (constRight && (op == OP_EQ || op == OP_NE || op == OP_LT || op == OP_GT || op == OP_LE || op == OP_GE)) {
        int kidx = right->kind == N_INT ? AddIntK(right->ival)
            : (right->kind == N_FLOAT ? AddK(Value::Float(right->fval)) : AddStringK(right->text));
        if (kidx <= 255) {
            int instr = I_EQK;
            switch (op) {
            case OP_LT: instr = I_LTK; break;
            case OP_GT: instr = I_GTK; break;
            case OP_LE: instr = I_LEK; break;
            case OP_GE: instr = I_GEK; break;
            default: break;
            }
            // The comparison instruction is followed by a jump that is added to jumps; the caller
            // patches it.
            Emit(MakeABC(static_cast<uint8_t>(instr), ra, kidx, k ? 1 : 0));
            jumps.push_back(EmitJump());
            FreeTo(save);
            return;
        }
    }
    int rb = ExprAny(right);
    int instr = I_EQ;
    int x = ra;
    int y = rb;
    switch (op) {
    case OP_EQ: case OP_NE: instr = I_EQ; break;
    case OP_ID: case OP_NID: instr = I_ID; break;
    case OP_LT: instr = I_LT; break;
    case OP_LE: instr = I_LE; break;
    // a > b is emitted as b < a, and a >= b as b <= a, so only LT and LE exist in register form.
    // Operands are still evaluated a first.
    case OP_GT: instr = I_LT; x = rb; y = ra; break;
    case OP_GE: instr = I_LE; x = rb; y = ra; break;
    case 200: instr = I_IS; break;
    case 201: instr = I_IN; break;
    default: break;
    }
    Emit(MakeABC(static_cast<uint8_t>(instr), x, y, k ? 1 : 0));
    jumps.push_back(EmitJump());
    FreeTo(save);
}

void Codegen::CondJump(Node* e, bool jumpIf, std::vector<int>& jumps)
{
    // Emits jumps, added to jumps, that are taken when e's truth equals jumpIf, and falls through
    // otherwise. Constants and not fold away, and && and || short-circuit without building a
    // boolean.
    m_fs->line = e->line;
    // A bitwise & used as a whole condition is rejected.
    if (e->kind == N_BINARY && e->op == OP_AND) {
        Fail(MSG_BITAND_CONDITION, e->line);
    }
    switch (e->kind) {
    case N_TRUE:
        // A true constant becomes an unconditional jump when jumping on true, and emits nothing
        // otherwise.
        if (jumpIf) {
            jumps.push_back(EmitJump());
        }
        return;
    case N_FALSE:
    // null and undefined count as false here, like false itself.
    case N_NULL:
    case N_UNDEFINED:
        if (!jumpIf) {
            jumps.push_back(EmitJump());
        }
        return;
    case N_UNARY:
        if (e->op == OP_NOT) {
            CondJump(e->a, !jumpIf, jumps);
            return;
        }
        break;
    case N_ANDAND:
        // "a && b" jumping on false: either operand being false goes to the same target. Jumping
        // on true: a false a skips past b's test, and only a true b takes the jump.
        if (!jumpIf) {
            CondJump(e->a, false, jumps);
            CondJump(e->b, false, jumps);
        } else {
            std::vector<int> skip;
            CondJump(e->a, false, skip);
            CondJump(e->b, true, jumps);
            PatchHere(skip);
        }
        return;
    case N_OROR:
        // Mirror image of &&: for jumpIf either true operand jumps, and jumping on false, a true a
        // skips b's test.
        if (jumpIf) {
            CondJump(e->a, true, jumps);
            CondJump(e->b, true, jumps);
        } else {
            std::vector<int> skip;
            CondJump(e->a, true, skip);
            CondJump(e->b, false, jumps);
            PatchHere(skip);
        }
        return;
    default:
        break;
    }
    if (IsComparison(e)) {
        Compare(e, jumpIf, jumps);
        return;
    }
    // Any other value is evaluated and tested for truth with I_TEST; B tells which truth value the
    // following jump is for.
    int save = m_fs->freeReg;
    int r = ExprAny(e);
    Emit(MakeABC(I_TEST, r, jumpIf ? 1 : 0, 0));
    jumps.push_back(EmitJump());
    FreeTo(save);
}

// ======================================================================================
// Calls and sends
// ======================================================================================

void Codegen::ArgsInto(Node* e, int base)
{
    for (size_t i = 0; i < e->list.size(); ++i) {
        int r = AllocReg();
        // Positional arguments must sit right after the callee at base+1 onwards. If the next free
        // register is not there, the call cannot be laid out.
        if (r != base + 1 + static_cast<int>(i)) {
            Fail(MSG_TOO_COMPLEX, e->line, "registers");
        }
        ExprTo(e->list[i], r);
    }
    // Named-argument values follow the positional ones, and a spread argument (d) comes last.
    for (size_t i = 0; i < e->list2.size(); ++i) {
        ExprTo(e->list2[i], AllocReg());
    }
    if (e->d) {
        ExprTo(e->d, AllocReg());
    }
    // Checked after evaluation: positional plus named arguments over 200 is too complex. The
    // spread argument is not counted.
    if (e->list.size() + e->list2.size() > 200) {
        Fail(MSG_TOO_COMPLEX, e->line, "arguments");
    }
}

// "set_" ~ the computed name of target, into a new register; the name itself may already
// be in name.
int Codegen::SetterName(Node* target, int name)
{
    // r is taken first so it lies below prefix. The CAT writes into r, and FreeTo(r + 1) releases
    // prefix, leaving only r. If the name evaluates to "size", r ends up holding "set_size".
    int r = AllocReg();
    if (name < 0) {
        ExprTo(target->c, r);
        name = r;
    }
    int prefix = AllocReg();
    LoadK(prefix, AddStringK("set_"));
    m_fs->line = target->line;
    Emit(MakeABC(I_CAT, r, prefix, name));
    FreeTo(r + 1);
    return r;
}

// The names of a call's named arguments, as one constant.
int Codegen::NamesK(Node* e)
{
    // A new array of interned name strings. AddK keys arrays by pointer, so this array gets its
    // own constant entry.
    ArrayObj* names = NewArray(m_vm, 0);
    for (const std::string& n : e->names) {
        names->items.push_back(Value::Object(T_STRING, Intern(m_vm, n.data(), n.size())));
    }
    int k = AddK(Value::Object(T_ARRAY, names));
    // It is emitted as a data word after the call instruction, but still capped at kMaxBx.
    if (k > kMaxBx) {
        Fail(MSG_TOO_COMPLEX, e->line, "constants");
    }
    return k;
}

void Codegen::CallTo(Node* e, int dst)
{
    // Layout: the callee at base, positional arguments at base+1 onwards, then named values, then
    // the spread. The result ends in base and is moved to dst when they differ.
    int save = m_fs->freeReg;
    int base = CallBase(dst);
    ExprTo(e->a, base);
    ArgsInto(e, base);
    m_fs->line = e->line;
    int npos = static_cast<int>(e->list.size());
    // A spread call is I_CALLV. A call with names is I_CALLNAMED, with the name count in C and the
    // names constant in the following word. Otherwise it is a plain I_CALL with the positional
    // count in B.
    if (e->d) {
        Emit(MakeABC(I_CALLV, base, npos, 0));
    } else if (e->names.empty()) {
        Emit(MakeABC(I_CALL, base, npos, 0));
    } else {
        int k = NamesK(e);
        Emit(MakeABC(I_CALLNAMED, base, npos, static_cast<int>(e->names.size())));
        Emit(static_cast<uint32_t>(k));
    }
    if (base != dst) {
        Emit(MakeABC(I_MOVE, dst, base, 0));
    }
    FreeTo(save);
}

void Codegen::SendTo(Node* e, int dst)
{
    int save = m_fs->freeReg;
    int name = -1;
    // A computed name is evaluated into a register below base, before the receiver, and passed in
    // C of SENDN. Named and spread arguments are refused together with it.
    if (e->c) {
        if (!e->names.empty() || e->d) {
            Fail(MSG_UNSUPPORTED_SYNTAX, e->line, "named or spread arguments with a computed name");
        }
        name = AllocReg();
        ExprTo(e->c, name);
    }
    int base = CallBase(dst);
    ExprTo(e->a, base);
    ArgsInto(e, base);
    m_fs->line = e->line;
    int npos = static_cast<int>(e->list.size());
    // The ?-form of a send is carried in the cache word for spread and named sends, and by
    // separate opcodes otherwise.
    uint32_t question = e->question ? kQuestionBit : 0;
    if (e->c) {
        Emit(MakeABC(e->question ? I_SENDNQ : I_SENDN, base, npos, name));
    } else if (e->d) {
        Emit(MakeABC(I_SENDV, base, npos, 0));
        // The word after I_SENDV and I_SENDNAMED is the cache index with kQuestionBit; SENDNAMED
        // has one more word holding the names constant.
        Emit(static_cast<uint32_t>(AddCache(e->text)) | question);
    } else if (!e->names.empty()) {
        int k = NamesK(e);
        Emit(MakeABC(I_SENDNAMED, base, npos, static_cast<int>(e->names.size())));
        Emit(static_cast<uint32_t>(AddCache(e->text)) | question);
        Emit(static_cast<uint32_t>(k));
    } else {
        Emit(MakeABC(e->question ? I_SENDQ : I_SEND, base, npos, 0));
        EmitCacheWord(e->text);
    }
    if (base != dst) {
        Emit(MakeABC(I_MOVE, dst, base, 0));
    }
    FreeTo(save);
}

// ======================================================================================
// Functions and classes
// ======================================================================================

ProtoObj* Codegen::CompileFunction(FunInfo* f)
{
    // Compiles f into a new proto with its own FuncState chained under the current one, and
    // restores m_fs at the end. The caller stores the proto.
    FuncState fs;
    fs.parent = m_fs;
    fs.p = NewProto(m_vm);
    fs.cls = f->cls;
    fs.level = f->level;
    fs.line = f->line;
    ProtoObj* p = fs.p;
    p->module = m_module;
    p->name = Intern(m_vm, f->name.data(), f->name.size());
    p->kind = f->kind;
    m_fs = &fs;
    // Parameters occupy registers 0..n-1 in order and are marked active before any code runs.
    int n = static_cast<int>(f->params.size());
    p->nparams = static_cast<uint8_t>(n);
    int required = 0;
    p->variadic = f->variadic ? 1 : 0;
    // required is one past the last non-variadic parameter without a default: (a, b=1, c) gives 3,
    // (a, b=1) gives 1, and a variadic last parameter never counts.
    int fixed = f->variadic ? n - 1 : n;
    for (int i = 0; i < n; ++i) {
        if (i < fixed && !f->defaults[static_cast<size_t>(i)]) {
            required = i + 1;
        }
        // A parameter that sets an instance variable is named after that instance variable.
        const std::string& pn = f->ivarParams[static_cast<size_t>(i)].empty() ? f->params[static_cast<size_t>(i)]->name
                                                                             : f->ivarParams[static_cast<size_t>(i)];
        p->paramNames.push_back(Intern(m_vm, pn.data(), pn.size()));
        AllocReg();
        f->params[static_cast<size_t>(i)]->reg = i;
    }
    p->nrequired = static_cast<uint8_t>(required);
    fs.nactive = n;
    // One parameter at a time: a default sees the earlier parameters as the body will (cells made).
    for (int i = 0; i < n; ++i) {
        Node* def = f->defaults[static_cast<size_t>(i)];
        if (def) {
            // I_TESTEMPTY and the jump after it decide whether the default is evaluated into the
            // parameter's own register; the jump lands right after that code.
            Emit(MakeABC(I_TESTEMPTY, i, 0, 0));
            int skip = EmitJump();
            ExprTo(def, i);
            PatchJump(skip, Here());
        }
        const std::string& iv = f->ivarParams[static_cast<size_t>(i)];
        if (!iv.empty()) {
            // A temporary node gives IvarIndex a name and the function's line for its error
            // messages.
            Node tmp;
            tmp.text = iv;
            tmp.line = f->line;
            Emit(MakeABC(I_SETIVAR, IvarIndex(&tmp), i, 0));
        }
        // The cell is made only after the default and the ivar store, which therefore handled the
        // plain value.
        if (f->params[static_cast<size_t>(i)]->captured) {
            Emit(MakeABC(I_NEWCELL, i, 0, 0));
        }
    }
    // An expression body returns its value. A block body gets a return appended: the top-level
    // function returns this, and other functions return nothing.
    if (f->exprBody) {
        int r = ExprAny(f->body);
        Emit(MakeABC(I_RETURN, r, 0, 0));
    } else {
        BlockStatements(f->body);
        if (f->kind == PK_TOP) {
            int r = AllocReg();
            Emit(MakeABC(I_THIS, r, 0, 0));
            Emit(MakeABC(I_RETURN, r, 0, 0));
        } else {
            Emit(MakeABC(I_RETURN0, 0, 0, 0));
        }
    }
    // A frame has at least one register, even for a function with no parameters or temporaries.
    if (p->maxRegs < 1) {
        p->maxRegs = 1;
    }
    m_fs = fs.parent;
    return p;
}

void Codegen::FunTo(Node* e, int dst)
{
    // The nested proto is compiled first, then appended to the current function's protos; the
    // closure refers to it by index.
    ProtoObj* p = CompileFunction(e->fun);
    m_fs->p->protos.push_back(p);
    int idx = static_cast<int>(m_fs->p->protos.size()) - 1;
    if (idx > kMaxBx) {
        Fail(MSG_TOO_COMPLEX, e->line, "functions");
    }
    m_fs->line = e->line;
    Emit(MakeABx(I_CLOSURE, dst, idx));
}

ProtoObj* Codegen::CompileIvarInit(ClassInfo* cls, int level)
{
    FuncState fs;
    fs.parent = m_fs;
    fs.p = NewProto(m_vm);
    fs.cls = cls;
    fs.level = level;
    fs.line = cls->line;
    fs.p->module = m_module;
    fs.p->name = Intern(m_vm, cls->name.data(), cls->name.size());
    fs.p->kind = PK_METHOD;
    m_fs = &fs;
    for (size_t i = 0; i < cls->ivars.size(); ++i) {
        const ClassIvar& v = cls->ivars[i];
        if (v.init && !IsConstantLiteral(v.init)) {
            fs.line = v.line;
            // The ivar index is stored in 8 bits.
            if (i > 255) {
                Fail(MSG_TOO_COMPLEX, v.line, "instance variables");
            }
            int save = fs.freeReg;
            int r = ExprAny(v.init);
            Emit(MakeABC(I_SETIVAR, static_cast<int>(i), r, 0));
            FreeTo(save);
        }
    }
    Emit(MakeABC(I_RETURN0, 0, 0, 0));
    if (fs.p->maxRegs < 1) {
        fs.p->maxRegs = 1;
    }
    m_fs = fs.parent;
    return fs.p;
}

Value ConstantValue(VM& vm, const Node* n)
{
    // Value of a literal node; N_NULL and any other kind give null. Callers use it only for nodes
    // that IsConstantLiteral accepts.
    switch (n->kind) {
    case N_UNDEFINED: return Value::Undefined();
    case N_TRUE: return Value::Bool(true);
    case N_FALSE: return Value::Bool(false);
    case N_INT: return Value::Int(n->ival);
    case N_FLOAT: return Value::Float(n->fval);
    case N_STRING: return Value::Object(T_STRING, Intern(vm, n->text.data(), n->text.size()));
    default: return Value::Null();
    }
}

void Codegen::ClassTo(Node* e, int dst)
{
    // Bases go into consecutive registers from rb. Then comes I_CLASS c, rb, nbases, followed by a
    // word with the description constant, an optional ivar initialiser, each member defined with
    // DEFMEMBER, and finally ENDCLASS.
    ClassInfo* info = e->cls;
    int save = m_fs->freeReg;
    int c = CallBase(dst);
    int nbases = static_cast<int>(info->bases.size());
    int rb = m_fs->freeReg;
    for (Node* b : info->bases) {
        ExprTo(b, AllocReg());
    }
    // The description: name, singleton flag, defaults of the instance variables, accessors.
    ArrayObj* desc = NewArray(m_vm, 0);
    desc->items.push_back(Value::Object(T_STRING, Intern(m_vm, info->name.data(), info->name.size())));
    desc->items.push_back(Value::Bool(info->singleton));
    ArrayObj* defaults = NewArray(m_vm, 0);
    bool needsInit = false;
    // defaults holds one entry per instance variable: the literal value, or null when a compiled
    // initialiser will set it.
    for (const ClassIvar& v : info->ivars) {
        if (v.init && !IsConstantLiteral(v.init)) {
            needsInit = true;
            defaults->items.push_back(Value::Null());
        } else {
            defaults->items.push_back(v.init ? ConstantValue(m_vm, v.init) : Value::Null());
        }
    }
    desc->items.push_back(Value::Object(T_ARRAY, defaults));
    ArrayObj* accessors = NewArray(m_vm, 0);
    for (size_t i = 0; i < info->ivars.size(); ++i) {
        if (info->ivars[i].accessor) {
            // Accessors are flat triples: ivar index, name without its first character, and access
            // value. An ivar named "_x" at index 2 with an accessor adds 2, "x", access.
            std::string n = info->ivars[i].name.substr(1);
            accessors->items.push_back(Value::Int(static_cast<int32_t>(i)));
            accessors->items.push_back(Value::Object(T_STRING, Intern(m_vm, n.data(), n.size())));
            accessors->items.push_back(Value::Int(info->ivars[i].access));
        }
    }
    desc->items.push_back(Value::Object(T_ARRAY, accessors));
    int k = AddK(Value::Object(T_ARRAY, desc));
    m_fs->line = e->line;
    Emit(MakeABC(I_CLASS, c, rb, nbases));
    Emit(static_cast<uint32_t>(k));
    // t holds each member value in turn. It lies above the base registers, which stay reserved
    // until save is restored.
    int t = AllocReg();
    if (needsInit) {
        // Compiled one level deeper than the current function, as a method of the class, and
        // defined as the member " ivarinit".
        ProtoObj* p = CompileIvarInit(info, m_fs->level + 1);
        m_fs->p->protos.push_back(p);
        Emit(MakeABx(I_CLOSURE, t, static_cast<int>(m_fs->p->protos.size()) - 1));
        Emit(MakeABC(I_SETCLASS, t, c, 0));
        Emit(MakeABC(I_DEFMEMBER, c, t, 0));
        EmitCacheWord(" ivarinit");
    }
    for (const ClassMember& m : info->members) {
        m_fs->line = m.line;
        // Function members are bound to the class with SETCLASS before DEFMEMBER; other values are
        // defined as they are, with m.access in C.
        if (m.value->kind == N_FUN) {
            FunTo(m.value, t);
            Emit(MakeABC(I_SETCLASS, t, c, 0));
        } else {
            ExprTo(m.value, t);
        }
        Emit(MakeABC(I_DEFMEMBER, c, t, m.access));
        EmitCacheWord(m.name);
    }
    Emit(MakeABC(I_ENDCLASS, c, 0, 0));
    if (c != dst) {
        Emit(MakeABC(I_MOVE, dst, c, 0));
    }
    FreeTo(save);
}

// ======================================================================================
// Expressions
// ======================================================================================

int Codegen::ExprAny(Node* e)
{
    // A plain, uncaptured local of this function is read in place and its own register returned,
    // so the caller may only read from it. Anything else goes into a new temporary, which the
    // caller releases.
    if (e->kind == N_NAME && e->var && !e->var->captured && e->var->level == m_fs->level) {
        return e->var->reg;
    }
    int r = AllocReg();
    ExprTo(e, r);
    return r;
}

void Codegen::ExprTo(Node* e, int dst)
{
    m_fs->line = e->line;
    switch (e->kind) {
    case N_NULL:
        Emit(MakeABC(I_LOADNULL, dst, 0, 0));
        return;
    case N_UNDEFINED:
        Emit(MakeABC(I_LOADUNDEF, dst, 0, 0));
        return;
    case N_TRUE:
        Emit(MakeABC(I_LOADTRUE, dst, 0, 0));
        return;
    case N_FALSE:
        Emit(MakeABC(I_LOADFALSE, dst, 0, 0));
        return;
    case N_INT:
        // Small ints are stored biased in Bx, covering -kBiasSBx..kMaxBx-kBiasSBx; larger ones go
        // to the constant table.
        if (e->ival >= -kBiasSBx && e->ival <= kMaxBx - kBiasSBx) {
            Emit(MakeABx(I_LOADI, dst, e->ival + kBiasSBx));
        } else {
            LoadK(dst, AddIntK(e->ival));
        }
        return;
    case N_FLOAT:
        LoadK(dst, AddK(Value::Float(e->fval)));
        return;
    case N_STRING:
        LoadK(dst, AddStringK(e->text));
        return;
    case N_THIS:
        Emit(MakeABC(I_THIS, dst, 0, 0));
        return;
    case N_NAME: {
        int idx;
        switch (Resolve(e, idx)) {
        case NAME_LOCAL:
            // A local compiled into its own register emits nothing.
            if (idx != dst) {
                Emit(MakeABC(I_MOVE, dst, idx, 0));
            }
            return;
        case NAME_CELL:
            Emit(MakeABC(I_GETCELL, dst, idx, 0));
            return;
        case NAME_UPVAL:
            Emit(MakeABC(I_GETUPVAL, dst, idx, 0));
            return;
        case NAME_CLASS:
            Emit(MakeABx(I_GETCLASSM, dst, idx));
            return;
        case NAME_MODULE:
            Emit(MakeABx(I_GETMOD, dst, idx));
            return;
        case NAME_DYNAMIC:
            Emit(MakeABx(I_GETNAME, dst, idx));
            return;
        }
        return;
    }
    case N_IVAR:
        Emit(MakeABC(I_GETIVAR, dst, IvarIndex(e), 0));
        return;
    case N_ARRAY: {
        // Elements are evaluated in batches of at most 50 into consecutive temporaries. The first
        // batch creates the array with NEWARRAY, and later ones extend it with APPEND. 120
        // elements give batches of 50, 50 and 20, and an empty array still runs once and emits
        // NEWARRAY with count 0.
        int save = m_fs->freeReg;
        size_t n = e->list.size();
        size_t done = 0;
        bool first = true;
        do {
            size_t chunk = n - done < 50 ? n - done : 50;
            int base = m_fs->freeReg;
            for (size_t i = 0; i < chunk; ++i) {
                ExprTo(e->list[done + i], AllocReg());
            }
            m_fs->line = e->line;
            Emit(MakeABC(first ? I_NEWARRAY : I_APPEND, dst, base, static_cast<int>(chunk)));
            FreeTo(base);
            done += chunk;
            first = false;
        } while (done < n);
        FreeTo(save);
        return;
    }
    case N_MAP: {
        int save = m_fs->freeReg;
        // The map is created in dst before any key or value is read, which is why N_MAP counts as
        // writing early.
        Emit(MakeABC(I_NEWMAP, dst, 0, 0));
        for (size_t i = 0; i < e->list.size(); ++i) {
            int rk = ExprAny(e->list[i]);
            int rv = ExprAny(e->list2[i]);
            m_fs->line = e->line;
            Emit(MakeABC(I_SETINDEX, dst, rk, rv));
            // Each pair's temporaries are released right after its SETINDEX.
            FreeTo(save);
        }
        return;
    }
    case N_FUN:
        FunTo(e, dst);
        return;
    case N_FIBER:
        FunTo(e, dst);
        // The function becomes a closure in dst, which is then wrapped in a fiber in place.
        Emit(MakeABC(I_NEWFIBER, dst, dst, 0));
        return;
    case N_CALLEE:
        Emit(MakeABC(I_CALLEE, dst, 0, 0));
        return;
    case N_ONCE: {
        // Each once expression gets its own slot in the proto, starting as Empty. ONCE and the
        // jump after it decide whether e->a is evaluated, and SETONCE stores the computed value in
        // that slot.
        int site = static_cast<int>(m_fs->p->onces.size());
        if (site > kMaxBx) {
            Fail(MSG_TOO_COMPLEX, e->line, "once");
        }
        m_fs->p->onces.push_back(Value::Empty());
        Emit(MakeABx(I_ONCE, dst, site));
        int done = EmitJump();
        ExprTo(e->a, dst);
        m_fs->line = e->line;
        Emit(MakeABx(I_SETONCE, dst, site));
        PatchJump(done, Here());
        return;
    }
    case N_CATCH: {
        // The exception register is made active so the protected code cannot use it. TRY's offset
        // is patched to the handler, which binds the caught variable and evaluates b into dst.
        // Normal completion drops the handler with ENDTRY and jumps past it.
        int saveFree = m_fs->freeReg;
        int saveActive = m_fs->nactive;
        int exc = AllocReg();
        m_fs->nactive = m_fs->freeReg;
        int handler = Emit(MakeABx(I_TRY, exc, 0));
        ExprTo(e->a, dst);
        Emit(MakeABC(I_ENDTRY, 0, 0, 0));
        int end = EmitJump();
        // Offset from the instruction after TRY to the handler, stored biased in Bx.
        int offset = Here() - (handler + 1);
        if (offset > kMaxBx - kBiasSBx) {
            Fail(MSG_TOO_COMPLEX, e->line, "catch");
        }
        m_fs->p->code[static_cast<size_t>(handler)] = MakeABx(I_TRY, exc, offset + kBiasSBx);
        BindLocal(e->vars[0], exc);
        ExprTo(e->b, dst);
        PatchJump(end, Here());
        m_fs->freeReg = saveFree;
        m_fs->nactive = saveActive;
        return;
    }
    case N_YIELD: {
        int save = m_fs->freeReg;
        int r = AllocReg();
        // With no values, yield passes undefined; with one, its value; with several, an I_VALUES
        // pack of them. I_YIELD reads r and writes dst.
        if (e->list.empty()) {
            Emit(MakeABC(I_LOADUNDEF, r, 0, 0));
        } else if (e->list.size() == 1) {
            ExprTo(e->list[0], r);
        } else {
            int first = m_fs->freeReg;
            for (Node* v : e->list) {
                ExprTo(v, AllocReg());
            }
            m_fs->line = e->line;
            Emit(MakeABC(I_VALUES, r, first, static_cast<int>(e->list.size())));
        }
        m_fs->line = e->line;
        Emit(MakeABC(I_YIELD, dst, r, 0));
        FreeTo(save);
        return;
    }
    case N_CLASS:
        ClassTo(e, dst);
        return;
    case N_UNARY: {
        int save = m_fs->freeReg;
        int r = ExprAny(e->a);
        m_fs->line = e->line;
        // -x is I_UNM, +x is I_UPLUS, the OP_CAT form is I_BNOT, and any other op is I_NOT.
        int instr = e->op == OP_SUB ? I_UNM : (e->op == OP_ADD ? I_UPLUS : (e->op == OP_CAT ? I_BNOT : I_NOT));
        Emit(MakeABC(static_cast<uint8_t>(instr), dst, r, 0));
        FreeTo(save);
        return;
    }
    case N_BINARY: {
        // A comparison used as a value: a true result jumps to LOADTRUE; otherwise LOADFALSE runs
        // and jumps past it.
        if (IsComparison(e)) {
            std::vector<int> isTrue;
            Compare(e, true, isTrue);
            Emit(MakeABC(I_LOADFALSE, dst, 0, 0));
            int end = EmitJump();
            PatchHere(isTrue);
            Emit(MakeABC(I_LOADTRUE, dst, 0, 0));
            PatchJump(end, Here());
            return;
        }
        int save = m_fs->freeReg;
        int rb = ExprAny(e->a);
        m_fs->line = e->line;
        BinOp(e->op, dst, rb, e->b);
        FreeTo(save);
        return;
    }
    case N_ANDAND:
    case N_OROR: {
        // a lands in dst first. I_TEST, with B 0 for && and 1 for ||, guards the jump past b, so b
        // overwrites dst only when it is needed.
        ExprTo(e->a, dst);
        Emit(MakeABC(I_TEST, dst, e->kind == N_ANDAND ? 0 : 1, 0));
        int end = EmitJump();
        ExprTo(e->b, dst);
        PatchJump(end, Here());
        return;
    }
    case N_TERNARY: {
        // Branches on the condition without building a boolean; both arms write dst.
        std::vector<int> otherwise;
        CondJump(e->a, false, otherwise);
        ExprTo(e->b, dst);
        int end = EmitJump();
        PatchHere(otherwise);
        ExprTo(e->c, dst);
        PatchJump(end, Here());
        return;
    }
    case N_CALL:
        CallTo(e, dst);
        return;
    case N_SEND:
        SendTo(e, dst);
        return;
    case N_MEMBER: {
        int save = m_fs->freeReg;
        int r = ExprAny(e->a);
        m_fs->line = e->line;
        // A computed member name in a register uses the GETMEMBERN forms; a fixed name uses a
        // cache word after the instruction.
        if (e->c) {
            int n = ExprAny(e->c);
            m_fs->line = e->line;
            Emit(MakeABC(e->question ? I_GETMEMBERNQ : I_GETMEMBERN, dst, r, n));
        } else {
            Emit(MakeABC(e->question ? I_GETMEMBERQ : I_GETMEMBER, dst, r, 0));
            EmitCacheWord(e->text);
        }
        FreeTo(save);
        return;
    }
    case N_RANGE: {
        int save = m_fs->freeReg;
        int rb = ExprAny(e->a);
        int rc = ExprAny(e->b);
        m_fs->line = e->line;
        Emit(MakeABC(I_RANGE, dst, rb, rc));
        // The range kind (e->op) is emitted as a raw word after the instruction.
        Emit(e->op);
        FreeTo(save);
        return;
    }
    case N_TOARRAY:
    case N_TOMAP: {
        int save = m_fs->freeReg;
        int r = ExprAny(e->a);
        m_fs->line = e->line;
        Emit(MakeABC(e->kind == N_TOARRAY ? I_TOARRAY : I_TOMAP, dst, r, 0));
        FreeTo(save);
        return;
    }
    case N_INDEX: {
        int save = m_fs->freeReg;
        int rb = ExprAny(e->a);
        int rc = ExprAny(e->b);
        m_fs->line = e->line;
        Emit(MakeABC(I_GETINDEX, dst, rb, rc));
        FreeTo(save);
        return;
    }
    default:
        // Any node kind without a case here is reported as an unexpected statement.
        Fail(MSG_UNEXPECTED_TOKEN, e->line, "statement");
    }
}

// ======================================================================================
// Definitions and assignments
// ======================================================================================

// Evaluates values for count targets into base..base+count-1.
void Codegen::ValuesInto(const std::vector<Node*>& values, int base, int count)
{
    int nv = static_cast<int>(values.size());
    // One value for several targets is unpacked: "a, b, c = f()" becomes I_UNPACK base, t, 3.
    if (nv == 1 && count > 1) {
        int save = m_fs->freeReg;
        int t = ExprAny(values[0]);
        Emit(MakeABC(I_UNPACK, base, t, count));
        FreeTo(save);
        return;
    }
    for (int i = 0; i < count; ++i) {
        // With more values than targets, the last target takes the rest packed with I_VALUES, so
        // "a, b = 1, 2, 3" gives b the pack of 2 and 3. With fewer values, the missing targets get
        // undefined.
        if (i == count - 1 && nv > count) {
            int save = m_fs->freeReg;
            int first = m_fs->freeReg;
            for (int j = i; j < nv; ++j) {
                ExprTo(values[static_cast<size_t>(j)], AllocReg());
            }
            Emit(MakeABC(I_VALUES, base + i, first, nv - i));
            FreeTo(save);
        } else if (i < nv) {
            ExprTo(values[static_cast<size_t>(i)], base + i);
        } else {
            Emit(MakeABC(I_LOADUNDEF, base + i, 0, 0));
        }
    }
}

void Codegen::Define(Node* s)
{
    int count = static_cast<int>(s->names.size());
    // s->flag marks top-level definitions: the values go to temporaries and are then stored into
    // the names' module slots. Otherwise the names become new locals in registers
    // base..base+count-1.
    if (s->flag) {
        int save = m_fs->freeReg;
        int base = m_fs->freeReg;
        for (int i = 0; i < count; ++i) {
            AllocReg();
        }
        ValuesInto(s->list2, base, count);
        for (int i = 0; i < count; ++i) {
            Emit(MakeABx(I_SETMOD, base + i, ModuleSlot(s->names[static_cast<size_t>(i)])));
        }
        FreeTo(save);
        return;
    }
    int base = m_fs->freeReg;
    for (int i = 0; i < count; ++i) {
        AllocReg();
    }
    bool anyCaptured = false;
    for (Var* v : s->vars) {
        anyCaptured = anyCaptured || v->captured;
    }
    // With no captured variable, the values go straight into the new registers, and the variables
    // are bound only afterwards.
    if (!anyCaptured) {
        ValuesInto(s->list2, base, count);
        for (int i = 0; i < count; ++i) {
            s->vars[static_cast<size_t>(i)]->reg = base + i;
        }
    } else {
        // Cells first, so that a function defined here can refer to itself.
        for (int i = 0; i < count; ++i) {
            Emit(MakeABC(I_LOADUNDEF, base + i, 0, 0));
            BindLocal(s->vars[static_cast<size_t>(i)], base + i);
        }
        // With captures, the values go to temporaries above the cells and are then moved or
        // SETCELLed into place.
        int tmp = m_fs->freeReg;
        for (int i = 0; i < count; ++i) {
            AllocReg();
        }
        ValuesInto(s->list2, tmp, count);
        for (int i = 0; i < count; ++i) {
            Var* v = s->vars[static_cast<size_t>(i)];
            Emit(MakeABC(v->captured ? I_SETCELL : I_MOVE, base + i, tmp + i, 0));
        }
    }
    // Drops the temporaries and makes the new locals active, so later statements in the block
    // allocate above them.
    m_fs->freeReg = base + count;
    m_fs->nactive = base + count;
}

void Codegen::Store(Node* target, int src)
{
    // Writes register src into target. Temporaries used for the target's parts are released at the
    // end.
    m_fs->line = target->line;
    int save = m_fs->freeReg;
    switch (target->kind) {
    case N_NAME: {
        int idx;
        switch (Resolve(target, idx)) {
        case NAME_LOCAL:
            if (idx != src) {
                Emit(MakeABC(I_MOVE, idx, src, 0));
            }
            break;
        case NAME_CELL:
            Emit(MakeABC(I_SETCELL, idx, src, 0));
            break;
        case NAME_UPVAL:
            // The operand order is value first, with the upvalue index in B.
            Emit(MakeABC(I_SETUPVAL, src, idx, 0));
            break;
        case NAME_CLASS:
            Emit(MakeABx(I_SETCLASSM, src, idx));
            break;
        case NAME_MODULE:
            Emit(MakeABx(I_SETMOD, src, idx));
            break;
        case NAME_DYNAMIC:
            // Assigning to a name that resolves to no variable, class member or module slot is an
            // error; only reads fall back to a runtime lookup.
            Fail(MSG_ASSIGN_UNDEFINED, target->line, target->text);
        }
        break;
    }
    case N_IVAR:
        Emit(MakeABC(I_SETIVAR, IvarIndex(target), src, 0));
        break;
    case N_SEND: {
        // "obj.name = v" becomes a send of "set_name" with one argument: the receiver at base and
        // src copied to base+1. A computed name builds the setter name first, below base. Flagged
        // sends and ?-sends cannot be assigned.
        if (target->flag || target->question) {
            Fail(MSG_BAD_ASSIGN_TARGET, target->line);
        }
        int name = target->c ? SetterName(target) : -1;
        int base = AllocReg();
        ExprTo(target->a, base);
        Emit(MakeABC(I_MOVE, AllocReg(), src, 0));
        m_fs->line = target->line;
        if (target->c) {
            Emit(MakeABC(I_SENDN, base, 1, name));
        } else {
            Emit(MakeABC(I_SEND, base, 1, 0));
            EmitCacheWord("set_" + target->text);
        }
        break;
    }
    case N_INDEX: {
        int ra = ExprAny(target->a);
        int rk = ExprAny(target->b);
        m_fs->line = target->line;
        Emit(MakeABC(I_SETINDEX, ra, rk, src));
        break;
    }
    case N_MEMBER: {
        int ra = ExprAny(target->a);
        m_fs->line = target->line;
        if (target->c) {
            int rn = ExprAny(target->c);
            m_fs->line = target->line;
            Emit(MakeABC(I_SETMEMBERN, ra, rn, src));
        } else {
            Emit(MakeABC(I_SETMEMBER, ra, src, 0));
            EmitCacheWord(target->text);
        }
        break;
    }
    default:
        Fail(MSG_BAD_ASSIGN_TARGET, target->line);
    }
    FreeTo(save);
}

void Codegen::Assign(Node* s)
{
    if (s->list.size() == 1 && s->list2.size() == 1) {
        Node* target = s->list[0];
        Node* value = s->list2[0];
        // Fast path: a plain local of this function is evaluated directly into its register, with
        // no temporary or move. Values that write early are excluded, since they could clobber a
        // variable they still read.
        if (target->kind == N_NAME && target->var && !target->var->captured && target->var->level == m_fs->level &&
            !WritesEarly(value)) {
            ExprTo(value, target->var->reg);
            return;
        }
        int save = m_fs->freeReg;
        int r = ExprAny(value);
        Store(target, r);
        FreeTo(save);
        return;
    }
    // With several targets, all values are evaluated into temporaries before any store, so "a, b =
    // b, a" swaps.
    int save = m_fs->freeReg;
    int count = static_cast<int>(s->list.size());
    int base = m_fs->freeReg;
    for (int i = 0; i < count; ++i) {
        AllocReg();
    }
    ValuesInto(s->list2, base, count);
    for (int i = 0; i < count; ++i) {
        Store(s->list[static_cast<size_t>(i)], base + i);
    }
    FreeTo(save);
}

// target op= value, reading and writing the target once each.
void Codegen::OpAssign(Node* target, uint8_t op, Node* value, int32_t line, uint32_t site)
{
    // Each form reads the target once, combines in a temporary (or in the local's own register)
    // through BinOp, and writes back once. Parts such as the object, index or name are evaluated a
    // single time.
    m_fs->line = line;
    int save = m_fs->freeReg;
    switch (target->kind) {
    case N_NAME: {
        int idx;
        NameKind kind = Resolve(target, idx);
        if (kind == NAME_LOCAL) {
            // A plain local is updated in its own register.
            BinOp(op, idx, idx, value, site);
            break;
        }
        if (kind == NAME_DYNAMIC) {
            Fail(MSG_ASSIGN_UNDEFINED, target->line, target->text);
        }
        // Cells, upvalues, class members and module slots are loaded into t, combined, and stored
        // back through Store. Dynamic names cannot be written.
        int t = AllocReg();
        ExprTo(target, t);
        BinOp(op, t, t, value, site);
        Store(target, t);
        break;
    }
    case N_IVAR: {
        int idx = IvarIndex(target);
        int t = AllocReg();
        Emit(MakeABC(I_GETIVAR, t, idx, 0));
        BinOp(op, t, t, value, site);
        Emit(MakeABC(I_SETIVAR, idx, t, 0));
        break;
    }
    case N_SEND: {
        if (target->flag || target->question) {
            Fail(MSG_BAD_ASSIGN_TARGET, target->line);
        }
        // The getter is sent with no arguments to a copy of obj in get, and its result stays
        // there. set then holds obj again, and v = get op value sits right above it as the
        // setter's single argument.
        int getName = -1;
        int setName = -1;
        if (target->c) {
            getName = AllocReg();
            ExprTo(target->c, getName);
            setName = SetterName(target, getName);
        }
        int obj = AllocReg();
        ExprTo(target->a, obj);
        int get = AllocReg();
        Emit(MakeABC(I_MOVE, get, obj, 0));
        m_fs->line = target->line;
        if (target->c) {
            Emit(MakeABC(I_SENDN, get, 0, getName));
        } else {
            Emit(MakeABC(I_SEND, get, 0, 0));
            EmitCacheWord(target->text);
        }
        int set = AllocReg();
        Emit(MakeABC(I_MOVE, set, obj, 0));
        int v = AllocReg();
        BinOp(op, v, get, value, site);
        m_fs->line = target->line;
        if (target->c) {
            Emit(MakeABC(I_SENDN, set, 1, setName));
        } else {
            Emit(MakeABC(I_SEND, set, 1, 0));
            EmitCacheWord("set_" + target->text);
        }
        break;
    }
    case N_INDEX: {
        // Object and key are evaluated once into their own registers and reused by both GETINDEX
        // and SETINDEX.
        int ra = AllocReg();
        ExprTo(target->a, ra);
        int rk = AllocReg();
        ExprTo(target->b, rk);
        int t = AllocReg();
        m_fs->line = target->line;
        Emit(MakeABC(I_GETINDEX, t, ra, rk));
        BinOp(op, t, t, value, site);
        m_fs->line = target->line;
        Emit(MakeABC(I_SETINDEX, ra, rk, t));
        break;
    }
    case N_MEMBER: {
        int ra = AllocReg();
        ExprTo(target->a, ra);
        int rn = -1;
        if (target->c) {
            rn = AllocReg();
            ExprTo(target->c, rn);
        }
        int t = AllocReg();
        if (target->c) {
            Emit(MakeABC(I_GETMEMBERN, t, ra, rn));
        } else {
            Emit(MakeABC(I_GETMEMBER, t, ra, 0));
            EmitCacheWord(target->text);
        }
        BinOp(op, t, t, value, site);
        if (target->c) {
            Emit(MakeABC(I_SETMEMBERN, ra, rn, t));
        } else {
            Emit(MakeABC(I_SETMEMBER, ra, t, 0));
            EmitCacheWord(target->text);
        }
        break;
    }
    default:
        Fail(MSG_BAD_ASSIGN_TARGET, line);
    }
    FreeTo(save);
}

// ======================================================================================
// Branches and loops
// ======================================================================================

void Codegen::If(Node* s)
{
    int saveFree = m_fs->freeReg;
    int saveActive = m_fs->nactive;
    // The condition may carry a definition, whose variables are visible in both branches and end
    // with the if.
    if (s->d) {
        Define(s->d);
    }
    std::vector<int> otherwise;
    // Jumps out of the then-branch when the condition is false; with an else, the then-branch ends
    // with a jump past it.
    CondJump(s->a, false, otherwise);
    Statement(s->b);
    if (s->c) {
        int end = EmitJump();
        PatchHere(otherwise);
        Statement(s->c);
        PatchJump(end, Here());
    } else {
        PatchHere(otherwise);
    }
    m_fs->freeReg = saveFree;
    m_fs->nactive = saveActive;
}

// first_step of a loop that reads it: a register, true until the first pass ends.
int Codegen::FirstStepStart(Node* loop)
{
    Var* v = loop->firstStep;
    // Nothing is emitted when the loop has no first_step variable or never reads it.
    if (!v || !v->used) {
        return -1;
    }
    int r = AllocReg();
    // Marks the register active so the loop cannot take it as a temporary.
    m_fs->nactive = m_fs->freeReg;
    Emit(MakeABC(I_LOADTRUE, r, 0, 0));
    BindLocal(v, r);
    return r;
}

void Codegen::FirstStepOff(Node* loop, int reg)
{
    if (reg < 0) {
        return;
    }
    // Cleared to false after each pass, through its cell when an inner function captured it.
    if (loop->firstStep->captured) {
        int save = m_fs->freeReg;
        int t = AllocReg();
        Emit(MakeABC(I_LOADFALSE, t, 0, 0));
        Emit(MakeABC(I_SETCELL, reg, t, 0));
        FreeTo(save);
    } else {
        Emit(MakeABC(I_LOADFALSE, reg, 0, 0));
    }
}

// The end of a loop: after a normal end its nobreak block, when the first test failed its
// else block (or the nobreak one), and the breaks after both.
void Codegen::LoopEnd(Node* s, std::vector<int>& firstExits)
{
    std::vector<int> ends;
    // With s->flag, the normal end falls into s->e just like a failed first test. Without it, the
    // normal end jumps over s->e. Breaks are patched last, so they skip s->e either way.
    if (s->e && s->flag) {
        PatchHere(firstExits);
        Statement(s->e);
    } else if (s->e) {
        ends.push_back(EmitJump());
        PatchHere(firstExits);
        Statement(s->e);
    } else {
        PatchHere(firstExits);
    }
    PatchHere(ends);
    PatchHere(m_fs->loops.back().breaks);
    m_fs->loops.pop_back();
}

void Codegen::PushLoop(Node* s, int iterReg)
{
    LoopCtx loop;
    // The loop's label, if any, for labelled break and continue. iterReg is -1 except for each
    // loops.
    loop.label = s->text;
    loop.tryDepth = m_fs->tries.size();
    loop.iterReg = iterReg;
    m_fs->loops.push_back(loop);
}

// The condition of a while, with its definition "while(v: next())" evaluated before it.
void Codegen::WhileTest(Node* s, bool jumpIf, std::vector<int>& jumps)
{
    // The definition's value is recomputed and stored into the condition variable before every
    // test, through its cell when captured.
    Var* condVar = s->d ? s->d->vars[0] : nullptr;
    if (condVar) {
        int save = m_fs->freeReg;
        int t = ExprAny(s->d->list2[0]);
        Emit(MakeABC(condVar->captured ? I_SETCELL : I_MOVE, condVar->reg, t, 0));
        FreeTo(save);
    }
    CondJump(s->a, jumpIf, jumps);
}

// Tested before the first pass and after each: one conditional jump per pass.
void Codegen::While(Node* s)
{
    int saveFree = m_fs->freeReg;
    int saveActive = m_fs->nactive;
    // first_step comes before the condition variable, so both sit below the loop's temporaries.
    int first = FirstStepStart(s);
    Var* condVar = s->d ? s->d->vars[0] : nullptr;
    if (condVar) {
        int r = AllocReg();
        m_fs->nactive = m_fs->freeReg;
        // A captured condition variable needs a value before its cell is made; WhileTest then
        // writes through the cell.
        if (condVar->captured) {
            Emit(MakeABC(I_LOADUNDEF, r, 0, 0));
        }
        BindLocal(condVar, r);
    }
    PushLoop(s, -1);
    std::vector<int> firstExits;
    // The first test exits when false, and its jumps collect in firstExits. continue jumps land
    // after the body, at the first_step clear and the repeated test.
    WhileTest(s, false, firstExits);
    int body = Here();
    Statement(s->b);
    PatchHere(m_fs->loops.back().continues);
    FirstStepOff(s, first);
    // The back jump's line is the loop's: where out of budget is reported.
    m_fs->line = s->line;
    std::vector<int> again;
    // The second test jumps back to body when true and otherwise falls through into LoopEnd. A
    // body run 3 times executes the test 4 times.
    WhileTest(s, true, again);
    for (int j : again) {
        PatchJump(j, body);
    }
    LoopEnd(s, firstExits);
    m_fs->freeReg = saveFree;
    m_fs->nactive = saveActive;
}

// "for(i: a; i < n; ++i)": the step and the test in one instruction, when the counter
// is a plain local, the limit a constant or a plain local, and the step adds one.
bool Codegen::CountingLoop(Node* s, int& counter, int& limit, bool& limitIsK, bool& inclusive)
{
    Node* cond = s->a;
    Node* step = s->c;
    // Anything else takes the general path: "i < n + 1", "(i < n)", "i += 2", a captured counter,
    // or a step on another variable all return false.
    if (!cond || !step || cond->kind != N_BINARY || (cond->op != OP_LT && cond->op != OP_LE) || cond->parenthesized) {
        return false;
    }
    Node* var = cond->a;
    if (var->kind != N_NAME || !var->var || var->var->captured || var->var->level != m_fs->level) {
        return false;
    }
    bool stepOk = false;
    if (step->kind == N_INCDEC && step->op == OP_INC) {
        stepOk = true;
    } else if (step->kind == N_OPASSIGN && step->op == OP_ADD && step->b->kind == N_INT && step->b->ival == 1) {
        stepOk = true;
    }
    if (!stepOk || step->a->kind != N_NAME || step->a->var != var->var) {
        return false;
    }
    Node* lim = cond->b;
    // A literal limit uses its constant index, which must fit the 8-bit B field; a plain local
    // uses its register. limitIsK tells which.
    if (lim->kind == N_INT && !lim->parenthesized) {
        int kidx = AddIntK(lim->ival);
        if (kidx > 255) {
            return false;
        }
        limit = kidx;
        limitIsK = true;
    } else if (lim->kind == N_NAME && lim->var && !lim->var->captured && lim->var->level == m_fs->level) {
        limit = lim->var->reg;
        limitIsK = false;
    } else {
        return false;
    }
    counter = var->var->reg;
    inclusive = cond->op == OP_LE;
    return true;
}

void Codegen::For(Node* s)
{
    int saveFree = m_fs->freeReg;
    int saveActive = m_fs->nactive;
    int first = FirstStepStart(s);
    // The initialiser runs once before the loop, and its variables stay in scope until the loop
    // ends.
    if (s->d) {
        Statement(s->d);
    }
    PushLoop(s, -1);
    int counter = 0;
    int limit = 0;
    bool limitIsK = false;
    bool inclusive = false;
    std::vector<int> firstExits;
    if (CountingLoop(s, counter, limit, limitIsK, inclusive)) {
        // The first test is an ordinary conditional jump. Each later pass uses one I_FORLT or
        // I_FORLE on counter and limit, followed by a jump back to body; the step statement itself
        // is not compiled.
        CondJump(s->a, false, firstExits);
        int body = Here();
        Statement(s->b);
        PatchHere(m_fs->loops.back().continues);
        FirstStepOff(s, first);
        m_fs->line = s->c->line;
        // C is 1 when limit is a constant index. The step's line is used, so errors there point at
        // it.
        Emit(MakeABC(inclusive ? I_FORLE : I_FORLT, counter, limit, limitIsK ? 1 : 0));
        EmitJumpTo(body);
    } else {
        if (s->a) {
            CondJump(s->a, false, firstExits);
        }
        int body = Here();
        Statement(s->b);
        PatchHere(m_fs->loops.back().continues);
        FirstStepOff(s, first);
        if (s->c) {
            Statement(s->c);
        }
        m_fs->line = s->line;
        if (s->a) {
            std::vector<int> again;
            CondJump(s->a, true, again);
            for (int j : again) {
                PatchJump(j, body);
            }
        } else {
            // With no condition, the loop leaves only through break, return or a throw.
            EmitJumpTo(body);
        }
    }
    LoopEnd(s, firstExits);
    m_fs->freeReg = saveFree;
    m_fs->nactive = saveActive;
}

void Codegen::Each(Node* s)
{
    int saveFree = m_fs->freeReg;
    int saveActive = m_fs->nactive;
    // The iterator register is reserved first and prepared from s->a. The first_step register and
    // the loop variables follow, and all are active. ITERNEXT fills the n variable registers
    // starting at values.
    int it = AllocReg();
    {
        int save = m_fs->freeReg;
        int r = ExprAny(s->a);
        m_fs->line = s->line;
        Emit(MakeABC(I_ITERPREP, it, r, 0));
        FreeTo(save);
    }
    m_fs->nactive = m_fs->freeReg;
    int first = FirstStepStart(s);
    int values = m_fs->freeReg;
    int n = static_cast<int>(s->vars.size());
    for (int i = 0; i < n; ++i) {
        s->vars[static_cast<size_t>(i)]->reg = AllocReg();
    }
    m_fs->nactive = m_fs->freeReg;
    // The iterator register is given to the loop so that break and return emit ITERBREAK for it.
    PushLoop(s, it);
    m_fs->line = s->line;
    Emit(MakeABC(I_ITERNEXT, it, values, n));
    // The jump after the first ITERNEXT leads out of the loop, and LoopEnd patches it.
    std::vector<int> firstExits{ EmitJump() };
    int body = Here();
    // Cells are made at the top of every pass, so each pass gives captured variables a new cell.
    for (Var* v : s->vars) {
        if (v->captured) {
            Emit(MakeABC(I_NEWCELL, v->reg, 0, 0));
        }
    }
    Statement(s->b);
    PatchHere(m_fs->loops.back().continues);
    FirstStepOff(s, first);
    m_fs->line = s->line;
    Emit(MakeABC(I_ITERNEXT, it, values, n));
    // At the bottom, ITERNEXT is followed by an exit jump and an unconditional jump back to body.
    // The exit jump lands just after the back jump.
    int done = EmitJump();
    EmitJumpTo(body);
    PatchJump(done, Here());
    LoopEnd(s, firstExits);
    m_fs->freeReg = saveFree;
    m_fs->nactive = saveActive;
}

void Codegen::Switch(Node* s)
{
    int saveFree = m_fs->freeReg;
    int saveActive = m_fs->nactive;
    // All case tests are emitted first, in order, each as SWEQ plus a jump into its case body. If
    // none match, a jump goes to the default. Each case body ends with a jump to the end, so cases
    // never fall through.
    if (s->d) {
        Define(s->d);
    }
    int v = AllocReg();
    ExprTo(s->a, v);
    // The switch value is active so case values evaluated later cannot overwrite it.
    m_fs->nactive = m_fs->freeReg;
    std::vector<std::vector<int>> toCase(s->list.size());
    for (size_t i = 0; i < s->list.size(); ++i) {
        for (Node* value : s->list[i]->list) {
            int save = m_fs->freeReg;
            int r = ExprAny(value);
            m_fs->line = value->line;
            Emit(MakeABC(I_SWEQ, v, r, 1));
            toCase[i].push_back(EmitJump());
            FreeTo(save);
        }
    }
    int toDefault = EmitJump();
    std::vector<int> ends;
    for (size_t i = 0; i < s->list.size(); ++i) {
        PatchHere(toCase[i]);
        Statement(s->list[i]->b);
        ends.push_back(EmitJump());
    }
    PatchJump(toDefault, Here());
    if (s->c) {
        Statement(s->c);
    }
    PatchHere(ends);
    m_fs->freeReg = saveFree;
    m_fs->nactive = saveActive;
}

// ======================================================================================
// Leaving blocks: try, break, continue and return
// ======================================================================================

// Leaves try blocks down to depth on the way out of them: drops their handlers and runs
// their finally blocks, innermost first.
void Codegen::ExitTries(size_t depth)
{
    // Each finally body is compiled with tries cut to i, so a break or return inside it only
    // leaves the tries outside it. The full list is restored afterwards, because the code that
    // follows is still inside them.
    std::vector<TryCtx> saved = m_fs->tries;
    for (size_t i = saved.size(); i-- > depth;) {
        Emit(MakeABC(I_ENDTRY, 0, 0, 0));
        if (saved[i].finallyBody) {
            m_fs->tries.resize(i);
            Statement(saved[i].finallyBody);
        }
    }
    m_fs->tries = saved;
}

void Codegen::Try(Node* s)
{
    // Layout: TRY (patched to the handler), the body with this try pushed, ENDTRY, the finally
    // body, and a jump to the end, followed by the handler. A catch binds its variable to the
    // exception register. With a finally too, the catch body is itself protected so the finally
    // runs and the exception is rethrown. Without a catch, the handler runs the finally and
    // rethrows.
    int saveFree = m_fs->freeReg;
    int saveActive = m_fs->nactive;
    int exc = AllocReg();
    // The exception register stays active so the try body cannot use it as a temporary.
    m_fs->nactive = m_fs->freeReg;
    int handler1 = Emit(MakeABx(I_TRY, exc, 0));
    TryCtx ctx;
    ctx.finallyBody = s->c;
    m_fs->tries.push_back(ctx);
    Statement(s->a);
    // Popped before the normal-path finally, so that finally is not treated as inside its own try.
    m_fs->tries.pop_back();
    Emit(MakeABC(I_ENDTRY, 0, 0, 0));
    if (s->c) {
        Statement(s->c);
    }
    std::vector<int> ends;
    ends.push_back(EmitJump());
    auto patchTry = [&](int at, int reg) {
        int offset = Here() - (at + 1);
        if (offset > kMaxBx - kBiasSBx) {
            Fail(MSG_TOO_COMPLEX, s->line, "try block");
        }
        m_fs->p->code[static_cast<size_t>(at)] = MakeABx(I_TRY, reg, offset + kBiasSBx);
    };
    patchTry(handler1, exc);
    if (s->b) {
        Var* v = s->vars[0];
        BindLocal(v, exc);
        if (s->c) {
            int exc2 = AllocReg();
            m_fs->nactive = m_fs->freeReg;
            int handler2 = Emit(MakeABx(I_TRY, exc2, 0));
            // ctx is pushed again so a break or return in the catch body runs the finally.
            m_fs->tries.push_back(ctx);
            Statement(s->b);
            m_fs->tries.pop_back();
            Emit(MakeABC(I_ENDTRY, 0, 0, 0));
            // Normal end of the catch: ENDTRY, the finally, and a jump to the end. The second
            // handler then runs its own copy of the finally and rethrows exc2.
            Statement(s->c);
            ends.push_back(EmitJump());
            patchTry(handler2, exc2);
            Statement(s->c);
            Emit(MakeABC(I_THROW, exc2, 0, 0));
        } else {
            Statement(s->b);
        }
    } else {
        Statement(s->c);
        Emit(MakeABC(I_THROW, exc, 0, 0));
    }
    PatchHere(ends);
    m_fs->freeReg = saveFree;
    m_fs->nactive = saveActive;
}

void Codegen::BreakContinue(Node* s)
{
    bool isBreak = s->kind == N_BREAK;
    const char* word = isBreak ? "break" : "continue";
    // The innermost match wins. Without a label only loops match; with one, the loop or block
    // carrying that label. A continue naming a labelled block is an error.
    for (size_t i = m_fs->loops.size(); i-- > 0;) {
        LoopCtx& l = m_fs->loops[i];
        bool match = s->text.empty() ? l.isLoop : l.label == s->text;
        if (!match) {
            continue;
        }
        if (!isBreak && !l.isLoop) {
            Fail(MSG_UNKNOWN_LABEL, s->line, s->text);
        }
        // break leaves loop i too, so its iterator is told. continue stays in loop i, so only the
        // loops inside it are left.
        ExitLoops(isBreak ? i : i + 1);
        // Handlers and finally blocks opened inside the target are left before the jump.
        ExitTries(l.tryDepth);
        int j = EmitJump();
        (isBreak ? m_fs->loops[i].breaks : m_fs->loops[i].continues).push_back(j);
        return;
    }
    // A label with no match is unknown; with no label, the break or continue is outside any loop.
    if (!s->text.empty()) {
        Fail(MSG_UNKNOWN_LABEL, s->line, s->text);
    }
    Fail(MSG_BREAK_OUTSIDE_LOOP, s->line, word);
}

// Leaves the loops from index first up: each loops tell their iterators, innermost first.
void Codegen::ExitLoops(size_t first)
{
    for (size_t i = m_fs->loops.size(); i-- > first;) {
        if (m_fs->loops[i].iterReg >= 0) {
            Emit(MakeABC(I_ITERBREAK, m_fs->loops[i].iterReg, 0, 0));
        }
    }
}

void Codegen::Return(Node* s)
{
    int save = m_fs->freeReg;
    // With no values, loops and tries are left and the function returns nothing.
    if (s->list.empty()) {
        ExitLoops(0);
        ExitTries(0);
        Emit(MakeABC(I_RETURN0, 0, 0, 0));
        return;
    }
    int r;
    // Values are evaluated before loops and tries are left, so finally code runs after the
    // returned value has been computed. Several values are packed with I_VALUES.
    if (s->list.size() == 1) {
        r = AllocReg();
        ExprTo(s->list[0], r);
    } else {
        r = AllocReg();
        int first = m_fs->freeReg;
        for (Node* e : s->list) {
            ExprTo(e, AllocReg());
        }
        m_fs->line = s->line;
        Emit(MakeABC(I_VALUES, r, first, static_cast<int>(s->list.size())));
    }
    ExitLoops(0);
    ExitTries(0);
    m_fs->line = s->line;
    Emit(MakeABC(I_RETURN, r, 0, 0));
    FreeTo(save);
}

// ======================================================================================
// Statements and the module
// ======================================================================================

void Codegen::Statement(Node* s)
{
    // Each statement sets the line and saves freeReg; expression forms release their temporaries
    // before returning.
    m_fs->line = s->line;
    int save = m_fs->freeReg;
    switch (s->kind) {
    case N_EXPR: {
        Node* e = s->a;
        int r = AllocReg();
        ExprTo(e, r);
        FreeTo(save);
        return;
    }
    case N_DEFINE:
        Define(s);
        return;
    case N_ASSIGN:
        Assign(s);
        return;
    case N_OPASSIGN:
        OpAssign(s->a, s->op, s->b, s->line, SITE_ASSIGN);
        return;
    case N_INCDEC: {
        // x++ and x-- become x += 1 and x -= 1 with a synthetic literal 1, marked SITE_STEP.
        Node one;
        one.kind = N_INT;
        one.ival = 1;
        one.line = s->line;
        OpAssign(s->a, s->op == OP_INC ? OP_ADD : OP_SUB, &one, s->line, SITE_STEP);
        return;
    }
    case N_BLOCK:
        // A labelled block pushes a non-loop entry so "break label" can leave it; its breaks land
        // right after the block.
        if (!s->text.empty()) {
            LoopCtx l;
            l.label = s->text;
            l.isLoop = false;
            l.tryDepth = m_fs->tries.size();
            m_fs->loops.push_back(l);
            BlockStatements(s);
            PatchHere(m_fs->loops.back().breaks);
            m_fs->loops.pop_back();
        } else {
            BlockStatements(s);
        }
        return;
    case N_IF:
        If(s);
        return;
    case N_WHILE:
        While(s);
        return;
    case N_FOR:
        For(s);
        return;
    case N_EACH:
        Each(s);
        return;
    case N_SWITCH:
        Switch(s);
        return;
    case N_TRY:
        Try(s);
        return;
    case N_BREAK:
    case N_CONTINUE:
        BreakContinue(s);
        return;
    case N_RETURN:
        Return(s);
        return;
    case N_THROW: {
        int r = ExprAny(s->a);
        m_fs->line = s->line;
        Emit(MakeABC(I_THROW, r, 0, 0));
        FreeTo(save);
        return;
    }
    case N_ASSERT: {
        // Skipped as a whole while assertions are off; the message is made only on failure.
        Emit(MakeABC(I_ASSERTON, 0, 0, 0));
        std::vector<int> done{ EmitJump() };
        // When the condition holds, the jump goes to done. Otherwise the optional message is
        // evaluated and passed to ASSERTFAIL, with B 1 when a message is present.
        CondJump(s->a, true, done);
        int r = AllocReg();
        if (s->b) {
            ExprTo(s->b, r);
        }
        m_fs->line = s->line;
        Emit(MakeABC(I_ASSERTFAIL, r, s->b ? 1 : 0, 0));
        PatchHere(done);
        // Skipped as a whole while assertions are off; the message is made only on failure.
        FreeTo(save);
        return;
    }
    case N_DEFMEMBER: {
        // Defines a member on an object. Computed names use DEFMEMBERN; fixed names use SETMEMBER
        // with C 1 and a cache word.
        Node* target = s->a;
        int ra = ExprAny(target->a);
        int rn = target->c ? ExprAny(target->c) : -1;
        int rv = AllocReg();
        ExprTo(s->b, rv);
        m_fs->line = s->line;
        if (target->c) {
            Emit(MakeABC(I_DEFMEMBERN, ra, rn, rv));
        } else {
            Emit(MakeABC(I_SETMEMBER, ra, rv, 1));
            EmitCacheWord(target->text);
        }
        FreeTo(save);
        return;
    }
    default: {
        // Any other node is an expression statement, and its value goes into a temporary that is
        // discarded.
        int r = AllocReg();
        ExprTo(s, r);
        FreeTo(save);
        return;
    }
    }
}

void Codegen::BlockStatements(Node* b)
{
    // Locals declared in the block go out of scope at its end, because freeReg and nactive return
    // to their entry values.
    int saveFree = m_fs->freeReg;
    int saveActive = m_fs->nactive;
    for (Node* s : b->list) {
        Statement(s);
    }
    m_fs->freeReg = saveFree;
    m_fs->nactive = saveActive;
}

void Codegen::Run()
{
    // Each top-level name gets a module member slot holding Empty before any code is compiled, so
    // any function in the chunk resolves it as NAME_MODULE.
    for (const std::string& name : m_chunk.topNames) {
        StringObj* s = Intern(m_vm, name.data(), name.size());
        m_topSlots[name] = m_module->members.Add(s, Value::Empty());
    }
    // Slots are used in Bx fields, so the member count may not exceed kMaxBx.
    if (m_module->members.values.size() > static_cast<size_t>(kMaxBx)) {
        Fail(MSG_TOO_COMPLEX, 1, "module members");
    }
    m_module->top = CompileFunction(m_chunk.top);
}

} // namespace

ModuleObj* CompileModule(VM& vm, const std::string& source, const std::string& name, CompileError& error)
{
    // Tokenize, parse, then generate code into a new module; any failure fills error and returns
    // null. Lexer errors are copied field by field, while the parser and the code generator write
    // error directly.
    std::vector<Token> tokens;
    LexError lexError;
    if (!Tokenize(source, *vm.setting.chCodeLib, tokens, lexError)) {
        error.line = lexError.line;
        error.id = lexError.id;
        error.a1 = lexError.arg;
        return nullptr;
    }
    Chunk chunk;
    if (!Parse(tokens, chunk, error)) {
        return nullptr;
    }
    ModuleObj* module = NewModule(vm, Intern(vm, name.data(), name.size()));
    Codegen gen(vm, chunk, module, error);
    // CodegenFail only unwinds the compilation; Fail has already filled error before throwing it.
    try {
        gen.Run();
    } catch (const CodegenFail&) {
        return nullptr;
    }
    return module;
}

} // namespace xtal
