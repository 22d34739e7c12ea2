// CXTPCommandBars: every command bar of one frame (its site), with the shared image manager,
// shortcut manager, context menus, options and tooltip settings. Bars are added docked along an
// edge of the site (or floating) and owned here. Their layout (which bars, where, shown or
// hidden) and their controls are saved in the application's profile under a key and
// "<key>-Controls"; a missing or damaged stored layout is ignored.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CString.h"
#include "support/qvtool/XTPDefines.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class CFrameWnd;
class CMenu;
class CWnd;
class CXTPControl;
class CXTPCustomizeDropSource;

class CXTPCommandBarsOptions : public CCmdTarget {
public:
    BOOL bAlwaysShowFullMenus = TRUE;
    BOOL bShowFullAfterDelay = TRUE;
    BOOL bToolBarScreenTips = TRUE;
    BOOL bToolBarAccelTips = FALSE;
    BOOL bLargeIcons = FALSE;
    BOOL bShowExpandButtonAlways = TRUE;
    BOOL bSyncFloatingBars = TRUE;
    BOOL bDblClickFloat = FALSE;
    BOOL bShowTextBelowIcons = FALSE;
    BOOL bAltDragCustomization = TRUE;
    BOOL bAutoHideUnusedPopups = FALSE;
    BOOL bShowContextMenuAccelerators = FALSE;
    BOOL bUseAltNumPadKeys = FALSE;
    BOOL bUseSystemSaveBitsStyle = TRUE;
    BOOL bAutoUpdateShortcuts = TRUE;
    XTPKeyboardCuesShow keyboardCuesShow = xtpKeyboardCuesShowWindowsDefault;
    void ShowKeyboardCues(XTPKeyboardCuesShow show) { keyboardCuesShow = show; }
    void ShowKeyboardCues(int show) { keyboardCuesShow = XTPKeyboardCuesShow(show); }
};

// How tooltips of the bars look.
class CXTPToolTipContext : public CCmdTarget {
public:
    void SetStyle(int style) { m_nStyle = style; }
    int GetStyle() const { return m_nStyle; }
    void ShowTitleAndDescription(BOOL bShow = TRUE, int nIcon = 0)
    {
        m_bTitleAndDescription = bShow;
        m_nIcon = nIcon;
    }
    BOOL IsShowTitleAndDescription() const { return m_bTitleAndDescription; }
    void ShowImage(BOOL bShow, int nBase = 0)
    {
        m_bShowImage = bShow;
        m_nImageBase = nBase;
    }
    BOOL IsShowImage() const { return m_bShowImage; }
    void SetMargin(const CRect& rc) { m_rcMargin = rc; }
    CRect GetMargin() const { return m_rcMargin; }
    void SetMaxTipWidth(int n) { m_nMaxTipWidth = n; }
    int GetMaxTipWidth() const { return m_nMaxTipWidth; }
    void SetFont(HFONT hFont) { m_hFont = hFont; }
    HFONT GetFont() const { return m_hFont; }

private:
    int m_nStyle = 0;
    BOOL m_bTitleAndDescription = FALSE;
    int m_nIcon = 0;
    BOOL m_bShowImage = FALSE;
    int m_nImageBase = 0;
    CRect m_rcMargin{0, 0, 0, 0};
    int m_nMaxTipWidth = 0;
    HFONT m_hFont = nullptr; // not owned
};

// The context menus the frame registers by id.
class CXTPCommandBarsContextMenus : public CCmdTarget {
public:
    explicit CXTPCommandBarsContextMenus(CXTPCommandBars* pCommandBars) : m_pCommandBars(pCommandBars) {}
    ~CXTPCommandBarsContextMenus() override;
    // A popup bar with the id and caption loaded from pMenu (null: empty); replaces one of the
    // same id. Null when the bar cannot be made.
    CXTPPopupBar* Add(UINT nIDBar, LPCTSTR lpszCaption, CMenu* pMenu);
    // Takes a reference to a bar already made (a mini tool bar, say).
    void Add(CXTPCommandBar* pPopupBar);
    CXTPCommandBar* FindCommandBar(UINT nIDBar) const;
    int GetCount() const { return int(m_bars.size()); }
    CXTPCommandBar* GetAt(int nIndex) const;
    // Drops the bar of that id from the list (nothing when none has it).
    void Remove(UINT nIDBar);
    void RemoveAll();

private:
    CXTPCommandBars* m_pCommandBars;
    std::vector<CXTPCommandBar*> m_bars; // referenced
};

class CXTPCommandBars : public CCmdTarget {
    DECLARE_DYNCREATE(CXTPCommandBars)
public:
    CXTPCommandBars();
    ~CXTPCommandBars() override;

    // The frame the bars live in; set once by the frame's InitCommandBars.
    void SetSite(CFrameWnd* pSite);
    CFrameWnd* GetSite() const { return m_pSite; }

    // A new bar of the class (CXTPToolBar or one derived from it; CXTPRibbonBar) docked at the
    // position, or floating. The bar is owned here. Null when the class is not a command bar or
    // its window cannot be made.
    CXTPToolBar* Add(LPCTSTR lpszName, XTPBarPosition barPosition,
                     CRuntimeClass* pToolbarClass = nullptr);
    // The menu bar from the menu resource; the frame's own menu goes. Null when the menu is
    // missing.
    CXTPMenuBar* SetMenu(LPCTSTR lpszName, UINT nID);
    CXTPMenuBar* GetMenuBar() const;
    // The docked or floating bar with the id; null when none.
    CXTPToolBar* GetToolBar(UINT nID) const;
    int GetCount() const { return int(m_bars.size()); }
    // Null for a bad index.
    CXTPToolBar* GetAt(int nIndex) const;
    // Destroys and deletes the bar; unknown bars are ignored.
    void Remove(CXTPToolBar* pToolBar);
    void RemoveAll();

    CXTPImageManager* GetImageManager() const;
    // The bars' own image manager (owned; null: the global one).
    void SetImageManager(CXTPImageManager* pImageManager);
    CXTPShortcutManager* GetShortcutManager() const { return m_pShortcutManager.get(); }
    CXTPCommandBarsContextMenus* GetContextMenus() const { return m_pContextMenus.get(); }
    CXTPCommandBarsOptions* GetCommandBarsOptions() const { return m_pOptions.get(); }
    CXTPToolTipContext* GetToolTipContext() const { return m_pToolTipContext.get(); }
    CXTPPaintManager* GetPaintManager() const;
    // The theme of these bars (and of the global paint manager).
    void SetTheme(XTPPaintTheme theme);
    void SetTheme(int theme) { SetTheme(XTPPaintTheme(theme)); }
    XTPPaintTheme GetTheme() const;

    // Lays the site out again (at idle when bDelay).
    void RecalcFrameLayout(BOOL bDelay = FALSE);
    void RedrawCommandBars();
    // Print preview and full screen: every bar hides, and shows again when it ends.
    void OnSetPreviewMode(BOOL bPreview);
    BOOL IsPreviewMode() const { return m_bPreviewMode; }

    void EnableCustomization(BOOL bEnable = TRUE) { m_bCustomization = bEnable; }
    // The control being dragged while customising (null: none); not owned.
    void SetDragControl(CXTPControl* pControl) { m_pDragControl = pControl; }
    CXTPControl* GetDragControl() const { return m_pDragControl; }
    // Drags controls onto the bars (owned).
    CXTPCustomizeDropSource* GetDropSource();
    BOOL IsCustomizationEnabled() const { return m_bCustomization; }
    void SetLayoutRTL(BOOL bRightToLeft);
    BOOL IsLayoutRTL() const { return m_bRightToLeft; }

    // Saves the layout under the profile section lpszProfileName and the controls under
    // "<lpszProfileName>-Controls".
    void SaveCommandBars(LPCTSTR lpszProfileName);
    // Applies a saved layout, then saved controls; each is ignored when missing or damaged
    // (the bars keep what they have). FALSE when no layout was applied.
    BOOL LoadCommandBars(LPCTSTR lpszProfileName, BOOL bSilent = FALSE);
    // The stored forms themselves (for the profile, and for tests).
    std::vector<BYTE> SaveLayoutBytes() const;
    std::vector<BYTE> SaveControlsBytes() const;
    BOOL LoadLayoutBytes(const BYTE* data, size_t size);
    BOOL LoadControlsBytes(const BYTE* data, size_t size);

    // A themed popup menu at a screen point: the frame prepares it, the controls take their
    // states through pWnd's route, and the chosen command goes to pWnd (pWndOwner when given)
    // as WM_COMMAND, or is returned with TPM_RETURNCMD. Headless the test driver chooses
    // (TestPopupMenuChoose). 0 when dismissed.
    static UINT AFX_CDECL TrackPopupMenu(CMenu* pMenu, UINT nFlags, int x, int y, CWnd* pWnd,
                                         LPCRECT rcExclude = nullptr, CWnd* pWndOwner = nullptr,
                                         CXTPCommandBars* pCommandBars = nullptr);
    // The registered context menu nIDBar; 0 when unknown.
    UINT TrackPopupMenu(UINT nIDBar, UINT nFlags, int x, int y, LPCRECT rcExclude = nullptr);

    // Gallery item collections made for these bars (CXTPControlGalleryItems::CreateItems).
    void AddGalleryItems(CXTPControlGalleryItems* pItems);
    CXTPControlGalleryItems* FindGalleryItems(UINT nID) const;

    // Sends the toolkit's create-control request to the site; the control the site answered or
    // made by type (null: the site did not answer).
    CXTPControl* RequestControl(XTP_COMMANDBARS_CREATECONTROL& cc);
    CXTPCommandBar* RequestBar(XTP_COMMANDBARS_CREATEBAR& cb);

    // Commands hidden until used: unless the options always show full menus, a popup leaves
    // their entries out (and offers XTP_ID_POPUPBAR_EXPAND) until one is chosen there once.
    void HideCommands(const UINT* pCommands, int nCount);
    void HideCommand(UINT nCommand);
    // The command is hidden, not used yet and full menus are off.
    BOOL IsCommandHidden(UINT nCommand) const;
    void SetCommandUsed(UINT nCommand);
    // Every hidden command is unused again.
    void ResetUsageData() { m_usedCommands.clear(); }

    // The shortcut manager sees the message first; TRUE when it ran a command.
    BOOL PreTranslateFrameMessage(MSG* pMsg);

private:
    CXTPToolBar* AddBar(CXTPToolBar* pBar, LPCTSTR lpszName, XTPBarPosition barPosition);
    void Restack();

    CFrameWnd* m_pSite = nullptr;
    std::vector<CXTPToolBar*> m_bars; // owned (a reference each)
    std::unique_ptr<CXTPImageManager> m_pImageManager;
    std::unique_ptr<CXTPShortcutManager> m_pShortcutManager;
    std::unique_ptr<CXTPCommandBarsContextMenus> m_pContextMenus;
    std::unique_ptr<CXTPCommandBarsOptions> m_pOptions;
    std::unique_ptr<CXTPToolTipContext> m_pToolTipContext;
    std::vector<CXTPControlGalleryItems*> m_galleryItems; // referenced
    int m_theme = -1; // -1: the global paint manager's
    BOOL m_bPreviewMode = FALSE;
    BOOL m_bCustomization = TRUE;
    CXTPControl* m_pDragControl = nullptr;
    std::unique_ptr<CXTPCustomizeDropSource> m_pDropSource;
    BOOL m_bRightToLeft = FALSE;
    UINT m_nNextBarWindowID = 0xE820;
    std::set<UINT> m_hiddenCommands, m_usedCommands;
};
