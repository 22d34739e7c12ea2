// GFieldTable: a table in the text flow. Each table field shows a range of the table's rows on
// one line; a table longer than its page is continued by further table fields, one per page,
// that share the reference-counted table.
#pragma once

#include "apps/qvwrite/fields/Field.h"

#include <string>
#include <vector>

class CTable;
class CTextBody;

class GFieldTable : public GField {
public:
    // Takes one reference on the table (none without a table); shows from firstRow to the end.
    GFieldTable(CTextBody* body, int pos, CTable* table, int firstRow);
    // With a body the copy gets a clone of the table for that body; without, it shares the
    // table. Neither keeps the source's next part.
    GFieldTable(const GFieldTable& source, CTextBody* body);
    ~GFieldTable() override;

    // Wraps the table in a new table field at the end of body's text, inserts it and fits the
    // table's row heights; the field takes its own reference.
    static GFieldTable* AppendTo(CTextBody* body, CTable* table);

    // The widest row and the height of the shown rows; the width is cut to the column.
    SIZE Measure(SIZE& size, HDC dc, int& ascent, int page) override;
    // Cells' texts separated by tabs, rows by "\r".
    const char16_t* GetText(int page) override;
    // Draws the shown rows with their bottom-left at the DC's current position.
    void Draw(HDC dc, BOOL shading, int page, CWView* view) override;
    // A caption record labelled "Table": the table itself travels in the extension list.
    void Store(CArchive& ar) override;
    void StoreOld(CArchive& ar) override;
    GField* Clone() override { return nullptr; }
    GField* Duplicate() const override;

    // Lays out the text of every cell in the shown rows and refits the rows' heights.
    void ReformatCells();
    // Places the cell frames of the shown rows below the top of the field's line.
    void UpdateLayout();
    // Shows as many rows from the first as fit height (at least the first); the remaining rows
    // go to the next part, which is created after this field when missing, or the next parts
    // go when everything fits. INT_MAX makes the table whole. True when something changed.
    BOOL SplitAtHeight(int height);
    // Shows every row again and deletes the placeholders of the following parts.
    void RemoveNextParts();
    // Marks the whole text of every cell of the shown rows, then the table's line, for redraw.
    void Invalidate();
    // The height of the rows shown (with the heading rows repeated above them), and of the
    // first of them whole, or what is left of it when it began on the page before (0 without
    // rows).
    int GetShownHeight() const;
    int GetFirstRowHeight() const;
    int GetLastShownRow() const;
    // The heading rows a part after the first shows above its own rows: the run of rows at the
    // table's start marked to repeat, none in the first part or where they are all the part
    // would show.
    int GetRepeatedRows() const;
    int GetRepeatedHeight() const;
    // The height row r takes in this part: what is left of a row that began on the page before,
    // what the page holds of one that breaks at its foot, else the row's own.
    int GetShownRowHeight(int r) const;
    // The height of row r from where this part goes on with it: the whole row unless it began
    // on the page before.
    int GetRowRest(int r) const;
    // Whether the first row shown may break where height ends with some of its text above.
    bool FirstRowBreaksIn(int height) const;
    // Whether every line of the cells' texts this part shows stands within height from its top.
    bool TextFitsIn(int height) const;
    // Whether the first row shown went on from the page before (it broke at that page's foot).
    bool FirstRowBegun() const { return !m_firstRowFrom.empty() && !m_bFirstRowStarts; }

    // The extension record: kind 15, position, first and last row, the table from row 0 (old:
    // in the 281 form). Bad rows or cell references throw CArchiveException::badIndex.
    void StoreRecord(CArchive& ar, BOOL old = FALSE) const;
    // After the kind byte; a continuation (first row above 0) reads no table.
    void LoadRecord(CArchive& ar, BOOL old = FALSE);
    // A continuation shares the table of previous, the part just before it in the list; one
    // that cannot (none, another kind, overlapping rows) throws badIndex.
    void ContinueFrom(GFieldTable* previous);

    CTable* m_pTable = nullptr;
    GFieldTable* m_pNextPart = nullptr;
    INT m_nFirstRow = 0;
    INT m_nLastRow = -1;
    std::u16string m_text;
    // A row broken at a page's foot, laid out only (neither stored nor a change of the table):
    // the height this part shows of its last row (-1: the whole row), and, in the part that
    // goes on with a row, where each cell of that first row goes on in its text (a height from
    // the top of the text that none of its lines crosses; empty: the row starts here).
    INT m_nLastRowCut = -1;
    std::vector<INT> m_firstRowFrom;
    // The first row starts in this part, below a part that ended at its top: only the cells
    // merged down into it from above go on (m_firstRowFrom, 0 for its own cells).
    bool m_bFirstRowStarts = false;
};

// The texts of the real cells of every table in body's text, row by row, each table once (a
// table split over pages has a field for each piece), leaving out body itself.
std::vector<CTextBody*> TableCellBodies(const CTextBody& body);
