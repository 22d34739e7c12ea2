// CMFMacroMgr: the one macro manager of the process. It knows every live module collection
// and the global one, hears their notifications and forwards them to the open macro editor,
// serves the editor through IMFSyntaxEditDocSite, and offers the framework the macro
// commands: the macros dialog, the editor at a macro, an error, a run by position.
#pragma once

#include "libs/qvmcommon/common/QVArray.h"
#include "libs/qvmcommon/macros/MacroInterfaces.h"
#include "platform/mfc/CmdTarget.h"

#include <atomic>

class CMultiDocTemplate;
class CMFMacroModuleCollection;
class CMFMacroModule;
class CMFMacroAddress;
class CMFBaseDocForMacros;
class CMFSyntaxEditDoc;
class CMFSyntaxEditView;

// The notifications arrive on the manager itself because it inherits IMacroCollectionNotify
// directly. The editor's interface has identity and counting methods of its own, so the nested
// XSite object carries it instead.
class CMFMacroMgr : public CCmdTarget, public IMacroCollectionNotify {
public:
    // Modules and collections call through this pointer without testing it, for example in
    // CMFMacroModule::Write and in the first notification of a collection, so it has to return a
    // manager whenever one of them is in use.
    static CMFMacroMgr* GetTheMFMacroMgr();
    // Null until a global collection has been set, so a caller has to allow for that.
    CMFMacroModuleCollection* GetGlobalModuleCollection() const { return m_pGlobal; }
    void SetMultiDocTemplateForSyntaxEdit(CMultiDocTemplate* pTemplate) { m_pTemplate = pTemplate; }
    CMultiDocTemplate* GetMultiDocTemplateForSyntaxEdit() const { return m_pTemplate; }
    // Each adds one external reference.
    IMacroCollectionNotify* GetIMacroCollectionNotify();
    IMFSyntaxEditDocSite* GetIMFSyntaxEditDocSite();

    // IUnknown: the manager's external reference count.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IMacroCollectionNotify
    STDMETHODIMP OnAddMacroCollection2System(CMFMacroModuleCollection* pCollection) override;
    // Can arrive twice for one collection: once from the collection's own OnCloseCollection and
    // again from its destructor. In the second case the object is being destroyed, but its modules
    // are still in its list.
    STDMETHODIMP OnCloseCollection(CMFMacroModuleCollection* pCollection) override;
    // Sent after the module has joined the collection's list, so a lookup made from here already
    // finds it.
    STDMETHODIMP OnAddModule(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule) override;
    STDMETHODIMP OnUpdateModule(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule) override;
    // A module starts this from OnChangeFullText by way of its parent collection. It is sent
    // before a running engine is restarted, and also when the engine is stopped.
    STDMETHODIMP OnChangeModuleContents(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule) override;
    // Sent while the module is still listed and alive. Its pointer must not be kept past this
    // call, because DeleteModule destroys the module right afterwards.
    STDMETHODIMP OnRemoveModule(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule) override;
    STDMETHODIMP OnChangeDocumentName(CMFBaseDocForMacros* pDocument) override;

    // ---- the editor's site ----
    virtual HRESULT GetExistsDocuments(VARIANT* pOut);
    // From here on the editor names documents and modules by LONG ids, not by pointers, so each
    // request has to be resolved through the identity functions below.
    virtual HRESULT GetExistsModules(LONG docId, VARIANT* pOut);
    virtual HRESULT GetDocumentTitle(LONG docId, BSTR* pOut);
    virtual HRESULT GetModuleTitle(LONG docId, LONG moduleId, BSTR* pOut);
    virtual HRESULT GetModuleContents(LONG docId, LONG moduleId, BSTR* pOut);
    // The signature is repeated in XSite, as are those of the other site methods, so a changed
    // parameter has to be changed in both places and in IMFSyntaxEditDocSite.
    virtual HRESULT ReturnModuleContents(LONG docId, LONG moduleId, SHORT stopAtFirstError, BSTR text,
                                         SHORT checkSyntax, SHORT quiet, SHORT* pHasError, BSTR* pErrorText,
                                         LONG* pErrorPos);
    virtual HRESULT SetModify(LONG docId);
    virtual HRESULT QuerySave(LONG docId, LONG moduleId, LONG* pResult);

    // ---- identities: documents and modules by their process-unique ids ----
    static LONG PDoc2DocID(const CMFBaseDocForMacros* pDoc);
    // Needs no manager because an identity belongs to the object itself. The reverse lookups are
    // instance members, since they depend on the collections this manager knows.
    static LONG PModule2ModuleID(const CMFMacroModule* pModule);
    CMFBaseDocForMacros* DocID2pDoc(LONG docId) const;
    CMFMacroModuleCollection* DocID2pCollection(LONG docId) const;
    CMFMacroModule* ModuleID2pModule(LONG moduleId) const;
    LONG PCollection2DocID(const CMFMacroModuleCollection* pCollection) const;
    HRESULT Id2Pointer(LONG docId, LONG moduleId, CMFMacroModuleCollection** ppCollection,
                       CMFMacroModule** ppModule) const;

    // ---- collections ----
    int InternalAddCollection(CMFMacroModuleCollection* pCollection);
    void InternalRemoveCollection(int index);
    void InternalRemoveCollection(CMFMacroModuleCollection* pCollection);
    int GetCollectionIndex(const CMFMacroModuleCollection* pCollection) const;
    CMFMacroModuleCollection* GetCollectionByIndex(int index) const;
    // A second spelling of GetCollectionByIndex; it adds no behaviour, so changes to the lookup
    // belong there.
    CMFMacroModuleCollection* GetColection(int index) const { return GetCollectionByIndex(index); }
    int GetCollectionCount() const { return int(m_collections.GetSize()); }
    int CheckDocID(LONG docId) const;
    void Collections2Documents(CDWordArray& out) const;
    int FindNextVisibleCollaction(int from) const;
    POSITION GetFirstVisibleCollection() const;
    CMFMacroModuleCollection* GetNextVisibleCollection(POSITION& pos) const;
    void GetVisibleDocuments(CDWordArray& out) const;
    int GetMacros(CObArray& out, const CMFBaseDocForMacros* pDocument, int quickOnly, int withGlobal);

    // ---- commands ----
    int ShowMacrosDlg(const CQVArray& collections);
    int ProcessEditMacroText(CMFMacroAddress* pAddress);
    int GotoMacroSource(const CString& name, CMFSyntaxEditView* pView);
    int GetLineOfDeclaration(CString name, CMFSyntaxEditView* pView);
    HRESULT GoToError(CMFMacroModule* pModule, LONG offset);
    void RunMacroByPos(LONG docId, LONG moduleId, LONG position);
    // CMFMacroModule::Write passes mode 1 and goes on writing whatever the result, while
    // ExecuteMacroOnce passes mode 0 and gives up the run when the result is a failure. A change
    // to either mode or to the result affects saving or running.
    HRESULT SaveIfModify(CMFBaseDocForMacros* pDocument, CMFMacroModule* pModule, int mode);
    CMFSyntaxEditDoc* FindActiveMFSyntaxEditDoc() const;
    int ProcessRun(CMFMacroAddress& address);

    // The editor's notification interface of the open editor document, or null.
    IMFSyntaxEditDoc* EditorNotify() const;

protected:
    // Protected like the destructor, so outside code cannot create or delete a manager and has to
    // go through GetTheMFMacroMgr.
    CMFMacroMgr();
    ~CMFMacroMgr() override;

private:
    class XSite final : public IMFSyntaxEditDocSite {
    public:
        // Only stores the pointer, which matters because the manager passes its own address while
        // it is still being constructed.
        explicit XSite(CMFMacroMgr* outer) : m_outer(outer) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP GetExistsDocuments(VARIANT* pOut) override;
        STDMETHODIMP GetExistsModules(LONG docId, VARIANT* pOut) override;
        STDMETHODIMP GetDocumentTitle(LONG docId, BSTR* pOut) override;
        STDMETHODIMP GetModuleTitle(LONG docId, LONG moduleId, BSTR* pOut) override;
        STDMETHODIMP GetModuleContents(LONG docId, LONG moduleId, BSTR* pOut) override;
        STDMETHODIMP ReturnModuleContents(LONG docId, LONG moduleId, SHORT stopAtFirstError, BSTR text,
                                          SHORT checkSyntax, SHORT quiet, SHORT* pHasError, BSTR* pErrorText,
                                          LONG* pErrorPos) override;
        STDMETHODIMP SetModify(LONG docId) override;
        STDMETHODIMP QuerySave(LONG docId, LONG moduleId, LONG* pResult) override;
        CMFMacroMgr* Outer() { return m_outer; }

    private:
        // Not reference counted: the site is a member of the manager it points to, so it cannot
        // outlive it, and a counted reference would make the manager hold itself.
        CMFMacroMgr* m_outer;
    } m_xSite{this};

    CQVArray m_collections{FALSE};
    CMFMacroModuleCollection* m_pGlobal = nullptr;
    CMultiDocTemplate* m_pTemplate = nullptr;
    // Starts at 1, so a new manager already has one reference outstanding. Being atomic covers
    // this counter alone; the list and pointers above have no such protection.
    std::atomic<ULONG> m_refs{1};
};
