// The interpreter: one loop per entry from C++, script calls stay in the loop.
// Run-time errors are C++ throws of ScriptThrow with the exception in vm.pending;
// the loop catches them, finds the innermost handler of its own frames (xcall.cpp)
// or passes the error out to its caller.
#include "xvm.h"
#include "xopcodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace xtal {

namespace {

inline float NumF(const Value& v)
{
    return v.tag == T_INT ? static_cast<float>(v.i) : v.f;
}

// Both operands have tag t: how the interpreter's fast paths start. Taken to be likely,
// so that the compiler lays those paths out straight.
inline bool Both(const Value* a, const Value* b, Tag t)
{
    return XTAL_LIKELY(a->tag == t) && XTAL_LIKELY(b->tag == t);
}

// A Float result straight into its register: a whole Value would first pass through an
// integer register. The rest of the payload keeps what it held; nothing reads it of a Float.
inline void SetFloat(Value* r, float x)
{
    r->tag = T_FLOAT;
    r->f = x;
}

inline double NumD(const Value& v)
{
    return v.tag == T_INT ? static_cast<double>(v.i) : static_cast<double>(v.f);
}

[[noreturn]] void RaiseOperands(VM& vm, const char* op, const Value& a, const Value& b)
{
    Raise(vm, vm.typeErrorClass, MSG_BAD_OPERANDS, op, TypeName(vm, a), TypeName(vm, b));
}

} // namespace

// ======================================================================================
// Arithmetic
// ======================================================================================

namespace {

const char* ArithName(int op)
{
    switch (op) {
    case I_ADD: return "+";
    case I_SUB: return "-";
    case I_MUL: return "*";
    case I_DIV: return "/";
    case I_MOD: return "%";
    case I_CAT: return "~";
    case I_BAND: return "&";
    case I_BOR: return "|";
    case I_BXOR: return "^";
    case I_SHL: return "<<";
    case I_SHR: return ">>";
    case I_USHR: return ">>>";
    default: return "?";
    }
}

// The operator method an arithmetic instruction sends an object.
OpMethod OpMethodOf(int op)
{
    switch (op) {
    case I_ADD: return OPM_ADD;
    case I_SUB: return OPM_SUB;
    case I_MUL: return OPM_MUL;
    case I_DIV: return OPM_DIV;
    case I_MOD: return OPM_MOD;
    case I_CAT: return OPM_CAT;
    case I_BAND: return OPM_AND;
    case I_BOR: return OPM_OR;
    case I_BXOR: return OPM_XOR;
    case I_SHL: return OPM_SHL;
    case I_SHR: return OPM_SHR;
    default: return OPM_USHR;
    }
}

// a op b where a is an object: its op_X_assign for "a op= b", its op_inc or op_dec for
// "a++" and "a--", else its op_X. False when it has none of them.
XTAL_COLD bool ObjectArith(VM& vm, int op, const Value& a, const Value& b, uint32_t site, Value& out)
{
    OpMethod m = OpMethodOf(op);
    if (site == SITE_STEP && (op == I_ADD || op == I_SUB) && SendOperator(vm, a, op == I_ADD ? OPM_INC : OPM_DEC, nullptr, 0, out)) {
        return true;
    }
    if (site == SITE_ASSIGN && SendOperator(vm, a, static_cast<OpMethod>(m + OPM_ADD_ASSIGN - OPM_ADD), &b, 1, out)) {
        return true;
    }
    return SendOperator(vm, a, m, &b, 1, out);
}

// The arithmetic the fast paths in Execute leave: fixed work for numbers; two strings
// joined pay for the new string's allocation, by its size (NewString); an object's
// operator method is a call from C++, which pays as one (CallValue).
XTAL_NOINLINE Value Arith(VM& vm, int op, const Value& a, const Value& b, uint32_t site = SITE_PLAIN)
{
    if (a.tag == T_INT && b.tag == T_INT) {
        uint32_t x = static_cast<uint32_t>(a.i);
        uint32_t y = static_cast<uint32_t>(b.i);
        switch (op) {
        case I_ADD: return Value::Int(static_cast<int32_t>(x + y));
        case I_SUB: return Value::Int(static_cast<int32_t>(x - y));
        case I_MUL: return Value::Int(static_cast<int32_t>(x * y));
        case I_DIV:
            if (b.i == 0) {
                Raise(vm, vm.runtimeErrorClass, MSG_DIVISION_BY_ZERO);
            }
            if (b.i == -1) {
                return Value::Int(static_cast<int32_t>(0u - x));
            }
            return Value::Int(a.i / b.i);
        case I_MOD:
            if (b.i == 0) {
                Raise(vm, vm.runtimeErrorClass, MSG_DIVISION_BY_ZERO);
            }
            if (b.i == -1) {
                return Value::Int(0);
            }
            return Value::Int(a.i % b.i);
        case I_BAND: return Value::Int(a.i & b.i);
        case I_BOR: return Value::Int(a.i | b.i);
        case I_BXOR: return Value::Int(a.i ^ b.i);
        case I_SHL: return Value::Int(static_cast<int32_t>(x << (y & 31)));
        case I_SHR: return Value::Int(a.i >> (y & 31));
        case I_USHR: return Value::Int(static_cast<int32_t>(x >> (y & 31)));
        default: break;
        }
    } else if (a.IsNumber() && b.IsNumber() && op <= I_MOD) {
        float x = NumF(a);
        float y = NumF(b);
        switch (op) {
        case I_ADD: return Value::Float(x + y);
        case I_SUB: return Value::Float(x - y);
        case I_MUL: return Value::Float(x * y);
        case I_DIV:
            if (y == 0.0f) {
                Raise(vm, vm.runtimeErrorClass, MSG_DIVISION_BY_ZERO);
            }
            return Value::Float(x / y);
        case I_MOD:
            if (y == 0.0f) {
                Raise(vm, vm.runtimeErrorClass, MSG_DIVISION_BY_ZERO);
            }
            return Value::Float(std::fmod(x, y));
        default: break;
        }
    } else if (op == I_CAT && a.tag == T_STRING && b.tag == T_STRING) {
        StringObj* x = a.Str();
        StringObj* y = b.Str();
        return Value::Object(T_STRING, NewString(vm, x->data, x->length, y->data, y->length));
    }
    Value out;
    if (ObjectArith(vm, op, a, b, site, out)) {
        return out;
    }
    RaiseOperands(vm, ArithName(op), a, b);
}

// How the arithmetic instruction just before pc was written: a binary search of the
// function's few sites, only for an object's operator, whose call costs far more.
uint32_t SiteAt(const ProtoObj* p, const uint32_t* pc)
{
    uint32_t at = static_cast<uint32_t>(pc - 1 - p->code.data()) << 2;
    size_t lo = 0;
    size_t hi = p->opSites.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        uint32_t key = p->opSites[mid] & ~3u;
        if (key == at) {
            return p->opSites[mid] & 3u;
        }
        if (key < at) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return SITE_PLAIN;
}

// The slow path of an arithmetic instruction: the site is looked up only for an object.
XTAL_NOINLINE Value ArithAt(VM& vm, int op, const Value& a, const Value& b, const ProtoObj* p, const uint32_t* pc)
{
    if (a.tag == T_INSTANCE || a.tag == T_BOUND) {
        return Arith(vm, op, a, b, SiteAt(p, pc));
    }
    return Arith(vm, op, a, b);
}

} // namespace

// ======================================================================================
// Comparison, membership and indexing
// ======================================================================================

// a < b. Two texts pay for every byte the comparison walks (CompareBytes).
bool Less(VM& vm, const Value& a, const Value& b)
{
    if (a.tag == T_INT && b.tag == T_INT) {
        return a.i < b.i;
    }
    if (a.IsNumber() && b.IsNumber()) {
        return NumD(a) < NumD(b);
    }
    if (a.tag == T_STRING && b.tag == T_STRING) {
        StringObj* x = a.Str();
        StringObj* y = b.Str();
        uint32_t n = x->length < y->length ? x->length : y->length;
        int c = x == y ? 0 : CompareBytes(vm, x->data, y->data, n);
        return c < 0 || (c == 0 && x->length < y->length);
    }
    Value out;
    if (SendOperator(vm, a, OPM_LT, &b, 1, out)) {
        return out.Truthy();
    }
    RaiseOperands(vm, "<", a, b);
}

namespace {

XTAL_NOINLINE bool LessEqual(VM& vm, const Value& a, const Value& b)
{
    if (a.tag == T_INT && b.tag == T_INT) {
        return a.i <= b.i;
    }
    if (a.IsNumber() && b.IsNumber()) {
        return NumD(a) <= NumD(b);
    }
    if (a.tag == T_STRING && b.tag == T_STRING) {
        return !Less(vm, b, a);
    }
    // a <= b is !(b < a): b's op_lt
    Value out;
    if (SendOperator(vm, b, OPM_LT, &a, 1, out)) {
        return !out.Truthy();
    }
    RaiseOperands(vm, "<=", a, b);
}

// ===: fixed work, objects by their address.
bool Identical(const Value& a, const Value& b)
{
    if (a.tag != b.tag) {
        return false;
    }
    switch (a.tag) {
    case T_INT: return a.i == b.i;
    case T_FLOAT: return a.f == b.f;
    default: return a.IsObject() ? a.o == b.o : true;
    }
}

// item in container: an array pays for each element before it compares it, a map for the
// slots its probe looks at (MapFind).
XTAL_NOINLINE bool Contains(VM& vm, const Value& item, const Value& container)
{
    if (container.tag == T_ARRAY) {
        // By position: a comparison may raise, and the array stays as it is while it runs.
        const std::vector<Value>& items = container.Arr()->items;
        for (size_t i = 0; i < items.size(); ++i) {
            ChargeWork(vm, kUnitsPerElement);
            if (ValueEquals(vm, item, items[i])) {
                return true;
            }
        }
        return false;
    }
    if (container.tag == T_MAP) {
        return MapFind(vm, container.MapPtr(), item) != nullptr;
    }
    if (container.tag == T_RANGE) {
        return RangeContains(vm, container, item);
    }
    Value out;
    if (SendOperator(vm, container, OPM_IN, &item, 1, out)) {
        return out.Truthy();
    }
    RaiseOperands(vm, "in", item, container);
}

int32_t CheckIndex(VM& vm, const Value& index, size_t size)
{
    if (index.tag != T_INT) {
        Raise(vm, vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(vm, index), "Int");
    }
    int64_t i = index.i;
    if (i < 0) {
        i += static_cast<int64_t>(size);
    }
    if (i < 0 || i >= static_cast<int64_t>(size)) {
        Raise(vm, vm.runtimeErrorClass, MSG_INDEX_OUT_OF_RANGE, std::to_string(index.i), std::to_string(size));
    }
    return static_cast<int32_t>(i);
}

// obj[key] off the fast path: an element in place, a map's probe paid by MapFind,
// Arguments' names each paid before it is compared.
XTAL_NOINLINE Value GetIndex(VM& vm, const Value& obj, const Value& key)
{
    if (obj.tag == T_ARRAY) {
        ArrayObj* a = obj.Arr();
        return a->items[static_cast<size_t>(CheckIndex(vm, key, a->items.size()))];
    }
    if (obj.tag == T_MAP) {
        const Value* v = MapFind(vm, obj.MapPtr(), key);
        return v ? *v : Value::Undefined();
    }
    if (obj.tag == T_VALUES) {
        ValuesObj* v = obj.Vals();
        return v->items[static_cast<size_t>(CheckIndex(vm, key, v->count))];
    }
    if (obj.tag == T_ARGS) {
        // By position, or a named argument by its name.
        ArgsObj* a = obj.Argv();
        if (key.tag == T_STRING) {
            for (size_t i = 0; i < a->names.size(); ++i) {
                ChargeWork(vm, kUnitsPerProbe);   // each name looked at
                if (KeyEquals(vm, Value::Object(T_STRING, a->names[i]), key)) {
                    return a->named[i];
                }
            }
            return Value::Undefined();
        }
        return a->pos[static_cast<size_t>(CheckIndex(vm, key, a->pos.size()))];
    }
    Value out;
    if (SendOperator(vm, obj, OPM_AT, &key, 1, out)) {
        return out;
    }
    Raise(vm, vm.typeErrorClass, MSG_NOT_INDEXABLE, TypeName(vm, obj));
}

// obj[key] = value: an element in place; a map's probe and growth paid by MapSet.
XTAL_NOINLINE void SetIndex(VM& vm, const Value& obj, const Value& key, const Value& value)
{
    if (obj.tag == T_ARRAY) {
        ArrayObj* a = obj.Arr();
        a->items[static_cast<size_t>(CheckIndex(vm, key, a->items.size()))] = value;
        return;
    }
    if (obj.tag == T_MAP) {
        MapSet(vm, obj.MapPtr(), key, value);
        return;
    }
    Value pair[2] = { key, value };
    Value out;
    if (SendOperator(vm, obj, OPM_SET_AT, pair, 2, out, false)) {
        return;
    }
    Raise(vm, vm.typeErrorClass, MSG_NOT_INDEXABLE, TypeName(vm, obj));
}

// ==, with an object's op_eq; arrays and texts pay for each element or byte they compare
// (ValueEquals).
XTAL_NOINLINE bool Equals(VM& vm, const Value& a, const Value& b)
{
    Value out;
    if (SendOperator(vm, a, OPM_EQ, &b, 1, out)) {
        return out.Truthy();
    }
    return ValueEquals(vm, a, b);
}

// a..b: a range of numbers or one-character strings, or what an object's op_range makes.
XTAL_COLD Value MakeRange(VM& vm, const Value& a, const Value& b, uint8_t kind)
{
    if ((a.IsNumber() && b.IsNumber()) || (a.tag == T_STRING && b.tag == T_STRING)) {
        return Value::Object(T_RANGE, NewRange(vm, a, b, kind));
    }
    Value args[2] = { b, Value::Int(kind) };
    Value out;
    if (SendOperator(vm, a, OPM_RANGE, args, 2, out)) {
        return out;
    }
    RaiseOperands(vm, "..", a, b);
}

// x[] and x[:]: an object's op_to_array or op_to_map, else its elements.
XTAL_COLD Value Convert(VM& vm, const Value& v, bool toMap)
{
    Value out;
    if (SendOperator(vm, v, toMap ? OPM_TO_MAP : OPM_TO_ARRAY, nullptr, 0, out)) {
        return out;
    }
    return toMap ? ToMap(vm, v) : ToArray(vm, v);
}

// -x, +x and ~x of an object.
XTAL_COLD Value ObjectUnary(VM& vm, OpMethod m, const char* op, const Value& v)
{
    Value out;
    if (SendOperator(vm, v, m, nullptr, 0, out)) {
        return out;
    }
    Raise(vm, vm.typeErrorClass, MSG_BAD_OPERAND, op, TypeName(vm, v));
}

} // namespace

// ======================================================================================
// Operator methods
// ======================================================================================

// The lookup pays for the receiver's ancestors, the call for entering the interpreter.
bool SendOperator(VM& vm, const Value& recv, OpMethod m, const Value* args, int count, Value& out, bool result)
{
    if (recv.tag != T_INSTANCE && recv.tag != T_BOUND) {
        return false;
    }
    StringObj* name = vm.opNames[m];
    Value* member = LookupSendMember(vm, recv, name);
    if (!member) {
        return false;
    }
    Value fn = *member;
    out = CallValue(vm, fn, recv, args, count);
    if (result && out.tag == T_UNDEFINED) {
        Raise(vm, vm.typeErrorClass, MSG_OP_NO_RESULT, std::string(name->data, name->length));
    }
    return true;
}

// ======================================================================================
// Sends and members
// ======================================================================================

namespace {

// The class a send looks in, keyed for the inline cache.
inline const void* SendKey(VM& vm, const Value& v)
{
    switch (v.tag) {
    case T_INSTANCE: return v.Inst()->klass;
    case T_BOUND: return v.Bnd()->klass;
    case T_CLASS: case T_MODULE: return v.o;
    default: return vm.classOf[v.tag];
    }
}

// Whether some ancestor has instance variables to set up: a walk of the ancestors, which
// the constructor call in Execute pays for.
bool ChainNeedsInit(const ClassObj* cls)
{
    for (const ClassObj* c : cls->mro) {
        if (c->ivarInit) {
            return true;
        }
    }
    return false;
}

// A send's member when the cache does not answer: looked up, its visibility checked,
// and kept unless it is not public (such a member is looked up on every send). The
// lookup pays for every ancestor it may visit (LookupSend).
XTAL_COLD Value* LookupMiss(VM& vm, Cache& c, const Value& recv, const void* key, const ClassObj* caller)
{
    MemberHit hit = LookupSend(vm, recv, c.name);
    Value* m = hit.slot;
    if (!m) {
        return nullptr;
    }
    CheckAccess(vm, caller, hit, c.name);
    if (hit.access != ACC_PUBLIC) {
        return m;
    }
    // The slot, not a copy: module members change without a table change.
    if (recv.tag == T_MODULE) {
        Value* own = FindNamespaceMember(recv.Mod(), c.name);
        if (own && own != m) {
            return m;   // unset yet: once set, the module's own slot answers
        }
    }
    c.key = key;
    c.epoch = vm.epoch;
    c.keyTag = recv.tag;
    c.slot = m;
    return m;
}

// The member a send from code of class caller finds; null when there is none.
inline Value* LookupCached(VM& vm, Cache& c, const Value& recv, const ClassObj* caller)
{
    const void* key = SendKey(vm, recv);
    if (c.key == key && c.epoch == vm.epoch && c.keyTag == recv.tag) {
        return c.slot;
    }
    return LookupMiss(vm, c, recv, key, caller);
}

// A member lookup in a class may look in every ancestor: charged for all of them before
// it starts, as a send's lookup is (LookupSend).
void ChargeClassWalk(VM& vm, const ClassObj* c, uint64_t walks = 1)
{
    ChargeWork(vm, walks * c->mro.size() * kUnitsPerProbe);
}

// "C::name = v": a script class looks for the member in every ancestor first.
XTAL_COLD void SetMemberPaid(VM& vm, const Value& target, StringObj* name, const Value& v, const ClassObj* caller)
{
    if (target.tag == T_CLASS) {
        ChargeClassWalk(vm, target.Cls());
    }
    SetMember(vm, target, name, v, caller);
}

XTAL_COLD Value GetMember(VM& vm, const Value& target, StringObj* name, bool question, const ClassObj* caller)
{
    if (target.tag == T_CLASS || target.tag == T_INSTANCE || target.tag == T_BOUND) {
        ChargeClassWalk(vm, target.tag == T_CLASS ? target.Cls() : target.tag == T_INSTANCE ? target.Inst()->klass : target.Bnd()->klass);
    }
    MemberHit hit = FindMemberHit(target, name);
    if (!hit.slot) {
        if (question) {
            return Value::Undefined();
        }
        RaiseNoMember(vm, target, name);
    }
    CheckAccess(vm, caller, hit, name);
    return *hit.slot;
}

// A computed member name.
XTAL_COLD StringObj* NameIn(VM& vm, const Value& n)
{
    if (n.tag != T_STRING) {
        Raise(vm, vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(vm, n), "String");
    }
    // Interning hashes and compares the whole text, byte by byte.
    ChargeWork(vm, n.Str()->length * kUnitsPerCharByte);
    return Intern(vm, n.Str()->data, n.Str()->length);
}

// The sends with spread or named arguments or a computed name; the frame's pc moves past
// the instruction's extra words.
XTAL_COLD bool RareSend(VM& vm, ClosureObj* cl, uint32_t i, Value* base, const Value* k)
{
    Frame& f = vm.frames[vm.nframes - 1];
    Value* recv = base + GetA(i);
    int op = GetOp(i);
    bool question = op == I_SENDNQ;
    StringObj* name;
    std::vector<StringObj*> names;
    if (op == I_SENDN || op == I_SENDNQ) {
        name = NameIn(vm, base[GetC(i)]);
    } else {
        uint32_t word = *f.pc++;
        question = (word & kQuestionBit) != 0;
        name = cl->proto->caches[word & ~kQuestionBit].name;
        if (op == I_SENDNAMED) {
            names = NamesOf(k[*f.pc++]);
        }
    }
    int nargs = GetB(i);
    if (op == I_SENDV) {
        nargs = SpreadArgs(vm, recv + 1, nargs, names);
    } else if (op == I_SENDNAMED) {
        nargs += GetC(i);
    }
    MemberHit hit = LookupSend(vm, *recv, name);
    if (!hit.slot) {
        if (question) {
            *recv = Value::Undefined();
            return false;
        }
        RaiseNoMember(vm, *recv, name);
    }
    CheckAccess(vm, cl->klass, hit, name);
    Value self = *recv;
    Value m = *hit.slot;
    if (nargs == 0 && m.tag != T_CLOSURE && m.tag != T_NATIVE && m.tag != T_CLASS && m.tag != T_FIBER) {
        *recv = m;
        return false;
    }
    *recv = m;
    return StartCall(vm, recv, nargs, static_cast<int>(names.size()), names.data(), self);
}

} // namespace

// ======================================================================================
// The interpreter loop
// ======================================================================================

namespace {

#if defined(__GNUC__)
#define XTAL_COMPUTED_GOTO 1
#endif

// The step of a counting loop whose counter or limit is no Int: the counter's op_inc
// (or op_add(1)), then whether it is still below the limit.
XTAL_NOINLINE bool ForStep(VM& vm, Value* counter, const Value& limit, bool inclusive)
{
    *counter = Arith(vm, I_ADD, *counter, Value::Int(1), SITE_STEP);
    return inclusive ? LessEqual(vm, *counter, limit) : Less(vm, *counter, limit);
}

// What a back jump pays: StepsOfCode of the kBiasSJ - w instructions it jumps back over,
// where w is its biased offset (below kBiasSJ).
inline uint32_t BackJumpSteps(uint32_t w)
{
    return (static_cast<uint32_t>(kBiasSJ + (1 << kInstructionsPerStepLog2)) - w) >> kInstructionsPerStepLog2;
}

// An entry into the interpreter: a level of C++ depth (its callers checked the room for it
// before they pushed its frame); its safe points unpin only what it pinned itself.
struct DepthGuard {
    explicit DepthGuard(VM& vm) : m_vm(vm), m_level(vm), m_pinBase(vm.pinBase)
    {
        ++m_vm.nativeDepth;
        m_vm.pinBase = m_vm.npins;
    }
    ~DepthGuard()
    {
        --m_vm.nativeDepth;
        m_vm.npins = m_vm.pinBase;
        m_vm.pinBase = m_pinBase;
    }
    VM& m_vm;
    CLevel m_level;
    size_t m_pinBase;
};

} // namespace

Value Execute(VM& vm, int entry)
{
    DepthGuard depth(vm);
    Frame* f = nullptr;
    ClosureObj* cl = nullptr;
    const Value* k = nullptr;
    Value* base = nullptr;
    const uint32_t* pc = nullptr;
    uint32_t i = 0;

#define RELOAD()                      \
    do {                              \
        f = &vm.frames[vm.nframes - 1]; \
        cl = f->cl;                   \
        k = cl->proto->k.data();      \
        base = f->base;               \
        pc = f->pc;                   \
    } while (0)
#define RA (base + GetA(i))
#define RB (base + GetB(i))
#define RC (base + GetC(i))
#define SAVEPC() (f->pc = pc)
// A back jump pays for the code it jumps back over before that runs again: the loop's
// next pass, a step for each eighth of its instructions and one for the jump (StepsOfCode).
// The pc stays on the jump until it is paid, so that out of budget names the loop's line,
// not the line before the loop. It is a safe point too, so that a loop of callbacks does
// not pile up pins. Forward jumps pay nothing: the frame paid for its code when pushed.
// The jumps take their jump word and how far the pc is from its end (past: 1 when the
// word is at pc, after a test or a counting step): the charge and the target come from the
// word's biased offset (w = sJ + kBiasSJ) in a few instructions, which every pass runs.
#define PAY_BACK_JUMP(w, past)                                    \
    do {                                                          \
        SafePoint(vm);                                            \
        vm.budget -= BackJumpSteps(w);                            \
        if (vm.budget < 0) {                                      \
            f->pc = pc + (past);                                  \
            RaiseFatal(vm, MSG_BUDGET);                           \
        }                                                         \
    } while (0)
#define JUMP_BY(word, past)                                       \
    do {                                                          \
        uint32_t w_ = (word) >> 8;                                \
        if (w_ < static_cast<uint32_t>(kBiasSJ)) {                \
            PAY_BACK_JUMP(w_, past);                              \
        }                                                         \
        pc += (past) + static_cast<ptrdiff_t>(w_) - kBiasSJ;      \
    } while (0)
// A counting loop's jump to its body: always backward.
#define JUMP_BACK(word, past)                                     \
    do {                                                          \
        uint32_t w_ = (word) >> 8;                                \
        PAY_BACK_JUMP(w_, past);                                  \
        pc += (past) + static_cast<ptrdiff_t>(w_) - kBiasSJ;      \
    } while (0)
// After an instruction stored what it made: every live value is in a register.
#define CHECK_GC()                      \
    do {                                \
        if (vm.bytes > vm.threshold) {  \
            SAVEPC();                   \
            Collect(vm);                \
        }                               \
        SafePoint(vm);                  \
    } while (0)
// Compare-and-branch: the next instruction is the jump taken when cond equals k.
#define COND_JUMP(cond)                             \
    do {                                            \
        if ((cond) != (GetC(i) != 0)) {             \
            ++pc;                                   \
        } else {                                    \
            JUMP_BY(*pc, 1);                        \
        }                                           \
    } while (0)

// Int and Float fast paths (an Int with a Float is common: x * 2); other operands go
// through Arith, which raises for bad ones.
#define ARITH_CASE(label, op, operand, sym)                                               \
    VMCASE(label) {                                                                       \
        const Value* b = RB;                                                              \
        const Value* c = (operand);                                                       \
        if (Both(b, c, T_FLOAT)) {                                                        \
            SetFloat(RA, b->f sym c->f);                                                  \
            VMNEXT();                                                                     \
        }                                                                                 \
        if (Both(b, c, T_INT)) {                                                          \
            uint32_t r = static_cast<uint32_t>(b->i) sym static_cast<uint32_t>(c->i);     \
            *RA = Value::Int(static_cast<int32_t>(r));                                    \
            VMNEXT();                                                                     \
        }                                                                                 \
        if (b->IsNumber() && c->IsNumber()) {                                             \
            SetFloat(RA, NumF(*b) sym NumF(*c));                                          \
            VMNEXT();                                                                     \
        }                                                                                 \
        SAVEPC();                                                                         \
        *RA = ArithAt(vm, op, *b, *c, cl->proto, pc);                                     \
        VMNEXT();                                                                         \
    }
// A positive Int divisor can neither be zero nor overflow.
#define DIVISION_CASE(label, op, operand, sym)                 \
    VMCASE(label) {                                            \
        const Value* b = RB;                                   \
        const Value* c = (operand);                            \
        if (Both(b, c, T_INT) && c->i > 0) {                   \
            *RA = Value::Int(b->i sym c->i);                   \
            VMNEXT();                                          \
        }                                                      \
        SAVEPC();                                              \
        *RA = ArithAt(vm, op, *b, *c, cl->proto, pc);          \
        VMNEXT();                                              \
    }
#define SLOW_ARITH_CASE(op)                  \
    VMCASE(op) {                             \
        SAVEPC();                            \
        *RA = ArithAt(vm, op, *RB, *RC, cl->proto, pc);   \
        VMNEXT();                            \
    }
#define COMPARE_CASE(label, operand, sym, slow)                    \
    VMCASE(label) {                                                \
        const Value* a = RA;                                       \
        const Value* b = (operand);                                \
        bool r;                                                    \
        if (Both(a, b, T_INT)) {                                   \
            r = a->i sym b->i;                                     \
        } else if (Both(a, b, T_FLOAT)) {                          \
            r = a->f sym b->f;                                     \
        } else {                                                   \
            SAVEPC();                                              \
            r = (slow);                                            \
        }                                                          \
        COND_JUMP(r);                                              \
        VMNEXT();                                                  \
    }

// A counting loop's step: R[A] += 1, then the following jump while R[A] < (or <=) the
// limit. Ints count here, anything else in ForStep.
#define FOR_CASE(label, sym, inclusive)                                           \
    VMCASE(label) {                                                               \
        Value* ra = RA;                                                           \
        const Value* lim = GetC(i) ? &k[GetB(i)] : RB;                            \
        bool go;                                                                  \
        if (Both(ra, lim, T_INT)) {                                               \
            ra->i = static_cast<int32_t>(static_cast<uint32_t>(ra->i) + 1u);      \
            go = ra->i sym lim->i;                                                \
        } else {                                                                  \
            SAVEPC();                                                             \
            go = ForStep(vm, ra, *lim, inclusive);                                \
        }                                                                         \
        if (go) {                                                                 \
            JUMP_BACK(*pc, 1);                                                    \
        } else {                                                                  \
            ++pc;                                                                 \
        }                                                                         \
        VMNEXT();                                                                 \
    }

#ifdef XTAL_COMPUTED_GOTO
    static void* const kLabels[] = {
        &&L_I_MOVE, &&L_I_LOADK, &&L_I_LOADI, &&L_I_LOADNULL, &&L_I_LOADUNDEF, &&L_I_LOADTRUE, &&L_I_LOADFALSE,
        &&L_I_TESTEMPTY, &&L_I_GETMOD, &&L_I_SETMOD, &&L_I_GETNAME, &&L_I_GETUPVAL, &&L_I_SETUPVAL,
        &&L_I_NEWCELL, &&L_I_GETCELL, &&L_I_SETCELL, &&L_I_GETIVAR, &&L_I_SETIVAR, &&L_I_GETCLASSM,
        &&L_I_SETCLASSM, &&L_I_THIS,
        &&L_I_ADD, &&L_I_SUB, &&L_I_MUL, &&L_I_DIV, &&L_I_MOD,
        &&L_I_ADDK, &&L_I_SUBK, &&L_I_MULK, &&L_I_DIVK, &&L_I_MODK,
        &&L_I_CAT, &&L_I_BAND, &&L_I_BOR, &&L_I_BXOR, &&L_I_SHL, &&L_I_SHR, &&L_I_USHR,
        &&L_I_UNM, &&L_I_UPLUS, &&L_I_BNOT, &&L_I_NOT,
        &&L_I_EQ, &&L_I_LT, &&L_I_LE, &&L_I_EQK, &&L_I_LTK, &&L_I_LEK, &&L_I_GTK, &&L_I_GEK,
        &&L_I_ID, &&L_I_IS, &&L_I_IN, &&L_I_SWEQ, &&L_I_TEST, &&L_I_TESTSET, &&L_I_JMP, &&L_I_FORLT, &&L_I_FORLE,
        &&L_I_CALL, &&L_I_CALLNAMED, &&L_I_SEND, &&L_I_SENDQ, &&L_I_GETMEMBER, &&L_I_GETMEMBERQ,
        &&L_I_SETMEMBER, &&L_I_GETINDEX, &&L_I_SETINDEX, &&L_I_NEWARRAY, &&L_I_APPEND, &&L_I_NEWMAP,
        &&L_I_CLOSURE, &&L_I_SETCLASS, &&L_I_CLASS, &&L_I_DEFMEMBER, &&L_I_ENDCLASS,
        &&L_I_RETURN, &&L_I_RETURN0, &&L_I_VALUES, &&L_I_UNPACK, &&L_I_ITERPREP, &&L_I_ITERNEXT,
        &&L_I_TRY, &&L_I_ENDTRY, &&L_I_THROW, &&L_I_NEWFIBER, &&L_I_YIELD, &&L_I_ITERBREAK,
        &&L_I_CALLV, &&L_I_SENDV, &&L_I_SENDNAMED, &&L_I_SENDN, &&L_I_SENDNQ, &&L_I_GETMEMBERN, &&L_I_GETMEMBERNQ,
        &&L_I_SETMEMBERN, &&L_I_DEFMEMBERN, &&L_I_RANGE, &&L_I_TOARRAY, &&L_I_TOMAP,
        &&L_I_ONCE, &&L_I_SETONCE, &&L_I_CALLEE, &&L_I_ASSERTON, &&L_I_ASSERTFAIL,
    };
    static_assert(sizeof(kLabels) / sizeof(kLabels[0]) == I_COUNT, "one label per instruction");
#define VMCASE(op) L_##op:
#define VMNEXT()                    \
    do {                            \
        i = *pc++;                  \
        goto *kLabels[GetOp(i)];    \
    } while (0)
#define VMDISPATCH() VMNEXT();
#else
#define VMCASE(op) case op:
#define VMNEXT() goto next_instruction
#define VMDISPATCH() next_instruction: i = *pc++; switch (GetOp(i))
#endif

    for (;;) {
        try {
            RELOAD();
#ifndef XTAL_COMPUTED_GOTO
            for (;;) {
#endif
            VMDISPATCH()
            {
            // What an instruction pays: the frame paid for every instruction of its function
            // when it was pushed, and each back jump for the loop it starts again (PushFrame,
            // PAY_BACK_JUMP). An instruction whose work is a fixed few loads and stores pays
            // nothing more; one that walks, copies or allocates by a count it reads pays for
            // that here or in the routine it calls, before the work. The comments say which.

            // Loads and stores of registers, constants, module members and upvalues: fixed work.
            VMCASE(I_MOVE) {
                *RA = *RB;
                VMNEXT();
            }
            VMCASE(I_LOADK) {
                *RA = k[GetBx(i)];
                VMNEXT();
            }
            VMCASE(I_LOADI) {
                *RA = Value::Int(GetSBx(i));
                VMNEXT();
            }
            // The code generator gives B = 0: one register.
            VMCASE(I_LOADNULL) {
                Value* ra = RA;
                for (int n = 0; n <= GetB(i); ++n) {
                    ra[n] = Value::Null();
                }
                VMNEXT();
            }
            VMCASE(I_LOADUNDEF) {
                *RA = Value::Undefined();
                VMNEXT();
            }
            VMCASE(I_LOADTRUE) {
                *RA = Value::Bool(true);
                VMNEXT();
            }
            VMCASE(I_LOADFALSE) {
                *RA = Value::Bool(false);
                VMNEXT();
            }
            VMCASE(I_TESTEMPTY) {
                if (RA->tag == T_EMPTY) {
                    ++pc;
                }
                VMNEXT();
            }
            // An undefined member's error allocates its message, which pays by its size.
            VMCASE(I_GETMOD) {
                const Value& v = cl->proto->module->members.values[static_cast<size_t>(GetBx(i))];
                if (v.tag == T_EMPTY) {
                    SAVEPC();
                    StringObj* n = cl->proto->module->members.names[static_cast<size_t>(GetBx(i))];
                    Raise(vm, vm.runtimeErrorClass, MSG_NOT_DEFINED, std::string(n->data, n->length));
                }
                *RA = v;
                VMNEXT();
            }
            VMCASE(I_SETMOD) {
                cl->proto->module->members.values[static_cast<size_t>(GetBx(i))] = *RA;
                VMNEXT();
            }
            // A name outside the module's members: the cache answers until a member table
            // changes (the epoch), then two table look-ups, paid.
            VMCASE(I_GETNAME) {
                Cache& c = cl->proto->caches[static_cast<size_t>(GetBx(i))];
                ModuleObj* m = cl->proto->module;
                if (c.key != m || c.epoch != vm.epoch) {
                    // A miss after any member table changed: two table look-ups.
                    ChargeWork(vm, 2 * kUnitsPerElement);
                    Value* slot = FindNamespaceMember(m, c.name);
                    if (!slot || slot->tag == T_EMPTY) {
                        slot = FindNamespaceMember(vm.lib, c.name);
                    }
                    if (!slot || slot->tag == T_EMPTY) {
                        SAVEPC();
                        Raise(vm, vm.runtimeErrorClass, MSG_NOT_DEFINED, std::string(c.name->data, c.name->length));
                    }
                    c.key = m;
                    c.epoch = vm.epoch;
                    c.slot = slot;
                }
                *RA = *c.slot;
                VMNEXT();
            }
            VMCASE(I_GETUPVAL) {
                *RA = cl->upvals[GetB(i)]->value;
                VMNEXT();
            }
            VMCASE(I_SETUPVAL) {
                cl->upvals[GetB(i)]->value = *RA;
                VMNEXT();
            }
            // Cells: an allocation (its size, with the object's part) then a safe point.
            VMCASE(I_NEWCELL) {
                Value* ra = RA;
                *ra = Value::Object(T_CELL, NewCell(vm, *ra));
                CHECK_GC();
                VMNEXT();
            }
            VMCASE(I_GETCELL) {
                *RA = RB->CellPtr()->value;
                VMNEXT();
            }
            VMCASE(I_SETCELL) {
                RA->CellPtr()->value = *RB;
                VMNEXT();
            }
            // Instance variables: their place is known for an instance of the function's own
            // class; code of a base class finds it once per instance class, paying for every
            // ancestor it may look at (FindIvarStart).
            VMCASE(I_GETIVAR) {
                const Value& t = f->thisv;
                uint32_t at;
                if (t.tag == T_INSTANCE && t.Inst()->klass == cl->klass) {
                    at = cl->klass->ivarBase;
                } else {
                    SAVEPC();
                    at = IvarIndex(vm, t, cl);
                }
                *RA = t.Inst()->ivars[at + static_cast<uint32_t>(GetB(i))];
                VMNEXT();
            }
            VMCASE(I_SETIVAR) {
                const Value& t = f->thisv;
                uint32_t at;
                if (t.tag == T_INSTANCE && t.Inst()->klass == cl->klass) {
                    at = cl->klass->ivarBase;
                } else {
                    SAVEPC();
                    at = IvarIndex(vm, t, cl);
                }
                t.Inst()->ivars[at + static_cast<uint32_t>(GetA(i))] = *RB;
                VMNEXT();
            }
            // A member of the function's class: cached; a miss pays for the walk of the
            // class's ancestors. Setting one pays for that walk too (SetMemberPaid).
            VMCASE(I_GETCLASSM) {
                Cache& c = cl->proto->caches[static_cast<size_t>(GetBx(i))];
                if (c.key != cl->klass || c.epoch != vm.epoch) {
                    SAVEPC();
                    if (cl->klass) {
                        ChargeClassWalk(vm, cl->klass);
                    }
                    Value* m = cl->klass ? FindClassMember(cl->klass, c.name) : nullptr;
                    if (!m) {
                        SAVEPC();
                        Raise(vm, vm.runtimeErrorClass, MSG_NOT_DEFINED, std::string(c.name->data, c.name->length));
                    }
                    c.key = cl->klass;
                    c.epoch = vm.epoch;
                    c.value = *m;
                }
                *RA = c.value;
                VMNEXT();
            }
            VMCASE(I_SETCLASSM) {
                Cache& c = cl->proto->caches[static_cast<size_t>(GetBx(i))];
                SAVEPC();
                if (!cl->klass) {
                    Raise(vm, vm.runtimeErrorClass, MSG_NOT_DEFINED, std::string(c.name->data, c.name->length));
                }
                SetMemberPaid(vm, Value::Object(T_CLASS, cl->klass), c.name, *RA, cl->klass);
                VMNEXT();
            }
            VMCASE(I_THIS) {
                *RA = f->thisv;
                VMNEXT();
            }
            // Arithmetic: Int and Float in place, fixed work. Objects send their operator method,
            // which is a call from C++ and pays as one (CallValue); strings concatenated by ~ pay
            // for the new string's allocation, by its size.
            ARITH_CASE(I_ADD, I_ADD, RC, +)
            ARITH_CASE(I_SUB, I_SUB, RC, -)
            ARITH_CASE(I_MUL, I_MUL, RC, *)
            DIVISION_CASE(I_DIV, I_DIV, RC, /)
            DIVISION_CASE(I_MOD, I_MOD, RC, %)
            ARITH_CASE(I_ADDK, I_ADD, &k[GetC(i)], +)
            ARITH_CASE(I_SUBK, I_SUB, &k[GetC(i)], -)
            ARITH_CASE(I_MULK, I_MUL, &k[GetC(i)], *)
            DIVISION_CASE(I_DIVK, I_DIV, &k[GetC(i)], /)
            DIVISION_CASE(I_MODK, I_MOD, &k[GetC(i)], %)
            VMCASE(I_CAT) {
                SAVEPC();
                *RA = ArithAt(vm, I_CAT, *RB, *RC, cl->proto, pc);
                CHECK_GC();
                VMNEXT();
            }
            SLOW_ARITH_CASE(I_BAND)
            SLOW_ARITH_CASE(I_BOR)
            SLOW_ARITH_CASE(I_BXOR)
            SLOW_ARITH_CASE(I_SHL)
            SLOW_ARITH_CASE(I_SHR)
            SLOW_ARITH_CASE(I_USHR)
            // Unary operators: fixed work, or an object's operator method.
            VMCASE(I_UNM) {
                const Value* b = RB;
                if (b->tag == T_INT) {
                    *RA = Value::Int(static_cast<int32_t>(0u - static_cast<uint32_t>(b->i)));
                } else if (b->tag == T_FLOAT) {
                    *RA = Value::Float(-b->f);
                } else {
                    SAVEPC();
                    *RA = ObjectUnary(vm, OPM_NEG, "-", *b);
                }
                VMNEXT();
            }
            VMCASE(I_UPLUS) {
                const Value* b = RB;
                if (!b->IsNumber()) {
                    SAVEPC();
                    *RA = ObjectUnary(vm, OPM_POS, "+", *b);
                    VMNEXT();
                }
                *RA = *b;
                VMNEXT();
            }
            VMCASE(I_BNOT) {
                const Value* b = RB;
                if (b->tag != T_INT) {
                    SAVEPC();
                    *RA = ObjectUnary(vm, OPM_COM, "~", *b);
                    VMNEXT();
                }
                *RA = Value::Int(~b->i);
                VMNEXT();
            }
            VMCASE(I_NOT) {
                *RA = Value::Bool(!RB->Truthy());
                VMNEXT();
            }
            // Comparisons and tests, each with the jump that follows it: fixed work for Ints and
            // Floats. Texts and arrays are compared by the routines that pay for every byte or
            // element they walk (CompareBytes, ValueEquals); objects send op_eq or op_lt. A
            // jump taken backwards pays as a back jump (COND_JUMP).
            VMCASE(I_EQ) {
                const Value* a = RA;
                const Value* b = RB;
                bool r;
                if (a->tag == T_INT && b->tag == T_INT) {
                    r = a->i == b->i;
                } else {
                    SAVEPC();
                    r = Equals(vm, *a, *b);
                }
                COND_JUMP(r);
                VMNEXT();
            }
            COMPARE_CASE(I_LT, RB, <, Less(vm, *a, *b))
            COMPARE_CASE(I_LE, RB, <=, LessEqual(vm, *a, *b))
            VMCASE(I_EQK) {
                const Value* a = RA;
                const Value* b = &k[GetB(i)];
                bool r;
                if (a->tag == T_INT && b->tag == T_INT) {
                    r = a->i == b->i;
                } else {
                    SAVEPC();
                    r = Equals(vm, *a, *b);
                }
                COND_JUMP(r);
                VMNEXT();
            }
            COMPARE_CASE(I_LTK, &k[GetB(i)], <, Less(vm, *a, *b))
            COMPARE_CASE(I_LEK, &k[GetB(i)], <=, LessEqual(vm, *a, *b))
            COMPARE_CASE(I_GTK, &k[GetB(i)], >, Less(vm, *b, *a))
            COMPARE_CASE(I_GEK, &k[GetB(i)], >=, LessEqual(vm, *b, *a))
            VMCASE(I_ID) {
                COND_JUMP(Identical(*RA, *RB));
                VMNEXT();
            }
            // is: the instance's class's ancestors, each paid.
            VMCASE(I_IS) {
                const Value* b = RB;
                SAVEPC();
                if (b->tag != T_CLASS) {
                    Raise(vm, vm.typeErrorClass, MSG_BAD_OPERANDS, "is", TypeName(vm, *RA), TypeName(vm, *b));
                }
                ChargeClassWalk(vm, ClassOf(vm, *RA));
                COND_JUMP(IsInstance(vm, *RA, b->Cls()));
                VMNEXT();
            }
            // in: an array pays for each element it compares, a map for its probe, a range or
            // an object for what it does.
            VMCASE(I_IN) {
                SAVEPC();
                COND_JUMP(Contains(vm, *RA, *RB));
                VMNEXT();
            }
            VMCASE(I_SWEQ) {
                COND_JUMP(KeyEquals(vm, *RA, *RB));
                VMNEXT();
            }
            // Jumps: forward ones pay nothing (their code is paid); a back jump pays for the
            // code it jumps back over, its loop's next pass, and is a safe point.
            VMCASE(I_TEST) {
                if (RA->Truthy() != (GetB(i) != 0)) {
                    ++pc;
                } else {
                    JUMP_BY(*pc, 1);
                }
                VMNEXT();
            }
            VMCASE(I_TESTSET) {
                const Value* b = RB;
                if (b->Truthy() == (GetC(i) != 0)) {
                    *RA = *b;
                } else {
                    ++pc;
                }
                VMNEXT();
            }
            VMCASE(I_JMP) {
                JUMP_BY(i, 0);
                VMNEXT();
            }
            FOR_CASE(I_FORLT, <, false)
            FOR_CASE(I_FORLE, <=, true)
            // Calls: a script function's frame pays the call's step with all of its code when it
            // is pushed (PushFrame); a library routine pays its step, then what it does
            // (CallNative); a fiber's resume pays a step, and its frames go on where they
            // stopped, their code paid when they were pushed. Calling a script class pays for
            // both walks of its ancestors that find its initialize.
            VMCASE(I_CALL) {
                Value* fn = RA;
                int nargs = GetB(i);
                SAVEPC();
                if (fn->tag == T_CLOSURE) {
                    // PushFrame pays the call's step with the callee's code.
                    CHECK_GC();
                    ClosureObj* c = fn->Clo();
                    ProtoObj* p = c->proto;
                    PrepareArgs(vm, p, fn + 1, nargs);
                    PushFrame(vm, c, fn + 1, p->kind == PK_METHOD ? f->thisv : c->thisv, 0);
                    RELOAD();
                    VMNEXT();
                }
                if (fn->tag == T_NATIVE) {
                    *fn = CallNative(vm, fn->Nat(), Value::Null(), fn + 1, nargs);
                    CHECK_GC();
                    VMNEXT();
                }
                if (fn->tag == T_FIBER) {
                    BudgetAndGC(vm);
                    if (ResumeFiber(vm, fn->Fib(), fn, nargs, 0)) {
                        RELOAD();
                    }
                    VMNEXT();
                }
                if (fn->tag == T_CLASS && fn->Cls()->kind == CK_SCRIPT) {
                    // Both walks below may look at every ancestor.
                    ChargeClassWalk(vm, fn->Cls(), 2);
                }
                if (fn->tag == T_CLASS && fn->Cls()->kind == CK_SCRIPT && !ChainNeedsInit(fn->Cls())) {
                    ClassObj* cls = fn->Cls();
                    Value* init = FindClassMember(cls, vm.sInitialize);
                    if (init && init->tag == T_CLOSURE) {
                        ClosureObj* c = init->Clo();
                        // The register roots the instance (and through it the class) before a collection.
                        *fn = Value::Object(T_INSTANCE, NewInstanceWithDefaults(vm, cls));
                        CHECK_GC();
                        PrepareArgs(vm, c->proto, fn + 1, nargs);
                        PushFrame(vm, c, fn + 1, *fn, FF_CONSTRUCTOR);
                        RELOAD();
                        VMNEXT();
                    }
                }
                *fn = CallAt(vm, fn, nargs, Value::Null());
                CHECK_GC();
                VMNEXT();
            }
            // Named and spread arguments: laid out in C++ by the routines that pay for each name
            // compared and each value spread (xcall.cpp); the call then pays as above.
            VMCASE(I_CALLNAMED) {
                // No C++ object may live in a case: the dispatch jump leaves without destroying it.
                SAVEPC();
                bool entered = CallNamed(vm, RA, GetB(i), GetC(i), k[pc[0]], f->thisv);
                pc = ++f->pc;
                if (entered) {
                    RELOAD();
                } else {
                    CHECK_GC();
                }
                VMNEXT();
            }
            VMCASE(I_CALLV) {
                SAVEPC();
                if (CallSpread(vm, RA, GetB(i), f->thisv)) {
                    RELOAD();
                } else {
                    CHECK_GC();
                }
                VMNEXT();
            }
            // Sends with spread or named arguments or a computed name: the name pays for each byte
            // it interns, the lookup for every ancestor (LookupSend), the call as above.
            VMCASE(I_SENDV)
            VMCASE(I_SENDNAMED)
            VMCASE(I_SENDN)
            VMCASE(I_SENDNQ) {
                SAVEPC();
                bool entered = RareSend(vm, cl, i, base, k);
                pc = f->pc;
                if (entered) {
                    RELOAD();
                } else {
                    CHECK_GC();
                }
                VMNEXT();
            }
            // A send: the cache answers until the receiver's class or a member table changes; a
            // miss pays for every ancestor the lookup may visit (LookupSend). A bound record's
            // field is read or written in place; the rest is a call and pays as one.
            VMCASE(I_SEND)
            VMCASE(I_SENDQ) {
                Value* recv = RA;
                int nargs = GetB(i);
                Cache& c = cl->proto->caches[*pc++];
                SAVEPC();
                Value* m = LookupCached(vm, c, *recv, cl->klass);
                if (!m) {
                    if (GetOp(i) == I_SENDQ) {
                        *recv = Value::Undefined();
                        VMNEXT();
                    }
                    RaiseNoMember(vm, *recv, c.name);
                }
                if (m->tag == T_NATIVE) {
                    NativeObj* n = m->Nat();
                    if (n->kind == NK_FIELD_GET && nargs == 0 && recv->tag == T_BOUND && recv->Bnd()->record) {
                        const char* rec = static_cast<const char*>(recv->Bnd()->record) + n->offset;
                        if (n->varKind == VarFloat) {
                            float v;
                            std::memcpy(&v, rec, sizeof(v));
                            *recv = Value::Float(v);
                        } else if (n->varKind == VarInt) {
                            int32_t v;
                            std::memcpy(&v, rec, sizeof(v));
                            *recv = Value::Int(v);
                        } else {
                            *recv = Value::Bool(*reinterpret_cast<const bool*>(rec));
                        }
                        VMNEXT();
                    }
                    if (n->kind == NK_FIELD_SET && nargs == 1 && recv->tag == T_BOUND && recv->Bnd()->record &&
                        recv[1].tag == (n->varKind == VarFloat ? T_FLOAT : T_INT) && n->varKind != VarBool) {
                        char* rec = static_cast<char*>(recv->Bnd()->record) + n->offset;
                        std::memcpy(rec, &recv[1].i, sizeof(int32_t));
                        *recv = recv[1];
                        VMNEXT();
                    }
                    *recv = CallNative(vm, n, *recv, recv + 1, nargs);
                    CHECK_GC();
                    VMNEXT();
                }
                if (m->tag == T_CLOSURE) {
                    CHECK_GC();
                    ClosureObj* cc = m->Clo();
                    ProtoObj* p = cc->proto;
                    Value thisv = p->kind == PK_METHOD ? *recv : cc->thisv;
                    PrepareArgs(vm, p, recv + 1, nargs);
                    PushFrame(vm, cc, recv + 1, thisv, 0);
                    RELOAD();
                    VMNEXT();
                }
                if (nargs == 0 && m->tag != T_CLASS) {
                    *recv = *m;
                    VMNEXT();
                }
                {
                    Value self = *recv;
                    *recv = *m;
                    *recv = CallAt(vm, recv, nargs, self);
                    CHECK_GC();
                }
                VMNEXT();
            }
            // C::name, not cached: pays for every ancestor the lookup may visit (GetMember).
            VMCASE(I_GETMEMBER) {
                Cache& c = cl->proto->caches[*pc++];
                SAVEPC();
                *RA = GetMember(vm, *RB, c.name, false, cl->klass);
                VMNEXT();
            }
            VMCASE(I_GETMEMBERQ) {
                Cache& c = cl->proto->caches[*pc++];
                SAVEPC();
                *RA = GetMember(vm, *RB, c.name, true, cl->klass);
                VMNEXT();
            }
            VMCASE(I_SETMEMBER) {
                Cache& c = cl->proto->caches[*pc++];
                SAVEPC();
                if (GetC(i)) {
                    DefineMember(vm, *RA, c.name, *RB);
                } else {
                    SetMemberPaid(vm, *RA, c.name, *RB, cl->klass);
                }
                VMNEXT();
            }
            // Indexing: an array's element in place; a map pays for its probe, Arguments for each
            // name it compares, an object's op_at is a call.
            VMCASE(I_GETINDEX) {
                const Value* b = RB;
                const Value* c = RC;
                if (XTAL_LIKELY(b->tag == T_ARRAY && c->tag == T_INT && c->i >= 0 &&
                    static_cast<size_t>(c->i) < b->Arr()->items.size())) {
                    *RA = b->Arr()->items[static_cast<size_t>(c->i)];
                    VMNEXT();
                }
                SAVEPC();
                *RA = GetIndex(vm, *b, *c);
                VMNEXT();
            }
            VMCASE(I_SETINDEX) {
                const Value* a = RA;
                const Value* b = RB;
                if (XTAL_LIKELY(a->tag == T_ARRAY && b->tag == T_INT && b->i >= 0 &&
                    static_cast<size_t>(b->i) < a->Arr()->items.size())) {
                    CopyValue(a->Arr()->items[static_cast<size_t>(b->i)], *RC);
                    VMNEXT();
                }
                SAVEPC();
                SetIndex(vm, *a, *b, *RC);
                VMNEXT();
            }
            // New values: each allocation pays by its size, which covers the registers copied in
            // (at most 250), then a safe point.
            VMCASE(I_NEWARRAY) {
                SAVEPC();
                int n = GetC(i);
                ArrayObj* a = NewArray(vm, static_cast<size_t>(n));
                for (int j = 0; j < n; ++j) {
                    a->items[static_cast<size_t>(j)] = RB[j];
                }
                *RA = Value::Object(T_ARRAY, a);
                CHECK_GC();
                VMNEXT();
            }
            VMCASE(I_APPEND) {
                SAVEPC();
                ArrayObj* a = RA->Arr();
                int n = GetC(i);
                GrowArray(vm, a, static_cast<size_t>(n));
                for (int j = 0; j < n; ++j) {
                    a->items.push_back(RB[j]);
                }
                CHECK_GC();
                VMNEXT();
            }
            VMCASE(I_NEWMAP) {
                SAVEPC();
                *RA = Value::Object(T_MAP, NewMap(vm));
                CHECK_GC();
                VMNEXT();
            }
            // A closure: its allocation pays by its size, which counts a place for each variable
            // it captures (at most 250 copied in).
            VMCASE(I_CLOSURE) {
                SAVEPC();
                ProtoObj* p = cl->proto->protos[static_cast<size_t>(GetBx(i))];
                ClosureObj* c = NewClosure(vm, p);
                c->klass = cl->klass;
                c->thisv = f->thisv;
                for (size_t u = 0; u < p->upvals.size(); ++u) {
                    const UpvalDesc& d = p->upvals[u];
                    if (d.fromParent) {
                        c->upvals[u] = base[d.index].CellPtr();
                    } else {
                        c->upvals[u] = cl->upvals[d.index];
                    }
                }
                *RA = Value::Object(T_CLOSURE, c);
                CHECK_GC();
                VMNEXT();
            }
            VMCASE(I_SETCLASS) {
                RA->Clo()->klass = RB->Cls();
                VMNEXT();
            }
            // Classes: making one pays for every ancestor its lists hold (MakeClass); a member
            // pays for its table's growth. Each changes the epoch, so caches look again, paid.
            VMCASE(I_CLASS) {
                SAVEPC();
                const Value& desc = k[*pc++];
                ClassObj* c = MakeClass(vm, desc, RB, GetC(i));
                *RA = Value::Object(T_CLASS, c);
                CHECK_GC();
                VMNEXT();
            }
            VMCASE(I_DEFMEMBER) {
                Cache& c = cl->proto->caches[*pc++];
                ClassObj* cls = RA->Cls();
                if (c.name == vm.sIvarInit) {
                    cls->ivarInit = RB->Clo();
                } else {
                    SAVEPC();
                    AddClassMember(vm, cls, c.name, *RB, static_cast<uint8_t>(GetC(i)));
                }
                ++vm.epoch;
                VMNEXT();
            }
            VMCASE(I_ENDCLASS) {
                Value* ra = RA;
                if (ra->Cls()->singleton) {
                    SAVEPC();
                    *ra = Instantiate(vm, ra->Cls(), nullptr, 0);
                    CHECK_GC();
                }
                VMNEXT();
            }
            // Returns: fixed work; the caller's code after the call was paid when its frame was
            // pushed.
            VMCASE(I_RETURN) {
                Value r = *RA;
                if (f->flags & FF_CONSTRUCTOR) {
                    r = f->thisv;
                }
                base[-1] = r;
                uint32_t flags = f->flags;
                --vm.nframes;
                if (flags & FF_FIBER) {
                    FinishFiber(vm);
                }
                if (flags & FF_ENTRY) {
                    return r;
                }
                RELOAD();
                VMNEXT();
            }
            VMCASE(I_RETURN0) {
                Value r = (f->flags & FF_CONSTRUCTOR) ? f->thisv : Value::Undefined();
                base[-1] = r;
                uint32_t flags = f->flags;
                --vm.nframes;
                if (flags & FF_FIBER) {
                    FinishFiber(vm);
                }
                if (flags & FF_ENTRY) {
                    return r;
                }
                RELOAD();
                VMNEXT();
            }
            // Several values: the object pays by its size; unpacking pays for each register it fills.
            VMCASE(I_VALUES) {
                SAVEPC();
                ValuesObj* v = NewValues(vm, RB, static_cast<uint32_t>(GetC(i)));
                *RA = Value::Object(T_VALUES, v);
                CHECK_GC();
                VMNEXT();
            }
            VMCASE(I_UNPACK) {
                SAVEPC();
                Value src = *RB;
                Value* ra = RA;
                int n = GetC(i);
                // Up to 250 registers filled: copies, charged as such.
                ChargeWork(vm, static_cast<uint64_t>(n) * sizeof(Value) * kUnitsPerByte);
                if (src.tag != T_VALUES) {
                    ra[0] = src;
                    for (int j = 1; j < n; ++j) {
                        ra[j] = Value::Undefined();
                    }
                    VMNEXT();
                }
                ValuesObj* v = src.Vals();
                for (int j = 0; j < n; ++j) {
                    if (j == n - 1 && v->count > static_cast<uint32_t>(n)) {
                        ra[j] = Value::Object(T_VALUES, NewValues(vm, v->items + j, v->count - static_cast<uint32_t>(j)));
                    } else {
                        ra[j] = static_cast<uint32_t>(j) < v->count ? v->items[j] : Value::Undefined();
                    }
                }
                VMNEXT();
            }
            // Loops over iterables: each step is the iterator's, which pays for what it walks or
            // the call it makes (xiter.cpp); the loop's back jump pays for its body.
            VMCASE(I_ITERPREP) {
                SAVEPC();
                *RA = MakeIter(vm, *RB);
                CHECK_GC();
                VMNEXT();
            }
            VMCASE(I_ITERNEXT) {
                SAVEPC();
                if (IterStepToRegisters(vm, RA->It(), RB, GetC(i)) > 0) {
                    ++pc;
                }
                CHECK_GC();
                VMNEXT();
            }
            VMCASE(I_ITERBREAK) {
                if (RA->tag == T_ITER && RA->It()->kind == IK_USER) {
                    SAVEPC();
                    IterBreak(vm, RA->It());
                }
                VMNEXT();
            }
            // Handlers: fixed work. A throw caught in this activation pays a step, about a call's
            // work; one caught after unwinding C++ frames pays kStepsPerUnwind (below).
            VMCASE(I_TRY) {
                Handler h;
                h.frame = vm.nframes - 1;
                h.pc = pc + GetSBx(i);
                h.reg = static_cast<uint8_t>(GetA(i));
                vm.handlers.push_back(h);
                VMNEXT();
            }
            VMCASE(I_ENDTRY) {
                vm.handlers.pop_back();
                VMNEXT();
            }
            VMCASE(I_THROW) {
                SAVEPC();
                // Caught in this activation: no C++ unwinding, about the cost of a call.
                if (!vm.handlers.empty() && vm.handlers.back().frame >= entry && vm.handlers.back().frame < vm.nframes) {
                    if (--vm.budget < 0) {
                        RaiseFatal(vm, MSG_BUDGET);
                    }
                    PendValue(vm, *RA);
                    Recover(vm, entry, pc);
                    RELOAD();
                    CHECK_GC();
                    VMNEXT();
                }
                ThrowValue(vm, *RA);
            }
            // Computed names: interning pays for each byte, then as the named forms above.
            VMCASE(I_GETMEMBERN)
            VMCASE(I_GETMEMBERNQ) {
                SAVEPC();
                *RA = GetMember(vm, *RB, NameIn(vm, *RC), GetOp(i) == I_GETMEMBERNQ, cl->klass);
                VMNEXT();
            }
            VMCASE(I_SETMEMBERN) {
                SAVEPC();
                SetMemberPaid(vm, *RA, NameIn(vm, *RB), *RC, cl->klass);
                VMNEXT();
            }
            VMCASE(I_DEFMEMBERN) {
                SAVEPC();
                DefineMember(vm, *RA, NameIn(vm, *RB), *RC);
                VMNEXT();
            }
            // A range: an allocation; x[] and x[:] pay for each element they take.
            VMCASE(I_RANGE) {
                uint8_t kind = static_cast<uint8_t>(*pc++);
                SAVEPC();
                *RA = MakeRange(vm, *RB, *RC, kind);
                CHECK_GC();
                VMNEXT();
            }
            VMCASE(I_TOARRAY)
            VMCASE(I_TOMAP) {
                SAVEPC();
                *RA = Convert(vm, *RB, GetOp(i) == I_TOMAP);
                CHECK_GC();
                VMNEXT();
            }
            // once, the running function and assertions: fixed work; the forward jumps pay nothing.
            // A failed assertion's message is converted under the budget.
            VMCASE(I_ONCE) {
                const Value& v = cl->proto->onces[static_cast<size_t>(GetBx(i))];
                if (v.tag != T_EMPTY) {
                    *RA = v;
                    uint32_t j = *pc++;
                    pc += GetSJ(j);
                } else {
                    ++pc;
                }
                VMNEXT();
            }
            VMCASE(I_SETONCE) {
                cl->proto->onces[static_cast<size_t>(GetBx(i))] = *RA;
                VMNEXT();
            }
            VMCASE(I_CALLEE) {
                *RA = Value::Object(T_CLOSURE, cl);
                VMNEXT();
            }
            VMCASE(I_ASSERTON) {
                if (vm.assertions) {
                    ++pc;
                } else {
                    uint32_t j = *pc++;
                    pc += GetSJ(j);
                }
                VMNEXT();
            }
            VMCASE(I_ASSERTFAIL) {
                SAVEPC();
                Raise(vm, vm.assertionClass, MSG_ASSERTION, GetB(i) ? ToStr(vm, *RA) : std::string());
            }
            // Fibers: the new one pays by its size; a yield's switch is the fiber's (xfiber.cpp).
            VMCASE(I_NEWFIBER) {
                SAVEPC();
                *RA = Value::Object(T_FIBER, NewFiber(vm, RB->Clo()));
                CHECK_GC();
                VMNEXT();
            }
            VMCASE(I_YIELD) {
                SAVEPC();
                Value v = *RB;
                if (YieldFiber(vm, v, GetA(i))) {
                    return v;
                }
                RELOAD();
                VMNEXT();
            }
#ifndef XTAL_COMPUTED_GOTO
            default:
                break;
            }
#endif
            }
        } catch (const ScriptThrow&) {
            if (!Recover(vm, entry, pc)) {
                throw;
            }
            // Unwinding C++ frames costs far more than a step; the handler starts at a safe
            // point. Its code was paid with its frame: a budget this leaves below zero ends
            // the call at the next back jump or call, before anything unpaid runs.
            vm.budget -= kStepsPerUnwind;
            if (vm.bytes > vm.threshold) {
                Collect(vm);
            }
            SafePoint(vm);
        } catch (const std::bad_alloc&) {
            PendFatal(vm, MSG_OUT_OF_MEMORY);
            Recover(vm, entry, pc);
            throw ScriptThrow();
        } catch (const std::length_error&) {
            PendFatal(vm, MSG_OUT_OF_MEMORY);
            Recover(vm, entry, pc);
            throw ScriptThrow();
        }
    }
#undef RELOAD
#undef RA
#undef RB
#undef RC
#undef SAVEPC
#undef PAY_BACK_JUMP
#undef JUMP_BY
#undef JUMP_BACK
#undef CHECK_GC
#undef ARITH_CASE
#undef DIVISION_CASE
#undef SLOW_ARITH_CASE
#undef COMPARE_CASE
#undef COND_JUMP
}

} // namespace xtal
