// Automation pieces shared by the programs' object models: the enumerator of collections
// (CQVEnumVariant), the conversion of exceptions caught in dual methods into an HRESULT and an
// error object (DualHandleException), the event-capable automation base (CCmdTargetPlus), the
// windows collection of the main frame and the process-wide return-value object of macros and
// macro forms, with the framework type library they are described by.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/OcIdl.h"
#include "platform/com/TypeLib.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dispatch.h"
#include "platform/mfc/Exceptions.h"

#include <map>
#include <string>

// IProvideClassInfo::GetClassInfo, not the window-class function of WinUser.h.
#pragma push_macro("GetClassInfo")
#undef GetClassInfo

class CMDIFrameWnd;
class CQVChildWnd;

namespace qvcore {
// {B8D7BAE1-093B-11CF-85AA-00608CF6711A} 5.0, "qvcore".
extern const GUID LIBID_QVCore;
extern const IID IID_IQVWindowsCollection;
extern const IID IID_IQVWindow;
extern const IID IID_IQVReturnVal;
extern const IID DIID__IQVReturnValEvents;
extern const CLSID CLSID_QVReturnVal;
extern const CLSID CLSID_Windows;
// The framework type library: registered, else the module's own; AddRef'd, null when neither.
ITypeLib* GetFrameworkTypeLib();
// The type information of one of its types; AddRef'd, null when missing.
ITypeInfo* GetFrameworkTypeInfo(REFGUID guid);
} // namespace qvcore

// Turns an exception caught inside a dual method into the HRESULT the method returns and the
// thread's error object.
HRESULT DualHandleException(REFIID riidSource, const CException* pAnyException);

class CQVEnumVariant : public CCmdTarget {
    DECLARE_DYNCREATE(CQVEnumVariant)
public:
    CQVEnumVariant();
    ~CQVEnumVariant() override;
    // Takes over the array (allocated with new[]).
    void SetContents(VARIANT* pContents, int nCount, int nIndex = 0);
    IEnumVARIANT* GetEnumInterface();

    int m_nIndex = 0;
    int m_nCount = 0;
    VARIANT* m_pContents = nullptr;
    CCmdTarget* m_pClonedFrom = nullptr;

    DECLARE_INTERFACE_MAP()
public:
    BEGIN_INTERFACE_PART(EnumVARIANT, IEnumVARIANT)
        STDMETHOD(Next)(ULONG celt, VARIANT* rgvar, ULONG* pceltFetched) override;
        STDMETHOD(Skip)(ULONG celt) override;
        STDMETHOD(Reset)() override;
        STDMETHOD(Clone)(IEnumVARIANT** ppenum) override;
    END_INTERFACE_PART(EnumVARIANT)
};

// An automation object with one event connection point and IProvideClassInfo2.
class CCmdTargetPlus : public CCmdTarget {
    DECLARE_DYNAMIC(CCmdTargetPlus)
public:
    CCmdTargetPlus();
    ~CCmdTargetPlus() override;
    virtual CLSID GetClassID() const { return GUID_NULL; }
    // Invokes the event as a method on every connected sink; errors of a sink are ignored.
    void FireEvent(DISPID dispid, VARIANT* args = nullptr, UINT count = 0);
    int GetSinkCount() { return m_xEventConnPt.GetConnectionCount(); }

protected:
    const IID* m_piidEvents = nullptr;   // the event interface (none: the empty id)
    const IID* m_piidPrimary = nullptr;  // the dispatch interface

    BEGIN_CONNECTION_PART(CCmdTargetPlus, EventConnPt)
        REFIID GetIID() override;
        HRESULT QuerySinkInterface(IUnknown* pUnkSink, void** ppInterface) override;
    END_CONNECTION_PART(EventConnPt)
    DECLARE_CONNECTION_MAP()

    DECLARE_INTERFACE_MAP()
public:
    BEGIN_INTERFACE_PART(ProvideClassInfo, IProvideClassInfo2)
        STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) override;
        STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) override;
    END_INTERFACE_PART(ProvideClassInfo)
};

// IQVReturnVal in vtable order after IDispatch.
struct IQVReturnVal : IDispatch {
    STDMETHOD(get__Item)(VARIANT* pValue) = 0;
    STDMETHOD(put__Item)(VARIANT value) = 0;
    STDMETHOD(Clear)() = 0;
    STDMETHOD(get_Var)(BSTR name, VARIANT* pValue) = 0;
    STDMETHOD(put_Var)(BSTR name, VARIANT value) = 0;
    STDMETHOD(get_FData)(BSTR formName, BSTR controlName, VARIANT* pValue) = 0;
    STDMETHOD(put_FData)(BSTR formName, BSTR controlName, VARIANT value) = 0;
    STDMETHOD(SaveData)() = 0;
    STDMETHOD(LoadData)() = 0;
};

class CQVReturnVal : public CCmdTargetPlus {
    DECLARE_DYNCREATE(CQVReturnVal)
public:
    CQVReturnVal();
    ~CQVReturnVal() override;
    CLSID GetClassID() const override;
    // The process-wide object (made on first use; released at shut-down).
    static CQVReturnVal* Get();
    static void ReleaseProcessObject();
    IQVReturnVal* GetReturnValInterface();

    // The store (tests and the programs).
    VARIANT GetValue() const;
    bool GetNamed(const CString& form, const CString& name, VARIANT* pValue) const;
    void SetNamed(const CString& form, const CString& name, const VARIANT& value);
    static const char16_t* ReservedFormKey() { return u"\x01QVVar"; }

    DECLARE_INTERFACE_MAP()
public:
    BEGIN_INTERFACE_PART(ReturnVal, IQVReturnVal)
        STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
        STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
        STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
        STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                          VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
        STDMETHOD(get__Item)(VARIANT* pValue) override;
        STDMETHOD(put__Item)(VARIANT value) override;
        STDMETHOD(Clear)() override;
        STDMETHOD(get_Var)(BSTR name, VARIANT* pValue) override;
        STDMETHOD(put_Var)(BSTR name, VARIANT value) override;
        STDMETHOD(get_FData)(BSTR formName, BSTR controlName, VARIANT* pValue) override;
        STDMETHOD(put_FData)(BSTR formName, BSTR controlName, VARIANT value) override;
        STDMETHOD(SaveData)() override;
        STDMETHOD(LoadData)() override;
    END_INTERFACE_PART(ReturnVal)

    BEGIN_INTERFACE_PART(MultipleClassInfo, IProvideMultipleClassInfo)
        STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) override;
        STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) override;
        STDMETHOD(GetMultiTypeInfoCount)(ULONG* pcti) override;
        STDMETHOD(GetInfoOfIndex)(ULONG iti, DWORD dwFlags, ITypeInfo** pptiCoClass, DWORD* pdwTIFlags,
                                  ULONG* pcdispidReserved, IID* piidPrimary, IID* piidSource) override;
    END_INTERFACE_PART(MultipleClassInfo)

private:
    ITypeInfo* TypeInfo();
    ITypeInfo* m_pTypeInfo = nullptr;
    std::map<std::u16string, std::map<std::u16string, VARIANT>> m_store;
    static VARIANT s_value;
    static CQVReturnVal* s_pObject;
};

// The child frames of the main frame as an automation collection (IQVWindowsCollection).
class CQVWindowsCollection : public CCmdTarget {
    DECLARE_DYNAMIC(CQVWindowsCollection)
public:
    explicit CQVWindowsCollection(CMDIFrameWnd* pFrame);
    ~CQVWindowsCollection() override;

    static CQVWindowsCollection* GetWindowsCollection();
    static void ReleaseProcessObject();

    CQVChildWnd* GetActiveQVChildWnd();
    CQVChildWnd* GetNextQVChildWnd(CQVChildWnd* pChild);
    long GetWindowCount();
    IDispatch* GetInterfaceToItem(CQVChildWnd* pChild);
    IDispatch* GetItemFromWindowCollection(const VARIANT& index);
    IUnknown* Get_NewEnum();
    void Arrange(const VARIANT& style);
    void CloseAll(const VARIANT& choice);
    IDispatch* GetApplication();
    IDispatch* GetParent();

    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()
public:
    BEGIN_INTERFACE_PART(ProvideClassInfo, IProvideClassInfo)
        STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) override;
    END_INTERFACE_PART(ProvideClassInfo)

private:
    CMDIFrameWnd* m_pFrame;
    ITypeInfo* m_pTypeInfo = nullptr;
    static CQVWindowsCollection* s_pObject;
};

#pragma pop_macro("GetClassInfo")
