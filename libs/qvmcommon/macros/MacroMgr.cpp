/*
 * Keeps the process-wide list of macro collections and stands between them and the macro editor.
 * Collections report additions, changes and closing through IMacroCollectionNotify, and the
 * manager passes on to an open editor what concerns visible documents. The editor calls back
 * through the embedded site part with 32-bit ids, which are looked up in the live list on every
 * call, so an id of something already closed gives an error and not a stale pointer. The commands
 * at the end open the editor, find a macro's source in it, run macros and show the macro dialog.
 */
#include "libs/qvmcommon/macros/MacroMgr.h"

#include "libs/qvmcommon/editor/SyntaxEditDoc.h"
#include "libs/qvmcommon/editor/SyntaxEditFrame.h"
#include "libs/qvmcommon/editor/SyntaxEditView.h"
#include "libs/qvmcommon/macros/BaseDocForMacros.h"
#include "libs/qvmcommon/macros/MacroAddress.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "libs/qvmcommon/ui/MacrosDlg.h"
#include "libs/qvmcommon/util/AutoDeleteManager.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/mfcui/WinApp.h"

namespace {
// Not a counted reference; the destructor clears it, so that a later GetTheMFMacroMgr creates a
// new manager and does not return a deleted one.
CMFMacroMgr* g_mgr = nullptr;

// The length is passed explicitly, so embedded null characters survive. The caller owns the
// returned string.
BSTR ToBstr(const CString& s) { return SysAllocStringLen(s.GetString(), UINT(s.GetLength())); }

// Gives the ids as a one-dimensional array of VT_I4 with lower bound 0. No ids give an array of
// length 0, not an error. The array belongs to the variant, and clearing that frees it.
HRESULT IdArray(const std::vector<LONG>& ids, VARIANT* pOut)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, ULONG(ids.size()));
    if (!psa)
        return E_OUTOFMEMORY;
    for (LONG i = 0; i < LONG(ids.size()); ++i) {
        LONG v = ids[size_t(i)];
        SafeArrayPutElement(psa, &i, &v);
    }
    pOut->vt = VT_ARRAY | VT_I4;
    pOut->parray = psa;
    return S_OK;
}
} // namespace

CMFMacroMgr::CMFMacroMgr() = default;

CMFMacroMgr::~CMFMacroMgr()
{
    if (g_mgr == this)
        g_mgr = nullptr;
}

// Returns the manager without adding a reference, unlike the two interface getters below, whose
// callers must call Release.
CMFMacroMgr* CMFMacroMgr::GetTheMFMacroMgr()
{
    if (!g_mgr) {
        g_mgr = new CMFMacroMgr;
        // The library's auto-delete manager holds the first reference until it unloads.
        CMFAutoDeleteManager::GetTheMFAutoDeleteManager().AddInterface(static_cast<IMacroCollectionNotify*>(g_mgr));
    }
    return g_mgr;
}

IMacroCollectionNotify* CMFMacroMgr::GetIMacroCollectionNotify()
{
    AddRef();
    return this;
}

IMFSyntaxEditDocSite* CMFMacroMgr::GetIMFSyntaxEditDocSite()
{
    AddRef();
    return &m_xSite;
}

STDMETHODIMP CMFMacroMgr::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // IUnknown is answered with the same pointer whichever part was asked, as COM requires for
    // comparing identities. The site has its own address because it is an embedded object and not
    // a base class.
    if (riid == IID_IUnknown || riid == IID_IMacroCollectionNotify) {
        *ppv = static_cast<IMacroCollectionNotify*>(this);
    } else if (riid == IID_IMFSyntaxEditDocSite) {
        *ppv = &m_xSite;
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CMFMacroMgr::AddRef() { return ++m_refs; }

STDMETHODIMP_(ULONG) CMFMacroMgr::Release()
{
    // The count is copied first because the member is gone once the object has deleted itself.
    ULONG n = --m_refs;
    if (!n)
        delete this;
    return n;
}

// ---- identities ----

LONG CMFMacroMgr::PDoc2DocID(const CMFBaseDocForMacros* pDoc) { return pDoc ? pDoc->GetMacroDocId() : 0; }
// Null maps to 0, the id that the lookups below refuse.
LONG CMFMacroMgr::PModule2ModuleID(const CMFMacroModule* pModule) { return pModule ? pModule->GetModuleId() : 0; }

CMFBaseDocForMacros* CMFMacroMgr::DocID2pDoc(LONG docId) const
{
    CMFMacroModuleCollection* c = DocID2pCollection(docId);
    return c ? c->GetOwnerDoc() : nullptr;
}

CMFMacroModuleCollection* CMFMacroMgr::DocID2pCollection(LONG docId) const
{
    // This check matters because a collection without an owner document has id 0 as well; without
    // it, looking up 0 would return such a collection.
    if (docId == 0)
        return nullptr;
    for (int i = 0; i < GetCollectionCount(); ++i) {
        CMFMacroModuleCollection* c = GetCollectionByIndex(i);
        if (PCollection2DocID(c) == docId)
            return c;
    }
    return nullptr;
}

// Searches the modules of all collections, whichever document they belong to; Id2Pointer adds the
// test that module and document match.
CMFMacroModule* CMFMacroMgr::ModuleID2pModule(LONG moduleId) const
{
    if (moduleId == 0)
        return nullptr;
    for (int i = 0; i < GetCollectionCount(); ++i) {
        CMFMacroModuleCollection* c = GetCollectionByIndex(i);
        for (int m = 0; m < c->GetModuleCount(); ++m)
            if (c->GetModule(m)->GetModuleId() == moduleId)
                return c->GetModule(m);
    }
    return nullptr;
}

LONG CMFMacroMgr::PCollection2DocID(const CMFMacroModuleCollection* pCollection) const
{
    return pCollection ? PDoc2DocID(pCollection->GetOwnerDoc()) : 0;
}

// Turns a pair of ids into live pointers. The outputs are cleared first, so they are null on
// failure. Both ids must be known and the module must belong to that document: a live module
// paired with another document's id is refused like an unknown one. Either output may be null if
// the caller does not need it.
HRESULT CMFMacroMgr::Id2Pointer(LONG docId, LONG moduleId, CMFMacroModuleCollection** ppCollection,
                                CMFMacroModule** ppModule) const
{
    if (ppCollection)
        *ppCollection = nullptr;
    if (ppModule)
        *ppModule = nullptr;
    CMFMacroModuleCollection* c = DocID2pCollection(docId);
    CMFMacroModule* m = ModuleID2pModule(moduleId);
    if (!c || !m || !c->IsOwnModule(m))
        return TYPE_E_ELEMENTNOTFOUND;
    if (ppCollection)
        *ppCollection = c;
    if (ppModule)
        *ppModule = m;
    return S_OK;
}

// ---- collections ----

int CMFMacroMgr::InternalAddCollection(CMFMacroModuleCollection* pCollection)
{
    int index = int(m_collections.Add(pCollection));
    CMFBaseDocForMacros* doc = pCollection->GetOwnerDoc();
    // The first collection whose document is already marked global becomes the global one; later
    // global collections join the list without replacing it. The flag is read at this moment, so
    // it must be set before the collection is added.
    if (!m_pGlobal && doc && doc->IsGlobal())
        m_pGlobal = pCollection;
    return index;
}

void CMFMacroMgr::InternalRemoveCollection(int index)
{
    CMFMacroModuleCollection* c = GetCollectionByIndex(index);
    // The pointer is not an owning one and has to go together with the list entry, or GetMacros
    // would use a collection that has left the system.
    if (c == m_pGlobal)
        m_pGlobal = nullptr;
    m_collections.RemoveAt(index);
}

void CMFMacroMgr::InternalRemoveCollection(CMFMacroModuleCollection* pCollection)
{
    int index = GetCollectionIndex(pCollection);
    if (index >= 0)
        InternalRemoveCollection(index);
}

int CMFMacroMgr::GetCollectionIndex(const CMFMacroModuleCollection* pCollection) const
{
    INT_PTR index = -1;
    return m_collections.Find(pCollection, index) ? int(index) : -1;
}

// The index is not checked here and must lie between 0 and GetCollectionCount() - 1.
CMFMacroModuleCollection* CMFMacroMgr::GetCollectionByIndex(int index) const
{
    return static_cast<CMFMacroModuleCollection*>(m_collections.GetAt(index));
}

int CMFMacroMgr::CheckDocID(LONG docId) const { return DocID2pCollection(docId) != nullptr; }

// Lists hidden documents too, in list order, with 0 for a collection that has no owner;
// GetVisibleDocuments is the filtered form.
void CMFMacroMgr::Collections2Documents(CDWordArray& out) const
{
    out.RemoveAll();
    for (int i = 0; i < GetCollectionCount(); ++i)
        out.Add(DWORD(PCollection2DocID(GetCollectionByIndex(i))));
}

// Starts at the given index itself, with negative values taken as 0, and gives -1 when no visible
// collection is left.
int CMFMacroMgr::FindNextVisibleCollaction(int from) const
{
    for (int i = std::max(from, 0); i < GetCollectionCount(); ++i)
        if (GetCollectionByIndex(i)->IsVisible())
            return i;
    return -1;
}

POSITION CMFMacroMgr::GetFirstVisibleCollection() const
{
    int i = FindNextVisibleCollaction(0);
    // A null POSITION means the end, so the index is stored plus one: index 0 becomes position 1.
    return i < 0 ? nullptr : reinterpret_cast<POSITION>(INT_PTR(i + 1));
}

// Returns the collection at the position and moves the position to the next visible one. With
// collections 0 and 2 visible and 1 hidden, the walk starts at position 1, returns collection 0
// and sets 3, then returns collection 2 and sets null. Positions are plain indexes, so the list
// must not change during a walk.
CMFMacroModuleCollection* CMFMacroMgr::GetNextVisibleCollection(POSITION& pos) const
{
    int i = int(reinterpret_cast<INT_PTR>(pos)) - 1;
    CMFMacroModuleCollection* c = (i >= 0 && i < GetCollectionCount()) ? GetCollectionByIndex(i) : nullptr;
    int next = FindNextVisibleCollaction(i + 1);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(INT_PTR(next + 1));
    return c;
}

void CMFMacroMgr::GetVisibleDocuments(CDWordArray& out) const
{
    out.RemoveAll();
    for (int i = 0; i < GetCollectionCount(); ++i)
        if (GetCollectionByIndex(i)->IsVisible())
            out.Add(DWORD(PCollection2DocID(GetCollectionByIndex(i))));
}

int CMFMacroMgr::GetMacros(CObArray& out, const CMFBaseDocForMacros* pDocument, int quickOnly, int withGlobal)
{
    // A global document is skipped here because its macros come in through m_pGlobal below;
    // otherwise they would be listed twice. The result is 1 whatever was found, not a count.
    if (pDocument && !pDocument->IsGlobal() && pDocument->GetMacroModules())
        pDocument->GetMacroModules()->GetMacros(out, quickOnly);
    if (withGlobal && m_pGlobal)
        m_pGlobal->GetMacros(out, quickOnly);
    return 1;
}

// ---- notifications from collections ----

IMFSyntaxEditDoc* CMFMacroMgr::EditorNotify() const { return FindActiveMFSyntaxEditDoc(); }

STDMETHODIMP CMFMacroMgr::OnAddMacroCollection2System(CMFMacroModuleCollection* pCollection)
{
    // A repeated announcement is ignored, so a collection has at most one entry in the list.
    if (pCollection && GetCollectionIndex(pCollection) < 0)
        InternalAddCollection(pCollection);
    return S_OK;
}

STDMETHODIMP CMFMacroMgr::OnCloseCollection(CMFMacroModuleCollection* pCollection)
{
    // An unknown or already closed collection leaves before the Release below, so closing twice
    // does not drop two references.
    if (GetCollectionIndex(pCollection) < 0)
        return S_OK;
    // The editor is told while the collection is still listed, so ids that it sends back during
    // the call can still be resolved.
    if (IMFSyntaxEditDoc* editor = EditorNotify(); editor && pCollection->IsVisible())
        editor->CloseDocNotify(PCollection2DocID(pCollection), 1);
    InternalRemoveCollection(pCollection);
    // This may delete the manager, so no member may be touched after it.
    Release();
    return S_OK;
}

// As in the other module notifications, the pointers are turned into ids for the editor, and
// nothing is sent when no editor is open or the collection is hidden.
STDMETHODIMP CMFMacroMgr::OnAddModule(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule)
{
    if (IMFSyntaxEditDoc* editor = EditorNotify(); editor && pCollection->IsVisible())
        editor->AddModuleNotify(PCollection2DocID(pCollection), PModule2ModuleID(pModule));
    return S_OK;
}

STDMETHODIMP CMFMacroMgr::OnUpdateModule(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule)
{
    if (IMFSyntaxEditDoc* editor = EditorNotify(); editor && pCollection->IsVisible())
        editor->UpdateModuleNotify(PCollection2DocID(pCollection), PModule2ModuleID(pModule));
    return S_OK;
}

STDMETHODIMP CMFMacroMgr::OnChangeModuleContents(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule)
{
    if (IMFSyntaxEditDoc* editor = EditorNotify(); editor && pCollection->IsVisible())
        editor->OnChangeModuleContents(PCollection2DocID(pCollection), PModule2ModuleID(pModule));
    return S_OK;
}

STDMETHODIMP CMFMacroMgr::OnRemoveModule(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule)
{
    if (IMFSyntaxEditDoc* editor = EditorNotify(); editor && pCollection->IsVisible())
        editor->DeleteModuleNotify(PCollection2DocID(pCollection), PModule2ModuleID(pModule));
    return S_OK;
}

// Visibility is asked of the document itself here, since no collection is passed; a null document
// is ignored.
STDMETHODIMP CMFMacroMgr::OnChangeDocumentName(CMFBaseDocForMacros* pDocument)
{
    if (IMFSyntaxEditDoc* editor = EditorNotify(); editor && pDocument && pDocument->IsVisible())
        editor->UpdateDocName(PDoc2DocID(pDocument));
    return S_OK;
}

// ---- the editor's site ----

HRESULT CMFMacroMgr::GetExistsDocuments(VARIANT* pOut)
{
    if (!pOut)
        return E_POINTER;
    // VariantInit does not free an earlier value, so the caller must pass a variant that holds
    // nothing.
    VariantInit(pOut);
    std::vector<LONG> ids;
    for (int i = 0; i < GetCollectionCount(); ++i)
        if (GetCollectionByIndex(i)->IsVisible())
            ids.push_back(PCollection2DocID(GetCollectionByIndex(i)));
    return IdArray(ids, pOut);
}

HRESULT CMFMacroMgr::GetExistsModules(LONG docId, VARIANT* pOut)
{
    if (!pOut)
        return E_POINTER;
    VariantInit(pOut);
    CMFMacroModuleCollection* c = DocID2pCollection(docId);
    if (!c)
        return TYPE_E_ELEMENTNOTFOUND;
    std::vector<LONG> ids;
    for (int m = 0; m < c->GetModuleCount(); ++m)
        ids.push_back(c->GetModule(m)->GetModuleId());
    return IdArray(ids, pOut);
}

HRESULT CMFMacroMgr::GetDocumentTitle(LONG docId, BSTR* pOut)
{
    if (!pOut)
        return E_POINTER;
    *pOut = nullptr;
    CMFMacroModuleCollection* c = DocID2pCollection(docId);
    CMFBaseDocForMacros* doc = c ? c->GetOwnerDoc() : nullptr;
    if (!doc)
        return TYPE_E_ELEMENTNOTFOUND;
    // The global flag is tested before the shared one, as in GetDocType. Both kinds get a fixed
    // resource string, and only other documents are asked for their own title.
    CString title = doc->IsGlobal() ? QvLoadString(1566) : doc->IsMultiAppGlobal() ? QvLoadString(1565) : doc->GetTitle();
    *pOut = ToBstr(title);
    return S_OK;
}

HRESULT CMFMacroMgr::GetModuleTitle(LONG docId, LONG moduleId, BSTR* pOut)
{
    if (!pOut)
        return E_POINTER;
    *pOut = nullptr;
    CMFMacroModule* m = nullptr;
    HRESULT hr = Id2Pointer(docId, moduleId, nullptr, &m);
    if (FAILED(hr))
        return hr;
    *pOut = ToBstr(m->GetModuleName());
    return S_OK;
}

HRESULT CMFMacroMgr::GetModuleContents(LONG docId, LONG moduleId, BSTR* pOut)
{
    if (!pOut)
        return E_POINTER;
    *pOut = nullptr;
    CMFMacroModule* m = nullptr;
    HRESULT hr = Id2Pointer(docId, moduleId, nullptr, &m);
    if (FAILED(hr))
        return hr;
    CString text;
    m->ExportToText(text);
    *pOut = ToBstr(text);
    return S_OK;
}

// Gives an edited text back to its module. The outputs get their "no error" values before the ids
// are checked, so they are defined even when the lookup fails; position -1 means none. Callers
// must look at the HRESULT as well as *pHasError: a text that the module does not take without
// reporting an error leaves the flag at 0 but still returns MK_E_SYNTAX.
HRESULT CMFMacroMgr::ReturnModuleContents(LONG docId, LONG moduleId, SHORT stopAtFirstError, BSTR text,
                                          SHORT checkSyntax, SHORT quiet, SHORT* pHasError, BSTR* pErrorText,
                                          LONG* pErrorPos)
{
    if (!text || !pHasError || !pErrorText || !pErrorPos)
        return E_POINTER;
    *pErrorText = nullptr;
    *pErrorPos = -1;
    *pHasError = 0;
    CMFMacroModule* m = nullptr;
    HRESULT hr = Id2Pointer(docId, moduleId, nullptr, &m);
    if (FAILED(hr))
        return hr;
    int errorFound = 0, errorPos = -1;
    CString errorText;
    // SysStringLen gives the BSTR's stored length, so a null character inside the text does not
    // cut it short.
    int taken = m->ImportFromText(CString(text, int(SysStringLen(text))), stopAtFirstError != 0, checkSyntax != 0,
                                  quiet != 0, errorFound, errorText, errorPos);
    *pErrorPos = errorPos;
    if (!errorText.IsEmpty())
        *pErrorText = ToBstr(errorText);
    *pHasError = errorFound ? -1 : 0;
    // A text the module refused (no procedure in it) is a refusal too, so that it is not lost.
    return errorFound || !taken ? MK_E_SYNTAX : S_OK;
}

// An id that is no longer known is ignored and still gives S_OK, unlike in the queries above.
HRESULT CMFMacroMgr::SetModify(LONG docId)
{
    if (CMFBaseDocForMacros* doc = DocID2pDoc(docId))
        doc->SetModifiedFlag(TRUE);
    return S_OK;
}

HRESULT CMFMacroMgr::QuerySave(LONG docId, LONG moduleId, LONG* pResult)
{
    if (!pResult)
        return E_POINTER;
    CMFMacroModuleCollection* c = nullptr;
    CMFMacroModule* m = nullptr;
    HRESULT hr = Id2Pointer(docId, moduleId, &c, &m);
    if (FAILED(hr))
        return hr;
    CMFBaseDocForMacros* doc = c->GetOwnerDoc();
    if (!doc) {
        *pResult = 1;
        return S_OK;
    }
    // The decision belongs to the document: this call is virtual, and the base class answers 1.
    return doc->OnQuerySaveMacros(c, m, pResult);
}

// ---- commands ----

CMFSyntaxEditDoc* CMFMacroMgr::FindActiveMFSyntaxEditDoc() const
{
    if (!m_pTemplate)
        return nullptr;
    // Takes the template's first document, whether or not it has the focus. It is looked up on
    // each call and not stored, so closing the editor leaves no stale pointer here.
    POSITION pos = m_pTemplate->GetFirstDocPosition();
    return pos ? dynamic_cast<CMFSyntaxEditDoc*>(m_pTemplate->GetNextDoc(pos)) : nullptr;
}

HRESULT CMFMacroMgr::SaveIfModify(CMFBaseDocForMacros* pDocument, CMFMacroModule* pModule, int mode)
{
    CMFSyntaxEditDoc* editor = FindActiveMFSyntaxEditDoc();
    if (!editor || !editor->IsModified(PDoc2DocID(pDocument), PModule2ModuleID(pModule)))
        return S_OK;
    int code = editor->Save(mode);
    // Codes 0, 1 and 3 let the caller go on; others give E_FAIL. ShowMacrosDlg draws the same line
    // when it stops on 2 and 4.
    return code == 0 || code == 1 || code == 3 ? S_OK : E_FAIL;
}

// Brings up the editor, at the given macro if there is one. An existing editor document is reused,
// with a new frame if it has none; otherwise document and frame are created. A null address opens
// the editor with both ids 0. Returns 0 without a template or when the frame of a new editor
// cannot be created.
int CMFMacroMgr::ProcessEditMacroText(CMFMacroAddress* pAddress)
{
    if (!m_pTemplate)
        return 0;
    LONG docId = pAddress ? PDoc2DocID(pAddress->GetDoc()) : 0;
    LONG moduleId = pAddress ? PModule2ModuleID(pAddress->GetModule()) : 0;
    if (CMFSyntaxEditDoc* editor = FindActiveMFSyntaxEditDoc()) {
        CMFSyntaxEditFrame* frame = editor->GetSplitedFrame();
        if (!frame) {
            frame = dynamic_cast<CMFSyntaxEditFrame*>(m_pTemplate->CreateNewFrame(editor, nullptr));
            if (frame)
                m_pTemplate->InitialUpdateFrame(frame, editor, TRUE);
        }
        if (frame)
            ::BringWindowToTop(frame->GetSafeHwnd());
        if (pAddress) {
            // The module's ids go to the editor before the name is searched, because
            // GotoMacroSource looks through the text that the view holds.
            editor->GoToError(0, docId, moduleId);
            GotoMacroSource(pAddress->GetMacro(), editor->GetTextView());
        }
        return 1;
    }
    IMFSyntaxEditDocSite* site = GetIMFSyntaxEditDocSite();
    auto* editor = new CMFSyntaxEditDoc(site, docId, moduleId);
    // Gives back the reference that the getter added for this call; without it the manager's count
    // could never reach zero.
    site->Release();
    m_pTemplate->AddDocument(editor);
    CFrameWnd* frame = m_pTemplate->CreateNewFrame(editor, nullptr);
    if (!frame) {
        // The document was already added to the template, so it is taken out of the list before it
        // is deleted.
        m_pTemplate->RemoveDocument(editor);
        delete editor;
        return 0;
    }
    // The document is set up before InitialUpdateFrame, which makes the views do their first
    // update from it.
    editor->OnNewDocument();
    m_pTemplate->InitialUpdateFrame(frame, editor, TRUE);
    if (CMFSyntaxEditView* view = editor->GetTextView()) {
        if (pAddress)
            GotoMacroSource(pAddress->GetMacro(), view);
        view->RecalcVertScrollBar();
        view->RecalcHorzScrollBar();
    }
    return 1;
}

int CMFMacroMgr::GetLineOfDeclaration(CString name, CMFSyntaxEditView* pView)
{
    if (!pView || name.IsEmpty())
        return -1;
    CPoint first(-1, -1), from(0, 0), found;
    while (pView->FindTextStart(name, from, 0, TRUE, &found)) {
        if (first.x < 0)
            first = found;
        else if (found == first)
            break;
        CPoint p(0, found.y);
        pView->SkipAllWhiteSpaces(&p);
        CPoint sub;
        bool subHere = pView->FindTextStart(u"Sub", p, 0, FALSE, &sub) && sub == p;
        if (subHere) {
            CPoint q(p.x + 3, p.y);
            if (pView->SkipAllWhiteSpaces(&q) && q == found)
                return found.y;
        }
        // Moves one column past the hit, or the next search would find the same place again.
        from = CPoint(found.x + 1, found.y);
    }
    return -1;
}

int CMFMacroMgr::GotoMacroSource(const CString& name, CMFSyntaxEditView* pView)
{
    // A null view or an empty name also gives -1, so the view is not used below without having
    // been checked.
    int line = GetLineOfDeclaration(name, pView);
    if (line < 0)
        return 0;
    pView->HighlightText(CPoint(0, line), 0);
    return 1;
}

HRESULT CMFMacroMgr::GoToError(CMFMacroModule* pModule, LONG offset)
{
    CMFSyntaxEditDoc* editor = FindActiveMFSyntaxEditDoc();
    if (editor && editor->GetSplitedFrame()) {
        editor->GetSplitedFrame()->MDIActivate();
    } else {
        ProcessEditMacroText(nullptr);
        // Looked up again because the call above may have just created the editor; it is still
        // null if that failed, and the method then returns S_OK without moving anywhere.
        editor = FindActiveMFSyntaxEditDoc();
    }
    if (!editor)
        return S_OK;
    LONG docId = pModule ? PDoc2DocID(pModule->GetDocContext()) : 0;
    LONG moduleId = pModule ? PModule2ModuleID(pModule) : 0;
    editor->GoToError(offset, docId, moduleId);
    return S_OK;
}

// Runs the macro that contains the given text position. Ids that are no longer valid end the call
// silently, while a position outside any macro is reported to the user.
void CMFMacroMgr::RunMacroByPos(LONG docId, LONG moduleId, LONG position)
{
    CMFMacroModule* m = nullptr;
    if (FAILED(Id2Pointer(docId, moduleId, nullptr, &m)))
        return;
    CMFMacroAddress address;
    if (!m->FindMacroByPos(position, address)) {
        AfxMessageBox(QvLoadString(1550), MB_OK);
        return;
    }
    m->ExecuteMacroOnce(address.GetMacro());
}

int CMFMacroMgr::ProcessRun(CMFMacroAddress& address) { return address.ExecuteOnce(); }

int CMFMacroMgr::ShowMacrosDlg(const CQVArray& collections)
{
    if (CMFSyntaxEditDoc* editor = FindActiveMFSyntaxEditDoc()) {
        // Pending edits are saved before the dialog opens; codes 2 and 4 stop the command.
        int code = editor->Save(0);
        if (code == 2 || code == 4)
            return 0;
    }
    CMFMacrosDlg dlg(AfxGetMainWnd());
    if (!dlg.Init(collections))
        return 0;
    if (dlg.DoModal() != IDOK || dlg.GetAction() > 3)
        return 0;
    CMFMacroAddress address = dlg.GetResult();
    // Action 2 runs the chosen macro, 3 needs nothing more, and the remaining values up to 3 open
    // its source. Higher values have already returned 0 above.
    switch (dlg.GetAction()) {
    case 2:
        return ProcessRun(address);
    case 3:
        return 1;
    default:
        return ProcessEditMacroText(&address);
    }
}

// ---- the site part ----

STDMETHODIMP CMFMacroMgr::XSite::QueryInterface(REFIID riid, void** ppv) { return Outer()->QueryInterface(riid, ppv); }
// The site has no count of its own: a reference to it is a reference to the manager, which
// therefore lives as long as the editor holds either interface.
STDMETHODIMP_(ULONG) CMFMacroMgr::XSite::AddRef() { return Outer()->AddRef(); }
STDMETHODIMP_(ULONG) CMFMacroMgr::XSite::Release() { return Outer()->Release(); }
STDMETHODIMP CMFMacroMgr::XSite::GetExistsDocuments(VARIANT* pOut) { return Outer()->GetExistsDocuments(pOut); }
STDMETHODIMP CMFMacroMgr::XSite::GetExistsModules(LONG docId, VARIANT* pOut)
{
    return Outer()->GetExistsModules(docId, pOut);
}
STDMETHODIMP CMFMacroMgr::XSite::GetDocumentTitle(LONG docId, BSTR* pOut) { return Outer()->GetDocumentTitle(docId, pOut); }
STDMETHODIMP CMFMacroMgr::XSite::GetModuleTitle(LONG docId, LONG moduleId, BSTR* pOut)
{
    return Outer()->GetModuleTitle(docId, moduleId, pOut);
}
STDMETHODIMP CMFMacroMgr::XSite::GetModuleContents(LONG docId, LONG moduleId, BSTR* pOut)
{
    return Outer()->GetModuleContents(docId, moduleId, pOut);
}
// Like the other site methods, passes its arguments on unchanged, so the checks and the clearing
// of outputs are done once, in the manager.
STDMETHODIMP CMFMacroMgr::XSite::ReturnModuleContents(LONG docId, LONG moduleId, SHORT stop, BSTR text, SHORT check,
                                                      SHORT quiet, SHORT* pHasError, BSTR* pErrorText, LONG* pErrorPos)
{
    return Outer()->ReturnModuleContents(docId, moduleId, stop, text, check, quiet, pHasError, pErrorText, pErrorPos);
}
STDMETHODIMP CMFMacroMgr::XSite::SetModify(LONG docId) { return Outer()->SetModify(docId); }
STDMETHODIMP CMFMacroMgr::XSite::QuerySave(LONG docId, LONG moduleId, LONG* pResult)
{
    return Outer()->QuerySave(docId, moduleId, pResult);
}
