#include "apps/qvcalc/frame/SSplitterWnd.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <set>

namespace {

// The live splitters, for a relayout after the view settings changed.
std::set<CSSplitterWnd*>& Splitters()
{
    static std::set<CSSplitterWnd*> all;
    return all;
}

} // namespace

BEGIN_MESSAGE_MAP(CSSplitterWnd, CSplitterWnd)
    ON_MESSAGE(CSSheetTabs::kActivated, &CSSplitterWnd::OnSheetTabActivated)
    ON_MESSAGE(CSSheetTabCtrl::kWidthChanged, &CSSplitterWnd::OnSheetTabWidth)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSSplitterWnd::CSSplitterWnd() { Splitters().insert(this); }
CSSplitterWnd::~CSSplitterWnd() { Splitters().erase(this); }

void CSSplitterWnd::RelayoutAll()
{
    for (CSSplitterWnd* s : std::set<CSSplitterWnd*>(Splitters()))
        if (s->GetSafeHwnd())
            s->RecalcLayout();
}

void CSSplitterWnd::SetZoom(int percent)
{
    if (percent == m_zoomPercent || percent <= 0 || m_zoomPercent <= 0)
        return;
    int width = 0, minWidth = 0, height = 0, minHeight = 0;
    GetColumnInfo(0, width, minWidth);
    GetRowInfo(0, height, minHeight);
    SetColumnInfo(0, ::MulDiv(width, percent, m_zoomPercent), ::MulDiv(minWidth, percent, m_zoomPercent));
    SetRowInfo(0, ::MulDiv(height, percent, m_zoomPercent), ::MulDiv(minHeight, percent, m_zoomPercent));
    m_zoomPercent = percent;
    if (m_hWnd)
        RecalcLayout();
}

void CSSplitterWnd::ApplyViewSettings()
{
    const CSAppSettings& settings = CSAppSettings::Get();
    const bool tabs = settings.viewSheetTabs != 0;
    const bool hScroll = settings.viewHorizontalScrollBar != 0, vScroll = settings.viewVerticalScrollBar != 0;
    if (m_strip.GetSafeHwnd() && tabs != m_tabsShown) {
        m_strip.ShowWindow(tabs ? SW_SHOWNA : SW_HIDE);
        m_tabsShown = tabs;
    }
    const DWORD style = GetScrollStyle();
    if (hScroll != ((style & WS_HSCROLL) != 0)) {
        int columnWidth = 0, minimum = 0;
        GetColumnInfo(0, columnWidth, minimum);
        if (tabs == hScroll) {
            // The bar comes back: the strip takes its old share of the row.
            if (m_tabPortionDenominator > 0)
                m_stripWidth = ::MulDiv(columnWidth, m_tabPortionNumerator, m_tabPortionDenominator);
        } else if (columnWidth > 0) {
            m_tabPortionNumerator = m_stripWidth;
            m_tabPortionDenominator = columnWidth;
        }
    }
    const DWORD wanted = (hScroll ? DWORD(WS_HSCROLL) : 0) | (vScroll ? DWORD(WS_VSCROLL) : 0);
    if ((style & (WS_HSCROLL | WS_VSCROLL)) != wanted)
        SetScrollStyle(wanted);
}

void CSSplitterWnd::GetInsideRect(CRect& rect) const
{
    CSplitterWnd::GetInsideRect(rect);
    if (m_tabsShown && !(GetScrollStyle() & WS_HSCROLL))
        rect.bottom = std::max(rect.top, rect.bottom - LONG(::GetSystemMetrics(SM_CYHSCROLL)));
}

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
        m_tabsShown = true;
    }
    return CSplitterWnd::CreateScrollBarCtrl(dwStyle, nID);
}

void CSSplitterWnd::RecalcLayout()
{
    if (m_hWnd)
        ApplyViewSettings();
    CSplitterWnd::RecalcLayout();
    if (!m_strip.GetSafeHwnd())
        return;
    if (CSView* view = FirstView())
        if (CSWorkbook* wb = view->GetWorkbook(); wb && wb->GetTabs() != &m_strip.Tabs()) {
            wb->AttachTabs(&m_strip.Tabs());
            ::InvalidateRect(m_strip.GetSafeHwnd(), nullptr, TRUE);
        }
    if (!m_tabsShown)
        return;
    HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_HSCROLL_FIRST);
    if (!(GetScrollStyle() & WS_HSCROLL) || !bar) {
        // The strip alone along the bottom, as wide as the first column.
        CRect inside;
        GetInsideRect(inside);
        int columnWidth = 0, minimum = 0;
        GetColumnInfo(0, columnWidth, minimum);
        ::MoveWindow(m_strip.GetSafeHwnd(), inside.left, inside.bottom, std::max(0, columnWidth),
                     ::GetSystemMetrics(SM_CYHSCROLL), TRUE);
        return;
    }
    if (!::IsWindowVisible(bar))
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

LRESULT CSSplitterWnd::OnSheetTabWidth(WPARAM wParam, LPARAM)
{
    m_stripWidth = int(wParam);
    RecalcLayout();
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
