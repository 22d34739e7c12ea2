/*
 * Reads typed lengths into points, writes numbers with a unit, and supplies small helpers for
 * window texts, 16.16 numbers and scroll bars. Both directions get the separator from DecimalText
 * on each call, which lets ParseNumber read what FormatOutput wrote. Apart from "%" and "°", unit
 * names are strings of the loaded language, so what can be parsed changes with it. FormatOutput
 * converts nothing: the value must already be in the unit named.
 */
#include "libs/qvdialogs/units/ComDlgUtils.h"

#include "libs/qvdialogs/setup/LangText.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/ScrollBar.h"
#include "platform/win/SysInfo.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr UINT kPoints = 16600, kInchMark = 16601, kInches = 16602, kCentimetres = 16603, kMillimetres = 16697;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r'; }

// The user's decimal separator text; "." when the locale names none.
std::u16string DecimalText()
{
    WCHAR buffer[32] = {};
    // The returned length counts the terminator, so more than 1 means at least one character.
    // ParseNumber relies on that when it takes the first one.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 32) > 1)
        return buffer;
    return u".";
}

bool SameText(const std::u16string& unit, LPCWSTR other) { return lstrcmpiW(unit.c_str(), other) == 0; }

bool SameText(const std::u16string& unit, UINT id)
{
    const CString text = qvdialogs::LoadLangText(id);
    return lstrcmpiW(unit.c_str(), text.GetString()) == 0;
}

} // namespace

namespace QVComDlgUtils {

double ParseNumber(LPCWSTR text, LPCWSTR defaultUnit)
{
    if (text == nullptr)
        text = u"";
    const char16_t separator = DecimalText()[0];
    std::u16string s(text);
    size_t at = 0;
    while (at < s.size() && IsBlank(s[at]))
        ++at;
    std::u16string number;
    bool haveSeparator = false;
    for (; at < s.size(); ++at) {
        const char16_t c = s[at];
        if (c >= u'0' && c <= u'9')
            number += c;
        else if (c == u'-')
            number += c;
        else if (c == separator && !haveSeparator) {
            haveSeparator = true;
            number += u'.'; // the conversion below reads a period
        } else
            break;
    }
    std::u16string unit;
    // The default applies only when nothing at all follows the number. In "12 " the blank ends the
    // scan, and the unit stays empty.
    if (at == s.size()) {
        unit = defaultUnit ? defaultUnit : u"";
    } else {
        while (at < s.size() && IsBlank(s[at]))
            ++at;
        unit = s.substr(at);
        while (!unit.empty() && IsBlank(unit.back()))
            unit.pop_back();
    }
    const double value = wcstod(number.c_str(), nullptr);

    // Empty units leave here, so a unit string the library lacks, which loads as empty text, can't
    // match in the comparisons below.
    if (unit.empty() || SameText(unit, kPoints))
        return value;
    // The factor is applied to the number as typed: "-2" with "in" gives -144.
    if (SameText(unit, kInchMark) || SameText(unit, kInches))
        return value * 72;
    if (SameText(unit, kCentimetres))
        return value * 72 / 2.54;
    if (SameText(unit, u"%") || SameText(unit, u"\u00B0"))
        return value;
    // Goes through centimetres: 25.4 mm is 2.54 cm and so 72 points.
    if (SameText(unit, kMillimetres))
        return value / 10 * 72 / 2.54;
    return 0.0;
}

void FormatOutput(LPWSTR buffer, int size, double value, LPCWSTR unit)
{
    if (buffer == nullptr || size <= 0)
        return;
    const std::u16string decimal = DecimalText();
    WCHAR digits[512] = {};
    // The largest double has 309 digits before the point, so with sign, point and decimals it
    // still fits in 512.
    if (swprintf(digits, 512, u"%.2f", value) < 0)
        digits[0] = 0;
    std::u16string out(digits);
    // The number in the user's notation, so that ParseNumber reads it back.
    if (size_t dot = out.find(u'.'); dot != std::u16string::npos)
        out.replace(dot, 1, decimal);
    // Looked for after the separator was replaced, so it must be built from the same text: "12,00"
    // becomes "12", while "12,50" stays.
    const std::u16string zeros = decimal + u"00";
    if (out.size() >= zeros.size() && out.compare(out.size() - zeros.size(), zeros.size(), zeros) == 0)
        out.erase(out.size() - zeros.size());
    out += u' ';
    // The unit is text, not a format: only "%%" means something ("%").
    for (const char16_t* p = unit ? unit : u""; *p; ++p) {
        // Skips the first of the pair and lets the second be copied; a single "%" is copied as it
        // is.
        if (p[0] == u'%' && p[1] == u'%')
            ++p;
        out += *p;
    }
    // Keeps one place for the terminator; with size 1 the result is an empty string.
    const size_t n = std::min(out.size(), size_t(size) - 1);
    out.copy(buffer, n);
    buffer[n] = 0;
}

void FormatOutput(LPWSTR buffer, int size, double value, UINT unitId)
{
    const CString unit = qvdialogs::LoadLangText(unitId);
    FormatOutput(buffer, size, value, unit.GetString());
}

int IsEqual(float a, float b)
{
    // Adding 0.5 before the truncating cast rounds non-negative values to the nearest hundredth.
    return int(a * 100 + 0.5) == int(b * 100 + 0.5) ? 1 : 0;
}

} // namespace QVComDlgUtils

namespace qvdialogs {

void SetUnitText(LPCWSTR unit, double value, CWnd* window)
{
    WCHAR buffer[1024];
    QVComDlgUtils::FormatOutput(buffer, 1024, value, unit);
    if (window)
        window->SetWindowText(buffer);
}

void SetPointsText(double value, CWnd* window)
{
    const CString unit = LoadLangText(kPoints);
    SetUnitText(unit.GetString(), value, window);
}

float FixedToFloat(INT v) { return float(v) / 65536; }

INT FloatToFixed(float x)
{
    const INT i = INT(x);
    // The fraction is below 1, so its scaled value stays below 65536 and fits the low word. For
    // 1.5 the parts are 1 and 32768, which join to 98304.
    const INT f = INT(std::fabs(x - float(i)) * 65536);
    return INT(UINT(i) << 16 | UINT(f));
}

int ScrollStep(HWND bar, UINT code, UINT thumb)
{
    // The structure's size must be filled in before the call; SIF_ALL asks for range, page and
    // position together.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(bar, SB_CTL, &si);
    int pos = si.nPos;
    switch (code) {
    case SB_LINELEFT: pos -= 1; break;
    case SB_LINERIGHT: pos += 1; break;
    case SB_PAGELEFT: pos -= int(si.nPage); break;
    case SB_PAGERIGHT: pos += int(si.nPage); break;
    case SB_LEFT: pos = si.nMin; break;
    case SB_RIGHT: pos = si.nMax; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = int(thumb); break;
    // Returns before the bar is touched, for instance when scrolling ends.
    default: return si.nPos;
    }
    // Line and page steps can leave the range: position 95 with a page of 10 and a maximum of 100
    // gives 105, cut to 100.
    pos = std::clamp(pos, si.nMin, si.nMax);
    ::SetScrollPos(bar, SB_CTL, pos, TRUE);
    return pos;
}

} // namespace qvdialogs
