// Input contexts and the scripted input method.
#include "platform/user/Imm.h"

#include "platform/user/Display.h"
#include "platform/user/WinUser.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/CodePage.h"
#include "platform/win/LastError.h"
#include "platform/win/Thread.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

using namespace qvuser;

namespace {

// Plays the part of an input method: each thread has one context, and the test calls start,
// update, commit or cancel a composition in it, sending the focus window the matching WM_IME
// messages. The window reads the state back through the Imm calls while it handles them, so the
// fields are set before each send. ImeDefWindowProc turns a committed result into WM_IME_CHAR and
// then WM_CHAR. Contexts are thread-local and need no lock, but a message handler can re-enter
// these calls in the middle of a send.
struct InputContext {
    UINT_PTR id = 0; // the handle's value, process-unique
    bool open = true;
    bool composing = false;
    std::u16string comp;
    std::vector<BYTE> attrs;
    std::vector<DWORD> clauses;
    int cursor = 0;
    std::u16string result;
    std::vector<DWORD> resultClauses;
    CANDIDATEFORM candidates[4]{};
    BYTE openCandidates = 0; // bit n: list n is open
    COMPOSITIONFORM compForm{};
};

// Atomic because threads draw their ids from it at the same time.
std::atomic<UINT_PTR> g_nextContext{1};

InputContext& threadContext()
{
    thread_local InputContext ctx;
    // The id is given on first use, and 0 means not yet given. The first contexts get 16, 32 and
    // 48, so a handle is never null.
    if (ctx.id == 0)
        ctx.id = g_nextContext++ << 4;
    return ctx;
}

// The calling thread's context when hIMC names it.
InputContext* contextOf(HIMC h)
{
    // A handle obtained on another thread does not match and gives null, so the Imm calls fail for
    // it.
    InputContext& ctx = threadContext();
    return h != nullptr && reinterpret_cast<UINT_PTR>(h) == ctx.id ? &ctx : nullptr;
}

WORD languageOf(HKL hkl) { return LOWORD(reinterpret_cast<UINT_PTR>(hkl)); }

// Compares the whole language id, sublanguage included: 0x0404 counts, while another id with the
// same primary language 0x04 may not.
bool isImeLanguage(WORD lang) { return lang == 0x0411 || lang == 0x0412 || lang == 0x0404 || lang == 0x0804; }

// The ANSI code page of a language, for the charset of WM_INPUTLANGCHANGE.
UINT ansiCodePageOf(WORD lang)
{
    switch (PRIMARYLANGID(lang)) {
    case 0x11: return 932; // Japanese
    case 0x12: return 949; // Korean
    // The primary language alone does not settle the code page here, so the full id is compared:
    // 0x0804 gives 936 and 0x0404 gives 950.
    case 0x04: return lang == 0x0804 || lang == 0x1004 ? 936 : 950;
    case 0x19: case 0x22: case 0x23: case 0x02: return 1251;
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1A: case 0x1B: case 0x24: return 1250;
    case 0x08: return 1253;
    case 0x1F: return 1254;
    case 0x0D: return 1255;
    case 0x01: return 1256;
    case 0x25: case 0x26: case 0x27: return 1257;
    case 0x2A: return 1258;
    case 0x1E: return 874;
    default: return 1252;
    }
}

HWND focusWindow()
{
    // GetFocus answers for the calling thread, the same thread whose context is in use.
    HWND h = GetFocus();
    return h != nullptr && IsWindow(h) ? h : nullptr;
}

// Makes a clause list that starts at 0, rises strictly and ends at the text's length, dropping
// entries that break this. For length 5, {0, 2, 2, 9} becomes {0, 2, 5}; an empty list becomes {0,
// 5}; length 0 gives just {0}.
std::vector<DWORD> normaliseClauses(const std::vector<DWORD>& clauses, size_t length)
{
    std::vector<DWORD> out;
    out.push_back(0);
    for (DWORD c : clauses)
        if (c > out.back() && c <= length)
            out.push_back(c);
    if (out.back() != length)
        out.push_back(DWORD(length));
    return out;
}

// Copies `bytes` into the caller's buffer the way IMM does: the size when asked, else what fits.
LONG copyOut(const void* data, size_t bytes, LPVOID buf, DWORD bufLen)
{
    if (bytes == 0)
        return 0;
    if (buf == nullptr || bufLen == 0)
        return LONG(bytes);
    // Sizes are in bytes and no terminator is added. A buffer that is too small gets the first
    // part, and the return value is what was copied.
    size_t n = std::min<size_t>(bytes, bufLen);
    std::memcpy(buf, data, n);
    return LONG(n);
}

// Tells the focus window of the calling thread about the input method's state.
void notify(WPARAM what, LPARAM detail);

// The candidate lists close with the composition.
void closeCandidates(InputContext& ctx)
{
    if (ctx.openCandidates != 0) {
        BYTE open = ctx.openCandidates;
        // Cleared before the message goes out, so a handler that calls back in finds the lists
        // closed. The message carries all closed lists as one mask: lists 0 and 2 give 5.
        ctx.openCandidates = 0;
        notify(IMN_CLOSECANDIDATE, open);
    }
}

// Commits the context's composition as `result` and ends it.
void commit(InputContext& ctx, HWND h, std::u16string_view result)
{
    // `result` must not view ctx.comp: it is still read after comp has been cleared below.
    ctx.result.assign(result);
    ctx.resultClauses = normaliseClauses({}, result.size());
    ctx.comp.clear();
    ctx.attrs.clear();
    ctx.clauses.clear();
    ctx.cursor = 0;
    WPARAM last = result.empty() ? 0 : result.back();
    // The result can be read during this send and is cleared right after it. `composing` is still
    // true here, and the end message follows once it is false.
    if (h != nullptr)
        SendMessageW(h, WM_IME_COMPOSITION, last, GCS_RESULTSTR | GCS_RESULTCLAUSE);
    ctx.result.clear();
    ctx.resultClauses.clear();
    // notify looks the focus window up again, so this message goes to whichever window has the
    // focus after the previous send, not necessarily to h.
    closeCandidates(ctx);
    ctx.composing = false;
    if (h != nullptr)
        SendMessageW(h, WM_IME_ENDCOMPOSITION, 0, 0);
}

// Tells the focus window of the calling thread about the input method's state.
void notify(WPARAM what, LPARAM detail)
{
    if (HWND h = focusWindow())
        SendMessageW(h, WM_IME_NOTIFY, what, detail);
}

void cancel(InputContext& ctx, HWND h)
{
    ctx.comp.clear();
    ctx.attrs.clear();
    ctx.clauses.clear();
    ctx.cursor = 0;
    // No flags are set, so the message says that the composition is gone without offering a
    // result, and ImeDefWindowProc sends no characters for it.
    if (h != nullptr)
        SendMessageW(h, WM_IME_COMPOSITION, 0, 0);
    closeCandidates(ctx);
    ctx.composing = false;
    if (h != nullptr)
        SendMessageW(h, WM_IME_ENDCOMPOSITION, 0, 0);
}

} // namespace

HIMC ImmGetContext(HWND hWnd)
{
    // A window of another thread is refused, because the context handed out is the calling
    // thread's. All windows of one thread get the same handle.
    if (!IsWindow(hWnd) || GetWindowThreadProcessId(hWnd, nullptr) != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<HIMC>(threadContext().id);
}

// Nothing is counted or freed; the call just checks the handle.
BOOL ImmReleaseContext(HWND, HIMC hIMC) { return contextOf(hIMC) != nullptr; }

LONG ImmGetCompositionStringW(HIMC hIMC, DWORD dwIndex, LPVOID lpBuf, DWORD dwBufLen)
{
    InputContext* ctx = contextOf(hIMC);
    if (ctx == nullptr)
        return IMM_ERROR_GENERAL;
    // One kind of data a call: flags combined in dwIndex match no case and give IMM_ERROR_GENERAL.
    switch (dwIndex) {
    case GCS_COMPSTR:
        return copyOut(ctx->comp.data(), ctx->comp.size() * sizeof(char16_t), lpBuf, dwBufLen);
    case GCS_COMPATTR:
        return copyOut(ctx->attrs.data(), ctx->attrs.size(), lpBuf, dwBufLen);
    case GCS_COMPCLAUSE:
        return copyOut(ctx->clauses.data(), ctx->clauses.size() * sizeof(DWORD), lpBuf, dwBufLen);
    case GCS_CURSORPOS:
        // The position is the return value itself and the buffer is not used. Outside a
        // composition there is no cursor to report.
        return ctx->composing ? ctx->cursor : IMM_ERROR_NODATA;
    case GCS_DELTASTART:
        return 0;
    case GCS_RESULTSTR:
        return copyOut(ctx->result.data(), ctx->result.size() * sizeof(char16_t), lpBuf, dwBufLen);
    case GCS_RESULTCLAUSE:
        return copyOut(ctx->resultClauses.data(), ctx->resultClauses.size() * sizeof(DWORD), lpBuf, dwBufLen);
    case GCS_COMPREADSTR:
    case GCS_COMPREADATTR:
    case GCS_COMPREADCLAUSE:
    case GCS_RESULTREADSTR:
    case GCS_RESULTREADCLAUSE:
        return 0; // the scripted method keeps no reading strings
    default:
        return IMM_ERROR_GENERAL;
    }
}

BOOL ImmNotifyIME(HIMC hIMC, DWORD dwAction, DWORD dwIndex, DWORD)
{
    InputContext* ctx = contextOf(hIMC);
    if (ctx == nullptr || !ctx->composing)
        return FALSE;
    if (dwAction == NI_OPENCANDIDATE || dwAction == NI_CLOSECANDIDATE) {
        if (dwIndex >= 4)
            return FALSE;
        const BYTE bit = BYTE(1u << dwIndex);
        const bool open = dwAction == NI_OPENCANDIDATE;
        // Opening a list that is open, or closing one that is closed, fails and sends no message.
        if (((ctx->openCandidates & bit) != 0) == open)
            return FALSE;
        ctx->openCandidates = open ? BYTE(ctx->openCandidates | bit) : BYTE(ctx->openCandidates & ~bit);
        notify(open ? IMN_OPENCANDIDATE : IMN_CLOSECANDIDATE, bit);
        return TRUE;
    }
    if (dwAction != NI_COMPOSITIONSTR)
        return FALSE;
    HWND h = focusWindow();
    switch (dwIndex) {
    case CPS_COMPLETE: {
        // A copy is needed: commit clears ctx->comp and afterwards still takes the last character
        // from the text it was given.
        std::u16string text = ctx->comp;
        if (text.empty())
            cancel(*ctx, h);
        else
            commit(*ctx, h, text);
        return TRUE;
    }
    case CPS_CANCEL:
        cancel(*ctx, h);
        return TRUE;
    default:
        return FALSE;
    }
}

DWORD ImmGetProperty(HKL hKL, DWORD fdwIndex)
{
    // A layout whose language has no input method reports no properties at all.
    if (!isImeLanguage(languageOf(hKL)))
        return 0;
    switch (fdwIndex) {
    case IGP_PROPERTY: return IME_PROP_AT_CARET | IME_PROP_UNICODE;
    case IGP_GETIMEVERSION: return 0x00040000;
    default: return 0;
    }
}

BOOL ImmIsIME(HKL hKL) { return isImeLanguage(languageOf(hKL)); }

BOOL ImmSetCandidateWindow(HIMC hIMC, LPCANDIDATEFORM lpCandidate)
{
    InputContext* ctx = contextOf(hIMC);
    if (ctx == nullptr || lpCandidate == nullptr || lpCandidate->dwIndex >= 4)
        return FALSE;
    // The position is kept per list and does not depend on a composition being active. The message
    // names the list by its bit, so index 2 is sent as 4.
    ctx->candidates[lpCandidate->dwIndex] = *lpCandidate;
    notify(IMN_SETCANDIDATEPOS, LPARAM(1u << lpCandidate->dwIndex));
    return TRUE;
}

BOOL ImmGetCandidateWindow(HIMC hIMC, DWORD dwIndex, LPCANDIDATEFORM lpCandidate)
{
    InputContext* ctx = contextOf(hIMC);
    if (ctx == nullptr || lpCandidate == nullptr || dwIndex >= 4)
        return FALSE;
    *lpCandidate = ctx->candidates[dwIndex];
    // A list that was never positioned is all zeros, so the index is filled in to name the list
    // asked for.
    lpCandidate->dwIndex = dwIndex;
    return TRUE;
}

BOOL ImmSetCompositionWindow(HIMC hIMC, LPCOMPOSITIONFORM lpCompForm)
{
    InputContext* ctx = contextOf(hIMC);
    if (ctx == nullptr || lpCompForm == nullptr)
        return FALSE;
    // Stored before the message, so a handler that asks for the position gets the new one.
    ctx->compForm = *lpCompForm;
    notify(IMN_SETCOMPOSITIONWINDOW, 0);
    return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC hIMC, LPCOMPOSITIONFORM lpCompForm)
{
    InputContext* ctx = contextOf(hIMC);
    if (ctx == nullptr || lpCompForm == nullptr)
        return FALSE;
    *lpCompForm = ctx->compForm;
    return TRUE;
}

BOOL ImmGetOpenStatus(HIMC hIMC)
{
    InputContext* ctx = contextOf(hIMC);
    return ctx != nullptr && ctx->open;
}

BOOL ImmSetOpenStatus(HIMC hIMC, BOOL fOpen)
{
    InputContext* ctx = contextOf(hIMC);
    if (ctx == nullptr)
        return FALSE;
    // The flag is kept for ImmGetOpenStatus; changing it neither ends a running composition nor
    // sends a message.
    ctx->open = fOpen != FALSE;
    return TRUE;
}

// ---- test driver ----

BOOL TestImeStartComposition()
{
    InputContext& ctx = threadContext();
    HWND h = focusWindow();
    if (h == nullptr || ctx.composing)
        return FALSE;
    // Set before the message, so that the handler can already complete or cancel the composition
    // with ImmNotifyIME.
    ctx.composing = true;
    ctx.comp.clear();
    ctx.attrs.clear();
    ctx.clauses.clear();
    ctx.cursor = 0;
    SendMessageW(h, WM_IME_STARTCOMPOSITION, 0, 0);
    return TRUE;
}

BOOL TestImeUpdateComposition(std::u16string_view text, const std::vector<BYTE>& attributes,
                              const std::vector<DWORD>& clauses, int cursor)
{
    InputContext& ctx = threadContext();
    HWND h = focusWindow();
    if (h == nullptr || !ctx.composing)
        return FALSE;
    ctx.comp.assign(text);
    // Keeps one attribute for each UTF-16 unit: missing ones are ATTR_INPUT and surplus ones are
    // dropped. For a text of 3 units and 1 given attribute, the last two are ATTR_INPUT.
    ctx.attrs.assign(text.size(), ATTR_INPUT);
    std::copy_n(attributes.begin(), std::min(attributes.size(), text.size()), ctx.attrs.begin());
    // An empty text has no clauses at all, where normaliseClauses would return {0}.
    ctx.clauses = text.empty() ? std::vector<DWORD>{} : normaliseClauses(clauses, text.size());
    // The cursor may stand behind the last unit but not beyond it: for 3 units, 7 becomes 3 and -1
    // becomes 0.
    ctx.cursor = std::clamp(cursor, 0, int(text.size()));
    WPARAM last = text.empty() ? 0 : text.back();
    SendMessageW(h, WM_IME_COMPOSITION, last,
                 GCS_COMPSTR | GCS_COMPATTR | GCS_COMPCLAUSE | GCS_CURSORPOS | GCS_DELTASTART);
    return TRUE;
}

BOOL TestImeCommit(std::u16string_view result)
{
    InputContext& ctx = threadContext();
    HWND h = focusWindow();
    if (h == nullptr || !ctx.composing)
        return FALSE;
    commit(ctx, h, result);
    return TRUE;
}

BOOL TestImeCancel()
{
    InputContext& ctx = threadContext();
    HWND h = focusWindow();
    if (h == nullptr || !ctx.composing)
        return FALSE;
    cancel(ctx, h);
    return TRUE;
}

BOOL TestImeIsComposing() { return threadContext().composing; }

namespace qvuser {

// Returns TRUE when it handled the message and set *result; otherwise *result is untouched and the
// caller goes on with its own handling.
BOOL ImeDefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    if (msg == WM_IME_COMPOSITION) {
        *result = 0;
        InputContext& ctx = threadContext();
        // The result lives in the calling thread's context, so it belongs to h only when h is a
        // window of this thread. It is there because commit is still inside its send.
        if ((lp & GCS_RESULTSTR) && GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) {
            // A copy, since handling WM_IME_CHAR may run code that changes the context. A
            // character outside the BMP goes out as two messages, one for each surrogate.
            std::u16string text = ctx.result;
            for (char16_t c : text)
                SendMessageW(h, WM_IME_CHAR, c, 1);
        }
        return TRUE;
    }
    if (msg == WM_IME_CHAR) {
        // Posted, not sent, so the characters wait in the queue while commit goes on to
        // WM_IME_ENDCOMPOSITION.
        PostMessageW(h, WM_CHAR, wp, lp);
        *result = 0;
        return TRUE;
    }
    return FALSE;
}

void ImeFocusChanging(HWND h, bool gaining)
{
    // The window may be gone by the time the focus moves, or belong to another thread; either way
    // no message is sent.
    if (h != nullptr && IsWindow(h) && GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId())
        SendMessageW(h, WM_IME_SETCONTEXT, gaining ? TRUE : FALSE, LPARAM(ISC_SHOWUIALL));
}

void ImeLayoutChanged(HKL hkl)
{
    HWND h = focusWindow();
    if (h == nullptr)
        return;
    DWORD cp = ansiCodePageOf(languageOf(hkl));
    CHARSETINFO csi{};
    // With TCI_SRCCODEPAGE the first argument is the code page number itself and not a pointer to
    // it. Layout language 0x0411 gives 932 here; a code page that cannot be translated falls back
    // to ANSI_CHARSET.
    WPARAM charset = TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(cp)), &csi, TCI_SRCCODEPAGE)
                         ? csi.ciCharset
                         : ANSI_CHARSET;
    SendMessageW(h, WM_INPUTLANGCHANGE, charset, reinterpret_cast<LPARAM>(hkl));
}

} // namespace qvuser
