// CSDataSource: the spreadsheet's chart data source over cell ranges of a workbook, seen by
// the chart as a table of columns and rows (optionally transposed, with label rows and
// columns), with its ranges as text ("Sheet1!A1:C4,Sheet1!E1:E4") and its state in a stream. It
// tells the chart's sinks when a cell it reads changes.
#pragma once

#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "servers/qvchart/public/QVChart.h"

#include <string>
#include <vector>

class CCNumberFormat;
class CSCell;
struct CCRefList;
class CSWorkbook;

inline constexpr CLSID CLSID_CSDataSource = qvcom::ParseGuidLiteral("C2AFA400-DD74-4213-9BD9-342753ED69AD");
// The class id of data sources written by older versions; read as the current one.
inline constexpr CLSID CLSID_CSDataSourceOld = qvcom::ParseGuidLiteral("BE6349D5-621B-40D1-B4E6-C51BCFB81630");

namespace calcdraw {

// A new unbound source of the workbook (one reference for the caller).
IQVDataSource* CreateSheetDataSource(CSWorkbook* workbook);
// Binds the source to the range (inclusive columns and rows) of a sheet; the orientation comes
// from the range's shape and the labels from its first row and column. False for a source
// that is not a CSDataSource or a sheet index outside the workbook.
bool SetSourceRange(IQVDataSource* source, int sheet, int left, int top, int right, int bottom);
// The same over several ranges of one sheet, stacked in their order (the first range's shape
// decides the orientation); false for no range or one outside the sheet's bounds.
bool SetSourceRanges(IQVDataSource* source, int sheet, const std::vector<CSRange>& ranges);
// Binds the source to the range as the data of one series: cell i of the range (along a row or
// down a column, whatever its shape) in column i of row 0, with no labels. False as above.
bool SetSeriesRange(IQVDataSource* source, int sheet, int left, int top, int right, int bottom);
// Binds the source to the cell engine's references in the workbook (sheet-qualified ones name
// their sheet), its orientation bits kept as they are; the labels come from the first row and
// column. False for a source that is not a CSDataSource or a list naming no cells.
bool SetSourceRefList(IQVDataSource* source, const CCRefList* list, CSWorkbook* workbook);
// Numbers read as their cells show them (their number format's text) instead of as numbers: a
// chart's category labels, which its workbook's program shows as the cells do. Off at creation;
// not kept in the stream.
void SetSourceShownTexts(IQVDataSource* source, bool on);
// With shown texts on, numbers read in this format instead of their cells' own: the labels of a
// category axis whose format the chart sets rather than links to its cells. Not kept in the stream.
void SetSourceTextFormat(IQVDataSource* source, const CCNumberFormat& format);
// The number format text of the first cell the source reads (its cells' format, which a chart's
// labels linked to their source show); empty for another source or no such cell.
std::u16string SourceFirstFormat(IQVDataSource* source);
// A sheet's cell changed: every source reading it tells its sinks.
void NotifyCellChanged(CSCellContainer* sheet, CSCell* cell, int col, int row);
// Cells of the area (left <= right, top <= bottom) changed at once: every source reading any of
// them tells its sinks once.
void NotifyAreaChanged(CSCellContainer* sheet, const CSRange& area);
// The stream version the next Load reads (5 wide text, 4 ANSI text).
void SetStreamVersion(IQVDataSource* source, DWORD version);
// "Name!A1:C4"; false for anything else or a range outside the sheet's bounds.
bool ParseRangeText(std::u16string_view text, std::u16string& sheet, int& left, int& top, int& right, int& bottom);
std::u16string RangeText(std::u16string_view sheet, int left, int top, int right, int bottom);

} // namespace calcdraw
