// The placement timeline: which enemy enters at which stage frame, read from a text
// table, and the counters of the live members of each enemy group.
#pragma once
#include "MirqFieldParser.h"

#include <cstdint>

// One enemy to place: a line of the table, or a spawn built by an enemy's command.
struct VRKTPlacementRecord {
    int32_t conditionGroup;  // outside 0 to 63: no condition
    int32_t frame;
    const char* module;      // owned by the table for its own records
    int32_t enemyType;
    int32_t life;
    float hitRadius;
    float position[3];
    float scale[3];
    float rotation[3];  // degrees
    int32_t group;      // -1 for none
    int32_t parentIndex;
    uint8_t childFlag;
    int32_t line;       // the table's line from 1; 0 for a spawn by an enemy's command
};

const int VRKT_PLACEMENT_GROUPS = 64;
const int VRKT_PLACEMENT_MODULE = 256;   // module names of up to 255 characters

class CVRKTPlacementTable : public CMirqFieldParser {
public:
    CVRKTPlacementTable();
    ~CVRKTPlacementTable();

    // 0 loaded, -1 the file cannot be opened (table unchanged), -2 no line (table empty).
    int Load(const char* path);
    // 1 when the whole line was read into the record at index, else 0.
    int ParseLine(int index, const char* line);
    const VRKTPlacementRecord* FindDue(int32_t frame) const;
    void IncGroup(int32_t group);
    void DecGroup(int32_t group);
    // The counter as a byte; that of -1 for a group outside the counters.
    uint8_t GetGroupCounter(int32_t group) const;

    int32_t GetLineCount() const { return m_lineCount; }
    int32_t GetRecordCount() const { return m_recordCount; }
    const VRKTPlacementRecord* GetRecord(int index) const;

private:
    CVRKTPlacementTable(const CVRKTPlacementTable&) = delete;
    CVRKTPlacementTable& operator=(const CVRKTPlacementTable&) = delete;

    void Clear();
    bool HasCounter(int32_t group) const { return group >= 0 && group < m_counterCount; }

    VRKTPlacementRecord* m_records;
    int32_t m_lineCount;
    int32_t m_recordCount;
    int8_t* m_counters;
    int32_t m_counterCount;
};
