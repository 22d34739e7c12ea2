// The client item over an in-process test object that draws as EMF or only as METAFILEPICT.
#include "libs/qvom/item/ClientItem.h"

#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvom/app/Exports.h"
#include "libs/qvom/clipboard/PasteSpecial.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qvo;
using zoo::ole::IMP_client_item;

// The test object answers these two ids to pass for a link or a chart, matching what is_link and
// is_chart ask for.
constexpr GUID IID_IOleLink_ = qvcom::ParseGuidLiteral("0000011D-0000-0000-C000-000000000046");
constexpr GUID IID_IQVChart_ = qvcom::ParseGuidLiteral("F6420A82-6144-4B2D-9D95-343773419099");

// What the next object is, and what objects were told.
struct ObjectSetup {
    // False makes the object refuse CF_ENHMETAFILE and offer CF_METAFILEPICT instead.
    bool emf = true;
    bool link = false;
    bool chart = false;
    // Without this flag set_extent_pt leaves the object's size alone.
    DWORD misc = OLEMISC_RECOMPOSEONRESIZE;
};
// Copied into each object when the factory makes it, so a change affects later objects only.
ObjectSetup g_setup;
// The Close and DoVerb calls of all test objects, in the order they came.
std::vector<std::string> g_log;

// One object behind three interfaces with a shared reference count. The count starts at 0, so a
// creator must take a reference before it queries; otherwise a later Release could delete the
// object too early.
class TestObject final : public IOleObject, public IDataObject, public IPersistStorage {
public:
    explicit TestObject(const ObjectSetup& s) : m_s(s) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        *pp = nullptr;
        // The IOleObject pointer is enough for the link and chart ids, because is_link and
        // is_chart release it without calling through it. IMP_client_item::init does call through
        // a chart pointer, so the tests over this object do not use it.
        if (iid == IID_IUnknown || iid == IID_IOleObject || (iid == IID_IOleLink_ && m_s.link) ||
            (iid == IID_IQVChart_ && m_s.chart))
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
        // The new count is kept in a local, since m_refs is gone once the object has deleted
        // itself.
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    // ---- IOleObject ----
    STDMETHODIMP SetClientSite(IOleClientSite*) override { return S_OK; }
    STDMETHODIMP GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override
    {
        // Logged so that a test can tell closing an object from merely deactivating it.
        g_log.push_back("Close");
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override
    {
        g_log.push_back("DoVerb " + std::to_string(verb));
        return S_OK;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* c) override
    {
        *c = GUID{};
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL* s) override
    {
        // Kept unchanged and for whatever aspect, so a test reads back exactly the units that the
        // item sent.
        m_extent = *s;
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD, SIZEL* s) override
    {
        *s = m_extent;
        return S_OK;
    }
    // Accepts the connection without keeping the sink: this object sends no notifications of its
    // own.
    STDMETHODIMP Advise(IAdviseSink*, DWORD* c) override
    {
        *c = 1;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD) override { return S_OK; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    // The same flags are reported for each aspect asked about.
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override
    {
        *status = m_s.misc;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(void*) override { return E_NOTIMPL; }

    // ---- IDataObject: a red square, as EMF or only as METAFILEPICT ----
    STDMETHODIMP GetData(FORMATETC* fe, STGMEDIUM* medium) override
    {
        *medium = STGMEDIUM{};
        if (fe->cfFormat == CF_ENHMETAFILE && m_s.emf) {
            // The frame is in hundredths of a millimetre, so 2540 × 2540 is one inch square.
            RECT frame{0, 0, 2540, 2540};
            // Without a file name the metafile is kept in memory, and nothing is left on disk.
            HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
            paint(dc);
            medium->tymed = TYMED_ENHMF;
            // Closing the context yields the handle, which now belongs to the receiver of the
            // medium; _query_metafile copies it and then releases the medium.
            medium->hEnhMetaFile = CloseEnhMetaFile(dc);
            return S_OK;
        }
        if (fe->cfFormat == CF_METAFILEPICT && !m_s.emf) {
            // An old-style metafile of a header and its end record: the conversion is the point.
            static const BYTE header[] = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          3, 0, 0, 0, 0, 0};
            HMETAFILE wmf = SetMetaFileBitsEx(sizeof header, header);
            if (!wmf)
                return E_FAIL;
            HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
            // The picture travels in movable global memory, which must be locked to be filled and
            // unlocked before it is handed over. Its extents are HIMETRIC units, again one inch
            // each way.
            auto* pict = static_cast<METAFILEPICT*>(GlobalLock(g));
            *pict = METAFILEPICT{MM_ANISOTROPIC, 2540, 2540, wmf};
            GlobalUnlock(g);
            medium->tymed = TYMED_MFPICT;
            medium->hGlobal = g;
            return S_OK;
        }
        // With emf false, the item's first request ends here, and this failure is what sends
        // _query_metafile on to CF_METAFILEPICT.
        return DV_E_FORMATETC;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    // ---- IPersistStorage ----
    STDMETHODIMP GetClassID(CLSID* c) override
    {
        *c = GUID{};
        return S_OK;
    }
    // S_OK means dirty and S_FALSE means unchanged, so both answers pass a SUCCEEDED test and must
    // be compared by value.
    STDMETHODIMP IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
    STDMETHODIMP InitNew(IStorage*) override { return S_OK; }
    STDMETHODIMP Load(IStorage*) override { return S_OK; }
    STDMETHODIMP Save(IStorage*, BOOL) override
    {
        // Saving is the only thing that clears the flag, so a clean answer proves that Save was
        // called.
        m_dirty = false;
        return S_OK;
    }
    STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
    STDMETHODIMP HandsOffStorage() override { return S_OK; }

private:
    static void paint(HDC dc)
    {
        RECT r{0, 0, 50, 50};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &r, red);
        DeleteObject(red);
    }

    ObjectSetup m_s;
    ULONG m_refs = 0;
    // One inch each way in HIMETRIC units, which the item reports as 72 × 72 points.
    SIZEL m_extent{2540, 2540};
    // A new object starts out dirty, which gives hack_clear_IPersistStorage_IsDirty something to
    // clear.
    bool m_dirty = true;
};

class Factory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        *pp = iid == IID_IUnknown || iid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
        return *pp ? S_OK : E_NOINTERFACE;
    }
    // The factory is a static object, so the counts are fixed values that never reach 0, and no
    // caller's Release deletes it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** pp) override
    {
        auto* o = new TestObject(g_setup);
        // This reference holds the object during the query. On success the count goes 1, 2, 1 and
        // the caller keeps the last one; for an unknown interface it goes 1, 0 and the object
        // deletes itself.
        o->AddRef();
        const HRESULT hr = o->QueryInterface(iid, pp);
        o->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

constexpr CLSID kTestClass = qvcom::ParseGuidLiteral("5E1A40C2-8D3B-4F7A-9C21-6B0E3D2F1A55");

class ClientItem : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        // Registered within the process, so creating kTestClass reaches this factory without any
        // registry entry. Multiple use lets one registration serve all items of the suite.
        ASSERT_EQ(CoRegisterClassObject(kTestClass, &s_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &s_cookie),
                  S_OK);
    }
    static void TearDownTestSuite()
    {
        // The registration must be withdrawn while COM is still initialized.
        CoRevokeClassObject(s_cookie);
        CoUninitialize();
    }
    void SetUp() override
    {
        // Both globals outlive a test, so each test starts from the default object and an empty
        // log.
        g_setup = ObjectSetup{};
        g_log.clear();
    }

    // A new item holding a new test object.
    static std::unique_ptr<IMP_client_item> item()
    {
        auto i = std::make_unique<IMP_client_item>();
        // Without a storage the link call makes a new object, which comes from Factory and takes
        // the g_setup of this moment. Set g_setup before calling item().
        EXPECT_TRUE(i->create_stored_item_link(kTestClass, nullptr));
        return i;
    }

    static inline Factory s_factory;
    static inline DWORD s_cookie = 0;
};

// Asks the object itself, in HIMETRIC units, and so goes round the item's conversion to points.
SIZEL extent_of(IMP_client_item& i)
{
    SIZEL s{};
    i.com_object()->GetExtent(DVASPECT_CONTENT, &s);
    return s;
}

TEST_F(ClientItem, ExtentInPointsReachesOnlyRecomposingEmbeddedObjects)
{
    auto embedded = item();
    // 2540 units × 72 / 2540 give 72 points.
    EXPECT_EQ(embedded->get_extent_pt(), (DPoint{72, 72}));
    embedded->set_extent_pt({72, 36});
    EXPECT_EQ(extent_of(*embedded).cx, 2540);
    // 36 points × 2540 / 72 give 1270 units, half of the initial height.
    EXPECT_EQ(extent_of(*embedded).cy, 1270);

    g_setup.link = true;
    auto link = item();
    link->set_extent_pt({72, 36});
    // The height is still the initial 2540, so the link never received the new size.
    EXPECT_EQ(extent_of(*link).cy, 2540);

    g_setup = ObjectSetup{};
    // Clears OLEMISC_RECOMPOSEONRESIZE, so the object counts as one that cannot lay itself out
    // anew.
    g_setup.misc = 0;
    auto fixed = item();
    fixed->set_extent_pt({72, 36});
    EXPECT_EQ(extent_of(*fixed).cy, 2540);
}

TEST_F(ClientItem, RendersEnhancedMetafilesAlsoFromOldPictures)
{
    // True takes the direct copy in _query_metafile, false the conversion from the old picture
    // format.
    for (bool emf : {true, false}) {
        g_setup.emf = emf;
        auto i = item();
        STGMEDIUM medium{};
        ASSERT_EQ(i->render(&medium), ok) << emf;
        EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_ENHMF));
        ASSERT_TRUE(medium.hEnhMetaFile);
        ENHMETAHEADER h{};
        EXPECT_EQ(GetEnhMetaFileHeader(medium.hEnhMetaFile, sizeof h, &h), sizeof h);
        // render hands the metafile over, so the test deletes it.
        DeleteEnhMetaFile(medium.hEnhMetaFile);
    }
    // No create call was made, so there is no object to draw and render has to report failure.
    IMP_client_item empty;
    STGMEDIUM medium{};
    EXPECT_EQ(empty.render(&medium), failed);
}

TEST_F(ClientItem, DeactivationClosesAnObjectDeactivatesAChartLeavesALink)
{
    // Each case pairs the kind of object with the calls it should log. Only the plain embedded
    // object is closed; the chart is deactivated without a Close, and the link is not touched.
    const struct {
        bool link, chart;
        std::vector<std::string> log;
    } cases[] = {{false, false, {"Close"}}, {false, true, {}}, {true, false, {}}};
    for (const auto& c : cases) {
        g_setup = ObjectSetup{};
        g_setup.link = c.link;
        g_setup.chart = c.chart;
        auto i = item();
        // Drops whatever creation logged, so that only the calls of deactivate are compared.
        g_log.clear();
        // The state is set by hand because the test object does not really go active, and
        // deactivate returns at once for an item that is not active in place.
        i->m_nItemState = COleClientItem::activeState;
        i->deactivate(ctx::c_ctx::local());
        EXPECT_EQ(g_log, c.log) << c.link << c.chart;
        EXPECT_EQ(i->is_ip_active(ctx::c_ctx::local()), c.link); // only the link stays active
    }
    EXPECT_FALSE(item()->create_stored_item_ctrl(kTestClass, nullptr));
    // The object starts dirty, so true here means that the save took place and the object then
    // reported itself unchanged.
    EXPECT_TRUE(item()->hack_clear_IPersistStorage_IsDirty());
}

TEST_F(ClientItem, LateBoundCreatorIsFoundAfterSetUp)
{
    ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
    // The context has no function pool yet, so registration must fail; setup_late_binding has to
    // come first.
    EXPECT_EQ(qvom_setup_late_binded_exports(doc), failed);
    ASSERT_EQ(setup_late_binding(doc, ctx::level_document), ok);
    ASSERT_EQ(qvom_setup_late_binded_exports(doc), ok);
    using factory = zoo::ole::I_client_item*(ctx::c_ctx);
    factory* create = late_bind_as<factory>(doc, names::shared_create_ole_client_item);
    // Comparing addresses shows that the name leads to this very function, not merely to something
    // callable.
    ASSERT_EQ(create, &zoo::ole::shared_create_client_item);
    EXPECT_EQ(late_bind_as<clipboard::create_paste_special_dialog_fn>(doc, names::create_paste_special_dialog),
              &clipboard::create_paste_special_dialog);
    // The context holds no document under the creator's key, so this item has none, and the test
    // must destroy it itself.
    zoo::ole::I_client_item* made = create(doc);
    ASSERT_TRUE(made);
    made->destroy();
    rsrc::I_resolve* resolve = rsrc::create_mfc_app_resolve();
    ASSERT_TRUE(resolve);
    // Gives back the one reference that the creator handed out.
    resolve->release();
}

} // namespace

#include "platform/win/Module.h"

#include <filesystem>
#include <random>
#include <unistd.h>

// The chart item against a live chart made by the chart server: it is known as a chart (so
// deactivating it never closes it), takes its extent and hands out its picture.
// A resource manager that only knows its locale.
class LocaleManager : public O_entity_root, public rsrc::I_mgr {
public:
    result32 final_construct() { return ok; }
    result32 last_result() override { return ok; }
    result32 add_resolver(rsrc::I_resolve*) override { return failed; }
    result32 remove_resolver(rsrc::I_resolve*) override { return failed; }
    HMODULE find_module(const WCHAR*, LONG) override { return nullptr; }
    rsrc::I_str* get_str(UINT32) override { return nullptr; }
    arg::I_buff* load(const WCHAR*) override { return nullptr; }
    void set_lcid(ctx::c_ctx, LONG lcid) override { m_lcid = lcid; }
    LONG get_lcid(ctx::c_ctx) override
    {
        ++asked;
        return m_lcid;
    }
    // Counts the calls of get_lcid, which shows that init really asked this manager.
    int asked = 0;

private:
    LONG m_lcid = 1031;
};

TEST(ClientItemLiveChart, ARealChartIsAChartThatDrawsAndStaysActive)
{
    std::random_device rd;
    // The process id and a random number keep the directories of parallel runs apart, so one run's
    // remove_all cannot hit another's.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qvom-chart-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const char* old = ::getenv("QV_CONFIG_DIR");
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // unset variable and an empty one both end up unset afterwards.
    const std::string previous = old ? old : "";
    ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
    CoInitialize(nullptr);
    std::vector<HMODULE> modules;
    bool available = true;
    // Each module is loaded and registers itself; the first that cannot do so ends the loop, and
    // the test is skipped after the cleanup.
    for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart"}) {
        HMODULE module = LoadLibraryW(name);
        auto reg = module ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
        if (!reg || FAILED(reg())) {
            available = false;
            break;
        }
        modules.push_back(module);
    }
    CLSID clsid{};
    if (available && SUCCEEDED(CLSIDFromProgID(u"Qvchart.QVChart", &clsid))) {
        // The item lives in this block, so it is destroyed before CoUninitialize runs.
        IMP_client_item item;
        ASSERT_TRUE(item.CreateNewItem(clsid, 0, 0, nullptr));
        // The chart is told the locale of the host's resource manager.
        ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
        TPtr<rsrc::I_mgr> mgr = create_entity<rsrc::I_mgr, LocaleManager>();
        ASSERT_TRUE(mgr);
        // This is the key under which init looks for the resource manager.
        doc.put_entity(0x401, mgr);
        EXPECT_EQ(item.init(doc), ok);
        // Exactly one question: init found the chart and read the locale once.
        EXPECT_EQ(dynamic_cast<LocaleManager*>(mgr.get())->asked, 1);
        EXPECT_FALSE(item.check_close_or_deactivate()); // a chart: deactivated, never closed
        EXPECT_FALSE(item.is_link());
        // 200 × 2540 / 72 is 7055.56 and 150 × 2540 / 72 is 5291.67, both rounded up here.
        SIZEL size{7056, 5292}; // 200 × 150 points
        ASSERT_TRUE(item.com_object());
        // Set on the object directly: set_extent_pt would cut the width to 7055 and skip an object
        // that is not running.
        ASSERT_EQ(item.com_object()->SetExtent(DVASPECT_CONTENT, &size), S_OK);
        SIZEL back{};
        ASSERT_EQ(item.com_object()->GetExtent(DVASPECT_CONTENT, &back), S_OK);
        EXPECT_EQ(back.cx, size.cx);
        STGMEDIUM medium{};
        ASSERT_EQ(item.render(&medium), ok);
        ASSERT_EQ(medium.tymed, static_cast<DWORD>(TYMED_ENHMF));
        ENHMETAHEADER h{};
        EXPECT_EQ(GetEnhMetaFileHeader(medium.hEnhMetaFile, sizeof h, &h), sizeof h);
        DeleteEnhMetaFile(medium.hEnhMetaFile);
        // Releases the chart without saving while the item is still whole, ahead of its
        // destructor.
        item.Release(OLECLOSE_NOSAVE);
    }
    CoUninitialize();
    if (previous.empty())
        ::unsetenv("QV_CONFIG_DIR");
    else
        ::setenv("QV_CONFIG_DIR", previous.c_str(), 1);
    std::filesystem::remove_all(dir);
    // The skip comes last because it leaves the test at once; by now the variable is restored and
    // the directory removed.
    if (!available)
        GTEST_SKIP() << "the chart server or what it draws with is not in this build";
}
