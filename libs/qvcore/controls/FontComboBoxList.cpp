/*
 * Extends a combo box's drop-down list with a name tip and letter keys, both handled in WindowProc
 * before the base class sees the message. Mouse moves lead to ShowTip, which creates the tip
 * window on first need and places it level with the selected row; hiding the list hides the tip.
 */
#include "libs/qvcore/controls/FontComboBoxList.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvtool/commandbars/ControlComboBox.h"

IMPLEMENT_DYNCREATE(CQVXTPControlFontComboBoxList, CXTPControlComboBoxList)

CQVXTPControlFontComboBoxList::CQVXTPControlFontComboBoxList() = default;

CQVXTPControlFontComboBoxList::~CQVXTPControlFontComboBoxList()
{
    if (m_tip.GetSafeHwnd() != nullptr)
        m_tip.DestroyWindow();
}

void CQVXTPControlFontComboBoxList::ShowTip()
{
    CXTPControlComboBox* combo = GetComboBox();
    const int sel = combo ? combo->GetCurSel() : -1;
    if (sel < 0 || m_hWnd == nullptr)
        return;
    if (m_tip.GetSafeHwnd() == nullptr && !m_tip.Create(AfxGetMainWnd()))
        return;
    CRect rc;
    GetWindowRect(&rc);
    const int top = int(SendMessage(LB_GETTOPINDEX, 0, 0));
    const int height = int(SendMessage(LB_GETITEMHEIGHT, 0, 0));
    // With row 7 selected, row 5 at the top and rows 16 pixels high, the tip sits 32 pixels below
    // the list's top edge. A selection scrolled off above gives a negative offset, which the
    // maximum holds at that edge.
    const int y = std::max(int(rc.top), int(rc.top) + (sel - top) * height);
    m_tip.ShowTips(CPoint(rc.right, y), combo->GetLBText(sel));
}

LRESULT CQVXTPControlFontComboBoxList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        ShowTip();
        break;
    case WM_SHOWWINDOW:
        if (!wParam && m_tip.GetSafeHwnd() != nullptr)
            m_tip.ShowWindow(SW_HIDE);
        break;
    case WM_KEYDOWN:
    case WM_CHAR:
        if ((wParam >= 'A' && wParam <= 'Z') || (wParam >= 'a' && wParam <= 'z')) {
            const char16_t letter[2] = {char16_t(wParam), 0};
            // Starting from -1 searches the whole list from its first row; the prefix match
            // ignores case.
            const LRESULT found = SendMessage(LB_FINDSTRING, WPARAM(-1), LPARAM(letter));
            if (found >= 0)
                SendMessage(LB_SETCURSEL, WPARAM(found), 0);
            return 0; // consumed
        }
        break;
    default: break;
    }
    return CXTPControlComboBoxList::WindowProc(message, wParam, lParam);
}
