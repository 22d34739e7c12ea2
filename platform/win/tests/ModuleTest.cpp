#include "platform/win/Module.h"

#include "platform/win/LastError.h"
#include "platform/win/Path.h"
#include "platform/win/WinError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace {

typedef int (*AddFn)(int, int);

} // namespace

TEST(Module, LoadsTheSuitesLibraryByWindowsName)
{
    for (const char16_t* name : {u"qvwintestmod", u"QvWinTestMod.dll", u"QVWINTESTMOD.DLL"}) {
        SCOPED_TRACE(qvwin::ToUtf8(name));
        HMODULE h = LoadLibraryW(name);
        ASSERT_NE(h, nullptr);
        auto add = reinterpret_cast<AddFn>(GetProcAddress(h, "QvWinTestAdd"));
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add(2, 40), 42);
        EXPECT_EQ(GetProcAddress(h, "NoSuchEntry"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        EXPECT_EQ(GetProcAddress(h, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(1))), nullptr);

        WCHAR file[MAX_PATH];
        DWORD n = GetModuleFileNameW(h, file, MAX_PATH);
        ASSERT_GT(n, 0u);
        EXPECT_EQ(qvwin::ToLinuxPath(file), std::string(QV_BIN_DIR) + "/libqvwintestmod.so");
        EXPECT_EQ(GetModuleHandleW(name), h);
        EXPECT_TRUE(FreeLibrary(h));
    }
}

TEST(Module, AbsoluteNamesAndTheProgramItself)
{
    std::u16string full = qvwin::FromLinuxPath(std::string(QV_BIN_DIR) + "/libqvwintestmod.so");
    HMODULE h = LoadLibraryW(full.c_str());
    ASSERT_NE(h, nullptr);
    FreeLibrary(h);
    // A ".dll" name in a folder maps to the library in that folder.
    std::u16string dll = qvwin::FromLinuxPath(std::string(QV_BIN_DIR) + "/QvWinTestMod.dll");
    h = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(h, nullptr);
    FreeLibrary(h);

    HMODULE self = GetModuleHandleW(nullptr);
    ASSERT_NE(self, nullptr);
    WCHAR file[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, file, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::u16string(PathFindFileNameW(file)), u"platform_win_tests");
    EXPECT_EQ(GetModuleFileNameW(self, file, MAX_PATH), n);
    // Too small: truncated and terminated, as Windows does.
    EXPECT_EQ(GetModuleFileNameW(nullptr, file, 4), 4u);
    EXPECT_EQ(file[3], 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Module, MissingModulesFailCleanly)
{
    for (const char16_t* name : {u"qvnosuchmodule", u"nosuch.dll", u"\\nonexistent\\dir\\x.dll", u"c"}) {
        SCOPED_TRACE(qvwin::ToUtf8(name));
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(name), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    // Only the program's folder is searched: a system library is not found by bare name.
    EXPECT_EQ(LoadLibraryW(u"libm.so.6"), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"qvnosuchmodule"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x1234)));
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x1234), "x"), nullptr);
}

// A folder's names are kept between lookups without regard to case; a module put there after a
// lookup failed is found, whether the folder's time moved on (a listing kept from long ago) or
// stayed as it was (a listing read in the same tick as the change, which must not be kept).
TEST(Module, FindsAModuleAddedAfterAFailedLookup)
{
    struct Case {
        const char* name;
        bool folderTimeMoves;
    };
    for (const Case c : {Case{"settled listing, folder time moves", true}, Case{"recent listing, same folder time", false}}) {
        SCOPED_TRACE(c.name);
        qvwintest::TempDir dir;
        ASSERT_FALSE(dir.linux().empty());
        timespec past[2] = {};
        ::clock_gettime(CLOCK_REALTIME, &past[0]);
        if (c.folderTimeMoves)
            past[0].tv_sec -= 3600;
        past[1] = past[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.linux().c_str(), past, 0), 0);
        const std::u16string name = dir.win("QVWINTESTMOD");
        EXPECT_EQ(LoadLibraryW(name.c_str()), nullptr);

        std::filesystem::copy_file(std::string(QV_BIN_DIR) + "/libqvwintestmod.so", dir.linux() + "/libQvWinTestMod.so");
        if (!c.folderTimeMoves) {
            ASSERT_EQ(::utimensat(AT_FDCWD, dir.linux().c_str(), past, 0), 0);
        }
        HMODULE h = LoadLibraryW(name.c_str());
        ASSERT_NE(h, nullptr);
        auto add = reinterpret_cast<AddFn>(GetProcAddress(h, "QvWinTestAdd"));
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add(1, 2), 3);
        EXPECT_TRUE(FreeLibrary(h));
    }
}
