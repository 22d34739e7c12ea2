// Chart sheets of the drawing layer: a sheet in front of the others whose first drawing object
// is the chart it shows, and charts moved from such a sheet onto a worksheet.
#pragma once

#include "apps/qvcalc/drawing/SheetStub.h"

#include <string_view>

class CSDoc;
class CSWorkbook;

namespace calcdraw {

// The tag of the notice a sheet adopts its chart by ("chvd").
inline constexpr DWORD kChartSheetNotice = 0x64766863;

// A new chart sheet named name, made sheet 0 and active, whose drawing layer adopts the object.
// Null, the workbook unchanged, when the name is refused, the workbook is full or the object
// cannot be adopted.
CSDoc* NewDrawingChartSheet(CSWorkbook& workbook, std::u16string_view name, qvo::TPtr<qvo::I_base_object> object);
// The chart of chart sheet n goes onto the worksheet of that name (made when missing) with its
// rectangle, the chart sheet is deleted and the worksheet made active. False, nothing changed,
// when sheet n is no chart sheet with a chart or the name is a chart sheet's or refused.
bool MoveChartToSheet(CSWorkbook& workbook, int n, std::u16string_view name);

} // namespace calcdraw
