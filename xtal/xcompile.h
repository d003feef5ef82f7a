// Source text to a module: lexer, parser and code generator in one call.
#pragma once
#include "xast.h"
#include "xvm.h"

namespace xtal {

// The module (its top level not yet run), or null with the error filled in.
ModuleObj* CompileModule(VM& vm, const std::string& source, const std::string& name, CompileError& error);

} // namespace xtal
