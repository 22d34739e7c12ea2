// Charts on slides: the presentation's side of the chart bridge (data sources from a chart part's
// data, data elements from a chart's series, the chart's data sheet filled after a read).
#pragma once

#include "shared/dgxio/chart/ChartBridge.h"
#include "shared/dgxio/chart/ChartData.h"
#include "support/xmlbind/Forward.h"

#include <memory>
#include <string>

namespace msoxie {

class PartColours;

class CPOOXMLChart : public dgxio::COOXMLChart {
public:
    // io: the io scope the chart space lives in; the fills and lines of the chart's parts pass
    // through a drawing scope made on it. Null reads and writes no formatting. colours: the
    // deck's theme through the slide's map, which the part's scheme colours name (null: the
    // default scheme).
    // face: the theme's body font, which the chart's texts take where the part names none
    // (empty: the chart server's).
    CPOOXMLChart(msox::ooxml::dml::_2006::ch::C_CT_ChartSpace* space, xmlbind::impl::IOSCOPE* io,
                 const PartColours* colours = nullptr, std::u16string face = {}, pkgzip::Part* part = nullptr,
                 std::u16string imagePrefix = {});
    ~CPOOXMLChart() override;

    // Keeps the chart (one reference), reads the part into it (the theme's accents are the
    // scheme's, from colours), fills its data sheet from the series and leaves it unmodified. False for a null chart or a part with no chart type the
    // chart server has; the chart is then left as the part made it.
    bool Import(IQVChart* chart);
    // The bridge's export, then the default chart style 2 when the part has none.
    bool export_chart(IQVChart* chart) override;

protected:
    IQVDataSource* data_from_text(int kind, std::u16string_view text) override;
    IQVDataSource* data_from_values(std::span<VARIANT> values) override;
    IQVChart* get_chart() override;
    msox::ooxml::dml::_2006::ch::C_CT_SerTx* series_text(IQVChartSeries* series) override;
    msox::ooxml::dml::_2006::ch::C_CT_AxDataSource* series_categories(IQVChartSeries* series) override;
    msox::ooxml::dml::_2006::ch::C_CT_NumDataSource* series_values(IQVChartSeries* series) override;
    msox::ooxml::dml::_2006::ch::C_CT_NumDataSource* series_sizes(IQVChartSeries* series) override;
    dgxio::AShapePropsContext* shape_props_context() override;
    dgxio::AScope* scope() override;
    dgxio::Group* group() override;
    std::u16string text_face() override { return m_face; }
    bool theme_fill(IAttributeSet* set, int index, COLORREF colour) override;

private:
    std::u16string m_face;
    const PartColours* m_colours = nullptr;
    IQVChart* m_control = nullptr; // counted
    IQVChart* m_writing = nullptr; // the chart export_chart writes, borrowed while it does
    std::unique_ptr<dgxio::ChartPartFormatting> m_formatting;
};

// Writes the series of the chart into its data sheet: categories down column 0 from row 1,
// each series' name in row 0 of its column and its values below it; a bubble chart starts at
// column 0 and gives categories and bubble sizes columns of their own. Nothing without a sheet.
void FillChartDataSheet(IQVChart* chart);

} // namespace msoxie
