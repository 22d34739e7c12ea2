// OLE in MFC: compound-file documents, client items in containers, the template server and the running object table,
// in-place activation inside a container of this process, the dispatch driver, DDE commands,
// HTML Help, the colour and font dialogs, the font holder and print preview.
#include "platform/com/ComImpl.h"
#include "platform/com/ObjBase.h"
#include "platform/com/Storage/FileLockBytes.h"
#include "platform/com/tests/MemoryCeiling.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/FontHolder.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OlePropertyFrame.h"
#include "platform/mfcui/OleDispatchDriver.h"
#include "platform/mfcui/OleDropTarget.h"
#include "platform/mfcui/OleInsertDialog.h"
#include "platform/mfcui/OleServer.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/mfcui/SingleDocTemplate.h"
#include "platform/mfcui/internal/OleStaticObject.h"
#include "platform/mfcui/tests/FrameTestSupport.h"
#include "platform/user/Clipboard.h"
#include "platform/user/HtmlHelp.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Path.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace frametest;

// Runs the OLE side of the framework within one process, with the tests playing both server and
// container. CServerDoc holds one text, which is set, saved, reopened or cloned and then read back
// to show that the right object was reached. OleFixture sets up the application, a document
// template and a template server; tests that embed objects first connect a template to the class
// id and register it. Failures that open a box are answered by a script set beforehand, and the
// remaining tests cover dialogs, fonts, property pages and static pictures.
class CNoteItem : public CDocItem {
    DECLARE_SERIAL(CNoteItem)
public:
    LONG value = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
};
// Lets a load create the item again from the class name in the archive; the 1 is the schema number
// stored with it.
IMPLEMENT_SERIAL(CNoteItem, CDocItem, 1)

namespace {

constexpr CLSID kServerClsid = qvcom::ParseGuidLiteral("4f0c2a90-1b2c-4d3e-8f10-aa00bb11cc22");


class CServerItem : public COleServerItem {
public:
    // TRUE allows the item to be deleted once the last outside link to it is released.
    // OnGetEmbeddedItem makes it with new and keeps no pointer.
    explicit CServerItem(COleServerDoc* doc) : COleServerItem(doc, TRUE) {}
    BOOL OnDraw(CDC*, CSize& size) override
    {
        size = CSize(100, 100);
        return TRUE;
    }
};

class CServerDoc : public COleServerDoc {
    DECLARE_DYNCREATE(CServerDoc)
public:
    // Compound files make OnSaveDocument write a structured storage, and automation opens the
    // dispatch map below to callers.
    CServerDoc()
    {
        EnableCompoundFile();
        EnableAutomation();
    }
    CString text;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << text;
        else
            ar >> text;
        // The items follow the text in both directions. Moving this call on one side only would
        // make a load read items where the text stands.
        COleServerDoc::Serialize(ar);
    }
    // Clears the text and leaves the document's items alone. Opening a file into a document that
    // already has items therefore adds the items read to those present.
    void DeleteContents() override { text.Empty(); }
    // The string is a new allocation that passes to the automation caller.
    BSTR GetText() { return text.AllocSysString(); }
    void SetText(LPCTSTR t) { text = t; }

protected:
    COleServerItem* OnGetEmbeddedItem() override { return new CServerItem(this); }
    DECLARE_DISPATCH_MAP()
};
IMPLEMENT_DYNCREATE(CServerDoc, COleServerDoc)
BEGIN_DISPATCH_MAP(CServerDoc, COleServerDoc)
    DISP_PROPERTY_EX(CServerDoc, "Text", GetText, SetText, VT_BSTR)
END_DISPATCH_MAP()

int g_barsCreated = 0;

class CServerIPFrame : public COleIPFrameWnd {
    DECLARE_DYNCREATE(CServerIPFrame)
public:
    CFrameWnd* seenFrame = nullptr;
    std::vector<std::pair<CFrameWnd*, BOOL>> shown; // each request to show or hide the bars
    // Makes no bars; it only records the container's frame and counts the call, so the activation
    // test can check that the request came once and with the right window.
    BOOL OnCreateControlBars(CFrameWnd* pWndFrame, CFrameWnd*) override
    {
        seenFrame = pWndFrame;
        ++g_barsCreated;
        return TRUE;
    }
    void OnShowControlBars(CFrameWnd* pFrameWnd, BOOL bShow) override { shown.emplace_back(pFrameWnd, bShow); }
};
IMPLEMENT_DYNCREATE(CServerIPFrame, COleIPFrameWnd)

class COleApp : public CWinApp {
public:
    COleApp() : CWinApp(u"QvOleTest") {}
};

// The container: one object is its client site, in-place site and frame.
class Container final : public qvcom::ComImpl<IOleClientSite> {
public:
    HWND frameWnd = nullptr;
    HWND siteWnd = nullptr;
    std::vector<std::string> log;
    // Borrowed: SetActiveObject stores the pointer without a reference, and the test only compares
    // it with null.
    IOleInPlaceActiveObject* active = nullptr;

    // Site and Frame are members that pass their IUnknown calls to the container. The three
    // interfaces thus share one reference count and one identity, and c is a plain pointer back to
    // the owner.
    struct Site final : IOleInPlaceSite {
        Container* c;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return c->QueryInterface(riid, ppv); }
        STDMETHODIMP_(ULONG) AddRef() override { return c->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return c->Release(); }
        STDMETHODIMP GetWindow(HWND* p) override
        {
            *p = c->siteWnd;
            return S_OK;
        }
        STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
        STDMETHODIMP OnInPlaceActivate() override { return c->Note("in-place activate"); }
        STDMETHODIMP OnUIActivate() override { return c->Note("ui activate"); }
        STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                      LPOLEINPLACEFRAMEINFO) override
        {
            *frame = &c->frame;
            // The frame handed out carries a reference that the caller releases. Frame forwards
            // Release to the container, so the count is raised there.
            c->AddRef();
            *doc = nullptr;
            *pos = RECT{10, 10, 110, 60};
            *clip = RECT{0, 0, 200, 200};
            return S_OK;
        }
        STDMETHODIMP Scroll(SIZE) override { return S_OK; }
        STDMETHODIMP OnUIDeactivate(BOOL) override { return c->Note("ui deactivate"); }
        STDMETHODIMP OnInPlaceDeactivate() override { return c->Note("in-place deactivate"); }
        STDMETHODIMP DiscardUndoState() override { return S_OK; }
        STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
        STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
    } site{};
    struct Frame final : IOleInPlaceFrame {
        Container* c;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return c->QueryInterface(riid, ppv); }
        STDMETHODIMP_(ULONG) AddRef() override { return c->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return c->Release(); }
        STDMETHODIMP GetWindow(HWND* p) override
        {
            *p = c->frameWnd;
            return S_OK;
        }
        STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP GetBorder(LPRECT) override { return E_NOTIMPL; }
        STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
        STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
        STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* a, LPCOLESTR) override
        {
            // Null arrives here when the object gives up its user interface, which is how the test
            // sees the deactivation.
            c->active = a;
            return S_OK;
        }
        STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
        STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
        STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
        STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
        STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
        STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
    } frame{};

    // The members start with null back pointers, so these two assignments must come before an
    // interface is handed out.
    Container()
    {
        site.c = this;
        frame.c = this;
    }
    // Returns S_OK so that a notification can log itself and answer in one statement.
    HRESULT Note(const char* what)
    {
        log.push_back(what);
        return S_OK;
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // IOleWindow is a base of both inner interfaces; the request for it is answered with the
        // site. A frame is given only to callers that ask for a frame or a UI window.
        if (riid == IID_IOleInPlaceSite || riid == IID_IOleWindow) {
            *ppv = &site;
            AddRef();
            return S_OK;
        }
        if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow) {
            *ppv = &frame;
            AddRef();
            return S_OK;
        }
        // IUnknown and IOleClientSite are left to the base class.
        return qvcom::ComImpl<IOleClientSite>::QueryInterface(riid, ppv);
    }
    STDMETHODIMP SaveObject() override { return Note("save object"); }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
};

class OleFixture : public ::testing::Test {
protected:
    // OLE is initialised before any object is made, and the script is emptied so that answers left
    // by another test cannot close a box in this one.
    void SetUp() override
    {
        OleInitialize(nullptr);
        HeadlessScriptSetForTesting({});
        tmpl = new CSingleDocTemplate(200, RUNTIME_CLASS(CServerDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CNoteView));
        tmpl->SetServerInfo(0, 0, RUNTIME_CLASS(CServerIPFrame), RUNTIME_CLASS(CNoteView));
        app.AddDocTemplate(tmpl);
    }
    // The order runs from the outside in: the server stops offering the class, the documents
    // close, the main window goes, the messages still queued are handled, and OLE is shut down
    // last.
    void TearDown() override
    {
        server.Revoke();
        app.CloseAllDocuments(TRUE);
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        Pump();
        OleUninitialize();
    }
    // Goes through the application's New command as a user would, then takes the template's first
    // document. With a single-document template that is the only one.
    CServerDoc* NewDoc()
    {
        app.OnFileNew();
        POSITION pos = tmpl->GetFirstDocPosition();
        return static_cast<CServerDoc*>(tmpl->GetNextDoc(pos));
    }
    std::u16string File(const char* name) { return qvwin::FromLinuxPath(dir.file(name)); }

    // Declared first and therefore destroyed last, after the server and the application that may
    // still use files in it.
    TempConfigDir dir;
    COleApp app;
    CSingleDocTemplate* tmpl = nullptr;
    COleTemplateServer server;
};

} // namespace

TEST_F(OleFixture, CompoundFileDocumentsSaveTheirContentsAndItems)
{
    CServerDoc* doc = NewDoc();
    ASSERT_TRUE(doc);
    doc->text = u"hello";
    auto* item = new CNoteItem;
    item->value = 42;
    doc->AddItem(item);
    const std::u16string path = File("note.qzx");
    // Saving and reopening use the same document object, so the text read back replaces its own
    // while the item read joins the one already in the list.
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);

    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc->text, u"hello");
    int items = 0;
    POSITION pos = doc->GetStartPosition();
    while (pos)
        if (auto* it = dynamic_cast<CNoteItem*>(doc->GetNextItem(pos)); it && it->value == 42)
            ++items;
    EXPECT_EQ(items, 2); // the one added and the one read back

    // A file that is not a compound file is refused and reported; the document stays usable.
    std::ofstream(dir.file("bad.qzx")) << "not a compound file";
    // Gives the error box its one answer, so that the refused open can return.
    HeadlessScriptSetForTesting({{u"", 1, {}}});
    EXPECT_FALSE(doc->OnOpenDocument(File("bad.qzx").c_str()));
}

// A save's compound file is made under a new name of its own beside the target: what stands
// under the name a save once took (here a folder) neither stops it nor is touched, and nothing
// of the save stays beside the file.
TEST_F(OleFixture, ASaveMakesItsCompoundFileUnderANewNameOfItsOwn)
{
    CServerDoc* doc = NewDoc();
    ASSERT_TRUE(doc);
    doc->text = u"hello";
    const std::filesystem::path folder = std::filesystem::path(dir.file("note.qzx")).parent_path();
    // A folder under this name would block a save that tried to create its temporary file there.
    std::filesystem::create_directory(folder / "note.qzx.qvsave.tmp");
    const std::u16string path = File("note.qzx");
    // The first round creates the file and the second replaces it; both must leave the same two
    // names.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(doc->OnSaveDocument(path.c_str())) << round;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find("note.qzx") != std::string::npos)
                names.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before the comparison.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"note.qzx", "note.qzx.qvsave.tmp"})) << round;
        EXPECT_TRUE(std::filesystem::is_directory(folder / "note.qzx.qvsave.tmp"));
    }
    // Emptied first, so that "hello" can only have come from the file.
    doc->text = u"";
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc->text, u"hello");
}

namespace {
// The hook is a bare function and takes no arguments, so the folder and the names found reach it
// through these globals.
std::filesystem::path g_savedFolder;
std::vector<std::string> g_namesWhileSaving;
void ListFolderWhileSaving()
{
    for (const auto& entry : std::filesystem::directory_iterator(g_savedFolder))
        g_namesWhileSaving.push_back(entry.path().filename().string());
}
} // namespace

// A save's bytes have no name beside the file until they replace it (a save killed midway leaves
// nothing behind), the first save of a new file and a later one over it; a save that fails is
// reported and makes nothing.
TEST_F(OleFixture, ASaveBeingWrittenHasNoNameBesideTheFile)
{
    CServerDoc* doc = NewDoc();
    ASSERT_TRUE(doc);
    doc->text = u"first";
    const std::filesystem::path folder = std::filesystem::path(dir.file("note.qzx")).parent_path();
    const std::u16string path = File("note.qzx");
    g_savedFolder = folder;
    // Keeps only names that contain "note.qzx", since the folder may hold other files, and empties
    // the list so that each check covers one save.
    auto names = [&] {
        std::vector<std::string> found;
        for (const std::string& name : g_namesWhileSaving)
            if (name.find("note.qzx") != std::string::npos)
                found.push_back(name);
        g_namesWhileSaving.clear();
        return found;
    };
    qvcom::storage::SetSaveWrittenHookForTesting(&ListFolderWhileSaving);
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    // Nothing is there during the first save, because the file has yet to get its name.
    EXPECT_EQ(names(), std::vector<std::string>{});
    doc->text = u"second";
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    // The one name seen is the old file, which stands until the new bytes replace it.
    EXPECT_EQ(names(), std::vector<std::string>{"note.qzx"});
    // Taken out again, so that the failing save below adds nothing to the list.
    qvcom::storage::SetSaveWrittenHookForTesting(nullptr);

    // A save whose file cannot be made (its folder is missing) fails and says so.
    doc->text = u"third";
    HeadlessScriptSetForTesting({{u"", 1, {}}});
    EXPECT_FALSE(doc->OnSaveDocument(File("missing/note.qzx").c_str()));
    HeadlessAnswer unused;
    // The failure box must have used up the only scripted answer; if one could still be taken, no
    // box was shown.
    EXPECT_FALSE(HeadlessScriptTake(u"any", u"any", &unused)) << "the failure was not shown";
    g_namesWhileSaving.clear();
    // Called directly because the hook is off; it lists what the failed save left behind.
    ListFolderWhileSaving();
    EXPECT_EQ(names(), std::vector<std::string>{"note.qzx"});
    doc->text = u"";
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    // The text set before the failed save never reached the file, which still holds the second
    // save.
    EXPECT_EQ(doc->text, u"second");
}

TEST_F(OleFixture, TheTemplateServerMakesDocumentsThatMonikersReach)
{
    server.ConnectTemplate(kServerClsid, tmpl, FALSE);
    ASSERT_TRUE(server.Register());
    IDispatch* disp = nullptr;
    ASSERT_EQ(CoCreateInstance(kServerClsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&disp)), S_OK);
    // The driver takes over the reference from CoCreateInstance, so the test does not release disp
    // itself.
    COleDispatchDriver driver(disp);
    // Member 1 is the Text property, the first entry of the dispatch map. The value is read back
    // through GetText, so both accessors are used.
    driver.SetProperty(1, VT_BSTR, u"via automation");
    CString text;
    driver.GetProperty(1, VT_BSTR, &text);
    EXPECT_EQ(text, u"via automation");

    // Saved and reopened, the document is in the running object table under its path.
    auto* doc = static_cast<CServerDoc*>(CCmdTarget::FromIDispatch(disp));
    ASSERT_TRUE(doc);
    const std::u16string path = File("linked.qzx");
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_TRUE(doc->IsRegistered());
    IBindCtx* bc = nullptr;
    CreateBindCtx(0, &bc);
    ULONG eaten = 0;
    IMoniker* mk = nullptr;
    ASSERT_EQ(MkParseDisplayName(bc, path.c_str(), &eaten, &mk), S_OK);
    IDispatch* bound = nullptr;
    ASSERT_EQ(mk->BindToObject(bc, nullptr, IID_IDispatch, reinterpret_cast<void**>(&bound)), S_OK);
    // The same pointer shows that the moniker found the running document and did not load the file
    // a second time.
    EXPECT_EQ(bound, disp);
    bound->Release();
    mk->Release();
    bc->Release();

    bool thrown = false;
    try {
        // No entry of the map has the number 99, so the call fails and the driver raises the error
        // code as an exception.
        driver.InvokeHelper(99, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    } catch (COleException* e) {
        thrown = true;
        EXPECT_EQ(e->m_sc, DISP_E_MEMBERNOTFOUND);
        // Exceptions thrown by pointer are disposed of with Delete by whoever catches them.
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST_F(OleFixture, ActivatesInPlaceInsideTheContainerAndLeavesCleanly)
{
    CServerDoc* doc = NewDoc();
    ASSERT_TRUE(doc);
    // The container: a frame of this process with a window for the object.
    auto* cntrFrame = new CFrameWnd;
    ASSERT_TRUE(cntrFrame->Create(nullptr, u"Container"));
    CWnd siteWnd;
    ASSERT_TRUE(siteWnd.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), cntrFrame, 1));
    auto* cntr = new Container;
    // The windows are set before the object learns of the site, since activation asks for them
    // through GetWindow.
    cntr->frameWnd = cntrFrame->m_hWnd;
    cntr->siteWnd = siteWnd.m_hWnd;

    IOleObject* obj = nullptr;
    ASSERT_EQ(HRESULT(doc->ExternalQueryInterface(&IID_IOleObject, reinterpret_cast<void**>(&obj))), S_OK);
    // The site must be known before DoVerb, because activation finds the site and frame through
    // it.
    ASSERT_EQ(obj->SetClientSite(cntr), S_OK);
    g_barsCreated = 0;
    RECT pos{10, 10, 110, 60};
    ASSERT_EQ(obj->DoVerb(OLEIVERB_UIACTIVATE, nullptr, cntr, 0, siteWnd.m_hWnd, &pos), S_OK);
    ASSERT_TRUE(doc->IsInPlaceActive());
    COleIPFrameWnd* ip = doc->GetInPlaceFrame();
    EXPECT_EQ(::GetParent(ip->m_hWnd), siteWnd.m_hWnd);
    // The frame window belongs to this process, so the server is given the very CFrameWnd of the
    // container and could place its bars there.
    EXPECT_EQ(static_cast<CServerIPFrame*>(ip)->seenFrame, cntrFrame);
    EXPECT_EQ(g_barsCreated, 1);
    CRect r;
    ip->GetWindowRect(&r);
    // The position the container gave runs from 10 to 110, which makes a width of 100.
    EXPECT_EQ(r.Width(), 100);
    EXPECT_NE(cntr->active, nullptr);
    EXPECT_EQ(cntr->log, (std::vector<std::string>{"in-place activate", "ui activate"}));

    IOleInPlaceObject* ipo = nullptr;
    ASSERT_EQ(HRESULT(doc->ExternalQueryInterface(&IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo))), S_OK);
    // Deactivation goes in two steps. The first takes away the user interface and the active
    // object, the second closes the in-place session and sends the last notification.
    EXPECT_EQ(ipo->UIDeactivate(), S_OK);
    EXPECT_EQ(cntr->active, nullptr);
    // The frame heard when its bars were to show in the container's frame and to go again.
    using Shown = std::vector<std::pair<CFrameWnd*, BOOL>>;
    EXPECT_EQ(static_cast<CServerIPFrame*>(ip)->shown, (Shown{{cntrFrame, TRUE}, {cntrFrame, FALSE}}));
    EXPECT_EQ(ipo->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(doc->IsInPlaceActive());
    EXPECT_EQ(cntr->log.back(), "in-place deactivate");
    // Handles the messages that closing the in-place frame may have queued before the document is
    // looked for.
    Pump();
    // The document outlives its in-place frame.
    POSITION p = tmpl->GetFirstDocPosition();
    EXPECT_EQ(tmpl->GetNextDoc(p), doc);
    ipo->Release();
    // Makes the object drop its hold on the container before the container's own last reference is
    // released.
    obj->SetClientSite(nullptr);
    obj->Release();
    cntr->Release();
    siteWnd.DestroyWindow();
    cntrFrame->DestroyWindow();
}

TEST_F(OleFixture, DdeCommandsOpenFilesAndRefuseOtherText)
{
    CServerDoc* doc = NewDoc();
    doc->text = u"dde";
    const std::u16string path = File("dde.qzx");
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    // OnDDECommand wants a writable buffer, hence the named strings and data().
    std::u16string open = u"[open(\"" + path + u"\")]";
    EXPECT_TRUE(app.OnDDECommand(open.data()));
    // The same path without quotes is refused, and so is a command other than open.
    std::u16string bad = u"[open(" + path + u")]";
    EXPECT_FALSE(app.OnDDECommand(bad.data()));
    std::u16string other = u"[run(\"x\")]";
    EXPECT_FALSE(app.OnDDECommand(other.data()));

    app.EnableShellOpen();
    EXPECT_NE(app.m_atomApp, 0);
    EXPECT_NE(app.m_atomSystemTopic, 0);
}

TEST_F(OleFixture, HelpGoesToHtmlHelpOnceSwitched)
{
    std::ofstream(dir.file("Guide.chm")) << "chm";
    const std::u16string chm = File("Guide.chm");
    // The application keeps the pointer, so chm must stay unchanged while help is requested.
    app.m_pszHelpFilePath = chm.c_str();
    // Taking the list also empties it, so the checks below see only calls made from here on.
    HtmlHelpCallsTakeForTesting();
    HeadlessLogTakeForTesting();
    app.WinHelpW(5, HELP_CONTEXT);
    EXPECT_TRUE(HtmlHelpCallsTakeForTesting().empty()); // WinHelp mode: logged only
    app.EnableHtmlHelp();
    app.WinHelpW(5, HELP_CONTEXT);
    auto calls = HtmlHelpCallsTakeForTesting();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, UINT(HH_HELP_CONTEXT));
    EXPECT_EQ(calls[0].data, 5u);
    EXPECT_TRUE(calls[0].succeeded);
}

TEST(CommonDialogs, AnsweredByTheScriptOrCancelled)
{
    // Each entry names a box by its title, gives the button that closes it, and fills values by
    // control number.
    HeadlessScriptSetForTesting({{u"Color", 1, {{1, u"0x0000ff"}}},
                                 {u"Font", 1, {{1, u"Liberation Serif"}, {2, u"120"}, {3, u"700"}, {4, u"1"}}}});
    CColorDialog color(RGB(1, 2, 3));
    EXPECT_EQ(color.DoModal(), 1);
    // A colour value has red in its lowest byte, so 0x0000ff is pure red.
    EXPECT_EQ(color.GetColor(), RGB(255, 0, 0));
    CFontDialog font;
    EXPECT_EQ(font.DoModal(), 1);
    EXPECT_EQ(font.GetFaceName(), u"Liberation Serif");
    EXPECT_EQ(font.GetSize(), 120);
    // The size is in tenths of a point: 120 is 12 points, which at 96 dots per inch is 12 * 96 /
    // 72 = 16 pixels. The minus sign asks for character height and not cell height.
    EXPECT_EQ(font.m_lf.lfHeight, -16);
    EXPECT_TRUE(font.IsBold());
    EXPECT_TRUE(font.IsItalic());
    CColorDialog unanswered(RGB(1, 2, 3));
    // The script has no entry left, so the box is cancelled and keeps the colour it was opened
    // with.
    EXPECT_EQ(unanswered.DoModal(), 2);
    EXPECT_EQ(unanswered.GetColor(), RGB(1, 2, 3));
    HeadlessScriptSetForTesting({});
}

TEST(FontHolder, DefaultsToEightPointAndHandsOutItsFont)
{
    CFontHolder holder;
    holder.InitializeFont();
    ASSERT_TRUE(holder.m_pFont);
    CY size{};
    holder.m_pFont->get_Size(&size);
    // A currency value counts ten-thousandths, so 8 points read as 80000.
    EXPECT_EQ(size.int64, 80000);
    EXPECT_NE(holder.GetFontHandle(), nullptr);
    LPFONTDISP disp = holder.GetFontDispatch();
    ASSERT_TRUE(disp);
    // GetFontDispatch hands out a reference of its own, which must be given back.
    disp->Release();
    CString name;
    EXPECT_TRUE(holder.GetDisplayString(name));
    EXPECT_EQ(name, u"MS Sans Serif");
}

TEST_F(OleFixture, PrintPreviewEntersAndLeavesThePreviewMode)
{
    CServerDoc* doc = NewDoc();
    auto* frame = static_cast<CFrameWnd*>(app.m_pMainWnd);
    ASSERT_TRUE(frame);
    CView* view = frame->GetActiveView();
    ASSERT_TRUE(view);
    // Enters the preview by the menu command, so the view's command routing is tested along with
    // the preview.
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    EXPECT_TRUE(frame->m_bPreviewModeActive);
    CPreviewView* preview = nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    // The preview adds a view of its own to the document, so it is found by type in the document's
    // list.
    while (pos)
        if (auto* v = dynamic_cast<CPreviewView*>(doc->GetNextView(pos)))
            preview = v;
    ASSERT_TRUE(preview);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    EXPECT_FALSE(frame->m_bPreviewModeActive);
    // The list is walked afresh because closing takes the preview view away, and the old pointer
    // must not be used again.
    pos = doc->GetFirstViewPosition();
    int previews = 0;
    while (pos)
        previews += dynamic_cast<CPreviewView*>(doc->GetNextView(pos)) != nullptr;
    EXPECT_EQ(previews, 0);
}

// A container document of client items, on a compound file or a plain archive.
class CCntrDoc : public COleDocument {
    DECLARE_DYNCREATE(CCntrDoc)
};
IMPLEMENT_DYNCREATE(CCntrDoc, COleDocument)

class CCntrItem : public COleClientItem {
    DECLARE_SERIAL(CCntrItem)
public:
    // The default argument is needed by serialisation, which first makes an item without a
    // document.
    explicit CCntrItem(COleDocument* doc = nullptr) : COleClientItem(doc) {}
    std::vector<int> changes;
    void OnChange(OLE_NOTIFICATION code, DWORD param) override
    {
        changes.push_back(code);
        // The base class still gets the notification after it has been noted.
        COleClientItem::OnChange(code, param);
    }
    // In-place activation asks for this rectangle, 100 by 50 in the view.
    void OnGetItemPosition(CRect& r) override { r = CRect(10, 10, 110, 60); }
};
IMPLEMENT_SERIAL(CCntrItem, COleClientItem, 1)

namespace {

// The server document behind an item's object (the one answering its IPersistStorage).
CServerDoc* ServerDocOf(COleClientItem* item)
{
    IPersistStorage* ps = nullptr;
    // An item without an object has no server document.
    if (!item->m_lpObject ||
        FAILED(item->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps))))
        return nullptr;
    // The reference is given back at once: the item keeps the object alive, and from here the
    // pointer is only compared.
    ps->Release();
    // Searches each document of each template, since an embedded object may belong to a template
    // other than the first.
    for (POSITION tp = AfxGetApp()->GetFirstDocTemplatePosition(); tp;) {
      CDocTemplate* t = AfxGetApp()->GetNextDocTemplate(tp);
      for (POSITION p = t->GetFirstDocPosition(); p;) {
        auto* doc = dynamic_cast<CServerDoc*>(t->GetNextDoc(p));
        IPersistStorage* other = nullptr;
        if (doc && doc->ExternalQueryInterface(&IID_IPersistStorage, reinterpret_cast<void**>(&other)) == S_OK) {
            other->Release();
            if (other == ps)
                return doc;
        }
      }
    }
    return nullptr;
}

} // namespace

TEST_F(OleFixture, ClientItemsEmbedSaveReloadAndCloneTheirObjects)
{
    // One server document per object.
    auto* multi = new CMultiDocTemplate(200, RUNTIME_CLASS(CServerDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CNoteView));
    app.AddDocTemplate(multi);
    // With the multi-document template each new object gets a document of its own, where a
    // single-document template would use one document again.
    server.ConnectTemplate(kServerClsid, multi, FALSE);
    ASSERT_TRUE(server.Register());
    // The same steps run over both file kinds, so the items must survive a storage as well as a
    // plain stream.
    for (BOOL compound : {TRUE, FALSE}) {
        SCOPED_TRACE(compound ? "compound file" : "plain archive");
        CCntrDoc cntr;
        cntr.EnableCompoundFile(compound);
        auto* item = new CCntrItem(&cntr);
        ASSERT_TRUE(item->CreateNewItem(kServerClsid));
        EXPECT_EQ(item->GetItemState(), COleClientItem::loadedState);
        EXPECT_EQ(item->GetItemNumber(), 1u);
        CServerDoc* server1 = ServerDocOf(item);
        ASSERT_TRUE(server1);
        server1->text = u"embedded text";

        // A clone is an object of its own with the same content and the next item number.
        auto* clone = new CCntrItem(&cntr);
        ASSERT_TRUE(clone->CreateCloneFrom(item));
        EXPECT_EQ(clone->GetItemNumber(), 2u);
        CServerDoc* server2 = ServerDocOf(clone);
        ASSERT_TRUE(server2);
        EXPECT_NE(server2, server1);
        EXPECT_EQ(server2->text, u"embedded text");
        // Changed after cloning, so the saved file must hold two different texts and a shared
        // object would show up.
        server2->text = u"the clone";

        const std::u16string path = File(compound ? "cntr.qzx" : "cntr.qzp");
        ASSERT_TRUE(cntr.OnSaveDocument(path.c_str()));
        if (compound) {
            IStorage* root = nullptr;
            ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root), S_OK);
            IStorage* sub = nullptr;
            // The substorage carries the item's number, so this is the clone's, and its class id
            // must be that of the server.
            EXPECT_EQ(root->OpenStorage(u"Embedding 2", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub), S_OK);
            CLSID clsid{};
            // The expectation above does not stop the test, so a failed open must not be followed
            // by a use of the pointer.
            if (sub) {
                ReadClassStg(sub, &clsid);
                sub->Release();
            }
            EXPECT_EQ(clsid, kServerClsid);
            root->Release();
        }

        CCntrDoc back;
        back.EnableCompoundFile(compound);
        ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
        std::vector<std::u16string> texts;
        POSITION pos = back.GetStartPosition();
        while (pos) {
            auto* it = dynamic_cast<CCntrItem*>(back.GetNextItem(pos));
            ASSERT_TRUE(it);
            CServerDoc* sd = ServerDocOf(it);
            ASSERT_TRUE(sd);
            texts.push_back(sd->text.GetString());
        }
        // The items come back in the order in which they were added.
        EXPECT_EQ(texts, (std::vector<std::u16string>{u"embedded text", u"the clone"}));
        // A new item after loading takes the next free number.
        auto* third = new CCntrItem(&back);
        EXPECT_TRUE(third->CreateNewItem(kServerClsid));
        // The items loaded hold the numbers 1 and 2, which leaves 3.
        EXPECT_EQ(third->GetItemNumber(), 3u);

        // Clipboard data: the object's storage and its descriptor.
        COleDataSource* data = item->OnGetClipboardData(FALSE, nullptr, nullptr);
        ASSERT_TRUE(data);
        IDataObject* dobj = data->GetDataObject();
        // The object travels as a storage, while its descriptor below travels as global memory.
        FORMATETC fmt{AfxGetEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
        STGMEDIUM m{};
        ASSERT_EQ(dobj->GetData(&fmt, &m), S_OK);
        CLSID clsid{};
        ReadClassStg(m.pstg, &clsid);
        EXPECT_EQ(clsid, kServerClsid);
        ReleaseStgMedium(&m);
        fmt = FORMATETC{AfxGetObjectDescriptorFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        EXPECT_EQ(dobj->QueryGetData(&fmt), S_OK);

        // An item made from the data is a copy of its own, and the data stay usable.
        COleDataObject offered;
        // FALSE leaves the reference with the test, which releases dobj itself after offered has
        // let go.
        offered.Attach(dobj, FALSE);
        EXPECT_TRUE(COleClientItem::CanCreateFromData(&offered));
        // Made twice from one source, so a first paste that used up or changed the data would
        // spoil the second.
        for (int copy = 0; copy < 2; ++copy) {
            auto* pasted = new CCntrItem(&cntr);
            ASSERT_TRUE(pasted->CreateFromData(&offered));
            EXPECT_EQ(pasted->GetItemState(), COleClientItem::loadedState);
            CServerDoc* pastedDoc = ServerDocOf(pasted);
            ASSERT_TRUE(pastedDoc);
            // The text alone cannot tell a copy from the original, so the documents are compared
            // as well.
            EXPECT_NE(pastedDoc, server1);
            EXPECT_EQ(pastedDoc->text, u"embedded text");
            pasted->Delete();
        }
        offered.Release();
        dobj->Release();
        delete data;
        // Data without an object makes none.
        COleDataSource textOnly;
        // Four zero bytes are an empty Unicode text: a valid format, but no object to embed.
        textOnly.CacheGlobalData(CF_UNICODETEXT, ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4));
        COleDataObject plain;
        plain.Attach(textOnly.GetDataObject(), TRUE);
        EXPECT_FALSE(COleClientItem::CanCreateFromData(&plain));
        auto* nothing = new CCntrItem(&cntr);
        EXPECT_FALSE(nothing->CreateFromData(&plain));
        EXPECT_EQ(nothing->GetItemState(), COleClientItem::emptyState);
        nothing->Delete();

        // An unknown class makes no object.
        auto* none = new CCntrItem(&cntr);
        EXPECT_FALSE(none->CreateNewItem(qvcom::ParseGuidLiteral("00000000-1111-2222-3333-444444444444")));
        // A failed creation leaves an item in the empty state, which the test can then delete.
        EXPECT_EQ(none->GetItemState(), COleClientItem::emptyState);
        none->Delete();
    }
}

namespace {

std::string FileBytes(const std::u16string& path)
{
    // Binary mode keeps the bytes as they are for comparison. A file that cannot be opened gives
    // an empty string.
    std::ifstream in(qvwin::ToLinuxPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A compound file that records the class and holds nothing else.
void WriteClassFile(const std::u16string& path, const CLSID& clsid)
{
    IStorage* stg = nullptr;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
    WriteClassStg(stg, clsid);
    stg->Commit(0);
    stg->Release();
}

} // namespace

// An object saved as a file of its own becomes an embedded object again: the file is only read,
// and the object is the container's, saved with it.
TEST_F(OleFixture, ClientItemsAreMadeFromTheirObjectsFiles)
{
    auto* multi = new CMultiDocTemplate(200, RUNTIME_CLASS(CServerDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CNoteView));
    app.AddDocTemplate(multi);
    server.ConnectTemplate(kServerClsid, multi, FALSE);
    ASSERT_TRUE(server.Register());
    CCntrDoc cntr;
    cntr.EnableCompoundFile(TRUE);
    auto* made = new CCntrItem(&cntr);
    ASSERT_TRUE(made->CreateNewItem(kServerClsid));
    ServerDocOf(made)->text = u"from the file";
    // The object's own file, as its program saves it: a compound file of its class.
    const std::u16string objectFile = File("object.qzn");
    {
        IStorage* stg = nullptr;
        ASSERT_EQ(StgCreateDocfile(objectFile.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
        IPersistStorage* ps = nullptr;
        ASSERT_EQ(made->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps)), S_OK);
        // OleSave writes the class id and then the object's data. FALSE says that the storage is
        // not the one the object was loaded from, and SaveCompleted then ends the save so that the
        // object goes back to normal use.
        EXPECT_EQ(OleSave(ps, stg, FALSE), S_OK);
        ps->SaveCompleted(nullptr);
        ps->Release();
        stg->Commit(0);
        stg->Release();
    }
    // With the first object gone, its text can only return by way of the file.
    made->Delete();
    // The whole file is kept, so a later comparison reveals even a small write to it.
    const std::string before = FileBytes(objectFile);
    ASSERT_FALSE(before.empty());

    auto* item = new CCntrItem(&cntr);
    ASSERT_TRUE(item->CreateFromFile(objectFile.c_str()));
    EXPECT_EQ(item->GetItemState(), COleClientItem::loadedState);
    EXPECT_EQ(item->GetType(), OT_EMBEDDED);
    CLSID clsid{};
    item->GetClassID(&clsid);
    EXPECT_EQ(clsid, kServerClsid);
    CServerDoc* loaded = ServerDocOf(item);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->text, u"from the file");
    // The change must end up in the container's file alone. The object's file is compared below,
    // and the reloaded item must show the new text.
    loaded->text = u"changed in the container";
    const std::u16string saved = File("cntr-from-file.qzx");
    ASSERT_TRUE(cntr.OnSaveDocument(saved.c_str()));
    EXPECT_EQ(FileBytes(objectFile), before) << "the chosen file is only read";

    CCntrDoc back;
    back.EnableCompoundFile(TRUE);
    ASSERT_TRUE(back.OnOpenDocument(saved.c_str()));
    POSITION pos = back.GetStartPosition();
    auto* reloaded = pos ? dynamic_cast<CCntrItem*>(back.GetNextItem(pos)) : nullptr;
    ASSERT_TRUE(reloaded);
    ASSERT_TRUE(ServerDocOf(reloaded));
    EXPECT_EQ(ServerDocOf(reloaded)->text, u"changed in the container");

    // Files that make no object leave the item empty and say why on standard error.
    const std::u16string text = File("notes.qzunknown");
    std::ofstream(qvwin::ToLinuxPath(text), std::ios::binary) << "plain text, of no registered type";
    const std::u16string unknownClass = File("unknown-class.qzn");
    // Well formed and readable, but its class id has no factory behind it.
    WriteClassFile(unknownClass, qvcom::ParseGuidLiteral("00000000-1111-2222-3333-444444444444"));
    const std::u16string noClass = File("no-class.qzn");
    WriteClassFile(noClass, CLSID_NULL);
    const std::u16string damaged = File("damaged.qzn");
    {
        std::string bytes = before;
        // The header of a compound file takes 512 bytes, so 88 bytes follow it and the rest of the
        // sectors are gone.
        bytes.resize(600); // the header of a compound file and little else
        std::ofstream(qvwin::ToLinuxPath(damaged), std::ios::binary) << bytes;
    }
    const struct {
        const char* what;
        std::u16string path;
    } refused[] = {
        {"an empty name", u""},
        {"a missing file", File("missing.qzn")},
        {"a file of no registered type", text},
        {"a compound file of a class nobody makes", unknownClass},
        {"a compound file without a class", noClass},
        {"a damaged compound file", damaged},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        auto* none = new CCntrItem(&cntr);
        EXPECT_FALSE(none->CreateFromFile(r.path.c_str()));
        EXPECT_EQ(none->GetItemState(), COleClientItem::emptyState);
        // Besides the state, the object pointer is checked, so a half-made object would not go
        // unnoticed.
        EXPECT_EQ(none->m_lpObject, nullptr);
        none->Delete();
    }
    // An item that holds an object makes no second one.
    EXPECT_FALSE(item->CreateFromFile(objectFile.c_str()));

    // The insert-object dialog makes the item from the file it was closed on, or a new object.
    HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{IDC_IO_FILEDISPLAY, objectFile}}}});
    COleInsertDialog fromFile;
    ASSERT_EQ(fromFile.DoModal(), IDOK);
    auto* chosen = new CCntrItem(&cntr);
    ASSERT_TRUE(fromFile.CreateItem(chosen));
    ASSERT_TRUE(ServerDocOf(chosen));
    EXPECT_EQ(ServerDocOf(chosen)->text, u"from the file");
    HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{IDC_IO_FILEDISPLAY, text}}}});
    // The dialog accepts the text file because it exists. That it makes no object comes out only
    // in CreateItem.
    ASSERT_EQ(fromFile.DoModal(), IDOK);
    auto* refusedItem = new CCntrItem(&cntr);
    EXPECT_FALSE(fromFile.CreateItem(refusedItem));
    refusedItem->Delete();
    // Without an item to fill the dialog refuses as well.
    EXPECT_FALSE(fromFile.CreateItem(nullptr));
    HeadlessScriptSetForTesting({});
}

// An icon presentation that is damaged, or of another aspect or format, is passed over: the
// object loads and shows no icon picture, and the stream stays as it was.
TEST_F(OleFixture, ADamagedIconPresentationIsPassedOver)
{
    auto* multi = new CMultiDocTemplate(200, RUNTIME_CLASS(CServerDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CNoteView));
    app.AddDocTemplate(multi);
    server.ConnectTemplate(kServerClsid, multi, FALSE);
    ASSERT_TRUE(server.Register());
    struct Case {
        const char* what;
        std::vector<DWORD> header; // marker, format, device size, aspect, lindex, advise, reserved, cx, cy, size
        // Counts only what follows the header. In the first case the header claims 1000 bytes and
        // 16 are there.
        size_t bytes;               // of picture data after the header
    } cases[] = {
        {"a size past the stream", {0xFFFFFFFF, 14, 4, 4, DWORD(-1), 0, 0, 10, 10, 1000}, 16},
        {"no picture", {0xFFFFFFFF, 14, 4, 4, DWORD(-1), 0, 0, 10, 10, 0}, 0},
        {"garbage for a picture", {0xFFFFFFFF, 14, 4, 4, DWORD(-1), 0, 0, 10, 10, 16}, 16},
        {"the content aspect", {0xFFFFFFFF, 14, 4, 1, DWORD(-1), 0, 0, 10, 10, 16}, 16},
        {"a named format", {6, 0x41424344, 0, 4, 4, DWORD(-1), 0, 0, 10, 10}, 16},
        {"a target device", {0xFFFFFFFF, 14, 40, 4, DWORD(-1), 0, 0, 10, 10, 16}, 16},
        {"a short header", {0xFFFFFFFF, 14, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCntrDoc cntr;
        auto* item = new CCntrItem(&cntr);
        ASSERT_TRUE(item->CreateNewItem(kServerClsid));
        std::vector<BYTE> bytes;
        // Writes each number low byte first, so 14 becomes 0E 00 00 00 in hexadecimal. Ten numbers
        // make a 40-byte header; the last case stops after 12 bytes.
        for (DWORD v : c.header)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(BYTE(v >> (8 * i)));
        bytes.resize(bytes.size() + c.bytes, 0x5A);
        IStorage* stg = item->GetItemStorage();
        ASSERT_TRUE(stg);
        IStream* stm = nullptr;
        // The escape ends after 02 because O is not a hexadecimal digit, so the name starts with
        // the character 2 followed by "OlePres000".
        ASSERT_EQ(stg->CreateStream(u"\x02OlePres000", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stm), S_OK);
        ULONG written = 0;
        stm->Write(bytes.data(), ULONG(bytes.size()), &written);
        // Opened for exclusive use, so the stream is let go before the document saves the storage
        // around it.
        stm->Release();
        const std::u16string path = File("presentation.qzp");
        ASSERT_TRUE(cntr.OnSaveDocument(path.c_str()));

        CCntrDoc back;
        ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
        POSITION pos = back.GetStartPosition();
        auto* again = pos ? dynamic_cast<CCntrItem*>(back.GetNextItem(pos)) : nullptr;
        ASSERT_TRUE(again);
        // The damage concerns the picture only, so the object itself must load as usual.
        EXPECT_EQ(again->GetItemState(), COleClientItem::loadedState);
        EXPECT_FALSE(again->HasIconicMetafile());
        // Saved again without a picture of its own, the item leaves what is not its icon.
        ASSERT_TRUE(again->SaveObjectToItemStorage());
        stm = nullptr;
        ASSERT_EQ(again->GetItemStorage()->OpenStream(u"\x02OlePres000", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stm), S_OK);
        // Eight bytes more than were written, so a stream that grew would differ in length and
        // fail the comparison.
        std::vector<BYTE> kept(bytes.size() + 8);
        ULONG got = 0;
        stm->Read(kept.data(), ULONG(kept.size()), &got);
        stm->Release();
        kept.resize(got);
        EXPECT_EQ(kept, bytes);
    }
}

TEST_F(OleFixture, DocumentsSaveAndCommitTheirItemsApart)
{
    auto* multi = new CMultiDocTemplate(200, RUNTIME_CLASS(CServerDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CNoteView));
    app.AddDocTemplate(multi);
    server.ConnectTemplate(kServerClsid, multi, FALSE);
    ASSERT_TRUE(server.Register());
    CCntrDoc cntr;
    auto* item = new CCntrItem(&cntr);
    ASSERT_TRUE(item->CreateNewItem(kServerClsid));
    auto* empty = new CCntrItem(&cntr); // no object: nothing to save
    CServerDoc* serverDoc = ServerDocOf(item);
    ASSERT_TRUE(serverDoc);
    serverDoc->text = u"kept apart";
    // The first round expects the text set above. At its end the text changes, and the second
    // round must find the new one, so each save has to write what the object holds at that time.
    for (BOOL sameAsLoad : {FALSE, TRUE}) {
        cntr.m_bSameAsLoad = sameAsLoad;
        cntr.SaveItems();
        cntr.CommitItems(TRUE);
        // The item's storage holds the object as it is now.
        IStream* stm = nullptr;
        ASSERT_EQ(item->GetItemStorage()->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stm),
                  S_OK);
        // Much larger than either text, and only the first got bytes are searched.
        std::vector<char> bytes(4096);
        ULONG got = 0;
        stm->Read(bytes.data(), ULONG(bytes.size()), &got);
        stm->Release();
        const std::u16string text = sameAsLoad ? u"saved as loaded" : u"kept apart";
        const char* raw = reinterpret_cast<const char*>(text.data());
        // The text is stored as UTF-16, so its raw bytes, two for each character, are looked for
        // anywhere in the stream.
        EXPECT_NE(std::search(bytes.begin(), bytes.begin() + got, raw, raw + text.size() * 2), bytes.begin() + got);
        serverDoc->text = u"saved as loaded";
    }
    cntr.CommitItems(FALSE);
    empty->Delete();
}

TEST_F(OleFixture, ClientItemsActivateInPlaceInTheirView)
{
    server.ConnectTemplate(kServerClsid, tmpl, TRUE);
    ASSERT_TRUE(server.Register());
    auto* cntrFrame = new CFrameWnd;
    ASSERT_TRUE(cntrFrame->Create(nullptr, u"Container"));
    CNoteView viewObject;
    CNoteView* view = &viewObject;
    ASSERT_TRUE(view->Create(nullptr, u"view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), cntrFrame, 1));
    {
        CCntrDoc cntr;
        auto* item = new CCntrItem(&cntr);
        ASSERT_TRUE(item->CreateNewItem(kServerClsid));
        // Goes straight to the active user interface. The calls below step back one state at a
        // time, from UI active to active to loaded.
        ASSERT_TRUE(item->DoVerb(OLEIVERB_UIACTIVATE, view));
        EXPECT_EQ(item->GetItemState(), COleClientItem::activeUIState);
        // The item must be active in this very view, not merely active somewhere.
        EXPECT_TRUE(item->IsInPlaceActiveIn(view));
        EXPECT_NE(item->m_lpActiveObject, nullptr);
        item->DeactivateUI();
        EXPECT_EQ(item->GetItemState(), COleClientItem::activeState);
        item->Deactivate();
        EXPECT_EQ(item->GetItemState(), COleClientItem::loadedState);
        item->Close();
        item->Delete();
    }
    // The container document has gone out of scope, and messages left by the activation are
    // handled before the view and frame are destroyed.
    Pump();
    view->DestroyWindow();
    cntrFrame->DestroyWindow();
}

namespace {

// A property page double that counts what the frame does with it.
int g_pageApplied = 0;
// The number of objects last handed to a page.
int g_pageObjects = 0;
class TestPage final : public qvcom::ComImpl<IPropertyPage> {
public:
    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override
    {
        // Reports a change as soon as the page has its site, so the frame has something to apply
        // on OK. A null site is a farewell and is passed by.
        if (site)
            site->OnStatusChange(PROPPAGESTATUS_DIRTY);
        return S_OK;
    }
    STDMETHODIMP Activate(HWND, LPCRECT, BOOL) override { return S_OK; }
    STDMETHODIMP Deactivate() override { return S_OK; }
    STDMETHODIMP GetPageInfo(PROPPAGEINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP SetObjects(ULONG n, IUnknown**) override
    {
        // A call with zero objects takes them away again and must not wipe out the count under
        // test.
        if (n)
            g_pageObjects = int(n);
        return S_OK;
    }
    STDMETHODIMP Show(UINT) override { return S_OK; }
    STDMETHODIMP Move(LPCRECT) override { return S_OK; }
    // S_OK means that the page has changes; S_FALSE would mean none.
    STDMETHODIMP IsPageDirty() override { return S_OK; }
    STDMETHODIMP Apply() override
    {
        ++g_pageApplied;
        return S_OK;
    }
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
};

class PageFactory final : public qvcom::ComImpl<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override
    {
        auto* p = new TestPage;
        HRESULT hr = p->QueryInterface(riid, ppv);
        // Gives back the reference from creation. The caller then holds the only one, and if the
        // interface was refused the page is destroyed here.
        p->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

} // namespace

TEST(OlePropertyFrame, AppliesChangedPagesOnOkOnly)
{
    OleInitialize(nullptr);
    const CLSID pageClsid = qvcom::ParseGuidLiteral("5a0c2a90-1b2c-4d3e-8f10-aa00bb11cc33");
    auto* factory = new PageFactory;
    DWORD reg = 0;
    ASSERT_EQ(CoRegisterClassObject(pageClsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &reg), S_OK);
    auto* object = new PageFactory; // any object will do
    IUnknown* objects[] = {object};
    g_pageApplied = 0;
    // Answers two frames in turn, first Cancel with 2 and then OK with 1.
    HeadlessScriptSetForTesting({{u"Props", 2, {}}, {u"Props", 1, {}}});
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, u"Props", 1, objects, 1, &pageClsid, 0, 0, nullptr), S_OK);
    EXPECT_EQ(g_pageApplied, 0); // cancelled
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, u"Props", 1, objects, 1, &pageClsid, 0, 0, nullptr), S_OK);
    EXPECT_EQ(g_pageApplied, 1);
    EXPECT_EQ(g_pageObjects, 1);
    // Zero objects is an invalid call and shows no frame, so no answer has to be scripted for it.
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, u"Props", 0, objects, 1, &pageClsid, 0, 0, nullptr), E_INVALIDARG);
    const CLSID unknown = qvcom::ParseGuidLiteral("5a0c2a90-1b2c-4d3e-8f10-aa00bb11cc44");
    // No factory is registered for this page class, so the frame has no page to show.
    EXPECT_NE(OleCreatePropertyFrame(nullptr, 0, 0, u"Props", 1, objects, 1, &unknown, 0, 0, nullptr), S_OK);
    // The registration is withdrawn before the test lets go of its own reference to the factory.
    CoRevokeClassObject(reg);
    object->Release();
    factory->Release();
    HeadlessLogTakeForTesting();
    OleUninitialize();
}

// A static picture whose CONTENTS entry claims 200 MB of a small file is refused, taking the
// memory of what the file holds (the claim was allocated first, and ran out of memory); the
// same picture with its honest size loads.
TEST(OleStatic, APictureClaimingMoreThanTheFileHoldsIsRefusedWithoutItsClaim)
{
    const DWORD create = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    // The file lives in global memory so that its bytes can be altered in place further down. TRUE
    // frees that memory together with the lock bytes object.
    ILockBytes* lb = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lb), S_OK);
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb, create, 0, &stg), S_OK);
    WriteClassStg(stg, qvmfc::CLSID_StaticDib);
    // A 32 by 32 picture of 32 bits a pixel: its 40-byte header and 4096 bytes of pixels.
    std::vector<BYTE> dib(40 + 4096, 0x40);
    // Stored low byte first: a header size of 40, a width and a height of 32, one plane and 32
    // bits a pixel. That makes 32 * 32 * 4 = 4096 bytes of pixels.
    const BYTE header[16] = {40, 0, 0, 0, 32, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32, 0};
    std::copy(std::begin(header), std::end(header), dib.begin());
    // The remaining header fields must be zero; the 0x40 that fills the pixels would otherwise
    // stand in them as well.
    std::fill(dib.begin() + 16, dib.begin() + 40, 0);
    IStream* s = nullptr;
    ASSERT_EQ(stg->CreateStream(u"CONTENTS", create, 0, 0, &s), S_OK);
    s->Write(dib.data(), ULONG(dib.size()), nullptr);
    s->Release();
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg->Release();

    // Opens the storage anew on each call, so the second call sees the altered entry and nothing
    // kept from the first.
    auto load = [&]() {
        IStorage* root = nullptr;
        EXPECT_EQ(StgOpenStorageOnILockBytes(lb, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root), S_OK);
        IUnknown* unknown = nullptr;
        EXPECT_EQ(qvmfc::CreateStaticObject(qvmfc::CLSID_StaticDib, &unknown), S_OK);
        IPersistStorage* persist = nullptr;
        unknown->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
        // Stays a failure if the load throws, and the handler also marks the test as failed, so
        // running out of memory cannot pass for a refusal.
        HRESULT hr = E_FAIL;
        {
            // 128 MB is enough for the honest picture and less than the 200 MB claimed. The
            // ceiling covers only the load and is lifted before the releases.
            qvtest::MemoryCeiling ceiling(size_t(128) << 20);
            try {
                hr = persist->Load(root);
            } catch (...) {
                ADD_FAILURE() << "the load ran out of memory";
            }
        }
        persist->Release();
        unknown->Release();
        root->Release();
        return hr;
    };
    EXPECT_EQ(load(), S_OK);

    // The entry named CONTENTS (its name starts a 128-byte entry) keeps its size at byte 120.
    HGLOBAL h = nullptr;
    ASSERT_EQ(GetHGlobalFromILockBytes(lb, &h), S_OK);
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    const size_t size = GlobalSize(h);
    const std::u16string name = u"CONTENTS";
    const BYTE* key = reinterpret_cast<const BYTE*>(name.data());
    size_t entry = 0;
    // Steps by whole entries and compares the 16 bytes of the name with the start of each. The
    // bound is checked first, so the comparison stays inside the block.
    while (entry + 128 <= size && !std::equal(key, key + name.size() * 2, p + entry))
        entry += 128;
    ASSERT_LT(entry + 128, size);
    const DWORD claimed = 200u << 20;
    // Changes only the size written in the entry. The stream's data stay as they were, so the
    // claim is larger than the whole file.
    std::memcpy(p + entry + 120, &claimed, sizeof claimed);
    // Unlocked before the second load, which reads the same memory through the lock bytes.
    GlobalUnlock(h);
    EXPECT_TRUE(FAILED(load()));
    lb->Release();
}
