/*
 * Plays the host for a script engine under test: an automation object built from lambdas, a site
 * that hands out named objects and records reported errors, and helpers that create, feed and call
 * an engine. CreateEngine comes first and needs COM initialised, then Parse, then CallGlobal for
 * procedures in the parsed text. DISPPARAMS stores arguments last first, so CallGlobal reverses
 * them on the way out and TestObject::Invoke turns them back into call order.
 */
#include "ScriptTestSupport.h"

#include "platform/com/ObjBase.h"
#include "platform/win/WString.h"

namespace scripttest {

void TestObject::Add(const std::u16string& name, Handler h) { m_members.emplace_back(name, std::move(h)); }

void TestObject::AddProperty(const std::u16string& name, Var initial)
{
    m_props[name] = std::move(initial);
    Add(name, [this, name](WORD flags, std::vector<VARIANT*>& args, VARIANT* result) -> HRESULT {
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (args.size() != 1)
                return DISP_E_BADPARAMCOUNT;
            Var v;
            // VariantCopyInd follows a VT_BYREF argument, so the property stores a value of its
            // own and no pointer into the caller's variable.
            VariantCopyInd(v.p(), args[0]);
            m_props[name] = v;
            return S_OK;
        }
        if (!(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        if (result)
            VariantCopy(result, m_props[name].p());
        return S_OK;
    });
}

Var& TestObject::Property(const std::u16string& name) { return m_props[name]; }

STDMETHODIMP TestObject::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) TestObject::Release()
{
    // The count goes into a local because m_refs no longer exists after the delete.
    ULONG n = --m_refs;
    if (!n)
        delete this;
    return n;
}

STDMETHODIMP TestObject::GetTypeInfoCount(UINT* p)
{
    *p = 0;
    return S_OK;
}

STDMETHODIMP TestObject::GetTypeInfo(UINT, LCID, ITypeInfo** pp)
{
    *pp = nullptr;
    return E_NOTIMPL;
}

// A DISPID is the member's index plus one, so the first member added gets 1 and 0 stays free for
// DISPID_VALUE. Case is ignored and the first match wins. With more than one name, ids[0] is still
// filled but the answer is DISP_E_UNKNOWNNAME.
STDMETHODIMP TestObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids)
{
    for (UINT i = 0; i < n; ++i)
        ids[i] = DISPID_UNKNOWN;
    for (size_t k = 0; k < m_members.size(); ++k) {
        if (_wcsicmp(m_members[k].first.c_str(), names[0]) == 0) {
            ids[0] = DISPID(k + 1);
            return n == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP TestObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO*,
                                UINT*)
{
    // DISPID_VALUE is 0 and would wrap to a huge index, so it is redirected to the first member.
    // Negative ids wrap as well and fail the range check.
    size_t k = size_t(id - 1);
    if (id == DISPID_VALUE)
        k = 0;
    if (k >= m_members.size())
        return DISP_E_MEMBERNOTFOUND;
    std::vector<VARIANT*> args;
    // With cArgs 3 and cNamedArgs 1, positional is 2 and the loop takes rgvarg[2], then rgvarg[1].
    // The named value of a property put sits in rgvarg[0] and is appended last.
    UINT positional = dp->cArgs - dp->cNamedArgs;
    for (UINT i = 0; i < positional; ++i)
        args.push_back(&dp->rgvarg[dp->cArgs - 1 - i]);
    if (dp->cNamedArgs)
        args.push_back(&dp->rgvarg[0]);
    return m_members[k].second(flags, args, result);
}

void TestSite::SetItem(const std::u16string& name, IDispatch* object)
{
    // Taking the new reference first keeps the object alive when the same one is set again under
    // its name.
    object->AddRef();
    if (auto it = m_items.find(name); it != m_items.end())
        it->second->Release();
    m_items[name] = object;
}

TestSite::~TestSite()
{
    for (auto& [n, o] : m_items)
        o->Release();
}

STDMETHODIMP TestSite::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
        *ppv = static_cast<IActiveScriptSite*>(this);
    } else if (riid == IID_IActiveScriptSiteWindow) {
        *ppv = static_cast<IActiveScriptSiteWindow*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// Only counts down and never deletes, because the tests hold the site as a member or a local.
STDMETHODIMP_(ULONG) TestSite::Release() { return --m_refs; }

STDMETHODIMP TestSite::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** unk, ITypeInfo** ti)
{
    if (ti)
        *ti = nullptr;
    if (unk)
        *unk = nullptr;
    for (auto& [n, o] : m_items) {
        if (_wcsicmp(n.c_str(), name) == 0) {
            if ((mask & SCRIPTINFO_IUNKNOWN) && unk) {
                o->AddRef();
                *unk = o;
            }
            return S_OK;
        }
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

STDMETHODIMP TestSite::OnScriptError(IActiveScriptError* err)
{
    ErrorSeen e;
    EXCEPINFO ei{};
    err->GetExceptionInfo(&ei);
    e.scode = ei.scode;
    if (ei.bstrDescription)
        e.description = ei.bstrDescription;
    // The caller of GetExceptionInfo owns these strings, so they are freed once the description is
    // copied; SysFreeString accepts null.
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrHelpFile);
    DWORD ctx = 0;
    err->GetSourcePosition(&ctx, &e.line, &e.column);
    BSTR line = nullptr;
    err->GetSourceLineText(&line);
    if (line)
        e.lineText.assign(line, SysStringLen(line));
    SysFreeString(line);
    errors.push_back(e);
    return S_OK;
}

IActiveScript* CreateEngine(const CLSID& clsid, TestSite* site)
{
    IActiveScript* engine = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                                reinterpret_cast<void**>(&engine))))
        return nullptr;
    IActiveScriptParse* parse = nullptr;
    engine->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parse));
    engine->SetScriptSite(site);
    parse->InitNew();
    parse->Release();
    return engine;
}

HRESULT Parse(IActiveScript* engine, const std::u16string& text, ULONG startLine)
{
    IActiveScriptParse* parse = nullptr;
    engine->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parse));
    EXCEPINFO ei{};
    HRESULT hr = parse->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, startLine, 0, nullptr, &ei);
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrHelpFile);
    parse->Release();
    return hr;
}

HRESULT CallGlobal(IActiveScript* engine, const std::u16string& name, std::vector<Var> args, Var* result)
{
    IDispatch* disp = nullptr;
    HRESULT hr = engine->GetScriptDispatch(nullptr, &disp);
    if (FAILED(hr))
        return hr;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name.c_str())};
    DISPID id = 0;
    hr = disp->GetIDsOfNames(IID_NULL, names, 1, 0x800, &id);
    if (SUCCEEDED(hr)) {
        std::vector<VARIANT> rg;
        // The pushed VARIANTs are shallow copies that share strings and objects with args, so they
        // are not cleared here. Arguments {1, 2} become {2, 1}.
        for (auto it = args.rbegin(); it != args.rend(); ++it)
            rg.push_back(it->v());
        DISPPARAMS dp{rg.empty() ? nullptr : rg.data(), nullptr, UINT(rg.size()), 0};
        Var r;
        EXCEPINFO ei{};
        hr = disp->Invoke(id, IID_NULL, 0x800, DISPATCH_METHOD, &dp, r.p(), &ei, nullptr);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrHelpFile);
        // A failed Invoke also overwrites the caller's result, with whatever r holds by then.
        if (result)
            *result = std::move(r);
    }
    disp->Release();
    return hr;
}

} // namespace scripttest
