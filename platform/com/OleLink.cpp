// Link objects: a recorded source name and class, shown as a frame. Links are never followed
// here, so nothing the name points to is opened, bound or run.
#include "platform/com/OleIdl.h"

#include "platform/com/InertOleObject.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/StgApi.h"
#include "platform/com/internal/OleLinkClass.h"
#include "platform/gdi/Gdi.h"

#include <cstring>
#include <string>

namespace {

// The link's own stream: class (16 bytes), update options, extent (two LONGs), then the
// source name as a unit count and its UTF-16 units, all little-endian.
constexpr OLECHAR kLinkStream[] = u"LinkSource";
// Longer names than a path can be are refused on load.
constexpr DWORD kMaxName = 32767;

void PutDword(std::string& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

DWORD GetDword(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

class LinkObject final : public qvcom::InertOleObject, public IOleLink {
public:
    explicit LinkObject(std::u16string source) : m_source(std::move(source)) {}

    // The base's interfaces and the link's own, through one count.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return InertOleObject::QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return InertOleObject::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return InertOleObject::Release(); }

    // ---- IOleObject: the source is never run ----
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override { return OLE_E_CANT_BINDTOSOURCE; }
    STDMETHODIMP Update() override { return OLE_E_CANT_BINDTOSOURCE; }
    STDMETHODIMP IsUpToDate() override { return S_FALSE; }
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override
    {
        if (!size)
            return E_INVALIDARG;
        if (aspect != DVASPECT_CONTENT)
            return E_FAIL;
        m_extent = *size;
        m_dirty = true;
        return S_OK;
    }

    // ---- IOleLink ----
    STDMETHODIMP SetUpdateOptions(DWORD options) override
    {
        if (options != OLEUPDATE_ALWAYS && options != OLEUPDATE_ONCALL)
            return E_INVALIDARG;
        m_update = options;
        m_dirty = true;
        return S_OK;
    }
    STDMETHODIMP GetUpdateOptions(DWORD* options) override
    {
        if (!options)
            return E_POINTER;
        *options = m_update;
        return S_OK;
    }
    STDMETHODIMP SetSourceMoniker(IMoniker* moniker, REFCLSID clsid) override
    {
        if (moniker) {
            LPOLESTR name = nullptr;
            const HRESULT hr = moniker->GetDisplayName(nullptr, nullptr, &name);
            if (FAILED(hr) || !name)
                return FAILED(hr) ? hr : E_FAIL;
            m_source = name;
            CoTaskMemFree(name);
        }
        m_class = clsid;
        m_dirty = true;
        return S_OK;
    }
    STDMETHODIMP GetSourceMoniker(IMoniker** out) override
    {
        if (!out)
            return E_POINTER;
        return CreateFileMoniker(m_source.c_str(), out);
    }
    STDMETHODIMP SetSourceDisplayName(LPCOLESTR name) override
    {
        if (!name || !*name)
            return E_INVALIDARG;
        m_source = name;
        m_dirty = true;
        return S_OK;
    }
    STDMETHODIMP GetSourceDisplayName(LPOLESTR* out) override
    {
        if (!out)
            return E_POINTER;
        *out = static_cast<LPOLESTR>(CoTaskMemAlloc((m_source.size() + 1) * sizeof(OLECHAR)));
        if (!*out)
            return E_OUTOFMEMORY;
        std::memcpy(*out, m_source.c_str(), (m_source.size() + 1) * sizeof(OLECHAR));
        return S_OK;
    }
    STDMETHODIMP BindToSource(DWORD, IBindCtx*) override { return OLE_E_CANT_BINDTOSOURCE; }
    STDMETHODIMP BindIfRunning() override { return OLE_E_CANT_BINDTOSOURCE; }
    STDMETHODIMP GetBoundSource(IUnknown** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return E_FAIL;
    }
    STDMETHODIMP UnbindSource() override { return S_OK; }
    STDMETHODIMP Update(IBindCtx*) override { return OLE_E_CANT_BINDTOSOURCE; }

    // ---- IPersistStorage ----
    STDMETHODIMP GetClassID(CLSID* out) override
    {
        if (!out)
            return E_POINTER;
        *out = CLSID_StdOleLink;
        return S_OK;
    }
    STDMETHODIMP Load(IStorage* storage) override
    {
        if (!storage)
            return E_INVALIDARG;
        IStream* stream = nullptr;
        HRESULT hr = storage->OpenStream(kLinkStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
        if (FAILED(hr))
            return hr;
        BYTE head[32];
        ULONG got = 0;
        hr = stream->Read(head, sizeof head, &got);
        std::u16string name;
        CLSID clsid{};
        DWORD update = 0;
        SIZEL extent{};
        if (SUCCEEDED(hr) && got == sizeof head) {
            clsid.Data1 = GetDword(head);
            clsid.Data2 = WORD(head[4] | head[5] << 8);
            clsid.Data3 = WORD(head[6] | head[7] << 8);
            std::memcpy(clsid.Data4, head + 8, 8);
            update = GetDword(head + 16);
            extent.cx = LONG(GetDword(head + 20));
            extent.cy = LONG(GetDword(head + 24));
            const DWORD units = GetDword(head + 28);
            if (units == 0 || units > kMaxName) {
                hr = STG_E_READFAULT;
            } else {
                std::string bytes(size_t(units) * 2, '\0');
                hr = stream->Read(bytes.data(), ULONG(bytes.size()), &got);
                if (SUCCEEDED(hr) && got == bytes.size())
                    for (DWORD i = 0; i < units; ++i)
                        name.push_back(char16_t(BYTE(bytes[2 * i]) | BYTE(bytes[2 * i + 1]) << 8));
                else
                    hr = STG_E_READFAULT;
            }
        } else if (SUCCEEDED(hr)) {
            hr = STG_E_READFAULT;
        }
        stream->Release();
        if (FAILED(hr))
            return hr;
        m_class = clsid;
        m_update = update == OLEUPDATE_ONCALL ? DWORD(OLEUPDATE_ONCALL) : DWORD(OLEUPDATE_ALWAYS);
        m_extent = extent;
        m_source = std::move(name);
        m_dirty = false;
        return S_OK;
    }
    STDMETHODIMP Save(IStorage* storage, BOOL) override
    {
        if (!storage)
            return E_INVALIDARG;
        HRESULT hr = WriteClassStg(storage, CLSID_StdOleLink);
        IStream* stream = nullptr;
        if (SUCCEEDED(hr))
            hr = storage->CreateStream(kLinkStream, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
        if (FAILED(hr))
            return hr;
        std::string out;
        PutDword(out, m_class.Data1);
        out.push_back(char(m_class.Data2 & 0xFF));
        out.push_back(char(m_class.Data2 >> 8));
        out.push_back(char(m_class.Data3 & 0xFF));
        out.push_back(char(m_class.Data3 >> 8));
        out.append(reinterpret_cast<const char*>(m_class.Data4), 8);
        PutDword(out, m_update);
        PutDword(out, DWORD(m_extent.cx));
        PutDword(out, DWORD(m_extent.cy));
        PutDword(out, DWORD(m_source.size()));
        for (char16_t c : m_source) {
            out.push_back(char(c & 0xFF));
            out.push_back(char(c >> 8));
        }
        ULONG written = 0;
        hr = stream->Write(out.data(), ULONG(out.size()), &written);
        stream->Release();
        if (SUCCEEDED(hr) && written != out.size())
            hr = STG_E_WRITEFAULT;
        return hr;
    }

    // ---- IViewObject2: the source is not run, so the link shows a frame and its name ----
    STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override
    {
        if (!hdc || !bounds)
            return E_INVALIDARG;
        if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_ICON)
            return DV_E_DVASPECT;
        HGDIOBJ brush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
        Rectangle(hdc, int(bounds->left), int(bounds->top), int(bounds->right), int(bounds->bottom));
        SelectObject(hdc, brush);
        const size_t slash = m_source.find_last_of(u"\\/");
        const std::u16string name = slash == std::u16string::npos ? m_source : m_source.substr(slash + 1);
        RECT text{int(bounds->left), int(bounds->top), int(bounds->right), int(bounds->bottom)};
        ExtTextOutW(hdc, text.left + 2, text.top + 2, ETO_CLIPPED, &text, name.c_str(), UINT(name.size()), nullptr);
        return S_OK;
    }

private:
    void* OtherInterface(REFIID riid) override { return riid == IID_IOleLink ? static_cast<IOleLink*>(this) : nullptr; }

    std::u16string m_source;
    DWORD m_update = OLEUPDATE_ALWAYS;
};

class LinkFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // One object for the process: counting changes nothing.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Loading from a storage gives it its source; until then it names none.
        auto* link = new LinkObject(std::u16string());
        const HRESULT hr = link->QueryInterface(riid, ppv);
        link->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

} // namespace

namespace qvcom {

HRESULT GetLinkClassObject(REFIID riid, void** ppv)
{
    static LinkFactory factory;
    return factory.QueryInterface(riid, ppv);
}

} // namespace qvcom

HRESULT OleCreateLinkToFile(LPCOLESTR lpszFileName, REFIID riid, DWORD, LPFORMATETC, LPOLECLIENTSITE pClientSite,
                            LPSTORAGE pStg, LPVOID* ppvObj)
{
    if (!ppvObj)
        return E_INVALIDARG;
    *ppvObj = nullptr;
    if (!lpszFileName || !*lpszFileName)
        return E_INVALIDARG;
    auto* link = new LinkObject(lpszFileName);
    HRESULT hr = pStg ? link->InitNew(pStg) : S_OK;
    if (SUCCEEDED(hr) && pClientSite)
        hr = link->SetClientSite(pClientSite);
    if (SUCCEEDED(hr))
        hr = link->QueryInterface(riid, ppvObj);
    link->Release();
    return hr;
}
