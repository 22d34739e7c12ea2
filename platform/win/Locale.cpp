/*
 * Derives Windows language, locale and nation ids from the environment. LocaleFor picks the
 * variable, Strip removes codeset and modifier, and two constant tables turn the rest into ids;
 * Resolve adds the English fallback for the language and locale functions. The environment is read
 * again at each call, so no result is cached. The only state that changes is the installed-locale
 * list, which IsValidLocale reads and SetInstalledLocalesForTesting replaces, both under
 * g_installedLock.
 */
#include "platform/win/Locale.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct LocaleRow {
    const char* name; // "ll" or "ll_TT"
    // The low ten bits are the language and the upper six its regional form: 0x080a (es_MX) is
    // language 0x0a, form 2.
    LANGID id;
};

// Specific forms first; a bare language gives its main form.
constexpr LocaleRow kLocales[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0c09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
    {"en_IE", 0x1809}, {"en_ZA", 0x1c09}, {"en_IN", 0x4009}, {"en_SG", 0x4809}, {"en", 0x0409},
    {"es_ES", 0x0c0a}, {"es_MX", 0x080a}, {"es_GT", 0x100a}, {"es_CR", 0x140a}, {"es_PA", 0x180a},
    {"es_DO", 0x1c0a}, {"es_VE", 0x200a}, {"es_CO", 0x240a}, {"es_PE", 0x280a}, {"es_AR", 0x2c0a},
    {"es_EC", 0x300a}, {"es_CL", 0x340a}, {"es_UY", 0x380a}, {"es_PY", 0x3c0a}, {"es_BO", 0x400a},
    {"es_SV", 0x440a}, {"es_HN", 0x480a}, {"es_NI", 0x4c0a}, {"es_PR", 0x500a}, {"es_US", 0x540a},
    {"es", 0x0c0a},
    {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0c04}, {"zh_SG", 0x1004}, {"zh_MO", 0x1404},
    {"zh", 0x0804},
    {"fr_FR", 0x040c}, {"fr_BE", 0x080c}, {"fr_CA", 0x0c0c}, {"fr_CH", 0x100c}, {"fr_LU", 0x140c}, {"fr", 0x040c},
    {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0c07}, {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"de", 0x0407},
    {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"it", 0x0410},
    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"nl", 0x0413},
    {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"pt", 0x0816},
    {"sv_FI", 0x081d}, {"sv", 0x041d},
    {"bg", 0x0402}, {"da", 0x0406}, {"fi", 0x040b}, {"hu", 0x040e}, {"nb", 0x0414}, {"no", 0x0414},
    {"nn", 0x0814}, {"ru", 0x0419}, {"tr", 0x041f}, {"cs", 0x0405}, {"sk", 0x041b}, {"ko", 0x0412},
    {"ja", 0x0411}, {"th", 0x041e}, {"pl", 0x0415}, {"el", 0x0408}, {"he", 0x040d}, {"ar", 0x0401},
    {"uk", 0x0422}, {"ro", 0x0418}, {"hr", 0x041a}, {"sl", 0x0424}, {"et", 0x0425}, {"lv", 0x0426},
    {"lt", 0x0427}, {"ca", 0x0403}, {"is", 0x040f},
};

struct GeoRow {
    const char* territory;
    GEOID id;
};

constexpr GeoRow kNations[] = {
    {"AR", 11}, {"AU", 12}, {"AT", 14}, {"BE", 21}, {"BO", 26}, {"BR", 32}, {"BG", 35}, {"CA", 39},
    {"CN", 45}, {"CL", 46}, {"CO", 51}, {"CR", 54}, {"CU", 56}, {"DO", 65}, {"EC", 66}, {"IE", 68},
    {"SV", 72}, {"CZ", 75}, {"FI", 77}, {"FR", 84}, {"DE", 94}, {"GR", 98}, {"GT", 99}, {"HK", 104},
    {"HN", 106}, {"HU", 109}, {"IS", 110}, {"IN", 113}, {"IL", 117}, {"IT", 118}, {"JP", 122}, {"KR", 134},
    {"SK", 143}, {"LI", 145}, {"LU", 147}, {"MO", 151}, {"MX", 166}, {"NL", 176}, {"NO", 177}, {"NI", 182},
    {"NZ", 183}, {"PY", 185}, {"PE", 187}, {"PL", 191}, {"PA", 192}, {"PT", 193}, {"PR", 202}, {"RU", 203},
    {"ZA", 209}, {"SG", 215}, {"ES", 217}, {"SE", 221}, {"CH", 223}, {"TH", 227}, {"TR", 235}, {"TW", 237},
    {"GB", 242}, {"US", 244}, {"UY", 246}, {"VE", 249}, {"DK", 61},
};

// The first set variable of the list, as the C library picks a category's locale.
std::string LocaleFor(const char* category)
{
    // A variable set to an empty string counts as unset, so the search goes on to the next name.
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return v;
    }
    return {};
}

// "ll_TT" from "ll_TT.codeset@modifier".
std::string Strip(std::string name)
{
    // Cuts at whichever mark comes first: "de_AT.UTF-8@euro" becomes "de_AT", and "ca@valencia"
    // becomes "ca".
    size_t cut = name.find_first_of(".@");
    if (cut != std::string::npos)
        name.resize(cut);
    return name;
}

LANGID Resolve(const char* category)
{
    // Zero means no language was recognised, and the public functions then report 0x0409, English
    // (United States).
    LANGID id = qvwin::LangIdFromLocaleName(LocaleFor(category).c_str());
    return id ? id : LANGID(0x0409);
}

} // namespace

namespace qvwin {

LANGID LangIdFromLocaleName(const char* name)
{
    if (!name)
        return 0;
    std::string full = Strip(name);
    // Tested after stripping, so "C.UTF-8" counts as "C" too.
    if (full.empty() || full == "C" || full == "POSIX")
        return 0;
    for (const LocaleRow& row : kLocales)
        if (full == row.name)
            return row.id;
    // A territory without a row falls back to its language: "de_BE" is not listed, so "de" gives
    // 0x0407. Without an underscore, find returns npos and substr keeps the whole name.
    std::string language = full.substr(0, full.find('_'));
    for (const LocaleRow& row : kLocales)
        if (language == row.name)
            return row.id;
    return 0;
}

GEOID GeoIdFromTerritory(const char* territory)
{
    if (!territory)
        return GEOID_NOT_AVAILABLE;
    // The comparison is exact, so the code has to be in upper case as in the table.
    for (const GeoRow& row : kNations)
        if (std::strcmp(territory, row.territory) == 0)
            return row.id;
    return GEOID_NOT_AVAILABLE;
}

} // namespace qvwin

// The environment makes no difference between user and system, so both forms of each function give
// the same answer.
LANGID GetUserDefaultUILanguage() { return Resolve("LC_MESSAGES"); }
LANGID GetSystemDefaultUILanguage() { return Resolve("LC_MESSAGES"); }
LANGID GetUserDefaultLangID() { return Resolve("LC_CTYPE"); }
LANGID GetSystemDefaultLangID() { return Resolve("LC_CTYPE"); }
// The sort order goes in the high word; as the default sort is 0, the result has the same number
// as the language id.
LCID GetUserDefaultLCID() { return MAKELCID(GetUserDefaultLangID(), SORT_DEFAULT); }
LCID GetSystemDefaultLCID() { return MAKELCID(GetSystemDefaultLangID(), SORT_DEFAULT); }

GEOID GetUserGeoID(GEOCLASS GeoClass)
{
    if (GeoClass != GEOCLASS_NATION)
        return GEOID_NOT_AVAILABLE;
    // The territory is taken from the name itself and not from the language id, so the two can
    // differ: "fr_JP" has the language French (France), 0x040c, but nation 122. A bare "fr" has no
    // nation.
    std::string name = Strip(LocaleFor("LC_CTYPE"));
    size_t under = name.find('_');
    if (under == std::string::npos)
        return GEOID_NOT_AVAILABLE;
    return qvwin::GeoIdFromTerritory(name.substr(under + 1).c_str());
}

namespace {

std::mutex g_installedLock;
std::vector<LCID>& InstalledLocales()
{
    // The reference leads straight to the shared list, so callers hold g_installedLock for as long
    // as they use it.
    static std::vector<LCID> list;
    return list;
}

} // namespace

BOOL IsValidLocale(LCID Locale, DWORD dwFlags)
{
    // Exactly one of the two flags is accepted; both together (3) fail.
    if (dwFlags != LCID_INSTALLED && dwFlags != LCID_SUPPORTED)
        return FALSE;
    // A locale with another sort order, such as 0x00010407, is refused even though its language is
    // listed.
    if ((Locale >> 16) != SORT_DEFAULT)
        return FALSE;
    const LANGID lang = LANGIDFROMLCID(Locale);
    if (std::none_of(std::begin(kLocales), std::end(kLocales), [&](const LocaleRow& r) { return r.id == lang; }))
        return FALSE;
    if (dwFlags == LCID_SUPPORTED)
        return TRUE;
    std::lock_guard lock(g_installedLock);
    const std::vector<LCID>& list = InstalledLocales();
    // An empty list means no restriction, so every locale that passed the table check counts as
    // installed.
    return list.empty() || std::find(list.begin(), list.end(), Locale) != list.end();
}

void SetInstalledLocalesForTesting(const LCID* locales, size_t count)
{
    std::lock_guard lock(g_installedLock);
    // Replaces the list rather than adding to it. A null pointer makes the range empty whatever
    // the count, which restores the default.
    InstalledLocales().assign(locales, locales + (locales ? count : 0));
}
