/*
 * Edits one field filter through a checklist in a modeless window that is hidden, not destroyed,
 * between uses. After Create and SetRules, Fill builds the items and records in m_ruleOfItem which
 * rule each one shows; OnOK reads the checks back through that map, changes the filter and posts
 * to the owner. Fill has to run again whenever the rules change, or the map no longer fits them.
 * WindowProc handles the all-values item, hides the window when it loses activation and passes new
 * sizes to Layout.
 */
#include "apps/qvcalc/pivot/PivotFilterDropDown.h"

#include "platform/mfc/CString.h"
#include "platform/user/WinUser.h"

#include <memory>

namespace {

RECT WindowRectIn(HWND h, HWND parent)
{
    // A null source window means screen coordinates; the rectangle is mapped as two points, its
    // corners.
    RECT r{};
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

CPivotFilterDropDown::CPivotFilterDropDown() = default;

CPivotFilterDropDown::~CPivotFilterDropDown()
{
    // The window goes here, while m_list and the overrides of this class still exist; after this
    // body both are gone.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CPivotFilterDropDown::Create(CWnd* parent, HWND owner)
{
    m_owner = owner;
    return CDialog::Create(CSIDD_PIVOT_FILTER, parent);
}

BOOL CPivotFilterDropDown::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(CSIDC_PIVOT_FILTER_LIST, this);
    RECT window{}, list{}, client{};
    GetWindowRect(&window);
    ::GetWindowRect(m_list.GetSafeHwnd(), &list);
    GetClientRect(&client);
    // The space the window needs beyond the list. Layout subtracts it again: a 200 wide window
    // with a 180 wide list gives 20, so at 260 the list gets 240.
    m_dx = (window.right - window.left) - (list.right - list.left);
    m_dy = (window.bottom - window.top) - (list.bottom - list.top);
    HWND ok = ::GetDlgItem(m_hWnd, IDOK), cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    if (ok && cancel) {
        const RECT o = WindowRectIn(ok, m_hWnd), c = WindowRectIn(cancel, m_hWnd);
        // Distance from the client area's bottom up to the top edge of OK. With a client height of
        // 300 and OK at 270 it is 30, and at height 400 Layout puts the buttons at 370.
        m_okBottom = client.bottom - o.top;
        m_gap = c.left - o.right;
        m_okLeft = o.left;
        m_okHeight = o.bottom - o.top;
        const int width = window.right - window.left;
        m_okRatio = width > 0 ? double(o.right - o.left) / width : 0;
    }
    return TRUE;
}

void CPivotFilterDropDown::Fill()
{
    if (!m_rules || m_rules->getFilter().empty() || !m_list.GetSafeHwnd())
        return;
    // While this is set, WindowProc does not treat checklist messages as the user's choice.
    m_filling = true;
    m_list.ResetContent();
    m_ruleOfItem.clear();
    CString all;
    all.LoadString(CSSTR_PIVOT_FILTER_ALL);
    m_list.AddString(all.IsEmpty() ? CString(u"(All)") : all);
    bool every = true;
    const auto& rules = m_rules->getFilter();
    for (size_t i = 0; i < rules.size(); ++i) {
        const auto& rule = rules[i];
        const std::u16string text = rule.value ? rule.value->toString().str() : std::u16string();
        if (text.empty())
            continue;
        const int item = m_list.AddString(text.c_str());
        m_list.SetCheck(item, rule.shown);
        every = every && rule.shown;
        // Rules "A", "" and "B" give items 1 and 2 and the map {0, 2}. This relies on AddString
        // appending; a sorting list would break the pairing.
        m_ruleOfItem.push_back(i);
    }
    m_list.SetCheck(0, every);
    m_filling = false;
}

void CPivotFilterDropDown::OnOK()
{
    if (m_rules) {
        std::vector<std::pair<const orvanta::pivot::CPivotValue*, bool>> values;
        const auto& rules = m_rules->getFilter();
        std::vector<bool> shown;
        // Starting from the present states lets rules without an item, those with empty text, keep
        // theirs.
        for (const auto& r : rules)
            shown.push_back(r.shown);
        for (size_t i = 0; i < m_ruleOfItem.size(); ++i)
            if (m_ruleOfItem[i] < shown.size())
                shown[m_ruleOfItem[i]] = m_list.GetCheck(int(i + 1));
        // The filter copies its values anew: they are taken from copies, not from itself.
        std::vector<std::unique_ptr<orvanta::pivot::CPivotValue>> copies;
        for (size_t i = 0; i < rules.size(); ++i) {
            copies.push_back(rules[i].value ? rules[i].value->clone() : nullptr);
            values.emplace_back(copies.back().get(), shown[i]);
        }
        m_rules->modifyFilter(values);
    }
    HWND owner = m_owner ? m_owner : ::GetParent(m_hWnd);
    // Posted, not sent: the owner handles it after this method has changed the filter and hidden
    // the window.
    if (owner)
        ::PostMessageW(owner, CSWM_PIVOT_FILTER_APPLY, 0, 0);
    ShowWindow(SW_HIDE);
}

// The filter stays as it was; changed checks remain in the list only until the next Fill.
void CPivotFilterDropDown::OnCancel() { ShowWindow(SW_HIDE); }

void CPivotFilterDropDown::Layout(int width, int height)
{
    // WM_SIZE can arrive before OnInitDialog has attached the list and taken the measurements.
    if (!m_list.GetSafeHwnd())
        return;
    RECT window{};
    GetWindowRect(&window);
    const int listWidth = (window.right - window.left) - m_dx, listHeight = (window.bottom - window.top) - m_dy;
    RECT list = WindowRectIn(m_list.GetSafeHwnd(), m_hWnd);
    ::MoveWindow(m_list.GetSafeHwnd(), list.left, list.top, std::max(0, listWidth), std::max(0, listHeight), TRUE);
    HWND ok = ::GetDlgItem(m_hWnd, IDOK), cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    if (!ok || !cancel)
        return;
    const int top = height - m_okBottom;
    const int buttonWidth = int(width * m_okRatio);
    ::MoveWindow(ok, m_okLeft, top, buttonWidth, m_okHeight, TRUE);
    ::MoveWindow(cancel, m_okLeft + buttonWidth + m_gap, top, buttonWidth, m_okHeight, TRUE);
}

LRESULT CPivotFilterDropDown::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CSWM_CHECKLIST_CHANGED && !m_filling) {
        // The all-values item, when it is the one chosen, sets every value's check.
        if (int(wParam) == 0 && m_list.GetCurSel() == 0) {
            const bool on = m_list.GetCheck(0);
            m_filling = true;
            for (int i = 1; i < m_list.GetCount(); ++i)
                m_list.SetCheck(i, on);
            m_filling = false;
        }
        return 0;
    }
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE && m_hWnd) {
        ShowWindow(SW_HIDE);
        return 0;
    }
    if (message == WM_SIZE) {
        // The base class handles the new size first; lParam then carries the client width and
        // height.
        const LRESULT r = CDialog::WindowProc(message, wParam, lParam);
        Layout(LOWORD(lParam), HIWORD(lParam));
        return r;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
