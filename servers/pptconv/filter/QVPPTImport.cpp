#include "servers/pptconv/filter/QVPPTImport.h"

#include "platform/com/OleAuto.h"
#include "servers/pptconv/presentation/PptDocument.h"
#include "servers/pptconv/record/PptReader.h"

#include <new>
#include <string>

namespace pptconv {

HRESULT CQVPPTImport::Create(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* obj = new (std::nothrow) CQVPPTImport();
    if (!obj)
        return E_OUTOFMEMORY;
    HRESULT hr = obj->QueryInterface(riid, ppv);
    obj->Release();
    return hr;
}

CQVPPTImport::~CQVPPTImport()
{
    if (m_host)
        m_host->Release();
}

STDMETHODIMP CQVPPTImport::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IQVPPTImport) {
        *ppv = static_cast<IQVPPTImport*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CQVPPTImport::get_FileName(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (!m_hasFileName)
        return S_OK;
    *pVal = SysAllocStringLen(m_fileName.data(), static_cast<UINT>(m_fileName.size()));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CQVPPTImport::put_FileName(BSTR newVal)
{
    m_fileName.assign(newVal ? newVal : u"", newVal ? SysStringLen(newVal) : 0);
    m_hasFileName = newVal != nullptr;
    return S_OK;
}

STDMETHODIMP CQVPPTImport::get_Application(IUnknown** pVal)
{
    if (!m_host)
        return E_POINTER;
    if (!pVal)
        return E_POINTER;
    return m_host->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
}

STDMETHODIMP CQVPPTImport::put_Application(IUnknown* newVal)
{
    if (m_host) {
        m_host->Release();
        m_host = nullptr;
    }
    if (!newVal || FAILED(newVal->QueryInterface(IID_IQVPPTImpExDocument, reinterpret_cast<void**>(&m_host)))) {
        m_host = nullptr;
        return S_FALSE;
    }
    return S_OK;
}

HRESULT CQVPPTImport::Parse(CPPTReader& reader, bool fromStorage)
{
    m_persist.Clear();
    m_newestEdit.reset();
    m_currentUser.reset();
    m_documentOffset.reset();
    HRESULT hr = reader.Read();
    m_diag = reader.Diagnostics();
    if (fromStorage && FAILED(hr) && hr != STG_E_DOCFILECORRUPT)
        return hr;
    m_currentUser = ParseCurrentUser(reader.CurrentUser());
    if (!m_currentUser)
        return hr;
    ReadResult walk = WalkUserEdits(reader.Document(), (*m_currentUser)[2], m_persist, m_newestEdit);
    if (!walk.ok()) {
        if (m_diag.ok())
            m_diag = walk;
        // A chain of edits broken behind the newest (a loop, an offset into nothing) loses the
        // directories of the edits behind the break: the stream's own directories still place
        // the objects they named.
        if (m_newestEdit)
            (void)RecoverPersistDirectories(reader.Document(), m_persist);
    }
    if (!m_newestEdit)
        return hr;
    DWORD offset = m_persist.Lookup(m_newestEdit->docPersistIdRef);
    const CPPTBaseObj* doc = reader.RecordAt(offset);
    if (!doc || doc->Type() != kRecDocument)
        return hr;
    m_documentOffset = offset;
    CPPTDocument model(reader.Pictures());
    auto lookup = [this, &reader](DWORD persistId) { return reader.RecordAt(m_persist.Lookup(persistId)); };
    if (!model.Parse(*doc, lookup, m_host)) {
        m_diag = ReadResult::Damaged("the document container does not start with a document atom",
                                     "PowerPoint Document", offset);
        return STG_E_DOCFILECORRUPT;
    }
    model.Transfer(m_host);
    // Read, but with something left out: S_FALSE, and the thread's error object says what, one
    // line each, for the host to tell the user.
    if (hr == S_OK && !model.LeftOut().empty()) {
        std::u16string text;
        for (const std::string& line : model.LeftOut())
            text += (text.empty() ? u"" : u"\n") + std::u16string(line.begin(), line.end());
        ICreateErrorInfo* create = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
            create->SetDescription(text.data());
            IErrorInfo* info = nullptr;
            if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) && info) {
                SetErrorInfo(0, info);
                info->Release();
            }
            create->Release();
        }
        return S_FALSE;
    }
    return hr;
}

STDMETHODIMP CQVPPTImport::ParseFile()
{
    CPPTReader reader(m_fileName);
    (void)Parse(reader, false);
    return S_OK;
}

STDMETHODIMP CQVPPTImport::ParseStorage(IStorage* lpStorage)
{
    if (!lpStorage)
        return E_POINTER;
    CPPTReader reader(lpStorage);
    return Parse(reader, true);
}

} // namespace pptconv
