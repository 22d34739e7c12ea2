/*
 * Fills the box from the program's font list, keeps it in step with the active view and sends a
 * chosen face back to that view. Each item's data holds its index in the font list, which links
 * the box's items to the fonts. A timer started at creation polls the dropped list and shows the
 * selected face in a tip window beside it; the tip is hidden when the list closes and destroyed
 * with the box.
 */
#include "apps/qvwrite/view/IPFontNameCombo.h"

#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/controls/TipWnd.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvshare/ui/EnumFont.h"

#include <algorithm>

namespace {

const CXEnumFont* ProgramFonts()
{
    auto* app = dynamic_cast<CWApp*>(AfxGetApp());
    return app ? app->GetFontList() : nullptr;
}

} // namespace

CWIPFontNameCombo::CWIPFontNameCombo() = default;

// Defined here because the unique_ptr needs the complete CQVTipWnd to delete it, and the header
// only declares that class.
CWIPFontNameCombo::~CWIPFontNameCombo() = default;

void CWIPFontNameCombo::FillList()
{
    ResetContent();
    const CXEnumFont* fonts = ProgramFonts();
    if (!fonts)
        return;
    for (int i = 0; i < fonts->GetCount(); ++i) {
        const CXFontItem* item = fonts->GetAt(i);
        if (!item)
            continue;
        const CString face = item->GetFaceName();
        if (face.IsEmpty() || FindStringExact(-1, face) != CB_ERR)
            continue;
        const int at = AddString(face);
        // List positions and font indices drift apart once a duplicate is skipped: with Arial,
        // ARIAL and Courier, Courier is the second item but carries index 2.
        if (at >= 0)
            SetItemData(at, DWORD_PTR(i));
    }
}

LRESULT CWIPFontNameCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const LRESULT result = CWIPComboBox::WindowProc(message, wParam, lParam);
        if (result == -1)
            return result;
        auto tip = std::make_unique<CQVTipWnd>();
        // A tip whose window cannot be made is dropped here, so m_pTip stays null and the box
        // works without tips.
        if (tip->Create(this))
            m_pTip = std::move(tip);
        SetTimer(TipTimer, TipDelayMs, nullptr);
        return result;
    }
    if (message == WM_TIMER && wParam == TipTimer) {
        ShowTip();
        return CWIPComboBox::WindowProc(message, wParam, lParam);
    }
    if (message == WM_DESTROY) {
        // The timer and the tip go before the base class handles the message, so no tick can reach
        // a tip that is gone.
        KillTimer(TipTimer);
        if (m_pTip && m_pTip->GetSafeHwnd())
            m_pTip->DestroyWindow();
        m_pTip.reset();
    }
    return CWIPComboBox::WindowProc(message, wParam, lParam);
}

BOOL CWIPFontNameCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        switch (HIWORD(wParam)) {
        case CBN_CLOSEUP:
            if (m_pTip && m_pTip->GetSafeHwnd())
                m_pTip->ShowWindow(SW_HIDE);
            // TRUE marks the notification as handled; a selection change is not among these cases
            // and goes on to the base class.
            return TRUE;
        case CBN_SETFOCUS:
        case CBN_KILLFOCUS:
            return TRUE;
        default:
            break;
        }
    }
    return CWIPComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

void CWIPFontNameCombo::ShowTip()
{
    if (!m_pTip || !m_pTip->GetSafeHwnd() || !GetDroppedState())
        return;
    const int sel = GetCurSel();
    if (sel < 0)
        return;
    CString text;
    GetLBText(sel, text);
    // The dropped list hangs below the box, starting with its first item.
    CRect box;
    GetWindowRect(&box);
    const int height = std::max(GetItemHeight(0), 1);
    // With the box's bottom at 120 and items 16 high, item 3 puts the tip at 168.
    m_pTip->ShowTips(CPoint(box.right + int(TipGap), box.bottom + sel * height), text);
}

CString CWIPFontNameCombo::GetTipText() const
{
    return m_pTip && m_pTip->GetSafeHwnd() && m_pTip->IsWindowVisible() ? m_pTip->GetText() : CString();
}

void CWIPFontNameCombo::OnUpdateControl()
{
    CWView* view = GetActiveWView();
    if (!view) {
        if (GetCurSel() >= 0)
            SetCurSel(-1);
        return;
    }
    const CXEnumFont* fonts = ProgramFonts();
    const int index = view->GetSelectionFontIndex();
    const CXFontItem* item = fonts && index >= 0 && index < fonts->GetCount() ? fonts->GetAt(index) : nullptr;
    const int found = item ? FindStringExact(-1, item->GetFaceName()) : CB_ERR;
    // While the user is in the box, its state is left alone so that an update cannot undo a choice
    // in progress.
    if (FocusInside())
        return;
    const int want = found == CB_ERR ? -1 : found;
    // SetCurSel sends no CBN_SELCHANGE, so following the view does not apply the font again.
    if (want != GetCurSel())
        SetCurSel(want);
}

void CWIPFontNameCombo::OnSelChange()
{
    CWView* view = GetActiveWView();
    if (!view)
        return;
    const int sel = GetCurSel();
    if (sel < 0) {
        view->ApplyFontName(nullptr);
        return;
    }
    const int index = int(GetItemData(sel));
    // Both sides are font list indices, not positions in the box.
    if (index == view->GetSelectionFontIndex())
        return;
    const CXEnumFont* fonts = ProgramFonts();
    const CXFontItem* item = fonts ? fonts->GetAt(index) : nullptr;
    if (item)
        view->ApplyFontName(item->GetFaceName().GetString());
}
