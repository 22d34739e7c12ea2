/*
 * Hosts two inner views in one MFC window, a worksheet grid and a chart sheet, and passes
 * messages, commands, drawing and drags to the one m_inner points at. SyncWithActiveSheet chooses
 * it from the workbook's active sheet and has to run again whenever that sheet may have changed
 * kind. Printing, preview and PDF export share CSPrintJob: BuildJob or PaginateJob fills its
 * pages, PrepareSheetPage selects sheet and paper, and PrintJobPage draws. Paper and PDF go
 * through RunJob, while the preview keeps its job in m_previewJob from OnSheetPreparePrinting to
 * OnSheetEndPrinting. Both routes move the active sheet while they work and put it back at the
 * end.
 */
#include "apps/qvcalc/views/SView.h"

#include "apps/qvcalc/datadlg/SheetDialogs.h"
#include "apps/qvcalc/exchange/html/HtmlExport.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/pivot/PivotFilterDropDown.h"
#include "apps/qvcalc/pivot/PivotTool.h"
#include "apps/qvcalc/printing/PrintInfo.h"
#include "apps/qvcalc/views/BaseView.h"
#include "apps/qvcalc/views/CommentTool.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "apps/qvcalc/views/NumberFormatCommands.h"
#include "apps/qvcalc/views/RichEdit.h"
#include "apps/qvcalc/views/ZoomCommands.h"
#include "apps/qvcalc/printing/PrintPreviewView.h"
#include "apps/qvcalc/printing/PrintingDialog.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/ViewerMode.h"
#include "libs/qvcore/mail/SendMail.h"
#include "libs/qvcore/view/PrintJob.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PrintHook.h"
#include "platform/mfc/Archive.h"
#include "platform/mfcui/OleDropTarget.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Splitter.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/ScrollBar.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/statusbar/StatusBarSliderPane.h"
#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Process.h"
#include "platform/win/Time.h"
#include "platform/win/WinBase.h"
#include "support/qvshare/pdf/PrintToPdf.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iterator>
#include <optional>
#include <string_view>
#include <thread>

namespace {

// The print, preview and PDF ids are answered twice, in OnCmdMsg for routed commands and under
// WM_COMMAND in OnWndMsg; a change to one switch has to be matched in the other.
constexpr UINT kCmdPrint = 57607;
constexpr UINT kCmdPrintDirect = 57608;
constexpr UINT kCmdPrintPreview = 57609;
constexpr UINT kCmdExportHtml = 37191;
constexpr UINT kIdpPreviewFailed = 61705;
constexpr UINT kIdsPrintOnPort = 61504;
constexpr UINT kIdsPrintPageNumber = 61507;
constexpr UINT kIdsPrintToFile = 61513;
constexpr UINT kPaneSave = 0xEA21; // the sheet window's id while a preview stands in its place
constexpr UINT kCmdCreatePdf = 45080;
constexpr UINT kCmdSendAsPdf = 45182;
constexpr UINT kIdsPdfDriverMissing = 23579;
constexpr UINT kIdsPdfFilter = 23496;
constexpr UINT kIdsPdfDialogTitle = 23497;
constexpr UINT kIdpFailedToStartPrint = 61702;
// Compared without regard to case with the device chosen in the print dialog; on a match
// OnFilePrint leaves the job to the PDF export.
constexpr const char16_t* kPdfPrinterName = u"Morvo Driver";

// After the first read it holds the lines to scroll for 120 wheel units, or -1 for a page at a
// time.
int g_wheelLines = 0; // 0: not read yet

// The keys a viewer may press: Page Up and Down, End, Home and the four arrows, sorted.
constexpr UINT kViewerKeys[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28};

// Null when the running application object is of another class; OnCreatePdf checks for that before
// it touches the driver.
CQVApp* App() { return dynamic_cast<CQVApp*>(AfxGetApp()); }

using qvcore::print::AskPrintFileName;
using qvcore::print::IsPrintingToPdf;
using qvcore::print::MainWindowDisabled;
using qvcore::print::WaitForFile;

} // namespace

// Goes up by one when a paper job or a PDF is finished; a cancelled or failed job leaves it alone.
int CSView::s_nJobsPrinted = 0;
// The longest time in milliseconds, 30 seconds here, that OnCreatePdf gives the written file to
// appear.
DWORD CSView::s_nPdfWaitMs = 30000;

// The message map below stays empty because OnWndMsg and OnCmdMsg are overridden and dispatch by
// hand, with the base class as the last stop.
IMPLEMENT_DYNCREATE(CSView, CQVView)

BEGIN_MESSAGE_MAP(CSView, CQVView)
END_MESSAGE_MAP()

// ---- connectors ----

HWND CSView::CSSpreadViewConnector::GetHostWindow() const { return m_host ? m_host->m_hWnd : nullptr; }
CView* CSView::CSSpreadViewConnector::GetHostView() const { return m_host; }
// The connectors ask the host at each call, so an inner view sees the document and sheet of the
// moment and not a stored copy.
CSWorkbook* CSView::CSSpreadViewConnector::GetWorkbook() const { return m_host ? m_host->GetWorkbook() : nullptr; }
CSDoc* CSView::CSSpreadViewConnector::GetActiveSheet() const
{
    CSWorkbook* wb = GetWorkbook();
    return wb ? wb->GetActiveSheet() : nullptr;
}
HWND CSView::CSOleViewConnector::GetHostWindow() const { return m_host ? m_host->m_hWnd : nullptr; }
CView* CSView::CSOleViewConnector::GetHostView() const { return m_host; }
CSWorkbook* CSView::CSOleViewConnector::GetWorkbook() const { return m_host ? m_host->GetWorkbook() : nullptr; }
CSDoc* CSView::CSOleViewConnector::GetActiveSheet() const
{
    CSWorkbook* wb = GetWorkbook();
    return wb ? wb->GetActiveSheet() : nullptr;
}

// ---- the host ----

CSView::CSView() : m_spread(this), m_ole(this), m_inner(&m_spread) {}

// Cuts the link back from a preview that is still open; the preview window itself is not destroyed
// here. OnSheetEndPrintPreview clears m_pPreview, so after a normal close there is nothing to do.
CSView::~CSView()
{
    // A preview outliving its window draws nothing more.
    if (m_pPreview != nullptr)
        m_pPreview->m_pPrintView = nullptr;
}

// Null while no document is attached or when it is of another class, so callers test the result
// before use.
CSWorkbook* CSView::GetWorkbook() const { return dynamic_cast<CSWorkbook*>(m_pDocument); }

// Brings the inner view in line with the active sheet. Going from a worksheet to a chart sheet,
// the grid gets DeactivateSheet first, then m_inner moves to m_ole, then m_ole gets ActivateSheet.
// If neither the view nor the sheet has changed, the deactivation is skipped but ActivateSheet
// still runs, so it has to bear being called again for the same sheet.
void CSView::SyncWithActiveSheet()
{
    CSWorkbook* wb = GetWorkbook();
    CSDoc* sheet = wb ? wb->GetActiveSheet() : nullptr;
    // Without an active sheet the choice falls on the grid, which keeps m_inner from ever becoming
    // null here.
    CSBaseView* next = sheet && CSChartView::ShowsSheet(*sheet) ? static_cast<CSBaseView*>(&m_ole) : &m_spread;
    // The view that showed the last sheet lets go of it before another sheet is shown.
    if (m_inner != next || sheet != m_shownSheet)
        m_inner->DeactivateSheet();
    // m_inner and m_shownSheet change together and only after the deactivation above, which still
    // needs the old view; the next call compares against both.
    m_inner = next;
    m_shownSheet = sheet;
    if (wb)
        wb->MakeFormatTablesCurrent();
    m_inner->ActivateSheet();
    ShowSheetZoom();
}

// Sends the sheet's own zoom out again unchanged. With a chart sheet or no sheet nothing is sent.
void CSView::ShowSheetZoom()
{
    // The bar and the splitter keep the zoom of the sheet shown last until this sheet's shows.
    CSWorkbook* wb = GetWorkbook();
    CSDoc* sheet = wb ? wb->GetActiveSheet() : nullptr;
    if (m_inner == &m_spread && sheet)
        sheet->ShowZoomInWindows(sheet->GetZoom());
}

// The light check after a command: it acts only when the kind of the active sheet no longer fits
// m_inner. A move from one worksheet to another passes through without effect, while a command
// that brings up a chart sheet makes the two sides of the comparison differ and leads to a full
// sync and repaint.
void CSView::FollowActiveSheet()
{
    CSWorkbook* wb = GetWorkbook();
    CSDoc* sheet = wb ? wb->GetActiveSheet() : nullptr;
    if (sheet && CSChartView::ShowsSheet(*sheet) != (m_inner == &m_ole)) {
        SyncWithActiveSheet();
        Invalidate(TRUE);
    }
}

void CSView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    CQVView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    if (m_inner)
        m_inner->OnActivateView(bActivate, pActivateView, pDeactiveView);
    // The zoom display belongs to the view being activated; a deactivation, or a call about
    // another view, must not overwrite it.
    if (bActivate && pActivateView == this)
        ShowSheetZoom();
}

void CSView::OnInitialUpdate()
{
    // A window opened for an object that stands on no sheet shows the object's own sheet.
    if (CSWorkbook* wb = GetWorkbook())
        if (const CSCntrItem* item = CSObjectView::ContainerOf(wb->GetFramingItem()); item && !item->m_onSheet)
            wb->SetActiveSheet(item->m_sheetIndex);
    // Runs after the sheet has been chosen above and before the base class does its initial
    // update, so that update meets the right inner view.
    SyncWithActiveSheet();
    // A second initial update finds m_dropTarget set and does not register again. When
    // registration is refused the object is dropped, so a later call can try once more and
    // WM_DESTROY has nothing to revoke.
    if (!m_dropTarget && m_hWnd) {
        m_dropTarget = std::make_unique<COleDropTarget>();
        if (!m_dropTarget->Register(this))
            m_dropTarget.reset();
    }
    CQVView::OnInitialUpdate();
}

// The drop target is registered for this window and not for the inner views, so the drag calls
// arrive here and go on to the view now showing.
DROPEFFECT CSView::OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    return m_inner->OnDragEnter(pDataObject, dwKeyState, point);
}

DROPEFFECT CSView::OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    return m_inner->OnDragOver(pDataObject, dwKeyState, point);
}

void CSView::OnDragLeave() { m_inner->OnDragLeave(); }

BOOL CSView::OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    return m_inner->OnDrop(pDataObject, dropEffect, point);
}

DROPEFFECT CSView::OnDragScroll(DWORD dwKeyState, CPoint point) { return m_inner->OnDragScroll(dwKeyState, point); }

// Serves callers that draw through a CDC. WM_PAINT does not come this way: OnWndMsg hands the
// inner view its HDC directly.
void CSView::OnDraw(CDC* pDC)
{
    if (pDC)
        m_inner->OnDraw(pDC->GetSafeHdc());
}

void CSView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // Hints 1 to 24 and 0x80000000 concern the inner view and stop there. Hint 0, which MFC sends
    // for a plain UpdateAllViews, fails the test and goes to the base class.
    if ((lHint >= 1 && lHint <= 24) || lHint == LPARAM(0x80000000)) {
        // The inner view is told the sender's inner view and not the host; a sender of another
        // class, or none, becomes null.
        auto* sender = dynamic_cast<CSView*>(pSender);
        m_inner->OnUpdate(sender ? sender->m_inner : nullptr, lHint, pHint);
        return;
    }
    CQVView::OnUpdate(pSender, lHint, pHint);
}

void CSView::Serialize(CArchive& ar)
{
    // Stores the kind of the inner view, which loading reads as 1 for the grid and 2 for the chart
    // sheet. Any other number leaves m_inner as it was. Loading moves just the pointer; sheets are
    // activated when SyncWithActiveSheet next runs.
    if (ar.IsStoring()) {
        ar << int(m_inner->GetViewKind());
        return;
    }
    int kind = 0;
    ar >> kind;
    if (kind == 1)
        m_inner = &m_spread;
    else if (kind == 2)
        m_inner = &m_ole;
}

// Offers the command in a fixed order: drawing layer, chart commands, font boxes, zoom slider,
// state requests, then plain commands. A TRUE ends the routing at that point. A pHandlerInfo that
// is not null means MFC is asking who would handle the command, so the branches that carry
// something out require it to be null.
BOOL CSView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Updates and notifications of the drawing layer's commands (commands reach it below).
    if ((nCode != CN_COMMAND || pHandlerInfo) && m_inner == &m_spread &&
        m_spread.RouteDrawingCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The chart sheet's chart commands.
    if (m_inner == &m_ole && m_ole.RouteCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The bars' font boxes apply what was typed or picked in them when they execute.
    if (HIWORD(nCode) == WM_NOTIFY && LOWORD(nCode) == CBN_XTP_EXECUTE && pExtra && !pHandlerInfo &&
        m_inner == &m_spread && (nID == ID_FONTNAME_COMBO || nID == ID_FONTSIZE_COMBO)) {
        // For a notification MFC packs WM_NOTIFY into the high word of nCode and the notification
        // code into the low word, with pExtra pointing at an AFX_NOTIFY; the tests above must hold
        // before this cast is valid.
        auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
        auto* header = reinterpret_cast<NMXTPCONTROL*>(notify->pNMHDR);
        if (CSWorkbook* wb = GetWorkbook())
            wb->MakeFormatTablesCurrent();
        CSFormatCommands::ExecuteFontBox(m_spread, nID, header ? header->pControl : nullptr, notify->pResult);
        return TRUE;
    }
    // The status bar's zoom slider moved.
    if (HIWORD(nCode) == WM_NOTIFY && LOWORD(nCode) == XTP_SBN_SCROLL && nID == ID_ZOOM_SLIDER_PANE && pExtra &&
        !pHandlerInfo && m_inner == &m_spread) {
        auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
        if (const auto* scroll = reinterpret_cast<const NMXTPSCROLL*>(notify->pNMHDR)) {
            CSZoomCommands::SliderMoved(m_spread, scroll->nPos);
            if (notify->pResult)
                *notify->pResult = 1;
        }
        return TRUE;
    }
    // The bars and the menus the frames show ask the states of the commands handled here.
    if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra && !pHandlerInfo) {
        // For this code pExtra is the CCmdUI to fill in. The grid is asked first and its answer
        // wins; OnSheetCommandState is consulted when the grid has none or is not showing.
        auto* ui = static_cast<CCmdUI*>(pExtra);
        if (m_inner == &m_spread) {
            if (CSWorkbook* wb = GetWorkbook())
                wb->MakeFormatTablesCurrent();
            if (const std::optional<CSSpreadView::CommandState> state = m_spread.GetCommandState(nID)) {
                // A negative check means the command has no check mark, so SetCheck is left out
                // and not called with 0.
                ui->Enable(state->enabled);
                if (state->check >= 0)
                    ui->SetCheck(state->check);
                // The number formats' box shows the active cell's format in its edit field.
                auto* box = nID == ID_NUMBER_FORMAT_COMBO ? dynamic_cast<CXTPControlComboBox*>(CXTPControl::FromUI(ui)) : nullptr;
                if (box) {
                    // The text is written only when it differs and the box lacks the focus. State
                    // requests come again and again while the program idles, and an unconditional
                    // write would wipe out what the user is typing.
                    const CString text(state->text.c_str());
                    if (!box->HasFocus() && box->GetEditText() != text)
                        box->SetEditText(text);
                } else if (!state->text.empty()) {
                    ui->SetText(state->text.c_str());
                }
                return TRUE;
            }
        }
        // Zero is a real answer here, meaning disabled, and -1 means the id is unknown; a plain
        // truth test would confuse the two.
        if (const int own = OnSheetCommandState(nID); own >= 0) {
            ui->Enable(own);
            return TRUE;
        }
    }
    if (nCode == CN_COMMAND && !pHandlerInfo) {
        if (CSWorkbook* wb = GetWorkbook())
            wb->MakeFormatTablesCurrent();
        if (nID == kCmdPrintPreview) {
            OnFilePrintPreview();
            return TRUE;
        }
        if (nID == kCmdExportHtml) {
            if (CSWorkbook* wb = GetWorkbook()) {
                CSHTMLExport exporter(*wb);
                exporter.ExportWithDialog();
            }
            return TRUE;
        }
        if (m_inner->OnCommand(nID)) {
            // The command may have made a sheet of the other kind active, so the inner view is
            // checked before control returns.
            FollowActiveSheet();
            return TRUE;
        }
        // The window's own commands, as its WM_COMMAND runs them.
        switch (nID) {
        case kCmdPrint:
        case kCmdPrintDirect:
            OnFilePrint(nID == kCmdPrintDirect);
            return TRUE;
        case kCmdCreatePdf:
        case kCmdSendAsPdf:
            OnCreatePdf(nID == kCmdSendAsPdf);
            return TRUE;
        default:
            if (OnSheetCommand(nID))
                return TRUE;
            break;
        }
    }
    return CQVView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The inner view's own OnWndMsg has first refusal; what it leaves is dispatched by the switch. A
// case that returns TRUE ends the message, while one that breaks lets the base class handle it
// too, after the inner view has seen it.
BOOL CSView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    // A caller may pass no result pointer; the dummy lets the cases below write an answer without
    // testing for that.
    LRESULT& result = pResult ? *pResult : dummy;
    // Client coordinates can be negative, for example while the mouse is captured. The cast to
    // short keeps the sign: 0xFFFB is read as -5 and not as 65531.
    const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
    CSWorkbook* wb = GetWorkbook();
    // WM_NCDESTROY is the last message a window receives, and the workbook is left alone by then.
    if (wb && message != WM_NCDESTROY)
        wb->MakeFormatTablesCurrent();
    if (m_inner->OnWndMsg(message, wParam, lParam, &result))
        return TRUE;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint must enclose the drawing because they validate the update
        // region; without them Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(m_hWnd, &ps);
        m_inner->OnDraw(dc);
        EndPaint(m_hWnd, &ps);
        result = 0;
        return TRUE;
    }
    case WM_ERASEBKGND:
        if (m_inner->OnEraseBkgnd(reinterpret_cast<HDC>(wParam))) {
            result = 1;
            return TRUE;
        }
        break;
    case WM_SIZE: {
        // The base class goes first, then both inner views learn the size, not just the one
        // showing. The hidden view therefore has the right size when a sheet switch brings it up.
        const BOOL r = CQVView::OnWndMsg(message, wParam, lParam, pResult);
        m_ole.OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        m_spread.OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        return r;
    }
    case WM_SETCURSOR:
        // The low word is the hit-test code. If the inner view sets no cursor, the base class
        // does.
        if (m_inner->OnSetCursor(LOWORD(lParam))) {
            result = TRUE;
            return TRUE;
        }
        break;
    case WM_TIMER:
        m_inner->OnTimer(UINT_PTR(wParam));
        result = 0;
        return TRUE;
    case WM_HSCROLL:
        // From a shared bar the splitter gives one pane of its column (row) the step; the sheet
        // view brings the column's (row's) other panes along.
        m_inner->OnHScroll(LOWORD(wParam), HIWORD(wParam));
        result = 0;
        return TRUE;
    case WM_VSCROLL:
        // The high word is the thumb position during a drag; for line steps sent by DoMouseWheel
        // it is the number of lines.
        m_inner->OnVScroll(LOWORD(wParam), HIWORD(wParam));
        result = 0;
        return TRUE;
    case WM_MOUSEMOVE:
        m_inner->OnMouseMove(UINT(wParam), x, y);
        break;
    case WM_LBUTTONDOWN:
        m_inner->OnLButtonDown(UINT(wParam), x, y);
        break;
    case WM_LBUTTONUP:
        m_inner->OnLButtonUp(UINT(wParam), x, y);
        break;
    case WM_LBUTTONDBLCLK:
        // In viewer mode a double click ends here and reaches neither OnLButtonDblClk nor the base
        // class.
        if (IsViewerMode()) {
            result = 0;
            return TRUE;
        }
        m_inner->OnLButtonDblClk(UINT(wParam), x, y);
        break;
    case WM_RBUTTONDOWN:
        m_inner->OnRButtonDown(UINT(wParam), x, y);
        break;
    case WM_RBUTTONUP:
        m_inner->OnRButtonUp(UINT(wParam), x, y);
        break;
    case WM_MBUTTONDOWN:
        // Kind 1 is the grid. On a chart sheet the middle button gives just a beep, and in both
        // cases the base class does not see it.
        if (m_inner->GetViewKind() == 1)
            m_inner->OnMButtonDown(UINT(wParam), x, y);
        else
            MessageBeep(MB_ICONWARNING);
        result = 0;
        return TRUE;
    case WM_KEYDOWN:
        // The search relies on kViewerKeys being sorted. Page Down (0x22) is in the list and goes
        // on to the inner view; Delete (0x2E) is not and ends here.
        if (IsViewerMode() && !std::binary_search(std::begin(kViewerKeys), std::end(kViewerKeys), UINT(wParam))) {
            result = 0;
            return TRUE;
        }
        m_inner->OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_KEYUP:
        if (IsViewerMode()) {
            result = 0;
            return TRUE;
        }
        m_inner->OnKeyUp(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_SYSKEYDOWN:
        m_inner->OnSysKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_CHAR:
        // Characters never go on to the base class; in viewer mode they are dropped as well.
        if (!IsViewerMode())
            m_inner->OnChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        result = 0;
        return TRUE;
    case WM_MOUSEWHEEL:
        result = OnMouseWheel(LOWORD(wParam), short(HIWORD(wParam)), POINT{x, y});
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kCmdPrint:
        case kCmdPrintDirect:
            OnFilePrint(LOWORD(wParam) == kCmdPrintDirect);
            result = 0;
            return TRUE;
        case kCmdPrintPreview:
            OnFilePrintPreview();
            result = 0;
            return TRUE;
        case kCmdCreatePdf:
        case kCmdSendAsPdf:
            OnCreatePdf(LOWORD(wParam) == kCmdSendAsPdf);
            result = 0;
            return TRUE;
        default:
            // lParam is 0 for a menu or accelerator and holds the control's window for a control's
            // notification, so the inner view is offered the first two only.
            if (lParam == 0 && m_inner->OnCommand(LOWORD(wParam))) {
                FollowActiveSheet();
                result = 0;
                return TRUE;
            }
            if (OnSheetCommand(LOWORD(wParam))) {
                result = 0;
                return TRUE;
            }
            break;
        }
        break;
    case WM_S_SET_ORIENTATION:
        // On a chart sheet the pointer stays null and nothing changes, yet the sender still gets
        // 1. On a worksheet the breaks are invalidated after the change because they depend on the
        // shape of the page.
        if (CSDoc* sheet = m_inner->GetViewKind() == 1 ? m_inner->GetActiveSheet() : nullptr) {
            sheet->SetOrientation(int(wParam));
            sheet->InvalidateBreaks();
        }
        result = 1;
        return TRUE;
    case WM_S_SET_MARGINS:
        if (CSDoc* sheet = m_inner->GetViewKind() == 1 ? m_inner->GetActiveSheet() : nullptr; sheet && lParam) {
            // lParam points at four INT values in the sender's memory, passed on in their order.
            // The message must therefore be sent and not posted, from within this process, so that
            // the values are alive when they are read.
            const auto* m = reinterpret_cast<const INT*>(lParam);
            sheet->SetMargins({m[0], m[1], m[2], m[3]});
            sheet->InvalidateBreaks();
        }
        result = 1;
        return TRUE;
    case WM_SETFOCUS:
        m_inner->OnSetFocus();
        break;
    case WM_KILLFOCUS:
        m_inner->OnKillFocus(reinterpret_cast<HWND>(wParam));
        break;
    case WM_MOUSEACTIVATE:
        // The framework activates the view unless the inner view answers otherwise.
        if (const int answer = m_inner->OnMouseActivate(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
            answer != MA_ACTIVATE) {
            result = answer;
            return TRUE;
        }
        break;
    case WM_DESTROY:
        m_inner->OnDestroy();
        // Revoked while the window handle still exists. Dropping the object afterwards lets
        // OnInitialUpdate register anew if the view gets another window.
        if (m_dropTarget)
            m_dropTarget->Revoke();
        m_dropTarget.reset();
        break;
    case CSWM_PIVOT_FILTER_APPLY:
        // The pivot field filter list's OK: its values go to the table under the list.
        if (CSSpreadView* spread = GetSpreadView())
            if (CSPivotTool* tool = spread->GetPivotTool())
                tool->ApplyFilter();
        result = 0;
        return TRUE;
    case WM_S_APPLY_NUMBER_FORMAT:
        // On a chart sheet nothing changes; the sender is told the message was taken.
        if (CSSpreadView* spread = GetSpreadView(); spread && lParam)
            spread->ApplyNumberFormatToSelection(*reinterpret_cast<const CCNumberFormat*>(lParam));
        result = 1;
        return TRUE;
    // Here too lParam is a pointer that has to stay valid during the call. With nothing marked no
    // cell changes, but the sender is still told 1.
    case WM_S_APPLY_FORMAT:
        if (CSSpreadView* spread = GetSpreadView(); spread && lParam && !spread->MarkedRanges().empty())
            CSFormatCommands::ApplyFormatToSelection(*spread, *reinterpret_cast<const CSFormat*>(lParam), nullptr);
        result = 1;
        return TRUE;
    case WM_S_RUN_COMMAND:
        // Code 0 is CN_COMMAND, so the id takes the same route as a menu command. The answer is 1
        // whether or not a handler took it.
        OnCmdMsg(UINT(lParam), 0, nullptr, nullptr);
        result = 1;
        return TRUE;
    case WM_S_MESSAGEBOX_LEFT:
        // The grid's message box lost the focus: a comment being edited is finished.
        if (CSSpreadView* spread = GetSpreadView(); spread && wParam == 1)
            if (CSGridCommentTool* tool = spread->GetCommentTool())
                tool->FinishEdit();
        result = 0;
        return TRUE;
    case WM_S_INSERT_CHART:
        // A chart of the kind over the box around every selected range, placed below it.
        if (m_inner == &m_spread)
            m_spread.InsertChartFromSelection(LONG(wParam), LONG(lParam));
        result = 1;
        return TRUE;
    default:
        break;
    }
    // The id of a registered message is known only at run time and cannot be a case label, hence
    // the test after the switch. A failed registration yields 0, which is WM_NULL and must not be
    // taken for the wheel.
    static const UINT wheelSupport = RegisterWindowMessageW(u"MSH_WHEELSUPPORT_MSG");
    if (message == wheelSupport && wheelSupport != 0) {
        result = OnWheelSupportMessage(short(wParam), POINT{x, y});
        return TRUE;
    }
    return CQVView::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CSView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CQVView::PreCreateWindow(cs))
        return FALSE;
    // The window gets a class name of its own. It is registered by the first window created; later
    // ones find it and go straight to the assignment at the end. A FALSE from any step stops the
    // creation.
    static const char16_t kClass[] = u"QVSpread Grid View";
    WNDCLASSW wc{};
    if (!GetClassInfoW(cs.hInstance, kClass, &wc)) {
        // The class chosen by the base class serves as the template, so its window procedure and
        // styles carry over; only the name and the cursor are replaced before registering.
        if (!GetClassInfoW(cs.hInstance, cs.lpszClass, &wc))
            return FALSE;
        wc.lpszClassName = kClass;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW); // the grid's cross comes with the resources
        if (!RegisterClassW(&wc))
            return FALSE;
    }
    cs.lpszClass = kClass;
    return TRUE;
}

// ---- sheet commands ----

int CSView::OnSheetCommandState(UINT id)
{
    // The answer is 1 for enabled, 0 for disabled and -1 for an id not known here, which OnCmdMsg
    // then passes on. Without a workbook every id is unknown.
    CSWorkbook* wb = GetWorkbook();
    if (!wb)
        return -1;
    // True while a cell is being edited in the grid. It disables commands 37169 to 37173; a chart
    // sheet counts as not editing.
    const bool editing = m_inner == &m_spread && m_spread.GetFrameEditMode() != 0;
    // The drop-down buttons that open a menu or gallery are enabled while a worksheet shows.
    static constexpr UINT kDropDowns[] = {37253, 37292, 37295, 37296, 37299, 37300, 37301, 37302, 37303, 37304,
                                          37305, 37306, 37307, 37309, 37310, 37381, 37382, 37383, 37384, 37385,
                                          37386, 37387, 37388, 37389, 37418, 37432, 37600, 37601, 42035, 42092,
                                          42100, 42142, 42215, 42216, 42217, 42218, 42219, 42220};
    // The binary search needs the table in ascending order, and the same holds for kInserts below.
    // An id added out of place could be missed.
    if (m_inner == &m_spread && std::binary_search(std::begin(kDropDowns), std::end(kDropDowns), id))
        return 1;
    // The sheet's insert commands are offered on a worksheet's grid whether or not it holds
    // drawing objects yet.
    static constexpr UINT kInserts[] = {37183, 37198, 37199, 42020, 42047, 42118, 45164};
    if (m_inner == &m_spread && std::binary_search(std::begin(kInserts), std::end(kInserts), id))
        return 1;
    switch (id) {
    case kCmdPrint:
    case kCmdPrintDirect:
    case kCmdPrintPreview:
    case kCmdCreatePdf:
    case kCmdSendAsPdf:
    case kCmdExportHtml:
    case 37162:
    case 37163:
    case 37164:
    case 37165:
    case 37167:
    case 37168:
    case 37213:
    case 57856:
    case 42043:
        return 1;
    case 37169:
    case 37170:
    case 37171:
    case 37173:
        return editing ? 0 : 1;
    case 37172:
        // Showing a hidden sheet makes sense only if there is one, so a single sheet that is not
        // shown decides for enabled, unless a cell is being edited. With all sheets visible the
        // answer is 0.
        for (int i = 0; i < wb->GetSheetCount(); ++i)
            if (!wb->GetSheet(i)->IsShown())
                return editing ? 0 : 1;
        return 0;
    default:
        // The 121 ids from 37602 to 37722 choose a paper size; OnSheetCommand turns them into the
        // numbers 0 to 120.
        return id >= 37602 && id <= 37722 ? 1 : -1;
    }
}

BOOL CSView::OnSheetCommand(UINT id)
{
    // Commands that break out of the switch may add, remove, move or hide sheets, so they end in
    // SyncWithActiveSheet and an immediate repaint, even after a cancelled dialog. Those that
    // return directly leave the set of sheets as it is. FALSE tells the caller that the id is not
    // one of these.
    CSWorkbook* wb = GetWorkbook();
    if (!wb)
        return FALSE;
    switch (id) {
    case 37162:
    case 37169:
        wb->OnInsertSheet();
        break;
    case 37163:
    case 37167:
        if (AfxMessageBox(10075, MB_YESNO) == IDYES)
            wb->DeleteSheet(wb->GetActiveSheetIndex());
        break;
    case 37164:
    case 37170:
        wb->OnRenameSheet();
        break;
    case 37171:
        wb->HideActiveSheet();
        break;
    case 37165:
    case 37168: {
        CSMoveSheetDlg dialog(wb, this);
        dialog.DoModal();
        break;
    }
    case 37172:
        CSSelectSheet::ShowHiddenSheet(*wb, this);
        break;
    case 37173:
        wb->OnSheetTabColor();
        break;
    case 37213: {
        CSChangeActiveSheetDlg dialog(wb, this);
        dialog.DoModal();
        break;
    }
    case 57856:
    case 42043:
        // Objects are inserted on a worksheet's grid, which takes these first.
        MessageBeep(MB_ICONWARNING);
        return TRUE;
    default:
        if (id >= 37602 && id <= 37722) {
            if (CSDoc* sheet = wb->GetActiveSheet()) {
                // The distance from the first id is the paper number that PrepareSheetPage later
                // puts into dmPaperSize: 37611 gives 9, which is DMPAPER_A4.
                sheet->SetPaperSize(int(id - 37602));
                sheet->InvalidateBreaks();
            }
            return TRUE;
        }
        return FALSE;
    }
    SyncWithActiveSheet();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return TRUE;
}

BOOL CSView::ShowHiddenSheet(std::u16string_view name)
{
    CSWorkbook* wb = GetWorkbook();
    if (!wb || name.empty())
        return FALSE;
    // Takes the first sheet whose name matches without regard to case. The view is copied into a
    // string first because a string_view need not end in a zero, which the CString constructor
    // requires.
    for (int i = 0; i < wb->GetSheetCount(); ++i)
        if (wb->GetSheetName(i).CompareNoCase(CString(std::u16string(name).c_str())) == 0) {
            wb->ShowSheet(i);
            return TRUE;
        }
    return FALSE; // no name chosen or none matches: no sheet changes
}

// ---- the wheel ----

int CSView::WheelScrollLines()
{
    // Reads the Windows setting once and keeps it, so a turn of the wheel normally costs no system
    // call. A value of 0 means that it has still to be read.
    if (g_wheelLines == 0) {
        // Three lines are used when the system cannot be asked.
        UINT lines = 3;
        if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
            lines = 3;
        // Windows reports UINT(-1) when the wheel is set to scroll by pages; DoMouseWheel
        // recognizes it as -1.
        g_wheelLines = lines == UINT(-1) ? -1 : int(lines);
    }
    return g_wheelLines;
}

// Passing 0 makes the next call read the system setting again.
void CSView::SetWheelScrollLinesForTesting(int lines) { g_wheelLines = lines; }

// Control zooms, Shift is refused, and a plain turn scrolls through the splitter or this view
// alone. The return value matters to OnWheelSupportMessage, which tries the parent window after a
// FALSE.
BOOL CSView::OnMouseWheel(UINT flags, short delta, POINT pt)
{
    if (flags & MK_CONTROL) {
        CSDoc* sheet = m_inner->GetActiveSheet();
        if (!sheet)
            return TRUE;
        const int z = sheet->GetZoom();
        // Leaves before any recalculation when the zoom cannot go further. A sheet whose zoom is
        // already above 400 keeps it on an upward turn and is not pulled down to 400 by the clamp.
        if ((z == 25 && delta < 0) || (z > 400 && delta > 0))
            return TRUE;
        // One wheel notch is 120 units and so changes the zoom by 10 points: 100 becomes 110.
        // Turning down from 30 would give 20, and the clamp makes it 25.
        const int zoom = std::clamp(z + delta / 12, 25, 400);
        sheet->SetZoom(zoom);
        m_spread.SetupZoom(nullptr);
        m_spread.RecalcAllMaps();
        m_spread.Invalidate(TRUE);
        return TRUE;
    }
    if (flags & MK_SHIFT)
        return FALSE;
    // In a splitter the panes of the active row scroll together: the splitter hands the wheel
    // to each; a splitter that does not take it leaves the view to scroll alone.
    const HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    // FromHandlePermanent finds only windows that already have an MFC object, so a parent of
    // another origin yields null and no temporary wrapper is created for the test.
    if (parent && dynamic_cast<CSplitterWnd*>(CWnd::FromHandlePermanent(parent)) &&
        ::SendMessageW(parent, WM_MOUSEWHEEL, MAKEWPARAM(WORD(flags), WORD(delta)), MAKELPARAM(WORD(pt.x), WORD(pt.y))))
        return TRUE;
    return DoMouseWheel(flags, delta, pt);
}

// The registered wheel message brings the delta alone, so the keys are read from the keyboard and
// an ordinary WM_MOUSEWHEEL is built from both.
LRESULT CSView::OnWheelSupportMessage(short delta, POINT cursor)
{
    WORD keys = 0;
    if (GetKeyState(VK_CONTROL) < 0)
        keys |= MK_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0)
        keys |= MK_SHIFT;
    // The delta travels as an unsigned word and gets its sign back on arrival: -120 is sent as
    // 0xFF88, and short(HIWORD(wParam)) in OnWndMsg reads -120 again.
    const WPARAM wParam = MAKEWPARAM(keys, WORD(delta));
    const LPARAM lParam = MAKELPARAM(WORD(cursor.x), WORD(cursor.y));
    HWND target = ::GetFocus();
    // With no focus window there is no chain of parents to walk, so this view takes the wheel
    // itself.
    if (!target)
        return ::SendMessageW(m_hWnd, WM_MOUSEWHEEL, wParam, lParam);
    LRESULT answer = 0;
    const HWND desktop = GetDesktopWindow();
    // Starts at the focus window and climbs until a window answers with something other than 0.
    // The desktop is left out, and an unanswered message returns 0.
    for (; target && target != desktop && answer == 0; target = ::GetParent(target))
        answer = ::SendMessageW(target, WM_MOUSEWHEEL, wParam, lParam);
    return answer;
}

// Sends scroll messages to its own window and does not move the grid directly, so the wheel and
// the scroll bars share one path through OnWndMsg.
BOOL CSView::DoMouseWheel(UINT, short delta, POINT)
{
    // A bar counts when it is the window's own or an enabled shared control of its splitter.
    const bool vertical = qvmfc::HasScrollBar(this, SB_VERT) != FALSE;
    // Without a vertical bar nothing scrolls; the answer just tells whether there is a horizontal
    // one.
    if (!vertical)
        return qvmfc::HasScrollBar(this, SB_HORZ);
    const int lines = WheelScrollLines();
    if (lines == -1) {
        ::SendMessageW(m_hWnd, WM_VSCROLL, -delta > 0 ? SB_PAGEDOWN : SB_PAGEUP, 0);
    } else {
        // A positive delta turns the wheel away from the user and must scroll up, hence the minus
        // sign. With 3 lines per notch, 120 gives -3 and so three lines up, and -240 gives 6 lines
        // down. The count goes into the high word of a single message.
        const int n = MulDiv(-delta, lines, 120);
        ::SendMessageW(m_hWnd, WM_VSCROLL, MAKEWPARAM(n > 0 ? SB_LINEDOWN : SB_LINEUP, WORD(std::abs(n))), 0);
    }
    ::UpdateWindow(m_hWnd);
    return TRUE;
}

// ---- printing ----

std::vector<UINT> CSView::PageOrder(UINT from, UINT to, UINT maxPage, int copies, bool collate)
{
    // Lists the pages in the order they leave the printer, copies included. Pages 1 to 2 in two
    // copies become 1, 2, 1, 2 collated and 1, 1, 2, 2 otherwise. A from above to counts down, a
    // maxPage of 0 gives an empty list, and a copy count below 1 is taken as 1.
    std::vector<UINT> list;
    if (maxPage == 0)
        return list;
    from = std::clamp<UINT>(from, 1, maxPage);
    // 65535 stands for the last page. It is tested before clamping because a job may have more
    // pages than that, and a plain clamp would then stop at page 65535.
    const bool toEnd = to == 65535;
    to = toEnd ? maxPage : std::clamp<UINT>(to, 1, maxPage);
    const int step = to >= from ? 1 : -1;
    // The end is tested after the page is stored, so a single page is listed once and a range of 4
    // to 2 gives 4, 3, 2. Counting down to page 1 stops there, before the unsigned counter could
    // go below it.
    for (UINT p = from;; p = UINT(int(p) + step)) {
        list.push_back(p);
        if (p == to)
            break;
    }
    copies = std::max(copies, 1);
    std::vector<UINT> out;
    if (collate) {
        for (int c = 0; c < copies; ++c)
            out.insert(out.end(), list.begin(), list.end());
    } else {
        for (UINT p : list)
            out.insert(out.end(), size_t(copies), p);
    }
    return out;
}

// Pairs each page with the mail merge record to print it for, counted from 1; record 0 means there
// is no merge. With two records, pages 1 to 2 and two collated copies, the order is record 1 pages
// 1 and 2, record 2 pages 1 and 2, and then all of that again.
std::vector<std::pair<DWORD, UINT>> CSView::MergePageOrder(UINT from, UINT to, UINT maxPage, int copies, bool collate,
                                                            DWORD records)
{
    std::vector<std::pair<DWORD, UINT>> out;
    if (records == 0) {
        for (UINT p : PageOrder(from, to, maxPage, copies, collate))
            out.emplace_back(0, p);
        return out;
    }
    // The copies are applied in just one place. Collated, the set holds each page once and the
    // outer loop repeats all records; otherwise the set already holds the repeated pages and the
    // outer loop runs once. Doing both would square the number of copies.
    const std::vector<UINT> set = PageOrder(from, to, maxPage, collate ? 1 : copies, false);
    for (int c = 0; c < (collate ? std::max(copies, 1) : 1); ++c)
        for (DWORD r = 1; r <= records; ++r)
            for (UINT p : set)
                out.emplace_back(r, p);
    return out;
}

// Returns 0 outside a mail merge, without an active data source or for a negative size, and the
// callers read 0 as a job without records.
DWORD CSView::MergeRecordCount() const
{
    const CSWorkbook* wb = const_cast<CSView*>(this)->GetWorkbook();
    if (!wb || !wb->IsMailMerge() || !wb->IsActiveDataSource())
        return 0;
    return DWORD(std::max(wb->GetActiveDataSourceSize().cy, 0));
}

// Scope 2 asks for the whole workbook and any other value is treated as 1. An empty result means
// there is nothing to print.
std::vector<DWORD> CSView::PaginateJob(int scope)
{
    std::vector<DWORD> pages;
    CSWorkbook* wb = GetWorkbook();
    if (!wb)
        return pages;
    const int active = wb->GetActiveSheetIndex();
    wb->PaginateForPrint(pages, scope == 2 ? 2 : 1);
    // Pagination may leave another sheet active, so the one noted before is restored before the
    // chart sheets add their pages to the list.
    wb->SetActiveSheet(active);
    CSChartView::AddChartSheetPages(*wb, pages, scope == 2 ? 2 : 1);
    return pages;
}

// The page counts from 1 into job.pages. An entry holds the sheet index in its top byte and a page
// number in the other 24 bits: 0x02000005 means sheet index 2, page 5. A page outside the list
// changes nothing.
void CSView::PrepareSheetPage(CDC& printer, CSPrintJob& job, UINT page)
{
    CSWorkbook* wb = GetWorkbook();
    if (!wb || page < 1 || page > job.pages.size())
        return;
    // Each page names its sheet: the workbook or several selected sheets print one after another.
    if (const int own = int(job.pages[page - 1] >> 24); own != wb->GetActiveSheetIndex())
        wb->SetActiveSheet(own);
    CSDoc* sheet = wb->GetActiveSheet();
    // Both remembered values are set to -1 when a job begins, so its first page always configures
    // the printer. Later pages do so only when paper or orientation differs from the page before.
    if (sheet && (sheet->GetPaperSize() != m_nLastPaper || sheet->GetOrientation() != m_nLastOrientation)) {
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
        // The sheet stores 2 for landscape; any other value prints upright.
        mode.dmOrientation = short(sheet->GetOrientation() == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        mode.dmPaperSize = short(sheet->GetPaperSize());
        if (CSChartView::ShowsSheet(*sheet)) {
            mode.dmFields |= DM_TTOPTION;
            mode.dmTTOption = 1; // a chart's text as the driver draws it (TrueType as bitmaps)
        }
        printer.ResetDC(&mode);
        m_nLastPaper = sheet->GetPaperSize();
        m_nLastOrientation = sheet->GetOrientation();
    }
}

// Prints the list in the given order. FALSE, after a page that could not be started or ended or
// after a cancel, makes RunJob abort the document.
BOOL CSView::PrintPages(CDC& printer, CSPrintJob& job, const std::vector<std::pair<DWORD, UINT>>& pages,
                        CSPrintingDialog* status)
{
    CSWorkbook* wb = GetWorkbook();
    // Starts at 0, the record number of pages without a merge, so such a job never asks the data
    // source for a record.
    DWORD record = 0;
    CString format; // of the page number
    for (const auto& [pageRecord, page] : pages) {
        if (page > job.pages.size())
            break; // the job ends at its last page
        // The merge fields show the page's record.
        if (pageRecord != record && wb) {
            record = pageRecord;
            wb->ActiveDataSourceDoRecord(record);
            // Cleared with each change of record, as PreviewSheetPage does, so that what was noted
            // for the sheet under the last record's values is not carried over.
            job.extentSheet = nullptr;
        }
        job.curPage = page;
        // Has to come before StartPage: Windows does not allow ResetDC between StartPage and
        // EndPage, and this call may need it to change the paper.
        PrepareSheetPage(printer, job, page);
        if (status != nullptr && status->m_hWnd != nullptr) {
            // The text is loaded on the first page that needs it and reused for the rest.
            if (format.IsEmpty())
                format.LoadString(kIdsPrintPageNumber);
            status->ShowPageNumber(format.GetString(), page, GetTickCount64());
        }
        if (printer.StartPage() <= 0)
            return FALSE;
        PrintJobPage(&printer, job);
        // The abort procedure is also called by hand after each page, so that a cancel stops the
        // job here even if the driver has not called it.
        if (printer.EndPage() <= 0 || !CSPrintingDialog::AbortProc(printer.GetSafeHdc(), 0))
            return FALSE;
    }
    return TRUE;
}

// A session is opened only for a mail merge and only if none is open; m_nMergeSession is negative
// in between. That keeps begin and end in pairs.
void CSView::BeginMergeSession()
{
    CSWorkbook* wb = GetWorkbook();
    if (wb && wb->IsMailMerge() && m_nMergeSession < 0)
        m_nMergeSession = wb->DoBeginSession();
}

// Harmless when no session was opened, so RunJob and OnSheetEndPrinting call it for every job. The
// mark goes back to -1 even when the workbook is gone.
void CSView::EndMergeSession()
{
    CSWorkbook* wb = GetWorkbook();
    if (wb && m_nMergeSession >= 0)
        wb->DoEndSession();
    m_nMergeSession = -1;
}

// Takes one job from StartDoc to EndDoc or AbortDoc and returns TRUE only when EndDoc succeeds.
// The caller keeps ownership of the DC, keeps alive the strings that info points at, and passes
// pages already in print order with the copies in it. Device and port appear in the status box
// only.
BOOL CSView::RunJob(CDC& printer, CSPrintJob& job, const std::vector<std::pair<DWORD, UINT>>& pages, const DOCINFOW& info,
                    const CString& device, const CString& port)
{
    CSWorkbook* wb = GetWorkbook();
    // Noted because PrepareSheetPage makes the sheet of each page active.
    const int active = wb ? wb->GetActiveSheetIndex() : 0;
    const SSPrintViewOptions& options = CSPrinterOptions::Get().Current();
    // The options go into the job before BeginPrintJob, which receives the same job.
    job.optionMask = options.mask;
    job.optionValues = options.values;
    // No real paper or orientation is -1, so the first page is bound to set up the printer.
    m_nLastPaper = m_nLastOrientation = -1;
    m_spread.BeginPrintJob(printer.GetSafeHdc(), job);
    BeginMergeSession();
    printer.SetAbortProc(CSPrintingDialog::AbortProc);
    BOOL complete = FALSE;
    {
        // Both objects live for this block alone, so they are gone before the active sheet is
        // restored and the print job closed, however the printing went.
        MainWindowDisabled disabled;
        // The status box clears the user-abort flag: a cancelled job leaves none behind.
        CSPrintingDialog status(this);
        if (status.m_hWnd != nullptr) {
            status.SetDlgItemText(CSIDC_PRINTING_DOCUMENT, info.lpszDocName ? info.lpszDocName : u"");
            status.SetDlgItemText(CSIDC_PRINTING_PRINTER, device);
            CString where;
            if (info.lpszOutput != nullptr) {
                const std::u16string_view out(info.lpszOutput);
                // Only the file name is shown: C:\out\a.prn appears as a.prn, and a name without
                // any separator is shown whole.
                const size_t cut = out.find_last_of(u"/\\:");
                const CString file(cut == std::u16string_view::npos ? out : out.substr(cut + 1));
                AfxFormatString1(where, kIdsPrintToFile, file.GetString());
            } else {
                AfxFormatString1(where, kIdsPrintOnPort, port.GetString());
            }
            status.SetDlgItemText(CSIDC_PRINTING_PORT, where);
            status.ShowWindow(SW_SHOW);
            status.UpdateWindow();
        }
        // When StartDoc fails no document has been opened, so this branch calls neither EndDoc nor
        // AbortDoc and complete stays FALSE.
        if (printer.StartDoc(const_cast<DOCINFOW*>(&info)) <= 0) {
            if (!qv::gdi::PrintJobRefused(printer.GetSafeHdc())) // the printer said why
                AfxMessageBox(kIdpFailedToStartPrint);
        } else if (PrintPages(printer, job, pages, &status)) {
            complete = printer.EndDoc() > 0;
        } else {
            printer.AbortDoc();
        }
    }
    // The closing steps run for failed and cancelled jobs too. Leaving them out would strand the
    // user on the last printed sheet with the merge session open.
    if (wb)
        wb->SetActiveSheet(active);
    EndMergeSession();
    m_spread.EndPrintJob(job);
    return complete;
}

void CSView::ReportNothingToPrint()
{
    CSWorkbook* wb = GetWorkbook();
    CString text;
    text.Format(u"There is nothing to print: %s holds no cell or object to print.",
                wb ? wb->GetTitle().GetString() : u"the workbook");
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Starts from empty lists, so the same job can be built again for another scope. Scope 0 is the
// selection, 2 the workbook, and anything else the sheet. A given range replaces the selection,
// but only for scope 0 on the grid. Empty pages mean there is nothing to print.
void CSView::BuildJob(int scope, CSPrintJob& job, const RECT* range)
{
    CSWorkbook* wb = GetWorkbook();
    job.scope = scope;
    job.pages.clear();
    job.ranges.clear();
    if (!wb)
        return;
    if (scope == 0 && m_inner == &m_spread) {
        // The selection prints as pages of its own.
        const CSDoc* sheet = wb->GetActiveSheet();
        // The sheet's own print options decide the page layout; the program's current options
        // stand in when there is no sheet.
        job.ranges = m_spread.PaginateRange(range ? *range : m_spread.GetSelectionRange(),
                                            sheet ? sheet->GetPrintOptions().values
                                                  : CSPrinterOptions::Get().Current().values);
        // Ranges and pages run in parallel: the range at index i is page i + 1. On sheet index 2
        // the third range gets the entry 0x02000003.
        for (size_t i = 0; i < job.ranges.size(); ++i)
            job.pages.push_back(DWORD(i + 1) | DWORD(wb->GetActiveSheetIndex()) << 24);
    } else {
        // A chart sheet's selection is its chart: its one page.
        job.pages = PaginateJob(scope == 2 ? 2 : 1);
    }
}

// Prepares the print information, counts the pages, lets DoPreparePrinting show the dialog and
// supply the printer DC, reads the choices back and runs the job. The information is held by a
// unique_ptr, so each early return releases it along with the DC it holds.
void CSView::OnFilePrint(BOOL direct)
{
    CSWorkbook* wb = GetWorkbook();
    if (!wb)
        return;
    wb->MakeFormatTablesCurrent();
    auto printInfo = std::make_unique<CSPrintInfo>();
    CSPrintDlg* dialog = printInfo->GetPrintDlg();
    dialog->m_nPrintScope = BYTE(m_nPrintScope);
    // A print into a PDF is treated as direct as well.
    if (direct || IsPrintingToPdf())
        printInfo->m_bDirect = TRUE;
    // A print-to command line names the printer that a direct print goes to.
    if (CWinApp* app = AfxGetApp(); direct && app && app->m_pCmdInfo &&
                                    app->m_pCmdInfo->m_nShellCommand == CCommandLineInfo::FilePrintTo) {
        const CCommandLineInfo& cmd = *app->m_pCmdInfo;
        dialog->m_pd.hDC = ::CreateDCW(cmd.m_strDriverName, cmd.m_strPrinterName, cmd.m_strPortName, nullptr);
        if (!dialog->m_pd.hDC) {
            AfxMessageBox(kIdpFailedToStartPrint);
            return;
        }
    }
    // A direct print takes what the active sheet's request asks (pages, copies, file, collation,
    // a range); the request serves this one print.
    CSDoc::DirectPrintRequest request;
    CSDoc* sheet = wb->GetActiveSheet();
    const bool useRequest = direct && !IsPrintingToPdf() && sheet;
    if (useRequest) {
        request = sheet->GetDirectPrintRequest();
        // Copied and cleared before any of the returns below, so a print that stops early does not
        // leave its request to the next one.
        sheet->ResetDirectPrintRequest();
    }
    CSPrintJob job;
    RECT requestRange{};
    const RECT* range = nullptr;
    if (useRequest && request.rangeGiven && m_inner == &m_spread) {
        const CSRange& r = request.range;
        // The requested corners may come in any order; sorting them gives BuildJob a proper
        // rectangle.
        requestRange = RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                            std::max(r.top, r.bottom)};
        range = &requestRange;
        dialog->m_nPrintScope = 0;
    }
    // Built ahead of the dialog, which needs the page count for its range, and built again below
    // if the user picks another scope.
    BuildJob(dialog->m_nPrintScope, job, range);
    // Only a direct print gives up here. With the dialog still to come, the user may choose a
    // scope that has pages.
    if (job.pages.empty() && printInfo->m_bDirect) {
        ReportNothingToPrint(); // an empty sheet or selection has no page to print
        return;
    }
    // The dialog offers "selection" only for a single range of a worksheet.
    if (m_inner == &m_spread && m_spread.CountRanges() == 1)
        dialog->m_pd.Flags &= ~DWORD(PD_NOSELECTION);
    printInfo->SetMinPage(1);
    // At least 1, so that the dialog gets a usable range even when the preset scope is empty.
    printInfo->SetMaxPage(UINT(std::max<size_t>(job.pages.size(), 1)));
    if (!DoPreparePrinting(printInfo.get()) || !dialog->m_pd.hDC)
        return;
    if (useRequest) {
        const int count = int(job.pages.size());
        // A bound below 1 counts as not given: with 10 pages, from 3 and to 0 prints 3 to 10. The
        // end is clamped upward from the start, so from 5 to 2 prints page 5 alone. The count is
        // at least 1 here because a direct print without pages has already returned, and
        // std::clamp needs its lower bound not to exceed the upper.
        if (request.fromPage >= 1 || request.toPage >= 1) {
            const int from = std::clamp(request.fromPage >= 1 ? request.fromPage : 1, 1, count);
            const int to = std::clamp(request.toPage >= 1 ? request.toPage : count, from, count);
            dialog->m_pd.Flags |= PD_PAGENUMS;
            dialog->m_pd.nFromPage = WORD(from);
            dialog->m_pd.nToPage = WORD(to);
        }
        dialog->m_pd.nCopies = WORD(std::clamp(request.copies, 1, 9999));
        if (request.flagA)
            dialog->m_pd.Flags |= PD_PRINTTOFILE;
        if (request.flagB)
            dialog->m_pd.Flags |= PD_COLLATE;
        else
            dialog->m_pd.Flags &= ~DWORD(PD_COLLATE);
    }
    if (dialog->m_nClosingAction == 3) {
        // Preview: the job information waits for the preview, which shows the chosen scope.
        m_pendingPrintInfo = std::move(printInfo);
        // Posted and not called, so this print call has returned before the preview takes the
        // window's place. TakePendingPrintInfo hands the information over.
        PostMessage(WM_COMMAND, kCmdPrintPreview, 0);
        return;
    }
    // The user chose another scope in the dialog, so the pages counted for the first one no longer
    // apply.
    if (dialog->m_nPrintScope != job.scope) {
        BuildJob(dialog->m_nPrintScope, job, range);
        printInfo->SetMaxPage(UINT(std::max<size_t>(job.pages.size(), 1)));
        // Without a page range of the user's own, the limits are stretched over the new count.
        // Going from a sheet of 3 pages to a workbook of 12, the job would otherwise stop after
        // page 3.
        if (!(dialog->m_pd.Flags & PD_PAGENUMS)) {
            dialog->m_pd.nFromPage = 1;
            // The dialog's field holds at most 65,535: a range up to it runs to the last page.
            dialog->m_pd.nToPage = WORD(std::min<size_t>(std::max<size_t>(job.pages.size(), 1), 0xFFFF));
        }
    }
    if (job.pages.empty())
        return;
    // The print information takes page number and sheet index apart: the low 24 bits and the top
    // byte of each entry.
    printInfo->ClearPages();
    for (DWORD entry : job.pages)
        printInfo->AddPage(entry & 0xFFFFFF, int(entry >> 24));
    // The suite's own PDF printer chosen in the dialog: the PDF export does the job.
    if (!IsPrintingToPdf() && dialog->GetDeviceName().CompareNoCase(kPdfPrinterName) == 0) {
        PostMessage(WM_COMMAND, kCmdCreatePdf, 0);
        return;
    }
    CString output;
    // Cancelling the file name question ends the print before anything reaches the printer.
    if ((dialog->m_pd.Flags & PD_PRINTTOFILE) && !AskPrintFileName(output))
        return;
    int copies = std::max<int>(dialog->m_pd.nCopies, 1);
    bool collate = (dialog->m_pd.Flags & PD_COLLATE) != 0;
    // Copies and collation can be in the dialog's own fields or in the driver's DEVMODE, so both
    // are read: nCopies 1 with dmCopies 3 prints three.
    if (DEVMODEW* mode = dialog->GetDevMode()) {
        copies = std::max<int>(copies, mode->dmCopies);
        collate = collate || mode->dmCollate == DMCOLLATE_TRUE;
        mode->dmCopies = 1; // the program makes the copies
        // GetDevMode locks the global memory block it returns a pointer into, so the unlock
        // belongs to this branch and is due only when a pointer came back.
        GlobalUnlock(dialog->m_pd.hDevMode);
    }
    const auto pages = MergePageOrder(printInfo->GetFromPage(), printInfo->GetToPage(), UINT(job.pages.size()), copies,
                                      collate, MergeRecordCount());
    // Kept in a variable because DOCINFOW stores just a pointer to the text, which has to last
    // until RunJob returns.
    CString title = wb->GetTitle().Left(31);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title.GetString();
    info.lpszOutput = output.IsEmpty() ? nullptr : output.GetString();
    CDC printer;
    printer.Attach(dialog->m_pd.hDC);
    printer.m_bPrinting = TRUE;
    const BOOL complete = RunJob(printer, job, pages, info, output.IsEmpty() ? dialog->GetDeviceName() : CString(),
                                 dialog->GetPortName());
    printer.Detach(); // the print information deletes the DC
    if (complete)
        ++s_nJobsPrinted;
}

// ---- print preview ----

std::unique_ptr<CSPrintInfo> CSView::TakePendingPrintInfo() { return std::move(m_pendingPrintInfo); }

void CSView::OnFilePrintPreview()
{
    if (m_pPreview != nullptr || m_inner == nullptr)
        return;
    // The state belongs to the preview once DoPrintPreview returns TRUE, and
    // OnSheetEndPrintPreview deletes it. After FALSE nobody else holds it, so it is deleted here.
    auto* state = new CPrintPreviewState;
    state->nIDMainPane = AFX_IDW_PANE_FIRST;
    state->dwStates = 2;
    if (!DoPrintPreview(0, this, RUNTIME_CLASS(CSPrintPreviewView), state)) {
        AfxMessageBox(kIdpPreviewFailed);
        delete state;
    }
}

// Puts the preview in the place of the frame's main pane: the frame enters preview mode, the pane
// is hidden and loses its id, and the preview is created with that id and the pane's rectangle. If
// the creation fails, the pane and the frame's mode are put back before FALSE is returned.
BOOL CSView::DoPrintPreview(UINT, CView*, CRuntimeClass* pPreviewViewClass, CPrintPreviewState* pState)
{
    CFrameWnd* frame = GetParentFrame();
    if (frame == nullptr)
        frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (frame == nullptr || pPreviewViewClass == nullptr || pState == nullptr)
        return FALSE;
    auto* preview = dynamic_cast<CSPrintPreviewView*>(pPreviewViewClass->CreateObject());
    if (preview == nullptr)
        return FALSE;
    preview->m_pPreviewState = pState;
    frame->OnSetPreviewMode(TRUE, pState);
    // The frame's main pane steps aside: the splitter that holds this window (its bars, tabs and
    // other panes with it), or this window when the frame holds it alone. Left in place, the
    // splitter lay over the preview and hid it.
    HWND pane = ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST);
    // The first pane counts only if it is this window or contains it; otherwise this window alone
    // is swapped out.
    if (pane == nullptr || (pane != m_hWnd && !::IsChild(pane, m_hWnd)))
        pane = m_hWnd;
    // The rectangle is read before hiding and converted to the frame's client coordinates, in
    // which a child window is placed. The pane then gives up its id, because MFC's frame layout
    // gives the client area to the child that bears AFX_IDW_PANE_FIRST, and that is now the
    // preview.
    RECT r{};
    ::GetWindowRect(pane, &r);
    ::MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::SetWindowLongPtrW(pane, GWLP_ID, LONG_PTR(kPaneSave));
    ::ShowWindow(pane, SW_HIDE);
    // Remembered because the hidden pane may be the splitter and not this window;
    // RestorePreviewPane needs to know which.
    m_hPreviewPaneSaved = pane;
    CCreateContext context;
    context.m_pCurrentDoc = GetDocument();
    context.m_pCurrentFrame = frame;
    if (!preview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, r, frame, AFX_IDW_PANE_FIRST, &context)) {
        if (preview->m_hWnd == nullptr)
            delete preview;
        RestorePreviewPane();
        frame->OnSetPreviewMode(FALSE, pState);
        return FALSE;
    }
    m_pPreview = preview;
    // Noted before the preview becomes active, so that closing it can hand the activation back.
    preview->m_pOldActiveView = frame->GetActiveView();
    frame->SetActiveView(preview);
    // By now the preview holds the state. TRUE is returned even though the set-up failed, since
    // FALSE would make OnFilePrintPreview delete the state as well.
    if (!preview->SetPrintView(this)) {
        preview->OnPreviewClose();
        return TRUE;
    }
    preview->Invalidate(TRUE);
    return TRUE;
}

// Gives the hidden pane its id back and shows it. If it was destroyed meanwhile or never noted,
// this window takes the main pane's place, so the frame is not left without one.
void CSView::RestorePreviewPane()
{
    HWND pane = m_hPreviewPaneSaved != nullptr && ::IsWindow(m_hPreviewPaneSaved) ? m_hPreviewPaneSaved : m_hWnd;
    m_hPreviewPaneSaved = nullptr;
    ::SetWindowLongPtrW(pane, GWLP_ID, LONG_PTR(AFX_IDW_PANE_FIRST));
    ::ShowWindow(pane, SW_SHOW);
}

// The first step of a previewed job. m_previewJob stays set only when this returns TRUE; after a
// failure it is null and the later steps do nothing.
BOOL CSView::OnSheetPreparePrinting(CSPrintInfo* info)
{
    CSWorkbook* wb = GetWorkbook();
    if (!wb || !info)
        return FALSE;
    wb->MakeFormatTablesCurrent();
    // The PDF export prints the sheet whole: an automation request waiting must not narrow it.
    if (IsPrintingToPdf())
        if (CSDoc* sheet = wb->GetActiveSheet())
            sheet->ResetDirectPrintRequest();
    CSPrintDlg* dialog = info->GetPrintDlg();
    // Information without a DC and without pages is fresh. What comes from the print dialog has
    // them already and keeps the scope chosen there.
    if (!dialog->m_pd.hDC && !info->Pages().size())
        dialog->m_nPrintScope = BYTE(m_nPrintScope); // a new job: the window's scope
    m_previewJob = std::make_unique<CSPrintJob>();
    BuildJob(dialog->m_nPrintScope, *m_previewJob);
    if (m_previewJob->pages.empty()) {
        m_previewJob.reset();
        return FALSE;
    }
    info->ClearPages();
    for (DWORD entry : m_previewJob->pages)
        info->AddPage(entry & 0xFFFFFF, int(entry >> 24));
    info->SetMinPage(1);
    info->SetMaxPage(UINT(m_previewJob->pages.size()));
    if (!DoPreparePrinting(info) || !dialog->m_pd.hDC) {
        m_previewJob.reset();
        return FALSE;
    }
    // A mail merge previews every record's pages, one record after the other.
    m_nPagesPerRecord = 0;
    if (const DWORD records = MergeRecordCount()) {
        m_nPagesPerRecord = UINT(m_previewJob->pages.size());
        // With 4 pages and 3 records the preview runs to page 12. The product is capped at 65535,
        // the most the dialog's page fields can hold.
        info->SetMaxPage(UINT(std::min<DWORD>(DWORD(m_nPagesPerRecord) * records, 0xFFFF)));
    }
    return TRUE;
}

// Turns a preview page into a page of the job and moves the data source to its record. With 3
// pages per record, page 8 belongs to record 7 / 3 + 1 = 3 and is its page 7 % 3 + 1 = 2. Without
// a merge the number comes back unchanged.
UINT CSView::PreviewSheetPage(UINT page)
{
    if (m_nPagesPerRecord == 0 || page < 1)
        return page;
    if (DWORD(page - 1) / m_nPagesPerRecord >= MergeRecordCount())
        return 0; // past the last record's pages
    if (CSWorkbook* wb = GetWorkbook()) {
        const DWORD record = DWORD((page - 1) / m_nPagesPerRecord + 1);
        // Moving about within one record's pages leaves the data source alone; the record is
        // fetched only when it changes.
        if (wb->GetActiveDataSourcePosition() != record) {
            wb->ActiveDataSourceDoRecord(record);
            if (m_previewJob)
                m_previewJob->extentSheet = nullptr;
        }
    }
    return (page - 1) % m_nPagesPerRecord + 1;
}

// Does for the preview what RunJob does before StartDoc: notes the active sheet, copies the
// options, forgets the last paper and opens the job and the merge session. OnSheetEndPrinting is
// its counterpart.
void CSView::OnSheetBeginPrinting(HDC printer, CSPrintInfo*)
{
    if (!m_previewJob)
        return;
    CSWorkbook* wb = GetWorkbook();
    m_nPreviewActiveSheet = wb ? wb->GetActiveSheetIndex() : 0;
    const SSPrintViewOptions& options = CSPrinterOptions::Get().Current();
    m_previewJob->optionMask = options.mask;
    m_previewJob->optionValues = options.values;
    m_nLastPaper = m_nLastOrientation = -1;
    m_spread.BeginPrintJob(printer, *m_previewJob);
    BeginMergeSession();
}

// Tells through m_bContinuePrinting whether the page exists, then selects its sheet and paper on
// the printer DC. With a null printer just the first part is done.
void CSView::OnSheetPrepareDC(HDC printer, CSPrintInfo* info)
{
    if (!m_previewJob || !info)
        return;
    const UINT page = PreviewSheetPage(info->m_nCurPage);
    info->m_bContinuePrinting = page >= 1 && page <= m_previewJob->pages.size();
    if (!info->m_bContinuePrinting || printer == nullptr)
        return;
    CDC dc;
    // The handle is borrowed. Without the Detach below, the CDC's destructor would delete the
    // caller's DC.
    dc.Attach(printer);
    dc.m_bPrinting = TRUE;
    PrepareSheetPage(dc, *m_previewJob, page);
    dc.Detach();
}

// Works out the page number and record again by itself, but draws whatever sheet is active, so
// OnSheetPrepareDC must have run for the same page first.
void CSView::OnSheetPrint(CDC* dc, CSPrintInfo* info)
{
    if (!m_previewJob || !info || !dc)
        return;
    const UINT page = PreviewSheetPage(info->m_nCurPage);
    if (page < 1 || page > m_previewJob->pages.size())
        return;
    m_previewJob->curPage = page;
    PrintJobPage(dc, *m_previewJob);
}

// Draws job.curPage of the active sheet; callers set both beforehand. A chart sheet goes entirely
// to m_ole. On the grid, PrintPage receives the job before OnDraw draws on the same DC.
void CSView::PrintJobPage(CDC* dc, CSPrintJob& job)
{
    CSWorkbook* wb = GetWorkbook();
    CSDoc* sheet = wb ? wb->GetActiveSheet() : nullptr;
    if (!dc || !dc->m_hDC)
        return;
    if (sheet && CSChartView::ShowsSheet(*sheet)) {
        m_ole.PrintSheetPage(dc, job);
        return;
    }
    m_spread.PrintPage(dc, job);
    m_spread.OnDraw(dc->m_hDC);
}

// Does nothing without a job, so a second call is harmless. The job is released last because
// EndPrintJob still works with it.
void CSView::OnSheetEndPrinting(CSPrintInfo*)
{
    if (!m_previewJob)
        return;
    if (CSWorkbook* wb = GetWorkbook())
        wb->SetActiveSheet(m_nPreviewActiveSheet);
    EndMergeSession();
    m_spread.EndPrintJob(*m_previewJob);
    m_previewJob.reset();
    m_nPagesPerRecord = 0;
}

void CSView::OnSheetEndPrintPreview(CSPrintPreviewView* preview)
{
    if (preview == nullptr)
        return;
    OnSheetEndPrinting(preview->GetPrintInfo());
    CPrintPreviewState* state = preview->m_pPreviewState;
    // Taken away from the preview, so it no longer points at the state that is deleted further
    // down.
    preview->m_pPreviewState = nullptr;
    CFrameWnd* frame = preview->GetParentFrame();
    if (frame != nullptr)
        frame->OnSetPreviewMode(FALSE, state);
    RestorePreviewPane();
    // Read now because the preview object is gone after DestroyWindow.
    CView* old = preview->m_pOldActiveView;
    // The activation moves away before the preview is destroyed, or the frame would keep a pointer
    // to a deleted view. This view steps in when no earlier one was noted.
    if (frame != nullptr)
        frame->SetActiveView(old != nullptr && old != preview ? old : this);
    m_pPreview = nullptr;
    preview->DestroyWindow(); // the preview deletes itself and its job information
    delete state;
    // Comes last, when the restored pane has its id again and the preview is gone, so the layout
    // gives the space to the right window.
    if (frame != nullptr)
        frame->RecalcLayout();
    Invalidate(TRUE);
}

// ---- PDF export ----

CString CSView::ProposedPdfName(const CString& title)
{
    // Characters that a Windows file name cannot hold become underscores, and so does the dot,
    // which leaves the pdf extension as the only one: "Plan 1/2.xls" is proposed as "Plan
    // 1_2_xls".
    CString name = title.Left(31);
    for (int i = 0; i < name.GetLength(); ++i)
        if (std::u16string_view(u"/\\:*?\"><|.").find(name[i]) != std::u16string_view::npos)
            name.SetAt(i, u'_');
    return name;
}

// Loads the driver, paginates, asks for file and options, prints through RunJob and waits for the
// file before it is mailed or opened. The DC is created twice, since the options from the dialog
// have to be applied before the one that prints is made.
void CSView::OnCreatePdf(BOOL sendMail)
{
    CQVApp* app = App();
    CSWorkbook* wb = GetWorkbook();
    if (!app || !wb)
        return;
    wb->MakeFormatTablesCurrent();
    // Without an active sheet the export starts from upright paper number 9, DMPAPER_A4.
    int width = 0, height = 0, orientation = DMORIENT_PORTRAIT, paper = 9;
    if (CSDoc* sheet = wb->GetActiveSheet()) {
        paper = sheet->GetPaperSize();
        CSDoc::GetPaperPixels(paper, width, height);
        if (sheet->GetOrientation() == 2) {
            // The paper's pixels are for the upright sheet, so landscape swaps the sides and sets
            // the orientation to match.
            std::swap(width, height);
            orientation = DMORIENT_LANDSCAPE;
        }
    }
    // 96-dpi pixels to tenths of a millimetre.
    width = MulDiv(width, 254, 96);
    height = MulDiv(height, 254, 96);
    if (!app->LoadPDFDriver()) {
        CString text;
        if (text.LoadString(kIdsPdfDriverMissing))
            AfxMessageBox(text);
        return;
    }
    // Unloads the driver on each return from here on. It is declared before printInfo, so it is
    // destroyed after it, and the DC made by the driver is gone before the driver is.
    struct DriverSession {
        CQVApp* app;
        ~DriverSession() { app->UnloadPDFDriver(); }
    } session{app};
    CPrintInfo printInfo;
    printInfo.m_pPD->m_pd.hDC = app->CreatePDFDC(orientation, width, height, paper);
    if (!printInfo.m_pPD->m_pd.hDC)
        return;
    printInfo.m_bDirect = TRUE;
    printInfo.m_pPD->m_pd.Flags |= PD_PRINTTOFILE;
    CSPrintJob job;
    job.scope = m_nPrintScope;
    job.pages = PaginateJob(job.scope);
    if (job.pages.empty()) {
        ReportNothingToPrint();
        return;
    }

    const CString title = wb->GetTitle();
    CString filter, caption;
    filter.LoadString(kIdsPdfFilter);
    caption.LoadString(kIdsPdfDialogTitle);
    CXPrintToPDFDlg dialog(FALSE, u"pdf", ProposedPdfName(title), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                           this);
    dialog.SetTitle(caption);
    dialog.m_hPDFLib = app->GetPDFLibrary();
    dialog.m_bSendMail = sendMail;
    if (dialog.DoModal() != IDOK)
        return;
    PDFOptions options = dialog.GetOptions();
    if (dialog.m_bXPS)
        CQVApp::DiscardMultilanguageOption(options);
    if (dialog.m_bConcatenate)
        CQVApp::SetPDFConcatOptions(options);
    const CString path = dialog.GetPathName(), fileName = dialog.GetFileName();
    // Noted before the job starts and passed to WaitForFile, because a file of the same name may
    // already be there.
    const long long started = static_cast<long long>(std::time(nullptr));
    const CString docName = title.Left(31);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = docName.GetString();
    info.lpszOutput = path.IsEmpty() ? nullptr : path.GetString();
    app->ApplyPDFPrintOptions(options);
    // The old DC is deleted only once the new one exists. If the creation fails, printInfo still
    // holds a valid DC to release.
    HDC dc = app->CreatePDFDC(orientation, width, height, 0);
    if (!dc)
        return;
    ::DeleteDC(printInfo.m_pPD->m_pd.hDC);
    printInfo.m_pPD->m_pd.hDC = dc;
    CDC printer;
    printer.Attach(dc);
    printer.m_bPrinting = TRUE;
    app->EnablePDFPrinter();
    // The range 1 to 65535 means all pages, in one copy, repeated for each record of a mail merge.
    // Device and port are left to their defaults.
    const BOOL complete = RunJob(printer, job, MergePageOrder(1, 65535, UINT(job.pages.size()), 1, false, MergeRecordCount()), info);
    if (complete && options.bEncrypt)
        app->SetEncryption(path, options);
    // Needed before the returns below: printInfo owns the DC, and a CDC still attached would
    // delete it a second time.
    printer.Detach();
    // A failed job leaves no partial file and is not mailed, converted or opened.
    if (!complete) {
        DeleteFileW(path.GetString());
        return;
    }
    // The end of the print job does not mean that the file is complete on disk, so the steps after
    // it wait up to s_nPdfWaitMs. When the time runs out the user is told, and nothing is mailed,
    // opened or counted.
    if (!WaitForFile(path, started, s_nPdfWaitMs)) {
        CString text;
        text.Format(u"The PDF file %s was not written.", path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ++s_nJobsPrinted;
    qvcore::print::AfterPdfWritten(path, fileName, dialog.m_bSendMail, dialog.m_bXPS, options.bOpenAfterSave);
}
