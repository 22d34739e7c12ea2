/*
 * Shows the current slide in a scrolling, zooming window, passes input to the tool and the
 * document, edits text in place, and prints or exports the slides. The shared state is
 * m_deviceSlide, the slide's rectangle in client pixels: UpdateTransforms derives it from client
 * size, zoom and scroll, and painting, hit testing and the text editor read it, so it must be
 * current before they run. Document hints arrive in OnDocumentNotify, which ends an edit before
 * the layout changes under it. Printing and PDF export share one path: OnPreparePrinting fills
 * m_printHost, RunPrintJob prints page by page through OnPrint, and OnEndPrinting drops the host.
 */
#include "apps/qvshow/ui/SlideView.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/TextDraw.h"
#include "apps/qvshow/text/TextEdit.h"
#include "apps/qvshow/ui/CommandHandlers.h"
#include "apps/qvshow/ui/DrawOperationHost.h"
#include "apps/qvshow/ui/GdiplusSession.h"
#include "apps/qvshow/ui/PrintDialog.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/ribbon/ShapesFormat.h"
#include "libs/qvcore/mail/SendMail.h"
#include "libs/qvcore/view/PrintJob.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/PrintHook.h"
#include "platform/mfc/AfxResource.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Display.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Process.h"
#include "platform/win/WinBase.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/qvshare/pdf/PrintToPdf.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "apps/qvshow/ui/SmallControls.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <string_view>

using namespace qvshow::geom;

namespace {

// Resource ids. The empty prompt and the nothing-to-print text have English fallbacks where they
// are loaded; the missing-driver message has none, so without its string no box appears.
constexpr UINT kIdsNothingToPrint = 17488;
constexpr UINT kIdsEmptyPrompt = 17360;
constexpr UINT kAccelerators = 17115;
constexpr UINT kIdsPdfDriverMissing = 23579;
constexpr UINT kIdsPdfFilter = 23496;
constexpr UINT kIdsPdfDialogTitle = 23497;
constexpr UINT kIdpFailedToStartPrint = 61702;
// Compared without regard to case with the chosen device's name in OnPreparePrinting.
constexpr const char16_t* kPdfDriverName = u"Morvo Driver";
// UpdateTransforms takes this off all four sides, so an 840 by 640 client leaves 800 by 600 for a
// fitted slide.
constexpr int kDeskMargin = 20; // pixels around the slide in the client area

// Gives null when the running application is not a CQVApp, so the callers test the result before
// they use it.
CQVApp* App() { return dynamic_cast<CQVApp*>(AfxGetApp()); }

// The slides a job prints: the selected ones for the selection range, else every slide shown
// in the show (hidden slides carry 0x0004 in their transition flags).
void FillJobSlides(CPDoc* doc, bool selectionOnly, TOrderIdCollection<CPSlide>& job)
{
    // The hidden flag is not tested on this branch, so a slide that is both hidden and selected is
    // printed.
    if (selectionOnly) {
        for (const auto& slide : doc->GetSelection()->GetSlides()->Elements())
            job.Add(slide);
        return;
    }
    for (const auto& slide : doc->Slides()->Elements())
        if (!(slide->Animation().flags & 0x0004))
            job.Add(slide);
}

} // namespace

// Counts finished jobs: OnFilePrint raises it after a complete job, ExportPdf only once the
// written file has turned up.
int CPSlideView::s_nJobsPrinted = 0;
// A hook that is null until code elsewhere sets it; ActivateObject answers -1 as long as it is.
CPSlideView::ObjectActivator CPSlideView::s_activator = nullptr;
// Passed to WaitForFile after a complete PDF job; 30000 is half a minute.
DWORD CPSlideView::s_nPdfWaitMs = 30000;

// Lets the framework create the view from its run-time class, which needs the constructor without
// arguments.
IMPLEMENT_DYNCREATE(CPSlideView, CPView)

BEGIN_MESSAGE_MAP(CPSlideView, CPView)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_SHOWWINDOW()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_CONTEXTMENU()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_COMMAND(CPSlideView::kCmdSelectTool, &CPSlideView::OnSelectTool)
    ON_COMMAND(CPSlideView::kCmdTextBox, &CPSlideView::OnTextBoxTool)
    ON_COMMAND(CPSlideView::kCmdTextEffect, &CPSlideView::OnTextEffectTool)
    ON_COMMAND(CPSlideView::kCmdCancel, &CPSlideView::OnCancelTool)
    ON_UPDATE_COMMAND_UI(CPSlideView::kCmdSelectTool, &CPSlideView::OnUpdateToolCommand)
    ON_UPDATE_COMMAND_UI(CPSlideView::kCmdTextBox, &CPSlideView::OnUpdateToolCommand)
    ON_UPDATE_COMMAND_UI(CPSlideView::kCmdTextEffect, &CPSlideView::OnUpdateToolCommand)
    ON_NOTIFY(CPSlideView::kShapeChosen, CPSlideView::kShapesGallery, &CPSlideView::OnShapeGalleryChoice)
    ON_NOTIFY(CPSlideView::kShapeStatus, CPSlideView::kShapesGallery, &CPSlideView::OnShapeGalleryStatus)
    ON_UPDATE_COMMAND_UI(CPSlideView::kShapesGallery, &CPSlideView::OnUpdateWhileSlidesSelected)
    ON_UPDATE_COMMAND_UI(42109, &CPSlideView::OnUpdateWhileSlidesSelected)
    ON_UPDATE_COMMAND_UI(42035, &CPSlideView::OnUpdateWhileSlidesSelected)
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_ERASEBKGND()
    ON_COMMAND(ID_FILE_PRINT, &CPSlideView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CPSlideView::OnFilePrint)
    ON_COMMAND(CPSlideView::kCmdExportPdf, &CPSlideView::OnExportPdf)
    ON_COMMAND(CPSlideView::kCmdSendAsPdf, &CPSlideView::OnSendAsPdf)
END_MESSAGE_MAP()

CPSlideView::CPSlideView() : m_commands(std::make_unique<IMP_commands_slide_view>(this))
{
    qvshow::StartGdiplus();
    m_tool.SetView(this);
}

// Both bar styles are present from the start; UpdateScrollBars then shows or hides each bar as the
// content needs.
BOOL CPSlideView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_HSCROLL | WS_VSCROLL;
    return CPView::PreCreateWindow(cs);
}

BOOL CPSlideView::PreTranslateMessage(MSG* pMsg)
{
    // While text is edited its keys are the editor's, not the view's shortcuts.
    if (pMsg && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd && !TextEditor()) {
        // The flag is set before the load, so a table that fails to load is tried once and not
        // again at every key.
        if (!m_accelLoaded) {
            m_accelLoaded = true;
            m_accel = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAccelerators));
        }
        // A matching key becomes a command sent to this view. Returning TRUE keeps the same key
        // from also reaching OnKeyDown.
        if (m_accel && TranslateAcceleratorW(m_hWnd, m_accel, pMsg))
            return TRUE;
    }
    return CPView::PreTranslateMessage(pMsg);
}

// Offers a command to the command object, then the tool, then an open text editor, and last to the
// base class routing. The first to answer TRUE ends the search, so the order decides who wins when
// two of them know the same id.
BOOL CPSlideView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_commands && m_commands->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_tool.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The text requests go to the editor while text is edited; else on through the document
    // to every selected object.
    if (CPTextEdit* edit = TextEditor(); edit && edit->GetSafeHwnd() && nID == kTextEditNotifyFrom &&
                                        HIWORD(UINT(nCode)) == WM_NOTIFY && pExtra && !pHandlerInfo) {
        // The framework routes WM_NOTIFY with the message number in the high word of nCode and the
        // notification code in the low word. A null pHandlerInfo marks a real call, not a question
        // about who would handle it.
        const UINT code = LOWORD(UINT(nCode));
        auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
        // A range test, so it relies on the text request codes lying without a gap between these
        // two constants.
        if (code >= kTextEditSetCharFormat && code <= kTextEditGrowFont && notify->pNMHDR) {
            // The header is rewritten to agree with the id and code the request was routed by, and
            // the caller's structure keeps these values afterwards.
            notify->pNMHDR->idFrom = kTextEditNotifyFrom;
            notify->pNMHDR->code = code;
            const LRESULT result = edit->SendMessage(WM_NOTIFY, kTextEditNotifyFrom, LPARAM(notify->pNMHDR));
            if (notify->pResult)
                *notify->pResult = result;
            return TRUE;
        }
    }
    // The editing commands act on the open editor's text before the document's.
    if (CPTextEdit* edit = TextEditor(); edit && CPTextEdit::IsEditorCommand(nID) &&
                                        edit->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CPView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CPSlideView::OnUpdate(CView*, LPARAM lHint, CObject* pHint)
{
    // Hint 0 is the plain "something changed" update; it carries nothing to tell the observers, so
    // a repaint is enough.
    if (lHint == 0) {
        Invalidate();
        return;
    }
    // The other observers hear of it, and the view reacts as they do (the grid and guides shown
    // or hidden, say, paint at once); a text-editing request comes only as a notification.
    NotifyDocument(UINT(lHint), LPARAM(pHint));
    if (lHint != 4)
        OnDocumentNotify(UINT(lHint), LPARAM(pHint));
}

// Gives the text for where the view stands. Without a document or a current slide it is empty, and
// a string resource that is missing or empty is replaced by the English text in the code.
CString CPSlideView::PositionText() const
{
    CPDoc* doc = GetPDoc();
    if (!doc)
        return CString();
    CString text;
    // Masters are recognised by the collection being shown, before the current slide is looked at,
    // so they get a label without a number.
    if (doc->CurrentCollection() == doc->Masters()) {
        if (!text.LoadString(17325) || text.IsEmpty())
            text = u"Slide Master";
        return text;
    }
    CPSlide* slide = doc->GetSelection()->GetCurrentSlide();
    if (!slide)
        return CString();
    const int count = doc->Slides()->GetCount();
    if (count <= 0) {
        if (!text.LoadString(17323) || text.IsEmpty())
            text = u"No slides";
        return text;
    }
    CString format;
    if (!format.LoadString(17324) || format.IsEmpty())
        format = u"Slide %d of %d";
    // The index counts from 0: index 2 in a document of 12 slides reads "Slide 3 of 12" with the
    // fallback format.
    text.Format(format.GetString(), slide->GetIndex() + 1, count);
    return text;
}

// The editors were made with this view and carry a handler that calls it, so they go first, while
// the other members still exist.
CPSlideView::~CPSlideView()
{
    m_textEdit.reset();
    m_endedTextEdit.reset();
    if (m_accel)
        DestroyAcceleratorTable(m_accel);
    m_printHost.reset();
    // Gives back the reference OnDraw got from CoCreateInstance; the pointer is still null if no
    // slide was ever painted.
    if (m_graphics)
        m_graphics->Release();
}

// Made at the first call and kept for the view's lifetime. The view owns it, so callers must not
// delete the pointer or keep it longer than the view.
CPTextDraw* CPSlideView::CreateTextDraw()
{
    if (!m_textDraw) {
        m_textDraw = std::make_unique<CPTextDraw>();
        m_textDraw->SetScaledToSlide(true);
    }
    return m_textDraw.get();
}

// ---- zoom and layout ----

float CPSlideView::GetFitZoom()
{
    // Compares client area and page in points and takes the tighter axis. At 96 dpi a client 960
    // pixels wide is 720 points; with a margin of 40 pixels, or 30 points, a 720 point slide fits
    // at 720 / 750 = 0.96. Without a document or window the answer is 1.
    CPDoc* doc = GetPDoc();
    if (!doc || !m_hWnd)
        return 1.0f;
    CRect client;
    GetClientRect(&client);
    const CPGlobalSettings& g = CPGlobalSettings::Instance();
    // MulDiv answers -1 for a zero divisor, so a resolution counts as at least 1.
    const int dpiX = std::max(1, g.resolutionX), dpiY = std::max(1, g.resolutionY);
    const float marginX = float(MulDiv(g.viewMargin, 72, dpiX)), marginY = float(MulDiv(g.viewMargin, 72, dpiY));
    const float clientX = float(MulDiv(client.Width(), 72, dpiX)), clientY = float(MulDiv(client.Height(), 72, dpiY));
    const auto& ps = doc->Settings().pageSetup;
    return std::min(clientX / (float(ps.width) + marginX), clientY / (float(ps.height) + marginY));
}

// Switches between a fitted zoom, for which the zoom argument is ignored, and a fixed one. Either
// way the scroll bars and m_deviceSlide are brought up to date before the repaint.
void CPSlideView::SetZoom(float zoom, bool fit)
{
    m_fit = fit;
    if (fit) {
        m_zoom = GetFitZoom();
    } else {
        if (zoom == m_zoom)
            return;
        // The stored zoom stays within a tenth and four times; a request for 5 is kept as 4.
        m_zoom = std::clamp(zoom + 9.5367431640625e-07f, 0.1f, 4.0f);
    }
    UpdateScrollBars();
    if (fit) {
        // Bars that came or went changed the client area the fit is measured in.
        m_zoom = GetFitZoom();
        UpdateTransforms();
    }
    // RDW_UPDATENOW paints before the call returns, so quick zoom steps are seen one by one and
    // not merged into a later paint.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// Recomputes m_deviceSlide. The slide starts as a rectangle in points, is scaled to pixels,
// centred in the client area, zoomed and finally moved by the scroll position. Call it after a
// change to client size, page size, zoom or scroll.
void CPSlideView::UpdateTransforms()
{
    CPDoc* doc = GetPDoc();
    if (!doc || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(kDeskMargin, kDeskMargin);
    const auto& ps = doc->Settings().pageSetup;
    // Without a page of at least one point the old rectangle stays, and the divisions below are
    // never reached.
    if (ps.width < 1 || ps.height < 1)
        return;
    const CPGlobalSettings& g = CPGlobalSettings::Instance();
    // One resolution, the lower, serves both axes, so the slide is not stretched where they
    // differ.
    const int dpi = std::max(1, std::min(g.resolutionX, g.resolutionY));
    RectF slide{0, 0, float(ps.width), float(ps.height)};
    const float sx = float(client.Width()) / slide.right, sy = float(client.Height()) / slide.bottom;
    // Fitted, the smaller ratio keeps the proportions: an 800 by 600 area and a 720 by 540 slide
    // give 1.11 on both axes. Otherwise points become pixels, so 720 points at 96 dpi are 960
    // pixels before the zoom.
    ScaleRectAboutCentre(slide, m_fit ? std::min(sx, sy) : float(dpi) / 72.0f);
    const PointF centre = RectCentre(slide);
    OffsetRectF(slide, {float(client.left + client.right) / 2 - centre.x, float(client.top + client.bottom) / 2 - centre.y});
    // Done after centring, so the slide grows about the middle of the client area. A fitted slide
    // skips it because its ratio already is the final scale.
    if (!m_fit)
        ScaleRectAboutCentre(slide, m_zoom);
    // Scroll positions are client pixels, so they are applied last, when nothing scales them any
    // more.
    OffsetRectF(slide, {-m_scrollX, -m_scrollY});
    m_deviceSlide = RectFromRectF(slide);
    // An open editor is a window of its own and has to follow each move or change of scale.
    RepositionTextEdit();
}

// Sets both scroll ranges from the slide and the objects reaching beyond it, and carries the old
// scroll position over in proportion. m_deviceSlide is computed twice: unscrolled for measuring,
// then with the new position.
void CPSlideView::UpdateScrollBars()
{
    CPDoc* doc = GetPDoc();
    CPSlide* slide = doc ? doc->GetSelection()->GetCurrentSlide() : nullptr;
    // With no current slide both bars go and the range is emptied, so later scroll messages have
    // nowhere to move.
    if (!slide || !m_hWnd) {
        if (m_hWnd) {
            ShowScrollBar(SB_HORZ, FALSE);
            ShowScrollBar(SB_VERT, FALSE);
        }
        m_range = RECT{};
        return;
    }
    const float oldX = m_scrollX, oldY = m_scrollY;
    const RECT oldRange = m_range;
    // SlideToClient works through m_deviceSlide, which includes the scroll offset; left in, the
    // old position would be counted into the new range.
    m_scrollX = m_scrollY = 0;
    UpdateTransforms();
    // The slide united with its objects, in client pixels.
    const auto& ps = doc->Settings().pageSetup;
    RectF extent;
    qvshow::geom::SetEmptyRect(extent);
    qvshow::geom::IncludePoint(extent, PointF{0, 0});
    qvshow::geom::IncludePoint(extent, PointF{float(ps.width), float(ps.height)});
    for (CPSlideObject* o : slide->ObjectsInZOrder()) {
        RectF b;
        // An object that reports no bounding rectangle adds nothing to the extent.
        if (o->GetBoundingRect(b)) {
            qvshow::geom::IncludePoint(extent, PointF{b.left, b.top});
            qvshow::geom::IncludePoint(extent, PointF{b.right, b.bottom});
        }
    }
    const POINT a = SlideToClient(extent.left, extent.top), c = SlideToClient(extent.right, extent.bottom);
    CRect client;
    GetClientRect(&client);
    // Works out one axis: sets the range, shows or hides the bar and returns the new scroll
    // position.
    auto axis = [&](int bar, LONG lo, LONG hi, LONG clientLo, LONG clientHi, LONG oldMin, LONG oldMax, float old,
                    LONG& rangeMin, LONG& rangeMax) -> float {
        if (lo < clientLo || hi > clientHi) {
            // Leaves 20 pixels of desk beyond the content. Content from -50 to 1000 in a client of
            // 0 to 800 gives a range of -70 to 220: at -70 its left edge stands at 20, at 220 its
            // right edge stands at 780.
            rangeMin = lo >= 21 ? 0 : lo - 20;
            rangeMax = hi + 20 - clientHi > 0 ? hi + 20 - clientHi : 0;
            SetScrollRange(bar, rangeMin, rangeMax, TRUE);
            // With no earlier range the position is the middle, 75 for a range of -70 to 220.
            // Otherwise the fraction is kept: 50 in an old range of 0 to 200 is a quarter, which
            // becomes -70 + 290 / 4 = 2.5.
            const float position = oldMax - oldMin < 1
                                       ? float(rangeMin) + float(rangeMax - rangeMin) / 2
                                       : float(rangeMin) + std::fabs(old - float(oldMin)) / float(oldMax - oldMin) *
                                                               float(rangeMax - rangeMin);
            ShowScrollBar(bar, TRUE);
            SetScrollPos(bar, int(position), TRUE);
            return position;
        }
        // Content that fits gets range and position 0, which leaves the slide centred on this
        // axis.
        rangeMin = rangeMax = 0;
        ShowScrollBar(bar, FALSE);
        return 0;
    };
    // Showing or hiding a bar can resize the client area and so bring a nested OnSize, which runs
    // this method again. The ranges are gathered here and stored in m_range once both axes are
    // done.
    RECT range{};
    m_scrollX = axis(SB_HORZ, a.x, c.x, client.left, client.right, oldRange.left, oldRange.right, oldX, range.left,
                     range.right);
    m_scrollY = axis(SB_VERT, a.y, c.y, client.top, client.bottom, oldRange.top, oldRange.bottom, oldY, range.top,
                     range.bottom);
    m_range = range;
    // The first pass ran with scroll 0; this one moves m_deviceSlide, and an open editor, to the
    // final position.
    UpdateTransforms();
}

// Handles both bars. Positions are client pixels: a line is 10, a page 100, whatever the zoom.
void CPSlideView::Scroll(bool horizontal, UINT code, UINT thumb)
{
    float& position = horizontal ? m_scrollX : m_scrollY;
    const LONG lo = horizontal ? m_range.left : m_range.top, hi = horizontal ? m_range.right : m_range.bottom;
    float next = position;
    switch (code) {
    case SB_LINEUP: next -= 10; break;
    case SB_LINEDOWN: next += 10; break;
    case SB_PAGEUP: next -= 100; break;
    case SB_PAGEDOWN: next += 100; break;
    case SB_THUMBPOSITION:
    // Read as a signed number, because a range may begin below zero, for example at -70.
    case SB_THUMBTRACK: next = float(int(thumb)); break;
    case SB_TOP: next = float(lo); break;
    case SB_BOTTOM: next = float(hi); break;
    default: return;
    }
    // An axis without a bar has the range 0 to 0, so the position stays 0 and the test below
    // returns without a repaint.
    next = std::clamp(next, float(lo), float(hi));
    if (next == position)
        return;
    const float old = position;
    position = next;
    SetScrollPos(horizontal ? SB_HORZ : SB_VERT, int(next), TRUE);
    UpdateTransforms();
    Invalidate();
    (void)old;
}

void CPSlideView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) { Scroll(true, nSBCode, nPos); }
void CPSlideView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { Scroll(false, nSBCode, nPos); }

// Turns client pixels into slide points, the reverse of SlideToClient. With the slide from 100 to
// 1060 across and a page 720 points wide, pixel 580 is 480 * 720 / 960 = 360, the middle. Results
// are not limited to the page: a pixel left of the slide gives a negative x.
CPPointF CPSlideView::ClientToSlide(POINT pt) const
{
    CPDoc* doc = GetPDoc();
    const auto& ps = doc->Settings().pageSetup;
    const float w = float(m_deviceSlide.right - m_deviceSlide.left), h = float(m_deviceSlide.bottom - m_deviceSlide.top);
    // Before a first layout the rectangle is empty; a default point is returned in place of a
    // division by zero.
    if (w <= 0 || h <= 0)
        return CPPointF{};
    return CPPointF{float(pt.x - m_deviceSlide.left) * float(ps.width) / w, float(pt.y - m_deviceSlide.top) * float(ps.height) / h};
}

// Like the other mouse handlers, gives the tool slide points, so the tool need not know about zoom
// or scrolling.
void CPSlideView::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A click beside the editor ends editing (clicks on it are the editor's own window's).
    EndTextEdit();
    // The keys after a click are the view's (its tool's and the editor a click may open).
    if (::GetFocus() != m_hWnd)
        SetFocus();
    const CPPointF p = ClientToSlide(point);
    m_tool.OnLButtonDown(nFlags, p.x, p.y);
}

void CPSlideView::OnLButtonUp(UINT nFlags, CPoint point)
{
    const CPPointF p = ClientToSlide(point);
    m_tool.OnLButtonUp(nFlags, p.x, p.y);
}

void CPSlideView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    const CPPointF p = ClientToSlide(point);
    m_tool.OnLButtonDblClk(nFlags, p.x, p.y);
}

void CPSlideView::OnRButtonDown(UINT nFlags, CPoint point)
{
    EndTextEdit();
    if (::GetFocus() != m_hWnd)
        SetFocus();
    const CPPointF p = ClientToSlide(point);
    m_tool.OnRButtonDown(nFlags, p.x, p.y);
}

void CPSlideView::OnRButtonUp(UINT nFlags, CPoint point)
{
    const CPPointF p = ClientToSlide(point);
    // The tool goes first, so what it does to the selection is done before OnContextMenu asks the
    // selection for its menu.
    m_tool.OnRButtonUp(nFlags, p.x, p.y);
    // The default processing raises the context menu once.
    CPView::OnRButtonUp(nFlags, point);
}

void CPSlideView::OnContextMenu(CWnd* pWnd, CPoint)
{
    CPDoc* doc = GetPDoc();
    // A request from another window, or without a document, is left to the default processing.
    if (!pWnd || pWnd->m_hWnd != m_hWnd || !doc) {
        Default();
        return;
    }
    CPContextMenuInfo info;
    // An answer of -1 means there is no menu for this selection.
    if (doc->GetSelection()->BuildContextMenu(&info) == -1)
        return;
    // The loaded menu is a bar whose first entry holds the popup that is shown.
    HMENU popup = info.Menu().m_hMenu ? ::GetSubMenu(info.Menu().m_hMenu, 0) : nullptr;
    if (!popup)
        return;
    // The pointer's place is used and the message's own point ignored; that point is (-1, -1) when
    // the menu is asked for from the keyboard.
    POINT at{};
    ::GetCursorPos(&at);
    CMenu shown;
    shown.Attach(popup);
    // A view without a main window (embedded, or in a test frame) gives the choice to its frame.
    CWnd* owner = AfxGetMainWnd();
    if (!owner)
        owner = GetParentFrame();
    CXTPCommandBars::TrackPopupMenu(&shown, TPM_RIGHTBUTTON, at.x, at.y, owner);
    // The popup still belongs to the menu in info. Without Detach, the destructor of shown would
    // destroy it as well.
    shown.Detach();
}

void CPSlideView::OnMouseMove(UINT nFlags, CPoint point)
{
    const CPPointF p = ClientToSlide(point);
    m_tool.OnMouseMove(nFlags, p.x, p.y);
}

BOOL CPSlideView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (pWnd == this && nHitTest == HTCLIENT) {
        // WM_SETCURSOR carries no position, so the pointer is asked for and mapped into the client
        // area first.
        POINT pt{};
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        const CPPointF p = ClientToSlide(pt);
        // Id 0 means the tool has no cursor of its own here. Then, or when the cursor cannot be
        // loaded, the base class chooses.
        if (const int id = m_tool.OnSetCursor(p.x, p.y, message))
            if (HCURSOR cursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))) {
                ::SetCursor(cursor);
                // TRUE ends the processing; passing the message on could set another cursor over
                // this one.
                return TRUE;
            }
    }
    return CPView::OnSetCursor(pWnd, nHitTest, message);
}

// Turns the tool commands into calls on the tool. Kind 0 is plain selection, the same value
// OnUpdateToolCommand tests to mark the select command.
void CPSlideView::OnToolCommand(UINT nID)
{
    switch (nID) {
    case kCmdSelectTool:
        m_tool.ChooseShapeTool(0, 0);
        break;
    case kCmdTextBox:
        m_tool.ChooseShapeTool(CPTool::kKindTextBox, 0);
        break;
    case kCmdTextEffect:
        m_tool.ChooseShapeTool(CPTool::kKindTextEffect, 0);
        break;
    case kCmdCancel:
        // Cancel is played to the tool as the Escape key, so command and key take one path.
        m_tool.OnKeyDown(VK_ESCAPE, 0, 0);
        break;
    default:
        break;
    }
}

void CPSlideView::OnUpdateToolCommand(CCmdUI* pCmdUI)
{
    const int kind = m_tool.GetCreatingKind();
    // An id that is neither of the two named here is taken for the text effect command, so a new
    // tool command bound to this handler needs its own case.
    const bool pressed = pCmdUI->m_nID == kCmdSelectTool ? kind == 0
                         : pCmdUI->m_nID == kCmdTextBox  ? kind == CPTool::kKindTextBox
                                                         : kind == CPTool::kKindTextEffect;
    pCmdUI->Enable(GetPDoc() && GetPDoc()->GetSelection()->GetCurrentSlide() != nullptr);
    pCmdUI->SetCheck(pressed ? 1 : 0);
}

void CPSlideView::OnShapeGalleryChoice(tagNMHDR* pNotify, LRESULT* pResult)
{
    // The answer is set before the request is looked at, so the gallery gets 1 even when nothing
    // is started.
    if (pResult)
        *pResult = 1;
    // The notification header is read as the larger request structure, which works only if the
    // sender passed one that begins with that header.
    const auto* request = reinterpret_cast<const QVSHAPE_REQUEST*>(pNotify);
    if (!request)
        return;
    const int type = request->nShapeType, sub = request->nSubIndex;
    // A line entry names its kind of line; one the line tools do not know starts nothing.
    if (type == CPTool::kKindLine && (sub < 0 || sub > 5))
        return;
    m_tool.ChooseShapeTool(type, sub);
}

void CPSlideView::OnShapeGalleryStatus(tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pResult)
        *pResult = 1;
    auto* status = reinterpret_cast<QVSHAPE_STATUS*>(pNotify);
    if (!status)
        return;
    status->nShapeType = m_tool.GetCreatingKind();
    // With no shape being created the index is -1, because 0 is a valid index, as the line kinds 0
    // to 5 show.
    status->nSubIndex = status->nShapeType ? m_tool.CreationSubtype() : -1;
    status->bBasicShapes = status->bLines = status->bConnectors = true;
}

void CPSlideView::OnUpdateWhileSlidesSelected(CCmdUI* pCmdUI)
{
    CPDoc* doc = GetPDoc();
    pCmdUI->Enable(doc && doc->GetSelection()->GetSlideCount() > 0);
}

// Answers -1 when there is no hook or no object; otherwise the hook's own result.
int CPSlideView::ActivateObject(CPSlideObject* object, const tagMSG* msg, int mode)
{
    return s_activator && object ? s_activator(*this, object, msg, mode) : -1;
}

// ---- in-place text editing ----

CPTextEdit* CPSlideView::TextEditor() const
{
    // This is the test for "text is being edited": the editor object alone does not count, its
    // window must still exist.
    return m_textEdit && m_textEdit->GetSafeHwnd() ? m_textEdit.get() : nullptr;
}

bool CPSlideView::HidesTextOf(const CPSlideObject* object)
{
    return object && TextEditor() && m_textEdit->Object() == object;
}

// Client pixels for one slide point, for example 960 / 720 = 1.33. It is 0 without a document or a
// usable page width, and BeginTextEdit refuses to open at 0.
float CPSlideView::DeviceScale() const
{
    CPDoc* doc = GetPDoc();
    const int width = doc ? doc->Settings().pageSetup.width : 0;
    return width >= 1 ? float(m_deviceSlide.right - m_deviceSlide.left) / float(width) : 0.0f;
}

bool CPSlideView::BeginTextEdit(CPSlideObject* object)
{
    // Opens the in-place editor on an object, ending an edit of another object first. False means
    // no editor is open on it; true also covers the case where it was being edited already.
    if (!object || !m_hWnd)
        return false;
    // Asking again for the same object keeps the open editor, with its window and text.
    if (TextEditor() && m_textEdit->Object() == object)
        return true;
    EndTextEdit();
    // Frees the editor that EndTextEdit set aside, which may have been in the middle of its own
    // handler then.
    m_endedTextEdit.reset();
    // Both scale and origin come from m_deviceSlide, so it is brought up to date first.
    UpdateTransforms();
    const float scale = DeviceScale();
    // Written as a negation so that a value that is not a number is refused as well.
    if (!(scale > 0))
        return false;
    std::unique_ptr<CPTextEdit> edit = CPTextEdit::MakeTextEdit(scale, this);
    if (!edit)
        return false;
    edit->SetOrigin(POINT{m_deviceSlide.left, m_deviceSlide.top});
    if (!edit->BeginEdit(object))
        return false;
    // Escape in the editor ends editing here, so the view forgets the editor with its window.
    edit->SetEndEditHandler([this] { EndTextEdit(); });
    // The view takes the editor over only after BeginEdit has succeeded; on the earlier returns
    // the local pointer frees it and m_textEdit stays empty.
    m_textEdit = std::move(edit);
    m_textEdit->SetFocus();
    // The object shows no prompt and its views know it is being edited.
    m_editedObject = object;
    // The object is marked before the notification goes out, so observers that look at it find it
    // in the editing state.
    object->SetEditing(true);
    if (CPDoc* doc = GetPDoc())
        doc->Notify(kHintEditBegun, LPARAM(object));
    Invalidate(FALSE);
    return true;
}

// Closes the editor, writes the text back and tells the observers. With no editor it does nothing,
// so callers need not check first.
void CPSlideView::EndTextEdit()
{
    if (!m_textEdit)
        return;
    // Destroying the window writes the text back. The object itself may be running the handler
    // that called here, so it is freed only later.
    m_endedTextEdit = std::move(m_textEdit);
    // m_textEdit is empty by now, so a nested call during the destruction, through a focus change
    // or the end handler, returns at the first test.
    if (m_endedTextEdit->GetSafeHwnd())
        m_endedTextEdit->DestroyWindow();
    // Moved out of the member first, so the object leaves the editing state once, even if the
    // notification leads back here.
    if (CPSmartPtr<CPSlideObject> object = std::move(m_editedObject)) {
        object->SetEditing(false);
        // Comes after the window is gone, because only then has the final text been written back
        // and can be judged empty.
        object->RestorePlaceholderIfEmpty();
        if (CPDoc* doc = GetPDoc())
            doc->Notify(kHintEditEnded, LPARAM(object.get()));
    }
    if (m_hWnd) {
        // The focus is taken only when nobody has it, as after the editor's window vanished with
        // it; a window the user has just gone to keeps it.
        if (::GetFocus() == nullptr)
            SetFocus();
        Invalidate(FALSE);
    }
}

// Called at the end of UpdateTransforms, so zooming, scrolling and resizing carry the open editor
// along with the slide.
void CPSlideView::RepositionTextEdit()
{
    if (!TextEditor())
        return;
    m_textEdit->SetOrigin(POINT{m_deviceSlide.left, m_deviceSlide.top});
    m_textEdit->Reposition(DeviceScale());
}

void CPSlideView::OnDestroy()
{
    // Must come before the base class call, while the view's window and document can still take
    // the text.
    EndTextEdit();
    CPView::OnDestroy();
}

void CPSlideView::OnShowWindow(BOOL bShow, UINT nStatus)
{
    // A hidden view does not keep an edit open; the text is written back at once.
    if (!bShow)
        EndTextEdit();
    CPView::OnShowWindow(bShow, nStatus);
}

void CPSlideView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_tool.OnChar(nChar, nRepCnt, nFlags) == 0)
        CPView::OnChar(nChar, nRepCnt, nFlags);
}

void CPSlideView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The tool answers 0 to let the view apply its own keys.
    if (m_tool.OnKeyDown(nChar, nRepCnt, nFlags) != 0)
        return;
    // Ctrl+A is the view's Select All (the frame leaves the key to the views).
    if (nChar == 'A' && ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0) {
        // Ctrl with Alt is left out because AltGr arrives as that pair. The command is sent as a
        // message, so it takes the usual route through OnCmdMsg.
        SendMessage(WM_COMMAND, IMP_commands_slide_view::kCmdSelectAll, 0);
        return;
    }
    CPDoc* doc = GetPDoc();
    if (doc && (nChar == VK_LEFT || nChar == VK_RIGHT || nChar == VK_UP || nChar == VK_DOWN)) {
        const bool horizontal = nChar == VK_LEFT || nChar == VK_RIGHT;
        // The step is 5 with no conversion from pixels, so it is the same at any zoom. Left and up
        // are negative.
        const float delta = (nChar == VK_LEFT || nChar == VK_UP) ? -5.0f : 5.0f;
        doc->GetSelection()->MoveObjectsBy(delta, horizontal, true);
    }
    CPView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CPSlideView::OnSize(UINT nType, int cx, int cy)
{
    CPView::OnSize(nType, cx, cy);
    // The fitted zoom depends on the client size, so it is taken again before the scroll bars are
    // laid out.
    if (m_fit)
        m_zoom = GetFitZoom();
    UpdateScrollBars();
    Invalidate();
}

BOOL CPSlideView::OnMouseWheel(UINT nFlags, short zDelta, CPoint)
{
    if (nFlags & MK_CONTROL) {
        // At the end of the zoom range the message still counts as handled, so Ctrl with the wheel
        // does not turn into scrolling.
        if ((m_zoom <= 0.1f && zDelta < 0) || (m_zoom > 4.0f && zDelta > 0))
            return TRUE;
        // A full notch is 120, which changes the zoom by 0.1: from 1.0 to 1.1 with the wheel
        // turned up.
        SetZoom(std::clamp(m_zoom + float(zDelta) / 1200.0f, 0.1f, 4.0f), false);
        return TRUE;
    }
    if (nFlags & MK_SHIFT)
        return FALSE;
    // One scroll message a notch: a page when the wheel scrolls pages, else a line.
    if (!(GetStyle() & WS_VSCROLL) && !(GetStyle() & WS_HSCROLL))
        return TRUE;
    const int lines = WheelScrollLines();
    const int n = MulDiv(-zDelta, lines, 120);
    // The direction follows the wheel (with page scrolling n's sign is the lines' -1, not the wheel's).
    const bool down = zDelta < 0;
    const UINT code = (n == -1 || lines == -1) ? (down ? SB_PAGEDOWN : SB_PAGEUP) : (down ? SB_LINEDOWN : SB_LINEUP);
    // Goes through OnVScroll, which limits the position. A notch of 120 up with 3 lines set gives
    // n = -3 and sends one SB_LINEUP, which is 10 pixels.
    SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    UpdateWindow();
    return TRUE;
}

// A value other than 0 replaces the system's setting in WheelScrollLines; -1 then stands for
// scrolling by pages.
int CPSlideView::s_wheelLinesForTesting = 0;

int CPSlideView::WheelScrollLines()
{
    if (s_wheelLinesForTesting != 0)
        return s_wheelLinesForTesting;
    // Read once for the life of the process, so a later change of the system setting is not seen.
    // If the query fails, 3 lines are used.
    static const int lines = [] {
        UINT value = 3;
        if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &value, 0))
            value = 3;
        // The system's mark for page scrolling is the largest UINT; -1 stands for it here, and
        // OnMouseWheel tests for that.
        return value == WHEEL_PAGESCROLL ? -1 : int(value);
    }();
    return lines;
}

void CPSlideView::OnDocumentNotify(UINT hint, LPARAM param)
{
    // A request to edit an object's text (param the object), at the pointer.
    if (hint == 4 && param) {
        // A button press is made up at the pointer's screen position, so the activator gets the
        // request in the form of a click.
        MSG msg{};
        msg.hwnd = m_hWnd;
        msg.message = WM_LBUTTONDOWN;
        POINT pt{};
        ::GetCursorPos(&pt);
        msg.pt = pt;
        ActivateObject(reinterpret_cast<CPSlideObject*>(param), &msg, 4);
        return;
    }
    // Another slide, a new order or page, or a reloaded document: the edited object may be gone
    // or elsewhere, so its editing ends first.
    if (hint == CPDoc::kHintPageSetup || hint == CPDoc::kHintSlideInserted || hint == CPDoc::kHintOpened ||
        hint == CPDoc::kHintGoToSlide || hint == CPDoc::kHintSlidesChanged || hint == CPDoc::kHintClosing)
        EndTextEdit();
    // The closing hint ended the edit above but is left out here: a document about to go needs no
    // new layout.
    if (hint == CPDoc::kHintPageSetup || hint == CPDoc::kHintSlideInserted || hint == CPDoc::kHintOpened ||
        hint == CPDoc::kHintGoToSlide || hint == CPDoc::kHintSlidesChanged)
        UpdateScrollBars();
    // Without a window there is nothing to repaint, but the edit has been ended all the same.
    if (!m_hWnd)
        return;
    Invalidate();
    // Editing marks set or cleared and objects changed in place show at once, not at the next
    // idle paint.
    if (hint == 5 || hint == 6 || hint == 65538 || hint == 65540 || hint == 65541 || hint == 65543)
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// ---- painting ----

BOOL CPSlideView::OnEraseBkgnd(CDC* pDC)
{
    CPDoc* doc = GetPDoc();
    // With slides present nothing is erased, because OnDraw covers the whole client area and a
    // separate erase would flicker. With no slides OnDraw returns at once, so the empty state is
    // painted here.
    if (doc && doc->Slides()->GetCount() == 0) {
        CPView::OnEraseBkgnd(pDC);
        DrawEmptyPresentation(pDC);
    }
    return TRUE;
}

void CPSlideView::DrawEmptyPresentation(CDC* pDC)
{
    HDC dc = pDC->GetSafeHdc();
    CRect client;
    GetClientRect(&client);
    ::FillRect(dc, &client, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
    // OnDraw does not get as far as its own update when there are no slides, so the frame's
    // rectangle is computed here.
    UpdateTransforms();
    HPEN pen = CreatePen(PS_DOT, 1, RGB(200, 200, 200));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The null brush leaves the inside of the rectangle unfilled, so only the dotted outline is
    // added to the grey.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, m_deviceSlide.left, m_deviceSlide.top, m_deviceSlide.right, m_deviceSlide.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // The prompt, white in the slide's frame, vertically centred.
    CString prompt;
    if (!prompt.LoadString(kIdsEmptyPrompt) || prompt.IsEmpty())
        prompt = u"Click to add the first slide";
    // The text height in tenths of a point is half the frame's width in pixels, so the prompt
    // grows with the frame. A frame 960 wide gives 480, that is 48 points, or 64 pixels at 96 dpi.
    // The minus sign asks for character height, not cell height.
    const int tenths = (m_deviceSlide.right - m_deviceSlide.left) / 2;
    const int dpi = std::max(1, CPGlobalSettings::Instance().resolutionY);
    HFONT font = CreateFontW(-MulDiv(tenths, dpi, 720), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             u"Times New Roman");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    // DT_CALCRECT draws nothing and changes the rectangle it is given, so a copy is measured.
    RECT measure = m_deviceSlide;
    DrawTextW(dc, prompt.GetString(), -1, &measure, DT_WORDBREAK | DT_CALCRECT);
    RECT box = m_deviceSlide;
    // DT_VCENTER works for single lines only; the wrapped text is centred by moving its top down
    // by half the free height.
    box.top += ((m_deviceSlide.bottom - m_deviceSlide.top) - (measure.bottom - measure.top)) / 2;
    DrawTextW(dc, prompt.GetString(), -1, &box, DT_CENTER | DT_WORDBREAK);
    // The font must be out of the DC before it is deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

// Paints from back to front: desk, frame, shadow, white page, slide content, grid and guides,
// selection handles, and last what the tool is drawing.
void CPSlideView::OnDraw(CDC* pDC)
{
    CPDoc* doc = GetPDoc();
    if (!pDC || !doc || doc->Slides()->GetCount() == 0)
        return;
    HDC dc = pDC->GetSafeHdc();
    UpdateTransforms();
    CRect client;
    GetClientRect(&client);
    // One pixel larger on each side, so the black outline of the desk rectangle falls outside the
    // visible area.
    client.InflateRect(1, 1);
    HBRUSH desk = CreateSolidBrush(RGB(162, 162, 162));
    HGDIOBJ oldBrush = SelectObject(dc, desk);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    Rectangle(dc, m_deviceSlide.left - 1, m_deviceSlide.top - 1, m_deviceSlide.right + 1, m_deviceSlide.bottom + 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(desk);
    // Filled before the white page, so only the strip that the offset pushes past the page stays
    // visible.
    RECT shadow = m_deviceSlide;
    const int shadowOffset = CPGlobalSettings::Instance().slideShadowOffset;
    OffsetRect(&shadow, shadowOffset, shadowOffset);
    ::FillRect(dc, &shadow, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ::FillRect(dc, &m_deviceSlide, HBRUSH(GetStockObject(WHITE_BRUSH)));
    CPSlide* slide = doc->GetSelection()->GetCurrentSlide();
    if (!slide)
        return;
    // Created at the first paint and kept for later ones. If that fails the page stays white, and
    // the next paint tries again.
    if (!m_graphics && FAILED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, qvcom::uuid_of<IGraphics>(),
                                               reinterpret_cast<void**>(&m_graphics))))
        m_graphics = nullptr;
    if (!m_graphics)
        return;
    const auto& ps = doc->Settings().pageSetup;
    const _tagAARect_i logical{0, 0, float(ps.width), float(ps.height)};
    // Cast to the interface before it becomes a number: a class with several bases can have a
    // different address for each, and a reader can only cast back to the type that was stored.
    m_graphics->SetUserData(LONG_PTR(static_cast<IPDrawingOperationHost*>(this)));
    // Maps the page in points onto the slide's pixels, so objects draw in slide coordinates.
    m_graphics->SetupViewportEx(&m_deviceSlide, &logical);
    m_graphics->LoadIdentity();
    m_graphics->SetHDC(dc);
    slide->Draw(m_graphics);
    // The DC is valid for this paint only, so the long-lived graphics object must let go of it.
    m_graphics->SetHDC(nullptr);
    const CPGlobalSettings& settings = CPGlobalSettings::Instance();
    if (settings.displayGrid)
        DrawGrid(dc);
    if (settings.displayGuides)
        DrawGuides(dc);
    // The selection's handles, then the tool's feedback (a shape being drawn, a drag's outline).
    m_tool.DrawTrackers(dc);
    // Set up afresh, so the tool does not depend on the transform the slide's drawing left behind.
    m_graphics->SetupViewportEx(&m_deviceSlide, &logical);
    m_graphics->LoadIdentity();
    m_graphics->SetHDC(dc);
    m_tool.Draw(m_graphics, dc);
    m_graphics->SetHDC(nullptr);
}

// Turns slide points into whole client pixels by cutting the fraction off; x = 360 on a 720 point
// page shown from 100 to 1060 is pixel 580. The document and a page size above zero are required.
POINT CPSlideView::SlideToClient(float x, float y) const
{
    CPDoc* doc = GetPDoc();
    const auto& ps = doc->Settings().pageSetup;
    const float sx = float(m_deviceSlide.right - m_deviceSlide.left) / float(ps.width);
    const float sy = float(m_deviceSlide.bottom - m_deviceSlide.top) / float(ps.height);
    return POINT{LONG(float(m_deviceSlide.left) + x * sx), LONG(float(m_deviceSlide.top) + y * sy)};
}

void CPSlideView::DrawGrid(HDC dc)
{
    CPDoc* doc = GetPDoc();
    const float step = doc->Settings().gridStep;
    const float width = float(doc->Settings().pageSetup.width), height = float(doc->Settings().pageSetup.height);
    // A step too fine to see would only spend time (and a broken one never ends).
    if (!(step > 0) || width < 1 || height < 1 || width / step > 10000 || height / step > 10000)
        return;
    // Dotted lines every fifth step, the dots mirrored about the slide's centre.
    int i = 5;
    // Counting from 5 makes the centre column and row dotted lines. With a step of 12 points the
    // next ones lie 60 points away, with dots 12 points apart along them.
    for (float x = width / 2; x < width; x += step, ++i) {
        int j = 5;
        for (float y = height / 2; y < height; y += step, ++j) {
            if (i % 5 != 0 && j % 5 != 0)
                continue;
            for (const POINT p : {SlideToClient(x, y), SlideToClient(x, height - y), SlideToClient(width - x, y),
                                  SlideToClient(width - x, height - y)})
                SetPixel(dc, p.x, p.y, RGB(0, 0, 0));
        }
    }
}

// The two lines cross at the slide's centre but run over the whole client area, desk included.
void CPSlideView::DrawGuides(HDC dc)
{
    CPDoc* doc = GetPDoc();
    const POINT centre = SlideToClient(float(doc->Settings().pageSetup.width) / 2, float(doc->Settings().pageSetup.height) / 2);
    CRect client;
    GetClientRect(&client);
    LOGBRUSH brush{BS_SOLID, RGB(0, 0, 0), 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_DOT, 1, &brush, 0, nullptr);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, centre.x, client.top, nullptr);
    LineTo(dc, centre.x, client.bottom);
    MoveToEx(dc, client.left, centre.y, nullptr);
    LineTo(dc, client.right, centre.y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// ---- printing ----

BOOL CPSlideView::OnPreparePrinting(CPrintInfo* pInfo)
{
    // Puts the dialog, the device mode, the list of slides and the drawing host in place. TRUE
    // means m_printHost holds at least one slide. On FALSE, OnFilePrint and ExportPdf drop
    // whatever host is left.
    CPDoc* doc = GetPDoc();
    if (!doc || !pInfo)
        return FALSE;
    // The program's print dialog takes the place of the framework's, with its flags.
    {
        const PRINTDLG old = pInfo->m_pPD->m_pd;
        auto* dialog = new CPPrintDialog(FALSE, old.Flags & ~DWORD(PD_NOSELECTION | PD_SHOWHELP));
        // A printer already chosen (printing to a named printer) stays with its handles.
        dialog->m_pd.hDC = old.hDC;
        dialog->m_pd.hDevMode = old.hDevMode;
        dialog->m_pd.hDevNames = old.hDevNames;
        // The handles now belong to the new dialog; cleared here, they cannot be freed along with
        // the old one.
        pInfo->m_pPD->m_pd.hDC = nullptr;
        pInfo->m_pPD->m_pd.hDevMode = pInfo->m_pPD->m_pd.hDevNames = nullptr;
        delete pInfo->m_pPD;
        // The print information deletes the dialog it holds, so the new one needs no delete here.
        pInfo->m_pPD = dialog;
    }
    PRINTDLG& pd = pInfo->m_pPD->m_pd;
    pd.nCopies = 1;
    pInfo->SetMinPage(1);
    // At least 1 even for an empty document, so the range does not end before it begins. The real
    // count is set once the job's slides are known.
    pInfo->SetMaxPage(UINT(std::max(doc->Slides()->GetCount(), 1)));
    const BOOL prepared = DoPreparePrinting(pInfo);
    CQVApp* app = App();
    const bool pdfDriver = prepared && pInfo->m_pPD->GetDeviceName().CompareNoCase(kPdfDriverName) == 0;
    // The PDF driver chosen as a printer without its library: the PDF export does the job.
    if (pdfDriver && (!app || !app->GetPDFLibrary())) {
        // Posted, not called, so that this print command has unwound before the export begins its
        // own job.
        PostMessage(WM_COMMAND, kCmdExportPdf, 0);
        return FALSE;
    }
    if (!prepared)
        return FALSE;
    const auto& ps = doc->Settings().pageSetup;
    if (ps.width < 1 || ps.height < 1)
        return FALSE; // a page below a point cannot be mapped
    // GetDevMode locks the memory handle; the GlobalUnlock at the end of the block is its
    // counterpart.
    if (DEVMODEW* mode = pInfo->m_pPD->GetDevMode()) {
        // Each page is the slide's size, in the page setup's orientation.
        int paperWidth = 0, paperLength = 0, orientation = DMORIENT_PORTRAIT;
        PdfPaper(ps.width, ps.height, ps.orientation, paperWidth, paperLength, orientation);
        // A driver heeds only the members named in dmFields, so the paper size needs its flags as
        // well as its values.
        mode->dmFields |= DM_PAPERSIZE | DM_ORIENTATION | DM_PAPERWIDTH | DM_PAPERLENGTH;
        mode->dmOrientation = short(orientation);
        mode->dmPaperSize = DMPAPER_USER;
        mode->dmPaperWidth = short(paperWidth);
        mode->dmPaperLength = short(paperLength);
        // A DC that exists already keeps its old paper until it is reset with the changed mode.
        if (pd.hDC)
            ::ResetDCW(pd.hDC, mode);
        GlobalUnlock(pd.hDevMode);
    }
    m_printHost = std::make_unique<CPDrawOperationHost>();
    m_printHost->m_pdfPrinter = pdfDriver;
    const bool selection = (pd.Flags & PD_SELECTION) != 0;
    FillJobSlides(doc, selection, *m_printHost->m_slides);
    // The pages are the job's slides: hidden slides leave no empty page behind.
    pInfo->SetMaxPage(UINT(std::max(m_printHost->m_slides->GetCount(), 1)));
    // The dialog gives no page numbers for a selection, so the range is set to the whole job:
    // three selected slides are pages 1 to 3.
    if (selection) {
        pd.nFromPage = WORD(pInfo->GetMinPage());
        pd.nToPage = WORD(pInfo->GetMaxPage());
    }
    m_printHost->m_mode = pInfo->m_bPreview ? CPDrawOperationHost::kPreview : CPDrawOperationHost::kPrinter;
    m_printHost->CreateGraphics();
    if (pInfo->m_bPreview) {
        CClientDC viewDc(this);
        // One pixel for each point of the page, the same size OnPrint uses as the source when it
        // stretches the bitmap.
        m_printHost->CreatePreviewBitmap(viewDc.GetSafeHdc(), ps.width, ps.height);
    }
    if (m_printHost->m_slides->GetCount() == 0) {
        CString text;
        if (!text.LoadString(kIdsNothingToPrint) || text.IsEmpty())
            text = u"There is nothing to print.";
        // Which document, and why: it holds no slide, or shows none.
        std::u16string said(text.GetString());
        // The full stop goes so that the reason can follow after a colon, as in "There is nothing
        // to print: every slide of Budget is hidden."
        if (!said.empty() && said.back() == u'.')
            said.pop_back();
        const std::u16string title(doc->GetTitle().GetString());
        said += doc->Slides()->GetCount() == 0 ? u": " + title + u" holds no slide."
                : selection                    ? u": no slide of " + title + u" is selected."
                                               : u": every slide of " + title + u" is hidden.";
        AfxMessageBox(said.c_str(), MB_OK);
        m_printHost.reset();
        return FALSE;
    }
    return TRUE;
}

void CPSlideView::OnBeginPrinting(CDC*, CPrintInfo*)
{
    if (CPDoc* doc = GetPDoc())
        doc->OnDocumentPrint();
}

// Draws one page. It depends on the host that OnPreparePrinting made and does nothing once
// OnEndPrinting has dropped it.
void CPSlideView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    CPDoc* doc = GetPDoc();
    if (!doc || !pDC || !pInfo || !m_printHost)
        return;
    pInfo->m_pPD->m_pd.nMaxPage = pInfo->m_pPD->m_pd.nToPage;
    // Pages count from 1 and the job's slides from 0, so page 3 is element 2. The number is a
    // place in the job, not in the document.
    CPSmartPtr<CPSlide> slide = m_printHost->m_slides->GetAt(int(pInfo->m_nCurPage) - 1);
    if (!slide)
        return;
    const auto& ps = doc->Settings().pageSetup;
    HDC dc = pDC->GetSafeHdc();
    m_printHost->PreparePage(dc, pInfo->m_pPD->m_pd.hDC ? pInfo->m_pPD->m_pd.hDC : dc, pInfo->m_rectDraw, ps.width,
                             ps.height);
    if (m_printHost->m_pdfPrinter) {
        // The driver learns the page's origin from a tiny mark there.
        float origin[2] = {0, 0};
        m_printHost->DocToDevice(origin);
        // Restoring the saved state takes the font out of the DC, which has to happen before the
        // font is deleted.
        const int saved = SaveDC(dc);
        HFONT font = CreateFontW(1, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        ExtTextOutW(dc, int(origin[0]), int(origin[1]), 0, nullptr, u".", 1, nullptr);
        RestoreDC(dc, saved);
        DeleteObject(font);
    }
    slide->RefreshLayout();
    // The pointer comes with a reference that this caller has to release, after the DC has been
    // taken out.
    if (IGraphics* g = m_printHost->GetGraphics()) {
        slide->Draw(g);
        g->SetHDC(nullptr);
        g->Release();
    }
    // For a preview the slide went into the bitmap, which is now scaled onto the preview page.
    // HALFTONE averages pixels, so a shrunken page stays readable.
    if (pInfo->m_bPreview && m_printHost->PreviewDC()) {
        SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, pInfo->m_rectDraw.left, pInfo->m_rectDraw.top, pInfo->m_rectDraw.Width(),
                   pInfo->m_rectDraw.Height(), m_printHost->PreviewDC(), 0, 0, ps.width, ps.height, SRCCOPY);
    }
}

void CPSlideView::OnEndPrinting(CDC*, CPrintInfo*) { m_printHost.reset(); }

// Runs a prepared job on an attached DC, for both printing and PDF export. It expects a successful
// OnPreparePrinting. OnEndPrinting is called on failure too, so m_printHost is gone on return.
// TRUE means EndDoc succeeded.
BOOL CPSlideView::RunPrintJob(CDC& printer, CPrintInfo& info, const DOCINFOW& docInfo)
{
    OnBeginPrinting(&printer, &info);
    // GDI wants the abort procedure in place before StartDoc.
    printer.SetAbortProc(qvcore::print::AbortProc);
    BOOL complete = FALSE;
    {
        // Lasts as long as the block, so the early return ends it as well.
        qvcore::print::MainWindowDisabled disabled;
        if (printer.StartDoc(const_cast<DOCINFOW*>(&docInfo)) <= 0) {
            OnEndPrinting(&printer, &info);
            if (!qv::gdi::PrintJobRefused(printer.GetSafeHdc())) // the printer said why
                AfxMessageBox(kIdpFailedToStartPrint, MB_OK);
            return FALSE;
        }
        // The upper limit is raised to the lower one if need be, since clamp requires them in
        // order. With five slides a request for 4 to 9 prints 4 and 5.
        const UINT lo = info.GetMinPage(), hi = std::max(lo, info.GetMaxPage());
        const UINT from = std::clamp(info.GetFromPage(), lo, hi), to = std::clamp(info.GetToPage(), lo, hi);
        // A range given backwards prints backwards: 5 to 2 gives 5, 4, 3, 2.
        const int step = to < from ? -1 : 1;
        bool failed = false;
        for (UINT page = from;; page = UINT(int(page) + step)) {
            info.m_nCurPage = page;
            OnPrepareDC(&printer, &info);
            // Stopping here is not a failure: the pages already printed are finished with EndDoc.
            if (!info.m_bContinuePrinting)
                break;
            info.m_rectDraw.SetRect(0, 0, printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES));
            printer.DPtoLP(&info.m_rectDraw);
            if (printer.StartPage() <= 0) {
                failed = true;
                break;
            }
            // Called a second time because StartPage may reset the DC's attributes, and the first
            // call's mapping with them.
            OnPrepareDC(&printer, &info);
            OnPrint(&printer, &info);
            // The abort procedure is asked after each page, so a cancelled job stops at a page
            // boundary.
            if (printer.EndPage() <= 0 || !qvcore::print::AbortProc(printer.GetSafeHdc(), 0)) {
                failed = true;
                break;
            }
            if (page == to)
                break;
        }
        // AbortDoc throws the unfinished job away; EndDoc would hand it on with pages missing.
        if (failed)
            printer.AbortDoc();
        else
            complete = printer.EndDoc() > 0;
    }
    OnEndPrinting(&printer, &info);
    return complete;
}

void CPSlideView::OnFilePrint()
{
    CPrintInfo printInfo;
    // One handler serves both print commands, so the message being processed tells which of them
    // was chosen.
    const MSG* msg = GetCurrentMessage();
    if ((msg && msg->message == WM_COMMAND && LOWORD(msg->wParam) == ID_FILE_PRINT_DIRECT) ||
        qvcore::print::IsPrintingToPdf()) {
        CWinApp* app = AfxGetApp();
        CCommandLineInfo* cmd = app ? app->m_pCmdInfo : nullptr;
        // A start with the print-to command names its printer on the command line; the DC is made
        // for it here, and OnPreparePrinting carries it into its own dialog.
        if (cmd && cmd->m_nShellCommand == CCommandLineInfo::FilePrintTo) {
            printInfo.m_pPD->m_pd.hDC = ::CreateDCW(cmd->m_strDriverName, cmd->m_strPrinterName, cmd->m_strPortName, nullptr);
            if (!printInfo.m_pPD->m_pd.hDC) {
                AfxMessageBox(kIdpFailedToStartPrint, MB_OK);
                return;
            }
        }
        // Printing directly shows no print dialog.
        printInfo.m_bDirect = TRUE;
    }
    if (!OnPreparePrinting(&printInfo) || !printInfo.m_pPD->m_pd.hDC) {
        m_printHost.reset();
        return;
    }
    CString output;
    // Cancelling the file name ends the job before anything reaches the printer.
    if ((printInfo.m_pPD->m_pd.Flags & PD_PRINTTOFILE) && !qvcore::print::AskPrintFileName(output)) {
        m_printHost.reset();
        return;
    }
    CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
    if (title.IsEmpty())
        if (CFrameWnd* frame = GetParentFrame())
            frame->GetWindowText(title);
    // A longer title loses its end in the job's name; the document's own title is not touched.
    title = title.Left(31);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    // DOCINFO holds plain pointers, so title and output must stay alive and unchanged until the
    // job is over.
    info.lpszDocName = title.GetString();
    info.lpszOutput = output.IsEmpty() ? nullptr : output.GetString();
    CDC printer;
    printer.Attach(printInfo.m_pPD->m_pd.hDC);
    printer.m_bPrinting = TRUE;
    const BOOL complete = RunPrintJob(printer, printInfo, info);
    printer.Detach(); // the print information deletes the DC
    if (complete)
        ++s_nJobsPrinted;
}

// ---- PDF export ----

void CPSlideView::PdfPaper(int width, int height, int orientation, int& paperWidth, int& paperLength,
                           int& dmOrientation)
{
    // Centimetres a point in single precision, the products wider (720 points give 2539).
    const float cmPerPoint = 2.54f * (1.0f / 72.0f);
    // Hundredths of a centimetre are the tenths of a millimetre that the device mode counts in;
    // the fraction is cut off, not rounded.
    paperWidth = int(double(width) * cmPerPoint * 100.0);
    paperLength = int(double(height) * cmPerPoint * 100.0);
    // The device mode holds 16-bit sizes.
    paperWidth = std::clamp(paperWidth, 1, 32767);
    paperLength = std::clamp(paperLength, 1, 32767);
    dmOrientation = DMORIENT_PORTRAIT;
    // Orientation 0 is landscape. The sheet is then described upright and turned by the driver, so
    // a slide 720 points wide passes 2539 as the length, not the width.
    if (orientation == 0) {
        dmOrientation = DMORIENT_LANDSCAPE;
        std::swap(paperWidth, paperLength);
    }
}

// Makes a file name from a title: it is cut at the first space, question mark, quote, angle
// bracket or bar, and separators and dots in the rest become underscores. "Q1/Plan.v2 final" gives
// "Q1_Plan_v2"; a title that starts with a space gives an empty name.
CString CPSlideView::ProposedPdfName(const CString& title)
{
    std::u16string name(title.GetString(), size_t(title.GetLength()));
    const size_t stop = name.find_first_of(u" ?\"<>|");
    if (stop != std::u16string::npos)
        name.resize(stop);
    for (char16_t& c : name)
        if (std::u16string_view(u"/\\:*?\"><|.").find(c) != std::u16string_view::npos)
            c = u'_';
    return CString(name.c_str());
}

void CPSlideView::OnExportPdf() { ExportPdf(FALSE); }
void CPSlideView::OnSendAsPdf() { ExportPdf(TRUE); }

// Prepares the job as for a printer, asks for the file and its options, then swaps in a PDF DC and
// prints to it. Mailing, conversion and opening wait until the file is there.
void CPSlideView::ExportPdf(BOOL sendMail)
{
    CQVApp* app = App();
    CPDoc* doc = GetPDoc();
    if (!app || !doc)
        return;
    const auto& ps = doc->Settings().pageSetup;
    int paperWidth = 0, paperLength = 0, orientation = DMORIENT_PORTRAIT;
    PdfPaper(ps.width, ps.height, ps.orientation, paperWidth, paperLength, orientation);
    BeginWaitCursor();
    // Its destructor restores the cursor on all the returns below.
    struct CursorBack {
        CPSlideView* view;
        ~CursorBack() { view->EndWaitCursor(); }
    } cursor{this};
    if (!app->LoadPDFDriver()) {
        CString text;
        if (text.LoadString(kIdsPdfDriverMissing))
            AfxMessageBox(text, MB_OK);
        return;
    }
    // Destroyed after the locals declared below it, so the print information deletes the PDF DC
    // while the driver is still loaded.
    struct DriverSession {
        CQVApp* app;
        ~DriverSession() { app->UnloadPDFDriver(); }
    } session{app};
    CPrintInfo printInfo;
    // Direct, so the user sees the PDF dialog only and no print dialog before it.
    printInfo.m_bDirect = TRUE;
    printInfo.m_pPD->m_pd.Flags |= PD_PRINTTOFILE;
    if (!OnPreparePrinting(&printInfo)) {
        m_printHost.reset();
        return;
    }
    CString title = doc->GetTitle();
    if (title.IsEmpty())
        if (CFrameWnd* frame = GetParentFrame())
            frame->GetWindowText(title);
    title = title.Left(31);
    CString filter, caption;
    filter.LoadString(kIdsPdfFilter);
    caption.LoadString(kIdsPdfDialogTitle);
    CXPrintToPDFDlg dialog(FALSE, u"pdf", ProposedPdfName(title), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                           nullptr);
    dialog.SetTitle(caption);
    dialog.m_hPDFLib = app->GetPDFLibrary();
    dialog.m_bSendMail = sendMail;
    // Off to begin with; this flag and the mail flag are read from the dialog again after it
    // closes.
    dialog.m_bXPS = FALSE;
    if (dialog.DoModal() != IDOK) {
        m_printHost.reset();
        return;
    }
    PDFOptions options = dialog.GetOptions();
    if (dialog.m_bXPS)
        CQVApp::DiscardMultilanguageOption(options);
    if (dialog.m_bConcatenate)
        CQVApp::SetPDFConcatOptions(options);
    const CString path = dialog.GetPathName(), fileName = dialog.GetFileName();
    // Taken before printing starts and later given to WaitForFile along with the path.
    const long long started = static_cast<long long>(std::time(nullptr));
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title.GetString();
    info.lpszOutput = path.IsEmpty() ? nullptr : path.GetString();
    app->ApplyPDFPrintOptions(options);
    HDC dc = app->CreatePDFDC(orientation, paperWidth, paperLength, 0);
    if (!dc) {
        m_printHost.reset();
        return;
    }
    // The DC that preparation obtained is not printed to. It is deleted here because the print
    // information has room for one DC and takes over the PDF one.
    if (printInfo.m_pPD->m_pd.hDC)
        ::DeleteDC(printInfo.m_pPD->m_pd.hDC);
    printInfo.m_pPD->m_pd.hDC = dc;
    CDC printer;
    printer.Attach(dc);
    printer.m_bPrinting = TRUE;
    app->EnablePDFPrinter();
    const BOOL complete = RunPrintJob(printer, printInfo, info);
    // Encryption works on the complete file only.
    if (complete && options.bEncrypt)
        app->SetEncryption(path, options);
    // The print information deletes the DC, so printer must let go of it or it would be deleted
    // twice.
    printer.Detach();
    if (!complete) {
        DeleteFileW(path.GetString()); // no partial file is left, mailed or converted
        return;
    }
    // The end of the job does not mean the file is on disk yet, so it is waited for before the job
    // counts as done.
    if (!qvcore::print::WaitForFile(path, started, s_nPdfWaitMs)) {
        AfxMessageBox(kIdpFailedToStartPrint, MB_OK);
        return;
    }
    ++s_nJobsPrinted;
    qvcore::print::AfterPdfWritten(path, fileName, dialog.m_bSendMail, dialog.m_bXPS, options.bOpenAfterSave);
}
