// A program of two document templates on the framework, started for DDE and ended again: the
// steps the framework takes, in order, as the services it calls see them; DDE commands that
// arrive during start-up run after it; untitled documents are numbered per template.
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/automation/Automation.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/frame/QVChildWnd.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/frame/QVMultiDocTemplate.h"
#include "libs/qvcore/seams/Seams.h"
#include "libs/qvcore/view/QVView.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;
// The shared record of the run: the app, its DDE handler and the hooks all append here, so the
// order of entries is the order of the calls. The test clears it at the start and compares it
// whole at the end.
Log g_log;

// Both templates name this class through RUNTIME_CLASS and the framework creates it from there,
// which is why it needs the DECLARE and IMPLEMENT pair. Nothing painted is checked, so drawing
// does nothing.
class CProgramView : public CQVView {
    DECLARE_DYNCREATE(CProgramView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CProgramView, CQVView)

// The DDE service: commands that come while the program starts wait in its queue.
class QueueingDde : public qvcore::seams::DdeHandler {
public:
    explicit QueueingDde(CQVApp* app) : m_app(app) {}
    BOOL Init() override
    {
        g_log.push_back("dde init");
        return TRUE;
    }
    void RunQueue() override
    {
        g_log.push_back("dde run queue");
        // GetBuffer gives the writable string that OnDDECommand takes. The loop walks the live
        // vector, so a command handler must not push to the queue: growth would invalidate the
        // iteration.
        for (CString& command : queue)
            m_app->OnDDECommand(command.GetBuffer());
        queue.clear();
    }
    BOOL Exit(BOOL bFinal) override
    {
        g_log.push_back(bFinal ? "dde exit final" : "dde exit");
        return TRUE;
    }
    std::vector<CString> queue;
    CQVApp* m_app;
};
// Not owning: the createDdeHandler hook sets it while the unique_ptr goes to the framework.
// InitInstance of the app below uses it unchecked, so the base class must have asked for its
// handler by then.
QueueingDde* g_dde = nullptr;

// The automation object of a document window: it knows its frame.
class FakeWindow final : public IDispatch {
public:
    explicit FakeWindow(CQVChildWnd* frame) : frame(frame) {}
    virtual ~FakeWindow() = default;
    CQVChildWnd* frame;
    // The count starts at 1 for whoever creates the object, so the creator gives it up with one
    // Release and no AddRef before.
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == qvcore::IID_IQVWindow) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because refs no longer exists once the object has
        // deleted itself.
        const ULONG n = --refs;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// Reads a member the way a script does: the name is turned into an id, then the id is invoked with
// one argument, or none when arg is null. The result is initialised without being cleared, so a
// caller must release what an earlier call left in it.
HRESULT Get(IDispatch* target, const char16_t* name, VARIANT* arg, VARIANT* result)
{
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr))
        return hr;
    DISPPARAMS params{arg, nullptr, arg ? 1u : 0u, 0};
    VariantInit(result);
    // Both flags are passed, as script engines do when the syntax does not tell a property from a
    // method; the same helper then serves Count, Item and _NewEnum.
    return target->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

// The main frame's document windows as a script sees them.
void CheckWindowsCollection(CMDIFrameWnd* frame, CDocument* active)
{
    // The window objects must come from this factory: the cast of the Item result to FakeWindow
    // below relies on it.
    qvcore::seams::Override windowObjects(qvcore::seams::Get().createAutoWindow,
                                    std::function<IDispatch*(CQVChildWnd*)>(
                                        [](CQVChildWnd* f) -> IDispatch* { return new FakeWindow(f); }));
    CQVWindowsCollection* collection = new CQVWindowsCollection(frame);
    // FALSE asks for the pointer without a reference of its own. It must not be released, and it
    // is good only as long as the collection lives.
    IDispatch* disp = collection->GetIDispatch(FALSE);
    VARIANT result;
    ASSERT_EQ(Get(disp, u"Count", nullptr, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 3);
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    // Indexes count from 0: with three windows, 0 to 2 are valid and 3 is the first one refused.
    index.lVal = 0;
    ASSERT_EQ(Get(disp, u"Item", &index, &result), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    auto* first = static_cast<FakeWindow*>(result.pdispVal);
    POSITION pos = active->GetFirstViewPosition();
    EXPECT_EQ(static_cast<CWnd*>(first->frame), active->GetNextView(pos)->GetParentFrame()); // the active one first
    // This gives back the reference Item returned, so first must not be used after it. Without it
    // the next Get would overwrite the reference and leak the object.
    VariantClear(&result);
    index.lVal = 3; // past the end
    EXPECT_NE(Get(disp, u"Item", &index, &result), S_OK);
    ASSERT_EQ(Get(disp, u"_NewEnum", nullptr, &result), S_OK);
    ASSERT_EQ(result.vt, VT_UNKNOWN);
    IEnumVARIANT* windows = nullptr;
    ASSERT_EQ(result.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&windows)), S_OK);
    VariantClear(&result);
    VARIANT items[4];
    ULONG fetched = 0;
    // Four are asked for and three exist, so the enumerator answers S_FALSE and reports 3. The
    // fourth VARIANT was never initialised here, so the clearing loop has to stop at fetched.
    EXPECT_EQ(windows->Next(4, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 3u);
    for (ULONG i = 0; i < fetched; ++i)
        VariantClear(&items[i]);
    windows->Release();
    collection->ExternalRelease();
}

class CTwoTemplateApp : public CQVApp {
public:
    CTwoTemplateApp() { m_pszAppName = u"QvCoreProgramTest"; }
    BOOL InitInstance() override
    {
        if (!CQVApp::InitInstance())
            return FALSE;
        // Marks the end of the base class's part: entries before it come from
        // CQVApp::InitInstance, those after it from the steps below.
        g_log.push_back("framework started");
        // A command that arrives before the program is ready.
        g_dde->queue.push_back(u"[new()]");
        first = new CQVMultiDocTemplate(0, RUNTIME_CLASS(CQVDoc), RUNTIME_CLASS(CQVChildWnd), RUNTIME_CLASS(CProgramView));
        second = new CQVMultiDocTemplate(0, RUNTIME_CLASS(CQVDoc), RUNTIME_CLASS(CQVChildWnd), RUNTIME_CLASS(CProgramView));
        AddDocTemplate(first);
        AddDocTemplate(second);
        // The parts are separated by line breaks: an empty window title, then the document name,
        // then the name for new files. Both templates get the same name on purpose, so that their
        // untitled documents compete for numbers.
        first->m_strDocStrings = second->m_strDocStrings = u"\nReport\nReport";
        auto* frame = new CQVMDIFrame(23164);
        if (!frame->Create(nullptr, u"Program"))
            return FALSE;
        m_pMainWnd = frame;
        g_log.push_back("main frame");
        // Comes last, when the templates and the main window are in place. In the expected log the
        // waiting command follows "main frame", so its handler can already count on both.
        endOfInitInstance();
        return TRUE;
    }
    BOOL OnDDECommand(LPTSTR command) override
    {
        // Each UTF-16 unit is narrowed to one char, which is enough for plain ASCII commands such
        // as [new()].
        g_log.push_back("dde command " + std::string(command, command + std::char_traits<char16_t>::length(command)));
        return TRUE;
    }
    CQVMultiDocTemplate* first = nullptr;
    CQVMultiDocTemplate* second = nullptr;
};

TEST(Program, TwoTemplatesStartAndEndInTheFrameworksOrder)
{
    TempConfigDir config;
    // The user's data folder (settings and macro files) inside the test's folder.
    const char* oldData = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate what getenv returned. Afterwards oldData
    // serves only as a null test, which tells a variable that was unset from one that was empty.
    const std::string savedData = oldData ? oldData : "";
    ::setenv("XDG_DATA_HOME", config.file("data").c_str(), 1);
    g_log.clear();
    auto& hooks = qvcore::seams::Get();
    // A full copy, while hooks itself is a reference to the live set: assigning the copy back at
    // the end undoes every replacement below at once.
    const qvcore::seams::Hooks saved = hooks;
    hooks.createDdeHandler = [](CQVApp* app) {
        auto handler = std::make_unique<QueueingDde>(app);
        // Taken before the move, which leaves handler empty.
        g_dde = handler.get();
        return std::unique_ptr<qvcore::seams::DdeHandler>(std::move(handler));
    };
    hooks.ipmInit = [](BOOL dde) {
        g_log.push_back(dde ? "messaging for dde" : "messaging");
        return TRUE;
    };
    hooks.ipmRelease = [] { g_log.push_back("messaging released"); };
    hooks.initGlobalMacros = [] {
        g_log.push_back("macros");
        return TRUE;
    };
    hooks.createDefaultSettings = [] { g_log.push_back("default settings"); }; // no settings file yet
    hooks.closeMacroForms = [] { g_log.push_back("macro forms closed"); };
    hooks.haveGlobalMacros = [] { return true; };
    hooks.writeGlobalSettings = [](CArchive&) {
        g_log.push_back("save settings");
        return TRUE;
    };
    hooks.writeGlobalMacros = [](CArchive&) {
        g_log.push_back("save macros");
        return TRUE;
    };
    // Set before the app exists, since start-up reads it; with it the log is expected to say
    // "messaging for dde" and not plain "messaging".
    qvmfc::SetCommandLineArgs({u"/dde"});
    {
        // The inner block ends the app's life while the replaced hooks are still in place and
        // before the log is compared.
        CTwoTemplateApp app;
        ASSERT_TRUE(app.InitInstance()) << ::testing::PrintToString(g_log);
        EXPECT_EQ(app.GetActiveLanguageID(), qvcore::kEnglishLanguageId);
        EXPECT_NE(app.GetLanguageModule(), nullptr);

        // Untitled documents: each template numbers its own.
        CDocument* a = app.first->OpenDocumentFile(nullptr);
        CDocument* b = app.first->OpenDocumentFile(nullptr);
        CDocument* c = app.second->OpenDocumentFile(nullptr);
        ASSERT_TRUE(a && b && c);
        // Both templates name their documents "Report": the second template's first document
        // would be a second "Report1" and takes the next free number instead.
        EXPECT_EQ(a->GetTitle(), CString(u"Report1"));
        EXPECT_EQ(b->GetTitle(), CString(u"Report2"));
        EXPECT_EQ(c->GetTitle(), CString(u"Report3"));
        // The document opened last is the active one, so its frame is expected at index 0.
        CheckWindowsCollection(static_cast<CMDIFrameWnd*>(app.m_pMainWnd), c);

        CObArray open;
        app.GetOpenDocuments(open);
        EXPECT_EQ(open.GetSize(), 3);

        // Separates start-up entries from those of the shutdown.
        g_log.push_back("closing");
        app.CloseAllDocuments(TRUE);
        app.m_pMainWnd->DestroyWindow();
        // The main window gone ends the program: its quit message is taken here, not left to
        // the next test of the process.
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        MSG quit{};
        EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        // No message loop runs here, so the step that normally follows it is called by hand.
        app.ExitInstance();
        // OLE stays initialised until the program ends (AfxOleInit); here the test ends it.
        OleUninitialize();
        DWORD lang = 0;
        EXPECT_TRUE(qvcore::ReadUserOrMachineDword(qvcore::kCommonKey, u"LangID", lang));
        EXPECT_EQ(lang, qvcore::kEnglishLanguageId);
    }
    qvmfc::SetCommandLineArgs({});
    hooks = saved;
    if (oldData)
        ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    // The comparison is exact: a missing, extra or moved entry fails. Plain "dde exit" belongs to
    // start-up, before "closing"; the final one opens the shutdown, and messaging is released only
    // after settings and macros are saved.
    const Log expected = {
        "dde init",           "messaging for dde", "macros",        "default settings",      "framework started",
        "main frame",         "dde run queue",     "dde command [new()]", "dde exit",       "closing",
        "dde exit final",     "macro forms closed", "save settings", "save macros",       "messaging released",
    };
    EXPECT_EQ(g_log, expected);
}

} // namespace
