// Charts of a DOCX: the word processor's side of the chart bridge (the chart object, data sources
// from a chart part's data, data elements from a chart's series) and the import of a chart
// graphic as an embedded chart object in the text.
#pragma once

#include "apps/qvwrite/docx/DocxConvert.h"
#include "shared/dgxio/chart/ChartBridge.h"
#include "shared/dgxio/chart/ChartData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

class CTextBody;
class CWDocument;
class DocxPackageReader;
class GFieldAnchor;
namespace pkgzip {
class Part;
}

namespace ooxml {

class CWOOXMLChart : public dgxio::COOXMLChart {
public:
    // io: the io scope the chart space lives in; the fills and lines of the chart's parts are
    // made there. Null reads and writes no formatting. Scheme colours resolve against theme (the
    // Office theme's colours where it lacks one or is null). part: the chart part read, whose
    // relationships name the pictures of its picture fills (none without it).
    // face: the theme's body font, which the chart's texts take where the part names none.
    CWOOXMLChart(msox::ooxml::dml::_2006::ch::C_CT_ChartSpace* space, xmlbind::impl::IOSCOPE* io,
                 const docx::ThemeColorMap* theme = nullptr, pkgzip::Part* part = nullptr, std::u16string_view face = {});
    ~CWOOXMLChart() override;

    // Takes the chart (one reference) and reads the part into it; false for a null chart or when
    // the part holds no chart type the chart server has.
    bool LoadChart(IQVChart* chart);
    // The bridge's export, then the default chart style 2 when the part has no style.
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
    std::u16string text_face() override { return face; }

private:
    IQVChart* chart = nullptr; // counted
    std::u16string face;       // the theme's body font
    std::unique_ptr<dgxio::ChartPartFormatting> formatting;
};

// The placement a chart graphic asks for: its size in EMU, and whether it stands in the line or
// floats with its top-left corner at x, y on the page (0.1 mm).
struct DocxChartPlacement {
    std::int64_t cx = 0, cy = 0;
    bool inLine = true;
    INT x = 0, y = 0;
};

// Loads the chart part that relationship id of part names, makes an embedded chart object of that
// size and places it at pos of body. Null when the relationship or part is missing, the part does
// not load, the chart server is not there or the part holds no chart it can show; nothing is
// placed then. The part's scheme colours take the document theme's colours, and its texts the
// theme's body font (face; empty: the chart server's) where they name none. leftOut, when given,
// gets a line for a chart that was not placed (why) and one for what of a placed chart its
// drawing cannot show.
GFieldAnchor* ImportDocxChart(CWDocument& document, CTextBody& body, int pos, DocxPackageReader& package,
                              pkgzip::Part* part, std::u16string_view id, const DocxChartPlacement& placement,
                              const docx::ThemeColorMap& theme, std::u16string_view face = {},
                              std::vector<std::u16string>* leftOut = nullptr);

// The chart of an anchored drawing object, with a reference; null when it embeds none.
IQVChart* DocxChartOf(CWDocument& document, const GFieldAnchor* anchor);

} // namespace ooxml
