/*
 * Checks the mapping of locale names, the cached user locale, the contents of locale contexts and
 * the const access to a provider's context. The tests share one process-wide cache and the process
 * environment, so those that change variables do it under a guard that restores them and empties
 * the cache. Because the user locale is remembered, a test must call envkit_release after changing
 * a variable and before looking the locale up again. The German checks hold with or without
 * installed system definitions, except for the test that compiles its own.
 */
#include "support/envkit/CTXProviderBase.h"
#include "support/envkit/GlobalEnvironment.h"
#include "support/envkit/LocaleContext.h"
#include "support/envkit/LocaleNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. The second test
// is nested because a compiler without __has_feature could not parse it in the same condition.
#define QV_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_LEAK_CHECKER 1
#endif
#endif
#ifdef QV_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

using namespace envkit;
using namespace envkit::multilang;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // Saves the current value before changing it; a null value unsets the variable. The cache is
    // not released here, so the caller does that once its variables are in place.
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // Copied into a string, since setenv may invalidate the pointer getenv returned. An empty
        // optional records that the variable was not set, which differs from set but empty.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        // Runs backwards so that a variable set twice ends with its oldest saved value.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        // Comes after the restoring, so the next look-up cannot be answered from this test's
        // locale.
        globals::envkit_release();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace

TEST(LocaleNames, MapsPosixNamesToWindowsIds)
{
    struct Case {
        const char* name;
        LCID lcid;
    } cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"de_DE@euro", 0x0407}, {"de-AT", 0x0C07}, {"en_US.utf8", 0x0409},
        {"en_GB", 0x0809},       {"fr_CA", 0x0C0C},      {"ja_JP.eucJP", 0x0411}, {"pt_BR", 0x0416},
        {"zh_TW", 0x0404},       {"de_BE", 0x0407},      {"nl", 0x0413},          {"C", 0},
        {"POSIX", 0},            {"", 0},                {"xx_YY", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LcidFromLocaleName(c.name), c.lcid) << c.name;
    EXPECT_EQ(LocaleNameFromLcid(0x0407), "de_DE");
    EXPECT_EQ(LocaleNameFromLcid(0x0C0A), "es_ES");
    EXPECT_EQ(LocaleNameFromLcid(0x7777), "");
}

TEST(GlobalEnvironment, UserLocaleFollowsLangUnlessOverridden)
{
    {
        EnvGuard env;
        env.Set("LC_ALL", nullptr);
        env.Set("LC_NUMERIC", nullptr);
        env.Set("LANG", "de_DE.UTF-8");
        globals::envkit_release();
        EXPECT_EQ(globals::global_environment().locales_cache.userLocale(), 0x0407u);
        // Read once: a later change is seen only after a release.
        setenv("LANG", "fr_FR.UTF-8", 1);
        EXPECT_EQ(globals::global_environment().locales_cache.userLocale(), 0x0407u);
        globals::envkit_release();
        EXPECT_EQ(globals::global_environment().locales_cache.userLocale(), 0x040Cu);
    }
    {
        EnvGuard env;
        env.Set("LANG", "de_DE.UTF-8");
        // Set beside a different LANG, so the expected 0x0410 shows that LC_NUMERIC comes first.
        env.Set("LC_NUMERIC", "it_IT.UTF-8");
        env.Set("LC_ALL", nullptr);
        globals::envkit_release();
        EXPECT_EQ(globals::global_environment().locales_cache.userLocale(), 0x0410u);
        // "C" maps to 0 and ends the search there: the result is the default 0x0409, not the
        // Italian of LC_NUMERIC.
        setenv("LC_ALL", "C", 1);
        globals::envkit_release();
        EXPECT_EQ(globals::global_environment().locales_cache.userLocale(), 0x0409u);
    }
    {
        EnvGuard env;
        env.Set("LC_ALL", nullptr);
        env.Set("LC_NUMERIC", nullptr);
        env.Set("LANG", nullptr);
        globals::envkit_release();
        EXPECT_EQ(globals::global_environment().locales_cache.userLocale(), 0x0409u);
    }
}

// A release makes later look-ups read afresh, while the contexts handed out before (which
// cells and formats made earlier keep) stay readable.
TEST(GlobalEnvironment, ContextsHandedOutBeforeAReleaseStayValid)
{
    EnvGuard env;
    env.Set("LC_ALL", "de_DE.UTF-8");
    globals::envkit_release();
    auto& cache = globals::global_environment().locales_cache;
    const CLegacyLocaleContext& before = cache.User();
    // A copy, so the last check compares the old context with text kept outside it.
    const std::u16string january = before.MonthName(1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    globals::envkit_release();
    // The second release finds no cached contexts, and must still leave those retired by the first
    // one alive.
    globals::envkit_release();
    const CLegacyLocaleContext& after = cache.User();
    EXPECT_EQ(after.DecimalSeparator(), u'.') << "the new user locale is read";
    // The addresses can be compared reliably because the old context still exists and its memory
    // cannot have been reused.
    EXPECT_NE(&cache.Get(0x0407), &before) << "a context made afresh";
    EXPECT_EQ(before.DecimalSeparator(), u',');
    EXPECT_EQ(before.ListSeparator(), u';');
    EXPECT_EQ(before.MonthName(1), january);
}

TEST(LocaleContext, InvariantIsTheExchangeForm)
{
    const CLocaleContext& inv = CLocaleContext::Invariant();
    EXPECT_EQ(inv.DecimalSeparator(), u'.');
    EXPECT_EQ(inv.ListSeparator(), u',');
    EXPECT_EQ(inv.ArrayRowSeparator(), u';');
    EXPECT_EQ(inv.MonthName(2), u"February");
    EXPECT_EQ(inv.DayAbbrev(0), u"Sun");
    EXPECT_EQ(inv.MonthName(13), u"");
}

TEST(LocaleContext, CommaLocalesSeparateArgumentsWithSemicolons)
{
    // Whether or not the system has the definitions, the separators of German are known.
    CLegacyLocaleContext de(0x0407);
    EXPECT_EQ(de.DecimalSeparator(), u',');
    EXPECT_EQ(de.ListSeparator(), u';');
    EXPECT_EQ(de.ArrayRowSeparator(), u'|');
    EXPECT_EQ(de.GetDateOrder(), DateOrder::DMY);
    EXPECT_EQ(de.DateSeparator(), u'.');
    CLegacyLocaleContext us(0x0409);
    EXPECT_EQ(us.DecimalSeparator(), u'.');
    EXPECT_EQ(us.ListSeparator(), u',');
    EXPECT_EQ(us.GetDateOrder(), DateOrder::MDY);
    // The cache hands out one context per id.
    auto& cache = globals::global_environment().locales_cache;
    // Compares addresses, not contents: the second call must find the entry the first one made.
    EXPECT_EQ(&cache.Get(0x0407), &cache.Get(0x0407));
    EXPECT_EQ(cache.Get(0x0407).DecimalSeparator(), u',');
}

TEST(LocaleContext, SystemDefinitionsSupplyNames)
{
    // Compile the German definitions into a private folder, when the tools are there.
    if (!std::filesystem::exists("/usr/bin/localedef") ||
        !std::filesystem::exists("/usr/share/i18n/locales/de_DE"))
        GTEST_SKIP() << "localedef or the de_DE locale source is not installed";
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("envkit-loc-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string cmd = "/usr/bin/localedef -c -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    // With -c localedef writes its output despite warnings and may still return non-zero, so the
    // output decides and not rc.
    if (!std::filesystem::exists(dir / "de_DE.UTF-8")) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "localedef failed (" << rc << ")";
    }
    EnvGuard env;
    // Has to be set before the context is made, since newlocale looks there for the definitions.
    env.Set("LOCPATH", dir.c_str());
    // The C library keeps (and never frees) its copy of LOCPATH's search path when it loads
    // a locale from there; the leak checker is told so.
    std::unique_ptr<CLegacyLocaleContext> made;
    {
#ifdef QV_LEAK_CHECKER
        __lsan::ScopedDisabler notALeak;
#endif
        // Constructed directly, because the cache might answer with a German context made before
        // LOCPATH was set. The pointer is declared outside the block so that leak checking is off
        // only during construction.
        made = std::make_unique<CLegacyLocaleContext>(0x0407);
    }
    CLegacyLocaleContext& de = *made;
    EXPECT_TRUE(de.FromSystem());
    EXPECT_EQ(de.DecimalSeparator(), u',');
    EXPECT_EQ(de.ThousandsSeparator(), u'.');
    // Names show the source of the data: the built-in table has none, so this would read "March"
    // without the system's definitions.
    EXPECT_EQ(de.MonthName(3), u"M\u00E4rz");
    EXPECT_EQ(de.DayName(1), u"Montag");
    EXPECT_EQ(de.CurrencySymbol(), u"\u20AC");
    EXPECT_FALSE(de.CurrencyBefore());
    EXPECT_TRUE(de.Is24Hour());
    EXPECT_EQ(de.ListSeparator(), u';');
    // The context holds copies, so the folder can go while it still exists. Failed EXPECT checks
    // do not leave the function, so this line is still reached.
    std::filesystem::remove_all(dir);
}

namespace {
class TestCtx : public CCTXBase {
public:
    const CLocaleContext* GetLocaleContext() const override { return &CLocaleContext::Invariant(); }
};
// Overriding only the non-const ctx hides the const one when called on this type, so the test goes
// through a reference to the base.
class TestProvider : public CCTXProviderBase {
public:
    // Owned by the provider; the pointer from ctx() is valid only as long as the provider lives.
    TestCtx c;
    CCTXBase* ctx() override { return &c; }
};
} // namespace

TEST(CTXProviderBase, ConstAccessGivesTheSameContext)
{
    TestProvider p;
    const CCTXProviderBase& cp = p;
    // The const call reaches the override above through the base class and must give the very same
    // object.
    EXPECT_EQ(cp.ctx(), &p.c);
    EXPECT_EQ(cp.ctx()->GetLocaleContext()->DecimalSeparator(), u'.');
}
