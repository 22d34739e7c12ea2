// Shell helpers: which program runs, the per-user data folder, private temporary folders,
// starting programs beside the running one, the user's name and organisation, the language
// callback.
#include "ShareTestSupport.h"

#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "platform/user/WinUser.h"
#include "support/qvshare/shell/RunApplication.h"
#include "support/qvshare/shell/Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sharetest;

namespace {

// Sets an environment variable for the scope, restoring it after.
class EnvScope {
public:
    // Only the pointer to the name is kept, so the name must outlive the scope; the callers here
    // pass literals. Scopes on the same variable may nest, as they end in reverse order and the
    // outer one restores the first value last.
    EnvScope(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvScope()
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

// Keeps just the nine permission bits, so 0700 means the owner alone has access. A path that
// cannot be examined gives 0, which no test here expects, so a missing folder fails the
// comparison.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

} // namespace

TEST(Shell, ProgramsAreKnownByTheirFileNames)
{
    // Both kinds of slash, upper case and the .exe ending are accepted, but the whole name must
    // match: "qvwriter" gives 0 although it begins with "qvwrite".
    struct {
        const char16_t* name;
        unsigned id;
    } cases[] = {
        {u"qvcalc", 4},     {u"C:\\Program Files\\Orvanta\\QVCALC.EXE", 4}, {u"/opt/orvanta/qvwrite", 5},
        {u"qvshow.exe", 7}, {u"qvlaunch", 8},                                {u"qvwriter", 0},
        {u"", 0},           {u"support_qvshare_tests", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WhoAmIForName(c.name), c.id) << qvwin::ToUtf8(c.name);
    EXPECT_EQ(WhoAmI(), 0u); // the test program is none of them
    EXPECT_GT(QVGetWinVersion(), 1);
}

TEST(Shell, AppDataFolderIsPrivateUnderTheXdgDataFolder)
{
    TempDir dir;
    {
        EnvScope xdg("XDG_DATA_HOME", dir.File("data"));
        CString folder = GetAppDataFolder();
        ASSERT_FALSE(folder.IsEmpty());
        EXPECT_NE(folder.Right(1), u"\\");
        std::string linux = qvwin::ToLinuxPath(folder.GetString());
        EXPECT_EQ(linux, dir.File("data/orvanta"));
        EXPECT_EQ(ModeOf(linux), 0700u);
        EXPECT_EQ(GetAppDataFolder(), folder); // found again, not made anew
    }
    {
        // A relative XDG_DATA_HOME is ignored: HOME's .local/share holds it.
        EnvScope xdg("XDG_DATA_HOME", "relative/data");
        EnvScope home("HOME", dir.File("home"));
        EXPECT_EQ(qvwin::ToLinuxPath(GetAppDataFolder().GetString()), dir.File("home/.local/share/orvanta"));
    }
    {
        // A file in the way: no folder.
        std::string blocked = dir.File("blocked");
        // XDG_DATA_HOME names a plain file here, so no folder can be made below it and the result
        // has to be empty.
        FILE* f = std::fopen(blocked.c_str(), "w");
        std::fclose(f);
        EnvScope xdg("XDG_DATA_HOME", blocked);
        EXPECT_TRUE(GetAppDataFolder().IsEmpty());
    }
}

TEST(Shell, TempDirsAreNewPrivateAndDistinct)
{
    TempDir dir;
    // The slash at the end is deliberate input: the prefix checked below has a single slash before
    // "qv-", so a doubled one would fail.
    EnvScope tmp("TMPDIR", dir.path + "/");
    CString first, second;
    ASSERT_EQ(CreateTempDir(first), 1);
    ASSERT_EQ(CreateTempDir(second), 1);
    EXPECT_NE(first, second);
    EXPECT_NE(first.Right(1), u"\\");
    std::string a = qvwin::ToLinuxPath(first.GetString());
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(a.rfind(dir.path + "/qv-", 0), 0u) << a;
    EXPECT_EQ(ModeOf(a), 0700u);

    EnvScope missing("TMPDIR", dir.File("none/such"));
    // Starts with text in it, so the check below proves that a failure clears the caller's string.
    CString failed = u"old";
    EXPECT_EQ(CreateTempDir(failed), 0);
    EXPECT_TRUE(failed.IsEmpty());
}

TEST(Shell, ProgramsStartOnlyFromTheProgramFolder)
{
    CXRunApplication run;
    int before = run.GetRunningCount();
    // An absolute path, a parent folder, a subfolder, a drive prefix and an empty name are
    // refused, as is a plain name that no program has.
    for (const char16_t* name : {u"/bin/true", u"..\\qvwrite", u"sub/qvwrite", u"C:qvwrite", u"..", u"", u"no-such-program"})
        EXPECT_EQ(run.RunApplication(name), 0) << qvwin::ToUtf8(name);
    EXPECT_EQ(run.RunApplication(nullptr), 0);
    EXPECT_EQ(run.GetRunningCount(), before);

    // This test program is beside itself: it starts with its argument as one word.
    EXPECT_EQ(run.RunApplication(u"support_qvshare_tests", u"--gtest_list_tests"), 1);
    // The child was told to list its tests, so it ends without running them and starting further
    // copies of itself.
    EXPECT_EQ(run.GetRunningCount(), before + 1);
    EndRunning();
    EXPECT_EQ(run.GetRunningCount(), 0);
}

TEST(Shell, UserNameOrganisationAndLanguage)
{
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    std::string full = pw->pw_gecos != nullptr ? pw->pw_gecos : "";
    // The field may hold more after a comma: "Anna Author,Room 1" gives "Anna Author". Without a
    // comma, find gives npos and the whole text stays.
    full = full.substr(0, full.find(','));
    EXPECT_EQ(Narrow(GetUserNameW()), full.empty() ? std::string(pw->pw_name) : full);

    TempConfigDir registry;
    EXPECT_TRUE(GetOrganization().IsEmpty());
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Common", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    // The array's size in bytes, with its closing null, is what the call below stores, as REG_SZ
    // data should include the terminator.
    const char16_t org[] = u"Orvanta \u00c9ditions";
    ::RegSetValueExW(key, u"Organization", 0, REG_SZ, reinterpret_cast<const BYTE*>(org), sizeof org);
    ::RegCloseKey(key);
    EXPECT_EQ(GetOrganization(), org);

    struct German : CXLanguageProvider {
        UINT GetLanguageID() override { return 0x0407; }
    } german;
    EXPECT_EQ(ShareActiveLanguageID(), 0u);
    share_langid = &german;
    EXPECT_EQ(ShareActiveLanguageID(), 0x0407u);
    // The global points at a local object, so it must be cleared before this test ends and german
    // is gone.
    share_langid = nullptr;
    EXPECT_EQ(CurrentLocaleID, LCID(0x0409));

    // The registered messages are registered ones, distinct.
    EXPECT_GE(WM_OPENFILE, 0xC000u);
    // RegisterWindowMessageW hands out numbers from 0xC000 up and returns 0 on failure, so the
    // lower bound also proves that the registration worked.
    EXPECT_GE(WM_UPDATECONTROL, 0xC000u);
    EXPECT_NE(WM_OPENFILE, WM_UPDATECONTROL);
}
