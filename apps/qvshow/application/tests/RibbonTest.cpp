// The main frame's bars, started in process: the ribbon's tabs, zoom box, galleries and contextual
// drawing tab; the status bar's panes; the formatting bar; the task panes; the options sheet. Apart from the program's other tests, whose
// headers clash with the toolkit's ribbon names.
#include "apps/qvshow/application/PApp.h"

#include <cstring>
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SpellTextProvider.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextEdit.h"
#include "apps/qvshow/ui/CommandHandlers.h"
#include "apps/qvshow/ui/MainFrame.h"
#include "apps/qvshow/ui/SlideCommands.h"
#include "apps/qvshow/ui/SlideDesignDlg.h"
#include "apps/qvshow/ui/SlideLayouts.h"
#include "apps/qvshow/ui/SlidePane.h"
#include "apps/qvshow/ui/SlideView.h"
#include "apps/qvshow/ui/SpellPane.h"
#include "apps/qvshow/ui/TabbedView.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "apps/qvshow/ui/SmallControls.h"
#include "libs/qvcore/frame/QVMultiDocTemplate.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/AppMain.h"
#include "platform/user/TestInput.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/internal/ControlCmdUI.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/keys/ShortcutManager.h"
#include "apps/qvshow/pptx/ViewNotifications.h"
#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvshare/ui/ProgressStatusBar.h"
#include "support/qvtool/ribbon/RibbonBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Common ground for the tests that start the whole program in process. SetUp registers the COM
// classes and redirects two environment variables into a temporary folder, and TearDown undoes
// both. Start and Finish bracket one application object; each test body calls Finish itself before
// it returns, also on its early skips, because TearDown does not know the application.
class RibbonApp : public ::testing::Test {
protected:
    // COM is initialized first because the class registrations below depend on it. The application
    // is not started here, so a test or a derived fixture can still write settings or choose
    // arguments before calling Start.
    void SetUp() override
    {
        CoInitialize(nullptr);
        // Each module is paired with the classes it serves. A class listed under the wrong module
        // is simply not registered, since its factory request fails and the loop moves on.
        const struct {
            const char16_t* module;
            std::vector<CLSID> classes;
        } servers[] = {
            {u"qvdraw", {CLSID_DrawingDocument, CLSID_AttributeSet, CLSID_AutoShape, CLSID_Curve, CLSID_Connector,
                         CLSID_TextArt, CLSID_Group}},
            {u"support_graphics", {CLSID_QVGraphics, CLSID_QVSurface, CLSID_QVImageSource}},
        };
        // The class objects are registered for this process by hand, so creating them by CLSID
        // does not depend on an installed registry entry. Each module is loaded, asked for its
        // DllGetClassObject, and each factory it returns is handed to COM.
        for (const auto& server : servers) {
            HMODULE module = LoadLibraryW(server.module);
            auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
                                    GetProcAddress(module, "DllGetClassObject"))
                              : nullptr;
            for (const CLSID& clsid : server.classes) {
                IUnknown* factory = nullptr;
                // A module that did not load leaves `get` null, and a module that does not know a
                // class returns an error. Both cases skip that class without failing, so a test
                // that needs it shows the effect later, where it uses the object.
                if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                    continue;
                DWORD cookie = 0;
                // The cookie is kept only when the registration succeeded, so TearDown revokes
                // exactly what was registered here.
                if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                    m_cookies.push_back(cookie);
                // COM holds its own reference to a registered class object, so the reference
                // obtained from the module is given back whether or not the registration worked.
                factory->Release();
            }
        }
        msoxie::InstallPackageRoute();
        Point("XDG_DATA_HOME", m_config.file("data"));
        // The runtime folder is narrowed to mode 0700 right after it is created, because the XDG
        // rules require that directory to be accessible to its owner alone.
        Point("XDG_RUNTIME_DIR", m_config.file("run"));
        ::chmod(m_config.file("run").c_str(), 0700);
    }
    // Runs after a skipped or failed SetUp as well, so it relies on nothing but the recorded
    // lists, which may be empty. The class objects are revoked before CoUninitialize, while COM is
    // still up for this thread.
    void TearDown() override
    {
        // The command line and the script of dialog answers belong to the process and not to the
        // fixture. Clearing them here keeps an answer left over by one test from being taken by a
        // dialog of the next.
        qvmfc::SetCommandLineArgs({});
        HeadlessScriptSetForTesting({});
        // An empty saved value stands for a variable that was not set, and such a variable is
        // removed again instead of being set to an empty string.
        for (const auto& [name, old] : m_saved)
            old.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), old.c_str(), 1);
        for (DWORD cookie : m_cookies)
            CoRevokeClassObject(cookie);
        CoUninitialize();
    }
    // Records the variable's present value, creates the folder and then points the variable at it.
    // Use it once per variable and test: the restore runs from first to last, so a second record
    // of the same name, holding the redirected folder, would be the one that remains.
    void Point(const char* name, const std::string& folder)
    {
        const char* old = std::getenv(name);
        // The value is copied into a string before setenv runs, because the pointer from getenv
        // may no longer be valid once the environment changes.
        m_saved.emplace_back(name, old ? old : "");
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    // Sets the arguments before the application object exists, so both its constructor and
    // InitInstance can see them. The result of InitInstance is not returned; callers learn whether
    // the start worked by casting m_pMainWnd to the frame and asserting that it is not null.
    std::unique_ptr<CPApp> Start(std::vector<std::u16string> args)
    {
        qvmfc::SetCommandLineArgs(std::move(args));
        auto app = std::make_unique<CPApp>();
        app->InitInstance();
        return app;
    }
    // Takes the program down in the order a normal exit has: documents, main window, then
    // ExitInstance. It can follow a test that has already closed its documents, as there is then
    // nothing left to close. The caller still owns the application object, but frame, view and bar
    // pointers taken from it must not be used afterwards.
    void Finish(CPApp& app)
    {
        app.CloseAllDocuments(TRUE);
        // Closing the last document may already have destroyed the window, so its handle is
        // checked before DestroyWindow is called.
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        app.ExitInstance();
        MSG msg;
        // What is left in the queue is removed without being dispatched. The windows it was meant
        // for are gone, and the next application started in this process would otherwise receive
        // it, a posted quit message included.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // The program started with its ribbon, whose tab definitions and icon set are read through
    // the XML reader's class, registered as installed; `skip` says why a test cannot run (the
    // reader not built, or the classic bars chosen, the program then finished).
    struct RibbonStart {
        std::unique_ptr<CPApp> app;
        // Frame and ribbon are plain pointers into the running application, owned by neither this
        // struct nor the fixture. When `skip` is set they must not be used: in the classic-bars
        // case `frame` still holds the address of a window that has been destroyed.
        CMainFrame* frame = nullptr;
        CXTPRibbonBar* ribbon = nullptr;
        const char* skip = nullptr;
    };
    // Has three outcomes: a running program with its ribbon, a skip reason with no program, or a
    // null `frame` without a skip reason. The last is no ground for skipping and is left to the
    // caller's assertions, so a failed start shows as a failure.
    RibbonStart StartWithRibbon()
    {
        RibbonStart s;
        HMODULE reader = ::LoadLibraryW(u"msxml6");
        auto reg = reader ? reinterpret_cast<HRESULT (*)()>(::GetProcAddress(reader, "DllRegisterServer")) : nullptr;
        // Short-circuiting keeps a null `reg` from being called. The registration must come before
        // Start, since the ribbon's definitions are read while the program starts; returning here
        // leaves `app` null, so there is nothing to finish.
        if (!reg || FAILED(reg())) {
            s.skip = "the XML reader is not built";
            return s;
        }
        s.app = Start({});
        s.frame = dynamic_cast<CMainFrame*>(s.app->m_pMainWnd);
        // The static_cast relies on the style test before it. With the classic style `ribbon`
        // stays null, which is what the next step looks at.
        if (s.frame && s.frame->IsRibbonStyle())
            s.ribbon = static_cast<CXTPRibbonBar*>(s.frame->GetRibbonBar());
        if (s.frame && !s.ribbon) {
            // The program is finished here because the caller receives only a reason to skip, and
            // one running application would otherwise overlap the next one started.
            Finish(*s.app);
            s.app.reset();
            s.skip = "the classic bars are chosen";
        }
        return s;
    }

    TempConfigDir m_config;
    // Pairs of variable name and earlier value, in the order Point was called; an empty value
    // means that the variable was not set.
    std::vector<std::pair<std::string, std::string>> m_saved;
    std::vector<DWORD> m_cookies;
};

// A test that needs the program with its ribbon: started before the test, skipped where the
// XML reader is not built or the classic bars are chosen.
class RibbonStarted : public RibbonApp {
protected:
    // GTEST_SKIP and the ASSERT macros return from this method, and the framework then leaves out
    // the test body. Bodies built on this fixture can therefore use m_frame and m_ribbon without
    // checking them, and need to call Finish only for the program started here.
    void SetUp() override
    {
        RibbonApp::SetUp();
        // The base SetUp has to come first: it registers the classes and redirects the folders the
        // program uses from its first moment.
        RibbonStart started = StartWithRibbon();
        if (started.skip)
            GTEST_SKIP() << started.skip;
        m_app = std::move(started.app);
        m_frame = started.frame;
        m_ribbon = started.ribbon;
        ASSERT_NE(m_frame, nullptr);
        ASSERT_NE(m_ribbon, nullptr);
    }

    std::unique_ptr<CPApp> m_app;
    CMainFrame* m_frame = nullptr;
    // Points into the frame. A test that makes the program rebuild its bars has to fetch the
    // ribbon from the frame again, as the customizing test below does.
    CXTPRibbonBar* m_ribbon = nullptr;
};

} // namespace

// Every tab, group and command of the ribbon shows a caption: the language library's string of
// its id, which the spreadsheet's ribbon shares where the ids are the same.
TEST_F(RibbonStarted, TheTabsGroupsAndCommandsCarryTheirCaptions)
{
    // The table is in the order of the tabs on screen, which is not the numerical order of the
    // ids: 40272 is at index 2 and 40271 at index 3. The index is compared along with the id and
    // the caption, so moving a tab means changing this table.
    const std::pair<int, std::u16string> tabs[] = {
        {40268, u"Home"}, {40269, u"Insert"}, {40272, u"Slide Show"}, {40271, u"Tools"}, {40273, u"View"}};
    for (int i = 0; i < int(std::size(tabs)); ++i) {
        ASSERT_NE(m_ribbon->GetTab(i), nullptr) << i;
        EXPECT_EQ(m_ribbon->GetTab(i)->GetID(), tabs[i].first) << i;
        EXPECT_EQ(std::u16string(m_ribbon->GetTab(i)->GetCaption().GetString()), tabs[i].second) << i;
    }
    // Walks by the ribbon's own counts and not by the table above, so tabs beyond the first five,
    // such as a contextual one, have their groups and controls checked too.
    for (int t = 0; t < m_ribbon->GetTabCount(); ++t)
        for (int g = 0; g < m_ribbon->GetTab(t)->GetGroupCount(); ++g) {
            CXTPRibbonGroup* group = m_ribbon->GetTab(t)->GetGroup(g);
            EXPECT_FALSE(group->GetCaption().IsEmpty()) << group->GetID();
            for (int c = 0; c < group->GetCount(); ++c) {
                CXTPControl* control = group->GetAt(c);
                // The zoom box and the galleries go without one, as the frame sets them up.
                if (control->GetType() != xtpControlGallery && control->GetID() != 40234) {
                    EXPECT_FALSE(control->GetCaption().IsEmpty()) << control->GetID();
                }
            }
        }
    // So do the tabs over the slide view.
    POSITION pos = m_app->GetPTemplate()->GetFirstDocPosition();
    CDocument* doc = m_app->GetPTemplate()->GetNextDoc(pos);
    CPTabbedView* tabbed = nullptr;
    // GetNextView moves `v` on, and the loop ends at the first view of the wanted type or after
    // the last view. With no document the walk starts at null and the assertion below reports it,
    // without a null document being used.
    for (POSITION v = doc ? doc->GetFirstViewPosition() : nullptr; v && !tabbed;)
        tabbed = dynamic_cast<CPTabbedView*>(doc->GetNextView(v));
    ASSERT_NE(tabbed, nullptr);
    const char16_t* pages[] = {u"Normal", u"Slide Master", u"Slide Sorter", u"Slide Show"};
    // Fatal on purpose, because the loop that follows asks for items 0 to 3 without checking them.
    ASSERT_EQ(tabbed->Tabs().GetItemCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::u16string(tabbed->Tabs().GetItem(i)->GetCaption().GetString()), pages[i]) << i;
    Finish(*m_app);
}

// The slide commands of the Home and Insert tabs' Slides groups run on the selected slide (they
// carried ids no handler takes, Delete Slide the font dialog's: grey beside a slide, the font
// dialog beside text).
TEST_F(RibbonStarted, TheSlidesGroupsDeleteAndDuplicateTheSelectedSlide)
{
    POSITION pos = m_app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(m_app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    // One more slide is added first, so that deleting does not take the presentation's last one.
    // If the program opens with one slide, the count runs 2 here, 1 after the first case and 2
    // again after the second.
    doc->NewSlideCommand();
    struct Case {
        // `id` is the command the group has to hold and `stale` the id it must not hold. The pairs
        // differ between the two groups, so each row names its own.
        int group, id, stale;
        int change; // slides added by the command
    };
    const Case cases[] = {{40285, 17301, 40208, -1}, {40289, 40207, 40246, +1}};
    for (const Case& c : cases) {
        CXTPRibbonGroup* group = m_ribbon->FindGroup(c.group);
        ASSERT_NE(group, nullptr) << c.group;
        CXTPControl* control = group->FindControl(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(group->FindControl(c.stale), nullptr) << c.id;
        EXPECT_FALSE(control->GetCaption().IsEmpty()) << c.id;
        bool enabled = false;
        // Catches the answer to an update query in a local flag, with no control involved.
        // DoUpdate is called with TRUE, which makes the framework report a command without any
        // handler as disabled. The flag starts as false, so a query that nobody answers does not
        // count as enabled either.
        struct Probe : CCmdUI {
            bool* out;
            void Enable(BOOL on) override { *out = on != FALSE; }
        } probe;
        probe.m_nID = UINT(c.id);
        probe.out = &enabled;
        probe.DoUpdate(m_frame, TRUE);
        EXPECT_TRUE(enabled) << c.id;
        // Read anew for each case, since the case before has changed the count. SendMessage
        // returns only after the command has run, so the new count can be read straight away.
        const int before = doc->Slides()->GetCount();
        m_frame->SendMessage(WM_COMMAND, WPARAM(c.id), 0);
        EXPECT_EQ(doc->Slides()->GetCount(), before + c.change) << c.id;
    }
    Finish(*m_app);
}

// The Insert tab's Illustrations group holds Picture and Chart, enabled beside a slide. The tab
// had neither (only the classic Insert menu did).
TEST_F(RibbonStarted, TheInsertTabsIllustrationsGroupHoldsPictureAndChart)
{
    POSITION pos = m_app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(m_app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    CXTPRibbonGroup* group = m_ribbon->FindGroup(40291);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(std::u16string(group->GetCaption().GetString()), u"Illustrations");
    // Both ids are checked in the same way: present in the group, carrying a caption, and enabled
    // when the query is routed from the frame.
    for (int id : {42020, 42045}) {
        CXTPControl* control = group->FindControl(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_FALSE(control->GetCaption().IsEmpty()) << id;
        bool enabled = false;
        struct Probe : CCmdUI {
            bool* out;
            void Enable(BOOL on) override { *out = on != FALSE; }
        } probe;
        probe.m_nID = UINT(id);
        // Points the probe at this round's flag, which has to outlive the DoUpdate call below.
        probe.out = &enabled;
        probe.DoUpdate(m_frame, TRUE);
        EXPECT_TRUE(enabled) << id;
    }
    Finish(*m_app);
}

// The Slide Show tab's speed box and transitions gallery show the selected slide's speed and
// transition (the box stayed empty and the gallery grey), and a speed picked in the box goes to
// the selected slides.
TEST_F(RibbonStarted, TheSpeedBoxAndTransitionsGalleryFollowTheSelectedSlide)
{
    POSITION pos = m_app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(m_app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    CPSlide* slide = doc->GetSelection()->GetCurrentSlide();
    ASSERT_NE(slide, nullptr);
    // The slide itself is selected, and not an object on it, because the speed and transition
    // commands act on the selected slides.
    doc->GetSelection()->SelectSlide(slide, 0);
    auto* speeds = dynamic_cast<CXTPControlComboBox*>(m_ribbon->FindGroup(40298)->FindControl(40362));
    auto* transitions = dynamic_cast<CXTPControlGallery*>(m_ribbon->FindGroup(40298)->FindControl(40390));
    ASSERT_TRUE(speeds && transitions);
    // The tab is brought to the front before the update below, so the box and the gallery are on
    // the tab being shown when their state is asked for.
    m_ribbon->FindTab(40272)->Select();
    struct Case {
        int speed, effect;
        int shownSpeed, checked;
    };
    // Effect 27 is the gallery's 40409, 0 its first item (no transition).
    const Case cases[] = {{2, 27, 2, 40409}, {0, 0, 0, 40402}, {1, 13, 1, 40407}};
    // The values are written straight into the slide's animation data, which leaves the display
    // update as the only thing being checked. For the row {2, 27, 2, 40409} the box has to show
    // index 2 and the gallery has to check item 40409. The speeds run 2, 0, 1, so no row can pass
    // on what the previous one left behind.
    for (const Case& c : cases) {
        slide->Animation().speed = c.speed;
        slide->Animation().effect = c.effect;
        m_ribbon->OnUpdateCmdUI(m_frame, TRUE);
        EXPECT_TRUE(speeds->GetEnabled()) << c.speed;
        EXPECT_TRUE(transitions->GetEnabled()) << c.effect;
        EXPECT_EQ(speeds->GetCurSel(), c.shownSpeed) << c.speed;
        EXPECT_EQ(transitions->GetCheckedItem(), c.checked) << c.effect;
    }
    // The last row left the slide at speed 1, so a 0 read back can only come from this choice.
    // SelectAndExecute acts as a user's pick and runs the command, whereas merely moving the
    // selection would not.
    speeds->SelectAndExecute(0);
    EXPECT_EQ(slide->Animation().speed, 0);
    Finish(*m_app);
}

// Checks what the ribbon is made of first, and then runs two of its paths: a transition picked in
// the gallery, and the drawing tab following the selection. The gallery pick is imitated by
// sending the frame the notification directly.
TEST_F(RibbonStarted, HoldsTheTabsZoomBoxAndGalleries)
{
    IMP_commands_mainframe_ribbon* commands = m_frame->RibbonCommands();
    ASSERT_EQ(commands->Ribbon(), m_ribbon);
    for (int tab : {40268, 40269, 40271, 40272, 40273})
        EXPECT_NE(m_ribbon->FindTab(tab), nullptr) << tab;
    EXPECT_NE(dynamic_cast<CPZoomComboBox*>(m_ribbon->FindGroup(40294)->FindControl(40234)), nullptr);
    auto* speeds = dynamic_cast<CXTPControlComboBox*>(m_ribbon->FindGroup(40298)->FindControl(40362));
    ASSERT_NE(speeds, nullptr);
    EXPECT_EQ(speeds->GetCount(), 3);
    auto* transitions = dynamic_cast<CXTPControlGallery*>(m_ribbon->FindGroup(40298)->FindControl(40390));
    ASSERT_NE(transitions, nullptr);
    // Six section labels and 31 transitions.
    EXPECT_EQ(transitions->GetItemCount(), 37);
    // Counts the items in the set behind the layout gallery, which the frame's ribbon commands own
    // and which the popups share.
    EXPECT_EQ(commands->LayoutItems()->GetItemCount(), 21);
    // Both layout galleries show every layout's picture.
    for (CXTPControlGalleryItems* items : {commands->NewSlideItems(), commands->LayoutItems()})
        for (int row = 0; row < qvshow::layoutgrid::kRows; ++row) {
            const UINT id = qvshow::layoutgrid::ResourceOfRow(row);
            // The picture is looked up by the row's resource id and a width of 59. It must come
            // back at exactly 59 by 52, so a picture substituted at another size fails the size
            // checks.
            CXTPImageManagerIcon* icon = items->GetImageManager()->GetImage(id, 59);
            ASSERT_NE(icon, nullptr) << id;
            EXPECT_EQ(icon->GetWidth(), 59) << id;
            EXPECT_EQ(icon->GetHeight(), 52) << id;
        }

    // A transition picked in the gallery applies as its menu command does.
    POSITION pos = m_app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(m_app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    CPSlide* slide = doc->GetSelection()->GetCurrentSlide();
    ASSERT_NE(slide, nullptr);
    // Galleries select by position while the program knows its items by id, so the id is searched
    // for first. A result of -1 means that no item has it, and the assertion stops before that
    // index is used.
    int pick = -1;
    for (int i = 0; i < transitions->GetItemCount(); ++i)
        if (transitions->GetItem(i)->GetID() == 40444)
            pick = i;
    ASSERT_GE(pick, 0);
    transitions->SetSelectedItem(pick);
    // Builds the record the gallery sends when an item is chosen. The control pointer matters as
    // much as the id, because the chosen item has to be read from the control; for that reason the
    // selection is set before the record is sent.
    NMXTPCONTROL notify{};
    notify.hdr.idFrom = 40390;
    notify.hdr.code = 100;
    notify.pControl = transitions;
    LRESULT result = 0;
    AFX_NOTIFY info{&result, &notify.hdr};
    // The code packs the notification into the low word and WM_NOTIFY into the high word, which is
    // how the framework routes a notification through OnCmdMsg. The AFX_NOTIFY carries the address
    // of the result, through which the handler answers 1.
    EXPECT_TRUE(m_frame->OnCmdMsg(40390, MAKELONG(100, WM_NOTIFY), &info, nullptr));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(slide->Animation().effect, IMP_commands_selection_transition::TypeOfCommand(40444));

    // The drawing tab shows while a slide object is selected.
    if (CXTPRibbonTab* drawing = m_ribbon->FindTab(42164)) {
        const CPRectF box{10, 10, 100, 100};
        CPSlideObject* shape = slide->NewObject(1, &box);
        ASSERT_NE(shape, nullptr);
        doc->GetSelection()->SelectObject(shape, 4);
        commands->UpdateContextualTab();
        EXPECT_TRUE(drawing->IsVisible());
        doc->GetSelection()->ClearObjects();
        commands->UpdateContextualTab();
        EXPECT_FALSE(drawing->IsVisible());
    }
    Finish(*m_app);
}

// The drawing tab's gallery popups open their galleries (they opened nothing), and a line weight
// picked there goes to the selected shape; its fill and line colour buttons are enabled beside a
// selected shape (nobody answered their query).
TEST_F(RibbonStarted, TheDrawingTabsGalleriesAndColourButtonsWorkOnTheSelectedShape)
{
    CXTPRibbonTab* drawing = m_ribbon->FindTab(42164);
    ASSERT_NE(drawing, nullptr);
    CXTPRibbonGroup* styles = drawing->FindGroup(42168);
    ASSERT_NE(styles, nullptr);
    // In each case the popup button and the gallery inside its bar carry the same id, so the
    // lookup is made in the bar's own controls; a search in the group would find the button.
    for (int id : {42291, 42264, 42266, 42261}) {
        CXTPControl* popup = styles->FindControl(id);
        ASSERT_NE(popup, nullptr) << id;
        CXTPCommandBar* bar = popup->GetCommandBar();
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_NE(dynamic_cast<CXTPControlGallery*>(bar->GetControls()->FindControl(id)), nullptr) << id;
    }
    // For these two buttons only the presence of a bar is required, not what is in it.
    for (int id : {42171, 42192}) {
        CXTPControl* popup = drawing->FindGroup(42165)->FindControl(id);
        ASSERT_TRUE(popup && popup->GetCommandBar()) << id;
    }
    POSITION pos = m_app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(m_app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    CPSlide* slide = doc->GetSelection()->GetCurrentSlide();
    ASSERT_NE(slide, nullptr);
    const CPRectF box{10, 10, 100, 100};
    CPSlideObject* shape = slide->NewObject(1, &box);
    ASSERT_NE(shape, nullptr);
    doc->GetSelection()->SelectObject(shape, 4);
    // The tab is shown only while an object is selected, so its visibility is refreshed after the
    // selection and before the tab is made the current one.
    m_frame->RibbonCommands()->UpdateContextualTab();
    drawing->Select();
    m_ribbon->OnUpdateCmdUI(m_frame, TRUE);
    for (int id : {42096, 42097})
        EXPECT_TRUE(styles->FindControl(id)->GetEnabled()) << id;

    // 6 points (42301) from the line-weight gallery.
    auto* weights = dynamic_cast<CXTPControlGallery*>(styles->FindControl(42291)->GetCommandBar()->GetControls()->FindControl(42291));
    ASSERT_NE(weights, nullptr);
    int six = -1;
    for (int i = 0; i < weights->GetItemCount(); ++i)
        if (weights->GetItem(i)->GetID() == 42301)
            six = i;
    // Stops before -1 could be used as an index when no item has the id.
    ASSERT_GE(six, 0);
    // Taken after the shape has been added and selected, so the comparison at the end counts the
    // line weight's undo step alone.
    const size_t steps = doc->UndoStack().UndoCount();
    // As the open popup's gallery tells the frame (headless the popup has no window).
    weights->SetSelectedItem(six);
    NMXTPCONTROL notify{};
    notify.hdr.idFrom = 42291;
    notify.hdr.code = 100;
    notify.pControl = weights;
    LRESULT result = 0;
    AFX_NOTIFY info{&result, &notify.hdr};
    EXPECT_TRUE(m_frame->OnCmdMsg(42291, MAKELONG(100, WM_NOTIFY), &info, nullptr));
    EXPECT_EQ(result, 1);
    // The set comes with a reference that belongs to the caller, which is why it is released below
    // once the value has been read.
    IAttributeSet* set = shape->GetAttributeSet();
    ASSERT_NE(set, nullptr);
    LONG_PTR width = 0;
    EXPECT_EQ(set->GetAttribute1(459, &width), S_OK);
    float points = 0;
    // The attribute slot is an integer wide enough for a pointer, and the float's bits lie in its
    // first four bytes. They are copied and not converted: 6.0f is stored as 0x40C00000, which a
    // numeric conversion would turn into 1086324736.
    std::memcpy(&points, &width, sizeof points);
    EXPECT_EQ(points, 6.0f);
    set->Release();
    // The whole change must be undone by one step, so exactly one more entry is expected, not
    // merely some.
    EXPECT_EQ(doc->UndoStack().UndoCount(), steps + 1);
    Finish(*m_app);
}

// Follows the zoom in both directions: from the view to the panes through an update query, then
// from the slider to the view through a command. It builds on the plain fixture, so it runs with
// either kind of bars.
TEST_F(RibbonApp, TheStatusBarShowsThePositionAndFollowsTheZoom)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CXProgressStatusBar* bar = frame->GetStatusbar();
    ASSERT_TRUE(bar->GetSafeHwnd());
    EXPECT_EQ(bar->GetDlgCtrlID(), 59393);
    ASSERT_NE(bar->FindPane(17310), nullptr);
    ASSERT_NE(bar->FindPane(40206), nullptr);
    auto* slider = dynamic_cast<CXStatusBarZoomPane*>(bar->FindPane(42389));
    ASSERT_NE(slider, nullptr);
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    CPSlideView* view = nullptr;
    for (POSITION v = doc->GetFirstViewPosition(); v && !view;)
        view = dynamic_cast<CPSlideView*>(doc->GetNextView(v));
    // GTEST_SKIP returns from the body at once, so the program has to be finished before it.
    if (!view) {
        Finish(*app);
        GTEST_SKIP() << "no slide view";
    }
    // A view zoom of 0.5 must appear as position 50 on the slider and as "50%" in the text pane;
    // both count in percent while the view counts in factors.
    view->SetZoom(0.5f, false);
    CCmdUI ui;
    ui.m_nID = 42389;
    // The query goes to the view and not to the frame. No control is attached to the update
    // object, so the handler has to reach the status bar's panes by itself.
    ui.DoUpdate(view, TRUE);
    EXPECT_EQ(slider->GetPos(), 50);
    EXPECT_EQ(CString(bar->FindPane(40206)->GetText()), CString(u"50%"));
    // Moving the slider zooms the view.
    slider->UpdatePositionByZoom(150);
    // Moving the slider alone does not zoom; the command sent to the view is what makes it read
    // the new position. At 150 the view has to reach 1.5, compared with a small tolerance because
    // the zoom is a float.
    view->OnCmdMsg(42389, CN_COMMAND, nullptr, nullptr);
    EXPECT_NEAR(view->GetZoom(), 1.5f, 1e-4);
    Finish(*app);
}

// Runs the popup without a display: in headless mode a tracked menu is written to a log instead of
// being shown, and that log is what the test reads. The same button release is sent twice, first
// with an empty selection and then with a word selected.
TEST_F(RibbonApp, TheFormattingBarFloatsOverSelectedText)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CXTPMiniToolBar* mini = CMainFrame::FindMiniBar(frame);
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->GetControls()->GetCount(), 15);
    EXPECT_EQ(mini->GetControls()->GetAt(0)->GetID(), 42307);
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    CPSlideView* view = nullptr;
    for (POSITION v = doc->GetFirstViewPosition(); v && !view;)
        view = dynamic_cast<CPSlideView*>(doc->GetNextView(v));
    if (!view) {
        Finish(*app);
        GTEST_SKIP() << "no slide view";
    }
    // The object's text is asserted before it is used, because not every kind of object need have
    // one.
    const CPRectF box{100, 100, 400, 200};
    CPSlideObject* object = doc->GetSelection()->GetCurrentSlide()->NewObject(202, &box);
    ASSERT_TRUE(object && object->GetText());
    object->GetText()->StoreText(u"Hello world");
    ASSERT_TRUE(view->BeginTextEdit(object));
    // The editor window comes from BeginTextEdit, so it can be asked for only after that call has
    // succeeded.
    HWND editor = object->TextEditor()->GetSafeHwnd();
    ASSERT_TRUE(editor);
    // Releasing the button with nothing selected shows no bar; with "Hello" selected it shows
    // (dismissed here: no choice is made; on a display it floats and nothing is asked).
    ::SendMessageW(editor, EM_SETSEL, 0, 0);
    // Taking the log also empties it. Whatever was logged during the start is dropped here, so the
    // check after the click covers that click alone.
    HeadlessLogTakeForTesting();
    ::SendMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty());
    // The end position is inclusive: 0 to 4 covers the five letters of "Hello".
    object->SelectText(0, 4);
    ::SendMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    const std::vector<std::u16string> log = HeadlessLogTakeForTesting();
    EXPECT_EQ(log.size(), 1u);
    // The count above is only an expectation and does not stop the test, so an empty log is
    // replaced by an empty string here instead of being indexed.
    EXPECT_EQ(log.empty() ? std::u16string() : log[0], u"TrackPopupMenu: dismissed");
    // The edit is ended while view and object still exist; Finish would otherwise close the
    // document with an editor window open on it.
    view->EndTextEdit();
    Finish(*app);
}

// Checks that both panes are created and known to the pane manager, and that the layout pane
// follows the life of the document. A frame whose pane manager is not of the expected type skips
// the test.
TEST_F(RibbonApp, TheTaskPanesHoldTheSpellingAndSlideLayoutPanes)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* manager = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager());
    if (!manager) {
        Finish(*app);
        GTEST_SKIP() << "no task-pane area";
    }
    ASSERT_NE(frame->SlidePane(), nullptr);
    ASSERT_NE(frame->SpellPane(), nullptr);
    EXPECT_EQ(frame->SpellPane()->GetDlgCtrlID(), 18073);
    const std::vector<COrvantaPaneBase*> panes = manager->GetPanes();
    EXPECT_NE(std::find(panes.begin(), panes.end(), frame->SlidePane()), panes.end());
    EXPECT_NE(std::find(panes.begin(), panes.end(), frame->SpellPane()), panes.end());
    // The open presentation is attached: its layout grid is enabled.
    EXPECT_TRUE(frame->SlidePane()->Dialog()->m_enabled);
    // The layout command shows the area with the slide-layout pane.
    manager->showPanes(FALSE);
    frame->SendMessage(WM_COMMAND, 40475, 0);
    EXPECT_FALSE(manager->isPaneClosed());
    EXPECT_EQ(manager->getActivePane(), frame->SlidePane());
    // Closing the presentation detaches it.
    app->CloseAllDocuments(TRUE);
    EXPECT_FALSE(frame->SlidePane()->Dialog()->m_enabled);
    Finish(*app);
}

// The same command is sent twice with different results: for a normal slide it brings up the pane,
// and for a master it opens a dialog about the master's placeholders. In between, the grid is
// drawn and single pixels are read to see that the thumbnails really appear.
TEST_F(RibbonApp, TheSlideLayoutCommandLaysOutSlidesInThePaneAndMastersInTheirDialog)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    if (!frame->SlidePane()) {
        Finish(*app);
        GTEST_SKIP() << "no task-pane area";
    }
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    // The pane's dialog is a window of the language library's template, its grid named from it.
    CPSlideDesignDlg* design = frame->SlidePane()->Dialog();
    ASSERT_TRUE(design->m_hWnd);
    EXPECT_EQ(::GetParent(design->m_hWnd), frame->SlidePane()->m_hWnd);
    ASSERT_TRUE(design->GetGrid().m_hWnd);
    char16_t name[64] = {};
    ::GetWindowTextW(::GetDlgItem(design->m_hWnd, 55200), name, 64);
    EXPECT_EQ(std::u16string(name), u"Title Slide");
    EXPECT_TRUE(::IsWindowEnabled(design->GetGrid().m_hWnd));
    // Shown, its cells hold the layouts' thumbnails: the title slide's dark title bar in cell 0.
    frame->SendMessage(WM_COMMAND, 40475, 0);
    // The grid is invalidated and updated at once, so its cells are painted before the pixels are
    // read; otherwise the paint would wait for a message loop that does not run here.
    CPSlidesGrid& grid = design->GetGrid();
    ::InvalidateRect(grid.m_hWnd, nullptr, TRUE);
    ::UpdateWindow(grid.m_hWnd);
    const CRect cell = grid.CellRect(0, 0);
    HDC dc = ::GetDC(grid.m_hWnd);
    // The sampling points are counted from the inside of the cell's padding, so they follow a
    // change of the padding. They do not follow a change of the thumbnail's own size or colours.
    const int left = cell.left + grid.GetOptions().padLeft + 1, top = cell.top + grid.GetOptions().padTop + 1;
    EXPECT_EQ(::GetPixel(dc, left + 30, top + 20), RGB(40, 52, 80)) << "the title bar";
    EXPECT_EQ(::GetPixel(dc, left + 30, top + 44), RGB(255, 255, 255)) << "the slide below its text";
    ::ReleaseDC(grid.m_hWnd, dc);
    // Format > Slide Layout... in master view: the master's placeholders, in their dialog.
    frame->SendMessage(WM_COMMAND, 40203, 0);
    ASSERT_EQ(doc->CurrentCollection(), doc->Masters());
    CPSlide* master = doc->GetSelection()->GetCurrentSlide();
    // After the switch to the masters the current slide must be a master, since the rest works on
    // its placeholders.
    ASSERT_TRUE(master && master->IsMaster());
    CPSlideObject* body = master->FindPlaceholder(2);
    ASSERT_TRUE(body && master->LookupObject(body->GetId()) == body);
    // Queues the answer before the command that opens the dialog, because a modal dialog does not
    // return until it has one. The entry matches the dialog, sets field 55049 to "0" and presses
    // OK, after which the body placeholder must be gone from the master.
    HeadlessScriptSetForTesting({{u"#17192", IDOK, {{55049, u"0"}}}});
    frame->SendMessage(WM_COMMAND, 40475, 0);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(master->LookupObject(body->GetId()), nullptr);
    Finish(*app);
}

// Drives the options sheet by scripted answers: Reset and then OK, then Cancel, then OK once more.
// After each run the settings in memory, the stored profile or the bar's visibility are compared
// with what that run should have left.
TEST_F(RibbonApp, TheOptionsSheetAppliesItsPagesAndTheStatusBar)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CXProgressStatusBar* bar = frame->GetStatusbar();
    ASSERT_TRUE(bar->GetSafeHwnd());
    // Remembered so that the first answer can ask for the opposite value. If Reset did not drop
    // the answer, the setting would differ from this.
    const int black = CPGlobalSettings::Instance().blackSlide;
    // The spelling page lists the languages the speller has a dictionary for, by name.
    int language = -1;
    std::u16string languageName;
    if (CSpeller* speller = app->GetSpeller()) {
        const std::vector<std::u16string> names = speller->enumSpellLanguages();
        // Counts down from the last index to 1 and overwrites each find, so the lowest named index
        // above 0 is the one kept. With names {"", "A", "", "B"} it meets index 3 first and ends
        // with 1. An empty list or a single entry leaves the language at -1.
        for (size_t i = names.size(); i-- > 1;)
            if (!names[i].empty())
                language = int(i), languageName = names[i];
    }
    std::vector<std::pair<int, std::u16string>> second = {{55205, u"0"}, {55202, u"C:\\Words\\mine.dic"}};
    // The language is answered and later checked only when the speller offered a named one; the
    // sheet is tested without it otherwise.
    if (language > 0)
        second.emplace_back(55204, languageName);
    // Reset reloads the stored values, then OK applies the second answer only.
    HeadlessScriptSetForTesting({
        {u"Options", 1233, {{55074, black ? u"0" : u"1"}}},
        {u"Options", IDOK, second},
    });
    // Empties the log, so the text searched below holds this run of the sheet and nothing from the
    // start.
    HeadlessLogTakeForTesting();
    frame->SendMessage(WM_COMMAND, 42187, 0);
    std::u16string log;
    // The lines are joined so that the order of the two button presses can be checked as one piece
    // of text.
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        log += line + u"\n";
    EXPECT_NE(log.find(u"Property sheet \"Options\" -> 1233 (scripted)\nProperty sheet \"Options\" -> OK (scripted)"),
              std::u16string::npos)
        << qvwin::ToUtf8(log);
    // Looks for a complaint in the log that a scripted field was not accepted, which would mean
    // that part of the answers had no effect.
    EXPECT_EQ(log.find(u"does not take"), std::u16string::npos) << qvwin::ToUtf8(log);
    EXPECT_EQ(CPGlobalSettings::Instance().blackSlide, black) << "the reset answer was not kept";
    EXPECT_EQ(CPGlobalSettings::Instance().statusBar, 0);
    EXPECT_FALSE(bar->IsWindowVisible());
    // The default of -1 tells a stored 0 from a value that was not written at all.
    EXPECT_EQ(int(app->GetProfileInt(u"Options", u"StatusBar", -1)), 0);
    if (language > 0) {
        EXPECT_EQ(int(app->GetProfileInt(u"Options", u"Language", -1)), language);
    }
    EXPECT_EQ(CString(app->GetProfileString(u"Options", u"User Dictionary", u"")), CString(u"C:\\Words\\mine.dic"));
    // Cancel changes nothing; the spelling page's command opens the same sheet.
    HeadlessScriptSetForTesting({{u"Options", IDCANCEL, {{55205, u"1"}}}});
    frame->SendMessage(WM_COMMAND, 43200, 0);
    EXPECT_EQ(CPGlobalSettings::Instance().statusBar, 0);
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{55205, u"1"}}}});
    frame->SendMessage(WM_COMMAND, 40476, 0);
    EXPECT_TRUE(bar->IsWindowVisible());
    Finish(*app);
}

// Checks the application menu with its export page first, then the requests by which the toolkit
// asks for popup galleries. In the second part the same items must be shared between the gallery
// on the ribbon and the large one in its popup.
TEST_F(RibbonStarted, TheApplicationMenuOpensTheExportPageAndTheGalleriesGrowInPopups)
{
    // The application menu is the program's own, with large icons and its export page.
    CXTPControlPopup* system = m_ribbon->GetSystemButton();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetIconId(), 17101);
    CXTPCommandBar* menu = system->GetCommandBar();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetIconSize(), CSize(32, 32));
    for (int id : {57600, 57601, 57603, 57604, 57607, 57602})
        EXPECT_NE(menu->GetControls()->FindControl(id), nullptr) << id;
    CXTPControl* exportEntry = menu->GetControls()->FindControl(IMP_commands_mainframe_ribbon::kExportPopup);
    ASSERT_NE(exportEntry, nullptr);
    EXPECT_EQ(exportEntry->GetType(), xtpControlButtonPopup);
    EXPECT_EQ(exportEntry->GetFlags() & 8u, 8u);
    auto* page = dynamic_cast<CXTPRibbonSystemPopupBarPage*>(exportEntry->GetCommandBar());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->GetShowGripper());
    EXPECT_EQ(page->GetIconSize(), CSize(32, 32));
    EXPECT_EQ(int(page->GetDefaultButtonStyle()), 5);
    CXTPControls* entries = page->GetControls();
    ASSERT_GE(entries->GetCount(), 4);
    EXPECT_EQ(entries->GetAt(0)->GetID(), int(IMP_commands_mainframe_ribbon::kExportPopup)) << "the heading first";
    // The heading is a label with the same id as the entry that opens the page, so both position
    // and type are checked here; an id alone would not tell them apart.
    EXPECT_EQ(entries->GetAt(0)->GetType(), xtpControlLabel);
    for (int id : {45080, 40264, 40255})
        EXPECT_NE(entries->FindControl(id), nullptr) << id;

    // The galleries the toolkit asks for as popups: the ribbon's items at their popup sizes.
    IMP_commands_mainframe_ribbon* commands = m_frame->RibbonCommands();
    // Each row gives an id the toolkit may ask for, the size of the popup gallery and the item set
    // it has to use.
    const struct {
        UINT id;
        CSize size;
        CXTPControlGalleryItems* items;
    } galleries[] = {{40390, {500, 560}, commands->TransitionItems()},
                     {40366, {230, 512}, commands->NewSlideItems()},
                     {40359, {230, 510}, commands->LayoutItems()}};
    for (const auto& g : galleries) {
        XTP_COMMANDBARS_CREATECONTROL cc;
        cc.nID = int(g.id);
        // The handler creates the control and returns it in the request, and the caller then owns
        // it. That is why each round ends with InternalRelease.
        ASSERT_TRUE(commands->OnCreateControl(&cc)) << g.id;
        auto* gallery = dynamic_cast<CXTPControlGallery*>(cc.pControl);
        ASSERT_NE(gallery, nullptr) << g.id;
        EXPECT_EQ(gallery->GetControlSize(), g.size) << g.id;
        // Compares pointers: the popup gallery has to show the very same item set, not one filled
        // alike. Otherwise a change to the items or to the checked item would reach only one of
        // the galleries.
        EXPECT_EQ(gallery->GetItems(), g.items) << g.id;
        gallery->InternalRelease();
    }
    // The ribbon's transition gallery opens the large one as its popup.
    auto* inRibbon = dynamic_cast<CXTPControlGallery*>(m_ribbon->FindGroup(40298)->FindControl(40390));
    ASSERT_NE(inRibbon, nullptr);
    CXTPCommandBar* popup = inRibbon->GetCommandBar();
    ASSERT_NE(popup, nullptr);
    auto* large = dynamic_cast<CXTPControlGallery*>(popup->GetControls()->FindControl(40390));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->GetControlSize(), CSize(500, 560));
    EXPECT_EQ(large->GetItems(), commands->TransitionItems());
    // An id the handler does not serve must be refused with FALSE and the control pointer left
    // null, so that the toolkit goes on to create its ordinary control.
    XTP_COMMANDBARS_CREATECONTROL other;
    other.nID = 57600;
    EXPECT_FALSE(commands->OnCreateControl(&other));
    EXPECT_EQ(other.pControl, nullptr);
    Finish(*m_app);
}

// Follows the two split buttons from their popups to the slide: first the popup's make-up, then a
// pick in each gallery. Picking a layout changes the current slide, while picking in the new-slide
// gallery adds another slide and makes it the current one.
TEST_F(RibbonStarted, TheNewSlideAndLayoutButtonsOpenTheLayoutGalleries)
{
    IMP_commands_mainframe_ribbon* commands = m_frame->RibbonCommands();
    // The buttons (Home's slides group, Insert's) drop down the galleries at their popup sizes.
    const struct {
        int group, button;
        UINT gallery;
        CSize size;
        CXTPControlGalleryItems* items;
    } buttons[] = {{40285, 17294, 40366, {230, 512}, commands->NewSlideItems()},
                   {40289, 17294, 40366, {230, 512}, commands->NewSlideItems()},
                   {40285, 17308, 40359, {230, 510}, commands->LayoutItems()}};
    // Slot 0 holds a new-slide gallery and slot 1 the layout gallery. Both new-slide buttons write
    // slot 0, so the one found last, in group 40289, is the one used below.
    CXTPControlGallery* popups[2] = {};
    for (const auto& b : buttons) {
        CXTPRibbonGroup* group = m_ribbon->FindGroup(b.group);
        ASSERT_NE(group, nullptr) << b.group;
        CXTPControl* button = group->FindControl(b.button);
        ASSERT_NE(button, nullptr) << b.button;
        EXPECT_EQ(button->GetType(), xtpControlSplitButtonPopup) << b.button << ": a click still runs the command";
        CXTPCommandBar* popup = button->GetCommandBar();
        ASSERT_NE(popup, nullptr) << b.button;
        auto* gallery = dynamic_cast<CXTPControlGallery*>(popup->GetControls()->FindControl(int(b.gallery)));
        ASSERT_NE(gallery, nullptr) << b.gallery;
        EXPECT_EQ(gallery->GetControlSize(), b.size) << b.gallery;
        EXPECT_EQ(gallery->GetItems(), b.items) << b.gallery;
        // The comparison serves as the index: it is 1 for gallery 40359 and 0 for any other.
        popups[b.gallery == 40359] = gallery;
    }

    POSITION pos = m_app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(m_app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    CPSlide* slide = doc->GetSelection()->GetCurrentSlide();
    ASSERT_NE(slide, nullptr);
    // Imitates a pick: finds the item by id, selects it and sends the notification to the frame. A
    // fatal assertion in here leaves only the lambda and not the test, so what follows a call has
    // to check its own outcome.
    auto pick = [&](CXTPControlGallery* gallery, UINT item) {
        int index = -1;
        for (int i = 0; i < gallery->GetItemCount(); ++i)
            if (gallery->GetItem(i)->GetID() == int(item))
                index = i;
        ASSERT_GE(index, 0) << item;
        gallery->SetSelectedItem(index);
        NMXTPCONTROL notify{};
        notify.hdr.idFrom = UINT_PTR(gallery->GetID());
        notify.hdr.code = 100;
        notify.pControl = gallery;
        LRESULT result = 0;
        AFX_NOTIFY info{&result, &notify.hdr};
        EXPECT_TRUE(m_frame->OnCmdMsg(UINT(gallery->GetID()), MAKELONG(100, WM_NOTIFY), &info, nullptr));
        slide->RefreshLayout(); // a chosen layout is built when the slide is next shown
    };
    // A layout picked from the layout button's popup applies to the slide as one undo step.
    using namespace qvshow::layoutgrid;
    pick(popups[1], ResourceOfRow(0));
    ASSERT_EQ(slide->GetLayoutId(), CodeOfRow(0));
    // The first pick has put the slide into a known layout, so the steps are counted from there.
    // The second pick goes from row 0 to row 1 and must add one step, and a single undo must lead
    // back to row 0.
    const size_t steps = doc->UndoStack().UndoCount();
    pick(popups[1], ResourceOfRow(1));
    EXPECT_EQ(slide->GetLayoutId(), CodeOfRow(1));
    EXPECT_EQ(doc->UndoStack().UndoCount(), steps + 1);
    EXPECT_TRUE(doc->Undo());
    // The undo puts the chosen layout back, but it has to be built again before the slide reports
    // it, just as after a pick.
    slide->RefreshLayout();
    EXPECT_EQ(slide->GetLayoutId(), CodeOfRow(0));

    // A pick in the new-slide button's popup inserts a slide of that layout.
    const int slides = doc->Slides()->GetCount();
    pick(popups[0], ResourceOfRow(2));
    ASSERT_EQ(doc->Slides()->GetCount(), slides + 1);
    CPSlide* added = doc->GetSelection()->GetCurrentSlide();
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added, slide);
    // The refresh inside `pick` works on the slide that was current at the beginning, so the added
    // slide needs one of its own.
    added->RefreshLayout();
    EXPECT_EQ(added->GetLayoutId(), CodeOfRow(2));
    Finish(*m_app);
}

// The box and the view are looked at separately: `viewZoom` asks the view through the frame,
// `shown` reads the box, and `enter` types into the box and sends its notification. That keeps a
// check on one side from passing because of the other.
TEST_F(RibbonStarted, TheZoomBoxShowsAndSetsTheActiveViewsZoom)
{
    auto* box = dynamic_cast<CPZoomComboBox*>(m_ribbon->FindGroup(40294)->FindControl(40234));
    ASSERT_NE(box, nullptr);
    auto viewZoom = [&] {
        // Starts at -1, which is no zoom, so a query that fills nothing in cannot look like a
        // result.
        float zoom = -1;
        bool fit = false;
        CString list;
        EXPECT_NE(msoxie::QueryZoom(m_frame, zoom, fit, list), 0);
        return std::pair{zoom, fit};
    };
    auto shown = [&] {
        // With a list entry selected the box shows that entry's text; otherwise it shows what was
        // typed.
        const int sel = box->GetCurSel();
        return std::u16string((sel >= 0 ? box->GetLBText(sel) : box->GetEditText()).GetString());
    };
    auto enter = [&](const char16_t* text) {
        // The list selection is cleared before the text is set, so the box holds typed text and
        // not a chosen entry.
        box->SetCurSel(-1);
        box->SetEditText(text);
        NMXTPCONTROL notify{};
        notify.hdr.idFrom = 40234;
        notify.hdr.code = 100;
        notify.pControl = box;
        LRESULT result = 0;
        AFX_NOTIFY info{&result, &notify.hdr};
        EXPECT_TRUE(m_frame->OnCmdMsg(40234, MAKELONG(100, WM_NOTIFY), &info, nullptr));
        return result;
    };
    // The update writes the view's zoom into the box, and gives it the view's list to choose from.
    ASSERT_EQ(box->GetCount(), 0);
    // The box starts without a list and is given the view's on its first update. A second update
    // must leave the number of entries unchanged, which would double if the list were added each
    // time.
    qvtool::UpdateControl(box, m_frame, TRUE);
    EXPECT_FALSE(shown().empty());
    EXPECT_GT(box->GetCount(), 1);
    const int entries = box->GetCount();
    qvtool::UpdateControl(box, m_frame, TRUE);
    EXPECT_EQ(box->GetCount(), entries) << "taken once";
    EXPECT_EQ(enter(u"50%"), 1);
    EXPECT_NEAR(viewZoom().first, 0.5f, 1e-4);
    // The text is blanked first, so the "50%" found afterwards was written by the update and is
    // not what had been typed.
    box->SetEditText(u"");
    qvtool::UpdateControl(box, m_frame, TRUE);
    EXPECT_EQ(shown(), u"50%");
    EXPECT_TRUE(box->GetEnabled());
    // A text without a number leaves the zoom; the fit entry fits.
    enter(u"abc");
    EXPECT_NEAR(viewZoom().first, 0.5f, 1e-4);
    // The fit entry has no fixed wording here, so its text is taken from the box, and the step is
    // left out when there is none.
    if (!box->FitText().IsEmpty()) {
        enter(box->FitText().GetString());
        EXPECT_TRUE(viewZoom().second);
    }
    Finish(*m_app);
}

// Sends key messages through the frame's PreTranslateMessage, the place where a message loop would
// offer them to the shortcuts. The slide count shows whether the command ran: n slides, then n+1
// after Ctrl+M, still n+1 after a plain M, and n again after Ctrl+Z.
TEST_F(RibbonApp, TheProgramsKeysReachTheirCommands)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    // The ribbon's shortcut manager holds the program's table.
    if (frame->IsRibbonStyle() && frame->GetCommandBars() && frame->GetCommandBars()->GetShortcutManager()) {
        // Reached only with the ribbon style and a shortcut manager; the key presses below are
        // tried with either style.
        const auto& keys = frame->GetCommandBars()->GetShortcutManager()->GetAccels();
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [](const ACCEL& a) {
            return a.key == 'S' && a.cmd == 57603 && (a.fVirt & FCONTROL);
        }));
    }
    // Ctrl+M adds a slide, Ctrl+Z takes it back; a plain M is the views' typing.
    const int slides = doc->Slides()->GetCount();
    // Returns whether the frame took the key. Ctrl is pressed as simulated input and pumped
    // through first, because the key state of a thread changes only as it takes input messages
    // from its queue. It is released the same way before returning, so the next press starts
    // without it.
    auto press = [&](UINT vk, bool control) {
        if (control) {
            TestInputKey(VK_CONTROL, TRUE);
            TestPumpMessages();
        }
        MSG msg{};
        msg.hwnd = frame->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        const BOOL taken = frame->PreTranslateMessage(&msg);
        if (control) {
            TestInputKey(VK_CONTROL, FALSE);
            TestPumpMessages();
        }
        // Delivers whatever the shortcut left in the queue, so a posted command has run before the
        // caller counts the slides.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        return taken;
    };
    EXPECT_TRUE(press('M', true));
    EXPECT_EQ(doc->Slides()->GetCount(), slides + 1);
    EXPECT_FALSE(press('M', false));
    EXPECT_EQ(doc->Slides()->GetCount(), slides + 1);
    EXPECT_TRUE(press('Z', true));
    EXPECT_EQ(doc->Slides()->GetCount(), slides);
    Finish(*app);
}

// ---- the classic bars (the frame without the ribbon) ----

#include "libs/qvcore/app/Settings.h"
#include "platform/win/Registry.h"
#include "support/qvtool/commandbars/CustomizeSheet.h"
#include "support/qvtool/commandbars/ToolBar.h"

namespace {

// The same ground as its base, but with a stored style that makes the frame build menu bar and
// toolbars. The value has to be written between the base SetUp and Start, since the frame chooses
// its bars as it is created.
class ClassicApp : public RibbonApp {
protected:
    void SetUp() override
    {
        RibbonApp::SetUp();
        // Any stored style but the ribbon's means classic bars.
        qvcore::WriteSettingDword(HKEY_CURRENT_USER, qvcore::kCommonKey, u"tbStyle", 12345);
    }
    // Loads the text of a string id, so the bar titles are compared with the program's own strings
    // and the test does not repeat their wording.
    static CString Caption(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text;
    }
    // Gives the ids in the popup's own order, so comparing the whole list checks order and
    // completeness at once. A null control and a control without a bar both give an empty list.
    static std::vector<int> PopupIds(CXTPControl* control)
    {
        std::vector<int> ids;
        if (CXTPCommandBar* bar = control ? control->GetCommandBar() : nullptr)
            for (int i = 0; i < bar->GetControlCount(); ++i)
                ids.push_back(bar->GetControl(i)->GetID());
        return ids;
    }
};

} // namespace

// Goes through the life of the classic bars: what they are made of, the controls the frame
// supplies for them, hiding and showing, and finally their removal. The removal comes last because
// it leaves the bars fetched earlier unusable.
TEST_F(ClassicApp, HoldsTheMenuBarAndTheToolBarsWithTheirOwnControls)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->IsRibbonStyle());
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    CXTPMenuBar* menu = bars->GetMenuBar();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuID(), 17101u);
    EXPECT_TRUE(menu->GetFlags() & 0x2000);
    // xtpControlError as the type matches a control of any kind, and the last argument extends the
    // search into the submenus, where this entry lies.
    EXPECT_NE(menu->FindControl(xtpControlError, 42189, FALSE, TRUE), nullptr); // Tools, Customize

    const struct {
        UINT bar, caption;
        XTPBarPosition position;
    } expected[] = {{17160, 17343, xtpBarTop}, {17162, 17344, xtpBarTop}, {17161, 17345, xtpBarLeft}, {17163, 17323, xtpBarTop}};
    for (const auto& e : expected) {
        CXTPToolBar* bar = bars->GetToolBar(e.bar);
        ASSERT_NE(bar, nullptr) << e.bar;
        // Without this, a bar built with the right id but under the wrong title would go
        // unnoticed; the position is compared for the same reason.
        EXPECT_EQ(bar->GetTitle(), Caption(e.caption)) << e.bar;
        EXPECT_EQ(bar->GetPosition(), e.position) << e.bar;
    }
    EXPECT_NE(bars->GetToolBar(19005), nullptr); // the framework's drawing bar
    // The classic icon set gives the bars' commands their pictures.
    for (UINT id : {57603u, 42007u, 17294u})
        EXPECT_NE(bars->GetImageManager()->GetImage(id, 16), nullptr) << id;

    // The controls the bars take from the frame.
    auto* zoom = dynamic_cast<CPZoomComboBox*>(bars->GetToolBar(17160)->FindControl(40234));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetWidth(), 60);
    // The list comes from the view through an update, just as in the ribbon, so the box is updated
    // once before its entries are counted.
    qvtool::UpdateControl(zoom, frame, TRUE);
    EXPECT_GT(zoom->GetCount(), 1) << "the view's zoom list";
    for (int id : {17294, 40475}) {
        CXTPControl* button = bars->GetToolBar(17163)->FindControl(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->GetStyle(), xtpButtonIconAndCaption) << id;
    }
    CXTPControl* changeCase = bars->GetToolBar(17162)->FindControl(42100);
    ASSERT_NE(changeCase, nullptr);
    EXPECT_EQ(changeCase->GetType(), xtpControlPopup);
    EXPECT_EQ(PopupIds(changeCase), (std::vector<int>{42101, 42102, 42103, 42104, 42105}));
    // The program's keys are the shortcut manager's.
    CString key;
    EXPECT_TRUE(bars->GetShortcutManager()->FindDefaultAccelerator(17294, key));
    EXPECT_EQ(key, u"Ctrl+M");

    // Hidden and shown with the frame's bars; removed with them.
    frame->ShowToolbars(FALSE);
    for (UINT id : IMP_commands_mainframe_oldbars::kToolBars) {
        // An id from the list may have no bar at all, and that counts as hidden too. The bars are
        // looked up again on each round, so none is kept across the change.
        CXTPToolBar* bar = bars->GetToolBar(id);
        EXPECT_TRUE(bar == nullptr || !bar->IsVisible()) << id;
    }
    frame->ShowToolbars(TRUE);
    EXPECT_TRUE(bars->GetToolBar(17162)->IsVisible());
    // Removal goes further than hiding: the lookups themselves must now return null, for the menu
    // bar as well as for each toolbar.
    frame->RemoveToolbars();
    EXPECT_EQ(bars->GetMenuBar(), nullptr);
    for (UINT id : IMP_commands_mainframe_oldbars::kToolBars)
        EXPECT_EQ(bars->GetToolBar(id), nullptr) << id;
    Finish(*app);
}

// The toolkit's request for a bar goes through the frame: the program's handlers make none of
// their own, so the framework's shape popups still come with their tear-off bars, and a bar
// nobody knows is left to the toolkit.
TEST_F(ClassicApp, BarRequestsReachTheFrameworksPopups)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->IsRibbonStyle());
    // The request the toolkit sends when it needs a bar. The frame answers 1 and fills in
    // pCommandBar if somebody made one.
    XTP_COMMANDBARS_CREATEBAR shapes;
    shapes.bPopup = TRUE;
    shapes.nID = 42215;
    shapes.lpcstrCaption = u"";
    ASSERT_EQ(frame->SendMessage(WM_XTP_CREATECOMMANDBAR, 0, LPARAM(&shapes)), 1);
    auto* popup = dynamic_cast<CXTPPopupBar*>(shapes.pCommandBar);
    ASSERT_NE(popup, nullptr);
    CString title;
    UINT tear = 0;
    int width = 0;
    // All three arguments are filled in by the call; the second is the id of the bar that appears
    // when the popup is torn off.
    EXPECT_TRUE(popup->IsTearOffPopup(title, tear, width));
    EXPECT_EQ(tear, 19007u);
    // The popup was made for the sender of the request, which here is the test, so the test has to
    // release it.
    popup->InternalRelease();
    XTP_COMMANDBARS_CREATEBAR unknown;
    unknown.bPopup = TRUE;
    unknown.nID = 57600;
    unknown.lpcstrCaption = u"";
    // An answer of 0 with the pointer still null tells the toolkit to build the bar itself; any
    // other combination would leave it with a bar that does not exist.
    EXPECT_EQ(frame->SendMessage(WM_XTP_CREATECOMMANDBAR, 0, LPARAM(&unknown)), 0);
    EXPECT_EQ(unknown.pCommandBar, nullptr);
    Finish(*app);
}

// The case commands are put into the menu only when it is about to open. The entry is therefore
// empty at first, and the message that announces the opening is sent by hand.
TEST_F(ClassicApp, AMenuHoldingChangeCaseOpensWithTheCaseCommands)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CXTPMenuBar* menu = frame->GetCommandBars()->GetMenuBar();
    ASSERT_NE(menu, nullptr);
    CXTPControl* item = menu->FindControl(xtpControlError, 42100, FALSE, TRUE);
    ASSERT_NE(item, nullptr);
    // The message below needs the popup that holds the entry, so it is reached through the entry's
    // parent and not by a position in the menu.
    auto* format = dynamic_cast<CXTPPopupBar*>(item->GetParent());
    ASSERT_NE(format, nullptr);
    EXPECT_TRUE(PopupIds(item).empty());
    frame->SendMessage(WM_XTP_INITCOMMANDSPOPUP, 0, reinterpret_cast<LPARAM>(format));
    // The entry found before the message is read again after it: it has to have become a popup
    // with the five case commands in this order.
    EXPECT_EQ(item->GetType(), xtpControlPopup);
    EXPECT_EQ(item->GetCaption(), u"Change Cas&e");
    EXPECT_EQ(PopupIds(item), (std::vector<int>{42101, 42102, 42103, 42104, 42105}));
    Finish(*app);
}

// Opens the same menu three times with chosen answers prepared in advance. The first time the
// command cannot be reached, the second time it is reached through the expand entry, and the third
// time directly, because its use has made it a regular entry.
TEST_F(ClassicApp, RareCommandsWaitBehindTheMenusExpandEntryUntilUsed)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    for (UINT id : IMP_commands_mainframe_oldbars::kHiddenUntilUsed)
        EXPECT_TRUE(bars->IsCommandHidden(id)) << id;
    for (UINT id : {57600u, 57601u, 42189u})
        EXPECT_FALSE(bars->IsCommandHidden(id)) << id;
    // The search finds the entry although it is hidden from the short menu; FALSE in the third
    // place means that visibility is not required.
    CXTPControl* close = bars->GetMenuBar()->FindControl(xtpControlError, 57602, FALSE, TRUE);
    ASSERT_NE(close, nullptr);
    auto* file = dynamic_cast<CXTPPopupBar*>(close->GetParent());
    ASSERT_NE(file, nullptr);
    TestPopupMenuChoose(57602);
    // With TPM_RETURNCMD the chosen id is returned instead of being sent as a command, so the
    // program does not really close its document here. A result of 0 means that nothing was
    // chosen.
    EXPECT_EQ(file->TrackPopup(TPM_RETURNCMD, 0, 0, frame), 0u) << "Close is out of the short menu";
    // Two choices are queued for one opening: the first expands the menu, the second is made in
    // the expanded one.
    TestPopupMenuChoose(XTP_ID_POPUPBAR_EXPAND);
    TestPopupMenuChoose(57602);
    EXPECT_EQ(file->TrackPopup(TPM_RETURNCMD, 0, 0, frame), 57602u);
    TestPopupMenuChoose(57602);
    EXPECT_EQ(file->TrackPopup(TPM_RETURNCMD, 0, 0, frame), 57602u) << "used once, it stays";
    HeadlessLogTakeForTesting();
    Finish(*app);
}

// Scripts one visit to the customize sheet: two key assignments, of which only the first can
// succeed, then a change of style, then the message about the restart. A second application object
// afterwards shows that the assigned key was stored.
TEST_F(ClassicApp, TheCustomizeSheetsKeysLastAndAStyleChangeWaitsForARestart)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CXTPShortcutManager* keys = frame->GetCommandBars()->GetShortcutManager();
    // The keyboard page lists the menus' commands by category; Tools leaves out its last two
    // (Customize and Options), so nothing is assigned to Options. Choosing the ribbon on the
    // options page waits for the next start, which the frame says.
    HeadlessScriptSetForTesting({
        {u"Customize", XTP_IDC_KEYBOARD_ASSIGN, {{XTP_IDC_KEYBOARD_CATEGORY, u"Slide Show"},
                                                 {XTP_IDC_KEYBOARD_COMMANDS, u"From Beginning"},
                                                 {XTP_IDC_KEYBOARD_NEWKEY, u"Ctrl+Shift+B"}}},
        {u"Customize", XTP_IDC_KEYBOARD_ASSIGN, {{XTP_IDC_KEYBOARD_CATEGORY, u"Tools"},
                                                 {XTP_IDC_KEYBOARD_COMMANDS, u"Options..."},
                                                 {XTP_IDC_KEYBOARD_NEWKEY, u"Ctrl+Shift+O"}}},
        {u"Customize", IDOK, {{XTP_ID_CUSTOMIZE_STYLE, u"1"}}},
        {u"next time you start", IDOK, {}},
    });
    frame->SendMessage(WM_COMMAND, 42189, 0);
    // Captures `keys` by reference, so after the second start the same lambda reads the new
    // program's table. Both Ctrl and Shift have to be set for a match, and 0 means that no command
    // has the key.
    auto commandOf = [&](WORD key) {
        for (const ACCEL& a : keys->GetAccels())
            if (a.key == key && (a.fVirt & (FCONTROL | FSHIFT)) == (FCONTROL | FSHIFT))
                return int(a.cmd);
        return 0;
    };
    EXPECT_EQ(commandOf('B'), 40202);
    EXPECT_NE(commandOf('O'), 42187); // Tools keeps Spelling only
    HeadlessAnswer unused;
    // Each scripted answer can be taken once. If one can still be taken here, the window it was
    // meant for did not ask for it.
    EXPECT_FALSE(HeadlessScriptTake(u"Customize", u"", &unused)) << "the sheet did not open";
    EXPECT_FALSE(HeadlessScriptTake(u"", u"next time you start", &unused)) << "no restart message";
    HeadlessScriptSetForTesting({});
    Finish(*app);
    app.reset(); // one application object at a time, as in the program

    // The shortcut the user assigned is there at the next classic start (shortcuts are kept per
    // style, so the ribbon chosen above is set back first).
    qvcore::WriteSettingDword(HKEY_CURRENT_USER, qvcore::kCommonKey, u"tbStyle", 12345);
    auto again = Start({});
    auto* next = dynamic_cast<CMainFrame*>(again->m_pMainWnd);
    ASSERT_NE(next, nullptr);
    // The earlier manager went away with the first application, so the pointer has to be renewed
    // before `commandOf` is called again.
    keys = next->GetCommandBars()->GetShortcutManager();
    EXPECT_EQ(commandOf('B'), 40202);
    Finish(*again);
}

// The quick-access row shows the standard commands' pictures alone.
TEST_F(RibbonStarted, TheQuickAccessRowShowsTheStandardCommandsIcons)
{
    CXTPControls* quick = m_ribbon->GetQuickAccessControls();
    CXTPImageManager* images = m_frame->GetCommandBars()->GetImageManager();
    for (int id : {57600, 57601, 57603, 57643, 57644, 57607}) {
        CXTPControl* c = quick->FindControl(id);
        ASSERT_NE(c, nullptr) << id;
        // A rectangle with an area shows that the control was really laid out in the row; being in
        // the list of controls alone would not prove that.
        EXPECT_FALSE(c->GetRect().IsRectEmpty()) << id;
        EXPECT_TRUE(c->IsCaptionHidden()) << id;
        EXPECT_NE(images->GetImage(UINT(id), 16), nullptr) << id;
    }
    Finish(*m_app);
}

// The customize command is the same one the classic bars use, but with the ribbon the sheet offers
// a quick-access page. The scripted answer adds New Slide there, and its id must then be in the
// quick-access row.
TEST_F(RibbonStarted, CustomizeOpensTheQuickAccessSheetAndCustomAnimationTheTaskPanes)
{
    // The ribbon's icon set gives its commands their pictures, small and large.
    CXTPImageManager* images = m_frame->GetCommandBars()->GetImageManager();
    EXPECT_NE(images->GetImage(57637, 32), nullptr);
    EXPECT_NE(images->GetImage(42007, 16), nullptr);
    HeadlessScriptSetForTesting({{u"Customize", XTP_IDC_QUICKACCESS_ADD, {{XTP_IDC_QUICKACCESS_CATEGORY, u"Insert"},
                                                                         {XTP_IDC_QUICKACCESS_COMMANDS, u"New Slide"}}},
                                 {u"Customize", IDOK, {}}});
    m_frame->SendMessage(WM_COMMAND, 42189, 0);
    // Fetched from the frame again after the sheet has closed, so the check does not rest on the
    // pointer taken at the start.
    m_ribbon = static_cast<CXTPRibbonBar*>(m_frame->GetRibbonBar());
    EXPECT_NE(m_ribbon->GetQuickAccessControls()->FindControl(17294), nullptr);
    HeadlessScriptSetForTesting({});

    if (auto* manager = dynamic_cast<COrvantaPanesManager*>(m_frame->GetPanesManager())) {
        // Closed first, so the command has to open the area for the check to pass. Without a pane
        // manager this part is left out and the rest of the test still counts.
        manager->showPanes(FALSE);
        m_frame->SendMessage(WM_COMMAND, 40365, 0);
        EXPECT_FALSE(manager->isPaneClosed());
    }
    Finish(*m_app);
}

#include "support/qvspell/Languages.h"
#include "support/qvspell/Speller.h"

// Looks at three places that have to agree: the settings object, the stored profile and the
// speller. A change sent to the frame as a message must arrive in the latter two.
TEST_F(RibbonApp, TheSpellingOptionsReachTheSpellerAsTheyLoadAndChange)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CPGlobalSettings& settings = CPGlobalSettings::Instance();
    CSpeller* speller = app->GetSpeller();
    ASSERT_NE(speller, nullptr);
    // Kept because the language is changed below and has to be set back at the end.
    const int started = settings.language;
    // A fresh profile: the default language and dictionary, written back while loading.
    EXPECT_EQ(started, int(GetDefaultLang()));
    EXPECT_EQ(int(app->GetProfileInt(u"Options", u"Language", -1)), started);
    EXPECT_EQ(int(app->GetProfileInt(u"Options", u"Use Only Main Dictionary", -1)), 0);
    const CString dictionary = app->GetProfileString(u"Options", u"User Dictionary", u"");
    // Only the last nine characters are compared, the backslash and "USER.LEX", since the folder
    // before them depends on where the test runs.
    EXPECT_EQ(dictionary.Right(9), CString(u"\\USER.LEX"));
    EXPECT_EQ(CString(settings.userDictionary.c_str()), dictionary);

    // Message 2048 makes a language the speller's primary one and stores it.
    const int other = started == 2 ? 3 : 2;
    // The language is passed by address, and a sent message returns only after it has been
    // handled, so the local variable lives long enough. It is 3 when the start language is 2 and
    // otherwise 2, so it differs from the start language in either case.
    EXPECT_EQ(frame->SendMessage(CMainFrame::kSetSpellLanguage, 0, reinterpret_cast<LPARAM>(&other)), 1);
    EXPECT_EQ(int(speller->getSpellLanguage()), other);
    EXPECT_EQ(int(app->GetProfileInt(u"Options", u"Language", -1)), other);
    // The settings object is one for the whole process and outlives this application, so the
    // language is set back for the tests that come after.
    settings.SetLanguage(started);
    Finish(*app);
}

// Sends the same command three times, since it works as a switch: the first starts a check, the
// second ends it, and the third starts it again so that the document can be closed while the
// speller still has its words.
TEST_F(RibbonApp, ToolsSpellingChecksTheSlidesWordsInTheSpellPane)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CSpeller* speller = app->GetSpeller();
    ASSERT_NE(speller, nullptr);
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    CPSlide* slide = doc->GetSelection()->GetCurrentSlide();
    ASSERT_NE(slide, nullptr);
    CPRectF box{50, 50, 300, 100};
    CPSlideObject* words = slide->NewObject(202, &box);
    ASSERT_TRUE(words && words->GetText());
    words->GetText()->StoreText(u"Teh qiuck");
    // The selection is emptied first, so the single selected object found later was selected by
    // the spelling check.
    doc->GetSelection()->DeselectObjects(0xF0000000);
    auto* manager = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager());
    if (manager)
        manager->showPanes(FALSE);

    // Tools > Spelling: the spell pane comes up and the check stops at the first unknown word,
    // whose text box it selects.
    frame->SendMessage(WM_COMMAND, 42055, 0);
    // The pane is checked only where the frame has one; the check of the words itself does not
    // depend on it.
    if (manager && frame->SpellPane()) {
        EXPECT_FALSE(manager->isPaneClosed());
        EXPECT_EQ(manager->getActivePane(), frame->SpellPane());
    }
    ASSERT_NE(dynamic_cast<CPSpellTextProvider*>(speller->getTextProvider()), nullptr);
    EXPECT_TRUE(speller->isInSpell());
    // The count is asserted before the first entry is taken, as an empty selection has none.
    ASSERT_EQ(doc->GetSelection()->GetObjectCount(), 1);
    EXPECT_EQ(doc->GetSelection()->Objects().front(), words);
    // Again: the check ends.
    frame->SendMessage(WM_COMMAND, 42055, 0);
    EXPECT_FALSE(speller->isInSpell());
    // Closing the presentation takes its words from the speller.
    frame->SendMessage(WM_COMMAND, 42055, 0);
    app->CloseAllDocuments(TRUE);
    // The provider reads the document's text, so it must not stay with the speller after the
    // document is gone; a null pointer shows that it was taken away.
    EXPECT_EQ(speller->getTextProvider(), nullptr);
    Finish(*app);
}

namespace {

// The selected text's character format as the frame's query answers it.
CHARFORMAT2W QueryText(CMainFrame* frame, DWORD mask, LRESULT* answered = nullptr)
{
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    // The mask goes in as the question and comes back as the answer: an attribute that is not the
    // same throughout the selection has its bit removed. Callers therefore have to look at dwMask
    // before they rely on a value.
    cf.dwMask = mask;
    const LRESULT result = msoxie::QueryCharFormat(frame, cf);
    if (answered)
        *answered = result;
    return cf;
}

// Sends an update query with no control attached. It is used for its side effect: the text
// commands take up the format of the current selection during the query, and the command sent next
// works from that.
void UpdateCommand(CMainFrame* frame, UINT id)
{
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(frame, TRUE);
}

// Makes a text object 250 wide and 50 high, so tops of 50 and 150 give two boxes that do not
// overlap. The result may be null or have no text, which the caller has to check.
CPSlideObject* NewTextBox(CPSlide* slide, float top, const char16_t* text)
{
    const CPRectF box{50, top, 300, top + 50};
    CPSlideObject* object = slide->NewObject(202, &box);
    if (object && object->GetText())
        object->GetText()->ChangeText(text);
    return object;
}

} // namespace

// Scripts the font dialog with three weights in turn and reads the outcome through the frame's
// format query. The fields of an answer are given as number and text.
TEST_F(RibbonApp, TheFontDialogAppliesItsFontToTheSelectedText)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    CPSlideObject* text = NewTextBox(doc->GetSelection()->GetCurrentSlide(), 50, u"hello world");
    ASSERT_TRUE(text && text->GetText());
    doc->GetSelection()->SelectObject(text, 0xF0000004);

    // Only weight 700 is bold; the other choices are applied as the dialog gives them.
    struct Case {
        const char16_t* weight;
        bool bold;
    };
    // The bold case comes first, so the two that follow also show that an earlier bold is taken
    // off again.
    for (Case c : {Case{u"700", true}, Case{u"600", false}, Case{u"750", false}}) {
        SCOPED_TRACE(std::string(c.weight, c.weight + 3));
        UpdateCommand(frame, IMP_commands_text::kCmdBold); // the held format
        HeadlessScriptSetForTesting(
            {{u"Font", IDOK, {{1, u"Arial"}, {2, u"240"}, {3, c.weight}, {4, u"1"}, {5, u"0"}, {7, u"255"}}}});
        frame->SendMessage(WM_COMMAND, IMP_commands_text::kCmdFontDialog, 0);
        // The size was given as 240 and comes back as 480, because the dialog's text counts tenths
        // of a point and yHeight counts twips: 24 points times 20.
        const CHARFORMAT2W cf = QueryText(frame, CFM_SIZE | CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR);
        EXPECT_EQ(cf.yHeight, 480) << "24 points in twips";
        EXPECT_EQ(std::u16string(cf.szFaceName), u"Arial");
        EXPECT_EQ((cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD), c.bold);
        EXPECT_TRUE((cf.dwMask & CFM_ITALIC) && (cf.dwEffects & CFE_ITALIC));
        EXPECT_FALSE(cf.dwEffects & CFE_UNDERLINE);
        // 255 is 0x0000FF, which is pure red in a COLORREF, where red is the lowest byte. The mask
        // leaves out the top byte, which is not part of the colour.
        EXPECT_EQ(cf.crTextColor & 0xFFFFFF, 0x0000FFu);
    }
    // The dialog starts from the text's own font; cancelling it changes nothing.
    UpdateCommand(frame, IMP_commands_text::kCmdBold);
    HeadlessScriptSetForTesting({{u"Font", IDCANCEL, {}}});
    frame->SendMessage(WM_COMMAND, IMP_commands_text::kCmdFontDialog, 0);
    EXPECT_EQ(QueryText(frame, CFM_SIZE).yHeight, 480);
    Finish(*app);
}

// Uses the formatting bar's two font boxes, so it needs no ribbon. `enter` types and sends the
// box's notification, and `shown` runs an update before reading, so it gives what the program
// writes into the box and not the text typed last.
TEST_F(RibbonApp, TheFontBoxesShowAndSetTheSelectedTextsFaceAndSize)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CXTPMiniToolBar* mini = CMainFrame::FindMiniBar(frame);
    ASSERT_NE(mini, nullptr);
    auto* name = dynamic_cast<CXTPControlComboBox*>(mini->GetControls()->FindControl(IMP_commands_text::kFontNameBox));
    auto* size = dynamic_cast<CXTPControlComboBox*>(mini->GetControls()->FindControl(IMP_commands_text::kFontSizeBox));
    ASSERT_TRUE(name && size);
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    CPSelection* selection = doc->GetSelection();
    auto enter = [&](CXTPControlComboBox* box, const char16_t* typed) {
        box->SetEditText(typed);
        NMXTPCONTROL notify{};
        notify.hdr.idFrom = UINT_PTR(box->GetID());
        notify.hdr.code = CBN_XTP_EXECUTE;
        notify.pControl = box;
        LRESULT result = 0;
        AFX_NOTIFY info{&result, &notify.hdr};
        frame->OnCmdMsg(UINT(box->GetID()), MAKELONG(CBN_XTP_EXECUTE, WM_NOTIFY), &info, nullptr);
        // Zero means that the handler did not accept the text, which the checks on "big" rely on.
        return result;
    };
    auto shown = [&](CXTPControlComboBox* box) {
        qvtool::UpdateControl(box, frame, TRUE);
        return std::u16string(box->GetEditText().GetString());
    };

    // No text selected: the boxes are off and empty.
    selection->SelectObject(nullptr, 0);
    // Some text is put in beforehand, so the empty box afterwards shows that the update cleared
    // it.
    name->SetEditText(u"stale");
    EXPECT_EQ(shown(name), u"");
    EXPECT_FALSE(name->GetEnabled());
    EXPECT_EQ(shown(size), u"");
    EXPECT_FALSE(size->GetEnabled());

    CPSlideObject* text = NewTextBox(selection->GetCurrentSlide(), 50, u"hello world");
    ASSERT_TRUE(text && text->GetText());
    selection->SelectObject(text, 0xF0000004);
    EXPECT_FALSE(shown(name).empty()) << "the style's face";
    EXPECT_TRUE(name->GetEnabled());
    EXPECT_FALSE(shown(size).empty());

    // A face and a size entered in the boxes; a text that is no size changes nothing.
    EXPECT_NE(enter(name, u"Courier New"), 0);
    EXPECT_EQ(std::u16string(QueryText(frame, CFM_FACE).szFaceName), u"Courier New");
    EXPECT_EQ(shown(name), u"Courier New");
    EXPECT_NE(enter(size, u"20"), 0);
    // 20 points are 400 twips. The refused text after it must leave this size alone, and the next
    // update writes "20" over the typed text.
    EXPECT_EQ(QueryText(frame, CFM_SIZE).yHeight, 400);
    EXPECT_EQ(enter(size, u"big"), 0);
    EXPECT_EQ(shown(size), u"20");
    // Spaces around the number are accepted, and the update then shows the plain number.
    EXPECT_EQ(enter(size, u" 12 "), 1);
    EXPECT_EQ(shown(size), u"12");

    // The boxes' own records: a format to apply, and the face and size asked for.
    IMP_commands_text::BoxFormatNotify apply{};
    apply.format.cbSize = sizeof apply.format;
    apply.format.dwMask = CFM_SIZE;
    apply.format.yHeight = 560;
    LRESULT result = 0;
    AFX_NOTIFY applyInfo{&result, &apply.hdr};
    frame->OnCmdMsg(IMP_commands_text::kFontSizeBox, MAKELONG(IMP_commands_text::kBoxApplyFormat, WM_NOTIFY), &applyInfo,
                    nullptr);
    EXPECT_NE(result, 0);
    EXPECT_EQ(QueryText(frame, CFM_SIZE).yHeight, 560);
    EXPECT_EQ(std::u16string(QueryText(frame, CFM_FACE).szFaceName), u"Courier New") << "the face was not in the mask";
    // The same kind of record in the other direction: it goes out empty, and the handler fills in
    // the face and size of the selected text.
    IMP_commands_text::BoxFormatNotify asked{};
    result = 0;
    AFX_NOTIFY askInfo{&result, &asked.hdr};
    frame->OnCmdMsg(IMP_commands_text::kFontNameBox, MAKELONG(IMP_commands_text::kBoxQueryFormat, WM_NOTIFY), &askInfo,
                    nullptr);
    EXPECT_NE(result, 0);
    EXPECT_EQ(asked.format.yHeight, 560);
    EXPECT_EQ(std::u16string(asked.format.szFaceName), u"Courier New");
    Finish(*app);
}

// Builds selections whose texts agree in some attributes and differ in others, and checks that the
// query reports only the shared ones. It ends with a mixture inside a single text, which has to be
// treated the same way.
TEST_F(RibbonApp, SeveralSelectedTextsAnswerTheFormatTheyShare)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    POSITION pos = app->GetPTemplate()->GetFirstDocPosition();
    auto* doc = dynamic_cast<CPDoc*>(app->GetPTemplate()->GetNextDoc(pos));
    ASSERT_NE(doc, nullptr);
    CPSelection* selection = doc->GetSelection();
    CPSlideObject* first = NewTextBox(selection->GetCurrentSlide(), 50, u"first text");
    CPSlideObject* second = NewTextBox(selection->GetCurrentSlide(), 150, u"second text");
    ASSERT_TRUE(first && second);
    // The second text bold through the command, then both selected.
    selection->SelectObject(second, 0xF0000004);
    // Bold is a switch that works from the format last taken up, so the query has to run between
    // the selection and the command.
    UpdateCommand(frame, IMP_commands_text::kCmdBold);
    frame->SendMessage(WM_COMMAND, IMP_commands_text::kCmdBold, 0);
    selection->SelectObject(first, 0xF0000004);
    // The selection before replaced what was selected, while this one adds to it; the count below
    // confirms that both texts are in.
    selection->SelectObject(second, 1);
    ASSERT_EQ(selection->Objects().size(), 2u);
    LRESULT answered = 0;
    CHARFORMAT2W cf = QueryText(frame, CFM_BOLD | CFM_SIZE | CFM_FACE, &answered);
    EXPECT_NE(answered, 0);
    EXPECT_FALSE(cf.dwMask & CFM_BOLD) << "bold in one text only";
    EXPECT_TRUE(cf.dwMask & CFM_SIZE) << "both show the style's size";
    EXPECT_TRUE(cf.dwMask & CFM_FACE);
    // Different faces leave the name box empty; the same face shows.
    selection->SelectObject(first, 0xF0000004);
    CXTPMiniToolBar* mini = CMainFrame::FindMiniBar(frame);
    ASSERT_NE(mini, nullptr);
    auto* name = dynamic_cast<CXTPControlComboBox*>(mini->GetControls()->FindControl(IMP_commands_text::kFontNameBox));
    ASSERT_NE(name, nullptr);
    name->SetEditText(u"Courier New");
    NMXTPCONTROL notify{};
    notify.hdr.code = CBN_XTP_EXECUTE;
    notify.pControl = name;
    LRESULT result = 0;
    AFX_NOTIFY info{&result, &notify.hdr};
    frame->OnCmdMsg(IMP_commands_text::kFontNameBox, MAKELONG(CBN_XTP_EXECUTE, WM_NOTIFY), &info, nullptr);
    // Only the first text was selected when the face was entered, so with the second one added the
    // two faces differ. The name box then has to be empty but still enabled, since a face can be
    // chosen for both.
    selection->SelectObject(second, 1);
    qvtool::UpdateControl(name, frame, TRUE);
    EXPECT_EQ(std::u16string(name->GetEditText().GetString()), u"");
    EXPECT_TRUE(name->GetEnabled());

    // The bold button shows unchecked for the mixed selection, and pressing it makes both bold.
    CCmdUI ui;
    ui.m_nID = IMP_commands_text::kCmdBold;
    // Makes the command take up the mixed state. Since that counts as not bold, the press sets
    // bold on both texts; it does not take it off the one that has it.
    ui.DoUpdate(frame, TRUE);
    frame->SendMessage(WM_COMMAND, IMP_commands_text::kCmdBold, 0);
    cf = QueryText(frame, CFM_BOLD);
    EXPECT_TRUE((cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD));

    // Within one text: a word in bold makes the text's bold mixed.
    CPCharFormat plain;
    // The mask names the attributes to change and `style` gives their values. With the bit only in
    // the mask, bold is removed from the whole text; `strong` has it in both places and sets bold.
    plain.styleMask = kStyleBold;
    first->GetText()->ApplyCharFormat(0, first->GetText()->Length(), plain, true);
    CPCharFormat strong;
    strong.styleMask = kStyleBold;
    strong.style = kStyleBold;
    // Covers the word "first" of "first text", which leaves the remainder not bold and so makes
    // the attribute mixed.
    first->GetText()->ApplyCharFormat(0, 5, strong, true);
    selection->SelectObject(first, 0xF0000004);
    EXPECT_FALSE(QueryText(frame, CFM_BOLD).dwMask & CFM_BOLD);
    Finish(*app);
}

namespace {
// A task pane of the given caption that does nothing.
class NamedPane : public COrvantaPaneBase {
public:
    void notify(CXTPMDIFrameWnd*, int, void*) override {}
    void onActivate() override {}
    void onDeactivate() override {}
};
} // namespace

// The command looks for its pane by caption. The first half runs without such a pane and the
// second half after one has been added, with the area closed before each command so that its
// opening can be seen.
TEST_F(RibbonApp, TheGrammarCommandShowsThePaneNamedGrammar)
{
    auto app = Start({});
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* manager = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager());
    if (!manager) {
        Finish(*app);
        GTEST_SKIP() << "no task-pane area";
    }
    // Without a grammar pane the command opens the area and leaves the pane shown.
    manager->activatePane(frame->SpellPane());
    manager->showPanes(FALSE);
    frame->SendMessage(WM_COMMAND, IMP_commands_document::kCmdGrammar, 0);
    EXPECT_FALSE(manager->isPaneClosed());
    EXPECT_EQ(manager->getActivePane(), frame->SpellPane());
    // A pane named "Grammar" becomes the active one.
    auto* pane = new NamedPane;
    // The window text given here is the name the command searches for. The pane has to exist as a
    // window before it is handed to the manager, so creating it is asserted first.
    ASSERT_TRUE(pane->CreateEx(0, AfxRegisterWndClass(0), u"Grammar", WS_CHILD, CRect(0, 0, 10, 10), frame, 125));
    ASSERT_TRUE(manager->addPane(pane));
    manager->showPanes(FALSE);
    frame->SendMessage(WM_COMMAND, IMP_commands_document::kCmdGrammar, 0);
    EXPECT_FALSE(manager->isPaneClosed());
    EXPECT_EQ(manager->getActivePane(), pane);
    Finish(*app);
}
