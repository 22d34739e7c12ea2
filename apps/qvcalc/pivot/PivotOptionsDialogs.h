// The pivot table's field options (caption and subtotals) and table options (caption, grand
// totals, formatting switches) dialogs, and how a field's options are run and handed to the
// engine.
#pragma once

#include "support/qvpivot/PivotTable.h"
#include "support/qvpivot/Subtotals.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <functional>

namespace orvanta::pivot {
class CPivotTableUI;
}

enum : int {
    CSIDD_PIVOT_TABLE_OPTIONS = 11358,
    CSIDD_PIVOT_FIELD_OPTIONS = 11361,
    CSIDC_PIVOT_FIELD_CAPTION = 1000,
    CSIDC_PIVOT_SUBTOTAL_AUTO = 1001,
    CSIDC_PIVOT_SUBTOTAL_CUSTOM = 1002,
    CSIDC_PIVOT_SUBTOTAL_NONE = 1003,
    CSIDC_PIVOT_SUBTOTAL_FUNCTIONS = 1004,
    CSIDC_PIVOT_TABLE_CAPTION = 1441,
    CSIDC_PIVOT_COL_TOTALS = 1442,
    CSIDC_PIVOT_ROW_TOTALS = 1443,
    CSIDC_PIVOT_AUTOFORMAT = 1444,
    CSIDC_PIVOT_MERGE_LABELS = 1445,
    CSIDC_PIVOT_PRESERVE_FORMAT = 1446,
};

class CSPivotFieldOptions : public CXHelpDialog {
public:
    CSPivotFieldOptions(orvanta::pivot::CPivotField& field, CWnd* parent = nullptr);
    ~CSPivotFieldOptions() override;

    orvanta::pivot::CPivotField& field;
    // After OK: the caption typed and the subtotals chosen (no radio checked: none).
    orvanta::types::CString caption;
    orvanta::pivot::CPivotFieldSubtotals subtotals;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
};

class CSPivotTableOptionsDialog : public CXHelpDialog {
public:
    CSPivotTableOptionsDialog(orvanta::pivot::CBasePivotTable& table, CWnd* parent = nullptr);
    ~CSPivotTableOptionsDialog() override;

protected:
    // Controls the template lacks are skipped both ways; saving writes into the table.
    void DoDataExchange(CDataExchange* pDX) override;

private:
    orvanta::pivot::CBasePivotTable& m_table;
};

// The options of a field: the calculated field's dialog for a calculated field, else the field
// options dialog; on OK the engine takes the result and `applied` runs. False for no field or
// Cancel.
bool ShowPivotFieldOptions(orvanta::pivot::CPivotTableUI& ui, orvanta::pivot::CPivotField* field, CWnd* parent,
                           const std::function<void()>& applied);
// The table options of the attached, valid table; `applied` runs after OK while the table is
// still valid. False when there is no valid table or on Cancel.
bool ShowPivotTableOptions(orvanta::pivot::CPivotTableUI& ui, CWnd* parent, const std::function<void()>& applied);
