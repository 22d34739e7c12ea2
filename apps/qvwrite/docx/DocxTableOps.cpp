/*
 * Lays one table property record over another and works out which conditional parts of a table
 * style reach a row or a cell. In the merges a field the source sets replaces the target's and an
 * absent one leaves it, so callers go from the weakest source to the strongest. LookRowFlags gives
 * a row's flags and LookCellFlags adds the column and corner flags to them.
 * ApplyConditionalFormats then walks such flags in a fixed order and merges each matching override
 * into a single format set.
 */
#include "apps/qvwrite/docx/DocxTableRecords.h"

#include <algorithm>

namespace {

// An empty source never clears the target, so a merge can add or replace a value but not remove
// one.
template <class T>
void Take(std::optional<T>& target, const std::optional<T>& source)
{
    if (source)
        target = source;
}

// Serves table and cell borders alike, which share these eight sides; a cell's diagonals are left
// to MergeCellProps. Each line is replaced as a whole: a source top line that gives just a colour
// also drops the target's width and style.
template <class B>
void MergeSides(std::optional<B>& target, const std::optional<B>& source)
{
    if (!source)
        return;
    // The target gets a border record even when the source's record has no side set;
    // MergeCellProps relies on this.
    B& t = target ? *target : target.emplace();
    Take(t.top, source->top);
    Take(t.start, source->start);
    Take(t.left, source->left);
    Take(t.bottom, source->bottom);
    Take(t.end, source->end);
    Take(t.right, source->right);
    Take(t.insideH, source->insideH);
    Take(t.insideV, source->insideV);
}

// Works as MergeSides does, side by side, so a source with just a left margin keeps the target's
// other margins.
void MergeMargins(std::optional<DocxCellMargins>& target, const std::optional<DocxCellMargins>& source)
{
    if (!source)
        return;
    DocxCellMargins& t = target ? *target : target.emplace();
    Take(t.top, source->top);
    Take(t.start, source->start);
    Take(t.bottom, source->bottom);
    Take(t.end, source->end);
    Take(t.left, source->left);
    Take(t.right, source->right);
}

} // namespace

void MergeTableProps(DocxTableProps& target, const DocxTableProps& source)
{
    // An empty style id counts as absent and must not hide the one already in the target.
    if (source.tblStyle && !source.tblStyle->empty())
        target.tblStyle = source.tblStyle;
    Take(target.tblpPr, source.tblpPr);
    Take(target.tblOverlap, source.tblOverlap);
    Take(target.jc, source.jc);
    Take(target.tblLayout, source.tblLayout);
    Take(target.bidiVisual, source.bidiVisual);
    Take(target.tblStyleRowBandSize, source.tblStyleRowBandSize);
    Take(target.tblStyleColBandSize, source.tblStyleColBandSize);
    // A width is taken with its type, so a number is never paired with the unit of another source.
    Take(target.tblW, source.tblW);
    Take(target.tblCellSpacing, source.tblCellSpacing);
    Take(target.tblInd, source.tblInd);
    MergeSides(target.tblBorders, source.tblBorders);
    Take(target.shd, source.shd);
    MergeMargins(target.tblCellMar, source.tblCellMar);
    // The look is replaced whole, its single flags together with val, because Bits reads the two
    // as one setting.
    Take(target.tblLook, source.tblLook);
    Take(target.tblCaption, source.tblCaption);
    Take(target.tblDescription, source.tblDescription);
}

// Covers the formatting fields; the tracked insertion, deletion and change records of the source
// are not carried over.
void MergeRowProps(DocxRowProps& target, const DocxRowProps& source)
{
    Take(target.cnfStyle, source.cnfStyle);
    Take(target.divId, source.divId);
    Take(target.gridBefore, source.gridBefore);
    Take(target.gridAfter, source.gridAfter);
    Take(target.wBefore, source.wBefore);
    Take(target.wAfter, source.wAfter);
    Take(target.cantSplit, source.cantSplit);
    Take(target.trHeight, source.trHeight);
    Take(target.tblHeader, source.tblHeader);
    Take(target.tblCellSpacing, source.tblCellSpacing);
    Take(target.jc, source.jc);
    Take(target.hidden, source.hidden);
}

void MergeCellProps(DocxCellProps& target, const DocxCellProps& source)
{
    Take(target.cnfStyle, source.cnfStyle);
    Take(target.tcW, source.tcW);
    Take(target.gridSpan, source.gridSpan);
    Take(target.hMerge, source.hMerge);
    Take(target.vMerge, source.vMerge);
    Take(target.noWrap, source.noWrap);
    Take(target.textDirection, source.textDirection);
    Take(target.tcFitText, source.tcFitText);
    Take(target.vAlign, source.vAlign);
    Take(target.hideMark, source.hideMark);
    if (source.tcBorders) {
        MergeSides(target.tcBorders, source.tcBorders);
        // Dereferencing the target is valid here because MergeSides has just created its borders
        // if it had none.
        Take(target.tcBorders->tl2br, source.tcBorders->tl2br);
        Take(target.tcBorders->tr2bl, source.tcBorders->tr2bl);
    }
    Take(target.shd, source.shd);
    MergeMargins(target.tcMar, source.tcMar);
    // The header ids form one list: a non-empty source list replaces the target's instead of being
    // appended to it.
    if (!source.headers.empty())
        target.headers = source.headers;
}

// Matches overrides by type. Source and target must be different vectors, since push_back may move
// the elements the loop is reading.
void MergeStyleOverrides(std::vector<DocxTableStyleOverride>& target, const std::vector<DocxTableStyleOverride>& source)
{
    for (const DocxTableStyleOverride& s : source) {
        auto it = std::find_if(target.begin(), target.end(), [&](const DocxTableStyleOverride& t) { return t.type == s.type; });
        if (it == target.end()) {
            // A type pushed here is found by later source entries of the same type, which then
            // merge into it.
            target.push_back(s);
            continue;
        }
        if (s.pPr)
            MergeParaProps(it->pPr ? *it->pPr : it->pPr.emplace(), *s.pPr);
        if (s.rPr)
            MergeRunProps(it->rPr ? *it->rPr : it->rPr.emplace(), *s.rPr, false);
        if (s.tcPr)
            MergeCellProps(it->tcPr ? *it->tcPr : it->tcPr.emplace(), *s.tcPr);
        // Table and row properties are replaced as a whole, unlike the paragraph, run and cell
        // properties above, which merge field by field.
        if (s.tblPr)
            it->tblPr = s.tblPr;
        if (s.trPr)
            it->trPr = s.trPr;
    }
}

// The order of kOrder is the precedence: later entries merge over earlier ones. A cell in the
// first row and first column takes types 2, 4 and then 11, so the corner's shading wins over the
// row's and the column's.
void ApplyConditionalFormats(const std::vector<DocxTableStyleOverride>& overrides, const DocxCnfStyle& flags,
                             DocxTableFormatSet& target)
{
    // Flag and the override type it selects (2 firstRow .. 13 swCell).
    static constexpr std::pair<DocxCnfStyle::Flag, std::int32_t> kOrder[] = {
        {DocxCnfStyle::FirstRow, 2},  {DocxCnfStyle::LastRow, 3},   {DocxCnfStyle::FirstColumn, 4},
        {DocxCnfStyle::LastColumn, 5}, {DocxCnfStyle::OddVBand, 6},  {DocxCnfStyle::EvenVBand, 7},
        {DocxCnfStyle::OddHBand, 8},  {DocxCnfStyle::EvenHBand, 9}, {DocxCnfStyle::FirstRowFirstColumn, 11},
        {DocxCnfStyle::FirstRowLastColumn, 10}, {DocxCnfStyle::LastRowFirstColumn, 13},
        {DocxCnfStyle::LastRowLastColumn, 12}};
    for (const auto& entry : kOrder) {
        if (!flags.Is(entry.first))
            continue;
        const std::int32_t type = entry.second;
        // The first override of a type is the one used. Types 0 and 1 are not in kOrder and so are
        // never applied here.
        auto it = std::find_if(overrides.begin(), overrides.end(),
                               [type](const DocxTableStyleOverride& o) { return o.type == type; });
        if (it == overrides.end())
            continue;
        if (it->tblPr)
            MergeTableProps(target.tblPr, *it->tblPr);
        if (it->trPr)
            MergeRowProps(target.trPr, *it->trPr);
        if (it->tcPr)
            MergeCellProps(target.tcPr, *it->tcPr);
        if (it->pPr)
            MergeParaProps(target.pPr, *it->pPr);
        if (it->rPr)
            MergeRunProps(target.rPr, *it->rPr, false);
    }
}

namespace {

struct LookBits {
    bool firstRow, lastRow, firstColumn, lastColumn, hBand, vBand;
};

// A part is on if either its own flag or its bit in val says so, and a flag of 0 does not cancel a
// set bit. The band settings are stored as negatives and turned round here. With val 0x04A0 and no
// flags, the first row, first column and row bands are on and the column bands are off.
LookBits Bits(const DocxTableLook& look)
{
    const std::uint32_t val = look.val.value_or(0);
    return {look.firstRow || (val & 0x20), look.lastRow || (val & 0x40), look.firstColumn || (val & 0x80),
            look.lastColumn || (val & 0x100), !(look.noHBand || (val & 0x200)), !(look.noVBand || (val & 0x400))};
}

void Set(DocxCnfStyle& flags, DocxCnfStyle::Flag flag) { flags.flags[size_t(flag)] = true; }

} // namespace

// First row goes before last row, and both before bands, so the only row of a table is its first
// when both parts are on. With rows 0 no row counts as the last.
DocxCnfStyle LookRowFlags(const DocxTableLook& look, size_t row, size_t rows)
{
    const LookBits bits = Bits(look);
    DocxCnfStyle out;
    const bool first = bits.firstRow && row == 0;
    const bool last = bits.lastRow && !first && rows > 0 && row + 1 == rows;
    // The band count starts below a header row: with firstRow on, row 1 is odd and row 2 even;
    // without it row 0 is odd. The subtraction cannot wrap, because row 0 with firstRow on has
    // taken the first branch.
    if (first)
        Set(out, DocxCnfStyle::FirstRow);
    else if (last)
        Set(out, DocxCnfStyle::LastRow);
    else if (bits.hBand)
        Set(out, (row - (bits.firstRow ? 1 : 0)) % 2 == 0 ? DocxCnfStyle::OddHBand : DocxCnfStyle::EvenHBand);
    return out;
}

// Keeps the row's flags and adds the column's by the same precedence as LookRowFlags. The last
// cell of three in a first row, with lastColumn on, ends with FirstRow, LastColumn and
// FirstRowLastColumn.
DocxCnfStyle LookCellFlags(const DocxTableLook& look, const DocxCnfStyle& rowFlags, size_t cell, size_t cells)
{
    const LookBits bits = Bits(look);
    DocxCnfStyle out = rowFlags;
    const bool first = bits.firstColumn && cell == 0;
    const bool last = bits.lastColumn && !first && cells > 0 && cell + 1 == cells;
    if (first)
        Set(out, DocxCnfStyle::FirstColumn);
    else if (last)
        Set(out, DocxCnfStyle::LastColumn);
    else if (bits.vBand)
        Set(out, (cell - (bits.firstColumn ? 1 : 0)) % 2 == 0 ? DocxCnfStyle::OddVBand : DocxCnfStyle::EvenVBand);
    // Corners follow the flags passed in, not the look, so a row that names its own conditional
    // parts gets matching corners.
    const bool top = rowFlags.Is(DocxCnfStyle::FirstRow), bottom = rowFlags.Is(DocxCnfStyle::LastRow);
    if (top && first)
        Set(out, DocxCnfStyle::FirstRowFirstColumn);
    if (top && last)
        Set(out, DocxCnfStyle::FirstRowLastColumn);
    if (bottom && first)
        Set(out, DocxCnfStyle::LastRowFirstColumn);
    if (bottom && last)
        Set(out, DocxCnfStyle::LastRowLastColumn);
    return out;
}

// The exclude entries stand for top, bottom, left and right, in that order; vertical selects the
// last pair. A cell without borders of its own is left alone. A side that is empty in the source
// also empties the cell's, as this is a plain assignment and not a Take.
void CopyOuterBorderSides(const DocxTableBorders& from, DocxCellProps& cell, const bool exclude[4], bool vertical)
{
    if (!cell.tcBorders)
        return;
    DocxCellBorders& b = *cell.tcBorders;
    if (!vertical) {
        if (!exclude[0])
            b.top = from.top;
        if (!exclude[1])
            b.bottom = from.bottom;
    } else {
        if (!exclude[2])
            b.left = from.left;
        if (!exclude[3])
            b.right = from.right;
    }
}
