// CCNumberFormat: how a number is shown. Either a type with attribute bits (decimals,
// separators, negative style, currency string, date and time parts) or a custom format string
// with sections, colours and conditions.
#pragma once

#include "support/qvcells/CTX.h"
#include "support/qvcells/Text.h"
#include "support/qvcells/Types.h"

#include <string>
#include <string_view>
#include <vector>

// A custom format's skip code ("_x") in the text it gave: the blank at `at` is to be as wide
// as the character ch.
struct CCSkipSpace {
    int at = 0;
    char16_t ch = 0;
};

// Where a custom format's repeat code ("*x") stands in the text it gave: x is to be repeated
// there to fill the cell's width; at is -1 when the format has none. skips: its skip codes.
struct CCRepeatFill {
    int at = -1;
    char16_t ch = 0;
    std::vector<CCSkipSpace> skips;
};

class CCNumberFormat {
public:
    // Set-mask bits of the attributes (the type always counts as set).
    enum : WORD {
        M_PRECISION = 0x2,
        M_COMMAS = 0x4,
        M_NEGBR = 0x8,
        M_NEGRED = 0x10,
        M_LTSTRINGMODE = 0x20,
        M_LTSTRING = 0x40,
        M_TIMERANGE = 0x80,
        M_SECONDS = 0x100,
        M_TIME = 0x200,
        M_DELIMITER = 0x400,
        M_MONTHTYPE = 0x800,
        M_YEARTYPE = 0x1000,
        M_MDORDER = 0x2000,
    };
    // Month types: 0 full name, 1 abbreviated name, 2 number, 3 number of two digits (then the
    // day has two digits too). Year types: 0 four digits, 1 none, 2 two digits, 3 none.
    // Time range 1 is the 24-hour clock, 0 the 12-hour one. Month-day order 1 puts the day
    // first. The string mode bit puts the currency string before the number, clear after it.

    CCNumberFormat() = default;

    // ---- lower-case accessors: field value, setter (field and mask bit), mask test, clear ----
    BYTE getType() const { return m_type; }
    void setType(BYTE type) { m_type = type; }
    bool isType() const { return true; }
    BYTE getPrecision() const { return m_attr1 & 0x0F; }
    void setPrecision(BYTE p) { m_attr1 = BYTE((m_attr1 & ~0x0F) | (p > 15 ? 15 : p)), m_setMask |= M_PRECISION; }
    bool isPrecision() const { return m_setMask & M_PRECISION; }
    void clearPrecision() { m_setMask &= WORD(~M_PRECISION); }
    BYTE getCommas() const { return (m_attr1 >> 4) & 1; }
    void setCommas(BOOL on) { SetBit1(0x10, on), m_setMask |= M_COMMAS; }
    bool isCommas() const { return m_setMask & M_COMMAS; }
    void clearCommas() { m_setMask &= WORD(~M_COMMAS); }
    BYTE getNegBr() const { return (m_attr1 >> 5) & 1; }
    void setNegBr(BOOL on) { SetBit1(0x20, on), m_setMask |= M_NEGBR; }
    bool isNegBr() const { return m_setMask & M_NEGBR; }
    void clearNegBr() { m_setMask &= WORD(~M_NEGBR); }
    BYTE getNegRed() const { return (m_attr1 >> 6) & 1; }
    void setNegRed(BOOL on) { SetBit1(0x40, on), m_setMask |= M_NEGRED; }
    bool isNegRed() const { return m_setMask & M_NEGRED; }
    void clearNegRed() { m_setMask &= WORD(~M_NEGRED); }
    BYTE getLTStringMode() const { return (m_attr1 >> 7) & 1; }
    void setLTStringMode(BOOL on) { SetBit1(0x80, on), m_setMask |= M_LTSTRINGMODE; }
    bool isLTStringMode() const { return m_setMask & M_LTSTRINGMODE; }
    void clearLTStringMode() { m_setMask &= WORD(~M_LTSTRINGMODE); }
    char16_t getLTString() const { return m_char; }
    void setLTString(char16_t c) { m_char = c, m_setMask |= M_LTSTRING; }
    bool isLTString() const { return m_setMask & M_LTSTRING; }
    void clearLTString() { m_setMask &= WORD(~M_LTSTRING); }
    char16_t getDelimiter() const { return m_char; }
    void setDelimiter(char16_t c) { m_char = c, m_setMask |= M_DELIMITER; }
    bool isDelimiter() const { return m_setMask & M_DELIMITER; }
    void clearDelimiter() { m_setMask &= WORD(~M_DELIMITER); }
    BYTE getTimeRange() const { return m_attr2 & 1; }
    void setTimeRange(BOOL on) { SetBit2(0x01, on), m_setMask |= M_TIMERANGE; }
    bool isTimeRange() const { return m_setMask & M_TIMERANGE; }
    void clearTimeRange() { m_setMask &= WORD(~M_TIMERANGE); }
    BYTE getTimeSeconds() const { return (m_attr2 >> 1) & 1; }
    void setTimeSeconds(BOOL on) { SetBit2(0x02, on), m_setMask |= M_SECONDS; }
    bool isTimeSeconds() const { return m_setMask & M_SECONDS; }
    void clearTimeSeconds() { m_setMask &= WORD(~M_SECONDS); }
    BYTE getTime() const { return (m_attr2 >> 2) & 1; }
    void setTime(BOOL on) { SetBit2(0x04, on), m_setMask |= M_TIME; }
    bool isTime() const { return m_setMask & M_TIME; }
    void clearTime() { m_setMask &= WORD(~M_TIME); }
    BYTE getMonthType() const { return (m_attr2 >> 3) & 3; }
    void setMonthType(BYTE t) { m_attr2 = BYTE((m_attr2 & ~0x18) | ((t & 3) << 3)), m_setMask |= M_MONTHTYPE; }
    bool isMonthType() const { return m_setMask & M_MONTHTYPE; }
    void clearMonthType() { m_setMask &= WORD(~M_MONTHTYPE); }
    BYTE getYearType() const { return (m_attr2 >> 5) & 3; }
    void setYearType(BYTE t) { m_attr2 = BYTE((m_attr2 & ~0x60) | ((t & 3) << 5)), m_setMask |= M_YEARTYPE; }
    bool isYearType() const { return m_setMask & M_YEARTYPE; }
    void clearYearType() { m_setMask &= WORD(~M_YEARTYPE); }
    BYTE getMDOrder() const { return (m_attr2 >> 7) & 1; }
    void setMDOrder(BOOL on) { SetBit2(0x80, on), m_setMask |= M_MDORDER; }
    bool isMDOrder() const { return m_setMask & M_MDORDER; }
    void clearMDOrder() { m_setMask &= WORD(~M_MDORDER); }

    WORD getSetMask() const { return m_setMask; }
    void setSetMask(WORD mask) { m_setMask = mask; }
    WORD getCommonSetMask(const CCNumberFormat& other) const { return WORD(m_setMask & other.m_setMask); }
    BYTE getAttr1() const { return m_attr1; }
    BYTE getAttr2() const { return m_attr2; }

    // ---- upper-case readers: the raw bits ----
    BYTE GetType() const { return m_type; }
    BYTE GetPrecision() const { return m_attr1 & 0x0F; }
    BYTE GetCommas() const { return m_attr1 & 0x10; }
    BYTE GetNegBr() const { return m_attr1 & 0x20; }
    BYTE GetNegRed() const { return m_attr1 & 0x40; }
    BYTE GetTimeRange() const { return m_attr2 & 0x01; }
    BYTE GetTimeSeconds() const { return m_attr2 & 0x02; }
    BYTE GetTime() const { return m_attr2 & 0x04; }
    BYTE GetMonthType() const { return (m_attr2 >> 3) & 3; }
    BYTE GetYearType() const { return (m_attr2 >> 5) & 3; }
    BYTE GetMDOrder() const { return (m_attr2 >> 7) & 1; }
    // 0 without a currency string, 1 when it stands before the number, 2 after.
    int GetLTStringMode() const { return m_char == 0 ? 0 : ((m_attr1 & 0x80) ? 1 : 2); }
    // The index of the currency string in the engine's table (the character minus one).
    int GetLTString() const { return int(m_char) - 1; }
    int IsLTString() const { return m_type == 1 && m_char != 0 ? 1 : 0; }

    // Precision code 15 stands for the type's own places (a percent's none, a currency's two),
    // not for fifteen decimals.
    static constexpr BYTE kTypePlaces = 15;
    // The places the type's default format has (0 for types without decimals).
    static int DefaultPlaces(int type);
    // The decimals the number shows: the precision, or the type's own for code 15.
    int Places() const;

    // ---- upper-case setters of the callers ----
    void SetType(BYTE type) { m_type = type, m_bCustom = false, m_format = {}; }
    void SetPrecision(int p) { setPrecision(BYTE(p < 0 ? 0 : p)); }
    void SetCommas(BOOL on) { setCommas(on); }
    void SetNegRed(BOOL on) { setNegRed(on); }
    void SetNegBr(BOOL on) { setNegBr(on); }
    void SetTimeRange(BOOL on24) { setTimeRange(on24); }
    void SetTimeSeconds(BOOL on) { setTimeSeconds(on); }
    void SetTime(BOOL on) { setTime(on); }
    void SetMonthType(int t) { setMonthType(BYTE(t)); }
    void SetYearType(int t) { setYearType(BYTE(t)); }
    void SetMDOrder(BOOL dayFirst) { setMDOrder(dayFirst); }
    void SetDelimiter(char16_t c) { setDelimiter(c); }
    // A currency string of the engine's table (index from GetLTStringIndex or AddLTString),
    // mode 1 before the number, 2 after; a negative index removes it.
    void SetLTString(int index, int mode);
    // The default format of a type in a locale (a null locale: the user's).
    void SetDefault(int type, const cells::LCTX* locale = nullptr);
    // A custom format string; the type becomes what its first section shows.
    void setCustomFormat(std::u16string_view format);
    bool isCustomFormat() const { return m_bCustom; }
    const cells::CCText& getFormatString() const { return m_format; }

    // The format as a format string (its own string for a custom format), in invariant codes
    // ("." decimal, "," thousands) with the locale's currency and date delimiter.
    std::u16string convertToFormatString(const cells::LCTX* locale = nullptr) const;

    // The number as this format shows it in the locale (mode 0), or the number alone in full
    // precision with the locale's decimal separator (mode 1). A custom format's colour, when
    // it gives one, goes to *colour (0 black, 1 blue, 2 cyan, 3 green, 4 magenta, 5 red,
    // 6 white, 7 yellow, 100 + N for [ColorN]; -1 none). A repeat code's character is left
    // out of the text and a skip code is one blank; *repeat, when given, says where they stand.
    // date1904: a date format reads the serial in the 1904 date system.
    std::u16string PrintNumber(double value, const cells::LCTX* locale = nullptr, int mode = 0,
                               int* colour = nullptr, CCRepeatFill* repeat = nullptr, bool date1904 = false) const;
    void Print(cells::CTX& ctx, double value, cells::CCWStream& out, int mode = 0) const;
    // Text through the text section of a custom format ("@" codes); else the text unchanged.
    std::u16string PrintText(std::u16string_view text, const cells::LCTX* locale = nullptr,
                             CCRepeatFill* repeat = nullptr) const;

    // Whole equality: type, bits, mask, character and string.
    bool IsEqual(const CCNumberFormat& other) const;
    bool operator==(const CCNumberFormat& other) const { return IsEqual(other); }

    // The packed 5-byte form: type, attribute byte 1, attribute byte 2, character (LE u16).
    void FillBuff(BYTE* out) const;
    void ReadBuff(const BYTE* in);

    // The archive form: packed form, set mask, custom flag and string.
    void Write(CArchive& ar) const;
    void Read(CArchive& ar);

private:
    void SetBit1(BYTE bit, BOOL on) { m_attr1 = on ? BYTE(m_attr1 | bit) : BYTE(m_attr1 & ~bit); }
    void SetBit2(BYTE bit, BOOL on) { m_attr2 = on ? BYTE(m_attr2 | bit) : BYTE(m_attr2 & ~bit); }

    // The scalars fill one word before the text (every cell value holds a format).
    WORD m_setMask = 0;
    char16_t m_char = 0;
    BYTE m_type = 0;
    BYTE m_attr1 = 0;
    BYTE m_attr2 = 0;
    bool m_bCustom = false;
    cells::CCText m_format;
};

// ---- currency strings (the engine's table of leading or trailing strings) ----
// The index of a string, -1 when absent.
int GetLTStringIndex(std::u16string_view text);
// Adds a string (or finds it) and answers its index.
int AddLTString(std::u16string_view text);
// The index of a string, added when absent; -1 for the empty string (no currency string).
int DoGetLTStringIndex(std::u16string_view text);
// The string at an index, empty for a bad one.
std::u16string GetLTString(int index);
// All strings of the table in order.
int GetNumberLTStrings();
// The strings the engine offers by default, one a line (line feeds): the user's stored list,
// or the built-in currency strings when none is stored.
std::u16string GetDefaultLTStrings();
// Stores the user's list (lines separated by line feeds; empty lines are dropped). The table
// takes it in on the next LoadLTStrings.
void SetDefaultLTStrings(std::u16string_view text);
// Forgets the user's list: the built-in strings are the defaults again.
void ClearDefaultLTStrings();
// Adds each default string missing from the table; strings already there keep their index,
// since formats refer to them by it.
void LoadLTStrings();
// The user locale's currency symbol.
std::u16string GetCurrencyString();
// A piece of the user locale's information by its Windows type, as the engine writes it:
// 0x1F the short and 0x20 the long date pattern as format codes, 0x0C the list, 0x0E the
// decimal and 0x0F the thousands separator, 0x14 the currency symbol, 0x1D the date and 0x1E
// the time separator. Every form answers the same; other types answer "".
std::u16string getLocaleInfo(DWORD type, int form = 1);
// A built-in format by a number: 0 General, 1 "0", 2 "0.00", 3 "#,##0", 4 "#,##0.00", 9 "0%",
// 10 "0.00%", 11 "0.00E+00", 12 "# ?/?", 14 the short date, 18..21 times, 22 date and time.
// An unknown number gives General.
CCNumberFormat getBuiltInNumberFormat(int number);
