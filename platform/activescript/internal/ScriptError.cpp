/*
 * Wraps an error record in a COM object and offers it to the site, falling back to the caller's
 * EXCEPINFO when there is no site or the site refuses. Both ways fill the structure through the
 * same helper, so they carry the same texts and codes. The object copies the record, which lets
 * the site keep it after ReportError has returned.
 */
#include "platform/activescript/internal/EngineBase.h"

#include "platform/com/OleAuto.h"

namespace qvscript {
namespace {

// The error object handed to IActiveScriptSite::OnScriptError.
class ScriptError final : public IActiveScriptError {
public:
    explicit ScriptError(const ErrorRecord& r) : m_r(r) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IActiveScriptError) {
            *ppv = static_cast<IActiveScriptError*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    STDMETHODIMP GetExceptionInfo(EXCEPINFO* pe) override
    {
        if (!pe)
            return E_POINTER;
        FillExcepInfo(m_r, pe);
        return S_OK;
    }
    STDMETHODIMP GetSourcePosition(DWORD* ctx, ULONG* line, LONG* col) override
    {
        // Each output is optional, and the context is cut to 32 bits here.
        if (ctx)
            *ctx = DWORD(m_r.context);
        if (line)
            *line = m_r.line;
        if (col)
            *col = m_r.column;
        return S_OK;
    }
    STDMETHODIMP GetSourceLineText(BSTR* out) override
    {
        if (!out)
            return E_POINTER;
        *out = SysAllocStringLen(m_r.lineText.data(), UINT(m_r.lineText.size()));
        return S_OK;
    }

    // Overwrites the structure without freeing what it held, and allocates new strings that the
    // receiver has to free.
    static void FillExcepInfo(const ErrorRecord& r, EXCEPINFO* pe)
    {
        *pe = EXCEPINFO{};
        pe->wCode = r.wCode;
        pe->scode = r.scode;
        pe->bstrSource = SysAllocStringLen(r.source.data(), UINT(r.source.size()));
        pe->bstrDescription = SysAllocStringLen(r.description.data(), UINT(r.description.size()));
    }

private:
    ~ScriptError() = default;
    ULONG m_refs = 1;
    ErrorRecord m_r;
};

} // namespace

HRESULT EngineBase::ReportError(const ErrorRecord& error, EXCEPINFO* pexcepinfo)
{
    if (m_site) {
        auto* err = new ScriptError(error);
        HRESULT hr = m_site->OnScriptError(err);
        // Drops the creator's reference; the object lives on if the site took one.
        err->Release();
        // Any success code counts as taken, and pexcepinfo then stays untouched.
        if (SUCCEEDED(hr))
            return SCRIPT_E_REPORTED;
    }
    if (pexcepinfo)
        ScriptError::FillExcepInfo(error, pexcepinfo);
    return DISP_E_EXCEPTION;
}

} // namespace qvscript
