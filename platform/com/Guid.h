// GUIDs as "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" text.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

// Writes the braced form and its terminator; returns the characters written with the
// terminator (39), or 0 when cchMax is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// The braced form in CoTaskMemAlloc'ed memory; E_OUTOFMEMORY or E_INVALIDARG on failure.
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
// CO_E_CLASSSTRING for text that is not a braced GUID (ProgIDs are not looked up here; see
// CLSIDFromProgID).
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid);
HRESULT CoCreateGuid(GUID* pguid);

namespace qvcom {
// Parses the braced form (braces optional); false for anything else.
bool ParseGuid(std::u16string_view text, GUID& out);
std::u16string GuidToString(const GUID& guid);
} // namespace qvcom
