// CQVMDIFrame: the main window of the programs. An MDI frame with command bars that owns the
// status bar, the user-interface builder (ribbon or classic bars), the shapes-format handler,
// the task-pane manager, the external-tools list and the DDE command cache used while the frame
// is disabled. The builders and the pane manager are framework-UI services reached through
// qvcore::seams; without them the frame works with its menu only.
#pragma once

#include "libs/qvcore/seams/Seams.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/Dispatch.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/Menu.h"
#include "support/qvshare/ui/ProgressStatusBar.h"
#include "support/qvtool/commandbars/FrameWnd.h"

#include <memory>
#include <string_view>
#include <vector>

class CXTPPopupBar;
class CQVDocFmtArr;

namespace qvcore {
constexpr UINT kMaxExternalTools = 10;
constexpr DWORD kRibbonStyleValue = 170582; // 0x29A56
constexpr UINT kMainFrameCommandId = 45034;

// One line of the external-tools file: name, command line, kind (1 program, 2 web address).
struct ExternalTool {
    CString name;
    CString command;
    int kind = 0;
};
// Reads the tools of the file's text (after its byte-order mark): at most kMaxExternalTools;
// badLine is set when a line without separator ended the list.
std::vector<ExternalTool> ParseExternalTools(std::u16string_view text, bool* badLine = nullptr);
} // namespace qvcore

class CQVMDIFrame : public CXTPMDIFrameWnd {
    DECLARE_DYNCREATE(CQVMDIFrame)
public:
    CQVMDIFrame();
    explicit CQVMDIFrame(UINT nMainFrameID);
    ~CQVMDIFrame() override;

    static UINT GetMainFrameID() { return m_nMainFrameID; }
    virtual CXProgressStatusBar* GetStatusbar() { return &m_wndStatusBar; }
    virtual CFrameWnd* GetFrameWnd() { return this; }
    virtual int DoOpenFile(LPCWSTR) { return 0; }
    virtual void UpdateToolbarControls() {}
    virtual int OnCreatePrivateBars() { return 0; }
    virtual int OnCreateStatusBar() { return 0; }
    virtual void RemoveToolbars();
    virtual int OnCreateToolbars();
    virtual void SaveToolbars();
    virtual int LoadToolbars();
    virtual void ShowToolbars(BOOL bShow);
    virtual void OnOleShowToolbars(BOOL bShow);
    virtual void SetActiveOLEMode(BOOL bMode);
    virtual void OnStyleChanged(int) {}
    virtual void OnThemeChanged(int) {}
    virtual void BeginLangChange() {}
    virtual void LanguageChanged() {}
    virtual void OnCustomizePage(int) {}
    // The ribbon's quick-access customise asks the frame first: 1 when it showed a sheet of
    // its own; 0 (none) or -1 (it could not) and the framework's sheet shows.
    virtual int ShowQuickAccessCustomize(int) { return 0; }
    virtual void QVDataCloudOperations(UINT, CString) {}
    virtual void OnLanguageChange() {}
    virtual void InitPanes();

    BOOL IsRibbonStyle() const { return m_bRibbon; }
    void* GetRibbonBar();
    void* GetShapesGalleryItems();
    void EnableFrameTheme(BOOL bEnable);
    BOOL IsActiveOLEMode() const { return m_bActiveOLEMode; }
    BOOL IsPreviewMode() const { return m_bPreviewMode; }
    BOOL IsFullScreen() const { return m_bFullScreen; }
    void ToggleCommandBars(BOOL bHide);
    static BOOL AreCommandBarsHidden() { return s_bBarsHidden; }
    // Full screen hides the bars and makes the frame cover its monitor without a caption or a
    // sizing border; the second call gives back its bars, styles and place.
    void OnViewFullScreen();
    void InitStatusBar();
    void InitUI();
    bool SetUIStyle(bool bRibbon);
    void AddMacroAccels();
    void SetMacroAccel();
    void AddIPMMessagesBtn();
    BOOL CreateFieldBars_();
    BOOL CreateLaunchBar_();
    BOOL CreateImageBar_();
    int CreateDrawingFormatToolbar_();
    int CreateDrawingFormatTab_() { return CreateDrawingFormatToolbar_(); }
    void SetShapesTypeToCreate_(bool b1, bool b2, bool b3);
    qvcore::seams::UiBuilder* GetUiBuilder() { return m_pBuilder.get(); }
    qvcore::seams::PanesManager* GetPanesManager() { return m_pPanes.get(); }

    // ---- DDE command cache ----
    void SetDdeCaching(BOOL bCache) { m_bDdeCaching = bCache; }
    BOOL IsDdeCaching() const { return m_bDdeCaching; }
    const CStringArray& GetDdeCmdCache() const { return m_ddeCache; }
    // Runs the cached commands in order: the number of successful "[open(\"" commands, -1 while
    // the frame is disabled (the cache stays).
    int FlushDdeCmdCache();
    // The frame's handling of one WM_DDE_EXECUTE text (cached while disabled and caching).
    BOOL HandleDdeExecute(LPCWSTR lpszCommand);

    // ---- bars by id (mail merge, field bars) ----
    BOOL HasBar(UINT nID) const;
    BOOL IsBarVisible(UINT nID) const;
    void ShowBar(UINT nID, BOOL bShow);
    // The framework toolbars the base shows, hides and removes.
    std::vector<UINT> GetFrameworkToolbarIds() const;

    // ---- menus, languages and external tools ----
    HMENU CreateLanguagePopup();
    BOOL PutLanguageSubmenu(CMenu* pMenu);
    void RemoveMissingLanguages(CMenu* pMenu);
    void ChangeLanguage(UINT nID);
    afx_msg void OnUpdateLanguageMenu(CCmdUI* pCmdUI);
    afx_msg void OnSetOSLangMUI();
    afx_msg void OnUpdateSetOSLangMUI(CCmdUI* pCmdUI);
    CString GetAppActiveLangCommandBarsRegKey();
    UINT GetAppActiveLanguageID();
    void SetAppActiveLanguageID(UINT id);
    UINT ReadExtToolsCfg();
    HMENU CreateExternalToolsPopup();
    BOOL PutExternalToolsSubmenu(CMenu* pMenu);
    BOOL GetExternalToolCommand(UINT index, CString& command, int& kind);
    UINT GetExternalToolCount() const { return m_nExtTools; }
    const CString& GetExternalToolName(UINT index) const { return m_extToolNames[index < 10 ? index : 0]; }
    BOOL RemovePrintToPDFMenu(CMenu* pMenu);
    BOOL CreateSaveAsMenu(CMenu& menu);
    BOOL CreateEmailAsMenu(CMenu& menu);
    void OnInitCommandsPopup(CXTPPopupBar* pPopupBar);
    afx_msg void RunLauncherApp(UINT nID);
    afx_msg void OnUpdateRunLauncherApp(CCmdUI* pCmdUI);
    void ReloadMenus();

    // ---- cloud folder and PDF tab ----
    BOOL IsDropboxInstalled();
    int CreateCloudOpsTab_();
    afx_msg void OnCloudOperations(UINT nID);
    afx_msg void OnUpdateCloudCommand(CCmdUI* pCmdUI);
    void RevertDropboxFolder();
    int CreatePDFViewerTab_();

    BOOL IsSysMenu(CMenu* pMenu);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) override;
    void GetMessageString(UINT nID, CString& rMessage) const override;
    void OnFinalRelease() override;

    // Registered messages of the frame.
    static UINT GetOpenFileMessage();
    static UINT GetSyntaxEditActivateMessage();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnInitMenu(CMenu* pMenu);
    afx_msg LRESULT OnWinIniChange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpenFile(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMDIActivateSystaxEditFrame(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDockingPaneNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPaneNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInitCommandsPopupMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCreateControl(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCreateCommandBar(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCheckForDefAssociations(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDDEExecute(WPARAM wParam, LPARAM lParam);
    afx_msg void OnViewToolbars(UINT nID);
    afx_msg void OnShowTaskPanes();
    afx_msg void OnUpdateShowTaskPanes(CCmdUI* pCmdUI);
    afx_msg void OnChangeLanguage(UINT nID) { ChangeLanguage(nID); }
    afx_msg void OnOnlineSupport();
    afx_msg void OnCheckUpdates();
    afx_msg void OnShowIPMMessages();
    afx_msg void OnQVHelpFinder();
    afx_msg void OnQVContextHelp();
    afx_msg void OnHelpIndexCmd();
    afx_msg void OnHelpUsingCmd();
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
    BOOL BuildFormatMenu(CMenu& menu, UINT nMenuResource, UINT nPdfId, UINT nFirstId);

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()

    CXProgressStatusBar m_wndStatusBar;
    BOOL m_bMacroAccels = FALSE;
    UINT m_nCommandID = 0;
    CString m_extToolNames[qvcore::kMaxExternalTools];
    CString m_extToolCommands[qvcore::kMaxExternalTools];
    int m_extToolKinds[qvcore::kMaxExternalTools] = {};
    UINT m_nExtTools = 0;
    BOOL m_bPreviewMode = FALSE;
    BOOL m_bFullScreen = FALSE;
    DWORD m_reserved[4] = {};
    // What full screen took from the frame, given back as it leaves: its styles (0 while not
    // in full screen) and its place.
    DWORD m_styleBeforeFullScreen = 0;
    RECT m_rectBeforeFullScreen{};
    BOOL m_bActiveOLEMode = FALSE;
    bool m_bRibbon = false;
    std::unique_ptr<qvcore::seams::UiBuilder> m_pBuilder;
    std::unique_ptr<CCmdTarget> m_pShapesFormat;
    std::unique_ptr<qvcore::seams::PanesManager> m_pPanes;
    BOOL m_bDdeCaching = FALSE;
    CStringArray m_ddeCache;

    static UINT m_nMainFrameID;
    static BOOL s_bBarsHidden;
    static BOOL s_bStatusBarHiddenForEditor;
};
