// The loop of a modal dialog or sheet with no one at the screen.
#pragma once

#include "platform/mfcui/Wnd.h"

namespace qvmfc {

// Dispatches what is queued; whenever the queue runs empty (and once at the start) the script
// acts as the user would (answer(first) answers FALSE when it has nothing to do), else the
// window is cancelled: cancel(true). WM_QUIT ends the loop, is posted again for the outer loop
// and cancels the window: cancel(false). Runs until ended() or the window is gone.
template <class Ended, class Answer, class Cancel>
void RunHeadlessModalLoop(CWnd& wnd, Ended ended, Answer answer, Cancel cancel)
{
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
