// The stage tables are read as the stage's loaders read them (CMirqTextFile): text mode,
// lines of up to 1023 characters (a longer line reads as two), counted first and then read
// one by one; a line that does not read whole is skipped and counted for the log.
#pragma once
#include "MirqTextFile.h"

const int VRKT_TABLE_LINE = 1024;

// Steps past the one separator after a field, but never past the end of the line.
inline const char* VRKTSkipSeparator(const char* p)
{
    return *p ? p + 1 : p;
}
