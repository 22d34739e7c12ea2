// Combo boxes of the command bars: a list of strings with item data, a selection and an edit
// text. Choosing an item or entering text executes the control (CBN_XTP_EXECUTE).
// CXTPControlFontComboBox lists the installed font families; CXTPControlSizeComboBox lists the
// usual point sizes and reads its text as a size.
#pragma once

#include "support/qvtool/commandbars/Control.h"

#include <memory>
#include <vector>

namespace qvtool {
class FieldEditor;
}

class CXTPControlComboBox : public CXTPControl {
    DECLARE_DYNCREATE(CXTPControlComboBox)
public:
    CXTPControlComboBox();
    ~CXTPControlComboBox() override;

    // A drop-down list shows only list items; otherwise text may be typed.
    void SetDropDownListStyle(BOOL bDropDownList = TRUE) { m_bDropDownList = bDropDownList; }
    BOOL GetDropDownListStyle() const { return m_bDropDownList; }
    void EnableAutoComplete(BOOL bAutoComplete = TRUE) { m_bAutoComplete = bAutoComplete; }
    BOOL IsAutoCompleteEnabled() const { return m_bAutoComplete; }
    void SetDropDownWidth(int nWidth) { m_nDropDownWidth = nWidth; }
    int GetDropDownWidth() const { return m_nDropDownWidth; }
    void SetDropDownItemCount(int nCount) { m_nDropDownItemCount = nCount; }
    void SetEditHint(LPCTSTR lpszHint) { m_strEditHint = lpszHint ? lpszHint : u""; }

    // The item's index, or -1 (CB_ERR) for a null string.
    int AddString(LPCTSTR lpszString);
    int InsertString(int nIndex, LPCTSTR lpszString);
    int DeleteItem(int nIndex);
    void ResetContent();
    int GetCount() const { return int(m_items.size()); }
    // Empty for a bad index.
    CString GetLBText(int nIndex) const;
    void GetLBText(int nIndex, CString& rString) const { rString = GetLBText(nIndex); }
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwData);
    // -1 when no item is selected.
    int GetCurSel() const { return m_nCurSel; }
    // Selects the item (-1: none) and shows its text; -1 (CB_ERR) for a bad index.
    int SetCurSel(int nIndex);
    // The index of the item equal to the text (case-insensitive) from nIndexStart + 1; -1.
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    // The first item that starts with the text (case-insensitive); -1.
    int FindString(int nIndexStart, LPCTSTR lpszFind) const;
    // While the user types in the field: the text typed so far.
    CString GetEditText() const;
    // Ignored while the user types in the field.
    void SetEditText(const CString& strText);
    // The keyboard focus is in the control's edit field.
    BOOL HasFocus() const;

    // The user picks item nIndex: it is selected and the control executes.
    void SelectAndExecute(int nIndex);
    // The user types text and presses Enter: with auto-completion the first item starting
    // with it is taken; a drop-down list only accepts an item. FALSE when refused.
    BOOL TypeAndExecute(LPCTSTR lpszText);

    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;
    // On the arrow (or from the keyboard) the list opens; on the text of a combo that takes
    // typing, its field opens at the point: Enter, Tab or leaving it after a change enters the
    // text as TypeAndExecute does, Escape restores it.
    void OnClick(BOOL bKeyboard, CPoint pt) override;

protected:
    BOOL IsValueControl() const override { return TRUE; }
    class FieldOwner;
    // Where the field stands over the text (bar coordinates).
    CRect FieldPlace() const;
    std::unique_ptr<FieldOwner> m_pFieldOwner;
    std::unique_ptr<qvtool::FieldEditor> m_pField;
    struct Item {
        CString text;
        DWORD_PTR data = 0;
    };
    std::vector<Item> m_items;
    int m_nCurSel = -1;
    CString m_strEditText;
    CString m_strEditHint;
    BOOL m_bDropDownList = FALSE;
    BOOL m_bAutoComplete = FALSE;
    int m_nDropDownWidth = 0;
    int m_nDropDownItemCount = 12;
};

class CXTPControlFontComboBox : public CXTPControlComboBox {
    DECLARE_DYNCREATE(CXTPControlFontComboBox)
public:
    CXTPControlFontComboBox();
    // Fills the list with the installed families (each once, sorted); their number.
    int LoadFontFamilies();
};

class CXTPControlSizeComboBox : public CXTPControlComboBox {
    DECLARE_DYNCREATE(CXTPControlSizeComboBox)
public:
    CXTPControlSizeComboBox();
    // The text as a size in twips (points x 20); -1 when it is not a positive number.
    int GetTwipSize() const { return TwipSizeOf(m_strEditText); }
    // The same reading of any text, for a plain combo box used as a size box.
    static int TwipSizeOf(const CString& strText);
    void SetTwipSize(int nTwips);
};
