/*
 * Answers lookups of named host attributes and falls back to defaults, holding one counted
 * reference to the host. Each query first goes through impHas, which also covers the empty object,
 * so m_host is used only after it is known to be set. The typed queries build on impQueryValue and
 * accept one VARIANT type without converting others.
 */
#include "libs/qvdialogs/units/AttributeSupport.h"

#include "platform/com/OleAuto.h"

namespace {

// A name as a BSTR for one call.
class NameBstr {
public:
    explicit NameBstr(LPCWSTR name) : m_bstr(SysAllocString(name)) {}
    ~NameBstr() { SysFreeString(m_bstr); }
    NameBstr(const NameBstr&) = delete;
    NameBstr& operator=(const NameBstr&) = delete;
    operator BSTR() const { return m_bstr; }

private:
    BSTR m_bstr;
};

} // namespace

CAttributeSupport::CAttributeSupport(IUnknown* host)
{
    if (host != nullptr && FAILED(host->QueryInterface(IID_IQVAttrSupport2, reinterpret_cast<void**>(&m_host))))
        m_host = nullptr;
}

CAttributeSupport::CAttributeSupport(const CAttributeSupport& other) : m_host(other.m_host)
{
    if (m_host)
        m_host->AddRef();
}

CAttributeSupport& CAttributeSupport::operator=(const CAttributeSupport& other)
{
    if (other.m_host != m_host) {
        // The new host gets its reference before the old one is released, since that release could
        // otherwise bring down an object that keeps the new host alive.
        if (other.m_host)
            other.m_host->AddRef();
        IQVAttrSupport2* old = m_host;
        m_host = other.m_host;
        if (old)
            old->Release();
    }
    return *this;
}

CAttributeSupport::~CAttributeSupport()
{
    if (m_host)
        m_host->Release();
}

IQVAttrSupport2* CAttributeSupport::GetNative() const
{
    if (m_host)
        m_host->AddRef();
    return m_host;
}

bool CAttributeSupport::impHas(LPCWSTR name) const
{
    if (!m_host)
        return false;
    NameBstr n(name);
    return m_host->HasAttribute(n) == S_OK;
}

bool CAttributeSupport::impQueryFlag(LPCWSTR name, bool def) const
{
    if (!impHas(name))
        return false;
    NameBstr n(name);
    HRESULT hr = m_host->GetAttributeFlag(n);
    if (FAILED(hr))
        return def;
    // S_FALSE is a success code too, so it reads as a clear flag and not as the default.
    return hr == S_OK;
}

HRESULT CAttributeSupport::impQueryValue(LPCWSTR name, VARIANT& value) const
{
    if (!impHas(name))
        return S_OK;
    NameBstr n(name);
    return m_host->GetAttributeValue(n, &value);
}

double CAttributeSupport::impQueryValueF(LPCWSTR name, double def) const
{
    if (!impHas(name))
        return def;
    VARIANT v;
    // impQueryValue may leave the VARIANT untouched, and both the type test and VariantClear read
    // its type.
    VariantInit(&v);
    double out = def;
    if (SUCCEEDED(impQueryValue(name, v)) && v.vt == VT_R8)
        out = v.dblVal;
    // Runs for a value of the wrong type as well, so a string the host returned is freed.
    VariantClear(&v);
    return out;
}

INT CAttributeSupport::impQueryValueI(LPCWSTR name, INT def) const
{
    if (!impHas(name))
        return def;
    VARIANT v;
    VariantInit(&v);
    INT out = def;
    if (SUCCEEDED(impQueryValue(name, v)) && v.vt == VT_I4)
        out = v.lVal;
    VariantClear(&v);
    return out;
}
