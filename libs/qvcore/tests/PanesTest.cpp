/*
 * Drives the docking pane manager and the recent files, spelling and grammar panes through live
 * windows and checks what they show, send and store. The fixture loads the English resources, then
 * opens a main frame whose manager the tests use; closing and reopening the frame acts as a new
 * run of the program under the same application object. Pane events go to the frame as message
 * 2038 with a PaneNotify record in lParam, and the panes' notify receives its code and parameter.
 * The stub panes and windows record what reaches them, and the checks read those records or the
 * panel's items.
 */
#include "libs/qvcore/app/Languages.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/QVRecentFileList.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "libs/qvcore/panes/RecentFFPane.h"
#include "libs/qvcore/panes/SpellPanes.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfc/AfxResource.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The application the fixture runs under. Its two save formats come back as items 400 and 401 of
// the recent pane's save-as group, so a change here changes what that test must expect.
class CPanesApp : public CQVApp {
public:
    CPanesApp() { m_pszAppName = u"QvCorePanesTest"; }
    BOOL FillDocFmtArrSave(CQVDocFmtArr& arr, int) override
    {
        arr.Add(CQVDocFmtItm(u"qvw", u"Document (*.qvw)"));
        arr.Add(CQVDocFmtItm(u"txt", u"Plain text"));
        return TRUE;
    }
};

// A pane of the programs: named by its caption, recording what it is told.
class CTestPane : public COrvantaPaneBase {
public:
    // The window text becomes the pane's name, so an empty name makes a pane the manager refuses
    // to show. The window is created without WS_VISIBLE and stays hidden until something shows it.
    explicit CTestPane(CWnd* parent, const char16_t* name)
    {
        CreateEx(0, AfxRegisterWndClass(0), name, WS_CHILD, CRect(0, 0, 10, 10), parent, 900);
    }
    // Keeps the pointer as it came, without copying what it points to. Compare the address, or
    // read through it only while the sender's variable still lives.
    void notify(CXTPMDIFrameWnd*, int code, void* param) override { told.emplace_back(code, param); }
    void onActivate() override { ++activated; }
    void onDeactivate() override { ++deactivated; }
    std::vector<std::pair<int, void*>> told;
    int activated = 0;
    int deactivated = 0;
};

// Reaches the pane menu the caption click opens.
class CMenuPanesManager : public COrvantaPanesManager {
public:
    using COrvantaPanesManager::buildPaneMenu;
};

std::u16string MenuText(HMENU menu, UINT pos)
{
    // Zero-filled and one unit longer than the count passed below, so the text is terminated even
    // when the call fails; a longer caption would be cut at 255 units.
    WCHAR text[256] = {};
    ::GetMenuStringW(menu, pos, text, 255, MF_BYPOSITION);
    return text;
}

class Panes : public ::testing::Test {
protected:
    // The order matters: the resource handle and language are set before the frame is opened,
    // because the pane names are strings loaded from that module.
    void SetUp() override
    {
        m_language = ::LoadLibraryW(u"QVEnu.dll");
        ASSERT_NE(m_language, nullptr);
        m_oldResource = AfxGetResourceHandle();
        AfxSetResourceHandle(m_language);
        app.SetActiveLanguageID(qvcore::kEnglishLanguageId);
        OpenFrame();
    }
    // Undoes SetUp backwards. The frame closes while its resources are still loaded, and the old
    // handle is put back before the module is freed, so the resource handle does not refer to an
    // unloaded module.
    void TearDown() override
    {
        CloseFrame();
        AfxSetResourceHandle(m_oldResource);
        ::FreeLibrary(m_language);
    }
    // Also called in the middle of a test to begin a second run. A failed ASSERT leaves only this
    // helper: during SetUp gtest then skips the test body, but a test that calls it goes on to its
    // next line.
    void OpenFrame()
    {
        frame = new CQVMDIFrame(23164);
        ASSERT_TRUE(frame->Create(nullptr, u"Main"));
        app.m_pMainWnd = frame;
        // Borrowed from the frame, so the pointer is good only until CloseFrame, which clears it
        // together with the frame pointer.
        manager = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager());
        ASSERT_NE(manager, nullptr);
    }
    void CloseFrame()
    {
        app.m_pMainWnd = nullptr; // the test ends, not the program: no quit message for later tests
        if (frame != nullptr)
            frame->DestroyWindow();
        // No delete here: an MFC frame window deletes itself once its window is destroyed.
        frame = nullptr;
        manager = nullptr;
    }
    // Has a side effect: it makes the recent pane the shown one before casting it. The result is
    // null when no pane has that name or the active pane is of another type.
    CQVRecentFFPane* Recent() { return dynamic_cast<CQVRecentFFPane*>(manager->activatePane(RecentName()) ? manager->getActivePane() : nullptr); }
    CString RecentName()
    {
        CString name;
        name.LoadString(23377);
        return name;
    }

    // Declared before the application, so the temporary configuration folder exists when the
    // application is constructed and is still there when it is destroyed.
    TempConfigDir dir;
    CPanesApp app;
    CQVMDIFrame* frame = nullptr;
    COrvantaPanesManager* manager = nullptr;
    HMODULE m_language = nullptr;
    HINSTANCE m_oldResource = nullptr;
};

// Item IDs in the order the panel shows them, so comparing the vector checks the order, the gaps
// and the count at once.
std::vector<UINT> Ids(CXTPTaskPanelGroup* group)
{
    std::vector<UINT> ids;
    for (int i = 0; i < group->GetItems()->GetCount(); ++i)
        ids.push_back(group->GetAt(i)->GetID());
    return ids;
}

} // namespace

TEST_F(Panes, TheAreaStartsWithTheRecentPaneShown)
{
    CXTPDockingPane* area = manager->GetDockingPane();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetID(), 1u);
    EXPECT_EQ(area->GetOptions(), 16u);
    ASSERT_NE(manager->getActivePane(), nullptr);
    EXPECT_FALSE(RecentName().IsEmpty());
    EXPECT_EQ(manager->getActivePane()->getName(), RecentName());
    EXPECT_EQ(area->GetTitle(), RecentName());
    // The area hosts the pane's own window, so its child and the active pane are the same object.
    EXPECT_EQ(area->GetChild(), manager->getActivePane());
    EXPECT_EQ(manager->isPaneClosed(), 0);
}

TEST_F(Panes, NamesAreUniqueAndTheShownPaneStays)
{
    // A plain pointer, because the manager accepts this pane; the next two are refused and stay
    // with their unique_ptr.
    auto* first = new CTestPane(frame, u"Find");
    std::unique_ptr<CTestPane> second(new CTestPane(frame, u"Find"));
    std::unique_ptr<CTestPane> unnamed(new CTestPane(frame, u""));
    EXPECT_TRUE(manager->addPane(first));
    EXPECT_FALSE(manager->addPane(second.get()));
    EXPECT_FALSE(manager->addPane(nullptr));
    EXPECT_FALSE(manager->activatePane(unnamed.get()));
    EXPECT_TRUE(manager->activatePane(CString(u"Find")));
    EXPECT_EQ(manager->getActivePane(), first);
    // Adding a pane does not activate it: the count is 1 after one addPane and one successful
    // activatePane.
    EXPECT_EQ(first->activated, 1);
    // Names are matched with case, so "find" does not reach "Find".
    EXPECT_FALSE(manager->activatePane(CString(u"find")));
    EXPECT_FALSE(manager->removePane(CString(u"Find"))); // shown
    EXPECT_FALSE(manager->removePane(CString()));
    EXPECT_FALSE(manager->removePane(second.get()));

    // A pane never added is registered when shown; the one before is told it went.
    auto* replace = new CTestPane(frame, u"Replace");
    EXPECT_TRUE(manager->activatePane(replace));
    EXPECT_EQ(first->deactivated, 1);
    EXPECT_EQ(manager->GetDockingPane()->GetTitle(), CString(u"Replace"));
    // The same pane could not be removed while it was shown; now that Replace has taken its place,
    // the removal succeeds.
    EXPECT_TRUE(manager->removePane(first));
    EXPECT_EQ(manager->GetPanes().size(), 2u); // the recent pane and Replace
    delete first; // a removed pane is the caller's
}

TEST_F(Panes, TheMenuListsPanesInCodeUnitOrderAndShowsTheChosenOne)
{
    // A manager of its own, so the menu holds the four panes below and not the frame's recent
    // pane.
    CMenuPanesManager own;
    std::vector<std::unique_ptr<CTestPane>> panes;
    // Added out of order on purpose of the check: by code unit '&' (0x26) comes before 'l' (0x6C),
    // and capitals before small letters, which gives A&B, Alpha, alpha, beta.
    for (const char16_t* name : {u"beta", u"alpha", u"Alpha", u"A&B"}) {
        panes.emplace_back(new CTestPane(frame, name));
        ASSERT_TRUE(own.addPane(panes.back().get()));
    }
    own.activatePane(CString(u"alpha"));
    CMenu menu;
    own.buildPaneMenu(menu);
    HMENU h = menu.GetSafeHmenu();
    ASSERT_EQ(::GetMenuItemCount(h), 4);
    // The ampersand is doubled because a menu takes a single one as the mark of an access key.
    EXPECT_EQ(MenuText(h, 0), u"A&&B");
    EXPECT_EQ(MenuText(h, 1), u"Alpha");
    EXPECT_EQ(MenuText(h, 2), u"alpha");
    EXPECT_EQ(MenuText(h, 3), u"beta");
    // The command is the position plus one, which keeps 0 free: a popup menu that returns its
    // command uses 0 for "nothing chosen".
    EXPECT_EQ(::GetMenuItemID(h, 0), 1u);
    EXPECT_EQ(::GetMenuItemID(h, 3), 4u);
    EXPECT_TRUE(::GetMenuState(h, 2, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_FALSE(::GetMenuState(h, 1, MF_BYPOSITION) & MF_CHECKED);
    // Forgets the panes without deleting them; the unique_ptrs still own them and destroy them at
    // the end of the test.
    own.clearAll();
    EXPECT_EQ(own.getActivePane(), nullptr);
    EXPECT_TRUE(own.GetPanes().empty());

    // A click on the area: the n-th entry shows the n-th pane by name.
    auto* b = new CTestPane(frame, u"B pane");
    manager->addPane(b);
    XTP_DOCKINGPANE_CLICK click;
    click.pt = CPoint(5, 5);
    // Set before the click, since the menu runs inside the notification and there is no user to
    // answer it.
    TestPopupMenuChoose(1);
    EXPECT_EQ(manager->OnDockingPaneNotify(XTP_DPN_RCLICK, LPARAM(&click), frame), 1);
    EXPECT_EQ(manager->getActivePane(), b);
    EXPECT_EQ(manager->OnDockingPaneNotify(1, 0, frame), 1);
}

TEST_F(Panes, NotificationsReachAllPanesOrTheShownOne)
{
    auto* a = new CTestPane(frame, u"A");
    auto* b = new CTestPane(frame, u"B");
    manager->addPane(a);
    manager->activatePane(b);
    // Only the address of this variable is checked on arrival; the value 7 plays no part.
    int language = 7;
    PaneNotify spelling{PaneNotifySpelling, &language};
    // With wParam 0 the record goes to every pane, shown or not; the later call with 1 reaches the
    // shown pane b alone. So a ends with one record and b with two.
    EXPECT_EQ(frame->SendMessage(2038, 0, LPARAM(&spelling)), 1);
    ASSERT_EQ(a->told.size(), 1u);
    EXPECT_EQ(a->told[0].first, PaneNotifySpelling);
    EXPECT_EQ(a->told[0].second, &language);
    frame->SendMessage(2038, 1, LPARAM(&spelling));
    EXPECT_EQ(a->told.size(), 1u);
    EXPECT_EQ(b->told.size(), 2u);
    frame->SendMessage(2038, 0, 0); // no record: nothing
    EXPECT_EQ(b->told.size(), 2u);
    manager->onStyleChanged(frame);
    EXPECT_EQ(b->told.back().first, PaneNotifyStyle);
}

TEST_F(Panes, TheClosedAreaStaysClosedAcrossRunsAndPreviewShowsItAgain)
{
    // Preview closes the area while it lasts and opens it again at its end.
    manager->OnSetPreviewMode(TRUE);
    EXPECT_EQ(manager->isPaneClosed(), 1);
    manager->OnSetPreviewMode(FALSE);
    EXPECT_EQ(manager->isPaneClosed(), 0);

    manager->showPanes(0);
    CloseFrame();
    // The state is written as the frame closes. The default of -1 tells a value that was never
    // written from a stored 0 or 1.
    EXPECT_EQ(app.GetProfileInt(u"DockingPaneLayouts\\TaskPane", u"Close", -1), 1u);
    OpenFrame();
    EXPECT_EQ(manager->isPaneClosed(), 1);
    // Preview's end shows the area even when it was closed before.
    manager->OnSetPreviewMode(TRUE);
    manager->OnSetPreviewMode(FALSE);
    EXPECT_EQ(manager->isPaneClosed(), 0);
    CloseFrame();
    EXPECT_EQ(app.GetProfileInt(u"DockingPaneLayouts\\TaskPane", u"Close", -1), 0u);
    OpenFrame();
    EXPECT_EQ(manager->isPaneClosed(), 0);
}

TEST_F(Panes, ThemesConvertForTaskPanels)
{
    const std::pair<int, XTPTaskPanelPaintTheme> table[] = {
        {0, xtpTaskPanelThemeOffice2000},        {1, xtpTaskPanelThemeOfficeXPPlain},
        {2, xtpTaskPanelThemeOffice2003},        {3, xtpTaskPanelThemeNativeWinXPPlain},
        {4, xtpTaskPanelThemeToolboxWhidbey},    {9, xtpTaskPanelThemeOfficeXPPlain},
    };
    // Paint value 9 gives the same panel theme as 1. The streamed number names the row that
    // failed.
    for (auto [paint, panel] : table)
        EXPECT_EQ(COrvantaTaskPanelBase::convertTheme(XTPPaintTheme(paint)), panel) << paint;
    CQVRecentFFPane* recent = Recent();
    ASSERT_NE(recent, nullptr);
    // The theme number travels in the pointer itself, not behind it: 2 arrives as 2 and converts
    // to the Office 2003 panel theme, as in the table above.
    PaneNotify theme{PaneNotifyTheme, reinterpret_cast<void*>(INT_PTR(2))};
    frame->SendMessage(2038, 0, LPARAM(&theme));
    EXPECT_EQ(recent->GetPanel().GetCurrentTheme(), xtpTaskPanelThemeOffice2003);
}

TEST_F(Panes, TheRecentPaneLinksFilesFoldersAndFormats)
{
    CQVRecentFFPane* recent = Recent();
    ASSERT_NE(recent, nullptr);
    CQVRecentFileList& files = *app.GetRecentFiles();
    files[0] = u"C:\\Docs\\report.qvw";
    // An empty slot is skipped but keeps its number. Slots 0 and 2 become items 101 and 103,
    // nothing gets 102, and the clear link 100 comes last.
    files[1] = u"";
    files[2] = u"C:\\Docs\\old\\letter.txt";
    CQVRecentFileList& folders = *app.GetRecentFolders();
    folders[0] = u"C:\\Work\\Projects\\";
    PaneNotify changed{PaneNotifyRecentFiles, nullptr};
    frame->SendMessage(2038, 0, LPARAM(&changed));
    // Files and folders are announced by separate codes, so the record is changed and sent a
    // second time.
    changed.code = PaneNotifyRecentFolders;
    frame->SendMessage(2038, 0, LPARAM(&changed));

    COrvantaTaskPanelBase& panel = recent->GetPanel();
    ASSERT_EQ(panel.GetGroupCount(), 4);
    CXTPTaskPanelGroup* filesGroup = panel.FindGroup(CQVRecentFFPane::GroupFiles);
    EXPECT_EQ(Ids(filesGroup), (std::vector<UINT>{101, 103, 100}));
    EXPECT_EQ(filesGroup->FindItem(103)->GetCaption(), CString(u"letter.txt"));
    EXPECT_EQ(filesGroup->FindItem(103)->GetTooltip(), CString(u"C:\\Docs\\old\\letter.txt"));
    EXPECT_TRUE(filesGroup->FindItem(100)->IsBold());

    CXTPTaskPanelGroup* saveFolders = panel.FindGroup(CQVRecentFFPane::GroupSaveFolders);
    // The same folder list feeds both the save and the open group, each numbering from its own
    // base: slot 0 is 301 here and 201 there.
    EXPECT_EQ(Ids(saveFolders), (std::vector<UINT>{301, 300}));
    // The caption is the last folder of the path without its closing backslash; the tooltip keeps
    // the stored path whole.
    EXPECT_EQ(saveFolders->FindItem(301)->GetCaption(), CString(u"Projects"));
    EXPECT_EQ(saveFolders->FindItem(301)->GetTooltip(), CString(u"C:\\Work\\Projects\\"));
    EXPECT_EQ(Ids(panel.FindGroup(CQVRecentFFPane::GroupOpenFolders)), (std::vector<UINT>{201, 200}));

    CXTPTaskPanelGroup* formats = panel.FindGroup(CQVRecentFFPane::GroupSaveAs);
    ASSERT_NE(formats->FindItem(400), nullptr);
    // The caption stops at the opening parenthesis, so the blank before it remains. Formats count
    // from 400 itself, as this group's first number is not taken by a clear link.
    EXPECT_EQ(formats->FindItem(400)->GetCaption(), CString(u"Document "));
    EXPECT_EQ(formats->FindItem(400)->GetTooltip(), CString(u"Document (*.qvw)"));
    EXPECT_EQ(formats->FindItem(401)->GetCaption(), CString(u"Plain text"));

    // A folder of the save group makes the next save-as start there.
    recent->GetPanel().ClickItem(saveFolders->FindItem(301));
    EXPECT_EQ(app.GetPendingSaveDir(), CString(u"C:\\Work\\Projects\\"));
    // The clear link empties the recent files.
    recent->GetPanel().ClickItem(filesGroup->FindItem(100));
    EXPECT_EQ(app.GetRecentFiles()->GetFilledCount(), 0);
}

TEST(RecentPanePaths, PathsSplitIntoTheirParts)
{
    // Each path splits so that the four parts joined give it back: the drive keeps its colon, the
    // folder its closing separator and the extension its dot. Only the last dot counts, so
    // x.tar.gz yields x.tar and .gz.
    struct Case {
        const char16_t *path, *drive, *dir, *name, *ext;
    } cases[] = {
        {u"C:\\a\\b.txt", u"C:", u"\\a\\", u"b", u".txt"},
        {u"/home/u/x.tar.gz", u"", u"/home/u/", u"x.tar", u".gz"},
        {u"plain", u"", u"", u"plain", u""},
        {u"D:\\dir\\", u"D:", u"\\dir\\", u"", u""},
    };
    for (const Case& c : cases) {
        CString drive, dir, name, ext;
        CQVRecentFFPane::SplitPath(c.path, drive, dir, name, ext);
        EXPECT_EQ(drive, CString(c.drive));
        EXPECT_EQ(dir, CString(c.dir));
        EXPECT_EQ(name, CString(c.name));
        EXPECT_EQ(ext, CString(c.ext));
    }
}

namespace {

// The owner frame of a spelling pane: records message 2048 and the commands the links send.
class CSpellOwnerWnd : public CWnd {
public:
    // Copies the language while the message is being handled, as lParam points to the sender's
    // int. Every message still goes on to the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 2048)
            languages.push_back(*reinterpret_cast<const int*>(lParam));
        if (message == WM_COMMAND)
            commands.push_back(UINT(LOWORD(wParam)));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> languages;
    std::vector<UINT> commands;
};

// A missing item counts as hidden, so a false result does not prove that the item exists.
bool Visible(CXTPTaskPanelGroupItem* item) { return item != nullptr && item->IsVisible(); }

class CCountingGrammarPane : public CQVGrammarPane {
public:
    // Does not call the base class, so an ignore click here is counted and nothing more.
    void onIgnore() override { ++ignored; }
    int ignored = 0;
};

} // namespace

TEST_F(Panes, TheSpellingPaneSwitchesBetweenSessionAndLanguage)
{
    // The owner and the speller are declared before the pane, so both outlive it.
    CSpellOwnerWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), u"Owner", WS_POPUP, 0, 0, 300, 600, nullptr, nullptr));
    CSpeller speller;
    CQVSpellPane pane(&speller);
    ASSERT_EQ(pane.Create(WS_CHILD, CRect(0, 0, 200, 500), &owner, 124), 1);
    CString name;
    name.LoadString(23378);
    EXPECT_EQ(pane.getName(), name);
    // Outside a session: the language and the links.
    EXPECT_FALSE(Visible(pane.FindItem(CQVSpellPane::ItemWord)));
    EXPECT_TRUE(Visible(pane.FindItem(CQVSpellPane::ItemLanguage)));
    EXPECT_TRUE(Visible(pane.FindItem(CQVSpellPane::ItemLink2)));

    pane.beginSpell();
    EXPECT_TRUE(Visible(pane.FindItem(CQVSpellPane::ItemWord)));
    EXPECT_TRUE(Visible(pane.FindItem(CQVSpellPane::ItemEnd)));
    EXPECT_FALSE(Visible(pane.FindItem(CQVSpellPane::ItemLanguage)));
    // Held in a variable because the items below are built from its raw pointer, which has to stay
    // valid through both calls.
    const std::u16string word = u"teh";
    pane.onWrongWord(SpellItem{word.c_str(), langEnglishUS}, SpellResult{1, {u"the", u"ten"}});
    EXPECT_EQ(pane.FindItem(CQVSpellPane::ItemWord)->GetCaption(), CString(u"teh"));
    CString message;
    message.LoadString(23324);
    EXPECT_EQ(pane.FindItem(CQVSpellPane::ItemMessage)->GetCaption(), message);
    EXPECT_EQ(pane.GetSuggestions().GetCount(), 2);
    EXPECT_EQ(pane.GetSuggestions().GetCurSel(), 0);
    // Another error code picks another message, and the empty result also clears the two
    // suggestions left from the call before.
    pane.onWrongWord(SpellItem{word.c_str(), langEnglishUS}, SpellResult{9, {}});
    message.LoadString(23327);
    EXPECT_EQ(pane.FindItem(CQVSpellPane::ItemMessage)->GetCaption(), message);
    EXPECT_EQ(pane.GetSuggestions().GetCount(), 0);
    pane.onClick(pane.FindItem(CQVSpellPane::ItemChange)); // no suggestion: nothing happens

    pane.onClick(pane.FindItem(CQVSpellPane::ItemLink1));
    pane.onClick(pane.FindItem(CQVSpellPane::ItemLink2));
    // The exact list shows the order of the clicks and also that the change click without a
    // suggestion sent no command.
    EXPECT_EQ(owner.commands, (std::vector<UINT>{42055, 43200}));

    // A language chosen in the box goes to the owner by its number, not its position.
    CLangComboBox& box = pane.GetLanguages();
    // Refilled by hand so that position and language number are known and differ in meaning:
    // German is at position 1, and its number is the item data.
    box.ResetContent();
    box.SetItemData(box.AddString(u"English (US)"), langEnglishUS);
    box.SetItemData(box.AddString(u"German"), langGerman);
    box.SetCurSel(1);
    // Sent by hand, because SetCurSel does not raise CBN_SELCHANGE itself.
    pane.GetPanel().SendMessage(WM_COMMAND, MAKEWPARAM(CQVSpellPane::ItemLanguage, CBN_SELCHANGE),
                                LPARAM(box.GetSafeHwnd()));
    EXPECT_EQ(owner.languages, (std::vector<int>{langGerman}));
    // Notification 5 selects the speller's language again.
    PaneNotify spelling{PaneNotifySpelling, nullptr};
    pane.notify(nullptr, spelling.code, spelling.param);
    EXPECT_EQ(int(box.GetItemData(box.GetCurSel())), int(speller.getSpellLanguage()));

    pane.endSpell();
    EXPECT_FALSE(Visible(pane.FindItem(CQVSpellPane::ItemWord)));
    EXPECT_EQ(pane.FindItem(CQVSpellPane::ItemWord)->GetCaption(), CString());
    EXPECT_TRUE(Visible(pane.FindItem(CQVSpellPane::ItemLink1)));
    // The child goes first, while its parent window still exists.
    pane.DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(Panes, TheGrammarPaneShowsTheErrorAndEndsTheCheck)
{
    CCountingGrammarPane pane;
    ASSERT_EQ(pane.Create(WS_CHILD, CRect(0, 0, 200, 500), frame, 125), 1);
    CGrammarer grammarer;
    pane.setGrammarer(&grammarer);
    EXPECT_TRUE(Visible(pane.FindItem(CQVGrammarPane::ItemCheck)));
    EXPECT_TRUE(pane.onBeginCheck());
    EXPECT_FALSE(Visible(pane.FindItem(CQVGrammarPane::ItemCheck)));
    EXPECT_TRUE(Visible(pane.FindItem(CQVGrammarPane::ItemReplace)));

    GrammarItem item(u"This are wrong.");
    GrammarErrors errors;
    // Offset 5 and length 3 cut "are" out of "This are wrong.", which is the caption expected
    // below.
    errors.add(GrammarError{5, 3, u"agreement", {u"is"}});
    pane.onGrammarErrors(&item, errors);
    EXPECT_EQ(pane.FindItem(CQVGrammarPane::ItemError)->GetCaption(), CString(u"are"));
    EXPECT_EQ(pane.GetSuggestions().GetCount(), 1);
    // An empty list shows nothing; replace then does nothing, and the check goes on.
    pane.onGrammarErrors(&item, GrammarErrors());
    EXPECT_EQ(pane.GetSuggestions().GetCount(), 0);
    pane.onClick(pane.FindItem(CQVGrammarPane::ItemReplace));
    pane.onClick(pane.FindItem(CQVGrammarPane::ItemIgnore));
    // Counted although the error list is empty, so ignoring does not depend on a current error.
    EXPECT_EQ(pane.ignored, 1);

    EXPECT_TRUE(pane.onEndCheck());
    EXPECT_TRUE(Visible(pane.FindItem(CQVGrammarPane::ItemCheck)));
    EXPECT_FALSE(Visible(pane.FindItem(CQVGrammarPane::ItemIgnore)));
    EXPECT_FALSE(Visible(pane.FindItem(CQVGrammarPane::ItemLink)));
    pane.DestroyWindow();
}
