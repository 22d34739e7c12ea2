// The spreadsheet's start-up and exit, in-process: the steps in order, register-only mode, no
// window for automation, opening a workbook once, the main window's placement, with the registry store and the user's folders in a temporary folder.
#include "apps/qvcalc/application/SApp.h"
#include "apps/qvcalc/frame/SessionState.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/workbook/SMultiDocTemplate.h"
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/AppMain.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using Steps = std::vector<std::string>;

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Point("XDG_DATA_HOME", m_config.file("data"));
        Point("XDG_RUNTIME_DIR", m_config.file("run"));
        ::chmod(m_config.file("run").c_str(), 0700);
        CSApp::s_stepLog = [this](const char* step) { steps.emplace_back(step); };
    }
    void TearDown() override
    {
        CSApp::s_stepLog = nullptr;
        qvmfc::SetCommandLineArgs({});
        for (const auto& [name, old] : m_saved)
            old.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), old.c_str(), 1);
    }
    void Point(const char* name, const std::string& folder)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? old : "");
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    std::unique_ptr<CSApp> Start(std::vector<std::u16string> args, BOOL* started = nullptr)
    {
        steps.clear();
        qvmfc::SetCommandLineArgs(std::move(args));
        auto app = std::make_unique<CSApp>();
        const BOOL ok = app->InitInstance();
        if (started)
            *started = ok;
        return app;
    }
    void Finish(CSApp& app)
    {
        app.CloseAllDocuments(TRUE);
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        app.ExitInstance();
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    TempConfigDir m_config;
    std::vector<std::pair<std::string, std::string>> m_saved;
    Steps steps;
};

TEST_F(AppTest, StartsInOrderWithANewWorkbookMaximisedAndEnds)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    EXPECT_EQ(steps, (Steps{"ordinary start", "drawing session", "framework started", "ole", "template", "settings",
                            "main frame", "placement", "shell command", "started"}));
    ASSERT_NE(app->m_pMainWnd, nullptr);
    EXPECT_TRUE(::IsZoomed(app->m_pMainWnd->m_hWnd)) << "no stored placement: maximised";
    EXPECT_NE(app->GetWheelMessage(), 0u);
    POSITION pos = app->GetSTemplate()->GetFirstDocPosition();
    EXPECT_NE(app->GetSTemplate()->GetNextDoc(pos), nullptr) << "a new workbook";
    // The idle pass leaves the format tables as it found them.
    CSCellFormatTable* const tables = CSCellFormatTable::Current();
    app->OnIdle(0);
    EXPECT_EQ(CSCellFormatTable::Current(), tables);
    const CString folder = app->GetTemplatePath();
    EXPECT_EQ(folder.Right(11), CString(u"\\Templates\\"));
    Finish(*app);
    EXPECT_EQ(steps.back(), "exited");
}

TEST_F(AppTest, RegisterOnlyIsTheFirstArgumentInItsOwnCase)
{
    const struct {
        std::vector<std::u16string> args;
        bool registerOnly;
    } cases[] = {{{u"/registeronly"}, true}, {{u"/registeronly", u"x"}, true}, {{u"/RegisterOnly"}, false}};
    for (const auto& c : cases) {
        BOOL started = FALSE;
        auto app = Start(c.args, &started);
        EXPECT_EQ(bool(app->IsRegisterOnly()), c.registerOnly);
        if (c.registerOnly) {
            EXPECT_FALSE(started) << "registers and ends";
            EXPECT_EQ(steps.back(), "registered");
            ASSERT_NE(app->m_pMainWnd, nullptr);
            EXPECT_FALSE(::IsWindowVisible(app->m_pMainWnd->m_hWnd)) << "no window shown";
        }
        Finish(*app);
    }
}

TEST_F(AppTest, AutomationAndEmbeddingShowNoWindow)
{
    for (const char16_t* arg : {u"/Automation", u"-Embedding"}) {
        BOOL started = FALSE;
        auto app = Start({arg}, &started);
        EXPECT_TRUE(started);
        ASSERT_NE(app->m_pMainWnd, nullptr);
        EXPECT_FALSE(::IsWindowVisible(app->m_pMainWnd->m_hWnd)) << qvwin::ToUtf8(arg);
        Finish(*app);
    }
}

TEST_F(AppTest, AnOpenWorkbookIsActivatedNotOpenedTwice)
{
    auto app = Start({u"/Automation"});
    const std::u16string path = qvwin::FromUtf8(m_config.file("book.qzs"));
    {
        auto* book = new CSWorkbook;
        ASSERT_TRUE(book->OnNewDocument());
        ASSERT_TRUE(book->OnSaveDocument(path.c_str()));
        book->OnCloseDocument();
    }
    CDocument* first = app->OpenDocumentFile(path.c_str());
    ASSERT_NE(first, nullptr);
    POSITION views = first->GetFirstViewPosition();
    EXPECT_NE(first->GetNextView(views), nullptr) << "an opened workbook has its window";
    EXPECT_EQ(app->OpenDocumentFile(path.c_str()), first);
    int open = 0;
    for (POSITION pos = app->GetSTemplate()->GetFirstDocPosition(); pos;) {
        app->GetSTemplate()->GetNextDoc(pos);
        ++open;
    }
    EXPECT_EQ(open, 1);
    EXPECT_EQ(app->OpenDocumentFile(qvwin::FromUtf8(m_config.file("missing.qzs")).c_str()), nullptr);
    Finish(*app);
}

TEST_F(AppTest, AMinimisedPlacementReopensNormal)
{
    auto first = Start({});
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWMINIMIZED;
    placement.rcNormalPosition = {10, 20, 610, 420};
    ASSERT_NE(qvmfc::CurrentAppProfile(), nullptr);
    SaveWindowPlacement(*qvmfc::CurrentAppProfile(), placement);
    Finish(*first);
    first.reset(); // one application object at a time, as in a process of the program

    auto second = Start({});
    ASSERT_NE(second->m_pMainWnd, nullptr);
    HWND frame = second->m_pMainWnd->m_hWnd;
    EXPECT_FALSE(::IsIconic(frame));
    EXPECT_FALSE(::IsZoomed(frame));
    WINDOWPLACEMENT now{};
    now.length = sizeof now;
    ASSERT_TRUE(::GetWindowPlacement(frame, &now));
    EXPECT_EQ(now.rcNormalPosition.right, 610);
    Finish(*second);
}

} // namespace
