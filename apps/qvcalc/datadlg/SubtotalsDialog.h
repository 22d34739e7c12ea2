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
    // Adds the item with a cleared check; items must come through here (the checks follow
    // the order of insertion, so the list must not sort).
    int AddString(LPCTSTR text);
    void ResetContent();
    // False for an item that has no check.
    bool GetCheck(int index) const;
    // Checks an unchecked item and redraws it; nobody is told.
    void SetCheck(int index);
    // Sets or clears an item's check and tells the parent when it changed.
    void SetCheck(int index, bool on);
    int GetCheckedCount() const { return m_checkedCount; }
    void RedrawItem(int index);
    // One item: background, flat check box, text and focus in the system colours; a disabled
    // control shows no item selected and every text grey.
    void DrawItem(LPDRAWITEMSTRUCT item);

protected:
    // A click in the check-box column and the space bar on the caret item toggle its check;
    // the parent then hears message 1074 (item, control id). The items are painted here.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Toggle(int index);
    void Paint();
    std::vector<bool> m_checks;
    int m_checkedCount = 0;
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
