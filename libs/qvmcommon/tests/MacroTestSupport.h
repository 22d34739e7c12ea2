// The test program's application, language resources, script engines and helpers.
#pragma once

#include "libs/qvmcommon/macros/BaseDocForMacros.h"
#include "libs/qvmcommon/macros/MacroInterfaces.h"
#include "platform/com/OleAuto.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CMDIFrameWnd;

namespace macrotest {

// A macro document with a title.
class TestMacroDoc : public CMFBaseDocForMacros {
public:
    explicit TestMacroDoc(const CString& title = u"Report") : m_title(title) {}
    CString GetTitle() override { return m_title; }
    void SetModifiedFlag(int b) override { modified = b != 0; }
    int GetGlobalAutoObjects(CStringArray& plain, CStringArray& sources) override;
    HRESULT GetGlobalAutoObjectIUnknown(const CString& name, int kind, IUnknown** ppOut) override;
    CString m_title;
    bool modified = false;
    std::map<std::u16string, IDispatch*> objects; // the document's named objects (not owned)
    std::map<std::u16string, IDispatch*> sources; // the document's event sources (not owned)
};

// An IDispatch whose members are lambdas over the arguments in call order.
class TestObject final : public IDispatch {
public:
    using Handler = std::function<HRESULT(WORD flags, std::vector<VARIANT*>& args, VARIANT* result)>;
    void Add(const std::u16string& name, Handler h) { m_members.emplace_back(name, std::move(h)); }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        *p = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO*,
                        UINT*) override;

private:
    ULONG m_refs = 1;
    std::vector<std::pair<std::u16string, Handler>> m_members;
};

// The provider of named objects: "Application" with what the test adds.
class TestProvider final : public IMFNamedObjects {
public:
    HRESULT GetGlobalAutoObjects(CMFBaseDocForMacros*, CStringArray& plain, CStringArray& sources) override;
    HRESULT GetGlobalAutoObjectIUnknown(CMFBaseDocForMacros*, const CString& name, int kind, IUnknown** ppOut) override;
    HRESULT GetApplicationObject(IUnknown** ppOut) override;
    HRESULT GetTypeInfo_Application(ITypeInfo** ppOut) override;
    IDispatch* application = nullptr;
    std::map<std::u16string, IDispatch*> objects;
};

// Engines registered, English resources loaded, a main MDI frame (made once).
void EnsureEnvironment();
CMDIFrameWnd* MainFrame();
// Runs the window queue until it is empty.
void Pump();
std::u16string Str(const CString& s);

} // namespace macrotest
