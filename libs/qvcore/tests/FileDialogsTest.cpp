#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/XAppUI.h"
#include "libs/qvcore/files/FileDlgManager.h"
#include "libs/qvcore/files/QVFileDialog.h"

#include "libs/qvcore/tests/FrameworkTestSupport.h"
#include "platform/user/TestInput.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/SysInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

OSVERSIONINFOEXW Version(DWORD platform, DWORD major, DWORD minor, BYTE productType = VER_NT_WORKSTATION,
                         const char16_t* sp = u"")
{
    OSVERSIONINFOEXW v{};
    v.dwOSVersionInfoSize = sizeof v;
    v.dwPlatformId = platform;
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    v.wProductType = productType;
    for (int i = 0; sp[i] && i < 127; ++i)
        v.szCSDVersion[i] = sp[i];
    return v;
}

class CDialogsApp : public CQVApp {
public:
    CDialogsApp()
    {
        m_pszAppName = u"QvCoreDialogsTest";
        SetRegistryKey(u"Orvanta 5.0");
    }
    CString GetTemplatePath() override { return m_templates; }
    CString m_templates;
};

// A registry of its own, a documents folder with "docs\a.txt", a templates folder with
// "templates\t.qzp" and an "other" folder; the Windows version and current folder put back.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("qvcore_fd_" + std::to_string(::getpid()));
        for (const char* d : {"docs", "templates", "other"})
            fs::create_directories(m_root / d);
        std::ofstream(m_root / "docs" / "a.txt") << "a";
        std::ofstream(m_root / "templates" / "t.qzp") << "t";
        ::setenv("XDG_DOCUMENTS_DIR", (m_root / "docs").c_str(), 1);
        WCHAR cwd[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, cwd);
        m_savedCwd = cwd;
        m_app.m_templates = Win("templates") + u"\\";
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override
    {
        SetWindowsVersionForTesting(nullptr);
        SetCurrentDirectoryW(m_savedCwd.c_str());
        HeadlessScriptSetForTesting({});
        ::unsetenv("XDG_DOCUMENTS_DIR");
        fs::remove_all(m_root);
    }
    CString Win(const char* sub) const { return CString(qvwin::FromLinuxPath((m_root / sub).string()).c_str()); }
    static void UseVersion(const OSVERSIONINFOEXW& v) { SetWindowsVersionForTesting(&v); }

    TempConfigDir m_registry;
    qvcoretest::LanguageScope m_language;
    CDialogsApp m_app;
    fs::path m_root;
    std::u16string m_savedCwd;
};

TEST_F(FileDialogs, VersionCodeTable)
{
    struct Case {
        OSVERSIONINFOEXW v;
        int code;
    } cases[] = {
        {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0, u" C"), 1},
        {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0, u" A"), 0},
        {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0, u" A"), 4},
        {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 10), 3},
        {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 90), 6},
        {Version(VER_PLATFORM_WIN32_NT, 3, 51), 2},
        {Version(VER_PLATFORM_WIN32_NT, 4, 0), 5},
        {Version(VER_PLATFORM_WIN32_NT, 5, 0), 7},
        {Version(VER_PLATFORM_WIN32_NT, 5, 2), 7},
        {Version(VER_PLATFORM_WIN32_NT, 5, 1), 8},
        {Version(VER_PLATFORM_WIN32_NT, 6, 0), 10},
        {Version(VER_PLATFORM_WIN32_NT, 6, 0, VER_NT_SERVER), 11},
        {Version(VER_PLATFORM_WIN32_NT, 6, 1), 12},
        {Version(VER_PLATFORM_WIN32_NT, 6, 1, VER_NT_SERVER), 13},
        {Version(VER_PLATFORM_WIN32_NT, 6, 2), 14},
        {Version(VER_PLATFORM_WIN32_NT, 6, 3), 10},
        {Version(VER_PLATFORM_WIN32_NT, 10, 0), 0},
    };
    for (const Case& c : cases) {
        UseVersion(c.v);
        CXAppUI ui;
        EXPECT_EQ(ui.GetOSCode(), c.code) << c.v.dwMajorVersion << "." << c.v.dwMinorVersion;
        CQVFileDialog* dlg = ui.CreateFileDialog(TRUE, nullptr, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(dynamic_cast<BXFileDialog*>(dlg) != nullptr, c.code < 7);
        EXPECT_EQ(dynamic_cast<CQVFileDialogEx*>(dlg) != nullptr, c.code >= 7);
        delete dlg;
    }
    // XP with the reserved byte 3, and no extended record at all.
    OSVERSIONINFOEXW xp = Version(VER_PLATFORM_WIN32_NT, 5, 1);
    xp.wReserved = 3;
    UseVersion(xp);
    EXPECT_EQ(CXAppUI().GetOSCode(), 9);
    SetWindowsVersionForTesting(&xp, TRUE);
    EXPECT_EQ(CXAppUI().GetOSCode(), 8);
}

TEST_F(FileDialogs, ShellRouteRemembersTheFolderWithoutBackslashAndTheType)
{
    for (DWORD minor : {0u, 1u, 2u}) {
        UseVersion(Version(VER_PLATFORM_WIN32_NT, 6, minor));
        HeadlessScriptSetForTesting({{u"Open", IDOK, {{1136, u"2"}, {1148, u"a.txt"}}}});
        int index = 1;
        CString path = CQVFileDlgManager::ShowDialog(TRUE, CString(), CString(), u"All|*.*|Text|*.txt||", index,
                                                     CString(), Win("docs"), CString(), -1, 0x1006);
        EXPECT_EQ(path, Win("docs") + u"\\a.txt");
        EXPECT_EQ(index, 2);
        EXPECT_EQ(m_app.GetProfileString(u"", u"LastOpenDir"), Win("docs"));
    }
    // Cancelled: no path, the type selected still reported.
    HeadlessScriptSetForTesting({{u"Open", IDCANCEL, {{1136, u"2"}}}});
    int index = 1;
    EXPECT_TRUE(CQVFileDlgManager::ShowDialog(TRUE, CString(), CString(), u"All|*.*|Text|*.txt||", index, CString(),
                                              Win("docs"), CString(), -1, 0x1006)
                    .IsEmpty());
    EXPECT_EQ(index, 2);
}

TEST_F(FileDialogs, ShellSaveIgnoresAnInitialFolderWithoutBackslash)
{
    m_app.WriteProfileString(u"", u"LastSaveDir", Win("other"));
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{1148, u"new"}}}});
    int index = 1;
    CString path = CQVFileDlgManager::ShowDialog(FALSE, CString(), u"txt", u"Text|*.txt||", index, CString(),
                                                 Win("docs"), CString(), -1, 6);
    EXPECT_EQ(path, Win("other") + u"\\new.txt");
}

TEST_F(FileDialogs, ClassicRouteForServersAndOldSystems)
{
    for (const OSVERSIONINFOEXW& v : {Version(VER_PLATFORM_WIN32_NT, 6, 0, VER_NT_SERVER),
                                      Version(VER_PLATFORM_WIN32_NT, 6, 1, VER_NT_SERVER),
                                      Version(VER_PLATFORM_WIN32_NT, 5, 1), Version(VER_PLATFORM_WIN32_NT, 4, 0)}) {
        UseVersion(v);
        m_app.WriteProfileInt(u"", u"RememberLastOpen", 0);
        HeadlessScriptSetForTesting({{u"Open", IDOK, {{1148, u"a.txt"}}}});
        int index = 1;
        CString path = CQVFileDlgManager::ShowDialog(TRUE, CString(), CString(), u"Text|*.txt||", index, CString(),
                                                     Win("docs"), CString(), -1, 0x1006);
        EXPECT_EQ(path, Win("docs") + u"\\a.txt");
        // The classic dialog keeps the folder with its backslash and, not remembering, leaves
        // the default folder alone.
        EXPECT_EQ(m_app.GetProfileString(u"", u"LastOpenDir"), Win("docs") + u"\\");
        EXPECT_EQ(m_app.GetProfileString(u"", u"DefaultOpenDir"), Win("docs") + u"\\");
    }
}

TEST_F(FileDialogs, ClassicCancelRestoresTheCurrentFolderAndTemplateTypeJumps)
{
    UseVersion(Version(VER_PLATFORM_WIN32_NT, 5, 0));
    SetCurrentDirectoryW(Win("other"));
    // Type 2 is the template type: the dialog goes to the templates folder, and back when the
    // type changes again; then the user goes elsewhere and cancels.
    HeadlessScriptSetForTesting({{u"Save As", IDCANCEL, {{1136, u"2"}, {1136, u"1"}, {1137, Win("templates").GetString()}}}});
    int index = 1;
    EXPECT_TRUE(CQVFileDlgManager::ShowDialog(FALSE, CString(), u"qzw", u"Doc|*.qzw|Template|*.qzp||", index,
                                              CString(), CString(), Win("templates") + u"\\", 2, 6)
                    .IsEmpty());
    WCHAR cwd[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    EXPECT_EQ(CString(cwd), Win("other"));
    EXPECT_EQ(index, 1);

    // Saved as a template: the templates folder becomes the last save folder, not the default.
    m_app.WriteProfileString(u"", u"DefaultSaveDir", Win("docs") + u"\\");
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{1136, u"2"}, {1148, u"new"}}}});
    index = 1;
    CString path = CQVFileDlgManager::ShowDialog(FALSE, CString(), u"qzp", u"Doc|*.qzw|Template|*.qzp||", index,
                                                 CString(), CString(), Win("templates") + u"\\", 2, 6);
    EXPECT_EQ(path, Win("templates") + u"\\new.qzp");
    EXPECT_EQ(m_app.GetProfileString(u"", u"LastSaveDir"), Win("templates") + u"\\");
    EXPECT_EQ(m_app.GetProfileString(u"", u"DefaultSaveDir"), Win("docs") + u"\\");
}

} // namespace
