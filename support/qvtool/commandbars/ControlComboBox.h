// Combo boxes of the command bars: a list of strings with item data, a selection and an edit
// text. Choosing an item or entering text executes the control (CBN_XTP_EXECUTE). The list
// drops from the arrow button; the field over the text takes typing.
// CXTPControlFontComboBox lists the installed font families; CXTPControlSizeComboBox lists the
// usual point sizes and reads its text as a size.
#pragma once

#include "support/qvtool/commandbars/Control.h"

#include <memory>
#include <vector>

namespace qvtool {
class FieldEditor;
void MoveToNextField(CXTPControl* pFrom, int nStep);
} // namespace qvtool

class CXTPControlComboBox : public CXTPControl {
    DECLARE_DYNCREATE(CXTPControlComboBox)
public:
    CXTPControlComboBox();
    ~CXTPControlComboBox() override;

    // The combo drops its list of items from its arrow button; its field takes typed text all
    // the same, which the program's handler accepts or refuses.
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
    // The user types text and presses Enter: an item equal to it (case ignored) is taken, with
    // auto-completion else the first one starting with it; other text is entered as typed.
    // FALSE for a disabled combo or a null text.
    BOOL TypeAndExecute(LPCTSTR lpszText);

    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;
    // On the arrow (or from the keyboard) the list drops; on the text the field opens with its
    // text selected. In the field Enter, Tab or leaving it after a change enters the text as
    // TypeAndExecute does and Escape restores it; Up and Down step through the list's texts,
    // F4 and Alt+Down drop the list, and with auto-completion a typed beginning is completed
    // from the list.
    void OnClick(BOOL bKeyboard, CPoint pt) override;

protected:
    BOOL IsValueControl() const override { return TRUE; }
    class FieldOwner;
    friend void qvtool::MoveToNextField(CXTPControl* pFrom, int nStep);
    // Where the field stands over the text, and where a click opens it (bar coordinates).
    CRect FieldPlace() const;
    CRect TextPlace() const;
    // The field opens over the text, all of it selected; FALSE when the bar has no window.
    BOOL OpenField();
    // Drops the list under the control. A field open at the time waits closed, and opens again
    // with what was typed when the list is dismissed.
    void DropDown();
    // The list shown and tracked; TRUE when the user chose from it.
    BOOL TrackList();
    // The texts the list offers, in order: the items, or else the captions of the drop-down
    // gallery's items (each once, labels left out).
    std::vector<CString> ListTexts() const;
    // The list's text equal to strText (case ignored), else with bPrefix the first one that
    // starts with it; empty for none.
    CString MatchInList(const CString& strText, BOOL bPrefix) const;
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
