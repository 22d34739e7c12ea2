/*
 * Fits cell text and numbers into pixel widths and converts between device pixels and sheet units.
 * A number is split once into 15 digits and a decimal exponent, and the width search then builds
 * the text of each precision it tries from that split. Wrapping reads word and separator tokens in
 * turn, measures the growing line, and gives what overflows back to the cursor for the next line.
 * It measures with the font selected in the DC, so that font must be selected first, as
 * MeasureCellText does before it wraps.
 */
#include "apps/qvcalc/frame/TextFitting.h"

#include "apps/qvcalc/frame/CharWidths.h"

#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Caps both the text read and the wrapped result, so line feeds that wrapping inserts count
// against it too.
constexpr size_t kMaxText = 4095;

int TextWidth(HDC dc, std::u16string_view text)
{
    // An empty text and a failed measurement both give 0.
    SIZE size{};
    if (!text.empty() && !GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), &size))
        return 0;
    return size.cx;
}

// A hyphen is a token of its own kind, so "well-known" reads as "well", "-", "known" and a line
// may end after the hyphen.
bool IsSeparator(char16_t c) { return c == u' ' || c == u'-'; }

} // namespace

namespace {

// A finite value's 15 significant digits ("%.*e"'s) with its sign and decimal exponent: every
// precision's text comes from them.
struct NumberDigits {
    bool finite = true;
    bool negative = false;
    char digits[15]{};
    int exponent = 0;
    double value = 0;
};

constexpr int kDigits = 15;
// Sign, 17 digits, the point, "0.000" before them or "E+308" after them.
constexpr size_t kNumberText = 40;

NumberDigits SplitNumber(double value)
{
    NumberDigits n;
    n.value = value;
    n.finite = std::isfinite(value);
    if (!n.finite)
        return n;
    // Negative zero does not compare below 0, so it is shown as "0" without a sign.
    n.negative = value < 0;
    // The same digits as "%.*e" (both round exactly), without the formatting of a printf.
    char buffer[32];
    // One digit, the point, 14 digits and an exponent such as "e-308" take 21 characters at most;
    // the byte held back is for the terminator.
    const std::to_chars_result end =
        std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value), std::chars_format::scientific, kDigits - 1);
    *(end.ec == std::errc() ? end.ptr : buffer) = 0;
    const char* p = buffer;
    int count = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && count < kDigits)
            n.digits[count++] = *p;
    // Reads the signed part after the "e": 600.25 gives the digits 600250000000000 and exponent 2.
    n.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    return n;
}

// The number's text at the precision into out (kNumberText units); its length.
// Ties round up: a correctly rounding "%G" shows 600.25 as 600.2 at four digits (the tie is exact
// in binary and goes to the even digit), where the runtime the program was made for, and the
// spreadsheet, show 600.3.
size_t NumberText(const NumberDigits& n, int precision, char16_t* out)
{
    size_t length = 0;
    auto put = [&](char c) { out[length++] = char16_t(c); };
    // Infinity and NaN have no digits to round, so the precision plays no part in their text.
    if (!n.finite) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%G", n.value);
        for (const char* p = buffer; *p; ++p)
            put(*p);
        return length;
    }
    const int places = std::clamp(precision, 1, 17);
    char digits[kDigits];
    std::copy(std::begin(n.digits), std::end(n.digits), digits);
    int count = kDigits;
    int exponent = n.exponent;
    if (places < kDigits) {
        // The first dropped digit alone decides, which is what sends ties up: for 600.25 at four
        // digits it is '5', so 6002 becomes 6003. From 15 places on nothing is dropped.
        const bool up = digits[places] >= '5';
        count = places;
        // The carry runs leftwards through nines and stops at the first other digit. 9.996 at
        // three places turns 999 into 000, then into 100 with exponent 1, and shows as "10".
        for (int i = places - 1; up && i >= 0; --i) {
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0) {
                // 9.99 became 10.0: a leading one, the digits shifted one place.
                std::copy_backward(digits, digits + count - 1, digits + count);
                digits[0] = '1';
                ++exponent;
            }
        }
    }
    if (std::all_of(digits, digits + count, [](char c) { return c == '0'; }))
        exponent = 0;
    // The digit at place i (from the first), zero past the significant ones.
    auto digit = [&](int i) { return i < count ? digits[i] : '0'; };
    // The digits [from, count) as a fraction: none when all are zero.
    auto fraction = [&](int from, int zeros) {
        // Trailing zeros go first, and the point is written only when a digit is left after it, so
        // 2.50 shows as "2.5" and 2.00 as "2".
        int last = count;
        while (last > from && digits[last - 1] == '0')
            --last;
        if (last <= from)
            return;
        put('.');
        for (int i = 0; i < zeros; ++i)
            put('0');
        for (int i = from; i < last; ++i)
            put(digits[i]);
    };
    if (n.negative)
        put('-');
    // The test uses the exponent after rounding, so a carry can switch the form: 99999.6 at five
    // digits becomes 1E+05.
    if (exponent < -4 || exponent >= places) {
        put(digits[0]);
        fraction(1, 0);
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        for (const char* p = tail; *p; ++p)
            put(*p);
    } else if (exponent < 0) {
        put('0');
        // 0.00123 has exponent -3, so two zeros go between the point and the digits 123.
        fraction(0, -exponent - 1);
    } else {
        for (int i = 0; i <= exponent; ++i)
            put(digit(i));
        fraction(exponent + 1, 0);
    }
    return length;
}

} // namespace

std::u16string FormatNumberDigits(double value, int precision)
{
    char16_t text[kNumberText];
    const size_t length = NumberText(SplitNumber(value), precision, text);
    return std::u16string(text, length);
}

// The text must end in a null, which stops both runs. An empty token leaves the cursor in place,
// so the caller has to switch the mode to move on.
bool NextWrapToken(const char16_t*& cursor, std::u16string& token, bool wordMode)
{
    token.clear();
    if (*cursor == u'\n') {
        ++cursor;
        return true;
    }
    const char16_t* start = cursor;
    if (wordMode)
        while (*cursor && *cursor != u'\n' && !IsSeparator(*cursor))
            ++cursor;
    else
        while (IsSeparator(*cursor))
            ++cursor;
    token.assign(start, cursor);
    return false;
}

int WrapTextToWidth(std::u16string& text, HDC dc, int width, std::vector<std::u16string>* lines)
{
    if (width < 1)
        return 0;
    if (text.empty())
        return 0;
    // The cursor walks this copy, so the text itself can be replaced at the end.
    const std::u16string source = text.substr(0, kMaxText);
    const char16_t* cursor = source.c_str();
    bool wordMode = true;
    bool lastWasBreak = false;
    int count = 0;
    std::u16string result;
    std::vector<std::u16string> shown;
    std::u16string token;
    bool broken = false;
    while (*cursor) {
        // The spaces where a line was broken show on neither line: left at the start of the
        // next one they indented it, or stood as a blank line of their own before a word too
        // long to join them. A run of spaces too wide for a line by itself stays text.
        if (broken && !wordMode) {
            // Only spaces are skipped; a hyphen at the break stays visible on the next line.
            const char16_t* end = cursor;
            while (*end == u' ')
                ++end;
            if (end > cursor && TextWidth(dc, std::u16string(cursor, end)) <= width) {
                cursor = end;
                wordMode = true;
                if (!*cursor) {
                    // Only spaces were left after the break, so the line feed already added for a
                    // next line is taken back.
                    result.pop_back();
                    break;
                }
            }
        }
        std::u16string line;
        bool tokenWasWord = false;
        int lineWidth = 0;
        while (*cursor) {
            const bool mode = wordMode;
            lastWasBreak = NextWrapToken(cursor, token, mode);
            if (lastWasBreak)
                break;
            // Words and separators alternate, and the switch is skipped at a line feed. A line
            // starting in the wrong mode reads one empty token and then goes on.
            wordMode = !mode;
            tokenWasWord = mode;
            line += token;
            lineWidth = TextWidth(dc, line);
            if (lineWidth >= width)
                break;
        }
        if (!lastWasBreak && lineWidth > width) {
            // With room for seven equal characters, "hello world" measures too wide once "world"
            // is added. The line goes back to "hello ", the cursor steps back five characters, and
            // the result is "hello \nworld" with a count of 2.
            if (tokenWasWord && line.size() > token.size()) {
                // The word begins the next line.
                line.resize(line.size() - token.size());
                cursor -= token.size();
                wordMode = true;
            } else {
                INT fit = 0;
                SIZE extent{};
                GetTextExtentExPointW(dc, reinterpret_cast<LPCWSTR>(line.c_str()), int(line.size()), width, &fit,
                                      nullptr, &extent);
                // At least one character is kept even when it is wider than the width, otherwise
                // the cursor would never advance and the loop would not end.
                size_t keep = std::clamp<size_t>(size_t(std::max(fit, 0)), 1, line.size());
                // The kept part is measured again by the same function as whole lines and
                // shortened until both agree that it fits.
                while (keep > 1 && TextWidth(dc, line.substr(0, keep)) > width)
                    --keep;
                // What does not fit goes back to the text, to be read as the same kind of token.
                cursor -= line.size() - keep;
                if (line.size() > keep)
                    wordMode = tokenWasWord;
                line.resize(keep);
            }
        }
        ++count;
        result += line;
        shown.push_back(line);
        broken = !lastWasBreak;
        if (*cursor)
            result += u'\n';
    }
    // A text that ends in a line feed has an empty line after it: "a\n" counts 2.
    if (lastWasBreak) {
        ++count;
        shown.emplace_back();
    }
    text = result.substr(0, kMaxText);
    // On any other DC the caller's list keeps what it held.
    if (lines && count != 0 && IsMetafileDC(dc))
        *lines = std::move(shown);
    return count;
}

int FitNumberToWidth(std::u16string& out, HDC dc, int width, double value, CSCharWidths* widths)
{
    const NumberDigits number = SplitNumber(value);
    char16_t text[kNumberText];
    size_t length = 0;
    // Leaves its text in the shared buffer, so the buffer always matches the last precision
    // measured.
    auto measure = [&](int precision) {
        length = NumberText(number, precision, text);
        const std::u16string_view shown(text, length);
        return widths ? widths->Width(shown) : TextWidth(dc, shown);
    };
    int low = 0, high = 15, precision = 0, measured = 0;
    // low is the highest precision found to fit, with 0 for none yet, and high the lowest found
    // too wide. High starts at 15 without being tried, so 14 is the most that can come out.
    while (high - low > 1) {
        precision = (low + high) / 2;
        measured = measure(precision);
        if (measured == width) {
            out.assign(text, length);
            return measured;
        }
        if (measured < width)
            low = precision;
        else
            high = precision;
    }
    // Reached when 7, 3 and 1 digits were all too wide.
    if (low == 0) {
        out.clear();
        return -1;
    }
    // The last probe may have been the one that failed, and then the buffer holds too wide a text.
    // If 7 fits, 11 does not, 9 fits and 10 does not, the search ends on 10 and 9 is built again.
    if (measured >= width)
        measured = measure(precision - 1);
    out.assign(text, length);
    return measured;
}

SIZE* MeasureCellText(const std::u16string& text, const CSFormat& format, SIZE* size, int columnWidth, HDC dc)
{
    *size = SIZE{0, 0};
    // Set only when the DC is obtained here, so a caller's DC is never released.
    HDC screen = nullptr;
    HWND owner = nullptr;
    if (!dc) {
        CWnd* main = AfxGetMainWnd();
        owner = main ? main->GetSafeHwnd() : nullptr;
        dc = screen = GetDC(owner);
    }
    HFONT font = dc ? CSCreateCellFont(dc, format, 100) : nullptr;
    if (font) {
        HGDIOBJ old = SelectObject(dc, font);
        const std::u16string shown = text.substr(0, kMaxText);
        SIZE extent{};
        GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(shown.c_str()), int(shown.size()), &extent);
        const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
        // Units are 1/96 inch: 64 units at 120 dpi are 80 pixels.
        const int columnPixels = MulDiv(columnWidth, dpiX * 100, 9600);
        // Both the wrap flag and the alignment bit must be set.
        const bool wraps = format.Record().IsSet(CSCF_WRAP) && (format.Record().alignment & 0x10);
        if (wraps && extent.cx > columnPixels) {
            std::u16string wrapped = shown;
            WrapTextToWidth(wrapped, dc, columnPixels);
            RECT box{0, 0, columnPixels, 0};
            // Only measures. Without a word-break flag the lines are those made above, and
            // DT_NOPREFIX makes "&" count as a character.
            DrawTextW(dc, reinterpret_cast<LPCWSTR>(wrapped.c_str()), int(wrapped.size()), &box, DT_CALCRECT | DT_NOPREFIX);
            extent = SIZE{box.right - box.left, box.bottom - box.top};
        }
        if (dpiX > 0 && dpiY > 0)
            *size = SIZE{MulDiv(extent.cx, 9600, dpiX * 100), MulDiv(extent.cy, 9600, dpiY * 100)};
        // GDI does not delete a font that is still selected, so the old one goes back first.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    if (screen)
        ReleaseDC(owner, screen);
    return size;
}

void GetFontMetrics(HFONT font, SIZE& size)
{
    // Stays 0 x 0 when there is no DC or the metrics cannot be read.
    size = SIZE{0, 0};
    CWnd* main = AfxGetMainWnd();
    HWND owner = main ? main->GetSafeHwnd() : nullptr;
    HDC dc = GetDC(owner);
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(dc, &metrics))
        size = SIZE{metrics.tmAveCharWidth, metrics.tmHeight};
    SelectObject(dc, old);
    ReleaseDC(owner, dc);
}

bool IsMetafileDC(HDC dc)
{
    const DWORD type = dc ? GetObjectType(dc) : 0;
    return type == OBJ_ENHMETADC || type == OBJ_METADC;
}

// Takes no zoom: the pixels are those of a sheet at 100 %.
int DeviceToUnitsY(HDC dc, int v) { return MulDiv(v, 9600, GetDeviceCaps(dc, LOGPIXELSY) * 100); }

int DeviceToUnitsX(HDC dc, int v, int zoom) { return MulDiv(v, 9600, GetDeviceCaps(dc, LOGPIXELSX) * zoom); }

int UnitsToDeviceY(HDC dc, int v, int zoom) { return MulDiv(v, GetDeviceCaps(dc, LOGPIXELSY) * zoom, 9600); }

// MulDiv rounds to the nearest whole number, so a round trip may not return the start value: at 96
// dpi and zoom 50, 3 units give 2 pixels, which convert back to 4 units.
int UnitsToDeviceX(HDC dc, int v, int zoom) { return MulDiv(v, GetDeviceCaps(dc, LOGPIXELSX) * zoom, 9600); }
