// CFrameWnd: the window around views. It loads its menu, accelerators and title from resources,
// makes its first view from a CCreateContext, lays out its bars and views, keeps its title in
// step with the active document, updates menu items through CCmdUI and routes a command to its
// active view, itself and the application. Frames and their views delete themselves when their
// windows are destroyed, so they are made with new.
#pragma once

#include "platform/mfc/List.h"
#include "platform/mfcui/Wnd.h"

class CControlBar;
class CDockBar;
class CMiniDockFrameWnd;
class CDocument;
class CDocTemplate;
class CFrameWnd;
class CMenu;
class CView;
struct CPrintPreviewState;

// Ids of the frame's standard child windows.
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF

// Frame styles: FWS_ADDTOTITLE shows the active document's name in the title, FWS_PREFIXTITLE
// puts it first ("Doc - App").
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

// wParam: a string id shown on the status bar (lParam: the text itself when wParam is 0);
// returns the id shown before.
#define WM_SETMESSAGESTRING 0x0362
// Sent to the children of a frame on its first showing.
#define WM_INITIALUPDATE 0x0364
#define AFX_IDS_IDLEMESSAGE 0xE001

#define ID_WINDOW_NEW 0xE130
#define ID_WINDOW_ARRANGE 0xE131
#define ID_WINDOW_CASCADE 0xE132
#define ID_WINDOW_TILE_HORZ 0xE133
#define ID_WINDOW_TILE_VERT 0xE134
#define ID_APP_EXIT 0xE141
// View menu commands showing and hiding the bar of the same id.
#define ID_VIEW_TOOLBAR 0xE800
#define ID_VIEW_STATUS_BAR 0xE801

// Passed through CreateEx's lpParam (CREATESTRUCT::lpCreateParams) to the frame and its views.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;
    enum IdleFlags { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };

    using CWnd::Create;
    // Creates the frame with the menu resource lpszMenuName (none: no menu). FALSE when the
    // menu is missing or the window cannot be created.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                        DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // Title (first line of string nIDResource), menu and accelerators of resource nIDResource.
    // Without a context the children get their initial update at once.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL LoadAccelTable(LPCTSTR lpszResourceName);
    // A window class showing icon resource nIDResource; null (the default class) without one.
    LPCTSTR GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource);

    CView* GetActiveView() const { return m_pViewActive; }
    // The view stays owned by its window; null clears the active view.
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    // The frame whose view is active: the frame itself, the active child of an MDI frame.
    virtual CFrameWnd* GetActiveFrame();
    // A view of the context's class with id nID; null when it cannot be made. The view deletes
    // itself with its window.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Shows the frame (-1: as it was, normal when hidden) and brings it to the top.
    virtual void ActivateFrame(int nCmdShow = -1);

    // Visible control bars first, then the pane AFX_IDW_PANE_FIRST takes the rest of the client
    // area. A layout pending at idle is done with it.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // The layout is recalculated at the next idle time (WM_IDLEUPDATECMDUI).
    void DelayRecalcLayout(BOOL bNotify = TRUE);

    // The control bars made in this frame, in creation order (CControlBar*; bars add and remove
    // themselves).
    CPtrList m_listControlBars;
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    // The bar of this frame with child id nID; null when none.
    CControlBar* GetControlBar(UINT nID);
    // Shows or hides pBar and lays the frame out again: now, or at idle when bDelay.
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);

    // ---- docking ----
    // Makes the dock bars of the sides dwDockStyle names (AFX_IDW_DOCKBAR_TOP ...), of
    // m_pDockBarClass (CDockBar when null).
    void EnableDocking(DWORD dwDockStyle);
    // Docks pBar into the dock bar nDockBarID (0: the first side the bar allows); nothing
    // when the frame has no such dock bar.
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
    // Floats pBar in a new floating frame at the screen point.
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = 0x2000L /* CBRS_ALIGN_TOP */);
    // Docks pBar back into pDockBar (null: its last dock bar) at lpRect (screen coordinates).
    void ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
    // A floating frame (of m_pFloatingFrameClass) owned by this frame; null when it cannot be made.
    CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle);
    // The side (CBRS_ALIGN_*) whose dock bar the screen rectangle touches among dwDockStyle's;
    // 0 when none.
    DWORD CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar = nullptr);
    CRuntimeClass* m_pFloatingFrameClass = nullptr;
    CRuntimeClass* m_pDockBarClass = nullptr;

    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    // Entering and leaving print preview (CView::DoPrintPreview); the state records the
    // frame's own state meanwhile. Keeps the flag only here.
    virtual void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState);
    BOOL m_bPreviewModeActive = FALSE;
    // Context help: help for the frame's current command context (HELP_CONTEXT).
    afx_msg void OnContextHelp();
    // "Doc:n - Title" with FWS_PREFIXTITLE, else "Title - Doc:n"; null: the title alone.
    void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);
    // The title is brought up to date at the next idle time.
    void DelayUpdateFrameTitle() { m_nIdleFlags |= idleTitle; }
    virtual void OnUpdateFrameMenu(HMENU hMenuAlt);
    CString GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : u""; }

    // The document's accelerators when it has its own, else the frame's.
    virtual HACCEL GetDefaultAccelerator();
    // The status text of a command: string nID up to its first line feed; empty when missing.
    virtual void GetMessageString(UINT nID, CString& rMessage) const;
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    // The status bar (child AFX_IDW_STATUS_BAR); null when there is none.
    virtual CWnd* GetMessageBar();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    BOOL m_bAutoMenuEnable; // items without handlers are disabled
    HMENU m_hMenuDefault;   // owned
    HACCEL m_hAccelTable;   // owned (MDI children borrow their template's)
    UINT m_nIDHelp;
    int m_nWindow; // n of "Doc:n" when several frames show a document, else 0
    UINT m_nIdleFlags;
    CString m_strTitle;
    CRect m_rectBorder;

    // ---- handlers ----
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    // Asks the active document (CanCloseFrame); the main window saves and closes all documents
    // first. The last frame of a document closes the document.
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    // Menu items take their state from the ON_UPDATE_COMMAND_UI handlers on the command route.
    virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInitMenuPopupMsg(WPARAM wParam, LPARAM lParam);
    // ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR: toggles the bar of that id; FALSE (not handled)
    // when this frame has none.
    afx_msg BOOL OnBarCheck(UINT nID);
    // Checked while the bar is visible; without such a bar disabled, and the route goes on.
    afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    // ID_INDICATOR_CAPS, _NUM, _SCRL, _KANA: enabled while the key's toggle is on.
    afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

protected:
    // Makes the first view when the context names a view class; FALSE fails the creation.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    void PostNcDestroy() override;

    CView* m_pViewActive;
    UINT m_nIDLastMessage;
    BOOL m_bInRecalcLayout;
    BOOL m_bSelfDelete; // made through Create or LoadFrame: deleted with its window

    DECLARE_MESSAGE_MAP()

    friend class CMDIFrameWnd;
    friend class CMDIChildWnd;
};

#define ON_WM_INITMENUPOPUP()                                                                  \
    {WM_INITMENUPOPUP, 0, 0, 0, AfxSig_lwl,                                                   \
     AfxMsgFnCast(static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(&ThisClass::OnInitMenuPopupMsg))},

namespace qvmfc {
// Installs the document and frame hosts of the window half (frames do it when made).
void InstallFrameHosts();
// A view made on the heap (by a frame or a splitter) deletes itself with its window.
void SetViewAutoDelete(CView* pView);
// After a failed new or open: the frame goes, and with its last view the document; a document
// the frame did not take along is deleted too.
void DestroyFrameAndDocument(CDocTemplate* pTemplate, CFrameWnd* pFrame, CDocument* pDoc);
} // namespace qvmfc
