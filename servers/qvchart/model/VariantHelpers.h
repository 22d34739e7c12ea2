// Conversions of data-source values as the chart reads them.
#pragma once

#include "platform/com/OaIdl.h"

#include <string>

namespace qvchart {

// The value as text (a worksheet error value as its name); false and the text unchanged when it
// does not convert.
bool VariantToText(const VARIANT& value, std::u16string& text);
// 0.0 first; a string is never parsed (false), nor is an error value or a value that is not
// finite a number.
bool VariantToDouble(const VARIANT& value, double& number);
// 0 first; VT_I2, VT_I4, VT_UI1 and VT_R4/VT_R8 truncated toward zero; other types false.
bool VariantToIndex(const VARIANT& value, LONG& index);

} // namespace qvchart
