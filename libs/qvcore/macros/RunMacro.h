// The run-macro object (the scripts' named object "RunMacro"): runs a macro of any open
// document, or of the global macros, by the document's macro title and the macro's name. Its
// dispatch is answered by hand: "Run" is 1907, any further arguments become the macro's.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/OcIdl.h"

// IProvideClassInfo::GetClassInfo, not the window-class function of WinUser.h.
#pragma push_macro("GetClassInfo")
#undef GetClassInfo

namespace qvcore {
extern const IID IID_IQVRunMacro;
}

struct IQVRunMacro : public IDispatch {
    // Runs the macro as the dispatched Run does; the macro's result in *pSucceeded.
    virtual HRESULT STDMETHODCALLTYPE Run(BSTR DocName, BSTR MacroName, VARIANT* pSucceeded) = 0;
};

class CQVRunMacro final : public IQVRunMacro, public IProvideClassInfo {
public:
    static constexpr DISPID kDispidRun = 1907;

    // The process's object, with a reference for the caller. Kept by the application's
    // auto-delete manager when there is one; otherwise a new object each time.
    static IQVRunMacro* GetRunMacro();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    STDMETHODIMP Run(BSTR DocName, BSTR MacroName, VARIANT* pSucceeded) override;
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override;

private:
    CQVRunMacro() = default;
    ~CQVRunMacro();
    ITypeInfo* TypeInfo();

    ULONG m_cRef = 1;
    ITypeInfo* m_pTypeInfo = nullptr;
};

#pragma pop_macro("GetClassInfo")
