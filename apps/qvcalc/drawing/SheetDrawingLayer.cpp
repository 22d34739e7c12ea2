#include "apps/qvcalc/drawing/SheetDrawingLayer.h"

#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/GridView.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/input/Input.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/LayoutInterfaces.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/layout/SheetLayout.h"
#include "libs/qvo/layout/SignalBus.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/ToolSite.h"
#include "libs/qvow/cmd/TextFormatCommands.h"
#include "libs/qvow/input/WinDriver.h"
#include "libs/qvow/sheet/UiUnits.h"
#include "libs/qvow/text/TextFactories.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <map>
#include <memory>

using namespace qvo;

namespace {

constexpr LONG key_view_window = 0x8050;
constexpr LONG key_window_handle = 0x8051;
constexpr LONG key_instance = 0x8052;

// Gives every area the shown sheet as its root group, then lets it rebuild.
class IMP_sheet_document_layout : public O_entity_root, public I_document_layout {
public:
    result32 final_construct(TPtr<I_root_group>* root)
    {
        m_root = root;
        return ok;
    }
    result32 lay_out_area(ctx::c_ctx c, TPtr<I_layout_site>, TPtr<I_layout_area_site> area) override
    {
        if (!area || !*m_root)
            return area ? failed : ok;
        if (!same_entity(area->root_group().get(), m_root->get()))
            area->set_root_group(c, *m_root);
        area->rebuild(c);
        return ok;
    }

private:
    TPtr<I_root_group>* m_root; // the layer's member, which outlives this entity
};

} // namespace

CSSheetDrawingLayer::CSSheetDrawingLayer(CSWorkbook& workbook, HWND window)
{
    m_ctx = ctx::c_ctx::sub_of(calcdraw::GetDrawingContext(workbook), ctx::level_view);
    m_ctx.put_value_at<void*>(ctx::level_view, key_view_window, static_cast<void*>(this));
    m_ctx.put_value_at<void*>(ctx::level_view, key_window_handle, static_cast<void*>(window));
    m_ctx.put_value_at<void*>(ctx::level_view, key_instance, nullptr);
    TPtr<input::I_win_driver> driver = input::create_win_driver(m_ctx, window);
    m_driver = query<I_entity>(driver);
    TPtr<input::I_input> in = input::create_input(m_ctx, query<input::I_driver>(driver));
    tools::create_site(m_ctx, in);
    tools::switch_to_free(m_ctx);
    create_selection(m_ctx, ctx::level_view);
    m_layers = create_Layers(m_ctx);
    m_documentLayout = create_entity<I_document_layout, IMP_sheet_document_layout>(&m_root);
    m_layout = query<I_sheet_layout>(create_SheetLayout(m_ctx, m_documentLayout));
    m_ctx.put_entity_at(ctx::level_view, ctx::keys::layout_site, m_layout);
    // Window pixels per point at 100 %.
    m_ctx.put_value_at(ctx::level_view, ctx::keys::view_scale, 4.0 / 3.0);
    text::setup_renderer(m_ctx);
    // The ribbon's font commands reach the selected text objects through the view's commands;
    // they follow the selection through the view's bus.
    if (TPtr<signals::I_bus> bus = signals::create_bus(m_ctx)) {
        m_ctx.put_entity_at(ctx::level_view, ctx::keys::view_bus, bus);
        m_bus = TPtr<I_entity>(bus.get());
    }
    if (TPtr<cmd::I_entrance> entrance = cmd::setup_commands_manager(m_ctx))
        m_commands = TPtr<I_entity>(entrance.get());
    setup_cmd_format_text(m_ctx, nullptr);
}

CSSheetDrawingLayer::~CSSheetDrawingLayer()
{
    if (m_surface)
        m_surface->Release();
    if (m_layout)
        m_layout->uninstall(m_ctx);
    m_ctx = ctx::c_ctx::local();
    editNote.reset();
    hoverNote.reset();
    m_layout.reset();
    m_layers.reset();
    m_commands.reset();
    m_bus.reset();
    m_driver.reset();
    m_root.reset();
    m_sheet.reset();
}

void CSSheetDrawingLayer::ShowSheet(STUB_sheet* sheet)
{
    if (sheet == m_sheet.get())
        return;
    m_sheet = TPtr<STUB_sheet>(sheet);
    m_root = TPtr<I_root_group>(sheet ? static_cast<I_root_group*>(sheet) : nullptr);
    if (sheet)
        sheet->PublishToView(m_ctx);
    m_installed = false;
}

void CSSheetDrawingLayer::SyncLayout(const RECT& client, double zoom, double originX, double originY)
{
    if (!m_layout)
        return;
    m_layout->set_view(m_ctx, {originX, originY}, zoom,
                       {double(client.left), double(client.top), double(client.right), double(client.bottom)});
    // The layout's area exists once it has a view: only then can it take the sheet.
    if (!m_installed && m_root) {
        m_layout->install(m_ctx);
        m_installed = true;
    }
}

void CSSheetDrawingLayer::Paint(HDC dc, const RECT& clip, const calcdraw::ObjectOptions& options, bool hideNotes)
{
    if (!m_layers || !m_sheet || clip.right <= clip.left || clip.bottom <= clip.top)
        return;
    // The layer is painted on an off-screen copy of what lies under it, then copied back.
    if (!m_surface && FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_INPROC_SERVER, IID_ISurface,
                                              reinterpret_cast<void**>(&m_surface))))
        m_surface = nullptr;
    if (!m_surface)
        return;
    LONG w = 0, h = 0;
    m_surface->Width(&w);
    m_surface->Height(&h);
    // The surface grows with the window and never shrinks.
    if (w < clip.right || h < clip.bottom)
        m_surface->CreateSurface32(std::max<LONG>(w, clip.right), std::max<LONG>(h, clip.bottom));
    HDC surfaceDc = nullptr;
    if (FAILED(m_surface->GetDC(&surfaceDc)) || !surfaceDc)
        return;
    const LONG cw = clip.right - clip.left, ch = clip.bottom - clip.top;
    BitBlt(surfaceDc, clip.left, clip.top, cw, ch, dc, clip.left, clip.top, SRCCOPY);
    // The drawing pass reads these from the view's own level.
    m_ctx.put_value_at<void*>(ctx::level_view, ctx::keys::device_context, static_cast<void*>(surfaceDc));
    m_ctx.put_value_at<void*>(ctx::level_view, calcdraw::key_options, const_cast<calcdraw::ObjectOptions*>(&options));
    m_ctx.put_value_at(ctx::level_view, calcdraw::key_hide_notes, LONG{hideNotes ? 1 : 0});
    if (TPtr<I_render> r = query<I_render>(m_layers))
        r->render(m_ctx);
    if (TPtr<I_draw> d = query<I_draw>(m_layers))
        d->draw(m_ctx);
    m_ctx.container()->remove(ctx::keys::device_context);
    m_ctx.container()->remove(calcdraw::key_options);
    m_surface->ReleaseDC(surfaceDc);
    m_surface->StretchDIBits(dc, clip.left, clip.top, cw, ch, clip.left, clip.top, cw, ch);
}

bool CSSheetDrawingLayer::SwallowsCommand(UINT id) const
{
    TPtr<input::I_driver> driver = query<input::I_driver>(m_driver);
    if (!driver || (driver->modifier_flags() & 7) == 0)
        return false;
    return id != 57639 && id != 42010 && id != 57609;
}

double CSSheetDrawingLayer::SizeFromBoxText(std::u16string_view text) const
{
    std::string digits;
    for (char16_t ch : text) {
        if ((ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u',' || ch == u'-')
            digits += ch == u',' ? '.' : char(ch);
        else if (ch != u' ' && !digits.empty())
            break;
    }
    if (digits.empty())
        return 0;
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (end == digits.c_str() || !(value == value))
        return 0;
    // The box shows the user's units; the layer works in points.
    const double factor = m_ctx.get<double>(key_points_to_unit, 0.0);
    const double points = factor > 0 ? value / factor : value;
    return points < 1 ? 1 : points;
}

SIZE CSSheetDrawingLayer::SurfaceSize() const
{
    LONG w = 0, h = 0;
    if (m_surface) {
        m_surface->Width(&w);
        m_surface->Height(&h);
    }
    return SIZE{w, h};
}

namespace calcdraw {

namespace {

std::map<const CSGridView*, std::unique_ptr<CSSheetDrawingLayer>>& Layers()
{
    static std::map<const CSGridView*, std::unique_ptr<CSSheetDrawingLayer>> layers;
    return layers;
}

} // namespace

CSSheetDrawingLayer* ViewDrawingLayer(CSGridView& view)
{
    CSWorkbook* wb = view.GetWorkbook();
    if (!wb)
        return nullptr;
    auto& layers = Layers();
    auto it = layers.find(&view);
    if (it == layers.end())
        it = layers.emplace(&view, std::make_unique<CSSheetDrawingLayer>(*wb, view.GetHostWindow())).first;
    return it->second.get();
}

CSSheetDrawingLayer* SyncViewDrawings(CSGridView& view, RECT* paneRect)
{
    CSDoc* sheet = view.GetActiveSheet();
    STUB_sheet* stub = sheet ? GetSheetStub(*sheet) : nullptr;
    CSSheetDrawingLayer* layer = stub ? ViewDrawingLayer(view) : nullptr;
    if (!layer)
        return nullptr;
    layer->ShowSheet(stub);
    // The scrolling pane maps the sheet: its first visible cell and its span give the scale.
    const WORD pane = WORD((view.HasFrozenColumns() ? 1 : 0) | (view.HasFrozenRows() ? 0x100 : 0));
    const RECT cells = view.GetPaneCellRange(pane);
    const RECT px = view.RangeToClientRect(cells, pane);
    const double x0 = ColumnStart(cells.left, *sheet), x1 = ColumnStart(cells.right + 1, *sheet);
    const double y0 = RowStart(cells.top, *sheet);
    const double zoom = x1 > x0 ? double(px.right - px.left) / (x1 - x0) : 1.0;
    const RECT client = view.GetPaneRect(pane);
    layer->SyncLayout(client, zoom, px.left - x0 * zoom, px.top - y0 * zoom);
    if (paneRect)
        *paneRect = client;
    return layer;
}

void PaintViewDrawings(CSGridView& view, HDC dc, int kind)
{
    CSDoc* sheet = view.GetActiveSheet();
    STUB_sheet* stub = sheet ? FindSheetStub(*sheet) : nullptr;
    if (!stub || stub->count() == 0)
        return;
    RECT pane{};
    if (CSSheetDrawingLayer* layer = SyncViewDrawings(view, &pane))
        layer->Paint(dc, pane, ObjectOptions{}, kind != 0);
}

IQVChart* OnSelectionChanged(HWND mainFrame, TPtr<I_entity> root, const ctx::c_ctx& ctx)
{
    IQVChart* chart = root ? GetDrawingChart(query<I_base_object>(root), ctx) : nullptr;
    auto show = [&](UINT tab, bool on) {
        if (mainFrame)
            SendMessageW(mainFrame, kShowContextualTab, on ? 1 : 0, LPARAM(tab));
    };
    if (!root) {
        show(kChartFormatTab, false);
        show(kDrawingTab, false);
    } else if (chart) {
        show(kChartFormatTab, true);
        show(kDrawingTab, false);
    } else {
        show(kChartFormatTab, false);
        show(kDrawingTab, true);
    }
    return chart;
}

void OnDrawingHint(CSGridView& view, LPARAM hint)
{
    auto& layers = Layers();
    auto it = layers.find(&view);
    CSWorkbook* wb = view.GetWorkbook();
    if (hint == 7 || hint == 8) {
        if (wb && wb->DrawingSlot())
            MarkAllScenesChanged(*wb, GetDrawingContext(*wb));
        return;
    }
    if (it == layers.end())
        return;
    if (hint == 23 || hint == LPARAM(0x80000000))
        view.Invalidate(TRUE);
    else if (hint == 24)
        tools::switch_to_free(it->second->Context());
}

void ReleaseViewDrawings(CSGridView& view)
{
    Layers().erase(&view);
}

} // namespace calcdraw
