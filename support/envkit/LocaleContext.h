// Locale contexts: the separators, names and orders with which numbers, dates and formulas are
// read and written. A context is a plain value; nothing here consults the C library's process
// locale, so two contexts of different locales can be used side by side.
#pragma once

#include "platform/win/WinDef.h"

#include <array>
#include <string>

namespace envkit::multilang {

// Order of day, month and year in a short date.
enum class DateOrder : BYTE { MDY = 0, DMY = 1, YMD = 2 };

class CLocaleContext {
public:
    // The invariant context of files and exchanges: "." decimal, "," list and thousands,
    // ";" between array rows, English names, month/day/year order, "$" before the number.
    CLocaleContext();
    virtual ~CLocaleContext();
    CLocaleContext(const CLocaleContext&) = default;
    CLocaleContext& operator=(const CLocaleContext&) = default;

    static const CLocaleContext& Invariant();

    LCID GetLCID() const { return m_lcid; }
    char16_t DecimalSeparator() const { return m_decimal; }
    char16_t ThousandsSeparator() const { return m_thousands; }
    // Between function arguments and the items of an array row.
    char16_t ListSeparator() const { return m_list; }
    // Between the rows of an array constant.
    char16_t ArrayRowSeparator() const { return m_arrayRow; }
    char16_t DateSeparator() const { return m_dateSep; }
    char16_t TimeSeparator() const { return m_timeSep; }
    DateOrder GetDateOrder() const { return m_dateOrder; }
    // True when the short time form uses a 24-hour clock.
    bool Is24Hour() const { return m_24h; }
    const std::u16string& CurrencySymbol() const { return m_currency; }
    // True when the currency symbol stands before the number.
    bool CurrencyBefore() const { return m_currencyBefore; }
    const std::u16string& AmString() const { return m_am; }
    const std::u16string& PmString() const { return m_pm; }
    // month 1..12, weekday 0 (Sunday)..6; out of range gives the empty string.
    const std::u16string& MonthName(int month) const;
    const std::u16string& MonthAbbrev(int month) const;
    const std::u16string& DayName(int weekday) const;
    const std::u16string& DayAbbrev(int weekday) const;

    bool operator==(const CLocaleContext& other) const;

protected:
    LCID m_lcid = 0x0409;
    char16_t m_decimal = u'.';
    char16_t m_thousands = u',';
    char16_t m_list = u',';
    char16_t m_arrayRow = u';';
    char16_t m_dateSep = u'/';
    char16_t m_timeSep = u':';
    DateOrder m_dateOrder = DateOrder::MDY;
    bool m_24h = false;
    bool m_currencyBefore = true;
    std::u16string m_currency = u"$";
    std::u16string m_am = u"AM";
    std::u16string m_pm = u"PM";
    std::array<std::u16string, 12> m_months;
    std::array<std::u16string, 12> m_monthAbbrevs;
    std::array<std::u16string, 7> m_days;
    std::array<std::u16string, 7> m_dayAbbrevs;
};

// The context of a Windows locale id. Its data comes from the system's locale definitions when
// they are installed, else from a small table of the separators and orders of common locales
// (names then stay English). An unknown id gives the invariant data under that id.
class CLegacyLocaleContext : public CLocaleContext {
public:
    explicit CLegacyLocaleContext(LCID lcid);
    ~CLegacyLocaleContext() override;

    // True when the system's locale definitions supplied the data.
    bool FromSystem() const { return m_fromSystem; }

private:
    bool m_fromSystem = false;
};

} // namespace envkit::multilang
