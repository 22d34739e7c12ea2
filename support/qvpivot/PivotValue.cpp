/*
 * Compares, prints and creates pivot values: the type number picks the class, and the number
 * classes share one stored double and one text form.
 */
#include "support/qvpivot/PivotValue.h"

#include <charconv>
#include <cmath>

namespace orvanta::pivot {

CPivotValue::~CPivotValue() = default;

bool CPivotValue::isEqual(const CPivotValue& other) const
{
    if (getType() != other.getType())
        return false;
    if (getType() == kTextValue)
        return toString() == other.toString();
    // Two empty values are equal here because both read as 0; a NaN equals nothing, not even
    // itself.
    return toDouble() == other.toDouble();
}

CString FormatPivotNumber(double value)
{
    if (value == 0)
        return CString(u"0"); // also -0
    char buffer[64];
    // Without a precision this writes the shortest round-trip form, at most 24 characters, so the
    // buffer cannot run short.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::u16string text(buffer, result.ptr);
    return CString(std::move(text));
}

CString CDblPivotValue::toString() const
{
    return FormatPivotNumber(m_value);
}

std::unique_ptr<CPivotValue> MakePivotValue(int type, double number, const CString& text)
{
    switch (type) {
    case kTextValue:
        return std::make_unique<CTextPivotValue>(text);
    case kDoubleValue:
        return std::make_unique<CDblPivotValue>(number);
    case kCurrencyValue:
        return std::make_unique<CCurrencyPivotValue>(number);
    case kIntValue:
        return std::make_unique<CIntPivotValue>(number);
    default:
        return std::make_unique<CEmptyPivotValue>();
    }
}

} // namespace orvanta::pivot
