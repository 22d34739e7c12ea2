#include "platform/mfcui/StdControls.h"

#include <string>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {

BOOL createControl(CWnd* wnd, LPCWSTR cls, LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!AfxRegisterControlClasses())
        return FALSE;
    return wnd->CWnd::Create(cls, text, style, rect, parent, id);
}

LPARAM lp(LPCTSTR s) { return reinterpret_cast<LPARAM>(s); }

// The text of item nIndex through a length and a text message; empty for a bad index.
CString itemText(const CWnd* wnd, UINT lenMsg, UINT textMsg, int nIndex)
{
    LRESULT len = wnd->SendMessage(lenMsg, WPARAM(nIndex));
    if (len < 0)
        return CString();
    std::u16string buf(size_t(len) + 1, u'\0');
    if (wnd->SendMessage(textMsg, WPARAM(nIndex), reinterpret_cast<LPARAM>(buf.data())) < 0)
        return CString();
    buf.resize(size_t(len));
    return CString(buf.c_str());
}

} // namespace

// ---- CStatic ----

CStatic::CStatic() = default;
CStatic::~CStatic() = default;

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return createControl(this, u"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

// ---- CButton ----

CButton::CButton() = default;
CButton::~CButton() = default;

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return createControl(this, u"Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

int CButton::GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, WPARAM(nCheck)); }
UINT CButton::GetButtonStyle() const { return UINT(GetStyle() & 0xFFFF); }
UINT CButton::GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, WPARAM(bHighlight)); }

// ---- CEdit ----

CEdit::CEdit() = default;
CEdit::~CEdit() = default;

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return createControl(this, u"Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}

DWORD CEdit::GetSel() const { return DWORD(SendMessage(EM_GETSEL)); }

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD start = 0, end = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = int(start);
    nEndChar = int(end);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) { SendMessage(EM_SETSEL, WPARAM(nStartChar), nEndChar); }
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll)
{
    SetSel(int(SHORT(LOWORD(dwSelection))), int(SHORT(HIWORD(dwSelection))), bNoScroll);
}
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) { SendMessage(EM_REPLACESEL, WPARAM(bCanUndo), lp(lpszNewText)); }
void CEdit::LimitText(int nChars) { SendMessage(EM_LIMITTEXT, WPARAM(nChars)); }
void CEdit::SetLimitText(UINT nMax) { SendMessage(EM_SETLIMITTEXT, nMax); }
UINT CEdit::GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT)); }
BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(bReadOnly))); }
BOOL CEdit::GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
void CEdit::SetModify(BOOL bModified) { SendMessage(EM_SETMODIFY, WPARAM(bModified)); }

// ---- CListBox ----

CListBox::CListBox() = default;
CListBox::~CListBox() = default;

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return createControl(this, u"ListBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListBox::GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
int CListBox::SetSel(int nIndex, BOOL bSelect) { return int(SendMessage(LB_SETSEL, WPARAM(bSelect), LPARAM(nIndex))); }
int CListBox::GetSel(int nIndex) const { return int(SendMessage(LB_GETSEL, WPARAM(nIndex))); }
int CListBox::GetSelCount() const { return int(SendMessage(LB_GETSELCOUNT)); }
int CListBox::GetCaretIndex() const { return int(SendMessage(LB_GETCARETINDEX)); }
int CListBox::SetCaretIndex(int nIndex, BOOL) { return int(SendMessage(LB_SETCARETINDEX, WPARAM(nIndex))); }
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    const DWORD r = DWORD(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
    bOutside = HIWORD(r) != 0;
    return LOWORD(r);
}
int CListBox::GetCurSel() const { return m_hWnd ? int(SendMessage(LB_GETCURSEL)) : LB_ERR; }
int CListBox::SetCurSel(int nSelect) { return int(SendMessage(LB_SETCURSEL, WPARAM(nSelect))); }
int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const
{
    return m_hWnd ? int(SendMessage(LB_GETTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpszBuffer))) : LB_ERR;
}
void CListBox::GetText(int nIndex, CString& rString) const
{
    rString = itemText(this, LB_GETTEXTLEN, LB_GETTEXT, nIndex);
}
int CListBox::GetTextLen(int nIndex) const { return m_hWnd ? int(SendMessage(LB_GETTEXTLEN, WPARAM(nIndex))) : LB_ERR; }
int CListBox::AddString(LPCTSTR lpszItem) { return m_hWnd ? int(SendMessage(LB_ADDSTRING, 0, lp(lpszItem))) : LB_ERR; }
int CListBox::InsertString(int nIndex, LPCTSTR lpszItem)
{
    return m_hWnd ? int(SendMessage(LB_INSERTSTRING, WPARAM(nIndex), lp(lpszItem))) : LB_ERR;
}
int CListBox::DeleteString(UINT nIndex) { return m_hWnd ? int(SendMessage(LB_DELETESTRING, nIndex)) : LB_ERR; }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::FindString(int nStartAfter, LPCTSTR lpszItem) const
{
    return m_hWnd ? int(SendMessage(LB_FINDSTRING, WPARAM(nStartAfter), lp(lpszItem))) : LB_ERR;
}
int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    return m_hWnd ? int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(nIndexStart), lp(lpszFind))) : LB_ERR;
}
int CListBox::SelectString(int nStartAfter, LPCTSTR lpszItem)
{
    return m_hWnd ? int(SendMessage(LB_SELECTSTRING, WPARAM(nStartAfter), lp(lpszItem))) : LB_ERR;
}
DWORD_PTR CListBox::GetItemData(int nIndex) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(nIndex))); }
int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    return m_hWnd ? int(SendMessage(LB_SETITEMDATA, WPARAM(nIndex), LPARAM(dwItemData))) : LB_ERR;
}
void* CListBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CListBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }

// ---- CComboBox ----

CComboBox::CComboBox() = default;
CComboBox::~CComboBox() = default;

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return createControl(this, u"ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CComboBox::GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return m_hWnd ? int(SendMessage(CB_GETCURSEL)) : CB_ERR; }
int CComboBox::SetCurSel(int nSelect) { return int(SendMessage(CB_SETCURSEL, WPARAM(nSelect))); }
int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const
{
    return m_hWnd ? int(SendMessage(CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpszText))) : CB_ERR;
}
void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    rString = itemText(this, CB_GETLBTEXTLEN, CB_GETLBTEXT, nIndex);
}
int CComboBox::GetLBTextLen(int nIndex) const
{
    return m_hWnd ? int(SendMessage(CB_GETLBTEXTLEN, WPARAM(nIndex))) : CB_ERR;
}
int CComboBox::AddString(LPCTSTR lpszString)
{
    return m_hWnd ? int(SendMessage(CB_ADDSTRING, 0, lp(lpszString))) : CB_ERR;
}
int CComboBox::InsertString(int nIndex, LPCTSTR lpszString)
{
    return m_hWnd ? int(SendMessage(CB_INSERTSTRING, WPARAM(nIndex), lp(lpszString))) : CB_ERR;
}
int CComboBox::DeleteString(UINT nIndex) { return m_hWnd ? int(SendMessage(CB_DELETESTRING, nIndex)) : CB_ERR; }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const
{
    return m_hWnd ? int(SendMessage(CB_FINDSTRING, WPARAM(nStartAfter), lp(lpszString))) : CB_ERR;
}
int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    return m_hWnd ? int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(nIndexStart), lp(lpszFind))) : CB_ERR;
}
int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString)
{
    return m_hWnd ? int(SendMessage(CB_SELECTSTRING, WPARAM(nStartAfter), lp(lpszString))) : CB_ERR;
}
DWORD_PTR CComboBox::GetItemData(int nIndex) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(nIndex))); }
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    return m_hWnd ? int(SendMessage(CB_SETITEMDATA, WPARAM(nIndex), LPARAM(dwItemData))) : CB_ERR;
}
void* CComboBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CComboBox::SetItemDataPtr(int nIndex, void* pData)
{
    return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
}

int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight)
{
    return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(nIndex), LPARAM(cyItemHeight)));
}
int CComboBox::GetItemHeight(int nIndex) const { return int(SendMessage(CB_GETITEMHEIGHT, WPARAM(nIndex))); }
int CComboBox::SetDroppedWidth(UINT nWidth) { return int(SendMessage(CB_SETDROPPEDWIDTH, WPARAM(nWidth))); }
int CComboBox::GetDroppedWidth() const { return int(SendMessage(CB_GETDROPPEDWIDTH)); }
void CComboBox::ShowDropDown(BOOL bShowIt) { SendMessage(CB_SHOWDROPDOWN, WPARAM(bShowIt)); }
BOOL CComboBox::GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
