// CToolBar: a row of command buttons and separators, loaded from a TOOLBAR resource (button
// size and command ids) with its bitmap of button images. A click on an enabled button sends
// WM_COMMAND to the bar's owner; at idle each button's enabled and checked state is asked of
// the frame's update handlers (a button whose command nobody handles is disabled). With
// CBRS_FLYBY the frame is told (WM_SETMESSAGESTRING) which button the mouse is over.
#pragma once

#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/UserResource.h" // LoadBitmap is a macro there, as on Windows

#include <vector>

#ifndef RT_TOOLBAR
#define RT_TOOLBAR MAKEINTRESOURCEW(241)
#endif

#ifndef TBSTYLE_BUTTON
#define TBSTYLE_BUTTON 0x0000
#endif
#ifndef TBSTYLE_SEP
#define TBSTYLE_SEP 0x0001
#endif
#ifndef TBSTYLE_CHECK
#define TBSTYLE_CHECK 0x0002
#endif
#ifndef TBSTYLE_GROUP
#define TBSTYLE_GROUP 0x0004
#endif
#ifndef TBSTYLE_CHECKGROUP
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)
#endif
#ifndef TBSTYLE_DROPDOWN
#define TBSTYLE_DROPDOWN 0x0008
#endif
#ifndef TBSTYLE_AUTOSIZE
#define TBSTYLE_AUTOSIZE 0x0010
#endif
#ifndef TBSTYLE_NOPREFIX
#define TBSTYLE_NOPREFIX 0x0020
#endif
#ifndef TBSTYLE_TOOLTIPS
#define TBSTYLE_TOOLTIPS 0x0100
#endif
#ifndef TBSTYLE_WRAPABLE
#define TBSTYLE_WRAPABLE 0x0200
#endif
#ifndef TBSTYLE_ALTDRAG
#define TBSTYLE_ALTDRAG 0x0400
#endif
#ifndef TBSTYLE_FLAT
#define TBSTYLE_FLAT 0x0800
#endif
#ifndef TBSTYLE_LIST
#define TBSTYLE_LIST 0x1000
#endif
#ifndef TBSTYLE_TRANSPARENT
#define TBSTYLE_TRANSPARENT 0x8000
#endif
#ifndef TBSTATE_CHECKED
#define TBSTATE_CHECKED 0x01
#endif
#ifndef TBSTATE_PRESSED
#define TBSTATE_PRESSED 0x02
#endif
#ifndef TBSTATE_ENABLED
#define TBSTATE_ENABLED 0x04
#endif
#ifndef TBSTATE_HIDDEN
#define TBSTATE_HIDDEN 0x08
#endif
#ifndef TBSTATE_INDETERMINATE
#define TBSTATE_INDETERMINATE 0x10
#endif
#ifndef TBSTATE_WRAP
#define TBSTATE_WRAP 0x20
#endif

// Button styles: the control's style in the low word, its state in the high word (with the
// enabled bit turned into TBBS_DISABLED).
#define TBBS_BUTTON MAKELONG(TBSTYLE_BUTTON, 0)
#define TBBS_SEPARATOR MAKELONG(TBSTYLE_SEP, 0)
#define TBBS_CHECKBOX MAKELONG(TBSTYLE_CHECK, 0)
#define TBBS_GROUP MAKELONG(TBSTYLE_GROUP, 0)
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_DROPDOWN MAKELONG(TBSTYLE_DROPDOWN, 0)
#define TBBS_AUTOSIZE MAKELONG(TBSTYLE_AUTOSIZE, 0)
#define TBBS_NOPREFIX MAKELONG(TBSTYLE_NOPREFIX, 0)
#define TBBS_CHECKED MAKELONG(0, TBSTATE_CHECKED)
#define TBBS_PRESSED MAKELONG(0, TBSTATE_PRESSED)
#define TBBS_DISABLED MAKELONG(0, TBSTATE_ENABLED)
#define TBBS_INDETERMINATE MAKELONG(0, TBSTATE_INDETERMINATE)
#define TBBS_HIDDEN MAKELONG(0, TBSTATE_HIDDEN)
#define TBBS_WRAPPED MAKELONG(0, TBSTATE_WRAP)

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    // FALSE without a parent window or when the window cannot be made.
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                        UINT nID = AFX_IDW_TOOLBAR);
    virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                          DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                          CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);

    // Buttons, sizes and images from the TOOLBAR resource and the BITMAP of the same name in
    // the resource module (null: the main program). FALSE, with the bar unchanged, when either
    // is missing or the toolbar data is damaged.
    BOOL LoadToolBar(LPCTSTR lpszResourceName);
    BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCEW(nIDResource)); }
    // FALSE when the bitmap is missing; the old images stay.
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEW(nIDResource)); }
    // Button and image sizes; the button must be larger than the image by at least 7 x 6.
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    void SetHeight(int cyHeight);

    // One button per id with images in order; ID_SEPARATOR makes a separator. A null array
    // makes nIDCount separators for SetButtonInfo to fill. FALSE for a negative count.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

    // -1 when no button has the id.
    int CommandToIndex(UINT nIDFind) const;
    // 0 for a bad index.
    UINT GetItemID(int nIndex) const;
    // Empty for a bad index or a hidden button.
    virtual void GetItemRect(int nIndex, LPRECT lpRect) const;
    // For a separator iImage is its width. Bad indexes are ignored (GetButtonInfo gives 0s).
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    CString GetButtonText(int nIndex) const;
    BOOL SetButtonText(int nIndex, LPCTSTR lpszText);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // Buttons with their images (sunk when checked or pressed), separators as etched lines.
    void DoPaint(CDC* pDC) override;

    // The module LoadToolBar reads from (null: the main program).
    HINSTANCE m_hInstImageWell = nullptr;
    HBITMAP m_hbmImageWell = nullptr; // owned

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    using CWnd::Create; // a bar is made with its parent frame only
    using CWnd::CreateEx;
    struct Button {
        UINT nID = 0;
        UINT nStyle = 0;
        int iImage = 0; // a separator's width
        CString strText;
    };
    // A button's length along the bar: a separator's width, else the button size, widened to
    // its text on a bar without images.
    int ButtonExtent(size_t i, bool horz) const;
    std::vector<Button> m_buttons;
    std::vector<CRect> m_rects;
    CSize m_sizeButton{23, 22};
    CSize m_sizeImage{16, 15};
    DWORD m_dwCtrlStyle = TBSTYLE_FLAT;
    int m_nPressed = -1;
    int m_nFlyby = -1; // the button whose prompt the frame shows

    const Button* ButtonAt(int nIndex) const;
    int HitTest(CPoint point) const;
    void Layout();
    CSize ContentSize(BOOL bHorz) const;
    void SetFlyby(int nIndex);
};
