// An in-process embedded object for the tests of embedded objects: it keeps a text in its
// storage's "Contents" stream and draws a red square; its class is registered in process under
// a ProgID of the class registry.
#pragma once

#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <string>

namespace oletest {

// Provides a small COM server inside the test process, so that code that embeds OLE objects can be
// run without an outside program. RegisterTestClass offers a static Factory to COM under kClass,
// and RegisterTestProgId ties that class to kProgId in the registry, in both directions. An
// activation then reaches Factory::CreateInstance, which makes a TestObject. Its text travels
// through Load and Save, while GetData supplies the picture on its own, whatever the text is. The
// flag g_refuseSave is shared by all the objects.
inline constexpr CLSID kClass = qvcom::ParseGuidLiteral("7D3C51A4-2B6E-4F90-8C1D-5A0E9B3F6C21");
// A second class id, differing from kClass in its last digit only; RegisterTestClass does not
// register it.
inline constexpr CLSID kOtherClass = qvcom::ParseGuidLiteral("7D3C51A4-2B6E-4F90-8C1D-5A0E9B3F6C22");
inline const std::u16string kProgId = u"QvTest.Embedded.1";

// Stays set until it is cleared, so a test that sets it must reset it, or later saves in the same
// process fail too.
inline bool g_refuseSave = false; // Save fails while set

// An embedded object that keeps a text in its storage's "Contents" stream and draws a red square.
class TestObject final : public IOleObject, public IDataObject, public IPersistStorage {
public:
    // The stream's bytes as they are, with no terminator or conversion; Load replaces them and
    // Save writes them out.
    std::string payload;

    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        *pp = nullptr;
        // Each of the three bases brings its own IUnknown, so IUnknown has to be answered through
        // one fixed base: COM compares these pointers to tell whether two interfaces belong to the
        // same object.
        if (iid == IID_IUnknown || iid == IID_IOleObject)
            *pp = static_cast<IOleObject*>(this);
        else if (iid == IID_IDataObject)
            *pp = static_cast<IDataObject*>(this);
        else if (iid == IID_IPersistStorage || iid == IID_IPersist)
            *pp = static_cast<IPersistStorage*>(this);
        else
            return E_NOINTERFACE;
        // The pointer handed out carries a reference of its own, which the caller must release.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    STDMETHODIMP SetClientSite(IOleClientSite*) override { return S_OK; }
    STDMETHODIMP GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override { return S_OK; }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override { return S_OK; }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* c) override
    {
        *c = kClass;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL* s) override
    {
        m_extent = *s;
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD, SIZEL* s) override
    {
        *s = m_extent;
        return S_OK;
    }
    // Accepts the sink without keeping it, so the object sends no change notices; the connection
    // number is a constant.
    STDMETHODIMP Advise(IAdviseSink*, DWORD* c) override
    {
        *c = 1;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD) override { return S_OK; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override
    {
        *status = 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(void*) override { return E_NOTIMPL; }

    STDMETHODIMP GetData(FORMATETC* fe, STGMEDIUM* medium) override
    {
        *medium = STGMEDIUM{};
        if (fe->cfFormat != CF_ENHMETAFILE)
            return DV_E_FORMATETC;
        // The frame is in 0.01 mm, so 2540 is one inch each way; it stays that size whatever
        // SetExtent stored.
        RECT frame{0, 0, 2540, 2540};
        HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
        RECT r{0, 0, 50, 50};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &r, red);
        DeleteObject(red);
        // The medium was zeroed above, so pUnkForRelease is null and the receiver owns the
        // metafile, freeing it with ReleaseStgMedium.
        medium->tymed = TYMED_ENHMF;
        medium->hEnhMetaFile = CloseEnhMetaFile(dc);
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    STDMETHODIMP GetClassID(CLSID* c) override
    {
        *c = kClass;
        return S_OK;
    }
    // S_OK means "changed" here, so a container that asks first will save the object each time.
    STDMETHODIMP IsDirty() override { return S_OK; }
    STDMETHODIMP InitNew(IStorage*) override { return S_OK; }
    STDMETHODIMP Load(IStorage* storage) override
    {
        IStream* s = nullptr;
        if (FAILED(storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s)) || !s)
            return STG_E_FILENOTFOUND;
        char buffer[256];
        ULONG got = 0;
        payload.clear();
        // A short read may still succeed, so only a count of 0 (or a failure) ends the loop: 600
        // bytes arrive as 256, 256 and 88, then 0.
        while (SUCCEEDED(s->Read(buffer, sizeof buffer, &got)) && got > 0)
            payload.append(buffer, got);
        s->Release();
        return S_OK;
    }
    STDMETHODIMP Save(IStorage* storage, BOOL) override
    {
        // Checked before the stream is created, so a refused save leaves the storage as it was.
        if (g_refuseSave)
            return E_FAIL;
        IStream* s = nullptr;
        // STGM_CREATE replaces an existing stream, so a shorter text leaves no tail of a longer
        // one behind.
        if (FAILED(storage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s)))
            return E_FAIL;
        s->Write(payload.data(), ULONG(payload.size()), nullptr);
        s->Release();
        return S_OK;
    }
    STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
    STDMETHODIMP HandsOffStorage() override { return S_OK; }

private:
    // Starts at 0, so whoever creates an object must call AddRef before anything can call Release.
    ULONG m_refs = 0;
    // In HIMETRIC units (0.01 mm): two inches wide and one high until SetExtent changes it.
    SIZEL m_extent{5080, 2540};
};

class Factory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        *pp = iid == IID_IUnknown || iid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
        return *pp ? S_OK : E_NOINTERFACE;
    }
    // The counts are constants because the factory is a static object: its lifetime does not
    // depend on references, which is also why QueryInterface adds none.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** pp) override
    {
        auto* o = new TestObject;
        // This temporary reference makes both outcomes come out right. On success the count goes
        // 1, 2, 1 and the caller holds the last reference; for an unknown interface it goes 1, 0
        // and Release deletes the object.
        o->AddRef();
        const HRESULT hr = o->QueryInterface(iid, pp);
        o->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

inline void SetClassesRootValue(const std::u16string& path, const std::u16string& value)
{
    HKEY key = nullptr;
    // ASSERT_EQ returns from the enclosing function, so this helper has to return void; a failure
    // ends only the helper, and its caller goes on.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminating zero: the 17 characters of kProgId give
    // (17 + 1) * 2 = 36.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * 2));
    RegCloseKey(key);
}

// Registers the class in process and its ProgID in the class registry; RevokeTestClass undoes the first.
inline DWORD RegisterTestClass()
{
    // Static because COM keeps using the factory's address after this function returns, for as
    // long as the class is registered.
    static Factory factory;
    DWORD cookie = 0;
    CoRegisterClassObject(kClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    return cookie;
}

inline void RegisterTestProgId()
{
    // Lookups go both ways, from ProgID to class id and from class id to ProgID, so each direction
    // needs its own key.
    SetClassesRootValue(kProgId + u"\\CLSID", qvcom::GuidToString(kClass));
    SetClassesRootValue(u"CLSID\\" + qvcom::GuidToString(kClass) + u"\\ProgID", kProgId);
}

// Takes the ProgID and the class's key out of the class registry again.
inline void RemoveTestProgId()
{
    // The whole tree is deleted because the values were written to subkeys, and a plain
    // RegDeleteKeyW refuses a key that still has some.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId.c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"CLSID\\" + qvcom::GuidToString(kClass)).c_str());
}

} // namespace oletest
