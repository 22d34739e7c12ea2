/*
 * Handles the messages the derived boxes have in common and passes each to a virtual: creation to
 * FillList, the update message to OnUpdateControl and a reflected selection change to OnSelChange.
 */
#include "apps/qvwrite/view/IPCombo.h"

#include "platform/gdi/Gdi.h"
#include "support/qvshare/shell/Shell.h"

LRESULT CWIPComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const LRESULT result = CFlatComboBox::WindowProc(message, wParam, lParam);
        if (result == -1)
            return result;
        FillList();
        SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
        return result;
    }
    // The test against 0 keeps WM_NULL from passing as an update if the message number is 0.
    if (message == WM_UPDATECONTROL && WM_UPDATECONTROL != 0) {
        OnUpdateControl();
        return 0;
    }
    return CFlatComboBox::WindowProc(message, wParam, lParam);
}

BOOL CWIPComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        OnSelChange();
        return TRUE;
    }
    return CFlatComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

bool CWIPComboBox::FocusInside() const
{
    const HWND focus = ::GetFocus();
    return focus && m_hWnd && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
}
