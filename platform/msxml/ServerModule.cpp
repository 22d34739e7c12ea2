// The msxml6 server's exports: class factories and the registration of its classes.
#include "platform/msxml/internal/MsXmlObjects.h"

#include "platform/msxml/internal/DomObjects.h"

#include "platform/com/Guid.h"
#include "platform/win/Registry.h"

#include <iterator>
#include <string>

namespace qvmsxml {

// Offers the server's classes to COM from one table, kClasses. DllGetClassObject finds the row of
// the requested CLSID and wraps its creator in a ClassFactory, whose CreateInstance calls it.
// DllRegisterServer and DllUnregisterServer write and delete the registry keys of the same rows.
// This counter decides whether the library may be unloaded: LockServer changes it and
// DllCanUnloadNow reads it, possibly on different threads, hence the atomic.
std::atomic<LONG> g_serverRefs{0};

namespace {

using Creator = HRESULT (*)(REFIID, void**);

// The creator gets only an interface ID and an output pointer, so it cannot tell which CLSID led
// to it. Rows that share a creator therefore behave alike.
struct ClassEntry {
    const CLSID* clsid;
    Creator create;
    const char16_t* progId;
    const char16_t* description;
};

// A new row is served, registered and unregistered without further changes. Each ProgID must be
// unique, since its registry key maps to a single CLSID.
const ClassEntry kClasses[] = {
    {&CLSID_SAXXMLReader, CreateSaxXmlReader, u"Msxml2.SAXXMLReader", u"SAX XML Reader"},
    {&CLSID_SAXXMLReader60, CreateSaxXmlReader, u"Msxml2.SAXXMLReader.6.0", u"SAX XML Reader 6.0"},
    {&CLSID_MXXMLWriter, CreateMxXmlWriter, u"Msxml2.MXXMLWriter", u"MX XML Writer"},
    {&CLSID_MXXMLWriter60, CreateMxXmlWriter, u"Msxml2.MXXMLWriter.6.0", u"MX XML Writer 6.0"},
    {&CLSID_SAXAttributes, CreateSaxAttributes, u"Msxml2.SAXAttributes", u"SAX Attributes"},
    {&CLSID_SAXAttributes60, CreateSaxAttributes, u"Msxml2.SAXAttributes.6.0", u"SAX Attributes 6.0"},
    {&CLSID_DOMDocument, dom::CreateDomDocument, u"Msxml2.DOMDocument", u"XML DOM Document"},
    {&CLSID_DOMDocumentVI, dom::CreateDomDocument, u"Microsoft.XMLDOM", u"XML DOM Document"},
    {&CLSID_DOMDocument30, dom::CreateDomDocument, u"Msxml2.DOMDocument.3.0", u"XML DOM Document 3.0"},
    {&CLSID_DOMDocument60, dom::CreateDomDocument, u"Msxml2.DOMDocument.6.0", u"XML DOM Document 6.0"},
    {&CLSID_XMLSchemaCache60, dom::CreateSchemaCache, u"Msxml2.XMLSchemaCache.6.0", u"XML Schema Cache 6.0"},
};

class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(Creator create) : m_create(create) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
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
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // The creators have no parameter for an outer object, so aggregation is refused; the
        // output is already null by then.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return m_create(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        // Counts on the whole server and not on this factory, so a lock stays in force after the
        // factory is released.
        lock ? ++g_serverRefs : --g_serverRefs;
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
    Creator m_create;
    ServerRef m_server;
};

// Opens or creates the key under HKEY_CLASSES_ROOT, including missing parent keys, and sets one
// string value. A null name sets the key's default value.
bool SetString(const std::u16string& path, const char16_t* name, const std::u16string& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and includes the terminating null: "Both" gives (4 + 1) * 2 = 10.
    LSTATUS rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace

} // namespace qvmsxml

using namespace qvmsxml;

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (const ClassEntry& entry : kClasses) {
        if (*entry.clsid != rclsid)
            continue;
        auto* factory = new (std::nothrow) ClassFactory(entry.create);
        if (!factory)
            return E_OUTOFMEMORY;
        // QueryInterface adds the caller's reference and Release drops the initial one, so an
        // unsupported riid destroys the factory at once.
        HRESULT hr = factory->QueryInterface(riid, ppv);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow()
{
    return g_serverRefs == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer()
{
    for (const ClassEntry& entry : kClasses) {
        const std::u16string clsid = qvcom::GuidToString(*entry.clsid);
        const std::u16string key = u"CLSID\\" + clsid;
        // Writes the class key with its server and ProgID, then the way back from ProgID to CLSID.
        // The first failure ends the run and keys already written stay; running it again
        // overwrites them.
        if (!SetString(key, nullptr, entry.description) ||
            !SetString(key + u"\\InprocServer32", nullptr, u"msxml6.dll") ||
            !SetString(key + u"\\InprocServer32", u"ThreadingModel", u"Both") ||
            !SetString(key + u"\\ProgID", nullptr, entry.progId) ||
            !SetString(std::u16string(entry.progId) + u"\\CLSID", nullptr, clsid))
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

STDAPI DllUnregisterServer()
{
    for (const ClassEntry& entry : kClasses) {
        // Deletes the key with its subkeys, so InprocServer32 and ProgID go too. Results are
        // ignored, so a class that was not registered does not stop the loop.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"CLSID\\" + qvcom::GuidToString(*entry.clsid)).c_str());
        RegDeleteTreeW(HKEY_CLASSES_ROOT, entry.progId);
    }
    return S_OK;
}
