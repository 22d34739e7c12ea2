#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/IpHlpApi.h"
#include "platform/win/LastError.h"
#include "platform/win/Locale.h"
#include "platform/win/Security.h"
#include "platform/win/ShlObj.h"
#include "platform/win/SysInfo.h"
#include "platform/win/Thread.h"
#include "platform/win/WinCrypt.h"
#include "platform/win/WinError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using qvwintest::TempDir;

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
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

std::string Md5Hex(const std::string& data)
{
    HCRYPTPROV prov = 0;
    HCRYPTHASH hash = 0;
    EXPECT_TRUE(CryptAcquireContextW(&prov, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    EXPECT_TRUE(CryptCreateHash(prov, CALG_MD5, 0, 0, &hash));
    EXPECT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>(data.data()), DWORD(data.size()), 0));
    BYTE digest[16];
    DWORD size = sizeof digest;
    EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0));
    EXPECT_FALSE(CryptHashData(hash, digest, 1, 0)); // finished
    CryptDestroyHash(hash);
    CryptReleaseContext(prov, 0);
    std::string hex;
    char buf[3];
    for (BYTE b : digest) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        hex += buf;
    }
    return hex;
}

} // namespace

TEST(ShellFolders, FollowTheXdgVariablesAndCreateOnRequest)
{
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir.linux() + "/data");
    ScopedEnv cache("XDG_CACHE_HOME", dir.linux() + "/cache");
    ScopedEnv common("QV_COMMON_APPDATA", dir.linux() + "/common");
    ScopedEnv desktop("XDG_DESKTOP_DIR", dir.linux() + "/desktop");
    ScopedEnv favourites("QV_FAVORITES_DIR", dir.linux() + "/favourites");
    WCHAR path[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOP, nullptr, 0, path), S_FALSE);
    EXPECT_EQ(std::u16string(path), dir.win("desktop"));
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_FAVORITES, nullptr, 0, path), S_FALSE);
    EXPECT_EQ(std::u16string(path), dir.win("favourites"));
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_FALSE);
    EXPECT_EQ(std::u16string(path), dir.win("data"));
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_TRUE(PathIsDirectoryW(path));
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::u16string(path), dir.win("common"));
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path), S_FALSE);
    EXPECT_EQ(std::u16string(path), dir.win("cache"));
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x77, nullptr, 0, path), E_INVALIDARG);
    {
        // A relative value does not count.
        ScopedEnv relative("XDG_DATA_HOME", "relative");
        EXPECT_NE(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path), E_INVALIDARG);
        EXPECT_NE(std::u16string(path), u"relative");
    }
}

TEST(Security, DescriptorsGiveFoldersTheirPermissions)
{
    TempDir dir;
    const struct {
        const char16_t* sddl;
        int mode; // -1: refused
    } cases[] = {
        {u"D:(A;OICI;GA;;;SY)(A;OICI;GA;;;BA)(A;OICI;GA;;;OW)(A;OICI;GRGX;;;WD)", 0755},
        {u"D:P(A;OICI;GA;;;OW)", 0700},
        {u"D:(A;OICI;GA;;;SY)(A;OICI;GA;;;WD)(A;OICI;GA;;;BA)", 0077},
        {u"D:(D;OICI;GA;;;WD)", -1},
        {u"D:(A;OICI;GA;;;S-1-5-32-544)", -1},
        {u"O:BA", -1},
    };
    int n = 0;
    for (const auto& c : cases) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        const BOOL ok = ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, &sd, nullptr);
        ASSERT_EQ(ok != FALSE, c.mode >= 0) << qvwin::ToUtf8(c.sddl);
        if (!ok)
            continue;
        SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
        const std::string name = "f" + std::to_string(n++);
        ASSERT_TRUE(CreateDirectoryW(dir.win(name).c_str(), &sa));
        struct stat st;
        ASSERT_EQ(::stat((dir.linux() + "/" + name).c_str(), &st), 0);
        EXPECT_EQ(int(st.st_mode & 0777), c.mode) << qvwin::ToUtf8(c.sddl);
        EXPECT_EQ(qvwin::IsWritableByOthers(dir.win(name)), (c.mode & 022) != 0);
        EXPECT_EQ(LocalFree(sd), nullptr);
    }
    EXPECT_TRUE(qvwin::IsOwnedByCurrentUser(dir.win()));
    EXPECT_FALSE(qvwin::IsOwnedByCurrentUser(dir.win("missing")));
}

TEST(Crypt, Md5MatchesTheReferenceVectors)
{
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
    HCRYPTHASH hash = 0;
    EXPECT_FALSE(CryptCreateHash(0x51560001, 0x8004 /* SHA-1 */, 0, 0, &hash));
}

TEST(IpHelper, ListsAdaptersIntoTheCallersBuffer)
{
    ULONG size = 0;
    const ULONG first = GetAdaptersInfo(nullptr, &size);
    if (first == ERROR_NO_DATA)
        GTEST_SKIP() << "no network adapter with a hardware address";
    ASSERT_EQ(first, ULONG(ERROR_BUFFER_OVERFLOW));
    ASSERT_GE(size, sizeof(IP_ADAPTER_INFO));
    std::vector<BYTE> buffer(size);
    auto* info = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data());
    ULONG small = size - 1;
    EXPECT_EQ(GetAdaptersInfo(info, &small), ULONG(ERROR_BUFFER_OVERFLOW));
    ASSERT_EQ(GetAdaptersInfo(info, &size), ULONG(ERROR_SUCCESS));
    EXPECT_GT(info->AddressLength, 0u);
    for (UINT i = info->AddressLength; i < MAX_ADAPTER_ADDRESS_LENGTH; ++i)
        EXPECT_EQ(info->Address[i], 0);
}

TEST(SysInfo, VersionAndLocale)
{
    OSVERSIONINFOW v{};
    EXPECT_FALSE(GetVersionExW(&v));
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExW(&v));
    EXPECT_EQ(v.dwMajorVersion, 6u);
    EXPECT_EQ(v.dwMinorVersion, 2u);
    EXPECT_EQ(v.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
    OSVERSIONINFOEXW server = ex;
    server.dwMinorVersion = 1;
    server.wProductType = VER_NT_SERVER;
    SetWindowsVersionForTesting(&server, FALSE);
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
    EXPECT_EQ(ex.dwMinorVersion, 1u);
    EXPECT_EQ(ex.wProductType, VER_NT_SERVER);
    SetWindowsVersionForTesting(&server, TRUE);
    EXPECT_FALSE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
    EXPECT_TRUE(GetVersionExW(&v));
    SetWindowsVersionForTesting(nullptr);
    WCHAR buf[16];
    {
        ScopedEnv all("LC_ALL", "de_AT.UTF-8@euro");
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, buf, 16), 3);
        EXPECT_EQ(std::u16string(buf), u"AT");
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, buf, 16), 3);
        EXPECT_EQ(std::u16string(buf), u"de");
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, buf, 2), 0);
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, nullptr, 0), 3);
    }
    {
        ScopedEnv all("LC_ALL", "C");
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, buf, 16), 3);
        EXPECT_EQ(std::u16string(buf), u"US");
    }
    const struct {
        const char* locale;
        const char16_t* separator;
    } separators[] = {{"C", u"."}, {"de_DE.UTF-8", u","}, {"de_CH.UTF-8", u"."}, {"fr_FR", u","},
                      {"en_GB.UTF-8", u"."}, {"es_MX.UTF-8", u"."}, {"ja_JP.UTF-8", u"."}};
    for (const auto& c : separators) {
        ScopedEnv all("LC_ALL", c.locale);
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 16), 2) << c.locale;
        EXPECT_EQ(std::u16string(buf), c.separator) << c.locale;
    }
    const struct {
        const char* locale;
        const char16_t* system;
    } measures[] = {{"en_US.UTF-8", u"1"}, {"en_GB.UTF-8", u"0"}, {"de_DE.UTF-8", u"0"}, {"C", u"1"}};
    for (const auto& c : measures) {
        ScopedEnv all("LC_ALL", c.locale);
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, buf, 16), 2) << c.locale;
        EXPECT_EQ(std::u16string(buf), c.system) << c.locale;
    }
}

TEST(SysInfo, NativeArchitectureAndInstalledLocales)
{
    SYSTEM_INFO info;
    GetNativeSystemInfo(&info);
#if defined(__x86_64__)
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
#endif
    EXPECT_GT(info.dwPageSize, 0u);
    SetNativeArchitectureForTesting(PROCESSOR_ARCHITECTURE_IA64);
    GetNativeSystemInfo(&info);
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_IA64);
    SetNativeArchitectureForTesting(PROCESSOR_ARCHITECTURE_UNKNOWN);

    EXPECT_TRUE(IsValidLocale(1041, LCID_INSTALLED));
    EXPECT_TRUE(IsValidLocale(2052, LCID_SUPPORTED));
    EXPECT_FALSE(IsValidLocale(0x7777, LCID_SUPPORTED));
    EXPECT_FALSE(IsValidLocale(MAKELCID(1041, 1), LCID_SUPPORTED)); // another sort order
    EXPECT_FALSE(IsValidLocale(1041, 3));
    const LCID installed[] = {1033, 1049};
    SetInstalledLocalesForTesting(installed, 2);
    EXPECT_FALSE(IsValidLocale(1041, LCID_INSTALLED));
    EXPECT_TRUE(IsValidLocale(1041, LCID_SUPPORTED));
    EXPECT_TRUE(IsValidLocale(1049, LCID_INSTALLED));
    SetInstalledLocalesForTesting(nullptr, 0);
    EXPECT_TRUE(IsValidLocale(1041, LCID_INSTALLED));
}

TEST(Thread, PriorityIsKept)
{
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
}
