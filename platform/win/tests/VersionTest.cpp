// Version resources read through the version-information calls.
#include "platform/win/Version.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> Block(LPCWSTR file)
{
    DWORD handle = 7;
    const DWORD size = GetFileVersionInfoSizeW(file, &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    if (size) {
        EXPECT_TRUE(GetFileVersionInfoW(file, 0, size, block.data()));
    }
    return block;
}

std::u16string Text(const std::vector<BYTE>& block, const char16_t* path)
{
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path, &value, &length) || length == 0)
        return u"<none>";
    return std::u16string(static_cast<const char16_t*>(value), length - 1);
}

TEST(Version, FixedInformationStringsAndTranslationOfALibraryAndAModule)
{
    // The same script as a resource library and compiled into a code module read as data.
    for (const char16_t* file : {u"QvWinResBundle.dll", u"qvwinresmod"}) {
        SCOPED_TRACE(std::string(file, file + std::char_traits<char16_t>::length(file)));
        std::vector<BYTE> block = Block(file);
        ASSERT_FALSE(block.empty());

        LPVOID value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
        ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        EXPECT_EQ(fixed->dwSignature, DWORD(VS_FFI_SIGNATURE));
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00050000u);
        EXPECT_EQ(fixed->dwFileVersionLS, DWORD(108u << 16 | 971u));
        EXPECT_EQ(fixed->dwProductVersionMS, 0x00050000u);
        EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));

        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
        ASSERT_EQ(length, 4u);
        WORD pair[2];
        std::memcpy(pair, value, sizeof pair);
        EXPECT_EQ(pair[0], 0x0409);
        EXPECT_EQ(pair[1], 0x04B0);

        EXPECT_EQ(Text(block, u"\\StringFileInfo\\040904b0\\FileVersion"), u"5.0.108.971");
        EXPECT_EQ(Text(block, u"\\stringfileinfo\\040904B0\\companyname"), u"Morvo");
        ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\Comments", &value, &length));
        EXPECT_EQ(length, 1u); // just the terminator
        EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040704b0\\FileVersion", &value, &length));
        EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\ProductName", &value, &length));
    }
}

TEST(Version, FilesWithoutAVersionAndShortOrDamagedBlocks)
{
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(u"NoSuchLibrary.dll", nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetFileVersionInfoSizeW(u"qvwintestmod", nullptr), 0u); // a module without resources

    std::vector<BYTE> block = Block(u"QvWinResBundle.dll");
    ASSERT_GT(block.size(), 100u);
    LPVOID value = nullptr;
    UINT length = 0;

    // A buffer that holds only the head: the fixed information is there, the strings are not.
    std::vector<BYTE> head(96);
    ASSERT_TRUE(GetFileVersionInfoW(u"QvWinResBundle.dll", 0, DWORD(head.size()), head.data()));
    EXPECT_TRUE(VerQueryValueW(head.data(), u"\\", &value, &length));
    EXPECT_FALSE(VerQueryValueW(head.data(), u"\\StringFileInfo\\040904b0\\FileVersion", &value, &length));

    // Every cut length written into the root, and a child claiming more than its parent holds.
    for (size_t cut = 0; cut < block.size(); cut += 3) {
        std::vector<BYTE> damaged = block;
        damaged[0] = BYTE(cut & 0xFF);
        damaged[1] = BYTE(cut >> 8);
        VerQueryValueW(damaged.data(), u"\\StringFileInfo\\040904b0\\FileVersion", &value, &length);
        VerQueryValueW(damaged.data(), u"\\", &value, &length);
    }
    std::vector<BYTE> damaged = block;
    const size_t child = 92; // the first child follows the 52-byte value behind the 40-byte head
    damaged[child] = 0xFF;
    damaged[child + 1] = 0xFF;
    EXPECT_FALSE(VerQueryValueW(damaged.data(), u"\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
    damaged[2] = 10; // a root value too short for the fixed information
    EXPECT_FALSE(VerQueryValueW(damaged.data(), u"\\", &value, &length));
}

} // namespace
