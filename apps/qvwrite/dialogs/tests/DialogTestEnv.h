// Shared set-up of the dialog tests: an application whose registry key is private to the test,
// a private application-data folder, the language library as resource module, a chosen locale
// and fresh options.
#pragma once

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace wpdtest {

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        company = U16("QvWriteDialogs-" + name);
        app.SetRegistryKey(company.c_str());
        root = std::filesystem::temp_directory_path() / ("qvwdlg-" + name);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        SetLocale("en_US.UTF-8");
        language = ::LoadLibraryW(u"QVEnu.dll");
        oldResources = AfxGetResourceHandle();
        if (language)
            AfxSetResourceHandle(language);
        CWOptions::ResetForTesting();
        CWOptions::SetScreenSizeForTesting(1280, 1024);
        frame = new CFrameWnd;
        frame->Create(nullptr, u"Main");
        app.m_pMainWnd = frame;
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        AfxSetResourceHandle(oldResources);
        if (language)
            ::FreeLibrary(language);
        RegDeleteTreeW(HKEY_CURRENT_USER, (u"Software\\" + company).c_str());
        CWOptions::SetScreenSizeForTesting(0, 0);
        CWOptions::ResetForTesting();
        SetCurrentMeasureUnitFromOptions();
        ::unsetenv("LC_ALL");
        std::filesystem::remove_all(root);
    }
    static void SetLocale(const char* name) { ::setenv("LC_ALL", name, 1); }
    std::u16string Key(const std::u16string& section) const { return CWOptions::RegistryRoot() + u"\\" + section; }
    // Stores a number or text as the options do: the default value of a subkey.
    void Store(const std::u16string& section, const std::u16string& name, const std::u16string& text) const
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Key(section).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueW(key, name.c_str(), REG_SZ, text.c_str(), 0);
        RegCloseKey(key);
    }
    // The default value of a subkey; "<none>" when absent.
    std::u16string Stored(const std::u16string& section, const std::u16string& name) const
    {
        WCHAR buf[300] = {};
        LONG cb = sizeof buf;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Key(section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return u"<none>";
        const LSTATUS err = RegQueryValueW(key, name.c_str(), buf, &cb);
        RegCloseKey(key);
        return err == ERROR_SUCCESS ? std::u16string(buf) : u"<none>";
    }
    bool OptionsKeyExists() const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, CWOptions::RegistryRoot().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    bool Logged(std::u16string_view what)
    {
        for (const std::u16string& line : HeadlessLogTakeForTesting())
            if (line.find(what) != std::u16string::npos)
                return true;
        return false;
    }
    std::u16string WindowsPath(const std::filesystem::path& p) const { return qvwin::FromLinuxPath(p.string()); }

    CWinApp app{u"QvWriteDialogsTest"};
    CFrameWnd* frame = nullptr;
    std::u16string company;
    std::filesystem::path root;
    HMODULE language = nullptr;
    HINSTANCE oldResources = nullptr;
};

} // namespace wpdtest
