// CXCControlBar: the control bar of the word processor's own bar framework: an extended style
// word, remembered sizes for each docking state, its share of a dock row and the export and
// import of its state for the saved bar state.
#pragma once

#include "platform/mfcui/ControlBar.h"

class CXCControlBarInfo;
class CXCToolBarManager;

// Extended style bits.
constexpr DWORD XCBS_CONTEXTMENU = 0x1, XCBS_CHILDLAYOUT = 0x2, XCBS_DOCKLAID = 0x8, XCBS_MARGINS = 0x10,
                XCBS_NOTCUSTOMIZABLE = 0x20, XCBS_OWNROW = 0x80, XCBS_FLAT = 0x100, XCBS_GRIPPER = 0x200,
                XCBS_CLOSEBUTTON = 0x400, XCBS_OWNBACKGROUND = 0x1000, XCBS_NONOTIFY = 0x20000;

class CXCControlBar : public CControlBar {
    DECLARE_DYNCREATE(CXCControlBar)
public:
    CXCControlBar();
    ~CXCControlBar() override;

    using CWnd::Create;
    virtual BOOL CreateBar(CWnd* pParent, LPCTSTR lpszTitle, DWORD dwStyle, DWORD dwExStyle, UINT nID,
                           CCreateContext* pContext = nullptr);
    // The style keeps only CBRS_ALL bits; FALSE when the window cannot be made.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszTitle, UINT nID, DWORD dwStyle, DWORD dwExStyle,
                        const RECT& rect, CWnd* pParent, CCreateContext* pContext);
    virtual void GetInsideRect(CRect& rect);
    virtual CDockContext* CreateDockContext();
    virtual void SetExStyle(DWORD dwExStyle, BOOL bRedraw);
    void ModifyExStyle(DWORD dwRemove, DWORD dwAdd, BOOL bRedraw)
    {
        SetExStyle((m_dwExStyle & ~dwRemove) | dwAdd, bRedraw);
    }
    virtual void OnExStyleChanged(DWORD) {}
    virtual void GetBarInfo(CXCControlBarInfo* pInfo);
    virtual void SaveBarInfoEx(CXCControlBarInfo*) {}
    // The base class has no extension: a record that carries one does not apply.
    virtual BOOL RestoreBarInfoEx(CXCControlBarInfo*, CFrameWnd*) { return FALSE; }
    virtual void AddGripperSize(CSize& size, BOOL bHorz);
    // Applies a saved record; FALSE when its extension does not apply.
    BOOL SetBarInfo(CXCControlBarInfo* pInfo, CFrameWnd* pFrame);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

    // Docking sides; a bar without a dock context gets one of CreateDockContext's kind.
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetExStyle() const { return m_dwExStyle; }
    int GetGripperWidth() const { return 17; }

    CSize m_sizeHorzDock{300, 180}, m_sizeVertDock{300, 180}, m_sizeFloat{300, 180};
    DWORD m_dwSavedDockStyle = 0;
    float m_fWidthFraction = 1.0F;
    float m_fPrevWidthFraction = 1.0F;
    DWORD m_dwExStyle = 0;
    BOOL m_bRestored = TRUE;
    CRect m_rectMargins{10, 10, 10, 10};
    CXCToolBarManager* m_pToolBarManager = nullptr; // not owned
    int m_nGripperOuter = 3;

protected:
    DECLARE_MESSAGE_MAP()
};
