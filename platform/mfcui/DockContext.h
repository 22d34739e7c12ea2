// CDockContext: a control bar's docking state outside its dock bar: where it was docked and
// floated last, and the drag and toggle operations that move it between the two.
#pragma once

#include "platform/mfc/Geometry.h"
#include "platform/win/WinDef.h"

class CControlBar;
class CFrameWnd;

class CDockContext {
public:
    explicit CDockContext(CControlBar* pBar);
    virtual ~CDockContext();
    CDockContext(const CDockContext&) = delete;
    CDockContext& operator=(const CDockContext&) = delete;

    // Dragging needs a mouse loop the headless platform drives only through derived contexts.
    virtual void StartDrag(CPoint pt);
    virtual void StartResize(int nHitTest, CPoint pt);
    // Floats a docked bar at its last floating place, docks a floating one where it was.
    virtual void ToggleDocking();

    CControlBar* m_pBar;
    CFrameWnd* m_pDockSite;
    UINT m_uMRUDockID = 0;        // the dock bar the bar was docked in last
    CRect m_rectMRUDockPos;       // its place there (client coordinates of that dock bar)
    DWORD m_dwMRUFloatStyle = 0;  // the side style it floated with last
    CPoint m_ptMRUFloatPos{-1, -1}; // where it floated last (screen); negative: never
    BOOL m_bDragging = FALSE;
    BOOL m_bFlip = FALSE;
    BOOL m_bForceFrame = FALSE;
    DWORD m_dwOverDockStyle = 0;
    CRect m_rectDragHorz, m_rectDragVert, m_rectFrameDragHorz, m_rectFrameDragVert;
    CPoint m_ptLast;
};
