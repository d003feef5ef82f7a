// The enemy list's lines, read apart from the pool that loads what they name.
#pragma once
#include <cstdint>

const int VRKT_ENEMY_TEXT = 256;         // text fields of up to 255 characters
const int32_t VRKT_ENEMY_PLACES = 4096;  // a line's count and the pool are cut to this

// One line of the enemy list: how many places of the line's type, and what they load.
struct VRKTEnemyLine {
    int32_t count;
    char model[VRKT_ENEMY_TEXT];
    char shader[VRKT_ENEMY_TEXT];
    char texture[VRKT_ENEMY_TEXT];
};
// A field that would be empty or lacks its delimiter ends the line; the count stands. True
// when the line gave every field.
bool VRKTParseEnemyLine(const char* line, VRKTEnemyLine* out);
