// The application's language choice, its portable settings and its recent lists.
#include "libs/qvcore/app/Languages.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/QVRecentFileList.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/seams/Seams.h"
#include "libs/qvcore/tests/ServicesTestSupport.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/win/Registry.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvspell/Languages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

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
    std::ifstream in(std::string(QV_SOURCE_ROOT) + "/support/langres/qvcore/LanguageTable.txt", std::ios::binary);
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

// With no help installed, Help Topics (no topic: the help file itself) names the missing file,
// and only a popup of the support file names its topic.
TEST_F(Language, HelpThatCannotBeShownSaysWhatIsMissing)
{
    ASSERT_TRUE(app.SetLanguageDLL(Row(5)));
    struct Case {
        DWORD_PTR data;
        UINT command;
        BOOL support;
        const char16_t* expected; // nullptr: the missing help file named
        const char16_t* absent;
    };
    const Case cases[] = {
        {0, HELP_FINDER, FALSE, nullptr, u"topic 0"},
        {0x10007, HELP_CONTEXT, FALSE, nullptr, u"topic"},
        {0x10007, HELP_CONTEXT, TRUE, u"Help topic 7 could not be shown.", u"topic 65543"},
    };
    for (const Case& c : cases) {
        app.UseSupportHelpFile(c.support);
        MessageCapture capture;
        app.WinHelpW(c.data, c.command);
        ASSERT_EQ(MessageCapture::Texts().size(), 1u) << c.data;
        const std::u16string text = MessageCapture::Texts()[0];
        const std::u16string path = app.GetHelpFilePath().GetString();
        const std::u16string expected = c.expected ? std::u16string(c.expected)
                                                   : path.substr(path.find_last_of(u"\\/") + 1) + u" was not found.";
        EXPECT_NE(text.find(expected), std::u16string::npos) << c.data;
        EXPECT_EQ(text.find(c.absent), std::u16string::npos) << c.data;
    }
    app.UseSupportHelpFile(FALSE);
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

// The shared and spelling libraries ask the newest program for the language: a program closed
// after a newer one started leaves the newer one's hooks in place.
TEST(LanguageHooks, AnOlderProgramClosingLeavesTheNewerOnesHooks)
{
    auto older = std::make_unique<TestApp>();
    auto newer = std::make_unique<TestApp>();
    CXLanguageProvider* share = share_langid;
    CSpellCurrentLanguage* spell = spell_langid;
    ASSERT_NE(share, nullptr);
    ASSERT_NE(spell, nullptr);
    older.reset();
    EXPECT_EQ(share_langid, share);
    EXPECT_EQ(spell_langid, spell);
    // Still alive: asking them reads the newer program.
    share_langid->GetLanguageID();
    spell_langid->GetCurrentLanguage();
    newer.reset();
    EXPECT_EQ(share_langid, nullptr);
    EXPECT_EQ(spell_langid, nullptr);
}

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

// An application whose documents open as log lines, with macros run through the seam.
class LoggingApp : public CQVApp {
public:
    std::vector<std::u16string> log;
    CDocument* OpenDocumentFile(LPCTSTR name) override
    {
        log.push_back(u"open " + std::u16string(name));
        return reinterpret_cast<CDocument*>(this); // not used by the caller
    }
};

class ShellCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = qvcore::seams::Get().runMacro;
        qvcore::seams::Get().runMacro = [this](const CString& name, BOOL useDocument, CQVDoc*) {
            app.log.push_back(u"macro " + std::u16string(name.GetString()) + (useDocument ? u" doc" : u" global"));
            return 1;
        };
    }
    void TearDown() override { qvcore::seams::Get().runMacro = saved; }
    std::vector<std::u16string> Run(const char16_t* name)
    {
        app.log.clear();
        CCommandLineInfo info;
        info.m_nShellCommand = CCommandLineInfo::FileOpen;
        info.m_strFileName = name;
        app.ProcessShellCommand(info);
        EXPECT_EQ(info.m_strFileName, CString(name)); // the caller's text is given back
        return app.log;
    }

    TempConfigDir dir;
    LoggingApp app;
    decltype(qvcore::seams::Hooks::runMacro) saved;
};

TEST_F(ShellCommands, ADocumentMacroFollowsItsDocumentsExtensionAndAGlobalOneStandsAlone)
{
    using Log = std::vector<std::u16string>;
    EXPECT_EQ(Run(u"report.qzw#Summary"), (Log{u"open report.qzw", u"macro Summary doc"}));
    // Any three letters, or the extension of a document of the suite's.
    EXPECT_EQ(Run(u"report.docx#Summary"), (Log{u"open report.docx", u"macro Summary doc"}));
    EXPECT_EQ(Run(u"book.xlsm#Macro1"), (Log{u"open book.xlsm", u"macro Macro1 doc"}));
    EXPECT_EQ(Run(u"notes.backup#Summary"), (Log{u"open notes.backup#Summary"}));
    EXPECT_EQ(Run(u"notes#2.docx"), (Log{u"open notes#2.docx"}));
    EXPECT_EQ(Run(u"#Start"), (Log{u"macro Start global"}));
    EXPECT_EQ(Run(u"plain.qzw"), (Log{u"open plain.qzw"}));
    // A name without an extension or a macro opens as it is.
    EXPECT_EQ(Run(u"Mes documents"), (Log{u"open Mes documents"}));
}

TEST_F(ShellCommands, OnlyTheSuitesOwnExtensionsSplitADocumentMacroString)
{
    struct Case {
        const char16_t* text;
        bool split;
        const char16_t* path;
        const char16_t* macro;
    };
    const Case cases[] = {
        {u"C:\\r\\report.qzw#Summary", true, u"C:\\r\\report.qzw", u"Summary"},
        {u"budget.QZS#Calc", true, u"budget.QZS", u"Calc"},
        {u"report.txt#Summary", false, u"report.txt#Summary", u""},
        {u"#Start", false, u"#Start", u""},
    };
    for (const Case& c : cases) {
        CString path = c.text, macro;
        EXPECT_EQ(bool(app.ParseDocMacroStr(path, macro)), c.split) << std::string(path.GetLength(), 'x');
        EXPECT_EQ(path, CString(c.path));
        EXPECT_EQ(macro, CString(c.macro));
    }
}

// A document that counts its autosaves.
class CCountingDoc : public CQVDoc {
public:
    int saves = 0;
    int OnAutoSave() override
    {
        ++saves;
        return 1;
    }
};

TEST(Autosave, SixTicksMakeOneMinuteAndTheDocumentCountsDown)
{
    TempConfigDir dir;
    auto& hooks = qvcore::seams::Get();
    auto saved = hooks.readAutosaveSettings;
    hooks.readAutosaveSettings = [](BOOL& enabled, int& minutes) {
        enabled = TRUE;
        minutes = 2;
    };
    {
        TestApp app;
        auto* tmpl = new CMultiDocTemplate(0, RUNTIME_CLASS(CQVDoc), nullptr, nullptr);
        app.AddDocTemplate(tmpl);
        auto* doc = new CCountingDoc;
        tmpl->AddDocument(doc);
        EXPECT_EQ(doc->GetAutosaveCountdown(), 2);
        for (int i = 0; i < 5; ++i)
            app.OnAutosaveTimer();
        EXPECT_EQ(app.GetAutosaveSecondsForTesting(), 50);
        EXPECT_EQ(doc->GetAutosaveCountdown(), 2);
        app.OnAutosaveTimer(); // the sixth tick: one pass
        EXPECT_EQ(app.GetAutosaveSecondsForTesting(), 0);
        EXPECT_EQ(doc->GetAutosaveCountdown(), 1);
        EXPECT_EQ(doc->saves, 0);
        // Due, but a file dialog is open: nothing, and the next minute tries again.
        app.SetFileDialogOpenForTesting(TRUE);
        for (int i = 0; i < 6; ++i)
            app.OnAutosaveTimer();
        EXPECT_EQ(doc->saves, 0);
        EXPECT_EQ(doc->GetAutosaveCountdown(), 1);
        app.SetFileDialogOpenForTesting(FALSE);
        for (int i = 0; i < 6; ++i)
            app.OnAutosaveTimer();
        EXPECT_EQ(doc->saves, 1);
        EXPECT_EQ(doc->GetAutosaveCountdown(), 2);
        tmpl->RemoveDocument(doc);
        delete doc;
    }
    hooks.readAutosaveSettings = saved;
}

} // namespace
