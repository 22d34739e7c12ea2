// The main frame in menu and tool bars style: the menu bar and the classic tool bars with the
// controls the frame makes for them, the drawing bar's text-wrapping menu, showing and removing
// the bars; in ribbon style only the hidden full-screen bar.
#include "apps/qvwrite/frames/HeaderFooterToolBar.h"
#include "apps/qvwrite/frames/ShadingSelector.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/frames/ZoomCombo.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "libs/qvcore/app/Settings.h"
#include "platform/user/TestInput.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/CustomizeSheet.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/keys/ShortcutManager.h"

namespace {

// StartFrame has to run before a test touches the frame, because it stores the style in the
// registry first and the application reads it while it starts. TearDown ends whichever application
// is still held.
class ClassicBars : public qvwtest::AppFixture {
protected:
    // Any style value but the ribbon's chooses the classic bars.
    static void ChooseStyle(bool ribbon)
    {
        // The fatal assertion leaves only this helper, which is why it returns void; StartFrame
        // then carries on, and its style check reports a value that was not stored.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, qvcore::kCommonKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD value = ribbon ? qvcore::kRibbonStyleValue : 7;
        RegSetValueExW(key, u"tbStyle", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    // Fatal gtest assertions need a void function, so this one uses EXPECT and can return null;
    // callers check the pointer with ASSERT_NE before they use it. It may run twice in a test once
    // the first application has been finished and m_app reset.
    CWMainFrame* StartFrame(bool ribbon)
    {
        ChooseStyle(ribbon);
        BOOL started = FALSE;
        m_app = Start({}, &started);
        EXPECT_TRUE(started);
        CWMainFrame* frame = GetWMainFrame();
        EXPECT_NE(frame, nullptr);
        if (frame) {
            // The comparison with FALSE turns the BOOL into a bool, so that a nonzero value other
            // than 1 still equals true.
            EXPECT_EQ(frame->IsRibbonStyle() != FALSE, ribbon);
        }
        return frame;
    }
    // Ends the application before the base fixture is taken down. A test that calls Finish itself
    // must reset m_app, or Finish would run on the same application again here.
    void TearDown() override
    {
        if (m_app)
            Finish(*m_app);
        AppFixture::TearDown();
    }
    // Held by the fixture and not by the test body, so that a fatal assertion that returns early
    // still leaves TearDown something to finish. Null before StartFrame.
    std::unique_ptr<CWApp> m_app;
};

// Keeps the order of the controls, so comparing the result with an expected vector checks position
// as well as presence. A null list ends the loop at once and gives an empty vector.
std::vector<int> Ids(const CXTPControls* controls)
{
    std::vector<int> ids;
    for (int i = 0; controls && i < controls->GetCount(); ++i)
        ids.push_back(controls->GetAt(i)->GetID());
    return ids;
}

} // namespace

// One frame is taken from creation to removal. The order of the steps matters: ShowToolbars and
// RemoveToolbars at the end change the state that the earlier checks read.
TEST_F(ClassicBars, MenuStyleMakesTheMenuBarAndTheClassicBars)
{
    CWMainFrame* frame = StartFrame(false);
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(bars->GetMenuBar(), nullptr);
    EXPECT_EQ(bars->GetMenuBar()->GetTitle(), CString(u"Menu Bar"));

    // The expected state straight after the start, before ShowToolbars has touched any bar; count
    // is the number of controls on the bar.
    struct Case {
        UINT id;
        const char16_t* title;
        bool visible;
        int count;
    };
    // Three of the six bars exist from the start but are hidden: 14013, 14014 and 14015.
    const Case cases[] = {{14013, u"Full Screen", false, 1}, {14010, u"Standard", true, 18},
                          {14009, u"Format", true, 17},      {14008, u"Borders", true, 6},
                          {14014, u"Header and Footer", false, 4}, {14015, u"OVR", false, 5}};
    for (const Case& c : cases) {
        CXTPToolBar* bar = bars->GetToolBar(c.id);
        ASSERT_NE(bar, nullptr) << c.id;
        EXPECT_EQ(bar->GetTitle(), CString(c.title)) << c.id;
        EXPECT_EQ(bar->IsVisible() != FALSE, c.visible) << c.id;
        EXPECT_EQ(bar->GetControls()->GetCount(), c.count) << c.id;
    }
    // Checks the class and not just the id: a plain CXTPToolBar under the same id would give null
    // here.
    EXPECT_NE(dynamic_cast<CWXTPHeaderFooterToolBar*>(bars->GetToolBar(14014)), nullptr);
    CXTPControls* standard = bars->GetToolBar(14010)->GetControls();
    // Each control on this bar carries the bar's title as its category, whereas the first control
    // of the Format bar has an empty category.
    for (int i = 0; i < standard->GetCount(); ++i)
        EXPECT_EQ(standard->GetAt(i)->GetCategory(), CString(u"Standard")) << i;
    EXPECT_EQ(bars->GetToolBar(14009)->GetControls()->GetAt(0)->GetCategory(), CString());

    // The controls the frame makes for the bars.
    auto* zoom = dynamic_cast<CWZoomCombo*>(standard->FindControl(38638));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetWidth(), 120);
    CXTPControls* format = bars->GetToolBar(14009)->GetControls();
    // The cast gives null for a missing control as well as for one of another class, so one check
    // covers both.
    EXPECT_NE(dynamic_cast<CWStyleNameComboBoxBtn*>(format->FindControl(38637)), nullptr);
    EXPECT_EQ(format->FindControl(38637)->GetWidth(), 100);
    CXTPControls* borders = bars->GetToolBar(14008)->GetControls();
    // A split button has a part that runs its command and a part that opens the popup; 38630 is
    // the plain kind, where the whole button opens it.
    EXPECT_EQ(borders->FindControl(38629)->GetType(), xtpControlSplitButtonPopup);
    EXPECT_EQ(borders->FindControl(38636)->GetType(), xtpControlSplitButtonPopup);
    EXPECT_EQ(borders->FindControl(38630)->GetType(), xtpControlButtonPopup);
    // The ids selector and more are expected on the popup; selector is also the id its torn-off
    // bar must have. When ours is true the control must be a CWControlPopupColor, otherwise a
    // CXTPControlPopupColor that is not one.
    struct Colour {
        CXTPControls* bar;
        int id, selector, more;
        bool ours;
        const char16_t* title;
    };
    // Font Color is looked up on the Format bar and the other three on Borders; only the two
    // shading rows expect the frame's own class.
    const Colour colours[] = {{borders, 38627, 39027, 39032, false, u"Border Color"},
                              {format, 38631, 39026, 39035, false, u"Font Color"},
                              {borders, 38634, 39029, 39034, true, u"Shading Background"},
                              {borders, 38635, 39028, 39033, true, u"Shading Color"}};
    for (const Colour& c : colours) {
        auto* popup = dynamic_cast<CXTPControlPopupColor*>(c.bar->FindControl(c.id));
        ASSERT_NE(popup, nullptr) << c.id;
        EXPECT_EQ(dynamic_cast<CWControlPopupColor*>(popup) != nullptr, c.ours) << c.id;
        ASSERT_NE(popup->GetCommandBar(), nullptr) << c.id;
        // Exactly three controls in a fixed order: for Font Color the list must be 9948, 39026,
        // 39035. The selector is therefore at index 1, where the next check casts it.
        EXPECT_EQ(Ids(popup->GetCommandBar()->GetControls()), (std::vector<int>{9948, c.selector, c.more})) << c.id;
        EXPECT_NE(dynamic_cast<CXTPControlColorSelector*>(popup->GetCommandBar()->GetControls()->GetAt(1)), nullptr);
        auto* tearOff = dynamic_cast<CXTPPopupBar*>(popup->GetCommandBar());
        ASSERT_NE(tearOff, nullptr);
        // IsTearOffPopup fills these three; the width is needed for the call but is not checked.
        CString caption;
        UINT tearOffId = 0;
        int width = 0;
        EXPECT_TRUE(tearOff->IsTearOffPopup(caption, tearOffId, width)) << c.id;
        EXPECT_EQ(caption, CString(c.title)) << c.id;
        EXPECT_EQ(tearOffId, UINT(c.selector)) << c.id;
        EXPECT_FALSE(tearOff->IsCustomizable()) << c.id;
    }
    // Menus ask for controls too: those get the toolkit's own.
    XTP_COMMANDBARS_CREATECONTROL fromMenu;
    // The same id and bar as the Border Color control found above, yet the frame declines and
    // leaves pControl null: an id and a bar alone do not make it create a control.
    fromMenu.nID = 38627;
    fromMenu.pCommandBar = bars->GetToolBar(14008);
    EXPECT_FALSE(frame->CreateToolBarControl(&fromMenu));
    EXPECT_EQ(fromMenu.pControl, nullptr);

    // The drawing bar offers the text-wrapping menu at place 10, also after a reset.
    CXTPToolBar* drawing = bars->GetToolBar(19005);
    ASSERT_NE(drawing, nullptr);
    CXTPControl* wrap = drawing->GetControls()->FindControl(38783);
    ASSERT_NE(wrap, nullptr);
    // Places count from zero, so the menu is the eleventh control.
    EXPECT_EQ(drawing->GetControls()->IndexOf(wrap), 10);
    EXPECT_EQ(wrap->GetType(), xtpControlPopup);
    EXPECT_TRUE(wrap->GetBeginGroup());
    // The original controls are the list the toolkit restores on a reset. The menu has to be in
    // that list too, or a reset would drop it; no reset is carried out here.
    ASSERT_NE(drawing->GetControls()->GetOriginalControls(), nullptr);
    EXPECT_NE(drawing->GetControls()->GetOriginalControls()->FindControl(38783), nullptr);
    // The menu is already there from the start, so this call must find it and add nothing; the
    // loop below counts the id and has to end at 1.
    frame->AddTextWrapToDrawingBar();
    int wraps = 0;
    for (int id : Ids(drawing->GetControls()))
        wraps += id == 38783;
    EXPECT_EQ(wraps, 1);

    EXPECT_NE(bars->GetImageManager()->GetImage(45113, 16), nullptr);
    EXPECT_NE(bars->GetImageManager()->GetImage(45137, 16), nullptr);

    // The bars are taken from the frame's own ClassicBarIds, so an id added to that list is
    // covered here without a change to the test.
    frame->ShowToolbars(FALSE);
    for (UINT id : CWMainFrame::ClassicBarIds)
        EXPECT_FALSE(bars->GetToolBar(id)->IsVisible()) << id;
    EXPECT_FALSE(bars->GetMenuBar()->IsVisible());
    frame->ShowToolbars(TRUE);
    for (UINT id : CWMainFrame::ClassicBarIds)
        EXPECT_TRUE(bars->GetToolBar(id)->IsVisible()) << id;
    // Comes last because lookups by id answer null from here on, so a check that reads a bar has
    // to stand before it.
    frame->RemoveToolbars();
    EXPECT_EQ(bars->GetMenuBar(), nullptr);
    for (UINT id : CWMainFrame::ClassicBarIds)
        EXPECT_EQ(bars->GetToolBar(id), nullptr) << id;
    // Removing again finds nothing to remove.
    frame->RemoveToolbars();
}

TEST_F(ClassicBars, RibbonStyleMakesOnlyTheHiddenFullScreenBar)
{
    CWMainFrame* frame = StartFrame(true);
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    CXTPToolBar* fullScreen = bars->GetToolBar(14013);
    ASSERT_NE(fullScreen, nullptr);
    EXPECT_FALSE(fullScreen->IsVisible());
    // The other five ids of the menu-style table; the sixth, 14013, is the bar checked above.
    for (UINT id : {14010u, 14009u, 14008u, 14014u, 14015u})
        EXPECT_EQ(bars->GetToolBar(id), nullptr) << id;
    EXPECT_EQ(bars->GetMenuBar(), nullptr);
}

// The sheet is first built by hand and filled by the frame, so its categories can be read without
// opening it. Only the last part goes through the command, where a scripted answer closes the
// sheet.
TEST_F(ClassicBars, TheCustomiseSheetTakesItsCategoriesFromTheDocumentsMenu)
{
    CWMainFrame* frame = StartFrame(false);
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPCustomizeSheet sheet(bars, 0);
    // Declared after the sheet it refers to, and so destroyed before it.
    CXTPCustomizeKeyboardPage keyboard(&sheet);
    frame->FillCustomizeCategories(sheet.GetCommandsPage(), &keyboard);
    CXTPCustomizeCategories* commands = sheet.GetCommandsPage()->GetCategories();
    // Answers false when the category is missing as well as when it lacks the id, so an
    // EXPECT_FALSE on it does not tell the two apart.
    auto has = [](CXTPCustomizeCategories* categories, const char16_t* name, int id) {
        XTP_COMMANDBARS_CATEGORYINFO* info = categories->FindCategory(name);
        return info && info->pControls->FindControl(id) != nullptr;
    };
    // Each named submenu, without the items that end submenus 1, 5 and 7.
    EXPECT_TRUE(has(commands, u"File", 57600));
    EXPECT_TRUE(has(commands, u"File", 57665));
    EXPECT_TRUE(has(commands, u"Edit", 38524));
    // Submenus count from zero: Edit is number 1, the second entry of the built-in menus below. It
    // loses 38519, as Tools loses 38604 and 38610.
    EXPECT_FALSE(has(commands, u"Edit", 38519));
    EXPECT_TRUE(has(commands, u"Tools", 38608));
    EXPECT_FALSE(has(commands, u"Tools", 38604));
    EXPECT_FALSE(has(commands, u"Tools", 38610));
    EXPECT_FALSE(has(commands, u"Window", 57653));
    EXPECT_TRUE(has(commands, u"Table", 38995));
    EXPECT_TRUE(has(keyboard.GetCategories(), u"Format", 38535));
    EXPECT_TRUE(has(commands, u"All Commands", 57600));
    EXPECT_TRUE(has(commands, u"All Commands", 38611));
    // An item kept out of its own category is kept out of the collected one too. The whole submenu
    // 5 under Built-in Menus still has 38610, as checked below.
    EXPECT_FALSE(has(commands, u"All Commands", 38610));
    // The built-in menus whole, a new menu, and on the keyboard page the standard bar's controls.
    XTP_COMMANDBARS_CATEGORYINFO* builtIn = commands->FindCategory(u"Built-in Menus");
    ASSERT_NE(builtIn, nullptr);
    // Fatal, because the following lines index entries 1 and 5.
    ASSERT_EQ(builtIn->pControls->GetCount(), 9);
    EXPECT_EQ(builtIn->pControls->GetAt(1)->GetCaption(), CString(u"&Edit"));
    ASSERT_NE(builtIn->pControls->GetAt(5)->GetCommandBar(), nullptr);
    EXPECT_NE(builtIn->pControls->GetAt(5)->GetCommandBar()->GetControls()->FindControl(38610), nullptr);
    XTP_COMMANDBARS_CATEGORYINFO* newMenu = commands->FindCategory(u"New Menu");
    ASSERT_NE(newMenu, nullptr);
    EXPECT_EQ(newMenu->pControls->GetCount(), 1);
    XTP_COMMANDBARS_CATEGORYINFO* standard = keyboard.GetCategories()->FindCategory(u"Standard");
    ASSERT_NE(standard, nullptr);
    // The same number of controls that the menu-style test finds on the Standard bar itself.
    EXPECT_EQ(standard->pControls->GetCount(), 18);
    EXPECT_EQ(commands->FindCategory(u"Standard"), nullptr);

    // The customise command opens the sheet; cancelled, it leaves the bars as they were.
    HeadlessScriptSetForTesting({{u"Customize", IDCANCEL, {}}});
    // The result is dropped on purpose: taking the log empties it, so a line from before the
    // command cannot satisfy the search below.
    HeadlessLogTakeForTesting();
    frame->SendMessage(WM_COMMAND, 38604, 0);
    bool shown = false;
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        shown = shown || line.find(u"Customize") != std::u16string::npos;
    EXPECT_TRUE(shown);
    EXPECT_NE(bars->GetToolBar(14010), nullptr);
}

// In ribbon style the frame's own sheet has the quick-access and keyboard pages: the documents'
// menu categories on every page, and the standard bar's controls, read from its resource, on the
// keyboard page.
TEST_F(ClassicBars, TheRibbonsCustomiseSheetHasTheMenusAndTheStandardBarsCommands)
{
    CWMainFrame* frame = StartFrame(true);
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    // Makes the later count of 18 meaningful: with no Standard bar in the frame, the controls on
    // the keyboard page cannot have been copied from one.
    ASSERT_EQ(bars->GetToolBar(14010), nullptr);
    CXTPCustomizeSheet sheet(bars, 0);
    CXTPRibbonCustomizeQuickAccessPage quickAccess(&sheet);
    CXTPCustomizeKeyboardPage keyboard(&sheet);
    ASSERT_TRUE(frame->FillQuickAccessCategories(sheet.GetCommandsPage(), &keyboard, &quickAccess));
    auto has = [](CXTPCustomizeCategories* categories, const char16_t* name, int id) {
        XTP_COMMANDBARS_CATEGORYINFO* info = categories->FindCategory(name);
        return info && info->pControls->FindControl(id) != nullptr;
    };
    // The three pages get the same document categories, and 38604 is left out of Tools here as it
    // is in menu style.
    for (CXTPCustomizeCategories* page : {sheet.GetCommandsPage()->GetCategories(), keyboard.GetCategories(),
                                          quickAccess.GetCategories()}) {
        EXPECT_TRUE(has(page, u"File", 57600));
        EXPECT_TRUE(has(page, u"Edit", 38524));
        EXPECT_FALSE(has(page, u"Tools", 38604));
    }
    XTP_COMMANDBARS_CATEGORYINFO* standard = keyboard.GetCategories()->FindCategory(u"Standard");
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->pControls->GetCount(), 18);
    EXPECT_EQ(quickAccess.GetCategories()->FindCategory(u"Standard"), nullptr);
    // No command bar was made for the standard bar.
    EXPECT_EQ(bars->GetToolBar(14010), nullptr);

    // The sheet opens; cancelled, it answers 1.
    HeadlessScriptSetForTesting({{u"Customize", IDCANCEL, {}}});
    // Emptied first, so the title can only be found in lines logged by the call below.
    HeadlessLogTakeForTesting();
    EXPECT_EQ(frame->ShowQuickAccessCustomize(0), 1);
    bool shown = false;
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        shown = shown || line.find(u"Customize") != std::u16string::npos;
    EXPECT_TRUE(shown);
}

// Takes two application runs in one test: the first replaces the table and ends, which stores it,
// and the second has to load it.
TEST_F(ClassicBars, TheUsersShortcutsReplaceTheDefaultTableAtTheNextStart)
{
    CWMainFrame* frame = StartFrame(true);
    ASSERT_NE(frame, nullptr);
    CXTPShortcutManager* keys = frame->GetCommandBars()->GetShortcutManager();
    ASSERT_NE(keys, nullptr);
    // Creation sets the documents' table.
    EXPECT_EQ(keys->GetAccelCount(), 59);
    // With FVIRTKEY the letter is a virtual-key code, so this is Ctrl+Q for command 38616.
    ACCEL one{FVIRTKEY | FCONTROL, WORD('Q'), 38616};
    // The call replaces the whole table and does not add to it, which is why the next start finds
    // 1 entry and not 60.
    keys->UpdateAcellTable(&one, 1);
    // The shortcuts are stored when the frame goes.
    Finish(*m_app);
    // StartFrame assigns to m_app only after Start has returned, so without this reset the old
    // application object would still exist while the new one starts. The pointers frame and keys
    // belong to the first run and are both fetched again.
    m_app.reset();
    frame = StartFrame(true);
    ASSERT_NE(frame, nullptr);
    keys = frame->GetCommandBars()->GetShortcutManager();
    ASSERT_EQ(keys->GetAccelCount(), 1);
    EXPECT_EQ(keys->GetAccels()[0].cmd, 38616);
    // The user's table does not overwrite the defaults: the active table has 1 entry while the
    // default one still has 59.
    EXPECT_EQ(keys->GetDefaultAccels().size(), 59u);
}
