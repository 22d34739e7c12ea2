// Embedded objects: storages to the OLE 1 stream form and back, damaged OLE 1 streams refused,
// and objects carried through the clipboard form of a drawing.
#include "servers/pptconv/escher/DrawingsImpEx.h"
#include "servers/pptconv/escher/OleObjects.h"
#include "servers/pptconv/tests/HostDouble.h"
#include "servers/pptconv/tests/RecordBuilder.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleConvert.h"
#include "platform/com/StgApi.h"
#include "platform/user/Clipboard.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace pptconv;
using namespace pptconv::escher;
using namespace pptconv_test;

namespace {

// The class id that TestObject reports from GetUserClassID and GetClassID alike, and that OleLayer
// hands out beside each object. The round-trip test reads it back with ReadClassStg, which shows
// that the class survives the trip through OLE 1 bytes as well as the stream data.
constexpr CLSID kObjectClass = qvcom::ParseGuidLiteral("11112222-3333-4444-5555-666677778888");

// The entries of an object's presentation cache, one at a time.
class CacheEntries final : public IEnumSTATDATA {
public:
    // Takes the list by value and keeps its own copy, so an enumeration in progress is not
    // disturbed if the object's list changes.
    explicit CacheEntries(std::vector<std::pair<CLIPFORMAT, DWORD>> entries) : m_entries(std::move(entries)) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IEnumSTATDATA) {
            *ppv = static_cast<IEnumSTATDATA*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is copied to a local because m_refs no longer exists once the object has
        // deleted itself.
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    // Follows the COM enumerator contract: S_OK only when all celt entries were delivered, S_FALSE
    // when the list ran out first. With three entries, Next(2) gives two and S_OK, and a second
    // Next(2) gives one and S_FALSE with fetched set to 1.
    STDMETHODIMP Next(ULONG celt, STATDATA* out, ULONG* fetched) override
    {
        ULONG n = 0;
        for (; n < celt && m_at < m_entries.size(); ++n, ++m_at) {
            // Clears the whole element first, so the target device and the advise sink are null
            // for a caller that frees them.
            out[n] = STATDATA{};
            out[n].formatetc.cfFormat = m_entries[m_at].first;
            out[n].formatetc.dwAspect = DVASPECT_CONTENT;
            out[n].formatetc.lindex = -1;
            // This number identifies the entry; a caller passes it to Uncache to drop that
            // presentation.
            out[n].dwConnection = m_entries[m_at].second;
        }
        // COM lets a caller that asks for a single element pass null here.
        if (fetched)
            *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG) override { return E_NOTIMPL; }
    STDMETHODIMP Reset() override
    {
        m_at = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    // Starts at one because EnumCache hands the new enumerator straight to its caller, whose
    // Release then deletes it.
    ULONG m_refs = 1;
    size_t m_at = 0;
    std::vector<std::pair<CLIPFORMAT, DWORD>> m_entries;
};

// An embedded object that saves one stream "Contents"; with cache entries, it keeps
// presentations in a cache too.
class TestObject final : public IOleObject, public IPersistStorage, public IDataObject, public IOleCache {
public:
    // The bytes are what Save writes out, so a test can recognise an object by them after a round
    // trip.
    explicit TestObject(std::vector<BYTE> contents) : m_contents(std::move(contents)) {}
    // IOleCache is answered only while cacheEntries is non-empty, so a test has to fill that list
    // before it saves the drawing. IUnknown always goes through the IOleObject base: each
    // interface base has its own, and COM identity needs one fixed pointer.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            *ppv = static_cast<IOleObject*>(this);
        else if (riid == IID_IPersistStorage || riid == IID_IPersist)
            *ppv = static_cast<IPersistStorage*>(this);
        else if (riid == IID_IDataObject)
            *ppv = static_cast<IDataObject*>(this);
        else if (riid == IID_IOleCache && !cacheEntries.empty())
            *ppv = static_cast<IOleCache*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // Reached only when an interface was found; the refusal above returns without taking a
        // reference.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Never deletes: the tests keep these objects on the stack, so the count is bookkeeping and
    // their lifetime is that of the test body.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    // IOleObject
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
    STDMETHODIMP GetUserClassID(CLSID* c) override { *c = kObjectClass; return S_OK; }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetColorScheme(void*) override { return E_NOTIMPL; }
    // IPersistStorage
    STDMETHODIMP GetClassID(CLSID* c) override { *c = kObjectClass; return S_OK; }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP InitNew(IStorage*) override { return S_OK; }
    STDMETHODIMP Load(IStorage*) override { return S_OK; }
    // Writes the stream but no class id, so the class the round-trip test finds in the storage was
    // put there by code outside this method.
    STDMETHODIMP Save(IStorage* stg, BOOL) override
    {
        IStream* s = nullptr;
        // STGM_CREATE replaces a stream of the same name, so saving twice into one storage works.
        // Structured storage demands exclusive sharing for streams.
        HRESULT hr = stg->CreateStream(u"Contents", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &s);
        if (FAILED(hr))
            return hr;
        ULONG n = 0;
        s->Write(m_contents.data(), static_cast<ULONG>(m_contents.size()), &n);
        s->Release();
        return S_OK;
    }
    STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
    STDMETHODIMP HandsOffStorage() override { return S_OK; }
    // IDataObject: no presentation
    STDMETHODIMP GetData(FORMATETC*, STGMEDIUM*) override { ++dataAsked; return DV_E_FORMATETC; }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return S_FALSE; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; } // both interfaces
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    // IOleCache
    STDMETHODIMP Cache(FORMATETC*, DWORD, DWORD*) override { return E_NOTIMPL; }
    // Only records the request. The entry stays in cacheEntries, so a later enumeration still
    // lists it, and the tests judge by the recorded numbers.
    STDMETHODIMP Uncache(DWORD connection) override
    {
        uncached.push_back(connection);
        return S_OK;
    }
    // Each call makes a fresh enumerator that starts at the first entry; the caller owns its one
    // reference.
    STDMETHODIMP EnumCache(IEnumSTATDATA** pp) override
    {
        *pp = new CacheEntries(cacheEntries);
        return S_OK;
    }
    STDMETHODIMP InitCache(IDataObject*) override { return E_NOTIMPL; }
    ULONG refs = 1;
    // Counts GetData calls, each of which is refused with DV_E_FORMATETC, so a test can tell how
    // often a presentation was requested.
    int dataAsked = 0;
    // Pairs of clipboard format and connection number, in the order the enumerator returns them. A
    // non-empty list also switches on the IOleCache interface.
    std::vector<std::pair<CLIPFORMAT, DWORD>> cacheEntries;
    // Connection numbers passed to Uncache, in call order.
    std::vector<DWORD> uncached;

private:
    std::vector<BYTE> m_contents;
};

// Returns an empty vector for a stream that cannot be opened, the same as for one with no bytes.
// The callers compare with non-empty data, so a missing stream still fails the test.
std::vector<BYTE> StreamOf(IStorage* stg, const char16_t* name)
{
    IStream* s = nullptr;
    if (FAILED(stg->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s)))
        return {};
    // One read of at most 4096 bytes, ample for the handful of bytes these tests store; a longer
    // stream would be cut here.
    std::vector<BYTE> out(4096);
    ULONG got = 0;
    s->Read(out.data(), static_cast<ULONG>(out.size()), &got);
    out.resize(got);
    s->Release();
    return out;
}

// A layer whose drawings carry embedded objects.
class OleLayer final : public Counted, public IQVImpExDrawingGroup {
public:
    OleLayer() : inner(new TestLayer) {}
    // Gives back the inner layer and the reference AddOleObject took on each storage. The entries
    // in objects are not released, because the map holds plain pointers without a reference of its
    // own.
    ~OleLayer() override { inner->Release(); for (auto& a : added) a.storage->Release(); }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IQVImpExDrawingGroup) {
            *ppv = static_cast<IQVImpExDrawingGroup*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    // Calls that have nothing to do with embedded objects go to the inner layer, which holds the
    // real shape tree.
    STDMETHODIMP GetDrawingGroup(IDrawingGroup** pp) override { return inner->GetDrawingGroup(pp); }
    STDMETHODIMP GetBackground(IAttributeSet** pp) override { return inner->GetBackground(pp); }
    STDMETHODIMP CreateShape(INT t, ULONG f, IDrawing** pp) override { return inner->CreateShape(t, f, pp); }
    STDMETHODIMP AddClientTextBox(IDrawing* d, IQVPPTText** pp) override { return inner->AddClientTextBox(d, pp); }
    STDMETHODIMP AddOleObject(IDrawing*, GUID* clsid, ULONG flags, IStorage* stg) override
    {
        // The layer keeps the storage past this call, so it needs its own reference; the tests
        // read the streams after Load has returned.
        stg->AddRef();
        // Appended in call order, which is why the clipboard test can expect the icon object at
        // index 1.
        added.push_back({*clsid, flags, stg});
        return S_OK;
    }
    STDMETHODIMP SetPlaceholderInfo(IDrawing*, LONG, LONG, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP SetRecolorInfo(IDrawing* d, LONG n, unsigned char* b) override { return inner->SetRecolorInfo(d, n, b); }
    STDMETHODIMP GetClientTextBox(IDrawing* d, IQVPPTText** pp) override { return inner->GetClientTextBox(d, pp); }
    // Finds the object by the id of its drawing. The map value is a pair of object and draw
    // aspect, and the aspect goes out through flags. The object goes out with a reference added
    // for the caller.
    STDMETHODIMP GetOleObject(IDrawing* d, GUID* clsid, ULONG* flags, IOleObject** pp) override
    {
        LONG_PTR id = 0;
        d->GetId(&id);
        auto it = objects.find(id);
        // S_FALSE is a success code that says the shape has no object. The output parameters are
        // left untouched in that case, so a caller has to test for S_OK before using them.
        if (it == objects.end())
            return S_FALSE;
        *clsid = kObjectClass;
        *flags = it->second.second;
        *pp = it->second.first;
        (*pp)->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetPlaceholderInfo(IDrawing*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP ApplySolverRule(LONG t, LONG cb, unsigned char* d) override { return inner->ApplySolverRule(t, cb, d); }
    STDMETHODIMP HasSolverRule(LONG s, LONG* n) override { return inner->HasSolverRule(s, n); }
    STDMETHODIMP GetSolverRule(LONG s, LONG w, LONG* t, LONG* cb, unsigned char** d) override
    {
        return inner->GetSolverRule(s, w, t, cb, d);
    }
    // The arguments of one AddOleObject call; storage carries a reference that the layer's
    // destructor releases.
    struct Added {
        GUID clsid;
        ULONG flags;
        IStorage* storage;
    };
    // Public so that a test can hang shapes on its root and use their ids as keys of objects.
    TestLayer* inner;
    // Keyed by drawing id. The objects must outlive the saving, which holds for the stack objects
    // the tests put in.
    std::map<LONG_PTR, std::pair<IOleObject*, ULONG>> objects;
    std::vector<Added> added;
};

// A null handle makes the stream allocate its own memory, and TRUE frees that memory with the last
// Release. The caller owns the stream, whose position starts at 0.
IStream* MemoryStream()
{
    IStream* s = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &s);
    return s;
}

} // namespace

TEST(OleConvert, StoragesRoundTripThroughTheOle1Form)
{
    CoInitialize(nullptr);
    TestObject object({'n', 'a', 't', 'i', 'v', 'e'});
    std::vector<BYTE> ole1;
    ASSERT_EQ(ObjectToOleStream(&object, ole1), S_OK);
    // Header: version, embedded, class name (none registered: empty), topic, item, native size.
    ASSERT_GE(ole1.size(), 24u);
    // Two little-endian 32-bit values make these eight bytes: the version 0x501 and then 2 for
    // embedded. The size check above keeps the iterators in range.
    EXPECT_EQ(std::vector<BYTE>(ole1.begin(), ole1.begin() + 8), U32({0x501, 2}));
    IStorage* back = nullptr;
    ASSERT_EQ(OleStreamToStorage(ole1, &back), S_OK);
    EXPECT_EQ(StreamOf(back, u"Contents"), (std::vector<BYTE>{'n', 'a', 't', 'i', 'v', 'e'}));
    // Zeroed first, so a failed class read shows up as a mismatch below.
    CLSID cls{};
    ReadClassStg(back, &cls);
    EXPECT_EQ(cls, kObjectClass);
    back->Release();

    // Native data that is no compound file lands in "\1Ole10Native".
    auto plain = Cat({U32({0x501, 2, 0, 0, 0, 3}), {7, 8, 9}, U32({0x501, 0})});
    // The hand-made input has six 32-bit header fields, the last giving a native size of 3, then
    // the three data bytes, then two more 32-bit fields that close the stream.
    IStorage* native = nullptr;
    ASSERT_EQ(OleStreamToStorage(plain, &native), S_OK);
    // The stream carries its own four-byte length in front of the data, so it is seven bytes long:
    // 3, 0, 0, 0, 7, 8, 9.
    EXPECT_EQ(StreamOf(native, u"\1Ole10Native"), Cat({U32({3}), {7, 8, 9}}));
    // And back: the native stream's bytes are the native data again.
    IStream* s = MemoryStream();
    // OLESTREAM is a plain struct led by a pointer to its function table. Deriving from it lets
    // the callback cast the pointer it receives back to Sink and reach the stream.
    struct Sink : OLESTREAM {
        IStream* stream;
    };
    // The first entry reads and is a stub, as this conversion only writes. The second appends to
    // the stream and returns the number of bytes taken. Lambdas without captures convert to the
    // plain function pointers the table wants.
    static OLESTREAMVTBL table = {
        [](OLESTREAM*, void*, DWORD) -> DWORD { return 0; },
        [](OLESTREAM* self, const void* pv, DWORD cb) -> DWORD {
            ULONG n = 0;
            static_cast<Sink*>(self)->stream->Write(pv, cb, &n);
            return n;
        }};
    Sink sink;
    sink.lpstbl = &table;
    sink.stream = s;
    ASSERT_EQ(OleConvertIStorageToOLESTREAM(native, &sink), S_OK);
    STATSTG st{};
    // STATFLAG_NONAME leaves out the name, which the caller would otherwise have to free.
    s->Stat(&st, STATFLAG_NONAME);
    // Six fields, three data bytes and two closing fields give 24 + 3 + 8 = 35 bytes. Only the
    // length is compared here, not the content.
    EXPECT_EQ(st.cbSize.QuadPart, plain.size());
    s->Release();
    native->Release();
    CoUninitialize();
}

TEST(OleConvert, DamagedOle1StreamsAreRefused)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        HRESULT expected;
    };
    // Two kinds of refusal are told apart: FMT for a field whose value is not acceptable, GET for
    // a stream that ends before the data its header promises. A native size of 1000 with three
    // bytes left is GET, while 0xF0000000 is FMT although the data is short there too, so the
    // limit has to be tested before the bytes are fetched.
    const Case cases[] = {
        {"linked, not embedded", U32({0x501, 1, 0, 0, 0, 0}), CONVERT10_E_OLESTREAM_FMT},
        {"class name too long", U32({0x501, 2, 0x7FFFFFFF}), CONVERT10_E_OLESTREAM_FMT},
        {"class name cut", Cat({U32({0x501, 2, 10}), {'a', 'b'}}), CONVERT10_E_OLESTREAM_GET},
        {"native size past the data", Cat({U32({0x501, 2, 0, 0, 0, 1000}), {1, 2, 3}}), CONVERT10_E_OLESTREAM_GET},
        {"native size past any limit", U32({0x501, 2, 0, 0, 0, 0xF0000000}), CONVERT10_E_OLESTREAM_FMT},
        {"empty", {}, CONVERT10_E_OLESTREAM_GET},
    };
    for (const Case& c : cases) {
        // Null anew for each case, so the second expectation shows that a refused stream leaves no
        // storage behind.
        IStorage* stg = nullptr;
        EXPECT_EQ(OleStreamToStorage(c.bytes, &stg), c.expected) << c.name;
        EXPECT_EQ(stg, nullptr) << c.name;
    }
}

TEST(OleObjectsInDrawings, ClipboardCarriesObjectsWithTheirAspect)
{
    CoInitialize(nullptr);
    TestObject first({1}), second({2, 2});
    OleLayer* layer = new OleLayer;
    TestDrawing* a = AddShape(layer->inner->root, 1, {0, 0, 10, 10});
    TestDrawing* b = AddShape(layer->inner->root, 1, {20, 0, 30, 10});
    // The second member is the draw aspect, here the ordinary content view. It is expected again
    // in the record dump and in the flags after loading.
    layer->objects[a->id] = {&first, 1};
    layer->objects[b->id] = {&second, 4}; // shown as an icon
    TestContainer* container = new TestContainer;
    IDrawingsImpEx* clip = nullptr;
    ASSERT_EQ(CDrawingsImpEx::Create(nullptr, IID_IDrawingsImpEx, reinterpret_cast<void**>(&clip)), S_OK);
    IStream* s = MemoryStream();
    ASSERT_EQ(clip->Save(s, container, layer), S_OK);
    EXPECT_EQ(first.dataAsked, 2) << "no picture yet: a metafile, then a bitmap presentation is asked for";
    STATSTG st{};
    s->Stat(&st, STATFLAG_NONAME);
    std::vector<BYTE> bytes(static_cast<size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    // Read starts at the current position, which Save has moved past the data; without the rewind
    // no bytes would arrive.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG n = 0;
    s->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    std::string dump = DumpRecords(bytes);
    // Object ids 0 and 1; flag 0x10 on both shapes; draw aspects 1 and 4.
    EXPECT_NE(dump.find("0xf00a inst=0x1 ver=2 len=8 020400001" ), std::string::npos) << dump;
    // In the dump's little-endian hex, the first four bytes are the draw aspect and the third
    // group of four is the object id. The line below has 04000000 and 01000000 there: aspect 4,
    // object 1.
    EXPECT_NE(dump.find("0xfc3 inst=0x0 ver=1 len=24 010000000000000000000000"), std::string::npos) << dump;
    EXPECT_NE(dump.find("0xfc3 inst=0x0 ver=1 len=24 040000000000000001000000"), std::string::npos) << dump;
    EXPECT_NE(dump.find("0xf11f"), std::string::npos);

    // A separate, empty layer, so that what it has in added can only come from the load.
    OleLayer* target = new OleLayer;
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(clip->Load(s, container, target), S_OK);
    ASSERT_EQ(target->added.size(), 2u);
    // Flag 16 is joined to the aspect, giving 17 for the first object and 20 for the icon.
    EXPECT_EQ(target->added[0].flags, 16u | 1);
    EXPECT_EQ(target->added[1].flags, 16u | 4);
    EXPECT_EQ(StreamOf(target->added[1].storage, u"Contents"), (std::vector<BYTE>{2, 2}));
    s->Release();
    clip->Release();
    container->Release();
    layer->Release();
    target->Release();
    CoUninitialize();
}

// Unlike the clipboard form, this path saves a whole host with several layers. Only the second
// layer has an object, so the test also shows that objects return to the layer they came from.
TEST(OleObjectsInDrawings, DrawingLayersCarryObjectsToo)
{
    CoInitialize(nullptr);
    // The cookie undoes the registration; it has to be revoked before COM is shut down at the end.
    DWORD cookie = RegisterAutoShape();
    TestObject object({5, 6, 7});
    TestHost* host = new TestHost;
    host->layers.push_back(new TestLayer);
    host->layers.push_back(new TestLayer);
    AddShape(host->layers[0]->root, 1, {0, 0, 10, 10});
    TestDrawing* ole = AddShape(host->layers[1]->root, 75, {10, 10, 50, 40});
    // The layer double takes class id, aspect and object here. The object is looked up by the id
    // AddShape gave the drawing.
    host->layers[1]->objects[ole->id] = {kObjectClass, 1, &object};
    IDrawingsIO* io = nullptr;
    ASSERT_EQ(CDrawingsImpEx::Create(nullptr, IID_IDrawingsIO, reinterpret_cast<void**>(&io)), S_OK);
    IStream* s = MemoryStream();
    ASSERT_EQ(io->Save(s, host, nullptr), S_OK);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    TestHost* back = new TestHost;
    ASSERT_EQ(io->Load(s, back, 0), S_OK);
    ASSERT_EQ(back->layers.size(), 2u);
    EXPECT_TRUE(back->layers[0]->addedObjects.empty());
    ASSERT_EQ(back->layers[1]->addedObjects.size(), 1u);
    EXPECT_EQ(back->layers[1]->addedObjects[0].flags, 16u | 1);
    EXPECT_EQ(StreamOf(back->layers[1]->addedObjects[0].storage, u"Contents"), (std::vector<BYTE>{5, 6, 7}));
    // The object's shape keeps its object id and flags among its attributes.
    const TestDrawing* d = back->layers[1]->root->children.at(0);
    // The first and only object has id 0. Since at() throws on a missing key, an attribute that
    // was lost fails the test just as a wrong value does.
    EXPECT_EQ(d->attrs->values.at(0x10B), 0);
    s->Release();
    io->Release();
    host->Release();
    back->Release();
    RevokeAutoShape(cookie);
    CoUninitialize();
}

TEST(OleObjectsInDrawings, DocumentLayersDropTheCachedMetafileOfAShapeWithAPicture)
{
    CoInitialize(nullptr);
    DWORD cookie = RegisterAutoShape();
    // The connection numbers differ so that the test can name the entry dropped. With the bitmap
    // first and two metafile formats after it, a result of only 8 shows that bitmaps are passed
    // over and that the search ends at the first metafile.
    const std::vector<std::pair<CLIPFORMAT, DWORD>> cache = {
        {CF_BITMAP, 7}, {CF_ENHMETAFILE, 8}, {CF_METAFILEPICT, 9}};
    TestObject pictured({1}), plain({2}), onClipboard({3});
    for (TestObject* o : {&pictured, &plain, &onClipboard})
        o->cacheEntries = cache;

    // A document's layer: the shape that has its picture drops the first metafile entry only;
    // the one without keeps its cache and has its presentation asked for instead.
    TestHost* host = new TestHost;
    // Stored under id 7, the number the shape's attribute 0x104 refers to. The bytes begin like a
    // JPEG file.
    host->container->images[7] = {2, {0xFF, 0xD8, 0xFF, 0xE0, 9, 9, 9}, u"jpg", 0};
    host->layers.push_back(new TestLayer);
    TestDrawing* withPicture = AddShape(host->layers[0]->root, 75, {0, 0, 40, 30});
    withPicture->attrs->SetAttribute(0x104, 7);
    // Same shape type and same cache as the first, but no attribute 0x104; the picture is the
    // difference under test.
    TestDrawing* without = AddShape(host->layers[0]->root, 75, {50, 0, 90, 30});
    host->layers[0]->objects[withPicture->id] = {kObjectClass, 1, &pictured};
    host->layers[0]->objects[without->id] = {kObjectClass, 1, &plain};
    IDrawingsIO* io = nullptr;
    ASSERT_EQ(CDrawingsImpEx::Create(nullptr, IID_IDrawingsIO, reinterpret_cast<void**>(&io)), S_OK);
    IStream* s = MemoryStream();
    ASSERT_EQ(io->Save(s, host, nullptr), S_OK);
    // Exactly one call, for the enhanced metafile; 7 and 9 must not appear.
    EXPECT_EQ(pictured.uncached, std::vector<DWORD>{8});
    EXPECT_TRUE(plain.uncached.empty());
    s->Release();
    io->Release();
    host->Release();

    // The clipboard keeps caches as they are.
    OleLayer* layer = new OleLayer;
    TestDrawing* clipShape = AddShape(layer->inner->root, 75, {0, 0, 10, 10});
    // Set up like the pictured shape above, so the way of saving is what makes the outcome differ.
    clipShape->attrs->SetAttribute(0x104, 7);
    layer->objects[clipShape->id] = {&onClipboard, 1};
    TestContainer* container = new TestContainer;
    container->images[7] = {2, {0xFF, 0xD8, 0xFF, 0xE0, 9, 9, 9}, u"jpg", 0};
    IDrawingsImpEx* clip = nullptr;
    ASSERT_EQ(CDrawingsImpEx::Create(nullptr, IID_IDrawingsImpEx, reinterpret_cast<void**>(&clip)), S_OK);
    s = MemoryStream();
    ASSERT_EQ(clip->Save(s, container, layer), S_OK);
    // The object was able to offer its cache, so an empty list means that nothing was dropped.
    EXPECT_TRUE(onClipboard.uncached.empty());
    s->Release();
    clip->Release();
    container->Release();
    layer->Release();
    RevokeAutoShape(cookie);
    CoUninitialize();
}
