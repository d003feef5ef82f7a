// The HLSL compiler: one entry point of a text, for one shader profile, to Direct3D 9
// shader bytecode with its constant table.
#pragma once
#include <string>

bool FxCompileHlsl(const std::string& fileName, const std::string& source, const std::string& entry,
                   const std::string& profile, std::string* code, std::string* messages);
