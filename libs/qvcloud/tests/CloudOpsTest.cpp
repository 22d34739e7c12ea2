#include "libs/qvcloud/CloudOps.h"
#include "libs/qvcloud/internal/Testing.h"

#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Thread.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const char16_t kKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Dropbox";

// A private registry store and folder for each test.
class CloudOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("qvcloud_" + std::to_string(GetCurrentProcessId()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        fs::create_directories(dir_ / "Dropbox" / "bin");
        ::setenv("QV_CONFIG_DIR", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("QV_CONFIG_DIR");
        fs::remove_all(dir_);
    }

    void Register(HKEY root, const char16_t* name, const std::u16string& value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    std::u16string Windows(const fs::path& p) { return qvwin::FromLinuxPath(p.string()); }
    void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
    void MakeConfig(const fs::path& db, const std::string& folder)
    {
        Run("/usr/bin/sqlite3 '" + db.string() + "' \"create table config (key text, value blob); " +
            "insert into config values ('other', 'x')" +
            (folder.empty() ? std::string() : "; insert into config values ('dropbox_path', '" + folder + "')") + "\"");
    }
    int Lookup(std::u16string& out)
    {
        char16_t buffer[260];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        const int rc = cloudOps_GetDropBoxFolder(buffer);
        out = buffer[259] == u'#' && std::u16string(buffer, 260).find(u'\0') == std::u16string::npos ? u"(untouched)" : buffer;
        return rc;
    }

    fs::path dir_;
};

TEST_F(CloudOps, InitChecksTheRegistrationAndVersion)
{
    EXPECT_EQ(cloudOps_Init(), QVCLOUD_E_NOT_INSTALLED);
    Register(HKEY_LOCAL_MACHINE, u"InstallLocation", u"C:\\Dropbox\\bin");
    EXPECT_EQ(cloudOps_Init(), QVCLOUD_E_UNSUPPORTED); // no version
    const struct {
        const char16_t* version;
        HRESULT result;
    } cases[] = {{u"1.6.18", 0}, {u"1", 0}, {u"2.0.0", QVCLOUD_E_UNSUPPORTED}, {u"", QVCLOUD_E_UNSUPPORTED}, {u"01", QVCLOUD_E_UNSUPPORTED}};
    for (const auto& c : cases) {
        Register(HKEY_LOCAL_MACHINE, u"DisplayVersion", c.version);
        EXPECT_EQ(cloudOps_Init(), c.result);
    }
    // The user's registration comes first.
    Register(HKEY_CURRENT_USER, u"InstallLocation", u"C:\\Dropbox\\bin");
    Register(HKEY_CURRENT_USER, u"DisplayVersion", u"3.0");
    EXPECT_EQ(cloudOps_Init(), QVCLOUD_E_UNSUPPORTED);
}

TEST_F(CloudOps, FolderFromTheClientsSettings)
{
    std::u16string folder;
    EXPECT_EQ(Lookup(folder), 1);
    EXPECT_EQ(folder, u"(untouched)");
    Register(HKEY_LOCAL_MACHINE, u"InstallLocation", Windows(dir_ / "Dropbox" / "bin"));
    // No settings file: SQLite's code, nothing touched, nothing created.
    EXPECT_EQ(Lookup(folder), 14);
    EXPECT_EQ(folder, u"(untouched)");
    EXPECT_FALSE(fs::exists(dir_ / "Dropbox" / "config.db"));
    MakeConfig(dir_ / "Dropbox" / "config.db", "/home/ann/Dropbox \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(Lookup(folder), 0);
    EXPECT_EQ(folder, u"/home/ann/Dropbox \u00e9t\u00e9");
    // An install location ending in a backslash: the settings are inside it.
    Register(HKEY_CURRENT_USER, u"InstallLocation", Windows(dir_ / "Dropbox" / "bin") + u"\\");
    MakeConfig(dir_ / "Dropbox" / "bin" / "config.db", "D:\\Box");
    EXPECT_EQ(Lookup(folder), 0);
    EXPECT_EQ(folder, u"D:\\Box");
}

TEST_F(CloudOps, HostFileWhenTheSettingsHaveNoFolder)
{
    Register(HKEY_CURRENT_USER, u"InstallLocation", Windows(dir_ / "Dropbox" / "bin"));
    MakeConfig(dir_ / "Dropbox" / "config.db", "");
    std::u16string folder;
    EXPECT_EQ(Lookup(folder), 0);
    EXPECT_EQ(folder, u""); // neither row nor host file
    const fs::path host = dir_ / "Dropbox" / "host.db";
    struct Case {
        const char* what;
        std::string command;
        const char16_t* folder;
    } cases[] = {
        {"second line", "(echo 0123abcd; printf 'C:\\\\Users\\\\ann\\\\Dropbox' | /usr/bin/base64 -w0)", u"C:\\Users\\ann\\Dropbox"},
        {"one line", "printf 'C:\\\\Box' | /usr/bin/base64 -w0", u"C:\\Box"},
        {"ends at the line break", "(echo x; printf 'D:\\\\Drop' | /usr/bin/base64; echo QUJD)", u"D:\\Drop"},
        {"code page", "(echo x; printf 'C:\\\\\\351t\\351' | /usr/bin/base64)", u"C:\\\u00e9t\u00e9"},
        {"empty", "true", u""},
    };
    for (const Case& c : cases) {
        Run(c.command + " > '" + host.string() + "'");
        EXPECT_EQ(Lookup(folder), 0) << c.what;
        EXPECT_EQ(folder, c.folder) << c.what;
    }
}

int g_sleeps = 0;
BYTE WINAPI Stop(double) { return 0; }
BYTE WINAPI Go(double n)
{
    EXPECT_EQ(n, static_cast<double>(g_sleeps));
    return 1;
}

TEST_F(CloudOps, DownloadCountsTheCallbacksThatGoOn)
{
    qvcloud::SetSleepForTesting([](DWORD ms) {
        EXPECT_EQ(ms, 10u);
        ++g_sleeps;
    });
    g_sleeps = 0;
    EXPECT_EQ(cloudOps_DownloadDropbox(Stop), 0);
    EXPECT_EQ(g_sleeps, 0);
    EXPECT_EQ(cloudOps_DownloadDropbox(Go), 1000);
    EXPECT_EQ(g_sleeps, 1000);
    EXPECT_EQ(cloudOps_DownloadDropbox(nullptr), 0);
    EXPECT_EQ(sqlite3_Init(), 0);
    qvcloud::SetSleepForTesting(nullptr);
}

} // namespace
