#include "platform/win/DateFormat.h"

#include "platform/win/LastError.h"
#include "platform/win/Locale.h"
#include "platform/win/Time.h"
#include "platform/win/WinError.h"
#include "platform/win/internal/IcuDates.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>

#include <string>

namespace {

// The calendar and format functions, loaded once; null when any is missing.
struct IcuDates {
    decltype(&ucal_open) calOpen = QV_ICU_FUNCTION(ucal_open);
    decltype(&ucal_close) calClose = QV_ICU_FUNCTION(ucal_close);
    decltype(&ucal_setDateTime) calSetDateTime = QV_ICU_FUNCTION(ucal_setDateTime);
    decltype(&ucal_getMillis) calGetMillis = QV_ICU_FUNCTION(ucal_getMillis);
    decltype(&ucal_setMillis) calSetMillis = QV_ICU_FUNCTION(ucal_setMillis);
    decltype(&ucal_get) calGet = QV_ICU_FUNCTION(ucal_get);
    decltype(&udat_open) datOpen = QV_ICU_FUNCTION(udat_open);
    decltype(&udat_close) datClose = QV_ICU_FUNCTION(udat_close);
    decltype(&udat_format) datFormat = QV_ICU_FUNCTION(udat_format);
    bool complete() const
    {
        return calOpen && calClose && calSetDateTime && calGetMillis && calSetMillis && calGet && datOpen && datClose &&
               datFormat;
    }
};

const IcuDates* LoadIcuDates()
{
    static const IcuDates functions;
    return functions.complete() ? &functions : nullptr;
}

struct Calendar {
    const IcuDates* icu = nullptr;
    UCalendar* cal = nullptr;
    ~Calendar()
    {
        if (cal)
            icu->calClose(cal);
    }
};

std::string IcuLocale(LCID lcid, bool altCalendar)
{
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_NEUTRAL)
        lcid = GetUserDefaultLCID();
    char name[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode err = U_ZERO_ERROR;
    uloc_getLocaleForLCID(lcid, name, int32_t(sizeof name), &err);
    std::string locale = U_SUCCESS(err) && name[0] ? name : "en_US";
    // Windows' alternative calendar of Japanese is the era calendar; others keep Gregorian.
    if (altCalendar && (lcid & 0x3FF) == 0x11)
        locale += "@calendar=japanese";
    return locale;
}

// One ICU pattern field (of a single letter kind) formatted at the calendar's time.
std::u16string IcuField(const std::string& locale, UDate when, const std::u16string& pattern)
{
    const IcuDates* icu = LoadIcuDates();
    if (!icu)
        return {};
    UErrorCode err = U_ZERO_ERROR;
    UDateFormat* f = icu->datOpen(UDAT_PATTERN, UDAT_PATTERN, locale.c_str(), u"GMT", -1,
                               reinterpret_cast<const UChar*>(pattern.c_str()), int32_t(pattern.size()), &err);
    if (U_FAILURE(err))
        return {};
    UChar out[64];
    const int32_t n = icu->datFormat(f, when, out, 64, nullptr, &err);
    icu->datClose(f);
    if (U_FAILURE(err) || n <= 0)
        return {};
    return std::u16string(reinterpret_cast<const char16_t*>(out), size_t(n < 64 ? n : 63));
}

std::u16string Digits(int value, bool twoDigits)
{
    std::string n = std::to_string(value);
    if (twoDigits && n.size() < 2)
        n.insert(0, 1, '0');
    return std::u16string(n.begin(), n.end());
}

bool ValidTime(const SYSTEMTIME& st, bool date)
{
    if (date)
        return st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 && st.wDay <= 31;
    return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60;
}

// Windows picture letters of one side, expanded through ICU; quoted text ('' a quote) and
// every other character copied.
int Format(LCID lcid, DWORD flags, const SYSTEMTIME* given, LPCWSTR picture, LPWSTR out, int cch, bool date)
{
    if (!picture || cch < 0 || (cch > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SYSTEMTIME st{};
    if (given)
        st = *given;
    else
        GetLocalTime(&st);
    if (!ValidTime(st, date)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool alt = (flags & DATE_USE_ALT_CALENDAR) != 0;
    const std::string locale = IcuLocale(lcid, date && alt);
    // The instant from the Gregorian fields; the locale's calendar then counts its own years.
    const IcuDates* icu = LoadIcuDates();
    if (!icu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Calendar gregorian{icu}, c{icu};
    UErrorCode err = U_ZERO_ERROR;
    gregorian.cal = icu->calOpen(u"GMT", -1, "en_US", UCAL_GREGORIAN, &err);
    c.cal = icu->calOpen(u"GMT", -1, locale.c_str(), UCAL_DEFAULT, &err);
    if (U_FAILURE(err)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Days beyond the month's end roll over as ICU's lenient calendar does.
    icu->calSetDateTime(gregorian.cal, date ? st.wYear : 2000, date ? st.wMonth - 1 : 0, date ? st.wDay : 1, st.wHour,
                     st.wMinute, st.wSecond, &err);
    const UDate when = icu->calGetMillis(gregorian.cal, &err);
    icu->calSetMillis(c.cal, when, &err);
    const int year = icu->calGet(c.cal, UCAL_YEAR, &err);
    if (U_FAILURE(err)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }

    const std::u16string letters = date ? u"dMyg" : u"hHmst";
    std::u16string result;
    const std::u16string_view p(picture);
    for (size_t i = 0; i < p.size();) {
        const char16_t ch = p[i];
        if (ch == u'\'') {
            size_t j = i + 1;
            for (; j < p.size(); ++j) {
                if (p[j] == u'\'') {
                    if (j + 1 < p.size() && p[j + 1] == u'\'') {
                        result += u'\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                result += p[j];
            }
            i = j + 1;
            continue;
        }
        if (letters.find(ch) == std::u16string::npos) {
            result += ch;
            ++i;
            continue;
        }
        size_t n = 1;
        while (i + n < p.size() && p[i + n] == ch)
            ++n;
        i += n;
        switch (ch) {
        case u'd': result += IcuField(locale, when, n == 1 ? u"d" : n == 2 ? u"dd" : n == 3 ? u"EEE" : u"EEEE"); break;
        case u'M': result += IcuField(locale, when, n == 1 ? u"M" : n == 2 ? u"MM" : n == 3 ? u"MMM" : u"MMMM"); break;
        case u'y':
            // In the era calendar every form shows the era's year.
            if (alt && locale.find('@') != std::string::npos)
                result += Digits(year, n == 2);
            else
                result += n <= 2 ? Digits(year % 100, n == 2) : Digits(year, false);
            break;
        case u'g': result += IcuField(locale, when, u"G"); break;
        case u'h': result += IcuField(locale, when, n == 1 ? u"h" : u"hh"); break;
        case u'H': result += IcuField(locale, when, n == 1 ? u"H" : u"HH"); break;
        case u'm': result += IcuField(locale, when, n == 1 ? u"m" : u"mm"); break;
        case u's': result += IcuField(locale, when, n == 1 ? u"s" : u"ss"); break;
        case u't': {
            const std::u16string marker = IcuField(locale, when, u"a");
            result += n == 1 ? marker.substr(0, 1) : marker;
            break;
        }
        default: break;
        }
    }
    const int needed = int(result.size()) + 1;
    if (cch == 0)
        return needed;
    if (cch < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    result.copy(out, result.size());
    out[result.size()] = 0;
    return needed;
}

} // namespace

int GetDateFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCWSTR lpFormat, LPWSTR lpDateStr,
                   int cchDate)
{
    return Format(Locale, dwFlags, lpDate, lpFormat, lpDateStr, cchDate, true);
}

int GetTimeFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCWSTR lpFormat, LPWSTR lpTimeStr,
                   int cchTime)
{
    return Format(Locale, dwFlags, lpTime, lpFormat, lpTimeStr, cchTime, false);
}
