#include "libs/qvcore/macros/MacroForms.h"

#include "libs/qvcore/macros/ActiveForms.h"
#include "libs/qvcore/macros/DocForMacros.h"
#include "libs/qvcore/macros/FormAutomation.h"
#include "libs/qvcore/macros/FormTree.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleConvert.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <string>

namespace {

const char16_t kFormsStorage[] = u"MacroForms";
constexpr DWORD kStorageMode = STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kStreamMode = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

DWORD NextFormId()
{
    static std::atomic<DWORD> next{0x100};
    return next++;
}

// The live forms and collections by identity (UI thread only). They outlive static destruction:
// documents the application still holds at exit (the display went away) go after them.
std::map<DWORD, CQVMacroForm*>& LiveForms()
{
    static auto* forms = new std::map<DWORD, CQVMacroForm*>;
    return *forms;
}

std::map<DWORD, CQVMacroFormCollection*>& LiveCollections()
{
    static auto* collections = new std::map<DWORD, CQVMacroFormCollection*>;
    return *collections;
}

} // namespace

// ---- form ----

CQVMacroForm::CQVMacroForm(CQVMacroFormCollection* pParent) : m_pParent(pParent), m_nId(NextFormId())
{
    LiveForms()[m_nId] = this;
}

CQVMacroForm::~CQVMacroForm()
{
    if (m_dwFlags & Changed)
        CancelEdit(0);
    if (m_dwFlags & Running)
        ForseStop();
    FreeEditorInterface();
    LiveForms().erase(m_nId);
    if (m_pUnknown)
        m_pUnknown->Release(); // a script's reference left answers E_UNEXPECTED from now on
}

IUnknown* CQVMacroForm::GetFormUnknown()
{
    if (m_pUnknown == nullptr)
        m_pUnknown = qvcore::NewFormObject(this);
    return m_pUnknown;
}

HRESULT CQVMacroForm::CreateNew()
{
    if (m_dwFlags & Editing)
        return E_UNEXPECTED;
    static int s_newForms = 0;
    ++s_newForms;
    m_dwFlags |= Editing | Changed;
    m_data.clear();
    m_strName.LoadString(23419);
    m_strName += CString(qvwin::FromUtf8(std::to_string(s_newForms)).c_str());
    HRESULT hr = CQVConnect2EditorForms::Get().CreateNew(GetFormUnknown());
    if (FAILED(hr))
        m_dwFlags &= ~DWORD(Editing); // no editor holds it
    return hr;
}

HRESULT CQVMacroForm::CancelEdit(int)
{
    if (!(m_dwFlags & Editing))
        return E_UNEXPECTED;
    HRESULT hr = CQVConnect2EditorForms::Get().CancelEdit(GetFormUnknown());
    m_dwFlags &= ~DWORD(Changed);
    return hr;
}

void CQVMacroForm::FreeEditorInterface()
{
    if (m_pUnknown)
        CQVConnect2EditorForms::Get().RemoveForm(m_pUnknown);
}

CQVMacroForm* CQVMacroForm::FromId(DWORD id)
{
    auto it = LiveForms().find(id);
    return it == LiveForms().end() ? nullptr : it->second;
}

HRESULT CQVMacroForm::DoModal()
{
    CQVActiveForms* forms = CQVActiveForms::GetTheQVActiveForms();
    if (!(m_dwFlags & Ready)) {
        // Running already: its dialog comes forward. A form without a design cannot run.
        if (CDlgEmpty* dialog = forms->GetFormDialog(this)) {
            dialog->ShowWindow(SW_SHOW);
            return S_OK;
        }
        return E_UNEXPECTED;
    }
    m_dwFlags = (m_dwFlags & ~DWORD(Ready)) | Running;
    // The registry may outlive a form deleted by its own script: keep the identity, not the object.
    const DWORD id = m_nId;
    const CString name = m_strName;
    const std::vector<BYTE> data = m_data; // the script may replace the design while it runs
    HRESULT hr = forms->RunForm(data.data(), UINT(data.size()), &name, AfxGetMainWnd(), this);
    if (CQVMacroForm* self = FromId(id))
        self->m_dwFlags = (self->m_dwFlags & ~DWORD(Running)) | Ready;
    return hr;
}

HRESULT CQVMacroForm::GoEdit()
{
    if (m_dwFlags & Editing)
        return CQVConnect2EditorForms::Get().ShowEdit(GetFormUnknown());
    SAFEARRAY* array = SafeArrayCreateVector(VT_I1, 0, ULONG(m_data.size()));
    if (array == nullptr)
        return E_OUTOFMEMORY;
    void* bytes = nullptr;
    if (!m_data.empty() && SUCCEEDED(SafeArrayAccessData(array, &bytes))) {
        std::copy(m_data.begin(), m_data.end(), static_cast<BYTE*>(bytes));
        SafeArrayUnaccessData(array);
    }
    VARIANT design;
    VariantInit(&design);
    design.vt = VT_ARRAY | VT_I1;
    design.parray = array;
    m_dwFlags |= Editing;
    HRESULT hr = CQVConnect2EditorForms::Get().GoEdit(GetFormUnknown(), design);
    VariantClear(&design);
    if (hr == E_UNEXPECTED && !CQVConnect2EditorForms::Get().IsStarted()) {
        m_dwFlags &= ~DWORD(Editing); // no editor holds it
        return hr;
    }
    return S_OK;
}

HRESULT CQVMacroForm::Close() { return CQVActiveForms::GetTheQVActiveForms()->CloseForm(this); }

HRESULT CQVMacroForm::ForseStop() { return CQVActiveForms::GetTheQVActiveForms()->StopForm(this); }

CQVDocForMacros* CQVMacroForm::GetDocContext() const { return m_pParent ? m_pParent->GetOwner() : nullptr; }

void CQVMacroForm::GetFormUniqueName(CString& name) const { name.Format(u"%08X%s", unsigned(m_nId), m_strName.GetString()); }

void CQVMacroForm::UniqueName2FormName(const CString& unique, CString& name) { name = unique.Mid(8); }

HRESULT CQVMacroForm::ReturnForm(const VARIANT& design, const CString& title)
{
    if (title.GetLength() > kMaxNameLength)
        return E_INVALIDARG;
    std::vector<BYTE> data;
    if ((design.vt & VT_ARRAY) && design.parray != nullptr) {
        SAFEARRAY* array = design.parray;
        LONG low = 0, high = -1;
        if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &low)) ||
            FAILED(SafeArrayGetUBound(array, 1, &high)) || SafeArrayGetElemsize(array) != 1)
            return E_INVALIDARG;
        void* bytes = nullptr;
        if (high >= low) {
            if (FAILED(SafeArrayAccessData(array, &bytes)))
                return E_INVALIDARG;
            const auto* first = static_cast<const BYTE*>(bytes);
            data.assign(first, first + (high - low + 1));
            SafeArrayUnaccessData(array);
        }
    }
    m_data = std::move(data);
    if (title.IsEmpty())
        m_strName.LoadString(23419);
    else
        m_strName = title;
    if (!IsRunning())
        m_dwFlags = (m_dwFlags & ~DWORD(Changed)) | Ready;
    if (m_pParent)
        m_pParent->OnUpdateForm(this);
    return S_OK;
}

HRESULT CQVMacroForm::OnCloseEdit()
{
    m_dwFlags &= ~DWORD(Editing);
    return S_OK;
}

// The editor hands back unreturned changes (ReturnForm) before the form is written; a form
// whose changes stay with the editor is left out of the file.
int CQVMacroForm::PrepareWrite()
{
    if (!(m_dwFlags & Changed))
        return 1;
    CQVConnect2EditorForms::Get().PrepareWrite(GetFormUnknown());
    return (m_dwFlags & Changed) ? 0 : 1;
}

HRESULT CQVMacroForm::OnDeleteForm()
{
    HRESULT hr = S_OK;
    if (m_dwFlags & Editing)
        hr = CancelEdit(1);
    FreeEditorInterface();
    return hr;
}

HRESULT CQVMacroForm::Write(CArchive& ar)
{
    if (!ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly);
    ar << UINT(kMarker) << m_strName << UINT(m_data.size());
    if (!m_data.empty())
        ar.Write(m_data.data(), UINT(m_data.size()));
    return S_OK;
}

HRESULT CQVMacroForm::Read(CArchive& ar)
{
    if (!ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    UINT marker = 0;
    ar >> marker;
    if (marker != kMarker)
        return CONVERT10_E_OLESTREAM_FMT;
    CString name;
    UINT size = 0;
    ar >> name >> size;
    // The stated size is trusted only as far as bytes arrive: read in chunks, so a damaged
    // size ends at the end of the data instead of allocating it first.
    std::vector<BYTE> data;
    constexpr UINT kChunk = 64 * 1024;
    while (data.size() < size) {
        const UINT chunk = std::min<UINT>(kChunk, UINT(size - data.size()));
        const size_t at = data.size();
        data.resize(at + chunk);
        ar.EnsureRead(data.data() + at, chunk);
    }
    m_strName = name;
    m_data = std::move(data);
    m_dwFlags = Ready;
    return S_OK;
}

HRESULT CQVMacroForm::WriteInStream(IStorage* pStorage)
{
    CString streamName;
    GetFormUniqueName(streamName);
    IStream* stream = nullptr;
    HRESULT hr = pStorage->CreateStream(streamName, kStreamMode | STGM_CREATE, 0, 0, &stream);
    if (FAILED(hr))
        return hr;
    COleStreamFile file(stream);
    try {
        CArchive ar(&file, CArchive::store, 4096);
        hr = Write(ar);
        ar.Close();
        stream->Commit(STGC_OVERWRITE);
        return hr;
    } catch (CException* e) {
        e->Delete();
    }
    stream->Revert();
    return STG_E_UNKNOWN;
}

HRESULT CQVMacroForm::ReadFromStream(IStorage* pStorage, const CString& streamName)
{
    UniqueName2FormName(streamName, m_strName);
    IStream* stream = nullptr;
    HRESULT hr = pStorage->OpenStream(streamName, nullptr, kStreamMode, 0, &stream);
    if (FAILED(hr))
        return hr;
    COleStreamFile file(stream);
    try {
        CArchive ar(&file, CArchive::load, 4096);
        hr = Read(ar);
    } catch (CException* e) {
        e->Delete();
        hr = CONVERT10_E_OLESTREAM_FMT; // a cut record is no form
    }
    return hr;
}

// ---- collection ----

CQVMacroFormCollection::CQVMacroFormCollection(CQVDocForMacros* pOwner) : m_pOwner(pOwner), m_nId(NextFormId())
{
    SetOwnerType();
    LiveCollections()[m_nId] = this;
}

CQVMacroFormCollection* CQVMacroFormCollection::FromId(DWORD id)
{
    auto it = LiveCollections().find(id);
    return it == LiveCollections().end() ? nullptr : it->second;
}

int CQVMacroFormCollection::CreateDefautCollection()
{
    if (m_nOwnerKind != Clipboard)
        if (CQVBaseFormTree* tree = CQVBaseFormTree::Existing())
            tree->OnAddFormCollection2System(this);
    return 1;
}

void CQVMacroFormCollection::OnChangeDocumentName(const CString&)
{
    if (m_nOwnerKind == Document)
        if (CQVBaseFormTree* tree = CQVBaseFormTree::Existing())
            tree->OnChangeDocumentName(m_pOwner);
}

int CQVMacroFormCollection::AddNewForm()
{
    auto form = std::make_unique<CQVMacroForm>(this);
    if (FAILED(form->CreateNew()))
        return 0;
    InternalAddForm(form.release());
    return 1;
}

int CQVMacroFormCollection::EditForm(int index)
{
    if (index < 0 || size_t(index) >= m_forms.size())
        return 0;
    return SUCCEEDED(m_forms[size_t(index)]->GoEdit()) ? 1 : 0;
}

CQVMacroFormCollection::~CQVMacroFormCollection()
{
    if (m_nOwnerKind != Clipboard)
        if (CQVBaseFormTree* tree = CQVBaseFormTree::Existing())
            tree->OnCloseCollection(this);
    LiveCollections().erase(m_nId);
    for (auto& form : m_forms)
        form->OnDeleteForm();
}

void CQVMacroFormCollection::SetOwnerType()
{
    if (m_pOwner == nullptr) {
        m_nOwnerKind = Application;
        return;
    }
    CString clipboard;
    clipboard.LoadString(45007);
    m_nOwnerKind = m_pOwner->GetTitle().CompareNoCase(clipboard) == 0 ? Clipboard : Document;
}

CQVMacroForm* CQVMacroFormCollection::GetForm(int index) const
{
    if (index < 0 || size_t(index) >= m_forms.size())
        AfxThrowInvalidArgException();
    return m_forms[size_t(index)].get();
}

bool CQVMacroFormCollection::IsOwnForm(const CQVMacroForm* pForm, int* pIndex) const
{
    for (size_t i = 0; i < m_forms.size(); ++i)
        if (m_forms[i].get() == pForm) {
            if (pIndex)
                *pIndex = int(i);
            return true;
        }
    return false;
}

int CQVMacroFormCollection::FindForm_Int(const CString& name) const
{
    for (size_t i = 0; i < m_forms.size(); ++i)
        if (lstrcmpiW(m_forms[i]->GetFormName(), name) == 0)
            return int(i);
    return -1;
}

CQVMacroForm* CQVMacroFormCollection::FindForm(const CString& name) const
{
    int index = FindForm_Int(name);
    return index >= 0 ? m_forms[size_t(index)].get() : nullptr;
}

CQVMacroForm* CQVMacroFormCollection::FindFormByVariant(const VARIANT& index) const
{
    if (index.vt == VT_BSTR)
        return FindForm(CString(index.bstrVal ? index.bstrVal : u""));
    VARIANT number;
    VariantInit(&number);
    if (FAILED(VariantChangeType(&number, &index, 0, VT_I4)))
        return nullptr;
    if (number.lVal < 0 || size_t(number.lVal) >= m_forms.size())
        return nullptr;
    return m_forms[size_t(number.lVal)].get();
}

void CQVMacroFormCollection::InternalAddForm(CQVMacroForm* pForm)
{
    if (pForm == nullptr || IsOwnForm(pForm))
        return;
    m_forms.emplace_back(pForm);
    if (m_nOwnerKind != Clipboard)
        if (CQVBaseFormTree* tree = CQVBaseFormTree::Existing())
            tree->OnAddForm(this, pForm);
}

void CQVMacroFormCollection::InternalRemoveForm(int index)
{
    CQVMacroForm* form = GetForm(index);
    if (m_nOwnerKind != Clipboard)
        if (CQVBaseFormTree* tree = CQVBaseFormTree::Existing())
            tree->OnDeleteForm(this, form);
    form->OnDeleteForm();
    m_forms.erase(m_forms.begin() + index);
}

int CQVMacroFormCollection::RemoveForm(int index)
{
    // A running form stays until its dialog has closed.
    if (GetForm(index)->IsRunning())
        return 0;
    InternalRemoveForm(index);
    return 1;
}

int CQVMacroFormCollection::RemoveForm(const CString& name)
{
    int index = FindForm_Int(name);
    if (index < 0)
        return 0;
    return RemoveForm(index);
}

HRESULT CQVMacroFormCollection::OnUpdateForm(CQVMacroForm* pForm)
{
    if (m_pOwner)
        m_pOwner->SetModifiedFlag(1);
    if (m_nOwnerKind != Clipboard)
        if (CQVBaseFormTree* tree = CQVBaseFormTree::Existing())
            tree->OnUpdateForm(this, pForm);
    return S_OK;
}

HRESULT CQVMacroFormCollection::OnCloseCollection()
{
    HRESULT last = S_OK;
    for (auto& form : m_forms) {
        HRESULT hr = form->OnDeleteForm();
        if (FAILED(hr))
            last = hr;
    }
    if (m_nOwnerKind != Clipboard)
        if (CQVBaseFormTree* tree = CQVBaseFormTree::Existing())
            tree->OnCloseCollection(this);
    return last;
}

void CQVMacroFormCollection::Write(CArchive& ar)
{
    try {
        ar << UINT(kMarker);
        UINT count = 0;
        for (auto& form : m_forms)
            if (form->PrepareWrite())
                ++count;
        ar << count;
        UINT written = 0;
        for (auto& form : m_forms) {
            if (written == count)
                break;
            if (form->PrepareWrite()) {
                form->Write(ar);
                ++written;
            }
        }
    } catch (CException* e) {
        e->Delete(); // a failed write leaves a cut record; the caller's file write fails too
    }
}

HRESULT CQVMacroFormCollection::Read(CArchive& ar)
{
    CreateDefautCollection();
    try {
        UINT marker = 0, count = 0;
        ar >> marker >> count;
        for (UINT i = 0; i < count; ++i) {
            auto form = std::make_unique<CQVMacroForm>(this);
            // A record without its marker leaves the rest unreadable: stop there rather than
            // read on from the wrong position.
            if (form->Read(ar) != S_OK)
                return CONVERT10_E_OLESTREAM_FMT;
            InternalAddForm(form.release());
        }
    } catch (CException* e) {
        e->Delete(); // a cut record: the forms read so far stay
        return S_FALSE;
    }
    return S_OK;
}

HRESULT CQVMacroFormCollection::Write(IStorage* pStorage)
{
    if (pStorage == nullptr)
        return E_POINTER;
    IStorage* sub = nullptr;
    if (SUCCEEDED(pStorage->OpenStorage(kFormsStorage, nullptr, kStorageMode, nullptr, 0, &sub)) && sub) {
        sub->Release();
        sub = nullptr;
        HRESULT hr = pStorage->DestroyElement(kFormsStorage);
        if (FAILED(hr))
            return hr;
    }
    HRESULT hr = pStorage->CreateStorage(kFormsStorage, kStorageMode | STGM_CREATE, 0, 0, &sub);
    if (FAILED(hr))
        return hr;
    HRESULT result = S_OK;
    for (auto& form : m_forms) {
        if (!form->PrepareWrite())
            continue;
        HRESULT formResult = form->WriteInStream(sub);
        if (FAILED(formResult))
            result = formResult;
    }
    sub->Commit(STGC_OVERWRITE);
    sub->Release();
    return result;
}

HRESULT CQVMacroFormCollection::Read(IStorage* pStorage)
{
    if (pStorage == nullptr)
        return E_POINTER;
    CreateDefautCollection();
    IStorage* sub = nullptr;
    if (FAILED(pStorage->OpenStorage(kFormsStorage, nullptr, kStorageMode, nullptr, 0, &sub)) || !sub)
        return S_OK;
    IEnumSTATSTG* elements = nullptr;
    HRESULT hr = sub->EnumElements(0, nullptr, 0, &elements);
    if (FAILED(hr)) {
        sub->Release();
        return hr;
    }
    STATSTG stat{};
    while (elements->Next(1, &stat, nullptr) == S_OK) {
        if (stat.pwcsName != nullptr && stat.type == STGTY_STREAM) {
            CString name(stat.pwcsName);
            auto form = std::make_unique<CQVMacroForm>(this);
            // A stream that is no form record is skipped: an empty, unready form would only
            // stand in the way of the others.
            if (form->ReadFromStream(sub, name) == S_OK)
                InternalAddForm(form.release());
        }
        CoTaskMemFree(stat.pwcsName);
        stat.pwcsName = nullptr;
    }
    elements->Release();
    sub->Release();
    return S_OK;
}
