/*
 * Translates between POSIX locale names and Windows locale ids through one constant table that
 * serves both directions. A name is stripped of code set and modifier, its hyphens become
 * underscores, and the table is searched for the whole name and then for the language alone. In
 * the other direction only entries with a territory count, so a round trip can change a name: "de"
 * gives 0x0407, which comes back as "de_DE". Failure shows only in the result, 0 or an empty
 * string.
 */
#include "support/envkit/LocaleNames.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace envkit::multilang {

namespace {

// Pairs a name with an id. An id may stand in several entries, as 0x0407 does for "de_DE" and
// "de", but a name should appear once, since the first match wins.
struct LocaleId {
    const char* name; // language_TERRITORY, or a lone language for its primary locale
    LCID lcid;
};

// Windows locale ids of the locales with a POSIX counterpart. A lone language names the locale
// that Windows takes for it.
constexpr LocaleId kLocales[] = {
    {"af_ZA", 0x0436}, {"am_ET", 0x045E}, {"ar_AE", 0x3801}, {"ar_BH", 0x3C01}, {"ar_DZ", 0x1401},
    {"ar_EG", 0x0C01}, {"ar_IQ", 0x0801}, {"ar_JO", 0x2C01}, {"ar_KW", 0x3401}, {"ar_LB", 0x3001},
    {"ar_LY", 0x1001}, {"ar_MA", 0x1801}, {"ar_OM", 0x2001}, {"ar_QA", 0x4001}, {"ar_SA", 0x0401},
    {"ar_SY", 0x2801}, {"ar_TN", 0x1C01}, {"ar_YE", 0x2401}, {"az_AZ", 0x042C}, {"be_BY", 0x0423},
    {"bg_BG", 0x0402}, {"bn_IN", 0x0445}, {"bs_BA", 0x141A}, {"ca_ES", 0x0403}, {"cs_CZ", 0x0405},
    {"cy_GB", 0x0452}, {"da_DK", 0x0406}, {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"de_DE", 0x0407},
    {"de_LI", 0x1407}, {"de_LU", 0x1007}, {"el_GR", 0x0408}, {"en_AU", 0x0C09}, {"en_BZ", 0x2809},
    {"en_CA", 0x1009}, {"en_GB", 0x0809}, {"en_IE", 0x1809}, {"en_IN", 0x4009}, {"en_JM", 0x2009},
    {"en_MY", 0x4409}, {"en_NZ", 0x1409}, {"en_PH", 0x3409}, {"en_SG", 0x4809}, {"en_TT", 0x2C09},
    {"en_US", 0x0409}, {"en_ZA", 0x1C09}, {"en_ZW", 0x3009}, {"es_AR", 0x2C0A}, {"es_BO", 0x400A},
    {"es_CL", 0x340A}, {"es_CO", 0x240A}, {"es_CR", 0x140A}, {"es_DO", 0x1C0A}, {"es_EC", 0x300A},
    {"es_ES", 0x0C0A}, {"es_GT", 0x100A}, {"es_HN", 0x480A}, {"es_MX", 0x080A}, {"es_NI", 0x4C0A},
    {"es_PA", 0x180A}, {"es_PE", 0x280A}, {"es_PR", 0x500A}, {"es_PY", 0x3C0A}, {"es_SV", 0x440A},
    {"es_US", 0x540A}, {"es_UY", 0x380A}, {"es_VE", 0x200A}, {"et_EE", 0x0425}, {"eu_ES", 0x042D},
    {"fa_IR", 0x0429}, {"fi_FI", 0x040B}, {"fil_PH", 0x0464}, {"fo_FO", 0x0438}, {"fr_BE", 0x080C},
    {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_FR", 0x040C}, {"fr_LU", 0x140C}, {"fr_MC", 0x180C},
    {"ga_IE", 0x083C}, {"gl_ES", 0x0456}, {"gu_IN", 0x0447}, {"he_IL", 0x040D}, {"hi_IN", 0x0439},
    {"hr_BA", 0x101A}, {"hr_HR", 0x041A}, {"hu_HU", 0x040E}, {"hy_AM", 0x042B}, {"id_ID", 0x0421},
    {"is_IS", 0x040F}, {"it_CH", 0x0810}, {"it_IT", 0x0410}, {"ja_JP", 0x0411}, {"ka_GE", 0x0437},
    {"kk_KZ", 0x043F}, {"km_KH", 0x0453}, {"kn_IN", 0x044B}, {"ko_KR", 0x0412}, {"ky_KG", 0x0440},
    {"lb_LU", 0x046E}, {"lo_LA", 0x0454}, {"lt_LT", 0x0427}, {"lv_LV", 0x0426}, {"mk_MK", 0x042F},
    {"ml_IN", 0x044C}, {"mn_MN", 0x0450}, {"mr_IN", 0x044E}, {"ms_BN", 0x083E}, {"ms_MY", 0x043E},
    {"mt_MT", 0x043A}, {"nb_NO", 0x0414}, {"ne_NP", 0x0461}, {"nl_BE", 0x0813}, {"nl_NL", 0x0413},
    {"nn_NO", 0x0814}, {"pa_IN", 0x0446}, {"pl_PL", 0x0415}, {"ps_AF", 0x0463}, {"pt_BR", 0x0416},
    {"pt_PT", 0x0816}, {"rm_CH", 0x0417}, {"ro_RO", 0x0418}, {"ru_RU", 0x0419}, {"si_LK", 0x045B},
    {"sk_SK", 0x041B}, {"sl_SI", 0x0424}, {"sq_AL", 0x041C}, {"sr_RS", 0x241A}, {"sv_FI", 0x081D},
    {"sv_SE", 0x041D}, {"sw_KE", 0x0441}, {"ta_IN", 0x0449}, {"te_IN", 0x044A}, {"th_TH", 0x041E},
    {"tk_TM", 0x0442}, {"tr_TR", 0x041F}, {"tt_RU", 0x0444}, {"uk_UA", 0x0422}, {"ur_PK", 0x0420},
    {"uz_UZ", 0x0443}, {"vi_VN", 0x042A}, {"xh_ZA", 0x0434}, {"zh_CN", 0x0804}, {"zh_HK", 0x0C04},
    {"zh_MO", 0x1404}, {"zh_SG", 0x1004}, {"zh_TW", 0x0404}, {"zu_ZA", 0x0435},
    // A lone language: the locale Windows takes as that language's primary one.
    {"af", 0x0436}, {"ar", 0x0401}, {"bg", 0x0402}, {"ca", 0x0403}, {"cs", 0x0405}, {"da", 0x0406},
    {"de", 0x0407}, {"el", 0x0408}, {"en", 0x0409}, {"es", 0x0C0A}, {"et", 0x0425}, {"eu", 0x042D},
    {"fa", 0x0429}, {"fi", 0x040B}, {"fr", 0x040C}, {"ga", 0x083C}, {"gl", 0x0456}, {"he", 0x040D},
    {"hi", 0x0439}, {"hr", 0x041A}, {"hu", 0x040E}, {"id", 0x0421}, {"is", 0x040F}, {"it", 0x0410},
    {"ja", 0x0411}, {"ko", 0x0412}, {"lt", 0x0427}, {"lv", 0x0426}, {"mk", 0x042F}, {"ms", 0x043E},
    {"nb", 0x0414}, {"nl", 0x0413}, {"nn", 0x0814}, {"no", 0x0414}, {"pl", 0x0415}, {"pt", 0x0416},
    {"ro", 0x0418}, {"ru", 0x0419}, {"sk", 0x041B}, {"sl", 0x0424}, {"sq", 0x041C}, {"sr", 0x241A},
    {"sv", 0x041D}, {"th", 0x041E}, {"tr", 0x041F}, {"uk", 0x0422}, {"vi", 0x042A}, {"zh", 0x0804},
};

// Compares without regard to case and without copying. The entry ends at its null character and
// the name at its size, so both ends are checked: "de" and "de_DE" do not match, whichever of them
// is the entry.
bool SameName(const char* entry, std::string_view name)
{
    size_t n = 0;
    for (; entry[n]; ++n) {
        // Has to precede the read of name[n], because a string_view need not end in a null
        // character.
        if (n >= name.size())
            return false;
        char a = entry[n], b = name[n];
        // tolower is undefined for negative values other than EOF, and a plain char above 0x7F may
        // be negative; hence the casts.
        if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b)))
            return false;
    }
    // Refuses a name that goes on after the entry has ended.
    return n == name.size();
}

} // namespace

LCID LcidFromLocaleName(std::string_view name)
{
    // Drop the code set and modifier: "de_DE.UTF-8@euro" -> "de_DE".
    size_t cut = name.find_first_of(".@");
    if (cut != std::string_view::npos)
        name = name.substr(0, cut);
    // Tested after the cut, so "C.UTF-8" counts as "C" too.
    if (name.empty() || name == "C" || name == "POSIX")
        return 0;
    std::string key(name);
    // The table uses underscores, so "de-AT" becomes "de_AT" and finds 0x0C07.
    std::replace(key.begin(), key.end(), '-', '_');
    for (const LocaleId& e : kLocales)
        if (SameName(e.name, key))
            return e.lcid;
    // An unlisted territory: the language's primary locale.
    size_t us = key.find('_');
    // "de_BE" has no entry and is retried as "de", giving 0x0407. A key without an underscore was
    // already looked up whole, so there is nothing left to try.
    if (us != std::string::npos) {
        std::string lang = key.substr(0, us);
        for (const LocaleId& e : kLocales)
            if (SameName(e.name, lang))
                return e.lcid;
    }
    return 0;
}

// The underscore test passes over the lone languages: 0x0414 gives "nb_NO", though "nb" and "no"
// carry that id as well. The result can therefore be given a code set suffix and passed to
// newlocale.
std::string LocaleNameFromLcid(LCID lcid)
{
    for (const LocaleId& e : kLocales)
        if (e.lcid == lcid && std::string_view(e.name).find('_') != std::string_view::npos)
            return e.name;
    return {};
}

} // namespace envkit::multilang
