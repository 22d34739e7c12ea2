#include "apps/qvwrite/docx/DocxTableBuilder.h"

#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/FrameLine.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kTwipsToMm10 = 254.0 / 1440.0;
constexpr double kMm10ToTwips = 1440.0 / 254.0;
constexpr double kPointsToMm10 = 254.0 / 72.0;
// The file keeps widths times 100000.
constexpr std::int64_t kWidthScale = 100000;
// No table is wider than this many twips; larger values are damage and are held here.
constexpr std::int64_t kMaxTwips = 31680 * 20;

std::int64_t ClampTwips(std::int64_t twips)
{
    return std::clamp<std::int64_t>(twips, -kMaxTwips, kMaxTwips);
}

INT TwipsToMm10(std::int64_t twips)
{
    return INT(std::trunc(double(ClampTwips(twips)) * kTwipsToMm10 + 0.5));
}

// Side codes of the table's lines: left 0, top 1, right 2, bottom 3; the cell keeps its lines
// in the order left, right, top, bottom.
enum Side { Left = 0, Top = 1, Right = 2, Bottom = 3 };
constexpr int kSlotOfSide[4] = {0, 2, 1, 3};

} // namespace

DocxTableImport::Cell::Cell() = default;
DocxTableImport::Cell::Cell(Cell&&) noexcept = default;
DocxTableImport::Cell& DocxTableImport::Cell::operator=(Cell&&) noexcept = default;
DocxTableImport::Cell::~Cell() = default;

DocxTableBuilder::DocxTableBuilder(CTable* t, DocxTableImport& s, const docx::ThemeColorMap& colours)
    : table(t), source(s), theme(colours)
{
}

int DocxTableBuilder::LineTypeOf(std::int32_t style)
{
    // Codes: single 1, thick 2, double 3, dotted 4, dashed 5, dotDash 6, dotDotDash 7, triple 8,
    // thinThickSmallGap 9 ... thinThickThinLargeGap 17, wave 18 ... threeDEmboss 22,
    // threeDEngrave 23, then the art borders.
    static constexpr int kTypes[24] = {0, 0, 0,  5,  1, 2, 3,  4,  16, 6, 7, 19,
                                       8, 9, 17, 10, 11, 18, 0, 0,  0,  0, 13, 12};
    return style >= 0 && style < 24 ? kTypes[style] : 0;
}

int DocxTableBuilder::FirstTextInset(CTable* table)
{
    if (!table || !table->GetRowCount() || table->GetRow(0)->m_items.empty())
        return -1;
    CTableItem* item = table->GetRow(0)->m_items.front();
    if (item->m_nKind != CTableItem::RealCell)
        return -1;
    const CTableItemCell* cell = item->GetCell();
    const auto* content = cell ? dynamic_cast<const CWTableCellContent*>(cell->GetContent()) : nullptr;
    return content ? int(content->GetInsets().left) : -1;
}

INT DocxTableBuilder::SharedBottomLine(CTableItemCell* cell, bool lastRow)
{
    const TableBorderLine* under = cell ? cell->GetBorderLinePtr(kSlotOfSide[Bottom]) : nullptr;
    return !lastRow && under && under->visible ? std::max<INT>(under->width, 0) : 0;
}

INT DocxTableBuilder::ThinLineRoom(CTableItemCell* cell, int side, bool lastRow)
{
    if (!cell || (side != Top && side != Bottom) || (side == Bottom && !lastRow))
        return 0;
    const TableBorderLine* line = cell->GetBorderLinePtr(kSlotOfSide[side]);
    return line && line->visible && line->width == 0 ? ThinLineSpace : 0;
}

TableBorderLine DocxTableBuilder::ConvertBorder(const DocxBorderLine* border, int sideCode,
                                                const docx::ThemeColorMap& colours)
{
    if (!border || border->style.value_or(0) <= 0) {
        // No line: hidden, so that the table draws none there (a line of width 0 is a hairline).
        TableBorderLine empty(0, 0);
        empty.side = sideCode;
        empty.visible = 0;
        return empty;
    }
    const int type = LineTypeOf(*border->style);
    const std::uint64_t eighths = std::min<std::uint64_t>(border->sz.value_or(1), 1u << 20);
    int w = int(double(eighths) * kPointsToMm10 + 0.5) / 8;
    w = std::max(w, TableBorderLine::GetMinimumWidth(type));
    if (type <= 4 && w == 1)
        w = 0;
    const COLORREF colour = border->color ? docx::ConvertColor(*border->color, colours) : 0;
    TableBorderLine line(colour, w);
    if (type != 0)
        line.SetLineType(type);
    line.width = line.strip ? line.strip->GetTotalWidth(w, line) : w;
    line.side = sideCode;
    return line;
}

std::int64_t DocxTableBuilder::ShareWidthTwips(const DocxTableImport& source, int width)
{
    const auto& w = source.props.tblW;
    if (!w || w->type != 1 || w->w <= 0 || width <= 0)
        return 0;
    std::int64_t grid = 0;
    for (const auto& column : source.grid.columns)
        if (column)
            grid += std::max<std::int64_t>(ClampTwips(*column), 0);
    // Fiftieths of a percent; more than the whole room is held at the room.
    const double share = std::min(double(w->w / kWidthScale) / 5000.0, 1.0);
    const std::int64_t wanted = std::int64_t(double(width) * kMm10ToTwips * share + 0.5);
    return grid > 0 && wanted > grid + 1 ? ClampTwips(wanted) : 0;
}

bool DocxTableBuilder::BuildTable(int width, bool shares)
{
    givenWidth = width;
    // A table as wide as a share of the room (5000 the whole text width) whose saved grid is
    // narrower lays out at its share, the grid's columns scaled to it, as Word and LibreOffice
    // lay it out (it stood at the grid's width). The cells' own lengths were the grid's.
    if (const std::int64_t share = shares ? ShareWidthTwips(source, width) : 0) {
        std::int64_t grid = 0;
        for (const auto& column : source.grid.columns)
            if (column)
                grid += std::max<std::int64_t>(ClampTwips(*column), 0);
        std::int64_t before = 0, placed = 0;
        for (auto& column : source.grid.columns)
            if (column) {
                // Running sums scaled, so that the columns add up to the share exactly.
                before += std::max<std::int64_t>(ClampTwips(*column), 0);
                const std::int64_t edge = std::int64_t(double(before) * double(share) / double(grid) + 0.5);
                *column = std::int32_t(edge - placed);
                placed = edge;
            }
        gridScaled = true;
    }
    gridWidth = 0;
    for (const auto& column : source.grid.columns)
        if (column)
            gridWidth += ClampTwips(*column);
    gridWidth = ClampTwips(gridWidth);
    const size_t n = source.rows.size();
    for (size_t i = 0; i < n; ++i) {
        firstRow = i == 0;
        lastRow = i + 1 == n;
        middleRow = !firstRow && !lastRow;
        BuildRow(i);
    }
    KeepWiderBottomLinesRoom();
    mergeMemory.clear();
    autoCells.clear();
    twipsWidth.clear();
    return true;
}

INT DocxTableBuilder::HeavierBottomRoom(CTable* table, CTableItemCell* cell)
{
    if (!table || !cell || !cell->m_pRow)
        return 0;
    // The room a line between two cells takes: its width, a hairline's half point.
    auto room = [](const TableBorderLine* line) -> INT {
        if (!line || !line->visible)
            return 0;
        return line->width == 0 ? ThinLineSpace : std::max<INT>(line->width, 0);
    };
    const INT own = room(cell->GetBorderLinePtr(kSlotOfSide[Bottom]));
    const int row = table->IndexOfRow(cell->m_pRow);
    const int below = row + cell->GetRowSpan();
    if (own <= 0 || row < 0 || below >= table->GetRowCount())
        return 0;
    INT from = 0, x = 0;
    for (CTableItem* item : cell->m_pRow->m_items) {
        CTableItemCell* c = item->GetCell();
        from = x;
        x += c ? c->GetWidth() : 0;
        if (c == cell)
            break;
    }
    // The narrowest top line of the cells below it is the room that row keeps for the edge; the
    // cell keeps the rest of its own line's.
    INT kept = own, at = 0;
    for (CTableItem* next : table->GetRow(below)->m_items) {
        CTableItemCell* under = next->GetCell();
        const INT start = at;
        at += under ? under->GetWidth() : 0;
        if (under && under != cell && start < x && at > from)
            kept = std::min(kept, room(under->GetBorderLinePtr(kSlotOfSide[Top])));
    }
    return own - kept;
}

void DocxTableBuilder::KeepWiderBottomLinesRoom()
{
    // Measured on the built table first, so that no cell's new room changes another's.
    std::vector<std::pair<CTableItemCell*, INT>> extra;
    for (TableRow* row : table->m_rows)
        for (CTableItem* item : row->m_items)
            if (item->m_nKind == CTableItem::RealCell)
                if (const INT more = HeavierBottomRoom(table, item->GetCell()); more > 0)
                    extra.emplace_back(item->GetCell(), more);
    for (const auto& [cell, more] : extra) {
        CWTableCellContentOption option = cell->GetContentOption();
        option.bottom += more;
        cell->SetContentOption(option);
    }
}

void DocxTableBuilder::BuildRow(size_t index)
{
    DocxTableImport::Row& entry = source.rows[index];
    auto* row = new TableRow(table, 100);
    tableWidth = gridWidth;
    if (tableWidth == 0)
        tableWidth = std::int64_t(double(givenWidth) * kMm10ToTwips + 0.5);
    remainingWidth = tableWidth;
    autoCells.clear();
    if (const auto& h = entry.props.trHeight) {
        // A height without a rule is the row's least height, as Word and LibreOffice lay it out
        // (the row kept the height of its text alone).
        const std::int32_t rule = h->hRule.value_or(2);
        row->m_nRule = rule == 1 ? TableRow::Exact : rule == 2 ? TableRow::AtLeast : TableRow::Auto;
        if (h->val) {
            // The least height first: a row fitted while it still had the new row's 10 mm as its
            // least kept those 10 mm (rows of one line printed two lines high).
            const INT height = TwipsToMm10(*h->val);
            row->m_nMinHeight = height;
            row->m_nFileTwips = *h->val;
            row->m_nFileTwipsOf = height;
            if (height >= 0)
                row->FitHeight(height);
        }
    }
    // Heading rows repeat only as the run at the table's start, as Word repeats them.
    row->m_bRepeatHeader = entry.props.tblHeader.value_or(false) && (table->m_rows.empty() || table->m_rows.back()->m_bRepeatHeader);
    row->m_nPageSplit = entry.props.cantSplit.value_or(false) ? TableRow::SplitNever : TableRow::SplitAnywhere;
    table->m_rows.push_back(row);
    // The row's exceptions replace the table's borders side by side for its cells.
    rowBorders = source.props.tblBorders;
    if (const auto& own = entry.exceptions.tblBorders) {
        DocxTableBorders& b = rowBorders ? *rowBorders : rowBorders.emplace();
        for (auto side : {&DocxTableBorders::top, &DocxTableBorders::start, &DocxTableBorders::left,
                          &DocxTableBorders::bottom, &DocxTableBorders::end, &DocxTableBorders::right,
                          &DocxTableBorders::insideH, &DocxTableBorders::insideV})
            if ((*own).*side)
                b.*side = (*own).*side;
    }
    staleOwnWidths = OwnWidthsOverflow(entry);
    cellSpacing = CellSpacingOf(entry);
    BuildCells(entry, row);
    SpreadRowWidths(row);
}

INT DocxTableBuilder::CellSpacingOf(const DocxTableImport::Row& entry) const
{
    // The row's own spacing, else its exceptions', else the table's; only a length in twips
    // spaces the cells (auto and nil are none).
    const std::optional<DocxTableWidth>* levels[] = {&entry.props.tblCellSpacing, &entry.exceptions.tblCellSpacing,
                                                      &source.props.tblCellSpacing};
    for (const std::optional<DocxTableWidth>* level : levels)
        if (*level)
            return (*level)->type == 2 ? std::clamp<INT>(TwipsToMm10((*level)->w / kWidthScale), 0, 1000) : 0;
    return 0;
}

bool DocxTableBuilder::OwnWidthsOverflow(const DocxTableImport::Row& entry) const
{
    if (gridWidth <= 0 || givenWidth <= 0 || (source.props.tblLayout && *source.props.tblLayout == 0))
        return false;
    std::int64_t own = 0, grid = 0;
    size_t column = 0;
    bool allOwn = !entry.cells.empty(), differ = false;
    for (const DocxTableImport::Cell& cell : entry.cells) {
        const std::int64_t span = std::clamp<std::int64_t>(cell.props.gridSpan.value_or(1), 1, 64);
        std::int64_t columns = 0;
        for (size_t c = column; c < column + size_t(span) && c < source.grid.columns.size(); ++c)
            if (const auto& w = source.grid.columns[c])
                columns += ClampTwips(*w);
        column += size_t(span);
        const auto& w = cell.props.tcW;
        const bool dxa = w && w->type == 2 && w->w > 0;
        // A share of the table counts as the width it asks of the grid's total: shares adding up
        // past the whole (30 % and 80 %) stood out past the right margin.
        const bool pct = w && w->type == 1 && w->w > 0;
        const std::int64_t width = dxa   ? ClampTwips(w->w / kWidthScale)
                                   : pct ? ClampTwips(gridWidth * ClampTwips(w->w / kWidthScale) / 5000)
                                         : columns;
        allOwn = allOwn && dxa;
        differ = differ || std::abs(width - columns) > 1;
        own += width;
        grid += columns;
    }
    // Cells whose own widths share out the grid's total differently are the preferences Word
    // started from; the grid is what it laid them out to, a column widened for a word that
    // cannot break (kept at the preferred width, the word broke in two).
    if (allOwn && differ && grid > 0 && std::abs(own - grid) <= std::int64_t(entry.cells.size()))
        return true;
    std::int64_t indent = 0;
    if (const auto& ind = source.props.tblInd; ind && ind->type == 2)
        indent = std::clamp<std::int64_t>(ind->w / kWidthScale, -31680, 31680);
    const std::int64_t room = std::int64_t(double(givenWidth) * kMm10ToTwips + 0.5) - indent;
    return own > grid && own > room && grid > 0;
}

void DocxTableBuilder::BuildCells(DocxTableImport::Row& entry, TableRow* row)
{
    if (entry.cells.empty()) {
        auto* cell = new CTableItemCell(row, 100);
        cell->SetContentOption(CWTableCellContentOption());
        row->AddItem(cell);
        return;
    }
    size_t column = 0;
    if (const std::int64_t before = std::clamp<std::int64_t>(entry.props.gridBefore.value_or(0), 0, 64); before > 0) {
        // The grid columns a row leaves out before its first cell stand empty, as Word and
        // LibreOffice show them: a cell without text or lines of their width holds the place
        // (the row's cells stood from the table's left edge, in the wrong columns).
        std::int64_t width = 0;
        for (size_t c = 0; c < size_t(before) && c < source.grid.columns.size(); ++c)
            if (const auto& w = source.grid.columns[c])
                width += ClampTwips(*w);
        if (width <= 0)
            if (const auto& w = entry.props.wBefore; w && w->type == 2)
                width = std::max<std::int64_t>(ClampTwips(w->w / kWidthScale), 0);
        if (width > 0) {
            auto* gap = new CTableItemCell(row, 100);
            gap->SetContentOption(CWTableCellContentOption());
            for (int side = 0; side < 4; ++side)
                *gap->GetBorderLinePtr(kSlotOfSide[side]) = ConvertBorder(nullptr, side, theme);
            row->AddItem(gap);
            twipsWidth[gap] = ClampTwips(width);
            remainingWidth -= twipsWidth[gap];
            column = size_t(before);
        }
    }
    for (size_t i = 0; i < entry.cells.size(); ++i) {
        firstColumn = i == 0;
        lastColumn = i + 1 == entry.cells.size();
        middleColumn = !firstColumn && !lastColumn;
        BuildCell(entry.cells[i], row, column);
        const std::int64_t span = entry.cells[i].props.gridSpan.value_or(1);
        // A damaged span moves on by one column and never past the widest grid there can be.
        column += size_t(std::clamp<std::int64_t>(span, 1, 64));
    }
    if (!autoCells.empty()) {
        const std::int64_t each = remainingWidth / std::int64_t(autoCells.size());
        for (CTableItemCell* cell : autoCells)
            twipsWidth[cell] = each;
    }
}

void DocxTableBuilder::BuildCell(DocxTableImport::Cell& entry, TableRow* row, size_t column)
{
    const auto& vMerge = entry.props.vMerge;
    if (vMerge && *vMerge == 0 && column < mergeMemory.size() && mergeMemory[column]) {
        row->AddItem(new CTableItemRef(row, mergeMemory[column]));
        return;
    }
    auto* cell = new CTableItemCell(row, 1000);
    // Without a width of its own the cell takes its grid columns'; without a grid, 1000 twips.
    const std::int64_t span = std::clamp<std::int64_t>(entry.props.gridSpan.value_or(1), 1, 64);
    std::int64_t grid = 0;
    for (size_t c = column; c < column + size_t(span) && c < source.grid.columns.size(); ++c)
        if (const auto& w = source.grid.columns[c])
            grid += ClampTwips(*w);
    grid = ClampTwips(grid);
    twipsWidth[cell] = grid > 0 ? grid : 1000;
    // An automatic width (or none, or 0) takes the grid's columns as Word and LibreOffice lay the
    // table out; only without a grid do automatic cells share what the others leave.
    // A table of fixed layout is as wide as its grid: a cell's own width that disagrees with
    // its columns is a stale preference (a cell 10066 twips wide in a grid of 8640 stood out of
    // its table, its text past the page's margin).
    DocxCellProps props = entry.props;
    const bool fixed = source.props.tblLayout && *source.props.tblLayout == 0;
    // So is, in an automatic layout, a row of cells' own widths wider than the room beside the
    // table's indent, where the grid is narrower: Word shrinks such a row to fit and saves what
    // it laid out as the grid (the cells stood out past the right margin).
    if (props.tcW && grid > 0 &&
        (fixed || staleOwnWidths || (gridScaled && props.tcW->type == 2) || props.tcW->type == 3 ||
         props.tcW->type == 0 || props.tcW->w <= 0))
        props.tcW.reset();
    if (!props.tcW && grid > 0)
        remainingWidth -= grid;
    cell->SetContentOption(CWTableCellContentOption());
    ApplyCellProps(cell, props);
    if (entry.content) {
        entry.content->m_pCell = cell;
        cell->SetContent(entry.content.release());
    }
    row->AddItem(cell);
    if (vMerge && *vMerge == 1) {
        if (mergeMemory.size() <= column)
            mergeMemory.resize(column + 1, nullptr);
        mergeMemory[column] = cell;
    }
}

static_assert(DocxTableBuilder::OwnVerticalSpace == CWTableCellContent::FrameVMargin + 5);
static_assert(DocxTableBuilder::OwnLeftSpace == CWTableCellContent::LeftInsetSpace);
static_assert(DocxTableBuilder::OwnRightSpace == CWTableCellContent::RightInsetSpace);

void DocxTableBuilder::ApplyCellProps(CTableItemCell* cell, const DocxCellProps& props)
{
    if (const auto& w = props.tcW) {
        std::int64_t width = 0;
        if (w->type == 1)
            width = ClampTwips(tableWidth * ClampTwips(w->w / kWidthScale) / 5000);
        else if (w->type == 2)
            width = ClampTwips(w->w / kWidthScale);
        twipsWidth[cell] = width;
        if (w->type == 3)
            autoCells.push_back(cell);
        else
            remainingWidth -= width;
    }
    std::array<INT, 4> words{};
    if (docx::ConvertShading(props.shd ? &*props.shd : nullptr, theme, words)) {
        // Words: foreground, background, percent, hatch (-1 none).
        const INT shading = words[3] >= 0 ? words[3] + 2 : words[2] >= 100 ? -1 : 1;
        cell->SetBackground(new CWTableCellBackgroundShadeStyle(0, COLORREF(words[1]), COLORREF(words[0]),
                                                                words[2], shading));
    }
    // Borders: the table's set by the cell's place, then the cell's inner and own sides.
    // A side nothing gives is cleared.
    const DocxBorderLine* sides[4] = {};
    auto set = [&](int side, const std::optional<DocxBorderLine>& line) { sides[side] = line ? &*line : nullptr; };
    const auto& tableBorders = rowBorders;
    if (tableBorders) {
        const DocxTableBorders& t = *tableBorders;
        set(Top, firstRow ? t.top : t.insideH);
        set(Bottom, lastRow ? t.bottom : t.insideH);
        set(Left, firstColumn ? (t.left ? t.left : t.start) : t.insideV);
        set(Right, lastColumn ? (t.right ? t.right : t.end) : t.insideV);
    }
    if (const auto& own = props.tcBorders) {
        if (own->insideV) {
            if ((firstColumn && !lastColumn) || middleColumn)
                set(Right, own->insideV);
            if ((lastColumn && !firstColumn) || middleColumn)
                set(Left, own->insideV);
        }
        if (own->insideH) {
            if ((firstRow && !lastRow) || middleRow)
                set(Bottom, own->insideH);
            if ((lastRow && !firstRow) || middleRow)
                set(Top, own->insideH);
        }
        if (own->left || own->start)
            set(Left, own->left ? own->left : own->start);
        if (own->right || own->end)
            set(Right, own->right ? own->right : own->end);
        if (own->top)
            set(Top, own->top);
        if (own->bottom)
            set(Bottom, own->bottom);
    }
    for (int side = 0; side < 4; ++side)
        *cell->GetBorderLinePtr(kSlotOfSide[side]) = ConvertBorder(sides[side], side, theme);
    // The cell's margins side by side over the table's (its own or its style's tblCellMar); left
    // and right stand for start and end. A side neither gives keeps the cell's default.
    CWTableCellContentOption option = cell->GetContentOption();
    const std::optional<DocxCellMargins>* levels[] = {&source.props.tblCellMar, &props.tcMar};
    for (const std::optional<DocxCellMargins>* level : levels) {
        if (!*level)
            continue;
        const DocxCellMargins& m = **level;
        auto take = [&](INT& to, const std::optional<DocxTableWidth>& side, const std::optional<DocxTableWidth>& other) {
            const std::optional<DocxTableWidth>& v = side ? side : other;
            if (!v)
                return;
            to = v->type == 2 ? std::max(TwipsToMm10(v->w / kWidthScale), 0) : 0;
        };
        take(option.top, m.top, m.top);
        take(option.left, m.left, m.start);
        take(option.right, m.right, m.end);
        take(option.bottom, m.bottom, m.bottom);
    }
    // A cell keeps 1.5 mm of its own above its text and as much below it (its frame's margin and
    // its inset); a Word cell's text stands its top and bottom margins (none by default) from
    // its edges: those millimetres come off the margins, so rows are as high as Word's.
    option.top -= OwnVerticalSpace;
    option.bottom -= OwnVerticalSpace;
    // Across, the text stands its left and right margins from the cell's edges as well (the
    // model adds its insets' fixed parts).
    option.left -= OwnLeftSpace;
    option.right -= OwnRightSpace;
    // A line between two rows takes its room once, as Word and LibreOffice lay the rows out:
    // the row below keeps its top line's, so a cell above the last row gives up its bottom
    // line's (rows with 3 pt borders grew 3 pt each).
    // Spaced cells stand the spacing apart and from the table's top and bottom edges: each
    // row grows by it (half above its text, half below), the first row and the last by the
    // edge's as well (rows of spaced tables came out short by the spacing each).
    if (cellSpacing > 0) {
        option.top += firstRow ? cellSpacing : cellSpacing / 2;
        option.bottom += lastRow ? cellSpacing : cellSpacing - cellSpacing / 2;
    }
    option.bottom -= SharedBottomLine(cell, lastRow);
    // A thin line draws as a hairline of no width, yet Word's rows give it its half point: the
    // row's top line, and the last row's bottom line too.
    option.top += ThinLineRoom(cell, Top, lastRow);
    option.bottom += ThinLineRoom(cell, Bottom, lastRow);
    cell->SetContentOption(option);
    // Codes 0 top, 1 centre, 2 both (a table cell has nothing to spread: top), 3 bottom.
    if (props.vAlign)
        cell->m_vAlign = *props.vAlign == 1 ? 1 : *props.vAlign == 3 ? 2 : 0;
    // Each side keeps the line the file gives it: making a cell's multi-line sides agree (as
    // the table's own editing does) turned the single inner line beside a double outer one
    // double, and forms printed heavy frames round their first cells.
}

void DocxTableBuilder::SpreadRowWidths(TableRow* row)
{
    std::int64_t start = 0;
    for (CTableItem* item : row->m_items) {
        CTableItemCell* cell = item->GetCell();
        const auto known = twipsWidth.find(cell);
        const std::int64_t width = known != twipsWidth.end() ? known->second : cell->GetWidth();
        const std::int64_t end = ClampTwips(start + width);
        if (item->m_nKind == CTableItem::RealCell)
            cell->SetWidth(TwipsToMm10(end) - TwipsToMm10(start));
        start = end;
    }
}
