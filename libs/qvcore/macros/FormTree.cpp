/*
 * Links the macro forms of the application and the open documents with a form editor reached
 * through COM. The editor connection creates the editor at first need, remembers the forms handed
 * to it and lets it go once no form and no tree uses it. A single tree object lists the form
 * collections and answers requests by number: a document id picks the collection, a form id the
 * form in it. Changes travel the other way, through the tree's notification methods to the
 * connection stored by SetConnection.
 */
#include "libs/qvcore/macros/FormTree.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/automation/Automation.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/macros/AutoObjects.h"
#include "libs/qvcore/macros/DocForMacros.h"
#include "libs/qvcore/macros/MacroForms.h"
#include "libs/qvcore/macros/MacroServices.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleIdl.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <algorithm>

#pragma push_macro("GetClassInfo")
#undef GetClassInfo

const IID qvcore::IID_IQVBaseFormTree = qvcom::ParseGuidLiteral("4020CA81-013D-11D3-8F24-0020AF44316C");
const IID qvcore::IID_IFormEditor = qvcom::ParseGuidLiteral("A2925B81-F70A-11D2-8F24-0020AF44316C");
const IID qvcore::IID_IEditorFormTree = qvcom::ParseGuidLiteral("243DAFE1-FEF9-11D2-8F24-0020AF44316C");
const IID qvcore::IID_IQVMacroForm = qvcom::ParseGuidLiteral("577DF341-F3E8-11D2-8F24-0020AF44316C");
const CLSID qvcore::CLSID_FormEditor = qvcom::ParseGuidLiteral("4614FF4F-EFAF-4219-B9F2-09B862B8D834");

namespace {

// DeleteForm's answer for a form that is running. The top bit is set, so FAILED is true for it.
constexpr HRESULT kFormIsRunning = HRESULT(0x80007001);
// A plain pointer without a reference of its own; the tree's destructor sets it back to null.
CQVBaseFormTree* g_tree = nullptr;

// Copies the values into a zero-based array of VT_I4, so three values get the indexes 0 to 2. An
// empty vector gives an array without elements. Null means the array could not be allocated, which
// the callers report as E_OUTOFMEMORY.
SAFEARRAY* LongArray(const std::vector<LONG>& values)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, ULONG(values.size()));
    if (array == nullptr)
        return nullptr;
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
        std::copy(values.begin(), values.end(), static_cast<LONG*>(data));
        SafeArrayUnaccessData(array);
    }
    return array;
}

} // namespace

// ---- the editor connection ----

CQVConnect2EditorForms& CQVConnect2EditorForms::Get()
{
    // Built at the first call and destroyed at process end, which is when the destructor below
    // runs.
    static CQVConnect2EditorForms connection;
    return connection;
}

CQVConnect2EditorForms::~CQVConnect2EditorForms()
{
    // Set before the editor is released: a tree destroyed from now on still calls OnTreeReleased,
    // and the flag makes that call return without touching the editor again.
    m_bProcessEnd = true;
    ReleaseEditor();
}

// Leaves m_pEditor set when it returns true, and does nothing if the editor is already there. A
// failure at any step leaves m_pEditor null, so the single test near the end covers creation,
// running and the interface query.
bool CQVConnect2EditorForms::StartEditor()
{
    if (m_pEditor != nullptr)
        return true;
    IUnknown* object = nullptr;
    HRESULT hr = CoCreateInstance(qvcore::CLSID_FormEditor, nullptr, 0x17, IID_IUnknown, reinterpret_cast<void**>(&object));
    // The second attempt drops the remote server bit (0x10) from the class context, for systems
    // that reject the first value as an invalid argument.
    if (hr == E_INVALIDARG)
        hr = CoCreateInstance(qvcore::CLSID_FormEditor, nullptr, 0x7, IID_IUnknown, reinterpret_cast<void**>(&object));
    // OleRun brings the object into its running state before the editor interface is asked for.
    if (SUCCEEDED(hr) && object != nullptr && SUCCEEDED(OleRun(object)))
        object->QueryInterface(qvcore::IID_IFormEditor, reinterpret_cast<void**>(&m_pEditor));
    // The reference from creation is no longer needed, since m_pEditor holds its own.
    if (object)
        object->Release();
    if (m_pEditor == nullptr) {
        AfxMessageBox(23408, MB_OK);
        return false;
    }
    return true;
}

void CQVConnect2EditorForms::ReleaseEditor()
{
    if (m_pEditor) {
        m_pEditor->Release();
        m_pEditor = nullptr;
    }
}

// Makes sure the editor is there and notes the form as being edited. A form is listed once, and
// only after the editor has started, so a failed start leaves the list as it was. The list stores
// bare pointers without a reference, so RemoveForm has to be called before a form's object goes
// away.
bool CQVConnect2EditorForms::Hand(IUnknown* form)
{
    if (std::find(m_edited.begin(), m_edited.end(), form) != m_edited.end())
        return m_pEditor != nullptr || StartEditor();
    if (!StartEditor())
        return false;
    m_edited.push_back(form);
    return true;
}

// Hand is evaluated first, so m_pEditor is used only when it is set, and a failed start becomes
// E_UNEXPECTED. The four calls that follow work the same way.
HRESULT CQVConnect2EditorForms::CreateNew(IUnknown* form)
{
    return Hand(form) ? m_pEditor->CreateNew(form, 0) : E_UNEXPECTED;
}

HRESULT CQVConnect2EditorForms::CancelEdit(IUnknown* form)
{
    return Hand(form) ? m_pEditor->CancelEdit(form, 0) : E_UNEXPECTED;
}

HRESULT CQVConnect2EditorForms::GoEdit(IUnknown* form, const VARIANT& design)
{
    return Hand(form) ? m_pEditor->GoEdit(form, 0, design) : E_UNEXPECTED;
}

HRESULT CQVConnect2EditorForms::ShowEdit(IUnknown* form)
{
    return Hand(form) ? m_pEditor->ShowEdit(form, 0) : E_UNEXPECTED;
}

HRESULT CQVConnect2EditorForms::PrepareWrite(IUnknown* form)
{
    return Hand(form) ? m_pEditor->PrepareWrite(form, 0) : E_UNEXPECTED;
}

HRESULT CQVConnect2EditorForms::ShowTree(IUnknown* tree)
{
    if (!StartEditor())
        return E_UNEXPECTED;
    // The tree counts as a user of the editor apart from the forms. The flag is set before the
    // call, so a form removed while ShowTree runs does not release the editor.
    m_bTree = true;
    return m_pEditor->ShowTree(tree);
}

// A form that was never handed over is ignored. With forms A and B listed and no tree shown,
// removing A keeps the editor and removing B releases it.
void CQVConnect2EditorForms::RemoveForm(IUnknown* form)
{
    auto it = std::find(m_edited.begin(), m_edited.end(), form);
    if (it == m_edited.end())
        return;
    m_edited.erase(it);
    if (m_edited.empty() && !m_bTree)
        ReleaseEditor();
}

// The tree's counterpart to RemoveForm: the editor stays as long as a form is still listed.
void CQVConnect2EditorForms::OnTreeReleased()
{
    if (m_bProcessEnd)
        return;
    m_bTree = false;
    if (m_edited.empty())
        ReleaseEditor();
}

// ---- the tree ----

CQVBaseFormTree* CQVBaseFormTree::GetTheQVBaseFormTree()
{
    // The first call creates the tree and gives its initial reference to the manager, which keeps
    // the tree alive between callers. Each caller gets one more reference from the AddRef below
    // and has to release it.
    if (g_tree == nullptr) {
        g_tree = new CQVBaseFormTree();
        if (CQVAutoDeleteManager* manager = GetAppAutoDeleteManager())
            manager->AddInterface(static_cast<IDispatch*>(g_tree)); // takes the first reference
    }
    g_tree->AddRef();
    return g_tree;
}

// Looks without creating: null when there is no tree, and no reference is added.
CQVBaseFormTree* CQVBaseFormTree::Existing() { return g_tree; }

CQVBaseFormTree::CQVBaseFormTree() { UpdateCollections(); }

CQVBaseFormTree::~CQVBaseFormTree()
{
    if (m_pTypeInfo)
        m_pTypeInfo->Release();
    if (m_pConnection) {
        // Sent while m_pConnection is still held, because Send works through it.
        Send([&](IEditorFormTree* t) { t->OnTreeReleased(static_cast<IDispatch*>(this)); });
        m_pConnection->Release();
        m_pConnection = nullptr;
    }
    // Clearing the pointer lets the next GetTheQVBaseFormTree build a new tree.
    if (g_tree == this)
        g_tree = nullptr;
    CQVConnect2EditorForms::Get().OnTreeReleased();
}

// Rebuilds the list from scratch, with the application's collection first and then those of the
// open documents. Without an application collection the list stays empty, whatever documents are
// open.
void CQVBaseFormTree::UpdateCollections()
{
    m_collections.clear();
    CQVMacroFormCollection* application = qvcore::macros::GetAppMacroForms();
    if (application == nullptr)
        return;
    m_collections.push_back(application);
    CObArray docs;
    if (CQVApp* app = QVGetApp())
        app->GetOpenDocuments(docs);
    // Objects that are no CQVDoc and documents without a forms collection are passed over.
    for (INT_PTR i = 0; i < docs.GetSize(); ++i)
        if (auto* doc = dynamic_cast<CQVDoc*>(docs[i]))
            if (CQVMacroFormCollection* forms = doc->GetMacroPart()->GetForms())
                m_collections.push_back(forms);
}

STDMETHODIMP CQVBaseFormTree::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == qvcore::IID_IQVBaseFormTree)
        *ppv = static_cast<IDispatch*>(this);
    else if (riid == IID_IProvideClassInfo)
        *ppv = static_cast<IProvideClassInfo*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CQVBaseFormTree::AddRef() { return ++m_cRef; }

STDMETHODIMP_(ULONG) CQVBaseFormTree::Release()
{
    const ULONG left = --m_cRef;
    if (left == 0)
        delete this;
    return left;
}

STDMETHODIMP CQVBaseFormTree::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo == nullptr)
        return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

STDMETHODIMP CQVBaseFormTree::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo == nullptr)
        return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0)
        return DISP_E_BADINDEX;
    if (m_pTypeInfo == nullptr)
        m_pTypeInfo = qvcore::GetFrameworkTypeInfo(qvcore::IID_IQVBaseFormTree);
    if (m_pTypeInfo == nullptr)
        return TYPE_E_CANTLOADLIBRARY;
    m_pTypeInfo->AddRef();
    *ppTInfo = m_pTypeInfo;
    return S_OK;
}

STDMETHODIMP CQVBaseFormTree::GetClassInfo(ITypeInfo** ppTI) { return GetTypeInfo(0, 0, ppTI); }

STDMETHODIMP CQVBaseFormTree::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId)
{
    ITypeInfo* info = nullptr;
    HRESULT hr = GetTypeInfo(0, 0, &info);
    // On success GetTypeInfo has added a reference, which is given back after the lookup.
    if (FAILED(hr))
        return hr;
    hr = info->GetIDsOfNames(rgszNames, cNames, rgDispId);
    info->Release();
    return hr;
}

STDMETHODIMP CQVBaseFormTree::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                     UINT* puArgErr)
{
    const UINT count = params ? params->cArgs : 0;
    // Argument i counted from the first (the array holds them last first), as a number.
    auto number = [&](UINT i, LONG& out) {
        if (i >= count || params->rgvarg == nullptr)
            return false;
        VARIANT v;
        VariantInit(&v);
        // The conversion goes into a local VARIANT, so the caller's argument stays unchanged and a
        // numeric string such as "12" is accepted as 12. With two arguments, i = 0 reads rgvarg[1]
        // and i = 1 reads rgvarg[0]; the index reported on failure is that array position.
        if (FAILED(VariantChangeType(&v, &params->rgvarg[count - 1 - i], 0, VT_I4))) {
            if (puArgErr)
                *puArgErr = count - 1 - i;
            return false;
        }
        out = v.lVal;
        return true;
    };
    // Takes over the string: it moves into the result, or is freed when the caller wants none.
    auto text = [&](HRESULT hr, BSTR value) {
        if (result) {
            VariantInit(result);
            result->vt = VT_BSTR;
            result->bstrVal = value;
        } else {
            SysFreeString(value);
        }
        return hr;
    };
    LONG doc = 0, form = 0;
    // A missing argument and one that cannot be converted to a number both end in
    // DISP_E_BADPARAMCOUNT; surplus arguments are ignored.
    switch (id) {
    case 1:
        return number(0, doc) && number(1, form) ? DeleteForm(doc, form) : DISP_E_BADPARAMCOUNT;
    case 2:
        return number(0, doc) ? AddNewForm(doc) : DISP_E_BADPARAMCOUNT;
    case 3:
        return number(0, doc) && number(1, form) ? EditForm(doc, form) : DISP_E_BADPARAMCOUNT;
    case 4: {
        if (!number(0, doc) || !number(1, form))
            return DISP_E_BADPARAMCOUNT;
        IUnknown* unknown = nullptr;
        HRESULT hr = GetInterfaceToQVMacroForm(doc, form, &unknown);
        // The reference added by GetInterfaceToQVMacroForm moves into the result. Without a result
        // it is released below.
        if (SUCCEEDED(hr) && result) {
            VariantInit(result);
            result->vt = VT_UNKNOWN;
            result->punkVal = unknown;
        } else if (unknown) {
            unknown->Release();
        }
        return hr;
    }
    case 5:
        return GetExistsDocuments(result);
    case 6:
        return number(0, doc) ? GetExistsForms(doc, result) : DISP_E_BADPARAMCOUNT;
    case 7: {
        if (count < 1 || params->rgvarg == nullptr)
            return DISP_E_BADPARAMCOUNT;
        const VARIANT& v = params->rgvarg[count - 1];
        // Reading punkVal serves both types, since the two pointers share the VARIANT's union and
        // IDispatch derives from IUnknown. An argument of another type counts as a null
        // connection.
        IUnknown* connection = v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH ? v.punkVal : nullptr;
        return SetConnection(connection);
    }
    case 8:
        return ReleaseConnection();
    case 9: {
        BSTR value = nullptr;
        HRESULT hr = GetApplicationTitle(&value);
        return text(hr, value);
    }
    case 10: {
        if (!number(0, doc))
            return DISP_E_BADPARAMCOUNT;
        BSTR value = nullptr;
        HRESULT hr = GetDocumentTitle(doc, &value);
        // On failure the method has left value null, so there is no string to free.
        return FAILED(hr) ? hr : text(hr, value);
    }
    case 11: {
        if (!number(0, doc) || !number(1, form))
            return DISP_E_BADPARAMCOUNT;
        BSTR value = nullptr;
        HRESULT hr = GetFormTitle(doc, form, &value);
        return FAILED(hr) ? hr : text(hr, value);
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

// A collection without an owner belongs to the application and has the id -1; the other ids come
// from the owning document part.
LONG CQVBaseFormTree::DocIdOf(const CQVMacroFormCollection* collection)
{
    return collection && collection->GetOwner() ? collection->GetOwner()->GetMacroDocId() : -1;
}

int CQVBaseFormTree::GetCollectionIndex(const CQVMacroFormCollection* collection) const
{
    auto it = std::find(m_collections.begin(), m_collections.end(), collection);
    return it == m_collections.end() ? -1 : int(it - m_collections.begin());
}

// The application's collection is found like the rest, under -1. Null means that no listed
// collection has this id.
CQVMacroFormCollection* CQVBaseFormTree::CheckDocID(LONG docId) const
{
    for (CQVMacroFormCollection* collection : m_collections)
        if (DocIdOf(collection) == docId)
            return collection;
    return nullptr;
}

// Checks that the two ids belong together. A form id is looked up among all forms, so a valid form
// of document 3 asked for under document 2 is found by FromId but refused by IsOwnForm. On success
// both output pointers are set.
HRESULT CQVBaseFormTree::Id2Pointer(LONG docId, LONG formId, CQVMacroFormCollection*& collection,
                                    CQVMacroForm*& form) const
{
    collection = CheckDocID(docId);
    form = nullptr;
    if (collection == nullptr)
        return TYPE_E_ELEMENTNOTFOUND;
    CQVMacroForm* candidate = CQVMacroForm::FromId(DWORD(formId));
    if (candidate == nullptr || !collection->IsOwnForm(candidate))
        return TYPE_E_ELEMENTNOTFOUND;
    form = candidate;
    return S_OK;
}

HRESULT CQVBaseFormTree::DeleteForm(LONG docId, LONG formId)
{
    CQVMacroFormCollection* collection = nullptr;
    CQVMacroForm* form = nullptr;
    HRESULT hr = Id2Pointer(docId, formId, collection, form);
    if (FAILED(hr))
        return hr;
    if (form->IsRunning())
        return kFormIsRunning;
    // RemoveForm works by position, so IsOwnForm is asked again, this time for the index.
    // Id2Pointer has already established that the form is in this collection.
    int index = -1;
    collection->IsOwnForm(form, &index);
    return collection->RemoveForm(index) ? S_OK : E_UNEXPECTED;
}

HRESULT CQVBaseFormTree::AddNewForm(LONG docId)
{
    CQVMacroFormCollection* collection = CheckDocID(docId);
    if (collection == nullptr)
        return TYPE_E_ELEMENTNOTFOUND;
    return collection->AddNewForm() ? S_OK : E_UNEXPECTED;
}

HRESULT CQVBaseFormTree::EditForm(LONG docId, LONG formId)
{
    CQVMacroFormCollection* collection = nullptr;
    CQVMacroForm* form = nullptr;
    HRESULT hr = Id2Pointer(docId, formId, collection, form);
    if (FAILED(hr))
        return hr;
    // The form's result is narrowed to two values: any success becomes S_OK and any failure
    // E_UNEXPECTED.
    return SUCCEEDED(form->GoEdit()) ? S_OK : E_UNEXPECTED;
}

// The output is nulled before the lookup, so after a failure the caller can tell that it holds
// nothing. On success the caller owns a reference.
HRESULT CQVBaseFormTree::GetInterfaceToQVMacroForm(LONG docId, LONG formId, IUnknown** ppUnk)
{
    if (ppUnk == nullptr)
        return E_POINTER;
    *ppUnk = nullptr;
    CQVMacroFormCollection* collection = nullptr;
    CQVMacroForm* form = nullptr;
    HRESULT hr = Id2Pointer(docId, formId, collection, form);
    if (FAILED(hr))
        return hr;
    *ppUnk = form->GetFormUnknown();
    (*ppUnk)->AddRef();
    return S_OK;
}

// Returns the ids in list order. The application's collection and two documents with ids 4 and 7
// give the array -1, 4, 7.
HRESULT CQVBaseFormTree::GetExistsDocuments(VARIANT* pVal)
{
    if (pVal == nullptr)
        return E_POINTER;
    std::vector<LONG> ids;
    for (CQVMacroFormCollection* collection : m_collections)
        ids.push_back(DocIdOf(collection));
    VariantInit(pVal);
    pVal->vt = VT_ARRAY | VT_I4;
    pVal->parray = LongArray(ids);
    return pVal->parray ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQVBaseFormTree::GetExistsForms(LONG docId, VARIANT* pVal)
{
    if (pVal == nullptr)
        return E_POINTER;
    CQVMacroFormCollection* collection = CheckDocID(docId);
    if (collection == nullptr)
        return TYPE_E_ELEMENTNOTFOUND;
    std::vector<LONG> ids;
    // The DWORD id leaves as a LONG and Id2Pointer casts it back, so large values survive the
    // trip: 0xFFFFFFFE is seen outside as -2 and becomes 0xFFFFFFFE again.
    for (int i = 0; i < collection->GetFormCount(); ++i)
        ids.push_back(LONG(collection->GetForm(i)->GetId()));
    VariantInit(pVal);
    pVal->vt = VT_ARRAY | VT_I4;
    pVal->parray = LongArray(ids);
    return pVal->parray ? S_OK : E_OUTOFMEMORY;
}

// Holds one connection at a time. The first is stored with a reference, offering the same pointer
// again gives S_OK, and a different one gets S_FALSE and is not stored until ReleaseConnection has
// been called.
HRESULT CQVBaseFormTree::SetConnection(IUnknown* pConnection)
{
    if (m_pConnection == nullptr) {
        m_pConnection = pConnection;
        if (m_pConnection)
            m_pConnection->AddRef();
        return S_OK;
    }
    return m_pConnection == pConnection ? S_OK : S_FALSE;
}

HRESULT CQVBaseFormTree::ReleaseConnection()
{
    if (m_pConnection) {
        m_pConnection->Release();
        m_pConnection = nullptr;
    }
    return S_OK;
}

HRESULT CQVBaseFormTree::GetApplicationTitle(BSTR* pVal)
{
    if (pVal == nullptr)
        return E_POINTER;
    CWinApp* app = AfxGetApp();
    *pVal = SysAllocString(app && app->m_pszAppName ? app->m_pszAppName : u"");
    return S_OK;
}

HRESULT CQVBaseFormTree::GetDocumentTitle(LONG docId, BSTR* pVal)
{
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = nullptr;
    CQVMacroFormCollection* collection = CheckDocID(docId);
    if (collection == nullptr)
        return TYPE_E_ELEMENTNOTFOUND;
    CString title;
    // The application's collection has no document to name it, so its title comes from a string
    // resource.
    if (docId == -1 || collection->GetOwner() == nullptr)
        title.LoadString(23452);
    else
        title = collection->GetOwner()->GetTitle();
    *pVal = SysAllocString(title.GetString());
    return S_OK;
}

HRESULT CQVBaseFormTree::GetFormTitle(LONG docId, LONG formId, BSTR* pVal)
{
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = nullptr;
    CQVMacroFormCollection* collection = nullptr;
    CQVMacroForm* form = nullptr;
    HRESULT hr = Id2Pointer(docId, formId, collection, form);
    if (FAILED(hr))
        return hr;
    *pVal = SysAllocString(form->GetFormName().GetString());
    return S_OK;
}

// Stores the active language id in the registry before ShowTree, so the value is in place when the
// editor starts. The key is opened, not created: if it is absent or cannot be written, this step
// is skipped and the editor is still shown.
HRESULT CQVBaseFormTree::StartFormEditor()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\FormEdit\\Language", 0, KEY_WRITE, &key) ==
        ERROR_SUCCESS) {
        CQVApp* app = QVGetApp();
        DWORD language = app ? DWORD(app->GetActiveLanguageID()) : 0;
        RegSetValueExW(key, u"LangID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&language), sizeof language);
        RegCloseKey(key);
    }
    return CQVConnect2EditorForms::Get().ShowTree(static_cast<IDispatch*>(this));
}

// Runs the call on the connection's IEditorFormTree interface, which is queried anew each time and
// released afterwards, so the callable must not keep the pointer. With no connection, or one that
// lacks the interface, the notice is dropped.
template <class F>
void CQVBaseFormTree::Send(F&& call)
{
    if (m_pConnection == nullptr)
        return;
    IEditorFormTree* tree = nullptr;
    if (FAILED(m_pConnection->QueryInterface(qvcore::IID_IEditorFormTree, reinterpret_cast<void**>(&tree))) ||
        tree == nullptr)
        return;
    call(tree);
    tree->Release();
}

void CQVBaseFormTree::OnAddFormCollection2System(CQVMacroFormCollection* collection)
{
    if (GetCollectionIndex(collection) >= 0)
        return;
    // Listed before the notice goes out, so a listener that asks for the documents in reply
    // already sees the new one. A collection already in the list causes no second notice.
    m_collections.push_back(collection);
    Send([&](IEditorFormTree* t) { t->OnCollectionsChanged(static_cast<IDispatch*>(this)); });
}

void CQVBaseFormTree::OnCloseCollection(CQVMacroFormCollection* collection)
{
    const int index = GetCollectionIndex(collection);
    if (index < 0)
        return;
    // The reverse order from adding: the collection is still listed while the notice is sent, so
    // its id can still be resolved by the listener.
    Send([&](IEditorFormTree* t) { t->OnCollectionClosed(static_cast<IDispatch*>(this), DocIdOf(collection)); });
    m_collections.erase(m_collections.begin() + index);
}

void CQVBaseFormTree::OnAddForm(CQVMacroFormCollection* collection, CQVMacroForm* form)
{
    Send([&](IEditorFormTree* t) {
        t->OnFormAdded(static_cast<IDispatch*>(this), DocIdOf(collection), LONG(form->GetId()));
    });
}

void CQVBaseFormTree::OnUpdateForm(CQVMacroFormCollection* collection, CQVMacroForm* form)
{
    Send([&](IEditorFormTree* t) {
        t->OnFormUpdated(static_cast<IDispatch*>(this), DocIdOf(collection), LONG(form->GetId()));
    });
}

// The notice reads the form's id, so this has to be called while the form still exists.
void CQVBaseFormTree::OnDeleteForm(CQVMacroFormCollection* collection, CQVMacroForm* form)
{
    Send([&](IEditorFormTree* t) {
        t->OnFormDeleted(static_cast<IDispatch*>(this), DocIdOf(collection), LONG(form->GetId()));
    });
}

// A null document stands for the application and is reported as -1, the same id DocIdOf gives its
// collection.
void CQVBaseFormTree::OnChangeDocumentName(CQVDocForMacros* document)
{
    Send([&](IEditorFormTree* t) {
        t->OnDocumentRenamed(static_cast<IDispatch*>(this), document ? document->GetMacroDocId() : -1);
    });
}

#pragma pop_macro("GetClassInfo")
