/*
 * Connects the shared chart bridge to charts on slides, supplying the data sources, series
 * literals, formatting scope and theme colours the bridge asks for through its virtual methods.
 * Import holds the chart, lets the bridge read the part into it, copies the series to the chart's
 * data sheet and last marks it unchanged. Export lends its chart to those methods for the length
 * of the call. The colours are kept as a bare pointer and must outlive the object.
 */
#include "apps/qvshow/pptx/SlideChart.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "apps/qvshow/pptx/PartColours.h"
#include "apps/qvshow/pptx/ShapeProperties.h"
#include "servers/qvchart/public/QVChart.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "shared/dgxio/color/Scheme.h"
#include "shared/dgxio/images/Images.h"

#include "oxcomplex/ch_ct.h"
#include "oxcomplex/dml_ct.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ch = msox::ooxml::dml::_2006::ch;
namespace dml = msox::ooxml::dml::_2006::main;

namespace msoxie {



// Colours of a chart part resolve against the deck's theme through the slide's map when it is
// given, else against the default scheme.
CPOOXMLChart::CPOOXMLChart(ch::C_CT_ChartSpace* space, xmlbind::impl::IOSCOPE* io, const PartColours* colours,
                           std::u16string face, pkgzip::Part* part, std::u16string imagePrefix)
    : COOXMLChart(space), m_face(std::move(face)), m_colours(colours)
{
    // Given the part and a name for its pictures, picture fills are written as parts of their own
    // related from it.
    if (io)
        m_formatting = std::make_unique<dgxio::ChartPartFormatting>(
            io, part, part && !imagePrefix.empty() ? dgxio::create_images(std::move(imagePrefix)) : dgxio::ImagesRef());
    // Formatting that did not become ready is dropped whole, so that shape_props_context, scope
    // and group answer null just as they do without an io scope.
    if (m_formatting && !m_formatting->Ready())
        m_formatting.reset();
    // Puts the theme's colours in scheme slots 0 to 16; a slot the theme does not resolve keeps
    // what the scheme had. The low byte is red, so 0x0000FF becomes red 1.0, green 0, blue 0.
    if (m_formatting && m_formatting->schemes && colours)
        for (int slot = 0; slot <= 16; ++slot)
            if (const std::optional<ResolvedColour> c = colours->Slot(slot)) {
                const dgxio::color::RGBA rgba{float(c->rgb & 0xFF) / 255.0f, float((c->rgb >> 8) & 0xFF) / 255.0f,
                                              float((c->rgb >> 16) & 0xFF) / 255.0f, float(c->alpha)};
                m_formatting->schemes->SetValue(dgxio::color::SchemeIndex(slot), m_formatting->manager->CreateRGB(rgba));
            }
}

CPOOXMLChart::~CPOOXMLChart()
{
    // Gives back the reference Import took; there is none if Import never got a chart.
    if (m_control)
        m_control->Release();
}

dgxio::AShapePropsContext* CPOOXMLChart::shape_props_context() { return m_formatting.get(); }

bool CPOOXMLChart::theme_fill(IAttributeSet* set, int index, COLORREF colour)
{
    // An index below 1 is refused before the cast to unsigned, which would turn -1 into
    // 4294967295.
    if (!set || index < 1)
        return false;
    return ApplyThemeFill(m_colours, std::uint32_t(index), ResolvedColour{colour, 1.0},
                          [set](LONG id, LONG_PTR value) { set->SetAttribute(id, value); });
}
dgxio::AScope* CPOOXMLChart::scope() { return m_formatting ? m_formatting->scope.get() : nullptr; }
dgxio::Group* CPOOXMLChart::group() { return m_formatting ? m_formatting->top : nullptr; }

bool CPOOXMLChart::Import(IQVChart* chart)
{
    if (!chart)
        return false;
    // The new reference is taken before the old one is released, so importing the chart already
    // held cannot destroy it in between.
    chart->AddRef();
    if (m_control)
        m_control->Release();
    m_control = chart;
    // After a failed read the chart stays held, until the next Import or the destructor.
    if (!import_chart())
        return false;
    FillChartDataSheet(chart);
    // A chart just read is not a change of the document.
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(chart->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) && persist) {
        // TRUE asks the chart to clear its changed state, which is the point of the call; it
        // therefore has to come after the sheet is filled.
        persist->Save(nullptr, TRUE);
        persist->Release();
    }
    return true;
}

bool CPOOXMLChart::export_chart(IQVChart* chart)
{
    // series_categories reads this pointer while the bridge runs, so a chart can be exported
    // without having been imported. It is cleared before the result is tested, so that no borrowed
    // pointer stays behind on failure.
    m_writing = chart;
    const bool written = COOXMLChart::export_chart(chart);
    m_writing = nullptr;
    if (!written)
        return false;
    if (!chart_space()->get_style())
        chart_space()->new_style()->set_val(xmlbind::opt_u32(2));
    return true;
}

IQVDataSource* CPOOXMLChart::data_from_text(int kind, std::u16string_view text)
{
    // Formula references of a chart part are not resolved: the part's cached values are used.
    return kind == 1 ? dgxio::data_source_of_text(text) : nullptr;
}

IQVDataSource* CPOOXMLChart::data_from_values(std::span<VARIANT> values)
{
    return dgxio::data_source_of_values(values);
}

IQVChart* CPOOXMLChart::get_chart()
{
    if (!m_control)
        return nullptr;
    // The bridge starts from a plain column chart, whatever type the control had before. The added
    // reference belongs to the caller.
    m_control->Type(qvColumn, qvDefault);
    m_control->AddRef();
    return m_control;
}

ch::C_CT_SerTx* CPOOXMLChart::series_text(IQVChartSeries* series)
{
    return dgxio::series_name_literal(chart_space(), series);
}

ch::C_CT_AxDataSource* CPOOXMLChart::series_categories(IQVChartSeries* series)
{
    // Categories of several levels keep their outer levels' groups, which their axis labels.
    IQVChart* chart = m_writing ? m_writing : m_control;
    IQVChartAxis* axis = nullptr;
    // A chart without a category axis is no error: the categories are then built with a null axis.
    if (chart && (FAILED(chart->get_CategoryAxis(&axis)) || !axis))
        axis = nullptr;
    ch::C_CT_AxDataSource* out = dgxio::series_category_levels(chart_space(), series, axis);
    if (axis)
        axis->Release();
    return out;
}

// The bridge's data numbers are the ones FillChartDataSheet uses: 0 name, 1 values, 2 categories,
// 3 bubble sizes.
ch::C_CT_NumDataSource* CPOOXMLChart::series_values(IQVChartSeries* series)
{
    return dgxio::series_number_literals(chart_space(), series, 1);
}

ch::C_CT_NumDataSource* CPOOXMLChart::series_sizes(IQVChartSeries* series)
{
    return dgxio::series_number_literals(chart_space(), series, 3);
}

void FillChartDataSheet(IQVChart* chart)
{
    IQVDataSource* sheet = nullptr;
    if (!chart || FAILED(chart->get_Data(&sheet)) || !sheet)
        return;
    qvChartType type = qvColumn;
    chart->get_ChartType(&type);
    IQVChartSeriesCollection* all = nullptr;
    if (FAILED(chart->get_Series(&all)) || !all) {
        sheet->Release();
        return;
    }
    // Events are held until the matching call at the end. Nothing may return in between, or the
    // sheet would stay frozen and the references would leak.
    sheet->FreezeEvents(1);
    sheet->put_LabelColumns(1);
    sheet->put_LabelRows(1);
    // Value k goes to row k + 1, since row 0 holds the names. The lambda also clears the list,
    // values past the row limit included, so its callers do not.
    auto write = [&](LONG column, std::vector<VARIANT>& values) {
        for (size_t k = 0; k < values.size() && k < 1048576; ++k)
            sheet->SetValue(column, LONG(k + 1), values[k]);
        dgxio::clear_values(values);
    };
    LONG count = 0;
    all->get_Count(&count);
    // One column of categories (X values) for all series, the first series' that has them, as
    // the chart reads its sheet; a bubble sheet's series start after it.
    LONG column = type == qvBubble ? 0 : 1;
    // With categories, a column chart's series take columns 1, 2, 3. A bubble chart whose first
    // series has categories and sizes moves from column 0 to 1, puts that series' values in 1 and
    // its sizes in 2, and the next series' in 3 and 4.
    bool categoriesWritten = false;
    for (LONG i = 0; i < count; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        IQVChartSeries* series = nullptr;
        // A series that cannot be fetched uses up no column; the later ones close up.
        if (FAILED(all->get_Item(index, &series)) || !series)
            continue;
        if (std::vector<VARIANT> categories = dgxio::chart_series_values(series, 2); !categories.empty()) {
            if (!categoriesWritten) {
                if (type == qvBubble && column == 0)
                    ++column;
                write(0, categories);
                categoriesWritten = true;
            } else {
                // Categories not written still own their VARIANTs and have to be cleared here.
                dgxio::clear_values(categories);
            }
        }
        // A series without a name leaves its heading cell alone but still takes its column.
        if (std::vector<VARIANT> name = dgxio::chart_series_values(series, 0); !name.empty()) {
            sheet->SetValue(column, 0, name.front());
            dgxio::clear_values(name);
        }
        if (std::vector<VARIANT> values = dgxio::chart_series_values(series, 1); !values.empty())
            write(column, values);
        // Sizes go one column to the right of the values, so the column moves on here and once
        // more below.
        if (std::vector<VARIANT> sizes = dgxio::chart_series_values(series, 3); !sizes.empty())
            write(++column, sizes);
        ++column;
        series->Release();
    }
    sheet->FreezeEvents(0);
    all->Release();
    sheet->Release();
}

} // namespace msoxie
