// Automation arguments of the object models: an item addressed by number or by name, and any
// VARIANT as text.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/mfc/CString.h"

class _bstr_t;
class _com_error;

// A by-reference variant is resolved first. Text (BSTR, LPSTR, LPWSTR) is a name (isIndex 0);
// anything that converts to a 32-bit integer is an index (isIndex 1, empty gives 0); anything
// else is a name, its text when it has one. Always 1.
int Variant2Index(const VARIANT& var, int& isIndex, CString& name, LONG& index);
// The variant's text; 0 with the COM error copied into *error (when given) when it has none.
int Variant2String(const VARIANT& var, _bstr_t& out, _com_error* error);
