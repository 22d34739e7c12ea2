#include "platform/win/DpApi.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace {

std::vector<BYTE> Protect(const std::string& text, const char* entropy = nullptr, LPCWSTR descr = nullptr)
{
    DATA_BLOB in{DWORD(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
    DATA_BLOB ent{entropy ? DWORD(std::strlen(entropy)) : 0, reinterpret_cast<BYTE*>(const_cast<char*>(entropy))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, descr, entropy ? &ent : nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return {};
    std::vector<BYTE> blob(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return blob;
}

// The clear text, or nullopt with the last error.
std::optional<std::string> Unprotect(std::vector<BYTE> blob, const char* entropy = nullptr,
                                     std::u16string* descr = nullptr)
{
    DATA_BLOB in{DWORD(blob.size()), blob.data()};
    DATA_BLOB ent{entropy ? DWORD(std::strlen(entropy)) : 0, reinterpret_cast<BYTE*>(const_cast<char*>(entropy))};
    DATA_BLOB out{};
    LPWSTR d = nullptr;
    if (!CryptUnprotectData(&in, descr ? &d : nullptr, entropy ? &ent : nullptr, nullptr, nullptr, 0, &out))
        return std::nullopt;
    std::string text(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    if (d) {
        *descr = d;
        LocalFree(d);
    }
    return text;
}

TEST(DataProtection, RoundTripsWithAnOwnerOnlyKeyAndHidesTheText)
{
    TempConfigDir dir;
    std::vector<BYTE> blob = Protect("s3cret-pass", nullptr, u"FTP");
    ASSERT_FALSE(blob.empty());
    EXPECT_EQ(std::search(blob.begin(), blob.end(), std::begin("s3cret"), std::end("s3cret") - 1), blob.end());
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("dpapi.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::u16string descr;
    EXPECT_EQ(Unprotect(blob, nullptr, &descr), "s3cret-pass");
    EXPECT_EQ(descr, u"FTP");
    EXPECT_NE(Protect("s3cret-pass"), Protect("s3cret-pass")); // fresh nonce each time
    EXPECT_EQ(Unprotect(Protect("")), "");
}

TEST(DataProtection, RefusesChangedBlobsOtherEntropyAndOtherKeys)
{
    std::vector<BYTE> blob;
    {
        TempConfigDir dir;
        blob = Protect("pw", "salt");
        EXPECT_EQ(Unprotect(blob, "salt"), "pw");
        EXPECT_FALSE(Unprotect(blob, "other"));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
        EXPECT_FALSE(Unprotect(blob));
        ASSERT_GT(blob.size(), 40u);
        std::vector<BYTE> changed = blob;
        changed[40] ^= 1; // inside the sealed text
        EXPECT_FALSE(Unprotect(changed, "salt"));
        EXPECT_FALSE(Unprotect({1, 2, 3}));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
    }
    TempConfigDir another; // another user's key
    EXPECT_FALSE(Unprotect(blob, "salt"));
}

TEST(DataProtection, AKeyOthersCanReadIsRefused)
{
    TempConfigDir dir;
    ASSERT_FALSE(Protect("x").empty());
    ASSERT_EQ(::chmod(dir.file("dpapi.key").c_str(), 0644), 0);
    EXPECT_TRUE(Protect("x").empty());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

} // namespace
