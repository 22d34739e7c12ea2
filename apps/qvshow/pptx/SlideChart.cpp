#include "apps/qvshow/pptx/SlideChart.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/core/Scope.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/props/PropsBase.h"

#include "oxcomplex/ch_ct.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ch = msox::ooxml::dml::_2006::ch;

namespace msoxie {

namespace {

// A data source's cells, rows outside and columns inside; empty without the source or when it
// holds no cell (or more than any chart part could carry).
std::vector<VARIANT> CellsOf(IQVDataSource* source)
{
    std::vector<VARIANT> out;
    if (!source)
        return out;
    LONG cols = 0, rows = 0;
    source->ColumnCount(&cols);
    source->RowCount(&rows);
    if (cols <= 0 || rows <= 0 || std::int64_t(cols) * rows > 1048576)
        return out;
    out.reserve(size_t(cols) * size_t(rows));
    for (LONG r = 0; r < rows; ++r)
        for (LONG c = 0; c < cols; ++c) {
            VARIANT v;
            VariantInit(&v);
            source->ValueOf(c, r, &v);
            out.push_back(v);
        }
    return out;
}

// The series' data of one kind (0 name, 1 values, 2 categories, 3 bubble sizes) as a list.
std::vector<VARIANT> SeriesData(IQVChartSeries* series, int which)
{
    IQVDataSource* source = nullptr;
    if (!series || FAILED(series->get_Data(which, &source)) || !source)
        return {};
    std::vector<VARIANT> out = CellsOf(source);
    source->Release();
    return out;
}

void Clear(std::vector<VARIANT>& values)
{
    for (VARIANT& v : values)
        VariantClear(&v);
    values.clear();
}

// Numbers are written in the "C" form whatever the user's locale ("1.5", never "1,5").
std::u16string NumberText(double d)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::u16string(buffer, r.ptr);
}

bool NumberOf(const VARIANT& v, double& out)
{
    switch (v.vt) {
    case VT_R8: out = v.dblVal; return std::isfinite(out);
    case VT_R4: out = v.fltVal; return std::isfinite(out);
    case VT_I4: out = v.lVal; return true;
    case VT_I2: out = v.iVal; return true;
    case VT_UI1: out = v.bVal; return true;
    default: return false;
    }
}

std::u16string TextOf(const VARIANT& v)
{
    if (v.vt == VT_BSTR && v.bstrVal)
        return std::u16string(v.bstrVal, SysStringLen(v.bstrVal));
    double d = 0;
    return NumberOf(v, d) ? NumberText(d) : std::u16string();
}

ch::C_CT_NumDataSource* NumbersElement(ch::C_CT_ChartSpace* space, IQVChartSeries* series, int which)
{
    std::vector<VARIANT> values = SeriesData(series, which);
    if (values.empty() || !space)
        return nullptr;
    auto* e = ch::C_CT_NumDataSource::create(space->scope());
    if (e) {
        ch::C_CT_NumData* data = e->new_numLit();
        data->new_ptCount()->set_val(xmlbind::opt_u32(std::uint32_t(values.size())));
        for (size_t i = 0; i < values.size(); ++i) {
            double d = 0;
            if (!NumberOf(values[i], d))
                continue; // an empty or text cell is a gap of the series
            ch::C_CT_NumVal* pt = data->append_pt();
            pt->set_idx(xmlbind::opt_u32(std::uint32_t(i)));
            pt->new_v()->set_value(xmlbind::opt_string(NumberText(d)));
        }
    }
    Clear(values);
    return e;
}

} // namespace

// Colours of a chart part resolve against the default scheme: the deck's theme is ours and
// fixed, so scheme colours take the scheme's defaults.
struct CPOOXMLChart::Formatting final : dgxio::AShapePropsContext {
    explicit Formatting(xmlbind::impl::IOSCOPE* io) : drawing(dgxio::create_scope(nullptr, io, dgxio::ImagesRef()))
    {
        if (!drawing || !drawing->factory())
            return;
        drawing->color_manager(manager);
        if (manager) {
            schemes = manager->CreateScheme();
            translate = dgxio::create_color_translator(manager, schemes);
        }
        top = drawing->factory()->create_top_group(drawing.get());
    }
    dgxio::color::SchemeRef scheme() override { return schemes; }
    dgxio::Theme* theme() override { return nullptr; }
    dgxio::TranslatorRef translator() override { return translate; }
    bool writes_given_only() override { return false; }

    dgxio::ScopeRef drawing;
    dgxio::color::ManagerRef manager;
    dgxio::color::SchemeRef schemes;
    dgxio::TranslatorRef translate;
    dgxio::Group* top = nullptr;
};

CPOOXMLChart::CPOOXMLChart(ch::C_CT_ChartSpace* space, xmlbind::impl::IOSCOPE* io) : COOXMLChart(space)
{
    if (io)
        m_formatting = std::make_unique<Formatting>(io);
    if (m_formatting && (!m_formatting->top || !m_formatting->manager))
        m_formatting.reset();
}

CPOOXMLChart::~CPOOXMLChart()
{
    if (m_control)
        m_control->Release();
}

dgxio::AShapePropsContext* CPOOXMLChart::shape_props_context() { return m_formatting.get(); }
dgxio::AScope* CPOOXMLChart::scope() { return m_formatting ? m_formatting->drawing.get() : nullptr; }
dgxio::Group* CPOOXMLChart::group() { return m_formatting ? m_formatting->top : nullptr; }

bool CPOOXMLChart::Import(IQVChart* chart)
{
    if (!chart)
        return false;
    chart->AddRef();
    if (m_control)
        m_control->Release();
    m_control = chart;
    if (!import_chart())
        return false;
    FillChartDataSheet(chart);
    // A chart just read is not a change of the document.
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(chart->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) && persist) {
        persist->Save(nullptr, TRUE);
        persist->Release();
    }
    return true;
}

bool CPOOXMLChart::export_chart(IQVChart* chart)
{
    if (!COOXMLChart::export_chart(chart))
        return false;
    if (!chart_space()->get_style())
        chart_space()->new_style()->set_val(xmlbind::opt_u32(2));
    return true;
}

IQVDataSource* CPOOXMLChart::data_from_text(int kind, std::u16string_view text)
{
    // Formula references of a chart part are not resolved: the part's cached values are used.
    if (kind != 1)
        return nullptr;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    IQVDataSource* source = data_from_values(std::span<VARIANT>(&v, 1));
    VariantClear(&v);
    return source;
}

IQVDataSource* CPOOXMLChart::data_from_values(std::span<VARIANT> values)
{
    IQVDataSource* source = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVDataSource, nullptr, CLSCTX_ALL, IID_IQVDataSource,
                                reinterpret_cast<void**>(&source))) ||
        !source)
        return nullptr;
    source->FreezeEvents(1);
    for (size_t i = 0; i < values.size(); ++i)
        source->SetValue(LONG(i), 0, values[i]);
    source->FreezeEvents(0);
    return source;
}

IQVChart* CPOOXMLChart::get_chart()
{
    if (!m_control)
        return nullptr;
    m_control->Type(qvColumn, qvDefault);
    m_control->AddRef();
    return m_control;
}

ch::C_CT_SerTx* CPOOXMLChart::series_text(IQVChartSeries* series)
{
    std::vector<VARIANT> values = SeriesData(series, 0);
    const std::u16string name = values.empty() ? std::u16string() : TextOf(values.front());
    Clear(values);
    if (name.empty() || !chart_space())
        return nullptr;
    auto* e = ch::C_CT_SerTx::create(chart_space()->scope());
    if (e)
        e->new_v()->set_value(xmlbind::opt_string(name));
    return e;
}

ch::C_CT_AxDataSource* CPOOXMLChart::series_categories(IQVChartSeries* series)
{
    std::vector<VARIANT> values = SeriesData(series, 2);
    if (values.empty() || !chart_space())
        return nullptr;
    auto* e = ch::C_CT_AxDataSource::create(chart_space()->scope());
    if (e) {
        ch::C_CT_StrData* data = e->new_strLit();
        data->new_ptCount()->set_val(xmlbind::opt_u32(std::uint32_t(values.size())));
        for (size_t i = 0; i < values.size(); ++i) {
            ch::C_CT_StrVal* pt = data->append_pt();
            pt->set_idx(xmlbind::opt_u32(std::uint32_t(i)));
            pt->new_v()->set_value(xmlbind::opt_string(TextOf(values[i])));
        }
    }
    Clear(values);
    return e;
}

ch::C_CT_NumDataSource* CPOOXMLChart::series_values(IQVChartSeries* series)
{
    return NumbersElement(chart_space(), series, 1);
}

ch::C_CT_NumDataSource* CPOOXMLChart::series_sizes(IQVChartSeries* series)
{
    return NumbersElement(chart_space(), series, 3);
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
    sheet->FreezeEvents(1);
    sheet->put_LabelColumns(1);
    sheet->put_LabelRows(1);
    auto write = [&](LONG column, std::vector<VARIANT>& values) {
        for (size_t k = 0; k < values.size() && k < 1048576; ++k)
            sheet->SetValue(column, LONG(k + 1), values[k]);
        Clear(values);
    };
    LONG count = 0;
    all->get_Count(&count);
    LONG column = type == qvBubble ? 0 : 1;
    for (LONG i = 0; i < count; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        IQVChartSeries* series = nullptr;
        if (FAILED(all->get_Item(index, &series)) || !series)
            continue;
        if (std::vector<VARIANT> categories = SeriesData(series, 2); !categories.empty()) {
            if (type == qvBubble)
                ++column;
            write(0, categories);
        }
        if (std::vector<VARIANT> name = SeriesData(series, 0); !name.empty()) {
            sheet->SetValue(column, 0, name.front());
            Clear(name);
        }
        if (std::vector<VARIANT> values = SeriesData(series, 1); !values.empty())
            write(column, values);
        if (std::vector<VARIANT> sizes = SeriesData(series, 3); !sizes.empty())
            write(++column, sizes);
        ++column;
        series->Release();
    }
    sheet->FreezeEvents(0);
    all->Release();
    sheet->Release();
}

} // namespace msoxie
