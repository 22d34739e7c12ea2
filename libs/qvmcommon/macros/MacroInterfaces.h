// The interfaces between the macro collections, the macro manager, the macro editor and the
// framework's provider of named objects.
#pragma once

#include "libs/qvmcommon/Forward.h"
#include "platform/com/OaIdl.h"
#include "platform/mfc/Forward.h"

// The macro manager hears of collections and modules through it (one per process).
struct IMacroCollectionNotify : IUnknown {
    STDMETHOD(OnAddMacroCollection2System)(CMFMacroModuleCollection* pCollection) PURE;
    STDMETHOD(OnCloseCollection)(CMFMacroModuleCollection* pCollection) PURE;
    STDMETHOD(OnAddModule)(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule) PURE;
    STDMETHOD(OnUpdateModule)(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule) PURE;
    STDMETHOD(OnChangeModuleContents)(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule) PURE;
    STDMETHOD(OnRemoveModule)(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule) PURE;
    STDMETHOD(OnChangeDocumentName)(CMFBaseDocForMacros* pDocument) PURE;
};
QV_DECLARE_INTERFACE_IID(IMacroCollectionNotify, "2E4DDB61-5C80-11D3-A49E-0020AF44316C");

// What the macro editor asks of the macro manager. Ids are 32-bit identities that the
// manager checks against its live lists (TYPE_E_ELEMENTNOTFOUND for unknown ones).
struct IMFSyntaxEditDocSite : IUnknown {
    STDMETHOD(GetExistsDocuments)(VARIANT* pOut) PURE;
    STDMETHOD(GetExistsModules)(LONG docId, VARIANT* pOut) PURE;
    STDMETHOD(GetDocumentTitle)(LONG docId, BSTR* pOut) PURE;
    STDMETHOD(GetModuleTitle)(LONG docId, LONG moduleId, BSTR* pOut) PURE;
    STDMETHOD(GetModuleContents)(LONG docId, LONG moduleId, BSTR* pOut) PURE;
    STDMETHOD(ReturnModuleContents)(LONG docId, LONG moduleId, SHORT stopAtFirstError, BSTR text, SHORT checkSyntax,
                                    SHORT quiet, SHORT* pHasError, BSTR* pErrorText, LONG* pErrorPos) PURE;
    STDMETHOD(SetModify)(LONG docId) PURE;
    STDMETHOD(QuerySave)(LONG docId, LONG moduleId, LONG* pResult) PURE;
};
QV_DECLARE_INTERFACE_IID(IMFSyntaxEditDocSite, "2E4DDB60-5C80-11D3-A49E-0020AF44316C");

// What the macro manager tells the macro editor's document.
struct IMFSyntaxEditDoc {
    virtual HRESULT GlobalChangeNotify() = 0;
    virtual HRESULT DeleteModuleNotify(LONG docId, LONG moduleId) = 0;
    virtual HRESULT CloseDocNotify(LONG docId, LONG reason) = 0;
    virtual HRESULT AddModuleNotify(LONG docId, LONG moduleId) = 0;
    virtual HRESULT UpdateModuleNotify(LONG docId, LONG moduleId) = 0;
    virtual HRESULT OnChangeModuleContents(LONG docId, LONG moduleId) = 0;
    virtual HRESULT UpdateDocName(LONG docId) = 0;
    virtual HRESULT CloseEditor() = 0;
    virtual HRESULT SetCinnectionSite(IMFSyntaxEditDocSite* pSite) = 0;

protected:
    ~IMFSyntaxEditDoc() = default;
};

// One procedure of a running engine called by name.
struct IMFScriptEngineInvoke {
    virtual HRESULT InvokeFunction(LPOLESTR name, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pParams,
                                   VARIANT* pResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

protected:
    ~IMFScriptEngineInvoke() = default;
};

// The framework's provider of the objects every script sees.
struct IMFNamedObjects {
    virtual HRESULT GetGlobalAutoObjects(CMFBaseDocForMacros* pDocument, CStringArray& plain,
                                         CStringArray& sources) = 0;
    virtual HRESULT GetGlobalAutoObjectIUnknown(CMFBaseDocForMacros* pDocument, const CString& name, int kind,
                                                IUnknown** ppOut) = 0;
    virtual HRESULT GetApplicationObject(IUnknown** ppOut) = 0;
    virtual HRESULT GetTypeInfo_Application(ITypeInfo** ppOut) = 0;

protected:
    ~IMFNamedObjects() = default;
};
