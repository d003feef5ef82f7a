// The check of compiled shader code (models 1 to 3) as the device reads it. Direct3D 9 hands
// the code on without its size: the reader takes each instruction's parameters by its
// opcode (model 1) or by the instruction's length field (models 2 and 3) up to the end
// token, and uses register numbers as indexes. So every instruction must be one of its
// profile's, take exactly the tokens its opcode takes, and name only registers the
// profile has. And as Direct3D validates code before it creates a shader, where Wine's
// device does not, the code must keep its profile's rules: instruction slots, flow control
// balanced and nested within its depths, sampler operands that are declared samplers,
// write masks, declarations, operand kinds and modifiers. Nothing here touches the device.
#pragma once
#include <cstddef>
#include <string>

// True when the code (whole tokens, the version token first) is of vs_1_1, vs_2_0, vs_3_0,
// ps_2_0 or ps_3_0, reads instruction by instruction to its end token, its last word, and
// keeps its profile's rules. Else false, and why (when given) says what is wrong and where.
bool MirqCheckShaderCode(const void* code, size_t size, std::string* why);
