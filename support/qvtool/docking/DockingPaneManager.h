// Docking panes: windows docked along an edge of the frame (the site) in containers with a
// caption; panes attached to a neighbour share its container as tabs. Panes are shown, hidden
// and closed by id; a click on a caption tells the site (XTPWM_DOCKINGPANE_NOTIFY,
// XTP_DPN_RCLICK). A layout (where each pane is and whether it is closed) can be taken,
// applied, and saved in the profile; a layout never saved fails to load.
#pragma once

#include "platform/mfcui/ControlBar.h"
#include "support/qvtool/XTPDefines.h"

#include <memory>
#include <vector>

#define xtpPaneNoCloseable 0x0001
#define xtpPaneNoHideable 0x0002
#define xtpPaneNoFloatable 0x0004
#define xtpPaneNoCaption 0x0008
#define xtpPaneNoDockable 0x0010

class CXTPDockingPaneContainer;

class CXTPDockingPane : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPDockingPane)
public:
    CXTPDockingPane(CXTPDockingPaneManager* pManager, UINT nID);
    ~CXTPDockingPane() override;

    UINT GetID() const { return m_nID; }
    CString GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR lpszTitle);
    DWORD GetOptions() const { return m_dwOptions; }
    void SetOptions(DWORD dwOptions) { m_dwOptions = dwOptions; }
    // The window shown in the pane (reparented into its container); null detaches.
    void Attach(CWnd* pWnd);
    // Takes the window out (hidden, back to the site as parent); returns it (null when none).
    CWnd* Detach();
    CWnd* GetChild() const { return m_pChild; }
    BOOL IsClosed() const { return m_bClosed; }
    BOOL IsHidden() const { return m_bHidden; }
    void Close();
    void Hide();
    void Select();
    XTPDockingPaneDirection GetDirection() const;
    CXTPDockingPaneManager* GetDockingPaneManager() const { return m_pManager; }

private:
    CXTPDockingPaneManager* m_pManager;
    UINT m_nID;
    CString m_strTitle;
    DWORD m_dwOptions = 0;
    CWnd* m_pChild = nullptr; // not owned
    BOOL m_bClosed = FALSE;
    BOOL m_bHidden = FALSE;
    CXTPDockingPaneContainer* m_pContainer = nullptr;
    friend class CXTPDockingPaneManager;
    friend class CXTPDockingPaneContainer;
};

class CXTPDockingPaneLayout : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPDockingPaneLayout)
public:
    explicit CXTPDockingPaneLayout(CXTPDockingPaneManager* pManager = nullptr);
    ~CXTPDockingPaneLayout() override;

    // FALSE when nothing was saved under the section or the saved value is damaged.
    BOOL Load(LPCTSTR lpszSection);
    void Save(LPCTSTR lpszSection) const;
    void Copy(const CXTPDockingPaneLayout* pLayout);
    BOOL IsValid() const { return m_bValid; }
    std::vector<BYTE> SaveBytes() const;
    BOOL LoadBytes(const BYTE* data, size_t size);

    struct PaneState {
        UINT id = 0;
        BYTE direction = 0;
        int size = 0;
        BYTE closed = 0;
        BYTE hidden = 0;
        WORD group = 0;    // panes of one container share it
        BYTE selected = 0; // the container's shown tab
        CString title;
    };
    std::vector<PaneState> m_panes;

private:
    BOOL m_bValid = FALSE;
    friend class CXTPDockingPaneManager;
};

class CXTPDockingPaneManager : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPDockingPaneManager)
public:
    CXTPDockingPaneManager();
    ~CXTPDockingPaneManager() override;

    // The frame the panes dock in; FALSE without a window.
    BOOL InstallDockingPanes(CWnd* pSite, BOOL bClipChildren = TRUE);
    CWnd* GetSite() const { return m_pSite; }
    void SetTheme(int theme) { m_nTheme = theme; }
    int GetCurrentTheme() const { return m_nTheme; }
    void SetThemedFloatingFrames(BOOL b) { m_bThemedFloatingFrames = b; }
    BOOL IsThemedFloatingFrames() const { return m_bThemedFloatingFrames; }
    void SetShowDockingContextStickers(BOOL b) { m_bStickers = b; }
    void SetAlphaDockingContext(BOOL b) { m_bAlpha = b; }
    void SetShowContentsWhileDragging(BOOL b) { m_bShowContents = b; }
    void EnableKeyboardNavigate(DWORD dwFlags) { m_dwKeyboardNavigate = dwFlags; }
    DWORD GetKeyboardNavigate() const { return m_dwKeyboardNavigate; }

    // A pane docked at the direction with the rectangle's width (left, right) or height (top,
    // bottom), beside pNeighbour when given. Null without a site or for an id in use.
    CXTPDockingPane* CreatePane(UINT nID, CRect rc, XTPDockingPaneDirection direction,
                                CXTPDockingPane* pNeighbour = nullptr);
    // The pane joins pNeighbour's container as a tab.
    void AttachPane(CXTPDockingPane* pPane, CXTPDockingPane* pNeighbour);
    CXTPDockingPane* FindPane(UINT nID) const;
    int GetPaneCount() const { return int(m_panes.size()); }
    CXTPDockingPane* GetPane(int nIndex) const;
    void DestroyPane(CXTPDockingPane* pPane);

    void ShowPane(UINT nID, BOOL bSetFocus = TRUE);
    void ShowPane(CXTPDockingPane* pPane, BOOL bSetFocus = TRUE);
    void ClosePane(UINT nID);
    void ClosePane(CXTPDockingPane* pPane);
    void HidePane(UINT nID);
    void HidePane(CXTPDockingPane* pPane);
    void CloseAll();
    // TRUE for an unknown pane.
    BOOL IsPaneClosed(UINT nID) const;
    BOOL IsPaneClosed(CXTPDockingPane* pPane) const;
    BOOL IsPaneHidden(UINT nID) const;
    BOOL IsPaneHidden(CXTPDockingPane* pPane) const;

    CXTPDockingPaneLayout* CreateLayout() { return new CXTPDockingPaneLayout(this); }
    void GetLayout(CXTPDockingPaneLayout* pLayout) const;
    // Applies a valid layout to the panes it names.
    void SetLayout(const CXTPDockingPaneLayout* pLayout);

    // The site hears a click on a pane's caption (XTP_DPN_RCLICK); its answer.
    LRESULT NotifyClick(CXTPDockingPane* pPane, CPoint ptScreen);
    void RecalcFrameLayout();
    // Print preview: every pane's container hides while it lasts; afterwards the panes show as
    // their states say (closing and showing during the preview are kept).
    void OnSetPreviewMode(BOOL bPreview);
    BOOL IsPreviewMode() const { return m_bPreviewMode; }

private:
    CXTPDockingPaneContainer* NewContainer(XTPDockingPaneDirection direction, int size);
    void RemoveEmptyContainers();

    CWnd* m_pSite = nullptr;
    std::vector<std::unique_ptr<CXTPDockingPane>> m_panes;
    std::vector<CXTPDockingPaneContainer*> m_containers; // windows that delete themselves
    int m_nTheme = 0;
    BOOL m_bThemedFloatingFrames = FALSE;
    BOOL m_bStickers = FALSE;
    BOOL m_bAlpha = FALSE;
    BOOL m_bShowContents = FALSE;
    DWORD m_dwKeyboardNavigate = 0;
    UINT m_nNextWindowID = 0xE8A0;
    BOOL m_bPreviewMode = FALSE;
    friend class CXTPDockingPaneContainer;
};

// The window along the frame's edge that shows one or more panes (tabs) under a caption.
class CXTPDockingPaneContainer : public CControlBar {
public:
    CXTPDockingPaneContainer(CXTPDockingPaneManager* pManager, XTPDockingPaneDirection direction, int size);
    ~CXTPDockingPaneContainer() override;

    XTPDockingPaneDirection GetDirection() const { return m_direction; }
    int GetPaneSize() const { return m_nSize; }
    void SetPaneSize(int nSize) { m_nSize = nSize; }
    void SetDirection(XTPDockingPaneDirection direction);
    std::vector<CXTPDockingPane*> m_panes; // not owned
    CXTPDockingPane* m_pSelected = nullptr;
    // Shown while a pane in it is open and not hidden.
    void UpdateVisibility();
    void Select(CXTPDockingPane* pPane);
    void PlaceChild();

    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    void DoPaint(CDC* pDC) override;

    static constexpr int kCaptionHeight = 20;

protected:
    void PostNcDestroy() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CXTPDockingPaneManager* m_pManager;
    XTPDockingPaneDirection m_direction;
    int m_nSize;
};
