// The host interface: Runtime, Handle and the runtime of the calling thread.
#include "xcompile.h"
#include "xvm.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace xtal {

namespace {

thread_local Runtime* g_current = nullptr;

const int kMaxHostArgs = 16;   // arguments of one Call from the host

// ======================================================================================
// Calling host functions
// ======================================================================================

Value HostF1(CallArgs& c)
{
    float (*fn)(float) = reinterpret_cast<float (*)(float)>(c.fn->data);
    return Value::Float(fn(ToFloat(c.vm, c.args[0], c.fn->name->data)));
}

Value HostF2(CallArgs& c)
{
    float (*fn)(float, float) = reinterpret_cast<float (*)(float, float)>(c.fn->data);
    return Value::Float(fn(ToFloat(c.vm, c.args[0], c.fn->name->data), ToFloat(c.vm, c.args[1], c.fn->name->data)));
}

Value HostI1(CallArgs& c)
{
    int (*fn)(int) = reinterpret_cast<int (*)(int)>(c.fn->data);
    return Value::Int(fn(ToInt(c.vm, c.args[0], c.fn->name->data)));
}

// ======================================================================================
// Reporting and protection
// ======================================================================================

void Report(VM& vm, const ErrorInfo& info)
{
    vm.hadError = true;
    vm.lastError = info;
    if (vm.errorHandler) {
        vm.errorHandler(vm.errorContext, info);
    }
}

// An error raised before the called value's first instruction ran, with no script frame
// below it, belongs to the called function itself.
void LocateCall(VM& vm, const Value& f)
{
    Locate(vm);
    if (vm.pendingLocated) {
        return;
    }
    const ProtoObj* p = f.tag == T_CLOSURE ? f.Clo()->proto : (f.tag == T_MODULE ? f.Mod()->top : nullptr);
    if (p && p->module && p->module->name) {
        vm.pendingFile.assign(p->module->name->data, p->module->name->length);
        vm.pendingLine = p->lines.empty() ? 0 : p->lines.front();
        vm.pendingLocated = true;
    }
}

void ReportPending(VM& vm)
{
    ErrorInfo info;
    info.file = vm.pendingFile;
    info.line = vm.pendingLine;
    // Printing the exception may run its to_s, which may fail in turn: keep our own copy.
    Value exc = vm.pending;
    TempRoot keep(vm, exc);
    info.message = ExceptionMessage(vm, exc);
    ClearPending(vm);
    Report(vm, info);
}

enum Retry {
    Once,
    // A value the host makes: out of memory outside every script call, what the host
    // released goes first (the host holds what it keeps in handles, as for CollectGarbage)
    // and the value is made once more.
    AfterCollecting,
};

// The one place where what a host entry throws stops, so that none of it reaches the host:
// a script error, the memory limit or C++ out of memory is placed (where), reported, and
// the entry gives the value that says it failed (body did not finish: false).
template <typename Body, typename Where>
bool Protect(VM& vm, const Body& body, const Where& where, Retry retry = Once)
{
    for (int pass = 0;; ++pass) {
        try {
            if (pass > 0) {
                SafePoint(vm);
                Collect(vm);
            }
            body();
            return true;
        } catch (const ScriptThrow&) {
        } catch (const std::bad_alloc&) {
            PendFatal(vm, MSG_OUT_OF_MEMORY);
        } catch (const std::length_error&) {
            PendFatal(vm, MSG_OUT_OF_MEMORY);
        }
        bool outOfMemory = vm.pendingFatal && vm.pendingFatalId == MSG_OUT_OF_MEMORY;
        if (pass > 0 || retry != AfterCollecting || !outOfMemory || vm.nativeDepth != 0 || vm.nframes != 0) {
            break;
        }
        ClearPending(vm);
    }
    try {
        where();
        ReportPending(vm);
    } catch (const std::bad_alloc&) {
        // No memory even to say so: the host still learns that it failed.
        ClearPending(vm);
        vm.hadError = true;
    } catch (const std::length_error&) {
        ClearPending(vm);
        vm.hadError = true;
    }
    return false;
}

// An entry that runs no script of its own: its error is placed at the script line running
// (a bound method's call into the host), or nowhere.
template <typename Body>
bool Protect(VM& vm, const Body& body, Retry retry = Once)
{
    return Protect(vm, body, [&vm] { Locate(vm); }, retry);
}

} // namespace

// ======================================================================================
// Handles
// ======================================================================================

Handle::Handle() : m_vm(nullptr), m_prev(nullptr), m_next(nullptr)
{
    new (m_slot) Value();
}

Handle HostAccess::Make(VM* vm, const Value& v)
{
    Handle h;
    Get(h) = v;
    h.Link(vm);
    return h;
}

Handle::~Handle()
{
    Unlink();
}

Handle::Handle(const Handle& other) : m_vm(nullptr), m_prev(nullptr), m_next(nullptr)
{
    new (m_slot) Value(ValueOf(other));
    Link(other.m_vm);
}

Handle& Handle::operator=(const Handle& other)
{
    if (this != &other) {
        Unlink();
        HostAccess::Get(*this) = ValueOf(other);
        Link(other.m_vm);
    }
    return *this;
}

void Handle::Link(VM* vm)
{
    if (!vm) {
        return;
    }
    m_vm = vm;
    m_prev = nullptr;
    m_next = vm->handles;
    if (m_next) {
        m_next->m_prev = this;
    }
    vm->handles = this;
}

void Handle::Unlink()
{
    if (!m_vm) {
        return;
    }
    if (m_prev) {
        m_prev->m_next = m_next;
    } else {
        m_vm->handles = m_next;
    }
    if (m_next) {
        m_next->m_prev = m_prev;
    }
    m_vm = nullptr;
    m_prev = nullptr;
    m_next = nullptr;
}

void Handle::Release()
{
    Unlink();
    HostAccess::Get(*this) = Value::Null();
}

Handle::operator bool() const
{
    return ValueOf(*this).Truthy();
}

bool Handle::IsNull() const
{
    return ValueOf(*this).tag == T_NULL;
}

bool Handle::IsUndefined() const
{
    return ValueOf(*this).tag == T_UNDEFINED;
}

Kind Handle::Type() const
{
    switch (ValueOf(*this).tag) {
    case T_NULL: return KindNull;
    case T_UNDEFINED: return KindUndefined;
    case T_FALSE: return KindFalse;
    case T_TRUE: return KindTrue;
    case T_INT: return KindInt;
    case T_FLOAT: return KindFloat;
    case T_STRING: return KindString;
    case T_ARRAY: return KindArray;
    case T_MAP: return KindMap;
    case T_CLOSURE:
    case T_NATIVE: return KindFunction;
    case T_CLASS: return KindClass;
    case T_INSTANCE:
    case T_BOUND: return KindObject;
    case T_MODULE: return KindModule;
    default: return KindOther;
    }
}

Runtime* Handle::GetRuntime() const
{
    return m_vm ? m_vm->api : nullptr;
}

Handle Handle::Member(const char* name) const
{
    return m_vm ? m_vm->api->Member(*this, name) : Handle();
}

Handle Handle::Call() const
{
    return m_vm ? m_vm->api->Call(*this) : Handle();
}

Handle Handle::Call(const Handle& arg) const
{
    return m_vm ? m_vm->api->Call(*this, arg) : Handle();
}

int32_t Handle::ToInt() const
{
    return m_vm ? m_vm->api->ToInt(*this) : 0;
}

float Handle::ToFloat() const
{
    return m_vm ? m_vm->api->ToFloat(*this) : 0.0f;
}

std::string Handle::ToBytes() const
{
    return m_vm ? m_vm->api->ToBytes(*this) : std::string();
}

int Handle::ArraySize() const
{
    const Value& v = ValueOf(*this);
    return v.tag == T_ARRAY ? static_cast<int>(v.Arr()->items.size()) : 0;
}

Handle Handle::At(int n) const
{
    const Value& v = ValueOf(*this);
    if (v.tag != T_ARRAY || n < 0 || n >= ArraySize()) {
        return HostAccess::Make(m_vm, Value::Null());
    }
    return HostAccess::Make(m_vm, v.Arr()->items[static_cast<size_t>(n)]);
}

// ======================================================================================
// The runtime and its settings
// ======================================================================================

Runtime::Runtime(const Setting& setting) : m_vm(new VM())
{
    VM& vm = *m_vm;
    vm.api = this;
    vm.setting = setting;
    if (!vm.setting.filesystemLib) {
        vm.setting.filesystemLib = &vm.defaultFilesystem;
    }
    if (!vm.setting.stdStreamLib) {
        vm.setting.stdStreamLib = &vm.defaultStream;
    }
    if (!vm.setting.chCodeLib) {
        vm.setting.chCodeLib = &vm.defaultChCode;
    }
    // Zero bytes are null values; pages the scripts never reach are never touched.
    vm.stack = static_cast<Value*>(std::calloc(kStackSize, sizeof(Value)));
    if (!vm.stack) {
        throw std::bad_alloc();
    }
    vm.stackEnd = vm.stack + kStackSize;
    vm.hostTop = vm.stack;
    vm.stackHigh = vm.stack;
    InstallBuiltins(vm);
}

Runtime::~Runtime()
{
    VM& vm = *m_vm;
    // Handles the host still holds become null; every object goes, cycles too.
    while (vm.handles) {
        vm.handles->Release();
    }
    FreeAll(vm);
    std::free(vm.stack);
    delete m_vm;
    if (g_current == this) {
        g_current = nullptr;
    }
}

void Runtime::InstallMessages()
{
    m_vm->messages = kMessagesJapanese;
}

void Runtime::SetErrorHandler(ErrorHandler handler, void* context)
{
    m_vm->errorHandler = handler;
    m_vm->errorContext = context;
}

void Runtime::SetInstructionBudget(int64_t perCall)
{
    m_vm->budgetPerCall = perCall;
}

void Runtime::SetMemoryLimit(size_t bytes)
{
    m_vm->memoryLimit = bytes;
    // The collector runs before the limit is reached.
    if (bytes && m_vm->threshold > bytes / 2) {
        m_vm->threshold = bytes / 2;
    }
}

void Runtime::SetAssertions(bool on)
{
    m_vm->assertions = on;
}

// ======================================================================================
// Host functions and definitions
// ======================================================================================

namespace {

// A host function wrapped as a native routine of argc arguments.
Handle Native(VM& vm, const char* name, NativeFn thunk, int argc, void (*fn)())
{
    Handle h;
    Protect(vm, [&] {
        NativeObj* n = NewNative(vm, name, thunk, argc, argc);
        n->data = fn;
        h = HostAccess::Make(&vm, Value::Object(T_NATIVE, n));
    }, AfterCollecting);
    return h;
}

} // namespace

Handle Runtime::Lib()
{
    return HostAccess::Make(m_vm, Value::Object(T_MODULE, m_vm->lib));
}

Handle Runtime::Function(float (*fn)(float), const char* name)
{
    return Native(*m_vm, name, HostF1, 1, reinterpret_cast<void (*)()>(fn));
}

Handle Runtime::Function(float (*fn)(float, float), const char* name)
{
    return Native(*m_vm, name, HostF2, 2, reinterpret_cast<void (*)()>(fn));
}

Handle Runtime::Function(int (*fn)(int), const char* name)
{
    return Native(*m_vm, name, HostI1, 1, reinterpret_cast<void (*)()>(fn));
}

bool Runtime::Define(const Handle& target, const char* name, const Handle& value)
{
    VM& vm = *m_vm;
    if (!name || !name[0]) {
        return false;
    }
    const Value& t = ValueOf(target);
    MemberTable* table = nullptr;
    if (t.tag == T_MODULE) {
        table = &t.Mod()->members;
    } else if (t.tag == T_CLASS && t.Cls()->kind != CK_BUILTIN) {
        table = &t.Cls()->members;
    } else {
        return false;
    }
    bool defined = false;
    Protect(vm, [&] {
        StringObj* s = Intern(vm, name);
        int32_t at = table->Find(s);
        if (at >= 0 && table->values[static_cast<size_t>(at)].tag != T_EMPTY) {
            return;
        }
        table->Add(s, ValueOf(value));
        ++vm.epoch;
        defined = true;
    }, AfterCollecting);
    return defined;
}

// ======================================================================================
// Compiling
// ======================================================================================

Handle Runtime::CompileFile(const char* path)
{
    VM& vm = *m_vm;
    std::string file = path ? path : "";
    std::string source;
    bool read = false;
    if (!Protect(vm, [&] { read = vm.setting.filesystemLib->ReadFile(path, source); }, [&] { vm.pendingFile = file; })) {
        return Handle();
    }
    if (!read) {
        Protect(vm, [&] {
            ErrorInfo info;
            info.file = file;
            info.message = FormatMessage(MessageText(vm.messages, MSG_FILE_NOT_FOUND), info.file);
            Report(vm, info);
        });
        return Handle();
    }
    return CompileSource(source, path);
}

Handle Runtime::CompileSource(const std::string& source, const char* name)
{
    VM& vm = *m_vm;
    vm.hadError = false;
    Handle h;
    std::string file;
    Protect(vm, [&] {
        file = name ? name : "";
        CompileError err;
        ModuleObj* module = nullptr;
        if (source.size() > kMaxSourceBytes) {
            err.id = MSG_SOURCE_TOO_LARGE;
            err.line = 1;
            err.a1 = std::to_string(source.size());
            err.a2 = std::to_string(kMaxSourceBytes);
        } else {
            module = CompileModule(vm, source, file, err);
        }
        if (!module) {
            ErrorInfo info;
            info.file = file;
            info.line = err.line;
            info.message = FormatMessage(MessageText(vm.messages, err.id), err.a1, err.a2);
            Report(vm, info);
            return;
        }
        ++vm.epoch;
        h = HostAccess::Make(m_vm, Value::Object(T_MODULE, module));
    }, [&] { vm.pendingFile = file; });
    return h;
}

// ======================================================================================
// Calls and members
// ======================================================================================

Handle Runtime::Call(const Handle& f)
{
    return Call(f, nullptr, 0);
}

Handle Runtime::Call(const Handle& f, const Handle& arg)
{
    return Call(f, &arg, 1);
}

Handle Runtime::Call(const Handle& f, const Handle* args, int count)
{
    VM& vm = *m_vm;
    vm.hadError = false;
    bool outermost = vm.nativeDepth == 0;
    if (outermost) {
        vm.budget = vm.budgetPerCall > 0 ? vm.budgetPerCall : std::numeric_limits<int64_t>::max();
    }
    Value r;
    bool called = Protect(vm, [&] {
        Value values[kMaxHostArgs];
        if (count < 0 || count > kMaxHostArgs) {
            Raise(vm, vm.argumentErrorClass, MSG_TOO_MANY_ARGS, std::to_string(count), std::to_string(kMaxHostArgs));
        }
        for (int i = 0; i < count; ++i) {
            values[i] = ValueOf(args[i]);
        }
        if (outermost) {
            // What the host made since the last call is in its handles by now.
            SafePoint(vm);
            CheckGC(vm);
        }
        r = CallValue(vm, ValueOf(f), Value::Null(), values, count);
    }, [&] { LocateCall(vm, ValueOf(f)); });
    // The result stays pinned until the next call: nothing is made before the handle holds it.
    return called ? HostAccess::Make(m_vm, r) : Handle();
}

Handle Runtime::Member(const Handle& target, const char* name)
{
    VM& vm = *m_vm;
    Value undefined = Value::Undefined();
    StringObj* s = name ? FindInterned(vm, name, std::strlen(name)) : nullptr;
    if (!s) {
        return HostAccess::Make(m_vm, undefined);
    }
    Value* m = FindMember(ValueOf(target), s);
    if (!m) {
        return HostAccess::Make(m_vm, undefined);
    }
    return HostAccess::Make(m_vm, *m);
}

int Runtime::MemberCount(const Handle& module)
{
    const Value& m = ValueOf(module);
    if (m.tag != T_MODULE) {
        return 0;
    }
    // A name the compiler placed holds nothing until its definition runs. Outside every call:
    // nothing to charge, and a module's names are as many as its source made.
    int count = 0;
    for (const Value& v : m.Mod()->members.values) {
        count += v.tag != T_EMPTY ? 1 : 0;
    }
    return count;
}

// ======================================================================================
// Values to and from the host
// ======================================================================================

int32_t Runtime::ToInt(const Handle& v)
{
    const Value& x = ValueOf(v);
    if (x.tag == T_INT) {
        return x.i;
    }
    if (x.tag == T_FLOAT) {
        return FloatToInt(x.f);
    }
    return 0;
}

float Runtime::ToFloat(const Handle& v)
{
    const Value& x = ValueOf(v);
    if (x.tag == T_INT) {
        return static_cast<float>(x.i);
    }
    if (x.tag == T_FLOAT) {
        return x.f;
    }
    return 0.0f;
}

std::string Runtime::ToBytes(const Handle& v)
{
    const Value& x = ValueOf(v);
    std::string bytes;
    if (x.tag == T_STRING) {
        Protect(*m_vm, [&] { bytes.assign(x.Str()->data, x.Str()->length); });
    }
    return bytes;
}

Handle Runtime::Int(int32_t n)
{
    return HostAccess::Make(m_vm, Value::Int(n));
}

Handle Runtime::Float(float x)
{
    return HostAccess::Make(m_vm, Value::Float(x));
}

Handle Runtime::String(const std::string& bytes)
{
    Handle h;
    Protect(*m_vm, [&] { h = HostAccess::Make(m_vm, Value::Object(T_STRING, NewString(*m_vm, bytes))); }, AfterCollecting);
    return h;
}

// ======================================================================================
// Bound classes and wrappers
// ======================================================================================

Handle Runtime::Class(const ClassSymbol& symbol)
{
    Handle h;
    Protect(*m_vm, [&] { h = HostAccess::Make(m_vm, Value::Object(T_CLASS, BindClass(*m_vm, symbol))); }, AfterCollecting);
    return h;
}

Handle Runtime::WrapBorrowed(const ClassSymbol& symbol, void* record)
{
    Value wrapper;
    bool made = Protect(*m_vm, [&] {
        ClassObj* cls = BindClass(*m_vm, symbol);
        BoundObj* b = NewBound(*m_vm, cls, false);
        b->record = record;
        wrapper = Value::Object(T_BOUND, b);
    }, AfterCollecting);
    return made ? HostAccess::Make(m_vm, wrapper) : Handle();
}

void Runtime::Revoke(const Handle& wrapper)
{
    const Value& v = ValueOf(wrapper);
    if (v.tag == T_BOUND && !v.Bnd()->byValue) {
        v.Bnd()->record = nullptr;
    }
}

// ======================================================================================
// The last error and the collector
// ======================================================================================

bool Runtime::HadError() const
{
    return m_vm->hadError;
}

const ErrorInfo& Runtime::LastError() const
{
    return m_vm->lastError;
}

void Runtime::CollectGarbage()
{
    if (m_vm->nativeDepth == 0 && m_vm->nframes == 0) {
        SafePoint(*m_vm);   // the host holds what it keeps in handles
        Protect(*m_vm, [&] { Collect(*m_vm); });
    }
}

size_t Runtime::ObjectCount() const
{
    return m_vm->objectCount;
}

// ======================================================================================
// The runtime of the calling thread
// ======================================================================================

Runtime* Initialize(const Setting& setting)
{
    try {
        g_current = new Runtime(setting);
    } catch (const std::bad_alloc&) {
        g_current = nullptr;
    }
    return g_current;
}

void Uninitialize()
{
    delete g_current;
    g_current = nullptr;
}

Runtime* Current()
{
    return g_current;
}

} // namespace xtal
