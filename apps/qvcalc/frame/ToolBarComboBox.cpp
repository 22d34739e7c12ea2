/*
 * Gives a toolbar combo box its font, its keys and its way back to the sheet. A choice from the
 * list arrives as a reflected notification and a typed entry as the Enter key; both run the
 * virtual Apply before the focus moves. Where the focus goes depends on GetOwnFrameData: a box
 * with its own frame data returns to that frame, any other to the main frame.
 */
#include "apps/qvcalc/frame/ToolBarComboBox.h"

#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/views/Edit.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvshare/shell/Shell.h"

namespace {

// The next visible, enabled tab stop among the window's siblings, from the first again after
// the last; null when there is none.
HWND NextTabItem(HWND from)
{
    HWND parent = ::GetParent(from);
    if (!parent)
        return nullptr;
    auto stop = [](HWND h) {
        const DWORD style = DWORD(::GetWindowLongW(h, GWL_STYLE));
        return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
    };
    for (HWND h = ::GetWindow(from, GW_HWNDNEXT); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (stop(h))
            return h;
    // Wraps round to the first sibling and stops at the starting window, which is therefore never
    // its own successor.
    for (HWND h = ::GetWindow(parent, GW_CHILD); h && h != from; h = ::GetWindow(h, GW_HWNDNEXT))
        if (stop(h))
            return h;
    return nullptr;
}

} // namespace

CSToolBarComboBox::CSToolBarComboBox() = default;
CSToolBarComboBox::~CSToolBarComboBox() = default;

BOOL CSToolBarComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CComboBox::Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The window may be made before this object sees its creation message.
    ::SendMessageW(m_hWnd, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return TRUE;
}

LRESULT CSToolBarComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const LRESULT r = CComboBox::WindowProc(message, wParam, lParam);
        // -1 means the creation was refused, so there is no window to give a font to.
        if (r != -1)
            ::SendMessageW(m_hWnd, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return r;
    }
    // The zero test keeps an unset WM_UPDATECONTROL from swallowing WM_NULL, which is message 0.
    if (WM_UPDATECONTROL != 0 && message == WM_UPDATECONTROL)
        return 0;
    return CComboBox::WindowProc(message, wParam, lParam);
}

BOOL CSToolBarComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELENDOK) {
        Apply();
        ReturnFocus();
        // TRUE marks the notification as handled, so the base class does not see it.
        return TRUE;
    }
    return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

void CSToolBarComboBox::ReturnFocus()
{
    CSFrameData* data = GetOwnFrameData();
    if (!data)
        data = GetSMainFrame();
    CFrameWnd* frame = data ? data->GetFrameWnd() : nullptr;
    if (!frame || !frame->GetSafeHwnd())
        return;
    // A cell being edited comes first, so that choosing from the box does not take the focus out
    // of the edit.
    if (data->GetEditMode() != CSEDIT_NONE)
        if (CSEdit* editor = data->GetActiveEditor(); editor && editor->m_hWnd) {
            ::SetFocus(editor->m_hWnd);
            return;
        }
    // A frame inside another program's window hands the focus to its sheet itself.
    if (GetOwnFrameData())
        if (CView* view = frame->GetActiveView(); view && view->GetSafeHwnd()) {
            ::SetFocus(view->m_hWnd);
            return;
        }
    ::SetFocus(frame->GetSafeHwnd());
}

BOOL CSToolBarComboBox::PreTranslateMessage(MSG* pMsg)
{
    // Keys pressed with Alt held are left to the base class.
    if (!pMsg || pMsg->message != WM_KEYDOWN || ::GetKeyState(VK_MENU) < 0)
        return CComboBox::PreTranslateMessage(pMsg);
    // The key may be meant for the box's inner edit window, so children count as the box itself.
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return CComboBox::PreTranslateMessage(pMsg);
    HWND main = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr;
    switch (pMsg->wParam) {
    case VK_TAB:
        if (HWND next = NextTabItem(m_hWnd))
            ::SetFocus(next);
        // Tab is consumed even when there is no other stop, and the focus then stays.
        return TRUE;
    case VK_RETURN:
        Apply();
        // A box of the main frame gives the focus to the main window directly, without looking for
        // an active cell editor.
        if (GetOwnFrameData())
            ReturnFocus();
        else if (main)
            ::SetFocus(main);
        return TRUE;
    case VK_ESCAPE:
        // The same way back as for Enter, but nothing is applied.
        if (GetOwnFrameData())
            ReturnFocus();
        else if (main)
            ::SetFocus(main);
        return TRUE;
    case VK_UP:
    case VK_DOWN:
        // With Ctrl held the arrows keep the combo box's own behaviour.
        if (::GetKeyState(VK_CONTROL) < 0)
            break;
        if (!GetDroppedState())
            ShowDropDown(TRUE);
        return TRUE;
    default:
        break;
    }
    return CComboBox::PreTranslateMessage(pMsg);
}
