// Drawing a range of a table's rows: each real cell's background, selection mark and clipped
// text; the border segments are collected on the way and drawn last, in device pixels, by the
// lines' strips.
#include "apps/qvwrite/tables/Table.h"

#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/FrameLine.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/tables/TableBorderLine.h"
#include "apps/qvwrite/tables/TableDrawCount.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/GdiObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Flow y grows downward; MM_LOMETRIC's grows upward.
int DevY(int y) { return -y; }

using Segment = TableDrawPass::Segment;

void Fill(HDC dc, const RECT& flow, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{flow.left, DevY(flow.top), flow.right, DevY(flow.bottom)};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Copies a bitmap in tiles of its own pixel size over a rectangle of device pixels, from its
// top-left corner, the last tiles cut to the rectangle.
void TileBitmap(HDC dc, CBitmap* bitmap, const RECT& r)
{
    BITMAP info{};
    if (!bitmap || !bitmap->GetSafeHandle() || !GetObjectW(bitmap->GetSafeHandle(), sizeof info, &info) ||
        info.bmWidth <= 0 || info.bmHeight <= 0)
        return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return;
    HGDIOBJ old = SelectObject(memory, bitmap->GetSafeHandle());
    for (int y = r.top; y < r.bottom; y += info.bmHeight)
        for (int x = r.left; x < r.right; x += info.bmWidth)
            BitBlt(dc, x, y, std::min<int>(info.bmWidth, r.right - x), std::min<int>(info.bmHeight, r.bottom - y), memory, 0,
                   0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

// A texture keeps its pixel size whatever the zoom: it is tiled in device pixels.
void TileInDevicePixels(HDC dc, CBitmap* bitmap, const RECT& flow)
{
    POINT p[2]{{flow.left, DevY(flow.top)}, {flow.right, DevY(flow.bottom)}};
    LPtoDP(dc, p, 2);
    const RECT device{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                      std::max(p[0].y, p[1].y)};
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    TileBitmap(dc, bitmap, device);
    RestoreDC(dc, saved);
}

// A shading fills its colour, tint or hatch; a texture tiles its bitmap; a picture stretches over
// the cell (the placeholder pattern without one).
void FillBackground(HDC dc, CWTableCellBackground& background, const RECT& flow)
{
    int cls = -1;
    void* data = background.GetData(cls);
    if (cls == 1) {
        TileInDevicePixels(dc, static_cast<CWTableCellBackgroundTexture&>(background).GetBitmap(), flow);
        return;
    }
    if (cls == 2) {
        auto* cellPicture = static_cast<CWQVImage*>(data);
        if (auto* picture = cellPicture ? dynamic_cast<GImage*>(cellPicture->GetPicture()) : nullptr) {
            picture->DrawInto(dc, RECT{flow.left, DevY(flow.top), flow.right, DevY(flow.bottom)});
        } else {
            CBitmap placeholder;
            if (placeholder.LoadBitmap(CWImage::BitmapIdForType(12)))
                TileInDevicePixels(dc, &placeholder, flow);
        }
        return;
    }
    if (cls != 0 || !data)
        return;
    const auto& v = *static_cast<const CWTableCellBackgroundShadeStyle::Values*>(data);
    if (v.shading == -1) {
        Fill(dc, flow, v.foreColour);
        return;
    }
    if (v.shading == 1) {
        if (const COLORREF colour = background.GetDisplayColor(); colour != COLORREF(-1))
            Fill(dc, flow, colour);
        return;
    }
    if (v.shading < 2 || v.shading > 7)
        return;
    if (v.backColour != COLORREF(-1))
        Fill(dc, flow, v.backColour);
    HBRUSH hatch = CreateHatchBrush(v.shading - 2, v.foreColour);
    RECT r{flow.left, DevY(flow.top), flow.right, DevY(flow.bottom)};
    const int mode = SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &r, hatch);
    SetBkMode(dc, mode);
    DeleteObject(hatch);
}

// A line's width in device pixels as the reference context (MM_LOMETRIC) gives it, plus 1.
int PixelWidth(int width)
{
    static HDC reference = [] {
        HDC dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
        if (dc)
            SetMapMode(dc, MM_LOMETRIC);
        return dc;
    }();
    POINT p{width, 0};
    if (reference)
        DPtoLP(reference, &p, 1);
    return std::abs(int(p.x)) + 1;
}

// On the screen a line is as wide as the page's mapping (zoom and resolution) makes its width,
// at least a pixel; the print's conversion counts the printer's pixels, about six of the
// screen's at 100%.
double ScreenPixelsPerUnit(HDC dc)
{
    POINT p[2]{{0, 0}, {1000, 0}};
    LPtoDP(dc, p, 2);
    return std::abs(double(p[1].x - p[0].x)) / 1000.0;
}

void DrawSegments(HDC dc, std::vector<Segment>& segments, bool printing)
{
    if (segments.empty())
        return;
    const double screenScale = printing ? 0.0 : ScreenPixelsPerUnit(dc);
    for (Segment& s : segments) {
        POINT p[2]{s.a, s.b};
        LPtoDP(dc, p, 2);
        s.a = POINT{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y)};
        s.b = POINT{std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
    }
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    for (const Segment& s : segments) {
        const TableBorderLine& line = *s.line;
        if (line.colour == COLORREF(-1) || !line.strip || !line.visible)
            continue;
        const int w = printing ? PixelWidth(line.width)
                               : std::max(int(std::lround(std::max(line.width, 0) * screenScale)), 1);
        RECT r{};
        switch (line.side) {
        case 0: r = RECT{s.a.x, s.a.y, s.a.x + w - 1, s.b.y}; break;
        case 2: r = RECT{s.a.x - w + 1, s.a.y, s.a.x, s.b.y}; break;
        case 1: r = RECT{s.a.x, s.a.y, s.b.x, s.a.y + w - 1}; break;
        case 3: r = RECT{s.a.x, s.a.y - w + 1, s.b.x, s.a.y}; break;
        default: continue;
        }
        line.strip->DrawStrip(LineDrawContext{dc, line}, r);
    }
    RestoreDC(dc, saved);
}

// The cell draws a line on its side: flag slot (left, top, right, bottom) and line slot.
bool DrawsSide(CTableItemCell* cell, size_t flag, size_t line)
{
    const TableBorderLine& l = cell->m_lines[line];
    return cell->GetSideFlags()[flag] && l.visible && l.strip && l.colour != COLORREF(-1);
}

} // namespace

long long& wtables::EdgeLookupsForTesting()
{
    static long long lookups = 0;
    return lookups;
}

bool CTable::SharedEdgeDrawnBefore(CTableItemCell* cell, int side, int first, int last, size_t hint) const
{
    if (!cell || !cell->m_pRow)
        return false;
    const auto drawn = [&](CTableItemCell* other) {
        const int row = other ? IndexOfRow(other->m_pRow) : -1;
        return row >= first && row <= last;
    };
    if (side == 0) {
        // Every row the cell covers has a cell drawn just left of it that draws its right side.
        std::vector<TableRow*> covered{cell->m_pRow};
        covered.insert(covered.end(), cell->m_spannedRows.begin(), cell->m_spannedRows.end());
        for (TableRow* row : covered) {
            // Rows past the range are not drawn.
            if (IndexOfRow(row) > last)
                continue;
            const auto& items = row->m_items;
            // The cell's own row, drawn left to right, says where it stands: looking for it made
            // a row of many cells quadratic to draw.
            const auto at = row == cell->m_pRow && hint < items.size() && items[hint]->GetCell() == cell
                                ? items.begin() + std::ptrdiff_t(hint)
                                : std::find_if(items.begin(), items.end(), [&](CTableItem* i) {
                                      ++wtables::EdgeLookupsForTesting();
                                      return i->GetCell() == cell;
                                  });
            if (at == items.end() || at == items.begin())
                return false;
            CTableItemCell* before = (*(at - 1))->GetCell();
            if (!drawn(before) || !DrawsSide(before, 2, 1))
                return false;
        }
        return true;
    }
    // The top: the cells drawn above fill the cell's width exactly and draw their bottom sides.
    const int r = IndexOfRow(cell->m_pRow);
    if (r <= first || r <= 0)
        return false;
    const int left = cell->LeftInRow(), right = left + cell->GetWidth();
    int x = 0, covered = 0;
    for (CTableItem* item : m_rows[size_t(r - 1)]->m_items) {
        const int w = item->GetWidth();
        if (x + w > left && x < right) {
            CTableItemCell* above = item->GetCell();
            if (x < left || x + w > right || !drawn(above) || !DrawsSide(above, 3, 3))
                return false;
            covered += w;
        }
        x += w;
    }
    return covered == right - left;
}

bool TableDrawPass::ContinuesHere(CTableItem* item) const
{
    CTableItemCell* cell = item->m_nKind == CTableItem::RealCell ? nullptr : item->GetCell();
    return cell && row == first && table && table->IndexOfRow(cell->m_pRow) < first;
}

const TableRowSlice* TableDrawPass::SliceOf(int r) const
{
    if (slices)
        for (const TableRowSlice& s : *slices)
            if (s.row == r)
                return &s;
    return nullptr;
}

void CTable::Draw(HDC dc, int first, int last, int left, int top, int page, CWView* view,
                  const std::vector<TableRowSlice>* slices)
{
    if (!dc || m_rows.empty() || (m_rows.size() == 1 && m_rows[0]->m_items.empty()))
        return;
    TableDrawPass pass;
    pass.table = this;
    pass.view = view;
    pass.first = std::max(first, 0);
    pass.last = last < 0 || last >= GetRowCount() ? GetRowCount() - 1 : last;
    pass.page = page;
    pass.printing = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER;
    pass.selection = m_selection;
    pass.cellsSelected = std::any_of(m_selection.begin(), m_selection.end(), [&](CTableItem* s) {
        return s->GetCell() != m_selection.back()->GetCell();
    });
    pass.slices = slices;
    // A right-to-left table is its left-to-right layout mirrored: rows end at its right edge.
    int widest = 0;
    if (m_bRightToLeft)
        for (const TableRow* row : m_rows)
            widest = std::max(widest, row->GetWidth());
    int y = top;
    for (int r = pass.first; r <= pass.last; ++r) {
        pass.row = r;
        if (m_bRightToLeft)
            m_rows[size_t(r)]->DrawMirrored(dc, left + widest, y, pass);
        else
            m_rows[size_t(r)]->Draw(dc, left, y, pass);
        const TableRowSlice* slice = pass.SliceOf(r);
        y += slice ? slice->height : m_rows[size_t(r)]->m_nHeight;
    }
    DrawSegments(dc, pass.segments, pass.printing);
}

void TableRow::Draw(HDC dc, int x, int y, TableDrawPass& pass)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        CTableItem* item = m_items[i];
        pass.item = i;
        if (item->m_nKind == CTableItem::RealCell || pass.ContinuesHere(item))
            item->GetCell()->Draw(dc, x, y, pass);
        x += item->GetWidth();
    }
}

void TableRow::DrawMirrored(HDC dc, int right, int y, TableDrawPass& pass)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        CTableItem* item = m_items[i];
        pass.item = i;
        right -= item->GetWidth();
        if (item->m_nKind == CTableItem::RealCell || pass.ContinuesHere(item))
            item->GetCell()->Draw(dc, right, y, pass);
    }
}

void CTableItemCell::Draw(HDC dc, int x, int y, TableDrawPass& pass)
{
    CTable* table = pass.table;
    if (!table || !m_pRow)
        return;
    const int w = GetWidth();
    // A cell merged down from rows above the range is drawn from the range's first row on.
    const int r = std::max(table->IndexOfRow(m_pRow), pass.first);
    const int lastRow = std::max(table->IndexOfRow(GetLastRow()), r);
    // A cell spanning rows beyond the range is cut at the range's end.
    const TableRowSlice* slice = pass.SliceOf(r);
    int h = 0;
    for (int k = r; k <= std::min(lastRow, pass.last); ++k) {
        const TableRowSlice* s = pass.SliceOf(k);
        h += s ? s->height : table->GetRow(k)->m_nHeight;
    }
    // Where its text ends when the range's last row breaks across pages or the next page goes on
    // with it: that row's item for the cell says.
    int to = -1;
    if (const TableRowSlice* end = lastRow >= pass.last ? pass.SliceOf(pass.last) : nullptr) {
        const auto& items = table->GetRow(pass.last)->m_items;
        for (size_t k = 0; k < items.size() && k < end->to.size(); ++k)
            if (items[k]->GetCell() == this)
                to = end->to[k];
    }
    // Picture lines stretch their picture over the cell as last drawn, in pixels.
    POINT extent[2]{{x, DevY(y)}, {x + w, DevY(y + h)}};
    LPtoDP(dc, extent, 2);
    for (TableBorderLine& line : m_lines) {
        line.pictureWidth = std::abs(extent[1].x - extent[0].x);
        line.pictureHeight = std::abs(extent[1].y - extent[0].y);
    }
    if (m_pBackground)
        FillBackground(dc, *m_pBackground, RECT{x + 1, y + 1, x + w, y + h});
    // The caret's cell is the selection's last entry whenever the caret is in the table: alone it
    // is where the user types, not a selection of cells, and shows no mark (a grey band stood in
    // every cell the caret went to).
    const bool selected = pass.cellsSelected && std::any_of(pass.selection.begin(), pass.selection.end(),
                                                            [&](CTableItem* s) { return s->GetCell() == this; });
    if (selected && !pass.printing) {
        const int band = std::min(w - 1, 30) + (m_drawSide[0] ? m_lines[0].width : 0);
        Fill(dc, RECT{x + 1, y + 1, x + 1 + band, y + h}, GetSysColor(COLOR_BTNFACE));
    }
    if (auto* content = dynamic_cast<CWTableCellContent*>(GetContent())) {
        const int saved = SaveDC(dc);
        int textTop = y, bottom = y + h;
        // Part of a row broken across pages: its text goes on from where the page before ended,
        // and the lines the next page shows stay off this one.
        if (slice && pass.item < slice->from.size())
            textTop = y - slice->from[pass.item];
        if (to >= 0) {
            const RECT in = content->GetInsets();
            bottom = std::min(bottom, textTop + int(in.top) + CWTableCellContent::FrameVMargin + to);
        }
        // A cell shown whole, taller than its text, puts the text at its middle or its bottom.
        const bool fromTop = !slice || pass.item >= slice->from.size() || slice->from[pass.item] == 0;
        if (fromTop && to < 0)
            textTop += TextDrop(h);
        IntersectClipRect(dc, x + 1, DevY(bottom), x + w, DevY(y + 1));
        content->Paint(dc, x, textTop, pass.page, pass.view);
        RestoreDC(dc, saved);
    }
    // Sides in the order top, right, bottom, left; flags run left, top, right, bottom and lines
    // left, right, top, bottom. An edge two cells share is drawn once, by the cell left of it or
    // above it: each side is drawn inside its own cell, so both would double its width.
    auto flags = GetSideFlags();
    if (flags[0] && table->SharedEdgeDrawnBefore(this, 0, pass.first, pass.last, pass.item))
        flags[0] = 0;
    if (flags[1] && table->SharedEdgeDrawnBefore(this, 1, pass.first, pass.last))
        flags[1] = 0;
    auto& segments = pass.segments;
    if (flags[1])
        segments.push_back({POINT{x, DevY(y)}, POINT{x + w, DevY(y)}, &m_lines[2]});
    if (flags[2])
        segments.push_back({POINT{x + w, DevY(y)}, POINT{x + w, DevY(y + h)}, &m_lines[1]});
    if (flags[3])
        segments.push_back({POINT{x, DevY(y + h)}, POINT{x + w, DevY(y + h)}, &m_lines[3]});
    if (flags[0])
        segments.push_back({POINT{x, DevY(y)}, POINT{x, DevY(y + h)}, &m_lines[0]});
}
