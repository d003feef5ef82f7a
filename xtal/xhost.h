// What the runtime's own files (and white-box tests) see of the host interface: a runtime's
// state, the value a handle holds, the handles the collector walks, and a bound method's
// result as a value.
#pragma once
#include "xobject.h"
#include "xtal.h"

#include <new>

namespace xtal {

struct HostAccess {
    static VM* Get(Runtime& rt) { return rt.m_vm; }
    static const Value& Get(const Handle& h) { return *std::launder(reinterpret_cast<const Value*>(h.m_slot)); }
    static Value& Get(Handle& h) { return *std::launder(reinterpret_cast<Value*>(h.m_slot)); }
    static Handle* Next(const Handle& h) { return h.m_next; }
    // A handle of the runtime holding v (xruntime.cpp).
    static Handle Make(VM* vm, const Value& v);
    // A result's kind is the tag of the same value, its payload the value's.
    static Value ToValue(const Result& r)
    {
        Value v;
        v.tag = static_cast<Tag>(r.m_kind);
        v.i = r.m_int;
        return v;
    }

    static_assert(sizeof(Value) <= sizeof(Handle::m_slot) && alignof(Value) <= 8, "a handle's slot holds a value");
    static_assert(+KindUndefined == +T_UNDEFINED && +KindFalse == +T_FALSE && +KindTrue == +T_TRUE &&
        +KindInt == +T_INT && +KindFloat == +T_FLOAT, "a result's kinds are tags");
};

inline const Value& ValueOf(const Handle& h)
{
    return HostAccess::Get(h);
}

// The runtime's state, opaque to hosts: for the runtime's own tools and white-box tests.
inline VM* GetVM(Runtime& rt)
{
    return HostAccess::Get(rt);
}

// The ClassBuilder a class symbol's functions get while BindClass makes its class object.
class Binder final : public ClassBuilder {
public:
    Binder(VM& vm, ClassObj* cls) : m_vm(vm), m_class(cls) {}
    void Constructor(size_t size, void (*construct)(void* memory), void (*destruct)(void* memory)) override;
    void Var(const char* name, VarKind kind, size_t offset) override;
    void Method(const char* name, MethodFn fn, int argc) override;

private:
    VM& m_vm;
    ClassObj* m_class;
};

} // namespace xtal
