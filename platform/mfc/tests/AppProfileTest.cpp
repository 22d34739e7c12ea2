/*
 * Checks that stored profile values, the recent file list and its display names come back as
 * written. A bool parameter runs the value and list tests once against the registry and once
 * against an INI file, writing and reading through the same profile object. The list is given no
 * profile, so SetCurrentAppProfile has to run before it loads or saves. Two more tests stand
 * apart: one opens the registry directly to pin the key path, the other fills the list's names by
 * hand and uses no store.
 */
#include "platform/mfc/AppProfile.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/RecentFileList.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "platform/win/File.h"
#include "platform/win/Utf.h"

// Googletest finds this overload by argument-dependent lookup and uses it to show strings as
// readable UTF-8 when a comparison fails.
template <typename T>
void PrintTo(const CStringT<T>& s, std::ostream* os)
{
    if constexpr (sizeof(T) == 2)
        *os << '"' << qvwin::ToUtf8(std::u16string_view(s.GetString(), size_t(s.GetLength()))) << '"';
}

namespace {

// The form the list keeps a path in.
CString Full(LPCWSTR path)
{
    // Zeroed, so a call that writes nothing gives an empty string.
    char16_t buf[1024] = {};
    GetFullPathNameW(path, 1024, buf, nullptr);
    return CString(buf);
}

// Both stores, the registry and an INI file, behave alike through the profile functions.
class AppProfileStores : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam())
            profile.SetRegistryKey(u"Test Company", u"ProfileApp");
        else
            profile.SetProfileName(CString(qvwin_path(dir.file("app.ini")).c_str()));
    }
    // Widens byte by byte, which holds for ASCII paths only.
    static std::u16string qvwin_path(const std::string& s) { return std::u16string(s.begin(), s.end()); }

    // Declared before the profile, so it is built first and destroyed last; the profile's store
    // exists for the profile's whole life.
    TempConfigDir dir;
    qvmfc::AppProfile profile;
};

} // namespace

TEST_P(AppProfileStores, ValuesRoundTripAndDefaultsFillGaps)
{
    // Nothing has been written yet, so each call must return its default, and an omitted string
    // default means empty.
    EXPECT_EQ(profile.GetProfileInt(u"Settings", u"Count", 17), 17u);
    EXPECT_EQ(profile.GetProfileString(u"Settings", u"Name", u"none"), CString(u"none"));
    EXPECT_EQ(profile.GetProfileString(u"Settings", u"Name"), CString(u""));

    ASSERT_TRUE(profile.WriteProfileInt(u"Settings", u"Count", -5));
    ASSERT_TRUE(profile.WriteProfileString(u"Settings", u"Name", u"Grüße \u00e9t\u00e9"));
    // A zero byte and values above 0x7F show that the data is not cut at a terminator or changed
    // by sign on its way through either store.
    const BYTE bytes[] = {0x00, 0x7F, 0x80, 0xFF, 0x3C};
    ASSERT_TRUE(profile.WriteProfileBinary(u"Layout", u"Blob", bytes, sizeof bytes));

    // The getter returns an unsigned value, so -5 comes back as 0xFFFFFFFB and needs the cast.
    EXPECT_EQ(int(profile.GetProfileInt(u"Settings", u"Count", 0)), -5);
    EXPECT_EQ(profile.GetProfileString(u"Settings", u"Name"), CString(u"Grüße \u00e9t\u00e9"));
    BYTE* data = nullptr;
    UINT n = 0;
    ASSERT_TRUE(profile.GetProfileBinary(u"Layout", u"Blob", &data, &n));
    // The getter hands over an array the caller must free. The later failing call sets data to
    // null, which loses nothing because the array is owned here.
    std::unique_ptr<BYTE[]> owned(data);
    ASSERT_EQ(n, sizeof bytes);
    EXPECT_EQ(0, memcmp(data, bytes, n));
    EXPECT_FALSE(profile.GetProfileBinary(u"Layout", u"Missing", &data, &n));
    EXPECT_EQ(data, nullptr);

    // A null value deletes one entry and leaves its neighbour Count alone; a null entry name,
    // further down, deletes the whole section.
    ASSERT_TRUE(profile.WriteProfileString(u"Settings", u"Name", nullptr));
    EXPECT_EQ(profile.GetProfileString(u"Settings", u"Name", u"gone"), CString(u"gone"));
    EXPECT_EQ(int(profile.GetProfileInt(u"Settings", u"Count", 0)), -5);
    ASSERT_TRUE(profile.WriteProfileString(u"Settings", nullptr, nullptr));
    EXPECT_EQ(profile.GetProfileInt(u"Settings", u"Count", 3), 3u);
}

TEST_P(AppProfileStores, RecentFileListKeepsNewestFirstAndRoundTrips)
{
    qvmfc::SetCurrentAppProfile(&profile);
    {
        CRecentFileList list(0, u"Recent File List", u"File%d", 4);
        // With four slots the list goes c b a, then A c b, then d A c b, then e d A c, which
        // pushes b out.
        for (const char16_t* p : {u"/tmp/a.qvw", u"/tmp/b.qvw", u"/tmp/c.qvw", u"/tmp/A.QVW", u"/tmp/d.qvw", u"/tmp/e.qvw"})
            list.Add(p);
        // A.QVW matched a.qvw and moved it up; the oldest entries fell off.
        EXPECT_EQ(list[0], Full(u"/tmp/e.qvw"));
        EXPECT_EQ(list[1], Full(u"/tmp/d.qvw"));
        EXPECT_EQ(list[2], Full(u"/tmp/A.QVW"));
        EXPECT_EQ(list[3], Full(u"/tmp/c.qvw"));
        list.Remove(1);
        EXPECT_EQ(list[1], Full(u"/tmp/A.QVW"));
        EXPECT_TRUE(list[3].IsEmpty());
        list.WriteList();
    }
    // Entry names count from 1 while slots count from 0. Slot 3 is empty after the removal, so
    // File4 is absent from the store and its default comes back.
    EXPECT_EQ(profile.GetProfileString(u"Recent File List", u"File1"), Full(u"/tmp/e.qvw"));
    EXPECT_EQ(profile.GetProfileString(u"Recent File List", u"File4", u"unset"), CString(u"unset"));
    {
        CRecentFileList list(0, u"Recent File List", u"File%d", 4);
        list.ReadList();
        EXPECT_EQ(list[2], Full(u"/tmp/c.qvw"));
        EXPECT_TRUE(list[3].IsEmpty());
        for (int bad : {4, -1}) {
            bool thrown = false;
            try {
                (void)list[bad];
            } catch (CInvalidArgException* e) {
                // The exception is thrown by pointer, so whoever catches it must free it with
                // Delete.
                thrown = true;
                e->Delete();
            }
            EXPECT_TRUE(thrown) << bad;
        }
    }
    // The fixture's profile dies after the test, so the global pointer must not keep its address.
    qvmfc::SetCurrentAppProfile(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Store, AppProfileStores, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Registry" : "IniFile"; });

TEST(AppProfile, RegistryLayoutIsSoftwareCompanyProfileSection)
{
    TempConfigDir dir;
    qvmfc::AppProfile profile;
    profile.SetRegistryKey(u"Orvanta 5.0", u"Orvanta Write");
    ASSERT_TRUE(profile.WriteProfileInt(u"Options", u"AutoSave", 1));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Orvanta Write\\Options", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, value = 0, cb = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"AutoSave", nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(value, 1u);
    RegCloseKey(key);
}

TEST(RecentFileList, DisplayNamesShortenLongPaths)
{
    // The last argument, 20, is the longest display name. The first path has 18 characters and
    // stays whole; the second has 35 and shrinks to 17, as keeping "path\" too would make 22.
    CRecentFileList list(0, u"S", u"File%d", 3, 20);
    list.m_arrNames[0] = u"C:\\docs\\letter.qvw";
    list.m_arrNames[1] = u"C:\\very\\long\\folder\\path\\report.qvw";
    CString name;
    EXPECT_TRUE(list.GetDisplayName(name, 0, u"C:\\docs\\", 8));
    EXPECT_EQ(name, CString(u"letter.qvw"));
    EXPECT_TRUE(list.GetDisplayName(name, 0, nullptr, 0));
    EXPECT_EQ(name, CString(u"C:\\docs\\letter.qvw"));
    EXPECT_TRUE(list.GetDisplayName(name, 1, nullptr, 0));
    EXPECT_EQ(name, CString(u"C:\\...\\report.qvw"));
    EXPECT_FALSE(list.GetDisplayName(name, 2, nullptr, 0));
}
