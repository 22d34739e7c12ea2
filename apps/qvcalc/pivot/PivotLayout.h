// The running state's layout pass: writes a computed pivot table into the cells of a sheet at
// its anchor (labels, blanked repeats, titles, values at the crossings, subtotal and grand-total
// lines, merged labels, the design style's element formats and a frame), never recorded for
// undo. Row and column positions of keys are kept in ordered maps for the next pass's users.
#pragma once

#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "support/qvpivot/PivotTable.h"

#include <map>
#include <vector>

class CSDoc;

class CSPivotLayout {
public:
    using CString = orvanta::types::CString;

    CSPivotLayout();
    ~CSPivotLayout();

    // The whole pass for the table anchored at (col, row) of the sheet; does nothing for an
    // invalid table. Cells beyond the sheet's last column or row are not written: Spilled()
    // then answers true.
    void Run(orvanta::pivot::CBasePivotTable& table, CSDoc& sheet, int col, int row);
    // Clears the cells and formats of the last pass.
    void ClearFilledRange(CSDoc& sheet);

    const CSRange& FilledRange() const { return m_filled; }
    bool Spilled() const { return m_spilled; }
    const std::map<CString, int>& RowOfKey() const { return m_rowOfKey; }
    const std::map<CString, int>& ColumnOfKey() const { return m_columnOfKey; }
    // The display name of a calculation function 0-10 (its string), the empty string otherwise.
    static std::u16string FunctionName(int function);

private:
    struct Pass;
    void WriteLabels(Pass& p, const std::vector<CString>& labels, int col, int row, bool across, bool format);
    void WriteRowTitles(Pass& p);
    void CloseGroup(Pass& p, const CString& group, const CString& next, int& r, bool grand = false);
    void WriteColumnTitles(Pass& p);
    void WriteCellValues(Pass& p);
    void WriteRowSubtotals(Pass& p);
    void MergeLabels(Pass& p, bool rows, int level, int first, int last);
    void ApplyStyleSheetElements(Pass& p);

    CSRange m_filled;
    bool m_spilled = false;
    std::map<CString, int> m_rowOfKey;
    std::map<CString, int> m_columnOfKey;
    std::vector<CSFormat> m_columnFieldFormats;
    CSFormat m_frameFormat;
};
