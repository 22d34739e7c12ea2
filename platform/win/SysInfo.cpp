/*
 * Answers queries about the Windows version, locale settings and native hardware. The version is a
 * stored value behind a mutex and the architecture an atomic override, both of which tests can
 * replace. Locale queries go to the LCID lookup first and fall back to the user's environment
 * variables, from which separators and measurement units are derived.
 */
#include "platform/win/SysInfo.h"

#include "platform/win/LastError.h"
#include "platform/win/LocaleEnum.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <atomic>
#include <string>
#include <unistd.h>

namespace {

// Fields not set here stay zero, including the service pack text, which is thus empty.
OSVERSIONINFOEXW DefaultVersion()
{
    OSVERSIONINFOEXW v{};
    v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    v.dwMajorVersion = 6;
    v.dwMinorVersion = 2;
    v.dwBuildNumber = 9200;
    v.dwPlatformId = VER_PLATFORM_WIN32_NT;
    v.wProductType = VER_NT_WORKSTATION;
    return v;
}

// The version to report and the failure switch, changed and read together under one mutex.
struct VersionState {
    std::mutex mutex;
    OSVERSIONINFOEXW version = DefaultVersion();
    bool failEx = false;
};

VersionState& Version()
{
    static VersionState state;
    return state;
}

} // namespace

// A null version brings back the default. `failEx` makes only queries with the extended structure
// fail; those with the basic one still succeed.
void SetWindowsVersionForTesting(const OSVERSIONINFOEXW* version, BOOL failEx)
{
    auto& s = Version();
    std::lock_guard lock(s.mutex);
    s.version = version ? *version : DefaultVersion();
    s.failEx = failEx != FALSE;
}

BOOL GetVersionExW(LPOSVERSIONINFOW info)
{
    // The caller's size field selects the layout, so it must be set before the call. Any size but
    // the two known ones is refused.
    const bool ex = info && info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW);
    auto& s = Version();
    std::lock_guard lock(s.mutex);
    if (!info || (!ex && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) || (ex && s.failEx)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const OSVERSIONINFOEXW& v = s.version;
    info->dwMajorVersion = v.dwMajorVersion;
    info->dwMinorVersion = v.dwMinorVersion;
    info->dwBuildNumber = v.dwBuildNumber;
    info->dwPlatformId = v.dwPlatformId;
    std::copy(std::begin(v.szCSDVersion), std::end(v.szCSDVersion), info->szCSDVersion);
    // These fields lie beyond the basic structure and would overrun the buffer of a caller that
    // passed the smaller size.
    if (ex) {
        auto* e = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
        e->wServicePackMajor = v.wServicePackMajor;
        e->wServicePackMinor = v.wServicePackMinor;
        e->wSuiteMask = v.wSuiteMask;
        e->wProductType = v.wProductType;
        e->wReserved = v.wReserved;
    }
    return TRUE;
}

namespace {

// "de_DE.UTF-8@euro" -> {"de", "DE"}.
void UserLocale(std::string& language, std::string& country)
{
    // The defaults stand for whatever the environment does not give: "fr" alone yields "fr" and
    // "US".
    language = "en";
    country = "US";
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset. The first one with a value decides, and later ones
        // are not consulted even if its parts are unusable.
        if (!value || !*value)
            continue;
        std::string v = value;
        v = v.substr(0, v.find_first_of(".@"));
        // Compared after the cut, so "C.UTF-8" also ends here with the defaults.
        if (v == "C" || v == "POSIX")
            return;
        const size_t underscore = v.find('_');
        const std::string lang = v.substr(0, underscore);
        // Without the test, npos + 1 would wrap to 0 and the whole string would be taken as the
        // country.
        const std::string terr = underscore == std::string::npos ? std::string() : v.substr(underscore + 1);
        auto letters = [](const std::string& s) {
            for (char c : s)
                if (!std::isalpha(static_cast<unsigned char>(c)))
                    return false;
            return !s.empty();
        };
        // Each part is accepted on its own. "es_419" sets the language to "es", but the digits are
        // rejected and the country stays "US".
        if (letters(lang))
            language = lang;
        if (letters(terr)) {
            country = terr;
            for (char& c : country)
                c = char(std::toupper(static_cast<unsigned char>(c)));
        }
        return;
    }
}

} // namespace

namespace {

// The decimal separator of a language and country: a comma where the language writes one, a
// period elsewhere (English, the East Asian languages) and in the countries that differ.
std::string DecimalSeparator(const std::string& language, const std::string& country)
{
    static const char* const comma[] = {"af", "bg", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fr",
                                        "gl", "hr", "hu", "id", "is", "it", "lt", "lv", "nb", "nl", "nn", "no",
                                        "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "vi"};
    // The exceptions must come before the table, which lists these languages with a comma: "de"
    // with "CH" gives a period, with "AT" a comma.
    if ((language == "de" || language == "it") && (country == "CH" || country == "LI"))
        return ".";
    if (language == "es" && (country == "MX" || country == "US" || country == "GT" || country == "PR"))
        return ".";
    for (const char* l : comma)
        if (language == l)
            return ",";
    return ".";
}

// "1" (U.S. units) in the countries that still measure in inches, "0" (metric) elsewhere.
std::string MeasurementSystem(const std::string& country)
{
    return country == "US" || country == "LR" || country == "MM" ? "1" : "0";
}

} // namespace

// Returns the length including the terminating zero, or 0 with the last error set. A `cchData` of
// 0 only asks for the length: "de" needs 3. A buffer that is too small is left untouched.
int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData)
{
    std::u16string ofLocale;
    if (qvwin::LocaleInfoOfLcid(Locale, LCType, ofLocale)) {
        const int size = int(ofLocale.size()) + 1;
        if (cchData == 0)
            return size;
        if (!lpLCData || cchData < size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // copy() writes no terminator, so it is added separately.
        ofLocale.copy(lpLCData, ofLocale.size());
        lpLCData[ofLocale.size()] = 0;
        return size;
    }
    std::string language, country;
    // Reached when the lookup has no answer for this locale and type. The value then comes from
    // the user's environment, whatever `Locale` was.
    UserLocale(language, country);
    std::string value;
    if (LCType == LOCALE_SISO639LANGNAME)
        value = language;
    else if (LCType == LOCALE_SISO3166CTRYNAME)
        value = country;
    else if (LCType == LOCALE_SDECIMAL)
        value = DecimalSeparator(language, country);
    else if (LCType == LOCALE_IMEASURE)
        value = MeasurementSystem(country);
    else if (LCType == LOCALE_SLIST)
        // Where the comma is the decimal separator, lists are separated by semicolons.
        value = DecimalSeparator(language, country) == "," ? ";" : ",";
    else {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // Same length and buffer rules as for the lookup above.
    const int needed = int(value.size()) + 1;
    if (cchData == 0)
        return needed;
    if (!lpLCData || cchData < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < value.size(); ++i)
        lpLCData[i] = char16_t(value[i]);
    lpLCData[value.size()] = 0;
    return needed;
}

namespace {
// PROCESSOR_ARCHITECTURE_UNKNOWN means no override, so setting it again restores detection.
std::atomic<WORD> g_architecture{PROCESSOR_ARCHITECTURE_UNKNOWN};
}

void GetNativeSystemInfo(LPSYSTEM_INFO info)
{
    if (!info)
        return;
    *info = {};
    WORD arch = g_architecture.load();
    // Chosen by the architecture this code is compiled for. On one not listed, the value stays
    // unknown.
    if (arch == PROCESSOR_ARCHITECTURE_UNKNOWN) {
#if defined(__x86_64__)
        arch = PROCESSOR_ARCHITECTURE_AMD64;
#elif defined(__aarch64__)
        arch = PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__i386__)
        arch = PROCESSOR_ARCHITECTURE_INTEL;
#endif
    }
    info->wProcessorArchitecture = arch;
    long page = ::sysconf(_SC_PAGESIZE);
    long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 when it has no answer; the fallbacks keep both fields above zero for
    // callers that divide by them.
    info->dwPageSize = DWORD(page > 0 ? page : 4096);
    info->dwNumberOfProcessors = DWORD(cpus > 0 ? cpus : 1);
}

void SetNativeArchitectureForTesting(WORD architecture) { g_architecture.store(architecture); }
