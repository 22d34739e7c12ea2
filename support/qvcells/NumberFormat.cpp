/*
 * Turns number formats into format strings and numbers into text, and keeps the table of currency
 * strings that formats name by index. A format built from attribute bits is first written as a
 * format string and then parsed, so it is shown by the same formatter as a custom one; plain
 * General and full-precision output skip that step. The string table is shared by the whole
 * process, guarded by one mutex, and only grows, which keeps stored indexes valid. A format holds
 * its table index plus one in the same character field that a date format uses for its delimiter.
 */
#include "support/qvcells/NumberFormat.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"
#include "support/qvcells/internal/Decimal.h"
#include "support/qvcells/internal/FormatCode.h"

#include <iterator>
#include <mutex>
#include <vector>

namespace {

// Guards the table below. It is not recursive, so a function that holds it must not call another
// that takes it.
std::mutex g_ltLock;

// The built-in strings open the table in a fixed order: stored formats refer to them by index.
constexpr const char16_t* kBuiltInLTStrings[] = {u"$", u"\u20AC", u"\u00A3", u"\u00A5", u"CHF", u"kr", u"z\u0142"};

// Filled on first use. Callers hold g_ltLock for as long as they use the reference, because an
// append can move the strings.
std::vector<std::u16string>& LTStrings()
{
    static std::vector<std::u16string> table(std::begin(kBuiltInLTStrings), std::end(kBuiltInLTStrings));
    return table;
}

constexpr const char16_t* kEngineKey = u"Software\\Orvanta 5.0\\Cells";
constexpr const char16_t* kDefaultLTValue = u"Default LT Strings";
// A stored list longer than this is taken as damaged.
constexpr DWORD kMaxStoredBytes = 64 * 1024;

// The lines of a text (CR, LF or both end a line), empty ones dropped.
std::vector<std::u16string> Lines(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    size_t start = 0;
    // Runs one step past the end so that a last line without a break is closed too: "a\r\nb" gives
    // "a" at i = 1, nothing at i = 2 and "b" at i = 4.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            continue;
        if (i > start)
            lines.emplace_back(text.substr(start, i - start));
        start = i + 1;
    }
    return lines;
}

std::u16string Joined(const std::vector<std::u16string>& lines)
{
    std::u16string out;
    for (const std::u16string& line : lines) {
        if (!out.empty())
            out.push_back(u'\n');
        out += line;
    }
    return out;
}

// The user's stored list; false when none is stored or the value is not a text of sane size.
bool StoredDefaultLTStrings(std::u16string& text)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kEngineKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    // The first query passes no buffer and only fetches the type and the size in bytes, so both
    // are checked before anything is allocated.
    bool ok = ::RegQueryValueExW(key, kDefaultLTValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              type == REG_SZ && size <= kMaxStoredBytes;
    if (ok) {
        // The size is in bytes and a registry text may lack its terminator; the extra character
        // leaves room for one. Six bytes give four characters.
        std::u16string buffer(size / sizeof(char16_t) + 1, u'\0');
        ok = ::RegQueryValueExW(key, kDefaultLTValue, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) ==
             ERROR_SUCCESS;
        if (ok)
            text = buffer.c_str();
    }
    ::RegCloseKey(key);
    return ok;
}


const cells::LCTX& Locale(const cells::LCTX* locale)
{
    return locale ? *locale : cells::user_LCTX();
}

// A text as a literal of a format string.
std::u16string Quoted(std::u16string_view text)
{
    // A dollar sign stands bare in a format string; other symbols are quoted so that letters such
    // as those of "kr" are not read as format codes.
    if (text == u"$")
        return u"$";
    std::u16string out = u"\"";
    // A quote inside the text would end the literal early, so quotes are left out.
    for (char16_t c : text)
        if (c != u'"')
            out.push_back(c);
    out.push_back(u'"');
    return out;
}

} // namespace

// Compares exactly, case included, and gives the first match.
int GetLTStringIndex(std::u16string_view text)
{
    std::lock_guard<std::mutex> guard(g_ltLock);
    auto& t = LTStrings();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == text)
            return int(i);
    return -1;
}

int DoGetLTStringIndex(std::u16string_view text)
{
    return text.empty() ? -1 : AddLTString(text);
}

int AddLTString(std::u16string_view text)
{
    // The lookup takes and releases the lock itself, so it has to run before the lock is taken
    // here.
    int index = GetLTStringIndex(text);
    if (index >= 0)
        return index;
    std::lock_guard<std::mutex> guard(g_ltLock);
    auto& t = LTStrings();
    // The limit keeps index plus one within the 16-bit character of a format: the last index,
    // 0xFFFD, is stored as 0xFFFE.
    if (t.size() >= 0xFFFE)
        return 0;
    t.emplace_back(text);
    return int(t.size() - 1);
}

// Returns a copy, so the caller's text stays valid when the table grows after the lock is
// released.
std::u16string GetLTString(int index)
{
    std::lock_guard<std::mutex> guard(g_ltLock);
    auto& t = LTStrings();
    return index >= 0 && size_t(index) < t.size() ? t[size_t(index)] : std::u16string();
}

int GetNumberLTStrings()
{
    std::lock_guard<std::mutex> guard(g_ltLock);
    return int(LTStrings().size());
}

std::u16string GetDefaultLTStrings()
{
    std::u16string stored;
    // A stored list without lines still counts as stored and gives an empty text, not the built-in
    // strings.
    if (StoredDefaultLTStrings(stored))
        return Joined(Lines(stored));
    return Joined(std::vector<std::u16string>(std::begin(kBuiltInLTStrings), std::end(kBuiltInLTStrings)));
}

void SetDefaultLTStrings(std::u16string_view text)
{
    // An empty text is stored as an empty list; only ClearDefaultLTStrings brings the built-in
    // strings back.
    const std::u16string joined = Joined(Lines(text));
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kEngineKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    ::RegSetValueExW(key, kDefaultLTValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(joined.c_str()),
                     DWORD((joined.size() + 1) * sizeof(char16_t)));
    ::RegCloseKey(key);
}

void ClearDefaultLTStrings()
{
    HKEY key = nullptr;
    // Opens the key without creating it: when there is no key, there is no value to delete.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kEngineKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    ::RegDeleteValueW(key, kDefaultLTValue);
    ::RegCloseKey(key);
}

void LoadLTStrings()
{
    for (const std::u16string& line : Lines(GetDefaultLTStrings()))
        AddLTString(line);
}

std::u16string GetCurrencyString()
{
    return cells::user_LCTX().CurrencySymbol();
}

std::u16string getLocaleInfo(DWORD type, int)
{
    using envkit::multilang::DateOrder;
    const cells::LCTX& lc = cells::user_LCTX();
    switch (type) {
    case 0x0C: return std::u16string(1, lc.ListSeparator());
    case 0x0E: return std::u16string(1, lc.DecimalSeparator());
    case 0x0F: return std::u16string(1, lc.ThousandsSeparator());
    case 0x14: return lc.CurrencySymbol();
    case 0x1D: return std::u16string(1, lc.DateSeparator());
    case 0x1E: return std::u16string(1, lc.TimeSeparator());
    case 0x1F: {
        // Built from the default date format, so the pattern matches what such a format shows: day
        // first with a dot gives "d.m.yyyy".
        CCNumberFormat f;
        f.SetDefault(NFT_DATE, &lc);
        return f.convertToFormatString(&lc);
    }
    case 0x20:
        switch (lc.GetDateOrder()) {
        case DateOrder::DMY:
            return lc.DateSeparator() == u'.' ? u"dddd, d. mmmm yyyy" : u"dddd, d mmmm yyyy";
        case DateOrder::YMD:
            return u"yyyy mmmm d, dddd";
        default:
            return u"dddd, mmmm d, yyyy";
        }
    default:
        return {};
    }
}

void CCNumberFormat::SetLTString(int index, int mode)
{
    // Clears the character as well as the mask bit, because some readers, such as GetLTStringMode,
    // look at the character alone.
    if (index < 0) {
        m_char = 0;
        clearLTString();
        return;
    }
    // Stored plus one so that 0 can mean no string: index 2 is kept as 3, and GetLTString gives 2
    // again.
    setLTString(char16_t(index + 1));
    setLTStringMode(mode == 1);
}

// Starts from a blank format, so no earlier attribute, mask bit or custom string survives.
// Adjustments to the default must therefore come after this call. A type outside 0 to 8 becomes 0.
void CCNumberFormat::SetDefault(int type, const cells::LCTX* locale)
{
    const cells::LCTX& lc = Locale(locale);
    *this = CCNumberFormat();
    m_type = BYTE(type < 0 || type > 8 ? 0 : type);
    switch (m_type) {
    case NFT_FIXED:
        setPrecision(2);
        setCommas(FALSE);
        break;
    case NFT_CURRENCY:
        setPrecision(2);
        setCommas(TRUE);
        // This can add the locale's symbol to the shared table, so making a default currency
        // format may grow it.
        SetLTString(AddLTString(lc.CurrencySymbol()), lc.CurrencyBefore() ? 1 : 2);
        break;
    case NFT_PERCENT:
        setPrecision(0);
        break;
    case NFT_FRACTION:
        setPrecision(1);
        break;
    case NFT_SCIENTIFIC:
        setPrecision(2);
        break;
    case NFT_TIME:
        setTimeRange(lc.Is24Hour());
        setTimeSeconds(TRUE);
        break;
    case NFT_DATE:
        setMonthType(2);
        setYearType(0);
        setMDOrder(lc.GetDateOrder() == envkit::multilang::DateOrder::DMY);
        // The delimiter goes into the character that otherwise holds the currency index; the mask
        // bit tells which of the two it is.
        setDelimiter(lc.DateSeparator());
        setTime(FALSE);
        setTimeRange(lc.Is24Hour());
        break;
    default:
        break;
    }
}

int CCNumberFormat::DefaultPlaces(int type)
{
    switch (type) {
    case NFT_FIXED:
    case NFT_CURRENCY:
    case NFT_SCIENTIFIC:
        return 2;
    case NFT_FRACTION:
        return 1;
    default:
        return 0;
    }
}

int CCNumberFormat::Places() const
{
    return GetPrecision() == kTypePlaces ? DefaultPlaces(m_type) : GetPrecision();
}

void CCNumberFormat::setCustomFormat(std::u16string_view format)
{
    // An empty string only ends the custom format; the type and the attribute bits stay as they
    // are.
    if (format.empty()) {
        m_bCustom = false;
        m_format = {};
        return;
    }
    // The attribute bits are kept but have no effect on the format string while the custom flag is
    // set.
    m_bCustom = true;
    m_format = cells::CCText(format);
    m_type = BYTE(cells::fmt::Parse(format)->type);
}

std::u16string CCNumberFormat::convertToFormatString(const cells::LCTX* locale) const
{
    if (m_bCustom)
        return m_format.str();
    const cells::LCTX& lc = Locale(locale);
    // The digits part: two places with commas give "#,##0.00", no places without commas give "0"
    // with no point.
    auto number = [&](bool commas) {
        std::u16string s = commas ? u"#,##0" : u"0";
        int p = Places();
        if (p > 0) {
            s.push_back(u'.');
            s.append(size_t(p), u'0');
        }
        return s;
    };
    // Adds a second section for negative numbers when brackets or red are asked for. That section
    // shows the number without its sign, so the minus or the brackets are written out: "0.00" with
    // both becomes "0.00;[Red](0.00)", with red alone "0.00;[Red]-0.00".
    auto withSigns = [&](const std::u16string& pos) {
        if (!GetNegBr() && !GetNegRed())
            return pos;
        std::u16string neg = GetNegBr() ? u"(" + pos + u")" : u"-" + pos;
        return pos + u";" + (GetNegRed() ? u"[Red]" : u"") + neg;
    };
    // A leading symbol touches the number, as in $0.00; a trailing one is set off by a blank.
    auto currencyAround = [&](const std::u16string& body, const std::u16string& symbol, bool before) {
        return before ? Quoted(symbol) + body : body + u" " + Quoted(symbol);
    };
    switch (m_type) {
    case NFT_GENERAL:
        return u"General";
    case NFT_FIXED: {
        // A fixed format shows a currency string only when the mask bit is set too, since the
        // character alone could be a date delimiter.
        std::u16string body = number(GetCommas());
        if (m_char && (m_setMask & M_LTSTRING))
            body = currencyAround(body, ::GetLTString(GetLTString()), GetLTStringMode() == 1);
        return withSigns(body);
    }
    case NFT_CURRENCY: {
        // Without a string of its own, the format takes both the symbol and its side from the
        // locale.
        std::u16string symbol = m_char ? ::GetLTString(GetLTString()) : lc.CurrencySymbol();
        bool before = m_char ? GetLTStringMode() == 1 : lc.CurrencyBefore();
        return withSigns(currencyAround(number(GetCommas()), symbol, before));
    }
    case NFT_PERCENT:
        return withSigns(number(false) + u"%");
    case NFT_FRACTION: {
        int p = Places() ? Places() : 1;
        if (p > 5)
            p = 5;
        std::u16string q(size_t(p), u'?');
        return u"# " + q + u"/" + q;
    }
    case NFT_SCIENTIFIC: {
        std::u16string s = u"0";
        if (const int p = Places()) {
            s.push_back(u'.');
            s.append(size_t(p), u'0');
        }
        return withSigns(s + u"E+00");
    }
    case NFT_TIME: {
        std::u16string s = u"h:mm";
        if (GetTimeSeconds())
            s += u":ss";
        if (!GetTimeRange())
            s += u" AM/PM";
        return s;
    }
    case NFT_DATE: {
        int mt = GetMonthType(), yt = GetYearType();
        std::u16string day = mt == 3 ? u"dd" : u"d";
        std::u16string month = mt == 0 ? u"mmmm" : mt == 1 ? u"mmm" : mt == 3 ? u"mm" : u"m";
        std::u16string year = yt == 0 ? u"yyyy" : yt == 2 ? u"yy" : u"";
        // The character counts as a delimiter only with its mask bit; otherwise it may be a
        // currency index, and the locale's separator is used.
        char16_t delim = (m_setMask & M_DELIMITER) && m_char ? m_char : lc.DateSeparator();
        // Month names are set off by blanks unless the format has its own delimiter, as in "d mmmm
        // yyyy".
        if (mt < 2 && !((m_setMask & M_DELIMITER) && m_char))
            delim = u' ';
        std::u16string d(1, delim);
        // These characters stand for themselves in a format string; any other delimiter gets a
        // backslash so that it is not read as a code.
        if (delim == u'/' || delim == u'-' || delim == u'.' || delim == u' ' || delim == u',')
            ;
        else
            d = u"\\" + d;
        std::u16string s = GetMDOrder() ? day + d + month : month + d + day;
        // Without a year the delimiter is left out as well, so the date does not end in one.
        if (!year.empty())
            s += d + year;
        if (GetTime()) {
            s += u" h:mm";
            if (GetTimeSeconds())
                s += u":ss";
            if (!GetTimeRange())
                s += u" AM/PM";
        }
        return s;
    }
    case NFT_BOOLEAN:
        // The sections are for positive, negative and zero values, so 1 and -1 show TRUE and 0
        // shows FALSE.
        return u"\"TRUE\";\"TRUE\";\"FALSE\"";
    default:
        return u"General";
    }
}

namespace {

void Hand(const cells::fmt::Repeat& found, CCRepeatFill* repeat)
{
    if (!repeat)
        return;
    *repeat = CCRepeatFill{found.at, found.ch, {}};
    for (const cells::fmt::Skip& skip : found.skips)
        repeat->skips.push_back(CCSkipSpace{skip.at, skip.ch});
}

} // namespace

std::u16string CCNumberFormat::PrintNumber(double value, const cells::LCTX* locale, int mode, int* colour,
                                           CCRepeatFill* repeat, bool date1904) const
{
    const cells::LCTX& lc = Locale(locale);
    // Both results are reset before the early returns below, so the caller never reads values left
    // from an earlier call.
    if (colour)
        *colour = -1;
    if (repeat)
        *repeat = CCRepeatFill();
    if (mode == 1)
        return cells::dec::Shortest(value, lc.DecimalSeparator());
    // A custom format can have the General type from its first section and still hold other codes,
    // so it must go through the parser.
    if (!m_bCustom && m_type == NFT_GENERAL)
        return cells::dec::General(value, lc.DecimalSeparator());
    // Passes the same locale to both steps, so the currency and delimiter written into the string
    // agree with the formatting.
    auto code = cells::fmt::Parse(convertToFormatString(&lc));
    cells::fmt::Repeat found;
    std::u16string text = cells::fmt::FormatNumber(*code, value, lc, colour, &found, date1904);
    Hand(found, repeat);
    return text;
}

void CCNumberFormat::Print(cells::CTX& ctx, double value, cells::CCWStream& out, int mode) const
{
    // Takes the locale and the date system from the context; the colour and the repeat position
    // are not reported.
    out << PrintNumber(value, &ctx.GetLCTX(), mode, nullptr, nullptr, ctx.IsDate1904());
}

std::u16string CCNumberFormat::PrintText(std::u16string_view text, const cells::LCTX* locale,
                                         CCRepeatFill* repeat) const
{
    if (repeat)
        *repeat = CCRepeatFill();
    // Only a custom string can have a section for text, so formats made of attribute bits leave
    // the text alone.
    if (!m_bCustom)
        return std::u16string(text);
    cells::fmt::Repeat found;
    std::u16string shown = cells::fmt::FormatText(*cells::fmt::Parse(m_format.view()), text, Locale(locale), &found);
    Hand(found, repeat);
    return shown;
}

bool CCNumberFormat::IsEqual(const CCNumberFormat& o) const
{
    // The mask counts too: two formats that show numbers alike differ when one has an attribute
    // explicitly set and the other does not.
    return m_setMask == o.m_setMask && m_type == o.m_type && m_attr1 == o.m_attr1 && m_attr2 == o.m_attr2 &&
           m_char == o.m_char && m_bCustom == o.m_bCustom && m_format == o.m_format;
}

void CCNumberFormat::FillBuff(BYTE* out) const
{
    out[0] = m_type;
    out[1] = m_attr1;
    out[2] = m_attr2;
    // Writes the low byte first on every machine: 0x20AC becomes AC, then 20. The buffer must hold
    // five bytes.
    out[3] = BYTE(m_char & 0xFF);
    out[4] = BYTE(m_char >> 8);
}

// Restores only the five packed bytes; the set mask, the custom flag and the string keep their
// values.
void CCNumberFormat::ReadBuff(const BYTE* in)
{
    m_type = in[0];
    m_attr1 = in[1];
    m_attr2 = in[2];
    m_char = char16_t(in[3] | (in[4] << 8));
}

void CCNumberFormat::Write(CArchive& ar) const
{
    // The order is the stored layout and must match Read; the string follows only when the flag is
    // 1.
    BYTE packed[5];
    FillBuff(packed);
    ar.Write(packed, 5);
    ar << m_setMask;
    ar << BYTE(m_bCustom ? 1 : 0);
    if (m_bCustom)
        ar << CString(m_format.c_str());
}

void CCNumberFormat::Read(CArchive& ar)
{
    BYTE packed[5];
    ar.EnsureRead(packed, 5);
    // Reads into a local format, so an exception from the archive or the check below leaves this
    // object unchanged.
    CCNumberFormat f;
    f.ReadBuff(packed);
    BYTE custom = 0;
    ar >> f.m_setMask >> custom;
    // Rejects a flag other than 0 or 1 and a type past the last one before either is used.
    if (custom > 1 || packed[0] > NFT_BOOLEAN)
        AfxThrowArchiveException(CArchiveException::badIndex);
    if (custom) {
        CString s;
        ar >> s;
        f.m_bCustom = true;
        // Sets the string directly instead of through setCustomFormat, so nothing is parsed here
        // and the stored type is kept.
        f.m_format = cells::CCText(std::u16string_view(s.GetString(), size_t(s.GetLength())));
    }
    *this = f;
}

CCNumberFormat getBuiltInNumberFormat(int number)
{
    CCNumberFormat f;
    // The invariant locale makes a number give the same format for every user.
    const cells::LCTX& inv = cells::invariant_LCTX;
    switch (number) {
    // SetDefault has to come first in these cases because it resets the whole format; the setters
    // after it then change single attributes.
    case 1: f.SetDefault(NFT_FIXED, &inv), f.setPrecision(0); break;
    case 2: f.SetDefault(NFT_FIXED, &inv); break;
    case 3: f.SetDefault(NFT_FIXED, &inv), f.setPrecision(0), f.setCommas(TRUE); break;
    case 4: f.SetDefault(NFT_FIXED, &inv), f.setCommas(TRUE); break;
    case 9: f.SetDefault(NFT_PERCENT, &inv); break;
    case 10: f.SetDefault(NFT_PERCENT, &inv), f.setPrecision(2); break;
    case 11: f.SetDefault(NFT_SCIENTIFIC, &inv); break;
    case 12: f.SetDefault(NFT_FRACTION, &inv); break;
    case 13: f.SetDefault(NFT_FRACTION, &inv), f.setPrecision(2); break;
    case 14: f.SetDefault(NFT_DATE, &inv); break;
    case 15: f.setCustomFormat(u"d-mmm-yy"); break;
    case 16: f.setCustomFormat(u"d-mmm"); break;
    case 17: f.setCustomFormat(u"mmm-yy"); break;
    // The clock is set explicitly in the time cases, so the locale's choice does not matter: 18
    // gives "h:mm AM/PM" and 20 gives "h:mm".
    case 18: f.SetDefault(NFT_TIME, &inv), f.setTimeSeconds(FALSE), f.setTimeRange(FALSE); break;
    case 19: f.SetDefault(NFT_TIME, &inv), f.setTimeRange(FALSE); break;
    case 20: f.SetDefault(NFT_TIME, &inv), f.setTimeSeconds(FALSE), f.setTimeRange(TRUE); break;
    case 21: f.SetDefault(NFT_TIME, &inv), f.setTimeRange(TRUE); break;
    case 22: f.SetDefault(NFT_DATE, &inv), f.setTime(TRUE), f.setTimeRange(TRUE), f.setTimeSeconds(FALSE); break;
    default: break;
    }
    return f;
}
