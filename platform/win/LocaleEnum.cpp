/*
 * Enumerates locales, calendars, date and time pictures and keyboard layouts in the manner of
 * Win32, with the data from ICU. A locale id becomes an ICU name in IcuName; StylePattern and
 * SkeletonPattern fetch ICU patterns for it, and Pictures converts them with WindowsPictureFromIcu
 * and drops repeats before the callbacks see them. The date functions are loaded at run time, and
 * without them the format enumerations succeed but report nothing. A callback that returns FALSE
 * ends its enumeration, which still returns TRUE.
 */
#include "platform/win/LocaleEnum.h"

#include "platform/win/LastError.h"
#include "platform/win/Locale.h"
#include "platform/win/SysInfo.h"
#include "platform/win/WinError.h"
#include "platform/win/internal/IcuDates.h"

#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// The format and pattern functions, loaded once; null when any is missing.
struct IcuPatterns {
    // The pointer types come from ICU's own declarations, so they follow the headers in use.
    decltype(&udat_open) datOpen = QV_ICU_FUNCTION(udat_open);
    decltype(&udat_close) datClose = QV_ICU_FUNCTION(udat_close);
    decltype(&udat_toPattern) datToPattern = QV_ICU_FUNCTION(udat_toPattern);
    decltype(&udatpg_open) patternsOpen = QV_ICU_FUNCTION(udatpg_open);
    decltype(&udatpg_close) patternsClose = QV_ICU_FUNCTION(udatpg_close);
    decltype(&udatpg_getBestPattern) patternsBest = QV_ICU_FUNCTION(udatpg_getBestPattern);
    // All or nothing: callers test the set once and then use its pointers without further checks.
    bool complete() const { return datOpen && datClose && datToPattern && patternsOpen && patternsClose && patternsBest; }
};

const IcuPatterns* LoadIcuPatterns()
{
    static const IcuPatterns functions;
    return functions.complete() ? &functions : nullptr;
}

std::string IcuName(LCID lcid)
{
    // These three values stand for a choice and not for a language, so they are replaced by the
    // user's locale before ICU is asked.
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_NEUTRAL)
        lcid = GetUserDefaultLCID();
    char name[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode err = U_ZERO_ERROR;
    uloc_getLocaleForLCID(lcid, name, int32_t(sizeof name), &err);
    // An id ICU cannot name becomes "en_US", so callers always have a usable name.
    return U_SUCCESS(err) && name[0] ? std::string(name) : std::string("en_US");
}

// Names are shown in the interface language.
std::string DisplayLocale() { return IcuName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT)); }

bool IsJapanese(LCID lcid)
{
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_NEUTRAL)
        lcid = GetUserDefaultLCID();
    // The low ten bits are the language alone, so any regional form matches: 0x0411 & 0x3FF is
    // 0x11.
    return (lcid & 0x3FF) == 0x11;
}

// The calendars of a locale, the default first.
std::vector<CALID> Calendars(LCID lcid)
{
    std::vector<CALID> ids{CAL_GREGORIAN};
    if (IsJapanese(lcid))
        ids.push_back(CAL_JAPAN);
    return ids;
}

std::string CalendarLocale(LCID lcid, CALID calendar)
{
    std::string name = IcuName(lcid);
    // The keyword makes ICU build its patterns for the Japanese calendar, with era fields: "ja_JP"
    // becomes "ja_JP@calendar=japanese".
    if (calendar == CAL_JAPAN)
        name += "@calendar=japanese";
    return name;
}

std::u16string ToU16(const UChar* s, int32_t n) { return std::u16string(reinterpret_cast<const char16_t*>(s), size_t(n)); }

std::u16string StylePattern(const std::string& locale, UDateFormatStyle date, UDateFormatStyle time)
{
    const IcuPatterns* icu = LoadIcuPatterns();
    if (!icu)
        return {};
    UErrorCode err = U_ZERO_ERROR;
    // ICU takes the time style before the date style, the reverse of this function's parameters.
    // The zone is fixed because only the pattern is read and no date is formatted.
    UDateFormat* f = icu->datOpen(time, date, locale.c_str(), u"GMT", -1, nullptr, 0, &err);
    if (U_FAILURE(err))
        return {};
    UChar buffer[128];
    // The false argument asks for the standard pattern letters instead of localised ones;
    // WindowsPictureFromIcu understands only the standard ones.
    const int32_t n = icu->datToPattern(f, false, buffer, 128, &err);
    icu->datClose(f);
    // A pattern that does not fit the buffer counts as none, since part of a pattern would be a
    // wrong picture.
    return U_SUCCESS(err) && n > 0 && n < 128 ? ToU16(buffer, n) : std::u16string();
}

// A skeleton names the wanted fields and not their order; the generator arranges them for the
// locale, so "yMd" gives month first in en_US and day first in de_DE.
std::u16string SkeletonPattern(const std::string& locale, const char16_t* skeleton)
{
    const IcuPatterns* icu = LoadIcuPatterns();
    if (!icu)
        return {};
    UErrorCode err = U_ZERO_ERROR;
    UDateTimePatternGenerator* g = icu->patternsOpen(locale.c_str(), &err);
    if (U_FAILURE(err))
        return {};
    UChar buffer[128];
    const int32_t n = icu->patternsBest(g, reinterpret_cast<const UChar*>(skeleton), -1, buffer, 128, &err);
    icu->patternsClose(g);
    return U_SUCCESS(err) && n > 0 && n < 128 ? ToU16(buffer, n) : std::u16string();
}

// Each picture once, in the order given; empty ones left out.
std::vector<std::u16string> Pictures(const std::vector<std::u16string>& patterns)
{
    std::vector<std::u16string> out;
    for (const std::u16string& p : patterns) {
        // Repeats are looked for after conversion because different ICU patterns can give one
        // picture: "y" and "yyyy" both become "yyyy".
        const std::u16string picture = qvwin::WindowsPictureFromIcu(p);
        if (!picture.empty() && std::find(out.begin(), out.end(), picture) == out.end())
            out.push_back(picture);
    }
    return out;
}

} // namespace

namespace qvwin {

// Walks the pattern one quoted text, separator or run of equal letters at a time and writes the
// Windows form of each. For example "EEEE, d 'de' MMMM 'de' y" becomes "dddd, d 'de' MMMM 'de'
// yyyy".
std::u16string WindowsPictureFromIcu(const std::u16string& pattern)
{
    std::u16string out;
    for (size_t i = 0; i < pattern.size();) {
        const char16_t ch = pattern[i];
        if (ch == u'\'') {
            // Two quotes outside a quoted text are a literal apostrophe. The picture needs it
            // inside quotes of its own, hence four: opening, doubled apostrophe, closing.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                out += u"''''";
                i += 2;
                continue;
            }
            std::u16string text;
            size_t j = i + 1;
            for (; j < pattern.size(); ++j) {
                if (pattern[j] == u'\'') {
                    // A doubled quote inside the text is an apostrophe and stays doubled; a single
                    // one ends the text.
                    if (j + 1 < pattern.size() && pattern[j + 1] == u'\'') {
                        text += u"''";
                        ++j;
                        continue;
                    }
                    break;
                }
                text += pattern[j];
            }
            // A text with no closing quote runs to the end of the pattern and is closed here; i
            // then lies past the end and the outer loop stops.
            out += u'\'' + text + u'\'';
            i = j + 1;
            continue;
        }
        const bool letter = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
        if (!letter) {
            out += ch;
            ++i;
            continue;
        }
        // The length of the run chooses the form of the field, so the whole run is consumed before
        // the switch.
        size_t n = 1;
        while (i + n < pattern.size() && pattern[i + n] == ch)
            ++n;
        i += n;
        switch (ch) {
        case u'd': out += n == 1 ? u"d" : u"dd"; break;
        case u'E':
        case u'c':
        // Four or more letters ask for the full weekday name; shorter runs become the abbreviated
        // one.
        case u'e': out += n >= 4 ? u"dddd" : u"ddd"; break;
        case u'M':
        // Windows has no form longer than MMMM, so the five-letter narrow month becomes the full
        // name.
        case u'L': out += std::u16string(n > 4 ? 4 : n, u'M'); break;
        // Only exactly two letters mean a two-digit year; a single "y" is the full year in ICU.
        case u'y': out += n == 2 ? u"yy" : u"yyyy"; break;
        case u'G': out += u"gg"; break;
        case u'h':
        // Both twelve-hour letters, counting from 1 or from 0, become h, just as both
        // twenty-four-hour letters below become H.
        case u'K': out += n == 1 ? u"h" : u"hh"; break;
        case u'H':
        case u'k': out += n == 1 ? u"H" : u"HH"; break;
        case u'm': out += n == 1 ? u"m" : u"mm"; break;
        case u's': out += n == 1 ? u"s" : u"ss"; break;
        case u'a': out += u"tt"; break;
        // Fields without a Windows counterpart here, such as the time zone, are dropped.
        default: break;
        }
    }
    // A left-out field leaves its separator at an end.
    const size_t first = out.find_first_not_of(u" \u00a0\u202f,");
    // Nothing but separators was left; the empty result makes Pictures leave the entry out.
    if (first == std::u16string::npos)
        return {};
    const size_t last = out.find_last_not_of(u" \u00a0\u202f,");
    return out.substr(first, last - first + 1);
}

// The result says whether the type is handled here, not whether a name was found: LOCALE_SLANGUAGE
// returns true with an empty value when ICU has none. For other types value is left alone.
bool LocaleInfoOfLcid(LCID lcid, DWORD type, std::u16string& value)
{
    if (type == LOCALE_SLANGUAGE) {
        UChar buffer[256];
        UErrorCode err = U_ZERO_ERROR;
        const int32_t n = uloc_getDisplayName(IcuName(lcid).c_str(), DisplayLocale().c_str(), buffer, 256, &err);
        value = U_SUCCESS(err) && n > 0 && n < 256 ? ToU16(buffer, n) : std::u16string();
        return true;
    }
    if (type == LOCALE_ICALENDARTYPE) {
        value = u"1";
        return true;
    }
    if (type == LOCALE_IOPTIONALCALENDAR) {
        // Has to agree with Calendars, which offers the Japanese calendar as the second one for
        // Japanese only.
        value = IsJapanese(lcid) ? u"3" : u"0";
        return true;
    }
    return false;
}

} // namespace qvwin

BOOL EnumSystemLocalesW(LOCALE_ENUMPROCW proc, DWORD flags)
{
    if (!proc || (flags != LCID_INSTALLED && flags != LCID_SUPPORTED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Several ICU locales can share one id; the set reports each id once, in rising order.
    std::set<LCID> locales;
    for (int32_t i = 0; i < uloc_countAvailable(); ++i) {
        const LCID lcid = uloc_getLCID(uloc_getAvailable(i));
        // An id of 0 means ICU has no Windows id for the locale. IsValidLocale then narrows ICU's
        // list to the languages in the locale table.
        if (lcid != 0 && IsValidLocale(lcid, flags))
            locales.insert(lcid);
    }
    for (LCID lcid : locales) {
        // Eight digits and a terminator: 0x0409 is passed as "00000409". The text lives only for
        // the length of the callback.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", unsigned(lcid));
        char16_t text[9] = {};
        for (int k = 0; k < 8; ++k)
            text[k] = char16_t(hex[k]);
        if (!proc(text))
            break;
    }
    return TRUE;
}

BOOL EnumCalendarInfoExW(CALINFO_ENUMPROCEXW proc, LCID lcid, CALID calendar, CALTYPE type)
{
    if (!proc || type != CAL_SCALNAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string display = DisplayLocale();
    for (CALID id : Calendars(lcid)) {
        // Asking for a calendar the locale does not have is no error; the callback is just not
        // called.
        if (calendar != ENUM_ALL_CALENDARS && calendar != id)
            continue;
        UChar buffer[128];
        UErrorCode err = U_ZERO_ERROR;
        // Only the keyword's value is looked up, so the language part can stay undetermined; the
        // display locale decides the language of the name.
        const char* keyed = id == CAL_JAPAN ? "und@calendar=japanese" : "und@calendar=gregorian";
        const int32_t n = uloc_getDisplayKeywordValue(keyed, "calendar", display.c_str(), buffer, 128, &err);
        std::u16string name = U_SUCCESS(err) && n > 0 && n < 128 ? ToU16(buffer, n) : std::u16string();
        // An English name stands in when ICU gives none, so the callback never gets an empty one.
        if (name.empty())
            name = id == CAL_JAPAN ? u"Japanese Calendar" : u"Gregorian Calendar";
        if (!proc(name.data(), id))
            break;
    }
    return TRUE;
}

BOOL EnumDateFormatsExW(DATEFMT_ENUMPROCEXW proc, LCID lcid, DWORD flags)
{
    if (!proc || (flags != DATE_SHORTDATE && flags != DATE_LONGDATE && flags != DATE_YEARMONTH)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (CALID id : Calendars(lcid)) {
        const std::string locale = CalendarLocale(lcid, id);
        std::vector<std::u16string> patterns;
        // The locale's own short style comes first, and Pictures keeps that order, so the first
        // picture reported is the usual one unless ICU gave none for it.
        if (flags == DATE_SHORTDATE)
            patterns = {StylePattern(locale, UDAT_SHORT, UDAT_NONE), SkeletonPattern(locale, u"yMd"),
                        SkeletonPattern(locale, u"yMMdd"), StylePattern(locale, UDAT_MEDIUM, UDAT_NONE)};
        else if (flags == DATE_LONGDATE)
            patterns = {StylePattern(locale, UDAT_FULL, UDAT_NONE), StylePattern(locale, UDAT_LONG, UDAT_NONE)};
        else
            patterns = {SkeletonPattern(locale, u"yMMMM")};
        // Returning from inside the loop stops the remaining calendars too; a break would go on
        // with the next one. Repeats are removed within one calendar, so two calendars may report
        // the same picture.
        for (std::u16string& picture : Pictures(patterns))
            if (!proc(picture.data(), id))
                return TRUE;
    }
    return TRUE;
}

BOOL EnumTimeFormatsW(TIMEFMT_ENUMPROCW proc, LCID lcid, DWORD flags)
{
    if (!proc || flags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string locale = IcuName(lcid);
    // The H skeletons add twenty-four-hour pictures for locales that use twelve hours: en_US gets
    // h:mm:ss tt and h:mm tt, then HH:mm:ss and HH:mm. Where the styles use twenty-four hours
    // already, equal pictures drop out.
    for (std::u16string& picture : Pictures({StylePattern(locale, UDAT_NONE, UDAT_MEDIUM),
                                             StylePattern(locale, UDAT_NONE, UDAT_SHORT),
                                             SkeletonPattern(locale, u"Hms"), SkeletonPattern(locale, u"Hm")}))
        if (!proc(picture.data()))
            break;
    return TRUE;
}

int GetKeyboardLayoutList(int nBuff, HKL* lpList)
{
    // The US layout is always listed first. The user's is added only when it differs, with the
    // language id in both words: 0x080a gives 0x080a080a.
    std::vector<HKL> layouts{reinterpret_cast<HKL>(uintptr_t(0x04090409))};
    const LANGID user = GetUserDefaultLangID();
    if (user != 0x0409)
        layouts.push_back(reinterpret_cast<HKL>(uintptr_t(MAKELONG(user, user))));
    // Tested before the pointer, so a caller may pass null to ask for the count.
    if (nBuff == 0)
        return int(layouts.size());
    if (nBuff < 0 || !lpList) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A short buffer gets the first layouts that fit, and the return value is the number written.
    const int n = std::min(nBuff, int(layouts.size()));
    for (int i = 0; i < n; ++i)
        lpList[i] = layouts[size_t(i)];
    return n;
}
