#include "platform/win/LastError.h"
#include "platform/win/Profile.h"
#include "platform/win/RegistryFile.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

// A byte string literal that may hold NULs.
#define BYTES(literal) std::string(literal, sizeof(literal) - 1)

namespace {

std::u16string u16(const std::string& utf8)
{
    std::u16string out;
    EXPECT_TRUE(qvreg::FromUtf8(utf8, out));
    return out;
}

std::string utf8(std::u16string_view s) { return qvreg::ToUtf8(s); }

// A list result with its NULs shown as "|".
std::string listText(const WCHAR* buf, DWORD count)
{
    std::u16string s(buf, count);
    for (auto& c : s)
        if (c == 0)
            c = u'|';
    return utf8(s);
}

const char kSample[] = "; leading comment\r\n"
                       "stray=before any section\r\n"
                       "[Options]\r\n"
                       "  Name  =  Value with blanks  \r\n"
                       "Quoted=\"  keep inner blanks  \"\r\n"
                       "Single='x'\r\n"
                       "Mismatched=\"abc'\r\n"
                       "Empty=\r\n"
                       "; Hidden=comment\r\n"
                       "NoEquals\r\n"
                       "Num=0x1F\r\n"
                       "Neg=-5\r\n"
                       "Partial=55zz\r\n"
                       "\r\n"
                       "[Second]\r\n"
                       "A=1\r\n"
                       "[ OPTIONS ]\r\n"
                       "Name=shadowed by the first section\r\n";

} // namespace

TEST(Profile, ReadsWithWindowsSemantics)
{
    TempConfigDir dir;
    WriteBytes(dir.file("sample.ini"), kSample);
    std::u16string file = u16(dir.file("sample.ini"));
    const struct {
        const char16_t* app;
        const char16_t* key;
        const char16_t* def;
        DWORD size;
        const char* expected;
        DWORD result;
    } cases[] = {
        {u"options", u"NAME", u"d", 64, "Value with blanks", 17},
        {u"Options", u"Quoted", u"d", 64, "  keep inner blanks  ", 21},
        {u"Options", u"Single", u"d", 64, "x", 1},
        {u"Options", u"Mismatched", u"d", 64, "\"abc'", 5},
        {u"Options", u"Empty", u"d", 64, "", 0},      // present but empty: not the default
        {u"Options", u"NoEquals", u"d", 64, "", 0},   // a key alone
        {u"Options", u"Missing", u"dflt  ", 64, "dflt", 4}, // default loses trailing blanks
        {u"Options", u"Missing", nullptr, 64, "", 0},
        {u"Options", u"; Hidden", u"d", 64, "d", 1},  // comments are not keys
        {u"Nowhere", u"Name", u"d", 64, "d", 1},
        {u"Options", u"stray", u"d", 64, "d", 1},     // lines before the first section belong to none
        {u"Options", u"Name", u"d", 6, "Value", 5},   // cut: nSize - 1
        {u"Options", u"Name", u"d", 1, "", 0},
        {u"Second", u"a", u"d", 64, "1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.app) + "/" + utf8(c.key) + " size " + std::to_string(c.size));
        WCHAR buf[64];
        std::fill(std::begin(buf), std::end(buf), u'#');
        DWORD n = GetPrivateProfileStringW(c.app, c.key, c.def, buf, c.size, file.c_str());
        EXPECT_EQ(n, c.result);
        EXPECT_EQ(utf8(std::u16string(buf, n)), c.expected);
        EXPECT_EQ(buf[n], 0);
    }
}

TEST(Profile, ListsSectionsKeysAndLinesAsDoubleNulLists)
{
    TempConfigDir dir;
    WriteBytes(dir.file("sample.ini"), kSample);
    std::u16string file = u16(dir.file("sample.ini"));
    WCHAR buf[256];
    DWORD n = GetPrivateProfileStringW(nullptr, nullptr, u"ignored", buf, 256, file.c_str());
    EXPECT_EQ(listText(buf, n + 1), "Options|Second|OPTIONS||");
    n = GetPrivateProfileSectionNamesW(buf, 256, file.c_str());
    EXPECT_EQ(listText(buf, n + 1), "Options|Second|OPTIONS||");
    n = GetPrivateProfileStringW(u"OPTIONS", nullptr, u"ignored", buf, 256, file.c_str());
    EXPECT_EQ(listText(buf, n + 1), "Name|Quoted|Single|Mismatched|Empty|NoEquals|Num|Neg|Partial||");
    n = GetPrivateProfileSectionW(u"second", buf, 256, file.c_str());
    EXPECT_EQ(listText(buf, n + 1), "A=1||");
    n = GetPrivateProfileSectionW(u"Options", buf, 256, file.c_str());
    EXPECT_EQ(listText(buf, n + 1), "Name  =  Value with blanks|Quoted=\"  keep inner blanks  \"|Single='x'|"
                                    "Mismatched=\"abc'|Empty=|NoEquals|Num=0x1F|Neg=-5|Partial=55zz||");
    // Cut lists end in two NULs and return nSize - 2.
    n = GetPrivateProfileSectionNamesW(buf, 10, file.c_str());
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(listText(buf, 10), "Options|||");
    // A missing section or file gives an empty list.
    n = GetPrivateProfileStringW(u"Nowhere", nullptr, u"d", buf, 256, file.c_str());
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 0);
    n = GetPrivateProfileSectionNamesW(buf, 256, u16(dir.file("none.ini")).c_str());
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST(Profile, ReadsIntegers)
{
    TempConfigDir dir;
    WriteBytes(dir.file("sample.ini"), kSample);
    std::u16string file = u16(dir.file("sample.ini"));
    EXPECT_EQ(GetPrivateProfileIntW(u"Options", u"Num", 7, file.c_str()), 31u);
    EXPECT_EQ(GetPrivateProfileIntW(u"Options", u"Neg", 7, file.c_str()), static_cast<UINT>(-5));
    EXPECT_EQ(GetPrivateProfileIntW(u"Options", u"Partial", 7, file.c_str()), 55u);
    EXPECT_EQ(GetPrivateProfileIntW(u"Options", u"Name", 7, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntW(u"Options", u"Empty", 7, file.c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileIntW(u"Options", u"Missing", -1, file.c_str()), static_cast<UINT>(-1));
    EXPECT_EQ(GetPrivateProfileIntW(u"Second", u"A", 7, u16(dir.file("none.ini")).c_str()), 7u);
}

TEST(Profile, WritesWithWindowsSemantics)
{
    const struct {
        const char* what;
        const char* before; // nullptr: no file
        const char16_t* app;
        const char16_t* key;
        const char16_t* value;
        const char* after; // nullptr: no file
    } cases[] = {
        {"new file", nullptr, u"Sec", u"Key", u"v", "[Sec]\r\nKey=v\r\n"},
        {"replace keeps the key's spelling", "[Sec]\r\nkey = old\r\nOther=1\r\n", u"SEC", u"KEY", u"new",
         "[Sec]\r\nkey=new\r\nOther=1\r\n"},
        {"new key after the section's last line", "[A]\nx=1\n\n[B]\ny=2\n", u"a", u"z", u"3",
         "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
        {"new section at the end", "; c\r\n[A]\r\nx=1\r\n", u"B", u"y", u"2", "; c\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"NULL value deletes the key", "[A]\nx=1\ny=2\n", u"A", u"X", nullptr, "[A]\ny=2\n"},
        {"NULL key deletes the section", "[A]\nx=1\n\n[B]\ny=2\n", u"a", nullptr, nullptr, "[B]\ny=2\n"},
        {"deleting from a missing file creates none", nullptr, u"A", u"x", nullptr, nullptr},
        {"deleting a missing key changes nothing", "[A]\n x = 1 \n", u"A", u"q", nullptr, "[A]\n x = 1 \n"},
        {"empty key name for a default value", nullptr, u"Software\\Classes\\.docx", u"", u"QVWrite.Document",
         "[Software\\Classes\\.docx]\r\n=QVWrite.Document\r\n"},
        {"portable DWORD text", "[Software\\Orvanta 5.0\\Common]\r\ntbStyle=0x1\r\n", u"Software\\Orvanta 5.0\\Common",
         u"MatchOSLang", u"0x0", "[Software\\Orvanta 5.0\\Common]\r\ntbStyle=0x1\r\nMatchOSLang=0x0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempConfigDir dir;
        std::string path = dir.file("t.ini");
        if (c.before)
            WriteBytes(path, c.before);
        EXPECT_TRUE(WritePrivateProfileStringW(c.app, c.key, c.value, u16(path).c_str()));
        if (c.after)
            EXPECT_EQ(ReadBytes(path), c.after);
        else
            EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(Profile, WritesAndReadsBackTheDefaultValueKey)
{
    TempConfigDir dir;
    std::u16string file = u16(dir.file("portable.ini"));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Software\\Classes\\.pps", u"", u"QVShow.Show", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Software\\Classes\\.pps\\ShellNew", u"NullFile", u"", file.c_str()));
    WCHAR buf[32];
    EXPECT_EQ(GetPrivateProfileStringW(u"software\\classes\\.PPS", u"", u"d", buf, 32, file.c_str()), 11u);
    EXPECT_EQ(std::u16string(buf), u"QVShow.Show");
    EXPECT_EQ(GetPrivateProfileStringW(u"Software\\Classes\\.pps\\ShellNew", u"NullFile", u"d", buf, 32,
                                       file.c_str()),
              0u);
}

TEST(Profile, WritesWholeSections)
{
    TempConfigDir dir;
    std::string path = dir.file("s.ini");
    WriteBytes(path, "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    EXPECT_TRUE(WritePrivateProfileSectionW(u"a", u"p=1\0q=2\0", u16(path).c_str()));
    EXPECT_EQ(ReadBytes(path), "[A]\r\np=1\r\nq=2\r\n\r\n[B]\r\nz=3\r\n");
    EXPECT_TRUE(WritePrivateProfileSectionW(u"C", u"k=v\0", u16(path).c_str()));
    EXPECT_EQ(ReadBytes(path), "[A]\r\np=1\r\nq=2\r\n\r\n[B]\r\nz=3\r\n[C]\r\nk=v\r\n");
    EXPECT_TRUE(WritePrivateProfileSectionW(u"B", nullptr, u16(path).c_str()));
    EXPECT_EQ(ReadBytes(path), "[A]\r\np=1\r\nq=2\r\n\r\n[C]\r\nk=v\r\n");
    EXPECT_FALSE(WritePrivateProfileSectionW(nullptr, u"k=v\0", u16(path).c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST(Profile, KeepsTheFileEncoding)
{
    const struct {
        const char* what;
        std::string before;
        const char16_t* value;
        std::string after;
        const char* readBack; // UTF-8 of the value of key "k" before the write
    } cases[] = {
        {"UTF-16 with BOM", BYTES("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0"), u"\x263A",
         BYTES("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0n\0=\0\x3A\x26\r\0\n\0"), "\xC3\xA9"},
        {"UTF-16 big-endian", BYTES("\xFE\xFF\0[\0S\0]\0\n\0k\0=\0a\0\n"), u"b",
         BYTES("\xFE\xFF\0[\0S\0]\0\n\0k\0=\0a\0\n\0n\0=\0b\0\n"), "a"},
        {"Windows-1252", "[S]\r\nk=\x80 caf\xE9\r\n", u"\xFC", "[S]\r\nk=\x80 caf\xE9\r\nn=\xFC\r\n",
         "\xE2\x82\xAC caf\xC3\xA9"},
        {"Windows-1252 that must grow", "[S]\r\nk=caf\xE9\r\n", u"\x2713",
         "\xEF\xBB\xBF[S]\r\nk=caf\xC3\xA9\r\nn=\xE2\x9C\x93\r\n", "caf\xC3\xA9"},
        {"UTF-8", "[S]\nk=gr\xC3\xBC\xC3\x9F\n", u"\x20AC", "[S]\nk=gr\xC3\xBC\xC3\x9F\nn=\xE2\x82\xAC\n",
         "gr\xC3\xBC\xC3\x9F"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[S]\nk=a\n", u"b", "\xEF\xBB\xBF[S]\nk=a\nn=b\n", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempConfigDir dir;
        std::string path = dir.file("e.ini");
        WriteBytes(path, c.before);
        WCHAR buf[32];
        DWORD n = GetPrivateProfileStringW(u"s", u"K", u"", buf, 32, u16(path).c_str());
        EXPECT_EQ(utf8(std::u16string(buf, n)), c.readBack);
        EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"n", c.value, u16(path).c_str()));
        EXPECT_EQ(ReadBytes(path), c.after);
        n = GetPrivateProfileStringW(u"S", u"n", u"", buf, 32, u16(path).c_str());
        EXPECT_EQ(std::u16string(buf, n), c.value);
    }
}

TEST(Profile, FileNamesMapToLinuxPaths)
{
    TempConfigDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    std::string windowsStyle = dir.file("sub\\w.ini");
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", u16(windowsStyle).c_str()));
    EXPECT_EQ(ReadBytes(dir.file("sub/w.ini")), "[S]\r\nk=v\r\n");

    // A bare name lives in the configuration folder.
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"bare", u"bare.ini"));
    EXPECT_EQ(ReadBytes(dir.file("bare.ini")), "[S]\r\nk=bare\r\n");
    WCHAR buf[16];
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", buf, 16, u"bare.ini"), 4u);

    // "./name" is relative to the current folder.
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    EXPECT_TRUE(WritePrivateProfileStringW(u"Software\\Orvanta 5.0\\Common", u"tbStyle", u"0x29a56",
                                           u".\\office_portable.ini"));
    std::filesystem::current_path(old);
    EXPECT_EQ(ReadBytes(dir.file("office_portable.ini")), "[Software\\Orvanta 5.0\\Common]\r\ntbStyle=0x29a56\r\n");

    // A missing folder is an error and creates nothing.
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u16(dir.file("missing/x.ini")).c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

TEST(Profile, WritesThroughLinksAndRespectsReadOnlyFiles)
{
    TempConfigDir dir;
    WriteBytes(dir.file("real.ini"), "[S]\nk=1\n");
    std::filesystem::create_symlink("real.ini", dir.file("link.ini"));
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"2", u16(dir.file("link.ini")).c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(ReadBytes(dir.file("real.ini")), "[S]\nk=2\n");

    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    std::filesystem::permissions(dir.file("real.ini"), std::filesystem::perms::owner_read);
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"3", u16(dir.file("real.ini")).c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadBytes(dir.file("real.ini")), "[S]\nk=2\n");
}

TEST(Profile, InterruptedWriteKeepsThePreviousFile)
{
    TempConfigDir dir;
    std::string path = dir.file("f.ini");
    std::string before = "[Big]\r\n";
    for (int i = 0; i < 6000; ++i)
        before += "key" + std::to_string(i) + "=some longer value to fill the file\r\n";
    WriteBytes(path, before);
    bool completed = false;
    int faults = 0;
    for (int n = 1; n < 100 && !completed; ++n) {
        SCOPED_TRACE(n);
        RegistryFailNthFileStepForTesting(n);
        BOOL ok = WritePrivateProfileStringW(u"Big", u"key0", u"changed", u16(path).c_str());
        int steps = RegistryFileStepsForTesting();
        RegistryFailNthFileStepForTesting(0);
        if (ok) {
            EXPECT_LT(steps, n);
            completed = true;
            break;
        }
        ++faults;
        EXPECT_EQ(ReadBytes(path), before);
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(faults, 3);
    WCHAR buf[16];
    EXPECT_EQ(GetPrivateProfileStringW(u"Big", u"key0", u"", buf, 16, u16(path).c_str()), 7u);
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(Profile, ConcurrentWritersLoseNothing)
{
    TempConfigDir dir;
    std::u16string file = u16(dir.file("c.ini"));
    auto writer = [&](char16_t prefix) {
        for (int i = 0; i < 30; ++i) {
            std::u16string key = prefix + u16(std::to_string(i));
            EXPECT_TRUE(WritePrivateProfileStringW(u"S", key.c_str(), u"1", file.c_str()));
        }
    };
    std::thread a(writer, u'a'), b(writer, u'b');
    a.join();
    b.join();
    for (char16_t prefix : {u'a', u'b'})
        for (int i = 0; i < 30; ++i) {
            std::u16string key = prefix + u16(std::to_string(i));
            EXPECT_EQ(GetPrivateProfileIntW(u"S", key.c_str(), 0, file.c_str()), 1u) << utf8(key);
        }
}
