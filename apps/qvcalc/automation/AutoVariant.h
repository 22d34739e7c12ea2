// The VARIANT conversions every automation member shares.
#pragma once

#include "platform/com/OaIdl.h"

#include <string>

namespace calcauto {

// A by-reference VARIANT loses the flag and takes the value referred to (strings, interfaces and
// nested VARIANTs viewed without a copy or a reference); other types only lose the flag, so that the
// conversions below refuse them. A by-value VARIANT is left as it is.
void DerefVariant(VARIANT& v);
// I2, I4, UI1 nonzero; R4 and R8 truncated toward zero first; BOOL sign-extended. False for
// any other type.
bool VariantToBool(const VARIANT& v, LONG& value);
// I2, I4, UI1; R4 and R8 truncated toward zero. False for any other type, BOOL included.
bool VariantToInt(const VARIANT& v, LONG& value);
// Left out: empty or an error value.
inline bool IsMissing(const VARIANT& v) { return v.vt == VT_EMPTY || v.vt == VT_ERROR; }
// A null BSTR is the empty text.
std::u16string FromBstr(BSTR b);
BSTR ToBstr(std::u16string_view text);

} // namespace calcauto
