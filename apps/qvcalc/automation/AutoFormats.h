// The format objects of a Range: Font, NumberFormat, Borders and Border. They keep no format of
// their own: a read takes the range's merged format, a write hands the range a record carrying
// only the changed attribute.
#pragma once

#include "apps/qvcalc/automation/AutoObject.h"

namespace calcauto {

class CSAutoRange;

// Border line styles: 0-15 keep their raw meaning (bit 3 the double line); the named negative
// styles map by meaning; anything else is refused (false).
bool LineStyleToRaw(LONG style, int& raw);

class CSAutoFont final : public CSAutoObject<IQVSFont> {
public:
    explicit CSAutoFont(CSAutoRange* range);

    STDMETHODIMP get_Bold(LONG* pVal) override;
    STDMETHODIMP put_Bold(LONG newVal) override;
    STDMETHODIMP get_Italic(LONG* pVal) override;
    STDMETHODIMP put_Italic(LONG newVal) override;
    STDMETHODIMP get_Underline(LONG* pVal) override;
    STDMETHODIMP put_Underline(LONG newVal) override;
    STDMETHODIMP get_Strikeout(LONG* pVal) override;
    STDMETHODIMP put_Strikeout(LONG newVal) override;
    STDMETHODIMP get_Size(LONG* pVal) override;
    // Sizes outside 1 to 255 are refused with E_INVALIDARG (and a beep), never cut.
    STDMETHODIMP put_Size(LONG newVal) override;
    STDMETHODIMP get_Name(BSTR* pVal) override;
    // A face not in the application's font list (any letter case finds one): S_FALSE.
    STDMETHODIMP put_Name(BSTR newVal) override;
    STDMETHODIMP get_Color(LONG* pVal) override;
    STDMETHODIMP put_Color(LONG newVal) override;

protected:
    ~CSAutoFont() override;

private:
    HRESULT GetStyle(BYTE bit, LONG* pVal) const;
    HRESULT PutStyle(DWORD mask, BYTE bit, LONG newVal);
    CSAutoRange* m_range;
};

class CSAutoNumberFormat final : public CSAutoObject<IQVSNumberFormat> {
public:
    explicit CSAutoNumberFormat(CSAutoRange* range);

    STDMETHODIMP get_Type(LONG* pVal) override;
    STDMETHODIMP put_Type(LONG newVal) override;
    STDMETHODIMP get_Precision(LONG* pVal) override;
    STDMETHODIMP put_Precision(LONG newVal) override;
    STDMETHODIMP get_Commas(LONG* pVal) override;
    STDMETHODIMP put_Commas(LONG newVal) override;
    STDMETHODIMP get_Brackets(LONG* pVal) override;
    STDMETHODIMP get_Fraction(LONG* pVal) override;
    STDMETHODIMP put_Fraction(LONG newVal) override;
    STDMETHODIMP get_Seconds(LONG* pVal) override;
    STDMETHODIMP put_Seconds(LONG newVal) override;
    STDMETHODIMP get_TimeAM(LONG* pVal) override;
    STDMETHODIMP put_TimeAM(LONG newVal) override;
    STDMETHODIMP get_LeadTrailString(BSTR* pVal) override;
    STDMETHODIMP put_LeadTrailString(BSTR newVal) override;
    STDMETHODIMP put_Brackets(LONG newVal) override;
    STDMETHODIMP get_Red(LONG* pVal) override;
    STDMETHODIMP put_Red(LONG newVal) override;
    STDMETHODIMP get_LeadTrail(LONG* pVal) override;
    STDMETHODIMP put_LeadTrail(LONG newVal) override;
    STDMETHODIMP get_DateSeparator(BSTR* pVal) override;
    STDMETHODIMP put_DateSeparator(BSTR newVal) override;
    STDMETHODIMP get_Time(LONG* pVal) override;
    STDMETHODIMP put_Time(LONG newVal) override;
    STDMETHODIMP get_DateMonth(LONG* pVal) override;
    STDMETHODIMP put_DateMonth(LONG newVal) override;
    STDMETHODIMP get_DateYear(LONG* pVal) override;
    STDMETHODIMP put_DateYear(LONG newVal) override;
    STDMETHODIMP get_DayMonthOrder(LONG* pVal) override;
    STDMETHODIMP put_DayMonthOrder(LONG newVal) override;

protected:
    ~CSAutoNumberFormat() override;

private:
    CSAutoRange* m_range;
};

class CSAutoBorders final : public CSAutoObject<IQVSBorders> {
public:
    explicit CSAutoBorders(CSAutoRange* range);

    STDMETHODIMP get_LineStyle(LONG* pVal) override;
    STDMETHODIMP put_LineStyle(LONG newVal) override;
    STDMETHODIMP get_Color(LONG* pVal) override;
    STDMETHODIMP put_Color(LONG newVal) override;
    STDMETHODIMP get_Item(LONG borderIndex, IQVSBorder** pVal) override;
    STDMETHODIMP get__NewEnum(IUnknown** pVal) override;

protected:
    ~CSAutoBorders() override;

private:
    HRESULT AllSides(bool style, LONG* pVal);
    CSAutoRange* m_range;
};

class CSAutoBorder final : public CSAutoObject<IQVSBorder> {
public:
    CSAutoBorder(CSAutoRange* range, LONG side);

    STDMETHODIMP get_LineStyle(LONG* pVal) override;
    STDMETHODIMP put_LineStyle(LONG newVal) override;
    STDMETHODIMP get_Color(LONG* pVal) override;
    STDMETHODIMP put_Color(LONG newVal) override;

protected:
    ~CSAutoBorder() override;

private:
    // The model's side (0 left, 1 top, 2 right, 3 bottom); -1 for another index.
    int ModelSide() const;
    CSAutoRange* m_range;
    LONG m_side;
};

} // namespace calcauto
