// CSTable: what the views and the printing ask of a sheet: the content extent with spilling
// text, blank ranges, the current region, cell texts and the nearest text or number cells.
#include "apps/qvcalc/model/sheet/Table.h"

#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WString.h"

#include <algorithm>

namespace {

// The low two alignment bits, or 0 when the format doesn't set a horizontal alignment. The spill
// code below treats 1 as centred, with half the surplus on each side, and 2 as right-aligned, with
// all of it to the left.
int Alignment(const CSFormat& f)
{
    return f.Record().IsSet(CSCF_HALIGN) ? (f.Record().alignment & 3) : 0;
}

// The wrap bit counts only while the flag says that the format sets it.
bool Wraps(const CSFormat& f)
{
    return f.Record().IsSet(CSCF_WRAP) && (f.Record().alignment & 0x10);
}

} // namespace

// One display context for a scan and the last font it made: the cells of a column mostly
// share their font, and a context and a font for each cell cost more than the measuring.
class CSTextMeasure {
public:
    CSTextMeasure() = default;
    // A copy would leave two owners for the same GDI handles, and both destructors would delete
    // them.
    CSTextMeasure(const CSTextMeasure&) = delete;
    CSTextMeasure& operator=(const CSTextMeasure&) = delete;
    ~CSTextMeasure()
    {
        // GDI doesn't delete a font that is still selected into a context, so the original object
        // goes back and the context goes away before the font is deleted.
        if (m_dc) {
            SelectObject(m_dc, m_old);
            DeleteDC(m_dc);
        }
        if (m_font)
            DeleteObject(m_font);
    }
    // The context with the font selected; null when no context can be made.
    HDC With(const LOGFONTW& lf)
    {
        // The context is made at the first measurement, so a scan that meets no text to measure
        // never creates one.
        if (!m_dc) {
            // An information context is enough: it is asked for text sizes and never drawn on.
            m_dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
            if (!m_dc)
                return nullptr;
            ++g_measureContexts;
        }
        // Only height, weight and face are compared because MeasureValueText fills in no other
        // field. A caller that also sets, say, lfItalic must extend this test, or its text would
        // be measured with the previous font.
        if (!m_font || lf.lfHeight != m_lf.lfHeight || lf.lfWeight != m_lf.lfWeight ||
            std::u16string_view(lf.lfFaceName) != std::u16string_view(m_lf.lfFaceName)) {
            HFONT font = CreateFontIndirectW(&lf);
            // The new font is selected before the previous one is deleted below. Only the first
            // selection returns the context's own object, which the destructor has to put back;
            // later ones return the font made here before.
            HGDIOBJ old = SelectObject(m_dc, font);
            if (!m_font)
                m_old = old;
            else
                DeleteObject(m_font);
            m_font = font;
            m_lf = lf;
        }
        return m_dc;
    }

    // Counts the contexts made by all instances together, so reusing one context adds nothing.
    static inline int g_measureContexts = 0;

private:
    HDC m_dc = nullptr;
    HFONT m_font = nullptr;
    HGDIOBJ m_old = nullptr;
    LOGFONTW m_lf{};
};

namespace {
int g_extentScans = 0;
} // namespace

int CSTable::ContentExtentScansForTesting() { return g_extentScans; }

int CSTable::MeasureContextsForTesting() { return CSTextMeasure::g_measureContexts; }

// Pixel width of the cell's value text set on one line in its display font; 0 for empty text. A
// scan over many cells passes its own measure to share context and font, while null makes a
// context for this call alone.
int CSTable::MeasureValueText(const CSCell& cell, CSTextMeasure* measure) const
{
    std::u16string text = cell.GetValueString(*const_cast<CSTable*>(this)->ctx());
    if (text.empty())
        return 0;
    // Bounds the cost of very long text. GetCellPaintText cuts value text at the same length.
    if (text.size() > 8192)
        text.resize(8192);
    CSFormat f;
    cell.GetDisplayFormat(f, false);
    LOGFONTW lf{};
    const int twips = f.Record().size ? f.Record().SizeTwips() : CSAppSettings::Get().fontSize * 20;
    // Twips to pixels at 96 per inch, rounded by adding half of 1440. A size of 11 points is 220
    // twips: (21120 + 720) / 1440 gives 15, from 14.67. The minus sign asks GDI for the character
    // height and not the cell height.
    lf.lfHeight = -(twips * 96 + 720) / 1440;
    lf.lfWeight = f.Record().IsBold() ? 700 : 400;
    const std::u16string face = f.Record().IsSet(CSCF_FONT) ? GetFontNameByIndex(f.Record().fontIndex)
                                                             : GetDefaultFontName();
    // A face name has room for 32 characters. At most 31 are copied, and the zeroed structure
    // supplies the terminator.
    std::copy_n(face.begin(), std::min<size_t>(face.size(), 31), lf.lfFaceName);
    // Costs nothing when a shared measure was passed, since it only makes a context in With.
    CSTextMeasure own;
    HDC dc = (measure ? *measure : own).With(lf);
    // Without a context the width is estimated at 7 pixels a character, so that long text still
    // counts as wide.
    if (!dc)
        return int(text.size()) * 7;
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return int(size.cx);
}

// Whether the cell itself leaves a mark: a value, a formula even with an empty result, a border
// or, if fills is set, a background. Spilling text is left to the callers.
bool CSTable::CellShowsOnPaper(const CSCell& cell, bool fills) const
{
    if (!cell.GetValue().IsEmpty() || cell.GetFormula())
        return true;
    CSFormat f;
    cell.GetDisplayFormat(f, false);
    const CSCellFormat& r = f.Record();
    // The flag alone doesn't make a border; one of the masked line bits must be set too. A
    // background equal to the sheet default's is no content, as it looks like the cells around it.
    return (r.IsSet(CSCF_BORDERS) && (r.borders & 0x07070707)) ||
           (fills && r.IsSet(CSCF_BACKGROUND) && r.background != GetDefaultRecord().Record().background);
}

// Finds the last column and the last row separately, so they may come from different cells:
// content at column 2, row 9 and at column 7, row 1 gives 7 and 9. A sheet with nothing to show
// gives 0 and 0, the same as one with only its first cell filled.
void CSTable::GetContentExtent(int& outCol, int& outRow)
{
    ++g_extentScans;
    outCol = outRow = 0;
    int usedCol = 0, usedRow = 0;
    // The used bounds are only the starting point, since they can include cells that show nothing.
    // Both scans run backwards from them and stop at the first cell that shows.
    GetLastCell(usedCol, usedRow);
    const CSTableFormat& def = GetDefaultRecord();
    auto shows = [&](const CSCell& cell) {
        if (CellShowsOnPaper(cell))
            return true;
        // A lock or hiding counts where the cell has it over the sheet's default: a workbook
        // whose formats lock every place by default (xlsx, xls) keeps it in that default, and
        // every empty cell of such a sheet would count.
        CSFormat f;
        cell.GetDisplayFormat(f, false);
        const CCCellFormat& base = def.Engine();
        const bool lockedByDefault = base.IsLock() && base.IsLocked();
        const bool hiddenByDefault = base.IsHide() && base.IsHidden();
        return (f.Engine().IsLock() && cell.IsLocked() && !lockedByDefault) ||
               (f.Engine().IsHide() && cell.IsHidden() && !hiddenByDefault);
    };
    bool found = false;
    for (int col = usedCol; col >= 0 && !found; --col) {
        // Spares a lookup for every used row in a column that holds no cells.
        if (GetColumnCount(col) == 0)
            continue;
        for (int row = usedRow; row >= 0; --row)
            if (const CSCell* c = FindCell(WORD(row), BYTE(col)); c && shows(*c)) {
                outCol = col;
                found = true;
                break;
            }
    }
    found = false;
    for (int row = usedRow; row >= 0 && !found; --row) {
        if (!HasCellsInRow(row))
            continue;
        for (int col = usedCol; col >= 0; --col)
            if (const CSCell* c = FindCell(WORD(row), BYTE(col)); c && shows(*c)) {
                outRow = row;
                found = true;
                break;
            }
    }
    // A merged region prints whole: its anchor's text may sit at its bottom or right.
    for (const CSRange& m : GetMergedRegions())
        if (const CSCell* anchor = FindCell(WORD(m.top), BYTE(m.left)); anchor && shows(*anchor)) {
            outCol = std::max(outCol, m.right);
            outRow = std::max(outRow, m.bottom);
        }
    // No column is left to widen into, so the text measuring can be skipped.
    if (outCol >= GetLastColumn())
        return;
    // Text that spills to the right of the last column found widens it.
    CSTextMeasure measure;
    // Runs after the merged regions because they may have raised outRow, and only rows up to it
    // are searched for spilling text.
    for (int row = 0; row <= outRow; ++row) {
        if (!HasCellsInRow(row))
            continue;
        // Only the rightmost text cell at or before outCol is measured in each row.
        const CSCell* cell = nullptr;
        for (int col = outCol; col >= 0 && !cell; --col)
            if (const CSCell* c = FindCell(WORD(row), BYTE(col)); c && c->GetValue().IsText())
                cell = c;
        if (!cell)
            continue;
        CSFormat f;
        cell->GetDisplayFormat(f, false);
        const int align = Alignment(f);
        // Right-aligned text grows to the left and wrapped text grows downwards, so neither widens
        // the extent. A formula shown as such isn't drawn with the value text that
        // MeasureValueText would measure.
        if (align == 2 || Wraps(f) || (IsProtected() && cell->IsHidden()) ||
            (IsShowingFormulas() && cell->GetFormula()))
            continue;
        const int width = GetColumnWidth(cell->GetCol());
        const int text = MeasureValueText(*cell, &measure);
        if (text <= width)
            continue;
        // Distance from the cell's left edge to the right end of its text. Centred text of 100 in
        // a column of 60 sticks out 20 on each side, so it needs (60 + 100) / 2 = 80; left-aligned
        // it would need the full 100.
        int need = align == 1 ? (width + text) / 2 : text;
        int col = cell->GetCol(), reach = width;
        // Takes in whole columns until the text fits. With a need of 80 and columns of 60, reach
        // goes from 60 to 120 and the extent gains one column.
        while (reach < need && col < GetLastColumn())
            reach += GetColumnWidth(++col);
        outCol = std::max(outCol, std::min(col, GetLastColumn()));
    }
}

// Blank in the strict sense: a fill, a border or text spilling in from a neighbour makes the range
// count as used.
int CSTable::IsRangeBlankShown(const CSRange& r)
{
    return RangeBlankShown(r, true);
}

// As above, but a background colour doesn't count as content. Borders and spilling text still do.
int CSTable::IsRangeBlankBesideFills(const CSRange& r)
{
    return RangeBlankShown(r, false);
}

// Returns 1 only if the range holds no values, none of its cells shows on paper and no text
// reaches in from the left or the right. The cheap test for values comes first, as the rest looks
// at cells one by one and may measure text.
int CSTable::RangeBlankShown(const CSRange& r, bool fills)
{
    if (!IsRangeBlank(r))
        return 0;
    CSTextMeasure measure;
    for (int row = r.top; row <= r.bottom; ++row) {
        // A row without cells has neither formats of its own to print nor text that could spill.
        if (!HasCellsInRow(row))
            continue;
        // A border or a fill prints without a value.
        for (int col = std::max(r.left, 0); col <= std::min(r.right, GetLastColumn()); ++col)
            if (GetColumnCount(col))
                if (const CSCell* c = FindCell(WORD(row), BYTE(col)); c && CellShowsOnPaper(*c, fills))
                    return 0;
        // Text that stays in its cell, or whose value text isn't what is shown, can't reach the
        // range.
        auto excluded = [&](const CSCell& c, const CSFormat& f) {
            return Wraps(f) || (IsProtected() && c.IsHidden()) || (IsShowingFormulas() && c.GetFormula());
        };
        // Text spills over empty cells, formatted or not.
        for (int col = r.left - 1; col >= 0; --col) {
            const CSCell* c = FindCell(WORD(row), BYTE(col));
            // Cells with only a format let the text pass. The first cell with content ends the
            // search at the break below, text or not, because nothing from beyond it can spill
            // across it.
            if (!c || (c->GetValue().IsEmpty() && !c->GetFormula()))
                continue;
            if (c->GetValue().IsText()) {
                CSFormat f;
                c->GetDisplayFormat(f, false);
                if (Alignment(f) != 2 && !excluded(*c, f)) {
                    const int text = MeasureValueText(*c, &measure);
                    // The span runs from the left edge of the text's cell to the left edge of the
                    // range. With two columns of 64 between those edges, text of 150 is wider than
                    // 128 and enters the range.
                    if (int(ColumnSpanWidth(r.left, col, false)) < text)
                        return 0;
                }
            }
            break;
        }
        for (int col = r.right + 1; col <= GetLastColumn(); ++col) {
            const CSCell* c = FindCell(WORD(row), BYTE(col));
            if (!c || (c->GetValue().IsEmpty() && !c->GetFormula()))
                continue;
            if (c->GetValue().IsText()) {
                CSFormat f;
                c->GetDisplayFormat(f, false);
                const int align = Alignment(f);
                // On this side left-aligned text is no concern, since it grows away from the
                // range.
                if ((align == 1 || align == 2) && !excluded(*c, f)) {
                    const int text = MeasureValueText(*c, &measure);
                    const int width = GetColumnWidth(col);
                    // The part that sticks out to the left: text of 200 in a column of 60 spills
                    // 70 when centred and 140 when right-aligned.
                    const int spill = align == 1 ? (text - width) / 2 : text - width;
                    // The span is the width of the empty columns between the range and the text's
                    // cell, 0 when they touch. Only a spill wider than this gap reaches the range.
                    if (spill > int(ColumnSpanWidth(col, r.right + 1, false)))
                        return 0;
                }
            }
            break;
        }
    }
    return 1;
}

// Grows a block from the given cell, one line per side and pass, until no neighbouring line holds
// a cell. FindCell decides, so a cell that has only a format extends the region too.
CSRange CSTable::GetCurrentRegion(int col, int row, bool& header) const
{
    CSRange r{col, row, col, row};
    auto cellIn = [&](int c1, int r1, int c2, int r2) {
        // The callers ask one line beyond the region, so the rectangle is cut to the sheet here.
        c1 = std::max(c1, 0), r1 = std::max(r1, 0);
        c2 = std::min(c2, GetLastColumn()), r2 = std::min(r2, GetLastRow());
        for (int y = r1; y <= r2; ++y)
            if (HasCellsInRow(y))
                for (int x = c1; x <= c2; ++x)
                    if (FindCell(WORD(y), BYTE(x)))
                        return true;
        return false;
    };
    for (bool grew = true; grew;) {
        grew = false;
        // The side tests also cover the row above and the row below, which catches diagonal
        // neighbours. From column 2, row 2, a cell at column 3, row 3 first moves the right edge
        // to 3; then the bottom test over columns 2 to 3 finds it and moves the bottom edge.
        if (r.left > 0 && cellIn(r.left - 1, r.top - 1, r.left - 1, r.bottom + 1))
            --r.left, grew = true;
        if (r.right < GetLastColumn() && cellIn(r.right + 1, r.top - 1, r.right + 1, r.bottom + 1))
            ++r.right, grew = true;
        // Corners needn't be tested here: the tests to the left and right have already covered
        // them.
        if (r.top > 0 && cellIn(r.left, r.top - 1, r.right, r.top - 1))
            --r.top, grew = true;
        if (r.bottom < GetLastRow() && cellIn(r.left, r.bottom + 1, r.right, r.bottom + 1))
            ++r.bottom, grew = true;
    }
    // A top row of labels is a header: for a wide region its inner part holds something, as the
    // ends do for a narrow one (a top row with only its corner cells is data).
    if (r.right - r.left + 1 < 3)
        header = FindCell(WORD(r.top), BYTE(r.left)) || FindCell(WORD(r.top), BYTE(r.right));
    else
        header = cellIn(r.left + 1, r.top, r.right - 1, r.top);
    return r;
}

// Text for editing the cell, with its content kind in kind. Kind 0 and empty text come back for a
// place outside the sheet.
std::u16string CSTable::GetCellEditText(int col, int row, int& kind) const
{
    kind = 0;
    const CSCell* c = IsInBounds(col, row) ? FindCell(WORD(row), BYTE(col)) : nullptr;
    if (!c) {
        // A place without a cell still has protection from its column, row or sheet: 13 is locked,
        // 14 locked and hidden, 12 hidden only, 0 neither.
        if (IsProtected()) {
            const bool locked = GetInheritedAttribute(CF_LOCK, col, row);
            const bool hidden = GetInheritedAttribute(CF_HIDE, col, row);
            kind = locked ? (hidden ? 14 : 13) : (hidden ? 12 : 0);
        }
        return {};
    }
    kind = c->GetContentKind();
    // A hidden formula on a protected sheet stays hidden: the kind tells the caller, the text
    // is not handed out.
    if (kind == 12 || kind == 14)
        return {};
    // One character more than the limit passed on, and zeroed, so the text is terminated in any
    // case.
    WCHAR buffer[8193] = {};
    c->GetFormulaText(*const_cast<CSTable*>(this)->ctx(), buffer, 8192);
    return buffer;
}

std::u16string CSTable::GetCellDisplayText(int col, int row) const
{
    const CSCell* c = IsInBounds(col, row) ? FindCell(WORD(row), BYTE(col)) : nullptr;
    if (!c)
        return {};
    // Goes through GetCellEditText so that a hidden formula on a protected sheet comes back empty
    // here as well.
    if (IsShowingFormulas() && c->GetFormula()) {
        int kind = 0;
        return GetCellEditText(col, row, kind);
    }
    return c->GetValueString(*const_cast<CSTable*>(this)->ctx());
}

namespace {

// The palette entry of a number format's colour as the engine names it (0 to 7 the eight named
// colours, 100 + N the default palette's Nth colour); -1 for none.
int FormatColourIndex(int colour)
{
    // The order is the engine's numbering, so the colour number is the index.
    static constexpr COLORREF kNamed[8] = {RGB(0, 0, 0),     RGB(0, 0, 255),   RGB(0, 255, 255),   RGB(0, 255, 0),
                                           RGB(255, 0, 255), RGB(255, 0, 0),   RGB(255, 255, 255), RGB(255, 255, 0)};
    if (colour >= 0 && colour < 8)
        return NearestAppPaletteIndex(kNamed[colour]);
    const std::vector<COLORREF>& palette = ExcelDefaultPalette();
    // The numbers start at 101 for the palette's first entry, hence the 101 below. The value 100
    // itself names no colour.
    if (colour > 100 && size_t(colour - 100) <= palette.size())
        return NearestAppPaletteIndex(palette[size_t(colour - 101)]);
    return -1;
}

} // namespace

// Colours the text of negative numbers and of spelling marks. It changes only the format passed
// in, not the cell, and the spelling colour comes second, so it wins when both apply.
void CSTable::ApplyAutomaticTextColors(const CSCell& cell, CSFormat& format)
{
    CSCellFormat& record = format.Record();
    const CCCellValue& value = cell.GetValue();
    if (value.IsNumber() && value.GetDouble() < 0 && format.Engine().IsNumberFormat()) {
        const BYTE kind = format.Engine().GetNFType();
        if (kind >= 1 && kind <= 4 && format.Engine().GetNumberFormatW().GetNegRed())
            record.SetTextColor(9);
    }
    const CSAppSettings& settings = CSAppSettings::Get();
    // Needs the setting, the format flag and the mark bit together; a spellErrorColor of 16 leaves
    // the text colour alone.
    if (settings.autoRecognize && record.IsSet(CSCF_SPELLMARK) && (record.alignment & 0x20) &&
        settings.spellErrorColor != 16)
        record.SetTextColor(settings.spellErrorColor);
}

// Gives the painter text, format and raw value in one call. Mode 0 gives the formula text of a
// formula cell, mode 2 does so only while the sheet shows formulas, and other modes give the value
// text.
std::u16string CSTable::GetCellPaintText(int col, int row, CSFormat& format, CCCellValue& value, int mode,
                                         CCRepeatFill* repeat, const CSFormat* displayFormat) const
{
    // Reset before any return, so a caller that reuses its variables never sees the previous
    // cell's value or fill.
    value = CCCellValue();
    if (repeat)
        *repeat = CCRepeatFill();
    const CSCell* c = IsInBounds(col, row) ? FindCell(WORD(row), BYTE(col)) : nullptr;
    // A caller that already has the display format saves building it again.
    if (c && displayFormat) {
        format = *displayFormat;
    } else {
        format = CSFormat();
        GetBaseFormat(format);
        // An empty place inside the sheet still gets its inherited format, so its background and
        // borders can be painted.
        if (!c) {
            if (IsInBounds(col, row))
                MergeInheritedFormat(format, col, row);
            return {};
        }
        c->ApplyValueDrivenFormat(format);
    }
    std::u16string text;
    if (c->GetFormula() && (mode == 0 || (mode == 2 && IsShowingFormulas()))) {
        WCHAR buffer[8193] = {};
        c->GetFormulaText(*const_cast<CSTable*>(this)->ctx(), buffer, 8192);
        text = buffer;
    } else {
        cells::CTX& ctx = *const_cast<CSTable*>(this)->ctx();
        text = c->GetValueString(ctx, repeat);
        // A matching condition's number format shows the number, as its other attributes do
        // (the value text is the cell's own format's); hidden errors and zeros stay hidden.
        const CCCellValue& v = c->GetValue();
        if (!text.empty() && v.IsNumber() && !v.IsLogical()) {
            CSConditionalFormat* cf = c->GetConditionalFormat();
            if (!cf)
                cf = GetInheritedConditionalFormat(col, row);
            CSFormat matched;
            // Replaces the text with the number printed in the matching condition's format. The
            // cell's own condition goes before an inherited one.
            if (cf && cf->Evaluate(ctx, v, matched) && matched.Engine().IsNumberFormat())
                text = matched.Engine().GetNumberFormatW().PrintNumber(v.GetDouble(), &ctx.GetLCTX(), 0, nullptr, repeat,
                                                                                  ctx.IsDate1904());
        }
        if (text.size() > 8192)
            text.resize(8192);
        // The cut may have removed the place where the fill belongs, and a position past the end
        // of the text would be invalid.
        if (repeat && repeat->at > int(text.size()))
            *repeat = CCRepeatFill();
        if (repeat)
            std::erase_if(repeat->skips, [&](const CCSkipSpace& skip) { return skip.at >= int(text.size()); });
        // For a hidden cell on a protected sheet the value stays empty, so the caller gets the
        // text but not the number behind it.
        if (!(IsProtected() && c->IsHidden()))
            value = c->GetValue();
        // A custom format's section that names a colour shows its number in it ("[Red]" of the
        // negative section); the rest keep the cell's own colour.
        if (!text.empty() && v.IsNumber() && !v.IsLogical() && format.Engine().IsNumberFormat()) {
            const CCNumberFormat& nf = format.Engine().GetNumberFormatW();
            // Colour names stand in brackets, so a format without one is spared the second
            // printing.
            if (nf.isCustomFormat() && nf.getFormatString().view().find(u'[') != std::u16string_view::npos) {
                int colour = -1;
                // Run only for the colour it reports; the printed text is dropped, and no fill is
                // requested so that repeat keeps its result.
                nf.PrintNumber(v.GetDouble(), &ctx.GetLCTX(), 0, &colour, nullptr, ctx.IsDate1904());
                if (const int index = FormatColourIndex(colour); index >= 0)
                    format.Record().SetTextColor(index);
            }
        }
    }
    // Comes last so that the colours for negatives and spelling marks override the section colour
    // set above.
    ApplyAutomaticTextColors(*c, format);
    return text;
}

std::u16string CSTable::GetCellValueText(int col, int row) const
{
    const CSCell* c = IsInBounds(col, row) ? FindCell(WORD(row), BYTE(col)) : nullptr;
    return c ? c->GetValueString(*const_cast<CSTable*>(this)->ctx()) : std::u16string();
}

// Empty text counts as blank too.
bool CSTable::IsBlankText(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return qvwin::IsSpace(c); });
}

namespace {

// Steps from the start cell in one direction and returns the first cell that passes the test, or
// null at the sheet's edge. The start cell itself is never tested. One of dc and dr must be
// nonzero, or the loop would stay in place.
template <class Test>
CSCell* Walk(const CSTable& t, int col, int row, int dc, int dr, Test test)
{
    for (col += dc, row += dr; t.IsInBounds(col, row); col += dc, row += dr) {
        // A vertical walk stays in one column and a horizontal one in one row, so a line without
        // cells ends the search at once.
        if (dc == 0 && t.GetColumnCount(col) == 0)
            return nullptr;
        if (dr == 0 && !t.HasCellsInRow(row))
            return nullptr;
        if (CSCell* c = t.FindCell(WORD(row), BYTE(col)); c && test(*c))
            return c;
    }
    return nullptr;
}

bool IsText(const CSCell& c)
{
    return c.GetValue().IsText();
}

bool IsNumber(const CSCell& c)
{
    return c.GetValue().IsNumber();
}

} // namespace

CSCell* CSTable::FindTextCellAbove(int col, int row) const
{
    return Walk(*this, col, row, 0, -1, IsText);
}

CSCell* CSTable::FindTextCellBelow(int col, int row) const
{
    return Walk(*this, col, row, 0, 1, IsText);
}

CSCell* CSTable::FindTextCellLeft(int col, int row) const
{
    return Walk(*this, col, row, -1, 0, IsText);
}

CSCell* CSTable::FindTextCellRight(int col, int row) const
{
    return Walk(*this, col, row, 1, 0, IsText);
}

// The number searches return a row or column index, not the cell, and -1 when there is none.
int CSTable::FindNumberCellAbove(int col, int row) const
{
    const CSCell* c = Walk(*this, col, row, 0, -1, IsNumber);
    return c ? c->GetRow() : -1;
}

int CSTable::FindNumberCellBelow(int col, int row) const
{
    const CSCell* c = Walk(*this, col, row, 0, 1, IsNumber);
    return c ? c->GetRow() : -1;
}

int CSTable::FindNumberCellLeft(int col, int row) const
{
    const CSCell* c = Walk(*this, col, row, -1, 0, IsNumber);
    return c ? c->GetCol() : -1;
}

int CSTable::FindNumberCellRight(int col, int row) const
{
    const CSCell* c = Walk(*this, col, row, 1, 0, IsNumber);
    return c ? c->GetCol() : -1;
}

// With no text to the right, the start column itself is returned if it has a cell, even an empty
// one; -1 otherwise.
int CSTable::NextTextColumnRight(int col, int row) const
{
    if (const CSCell* c = FindTextCellRight(col, row))
        return c->GetCol();
    return IsInBounds(col, row) && FindCell(WORD(row), BYTE(col)) ? col : -1;
}

// Unlike the search to the right, the fallback to the start column needs a value in that cell and
// not just a cell.
int CSTable::NextTextColumnLeft(int col, int row) const
{
    if (const CSCell* c = FindTextCellLeft(col, row))
        return c->GetCol();
    const CSCell* c = IsInBounds(col, row) ? FindCell(WORD(row), BYTE(col)) : nullptr;
    return c && !c->GetValue().IsEmpty() ? col : -1;
}

CCCellValue CSTable::GetCellValueForRepeat(int col, int row) const
{
    const CSCell* c = IsInBounds(col, row) ? FindCell(WORD(row), BYTE(col)) : nullptr;
    // A locked cell gives the same empty value as a missing one, so the caller can't tell them
    // apart.
    if (!c || IsRangeLocked({col, row, col, row}))
        return {};
    return c->GetValue();
}
