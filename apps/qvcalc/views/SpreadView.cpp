/*
 * Turns mouse, keyboard and command input into selection moves, cell entries and sheet operations,
 * and keeps the frame's controls and the other panes of a split window in step. Selection setters
 * pass through Selecting, which compares the state before and after, sends the new selection to
 * the other panes and refreshes the controls through UpdateFormatControls. While a formula waits
 * for an operand, m_pointing makes selection moves write references into the open entry. Panes
 * talk through the sheet's UpdateViews with a numbered hint that OnUpdate reads, and
 * PaneBroadcastGuard is set around those calls so that receivers do not answer.
 */
#include "apps/qvcalc/views/SpreadView.h"

#include "apps/qvcalc/datadlg/CellsDialogs.h"
#include "apps/qvcalc/datadlg/PasteSpecialDialog.h"

#include "apps/qvcalc/exchange/text/TextPaste.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/sheet/ActionNames.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/frame/SessionState.h"
#include "apps/qvcalc/frame/SheetSpelling.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/clipboard/ClipboardFormats.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/CellEdit.h"
#include "apps/qvcalc/views/CommentTool.h"
#include "apps/qvcalc/views/GridTools.h"
#include "apps/qvcalc/views/FillCommands.h"
#include "apps/qvcalc/views/SortCommands.h"
#include "apps/qvcalc/views/FormatDialogCommands.h"
#include "apps/qvcalc/views/GridDataCommands.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "apps/qvcalc/views/GridCommands.h"
#include "apps/qvcalc/views/InsertDeleteCommands.h"
#include "apps/qvcalc/views/NumberFormatCommands.h"
#include "apps/qvcalc/views/RangeNameCombo.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/ViewCommands.h"
#include "apps/qvcalc/views/ZoomCommands.h"
#include "libs/qvcore/panes/PaneBase.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/OlePasteSpecialDialog.h"
#include "platform/mfcui/Splitter.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/FindData.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"
#include "support/qvshare/dialogs/CommonDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT kMsgOneRangeOnly = 10068;
constexpr UINT kKeyApps = 0x5D; // VK_APPS
constexpr UINT kCmdPasteSpecial = 57639;
constexpr UINT kCmdSpelling = 37028;
constexpr UINT kCmdCheckSpelling = 42055;
constexpr DWORD kPasteEntryPasteAndLink = 0x200 | 0x1; // OLEUIPASTE_PASTE, OLEUIPASTE_LINKTYPE1

// The sheet of the view a paste handler is given.
CSSpreadView* SpreadOf(CCmdTarget* target)
{
    auto* host = dynamic_cast<CSView*>(target);
    return host ? host->GetSpreadView() : nullptr;
}

// The sheet a paste was asked for, else the one the view shows.
CSDoc* PasteSheet(CSClipboardFormats& formats, CCmdTarget* target)
{
    if (CSDoc* sheet = formats.GetTargetSheet())
        return sheet;
    CSSpreadView* view = SpreadOf(target);
    return view ? view->GetActiveSheet() : nullptr;
}

bool PasteTextHandler(CSClipboardFormats& formats, CCmdTarget* target, WORD format)
{
    CSDoc* sheet = PasteSheet(formats, target);
    if (!sheet)
        return false;
    const int* t = formats.GetTarget();
    return PasteClipboardText(*sheet, format, t[0], t[1]);
}

} // namespace

// UpdateFormatControls dereferences m_cellFormat without a null test, so the object is made here
// and has to exist for the view's whole life.
CSSpreadView::CSSpreadView() : m_cellFormat(std::make_unique<CSFormat>()) {}
CSSpreadView::~CSSpreadView() = default;

// The frame data is looked up through the host window on each call. It is null without a window
// and can be null with one, so callers test it every time.
CSFrameData* CSSpreadView::GetFrameData() const
{
    HWND host = GetHostWindow();
    return host ? CSFrameData::FromWindow(host) : nullptr;
}

int CSSpreadView::GetFrameEditMode() const
{
    const CSFrameData* data = GetFrameData();
    return data ? data->GetEditMode() : 0;
}

// ---- pointing ----

void CSSpreadView::SetEditMode(int mode, bool redrawPanes)
{
    // Setting the mode already in force does nothing, so a pane that is told twice does not erase
    // and repaint twice.
    if (mode == m_pointing)
        return;
    // The other panes point too (or stop), without telling the panes again.
    if (CSDoc* sheet = GetActiveSheet(); sheet && redrawPanes && PaneSplitter()) {
        // The guard's old value is put back rather than 0, so a broadcast already under way stays
        // guarded when this one ends.
        int& guard = sheet->PaneBroadcastGuard();
        const int was = guard;
        guard = 1;
        // Hint 15 carries the mode by address; OnUpdate in the other pane reads it and calls
        // SetEditMode with redrawPanes false. The pointer is to a parameter, so a receiver must
        // not keep it.
        sheet->UpdateViews(dynamic_cast<CView*>(CWnd::FromHandlePermanent(GetHostWindow())), 15, &mode);
        guard = was;
    }
    if (GetHostWindow())
        EraseObjectFeedback();
    // The anchor is taken only on the step from 0. Going from mode 1 to 2 keeps the first one, so
    // that leaving still returns to the cell where pointing began.
    if (mode != 0 && m_pointing == 0)
        m_pointAnchor = GetActiveCell();
    const int old = m_pointing;
    m_pointing = mode;
    // Leaving drops the picked range and selects the anchor again: pointing begun in column 2, row
    // 4 ends with the range {2, 4, 2, 4}, whatever was picked in between. m_pointing is already 0
    // here, so code reached from the selection change sees the mode as ended.
    if (mode == 0 && old != 0) {
        const POINT a = m_pointAnchor;
        SelectRangeWithActive(RECT{a.x, a.y, a.x, a.y}, a);
    }
    Invalidate(TRUE);
}

std::u16string CSSpreadView::ReferenceText(const RECT& range) const
{
    const RECT r = Normalize(range);
    auto cell = [](int col, int row) {
        const std::string digits = std::to_string(row + 1);
        return ColumnLetters(col) + std::u16string(digits.begin(), digits.end());
    };
    bool single = r.left == r.right && r.top == r.bottom;
    // A range that is exactly one merged cell reads as a single cell. The merge numbers count the
    // columns and rows beyond the first: columns 1 to 2 and rows 1 to 3 match a top-left cell with
    // 1 and 2.
    if (!single)
        if (const CSDoc* sheet = GetActiveSheet())
            if (const CSCell* c = sheet->FindCell(WORD(r.top), BYTE(r.left)))
                single = c->GetMergeColumns() == r.right - r.left && c->GetMergeRows() == r.bottom - r.top &&
                         (c->GetMergeColumns() > 0 || c->GetMergeRows() > 0);
    if (single)
        return cell(r.left, r.top);
    // UpdateFormatControls searches the result for the two dots to tell a range from a single
    // cell, so this separator cannot change alone.
    return cell(r.left, r.top) + u".." + cell(r.right, r.bottom);
}

void CSSpreadView::InsertSelectionReference()
{
    if (m_ranges.empty())
        return;
    CSFrameData* data = GetFrameData();
    if (!data)
        return;
    const std::u16string text = ReferenceText(m_ranges.back().range);
    if (m_pointing == 1) {
        CSEdit* editor = data->GetActiveEditor();
        CSCellEdit* cell = data->GetCellEdit();
        // An active cell editor without a visible window is no place to show the reference, so the
        // formula bar's editor gets it.
        if (editor == cell && !(cell->m_hWnd && cell->IsWindowVisible()))
            editor = data->GetFormulaEdit();
        if (editor && editor->m_hWnd)
            editor->InsertReference(text);
        data->SyncEditors();
    } else if (m_pointing == 2) {
        data->SetReferenceText(text);
    }
}

// Callers copy the last range and the active cell, let the base class handle the input and then
// pass the copies here. The comparison tells a real move from an input that changed nothing, which
// would otherwise write the same reference again.
void CSSpreadView::AfterSelectionMove(const RECT& before, POINT activeBefore)
{
    if (m_ranges.empty())
        return;
    if (m_pointing == 0) {
        // A dialog shrunk for picking takes the selection's reference.
        CSFrameData* data = GetFrameData();
        const RECT now = m_ranges.back().range;
        // Only the range is compared here: moving the active cell inside an unchanged range leaves
        // the dialog's reference alone.
        if (data && data->GetRangePickWindow() && !EqualRect(&now, &before))
            data->SetReferenceText(ReferenceText(now));
        return;
    }
    const RECT now = m_ranges.back().range;
    if (!EqualRect(&now, &before) || GetActiveCell().x != activeBefore.x || GetActiveCell().y != activeBefore.y)
        InsertSelectionReference();
}

// ---- cell entry ----

std::u16string CSSpreadView::GetActiveCellEditText() const
{
    const CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return {};
    int kind = 0;
    std::u16string text = sheet->GetCellEditText(GetActiveCell().x, GetActiveCell().y, kind);
    if (text.size() > size_t(CSEdit::kMaxText))
        text.resize(size_t(CSEdit::kMaxText));
    return text;
}

void CSSpreadView::ResetTools()
{
    if (m_pCapture && m_pCapture != m_pPanTool.get())
        m_pCapture->Cancel();
    m_pCapture = nullptr;
    m_bPanMode = false;
    if (m_nScrollTimer) {
        KillTimer(m_nScrollTimer);
        m_nScrollTimer = 0;
    }
}

// Meant as a pair: parking stops a running gesture and narrows the marks to the edited cell's
// range, unparking lifts that and repaints. m_parked makes an unpark without a park before it do
// nothing.
void CSSpreadView::ParkTools(const CSCellEdit& editor, BOOL park)
{
    const RECT range = editor.GetCellRange();
    if (park) {
        // A drag or resize cannot go on under the editor (a comment being edited ends on its
        // own terms).
        if (m_pCapture && m_pCapture != m_pPanTool.get() &&
            m_pCapture != static_cast<CSGridTool*>(GetCommentTool())) {
            m_pCapture->Cancel();
            m_pCapture = nullptr;
            // The timer is left running in pan mode, because the pan tool is also spared the
            // cancel above.
            if (m_nScrollTimer && !m_bPanMode) {
                KillTimer(m_nScrollTimer);
                m_nScrollTimer = 0;
            }
        }
        m_parked = true;
        SetMarksOnly(&range);
        return;
    }
    if (!m_parked)
        return;
    m_parked = false;
    SetMarksOnly(nullptr);
    if (range.left >= 0) {
        InvalidateRangeWithOverflow(range);
        // The cell can be shown in more than one pane, so it is repainted in each, with a margin
        // of 3 pixels around it.
        for (WORD pane : Panes()) {
            RECT r = RangeToClientRect(range, pane);
            InflateRect(&r, 3, 3);
            InvalidateRect(&r, TRUE);
        }
    }
    if (HWND host = GetHostWindow(); host && ::GetFocus() != host)
        ShowSelectionFocus(false);
}

void CSSpreadView::RefreshToolFeedback()
{
    InvalidateSelection();
    if (HWND host = GetHostWindow())
        ShowSelectionFocus(::GetFocus() == host);
}

void CSSpreadView::OnChar(UINT ch, UINT, UINT)
{
    CSFrameData* data = GetFrameData();
    if (!data || !GetActiveSheet())
        return;
    const char16_t c = char16_t(ch);
    // Control characters such as carriage return (0x0D) and escape (0x1B) must not start an entry
    // or add to one. Backspace (0x08) is let through because each branch below has a use for it.
    if (c != u'\b' && c < 0x20)
        return;
    if (m_pointing == 1) {
        // Pointing has to end first: SetEditMode selects the edited cell again, and only then does
        // the editor go on with the typed character. Backspace resumes it without adding text.
        SetEditMode(0);
        if (CSEdit* editor = data->GetActiveEditor())
            editor->ResumeAfterPointing(c == u'\b' ? std::u16string() : std::u16string(1, c));
        return;
    }
    // With an entry open, a character that reached the grid belongs to the editor: the focus moves
    // there first and the character follows, so later keys go straight to it.
    if (data->GetEditMode() != 0) {
        if (CSEdit* editor = data->GetActiveEditor(); editor && editor->m_hWnd) {
            editor->SetFocus();
            editor->SendMessage(WM_CHAR, ch, 0);
        }
        return;
    }
    data->BeginEdit(c == u'\b' ? std::u16string() : std::u16string(1, c), CSEDIT_ENTER);
    // Backspace opens an empty entry in which nothing was typed. The modify flag is set by hand so
    // that the empty text counts as a change.
    if (c == u'\b')
        if (CSEdit* editor = data->GetActiveEditor(); editor && editor->m_hWnd)
            editor->SetModify(TRUE);
}

void CSSpreadView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Any key ends the format painter.
    if (m_formatPainter) {
        SetFormatPainter(false);
        Invalidate(TRUE);
    }
    // The menu key opens the selection's context menu and goes no further.
    if (key == kKeyApps) {
        if (CSGridSelTool* tool = GetSelectionTool())
            tool->ShowContextMenu();
        return;
    }
    CSFrameData* data = GetFrameData();
    // This branch holds while an entry is open and the keys pick its operand: the few keys that
    // end pointing come first, the rest move the selection and so rewrite the reference.
    if (data && data->GetEditMode() != 0 && m_pointing == 1) {
        switch (key) {
        case VK_F2:
            // Back to editing the entry where it was.
            SetEditMode(0);
            if (CSEdit* editor = data->GetActiveEditor(); editor && editor->m_hWnd) {
                editor->ResumeAfterPointing(u"");
                editor->SetFocus();
            }
            return;
        case VK_RETURN:
        case VK_TAB:
            // Enter leaves the cell cursor on the edited cell; Tab moves on from it.
            SetEditMode(0);
            // Tab moves on only when EndEdit reports success; otherwise the selection stays on the
            // cell whose entry was not accepted.
            if (data->EndEdit() && key == VK_TAB)
                CSGridView::OnKeyDown(key, repeat, flags);
            return;
        case VK_ESCAPE:
            data->CancelEdit();
            return;
        default: {
            const RECT before = m_ranges.empty() ? RECT{} : m_ranges.back().range;
            const POINT active = GetActiveCell();
            CSGridView::OnKeyDown(key, repeat, flags);
            AfterSelectionMove(before, active);
            return;
        }
        }
    }
    if (data && data->GetEditMode() == 0 && key == VK_F2 && GetActiveSheet()) {
        // A cell that exists is edited, even without text (formats only); an empty one is entered.
        const POINT a = GetActiveCell();
        // FindCell takes the row first and then the column, the other way round from
        // GetCellEditText and GetDisplayFormat. The casts fit the row into 16 bits and the column
        // into 8.
        const bool exists = GetActiveSheet()->FindCell(WORD(a.y), BYTE(a.x)) != nullptr;
        int kind = 0;
        data->BeginEdit(exists ? NumberOrEditText(kind) : std::u16string(), exists ? CSEDIT_EDIT : CSEDIT_ENTER);
        return;
    }
    CSGridView::OnKeyDown(key, repeat, flags);
}

void CSSpreadView::OnLButtonDown(UINT flags, int x, int y)
{
    const HWND host = GetHostWindow();
    // SetFocus sends its messages before it returns, so the focus handling, which makes this grid
    // the frame's current one, is done before the press goes on.
    if (host && ::GetFocus() != host)
        ::SetFocus(host);
    // Past the last shown column or row there is nothing to press.
    const RECT area = GetCellAreaRect();
    if (x >= area.right || y >= area.bottom)
        return;
    CSFrameData* data = GetFrameData();
    if (data && data->GetEditMode() != 0 && m_pointing == 0) {
        // A click into the grid while typing: a formula waiting for an operand points, any
        // other entry is committed first.
        CSEdit* editor = data->GetActiveEditor();
        // Without an editor window the click takes the commit path. If the commit fails, the click
        // is swallowed, so the selection does not leave the cell still being edited.
        const bool point = editor && editor->m_hWnd && editor->WaitsForReference();
        if (point) {
            // SetEditMode(1) remembers the edited cell as the anchor. The grid then takes the
            // focus, so that the arrow keys move the selection and not the caret.
            SetEditMode(1);
            if (host)
                ::SetFocus(host);
            data->RefreshPrompt();
        } else if (!data->EndEdit()) {
            return;
        }
    }
    const RECT before = m_ranges.empty() ? RECT{} : m_ranges.back().range;
    const POINT active = GetActiveCell();
    if (m_formatPainter) {
        // Only the selection drag paints: the header borders and the fill handle stay still.
        const POINT pt{x, y};
        CSGridSelTool* tool = GetSelectionTool();
        // The tool is captured only if it both hits and accepts the press. OnLButtonUp relies on
        // that capture to know that a range was dragged for the painter.
        if (!m_pCapture && tool && tool->HitTest(flags, pt, 1) && tool->OnLButtonDown(flags, pt))
            m_pCapture = tool;
    } else {
        CSGridView::OnLButtonDown(flags, x, y);
    }
    AfterSelectionMove(before, active);
}

void CSSpreadView::OnMouseMove(UINT flags, int x, int y)
{
    const RECT before = m_ranges.empty() ? RECT{} : m_ranges.back().range;
    const POINT active = GetActiveCell();
    CSGridView::OnMouseMove(flags, x, y);
    AfterSelectionMove(before, active);
}

void CSSpreadView::SetFormatPainter(bool on)
{
    m_formatPainter = on;
    // The source must be remembered now, because the drag that marks the target replaces the
    // selection.
    m_painterSource = on ? GetSelectionRange() : RECT{0, 0, 0, 0};
}

void CSSpreadView::OnLButtonUp(UINT flags, int x, int y)
{
    const RECT before = m_ranges.empty() ? RECT{} : m_ranges.back().range;
    const POINT active = GetActiveCell();
    // Asked before the base class handles the release, since the capture may be gone afterwards. A
    // release with the painter on but nothing captured is ignored, which leaves the painter
    // waiting for a real drag.
    const bool painting = m_formatPainter && GetCapturingTool();
    if (m_formatPainter && !GetCapturingTool())
        return;
    CSGridView::OnLButtonUp(flags, x, y);
    AfterSelectionMove(before, active);
    if (!painting)
        return;
    // The painter copies the remembered range's formats onto the selection made.
    const RECT target = GetSelectionRange(), source = m_painterSource;
    CSDoc* sheet = GetActiveSheet();
    // Two ranges overlap when they meet in columns and in rows. Source columns 1 to 3 and target
    // columns 3 to 5 share column 3, so they overlap if their rows meet too. Then only a message
    // appears and nothing is copied; the painter is switched off either way.
    const bool overlaps = target.left <= source.right && source.left <= target.right && target.top <= source.bottom &&
                          source.top <= target.bottom;
    if (overlaps)
        AfxMessageBox(10069, MB_OK);
    else if (sheet)
        sheet->CopyBlock(CSRange{source.left, source.top, source.right, source.bottom},
                         CSRange{target.left, target.top, target.right, target.bottom}, 4, 0);
    SetFormatPainter(false);
    Invalidate(TRUE);
}

void CSSpreadView::OnLButtonDblClk(UINT flags, int x, int y)
{
    CSFrameData* data = GetFrameData();
    const RECT area = GetCellAreaRect();
    // Past the last shown column or row there is no cell to edit and nothing for the grid.
    if (x >= area.right || y >= area.bottom)
        return;
    const bool inCells = x >= area.left && y >= area.top;
    // A pivot table's design area answers before the cell editor.
    if (inCells && (!data || data->GetEditMode() == 0) && m_pointing == 0 && RoutePivotPress(POINT{x, y}, flags, true))
        return;
    // The pair's first click selected the cell under the pointer; when the selection has moved
    // on since (Enter after a quick entry), this is a press on another cell, not a double click
    // (the editor opened on the active cell, away from the pointer).
    if (inCells && data && data->GetEditMode() == 0 && m_pointing == 0 && !m_pCapture) {
        const POINT under = CellAtClientPoint(POINT{x, y});
        if (!IsCellSelected(under.x, under.y)) {
            OnLButtonDown(flags, x, y);
            return;
        }
    }
    // The grid's own double click first (a header boundary fits its column or row).
    CSGridView::OnLButtonDblClk(flags, x, y);
    // A capturing tool other than the selection tool means that the double click was taken as
    // another gesture, so no entry starts. The edit state is tested again because the base call
    // may have changed it.
    const CSGridTool* gesture = GetCapturingTool();
    const bool plain = !gesture || gesture == GetSelectionTool();
    if (plain && inCells && data && data->GetEditMode() == 0 && m_pointing == 0 && GetActiveSheet()) {
        // The first click of the pair has made the cell under the pointer the active one.
        const std::u16string text = GetActiveCellEditText();
        // Unlike F2, which asks whether the cell exists, the mode here depends on the text alone:
        // a cell holding just formats is opened for entering.
        data->BeginEdit(text, text.empty() ? CSEDIT_ENTER : CSEDIT_EDIT);
    }
    m_pCapture = nullptr;
}

BOOL CSSpreadView::OnSetCursor(UINT hitTest)
{
    if (hitTest == HTCLIENT && m_formatPainter) {
        ::SetCursor(::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(10027)));
        return TRUE;
    }
    return CSGridView::OnSetCursor(hitTest);
}

void CSSpreadView::OnDraw(HDC dc)
{
    // Drawing into a metafile records the view as a picture. An open entry is ended first, so that
    // the typed text can be in the cells when they are drawn. A null dc counts as type 0 and skips
    // this.
    const DWORD type = dc ? GetObjectType(dc) : 0;
    if (type == OBJ_METADC || type == OBJ_ENHMETADC)
        if (CSFrameData* data = GetFrameData(); data && data->GetEditMode() != 0)
            data->EndEdit();
    CSGridView::OnDraw(dc);
}

void CSSpreadView::ShowSelectionFocus(bool focused)
{
    if (GetSelectionFocusState() == focused)
        return;
    SetSelectionFocusState(focused);
    // The outline lies two pixels around the current range, in every pane showing it.
    if (MarkedRanges().empty() || !GetHostWindow())
        return;
    const RECT range = ExtendOverMergedCells(MarkedRanges().back().range);
    for (WORD pane : Panes()) {
        RECT r = RangeToClientRect(range, pane);
        InflateRect(&r, 2, 2);
        InvalidateRect(&r, TRUE);
    }
}

void CSSpreadView::OnActivateHost(bool activate)
{
    // Both editors of the frame work for the window in front; an entry already open stays with
    // the window and cell it began in, so that it is stored where it was typed.
    if (CSFrameData* data = activate ? GetFrameData() : nullptr; data && data->GetEditMode() == CSEDIT_NONE) {
        if (CSCellEdit* edit = data->GetCellEdit())
            edit->SetView(this);
        if (CSFormulaEdit* bar = data->GetFormulaEdit())
            bar->SetView(this);
    }
    ShowSelectionFocus(activate);
    CSDoc* sheet = GetActiveSheet();
    // Only a pane that becomes active tells the others, and one reached through a broadcast stays
    // silent. The guard is known to be 0 past this test, so it can be set back to plain 0 below.
    if (!activate || !sheet || !PaneSplitter() || sheet->PaneBroadcastGuard())
        return;
    // Hint 18 with a zero tells the other panes to draw their selection as unfocused, so that one
    // pane at a time shows the focus.
    int inactive = 0;
    int& guard = sheet->PaneBroadcastGuard();
    guard = 1;
    sheet->UpdateViews(dynamic_cast<CView*>(CWnd::FromHandlePermanent(GetHostWindow())), 18, &inactive);
    guard = 0;
}

void CSSpreadView::OnActivateView(BOOL activate, CView*, CView*)
{
    // The frame's current view changes also where the focus stays (a frame behind another
    // window): the frame's controls follow this grid from now on.
    if (activate)
        BecomeActiveGrid();
    RebuildViewOptions();
    OnActivateHost(activate != FALSE);
}

void CSSpreadView::BecomeActiveGrid()
{
    if (CSFrameData* data = GetFrameData(); data && GetHostView())
        data->SetSheetView(GetHostView());
}

void CSSpreadView::OnSetFocus()
{
    BecomeActiveGrid();
    if (CSWorkbook* book = GetWorkbook())
        book->SetLastActiveView(GetHostWindow());
    OnActivateHost(true);
    CSFrameData* data = GetFrameData();
    if (!data)
        return;
    // The flag lets UpdateFormatControls copy the active cell's borders into the border control.
    // It is raised only around this call and the one in Selecting; after other refreshes the
    // control keeps its preset.
    m_presetFromCell = true;
    UpdateFormatControls(255);
    m_presetFromCell = false;
    data->RefreshPrompt();
    // An entry being typed keeps the keys while the window is back in front.
    if (data->GetEditMode() != 0 && m_pointing == 0)
        if (CSCellEdit* edit = data->GetCellEdit(); edit && edit->m_hWnd && data->GetActiveEditor() == edit)
            edit->SetFocus();
}

void CSSpreadView::OnKillFocus(HWND)
{
    // Losing the focus to one of the frame's controls does not end this grid's role: it registers
    // itself again, so the controls go on working for it.
    BecomeActiveGrid();
}

BOOL CSSpreadView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Input method messages need an open entry to land in. If the grid gets them with none open,
    // it begins an empty one and passes them to its editor; other messages take the usual path.
    if (message != WM_IME_STARTCOMPOSITION && message != WM_IME_COMPOSITION)
        return CSGridView::OnWndMsg(message, wParam, lParam, result);
    CSFrameData* data = GetFrameData();
    if (!data || !GetActiveSheet())
        return CSGridView::OnWndMsg(message, wParam, lParam, result);
    // While pointing the entry is open already: the composition goes on in its editor.
    if (data->GetEditMode() == 0)
        data->BeginEdit(std::u16string(), CSEDIT_ENTER);
    CSEdit* editor = data->GetActiveEditor();
    if (!editor || !editor->m_hWnd)
        return CSGridView::OnWndMsg(message, wParam, lParam, result);
    editor->SendMessage(message, wParam, lParam);
    // Composition messages are offered to the base class after the editor has had them; the start
    // message is not, and is answered below.
    if (message == WM_IME_COMPOSITION && CSGridView::OnWndMsg(message, wParam, lParam, result))
        return TRUE;
    // The editor typed the result; the window's default handling must not type it again.
    if (result)
        *result = message == WM_IME_STARTCOMPOSITION ? 1 : 0;
    return TRUE;
}

void CSSpreadView::OnDestroy()
{
    // Another window of the workbook may have become the last active one meanwhile, so only this
    // window's own registration is cleared. The same holds for the frame's sheet view.
    if (CSWorkbook* book = GetWorkbook(); book && book->GetLastActiveView() == GetHostWindow())
        book->SetLastActiveView(nullptr);
    if (CSFrameData* data = GetFrameData()) {
        if (GetHostView() && data->GetSheetView() == GetHostView())
            data->SetSheetView(nullptr);
        data->RefreshPrompt();
    }
    if (m_pointing == 1 || m_pointing == 2)
        SetEditMode(0);
    // The spelling session would go on walking a sheet without its window.
    EndSheetSpelling(GetActiveSheet());
}

int CSSpreadView::ApplyNumberFormatToSelection(const CCNumberFormat& format)
{
    if (m_ranges.empty())
        return 1;
    CSFormat f;
    f.Engine().SetNumberFormat(format);
    CSFormatCommands::ApplyFormatToSelection(*this, f, nullptr);
    return 1;
}

void CSSpreadView::OnViewportChanged()
{
    CSFrameData* data = GetFrameData();
    CSCellEdit* edit = data ? data->GetCellEdit() : nullptr;
    // The cell editor belongs to one view at a time; a pane that scrolls must not move the editor
    // while it stands over another pane.
    if (edit && edit->m_hWnd && edit->GetView() == this)
        edit->UpdatePosition();
    // The other panes of a split window scroll along.
    CSDoc* sheet = GetActiveSheet();
    // Hint 16 makes the other panes adopt this one's first column or row, which can change their
    // viewport and bring them here in turn. The guard ends that chain after one step.
    if (sheet && !sheet->PaneBroadcastGuard() && PaneSplitter()) {
        int& guard = sheet->PaneBroadcastGuard();
        guard = 1;
        sheet->UpdateViews(dynamic_cast<CView*>(CWnd::FromHandlePermanent(GetHostWindow())), 16, nullptr);
        guard = 0;
    }
}

namespace {

// One nibble per side with a border style, repeated 16 bits higher for a double line.
int BorderPresetOf(const CSCellFormat& f)
{
    if ((f.flags & CSCF_BORDERS) == 0)
        return 11;
    DWORD pattern = 0;
    const DWORD bits[4] = {CSCF_LEFTSTYLE, CSCF_TOPSTYLE, CSCF_RIGHTSTYLE, CSCF_BOTTOMSTYLE};
    // The nibbles follow the side order of bits: left, top, right, bottom. A top line with a
    // double bottom line gives 0xF, 0xF00 and, shifted by 16, 0xF000000; together that is
    // 0xF000F0F, preset 7.
    const DWORD nibbles[4] = {0xF0, 0xF, 0xF000, 0xF00};
    for (int side = 0; side < 4; ++side)
        if (f.IsSet(bits[side]) && f.GetBorderStyle(side) != 0) {
            pattern |= nibbles[side];
            if (f.IsDoubleLine(side))
                pattern |= nibbles[side] << 16;
        }
    static const std::pair<DWORD, int> presets[] = {
        {0, 11},        {0xF, 3},        {0xF0, 1},        {0xF00, 0},          {0xF0F, 5},   {0xF000, 2},
        {0xF0F0, 4},    {0xFFFF, 8},     {0xF000F00, 6},   {0xF000F0F, 7},      {0xFFFFFFFF, 10},
    };
    // The pattern must match exactly: a left and a top line alone give 0xFF, which is not in the
    // table.
    for (const auto& [p, preset] : presets)
        if (p == pattern)
            return preset;
    return -1; // no preset draws it: the frame keeps the one it has
}

} // namespace

void CSSpreadView::GetSelectionFormat(CSFormat& format) const
{
    const CSDoc* sheet = GetActiveSheet();
    if (m_ranges.empty() || !sheet)
        return;
    // The first range alone is looked at. The format starts as that of its top-left cell, which is
    // also the answer for a range lying wholly beyond the used cells.
    const RECT r = Normalize(m_ranges.front().range);
    GetDisplayFormat(r.left, r.top, format);
    int usedCol = 0, usedRow = 0;
    // The loops stop at the last used column and row, so selecting whole columns does not walk
    // every row of the sheet. With used cells up to column 3, a range over columns 2 to 200 is
    // read for 2 and 3 only.
    sheet->GetLastCell(usedCol, usedRow);
    CSFormat cell, common;
    for (int col = r.left; col <= std::min<int>(r.right, usedCol); ++col)
        for (int row = r.top; row <= std::min<int>(r.bottom, usedRow); ++row) {
            GetDisplayFormat(col, row, cell);
            // Each pass keeps what the format so far and the next cell have in common, so
            // attributes that differ anywhere drop out. The result goes through common because it
            // is built from format itself.
            common.ExtractCommons(format, cell);
            format = common;
        }
}

std::u16string CSSpreadView::NumberOrEditText(int& kind) const
{
    const CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return {};
    const POINT a = GetActiveCell();
    std::u16string text = sheet->GetCellEditText(a.x, a.y, kind);
    const CSCell* cell = sheet->FindCell(WORD(a.y), BYTE(a.x));
    // A cell of kind 7 without a formula prefix is printed from its value with up to 15
    // significant digits, which hides binary rounding: 0.1 + 0.2 is held as 0.30000000000000004
    // and reads 0.3.
    if (cell && kind == 7 && !_IsFormulaPrefix(*const_cast<CSDoc*>(sheet)->ctx(), text.c_str())) {
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.*G", 15, cell->GetValue().GetDouble());
        text.assign(digits, digits + std::strlen(digits));
    }
    if (text.size() > size_t(CSEdit::kMaxText))
        text.resize(size_t(CSEdit::kMaxText));
    return text;
}

std::u16string CSSpreadView::GetFormulaBarText() const
{
    const CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return {};
    const POINT a = GetActiveCell();
    int kind = 0;
    std::u16string text = NumberOrEditText(kind);
    // kind is filled in by NumberOrEditText, so that call has to come first. For kinds 12 and 14
    // its text is thrown away and the value's text, cut at 4095 units, takes its place.
    if (kind == 12 || kind == 14) {
        // A hidden formula shows its value only.
        text = sheet->GetCellValueText(a.x, a.y);
        if (text.size() > 4095)
            text.resize(4095);
    }
    if (text.size() > size_t(CSEdit::kMaxText))
        text.resize(size_t(CSEdit::kMaxText));
    return text;
}

// Mask bits choose what is refreshed: 2 zoom, 4 font, 8 size, 32 value kind, 64 name box, 128
// formula bar. The selection notice and the border preset do not depend on which bits are set, as
// long as one of the low eight is.
void CSSpreadView::UpdateFormatControls(UINT mask)
{
    CSFrameData* data = GetFrameData();
    CSDoc* sheet = GetActiveSheet();
    mask &= 0xFF;
    if (!data || !sheet || !mask)
        return;
    if (CSWorkbook* book = GetWorkbook())
        book->MakeFormatTablesCurrent();
    const POINT a = GetActiveCell();
    // The frame hears the selection's common format with the active cell's object; it hands the
    // format alone on to the active pane.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) {
        CSFormat common;
        GetSelectionFormat(common);
        // The notice points at objects on this stack. SendMessage returns only after the receiver
        // is done, so they live long enough; a posted message would leave the pointers dangling.
        CSSelectionFormatNotice shown{sheet->FindCell(WORD(a.y), BYTE(a.x)), this, &common};
        PaneNotify notice{201, &shown};
        main->SendMessage(2038, 1, reinterpret_cast<LPARAM>(&notice));
    }
    // 189 is 128 + 32 + 16 + 8 + 4 + 1, the whole mask without the zoom and name box bits. For
    // those two alone m_cellFormat keeps the format it was last given, and f below refers to that.
    if (mask & 189)
        GetDisplayFormat(a.x, a.y, *m_cellFormat);
    const CSCellFormat& f = m_cellFormat->Record();
    if (mask & 2)
        data->m_zoom = DWORD(WORD(sheet->GetZoom()));
    if (mask & 4)
        data->m_fontId = f.IsSet(CSCF_FONT) ? f.fontIndex : short(-1);
    if (mask & 8) {
        data->m_fontSize = f.IsSet(CSCF_SIZE) && f.size ? f.size : BYTE(255);
        data->m_fontSizeTwentieths = f.IsSet(CSCF_SIZE) && f.size ? f.sizeTwentieths : BYTE(0);
    }
    // The value kind of the active cell, for the controls that follow it.
    if (mask & 32) {
        int kind = 0;
        sheet->GetCellEditText(a.x, a.y, kind);
        if (data->m_gridValue2 != kind)
            data->m_gridValue2 = kind;
    }
    if ((mask & 189) && f.IsSet(CSCF_TEXTCOLOR))
        data->m_fontColorIndex = f.GetTextColor();
    if (const int preset = BorderPresetOf(f); preset >= 0 && m_presetFromCell)
        data->m_borderPreset = preset;
    // While an entry is open the bar may hold text being typed, which a refresh would overwrite.
    if ((mask & 128) && data->GetEditMode() == CSEDIT_NONE)
        if (CSFormulaEdit* bar = data->GetFormulaEdit(); bar && bar->m_hWnd)
            bar->SetWindowText(GetFormulaBarText().c_str());
    if ((mask & 64) && !m_ranges.empty()) {
        // A range may run past the sheet's edges, so its corners are clamped before it is named.
        // With 255 as the last column, a range ending at column 300 is named as ending at 255.
        RECT r = Normalize(m_ranges.back().range);
        r.left = std::max<int>(r.left, 0), r.top = std::max<int>(r.top, 0);
        r.right = std::min<int>(r.right, sheet->GetLastColumn()), r.bottom = std::min<int>(r.bottom, sheet->GetLastRow());
        // The name box only: a dialog's reference box takes picked ranges, not this refresh.
        // The sheet names the range as users read it (a defined name, whole rows by their
        // numbers, whole columns by their letters); one merged cell reads as its cell.
        if (CSRangeNameCombo* box = data->GetNameBox(); box && box->m_hWnd) {
            // ReferenceText knows merged cells, so an answer without two dots marks one cell,
            // merged or not. FormatReference then gets the top-left corner only and does not see
            // the merged block as a range.
            const bool single = ReferenceText(r).find(u"..") == std::u16string::npos;
            const std::u16string text = sheet->FormatReference(
                single ? CSRange{r.left, r.top, r.left, r.top} : CSRange{r.left, r.top, r.right, r.bottom});
            box->SetWindowText(text.c_str());
        }
    }
}

void CSSpreadView::SetZoomFromFrame()
{
    CSFrameData* data = GetFrameData();
    CSDoc* sheet = GetActiveSheet();
    if (!data || !sheet)
        return;
    const int zoom = int(WORD(data->m_zoom));
    // A zoom outside the limits is ignored, not clamped. The equality test matters because
    // UpdateFormatControls writes the sheet's zoom into m_zoom, and reading that back must not
    // cause another repaint.
    if (zoom < GetMinZoom() || zoom > GetMaxZoom() || zoom == sheet->GetZoom())
        return;
    sheet->SetZoom(zoom);
    OnUpdate(nullptr, 5, nullptr);
    Invalidate(TRUE);
}

// ---- selection ----

template <class Change> void CSSpreadView::Selecting(UINT mask, Change change)
{
    const std::vector<CSRangeNodeView> before = m_ranges;
    const POINT active = GetActiveCell();
    // The counter marks nested calls. When a base class setter calls another of the overridden
    // setters, the inner call returns at the test below, and the outermost one reports the
    // finished selection once.
    ++m_selecting;
    change();
    if (--m_selecting != 0)
        return;
    const POINT now = GetActiveCell();
    // Same means the same number of ranges, the same active cell and equal rectangles in the same
    // order. Repeating a selection then causes no broadcast and no refresh.
    bool same = before.size() == m_ranges.size() && now.x == active.x && now.y == active.y;
    for (size_t i = 0; same && i < before.size(); ++i)
        same = EqualRect(&before[i].range, &m_ranges[i].range) != 0;
    if (same)
        return;
    if (!m_ranges.empty())
        BroadcastSelection(false, m_ranges.front().range, now);
    // The border button shows the active cell's borders when the selection moves; after a
    // command it keeps the preset just applied.
    m_presetFromCell = true;
    UpdateFormatControls(mask);
    m_presetFromCell = false;
}

void CSSpreadView::SetCurrentRange(const RECT& range, POINT active)
{
    Selecting(255, [&] { CSGridView::SetCurrentRange(range, active); });
}

void CSSpreadView::AddRange(const RECT& range, POINT active)
{
    Selecting(255, [&] { CSGridView::AddRange(range, active); });
}

void CSSpreadView::SetActiveCell(POINT cell)
{
    Selecting(255, [&] { CSGridView::SetActiveCell(cell); });
}

void CSSpreadView::SelectRange(const RECT& range)
{
    // Mask 64 refreshes the name box but neither m_cellFormat nor the formula bar, which the other
    // setters renew with 255.
    Selecting(64, [&] { CSGridView::SelectRange(range); });
}

void CSSpreadView::SelectRangeWithActive(const RECT& range, POINT active)
{
    Selecting(255, [&] { CSGridView::SelectRangeWithActive(range, active); });
}

CWnd* CSSpreadView::PaneSplitter() const
{
    HWND host = GetHostWindow();
    // The splitter is the direct parent of a pane's window. One with a single row and a single
    // column is not split and gives null, which callers take as having no other panes.
    auto* splitter = host ? dynamic_cast<CSplitterWnd*>(CWnd::FromHandlePermanent(::GetParent(host))) : nullptr;
    return splitter && (splitter->GetRowCount() > 1 || splitter->GetColumnCount() > 1) ? splitter : nullptr;
}

void CSSpreadView::FitSplitToFrozenPart(bool columns)
{
    auto* splitter = static_cast<CSplitterWnd*>(PaneSplitter());
    CSDoc* sheet = GetActiveSheet();
    int row = -1, col = -1;
    // The first pane's view measures for the splitter; the others follow its layout.
    if (!splitter || !sheet || !splitter->IsChildPane(CWnd::FromHandle(GetHostWindow()), &row, &col) || row != 0 ||
        col != 0)
        return;
    if (columns ? splitter->GetColumnCount() < 2 || !HasFrozenColumns() : splitter->GetRowCount() < 2 || !HasFrozenRows())
        return;
    const RECT frozen = GetPaneRect(columns ? CSPANE_FROZEN_COLS : CSPANE_FROZEN_ROWS);
    const int size = columns ? frozen.right : frozen.bottom;
    int current = 0, minimum = 0;
    if (columns)
        splitter->GetColumnInfo(0, current, minimum);
    else
        splitter->GetRowInfo(0, current, minimum);
    if (size <= 0 || size == current)
        return;
    // The minimum is lowered along with the size, because the splitter does not show a row or
    // column smaller than its minimum. A frozen part of 30 pixels under a minimum of 50 sets both
    // to 30.
    if (columns)
        splitter->SetColumnInfo(0, size, std::min(minimum, size));
    else
        splitter->SetRowInfo(0, size, std::min(minimum, size));
    splitter->RecalcLayout();
}

bool CSSpreadView::IsOtherPane(const CSBaseView* other, int* row, int* col, int* myRow, int* myCol) const
{
    auto* splitter = static_cast<CSplitterWnd*>(PaneSplitter());
    if (!splitter || !other || other == this)
        return false;
    HWND theirs = other->GetHostWindow(), mine = GetHostWindow();
    // The other window must sit directly in the same splitter; a view of the sheet in a different
    // window is no pane of this one.
    if (!theirs || theirs == mine || ::GetParent(theirs) != splitter->m_hWnd)
        return false;
    int r = 0, c = 0, mr = 0, mc = 0;
    if (!splitter->IsChildPane(CWnd::FromHandle(theirs), &r, &c) || !splitter->IsChildPane(CWnd::FromHandle(mine), &mr, &mc))
        return false;
    // The positions are written only on success, and each pointer may be null for a caller who
    // needs just the yes or no.
    if (row)
        *row = r;
    if (col)
        *col = c;
    if (myRow)
        *myRow = mr;
    if (myCol)
        *myCol = mc;
    return true;
}

void CSSpreadView::BroadcastSelection(bool allPanes, const RECT& range, POINT active)
{
    CSDoc* sheet = GetActiveSheet();
    // A held guard means that a broadcast is already running; sending from inside it would bounce
    // the selection between the panes. With allPanes set, a window that is not split sends too.
    if (!sheet || sheet->PaneBroadcastGuard() || (!allPanes && !PaneSplitter()))
        return;
    CSSelectionRecord record;
    for (const CSRangeNodeView& n : m_ranges)
        record.ranges.push_back(n.range);
    if (record.ranges.empty())
        record.ranges.push_back(range);
    record.active = active;
    int& guard = sheet->PaneBroadcastGuard();
    guard = 1;
    // A null sender passes the pane test in OnUpdate, so with allPanes set the selection is
    // accepted also by views outside this splitter.
    sheet->UpdateViews(allPanes ? nullptr : dynamic_cast<CView*>(CWnd::FromHandlePermanent(GetHostWindow())), 14,
                       &record);
    guard = 0;
}

void CSSpreadView::ActivateSheet()
{
    // Every pane of a split window shows the new sheet; the one with the focus stays the
    // frame's grid.
    if (CSFrameData* data = GetFrameData(); data && (!data->GetSheetView() || ::GetFocus() == GetHostWindow())) {
        BecomeActiveGrid();
        if (CSWorkbook* book = GetWorkbook())
            book->SetLastActiveView(GetHostWindow());
    }
    CSGridView::ActivateSheet();
    auto* splitter = static_cast<CSplitterWnd*>(PaneSplitter());
    if (!splitter || !GetActiveSheet())
        return;
    int myRow = 0, myCol = 0;
    if (!splitter->IsChildPane(CWnd::FromHandle(GetHostWindow()), &myRow, &myCol))
        return;
    auto neighbour = [&](int row, int col) -> CSSpreadView* {
        auto* host = dynamic_cast<CSView*>(splitter->GetPane(row, col));
        CSSpreadView* v = host ? host->GetSpreadView() : nullptr;
        return v && v != this && v->GetViewKind() == GetViewKind() ? v : nullptr;
    };
    // Columns come from the top pane of the same column, rows from the left pane of the same row,
    // and either serves for both if the other is null. Pane (1, 1) asks (0, 1) and (1, 0); pane
    // (0, 1) finds itself above and takes both from (0, 0); pane (0, 0) finds neither and stops.
    CSSpreadView* above = neighbour(0, myCol);
    CSSpreadView* left = neighbour(myRow, 0);
    CSSpreadView* columns = above ? above : left;
    CSSpreadView* rows = left ? left : above;
    // columns is null only when both neighbours are, so rows needs no test of its own.
    if (!columns)
        return;
    SetFirstColumn(columns->ColumnMap().m_nFirst, 0);
    SetFirstRow(rows->RowMap().m_nFirst, 0);
    const POINT a = rows->GetActiveCell();
    // The base class version is called directly: the override would send this selection back to
    // the panes it was taken from.
    CSGridView::SelectRangeWithActive(RECT{a.x, a.y, a.x, a.y}, a);
    Invalidate(TRUE);
}

void CSSpreadView::SyncScrollWithPane(CSSpreadView& other)
{
    int row = 0, col = 0, myRow = 0, myCol = 0;
    if (!IsOtherPane(&other, &row, &col, &myRow, &myCol))
        return;
    // Panes one above the other share columns, panes side by side share rows. When pane (0, 1)
    // scrolls, (1, 1) takes its first column, (0, 0) its first row and (1, 0) neither.
    if (col == myCol)
        SetFirstColumn(other.ColumnMap().m_nFirst, 0);
    if (row == myRow)
        SetFirstRow(other.RowMap().m_nFirst, 0);
    UpdateWindow();
}

void CSSpreadView::OnUpdate(CSBaseView* sender, LPARAM hint, const void* object)
{
    // A null sender counts as a pane, which lets a broadcast to all panes through. Hint 16 asks
    // for a real sender in addition, because it needs that pane's position.
    const bool fromPane = sender == nullptr || IsOtherPane(sender);
    switch (hint) {
    case 12:
        // Hint 12 asks rather than tells: the view fills the caller's record, hence the const is
        // cast away. Hint 13 takes such a record back.
        if (object) {
            auto* record = static_cast<CSViewStateRecord*>(const_cast<void*>(object));
            record->visible = RECT{ColumnMap().m_nFirst, RowMap().m_nFirst, ColumnMap().m_nLast, RowMap().m_nLast};
            record->ranges.clear();
            for (const CSRangeNodeView& n : m_ranges)
                record->ranges.push_back(n.range);
            record->active = GetActiveCell();
        }
        return;
    case 13:
        if (object) {
            const auto* record = static_cast<const CSViewStateRecord*>(object);
            SetFirstColumn(record->visible.left, 0);
            SetFirstRow(record->visible.top, 0);
            // The list is filled directly and the active cell set through the base class, so
            // restoring a state does not run through Selecting and sends nothing to the other
            // panes.
            m_ranges.clear();
            for (const RECT& r : record->ranges)
                m_ranges.push_back(CSRangeNodeView{GetActiveSheet(), r});
            CSGridView::SetActiveCell(record->active);
            InvalidateAll();
        }
        return;
    case 14:
        // Another pane's selection shows here too.
        if (object && fromPane) {
            const auto* record = static_cast<const CSSelectionRecord*>(object);
            m_ranges.clear();
            for (const RECT& r : record->ranges)
                m_ranges.push_back(CSRangeNodeView{GetActiveSheet(), r});
            CSGridView::SetActiveCell(record->active);
            InvalidateAll();
        }
        return;
    case 15:
        // false keeps this pane from passing the mode on; the sender tells the others itself.
        if (object && fromPane)
            SetEditMode(*static_cast<const int*>(object), false);
        return;
    case 16:
        if (sender && fromPane)
            if (auto* other = dynamic_cast<CSSpreadView*>(sender))
                SyncScrollWithPane(*other);
        return;
    case 18:
        if (object && sender && fromPane)
            ShowSelectionFocus(*static_cast<const int*>(object) != 0);
        return;
    default:
        break;
    }
    // The controls follow the active cell, so they are refreshed if it is the changed cell (hint
    // 1), if it lies in the changed rectangle (hint 2), or for hint 3 in any case. A rectangle
    // over columns 5 to 6 with the active cell in column 2 leaves them alone.
    if ((hint == 1 && object && static_cast<const POINT*>(object)->x == GetActiveCell().x &&
         static_cast<const POINT*>(object)->y == GetActiveCell().y) ||
        (hint == 2 && object && [&] {
            const RECT& r = *static_cast<const RECT*>(object);
            const POINT a = GetActiveCell();
            return a.x >= r.left && a.x <= r.right && a.y >= r.top && a.y <= r.bottom;
        }()) ||
        hint == 3)
        UpdateFormatControls(255);
    CSGridView::OnUpdate(sender, hint, object);
    // Hint 7 concerns frozen columns and hint 8 frozen rows. The splitter is fitted after the base
    // class has handled the hint, because the fit reads the resulting pane rectangles.
    if (hint == 7 || hint == 8)
        FitSplitToFrozenPart(hint == 7);
    // The spelling walk selected another cell: its editor starts again over that cell's text.
    if (hint == 6)
        if (CSFrameData* data = GetFrameData(); data && data->GetEditMode() == CSEDIT_SPELL && data->GetActiveGrid() == this)
            data->BeginEdit(GetActiveCellEditText(), CSEDIT_SPELL);
}

// ---- commands ----

CSClipboardFormats& CSSpreadView::PasteFormats()
{
    // Built once, on first use, and shared by all views. The callbacks therefore capture no view
    // and find the sheet through the formats object and the target they are given.
    static CSClipboardFormats formats = [] {
        CSClipboardFormats f;
        f.Register();
        // The native block, then the three text forms, each at the target's first cell.
        f.SetPasteCallback(0, [](CSClipboardFormats& self, CCmdTarget* target) {
            CSDoc* sheet = PasteSheet(self, target);
            if (!sheet || CSTable::NativeClipboardFormat() == 0)
                return false;
            const int* t = self.GetTarget();
            CSCellTransfer transfer;
            sheet->PasteFromClipboard(CSRange{t[0], t[1], t[2], t[3]}, transfer);
            return true;
        });
        // Index 0 has its callback already, and an entry whose format number is 0 gets none. The
        // others capture their number by value, since the loop's variable is gone when they run.
        for (size_t i = 1; i < f.GetFormats().size(); ++i) {
            const WORD format = f.GetFormats()[i].format;
            if (format)
                f.SetPasteCallback(i, [format](CSClipboardFormats& self, CCmdTarget* target) {
                    return PasteTextHandler(self, target, format);
                });
        }
        return f;
    }();
    return formats;
}

void CSSpreadView::Paste()
{
    CSDoc* sheet = GetActiveSheet();
    CSFrameData* data = GetFrameData();
    if (data && data->GetEditMode() != 0) {
        if (CSEdit* editor = data->GetActiveEditor(); editor && editor->m_hWnd)
            editor->SendMessage(WM_PASTE, 0, 0);
        return;
    }
    if (!sheet)
        return;
    if (CountRanges() != 1) {
        AfxMessageBox(kMsgOneRangeOnly, MB_OK);
        return;
    }
    const RECT r = GetSelectionRange();
    // The sheet pastes through the clipboard's formats in their order, marks the book and
    // tells a changed extent.
    sheet->PasteExternal(CSRange{r.left, r.top, r.right, r.bottom}, 0);
    Invalidate(TRUE);
    UpdateFormatControls(255);
}

// Mask bits as the paste commands use them: 1 values, 2 formulas, 4 formats, with 3 for contents
// and 15 for everything. kind is 5 for the links command, 6 for the sources command and 0 for the
// rest.
void CSSpreadView::PasteSpecialWith(int transpose, int mask, int kind)
{
    CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return;
    if (CountRanges() != 1) {
        AfxMessageBox(kMsgOneRangeOnly, MB_OK);
        return;
    }
    const RECT r = GetSelectionRange();
    CSCellTransfer transfer;
    transfer.transpose = transpose;
    transfer.mask = mask;
    transfer.pasteKind = kind;
    sheet->PasteFromClipboard(CSRange{r.left, r.top, r.right, r.bottom}, transfer);
    Invalidate(TRUE);
    UpdateFormatControls(255);
}

bool CSSpreadView::ClipboardHasOwnFormat()
{
    const std::vector<WORD> offered = CSClipboardFormats::ListClipboardFormats();
    // The text forms in the list count as well as the native block, so text copied in another
    // program can enable pasting. Entries with format number 0 are skipped.
    for (const CSClipboardFormats::Format& f : PasteFormats().GetFormats())
        if (f.format && std::find(offered.begin(), offered.end(), f.format) != offered.end())
            return true;
    return false;
}

void CSSpreadView::PasteSpecial()
{
    CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return;
    if (CountRanges() != 1) {
        AfxMessageBox(kMsgOneRangeOnly, MB_OK);
        return;
    }
    const RECT r = GetSelectionRange();
    CWnd* host = CWnd::FromHandlePermanent(GetHostWindow());
    const UINT native = CSTable::NativeClipboardFormat();
    const std::vector<WORD> offered = CSClipboardFormats::ListClipboardFormats();
    // Copied cells get a dialog with choices for cells. It appears only if the native format is
    // registered and on the clipboard; otherwise the text and object forms are listed.
    if (native && std::find(offered.begin(), offered.end(), WORD(native)) != offered.end()) {
        CSPasteSpecialDialog dialog(host);
        dialog.optionFlag = 0;
        dialog.pasteFlags = 15;
        dialog.operation = 0;
        const INT_PTR result = dialog.DoModal();
        // The paste-link buttons close the dialog as OK does, with their operation set.
        if (result == IDOK || result == CSIDC_PASTE_EXTRA1 || result == CSIDC_PASTE_EXTRA2) {
            CSCellTransfer transfer;
            transfer.transpose = dialog.optionFlag;
            transfer.mask = dialog.pasteFlags;
            transfer.pasteKind = dialog.operation;
            sheet->PasteFromClipboard(CSRange{r.left, r.top, r.right, r.bottom}, transfer);
        }
    } else {
        // The text forms a paste takes: Unicode text, then the comma-separated text.
        COlePasteSpecialDialog dialog(PSF_SELECTPASTE, nullptr, host);
        const std::vector<CSClipboardFormats::Format>& formats = PasteFormats().GetFormats();
        std::vector<std::pair<WORD, UINT>> entries{{WORD(CF_UNICODETEXT), 61591}};
        if (formats.size() > 2 && formats[2].format)
            entries.emplace_back(formats[2].format, formats[2].id);
        for (const auto& [format, nameId] : entries) {
            CString name;
            name.LoadString(nameId);
            const FORMATETC fe{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
            dialog.AddFormat(fe, name, name, kPasteEntryPasteAndLink);
        }
        // The count is taken between the two kinds of entries. With two text entries, an index of
        // 0 or 1 is pasted as text into the cells and 2 or more goes to PasteObjectFormat; adding
        // the object formats earlier would break that split.
        const size_t textEntries = size_t(dialog.GetEntryCount());
        AddObjectPasteFormats(dialog);
        if (dialog.DoModal() == IDOK) {
            const int index = dialog.GetPasteIndex();
            if (const OLEUIPASTEENTRYW* entry = dialog.GetEntry(index); entry && size_t(index) < textEntries) {
                sheet->PasteExternal(CSRange{r.left, r.top, r.right, r.bottom}, WORD(entry->fmtetc.cfFormat));
            } else if (entry) {
                PasteObjectFormat(*entry);
            }
        }
    }
    Invalidate(TRUE);
    UpdateFormatControls(255);
}

void CSSpreadView::InsertSymbol()
{
    CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return;
    const POINT a = GetActiveCell();
    CSFormat shown;
    GetDisplayFormat(a.x, a.y, shown);
    // The static m_strFont carries the font both ways: it is set from the cell for the dialog to
    // start with and read back below as the font of the chosen text.
    CXCharMapDialog::m_strFont =
        shown.Record().IsSet(CSCF_FONT) ? CString(GetFontNameByIndex(shown.Record().fontIndex).c_str()) : CString();
    CXCharMapDialog dialog(AfxGetMainWnd());
    dialog.DoModal();
    // The result of DoModal is not looked at; an empty text is what ends the command before the
    // cell is touched.
    const CString chosen = dialog.GetResultText();
    if (chosen.IsEmpty())
        return;
    CSFormat font;
    font.Record().flags |= CSCF_FONT;
    font.Record().fontIndex = FindOrAddFontIndex(
        std::u16string_view(CXCharMapDialog::m_strFont.GetString(), size_t(CXCharMapDialog::m_strFont.GetLength())));
    sheet->SetTextInRange(CSRange{a.x, a.y, a.x, a.y}, std::u16string_view(chosen.GetString(), size_t(chosen.GetLength())),
                          font);
    InvalidateRangeWithOverflow(RECT{a.x, a.y, a.x, a.y});
    // 164 is 128 + 32 + 4: the formula bar, the value kind and the font, which the inserted text
    // can change.
    UpdateFormatControls(164);
}

std::u16string CSSpreadView::GetRepeatText() const
{
    auto str = [](UINT id) {
        CString s;
        s.LoadString(id);
        return std::u16string(s.GetString(), size_t(s.GetLength()));
    };
    const CSDoc* sheet = GetActiveSheet();
    const UINT action = sheet ? sheet->GetRepeatTextId() : UINT(CSACT_NOREPEAT);
    const std::u16string what =
        action == CSACT_NOREPEAT ? str(CSACT_NOREPEAT) : str(10134) + u" " + str(ActionNameId(int(action)));
    return what + u"\t" + str(10133);
}

// ---- find and replace ----

namespace {

// m_pContext is an untyped pointer that SetUpFindDialog fills with a CSSpreadView, so the cast is
// right only for dialogs set up there.
CSSpreadView* ViewOf(CXFindDialog* dialog)
{
    return dialog ? static_cast<CSSpreadView*>(dialog->m_pContext) : nullptr;
}

std::u16string TextOf(const CString& s)
{
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

void CopyHistory(CStringArray& to, const std::vector<std::u16string>& from)
{
    to.RemoveAll();
    for (const std::u16string& entry : from)
        to.Add(CString(entry.c_str()));
}

} // namespace

void CSSpreadView::SetUpFindDialog(CXFindDialog& dialog)
{
    dialog.m_strFind = GetLastFindText().c_str();
    CopyHistory(dialog.m_findHistory, GetFindHistory());
    dialog.m_lookIn.RemoveAll();
    // The order gives the index kept in m_nLookIn, and ApplyFindSettings takes index 1 for
    // formulas, so reordering these ids changes what is searched.
    for (UINT id : {10115u, 10114u, 10117u}) {
        CString text;
        text.LoadString(id);
        dialog.m_lookIn.Add(text);
    }
    dialog.m_nLookIn = 0;
    dialog.m_bOption1 = dialog.m_bOption2 = 0;
    dialog.m_nDirection = 0;
    const RECT r = m_ranges.empty() ? RECT{0, 0, 1, 1} : Normalize(m_ranges.front().range);
    dialog.m_bWholeSheet = m_ranges.size() == 1 && r.left == r.right && r.top == r.bottom;
    // The callbacks capture nothing and get their view back from the dialog's context. Settings
    // are applied anew at each press, because the fields may have changed since the last one.
    dialog.m_pfnFindNext = [](CXFindDialog* d) -> LRESULT {
        CSSpreadView* view = ViewOf(d);
        CSDoc* sheet = view ? view->GetActiveSheet() : nullptr;
        if (!sheet)
            return 0;
        view->ApplyFindSettings(*d);
        if (auto* replace = dynamic_cast<CXReplaceDialog*>(d))
            view->m_findData->m_replace = TextOf(replace->m_strReplace);
        AddFindText(view->m_findData->m_find);
        const int result = sheet->FindNextMatch(*view->m_findData, true);
        if (result == 0)
            view->ShowFoundCell();
        else if (result == 2)
            sheet->ShowSearchEndMessage(*view->m_findData);
        return result;
    };
    dialog.m_pfnSecond = nullptr;
    dialog.m_pfnDropDown = [](CXFindDialog* d) -> LRESULT { return d->DoDropdownListComboBox(55179); };
    dialog.m_pfnFourth = [](CXFindDialog*) -> LRESULT { return 0; };
    // The dialog holds this bare pointer for its callbacks, so the view has to outlive the dialog.
    dialog.m_pContext = this;
}

void CSSpreadView::SetUpReplaceDialog(CXReplaceDialog& dialog)
{
    // The common set-up runs first because it also assigns m_pfnFourth, which is replaced below.
    SetUpFindDialog(dialog);
    CopyHistory(dialog.m_replaceHistory, GetReplaceHistory());
    dialog.m_strReplace = GetLastReplaceText().c_str();
    dialog.m_pfnFourth = [](CXFindDialog* d) -> LRESULT {
        CSSpreadView* view = ViewOf(d);
        return view ? reinterpret_cast<LRESULT>(view->GetActiveSheet()) : 0;
    };
    dialog.m_pfnReplaceNext = [](CXFindDialog* d) -> LRESULT {
        CSSpreadView* view = ViewOf(d);
        CSDoc* sheet = view ? view->GetActiveSheet() : nullptr;
        auto* replace = dynamic_cast<CXReplaceDialog*>(d);
        if (!sheet || !replace)
            return 0;
        view->ApplyFindSettings(*d);
        view->m_findData->m_replace = TextOf(replace->m_strReplace);
        AddFindReplaceTexts(view->m_findData->m_find, view->m_findData->m_replace);
        const int result = sheet->ReplaceAndFindNext(true, *view->m_findData);
        // The numbering differs from FindNextMatch, where 0 is a match: here 1 is the result that
        // has a cell to show.
        if (result == 1)
            view->ShowFoundCell();
        view->Invalidate(TRUE);
        return result;
    };
    dialog.m_pfnReplaceAll = [](CXFindDialog* d) -> LRESULT {
        CSSpreadView* view = ViewOf(d);
        CSDoc* sheet = view ? view->GetActiveSheet() : nullptr;
        auto* replace = dynamic_cast<CXReplaceDialog*>(d);
        if (!sheet || !replace)
            return 0;
        view->ApplyFindSettings(*d);
        view->m_findData->m_replace = TextOf(replace->m_strReplace);
        const int result = sheet->ReplaceAllMatches(*view->m_findData);
        view->Invalidate(TRUE);
        return result;
    };
}

void CSSpreadView::ApplyFindSettings(CXFindDialog& dialog)
{
    if (!m_findData)
        m_findData = std::make_unique<CCFindData>();
    CCFindData& f = *m_findData;
    m_searched = true;
    // The direction and scope of the last search are read before the fields are overwritten; the
    // end of the method compares them with the new ones.
    const bool before = f.Backward();
    const bool wasInSelection = !(f.m_left == 0 && f.m_top == 0 && f.m_right == CC_MAXCOL && f.m_bottom == CC_MAXROW);
    f.m_find = TextOf(dialog.m_strFind);
    DWORD options = 0;
    if (dialog.m_bOption1)
        options |= CCFindData::FD_MATCHCASE;
    if (dialog.m_bOption2)
        options |= CCFindData::FD_WHOLECELL;
    // The look-in choices: shown values, formula texts, comments (searched as values).
    if (dialog.m_nLookIn == 1)
        options |= CCFindData::FD_FORMULAS;
    // Values other than 1 and 2 are treated as 0. Direction 2 searches backward, 0 and 1 forward;
    // they differ in where a first search begins.
    const int direction = dialog.m_nDirection == 1 || dialog.m_nDirection == 2 ? dialog.m_nDirection : 0;
    if (direction == 2)
        options |= CCFindData::FD_BACKWARD;
    f.m_options = options; // by rows
    bool inSelection = false;
    if (dialog.m_bWholeSheet) {
        f.m_left = 0, f.m_top = 0, f.m_right = CC_MAXCOL, f.m_bottom = CC_MAXROW;
    } else {
        const RECT r = GetSelectionRange();
        f.m_left = r.left, f.m_top = r.top, f.m_right = r.right, f.m_bottom = r.bottom;
        inSelection = true;
    }
    // With hits so far the search goes on from its current cell. If the direction or the scope
    // changed, a new round begins there: the current cell becomes the start and the count returns
    // to 0.
    if (f.m_hits != 0) {
        if (before != f.Backward() || wasInSelection != inSelection) {
            f.m_startCol = f.m_curCol, f.m_startRow = f.m_curRow;
            f.m_hits = 0;
        }
    } else {
        // For a selection of columns 2 to 4 and rows 5 to 9, direction 0 begins at column 2, row
        // 5, while 1 and 2 begin at the active cell.
        const POINT a = GetActiveCell();
        if (direction != 0)
            f.m_curCol = a.x, f.m_curRow = a.y;
        else
            f.m_curCol = f.m_left, f.m_curRow = f.m_top;
        f.m_startCol = f.m_curCol, f.m_startRow = f.m_curRow;
    }
}

void CSSpreadView::RunFindDialog(bool replace)
{
    if (!GetActiveSheet() || GetFrameEditMode() != 0)
        return;
    // The main frame's task panes search; an embedded workbook has no panes and runs the modal
    // dialog, as does a frame that holds no such pane.
    const CSWorkbook* book = GetWorkbook();
    if (!(book && book->IsEmbedded()))
        if (auto* main = dynamic_cast<CSMainFrame*>(AfxGetMainWnd())) {
            CString name;
            name.LoadString(replace ? 10682 : 10640);
            if (main->ShowTaskPane(name, TRUE))
                return;
        }
    // The kept search is put aside; the dialog's own stays only when it searched.
    std::unique_ptr<CCFindData> kept = std::move(m_findData);
    const int keptMode = m_findMode;
    m_findData = std::make_unique<CCFindData>();
    m_findMode = replace ? 2 : 1;
    if (replace) {
        const POINT a = GetActiveCell();
        m_findData->m_startCol = a.x, m_findData->m_startRow = a.y;
    }
    // ApplyFindSettings raises this flag, so after the dialog it tells whether a button has
    // started a search. A dialog closed unused gives the earlier search and mode back, and
    // RepeatSearch goes on with those.
    m_searched = false;
    CWnd* owner = AfxGetMainWnd();
    if (replace) {
        // A new dialog's replacements are an undo step of their own, not the last run's.
        GetActiveSheet()->EndReplaceRun();
        CXReplaceDialog dialog(owner);
        SetUpReplaceDialog(dialog);
        dialog.DoModal();
    } else {
        CXFindDialog dialog(owner);
        SetUpFindDialog(dialog);
        dialog.DoModal();
    }
    if (!m_searched) {
        m_findData = std::move(kept);
        m_findMode = keptMode;
    }
    UpdateFormatControls(255);
}

void CSSpreadView::RepeatSearch()
{
    CSDoc* sheet = GetActiveSheet();
    if (!m_findData || !sheet || GetFrameEditMode() != 0)
        return;
    CCFindData& f = *m_findData;
    const POINT a = GetActiveCell();
    // The active cell is pulled into the searched range: with columns 2 to 4 and the cell in
    // column 7, the search starts in 4. The inner max is there because std::clamp requires that
    // its lower limit does not exceed the upper one.
    f.m_curCol = std::clamp(int(a.x), f.m_left, std::max(f.m_left, f.m_right));
    f.m_curRow = std::clamp(int(a.y), f.m_top, std::max(f.m_top, f.m_bottom));
    f.m_startCol = f.m_curCol, f.m_startRow = f.m_curRow;
    if (m_findMode == 1) {
        const int result = sheet->FindNextMatch(f, true);
        if (result == 0)
            ShowFoundCell();
        else if (result == 2)
            sheet->ShowSearchEndMessage(f);
    } else if (m_findMode == 2) {
        if (sheet->ReplaceAndFindNext(true, f) == 1)
            ShowFoundCell();
        Invalidate(TRUE);
    }
}

void CSSpreadView::ShowFoundCell()
{
    if (!m_findData)
        return;
    const CCFindData& f = *m_findData;
    const POINT cell{f.m_curCol, f.m_curRow};
    const bool inSelection = !(f.m_left == 0 && f.m_top == 0 && f.m_right == CC_MAXCOL && f.m_bottom == CC_MAXROW);
    // After a search in a selection the range stays selected and just the active cell moves in it.
    // Selecting the found cell alone would shrink the range that ApplyFindSettings reads for the
    // next search.
    if (inSelection)
        SelectRangeWithActive(RECT{f.m_left, f.m_top, f.m_right, f.m_bottom}, cell);
    else
        SelectRangeWithActive(RECT{cell.x, cell.y, cell.x, cell.y}, cell);
    ScrollCellIntoView(cell);
    Invalidate(TRUE);
    UpdateFormatControls(255);
}

CCFindData& CSSpreadView::GetFindData()
{
    if (!m_findData)
        return NewFindData(1);
    return *m_findData;
}

// The old data is destroyed here, which ends the life of references handed out earlier. Any mode
// but 2 becomes 1, a find.
CCFindData& CSSpreadView::NewFindData(int mode)
{
    m_findData = std::make_unique<CCFindData>();
    m_findMode = mode == 2 ? 2 : 1;
    return *m_findData;
}

std::u16string CSSpreadView::GetRepeatSearchText() const
{
    auto str = [](UINT id) {
        CString s;
        s.LoadString(id);
        return TextOf(s);
    };
    const int mode = GetFindMode();
    const std::u16string tail = u"\t" + str(10130);
    if (mode == 0)
        return str(10116) + tail;
    if (mode == 1)
        return str(10118) + tail;
    if (mode == 2)
        return str(10119) + tail;
    return tail;
}

BOOL CSSpreadView::IsCommandEnabled(UINT id) const { return RuledState(id).value_or(TRUE); }

std::optional<CSSpreadView::CommandState> CSSpreadView::GetCommandState(UINT id) const
{
    // OnCommand takes nothing without a sheet.
    if (!GetActiveSheet())
        return std::nullopt;
    const bool editing = GetFrameEditMode() != 0;
    CommandState state;
    // Commands with rules come first, then the groups in the order in which OnCommand tries them,
    // so the state shown for an id is that of the group which would run it. An id that none of
    // them handles gives no state.
    if (RuledState(id) || id == ID_S_INSERT_SYMBOL) {
        state.enabled = IsCommandEnabled(id);
        auto str = [](UINT textId) {
            CString s;
            s.LoadString(textId);
            return std::u16string(s.GetString(), size_t(s.GetLength()));
        };
        const CSDoc* sheet = GetActiveSheet();
        if (id == ID_S_EDIT_UNDO && !editing) {
            const CString& undo = sheet->GetUndoText();
            state.text = std::u16string(undo.GetString(), size_t(undo.GetLength())) + u"\t" + str(10129);
        } else if (id == ID_S_EDIT_REDO && !editing) {
            const CString& redo = sheet->GetRedoText();
            state.text = std::u16string(redo.GetString(), size_t(redo.GetLength())) + u"\t" + str(10211);
        } else if (id == ID_S_EDIT_REPEAT) {
            state.text = GetRepeatText();
        } else if (id == ID_S_FIND_NEXT) {
            state.text = GetRepeatSearchText();
        } else if (id == ID_EDIT_CLEAR_ALL || id == ID_S_EDIT_CLEAR_CONTENTS || id == ID_S_EDIT_CLEAR_FORMAT) {
            state.check = 0;
        }
    } else if (CSGridCommands::Handles(id)) {
        state.enabled = CSGridCommands::IsEnabled(*this, id);
        if (id == ID_S_VIEW_GRIDLINES)
            state.check = (GetOptionValues() & 1) ? 1 : 0;
    } else if (CSFormatCommands::Handles(id)) {
        state.enabled = CSFormatCommands::IsEnabled(*this, id);
        state.check = CSFormatCommands::CheckState(*this, id);
    } else if (CSZoomCommands::Handles(id)) {
        // Off while editing; the steps show no check mark.
        state.enabled = !editing;
        if (id != ID_S_VIEW_ZOOM && id != ID_S_ZOOM_DLG)
            state.check = 0;
    } else if (CSInsertDeleteCommands::Handles(id)) {
        state.enabled = CSInsertDeleteCommands::IsEnabled(*this, id);
        state.text = CSInsertDeleteCommands::MenuText(*this, id);
        if (id == ID_S_EDIT_INSERT_ROWS || id == ID_S_EDIT_INSERT_COLS || id == ID_S_EDIT_INSERT_CELLS ||
            id == ID_S_EDIT_DELETE_ROWS || id == ID_S_EDIT_DELETE_COLS)
            state.check = 0;
    } else if (CSNumberFormatCommands::Handles(id)) {
        state.enabled = CSNumberFormatCommands::IsEnabled(*this, id);
        if (id == ID_NUMBER_FORMAT_COMBO) {
            CString s;
            s.LoadString(CSNumberFormatCommands::BoxTextId(*this));
            state.text.assign(s.GetString(), size_t(s.GetLength()));
        }
    } else if (CSViewCommands::Handles(id)) {
        state.enabled = CSViewCommands::IsEnabled(*this, id);
        state.check = CSViewCommands::CheckState(*this, id);
        if (id == ID_S_WINDOW_FREEZE || id == ID_S_WINDOW_FREEZE2)
            state.text = CSViewCommands::FreezeText(*this);
        else if (id == ID_S_TOOLS_PROTECT)
            state.text = CSViewCommands::ProtectText(*this);
    } else if (CSFillCommands::Handles(id)) {
        state.enabled = CSFillCommands::IsEnabled(*this, id);
        if (id == ID_S_FORMAT_PAINTER)
            state.check = IsFormatPainterOn() ? 1 : 0;
    } else if (CSGridDataCommands::Handles(id)) {
        // The filter toggle and comment deletion have no rule; the others do nothing while a
        // cell is edited.
        state.enabled = id == ID_S_RBNS_FILTER || id == ID_S_DATA_FILTER || id == ID_S_DELETE_COMMENT || !editing;
        if (id == ID_S_INSERT_COMMENT)
            state.text = CSGridDataCommands::InsertCommentText(*this);
    } else if (CSFormatDialogCommands::Handles(id)) {
        state.enabled = id != ID_S_FORMAT_CELLS || !editing;
    } else if (CSSortCommands::Handles(id)) {
        state.enabled = CSSortCommands::IsEnabled(*this, id);
    } else {
        return std::nullopt;
    }
    return state;
}

// An empty result means that there is no rule for the id, which is different from FALSE:
// IsCommandEnabled turns it into TRUE, and GetCommandState goes on to the groups.
std::optional<BOOL> CSSpreadView::RuledState(UINT id) const
{
    const bool editing = GetFrameEditMode() != 0;
    const CSDoc* sheet = GetActiveSheet();
    switch (id) {
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
        return TRUE;
    case ID_EDIT_PASTE:
        // In an entry the editor does the pasting, so plain text is what counts. Windows offers
        // CF_TEXT for Unicode text as well, converting it when asked.
        if (editing)
            return IsClipboardFormatAvailable(CF_TEXT);
        return ClipboardHasOwnFormat();
    case kCmdPasteSpecial:
        // Its dialogs paste cells: not into a cell being edited.
        return !editing && ClipboardHasOwnFormat();
    case ID_S_PASTE_FORMULAS:
    case ID_S_PASTE_VALUES:
    case ID_S_PASTE_TRANSPOSED:
    case ID_S_PASTE_LINKS:
    case ID_S_PASTE_SOURCES:
    case ID_S_EDIT_PASTE_CONTENTS:
    case ID_S_EDIT_PASTE_FORMAT: {
        if (editing)
            return FALSE;
        // These commands choose parts of copied cells, so the native block itself must be on the
        // clipboard; text forms do not enable them.
        const UINT native = CSTable::NativeClipboardFormat();
        const std::vector<WORD> offered = CSClipboardFormats::ListClipboardFormats();
        return native && std::find(offered.begin(), offered.end(), WORD(native)) != offered.end();
    }
    case ID_EDIT_CLEAR:
    case ID_EDIT_CLEAR_ALL:
    case ID_S_EDIT_CLEAR_CONTENTS:
    case ID_S_EDIT_CLEAR_FORMAT:
        return !editing;
    case ID_EDIT_UNDO:
    case ID_S_EDIT_UNDO:
        return !editing && sheet && sheet->CanUndo();
    case ID_EDIT_REDO:
    case ID_S_EDIT_REDO:
        return !editing && sheet && sheet->CanRedo();
    case ID_EDIT_REPEAT:
    case ID_S_EDIT_REPEAT:
        return !editing && sheet && sheet->CanRepeat();
    case ID_EDIT_FIND:
    case ID_EDIT_REPLACE:
        return !editing;
    case kCmdSpelling:
    case kCmdCheckSpelling:
        // A session over this sheet (its cell in spelling entry) can always be ended.
        if (sheet && GetSheetSpellingSheet() == sheet)
            return TRUE;
        // A running session counts as an entry, so this line would disable the command that ends
        // it; the test above has to come first.
        return !editing && sheet && CountRanges() == 1 && sheet->GetCellCount() > 0;
    case ID_S_FIND_NEXT:
        return !editing && (GetFindMode() == 1 || GetFindMode() == 2);
    default:
        return std::nullopt;
    }
}

BOOL CSSpreadView::OnCommand(UINT id)
{
    CSFrameData* data = GetFrameData();
    if (data && data->OnCommand(id))
        return TRUE;
    CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return FALSE;
    CSWorkbook* book = GetWorkbook();
    if (book)
        book->MakeFormatTablesCurrent();
    const bool editing = data && data->GetEditMode() != 0;
    CSEdit* editor = editing ? data->GetActiveEditor() : nullptr;
    auto eachRange = [&](int mask) {
        // The loop runs over a copy of the ranges, because clearing cells may reach code that
        // rebuilds m_ranges and would invalidate the iterators.
        for (const CSRangeNodeView& n : std::vector<CSRangeNodeView>(m_ranges)) {
            const RECT r = Normalize(n.range);
            sheet->ClearRange(CSRange{r.left, r.top, r.right, r.bottom}, mask);
        }
        Invalidate(TRUE);
        UpdateFormatControls(1);
    };
    switch (id) {
    case ID_EDIT_PASTE:
        Paste();
        return TRUE;
    case kCmdPasteSpecial:
        if (!editing)
            PasteSpecial();
        return TRUE;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY: {
        // Cut and copy during an entry act on the editor's marked text, and the command counts as
        // taken even with no editor to send it to.
        if (editing) {
            if (editor && editor->m_hWnd)
                editor->SendMessage(id == ID_EDIT_CUT ? WM_CUT : WM_COPY, 0, 0);
            return TRUE;
        }
        if (CountRanges() != 1) {
            AfxMessageBox(kMsgOneRangeOnly, MB_OK);
            return TRUE;
        }
        const RECT r = GetSelectionRange();
        const CSRange range{r.left, r.top, r.right, r.bottom};
        if (id == ID_EDIT_CUT) {
            sheet->CutRange(range);
            Invalidate(TRUE);
            UpdateFormatControls(255);
        } else {
            sheet->CopyRange(range);
        }
        return TRUE;
    }
    case ID_EDIT_CLEAR:
        if (!editing) {
            CSClearDialog dialog(CWnd::FromHandlePermanent(GetHostWindow()));
            // The dialog's answer is a mask like those of the commands below: 3 clears contents, 4
            // formats, 15 everything. An answer of 0 clears nothing.
            if (dialog.DoModal() == IDOK && dialog.what != 0)
                eachRange(dialog.what);
        }
        return TRUE;
    case ID_EDIT_CLEAR_ALL:
        if (!editing)
            eachRange(15);
        return TRUE;
    case ID_S_EDIT_CLEAR_CONTENTS:
        if (!editing)
            eachRange(3);
        return TRUE;
    case ID_S_EDIT_CLEAR_FORMAT:
        if (!editing)
            eachRange(4);
        return TRUE;
    case ID_EDIT_UNDO:
    case ID_S_EDIT_UNDO:
    case ID_EDIT_REDO:
    case ID_S_EDIT_REDO:
        // The command can arrive while it is disabled, so the rule is checked again here. TRUE
        // still says that the id was taken.
        if (!IsCommandEnabled(id))
            return TRUE;
        if (id == ID_EDIT_UNDO || id == ID_S_EDIT_UNDO)
            sheet->Undo();
        else
            sheet->Redo();
        Invalidate(TRUE);
        UpdateFormatControls(255);
        return TRUE;
    case ID_EDIT_REPEAT:
    case ID_S_EDIT_REPEAT: {
        if (!IsCommandEnabled(id))
            return TRUE;
        // One repetition per range; the list is taken before the first one changes anything.
        const std::vector<CSRangeNodeView> ranges = m_ranges;
        const POINT a = GetActiveCell();
        for (const CSRangeNodeView& n : ranges) {
            const RECT r = Normalize(n.range);
            sheet->RepeatLastAction(CSRange{r.left, r.top, r.right, r.bottom}, a.x, a.y);
        }
        Invalidate(TRUE);
        UpdateFormatControls(255);
        return TRUE;
    }
    case ID_S_INSERT_SYMBOL:
        InsertSymbol();
        return TRUE;
    case kCmdSpelling:
    case kCmdCheckSpelling:
        // The session runs over the current range from the active cell; a second command ends it.
        if (IsCommandEnabled(id)) {
            const POINT a = GetActiveCell();
            // Without a range the active cell stands in. A range that cuts through merged cells is
            // widened below to hold them whole.
            const RECT current = m_ranges.empty() ? RECT{a.x, a.y, a.x, a.y} : Normalize(m_ranges.back().range);
            if (CSWorkbook* book = GetWorkbook())
                book->OnSpelling(ExtendOverMergedCells(current), *this);
        }
        return TRUE;
    case ID_EDIT_FIND:
    case ID_EDIT_REPLACE:
        if (!editing)
            RunFindDialog(id == ID_EDIT_REPLACE);
        return TRUE;
    case ID_S_FIND_NEXT:
        if (!editing)
            RepeatSearch();
        return TRUE;
    case ID_S_PASTE_FORMULAS: if (!editing) PasteSpecialWith(0, 2, 0); return TRUE;
    case ID_S_PASTE_VALUES: if (!editing) PasteSpecialWith(0, 1, 0); return TRUE;
    case ID_S_PASTE_TRANSPOSED: if (!editing) PasteSpecialWith(1, 15, 0); return TRUE;
    case ID_S_PASTE_LINKS: if (!editing) PasteSpecialWith(0, 15, 5); return TRUE;
    case ID_S_PASTE_SOURCES: if (!editing) PasteSpecialWith(0, 15, 6); return TRUE;
    case ID_S_EDIT_PASTE_CONTENTS: if (!editing) PasteSpecialWith(0, 3, 0); return TRUE;
    case ID_S_EDIT_PASTE_FORMAT: if (!editing) PasteSpecialWith(0, 4, 0); return TRUE;
    default:
        // The groups are tried in turn until one takes the id; FALSE tells the caller that none
        // did.
        return CSGridCommands::Run(*this, id) || CSFormatCommands::Run(*this, id) || CSZoomCommands::Run(*this, id) ||
               CSInsertDeleteCommands::Run(*this, id) || CSNumberFormatCommands::Run(*this, id) ||
               CSViewCommands::Run(*this, id) || CSFillCommands::Run(*this, id) || CSGridDataCommands::Run(*this, id) ||
               CSFormatDialogCommands::Run(*this, id) || CSSortCommands::Run(*this, id);
    }
}
