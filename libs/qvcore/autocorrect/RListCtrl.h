// The autocorrect page's list: two columns (replace text, replacement) kept sorted by the
// replace text, compared unit by unit as UTF-16 values, and searched by halving.
#pragma once

#include "platform/mfcui/AfxCmn.h"

class CRListCtrl : public CListCtrl {
public:
    // Cell texts are read with a buffer of this many units.
    static constexpr int kTextBuffer = 2001;

    void Init();
    int GetItemCount() const;
    bool IsIndexOK(int i) const { return i >= 0 && i < GetItemCount(); }
    // -1, 0 or 1 as the text sorts before, with or after row i's replace text; 0 for a bad row.
    int CmpItem(const CString& text, int i) const;
    // (x, y) with x == y: found at x; otherwise x is the row before which the text belongs.
    void BinFind(const CString& text, int lo, int hi, int& x, int& y) const;
    // The row of exactly this replace text; -1.
    int IndexOf(const CString& text) const;
    // Where a row of this text goes; 0 for an empty list, -1 for a null text.
    int GetInsertIndex(LPCTSTR text) const;
    // Adds the row at its sorted place; its index or -1.
    int AddListItem(const CString& replace, const CString& with, BOOL bSelect);
    BOOL DeleteListItem(int i);
    // Deletes the row at the selection mark; with bSelectNext selects the row that took its
    // place (or the new last row).
    BOOL DeleteSelectedItem(BOOL bSelectNext);
    void SelectListItem(int i);
    CString GetStrReplace(int i) const;
    CString GetStrWith(int i) const;

protected:
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CString CellText(int i, int column) const;
};
