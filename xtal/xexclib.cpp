// The Exception library: message, file and line are instance variables, read where
// the receiver's class placed them.
#include "xlib.h"

#include <string>

namespace xtal {

namespace {

// Exception's message and line, wherever the receiver's class placed them.
Value ExcInitialize(CallArgs& c)
{
    Value message = c.count > 0 ? c.args[0] : Str(c.vm, "");
    ExceptionFields(c.vm, c.self)[0] = message;
    return Value::Undefined();
}

Value ExcMessage(CallArgs& c)
{
    return ExceptionFields(c.vm, c.self)[0];
}

Value ExcLine(CallArgs& c)
{
    const Value& v = ExceptionFields(c.vm, c.self)[2];
    return v.tag == T_INT ? v : Value::Int(0);
}

Value ExcToS(CallArgs& c)
{
    Value message = ExceptionFields(c.vm, c.self)[0];
    std::string text = ToStr(c.vm, message);
    std::string name = TypeName(c.vm, c.self);
    ChargeText(c.vm, name.size() + 2 + text.size(), name.size() + 2 + text.size());
    return Str(c.vm, name + ": " + text);
}

} // namespace

void InstallExceptionLib(VM& vm)
{
    // Exceptions are plain instances, so that scripts can derive their own.
    ClassObj* exc = MakeBuiltinClass(vm, "Exception", nullptr, CK_SCRIPT);
    exc->ivarCount = 3;
    exc->ivarTemplate.assign(3, Value::Null());
    LayOut(exc);
    Def(vm, exc, "initialize", ExcInitialize, 0, 1);
    Def(vm, exc, "message", ExcMessage, 0, 0);
    Def(vm, exc, "line", ExcLine, 0, 0);
    Def(vm, exc, "to_s", ExcToS, 0, 0);
    vm.exceptionClass = exc;
    vm.runtimeErrorClass = MakeBuiltinClass(vm, "RuntimeError", exc, CK_SCRIPT);
    vm.argumentErrorClass = MakeBuiltinClass(vm, "ArgumentError", vm.runtimeErrorClass, CK_SCRIPT);
    vm.typeErrorClass = MakeBuiltinClass(vm, "UnsupportedError", vm.runtimeErrorClass, CK_SCRIPT);
    vm.assertionClass = MakeBuiltinClass(vm, "AssertionFailed", vm.runtimeErrorClass, CK_SCRIPT);
}

} // namespace xtal
