#include "libs/qvcore/macros/ActiveForms.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/macros/AutoObjects.h"
#include "libs/qvcore/macros/DocForMacros.h"
#include "libs/qvcore/macros/GlobalMacros.h"
#include "libs/qvcore/macros/MacroForms.h"
#include "libs/qvcore/macros/MacroServices.h"
#include "platform/com/OaIdl.h"
#include "platform/com/OcIdl.h"
#include "platform/com/TypeLib.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <memory>

#pragma push_macro("GetClassInfo")
#undef GetClassInfo

namespace {

CQVActiveForms* g_activeForms = nullptr;

} // namespace

// ---- registry ----

CQVActiveForms* CQVActiveForms::GetTheQVActiveForms()
{
    if (g_activeForms == nullptr) {
        g_activeForms = new CQVActiveForms();
        if (CQVAutoDeleteManager* manager = GetAppAutoDeleteManager())
            manager->AddObject(g_activeForms);
    }
    return g_activeForms;
}

CQVActiveForms::~CQVActiveForms()
{
    // Forms still open at exit are asked to close; a form that does not leaves its record.
    while (!m_records.empty()) {
        const size_t before = m_records.size();
        CloseTopForm();
        if (m_records.size() >= before)
            break;
    }
    m_records.clear();
    if (CQVAutoDeleteManager* manager = GetAppAutoDeleteManager())
        manager->OnAutoDelete(this);
    if (g_activeForms == this)
        g_activeForms = nullptr;
}

CQVActiveFormData& CQVActiveForms::Top()
{
    if (m_records.empty())
        AfxThrowInvalidArgException();
    return m_records.back();
}

CQVScriptHostDoc*& CQVActiveForms::GetTopDocumentSlot() { return Top().document; }
CQVScriptHostView*& CQVActiveForms::GetTopViewSlot() { return Top().view; }
CWnd*& CQVActiveForms::GetTopParentSlot() { return Top().parent; }
CDlgEmpty*& CQVActiveForms::GetTopDialogSlot() { return Top().dialog; }

void CQVActiveForms::OnFormInitialized(CDlgEmpty* pDialog, int opened)
{
    for (auto& record : m_records)
        if (record.dialog == pDialog) {
            record.opened = opened;
            return;
        }
}

int CQVActiveForms::OnDialogDestroyed(CDlgEmpty* pDialog)
{
    auto it = std::find_if(m_records.begin(), m_records.end(),
                           [&](const CQVActiveFormData& r) { return r.dialog == pDialog; });
    if (it == m_records.end())
        return 1;
    // The dialog object belongs to the run that made it, which deletes it once its modal loop
    // has returned: deleting it here would pull it from under that loop.
    m_records.erase(it);
    return 0;
}

HRESULT CQVActiveForms::RunForm(const BYTE* data, UINT size, const CString* name, CWnd* parent, CQVMacroForm* form)
{
    CMemFile file(1024);
    file.Attach(const_cast<BYTE*>(data), size, 0);
    auto dialog = std::make_unique<CDlgEmpty>(&file, name ? *name : CString(), this, parent);
    CQVActiveFormData record;
    record.form = form;
    record.formId = form ? form->GetId() : 0;
    record.dialog = dialog.get();
    record.parent = parent;
    m_records.push_back(record);
    dialog->DoModal();
    // A dialog whose window never came keeps its record: take it out.
    OnDialogDestroyed(dialog.get());
    file.Detach();
    return S_OK;
}

HRESULT CQVActiveForms::CloseForm(CQVMacroForm* form)
{
    CDlgEmpty* dialog = GetFormDialog(form);
    if (dialog == nullptr)
        return TYPE_E_ELEMENTNOTFOUND;
    dialog->EndDialog(0);
    return S_OK;
}

HRESULT CQVActiveForms::StopForm(CQVMacroForm* form)
{
    if (m_records.empty())
        return TYPE_E_ELEMENTNOTFOUND;
    if (m_records.back().form != form)
        return E_UNEXPECTED;
    return CloseTopForm();
}

HRESULT CQVActiveForms::CloseTopForm()
{
    if (m_records.empty())
        return TYPE_E_ELEMENTNOTFOUND;
    return CloseForm(m_records.back().form);
}

CDlgEmpty* CQVActiveForms::GetFormDialog(CQVMacroForm* form) const
{
    for (const auto& record : m_records)
        if (record.form == form)
            return record.dialog;
    return nullptr;
}

CDlgEmpty* CQVActiveForms::GetTopDialog() const { return m_records.empty() ? nullptr : m_records.back().dialog; }

CQVScriptHostDoc* CQVActiveForms::GetTopDocument() const
{
    return m_records.empty() ? nullptr : m_records.back().document;
}

bool CQVActiveForms::IsRunning(const CQVMacroForm* form) const
{
    return std::any_of(m_records.begin(), m_records.end(), [&](const CQVActiveFormData& r) { return r.form == form; });
}

HRESULT CQVActiveForms::GetFormDocContext(CQVScriptHostDoc* pDocument, CQVDocForMacros** ppOut) const
{
    if (ppOut == nullptr)
        return E_POINTER;
    *ppOut = nullptr;
    for (const auto& record : m_records)
        if (record.document == pDocument) {
            CQVMacroForm* form = CQVMacroForm::FromId(record.formId);
            *ppOut = form ? form->GetDocContext() : nullptr;
            return S_OK;
        }
    return E_UNEXPECTED;
}

// ---- hosting dialog ----

CDlgEmpty::CDlgEmpty(CFile* pFile, const CString& path, IQVCurrentForm4CDlgEmpty* pOwner, CWnd* pParent)
    : CDialog(IDD, pParent), m_pFile(pFile), m_pOwner(pOwner), m_strPath(path)
{
}

BOOL CDlgEmpty::OnInitDialog()
{
    CDialog::OnInitDialog();
    CQVScriptHostDoc*& document = m_pOwner->GetTopDocumentSlot();
    CQVScriptHostView*& view = m_pOwner->GetTopViewSlot();
    document = static_cast<CQVScriptHostDoc*>(RUNTIME_CLASS(CQVScriptHostDoc)->CreateObject());
    view = static_cast<CQVScriptHostView*>(RUNTIME_CLASS(CQVScriptHostView)->CreateObject());
    view->SubclassDlgItem(IDC_PLACEHOLDER, this);
    document->AddView(view);
    view->OnInitialUpdate();
    view->ShowWindow(SW_SHOW);

    int opened = 0;
    if (m_pFile != nullptr) {
        opened = document->OpenDocument(m_pFile);
    } else {
        opened = document->OpenDocument(m_strPath);
        if (opened && !m_strPath.IsEmpty())
            document->SetPathName(m_strPath, TRUE);
    }
    if (opened) {
        SetWindowText(document->GetTitle());
        const SIZE size = document->GetFormSize();
        view->MoveWindow(0, 0, size.cx, size.cy);
        CRect window, client;
        GetWindowRect(&window);
        GetClientRect(&client);
        MoveWindow(0, 0, window.Width() - client.Width() + size.cx, window.Height() - client.Height() + size.cy);
        CenterWindow();
    } else {
        document->OnNewDocument();
        EndDialog(0);
    }
    m_pOwner->OnFormInitialized(this, opened);
    return TRUE;
}

BOOL CDlgEmpty::PreTranslateMessage(MSG* pMsg)
{
    // The form's controls get their keys first.
    if (m_pOwner->GetActiveCount() > 0)
        if (CQVScriptHostView* view = m_pOwner->GetTopViewSlot(); view && view->m_hWnd)
            return view->PreTranslateMessage(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgEmpty::OnCancel() { EndDialog(0); }

void CDlgEmpty::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    if (m_pOwner->OnDialogDestroyed(this) != 0)
        delete this;
}

// ---- script site ----

CQVFromScriptHost::CQVFromScriptHost(CQVScriptHostDoc* pDocument, IActiveScriptErrorHandler* pErrors)
    : SECAScriptHost(pErrors), m_pDocument(pDocument)
{
}

CQVFromScriptHost::~CQVFromScriptHost() { m_namedObjects.EmptyAllMaps(); }

HRESULT CQVFromScriptHost::AddTypeLibrariesToEngine()
{
    return m_pScript ? m_namedObjects.AddTypeLibrariesIntoScript(m_pScript) : E_UNEXPECTED;
}

HRESULT CQVFromScriptHost::RequestItems()
{
    HRESULT hr = SECAScriptHost::RequestItems();
    if (FAILED(hr) || m_bNamedAdded || m_pScript == nullptr)
        return hr;
    CQVDocForMacros* context = nullptr;
    CQVActiveForms::GetTheQVActiveForms()->GetFormDocContext(m_pDocument, &context);
    m_namedObjects.Init(context);
    m_bNamedAdded = true;
    return m_namedObjects.AddAllItemsIntoScript(m_pScript);
}

void CQVFromScriptHost::DestroyScriptEngine()
{
    SECAScriptHost::DestroyScriptEngine();
    m_namedObjects.EmptyAllMaps();
    m_bNamedAdded = false;
}

STDMETHODIMP CQVFromScriptHost::GetItemInfo(LPCOLESTR pstrName, DWORD dwReturnMask, IUnknown** ppiunkItem,
                                            ITypeInfo** ppti)
{
    if (dwReturnMask & SCRIPTINFO_ITYPEINFO) {
        if (ppti == nullptr)
            return E_INVALIDARG;
        *ppti = nullptr;
    }
    if (dwReturnMask & SCRIPTINFO_IUNKNOWN) {
        if (ppiunkItem == nullptr)
            return E_INVALIDARG;
        *ppiunkItem = nullptr;
    }
    const CString name(pstrName ? pstrName : u"");
    if (name.CompareNoCase(u"Application") == 0) {
        if (dwReturnMask & SCRIPTINFO_ITYPEINFO) {
            CQVApp* app = QVGetApp();
            ITypeInfo* info = app ? app->GetTypeInfo_Application() : nullptr;
            if (info == nullptr)
                return E_FAIL;
            info->AddRef();
            *ppti = info;
        }
        if (dwReturnMask & SCRIPTINFO_IUNKNOWN) {
            CQVGlobalMacros* global = qvcore::macros::GetGlobalMacros();
            if (global == nullptr || FAILED(global->GetApplicationObject(ppiunkItem)) || *ppiunkItem == nullptr)
                return E_FAIL;
        }
        return S_OK;
    }
    int owner = 0, kind = 0;
    IUnknown* object = nullptr;
    if (!m_namedObjects.LookupNamedItem(name, owner, kind, &object))
        return SECAScriptHost::GetItemInfo(pstrName, dwReturnMask, ppiunkItem, ppti);
    if (object == nullptr) {
        bool fetched = false;
        object = m_namedObjects.GetNamedObjectIUnknown(name, owner, kind, &fetched);
        if (object == nullptr)
            return E_FAIL;
        if (!fetched)
            object->AddRef(); // our own reference, as a stored object's lookup gives one
    }
    HRESULT hr = S_OK;
    if (dwReturnMask & SCRIPTINFO_ITYPEINFO) {
        IProvideClassInfo* classInfo = nullptr;
        if (FAILED(object->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&classInfo))) ||
            classInfo == nullptr) {
            object->Release();
            return E_FAIL;
        }
        hr = classInfo->GetClassInfo(ppti);
        classInfo->Release();
        if (FAILED(hr)) {
            object->Release();
            return E_FAIL;
        }
    }
    if (dwReturnMask & SCRIPTINFO_IUNKNOWN) {
        object->AddRef();
        *ppiunkItem = object;
    }
    object->Release();
    return hr;
}

// ---- document and view ----

IMPLEMENT_DYNCREATE(CQVScriptHostDoc, SECScriptHostDoc)

SECAScriptHost* CQVScriptHostDoc::CreateScriptHost(IActiveScriptErrorHandler* pErrors)
{
    return new CQVFromScriptHost(this, pErrors);
}

HRESULT CQVScriptHostDoc::CreateScriptingModel()
{
    HRESULT hr = SECScriptHostDoc::CreateScriptingModel();
    if (SUCCEEDED(hr)) {
        if (auto* host = dynamic_cast<CQVFromScriptHost*>(GetScriptHost())) {
            host->AddTypeLibrariesToEngine();
            host->RequestItems();
        }
    }
    return hr;
}

IMPLEMENT_DYNCREATE(CQVScriptHostView, SECScriptHostView)

void CQVScriptHostView::OnFormDestroy()
{
    SECScriptHostView::OnFormDestroy();
    auto* document = GetFormDocument();
    if (document == nullptr)
        return;
    document->DestroyScriptingModel();
    document->DeleteContents();
    // Leaving the document closes it (it deletes itself); the view forgets it first so that
    // nothing reaches it afterwards.
    m_pDocument = nullptr;
    document->RemoveView(this);
}

void CQVScriptHostView::PostNcDestroy()
{
    SECScriptHostView::PostNcDestroy();
    delete this;
}

#pragma pop_macro("GetClassInfo")
