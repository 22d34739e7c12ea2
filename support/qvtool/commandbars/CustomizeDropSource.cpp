/*
 * Runs a control drag as a nested message loop and, when the left button is released over a
 * customisable tool bar, clones the control into it. DoDragDrop takes the release point, ToolBarAt
 * turns it into a bar, and InsertionIndex turns the same point, in the bar's client coordinates,
 * into a position. The command bars hold the dragged control while the loop runs.
 */
#include "support/qvtool/commandbars/CustomizeDropSource.h"

#include "platform/mfcui/Wnd.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/ToolBar.h"

namespace {
constexpr DWORD kDropNone = 0; // kDropNone
constexpr DWORD kDropCopy = 1; // kDropCopy
} // namespace

CXTPToolBar* CXTPCustomizeDropSource::ToolBarAt(POINT screen) const
{
    if (!m_pCommandBars)
        return nullptr;
    // The window under the point may be a child of a bar, so its parents are tried in turn. The
    // nearest bar decides, even when it refuses customising.
    for (HWND h = ::WindowFromPoint(screen); h; h = ::GetParent(h))
        for (int i = 0; i < m_pCommandBars->GetCount(); ++i) {
            CXTPToolBar* bar = m_pCommandBars->GetAt(i);
            if (bar && bar->m_hWnd == h)
                return bar->IsCustomizable() ? bar : nullptr;
        }
    return nullptr;
}

int CXTPCustomizeDropSource::InsertionIndex(CXTPToolBar* pBar, POINT client)
{
    CXTPControls* controls = pBar ? pBar->GetControls() : nullptr;
    if (!controls)
        return -1;
    const bool vertical = pBar->GetPosition() == xtpBarLeft || pBar->GetPosition() == xtpBarRight;
    // With controls spanning x 0 to 20 and 20 to 40, the centres are 10 and 30: x 12 gives index 1
    // and x 35 gives -1, the end. Hidden controls are skipped but still count in the index.
    for (int i = 0; i < controls->GetCount(); ++i) {
        CXTPControl* c = controls->GetAt(i);
        if (!c || !c->IsVisible())
            continue;
        const CRect r = c->GetRect();
        if (vertical ? client.y < r.CenterPoint().y : client.x < r.CenterPoint().x)
            return i;
    }
    return -1;
}

DWORD CXTPCustomizeDropSource::DoDragDrop(CXTPControl* pControl, BOOL)
{
    if (!pControl || !m_pCommandBars)
        return kDropNone;
    m_pCommandBars->SetDragControl(pControl);
    DWORD effect = kDropNone;
    for (;;) {
        MSG msg;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Headless, input that has not arrived by now never will: the drag is cancelled.
            HeadlessLog(u"control drag cancelled: no more input");
            break;
        }
        // PeekMessageW has removed the quit message, so it is posted again for the outer message
        // loop.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE)
            continue;
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN)
            break;
        if (msg.message == WM_LBUTTONUP) {
            POINT at{};
            ::GetCursorPos(&at);
            if (CXTPToolBar* bar = ToolBarAt(at)) {
                POINT client = at;
                ::ScreenToClient(bar->m_hWnd, &client);
                if (bar->GetControls()->AddClone(pControl, InsertionIndex(bar, client))) {
                    bar->DelayLayout();
                    bar->Invalidate();
                    effect = kDropCopy;
                }
            }
            break;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
            continue; // other keys do nothing while dragging
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // Every way out of the loop breaks to here, so the drag control does not stay set.
    m_pCommandBars->SetDragControl(nullptr);
    return effect;
}
