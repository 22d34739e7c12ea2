#include "setup/qvsetup/SetupModules.h"

#include "platform/gdi/Winspool.h"
#include "platform/msi/Msi.h"
#include "platform/user/TestInput.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/SysInfo.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

INSTALLSTATE Action(MSIHANDLE h, const char* feature)
{
    INSTALLSTATE installed = INSTALLSTATE_UNKNOWN, action = INSTALLSTATE_UNKNOWN;
    MsiGetFeatureStateA(h, feature, &installed, &action);
    return action;
}

void SetString(HKEY root, const char16_t* path, const char16_t* name, const std::u16string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

bool KeyExists(HKEY root, const char16_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::string DefaultPrinter()
{
    char name[64] = {};
    DWORD cch = sizeof name;
    return GetDefaultPrinterA(name, &cch) ? name : "";
}

struct WindowsVersion {
    WindowsVersion(DWORD major, DWORD minor)
    {
        OSVERSIONINFOEXW v = {};
        v.dwOSVersionInfoSize = sizeof v;
        v.dwMajorVersion = major;
        v.dwMinorVersion = minor;
        v.dwPlatformId = VER_PLATFORM_WIN32_NT;
        SetWindowsVersionForTesting(&v);
    }
    ~WindowsVersion() { SetWindowsVersionForTesting(nullptr); }
};

// An installation folder with the recording "Install.exe", named in the user's settings.
struct Installation {
    Installation(const TempConfigDir& dir) : folder(fs::path(dir.path()) / "suite")
    {
        fs::create_directories(folder);
        fs::create_symlink(QVSETUP_INSTALL_DOUBLE, folder / "Install.exe");
        SetString(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Common", u"InstallDir",
                  qvwin::FromLinuxPath(folder.string()));
    }
    std::vector<std::string> Calls()
    {
        std::vector<std::string> lines;
        std::ifstream in(folder / "install-args.txt");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        fs::remove(folder / "install-args.txt");
        return lines;
    }
    fs::path folder;
};

} // namespace

TEST(SetupModules, PermanentFeaturesUnlessCommonIsRequested)
{
    const char* features[] = {"Common", "Patterns", "PDF", "Help_Swedish", "Launcher", "LauncherDesktopShortcut"};
    MSIHANDLE h = MsiCreateSessionForTesting();
    for (const char* f : features)
        MsiSetFeatureForTesting(h, std::u16string(f, f + std::strlen(f)), INSTALLSTATE_ABSENT);
    EXPECT_EQ(EnablePermanentFeatures(h), 0u);
    for (const char* f : features)
        EXPECT_EQ(Action(h, f), INSTALLSTATE_LOCAL) << f;

    MSIHANDLE requested = MsiCreateSessionForTesting();
    for (const char* f : features)
        MsiSetFeatureForTesting(requested, std::u16string(f, f + std::strlen(f)), INSTALLSTATE_ABSENT);
    MsiSetFeatureStateA(requested, "Common", INSTALLSTATE_ABSENT);
    EnablePermanentFeatures(requested);
    EXPECT_EQ(Action(requested, "Common"), INSTALLSTATE_ABSENT);
    EXPECT_EQ(Action(requested, "PDF"), INSTALLSTATE_UNKNOWN);
    MsiCloseHandle(h);
    MsiCloseHandle(requested);
}

TEST(SetupModules, DesktopShortcutsFollowTheirProperties)
{
    MSIHANDLE h = MsiCreateSessionForTesting();
    MsiSetFeatureForTesting(h, u"Write", INSTALLSTATE_LOCAL);
    MsiSetFeatureForTesting(h, u"Spread", INSTALLSTATE_ABSENT, INSTALLSTATE_LOCAL);
    MsiSetFeatureForTesting(h, u"Present", INSTALLSTATE_ABSENT);
    for (const char16_t* f : {u"WriteDesktopShortcut", u"SpreadDesktopShortcut", u"PresentDesktopShortcut",
                              u"LauncherDesktopShortcut"})
        MsiSetFeatureForTesting(h, f, INSTALLSTATE_ABSENT);

    // Empty: the shortcuts of the programs being installed are requested absent.
    EXPECT_EQ(SetFeatureStates(h), 0u);
    EXPECT_EQ(Action(h, "WriteDesktopShortcut"), INSTALLSTATE_ABSENT);
    EXPECT_EQ(Action(h, "SpreadDesktopShortcut"), INSTALLSTATE_ABSENT);
    EXPECT_EQ(Action(h, "PresentDesktopShortcut"), INSTALLSTATE_UNKNOWN);
    EXPECT_EQ(Action(h, "LauncherDesktopShortcut"), INSTALLSTATE_ABSENT);
    MsiSetPropertyA(h, "APPSDESKTOPSHORTCUTS", "1");
    MsiSetPropertyA(h, "QHSDESKTOPSHORTCUT", "yes");
    SetFeatureStates(h);
    EXPECT_EQ(Action(h, "WriteDesktopShortcut"), INSTALLSTATE_LOCAL);
    EXPECT_EQ(Action(h, "LauncherDesktopShortcut"), INSTALLSTATE_LOCAL);

    // Back from installed features to the properties.
    MSIHANDLE later = MsiCreateSessionForTesting();
    MsiSetFeatureForTesting(later, u"SpreadDesktopShortcut", INSTALLSTATE_ABSENT);
    MsiSetFeatureForTesting(later, u"PresentDesktopShortcut", INSTALLSTATE_LOCAL);
    MsiSetFeatureForTesting(later, u"LauncherDesktopShortcut", INSTALLSTATE_ABSENT);
    EXPECT_EQ(SetDesktopShortcutPropertiies(later), 0u);
    EXPECT_EQ(MsiPropertyForTesting(later, u"APPSDESKTOPSHORTCUTS"), u"1");
    EXPECT_EQ(MsiPropertyForTesting(later, u"QHSDESKTOPSHORTCUT"), u"");
    MsiCloseHandle(h);
    MsiCloseHandle(later);
}

TEST(SetupModules, DefaultPrinterIsKeptAndRestored)
{
    TempConfigDir dir;
    qvgdi::AddPrinterForTesting(u"Office Laser", u"LPT1:", PRINTER_ATTRIBUTE_LOCAL);
    SetDefaultPrinterA("Office Laser");
    MSIHANDLE h = MsiCreateSessionForTesting();
    EXPECT_EQ(SetDefautlPrinterProperty(h), 0u);
    EXPECT_EQ(MsiPropertyForTesting(h, u"DefaultPrinter"), u"Office Laser");
    SetDefaultPrinterA("Morvo Driver");
    EXPECT_EQ(ReSetDefaultPrinter(h), 0u);
    EXPECT_EQ(DefaultPrinter(), "Office Laser");

    // The driver's installer makes its printer the default; only after Vista (VersionNT > 600)
    // is the user's choice put back.
    WindowsVersion xp(5, 1); // "open": the shell here runs no "runas"
    Installation install(dir);
    ::setenv("QVSETUP_TEST_SET_DEFAULT", "Morvo Driver", 1);
    for (const char* version : {"601", "600"}) {
        SetDefaultPrinterA("Office Laser");
        MsiSetPropertyA(h, "VersionNT", version);
        EXPECT_EQ(RegisterModules(h), 0u);
        EXPECT_EQ(install.Calls(), (std::vector<std::string>{"-L", "-s", "Morvo Driver", "--"}));
        EXPECT_EQ(DefaultPrinter(), std::string(version) == "601" ? "Office Laser" : "Morvo Driver") << version;
    }
    ::unsetenv("QVSETUP_TEST_SET_DEFAULT");
    MsiCloseHandle(h);
}

TEST(SetupModules, MissingInstallationFolderIsReported)
{
    TempConfigDir dir;
    HeadlessLogTakeForTesting();
    MSIHANDLE h = MsiCreateSessionForTesting();
    EXPECT_EQ(RegisterModules(h), UINT(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegisterModules_Intel(), UINT(ERROR_FILE_NOT_FOUND));
    std::vector<std::u16string> log = HeadlessLogTakeForTesting();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find(u"Can't get installation directory!"), std::u16string::npos);
    EXPECT_EQ(UninstallPDFDriver(), UINT(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty()); // uninstalling says nothing
    MsiCloseHandle(h);
}

TEST(SetupModules, PdfDriverPortAndDirectPrinting)
{
    const struct {
        DWORD major;
        WORD architecture;
        bool keepsDirect;
    } cases[] = {
        {6, PROCESSOR_ARCHITECTURE_AMD64, true},
        {6, PROCESSOR_ARCHITECTURE_INTEL, false},
        {5, PROCESSOR_ARCHITECTURE_AMD64, false},
    };
    for (const auto& c : cases) {
        TempConfigDir dir;
        qvgdi::AddPrinterForTesting(u"Morvo Driver", u"FILE:", PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DIRECT);
        WindowsVersion version(c.major, 1);
        SetNativeArchitectureForTesting(c.architecture);
        EXPECT_EQ(SetPDFDriver(), 0u);
        SetNativeArchitectureForTesting(PROCESSOR_ARCHITECTURE_UNKNOWN);
        char name[] = "Morvo Driver";
        HANDLE p = nullptr;
        ASSERT_TRUE(OpenPrinterA(name, &p, nullptr));
        std::vector<BYTE> buf(512);
        DWORD need = 0;
        ASSERT_TRUE(GetPrinterA(p, 2, buf.data(), DWORD(buf.size()), &need));
        ClosePrinter(p);
        auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buf.data());
        EXPECT_STREQ(info->pPortName, "AMYUNI PDF 5");
        EXPECT_EQ((info->Attributes & PRINTER_ATTRIBUTE_DIRECT) != 0, c.keepsDirect) << c.major << " " << c.architecture;
    }
}

TEST(SetupModules, UninstallRemovesPortAndSettings)
{
    TempConfigDir dir;
    WindowsVersion xp(5, 1);
    Installation install(dir);
    SetPDFDriver();
    SetString(HKEY_CURRENT_USER, u"Software\\Morvo Driver\\Options", u"x", u"1");
    SetString(HKEY_CURRENT_CONFIG, u"Software\\Morvo Driver", u"x", u"1");
    EXPECT_EQ(UninstallPDFDriver(), 0u);
    EXPECT_EQ(install.Calls(), (std::vector<std::string>{"-L", "-u", "-s", "Morvo Driver", "--"}));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Morvo Driver"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_CONFIG, u"Software\\Morvo Driver"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0"));
    // The port is gone: adding it again succeeds.
    char monitor[] = ",XcvMonitor Local Port";
    PRINTER_DEFAULTSA admin = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterA(monitor, &h, &admin));
    const char16_t port[] = u"AMYUNI PDF 5";
    DWORD needed = 0, status = 99;
    XcvDataW(h, u"AddPort", reinterpret_cast<const BYTE*>(port), sizeof port, nullptr, 0, &needed, &status);
    ClosePrinter(h);
    EXPECT_EQ(status, DWORD(ERROR_SUCCESS));
}

TEST(SetupModules, AssociationsOnlyForTypesNothingOpens)
{
    TempConfigDir dir;
    // No desktop defaults here: no xdg-mime on PATH.
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    ::setenv("PATH", dir.path().c_str(), 1);
    SetString(HKEY_CLASSES_ROOT, u".doc", nullptr, u"Other.Document");
    SetString(HKEY_CLASSES_ROOT, u"Other.Document\\shell\\open\\command", nullptr, u"C:\\Other\\other.exe \"%1\"");
    MSIHANDLE h = MsiCreateSessionForTesting();
    EXPECT_EQ(SetMSExtensions(h), 0u);
    EXPECT_EQ(MsiPropertyForTesting(h, u"ASSOC_DOC"), u"");
    EXPECT_EQ(MsiPropertyForTesting(h, u"ASSOC_XLS"), u"1");
    EXPECT_EQ(MsiPropertyForTesting(h, u"ASSOC_PPT"), u"1");
    ::setenv("PATH", savedPath.c_str(), 1);
    MsiCloseHandle(h);
}
