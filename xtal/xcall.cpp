// Calls, arguments and errors: how a value is called from the interpreter and from C++,
// how arguments by position, by name and spread reach the parameters, and how an error is
// raised, located, caught by a frame's handler or passed out to the host.
#include "xvm.h"

#include <cstring>
#include <stdexcept>

namespace xtal {

// ======================================================================================
// Errors
// ======================================================================================

namespace {

// Exception's own instance variables, from where its class placed them.
const int kIvarMessage = 0;
const int kIvarFile = 1;
const int kIvarLine = 2;

int32_t LineOf(const Frame& f)
{
    const ProtoObj* p = f.cl->proto;
    ptrdiff_t at = f.pc - p->code.data() - 1;
    if (at < 0) {
        at = 0;
    }
    if (static_cast<size_t>(at) >= p->lines.size()) {
        return p->lines.empty() ? 0 : p->lines.back();
    }
    return p->lines[static_cast<size_t>(at)];
}

std::string FileOf(const Frame& f)
{
    const ModuleObj* m = f.cl->proto->module;
    return m && m->name ? std::string(m->name->data, m->name->length) : std::string();
}

} // namespace

// An Exception given as a later base has its variables after the first base's.
Value* ExceptionFields(VM& vm, const Value& v)
{
    if (v.tag != T_INSTANCE) {
        return nullptr;
    }
    int64_t at = IvarStart(v.Inst()->klass, vm.exceptionClass);
    return at < 0 ? nullptr : &v.Inst()->ivars[at];
}

// Records where the exception in flight happened, the first time a frame sees it.
void Locate(VM& vm)
{
    if (vm.pendingLocated || vm.nframes == 0) {
        return;
    }
    const Frame& f = vm.frames[vm.nframes - 1];
    vm.pendingFile = FileOf(f);
    vm.pendingLine = LineOf(f);
    vm.pendingLocated = true;
    if (Value* e = ExceptionFields(vm, vm.pending)) {
        if (e[kIvarLine].tag != T_INT) {
            // The module's own name: nothing is allocated while an error is on its way out.
            const ModuleObj* m = f.cl->proto->module;
            e[kIvarFile] = m && m->name ? Value::Object(T_STRING, m->name) : Value::Null();
            e[kIvarLine] = Value::Int(vm.pendingLine);
        }
    }
}

Value MakeException(VM& vm, ClassObj* cls, const std::string& message)
{
    Value exc = Value::Object(T_INSTANCE, NewInstance(vm, cls ? cls : vm.runtimeErrorClass));
    Value text = Value::Object(T_STRING, NewString(vm, message));
    ExceptionFields(vm, exc)[kIvarMessage] = text;
    return exc;
}

void ClearPending(VM& vm)
{
    vm.pending = Value::Null();
    vm.pendingFatal = false;
    vm.pendingLocated = false;
    vm.pendingFile.clear();
    vm.pendingLine = 0;
}

void Raise(VM& vm, ClassObj* cls, MessageId id, const std::string& a1, const std::string& a2, const std::string& a3)
{
    std::string text = FormatMessage(MessageText(vm.messages, id), a1, a2, a3);
    Value exc = MakeException(vm, cls, text);
    ClearPending(vm);
    vm.pending = exc;
    throw ScriptThrow();
}

void PendFatal(VM& vm, MessageId id)
{
    ClearPending(vm);
    vm.pendingFatal = true;
    vm.pendingFatalId = id;
}

void RaiseFatal(VM& vm, MessageId id)
{
    PendFatal(vm, id);
    throw ScriptThrow();
}

void ThrowValue(VM& vm, const Value& v)
{
    PendValue(vm, v);
    throw ScriptThrow();
}

void PendValue(VM& vm, const Value& v)
{
    Value exc = v;
    if (v.tag == T_STRING) {
        exc = MakeException(vm, vm.runtimeErrorClass, std::string(v.Str()->data, v.Str()->length));
    }
    ClearPending(vm);
    vm.pending = exc;
    // A rethrown exception keeps where it first happened.
    if (const Value* e = ExceptionFields(vm, exc)) {
        if (e[kIvarLine].tag == T_INT) {
            vm.pendingLocated = true;
            vm.pendingLine = e[kIvarLine].i;
            if (e[kIvarFile].tag == T_STRING) {
                vm.pendingFile.assign(e[kIvarFile].Str()->data, e[kIvarFile].Str()->length);
            }
        }
    }
}

namespace {

const size_t kMaxReportedBytes = 1024;   // of a message or a thrown value's text in a report

// At most the first kMaxReportedBytes of bytes, cut on a character boundary.
std::string Shortened(VM& vm, const char* bytes, size_t length)
{
    if (length <= kMaxReportedBytes) {
        return std::string(bytes, length);
    }
    size_t at = 0;
    for (;;) {
        size_t n = static_cast<size_t>(vm.setting.chCodeLib->CharLength(static_cast<unsigned char>(bytes[at])));
        n = n < 1 ? 1 : n;
        if (at + n > kMaxReportedBytes) {
            break;
        }
        at += n;
    }
    return std::string(bytes, at) + "...";
}

// The call the error ended has left the interpreter, where nothing is charged: a conversion
// for its report runs under what is left of that call's budget all the same.
struct ChargedAfterCall {
    explicit ChargedAfterCall(VM& vm) : m_vm(vm), m_outside(vm.nativeDepth == 0)
    {
        m_vm.nativeDepth += m_outside ? 1 : 0;
    }
    ~ChargedAfterCall() { m_vm.nativeDepth -= m_outside ? 1 : 0; }
    ChargedAfterCall(const ChargedAfterCall&) = delete;
    ChargedAfterCall& operator=(const ChargedAfterCall&) = delete;
    VM& m_vm;
    bool m_outside;
};

} // namespace

std::string ExceptionMessage(VM& vm, const Value& exc)
{
    if (vm.pendingFatal) {
        return MessageText(vm.messages, vm.pendingFatalId);
    }
    if (const Value* e = ExceptionFields(vm, exc)) {
        const Value& m = e[kIvarMessage];
        std::string cls = exc.Inst()->klass->name ? exc.Inst()->klass->name->data : "Exception";
        std::string text = m.tag == T_STRING ? Shortened(vm, m.Str()->data, m.Str()->length) : std::string();
        return cls + ": " + text;
    }
    std::string shown;
    try {
        ChargedAfterCall charged(vm);
        shown = ToStr(vm, exc);
    } catch (const ScriptThrow&) {
        shown = TypeName(vm, exc);
    } catch (const std::exception&) {
        shown = TypeName(vm, exc);
    }
    return FormatMessage(MessageText(vm.messages, MSG_UNCAUGHT), Shortened(vm, shown.data(), shown.size()));
}

[[noreturn]] void RaiseNoMember(VM& vm, const Value& recv, StringObj* name)
{
    std::string who = TypeName(vm, recv);
    Raise(vm, vm.runtimeErrorClass, MSG_NO_MEMBER, who, std::string(name->data, name->length));
}

namespace {

// Pops frames down to the innermost handler of this activation; false when it has none.
bool Unwind(VM& vm, int entry)
{
    while (!vm.handlers.empty() && vm.handlers.back().frame >= entry) {
        Handler h = vm.handlers.back();
        vm.handlers.pop_back();
        if (vm.pendingFatal) {
            continue;
        }
        DropFrames(vm, h.frame + 1);
        Frame& f = vm.frames[h.frame];
        f.pc = h.pc;
        f.base[h.reg] = vm.pending;
        vm.pending = Value::Null();
        vm.pendingLocated = false;
        return true;
    }
    DropFrames(vm, entry);
    return false;
}

} // namespace

// After a throw out of the instruction at pc: where it happened, then a handler if one takes it.
bool Recover(VM& vm, int entry, const uint32_t* pc)
{
    if (vm.nframes > entry) {
        vm.frames[vm.nframes - 1].pc = pc;
    }
    Locate(vm);
    return Unwind(vm, entry);
}

// ======================================================================================
// Arguments
// ======================================================================================

void RaiseArgCount(VM& vm, const std::string& name, int min, int max, int given)
{
    std::string expected = min == max ? std::to_string(min) : std::to_string(min) + ".." + std::to_string(max);
    if (max < 0) {
        expected = std::to_string(min) + " or more";
    }
    Raise(vm, vm.argumentErrorClass, MSG_ARG_COUNT, name, expected, std::to_string(given));
}

std::string ProtoName(const ProtoObj* p)
{
    return p->name ? std::string(p->name->data, p->name->length) : std::string("function");
}

namespace {

// The registers a call clears for nothing more than its step; past them each is charged.
const int kRegistersOfAStep = 32;

XTAL_COLD void ChargeRegisters(VM& vm, int count)
{
    ChargeWork(vm, static_cast<uint64_t>(count) * sizeof(Value) * kUnitsPerByte);
}

} // namespace

// Checks the count and fills the parameters that were not given.
void PrepareArgs(VM& vm, ProtoObj* p, Value* args, int nargs)
{
    CheckRoom(vm, p, args);
    int np = p->nparams;
    if (p->maxRegs - nargs > kRegistersOfAStep) {
        ChargeRegisters(vm, p->maxRegs - nargs);
    }
    if (p->variadic) {
        // The last parameter takes the arguments after the others as Arguments.
        int fixed = np - 1;
        if (nargs < p->nrequired) {
            RaiseArgCount(vm, ProtoName(p), p->nrequired, -1, nargs);
        }
        ArgsObj* rest = NewArgs(vm);
        for (int i = fixed; i < nargs; ++i) {
            rest->pos.push_back(args[i]);
        }
        GrowObject(vm, rest, rest->pos.size() * sizeof(Value));
        for (int i = nargs; i < fixed; ++i) {
            args[i] = i < p->nrequired ? Value::Undefined() : Value::Empty();
        }
        args[fixed] = Value::Object(T_ARGS, rest);
        for (int i = np; i < p->maxRegs; ++i) {
            args[i] = Value::Null();
        }
        return;
    }
    if (nargs < p->nrequired || nargs > np) {
        if (p->kind != PK_LAMBDA) {
            RaiseArgCount(vm, ProtoName(p), p->nrequired, np, nargs);
        }
        // Lambdas take arguments like a multiple assignment.
        if (nargs > np && np > 0) {
            ValuesObj* rest = NewValues(vm, args + np - 1, static_cast<uint32_t>(nargs - np + 1));
            args[np - 1] = Value::Object(T_VALUES, rest);
            nargs = np;
        }
        if (nargs > np) {
            nargs = np;
        }
    }
    for (int i = nargs; i < np; ++i) {
        args[i] = i < p->nrequired || p->kind == PK_LAMBDA ? Value::Undefined() : Value::Empty();
    }
    for (int i = np; i < p->maxRegs; ++i) {
        args[i] = Value::Null();
    }
}

namespace {

// Puts npos positional and nnamed named arguments (their values after the positional
// ones, their names in names) where p's parameters take them.
XTAL_COLD void ArrangeNamed(VM& vm, ProtoObj* p, Value* args, int npos, int nnamed, StringObj* const* names)
{
    CheckRoom(vm, p, args);
    int np = p->nparams;
    int fixed = p->variadic ? np - 1 : np;
    if (npos > fixed && !p->variadic) {
        RaiseArgCount(vm, ProtoName(p), p->nrequired, np, npos + nnamed);
    }
    // Each name is looked for among every parameter's, like a probe of a map, and every
    // register is written: all charged before the work.
    ChargeWork(vm, static_cast<uint64_t>(nnamed) * static_cast<uint64_t>(fixed) * kUnitsPerProbe);
    ChargeRegisters(vm, p->maxRegs + nnamed);
    // Their registers are overwritten below, before the rest-array is grown.
    std::vector<Value> named(args + npos, args + npos + nnamed);
    for (const Value& v : named) {
        Pin(vm, v);
    }
    ArgsObj* rest = nullptr;
    if (p->variadic) {
        rest = NewArgs(vm);
        for (int i = fixed; i < npos; ++i) {
            rest->pos.push_back(args[i]);
        }
        GrowObject(vm, rest, rest->pos.size() * sizeof(Value));
    }
    for (int i = npos; i < fixed; ++i) {
        args[i] = Value::Empty();
    }
    for (int j = 0; j < nnamed; ++j) {
        StringObj* name = names[j];
        int at = -1;
        for (int i = 0; i < fixed; ++i) {
            if (p->paramNames[static_cast<size_t>(i)] == name) {
                at = i;
            }
        }
        if (at < 0 && rest) {
            // A variadic function keeps the names it does not have.
            GrowObject(vm, rest, sizeof(Value) + sizeof(StringObj*));
            rest->names.push_back(name);
            rest->named.push_back(named[static_cast<size_t>(j)]);
            continue;
        }
        if (at < 0) {
            Raise(vm, vm.argumentErrorClass, MSG_UNKNOWN_NAMED_ARG, ProtoName(p), std::string(name->data, name->length));
        }
        if (at < npos || args[at].tag != T_EMPTY) {
            Raise(vm, vm.argumentErrorClass, MSG_NAMED_ARG_TWICE, ProtoName(p), std::string(name->data, name->length));
        }
        args[at] = named[static_cast<size_t>(j)];
    }
    for (int i = 0; i < p->nrequired; ++i) {
        if (args[i].tag == T_EMPTY) {
            RaiseArgCount(vm, ProtoName(p), p->nrequired, np, npos + nnamed);
        }
    }
    if (rest) {
        args[fixed] = Value::Object(T_ARGS, rest);
    }
    for (int i = np; i < p->maxRegs; ++i) {
        args[i] = Value::Null();
    }
}

} // namespace

// Replaces the value at base[npos] with what it spreads into: the items of an Array or
// Values, or the positional then the named arguments of Arguments (their names added to
// names). The count of arguments there are now.
XTAL_COLD int SpreadArgs(VM& vm, Value* base, int npos, std::vector<StringObj*>& names)
{
    Value v = base[npos];
    const Value* items = nullptr;
    size_t count = 0;
    const ArgsObj* a = nullptr;
    switch (v.tag) {
    case T_ARRAY:
        items = v.Arr()->items.data();
        count = v.Arr()->items.size();
        break;
    case T_VALUES:
        items = v.Vals()->items;
        count = v.Vals()->count;
        break;
    case T_ARGS:
        a = v.Argv();
        items = a->pos.data();
        count = a->pos.size();
        break;
    default:
        Raise(vm, vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(vm, v), "Arguments");
    }
    size_t named = a ? a->named.size() : 0;
    if (npos + count + named > kMaxSpreadArgs) {
        Raise(vm, vm.argumentErrorClass, MSG_TOO_MANY_ARGS, std::to_string(npos + count + named), std::to_string(kMaxSpreadArgs));
    }
    if (base + npos + count + named + 1 > vm.stackEnd) {
        Raise(vm, vm.runtimeErrorClass, MSG_CALL_DEPTH);
    }
    // each value copied, and each name with its own
    ChargeRegisters(vm, static_cast<int>(count + named * 2));
    Value* out = base + npos;
    for (size_t i = 0; i < count; ++i) {
        out[i] = items[i];
    }
    for (size_t i = 0; i < named; ++i) {
        out[count + i] = a->named[i];
        names.push_back(a->names[i]);
    }
    if (out + count + named > vm.stackHigh) {
        vm.stackHigh = out + count + named;
    }
    return npos + static_cast<int>(count + named);
}

// The names of a call's named arguments, from their constant.
std::vector<StringObj*> NamesOf(const Value& k)
{
    std::vector<StringObj*> names;
    for (const Value& n : k.Arr()->items) {
        names.push_back(n.Str());
    }
    return names;
}

// ======================================================================================
// Native routines
// ======================================================================================

namespace {

Value ReadField(VM& vm, NativeObj* n, const Value& self)
{
    char* rec = static_cast<char*>(RecordOf(vm, self.Bnd(), n->owner->name->data)) + n->offset;
    switch (n->varKind) {
    case VarInt: {
        int32_t v;
        std::memcpy(&v, rec, sizeof(v));
        return Value::Int(v);
    }
    case VarFloat: {
        float v;
        std::memcpy(&v, rec, sizeof(v));
        return Value::Float(v);
    }
    default:
        return Value::Bool(*reinterpret_cast<bool*>(rec));
    }
}

Value WriteField(VM& vm, NativeObj* n, const Value& self, const Value& arg)
{
    const char* what = n->name ? n->name->data : "?";
    switch (n->varKind) {
    case VarInt: {
        int32_t v = ToInt(vm, arg, what);
        char* rec = static_cast<char*>(RecordOf(vm, self.Bnd(), n->owner->name->data)) + n->offset;
        std::memcpy(rec, &v, sizeof(v));
        return Value::Int(v);
    }
    case VarFloat: {
        float v = ToFloat(vm, arg, what);
        char* rec = static_cast<char*>(RecordOf(vm, self.Bnd(), n->owner->name->data)) + n->offset;
        std::memcpy(rec, &v, sizeof(v));
        return Value::Float(v);
    }
    default: {
        // As scripts test it: only null, undefined and false are false.
        bool v = arg.Truthy();
        char* rec = static_cast<char*>(RecordOf(vm, self.Bnd(), n->owner->name->data)) + n->offset;
        *reinterpret_cast<bool*>(rec) = v;
        return Value::Bool(v);
    }
    }
}

[[noreturn]] XTAL_COLD void RaiseNativeArgCount(VM& vm, const NativeObj* n, int count)
{
    RaiseArgCount(vm, n->name ? n->name->data : "function", n->minArgs, n->maxArgs, count);
}

// A method called on a value of another class: to_s converts every value, the rest raise.
XTAL_COLD Value ForeignReceiver(VM& vm, const NativeObj* n, const Value& self)
{
    if (n->name == vm.sToS) {
        return Value::Object(T_STRING, NewString(vm, ToStr(vm, self)));
    }
    Raise(vm, vm.typeErrorClass, MSG_BAD_RECEIVER, n->name ? n->name->data : "?");
}

// The getters and setters of record and instance variables.
XTAL_NOINLINE Value CallAccessor(VM& vm, NativeObj* n, const Value& self, Value* args)
{
    switch (n->kind) {
    case NK_FIELD_GET:
        return ReadField(vm, n, self);
    case NK_FIELD_SET:
        return WriteField(vm, n, self, args[0]);
    case NK_IVAR_GET:
        return self.Inst()->ivars[static_cast<uint32_t>(FindIvarStart(vm, self.Inst()->klass, n->owner)) + n->offset];
    default:   // NK_IVAR_SET
        self.Inst()->ivars[static_cast<uint32_t>(FindIvarStart(vm, self.Inst()->klass, n->owner)) + n->offset] = args[0];
        return args[0];
    }
}

} // namespace

Value CallNative(VM& vm, NativeObj* n, const Value& self, Value* args, int count)
{
    // A loop of library calls costs as much as its back jumps show: count them too.
    if (--vm.budget < 0) {
        RaiseFatal(vm, MSG_BUDGET);
    }
    if (count < n->minArgs || (n->maxArgs >= 0 && count > n->maxArgs)) {
        RaiseNativeArgCount(vm, n, count);
    }
    // A method of a class runs only on that class's values (not on the class object, not on null).
    if (n->owner && n->owner != vm.anyClass && n->owner != vm.classOf[self.tag] && !IsSubclass(ClassOf(vm, self), n->owner)) {
        return ForeignReceiver(vm, n, self);
    }
    if (n->kind != NK_FUNCTION) {
        return CallAccessor(vm, n, self, args);
    }
    // What the routine makes stays pinned until it returns. Its result is stored in a
    // register by the interpreter, pinned by CallValue for C++.
    PinScope frame(vm);
    CallArgs call{ vm, n, self, args, count };
    return n->fn(call);
}

// ======================================================================================
// Calls
// ======================================================================================

// The level that would pass the bound is not taken: the error unwinds the ones below it.
void RaiseCLevels(VM& vm, MessageId id)
{
    --vm.cLevels;
    Raise(vm, vm.runtimeErrorClass, id);
}

namespace {

Value RunModule(VM& vm, ModuleObj* m, Value* slot, int nargs)
{
    if (!m->top) {
        Raise(vm, vm.typeErrorClass, MSG_NOT_CALLABLE, TypeName(vm, *slot));
    }
    CheckCLevel(vm);
    ClosureObj* c = NewClosure(vm, m->top);
    c->thisv = Value::Object(T_MODULE, m);
    *slot = Value::Object(T_CLOSURE, c);
    PrepareArgs(vm, m->top, slot + 1, nargs > m->top->nparams ? m->top->nparams : nargs);
    PushFrame(vm, c, slot + 1, c->thisv, FF_ENTRY);
    return Execute(vm, vm.nframes - 1);
}

} // namespace

// Calls the value in slot with slot[1..nargs] as arguments, from C++.
Value CallAt(VM& vm, Value* slot, int nargs, const Value& self)
{
    switch (slot->tag) {
    case T_CLOSURE: {
        ClosureObj* c = slot->Clo();
        CheckCLevel(vm);
        PrepareArgs(vm, c->proto, slot + 1, nargs);
        Value thisv = c->proto->kind == PK_METHOD ? self : c->thisv;
        PushFrame(vm, c, slot + 1, thisv, FF_ENTRY);
        return Execute(vm, vm.nframes - 1);
    }
    case T_NATIVE:
        return CallNative(vm, slot->Nat(), self, slot + 1, nargs);
    case T_FIBER: {
        FiberObj* fiber = slot->Fib();
        CheckCLevel(vm);
        if (!ResumeFiber(vm, fiber, slot, nargs, FF_ENTRY)) {
            return Value::Undefined();
        }
        return Execute(vm, fiber->bottom);
    }
    case T_CLASS:
        return Instantiate(vm, slot->Cls(), slot + 1, nargs);
    case T_MODULE:
        return RunModule(vm, slot->Mod(), slot, nargs);
    case T_STRING:
        // A string called with values formats them.
        return Value::Object(T_STRING, NewString(vm, Format(vm, *slot, slot + 1, nargs, nullptr, nullptr, 0)));
    default: {
        Value out;
        Value callee = *slot;
        if (SendOperator(vm, callee, OPM_CALL, slot + 1, nargs, out, false)) {
            return out;
        }
        Raise(vm, vm.typeErrorClass, MSG_NOT_CALLABLE, TypeName(vm, *slot));
    }
    }
}

namespace {

struct ArgsTop {
    ArgsTop(VM& vm, Value* end) : m_vm(vm), m_saved(vm.hostTop)
    {
        if (end > vm.hostTop) {
            vm.hostTop = end;
        }
    }
    ~ArgsTop() { m_vm.hostTop = m_saved; }
    VM& m_vm;
    Value* m_saved;
};

} // namespace

// Calls the value in fn with fn[1..nargs], the last nnamed of them named by names, and self
// as this for a method. A script function or fiber gets its frame and the interpreter goes
// on in it: true. Anything else runs here and leaves its result in *fn: false.
// Spread arguments may reach past the caller's registers. Until they are the callee's,
// the top of the stack is above them: a collection sees them and a callback's frame
// does not overwrite them.
XTAL_COLD bool StartCall(VM& vm, Value* fn, int nargs, int nnamed, StringObj* const* names, const Value& self)
{
    // A send's receiver may be in no register any more: its slot holds the method.
    TempRoot keep(vm, self);
    ArgsTop top(vm, fn + 1 + nargs);
    BudgetAndGC(vm);
    if (fn->tag == T_CLOSURE) {
        ClosureObj* c = fn->Clo();
        if (nnamed > 0) {
            ArrangeNamed(vm, c->proto, fn + 1, nargs - nnamed, nnamed, names);
        } else {
            PrepareArgs(vm, c->proto, fn + 1, nargs);
        }
        PushFrame(vm, c, fn + 1, c->proto->kind == PK_METHOD ? self : c->thisv, 0);
        return true;
    }
    if (fn->tag == T_STRING) {
        *fn = Value::Object(T_STRING,
            NewString(vm, Format(vm, *fn, fn + 1, nargs - nnamed, names, fn + 1 + nargs - nnamed, nnamed)));
        return false;
    }
    if (nnamed > 0) {
        Raise(vm, vm.argumentErrorClass, MSG_UNKNOWN_NAMED_ARG, TypeName(vm, *fn), std::string(names[0]->data, names[0]->length));
    }
    if (fn->tag == T_FIBER) {
        return ResumeFiber(vm, fn->Fib(), fn, nargs, 0);
    }
    *fn = CallAt(vm, fn, nargs, self);
    return false;
}

XTAL_COLD bool CallNamed(VM& vm, Value* fn, int npos, int nnamed, const Value& namesK, const Value& self)
{
    std::vector<StringObj*> names = NamesOf(namesK);
    return StartCall(vm, fn, npos + nnamed, nnamed, names.data(), self);
}

XTAL_COLD bool CallSpread(VM& vm, Value* fn, int npos, const Value& self)
{
    std::vector<StringObj*> names;
    int nargs = SpreadArgs(vm, fn + 1, npos, names);
    return StartCall(vm, fn, nargs, static_cast<int>(names.size()), names.data(), self);
}

// ======================================================================================
// Calls from C++
// ======================================================================================

namespace {

Value* StackTop(VM& vm)
{
    Value* top = vm.hostTop;
    if (vm.nframes > 0) {
        const Frame& f = vm.frames[vm.nframes - 1];
        Value* end = f.base + f.cl->proto->maxRegs;
        if (end > top) {
            top = end;
        }
    }
    return top;
}

} // namespace

Value CallValue(VM& vm, const Value& f, const Value& self, const Value* args, int count)
{
    // A call from the library (a callback of map, a to_s, an operator method) costs
    // what entering the interpreter from C++ does.
    vm.budget -= kStepsPerCallback;
    if (vm.budget < 0) {
        RaiseFatal(vm, MSG_BUDGET);
    }
    CheckCLevel(vm);
    Value* top = StackTop(vm);
    if (top + count + 2 > vm.stackEnd) {
        Raise(vm, vm.runtimeErrorClass, MSG_CALL_DEPTH);
    }
    // The arguments and the result stay pinned to the caller: it may hold them after the
    // callee dropped them from every register.
    top[0] = f;
    Pin(vm, self);
    for (int n = 0; n < count; ++n) {
        top[1 + n] = args[n];
        Pin(vm, args[n]);
    }
    Value* savedTop = vm.hostTop;
    int savedFrames = vm.nframes;
    vm.hostTop = top + count + 1;
    if (vm.hostTop > vm.stackHigh) {
        vm.stackHigh = vm.hostTop;
    }
    // A level of C++ depth (as CLevel holds one) while the call runs.
    ++vm.cLevels;
    Value result;
    try {
        result = CallAt(vm, top, count, self);
    } catch (...) {
        --vm.cLevels;
        vm.hostTop = savedTop;
        DropFrames(vm, savedFrames);
        throw;
    }
    --vm.cLevels;
    vm.hostTop = savedTop;
    Pin(vm, result);
    return result;
}

Value Send(VM& vm, const Value& receiver, StringObj* name, const Value* args, int count)
{
    Value* m = LookupSendMember(vm, receiver, name);
    if (!m) {
        RaiseNoMember(vm, receiver, name);
    }
    if (m->tag == T_CLOSURE || m->tag == T_NATIVE || count > 0) {
        Value member = *m;
        return CallValue(vm, member, receiver, args, count);
    }
    return *m;
}

} // namespace xtal
