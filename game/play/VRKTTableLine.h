// What the stage's text tables share: the line buffer and the step between fields.
#pragma once

const int VRKT_TABLE_LINE = 1024;  // lines of up to 1023 characters

// Steps past the one separator after a field, but never past the end of the line.
inline const char* VRKTSkipSeparator(const char* p)
{
    return *p ? p + 1 : p;
}
