// CDockBar: the bar along one side of a frame (or inside a floating frame) that holds docked
// control bars in rows. m_arrBars lists the rows: each row is a run of entries ended by a
// null entry, the first entry is null; an entry is a bar or the control id of a bar that left
// (a placeholder, kept where the bar was).
#pragma once

#include "platform/mfc/Array.h"
#include "platform/mfcui/ControlBar.h"

class CControlBarInfo;

#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F

class CDockBar : public CControlBar {
    DECLARE_DYNCREATE(CDockBar)
public:
    explicit CDockBar(BOOL bFloating = FALSE);
    ~CDockBar() override;

    using CWnd::Create;
    // A child of pParentWnd with id nID; dwStyle holds the side (CBRS_ALIGN_*).
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);

    BOOL m_bFloating;
    CPtrArray m_arrBars;
    BOOL m_bLayoutQuery; // the running layout only measures
    CRect m_rectLayout;  // the room the running layout offers (empty: the parent's client area)

    // Entries below this value are placeholders (control ids), not bars.
    static bool IsPlaceholder(const void* p) { return p != nullptr && reinterpret_cast<UINT_PTR>(p) <= 0xFFFF; }
    // The bar at nPos; null for a row end or a placeholder.
    CControlBar* GetDockedControlBar(INT_PTR nPos) const;
    // Index of pBar (or of its placeholder when bPlaceholder) other than nPosExclude; -1 when absent.
    INT_PTR FindBar(const CControlBar* pBar, INT_PTR nPosExclude = -1) const;
    INT_PTR FindPlaceholder(UINT nID, INT_PTR nPosExclude = -1) const;
    int GetDockedCount() const;
    int GetDockedVisibleCount() const;

    // Takes pBar in: at lpRect (client coordinates) when given, else as a new last row.
    virtual void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
    // Takes pBar out; nAddPlaceHolder 1 leaves its id where it was. A floating dock bar left
    // without bars closes its floating frame (TRUE then).
    virtual BOOL RemoveControlBar(CControlBar* pBar, INT_PTR nPosExclude = -1, int nAddPlaceHolder = 0);
    // Drops the placeholders of pBar's id.
    void RemovePlaceHolder(CControlBar* pBar);

    // Rows across the side: each row as thick as its thickest bar.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

    // The dock bar's own record: its bars and placeholders by id (0 ends a row).
    void GetBarInfo(CControlBarInfo* pInfo);
    // Rebuilds the rows from the record's ids with the frame's bars; unknown ids stay placeholders.
    void SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd);

protected:
    afx_msg void OnDestroy();
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    // Moves pBar into this dock bar's window and list bookkeeping shared by the docking calls.
    void AdoptBar(CControlBar* pBar);

    DECLARE_MESSAGE_MAP()
};
