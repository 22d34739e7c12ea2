#include "support/qvtool/internal/FieldEditor.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/StdControls.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/Controls.h"

#include <algorithm>

namespace qvtool {

FieldEditor::Owner::~Owner() = default;
BOOL FieldEditor::Owner::OnFieldKey(UINT, BOOL) { return FALSE; }
CString FieldEditor::Owner::CompleteText(const CString&) { return CString(); }

struct FieldEditor::Window : public CEdit {
    explicit Window(FieldEditor* editor) : m_editor(editor) {}
    FieldEditor* m_editor;

    // The frame's accelerators must not take the field's keys (Delete, Ctrl+C, Home, ...):
    // key messages go to the field directly. Alt combinations still reach the menus, which
    // learn so that Alt was not pressed alone.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->hwnd != m_hWnd)
            return FALSE;
        switch (pMsg->message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            ::TranslateMessage(pMsg);
            ::DispatchMessageW(pMsg);
            return TRUE;
        default:
            return FALSE;
        }
    }

    // A character typed with the caret at the end may be completed: the completion's rest is
    // selected, so that typing on replaces it.
    void Complete()
    {
        int start = 0, end = 0;
        GetSel(start, end);
        const CString typed = m_editor->GetText();
        if (start != end || end != typed.GetLength() || typed.IsEmpty())
            return;
        const CString full = m_editor->m_pOwner->CompleteText(typed);
        if (full.GetLength() <= typed.GetLength() || full.Left(typed.GetLength()).CompareNoCase(typed.GetString()) != 0)
            return;
        m_editor->SetText(full, typed.GetLength(), -1);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_HASSETSEL;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                m_editor->Finish(true, 0);
                return 0;
            }
            if (wParam == VK_ESCAPE) {
                m_editor->Finish(false, 0);
                return 0;
            }
            if (wParam == VK_TAB) {
                m_editor->Finish(true, ::GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
                return 0;
            }
            if ((wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4) &&
                m_editor->m_pOwner->OnFieldKey(UINT(wParam), FALSE))
                return 0;
            break;
        case WM_SYSKEYDOWN:
            // The default handling still sees the key: Alt released after it opens no menu.
            if (wParam == VK_UP || wParam == VK_DOWN)
                m_editor->m_pOwner->OnFieldKey(UINT(wParam), TRUE);
            break;
        case WM_CHAR:
            // The keys above end the field; their characters would only beep.
            if (wParam == u'\r' || wParam == u'\n' || wParam == 0x1B || wParam == u'\t')
                return 0;
            if (wParam >= 0x20 && wParam != 0x7F) {
                const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
                Complete();
                return r;
            }
            break;
        case WM_KILLFOCUS:
            if (!m_editor->m_bFinishing) {
                LRESULT r = CEdit::WindowProc(message, wParam, lParam);
                m_editor->m_hwndBefore = nullptr; // the focus goes where the user sent it
                m_editor->Finish(m_editor->GetText() != m_editor->m_strInitial, 0);
                return r;
            }
            break;
        default:
            break;
        }
        return CEdit::WindowProc(message, wParam, lParam);
    }
};

FieldEditor::FieldEditor(Owner* pOwner) : m_pOwner(pOwner) {}

FieldEditor::~FieldEditor()
{
    if (m_pWnd && m_pWnd->m_hWnd != nullptr && ::IsWindow(m_pWnd->m_hWnd)) {
        m_bFinishing = true;
        m_pWnd->DestroyWindow();
    }
}

BOOL FieldEditor::Open(CXTPCommandBar* pBar, const CRect& rc, const CString& strText, CPoint ptClick, HFONT hFont)
{
    if (pBar == nullptr || pBar->m_hWnd == nullptr || rc.IsRectEmpty())
        return FALSE;
    if (m_pWnd && (m_pWnd->m_hWnd == nullptr || !::IsWindow(m_pWnd->m_hWnd) ||
                   ::GetParent(m_pWnd->m_hWnd) != pBar->m_hWnd)) {
        if (m_pWnd->m_hWnd != nullptr && ::IsWindow(m_pWnd->m_hWnd)) {
            m_bFinishing = true;
            m_pWnd->DestroyWindow();
            m_bFinishing = false;
        }
        m_pWnd.reset();
    }
    if (!m_pWnd) {
        m_pWnd = std::make_unique<Window>(this);
        if (!m_pWnd->Create(WS_CHILD | ES_AUTOHSCROLL | ES_LEFT, rc, pBar, 0xFFFF)) {
            m_pWnd.reset();
            return FALSE;
        }
    }
    if (hFont != nullptr)
        m_pWnd->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    m_strInitial = strText;
    m_pWnd->SetWindowText(strText.GetString());
    m_pWnd->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), FALSE);
    m_pWnd->ShowWindow(SW_SHOW);
    HWND focus = ::GetFocus();
    if (focus != m_pWnd->m_hWnd)
        m_hwndBefore = focus;
    m_pWnd->SetFocus();
    if (rc.PtInRect(ptClick)) {
        // The caret goes where the click was, as a click into an edit field puts it.
        const int x = ptClick.x - rc.left, y = ptClick.y - rc.top;
        m_pWnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        m_pWnd->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    } else {
        m_pWnd->SetSel(0, -1);
    }
    return TRUE;
}

BOOL FieldEditor::IsOpen() const
{
    return m_pWnd && m_pWnd->m_hWnd != nullptr && ::IsWindowVisible(m_pWnd->m_hWnd);
}

BOOL FieldEditor::HasFocus() const { return IsOpen() && ::GetFocus() == m_pWnd->m_hWnd; }

CString FieldEditor::GetText() const
{
    CString text;
    if (m_pWnd && m_pWnd->m_hWnd != nullptr)
        m_pWnd->GetWindowText(text);
    return text;
}

void FieldEditor::SetText(const CString& strText, int nStart, int nEnd)
{
    if (!IsOpen())
        return;
    m_pWnd->SetWindowText(strText.GetString());
    m_pWnd->SetSel(nStart, nEnd);
}

void FieldEditor::Move(const CRect& rc)
{
    if (!IsOpen())
        return;
    if (rc.IsRectEmpty()) {
        Close();
        return;
    }
    CRect now;
    m_pWnd->GetWindowRect(&now);
    ::MapWindowPoints(nullptr, ::GetParent(m_pWnd->m_hWnd), reinterpret_cast<POINT*>(&now), 2);
    if (now != rc)
        m_pWnd->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
}

void FieldEditor::Close()
{
    if (IsOpen())
        Finish(false, 0);
}

void FieldEditor::Leave()
{
    if (IsOpen())
        Finish(GetText() != m_strInitial, 0);
}

void FieldEditor::Finish(bool commit, int nStep)
{
    if (m_bFinishing || !IsOpen())
        return;
    m_bFinishing = true;
    const CString text = GetText();
    HWND back = m_hwndBefore;
    m_hwndBefore = nullptr;
    if (::GetFocus() == m_pWnd->m_hWnd) {
        if (back == nullptr || !::IsWindow(back))
            back = ::GetAncestor(m_pWnd->m_hWnd, GA_ROOT);
        ::SetFocus(back);
    }
    m_pWnd->ShowWindow(SW_HIDE);
    m_bFinishing = false;
    if (commit)
        m_pOwner->OnFieldCommit(text, nStep);
    else
        m_pOwner->OnFieldCancel();
}

void CloseFieldsOf(CXTPCommandBar* pBar, const CRect& rcKeep)
{
    if (pBar == nullptr || pBar->m_hWnd == nullptr)
        return;
    HWND focus = ::GetFocus();
    if (focus == nullptr || ::GetParent(focus) != pBar->m_hWnd)
        return;
    if (!rcKeep.IsRectEmpty()) {
        CRect field;
        ::GetWindowRect(focus, &field);
        ::MapWindowPoints(nullptr, pBar->m_hWnd, reinterpret_cast<POINT*>(&field), 2);
        CRect both;
        both.IntersectRect(&field, &rcKeep);
        if (both == field)
            return;
    }
    if (auto* field = dynamic_cast<FieldEditor::Window*>(CWnd::FromHandlePermanent(focus)))
        field->m_editor->Leave();
}

void MoveToNextField(CXTPControl* pFrom, int nStep)
{
    CXTPControls* controls = pFrom != nullptr ? pFrom->GetControls() : nullptr;
    if (controls == nullptr || nStep == 0)
        return;
    const int count = controls->GetCount();
    int index = -1;
    for (int i = 0; i < count; ++i)
        if (controls->GetAt(i) == pFrom)
            index = i;
    for (int i = index + nStep; index >= 0 && i >= 0 && i < count; i += nStep) {
        CXTPControl* next = controls->GetAt(i);
        if (next == nullptr || !next->IsVisible() || !next->GetEnabled() || next->GetRect().IsRectEmpty())
            continue;
        if (auto* edit = dynamic_cast<CXTPControlEdit*>(next); edit != nullptr && !edit->GetReadOnly()) {
            edit->OnClick(TRUE, CPoint(-1, -1));
            return;
        }
        if (auto* combo = dynamic_cast<CXTPControlComboBox*>(next); combo != nullptr && combo->OpenField())
            return;
    }
}

} // namespace qvtool
