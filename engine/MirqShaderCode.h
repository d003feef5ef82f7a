// The check of compiled shader code (models 1 to 3) as the device reads it. Direct3D 9 hands
// the code on without its size: the reader takes each instruction's parameters by its
// opcode (model 1) or by the instruction's length field (models 2 and 3) up to the end
// token, and uses register numbers as indexes. So every instruction must be one of its
// profile's, take exactly the tokens its opcode takes, and name only registers the
// profile has. Nothing here touches the device.
#pragma once
#include <cstddef>
#include <string>

// True when the code (whole tokens, the version token first) is of vs_1_1, vs_2_0, vs_3_0,
// ps_2_0 or ps_3_0 and reads instruction by instruction to its end token, its last word.
// Else false, and why (when given) says what is wrong and where.
bool MirqCheckShaderCode(const void* code, size_t size, std::string* why);
