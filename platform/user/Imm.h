// Input methods of the Win32 API (IMM32), headless: each thread has one input context, which
// every window of the thread shares. An input-method keyboard layout (Japanese 0x0411, Korean
// 0x0412, Chinese 0x0404 and 0x0804) composes at the caret; a test drives the composition
// (TestIme* below) and the context sends WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION and
// WM_IME_ENDCOMPOSITION to the thread's focus window, as an input method does on Windows.
// A window that leaves WM_IME_COMPOSITION to DefWindowProc gets the result as WM_IME_CHAR, and
// WM_IME_CHAR left to DefWindowProc becomes WM_CHAR.
#pragma once

#include "platform/user/UserTypes.h"

#include <string_view>
#include <vector>


#define WM_IME_SETCONTEXT 0x0281
#define WM_IME_NOTIFY 0x0282
#define WM_IME_CONTROL 0x0283
#define WM_IME_COMPOSITIONFULL 0x0284
#define WM_IME_SELECT 0x0285
#define WM_IME_CHAR 0x0286
#define WM_IME_REQUEST 0x0288
#define WM_IME_KEYDOWN 0x0290
#define WM_IME_KEYUP 0x0291

// Parts of a composition (WM_IME_COMPOSITION's lParam, ImmGetCompositionStringW's index).
#define GCS_COMPREADSTR 0x0001
#define GCS_COMPREADATTR 0x0002
#define GCS_COMPREADCLAUSE 0x0004
#define GCS_COMPSTR 0x0008
#define GCS_COMPATTR 0x0010
#define GCS_COMPCLAUSE 0x0020
#define GCS_CURSORPOS 0x0080
#define GCS_DELTASTART 0x0100
#define GCS_RESULTREADSTR 0x0200
#define GCS_RESULTREADCLAUSE 0x0400
#define GCS_RESULTSTR 0x0800
#define GCS_RESULTCLAUSE 0x1000
#define CS_INSERTCHAR 0x2000
#define CS_NOMOVECARET 0x4000

// Attributes of composed characters.
#define ATTR_INPUT 0x00
#define ATTR_TARGET_CONVERTED 0x01
#define ATTR_CONVERTED 0x02
#define ATTR_TARGET_NOTCONVERTED 0x03
#define ATTR_INPUT_ERROR 0x04
#define ATTR_FIXEDCONVERTED 0x05

#define IMM_ERROR_NODATA (-1)
#define IMM_ERROR_GENERAL (-2)

// ImmNotifyIME.
#define NI_OPENCANDIDATE 0x0010
#define NI_CLOSECANDIDATE 0x0011
#define NI_SELECTCANDIDATESTR 0x0012
#define NI_CHANGECANDIDATELIST 0x0013
#define NI_COMPOSITIONSTR 0x0015
#define CPS_COMPLETE 0x0001
#define CPS_CONVERT 0x0002
#define CPS_REVERT 0x0003
#define CPS_CANCEL 0x0004

// ImmGetProperty.
#define IGP_GETIMEVERSION ((DWORD)-4)
#define IGP_PROPERTY 0x00000004
#define IGP_CONVERSION 0x00000008
#define IGP_SENTENCE 0x0000000c
#define IGP_UI 0x00000010
#define IGP_SETCOMPSTR 0x00000014
#define IGP_SELECT 0x00000018
#define IME_PROP_AT_CARET 0x00010000
#define IME_PROP_SPECIAL_UI 0x00020000
#define IME_PROP_CANDLIST_START_FROM_1 0x00040000
#define IME_PROP_UNICODE 0x00080000
#define IME_PROP_COMPLETE_ON_UNSELECT 0x00100000

// WM_IME_NOTIFY.
#define IMN_CLOSESTATUSWINDOW 0x0001
#define IMN_OPENSTATUSWINDOW 0x0002
#define IMN_CHANGECANDIDATE 0x0003
#define IMN_CLOSECANDIDATE 0x0004
#define IMN_OPENCANDIDATE 0x0005
#define IMN_SETCONVERSIONMODE 0x0006
#define IMN_SETSENTENCEMODE 0x0007
#define IMN_SETOPENSTATUS 0x0008
#define IMN_SETCANDIDATEPOS 0x0009
#define IMN_SETCOMPOSITIONFONT 0x000A
#define IMN_SETCOMPOSITIONWINDOW 0x000B

// WM_IME_SETCONTEXT's lParam: which parts of the input method's own windows may show.
#define ISC_SHOWUICANDIDATEWINDOW 0x00000001
#define ISC_SHOWUICOMPOSITIONWINDOW 0x80000000
#define ISC_SHOWUIGUIDELINE 0x40000000
#define ISC_SHOWUIALLCANDIDATEWINDOW 0x0000000F
#define ISC_SHOWUIALL 0xC000000F

// Candidate and composition window forms.
#define CFS_DEFAULT 0x0000
#define CFS_RECT 0x0001
#define CFS_POINT 0x0002
#define CFS_FORCE_POSITION 0x0020
#define CFS_CANDIDATEPOS 0x0040
#define CFS_EXCLUDE 0x0080

typedef struct tagCANDIDATEFORM {
    DWORD dwIndex;
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;
} CANDIDATEFORM, *PCANDIDATEFORM, *LPCANDIDATEFORM;

typedef struct tagCOMPOSITIONFORM {
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;
} COMPOSITIONFORM, *PCOMPOSITIONFORM, *LPCOMPOSITIONFORM;

// The thread's input context for a window of the calling thread; null for a bad window or a
// window of another thread. Release it with ImmReleaseContext.
HIMC ImmGetContext(HWND hWnd);
BOOL ImmReleaseContext(HWND hWnd, HIMC hIMC);
// A part of the running composition: GCS_COMPSTR and GCS_RESULTSTR in bytes of UTF-16 text,
// GCS_COMPATTR one byte per character, GCS_COMPCLAUSE and GCS_RESULTCLAUSE 32-bit character
// offsets (0 first, the length last), GCS_CURSORPOS the cursor in characters (no buffer).
// dwBufLen 0 asks the size in bytes; a short buffer gets what fits. IMM_ERROR_GENERAL for a
// bad context or index, IMM_ERROR_NODATA when the part is empty.
LONG ImmGetCompositionStringW(HIMC hIMC, DWORD dwIndex, LPVOID lpBuf, DWORD dwBufLen);
#define ImmGetCompositionString ImmGetCompositionStringW
// NI_COMPOSITIONSTR with CPS_COMPLETE commits a running composition as the result, with
// CPS_CANCEL drops it; either ends it. NI_OPENCANDIDATE and NI_CLOSECANDIDATE open and close
// candidate list dwIndex (0..3), telling the focus window with WM_IME_NOTIFY
// (IMN_OPENCANDIDATE, IMN_CLOSECANDIDATE; lParam the list's bit). FALSE for a bad context or
// another action, or when no composition runs (or the list is already in that state).
BOOL ImmNotifyIME(HIMC hIMC, DWORD dwAction, DWORD dwIndex, DWORD dwValue);
// IGP_PROPERTY: IME_PROP_AT_CARET | IME_PROP_UNICODE for an input-method layout, else 0.
DWORD ImmGetProperty(HKL hKL, DWORD fdwIndex);
BOOL ImmIsIME(HKL hKL);
// Candidate windows 0..3 and the composition window: positions are kept, nothing is drawn;
// the focus window hears of each change (WM_IME_NOTIFY with IMN_SETCANDIDATEPOS and the
// list's bit, or IMN_SETCOMPOSITIONWINDOW).
BOOL ImmSetCandidateWindow(HIMC hIMC, LPCANDIDATEFORM lpCandidate);
BOOL ImmGetCandidateWindow(HIMC hIMC, DWORD dwIndex, LPCANDIDATEFORM lpCandidate);
BOOL ImmSetCompositionWindow(HIMC hIMC, LPCOMPOSITIONFORM lpCompForm);
BOOL ImmGetCompositionWindow(HIMC hIMC, LPCOMPOSITIONFORM lpCompForm);
BOOL ImmGetOpenStatus(HIMC hIMC);
BOOL ImmSetOpenStatus(HIMC hIMC, BOOL fOpen);

// ---- the test driver: an input method typing into the calling thread's focus window ----
// Any keyboard layout composes; a test picks the language with ActivateKeyboardLayout, which
// tells the focus window (WM_INPUTLANGCHANGE). Focus changes send WM_IME_SETCONTEXT (FALSE to
// the window losing focus, TRUE with ISC_SHOWUIALL to the one gaining it) before
// WM_KILLFOCUS and WM_SETFOCUS.
// Each answers FALSE (and sends nothing) when there is no focus window or the state does not
// allow the step. Starting sends WM_IME_STARTCOMPOSITION.
BOOL TestImeStartComposition();
// A new composition string with one attribute per character (ATTR_*; missing ones are
// ATTR_INPUT), clause boundaries (character offsets, 0 first and the length last; empty: one
// clause) and the cursor: WM_IME_COMPOSITION with the last character and GCS_COMPSTR |
// GCS_COMPATTR | GCS_COMPCLAUSE | GCS_CURSORPOS | GCS_DELTASTART.
BOOL TestImeUpdateComposition(std::u16string_view text, const std::vector<BYTE>& attributes,
                              const std::vector<DWORD>& clauses, int cursor);
// Commits `result`: WM_IME_COMPOSITION with GCS_RESULTSTR | GCS_RESULTCLAUSE, then
// WM_IME_ENDCOMPOSITION.
BOOL TestImeCommit(std::u16string_view result);
// Empties the composition: WM_IME_COMPOSITION with 0, then WM_IME_ENDCOMPOSITION.
BOOL TestImeCancel();
// Whether the calling thread's context is composing now.
BOOL TestImeIsComposing();

namespace qvuser {
// DefWindowProc's part: WM_IME_COMPOSITION with a result sends it as WM_IME_CHAR units,
// WM_IME_CHAR posts WM_CHAR. FALSE for other messages.
BOOL ImeDefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
// Sends WM_INPUTLANGCHANGE (the layout's character set, the layout) to the focus window.
void ImeLayoutChanged(HKL hkl);
// Sends WM_IME_SETCONTEXT to a window losing or gaining the focus.
void ImeFocusChanging(HWND h, bool gaining);
} // namespace qvuser
