/*
 * Runs macros in script engines and checks what they did through the calls they make back into
 * test objects. The fixture publishes an application object whose Log member appends to a vector;
 * tests import procedure text into a document's first module, run it, and compare the log or the
 * error report. Events travel the other way: a test fires one on a chart object, whose sinks run
 * the matching procedure. The named-object provider is global state, set before each test and
 * cleared after it. Other tests edit or submit module text without running it.
 */
#include "MacroTestSupport.h"

#include "libs/qvmcommon/editor/ModulesTreeView.h"
#include "libs/qvmcommon/editor/SyntaxEditDoc.h"
#include "libs/qvmcommon/editor/SyntaxEditFrame.h"
#include "libs/qvmcommon/editor/SyntaxEditView.h"
#include "libs/qvmcommon/macros/MacroAddress.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "libs/qvmcommon/macros/ScriptEngine.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/mfcui/WinApp.h"
#include "platform/com/OcIdl.h"
#include "platform/com/TypeLib.h"
#include "platform/user/TestInput.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>

using namespace macrotest;

namespace {

constexpr IID DIID_ChartEvents = {0x7B4F2C32, 0x8D5E, 0x4F60, {0x9B, 0x21, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}};
// Both identifiers must match the type library at QV_EVENTS_TLB. If the library does not load or
// lacks this class, m_class stays null and GetClassInfo fails, so the events cannot be discovered
// through it.
constexpr CLSID CLSID_ChartObject = {0x7B4F2C33, 0x8D5E, 0x4F60, {0x9B, 0x21, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}};

// A document object with events: its class information names them, its one connection point
// takes the sinks.
class ChartSource final : public IDispatch, public IProvideClassInfo, public IConnectionPointContainer,
                          public IConnectionPoint {
public:
    ChartSource()
    {
        ITypeLib* lib = nullptr;
        if (SUCCEEDED(LoadTypeLib(qvwin::FromLinuxPath(QV_EVENTS_TLB).c_str(), &lib))) {
            lib->GetTypeInfoOfGuid(CLSID_ChartObject, &m_class);
            lib->Release();
        }
    }
    ULONG Refs() const { return m_refs; }
    size_t Sinks() const { return m_sinks.size(); }
    void Resized(LONG width)
    {
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_I4;
        arg.lVal = width;
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        // The loop walks a copy of the list because a handler may call Advise or Unadvise, which
        // would invalidate iterators into m_sinks. Each sink receives the event as DISPID 1 with
        // the width as its one argument.
        for (auto& [cookie, sink] : std::vector<std::pair<DWORD, IDispatch*>>(m_sinks))
            sink->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
    }
    // Every base brings its own IUnknown, so IUnknown requests must always be answered through the
    // same base, here IDispatch, to keep COM identity comparisons working. IConnectionPoint is not
    // offered here; callers reach it through FindConnectionPoint.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch)
            *ppv = static_cast<IDispatch*>(this);
        else if (riid == IID_IProvideClassInfo)
            *ppv = static_cast<IProvideClassInfo*>(this);
        else if (riid == IID_IConnectionPointContainer)
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        *p = 0;
        return S_OK;
    }
    // IDispatch offers no type information and no callable members, so what the object's events
    // look like is available only through GetClassInfo.
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
#pragma push_macro("GetClassInfo")
#undef GetClassInfo
    // The macro of the same name is suspended around this method so that the preprocessor leaves
    // the method name alone. The caller receives a counted reference to the class information, or
    // null with E_FAIL when the constructor could not load it.
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override
    {
        *ppTI = m_class;
        if (!m_class)
            return E_FAIL;
        m_class->AddRef();
        return S_OK;
    }
#pragma pop_macro("GetClassInfo")
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        *ppCP = nullptr;
        if (riid != DIID_ChartEvents)
            return CONNECT_E_NOCONNECTION;
        // The connection point is this same object, so holding it keeps the whole source alive and
        // shows up in Refs.
        AddRef();
        *ppCP = this;
        return S_OK;
    }
    STDMETHODIMP GetConnectionInterface(IID* pIID) override
    {
        *pIID = DIID_ChartEvents;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** pp) override
    {
        AddRef();
        *pp = this;
        return S_OK;
    }
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override
    {
        IDispatch* disp = nullptr;
        // The sink must answer to the event interface itself, not merely to IDispatch. The
        // reference QueryInterface returns is kept in m_sinks and is given back by Unadvise or the
        // destructor. Cookies count up from 1, so the initial 0 is not handed out as the first
        // connection.
        if (FAILED(sink->QueryInterface(DIID_ChartEvents, reinterpret_cast<void**>(&disp))))
            return CONNECT_E_CANNOTCONNECT;
        *cookie = ++m_nextCookie;
        m_sinks.emplace_back(*cookie, disp);
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) override
    {
        for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it)
            if (it->first == cookie) {
                it->second->Release();
                m_sinks.erase(it);
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    // Being private, the destructor can be reached only through Release, which rules out stack
    // instances and a direct delete. Connections still open at that point are released here.
    ~ChartSource()
    {
        for (auto& [cookie, sink] : m_sinks)
            sink->Release();
        if (m_class)
            m_class->Release();
    }
    ULONG m_refs = 1;
    ITypeInfo* m_class = nullptr;
    DWORD m_nextCookie = 0;
    std::vector<std::pair<DWORD, IDispatch*>> m_sinks;
};

// Gives each test a fresh application object, provider and log. The lambdas capture the fixture
// and use its m_name and log, so the application object must not be called after the fixture is
// destroyed.
class Running : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureEnvironment();
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        app = new TestObject();
        app->Add(u"Name", [this](WORD flags, std::vector<VARIANT*>& args, VARIANT* r) -> HRESULT {
            if (flags & DISPATCH_PROPERTYPUT) {
                if (args.size() != 1)
                    return DISP_E_BADPARAMCOUNT;
                // VariantCopyInd follows a by-reference argument, so m_name holds a value of its
                // own and not a pointer into a script variable.
                VariantCopyInd(&m_name, args[0]);
                return S_OK;
            }
            return VariantCopy(r, &m_name);
        });
        app->Add(u"Log", [this](WORD flags, std::vector<VARIANT*>& args, VARIANT*) -> HRESULT {
            if (!(flags & DISPATCH_METHOD))
                return DISP_E_MEMBERNOTFOUND;
            if (args.size() != 1)
                return DISP_E_BADPARAMCOUNT;
            VARIANT s;
            VariantInit(&s);
            VariantChangeType(&s, args[0], 0, VT_BSTR);
            // A null BSTR is a valid empty string, but building a std::u16string from a null
            // pointer is not allowed, hence the substitute.
            log.push_back(s.bstrVal ? s.bstrVal : u"");
            VariantClear(&s);
            return S_OK;
        });
        app->Add(u"Self", [this](WORD, std::vector<VARIANT*>&, VARIANT* r) -> HRESULT {
            r->vt = VT_DISPATCH;
            r->pdispVal = app;
            // The result variant owns a reference that the caller releases when it clears the
            // variant; without this AddRef that release would take the fixture's own.
            app->AddRef();
            return S_OK;
        });
        app->Add(u"Increment", [](WORD, std::vector<VARIANT*>& args, VARIANT*) -> HRESULT {
            // Only a reference to a variant lets the handler write back into the script's
            // variable; an argument passed by value is refused. The number is converted into n
            // before the variable is cleared, and the clear frees a string or object it may hold
            // before the new integer overwrites it.
            if (args.size() != 1 || args[0]->vt != (VT_BYREF | VT_VARIANT))
                return DISP_E_TYPEMISMATCH;
            VARIANT n;
            VariantInit(&n);
            VariantChangeType(&n, args[0]->pvarVal, 0, VT_I4);
            VariantClear(args[0]->pvarVal);
            args[0]->pvarVal->vt = VT_I4;
            args[0]->pvarVal->lVal = n.lVal + 1;
            return S_OK;
        });
        VariantInit(&m_name);
        m_name.vt = VT_BSTR;
        m_name.bstrVal = SysAllocString(u"Orvanta");
        // The provider borrows this pointer; the fixture's own reference keeps it valid until
        // TearDown.
        provider.application = app;
        CMFNamedObjectsMap::SetIMFNamedObjects(&provider);
    }
    void TearDown() override
    {
        // The provider is a member of the fixture, so its registration has to go before the
        // fixture does, and before the application object it points to is released.
        CMFNamedObjectsMap::SetIMFNamedObjects(nullptr);
        VariantClear(&m_name);
        app->Release();
        HeadlessScriptSetForTesting({});
    }
    // Prepares the document and fills its first module. OnNewDocument comes first, before the
    // module is fetched, and the language is set before the text is imported. The import is
    // checked with EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    CMFMacroModule* ModuleWith(TestMacroDoc& doc, const char16_t* text, QVMACRO_SCRIPT language = QVMACRO_VBSCRIPT)
    {
        doc.OnNewDocument();
        CMFMacroModule* m = doc.GetMacroModules()->GetModule(0);
        m->SetScriptLanguage(language);
        int found = 0, pos = 0;
        CString err;
        EXPECT_TRUE(m->ImportFromText(text, 1, 0, 1, found, err, pos));
        return m;
    }

    TestObject* app = nullptr;
    TestProvider provider;
    VARIANT m_name;
    std::vector<std::u16string> log;
};

TEST_F(Running, MacroReachesApplicationDocumentObjectsAndByRefArguments)
{
    TestMacroDoc doc;
    auto* chart = new TestObject();
    chart->Add(u"Title", [](WORD, std::vector<VARIANT*>&, VARIANT* r) -> HRESULT {
        r->vt = VT_BSTR;
        r->bstrVal = SysAllocString(u"Sales");
        return S_OK;
    });
    doc.objects[u"Chart1"] = chart;
    // The variable n goes from 1 to 2 through the qualified call and to 3 through the bare one,
    // which shows that application members are also visible without a prefix. The spelling
    // APPLICATION, and the lower-case go used for the lookup below, check that case does not
    // matter.
    CMFMacroModule* m = ModuleWith(doc, u"Sub Go()\r\n n = 1\r\n Application.Increment n\r\n Increment n\r\n"
                                        u" APPLICATION.Log Name & \":\" & n & \":\" & Chart1.Title\r\nEnd Sub\r\n");
    CMFMacroAddress address;
    ASSERT_TRUE(m->GetAddress(u"go", address));
    EXPECT_EQ(address.ExecuteOnce(), 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], u"Orvanta:3:Sales");
    // Running a macro once must not leave the engine running afterwards.
    EXPECT_FALSE(m->IsScriptEngineRuning());
    chart->Release();
}

// A document's event source: while the module's engine runs, the object's events run the
// procedures named after them; stopping lets go of every reference the macros took.
TEST_F(Running, EventProceduresOfADocumentsObjectRunWhileTheModuleRuns)
{
    TestMacroDoc doc;
    auto* chart = new ChartSource();
    doc.sources[u"Chart1"] = chart;
    // The name joins the source's name and the event's name with an underscore, which is how the
    // procedure is tied to the event. Other matches no event and must not add a second sink.
    CMFMacroModule* m = ModuleWith(doc, u"Sub Chart1_Resized(width)\r\n Application.Log \"resized \" & width\r\nEnd Sub\r\n"
                                        u"Sub Other()\r\nEnd Sub\r\n");
    ASSERT_EQ(m->StartScriptEngine(), S_OK);
    ASSERT_TRUE(m->IsScriptEngineRuning());
    EXPECT_EQ(chart->Sinks(), 1u);
    chart->Resized(640);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], u"resized 640");
    EXPECT_EQ(m->StopScriptEngine(), S_OK);
    EXPECT_EQ(chart->Sinks(), 0u);
    chart->Resized(800); // no engine: nobody hears it
    EXPECT_EQ(log.size(), 1u);
    // Only the test's own reference may be left. A higher count would mean that stopping the
    // engine kept the object or its connection point.
    EXPECT_EQ(chart->Refs(), 1u);
    chart->Release();
}

TEST_F(Running, ScriptErrorNamesProcedureLineAndSourceAfterADottedWith)
{
    TestMacroDoc doc;
    CMFMacroModule* m = ModuleWith(doc, u"Sub First()\r\nEnd Sub\r\nSub Second()\r\n With Application.Self\r\n"
                                        u"  x = .Name\r\n End With\r\n y = 1 / 0\r\nEnd Sub\r\n");
    // The answer to the error box has to be queued before the macro runs, because the box comes up
    // during execution.
    HeadlessScriptSetForTesting({{u"Division by zero", IDNO, {}}});
    EXPECT_EQ(m->ExecuteMacroOnce(u"Second"), 0);
    CMFScriptEngine::CErrorReport report;
    ASSERT_TRUE(m->GetScriptEngine()->GetErrorInfo(m->GetText(), report));
    EXPECT_EQ(report.line, 6u); // in the module text, not the expanded one
    EXPECT_EQ(report.lineInProcedure, 4);
    EXPECT_EQ(Str(report.procedure), u"Second()");
    EXPECT_EQ(Str(report.sourceLine), u" y = 1 / 0");
    EXPECT_EQ(Str(report.description), u"Division by zero");
    HeadlessAnswer unused;
    EXPECT_FALSE(HeadlessScriptTake(u"", u"Division by zero", &unused)); // the report box took its answer
}

TEST_F(Running, JScriptModuleStartsAndRestartsAsJScript)
{
    TestMacroDoc doc;
    doc.OnNewDocument();
    CMFMacroModule* m = doc.GetMacroModules()->GetModule(0);
    m->SetScriptLanguage(QVMACRO_JSCRIPT);
    // The typeof operator exists in JScript but not in VBScript, so the logged text shows which
    // language ran the function.
    ASSERT_TRUE(m->CreateNewMacroEx(u"Go", u"", u"function Go() { Application.Log('js ' + typeof Application); }", 0));
    ASSERT_EQ(m->StartScriptEngine(), S_OK);
    EXPECT_TRUE(m->IsScriptEngineRuning());
    m->OnChangeFullText(0); // restart with the module's own language
    EXPECT_TRUE(m->IsScriptEngineRuning());
    DISPPARAMS none{};
    // The macro is called by name through the document's collection after the restart. The log
    // then holds exactly one entry, so neither starting nor restarting the engine ran Go by
    // itself.
    EXPECT_EQ(doc.GetMacroModules()->InvokeMacros(const_cast<LPOLESTR>(u"Go"), IID_NULL, 0, DISPATCH_METHOD, &none,
                                                  nullptr, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], u"js function");
    m->StopScriptEngine();
    // The syntax test is VBScript's: JScript text fails it.
    int found = 0;
    CMFScriptEngine::CErrorReport report;
    EXPECT_EQ(CMFScriptEngine::TestScriptSyntax(u"function f() { return 1; }", 1, found, report), 0);
    EXPECT_EQ(found, 1);
    // A valid VBScript procedure returns 1, which shows that the 0 above came from the JScript
    // text and not from a check that refuses everything.
    EXPECT_EQ(CMFScriptEngine::TestScriptSyntax(u"Sub F()\r\nEnd Sub", 1, found, report), 1);
}

TEST_F(Running, ModuleTextEditsKeepPositions)
{
    TestMacroDoc doc;
    doc.OnNewDocument();
    CMFMacroModule* m = doc.GetMacroModules()->GetModule(0);
    ASSERT_TRUE(m->CreateNewMacro(u"A", u"", u"", 0));
    int start = 0, length = 0;
    m->GetMacroPosition(u"A", start, length);
    EXPECT_EQ(start, 2);
    ASSERT_TRUE(m->CreateNewMacro(u"Second", u"", u" x = 1", 0));
    int s2 = 0, l2 = 0;
    m->GetMacroPosition(u"Second", s2, l2);
    ASSERT_TRUE(m->RenameMacro(u"A", u"Alpha1"));
    int s3 = 0, l3 = 0;
    m->GetMacroPosition(u"Second", s3, l3);
    // Alpha1 is five characters longer than A, so the macro behind it must move by five, and the
    // renamed macro itself grows from 22 to 27.
    EXPECT_EQ(s3, s2 + 5);
    m->GetMacroPosition(u"Alpha1", start, length);
    EXPECT_EQ(length, 22 + 5);
    CMFMacroAddress at;
    EXPECT_TRUE(m->FindMacroByPos(s3 + l3, at)); // the end position belongs to the macro
    EXPECT_EQ(Str(at.GetMacro()), u"Second");
    // Second is the last macro in the text, so one position past its end belongs to no macro.
    EXPECT_FALSE(m->FindMacroByPos(s3 + l3 + 1, at));
    EXPECT_TRUE(m->RemoveMacro(u"alpha1"));
    m->GetMacroPosition(u"Second", s3, l3);
    // Removing the earlier macro shifts Second forward. Reading the text at the reported start
    // checks that the stored position moved along with it; the lower-case name in the removal
    // shows again that case is ignored.
    EXPECT_EQ(Str(m->GetText().Mid(s3, 6)), u"Sub Se") << s3 << " " << Str(m->GetText()).size();
    // A text with only comments is refused and the module keeps its macros.
    int found = 0, pos = 0;
    CString err;
    EXPECT_EQ(m->ImportFromText(u"' nothing here\r\n", 0, 0, 1, found, err, pos), 0);
    EXPECT_TRUE(m->IsOwnMacro(u"Second"));
    DISPPARAMS none{};
    // A collection without modules must report an unknown member and not fail in some other way.
    CMFMacroModuleCollection empty(nullptr);
    EXPECT_EQ(empty.InvokeMacros(const_cast<LPOLESTR>(u"X"), IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                                 nullptr),
              DISP_E_MEMBERNOTFOUND);
}

TEST_F(Running, ReturnModuleContentsRefusesAProcedureWithoutEnd)
{
    TestMacroDoc doc;
    doc.OnNewDocument();
    CMFMacroMgr* mgr = CMFMacroMgr::GetTheMFMacroMgr();
    CMFMacroModule* m = doc.GetMacroModules()->GetModule(0);
    // The manager's interface takes numeric ids instead of pointers, so the document and module
    // are converted before the call.
    LONG docId = CMFMacroMgr::PDoc2DocID(&doc);
    LONG moduleId = CMFMacroMgr::PModule2ModuleID(m);
    BSTR text = SysAllocString(u"Sub A()\r\nEnd Sub\r\nSub B()\r\n x = 1\r\n");
    SHORT hasError = 0;
    BSTR errorText = nullptr;
    LONG errorPos = 0;
    EXPECT_EQ(mgr->ReturnModuleContents(docId, moduleId, -1, text, 0, -1, &hasError, &errorText, &errorPos),
              MK_E_SYNTAX);
    EXPECT_EQ(hasError, -1);
    // Sub A() and its End Sub take 9 characters each with their breaks, so the position 18 is the
    // start of the Sub B() header, the procedure without an end, and not the end of the text.
    EXPECT_EQ(errorPos, 18);
    SysFreeString(errorText);
    // An id that matches no module is reported with an error code of its own, distinct from the
    // syntax error for bad text.
    EXPECT_EQ(mgr->ReturnModuleContents(docId, moduleId + 999, -1, text, 0, -1, &hasError, &errorText, &errorPos),
              TYPE_E_ELEMENTNOTFOUND);
    SysFreeString(text);
}

} // namespace
