// The per-thread error object of automation calls.
#include "platform/com/OleAuto.h"

#include "platform/com/ComImpl.h"

#include <string>

namespace {

// One object with two faces: callers read it through IErrorInfo and fill it through the nested
// Create, which writes the same fields. Both share one reference count, so either pointer keeps
// the whole object alive.
class ErrorInfo final : public qvcom::ComImpl<IErrorInfo> {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // ICreateErrorInfo is implemented by a member, not a base, so its pointer is handed out
        // here; the reference is counted on the outer object.
        if (ppv && riid == IID_ICreateErrorInfo) {
            *ppv = static_cast<ICreateErrorInfo*>(&m_create);
            AddRef();
            return S_OK;
        }
        return ComImpl::QueryInterface(riid, ppv);
    }
    STDMETHODIMP GetGUID(GUID* pGUID) override
    {
        if (!pGUID)
            return E_INVALIDARG;
        *pGUID = m_guid;
        return S_OK;
    }
    STDMETHODIMP GetSource(BSTR* p) override { return Give(m_source, p); }
    STDMETHODIMP GetDescription(BSTR* p) override { return Give(m_description, p); }
    STDMETHODIMP GetHelpFile(BSTR* p) override { return Give(m_helpFile, p); }
    STDMETHODIMP GetHelpContext(DWORD* p) override
    {
        if (!p)
            return E_INVALIDARG;
        *p = m_helpContext;
        return S_OK;
    }

    // The creation side of the same object.
    struct Create final : ICreateErrorInfo {
        // Not counted: Create lives inside the object it points to, and a counted reference would
        // keep that object alive for ever.
        ErrorInfo* self = nullptr;
        ErrorInfo* owner() { return self; }
        // Forwarding gives both interfaces the same identity and lifetime.
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return owner()->QueryInterface(riid, ppv); }
        STDMETHODIMP_(ULONG) AddRef() override { return owner()->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return owner()->Release(); }
        STDMETHODIMP SetGUID(REFGUID g) override
        {
            owner()->m_guid = g;
            return S_OK;
        }
        STDMETHODIMP SetSource(LPOLESTR s) override { return Set(owner()->m_source, s); }
        STDMETHODIMP SetDescription(LPOLESTR s) override { return Set(owner()->m_description, s); }
        STDMETHODIMP SetHelpFile(LPOLESTR s) override { return Set(owner()->m_helpFile, s); }
        STDMETHODIMP SetHelpContext(DWORD c) override
        {
            owner()->m_helpContext = c;
            return S_OK;
        }
        // Copies the text, so the caller keeps its buffer; null clears the field.
        static HRESULT Set(std::u16string& field, LPOLESTR s)
        {
            field = s ? s : u"";
            return S_OK;
        }
    };

    ErrorInfo() { m_create.self = this; }
    Create m_create;

private:
    // An empty field is returned as a null BSTR with S_OK, so null means out of memory only when
    // there was text to copy. The caller owns the string.
    static HRESULT Give(const std::u16string& s, BSTR* out)
    {
        if (!out)
            return E_INVALIDARG;
        *out = s.empty() ? nullptr : SysAllocStringLen(s.data(), UINT(s.size()));
        return s.empty() || *out ? S_OK : E_OUTOFMEMORY;
    }
    GUID m_guid{};
    std::u16string m_source;
    std::u16string m_description;
    std::u16string m_helpFile;
    DWORD m_helpContext = 0;
};

// Released at thread exit.
struct ThreadError {
    // Holds one reference, taken by SetErrorInfo and passed on by GetErrorInfo.
    IErrorInfo* info = nullptr;
    ~ThreadError()
    {
        if (info)
            info->Release();
    }
};
thread_local ThreadError t_error;

} // namespace

// Does not touch the thread's error: the caller fills the object in, queries it for IErrorInfo and
// passes that to SetErrorInfo.
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo)
{
    if (!pperrinfo)
        return E_INVALIDARG;
    auto* e = new ErrorInfo;
    *pperrinfo = &e->m_create;
    return S_OK;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* perrinfo)
{
    // The new object is referenced before the old one is released, so setting the object already
    // held cannot destroy it. Null just clears the slot.
    if (perrinfo)
        perrinfo->AddRef();
    IErrorInfo* old = t_error.info;
    t_error.info = perrinfo;
    if (old)
        old->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** pperrinfo)
{
    if (!pperrinfo)
        return E_INVALIDARG;
    *pperrinfo = t_error.info;
    // The slot's reference moves to the caller without an AddRef, so the error is read once: a
    // second call gives null and S_FALSE.
    t_error.info = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}
