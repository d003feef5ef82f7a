// The effect build of one file: read the top level, compile every pass's shaders with the
// profiles the passes name, write the compiled effect.
#pragma once
#include <functional>
#include <string>

// Compiles one entry point of the HLSL text; the compiler's messages go to messages.
using FxCompileFunction = std::function<bool(const std::string& fileName, const std::string& source,
                                             const std::string& entry, const std::string& profile,
                                             std::string* code, std::string* messages)>;

// True with the compiled effect; else false, and messages says what failed, each line
// starting with the file name and line number.
bool FxBuild(const std::string& fileName, const std::string& source, const FxCompileFunction& compile,
             std::string* effect, std::string* messages);
