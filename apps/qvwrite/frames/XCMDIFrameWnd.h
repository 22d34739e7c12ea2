// CXCMDIFrameWnd and CXCToolBarManager: the bar framework's main frame (its dock bars and
// floating frames are the framework's own) and the object that ties a frame's customisable
// toolbars together (new bar ids, button counts, deleted commands, listeners).
#pragma once

#include "platform/mfc/Array.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/List.h"
#include "platform/mfc/Map.h"
#include "platform/mfcui/MdiFrameWnd.h"

class CControlBar;
class CXCBarInfoExtension;
class CXCControlBar;
class CXCControlBarInfo;
class CXCCustomToolBar;
class CXCDockState;

// The first id of a toolbar the user makes, and the end of that range (224 bars).
constexpr UINT kFirstUserToolBarId = 0xE820, kEndUserToolBarIds = 0xE900;

class CXCToolBarManager : public CCmdTarget {
public:
    explicit CXCToolBarManager(CFrameWnd* pFrame = nullptr);
    ~CXCToolBarManager() override;

    int GetToolBarCount() const;
    CXCCustomToolBar* GetToolBar(int n) const;
    // A new floating-ready toolbar with the first free id from 59424; null when all 224 are
    // taken or the window cannot be made.
    CXCCustomToolBar* CreateToolBar(LPCTSTR lpszTitle = nullptr);
    BOOL IsCustomizing() const { return m_bCustomizing; }
    void SetCustomizing(BOOL bOn);
    // The first customisable toolbar with a button for the command; null when none.
    CXCCustomToolBar* FindButton(UINT nCommand, int* pIndex = nullptr) const;
    BOOL HasButton(UINT nCommand) const { return FindButton(nCommand) != nullptr; }
    BOOL AddDeletedCommand(UINT nCommand);
    BOOL DeleteCommand(UINT nCommand);
    void AddInstances(UINT nCommand, int n);
    // The count left; -1 (and "WM_BUTTON_DISAPPEAR" to the owner) when the last one went.
    int ReleaseInstance(UINT nCommand);
    BOOL HasInstances(UINT nCommand) const;
    void NotifyListeners(WPARAM wParam, LPARAM lParam);
    void BroadcastToToolBars(UINT nCommand, int nKind, const void* pData);

    // Factory of the saved bar state: toolbars are type 1 and carry their buttons.
    virtual int GetBarTypeID(CXCControlBar* pBar);
    virtual CXCBarInfoExtension* CreateBarInfoExtension(int nTypeID);
    virtual CControlBar* CreateBarFromInfo(CXCDockState* pState, CFrameWnd* pFrame, CXCControlBarInfo* pInfo);

    CFrameWnd* m_pFrame;
    CWnd* m_pOwner = nullptr;
    BOOL m_bFlatLook = TRUE;
    BOOL m_bToolTips = TRUE;
    BOOL m_bCustomizing = FALSE;
    CList<UINT, UINT> m_listDeleted;
    CMap<UINT, UINT, int, int> m_mapInstances;
    CPtrList m_listListeners; // HWNDs
    CXCCustomToolBar* m_pSelectionHolder = nullptr;
    CDWordArray m_arrImageIds; // the images the shared bitmap manager holds, in strip order
};

class CXCMDIFrameWnd : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CXCMDIFrameWnd)
public:
    CXCMDIFrameWnd();
    ~CXCMDIFrameWnd() override;

    CXCToolBarManager* GetToolBarManager() const { return m_pToolBarManager; }
    void SetToolBarManager(CXCToolBarManager* pManager) { m_pToolBarManager = pManager; }
    // Docks into pDockBar, or the side the bar's alignment names (top, bottom, left, right).
    void DockControlBarEx(CControlBar* pBar, CDockBar* pDockBar = nullptr, LPCRECT lpRect = nullptr);
    // A bar floating alone is only moved; otherwise it gets a new floating frame at the point.
    virtual void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = 0x2000L);
    void RecalcLayout(BOOL bNotify = TRUE) override;

    CRect m_rectClientLeft;
    CString m_strBarProfile = u"Bars";

protected:
    CXCToolBarManager* m_pToolBarManager = nullptr;
    afx_msg LRESULT OnNcHitTestMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
