/*
 * Looks up windows and built-in functions for the frames and counts nested progress operations.
 * The lookups keep no state and return null or 0 when nothing matches. CSFrameProgress keeps a
 * depth between calls: Begin raises it, End lowers it, and the bar hears only from the outermost
 * level. A Begin needs a matching End, with the suppression setting the same at both, or the depth
 * no longer balances.
 */
#include "apps/qvcalc/formatdlg/FrameHelpers.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvshare/ui/ProgressStatusBar.h"

namespace {

// Depth first: a child is tested before its own children, and its whole subtree before the next
// sibling.
HWND FindDescendantWithId(HWND parent, int id)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == id)
            return child;
        if (HWND deeper = FindDescendantWithId(child, id))
            return deeper;
    }
    return nullptr;
}

} // namespace

CWnd* FindBarChildById(CFrameWnd* frame, UINT id)
{
    if (!frame)
        return nullptr;
    // Id 0x1234 gives 0x1230, so 0x1230 to 0x123F are tried, each through the bar's whole tree
    // before the next.
    const UINT first = id & ~0xFu;
    for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos));
        if (!bar || !bar->m_hWnd)
            continue;
        for (UINT candidate = first; candidate < first + 16; ++candidate)
            if (HWND found = FindDescendantWithId(bar->m_hWnd, int(candidate)))
                return CWnd::FromHandle(found);
    }
    return nullptr;
}

const CCFunc* FindBuiltInFunction(DWORD id)
{
    CCFunc* const* table = GetBuiltInFunc();
    const int size = GetBuiltInFuncSize();
    for (int i = 0; table && i < size; ++i)
        if (table[i] && table[i]->GetId() == id)
            return table[i];
    return nullptr;
}

DWORD FindBuiltInFunctionIdByName(std::u16string name)
{
    // The size is asked again after each entry, as the table may be filled while it is walked.
    for (int i = 0; i < GetBuiltInFuncSize(); ++i) {
        const CCFunc* f = GetBuiltInFunc()[i];
        if (f && f->GetText() && name == f->GetText())
            return f->GetId();
    }
    return 0;
}

COLORREF GetPickerColorRGB(int paletteIndex)
{
    if (paletteIndex == 255)
        return PaletteIndexToRGB(0) | 0xFF000000u;
    return PaletteIndexToRGB(paletteIndex);
}

void CSFrameProgress::Begin(LPCWSTR text)
{
    if (m_suppressed)
        return;
    // Inner levels are only counted, so the outermost text stays up.
    if (m_depth == 0 && m_bar)
        m_bar->BeginProgress(text);
    ++m_depth;
}

void CSFrameProgress::SetRange(int range)
{
    // At depth 2 or more an inner operation's range would disturb the outer one's display, so it
    // is dropped.
    if (!m_suppressed && m_depth == 1 && m_bar)
        m_bar->SetProgressRange(range);
}

void CSFrameProgress::SetPos(int pos)
{
    if (!m_suppressed && m_depth == 1 && m_bar)
        m_bar->SetProgressPos(pos);
}

void CSFrameProgress::End()
{
    // An End without a Begin is ignored, which keeps the depth from going negative.
    if (m_suppressed || m_depth == 0)
        return;
    if (--m_depth == 0 && m_bar)
        m_bar->EndProgress();
}
