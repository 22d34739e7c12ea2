// CStatusBar: a row of text panes along the frame's bottom edge. Each pane has a command id;
// an indicator pane takes its text from the string resource of its id, is as wide as that text
// in the bar's font, and is enabled or disabled at idle through the frame's update handlers
// (the frame's own follow the keyboard toggles). The bar is one line of its font high.
#pragma once

#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/FrameWnd.h"

#include <vector>

// Pane styles.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

// Indicator ids and their strings' ids.
#define ID_INDICATOR_EXT 0xE700
#define ID_INDICATOR_CAPS 0xE701
#define ID_INDICATOR_NUM 0xE702
#define ID_INDICATOR_SCRL 0xE703
#define ID_INDICATOR_OVR 0xE704
#define ID_INDICATOR_REC 0xE705
#define ID_INDICATOR_KANA 0xE706

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;

    // FALSE without a parent window or when the window cannot be made.
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                        UINT nID = AFX_IDW_STATUS_BAR);
    virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                          UINT nID = AFX_IDW_STATUS_BAR);

    // One pane per id. ID_SEPARATOR panes start empty (a first one stretches); other panes
    // take the string resource of their id as text, and its extent in the bar's font as width. FALSE when a string is missing
    // (that pane stays empty) or lpIDArray is null with a nonzero count.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    // -1 when no pane has the id.
    int CommandToIndex(UINT nIDFind) const;
    // 0 for a bad index.
    UINT GetItemID(int nIndex) const;
    // Empty for a bad index.
    void GetItemRect(int nIndex, LPRECT lpRect) const;

    // FALSE for a bad index.
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    void GetPaneText(int nIndex, CString& rString) const;
    // cxWidth is the text's room in pixels, without the pane's edges. Bad indexes are ignored
    // (GetPaneInfo gives 0s).
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // Panes sunk (raised when SBPS_POPOUT), their text unless SBPS_DISABLED.
    void DoPaint(CDC* pDC) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    using CWnd::Create; // a bar is made with its parent frame only
    using CWnd::CreateEx;
    struct Pane {
        UINT nID = 0;
        UINT nStyle = 0;
        int cxText = 0;
        CString strText;
    };
    std::vector<Pane> m_panes;
    std::vector<CRect> m_rects;
    void Layout();
    const Pane* PaneAt(int nIndex) const;
};
