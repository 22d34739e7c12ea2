// The chart import over any bytes taken as the records of a chart substream (after its BOF):
// the first byte picks the record version (odd: BIFF8). Damage must end in a refusal or a
// skipped record, never a crash, a hang or an allocation beyond the input.
#include "apps/qvcalc/exchange/excel/ChartImport.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 256 * 1024)
        return 0;
    static const ExcelFormulaTables tables = [] {
        ExcelFormulaTables t;
        t.sheetNames = {u"Data", u"Other"};
        t.xtiBook = {0, 0};
        return t;
    }();
    CSChartImportInput in;
    in.biff8 = (data[0] & 1) != 0;
    in.tables = &tables;
    in.fonts = {{200, 0, 400, u"Arial"}, {240, 2, 700, u"Serif"}};
    in.palette = {0x000000FF, 0x0000FF00}; // fill colours name palette entries
    const std::span<const BYTE> records(data + 1, size - 1);
    biff::RecordWalker walker(records, 0);
    CSImportedChart chart;
    if (in.biff8)
        chartimport::ReadChartSubstream(walker, in, chart);
    else
        chartimport::SkipChartSubstream(walker);
    return 0;
}
