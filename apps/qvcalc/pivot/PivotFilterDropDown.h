// The filter list of a pivot field: the field's values with a check each (checked values are
// kept), the all-values item first. OK writes the checks into the field's filter and posts
// message 0x8001 to the owner, which hands the filter to the table.
#pragma once

#include "apps/qvcalc/datadlg/SubtotalsDialog.h"
#include "support/qvpivot/Subtotals.h"

#include <vector>

enum : UINT {
    CSIDD_PIVOT_FILTER = 11357,
    CSIDC_PIVOT_FILTER_LIST = 1440,
    CSSTR_PIVOT_FILTER_ALL = 10608,
    CSWM_PIVOT_FILTER_APPLY = 0x8001, // WM_APP + 1
};

class CPivotFilterDropDown : public CDialog {
public:
    CPivotFilterDropDown();
    ~CPivotFilterDropDown() override;

    // The window (hidden) on the parent; the owner gets the OK message (the parent when null).
    BOOL Create(CWnd* parent, HWND owner = nullptr);
    // The filter the list edits (not owned); null: none.
    void SetRules(orvanta::pivot::CValueFilter* rules) { m_rules = rules; }
    orvanta::pivot::CValueFilter* GetRules() const { return m_rules; }
    // The list from the rules: nothing when there are none; values without text are left out.
    void Fill();
    CSCheckBoxListCtrl& List() { return m_list; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout(int width, int height);
    CSCheckBoxListCtrl m_list;
    orvanta::pivot::CValueFilter* m_rules = nullptr;
    std::vector<size_t> m_ruleOfItem; // item i + 1 shows rule m_ruleOfItem[i]
    HWND m_owner = nullptr;
    bool m_filling = false;
    // Measured when the dialog opens.
    int m_dx = 0, m_dy = 0, m_okBottom = 0, m_gap = 0, m_okLeft = 0, m_okHeight = 0;
    double m_okRatio = 0;
};
