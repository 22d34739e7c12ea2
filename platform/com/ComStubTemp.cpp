/*
 * Reports each ProgID as not registered, leaving the output CLSID unwritten.
 */
#include "platform/com/ObjBase.h"
HRESULT CLSIDFromProgID(LPCOLESTR, LPCLSID) { return REGDB_E_CLASSNOTREG; }
