// Excel 97-2003 charts: the records of a chart substream (a chart sheet's or an embedded
// chart's, BOF to EOF) read into a description of the chart (type and subtype from the record
// flags, series with their reference texts, title, legend and plot positions, fonts, fill
// pictures), which then becomes a chart of the chart server on the sheet. Older record
// versions only read the substream through.
#pragma once

#include "apps/qvcalc/exchange/excel/BiffRecords.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct ExcelFormulaTables;
class CSWorkbook;

// A font of the workbook's font table.
struct CSChartImportFont {
    WORD height = 200; // twips
    WORD options = 0;  // bit 1 italic
    WORD weight = 400;
    std::u16string name;
    BYTE underline = 0; // 1 single, 2 double, 0x21/0x22 accounting
};

// What the workbook reader hands the chart import.
struct CSChartImportInput {
    bool biff8 = true;
    const ExcelFormulaTables* tables = nullptr;
    std::vector<CSChartImportFont> fonts;
    std::vector<COLORREF> palette; // entries 8 and up
    // The workbook's FORMAT codes by index (null: the built-in codes only).
    const std::map<int, std::u16string>* numberFormats = nullptr;
    CSWorkbook* workbook = nullptr;
    int sheet = 0;
    // Charts already placed on this sheet (the next one goes below them).
    int placed = 0;
    // The substream is a chart sheet's: the sheet becomes a chart sheet showing the chart.
    bool chartSheet = false;
};

struct CSImportedFont {
    bool set = false;
    int size = 0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::u16string name;
    // The text's own colour (a TEXT or TICK whose colour is not automatic), apart from the rest.
    bool colourSet = false;
    COLORREF colour = 0;
};

// A position of the Pos record: the top-left mode, its two corners in the chart's 1/4000
// units (mode 2 and 5) or points.
struct CSImportedPos {
    bool set = false;
    int topLeftMode = 0, bottomRightMode = 0;
    DWORD x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One fill property of an element's GelFrame, in table order: the attribute and its value
// (colours already turned into RGB); a fill picture names its entry of the chart's pictures,
// whose image id the value becomes.
struct CSImportedFill {
    LONG id = 0;
    LONG value = 0;
    int picture = -1;
};

// The line, area and fill formats an element's records gave it.
struct CSImportedLook {
    bool lineSet = false;
    COLORREF lineColor = 0;
    int lineStyle = 0;
    int lineWeight = 0;
    bool areaSet = false;
    COLORREF areaFore = 0, areaBack = 0;
    int areaPattern = 0;
    std::vector<CSImportedFill> fills;
};

// The lines of one axis its AXISLINEFORMAT records name: the axis's own line, its major and its
// minor gridlines (each set when the file gives it; gridlines the file does not give are none).
struct CSImportedAxisLines {
    bool seen = false; // the chart has this axis (an AXIS record of the primary group)
    // walls: a 3-D chart's walls (or floor) and their fill, as the axis's line 3 gives them.
    CSImportedLook line, major, minor, walls;
    bool lineAuto = false, majorAuto = false, minorAuto = false;
};

struct CSImportedSeries {
    // Reference texts of the series' sources (empty when the record gave none); the name may
    // instead be a text.
    std::u16string nameRef, values, categories, sizes;
    std::u16string nameText;
    // The SERIESTEXT after a name's reference: the name cell's text as the file shows it.
    std::u16string shownName;
    CSImportedLook look;
    CSImportedFont font;
    // The chart group (CHARTFORMAT, in the order read) it is drawn by, from SERTOCRT.
    int group = 0;
    // Its MARKERFORMAT's marker (the chart server's styles are the record's types) and size in
    // points; -1: automatic, the chart's own by series.
    int markerStyle = -1;
    double markerSize = 0;
    // A marker that is not automatic: its border's and inside's colours, and whether the
    // record's flags show each.
    bool markerColours = false;
    COLORREF markerBorder = 0;
    bool markerBorderShown = true;
    COLORREF markerInside = 0;
    bool markerInsideShown = true;
    // An error bar or trendline of another series (SERPARENT): no series of the chart.
    bool auxiliary = false;
    // Each point's own fill colour (a DATAFORMAT of that point: its area's, else its frame's).
    std::map<int, COLORREF> pointColours;
    // What its data labels show (the chart's LabelPart bits: 1 value, 2 category, 4 series name,
    // 8 percent; 0 none), where (a ValueLabelPosition) and in which number format (the values'
    // own, empty: General); and each point's own parts and, where its text says one, its own
    // position.
    int labelParts = 0;
    int labelPosition = 0;
    std::u16string valueFormat;
    std::map<int, int> pointLabels;
    std::map<int, int> pointPlaces;
};

// A fill picture as the temporary file would hold it: the name's ending and the bytes.
struct CSImportedPicture {
    std::u16string ending;
    std::vector<BYTE> bytes;
};

struct CSImportedChart {
    int type = 0;    // 0 column, 1 bar, 2 line, 3 pie, 4 area, 5 scatter, 6 doughnut, 7 bubble
    int subType = 0; // 0 plain, 1 stacked, 2 stacked to 100 %; +3 markers (line); 3-D shapes
    bool typeSet = false;
    std::vector<CSImportedSeries> series;
    // Each chart group's kind, and whether it stands on the secondary axes (AXISPARENT 1); the
    // chart's type is the first group's.
    struct Group {
        int type = 0, subType = 0;
        bool typeSet = false, secondary = false;
    };
    std::vector<Group> groups;
    // The first bar group's gap between categories and overlap of its bars, in percent of a
    // bar's width (gap -1: no bar group).
    int barGap = -1, barOverlap = 0;
    bool hasTitle = false;
    std::u16string title;
    // The primary axes' titles (empty: none).
    std::u16string categoryAxisTitle, valueAxisTitle;
    // The title's text is automatic (none given): a chart of one series shows that series' name.
    bool autoTitle = false;
    bool hasLegend = false;
    // Where the LEGEND record docks the legend (0 bottom, 1 corner, 2 top, 3 right, 4 left, 7 not docked) and,
    // not docked, its centre in shares of the chart's width and height.
    int legendDock = 3;
    double legendCentreX = 1, legendCentreY = 0.5;
    // The chart's size in points from its CHART record (0: none given).
    double width = 0, height = 0;
    // The value axis' scale: minimum, maximum, major and minor unit, each with its automatic
    // flag (set: the chart decides).
    struct Scale {
        bool set = false;
        double value[4] = {0, 0, 0, 0};
        bool automatic[4] = {true, true, true, true};
    } valueScale;
    // The X axis's scale of a scatter or bubble chart (its category axis is a value axis).
    Scale categoryScale;
    // The secondary axis group's value axis.
    Scale secondaryScale;
    // The number format codes of the value axis's and the secondary value axis's labels (empty:
    // General, the chart's own texts).
    std::u16string valueFormat, secondaryFormat;
    // The category axis's own label format (empty: linked to the category cells, as they show).
    std::u16string categoryFormat;
    CSImportedPos legendPos, plotPos, titlePos;
    CSImportedFont titleFont, legendFont, plotFont;
    // The chart's default text font and the axes' fonts.
    CSImportedFont defaultFont, categoryAxisFont, valueAxisFont;
    CSImportedLook chartAreaLook, plotLook, titleLook, legendLook;
    // The primary category (X) and value axes' lines and gridlines.
    CSImportedAxisLines categoryLines, valueLines;
    // A PLOTAREA record came: the frame after it is the plot area's (without one the plot area
    // has neither fill nor border).
    bool hasPlotArea = false;
    // A CHART3D record came (a 3-D chart, whose walls stand where the plot area is drawn).
    bool threeD = false;
    // Every fill picture read, whether or not a fill uses it.
    std::vector<CSImportedPicture> pictures;
};

// A chart read and not yet placed, with what its reader handed it.
struct CSReadChart {
    CSChartImportInput in;
    CSImportedChart chart;
};

namespace chartimport {

// Reads the substream whose BOF the walker has just given, up to and including its EOF (the
// walker then stands behind it). Records are checked against their lengths; a damaged record
// is skipped alone. False when the stream ends before the EOF (what was read stays in `out`).
bool ReadChartSubstream(biff::RecordWalker& walker, const CSChartImportInput& in, CSImportedChart& out);
// Reads a substream through and drops it (older record versions).
bool SkipChartSubstream(biff::RecordWalker& walker);
// A chart substream of the reader: read, then placed on the input's sheet as a chart of the
// chart server (nothing is placed when the server is missing). A chart that cannot be made is
// skipped and the workbook reads on. False only when the stream ends before the chart's EOF.
// With `later`, the chart read goes there instead, to be placed by PlaceCharts.
bool ImportChart(biff::RecordWalker& walker, const CSChartImportInput& in, std::vector<CSReadChart>* later = nullptr);
// Places the charts read, in their order, and empties the list. A workbook's reader places them
// once every sheet's cells are read and calculated: a chart binds its series to cells, often of
// a later sheet, and placed before them it scaled its axes to empty cells.
void PlaceCharts(std::vector<CSReadChart>& charts);
// Tests watch the descriptions read.
void SetImportObserverForTesting(std::function<void(const CSImportedChart&)> observer);

} // namespace chartimport
