/*
 * Builds a presentation from the host document and writes it to a named file or to a caller's
 * storage. The host is kept as a plain IUnknown and asked for its document interface only when an
 * export starts. ComposeFile and SaveToStorage differ just in the StreamWriter they construct and
 * then share Export, which builds the streams in memory before it opens the writer.
 */
#include "servers/pptconv/filter/QVPPTExport.h"

#include "platform/com/OleAuto.h"
#include "servers/pptconv/filter/DocumentWriter.h"
#include "servers/pptconv/presentation/PptDocument.h"
#include "servers/pptconv/record/StreamWriter.h"

#include <new>

namespace pptconv {

HRESULT CQVPPTExport::Create(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* obj = new (std::nothrow) CQVPPTExport();
    if (!obj)
        return E_OUTOFMEMORY;
    HRESULT hr = obj->QueryInterface(riid, ppv);
    // Gives up the creation reference: a successful query leaves the caller's, a failed one leaves
    // none and the object goes away.
    obj->Release();
    return hr;
}

CQVPPTExport::~CQVPPTExport()
{
    if (m_doc)
        m_doc->Release();
    if (m_application)
        m_application->Release();
}

STDMETHODIMP CQVPPTExport::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IQVPPTExport) {
        *ppv = static_cast<IQVPPTExport*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CQVPPTExport::get_FileName(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_fileName.empty() ? nullptr : SysAllocStringLen(m_fileName.data(), static_cast<UINT>(m_fileName.size()));
    return S_OK;
}

STDMETHODIMP CQVPPTExport::put_FileName(BSTR newVal)
{
    // A null BSTR clears the name. The length comes from the BSTR itself, so embedded nulls are
    // kept.
    m_fileName.assign(newVal ? newVal : u"", newVal ? SysStringLen(newVal) : 0);
    return S_OK;
}

STDMETHODIMP CQVPPTExport::get_Application(IUnknown** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_application;
    if (m_application)
        m_application->AddRef();
    return S_OK;
}

STDMETHODIMP CQVPPTExport::put_Application(IUnknown* newVal)
{
    // AddRef comes before Release because newVal may be the object already held, and this could be
    // its last reference.
    if (newVal)
        newVal->AddRef();
    if (m_application)
        m_application->Release();
    m_application = newVal;
    return S_OK;
}

HRESULT CQVPPTExport::Export(StreamWriter& writer)
{
    // The host interface of the previous export is held until here and must be released before the
    // query overwrites the pointer.
    if (m_doc) {
        m_doc->Release();
        m_doc = nullptr;
    }
    if (!m_application)
        return E_POINTER;
    HRESULT hr = m_application->QueryInterface(IID_IQVPPTImpExDocument, reinterpret_cast<void**>(&m_doc));
    if (FAILED(hr)) {
        m_doc = nullptr;
        return hr;
    }
    m_model = std::make_unique<CPPTDocument>();
    // A host without a first slide still gets what was gathered written.
    (void)m_model->Gather(m_doc);
    std::vector<BYTE> doc = m_model->Write();
    // Needs the finished document stream: the user edit's offset is stored as its size less 36, so
    // 500 bytes give 464.
    std::vector<BYTE> user = WriteCurrentUserStream(static_cast<DWORD>(doc.size()));
    auto pictures = m_model->Pictures();
    // The chain stops at the first failure and then skips Commit. Pictures is written only when
    // there are any.
    if (!writer.Open() || !writer.WriteStream(u"PowerPoint Document", doc) ||
        !writer.WriteStream(u"Current User", user) ||
        (!pictures.empty() && !writer.WriteStream(u"Pictures", pictures)))
        return STG_E_WRITEFAULT;
    return writer.Commit();
}

STDMETHODIMP CQVPPTExport::ComposeFile()
{
    StreamWriter writer(m_fileName);
    return Export(writer);
}

STDMETHODIMP CQVPPTExport::SaveToStorage(IStorage* lpStorage)
{
    if (!lpStorage)
        return E_INVALIDARG;
    StreamWriter writer(lpStorage);
    return Export(writer);
}

} // namespace pptconv
