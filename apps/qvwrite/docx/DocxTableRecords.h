// The flat records of DOCX tables: table, row-exception, row and cell properties, the column grid
// and the conditional parts of table styles, in the file's vocabulary before conversion.
#pragma once

#include "apps/qvwrite/docx/DocxRecords.h"

#include "support/xmlbind/Forward.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A width: w is the file's value times 100000 (64-bit: no wrap for wide tables); type 0 nil,
// 1 pct, 2 dxa, 3 auto.
struct DocxTableWidth {
    std::int64_t w = 0;
    std::int32_t type = 0;
    bool operator==(const DocxTableWidth&) const = default;
};

struct DocxFloatingTable {
    std::int32_t leftFromText = 0, rightFromText = 0, topFromText = 0, bottomFromText = 0;
    std::int32_t vertAnchor = 0, horzAnchor = 0; // 0 text, 1 margin, 2 page
    std::optional<std::int32_t> tblpXSpec;       // 0 left, 1 center, 2 right, 3 inside, 4 outside
    std::int32_t tblpX = 0;
    std::optional<std::int32_t> tblpYSpec;       // 0 inline, 1 top, 2 center, 3 bottom, 4 inside, 5 outside
    std::int32_t tblpY = 0;
    bool operator==(const DocxFloatingTable&) const = default;
};

struct DocxTableBorders {
    std::optional<DocxBorderLine> top, start, left, bottom, end, right, insideH, insideV;
    bool operator==(const DocxTableBorders&) const = default;
};

struct DocxCellBorders {
    std::optional<DocxBorderLine> top, start, left, bottom, end, right, insideH, insideV, tl2br, tr2bl;
    bool operator==(const DocxCellBorders&) const = default;
};

struct DocxCellMargins {
    std::optional<DocxTableWidth> top, start, bottom, end, left, right;
    bool operator==(const DocxCellMargins&) const = default;
};

struct DocxTableLook {
    BYTE firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0, noHBand = 0, noVBand = 0;
    std::optional<std::uint32_t> val;
    bool operator==(const DocxTableLook&) const = default;
};

// ins, del and the property-change elements: who and when, and the properties before.
template <class Former>
struct DocxTrackChange {
    std::optional<std::u16string> author, date;
    std::optional<std::int64_t> id;
    std::shared_ptr<Former> former; // copies share nothing they change: the importer only reads
    bool operator==(const DocxTrackChange& o) const
    {
        return author == o.author && date == o.date && id == o.id &&
               (former == o.former || (former && o.former && *former == *o.former));
    }
};
struct DocxNoFormer {
    bool operator==(const DocxNoFormer&) const = default;
};

struct DocxTableProps {
    std::optional<std::u16string> tblStyle;
    std::optional<DocxFloatingTable> tblpPr;
    std::optional<std::int32_t> tblOverlap;
    std::optional<std::int32_t> jc; // 0 center, 1 end, 2 left, 3 right, 4 start
    std::optional<std::int32_t> tblLayout; // 0 fixed, 1 autofit
    std::optional<bool> bidiVisual;
    std::optional<std::int64_t> tblStyleRowBandSize, tblStyleColBandSize;
    std::optional<DocxTableWidth> tblW, tblCellSpacing, tblInd;
    std::optional<DocxTableBorders> tblBorders;
    std::optional<DocxShading> shd;
    std::optional<DocxCellMargins> tblCellMar;
    std::optional<DocxTableLook> tblLook;
    std::optional<std::u16string> tblCaption, tblDescription;
    bool operator==(const DocxTableProps&) const = default;
};

struct DocxTableExceptions {
    std::optional<DocxTableWidth> tblW;
    std::optional<std::int32_t> jc;
    std::optional<DocxTableWidth> tblCellSpacing, tblInd;
    std::optional<DocxTableBorders> tblBorders;
    std::optional<DocxShading> shd;
    std::optional<std::int32_t> tblLayout;
    std::optional<DocxCellMargins> tblCellMar;
    std::optional<DocxTableLook> tblLook;
    std::optional<DocxTrackChange<DocxTableExceptions>> change;
    bool operator==(const DocxTableExceptions&) const = default;
};

struct DocxRowHeight {
    std::optional<std::int32_t> val;
    std::optional<std::int32_t> hRule; // 0 auto, 1 exact, 2 atLeast
    bool operator==(const DocxRowHeight&) const = default;
};

struct DocxRowProps {
    std::optional<DocxCnfStyle> cnfStyle;
    std::optional<std::int64_t> divId, gridBefore, gridAfter;
    std::optional<DocxTableWidth> wBefore, wAfter;
    std::optional<bool> cantSplit;
    std::optional<DocxRowHeight> trHeight;
    std::optional<bool> tblHeader;
    std::optional<DocxTableWidth> tblCellSpacing;
    std::optional<std::int32_t> jc;
    std::optional<bool> hidden;
    std::optional<DocxTrackChange<DocxNoFormer>> ins, del;
    std::optional<DocxTrackChange<DocxRowProps>> change;
    bool operator==(const DocxRowProps&) const = default;
};

struct DocxCellProps {
    std::optional<DocxCnfStyle> cnfStyle;
    std::optional<DocxTableWidth> tcW;
    std::optional<std::int64_t> gridSpan;
    std::optional<std::int32_t> hMerge, vMerge; // 1 restart, 0 continue
    std::optional<DocxCellBorders> tcBorders;
    std::optional<DocxShading> shd;
    std::optional<bool> noWrap;
    std::optional<DocxCellMargins> tcMar;
    // 0 lr, 1 lrV, 2 rl, 3 rlV, 4 tb, 5 tbV, 6 btLr, 7 lrTb, 8 lrTbV, 9 tbLrV, 10 tbRl, 11 tbRlV
    std::optional<std::int32_t> textDirection;
    std::optional<bool> tcFitText;
    std::optional<std::int32_t> vAlign; // 0 top, 1 center, 2 both, 3 bottom
    std::optional<bool> hideMark;
    std::vector<std::u16string> headers;
    std::optional<DocxTrackChange<DocxCellProps>> change;
    bool operator==(const DocxCellProps&) const = default;
};

struct DocxTableGrid {
    std::vector<std::optional<std::int32_t>> columns; // twips
    std::shared_ptr<DocxTableGrid> formerGrid;        // the grid before a tracked change
};

// One conditional part of a table style: type 1 wholeTable .. 13 swCell, 0 unknown.
struct DocxTableStyleOverride {
    std::int32_t type = 0;
    std::optional<DocxParaProps> pPr;
    std::optional<DocxRunProps> rPr;
    std::optional<DocxTableProps> tblPr;
    std::optional<DocxRowProps> trPr;
    std::optional<DocxCellProps> tcPr;
};

// The table-level part of a walk's formats: what a table style and its conditional parts give.
struct DocxTableFormatSet {
    DocxParaProps pPr;
    DocxRunProps rPr;
    DocxTableProps tblPr;
    DocxRowProps trPr;
    DocxCellProps tcPr;
};

// Overlays: members present in the source replace the target's; borders side by side, margins
// width by width; tracked changes are not merged.
void MergeTableProps(DocxTableProps& target, const DocxTableProps& source);
void MergeRowProps(DocxRowProps& target, const DocxRowProps& source);
void MergeCellProps(DocxCellProps& target, const DocxCellProps& source);
// Entries of a type the target has merge into it; the others are appended.
void MergeStyleOverrides(std::vector<DocxTableStyleOverride>& target, const std::vector<DocxTableStyleOverride>& source);
// The conditional parts the flags select, in the order firstRow, lastRow, firstCol, lastCol,
// band1Vert, band2Vert, band1Horz, band2Horz, nwCell, neCell, swCell, seCell (the first of each type).
void ApplyConditionalFormats(const std::vector<DocxTableStyleOverride>& overrides, const DocxCnfStyle& flags,
                             DocxTableFormatSet& target);
// The conditional parts a table's look (tblLook: its flags, else its older hexadecimal val)
// selects for row `row` of `rows`: first or last row, else odd or even horizontal band (the bands
// counted after a first row).
DocxCnfStyle LookRowFlags(const DocxTableLook& look, size_t row, size_t rows);
// Those of cell `cell` of `cells` in a row of rowFlags: first or last column, else odd or even
// vertical band, and the corner cells; the row's flags with them.
DocxCnfStyle LookCellFlags(const DocxTableLook& look, const DocxCnfStyle& rowFlags, size_t cell, size_t cells);
// The outer sides of a border set onto a cell's borders: top and bottom (or left and right when
// vertical) unless excluded (flags 0 top, 1 bottom, 2 left, 3 right).
void CopyOuterBorderSides(const DocxTableBorders& from, DocxCellProps& cell, const bool exclude[4], bool vertical);

namespace docx {

// Each reader overlays what its element gives; a null element (or one of another type) changes
// nothing.
void ReadTableProps(const xmlbind::impl::A_CT_base* tblPr, DocxTableProps& out);
void ReadTableExceptions(const xmlbind::impl::A_CT_base* tblPrEx, DocxTableExceptions& out);
void ReadRowProps(const xmlbind::impl::A_CT_base* trPr, DocxRowProps& out);
void ReadCellProps(const xmlbind::impl::A_CT_base* tcPr, DocxCellProps& out);
void ReadTableGrid(const xmlbind::impl::A_CT_base* tblGrid, DocxTableGrid& out);
// The index of the table's last row (-1 without rows): rows among its content, wrappers not counted.
int LastRowIndex(const xmlbind::impl::A_CT_base* tbl);
// The style's tblStylePr parts, in order (a part without type stays zero).
std::vector<DocxTableStyleOverride> ReadTableStyleOverrides(const xmlbind::impl::A_CT_base* style);

} // namespace docx
