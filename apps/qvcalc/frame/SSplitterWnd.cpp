#include "apps/qvcalc/frame/SSplitterWnd.h"

#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CSSplitterWnd, CSplitterWnd)
    ON_MESSAGE(CSSheetTabs::kActivated, &CSSplitterWnd::OnSheetTabActivated)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSSplitterWnd::CSSplitterWnd() = default;
CSSplitterWnd::~CSSplitterWnd() = default;

CSView* CSSplitterWnd::FirstView() const
{
    return m_hWnd ? dynamic_cast<CSView*>(GetPane(0, 0)) : nullptr;
}

BOOL CSSplitterWnd::CreateScrollBarCtrl(DWORD dwStyle, UINT nID)
{
    if (nID == AFX_IDW_HSCROLL_FIRST && !m_strip.GetSafeHwnd() && m_strip.Create(this)) {
        RECT frame{};
        if (HWND parent = ::GetParent(m_hWnd))
            ::GetClientRect(parent, &frame);
        m_stripWidth = (frame.right - frame.left) / 2;
    }
    return CSplitterWnd::CreateScrollBarCtrl(dwStyle, nID);
}

void CSSplitterWnd::RecalcLayout()
{
    CSplitterWnd::RecalcLayout();
    if (!m_strip.GetSafeHwnd())
        return;
    if (CSView* view = FirstView())
        if (CSWorkbook* wb = view->GetWorkbook(); wb && wb->GetTabs() != &m_strip.Tabs()) {
            wb->AttachTabs(&m_strip.Tabs());
            ::InvalidateRect(m_strip.GetSafeHwnd(), nullptr, TRUE);
        }
    HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_HSCROLL_FIRST);
    if (!bar || !::IsWindowVisible(bar))
        return;
    RECT r{};
    ::GetWindowRect(bar, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    const int rowWidth = r.right - r.left;
    // The scroll bar keeps at least five arrows' width, and so does the strip.
    const int arrow = ::GetSystemMetrics(SM_CXHSCROLL);
    const int width = std::clamp(m_stripWidth, 0, std::max(0, rowWidth - CSSheetTabs::MinTrackWidth(arrow)));
    const int left = r.left;
    ::MoveWindow(m_strip.GetSafeHwnd(), left, r.top, width, r.bottom - r.top, TRUE);
    ::MoveWindow(bar, left + width, r.top, std::max(0, rowWidth - width), r.bottom - r.top, TRUE);
}

LRESULT CSSplitterWnd::OnSheetTabActivated(WPARAM wParam, LPARAM)
{
    CSView* view = FirstView();
    CSWorkbook* wb = view ? view->GetWorkbook() : nullptr;
    if (!wb)
        return 1;
    const int sheet = wb->GetSheetForTab(int(wParam));
    if (sheet >= 0 && sheet != wb->GetActiveSheetIndex()) {
        wb->SetActiveSheet(sheet);
        view->SyncWithActiveSheet();
        ::InvalidateRect(view->GetSafeHwnd(), nullptr, TRUE);
    }
    return 1;
}

void CSSplitterWnd::OnDestroy()
{
    // The workbook outlives its windows: it must not keep this window's strip.
    if (CSView* view = FirstView())
        if (CSWorkbook* wb = view->GetWorkbook(); wb && wb->GetTabs() == &m_strip.Tabs())
            wb->AttachTabs(nullptr);
    CSplitterWnd::OnDestroy();
}
