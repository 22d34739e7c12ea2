// Dragging a control onto a tool bar while the bars are customised: CXTPCustomizeDropSource
// follows the mouse (headless: the input already queued) and, when the button goes up over one
// of its command bars' tool bars, puts a copy of the control there before the control under the
// point (at the end past the last one).
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/win/WinDef.h"

class CXTPCommandBars;
class CXTPControl;
class CXTPToolBar;

class CXTPCustomizeDropSource : public CCmdTarget {
public:
    explicit CXTPCustomizeDropSource(CXTPCommandBars* pCommandBars) : m_pCommandBars(pCommandBars) {}

    // The drop effect: DROPEFFECT_COPY when a copy was placed; DROPEFFECT_NONE when the drag was cancelled
    // (Escape, a right click, no more input) or ended off the bars. bCopyOnly: the control
    // itself stays where it is (controls of a category always do).
    DWORD DoDragDrop(CXTPControl* pControl, BOOL bCopyOnly = TRUE);
    // The tool bar of these command bars under a screen point, else null.
    CXTPToolBar* ToolBarAt(POINT screen) const;
    // Where a control dropped at the bar's client point goes among its controls.
    static int InsertionIndex(CXTPToolBar* pBar, POINT client);

private:
    CXTPCommandBars* m_pCommandBars;
};
