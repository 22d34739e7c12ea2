#include "servers/pptconv/filter/QVPPTImport.h"

#include "platform/com/OleAuto.h"
#include "servers/pptconv/presentation/PptDocument.h"
#include "servers/pptconv/record/PptReader.h"

#include <new>
#include <string>

namespace pptconv {

namespace {

// The thread's error object carries `text` for the host to show.
void SetErrorText(const std::u16string& text)
{
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)) || !create)
        return;
    create->SetDescription(const_cast<char16_t*>(text.c_str()));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) && info) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

std::u16string Widened(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Where the damage of a file that could not be read lies, in the user's words (a clause that
// follows "the file is damaged:").
std::u16string DamageInWords(const ReadResult& d)
{
    const std::u16string stream = Widened(d.stream.empty() ? std::string("PowerPoint Document") : d.stream);
    const std::u16string at = Widened(std::to_string(d.offset));
    if (d.reason == "record length runs past the end")
        return u"a record of its " + stream + u" stream, at byte " + at + u", runs past the stream's end";
    if (d.reason == "stream too large")
        return u"its " + stream + u" stream claims a size larger than a compound file holds";
    if (d.reason == "the document container does not start with a document atom")
        return u"its slide list could not be read: the document container, at byte " + at + u" of the " + stream +
               u" stream, does not start with a document atom";
    if (d.reason == "no user edit atom at the offset")
        return u"its slide list could not be read: the newest edit the Current User stream names, at byte " + at +
               u" of the " + stream + u" stream, is not there";
    if (d.reason == "persist directory lies outside the stream")
        return u"its slide list could not be read: the persist directory of its newest edit lies outside the " +
               stream + u" stream";
    if (d.reason == "no current user record")
        return u"its slide list could not be read: its Current User stream, which says where the newest edit lies, "
               u"holds no current user record";
    if (d.reason == "no document container at the persisted offset")
        return u"its slide list could not be read: the document container its newest edit names is not in the " +
               stream + u" stream";
    return Widened(d.reason) + u" (in its " + stream + u" stream, at byte " + at + u")";
}

} // namespace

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
    // A file of which nothing could be imported says where it is damaged: read successfully it
    // would print as a deck without slides, hiding the damage. The result stays a success (the
    // structure, not the streams, is damaged): S_FALSE with the error object saying what.
    auto nothingRead = [&](ReadResult why) {
        if (m_diag.ok())
            m_diag = std::move(why);
        SetErrorText(DamageInWords(m_diag));
        return hr == S_OK ? S_FALSE : hr;
    };
    m_currentUser = ParseCurrentUser(reader.CurrentUser());
    if (!m_currentUser)
        return nothingRead(ReadResult::Damaged("no current user record", "Current User", 0));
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
        return nothingRead(walk);
    DWORD offset = m_persist.Lookup(m_newestEdit->docPersistIdRef);
    const CPPTBaseObj* doc = reader.RecordAt(offset);
    if (!doc || doc->Type() != kRecDocument)
        return nothingRead(ReadResult::Damaged("no document container at the persisted offset", "PowerPoint Document",
                                               offset == 0xFFFFFFFF ? 0 : offset));
    m_documentOffset = offset;
    CPPTDocument model(reader.Pictures());
    auto lookup = [this, &reader](DWORD persistId) { return reader.RecordAt(m_persist.Lookup(persistId)); };
    if (!model.Parse(*doc, lookup, m_host)) {
        m_diag = ReadResult::Damaged("the document container does not start with a document atom",
                                     "PowerPoint Document", offset);
        SetErrorText(DamageInWords(m_diag));
        return STG_E_DOCFILECORRUPT;
    }
    model.Transfer(m_host);
    if (FAILED(hr)) {
        SetErrorText(DamageInWords(m_diag));
        return hr;
    }
    // Read, but with something left out: S_FALSE, and the thread's error object says what, one
    // line each, for the host to tell the user.
    if (hr == S_OK && !model.LeftOut().empty()) {
        std::u16string text;
        for (const std::string& line : model.LeftOut())
            text += (text.empty() ? u"" : u"\n") + Widened(line);
        SetErrorText(text);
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
