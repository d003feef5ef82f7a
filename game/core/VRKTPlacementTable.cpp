/*
 * CVRKTPlacementTable loads placement records from a text table, one record for each line that
 * reads whole. It also keeps a signed byte counter for each of 64 groups. FindDue returns the
 * first record at a frame whose condition group is out of range or has a counter of 0. IncGroup
 * and DecGroup move the counters. Counters start at -1 ("never spawned"), so a conditional record
 * waits until its group has gained members and lost them all. Each record owns a heap copy of its
 * module name, which Clear frees.
 */
#include "VRKTPlacementTable.h"

#include "VRKTTableFile.h"

#include <cstring>

CVRKTPlacementTable::CVRKTPlacementTable()
    : m_records(nullptr), m_lineCount(0), m_recordCount(0), m_counters(nullptr), m_counterCount(0)
{
}

CVRKTPlacementTable::~CVRKTPlacementTable()
{
    Clear();
}

void CVRKTPlacementTable::Clear()
{
    // Clear runs over m_lineCount, not m_recordCount. Places past the records are
    // value-initialised with a null module, and delete[] of null does nothing.
    for (int i = 0; i < m_lineCount; ++i) {
        delete[] m_records[i].module;
    }
    delete[] m_records;
    m_records = nullptr;
    delete[] m_counters;
    m_counters = nullptr;
    m_lineCount = m_recordCount = m_counterCount = 0;
}

int CVRKTPlacementTable::Load(const char* path)
{
    CMirqTextFile file(VRKT_TABLE_LINE);
    if (!file.Open(path)) {
        return -1;
    }
    // The old table is cleared only after the open succeeds.
    Clear();
    int lines = file.CountLines();
    if (lines == 0) {
        return -2;
    }
    m_records = new VRKTPlacementRecord[lines]();
    m_lineCount = lines;
    const char* line;
    for (int i = 0; i < lines && (line = file.NextLine()); ++i) {
        if (ParseLine(m_recordCount, line)) {
            // The line number counts every line from 1, including lines that failed, so it matches
            // the file.
            m_records[m_recordCount++].line = i + 1;
        } else {
            file.SkipLine();
        }
    }
    // The counters are made only on a full load. After a -2 return there are none, so HasCounter
    // fails for every group.
    m_counters = new int8_t[VRKT_PLACEMENT_GROUPS];
    // Every counter starts at -1, which means never spawned.
    std::memset(m_counters, -1, VRKT_PLACEMENT_GROUPS);
    m_counterCount = VRKT_PLACEMENT_GROUPS;
    return 0;
}

int CVRKTPlacementTable::ParseLine(int index, const char* line)
{
    if (!line || index < 0 || index >= m_lineCount) {
        return 0;
    }
    VRKTPlacementRecord r;
    std::memset(&r, 0, sizeof(r));
    char module[VRKT_PLACEMENT_MODULE];
    const char* p = line;
    int n;
    if ((n = ReadInt(p, &r.conditionGroup)) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if ((n = ReadInt(p, &r.frame)) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if ((n = ReadInt(p, &r.enemyType)) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if ((n = ReadString(p, module, sizeof(module))) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if ((n = ReadFloat(p, &r.hitRadius)) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if ((n = ReadInt(p, &r.life)) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if ((n = ReadVector3(p, r.position)) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if ((n = ReadVector3(p, r.scale)) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if ((n = ReadVector3(p, r.rotation)) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if (ReadInt(p, &r.group) == 0) return 0;

    // The module name is copied only after every field has read, so a failed line allocates
    // nothing.
    char* name = new char[std::strlen(module) + 1];
    std::strcpy(name, module);
    r.module = name;
    // Frees the name of any record already at this place before it is overwritten.
    delete[] m_records[index].module;
    m_records[index] = r;
    return 1;
}

const VRKTPlacementRecord* CVRKTPlacementTable::FindDue(int32_t frame) const
{
    for (int i = 0; i < m_recordCount; ++i) {
        const VRKTPlacementRecord& r = m_records[i];
        if (r.frame != frame) {
            continue;
        }
        bool noCondition = r.conditionGroup < 0 || r.conditionGroup >= VRKT_PLACEMENT_GROUPS;
        // Example: conditionGroup 5 with a counter of -1 or 2 is not due; with a counter of 0 it
        // is due.
        if (noCondition || (HasCounter(r.conditionGroup) && m_counters[r.conditionGroup] == 0)) {
            return &r;
        }
    }
    return nullptr;
}

void CVRKTPlacementTable::IncGroup(int32_t group)
{
    if (!HasCounter(group)) {
        return;
    }
    int8_t& c = m_counters[group];
    if (c == -1) {
        // The first increment of a never-spawned group goes from -1 through 0 to 1.
        c = 0;
    }
    // A counter holds at most 127: more live members are not counted.
    if (c < 127) {
        ++c;
    }
}

void CVRKTPlacementTable::DecGroup(int32_t group)
{
    if (!HasCounter(group)) {
        return;
    }
    int8_t& c = m_counters[group];
    if (c == -1) {
        // A decrement on a never-spawned group goes from -1 through 1 to 0, so the group counts as
        // emptied.
        c = 1;
    }
    // An emptied group stays at 0 rather than fall back to "never spawned".
    if (c > 0) {
        --c;
    }
}

uint8_t CVRKTPlacementTable::GetGroupCounter(int32_t group) const
{
    // Both a counter of -1 and an out-of-range group give 255.
    return static_cast<uint8_t>(HasCounter(group) ? m_counters[group] : -1);
}

const VRKTPlacementRecord* CVRKTPlacementTable::GetRecord(int index) const
{
    return index >= 0 && index < m_recordCount ? &m_records[index] : nullptr;
}
