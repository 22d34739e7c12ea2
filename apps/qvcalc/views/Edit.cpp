/*
 * Runs the text entry of a cell in two cooperating editors, CSEdit and the formula bar's
 * CSFormulaEdit. Begin ties an editor to a view and a mode; keys pass from PreTranslateMessage
 * through WindowProc to HandleKeyDown, which commits, cancels, starts pointing at cells or lets
 * the control type. CommitEdit writes the text to the view's active cell when the control's modify
 * flag is set, so code that changes the text has to keep that flag right. m_editMode is 0 when no
 * entry is open, and the frame data carries the mode and keeps both editors' text alike.
 */
#include "apps/qvcalc/views/Edit.h"

#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/BrowseForArgs.h"
#include "apps/qvcalc/views/CellEdit.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "apps/qvcalc/views/RichEdit.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/Imm.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/Dialogs.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"

#include <algorithm>
#include <memory>

namespace {

// Takes the place of the application's list while set. It is not owned here, so the list must
// outlive its use; null brings the application's list back.
CQVAutoCorrArr* g_autoCorrectForTesting = nullptr;

// From 0xC0 up everything counts except the multiplication sign (0xD7) and the division sign
// (0xF7), which are operators to the callers.
bool IsLetterOrDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

bool IsWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The nearest character before pos that is not white space; 0 when there is none.
char16_t NonWhiteBefore(const std::u16string& text, int pos)
{
    for (int i = std::min<int>(pos, int(text.size())) - 1; i >= 0; --i)
        if (!IsWhite(text[size_t(i)]))
            return text[size_t(i)];
    return 0;
}

// The keys that end an entry in mode 1 and then move through the grid.
bool IsNavigationKey(UINT key)
{
    return key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_UP ||
           key == VK_RIGHT || key == VK_DOWN;
}

} // namespace

IMPLEMENT_DYNAMIC(CSEdit, CEdit)
IMPLEMENT_DYNAMIC(CSFormulaEdit, CSEdit)

CSEdit::CSEdit() = default;
CSEdit::~CSEdit() = default;

void CSEdit::SetAutoCorrectListForTesting(CQVAutoCorrArr* list) { g_autoCorrectForTesting = list; }

void CSEdit::PreSubclassWindow()
{
    CEdit::PreSubclassWindow();
}

// The owner is asked before the parent; without a window the main window stands in. The result can
// be null, which callers must test.
CSFrameData* CSEdit::GetFrameData() const
{
    if (m_hWnd) {
        HWND start = ::GetWindow(m_hWnd, GW_OWNER);
        if (!start)
            start = ::GetParent(m_hWnd);
        return CSFrameData::FromWindow(start);
    }
    CWnd* main = AfxGetMainWnd();
    return main ? CSFrameData::FromWindow(main->m_hWnd) : nullptr;
}

std::u16string CSEdit::GetText() const
{
    if (!m_hWnd)
        return {};
    CString s;
    GetWindowText(s);
    std::u16string text(s.GetString(), size_t(s.GetLength()));
    // The same cut as in SetEditText, so a longer text does not reach the sheet through this
    // method.
    if (text.size() > size_t(kMaxText))
        text.resize(size_t(kMaxText));
    return text;
}

// Both ends are 0 without a window and come out in ascending order, which the substring arithmetic
// of the callers needs.
void CSEdit::GetSelection(int& start, int& end) const
{
    start = end = 0;
    if (!m_hWnd)
        return;
    CEdit::GetSel(start, end);
    if (start > end)
        std::swap(start, end);
}

void CSEdit::SetTextAndCaret(std::u16string_view text, int caret)
{
    if (!m_hWnd)
        return;
    SetWindowText(std::u16string(text).c_str());
    SetSel(caret, caret);
}

// ---- modes ----

void CSEdit::AnnounceMode(int mode)
{
    // Stored before the frame is looked up, so the mode changes even without one. In mode 1 the
    // arrow keys end the entry; in the others they stay with the text.
    m_editMode = mode;
    CSFrameData* data = GetFrameData();
    if (!data)
        return;
    data->SetEditModeValue(mode);
    data->RefreshPrompt();
    if (CSFormulaEdit* bar = data->GetFormulaEdit(); bar && bar->m_hWnd)
        bar->UpdateWindow();
}

void CSEdit::Begin(CSSpreadView* view, std::u16string_view text, int mode)
{
    m_view = view;
    AnnounceMode(mode);
    // The spelling walk reuses the editor from cell to cell: an empty cell's text replaces the
    // last one's too.
    if (!text.empty() || mode == 3) {
        // In other modes than 3 an empty text leaves the window's contents alone.
        SetEditText(text);
        if (mode == 3 && m_hWnd)
            SetSel(0, 0);
    }
    // CommitEdit skips an unmodified editor, so an entry counts as changed from its start.
    if (m_hWnd)
        SetModify(TRUE);
}

// ---- the chain's operations ----

BOOL CSEdit::CommitEdit()
{
    // Moving the focus or reopening the entry can lead back here; the nested call reports success
    // and leaves the work to the outer one.
    if (m_busy)
        return TRUE;
    m_busy = true;
    HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    if (m_hWnd && GetModify()) {
        // Cleared before the write, so a later commit without new changes does not store the text
        // again.
        SetModify(FALSE);
        const std::u16string text = GetText();
        CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr;
        if (sheet) {
            const POINT a = m_view->GetActiveCell();
            // A formula the engine cannot read would be dropped by the sheet while the old
            // contents stay: it is refused here so that the typed text is not lost.
            bool readable = true;
            if (_IsFormulaPrefix(*sheet->ctx(), text.c_str())) {
                LPCWSTR p = text.c_str();
                while (*p == u' ')
                    ++p;
                // The parse is a probe whose result is deleted. A text starting with @ after its
                // blanks goes to the other parser; the sheet still receives the text with its
                // blanks.
                std::unique_ptr<CCFormula> parsed(*p == u'@' ? QVDOSParse(*sheet->ctx(), p) : ParseFormula(*sheet->ctx(), p));
                readable = parsed != nullptr;
                if (!readable)
                    ::MessageBeep(MB_ICONWARNING);
            }
            if (!readable || !sheet->SetCellText(a.x, a.y, text)) {
                // The refused text goes back into an open entry while m_busy is still set, so a
                // commit caused by this does nothing. FALSE tells callers to keep the key and the
                // focus where they are.
                if (CSFrameData* data = GetFrameData())
                    data->BeginEdit(text, CSEDIT_EDIT);
                ::SetCursor(old);
                m_busy = false;
                return FALSE;
            }
        }
    }
    if (m_view) {
        // The view may have been scrolled away during the entry, so the active cell is brought
        // back even when nothing was written.
        m_view->ScrollCellIntoView(m_view->GetActiveCell());
        m_view->Invalidate(TRUE);
        m_view->UpdateWindow();
    }
    AnnounceMode(0);
    ::SetCursor(old);
    m_busy = false;
    return TRUE;
}

void CSEdit::CancelEdit()
{
    if (m_hWnd && GetModify()) {
        SetModify(FALSE);
        SetEditText(m_view ? m_view->GetActiveCellEditText() : std::u16string());
        // SetEditText has just set the flag; without clearing it again the next commit would write
        // the restored text.
        SetModify(FALSE);
    }
    if (m_view) {
        m_view->ScrollCellIntoView(m_view->GetActiveCell());
        m_view->Invalidate(TRUE);
        m_view->UpdateWindow();
    }
    AnnounceMode(0);
}

void CSEdit::SetEditText(std::u16string_view text)
{
    if (!m_hWnd)
        return;
    const std::u16string t(text.substr(0, size_t(kMaxText)));
    SetTextAndCaret(t, int(t.size()));
    // Text set by code has to be flagged by hand, or CommitEdit could skip it.
    SetModify(TRUE);
}

void CSEdit::ReplaceSelection(std::u16string_view text)
{
    if (!m_hWnd)
        return;
    ReplaceSel(std::u16string(text).c_str(), FALSE);
    SetModify(TRUE);
}

void CSEdit::ReloadCellText()
{
    if (!m_view)
        return;
    SetEditText(m_view->GetActiveCellEditText());
    // The other editor (the formula bar or the cell's) shows the same text.
    if (CSFrameData* data = GetFrameData(); data && data->GetActiveEditor() == this)
        data->SyncEditors();
}

// Replaces the word before the caret by the first enabled item that matches it exactly, case
// included. In "say abt x" with the caret at 7 the word starts at 4; "about" makes it "say about
// x", shift is 2 and the caret goes to 9.
void CSEdit::ApplyAutoCorrect()
{
    if (!m_hWnd)
        return;
    CQVAutoCorrArr* list = g_autoCorrectForTesting;
    if (!list)
        if (auto* app = dynamic_cast<CQVApp*>(AfxGetApp()))
            list = app->GetAutoCorrArr();
    if (!list)
        return;
    const std::u16string text = GetText();
    int a = 0, b = 0;
    GetSelection(a, b);
    // The word just before the caret; a blank between them means no word.
    int start = a;
    // Only a blank ends the word; a tab or a line break would be part of it.
    while (start > 0 && text[size_t(start - 1)] != u' ')
        --start;
    const std::u16string word = text.substr(size_t(start), size_t(a - start));
    if (word.empty())
        return;
    for (int i = 0; i < list->GetCount(); ++i) {
        const CQVAutoCorrectItem* item = list->GetAutoCorrItemRef(i);
        if (!item || !item->IsAutoReplace())
            continue;
        const CString replace = item->GetStrReplace();
        if (std::u16string_view(replace.GetString(), size_t(replace.GetLength())) != word)
            continue;
        CString withText = const_cast<CQVAutoCorrectItem*>(item)->GetStrWithRef();
        std::u16string with(withText.GetString(), size_t(withText.GetLength()));
        // Line breaks at the end of the replacement would otherwise land in the cell's text.
        while (!with.empty() && (with.back() == u'\r' || with.back() == u'\n'))
            with.pop_back();
        const std::u16string result = text.substr(0, size_t(start)) + with + text.substr(size_t(a));
        const int shift = int(with.size()) - int(word.size());
        const BOOL modified = GetModify();
        SetWindowText(result.c_str());
        // Both ends lie at or after the word's end, so the same shift fits both.
        SetSel(a + shift, b + shift);
        SetModify(modified || TRUE);
        return;
    }
}

// ---- pointing and functions ----

void CSEdit::InsertReference(std::u16string_view text)
{
    if (!m_hWnd)
        return;
    int a = 0, b = 0;
    GetSelection(a, b);
    ReplaceSelection(text);
    // The reference stays selected, so the next one pointed at replaces it: "B2" put after "=" is
    // selected from 1 to 3, and "B3" then takes its place.
    SetSel(a, a + int(text.size()));
    SetModify(TRUE);
}

void CSEdit::ResumeAfterPointing(std::u16string_view text)
{
    if (m_view) {
        m_view->ScrollCellIntoView(m_view->GetActiveCell());
        m_view->Invalidate(TRUE);
        m_view->UpdateWindow();
    }
    if (!m_hWnd)
        return;
    const std::u16string full = GetText();
    int a = 0, b = 0;
    GetSelection(a, b);
    // The text goes in at the selection's end; what was selected stays.
    const std::u16string result = full.substr(0, size_t(b)) + std::u16string(text) + full.substr(size_t(b));
    SetTextAndCaret(result, b + int(text.size()));
    // With a reference inserted the arrow keys act on the grid again (mode 1); without one they
    // move in the text (mode 2).
    AnnounceMode(text.empty() ? 2 : 1);
    SetModify(TRUE);
    SetFocus();
}

// A given text goes in at the caret; an empty one asks for the function by dialog and goes on to
// its arguments.
BOOL CSEdit::InsertFunction(std::u16string_view text)
{
    if (!text.empty()) {
        if (!m_hWnd)
            return FALSE;
        const std::u16string full = GetText();
        int a = 0, b = 0;
        GetSelection(a, b);
        // The character before decides the joint: none starts a formula with "=", a letter or
        // digit needs a sign, an operator or bracket needs nothing. With + as the sign, "SUM()"
        // after "=2" gives "=2+ SUM()" and the caret lands at 8, between the brackets.
        const char16_t before = NonWhiteBefore(full, a);
        std::u16string prefix;
        if (before == 0)
            prefix = u"=";
        else if (IsLetterOrDigit(before))
            prefix = std::u16string(1, GetPositiveSign());
        if (!prefix.empty())
            prefix += u' ';
        const std::u16string inserted = prefix + std::u16string(text);
        ReplaceSelection(inserted);
        const std::u16string now = GetText();
        // The search starts at the insertion point, so brackets earlier in the formula are passed
        // over.
        const size_t open = now.find(u'(', size_t(a));
        if (open != std::u16string::npos) {
            const int close = StrFind(now.c_str(), u')', int(open));
            const int end = close < 0 ? int(a + inserted.size()) : close;
            SetSel(int(open) + 1, std::max(int(open) + 1, end));
        }
        SetFocus();
        return TRUE;
    }
    CWnd* main = AfxGetMainWnd();
    CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr;
    CCFunctionDialog dialog(main, sheet ? sheet->ctx() : nullptr);
    // While set, KeepsEditingOnFocusTo holds the entry open; otherwise the dialog taking the focus
    // would commit the half-written text.
    m_functionDialogOpen = 1;
    const INT_PTR result = dialog.DoModal();
    m_functionDialogOpen = 0;
    if (result != IDOK)
        return FALSE;
    return EditFunctionArguments(dialog.GetDescriptionId());
}

BOOL CSEdit::EditFunctionArguments(UINT stringId)
{
    CSFrameData* data = GetFrameData();
    if (!data || !m_view)
        return FALSE;
    data->SetFunctionArgsDialog(nullptr);
    const POINT active = m_view->GetActiveCell();
    // The frame data owns the dialog from here on, and the raw pointer is for this call's use. The
    // previous dialog was dropped above.
    auto owned = std::make_unique<CSBrowseForArgs>(GetParent(), stringId);
    CSBrowseForArgs* dialog = owned.get();
    data->SetFunctionArgsDialog(std::move(owned));
    m_view->SetEditMode(2);
    m_argumentDialogOpen = 1;
    const INT_PTR result = dialog->DoModal();
    m_argumentDialogOpen = 0;
    m_view->SetEditMode(0);
    // Pointing at arguments can move the selection. The commit below writes to the active cell, so
    // the starting cell has to be active again first.
    m_view->SelectRangeWithActive(RECT{active.x, active.y, active.x, active.y}, active);
    if (result == IDOK) {
        SetEditText(dialog->GetFormula());
        return CommitEdit();
    }
    if (result == -1) {
        // The dialog could not be shown: the function goes in bare, the entry stays.
        const char16_t* name = CCFuncs::GetFuncString(stringId);
        return name && *name ? InsertFunction(std::u16string(name) + u"()") : FALSE;
    }
    // Any other answer gives up the whole entry, not just the function.
    CancelEdit();
    return FALSE;
}

BOOL CSEdit::IsFormulaText() const
{
    CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr;
    const std::u16string text = GetText();
    // Without a sheet there is no context to ask for its formula prefixes, so a leading = decides.
    if (!sheet)
        return !text.empty() && text[0] == u'=';
    return _IsFormulaPrefix(*sheet->ctx(), text.c_str());
}

// True when the caret in a formula follows something other than a letter or digit: "=A1+" waits
// for a reference, "=A1" does not.
BOOL CSEdit::WaitsForReference() const
{
    if (!IsFormulaText())
        return FALSE;
    int a = 0, b = 0;
    GetSelection(a, b);
    const char16_t before = NonWhiteBefore(GetText(), a);
    return before != 0 && !IsLetterOrDigit(before);
}

// ---- messages ----

BOOL CSEdit::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || !m_hWnd || pMsg->hwnd != m_hWnd)
        return CEdit::PreTranslateMessage(pMsg);
    const bool key = pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_UNICHAR;
    // Escape and Delete skip the frame's accelerators, so they cancel the entry or delete text
    // rather than run a command.
    const bool own = pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_DELETE);
    if (m_view && key && !own && TranslateFrameAccelerators(m_view, pMsg))
        return TRUE;
    ::TranslateMessage(pMsg);
    ::DispatchMessageW(pMsg);
    // The message has been dispatched here; TRUE keeps the message loop from sending it a second
    // time.
    return TRUE;
}

void CSEdit::PassKeyToView(UINT key)
{
    if (!m_view)
        return;
    // The focus goes over before the key. KeepsEditingOnFocusTo accepts the view's window, so this
    // move alone commits nothing, which pointing depends on.
    if (HWND h = m_view->GetHostWindow())
        ::SetFocus(h);
    m_view->OnKeyDown(key, 1, 0);
}

// TRUE means the key is used up and does not reach the edit control.
BOOL CSEdit::HandleKeyDown(UINT key, UINT, UINT)
{
    switch (key) {
    case VK_RETURN:
        // The last word has no blank after it, so it is corrected here, before the commit reads
        // the text.
        ApplyAutoCorrect();
        [[fallthrough]];
    case VK_TAB: {
        CSSpreadView* view = m_view;
        if (CommitEdit()) {
            // The commit moves the focus and may change m_view, so the view it began with is put
            // back before the key is passed on.
            m_view = view;
            PassKeyToView(key);
        }
        return TRUE;
    }
    case VK_ESCAPE:
        CancelEdit();
        return TRUE;
    case VK_SPACE:
        // Corrects the word before the blank goes in; FALSE then lets the control type the blank.
        ApplyAutoCorrect();
        return FALSE;
    case VK_DECIMAL:
        // The character follows in WM_CHAR, where it is exchanged for the sheet's decimal
        // separator.
        m_decimalKeyPending = 1;
        return FALSE;
    default:
        break;
    }
    if (!IsNavigationKey(key) || m_editMode != 1)
        return FALSE;
    CSSpreadView* view = m_view;
    const bool formula = IsFormulaText() != FALSE;
    if (formula && view) {
        // Where a reference is due, the arrow starts pointing in the grid and the entry stays
        // open.
        if (WaitsForReference()) {
            view->SetEditMode(1);
            if (CSFrameData* data = GetFrameData())
                data->RefreshPrompt();
            PassKeyToView(key);
            return TRUE;
        }
    }
    CSFrameData* data = GetFrameData();
    // Otherwise the entry ends and the grid repeats the key, so the active cell moves. A refused
    // commit keeps the entry and the key has no further effect.
    if (CommitEdit()) {
        if (formula && data)
            data->RefreshPrompt();
        m_view = view;
        PassKeyToView(key);
    } else if (formula && data) {
        data->RefreshPrompt();
    }
    return TRUE;
}

BOOL CSEdit::KeepsEditingOnFocusTo(HWND next) const
{
    if (!next || m_functionDialogOpen || m_argumentDialogOpen)
        return TRUE;
    if (m_view && next == m_view->GetHostWindow())
        return TRUE;
    // The font-name and font-size boxes of the command bars change the entry's font.
    const int id = ::GetDlgCtrlID(next);
    return id == int(ID_FONTNAME_COMBO) || id == int(ID_FONTSIZE_COMBO);
}

// Rebuilds the text from m_snapshot, which holds it without the unfinished composition, and
// m_insertionPoint. With "ab", point 1 and result "X" the text becomes "aXb" and the caret 2.
LRESULT CSEdit::OnImeComposition(WPARAM wParam, LPARAM lParam)
{
    HIMC imc = ImmGetContext(m_hWnd);
    if (!imc)
        return 0;
    std::u16string text = GetText();
    int a = 0, b = 0;
    GetSelection(a, b);
    if (lParam & GCS_RESULTSTR) {
        // A result that arrives without a started composition takes the present text and caret as
        // its base.
        if (m_insertionPoint < 0 || !m_composing) {
            m_insertionPoint = a;
            m_snapshot = text;
        }
        const LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
        // The size comes in bytes, two for each UTF-16 unit; an error code is negative and counts
        // as empty.
        std::u16string result(size_t(std::max<LONG>(bytes, 0)) / 2, u'\0');
        if (bytes > 0)
            ImmGetCompositionStringW(imc, GCS_RESULTSTR, result.data(), DWORD(bytes));
        ImmReleaseContext(m_hWnd, imc);
        const size_t at = std::min(size_t(std::max(m_insertionPoint, 0)), m_snapshot.size());
        std::u16string now = m_snapshot.substr(0, at) + result + m_snapshot.substr(at);
        if (now.size() > size_t(kMaxText))
            now.resize(size_t(kMaxText));
        const int caret = int(std::min(at + result.size(), now.size()));
        SetTextAndCaret(now, caret);
        // Point and snapshot move past the result, so a further result of the same input is added
        // after it.
        m_insertionPoint = caret;
        m_composing = 0;
        m_snapshot = now;
        SetModify(TRUE);
        return 0;
    }
    const int at = std::max(m_insertionPoint, 0);
    if (lParam & GCS_COMPSTR) {
        m_composing = 1;
        const LONG bytes = ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0);
        // The plain text is put back before the control handles the message, so the previous
        // composition string does not pile up.
        if (bytes >= 0)
            SetTextAndCaret(m_snapshot, at);
    } else {
        SetTextAndCaret(m_snapshot, at);
    }
    ImmReleaseContext(m_hWnd, imc);
    return CEdit::WindowProc(WM_IME_COMPOSITION, wParam, lParam);
}

LRESULT CSEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        // This limits what the user types, not text set by code, which is why SetEditText and
        // GetText cut as well.
        SendMessage(EM_LIMITTEXT, kMaxText, 0);
        return r;
    }
    case WM_KEYDOWN:
        if (HandleKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)))
            return 0;
        break;
    case WM_CHAR:
        // Enter, Tab and Escape acted on their key-down; line breaks come with Alt+Enter only.
        if (wParam == u'\r' || wParam == u'\n' || wParam == u'\t' || wParam == 0x1B)
            return 0;
        if (m_decimalKeyPending) {
            // Cleared before the resend, so the separator's own WM_CHAR passes straight through.
            // Where the separator is a comma, a keypad point becomes a comma.
            m_decimalKeyPending = 0;
            CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr;
            const char16_t separator = sheet ? GetNumberDeciamalSeparartor(*sheet->ctx()) : GetNumberDeciamalSeparartor();
            if (char16_t(wParam) != separator)
                return SendMessage(WM_CHAR, separator, lParam);
        }
        break;
    case WM_LBUTTONDOWN:
        // A click in the text means editing inside it, so from now on the arrow keys move the
        // caret instead of ending the entry.
        if (m_editMode == 1)
            AnnounceMode(2);
        break;
    case WM_KILLFOCUS: {
        if (HIMC imc = ImmGetContext(m_hWnd)) {
            // The composition is finished first, so its characters are in the window before the
            // commit below reads it.
            ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
            ImmReleaseContext(m_hWnd, imc);
            // A negative point makes the next result start from the caret of that moment.
            m_insertionPoint = -1;
            m_snapshot.clear();
            m_composing = 0;
        }
        const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        if (m_editMode != 0 && !KeepsEditingOnFocusTo(reinterpret_cast<HWND>(wParam)))
            CommitEdit();
        return r;
    }
    case WM_IME_STARTCOMPOSITION: {
        m_composing = 1;
        int a = 0, b = 0;
        GetSelection(a, b);
        m_insertionPoint = a;
        m_snapshot = GetText();
        break;
    }
    case WM_IME_COMPOSITION:
        return OnImeComposition(wParam, lParam);
    case WM_IME_ENDCOMPOSITION:
        SetModify(TRUE);
        break;
    default:
        break;
    }
    const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
    // What is typed in one editor shows in the other as it is typed (the formula bar follows
    // the cell's editor and the other way round), not on the bar's next repaint.
    switch (message) {
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
        // The handle is tested again because the message may have closed the editor. Only the
        // active editor pushes its text, so the other one does not overwrite it.
        if (CSFrameData* data = m_hWnd && m_editMode != 0 ? GetFrameData() : nullptr;
            data && data->GetActiveEditor() == this)
            data->SyncEditors();
        break;
    default:
        break;
    }
    return r;
}

// ---- the formula bar's editor ----

CSFormulaEdit::CSFormulaEdit() = default;
CSFormulaEdit::~CSFormulaEdit() = default;

// Closes the cell's editor, which shared the entry, and returns the focus to the grid, after a
// commit as after a cancel.
void CSFormulaEdit::AfterEnd()
{
    CSFrameData* data = GetFrameData();
    if (data && data->GetCellEdit() && data->GetCellEdit()->m_hWnd)
        data->GetCellEdit()->DestroyWindow();
    if (m_view)
        if (HWND h = m_view->GetHostWindow())
            ::SetFocus(h);
}

BOOL CSFormulaEdit::CommitEdit()
{
    const BOOL ok = CSEdit::CommitEdit();
    // A refused commit leaves both editors open and the focus in place, so the typed text can be
    // corrected.
    if (ok) {
        if (m_hWnd)
            SetSel(-1, 0);
        AfterEnd();
    }
    return ok;
}

void CSFormulaEdit::CancelEdit()
{
    CSEdit::CancelEdit();
    AfterEnd();
}

LRESULT CSFormulaEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        // Claims Tab, Enter and the arrows too, which dialog-style key handling would otherwise
        // take.
        return DLGC_WANTALLKEYS;
    case WM_PAINT:
        // The bar shows what the active editor holds each time it paints.
        if (CSFrameData* data = GetFrameData())
            data->SyncEditors();
        break;
    case WM_SETFOCUS: {
        const LRESULT r = CSEdit::WindowProc(message, wParam, lParam);
        CSFrameData* data = GetFrameData();
        if (!data)
            return r;
        data->SetActiveEditor(this);
        // No window lost the focus to the bar, so no new entry is begun.
        if (!wParam)
            return r;
        CSSpreadView* grid = data->GetActiveGrid();
        if (data->GetEditMode() != 0) {
            // An entry is already open: coming to the bar ends pointing in the grid but keeps the
            // text and the mode.
            if (grid && grid->GetEditMode() == 1)
                grid->SetEditMode(0);
        } else {
            // The view has to be set before the entry opens, since later commits and cancels work
            // through it.
            m_view = grid;
            AnnounceMode(2);
            data->PlaceInCellEditor();
        }
        // Set once more after PlaceInCellEditor, so the bar ends up as the active editor whatever
        // that call did.
        data->SetActiveEditor(this);
        data->RefreshPrompt();
        return r;
    }
    default:
        break;
    }
    return CSEdit::WindowProc(message, wParam, lParam);
}
