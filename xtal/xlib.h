// What the library's files share: defining builtins, and each library's installer
// (called by InstallBuiltins, xlib.cpp, in the order the classes are made).
#pragma once
#include "xvm.h"

namespace xtal {

inline StringObj* S(VM& vm, const char* text)
{
    return Intern(vm, text);
}

inline Value Str(VM& vm, const std::string& s)
{
    return Value::Object(T_STRING, NewString(vm, s));
}

inline void Def(VM& vm, ClassObj* cls, const char* name, NativeFn fn, int minArgs, int maxArgs)
{
    DefMethod(vm, cls, name, fn, minArgs, maxArgs);
}

inline void DefFn(VM& vm, ModuleObj* ns, const char* name, NativeFn fn, int minArgs, int maxArgs)
{
    NativeObj* n = NewNative(vm, name, fn, minArgs, maxArgs);
    ns->members.Add(n->name, Value::Object(T_NATIVE, n));
}

inline ClassObj* MakeBuiltinClass(VM& vm, const char* name, ClassObj* base, uint8_t kind = CK_BUILTIN)
{
    ClassObj* c = NewClass(vm, S(vm, name), base, kind);
    vm.lib->members.Add(c->name, Value::Object(T_CLASS, c));
    return c;
}

void InstallStringLib(VM& vm, ClassObj* any);    // xstrlib.cpp
void InstallArrayLib(VM& vm, ClassObj* any);     // xarraylib.cpp
void InstallMapLib(VM& vm, ClassObj* any);       // xmaplib.cpp
void InstallExceptionLib(VM& vm);                // xexclib.cpp

} // namespace xtal
