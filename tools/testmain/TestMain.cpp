// The main of every test program. Each test process starts on a profile nobody prepared: a
// configuration, data and cache folder of its own (the registry store lives in the first), which
// the programs and children it starts share and which is removed when it ends. No test then
// depends on what another test, a program run or the developer's own profile registered first.
// Its temporary files go to a folder of its own too (TMPDIR), removed with the profile, so what
// a test or a program it runs leaves behind does not pile up in the machine's /tmp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

std::string g_profile;
std::string g_temp;

void removeProfile()
{
    std::error_code ec;
    std::filesystem::remove_all(g_profile, ec);
    if (!g_temp.empty())
        std::filesystem::remove_all(g_temp, ec);
}

// On the disk, unlike the profile: some tests write files of hundreds of megabytes.
std::string tempParent()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// A folder in memory where there is one: the profile's files are thrown away, and writing them
// must not wait on the disk.
std::string profileParent()
{
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return tempParent();
}

void makeProfile()
{
    // A test program started by a test (as its own child) shares its parent's profile.
    if (const char* shared = std::getenv("QV_TEST_PROFILE"); shared && *shared)
        return;
    std::string pattern = profileParent() + "/qvtest-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("test profile");
        std::exit(2);
    }
    g_profile = pattern;
    std::string temp = tempParent() + "/qvtest-tmp-XXXXXX";
    if (!::mkdtemp(temp.data())) {
        std::perror("test temporary folder");
        std::filesystem::remove_all(g_profile);
        std::exit(2);
    }
    g_temp = temp;
    // Registered before anything else: it runs last, after every other handler at exit (the
    // registry writes its pending changes then).
    std::atexit(removeProfile);
    for (const char* folder : {"config", "data", "cache", "state"})
        std::filesystem::create_directory(g_profile + "/" + folder);
    ::setenv("QV_TEST_PROFILE", g_profile.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (g_profile + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_profile + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (g_profile + "/cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (g_profile + "/state").c_str(), 1); // the PDF printer's record
    ::setenv("TMPDIR", g_temp.c_str(), 1);
    ::unsetenv("QV_CONFIG_DIR");
}

} // namespace

int main(int argc, char** argv)
{
    makeProfile();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
