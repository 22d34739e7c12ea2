// A started word processor for tests: the registry store, the user's data folder and the
// runtime folder in a temporary folder, and the application's start-up steps recorded.
#pragma once

#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qvwtest {

using Steps = std::vector<std::string>;

// Keeps an environment variable pointed at a folder for one test.
class EnvFolder {
public:
    EnvFolder(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        std::filesystem::create_directories(value);
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvFolder()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

inline CString ReadValue(HKEY root, const char16_t* path, const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return u"<no key>";
    WCHAR buf[256]{};
    DWORD type = 0, size = sizeof buf;
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? CString(buf) : CString(u"<none>");
}

inline void WriteValue(const char16_t* path, const char16_t* name, const char16_t* value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const CString text(value);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                   DWORD((text.GetLength() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // New documents take the printer's paper: the tests lay out on A4 whatever the locale.
        qvmfc::SetDefaultPrinterPaperForTesting(DMPAPER_A4, DMORIENT_PORTRAIT);
        PageFormat::AskPrinterAgainForTesting();
        m_data = std::make_unique<EnvFolder>("XDG_DATA_HOME", m_config.file("data"));
        m_runtime = std::make_unique<EnvFolder>("XDG_RUNTIME_DIR", m_config.file("run"));
        ::chmod(m_config.file("run").c_str(), 0700);
        CWApp::s_stepLog = [this](const char* step) { steps.emplace_back(step); };
    }
    void TearDown() override
    {
        CWApp::s_stepLog = nullptr;
        CQVApp::s_bRegisterOnly = FALSE;
        qvmfc::SetDefaultPrinterPaperForTesting(0, DMORIENT_PORTRAIT);
        PageFormat::AskPrinterAgainForTesting();
        qvmfc::SetCommandLineArgs({});
    }
    // Starts an application on the arguments; Finish ends it.
    std::unique_ptr<CWApp> Start(std::vector<std::u16string> args, BOOL* started = nullptr)
    {
        qvmfc::SetCommandLineArgs(std::move(args));
        auto app = std::make_unique<CWApp>();
        const BOOL ok = app->InitInstance();
        // Words are typed as written: the tests of the capital corrections switch them on.
        CWOptions::Get().m_autoCorrect = {0, 0, 0, 0};
        if (started)
            *started = ok;
        return app;
    }
    void Finish(CWApp& app)
    {
        app.CloseAllDocuments(TRUE);
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        app.ExitInstance();
        // The main window's end leaves a quit message that the next test's print job would see.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    TempConfigDir m_config;
    std::unique_ptr<EnvFolder> m_data, m_runtime;
    Steps steps;
};

// A started application with its first document's view active; ended after the test.
class AppViewFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        TestPumpMessages();
    }
    void TearDown() override
    {
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
};

} // namespace qvwtest
