/*
 * Draws the horizontal and vertical rulers and turns mouse drags on them into changes of margins,
 * indents, tab stops, column widths and header or footer frames. Layout() fills in pixel positions
 * from the document, and painting, hit testing and dragging share them. A press stores the marker
 * in m_hitMarker, moves shift the pixel positions alone, and the release converts them back and
 * writes them to the document. While m_hitMarker is set, painting must not call Layout(), which
 * would put the dragged marker back. Pixels are the ruler's client coordinates; document values
 * are tenths of a millimetre.
 */
#include "apps/qvwrite/view/RulerBar.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/BitmapDC.h"
#include "apps/qvwrite/frames/DrawHelpers.h"
#include "apps/qvwrite/frames/RulerBitmaps.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FrameOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr int RulerHeight = 20;
constexpr int RulerWidth = 16;
// The horizontal ruler's rows above and below its 20: the two lines at the top, room for the
// tab glyphs at the bottom.
constexpr int HRulerBorder = 2;
// Marker sizes while a glyph is missing from the language library.
constexpr int IndentWidth = 9, IndentHeight = 6;
constexpr int TabWidth = 16, TabHeight = 5;
constexpr int MarginWidth = 16, MarginHeight = 8;
// With the fallback height of 5 a tab covers rows 18 to 22, inside the 24 rows that the bar has
// with both borders.
constexpr int TabTop = 18;

COLORREF BarColour(UINT index) { return XTPPaintManager()->GetXtremeColor(index); }

void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Uses whatever pen is selected in the DC. LineTo leaves out the end point, so a line from row 11
// to row 13 covers rows 11 and 12.
void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// The selection of the caret body, or the caret.
void SelectionOf(const CTextBody& body, int& start, int& end)
{
    // An empty selection collapses to the caret, so the paragraph setters get start == end ==
    // caretPos and work on the caret's paragraph.
    start = body.selStart;
    end = body.selEnd;
    if (start == end)
        start = end = body.caretPos;
}

// The frame of the caret's line when the caret is in a text frame or a note; else null.
CFrame* CaretFrameOfFrameBody(CWView* view)
{
    // A body flowing through several linked frames has one caret line, and the chain is searched
    // for the frame holding that line, because linked frames can have different edges. Null tells
    // the callers to use the page's margins instead.
    CTextBody* body = view->GetCaretBody();
    if (!body || (body->kind != CTextBody::FrameBody && body->kind != CTextBody::FootnoteBody) || !body->firstFrame)
        return nullptr;
    INT top = 0;
    return body->firstFrame->FindChainFrameOfLine(body->FindLineAt(body->caretPos), top);
}

} // namespace

IMPLEMENT_DYNAMIC(CWRulerBar, CControlBar)
IMPLEMENT_DYNAMIC(CWHRulerBar, CWRulerBar)
IMPLEMENT_DYNAMIC(CWVRulerBar, CWRulerBar)

BEGIN_MESSAGE_MAP(CWRulerBar, CControlBar)
    ON_WM_SIZE()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CWHRulerBar, CWRulerBar)
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONDBLCLK()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CWVRulerBar, CWRulerBar)
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CWRulerBar::~CWRulerBar() = default;
CWHRulerBar::~CWHRulerBar() = default;
CWVRulerBar::~CWVRulerBar() = default;

// The CBRS bits describe the bar and go to m_dwStyle; they are masked out of the window style,
// where the same bits would mean something else. With m_bAutoDelete set the object deletes itself
// when its window is destroyed, so a ruler must be created with new and not deleted by its owner
// afterwards.
BOOL CWRulerBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!pParentWnd || !pParentWnd->m_hWnd)
        return FALSE;
    m_dwStyle = dwStyle & CBRS_ALL;
    m_bAutoDelete = TRUE;
    SetBorders(0, 0, 0, 0);
    const DWORD wndStyle = (dwStyle & ~DWORD(CBRS_ALL)) | WS_CHILD;
    // CS_DBLCLKS makes Windows send double-click messages, which both rulers handle. A quick
    // second press then arrives as a double click and not as another button-down.
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::CreateEx(0, cls, nullptr, wndStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

// Looks the view up afresh on each call, since the active view can change. The result is null
// without a parent frame or when the active view is of another class, so callers have to test it.
CWView* CWRulerBar::GetView() const
{
    CFrameWnd* frame = qvmfc::ParentFrameOf(m_hWnd);
    return frame ? dynamic_cast<CWView*>(frame->GetActiveView()) : nullptr;
}

// Rounds a document value to the nearest grid step. Metric: 137 / 25 = 5.48 gives 5 steps, so 125.
// Inches: 100 * 20 / 127 = 15.75 gives 16 steps, and 16 * 127 / 20 = 101.6 gives 102. The inch
// step is 6.35 tenths of a millimetre, so counting whole steps first keeps the rounding error from
// adding up.
int CWRulerBar::SnapToUnitGrid(int value)
{
    // 2.5 mm in metric units, a fortieth of an inch otherwise.
    if (CWOptions::Get().m_bMetric)
        return RoundToInt(value / 25.0) * 25;
    return RoundToInt(RoundToInt(value * 20 / 127.0) * 127 / 20.0);
}

void CWRulerBar::OnSize(UINT, int, int) { Invalidate(TRUE); }

void CWRulerBar::OnSysColorChange() { Invalidate(TRUE); }

// ---- horizontal ----

BOOL CWHRulerBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!CWRulerBar::Create(pParentWnd, dwStyle, nID))
        return FALSE;
    // Has to follow the base Create, which sets the four borders to 0. The two border values are
    // part of the height that CalcFixedLayout returns.
    SetBorders(0, HRulerBorder, 0, HRulerBorder);
    CWHRulersBarBitmaps& glyphs = RulersBarBitmaps();
    glyphs.Load();
    // The glyph set is shared and the ruler keeps a plain pointer to it. Until this is set
    // GetGlyph fails, and sizes and drawing fall back to the constants and filled rectangles.
    m_pGlyphs = &glyphs;
    return TRUE;
}

// The very large width asks the frame for the whole row. The height is 20 + 2 + 2 = 24.
CSize CWHRulerBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, RulerHeight + m_cyTopBorder + m_cyBottomBorder); }

// Finds the bitmap and transparent colour for a marker. It returns FALSE for the margins, for a
// free tab slot and for a bitmap that did not load, and then leaves both output arguments
// untouched. Callers draw a plain rectangle in that case.
BOOL CWHRulerBar::GetGlyph(int marker, BOOL mixed, CBitmap*& bitmap, COLORREF& key) const
{
    // Bitmaps: first-line, indent, then the tab kinds 0, 1, 3, 2; each normal then mixed. The
    // keys repeat the indent's pair for the right indent.
    int index = -1, keyIndex = -1;
    if (marker == FirstIndent)
        index = keyIndex = 0;
    else if (marker == LeftIndent)
        index = keyIndex = 2;
    else if (marker == RightIndent)
        index = 2, keyIndex = 4;
    else if (marker >= 0 && marker < TabStops::Count && m_paraFormat.m_tabs[marker].pos != TabStops::Free) {
        // The table is indexed by tab kind, and kinds 2 and 3 stand in swapped order among the
        // bitmaps. The mask with 3 keeps an odd kind value inside the four entries. Kind 3 uses
        // bitmap 8 and key 10.
        static constexpr int byKind[4] = {4, 6, 10, 8};
        index = byKind[m_paraFormat.m_tabs[marker].kind & 3];
        keyIndex = index + 2;
    }
    if (index < 0 || !m_pGlyphs)
        return FALSE;
    // The mixed form directly follows the normal one in both arrays, so a mixed stop of kind 1
    // takes bitmap 7 and key 9.
    if (mixed)
        ++index, ++keyIndex;
    CBitmap& glyph = m_pGlyphs->m_bitmaps[index];
    if (!glyph.GetSafeHandle())
        return FALSE;
    bitmap = &glyph;
    key = m_pGlyphs->m_keys[keyIndex];
    return TRUE;
}

// A value is mixed when the selected paragraphs disagree on it, which the format shows by a
// cleared defined flag. The margins fall through to the last test and are not mixed, because their
// indices lie beyond the tab slots.
BOOL CWHRulerBar::IsMixed(int marker) const
{
    if (marker == LeftIndent)
        return !m_paraFormat.m_nLeftIndent.defined;
    if (marker == RightIndent)
        return !m_paraFormat.m_nRightIndent.defined;
    if (marker == FirstIndent)
        return !m_paraFormat.m_nFirstIndent.defined;
    return marker >= 0 && marker < TabStops::Count && !m_paraFormat.m_tabs[marker].defined;
}

// Measures the normal form of the glyph, so a marker keeps its rectangle when its value becomes
// mixed. The fallback sizes serve the margins, which have no glyph, and glyphs that did not load.
CSize CWHRulerBar::GlyphSize(int marker) const
{
    CBitmap* bitmap = nullptr;
    COLORREF key = 0;
    BITMAP info{};
    if (GetGlyph(marker, FALSE, bitmap, key) && bitmap->GetBitmap(&info))
        return CSize(info.bmWidth, info.bmHeight);
    if (marker == LeftMargin || marker == RightMargin)
        return CSize(MarginWidth, MarginHeight);
    return marker >= LeftIndent ? CSize(IndentWidth, IndentHeight) : CSize(TabWidth, TabHeight);
}

// Receives the format at the caret or selection. The comparison avoids a repaint when nothing
// shown has changed; the block's start is compared too, since two blocks can share a layout and
// still be different blocks. The copies stored here are what Layout, GetGlyph and ApplyDrag work
// from.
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

// Gives the horizontal distance from the view's client origin to the ruler's. It is added to x
// positions from the view's DocToDevice and subtracted when a ruler x is used in the view, as the
// guide line does. Without both windows it is 0.
int CWHRulerBar::Shift() const
{
    CWView* view = GetView();
    if (!view || !view->m_hWnd || !m_hWnd)
        return 0;
    POINT origin{0, 0};
    ::MapWindowPoints(view->m_hWnd, m_hWnd, &origin, 1);
    return origin.x;
}

// Recomputes every pixel position from the document and the stored format. m_markers holds the
// rectangles to draw and hit, while m_refX holds the exact x each marker stands for; dragging
// moves both by the same amount, and ApplyDrag reads the exact one. Without a document the old
// positions stay as they are.
void CWHRulerBar::Layout()
{
    CWView* view = GetView();
    CWDocument* doc = view ? view->GetWDocument() : nullptr;
    if (!doc || !doc->GetMainBody())
        return;
    // The inner max keeps the upper bound at 0 or more, which std::clamp needs when the view has
    // no pages yet.
    const int page = std::clamp(view->GetCurrentPage(), 0, std::max(view->GetPageCount() - 1, 0));
    PageFormat f = CWView::PageFormatOfPage(*doc, page);
    int x0 = 0, y0 = 0, x1 = f.Width(), y1 = 0;
    view->DocToDevice(x0, y0);
    view->DocToDevice(x1, y1);
    m_pageLeft = x0 + Shift();
    m_pageRight = x1 + Shift();
    // Cells of 2.5 mm, or of a quarter inch.
    m_gridCells = RoundToInt(f.Width() / 25.0);
    if (!CWOptions::Get().m_bMetric)
        m_gridCells = RoundToInt(m_gridCells / 2.54);
    const int columns = std::max(m_columnBlock.Columns(), 1);
    int textLeft = f.LeftMargin(), textRight = f.RightEdge();
    // A text frame's or a note's text shows the edges of the frame holding the caret.
    if (CFrame* frame = CaretFrameOfFrameBody(view)) {
        RECT r{};
        frame->GetPageRect(-1, r, TRUE);
        textLeft = r.left;
        textRight = r.right;
    }
    // The band is drawn from 2 pixels left of the text. m_textEdge below adds the 2 back, and
    // indents, tabs and margins are measured from that edge when a drag is applied.
    m_textLeft = m_pageLeft + view->ToDevice(textLeft, TRUE) - 2;
    m_textRight = m_pageLeft + view->ToDevice(textRight, TRUE);
    int columnWidth = textRight - textLeft;
    // The block stores at most six columns, so the bound keeps the index inside its array. The
    // loop steps over the width and the gap of the columns before the current one: with columns of
    // 700 and gaps of 100, column 1 starts 800 to the right of column 0.
    if (columns > 1 && columns < 7) {
        for (int c = 0; c < m_currentColumn && c < columns; ++c)
            m_textLeft += view->ToDevice(m_columnBlock.columns[c][0] + m_columnBlock.columns[c][1], TRUE);
        columnWidth = m_columnBlock.columns[std::min<int>(m_currentColumn, columns - 1)][0];
        m_textRight = m_textLeft + view->ToDevice(columnWidth, TRUE);
    }
    auto px = [&](int v) { return view->ToDevice(v, TRUE); };
    const CSize margin(MarginWidth, MarginHeight);
    const CSize first = GlyphSize(FirstIndent), indent = GlyphSize(LeftIndent), right = GlyphSize(RightIndent);
    m_markers[LeftMargin] = CRect(CPoint(m_textLeft - margin.cx / 2 - 4, 5), margin);
    m_markers[RightMargin] = CRect(CPoint(m_textRight - margin.cx / 2 + 4, 5), margin);
    m_markers[LeftIndent] = CRect(CPoint(m_textLeft - 3 + px(m_paraFormat.m_nLeftIndent.value), 14), indent);
    m_markers[FirstIndent] = CRect(CPoint(m_textLeft - 3 + px(m_paraFormat.m_nFirstIndent.value), 2), first);
    m_markers[RightIndent] = CRect(CPoint(m_textLeft + px(columnWidth) - right.cx / 2 - px(m_paraFormat.m_nRightIndent.value) + 3, 14), right);
    // Every stop has the left tab's size, whatever its kind.
    BITMAP info{};
    const CSize tab = m_pGlyphs && m_pGlyphs->m_bitmaps[4].GetSafeHandle() && m_pGlyphs->m_bitmaps[4].GetBitmap(&info)
                          ? CSize(info.bmWidth, info.bmHeight)
                          : CSize(TabWidth, TabHeight);
    for (int k = 0; k < TabStops::Count; ++k) {
        const TabStop& t = m_paraFormat.m_tabs[k];
        // A free slot gets an empty rectangle, which MarkerAt and DoPaint both take as the sign to
        // skip it.
        m_markers[size_t(k)] = t.pos == TabStops::Free ? CRect() : CRect(CPoint(m_textLeft + px(t.pos) - 8, TabTop), tab);
        // This x lies 10 pixels inside the marker's rectangle, which starts 8 pixels left of
        // m_textLeft plus the offset. MarkerAt's ranges for the tab kinds are counted from that
        // same left side.
        m_refX[size_t(k)] = m_textLeft + 2 + px(t.pos);
    }
    m_textEdge = m_textLeft + 2;
    m_columnRight = m_textLeft + px(columnWidth);
    m_refX[LeftMargin] = m_textEdge;
    m_refX[RightMargin] = m_textRight;
    m_refX[LeftIndent] = m_textEdge + px(m_paraFormat.m_nLeftIndent.value);
    m_refX[FirstIndent] = m_textEdge + px(m_paraFormat.m_nFirstIndent.value);
    m_refX[RightIndent] = m_columnRight - px(m_paraFormat.m_nRightIndent.value);
}

// Indents are tested first because they can cover a margin marker or a tab, and the first-line
// indent wins over the others. After them come the margins and then the tabs from the last slot
// down, so of two overlapping stops the one in the higher slot is found. Returns -1 when nothing
// is hit.
int CWHRulerBar::MarkerAt(CPoint point) const
{
    for (int i : {FirstIndent, RightIndent, LeftIndent})
        if (m_markers[size_t(i)].PtInRect(point))
            return i;
    int hit = -1;
    for (int i = RightMargin; hit < 0 && i >= 0; --i) {
        if (i >= LeftIndent && i <= FirstIndent)
            continue;
        const CRect& r = m_markers[size_t(i)];
        if (r.IsRectEmpty() || point.y < r.top || point.y >= r.bottom)
            continue;
        // Tabs are hit on their stem and foot only.
        int from = r.left + 1, to = r.right - 1;
        // A stop of kind 0 is hit from 7 to 13 pixels inside its rectangle, three pixels either
        // side of its exact x at 10. Neighbouring stops can overlap, and the narrow range still
        // lets both be reached.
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
    return hit;
}

// Finds the marker under the point and, with remember set, makes it the held marker, or clears the
// held one when nothing is hit. Callers run Layout first, so that the rectangles match the
// document. The repaint is done at once and not left to the message queue.
int CWHRulerBar::HitTest(CPoint point, BOOL remember)
{
    const int hit = MarkerAt(point);
    if (remember)
        m_hitMarker = hit;
    if (hit >= 0 && m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
    return hit;
}

BOOL CWHRulerBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest == HTCLIENT && GetView()) {
        POINT p{};
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        // During a drag the held marker decides the cursor, because the mouse may have left the
        // marker's rectangle while snapping holds it back.
        const int hit = m_bDragging ? m_hitMarker : MarkerAt(p);
        if (hit == LeftMargin || hit == RightMargin) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        if (hit >= 0) {
            // The marker cursor of the language library; the arrow while it is missing.
            HCURSOR marker = ::LoadCursorW(AfxFindResourceHandle(MAKEINTRESOURCEW(14266), RT_GROUP_CURSOR), MAKEINTRESOURCEW(14266));
            ::SetCursor(marker ? marker : ::LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        }
    }
    return CWRulerBar::OnSetCursor(pWnd, nHitTest, message);
}

// Paints from the back to the front: frame lines, the text band, the scale, tabs, indents and last
// the dragged glyph. The dragged marker is left out of the normal drawing, so that the background
// saved under it shows the ruler without it.
void CWHRulerBar::DoPaint(CDC*)
{
    CRect client;
    GetClientRect(&client);
    CWBitmapDC dc(this, &client, BarColour(51));
    CWView* view = GetView();
    if (!view)
        return;
    // Positions are refreshed only when no marker is held. During a drag they carry the movement,
    // which the document does not know yet.
    if (m_hitMarker < 0)
        Layout();
    const HDC hdc = dc.GetSafeHdc();
    for (auto [y, colour] : {std::pair{0, 52u}, std::pair{1, 54u}}) {
        CPen pen(PS_SOLID, 1, BarColour(colour));
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(client.left, y);
        dc.LineTo(client.right, y);
        dc.SelectObject(old);
    }
    const COLORREF band[3] = {GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_WINDOW), BarColour(52)};
    DrawFrame3D(&dc, m_textLeft, 6, m_textRight - m_textLeft, 12, band);
    // The scale, counted from the text's edge both ways: a number every fourth step, a tick
    // every second, short ticks between.
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    CPen* oldPen = dc.SelectObject(&pen);
    std::unique_ptr<CFont> font(CreateSmallFont());
    CFont* oldFont = dc.SelectObject(font.get());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    // The page's pixels are divided evenly over the cells, so the step is a fraction and x is kept
    // as a double; adding a rounded step would let the scale drift away from the page. A step of 0
    // draws no scale.
    const double step = m_gridCells > 0 ? double(m_pageRight - m_pageLeft) / m_gridCells : 0;
    const int zoom = view->GetZoomPercent();
    for (int dir : {1, -1}) {
        int count = 0;
        // Each cell counts 25, so the fourth reaches 100 and shows the number 1: four cells of 2.5
        // mm make a centimetre, four quarter inches an inch. The number test needs count > 0, so
        // no zero is written at the text's edge.
        for (double x = m_textLeft; step > 0 && x >= m_pageLeft && x <= m_pageRight; x += dir * step, count += 25) {
            const int ix = int(x);
            if (count > 0 && count % 100 == 0) {
                const int n = count / 100;
                std::u16string number;
                if (n >= 10)
                    number += char16_t(u'0' + (n / 10) % 10);
                number += char16_t(u'0' + n % 10);
                SIZE size{};
                GetTextExtentPoint32W(hdc, number.c_str(), int(number.size()), &size);
                CRect text(ix - size.cx / 2, 6, ix - size.cx / 2 + size.cx, 12);
                CRect covered;
                // A number that would touch the right margin's marker is left out.
                if (!covered.IntersectRect(text, m_markers[RightMargin]))
                    dc.TextOut(text.left, text.top, number.c_str(), int(number.size()));
            } else if (count % 50 == 0 && zoom > 39) {
                Line(hdc, ix, dir > 0 ? 10 : 6, ix, dir > 0 ? 14 : 12);
            } else if (count % 50 != 0 && zoom > 49) {
                Line(hdc, ix, 11, ix, 13);
            }
        }
    }
    // The old font and pen go back into the DC before the local objects are destroyed, because GDI
    // does not delete an object that is still selected.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldPen);
    const BOOL drag = m_bDragging && m_hitMarker >= 0 && m_pDragGlyph;
    const auto draw = [&](int i) {
        if (drag && i == m_hitMarker)
            return;
        const CRect& r = m_markers[size_t(i)];
        CBitmap* glyph = nullptr;
        COLORREF key = 0;
        if (GetGlyph(i, IsMixed(i), glyph, key))
            DrawTransparentBitmap(glyph, &dc, r.left, r.top, key);
        else
            Fill(hdc, r, IsMixed(i) ? BarColour(52) : GetSysColor(COLOR_3DDKSHADOW));
    };
    // Only the stops between the indents show.
    const int from = std::min(m_refX[LeftIndent], m_refX[FirstIndent]), to = m_refX[RightIndent];
    for (int k = 0; k < TabStops::Count; ++k)
        if (!m_markers[size_t(k)].IsRectEmpty() && m_refX[size_t(k)] >= from && m_refX[size_t(k)] <= to)
            draw(k);
    for (int i : {LeftIndent, RightIndent, FirstIndent})
        draw(i);
    if (drag)
        SaveBackgroundAndDrawGlyph(dc);
}

// Puts back the pixels saved under the dragged glyph and drops the copy, so a second call does
// nothing. It must run before the next save, or the old glyph would be captured as background.
void CWHRulerBar::RestoreBackground(CDC& dc)
{
    if (!m_savedBackground.GetSafeHandle())
        return;
    BlitBitmap(&m_savedBackground, &dc, m_savedAt.x, m_savedAt.y);
    m_savedBackground.DeleteObject();
}

// Captures what lies under the marker's new rectangle and then draws the glyph there, in that
// order, so the copy never contains the glyph. The old bitmap is deleted first because Attach
// needs an empty object; afterwards m_savedBackground owns the new handle.
void CWHRulerBar::SaveBackgroundAndDrawGlyph(CDC& dc)
{
    m_savedBackground.DeleteObject();
    if (m_hitMarker < 0 || !m_pDragGlyph)
        return;
    const CRect& r = m_markers[size_t(m_hitMarker)];
    if (HBITMAP saved = CaptureDCBitmap(&dc, r.left, r.top, r.Width(), r.Height())) {
        m_savedBackground.Attach(saved);
        m_savedAt = r.TopLeft();
    }
    DrawTransparentBitmap(m_pDragGlyph, &dc, r.left, r.top, m_dragKey);
}

// Reports the column edge within 5 pixels of the point: column c's right edge as c with 0x100
// added, the left edge of the column after it as c + 1, and -1 for none. The right edge of column
// 0 is thus 0x100, and the left edge of column 1 is 1. OnLButtonDown needs only the sign.
int CWHRulerBar::HitColumnEdge(CPoint point) const
{
    const int columns = m_columnBlock.Columns();
    CWView* view = GetView();
    if (!view || columns < 2 || columns > 6 || point.y < 7 || point.y > 21)
        return -1;
    // Walk from the first column's left edge.
    int x = m_textLeft;
    // Layout moved m_textLeft to the current column, so the same widths and gaps are taken off
    // again to get back to column 0.
    for (int c = 0; c < m_currentColumn && c < columns; ++c)
        x -= view->ToDevice(m_columnBlock.columns[c][0] + m_columnBlock.columns[c][1], TRUE);
    for (int c = 0; c + 1 < columns; ++c) {
        x += view->ToDevice(m_columnBlock.columns[c][0], TRUE);
        if (std::abs(point.x - x) <= 5)
            return c | 0x100;
        x += view->ToDevice(m_columnBlock.columns[c][1], TRUE);
        if (std::abs(point.x - x) <= 5)
            return c + 1;
    }
    return -1;
}

// Turns a mouse position into a grid position for the held marker, with the page's edges as outer
// limits. MoveDrag passes the result through Clamp and then rounds it in document units, so the
// value here is a first, coarse step.
int CWHRulerBar::Snap(int x) const
{
    if (x <= m_pageLeft)
        return m_pageLeft;
    if (x >= m_pageRight)
        return m_pageRight;
    CWView* view = GetView();
    const int cells = CWOptions::Get().m_bMetric ? m_gridCells : 2 * m_gridCells;
    if (!view || cells <= 0)
        return x;
    const double cell = double(m_pageRight - m_pageLeft) / cells;
    if (m_hitMarker == LeftMargin) {
        // The marker keeps its place while the mouse stays in the cell it stands in.
        if (m_lastDragX >= 0 && int(std::floor((x - m_pageLeft) / cell)) == int(std::floor((m_lastDragX - m_pageLeft) / cell)))
            return m_lastDragX;
        return m_pageLeft + RoundToInt(RoundToInt((x - m_pageLeft) / cell) * cell);
    }
    // Values count from the text's edge; the cells are cut down from a little left of it.
    const int origin = m_textEdge - 4;
    if (x < origin)
        return origin - RoundToInt(std::floor((origin - x) / cell) * cell);
    const double step = CWOptions::Get().m_bMetric || m_hitMarker == RightMargin ? 25.0 : 127.0 / 4;
    const int distance = view->FromDevice(x - origin, TRUE);
    // In metric units a distance of 60 gives floor(60 / 25) = 2 steps, so the marker stands at 50.
    // The inch step is 127 / 4 = 31.75, an eighth of an inch.
    return origin + view->ToDevice(RoundToInt(std::floor(distance / step) * step), TRUE);
}

// Keeps the held marker from crossing its neighbours: the indents stay 20 pixels apart from the
// right indent, the text stays at least 20 pixels wide, and a tab stays between the indents. With
// no marker held x comes back unchanged.
int CWHRulerBar::Clamp(int x) const
{
    // The lower limit wins where the two cross.
    const auto limit = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
    const int lowIndent = std::min(m_refX[LeftIndent], m_refX[FirstIndent]);
    const int highIndent = std::max(m_refX[LeftIndent], m_refX[FirstIndent]);
    switch (m_hitMarker) {
    case LeftIndent:
    case FirstIndent:
        return limit(x, m_textEdge, m_refX[RightIndent] - 20);
    case RightIndent:
        return limit(x, highIndent + 20, m_columnRight);
    case LeftMargin:
        return limit(x, m_pageLeft, m_textRight - 20);
    case RightMargin:
        return limit(x, m_textLeft + 20, m_pageRight);
    default:
        return m_hitMarker >= 0 && m_hitMarker < TabStops::Count ? limit(x, lowIndent, m_refX[RightIndent]) : x;
    }
}

int CWHRulerBar::GuideXOf(int marker) const
{
    const CRect& r = m_markers[size_t(marker)];
    if (marker == LeftMargin)
        return m_textLeft;
    if (marker == RightMargin)
        return m_textRight;
    if (marker >= LeftIndent)
        return r.left + r.Width() / 2 - 1;
    return r.left + r.Width() / 2;
}

// Draws the dotted line in XOR mode, so a second call with the same x removes it. Calls therefore
// have to come in pairs: m_guideX remembers the x on screen, and it must be toggled off before it
// changes. A negative x, the idle value, draws nothing.
void CWHRulerBar::ToggleGuideLine(int x)
{
    CWView* view = GetView();
    if (!view || !view->m_hWnd || x < 0)
        return;
    CRect client;
    view->GetClientRect(&client);
    const int vx = x - Shift();
    HDC dc = ::GetDC(view->m_hWnd);
    if (!dc)
        return;
    const int rop = SetROP2(dc, R2_XORPEN);
    // In XOR mode the black dots leave the screen as it is, and the white background filled
    // between them inverts it. That is why the DC needs a white background colour and opaque mode.
    const COLORREF bk = SetBkColor(dc, RGB(255, 255, 255));
    const int mode = SetBkMode(dc, OPAQUE);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    Line(dc, vx, client.top, vx, client.bottom);
    SelectObject(dc, old);
    DeleteObject(pen);
    SetBkMode(dc, mode);
    SetBkColor(dc, bk);
    SetROP2(dc, rop);
    ::ReleaseDC(view->m_hWnd, dc);
}

// Starts a drag. Layout runs before the hit test so that the press is judged against current
// positions, and from the moment HitTest stores the marker, painting leaves those positions alone.
void CWHRulerBar::OnLButtonDown(UINT, CPoint point)
{
    if (!GetView())
        return;
    Layout();
    if (HitTest(point, TRUE) < 0) {
        // A column edge only takes the mouse until the button is released.
        if (HitColumnEdge(point) >= 0) {
            // Here m_hitMarker is -1 while m_bDragging is set. OnMouseMove ignores such a drag,
            // and OnLButtonUp just releases the mouse and clears the flag.
            m_bDragging = TRUE;
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
            SetCapture();
        }
        return;
    }
    m_bDragging = TRUE;
    // The starting x is kept to find out at the release whether the marker really moved. A last
    // position of -1 means no move yet, so Snap does not hold the left margin to an earlier drag's
    // place.
    m_dragOriginX = m_refX[size_t(m_hitMarker)];
    m_pressX = point.x;
    m_lastDragX = -1;
    // The marker is dragged as its glyph in the normal form; the margins have none.
    m_pDragGlyph = nullptr;
    if (!GetGlyph(m_hitMarker, FALSE, m_pDragGlyph, m_dragKey))
        m_pDragGlyph = nullptr;
    SetCapture();
    // The ruler is painted now, without the held marker, and that paint saves the background under
    // the glyph. The first MoveDrag can then move the glyph without a full repaint.
    Invalidate(FALSE);
    UpdateWindow();
    m_guideX = GuideXOf(m_hitMarker);
    ToggleGuideLine(m_guideX);
}

// Moves the held marker on screen and leaves the document alone. Ctrl turns off both snapping
// steps, Shift takes the partner marker along. Returns FALSE when the snapped position is the one
// from the last call, which saves the redraw while the mouse moves inside a cell.
BOOL CWHRulerBar::MoveDrag(int x, BOOL ctrl, BOOL shift)
{
    CWView* view = GetView();
    const int marker = m_hitMarker;
    int pos = Clamp(ctrl ? x : Snap(x));
    if (pos == m_lastDragX)
        return FALSE;
    // Stored before the unit rounding below, because the next call compares it with a value from
    // the same stage.
    m_lastDragX = pos;
    if (!ctrl) {
        // Margins are measured from the page's edge and the others from the text's edge, matching
        // what ApplyDrag does with the same pixels.
        const int origin = marker == LeftMargin || marker == RightMargin ? m_pageLeft : m_textEdge;
        pos = origin + view->ToDevice(SnapToUnitGrid(view->FromDevice(pos - origin, TRUE)), TRUE);
    }
    const auto move = [&](int i, int to) {
        m_markers[size_t(i)].OffsetRect(to - m_refX[size_t(i)], 0);
        m_refX[size_t(i)] = to;
    };
    // The distance has to be taken before the move, which overwrites the marker's exact x.
    const int delta = pos - m_refX[size_t(marker)];
    move(marker, pos);
    // Only the marker moved: its glyph moves over the ruler as it stands.
    const BOOL alone = marker != LeftMargin && marker != RightMargin && !(shift && (marker == LeftIndent || marker == FirstIndent));
    if (shift && (marker == LeftIndent || marker == FirstIndent)) {
        const int other = marker == LeftIndent ? FirstIndent : LeftIndent;
        // The partner moves by the same distance but is held between the text's edge and 20 pixels
        // before the right indent, so the two indents can come closer together there.
        move(other, std::max(m_textEdge, std::min(m_refX[size_t(other)] + delta, m_refX[RightIndent] - 20)));
    }
    // The band, the text's edge and the marker describe the same margin and have to move together,
    // since ApplyDrag reads the text's edge. With Shift the other margin moves by the same
    // distance and the text keeps its width.
    if (marker == LeftMargin) {
        m_textLeft += delta;
        m_textEdge += delta;
        if (shift) {
            m_textRight += delta;
            move(RightMargin, m_refX[RightMargin] + delta);
        }
    } else if (marker == RightMargin) {
        m_textRight += delta;
        if (shift) {
            m_textLeft += delta;
            m_textEdge += delta;
            move(LeftMargin, m_refX[LeftMargin] + delta);
        }
    }
    // The old line is erased at its own x first; changing m_guideX earlier would leave it on the
    // screen.
    ToggleGuideLine(m_guideX);
    m_guideX = GuideXOf(marker);
    ToggleGuideLine(m_guideX);
    if (!m_hWnd)
        return TRUE;
    // When just one glyph moved, its background is put back and the glyph redrawn. Otherwise the
    // band or a second marker changed as well, and the whole ruler is repainted.
    if (alone && m_pDragGlyph && m_savedBackground.GetSafeHandle()) {
        CRect client;
        GetClientRect(&client);
        CWBitmapDC dc(this, &client, CWBitmapDC::NoBackground);
        RestoreBackground(dc);
        SaveBackgroundAndDrawGlyph(dc);
    } else {
        Invalidate(FALSE);
    }
    return TRUE;
}

void CWHRulerBar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bDragging || m_hitMarker < 0 || !GetView())
        return;
    MoveDrag(point.x, (nFlags & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0, (nFlags & MK_SHIFT) || GetKeyState(VK_SHIFT) < 0);
}

// Finishes a drag: a last move to the release point, the guide line removed, the change applied,
// and the ruler laid out again from the document. The held marker is cleared before that last
// layout and paint, so what shows is what the document really took.
void CWHRulerBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bDragging)
        return;
    ::ReleaseCapture();
    const int marker = m_hitMarker;
    if (marker < 0 || !GetView()) {
        m_bDragging = FALSE;
        return;
    }
    const BOOL ctrl = (nFlags & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0;
    const BOOL shift = (nFlags & MK_SHIFT) || GetKeyState(VK_SHIFT) < 0;
    // This runs for a plain click too, and snapping may then shift the marker on screen. The test
    // below keeps that out of the document, and the closing Layout puts the marker back.
    MoveDrag(point.x, ctrl, shift);
    ToggleGuideLine(m_guideX);
    m_guideX = -1;
    m_bDragging = FALSE;
    // Released where it was pressed, or back at the marker's place: nothing changes.
    if (point.x != m_pressX && m_refX[size_t(marker)] != m_dragOriginX)
        ApplyDrag(marker, ctrl, shift);
    m_hitMarker = -1;
    m_lastDragX = -1;
    m_dragOriginX = -1;
    m_pDragGlyph = nullptr;
    m_savedBackground.DeleteObject();
    if (CWView* view = GetView()) {
        view->UpdateRulers();
        view->Invalidate(FALSE);
        view->UpdateCaret(TRUE);
    }
    Layout();
    Invalidate(FALSE);
}

// Converts the dragged pixels to document values and writes them to the margins, a frame, the
// columns or the paragraphs of the selection. Without Ctrl values are rounded to the unit grid.
// The early returns all come before LockLayout(0), so that call always meets its LockLayout(1).
void CWHRulerBar::ApplyDrag(int marker, BOOL ctrl, BOOL shift)
{
    CWView* view = GetView();
    CWDocument* doc = view->GetWDocument();
    CTextBody* body = view->GetCaretBody();
    if (!body)
        return;
    const auto value = [&](int pixels) {
        const int v = view->FromDevice(pixels, TRUE);
        return ctrl ? v : SnapToUnitGrid(v);
    };
    if (marker == LeftMargin || marker == RightMargin) {
        if (m_columnBlock.Columns() > 1) {
            ApplyColumnWidth(*body, marker);
            return;
        }
        PageFormat f = CWView::PageFormatOfPage(*doc, std::max(view->GetCurrentPage(), 0));
        // Both edges start from their stored values, so the one that was not dragged keeps its
        // exact value and is not rounded through pixels.
        int left = f.LeftMargin(), right = f.RightEdge();
        CFrame* frame = CaretFrameOfFrameBody(view);
        if (frame) {
            RECT r{};
            frame->GetPageRect(-1, r, TRUE);
            left = r.left;
            right = r.right;
        }
        if (marker == LeftMargin || shift)
            left = std::max(value(m_textEdge - m_pageLeft), 0);
        if (marker == RightMargin || shift)
            right = std::min(value(m_textRight - m_pageLeft), f.Width());
        // Crossed or equal edges change nothing, and the ruler returns to the old margins.
        if (left >= right)
            return;
        if (frame)
            ApplyFrameMargins(*body, left, right);
        else
            ApplyMargins(left, right);
        return;
    }
    int start = 0, end = 0;
    SelectionOf(*body, start, end);
    const int pages = view->GetPageCount();
    doc->LockLayout(0);
    // One group encloses the setters, since dragging an indent makes two changes. It is null while
    // undo is not being recorded, hence the test before Close.
    CWOpBigUndo* group = doc->recordUndo == 1 && doc->undoStack ? CWOpBigUndo::Open(doc, CString()) : nullptr;
    if (marker == LeftIndent || marker == FirstIndent) {
        // Both indents are set whichever was dragged.
        body->SetParaFirstLineIndent(start, end, std::max(value(m_refX[FirstIndent] - m_textEdge), 0));
        // Both indents are measured from the text's edge, not from each other, and do not go below
        // 0.
        body->SetParaLeftIndent(start, end, std::max(value(m_refX[LeftIndent] - m_textEdge), 0));
    } else if (marker == RightIndent) {
        body->SetParaRightIndent(start, end, std::max(value(m_columnRight - m_refX[RightIndent]), 0));
    } else if (marker < TabStops::Count) {
        TabStop stop = m_paraFormat.m_tabs[marker];
        // The clamp comes before the cast, because a larger distance would not fit into a SHORT.
        // The copy keeps the stop's kind.
        stop.pos = SHORT(std::clamp(value(m_refX[size_t(marker)] - m_textEdge), 0, int(TabStops::MaxPos)));
        stop.defined = 1;
        body->SetParaTabStop(stop, start, end, marker, shift ? 2 : ctrl ? 3 : 1);
    }
    if (group)
        group->Close();
    view->AfterEdit(pages);
    doc->LockLayout(1);
}

// The test does not store the marker, so no drag begins here. A double click on the right margin
// or on an empty place in the text band opens nothing.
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

// The second press of a quick pair comes as a double click. Passing it on lets fast clicks step a
// tab through its kinds without losing one.
void CWHRulerBar::OnRButtonDblClk(UINT nFlags, CPoint point) { OnRButtonDown(nFlags, point); }

// Takes positions from the page's left edge, while the page setup wants margin widths. On a page
// 2100 wide a right edge at 1900 becomes a margin of 200.
void CWHRulerBar::ApplyMargins(int left, int right)
{
    CWView* view = GetView();
    const int section = view->GetCurrentSection();
    PageFormat f = view->GetWDocument()->GetSection(section).Effective();
    view->ApplySectionPageSetup(section, f.Width(), f.Height(), left, f.TopMargin(), f.Width() - right,
                                f.Height() - f.BottomEdge());
}

void CWHRulerBar::ApplyFrameMargins(CTextBody&, int left, int right)
{
    CWView* view = GetView();
    CWDocument* doc = view->GetWDocument();
    CFrame* frame = CaretFrameOfFrameBody(view);
    if (!frame)
        return;
    RECT r{};
    frame->GetPageRect(-1, r, TRUE);
    const int oldX = frame->x, oldWidth = frame->width;
    // The differences of the text's edges are added to the frame's own place and width, so the
    // space between the frame and its text stays as it was. Moving the left edge from 300 to 350
    // with the right at 800 adds 50 to x and takes 50 from the width.
    frame->SetLeft(oldX + left - r.left);
    frame->SetWidth(oldWidth + (right - left) - (r.right - r.left));
    if (doc->recordUndo == 1 && doc->undoStack) {
        // The amounts are read back from the frame after the setters, so the step records what the
        // frame took. The stack owns the step once Push succeeds; when it refuses, the step is
        // deleted here.
        auto* op = new CWOpMoveResizeFrame(frame, doc, 0, oldX - frame->x, 0, frame->width - oldWidth);
        if (!doc->undoStack->Push(op))
            delete op;
    }
    frame->UpdateRect(TRUE);
    doc->SetModifiedFlag(TRUE);
    doc->LayoutAllBodies();
}

// Gives the current column the dragged width and lets the neighbouring gap, then the neighbouring
// column, make up for it, so the block's total width stays. The block is changed in place through
// references, and the layout of all bodies follows. MarkerAt does not offer the outer edges of the
// block, so a neighbour exists on the dragged side.
void CWHRulerBar::ApplyColumnWidth(CTextBody& body, int marker)
{
    CWView* view = GetView();
    CWDocument* doc = view->GetWDocument();
    const int b = body.FindColumnBlockAt(body.caretPos);
    ColumnBlock& block = body.columnBlocks[b];
    const int n = block.Columns(), c = m_currentColumn;
    if (n < 2 || n > 6 || c >= n)
        return;
    const int W = view->FromDevice(m_textRight - m_textLeft, TRUE);
    // The gap keeps room for the widest left or right paragraph border that meets the block.
    const int blockEnd = b + 1 < body.columnBlocks.GetCount() ? body.columnBlocks[b + 1].start : body.GetTextLength();
    int extent = 0;
    for (int g = 0; g < body.borderGroups.GetCount(); ++g) {
        const BorderGroup& group = body.borderGroups[g];
        if (group.end < block.start || group.start > blockEnd)
            continue;
        for (const INT* side : {group.left, group.right})
            if (side[2] != 9)
                extent = std::max(extent, wlayout::StandardFrameLine(side[2]).width + group.distance + 2);
    }
    // A border may stand on either side of a gap, so it has to hold two of the largest extents.
    const int minGap = 2 * extent;
    INT(&col)[6][2] = block.columns;
    if (block.equalWidths) {
        int total = 0;
        for (int k = 0; k < n; ++k)
            total += col[k][0] + (k + 1 < n ? col[k][1] : 0);
        PageFormat f = CWView::PageFormatOfPage(*doc, std::max(view->GetCurrentPage(), 0));
        // With two columns, a total of 1700 that fills the text width and a dragged width of 750,
        // both columns become 750 and the gap 1700 - 1500 = 200. The second limit stops the
        // columns from growing until the gaps fall below the minimum.
        const int width = std::min(W + total - (f.RightEdge() - f.LeftMargin()), (total - (n - 1) * minGap) / n);
        const int gap = (total - n * width) / (n - 1);
        for (int k = 0; k < n; ++k) {
            col[k][0] = width;
            col[k][1] = k + 1 < n ? gap : 0;
        }
    } else if (marker == RightMargin) {
        const int old = col[c][0];
        col[c][0] = W;
        if (c + 1 < n) {
            // Take a column of 800, a gap of 100, a next column of 800 and a minimum gap of 40.
            // Dragging to 900 leaves a gap of 0, so the next column gives up 40: 900 + 40 + 760 is
            // still 1700.
            col[c][1] += old - W;
            if (col[c][1] < minGap) {
                col[c + 1][0] -= minGap - col[c][1];
                col[c][1] = minGap;
                // The neighbour keeps at least 100, a centimetre. If it has shrunk to 80, the
                // missing 20 is taken from the dragged column.
                if (col[c + 1][0] < 100) {
                    col[c][0] -= 100 - col[c + 1][0];
                    col[c + 1][0] = 100;
                }
            }
        }
    } else if (c > 0) {
        // The same exchange towards the left: the gap before the column and then the previous
        // column make room.
        const int old = col[c][0];
        col[c][0] = W;
        col[c - 1][1] += old - W;
        if (col[c - 1][1] < minGap) {
            col[c - 1][0] -= minGap - col[c - 1][1];
            col[c - 1][1] = minGap;
            if (col[c - 1][0] < 100) {
                col[c][0] -= 100 - col[c - 1][0];
                col[c - 1][0] = 100;
            }
        }
    }
    const int pages = view->GetPageCount();
    doc->LockLayout(0);
    doc->LayoutAllBodies();
    doc->SetModifiedFlag(TRUE);
    doc->LockLayout(1);
    view->AfterEdit(pages);
}

// A right click adds a tab stop on the free scale or steps an existing one to its next kind.
// Clicks to the right of the right indent are ignored, since stops there are not shown. A click on
// an indent or a margin changes no format.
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
        // With all slots taken, or left of the text's edge, no stop is set.
        if (slot >= 0 && pos >= 0)
            body->SetParaTabStop(TabStop{0, SHORT(pos), 1}, start, end, slot, 1);
    } else if (hit < TabStops::Count - 1) {
        TabStop stop = m_paraFormat.m_tabs[hit];
        // The kinds go round as 0, 1, 2, 3 and back to 0; the position stays.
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

// The same work as the horizontal layout, turned down the page. Marker 0 is the top edge of the
// text and marker 1 the bottom edge. When there is no document the old positions remain.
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
    // Cells of 5 mm, or of half an inch.
    m_gridCells = RoundToInt(f.Height() / 50.0);
    if (!CWOptions::Get().m_bMetric)
        m_gridCells = RoundToInt(m_gridCells / 2.54);
    int textTop = f.TopMargin(), textBottom = f.BottomEdge();
    // In a header or footer the markers are the edges of its frame.
    CTextBody* body = view->GetCaretBody();
    if (body && body->kind >= CTextBody::FirstHeader && body->kind <= CTextBody::EvenFooter && body->firstFrame) {
        RECT r{};
        body->firstFrame->GetPageRect(page, r, FALSE);
        textTop = r.top;
        textBottom = r.bottom;
    }
    m_textTop = m_pageTop + view->ToDevice(textTop, FALSE);
    m_textBottom = m_pageTop + view->ToDevice(textBottom, FALSE);
    // The rectangle is 5 rows high with the edge in its middle: for an edge at 100 it runs from 98
    // to 103, and CenterPoint gives 100 again. Dragging relies on this when it compares centres
    // with grid lines.
    m_markers[0] = CRect(5, m_textTop - 2, 15, m_textTop + 3);
    m_markers[1] = CRect(5, m_textBottom - 2, 15, m_textBottom + 3);
}

// Returns 0 for the top marker, 1 for the bottom one and -1 for neither. The thin markers are
// enlarged by 3 pixels on each side, which makes 5 rows into 11. When the caret is in a kind of
// text outside the tested range, the markers cannot be grabbed.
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

BOOL CWVRulerBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest == HTCLIENT && GetView()) {
        POINT p{};
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        if (m_bDragging || HitTest(p) >= 0) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
            return TRUE;
        }
    }
    return CWRulerBar::OnSetCursor(pWnd, nHitTest, message);
}

void CWVRulerBar::DoPaint(CDC*)
{
    CRect client;
    GetClientRect(&client);
    CWBitmapDC dc(this, &client, BarColour(51));
    CWView* view = GetView();
    if (!view)
        return;
    // As on the horizontal ruler, a held marker's positions must survive the repaint.
    if (m_hitMarker < 0)
        Layout();
    const HDC hdc = dc.GetSafeHdc();
    const COLORREF band[3] = {GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_WINDOW), BarColour(52)};
    DrawFrame3D(&dc, 4, m_textTop, 10, m_textBottom - m_textTop, band);
    // The horizontal ruler's scale turned down the page: its cells are twice as tall, so each
    // step counts twice; numbers every second step, ticks between.
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    CPen* oldPen = dc.SelectObject(&pen);
    std::unique_ptr<CFont> font(CreateSmallFont());
    CFont* oldFont = dc.SelectObject(font.get());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    const double step = m_gridCells > 0 ? double(m_pageBottom - m_pageTop) / m_gridCells : 0;
    const int zoom = view->GetZoomPercent();
    for (int dir : {1, -1}) {
        int count = 0;
        // Two cells of 5 mm or of half an inch bring the count to 100, so the number 1 stands at
        // one centimetre or one inch from the top of the text.
        for (double y = m_textTop; step > 0 && y >= m_pageTop && y <= m_pageBottom; y += dir * step, count += 50) {
            const int iy = RoundToInt(y);
            if (count > 0 && count % 100 == 0) {
                const int n = count / 100;
                std::u16string number;
                if (n >= 10)
                    number += char16_t(u'0' + (n / 10) % 10);
                number += char16_t(u'0' + n % 10);
                SIZE size{};
                GetTextExtentPoint32W(hdc, number.c_str(), int(number.size()), &size);
                dc.TextOut(client.Width() / 2 - size.cx / 2, iy - size.cy / 2, number.c_str(), int(number.size()));
            } else if (count % 50 == 0 && zoom > 39) {
                Line(hdc, 6, iy, 12, iy);
            }
        }
    }
    dc.SelectObject(oldFont);
    dc.SelectObject(oldPen);
    for (const CRect& r : m_markers)
        Fill(hdc, r, BarColour(52));
}

void CWVRulerBar::OnLButtonDown(UINT, CPoint point)
{
    if (!GetView())
        return;
    Layout();
    m_hitMarker = HitTest(point);
    if (m_hitMarker < 0)
        return;
    m_bDragging = TRUE;
    // Both start at the marker's centre. m_dragY stays for the comparison at the release, and
    // m_lastDragY follows the drag; because it is set already, a marker off the grid does not jump
    // on the first small move.
    m_dragY = m_lastDragY = m_markers[size_t(m_hitMarker)].CenterPoint().y;
    SetCapture();
}

// Beyond the page the marker goes slightly past its edge, and the release limits the value to the
// page again. On the page the result is the last position or the nearest grid line.
int CWVRulerBar::Snap(int y) const
{
    const int half = m_markers[0].Height() / 2;
    if (y < m_pageTop)
        return m_pageTop - half;
    if (y > m_pageBottom)
        return m_pageBottom + m_markers[0].Height();
    if (m_gridCells <= 0)
        return y;
    const double cell = double(m_pageBottom - m_pageTop) / m_gridCells;
    // The marker stays while the mouse is within half a cell of it.
    if (m_lastDragY >= 0 && std::abs(y - m_lastDragY) < cell / 2)
        return m_lastDragY;
    for (int k = 0; k <= m_gridCells; ++k) {
        const int line = m_pageTop + RoundToInt(k * cell);
        if (std::abs(y - line) <= cell / 2)
            return line;
    }
    return y;
}

void CWVRulerBar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bDragging || m_hitMarker < 0 || !GetView())
        return;
    const BOOL ctrl = (nFlags & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0;
    const BOOL shift = (nFlags & MK_SHIFT) || GetKeyState(VK_SHIFT) < 0;
    const int y = ctrl ? point.y : Snap(point.y);
    if (y == m_lastDragY)
        return;
    // Measured against the marker's present centre and not the previous mouse position, so skipped
    // moves do not add up to an error.
    const int delta = y - m_markers[size_t(m_hitMarker)].CenterPoint().y;
    m_lastDragY = y;
    // The top marker carries the top of the text, the bottom one its bottom; Shift both.
    if (m_hitMarker == 0 || shift) {
        m_markers[0].OffsetRect(0, delta);
        m_textTop += delta;
    }
    if (m_hitMarker == 1 || shift) {
        m_markers[1].OffsetRect(0, delta);
        m_textBottom += delta;
    }
    Invalidate(FALSE);
}

void CWVRulerBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bDragging)
        return;
    ::ReleaseCapture();
    // Must come before the flags are cleared, because OnMouseMove does nothing without a held
    // marker. It brings the marker to the release point first.
    OnMouseMove(nFlags, point);
    m_bDragging = FALSE;
    const int marker = m_hitMarker;
    m_hitMarker = -1;
    m_lastDragY = -1;
    CWView* view = GetView();
    if (!view || marker < 0)
        return;
    CWDocument* doc = view->GetWDocument();
    CTextBody* main = doc->GetMainBody();
    CTextBody* body = view->GetCaretBody();
    if (!main || !body)
        return;
    int first = 0, end = 0;
    const int page = std::max(view->GetCurrentPage(), 0);
    // The section is the one in which the page's first line of main text begins; a page without
    // such lines falls back to section 0.
    const int section = main->GetFrameLines(page, first, end) ? std::max(doc->FindSectionAt(main->lines[first].start), 0) : 0;
    // A reference on purpose: the switches, the top margin and the bottom edge are written into
    // the section through it.
    PageFormat& f = doc->GetSection(section).Effective();
    const BOOL ctrl = (nFlags & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0;
    const BOOL shift = (nFlags & MK_SHIFT) || GetKeyState(VK_SHIFT) < 0;
    BOOL changed = FALSE;
    // A release near the page's top or bottom edge takes the header or footer off the page.
    const int released = view->FromDevice(point.y - m_pageTop, FALSE);
    if (body->kind == CTextBody::MainText) {
        if (released <= 99 && (f.Switches() & 2)) {
            doc->SetHeaderFooterMargins(0, -1, section, FALSE, FALSE);
            f.Switches() &= ~2;
            changed = TRUE;
        } else if (released > f.Height() - 100 && (f.Switches() & 4)) {
            doc->SetHeaderFooterMargins(-1, 0, section, FALSE, FALSE);
            f.Switches() &= ~4;
            changed = TRUE;
        }
    }
    const auto value = [&](int pixels) {
        const int v = view->FromDevice(pixels, FALSE);
        return ctrl ? v : SnapToUnitGrid(v);
    };
    // A marker released at its starting row leaves the margins alone, so a click does not round
    // them to the grid.
    if (m_markers[size_t(marker)].CenterPoint().y != m_dragY) {
        int top = f.TopMargin(), bottom = f.BottomEdge();
        const bool headerFooter = body->kind >= CTextBody::FirstHeader && body->kind <= CTextBody::EvenFooter;
        if (headerFooter && body->firstFrame) {
            RECT r{};
            body->firstFrame->GetPageRect(page, r, FALSE);
            top = r.top;
            bottom = r.bottom;
        }
        if (marker == 0 || shift)
            top = std::max(value(m_textTop - m_pageTop), 0);
        if (marker == 1 || shift)
            bottom = std::min(value(m_textBottom - m_pageTop), f.Height());
        // Main text has to keep more than 100, a centimetre: edges at 300 and 390 are refused. A
        // header or footer just needs its top above its bottom. After a refusal the closing Layout
        // returns the markers to the stored edges.
        if (top < bottom - (headerFooter ? 0 : 100)) {
            doc->LockLayout(0);
            if (body->kind == CTextBody::MainText) {
                f.TopMargin() = top;
                f.BottomEdge() = bottom;
            } else if (headerFooter) {
                ApplyHeaderFooterFrame(*doc, *body, top, bottom);
            }
            doc->LayoutAllBodies();
            doc->LockLayout(1);
            changed = TRUE;
        }
    }
    if (changed) {
        doc->SetModifiedFlag(TRUE);
        view->OnUpdate(nullptr, 0, nullptr);
    }
    view->Invalidate(FALSE);
    view->UpdateCaret(TRUE);
    Layout();
    Invalidate(FALSE);
}

// Places a header or footer frame between the given page positions while keeping it clear of the
// opposite one. A footer's y counts upwards from the bottom of the page, so its position is turned
// round before it is stored: on a page 2970 high, a bottom edge at 2870 becomes 100.
void CWVRulerBar::ApplyHeaderFooterFrame(CWDocument& doc, CTextBody& body, int top, int bottom)
{
    CFrame* frame = body.firstFrame;
    if (!frame)
        return;
    const int section = std::max(doc.FindSectionAt(doc.GetMainBody()->caretPos), 0);
    PageFormat& f = doc.GetSection(section).Effective();
    const bool header = body.kind <= CTextBody::EvenHeader;
    // The other side's frame: a header stops 5 mm above the footer, a footer below the header.
    CTextBody* other = doc.GetSection(section).headerFooter[header ? 4 : 1];
    CFrame* opposite = other ? other->firstFrame : nullptr;
    // The opposite frame's y plus height is its reach into the page from its own edge. With a
    // reach of 250 on a page 2970 high, room is 2670. Without an opposite frame just the 50 is
    // kept free.
    const int room = f.Height() - (opposite ? opposite->y + opposite->height : 0) - 50;
    if (header) {
        // A header's bottom may go down to room. The top is then kept at least 1 above the bottom,
        // so the frame does not turn inside out.
        bottom = std::min(bottom, room);
        top = std::min(top, bottom - 1);
        frame->SetTop(std::max(top, 0));
        frame->SetHeight(bottom - std::max(top, 0));
    } else {
        // Seen from the top, the footer may begin at 2970 - 2670 = 300, which is the header's
        // reach of 250 plus 50.
        top = std::max(top, f.Height() - room);
        bottom = std::max(bottom, top + 1);
        frame->SetTop(std::max(f.Height() - bottom, 0));
        frame->SetHeight(bottom - top);
    }
    frame->UpdateRect(TRUE);
    doc.LayoutHeadersFooters(body.kind);
}

// Opens a dialog and changes no margin itself. Clearing the held marker and the flag at the end
// means that the button release after the double click finds no drag to finish.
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
