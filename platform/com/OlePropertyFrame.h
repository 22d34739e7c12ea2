// The property frame of COM objects (OleCreatePropertyFrame), headless; in COM so that controls
// outside the MFC layer show their pages too.
#pragma once

#include "platform/com/OcIdl.h"

// Every page named is made (CoCreateInstance), given a site and the objects, and activated in a
// hidden window; the test script (an entry named by the caption) answers it, IDOK when it has
// none: OK or Apply (IDOK, 0x3021) applies the pages that report changes, anything else
// cancels. E_INVALIDARG without objects or pages; a page that cannot be made fails the frame
// with its error before anything is shown.
HRESULT OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y, LPCOLESTR lpszCaption, ULONG cObjects,
                               IUnknown** ppUnk, ULONG cPages, const CLSID* pPageClsID, LCID lcid, DWORD dwReserved,
                               LPVOID pvReserved);
