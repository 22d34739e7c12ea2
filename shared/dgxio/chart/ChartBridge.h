// The chart bridge: sets a chart object of the chart server up from a DrawingML chart part
// (`chartSpace`) and writes a chart object into one. The host program supplies the chart, the
// data sources it makes from a part's data and the data elements it makes from a series.
#pragma once

#include "shared/dgxio/Forward.h"

#include "platform/win/WinDef.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct IAttributeSet;
struct IQVChart;
struct IQVChartSeries;
struct IQVDataSource;
struct tagVARIANT;
typedef struct tagVARIANT VARIANT;
struct qvwin_locale;

namespace msox::ooxml::dml::_2006::ch {
class C_CT_ChartSpace;
class C_CT_SerTx;
class C_CT_AxDataSource;
class C_CT_NumDataSource;
class C_CT_PlotArea;
} // namespace msox::ooxml::dml::_2006::ch

namespace dgxio {

class COOXMLChart {
public:
    // space: the chart part's root being read or written; not owned, may be null (import then
    // fails and changes nothing).
    explicit COOXMLChart(msox::ooxml::dml::_2006::ch::C_CT_ChartSpace* space);
    virtual ~COOXMLChart();
    COOXMLChart(const COOXMLChart&) = delete;
    COOXMLChart& operator=(const COOXMLChart&) = delete;

    // Reads the chart space into the host's chart; true when at least one chart-type element of
    // the plot area was read. False without a chart space or a chart.
    bool import_chart();
    // What the last import met in the part that the chart cannot show, one phrase each (a radar
    // chart, categories in reverse order, points left as gaps), in the order met; empty when it
    // shows everything. The host names them as left out of its document.
    const std::vector<std::string>& left_out() const { return m_leftOut; }
    // Writes the chart into the chart space; false for a chart type outside 0 to 7 or a null chart.
    virtual bool export_chart(IQVChart* chart);

    // The chart server's tick-mark value of a schema tick mark (cross 4, in 2, none -4142, out 3).
    static LONG tick_mark_of(std::uint32_t schemaValue);

protected:
    // The axes' attributes, and through them their gridlines', inherit the plot area's: a plot
    // area drawn without its outline would take the axis lines with it. Each axis whose part
    // gives no line of its own gets its line on. Called by the import whenever the plot area's
    // line is off, and by a host that turns it off afterwards.
    static void keep_axis_lines(IQVChart* chart, const msox::ooxml::dml::_2006::ch::C_CT_PlotArea* plot);

    // kind 1: a source holding text in its first cell; kind 0: a formula of the part (null when
    // the host resolves none). The caller releases the answer.
    virtual IQVDataSource* data_from_text(int kind, std::u16string_view text) = 0;
    // A new one-row source: value i in column i, row 0. The caller releases it.
    virtual IQVDataSource* data_from_values(std::span<VARIANT> values) = 0;
    // The number format code of the cells a formula of the part names (its first cell's), which
    // labels linked to their source show; empty (the default) where the host holds no such cells
    // or they are General: the part's cached format then stands.
    virtual std::u16string source_format(std::u16string_view /*formula*/) { return {}; }
    // The chart to read into, with one reference added; null when there is none.
    virtual IQVChart* get_chart() = 0;
    // New data elements made in the chart space's scope from the series' data, or null.
    virtual msox::ooxml::dml::_2006::ch::C_CT_SerTx* series_text(IQVChartSeries* series) = 0;
    virtual msox::ooxml::dml::_2006::ch::C_CT_AxDataSource* series_categories(IQVChartSeries* series) = 0;
    virtual msox::ooxml::dml::_2006::ch::C_CT_NumDataSource* series_values(IQVChartSeries* series) = 0;
    virtual msox::ooxml::dml::_2006::ch::C_CT_NumDataSource* series_sizes(IQVChartSeries* series) = 0;
    // What fills and lines of the chart's parts pass through: the context colours resolve
    // against, the scope whose io scope holds the chart space, and the group the passing shapes
    // are made in. While any of them is null, no formatting is read or written.
    virtual AShapePropsContext* shape_props_context() { return nullptr; }
    // The host's theme colour of a scheme slot (4 to 9: accent1 to accent6) as 0x00BBGGRR, which
    // series without fill of their own take; none leaves them the chart server's palette. By
    // default the slot of the formatting context's scheme, when it holds one.
    virtual std::optional<COLORREF> theme_slot(int slot);
    virtual AScope* scope() { return nullptr; }
    virtual Group* group() { return nullptr; }
    // True where a chart area the part gives no line is framed in the chart style's line (a
    // workbook's charts); elsewhere such an area keeps the chart server's frame, none.
    virtual bool frames_chart_area() { return false; }
    // Puts the document theme's fill style `index` (1-based), its placeholder colour `colour`
    // (0x00BBGGRR), on a series' set, as a chart style fills its data points; false (nothing
    // put) where the host has no theme styles, the default.
    virtual bool theme_fill(IAttributeSet* /*set*/, int /*index*/, COLORREF /*colour*/) { return false; }
    // The face of the chart's texts where the part names none: the document theme's minor
    // (body) font, as the format's chart styles give it. Empty keeps the chart server's.
    virtual std::u16string text_face() { return {}; }

    msox::ooxml::dml::_2006::ch::C_CT_ChartSpace* chart_space() const { return m_space; }

private:
    struct Context;
    msox::ooxml::dml::_2006::ch::C_CT_ChartSpace* m_space;
    qvwin_locale* m_numbers; // the "C" locale numbers are read in
    IQVChart* m_chart = nullptr;      // the chart of the current operation, counted
    std::vector<std::string> m_leftOut;
    // Adds a phrase to left_out(), once.
    void note_left_out(std::string what);
    friend struct Context;
};

} // namespace dgxio
