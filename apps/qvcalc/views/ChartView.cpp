/*
 * Shows, activates and prints the chart of a chart sheet. Activating a sheet creates the graphics
 * wrapper and command handler on first need, publishes the sheet's stub to the view's context and
 * takes the chart's interfaces from it; sizing sets the page in points and refits the chart.
 * Screen and paper share one drawing routine that maps a page to a device rectangle. An in-place
 * activation has to be closed before the chart is released, because closing goes through the
 * pointer that the release clears.
 */
#include "apps/qvcalc/views/ChartView.h"
#include "apps/qvcalc/views/DrawingUtilities.h"

#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/FontHandler.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/GridView.h"
#include "apps/qvcalc/views/HeaderFooter.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/gfx/OldGfx.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvow/zoo/OleObject.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/Wnd.h"
#include "platform/win/WinBase.h"
#include "platform/user/Clipboard.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/qvtool/commandbars/CommandBars.h"

#include <algorithm>

using namespace qvo;
using DblRect = chartsheet::DRect;

namespace {

// What the chart's OLE part and its in-place activation read from the view's context: the host
// view, its window and the module's instance.
constexpr LONG key_host_view = 0x8050;
constexpr LONG key_host_window = 0x8051;
constexpr LONG key_instance = 0x8052;
constexpr UINT kCmdCloseObject = 37000;
constexpr LPARAM kHintEndInPlace = 24;

qvo::DRect ToQvo(const DblRect& r) { return qvo::DRect{r.left, r.top, r.right, r.bottom}; }
DblRect FromQvo(const qvo::DRect& r) { return DblRect{r.x0, r.y0, r.x1, r.y1}; }

CView* HostView(HWND window)
{
    // FromHandlePermanent finds only windows with a lasting MFC object, so no temporary wrapper
    // ends up stored in the context or the frame data. A null window gives null.
    return window ? dynamic_cast<CView*>(CWnd::FromHandlePermanent(window)) : nullptr;
}

} // namespace

CSChartView::CSChartView() = default;

bool CSChartView::ShowsSheet(CSDoc& sheet)
{
    if (!sheet.IsChartSheet())
        return false;
    // Being a chart sheet is not enough: the stub must also yield a chart, otherwise there is
    // nothing to show or print.
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet);
    return stub && stub->ChartSheetChart(stub->Context());
}

CSChartView::~CSChartView()
{
    // The handler is released last because ReleaseChart still calls SetChart(nullptr) on it.
    m_gfx.reset();
    ReleaseChart();
    if (m_cmdHandler)
        m_cmdHandler->Release();
}

void CSChartView::ReleaseChart()
{
    // The handler is detached first, while the chart it was given is still alive.
    if (m_cmdHandler)
        m_cmdHandler->SetChart(nullptr);
    if (m_chart)
        m_chart->Release();
    m_chart = nullptr;
    m_pOleObject = nullptr;
    m_chartEntity.reset();
    m_chartObject.reset();
    m_shownSheet = nullptr;
}

// ---- commands ----

BOOL CSChartView::RouteCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // The chart's handler gets the first chance, so the close command below is reached only when
    // the handler declines it.
    if (m_cmdHandler && m_cmdHandler->RouteCmdMsg(id, code, extra, info))
        return TRUE;
    // MFC passes a non-null info when it merely asks who handles a command; the chart is closed
    // only on a real dispatch.
    if (code == int(CN_COMMAND) && !info && id == kCmdCloseObject) {
        CloseChart();
        return TRUE;
    }
    return FALSE;
}

BOOL CSChartView::OnCommand(UINT id) { return RouteCmdMsg(id, int(CN_COMMAND), nullptr, nullptr); }

// ---- activation ----

void CSChartView::ActivateSheet()
{
    const HWND host = GetHostWindow();
    if (!EnsureGraphics())
        return;
    if (!m_cmdHandler)
        m_cmdHandler = HANDLER_chart::Create(m_ctx, host);
    // Must come before ReleaseChart, which clears the m_pOleObject that deactivation needs.
    if (m_chartObject)
        CloseChart();
    ReleaseChart();
    CSDoc* sheet = GetActiveSheet();
    STUB_sheet* stub = sheet ? calcdraw::GetSheetStub(*sheet) : nullptr;
    if (stub) {
        stub->PublishToView(m_ctx);
        m_chartObject = stub->ChartSheetChart(m_ctx);
    }
    if (m_chartObject) {
        const TPtr<I_base_object> object = query<I_base_object>(m_chartObject);
        m_chartEntity = calcdraw::GetDrawingOleObject(object, m_ctx);
        // The query's own reference ends with this statement, so the plain pointer relies on the
        // object held by m_chartEntity. ReleaseChart therefore clears both together.
        m_pOleObject = query<zoo::ole::I_ole_object>(m_chartEntity).get();
        m_chart = calcdraw::GetDrawingChart(object, m_ctx);
        m_shownSheet = sheet;
    }
    FitChartToView();
    // Without a chart this passes null, which leaves the handler detached.
    if (m_cmdHandler)
        m_cmdHandler->SetChart(m_chart);
    if (CSFrameData* data = CSFrameData::FromWindow(host))
        data->SetSheetView(HostView(host));
}

bool CSChartView::EnsureGraphics()
{
    // An existing wrapper means the context was set up as well, so repeated calls cost nothing.
    // After a failure m_gfx stays null and the next call tries again.
    if (m_gfx)
        return true;
    CSWorkbook* wb = GetWorkbook();
    if (!wb)
        return false;
    const HWND host = GetHostWindow();
    // The context has to be derived first: the wrapper's creator is looked up in it and the values
    // below are stored at its view level.
    calcviews::GetLevel6Context(calcdraw::GetDrawingContext(*wb), m_ctx);
    if (auto* create = late_bind_as<gfx::create_old_gfx_fn>(m_ctx, names::shared_create_old_gfx))
        m_gfx = create(m_ctx);
    if (!m_gfx)
        return false;
    m_ctx.put_value_at<void*>(ctx::level_view, key_host_view, static_cast<void*>(HostView(host)));
    m_ctx.put_value_at<void*>(ctx::level_view, key_host_window, static_cast<void*>(host));
    m_ctx.put_value_at<void*>(ctx::level_view, key_instance, static_cast<void*>(AfxGetInstanceHandle()));
    return true;
}

void CSChartView::OnUpdate(CSBaseView*, LPARAM hint, const void*)
{
    if (hint == kHintEndInPlace)
        CloseChart();
}

void CSChartView::CloseChart()
{
    // Does nothing without an OLE object, so callers need not check whether a chart is shown or
    // active.
    if (m_pOleObject)
        m_pOleObject->deactivate(m_ctx);
}

void CSChartView::DeactivateSheet()
{
    CloseChart();
    ReleaseChart();
    const HWND host = GetHostWindow();
    // The frame's entry is cleared only while it still names this view, so that a view registered
    // since then is kept.
    if (CSFrameData* data = CSFrameData::FromWindow(host); data && host && data->GetSheetView() == HostView(host))
        data->SetSheetView(nullptr);
}

void CSChartView::OnDestroy()
{
    const HWND host = GetHostWindow();
    if (CSFrameData* data = CSFrameData::FromWindow(host); data && host && data->GetSheetView() == HostView(host))
        data->SetSheetView(nullptr);
    // Only the activation ends here; the chart's references stay until the destructor releases
    // them.
    CloseChart();
}

// ---- geometry ----

DblRect CSChartView::ChartRectForTesting() const
{
    TPtr<I_anchor> anchor = query<I_anchor>(m_chartObject);
    return anchor ? FromQvo(anchor->get_rect(m_ctx)) : DblRect{};
}

void CSChartView::FitChartToView()
{
    TPtr<I_anchor> anchor = query<I_anchor>(m_chartObject);
    if (!anchor)
        return;
    const DblRect now = FromQvo(anchor->get_rect(m_ctx));
    const DblRect fitted = chartsheet::FitChartToPage(m_rcPage, now);
    // Exact comparison works because FitChartToPage returns the very same rectangle when the chart
    // is close enough, so the anchor is written only for a real change.
    if (!(fitted == now))
        anchor->set_rect(m_ctx, fitted.left, fitted.top, fitted.right, fitted.bottom);
}

void CSChartView::OnSize(UINT, int cx, int cy)
{
    // An active chart was placed by a rectangle computed from the old client size, so it is closed
    // before the size changes.
    CloseChart();
    // The view rectangle is in pixels and the page in points: a 960 by 480 client area gives a 720
    // by 360 page, on which a refitted chart measures 648 by 324.
    m_rcView = DblRect{0, 0, double(cx), double(cy)};
    m_rcPage = chartsheet::PageOfWindow(cx, cy);
    FitChartToView();
}

// ---- drawing ----

void CSChartView::OnDraw(HDC dc) { DrawChart(dc, m_ctx, m_chartObject, m_printing ? m_rcPrint : m_rcView, m_rcPage); }

void CSChartView::DrawChart(HDC dc, const ctx::c_ctx& context, const TPtr<I_the_object>& chart, const DblRect& device,
                            const DblRect& page)
{
    TPtr<I_render> render = query<I_render>(chart);
    if (!render || !m_gfx || !dc)
        return;
    m_gfx->bind_target(c_variant::make<void*>(static_cast<void*>(dc)));
    // The wrapper takes the device rectangle first, then the page it shows.
    m_gfx->set_mapping(ToQvo(device), ToQvo(page));
    // The wrapper and the device context are put into a context made for this call, not into the
    // one passed in, since the device context is valid only while its caller keeps it.
    ctx::c_ctx call = ctx::c_ctx::method(context);
    call.put_entity(ctx::keys::old_gfx, m_gfx);
    call.put_value<void*>(ctx::keys::device_context, static_cast<void*>(dc));
    render->render(call);
    // The wrapper lets go of the device context, which its caller frees.
    m_gfx->bind_target(c_variant::make<void*>(reinterpret_cast<void*>(INT_PTR{-1})));
}

// ---- mouse ----

void CSChartView::OnLButtonDown(UINT, int, int) { CloseChart(); }

void CSChartView::OnLButtonDblClk(UINT, int, int)
{
    if (!m_pOleObject)
        return;
    // In pixels this is where a refitted chart appears: a 1000 by 500 view gives (50, 25, 950,
    // 475).
    const DblRect r = chartsheet::ScaleRectAboutCentre(m_rcView, 0.9);
    m_pOleObject->activate(m_ctx, static_cast<void*>(HostView(GetHostWindow())), ToQvo(r));
}

void CSChartView::OnRButtonUp(UINT, int x, int y)
{
    const HWND host = GetHostWindow();
    POINT at{x, y};
    if (host)
        ::ClientToScreen(host, &at);
    OnContextMenu(host, at.x, at.y);
}

void CSChartView::OnContextMenu(HWND window, int x, int y)
{
    const HWND host = GetHostWindow();
    if (!window || window != host)
        return;
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(CSIDM_CHART_MENU), RT_MENU);
    HMENU menu = module ? ::LoadMenuW(module, MAKEINTRESOURCEW(CSIDM_CHART_MENU)) : nullptr;
    if (HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr) {
        // The choice goes to the main window, whose routing reaches this view's handler; a
        // window without a main frame (a test's) takes it itself.
        CWnd* owner = AfxGetMainWnd();
        CMenu wrapper;
        wrapper.Attach(popup);
        CXTPCommandBars::TrackPopupMenu(&wrapper, TPM_RIGHTBUTTON, x, y, owner ? owner : CWnd::FromHandle(host));
        // The popup belongs to the loaded menu. Without the detach the wrapper's destructor would
        // destroy it too, before DestroyMenu frees the whole menu.
        wrapper.Detach();
    }
    if (menu)
        ::DestroyMenu(menu);
    Invalidate(TRUE);
}

// ---- printing ----

void CSChartView::ScaleRectToDevice(HDC dc, RECT* rect)
{
    if (!dc || !rect)
        return;
    // Input is in 1/96 inch: at 600 dots per inch 96 becomes 600 and 720 becomes 4500. Each axis
    // uses its own resolution, as a printer's two may differ.
    const int dx = GetDeviceCaps(dc, LOGPIXELSX), dy = GetDeviceCaps(dc, LOGPIXELSY);
    rect->left = MulDiv(rect->left, dx, 96);
    rect->right = MulDiv(rect->right, dx, 96);
    rect->top = MulDiv(rect->top, dy, 96);
    rect->bottom = MulDiv(rect->bottom, dy, 96);
}

DblRect CSChartView::PrintRectFor(HDC printer, CSDoc& sheet, const DblRect& page)
{
    CSPageRect area;
    sheet.GetPrintableRect(area);
    RECT printable{area.left, area.top, area.right, area.bottom};
    ScaleRectToDevice(printer, &printable);
    // Only the page's proportions matter here, because it is scaled and centred to fit; the result
    // is in the printer's pixels.
    return chartsheet::FitPageToPrintable(
        page, DblRect{double(printable.left), double(printable.top), double(printable.right), double(printable.bottom)});
}

int CSChartView::BeginPrinting(HDC printer)
{
    CSDoc* sheet = GetActiveSheet();
    if (!sheet || !m_chartObject)
        return 0;
    // The rectangle is ready before m_printing switches OnDraw from the window's rectangle to this
    // one. The switch lasts until EndPrinting, so each call that returns 1 needs one; 0 means
    // nothing to print.
    m_rcPrint = PrintRectFor(printer, *sheet, m_rcPage);
    CSBaseView::BeginPrinting();
    m_printing = true;
    return 1;
}

void CSChartView::PrintPage(CDC* dc, const CSPrintJob& job)
{
    if (!dc || !dc->m_hDC)
        return;
    if (CSDoc* sheet = GetActiveSheet())
        CSPrintHeaderFooter(*sheet, GetWorkbook(), dc, job);
    OnDraw(dc->m_hDC);
}

void CSChartView::AddChartSheetPages(CSWorkbook& book, std::vector<DWORD>& pages, int scope)
{
    const int count = book.GetSheetCount();
    for (int i = 0; i < count; ++i) {
        if (!book.IsSheetInPrintScope(i, scope))
            continue;
        CSDoc* sheet = book.GetSheet(i);
        if (!sheet || !ShowsSheet(*sheet))
            continue;
        // The sheet index sits in the top byte and the page number, 1, below it: sheet 2 gives
        // 0x02000001.
        const DWORD page = 1 | DWORD(i) << 24;
        // Entries are in sheet order: the page goes before the first of a later sheet.
        auto at = std::find_if(pages.begin(), pages.end(), [i](DWORD e) { return int(e >> 24) > i; });
        // With entries for sheets 0, 1 and 3, sheet 2 goes before the entry of 3; with no later
        // sheet it goes to the end.
        pages.insert(at, page);
    }
}

void CSChartView::PrintSheetPage(CDC* dc, const CSPrintJob& job)
{
    CSDoc* sheet = GetActiveSheet();
    CSWorkbook* wb = GetWorkbook();
    // MFC can keep the attribute device context apart from the output one, as in print preview.
    // The resolution is read from the first, while drawing goes to the second.
    HDC printer = dc ? (dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC) : nullptr;
    if (!sheet || !wb || !printer || !dc->m_hDC || !ShowsSheet(*sheet) || !EnsureGraphics())
        return;
    // The printed chart is laid out at the size its file gives it (else the printable area's) and
    // scaled to the printable area: fitted in the window's page, it printed in the window's
    // shape, a band across the middle of the paper.
    CSPageRect area;
    sheet->GetPrintableRect(area);
    // The size counts only if both sides are positive. The fallback turns 1/96 inch into points,
    // so 768 becomes 576.
    const auto [fileWidth, fileHeight] = sheet->ChartPageSize();
    const bool given = fileWidth > 0 && fileHeight > 0;
    const DblRect printed{0, 0, given ? fileWidth : (area.right - area.left) * 72.0 / 96.0,
                          given ? fileHeight : (area.bottom - area.top) * 72.0 / 96.0};
    const bool fills = printed.Width() > 0 && printed.Height() > 0;
    if (sheet == m_shownSheet && m_chartObject) {
        TPtr<I_anchor> anchor = query<I_anchor>(m_chartObject);
        const DblRect shown = anchor ? FromQvo(anchor->get_rect(m_ctx)) : DblRect{};
        const DblRect window = m_rcPage;
        if (anchor && fills) {
            // BeginPrinting and OnDraw both read m_rcPage, so the page and the chart's anchor must
            // change together or the mapping would not match the chart.
            m_rcPage = printed;
            anchor->set_rect(m_ctx, printed.left, printed.top, printed.right, printed.bottom);
        }
        if (BeginPrinting(printer) > 0) {
            PrintPage(dc, job);
            EndPrinting();
        }
        // Runs even when BeginPrinting returned 0; otherwise the window would go on showing the
        // chart in the paper's layout.
        if (anchor && fills) {
            m_rcPage = window;
            anchor->set_rect(m_ctx, shown.left, shown.top, shown.right, shown.bottom);
        }
        return;
    }
    // A sheet not shown: its chart under a context of its own, so the view's stays with the
    // sheet it shows. Its page is the one the chart fills at 90 %.
    const ctx::c_ctx drawing = calcdraw::GetDrawingContext(*wb);
    ctx::c_ctx context = drawing;
    calcviews::GetLevel6Context(drawing, context);
    STUB_sheet* stub = calcdraw::GetSheetStub(*sheet);
    if (!stub || !stub->PublishToView(context))
        return;
    const TPtr<I_the_object> chart = stub->ChartSheetChart(context);
    TPtr<I_anchor> anchor = query<I_anchor>(chart);
    if (!anchor)
        return;
    // Remembered so that the chart gets its own rectangle back once it has been drawn.
    const DblRect kept = FromQvo(anchor->get_rect(context));
    if (fills)
        anchor->set_rect(context, printed.left, printed.top, printed.right, printed.bottom);
    // With no usable print size the chart keeps its rectangle and the page is derived from it: a
    // 450 by 270 chart gives a 500 by 300 page around the same centre.
    const DblRect page = fills ? printed : chartsheet::ScaleRectAboutCentre(kept, 1 / 0.9);
    CSPrintHeaderFooter(*sheet, wb, dc, job);
    DrawChart(dc->m_hDC, context, chart, PrintRectFor(printer, *sheet, page), page);
    if (fills)
        anchor->set_rect(context, kept.left, kept.top, kept.right, kept.bottom);
}

void CSChartView::EndPrinting()
{
    // Without a successful BeginPrinting this does nothing, which keeps the base class's begin and
    // end calls paired.
    if (!m_printing)
        return;
    m_printing = false;
    CSBaseView::EndPrinting();
}

BOOL CSChartView::RenderData(const FORMATETC* format, STGMEDIUM* medium)
{
    // Only an enhanced metafile of the whole object, which lindex -1 stands for, is supplied;
    // other requests return FALSE and leave the medium untouched.
    if (!m_pOleObject || !format || !medium || format->lindex != -1 || format->cfFormat != CF_ENHMETAFILE)
        return FALSE;
    return m_pOleObject->render(medium) >= 0 ? TRUE : FALSE;
}
