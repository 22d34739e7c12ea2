// The insert cells, delete cells and clear dialogs: which way cells shift, and what a clear
// removes (a bit set).
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

enum : int {
    CSIDD_CLEAR = 11301,
    CSIDD_DELETE_CELLS = 11302,
    CSIDD_INSERT_CELLS = 11311,
    CSIDC_SHIFT_LEFT = 1079,
    CSIDC_SHIFT_RIGHT = 1081,
    CSIDC_SHIFT_UP = 1084,
    CSIDC_SHIFT_DOWN = 1085,
    CSIDC_CLEAR_ALL = 1091,
    CSIDC_CLEAR_1 = 1092,
    CSIDC_CLEAR_2 = 1093,
    CSIDC_CLEAR_3 = 1094,
    CSIDC_CLEAR_4 = 1095,
    CSIDC_CLEAR_8 = 1441,
};

// Insert (1 shifts right, 0 down) or delete (1 shifts left, 0 up).
class CSShiftCellsDialog : public CXHelpDialog {
public:
    CSShiftCellsDialog(bool deleting, CWnd* parent = nullptr);
    ~CSShiftCellsDialog() override;
    int shift = 0;
    // The views' direction prompt: FALSE when cancelled.
    static BOOL Ask(BOOL deleting, int& direction);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int m_sideways, m_vertical;
};

class CSInsertCellsDialog : public CSShiftCellsDialog {
public:
    explicit CSInsertCellsDialog(CWnd* parent = nullptr) : CSShiftCellsDialog(false, parent) {}
};

class CSDeleteCellsDialog : public CSShiftCellsDialog {
public:
    explicit CSDeleteCellsDialog(CWnd* parent = nullptr) : CSShiftCellsDialog(true, parent) {}
};

class CSClearDialog : public CXHelpDialog {
public:
    explicit CSClearDialog(CWnd* parent = nullptr);
    ~CSClearDialog() override;
    int what = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
