// The grid's header strips and corner box: filled and framed in the toolkit's theme on the
// screen, drawn with lines only on a printer, and left out of metafile pictures.
#include "apps/qvcalc/views/GridHeaders.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SheetHelpers.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"
#include "support/qvcells/Ref.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>
#include <string>

namespace {

// Installs theme 0 when no paint manager exists yet, so that a colour can be asked for before
// anything else has chosen a theme.
COLORREF Theme(UINT index)
{
    if (!XTPPaintManager())
        CXTPPaintManager::SetTheme(0);
    return XTPPaintManager()->GetXtremeColor(index);
}

void Fill(HDC dc, const RECT& r, COLORREF c)
{
    // Empty or inverted rectangles are skipped, which Frame3d relies on: for a rectangle one pixel
    // wide its top strip has no width at all.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Top and left edges in one colour, right and bottom in the other, inside the rectangle.
void Frame3d(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    // The top and left strips stop one pixel short, so the top right and bottom left corners take
    // the second colour. For {0, 0, 10, 6} the top strip covers x 0 to 8, the left one y 0 to 4,
    // and the right and bottom strips run the full length at x 9 and y 5.
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    Fill(dc, RECT{r.left, r.top, r.left + cx - 1, r.top + 1}, topLeft);
    Fill(dc, RECT{r.left, r.top, r.left + 1, r.top + cy - 1}, topLeft);
    Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

void Line(HDC dc, HPEN pen, int x0, int y0, int x1, int y1)
{
    // The old pen goes back before returning because the caller deletes its pens afterwards, and a
    // pen still selected into a DC cannot be deleted. LineTo leaves out the end point itself.
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
}

// Owns the two pens for one header cell. For a selected cell both have the selection border
// colour. Copying is ruled out because two owners would delete the same handles.
struct CellPens {
    HPEN edge, accent;
    explicit CellPens(bool selected)
        : edge(CreatePen(PS_SOLID, 1, Theme(selected ? XPCOLOR_SELECTION_BORDER : XPCOLOR_HEADER_EDGE))),
          accent(CreatePen(PS_SOLID, 1, Theme(XPCOLOR_SELECTION_BORDER)))
    {
    }
    ~CellPens()
    {
        DeleteObject(edge);
        DeleteObject(accent);
    }
    CellPens(const CellPens&) = delete;
    CellPens& operator=(const CellPens&) = delete;
};

// Clip tests count shared edges as meeting.
bool Meets(const RECT& a, const RECT& clip)
{
    // Looser than IntersectRect, which the strips use for their cells: a box ending at x 100 meets
    // a clip starting at 100 here, but not there.
    return !(a.bottom < clip.top || a.right < clip.left || clip.bottom < a.top || clip.right < a.left);
}

bool IsMetafile(HDC dc)
{
    const DWORD type = GetObjectType(dc);
    return type == OBJ_METADC || type == OBJ_ENHMETADC;
}

// The label centred on its cell and cut at the cell's edges.
void DrawLabel(HDC dc, const RECT& cell, const std::u16string& text)
{
    SIZE size{};
    // Measures with the font already selected into the DC, so the strip's state must be set up
    // first. A label wider than its cell starts left of it and is cut on both sides.
    GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &size);
    RECT extent{0, 0, size.cx, size.cy};
    CenterRectOn(extent, cell);
    ExtTextOutW(dc, extent.left, extent.top, ETO_CLIPPED, &cell, reinterpret_cast<LPCWSTR>(text.c_str()), UINT(text.size()), nullptr);
}

} // namespace

void FillVerticalGradient(COLORREF top, HDC dc, COLORREF bottom, int left, int topEdge, int right, int bottomEdge)
{
    // Gradient vertices take 16-bit channels, so the byte moves to the high half: 128 becomes
    // 0x8000 and 255 becomes 0xFF00.
    auto channel = [](BYTE c) { return COLOR16(c * 256); };
    TRIVERTEX v[2]{};
    v[0] = TRIVERTEX{left, topEdge, channel(GetRValue(top)), channel(GetGValue(top)), channel(GetBValue(top)), 0};
    v[1] = TRIVERTEX{right, bottomEdge, channel(GetRValue(bottom)), channel(GetGValue(bottom)),
                     channel(GetBValue(bottom)), 0};
    // The mesh names the two vertices by index: v[0] is the upper left corner and v[1] the lower
    // right one.
    GRADIENT_RECT mesh{0, 1};
    GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

void DrawColumnHeaderCell(const RECT& cell, HDC dc, bool accentLeft, bool selected)
{
    // The fill sits one pixel to the right, leaving cell.left to the left line and reaching under
    // the right line at cell.right.
    const RECT fill{cell.left + 1, cell.top, cell.right + 1, cell.bottom};
    if (selected)
        Fill(dc, fill, Theme(XPCOLOR_SELECTION_FACE));
    else
        FillVerticalGradient(Theme(XPCOLOR_HEADER_LIGHT), dc, Theme(XPCOLOR_MENUBAR_FACE), fill.left, fill.top,
                             fill.right, fill.bottom);
    const CellPens pens(selected);
    Line(dc, pens.edge, cell.right, cell.top, cell.right, cell.bottom);
    // The left line falls where a neighbour ending at cell.left drew its right line. If that
    // neighbour is selected, the accent keeps its border colour from being painted over with the
    // plain edge.
    Line(dc, accentLeft || selected ? pens.accent : pens.edge, cell.left, cell.top, cell.left, cell.bottom);
}

void DrawRowHeaderCell(const RECT& cell, HDC dc, bool accentTop, bool selected)
{
    Fill(dc, RECT{cell.left, cell.top + 1, cell.right, cell.bottom},
         Theme(selected ? XPCOLOR_SELECTION_FACE : XPCOLOR_HEADER_FACE));
    const CellPens pens(selected);
    Line(dc, pens.edge, cell.left, cell.bottom, cell.right, cell.bottom);
    // Same rule as for columns, turned: the top line covers the bottom line of the row above, so
    // accentTop keeps a selected row's border visible.
    Line(dc, accentTop || selected ? pens.accent : pens.edge, cell.left, cell.top, cell.right, cell.top);
}

void DrawCornerBox(const RECT& corner, HDC dc, bool wholeSheetSelected)
{
    RECT r = corner;
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF fill = Theme(wholeSheetSelected ? XPCOLOR_SELECTION_BORDER : XPCOLOR_HEADER_CORNER);
    // Selecting the whole sheet swaps the roles: the highlight moves to the outer frame and the
    // border colour to the inner one.
    const COLORREF outer = wholeSheetSelected ? highlight : Theme(XPCOLOR_HEADER_EDGE);
    const COLORREF inner = wholeSheetSelected ? Theme(XPCOLOR_SELECTION_BORDER) : highlight;
    Fill(dc, r, fill);
    Frame3d(dc, r, outer, outer);
    // Just the right and bottom move in, so the inner frame repaints most of the outer one's top
    // and left. For {0, 0, 20, 16} the outer colour stays at x 19 and y 15, with the inner frame's
    // far edges at x 18 and y 14.
    if (r.left < r.right)
        --r.right;
    if (r.top < r.bottom)
        --r.bottom;
    Frame3d(dc, r, inner, inner);
}

// ---- the grid's strips ----

namespace {

// The label font: the default cell font's name and size at the DC's zoom.
HFONT CreateLabelFont(HDC dc, int zoom)
{
    LOGFONTW lf{};
    // The face name field holds 32 characters; taking 31 at most leaves the last one as the zero
    // set by the initialiser.
    const std::u16string face = GetDefaultFontName().substr(0, 31);
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    // The divisor 7200 is 72 points per inch times 100 percent. A size of 10 at 96 dpi gives 13
    // pixels at zoom 100 and 20 at zoom 150. The minus sign asks for character height rather than
    // line height.
    lf.lfHeight = -MulDiv(CSAppSettings::Get().fontSize, zoom * (dpi > 0 ? dpi : 96), 7200);
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    return CreateFontIndirectW(&lf);
}

// The pen, font, colours and alignment a strip paints with, put back when it ends.
struct StripState {
    HDC dc;
    HFONT font;
    HPEN printPen;
    HGDIOBJ oldFont, oldPen;
    COLORREF oldText;
    UINT oldAlign;
    int oldMode;
    // The label's size is measured on `measure` (the printer while a page prints).
    StripState(HDC d, HDC measure, int zoom, COLORREF gridColor)
        : dc(d), font(CreateLabelFont(measure, zoom)), printPen(CreatePen(PS_SOLID, 3, gridColor))
    {
        oldText = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        oldFont = SelectObject(dc, font);
        oldAlign = SetTextAlign(dc, TA_LEFT);
        oldPen = SelectObject(dc, printPen);
        oldMode = SetBkMode(dc, TRANSPARENT);
    }
    ~StripState()
    {
        // Old objects are selected back before the font and pen are deleted, as GDI objects in use
        // by a DC must not be.
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldPen);
        SetTextAlign(dc, oldAlign);
        SelectObject(dc, oldFont);
        SetTextColor(dc, oldText);
        DeleteObject(font);
        DeleteObject(printPen);
    }
    StripState(const StripState&) = delete;
    StripState& operator=(const StripState&) = delete;
    // Draws with whatever pen is selected, which is printPen as long as other drawing restores the
    // pen it found.
    void Edge(int x0, int y0, int x1, int y1) const
    {
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
    }
};

} // namespace

// The colour index is the six bits from bit 19 up, so it ranges from 0 to 63.
COLORREF CSGridView::HeaderGridColor() const { return PaletteIndexToRGB(int((m_optionValues >> 19) & 0x3F)); }

void CSGridView::PaintHeaderCorner(HDC dc, const RECT& clip)
{
    // The corner exists only where both strips do: bit 0x2 shows column headers and bit 0x4 row
    // headers.
    const bool showCols = (m_optionValues & 0x2) != 0, showRows = (m_optionValues & 0x4) != 0;
    if (IsMetafile(dc) || !showCols || !showRows)
        return;
    const RECT corner = LogicalToDevice(RECT{m_ptGridOffset.x, m_ptGridOffset.y, m_ptGridOffset.x + RowHeaderWidth(),
                                             m_ptGridOffset.y + ColumnHeaderHeight()});
    if (!Meets(corner, clip))
        return;
    // On paper the corner gets its top and left lines alone, with no fill.
    if (m_bPrinting) {
        HPEN pen = CreatePen(PS_SOLID, 3, HeaderGridColor());
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, corner.left, corner.top, nullptr);
        LineTo(dc, corner.right, corner.top);
        MoveToEx(dc, corner.left, corner.top, nullptr);
        LineTo(dc, corner.left, corner.bottom);
        SelectObject(dc, old);
        DeleteObject(pen);
        return;
    }
    DrawCornerBox(corner, dc, IsWholeSheetSelected() != 0);
}

void CSGridView::PaintColumnHeaders(const RECT& cells, HDC dc, const RECT& clip, WORD pane)
{
    if (IsMetafile(dc) || !(m_optionValues & 0x2))
        return;
    const int top = LogicalToDeviceY(m_ptGridOffset.y), bottom = LogicalToDeviceY(m_ptAreaOrigin.y);
    const RECT paneRect = GetPaneRect(pane);
    if (bottom < clip.top || paneRect.right < clip.left || clip.right < paneRect.left)
        return;
    const StripState state(dc, MeasureDC(dc), m_nZoomPercent, HeaderGridColor());
    const bool gridlines = (m_optionValues & 0x1) != 0;
    const CSDataViewMap& map = PaneColumnMap(pane);
    // Starts from the corner box's state, as the first cell's left line borders on it.
    bool previousSelected = IsWholeSheetSelected() != 0;
    int lastRight = -1;
    for (int k = cells.left; k <= cells.right; ++k) {
        int s = 0, e = 0;
        map.GetSpan(k, &s, &e);
        const RECT cell{PaneToClientX(s, pane), top, PaneToClientX(e, pane), bottom};
        RECT met;
        // A column of zero width has an empty rectangle and is skipped too, leaving
        // previousSelected as it was, so the accent carries over to the next visible column.
        if (!IntersectRect(&met, &cell, &clip))
            continue;
        const bool selected = !m_bPrinting && IsColumnSelected(k);
        if (m_bPrinting) {
            state.Edge(cell.left, cell.top, cell.right, cell.top);
            state.Edge(cell.left, cell.top, cell.left, cell.bottom);
            // With gridlines on, the strip leaves out its bottom edge.
            if (!gridlines)
                state.Edge(cell.left, cell.bottom, cell.right, cell.bottom);
            lastRight = cell.right;
        } else
            DrawColumnHeaderCell(cell, dc, previousSelected && !selected, selected);
        previousSelected = selected;
        DrawLabel(dc, cell, ColumnLetters(k));
    }
    // Each printed cell draws its own left edge, so the last one still needs its right edge
    // closed. A lastRight of -1 means that no cell was drawn.
    if (m_bPrinting && lastRight >= 0)
        state.Edge(lastRight, top, lastRight, bottom);
}

void CSGridView::PaintRowHeaders(const RECT& cells, HDC dc, const RECT& clip, WORD pane)
{
    if (IsMetafile(dc) || !(m_optionValues & 0x4))
        return;
    const int left = LogicalToDeviceX(m_ptGridOffset.x), right = LogicalToDeviceX(m_ptAreaOrigin.x);
    const RECT paneRect = GetPaneRect(pane);
    if (right < clip.left || paneRect.bottom < clip.top || clip.bottom < paneRect.top)
        return;
    const StripState state(dc, MeasureDC(dc), m_nZoomPercent, HeaderGridColor());
    const bool gridlines = (m_optionValues & 0x1) != 0;
    const CSDataViewMap& map = PaneRowMap(pane);
    // The same walk as for the columns, with top and bottom in the place of left and right.
    bool previousSelected = IsWholeSheetSelected() != 0;
    int lastBottom = -1;
    for (int row = cells.top; row <= cells.bottom; ++row) {
        int s = 0, e = 0;
        map.GetSpan(row, &s, &e);
        const RECT cell{left, PaneToClientY(s, pane), right, PaneToClientY(e, pane)};
        RECT met;
        if (!IntersectRect(&met, &cell, &clip))
            continue;
        const bool selected = !m_bPrinting && IsRowSelected(row);
        if (m_bPrinting) {
            state.Edge(cell.left, cell.top, cell.right, cell.top);
            state.Edge(cell.left, cell.top, cell.left, cell.bottom);
            if (!gridlines)
                state.Edge(cell.right, cell.top, cell.right, cell.bottom);
            lastBottom = cell.bottom;
        } else
            DrawRowHeaderCell(cell, dc, previousSelected && !selected, selected);
        previousSelected = selected;
        // The mask comes before the addition, so row 65535 is labelled 65536 instead of wrapping
        // to 0. Digits are plain ASCII, so copying them one by one into UTF-16 is enough.
        const std::string label = std::to_string((row & 0xFFFF) + 1);
        DrawLabel(dc, cell, std::u16string(label.begin(), label.end()));
    }
    if (m_bPrinting && lastBottom >= 0)
        state.Edge(left, lastBottom, right, lastBottom);
}
