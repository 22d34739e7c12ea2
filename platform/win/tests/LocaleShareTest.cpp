// The user's languages and nation from the locale environment, and share modes between
// processes.
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/LastError.h"
#include "platform/win/Locale.h"
#include "platform/win/Process.h"
#include "platform/win/Sync.h"
#include "platform/win/WinError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using qvwintest::TempDir;

namespace {

// Sets the locale variables for one test and puts the old ones back.
class LocaleEnv {
public:
    // Clears all four variables so that LANG alone decides; a null lang leaves the locale entirely
    // unset.
    explicit LocaleEnv(const char* lang)
    {
        for (const char* n : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"}) {
            const char* v = std::getenv(n);
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            // The \x01 marker records a variable that was not set, so the destructor unsets it
            // again and does not give it a value.
            m_saved.emplace_back(n, v ? std::string(v) : std::string("\x01"));
            ::unsetenv(n);
        }
        if (lang)
            ::setenv("LANG", lang, 1);
    }
    ~LocaleEnv()
    {
        for (auto& [n, v] : m_saved) {
            if (v == "\x01")
                ::unsetenv(n.c_str());
            else
                ::setenv(n.c_str(), v.c_str(), 1);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_saved;
};

// Runs the helper program with args, waits up to 20 seconds and returns its exit code, or 99 if it
// could not be started. Only the program's path is quoted; args is passed on as written.
DWORD Child(const std::string& args)
{
    std::u16string line = qvwin::QuoteArgument(qvwin::FromLinuxPath(std::string(QV_BIN_DIR) + "/qvwin_test_child")) + u" " +
                          qvwin::FromUtf8(args);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer
    // and not a literal.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
        return 99;
    WaitForSingleObject(pi.hProcess, 20000);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

} // namespace

TEST(Locale, LanguageAndNationFollowTheEnvironment)
{
    // The codeset and the @ suffix do not affect the result. A language without a country, such as
    // "fr", sets the interface language but no nation. "C", an unset locale and the unknown
    // "xx_YY" fall back to 0x0409, again without a nation.
    struct Case {
        const char* lang;
        LANGID ui;
        GEOID nation;
    } cases[] = {
        {"es_MX.UTF-8", 0x080a, 166}, {"zh_HK.UTF-8", 0x0c04, 104}, {"de_CH", 0x0807, 223},
        {"en_GB.UTF-8@euro", 0x0809, 242}, {"fr", 0x040c, GEOID_NOT_AVAILABLE}, {"C", 0x0409, GEOID_NOT_AVAILABLE},
        {nullptr, 0x0409, GEOID_NOT_AVAILABLE}, {"xx_YY", 0x0409, GEOID_NOT_AVAILABLE},
    };
    for (const Case& c : cases) {
        LocaleEnv env(c.lang);
        EXPECT_EQ(GetUserDefaultUILanguage(), c.ui) << (c.lang ? c.lang : "unset");
        EXPECT_EQ(GetUserGeoID(GEOCLASS_NATION), c.nation) << (c.lang ? c.lang : "unset");
        EXPECT_EQ(GetUserDefaultLCID(), LCID(c.ui));
    }
    // The nation class gives 166 for es_MX in the table above, so the failure here comes from the
    // class asked for and not from the locale.
    LocaleEnv env("es_MX");
    EXPECT_EQ(GetUserGeoID(GEOCLASS_REGION), GEOID_NOT_AVAILABLE);
}

TEST(Locale, MessagesCategoryChoosesTheInterfaceLanguage)
{
    // LC_MESSAGES outranks LANG for the interface language only: that becomes Italian, 0x0410,
    // while the user's language stays German, 0x0407. LC_ALL then outranks both. The variables set
    // by hand below are restored too, since env saved all four.
    LocaleEnv env("de_DE.UTF-8");
    ::setenv("LC_MESSAGES", "it_IT.UTF-8", 1);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0410);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
    ::setenv("LC_ALL", "pt_BR", 1);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0416);
}

TEST(ShareModes, HoldBetweenProcesses)
{
    TempDir dir;
    const std::string path = dir.linux() + "/locked.bin";
    std::ofstream(path) << "data";
    // An exclusive reader (as an autosave copy is held) keeps every other process out.
    HANDLE h = CreateFileW(dir.win("locked.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Exit code 2 is the refusal: the same command returns 0 once h is closed, so the file itself
    // is readable and only the open handle stands in the way.
    EXPECT_EQ(Child("open " + path + " r 7"), 2u);
    EXPECT_EQ(Child("open " + path + " w 7"), 2u);
    EXPECT_EQ(Child("delete " + path), 2u);
    CloseHandle(h);
    EXPECT_EQ(Child("open " + path + " r 7"), 0u);

    // Shared reading admits readers and refuses writers; a reader that refuses sharing is refused.
    h = CreateFileW(dir.win("locked.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Child("open " + path + " r 1"), 0u);
    EXPECT_EQ(Child("open " + path + " rw 3"), 2u);
    // The check runs both ways: h admits readers, but this child would not tolerate the read
    // access that h already holds.
    EXPECT_EQ(Child("open " + path + " r 0"), 2u);
    CloseHandle(h);
    EXPECT_EQ(Child("delete " + path), 0u);
}

TEST(Drives, KindsFollowTheDriveFolders)
{
    TempDir root;
    const char* old = std::getenv("QV_DRIVE_ROOT");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    ::setenv("QV_DRIVE_ROOT", root.linux().c_str(), 1);
    std::filesystem::create_directories(root.linux() + "/c");
    std::filesystem::create_directories(root.linux() + "/d");
    // The marker file is what makes d a CD-ROM drive; c has none and counts as fixed.
    std::ofstream(root.linux() + "/d/.qvdrivetype") << "cdrom\n";
    // Bit 0 stands for A, so folders c and d give 4 + 8 = 12.
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3));
    EXPECT_EQ(GetDriveTypeW(u"C:\\"), UINT(DRIVE_FIXED));
    EXPECT_EQ(GetDriveTypeW(u"d:"), UINT(DRIVE_CDROM));
    EXPECT_EQ(GetDriveTypeW(u"Q:\\"), UINT(DRIVE_NO_ROOT_DIR));
    if (old)
        ::setenv("QV_DRIVE_ROOT", saved.c_str(), 1);
    else
        ::unsetenv("QV_DRIVE_ROOT");
}
