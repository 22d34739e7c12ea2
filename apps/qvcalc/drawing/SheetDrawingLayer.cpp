#include "apps/qvcalc/drawing/SheetDrawingLayer.h"
#include "apps/qvcalc/views/DrawingUtilities.h"

#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/FontHandler.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/GridView.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvctrls/setup/LangMan.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/Arrange.h"
#include "libs/qvo/commands/Edit.h"
#include "libs/qvo/commands/Grouping.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/input/Input.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/LayoutInterfaces.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/layout/SheetLayout.h"
#include "libs/qvo/layout/SignalBus.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/ToolSite.h"
#include "libs/qvow/cmd/FormatCommands.h"
#include "libs/qvow/cmd/TextFormatCommands.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "libs/qvow/input/WinDriver.h"
#include "libs/qvow/sheet/UiUnits.h"
#include "libs/qvow/text/TextFactories.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/CommandBars.h"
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

// Objects the sheet does not draw (hidden comment notes, kinds switched off) get no tracker:
// nothing invisible can be picked.
class IMP_sheet_view_filter : public O_entity_root, public I_layout_area_view_filter {
public:
    result32 final_construct(TPtr<STUB_sheet>* sheet)
    {
        m_sheet = sheet;
        return ok;
    }
    bool filter_out(ctx::c_ctx c, TPtr<I_trackable> t) override
    {
        STUB_sheet* sheet = m_sheet->get();
        TPtr<I_base_object> object = query<I_base_object>(t);
        if (!sheet || !object)
            return false;
        calcdraw::ObjectOptions options;
        if (const auto* words = static_cast<const DWORD*>(c.get<void*>(calcdraw::key_options, nullptr))) {
            options.word0 = words[0];
            options.word1 = words[1];
        }
        return !sheet->IsObjectShown(c, object, c.get<LONG>(calcdraw::key_hide_notes, 0) != 0, options);
    }

private:
    TPtr<STUB_sheet>* m_sheet; // the layer's member, which outlives this entity
};

// Gives every area the shown sheet as its root group and the sheet's filter, then lets it
// rebuild.
class IMP_sheet_document_layout : public O_entity_root, public I_document_layout {
public:
    result32 final_construct(TPtr<I_root_group>* root, TPtr<STUB_sheet>* sheet)
    {
        m_root = root;
        m_filter = create_entity<I_layout_area_view_filter, IMP_sheet_view_filter>(sheet);
        return ok;
    }
    result32 lay_out_area(ctx::c_ctx c, TPtr<I_layout_site>, TPtr<I_layout_area_site> area) override
    {
        if (!area || !*m_root)
            return area ? failed : ok;
        if (!same_entity(area->root_group().get(), m_root->get()))
            area->set_root_group(c, *m_root);
        if (m_filter && !same_entity(area->view_filter().get(), m_filter.get()))
            area->set_view_filter(c, m_filter);
        area->rebuild(c);
        return ok;
    }

private:
    TPtr<I_root_group>* m_root; // the layer's member, which outlives this entity
    TPtr<I_layout_area_view_filter> m_filter;
};

// Hands the view bus's signals to the layer while it lives.
class IMP_layer_listener : public O_entity_root, public signals::I_listener {
public:
    result32 final_construct(CSSheetDrawingLayer* layer)
    {
        m_layer = layer;
        return ok;
    }
    result32 on_signal(ctx::c_ctx c, LONG code, LONG_PTR) override
    {
        if (m_layer)
            m_layer->OnSignal(c, code);
        return ok;
    }
    void detach() { m_layer = nullptr; }

private:
    CSSheetDrawingLayer* m_layer;
};

// The drawing commands of the layer, each with its undo name from the language library.
void RegisterDrawingCommands(const ctx::c_ctx& c)
{
    rsrc::I_mgr* strings = c.entity<rsrc::I_mgr>(rsrc::key_manager).get();
    auto name = [&](UINT id) { return strings ? strings->get_str(id) : nullptr; };
    setup_cmd_group(c, name(19113));
    setup_cmd_ungroup(c, name(19114));
    setup_cmd_align(c, name(19115));
    setup_cmd_distribute(c, name(19116));
    setup_cmd_rotate(c, name(19137));
    setup_cmd_flip(c, name(19138));
    setup_cmd_nudge(c, name(19117));
    setup_cmd_delete(c, name(19109));
    setup_cmd_format(c, name(19120));
    setup_cmd_props(c, name(19120));
    setup_cmd_z_order(c, name(19113));
    setup_cmd_shadow_nudge(c, name(19120));
    setup_cmd_rb_resize(c, name(19111));
    setup_cmd_object_defaults(c, nullptr);
    setup_cmd_change_shape(c, name(19112));
    setup_cmd_format_text(c, name(19120));
}

// The dialogs library speaks the program's active language. Its language manager drops the
// loaded library before it loads the next one, so a language whose library does not load gets
// the one that was loaded back: the dialogs keep their texts.
void SetDialogsLanguage()
{
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    if (app == nullptr)
        return;
    const UINT langId = app->GetActiveLanguageData().lcid;
    CLangMan& lang = GetLangMan();
    const bool hadLibrary = lang.resourceLibrary != nullptr;
    DWORD loadedId = 0;
    bool loadedKnown = false;
    for (const CLangMan::Language& l : lang.languages)
        if (hadLibrary && l.fileName == lang.loadedName) {
            loadedId = l.langId;
            loadedKnown = true;
            break;
        }
    if (!lang.SetLang(langId) && loadedKnown)
        (void)lang.SetLang(loadedId);
}

} // namespace

CSSheetDrawingLayer::CSSheetDrawingLayer(CSWorkbook& workbook, HWND window, CView* hostView)
{
    calcviews::GetLevel6Context(calcdraw::GetDrawingContext(workbook), m_ctx);
    // An embedded object opened for editing reads its view from here and parents to it: only
    // the window's real view object will do.
    m_ctx.put_value_at<void*>(ctx::level_view, key_view_window, static_cast<void*>(hostView));
    m_ctx.put_value_at<void*>(ctx::level_view, key_window_handle, static_cast<void*>(window));
    m_ctx.put_value_at<void*>(ctx::level_view, key_instance, static_cast<void*>(AfxGetInstanceHandle()));
    TPtr<input::I_win_driver> driver = input::create_win_driver(m_ctx, window);
    m_driver = query<I_entity>(driver);
    TPtr<input::I_input> in = input::create_input(m_ctx, query<input::I_driver>(driver));
    tools::create_site(m_ctx, in);
    tools::switch_to_free(m_ctx);
    create_selection(m_ctx, ctx::level_view);
    m_layers = create_Layers(m_ctx);
    // The tools' hit tests ask the layers manager.
    if (m_layers)
        m_ctx.put_entity_at(ctx::level_view, ctx::keys::layers_manager, m_layers);
    m_documentLayout = create_entity<I_document_layout, IMP_sheet_document_layout>(&m_root, &m_sheet);
    m_layout = query<I_sheet_layout>(create_SheetLayout(m_ctx, m_documentLayout));
    m_ctx.put_entity_at(ctx::level_view, ctx::keys::layout_site, m_layout);
    // Window pixels per point at 100 %.
    m_ctx.put_value_at(ctx::level_view, ctx::keys::view_scale, 4.0 / 3.0);
    text::setup_renderer(m_ctx);
    SetDialogsLanguage();
    // The ribbon's font commands reach the selected text objects through the view's commands;
    // they follow the selection through the view's bus.
    if (TPtr<signals::I_bus> bus = signals::create_bus(m_ctx)) {
        m_ctx.put_entity_at(ctx::level_view, ctx::keys::view_bus, bus);
        m_bus = TPtr<I_entity>(bus.get());
        m_listener = create_entity<signals::I_listener, IMP_layer_listener>(this);
        if (m_listener)
            bus->subscribe(m_ctx, m_listener);
    }
    // Changes told on the workbook's bus reach every window showing it.
    if (m_listener)
        if (TPtr<signals::I_bus> book = m_ctx.entity<signals::I_bus>(ctx::keys::document_bus)) {
            book->subscribe(m_ctx, m_listener);
            m_bookBus = TPtr<I_entity>(book.get());
        }
    if (TPtr<cmd::I_entrance> entrance = cmd::setup_commands_manager(m_ctx))
        m_commands = TPtr<I_entity>(entrance.get());
    RegisterDrawingCommands(m_ctx);
}

CSSheetDrawingLayer::~CSSheetDrawingLayer()
{
    if (m_listener) {
        static_cast<IMP_layer_listener*>(m_listener.get())->detach();
        if (TPtr<signals::I_bus> book = query<signals::I_bus>(m_bookBus))
            book->unsubscribe(m_ctx, m_listener);
        if (TPtr<signals::I_bus> bus = query<signals::I_bus>(m_bus))
            bus->unsubscribe(m_ctx, m_listener);
        m_listener.reset();
    }
    // A drawing tool still active holds the view's context; the free tool lets it go.
    tools::switch_to_free(m_ctx);
    if (m_chartHandler)
        m_chartHandler->Release();
    if (m_fontHandler)
        m_fontHandler->Release();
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
    m_bookBus.reset();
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
    m_zoom = zoom;
    m_originX = originX;
    m_originY = originY;
    m_layout->set_view(m_ctx, {originX, originY}, zoom,
                       {double(client.left), double(client.top), double(client.right), double(client.bottom)});
    // The layout's area exists once it has a view: only then can it take the sheet. Objects
    // put on or taken off the sheet since get their trackers once no tool holds the pointer.
    if (!m_root || !m_sheet)
        return;
    if (!m_installed || (m_sheet->MembershipChanges() != m_seenMembership && !HoldsPointer())) {
        m_layout->install(m_ctx);
        m_installed = true;
        m_seenMembership = m_sheet->MembershipChanges();
    }
}

void CSSheetDrawingLayer::DrawOnto(HDC dc, const RECT& clip, const calcdraw::ObjectOptions& options, bool hideNotes)
{
    const double zoom = m_zoom > 0 ? m_zoom : 1.0;
    DRect painted{(clip.left - m_originX) / zoom, (clip.top - m_originY) / zoom, (clip.right - m_originX) / zoom,
                  (clip.bottom - m_originY) / zoom};
    // The drawing pass reads these from the view's own level.
    m_ctx.put_value_at<void*>(ctx::level_view, ctx::keys::device_context, static_cast<void*>(dc));
    m_ctx.put_value_at<void*>(ctx::level_view, calcdraw::key_options, const_cast<calcdraw::ObjectOptions*>(&options));
    m_ctx.put_value_at<void*>(ctx::level_view, calcdraw::key_paint_rect, static_cast<void*>(&painted));
    m_ctx.put_value_at(ctx::level_view, calcdraw::key_hide_notes, LONG{hideNotes ? 1 : 0});
    if (TPtr<I_render> r = query<I_render>(m_layers))
        r->render(m_ctx);
    if (TPtr<I_draw> d = query<I_draw>(m_layers))
        d->draw(m_ctx);
    m_ctx.container()->remove(ctx::keys::device_context);
    m_ctx.container()->remove(calcdraw::key_options);
    m_ctx.container()->remove(calcdraw::key_paint_rect);
}

void CSSheetDrawingLayer::Paint(HDC dc, const RECT& clip, const calcdraw::ObjectOptions& options, bool hideNotes)
{
    if (!m_layers || !m_sheet || clip.right <= clip.left || clip.bottom <= clip.top)
        return;
    // Neither a metafile nor a printer can be read back: the objects go onto it as they are
    // drawn (a copy of a printer's page would come back blank over the cells). A scaled DC (a
    // printed page in the print preview) is not in the surface's pixels either.
    if (const DWORD type = GetObjectType(dc); type == OBJ_ENHMETADC || type == OBJ_METADC ||
                                              GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER ||
                                              GetMapMode(dc) != MM_TEXT) {
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
        DrawOnto(dc, clip, options, hideNotes);
        RestoreDC(dc, saved);
        return;
    }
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
    DrawOnto(surfaceDc, clip, options, hideNotes);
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

bool CSSheetDrawingLayer::RouteWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    TPtr<input::I_win_driver> driver = query<input::I_win_driver>(m_driver);
    if (!routeInput || !driver || !m_sheet)
        return false;
    return driver->on_message(m_ctx, message, wParam, lParam) == result32{input::message_consumed};
}

void CSSheetDrawingLayer::RefreshAfterStep()
{
    if (TPtr<cmd::I_entrance> entrance = query<cmd::I_entrance>(m_commands))
        entrance->broadcast_change(m_ctx);
    if (m_layout && m_installed && !HoldsPointer()) {
        m_layout->install(m_ctx);
        if (m_sheet)
            m_seenMembership = m_sheet->MembershipChanges();
    }
}

void CSSheetDrawingLayer::RelayOut()
{
    if (m_layout && m_installed && !HoldsPointer()) {
        m_layout->install(m_ctx);
        if (m_sheet)
            m_seenMembership = m_sheet->MembershipChanges();
    }
}

bool CSSheetDrawingLayer::HoldsPointer() const
{
    TPtr<input::I_driver> driver = query<input::I_driver>(m_driver);
    return driver && (driver->modifier_flags() & 7) != 0;
}

void CSSheetDrawingLayer::AttachView(CSGridView* view)
{
    if (m_view == view)
        return;
    m_view = view;
    if (!view || m_fontHandler)
        return;
    m_fontHandler = HANDLER_font::Create(view->GetHostWindow(), m_ctx);
    m_chartHandler = HANDLER_chart::Create(m_ctx, view->GetHostWindow());
}

bool CSSheetDrawingLayer::RouteHandlers(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (m_chartHandler && m_chartHandler->RouteCmdMsg(id, code, extra, info))
        return true;
    return m_fontHandler && m_fontHandler->RouteCmdMsg(id, code, extra, info);
}

void CSSheetDrawingLayer::OnSignal(const ctx::c_ctx& c, LONG code)
{
    switch (code) {
    case signals::code_view_change:
        if (m_view)
            m_view->Invalidate(TRUE);
        break;
    case signals::code_doc_change_objects_pose:
        if (m_view) {
            calcdraw::SyncViewDrawings(*m_view);
            if (m_layout && !HoldsPointer())
                m_layout->install(m_ctx);
            m_view->Invalidate(TRUE);
        }
        break;
    case signals::code_show_context_menu:
        calcdraw::ShowObjectContextMenu(*this);
        break;
    case signals::code_change_sel_root: {
        CWnd* main = AfxGetMainWnd();
        IQVChart* chart = calcdraw::OnSelectionChanged(main ? main->m_hWnd : nullptr,
                                                       c.entity<I_entity>(ctx::keys::signal_arg), m_ctx);
        if (m_chartHandler)
            m_chartHandler->SetChart(chart);
        if (chart)
            chart->Release();
        if (m_view)
            m_view->Invalidate(TRUE);
        break;
    }
    default:
        break;
    }
}

SIZE CSSheetDrawingLayer::SurfaceSizeForTesting() const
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
    if (it == layers.end()) {
        it = layers.emplace(&view, std::make_unique<CSSheetDrawingLayer>(*wb, view.GetHostWindow(), view.GetHostView())).first;
        it->second->AttachView(&view);
    }
    return it->second.get();
}

CSSheetDrawingLayer* FindViewDrawingLayer(const CSGridView& view)
{
    auto& layers = Layers();
    auto it = layers.find(&view);
    return it == layers.end() ? nullptr : it->second.get();
}

CSObjectsMenu::CSObjectsMenu(CSSheetDrawingLayer& layer)
{
    const ctx::c_ctx& c = layer.Context();
    TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
    CSGridView* view = layer.View();
    if (!sel || sel->is_empty(c) || !view || !view->GetHostWindow())
        return;
    constexpr UINT kObjectsMenu = 17113, kChartMenu = 11471;
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(kObjectsMenu), RT_MENU);
    m_menu = module ? ::LoadMenuW(module, MAKEINTRESOURCEW(kObjectsMenu)) : nullptr;
    m_popup = m_menu ? ::GetSubMenu(m_menu, 0) : nullptr;
    if (!m_popup || sel->is_multiple(c))
        return;
    IQVChart* chart = GetDrawingChart(query<I_base_object>(sel->last_object(c)), c);
    if (!chart)
        return;
    chart->Release();
    HINSTANCE chartModule = AfxFindResourceHandle(MAKEINTRESOURCEW(kChartMenu), RT_MENU);
    m_chartMenu = chartModule ? ::LoadMenuW(chartModule, MAKEINTRESOURCEW(kChartMenu)) : nullptr;
    if (HMENU sub = m_chartMenu ? ::GetSubMenu(m_chartMenu, 0) : nullptr) {
        char16_t caption[1024] = {};
        ::GetMenuStringW(m_chartMenu, 0, caption, 1024, MF_BYPOSITION);
        ::InsertMenuW(m_popup, 3, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        m_chartInserted = ::InsertMenuW(m_popup, 4, MF_BYPOSITION | MF_POPUP, UINT_PTR(sub), caption) != FALSE;
    }
}

CSObjectsMenu::~CSObjectsMenu()
{
    // The chart submenu belongs to its own menu: it is taken out before either is destroyed.
    if (m_chartInserted)
        ::RemoveMenu(m_popup, 4, MF_BYPOSITION);
    if (m_chartMenu)
        ::DestroyMenu(m_chartMenu);
    if (m_menu)
        ::DestroyMenu(m_menu);
}

void ShowObjectContextMenu(CSSheetDrawingLayer& layer)
{
    CSObjectsMenu menu(layer);
    if (!menu.Popup())
        return;
    POINT at{0, 0};
    ::GetCursorPos(&at);
    // The choice goes to the view's window, which runs it on this selection.
    CMenu wrapper;
    wrapper.Attach(menu.Popup());
    layer.routeInput = false;
    CXTPCommandBars::TrackPopupMenu(&wrapper, TPM_RIGHTBUTTON, at.x, at.y, CWnd::FromHandle(layer.View()->GetHostWindow()));
    layer.routeInput = true;
    wrapper.Detach();
}

namespace {

// Lays the objects out over one pane of the view: its first visible cell and its span give
// the scale.
void SyncPane(CSGridView& view, const CSDoc& sheet, CSSheetDrawingLayer& layer, WORD pane, RECT* paneRect)
{
    const RECT cells = view.GetPaneCellRange(pane);
    const RECT px = view.RangeToClientRect(cells, pane);
    const double x0 = ColumnStart(cells.left, sheet), x1 = ColumnStart(cells.right + 1, sheet);
    const double y0 = RowStart(cells.top, sheet);
    const double zoom = x1 > x0 ? double(px.right - px.left) / (x1 - x0) : 1.0;
    const RECT client = view.GetPaneRect(pane);
    layer.SyncLayout(client, zoom, px.left - x0 * zoom, px.top - y0 * zoom);
    if (paneRect)
        *paneRect = client;
}

} // namespace

CSSheetDrawingLayer* SyncViewDrawings(CSGridView& view, RECT* paneRect)
{
    CSDoc* sheet = view.GetActiveSheet();
    STUB_sheet* stub = sheet ? GetSheetStub(*sheet) : nullptr;
    CSSheetDrawingLayer* layer = stub ? ViewDrawingLayer(view) : nullptr;
    if (!layer)
        return nullptr;
    layer->ShowSheet(stub);
    // The scrolling pane (pane 0: the frozen lines' panes are the others) maps the sheet.
    SyncPane(view, *sheet, *layer, 0, paneRect);
    return layer;
}

void PaintViewDrawings(CSGridView& view, HDC dc, int kind)
{
    CSDoc* sheet = view.GetActiveSheet();
    STUB_sheet* stub = sheet ? FindSheetStub(*sheet) : nullptr;
    if (!stub || stub->count() == 0)
        return;
    CSSheetDrawingLayer* layer = SyncViewDrawings(view, nullptr);
    if (!layer)
        return;
    // Each pane shows the objects over its own cells: the frozen lines (a printed page's
    // titles) as well as the scrolling ones. The scrolling pane keeps the layout after.
    // On a printed page an object stops at the page's last column and row, as its cells do: the
    // next page prints the rest (drawn to the pane's edge, it ran on over the margin and was
    // printed twice).
    const RECT page = kind == 1 ? view.GetPageRange() : RECT{-1, -1, -1, -1};
    const std::vector<WORD> panes = view.Panes();
    for (auto it = panes.rbegin(); it != panes.rend(); ++it) {
        RECT rect{};
        SyncPane(view, *sheet, *layer, *it, &rect);
        if (page.left >= 0) {
            RECT cells = view.GetPaneCellRange(*it);
            cells.right = std::min(cells.right, page.right);
            cells.bottom = std::min(cells.bottom, page.bottom);
            if (cells.right < cells.left || cells.bottom < cells.top)
                continue;
            const RECT onPage = view.RangeToClientRect(cells, *it);
            rect.right = std::min(rect.right, onPage.right + 1);
            rect.bottom = std::min(rect.bottom, onPage.bottom + 1);
        }
        layer->Paint(dc, rect, ObjectOptions{}, kind != 0);
    }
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
    if (hint == 23) {
        // A drawing step was undone or redone: the commands and the trackers start afresh.
        it->second->RefreshAfterStep();
        view.Invalidate(TRUE);
    } else if (hint == LPARAM(0x80000000)) {
        view.Invalidate(TRUE);
    }
    else if (hint == 24)
        tools::switch_to_free(it->second->Context());
}

void ReleaseViewDrawings(CSGridView& view)
{
    Layers().erase(&view);
}

} // namespace calcdraw
