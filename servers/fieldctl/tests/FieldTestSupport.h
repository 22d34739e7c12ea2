// Shared pieces of the field control's tests: the module registered in a temporary registry,
// calls by dispatch id, a sink that records the control's events, and a view advise sink that
// counts repaint requests.
#pragma once

#include "servers/fieldctl/control/FieldCtrl.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "servers/fieldctl/public/FieldCtl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace fieldtest {

using DllFn = HRESULT (*)();

// The module loaded and registered in a registry of its own.
class ModuleFixture : public ::testing::Test {
protected:
    // COM is started before the module is loaded, and TearDown undoes the two in reverse. The
    // module is only loaded here; its exports run when a test names them to Call.
    void SetUp() override
    {
        CoInitialize(nullptr);
        module = LoadLibraryW(u"fieldctl");
        ASSERT_TRUE(module);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when there may be no module to
        // free.
        if (module)
            FreeLibrary(module);
        CoUninitialize();
    }
    HRESULT Call(const char* name)
    {
        // The function type fits only exports that take no arguments and return an HRESULT. A name
        // the module does not export gives E_FAIL instead of a call through null.
        auto fn = reinterpret_cast<DllFn>(GetProcAddress(module, name));
        return fn ? fn() : E_FAIL;
    }
    // As a fixture member it is built before SetUp and destroyed after TearDown, so it is there
    // for as long as the module is loaded.
    TempConfigDir registry;
    HMODULE module = nullptr;
};

// An event sink of QVFieldEvents that records each event and answers some by reference.
class EventSink final : public IDispatch {
public:
    struct Event {
        DISPID id;
        std::vector<std::u16string> args; // the arguments as text, in declaration order
    };
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // The event interface is a dispatch interface, called through Invoke alone, so the
        // IDispatch pointer answers for it as well.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_QVFieldEvents) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // The count starts at 1 for the test's own reference and never deletes the object, so the sink
    // has to outlive any connection made to it.
    STDMETHODIMP_(ULONG) Release() override { return --refs; } // lives on the test's stack
    STDMETHODIMP GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* dp, VARIANT*, EXCEPINFO*, UINT*) override
    {
        Event e{id, {}};
        // Dispatch arguments arrive last first, so counting down restores the declared order: of
        // two, rgvarg[1] is recorded before rgvarg[0]. A null dp counts as no arguments.
        for (UINT i = dp ? dp->cArgs : 0; i-- > 0;) {
            VARIANT& v = dp->rgvarg[i];
            // A BOOL by reference is one the control reads back after the event. Just the
            // Properties event gets an answer, taken from ownDialog; for other events the caller's
            // value stays as it was.
            if (v.vt == (VT_BYREF | VT_BOOL)) {
                e.args.push_back(u"byref");
                if (id == EVENTID_Properties)
                    *v.pboolVal = ownDialog ? VARIANT_TRUE : VARIANT_FALSE;
                continue;
            }
            VARIANT t;
            VariantInit(&t);
            // Converting to a string lets a test compare arguments of different types as text; the
            // integer 7 is recorded as "7".
            VariantChangeType(&t, &v, 0, VT_BSTR);
            e.args.push_back(t.bstrVal ? t.bstrVal : u"");
            VariantClear(&t);
        }
        // The event is stored before the callback runs, so the callback can already count it. It
        // is handed the local copy, which stays valid if the callback causes further events and
        // the vector grows.
        events.push_back(e);
        if (onEvent)
            onEvent(e);
        return S_OK;
    }
    int Count(DISPID id) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.id == id;
        return n;
    }
    std::vector<Event> events;
    bool ownDialog = false;
    std::function<void(const Event&)> onEvent;
    std::atomic<ULONG> refs{1};
};

// Counts repaint requests that reach the container's view.
class ViewSink final : public IAdviseSink {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IAdviseSink) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because nothing here is counted or deleted; the sink lives as long as
    // the test keeps it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override { ++changes; }
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override {}
    int changes = 0;
};

// A property put or method call by dispatch id; arguments in declaration order.
inline HRESULT Invoke(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result = nullptr)
{
    // DISPPARAMS wants the arguments last first. These are shallow copies that share their strings
    // with args, so only args is cleared at the end.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    if (flags & DISPATCH_PROPERTYPUT) {
        // A property put must pass its new value as an argument named DISPID_PROPERTYPUT.
        dp.rgdispidNamedArgs = &named;
        dp.cNamedArgs = 1;
    }
    VARIANT ignored;
    VariantInit(&ignored);
    // A result the caller does not want goes into a local variant and is cleared here. One stored
    // through result is the caller's to clear.
    HRESULT hr = d->Invoke(id, IID_NULL, 0, flags, &dp, result ? result : &ignored, nullptr, nullptr);
    VariantClear(&ignored);
    // The call takes over the arguments and frees their strings whether or not it succeeded, so a
    // variant from Text must not be used again. By-reference arguments point into the caller's
    // storage and are left alone.
    for (VARIANT& v : args)
        if (!(v.vt & VT_BYREF))
            VariantClear(&v);
    return hr;
}

inline VARIANT Text(const char16_t* s)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // The string is a new allocation, which Invoke frees when the variant is passed to it as an
    // argument.
    v.bstrVal = SysAllocString(s);
    return v;
}

inline VARIANT Long(LONG n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

inline VARIANT Bool(bool b)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

inline HRESULT Put(IDispatch* d, DISPID id, VARIANT v) { return Invoke(d, id, DISPATCH_PROPERTYPUT, {v}); }

inline std::u16string GetText(IDispatch* d, DISPID id, WORD flags = DISPATCH_PROPERTYGET, std::vector<VARIANT> args = {})
{
    VARIANT r;
    VariantInit(&r);
    if (FAILED(Invoke(d, id, flags, std::move(args), &r)))
        return u"<failed>";
    VARIANT t;
    VariantInit(&t);
    // The conversion goes into a second variant, so the result and its text form are two values
    // and each is cleared.
    VariantChangeType(&t, &r, 0, VT_BSTR);
    std::u16string s = t.bstrVal ? t.bstrVal : u"";
    VariantClear(&t);
    VariantClear(&r);
    return s;
}

inline LONG GetLong(IDispatch* d, DISPID id)
{
    VARIANT r;
    VariantInit(&r);
    Invoke(d, id, DISPATCH_PROPERTYGET, {}, &r);
    VARIANT t;
    VariantInit(&t);
    // Other types are converted to a number, so a property that returns VARIANT_TRUE reads as -1.
    // The converted value owns nothing and needs no clearing.
    VariantChangeType(&t, &r, 0, VT_I4);
    VariantClear(&r);
    return t.lVal;
}

// Connects the sink to the control's event interface; the cookie.
inline DWORD Connect(IUnknown* control, IDispatch* sink)
{
    // Finds the control's connection point for the field events and advises it of the sink. The
    // result is 0 if the control has no container or no such point. Both interfaces are released
    // before returning, as the cookie is all that is needed to end the connection later.
    IConnectionPointContainer* cpc = nullptr;
    if (FAILED(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc))))
        return 0;
    IConnectionPoint* cp = nullptr;
    DWORD cookie = 0;
    if (SUCCEEDED(cpc->FindConnectionPoint(DIID_QVFieldEvents, &cp))) {
        cp->Advise(sink, &cookie);
        cp->Release();
    }
    cpc->Release();
    return cookie;
}

// The pointer comes with a reference that the caller must release, and it is null when the object
// does not support the interface.
template <class T>
T* Query(IUnknown* unk, REFIID iid)
{
    T* p = nullptr;
    unk->QueryInterface(iid, reinterpret_cast<void**>(&p));
    return p;
}

} // namespace fieldtest
