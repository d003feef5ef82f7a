// The runtime's host interface: set-up, compile, call, look up, convert, bind.
// Every value the host holds is a Handle: one counted reference that keeps the value
// alive until it is released. Handles left when the runtime shuts down become null.
// The runtime's state and values stay opaque here; its own files see them through xhost.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace xtal {

// The runtime's environment: where output goes, how files are read, how source
// text is split into characters. The host picks one of each in a Setting.

// Threads: scripts run on the thread that set the runtime up; nothing to provide.
class ThreadLib {
public:
    virtual ~ThreadLib() {}
};

class WinThreadLib : public ThreadLib {
};

class FilesystemLib {
public:
    virtual ~FilesystemLib() {}
    // Whole file as bytes; false when it cannot be opened or read.
    virtual bool ReadFile(const char* path, std::string& bytes);
};

// Plain C file access relative to the current directory.
class WinFilesystemLib : public FilesystemLib {
};

class StdStreamLib {
public:
    virtual ~StdStreamLib() {}
    virtual void Write(const char* bytes, size_t size) = 0;
};

class CStdioStdStreamLib : public StdStreamLib {
public:
    void Write(const char* bytes, size_t size) override;
};

class ChCodeLib {
public:
    virtual ~ChCodeLib() {}
    // Bytes in the character that starts with this byte (1 for single-byte codes).
    virtual int CharLength(unsigned char lead) const;
};

// Lead bytes 0x81-0x9F and 0xE0-0xFC take the next byte with them.
class SJISChCodeLib : public ChCodeLib {
public:
    int CharLength(unsigned char lead) const override;
};

struct Setting {
    ThreadLib* threadLib = nullptr;
    FilesystemLib* filesystemLib = nullptr;
    StdStreamLib* stdStreamLib = nullptr;
    ChCodeLib* chCodeLib = nullptr;
};

class Runtime;
struct VM;
struct CallArgs;       // one call of a bound method, inside the runtime
struct HostAccess;     // the runtime's way into runtimes, handles and results (xhost.h)

struct ErrorInfo {
    std::string file;
    int32_t line = 0;
    std::string message;
};

// Compile errors and run-time errors that reach the host.
typedef void (*ErrorHandler)(void* context, const ErrorInfo& error);

// What a handle holds, as the host tells values apart.
enum Kind : uint8_t {
    KindNull,
    KindUndefined,
    KindFalse,
    KindTrue,
    KindInt,
    KindFloat,
    KindString,
    KindArray,
    KindMap,
    KindFunction,   // script function, method, lambda or native routine
    KindClass,
    KindObject,     // instance of a script or bound class
    KindModule,
    KindOther,      // fibers, iterators, ranges and what scripts never see
};

class Handle {
public:
    Handle();
    ~Handle();
    Handle(const Handle& other);
    Handle& operator=(const Handle& other);

    void Release();
    // Tests false for null, undefined and false, as scripts do.
    explicit operator bool() const;
    bool IsNull() const;
    bool IsUndefined() const;
    Kind Type() const;
    Runtime* GetRuntime() const;

    Handle Member(const char* name) const;
    Handle Call() const;
    Handle Call(const Handle& arg) const;
    int32_t ToInt() const;
    float ToFloat() const;
    std::string ToBytes() const;
    int ArraySize() const;
    Handle At(int n) const;

private:
    friend struct HostAccess;
    void Link(VM* vm);
    void Unlink();

    VM* m_vm;
    Handle* m_prev;
    Handle* m_next;
    // The value itself, in the runtime's own form; its size is checked where it is known.
    alignas(8) unsigned char m_slot[16];
};

class ArrayArg;

// The arguments of a bound method, converted on request; a wrong kind raises a script error.
class Args {
public:
    explicit Args(CallArgs& call) : m_call(call) {}

    int Count() const;
    int32_t Int(int i) const;
    float Float(int i) const;
    bool Bool(int i) const;
    std::string String(int i) const;
    ArrayArg Array(int i) const;
    Runtime& GetRuntime() const;

private:
    CallArgs& m_call;
};

// An Array argument read by position: a missing element reads 0 (or "" for text).
class ArrayArg {
public:
    int Size() const;
    int32_t Int(int n) const;
    float Float(int n) const;
    std::string String(int n) const;

private:
    friend class Args;
    ArrayArg(CallArgs& call, int index) : m_call(call), m_index(index) {}

    CallArgs& m_call;
    int m_index;   // the argument that is the Array
};

// What a bound method gives the script.
class Result {
public:
    static Result Undefined() { return Result(KindUndefined, 0); }
    static Result Bool(bool b) { return Result(b ? KindTrue : KindFalse, 0); }
    static Result Int(int32_t n) { return Result(KindInt, n); }
    static Result Float(float x) { Result r(KindFloat, 0); r.m_float = x; return r; }

private:
    friend struct HostAccess;
    Result(Kind kind, int32_t n) : m_kind(kind), m_int(n) {}

    Kind m_kind;
    union {
        int32_t m_int;
        float m_float;
    };
};

// A bound method: the record and its arguments in, the result out (Undefined() for none).
typedef Result (*MethodFn)(Runtime& rt, void* record, Args& args);

// How a bound variable is stored in the record.
enum VarKind : uint8_t {
    VarInt,     // int32_t
    VarFloat,   // float
    VarBool,    // bool
};

// Given to a ClassSymbol's functions while the runtime makes the class object.
class ClassBuilder {
public:
    // By-value objects: the class called with no arguments builds a record in the object.
    virtual void Constructor(size_t size, void (*construct)(void* memory), void (*destruct)(void* memory)) = 0;
    // A getter of the name and a "set_" setter that converts, stores and returns.
    virtual void Var(const char* name, VarKind kind, size_t offset) = 0;
    virtual void Method(const char* name, MethodFn fn, int argc) = 0;

protected:
    ~ClassBuilder() {}
};

// A program-wide description of a bound class; each runtime makes one class object of it.
struct ClassSymbol {
    const char* name;
    void (*defineConstructor)(ClassBuilder& builder);  // null: the class cannot be constructed
    void (*defineMembers)(ClassBuilder& builder);      // null: no members
};

// No C++ exception leaves a Runtime or Handle function. One that fails (a script error, the
// memory limit, C++ out of memory) reports the error through the handler and gives what
// says so: a null handle, false, an empty string. Outside every script call the host's own
// values (a wrapper, a string, a function, a definition, a compile) may pass the memory
// limit by 64 KB, so that the frame after a script filled the heap still wraps its record;
// the next call collects what the host released. Past the reserve, a value the host makes
// (a wrapper, string, function, class or definition) first collects what the host let go
// (it holds what it keeps in handles), then fails. Two things run inside the runtime, and
// what it raises passes through them back to it: a bound method (a wrong argument is a
// script error) and a class symbol's functions. The constructor alone throws
// (std::bad_alloc, when there is no memory for a runtime at all): Initialize gives null.
class Runtime {
public:
    explicit Runtime(const Setting& setting);
    ~Runtime();

    // Switches the error texts to the Japanese ones.
    void InstallMessages();
    void SetErrorHandler(ErrorHandler handler, void* context);
    // Back jumps, calls and library calls one host call may take; 0 for no limit.
    void SetInstructionBudget(int64_t perCall);
    // Bytes the heap may hold; 0 for no limit.
    void SetMemoryLimit(size_t bytes);
    // Whether assert statements are checked (they are unless turned off).
    void SetAssertions(bool on);

    Handle Lib();
    Handle Function(float (*fn)(float), const char* name);
    Handle Function(float (*fn)(float, float), const char* name);
    Handle Function(int (*fn)(int), const char* name);
    // Adds a member to a namespace, module or class; false when the name is taken.
    bool Define(const Handle& target, const char* name, const Handle& value);

    // The module value, or null (tests false) when the file is missing or does not compile.
    Handle CompileFile(const char* path);
    Handle CompileSource(const std::string& source, const char* name);

    // Runs a value; a script error ends the call, is reported and gives null. At most 16
    // arguments: more is such an error.
    Handle Call(const Handle& f);
    Handle Call(const Handle& f, const Handle& arg);
    Handle Call(const Handle& f, const Handle* args, int count);
    // The member of a module, namespace, class or instance; undefined when absent.
    Handle Member(const Handle& target, const char* name);
    // The members a module holds, once its top level has run (the host's definitions count
    // too); 0 for any other value.
    int MemberCount(const Handle& module);

    int32_t ToInt(const Handle& v);
    float ToFloat(const Handle& v);
    std::string ToBytes(const Handle& v);

    Handle Int(int32_t n);
    Handle Float(float x);
    Handle String(const std::string& bytes);

    Handle Class(const ClassSymbol& symbol);
    // A by-reference object of the class for a record the game owns; never frees it.
    Handle WrapBorrowed(const ClassSymbol& symbol, void* record);
    // Takes the record back: a later script use of the object is a script error.
    void Revoke(const Handle& wrapper);

    bool HadError() const;
    const ErrorInfo& LastError() const;

    void CollectGarbage();
    size_t ObjectCount() const;

private:
    friend struct HostAccess;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    VM* m_vm;
};

// A new runtime, made the current one of the calling thread for code that has no
// runtime at hand; null when there is no memory for one. The caller deletes it, or
// Uninitialize deletes the current one.
Runtime* Initialize(const Setting& setting);
void Uninitialize();
Runtime* Current();

} // namespace xtal
