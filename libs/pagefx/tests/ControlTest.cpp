/*
 * Exercises the effect control from outside as a COM object: created through its class factory,
 * asked for its interfaces, saved and loaded, registered, called by name and drawn. Where a test
 * has to see or change the effect itself, it goes through the interface pointer to the m_fx member
 * of the implementing class. Equal serialized records stand for equal effects, and a small view
 * sink counts repaint requests. A property sheet is answered by a script, which must be set before
 * the call that opens it.
 */
#include "libs/pagefx/control/QVPageFX.h"

#include "TestSupport.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "platform/user/Clipboard.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();

namespace {

// The caller gets one reference to a fresh control and must release it. A failure is reported
// here, yet null is still returned, so a test that goes on to use the pointer has to check it
// first.
template <class I>
I* NewControl()
{
    IClassFactory* factory = nullptr;
    EXPECT_EQ(DllGetClassObject(CLSID_QVPageFX, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    I* out = nullptr;
    if (factory) {
        EXPECT_EQ(factory->CreateInstance(nullptr, qvcom::uuid_of<I>(), reinterpret_cast<void**>(&out)), S_OK);
        factory->Release();
    }
    return out;
}

// The reference gained here is given back at once, so the effect stays valid only while the caller
// holds the control. The downcast relies on the control's own class being behind the interface.
CFX& EffectOf(IUnknown* unk)
{
    IQVPageFX* fx = nullptr;
    unk->QueryInterface(IID_IQVPageFX, reinterpret_cast<void**>(&fx));
    fx->Release();
    return static_cast<CQVPageFX*>(fx)->m_fx;
}

std::vector<BYTE> RecordOf(CFX& fx)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fx.Serialize(ar);
    }
    // The archive's scope ends before this line, and with it the buffered bytes are written; the
    // length would otherwise come out short.
    std::vector<BYTE> out(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), UINT(out.size()));
    return out;
}

// Lives on the test's stack with constant reference counts, so it must be withdrawn with a null
// SetAdvise before the test ends.
struct ViewSink final : IAdviseSink {
    int changes = 0;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IAdviseSink) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    // Adds one only for the content aspect; a change reported for another aspect does not count.
    STDMETHODIMP_(void) OnViewChange(DWORD aspect, LONG) override { changes += aspect == DVASPECT_CONTENT; }
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override {}
};

TEST(EffectControl, AnswersItsInterfacesAndNoOthers)
{
    IUnknown* unk = NewControl<IUnknown>();
    ASSERT_NE(unk, nullptr);
    for (const IID* iid : {&IID_IQVPageFX, &IID_IDispatch, &IID_IViewObjectEx, &IID_IViewObject, &IID_IViewObject2,
                           &IID_IOleInPlaceObjectWindowless, &IID_IOleInPlaceObject, &IID_IOleWindow,
                           &IID_IOleInPlaceActiveObject, &IID_IOleControl, &IID_IConnectionPointContainer,
                           &IID_IDataObject, &IID_IOleObject,
                           &IID_IPersistStreamInit, &IID_IPersist, &IID_IPersistStorage, &IID_ISpecifyPropertyPages,
                           &IID_IProvideClassInfo, &IID_IProvideClassInfo2}) {
        IUnknown* p = nullptr;
        EXPECT_EQ(unk->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
        if (p)
            p->Release();
    }
    IUnknown* p = nullptr;
    // The class factory is a separate object, so the control itself must not answer for its
    // interface.
    EXPECT_EQ(unk->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&p)), E_NOINTERFACE);
    IConnectionPointContainer* points = nullptr;
    unk->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points));
    IConnectionPoint* point = nullptr;
    // The class information further down names this event interface as the default source, yet
    // there is no connection point for it; property notifications have one.
    EXPECT_EQ(points->FindConnectionPoint(DIID__IQVPageFXEvents, &point), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(points->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
    DWORD cookie = 0;
    // This sink knows only IUnknown and IAdviseSink, so the point cannot get the notification
    // interface it needs and must refuse it.
    ViewSink notASink;
    EXPECT_EQ(point->Advise(&notASink, &cookie), CONNECT_E_CANNOTCONNECT);
    // No Advise has succeeded, so 42 cannot be a cookie that was given out.
    EXPECT_EQ(point->Unadvise(42), CONNECT_E_NOCONNECTION);
    IConnectionPointContainer* back = nullptr;
    point->GetConnectionPointContainer(&back);
    EXPECT_EQ(back, points);
    back->Release();
    point->Release();
    points->Release();
    ISpecifyPropertyPages* pages = nullptr;
    unk->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages));
    // The count starts at 7 to show that GetPages writes the 0 itself.
    CAUUID list{7, nullptr};
    EXPECT_EQ(pages->GetPages(&list), S_OK);
    EXPECT_EQ(list.cElems, 0u);
    pages->Release();
    IOleObject* ole = nullptr;
    unk->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
    DWORD misc = 0;
    ole->GetMiscStatus(DVASPECT_CONTENT, &misc);
    EXPECT_EQ(misc, 131473u);
    SIZEL extent{};
    ole->GetExtent(DVASPECT_CONTENT, &extent);
    // In hundredths of a millimetre, 5080 is two inches at 2540 each, or 192 pixels at 96 per
    // inch.
    EXPECT_EQ(extent.cx, 5080);
    LPOLESTR type = nullptr;
    ole->GetUserType(USERCLASSTYPE_FULL, &type);
    EXPECT_EQ(std::u16string(type), u"Orvanta Page FX");
    // The string comes from the COM task allocator and belongs to the caller.
    CoTaskMemFree(type);
    ole->Release();
    IProvideClassInfo2* info = nullptr;
    unk->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info));
    GUID events{};
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_EQ(events, DIID__IQVPageFXEvents);
    info->Release();
    unk->Release();
}

TEST(EffectControl, ShowPropertiesCancelledRedrawsAndReturnsFalse)
{
    HeadlessScriptSetForTesting({{u"#4047", IDCANCEL, {}}});
    IQVPageFX* fx = NewControl<IQVPageFX>();
    ASSERT_NE(fx, nullptr);
    IViewObject* view = nullptr;
    fx->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    ViewSink sink;
    view->SetAdvise(DVASPECT_CONTENT, 0, &sink);
    CFX& effect = static_cast<CQVPageFX*>(fx)->m_fx;
    // Cleared first, so the 1 found after the sheet shows that the flag was set during the call.
    effect.m_bRegenerate = 0;
    EXPECT_EQ(fx->ShowProperties(), S_FALSE);
    EXPECT_EQ(sink.changes, 1);
    EXPECT_EQ(effect.m_bRegenerate, 1);
    EXPECT_EQ(effect.m_rcLast, CRect(0, 0, 357, 136)) << "an empty rectangle leaves with the sheet's default";
    IPersistStreamInit* persist = nullptr;
    fx->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
    // The changed rectangle and flag are not edits: after Cancel the container has nothing to
    // save.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    persist->Release();
    HeadlessScriptSetForTesting({});
    // The sink goes before the control does, because it is on the stack.
    view->SetAdvise(0, 0, nullptr);
    view->Release();
    fx->Release();
}

TEST(EffectControl, DispatchReachesTheMethodsThroughTheTypeLibrary)
{
    IDispatch* disp = NewControl<IDispatch>();
    ASSERT_NE(disp, nullptr);
    // GetIDsOfNames takes pointers to writable characters, so the name is an array and not a
    // literal.
    OLECHAR name[] = u"SetLanguageLibrary";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 2);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(u"NoSuchLanguage.dll");
    DISPPARAMS params{&arg, nullptr, 1, 0};
    // The library named does not exist, yet the call succeeds: SetLanguageLibrary does not report
    // a missing name as an error.
    EXPECT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    // Clearing the variant also frees the string it holds.
    VariantClear(&arg);
    disp->Release();
}

TEST(EffectControl, SavesTheRecordAndLoadsItIntoANewControl)
{
    IPersistStreamInit* a = NewControl<IPersistStreamInit>();
    ASSERT_NE(a, nullptr);
    CFX& fa = EffectOf(a);
    fa.SetText(CString(u"Saved"));
    fa.SetCurrentShape(12);
    fa.SetShadowColor(0x00336699);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    EXPECT_EQ(a->Save(stream, TRUE), S_OK);
    EXPECT_EQ(a->Save(nullptr, TRUE), E_INVALIDARG);
    LARGE_INTEGER zero{};
    // Saving left the position behind the record, and Load reads from wherever the stream stands.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    IPersistStreamInit* b = NewControl<IPersistStreamInit>();
    EXPECT_EQ(b->Load(stream), S_OK);
    // A refused Load must leave the effect alone, since the checks below still expect the text and
    // shape read before it.
    EXPECT_EQ(b->Load(nullptr), E_INVALIDARG);
    CFX& fb = EffectOf(b);
    EXPECT_EQ(fb.m_strText, CString(u"Saved"));
    EXPECT_EQ(fb.m_nCurShape, 12);
    // Compares the whole record, so the shadow colour is covered too.
    EXPECT_EQ(RecordOf(fb), RecordOf(fa));

    IViewObject *va = nullptr, *vb = nullptr;
    a->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&va));
    b->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&vb));
    pagefx_test::Surface sa(160, 60), sb(160, 60);
    RECTL bounds{0, 0, 160, 60};
    EXPECT_EQ(va->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, sa.hdc, &bounds, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(vb->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, sb.hdc, &bounds, nullptr, nullptr, 0), S_OK);
    // GDI may batch drawing calls; they have to be finished before the bitmap memory is read
    // directly.
    GdiFlush();
    // At four bytes a pixel this compares 160 * 60 * 4 = 38400 bytes, with no tolerance.
    EXPECT_EQ(std::memcmp(sa.bits, sb.bits, size_t(160 * 60 * 4)), 0) << "the reloaded control draws the same picture";
    va->Release();
    vb->Release();

    // A stream cut inside the record is an error result, not an exception through COM.
    IStream* cut = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &cut);
    std::vector<BYTE> bytes = RecordOf(fa);
    ULONG written = 0;
    // Only half the record goes in, so the reader runs out of data in the middle.
    cut->Write(bytes.data(), ULONG(bytes.size() / 2), &written);
    cut->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_TRUE(FAILED(b->Load(cut)));
    cut->Release();
    stream->Release();
    a->Release();
    b->Release();
}

TEST(EffectControl, StorageHoldsOneContentsStreamWithTheRecord)
{
    auto dir = pagefx_test::TempDir("storage");
    std::string path = (dir / "control.stg").string();
    std::u16string wpath(path.begin(), path.end());
    IPersistStorage* persist = NewControl<IPersistStorage>();
    ASSERT_NE(persist, nullptr);
    CFX& fx = EffectOf(persist);
    fx.SetText(CString(u"Compound"));
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(wpath.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
    EXPECT_EQ(persist->Save(stg, TRUE), S_OK);
    stg->Commit(0);
    // The file is open for exclusive use, so it has to be closed before it can be opened again
    // below.
    stg->Release();

    IStorage* back = nullptr;
    ASSERT_EQ(StgOpenStorage(wpath.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &back), S_OK);
    IPersistStorage* other = NewControl<IPersistStorage>();
    EXPECT_EQ(other->Load(back), S_OK);
    EXPECT_EQ(EffectOf(other).m_strText, CString(u"Compound"));
    back->Release();
    other->Release();

    // Taken before the release on the next line, because fx is a member of the control and goes
    // with it.
    const std::vector<BYTE> record = RecordOf(fx);
    persist->Release();
    // The file is also read by an independent tool, so a mistake shared by the saving and loading
    // code would still show.
    if (std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") != 0) {
        // The skip leaves the function, so the directory is removed first.
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "python3-olefile is not installed";
    }
    std::string out = (dir / "contents.bin").string();
    // A failed assertion in the script gives a nonzero exit status, so a second stream or another
    // name fails the test as well. The script then copies the stream's bytes out for comparison.
    std::string script = "import olefile,sys\n"
                         "o=olefile.OleFileIO(sys.argv[1])\n"
                         "assert o.listdir()==[['Contents']], o.listdir()\n"
                         "open(sys.argv[2],'wb').write(o.openstream('Contents').read())\n";
    std::string py = (dir / "read.py").string();
    std::ofstream(py) << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + py + " " + path + " " + out).c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    // The extra parentheses keep this from being parsed as the declaration of a function.
    std::vector<BYTE> contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, record);
    std::filesystem::remove_all(dir);
}

TEST(EffectControl, RegistersItsScriptProgIdsAndCurrentVersion)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // A null name reads the key's default value. An absent key gives the marker text, while a key
    // without that value gives an empty string, so the Insertable checks ask only whether the key
    // is there.
    auto value = [](const char16_t* key, const char16_t* name) {
        HKEY h = nullptr;
        std::u16string out;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return std::u16string(u"<missing>");
        char16_t buf[512] = {};
        DWORD size = sizeof buf, type = 0;
        if (RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS)
            out = buf;
        RegCloseKey(h);
        return out;
    };
    EXPECT_EQ(value(u"PageFX.QVPageFX\\CurVer", nullptr), u"PageFX.QVPageFX.5");
    EXPECT_NE(value(u"PageFX.QVPageFX.5\\Insertable", nullptr), u"<missing>");
    EXPECT_EQ(value(u"PageFX.QVPageFX.5\\CLSID", nullptr), u"{2A4DD480-1541-4C67-9885-D972A9CF18CD}");
    const char16_t* cls = u"CLSID\\{2A4DD480-1541-4C67-9885-D972A9CF18CD}";
    EXPECT_EQ(value(cls, nullptr), u"Orvanta Page FX");
    EXPECT_EQ(value((std::u16string(cls) + u"\\ProgID").c_str(), nullptr), u"PageFX.QVPageFX.5");
    EXPECT_EQ(value((std::u16string(cls) + u"\\MiscStatus\\1").c_str(), nullptr), u"131473");
    EXPECT_EQ(value((std::u16string(cls) + u"\\InprocServer32").c_str(), u"ThreadingModel"), u"Apartment");
    EXPECT_NE(value((std::u16string(cls) + u"\\Insertable").c_str(), nullptr), u"<missing>");
    // The folder depends on where the library was built, so only a part of the path is checked.
    EXPECT_NE(value((std::u16string(cls) + u"\\InprocServer32").c_str(), nullptr).find(u"pagefx"), std::u16string::npos);

    IUnknown* created = nullptr;
    CoInitialize(nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_QVPageFX, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&created)),
              S_OK);
    // The object has to be gone before CoUninitialize, which may unload the library that holds its
    // code.
    if (created)
        created->Release();
    CoUninitialize();
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_EQ(value(u"PageFX.QVPageFX.5\\CLSID", nullptr), u"<missing>");
}

TEST(EffectControl, TwoControlsHoldTheLanguageLibraryOnce)
{
    IQVPageFX* a = NewControl<IQVPageFX>();
    BSTR name = SysAllocString(u"PageFXTestLang.dll");
    EXPECT_EQ(a->SetLanguageLibrary(name), S_OK);
    HMODULE held = pagefx::ControlLanguageLibrary();
    ASSERT_NE(held, nullptr);
    // Built after the language library was set, since the default text is taken at construction.
    CFX fresh;
    EXPECT_EQ(fresh.m_strText, CString(u"Orvanta")) << "the default text comes from the language library";
    IQVPageFX* b = NewControl<IQVPageFX>();
    EXPECT_EQ(b->SetLanguageLibrary(name), S_OK);
    // A name that leads out of the library's folder is refused, yet the call still reports
    // success, as it does for the missing one.
    BSTR outside = SysAllocString(u"../PageFXTestLang.dll");
    EXPECT_EQ(b->SetLanguageLibrary(outside), S_OK);
    BSTR missing = SysAllocString(u"NoSuchLanguage.dll");
    EXPECT_EQ(b->SetLanguageLibrary(missing), S_OK);
    EXPECT_EQ(pagefx::ControlLanguageLibrary(), held) << "refused and missing names keep the library";
    // One reference: a single release unloads it.
    HMODULE probe = LoadLibraryW(u"PageFXTestLang.dll");
    // This load and free cancel out, so the module must still be found at the same address, held
    // by the reference the controls share.
    FreeLibrary(probe);
    EXPECT_EQ(GetModuleHandleW(u"PageFXTestLang.dll"), held);
    SysFreeString(name);
    SysFreeString(outside);
    SysFreeString(missing);
    a->Release();
    b->Release();
}

} // namespace

namespace {

TEST(EffectControl, ShowPropertiesEditsTheEffectAndMarksItDirty)
{
    IQVPageFX* fx = NewControl<IQVPageFX>();
    ASSERT_NE(fx, nullptr);
    BSTR name = SysAllocString(u"PageFXTestLang.dll");
    fx->SetLanguageLibrary(name);
    SysFreeString(name);
    IViewObject* view = nullptr;
    fx->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    ViewSink sink;
    view->SetAdvise(DVASPECT_CONTENT, 0, &sink);
    IPersistStreamInit* persist = nullptr;
    fx->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));

    // The text is typed in before the Cancel, so the clean state afterwards shows that the edit
    // did not count as a change.
    HeadlessScriptSetForTesting({{u"#4047", IDCANCEL, {{16015, u"Not kept"}}}});
    EXPECT_EQ(fx->ShowProperties(), S_FALSE);
    EXPECT_EQ(sink.changes, 1) << "one repaint after Cancel too";
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    HeadlessScriptSetForTesting({{u"#4047", IDOK, {{16015, u"Kept"}}}});
    EXPECT_EQ(fx->ShowProperties(), S_OK);
    EXPECT_EQ(static_cast<CQVPageFX*>(fx)->m_fx.m_strText, CString(u"Kept"));
    EXPECT_EQ(persist->IsDirty(), S_OK) << "the container must save the edited effect";
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    // Passing TRUE makes the save clear the dirty state, which the next check relies on.
    persist->Save(stream, TRUE);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    stream->Release();
    HeadlessScriptSetForTesting({});
    view->SetAdvise(0, 0, nullptr);
    view->Release();
    persist->Release();
    fx->Release();
}

} // namespace

namespace {

TEST(EffectControl, GivesItsPictureAsAnEnhancedMetafile)
{
    IDataObject* data = NewControl<IDataObject>();
    ASSERT_NE(data, nullptr);
    EffectOf(data).SetText(CString(u"Meta"));
    FORMATETC format{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    EXPECT_EQ(data->QueryGetData(&format), S_OK);
    // The control offers its picture only as a metafile, so a request for a bitmap is turned down
    // for its format.
    FORMATETC bitmap{2 /* CF_BITMAP */, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    EXPECT_EQ(data->QueryGetData(&bitmap), DV_E_FORMATETC);
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    ASSERT_EQ(medium.tymed, DWORD(TYMED_ENHMF));
    pagefx_test::Surface s(200, 200);
    // Two inches at 96 pixels each, the control's default extent, a little inside the 200 pixel
    // surface.
    RECT r{0, 0, 192, 192};
    EXPECT_TRUE(PlayEnhMetaFile(s.hdc, medium.hEnhMetaFile, &r));
    int painted = 0;
    // Steps of 8 over 192 pixels give 24 * 24 = 576 samples, so more than 400 means over two
    // thirds of the area is painted.
    for (int y = 0; y < 192; y += 8)
        for (int x = 0; x < 192; x += 8)
            painted += s.at(x, y) != RGB(255, 255, 255);
    EXPECT_GT(painted, 400) << "the effect fills the picture";
    // The metafile handed out by GetData belongs to the caller, who has to delete it.
    DeleteEnhMetaFile(medium.hEnhMetaFile);
    data->Release();
}

} // namespace
