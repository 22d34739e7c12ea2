// CSMainFrame: the spreadsheet's main window, the framework's MDI frame under the program's
// resource 11452, carrying the cell-entry data (CSFrameData) so that typing into any workbook
// window of the program edits cells. Commands go first to the handlers registered with the
// frame, then through the framework's route.
#pragma once

#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/StatusBar.h"
#include "libs/qvcore/frame/QVMDIFrame.h"

#include <memory>
#include <vector>

class CSView;
class CSZoomComboBox;
class CXTPPopupBar;
class CXTPRibbonBar;
class CXTPCommandBar;
struct XTP_COMMANDBARS_CREATEBAR;
struct XTP_COMMANDBARS_CREATECONTROL;

class CSMainFrame : public CQVMDIFrame, public CSFrameData {
    DECLARE_DYNCREATE(CSMainFrame)
public:
    static constexpr UINT ResourceId = 11452;
    // WS_OVERLAPPEDWINDOW with FWS_ADDTOTITLE.
    static constexpr DWORD FrameStyle = 0x00CF8000;
    static constexpr UINT CustomizeCommand = 37034;
    // The ribbon's tabs, one XML resource each, and the menu style's icons.
    static constexpr UINT FirstRibbonResource = 1101, LastRibbonResource = 1109, RibbonIconsResource = 1110;

    CSMainFrame();
    ~CSMainFrame() override;

    CFrameWnd* GetFrameWnd() override { return this; }
    // A null handler is ignored; the frame deletes the handlers when it goes.
    void AddCommandHandler(std::unique_ptr<CCmdTarget> handler);
    size_t GetCommandHandlerCount() const { return m_cmdHandlers.size(); }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The idle text is the edit-mode prompt while a cell is entered; else the framework's.
    void GetMessageString(UINT nID, CString& rMessage) const override;
    // Opens a workbook another process named; a "#macro" after the path runs only when the
    // user agrees (No is the default, so an unattended program runs nothing). 1 when opened.
    int DoOpenFile(LPCWSTR lpszFileName) override;
    // The cell engine's function names follow the new language.
    void LanguageChanged() override;
    // Refreshes the format boxes, then sets the C locale of the languages that name one.
    void OnLanguageChange() override;

    // The spreadsheet's bar with its function box, spelling pane, indicator and zoom slider.
    int OnCreateStatusBar() override;
    CXProgressStatusBar* GetStatusbar() override { return &m_statusBar; }
    CSStatusBar& GetSheetStatusBar() { return m_statusBar; }
    // The framework's panes, then the find and replace panes and the pivot field pane.
    void InitPanes() override;
    // The customise sheet on the page (commands, keyboard, options, macros); a change that
    // takes effect at the next start is announced.
    void OnCustomizePage(int page) override;
    // The ribbon's sheet: quick-access and keyboard pages. 1.
    int ShowQuickAccessCustomize(int page) override;
    // Shown: the task panes opened when closed and the pane of that name activated; hidden: the
    // pane named by string 10678 activated. TRUE when a pane was activated.
    BOOL ShowTaskPane(const CString& name, BOOL show);
    // The active task pane is told the active cell's display format (code 201) when the sheet
    // view, sheet, active cell or active pane changed since the last time, or when forced.
    void NotifySelectionFormat(BOOL force = FALSE);

    // The sheet view of the active workbook window; null when the active view is another.
    CSView* GetCurrentSheetView();
    // The ribbon's tabs from the resources, the groups shown, the zoom box in place of its
    // declared control; FALSE without a ribbon.
    BOOL BuildRibbon(CXTPRibbonBar* ribbon);
    // Ribbon style: builds the ribbon, then the fill-colour popup, the frame's own tabs and the
    // ribbon's command handlers (appended to the handler list).
    void SetUpRibbon();
    // Menu style: the menu bar (-1 without it); the frame's bars (CreateBars), the ribbon's icons
    // on the classic bars; then the framework's bars.
    int OnCreateToolbars() override;
    // The one 18-pixel image of toolbar 558 (command 23162) into the bars' images; nothing
    // without command bars or the resource.
    void LoadExtraIcons();
    // The floating format bar shown with the sheets' context menus (bar 11477, both styles).
    static constexpr UINT MiniBarId = 11477;
    void CreateMiniBar();
    // A control the command bars ask for: a gallery of a placeholder id, or on a tool bar the zoom
    // box (40016) in drop-down list style, on the formatting bar the border, font-colour and
    // fill-colour popups, on the formula bar the name box and the formula edit, in a menu a
    // shape category as a button with its popup; FALSE leaves it to the framework.
    BOOL CreateFrameControl(XTP_COMMANDBARS_CREATECONTROL* record);
    // The frame's own bars: ribbon style the formula bar and the hidden full-screen bar; menu
    // style the eight classic tool bars in order, stopping at the first that cannot be made or
    // loaded. Only kind 0 (the main frame) acts.
    void CreateBars(int kind) override;
    // The classic tool bars (and the framework's) that exist, shown, hidden or removed.
    void ShowToolbars(BOOL bShow) override;
    void RemoveToolbars() override;
    // The framework's picture bar (23178), when it exists and floats or is hidden, shown or
    // hidden; a bar the user docked and shows stays as it is.
    void ShowPictureBar(BOOL show) override;
    // The first popup of the menu resource at the cursor, with the quick macros; with the mini
    // bar above it when the context menus hold that. The chosen id (0: dismissed or no menu).
    UINT ShowContextMenu(UINT menuId);
    // The popup tool bar of the border presets for bar request 40160, or of a shape category's
    // shapes (42215 to 42220); null for any other.
    CXTPCommandBar* CreateFrameCommandBar(XTP_COMMANDBARS_CREATEBAR* record);
    // Whether the id is one of the Insert Shapes menu's categories (42215 to 42220).
    static bool IsShapeCategory(UINT id);
    // The classic tool bars, in the order they are made.
    static constexpr UINT StandardBarId = 11000, FormattingBarId = 11001, FormulaBarId = 11465,
                          FullScreenBarId = 11003, BorderBarId = 11004;
    // The ribbon's zoom box; null in menu style.
    CSZoomComboBox* FindZoomBox() const;
    // The ribbon's application button: its menu (11476) with large icons, its icon 41253.
    void SetUpApplicationButton(CXTPRibbonBar* ribbon);
    // The drawing format tab's control 42107 goes; nothing when any step is missing.
    void RemoveRibbonControl42107();
    // Before the framework fills a popup: the insert-painting command (once per process), the
    // form editor and the commands 40261, 40263 and 37246 go.
    void TrimCommandsPopup(CXTPPopupBar* popup);
    static void ResetPaintTrimForTesting();
    // Message 0x850 (wParam show, lParam id): shows or hides the ribbon tab of that id,
    // selecting it when shown (0 without such a tab), or in menu style the tool bar (1).
    static constexpr UINT ShowContextBarMessage = 0x850;
    afx_msg LRESULT OnShowContextBar(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSheetPaneNotify(WPARAM wParam, LPARAM lParam);
    // Files dropped on the frame (WM_DROPFILES): each opens as File Open would (a workbook
    // already open is activated); the drop block is freed.
    afx_msg LRESULT OnDropFilesMessage(WPARAM wParam, LPARAM lParam);

    // The painting server's class is registered (probed once by the first frame).
    static BOOL IsPaintingServerRegistered();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnUpdateZoomBox(CCmdUI* pCmdUI);
    // The font-name (42307) and font-size (42308) boxes are enabled as the formula bar and show
    // the frame's font and size; a size box being typed into keeps its text.
    afx_msg void OnUpdateFontBox(CCmdUI* pCmdUI);
    void ShowFontBox(CCmdUI* pCmdUI);
    static constexpr UINT IdFontNameCombo = 42307, IdFontSizeCombo = 42308;
    // The colour popups show the remembered font and fill colours (an automatic fill leaves
    // them); the border popup of the formatting bar shows the remembered preset's icon.
    afx_msg void OnUpdateFontColor(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFillColor(CCmdUI* pCmdUI);
    afx_msg void OnUpdateBorders(CCmdUI* pCmdUI);
    // A colour picked from a selector becomes the font colour (40209) or the fill colour (40210,
    // 42120) as its nearest palette entry, then goes onto the active grid's selection.
    afx_msg void OnColorChosen(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    // The font-colour split button applies the colour it shows.
    afx_msg void OnFontColor();
    afx_msg LRESULT OnInitCommandsPopupMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCreateControlMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCreateCommandBarMessage(WPARAM wParam, LPARAM lParam);
    // A gallery of chart types, margins, orientation, paper sizes, freeze panes, borders or
    // number formats executed: its chosen item's command goes to the frame.
    afx_msg void OnGalleryExecute(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    // The AutoSum gallery: the function of the chosen caption; the button itself sums.
    afx_msg void OnAutoSumGallery(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    // A function category's gallery: the chosen function's arguments dialog in a cell entry.
    afx_msg void OnFunctionGallery(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnClose();
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg void OnUpdateNotEditing(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditing(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGrid(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGridControl(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGridRouted(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFullScreen(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFocusBox(CCmdUI* pCmdUI);
    afx_msg void OnInsertFunctionDialog();
    afx_msg void OnFullScreen();
    // Commands 37034 and 9260: the customise sheet on its second page.
    afx_msg void OnCustomize();
    afx_msg void OnFocusBox(UINT nID);
    afx_msg void OnSum();
    afx_msg void OnOk();
    afx_msg void OnCancel();
    afx_msg void OnFunction();
    afx_msg void OnAutomaticFontColor();
    afx_msg void OnFillColor();
    afx_msg void OnNothing();
    DECLARE_MESSAGE_MAP()

private:
    // The formatting and formula bars' own controls; FALSE for any other.
    BOOL CreateToolBarControl(XTP_COMMANDBARS_CREATECONTROL* record);
    // The control of the frame's bars whose id lies in the 16 ids from first; null when none.
    HWND FindBoxWindow(UINT first) const;

    std::vector<std::unique_ptr<CCmdTarget>> m_cmdHandlers;
    CSStatusBar m_statusBar;
    struct SelectionKey {
        const void* view = nullptr;
        const void* sheet = nullptr;
        const void* pane = nullptr;
        LONG col = -1, row = -1;
        bool operator==(const SelectionKey&) const = default;
    };
    SelectionKey m_lastSelection;
};

// The main window when it is the spreadsheet's main frame, else null.
CSMainFrame* GetSMainFrame();
