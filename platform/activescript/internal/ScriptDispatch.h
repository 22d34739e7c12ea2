// The IDispatch that GetScriptDispatch hands out: the script's global names, served by the
// engine while it lives and answering E_UNEXPECTED once the engine is closed.
#pragma once

#include "platform/com/OaIdl.h"

#include <string>

namespace qvscript {

// Separates the life of the COM object from that of the code behind it. The host may keep its
// references after the owner has dropped its own, so lookups and calls go through m_target, and
// the owner must call Detach before the target is destroyed.
class ScriptDispatch final : public IDispatch {
public:
    // The numbering of ids is the target's own affair: Invoke must understand what GetDispId gave
    // out earlier. Result and pexcepinfo arrive as the caller passed them and may be null.
    struct Target {
        virtual ~Target() = default;
        virtual HRESULT GetDispId(const std::u16string& name, DISPID* id) = 0;
        virtual HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* pexcepinfo) = 0;
    };
    explicit ScriptDispatch(Target* target) : m_target(target) {}
    // The engine goes away: later calls fail.
    void Detach() { m_target = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override
    {
        if (ppTInfo)
            *ppTInfo = nullptr;
        return DISP_E_BADINDEX;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids)
            return E_POINTER;
        if (!m_target)
            return E_UNEXPECTED;
        HRESULT hr = S_OK;
        // Just the first name can be a member. Further ones would be parameter names, which are
        // not supported: {"f", "x"} with f known gives its id, then DISPID_UNKNOWN, and the call
        // answers DISP_E_UNKNOWNNAME.
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            if (i == 0 && names[0]) {
                if (FAILED(m_target->GetDispId(names[0], &ids[0])))
                    hr = DISP_E_UNKNOWNNAME;
            } else {
                hr = DISP_E_UNKNOWNNAME;
            }
        }
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* ei,
                        UINT* argErr) override
    {
        if (argErr)
            *argErr = 0;
        if (!m_target)
            return E_UNEXPECTED;
        // A target cannot name a bad argument, so argErr stays 0.
        return m_target->Invoke(id, flags, params, result, ei);
    }

private:
    ~ScriptDispatch() = default;
    // Starts at one for the creator. It is a plain integer, so references must not be taken or
    // dropped on several threads at once.
    ULONG m_refs = 1;
    Target* m_target;
};

} // namespace qvscript
