// CControlBar: the base of the bars along a frame's edges (toolbars, status bars, rulers). A
// bar made in a frame joins the frame's m_listControlBars until its window goes. It takes its
// room from the frame's client area when the frame lays out (WM_SIZEPARENT from
// RepositionBars), updates its items' command states at idle (WM_IDLEUPDATECMDUI) and
// measures its text in its font (WM_SETFONT; DEFAULT_GUI_FONT until one is set).
#pragma once

#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Wnd.h"

class CDC;
class CDockBar;
class CDockContext;

// Bar styles (CControlBar::m_dwStyle; the low bits are not window styles).
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ORIENT_ANY (CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT)
#define CBRS_ALL 0x0040FFFFL
#define CBRS_NOALIGN 0x00000000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// Modes of CalcDynamicLayout.
#define LM_STRETCH 0x01
#define LM_HORZ 0x02
#define LM_MRUWIDTH 0x04
#define LM_HORZDOCK 0x08
#define LM_VERTDOCK 0x10
#define LM_LENGTHY 0x20
#define LM_COMMIT 0x40

#ifndef ID_SEPARATOR
#define ID_SEPARATOR 0
#endif

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    // The bar's size along and across its edge; bStretch asks for the full length (32767).
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // The default asks CalcFixedLayout with LM_STRETCH and LM_HORZ of dwMode.
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode);
    // Updates the items' states through pTarget's command route.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
    // Paints the bar: the face, the borders, then (in derived bars) the items.
    virtual void DoPaint(CDC* pDC);
    // Draws the edges CBRS_BORDER_* asks for inside rect and shrinks rect by them.
    virtual void DrawBorders(CDC* pDC, CRect& rect);

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    // Stores the sides the bar may dock to; the first call with any side gives it a dock
    // context (0 keeps the context and only forbids docking).
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetDockingStyle() const { return m_dwDockStyle; }
    // In a floating frame's dock bar.
    BOOL IsFloating() const;
    // Item count (buttons or panes).
    int GetCount() const;
    void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
    CRect GetBorders() const { return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder); }

    // The frame that owns the bar, else the nearest frame above it; null when none.
    CFrameWnd* GetDockingFrame() const;

    // Visible, counting a delayed show or hide still pending.
    BOOL IsVisible() const;
    // Shows or hides the bar at the frame's next layout (or at idle).
    void DelayShow(BOOL bShow);

    // Commands and notifications the bar does not handle go to the owner.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    BOOL m_bAutoDelete;      // deletes itself when its window is gone
    CFrameWnd* m_pDockSite;  // the frame whose list holds the bar; null when none
    enum StateFlags { delayHide = 1, delayShow = 2 };
    UINT m_nStateFlags;
    CDockBar* m_pDockBar = nullptr;         // the dock bar holding the bar; null when none
    CDockContext* m_pDockContext = nullptr; // owned; made by EnableDocking
    int m_nMRUWidth = 32767;                // the floating width last chosen

protected:
    void PostNcDestroy() override;
    // The bar's window style for layout: the delayed show or hide applied; during a real
    // layout (hDWP set) the change is made there and the delay dropped.
    DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout);
    // The font text is measured and drawn in: the one set, else DEFAULT_GUI_FONT.
    HFONT GetTextFont() const;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetFont(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    // Child controls placed on the bar (with a CWnd of their own) get their states from
    // pTarget's route like the bar's items.
    void UpdateChildControls(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

    int m_cxLeftBorder, m_cxRightBorder;
    int m_cyTopBorder, m_cyBottomBorder;
    int m_nCount;
    DWORD m_dwStyle;
    DWORD m_dwDockStyle;
    HFONT m_hFont; // not owned

    DECLARE_MESSAGE_MAP()
};

namespace qvmfc {
// The frame among hWnd's ancestors (not hWnd itself); null when none.
CFrameWnd* ParentFrameOf(HWND hWnd);
} // namespace qvmfc
