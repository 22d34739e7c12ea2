// The sheet-range pivot source's stored record from arbitrary bytes: refused with the source
// unchanged, or bound to a range inside the workbook and written back to a record that reads
// the same.
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/pivot/PivotDataSource.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CSWorkbook* book = [] {
        auto* b = new CSWorkbook;
        b->GetSheet(0)->SetCellText(0, 0, u"Region");
        b->GetSheet(0)->SetCellText(1, 0, u"Amount");
        b->GetSheet(0)->SetCellText(0, 1, u"North");
        b->GetSheet(0)->SetCellText(1, 1, u"3");
        return b;
    }();
    CSPivotDataSource source;
    if (!source.read(std::span<const BYTE>(data, size), book)) {
        if (source.ValidateE())
            std::abort();
        return 0;
    }
    if (!source.ValidateE())
        std::abort();
    (void)source.executeQuery();
    std::vector<BYTE> out;
    source.write(out);
    CSPivotDataSource again;
    if (!again.read(out, book) || again.keyFields[1] != source.keyFields[1] || again.dataFields != source.dataFields)
        std::abort();
    return 0;
}
