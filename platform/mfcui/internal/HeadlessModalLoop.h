// The loop of a modal dialog or sheet: with no one at the screen it answers itself; shown on a
// display it waits for the user.
#pragma once

#include "platform/mfcui/Wnd.h"
#include "platform/mfcui/internal/DialogManager.h"
#include "platform/user/Display.h"

namespace qvmfc {

// Puts a dialog shown on a display over the middle of its owner (of the work area without
// one), inside the work area, as the dialog manager centres a dialog.
void PlaceDialogForDisplay(HWND root);

// A message of the dialog `root` before it is dispatched: the window objects from its window up
// to the dialog may take it (PreTranslateMessage), then, with rootKeys, the dialog keys of a root
// the dialog manager does not serve itself. TRUE when taken.
inline BOOL PreTranslateDialogMessage(HWND root, MSG& msg, bool rootKeys)
{
    if (msg.hwnd != root && !::IsChild(root, msg.hwnd))
        return FALSE;
    for (HWND h = msg.hwnd; h != nullptr; h = h == root ? nullptr : ::GetAncestor(h, GA_PARENT))
        if (CWnd* w = CWnd::FromHandlePermanent(h); w != nullptr && w->PreTranslateMessage(&msg))
            return TRUE;
    // A dialog the dialog manager serves took its keys above; any other has them here.
    return rootKeys && !IsDialogWindow(root) && DialogMessage(root, msg);
}

// Dispatches what is queued; whenever the queue runs empty (and once at the start) the script
// acts as the user would (answer(first) answers FALSE when it has nothing to do), else the
// window is cancelled: cancel(true). WM_QUIT ends the loop, is posted again for the outer loop
// and cancels the window: cancel(false). Runs until ended() or the window is gone.
// A window shown on a display is the user's to answer: the loop waits for messages, with the
// dialog keys, and the script is not asked.
template <class Ended, class Answer, class Cancel>
void RunHeadlessModalLoop(CWnd& wnd, Ended ended, Answer answer, Cancel cancel)
{
    HWND root = wnd.m_hWnd ? ::GetAncestor(wnd.m_hWnd, GA_ROOT) : nullptr;
    if (wnd.m_hWnd != nullptr && UserWindowOnDisplay(wnd.m_hWnd)) {
        PlaceDialogForDisplay(root);
        while (!ended() && wnd.m_hWnd != nullptr && ::IsWindow(root)) {
            MSG msg;
            if (!::GetMessageW(&msg, nullptr, 0, 0)) {
                ::PostQuitMessage(int(msg.wParam));
                cancel(false);
                break;
            }
            if (PreTranslateDialogMessage(root, msg, true))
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
        // Headless, a window of no dialog of ours keeps its keys as its script sends them.
        if (!::IsWindow(root) || !PreTranslateDialogMessage(root, msg, false)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

} // namespace qvmfc
