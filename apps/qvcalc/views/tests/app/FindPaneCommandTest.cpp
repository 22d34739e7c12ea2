// Find and Replace through the program's main frame: the commands open the task panes with the
// named pane active, a find from that pane selects the match, and an embedded workbook keeps the
// modal dialog.
#include "apps/qvcalc/application/SApp.h"
#include "apps/qvcalc/datadlg/FindReplacePanes.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/frame/SessionState.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/SMultiDocTemplate.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "platform/mfcui/AppMain.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

// Runs the real program for each test, with its data and runtime folders in a temporary directory.
// SetUp finds the frame, the first workbook, its view and the panes manager in turn. Those are
// plain pointers into the running program and hold only until TearDown closes it; app alone is
// owned here.
class FindPaneCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders are set before the program object is made, so that it starts with them and
        // not with the user's own.
        Point("XDG_DATA_HOME", m_config.file("data"));
        // The XDG rules want a runtime directory that only its owner can enter, hence the mode
        // 0700 set on the next line.
        Point("XDG_RUNTIME_DIR", m_config.file("run"));
        ::chmod(m_config.file("run").c_str(), 0700);
        TestInputResetForTesting();
        // Histories and pane state outlast a single program object, so they are cleared both
        // before a test and after it.
        ClearHistoriesForTesting();
        CSFindReplaceBasePane::ResetForTesting();
        HeadlessScriptSetForTesting({});
        qvmfc::SetCommandLineArgs({});
        app = std::make_unique<CSApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = GetSMainFrame();
        ASSERT_NE(frame, nullptr);
        POSITION pos = app->GetSTemplate()->GetFirstDocPosition();
        // A null position means that the program opened no document; book is then null and the
        // check below ends the setup.
        book = pos ? dynamic_cast<CSWorkbook*>(app->GetSTemplate()->GetNextDoc(pos)) : nullptr;
        ASSERT_NE(book, nullptr);
        POSITION views = book->GetFirstViewPosition();
        view = dynamic_cast<CSView*>(book->GetNextView(views));
        ASSERT_NE(view, nullptr);
        ::SetFocus(view->m_hWnd);
        TestPumpMessages();
        panes = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager());
        ASSERT_NE(panes, nullptr);
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        // TearDown also runs after a SetUp that failed early, when there may be no program or main
        // window yet.
        if (app) {
            // Documents close first, while the frame still exists; then the window goes, its
            // pointer is cleared and ExitInstance runs.
            app->CloseAllDocuments(TRUE);
            if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
                app->m_pMainWnd->DestroyWindow();
            app->m_pMainWnd = nullptr;
            app->ExitInstance();
            MSG msg;
            // Empties the thread's message queue, so that nothing left by this program is handled
            // in the next test.
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            }
        }
        ClearHistoriesForTesting();
        CSFindReplaceBasePane::ResetForTesting();
        // An empty saved value stands for a variable that was not set, so it is removed and not
        // set to an empty string.
        for (const auto& [name, old] : m_saved)
            old.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), old.c_str(), 1);
    }
    void Point(const char* name, const std::string& folder)
    {
        const char* old = std::getenv(name);
        // The old value is copied before setenv, which may overwrite the text that getenv pointed
        // to.
        m_saved.emplace_back(name, old ? old : "");
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    // Finds a pane by its C++ type, not its name or position, and returns the first that fits, or
    // null. It needs panes to be set, so it works only after SetUp.
    template <class Pane>
    Pane* FramePane()
    {
        for (COrvantaPaneBase* p : panes->GetPanes())
            if (auto* pane = dynamic_cast<Pane*>(p))
                return pane;
        return nullptr;
    }
    void Command(UINT id)
    {
        frame->SendMessage(WM_COMMAND, id, 0);
        // Some work is posted instead of done at once; pumping lets it finish before the test
        // looks at panes or focus.
        TestPumpMessages();
    }
    CSSpreadView& grid() { return *view->GetSpreadView(); }

    TempConfigDir m_config;
    std::vector<std::pair<std::string, std::string>> m_saved;
    std::unique_ptr<CSApp> app;
    CSMainFrame* frame = nullptr;
    CSWorkbook* book = nullptr;
    CSView* view = nullptr;
    COrvantaPanesManager* panes = nullptr;
};

TEST_F(FindPaneCommands, TheCommandsOpenTheirPaneAndItsFindSelectsTheMatch)
{
    auto* find = FramePane<CSFindPane>();
    auto* replace = FramePane<CSReplacePane>();
    ASSERT_NE(find, nullptr);
    ASSERT_NE(replace, nullptr);
    CSDoc* sheet = book->GetActiveSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->SetCellText(3, 5, u"pear");

    // The panes are closed first, so that the check after the command proves that Find opened
    // them.
    panes->showPanes(0);
    ASSERT_TRUE(panes->isPaneClosed());
    Command(ID_EDIT_FIND);
    EXPECT_FALSE(panes->isPaneClosed()) << "the closed task panes open";
    EXPECT_EQ(panes->getActivePane(), find);
    EXPECT_EQ(::GetFocus(), find->m_findCombo.m_hWnd);

    // Enter in the pane's box runs find next over the active sheet window.
    find->m_findCombo.SetWindowText(u"pear");
    find->m_findCombo.SendMessage(WM_CHAR, VK_RETURN, 0);
    const POINT at = grid().GetActiveCell();
    // The cell was filled as column 3, row 5, and the active cell gives x as the column and y as
    // the row.
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.y, 5);

    Command(ID_EDIT_REPLACE);
    EXPECT_EQ(panes->getActivePane(), replace);
    // Hiding activates the pane of string 10678, the format pane.
    EXPECT_TRUE(frame->ShowTaskPane(find->getName(), FALSE));
    EXPECT_NE(panes->getActivePane(), replace);
}

TEST_F(FindPaneCommands, AnEmbeddedWorkbookRunsTheDialog)
{
    auto* find = FramePane<CSFindPane>();
    ASSERT_NE(find, nullptr);
    // The flag alone turns the open workbook into an embedded one for the command. It is put back
    // at the end so that TearDown closes an ordinary workbook.
    book->m_bEmbedded = TRUE;
    COrvantaPaneBase* before = panes->getActivePane();
    HeadlessScriptSetForTesting({{u"#1206", IDCANCEL, {}}});
    Command(ID_EDIT_FIND);
    HeadlessAnswer unused;
    // An answer is used up by the dialog that takes it. Finding none left shows that the dialog
    // ran, and the unchanged active pane shows that the task panes were not used as well.
    EXPECT_FALSE(HeadlessScriptTake(u"#1206", u"", &unused)) << "the find dialog ran";
    EXPECT_EQ(panes->getActivePane(), before);
    book->m_bEmbedded = FALSE;
}

} // namespace
