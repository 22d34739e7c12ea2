#include "apps/qvcalc/datadlg/ValidationDropDown.h"

#include "apps/qvcalc/datadlg/ValidationList.h"
#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <algorithm>

// ---- the hot-tracking list ----

BOOL CSHotTrackListBox::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->hwnd == m_hWnd && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        cancel();
        return TRUE;
    }
    return CListBox::PreTranslateMessage(pMsg);
}

LRESULT CSHotTrackListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE: {
        const LRESULT hit = ::SendMessageW(m_hWnd, LB_ITEMFROMPOINT, 0, lParam);
        // The high word is set when the point lies below the last item.
        if (HIWORD(hit) == 0 && int(LOWORD(hit)) != GetCurSel()) {
            SetCurSel(int(LOWORD(hit)));
            ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
        break;
    }
    case WM_LBUTTONDOWN: {
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        choose();
        return result;
    }
    case WM_LBUTTONDBLCLK:
        choose();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            cancel();
            return 0;
        }
        if (wParam == VK_RETURN)
            choose();
        break;
    case WM_KILLFOCUS:
        cancel();
        break;
    default:
        break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

// ---- the validation list ----

void CSValidationListBox::choose()
{
    CSValidationListDropDown* owner = m_pDropDown;
    if (!owner || !m_hWnd)
        return;
    const int selected = GetCurSel();
    if (selected >= 0) {
        CString text;
        GetText(selected, text);
        std::u16string entry(text.GetString(), size_t(text.GetLength()));
        if (entry.size() > 4095)
            entry.resize(4095);
        CSGridView* view = owner->GetView();
        if (CSDoc* sheet = view ? view->GetActiveSheet() : nullptr)
            ChooseValidationEntry(*sheet, owner->GetCell().x, owner->GetCell().y, entry);
    }
    // Entering may have taken the list down already (the view moved on).
    if (m_hWnd && IsWindowVisible()) {
        ShowWindow(SW_HIDE);
        owner->ClearState(CSValidationListDropDown::StateOpen);
    }
}

void CSValidationListBox::cancel()
{
    if (m_hWnd && IsWindowVisible()) {
        ShowWindow(SW_HIDE);
        if (m_pDropDown)
            m_pDropDown->ClearState(CSValidationListDropDown::StateOpen);
    }
}

// ---- the drop-down button ----

CSValidationListDropDown::CSValidationListDropDown(CSGridView* view) : m_pView(view) { m_list.m_pDropDown = this; }

CSValidationListDropDown::~CSValidationListDropDown()
{
    if (m_list.m_hWnd)
        m_list.DestroyWindow();
    if (m_hWnd)
        DestroyWindow();
}

void CSValidationListDropDown::ShowForCell(const POINT* cell, const CSValidationRule* rule)
{
    m_pRule = rule;
    if (!rule || rule->type != CSVT_LIST || !rule->inCellList || !m_pView)
        return;
    CSDoc* sheet = m_pView->GetActiveSheet();
    HWND host = m_pView->GetHostWindow();
    if (!sheet || !host)
        return;
    m_cell = cell ? *cell : m_pView->GetActiveCell();
    const RECT area = m_pView->ExtendOverMergedCells(RECT{m_cell.x, m_cell.y, m_cell.x, m_cell.y});
    const RECT box = m_pView->RangeToClientRect(area, 0);
    m_buttonRect.left = box.right + 2;
    m_buttonRect.right = m_buttonRect.left + ::GetSystemMetrics(SM_CXHSCROLL);
    m_buttonRect.bottom = box.bottom;
    m_buttonRect.top = box.bottom - ::GetSystemMetrics(SM_CYHSCROLL);
    const RECT listRect{box.left, box.bottom + 1, box.right, box.bottom + 113};

    CWnd* parent = CWnd::FromHandle(host);
    if (!m_created) {
        if (!Create(u"", WS_CHILD, m_buttonRect, parent, IdButton) ||
            !m_list.Create(WS_CHILD | WS_BORDER | WS_VSCROLL, listRect, parent, IdList))
            return;
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        m_list.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT, 0, 0), 0);
        m_created = 1;
    }
    m_list.ResetContent();
    for (const std::u16string& entry : ValidationListEntries(*rule, *sheet))
        m_list.AddString(entry.c_str());
    ::SetWindowPos(m_hWnd, nullptr, m_buttonRect.left, m_buttonRect.top, m_buttonRect.right - m_buttonRect.left,
                   m_buttonRect.bottom - m_buttonRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(m_list.m_hWnd, nullptr, listRect.left, listRect.top, listRect.right - listRect.left,
                   listRect.bottom - listRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    m_state |= StateShown;
    ShowWindow(SW_SHOW);
}

void CSValidationListDropDown::Hide()
{
    if (!(m_state & StateShown))
        return;
    ClearState(StateShown);
    m_list.cancel();
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

void CSValidationListDropDown::OpenList()
{
    if (!m_list.m_hWnd)
        return;
    m_state |= StateOpen;
    m_list.ShowWindow(SW_SHOW);
    m_list.SetFocus();
}

void CSValidationListDropDown::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_state & StateShown) {
        RECT r{0, 0, m_buttonRect.right - m_buttonRect.left, m_buttonRect.bottom - m_buttonRect.top};
        ::DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLDOWN);
    }
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CSValidationListDropDown::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        // The button's own pressed look is not used.
        OpenList();
        return 0;
    }
    if (message == WM_PAINT) {
        Paint();
        return 0;
    }
    return CButton::WindowProc(message, wParam, lParam);
}
