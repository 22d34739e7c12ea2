// The program started in process with its main frame, first workbook and sheet window; the
// registry store, data and runtime folders in a temporary folder.
#pragma once

#include "apps/qvcalc/application/SApp.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/SMultiDocTemplate.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/AppMain.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace frametest {

// Runs the whole program inside the test process, once for each test. SetUp points the environment
// at temporary folders, starts the application, then walks from its template to the first
// workbook, view, pane manager and active sheet. The helpers work on those pointers, so they need
// a SetUp that got to its end. TearDown runs even after a failed SetUp and undoes the steps
// roughly in reverse.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        // The ribbon's tabs are read through the XML reader.
        HMODULE reader = ::LoadLibraryW(u"msxml6");
        auto reg = reader ? reinterpret_cast<HRESULT (*)()>(::GetProcAddress(reader, "DllRegisterServer")) : nullptr;
        // False when the module, its export or the registration fails; the test still goes on, so
        // tests that need ribbon tabs must look at this flag.
        m_ribbon = reg && SUCCEEDED(reg());
        // The environment has to be redirected before the application object exists, so that
        // start-up already sees the temporary folders.
        Point("XDG_DATA_HOME", m_config.file("data"));
        Point("XDG_RUNTIME_DIR", m_config.file("run"));
        ::chmod(m_config.file("run").c_str(), 0700);
        TestInputResetForTesting();
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        qvmfc::SetCommandLineArgs({});
        app = std::make_unique<CSApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = GetSMainFrame();
        ASSERT_NE(frame, nullptr);
        POSITION pos = app->GetSTemplate()->GetFirstDocPosition();
        // A missing document and one of another type both end as null here, so the single
        // assertion below covers both.
        book = pos ? dynamic_cast<CSWorkbook*>(app->GetSTemplate()->GetNextDoc(pos)) : nullptr;
        ASSERT_NE(book, nullptr);
        POSITION views = book->GetFirstViewPosition();
        view = dynamic_cast<CSView*>(book->GetNextView(views));
        ASSERT_NE(view, nullptr);
        ::SetFocus(view->m_hWnd);
        TestPumpMessages();
        panes = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager());
        ASSERT_NE(panes, nullptr);
        sheet = book->GetActiveSheet();
        ASSERT_NE(sheet, nullptr);
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        // The application is created before the first assertion, so this cleanup also runs when
        // SetUp stopped halfway and left later pointers null.
        if (app) {
            app->CloseAllDocuments(TRUE);
            if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
                app->m_pMainWnd->DestroyWindow();
            app->m_pMainWnd = nullptr;
            app->ExitInstance();
            MSG msg;
            // Messages still queued would otherwise be delivered during the next test in this
            // process.
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            }
        }
        for (const auto& [name, old] : m_saved)
            old.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), old.c_str(), 1);
        CoUninitialize();
    }
    void Point(const char* name, const std::string& folder)
    {
        // The old value is copied into m_saved before setenv, which may invalidate the pointer
        // getenv returned.
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? old : "");
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    void Command(UINT id)
    {
        frame->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    // Gives the first pane whose dynamic type is Pane or derives from it, or null when the frame
    // has none.
    template <class Pane>
    Pane* FramePane()
    {
        for (COrvantaPaneBase* p : panes->GetPanes())
            if (auto* pane = dynamic_cast<Pane*>(p))
                return pane;
        return nullptr;
    }
    // Takes the column first, whereas FindCell takes the row first. The column is narrowed to a
    // byte, so 256 would read column 0.
    std::u16string Text(int col, int row)
    {
        CSCell* c = sheet->FindCell(WORD(row), BYTE(col));
        return c ? c->GetValueString(*sheet->ctx()) : u"";
    }
    bool Logged(std::u16string_view part)
    {
        for (const std::u16string& line : HeadlessLogTakeForTesting())
            if (line.find(part) != std::u16string::npos)
                return true;
        return false;
    }
    CSSpreadView& grid() { return *view->GetSpreadView(); }

    bool m_ribbon = false; // the XML reader is there, so ribbon style builds its tabs
    // Declared before app and therefore destroyed after it.
    TempConfigDir m_config;
    std::vector<std::pair<std::string, std::string>> m_saved;
    std::unique_ptr<CSApp> app;
    CSMainFrame* frame = nullptr;
    CSWorkbook* book = nullptr;
    CSView* view = nullptr;
    CSDoc* sheet = nullptr;
    COrvantaPanesManager* panes = nullptr;
};

} // namespace frametest
