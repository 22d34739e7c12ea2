#include "apps/qvcalc/frame/TextFitting.h"

#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t kMaxText = 4095;

int TextWidth(HDC dc, const std::u16string& text)
{
    SIZE size{};
    if (!text.empty() && !GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &size))
        return 0;
    return size.cx;
}

bool IsSeparator(char16_t c) { return c == u' ' || c == u'-'; }

} // namespace

// Ties round up: a correctly rounding "%G" shows 600.25 as 600.2 at four digits (the tie is exact
// in binary and goes to the even digit), where the runtime the program was made for, and the
// spreadsheet, show 600.3.
std::u16string FormatNumberDigits(double value, int precision)
{
    char buffer[320];
    if (!std::isfinite(value)) {
        std::snprintf(buffer, sizeof buffer, "%G", value);
        return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
    }
    constexpr int kDigits = 15;
    const int places = std::clamp(precision, 1, 17);
    std::snprintf(buffer, sizeof buffer, "%.*e", kDigits - 1, std::fabs(value));
    std::string digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    if (places < kDigits) {
        const bool up = digits[size_t(places)] >= '5';
        digits.resize(size_t(places));
        for (int i = places - 1; up && i >= 0; --i) {
            if (digits[size_t(i)] != '9') {
                ++digits[size_t(i)];
                break;
            }
            digits[size_t(i)] = '0';
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            }
        }
    }
    if (digits.find_first_not_of('0') == std::string::npos)
        exponent = 0;
    std::string text = value < 0 ? "-" : "";
    auto fraction = [](std::string part) {
        while (!part.empty() && part.back() == '0')
            part.pop_back();
        return part.empty() ? part : "." + part;
    };
    if (exponent < -4 || exponent >= places) {
        text += digits.substr(0, 1) + fraction(digits.substr(1));
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        text += tail;
    } else if (exponent < 0) {
        text += "0" + fraction(std::string(size_t(-exponent - 1), '0') + digits);
    } else {
        digits.resize(std::max(digits.size(), size_t(exponent) + 1), '0');
        text += digits.substr(0, size_t(exponent) + 1) + fraction(digits.substr(size_t(exponent) + 1));
    }
    return std::u16string(text.begin(), text.end());
}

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
            const char16_t* end = cursor;
            while (*end == u' ')
                ++end;
            if (end > cursor && TextWidth(dc, std::u16string(cursor, end)) <= width) {
                cursor = end;
                wordMode = true;
                if (!*cursor) {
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
            wordMode = !mode;
            tokenWasWord = mode;
            line += token;
            lineWidth = TextWidth(dc, line);
            if (lineWidth >= width)
                break;
        }
        if (!lastWasBreak && lineWidth > width) {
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
                size_t keep = std::clamp<size_t>(size_t(std::max(fit, 0)), 1, line.size());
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
    if (lastWasBreak) {
        ++count;
        shown.emplace_back();
    }
    text = result.substr(0, kMaxText);
    if (lines && count != 0 && IsMetafileDC(dc))
        *lines = std::move(shown);
    return count;
}

int FitNumberToWidth(std::u16string& out, HDC dc, int width, double value)
{
    int low = 0, high = 15, precision = 0, measured = 0;
    while (high - low > 1) {
        precision = (low + high) / 2;
        out = FormatNumberDigits(value, precision);
        measured = TextWidth(dc, out);
        if (measured == width)
            return measured;
        if (measured < width)
            low = precision;
        else
            high = precision;
    }
    if (low == 0) {
        out.clear();
        return -1;
    }
    if (measured < width)
        return measured;
    out = FormatNumberDigits(value, precision - 1);
    return TextWidth(dc, out);
}

SIZE* MeasureCellText(const std::u16string& text, const CSFormat& format, SIZE* size, int columnWidth, HDC dc)
{
    *size = SIZE{0, 0};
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
        const int columnPixels = MulDiv(columnWidth, dpiX * 100, 9600);
        const bool wraps = format.Record().IsSet(CSCF_WRAP) && (format.Record().alignment & 0x10);
        if (wraps && extent.cx > columnPixels) {
            std::u16string wrapped = shown;
            WrapTextToWidth(wrapped, dc, columnPixels);
            RECT box{0, 0, columnPixels, 0};
            DrawTextW(dc, reinterpret_cast<LPCWSTR>(wrapped.c_str()), int(wrapped.size()), &box, DT_CALCRECT | DT_NOPREFIX);
            extent = SIZE{box.right - box.left, box.bottom - box.top};
        }
        if (dpiX > 0 && dpiY > 0)
            *size = SIZE{MulDiv(extent.cx, 9600, dpiX * 100), MulDiv(extent.cy, 9600, dpiY * 100)};
        SelectObject(dc, old);
        DeleteObject(font);
    }
    if (screen)
        ReleaseDC(owner, screen);
    return size;
}

void GetFontMetrics(HFONT font, SIZE& size)
{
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

int DeviceToUnitsY(HDC dc, int v) { return MulDiv(v, 9600, GetDeviceCaps(dc, LOGPIXELSY) * 100); }

int DeviceToUnitsX(HDC dc, int v, int zoom) { return MulDiv(v, 9600, GetDeviceCaps(dc, LOGPIXELSX) * zoom); }

int UnitsToDeviceY(HDC dc, int v, int zoom) { return MulDiv(v, GetDeviceCaps(dc, LOGPIXELSY) * zoom, 9600); }

int UnitsToDeviceX(HDC dc, int v, int zoom) { return MulDiv(v, GetDeviceCaps(dc, LOGPIXELSX) * zoom, 9600); }
