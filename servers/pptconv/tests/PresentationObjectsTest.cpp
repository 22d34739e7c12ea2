// Embedded objects of a presentation: written as external objects with their storages behind
// the slides, and handed back to the host on import with their class and aspect.
#include "servers/pptconv/filter/QVPPTExport.h"
#include "servers/pptconv/filter/QVPPTImport.h"
#include "servers/pptconv/tests/PresentationFile.h"
#include "servers/pptconv/tests/PresentationHost.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include <unistd.h>

using namespace pptconv;
using namespace pptconv_test;

namespace {

// The registry entries, the objects' own class answers and the check after import share this id,
// so they cannot drift apart.
constexpr CLSID kClass = qvcom::ParseGuidLiteral("9A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9");

// An embedded object that saves one stream and has no presentation picture.
class Embedded final : public IOleObject, public IPersistStorage {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown is answered through the IOleObject base because COM identity needs one fixed
        // pointer, and with two interface bases a direct cast to IUnknown would be ambiguous.
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            *ppv = static_cast<IOleObject*>(this);
        else if (riid == IID_IPersistStorage || riid == IID_IPersist)
            *ppv = static_cast<IPersistStorage*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Only counts and never deletes: the test keeps these objects on the stack, so a delete at
    // zero would hit memory that did not come from the heap.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP SetClientSite(IOleClientSite*) override { return S_OK; }
    STDMETHODIMP GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override { return S_OK; }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override { return E_NOTIMPL; }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* c) override { *c = kClass; return S_OK; }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    // The export has to succeed even with an object that refuses to tell its size.
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetColorScheme(void*) override { return E_NOTIMPL; }
    STDMETHODIMP GetClassID(CLSID* c) override { *c = kClass; return S_OK; }
    // Reports no unsaved changes. An exporter that skipped Save for such an object would leave no
    // "Contents" stream, and the last check of the test would fail.
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP InitNew(IStorage*) override { return S_OK; }
    STDMETHODIMP Load(IStorage*) override { return S_OK; }
    STDMETHODIMP Save(IStorage* stg, BOOL) override
    {
        IStream* s = nullptr;
        // STGM_CREATE replaces a stream of the same name, so a second Save into the same storage
        // does not fail on the existing one.
        HRESULT hr = stg->CreateStream(u"Contents", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &s);
        if (FAILED(hr))
            return hr;
        ULONG n = 0;
        // Seven characters without the terminating null; the reader asks for the same seven bytes.
        s->Write("payload", 7, &n);
        s->Release();
        return S_OK;
    }
    STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
    STDMETHODIMP HandsOffStorage() override { return S_OK; }
    ULONG refs = 1;
};

// Sets the default value of a key under HKEY_CLASSES_ROOT, creating the key if needed. It returns
// void because ASSERT_EQ leaves the function with a bare return.
void SetClassesRoot(const std::u16string& path, const std::u16string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminating null: "QvTest.Embedded" has 15 characters,
    // so (15 + 1) * 2 = 32.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * 2));
    RegCloseKey(key);
}

// Reads four bytes, lowest first: 05 00 00 00 gives 5. The caller must ensure that at + 3 lies
// inside the vector.
DWORD Le32(const std::vector<BYTE>& b, size_t at)
{
    // The top byte is widened to DWORD before the shift, since a byte of 0x80 or more moved up 24
    // bits would not fit the signed int it promotes to.
    return static_cast<DWORD>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24);
}

} // namespace

class PresentationObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        // Process id plus a random number keeps test processes running side by side, and leftovers
        // of earlier runs, out of each other's directory.
        dir = std::filesystem::temp_directory_path() / ("pptconv_objects_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        CoInitialize(nullptr);
    }
    void TearDown() override
    {
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        // With an error code the removal reports failure instead of throwing, so a leftover
        // directory does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

TEST_F(PresentationObjects, EmbeddedObjectsAreWrittenBehindTheSlidesAndComeBack)
{
    // The class is registered in both directions, from name to id here and from id to name on the
    // next line.
    SetClassesRoot(u"QvTest.Embedded\\CLSID", qvcom::GuidToString(kClass));
    SetClassesRoot(u"CLSID\\" + qvcom::GuidToString(kClass) + u"\\ProgID", u"QvTest.Embedded");

    TestPresentation host;
    TestSlide* m = host.Add(1);
    TestSlide* s1 = host.Add(0, m->id);
    // This slide carries no objects. It still takes a persist id, which pushes the storages behind
    // it to 5 and 6.
    host.Add(0, m->id);
    Embedded content, icon;
    TestDrawing* a = AddShape(s1->layer->root, 1, {10, 10, 100, 100});
    TestDrawing* b = AddShape(s1->layer->root, 1, {200, 10, 300, 100});
    // The low digit of the flags is the aspect: 0x21 must be written as 1 and 0x24 as 4. Objects
    // are tied to their shape through the shape id.
    s1->layer->objects[a->id] = {kClass, 0x21, &content};
    s1->layer->objects[b->id] = {kClass, 0x24, &icon};

    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &stg), S_OK);
    IQVPPTExport* exp = nullptr;
    ASSERT_EQ(CQVPPTExport::Create(nullptr, IID_IQVPPTExport, reinterpret_cast<void**>(&exp)), S_OK);
    exp->put_Application(static_cast<IQVPPTImpExDocument*>(&host));
    ASSERT_EQ(exp->SaveToStorage(stg), S_OK);
    exp->Release();

    // Three slide objects: the storages take persist ids 5 and 6; the list atom names the next id.
    auto x = ReadExported(ReadStreamBytes(stg, u"PowerPoint Document"));
    auto list = x.Find(0, 1034);
    ASSERT_EQ(list.size(), 1u);
    // Two objects were written and the next id is 3, so object ids start at 1.
    EXPECT_EQ(Le32(list[0], 0), 3u);
    auto atoms = x.Find(0, 4035);
    ASSERT_EQ(atoms.size(), 2u);
    // The value at offset 16 refers to the storage by persist id; the TypeAt checks below confirm
    // that ids 5 and 6 really lead to storage records.
    EXPECT_EQ(Le32(atoms[0], 16), 5u);
    EXPECT_EQ(Le32(atoms[1], 16), 6u);
    EXPECT_EQ(Le32(atoms[0], 0), 1u); // content
    EXPECT_EQ(Le32(atoms[1], 0), 4u); // icon
    EXPECT_EQ(x.TypeAt(5), 4113);
    EXPECT_EQ(x.TypeAt(6), 4113);
    // Persist id 3 is the slide holding both shapes, and each shape must have its own reference to
    // an object there.
    EXPECT_EQ(x.Find(x.offsets[3], 3009).size(), 2u);

    // A fresh host, so whatever it holds afterwards can only have come out of the storage.
    TestPresentation back;
    auto* imp = new CQVPPTImport();
    imp->put_Application(static_cast<IQVPPTImpExDocument*>(&back));
    EXPECT_EQ(imp->ParseStorage(stg), S_OK);
    imp->Release();
    // The file's storage is let go before the object's stream is opened, so the storages handed to
    // the host must not depend on it.
    stg->Release();
    ASSERT_EQ(back.slides.size(), 2u);
    const auto& added = back.slides[0]->layer->addedObjects;
    ASSERT_EQ(added.size(), 2u);
    // The whole flags value returns, including the 0x20 that the aspect field, checked above as 1,
    // does not contain.
    EXPECT_EQ(added[0].flags, 0x21u);
    EXPECT_EQ(added[1].flags, 0x24u);
    EXPECT_EQ(added[0].clsid, kClass);
    // The storage holds what the object saved.
    IStream* s = nullptr;
    ASSERT_EQ(added[0].storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s), S_OK);
    char buf[8] = {};
    ULONG n = 0;
    s->Read(buf, 7, &n);
    s->Release();
    // The string is built from the count actually read, so a short read shows up as a mismatch.
    EXPECT_EQ(std::string(buf, n), "payload");
}
