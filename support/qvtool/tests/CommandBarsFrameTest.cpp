// A frame with the toolkit's bars: painting, command routing, update handlers, notifications
// and the frame's requests.
#include "support/qvtool/statusbar/StatusBarSliderPane.h"
#include "support/qvtool/tests/ToolkitFrame.h"

#include "platform/mfcui/Menu.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/win/WinBase.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/CustomizeDropSource.h"
#include "support/qvtool/commandbars/CustomizeSheet.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/docking/DockingPaneManager.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/keys/ShortcutManager.h"
#include "support/qvtool/ribbon/RibbonBar.h"
#include "support/qvtool/statusbar/StatusBar.h"
#include "support/qvtool/taskpanel/TaskPanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace qvtooltest;

namespace {

const UINT kIndicators[] = {ID_SEPARATOR, 57603, 40020};

class CommandBarsFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestInputResetForTesting();
        Events().clear();
        frame = new CToolkitFrame;
        ASSERT_TRUE(frame->LoadFrame(100, WS_OVERLAPPEDWINDOW));
        frame->MoveWindow(0, 0, 900, 620);
        ASSERT_TRUE(frame->InitCommandBars());
        bars = frame->GetCommandBars();
        ASSERT_NE(bars, nullptr);
        bars->GetShortcutManager()->SetAccelerators(100);
        ASSERT_TRUE(status.Create(frame));
        ASSERT_TRUE(status.SetIndicators(kIndicators, 3));
        status.SetCommandBars(bars);
    }
    void TearDown() override
    {
        panes.reset();
        if (::IsWindow(frameHwnd()))
            frame->DestroyWindow();
        Pump(nullptr);
        taskPanel.reset();
        TestInputResetForTesting();
        HeadlessLogTakeForTesting();
    }
    HWND frameHwnd() const { return frame != nullptr ? frame->m_hWnd : nullptr; }

    // Menu bar, standard tool bar, and a ribbon with a Home tab and a contextual tab.
    void BuildBars()
    {
        XTPImageManager()->SetIcon(57637, 57637, CSize(32, 32));
        XTPImageManager()->SetIcon(57637, 57637, CSize(16, 16));
        XTPImageManager()->SetIcon(40020, 40020, CSize(16, 16));
        XTPImageManager()->SetIcon(40030, 40030, CSize(32, 32));
        ribbon = static_cast<CXTPRibbonBar*>(bars->Add(u"Ribbon", xtpBarTop, RUNTIME_CLASS(CXTPRibbonBar)));
        ASSERT_NE(ribbon, nullptr);
        ribbon->AddSystemButton(57600)->SetCaption(u"File");
        ribbon->GetQuickAccessControls()->Add(xtpControlButton, 57600);
        ribbon->GetQuickAccessControls()->Add(xtpControlButton, 57603);
        CXTPRibbonTab* home = ribbon->AddTab(40001);
        CXTPRibbonGroup* clipboard = home->AddGroup(40010);
        clipboard->Add(xtpControlSplitButtonPopup, 57637);
        clipboard->Add(xtpControlButton, 57635);
        clipboard->Add(xtpControlButton, 57634);
        CXTPRibbonGroup* font = home->AddGroup(40011);
        font->Add(xtpControlButton, 40020);
        font->Add(xtpControlButton, 40021);
        auto* combo = static_cast<CXTPControlComboBox*>(font->Add(xtpControlComboBox, 40022));
        combo->AddString(u"Liberation Sans");
        combo->AddString(u"Liberation Serif");
        format = ribbon->AddTab(40003);
        format->SetContextCaption(u"Picture Tools");
        format->SetContextColor(xtpRibbonTabContextColorGreen);
        format->SetVisible(FALSE);
        format->AddGroup(40012)->Add(xtpControlButton, 40030);
        menuBar = bars->SetMenu(u"Menu Bar", 100);
        ASSERT_NE(menuBar, nullptr);
        standard = bars->Add(u"Standard", xtpBarTop);
        ASSERT_NE(standard, nullptr);
        ASSERT_TRUE(standard->LoadToolBar(40050));
        frame->RecalcLayout();
    }

    void BuildTaskPanel()
    {
        panes = std::make_unique<CXTPDockingPaneManager>();
        ASSERT_TRUE(panes->InstallDockingPanes(frame));
        pane = panes->CreatePane(1, CRect(0, 0, 200, 120), xtpPaneDockRight);
        ASSERT_NE(pane, nullptr);
        pane->SetTitle(u"Tasks");
        taskPanel = std::make_unique<CXTPTaskPanel>();
        panel = taskPanel.get();
        ASSERT_TRUE(panel->Create(WS_VISIBLE, CRect(0, 0, 200, 300), frame, 123));
        panel->SetOwner(frame);
        CXTPTaskPanelGroup* group = panel->AddGroup(40040);
        link = group->AddLinkItem(40041);
        group->AddLinkItem(40042);
        group->AddTextItem(u"Pick a file to open.");
        pane->Attach(panel);
        frame->RecalcLayout();
    }

    CRect RectInFrame(CWnd* w) const
    {
        CRect r;
        w->GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    }

    CToolkitFrame* frame = nullptr;
    CXTPCommandBars* bars = nullptr;
    CXTPStatusBar status;
    CXTPRibbonBar* ribbon = nullptr;
    CXTPRibbonTab* format = nullptr;
    CXTPMenuBar* menuBar = nullptr;
    CXTPToolBar* standard = nullptr;
    std::unique_ptr<CXTPDockingPaneManager> panes;
    CXTPDockingPane* pane = nullptr;
    std::unique_ptr<CXTPTaskPanel> taskPanel; // its window goes with the frame's
    CXTPTaskPanel* panel = nullptr;
    CXTPTaskPanelGroupItem* link = nullptr;
};

TEST_F(CommandBarsFrameTest, FramePaintsItsBarsRibbonStatusBarAndTaskPanel)
{
    BuildBars();
    BuildTaskPanel();
    format->SetVisible(TRUE);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    Pump(frame);

    // Bars stack from the top edge in the order they were added; the status bar is at the
    // bottom and the task panel's pane at the right, between them.
    CRect client;
    frame->GetClientRect(&client);
    CRect rRibbon = RectInFrame(ribbon), rMenu = RectInFrame(menuBar), rTools = RectInFrame(standard);
    CRect rStatus = RectInFrame(&status);
    EXPECT_EQ(rRibbon.top, 0);
    EXPECT_EQ(rMenu.top, rRibbon.bottom);
    EXPECT_EQ(rTools.top, rMenu.bottom);
    EXPECT_EQ(rStatus.bottom, client.bottom);
    CRect rPanel = RectInFrame(panel);
    EXPECT_GE(rPanel.top, rTools.bottom);
    EXPECT_LE(rPanel.bottom, rStatus.top);
    EXPECT_GT(rPanel.left, client.Width() / 2);

    std::string png = (std::filesystem::path(QV_BIN_DIR) / "qvtool_frame.png").string();
    std::filesystem::remove(png);
    ASSERT_TRUE(UserSaveWindowPng(frameHwnd(), png.c_str()));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);

    // The contextual tab's colour band, the tool bar's first image and the task group caption.
    CXTPRibbonTab* tab = ribbon->FindTab(40003);
    CRect rTab = tab->GetRect();
    EXPECT_EQ(PixelAt(ribbon->m_hWnd, rTab.left + 3, 4), RGB(120, 190, 90));
    CRect rNew = standard->GetControl(0)->GetRect();
    EXPECT_EQ(PixelAt(standard->m_hWnd, rNew.CenterPoint().x, rNew.CenterPoint().y), RGB(250, 250, 250));
    EXPECT_EQ(PixelAt(panel->m_hWnd, 2, 2), panel->GetPaintManager()->GetBackColor());
}

TEST_F(CommandBarsFrameTest, RibbonCaptionsComeFromTheStringsOfTheirIds)
{
    BuildBars();
    EXPECT_EQ(ribbon->FindTab(40001)->GetCaption(), u"Home");
    EXPECT_EQ(ribbon->FindGroup(40010)->GetCaption(), u"Clipboard");
    CXTPControl* paste = ribbon->FindControl(57637);
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->GetCaption(), u"Paste");
    EXPECT_EQ(paste->GetTooltip(), u"Paste");
    EXPECT_EQ(paste->GetDescription(), u"Insert the clipboard");
    EXPECT_EQ(ribbon->FindControl(40022)->GetCaption(), u"Font name"); // one text: caption and tooltip
    EXPECT_EQ(ribbon->FindControl(99999), nullptr);
    EXPECT_EQ(ribbon->FindTab(99999), nullptr);
    EXPECT_EQ(ribbon->FindGroup(99999), nullptr);
}

TEST_F(CommandBarsFrameTest, RibbonButtonSendsItsCommandThroughTheFrame)
{
    BuildBars();
    frame->ShowWindow(SW_SHOW);
    Pump(frame);
    CXTPControl* cut = ribbon->FindControl(57635);
    CPoint at = cut->GetRect().CenterPoint();
    TestInputMouseAt(ribbon->m_hWnd, WM_LBUTTONDOWN, at.x, at.y);
    TestInputMouseAt(ribbon->m_hWnd, WM_LBUTTONUP, at.x, at.y);
    Pump(frame);
    EXPECT_EQ(Events(), std::vector<std::string>{"command 57635"});

    // A release off the button runs nothing; a disabled button runs nothing.
    Events().clear();
    TestInputMouseAt(ribbon->m_hWnd, WM_LBUTTONDOWN, at.x, at.y);
    TestInputMouseAt(ribbon->m_hWnd, WM_LBUTTONUP, at.x + 300, at.y);
    cut->SetEnabled(FALSE);
    cut->OnExecute();
    Pump(frame);
    EXPECT_TRUE(Events().empty());

    // The contextual tab is chosen like any other once shown; the frame hears the change.
    format->SetVisible(TRUE);
    EXPECT_TRUE(ribbon->SetCurSel(format->GetIndex()));
    EXPECT_EQ(Events(), std::vector<std::string>{"tab changed"});
    format->SetVisible(FALSE);
    EXPECT_EQ(ribbon->GetSelectedTab(), ribbon->FindTab(40001));
    EXPECT_FALSE(ribbon->SetCurSel(format->GetIndex()));
}

TEST_F(CommandBarsFrameTest, UpdateHandlersDisableAndCheckControls)
{
    BuildBars();
    frame->ShowWindow(SW_SHOW);
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    CXTPControl* save = standard->FindControl(57603);
    CXTPControl* open = standard->FindControl(57601);
    EXPECT_FALSE(save->GetEnabled());                          // its handler disables it
    EXPECT_FALSE(open->GetEnabled());                          // nobody handles it
    EXPECT_TRUE(standard->FindControl(57600)->GetEnabled());   // the frame handles it
    EXPECT_TRUE(ribbon->FindControl(40020)->GetChecked());
    EXPECT_FALSE(ribbon->GetQuickAccessControls()->FindControl(57603)->GetEnabled());
    EXPECT_FALSE(status.FindPane(57603)->IsEnabled());

    frame->saveDisabled = FALSE;
    frame->boldChecked = FALSE;
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_TRUE(save->GetEnabled());
    EXPECT_FALSE(ribbon->FindControl(40020)->GetChecked());
    EXPECT_TRUE(status.FindPane(57603)->IsEnabled());

    // CXTPControl::FromUI gives the control behind an update.
    struct Probe : CCmdTarget {
        CXTPControl* seen = nullptr;
        BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO*) override
        {
            if (nID == 57601 && nCode == int(CN_UPDATE_COMMAND_UI)) {
                seen = CXTPControl::FromUI(static_cast<CCmdUI*>(pExtra));
                return TRUE;
            }
            return FALSE;
        }
    } probe;
    standard->UpdateControls(&probe, TRUE);
    EXPECT_EQ(probe.seen, open);
}

TEST_F(CommandBarsFrameTest, TaskPanelClickReachesTheOwnerWithTheItem)
{
    BuildBars();
    BuildTaskPanel();
    frame->ShowWindow(SW_SHOW);
    Pump(frame);
    CRect r = link->GetItemRect();
    ASSERT_FALSE(r.IsRectEmpty());
    TestInputMouseAt(panel->m_hWnd, WM_LBUTTONUP, r.left + 4, r.CenterPoint().y);
    Pump(frame);
    EXPECT_EQ(Events(), std::vector<std::string>{"task click 40041"});
    EXPECT_EQ(frame->lastTaskItem, static_cast<void*>(link));
    EXPECT_EQ(link->GetCaption(), u"Recent files");
    // A text item is not a link.
    Events().clear();
    EXPECT_FALSE(panel->ClickItem(panel->GetAt(0)->GetAt(2)));
    EXPECT_TRUE(Events().empty());
}

TEST_F(CommandBarsFrameTest, ValueControlsExecuteWithANotification)
{
    BuildBars();
    auto* combo = static_cast<CXTPControlComboBox*>(ribbon->FindControl(40022));
    combo->SelectAndExecute(1);
    EXPECT_TRUE(combo->TypeAndExecute(u"liberation s")); // exact text only
    combo->EnableAutoComplete(TRUE);
    EXPECT_TRUE(combo->TypeAndExecute(u"liberation se"));
    // A drop-down list enters unlisted text too: the program's handler judges it.
    combo->SetDropDownListStyle(TRUE);
    EXPECT_TRUE(combo->TypeAndExecute(u"Unknown Face"));
    EXPECT_EQ(combo->GetCurSel(), -1);
    combo->SetEnabled(FALSE);
    EXPECT_FALSE(combo->TypeAndExecute(u"liberation serif"));
    combo->SetEnabled(TRUE);
    EXPECT_EQ(Events(), (std::vector<std::string>{"combo Liberation Serif", "combo liberation s", "combo Liberation Serif",
                                                  "combo Unknown Face"}));

    // A click opens the list through the menu path: the choice is an item index + 1, none leaves it.
    Events().clear();
    TestPopupMenuChoose(1);
    combo->OnClick(FALSE, CPoint(0, 0));
    EXPECT_EQ(combo->GetCurSel(), 0);
    combo->OnClick(FALSE, CPoint(0, 0));
    EXPECT_EQ(combo->GetCurSel(), 0);
    TestPopupMenuChoose(3); // no such item
    combo->OnClick(FALSE, CPoint(0, 0));
    EXPECT_EQ(Events(), std::vector<std::string>{"combo Liberation Sans"});
    HeadlessLogTakeForTesting();

    // A gallery's execute notification carries it; the handler reads the picked item.
    Events().clear();
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(bars, 40060);
    items->AddLabel(u"Recent");
    items->AddItem(u"First", 7001);
    items->AddItem(u"Second", 7002);
    EXPECT_EQ(bars->FindGalleryItems(40060), items);
    auto* gallery = static_cast<CXTPControlGallery*>(ribbon->FindGroup(40011)->Add(xtpControlGallery, 40060));
    gallery->SetItems(items);
    gallery->SelectAndExecute(2);
    gallery->SelectAndExecute(0); // a label does nothing
    EXPECT_EQ(Events(), std::vector<std::string>{"gallery 7002"});

    // In a combo box's gallery drop-down, a pick the frame does not answer is the combo's.
    Events().clear();
    CXTPControlComboBoxGalleryPopupBar* popup = CXTPControlComboBoxGalleryPopupBar::CreateComboBoxGalleryPopupBar(bars);
    CXTPControlGalleryItems* sizes = CXTPControlGalleryItems::CreateItems(bars, 40061);
    sizes->AddItem(u"Liberation Mono");
    auto* dropped = new CXTPControlGallery;
    dropped->SetItems(sizes);
    popup->GetControls()->Add(dropped, 40061);
    combo->SetCommandBar(popup);
    popup->InternalRelease();
    dropped->SelectAndExecute(0);
    EXPECT_EQ(Events(), std::vector<std::string>{"combo Liberation Mono"});
    EXPECT_EQ(std::u16string(combo->GetEditText().GetString()), u"Liberation Mono");
    // Picked from the drop-down as a menu, a face without a command id of its own is the combo's
    // all the same (it was entry 0, which chooses nothing).
    Events().clear();
    sizes->AddItem(u"Carlito");
    TestPopupMenuChoose(XTP_ID_POPUPBAR_ITEM_FIRST + 1);
    combo->OnClick(FALSE, CPoint(0, 0));
    EXPECT_EQ(Events(), (std::vector<std::string>{"init popup 1", "combo Carlito"}));
    EXPECT_EQ(std::u16string(combo->GetEditText().GetString()), u"Carlito");
    HeadlessLogTakeForTesting();
}

TEST_F(CommandBarsFrameTest, PopupMenusRunTheChosenCommandAtTheOwner)
{
    BuildBars();
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(200));
    CMenu* context = nullptr;
    CMenu sub;
    sub.Attach(::GetSubMenu(menu.m_hMenu, 0));
    context = &sub;

    TestPopupMenuChoose(57637);
    EXPECT_EQ(CXTPCommandBars::TrackPopupMenu(context, 0, 10, 10, frame), 57637u);
    Pump(frame);
    EXPECT_EQ(Events(), (std::vector<std::string>{"init popup 3", "command 57637"}));

    Events().clear();
    TestPopupMenuChoose(57635);
    EXPECT_EQ(CXTPCommandBars::TrackPopupMenu(context, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, frame), 57635u);
    EXPECT_TRUE(Events().empty()); // returned, not run, and no preparation asked

    // A registered context menu by id; nothing chosen gives 0.
    bars->GetContextMenus()->Add(200, u"Context Menu", context);
    EXPECT_NE(bars->GetContextMenus()->FindCommandBar(200), nullptr);
    EXPECT_EQ(bars->TrackPopupMenu(200, TPM_RETURNCMD, 0, 0), 0u);
    EXPECT_EQ(bars->TrackPopupMenu(999, 0, 0, 0), 0u);
    sub.Detach();

    // The menu bar's popups come from the menu resource, submenus included.
    CXTPControl* edit = menuBar->GetControl(1);
    ASSERT_NE(edit->GetCommandBar(), nullptr);
    EXPECT_NE(edit->GetCommandBar()->FindControl(40021), nullptr);
    // Copy has no handler: disabled, so choosing it dismisses the popup; Cut runs.
    Events().clear();
    TestPopupMenuChoose(57634);
    EXPECT_EQ(static_cast<CXTPControlPopup*>(edit)->OnOpenPopup(), 0u);
    TestPopupMenuChoose(57635);
    EXPECT_EQ(static_cast<CXTPControlPopup*>(edit)->OnOpenPopup(), 57635u);
    Pump(frame);
    EXPECT_EQ(Events(), (std::vector<std::string>{"init popup 4", "init popup 4", "command 57635"}));
    HeadlessLogTakeForTesting();
}

// The menu bar takes the frame's keys as a window's menu bar does: Alt or F10 alone selects its
// first menu (File), Alt+letter drops the menu of that mnemonic, Left and Right move along the
// bar, Down or Enter drops the selected menu, Escape leaves. The dropped menu's choice runs.
TEST_F(CommandBarsFrameTest, TheMenuBarTakesAltF10AndMnemonics)
{
    BuildBars();
    frame->ShowWindow(SW_SHOW);
    frame->SetFocus();
    constexpr UINT kAlt = 0x10000; // the key pressed with Alt held
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        UINT choose; // the dropped menu's answer
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"Alt, Down", {VK_MENU, VK_DOWN}, 57600, {"init popup 3", "command 57600"}},
        {"F10, Right, Enter", {VK_F10, VK_RIGHT, VK_RETURN}, 57635, {"init popup 4", "command 57635"}},
        {"Alt, Left round the end, Up", {VK_MENU, VK_LEFT, VK_UP}, 57637, {"init popup 4", "command 57637"}},
        {"Alt+E", {kAlt | 'E'}, 57635, {"init popup 4", "command 57635"}},
        {"Alt, then the letter", {VK_MENU, 'E'}, 57637, {"init popup 4", "command 57637"}},
        {"Alt, Escape", {VK_MENU, VK_ESCAPE, VK_DOWN}, 0, {}},
        {"Alt twice", {VK_MENU, VK_MENU, VK_DOWN}, 0, {}},
        {"Alt with another key is no menu key", {kAlt | 'Q', VK_DOWN}, 0, {}},
    };
    for (const Case& c : cases) {
        Events().clear();
        if (c.choose)
            TestPopupMenuChoose(c.choose);
        for (UINT k : c.keys) {
            if (k & kAlt) {
                TestInputKey(VK_MENU, TRUE);
                TestInputKeyPress(k & 0xFFFF);
                TestInputKey(VK_MENU, FALSE);
            } else {
                TestInputKeyPress(k);
            }
        }
        Pump(frame);
        EXPECT_EQ(Events(), c.events) << c.name;
        EXPECT_FALSE(menuBar->IsTrackingMode()) << c.name << ": the bar is left";
    }
    HeadlessLogTakeForTesting();
}

// A ribbon frame's ribbon takes the menu keys: Alt or F10 alone takes the application button,
// Left and Right move along it and the tabs (round the ends), a tab taken is shown, Escape leaves.
TEST_F(CommandBarsFrameTest, TheRibbonTakesAltF10AndMovesAlongItsTabs)
{
    ribbon = static_cast<CXTPRibbonBar*>(bars->Add(u"Ribbon", xtpBarTop, RUNTIME_CLASS(CXTPRibbonBar)));
    ASSERT_NE(ribbon, nullptr);
    ribbon->AddSystemButton(57600)->SetCaption(u"File");
    ribbon->AddTab(40001)->AddGroup(40010)->Add(xtpControlButton, 57635);
    ribbon->AddTab(40003)->AddGroup(40012)->Add(xtpControlButton, 40030);
    CXTPRibbonTab* hidden = ribbon->AddTab(40002);
    hidden->SetVisible(FALSE);
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOW);
    frame->SetFocus();
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        int tab; // shown after
    };
    const Case cases[] = {
        {"F10, Right, Right, Escape", {VK_F10, VK_RIGHT, VK_RIGHT, VK_ESCAPE}, 1},
        {"Alt, Right, Escape", {VK_MENU, VK_RIGHT, VK_ESCAPE}, 0},
        {"Alt, Left round the end past the hidden tab", {VK_MENU, VK_LEFT, VK_ESCAPE}, 1},
        {"a key between is no menu key", {VK_RIGHT}, 1},
    };
    for (const Case& c : cases) {
        for (UINT k : c.keys)
            TestInputKeyPress(k);
        Pump(frame);
        EXPECT_EQ(ribbon->GetCurSel(), c.tab) << c.name;
        EXPECT_FALSE(ribbon->IsTrackingMode()) << c.name << ": the ribbon is left";
    }
    HeadlessLogTakeForTesting();
}

// The status bar's slider takes the pointer: a press on the track moves the thumb there and a
// drag carries it (SB_THUMBTRACK), the release tells where it ended (SB_THUMBPOSITION); a press
// on a button steps. It stays usable though no update handler names it.
TEST_F(CommandBarsFrameTest, TheStatusBarsSliderFollowsThePointer)
{
    auto* slider = new CXTPStatusBarSliderPane;
    slider->SetRange(0, 200);
    slider->SetPos(100);
    status.AddIndicator(slider, 40070);
    status.SetOwner(frame);
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOW);
    status.RecalcLayout();
    status.OnUpdateCmdUI(frame, TRUE);
    EXPECT_TRUE(slider->IsEnabled()) << "a pane without an update handler stays enabled";
    const CRect r = slider->GetRect();
    ASSERT_GT(r.Width(), 60);
    const int y = r.CenterPoint().y, track = r.Width() - 2 * 14 - 1;
    const int quarter = r.left + 14 + track / 4, threeQuarters = r.left + 14 + track * 3 / 4;
    Events().clear();
    TestInputMouseAt(status.m_hWnd, WM_LBUTTONDOWN, quarter, y);
    TestInputMouseAt(status.m_hWnd, WM_MOUSEMOVE, threeQuarters, y);
    TestInputMouseAt(status.m_hWnd, WM_LBUTTONUP, threeQuarters, y);
    Pump(frame);
    const auto at = [&](int x) { return std::to_string(MulDiv(x - r.left - 14, 200, track)); };
    EXPECT_EQ(Events(), (std::vector<std::string>{"slider 5 " + at(quarter), "slider 5 " + at(threeQuarters),
                                                  "slider 4 " + at(threeQuarters)}));
    const int dragged = slider->GetPos();
    EXPECT_NEAR(dragged, 150, 1);
    Events().clear();
    TestInputMouseAt(status.m_hWnd, WM_LBUTTONDOWN, r.right - 3, y);
    TestInputMouseAt(status.m_hWnd, WM_LBUTTONUP, r.right - 3, y);
    Pump(frame);
    EXPECT_EQ(Events(), (std::vector<std::string>{"slider 1 " + std::to_string(dragged + 10)}));
}

TEST_F(CommandBarsFrameTest, CommandsHiddenUntilUsedWaitBehindTheExpandEntry)
{
    BuildBars();
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(200));
    CMenu sub;
    sub.Attach(::GetSubMenu(menu.m_hMenu, 0));
    bars->GetContextMenus()->Add(200, u"Context Menu", &sub);
    sub.Detach();
    const UINT hidden[] = {57637};
    bars->HideCommands(hidden, 1);
    EXPECT_FALSE(bars->IsCommandHidden(57637)) << "full menus are shown";
    TestPopupMenuChoose(57637);
    EXPECT_EQ(bars->TrackPopupMenu(200, TPM_RETURNCMD, 0, 0), 57637u);

    bars->ResetUsageData();
    bars->GetCommandBarsOptions()->bAlwaysShowFullMenus = FALSE;
    EXPECT_TRUE(bars->IsCommandHidden(57637));
    EXPECT_FALSE(bars->IsCommandHidden(57635));
    TestPopupMenuChoose(57637);
    EXPECT_EQ(bars->TrackPopupMenu(200, TPM_RETURNCMD, 0, 0), 0u) << "not in the short menu";
    TestPopupMenuChoose(57635);
    EXPECT_EQ(bars->TrackPopupMenu(200, TPM_RETURNCMD, 0, 0), 57635u) << "shown commands stay";
    // Expanded, the whole menu offers it; chosen once, it joins the short menu.
    TestPopupMenuChoose(XTP_ID_POPUPBAR_EXPAND);
    TestPopupMenuChoose(57637);
    EXPECT_EQ(bars->TrackPopupMenu(200, TPM_RETURNCMD, 0, 0), 57637u);
    EXPECT_FALSE(bars->IsCommandHidden(57637));
    TestPopupMenuChoose(57637);
    EXPECT_EQ(bars->TrackPopupMenu(200, TPM_RETURNCMD, 0, 0), 57637u);
    // With nothing hidden there is no expand entry to choose.
    TestPopupMenuChoose(XTP_ID_POPUPBAR_EXPAND);
    EXPECT_EQ(bars->TrackPopupMenu(200, TPM_RETURNCMD, 0, 0), 0u);
    bars->ResetUsageData();
    EXPECT_TRUE(bars->IsCommandHidden(57637));
    HeadlessLogTakeForTesting();
}

TEST_F(CommandBarsFrameTest, FrameSuppliesControlsAndBarsWhenAsked)
{
    std::vector<std::string> asked;
    frame->createControl = [&](XTP_COMMANDBARS_CREATECONTROL* cc) -> CXTPControl* {
        asked.push_back(std::to_string(cc->nID) + (cc->bToolBar ? " bar" : " menu"));
        if (cc->nID == 57601 && cc->bToolBar) {
            auto* combo = new CXTPControlComboBox;
            combo->SetWidth(120);
            return combo;
        }
        if (cc->nID == 57603) {
            cc->controlType = xtpControlSplitButtonPopup;
            cc->buttonStyle = xtpButtonIcon;
        }
        return nullptr;
    };
    frame->createBar = [&](XTP_COMMANDBARS_CREATEBAR* cb) -> CXTPCommandBar* {
        if (cb->bPopup && CString(cb->lpcstrCaption) == u"&Style") {
            CXTPPopupToolBar* bar = CXTPPopupToolBar::CreatePopupToolBar(bars);
            bar->SetTearOffPopup(u"Style", 1005, 92);
            return bar;
        }
        return nullptr;
    };
    CXTPToolBar* tools = bars->Add(u"Standard", xtpBarTop);
    ASSERT_TRUE(tools->LoadToolBar(40050));
    EXPECT_EQ(tools->GetBarID(), 40050u);
    EXPECT_TRUE(tools->FindControl(57601)->IsKindOf(RUNTIME_CLASS(CXTPControlComboBox)));
    EXPECT_EQ(tools->FindControl(57603)->GetType(), xtpControlButton); // a type without an answer stays
    EXPECT_TRUE(tools->GetControl(3)->GetBeginGroup()); // after the separator
    EXPECT_FALSE(tools->LoadToolBar(1));                   // missing: the bar keeps its controls
    EXPECT_EQ(tools->GetControlCount(), 6);

    CXTPMenuBar* menu = bars->SetMenu(u"Menu", 100);
    ASSERT_NE(menu, nullptr);
    CXTPCommandBar* style = menu->GetControl(1)->GetCommandBar()->GetControl(3)->GetCommandBar();
    ASSERT_NE(style, nullptr);
    CString caption;
    UINT id = 0;
    int width = 0;
    EXPECT_TRUE(static_cast<CXTPPopupBar*>(style)->IsTearOffPopup(caption, id, width));
    EXPECT_EQ(id, 1005u);
    EXPECT_EQ(bars->SetMenu(u"Missing", 1), nullptr);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "57603 menu"), asked.end());
}

TEST_F(CommandBarsFrameTest, StatusBarFindsPanesByIndexAndById)
{
    EXPECT_EQ(status.CommandToIndex(57603), 1);
    EXPECT_EQ(status.CommandToIndex(12345), -1);
    EXPECT_EQ(status.FindPane(40020), status.GetPane(2));
    EXPECT_EQ(status.FindPane(12345), nullptr);
    EXPECT_EQ(status.GetPaneText(1), u"Save the document\nSave"); // the string of its id
    EXPECT_TRUE(status.SetPaneText(0, u"Ready"));
    EXPECT_FALSE(status.SetPaneText(9, u"x"));
    status.FindPane(40020)->SetText(u"Bold on");
    EXPECT_EQ(status.GetPaneText(2), u"Bold on");

    // The frame's message text goes to the first pane.
    frame->SetMessageText(u"Working");
    EXPECT_EQ(status.GetPaneText(0), u"Working");

    CXTPStatusBarPane* zoom = status.AddIndicator(40030);
    zoom->SetText(u"100%");
    zoom->SetBestFit(TRUE);
    zoom->SetTooltip(u"Zoom");
    zoom->SetPadding(4, 1, 4, 1);
    zoom->SetButton(TRUE);
    EXPECT_EQ(status.CommandToIndex(40030), 3);
    status.SetPaneInfo(1, 57603, SBPS_NORMAL, 80);
    UINT nID, nStyle;
    int cx;
    status.GetPaneInfo(1, nID, nStyle, cx);
    EXPECT_EQ(cx, 80);
    status.SendMessage(SB_SETMINHEIGHT, 22);
    EXPECT_GE(status.CalcFixedLayout(TRUE, TRUE).cy, 22);
    EXPECT_TRUE(status.RemoveIndicator(40030));
    EXPECT_FALSE(status.RemoveIndicator(40030));

    // A button pane runs its command.
    CXTPStatusBarPane* button = status.AddIndicator(57600);
    button->SetButton(TRUE);
    button->SetWidth(40);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    status.RecalcLayout();
    Events().clear();
    CRect r = button->GetRect();
    TestInputMouseAt(status.m_hWnd, WM_LBUTTONUP, r.CenterPoint().x, r.CenterPoint().y);
    Pump(frame);
    EXPECT_EQ(Events(), std::vector<std::string>{"command 57600"});
}

TEST_F(CommandBarsFrameTest, ShortcutsRunCommandsAndRoundTripThroughTheProfile)
{
    ProfileScope scope;
    CXTPShortcutManager* keys = bars->GetShortcutManager();
    ASSERT_EQ(keys->GetAccelCount(), 3);
    frame->ShowWindow(SW_SHOW);
    frame->SetFocus();
    TestInputKey(VK_CONTROL, TRUE);
    TestInputKeyPress('N');
    TestInputKey(VK_CONTROL, FALSE);
    Pump(frame);
    EXPECT_EQ(Events(), std::vector<std::string>{"command 57600"});

    // A new table replaces the old one; the frame's own table no longer runs removed keys.
    Events().clear();
    ACCEL table[] = {{FVIRTKEY | FCONTROL | FSHIFT, 'V', 57637}};
    keys->UpdateAcellTable(table, 1);
    TestInputKey(VK_CONTROL, TRUE);
    TestInputKeyPress('N');
    TestInputKey(VK_SHIFT, TRUE);
    TestInputKeyPress('V');
    TestInputKey(VK_SHIFT, FALSE);
    TestInputKey(VK_CONTROL, FALSE);
    Pump(frame);
    EXPECT_EQ(Events(), std::vector<std::string>{"command 57637"});
    CString text;
    EXPECT_TRUE(keys->FindDefaultAccelerator(57637, text));
    EXPECT_EQ(text, u"Ctrl+Shift+V");

    keys->SaveShortcuts(u"EN_Bars");
    keys->Reset();
    EXPECT_EQ(keys->GetAccelCount(), 3);
    EXPECT_TRUE(keys->LoadShortcuts(u"EN_Bars"));
    ASSERT_EQ(keys->GetAccelCount(), 1);
    EXPECT_EQ(keys->GetAccels()[0].cmd, 57637);
    EXPECT_FALSE(keys->LoadShortcuts(u"EN_Missing"));
    EXPECT_EQ(keys->GetAccelCount(), 1);
}

} // namespace

// The in-place frame's bars live in the container's frame: they leave with the object's
// activation there and come back with it, except those the user had hidden.
TEST(InPlaceFrame, BarsFollowTheObjectsActivationInTheContainer)
{
    auto* container = new CFrameWnd;
    ASSERT_TRUE(container->Create(nullptr, u"Container"));
    auto* other = new CFrameWnd;
    ASSERT_TRUE(other->Create(nullptr, u"Document window"));
    CRuntimeClass* cls = RUNTIME_CLASS(CXTPIPFrameWnd);
    ASSERT_TRUE(cls->IsDerivedFrom(RUNTIME_CLASS(COleIPFrameWnd)));
    auto* ip = static_cast<CXTPIPFrameWnd*>(cls->CreateObject());
    ASSERT_NE(ip, nullptr);
    ASSERT_TRUE(ip->Create(nullptr, u"In place", WS_CHILD, CRect(0, 0, 100, 50), container));
    ASSERT_TRUE(ip->InitCommandBars());
    CXTPCommandBars* bars = ip->GetCommandBars();
    ip->m_pMainFrame = container;
    CXTPToolBar* shown = bars->Add(u"Standard", xtpBarTop);
    CXTPToolBar* hidden = bars->Add(u"Drawing", xtpBarBottom);
    ASSERT_TRUE(shown && hidden);
    hidden->SetVisible(FALSE);

    // Off (the base's default): the bars stay as they are.
    ip->OnShowControlBars(container, FALSE);
    EXPECT_TRUE(shown->IsVisible());

    ip->m_bShowBarsWithActivation = TRUE;
    ip->OnShowControlBars(other, FALSE); // its document window holds none of them
    EXPECT_TRUE(shown->IsVisible());
    ip->OnShowControlBars(container, FALSE);
    EXPECT_FALSE(shown->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
    ip->OnShowControlBars(container, TRUE);
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());

    // A bar removed while the object was away does not come back.
    ip->OnShowControlBars(container, FALSE);
    bars->Remove(shown);
    ip->OnShowControlBars(container, TRUE);
    EXPECT_EQ(bars->GetCount(), 1);
    EXPECT_FALSE(hidden->IsVisible());

    ip->DestroyWindow();
    other->DestroyWindow();
    container->DestroyWindow();
    Pump(nullptr);
}

// A control of a category dragged while customising: dropped on a tool bar it is copied there
// before the button under the point; Escape, a right click or a drop off the bars leaves them.
TEST_F(CommandBarsFrameTest, ADraggedControlIsCopiedOntoTheToolBarWhereItIsDropped)
{
    BuildBars();
    frame->ShowWindow(SW_SHOW);
    Pump(frame);
    XTP_COMMANDBARS_CATEGORYINFO category(u"Macros", bars);
    CXTPControl* macro = category.pControls->Add(xtpControlButton, 300);
    macro->SetCaption(u"Alpha");
    CXTPControls* controls = standard->GetControls();
    ASSERT_GE(controls->GetCount(), 2);
    const int before = controls->GetCount();
    // Just left of the second button's middle: the copy goes before it.
    const CRect second = controls->GetAt(1)->GetRect();
    POINT at{second.left + 1, second.CenterPoint().y};
    ::ClientToScreen(standard->m_hWnd, &at);
    auto drag = [&](std::vector<std::pair<UINT, POINT>> input) {
        for (const auto& [msg, p] : input)
            TestInputMouse(msg, p);
        return bars->GetDropSource()->DoDragDrop(macro, TRUE);
    };
    EXPECT_EQ(drag({{WM_MOUSEMOVE, at}, {WM_LBUTTONUP, at}}), 1u);
    ASSERT_EQ(controls->GetCount(), before + 1);
    EXPECT_EQ(controls->GetAt(1)->GetID(), 300);
    EXPECT_EQ(controls->GetAt(1)->GetCaption(), u"Alpha");
    EXPECT_NE(controls->GetAt(1), macro);
    EXPECT_EQ(category.pControls->GetCount(), 1);
    EXPECT_EQ(bars->GetDragControl(), nullptr);

    // Cancelled by Escape or a right click, or dropped where no bar is: nothing changes.
    ::PostMessageW(standard->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(bars->GetDropSource()->DoDragDrop(macro, TRUE), 0u);
    EXPECT_EQ(drag({{WM_MOUSEMOVE, at}, {WM_RBUTTONDOWN, at}}), 0u);
    TestInputMouse(WM_RBUTTONUP, at);
    Pump(frame);
    CRect client;
    ::GetClientRect(frameHwnd(), &client);
    POINT middle = client.CenterPoint();
    ::ClientToScreen(frameHwnd(), &middle);
    EXPECT_EQ(drag({{WM_LBUTTONUP, middle}}), 0u);
    EXPECT_EQ(controls->GetCount(), before + 1);
    HeadlessLogTakeForTesting();
}

// A popup declared without a bar takes the first submenu of the menu of its own id when it
// opens; the site turns the menu's placeholder into a gallery, and a gallery item chosen from
// the popup (a bar without a window of its own) reaches the site's notification handler.
TEST_F(CommandBarsFrameTest, APopupWithoutABarOpensTheMenuOfItsIdWithTheSitesGallery)
{
    BuildBars();
    frame->createControl = [&](XTP_COMMANDBARS_CREATECONTROL* cc) -> CXTPControl* {
        if (cc->nID != 40070)
            return nullptr;
        CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(bars, 40060);
        items->AddItem(u"Two columns", 41001);
        items->AddItem(u"Three columns", 41002);
        auto* gallery = new CXTPControlGallery;
        gallery->SetItems(items);
        cc->nID = 40060; // the gallery goes by its items' id
        return gallery;
    };
    CXTPRibbonGroup* group = ribbon->GetTab(0)->GetGroup(0);
    auto* layouts = static_cast<CXTPControlPopup*>(group->Add(xtpControlPopup, 300));
    ASSERT_EQ(layouts->GetCommandBar(), nullptr);
    Events().clear();
    TestPopupMenuChoose(41002);
    EXPECT_EQ(layouts->OnOpenPopup(), 41002u);
    Pump(frame);
    EXPECT_EQ(Events().back(), "gallery 41002");
    CXTPCommandBar* popup = layouts->GetCommandBar();
    ASSERT_NE(popup, nullptr) << "made once, kept";
    EXPECT_NE(popup->FindControl(57635), nullptr);
    EXPECT_NE(dynamic_cast<CXTPControlGallery*>(popup->FindControl(40060)), nullptr);
    // A popup whose id names no menu opens an empty bar the site may fill; left empty, it shows
    // nothing (no empty box): the choice queued for the next menu is still there afterwards.
    auto* none = static_cast<CXTPControlPopup*>(group->Add(xtpControlPopup, 301));
    TestPopupMenuChoose(41001);
    EXPECT_EQ(none->OnOpenPopup(), 0u);
    ASSERT_NE(none->GetCommandBar(), nullptr);
    EXPECT_EQ(none->GetCommandBar()->GetControlCount(), 0);
    EXPECT_EQ(layouts->OnOpenPopup(), 41001u) << "the empty popup tracked no menu";
}

// The mini bar shown alone floats over its owner without taking the keyboard and returns at
// once (it was a modal menu that swallowed the owner's next keys and clicks); a click on one
// of its buttons runs that command at the owner and the bar goes; the pointer moving away
// takes it away too. Headless, where no one clicks, showing it is answered as a menu is.
TEST_F(CommandBarsFrameTest, TheMiniBarFloatsWithoutTakingTheKeysAndRunsAClickedCommand)
{
    BuildBars();
    frame->ShowWindow(SW_SHOW);
    Pump(frame);
    CXTPMiniToolBar* mini = CXTPMiniToolBar::CreateMiniToolBar(u"MiniBar", bars, 17167);
    ASSERT_NE(mini, nullptr);
    mini->GetControls()->Add(xtpControlButton, 57635);
    mini->GetControls()->Add(xtpControlButton, 40020);
    bars->GetContextMenus()->Add(mini);
    ::SetFocus(frameHwnd());
    struct Case {
        bool click; // a click on the first button, else the pointer leaves
    };
    for (const Case c : {Case{true}, Case{false}}) {
        Events().clear();
        ::SetCursorPos(100, 100);
        TestPopupMenuChoose(57635); // a modal menu would take this and run Cut at once
        const HWND focus = ::GetFocus();
        mini->FloatMiniBar(100, 100);
        EXPECT_TRUE(Events().empty()) << "nothing runs until a button is clicked";
        // A top-level window owned by the frame, as owned pop-ups are.
        HWND shown = ::FindWindowExW(nullptr, nullptr, nullptr, u"MiniBar");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(::GetWindow(shown, GW_OWNER), frameHwnd());
        EXPECT_TRUE(::IsWindowVisible(shown));
        EXPECT_EQ(::GetFocus(), focus) << "the owner keeps the keyboard";
        if (c.click) {
            ::SendMessageW(shown, WM_LBUTTONUP, 0, MAKELPARAM(12, 12));
            Pump(frame);
            EXPECT_EQ(Events(), (std::vector<std::string>{"command 57635"}));
        } else {
            ::SetCursorPos(600, 500);
            UserTestClockEnableForTesting(TRUE);
            UserTestClockAdvanceForTesting(200);
            Pump(frame);
            UserTestClockEnableForTesting(FALSE);
            EXPECT_TRUE(Events().empty());
        }
        EXPECT_FALSE(::IsWindow(shown)) << (c.click ? "a command ran" : "the pointer left");
        // The choice no menu took is taken now, so that later menus are not answered by it.
        HMENU spare = ::CreatePopupMenu();
        ::AppendMenuW(spare, MF_STRING, 57635, u"Cut");
        EXPECT_EQ(UINT(::TrackPopupMenu(spare, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, frameHwnd(), nullptr)), 57635u);
        ::DestroyMenu(spare);
    }
    // Headless the bar shown is a menu answered by the driver's choice.
    Events().clear();
    TestPopupMenuChoose(40020);
    EXPECT_EQ(mini->TrackMiniBar(0, 100, 100), 40020u);
    EXPECT_EQ(::FindWindowExW(nullptr, nullptr, nullptr, u"MiniBar"), nullptr);
    HeadlessLogTakeForTesting();
}

// A menu shows a button popup as the bar it opens (an application menu's export entry showed
// twice, once as a command that ran nothing); a split button keeps its command, within its bar.
TEST_F(CommandBarsFrameTest, AMenuShowsAButtonPopupAsItsBarAndASplitButtonAsCommandAndBar)
{
    BuildBars();
    CXTPPopupBar* menu = CXTPPopupBar::CreatePopupBar(bars);
    auto withBar = [&](XTPControlType type, int id, int inner) {
        CXTPControl* c = menu->GetControls()->Add(type, id);
        CXTPPopupBar* sub = CXTPPopupBar::CreatePopupBar(bars);
        sub->GetControls()->Add(xtpControlButton, inner);
        c->SetCommandBar(sub);
        sub->InternalRelease();
    };
    withBar(xtpControlButtonPopup, 57600, 57635);
    withBar(xtpControlSplitButtonPopup, 57637, 40020);
    const struct {
        UINT chosen;
        std::vector<std::string> ran;
    } cases[] = {
        {57600, {}},                  // the button popup is no command of the menu
        {57635, {"command 57635"}},   // its bar's entry is
        {57637, {"command 57637"}},   // the split button's command
        {40020, {"command 40020"}},   // and its bar's entry
    };
    for (const auto& c : cases) {
        Events().clear();
        TestPopupMenuChoose(c.chosen);
        menu->TrackPopup(TPM_NONOTIFY, 10, 10, frame);
        Pump(frame);
        EXPECT_EQ(Events(), c.ran) << c.chosen;
    }
    menu->InternalRelease();
    HeadlessLogTakeForTesting();
}

// A split button shows once in a menu, as the submenu of its bar, headed by its own command
// unless the bar holds that command (a File menu showed Print twice, as a command and as its
// bar, and a cell menu Borders). The menu is walked with the keys, as on the display.
TEST_F(CommandBarsFrameTest, AMenuShowsASplitButtonOnceAsItsBar)
{
    BuildBars();
    CXTPPopupBar* menu = CXTPPopupBar::CreatePopupBar(bars);
    auto split = [&](int id, std::initializer_list<int> inner) {
        CXTPControl* c = menu->GetControls()->Add(xtpControlSplitButtonPopup, id);
        CXTPPopupBar* sub = CXTPPopupBar::CreatePopupBar(bars);
        for (int innerId : inner)
            sub->GetControls()->Add(xtpControlButton, innerId);
        c->SetCommandBar(sub);
        sub->InternalRelease();
    };
    // Paste {Paste, ----, Bold} and New {New, Cut}: two rows, each opening its bar.
    split(57637, {40020});
    split(57600, {57600, 57635});
    const struct {
        std::vector<UINT> keys;
        std::vector<std::string> ran;
    } cases[] = {
        {{VK_DOWN, VK_RIGHT, VK_RETURN}, {"command 57637"}},                  // the head of Paste's bar
        {{VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, {"command 40020"}},         // past its separator
        {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, {"command 57635"}}, // New's bar: no head
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}, {"command 57637"}}, // two rows, round again
    };
    ::SetFocus(frameHwnd()); // the keys go to the focus, whose thread runs the menu
    TestPopupMenuTrackForTesting(TRUE);
    for (const auto& c : cases) {
        Events().clear();
        for (UINT key : c.keys)
            TestInputKeyPress(key);
        menu->TrackPopup(TPM_NONOTIFY, 10, 10, frame);
        Pump(frame);
        EXPECT_EQ(Events(), c.ran) << c.keys.size() << " keys";
    }
    TestPopupMenuTrackForTesting(FALSE);
    menu->InternalRelease();
    HeadlessLogTakeForTesting();
}

// A gallery in a popup shown as a menu tells the frame which item was picked (the popup has no
// window, and its notification went nowhere), an item shown by its picture alone as well.
TEST_F(CommandBarsFrameTest, AGalleryInAPopupMenuTellsTheFrameThePickedItem)
{
    BuildBars();
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(bars, 40060);
    items->AddItem(u"First", 7001);
    CXTPControlGalleryItem* pictured = items->AddItem(u"", 7002);
    pictured->SetDescription(u"Second");
    CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(bars);
    auto* gallery = static_cast<CXTPControlGallery*>(popup->GetControls()->Add(xtpControlGallery, 40060));
    gallery->SetItems(items);
    for (UINT chosen : {7002u, 7001u}) {
        Events().clear();
        TestPopupMenuChoose(chosen);
        popup->TrackPopup(TPM_NONOTIFY, 10, 10, frame);
        Pump(frame);
        EXPECT_EQ(Events(), std::vector<std::string>{"gallery " + std::to_string(chosen)}) << chosen;
    }
    popup->InternalRelease();
    HeadlessLogTakeForTesting();
}
