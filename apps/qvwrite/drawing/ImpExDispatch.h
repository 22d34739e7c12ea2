// The IDispatch half of the exchange objects' dual interfaces. Filters call the objects through
// their vtables; no type information is served, so late-bound callers are told so.
#pragma once

#include "platform/com/OaIdl.h"

// Expands inside a class body to the four IDispatch methods; the IUnknown methods remain the
// class's own work. Since they are marked override, the class must derive from IDispatch, and one
// expansion serves several bases that each derive from it, such as an IQV and an IW interface. The
// type information count is 0, so any index passed to GetTypeInfo is out of range: it clears the
// output pointer, if given, and returns DISP_E_BADINDEX. Name lookup and Invoke return E_NOTIMPL
// and leave their outputs untouched. A line comment inside the macro would swallow the lines
// continued after it.
#define QV_IMPEX_EARLY_BOUND_ONLY()                                                                        \
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override                                                 \
    {                                                                                                     \
        if (!pctinfo)                                                                                     \
            return E_POINTER;                                                                             \
        *pctinfo = 0;                                                                                     \
        return S_OK;                                                                                      \
    }                                                                                                     \
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override                                    \
    {                                                                                                     \
        if (ppTInfo)                                                                                      \
            *ppTInfo = nullptr;                                                                           \
        return DISP_E_BADINDEX;                                                                           \
    }                                                                                                     \
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }     \
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override    \
    {                                                                                                     \
        return E_NOTIMPL;                                                                                 \
    }
