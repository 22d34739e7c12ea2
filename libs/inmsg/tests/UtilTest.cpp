#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/util/FolderUtil.h"
#include "libs/inmsg/util/McxUtil.h"
#include "libs/inmsg/util/XmlText.h"

#include "InmsgTestSupport.h"
#include "platform/win/Path.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace inmsgtest;

namespace {

const char16_t* const kKey = u"Software\\InmsgTest";

TEST(McxUtil, RegistryStringsDwordsAndBinaries)
{
    Profile profile;
    // Strings are trimmed; 2047 characters (4096 bytes with the terminator) read, 2048 do not.
    ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, kKey, u"s", u" \tvalue\n"));
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kKey, u"s").Str(), u"value");
    WriteRegistryString(HKEY_CURRENT_USER, kKey, u"long", std::u16string(2047, u'x').c_str());
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kKey, u"long").GetLength(), 2047);
    WriteRegistryString(HKEY_CURRENT_USER, kKey, u"long", std::u16string(2048, u'x').c_str());
    EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, kKey, u"long").IsEmpty());
    WCHAR buffer[6] = {};
    EXPECT_FALSE(ReadRegistryStringBuffer(HKEY_CURRENT_USER, kKey, u"s", buffer, 5)); // length == capacity
    EXPECT_EQ(buffer[0], 0);
    EXPECT_TRUE(ReadRegistryStringBuffer(HKEY_CURRENT_USER, kKey, u"s", buffer, 6));

    // DWORDs, and a 4-byte REG_BINARY read as one; an 8-byte one is not.
    DWORD value = 0;
    WriteRegistryDword(HKEY_CURRENT_USER, kKey, u"d", 7);
    EXPECT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, kKey, u"d", value));
    EXPECT_EQ(value, 7u);
    const BYTE four[4] = {1, 0, 0, 0}, eight[8] = {};
    WriteRegistryBinary(HKEY_CURRENT_USER, kKey, u"b4", four, 4);
    WriteRegistryBinary(HKEY_CURRENT_USER, kKey, u"b8", eight, 8);
    EXPECT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, kKey, u"b4", value));
    EXPECT_EQ(value, 1u);
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, kKey, u"b8", value));
    DWORD size = 0;
    EXPECT_FALSE(ReadRegistryBinary(HKEY_CURRENT_USER, kKey, u"b8", nullptr, size));
    EXPECT_EQ(size, 8u);
    BYTE small[4];
    size = 4;
    EXPECT_FALSE(ReadRegistryBinary(HKEY_CURRENT_USER, kKey, u"b8", small, size));
    EXPECT_EQ(size, 8u);
    size = 8;
    EXPECT_FALSE(ReadRegistryBinary(HKEY_CURRENT_USER, kKey, u"d", small, size)); // another type
    EXPECT_EQ(size, 0u);

    // Size 0 writes nothing and makes no key; clearing makes a missing key, deleting does not.
    EXPECT_FALSE(WriteRegistryBinary(HKEY_CURRENT_USER, u"Software\\None1", u"x", four, 0));
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, u"Software\\None1", u"x"), -1);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\None1", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_FALSE(ClearRegistryValue(HKEY_CURRENT_USER, u"Software\\None2", u"x"));
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\None2", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_FALSE(DeleteRegistryValue(HKEY_CURRENT_USER, u"Software\\None3", u"x"));
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\None3", 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST(McxUtil, ScheduleRecordCodesAndHex)
{
    BYTE* record = MakeScheduleRecord(1, 1, 7, 0, 0xFFFFFFFFu);
    ASSERT_NE(record, nullptr);
    const BYTE expected[16] = {0x10, 0, 0, 0, 0x01, 0, 0x01, 0, 0x07, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    EXPECT_EQ(std::memcmp(record, expected, 16), 0);
    std::free(record);
    BYTE codes[12];
    PackScheduleCodes(codes, "msg", "abcdef", "");
    const BYTE packed[12] = {'m', 's', 'g', 0, 'a', 'b', 'c', 'd', 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(codes, packed, 12), 0);
    const BYTE bytes[3] = {0x0a, 0xff, 0x10};
    EXPECT_EQ(BytesToHex(bytes, 3).Str(), u"0AFF10");
    EXPECT_TRUE(BytesToHex(bytes, 0).IsEmpty());
}

TEST(McxUtil, QuoteTitleValue)
{
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"<dim_params title=Big Update id=\"1\">", u"<dim_params title=\"Big\" Update id=\"1\">"},
        {u"a title=End", u"a title=\"End\""},
        {u"a title=\"Quoted\" b", u"a title=\"Quoted\" b"},
        {u"no title here", u"no title here"},
    };
    for (const auto& c : cases) {
        DWORD size = 0;
        EXPECT_FALSE(QuoteTitleValue(c.in, nullptr, size));
        const std::u16string expected = c.out;
        EXPECT_EQ(size, expected.size() + 1);
        std::u16string buffer(size + 1, u'\0');
        DWORD capacity = size + 1;
        ASSERT_TRUE(QuoteTitleValue(c.in, buffer.data(), capacity));
        EXPECT_EQ(std::u16string(buffer.c_str()), expected);
    }
}

TEST(McxUtil, ServerDataPairsAreEscapedAndSkipOtherTypes)
{
    Profile profile;
    SetServerDataValue(kKey, u"a", u"1");
    SetServerDataValue(kKey, u"b", u"x&y=z");
    Profile::SetDword(HKEY_CURRENT_USER, std::u16string(kKey) + u"\\KVR\\ServerData", u"n", 5);
    EXPECT_EQ(GetServerDataQuery(kKey).Str(), u"a=1&b=x%26y%3Dz");
    SetServerDataValue(kKey, u"a", u"");
    EXPECT_EQ(GetServerDataQuery(kKey).Str(), u"b=x%26y%3Dz");
    SetServerDataValue(kKey, u"", u"v"); // an empty name does nothing
    EXPECT_TRUE(GetServerDataQuery(u"").IsEmpty());
}

TEST(McxUtil, FoldersAndTheirTime)
{
    Profile profile;
    WCHAR common[MAX_PATH] = {};
    ASSERT_TRUE(GetCommonAppDataFolder(common));
    EXPECT_EQ(std::u16string(common), profile.Win("common"));
    WCHAR user[MAX_PATH] = {};
    DWORD length = 4;
    EXPECT_FALSE(GetUserAppDataFolder(user, length));
    EXPECT_EQ(length, profile.Win("data").size());
    length = MAX_PATH;
    EXPECT_TRUE(GetUserAppDataFolder(user, length));
    const std::u16string temp = GetPrivateTempFolder();
    EXPECT_EQ(temp, profile.Win("cache/Morvo/Temp") + u"\\");
    EXPECT_EQ(fs::status(profile.PrivateTemp()).permissions() & fs::perms::all, fs::perms::owner_all);

    FakeClock clock;
    int64_t now = -1;
    ASSERT_TRUE(GetFolderCurrentTime(profile.Win("tmp").c_str(), now));
    EXPECT_EQ(now % 60, 0);
    EXPECT_LT(std::abs(now - int64_t(std::time(nullptr))), 120);
    EXPECT_TRUE(fs::is_empty(profile.Path("tmp")));
    WriteFile(profile.Path("tmp/file"), "x");
    EXPECT_FALSE(GetFolderCurrentTime(profile.Win("tmp/file").c_str(), now));
    EXPECT_EQ(now, 0);
    EXPECT_FALSE(GetFolderCurrentTime(profile.Win("missing").c_str(), now));
}

TEST(FolderUtil, PathsAndPermissions)
{
    Profile profile;
    const std::u16string deep = profile.Win("common/a/b/c");
    ASSERT_TRUE(CreateFolderPath(deep.c_str()));
    EXPECT_TRUE(DirectoryExists((deep + u"\\").c_str()));
    // Shared folders: only the owner writes.
    EXPECT_EQ(fs::status(profile.Path("common/a/b/c")).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                  fs::perms::others_exec);
    EXPECT_TRUE(IsOwnFolder(deep.c_str()));
    EXPECT_FALSE(DirectoryExists(u""));
    EXPECT_FALSE(FileExists(deep.c_str()));
    EXPECT_FALSE(CreateFolderPath((u"\\" + std::u16string(300, u'x')).c_str()));
    const struct {
        const char16_t* path;
        bool contained;
    } cases[] = {{u"a/b.htm", true}, {u"a\\b.htm", true}, {u"../x", false}, {u"a/../../x", false},
                 {u"\\x", false},    {u"C:x", false},      {u"//server/x", false}, {u"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsContainedRelativePath(c.path), c.contained) << U8(c.path);
}

TEST(XmlText, EscapesAndLiterals)
{
    EXPECT_EQ(MRVMCX::EscapeXml(u"a&b<c>\"d'"), u"a&amp;b&lt;c&gt;&quot;d'");
    EXPECT_EQ(MRVMCX::XPathLiteral(u"12"), u"'12'");
    EXPECT_EQ(MRVMCX::XPathLiteral(u"it's"), u"\"it's\"");
    EXPECT_EQ(MRVMCX::XPathLiteral(u"a'b\"c"), u"concat('a',\"'\",'b\"c')");
}

TEST(McxUtil, FileVersionTextAsksForItsLengthAndCopiesWhenItFits)
{
    const std::u16string windows = qvwin::FromLinuxPath(std::string(QV_BIN_DIR) + "/libinmsg_test_plugin.so");
    DWORD length = 0;
    EXPECT_FALSE(GetFileVersionText(windows.c_str(), nullptr, length));
    EXPECT_EQ(length, 12u); // "5.0.108.971" and its terminator
    WCHAR small[8] = {};
    length = 8;
    EXPECT_FALSE(GetFileVersionText(windows.c_str(), small, length));
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(small[0], 0);
    WCHAR text[32] = {};
    length = 32;
    EXPECT_TRUE(GetFileVersionText(windows.c_str(), text, length));
    EXPECT_EQ(std::u16string(text), u"5.0.108.971");
    length = 32;
    EXPECT_FALSE(GetFileVersionText(u"NoSuchModule.dll", text, length));
    EXPECT_EQ(length, 32u);
}

// The hardware identifier is the MD5 of the first 16 bytes of the adapter text, in hexadecimal.
TEST(McxUtil, HardwareIdIsTheMd5OfTheAdapterText)
{
    WCHAR text[32] = {};
    DWORD capacity = 16;
    EXPECT_FALSE(GetAdapterAddressText(text, capacity));
    capacity = 32;
    if (!GetAdapterAddressText(text, capacity))
        GTEST_SKIP() << "no network adapter with a hardware address";
    EXPECT_EQ(capacity, 16u);
    const std::u16string adapter(text);
    ASSERT_EQ(adapter.size(), 16u);
    Profile profile;
    std::string bytes;
    for (int i = 0; i < 8; ++i) {
        bytes += char(adapter[size_t(i)] & 0xFF);
        bytes += char(adapter[size_t(i)] >> 8);
    }
    WriteFile(profile.Path("tmp/hw"), bytes);
    std::string expected;
    if (fs::exists("/usr/bin/md5sum")) {
        FILE* p = ::popen(("/usr/bin/md5sum '" + profile.Path("tmp/hw").string() + "'").c_str(), "r");
        char line[128] = {};
        if (p && std::fgets(line, sizeof line, p))
            expected = std::string(line).substr(0, 32);
        if (p)
            ::pclose(p);
    }
    if (expected.empty())
        GTEST_SKIP() << "/usr/bin/md5sum is needed";
    for (char& c : expected)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    WMCXCoreMap* map = new WMCXCoreMap();
    WMCXCoreBase store(map);
    EXPECT_EQ(U8(store.HardwareId()), expected);
    delete map;
}

} // namespace
