#include "apps/qvwrite/view/RulerBar.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int RulerHeight = 20;
constexpr int RulerWidth = 16;
constexpr int IndentWidth = 9, IndentHeight = 6;
constexpr int TabWidth = 16, TabHeight = 5;
constexpr int MarginWidth = 16, MarginHeight = 8;

int RoundToInt(double v) { return int(std::floor(v + 0.5)); }

void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// The selection of the caret body, or the caret.
void SelectionOf(const CTextBody& body, int& start, int& end)
{
    start = body.selStart;
    end = body.selEnd;
    if (start == end)
        start = end = body.caretPos;
}

} // namespace

IMPLEMENT_DYNAMIC(CWRulerBar, CControlBar)
IMPLEMENT_DYNAMIC(CWHRulerBar, CWRulerBar)
IMPLEMENT_DYNAMIC(CWVRulerBar, CWRulerBar)

BEGIN_MESSAGE_MAP(CWRulerBar, CControlBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CWHRulerBar, CWRulerBar)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONDBLCLK()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CWVRulerBar, CWRulerBar)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CWRulerBar::~CWRulerBar() = default;
CWHRulerBar::~CWHRulerBar() = default;
CWVRulerBar::~CWVRulerBar() = default;

BOOL CWRulerBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!pParentWnd || !pParentWnd->m_hWnd)
        return FALSE;
    m_dwStyle = dwStyle & CBRS_ALL;
    m_bAutoDelete = TRUE;
    SetBorders(0, 0, 0, 0);
    const DWORD wndStyle = (dwStyle & ~DWORD(CBRS_ALL)) | WS_CHILD;
    return CWnd::CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr, wndStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

CWView* CWRulerBar::GetView() const
{
    CFrameWnd* frame = qvmfc::ParentFrameOf(m_hWnd);
    return frame ? dynamic_cast<CWView*>(frame->GetActiveView()) : nullptr;
}

int CWRulerBar::SnapToUnitGrid(int value)
{
    // 2.5 mm in metric units, a fortieth of an inch otherwise.
    if (CWOptions::Get().m_bMetric)
        return RoundToInt(value / 25.0) * 25;
    return RoundToInt(RoundToInt(value * 20 / 127.0) * 127 / 20.0);
}

void CWRulerBar::OnSize(UINT, int, int) { Invalidate(TRUE); }

// ---- horizontal ----

CSize CWHRulerBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, RulerHeight + m_cyTopBorder + m_cyBottomBorder); }

void CWHRulerBar::SetParaFormat(const GParaStyle& format, const ColumnBlock& block, int column)
{
    if (format.IsEqual(m_paraFormat) && block.SameLayout(m_columnBlock) && block.start == m_columnBlock.start &&
        column == m_currentColumn)
        return;
    m_paraFormat = format;
    m_columnBlock = block;
    m_currentColumn = BYTE(column);
    Layout();
    if (m_hWnd)
        Invalidate(FALSE);
}

int CWHRulerBar::Shift() const
{
    CWView* view = GetView();
    if (!view || !view->m_hWnd || !m_hWnd)
        return 0;
    POINT origin{0, 0};
    ::MapWindowPoints(view->m_hWnd, m_hWnd, &origin, 1);
    return origin.x;
}

void CWHRulerBar::Layout()
{
    CWView* view = GetView();
    CWDocument* doc = view ? view->GetWDocument() : nullptr;
    if (!doc || !doc->GetMainBody())
        return;
    const int page = std::clamp(view->GetCurrentPage(), 0, std::max(view->GetPageCount() - 1, 0));
    PageFormat f = CWView::PageFormatOfPage(*doc, page);
    int x0 = 0, y0 = 0, x1 = f.Width(), y1 = 0;
    view->DocToDevice(x0, y0);
    view->DocToDevice(x1, y1);
    m_pageLeft = x0 + Shift();
    m_pageRight = x1 + Shift();
    m_gridCells = RoundToInt(f.Width() / 25.0);
    const int columns = std::max(m_columnBlock.Columns(), 1);
    m_textLeft = m_pageLeft + view->ToDevice(f.LeftMargin(), TRUE) - 2;
    m_textRight = m_pageLeft + view->ToDevice(f.RightEdge(), TRUE);
    int columnWidth = f.RightEdge() - f.LeftMargin();
    if (columns > 1 && columns < 7) {
        for (int c = 0; c < m_currentColumn && c < columns; ++c)
            m_textLeft += view->ToDevice(m_columnBlock.columns[c][0] + m_columnBlock.columns[c][1], TRUE);
        columnWidth = m_columnBlock.columns[std::min<int>(m_currentColumn, columns - 1)][0];
        m_textRight = m_textLeft + view->ToDevice(columnWidth, TRUE);
    }
    auto px = [&](int v) { return view->ToDevice(v, TRUE); };
    m_markers[LeftMargin] = CRect(CPoint(m_textLeft - MarginWidth / 2 - 4, 5), CSize(MarginWidth, MarginHeight));
    m_markers[RightMargin] = CRect(CPoint(m_textRight - MarginWidth / 2 + 4, 5), CSize(MarginWidth, MarginHeight));
    m_markers[LeftIndent] = CRect(CPoint(m_textLeft - 3 + px(m_paraFormat.m_nLeftIndent.value), 14), CSize(IndentWidth, IndentHeight));
    m_markers[FirstIndent] = CRect(CPoint(m_textLeft - 3 + px(m_paraFormat.m_nFirstIndent.value), 2), CSize(IndentWidth, IndentHeight));
    m_markers[RightIndent] = CRect(CPoint(m_textLeft + px(columnWidth) - IndentWidth / 2 - px(m_paraFormat.m_nRightIndent.value) + 3, 14),
                                   CSize(IndentWidth, IndentHeight));
    for (int k = 0; k < TabStops::Count; ++k) {
        const TabStop& t = m_paraFormat.m_tabs[k];
        m_markers[size_t(k)] = t.pos == TabStops::Free ? CRect()
                                                      : CRect(CPoint(m_textLeft + px(t.pos) - 8, 18 - TabHeight), CSize(TabWidth, TabHeight));
    }
}

int CWHRulerBar::HitTest(CPoint point, BOOL remember)
{
    int hit = -1;
    for (int i : {FirstIndent, RightIndent, LeftIndent})
        if (m_markers[size_t(i)].PtInRect(point)) {
            hit = i;
            break;
        }
    for (int i = RightMargin; hit < 0 && i >= 0; --i) {
        if (i >= LeftIndent && i <= FirstIndent)
            continue;
        const CRect& r = m_markers[size_t(i)];
        if (r.IsRectEmpty() || point.y < r.top || point.y >= r.bottom)
            continue;
        int from = r.left + 1, to = r.right - 1;
        if (i < TabStops::Count) {
            const BYTE kind = m_paraFormat.m_tabs[i].kind;
            from = kind == 0 ? r.left + 7 : kind == 2 ? r.left + 2 : r.left + 1;
            to = kind == 0 ? r.left + 13 : kind == 2 ? r.left + 9 : r.right - 1;
        }
        if (point.x >= from && point.x <= to)
            hit = i;
    }
    // The outer edges of a column layout are the page's margins, not the column's.
    const int columns = m_columnBlock.Columns();
    if (columns > 1 && ((hit == RightMargin && m_currentColumn == columns - 1) || (hit == LeftMargin && m_currentColumn == 0)))
        hit = -1;
    if (remember)
        m_hitMarker = hit;
    if (hit >= 0 && m_hWnd)
        Invalidate(FALSE);
    return hit;
}

void CWHRulerBar::DoPaint(CDC* pDC)
{
    const HDC dc = pDC->GetSafeHdc();
    CRect client;
    GetClientRect(&client);
    Fill(dc, client, GetSysColor(COLOR_BTNFACE));
    if (!GetView())
        return;
    Fill(dc, CRect(m_textLeft, 6, m_textRight, 18), RGB(255, 255, 255));
    // The scale: a number every 10 mm from the text's edge, ticks between.
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    const double step = m_gridCells > 0 ? double(m_pageRight - m_pageLeft) / m_gridCells : 0;
    const int zoom = GetView()->GetZoomPercent();
    for (int dir : {1, -1}) {
        int count = 0;
        for (double x = m_textLeft; step > 0 && x >= m_pageLeft && x <= m_pageRight; x += dir * step, count += 25) {
            const int ix = int(x);
            if (count > 0 && count % 100 == 0) {
                const std::u16string number = std::u16string(u"") + char16_t(u'0' + (count / 100) % 10);
                SetBkMode(dc, TRANSPARENT);
                TextOutW(dc, ix - 3, 6, number.c_str(), int(number.size()));
            } else if (count % 50 == 0 && zoom > 39) {
                Line(dc, ix, 10, ix, 14);
            } else if (zoom > 49) {
                Line(dc, ix, 11, ix, 13);
            }
        }
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    for (int k = 0; k < TabStops::Count; ++k)
        if (!m_markers[size_t(k)].IsRectEmpty())
            Fill(dc, m_markers[size_t(k)], m_paraFormat.m_tabs[k].defined ? RGB(0, 0, 0) : RGB(128, 128, 128));
    for (int i : {LeftIndent, RightIndent, FirstIndent})
        Fill(dc, m_markers[size_t(i)], RGB(64, 64, 64));
    for (int i : {LeftMargin, RightMargin})
        Fill(dc, m_markers[size_t(i)], RGB(160, 160, 160));
}

int CWHRulerBar::Value(int x, int origin, BOOL snap) const
{
    CWView* view = GetView();
    const int value = view->FromDevice(x - origin, TRUE);
    return snap ? SnapToUnitGrid(value) : value;
}

void CWHRulerBar::OnLButtonDown(UINT, CPoint point)
{
    if (!GetView())
        return;
    Layout();
    if (HitTest(point, TRUE) < 0)
        return;
    m_bDragging = TRUE;
    m_dragOriginX = point.x;
    m_lastDragX = -1;
    SetCapture();
}

void CWHRulerBar::OnMouseMove(UINT, CPoint point)
{
    if (!m_bDragging || m_hitMarker < 0 || point.x == m_lastDragX)
        return;
    const int x = std::clamp<int>(point.x, m_pageLeft, m_pageRight);
    CRect& r = m_markers[size_t(m_hitMarker)];
    r.OffsetRect(x - r.CenterPoint().x, 0);
    m_lastDragX = point.x;
    Invalidate(FALSE);
}

void CWHRulerBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bDragging)
        return;
    ::ReleaseCapture();
    m_bDragging = FALSE;
    const int marker = m_hitMarker;
    m_hitMarker = -1;
    m_lastDragX = -1;
    // Released where it was pressed: nothing changes.
    if (marker >= 0 && point.x != m_dragOriginX)
        ApplyDrag(marker, point, nFlags);
    m_dragOriginX = -1;
    if (CWView* view = GetView()) {
        view->UpdateRulers();
        view->UpdateCaret(TRUE);
    }
    Layout();
    Invalidate(FALSE);
}

void CWHRulerBar::ApplyDrag(int marker, CPoint point, UINT flags)
{
    CWView* view = GetView();
    CWDocument* doc = view->GetWDocument();
    CTextBody* body = view->GetCaretBody();
    if (!body)
        return;
    const bool ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
    const int x = std::clamp<int>(point.x, m_pageLeft, m_pageRight);
    const int textLeft = m_textLeft + 2;
    if (marker == LeftMargin || marker == RightMargin) {
        PageFormat f = CWView::PageFormatOfPage(*doc, std::max(view->GetCurrentPage(), 0));
        int left = f.LeftMargin(), right = f.RightEdge();
        const int value = std::clamp(Value(x, m_pageLeft, !ctrl), 0, f.Width());
        if (marker == LeftMargin) {
            if (shift)
                right += value - left;
            left = value;
        } else {
            if (shift)
                left += value - right;
            right = value;
        }
        if (left < right - 100 && left >= 0 && right <= f.Width())
            ApplyMargins(left, right);
        return;
    }
    int start = 0, end = 0;
    SelectionOf(*body, start, end);
    const int pages = view->GetPageCount();
    doc->LockLayout(0);
    CWOpBigUndo* group = doc->recordUndo == 1 && doc->undoStack ? CWOpBigUndo::Open(doc, CString()) : nullptr;
    if (marker == LeftIndent || marker == FirstIndent) {
        int left = m_paraFormat.m_nLeftIndent.value, first = m_paraFormat.m_nFirstIndent.value;
        const int value = std::max(Value(x, textLeft, !ctrl), 0);
        if (marker == LeftIndent) {
            if (shift)
                first += value - left;
            left = value;
        } else {
            if (shift)
                left += value - first;
            first = value;
        }
        body->SetParaFirstLineIndent(start, end, std::max(first, 0));
        body->SetParaLeftIndent(start, end, std::max(left, 0));
    } else if (marker == RightIndent) {
        const int columnRight = m_textRight;
        body->SetParaRightIndent(start, end, std::max(Value(columnRight, x, !ctrl), 0));
    } else if (marker < TabStops::Count) {
        TabStop stop = m_paraFormat.m_tabs[marker];
        stop.pos = SHORT(std::clamp(Value(x, textLeft, !ctrl), 0, int(TabStops::MaxPos)));
        stop.defined = 1;
        body->SetParaTabStop(stop, start, end, marker, shift ? 2 : ctrl ? 3 : 1);
    }
    if (group)
        group->Close();
    view->AfterEdit(pages);
    doc->LockLayout(1);
}

void CWHRulerBar::OnLButtonDblClk(UINT, CPoint point)
{
    CWView* view = GetView();
    if (!view)
        return;
    Layout();
    const int hit = HitTest(point, FALSE);
    const bool inBand = point.x >= m_textLeft && point.x <= m_textRight && point.y >= 5 && point.y <= 19;
    // Tabs and indents open their pages of the text properties; the left margin, or the scale
    // outside the text, the page setup.
    if (hit >= 0 && hit < TabStops::Count)
        view->OnFormatTextProperties(2);
    else if (hit == LeftIndent || hit == RightIndent || hit == FirstIndent)
        view->OnFormatTextProperties(1);
    else if (hit == LeftMargin || (hit < 0 && !inBand))
        view->OnFilePageSetup();
    m_hitMarker = -1;
    m_bDragging = FALSE;
    Layout();
    Invalidate(FALSE);
}

void CWHRulerBar::OnRButtonDblClk(UINT nFlags, CPoint point) { OnRButtonDown(nFlags, point); }

void CWHRulerBar::ApplyMargins(int left, int right)
{
    CWView* view = GetView();
    const int section = view->GetCurrentSection();
    PageFormat f = view->GetWDocument()->GetSection(section).Effective();
    view->ApplySectionPageSetup(section, f.Width(), f.Height(), left, f.TopMargin(), f.Width() - right,
                                f.Height() - f.BottomEdge());
}

void CWHRulerBar::OnRButtonDown(UINT, CPoint point)
{
    CWView* view = GetView();
    if (!view)
        return;
    Layout();
    CTextBody* body = view->GetCaretBody();
    if (!body || point.x > m_textRight - view->ToDevice(m_paraFormat.m_nRightIndent.value, TRUE))
        return;
    const int hit = HitTest(point, FALSE);
    int start = 0, end = 0;
    SelectionOf(*body, start, end);
    CWDocument* doc = view->GetWDocument();
    const int pages = view->GetPageCount();
    doc->LockLayout(0);
    if (hit < 0) {
        // A left tab stop where the scale was clicked (not snapped), in the first free slot.
        int slot = -1;
        for (int k = 0; k < TabStops::Count && slot < 0; ++k)
            if (m_paraFormat.m_tabs[k].pos == TabStops::Free)
                slot = k;
        const int pos = view->FromDevice(point.x - (m_textLeft + 2), TRUE);
        if (slot >= 0 && pos >= 0)
            body->SetParaTabStop(TabStop{0, SHORT(pos), 1}, start, end, slot, 1);
    } else if (hit < TabStops::Count - 1) {
        TabStop stop = m_paraFormat.m_tabs[hit];
        stop.kind = BYTE((stop.kind + 1) % 4);
        stop.defined = 1;
        body->SetParaTabStop(stop, start, end, hit, 1);
    }
    view->AfterEdit(pages);
    doc->LockLayout(1);
    view->UpdateRulers();
    view->UpdateCaret(TRUE);
    Invalidate(FALSE);
}

// ---- vertical ----

CSize CWVRulerBar::CalcFixedLayout(BOOL, BOOL) { return CSize(RulerWidth + m_cxLeftBorder + m_cxRightBorder, 32767); }

void CWVRulerBar::Layout()
{
    CWView* view = GetView();
    CWDocument* doc = view ? view->GetWDocument() : nullptr;
    if (!doc || !doc->GetMainBody())
        return;
    const int page = std::clamp(view->GetCurrentPage(), 0, std::max(view->GetPageCount() - 1, 0));
    PageFormat f = CWView::PageFormatOfPage(*doc, page);
    int x = 0, top = view->GetPageOffset(page);
    view->DocToDevice(x, top);
    // Rows of the ruler are rows of the view (both sit below the horizontal ruler).
    POINT origin{0, 0};
    if (m_hWnd && view->m_hWnd)
        ::MapWindowPoints(view->m_hWnd, m_hWnd, &origin, 1);
    m_pageTop = top + origin.y;
    m_pageBottom = m_pageTop + view->ToDevice(f.Height(), FALSE);
    m_gridCells = RoundToInt(f.Height() / 50.0);
    m_textTop = m_pageTop + view->ToDevice(f.TopMargin(), FALSE);
    m_textBottom = m_pageTop + view->ToDevice(f.BottomEdge(), FALSE);
    m_markers[0] = CRect(5, m_textTop - 2, 15, m_textTop + 3);
    m_markers[1] = CRect(5, m_textBottom - 2, 15, m_textBottom + 3);
}

int CWVRulerBar::HitTest(CPoint point)
{
    CWView* view = GetView();
    CTextBody* body = view ? view->GetCaretBody() : nullptr;
    if (!body || !(body->kind >= 0 && body->kind <= 6))
        return -1;
    for (int i = 0; i < 2; ++i) {
        CRect r = m_markers[size_t(i)];
        r.InflateRect(3, 3);
        if (r.PtInRect(point))
            return i;
    }
    return -1;
}

void CWVRulerBar::DoPaint(CDC* pDC)
{
    const HDC dc = pDC->GetSafeHdc();
    CRect client;
    GetClientRect(&client);
    Fill(dc, client, GetSysColor(COLOR_BTNFACE));
    if (!GetView())
        return;
    Fill(dc, CRect(4, m_textTop, 14, m_textBottom), RGB(255, 255, 255));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    const double step = m_gridCells > 0 ? double(m_pageBottom - m_pageTop) / m_gridCells : 0;
    for (double y = m_textTop; step > 0 && y <= m_pageBottom; y += step)
        Line(dc, 6, int(y), 12, int(y));
    for (double y = m_textTop; step > 0 && y >= m_pageTop; y -= step)
        Line(dc, 6, int(y), 12, int(y));
    SelectObject(dc, old);
    DeleteObject(pen);
    for (const CRect& r : m_markers)
        Fill(dc, r, RGB(160, 160, 160));
}

void CWVRulerBar::OnLButtonDown(UINT, CPoint point)
{
    Layout();
    m_hitMarker = HitTest(point);
    if (m_hitMarker < 0)
        return;
    m_bDragging = TRUE;
    m_dragY = point.y;
    SetCapture();
}

void CWVRulerBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bDragging)
        return;
    ::ReleaseCapture();
    m_bDragging = FALSE;
    const int marker = m_hitMarker;
    m_hitMarker = -1;
    CWView* view = GetView();
    if (!view || marker < 0 || point.y == m_dragY)
        return;
    CWDocument* doc = view->GetWDocument();
    CTextBody* main = doc->GetMainBody();
    int first = 0, end = 0;
    const int page = std::max(view->GetCurrentPage(), 0);
    const int section = main->GetFrameLines(page, first, end) ? std::max(doc->FindSectionAt(main->lines[first].start), 0) : 0;
    PageFormat& f = doc->GetSection(section).Effective();
    int value = view->FromDevice(point.y - m_pageTop, FALSE);
    if (!(nFlags & MK_CONTROL))
        value = SnapToUnitGrid(value);
    if (marker == 0)
        f.TopMargin() = std::clamp(value, 0, f.BottomEdge() - 100);
    else
        f.BottomEdge() = std::clamp(value, f.TopMargin() + 100, f.Height());
    doc->LockLayout(0);
    doc->LayoutAllBodies();
    doc->SetModifiedFlag(TRUE);
    doc->LockLayout(1);
    view->OnUpdate(nullptr, 0, nullptr);
    view->Invalidate(FALSE);
    view->UpdateCaret(TRUE);
    Layout();
    Invalidate(FALSE);
}

void CWVRulerBar::OnLButtonDblClk(UINT, CPoint point)
{
    CWView* view = GetView();
    if (!view)
        return;
    Layout();
    // The band between the margins opens the columns page of the text properties.
    if (point.x >= 4 && point.x <= 15 && point.y >= m_textTop && point.y <= m_textBottom)
        view->OnFormatTextProperties(5);
    else
        view->OnFilePageSetup();
    m_hitMarker = -1;
    m_bDragging = FALSE;
}
