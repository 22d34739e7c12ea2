// Turns a DOCX table's import record into the word processor's table: rows with their height
// rules, cells with widths, vertical merges as references, the four border lines of each cell,
// margins and shading. Lengths arrive in twips and eighths of a point.
#pragma once

#include "apps/qvwrite/docx/DocxConvert.h"
#include "apps/qvwrite/docx/DocxTableRecords.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CTable;
class CTableItemCell;
class CWTableCellContent;
struct TableRow;
struct TableBorderLine;

// One table while its rows are read: the grid, the table's properties and its rows of cells,
// each cell with the body its content was imported into.
struct DocxTableImport {
    struct Cell {
        Cell();
        Cell(Cell&&) noexcept;
        Cell& operator=(Cell&&) noexcept;
        ~Cell();
        std::u16string id;
        DocxCellProps props;
        // Owned until the table is built; then the table's cell owns it.
        std::unique_ptr<CWTableCellContent> content;
    };
    struct Row {
        DocxTableExceptions exceptions;
        DocxRowProps props;
        std::vector<Cell> cells;
    };
    DocxTableGrid grid;
    DocxTableProps props;
    std::vector<Row> rows;
    // While the rows are read: how many the table has, how many cells the row being read has,
    // and the conditional parts its tblLook gives that row (none where the row names its own).
    size_t rowCount = 0, rowCells = 0;
    std::optional<DocxCnfStyle> lookRow;
};

class DocxTableBuilder {
public:
    DocxTableBuilder(CTable* table, DocxTableImport& source, const docx::ThemeColorMap& theme);
    // Builds every row; width (0.1 mm) stands in for the grid when the grid gives none, and is
    // the room a share (tblW pct) is of unless shares are not to be taken (a nested table's
    // room is not known yet). The cells take the contents over from the record.
    bool BuildTable(int width, bool shares = true);

    // What a cell of the table model adds above its text and below it besides its top and
    // bottom margins (its frame's margin and its inset's fixed part, 0.1 mm); a Word cell adds
    // nothing, so the import takes it off the margins and the export adds it back.
    static constexpr INT OwnVerticalSpace = 10;
    // Likewise left and right of the text: a Word cell's text stands its margins from the
    // cell's edges, the model's its margins and these.
    static constexpr INT OwnLeftSpace = 10;
    static constexpr INT OwnRightSpace = 5;
    // The line type of a border style code (the file's position less two); 0 for the plain ones.
    static int LineTypeOf(std::int32_t style);
    // The room of a cell's bottom line that the row below shares (its top line takes it): the
    // line's width above the last row, else 0.
    static INT SharedBottomLine(CTableItemCell* cell, bool lastRow);
    // The room a thin line (drawn as a hairline of width 0) takes above a row's text (side 1),
    // or below the last row's (side 3): Word's half point; 0 for other lines and sides.
    static constexpr INT ThinLineSpace = 2;
    static INT ThinLineRoom(CTableItemCell* cell, int side, bool lastRow);
    // The room a cell keeps below its text for a bottom line heavier than the top lines of the
    // cells below it (the edge takes the heavier line's room; the row below keeps its own): the
    // difference, 0 for none or no cell below.
    static INT HeavierBottomRoom(CTable* table, CTableItemCell* cell);
    // How far the first cell's text stands from the table's left edge (0.1 mm); -1 for a table
    // without rows or whose first item is no cell with content.
    static int FirstTextInset(CTable* table);
    // A border line as the table draws it, at its side code (left 0, top 1, right 2, bottom 3).
    static TableBorderLine ConvertBorder(const DocxBorderLine* border, int sideCode, const docx::ThemeColorMap& theme);
    // The width (twips) of a table whose width is a share of the room (tblW pct, of width 0.1 mm)
    // and whose saved grid is narrower than that share; 0 for any other table.
    static std::int64_t ShareWidthTwips(const DocxTableImport& source, int width);

private:
    void BuildRow(size_t index);
    void BuildCells(DocxTableImport::Row& entry, TableRow* row);
    void BuildCell(DocxTableImport::Cell& entry, TableRow* row, size_t column);
    void ApplyCellProps(CTableItemCell* cell, const DocxCellProps& props);
    void SpreadRowWidths(TableRow* row);
    // Gives every cell its HeavierBottomRoom below its text.
    void KeepWiderBottomLinesRoom();
    // Whether a row of an automatic layout has cells whose own widths together pass the room
    // beside the table's indent where its grid columns are narrower, or share out the grid's
    // total in other widths than its columns.
    bool OwnWidthsOverflow(const DocxTableImport::Row& entry) const;
    // The spacing between the row's cells (0.1 mm): its own, its exceptions' or the table's.
    INT CellSpacingOf(const DocxTableImport::Row& entry) const;

    CTable* table;
    DocxTableImport& source;
    const docx::ThemeColorMap& theme;
    std::vector<CTableItemCell*> mergeMemory;
    std::vector<CTableItemCell*> autoCells;
    // The widths the row is spread with, in twips: a merged cell's stays known in later rows.
    std::map<CTableItemCell*, std::int64_t> twipsWidth;
    // The borders of the row being built: the table's, with the row's exceptions over them.
    std::optional<DocxTableBorders> rowBorders;
    bool firstRow = false, lastRow = false, middleRow = false;
    bool firstColumn = false, lastColumn = false, middleColumn = false;
    bool staleOwnWidths = false;
    // The grid was scaled to the table's share of the room: the cells' own lengths are stale.
    bool gridScaled = false;
    int givenWidth = 0;
    INT cellSpacing = 0;
    std::int64_t tableWidth = 0, remainingWidth = 0, gridWidth = 0;
};
