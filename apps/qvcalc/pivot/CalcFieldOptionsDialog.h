// The options of a calculated data field: its calculation function, with the name the engine
// generates for it.
#pragma once

#include "support/qvpivot/PivotTable.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

enum : int {
    CSIDD_PIVOT_CALC_FIELD = 11363,
    CSIDC_PIVOT_CALC_NAME = 1000,
    CSIDC_PIVOT_CALC_FUNCTIONS = 1004,
    CSSTR_PIVOT_FUNCTIONS = 10012, // function names cut at "|"; codes 0-5 are offered
};

class CSPivotCalcFieldOptions : public CXHelpDialog {
public:
    CSPivotCalcFieldOptions(orvanta::pivot::CPivotCalcField& field, CWnd* parent = nullptr);
    ~CSPivotCalcFieldOptions() override;

    // After OK: the name (the field's, or the one generated for a newly chosen function) and
    // the function.
    orvanta::types::CString name;
    int function = 0;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    orvanta::pivot::CPivotCalcField& m_field;
};
