/*
 * Writes a running input-method composition straight into the caret's text body and keeps track of
 * it as a start position and a length. CWIMMgr picks one manager by keyboard language and routes
 * the view's messages to it: a start message fixes the position, each composition message replaces
 * the stretch with the new string, a result string makes it permanent, and the end message removes
 * what was never committed. Strings, attributes and clauses pass through member buffers, so
 * m_nCompStringBytes describes whichever part was read last. Interim text goes in with undo
 * recording off, committed text with it on.
 */
#include "apps/qvwrite/view/ImeManager.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/ScriptFontSwitcher.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/user/Display.h"
#include "platform/user/Imm.h"
#include "platform/user/WinUser.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <vector>

namespace {

// The body the composition goes into.
CTextBody* ActiveBody(CWView* view) { return view ? view->GetCaretBody() : nullptr; }

// The input context of the view's window for one call.
class Context {
public:
    explicit Context(HWND hwnd) : m_hWnd(hwnd), m_himc(::ImmGetContext(hwnd)) {}
    ~Context()
    {
        // ImmGetContext gives null when the window has no input context, and then there is nothing
        // to release.
        if (m_himc)
            ::ImmReleaseContext(m_hWnd, m_himc);
    }
    // A copy would release the same context a second time.
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    HIMC get() const { return m_himc; }

private:
    HWND m_hWnd;
    HIMC m_himc;
};

} // namespace

CWIMMgrImpl::~CWIMMgrImpl() = default;
CWIMMgrImplJp::~CWIMMgrImplJp() = default;
CWIMMgrImplCn::~CWIMMgrImplCn() = default;
CWIMMgrImplKo::~CWIMMgrImplKo() = default;

// A start of -1 means that no composition has a place in the text yet; EndComposition tests for it
// before it moves the caret.
void CWIMMgrImpl::Reset()
{
    m_bComposing = 0;
    m_nCompStart = -1;
    m_nCompLength = 0;
    m_nCompStringBytes = 0;
}

// Layout 0 is the calling thread's current one. The flags are cached for IsAtCaret, so they are
// stale after a layout change until this runs again.
void CWIMMgrImpl::UpdateProperty() { m_dwProperty = ::ImmGetProperty(::GetKeyboardLayout(0), IGP_PROPERTY); }

// True when the input method lets the application draw the composition at the caret. When it is
// false, the start, end and composition-string handlers return 0, so those messages are not
// consumed.
BOOL CWIMMgrImpl::IsAtCaret() const { return (m_dwProperty & IME_PROP_AT_CARET) != 0; }

// Clears the old language's composition state first, then reads the new input method's properties.
// Only the low byte of the character set is kept.
void CWIMMgrImpl::OnInputLangChange(int charset, HKL layout)
{
    Reset();
    UpdateProperty();
    m_keyboardLayout = layout;
    m_nCharset = charset & 0xFF;
}

// The stored count is in bytes and a UTF-16 unit takes two, so 6 bytes give 3 characters. The
// clamp keeps the length within the 301-element buffer.
std::u16string CWIMMgrImpl::GetCompositionString() const
{
    return std::u16string(m_compString.data(), size_t(std::clamp(m_nCompStringBytes / 2, 0, 301)));
}

// Overwrites the one shared string buffer, so a result has to be used before the composition
// string is read. ImmGetCompositionStringW reports errors as negative values, which are stored
// here as an empty string; FALSE means only that there was no context.
BOOL CWIMMgrImpl::ReadString(DWORD part)
{
    Context ctx(m_pView->m_hWnd);
    if (!ctx.get())
        return FALSE;
    const LONG n = ::ImmGetCompositionStringW(ctx.get(), part, m_compString.data(), DWORD(m_compString.size() * 2));
    m_nCompStringBytes = n > 0 ? int(n) : 0;
    return TRUE;
}

BOOL CWIMMgrImpl::ReadAttributes()
{
    Context ctx(m_pView->m_hWnd);
    if (!ctx.get())
        return FALSE;
    const LONG n = ::ImmGetCompositionStringW(ctx.get(), GCS_COMPATTR, m_compAttr.data(), DWORD(m_compAttr.size()));
    m_nCompAttrBytes = n > 0 ? int(n) : 0;
    return TRUE;
}

// Clause entries are 4-byte character offsets, so 12 returned bytes make 3 entries.
BOOL CWIMMgrImpl::ReadClauses()
{
    Context ctx(m_pView->m_hWnd);
    if (!ctx.get())
        return FALSE;
    const LONG n = ::ImmGetCompositionStringW(ctx.get(), GCS_COMPCLAUSE, m_compClause.data(), DWORD(m_compClause.size() * 4));
    m_nClauseCount = n > 0 ? int(n / 4) : 0;
    return TRUE;
}

// The composition replaces a selection, as typing does. That deletion is recorded for undo, unlike
// the interim text that follows. The start is taken from the caret after the deletion, because the
// deletion moves it.
void CWIMMgrImpl::BeginComposition()
{
    CTextBody* body = ActiveBody(m_pView);
    if (!body)
        return;
    if (body->selStart != body->selEnd) {
        const int s = body->selStart, e = body->selEnd;
        body->ClearSelection();
        DeleteText(s, e - s, TRUE);
    }
    body->spellCheckPending = 1;
    m_nCompStart = body->caretPos;
    m_nCompLength = 0;
}

// The document's undo switch is set for this one insertion and then put back, so the caller's
// setting survives. Empty text changes nothing. The attributes, when given, hold one byte for each
// character.
void CWIMMgrImpl::InsertText(int pos, const std::u16string& text, BOOL undo, const BYTE* attributes)
{
    CTextBody* body = ActiveBody(m_pView);
    if (!body || text.empty())
        return;
    CWDocument* doc = body->document;
    const INT saved = doc->recordUndo;
    doc->recordUndo = undo ? 1 : 0;
    body->InsertText(pos, text, attributes, TRUE);
    doc->recordUndo = saved;
}

void CWIMMgrImpl::DeleteText(int pos, int length, BOOL undo)
{
    CTextBody* body = ActiveBody(m_pView);
    if (!body || length <= 0)
        return;
    CWDocument* doc = body->document;
    const INT saved = doc->recordUndo;
    doc->recordUndo = undo ? 1 : 0;
    body->SetCaret(pos);
    body->DeleteRange(pos, pos + length, TRUE);
    doc->recordUndo = saved;
}

// Deletes and inserts as one step. With undo on, a group is opened around both and closed
// afterwards, so they belong to one undo entry. A length of 0 makes this a plain insertion,
// because DeleteText ignores it.
void CWIMMgrImpl::ReplaceText(int pos, int length, const std::u16string& text, const BYTE* attributes, BOOL undo)
{
    CTextBody* body = ActiveBody(m_pView);
    if (!body)
        return;
    CWDocument* doc = body->document;
    const INT saved = doc->recordUndo;
    doc->recordUndo = undo ? 1 : 0;
    // A refused group still lets the replacement happen.
    CWOpBigUndo* group = undo && doc->undoStack ? CWOpBigUndo::Open(doc, CString()) : nullptr;
    DeleteText(pos, length, FALSE);
    InsertText(pos, text, undo, attributes);
    if (group)
        group->Close();
    doc->recordUndo = saved;
}

// Turns the interim text into the final result and moves the start past it. With start 10, length
// 3 and a 4-character result, positions 10 to 12 are replaced, the start becomes 14 and the length
// 0, so a composition that goes on is written after the committed text.
void CWIMMgrImpl::CommitJapanese()
{
    const std::u16string result = GetCompositionString();
    if (m_nCompLength != 0)
        ReplaceText(m_nCompStart, m_nCompLength, result, nullptr, TRUE);
    else
        InsertText(m_nCompStart, result, TRUE, nullptr);
    m_nCompStart += int(result.size());
    m_nCompLength = 0;
}

// The length is updated after the replacement, because the next call needs it to know how much to
// take out.
void CWIMMgrImpl::UpdateWith(const BYTE* attributes)
{
    const std::u16string text = GetCompositionString();
    ReplaceText(m_nCompStart, m_nCompLength, text, attributes, FALSE);
    m_nCompLength = int(text.size());
}

// Returns 0 only when a composition string arrives for an input method that does not draw at the
// caret; a missing context still counts as handled.
int CWIMMgrImpl::ProcessComposition(WPARAM, LPARAM flags)
{
    Context ctx(m_pView->m_hWnd);
    if (!ctx.get())
        return 1;
    if ((flags & GCS_COMPSTR) && !IsAtCaret())
        return 0;
    // No flags means the composition was cancelled. The zero count makes EndComposition delete the
    // interim text.
    if (flags == 0)
        m_nCompStringBytes = 0;
    // The result goes before the composition string: both use the same buffer, and committing
    // moves the start to where the new composition belongs.
    if (flags & GCS_RESULTSTR) {
        ReadString(GCS_RESULTSTR);
        if (m_nCompStringBytes > 0)
            CommitJapanese();
    }
    if (flags & GCS_COMPSTR) {
        ReadString(GCS_COMPSTR);
        if (flags & GCS_COMPATTR)
            ReadAttributes();
        if (flags & GCS_COMPCLAUSE)
            ReadClauses();
        if (m_nCompStringBytes > 0) {
            // Input 8, target 16, converted 32; 0x40 marks each clause's last character.
            const int n = m_nCompStringBytes / 2;
            std::vector<BYTE> attrs(size_t(n), 0);
            for (int k = 0; k < n; ++k) {
                const BYTE a = k < m_nCompAttrBytes ? m_compAttr[size_t(k)] : 0;
                attrs[size_t(k)] = a == 0 ? 8 : a == 1 ? 16 : a == 2 ? 32 : 0;
                // Clause entries are the offsets at which clauses begin, with the string's length
                // last, so an entry equal to k + 1 means that character k ends a clause. Entries
                // 0, 2, 5 mark characters 1 and 4; an input character there becomes 8 | 0x40 =
                // 0x48.
                for (int c = 0; c < m_nClauseCount; ++c)
                    if (m_compClause[size_t(c)] == k + 1)
                        attrs[size_t(k)] |= 0x40;
            }
            UpdateWith(attrs.data());
        }
    }
    if (flags & GCS_CURSORPOS) {
        // The return value is the cursor's offset within the composition; a negative error code is
        // taken as 0, which is the start.
        const LONG cursor = ::ImmGetCompositionStringW(ctx.get(), GCS_CURSORPOS, nullptr, 0);
        if (CTextBody* body = ActiveBody(m_pView))
            body->SetCaret(m_nCompStart + std::max<LONG>(cursor, 0));
        m_pView->UpdateCaret(FALSE);
    }
    m_pView->AfterEdit(m_pView->GetPageCount());
    return 1;
}

// Differs from the base in three ways: a result can arrive without interim text, attributes are
// reduced to one kind, and the candidate window is placed here because OnNotify does nothing for
// this class.
int CWIMMgrImplCn::ProcessComposition(WPARAM, LPARAM flags)
{
    Context ctx(m_pView->m_hWnd);
    if (!ctx.get())
        return 1;
    if ((flags & GCS_COMPSTR) && !IsAtCaret())
        return 0;
    if (flags == 0)
        m_nCompStringBytes = 0;
    if (flags & GCS_RESULTSTR) {
        ReadString(GCS_RESULTSTR);
        if (m_nCompStringBytes > 0) {
            if (m_nCompLength != 0) {
                CommitJapanese();
            } else {
                const std::u16string result = GetCompositionString();
                // With no interim text the start may be out of date, so BeginComposition takes it
                // from the caret and removes a selection. EndComposition then only sets the caret,
                // as the byte count is not zero.
                BeginComposition();
                InsertText(m_nCompStart, result, TRUE, nullptr);
                m_nCompStart += int(result.size());
                EndComposition();
            }
        }
    }
    if (flags & GCS_COMPSTR) {
        ReadString(GCS_COMPSTR);
        if (flags & GCS_COMPATTR)
            ReadAttributes();
        if (flags & GCS_COMPCLAUSE)
            ReadClauses();
        if (m_nCompStringBytes > 0) {
            // The characters the input method gave attributes for are input (8); the array
            // covers the whole string, so characters past them carry none.
            const int n = m_nCompStringBytes / 2;
            std::vector<BYTE> attrs(size_t(n), 0);
            // The count may come from an earlier, longer string when this message brings no
            // attributes; the clamp keeps the fill inside the new array.
            std::fill_n(attrs.begin(), std::clamp(m_nCompAttrBytes, 0, n), BYTE(8));
            UpdateWith(attrs.data());
        }
    }
    if (flags & GCS_CURSORPOS) {
        const LONG cursor = ::ImmGetCompositionStringW(ctx.get(), GCS_CURSORPOS, nullptr, 0);
        if (CTextBody* body = ActiveBody(m_pView))
            body->SetCaret(m_nCompStart + std::max<LONG>(cursor, 0));
        m_pView->UpdateCaret(FALSE);
        // Read after UpdateCaret, so the candidate window follows the caret's new place.
        POINT caret{};
        ::GetCaretPos(&caret);
        CANDIDATEFORM form{0, CFS_CANDIDATEPOS, POINT{caret.x, caret.y + 5}, RECT{}};
        ::ImmSetCandidateWindow(ctx.get(), &form);
    }
    m_pView->AfterEdit(m_pView->GetPageCount());
    return 1;
}

void CWIMMgrImplKo::BeginComposition()
{
    CWIMMgrImpl::BeginComposition();
    m_bKoreanComposing = 1;
}

// Writes interim text without attributes, and after a result puts the caret behind the committed
// text at once, since this class's EndComposition does not move it.
int CWIMMgrImplKo::ProcessComposition(WPARAM, LPARAM flags)
{
    Context ctx(m_pView->m_hWnd);
    if (!ctx.get())
        return 1;
    if ((flags & GCS_COMPSTR) && !IsAtCaret())
        return 0;
    if (flags == 0)
        m_nCompStringBytes = 0;
    if (flags & GCS_RESULTSTR) {
        ReadString(GCS_RESULTSTR);
        if (m_nCompStringBytes > 0) {
            const std::u16string result = GetCompositionString();
            ReplaceText(m_nCompStart, m_nCompLength, result, nullptr, TRUE);
            m_nCompStart += int(result.size());
            m_nCompLength = 0;
            if (CTextBody* body = ActiveBody(m_pView))
                body->SetCaret(m_nCompStart);
            m_pView->UpdateCaret(FALSE);
        }
    }
    if (flags & GCS_COMPSTR) {
        ReadString(GCS_COMPSTR);
        if (m_nCompStringBytes > 0)
            UpdateWith(nullptr);
    }
    if (flags & GCS_CURSORPOS) {
        const LONG cursor = ::ImmGetCompositionStringW(ctx.get(), GCS_CURSORPOS, nullptr, 0);
        if (CTextBody* body = ActiveBody(m_pView))
            body->SetCaret(m_nCompStart + std::max<LONG>(cursor, 0));
        m_pView->UpdateCaret(FALSE);
    }
    m_pView->AfterEdit(m_pView->GetPageCount());
    return 1;
}

// A byte count of 0 means that the last message was a cancel or an empty string, so what is still
// in the document is removed without an undo record. After a commit the count is not zero and the
// text stays.
void CWIMMgrImpl::EndComposition()
{
    if (m_nCompStringBytes == 0) {
        DeleteText(m_nCompStart, m_nCompLength, FALSE);
        m_nCompLength = 0;
    }
    if (CTextBody* body = ActiveBody(m_pView))
        if (m_nCompStart >= 0)
            body->SetCaret(m_nCompStart);
    m_pView->AfterEdit(m_pView->GetPageCount());
    m_pView->UpdateCaret(FALSE);
}

void CWIMMgrImplKo::EndComposition()
{
    if (m_nCompStringBytes == 0) {
        DeleteText(m_nCompStart, m_nCompLength, FALSE);
        m_nCompLength = 0;
    }
    m_bKoreanComposing = 0;
    m_pView->AfterEdit(m_pView->GetPageCount());
}

// Asks the input method to finish with the current string, so its result comes back as an ordinary
// composition message.
void CWIMMgrImpl::CompleteComposition()
{
    Context ctx(m_pView->m_hWnd);
    if (ctx.get())
        ::ImmNotifyIME(ctx.get(), NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
}

// The composing flag is set even when the input method draws its own window; IsComposing and
// OnKeyDown therefore also test IsAtCaret.
int CWIMMgrImpl::OnStartComposition()
{
    m_bComposing = 1;
    // The typing face follows the input language.
    if (CTextBody* body = ActiveBody(m_pView))
        if (body->scriptRules) {
            body->scriptRules->SetInputLanguageIfChanged(m_nCharset, INT(LOWORD(reinterpret_cast<UINT_PTR>(m_keyboardLayout))));
            body->scriptRules->OnCharTyped(-1);
        }
    if (!IsAtCaret())
        return 0;
    BeginComposition();
    return 1;
}

int CWIMMgrImpl::OnComposition(WPARAM wParam, LPARAM lParam) { return ProcessComposition(wParam, lParam) != 0; }

int CWIMMgrImpl::OnEndComposition()
{
    if (!IsAtCaret()) {
        m_bComposing = 0;
        return 0;
    }
    EndComposition();
    m_bComposing = 0;
    return 1;
}

// The vertical position comes from the text layout and the horizontal one from the system caret.
// The line's bottom is worked out in document units and converted by DocToDevice before the 3
// pixels are added.
void CWIMMgrImpl::PlaceCandidateBelowLine()
{
    CTextBody* body = ActiveBody(m_pView);
    Context ctx(m_pView->m_hWnd);
    if (!body || !ctx.get())
        return;
    const int line = body->FindLineAt(std::max(m_nCompStart, 0));
    const bool main = body == body->document->GetMainBody();
    // The main body is spread over several frames, so the one holding the line is looked up, with
    // 0 if none is found. Other bodies use frame 0 and the current page.
    const int frame = main ? std::max(body->FindFrameIndexAt(body->lines[line].start), 0) : 0;
    const POINT origin = m_pView->GetFrameOrigin(body, main ? frame : m_pView->GetCurrentPage());
    int x = 0, y = origin.y + body->GetLineOriginInFrame(line, frame).y + body->lines[line].height;
    m_pView->DocToDevice(x, y);
    POINT caret{};
    ::GetCaretPos(&caret);
    CANDIDATEFORM form{0, CFS_CANDIDATEPOS, POINT{caret.x, y + 3}, RECT{}};
    ::ImmSetCandidateWindow(ctx.get(), &form);
}

int CWIMMgrImpl::OnNotify(WPARAM wParam, LPARAM)
{
    if (wParam == IMN_OPENCANDIDATE)
        PlaceCandidateBelowLine();
    return 0;
}

// Consumes keys while a composition is in the text, so the view does not also act on them.
int CWIMMgrImpl::OnKeyDown() const { return m_bComposing && IsAtCaret(); }

// The call is virtual: the Korean manager overrides it with an empty body, so nothing is completed
// there.
void CWIMMgrImpl::OnKillFocus() { CompleteComposition(); }

// ---- the view's record ----

CWIMMgr::CWIMMgr(CWView* view)
    : m_pView(view), m_jp(std::make_unique<CWIMMgrImplJp>(view)), m_cn(std::make_unique<CWIMMgrImplCn>(view)),
      m_ko(std::make_unique<CWIMMgrImplKo>(view))
{
    // The layout's character set, from its language's ANSI code page (0 when unknown).
    const HKL layout = ::GetKeyboardLayout(0);
    // TranslateCharsetInfo takes the code page itself in the pointer argument when TCI_SRCCODEPAGE
    // is given, hence the cast.
    const UINT codePage = ScriptFontSwitcher::AnsiCodePageOfLanguage(LOWORD(reinterpret_cast<UINT_PTR>(layout)));
    CHARSETINFO info{};
    const int charset =
        TranslateCharsetInfo(reinterpret_cast<DWORD*>(uintptr_t(codePage)), &info, TCI_SRCCODEPAGE) ? int(info.ciCharset) : 0;
    SelectByLanguage(layout, charset);
}

// The pointer only refers to one of the three owned managers, so it is dropped before they are
// destroyed.
CWIMMgr::~CWIMMgr() { m_pCurrent = nullptr; }

void CWIMMgr::SelectByLanguage(HKL layout, int charset)
{
    // Done while m_pCurrent is still the old manager. The context is notified directly, so this
    // also completes a Korean composition, which CompleteComposition would skip.
    if (m_pView && m_pView->m_hWnd) {
        Context ctx(m_pView->m_hWnd);
        if (ctx.get())
            ::ImmNotifyIME(ctx.get(), NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    }
    // The whole language id is compared, sublanguage included, so a Chinese layout other than
    // these two gets no manager.
    switch (LOWORD(reinterpret_cast<UINT_PTR>(layout))) {
    case 0x0411:
        m_pCurrent = m_jp.get();
        break;
    case 0x0412:
        m_pCurrent = m_ko.get();
        break;
    case 0x0404:
    case 0x0804:
        m_pCurrent = m_cn.get();
        break;
    default:
        m_pCurrent = nullptr;
        return;
    }
    m_pCurrent->OnInputLangChange(charset, layout);
}

int CWIMMgr::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Handled before the null test, because this message is what can bring a manager back. It
    // returns 0, so the message is not consumed.
    if (message == WM_INPUTLANGCHANGE) {
        SelectByLanguage(reinterpret_cast<HKL>(lParam), int(wParam));
        return 0;
    }
    if (!m_pCurrent)
        return 0;
    int consumed = 0;
    switch (message) {
    case WM_KILLFOCUS:
        m_pCurrent->OnKillFocus();
        break;
    case WM_KEYDOWN:
        consumed = m_pCurrent->OnKeyDown();
        break;
    case WM_IME_STARTCOMPOSITION:
        consumed = m_pCurrent->OnStartComposition();
        break;
    case WM_IME_ENDCOMPOSITION:
        consumed = m_pCurrent->OnEndComposition();
        break;
    case WM_IME_COMPOSITION:
        consumed = m_pCurrent->OnComposition(wParam, lParam);
        break;
    case WM_IME_NOTIFY:
        consumed = m_pCurrent->OnNotify(wParam, lParam);
        break;
    default:
        break;
    }
    // The result is written only for consumed messages; otherwise the caller's value is left as it
    // was.
    if (consumed && result)
        *result = 0;
    return consumed;
}
