// CSSortDialog: the direction of a sort and up to three keys (a column of the range when rows
// are sorted, a row when columns are), each ascending or descending, in normal order or a
// custom list's, with the comparison option handed to the cell comparison.
#pragma once

#include "apps/qvcalc/model/sheet/DataTable.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

enum : UINT {
    CSIDD_SORT = 11307,
    CSIDC_SORT_DIRECTION = 1027,
    CSIDC_SORT_KEY1 = 1028, // key box; label +1, ascending +2, descending +3, order +4, option +5
    CSIDC_SORT_KEY2 = 1034,
    CSIDC_SORT_KEY3 = 1040,
    CSMSG_SORT_NO_KEY = 10044,
};

class CSSortDialog : public CXHelpDialog {
public:
    // lastColumn and lastRow: the sheet's limits.
    CSSortDialog(CWnd* parent, int lastColumn = 255, int lastRow = 65535);
    ~CSSortDialog() override;

    // Set before showing: the selection's first rectangle (ordered, widened over merged areas)
    // and the active cell.
    CSRange range;
    int activeColumn = 0;
    int activeRow = 0;
    // 1 sorts the rows (keys are columns), 0 the columns (keys are rows).
    int direction = 1;
    CSSortKey rowKeys[3];
    CSSortKey columnKeys[3];

    // The direction and the keys of that direction on OK; the range is filled in by the sheet.
    CSSortRecord GetSortRecord() const;
    // The direction a range sorts in when nothing else is chosen.
    static int DefaultDirection(const CSRange& range, int lastColumn, int lastRow);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillKeys();
    CSSortKey* Keys() { return direction ? columnKeys : rowKeys; }
    // The key a key box names (its selection, or its typed text matched to an entry); -1 none.
    int ReadKey(int box) const;

    int m_lastColumn, m_lastRow;
    int m_leftToRight = -1;
    int m_topToBottom = -1;
};
