// COleDispatchDriver: calls an automation object through its IDispatch by dispatch id, with the
// arguments described by a VTS string (platform/mfc/Dispatch.h). A failed call throws
// COleDispatchException (the object raised an error) or COleException.
#pragma once

#include "platform/mfc/Dispatch.h"

class COleDispatchDriver {
public:
    COleDispatchDriver();
    // Attaches the interface; released at the end when bAutoRelease.
    explicit COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
    // Shares the other's interface with one more reference.
    COleDispatchDriver(const COleDispatchDriver& other);
    const COleDispatchDriver& operator=(const COleDispatchDriver& other);
    virtual ~COleDispatchDriver();

    void AttachDispatch(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
    LPDISPATCH DetachDispatch();
    void ReleaseDispatch();
    // Creates the class's object and attaches its IDispatch; FALSE (with pError's code) when not.
    BOOL CreateDispatch(REFCLSID clsid, COleException* pError = nullptr);

    // Arguments follow pbParamInfo: VTS_I2/I4/BOOL/UI1 as int, VTS_R4/R8/DATE as double,
    // VTS_BSTR as LPCOLESTR, VTS_DISPATCH/UNKNOWN as pointers, VTS_VARIANT as const VARIANT*,
    // VTS_CY as CY*, the VTS_P forms as pointers. pvRet points at: LONG (VT_I4), short (VT_I2),
    // BOOL (VT_BOOL), double (VT_R8/VT_DATE), float (VT_R4), CString (VT_BSTR), LPDISPATCH,
    // LPUNKNOWN, VARIANT (VT_VARIANT), CY; nothing for VT_EMPTY.
    void AFX_CDECL InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
    void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, va_list argList);
    void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;
    void AFX_CDECL SetProperty(DISPID dwDispID, VARTYPE vtProp, ...);

    operator LPDISPATCH() { return m_lpDispatch; }

    LPDISPATCH m_lpDispatch;
    BOOL m_bAutoRelease;
};
