#include "libs/qvcore/app/Formats.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/files/ChooseFormatDlg.h"
#include "libs/qvcore/files/OpenSaveOptions.h"
#include "libs/qvcore/files/PortableMarker.h"

#include "libs/qvcore/tests/FrameworkTestSupport.h"
#include "libs/qvcore/tests/ServicesTestSupport.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/mfcui/ShObjIdl.h"
#include "platform/user/TestInput.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "platform/win/ShlObj.h"
#include "platform/win/SysInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class COptionsApp : public CQVApp {
public:
    COptionsApp()
    {
        m_pszAppName = u"QvCoreOptionsTest";
        SetRegistryKey(u"Orvanta 5.0");
    }
    BOOL FillDocFmtArrOpen(CQVDocFmtArr& arr) override
    {
        FillDocFmtArr(arr, u"Document|*.qzw|Text|*.txt||");
        return 0;
    }
    BOOL FillDocFmtArrSave(CQVDocFmtArr& arr, int) override
    {
        FillDocFmtArr(arr, u"Document|*.qzw|Rich Text|*.rtf|Text|*.txt||");
        return 0;
    }
};

class Options : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("qvcore_opt_" + std::to_string(::getpid()));
        fs::create_directories(m_root / "docs");
        ::setenv("XDG_DOCUMENTS_DIR", (m_root / "docs").c_str(), 1);
        m_docs = CString(qvwin::FromLinuxPath((m_root / "docs").string()).c_str()) + u"\\";
        HeadlessScriptSetForTesting({});
        qvmfc::RegisterShellFileDialogClasses();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        SetWindowsVersionForTesting(nullptr);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        fs::remove_all(m_root);
    }
    static DWORD StoredCheck(HKEY root)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, u"Software\\Orvanta 5.0\\Common", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return 0xDEAD;
        DWORD type = 0, value = 0xDEAD, size = 4;
        RegQueryValueExW(key, u"CheckMSFTAssocOnRun", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return value;
    }

    TempConfigDir m_registry;
    qvcoretest::LanguageScope m_language;
    COptionsApp m_app;
    fs::path m_root;
    CString m_docs;
};

TEST_F(Options, DefaultsAndTheRecordRoundTrip)
{
    OptionsOpenAndSave o;
    CSetNumRecentFilesAndDirsDlg::RegReadVarsFromRegistry(o);
    EXPECT_EQ(o.nNumRecentFilesAndDirs, 10u);
    for (const CString* dir : {&o.strDefaultSaveDir, &o.strDefaultOpenDir, &o.strLastSaveDir, &o.strLastOpenDir})
        EXPECT_EQ(*dir, m_docs);
    EXPECT_EQ(o.bRememberLastSave, 1);
    EXPECT_EQ(o.bRememberLastOpen, 1);
    EXPECT_EQ(o.bSaveAsToOriginal, 1);
    EXPECT_EQ(o.bAutoSave, 0);
    EXPECT_EQ(o.nAutoSaveMinutes, 15);
    EXPECT_EQ(o.bCheckAssocOnRun, 0); // first read: nothing stored yet

    o.nNumRecentFilesAndDirs = 4;
    o.strLastOpenDir = u"C:\\last\\";
    o.bSaveAsToOriginal = 0;
    o.nDefaultSaveFilterIdx = 2;
    o.bAutoSave = 1;
    o.nAutoSaveMinutes = 7;
    o.bCheckAssocOnRun = 0;
    CSetNumRecentFilesAndDirsDlg::RegSaveVarsToRegistry(o);
    OptionsOpenAndSave back;
    CSetNumRecentFilesAndDirsDlg::RegReadVarsFromRegistry(back);
    EXPECT_EQ(back.nNumRecentFilesAndDirs, 4u);
    EXPECT_EQ(back.strLastOpenDir, CString(u"C:\\last\\"));
    EXPECT_EQ(back.bSaveAsToOriginal, 0);
    EXPECT_EQ(back.nDefaultSaveFilterIdx, 2);
    EXPECT_EQ(back.bAutoSave, 1);
    EXPECT_EQ(back.nAutoSaveMinutes, 7);
    EXPECT_EQ(back.bCheckAssocOnRun, 0);
    EXPECT_EQ(m_app.GetProfileInt(u"Filters", u"idxSave", 0), 2u);
}

TEST_F(Options, PageShowsDefaultsAndRefusesOutOfRangeNumbers)
{
    struct Case {
        const char16_t* recent;
        const char16_t* minutes;
        bool accepted;
    } cases[] = {{u"0", u"15", false}, {u"17", u"15", false}, {u"5", u"0", false},
                 {u"5", u"201", false}, {u"16", u"200", true}};
    for (const Case& c : cases) {
        CSetNumRecentFilesAndDirsDlg page(1);
        EXPECT_EQ(page.m_nNumRecentFilesAndDirs, 10);
        EXPECT_EQ(page.m_strDefaultOpenDir, m_docs);
        EXPECT_EQ(page.m_bRememberLastOpen, 1);
        EXPECT_EQ(page.m_strOpenFormatName, CString(u"Document"));
        CPropertySheet sheet(u"Options");
        sheet.AddPage(&page);
        // A refused value keeps the sheet open; the next answer cancels it.
        HeadlessScriptSetForTesting({{u"Options", IDOK, {{55233, c.recent}, {55228, u"1"}, {55229, c.minutes}}},
                                     {u"Options", IDCANCEL, {}}});
        INT_PTR result = sheet.DoModal();
        EXPECT_EQ(result == IDOK, c.accepted) << std::string(c.recent, c.recent + 2);
        if (c.accepted) {
            EXPECT_EQ(m_app.GetProfileInt(u"", u"NumRecentFilesAndDirs", 0), 16u);
            EXPECT_EQ(m_app.GetProfileInt(u"AutoSave", u"AutoSaveMinutes", 0), 200u);
        }
    }
}

TEST_F(Options, RememberBoxesDisableTheirFolderAndBrowseControls)
{
    CSetNumRecentFilesAndDirsDlg page(1);
    CPropertySheet sheet(u"Options");
    sheet.AddPage(&page);
    HeadlessScriptSetForTesting({{u"Options", IDCANCEL, {}}});
    sheet.Create();
    ASSERT_NE(page.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55217)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55218)));
    ::SendMessageW(::GetDlgItem(page.m_hWnd, 55216), BM_SETCHECK, BST_UNCHECKED, 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(55216, BN_CLICKED), 0);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55217)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55218)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, 1)));
    sheet.DestroyWindow();
}

TEST_F(Options, CheckSettingFirstReadStoresOneAndReadsTheFirstByte)
{
    int check = 5, reserved = 9;
    CSetNumRecentFilesAndDirsDlg::RegReadMSOFTSettings(check, reserved);
    EXPECT_EQ(check, 0);
    EXPECT_EQ(StoredCheck(HKEY_CURRENT_USER), 1u);
    CSetNumRecentFilesAndDirsDlg::RegReadMSOFTSettings(check, reserved);
    EXPECT_EQ(check, 1);
    for (auto [stored, expected] : {std::pair<DWORD, int>{257, 1}, {2, 0}, {0, 0}}) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Common", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr);
        RegSetValueExW(key, u"CheckMSFTAssocOnRun", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), 4);
        RegCloseKey(key);
        CSetNumRecentFilesAndDirsDlg::RegReadMSOFTSettings(check, reserved);
        EXPECT_EQ(check, expected) << stored;
    }
}

TEST_F(Options, PortableMarkerTakesTheWritesAsText)
{
    const fs::path start = m_root / "start";
    fs::create_directories(start / "elsewhere");
    const std::string savedCwd = fs::current_path().string();
    fs::current_path(start);
    qvcore::ResetPortableMarkerForTesting();
    std::ofstream(start / "office_portable.ini") << "";
    (void)qvcore::PortableMarkerPath();
    fs::current_path(start / "elsewhere"); // browsing elsewhere does not move the marker
    CSetNumRecentFilesAndDirsDlg::RegSaveMSOFTSettings(5, 0);
    fs::current_path(savedCwd);
    const fs::path file = start / "office_portable.ini";
    auto text = [&] {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_NE(text().find("CheckMSFTAssocOnRun=0x1"), std::string::npos) << text();
    EXPECT_EQ(StoredCheck(HKEY_CURRENT_USER), 0xDEADu); // the registry is untouched
    // configparser reads the file as it stands.
    if (fs::exists("/usr/bin/python3")) {
        std::string cmd = "/usr/bin/python3 -c \"import configparser,sys; c=configparser.ConfigParser(); "
                          "c.read(sys.argv[1]); print(c['Software\\\\Orvanta 5.0\\\\Common']['CheckMSFTAssocOnRun'])\" '" +
                          file.string() + "' > '" + (m_root / "out.txt").string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream out(m_root / "out.txt");
        std::string line;
        std::getline(out, line);
        EXPECT_EQ(line, "0x1");
    }
    CSetNumRecentFilesAndDirsDlg::SetAllMSFTAssociationsXP();
    qvcore::ResetPortableMarkerForTesting();
    EXPECT_NE(text().find("ProgID=QVSpread.Document"), std::string::npos);
    EXPECT_NE(text().find("NullFile="), std::string::npos);
}

TEST_F(Options, AssociationsByRoute)
{
    SHChangeNotifyResetForTesting();
    // XP route (server edition): nothing associated, then all twelve set.
    OSVERSIONINFOEXW server{};
    server.dwOSVersionInfoSize = sizeof server;
    server.dwPlatformId = VER_PLATFORM_WIN32_NT;
    server.dwMajorVersion = 6;
    server.dwMinorVersion = 1;
    server.wProductType = VER_NT_SERVER;
    SetWindowsVersionForTesting(&server);
    EXPECT_EQ(CSetNumRecentFilesAndDirsDlg::HasAnyMissingAssoc(0), 1);
    for (unsigned identity : {2u, 3u, 6u})
        EXPECT_EQ(CSetNumRecentFilesAndDirsDlg::HasAnyMissingAssoc(identity), 0);
    CString exe;
    EXPECT_EQ(CSetNumRecentFilesAndDirsDlg::IsAssocXP(u".doc", exe), 0); // the shell's open-with
    EXPECT_NE(exe.Find(u"SHELL32.DLL"), -1);
    EXPECT_EQ(CSetNumRecentFilesAndDirsDlg::SetAllMSFTAssociationsXP(), 1);
    EXPECT_EQ(SHChangeNotifyCountForTesting(SHCNE_ASSOCCHANGED), 1);
    int values = 0;
    for (const char16_t* ext : {u".doc", u".docx", u".docm", u".xls", u".xlsx", u".xlsm", u".ppt", u".pptx", u".pptm",
                                u".pps", u".ppsx", u".ppsm"}) {
        std::u16string classes = u"Software\\Classes\\" + std::u16string(ext);
        HKEY key = nullptr;
        for (auto [path, name] : {std::pair<std::u16string, const char16_t*>{classes, nullptr},
                                  {classes + u"\\ShellNew", u"NullFile"},
                                  {u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + std::u16string(ext),
                                   u"ProgID"}})
            if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
                DWORD type = 0, size = 0;
                values += RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ;
                RegCloseKey(key);
            }
    }
    EXPECT_EQ(values, 36);

    // Vista route: the registration object decides; setting makes nothing missing.
    SetWindowsVersionForTesting(nullptr);
    EXPECT_EQ(CSetNumRecentFilesAndDirsDlg::HasAnyMissingAssoc(5), 0); // the XP route's ProgIDs count too
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.xlsm\\UserChoice",
                    0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    RegSetValueExW(key, u"ProgId", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"Other.Sheet"), 24);
    RegCloseKey(key);
    EXPECT_EQ(CSetNumRecentFilesAndDirsDlg::HasAnyMissingAssoc(4), 1);
    EXPECT_EQ(CSetNumRecentFilesAndDirsDlg::SetAllMSFTAssociationsVista(), 1);
    EXPECT_EQ(CSetNumRecentFilesAndDirsDlg::HasAnyMissingAssoc(0), 0);
}

TEST_F(Options, ChooseFormatRemembersPerPurposeAndOffersTheBodyForText)
{
    CQVDocFmtArr list;
    m_app.FillDocFmtArrSave(list, 0);
    {
        CChooseFormatDlg dlg(&list, FALSE, nullptr, nullptr);
        HeadlessScriptSetForTesting({{u"#23129", IDOK, {{55150, u"Text"}}}});
        ASSERT_EQ(dlg.DoModal(), IDOK);
        int index = -1, flags = -1, asBody = -1;
        CString ext, name;
        ASSERT_EQ(dlg.GetResult(&index, &ext, &name, &flags, &asBody, FALSE), 1);
        EXPECT_EQ(index, 2);
        EXPECT_EQ(ext, CString(u".txt"));
        EXPECT_EQ(flags, 1);
        EXPECT_EQ(asBody, 1); // choosing a plain-text format checks the box
    }
    {
        CChooseFormatDlg dlg(&list, TRUE, u"DefSave", nullptr);
        HeadlessScriptSetForTesting({{u"#23129", IDOK, {{55150, u"Rich Text"}}}});
        ASSERT_EQ(dlg.DoModal(), IDOK);
    }
    EXPECT_EQ(m_app.GetProfileString(u"FmtDlg", u"Format"), CString(u"Text"));
    EXPECT_EQ(m_app.GetProfileInt(u"FmtDlg", u"AsBody", 0), 1u);
    EXPECT_EQ(m_app.GetProfileString(u"FmtDlgDefSave", u"Format"), CString(u"Rich Text"));
    {
        // A name not in the list is refused with message 23564 and the dialog stays.
        MessageCapture messages;
        CChooseFormatDlg dlg(&list, FALSE, nullptr, nullptr);
        HeadlessScriptSetForTesting({{u"#23129", IDOK, {{55150, u"Gone"}}}, {u"#23129", IDCANCEL, {}}});
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(MessageCapture::Texts().size(), 1u);
    }
}

} // namespace
