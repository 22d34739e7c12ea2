/*
 * Runs the exported custom actions against an in-memory installer session and compares the feature
 * states, log lines, queued actions and files they leave, since their return value is 0 even when
 * nothing could be done. Test hooks and environment variables stand in for the machine: the locale
 * list, the drive root, the system folder and the common documents folder. These are process-wide,
 * so each test that sets one puts it back before it ends. Reading the log also empties it, so an
 * assertion on log lines covers only what was logged since the last read.
 */
#include "setup/setupacts/CommonPath.h"
#include "setup/setupacts/SetupActions.h"

#include "platform/msi/Msi.h"
#include "platform/win/Locale.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The suffixes that, joined to three prefixes, name the template features. Their order is not the
// order in which the actions report languages.
const char16_t* const kSuffixes[] = {u"BR", u"GE", u"EN", u"FR", u"IT", u"ES", u"DU",
                                     u"SP", u"SW", u"RU", u"JP", u"CS", u"CT", u"KR"};

// Registers 14 suffixes times 3 prefixes, 42 features, each with INSTALLSTATE_ABSENT. The caller
// closes the handle.
MSIHANDLE SessionWithTemplates()
{
    MSIHANDLE h = MsiCreateSessionForTesting();
    for (const char16_t* s : kSuffixes)
        for (const char16_t* prefix : {u"WriteTemplates_", u"SpreadTemplates_", u"HTMLTemplates_"})
            MsiSetFeatureForTesting(h, std::u16string(prefix) + s, INSTALLSTATE_ABSENT);
    return h;
}

// Returns the state requested for a language after checking that its three features agree. A
// mismatch fails the test but still returns the first one's state, so use this only where the
// three were set alike.
INSTALLSTATE Requested(MSIHANDLE h, const std::u16string& suffix)
{
    INSTALLSTATE installed, action[3];
    int i = 0;
    for (const char16_t* prefix : {u"WriteTemplates_", u"SpreadTemplates_", u"HTMLTemplates_"})
        MsiGetFeatureStateW(h, (prefix + suffix).c_str(), &installed, &action[i++]);
    EXPECT_TRUE(action[0] == action[1] && action[1] == action[2]) << std::string(suffix.begin(), suffix.end());
    return action[0];
}

// Drains the log: a second call with no action between returns an empty list.
std::vector<std::u16string> LogTexts(MSIHANDLE h)
{
    std::vector<std::u16string> texts;
    for (const MsiLogLine& line : MsiLogTakeForTesting(h))
        texts.push_back(line.text);
    return texts;
}

// Replaces the locale list for the object's lifetime. The vector is a member so that the array
// behind the pointer handed over lives as long as the override.
struct InstalledLocales {
    explicit InstalledLocales(std::vector<LCID> list) : m_list(std::move(list))
    {
        SetInstalledLocalesForTesting(m_list.data(), m_list.size());
    }
    // Runs before m_list is destroyed, so the hook is not left with a pointer into freed storage.
    ~InstalledLocales() { SetInstalledLocalesForTesting(nullptr, 0); }
    std::vector<LCID> m_list;
};

std::u16string Win(const fs::path& p) { return qvwin::FromLinuxPath(p.string()); }

} // namespace

// A language needs both its property and its locale. CS is selected without its locale and ends
// absent like JP, but adds no log line.
TEST(SetupActions, TemplateFeaturesFollowLanguagesAndLocales)
{
    InstalledLocales locales({1033, 1049}); // no Japanese
    MSIHANDLE h = SessionWithTemplates();
    for (const char16_t* p : {u"ES", u"JP", u"RU", u"CS"})
        MsiSetPropertyW(h, p, u"1");
    MsiSetPropertyW(h, u"DE", u"1 "); // only exactly "1" selects
    EXPECT_EQ(CA_SetTemplateFeatureStates(h), 0u);
    // One property can drive two suffixes: only ES was set, yet SP is requested too. EN has its
    // locale but no property, so it stays absent.
    const std::map<std::u16string, INSTALLSTATE> expected = {
        {u"ES", INSTALLSTATE_LOCAL}, {u"SP", INSTALLSTATE_LOCAL}, {u"RU", INSTALLSTATE_LOCAL},
        {u"JP", INSTALLSTATE_ABSENT}, {u"CS", INSTALLSTATE_ABSENT}, {u"GE", INSTALLSTATE_ABSENT},
        {u"EN", INSTALLSTATE_ABSENT}};
    for (const auto& [suffix, state] : expected)
        EXPECT_EQ(Requested(h, suffix), state) << std::string(suffix.begin(), suffix.end());
    // Only the Japanese row says why.
    EXPECT_EQ(LogTexts(h), std::vector<std::u16string>{u"JP is not supported on this OS. You must install JP language support."});
    EXPECT_EQ(MsiPropertyForTesting(h, u"WriteToLogFile"), u"JP is not supported on this OS. You must install JP language support.");

    // Not selected, with the locale there: absent and silent.
    InstalledLocales all({1041, 1028, 2052, 1042, 1049});
    MsiSetPropertyW(h, u"JP", u"0");
    CA_SetTemplateFeatureStates(h);
    EXPECT_EQ(Requested(h, u"JP"), INSTALLSTATE_ABSENT);
    EXPECT_TRUE(LogTexts(h).empty());
    MsiCloseHandle(h);
}

// No language property is set here, so the locales alone decide what is removed.
TEST(SetupActions, MissingLocalesRemoveTheirTemplatesInOrder)
{
    InstalledLocales locales({1041, 1049});
    MSIHANDLE h = SessionWithTemplates();
    for (const char16_t* s : kSuffixes)
        MsiSetFeatureStateW(h, (std::u16string(u"WriteTemplates_") + s).c_str(), INSTALLSTATE_LOCAL);
    EXPECT_EQ(CA_CheckLanguageSupported(h), 0u);
    // The order is the action's own, CT before CS, unlike kSuffixes. The result line comes last,
    // after the languages.
    EXPECT_EQ(LogTexts(h), (std::vector<std::u16string>{
                               u"CT is not supported on this OS. You must install CT language support.",
                               u"CS is not supported on this OS. You must install CS language support.",
                               u"KR is not supported on this OS. You must install KR language support.",
                               u"ERROR_SUCCESS"}));
    EXPECT_EQ(Requested(h, u"CT"), INSTALLSTATE_ABSENT);
    INSTALLSTATE installed, action;
    // Read directly because only the WriteTemplates_ features were set to local; Requested would
    // fail on the three differing.
    MsiGetFeatureStateW(h, u"WriteTemplates_JP", &installed, &action);
    EXPECT_EQ(action, INSTALLSTATE_LOCAL);

    EXPECT_EQ(CA_CostRefinalize(h), 0u);
    EXPECT_EQ(MsiActionsTakeForTesting(h), std::vector<std::u16string>{u"CostFinalize"});
    EXPECT_EQ(LogTexts(h), std::vector<std::u16string>{u"ERROR_SUCCESS"});
    MsiCloseHandle(h);
}

// Joining leaves one separator however many meet, and none after an empty path. Parent ignores
// trailing separators and gives an empty path for a bare name.
TEST(SetupActions, PathOperations)
{
    CUtlCommonPath p(u"C:\\Suite\\\\");
    EXPECT_EQ(p.Append(u"\\Setup.xml").Text(), u"C:\\Suite\\Setup.xml");
    EXPECT_EQ(CUtlCommonPath().Append(u"x").Text(), u"x");
    EXPECT_EQ(CUtlCommonPath(u"C:\\a\\b\\\\").Parent().Text(), u"C:\\a");
    EXPECT_EQ(CUtlCommonPath(u"name").Parent().Text(), u"");
    const struct {
        const char16_t* path;
        CUtlCommonPath::CheckKind kind;
        bool expected;
    } checks[] = {
        {u"HTTPS://x", CUtlCommonPath::IsUrl, true},   {u"ftp://x", CUtlCommonPath::IsUrl, false},
        {u"c:x", CUtlCommonPath::IsLocal, true},       {u"\\\\server\\s", CUtlCommonPath::IsLocal, true},
        {u"\\x", CUtlCommonPath::IsLocal, false},      {u"setup.EXE", CUtlCommonPath::IsProgram, true},
        {u"", CUtlCommonPath::IsUrl, false},           {u"C:\\surely\\missing", CUtlCommonPath::Exists, false},
    };
    for (const auto& c : checks)
        EXPECT_EQ(CUtlCommonPath(c.path).Check(c.kind), c.expected) << std::string(c.path, c.path + 3);

    // A version block counts only with the right signature: read back through a copy, the signed
    // one keeps field 1 as 2, the other shows signature 0.
    CUtlCommonPath::FixedVersion signed_{CUtlCommonPath::kVersionSignature, {1, 2}}, unsigned_{0x1234, {1, 2}};
    CUtlCommonPath a(u"x"), b(u"y");
    a.SetVersion(signed_);
    b.SetVersion(unsigned_);
    EXPECT_EQ(CUtlCommonPath(a).Version().fields[1], 2u);
    EXPECT_EQ(CUtlCommonPath(b).Version().signature, 0u);
}

// The steps build on each other's files and must stay in this order.
TEST(SetupActions, SetupXmlIsCopiedBesideSetupOrRemoved)
{
    TempConfigDir dir;
    // The installer names folders on drives: here "C:\inst" and "C:\src".
    ::setenv("QV_DRIVE_ROOT", dir.path().c_str(), 1);
    const fs::path install = fs::path(dir.path()) / "c" / "inst", source = fs::path(dir.path()) / "c" / "src";
    fs::create_directories(install);
    fs::create_directories(source);
    // The temporary stream closes at the end of the statement, so the text is on disk before an
    // action reads it.
    std::ofstream(source / "Setup.xml") << "new";
    auto contents = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    MSIHANDLE h = MsiCreateSessionForTesting();

    // One folder and no "|": "no source" stands for the source, and nothing is copied.
    std::ofstream(install / "Setup.exe") << "";
    MsiSetPropertyW(h, u"CustomActionData", Win(install).c_str());
    EXPECT_EQ(CA_HandleSetupXml(h), 0u);
    // The three paths are logged even though the source does not exist and no copy follows.
    EXPECT_EQ(LogTexts(h), (std::vector<std::u16string>{Win(install / "Setup.exe"), Win(install / "Setup.xml"),
                                                        u"no source\\Setup.xml"}));
    EXPECT_FALSE(fs::exists(install / "Setup.xml"));

    // A leading "|" shifts the fields; with Setup.exe there the file is copied, never over one.
    const std::u16string data = u"|" + Win(install) + u"||" + Win(source);
    MsiSetPropertyW(h, u"CustomActionData", data.c_str());
    CA_HandleSetupXml(h);
    EXPECT_EQ(contents(install / "Setup.xml"), "new");
    // Different text from the source's, so an overwrite would show as "new".
    std::ofstream(install / "Setup.xml") << "kept";
    CA_HandleSetupXml(h);
    EXPECT_EQ(contents(install / "Setup.xml"), "kept");

    // Without Setup.exe a stale Setup.xml goes.
    fs::remove(install / "Setup.exe");
    CA_HandleSetupXml(h);
    EXPECT_FALSE(fs::exists(install / "Setup.xml"));

    MsiSetPropertyW(h, u"CustomActionData", u"||");
    // Discards the lines of the three runs above, which were not read; otherwise the check below
    // would see them.
    LogTexts(h);
    EXPECT_EQ(CA_HandleSetupXml(h), 0u);
    EXPECT_TRUE(LogTexts(h).empty());
    ::unsetenv("QV_DRIVE_ROOT");
    MsiCloseHandle(h);
}

// The action works by starting Reg.exe, so a shell script in its place records the calls and plays
// the failures.
TEST(SetupActions, DefaultPrinterOfNewProfilesThroughRegExe)
{
    TempConfigDir dir;
    const fs::path system = fs::path(dir.path()) / "System32";
    const fs::path documents = fs::path(dir.path()) / "Users" / "Public" / "Documents";
    fs::create_directories(system);
    fs::create_directories(documents);
    // Reg.exe double: logs its verb and answers the code the test gives that verb.
    const fs::path log = system / "calls.txt";
    // The script logs before it answers, so the unload count includes the current call: the first
    // gives REGTEST_UNLOAD, the second 0. calls.txt is a relative name, so the action has to start
    // Reg.exe in the system folder.
    std::ofstream(system / "Reg.exe") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> calls.txt\n"
                                         "case \"$1\" in load) exit ${REGTEST_LOAD:-0};; unload) "
                                         "n=$(grep -c '^unload' calls.txt); [ \"$n\" -ge 2 ] && exit 0; "
                                         "exit ${REGTEST_UNLOAD:-0};; query) exit ${REGTEST_QUERY:-1};; esac\nexit 0\n";
    fs::permissions(system / "Reg.exe", fs::perms::owner_all);
    ::setenv("QV_SYSTEM_DIR", system.c_str(), 1);
    ::setenv("QV_COMMON_DOCUMENTS", documents.c_str(), 1);
    // Returns the verbs only and deletes the log. Without the deletion, unloads of an earlier run
    // would count and the simulated unload failure would never occur.
    auto calls = [&] {
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find(' ')));
        fs::remove(log);
        return lines;
    };
    MSIHANDLE h = MsiCreateSessionForTesting();

    EXPECT_EQ(CA_UpdateDefault_Printer(h), 0u);
    EXPECT_EQ(calls(), (std::vector<std::string>{"load", "add", "unload"}));

    // The hive cannot be loaded: nothing is added, the unload is still tried; it fails, the
    // query finds the hive loaded, and the unload is tried again.
    ::setenv("REGTEST_LOAD", "1", 1);
    ::setenv("REGTEST_UNLOAD", "1", 1);
    ::setenv("REGTEST_QUERY", "0", 1);
    EXPECT_EQ(CA_UpdateDefault_Printer(h), 0u);
    EXPECT_EQ(calls(), (std::vector<std::string>{"load", "unload", "query", "unload"}));

    // The load names the default profile's hive.
    ::setenv("REGTEST_LOAD", "0", 1);
    CA_UpdateDefault_Printer(h);
    // Read raw, as calls() would cut the arguments off.
    std::ifstream in(log);
    std::string first;
    std::getline(in, first);
    // The hive's path follows from the common documents folder: from Users/Public/Documents up to
    // Users, then down to Default. The file itself is never created.
    EXPECT_EQ(first, "load hku\\Temp " + qvwin::ToUtf8(Win(fs::path(dir.path()) / "Users" / "Default" / "NTUSER.DAT")));
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this cleanup.
    for (const char* v : {"QV_SYSTEM_DIR", "QV_COMMON_DOCUMENTS", "REGTEST_LOAD", "REGTEST_UNLOAD", "REGTEST_QUERY"})
        ::unsetenv(v);
    MsiCloseHandle(h);
}
