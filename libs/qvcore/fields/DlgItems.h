// Edit and combo-box controls of a dialog reached by their messages: GetDlgItem gives a plain
// window wrapper, which is no CEdit or CComboBox object.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"

namespace qvcore {

class DlgCombo {
public:
    explicit DlgCombo(HWND h) : m_h(h) {}
    explicit operator bool() const { return m_h != nullptr; }
    void ResetContent() const { ::SendMessageW(m_h, CB_RESETCONTENT, 0, 0); }
    int AddString(LPCWSTR s) const { return int(::SendMessageW(m_h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    int FindStringExact(int start, LPCWSTR s) const
    {
        return int(::SendMessageW(m_h, CB_FINDSTRINGEXACT, WPARAM(start), reinterpret_cast<LPARAM>(s)));
    }
    int SetCurSel(int i) const { return int(::SendMessageW(m_h, CB_SETCURSEL, WPARAM(i), 0)); }
    int GetCurSel() const { return int(::SendMessageW(m_h, CB_GETCURSEL, 0, 0)); }
    void GetLBText(int i, CString& out) const
    {
        const int n = int(::SendMessageW(m_h, CB_GETLBTEXTLEN, WPARAM(i), 0));
        out.Empty();
        if (n <= 0)
            return;
        ::SendMessageW(m_h, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(out.GetBuffer(n + 1)));
        out.ReleaseBuffer();
    }
    void SetWindowText(LPCWSTR s) const { ::SetWindowTextW(m_h, s); }

private:
    HWND m_h;
};

class DlgEdit {
public:
    explicit DlgEdit(HWND h) : m_h(h) {}
    explicit operator bool() const { return m_h != nullptr; }
    BOOL GetModify() const { return ::SendMessageW(m_h, EM_GETMODIFY, 0, 0) != 0; }
    void SetModify(BOOL on) const { ::SendMessageW(m_h, EM_SETMODIFY, WPARAM(on), 0); }
    void ReplaceSel(LPCWSTR s) const { ::SendMessageW(m_h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(s)); }
    void SetSel(int start, int end) const { ::SendMessageW(m_h, EM_SETSEL, WPARAM(start), LPARAM(end)); }
    void SetFocus() const { ::SetFocus(m_h); }
    void GetWindowText(CString& out) const
    {
        const int n = ::GetWindowTextLengthW(m_h);
        out.Empty();
        if (n <= 0)
            return;
        ::GetWindowTextW(m_h, out.GetBuffer(n + 1), n + 1);
        out.ReleaseBuffer();
    }
    void SetWindowText(LPCWSTR s) const { ::SetWindowTextW(m_h, s); }

private:
    HWND m_h;
};

inline DlgCombo ComboOf(const CWnd* dlg, int id) { return DlgCombo(::GetDlgItem(dlg->m_hWnd, id)); }
inline DlgEdit EditOf(const CWnd* dlg, int id) { return DlgEdit(::GetDlgItem(dlg->m_hWnd, id)); }

} // namespace qvcore
