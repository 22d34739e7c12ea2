// The form tree (CQVBaseFormTree) through which the outside form editor lists, creates, opens
// and deletes macro forms, and the one connection to that editor (CQVConnect2EditorForms)
// through which forms are handed to it. Documents and forms are named to the editor by
// identities (DocID -1 for the application's forms), checked against the live lists before use.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/OcIdl.h"

#include <vector>

// IProvideClassInfo::GetClassInfo, not the window-class function of WinUser.h.
#pragma push_macro("GetClassInfo")
#undef GetClassInfo

class CQVDoc;
class CQVDocForMacros;
class CQVMacroForm;
class CQVMacroFormCollection;

namespace qvcore {
extern const IID IID_IQVBaseFormTree;
extern const IID IID_IFormEditor;
extern const IID IID_IEditorFormTree;
extern const IID IID_IQVMacroForm;
extern const CLSID CLSID_FormEditor;
} // namespace qvcore

// The editor's main interface: the entries the framework calls sit at positions 7-13.
struct IFormEditor : IUnknown {
    STDMETHOD(Reserved3)() PURE;
    STDMETHOD(Reserved4)() PURE;
    STDMETHOD(Reserved5)() PURE;
    STDMETHOD(Reserved6)() PURE;
    STDMETHOD(CreateNew)(IUnknown* form, LONG reserved) PURE;
    STDMETHOD(CancelEdit)(IUnknown* form, LONG reserved) PURE;
    STDMETHOD(Reserved9)() PURE;
    STDMETHOD(GoEdit)(IUnknown* form, LONG reserved, VARIANT design) PURE;
    STDMETHOD(ShowEdit)(IUnknown* form, LONG reserved) PURE;
    STDMETHOD(PrepareWrite)(IUnknown* form, LONG reserved) PURE;
    STDMETHOD(ShowTree)(IUnknown* tree) PURE;
};

// The editor's tree object, told of every change of the collections and forms.
struct IEditorFormTree : IUnknown {
    STDMETHOD(Reserved3)() PURE;
    STDMETHOD(Reserved4)() PURE;
    STDMETHOD(Reserved5)() PURE;
    STDMETHOD(Reserved6)() PURE;
    STDMETHOD(OnCollectionsChanged)(IUnknown* tree) PURE;
    STDMETHOD(OnFormDeleted)(IUnknown* tree, LONG docId, LONG formId) PURE;
    STDMETHOD(OnFormAdded)(IUnknown* tree, LONG docId, LONG formId) PURE;
    STDMETHOD(OnFormUpdated)(IUnknown* tree, LONG docId, LONG formId) PURE;
    STDMETHOD(OnCollectionClosed)(IUnknown* tree, LONG docId) PURE;
    STDMETHOD(OnTreeReleased)(IUnknown* tree) PURE;
    STDMETHOD(OnDocumentRenamed)(IUnknown* tree, LONG docId) PURE;
};

// A form as the editor calls it back.
struct IQVMacroForm : IUnknown {
    STDMETHOD(OnCloseEdit)(LONG formIndex) PURE;
    STDMETHOD(ReturnForm)(VARIANT design, BSTR title, LONG formIndex) PURE;
    STDMETHOD(GetIQVBaseFormTree)(IDispatch** ppTree) PURE;
};

class CQVConnect2EditorForms {
public:
    static CQVConnect2EditorForms& Get();
    ~CQVConnect2EditorForms();

    // Starts the editor once; false (after message 23408) when it cannot be started.
    bool StartEditor();
    bool IsStarted() const { return m_pEditor != nullptr; }
    HRESULT CreateNew(IUnknown* form);
    HRESULT CancelEdit(IUnknown* form);
    HRESULT GoEdit(IUnknown* form, const VARIANT& design);
    HRESULT ShowEdit(IUnknown* form);
    HRESULT PrepareWrite(IUnknown* form);
    // The tree's use: ShowTree after starting the editor for it.
    HRESULT ShowTree(IUnknown* tree);
    // A form the editor no longer holds; the editor goes when nothing uses it.
    void RemoveForm(IUnknown* form);
    void OnTreeReleased();

private:
    CQVConnect2EditorForms() = default;
    // Starts the editor when needed and lists the form; false when it cannot be started.
    bool Hand(IUnknown* form);
    void ReleaseEditor();

    IFormEditor* m_pEditor = nullptr;
    bool m_bTree = false;
    bool m_bProcessEnd = false;
    std::vector<IUnknown*> m_edited;
};

class CQVBaseFormTree final : public IDispatch, public IProvideClassInfo {
public:
    // The process's tree with a reference for the caller; made on first use.
    static CQVBaseFormTree* GetTheQVBaseFormTree();
    // The tree when it exists (no reference); collections tell it their changes.
    static CQVBaseFormTree* Existing();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override;

    // The framework's form editor command: the editor's language, then its tree window.
    HRESULT StartFormEditor();
    void UpdateCollections();

    // The automation members, by their type library's names.
    HRESULT DeleteForm(LONG docId, LONG formId);
    HRESULT AddNewForm(LONG docId);
    HRESULT EditForm(LONG docId, LONG formId);
    HRESULT GetInterfaceToQVMacroForm(LONG docId, LONG formId, IUnknown** ppUnk);
    HRESULT GetExistsDocuments(VARIANT* pVal);
    HRESULT GetExistsForms(LONG docId, VARIANT* pVal);
    HRESULT SetConnection(IUnknown* pConnection);
    HRESULT ReleaseConnection();
    HRESULT GetApplicationTitle(BSTR* pVal);
    HRESULT GetDocumentTitle(LONG docId, BSTR* pVal);
    HRESULT GetFormTitle(LONG docId, LONG formId, BSTR* pVal);

    // Notifications of the collections.
    void OnAddFormCollection2System(CQVMacroFormCollection* collection);
    void OnCloseCollection(CQVMacroFormCollection* collection);
    void OnAddForm(CQVMacroFormCollection* collection, CQVMacroForm* form);
    void OnUpdateForm(CQVMacroFormCollection* collection, CQVMacroForm* form);
    void OnDeleteForm(CQVMacroFormCollection* collection, CQVMacroForm* form);
    void OnChangeDocumentName(CQVDocForMacros* document);

    static LONG DocIdOf(const CQVMacroFormCollection* collection);
    int GetCollectionIndex(const CQVMacroFormCollection* collection) const;
    HRESULT Id2Pointer(LONG docId, LONG formId, CQVMacroFormCollection*& collection, CQVMacroForm*& form) const;
    const std::vector<CQVMacroFormCollection*>& Collections() const { return m_collections; }

private:
    CQVBaseFormTree();
    ~CQVBaseFormTree();
    CQVMacroFormCollection* CheckDocID(LONG docId) const;
    template <class F>
    void Send(F&& call);

    ULONG m_cRef = 1;
    ITypeInfo* m_pTypeInfo = nullptr;
    IUnknown* m_pConnection = nullptr;
    std::vector<CQVMacroFormCollection*> m_collections;
};

#pragma pop_macro("GetClassInfo")
