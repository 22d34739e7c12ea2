// New embedded objects from the sheet window: a painting below the selection through a test
// class registered under the painting application's id, and nothing at all without one.
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/Insertion.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"

using namespace qvo;

namespace {

// A painting that draws a blue square as EMF and keeps its extent.
class TestPainting final : public IOleObject, public IDataObject, public IPersistStorage {
public:
    // IUnknown and IOleObject give the same pointer, the IOleObject base, so the object has one
    // COM identity whichever interface asks for it. The three bases have separate vtables, so each
    // case casts to the base it hands out. The out pointer is cleared first, which leaves null
    // behind E_NOINTERFACE, and the reference is added only on success.
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        *pp = nullptr;
        if (iid == IID_IUnknown || iid == IID_IOleObject)
            *pp = static_cast<IOleObject*>(this);
        else if (iid == IID_IDataObject)
            *pp = static_cast<IDataObject*>(this);
        else if (iid == IID_IPersistStorage || iid == IID_IPersist)
            *pp = static_cast<IPersistStorage*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local because the member is gone once the object deletes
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
        *c = calcdraw::kPaintingClass;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL* s) override
    {
        // The aspect is ignored: one extent serves them all, and GetExtent hands back what was
        // last set here.
        m_extent = *s;
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD, SIZEL* s) override
    {
        *s = m_extent;
        return S_OK;
    }
    // The sink is not kept, so no notification is ever sent. The cookie 1 just gives the caller a
    // nonzero value to pass to Unadvise, which accepts anything.
    STDMETHODIMP Advise(IAdviseSink*, DWORD* c) override
    {
        *c = 1;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD) override { return S_OK; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    // This flag tells a container that the object would rather draw itself anew at a new size than
    // have its old picture scaled.
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override
    {
        *status = OLEMISC_RECOMPOSEONRESIZE;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(void*) override { return E_NOTIMPL; }

    // The medium is cleared before the format check, so a refused request leaves no stale handle
    // in it. On success pUnkForRelease stays null, which makes the caller the owner of the
    // metafile.
    STDMETHODIMP GetData(FORMATETC* fe, STGMEDIUM* medium) override
    {
        *medium = STGMEDIUM{};
        if (fe->cfFormat != CF_ENHMETAFILE)
            return DV_E_FORMATETC;
        // The frame is in hundredths of a millimetre, so 2540 is one inch and the picture is
        // square. The extent is 5080 by 2540, twice as wide as high; a test that finds the ratio 2
        // therefore sees the extent and not the picture's frame.
        RECT frame{0, 0, 2540, 2540};
        HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
        RECT r{0, 0, 50, 50};
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &r, blue);
        // The brush was passed to FillRect and never selected into the DC, so it can go as soon as
        // the fill is recorded.
        DeleteObject(blue);
        medium->tymed = TYMED_ENHMF;
        // Closing ends the recording and turns the DC into a metafile handle; the DC must not be
        // used afterwards.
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
        *c = calcdraw::kPaintingClass;
        return S_OK;
    }
    // S_FALSE means unchanged since the last save. The storage methods below succeed without
    // reading or writing anything, so a painting has no content to lose.
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP InitNew(IStorage*) override { return S_OK; }
    STDMETHODIMP Load(IStorage*) override { return S_OK; }
    STDMETHODIMP Save(IStorage*, BOOL) override { return S_OK; }
    STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
    STDMETHODIMP HandsOffStorage() override { return S_OK; }

private:
    // A new object starts without a reference, so its creator must add one before any call that
    // could release it.
    ULONG m_refs = 0;
    SIZEL m_extent{5080, 2540}; // 2 × 1 inches
};

class PaintingFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        *pp = iid == IID_IUnknown || iid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
        return *pp ? S_OK : E_NOINTERFACE;
    }
    // The counts are constants because the one factory is a static object: releasing it must never
    // delete it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** pp) override
    {
        *pp = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* o = new TestPainting;
        // A temporary reference guards the query. On success the count goes 1, 2, then back to 1,
        // which the caller owns; on an unsupported interface it goes 1, then 0, and the release
        // destroys the object.
        o->AddRef();
        const HRESULT hr = o->QueryInterface(iid, pp);
        o->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// Static storage keeps the factory alive for as long as COM may hold it between registering and
// revoking.
PaintingFactory s_factory;

class OleInsertion : public viewtest::ViewTest {
protected:
    // Registration runs once for the whole suite, and its result is kept in a static because no
    // fixture object exists yet. SetUp reads it before each test and skips the body when it
    // failed.
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        ViewTest::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
    }
    // A book without a drawing holder counts as zero items, so the count can be taken before
    // anything was inserted.
    size_t ItemCount()
    {
        CSDrawingContext* holder = calcdraw::GetDrawingHolder(*book);
        return holder ? holder->items.size() : 0;
    }
    static inline bool s_ready = false;
};

TEST_F(OleInsertion, WithoutThePaintingApplicationNothingIsLeft)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    ASSERT_TRUE(stub);
    // The counts are taken before the attempt and compared after it, so a half-made object, an
    // undo step or a leftover item in the holder would each show.
    const size_t steps = sheet().GetUndoStackSize(), items = ItemCount();
    EXPECT_FALSE(calcdraw::InsertPainting(grid(), 1, 1, 2, 3));
    EXPECT_EQ(stub->count(), 0);
    EXPECT_EQ(sheet().GetUndoStackSize(), steps);
    EXPECT_EQ(ItemCount(), items);
}

TEST_F(OleInsertion, APaintingGoesBelowTheSelectionAsOneStep)
{
    DWORD cookie = 0;
    // REGCLS_MULTIPLEUSE lets the one registration serve any number of creations in this process.
    ASSERT_EQ(CoRegisterClassObject(calcdraw::kPaintingClass, &s_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                    &cookie),
              S_OK);
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    ASSERT_TRUE(stub);
    const size_t steps = sheet().GetUndoStackSize();
    // Selection C2:B4 (corners in either order): below it at its first column, B5.
    const bool inserted = calcdraw::InsertPainting(grid(), 2, 1, 1, 3);
    // The class is revoked before the result is checked, so a failed insertion does not leave it
    // registered for later tests.
    CoRevokeClassObject(cookie);
    ASSERT_TRUE(inserted);
    ASSERT_EQ(stub->count(), 1);
    const DRect r = query<I_anchor>(stub->Objects().at(0))->get_rect(stub->Context());
    // The selection runs over columns 2 and 1 and rows 1 and 3, counted from zero. The left edge
    // is at the smaller column, 1, and the top at the row after the larger one, 4.
    EXPECT_EQ(r.x0, calcdraw::ColumnStart(1, sheet()));
    EXPECT_EQ(r.y0, calcdraw::RowStart(4, sheet()));
    EXPECT_NEAR((r.x1 - r.x0) / (r.y1 - r.y0), 2.0, 0.01) << "the painting keeps its extent's proportions";
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    sheet().Undo();
    EXPECT_EQ(stub->count(), 0);
    sheet().Redo();
    EXPECT_EQ(stub->count(), 1);
}

} // namespace
