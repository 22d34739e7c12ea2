// The workbook's window in its native file: a 2 x 2 split with a selection, a current cell and a
// scrolled pane comes back when the file opens in a new window.
#include "apps/qvcalc/application/SApp.h"
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/model/workbook/SMultiDocTemplate.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/GridView.h"
#include "apps/qvcalc/views/SView.h"

#include "platform/mfcui/AppMain.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <sys/stat.h>

namespace {

// Each test runs a whole application instance, started in SetUp with its data and runtime folders
// inside a temporary directory and shut down in TearDown before the environment is put back.
class NativeWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variables have to be set before the application object exists, so whatever it looks
        // up while starting already lands in the temporary folder. The runtime folder also gets
        // mode 0700, since the XDG rules want it accessible to its owner alone.
        Point("XDG_DATA_HOME", m_config.file("data"));
        Point("XDG_RUNTIME_DIR", m_config.file("run"));
        ::chmod(m_config.file("run").c_str(), 0700);
        qvmfc::SetCommandLineArgs({});
        app = std::make_unique<CSApp>();
        ASSERT_TRUE(app->InitInstance());
    }
    void TearDown() override
    {
        // Documents go first, while their frames and the main window still exist. The main window
        // is destroyed only if it still has a handle, and its pointer is cleared before
        // ExitInstance. Messages left in the queue are then drained, so none reach a later test in
        // the same process.
        if (app) {
            app->CloseAllDocuments(TRUE);
            if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
                app->m_pMainWnd->DestroyWindow();
            app->m_pMainWnd = nullptr;
            app->ExitInstance();
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            }
        }
        // Empty saved text stands for a variable that was not set, so it is unset again.
        for (const auto& [name, old] : m_saved)
            old.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), old.c_str(), 1);
    }
    // Saves the old value, then creates the folder and sets the variable to it. Use each name once
    // per test: values are restored in saving order, so a second entry would put back the first
    // temporary folder.
    void Point(const char* name, const std::string& folder)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? old : "");
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    // Returns the template's first document, or null when none is open; the test relies on that
    // null to see that closing worked.
    CSWorkbook* OnlyBook()
    {
        POSITION pos = app->GetSTemplate()->GetFirstDocPosition();
        return pos ? dynamic_cast<CSWorkbook*>(app->GetSTemplate()->GetNextDoc(pos)) : nullptr;
    }
    static CSChildFrame* FrameOf(CSWorkbook& book)
    {
        POSITION views = book.GetFirstViewPosition();
        auto* view = dynamic_cast<CSView*>(book.GetNextView(views));
        return view ? dynamic_cast<CSChildFrame*>(view->GetParentFrame()) : nullptr;
    }
    // A splitter pane holds a CSView, and the grid is the view inside that. Null comes back if
    // either is of another type, so callers check before use.
    static CSGridView* Grid(CSChildFrame& frame, int row, int col)
    {
        auto* view = dynamic_cast<CSView*>(frame.GetSplitter().GetPane(row, col));
        return view ? dynamic_cast<CSGridView*>(view->GetInnerView()) : nullptr;
    }

    // Declared before app and so destroyed after it: the folder outlives the application object.
    TempConfigDir m_config;
    std::vector<std::pair<std::string, std::string>> m_saved;
    std::unique_ptr<CSApp> app;
};

TEST_F(NativeWindows, TheSplitSelectionAndScrollComeBack)
{
    CSWorkbook* book = OnlyBook();
    ASSERT_NE(book, nullptr);
    CSChildFrame* frame = FrameOf(*book);
    ASSERT_NE(frame, nullptr);
    CSplitterWnd& splitter = frame->GetSplitter();
    // Both splits are needed before pane (1, 1) exists.
    ASSERT_TRUE(splitter.SplitColumn(300));
    ASSERT_TRUE(splitter.SplitRow(200));
    CSGridView* lowerRight = Grid(*frame, 1, 1);
    ASSERT_NE(lowerRight, nullptr);
    // The active cell (2, 3) lies inside the selection but on none of its corners, and x and y
    // differ, so a swapped axis or a cell reset to a corner would show up below.
    lowerRight->SelectRangeWithActive(RECT{1, 2, 3, 4}, POINT{2, 3});
    CSGridView* lowerLeft = Grid(*frame, 1, 0);
    ASSERT_NE(lowerLeft, nullptr);
    lowerLeft->SetFirstRow(40, 0);
    // Measured before saving, as the splitter's actual width may differ from the 300 asked for.
    const int widths[2] = {[&] {
                               int c = 0, m = 0;
                               splitter.GetColumnInfo(0, c, m);
                               return c;
                           }(),
                           0};
    const std::string path = m_config.file("windows.qzs");
    ASSERT_TRUE(book->OnSaveDocument(qvwin::FromUtf8(path).c_str()));
    // The book must be gone before the file is opened, or the open could hand back the document
    // still in memory and prove nothing about the file.
    app->CloseAllDocuments(TRUE);
    ASSERT_EQ(OnlyBook(), nullptr);

    CDocument* opened = app->OpenDocumentFile(qvwin::FromUtf8(path).c_str());
    auto* again = dynamic_cast<CSWorkbook*>(opened);
    ASSERT_NE(again, nullptr);
    CSChildFrame* restored = FrameOf(*again);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetSplitter().GetColumnCount(), 2);
    EXPECT_EQ(restored->GetSplitter().GetRowCount(), 2);
    int current = 0, minimum = 0;
    restored->GetSplitter().GetColumnInfo(0, current, minimum);
    // The split bar's own width may move the divide by a few pixels.
    EXPECT_NEAR(current, widths[0], 4);
    // One window: the program adds none of its own to a workbook that brought its window.
    std::set<CFrameWnd*> frames;
    // GetNextView moves the position on and makes it null after the last view. The panes' views
    // share a frame, so the set counts windows, not views.
    POSITION views = again->GetFirstViewPosition();
    while (views)
        frames.insert(again->GetNextView(views)->GetParentFrame());
    EXPECT_EQ(frames.size(), 1u);
    CSGridView* grid = Grid(*restored, 1, 1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetActiveCell().x, 2);
    EXPECT_EQ(grid->GetActiveCell().y, 3);
    const RECT sel = grid->GetSelectionRange();
    EXPECT_EQ(sel.left, 1);
    EXPECT_EQ(sel.top, 2);
    EXPECT_EQ(sel.right, 3);
    EXPECT_EQ(sel.bottom, 4);
    ASSERT_NE(Grid(*restored, 1, 0), nullptr);
    EXPECT_EQ(Grid(*restored, 1, 0)->RowMap().m_nFirst, 40);
}

} // namespace
