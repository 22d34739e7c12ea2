/*
 * Runs an editable zoom box whose list comes from names shared by the whole process. WindowProc
 * fills the list on creation and refreshes the text from the active view on WM_UPDATECONTROL. A
 * list choice is applied at once, typed text when the box loses the focus, and m_bSkipNextApply
 * holds back one such application. Return and Escape only move the focus and leave the rest to
 * OnKillFocus.
 */
#include "apps/qvwrite/frames/IPZoomCombo.h"
#include "apps/qvwrite/frames/ZoomCombo.h"
#include "apps/qvwrite/text/TextUtils.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvshare/shell/Shell.h"

#include <array>
#include <string>
#include <vector>

namespace {
struct ZoomNames {
    std::array<CString, CWIPZoomCombo::NameSlots> names;
    int living = 0;
};
ZoomNames& Shared()
{
    static ZoomNames shared;
    return shared;
}
constexpr int WindowTextLimit = 31;
} // namespace

BEGIN_MESSAGE_MAP(CWIPZoomCombo, CFlatComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, &CWIPZoomCombo::OnSelChange)
    ON_CONTROL_REFLECT(CBN_KILLFOCUS, &CWIPZoomCombo::OnKillFocus)
END_MESSAGE_MAP()

CWIPZoomCombo::CWIPZoomCombo()
{
    CString text;
    if (!text.LoadString(IdZoomNames))
        return;
    ZoomNames& shared = Shared();
    // Emptying all slots first keeps old names from showing up behind a shorter list.
    for (CString& n : shared.names)
        n.Empty();
    std::vector<std::u16string> items;
    SplitCommaList(LPCTSTR(text), items);
    // The last slot stays empty and ends the list.
    for (size_t i = 0; i < items.size() && i + 1 < size_t(NameSlots); ++i)
        shared.names[i] = items[i].substr(0, MaxNameLength).c_str();
    // Only a box that found its string is counted, and the destructor subtracts only counted ones,
    // so the count cannot fall below zero.
    ++shared.living;
    m_bCounted = true;
}

CWIPZoomCombo::~CWIPZoomCombo()
{
    if (m_bCounted && --Shared().living == 0)
        for (CString& n : Shared().names)
            n.Empty();
}

CString CWIPZoomCombo::NameForTesting(int i) { return i >= 0 && i < NameSlots ? Shared().names[size_t(i)] : CString(); }

int CWIPZoomCombo::LivingCountForTesting() { return Shared().living; }

LRESULT CWIPZoomCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const LRESULT result = CFlatComboBox::WindowProc(message, wParam, lParam);
        // After a failed creation there is no list to fill.
        if (result == -1)
            return result;
        SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
        for (const CString& n : Shared().names) {
            if (n.IsEmpty())
                break;
            AddString(n);
        }
        // This selects the fifth entry; with fewer entries the selection is cleared. Setting it
        // from code sends no CBN_SELCHANGE, so no zoom is applied.
        SetCurSel(4);
        m_bSkipNextApply = FALSE;
        return result;
    }
    if (message == WM_UPDATECONTROL && WM_UPDATECONTROL != 0) {
        OnUpdateControl();
        return 0;
    }
    return CFlatComboBox::WindowProc(message, wParam, lParam);
}

BOOL CWIPZoomCombo::PreTranslateMessage(MSG* pMsg)
{
    // The combo's edit field is a child window and receives the typed keys, so messages for
    // children count too.
    if (pMsg->message == WM_KEYDOWN && m_hWnd &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
        // The flag must be set before SetFocus, which triggers OnKillFocus before it returns.
        if (pMsg->wParam == VK_ESCAPE)
            m_bSkipNextApply = TRUE;
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            main->SetFocus();
        return TRUE;
    }
    return CFlatComboBox::PreTranslateMessage(pMsg);
}

void CWIPZoomCombo::OnSelChange()
{
    CString text;
    const int sel = GetCurSel();
    if (sel >= 0)
        GetLBText(sel, text);
    else
        GetWindowText(text);
    // The choice is applied right here, so the next loss of focus must not apply the text again.
    m_bSkipNextApply = TRUE;
    if (CWView* view = GetActiveWView())
        CWZoomCombo::SetViewZoomText(*view, text);
}

void CWIPZoomCombo::OnKillFocus()
{
    if (m_bSkipNextApply) {
        m_bSkipNextApply = FALSE;
        return;
    }
    CString text;
    GetWindowText(text);
    if (CWView* view = GetActiveWView())
        CWZoomCombo::SetViewZoomText(*view, text);
}

void CWIPZoomCombo::OnUpdateControl()
{
    CWView* view = GetActiveWView();
    if (view == nullptr) {
        if (GetCurSel() >= 0)
            SetCurSel(-1);
        return;
    }
    const CString text = view->GetZoomName();
    const HWND focus = ::GetFocus();
    // While the user is in the box, its text is left alone so that an update does not overwrite
    // typing.
    if (focus != nullptr && (focus == m_hWnd || ::IsChild(m_hWnd, focus)))
        return;
    if (text.IsEmpty()) {
        if (GetCurSel() < 0)
            SetWindowText(u"");
        else
            SetCurSel(-1);
        return;
    }
    CString current;
    GetWindowText(current);
    const CString shown = text.Left(WindowTextLimit);
    // Both sides are compared at 31 characters, so a longer zoom name does not cause a rewrite at
    // every update.
    if (current.Left(WindowTextLimit) != shown)
        SetWindowText(shown);
}
