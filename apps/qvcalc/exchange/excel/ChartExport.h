// Excel 97-2003 charts written: an embedded chart of a sheet as its chart substream (BOF to EOF)
// with its place, its series referring to the sheet's cells, the chart group of its type, the
// axes, the plot area and the legend.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct IQVChart;
class CSWorkbook;

namespace biff {
class StreamWriter;
}

// A chart's place in points and what the writer needs of the workbook: the EXTERNSHEET index of
// a sheet named in a series reference (-1 when the workbook has no such sheet).
struct CSExcelChartPlace {
    double x = 0, y = 0, width = 0, height = 0;
};

// The BAR, LINE, PIE, AREA or SCATTER record (id, data) of a chart type and subtype.
std::pair<WORD, std::vector<BYTE>> ChartTypeRecord(LONG type, LONG subType);
// A series' MARKERFORMAT data: no markers for the line charts (subtypes below 3) and the scatter
// chart of lines (subtype 1); empty for the other charts, which keep the reader's markers.
std::vector<BYTE> SeriesMarkerFormat(LONG type, LONG subType);
// The line pattern a series' LINEFORMAT carries: 5 (no line) for the scatter chart of markers
// (subtype 0), else the element's pattern.
WORD SeriesLinePattern(LONG type, LONG subType, WORD pattern);
// The AI record of one series part: kind 0 name, 1 values, 2 categories, 3 bubble sizes; the
// part's reference (a sheet area) as a 3-D token, else an empty reference.
std::vector<BYTE> SeriesReferenceRecord(BYTE kind, std::u16string_view rangeText,
                                        const std::function<int(std::u16string_view)>& xtiOfSheet);
// A font of a chart's text as the workbook's font table takes it.
struct CSExcelChartFont {
    std::u16string name = u"Arial";
    int size = 10; // points
    bool bold = false, italic = false;
    int underline = 0; // 0 none, 1 single, 2 double
    LONG colour = -1;  // RGB; -1 automatic
};
// The index in the workbook's font table of a chart font (it is added when missing).
using CSExcelChartFontIndex = std::function<WORD(const CSExcelChartFont&)>;

// The GELFRAME data of an element's fill: a shaded fill (types 4-7) from the fill colour to the
// background colour at the angle (16.16 degrees; -1: -270) with the focus (-1: none given), or
// a picture fill (types 2 and 3) of the BLIP record given; empty for any other fill.
std::vector<BYTE> FillFrameData(LONG fillType, DWORD fill, DWORD back, std::span<const BYTE> blipRecord = {},
                                LONG angle = -1, LONG focus = -1);
// The chart's substream, BOF to EOF; nothing for a null chart. Without a font index every text
// takes the workbook's first font.
void WriteChartSubstream(biff::StreamWriter& out, IQVChart* chart, const CSExcelChartPlace& place,
                         const std::function<int(std::u16string_view)>& xtiOfSheet,
                         const CSExcelChartFontIndex& fontIndex = {});
