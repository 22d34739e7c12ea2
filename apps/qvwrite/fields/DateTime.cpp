/*
 * Formats the current time as the text of a date field, and derives the format from stored styles,
 * a Word picture or a string of locale switches. FormatText has two modes: with m_nLCID at -1 it
 * expands the tokens of m_strPicture itself, otherwise it passes the date and time formats to the
 * system's formatters. Update puts the result into the fixed buffer that GetText returns.
 * BuildPicture, ParseFormatCode and the loaders change only the settings, so the old text stands
 * until Update runs.
 */
#include "apps/qvwrite/fields/DateTime.h"

#include "platform/mfc/Archive.h"
#include "platform/win/DateFormat.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Indexed by the stored m_nDateStyle, so a reordered table would change the look of saved fields.
// The same holds for the time patterns.
constexpr std::u16string_view kDatePatterns[] = {
    u"MM/DD/SY",  u"MM/DD/LY",  u"DD/MM/SY",  u"DD/MM/LY",  u"SY/MM/DD", u"LY/MM/DD", u"DD-SM-SY",
    u"SD SM, LY", u"SM SD, LY", u"LM SD, LY", u"SD LM, LY", u"MM/LY",    u"SM'SY",    u"LM, LY",
};
constexpr std::u16string_view kTimePatterns[] = {u"hh:mm t", u"hh:mm:ss t", u"HH:mm", u"HH:mm:ss"};

// The program's tokens and, at the same index, the Word tokens they translate from.
enum Token { D, DD, M, MM, SW, SD, SM, SY, LW, LM, LY, h, hh, H, HH, m, mm, s, ss, t, T, TokenCount };
constexpr std::u16string_view kTokens[TokenCount] = {
    u"D", u"DD", u"M", u"MM", u"SW", u"SD", u"SM", u"SY", u"LW", u"LM", u"LY",
    u"h", u"hh", u"H", u"HH", u"m", u"mm", u"s", u"ss", u"t", u"T",
};
constexpr std::u16string_view kWordTokens[TokenCount] = {
    u"d", u"dd", u"M", u"MM", u"ddd", u"d", u"MMM", u"yy", u"dddd", u"MMMM", u"yyyy",
    u"h", u"hh", u"H", u"HH", u"m", u"mm", u"s", u"ss", u"am/pm", u"AM/PM",
};

LONGLONG g_fixedNow = -1;

// Only ASCII letters and digits form words: "hh:mm" splits into "hh", ":" and "mm".
bool IsWordChar(char16_t c) { return (c < 128 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) || (c >= '0' && c <= '9'); }

int TokenIndex(const std::u16string_view (&table)[TokenCount], std::u16string_view run)
{
    // Word's table lists "d" twice; the first index wins.
    for (int i = 0; i < TokenCount; ++i)
        if (table[i] == run)
            return i;
    return -1;
}

// The token must be longer than the prefix; a complete token does not count as its own beginning.
bool SomeTokenBeginsWith(const std::u16string_view (&table)[TokenCount], std::u16string_view prefix)
{
    for (const auto& tok : table)
        if (tok.size() > prefix.size() && tok.substr(0, prefix.size()) == prefix)
            return true;
    return false;
}

// The text is a view into the string given to Tokenize, which must outlive the pieces.
struct Piece {
    int token; // -1: literal text
    std::u16string_view text;
};

// Runs of letters and digits and runs of other characters; a run that is no token but begins
// one together with what follows ("am" + "/pm") is extended while some token still begins so.
std::vector<Piece> Tokenize(const std::u16string_view (&table)[TokenCount], std::u16string_view text)
{
    std::vector<Piece> out;
    size_t i = 0;
    while (i < text.size()) {
        const bool word = IsWordChar(text[i]);
        size_t j = i + 1;
        while (j < text.size() && IsWordChar(text[j]) == word)
            ++j;
        const std::u16string_view run = text.substr(i, j - i);
        int token = TokenIndex(table, run);
        // For "am/pm" the run is "am", which is no token but begins one. k moves on over "am/" and
        // "am/p" and stops at the full "am/pm", which the table then finds.
        if (token < 0 && SomeTokenBeginsWith(table, run)) {
            size_t k = j;
            while (k < text.size() && SomeTokenBeginsWith(table, text.substr(i, k - i)))
                ++k;
            const int extended = TokenIndex(table, text.substr(i, k - i));
            if (extended >= 0) {
                out.push_back({extended, text.substr(i, k - i)});
                i = k;
                continue;
            }
        }
        // A run is matched as a whole, so "DDMM" stays literal text. After a failed extension only
        // the run is consumed, and what follows it is split afresh.
        out.push_back({token, run});
        i = j;
    }
    return out;
}

std::vector<std::u16string> NameList(UINT id)
{
    CString s;
    s.LoadString(id);
    // The added comma lets the loop pick up the last name too. Even an empty string yields one
    // empty name, so the list is never empty and FormatText loads it once per call.
    s += u',';
    std::vector<std::u16string> names;
    int start = 0;
    for (int comma = s.Find(u','); comma >= 0; comma = s.Find(u',', start)) {
        names.emplace_back(s.View().substr(size_t(start), size_t(comma - start)));
        start = comma + 1;
    }
    return names;
}

std::u16string Name(const std::vector<std::u16string>& names, int index)
{
    return index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : std::u16string();
}

// The padding goes in before the sign: 5 becomes "05" and -5 becomes "-05".
std::u16string Number(int value, bool twoDigits)
{
    std::string n = std::to_string(value < 0 ? -value : value);
    if (twoDigits && n.size() < 2)
        n.insert(0, 1, '0');
    if (value < 0)
        n.insert(0, 1, '-');
    return std::u16string(n.begin(), n.end());
}

bool LocalNow(LONGLONG now, struct tm& out)
{
    const time_t t = time_t(now);
    return ::localtime_r(&t, &out) != nullptr;
}

// Longer text is cut at MaxText characters, which leaves room for the closing zero.
void CopyText(char16_t (&target)[GDateTime::MaxText + 1], const CString& text)
{
    const int n = std::min(text.GetLength(), GDateTime::MaxText);
    std::copy_n(text.GetString(), n, target);
    target[n] = 0;
}

} // namespace

void GDateTime::SetClockForTesting(LONGLONG now) { g_fixedNow = now; }

// Zero is a valid fixed time; a negative value brings the real clock back.
LONGLONG GDateTime::Now() { return g_fixedNow >= 0 ? g_fixedNow : LONGLONG(::time(nullptr)); }

GDateTime::GDateTime(int pos, CTextBody* body) : GField(body, pos)
{
    m_nKind = DateTime;
    CString first;
    first.LoadString(14961);
    const int lf = first.Find(u'\n');
    m_strPicture = lf >= 0 ? first.Left(lf) : first;
    CopyText(m_szText, FormatText());
}

GDateTime::GDateTime(const GDateTime& source)
    : GField(source), m_strPicture(source.m_strPicture), m_strSwitches(source.m_strSwitches),
      m_nLCID(source.m_nLCID), m_nCalendar(source.m_nCalendar), m_strDateFormat(source.m_strDateFormat),
      m_strTimeFormat(source.m_strTimeFormat), m_bDateFirst(source.m_bDateFirst), m_nWeekday(source.m_nWeekday),
      m_nDateStyle(source.m_nDateStyle), m_bDate(source.m_bDate), m_nTimeStyle(source.m_nTimeStyle),
      m_bTime(source.m_bTime), m_tTime(source.m_tTime)
{
    // The text is formatted anew, not copied, so the copy shows the time at which it was made. The
    // settings above must be in place first.
    CopyText(m_szText, FormatText());
}

GDateTime::~GDateTime() = default;

void GDateTime::BuildPicture()
{
    std::u16string p;
    if (m_nWeekday != 0)
        p += m_nWeekday == 1 ? u"LW, " : u"SW, ";
    // A style outside the table falls back to pattern 0. Weekday 1, date style 9 and time style 2
    // together give "LW, LM SD, LY, HH:mm".
    if (m_bDate)
        p += kDatePatterns[m_nDateStyle >= 0 && m_nDateStyle < 14 ? m_nDateStyle : 0];
    if (m_bTime) {
        if (m_bDate)
            p += u", ";
        p += kTimePatterns[m_nTimeStyle >= 0 && m_nTimeStyle < 4 ? m_nTimeStyle : 0];
    }
    m_strPicture = CString(std::u16string_view(p));
}

void GDateTime::ParseFormatCode(const CString& switches)
{
    m_strSwitches = switches;
    const std::u16string_view text = switches.View();
    // The value of a key: from behind it to the next '#', npos when the key is absent.
    auto value = [&](std::u16string_view key, size_t& at) -> std::u16string {
        // In "#lcid1033#dfdd.MM#tfHH:mm" the values are "1033", "dd.MM" and "HH:mm". A value ends
        // at the next '#', so a format cannot contain one.
        at = text.find(key);
        if (at == std::u16string_view::npos)
            return {};
        const size_t from = at + key.size();
        const size_t to = text.find(u'#', from);
        return std::u16string(text.substr(from, to == std::u16string_view::npos ? to : to - from));
    };
    size_t lcidAt = 0, calAt = 0, dfAt = 0, tfAt = 0;
    const std::u16string lcid = value(u"#lcid", lcidAt);
    if (lcidAt != std::u16string_view::npos)
        m_nLCID = _wtoi(lcid.c_str());
    const std::u16string cal = value(u"#calid", calAt);
    if (calAt != std::u16string_view::npos)
        m_nCalendar = _wtoi(cal.c_str());
    // An absent format key empties the format, whereas an absent language or calendar key above
    // keeps the earlier value.
    m_strDateFormat = CString(std::u16string_view(value(u"#df", dfAt)));
    m_strTimeFormat = CString(std::u16string_view(value(u"#tf", tfAt)));
    // The order of the two keys decides which half is shown first; a time key without a date key
    // gives 0.
    m_bDateFirst = (tfAt == std::u16string_view::npos || (dfAt != std::u16string_view::npos && dfAt < tfAt)) ? 1 : 0;
}

void GDateTime::SetWordPicture(const CString& code)
{
    CString c = code;
    c.Trim();
    if (c.IsEmpty())
        return;
    // Code without the switch is taken as the picture itself. From DATE \@ "d MMMM yyyy" the
    // quoted part remains, loses its quotes below and is translated to "D LM LY".
    const int at = c.Find(u"\\@");
    if (at >= 0) {
        c = c.Mid(at + 2);
        c.TrimLeft();
    }
    if (!c.IsEmpty() && c[c.GetLength() - 1] == u'"')
        c.Truncate(c.GetLength() - 1);
    // Emptiness is tested again because a lone quote has just been removed as the closing one.
    if (!c.IsEmpty() && c[0] == u'"')
        c = c.Mid(1);
    c.Trim();
    std::u16string picture;
    for (const Piece& p : Tokenize(kWordTokens, c.View()))
        picture += p.token >= 0 ? kTokens[p.token] : p.text;
    m_strPicture = CString(std::u16string_view(picture));
    Update();
}

CString GDateTime::GetLocaleFormat() const
{
    return m_bDateFirst ? m_strDateFormat + m_strTimeFormat : m_strTimeFormat + m_strDateFormat;
}

CString GDateTime::FormatText()
{
    if (m_nLCID != -1) {
        struct tm local {};
        SYSTEMTIME st{};
        if (LocalNow(Now(), local)) {
            // The C library counts years from 1900 and months from 0; SYSTEMTIME wants the full
            // year and months from 1.
            st.wYear = WORD(local.tm_year + 1900);
            st.wMonth = WORD(local.tm_mon + 1);
            st.wDay = WORD(local.tm_mday);
            st.wDayOfWeek = WORD(local.tm_wday);
            st.wHour = WORD(local.tm_hour);
            st.wMinute = WORD(local.tm_min);
            st.wSecond = WORD(local.tm_sec);
        }
        char16_t date[100] = {}, time[100] = {};
        if (!m_strDateFormat.IsEmpty()) {
            // This is the one place where the calendar affects the text; with any other pair of
            // values it changes nothing.
            const DWORD flags = (m_nLCID == 1041 && m_nCalendar == 3) ? DATE_USE_ALT_CALENDAR : 0;
            // A format that fails or does not fit the 100 characters leaves its half empty, and
            // the other half is still shown.
            if (!GetDateFormatW(LCID(m_nLCID), flags, &st, m_strDateFormat, date, 100))
                date[0] = 0;
        }
        if (!m_strTimeFormat.IsEmpty() && !GetTimeFormatW(LCID(m_nLCID), 0, &st, m_strTimeFormat, time, 100))
            time[0] = 0;
        // Nothing is put between the halves, so a separator has to be part of one of the formats.
        return m_bDateFirst ? CString(date) + time : CString(time) + date;
    }

    // Only the picture mode notes the time it formatted; the locale mode above leaves m_tTime as
    // it was.
    m_tTime = Now();
    struct tm local {};
    const bool known = LocalNow(m_tTime, local);
    // Gives 0 at both midnight and noon, which the h and hh tokens show as 12; 13 becomes 1.
    const int hour12 = local.tm_hour >= 12 ? local.tm_hour - 12 : local.tm_hour;
    std::vector<std::u16string> longDays, shortDays, months;
    std::u16string out;
    for (const Piece& p : Tokenize(kTokens, m_strPicture.View())) {
        if (p.token < 0) {
            out += p.text;
            continue;
        }
        // Without a local time the numbers are unknown and left out; names need none.
        auto num = [&](int v, bool two) {
            if (known)
                out += Number(v, two);
        };
        switch (p.token) {
        case D: case SD: num(local.tm_mday, false); break;
        case DD: num(local.tm_mday, true); break;
        case M: num(local.tm_mon + 1, false); break;
        case MM: num(local.tm_mon + 1, true); break;
        case SY: num((local.tm_year + 1900) % 100, true); break;
        case LY: num(local.tm_year + 1900, false); break;
        case h: num(hour12 == 0 ? 12 : hour12, false); break;
        case hh: num(hour12 == 0 ? 12 : hour12, true); break;
        case H: num(local.tm_hour, false); break;
        case HH: num(local.tm_hour, true); break;
        case m: num(local.tm_min, false); break;
        case mm: num(local.tm_min, true); break;
        case s: num(local.tm_sec, false); break;
        case ss: num(local.tm_sec, true); break;
        case t: out += local.tm_hour >= 12 ? u"pm" : u"am"; break;
        case T: out += local.tm_hour >= 12 ? u"PM" : u"AM"; break;
        case SW:
        case LW: {
            auto& names = p.token == SW ? shortDays : longDays;
            if (names.empty())
                names = NameList(p.token == SW ? 14968 : 14702);
            out += Name(names, local.tm_wday);
            break;
        }
        case SM:
        case LM:
            if (months.empty())
                months = NameList(14791);
            // The short month is the first three characters of the full name, so one list serves
            // both tokens.
            out += p.token == LM ? Name(months, local.tm_mon) : Name(months, local.tm_mon).substr(0, 3);
            break;
        default: break;
        }
    }
    return CString(std::u16string_view(out));
}

void GDateTime::Update() { CopyText(m_szText, FormatText()); }

const char16_t* GDateTime::GetText(int) { return m_szText; }

GField* GDateTime::Clone() { return new GDateTime(*this); }
GField* GDateTime::Duplicate() const { return new GDateTime(*this); }

void GDateTime::LoadRecord(CArchive& ar, BOOL old)
{
    GField::Load(ar);
    if (old) {
        // The old record has only 32 bits for the time, the current one 64.
        int low = 0;
        ar >> low;
        m_tTime = low;
    } else {
        ar >> m_tTime;
    }
    BYTE pad = 0;
    // The pad bytes after the two flags carry nothing but must be read, or the following values
    // would come from the wrong place.
    ar >> m_nWeekday >> m_nDateStyle >> m_bDate >> pad >> m_nTimeStyle >> m_bTime >> pad;
    // The record holds style numbers and not the picture, so the picture is put together again
    // here.
    BuildPicture();
}

void GDateTime::StoreRecord(CArchive& ar, BOOL old)
{
    GField::Store(ar);
    if (old)
        ar << int(m_tTime & 0xFFFFFFFF);
    else
        ar << m_tTime;
    // The zero bytes fill the places that LoadRecord reads into pad.
    ar << m_nWeekday << m_nDateStyle << m_bDate << BYTE(0) << m_nTimeStyle << m_bTime << BYTE(0);
}

void GDateTime::Load(CArchive& ar) { LoadRecord(ar, FALSE); }
void GDateTime::Store(CArchive& ar) { StoreRecord(ar, FALSE); }
void GDateTime::LoadOld(CArchive& ar) { LoadRecord(ar, TRUE); }
void GDateTime::StoreOld(CArchive& ar) { StoreRecord(ar, TRUE); }
