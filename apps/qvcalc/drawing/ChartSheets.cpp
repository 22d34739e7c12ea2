#include "apps/qvcalc/drawing/ChartSheets.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "libs/qvo/layout/ObjectCollection.h"

using namespace qvo;

namespace calcdraw {

CSDoc* NewDrawingChartSheet(CSWorkbook& workbook, std::u16string_view name, TPtr<I_base_object> object)
{
    if (!object)
        return nullptr;
    return workbook.NewChartSheet(name, [&](CSDoc& sheet) {
        STUB_sheet* stub = GetSheetStub(sheet);
        return stub && stub->AdoptChart(kChartSheetNotice, object);
    });
}

bool MoveChartToSheet(CSWorkbook& workbook, int n, std::u16string_view name)
{
    CSDoc* from = workbook.GetSheetChecked(n);
    STUB_sheet* source = from && from->IsChartSheet() ? GetSheetStub(*from) : nullptr;
    if (!source || source->Objects().count() == 0)
        return false;
    const int target = workbook.FindSheetByName(name);
    if (target == n || (target >= 0 && workbook.GetSheet(target)->IsChartSheet()))
        return false;
    const int to = workbook.FindOrMakeWorksheet(name);
    STUB_sheet* dest = to >= 0 ? GetSheetStub(*workbook.GetSheet(to)) : nullptr;
    if (!dest)
        return false;
    const TPtr<I_base_object> chart = source->Objects().at(0);
    const TPtr<I_anchor> anchor = query<I_anchor>(chart);
    const DRect rect = anchor ? anchor->get_rect(source->Context()) : DRect{0, 0, 288, 216};
    if (dest->move_in(dest->Context(), chart, rect).is_failure())
        return false;
    // The chart sheet stays one without its chart until it goes.
    workbook.DeleteSheet(workbook.GetSheetIndexOf(from));
    const int now = workbook.FindSheetByName(name);
    workbook.ActivateSheet(now);
    workbook.SetModifiedFlag();
    return true;
}

} // namespace calcdraw
