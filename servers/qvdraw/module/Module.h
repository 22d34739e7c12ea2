// The server module's process-wide state: its lock count, its type information and the
// identifiers every drawing shares.
#pragma once

#include "platform/com/OaIdl.h"

namespace qvdraw {

void ModuleLock();
void ModuleUnlock();
LONG ModuleLockCount();

// The dispatch type information of an interface of DRAWINGSLib 5.0, loaded from the registered
// library on first use and kept; the loader's error when it cannot be had.
HRESULT GetDrawingsTypeInfo(REFIID iid, ITypeInfo** ppInfo);

// The next connection cookie of the process; the first is 1.
DWORD NextConnectionCookie();

// Diagnostic text for the debugger: standard error, as UTF-8.
void DebugOutput(const char16_t* text);

// The clipboard format "Office Drawing Shape Format", registered once.
UINT DrawingShapeClipboardFormat();

// A dispatch implementation over DRAWINGSLib for interface I of the object `self`.
HRESULT DispatchGetTypeInfo(REFIID iid, UINT index, ITypeInfo** ppInfo);
HRESULT DispatchGetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids);
HRESULT DispatchInvoke(REFIID iid, void* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* excep, UINT* argErr);

} // namespace qvdraw

// The IDispatch methods of a dual interface I, answered through DRAWINGSLib.
#define QVDRAW_DISPATCH_IMPL(I)                                                                           \
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override                                                   \
    {                                                                                                     \
        if (!pctinfo)                                                                                     \
            return E_POINTER;                                                                             \
        *pctinfo = 1;                                                                                     \
        return S_OK;                                                                                      \
    }                                                                                                     \
    STDMETHOD(GetTypeInfo)(UINT index, LCID, ITypeInfo** ppInfo) override                                 \
    {                                                                                                     \
        return qvdraw::DispatchGetTypeInfo(qvcom::uuid_of<I>(), index, ppInfo);                           \
    }                                                                                                     \
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override             \
    {                                                                                                     \
        return qvdraw::DispatchGetIDsOfNames(qvcom::uuid_of<I>(), names, count, ids);                     \
    }                                                                                                     \
    STDMETHOD(Invoke)(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,           \
                      EXCEPINFO* excep, UINT* argErr) override                                            \
    {                                                                                                     \
        return qvdraw::DispatchInvoke(qvcom::uuid_of<I>(), static_cast<I*>(this), id, flags, params,      \
                                      result, excep, argErr);                                             \
    }
