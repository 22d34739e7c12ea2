/*
 * Builds the invariant locale context and the context of a Windows locale id. The base constructor
 * adds English month and day names to the default separators, and the derived constructor starts
 * from that state. It turns the id into a name, then overwrites fields from the system's
 * definitions or, failing those, from a row of the built-in table; with neither, the defaults
 * stand. Text from the system is converted and copied, so a finished context holds no system
 * handle. The list and array row separators come last, because they follow from the decimal
 * separator the earlier steps settled on.
 */
#include "support/envkit/LocaleContext.h"

#include "platform/win/Utf.h"
#include "support/envkit/LocaleNames.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace envkit::multilang {

namespace {

// The name getters return references, so an out-of-range month or weekday needs a string that
// outlives the call.
const std::u16string kEmpty;

const char16_t* const kMonths[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                     u"July",    u"August",   u"September", u"October", u"November", u"December"};
const char16_t* const kDays[7] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};

// Separators and orders of common locales, for machines without their definitions installed.
struct Fallback {
    const char* name; // as LocaleNameFromLcid answers, or a lone language
    char16_t decimal;
    char16_t thousands;
    char16_t dateSep;
    DateOrder order;
    bool h24;
    const char16_t* currency;
    bool currencyBefore;
};

// A row with a territory holds a locale that differs from its language's own row; other
// territories share the lone language's row.
constexpr Fallback kFallbacks[] = {
    {"en_US", u'.', u',', u'/', DateOrder::MDY, false, u"$", true},
    {"en_CA", u'.', u',', u'-', DateOrder::YMD, false, u"$", true},
    {"en_GB", u'.', u',', u'/', DateOrder::DMY, true, u"\u00A3", true},
    {"en_AU", u'.', u',', u'/', DateOrder::DMY, false, u"$", true},
    {"en", u'.', u',', u'/', DateOrder::DMY, true, u"$", true},
    {"de_CH", u'.', u'\'', u'.', DateOrder::DMY, true, u"CHF", true},
    {"de", u',', u'.', u'.', DateOrder::DMY, true, u"\u20AC", false},
    {"fr_CH", u'.', u'\'', u'.', DateOrder::DMY, true, u"CHF", true},
    {"fr_CA", u',', u' ', u'-', DateOrder::YMD, true, u"$", false},
    {"fr", u',', u'\u202F', u'/', DateOrder::DMY, true, u"\u20AC", false},
    {"es_MX", u'.', u',', u'/', DateOrder::DMY, true, u"$", true},
    {"es", u',', u'.', u'/', DateOrder::DMY, true, u"\u20AC", false},
    {"it", u',', u'.', u'/', DateOrder::DMY, true, u"\u20AC", false},
    {"nl", u',', u'.', u'-', DateOrder::DMY, true, u"\u20AC", true},
    {"pt_BR", u',', u'.', u'/', DateOrder::DMY, true, u"R$", true},
    {"pt", u',', u' ', u'/', DateOrder::DMY, true, u"\u20AC", false},
    {"ru", u',', u'\u00A0', u'.', DateOrder::DMY, true, u"\u20BD", false},
    {"uk", u',', u'\u00A0', u'.', DateOrder::DMY, true, u"\u20B4", false},
    {"pl", u',', u'\u00A0', u'.', DateOrder::DMY, true, u"z\u0142", false},
    {"cs", u',', u'\u00A0', u'.', DateOrder::DMY, true, u"K\u010D", false},
    {"sk", u',', u'\u00A0', u'.', DateOrder::DMY, true, u"\u20AC", false},
    {"hu", u',', u'\u00A0', u'.', DateOrder::YMD, true, u"Ft", false},
    {"sv", u',', u'\u00A0', u'-', DateOrder::YMD, true, u"kr", false},
    {"da", u',', u'.', u'-', DateOrder::DMY, true, u"kr.", false},
    {"nb", u',', u'\u00A0', u'.', DateOrder::DMY, true, u"kr", true},
    {"fi", u',', u'\u00A0', u'.', DateOrder::DMY, true, u"\u20AC", false},
    {"tr", u',', u'.', u'.', DateOrder::DMY, true, u"\u20BA", true},
    {"el", u',', u'.', u'/', DateOrder::DMY, false, u"\u20AC", false},
    {"ja", u'.', u',', u'/', DateOrder::YMD, true, u"\u00A5", true},
    {"zh", u'.', u',', u'/', DateOrder::YMD, true, u"\u00A5", true},
    {"ko", u'.', u',', u'-', DateOrder::YMD, false, u"\u20A9", true},
};

// Searches the whole table for the full name before trying the part in front of "_", so the order
// of rows does not matter: "de_CH" finds its own row, while "de_AT" has none and falls to "de". On
// null the caller keeps the invariant data.
const Fallback* FindFallback(const std::string& name)
{
    if (name.empty())
        return nullptr;
    for (const Fallback& f : kFallbacks)
        if (name == f.name)
            return &f;
    std::string lang = name.substr(0, name.find('_'));
    for (const Fallback& f : kFallbacks)
        if (lang == f.name)
            return &f;
    return nullptr;
}

std::u16string Widen(const char* s)
{
    return s ? qvwin::FromUtf8(s) : std::u16string();
}

// Keeps one UTF-16 unit, so a longer separator string is cut to its first; null or empty text
// gives the fallback.
char16_t FirstUnit(const char* s, char16_t fallback)
{
    std::u16string w = Widen(s);
    return w.empty() ? fallback : w[0];
}

// Reads order and separator from a strftime date form such as "%d.%m.%Y".
void ReadDateForm(const char* form, DateOrder& order, char16_t& sep)
{
    // Both outputs keep the caller's values when the form is null, and also when it lacks a day or
    // a month.
    if (!form)
        return;
    std::string f(form);
    // These shorthands hide their parts from the scan below, so they are written out first.
    if (f == "%F")
        f = "%Y-%m-%d";
    else if (f == "%D")
        f = "%m/%d/%y";
    // Offsets of the conversions, -1 until found. "%d.%m.%Y" gives day 0, month 3, year 6 and so
    // DMY; "%m/%d/%y" gives day 3, month 0 and so MDY.
    int posD = -1, posM = -1, posY = -1;
    char s = 0;
    for (size_t i = 0; i + 1 < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        size_t j = i + 1;
        // Steps over flags and modifiers, so "%-d" counts as "%d" and "%Ey" as "%y".
        while (j < f.size() && (f[j] == 'E' || f[j] == 'O' || f[j] == '-' || f[j] == '_' || f[j] == '0'))
            ++j;
        if (j >= f.size())
            break;
        char c = f[j];
        int at = static_cast<int>(i);
        if (c == 'd' || c == 'e')
            posD = at;
        else if (c == 'm' || c == 'b' || c == 'B')
            posM = at;
        else if (c == 'y' || c == 'Y')
            posY = at;
        // The first literal after a numeric part wins and later ones are ignored. Month names (%b,
        // %B) are left out, since what follows a name need not separate numbers.
        if (!s && j + 1 < f.size() && f[j + 1] != '%' && (c == 'd' || c == 'e' || c == 'm' || c == 'y' || c == 'Y'))
            s = f[j + 1];
        // Resumes after the conversion letter, so the second sign of "%%" does not start a
        // conversion of its own.
        i = j;
    }
    if (posD < 0 || posM < 0)
        return;
    // The year matters only when it comes first; otherwise, even with no year at all, day against
    // month decides.
    if (posY >= 0 && posY < posM && posY < posD)
        order = DateOrder::YMD;
    else if (posD < posM)
        order = DateOrder::DMY;
    else
        order = DateOrder::MDY;
    // A space, as in "%d %b %Y", leaves the earlier separator in place. The inner cast keeps a
    // byte above 0x7F from being sign-extended.
    if (s && s != ' ')
        sep = static_cast<char16_t>(static_cast<unsigned char>(s));
}

} // namespace

CLocaleContext::CLocaleContext()
{
    for (int i = 0; i < 12; ++i) {
        m_months[i] = kMonths[i];
        m_monthAbbrevs[i] = m_months[i].substr(0, 3);
    }
    for (int i = 0; i < 7; ++i) {
        m_days[i] = kDays[i];
        m_dayAbbrevs[i] = m_days[i].substr(0, 3);
    }
}

CLocaleContext::~CLocaleContext() = default;

const CLocaleContext& CLocaleContext::Invariant()
{
    // Made on the first call; the language makes that initialisation safe across threads.
    static const CLocaleContext invariant;
    return invariant;
}

const std::u16string& CLocaleContext::MonthName(int month) const
{
    return month >= 1 && month <= 12 ? m_months[month - 1] : kEmpty;
}

const std::u16string& CLocaleContext::MonthAbbrev(int month) const
{
    return month >= 1 && month <= 12 ? m_monthAbbrevs[month - 1] : kEmpty;
}

const std::u16string& CLocaleContext::DayName(int weekday) const
{
    return weekday >= 0 && weekday <= 6 ? m_days[weekday] : kEmpty;
}

const std::u16string& CLocaleContext::DayAbbrev(int weekday) const
{
    return weekday >= 0 && weekday <= 6 ? m_dayAbbrevs[weekday] : kEmpty;
}

// The id takes part, so two locales with the same separators and names still differ. FromSystem
// does not: a context for 0x0409 built from the "en_US" row equals Invariant().
bool CLocaleContext::operator==(const CLocaleContext& o) const
{
    return m_lcid == o.m_lcid && m_decimal == o.m_decimal && m_thousands == o.m_thousands && m_list == o.m_list &&
           m_arrayRow == o.m_arrayRow && m_dateSep == o.m_dateSep && m_timeSep == o.m_timeSep &&
           m_dateOrder == o.m_dateOrder && m_24h == o.m_24h && m_currencyBefore == o.m_currencyBefore &&
           m_currency == o.m_currency && m_am == o.m_am && m_pm == o.m_pm && m_months == o.m_months &&
           m_monthAbbrevs == o.m_monthAbbrevs && m_days == o.m_days && m_dayAbbrevs == o.m_dayAbbrevs;
}

CLegacyLocaleContext::CLegacyLocaleContext(LCID lcid)
{
    m_lcid = lcid;
    std::string name = LocaleNameFromLcid(lcid);
    locale_t loc = static_cast<locale_t>(0);
    if (!name.empty()) {
        // The code set has to be UTF-8 because Widen decodes the texts as such. Both common
        // spellings are tried, "de_DE.UTF-8" and then "de_DE.utf8".
        for (const char* suffix : {".UTF-8", ".utf8"}) {
            loc = newlocale(LC_ALL_MASK, (name + suffix).c_str(), static_cast<locale_t>(0));
            if (loc)
                break;
        }
    }
    if (loc) {
        m_fromSystem = true;
        m_decimal = FirstUnit(nl_langinfo_l(RADIXCHAR, loc), u'.');
        // A locale without a thousands separator gets the opposite of its decimal one: "." beside
        // a decimal comma, otherwise ",".
        m_thousands = FirstUnit(nl_langinfo_l(THOUSEP, loc), m_decimal == u',' ? u'.' : u',');
        // The two must differ, or "1,234" could be read two ways; the decimal separator is the one
        // kept.
        if (m_thousands == m_decimal)
            m_thousands = m_decimal == u',' ? u'.' : u',';
        ReadDateForm(nl_langinfo_l(D_FMT, loc), m_dateOrder, m_dateSep);
        const char* tf = nl_langinfo_l(T_FMT, loc);
        // %I, %l and %r mark a 12-hour clock; a missing form, or one such as "%T", counts as
        // 24-hour.
        m_24h = !tf || !(std::strstr(tf, "%I") || std::strstr(tf, "%r") || std::strstr(tf, "%l"));
        std::u16string cur = Widen(nl_langinfo_l(CRNCYSTR, loc));
        // The first character tells the position and the rest is the symbol: "+kr" gives "kr"
        // after the number, "-$" gives "$" before it.
        if (!cur.empty()) {
            m_currencyBefore = cur[0] != u'+';
            m_currency = cur.substr(1);
        }
        std::u16string am = Widen(nl_langinfo_l(AM_STR, loc)), pm = Widen(nl_langinfo_l(PM_STR, loc));
        // Taken as a pair or not at all; a locale that leaves either empty keeps "AM" and "PM".
        if (!am.empty() && !pm.empty()) {
            m_am = am;
            m_pm = pm;
        }
        // Relies on the MON_ and ABMON_ constants being consecutive. An empty answer keeps the
        // English name.
        for (int i = 0; i < 12; ++i) {
            std::u16string full = Widen(nl_langinfo_l(static_cast<nl_item>(MON_1 + i), loc));
            std::u16string abbr = Widen(nl_langinfo_l(static_cast<nl_item>(ABMON_1 + i), loc));
            if (!full.empty())
                m_months[i] = full;
            if (!abbr.empty())
                m_monthAbbrevs[i] = abbr;
        }
        // DAY_1 is Sunday, which matches weekday 0 of the getters.
        for (int i = 0; i < 7; ++i) {
            std::u16string full = Widen(nl_langinfo_l(static_cast<nl_item>(DAY_1 + i), loc));
            std::u16string abbr = Widen(nl_langinfo_l(static_cast<nl_item>(ABDAY_1 + i), loc));
            if (!full.empty())
                m_days[i] = full;
            if (!abbr.empty())
                m_dayAbbrevs[i] = abbr;
        }
        // Must follow the last nl_langinfo_l call, since the strings it returns belong to the
        // locale.
        freelocale(loc);
    } else if (const Fallback* f = FindFallback(name)) {
        m_decimal = f->decimal;
        m_thousands = f->thousands;
        m_dateSep = f->dateSep;
        m_dateOrder = f->order;
        m_24h = f->h24;
        m_currency = f->currency;
        m_currencyBefore = f->currencyBefore;
    }
    // Windows' rule: arguments are separated by ";" where the comma is the decimal separator.
    m_list = m_decimal == u',' ? u';' : u',';
    // Has to differ from the list separator. With a decimal comma, {1,5;2|3;4} is two rows of two
    // items.
    m_arrayRow = m_list == u';' ? u'|' : u';';
}

CLegacyLocaleContext::~CLegacyLocaleContext() = default;

} // namespace envkit::multilang
