// Grid painting: one paint request routed to the screen, printer or picture path; per pane the


// background, gridlines, cell backgrounds, texts and borders, then the selection outline.
#include "apps/qvcalc/views/GridView.h"

#include "apps/qvcalc/pivot/PivotTableUI.h"
#include "apps/qvcalc/pivot/PivotTool.h"
#include "apps/qvcalc/views/CellDecorators.h"
#include "apps/qvcalc/datadlg/FilterTool.h"
#include "apps/qvcalc/drawing/SheetDrawingLayer.h"
#include "apps/qvcalc/exchange/text/PageBreaks.h"
#include "apps/qvcalc/printing/Repaginator.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/CharWidths.h"
#include "apps/qvcalc/frame/ScreenResolution.h"
#include "apps/qvcalc/frame/SheetHelpers.h"
#include "apps/qvcalc/frame/TextFitting.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/BorderKnot.h"
#include "apps/qvcalc/views/GridTools.h"
#include "platform/win/WinBase.h"
#include "platform/gdi/Gdi.h"
#include "support/qvtool/look/PaintManager.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <optional>
#include <array>
#include <functional>
#include <memory>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum Path { kScreen = 0, kPrinter = 1, kMetafile = 2 };

void Fill(HDC dc, const RECT& r, COLORREF c)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

} // namespace

// The characters of a one-line text drawn at x that show up to its right neighbour's edge (the
// right of bounds): the clipped rest would still be text on paper, where a cut label ran into
// its neighbour's words. A text that starts left of its left bound or of its own cell (cellLeft:
// centred or right-aligned over both sides) is drawn whole and clipped, as other programs print
// it. Text of combining marks, surrogates or right-to-left scripts is drawn whole, its clusters
// unsplit.
// A one-line text's partial extents (GetTextExtentExPointW's) and its size; ok false when
// the DC could not measure it.
struct TextExtents {
    std::vector<INT> ends;
    SIZE size{};
    bool ok = false;
};

// widths: the DC's selected font's, when the caller has them. Into m, whose extents keep their
// room (a page measures a text for each of its cells).
static void MeasureExtents(TextExtents& m, HDC dc, std::u16string_view text, CSCharWidths* widths = nullptr)
{
    m.ends.assign(text.size(), 0);
    m.size = SIZE{};
    if (widths)
        m.ok = widths->Extents(text, m.ends.data(), m.size);
    else
        m.ok = GetTextExtentExPointW(dc, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), -1, nullptr,
                                     m.ends.data(), &m.size) != FALSE;
}

static TextExtents MeasureExtents(HDC dc, std::u16string_view text, CSCharWidths* widths = nullptr)
{
    TextExtents m;
    MeasureExtents(m, dc, text, widths);
    return m;
}

// A number format's skip blanks take the width of their characters: the extents from each one
// on grow by the difference. Skips are in order; one that is not a blank of the text is dropped.
static void WidenSkips(HDC dc, std::u16string_view text, TextExtents& m, std::vector<CCSkipSpace>& skips)
{
    std::erase_if(skips, [&](const CCSkipSpace& skip) {
        return !m.ok || skip.at < 0 || size_t(skip.at) >= text.size() || text[size_t(skip.at)] != u' ';
    });
    for (const CCSkipSpace& skip : skips) {
        const size_t at = size_t(skip.at);
        SIZE one{};
        if (!GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(&skip.ch), 1, &one))
            continue;
        const int delta = int(one.cx) - (m.ends[at] - (at ? m.ends[at - 1] : 0));
        for (size_t j = at; j < m.ends.size(); ++j)
            m.ends[j] += delta;
        m.size.cx += delta;
    }
}

// Draws text[from, to) from x: the pieces between its skip blanks each at its place in the
// widened extents m (one piece, the plain text, when there are no skips).
// clipping: ETO_CLIPPED to clip each piece to clip, or 0.
static void DrawPieces(HDC dc, int x, int y, UINT clipping, const RECT& clip, std::u16string_view text, size_t from,
                       size_t to, const TextExtents& m, const std::vector<CCSkipSpace>& skips)
{
    const int base = from ? m.ends[from - 1] : 0;
    size_t start = from;
    auto piece = [&](size_t end) {
        if (end > start)
            ExtTextOutW(dc, x + (start ? m.ends[start - 1] : 0) - base, y, clipping, &clip,
                        reinterpret_cast<LPCWSTR>(text.data() + start), UINT(end - start), nullptr);
    };
    for (const CCSkipSpace& skip : skips) {
        const size_t at = size_t(skip.at);
        if (at < start || at >= to)
            continue;
        piece(at);
        start = at + 1;
    }
    piece(to);
}

// measured: the text's extents when the caller has them.
static std::u16string_view VisibleText(HDC dc, std::u16string_view text, int x, const RECT& bounds, int cellLeft,
                                       const TextExtents* measured, CSCharWidths* widths)
{
    if (text.empty() || std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x0300; }))
        return text;
    TextExtents own;
    if (!measured)
        own = MeasureExtents(dc, text, widths);
    const TextExtents& m = measured ? *measured : own;
    if (!m.ok)
        return text;
    const std::vector<INT>& ends = m.ends;
    if (x < bounds.left || x < cellLeft || x + m.size.cx <= bounds.right)
        return text;
    size_t last = 0;
    while (last < text.size() && x + (last ? ends[last - 1] : 0) < bounds.right)
        ++last;
    return text.substr(0, last);
}

// ---- fonts ----

// The description of CSCreateCellFont's font.
static LOGFONTW CellLogFont(HDC dc, const CSFormat& format, int zoom)
{
    const CSCellFormat& f = format.Record();
    LOGFONTW lf{};
    std::u16string face = f.IsSet(CSCF_FONT) ? GetFontNameByIndex(f.fontIndex) : std::u16string();
    if (face.empty())
        face = GetDefaultFontName();
    face = face.substr(0, 31);
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    const int twips = f.IsSet(CSCF_SIZE) && f.size ? f.SizeTwips() : CSAppSettings::Get().fontSize * 20;
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : GetScreenResolutionY();
    lf.lfHeight = -MulDiv(twips, zoom * dpi, 144000);
    lf.lfWeight = (f.style & 0x1) && f.IsSet(CSCF_BOLD) ? 700 : 400;
    lf.lfItalic = (f.style & 0x2) && f.IsSet(CSCF_ITALIC) ? 1 : 0;
    lf.lfUnderline = (f.style & 0x4) && f.IsSet(CSCF_UNDERLINE) ? 1 : 0;
    lf.lfStrikeOut = (f.style & 0x8) && f.IsSet(CSCF_STRIKEOUT) ? 1 : 0;
    lf.lfCharSet = f.IsSet(CSCF_CHARSET) ? f.charSet : 1;
    lf.lfQuality = 5;
    return lf;
}

HFONT CSCreateCellFont(HDC dc, const CSFormat& format, int zoom)
{
    const LOGFONTW lf = CellLogFont(dc, format, zoom);
    return CreateFontIndirectW(&lf);
}

// ---- formats ----

namespace {

// base: the sheet's base format (GetBaseFormat's into a new format).
void SheetDisplayFormat(const CSDoc* sheet, const CSFormat& base, int col, int row, CSFormat& out)
{
    out = base;
    if (const CSCell* cell = sheet->FindCell(WORD(row), BYTE(col)))
        cell->ApplyValueDrivenFormat(out);
    else
        sheet->MergeInheritedFormat(out, col, row);
}

void SheetDisplayFormat(const CSDoc* sheet, int col, int row, CSFormat& out)
{
    if (!sheet) {
        out = CSFormat();
        return;
    }
    CSFormat base;
    sheet->GetBaseFormat(base);
    SheetDisplayFormat(sheet, base, col, row, out);
}

} // namespace

void CSGridView::GetDisplayFormat(int col, int row, CSFormat& out) const
{
    SheetDisplayFormat(GetActiveSheet(), col, row, out);
}

void CSGridView::BuildFormatCache(const RECT& range)
{
    const size_t columns = size_t(range.right - range.left + 1), rows = size_t(range.bottom - range.top + 1);
    if (m_formatSlot.size() < columns * rows)
        m_formatSlot.resize(columns * rows);
    if (m_cellCache.size() < columns * rows)
        m_cellCache.resize(columns * rows);
    if (m_unconditional.size() < columns * rows)
        m_unconditional.resize(columns * rows);
    // Cells that share their format share its slot: copied cell by cell, the formats of a page
    // cost as much as working them out.
    size_t slots = 0;
    const auto newSlot = [&]() -> CSFormat& {
        if (slots == m_formatCache.size())
            m_formatCache.emplace_back();
        return m_formatCache[slots++];
    };
    m_formatCacheRange = range;
    // The sheet and its base format are looked up once for the range's cells (the sheet through
    // the workbook, a cast each time).
    const CSDoc* sheet = GetActiveSheet();
    CSFormat base;
    if (sheet)
        sheet->GetBaseFormat(base);
    // A cell's display format follows from its own format, its row's and column's and the kind
    // of its value (and its number format) alone, when no conditional format reaches it: the
    // cells of a column mostly share all of them, and take the format worked out for the last
    // such cell of their column instead of working it out again.
    struct Inputs {
        const CSRCFormat* rowRecord = nullptr;
        const CSRCFormat* columnRecord = nullptr;
        int record = 0, engine = 0;
        BYTE kind = 0; // text, number, error, other
        bool formulaShown = false;
        const CCNumberFormat* number = nullptr; // a number's own
        uint32_t slot = 0; // its format in the cache
        bool Same(const Inputs& o) const
        {
            return rowRecord == o.rowRecord && columnRecord == o.columnRecord && record == o.record &&
                   engine == o.engine && kind == o.kind && formulaShown == o.formulaShown &&
                   (number == nullptr) == (o.number == nullptr) && (!number || number->IsEqual(*o.number));
        }
    };
    std::vector<std::optional<Inputs>> lastOfColumn(columns);
    // The range's cells first, each one's memory asked for ahead of its first read: a page's
    // cells lie all over the store, and read as they were found each waited for it in turn.
    for (int row = range.top; row <= range.bottom; ++row)
        for (int col = range.left; col <= range.right; ++col) {
            const CSCell* cell = sheet ? sheet->FindCell(WORD(row), BYTE(col)) : nullptr;
            m_cellCache[size_t(row - range.top) * columns + size_t(col - range.left)] = cell;
            if (cell) {
                __builtin_prefetch(cell);
                __builtin_prefetch(reinterpret_cast<const char*>(cell) + 64);
            }
        }
    for (int row = range.top; row <= range.bottom; ++row)
        for (int col = range.left; col <= range.right; ++col) {
            const size_t at = size_t(row - range.top) * columns + size_t(col - range.left);
            m_formatSlot[at] = uint32_t(slots);
            m_unconditional[at] = false;
            if (!sheet) {
                newSlot() = CSFormat();
                continue;
            }
            const CSCell* cell = m_cellCache[at];
            if (!cell || cell->GetSheet() != sheet || cell->GetConditionalFormat() ||
                sheet->GetInheritedConditionalFormat(col, row)) {
                SheetDisplayFormat(sheet, base, col, row, newSlot());
                continue;
            }
            m_unconditional[at] = true;
            const CCCellValue& v = cell->GetValue();
            Inputs in;
            in.rowRecord = sheet->GetRowRecord(row);
            in.columnRecord = sheet->GetColumnRecord(col);
            in.record = cell->GetRecordIndex();
            in.engine = cell->GetFormatIndex();
            in.kind = v.IsText() ? 1 : v.IsNumber() ? 2 : v.IsError() ? 3 : 0;
            in.formulaShown = cell->GetFormula() && sheet->IsShowingFormulas();
            in.number = v.IsNumber() ? &v.GetNumberFormat() : nullptr;
            in.slot = uint32_t(slots);
            std::optional<Inputs>& last = lastOfColumn[size_t(col - range.left)];
            if (last && last->Same(in)) {
                m_formatSlot[at] = last->slot;
                continue;
            }
            CSFormat& out = newSlot();
            out = base;
            cell->ApplyValueDrivenFormat(out);
            last = in;
        }
    m_formatCacheLive = true;
}

std::vector<CSFormat> CSGridView::PaintFormatsForTesting(const RECT& range)
{
    BuildFormatCache(range);
    m_formatCacheLive = false;
    const size_t n = size_t(range.right - range.left + 1) * size_t(range.bottom - range.top + 1);
    std::vector<CSFormat> formats;
    for (size_t at = 0; at < n; ++at)
        formats.push_back(m_formatCache[m_formatSlot[at]]);
    return formats;
}

const CSFormat& CSGridView::PaintFormat(int col, int row, CSFormat& scratch) const
{
    const RECT& r = m_formatCacheRange;
    if (m_formatCacheLive && col >= r.left && col <= r.right && row >= r.top && row <= r.bottom)
        return m_formatCache[m_formatSlot[size_t(row - r.top) * size_t(r.right - r.left + 1) + size_t(col - r.left)]];
    GetDisplayFormat(col, row, scratch);
    return scratch;
}

const CSCell* CSGridView::PaintCell(const CSDoc& sheet, int col, int row) const
{
    const RECT& r = m_formatCacheRange;
    if (m_formatCacheLive && col >= r.left && col <= r.right && row >= r.top && row <= r.bottom)
        return m_cellCache[size_t(row - r.top) * size_t(r.right - r.left + 1) + size_t(col - r.left)];
    return sheet.FindCell(WORD(row), BYTE(col));
}

bool CSGridView::PaintCellUnconditional(int col, int row) const
{
    const RECT& r = m_formatCacheRange;
    return m_formatCacheLive && col >= r.left && col <= r.right && row >= r.top && row <= r.bottom &&
           m_unconditional[size_t(row - r.top) * size_t(r.right - r.left + 1) + size_t(col - r.left)];
}

COLORREF CSGridView::DefaultCellColor() const
{
    if (const CSDoc* sheet = GetActiveSheet()) {
        const CSCellFormat& d = sheet->GetDefaultRecord().Record();
        if (d.IsSet(CSCF_BACKGROUND))
            return PaletteIndexToRGB(d.background);
    }
    return RGB(255, 255, 255);
}

bool CSGridView::AreFormulaMarksShown() const
{
    constexpr DWORD kOptionMask = 1u << 17, kValue = 1u << 26;
    if (CSDoc* sheet = GetActiveSheet(); sheet && (sheet->ViewOptions().mask & kOptionMask))
        return (sheet->ViewOptions().values & kValue) != 0;
    return (CSAppSettings::Get().viewOptions.values & kValue) != 0;
}

// ---- entry points ----

void CSGridView::OnDraw(HDC dc)
{
    const DWORD type = GetObjectType(dc);
    if (type == OBJ_ENHMETADC || type == OBJ_METADC)
        PaintForMetafile(dc);
    else if (m_bPrinting)
        PaintForPrinter(dc);
    else {
        PaintScreen(dc);
        PaintPageBreakMarks(dc);
    }
}

BOOL CSGridView::OnEraseBkgnd(HDC dc)
{
    if (!m_bNoEraseBackground || m_bPrinting)
        PaintBackground(dc, m_bPrinting ? kPrinter : kScreen);
    return TRUE;
}

void CSGridView::PaintScreen(HDC dc)
{
    if (m_bNoEraseBackground || !GetActiveSheet())
        return;
    SetupZoom(dc);
    MeasureHeaders(dc);
    const int saved = SaveDC(dc);
    ClipOutObjects(dc);
    PaintPanes(dc, kScreen);
    RestoreDC(dc, saved);
}

void CSGridView::PaintForPrinter(HDC dc)
{
    if (!GetActiveSheet())
        return;
    PaintPanes(dc, kPrinter);
}

void CSGridView::PaintForMetafile(HDC dc)
{
    if (!GetActiveSheet())
        return;
    const DWORD mask = m_optionMask, values = m_optionValues;
    SetViewOptions(mask | 0x6, values & ~DWORD(0x6));
    PaintPanes(dc, kMetafile);
    SetViewOptions(mask | 0x6, (m_optionValues & ~DWORD(0x6)) | (values & 0x6));
}

void CSGridView::PaintPanes(HDC dc, int path)
{
    // A printed page keeps the DC's mapping: a print preview scales printer pixels to the screen.
    const int oldMode = path == kPrinter ? GetMapMode(dc) : SetMapMode(dc, MM_TEXT);
    if (path != kPrinter)
        PaintBackground(dc, path);
    const bool showHeaders = path != kMetafile;
    // On screen only the cells under the clip box are painted.
    RECT visible{0, 0, INT_MAX, INT_MAX};
    bool clipMeetsCells = true;
    if (path == kScreen) {
        RECT clip{}, cut{};
        GetClipBox(dc, &clip);
        InflateRect(&clip, 2, 2);
        const RECT area = GetCellAreaRect();
        clipMeetsCells = IntersectRect(&cut, &clip, &area) != FALSE;
        if (!clipMeetsCells)
            cut = area;
        if (cut.right > cut.left && cut.bottom > cut.top) {
            --cut.right;
            --cut.bottom;
        }
        const POINT first = CellAtClientPoint(POINT{cut.left, cut.top});
        const POINT last = CellAtClientPoint(POINT{cut.right, cut.bottom});
        visible = RECT{std::min(first.x, last.x), std::min(first.y, last.y), std::max(first.x, last.x),
                       std::max(first.y, last.y)};
    }
    std::vector<WORD> colSides{0};
    if (m_bFrozenCols)
        colSides.push_back(1);
    std::vector<WORD> rowSides{0};
    if (m_bFrozenRows)
        rowSides.push_back(0x100);
    for (size_t ci = 0; ci < colSides.size(); ++ci)
        for (size_t ri = 0; ri < rowSides.size(); ++ri) {
            const WORD pane = WORD(colSides[ci] | rowSides[ri]);
            const int saved = SaveDC(dc);
            const bool lastCol = ci + 1 == colSides.size(), lastRow = ri + 1 == rowSides.size();
            if (showHeaders)
                PaintHeaders(dc, pane, lastCol, lastRow, lastCol && lastRow);
            RECT range = GetPaneCellRange(pane);
            if (path == kScreen) {
                range = RECT{std::max(range.left, visible.left), std::max(range.top, visible.top),
                             std::min(range.right, visible.right), std::min(range.bottom, visible.bottom)};
                if (!clipMeetsCells || range.right < range.left || range.bottom < range.top) {
                    RestoreDC(dc, saved);
                    continue;
                }
            }
            if (path == kPrinter && m_rcPageRange.left >= 0) {
                range.right = std::min<int>(range.right, m_rcPageRange.right);
                range.bottom = std::min<int>(range.bottom, m_rcPageRange.bottom);
                if (range.right < range.left || range.bottom < range.top) {
                    RestoreDC(dc, saved);
                    continue;
                }
            }
            const RECT paneRect = GetPaneRect(pane);
            {
                const int g = SaveDC(dc);
                if (path == kScreen && !IsPointing())
                    for (const CSRangeNodeView& n : MarkedRanges()) {
                        RECT r = RangeToClientRect(ExtendOverMergedCells(n.range), pane);
                        InflateRect(&r, -2, -2);
                        if (r.right > r.left && r.bottom > r.top)
                            ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
                    }
                if (path != kPrinter)
                    IntersectClipRect(dc, paneRect.left, paneRect.top, paneRect.right + 1, paneRect.bottom + 1);
                PaintGridlines(dc, range, pane, path);
                RestoreDC(dc, g);
            }
            if (path != kPrinter)
                IntersectClipRect(dc, paneRect.left, paneRect.top, paneRect.right + 1, paneRect.bottom + 1);
            BuildFormatCache(range);
            PaintCellBackgrounds(dc, range, pane, path);
            PaintCellTexts(dc, range, pane, path);
            PaintBorders(dc, range, pane, path);
            PaintCellDecorators(dc, range, pane, path);
            m_formatCacheLive = false;
            RestoreDC(dc, saved);
        }
    // The selection tool's outline around the current range.
    if (path == kScreen && !m_ranges.empty() && IsPointing()) {
        // The pointed ranges: the point tool's thin outline, inverted so that it shows on any
        // fill; its changes are inverted the same way as they happen.
        if (m_pSelTool)
            m_pSelTool->DrawFeedback(dc);
    } else if (path == kScreen && !MarkedRanges().empty() && m_selectionFocus) {
        for (WORD pane : Panes()) {
            const int saved = SaveDC(dc);
            const RECT paneRect = GetPaneRect(pane);
            IntersectClipRect(dc, paneRect.left, paneRect.top, paneRect.right + 1, paneRect.bottom + 1);
            RECT r = RangeToClientRect(ExtendOverMergedCells(MarkedRanges().back().range), pane);
            HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
            // A lone range carries the fill handle on its bottom-right corner: a gap of 7 by 7
            // pixels in the frame with a square of 5 by 5 in its middle.
            const bool handle = MarkedRanges().size() == 1;
            if (handle)
                ExcludeClipRect(dc, r.right - 3, r.bottom - 3, r.right + 4, r.bottom + 4);
            const RECT edges[4] = {{r.left - 1, r.top - 1, r.right + 1, r.top + 1},
                                   {r.left - 1, r.bottom - 1, r.right + 1, r.bottom + 1},
                                   {r.left - 1, r.top - 1, r.left + 1, r.bottom + 1},
                                   {r.right - 1, r.top - 1, r.right + 1, r.bottom + 1}};
            for (const RECT& e : edges)
                FillRect(dc, &e, b);
            if (handle) {
                // The square is drawn with the gap no longer clipped away.
                RestoreDC(dc, saved);
                SaveDC(dc);
                IntersectClipRect(dc, paneRect.left, paneRect.top, paneRect.right + 1, paneRect.bottom + 1);
                const RECT square{r.right - 2, r.bottom - 2, r.right + 3, r.bottom + 3};
                FillRect(dc, &square, b);
            }
            DeleteObject(b);
            RestoreDC(dc, saved);
        }
    }
    // A pivot table's design areas lie over its cells (never printed).
    if (path == kScreen) {
        const int saved = SaveDC(dc);
        const RECT pane = GetPaneRect(0);
        IntersectClipRect(dc, pane.left + 1, pane.top + 1, pane.right + 1, pane.bottom + 1);
        CSPivotTableUI::PaintSheetTables(*this, dc);
        RestoreDC(dc, saved);
    }
    // The sheet's drawing objects lie over its cells.
    calcdraw::PaintViewDrawings(*this, dc, path);
    if (path != kPrinter)
        SetMapMode(dc, oldMode);
    if (path == kScreen && m_pCapture)
        m_pCapture->PaintOverlay(dc);
    // A picture asks the running tool, then the selection tool, for their feedback as a repaint
    // does; every tool draws nothing on a metafile, so the picture shows the cells alone.
    if (path == kMetafile) {
        if (m_pCapture)
            m_pCapture->PaintOverlay(dc);
        if (m_pSelTool && m_pSelTool != m_pCapture)
            m_pSelTool->DrawFocusFeedback(dc);
    }
}

void CSGridView::PaintBackground(HDC dc, int path)
{
    const CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return;
    const RECT cells = GetCellAreaRect();
    RECT whole = GetGridRect();
    RECT client;
    GetClientRect(&client);
    const int saved = SaveDC(dc);
    if (path == kScreen) {
        // Outside the sheet and the header band: button face.
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        Fill(dc, RECT{cells.right, client.top, client.right, client.bottom}, face);
        Fill(dc, RECT{client.left, cells.bottom, client.right, client.bottom}, face);
        Fill(dc, RECT{whole.left, whole.top, whole.right, cells.top}, face);
        Fill(dc, RECT{whole.left, cells.top, cells.left, whole.bottom}, face);
        // Tinted cells paint their own background; pointed ones are not tinted.
        if (!IsPointing())
            for (const CSRangeNodeView& n : MarkedRanges())
                for (WORD pane : Panes()) {
                    const RECT r = RangeToClientRect(ExtendOverMergedCells(n.range), pane);
                    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
                }
        // Page-break preview: the cells no print area holds are grey.
        if (sheet->GetPageBreakPreview()) {
            HRGN inside = PrintRangesRegion();
            HRGN outside = CreateRectRgn(cells.left, cells.top, cells.right, cells.bottom);
            CombineRgn(outside, outside, inside, RGN_DIFF);
            HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
            FillRgn(dc, outside, face);
            ExtSelectClipRgn(dc, outside, RGN_DIFF);
            DeleteObject(face);
            DeleteObject(outside);
            DeleteObject(inside);
        }
    }
    // The empty cells carry the sheet's own protection, which marks nothing: the hatch is for
    // the cells whose lock or hiding differs from it (a workbook from Excel locks every cell).
    HBRUSH brush = CreateSolidBrush(DefaultCellColor());
    FillRect(dc, &cells, brush);
    DeleteObject(brush);
    RestoreDC(dc, saved);
}

HRGN CSGridView::PrintRangesRegion() const
{
    CSDoc* sheet = GetActiveSheet();
    CSRepaginator* pages = sheet ? &sheet->GetRepaginator() : nullptr;
    if (!pages || !pages->AreAreasInForce()) {
        const RECT p = GetPaneRect(0);
        return CreateRectRgn(p.left, p.top, p.right, p.bottom);
    }
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < pages->GetFragmentCount(); ++i)
        if (const CSPrintFragment* fragment = pages->GetFragment(i)) {
            const CSPrintRect& a = fragment->GetRange();
            const RECT r = RangeToClientRect(RECT{a.left, a.top, a.right, a.bottom}, 0);
            HRGN one = CreateRectRgn(r.left, r.top, r.right, r.bottom);
            CombineRgn(all, all, one, RGN_OR);
            DeleteObject(one);
        }
    return all;
}

namespace {

// The grid as the page-break painters measure it: the scrolling pane's positions in area
// pixels, scaled by the view's scale over 96, so that their lines meet the cells' edges.
class GridBreakView : public CSPageBreakView {
public:
    explicit GridBreakView(const CSGridView& view) : m_view(view) {}
    RECT RangeToRect(const CSPrintRect& r) const override
    {
        return m_view.RangeToClientRect(RECT{r.left, r.top, r.right, r.bottom}, 0);
    }
    int ColumnEnd(int column) const override { return m_view.CellRangeToPaneRect(0, RECT{column, 0, column, 0}).right; }
    int RowEnd(int row) const override { return m_view.CellRangeToPaneRect(0, RECT{0, row, 0, row}).bottom; }
    int FirstVisibleRow() const override { return m_view.RowMap().m_nFirst; }
    int LastVisibleRow() const override { return m_view.RowMap().m_nLast; }
    int FrozenWidth() const override { return m_view.HasFrozenColumns() ? m_view.FrozenColumnMap().Span() : 0; }
    int FrozenHeight() const override { return m_view.HasFrozenRows() ? m_view.FrozenRowMap().Span() : 0; }
    int RowHeaderWidth() const override { return m_view.GetAreaOrigin().x; }
    int ColumnHeaderHeight() const override { return m_view.GetAreaOrigin().y; }
    int ZoomX() const override { return m_view.GetScaleX(); }
    int ZoomY() const override { return m_view.GetScaleY(); }
    int ZoomDenominator() const override { return 96; }

private:
    const CSGridView& m_view;
};

} // namespace

void CSGridView::PaintPageBreakMarks(HDC dc)
{
    CSDoc* sheet = GetActiveSheet();
    if (!sheet || !sheet->GetPageBreakPreview() || m_bNoEraseBackground)
        return;
    // In normal view the gridline layer shows the breaks; here the pagination's own marks
    // (frames of the print areas, break lines) lie over the cells, never over the headers.
    CSRepaginator& pages = sheet->GetCurrentPagination();
    const RECT cells = GetCellAreaRect();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, cells.left, cells.top, cells.right, cells.bottom);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
    SelectObject(dc, pen);
    CSCompositePageBreaksPainter painter(&pages);
    painter.Paint(dc, GridBreakView(*this));
    RestoreDC(dc, saved);
    DeleteObject(pen);
}

void CSGridView::PaintHeaders(HDC dc, WORD pane, bool rowHeaders, bool columnHeaders, bool corner)
{
    if (!GetActiveSheet())
        return;
    RECT clip{};
    GetClipBox(dc, &clip);
    const CSDataViewMap &cols = PaneColumnMap(pane), &rows = PaneRowMap(pane);
    RECT cells{cols.m_nFirst, rows.m_nFirst, cols.m_nLast, rows.m_nLast};
    // A printed page heads its own cells only, not the empty rest of the paper.
    if (m_bPrinting && m_rcPageRange.left >= 0) {
        cells.right = std::min<int>(cells.right, m_rcPageRange.right);
        cells.bottom = std::min<int>(cells.bottom, m_rcPageRange.bottom);
    }
    if (columnHeaders)
        PaintColumnHeaders(cells, dc, clip, pane);
    if (rowHeaders)
        PaintRowHeaders(cells, dc, clip, pane);
    if (corner)
        PaintHeaderCorner(dc, clip);
}

// ---- cell backgrounds ----

void CSGridView::PaintCellBackgrounds(HDC dc, const RECT& range, WORD pane, int path)
{
    const CSDoc* sheet = GetActiveSheet();
    const RECT paneRect = GetPaneRect(pane);
    const COLORREF defaultColor = DefaultCellColor();
    CSFormat base;
    sheet->GetBaseFormat(base);
    base.Merge(sheet->GetDefaultRecord());
    const bool baseLocked = base.Engine().IsLocked();
    const bool baseHidden = base.Engine().IsHidden();
    const RECT active = ExtendOverMergedCells(RECT{m_ptActiveCell.x, m_ptActiveCell.y, m_ptActiveCell.x, m_ptActiveCell.y});
    const bool colorsOff = (m_optionMask & 0x80) && !(m_optionValues & (1u << 11));
    const CSFormat none;
    CSFormat scratch, conditional; // kept from cell to cell for their room
    for (int row = range.top; row <= range.bottom; ++row) {
        if (sheet->GetRowHeight(row) == 0)
            continue;
        for (int col = range.left; col <= range.right; ++col) {
            const CSCell* cell = PaintCell(*sheet, col, row);
            bool own = false;
            COLORREF ownColor = defaultColor;
            const CSFormat& display = PaintFormat(col, row, scratch);
            const bool locked = display.Engine().IsLocked(), hidden = display.Engine().IsHidden();
            if (path != kMetafile) {
                // A cell no conditional format reaches shows its own record's fill, read in
                // place (its whole format made for it cost more than the rest of the cell).
                const CSCellFormat* fill = &none.Record();
                if (cell && PaintCellUnconditional(col, row)) {
                    fill = &CSCellFormatTable::Current()->GetAt(cell->GetRecordIndex());
                } else if (cell) {
                    cell->GetConditionalDisplayFormat(conditional);
                    fill = &conditional.Record();
                }
                if (fill->IsSet(CSCF_BACKGROUND)) {
                    own = true;
                    ownColor = PaletteIndexToRGB(fill->background);
                } else if (!fill->IsSet(CSCF_NOFILL)) {
                    const CSRCFormat* rc = sheet->GetColumnRecord(col);
                    const CSRCFormat* rr = sheet->GetRowRecord(row);
                    for (const CSRCFormat* r : {rc, rr})
                        if (!own && r && r->Record().IsSet(CSCF_BACKGROUND)) {
                            own = true;
                            ownColor = PaletteIndexToRGB(r->Record().background);
                        }
                }
            }
            const bool selected = path == kScreen && !IsPointing() && IsCellMarked(col, row);
            const bool isActive = col >= active.left && col <= active.right && row >= active.top && row <= active.bottom;
            const bool protectionMark =
                path != kPrinter && !sheet->IsProtected() && (locked != baseLocked || hidden != baseHidden);
            if (!own && !selected && !protectionMark) {
                if (cell && cell->GetComment())
                    PaintCommentMark(dc, paneRect, col, row, pane, path);
                continue;
            }
            RECT r = RangeToClientRect(RECT{col, row, col, row}, pane);
            COLORREF color = defaultColor;
            if (colorsOff) {
                r.left += 1;
                r.top += 1;
                if (selected && !isActive) {
                    r.right += 1;
                    r.bottom += 1;
                    color = BlendWithThemeColor(defaultColor);
                }
            } else {
                if (path != kMetafile) {
                    r.right += 2;
                    r.bottom += 2;
                }
                if (own) {
                    color = selected && !isActive ? BlendWithThemeColor(ownColor) : ownColor;
                } else {
                    r.left += 1;
                    r.top += 1;
                    color = selected && !isActive ? BlendWithThemeColor(defaultColor) : defaultColor;
                }
            }
            RECT paint;
            if (IntersectRect(&paint, &r, &paneRect)) {
                if (protectionMark && (locked || hidden)) {
                    const int hatch = locked && hidden ? HS_DIAGCROSS : locked ? HS_BDIAGONAL : HS_FDIAGONAL;
                    HBRUSH b = CreateHatchBrush(hatch, PaletteIndexToRGB(7));
                    SetBkMode(dc, OPAQUE);
                    SetBkColor(dc, color);
                    FillRect(dc, &paint, b);
                    DeleteObject(b);
                } else {
                    Fill(dc, paint, color);
                }
            }
            if (cell && cell->GetComment())
                PaintCommentMark(dc, paneRect, col, row, pane, path);
        }
    }
}

void CSGridView::PaintCommentMark(HDC dc, const RECT& paneRect, int col, int row, WORD pane, int path)
{
    const CSDoc* sheet = GetActiveSheet();
    const CSCell* cell = sheet ? sheet->FindCell(WORD(row), BYTE(col)) : nullptr;
    if (!cell || !cell->GetComment() || path != kScreen)
        return;
    const RECT r = RangeToClientRect(RECT{col, row, col + cell->GetMergeColumns(), row + cell->GetMergeRows()}, pane);
    RECT visible;
    if (!IntersectRect(&visible, &r, &paneRect))
        return;
    CSPaintCommentMark(dc, visible, false);
}

// ---- gridlines ----

// What a gridline's look depends on besides its place.
struct CSGridlineStyle {
    COLORREF gridColor = 0;
    COLORREF background = 0;
    int lastColumn = 0;
    int lastRow = 0;
    HBRUSH pageBreakBrush = nullptr; // on screen in page-break view only
    std::function<bool(int)> columnBreaks, rowBreaks;
};

void CSGridView::ClipOutMergedRegions(HDC dc, const RECT& range, WORD pane)
{
    // The outline of a merged cell stays; only its inside is left out.
    std::vector<CSRange> meeting;
    GetActiveSheet()->AppendMergedRegionsMeeting(CSRange{range.left, range.top, range.right, range.bottom}, meeting);
    for (const CSRange& m : meeting) {
        const RECT mr{m.left, m.top, m.right, m.bottom};
        const RECT r = RangeToClientRect(mr, pane);
        ExcludeClipRect(dc, r.left + 1, r.top + 1, r.right, r.bottom);
    }
}

void CSGridView::PaintGridline(HDC dc, const RECT& rect, int index, bool vertical, bool paneEdge, HPEN pen,
                               const CSGridlineStyle& style)
{
    if (pen) {
        // Pens draw through the middle of the rectangle.
        const HGDIOBJ old = SelectObject(dc, pen);
        if (vertical) {
            const int x = (rect.left + rect.right) / 2;
            MoveToEx(dc, x, rect.top, nullptr);
            LineTo(dc, x, rect.bottom);
        } else {
            const int y = (rect.top + rect.bottom) / 2;
            MoveToEx(dc, rect.left, y, nullptr);
            LineTo(dc, rect.right, y);
        }
        SelectObject(dc, old);
        return;
    }
    const int last = vertical ? style.lastColumn : style.lastRow;
    if (paneEdge || index == 0 || index == last + 1) {
        Fill(dc, rect, PaletteIndexToRGB(16));
        return;
    }
    const bool pageBreak = vertical ? style.columnBreaks && style.columnBreaks(index < 2 ? 0 : index - 1)
                                    : style.rowBreaks && style.rowBreaks(index < 2 ? 0 : index - 1);
    if (pageBreak && style.pageBreakBrush) {
        const int saved = SaveDC(dc);
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, style.background);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        FillRect(dc, &rect, style.pageBreakBrush);
        RestoreDC(dc, saved);
        return;
    }
    Fill(dc, rect, style.gridColor);
}

void CSGridView::PaintGridlines(HDC dc, const RECT& range, WORD pane, int path)
{
    if (!(m_optionValues & 0x1))
        return;
    const CSDoc* sheet = GetActiveSheet();
    const int saved = SaveDC(dc);
    // Gridlines never cross a merged cell.
    ClipOutMergedRegions(dc, range, pane);
    CSGridlineStyle style;
    style.gridColor = PaletteIndexToRGB(int((m_optionValues >> 19) & 63));
    style.background = DefaultCellColor();
    style.lastColumn = sheet->GetLastColumn();
    style.lastRow = sheet->GetLastRow();
    // Printed lines are pens three printer pixels wide, metafile lines one-pixel pens; on screen
    // one-pixel rectangles.
    HPEN pen = nullptr;
    int h = 1, v = 1;
    if (path == kPrinter) {
        pen = CreatePen(PS_SOLID, 3, style.gridColor);
        h = v = 3;
    } else if (path == kMetafile) {
        pen = CreatePen(PS_SOLID, 0, style.gridColor);
        h = v = 0;
    }
    // Page breaks show on screen as dotted lines in the highlight colour.
    HBITMAP dots = nullptr;
    if (path == kScreen && sheet->GetShowPageBreaks() && sheet->AreBreaksValid()) {
        // Rows of a monochrome bitmap are padded to 16 bits.
        static const BYTE checker[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
        dots = CreateBitmap(8, 8, 1, 1, checker);
        style.pageBreakBrush = CreatePatternBrush(dots);
        style.columnBreaks = [sheet](int n) { return sheet->IsColumnBreakBit(n); };
        style.rowBreaks = [sheet](int n) { return sheet->IsRowBreakBit(n); };
    }
    RECT r = RangeToClientRect(range, pane);
    if (path == kMetafile) {
        --r.right;
        --r.bottom;
    }
    // Printed lines lie half their width inside the cells they bound.
    const int dx = path == kPrinter ? v / 2 : 0, dy = path == kPrinter ? h / 2 : 0;
    auto horizontal = [&](int y, int row, int thick, bool edge) {
        PaintGridline(dc, RECT{r.left + dx, y, r.right + dx, y + thick}, row, false, edge, pen, style);
    };
    auto vertical = [&](int x, int col, int thick, bool edge) {
        PaintGridline(dc, RECT{x, r.top + dy, x + thick, r.bottom + dy}, col, true, edge, pen, style);
    };
    auto rowTop = [&](int row) {
        int s = 0, e = 0;
        PaneRowMap(pane).GetSpan(row, &s, &e);
        return PaneToClientY(s, pane);
    };
    auto columnLeft = [&](int col) {
        int s = 0, e = 0;
        PaneColumnMap(pane).GetSpan(col, &s, &e);
        return PaneToClientX(s, pane);
    };
    // The lines between the cells first: the edges drawn over them stay unbroken.
    for (int row = range.top + 1; row <= range.bottom; ++row)
        horizontal(rowTop(row), row, 1, false);
    for (int col = range.left + 1; col <= range.right; ++col)
        vertical(columnLeft(col), col, 1, false);
    // The range's edges.
    horizontal(r.top, range.top, h, false);
    horizontal(r.bottom, range.bottom + 1, h, false);
    vertical(r.left, range.left, v, false);
    vertical(r.right, range.right + 1, v, false);
    // The pane's edges, dark where the range reaches them.
    const RECT cells = GetPaneCellRange(pane), paneRect = GetPaneRect(pane);
    if (cells.top >= range.top)
        horizontal(paneRect.top, cells.top, h, true);
    if (range.bottom >= cells.bottom)
        horizontal(paneRect.bottom, cells.bottom + 1, h, true);
    if (cells.left >= range.left)
        vertical(paneRect.left, cells.left, v, true);
    if (range.right >= cells.right)
        vertical(paneRect.right, cells.right + 1, v, true);
    if (style.pageBreakBrush) {
        DeleteObject(style.pageBreakBrush);
        DeleteObject(dots);
    }
    if (pen)
        DeleteObject(pen);
    RestoreDC(dc, saved);
}

// ---- texts ----

namespace {

// A value too wide for its cell shows as many "#" as the cell's width holds, one at least (as
// many as the value has characters less one ran past a narrow cell and were cut mid-glyph);
// shown becomes their width.
std::u16string HashMarks(HDC dc, int width, int& shown)
{
    SIZE one{};
    if (!GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(u"#"), 1, &one) || one.cx <= 0) {
        shown = width;
        return u"#";
    }
    const int count = std::clamp(width / int(one.cx), 1, 255);
    shown = count * int(one.cx);
    return std::u16string(std::size_t(count), u'#');
}

// The "fill" alignment's text: as many whole copies of the text as the width holds, one at least.
std::u16string Copies(const std::u16string& text, int textWidth, int width)
{
    std::u16string out = text;
    for (int used = 2 * textWidth; textWidth > 0 && used <= width; used += textWidth)
        out += text;
    return out;
}

} // namespace

// The fonts of one pass of texts, one a distinct description, made on first use and deleted
// with the pass; the font selected last stays in the DC until the pass ends. On paper the page's
// cells clip the texts (a merged cell or a spill reaching past them would print over the margins
// or the title rows), selected only around a text that reaches past its own clip: a clip on
// every text, which the PDF drops where the text lies inside it, cost a third of a page's output.
// What a DC's character widths depend on besides its font: its mapping and text settings.
struct CSGridView::PrintWidths {
    struct State {
        HDC dc = nullptr;
        int mapMode = 0, graphicsMode = 0, charExtra = 0, dpiX = 0, dpiY = 0;
        UINT align = 0;
        bool metafile = false;
        SIZE window{}, viewport{};
        XFORM world{};
        bool operator==(const State& o) const
        {
            return dc == o.dc && mapMode == o.mapMode && graphicsMode == o.graphicsMode && charExtra == o.charExtra &&
                   dpiX == o.dpiX && dpiY == o.dpiY && align == o.align && metafile == o.metafile &&
                   window.cx == o.window.cx &&
                   window.cy == o.window.cy && viewport.cx == o.viewport.cx && viewport.cy == o.viewport.cy &&
                   world.eM11 == o.world.eM11 && world.eM12 == o.world.eM12 && world.eM21 == o.world.eM21 &&
                   world.eM22 == o.world.eM22 && world.eDx == o.world.eDx && world.eDy == o.world.eDy;
        }
        static State Of(HDC dc)
        {
            State s;
            s.dc = dc;
            s.mapMode = GetMapMode(dc);
            s.graphicsMode = GetGraphicsMode(dc);
            s.charExtra = GetTextCharacterExtra(dc);
            s.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
            s.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
            s.align = GetTextAlign(dc) & TA_RTLREADING;
            s.metafile = IsMetafileDC(dc);
            GetWindowExtEx(dc, &s.window);
            GetViewportExtEx(dc, &s.viewport);
            GetWorldTransform(dc, &s.world);
            return s;
        }
    };
    LOGFONTW lf{};
    State state;
    CSCharWidths widths;
};

void CSGridView::PrintWidthsDeleter::operator()(PrintWidths* p) const { delete p; }

struct CSGridView::CellTextContext {
    struct Font {
        LOGFONTW lf{};
        HFONT font = nullptr;
        int height = 0; // the text metrics' height
        std::unique_ptr<CSCharWidths> widths;
        CSCharWidths* kept = nullptr; // the job's, instead of widths
    };
    // The print job's kept widths; none on screen.
    std::vector<std::unique_ptr<PrintWidths, PrintWidthsDeleter>>* keptWidths = nullptr;
    HDC dc = nullptr;
    CSDoc* sheet = nullptr; // the active sheet, looked up once for the pass's cells
    std::vector<Font> fonts;
    HGDIOBJ original = nullptr; // the DC's font before the pass
    int selected = -1; // in fonts
    HRGN page = nullptr;  // device units; none on screen
    RECT pageRect{};      // the same in logical units
    RECT painted{};       // the cells of the pass's range
    int saved = 0;
    // The description of the last format's font (CellLogFont's), by the fields it reads.
    struct FontFields {
        DWORD flags = 0;
        short fontIndex = 0;
        BYTE size = 0, sizeTwentieths = 0, charSet = 0, style = 0;
        bool operator==(const FontFields&) const = default;
    };
    FontFields lastFields;
    LOGFONTW lastFont{};
    bool haveLast = false;
    const CSCell* cell = nullptr; // the cell PaintCellText paints
    TextExtents measured;         // its text's extents, in room kept from cell to cell
    // The text colour the pass set last (none yet): the DC keeps it while the pass paints.
    COLORREF textColor = CLR_INVALID;
    // Client x of the columns' left and right edges, and y of one row's top and bottom (the row
    // and column maps stay while the pass paints a row).
    std::vector<POINT> columnX;
    int rowYOf = -1;
    POINT rowY{};

    explicit CellTextContext(HDC d) : dc(d) {}
    POINT ColumnX(const CSGridView& view, int col, WORD pane)
    {
        if (size_t(col) >= columnX.size())
            columnX.resize(size_t(col) + 1, POINT{INT_MIN, INT_MIN});
        POINT& x = columnX[size_t(col)];
        if (x.x == INT_MIN) {
            int s = 0, e = 0;
            view.PaneColumnMap(pane).GetSpan(col, &s, &e);
            x = POINT{view.PaneToClientX(s, pane), view.PaneToClientX(e, pane)};
        }
        return x;
    }
    POINT RowY(const CSGridView& view, int row, WORD pane)
    {
        if (rowYOf != row) {
            int s = 0, e = 0;
            view.PaneRowMap(pane).GetSpan(row, &s, &e);
            rowY = POINT{view.PaneToClientY(s, pane), view.PaneToClientY(e, pane)};
            rowYOf = row;
        }
        return rowY;
    }
    // Forgets the edges kept (the maps changed).
    void MapsChanged()
    {
        columnX.clear();
        rowYOf = -1;
    }
    // The selected font's widths.
    CSCharWidths* Widths() const
    {
        if (selected < 0)
            return nullptr;
        const Font& f = fonts[size_t(selected)];
        return f.kept ? f.kept : f.widths.get();
    }
    ~CellTextContext()
    {
        if (original)
            SelectObject(dc, original);
        for (const Font& f : fonts)
            DeleteObject(f.font);
        if (saved)
            RestoreDC(dc, saved);
        if (page)
            DeleteObject(page);
    }
    CellTextContext(const CellTextContext&) = delete;
    CellTextContext& operator=(const CellTextContext&) = delete;

    static bool Same(const LOGFONTW& a, const LOGFONTW& b)
    {
        return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
               a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
               a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
               a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
               a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
               std::equal(std::begin(a.lfFaceName), std::end(a.lfFaceName), std::begin(b.lfFaceName));
    }
    // Selects the font of the description; its text metrics' height.
    int Select(const LOGFONTW& lf)
    {
        if (selected >= 0 && Same(fonts[size_t(selected)].lf, lf))
            return fonts[size_t(selected)].height;
        auto at = std::find_if(fonts.begin(), fonts.end(), [&](const Font& f) { return Same(f.lf, lf); });
        const bool made = at == fonts.end();
        if (made) {
            Font f;
            f.lf = lf;
            f.font = CreateFontIndirectW(&lf);
            f.widths = std::make_unique<CSCharWidths>(dc);
            fonts.push_back(std::move(f));
            at = fonts.end() - 1;
        }
        const HGDIOBJ before = SelectObject(dc, at->font);
        if (!original)
            original = before;
        if (made) {
            TEXTMETRICW tm{};
            GetTextMetricsW(dc, &tm);
            at->height = tm.tmHeight;
            if (keptWidths) {
                const PrintWidths::State state = PrintWidths::State::Of(dc);
                auto same = std::find_if(keptWidths->begin(), keptWidths->end(), [&](const auto& k) {
                    return Same(k->lf, lf) && k->state == state;
                });
                if (same == keptWidths->end()) {
                    keptWidths->emplace_back(new PrintWidths{lf, state, CSCharWidths(dc)});
                    same = keptWidths->end() - 1;
                }
                at->kept = &(*same)->widths;
            }
        }
        selected = int(at - fonts.begin());
        return at->height;
    }
};

void CSGridView::PaintCellTexts(HDC dc, const RECT& inRange, WORD pane, int path)
{
    CSDoc* const sheet = GetActiveSheet();
    CellTextContext pass(dc);
    pass.sheet = sheet;
    if (path == kPrinter && m_bInPrintJob)
        pass.keptWidths = &m_printWidths;
    if (path == kPrinter) {
        pass.saved = SaveDC(dc);
        const RECT r = RangeToClientRect(inRange, pane);
        pass.pageRect = RECT{r.left, r.top, r.right + 1, r.bottom + 1};
        POINT corners[2] = {{r.left, r.top}, {r.right + 1, r.bottom + 1}};
        LPtoDP(dc, corners, 2);
        pass.page = CreateRectRgn(std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                                  std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y));
        SelectClipRgn(dc, nullptr);
    }
    const RECT range = ExtendOverMergedCells(inRange);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    int usedCol = 0, usedRow = 0;
    const_cast<CSDoc*>(sheet)->GetLastCell(usedCol, usedRow);
    pass.painted = RangeToClientRect(range, pane);
    std::vector<int> values, stops; // of the row, kept for their room
    std::vector<const CSCell*> cells; // the values' cells
    // The merged regions over the painted rows, gathered once: each row walked the sheet's every
    // region, and a page of a long sheet of many walked them all again.
    std::vector<CSRange> merged;
    sheet->AppendMergedRegionsMeeting(CSRange{0, range.top, INT_MAX, range.bottom}, merged);
    std::erase_if(merged, [](const CSRange& m) { return m.left == m.right && m.top == m.bottom; });
    for (int row = range.top; row <= std::min<int>(range.bottom, usedRow); ++row) {
        if (sheet->GetRowHeight(row) == 0 || !sheet->HasCellsInRow(row))
            continue;
        values.clear();
        cells.clear();
        // The values of the range's columns and the nearest on either side: a text from
        // further out stops at that one before it reaches the range, and that one's own text
        // is stopped beyond the range by the next, where nothing of it is painted anyway (a
        // page of a wide sheet looked up the row's every column).
        const auto valueAt = [&](int c) {
            const CSCell* cell = PaintCell(*sheet, c, row);
            return cell && !cell->GetValue().IsEmpty() ? cell : nullptr;
        };
        const int first = std::max<int>(range.left, 0), last = std::min<int>(range.right, usedCol);
        for (int c = std::min(first, usedCol + 1) - 1; c >= 0; --c)
            if (const CSCell* cell = valueAt(c)) {
                values.push_back(c);
                cells.push_back(cell);
                break;
            }
        for (int c = first; c <= last; ++c)
            if (const CSCell* cell = valueAt(c)) {
                values.push_back(c);
                cells.push_back(cell);
            }
        for (int c = std::max(last, first - 1) + 1; c <= usedCol; ++c)
            if (const CSCell* cell = valueAt(c)) {
                values.push_back(c);
                cells.push_back(cell);
                break;
            }
        // A text stops at the next value and at a merged region over the row (its covered cells
        // are not empty ones to run on into): at its first column from the left, at its last
        // from the right, also where the region's own cell in this row holds the value.
        stops = values;
        for (const CSRange& m : merged)
            if (m.top <= row && row <= m.bottom) {
                stops.push_back(m.left);
                stops.push_back(m.right);
            }
        std::sort(stops.begin(), stops.end());
        int tallest = 0;
        for (size_t k = 0; k < values.size(); ++k) {
            const int c = values[k];
            const CSCell* own = cells[k];
            // A hidden column's value shows nowhere: from its cell of no width it ran on over
            // the empty cells to its right. A merged area it starts still shows in its columns.
            if (sheet->GetColumnWidth(c) == 0 && !(own && own->GetMergeColumns() > 0))
                continue;
            const int last = c + (own ? own->GetMergeColumns() : 0);
            const auto after = std::upper_bound(stops.begin(), stops.end(), last);
            const auto before = std::lower_bound(stops.begin(), stops.end(), c);
            const int next = after != stops.end() ? *after : -1;
            // A text stops at its neighbours' near edges: one that stops at the range's first
            // column from the left, or at its last from the right, cannot reach into it.
            if (next != -1 && next <= range.left)
                continue;
            const int prev = before != stops.begin() ? *(before - 1) : -1;
            if (prev >= range.right)
                break;
            pass.cell = own;
            tallest = std::max(tallest, PaintCellText(pass, row, c, prev, next, pane, path));
        }
        // Wrapped text grows an automatic row on screen (never while printing, nor in the
        // picture of the screen a print job keeps).
        if (path == kScreen && tallest > 0 && !m_bInPrintJob) {
            const int height = LogicalToDeviceY(sheet->GetRowHeight(row));
            const CSRCFormat* rec = sheet->GetRowRecord(row);
            if (height < tallest && !(rec && rec->IsCustomSize())) {
                CSDoc* writable = GetActiveSheet();
                writable->CSViewTable::SetRowHeight(row, MulDiv(tallest + 2, 96, m_nScaleY));
                RecalcRowMaps();
                pass.MapsChanged();
                pass.painted = RangeToClientRect(range, pane);
                Invalidate(TRUE);
            }
        }
    }
}

int CSGridView::PaintCellText(CellTextContext& pass, int row, int col, int prev, int next, WORD pane, int path)
{
    HDC dc = pass.dc;
    CSDoc* sheet = pass.sheet;
    const CSCell* cell = pass.cell;
    if (!cell)
        return 0;
    RECT cellRange{col, row, col + cell->GetMergeColumns(), row + cell->GetMergeRows()};
    const bool mergedMulti = cell->GetMergeColumns() > 0 || cell->GetMergeRows() > 0;
    // The sheet's paint text brings the automatic colours (red negatives, misspelt words); a
    // shown formula keeps the display text, which hides a protected one.
    CSFormat format;
    CCCellValue shown;
    CCRepeatFill repeat;
    CSFormat scratch;
    const CSFormat& display = PaintFormat(col, row, scratch);
    std::u16string text = sheet->GetCellPaintText(col, row, format, shown, 1, &repeat, &display);
    if (sheet->IsShowingFormulas() && cell->GetFormula()) {
        text = sheet->GetCellDisplayText(col, row);
        repeat = CCRepeatFill();
    }
    const CCCellValue& value = cell->GetValue();
    if (text.empty())
        return 0;
    if (value.IsError() && path == kPrinter && !(m_optionValues & (1u << 16)))
        return 0;
    if (value.IsNumber() && value.GetDouble() == 0.0 && !(m_optionValues & (1u << 17)))
        return 0;
    const CSCellFormat& rec = format.Record();
    const bool wrap = (rec.alignment & 0x10) && rec.IsSet(CSCF_WRAP) && value.IsText();
    if (wrap || !value.IsText()) {
        prev = col - 1;
        next = cellRange.right + 1 <= sheet->GetLastColumn() ? cellRange.right + 1 : -1;
    }
    const RECT painted = pass.painted;
    RECT box{};
    if (mergedMulti) {
        box = RangeToClientRect(cellRange, pane);
    } else {
        const POINT x = pass.ColumnX(*this, col, pane), y = pass.RowY(*this, row, pane);
        box = RECT{x.x, y.x, x.y, y.y};
    }
    RECT clip{};
    // Where a neighbour's cell bounds the text (the page's or pane's edge does not: the text goes
    // on beyond it).
    RECT neighbours{INT_MIN, 0, INT_MAX, 0};
    if (prev >= 0) {
        clip.left = neighbours.left = pass.ColumnX(*this, prev, pane).y;
    } else {
        clip.left = painted.left;
    }
    if (next > 0) {
        clip.right = neighbours.right = pass.ColumnX(*this, next, pane).x;
    } else {
        clip.right = painted.right;
    }
    clip.left = std::max(clip.left, painted.left);
    clip.right = std::min(clip.right, painted.right);
    clip.top = box.top;
    clip.bottom = box.bottom;
    // A merged area's text stays inside the area, on paper within the page's part of it.
    if (mergedMulti && path != kPrinter) {
        clip = box;
    } else if (mergedMulti) {
        clip.left = std::max(box.left, painted.left);
        clip.right = std::min(box.right, painted.right);
    }
    box.right += 1;
    box.bottom += 1;
    const RECT whole = box;
    // The text keeps off the grid lines: 2 pixels left and right and 1 top and bottom on
    // screen; on paper 2.25 points left and right, which ends a right-aligned number where other
    // programs print it (at 1.5 points a number and the next cell's text read as one word).
    // Wrapped text keeps 1 point a side: it breaks at nearly the cell's whole width, as other
    // programs break it, so a word that fits its column is not split between lines.
    if (path == kScreen) {
        InflateRect(&box, -2, -1);
    } else if (path == kPrinter) {
        const int inset = wrap ? MulDiv(1, m_nScaleX, 72) : MulDiv(9, m_nScaleX, 288);
        InflateRect(&box, -std::max(1, inset), -std::max(1, MulDiv(1, m_nScaleY, 96)));
    }
    // A picture records every colour it is given; elsewhere one the DC has is not given again.
    if (m_optionValues & (1u << 12)) {
        const COLORREF color = PaletteIndexToRGB(rec.GetTextColor());
        if (path == kMetafile || color != pass.textColor) {
            SetTextColor(dc, color);
            pass.textColor = color;
        }
    }
    // Neighbouring cells mostly share their font: its description is made once for them.
    constexpr DWORD kFontFlags =
        CSCF_FONT | CSCF_SIZE | CSCF_BOLD | CSCF_ITALIC | CSCF_UNDERLINE | CSCF_STRIKEOUT | CSCF_CHARSET;
    const CellTextContext::FontFields fields{rec.flags & kFontFlags, rec.fontIndex, rec.size, rec.sizeTwentieths,
                                             rec.charSet, BYTE(rec.style & 0x0F)};
    if (!pass.haveLast || !(fields == pass.lastFields)) {
        pass.lastFont = CellLogFont(MeasureDC(dc), format, m_nZoomPercent);
        pass.lastFields = fields;
        pass.haveLast = true;
    }
    const int fontHeight = pass.Select(pass.lastFont);
    if (!text.empty() && text[0] == u'\'') {
        text.erase(0, 1);
        repeat.at = std::max(0, repeat.at - 1);
        for (CCSkipSpace& skip : repeat.skips)
            --skip.at;
    }
    // A control character has no glyph (the font's missing-glyph box would show): a tab, and
    // a line break in text that does not wrap, stand as a blank, which keeps the words apart
    // as other programs print them; wrapped text keeps its line breaks.
    for (char16_t& c : text)
        if (c < 0x20 && !(wrap && (c == u'\n' || c == u'\r')))
            c = u' ';
    // Measured once for the box and for what shows between the neighbours (unless the text
    // changes on the way).
    CSCharWidths* widths = pass.Widths();
    TextExtents& measured = pass.measured;
    MeasureExtents(measured, dc, text, widths);
    std::vector<CCSkipSpace> skips = std::move(repeat.skips);
    WidenSkips(dc, text, measured, skips);
    bool remeasure = false;
    SIZE size = measured.size;
    // A value that fits its cell only without the inner margin prints in the whole cell: the
    // margin spaces text out and never turns a value that fits into ### or an exponent. A
    // General number that only drops decimals to fit within the margin does that instead, as
    // one too wide for the whole cell does (edge to edge it ran into the next cell's number).
    const bool general = !(format.Engine().IsNumberFormat() && format.Engine().GetNFType() != 0);
    const bool generalNumber = value.IsNumber() && value.GetSubKind() == 0 && general;
    // The number fitted to the inset box, kept for the fit below while the box stays (-2: none).
    std::u16string insetFit;
    int insetFitWidth = -2;
    if (path == kPrinter && !value.IsText() && size.cx > box.right - box.left && size.cx <= whole.right - whole.left) {
        bool dropsDecimals = false;
        if (generalNumber) {
            insetFitWidth = FitNumberToWidth(insetFit, dc, box.right - box.left, value.GetDouble(), widths);
            dropsDecimals = insetFitWidth >= 0 && insetFit.find(u'E') == std::u16string::npos;
        }
        if (!dropsDecimals) {
            insetFitWidth = -2;
            box.left = whole.left;
            box.right = whole.right;
        }
    }
    const int boxWidth = box.right - box.left;
    int width = size.cx;
    bool fittedNumber = false; // the text became the number fitted to width
    if (width > boxWidth && !value.IsText()) {
        remeasure = true;
        if (generalNumber) {
            std::u16string fitted;
            if (insetFitWidth != -2) {
                width = insetFitWidth;
                fitted = std::move(insetFit);
            } else {
                width = FitNumberToWidth(fitted, dc, boxWidth, value.GetDouble(), widths);
            }
            if (width < 0) {
                text = HashMarks(dc, boxWidth, width);
            } else {
                text = std::move(fitted);
                fittedNumber = true;
            }
        } else {
            text = HashMarks(dc, boxWidth, width);
        }
    }
    int height = fontHeight;
    int align = rec.GetHAlign();
    if (!rec.IsSet(CSCF_HALIGN))
        align = value.IsNumber() ? 2 : value.IsError() ? 1 : 0;
    // The fill alignment repeats the text across its cell and never runs past it; a number
    // format's repeat code instead fills the width at its place, whatever the alignment.
    const bool fillAlign = align == 3 && !wrap;
    if (fillAlign && !text.empty()) {
        if (width <= boxWidth)
            text = Copies(text, width, boxWidth);
        remeasure = true;
        width = std::min(boxWidth, MeasureExtents(dc, text, widths).size.cx);
        align = 0;
        clip.left = std::max(clip.left, whole.left);
        clip.right = std::min(clip.right, whole.right);
    }
    // Wrapped text that fits on one line takes its repeat and skip codes as unwrapped text does;
    // text that breaks over lines shows without them (a skip as one blank). A text that changed
    // on the way has none.
    if (remeasure)
        skips.clear();
    const bool oneLine = wrap && text.find_first_of(u"\r\n") == std::u16string::npos;
    const bool placed = !fillAlign && (!wrap || oneLine) && !remeasure && measured.ok && width <= boxWidth;
    const bool repeats = placed && repeat.at >= 0 && size_t(repeat.at) <= text.size();
    const bool wrapped = wrap && !repeats && !(placed && !skips.empty());
    if (wrapped) {
        // Broken at the box's width, a word too long for it character-wise (an address or a
        // long name wraps rather than being cut at the cell's edge).
        WrapTextToWidth(text, dc, boxWidth);
        RECT calc{0, 0, boxWidth, 0};
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &calc, DT_CALCRECT | DT_NOPREFIX);
        height = calc.bottom - calc.top + 1;
        width = boxWidth;
    }
    const int valign = rec.IsSet(CSCF_VALIGN) ? rec.GetVAlign() : 2;
    const int x = align == 1 ? (box.left + box.right - width) / 2 : align == 2 ? box.right - width : box.left;
    const int y = valign == 0 ? box.top : valign == 1 ? (box.top + box.bottom - height) / 2 : box.bottom - height;
    // A one-line text whose measured box lies inside its clip and the page's cells needs neither.
    const int drawnWidth = !remeasure ? (measured.ok ? int(measured.size.cx) : -1) : fittedNumber ? width : -1;
    const auto within = [&](const RECT& r) {
        return x >= r.left && x + drawnWidth <= r.right && y >= r.top && y + height <= r.bottom;
    };
    const bool unclipped = pass.page && !wrapped && !repeats && !fillAlign && drawnWidth > 0 && within(clip) &&
                           within(pass.pageRect);
    const UINT clipping = unclipped ? 0 : ETO_CLIPPED;
    const int pageSaved = pass.page && !unclipped ? SaveDC(dc) : 0;
    if (pageSaved)
        SelectClipRgn(dc, pass.page);
    if (wrapped) {
        RECT r = clip;
        r.top = height > box.bottom - box.top ? box.top : y;
        if (clip.left <= x) {
            r.left = x;
            r.right = std::min(clip.right, x + boxWidth);
            const UINT h = align == 1 ? DT_CENTER : align == 2 ? DT_RIGHT : DT_LEFT;
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
            DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &r, DT_EDITCONTROL | DT_NOPREFIX | h);
            RestoreDC(dc, saved);
        }
    } else {
        if (repeats) {
            // What stands before the repeat code starts at the box's left, what follows it ends
            // at the box's right, and whole copies of the character fill the space between.
            const int before = repeat.at > 0 ? measured.ends[size_t(repeat.at) - 1] : 0;
            const int after = width - before;
            const std::u16string_view head = std::u16string_view(text).substr(0, size_t(repeat.at));
            const std::u16string_view tail = std::u16string_view(text).substr(size_t(repeat.at));
            SIZE one{};
            GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(&repeat.ch), 1, &one);
            const int room = boxWidth - width;
            const size_t count = one.cx > 0 && room > 0 ? size_t(room / one.cx) : 0;
            DrawPieces(dc, box.left, y, clipping, clip, text, 0, head.size(), measured, skips);
            if (count > 0 && repeat.ch != u' ') {
                // The copies join the text before them; with none before, the text after them
                // (what whole copies leave over stays at the cell's edge).
                const std::u16string run(count, repeat.ch);
                const int from = head.empty() && !tail.empty() ? box.right - after - int(count) * one.cx : box.left + before;
                ExtTextOutW(dc, from, y, ETO_CLIPPED, &clip, reinterpret_cast<LPCWSTR>(run.data()), UINT(run.size()),
                            nullptr);
            }
            DrawPieces(dc, box.right - after, y, clipping, clip, text, head.size(), text.size(), measured, skips);
        } else {
            // A merged area's text that starts inside it is cut at its right edge, as at a
            // neighbour's; one wider on both sides is only clipped.
            RECT bounds = neighbours;
            if (mergedMulti && path == kPrinter && x >= whole.left)
                bounds.right = std::min<LONG>(bounds.right, whole.right);
            const std::u16string_view shown =
                VisibleText(dc, text, x, bounds, whole.left, remeasure ? nullptr : &measured, widths);
            DrawPieces(dc, x, y, clipping, clip, shown, 0, shown.size(), measured, skips);
        }
    }
    if (pageSaved)
        RestoreDC(dc, pageSaved);
    return cell->GetMergeRows() > 0 ? 0 : height;
}

void CSGridView::PaintCellDecorators(HDC dc, const RECT& inRange, WORD pane, int path)
{
    const CSDoc* sheet = GetActiveSheet();
    if (path != kScreen || !sheet)
        return;
    const bool formulaMarks = AreFormulaMarksShown();
    int usedCol = 0, usedRow = 0;
    const_cast<CSDoc*>(sheet)->GetLastCell(usedCol, usedRow);
    for (int row = inRange.top; row <= std::min<int>(inRange.bottom, usedRow); ++row) {
        if (sheet->GetRowHeight(row) == 0 || !sheet->HasCellsInRow(row))
            continue;
        for (int col = inRange.left; col <= std::min<int>(inRange.right, usedCol); ++col) {
            const CSCell* cell = sheet->FindCell(WORD(row), BYTE(col));
            if (!cell)
                continue;
            const bool formula = formulaMarks && cell->IsFormulaLink();
            const bool comment = cell->GetComment() != nullptr;
            const bool filter = sheet->HasAutoFilter() && cell->HasDecorator(CSFilterTool::kDecorator);
            const bool pivot = cell->HasDecorator(CSPivotTool::kDecorator);
            if (!formula && !comment && !filter && !pivot)
                continue;
            const RECT box = RangeToClientRect(RECT{col, row, col + cell->GetMergeColumns(), row + cell->GetMergeRows()}, pane);
            if (formula)
                CSPaintFormulaMark(dc, box, false);
            if (comment)
                CSPaintCommentMark(dc, box, false);
            if (filter)
                CSPaintFilterDecorator(dc, box, false);
            if (pivot)
                CSPaintPivotFilterDecorator(dc, box, false);
        }
    }
}

// ---- borders ----

void CSGridView::PaintBorders(HDC dc, const RECT& range, WORD pane, int path)
{
    const CSDoc* sheet = GetActiveSheet();
    const bool printing = path == kPrinter;
    const int screenDpi = 96;
    const int dcDpiX = GetDeviceCaps(MeasureDC(dc), LOGPIXELSX), dcDpiY = GetDeviceCaps(MeasureDC(dc), LOGPIXELSY);
    double ratioX = double(std::max(screenDpi, dcDpiX)) / std::min(screenDpi, std::max(1, dcDpiX));
    double ratioY = double(std::max(screenDpi, dcDpiY)) / std::min(screenDpi, std::max(1, dcDpiY));
    // A sheet printed scaled gets borders as thin as its cells are small.
    if (printing && (sheet->GetScaling()[1] == 1 || sheet->GetScaling()[1] == 2)) {
        ratioX = ratioX * m_nZoomPercent / 100;
        ratioY = ratioY * m_nZoomPercent / 100;
    }
    RECT work = GetPaneRect(pane);
    if (printing)
        InflateRect(&work, MulDiv(5, m_nScaleX, 96), MulDiv(5, m_nScaleY, 96));
    else {
        work.left += 1;
        work.top += 1;
    }
    const int savedMode = SetBkMode(dc, OPAQUE);
    CSSetBorderEraseColour(DefaultCellColor());
    struct Side {
        int style = 0;
        int color = 0;
        bool dbl = false;
    };
    using Sides = std::array<Side, 4>;
    // The format of a cell whose sides count; null for one that gives none.
    auto sidesFormat = [&](int col, int row, CSFormat& scratch) -> const CSCellFormat* {
        if (col < 0 || row < 0 || col > sheet->GetLastColumn() || row > sheet->GetLastRow())
            return nullptr;
        // On paper the column after the range and the corner cell below-left of it give nothing:
        // the left and upper neighbours' borders print on the range's edges, the right one's not.
        if (printing && (col > range.right || (row > range.bottom && col < range.left)))
            return nullptr;
        return &PaintFormat(col, row, scratch).Record();
    };
    auto cellSides = [&](int col, int row) {
        Sides sides{};
        CSFormat scratch;
        const CSCellFormat* format = sidesFormat(col, row, scratch);
        if (!format)
            return sides;
        const CSCellFormat& r = *format;
        for (int which = 0; which < 4; ++which) {
            if (!r.IsSet(DWORD(CSCF_LEFTSTYLE) << which))
                continue;
            Side& s = sides[size_t(which)];
            s.style = r.GetBorderStyle(which);
            s.color = r.IsSet(DWORD(CSCF_LEFTCOLOR) << which) ? r.GetBorderColor(which) : 0;
            s.dbl = r.IsDoubleLine(which);
        }
        return sides;
    };
    // Each cell's sides are read once for the up to eight knot segments that ask for them: the
    // cells of the range and the ring around it. Where none has a side of some style no knot
    // shows (most pages have no borders at all).
    const int ringLeft = range.left - 1, ringTop = range.top - 1;
    const size_t ringColumns = size_t(std::max(0, int(range.right - range.left) + 3));
    const size_t ringRows = size_t(std::max(0, int(range.bottom - range.top) + 3));
    // Whether a format gives a side of some style (cellSides' style, not 0).
    auto styles = [](const CSCellFormat& r) {
        for (int which = 0; which < 4; ++which)
            if (r.IsSet(DWORD(CSCF_LEFTSTYLE) << which) && r.GetBorderStyle(which) != 0)
                return true;
        return false;
    };
    bool styled = false;
    // The range's own cells are the format cache's, read straight (one beyond the sheet's end
    // that has a style only takes the long way).
    const RECT& cached = m_formatCacheRange;
    const bool inCache = m_formatCacheLive && range.left <= range.right && range.top <= range.bottom &&
                         cached.left == range.left && cached.top == range.top && cached.right == range.right &&
                         cached.bottom == range.bottom;
    if (inCache) {
        const size_t cells = (ringColumns - 2) * (ringRows - 2);
        for (size_t at = 0; at < cells && !styled; ++at)
            styled = styles(m_formatCache[m_formatSlot[at]].Record());
    }
    CSFormat scratch;
    for (size_t r = 0; r < ringRows && !styled; ++r)
        for (size_t c = 0; c < ringColumns && !styled; ++c) {
            if (inCache && r > 0 && r + 1 < ringRows && c > 0 && c + 1 < ringColumns)
                continue;
            const CSCellFormat* format = sidesFormat(ringLeft + int(c), ringTop + int(r), scratch);
            styled = format && styles(*format);
        }
    std::vector<Sides> ring(styled ? ringColumns * ringRows : 0);
    for (size_t at = 0; at < ring.size(); ++at)
        ring[at] = cellSides(ringLeft + int(at % ringColumns), ringTop + int(at / ringColumns));
    auto side = [&](int col, int row, int which) {
        return ring[size_t(row - ringTop) * ringColumns + size_t(col - ringLeft)][size_t(which)];
    };
    static const int weights[8] = {0, 1, 6, 7, 2, 3, 4, 5};
    auto strength = [](const Side& s) { return weights[s.style & 7] * (s.dbl ? 3 : 1); };
    // The upper or left cell's border wins only when strictly stronger.
    auto resolve = [&](const Side& upperOrLeft, const Side& lowerOrRight) {
        return strength(upperOrLeft) > strength(lowerOrRight) ? upperOrLeft : lowerOrRight;
    };
    std::vector<CSBorderKnot> knots;
    for (int h = range.top; styled && h <= range.bottom + 1; ++h) {
        if (h <= sheet->GetLastRow() && sheet->GetRowHeight(h) == 0)
            continue;
        for (int k = range.left; k <= range.right + 1; ++k) {
            const Side segs[4] = {
                resolve(side(k - 1, h - 1, 2), side(k, h - 1, 0)), // up: NW right vs NE left
                resolve(side(k, h - 1, 3), side(k, h, 1)),         // right: NE bottom vs SE top
                resolve(side(k - 1, h, 2), side(k, h, 0)),         // down: SW right vs SE left
                resolve(side(k - 1, h - 1, 3), side(k - 1, h, 1)), // left: NW bottom vs SW top
            };
            CSBorderKnot knot;
            bool any = false;
            for (int i = 0; i < 4; ++i) {
                knot.style[i] = BYTE(segs[i].style);
                knot.colour[i] = BYTE(segs[i].color);
                if (segs[i].dbl && segs[i].style)
                    knot.doubles |= BYTE(1 << i);
                any = any || segs[i].style != 0;
            }
            knot.row = h;
            knot.column = k;
            if (any)
                knots.push_back(knot);
        }
    }
    // Only the regions near the knots can take their lines: a page asked the sheet's every region.
    std::vector<CSRange> mergedNear;
    if (!knots.empty()) {
        CSRange near{knots.front().column, knots.front().row, knots.front().column, knots.front().row};
        for (const CSBorderKnot& kn : knots) {
            near.left = std::min<int>(near.left, kn.column), near.right = std::max<int>(near.right, kn.column);
            near.top = std::min<int>(near.top, kn.row), near.bottom = std::max<int>(near.bottom, kn.row);
        }
        // A knot on a region's right or bottom edge lies one past it.
        --near.left, --near.top;
        sheet->AppendMergedRegionsMeeting(near, mergedNear);
    }
    for (const CSRange& m : mergedNear) {
        for (auto it = knots.begin(); it != knots.end();) {
            CSBorderKnot& kn = *it;
            if (kn.column < m.left || kn.column > m.right + 1 || kn.row < m.top || kn.row > m.bottom + 1) {
                ++it;
                continue;
            }
            const bool onLeft = kn.column == m.left, onRight = kn.column == m.right + 1;
            const bool onTop = kn.row == m.top, onBottom = kn.row == m.bottom + 1;
            const bool vEdge = onLeft || onRight, hEdge = onTop || onBottom;
            if (!vEdge && !hEdge) {
                it = knots.erase(it);
                continue;
            }
            auto clear = [&](int i) {
                kn.style[i] = 0;
                kn.colour[i] = 0;
                kn.doubles &= BYTE(~(1 << i));
            };
            if (!(vEdge && hEdge)) {
                if (onLeft)
                    clear(1);
                else if (onRight)
                    clear(3);
                else if (onTop)
                    clear(2);
                else
                    clear(0);
            }
            ++it;
        }
    }
    for (const CSBorderKnot& kn : knots) {
        int cs = 0, ce = 0, rs = 0, re = 0, ps = 0, pe = 0, qs = 0, qe = 0;
        PaneColumnMap(pane).GetSpan(kn.column, &cs, &ce);
        PaneRowMap(pane).GetSpan(kn.row, &rs, &re);
        PaneColumnMap(pane).GetSpan(kn.column - 1, &ps, &pe);
        PaneRowMap(pane).GetSpan(kn.row - 1, &qs, &qe);
        const int x = PaneToClientX(cs, pane), y = PaneToClientY(rs, pane);
        const int extents[4] = {
            y - PaneToClientY((qs + qe) / 2, pane), PaneToClientX((cs + ce) / 2, pane) - x,
            PaneToClientY((rs + re) / 2, pane) - y, x - PaneToClientX((ps + pe) / 2, pane)};
        CSBorderKnot drawn = kn;
        if (printing)
            CSTrimKnotToRange(drawn, RECT{range.left, range.top, range.right + 1, range.bottom + 1});
        CSPaintBorderKnot(work, drawn, dc, extents, ratioX, ratioY, x, y, printing);
    }
    SetBkMode(dc, savedMode);
}
