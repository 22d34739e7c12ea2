#include "apps/qvwrite/docx/DocxChart.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/docx/DocxPackageReader.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvom/item/ClientItem.h"
#include "libs/qvow/zoo/OleObject.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Locale.h"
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
#include <string>
#include <vector>

namespace ch = msox::ooxml::dml::_2006::ch;

namespace ooxml {

namespace {

// Values of a data part, row by row (the second index outside); empty without the part.
std::vector<VARIANT> ValuesOf(IQVChartSeries* series, int which)
{
    std::vector<VARIANT> out;
    IQVDataSource* source = nullptr;
    if (!series || FAILED(series->get_Data(which, &source)) || !source)
        return out;
    LONG cols = 0, rows = 0;
    source->ColumnCount(&cols);
    source->RowCount(&rows);
    if (cols > 0 && rows > 0 && std::int64_t(cols) * rows <= 1048576) {
        out.reserve(size_t(cols) * size_t(rows));
        for (LONG r = 0; r < rows; ++r)
            for (LONG c = 0; c < cols; ++c) {
                VARIANT v;
                VariantInit(&v);
                source->ValueOf(c, r, &v);
                out.push_back(v);
            }
    }
    source->Release();
    return out;
}

void Clear(std::vector<VARIANT>& values)
{
    for (VARIANT& v : values)
        VariantClear(&v);
}

// Numbers are written in the "C" form whatever the user's locale.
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

template <class Data>
void FillNumbers(Data* data, const std::vector<VARIANT>& values)
{
    data->new_ptCount()->set_val(xmlbind::opt_u32(std::uint32_t(values.size())));
    for (size_t i = 0; i < values.size(); ++i) {
        double d = 0;
        if (!NumberOf(values[i], d))
            continue;
        ch::C_CT_NumVal* pt = data->append_pt();
        pt->set_idx(xmlbind::opt_u32(std::uint32_t(i)));
        pt->new_v()->set_value(xmlbind::opt_string(NumberText(d)));
    }
}

ch::C_CT_NumDataSource* NumbersElement(ch::C_CT_ChartSpace* space, IQVChartSeries* series, int which)
{
    std::vector<VARIANT> values = ValuesOf(series, which);
    if (values.empty() || !space)
        return nullptr;
    auto* e = ch::C_CT_NumDataSource::create(space->scope());
    if (e)
        FillNumbers(e->new_numLit(), values);
    Clear(values);
    return e;
}

} // namespace

// Colours of a chart part resolve against the default scheme: the document's theme is not
// consulted, so scheme colours take the scheme's defaults.
struct CWOOXMLChart::Formatting final : dgxio::AShapePropsContext {
    explicit Formatting(xmlbind::impl::IOSCOPE* io) : scope(dgxio::create_scope(nullptr, io, dgxio::ImagesRef()))
    {
        if (!scope || !scope->factory())
            return;
        scope->color_manager(manager);
        if (manager) {
            schemes = manager->CreateScheme();
            translate = dgxio::create_color_translator(manager, schemes);
        }
        top = scope->factory()->create_top_group(scope.get());
    }
    dgxio::color::SchemeRef scheme() override { return schemes; }
    dgxio::Theme* theme() override { return nullptr; }
    dgxio::TranslatorRef translator() override { return translate; }
    bool writes_given_only() override { return false; }

    dgxio::ScopeRef scope;
    dgxio::color::ManagerRef manager;
    dgxio::color::SchemeRef schemes;
    dgxio::TranslatorRef translate;
    dgxio::Group* top = nullptr;
};

CWOOXMLChart::CWOOXMLChart(ch::C_CT_ChartSpace* space, xmlbind::impl::IOSCOPE* io) : COOXMLChart(space)
{
    if (io)
        formatting = std::make_unique<Formatting>(io);
    if (formatting && (!formatting->top || !formatting->manager))
        formatting.reset();
}

CWOOXMLChart::~CWOOXMLChart()
{
    if (chart)
        chart->Release();
}

dgxio::AShapePropsContext* CWOOXMLChart::shape_props_context()
{
    return formatting.get();
}

dgxio::AScope* CWOOXMLChart::scope()
{
    return formatting ? formatting->scope.get() : nullptr;
}

dgxio::Group* CWOOXMLChart::group()
{
    return formatting ? formatting->top : nullptr;
}

bool CWOOXMLChart::LoadChart(IQVChart* c)
{
    if (c)
        c->AddRef();
    if (chart)
        chart->Release();
    chart = c;
    return chart && import_chart();
}

bool CWOOXMLChart::export_chart(IQVChart* c)
{
    if (!COOXMLChart::export_chart(c))
        return false;
    if (!chart_space()->get_style())
        chart_space()->new_style()->set_val(xmlbind::opt_u32(2));
    return true;
}

IQVDataSource* CWOOXMLChart::data_from_text(int kind, std::u16string_view text)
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

IQVDataSource* CWOOXMLChart::data_from_values(std::span<VARIANT> values)
{
    IQVDataSource* source = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVDataSource, nullptr, CLSCTX_INPROC_SERVER, IID_IQVDataSource,
                                reinterpret_cast<void**>(&source))) ||
        !source)
        return nullptr;
    source->FreezeEvents(1);
    for (size_t i = 0; i < values.size(); ++i)
        source->SetValue(LONG(i), 0, values[i]);
    source->FreezeEvents(0);
    return source;
}

IQVChart* CWOOXMLChart::get_chart()
{
    if (!chart)
        return nullptr;
    chart->Type(qvColumn, qvDefault);
    chart->AddRef();
    return chart;
}

ch::C_CT_SerTx* CWOOXMLChart::series_text(IQVChartSeries* series)
{
    std::vector<VARIANT> values = ValuesOf(series, 0);
    std::u16string name;
    for (const VARIANT& v : values)
        if (name = TextOf(v); !name.empty())
            break;
    Clear(values);
    if (name.empty() || !chart_space())
        return nullptr;
    auto* e = ch::C_CT_SerTx::create(chart_space()->scope());
    if (e)
        e->new_v()->set_value(xmlbind::opt_string(name));
    return e;
}

ch::C_CT_AxDataSource* CWOOXMLChart::series_categories(IQVChartSeries* series)
{
    std::vector<VARIANT> values = ValuesOf(series, 2);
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

ch::C_CT_NumDataSource* CWOOXMLChart::series_values(IQVChartSeries* series)
{
    return NumbersElement(chart_space(), series, 1);
}

ch::C_CT_NumDataSource* CWOOXMLChart::series_sizes(IQVChartSeries* series)
{
    return NumbersElement(chart_space(), series, 3);
}

GFieldAnchor* ImportDocxChart(CWDocument& document, CTextBody& body, int pos, DocxPackageReader& package,
                              pkgzip::Part* part, std::u16string_view id, const DocxChartPlacement& placement)
{
    pkgzip::Part* target = nullptr;
    auto* space = static_cast<ch::C_CT_ChartSpace*>(
        package.LoadRelated(part, id, ch::C_CT_ChartSpace::k_type_id, &target));
    if (!space || !space->as<ch::C_CT_ChartSpace>())
        return nullptr;
    auto* item = new qvo::zoo::ole::IMP_client_item(&document);
    IQVChart* chart = nullptr;
    if (!item->create_stored_item_embed(CLSID_QVChart, nullptr) || !item->com_object() ||
        FAILED(item->com_object()->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(&chart))) || !chart) {
        item->destroy();
        return nullptr;
    }
    // EMU: 12700 a point, 3600 a tenth of a millimetre; an absent or damaged extent takes the
    // chart's own size.
    constexpr std::int64_t kMaxEmu = 51206400; // 56 inches, the largest page
    auto clamp = [](std::int64_t v) { return v <= 0 ? std::int64_t(0) : v > kMaxEmu ? kMaxEmu : v; };
    float width = float(clamp(placement.cx)) / 12700.0f, height = float(clamp(placement.cy)) / 12700.0f;
    if (width > 0 && height > 0) {
        chart->SetWidth(TWIPS, &width);
        chart->SetHeight(TWIPS, &height);
    }
    chart->SetLocaleID(GetUserDefaultLCID());
    CWOOXMLChart bridge(space, package.Scope());
    const bool loaded = bridge.LoadChart(chart);
    chart->GetWidth(TWIPS, &width);
    chart->GetHeight(TWIPS, &height);
    chart->Release();
    if (!loaded) {
        item->destroy();
        return nullptr;
    }
    item->set_extent_pt({width, height});
    const double w = double(width) * 254.0 / 72.0, h = double(height) * 254.0 / 72.0;
    const double x = placement.inLine ? 0.0 : placement.x, y = placement.inLine ? 0.0 : placement.y;
    qvo::TPtr<qvo::I_the_object> object = qvo::zoo::create_ole(document.context, {x, y, x + w, y + h}, item);
    GFieldAnchor* anchor =
        object ? wdraw::InsertDrawingObject(body, pos, qvo::query<qvo::I_entity>(object),
                                            placement.inLine ? CWPlaceHolder::InLine : CWPlaceHolder::FloatingWrapped)
               : nullptr;
    if (!anchor && !object)
        item->destroy();
    return anchor;
}

IQVChart* DocxChartOf(CWDocument& document, const GFieldAnchor* anchor)
{
    if (!anchor || !anchor->impl)
        return nullptr;
    qvo::TPtr<qvo::I_the_object> shell = qvo::query<qvo::I_the_object>(anchor->impl->object());
    qvo::TPtr<qvo::zoo::ole::I_ole_object> ole =
        shell ? qvo::query<qvo::zoo::ole::I_ole_object>(shell->find_decorator(document.context, u"ole"))
              : qvo::TPtr<qvo::zoo::ole::I_ole_object>();
    IOleObject* com = ole ? ole->get_com_object() : nullptr;
    IQVChart* chart = nullptr;
    if (!com || FAILED(com->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(&chart))))
        return nullptr;
    return chart;
}

} // namespace ooxml
