// A plain sparse sheet and workbook: the engine's own, for its tests, its benchmarks and any
// caller that needs a sheet without a program's document around it.
#pragma once

#include "support/qvcells/Cell.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/Sheet.h"

#include <memory>
#include <unordered_map>
#include <vector>

// A cell that knows its position.
class CCPlainCell : public CCCell {
public:
    CCPlainCell(BYTE col, WORD row) : m_pos(col, row) {}
    const CCRef* GetRef() const override { return &m_pos; }
    const CCRCRef& GetPos() const { return m_pos; }

private:
    CCRCRef m_pos;
};

class CCPlainSheet : public CCSheet {
public:
    explicit CCPlainSheet(std::u16string_view name = u"Sheet1");
    ~CCPlainSheet() override;

    int GetType() const override { return 1; }
    CCItem* GetItem(const CCRef* ref) override;
    CCCell* GetCellAt(BYTE col, WORD row) override;
    void EnumCells(int c1, int r1, int c2, int r2, const std::function<bool(CCCell*, int, int)>& fn) override;
    void GetUsedExtent(int& lastCol, int& lastRow) override;

    // The cell at a position, made when absent.
    CCPlainCell* GetOrCreateCell(BYTE col, WORD row);
    // Removes and deletes a cell (it leaves the calculation first).
    void DeleteCell(BYTE col, WORD row);
    int GetCellCount() const { return int(m_cells.size()); }

    // Conveniences of tests and benchmarks: a typed entry at "A1"-style text ("B3"), the
    // shown text and the value there.
    BOOL Enter(std::u16string_view cell, std::u16string_view text);
    std::u16string Shown(std::u16string_view cell);
    const CCCellValue* ValueAt(std::u16string_view cell);

private:
    std::unordered_map<DWORD, std::unique_ptr<CCPlainCell>> m_cells;
    int m_lastCol = 0, m_lastRow = 0;
};

// A workbook of plain sheets it owns.
class CCPlainWorkbook : public CCWorkbook {
public:
    CCPlainWorkbook();
    ~CCPlainWorkbook() override;
    CCPlainSheet* AddPlainSheet(std::u16string_view name);
    // Renames a sheet and its links in every formula.
    BOOL RenameSheet(std::u16string_view oldName, std::u16string_view newName);
    // Removes and deletes a sheet; links to it show #REF!.
    void DeletePlainSheet(std::u16string_view name);

private:
    std::vector<std::unique_ptr<CCPlainSheet>> m_owned;
};
