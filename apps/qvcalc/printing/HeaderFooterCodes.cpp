/*
 * Turns header and footer text with field codes into printed text, and converts distances between
 * pixels and unit text. Expansion takes its escape and letters from the caller or from
 * LoadHeaderFooterCodes, walks the text once and fills each field from the arguments or from Now.
 * The fixed clock is the one piece of shared state, and it overrides the system time until it is
 * reset. Both offset functions work in hundredths of a unit and round to tenths.
 */
#include "apps/qvcalc/printing/HeaderFooterCodes.h"

#include "platform/mfc/CString.h"
#include "platform/win/Time.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/DateTime.h"
#include "support/qvcells/NumberFormat.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// An empty optional means that Now reads the local system time.
std::optional<CSHeaderFooterClock>& FixedClock()
{
    static std::optional<CSHeaderFooterClock> clock;
    return clock;
}

CSHeaderFooterClock Now()
{
    if (FixedClock())
        return *FixedClock();
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::u16string Number(int n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

std::u16string Printed(cells::CTX& ctx, double value, int kind)
{
    CCNumberFormat format;
    format.SetDefault(kind, ctx.GetLocaleContext());
    return format.PrintNumber(value, ctx.GetLocaleContext());
}

// To a multiple of ten: a remainder of 5 or more (-5 or less) rounds away from zero.
long long RoundTen(long long v)
{
    // The remainder takes the sign of v, hence the two branches: -17 leaves -7 and gives -20.
    const long long r = v % 10;
    return r >= 5 ? v - r + 10 : r <= -5 ? v - r - 10 : v - r;
}

// Rounds halves away from zero, for a positive c: -150 * 1 / 100 gives -2. The 64-bit product
// keeps pixel counts times 254 from overflowing.
long long MulDivNearest(long long a, long long b, long long c)
{
    const long long p = a * b;
    return p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
}

} // namespace

std::u16string FormatHeaderFooterOffset(int pixels, bool metric, std::u16string_view suffix)
{
    // 48 px are 50 hundredths of an inch, so v is 5 and the text "0.5"; 1200 px give 1250, 125 and
    // "12.5".
    const long long v = RoundTen(MulDivNearest(pixels, metric ? 254 : 100, 96)) / 10;
    std::u16string text;
    if (v <= 0) {
        text = Number(int(v));
    } else {
        const std::u16string digits = Number(int(v));
        text = v < 10 ? u"0." + digits : digits.substr(0, digits.size() - 1) + u"." + digits.substr(digits.size() - 1);
    }
    if (metric)
        text += u' ';
    return text + std::u16string(suffix);
}

// The result snaps to tenths of the unit: 50 px are shown as "0.5", which reads back as 48.
int ParseHeaderFooterOffset(std::u16string_view text, bool metric)
{
    std::string narrow;
    // Characters outside ASCII become blanks; strtod stops at the unit suffix, so it needs no
    // removal.
    for (char16_t c : text)
        narrow += c < 0x80 ? char(c) : ' ';
    char* end = nullptr;
    const double x = std::strtod(narrow.c_str(), &end);
    // strtod also accepts "inf" and "nan". The limit keeps the conversions below within range.
    if (end == narrow.c_str() || !std::isfinite(x) || std::fabs(x) > 1e6)
        return 0;
    const long long n = RoundTen((long long)(x * 100));
    return int(MulDivNearest(n, 96, metric ? 254 : 100));
}

void SetHeaderFooterClockForTesting(const CSHeaderFooterClock* clock)
{
    if (clock)
        FixedClock() = *clock;
    else
        FixedClock().reset();
}

std::u16string LoadHeaderFooterCodes()
{
    CString codes;
    if (codes.LoadString(CSSTR_HEADER_FOOTER_CODES) && codes.GetLength() == 8)
        return std::u16string(codes.GetString(), 8);
    return u"&FPDTLSN";
}

std::u16string ExpandHeaderFooterCodes(std::u16string_view text, std::u16string_view fileName,
                                       std::u16string_view path, std::u16string_view sheetName, int pageNumber,
                                       int pageCount, cells::CTX& ctx, std::u16string_view codes)
{
    const std::u16string loaded = codes.size() == 8 ? std::u16string(codes) : LoadHeaderFooterCodes();
    const char16_t escape = loaded[0];
    std::u16string out;
    for (size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        if (text[i] != escape || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char16_t c = text[++i];
        // The search starts after the escape, so a doubled escape finds no field and the default
        // case writes it once. Letters are case-sensitive.
        const size_t field = loaded.find(c, 1);
        switch (field) {
        case 1:
            out += fileName;
            break;
        case 2:
            out += Number(pageNumber);
            break;
        case 3: {
            const CSHeaderFooterClock now = Now();
            out += Printed(ctx, DateToDouble(now.year, now.month, now.day), 7);
            break;
        }
        case 4: {
            const CSHeaderFooterClock now = Now();
            out += Printed(ctx, TimeToDouble(now.hour, now.minute, now.second), 6);
            break;
        }
        case 5: {
            // Stored documents here carry the system's own separator as well.
            const size_t slash = path.find_last_of(u"\\/");
            if (slash != std::u16string_view::npos)
                out += path.substr(0, slash + 1);
            break;
        }
        case 6:
            out += sheetName;
            break;
        case 7:
            out += Number(pageCount);
            break;
        default:
            if (c != 0)
                out += c;
            else
                i = text.size();
            break;
        }
    }
    return out;
}
