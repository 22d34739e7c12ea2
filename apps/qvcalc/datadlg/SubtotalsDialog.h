// CSSubtotalsDlg: the column whose changes start a group, the function applied and the columns
// that get a subtotal. CSCheckBoxListCtrl: a list box whose items carry a check, reported to
// the parent with message 1074 at every change.
#pragma once

#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/StdControls.h"

#include <string>
#include <vector>

enum : int {
    CSIDD_SUBTOTALS = 11360,
    CSIDC_SUBTOTAL_NOACTION = 21000,
    CSIDC_SUBTOTAL_CHANGE = 21002,
    CSIDC_SUBTOTAL_FUNCTION = 21003,
    CSIDC_SUBTOTAL_REPLACE = 21004,
    CSIDC_SUBTOTAL_PAGEBREAK = 21005,
    CSIDC_SUBTOTAL_BELOW = 21006,
    CSIDC_SUBTOTAL_COLUMNS = 21011,
    CSWM_CHECKLIST_CHANGED = 1074,
    CSSTR_SUBTOTAL_FUNCTIONS = 10012,
};

class CSCheckBoxListCtrl : public CListBox {
public:
    ~CSCheckBoxListCtrl() override;
    bool GetCheck(int index) const;
    // Sets an item's check and tells the parent when it changed.
    void SetCheck(int index, bool on);

protected:
    // A click on an item and the space bar on the caret item toggle its check.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CSSubtotalsDlg : public CDialog {
public:
    explicit CSSubtotalsDlg(CWnd* parent = nullptr);
    ~CSSubtotalsDlg() override;

    // Set before showing: the heading cells' texts, left to right.
    const std::vector<std::u16string>* columnNames = nullptr;
    // Results.
    int changeColumn = -1;
    int functionIndex = -1;
    std::u16string functionName;
    BOOL summaryBelow = TRUE;
    BOOL replaceCurrent = TRUE;
    BOOL pageBreaks = FALSE;
    std::vector<bool> subtotalColumns;
    int checkedCount = 0;

    CSCheckBoxListCtrl& List() { return m_list; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Recount();
    CSCheckBoxListCtrl m_list;
};
