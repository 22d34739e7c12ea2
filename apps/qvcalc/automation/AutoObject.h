// CSAutoObject: the shared base of the automation objects: a plain reference count (the objects
// live on the main thread only), IDispatch answered from the type library QVSpread through the
// interface's own slots, ISupportErrorInfo for that interface, and the module lock held for the
// object's life.
#pragma once

#include "apps/qvcalc/automation/AutoInterfaces.h"
#include "platform/com/TypeLib.h"

#include <new>
#include <utility>

namespace calcauto {

// The type information of an interface of the library; null when the library cannot be
// loaded (neither registered nor in the program file). Adds a reference.
ITypeInfo* SpreadTypeInfo(REFGUID guid);
// The module's lock count follows every living object (the application's OLE lock with it).
void LockModule();
void UnlockModule();

template <class I>
class CSAutoObject : public I, public ISupportErrorInfo {
public:
    CSAutoObject(const CSAutoObject&) = delete;
    CSAutoObject& operator=(const CSAutoObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = Find(riid);
        if (!*ppv)
            return E_NOINTERFACE;
        static_cast<IUnknown*>(*ppv)->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0)
            FinalRelease();
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override
    {
        if (!ppTInfo)
            return E_POINTER;
        *ppTInfo = nullptr;
        if (iTInfo != 0)
            return DISP_E_BADINDEX;
        *ppTInfo = SpreadTypeInfo(qvcom::uuid_of<I>());
        return *ppTInfo ? S_OK : TYPE_E_CANTLOADLIBRARY;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        ITypeInfo* info = nullptr;
        HRESULT hr = GetTypeInfo(0, lcid, &info);
        if (FAILED(hr))
            return hr;
        hr = DispGetIDsOfNames(info, names, count, ids);
        info->Release();
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override
    {
        ITypeInfo* info = nullptr;
        HRESULT hr = GetTypeInfo(0, lcid, &info);
        if (FAILED(hr))
            return hr;
        hr = DispInvoke(static_cast<I*>(this), info, id, flags, params, result, excep, argErr);
        info->Release();
        return hr;
    }
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override
    {
        return riid == qvcom::uuid_of<I>() ? S_OK : S_FALSE;
    }

    // A new object of T with one reference for the caller, or null when out of memory.
    template <class T, class... Args>
    static T* Make(Args&&... args)
    {
        T* p = new (std::nothrow) T(std::forward<Args>(args)...);
        if (p)
            p->AddRef();
        return p;
    }

protected:
    CSAutoObject() { LockModule(); }
    virtual ~CSAutoObject() { UnlockModule(); }
    virtual void FinalRelease() { delete this; }
    virtual void* Find(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == qvcom::uuid_of<I>())
            return static_cast<I*>(this);
        if (riid == IID_ISupportErrorInfo)
            return static_cast<ISupportErrorInfo*>(this);
        return nullptr;
    }
    ULONG RefCount() const { return m_refs; }

private:
    ULONG m_refs = 0;
};

// Hands out an added reference of the object as Q through the out argument.
template <class Q, class T>
HRESULT Answer(T* object, Q** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!object)
        return E_OUTOFMEMORY;
    return object->QueryInterface(qvcom::uuid_of<Q>(), reinterpret_cast<void**>(out));
}

} // namespace calcauto
