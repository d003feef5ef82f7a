// Replay files: a little-endian 32-bit seed, then the previous and the current button
// word of every running stage frame. The stage's ReplayStep records and plays them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

// ".\replay\VRKT_YYYYMMDDhhmmss.rep" of a local time.
void VRKTReplayFileName(char* out, size_t size, const std::tm& time);
bool VRKTReplayWriteWord(std::FILE* file, uint32_t word);
// False on a short read, and the word is then 0, never half-filled.
bool VRKTReplayReadWord(std::FILE* file, uint32_t* word);
