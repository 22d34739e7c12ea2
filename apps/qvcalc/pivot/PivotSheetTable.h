// The pivot table a sheet shows: the engine's table with the cells it covers, the sheet it
// stands on and its run mark; the table the workbook stores is made from it and back.
#pragma once

#include "apps/qvcalc/model/pivot/PivotTable.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "support/qvpivot/PivotTable.h"

#include <memory>
#include <string>

class CSWorkbook;
class CWnd;
class CSGridView;

class CSPivotSheetTable : public orvanta::pivot::CBasePivotTable {
public:
    // The cells of a new table's design area: 8 columns by 17 rows.
    static constexpr int kDesignColumns = 8, kDesignRows = 17;

    explicit CSPivotSheetTable(std::unique_ptr<orvanta::pivot::CPivotDataSource> source = nullptr);
    ~CSPivotSheetTable() override;

    // Recalculates when the engine asks for it, then the engine's update.
    HRESULT Update();
    void SetRange(const CSRange& range) { m_range = range; }
    const CSRange& Range() const { return m_range; }

    std::u16string sheetName;
    bool runMark = false;
    // Shown as written into the cells (the running state) rather than as its design areas.
    bool running = false;

private:
    CSRange m_range{0, 0, 0, 0};
};

// The stored form: source, options, areas, the covered cells and the sheet.
void StorePivotTable(const CSPivotSheetTable& table, CSPivotTable& stored);
// The engine's table of a stored one: a sheet-range source binds its range in the workbook, a
// database source keeps its connection and selection (connected only when the table runs).
// Null when the source cannot be bound (no such sheet, a range outside it) or the stored table
// has none.
std::unique_ptr<CSPivotSheetTable> LoadPivotTable(const CSPivotTable& stored, CSWorkbook& workbook);

// Runs the wizard over the workbook (its first page, then the pages the source needs) with the
// view's selection proposed as the range; the table over the source it prepared, null when it
// was cancelled.
std::unique_ptr<CSPivotSheetTable> CreatePivotTable(CWnd* parent, CSWorkbook& workbook, const CSGridView* view);
