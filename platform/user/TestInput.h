// The test driver of the headless window layer: a clock tests move by hand, input that goes
// through the message queue as real input does, pictures of windows, and scripted answers
// for message boxes and dialogs.
#pragma once

#include "platform/user/UserTypes.h"

#include <string>
#include <string_view>
#include <vector>

// ---- clock ----
// With the test clock on, timers and message times follow UserTestClockAdvanceForTesting
// only (starting from the real tick count); GetMessage then waits until the clock moves or a
// message arrives.
void UserTestClockEnableForTesting(BOOL on);
void UserTestClockAdvanceForTesting(DWORD ms);
DWORD UserTickCount(); // the window layer's clock: what MSG::time and timers use

// ---- input ----
// Keys update the key state (GetKeyState/GetAsyncKeyState) and post WM_KEYDOWN/WM_KEYUP
// (WM_SYSKEY* while Alt is down) to the focus window, else to the active window.
void TestInputKey(UINT vk, BOOL down);
void TestInputKeyPress(UINT vk); // down then up
// Posts one WM_CHAR per UTF-16 unit to the focus window.
void TestInputText(std::u16string_view text);
// A mouse message (WM_MOUSEMOVE, WM_LBUTTONDOWN, ..., WM_MOUSEWHEEL) at a screen point, given to
// the capture window, else the window under the point; buttons update the key state, a second
// press within the double-click time on a CS_DBLCLKS window becomes WM_xBUTTONDBLCLK.
// wheelDelta is for WM_MOUSEWHEEL only. FALSE when no window takes it.
BOOL TestInputMouse(UINT msg, POINT screen, int wheelDelta = 0);
// The same at a point in a window's client coordinates.
BOOL TestInputMouseAt(HWND hwnd, UINT msg, int x, int y, int wheelDelta = 0);
// Forgets every key, button and toggle state.
void TestInputResetForTesting();
// The display's keyboard without a display: the layout (and variant) by its XKB names with the
// locale's compose sequences; FALSE when no display is open and the names give no keymap. Then
// a key by its X key code with the X modifier mask, as the display reports it: its message,
// and the characters TranslateMessage makes of it (dead keys included).
BOOL TestKeyboardLayoutForTesting(const char* layout, const char* variant);
BOOL TestInputKeyCodeForTesting(UINT keycode, UINT modifiers, BOOL down);
// Runs the calling thread's queue until it is empty (sent, posted, paint and due timers):
// TranslateMessage + DispatchMessage each. Returns the number of messages dispatched; stops
// at WM_QUIT (left in the queue) and after maxMessages.
int TestPumpMessages(int maxMessages = 10000);

// ---- caret ----
// Called at each turn of the caret's blink clock on a display (with the state lock held: the
// hook must not call the window layer), with whether the caret now shows; null: none.
void CaretBlinkHookForTesting(void (*hook)(BOOL shown));

// ---- pictures ----
// Paints what is pending, then writes the window's client area with its visible children
// drawn in as PNG. FALSE for a bad window or a file that cannot be written.
BOOL UserSaveWindowPng(HWND hwnd, const char* utf8Path);
// While on, windows' new surfaces start in a colour no paint uses (black on the display, where
// nothing drew); UserCountUnpaintedPixelsForTesting paints what is pending, composes the window
// as UserSaveWindowPng does and counts the pixels still in that colour, with their bounding
// box; -1 for a bad window.
void UserMarkUnpaintedForTesting(BOOL on);
int UserCountUnpaintedPixelsForTesting(HWND hwnd, RECT* bounds = nullptr);

// ---- headless answers ----
// A message box or dialog answered by the script: `name` matches a message box whose caption
// equals it or whose text contains it, or a dialog of that name (the dialog layer asks with
// its template's name). `button` is the id returned (IDOK, IDYES, ...); `values` are control
// id/text pairs a dialog fills in before it ends. Each entry answers once, first match first.
struct HeadlessAnswer {
    std::u16string name;
    int button = 1;
    std::vector<std::pair<int, std::u16string>> values;
};
void HeadlessScriptSetForTesting(std::vector<HeadlessAnswer> answers);
// Takes the first unused entry that matches; FALSE when none does.
BOOL HeadlessScriptTake(std::u16string_view caption, std::u16string_view text, HeadlessAnswer* out);
// Writes one line to stderr and keeps it for tests.
void HeadlessLog(std::u16string_view line);
// A line about an automatic answer (a message box or dialog and the button it got): kept for
// tests, and on stderr only when asked for (QV_HEADLESS_ECHO=1, or the hook below).
void HeadlessEcho(std::u16string_view line);
void HeadlessEchoSetForTesting(BOOL on);
// Without the echo, a message box's text is said on stderr on its own; while notices are held
// (a print from the command line holds them, to say one message when it fails) they wait:
// taken by HeadlessTakeNotices, else said when the last hold ends.
void HeadlessNotice(std::u16string_view text);
void HeadlessHoldNotices(BOOL hold);
std::vector<std::u16string> HeadlessTakeNotices();
std::vector<std::u16string> HeadlessLogTakeForTesting();
// How many message boxes have been shown (answered) since the process began.
unsigned HeadlessMessageBoxCount();
