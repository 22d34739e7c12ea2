#include "servers/qvchart/canvas/CanvasHost.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/input/Input.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/LayoutInterfaces.h"
#include "libs/qvo/layout/RootGroup.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/layout/SheetLayout.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/ToolSite.h"
#include "libs/qvow/cmd/FormatCommands.h"
#include "libs/qvow/input/WinDriver.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "libs/qvow/session/Session.h"
#include "libs/qvow/sty/StyleManager.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Resource.h"
#include "servers/qvchart/control/LanguageTable.h"
#include "servers/qvchart/model/ChartAxis.h"
#include "servers/qvchart/model/ChartCategoryAxis.h"
#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartGridlines.h"
#include "servers/qvchart/model/ChartGroup.h"
#include "servers/qvchart/model/ChartLegend.h"
#include "servers/qvchart/model/ChartPlotArea.h"
#include "servers/qvchart/model/ChartTextObject.h"
#include "servers/qvchart/model/ChartValueAxis.h"
#include "servers/qvchart/public/QVChart.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <memory>

namespace qvchart {

namespace {

constexpr LONG kRtString = 6;
constexpr int kChartPie = 3, kChartDoughnut = 6;

class IMP_rsrc_resolve final : public qvo::rsrc::I_resolve {
public:
    LONG add_ref() override { return ++m_refs; }
    LONG release() override
    {
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    HMODULE resolve(const WCHAR* name, LONG type) override
    {
        HMODULE module = ServerLanguages().Current();
        if (!module)
            return nullptr;
        if (type == kRtString) {
            std::unique_ptr<WCHAR[]> buffer(new WCHAR[4096]);
            const UINT id = UINT(reinterpret_cast<UINT_PTR>(name));
            return LoadStringW(module, id, buffer.get(), 4096) != 0 ? module : nullptr;
        }
        return FindResourceW(module, name, reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(type))) ? module : nullptr;
    }

private:
    LONG m_refs = 0;
};

} // namespace

qvo::rsrc::I_resolve* create_rsrc_resolve()
{
    return new IMP_rsrc_resolve();
}

struct IMP_qvow_host::Contexts {
    qvo::ctx::c_ctx view = qvo::ctx::c_ctx::local();
    qvo::ctx::c_ctx document = qvo::ctx::c_ctx::root_at(qvo::ctx::level_document);
};

IMP_qvow_host::IMP_qvow_host() : m_contexts(new Contexts())
{
    m_contexts->view = qvo::ctx::c_ctx::sub_of(m_contexts->document, qvo::ctx::level_view);
}

IMP_qvow_host::~IMP_qvow_host()
{
    // The layout's areas hold layers and the root group: they leave the view first.
    if (m_layout)
        m_layout->uninstall(m_contexts->view);
    m_root.reset();
    m_driver.reset();
    m_layout.reset();
    m_layers.reset();
    m_contexts->document = qvo::ctx::c_ctx::local();
    m_contexts->view = qvo::ctx::c_ctx::local();
    delete m_contexts;
}

qvo::result32 IMP_qvow_host::cast(qvo::ISmartPtr& query)
{
    const LONG kind = query.interface_id();
    if (kind != qvo::iid_entity && kind != qvo::interface_id_of<qvo::I_document_layout>())
        return qvo::failed;
    return query.assign_entity(this);
}

qvo::result32 IMP_qvow_host::lay_out_area(qvo::ctx::c_ctx c, qvo::TPtr<qvo::I_layout_site>,
                                          qvo::TPtr<qvo::I_layout_area_site> area)
{
    if (!area)
        return qvo::ok;
    if (!qvo::same_entity(area->root_group().get(), m_root.get()))
        area->set_root_group(c, m_root);
    area->rebuild(c);
    return qvo::ok;
}

bool IMP_qvow_host::setup()
{
    const qvo::ctx::c_ctx& doc = m_contexts->document;
    const qvo::ctx::c_ctx& view = m_contexts->view;
    qvo::sty::setup(doc);
    qvo::setup_late_binding(doc, qvo::ctx::level_document);
    qvo::qvow_setup_late_binded_exports(doc);
    qvo::rsrc::I_mgr* strings = qvo::rsrc::setup_mgr(doc, qvo::ctx::level_document);
    qvo::rsrc::I_resolve* resolver = create_rsrc_resolve();
    if (strings)
        strings->add_resolver(resolver);
    else
        delete resolver;

    m_driver = qvo::input::create_win_driver(view, nullptr);
    qvo::TPtr<qvo::input::I_input> input = qvo::input::create_input(view, qvo::query<qvo::input::I_driver>(m_driver));
    qvo::cmd::setup_commands_manager(view);
    qvo::setup_cmd_props(view, nullptr);
    view.put_value_at(qvo::ctx::level_view, qvo::ctx::keys::view_scale, 1.0);
    qvo::tools::create_site(view, input);
    qvo::tools::switch_to_free(view);
    qvo::create_selection(view, qvo::ctx::level_view);
    m_layers = qvo::create_Layers(view);
    m_layout = qvo::query<qvo::I_chart_layout>(
        qvo::create_SheetLayout(view, qvo::TPtr<qvo::I_document_layout>(static_cast<qvo::I_document_layout*>(this))));
    if (m_layout) {
        const qvo::DRect square{0, 0, 100, 100};
        m_layout->set_area_rects(view, square, square);
        m_layout->install(view);
    }
    m_root = qvo::create_root_group(view);
    return true;
}

void IMP_qvow_host::begin_rebuild()
{
    if (m_layout)
        m_layout->uninstall(m_contexts->view);
    m_root = qvo::create_root_group(m_contexts->document);
}

void IMP_qvow_host::end_rebuild()
{
    m_contexts->view.remove(qvo::ctx::keys::hovered);
    if (m_layout)
        m_layout->install(m_contexts->view);
}

INT_PTR IMP_qvow_host::resize(SIZE extent, RECT pixels)
{
    const qvo::ctx::c_ctx& view = m_contexts->view;
    if (m_layout)
        m_layout->set_area_rects(view, {double(pixels.left), double(pixels.top), double(pixels.right), double(pixels.bottom)},
                                 {0, 0, double(extent.cx), double(extent.cy)});
    view.put_value(qvo::ctx::keys::device_context, reinterpret_cast<void*>(INT_PTR{-1}));
    qvo::TPtr<qvo::I_special_render> special = qvo::query<qvo::I_special_render>(m_layers);
    return special ? special->special_render(view) : 0;
}

void IMP_qvow_host::put_current_dc(HDC dc)
{
    m_contexts->view.put_value(qvo::ctx::keys::device_context, static_cast<void*>(dc));
}

void IMP_qvow_host::draw(HDC dc, SIZE extent, RECT bounds, bool metafile)
{
    const qvo::ctx::c_ctx& view = m_contexts->view;
    const qvo::DRect e{0, 0, double(extent.cx), double(extent.cy)};
    qvo::DRect r{double(bounds.left), double(bounds.top), double(bounds.right), double(bounds.bottom)};
    if (!metafile) {
        POINT size{bounds.right - bounds.left, bounds.bottom - bounds.top};
        DPtoLP(dc, &size, 1);
        r = {0, 0, double(size.x), double(size.y)};
    }
    // The bounds end before their right and bottom: the chart's last pixels are one short of
    // them, where its frame's right and bottom edges must lie (on the first pixel past, the
    // object's clip lost them).
    const qvo::DRect shown{r.x0, r.y0, std::max(r.x0, r.x1 - 1), std::max(r.y0, r.y1 - 1)};
    if (m_layout)
        m_layout->set_area_rects(view, shown, e);
    qvo::T_com_ptr_0<ISurface> surface;
    HDC target = dc;
    if (!metafile) {
        if (FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, 0x17, IID_ISurface, reinterpret_cast<void**>(surface.put()))) ||
            !surface)
            return;
        ++m_surfaces;
        m_lastSurface = SIZE{LONG(r.x1 - r.x0) + 1, LONG(r.y1 - r.y0) + 1};
        surface->CreateSurface32(m_lastSurface.cx, m_lastSurface.cy);
        surface->ClearSurface(0x00FFFFFF);
        target = nullptr;
        surface->GetDC(&target);
    }
    put_current_dc(target);
    if (qvo::TPtr<qvo::I_render> render = qvo::query<qvo::I_render>(m_layers))
        render->render(view);
    if (!metafile) {
        if (qvo::TPtr<qvo::I_draw> drawer = qvo::query<qvo::I_draw>(m_layers))
            drawer->draw(view);
        surface->ReleaseDC(target);
        surface->StretchDIBits(dc, bounds.left, bounds.top, LONG(r.x1), LONG(r.y1), 0, 0, LONG(r.x1 - r.x0),
                               LONG(r.y1 - r.y0));
    }
}

bool IMP_qvow_host::add_part_object(IDrawing* drawing, const chart_part_path* path)
{
    if (!drawing)
        return false;
    qvo::TPtr<qvo::I_the_object> object =
        create_chart_object(m_contexts->document, static_cast<IUnknown*>(drawing), path);
    // The root group refuses an empty object; the part is then missing from the scene.
    if (m_root)
        m_root->insert(m_contexts->document, qvo::query<qvo::I_base_object>(object), -1);
    return true;
}

bool IMP_qvow_host::add_part_drawing(IDrawing* drawing, const chart_part_path* path, int first)
{
    if (!drawing)
        return false;
    qvo::T_com_ptr_0<IDrawingGroup> group;
    if (FAILED(group.query_from(drawing)) || !group)
        return add_part_object(drawing, path);
    INT count = 0;
    group->Count(&count);
    for (INT i = first; i < count; ++i) {
        qvo::T_com_ptr_0<IDrawing> member;
        if (SUCCEEDED(group->Get(i, member.put())) && member)
            add_part_object(member.get(), path);
    }
    return true;
}

bool IMP_qvow_host::add_root_group(IDrawing* drawing)
{
    const chart_part_path path{nullptr, u"root group"};
    return add_part_drawing(drawing, &path, 0);
}

bool IMP_qvow_host::add_plot_area(CChartPlotArea& plot)
{
    const chart_part_path p{nullptr, u"plot area"};
    add_part_drawing(plot.Drawing(), &p, 0);
    const int type = plot.Chart() ? plot.Chart()->ChartType() : 0;
    if (type != kChartPie && type != kChartDoughnut) {
        CChartAxis* axes[3] = {plot.CategoryAxis(), plot.ValueAxis(), plot.ShownSecondaryAxis()};
        const chart_part_path a{&p, u"axes"};
        for (CChartAxis* axis : axes)
            if (axis)
                add_part_drawing(axis->Drawing(), &a, 0);
        const chart_part_path g{&a, u"gridlines"};
        for (CChartAxis* axis : axes) {
            if (!axis)
                continue;
            if (axis->MajorGridlines())
                add_part_drawing(axis->MajorGridlines()->Drawing(), &g, 0);
            if (axis->MinorGridlines())
                add_part_drawing(axis->MinorGridlines()->Drawing(), &g, 0);
        }
        const chart_part_path l{&a, u"axeslabels"};
        for (CChartAxis* axis : axes)
            if (axis)
                add_part_list(axis->Labels(), &l);
    }
    const chart_part_path s{&p, u"groups"};
    for (CChartGroup* series : plot.SeriesList()) {
        add_part_drawing(series->Drawing(), &s, 0);
        if (series->MarkerDrawing())
            add_part_drawing(series->MarkerDrawing(), &s, 0);
        if (type == kChartPie)
            break;
    }
    // Over every series, so that none covers another's labels.
    const chart_part_path v{&p, u"valuelabels"};
    for (CChartGroup* series : plot.SeriesList())
        if (series->Visible())
            add_part_list(series->ValueLabelList(), &v);
    return true;
}

bool IMP_qvow_host::add_legend(CChartLegend& legend)
{
    const chart_part_path path{nullptr, u"legend"};
    add_part_drawing(legend.Drawing(), &path, 0);
    add_part_list(legend.Entries(), &path);
    return true;
}

bool IMP_qvow_host::add_title(IDrawing* drawing, const char16_t* name)
{
    const chart_part_path path{nullptr, name};
    return add_part_drawing(drawing, &path, 0);
}

qvo::ctx::c_ctx IMP_qvow_host::view_context() const
{
    return m_contexts->view;
}

qvo::ctx::c_ctx IMP_qvow_host::document_context() const
{
    return m_contexts->document;
}

qvo::TPtr<qvo::I_root_group> IMP_qvow_host::root_group() const
{
    return m_root;
}

qvo::TPtr<qvo::I_chart_layout> IMP_qvow_host::layout() const
{
    return m_layout;
}

} // namespace qvchart
