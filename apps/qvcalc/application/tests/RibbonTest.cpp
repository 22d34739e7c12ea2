// The spreadsheet's ribbon, started in process: its resources as stored (UTF-16 with a
// byte-order mark, well-formed for xmllint) and as read into the ribbon model, the built tabs
// with the frame's adjustments and the zoom box, and the ribbon's command handlers. Apart from
// the program's other tests, whose headers clash with the toolkit's ribbon names.
#include "apps/qvcalc/application/SApp.h"
#include "apps/qvcalc/datadlg/SheetDialogs.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/ControlPopupIcon.h"
#include "apps/qvcalc/frame/Galleries.h"
#include "apps/qvcalc/frame/RibbonHandlers.h"
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/SSplitterWnd.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/frame/ZoomComboBox.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/SMultiDocTemplate.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/Edit.h"
#include "apps/qvcalc/views/RangeNameCombo.h"
#include "apps/qvcalc/views/SView.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/ribbon/CustomizeCategories.h"
#include "libs/qvcore/ribbon/RibbonDefs.h"
#include "platform/mfcui/Menu.h"
#include "support/qvtool/images/ImageManager.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/AppMain.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlCustom.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvtool/ribbon/RibbonBar.h"
#include "support/qvtool/keys/ShortcutManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

// The order matters: the resources and the built ribbon are both compared with this list position
// by position, and the model test also reaches tabs by literal index. Entry 5 is 37269 (Tools), 7
// is 37279 (PivotTable) and 8 is 37277 (Chart), so an id inserted in the middle shifts those
// indexes and the caption list as well.
constexpr UINT kTabIds[] = {40268, 40269, 37262, 37264, 37266, 37269, 40273, 37279, 37277};

// The XML reader's class, registered as installed; false when it is not built.
bool RegisterXmlReader()
{
    // A library that does not load, an export that is not found and a registration that fails all
    // end in false, which SetUp turns into a skip. The handle is not freed here, so the library
    // stays loaded after the class is registered.
    HMODULE reader = ::LoadLibraryW(u"msxml6");
    auto reg = reader ? reinterpret_cast<HRESULT (*)()>(::GetProcAddress(reader, "DllRegisterServer")) : nullptr;
    return reg && SUCCEEDED(reg());
}

// Gives each test a private folder, a registered XML reader and a way to run the whole program in
// this process. Start hands out a program that Finish ends in the normal course; when an assertion
// leaves the test early, the deleter of App does the same work.
class RibbonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Paired with CoUninitialize in TearDown. GoogleTest runs TearDown after a skipped SetUp
        // too, so the pair stays balanced when the reader is not built.
        CoInitialize(nullptr);
        // The folders are redirected before the reader registers and before a program starts, so
        // what either stores under XDG_DATA_HOME lands in the test's own folder.
        Point("XDG_DATA_HOME", m_config.file("data"));
        // The XDG specification wants the runtime folder open to its owner alone, which is why its
        // mode is set to 0700 once Point has created it.
        Point("XDG_RUNTIME_DIR", m_config.file("run"));
        ::chmod(m_config.file("run").c_str(), 0700);
        // GTEST_SKIP returns from this function only. A derived SetUp that calls this one has to
        // ask IsSkipped before it goes on.
        if (!RegisterXmlReader())
            GTEST_SKIP() << "the XML reader is not built";
    }
    void TearDown() override
    {
        // The arguments and the string loader belong to the process, not to the fixture. Resetting
        // them here covers a test that installed its own loader and then left through a failed
        // assertion before putting it back.
        qvmfc::SetCommandLineArgs({});
        qvmfc::SetStringLoader(nullptr);
        // An empty saved text stands for a variable that was not set, so one that was set to
        // nothing comes back unset. Values are restored in the order they were saved, so a name
        // should be pointed once per test: a second Point would save the redirected folder and
        // restore that last.
        for (const auto& [name, old] : m_saved)
            old.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), old.c_str(), 1);
        CoUninitialize();
    }
    void Point(const char* name, const std::string& folder)
    {
        // The old value is copied into a string before setenv runs, because the pointer getenv
        // returns may become invalid once the variable changes.
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? old : "");
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    // A program the test left running (a failed assertion) is ended before its application
    // object goes, so that its frame and the macro editor's template do not outlive it.
    struct EndIfRunning {
        // Erase returns the number of elements removed. It is 1 for a program still running, which
        // is then ended, and 0 after Finish, when the object is just deleted; End therefore does
        // not run twice for one program.
        void operator()(CSApp* app) const
        {
            if (app && Running().erase(app))
                End(*app);
            delete app;
        }
    };
    using App = std::unique_ptr<CSApp, EndIfRunning>;

    // Empties the command line, so that the program starts with no arguments, and enters the
    // application as running before InitInstance, so that the deleter ends it however far it got.
    // The result of InitInstance is not looked at; the tests ask for the main frame instead and
    // stop when it is null.
    App Start()
    {
        qvmfc::SetCommandLineArgs({});
        App app(new CSApp);
        Running().insert(app.get());
        app->InitInstance();
        return app;
    }
    // Static because the deleter is a separate object with no fixture at hand. The entry in this
    // set is the one record of whether End is still due for an application.
    static std::set<CSApp*>& Running()
    {
        static std::set<CSApp*> running;
        return running;
    }
    // The entry is erased before the program is ended, so the deleter that runs later finds
    // nothing to end. The application object itself stays with its App owner.
    void Finish(CSApp& app)
    {
        Running().erase(&app);
        End(app);
    }
    static void End(CSApp& app)
    {
        // The order is fixed: documents close while the main window still exists, then the window
        // goes, then ExitInstance runs.
        app.CloseAllDocuments(TRUE);
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        // An MFC frame window deletes itself when it is destroyed, so the pointer is cleared
        // before ExitInstance could follow it.
        app.m_pMainWnd = nullptr;
        app.ExitInstance();
        // Messages left in the thread's queue are removed without being dispatched. The next
        // program started in this process would otherwise receive messages meant for windows that
        // are gone.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    static CXTPRibbonBar* Ribbon(CSMainFrame* frame)
    {
        // The cast rests on IsRibbonStyle being asked first. The result is null for a missing
        // frame and for the classic bars alike, and callers use that to skip or to leave out their
        // ribbon checks.
        return frame && frame->IsRibbonStyle() ? static_cast<CXTPRibbonBar*>(frame->GetRibbonBar()) : nullptr;
    }

    // The base fixture owns the folder, so it outlives the m_app member of a derived fixture,
    // which is destroyed earlier.
    TempConfigDir m_config;
    // Name and former value of each redirected variable, filled by Point and read back by
    // TearDown.
    std::vector<std::pair<std::string, std::string>> m_saved;
};

// A test that needs the program with its ribbon: started before the test and finished after it,
// skipped where the classic bars are chosen.
class RibbonStarted : public RibbonTest {
protected:
    // The base part may already have skipped the test; its return does not leave this function,
    // hence the question before Start. An assertion that fails here keeps the test's body from
    // running, while TearDown still ends the program.
    void SetUp() override
    {
        RibbonTest::SetUp();
        if (IsSkipped())
            return;
        m_app = Start();
        m_frame = GetSMainFrame();
        ASSERT_NE(m_frame, nullptr);
        m_ribbon = Ribbon(m_frame);
        if (!m_ribbon)
            GTEST_SKIP() << "the classic bars are chosen";
    }
    void TearDown() override
    {
        // Null when the base SetUp skipped. The program is finished before the base part runs,
        // because that part resets the string loader, restores the environment and closes COM.
        if (m_app)
            Finish(*m_app);
        RibbonTest::TearDown();
    }

    // TearDown ends the program, and the object is deleted with the fixture. The two pointers
    // below are borrowed from the running program and are not released here.
    App m_app;
    CSMainFrame* m_frame = nullptr;
    CXTPRibbonBar* m_ribbon = nullptr;
};

// The stored bytes of one of the program's XML resources; empty when it is missing.
std::string ResourceBytes(UINT id)
{
    // Each call depends on the one before, so a null at any stage runs through to an empty string.
    // The length comes from SizeofResource rather than from a terminator, since UTF-16 text holds
    // zero bytes in the middle. Loaded resource data belongs to the module and is not freed.
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(id), u"XML");
    HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    return bytes ? std::string(static_cast<const char*>(bytes), ::SizeofResource(module, resource)) : std::string();
}

TEST_F(RibbonTest, TheResourcesAreUtf16WithAByteOrderMarkAndWellFormed)
{
    const bool lint = std::filesystem::exists("/usr/bin/xmllint");
    // Walks from the first ribbon resource through the icons resource, so the ids in between have
    // to be consecutive. A gap gives an empty string and stops the test with the id that is
    // missing.
    for (UINT id = CSMainFrame::FirstRibbonResource; id <= CSMainFrame::RibbonIconsResource; ++id) {
        const std::string bytes = ResourceBytes(id);
        ASSERT_GE(bytes.size(), 2u) << id;
        // FF FE is the byte-order mark U+FEFF written low byte first, that is UTF-16
        // little-endian.
        EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE")) << id;
        if (!lint)
            continue;
        const std::string path = m_config.file("r" + std::to_string(id) + ".xml");
        // The stream is a temporary that is destroyed at the end of this statement. That closes
        // and flushes the file before xmllint opens it on the next line.
        std::ofstream(path, std::ios::binary) << bytes;
        EXPECT_EQ(std::system(("/usr/bin/xmllint --noout " + path + " 2>/dev/null").c_str()), 0) << id;
    }
}

TEST_F(RibbonTest, TheResourcesReadIntoTheModelAsDeclared)
{
    // One model takes all the resources, each import adding its tabs to those already read. The
    // total is therefore compared after the loop, and the order of the tabs follows the order of
    // the resource ids.
    Ribbons model;
    for (UINT id = CSMainFrame::FirstRibbonResource; id <= CSMainFrame::LastRibbonResource; ++id)
        model.xmlimport(id);
    // Fatal on purpose, as the loop and the literal indexes further down would read past the end
    // of a shorter list.
    ASSERT_EQ(model.tabs.size(), std::size(kTabIds));
    for (size_t i = 0; i < std::size(kTabIds); ++i)
        EXPECT_EQ(model.tabs[i].cmdId, int(kTabIds[i])) << i;

    // Groups and controls are reached by position here: group 0 begins with the paste button,
    // group 1 holds the font controls with the name box first and the size box second. Moving any
    // of them in the resource means changing these indexes.
    const RibbonTabDef& home = model.tabs[0];
    ASSERT_EQ(home.groups.size(), 7u);
    const RibbonGroupDef& font = home.groups[1];
    EXPECT_EQ(font.cmdId, 37257);
    EXPECT_TRUE(font.optionButton && font.groupControls);
    EXPECT_EQ(font.optionId, 37294);
    EXPECT_EQ(font.optionIds, u"ID_S_GROUP_FONT_OPTION");
    EXPECT_EQ(font.icon16, 41114);
    ASSERT_GE(font.controls.size(), 2u);
    EXPECT_TRUE(font.controls[0].fontName);
    EXPECT_TRUE(font.controls[1].fontSize);
    EXPECT_EQ(font.controls[1].width, 50);
    const RibbonControlDef& paste = home.groups[0].controls[0];
    EXPECT_EQ(paste.type, 4);
    EXPECT_EQ(paste.menu, 37404);
    EXPECT_EQ(paste.menus, u"ID_S_RIBBONS_PASTE");
    EXPECT_EQ(paste.icon16, 57637);
    EXPECT_EQ(paste.icon32, 42002);
    // The control is found by its id because its place in the group is not part of what is tested.
    // Without the flag, a resource lacking 42120 would pass, since the expectation inside the loop
    // would simply not run.
    bool fill = false;
    for (const RibbonControlDef& c : font.controls)
        if (c.cmdId == 42120) {
            fill = true;
            EXPECT_TRUE(c.colorPopup && c.noCreateColorPopupBar && c.group);
        }
    EXPECT_TRUE(fill);

    // The contextual tabs carry their captions and colours; 10015 stands twice in one group.
    const RibbonTabDef& pivot = model.tabs[7];
    EXPECT_EQ(pivot.contextCaption, u"PivotTable");
    EXPECT_EQ(pivot.contextColor, 3);
    EXPECT_EQ(model.tabs[8].contextColor, 7);
    ASSERT_FALSE(pivot.groups.empty());
    // Counted rather than looked up, because a lookup stops at the first match and would not
    // notice that the second one was lost. The built ribbon is held to the same count of two.
    int names = 0;
    for (const RibbonControlDef& c : pivot.groups[0].controls)
        names += c.cmdId == 10015;
    EXPECT_EQ(names, 2);
    // Six groups in the model against five in the running frame: the frame leaves out group 38748
    // while building, so the two numbers differ by design and should not be brought into line.
    EXPECT_EQ(model.tabs[5].groups.size(), 6u) << "the Tools tab as declared, forms included";

    Icons icons;
    ASSERT_TRUE(icons.xmlimport(CSMainFrame::RibbonIconsResource));
    ASSERT_EQ(icons.icons.size(), 213u);
    EXPECT_EQ(icons.icons.front().cmdId, 37166);
    // Both start at -1 so that a row that is not found fails the assertion below, before the value
    // is cast to an unsigned index.
    int pivotTable = -1, unnamed = -1;
    for (size_t i = 0; i < icons.icons.size(); ++i) {
        if (icons.icons[i].cmdId == 0)
            pivotTable = int(i);
        if (icons.icons[i].cmdId == 35011)
            unnamed = int(i);
    }
    ASSERT_GE(pivotTable, 0);
    // This row is found by the number 0 while its text name is present, so the name and the number
    // are read independently. A reader that trimmed attribute values would fail here.
    EXPECT_EQ(icons.icons[size_t(pivotTable)].cmdIds, u"ID_S_DATA_PIVOTTABLE ") << "the trailing blank is kept";
    EXPECT_EQ(icons.icons[size_t(pivotTable)].icon16, 37297);
    ASSERT_GE(unnamed, 0);
    // Has tells an attribute that is absent from one that is present but empty; comparing the text
    // with an empty string could not.
    EXPECT_FALSE(icons.icons[size_t(unnamed)].Has(IconDef::aCmdIds));
    // The last rows, written with closing tags, read as the others.
    EXPECT_EQ(icons.icons.back().cmdId, 37015);
    EXPECT_EQ(icons.icons.back().icon32, 42077);
    EXPECT_FALSE(icons.icons.back().Has(IconDef::aIcon16));
}

TEST_F(RibbonStarted, TheFrameBuildsTheTabsInOrderWithItsAdjustments)
{
    // At least nine, not exactly nine: the positions of the declared tabs are pinned, and tabs
    // that follow them are allowed.
    ASSERT_GE(m_ribbon->GetTabCount(), int(std::size(kTabIds)));
    for (int i = 0; i < int(std::size(kTabIds)); ++i)
        EXPECT_EQ(m_ribbon->GetTab(i)->GetID(), int(kTabIds[i])) << i;

    CXTPRibbonTab* tools = m_ribbon->FindTab(37269);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetGroupCount(), 5);
    EXPECT_EQ(tools->FindGroup(38748), nullptr) << "no forms group";

    // The zoom box stands between zoom in and zoom out.
    CXTPRibbonGroup* zoom = m_ribbon->FindGroup(40294);
    ASSERT_NE(zoom, nullptr);
    ASSERT_EQ(zoom->GetCount(), 3);
    EXPECT_EQ(zoom->GetAt(0)->GetID(), 42005);
    // The cast proves that the frame put its own zoom box class into the group. An ordinary combo
    // box with the same id would give null.
    auto* box = dynamic_cast<CSZoomComboBox*>(zoom->GetAt(1));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetID(), 40016);
    EXPECT_EQ(box->GetDropDownWidth(), 60);
    // The box in the ribbon has this style off, whereas the one CreateFrameControl makes for a
    // tool bar has it on, as the galleries test expects.
    EXPECT_FALSE(box->GetDropDownListStyle());
    EXPECT_EQ(zoom->GetAt(2)->GetID(), 42006);
    // Compares addresses: the frame must find this very box, not a second one made elsewhere.
    EXPECT_EQ(m_frame->FindZoomBox(), box);

    CXTPRibbonGroup* pivot = m_ribbon->FindGroup(37457);
    ASSERT_NE(pivot, nullptr);
    int names = 0;
    for (int i = 0; i < pivot->GetCount(); ++i)
        names += pivot->GetAt(i)->GetID() == 10015;
    EXPECT_EQ(names, 2);

    CXTPControl* fill = m_ribbon->FindControl(42120);
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(fill->GetCommandBar(), nullptr) << "the fill colour's popup";
    // The popup contains a control with the same id as the button that opens it, so a search by id
    // alone does not say which of the two was found.
    EXPECT_NE(fill->GetCommandBar()->GetControls()->FindControl(42120), nullptr);
    // Four is the number of handlers CreateRibbonCommandHandlers makes. The frame may have others
    // beside them, hence the lower bound.
    EXPECT_GE(m_frame->GetCommandHandlerCount(), 4u) << "the ribbon's handlers";
    ASSERT_NE(m_ribbon->GetSystemButton(), nullptr);
    EXPECT_EQ(m_ribbon->GetSystemButton()->GetIconId(), 41253);
    CXTPCommandBar* application = m_ribbon->GetSystemButton()->GetCommandBar();
    ASSERT_NE(application, nullptr) << "the application menu's popup";
    ASSERT_GT(application->GetControls()->GetCount(), 0);
    EXPECT_EQ(application->GetControls()->GetAt(0)->GetID(), 37166);
    EXPECT_NE(application->GetControls()->FindControl(57665), nullptr);
}

// Every tab, group and control shows a caption: the language library's string of its id.
TEST_F(RibbonStarted, TheTabsAndGroupsCarryTheirCaptions)
{
    // Runs parallel to kTabIds: the caption at a position belongs to the id at the same position.
    const std::u16string names[] = {u"Home", u"Insert", u"Page Layout", u"Formulas", u"Data",
                                    u"Tools", u"View", u"PivotTable", u"Chart"};
    for (int i = 0; i < int(std::size(kTabIds)); ++i)
        EXPECT_EQ(std::u16string(m_ribbon->FindTab(int(kTabIds[i]))->GetCaption().GetString()), names[i]) << kTabIds[i];
    // The number formats' gallery names its items and the command after them.
    CXTPControl* formats = m_ribbon->FindControl(37280);
    ASSERT_NE(formats, nullptr);
    ASSERT_NE(formats->GetCommandBar(), nullptr);
    auto* gallery = dynamic_cast<CXTPControlGallery*>(formats->GetCommandBar()->GetControls()->FindControl(37436));
    ASSERT_NE(gallery, nullptr);
    ASSERT_EQ(gallery->GetItemCount(), 9);
    EXPECT_EQ(std::u16string(gallery->GetItem(0)->GetCaption().GetString()), u"General");
    for (int i = 0; i < gallery->GetItemCount(); ++i)
        EXPECT_FALSE(gallery->GetItem(i)->GetCaption().IsEmpty()) << i;
    EXPECT_FALSE(formats->GetCommandBar()->GetControls()->FindControl(37435)->GetCaption().IsEmpty());
    // The editing group's find and replace, named as their commands are.
    for (const auto& [id, caption] : {std::pair{57636, u"Find"}, std::pair{57641, u"Replace"}, std::pair{57632, u"Clear"}}) {
        ASSERT_NE(m_ribbon->FindControl(id), nullptr) << id;
        EXPECT_EQ(std::u16string(m_ribbon->FindControl(id)->GetCaption().GetString()), caption) << id;
    }
    // The bounds come from the ribbon itself and not from kTabIds, so a tab, group or control
    // added later is covered without a change here.
    for (int t = 0; t < m_ribbon->GetTabCount(); ++t)
        for (int g = 0; g < m_ribbon->GetTab(t)->GetGroupCount(); ++g) {
            CXTPRibbonGroup* group = m_ribbon->GetTab(t)->GetGroup(g);
            EXPECT_FALSE(group->GetCaption().IsEmpty()) << group->GetID();
            for (int c = 0; c < group->GetCount(); ++c) {
                CXTPControl* control = group->GetAt(c);
                // The zoom box goes without one, as the frame sets it up.
                if (control->GetType() != xtpControlCustom && control->GetType() != xtpControlGallery &&
                    control->GetID() != int(CSZoomComboBox::kId)) {
                    EXPECT_FALSE(control->GetCaption().IsEmpty()) << control->GetID();
                }
            }
        }
}

// The message carries 1 or 0 in wParam for show or hide and the tab's id in lParam, and answers 1
// when there is such a tab and 0 when there is none. Showing also selects the tab; hiding leaves
// the selection alone.
TEST_F(RibbonStarted, TheContextBarMessageShowsAndSelectsOrHidesATab)
{
    CXTPRibbonTab* chart = m_ribbon->FindTab(37277);
    CXTPRibbonTab* pivot = m_ribbon->FindTab(37279);
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(pivot, nullptr);
    const UINT message = CSMainFrame::ShowContextBarMessage;
    EXPECT_EQ(m_frame->SendMessage(message, 0, 37277), 1);
    EXPECT_FALSE(chart->IsVisible());
    m_frame->SendMessage(message, 0, 42164);
    // Read after the message above, so that the later comparison is about the hiding of the pivot
    // tab and nothing earlier.
    const CXTPRibbonTab* selected = m_ribbon->GetSelectedTab();
    EXPECT_EQ(m_frame->SendMessage(message, 0, 37279), 1);
    EXPECT_FALSE(pivot->IsVisible());
    EXPECT_EQ(m_ribbon->GetSelectedTab(), selected) << "hiding selects nothing";
    EXPECT_EQ(m_frame->SendMessage(message, 1, 37279), 1);
    EXPECT_TRUE(pivot->IsVisible());
    EXPECT_EQ(m_ribbon->GetSelectedTab(), pivot);
    EXPECT_EQ(m_frame->SendMessage(message, 1, 99), 0) << "no such tab";
}

// The ids of a controls collection, in order.
std::vector<int> Ids(CXTPControls* controls)
{
    std::vector<int> ids;
    for (int i = 0; i < controls->GetCount(); ++i)
        ids.push_back(controls->GetAt(i)->GetID());
    return ids;
}

// Built on the plain fixture because the mini bar exists in both styles; the expected list chooses
// two of its ids by the style the frame came up in.
TEST_F(RibbonTest, TheMiniBarHoldsTheFormatControlsOfTheStyle)
{
    auto app = Start();
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(bars->GetContextMenus(), nullptr);
    CXTPCommandBar* mini = bars->GetContextMenus()->FindCommandBar(CSMainFrame::MiniBarId);
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->GetWidth(), 206);
    const bool ribbon = frame->IsRibbonStyle();
    // The whole list is compared, so order counts as well as presence. Ribbon style has 42120 and
    // 37433 in the places where the classic style has 40208 and 42010; the other eleven ids are
    // the same.
    EXPECT_EQ(Ids(mini->GetControls()),
              (std::vector<int>{42307, 42308, 42039, 42040, 37082, 37083, 42007, 42008, 42009, 42014,
                                ribbon ? 42120 : 40208, ribbon ? 37433 : 42010, 40160}));
    auto* font = dynamic_cast<CXTPControlComboBox*>(mini->GetControls()->GetAt(0));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->GetDropDownListStyle());
    EXPECT_TRUE(font->IsAutoCompleteEnabled());
    EXPECT_EQ(font->GetWidth(), 75);
    ASSERT_NE(font->GetCommandBar(), nullptr);
    auto* names = dynamic_cast<CXTPControlGallery*>(font->GetCommandBar()->GetControls()->FindControl(42159));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->GetControlSize(), CSize(290, 508));
    // Each button is named, as the cell menu lists them by name; the borders drop their presets.
    for (int i = 2; i < mini->GetControls()->GetCount(); ++i) {
        CXTPControl* c = mini->GetControls()->GetAt(i);
        EXPECT_FALSE(c->GetCaption().IsEmpty()) << c->GetID();
    }
    CXTPControl* borders = mini->GetControls()->FindControl(40160);
    ASSERT_NE(borders, nullptr);
    EXPECT_EQ(std::u16string(borders->GetCaption().GetString()), u"Borders");
    ASSERT_NE(borders->GetCommandBar(), nullptr);
    EXPECT_GT(borders->GetCommandBar()->GetControls()->GetCount(), 0);
    Finish(*app);
}

// The cells menu's Insert and Delete are named, followed by "..." on a block of cells.
TEST_F(RibbonStarted, TheCellsMenusInsertAndDeleteAreNamed)
{
    CSView* view = m_frame->GetCurrentSheetView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetSpreadView(), nullptr);
    const auto text = [&](UINT id) {
        // A command without a state gives the text "(none)", so the comparison fails with
        // something readable instead of dereferencing an empty state.
        const auto state = view->GetSpreadView()->GetCommandState(id);
        return state ? state->text : std::u16string(u"(none)");
    };
    EXPECT_EQ(text(37017), u"&Insert...");
    EXPECT_EQ(text(37005), u"&Delete...");
}

TEST_F(RibbonTest, TheFontBoxesShowTheFramesFontAndSize)
{
    auto app = Start();
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    CXTPRibbonBar* ribbon = Ribbon(frame);
    ASSERT_NE(ribbon, nullptr);
    auto* name = dynamic_cast<CXTPControlComboBox*>(ribbon->FindControl(42307));
    auto* size = dynamic_cast<CXTPControlComboBox*>(ribbon->FindControl(42308));
    ASSERT_TRUE(name && size);
    // The face name is made up for this test, so its appearance in the box shows that the text
    // came from the frame's field. The field holds an index, which this call supplies, adding the
    // name when it is not yet known.
    const short face = FindOrAddFontIndex(u"Ribbon Test Face");
    frame->m_fontId = face;
    frame->m_fontSize = 14;
    // Setting the fields changes nothing on the screen by itself. This update is the step that
    // carries the frame's remembered values into the boxes.
    ribbon->OnUpdateCmdUI(frame, FALSE);
    EXPECT_EQ(std::u16string(name->GetEditText().GetString()), u"Ribbon Test Face");
    EXPECT_EQ(std::u16string(size->GetEditText().GetString()), u"14");
    // The same face in other letter case is left as typed; sizes that differ empty the box.
    name->SetEditText(u"RIBBON TEST FACE");
    frame->m_fontId = face;
    // 255 is the value for a selection whose sizes differ. It must reach the box as empty text and
    // not as the number.
    frame->m_fontSize = 255;
    ribbon->OnUpdateCmdUI(frame, FALSE);
    EXPECT_EQ(std::u16string(name->GetEditText().GetString()), u"RIBBON TEST FACE");
    EXPECT_EQ(std::u16string(size->GetEditText().GetString()), u"");
    Finish(*app);
}

// A frame narrower than the Home tab reduces its groups, the rightmost first, until every group
// stands within the ribbon; a group reduced to a button keeps its commands in the button's popup.
// A frame wide enough reduces none.
TEST_F(RibbonStarted, TheHomeTabFitsTheFrameByReducingItsGroups)
{
    CXTPRibbonTab* home = m_ribbon->FindTab(40268);
    ASSERT_NE(home, nullptr);
    // Home is made the selected tab so that the groups measured below are the ones on display.
    home->Select();
    // The widths go downwards: at 2600 no group may be reduced, and at 1600, 1000 and 600 at least
    // one must be. The program is not restarted between them, so each layout starts from the
    // reduced state of the one before it, apart from the first.
    for (int width : {2600, 1600, 1000, 600}) {
        m_frame->MoveWindow(0, 0, width, 800);
        // The layout is forced here because the rectangles read below have to belong to the new
        // width.
        m_frame->RecalcLayout();
        CRect client;
        m_ribbon->GetClientRect(&client);
        // Guards the comparisons that follow against a ribbon that was not given the frame's
        // width. For a frame of 600 the ribbon has to be wider than 300.
        ASSERT_GT(client.Width(), width / 2) << width;
        int reduced = 0;
        for (int g = 0; g < home->GetGroupCount(); ++g) {
            CXTPRibbonGroup* group = home->GetGroup(g);
            if (!group->IsVisible())
                continue;
            EXPECT_LE(group->GetRect().right, client.right) << width << " group " << group->GetID();
            // The comparison adds 1 for any kind of reduction. Groups that are merely made smaller
            // count here and then leave the loop, as only those turned into a button have a popup
            // to look into.
            reduced += group->GetReduction() != CXTPRibbonGroup::kReducedNone;
            if (group->GetReduction() != CXTPRibbonGroup::kReducedToPopup)
                continue;
            CXTPCommandBar* popup = group->GetControlGroupPopup()->GetCommandBar();
            ASSERT_NE(popup, nullptr) << group->GetID();
            for (int i = 0; i < group->GetCount(); ++i)
                if (group->GetAt(i)->IsVisible()) {
                    EXPECT_NE(popup->GetControls()->FindControl(group->GetAt(i)->GetID()), nullptr)
                        << width << " group " << group->GetID() << " control " << group->GetAt(i)->GetID();
                }
        }
        // The two branches prevent a hollow pass: fitting by never reducing would fail when
        // narrow, and reducing regardless of need would fail when wide.
        if (width == 2600) {
            EXPECT_EQ(reduced, 0);
        } else {
            EXPECT_GT(reduced, 0) << width;
        }
    }
}

// The cells group's delete button keeps its name when the sheet's update gives the menu's text,
// and the quick-access row shows the standard commands' pictures alone.
TEST_F(RibbonStarted, TheRibbonsButtonsKeepTheirCaptionsAndTheQuickAccessShowsIcons)
{
    CXTPControl* remove = m_ribbon->FindControl(37115);
    ASSERT_NE(remove, nullptr);
    // This update is the moment at which the sheet could overwrite the caption with the menu's
    // wording, so the name is compared after it.
    m_ribbon->OnUpdateCmdUI(m_frame, FALSE);
    EXPECT_EQ(std::u16string(remove->GetCaption().GetString()), u"Delete");
    CXTPControls* quick = m_ribbon->GetQuickAccessControls();
    CXTPImageManager* images = m_frame->GetCommandBars()->GetImageManager();
    for (int id : {57600, 57601, 57603, 57643, 57644, 57607}) {
        CXTPControl* c = quick->FindControl(id);
        ASSERT_NE(c, nullptr) << id;
        // An empty rectangle would mean that the button exists but was not laid out. As the
        // caption is hidden too, the 16-pixel picture is all the user sees of the command, so it
        // has to be there as well.
        EXPECT_FALSE(c->GetRect().IsRectEmpty()) << id;
        EXPECT_TRUE(c->IsCaptionHidden()) << id;
        EXPECT_NE(images->GetImage(UINT(id), 16), nullptr) << id;
    }
}

TEST_F(RibbonTest, TheFramesShortcutsComeFromItsAcceleratorTable)
{
    auto app = Start();
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    CXTPShortcutManager* keys = frame->GetCommandBars()->GetShortcutManager();
    ASSERT_NE(keys, nullptr);
    EXPECT_FALSE(keys->GetDefaultAccels().empty());
    // The table has Ctrl with a letter four times and one bare function key, so that the text is
    // tried with and without a modifier.
    const std::pair<UINT, std::u16string> cases[] = {
        {57634, u"Ctrl+C"}, {57603, u"Ctrl+S"}, {57643, u"Ctrl+Z"}, {42007, u"Ctrl+B"}, {37028, u"F7"}};
    for (const auto& [command, text] : cases) {
        CString shortcut;
        EXPECT_TRUE(keys->FindDefaultAccelerator(command, shortcut)) << command;
        EXPECT_EQ(std::u16string(shortcut.GetString()), text) << command;
    }
    Finish(*app);
}

// The ids of a gallery's items, in order.
std::vector<int> ItemIds(CXTPControlGallery* gallery)
{
    std::vector<int> ids;
    for (int i = 0; i < gallery->GetItemCount(); ++i)
        ids.push_back(gallery->GetItem(i)->GetID());
    return ids;
}

TEST_F(RibbonTest, ThePlaceholdersGetTheirGalleries)
{
    auto app = Start();
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    // Passes the frame the same kind of record the command bars use when they ask for a control.
    // The result says whether the id was recognised and the record carries what was made, possibly
    // nothing. The unique pointer takes the control over, so it is deleted when the caller's scope
    // ends.
    auto build = [&](int id, bool toolBar = false) {
        XTP_COMMANDBARS_CREATECONTROL record;
        record.nID = id;
        record.bToolBar = toolBar;
        const BOOL made = frame->CreateFrameControl(&record);
        return std::pair{made, std::unique_ptr<CXTPControl>(record.pControl)};
    };
    const struct {
        int placeholder;
        CSize size;
        // Ids in the order shown. The small numbers 0 to 3 are items of their own in the gallery
        // and count in the comparison like the command ids around them.
        std::vector<int> items;
    } cases[] = {
        {37312, CSize(150, 99), {37311, 37313}},
        {37318, CSize(300, 204), {37319, 37322, 37325}},
        {37419, CSize(250, 240), {37420, 37421, 37422}},
        {37332, CSize(150, 136), {0, 37333, 37334, 37335, 1, 37336, 37337}},
        {37351, CSize(150, 136), {0, 37352, 37353, 1, 37354, 2, 37355, 3, 37356}},
        {37434, CSize(128, 96), {37129, 37126, 37128, 37127, 37243, 37245, 37244, 37477, 37478, 37125, 37479, 37242}},
        {37390, CSize(150, 103),
         {int(COUNTFunc.GetId()), int(SUMFunc.GetId()), int(AVERAGEFunc.GetId()), int(MINFunc.GetId()),
          int(MAXFunc.GetId())}},
    };
    // The control is deleted at the end of each turn, so no gallery relies on the one before it
    // still being alive.
    for (const auto& c : cases) {
        auto [made, control] = build(c.placeholder);
        ASSERT_TRUE(made) << c.placeholder;
        auto* gallery = dynamic_cast<CXTPControlGallery*>(control.get());
        ASSERT_NE(gallery, nullptr) << c.placeholder;
        EXPECT_EQ(gallery->GetControlSize(), c.size) << c.placeholder;
        EXPECT_EQ(ItemIds(gallery), c.items) << c.placeholder;
    }
    // The orientation items carry their captions.
    {
        auto [made, control] = build(37312);
        auto* gallery = dynamic_cast<CXTPControlGallery*>(control.get());
        ASSERT_NE(gallery, nullptr);
        EXPECT_EQ(gallery->GetItem(0)->GetCaption(), CString(u"Portrait"));
        EXPECT_EQ(gallery->GetItem(1)->GetCaption(), CString(u"Landscape"));
    }
    // A second AutoSum gallery has its items too.
    auto [again, autoSum] = build(37390);
    ASSERT_NE(dynamic_cast<CXTPControlGallery*>(autoSum.get()), nullptr);
    EXPECT_EQ(static_cast<CXTPControlGallery*>(autoSum.get())->GetItemCount(), 5);

    // Function galleries: every function of the category, at most 25 rows high.
    const std::pair<int, int> categories[] = {{37392, 3}, {37393, 6}, {37391, 7}, {37398, 9},
                                              {37394, 5}, {37395, 8}, {37396, 2}, {37397, 4}};
    // Set once a category exceeds the limit, so that the test can tell whether the cap on the
    // height was ever put to use.
    bool tall = false;
    for (const auto& [placeholder, category] : categories) {
        std::vector<int> expected;
        // The expected list is built from the function table itself, so a new function needs no
        // change here. Entries that are null or have no text are passed over, and the items must
        // keep the table's order.
        for (int i = 0; i < GetBuiltInFuncSize(); ++i)
            if (const CCFunc* f = GetBuiltInFunc()[i]; f && f->GetText() && f->GetCategory() == category)
                expected.push_back(int(f->GetId()));
        auto [made, control] = build(placeholder);
        auto* gallery = dynamic_cast<CXTPControlGallery*>(control.get());
        ASSERT_NE(gallery, nullptr) << placeholder;
        EXPECT_EQ(ItemIds(gallery), expected) << placeholder;
        // A row is 20 high and the frame adds 3. Five functions give 5 * 20 + 3 = 103, the height
        // the AutoSum gallery has above, and 25 or more give 503.
        const int rows = std::min(int(expected.size()), 25);
        EXPECT_EQ(gallery->GetControlSize(), CSize(150, rows * 20 + 3)) << placeholder;
        tall = tall || expected.size() > 25;
    }
    EXPECT_TRUE(tall) << "some category holds more than 25 functions";
    // Each gallery holds the functions its button names (Math & Trig listed the statistical ones).
    const struct {
        int placeholder;
        const char16_t* holds;
        const char16_t* lacks;
    } named[] = {{37396, u"ABS", u"AVERAGE"}, {37397, u"AVERAGE", u"DATE"}, {37394, u"DATE", u"LEFT"},
                 {37393, u"LEFT", u"IF"},     {37392, u"IF", u"PMT"},       {37391, u"PMT", u"VLOOKUP"},
                 {37395, u"VLOOKUP", u"ABS"}};
    // The entries form a ring: what one gallery must lack is what another in the table must hold.
    // AVERAGE, for instance, is barred from 37396 and required in 37397, so two categories
    // exchanged by mistake fail on both sides.
    for (const auto& n : named) {
        auto [made, control] = build(n.placeholder);
        auto* gallery = dynamic_cast<CXTPControlGallery*>(control.get());
        ASSERT_NE(gallery, nullptr) << n.placeholder;
        const std::vector<int> ids = ItemIds(gallery);
        const auto has = [&](const char16_t* name) {
            // A name that is not a built-in function gives null and counts as not held. That fails
            // the first expectation, but it would satisfy the second, so the names in the second
            // column must be real ones; the ring sees to that.
            const CCFunc* f = FindBuiltInFunc(std::u16string_view(name));
            return f && std::find(ids.begin(), ids.end(), int(f->GetId())) != ids.end();
        };
        EXPECT_TRUE(has(n.holds)) << n.placeholder;
        EXPECT_FALSE(has(n.lacks)) << n.placeholder;
    }

    // The placeholder of nothing, the paper sizes, unknown ids and the zoom box.
    auto [nothing, none] = build(37600);
    EXPECT_TRUE(nothing);
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(build(12345).first);
    // The paper sizes: the default printer's papers, each the command 37602 + its code, with
    // its size from the printer's forms.
    auto [paper, papers] = build(37314);
    ASSERT_TRUE(paper);
    auto* paperGallery = dynamic_cast<CXTPControlGallery*>(papers.get());
    ASSERT_NE(paperGallery, nullptr);
    EXPECT_EQ(paperGallery->GetControlSize(), CSize(200, 231));
    const std::vector<int> paperIds = ItemIds(paperGallery);
    ASSERT_FALSE(paperIds.empty());
    // 9 is the Windows paper code DMPAPER_A4, so its command is 37602 + 9 = 37611.
    EXPECT_NE(std::find(paperIds.begin(), paperIds.end(), 37602 + 9), paperIds.end()) << "A4";
    const CString a4 = qvcalc::galleries::FormatPaperSizeText(9);
    // A4 is 29.7 cm or 11.69 inches long. Either is accepted because the unit is not fixed by the
    // test.
    EXPECT_TRUE(a4.Find(u"29.70") >= 0 || a4.Find(u"11.69") >= 0) << std::string(a4.GetString(), a4.GetString() + a4.GetLength());
    // A code beyond the known forms must give the same text as code 0, which makes the comparison
    // independent of the unit.
    EXPECT_EQ(qvcalc::galleries::FormatPaperSizeText(200), qvcalc::galleries::FormatPaperSizeText(0)) << "past the forms: 0 by 0";
    EXPECT_FALSE(build(40016).first) << "the zoom box is made for tool bars only";
    auto [zoomed, zoom] = build(40016, true);
    EXPECT_TRUE(zoomed);
    auto* box = dynamic_cast<CSZoomComboBox*>(zoom.get());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetDropDownListStyle());

    // The number formats' drop-down of the ribbon's Number group.
    if (CXTPRibbonBar* ribbon = Ribbon(frame))
        if (CXTPControl* formats = ribbon->FindControl(37280)) {
            // Reached in ribbon style only; with the classic bars Ribbon returns null and this
            // part is passed over.
            ASSERT_NE(formats->GetCommandBar(), nullptr);
            CXTPControls* popup = formats->GetCommandBar()->GetControls();
            auto* gallery = dynamic_cast<CXTPControlGallery*>(popup->FindControl(37436));
            ASSERT_NE(gallery, nullptr);
            EXPECT_EQ(ItemIds(gallery), (std::vector<int>{37437, 37438, 37439, 37440, 37441, 37442, 37443, 37444, 37445}));
            // Nine items at 20 each make 180. The width is left open, since just the height is
            // compared.
            EXPECT_EQ(gallery->GetControlSize().cy, 180);
            EXPECT_NE(popup->FindControl(37435), nullptr);
        }
    Finish(*app);
}

TEST_F(RibbonStarted, AGalleryPickReachesTheSheetThroughTheHandlers)
{
    CSView* view = m_frame->GetCurrentSheetView();
    ASSERT_NE(view, nullptr);
    CSDoc* sheet = view->GetInnerView()->GetActiveSheet();
    ASSERT_NE(sheet, nullptr);
    // Imitates a user's choice without a window: it makes the gallery, marks an item and sends the
    // notification the gallery would send. The handler learns which item it was from the control
    // in the notification, so the control is kept alive until the lambda ends. An assertion that
    // fails here leaves the lambda alone, not the test.
    auto pick = [&](int placeholder, UINT items, int index) {
        XTP_COMMANDBARS_CREATECONTROL record;
        record.nID = placeholder;
        ASSERT_TRUE(m_frame->CreateFrameControl(&record));
        std::unique_ptr<CXTPControl> control(record.pControl);
        auto* gallery = dynamic_cast<CXTPControlGallery*>(control.get());
        ASSERT_NE(gallery, nullptr);
        gallery->SetSelectedItem(index);
        NMXTPCONTROL notify{};
        notify.hdr.idFrom = items;
        notify.hdr.code = 100;
        notify.pControl = gallery;
        LRESULT result = 0;
        AFX_NOTIFY info{&result, &notify.hdr};
        // MFC packs a notification for OnCmdMsg this way: the control's code in the low word and
        // WM_NOTIFY in the high word. Without the high word it would be routed as a command.
        EXPECT_TRUE(m_frame->OnCmdMsg(items, MAKELONG(100, WM_NOTIFY), &info, nullptr));
        EXPECT_EQ(result, 1);
    };
    pick(37318, 37306, 2); // narrow margins
    const auto margins = sheet->GetMargins();
    // The order is that of the array the sheet returns; 24 and 72 alternate, as in the margins
    // command 37325 sends in the handlers test.
    EXPECT_EQ((std::vector<int>{margins[0], margins[1], margins[2], margins[3]}), (std::vector<int>{24, 72, 24, 72}));
    pick(37312, 37307, 0); // landscape
    EXPECT_EQ(sheet->GetOrientation(), 2);
}

// The number formats' box names the active cell's format as the cell or its format changes.
TEST_F(RibbonStarted, TheNumberFormatsBoxNamesTheActiveCellsFormat)
{
    CSView* view = m_frame->GetCurrentSheetView();
    ASSERT_NE(view, nullptr);
    auto* box = dynamic_cast<CXTPControlComboBox*>(m_ribbon->FindControl(37280));
    ASSERT_NE(box, nullptr);
    // Runs the update first and reads the box second. The box is refreshed by that update, so
    // reading it alone would give the text from the step before.
    auto shown = [&] {
        m_ribbon->OnUpdateCmdUI(m_frame, FALSE);
        return std::u16string(box->GetEditText().GetString());
    };
    // Goes through the frame's command routing as a menu or button would, so the format reaches
    // the active cell by the program's normal path.
    auto run = [&](UINT id) { EXPECT_TRUE(m_frame->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id; };
    ASSERT_NE(view->GetSpreadView(), nullptr);
    EXPECT_EQ(shown(), u"General");
    const struct {
        UINT command;
        const char16_t* name;
    } table[] = {
        {37079, u"Currency"},   {37080, u"Percentage"}, {37438, u"Number"},     {37440, u"Short Date"},
        {37441, u"Long Date"},  {37442, u"Time"},       {37444, u"Fraction"},   {37445, u"Scientific"},
        {37437, u"General"},
    };
    // All rows act on the same cell, each replacing the format the one before it left. The last
    // row returns the cell to General.
    for (const auto& row : table) {
        run(row.command);
        EXPECT_EQ(shown(), row.name) << row.command;
    }
    // Gives the first cell a format that differs from its neighbour's, otherwise moving between
    // them would show nothing.
    run(37079);
    view->GetSpreadView()->SetActiveCell(POINT{1, 0});
    EXPECT_EQ(shown(), u"General") << "another cell";
    view->GetSpreadView()->SetActiveCell(POINT{0, 0});
    EXPECT_EQ(shown(), u"Currency") << "back on the first";
}

TEST_F(RibbonTest, APopupLosesItsTrimmedCommandsAndThePaintingOnlyOnce)
{
    auto app = Start();
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    // The painting command is removed once per process and the mark outlives the program, so an
    // earlier test may have used it up. It is reset here for this test and again at the end for
    // those that follow.
    CSMainFrame::ResetPaintTrimForTesting();
    CXTPPopupBar* menu = CXTPPopupBar::CreatePopupBar(nullptr);
    CXTPControl* opener = menu->GetControls()->Add(xtpControlPopup, 1);
    menu->GetControls()->Add(xtpControlButton, 37198);
    CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(nullptr);
    for (int id : {57600, 37182, 40261, 40263, 37246, 57601})
        popup->GetControls()->Add(xtpControlButton, id);
    // Ties the popup to its opener in the menu. The trimming is given the popup alone and yet has
    // to remove 37198 from the menu above it, which it can reach through this link.
    opener->SetCommandBar(popup);
    frame->TrimCommandsPopup(popup);
    // Of the six commands put in, the four in the middle go and the outer two stay in their order.
    EXPECT_EQ(Ids(popup->GetControls()), (std::vector<int>{57600, 57601}));
    EXPECT_EQ(Ids(menu->GetControls()), (std::vector<int>{1}));
    // Once per process: a painting command put back stays.
    menu->GetControls()->Add(xtpControlButton, 37198);
    frame->TrimCommandsPopup(popup);
    EXPECT_EQ(Ids(menu->GetControls()), (std::vector<int>{1, 37198}));
    // The bars were made by hand and belong to no frame, so the test gives up its own references
    // before the program ends.
    popup->InternalRelease();
    menu->InternalRelease();
    CSMainFrame::ResetPaintTrimForTesting();
    Finish(*app);
}

// The sheet window's messages, recorded instead of run.
struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Filled for message 2126 alone. Its lParam points at the sender's four numbers, which need
    // not outlive the call, so they are copied while the message is being handled.
    std::vector<INT> margins;
};
// A window procedure has no place for a pointer to the test, so the record and the procedure it
// replaced are globals. They are set anew by the test that uses them.
std::vector<Sent> g_sent;
WNDPROC g_viewProc = nullptr;

LRESULT CALLBACK RecordProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Takes the sheet's own messages 2124 to 2127 and the commands from 37000 up, and answers 1
    // without passing them on, so the sheet stays unchanged between the cases. Everything else
    // goes to the window's former procedure, which keeps the window working.
    if ((message >= 2124 && message <= 2127) || (message == WM_COMMAND && LOWORD(wParam) >= 37000)) {
        Sent s{message, wParam, lParam, {}};
        if (message == 2126 && lParam)
            s.margins.assign(reinterpret_cast<const INT*>(lParam), reinterpret_cast<const INT*>(lParam) + 4);
        g_sent.push_back(std::move(s));
        return 1;
    }
    return ::CallWindowProcW(g_viewProc, hwnd, message, wParam, lParam);
}

TEST_F(RibbonTest, TheHandlersTranslateTheirCommandsForTheSheetView)
{
    auto app = Start();
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    CSView* view = frame->GetCurrentSheetView();
    ASSERT_NE(view, nullptr);
    std::vector<std::unique_ptr<CCmdTarget>> handlers;
    // Makes the four handlers apart from those the frame already owns, so that the test can call
    // them directly and see what each command is turned into.
    EXPECT_EQ(CreateRibbonCommandHandlers(handlers, frame), 1);
    ASSERT_EQ(handlers.size(), 4u);
    // Offers the command to the handlers in turn and stops at the first that takes it. A command
    // two of them claim would go to the earlier one.
    auto run = [&](UINT id) {
        for (const auto& h : handlers)
            if (h->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr))
                return true;
        return false;
    };

    g_sent.clear();
    // The former procedure is kept both for forwarding and for putting it back before the program
    // is finished.
    g_viewProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(view->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordProc)));
    // A row gives the command, the message expected for it and that message's parameters. Several
    // commands share a message and differ in the parameters: 37311 and 37313 both send 2125, with
    // 2 and 1.
    const struct {
        UINT id;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::vector<INT> margins;
    } cases[] = {
        {37429, 2127, 0, 37231, {}}, // the plot area as the menus know it
        {37178, 2127, 0, 37178, {}},
        {37311, 2125, 2, 0, {}},
        {37313, 2125, 1, 0, {}},
        {37319, 2126, 0, 0, {67, 72, 67, 72}},
        {37322, 2126, 0, 0, {96, 96, 96, 96}},
        {37325, 2126, 0, 0, {24, 72, 24, 72}},
        {37338, 2124, 2, 2, {}}, // as 37335
        {37353, 2124, 3, 0, {}}, // as 37352
        {37430, 2124, 0, 14, {}},
        {37350, 2124, 5, 2, {}},
        {37243, WM_COMMAND, 37243, 0, {}},
        {37479, WM_COMMAND, 37479, 0, {}},
    };
    for (const auto& c : cases) {
        // Emptied before each command, so that the count of one below proves that this command
        // sent a single message.
        g_sent.clear();
        EXPECT_TRUE(run(c.id)) << c.id;
        ASSERT_EQ(g_sent.size(), 1u) << c.id;
        EXPECT_EQ(g_sent[0].message, c.message) << c.id;
        EXPECT_EQ(g_sent[0].wParam, c.wParam) << c.id;
        // For 2126 lParam is an address and differs from run to run; the four numbers copied from
        // it are compared instead, and the margins list is empty for the other messages.
        if (c.message != 2126) {
            EXPECT_EQ(g_sent[0].lParam, c.lParam) << c.id;
        }
        EXPECT_EQ(g_sent[0].margins, c.margins) << c.id;
    }
    // Ids beside the handlers' own (gallery placeholders, line variant 3) are not taken.
    g_sent.clear();
    for (UINT id : {37332u, 37339u, 37343u, 37347u, 37351u, 37176u, 37230u})
        EXPECT_FALSE(run(id)) << id;
    // Refusing an id must also mean that nothing was sent on the way to refusing it.
    EXPECT_TRUE(g_sent.empty());
    ::SetWindowLongPtrW(view->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_viewProc));

    // Without a sheet view the command is still taken and nothing is sent.
    auto* alone = new CSChartFormatHandler(nullptr);
    // The handler made with a null view still has to answer TRUE, so that the command does not
    // travel on to other targets.
    EXPECT_TRUE(alone->OnCmdMsg(37429, CN_COMMAND, nullptr, nullptr));
    delete alone;
    Finish(*app);
}

TEST_F(RibbonTest, TheZoomBoxFillsFromItsStepsAndAppliesOnlyARangeZoom)
{
    auto app = Start();
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    // Only the box's strings from here on.
    qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) {
        // Three fixed strings make the list positions below independent of the language library.
        // Any other id fails to load while this loader is in place.
        if (id == CSZoomComboBox::kStepsString)
            out = u"10%\n50%\n100%\n200%";
        else if (id == CSZoomComboBox::kFormatString)
            out = u"%d%%";
        else if (id == CSZoomComboBox::kRangeMessage)
            out = u"Enter a zoom within the zoom range.";
        else
            return FALSE;
        return TRUE;
    });
    CSView* view = frame->GetCurrentSheetView();
    ASSERT_NE(view, nullptr);
    CSDoc* sheet = view->GetInnerView()->GetActiveSheet();
    ASSERT_NE(sheet, nullptr);

    CSZoomComboBox box;
    // Text is put into the field before the list is filled, and the list is filled twice; four
    // entries rather than eight show that the second call adds nothing.
    box.SetEditText(u"50%");
    box.FillSteps();
    box.FillSteps();
    ASSERT_EQ(box.GetCount(), 4) << "filled once";
    frame->m_zoom = 100;
    // The zoom is turned into text through the format string and looked up in the list: 100
    // becomes "100%", which is entry 2. 130 has no entry, so the selection is dropped and the text
    // alone is set, and 0xFFFF empties the field.
    UpdateZoomBox(100, &box);
    EXPECT_EQ(box.GetCurSel(), 2) << "the entry of the same text is selected";
    UpdateZoomBox(130, &box);
    EXPECT_EQ(box.GetCurSel(), -1);
    EXPECT_EQ(box.GetEditText(), CString(u"130%"));
    UpdateZoomBox(0xFFFF, &box);
    EXPECT_EQ(box.GetEditText(), CString(u""));

    box.SetEditText(u"100");
    // A bare number is read like one with a percent sign. It equals the frame's zoom, so there is
    // nothing to apply, and the outcome differs from that of a zoom out of range.
    EXPECT_EQ(box.ApplyZoom(), CSZoomComboBox::Outcome::Beeped) << "the current zoom";
    box.SetEditText(u"10%");
    // 10% is one of the entries in the list and is refused all the same: the range decides, not
    // the list.
    EXPECT_EQ(box.ApplyZoom(), CSZoomComboBox::Outcome::Refused) << "warned with 10064";
    box.SetEditText(u"401");
    EXPECT_EQ(box.ApplyZoom(), CSZoomComboBox::Outcome::Refused);
    box.SetEditText(u"99999999999%");
    // The number does not fit in 32 bits. It has to be refused as too large and not cut down to
    // some other value.
    EXPECT_EQ(box.ApplyZoom(), CSZoomComboBox::Outcome::Refused);
    // Read after all the refusals, so none of them may have touched the frame's zoom.
    EXPECT_EQ(frame->m_zoom, 100u);
    box.SetEditText(u"150 %");
    // The blank before the percent sign is accepted. Applying changes both the frame's remembered
    // zoom and the active sheet's.
    EXPECT_EQ(box.ApplyZoom(), CSZoomComboBox::Outcome::Applied);
    EXPECT_EQ(frame->m_zoom, 150u);
    EXPECT_EQ(sheet->GetZoom(), 150);
    // Put back before Finish, so that the program ends with its normal strings.
    qvmfc::SetStringLoader(nullptr);
    Finish(*app);
}

TEST_F(RibbonTest, TheLanguageLibrarysZoomStepsFillTheBoxAndBoundTheRange)
{
    auto app = Start();
    CString steps;
    // The skip leaves the test with the program running; the deleter of App ends it.
    if (!steps.LoadString(CSZoomComboBox::kStepsString))
        GTEST_SKIP() << "the language library is not built";
    // Loads the bounds afresh, since they are read through global functions. The expected 25 and
    // 400 are the first and last steps of the list below.
    LoadZoomRange();
    EXPECT_EQ(GetMinZoom(), 25);
    EXPECT_EQ(GetMaxZoom(), 400);
    CSZoomComboBox box;
    box.FillSteps();
    const DWORD zooms[] = {25, 50, 75, 100, 150, 200, 400};
    ASSERT_EQ(box.GetCount(), int(std::size(zooms)));
    // Each zoom in the list reads back as its own entry through the zoom format.
    for (int i = 0; i < box.GetCount(); ++i) {
        // The text made from the number has to match the list's entry letter for letter. A format
        // string that disagreed with the steps, by a blank for instance, would give -1 here.
        UpdateZoomBox(zooms[i], &box);
        EXPECT_EQ(box.GetCurSel(), i) << zooms[i];
    }
    Finish(*app);
}

TEST_F(RibbonTest, TheTabStripSharesTheScrollBarsRowAndSwitchesTheSheet)
{
    auto app = Start();
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    CSView* view = frame->GetCurrentSheetView();
    ASSERT_NE(view, nullptr);
    auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    CSSplitterWnd& splitter = child->GetSplitter();
    // The layout is brought up to date before the strip's and the scroll bar's rectangles are
    // read.
    splitter.RecalcLayout();
    CSSheetTabCtrl* strip = splitter.GetTabStrip();
    ASSERT_NE(strip, nullptr);
    CSWorkbook* wb = view->GetWorkbook();
    ASSERT_NE(wb, nullptr);
    ASSERT_GE(wb->GetSheetCount(), 2);
    // The workbook must point at the tabs inside this strip, not at a copy; otherwise a switch
    // made by the program would not show in the strip.
    EXPECT_EQ(wb->GetTabs(), &strip->Tabs());
    EXPECT_EQ(strip->Tabs().GetCount(), wb->GetSheetCount());
    EXPECT_EQ(CString(strip->Tabs().GetTab(0)->label.c_str()), wb->GetSheetName(0));

    // Both rectangles are taken in screen coordinates, as the two windows do not share a client
    // origin with the test. Equal edges then mean that they touch without a gap or an overlap.
    RECT tabs{}, bar{};
    ::GetWindowRect(strip->GetSafeHwnd(), &tabs);
    ::GetWindowRect(::GetDlgItem(splitter.GetSafeHwnd(), AFX_IDW_HSCROLL_FIRST), &bar);
    EXPECT_GT(tabs.right, tabs.left);
    EXPECT_EQ(tabs.right, bar.left) << "the scroll bar starts where the strip ends";
    EXPECT_EQ(tabs.top, bar.top);

    // A click on the second tab's middle activates its sheet through the splitter.
    const RECT second = strip->Tabs().TabBox(1);
    // Two pixels below the upper edge and half way across the tab, in the strip's client
    // coordinates. The right click further down uses the same point, so both act on the second
    // tab.
    const LPARAM at = MAKELPARAM((second.left + second.right) / 2, 2);
    ::SendMessageW(strip->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(strip->GetSafeHwnd(), WM_LBUTTONUP, 0, at);
    // Tab positions and sheet indexes are different numbers, so the position is translated by the
    // workbook before it is compared.
    EXPECT_EQ(wb->GetActiveSheetIndex(), wb->GetSheetForTab(1));
    EXPECT_EQ(view->GetInnerView()->GetActiveSheet(), wb->GetActiveSheet());
    // Painted: the active tab in its colour, an inactive one in its colour's checkerboard.
    ::InvalidateRect(strip->GetSafeHwnd(), nullptr, TRUE);
    ::UpdateWindow(strip->GetSafeHwnd());
    HDC dc = ::GetDC(strip->GetSafeHwnd());
    const RECT first = strip->Tabs().TabBox(0);
    // Beside the labels, inside the slanted edges.
    const int y = second.top + 2;
    EXPECT_EQ(::GetPixel(dc, second.left + 7, y), COLORREF(0xFFFFFF));
    // Neighbouring pixels of a checkerboard have different colours, and one of the two must be the
    // tab's own. Which one it is depends on where the tab starts, hence the either-or.
    const COLORREF a = ::GetPixel(dc, first.left + 7, y), b = ::GetPixel(dc, first.left + 8, y);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a == COLORREF(0xB9B9B9) || b == COLORREF(0xB9B9B9)) << std::hex << a << " " << b;
    ::ReleaseDC(strip->GetSafeHwnd(), dc);

    // The program's own switch moves the strip without a round trip.
    wb->SetActiveSheet(0);
    // The test sends no messages between the switch and this line, so the strip has to be updated
    // within the call itself.
    EXPECT_EQ(strip->Tabs().GetActiveTab(), 0);

    // The tabs' menu acts on the tab pressed: hiding it leaves one tab fewer.
    const int count = strip->Tabs().GetCount();
    // The choice is laid down before the click, because a popup menu waits for an answer while it
    // is open and no user is there to give one.
    TestPopupMenuChoose(37171);
    ::SendMessageW(strip->GetSafeHwnd(), WM_RBUTTONDOWN, MK_RBUTTON, at);
    // Dispatches what the click left in the queue, so that a command that was posted has run
    // before the tabs are counted.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    EXPECT_EQ(strip->Tabs().GetCount(), count - 1);
    // The workbook still has the sheet after hiding; what changes is its shown state and the
    // number of tabs.
    ASSERT_NE(wb->PeekSheet(1), nullptr);
    EXPECT_FALSE(wb->PeekSheet(1)->IsShown()) << "the pressed sheet is hidden";
    Finish(*app);
}


// A double click on a tab renames its sheet, as the tabs' menu's Rename does; one past the tabs
// renames nothing.
TEST_F(RibbonTest, ADoubleClickOnASheetTabRenamesItsSheet)
{
    auto app = Start();
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    CSView* view = frame->GetCurrentSheetView();
    ASSERT_NE(view, nullptr);
    auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    CSSplitterWnd& splitter = child->GetSplitter();
    splitter.RecalcLayout();
    CSSheetTabCtrl* strip = splitter.GetTabStrip();
    ASSERT_NE(strip, nullptr);
    CSWorkbook* wb = view->GetWorkbook();
    ASSERT_NE(wb, nullptr);
    ASSERT_GE(wb->GetSheetCount(), 2);
    std::vector<UINT> asked;
    // Takes the place of the rename dialog, noting each caption it is asked with and answering
    // with a fixed name. It holds a reference to the local list, so it must be replaced before the
    // test returns.
    CSWorkbook::SetSheetNamePrompt([&](UINT caption, CString& name) {
        asked.push_back(caption);
        name = u"Renamed";
        return TRUE;
    });
    auto pump = [] {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    };
    // The four messages below are what Windows sends for a double click: press, release, double
    // click, release. The first press activates the tab, so the rename falls on a sheet that is
    // already active.
    const RECT second = strip->Tabs().TabBox(1);
    const LPARAM at = MAKELPARAM((second.left + second.right) / 2, 2);
    ::SendMessageW(strip->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(strip->GetSafeHwnd(), WM_LBUTTONUP, 0, at);
    ::SendMessageW(strip->GetSafeHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(strip->GetSafeHwnd(), WM_LBUTTONUP, 0, at);
    pump();
    const int renamed = wb->GetSheetForTab(1);
    EXPECT_EQ(wb->GetActiveSheetIndex(), renamed);
    // Comparing the whole list shows both that the prompt came once and which caption it was
    // given.
    EXPECT_EQ(asked, std::vector<UINT>{10247});
    EXPECT_EQ(CString(wb->GetSheetName(renamed)), CString(u"Renamed"));
    EXPECT_EQ(strip->Tabs().GetTab(1)->label, u"Renamed");

    // Past the last tab the strip reports the first tab, which is not the active one.
    RECT client{};
    ::GetClientRect(strip->GetSafeHwnd(), &client);
    const RECT last = strip->Tabs().TabBox(strip->Tabs().GetCount() - 1);
    // Needs ten free pixels after the last tab, because the click is placed five past it. Where
    // the tabs fill the strip there is no such spot, and this part is left out.
    if (last.right + 10 < client.right) {
        const LPARAM past = MAKELPARAM(last.right + 5, 2);
        ::SendMessageW(strip->GetSafeHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, past);
        ::SendMessageW(strip->GetSafeHwnd(), WM_LBUTTONUP, 0, past);
        pump();
        // Still the one entry from the rename above, so this double click asked for no name.
        EXPECT_EQ(asked.size(), 1u);
    }
    // Replaces the test's prompt, which refers to a list that is about to go out of scope.
    InstallSheetDialogPrompts();
    Finish(*app);
}

} // namespace

// ---- the classic bars ----

// The frame started in the style chosen by the stored setting.
class ClassicBarsTest : public RibbonTest {
protected:
    App StartIn(bool ribbon)
    {
        // The style is written before Start, because the frame is built in the style it finds on
        // starting. To change it, a test finishes the program and starts another.
        qvcore::WriteSettingDword(HKEY_CURRENT_USER, qvcore::kCommonKey, u"tbStyle",
                                  ribbon ? qvcore::kRibbonStyleValue : 0);
        return Start();
    }
    // The text of the tear-off a popup bar makes, its id and width.
    static std::tuple<CString, UINT, int> TearOff(CXTPCommandBar* bar)
    {
        // Uses EXPECT and a plain condition, since the fatal ASSERT forms cannot be used in a
        // function that returns a value. A bar of another kind gives an empty caption, 0 and 0,
        // which the caller's comparison then reports too.
        CString caption;
        UINT id = 0;
        int width = 0;
        auto* popup = dynamic_cast<CXTPPopupBar*>(bar);
        EXPECT_NE(popup, nullptr);
        if (popup) {
            EXPECT_TRUE(popup->IsTearOffPopup(caption, id, width));
        }
        return {caption, id, width};
    }
    static CString Text(UINT id)
    {
        // The expected titles are loaded by id, so the tests hold in whatever language the library
        // supplies.
        CString text;
        text.LoadString(id);
        return text;
    }
};

// The order in which the frame makes its classic bars. The first three are the ones shown at the
// start; in ribbon style 11465 and 11003 are the two that exist.
constexpr UINT kClassicIds[] = {11000, 11001, 11465, 11006, 11007, 11005, 11003, 11008};

TEST_F(ClassicBarsTest, MenuStyleMakesTheBarsInOrderWithOnlyTheFirstThreeShown)
{
    auto app = StartIn(false);
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->IsRibbonStyle());
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(bars->GetMenuBar(), nullptr);
    EXPECT_TRUE(bars->GetMenuBar()->GetFlags() & 2048);
    // The language library's menu without a workbook: File, View, Tools and Help.
    CXTPControls* menus = bars->GetMenuBar()->GetControls();
    ASSERT_EQ(menus->GetCount(), 4);
    EXPECT_EQ(std::u16string(menus->GetAt(0)->GetCaption().GetString()), u"&File");
    // The command sits inside a submenu, so the search has to go down into the popups and not stop
    // at the four entries of the bar.
    EXPECT_NE(menus->FindControl(xtpControlError, 42187, FALSE, TRUE), nullptr) << "Options, in Tools";

    // Bars outside the list are left out, so that others the frame may have do not disturb the
    // comparison. What remains must be complete and in order.
    std::vector<UINT> order;
    for (int i = 0; i < bars->GetCount(); ++i)
        if (std::find(std::begin(kClassicIds), std::end(kClassicIds), bars->GetAt(i)->GetBarID()) != std::end(kClassicIds))
            order.push_back(bars->GetAt(i)->GetBarID());
    EXPECT_EQ(order, std::vector<UINT>(std::begin(kClassicIds), std::end(kClassicIds)));
    for (UINT id : kClassicIds) {
        const bool shown = id == 11000 || id == 11001 || id == 11465;
        EXPECT_EQ(bool(bars->GetToolBar(id)->IsVisible()), shown) << id;
    }
    EXPECT_EQ(bars->GetToolBar(11000)->GetTitle(), u"Standard");

    // The standard bar shows what it lists; the rest waits for the user's customising.
    CXTPControls* standard = bars->GetToolBar(11000)->GetControls();
    ASSERT_NE(standard->FindControl(37046), nullptr);
    // A command that waits for customising is present on the bar and carries the hide flag. It
    // must therefore be found first; being absent would be a different matter.
    EXPECT_TRUE(standard->FindControl(37046)->GetHideFlags() & xtpHideCustomize);
    for (int id : {57600, 57603, 40016, 57669}) {
        ASSERT_NE(standard->FindControl(id), nullptr) << id;
        EXPECT_FALSE(standard->FindControl(id)->GetHideFlags() & xtpHideCustomize) << id;
    }
    EXPECT_NE(dynamic_cast<CSZoomComboBox*>(standard->FindControl(40016)), nullptr);

    CXTPToolBar* formula = bars->GetToolBar(11465);
    EXPECT_TRUE(formula->GetFlags() & xtpFlagStretched);
    EXPECT_FALSE(formula->IsCustomizable());
    CXTPToolBar* full = bars->GetToolBar(11003);
    EXPECT_FALSE(full->IsCloseable());
    EXPECT_FALSE(full->IsCustomizable());
    Finish(*app);
}

TEST_F(ClassicBarsTest, TheFormattingAndFormulaBarsTakeTheFramesControls)
{
    auto app = StartIn(false);
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars->GetToolBar(11001), nullptr);
    CXTPControls* format = bars->GetToolBar(11001)->GetControls();

    auto* borders = dynamic_cast<CXTPControlPopupIcon*>(format->FindControl(40160));
    ASSERT_NE(borders, nullptr);
    EXPECT_EQ(borders->GetType(), xtpControlSplitButtonPopup);
    ASSERT_NE(borders->GetCommandBar(), nullptr);
    EXPECT_EQ(borders->GetCommandBar()->GetControls()->GetCount(), 12);
    EXPECT_EQ(borders->GetCommandBar()->GetWidth(), 92);
    EXPECT_FALSE(borders->GetCommandBar()->IsCustomizable());
    // Compares caption, id and width together; the width of the torn-off bar equals that of the
    // popup it comes from.
    EXPECT_EQ(TearOff(borders->GetCommandBar()), std::make_tuple(Text(10484), UINT(11004), 92));

    const struct {
        int id;
        std::vector<int> popup;
        // The caption's string id and the id of the bar made when the popup is torn off.
        UINT title, tearOff;
    } colours[] = {{40064, {37480, 40209, 9949}, 10486, 1000}, {40208, {37481, 40210}, 10487, 1004}};
    for (const auto& c : colours) {
        auto* colour = dynamic_cast<CXTPControlPopupColor*>(format->FindControl(c.id));
        ASSERT_NE(colour, nullptr) << c.id;
        ASSERT_NE(colour->GetCommandBar(), nullptr) << c.id;
        EXPECT_EQ(Ids(colour->GetCommandBar()->GetControls()), c.popup) << c.id;
        EXPECT_FALSE(colour->GetCommandBar()->IsCustomizable()) << c.id;
        EXPECT_EQ(std::get<0>(TearOff(colour->GetCommandBar())), Text(c.title)) << c.id;
        EXPECT_EQ(std::get<1>(TearOff(colour->GetCommandBar())), c.tearOff) << c.id;
    }

    CXTPControls* formula = bars->GetToolBar(11465)->GetControls();
    auto* name = dynamic_cast<CXTPControlCustom*>(formula->FindControl(37483));
    auto* edit = dynamic_cast<CXTPControlCustom*>(formula->FindControl(40112));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(edit, nullptr);
    // The bar must hold the frame's own windows, the ones the frame hands out elsewhere. Both
    // sides are compared as CWnd pointers, and the window handles below show that they were really
    // created.
    EXPECT_EQ(name->GetControl(), static_cast<CWnd*>(frame->GetNameBox()));
    EXPECT_EQ(edit->GetControl(), static_cast<CWnd*>(frame->GetFormulaEdit()));
    EXPECT_NE(frame->GetNameBox()->m_hWnd, nullptr);
    EXPECT_NE(frame->GetFormulaEdit()->m_hWnd, nullptr);
    // The edit field takes the room left on the bar while the name box keeps its width, so just
    // one of the two may stretch.
    EXPECT_TRUE(edit->GetFlags() & xtpFlagControlStretched);
    EXPECT_FALSE(name->GetFlags() & xtpFlagControlStretched);
    EXPECT_EQ(name->GetBorders(), CRect(3, 3, 3, 3));
    Finish(*app);
}

// The formula bar is one line high in either style: the name box takes the height of its field,
// not of the room its list drops into.
TEST_F(ClassicBarsTest, TheFormulaBarIsAsHighAsItsBoxes)
{
    for (bool ribbon : {false, true}) {
        auto app = StartIn(ribbon);
        CSMainFrame* frame = GetSMainFrame();
        ASSERT_NE(frame, nullptr);
        CXTPToolBar* bar = frame->GetCommandBars()->GetToolBar(11465);
        ASSERT_NE(bar, nullptr) << ribbon;
        auto* name = dynamic_cast<CXTPControlCustom*>(bar->GetControls()->FindControl(37483));
        ASSERT_NE(name, nullptr) << ribbon;
        CRect field;
        frame->GetNameBox()->GetClientRect(&field);
        // The field may grow by its borders, 3 above and 3 below, with 4 more allowed. The fixed
        // limit of 40 on the next line catches the case in which the field itself has taken the
        // height of its list.
        EXPECT_LE(name->GetSize(nullptr).cy, field.Height() + 6 + 4) << ribbon;
        EXPECT_LT(name->GetSize(nullptr).cy, 40) << ribbon;
        // Finished inside the loop, so that the second style starts after the first program has
        // ended.
        Finish(*app);
    }
}

TEST_F(ClassicBarsTest, ShowingAndRemovingTouchTheBarsThatExist)
{
    for (bool ribbon : {false, true}) {
        auto app = StartIn(ribbon);
        CSMainFrame* frame = GetSMainFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(bool(frame->IsRibbonStyle()), ribbon);
        CXTPCommandBars* bars = frame->GetCommandBars();
        // Ribbon style has the formula bar and the full-screen bar only.
        for (UINT id : kClassicIds)
            EXPECT_EQ(bars->GetToolBar(id) != nullptr, !ribbon || id == 11465 || id == 11003) << ribbon << " " << id;
        if (ribbon) {
            EXPECT_TRUE(bars->GetToolBar(11465)->GetFlags() & xtpFlagStretched);
            EXPECT_FALSE(bars->GetToolBar(11003)->IsVisible());
            EXPECT_EQ(bars->GetToolBar(11003)->GetDockingFlags(), DWORD(xtpFlagFloating));
        }
        // Called in ribbon style too, where six of the eight bars do not exist, so it has to pass
        // over those that are missing.
        frame->ShowToolbars(FALSE);
        for (UINT id : kClassicIds)
            if (CXTPToolBar* bar = bars->GetToolBar(id)) {
                EXPECT_FALSE(bar->IsVisible()) << id;
            }
        frame->ShowToolbars(TRUE);
        // The formula bar is the one asserted because it exists in both styles.
        EXPECT_TRUE(bars->GetToolBar(11465)->IsVisible());
        frame->RemoveToolbars();
        // Bar 11008 is not among the bars the frame shows and removes.
        for (UINT id : kClassicIds)
            EXPECT_EQ(bars->GetToolBar(id) == nullptr, id != 11008 || ribbon) << ribbon << " " << id;
        EXPECT_EQ(bars->GetMenuBar(), nullptr);
        // A second removal meets bars and a menu bar that are already gone, and must cope with
        // finding none.
        frame->RemoveToolbars(); // nothing left to remove
        Finish(*app);
    }
}

TEST_F(ClassicBarsTest, TheCustomiseCommandsShowTheSheetInEitherStyle)
{
    for (bool ribbon : {false, true}) {
        auto app = StartIn(ribbon);
        CSMainFrame* frame = GetSMainFrame();
        ASSERT_NE(frame, nullptr);
        for (UINT command : {37034u, 9260u}) {
            // Lays down Cancel as the answer to the Customize sheet, so that showing it returns
            // without a user.
            HeadlessScriptSetForTesting({{u"Customize", IDCANCEL, {}}});
            // Throws away what was logged so far. A line naming the sheet afterwards must then
            // come from this command and not from the turn before.
            HeadlessLogTakeForTesting();
            frame->SendMessage(WM_COMMAND, command, 0);
            // Cleared after each command, so that an answer nobody used does not serve a later
            // dialog.
            HeadlessScriptSetForTesting({});
            bool shown = false;
            for (const std::u16string& line : HeadlessLogTakeForTesting())
                shown = shown || line.find(u"Customize") != std::u16string::npos;
            EXPECT_TRUE(shown) << command << " ribbon " << ribbon;
        }
        // The ribbon's quick-access sheet is the frame's own.
        HeadlessScriptSetForTesting({{u"Customize", IDCANCEL, {}}});
        EXPECT_EQ(frame->ShowQuickAccessCustomize(0), 1);
        HeadlessScriptSetForTesting({});
        Finish(*app);
    }
}

TEST_F(ClassicBarsTest, TheWorkbookMenuGivesTheCategoriesAndTheExtraImageLoads)
{
    // Declared outside the loop because the classic program has to keep running for the menu
    // checks below. The ribbon one is finished in its own turn, before the second starts.
    App menuStyle;
    for (bool ribbon : {true, false}) {
        auto app = StartIn(ribbon);
        CSMainFrame* frame = GetSMainFrame();
        ASSERT_NE(frame, nullptr);
        CXTPImageManagerIcon* extra = frame->GetCommandBars()->GetImageManager()->GetImage(23162, 18);
        ASSERT_NE(extra, nullptr) << "ribbon " << ribbon;
        EXPECT_EQ(extra->GetWidth(), 18);
        if (ribbon)
            Finish(*app);
        else
            menuStyle = std::move(app);
    }
    CMenu menu;
    // The categories carry handles to submenus of the menu passed in. They are read before
    // DestroyMenu, which destroys the submenus along with it.
    const std::vector<CQVCustomizeCategory> categories = QVCustomizeCategories(menu, 11453);
    std::vector<std::u16string> names;
    for (const CQVCustomizeCategory& c : categories)
        names.emplace_back(c.name.GetString());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"File", u"Edit", u"View", u"Insert", u"Format", u"Tools", u"Data",
                                                   u"Window", u"Help"}));
    // Keeps the indexes below within the list when the names did not match. Going by those names,
    // 0 is File, 1 is Edit and 5 is Tools.
    ASSERT_EQ(categories.size(), 9u);
    auto lastId = [](HMENU sub) { return ::GetMenuItemID(sub, ::GetMenuItemCount(sub) - 1); };
    // The object verbs leave the edit category, the customise command and its separator the
    // tools category.
    EXPECT_EQ(lastId(categories[1].menu), 57857u);
    EXPECT_EQ(lastId(categories[5].menu), 42187u);
    EXPECT_EQ(lastId(categories[0].menu), 57665u);
    menu.DestroyMenu();
    Finish(*menuStyle);
}

TEST_F(ClassicBarsTest, TheBorderPresetsBarIsMadeOnlyForItsRequest)
{
    auto app = StartIn(false);
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    XTP_COMMANDBARS_CREATEBAR request;
    request.nID = 40160;
    request.bPopup = TRUE;
    // Asks through the command bars, as a button opening its popup would, while the two refusals
    // below call the frame's function directly.
    CXTPCommandBar* bar = frame->GetCommandBars()->RequestBar(request);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetControls()->GetCount(), 12);
    EXPECT_EQ(bar->GetWidth(), 92);
    EXPECT_EQ(std::get<1>(TearOff(bar)), UINT(11004));
    // The bar was made for this request and no control holds it, so the caller releases it.
    bar->InternalRelease();
    XTP_COMMANDBARS_CREATEBAR other;
    other.nID = 40161;
    EXPECT_EQ(frame->CreateFrameCommandBar(&other), nullptr);
    // A missing request is answered like an unknown id, with no bar.
    EXPECT_EQ(frame->CreateFrameCommandBar(nullptr), nullptr);
    Finish(*app);
}

TEST_F(ClassicBarsTest, AContextMenuShowsWithTheMiniBarOrAlone)
{
    auto app = StartIn(false);
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    CXTPCommandBarsContextMenus* menus = frame->GetCommandBars()->GetContextMenus();
    ASSERT_NE(menus->FindCommandBar(CSMainFrame::MiniBarId), nullptr);
    // Taken before the first showing, so that the count afterwards tells whether the bar made for
    // it was removed again.
    const int registered = menus->GetCount();
    // The function box's menu, whose commands the frame always offers.
    TestPopupMenuChoose(37057);
    // The return value is the command chosen; 0 stands both for a menu that was dismissed and for
    // one that does not exist.
    const UINT withMini = frame->ShowContextMenu(11454);
    EXPECT_EQ(menus->GetCount(), registered) << "the bar made for the showing goes";
    TestPopupMenuChoose(0);
    EXPECT_EQ(frame->ShowContextMenu(11454), 0u) << "dismissed";
    EXPECT_EQ(frame->ShowContextMenu(1), 0u) << "no such menu";

    // This removes the mini bar too, so the next showing has to work without it and return the
    // same command.
    menus->RemoveAll();
    TestPopupMenuChoose(37057);
    const UINT alone = frame->ShowContextMenu(11454);
    EXPECT_EQ(withMini, 37057u);
    EXPECT_EQ(alone, 37057u);
    Finish(*app);
}

TEST_F(ClassicBarsTest, TheFormattingBarsPopupsFollowTheRememberedValues)
{
    auto app = StartIn(false);
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    CXTPToolBar* format = frame->GetCommandBars()->GetToolBar(11001);
    ASSERT_NE(format, nullptr);
    auto* borders = dynamic_cast<CXTPControlPopupIcon*>(format->GetControls()->FindControl(40160));
    auto* font = dynamic_cast<CXTPControlPopupColor*>(format->GetControls()->FindControl(40064));
    auto* fill = dynamic_cast<CXTPControlPopupColor*>(format->GetControls()->FindControl(40208));
    ASSERT_TRUE(borders && font && fill);
    // A remembered preset is a position in this popup: preset 2 takes the icon of the control at
    // index 2.
    CXTPControls* presets = borders->GetCommandBar()->GetControls();

    frame->m_borderPreset = 2;
    frame->m_fontColorIndex = 10;
    frame->m_fillColorIndex = 12;
    // The fields were set directly and the bar knows nothing of them yet; the update carries them
    // to the three buttons.
    format->OnUpdateCmdUI(frame, FALSE);
    EXPECT_EQ(borders->GetIconId(), presets->GetAt(2)->GetIconId());
    EXPECT_EQ(font->GetColor(), PaletteIndexToRGB(10));
    EXPECT_EQ(fill->GetColor(), PaletteIndexToRGB(12));

    // An automatic fill and a preset the popup lacks leave what is shown.
    frame->m_fillColorIndex = 255;
    // The popup has twelve presets, so 99 lies beyond its end. The icon must stay as it was, and
    // the button must stay enabled.
    frame->m_borderPreset = 99;
    format->OnUpdateCmdUI(frame, FALSE);
    EXPECT_EQ(fill->GetColor(), PaletteIndexToRGB(12));
    EXPECT_EQ(borders->GetIconId(), presets->GetAt(2)->GetIconId());
    EXPECT_TRUE(borders->GetEnabled());
    Finish(*app);
}

TEST_F(ClassicBarsTest, AColourPickedFromASelectorBecomesTheFontOrFillColour)
{
    auto app = StartIn(false);
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    CXTPToolBar* format = frame->GetCommandBars()->GetToolBar(11001);
    ASSERT_NE(format, nullptr);
    const struct {
        int popup, selector;
        // A pointer to member lets one loop serve both colours: the same steps run once against
        // the font's field and once against the fill's.
        BYTE CSFrameData::* field;
    } cases[] = {{40064, 40209, &CSFrameData::m_fontColorIndex}, {40208, 40210, &CSFrameData::m_fillColorIndex}};
    for (const auto& c : cases) {
        CXTPControl* popup = format->GetControls()->FindControl(c.popup);
        ASSERT_NE(popup, nullptr);
        auto* selector = dynamic_cast<CXTPControlColorSelector*>(popup->GetCommandBar()->GetControls()->FindControl(c.selector));
        ASSERT_NE(selector, nullptr);
        // The fourth colour is read further down, so the selector must hold more than three.
        ASSERT_GT(selector->GetColorCount(), 3);
        // Starts from 255, so that a changed value shows that the notification was acted on and an
        // unchanged one that it was ignored.
        frame->*c.field = 255;
        NMXTPCONTROL notify{};
        notify.hdr.hwndFrom = frame->m_hWnd;
        notify.hdr.code = CBN_XTP_EXECUTE;
        // The notification comes from the selector inside the popup and not from the button, so
        // the frame has to tell font from fill by the selector's id.
        notify.hdr.idFrom = UINT_PTR(c.selector);
        notify.pControl = selector;
        // Nothing chosen yet leaves the colour.
        selector->SetColor(COLORREF(-1));
        frame->SendMessage(WM_NOTIFY, WPARAM(c.selector), reinterpret_cast<LPARAM>(&notify));
        EXPECT_EQ(frame->*c.field, 255) << c.selector;
        const COLORREF picked = selector->GetColorAt(3);
        selector->SetColor(picked);
        frame->SendMessage(WM_NOTIFY, WPARAM(c.selector), reinterpret_cast<LPARAM>(&notify));
        EXPECT_NE(frame->*c.field, 255) << c.selector;
        // The field stores a palette index while the selector gives a colour. Turning the index
        // back into a colour avoids relying on the order of the palette.
        EXPECT_EQ(PaletteIndexToRGB(frame->*c.field), picked) << c.selector;
    }
    Finish(*app);
}
