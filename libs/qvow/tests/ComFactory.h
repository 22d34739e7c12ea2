// A class factory for registering a test class in process with CoRegisterClassObject.
#pragma once

#include "platform/com/ObjBase.h"

namespace qvow_test {

// Makes objects of T (which start at count 0).
template <class T>
class Factory final : public IClassFactory {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void** pp) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *pp = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *pp = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** pp) override
    {
        *pp = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        T* obj = new T();
        obj->AddRef();
        const HRESULT hr = obj->QueryInterface(iid, pp);
        obj->Release();
        return hr;
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }
};

} // namespace qvow_test
