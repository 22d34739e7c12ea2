// The loop of a modal dialog or sheet: with no one at the screen it answers itself; shown on a
// display it waits for the user.
#pragma once

#include "platform/mfcui/Wnd.h"
#include "platform/user/Display.h"

namespace qvmfc {

// The dialog keys of a key press inside the dialog `root` (as IsDialogMessage takes them):
// Escape presses Cancel, Enter the focused push button or else the default one, Tab moves the
// focus between the controls that take it. TRUE when the press was taken.
BOOL DialogKeyForDisplay(HWND root, const MSG& msg);
// Puts a dialog shown on a display over the middle of its owner (of the work area without
// one), inside the work area, as the dialog manager centres a dialog.
void PlaceDialogForDisplay(HWND root);

// Dispatches what is queued; whenever the queue runs empty (and once at the start) the script
// acts as the user would (answer(first) answers FALSE when it has nothing to do), else the
// window is cancelled: cancel(true). WM_QUIT ends the loop, is posted again for the outer loop
// and cancels the window: cancel(false). Runs until ended() or the window is gone.
// A window shown on a display is the user's to answer: the loop waits for messages, with the
// dialog keys, and the script is not asked.
template <class Ended, class Answer, class Cancel>
void RunHeadlessModalLoop(CWnd& wnd, Ended ended, Answer answer, Cancel cancel)
{
    if (wnd.m_hWnd != nullptr && UserWindowOnDisplay(wnd.m_hWnd)) {
        HWND root = ::GetAncestor(wnd.m_hWnd, GA_ROOT);
        PlaceDialogForDisplay(root);
        while (!ended() && wnd.m_hWnd != nullptr && ::IsWindow(root)) {
            MSG msg;
            if (!::GetMessageW(&msg, nullptr, 0, 0)) {
                ::PostQuitMessage(int(msg.wParam));
                cancel(false);
                break;
            }
            if (wnd.PreTranslateMessage(&msg) || DialogKeyForDisplay(root, msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        return;
    }
    bool first = true;
    while (!ended() && wnd.m_hWnd != nullptr) {
        MSG msg;
        if (first || !::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!answer(first))
                cancel(true);
            first = false;
            continue;
        }
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(int(msg.wParam));
            cancel(false);
            break;
        }
        if (!wnd.PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

} // namespace qvmfc
