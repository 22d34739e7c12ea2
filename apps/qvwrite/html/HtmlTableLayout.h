// HtmlTableLayout: the widths and row-span placeholders of a table read from HTML. The page
// gives cells in document order with their spans and width texts; at the end of the table the
// cells are placed on a grid, the columns share the available width and cells spanning rows get
// a placeholder in each row below them.
#pragma once

#include "support/qvhtmlparse/Forward.h"

#include "platform/win/WinDef.h"

#include <string>
#include <vector>

class CTable;
class CTableItemCell;
struct TableRow;

class HtmlTableLayout {
public:
    // available: the width of the text the table stands in; widthText: the TABLE's "width".
    HtmlTableLayout(CTable* table, INT available, const std::u16string& widthText, const CQVHTMLHelper* helper);

    // -1 for an empty text; a length or percentage of the available width; the available width
    // when the text holds no number.
    INT ParseWidth(const std::u16string& text) const;

    // One real cell of the current row, as the page gives it.
    void AddCell(CTableItemCell* cell, INT columnSpan, INT rowSpan, std::u16string widthText);
    // span columns of the page's COL or COLGROUP, each of the width text (a length, a
    // percentage, "N*" a share of what the others leave, empty: none); past MaxColumnSpan
    // columns the rest are ignored.
    void AddColumns(INT span, const std::u16string& widthText);
    // A row is complete: after the first, the column count is the sum of its column spans.
    void EndRow();

    // Placeholders for the cells that span rows, before the item of the row below that starts
    // where the cell does (or at that row's end).
    void PlaceRowSpans();
    // The columns' widths from the COL widths, the widths of the cells spanning one column
    // where a column has none, and the available width; every placed
    // cell gets the width of its columns.
    void ComputeWidths();

    INT TableWidth() const { return m_tableWidth; }
    INT AvailableWidth() const { return m_available; }
    INT RowCount() const { return m_rows; }
    INT ColumnCount() const { return m_columns; }
    const std::vector<INT>& ColumnWidths() const { return m_columnWidths; }

    // Spans are held to these so that a damaged page cannot ask for an unbounded grid.
    static constexpr INT MaxColumnSpan = 1000;
    static constexpr INT MaxRowSpan = 65534;
    static constexpr size_t MaxGridSlots = size_t(1) << 22;

private:
    struct CellEntry {
        CTableItemCell* cell;
        INT row;
        INT columnSpan;
        INT rowSpan;
        std::u16string widthText;
    };
    // Marks the cells on the grid row by row: each cell takes the next free slots of its own
    // row; the slots below it for its row span are taken too (-1). Slots hold cell numbers.
    void PlaceCells(std::vector<INT>& grid) const;
    // The next free slot (-2) of the row at or after column; -1 when the row has none.
    INT NextFreeSlot(const std::vector<INT>& grid, INT row, INT column) const;

    CTable* m_table;
    INT m_tableWidth;
    INT m_available;
    INT m_rows = 0;
    INT m_columns = 0;
    std::vector<CellEntry> m_cells;
    std::vector<std::u16string> m_columnTexts;
    std::vector<INT> m_columnWidths;
    const CQVHTMLHelper* m_helper;
};
