// The items of a table row: a real cell (CTableItemCell) or a reference (CTableItemRef) that
// stands in a later row for a cell that began above it and forwards to that cell.
#pragma once

#include "apps/qvwrite/tables/CellContentOption.h"
#include "apps/qvwrite/tables/TableBorderLine.h"

#include "platform/mfc/CString.h"

#include <array>
#include <vector>

class CTable;
class CTextBody;
class CTableCellContent;
class CWTableCellBackground;
class CTableItemCell;
struct TableRow;
struct TableDrawPass;

class CTableItem {
public:
    enum : BYTE { Reference = 0, RealCell = 1 };

    CTableItem(const CTableItem&) = delete;
    CTableItem& operator=(const CTableItem&) = delete;
    virtual ~CTableItem();

    // Height over all the cell's rows.
    virtual int GetHeight() = 0;
    // The last row absorbs the change; setMinimum also stores it as that row's minimum.
    virtual void SetHeight(int height, BOOL setMinimum) = 0;
    virtual BOOL IsHeightFree() = 0;
    virtual int GetWidth() = 0;
    // Raised to the minimum width; relays the content.
    virtual void SetWidth(int width) = 0;
    virtual int GetMinHeight() = 0;
    virtual void SetRow(TableRow* row);
    virtual void AddSpannedRow(TableRow* row) = 0;
    virtual int GetRowSpan() = 0;
    virtual void RemoveSpannedRow(TableRow* row) = 0;
    virtual void ClearSpannedRows() = 0;
    virtual CTableItemCell* GetCell() = 0;
    virtual void SetCell(CTableItemCell* cell) = 0;
    // mask 1 left, 2 right, 4 top, 8 bottom, 15 all, 0 all without the draw flags; other
    // masks do nothing.
    virtual void SetBorder(int mask, const TableBorderLine& line, BOOL keepVisibility) = 0;
    virtual void SetContentOption(const CWTableCellContentOption& option) = 0;
    virtual CWTableCellContentOption& GetContentOption() = 0;
    virtual int GetDefinedSides() = 0;
    // index 0 left, 1 right, 2 top, 3 bottom.
    virtual void GetBorderLine(TableBorderLine& out, int index) = 0;
    virtual TableBorderLine* GetBorderLinePtr(int index) = 0;
    virtual void SetBackground(CWTableCellBackground* background) = 0;
    virtual CWTableCellBackground** GetBackgroundPtr() = 0;
    virtual int GetHeightRule() = 0;
    virtual void SetHeightRule(int rule) = 0;
    virtual TableRow* GetLastRow() = 0;
    // Draw flags in the order left, top, right, bottom.
    virtual void SetSideFlags(BYTE left, BYTE top, BYTE right, BYTE bottom) = 0;
    virtual std::array<BYTE, 4> GetSideFlags() = 0;

    TableRow* m_pRow = nullptr;
    BYTE m_nKind = RealCell;

    // The widths of the items before this one in its row (0 without a row).
    int LeftInRow() const;

protected:
    CTableItem() = default;
};

class CTableItemCell : public CTableItem {
public:
    // Width at least 10; left and right margins 20; four visible solid lines.
    CTableItemCell(TableRow* row, int width);
    ~CTableItemCell() override;

    int GetHeight() override;
    void SetHeight(int height, BOOL setMinimum) override;
    BOOL IsHeightFree() override;
    int GetWidth() override { return m_nWidth; }
    void SetWidth(int width) override;
    int GetMinHeight() override;
    void AddSpannedRow(TableRow* row) override;
    int GetRowSpan() override { return int(m_spannedRows.size()) + 1; }
    void RemoveSpannedRow(TableRow* row) override;
    void ClearSpannedRows() override { m_spannedRows.clear(); }
    CTableItemCell* GetCell() override { return this; }
    void SetCell(CTableItemCell*) override {}
    void SetBorder(int mask, const TableBorderLine& line, BOOL keepVisibility) override;
    void SetContentOption(const CWTableCellContentOption& option) override;
    CWTableCellContentOption& GetContentOption() override { return m_option; }
    int GetDefinedSides() override { return m_nDefinedSides; }
    void GetBorderLine(TableBorderLine& out, int index) override;
    TableBorderLine* GetBorderLinePtr(int index) override;
    void SetBackground(CWTableCellBackground* background) override;
    CWTableCellBackground** GetBackgroundPtr() override { return &m_pBackground; }
    int GetHeightRule() override;
    void SetHeightRule(int rule) override;
    TableRow* GetLastRow() override;
    void SetSideFlags(BYTE left, BYTE top, BYTE right, BYTE bottom) override;
    std::array<BYTE, 4> GetSideFlags() override { return m_drawSide; }
    // Background, selection mark (not on a printer), clipped text, and the segments of the
    // sides it draws, with the cell's corner at (x, y) in the DC's flow units.
    void Draw(HDC dc, int x, int y, TableDrawPass& pass);

    // A copy for another row: width, lines, margins and background (shared); the content
    // copied with or without its text; all draw flags set, no spanned rows.
    virtual CTableItemCell* Clone(TableRow* row, CTextBody* anchor, BOOL withText);
    // Takes the content (a previous one is not deleted) and sizes it.
    virtual void SetContent(CTableCellContent* content);
    virtual SIZE GetSize();
    virtual void SetBorders(int definedSides, const TableBorderLine (&lines)[4]);
    virtual void GetBorders(int& definedSides, TableBorderLine (&lines)[4]);

    // Multi-line border types run round the cell consistently.
    void MatchLineTypes();
    // The text as a decimal number: false (value 0) for any other character; empty gives 0.
    BOOL GetNumber(int& value);
    // The text without terminators and object placeholders.
    BOOL GetPlainText(CString& out);
    CTableCellContent* GetContent() const { return m_pContent; }

    std::vector<TableRow*> m_spannedRows;
    CTableCellContent* m_pContent = nullptr;
    INT m_nWidth;
    INT m_nDefinedSides = 15;
    // Left, right, top, bottom (side codes 0, 2, 1, 3).
    TableBorderLine m_lines[4];
    CWTableCellContentOption m_option{0, 20, 20, 0};
    CWTableCellBackground* m_pBackground = nullptr;
    // Left, top, right, bottom.
    std::array<BYTE, 4> m_drawSide{1, 1, 1, 1};
    // Where the text of a cell taller than its text stands: 0 top, 1 centre, 2 bottom.
    BYTE m_vAlign = 0;
    // How far the text moves down from the top for that alignment in a cell drawn height high
    // (0.1 mm); 0 at the top, or when the text fills the cell.
    int TextDrop(int height);
};

class CTableItemRef : public CTableItem {
public:
    CTableItemRef(TableRow* row, CTableItemCell* cell);
    ~CTableItemRef() override;

    int GetHeight() override { return m_pCell->GetHeight(); }
    void SetHeight(int height, BOOL setMinimum) override { m_pCell->SetHeight(height, setMinimum); }
    BOOL IsHeightFree() override { return m_pCell->IsHeightFree(); }
    int GetWidth() override { return m_pCell->GetWidth(); }
    void SetWidth(int width) override { m_pCell->SetWidth(width); }
    int GetMinHeight() override { return m_pCell->GetMinHeight(); }
    // Its own row, registered with the cell.
    void SetRow(TableRow* row) override;
    void AddSpannedRow(TableRow* row) override { m_pCell->AddSpannedRow(row); }
    int GetRowSpan() override { return m_pCell->GetRowSpan(); }
    void RemoveSpannedRow(TableRow* row) override { m_pCell->RemoveSpannedRow(row); }
    void ClearSpannedRows() override { m_pCell->ClearSpannedRows(); }
    CTableItemCell* GetCell() override { return m_pCell; }
    void SetCell(CTableItemCell* cell) override { m_pCell = cell; }
    void SetBorder(int mask, const TableBorderLine& line, BOOL keep) override { m_pCell->SetBorder(mask, line, keep); }
    void SetContentOption(const CWTableCellContentOption& o) override { m_pCell->SetContentOption(o); }
    CWTableCellContentOption& GetContentOption() override { return m_pCell->GetContentOption(); }
    int GetDefinedSides() override { return m_pCell->GetDefinedSides(); }
    void GetBorderLine(TableBorderLine& out, int index) override { m_pCell->GetBorderLine(out, index); }
    TableBorderLine* GetBorderLinePtr(int index) override { return m_pCell->GetBorderLinePtr(index); }
    void SetBackground(CWTableCellBackground* b) override { m_pCell->SetBackground(b); }
    CWTableCellBackground** GetBackgroundPtr() override { return m_pCell->GetBackgroundPtr(); }
    int GetHeightRule() override { return m_pCell->GetHeightRule(); }
    void SetHeightRule(int rule) override { m_pCell->SetHeightRule(rule); }
    TableRow* GetLastRow() override { return m_pCell->GetLastRow(); }
    void SetSideFlags(BYTE l, BYTE t, BYTE r, BYTE b) override { m_pCell->SetSideFlags(l, t, r, b); }
    std::array<BYTE, 4> GetSideFlags() override { return m_pCell->GetSideFlags(); }

    CTableItemCell* m_pCell;
};
