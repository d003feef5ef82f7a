// libFuzzer target: the placement table's loader, what it logs of the file (TableReport),
// then the stage's use of it: the records due at their frames and the group counters of
// their groups.
#include "FuzzFile.h"
#include "TableReport.h"
#include "VRKTPlacementTable.h"
#include "VRKTTableFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    CVRKTPlacementTable table;
    {
        TableReport report;
        if (table.Load(file.Path()) != 0) {
            return 0;
        }
        report.Check(data, size, file.Path(), TableReport::Reads(data, size, VRKT_TABLE_LINE),
                     table.GetRecordCount());
    }
    for (int i = 0; i < table.GetRecordCount(); ++i) {
        const VRKTPlacementRecord* r = table.GetRecord(i);
        table.FindDue(r->frame);
        table.IncGroup(r->group);
        table.IncGroup(r->conditionGroup);
        table.DecGroup(r->group);
        table.GetGroupCounter(r->conditionGroup);
    }
    table.FindDue(-1);
    // A second load over the first, as a stage restart does.
    table.Load(file.Path());
    return 0;
}
