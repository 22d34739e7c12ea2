// The application's language choice, its portable settings and its recent lists.
#include "libs/qvcore/app/Languages.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/QVRecentFileList.h"
#include "libs/qvcore/app/Settings.h"
#include "platform/win/Registry.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using qvcore::kCommonKey;
using qvcore::WriteRegistryValue;
using qvcore::WriteSettingDword;

// Sets an environment variable for the scope.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        ::setenv(name, value, 1);
    }
    ~EnvScope()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    bool m_had = false;
};

std::vector<SLangsData> ShippedTable()
{
    std::ifstream in(QV_SOURCE_ROOT "/support/langres/qvcore/LanguageTable.txt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return qvcore::ParseLanguageTable(qvcore::DecodeLanguageTableText(bytes.data(), bytes.size()));
}

constexpr UINT Row(int index) { return qvcore::kFirstLanguageId + UINT(index); }

class TestApp : public CQVApp {
public:
    TestApp() { m_pszAppName = u"QvCoreAppTest"; }
};

class Language : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto rows = ShippedTable();
        ASSERT_EQ(rows.size(), 23u);
        qvcore::SetLanguageTableForTesting(std::move(rows));
    }
    void TearDown() override { qvcore::SetLanguageTableForTesting({}); }

    TempConfigDir dir;
    TestApp app;
};

TEST_F(Language, TheHelperTriesTheLanguageThenSpanishAndChineseRulesThenTheNation)
{
    struct Case {
        WORD langid;
        const char* locale;
        UINT expected;
    };
    const Case cases[] = {
        {0x040c, "C", Row(5)},            // French itself
        {0x0409, "C", qvcore::kEnglishLanguageId},
        {0x080a, "C", Row(11)},           // Spanish (Mexico) through the Spanish rule
        {0x2c0a, "C", Row(11)},           // any Spanish
        {0x0c04, "C", Row(18)},           // Hong Kong: traditional Chinese
        {0x1404, "C", Row(18)},           // Macao
        {0x1004, "C", Row(17)},           // Singapore: simplified Chinese
        {0x0807, "de_CH.UTF-8", Row(6)},  // Swiss German: nation 223's first row, German
        {0x0807, "C", qvcore::kEnglishLanguageId},
        {0x0413, "C", Row(2)},
        {0x0813, "nl_BE.UTF-8", Row(2)},  // Belgium (21): Dutch first
        {0x0809, "en_GB.UTF-8", qvcore::kEnglishLanguageId}, // the table lists English only as 0x0409
        {0x0422, "C", qvcore::kEnglishLanguageId},           // unknown everywhere
    };
    for (const Case& c : cases) {
        EnvScope locale("LC_ALL", c.locale);
        EXPECT_EQ(app.GetCurrentAppMUILangIDHelper(c.langid), c.expected) << std::hex << c.langid << " " << c.locale;
    }
}

TEST_F(Language, StoredChoicesMatchOSLangIgnoresTheRestAndNewLangIDWins)
{
    EnvScope locale("LC_ALL", "fr_FR.UTF-8");
    // Nothing stored: English, not matching the system.
    EXPECT_EQ(app.GetCurrentAppMUILangID(), qvcore::kEnglishLanguageId);
    EXPECT_FALSE(app.GetMatchOSLanguage());
    // DefaultLCID that no row carries gives 0; one that a row carries gives that row.
    WriteSettingDword(HKEY_CURRENT_USER, kCommonKey, u"DefaultLCID", 0x0422);
    EXPECT_EQ(app.GetCurrentAppMUILangID(), 0u);
    WriteSettingDword(HKEY_CURRENT_USER, kCommonKey, u"DefaultLCID", 0x0410);
    EXPECT_EQ(app.GetCurrentAppMUILangID(), Row(8));
    // LangID comes before DefaultLCID; NewLangID before both.
    WriteSettingDword(HKEY_CURRENT_USER, kCommonKey, u"LangID", Row(1));
    EXPECT_EQ(app.GetCurrentAppMUILangID(), Row(1));
    WriteSettingDword(HKEY_CURRENT_USER, kCommonKey, u"NewLangID", Row(12));
    EXPECT_EQ(app.GetCurrentAppMUILangID(), Row(12));
    // MatchOSLang with first byte 1: the system's language (French), whatever else is stored.
    const BYTE one[4] = {1, 0, 0, 0};
    ASSERT_EQ(WriteRegistryValue(HKEY_CURRENT_USER, kCommonKey, u"MatchOSLang", REG_BINARY, one, 4), 0);
    EXPECT_EQ(app.GetCurrentAppMUILangID(), Row(5));
    EXPECT_TRUE(app.GetMatchOSLanguage());
    const BYTE zero[4] = {0, 1, 0, 0};
    ASSERT_EQ(WriteRegistryValue(HKEY_CURRENT_USER, kCommonKey, u"MatchOSLang", REG_BINARY, zero, 4), 0);
    EXPECT_EQ(app.GetCurrentAppMUILangID(), Row(12));
    EXPECT_FALSE(app.GetMatchOSLanguage());
}

TEST_F(Language, AMissingLibraryFallsBackToEnglish)
{
    // Only the English library is beside the test program.
    EXPECT_TRUE(app.SetLanguageDLL(Row(5)));
    EXPECT_EQ(app.GetActiveLanguageID(), qvcore::kEnglishLanguageId);
    EXPECT_TRUE(app.SetLanguageDLL(0));
    EXPECT_EQ(app.GetActiveLanguageID(), qvcore::kEnglishLanguageId);
    EXPECT_NE(app.GetLanguageModule(), nullptr);
}

// The current folder for the scope.
class CwdScope {
public:
    explicit CwdScope(const std::string& folder) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CwdScope() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

TEST(PortableSettings, NumbersAreWrittenAsHexTextThatConfigparserReads)
{
    TempConfigDir dir;
    CwdScope cwd(dir.path());
    EXPECT_FALSE(qvcore::IsPortableSettings());
    { std::ofstream(dir.file("office_portable.ini")); }
    ASSERT_TRUE(qvcore::IsPortableSettings());
    ASSERT_EQ(WriteSettingDword(HKEY_CURRENT_USER, kCommonKey, u"LangID", qvcore::kEnglishLanguageId), 0);
    ASSERT_EQ(WriteSettingDword(HKEY_CURRENT_USER, kCommonKey, u"tbStyle", 0), 0);
    // Binary values stay out of the portable file.
    const BYTE b[1] = {1};
    EXPECT_EQ(qvcore::WriteSettingValue(HKEY_CURRENT_USER, kCommonKey, u"MatchOSLang", REG_BINARY, b, 1), 2);
    // Nothing went to the registry.
    DWORD value = 0;
    EXPECT_FALSE(qvcore::ReadUserOrMachineDword(kCommonKey, u"LangID", value));

    if (::access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    const std::string out = dir.file("read.txt");
    const std::string script =
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1])\n"
        "s=c['Software\\\\Orvanta 5.0\\\\Common']\n"
        "open(sys.argv[2],'w').write(s['LangID']+' '+s['tbStyle']+' '+str('MatchOSLang' in s))\n";
    { std::ofstream(dir.file("read.py")) << script; }
    const std::string command =
        "/usr/bin/python3 '" + dir.file("read.py") + "' '" + dir.file("office_portable.ini") + "' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "0xb01c 0x0 False");
}

TEST(RecentFiles, FifteenEntriesAndAnOpenedFileMovesToTheTop)
{
    CQVRecentFileList list(0, u"Files", u"File%d", 15, 30);
    ASSERT_EQ(list.GetSize(), 15);
    for (int i = 0; i < 16; ++i) {
        CString path;
        path.Format(u"C:\\docs\\f%d.qvw", i);
        list.Add(path);
    }
    EXPECT_EQ(list.GetFilledCount(), 15);
    EXPECT_EQ(list[0], CString(u"C:\\docs\\f15.qvw"));
    EXPECT_EQ(list[14], CString(u"C:\\docs\\f1.qvw")); // f0 dropped off
    list.Add(u"c:\\DOCS\\F8.QVW"); // equal without regard to case: moves up, nothing drops
    EXPECT_EQ(list[0].CompareNoCase(u"C:\\docs\\f8.qvw"), 0);
    EXPECT_EQ(list[1], CString(u"C:\\docs\\f15.qvw"));
    EXPECT_EQ(list[14], CString(u"C:\\docs\\f1.qvw"));
    int eights = 0;
    for (int i = 0; i < 15; ++i)
        eights += list[i].CompareNoCase(u"C:\\docs\\f8.qvw") == 0;
    EXPECT_EQ(eights, 1);
    EXPECT_EQ(list.MenuCaption(0), CString(u" &1  "));
}

} // namespace
