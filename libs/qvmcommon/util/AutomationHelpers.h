// Helpers over automation objects and variants shared with the framework.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/mfc/CString.h"

class COleClientItem;

// The IDispatch of a container's item: the item is run, then as below; null without an item or
// object. The result carries a reference for the caller.
IDispatch* GetIDispatchFromClientItem(COleClientItem* pItem);
// The IDispatch of an object, through the bound source of a link; null when it has none.
// The result carries a reference for the caller.
IDispatch* GetIDispatchFromClientItemUnknown(IUnknown* pUnknown);
// The control object behind a form designer's top-level item; null when not answered.
IDispatch* GetIDispatchFromSECATopLevelItemDispatch(IDispatch* pItem);
// A new VARIANT (free it with delete) referring to the source's value: VT_I2..VT_BOOL,
// VT_UNKNOWN and VT_UI1 by value pointer, VT_VARIANT as the source itself; null for others.
VARIANT* Variant2VariantRef(VARIANT& source);
// A new VT_BYREF | VT_VARIANT referring to the source variant (free it with delete).
VARIANT* Variant2VariantRef2(VARIANT& source);
// Moves the BSTR's text into the string, frees it and sets it to null.
void MoveBstrToString(BSTR* pBstr, CString& out);
