// CWMainFrame: the word processor's main window, the framework's MDI frame under the program's
// resource 14000, with the frame's own commands: closing with the window placement, the undo
// and redo tooltips, files handed over by other processes, the spelling language, full screen,
// help and the suite's other programs.
#pragma once

#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/frames/Shading.h"
#include "libs/qvcore/frame/QVMDIFrame.h"

class COrvantaPaneBase;
class CWFindReplaceBasePane;
class CXTPRibbonBar;
class CXTPControlGalleryItems;
class CXTPPopupBar;
class CXTPCustomizeCommandsPage;
class CXTPCustomizeKeyboardPage;
class CXTPRibbonCustomizeQuickAccessPage;
struct XTP_COMMANDBARS_CREATECONTROL;

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CCmdUI;
class CMenu;

class CWMainFrame : public CQVMDIFrame, public CWCustomFrameData {
    DECLARE_DYNCREATE(CWMainFrame)
public:
    static constexpr UINT ResourceId = 14000;
    // WS_OVERLAPPEDWINDOW with FWS_ADDTOTITLE.
    static constexpr DWORD FrameStyle = 0x00CF8000;
    // lParam: a pointer to a 16-bit language id.
    static constexpr UINT WM_SETSPELLINGLANGUAGE = 0x800;

    CWMainFrame();
    ~CWMainFrame() override;
    // The toolkit frame's load, then the user's shortcuts of the active language.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = FrameStyle, CWnd* pParentWnd = nullptr,
                   CCreateContext* pContext = nullptr) override;
    // The shortcut table the frame's creation sets; the classic bars' zoom box.
    static constexpr UINT AcceleratorsId = 14001;
    static constexpr int ZoomBoxId = 38638;

    // Opens a file another process handed over. A "#macro" after the file's native extension
    // names a macro of the document: it runs only when the user agrees to it.
    int DoOpenFile(LPCWSTR lpszFileName) override;
    // Tooltips of undo and redo name the action; everything else goes to the framework.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CFrameWnd* GetOwnerFrame() override { return this; }

    // The contextual ribbon tabs to show: 1 table tools, 2 picture tools, 8 drawing format.
    int m_nContextualTabs = 0;
    static constexpr UINT RibbonDefinitionId = 2012, RibbonIconsId = 2013;

    // Ribbon style: the tabs of the ribbon definition with the frame's changes (the zoom box,
    // spin buttons, the cell height kinds, no forms group and no hyphenation button), then the
    // framework's drawing-format (hidden), PDF viewer and cloud tabs. Nothing without a ribbon bar.
    void BuildRibbon();
    // The drawing-format tab without its text box button and with a copy of the text-wrapping
    // menu in its shape-styles group (made once). Nothing when the tab or the menu is missing.
    void AddTextWrapToDrawingTab(CXTPRibbonBar* ribbon);
    // The application button with the first popup of menu 14035 (32-pixel icons, none when the
    // menu is missing) and the icons of the application menu's commands.
    void SetUpApplicationButton(CXTPRibbonBar* ribbon);
    static constexpr UINT ApplicationMenuId = 14035, ApplicationMenuIconId = 14000;
    // Shows the contextual tabs that the bits ask for and hides the others.
    void UpdateContextualTabs();

    // The galleries' item collections (underline styles 38930, borders 38941, shading presets
    // 38945, colours 38986, 38973, 38975, 38977, 38979), made once with the command bars, which
    // own them. Null for another id or before the bars exist.
    CXTPControlGalleryItems* GetGalleryItems(UINT id) const;
    // The gallery control the toolkit asks for by one of those ids, over its collection; FALSE
    // (nothing made) for other ids.
    BOOL CreateGalleryControl(XTP_COMMANDBARS_CREATECONTROL* record);
    // The gallery collections, the hidden full-screen bar 14013; in menu and tool bars style
    // also the menu bar, the standard, format and borders bars, the hidden header and footer
    // and table bars, the save-as icons, the framework's drawing and field bars and the icons
    // of resource 2013. -1 when a bar cannot be added or loaded, 1 in ribbon style, else 0.
    int OnCreateToolbars() override;
    // The text-wrapping menu at place 10 of the framework's drawing bar (and of its reset set).
    void AddTextWrapToDrawingBar();
    // The framework's bars, then the classic bars, shown or hidden.
    void ShowToolbars(BOOL bShow) override;
    // The framework's bars, the menu bar and the classic bars go.
    void RemoveToolbars() override;
    static constexpr UINT ClassicBarIds[] = {14013, 14010, 14009, 14008, 14014, 14015};
    // Menu and tool bars style: the customise sheet at the page (commands, keyboard, macros,
    // options) with the categories of the documents' main menu; then message 42186 when the
    // user-interface style changed, and the status bar's font again. Nothing in ribbon style,
    // whose sheet is the framework's.
    void OnCustomizePage(int nPage) override;
    static constexpr UINT DocumentMenuId = 14001;
    // The sheet's categories: each menu category on the commands and keyboard pages, all
    // commands, the built-in menus and a new menu on the commands page, the standard bar's
    // controls by their categories on the keyboard page.
    void FillCustomizeCategories(CXTPCustomizeCommandsPage* commands, CXTPCustomizeKeyboardPage* keyboard);
    // Each named submenu of the menu with its name (access keys dropped): submenus 1 and 7
    // without their last item, submenu 5 without its last two.
    static void ForEachMenuCategory(CMenu& menu, const std::function<void(const CString&, CMenu*)>& add);
    // The customise sheet's "Built-in Menus" category (each menu of menuId whole, as a popup to
    // place on a bar) and its "New Menu" category.
    static void AddMenuPopupCategories(CXTPCommandBars* bars, CXTPCustomizeCommandsPage* commands, UINT menuId);
    // Ribbon style's customise sheet at the page: the quick-access and keyboard pages with the
    // documents' menu categories; 1, or -1 (nothing shown) when tool bar 14010 cannot be loaded.
    int ShowQuickAccessCustomize(int nPage) override;
    // Its categories: each menu category on the commands, keyboard and quick-access pages, and on
    // the keyboard page tool bar 14010's controls under category 23595. FALSE when that bar's
    // resource cannot be loaded.
    BOOL FillQuickAccessCategories(CXTPCustomizeCommandsPage* commands, CXTPCustomizeKeyboardPage* keyboard,
                                   CXTPRibbonCustomizeQuickAccessPage* quickAccess);
    // The controls a classic tool bar asks for: the colour popups with their tear-off colour
    // bars, the border and shading popups, the style box and the zoom box. FALSE for others.
    BOOL CreateToolBarControl(XTP_COMMANDBARS_CREATECONTROL* record);
    // The mini tool bar of the font commands, kept among the command bars' context menus (made
    // once; nothing without command bars).
    void CreateMiniBar();
    static constexpr UINT MiniBarId = 2014;
    // Shows the mini tool bar at a screen point (the view offers it over a word the mouse
    // selected); the chosen command, 0 when none was chosen or there is no mini tool bar.
    UINT ShowMiniBar(CPoint screen);

    // After the framework's preparation of a command popup: command 38626 goes when its
    // program's class is not registered, and the form editor 38605, 40261 and 40263 go
    // wherever they are in it.
    void TrimCommandsPopup(CXTPPopupBar* popup);

    // The framework's panes, then the word processor's task panes (the go-to pane), each
    // registered with the pane manager, which destroys them.
    void InitPanes() override;
    // How often a settings change renewed the printer's measuring context.
    static inline int s_printerRenewalsForTesting = 0;
    // The task panes made by InitPanes, in their order (not owned).
    std::vector<COrvantaPaneBase*> m_taskPanes;
    // The first task pane that is a find or replace pane; null when none.
    CWFindReplaceBasePane* FindFindReplacePane() const;
    // Ribbon style: selects the ribbon tab with the id when it exists; otherwise nothing.
    void SelectRibbonTab(int tabId);

    // Toolbar 14013 shows exactly in full screen.
    void ShowFullScreenBar();
    // The bars animate (on at first).
    int m_bAnimation = 1;
    static constexpr UINT MoreBorderColours = 39032, MoreShadingForeground = 39033, MoreShadingBackground = 39034,
                          MoreTextColours = 39035;
    // The shading the shading commands apply and their colours show (at first none, white on
    // silver); the presets' colours follow its colours.
    WShading m_shading;
    // Applies the shading to the active view's paragraphs (or selected cells' text) as one step
    // and keeps it.
    void ApplyShading(const WShading& shading);
    void SetShadingColour(bool foreground, COLORREF colour);
    static constexpr UINT ThemeBlue = 38874;
    static constexpr COLORREF MixedTextColour = 0x80000000;

protected:
    int OnCreateStatusBar() override;
    afx_msg void OnUpdateWithView(CCmdUI* pCmdUI);
    afx_msg void OnUpdateLeaveAlone(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStatusPane(CCmdUI* pCmdUI);
    afx_msg void OnToolbarsCommand();
    afx_msg void OnSpecialCharacters();
    afx_msg void OnUpdateSpecialCharacters(CCmdUI* pCmdUI);
    // The border colour selector 39027: the view's border colour, the borders applied.
    afx_msg void OnBorderColourSelector(NMHDR* pNotify, LRESULT* pResult);
    // Selector 39027 and colour button 38627 show the view's border colour.
    afx_msg void OnUpdateBorderColour(CCmdUI* pCmdUI);
    // The border colour and line popups (38627, 38630) apply the view's borders.
    afx_msg void OnApplyBorders(NMHDR* pNotify, LRESULT* pResult);
    // The colour dialog for the border colour (39032) or the text colour (39035).
    afx_msg void OnMoreColours(UINT nID);
    afx_msg void OnAnimation();
    afx_msg void OnUpdateAnimation(CCmdUI* pCmdUI);
    // 38874 blue, 38875 black, 38876 aqua: the look, and the options' theme 1 to 3.
    afx_msg void OnTheme(UINT nID);
    // The recent files pane (string 4113) shown and active, or the panes shown or hidden.
    afx_msg void OnTaskPaneToggle();
    // The autotext box's chosen entry: its text at the caret with its formatted runs, the caret
    // behind it. Nothing without a view.
    afx_msg LRESULT OnAutoTextChoice(WPARAM wParam, LPARAM lParam);
    // Presets 38947 to 38965, the shading selector 39030, the colour selectors (39028, 38725
    // foreground; 39029, 38726 background) and the shading popups (38634, 38635, 38636).
    afx_msg void OnShadingPreset(UINT nID);
    // The border-style selector 39031 chose the view's border line: the borders take it.
    afx_msg void OnBorderLineChosen();
    afx_msg void OnUpdateBorderLineSelector(CCmdUI* pCmdUI);
    afx_msg void OnShadingSelector(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnShadingColourSelector(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnApplyShading(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnUpdateShadingColour(CCmdUI* pCmdUI);
    afx_msg void OnUpdateShadingSelector(CCmdUI* pCmdUI);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnUpdateContextualTabs(CCmdUI* pCmdUI);
    afx_msg LRESULT OnCreateControlMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInitCommandsPopupMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateStyleBox(CCmdUI* pCmdUI);
    // The customise command (38604) and the framework's bars command (9260): page 1.
    afx_msg void OnCustomizeCommand();
    afx_msg void OnUpdateZoomBox(CCmdUI* pCmdUI);
    // A command gallery's click runs the selected item's command; handled in any case.
    afx_msg void OnGalleryClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    // A change of the "Windows" settings (or of no named section) renews the default printer's
    // measuring context of the text engine; a failed renewal is swallowed.
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg LRESULT OnSetSpellingLanguage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnFullScreen();
    afx_msg void OnUpdateFullScreen(CCmdUI* pCmdUI);
    afx_msg void OnNothing();
    afx_msg void OnUpdateNothing(CCmdUI* pCmdUI);
    afx_msg void OnRunProgram(UINT nID);
    afx_msg void OnHelpFinder();
    DECLARE_MESSAGE_MAP()

private:
    // The last tooltip text, valid after the notification returns.
    std::u16string m_tipWide;
    std::string m_tipAnsi;
    void CreateGalleryItems();
    std::vector<std::pair<UINT, CXTPControlGalleryItems*>> m_galleryItems;
};

// The main window when it is the word processor's main frame, else null.
CWMainFrame* GetWMainFrame();
