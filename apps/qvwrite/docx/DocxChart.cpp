#include "apps/qvwrite/docx/DocxChart.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/docx/DocxPackageReader.h"
#include "apps/qvwrite/docx/DocxWps.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvom/item/ClientItem.h"
#include "libs/qvow/zoo/OleObject.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Locale.h"
#include "platform/win/Utf.h"
#include "platform/com/OleAuto.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "shared/dgxio/chart/ChartData.h"
#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/core/Scope.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/props/PropsBase.h"

#include "oxcomplex/ch_ct.h"

#include <string>
#include <vector>

namespace ch = msox::ooxml::dml::_2006::ch;

namespace ooxml {



// An empty scheme resolves every slot to black (a chart space filled with bg1 would print as a black
// box), so the scheme always holds the theme's colours, the Office theme's by default.
CWOOXMLChart::CWOOXMLChart(ch::C_CT_ChartSpace* space, xmlbind::impl::IOSCOPE* io, const docx::ThemeColorMap* theme,
                           pkgzip::Part* part, std::u16string_view face)
    : COOXMLChart(space), face(face)
{
    if (io)
        formatting = std::make_unique<dgxio::ChartPartFormatting>(
            io, part, part ? dgxio::create_images(u"/word/media/img") : dgxio::ImagesRef());
    if (formatting && !formatting->Ready())
        formatting.reset();
    if (formatting && formatting->schemes)
        docx::SetThemeColours(*formatting->schemes, *formatting->manager, theme ? *theme : docx::ThemeColorMap{});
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
    return kind == 1 ? dgxio::data_source_of_text(text) : nullptr;
}

IQVDataSource* CWOOXMLChart::data_from_values(std::span<VARIANT> values)
{
    return dgxio::data_source_of_values(values);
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
    return dgxio::series_name_literal(chart_space(), series);
}

ch::C_CT_AxDataSource* CWOOXMLChart::series_categories(IQVChartSeries* series)
{
    return dgxio::series_category_literals(chart_space(), series);
}

ch::C_CT_NumDataSource* CWOOXMLChart::series_values(IQVChartSeries* series)
{
    return dgxio::series_number_literals(chart_space(), series, 1);
}

ch::C_CT_NumDataSource* CWOOXMLChart::series_sizes(IQVChartSeries* series)
{
    return dgxio::series_number_literals(chart_space(), series, 3);
}

GFieldAnchor* ImportDocxChart(CWDocument& document, CTextBody& body, int pos, DocxPackageReader& package,
                              pkgzip::Part* part, std::u16string_view id, const DocxChartPlacement& placement,
                              const docx::ThemeColorMap& theme, std::u16string_view face,
                              std::vector<std::u16string>* leftOut)
{
    pkgzip::Part* target = nullptr;
    auto* space = static_cast<ch::C_CT_ChartSpace*>(
        package.LoadRelated(part, id, ch::C_CT_ChartSpace::k_type_id, &target));
    // "the chart /word/charts/chart1.xml", or the relationship that names no readable part
    auto named = [&]() {
        return target ? u"the chart " + std::u16string(target->name().str())
                      : u"a chart (the relationship " + std::u16string(id) + u" of " +
                            (part ? std::u16string(part->name().str()) : std::u16string(u"the document")) + u")";
    };
    auto note = [&](std::u16string line) {
        if (!line.empty() && line[0] >= u'a' && line[0] <= u'z')
            line[0] = char16_t(line[0] - u'a' + u'A');
        if (leftOut && leftOut->size() < 1000)
            leftOut->push_back(std::move(line));
    };
    auto reasons = [](const std::vector<std::string>& phrases) {
        std::string joined;
        for (const std::string& p : phrases)
            joined += (joined.empty() ? "" : "; ") + p;
        return qvwin::FromUtf8(joined);
    };
    if (!space || !space->as<ch::C_CT_ChartSpace>()) {
        note(named() + u" was left out: its part could not be read.");
        return nullptr;
    }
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
    CWOOXMLChart bridge(space, package.Scope(), &theme, target, face);
    const bool loaded = bridge.LoadChart(chart);
    chart->GetWidth(TWIPS, &width);
    chart->GetHeight(TWIPS, &height);
    chart->Release();
    if (!loaded) {
        item->destroy();
        note(named() + u" was left out: " +
             (bridge.left_out().empty() ? std::u16string(u"it holds no chart the chart server can show")
                                        : reasons(bridge.left_out())) + u".");
        return nullptr;
    }
    if (!bridge.left_out().empty())
        note(u"Part of " + named() + u" was left out: " + reasons(bridge.left_out()) + u".");
    item->set_extent_pt({width, height});
    const double w = double(width) * 254.0 / 72.0, h = double(height) * 254.0 / 72.0;
    const double x = placement.inLine ? 0.0 : placement.x, y = placement.inLine ? 0.0 : placement.y;
    qvo::TPtr<qvo::I_the_object> object = qvo::zoo::create_ole(document.context, {x, y, x + w, y + h}, item);
    // A chart's graphic frame has no outline: the chart area draws the frame its part gives, and
    // the embedded object's framed style would add a black hairline over it.
    if (qvo::TPtr<qvo::I_shape> shape = object ? object->get_shape(document.context) : qvo::TPtr<qvo::I_shape>())
        if (qvo::smart_pointer<qvo::I_attributes_wrapper> own = shape->get_attributes())
            if (qvo::smart_pointer<qvo::I_attributes_wrapper> change = own->clone()) {
                constexpr LONG kLineOn = 0x1FC;
                change->set_value(kLineOn, 0, false);
                shape->set_extra_attributes(change);
            }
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
