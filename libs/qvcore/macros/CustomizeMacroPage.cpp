/*
 * Lets the user bind keys to global macros and drag macro buttons to tool bars. Opening the page
 * turns the macros into button controls of the page's category, and the list box keeps pointers to
 * these controls as item data. Assign, remove and reset first change the stored shortcuts, then
 * rebuild the macro part of the live shortcut table and refresh the key list. Macro records are
 * fetched and released around each use, and the selected macro is looked up by name each time,
 * because a list row and a macro position can differ.
 */
#include "libs/qvcore/macros/CustomizeMacroPage.h"

#include "libs/qvcore/files/PlacesBar.h"
#include "libs/qvcore/macros/MacroMenuMgr.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/CustomizeDropSource.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CQVCustomizeMacroPage, CXTPPropertyPage)

namespace {

LRESULT Send(HWND page, int id, UINT message, WPARAM w = 0, LPARAM l = 0)
{
    return ::SendMessageW(::GetDlgItem(page, id), message, w, l);
}

CString String(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

// The sheet must not be null, as its command bars are read for the category at once. The bars
// themselves may be null; the key field then gets no shortcut manager.
CQVCustomizeMacroPage::CQVCustomizeMacroPage(CXTPCustomizeSheet* pSheet)
    : CXTPPropertyPage(IDD), m_pSheet(pSheet),
      m_category(std::make_unique<XTP_COMMANDBARS_CATEGORYINFO>(String(23463), pSheet->GetCommandBars()))
{
    m_psp.dwFlags &= ~DWORD(PSP_HASHELP);
    if (CXTPCommandBars* bars = pSheet->GetCommandBars())
        m_keyAssign.SetShortcutManager(bars->GetShortcutManager());
}

CQVCustomizeMacroPage::~CQVCustomizeMacroPage() = default;

// The list box holds raw pointers to the controls that RemoveAll drops here, so whoever calls this
// must fill the list again afterwards, as OnInitDialog does.
void CQVCustomizeMacroPage::FillMacroCategoryInfo()
{
    CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();
    CMacroAccelData* data = nullptr;
    int count = 0;
    manager.GetMacroAccelData(data, count);
    // The commands are converted before the first one is read, because each control takes its id
    // from data[i].command. OnSelchangeMacros keeps the same order.
    manager.ConvertToActualIDCOMMANDS();
    m_category->pControls->RemoveAll();
    const CString tip = String(23460);
    for (int i = 0; i < count; ++i) {
        CXTPControl* control = m_category->pControls->Add(xtpControlButton, int(data[i].command));
        if (control == nullptr)
            continue;
        control->SetCaption(data[i].name);
        control->SetIconId(23162);
        control->SetDescription(tip + u" " + data[i].name);
        control->SetTooltip(tip + u" " + data[i].name);
    }
    manager.ReleaseMacroAccelData();
}

BOOL CQVCustomizeMacroPage::OnInitDialog()
{
    CXTPPropertyPage::OnInitDialog();
    // A control that is already subclassed is skipped, since attaching the same object to a window
    // twice is not allowed in MFC.
    if (HWND edit = ::GetDlgItem(m_hWnd, kNewKey); edit != nullptr && m_keyAssign.m_hWnd == nullptr)
        m_keyAssign.SubclassWindow(edit);
    if (HWND list = ::GetDlgItem(m_hWnd, kMacros); list != nullptr && m_macroList.m_hWnd == nullptr)
        m_macroList.SubclassWindow(list);
    m_macroList.SetCommandBars(m_pSheet->GetCommandBars());
    FillMacroCategoryInfo();
    // Rows as high as the bars draw a button.
    if (m_category->pControls->GetCount() > 0 && m_macroList.m_hWnd) {
        CClientDC dc(&m_macroList);
        const int height = m_category->pControls->GetAt(0)->GetSize(&dc).cy;
        if (height > 0)
            Send(m_hWnd, kMacros, LB_SETITEMHEIGHT, 0, height);
    }
    Send(m_hWnd, kMacros, LB_RESETCONTENT);
    for (int i = 0; i < m_category->pControls->GetCount(); ++i) {
        CXTPControl* control = m_category->pControls->GetAt(i);
        // The control is tied to the row that LB_ADDSTRING returns, not to i, so the pairing holds
        // even if the list box sorts its strings.
        const int item = int(Send(m_hWnd, kMacros, LB_ADDSTRING, 0, LPARAM(control->GetCaption().GetString())));
        Send(m_hWnd, kMacros, LB_SETITEMDATA, WPARAM(item), LPARAM(control));
    }
    ReloadList();
    return FALSE;
}

BOOL CQVCustomizeMacroPage::OnSetActive()
{
    ReloadList();
    return CXTPPropertyPage::OnSetActive();
}

// Keeps an existing selection when the page is shown again and picks the first macro only when
// there is none. The handler is called directly because LB_SETCURSEL sends no LBN_SELCHANGE.
void CQVCustomizeMacroPage::ReloadList()
{
    if (m_hWnd == nullptr)
        return;
    if (Send(m_hWnd, kMacros, LB_GETCOUNT) > 0 && Send(m_hWnd, kMacros, LB_GETCURSEL) < 0)
        Send(m_hWnd, kMacros, LB_SETCURSEL, 0);
    OnSelchangeMacros();
}

bool CQVCustomizeMacroPage::NewKey(ACCEL& key) const
{
    if (m_keyAssign.m_hWnd == nullptr)
        return false;
    // A pressed key wins over typed text. When neither gives a key the result is false, and
    // callers must not use the argument.
    if (m_keyAssign.IsKeyDefined()) {
        key = m_keyAssign.GetAccel();
        return true;
    }
    // Typed text such as "Ctrl+Shift+B" names a key as well.
    CString text;
    m_keyAssign.GetWindowText(text);
    return !text.IsEmpty() && qvtool::ParseShortcut(text, key);
}

void CQVCustomizeMacroPage::EnableControls()
{
    ACCEL unused{};
    // Assign needs both a key and a selected macro. Remove needs a selected row in the key list,
    // so it is disabled whenever that list has just been refilled.
    const bool key = NewKey(unused) && SelectedMacro() >= 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, kAssign), key);
    ::EnableWindow(::GetDlgItem(m_hWnd, kRemove), Send(m_hWnd, kCurrentKeys, LB_GETCURSEL) >= 0);
}

// For example, if the list was filled with Load, Save and Print and Load has gone since, the
// selected row 2 (Print) gives position 1. With equal names the first macro is taken.
int CQVCustomizeMacroPage::SelectedMacro() const
{
    const LRESULT sel = Send(m_hWnd, kMacros, LB_GETCURSEL);
    if (sel < 0)
        return -1;
    auto* control = reinterpret_cast<CXTPControl*>(Send(m_hWnd, kMacros, LB_GETITEMDATA, WPARAM(sel)));
    if (control == nullptr)
        return -1;
    // The macro by its name among all global macros now (exact); the list position when the
    // names no longer meet.
    CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();
    CMacroAccelData* data = nullptr;
    int count = 0;
    manager.GetMacroAccelData(data, count);
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i)
        if (data[i].name == control->GetCaption())
            found = i;
    manager.ReleaseMacroAccelData();
    return found >= 0 ? found : int(sel);
}

bool CQVCustomizeMacroPage::GetFrameAccelerator(std::vector<ACCEL>& table) const
{
    CXTPCommandBars* bars = m_pSheet->GetCommandBars();
    if (bars == nullptr || bars->GetShortcutManager() == nullptr)
        return false;
    // This is a copy: changes take effect only when the table is passed to UpdateAcellTable.
    table = bars->GetShortcutManager()->GetAccels();
    return true;
}

void CQVCustomizeMacroPage::ApplyMacroShortcuts()
{
    std::vector<ACCEL> table;
    if (!GetFrameAccelerator(table))
        return;
    // Macro entries are dropped by their command, not by their key, so bindings to outdated
    // command numbers go as well. A table of 10 entries with 3 for macros keeps 7, and 2 stored
    // shortcuts make it 9.
    table.erase(std::remove_if(table.begin(), table.end(),
                               [](const ACCEL& a) { return CMacroMenuMgr::IsMacroCommand(a.cmd); }),
                table.end());
    for (const ACCEL& a : GetDefaultMacroMenuMgr().MacroShortcutEntries())
        table.push_back(a);
    m_pSheet->GetCommandBars()->GetShortcutManager()->UpdateAcellTable(table.data(), int(table.size()));
}

// Shows the keys that the live table holds for the selected macro, not the stored ones, so the
// table must be rebuilt before this is called after a change.
void CQVCustomizeMacroPage::OnSelchangeMacros()
{
    Send(m_hWnd, kCurrentKeys, LB_RESETCONTENT);
    const int macro = SelectedMacro();
    std::vector<ACCEL> table;
    if (macro >= 0 && GetFrameAccelerator(table)) {
        CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();
        CMacroAccelData* data = nullptr;
        int count = 0;
        manager.GetMacroAccelData(data, count);
        manager.ConvertToActualIDCOMMANDS();
        // The row that SelectedMacro falls back on can lie past the end of the macros fetched now.
        if (macro < count)
            for (size_t i = 0; i < table.size(); ++i)
                if (table[i].cmd == data[macro].command) {
                    const CString text = CXTPShortcutManager::Format(table[i]);
                    const int item = int(Send(m_hWnd, kCurrentKeys, LB_ADDSTRING, 0, LPARAM(text.GetString())));
                    Send(m_hWnd, kCurrentKeys, LB_SETITEMDATA, WPARAM(item), LPARAM(i));
                }
        manager.ReleaseMacroAccelData();
    }
    EnableControls();
}

// Nothing is changed until the user has agreed to take over a key in use. The stored shortcuts are
// then updated first, the live table second and the page last.
void CQVCustomizeMacroPage::OnAssign()
{
    const int macro = SelectedMacro();
    ACCEL key{};
    if (macro < 0 || !NewKey(key))
        return;
    std::vector<ACCEL> table;
    if (!GetFrameAccelerator(table))
        return;
    // Key and modifier flags must both agree, so Ctrl+B does not clash with Ctrl+Shift+B.
    const auto same = [&](const ACCEL& a) { return a.fVirt == key.fVirt && a.key == key.key; };
    const bool used = std::any_of(table.begin(), table.end(), same);
    if (used && AfxMessageBox(9176, MB_ICONWARNING | MB_YESNO) != IDYES)
        return;
    CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();
    CMacroAccelData* data = nullptr;
    int count = 0;
    manager.GetMacroAccelData(data, count);
    // The key leaves whatever had it, so the new binding is the one that holds.
    for (int i = 0; i < count; ++i)
        if (data[i].key == key.key && data[i].fVirt == key.fVirt)
            manager.SetEntryAccelerator(i, 0, 0);
    // This has to follow the loop: if the macro already had this very key, the loop has just
    // cleared it.
    manager.SetEntryAccelerator(macro, key.fVirt, key.key);
    manager.ReleaseMacroAccelData();
    // The key is also taken from commands that are not macros. The shortened table must be written
    // back before ApplyMacroShortcuts, which reads the table in force again and removes only macro
    // entries itself.
    table.erase(std::remove_if(table.begin(), table.end(), same), table.end());
    m_pSheet->GetCommandBars()->GetShortcutManager()->UpdateAcellTable(table.data(), int(table.size()));
    ApplyMacroShortcuts();
    // Both the captured key and the text are cleared because NewKey accepts either; Assign is then
    // disabled by the refresh below.
    m_keyAssign.ResetKey();
    m_keyAssign.SetWindowText(u"");
    OnSelchangeMacros();
}

void CQVCustomizeMacroPage::OnRemove()
{
    const int macro = SelectedMacro();
    if (macro < 0 || Send(m_hWnd, kCurrentKeys, LB_GETCURSEL) < 0)
        return;
    std::vector<ACCEL> table;
    if (!GetFrameAccelerator(table))
        return;
    // The macro's stored shortcut goes too: removed here, it must not come back at the next start.
    CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();
    CMacroAccelData* data = nullptr;
    int count = 0;
    manager.GetMacroAccelData(data, count);
    // A zero key marks a macro without a shortcut, the same state that OnResetAll tests for. The
    // live table follows only through ApplyMacroShortcuts.
    manager.SetEntryAccelerator(macro, 0, 0);
    manager.ReleaseMacroAccelData();
    ApplyMacroShortcuts();
    OnSelchangeMacros();
}

// Shortcuts of other commands survive, because only stored macro entries are cleared and the
// rebuild leaves the rest of the table as it was.
void CQVCustomizeMacroPage::OnResetAll()
{
    if (AfxMessageBox(9175, MB_ICONWARNING | MB_YESNO) != IDYES)
        return;
    std::vector<ACCEL> table;
    if (!GetFrameAccelerator(table))
        return;
    CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();
    CMacroAccelData* data = nullptr;
    int count = 0;
    manager.GetMacroAccelData(data, count);
    for (int i = 0; i < count; ++i)
        if (data[i].key != 0)
            manager.SetEntryAccelerator(i, 0, 0);
    manager.ReleaseMacroAccelData();
    ApplyMacroShortcuts();
    OnSelchangeMacros();
}

// Notifications from the page's own controls end here even when their code is not handled, so the
// base class sees only commands from other ids.
BOOL CQVCustomizeMacroPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kMacros:
        if (HIWORD(wParam) == LBN_SELCHANGE)
            OnSelchangeMacros();
        return TRUE;
    case kCurrentKeys:
        if (HIWORD(wParam) == LBN_SELCHANGE)
            EnableControls();
        return TRUE;
    case kNewKey:
        if (HIWORD(wParam) == EN_CHANGE)
            EnableControls();
        return TRUE;
    case kAssign:
        OnAssign();
        return TRUE;
    case kRemove:
        OnRemove();
        return TRUE;
    case kResetAll:
        OnResetAll();
        return TRUE;
    default:
        return CXTPPropertyPage::OnCommand(wParam, lParam);
    }
}

void CQVCustomizeMacroPage::OnOK()
{
    ApplyMacroShortcuts();
    CXTPPropertyPage::OnOK();
}

// ---- CMacroListBox ----

BEGIN_MESSAGE_MAP(CQVCustomizeMacroPage::CMacroListBox, CListBox)
    ON_WM_LBUTTONDOWN()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CQVCustomizeMacroPage::CMacroListBox::PaintBackground(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    // Falls back on the global paint manager until SetCommandBars has supplied the bars.
    CXTPPaintManager* pm = m_pCommandBars ? m_pCommandBars->GetPaintManager() : XTPPaintManager();
    pDC->FillSolidRect(&client, pm->GetXtremeColor(XPCOLOR_TOOLBAR_FACE));
}

BOOL CQVCustomizeMacroPage::CMacroListBox::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    // Painting goes through a memory buffer, here and in OnPaint, so the cleared background does
    // not flicker on screen. TRUE tells Windows that no further erasing is needed.
    CMemDC buffered(pDC, &client);
    PaintBackground(&buffered);
    return TRUE;
}

void CQVCustomizeMacroPage::CMacroListBox::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CMemDC dc(&paint, &client);
    PaintBackground(&dc);
    const int selected = GetCurSel();
    for (int i = 0; i < GetCount(); ++i) {
        auto* control = reinterpret_cast<CXTPControl*>(GetItemData(i));
        CRect item;
        if (!control || SendMessage(LB_GETITEMRECT, WPARAM(i), LPARAM(&item)) == LB_ERR)
            continue;
        // Drawn where the row is, selected or not, and put back as it was.
        const CRect was = control->GetRect();
        // The control belongs to the category and is not a copy made for the list, so a row's
        // rectangle or highlight left in it would show up wherever else it is used.
        const int wasSelected = control->GetSelected();
        control->SetRect(item);
        control->OnSetSelected(i == selected);
        control->Draw(&dc);
        control->OnSetSelected(wasSelected);
        control->SetRect(was);
    }
}

void CQVCustomizeMacroPage::CMacroListBox::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pCommandBars)
        m_pCommandBars->SetDragControl(nullptr);
    // The low word is the nearest row and the high word is nonzero when the point is outside the
    // client area. The comparison with the count also catches an empty list. Such presses get the
    // standard handling.
    const LRESULT hit = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    const int item = LOWORD(hit);
    if (HIWORD(hit) != 0 || item >= GetCount()) {
        CListBox::OnLButtonDown(nFlags, point);
        return;
    }
    // The base handler is not called for a press on a row, so selection, focus and notification
    // are done by hand.
    SetCurSel(item);
    SetFocus();
    // SetCurSel does not notify the parent, so the page gets the message a list box would send,
    // which leads to OnSelchangeMacros. It is posted, so this handler goes on to the drag without
    // waiting for the refresh.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), LBN_SELCHANGE), LPARAM(m_hWnd));
    auto* control = reinterpret_cast<CXTPControl*>(GetItemData(item));
    if (control && m_pCommandBars)
        m_pCommandBars->GetDropSource()->DoDragDrop(control, TRUE);
}
