// A script site and a small automation object for the engine tests.
#pragma once

#include "platform/activescript/ActivScp.h"
#include "platform/activescript/internal/Var.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace scripttest {

using qvscript::Var;

// An IDispatch whose members are lambdas over the DISPPARAMS (arguments in call order).
class TestObject final : public IDispatch {
public:
    using Handler = std::function<HRESULT(WORD flags, std::vector<VARIANT*>& args, VARIANT* result)>;
    TestObject() = default;
    void Add(const std::u16string& name, Handler h);
    // A property kept in the object: get and put.
    void AddProperty(const std::u16string& name, Var initial);
    Var& Property(const std::u16string& name);

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* p) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* ei,
                        UINT* argErr) override;
    ULONG Refs() const { return m_refs; }

private:
    ~TestObject() = default;
    ULONG m_refs = 1;
    std::vector<std::pair<std::u16string, Handler>> m_members;
    std::map<std::u16string, Var> m_props;
};

struct ErrorSeen {
    SCODE scode = 0;
    std::u16string description;
    ULONG line = 0;
    LONG column = 0;
    std::u16string lineText;
};

class TestSite final : public IActiveScriptSite, public IActiveScriptSiteWindow {
public:
    TestSite() = default;
    // Named items the site hands out (the object is kept with one reference).
    void SetItem(const std::u16string& name, IDispatch* object);
    std::vector<ErrorSeen> errors;
    std::vector<SCRIPTSTATE> states;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** unk, ITypeInfo** ti) override;
    STDMETHODIMP GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    STDMETHODIMP OnStateChange(SCRIPTSTATE ss) override
    {
        states.push_back(ss);
        return S_OK;
    }
    STDMETHODIMP OnScriptError(IActiveScriptError* err) override;
    STDMETHODIMP OnEnterScript() override { return S_OK; }
    STDMETHODIMP OnLeaveScript() override { return S_OK; }
    STDMETHODIMP GetWindow(HWND* phwnd) override
    {
        *phwnd = nullptr;
        return E_FAIL;
    }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    ~TestSite();

private:
    ULONG m_refs = 1;
    std::map<std::u16string, IDispatch*> m_items;
};

// Creates an engine through the class store, sets the site, InitNew.
IActiveScript* CreateEngine(const CLSID& clsid, TestSite* site);
// Parses text; S_OK or the engine's failure.
HRESULT Parse(IActiveScript* engine, const std::u16string& text, ULONG startLine = 0);
// Calls a global procedure by name through GetScriptDispatch.
HRESULT CallGlobal(IActiveScript* engine, const std::u16string& name, std::vector<Var> args, Var* result);

} // namespace scripttest
