/*
 * Provides the find pane and the replace pane: a task panel of combos, check boxes and radio
 * buttons that drives the active sheet's search. Each action asks for the active grid anew, lets
 * FillFindData copy the controls into that grid's CCFindData, and then calls the sheet to find or
 * replace. The search position and the hit count live in that CCFindData, so they carry over from
 * one press to the next; a hit count of 0 marks a new search. The replace pane extends the base
 * pane with one more group and reuses its search, message and history steps. The last find text is
 * shared by both panes.
 */
#include "apps/qvcalc/datadlg/FindReplacePanes.h"

#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/SessionState.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "apps/qvcalc/views/TextBoxKeys.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"
#include "platform/win/WString.h"
#include "support/qvtool/commandbars/FrameWnd.h"
#include "support/qvcells/FindData.h"
#include "support/qvtool/XTPDefines.h"

#include <algorithm>
#include <iterator>

namespace {

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

HFONT GuiFont() { return HFONT(::GetStockObject(DEFAULT_GUI_FONT)); }

// Lives as long as the process; never stored.
std::u16string& LastFindText()
{
    // One string for both panes: what was typed in one is offered when the other is activated.
    static std::u16string text;
    return text;
}

// The buttons' ids in the order of the pane's array.
constexpr UINT kButtonIds[7] = {208, 209, 210, 211, 212, 217, 218};

// CB_SETEDITSEL: the whole text.
constexpr UINT kComboSetEditSel = 0x0142;

} // namespace

// ---- the combo's text box ----

LRESULT CSFndRlpEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Return searches instead of reaching the combo. The replace combo points to its pane as well,
    // so Return there also finds and replaces nothing.
    if (message == WM_CHAR && wParam == VK_RETURN) {
        if (m_pPane)
            m_pPane->FindNext();
        return 0;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

BOOL CSFndRlpEdit::PreTranslateMessage(MSG* pMsg)
{
    // The keys of a drop-down combo go to its inner edit window, so a message for a child is taken
    // as well as one for the combo itself.
    if (pMsg && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) && qvcalc::DeliverTextBoxEditingKey(pMsg))
        return TRUE;
    return CComboBox::PreTranslateMessage(pMsg);
}

// ---- the panel's buttons ----

CSPaneButton::CSPaneButton() : m_colour(::GetSysColor(COLOR_WINDOW)) { m_brush.CreateSolidBrush(m_colour); }
CSPaneButton::~CSPaneButton() = default;

void CSPaneButton::SetColour(COLORREF colour)
{
    m_colour = colour;
    // The brush object has to give up its old GDI brush before it can hold a new one.
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(colour);
}

LRESULT CSPaneButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // These are the parent's colour requests, reflected back to the button. The brush is a member
    // because the system still paints with it after this call has returned.
    if (message == WM_REFLECT_BASE + WM_CTLCOLORBTN || message == WM_REFLECT_BASE + WM_CTLCOLORSTATIC) {
        ::SetBkColor(HDC(wParam), m_colour);
        return LRESULT(m_brush.GetSafeHandle());
    }
    return CButton::WindowProc(message, wParam, lParam);
}

// ---- the pane ----

BEGIN_MESSAGE_MAP(CSFindReplaceBasePane, COrvantaPaneBase)
    ON_WM_SIZE()
    ON_MESSAGE(XTPWM_TASKPANEL_NOTIFY, &CSFindReplaceBasePane::OnTaskPanelNotify)
END_MESSAGE_MAP()

CSFindReplaceBasePane::CSFindReplaceBasePane() { m_findCombo.m_pPane = this; }

CSFindReplaceBasePane::~CSFindReplaceBasePane()
{
    // The panel is a child of the pane's window, so it is destroyed first, while both objects
    // still exist.
    if (m_panel.GetSafeHwnd() != nullptr)
        m_panel.DestroyWindow();
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CSFindReplaceBasePane::Create(CWnd* pParent, UINT nID)
{
    const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    if (!CWnd::CreateEx(0, cls, Res(10638), WS_CHILD, CRect(0, 0, 200, 400), pParent, nID))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    if (m_panel.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this, 0)) {
        // BuildPanel has to come first: InitControls fills and checks the controls it creates.
        BuildPanel();
        InitControls();
    }
    return TRUE;
}

CString CSFindReplaceBasePane::getName() { return COrvantaPaneBase::getName(); }

void CSFindReplaceBasePane::notify(CXTPMDIFrameWnd*, int code, void* param)
{
    OnPaneNotify(code, INT_PTR(param));
}

void CSFindReplaceBasePane::OnPaneNotify(int kind, INT_PTR value)
{
    if (kind == PaneNotifyTheme && m_panel.GetSafeHwnd())
        m_panel.SetTheme(XTPPaintTheme(value));
}

CSPaneButton& CSFindReplaceBasePane::Button(UINT id)
{
    const auto* at = std::find(std::begin(kButtonIds), std::end(kButtonIds), id);
    // An id that is not in kButtonIds yields the first button, so pass only ids from that list.
    return m_buttons[at == std::end(kButtonIds) ? 0 : at - std::begin(kButtonIds)];
}

bool CSFindReplaceBasePane::IsChecked(UINT id)
{
    CSPaneButton& b = Button(id);
    // A button without a window counts as unchecked, so FillFindData falls back to its defaults.
    return b.m_hWnd && b.GetCheck() == BST_CHECKED;
}

void CSFindReplaceBasePane::BuildPanel()
{
    // The panel can be built again: the groups are made anew, while controls that already have a
    // window are kept and just added to them.
    m_panel.GetGroups()->RemoveAll();
    const HFONT font = GuiFont();
    auto button = [&](UINT id, UINT text, DWORD style) -> HWND {
        CSPaneButton& b = Button(id);
        if (!b.m_hWnd) {
            b.Create(Res(text), WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 30, 15), &m_panel, id);
            b.SendMessage(WM_SETFONT, WPARAM(font), 0);
        }
        return b.m_hWnd;
    };

    CXTPTaskPanelGroup* find = m_panel.AddGroup(0);
    find->SetCaption(Res(10640));
    find->AddTextItem(Res(10639));
    if (!m_findCombo.m_hWnd) {
        m_findCombo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                           CRect(0, 0, 138, 30), &m_panel, IdFindCombo);
        m_findCombo.SendMessage(WM_SETFONT, WPARAM(font), 0);
    }
    find->AddControlItem(m_findCombo.m_hWnd);
    find->AddTextItem(Res(10706));
    if (!m_lookIn.m_hWnd) {
        m_lookIn.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 138, 30), &m_panel, IdLookIn);
        m_lookIn.SendMessage(WM_SETFONT, WPARAM(font), 0);
    }
    find->AddControlItem(m_lookIn.m_hWnd);
    find->AddTextItem(u"");
    find->AddLinkItem(IdFindNext)->SetCaption(Res(10637));

    CXTPTaskPanelGroup* options = m_panel.AddGroup(1);
    options->SetCaption(Res(19142));
    options->AddControlItem(button(IdOptionB, 10605, BS_AUTOCHECKBOX | WS_TABSTOP));
    options->AddControlItem(button(IdOptionA, 10662, BS_AUTOCHECKBOX | WS_TABSTOP));
    options->SetExpanded(FALSE);

    CXTPTaskPanelGroup* order = m_panel.AddGroup(2);
    order->SetCaption(Res(10631));
    // WS_GROUP starts a set of radio buttons that clear one another, and the first scope button
    // starts the next set. Order and scope stay independent as long as the buttons are created in
    // this sequence.
    order->AddControlItem(button(IdOrderFirst, 10603, BS_AUTORADIOBUTTON | WS_GROUP));
    order->AddControlItem(button(IdOrderBackward, 10607, BS_AUTORADIOBUTTON));
    order->AddControlItem(button(IdOrderForward, 10604, BS_AUTORADIOBUTTON));
    order->SetExpanded(FALSE);

    CXTPTaskPanelGroup* scope = m_panel.AddGroup(3);
    scope->SetCaption(Res(10687));
    scope->AddControlItem(button(IdSelectionOnly, 10606, BS_AUTORADIOBUTTON | WS_GROUP));
    scope->AddControlItem(button(IdWholeSheet, 10707, BS_AUTORADIOBUTTON));
    scope->SetExpanded(FALSE);

    // The buttons take the background of the find group's link.
    const COLORREF back = m_panel.GetPaintManager()->GetGroupColors(FALSE)->clrClient;
    // Runs after all buttons exist and covers the whole array, whichever group a button is in.
    for (CSPaneButton& b : m_buttons)
        b.SetColour(back);
    m_panel.Reposition();
}

void CSFindReplaceBasePane::InitControls()
{
    m_findCombo.ResetContent();
    for (const std::u16string& entry : GetFindHistory())
        m_findCombo.AddString(entry.c_str());
    m_lookIn.ResetContent();
    // The sequence matters: FillFindData takes the selected index 1 as a search in formulas.
    for (UINT id : {10115u, 10114u, 10117u})
        m_lookIn.AddString(Res(id));
    m_lookIn.SetCurSel(0);
    // Each button is set, not just the two defaults, so checks left from earlier use are cleared.
    for (UINT id : kButtonIds)
        if (Button(id).m_hWnd)
            Button(id).SetCheck(id == IdOrderFirst || id == IdWholeSheet ? BST_CHECKED : BST_UNCHECKED);
}

void CSFindReplaceBasePane::OnPaneActivated()
{
    if (m_findCombo.m_hWnd) {
        const std::u16string& last = LastFindText();
        if (!last.empty()) {
            // The text is selected as a whole, so typing replaces it at once.
            m_findCombo.SetWindowText(last.c_str());
            m_findCombo.SendMessage(kComboSetEditSel, 0, MAKELPARAM(0, -1));
        }
        m_findCombo.SetFocus();
    }
    if (CSSpreadView* grid = GetActiveGridView())
        grid->NewFindData(GetMode());
    // -1 is neither an order nor a scope, so the next FillFindData cannot take the settings for
    // unchanged.
    m_lastOrder = m_lastScope = -1;
}

void CSFindReplaceBasePane::OnPaneDeactivated()
{
    // Without a combo window the shared text is left alone rather than emptied.
    if (m_findCombo.m_hWnd)
        LastFindText() = TextOf(m_findCombo);
}

CSSpreadView* CSFindReplaceBasePane::GetActiveGridView() const
{
    // The pane sits in the main frame; a pane without one asks the application's main window.
    CSFrameData* data = m_hWnd ? CSFrameData::FromWindow(m_hWnd) : nullptr;
    if (!data)
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            data = CSFrameData::FromWindow(main->m_hWnd);
    return data ? data->GetActiveGrid() : nullptr;
}

std::u16string CSFindReplaceBasePane::TextOf(CComboBox& combo)
{
    CString text;
    if (combo.m_hWnd)
        combo.GetWindowText(text);
    // A combo without a window gives an empty string.
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

void CSFindReplaceBasePane::FillFindData(CCFindData& f)
{
    CSSpreadView* grid = GetActiveGridView();
    CSDoc* sheet = grid ? grid->GetActiveSheet() : nullptr;
    if (!sheet)
        return;
    f.m_find = TextOf(m_findCombo);
    DWORD options = 0;
    if (IsChecked(IdOptionA))
        options |= CCFindData::FD_WHOLECELL;
    if (IsChecked(IdOptionB))
        options |= CCFindData::FD_MATCHCASE;
    // Look in: shown values, formula texts, comments (which the cells' match test reads as
    // values).
    const int lookIn = m_lookIn.m_hWnd ? m_lookIn.GetCurSel() : 0;
    if (lookIn == 1)
        options |= CCFindData::FD_FORMULAS;
    // Order 2 sets no option of its own. It differs from 0 in where a new search begins: at the
    // active cell instead of the range's top left corner.
    const int order = IsChecked(IdOrderBackward) ? 1 : IsChecked(IdOrderForward) ? 2 : 0;
    if (order == 1)
        options |= CCFindData::FD_BACKWARD;
    f.m_options = options;
    // Set on each call, so Replace and ReplaceAll have to set their mode after calling this
    // method.
    f.m_mode = 0; // find only
    const int scope = IsChecked(IdSelectionOnly) ? 1 : 0;

    if (scope == 1) {
        // The bounding range of every selected range.
        RECT bound{CC_MAXCOL, CC_MAXROW, 0, 0};
        // The bounds start out reversed, so the first range replaces all four. B2:C4 and E1 give
        // B1:E4, which also takes in unselected cells such as D2.
        for (const CSRangeNodeView& node : grid->GetRangeList()) {
            const RECT r = grid->ExtendOverMergedCells(node.range);
            bound.left = std::min(bound.left, r.left), bound.top = std::min(bound.top, r.top);
            bound.right = std::max(bound.right, r.right), bound.bottom = std::max(bound.bottom, r.bottom);
        }
        // With no range the bounds would still be reversed; the active cell stands in as a range
        // of one cell.
        if (grid->GetRangeList().empty()) {
            const POINT a = grid->GetActiveCell();
            bound = RECT{a.x, a.y, a.x, a.y};
        }
        f.m_left = bound.left, f.m_top = bound.top, f.m_right = bound.right, f.m_bottom = bound.bottom;
    } else {
        int col = 0, row = 0;
        sheet->GetLastCell(col, row);
        f.m_left = 0, f.m_top = 0;
        // Keeps the range at one cell or more if the sheet reports a negative last cell.
        f.m_right = std::max(col, 0);
        f.m_bottom = std::max(row, 0);
    }

    // A new search sets its position and its start together. With hits counted and the same order
    // and scope, both are left as they are, and the search goes on from the last match.
    if (f.m_hits == 0) {
        if (order == 0) {
            f.m_curCol = f.m_left, f.m_curRow = f.m_top;
        } else {
            const POINT a = grid->GetActiveCell();
            f.m_curCol = a.x, f.m_curRow = a.y;
        }
        f.m_startCol = f.m_curCol, f.m_startRow = f.m_curRow;
    } else if (order != m_lastOrder || scope != m_lastScope) {
        // Another order or scope goes on from where the search stands, as a new search.
        f.m_startCol = f.m_curCol, f.m_startRow = f.m_curRow;
        f.m_hits = 0;
    }
    m_lastOrder = order;
    m_lastScope = scope;
}

void CSFindReplaceBasePane::ShowMatch(CSSpreadView& grid, const CCFindData& f)
{
    const POINT cell{f.m_curCol, f.m_curRow};
    // The whole searched range is selected again with the match as active cell. FillFindData takes
    // its scope from the selection, so selecting the match alone would shrink the next search to
    // that cell.
    if (IsChecked(IdSelectionOnly))
        grid.SelectRangeWithActive(RECT{f.m_left, f.m_top, f.m_right, f.m_bottom}, cell);
    else
        grid.SelectRangeWithActive(RECT{cell.x, cell.y, cell.x, cell.y}, cell);
    grid.ScrollCellIntoView(cell);
    grid.Invalidate(TRUE);
    grid.UpdateFormatControls(255);
}

void CSFindReplaceBasePane::ShowEndMessage(CCFindData& f)
{
    // The count tells a search that ran out after earlier hits from one that found nothing. It is
    // cleared after the choice, so the next press begins a new search.
    AfxMessageBox(f.m_hits > 0 ? 10045 : 10048, MB_OK | MB_ICONINFORMATION);
    f.m_hits = 0;
}

void CSFindReplaceBasePane::EnterComboHistory(CComboBox& combo, const std::u16string& text)
{
    if (combo.m_hWnd) {
        bool present = false;
        for (int i = 0, n = combo.GetCount(); i < n && !present; ++i) {
            CString entry;
            combo.GetLBText(i, entry);
            // Case is ignored here: with "total" in the list, "Total" is not added again.
            present = ::lstrcmpiW(entry.GetString(), text.c_str()) == 0;
        }
        if (!present) {
            // Inserting a list entry keeps the typed text.
            const CString typed = TextOf(combo).c_str();
            combo.InsertString(0, text.c_str());
            combo.SetWindowText(typed);
        }
    }
}

int CSFindReplaceBasePane::FindNext()
{
    CSSpreadView* grid = GetActiveGridView();
    CSDoc* sheet = grid ? grid->GetActiveSheet() : nullptr;
    if (!sheet)
        return -1;
    // A reference to the grid's own data: a copy would lose the position and the hit count between
    // presses.
    CCFindData& f = grid->GetFindData();
    FillFindData(f);
    const int result = sheet->FindNextMatch(f, true);
    if (result == Found || result == Stopped) {
        // Counting the hit is what makes the next FillFindData continue instead of starting over.
        ++f.m_hits;
        EnterComboHistory(m_findCombo, f.m_find);
        AddFindText(f.m_find);
        // Stopped is counted and remembered like Found, but the selection stays where it is.
        if (result == Found)
            ShowMatch(*grid, f);
        return result;
    }
    ShowEndMessage(f);
    return NotFound;
}

void CSFindReplaceBasePane::OnPanelItemClick(UINT id)
{
    if (id == IdFindNext)
        FindNext();
}

void CSFindReplaceBasePane::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // With SWP_NOMOVE the zero position is ignored and the panel just takes the new size. The test
    // above covers a size message that comes before the panel exists.
    if (m_panel.GetSafeHwnd() != nullptr)
        ::SetWindowPos(m_panel.GetSafeHwnd(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}

LRESULT CSFindReplaceBasePane::OnTaskPanelNotify(WPARAM wParam, LPARAM lParam)
{
    auto* item = reinterpret_cast<CXTPTaskPanelItem*>(lParam);
    // The item is read for a click only; for other notifications lParam is not touched.
    if (wParam == XTP_TPN_CLICK && item != nullptr)
        OnPanelItemClick(item->GetID());
    return 1;
}

const std::u16string& CSFindReplaceBasePane::GetLastFindText() { return LastFindText(); }

void CSFindReplaceBasePane::ResetForTesting() { LastFindText().clear(); }

// ---- the find pane ----

CString CSFindPane::getName() { return Res(10640); }

// ---- the replace pane ----

CString CSReplacePane::getName() { return Res(10682); }

void CSReplacePane::BuildPanel()
{
    m_replaceCombo.m_pPane = this;
    // The base has to run first, since it removes all groups; one added before it would be lost.
    CSFindReplaceBasePane::BuildPanel();
    CXTPTaskPanelGroup* replace = m_panel.AddGroup(4);
    replace->SetCaption(Res(10682));
    replace->AddTextItem(Res(10681));
    if (!m_replaceCombo.m_hWnd) {
        m_replaceCombo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(0, 0, 138, 30),
                              &m_panel, IdReplaceCombo);
        m_replaceCombo.SendMessage(WM_SETFONT, WPARAM(GuiFont()), 0);
    }
    replace->AddControlItem(m_replaceCombo.m_hWnd);
    replace->AddLinkItem(IdReplace)->SetCaption(Res(10682));
    replace->AddLinkItem(IdReplaceAll)->SetCaption(Res(10680));
    replace->AddTextItem(u"");
    m_panel.Reposition();
}

void CSReplacePane::InitControls()
{
    // Fills the base controls and sets their defaults before the replace history is loaded.
    CSFindReplaceBasePane::InitControls();
    m_replaceCombo.ResetContent();
    for (const std::u16string& entry : GetReplaceHistory())
        m_replaceCombo.AddString(entry.c_str());
}

void CSReplacePane::OnPanelItemClick(UINT id)
{
    if (id == IdReplace)
        Replace();
    else if (id == IdReplaceAll)
        ReplaceAll();
    else
        CSFindReplaceBasePane::OnPanelItemClick(id);
}

BOOL CSReplacePane::Replace()
{
    CSSpreadView* grid = GetActiveGridView();
    CSDoc* sheet = grid ? grid->GetActiveSheet() : nullptr;
    if (!sheet)
        return FALSE;
    CCFindData& f = grid->GetFindData();
    FillFindData(f);
    // Set after FillFindData, which resets the mode to 0.
    f.m_mode = 1;
    f.m_replace = TextOf(m_replaceCombo);
    // If the current cell already matches, it is replaced right away. Otherwise the search moves
    // to the next match and replaces that one in the same press.
    if (!sheet->FindInCell(f.m_curCol, f.m_curRow, f)) {
        const int result = sheet->FindNextMatch(f, true);
        if (result == Stopped)
            return FALSE;
        if (result != Found) {
            ShowEndMessage(f);
            return FALSE;
        }
    }
    if (!sheet->ReplaceCurrentCell(f))
        return FALSE;
    // The counted hit keeps the next press at the position found below instead of starting anew.
    ++f.m_hits;
    grid->Invalidate(TRUE);
    // Moves on to the match that the next press will replace, so the user sees it beforehand.
    const int result = sheet->FindNextMatch(f, false);
    if (result == Found) {
        EnterComboHistory(m_findCombo, f.m_find);
        EnterComboHistory(m_replaceCombo, f.m_replace);
        AddFindReplaceTexts(f.m_find, f.m_replace);
        ShowMatch(*grid, f);
    } else if (result == Stopped) {
        // A stopped search ends without a message, but the next press starts anew all the same.
        f.m_hits = 0;
    } else {
        ShowEndMessage(f);
    }
    // The answer stands for the replacement made above, whether or not another match follows.
    return TRUE;
}

BOOL CSReplacePane::ReplaceAll()
{
    CSSpreadView* grid = GetActiveGridView();
    CSDoc* sheet = grid ? grid->GetActiveSheet() : nullptr;
    if (!sheet)
        return FALSE;
    CCFindData& f = grid->GetFindData();
    FillFindData(f);
    // As in Replace, mode and text must follow FillFindData.
    f.m_mode = 2;
    f.m_replace = TextOf(m_replaceCombo);
    // Whether anything will be replaced: the sheet's pass answers only success.
    bool any = false;
    // Has to run before the replacement, which can remove the very matches it looks for. It ends
    // at the first match and skips rows without cells.
    for (int row = std::max(f.m_top, 0); row <= f.m_bottom && !any; ++row)
        if (sheet->HasCellsInRow(row))
            for (int col = std::max(f.m_left, 0); col <= f.m_right && !any; ++col)
                any = sheet->FindInCell(col, row, f);
    const int result = sheet->ReplaceAllMatches(f);
    // The next find or replace begins as a new search.
    f.m_hits = 0;
    grid->Invalidate(TRUE);
    // The combos and the histories take the texts only when something matched and the pass
    // succeeded.
    if (!any || result == 0)
        return FALSE;
    EnterComboHistory(m_findCombo, f.m_find);
    EnterComboHistory(m_replaceCombo, f.m_replace);
    AddFindReplaceTexts(f.m_find, f.m_replace);
    return TRUE;
}

// ---- the frame's panes ----

void CreateFindReplacePanes(CXTPMDIFrameWnd* frame, COrvantaPanesManager& panes)
{
    if (!frame || !frame->GetSafeHwnd())
        return;
    // A pane that was not created is never offered to the manager. One that fails either step is
    // deleted here; otherwise the manager has the pointer and nothing is kept in this function.
    auto add = [&](CSFindReplaceBasePane* pane, UINT id) {
        if (!pane->Create(frame, id) || !panes.addPane(pane))
            delete pane;
    };
    add(new CSFindPane, 126);
    add(new CSReplacePane, 127);
}
