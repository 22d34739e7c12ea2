// Named items added as event sources: the engines connect to the default source interface that
// the object's class information names, run "<item>_<event>" procedures with the event's
// arguments, and let go of the object when they leave the connected state.
#include "ScriptTestSupport.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/TypeLib.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

// Runs each scenario against both script engines, using a COM object that counts its own
// references and advised sinks. The fixture registers the engines, loads a type library for the
// object's class information and hands the object to the script site by name. A test then adds
// named items, parses a script and moves the engine between states, reading the sink count after
// each step. Events are fired straight into the sinks, and their effect is read back through the
// script's own GetLog function or a by-reference argument.
STDAPI DllRegisterServer();

namespace {

using namespace scripttest;

// Both identifiers have to agree with the type library: SetUp looks the class up by CLSID_Button,
// and the connection point answers to DIID_ButtonEvents alone.
constexpr IID DIID_ButtonEvents = {0x6A3E1B22, 0x7C4D, 0x4E5F, {0x8A, 0x10, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60}};
constexpr CLSID CLSID_Button = {0x6A3E1B24, 0x7C4D, 0x4E5F, {0x8A, 0x10, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60}};

// A button that tells its events to the sinks advised at its one connection point.
class Button final : public IDispatch, public IProvideClassInfo, public IConnectionPointContainer,
                     public IConnectionPoint {
public:
    // Passing false for provideClassInfo makes QueryInterface refuse IProvideClassInfo, while the
    // connection point stays available.
    explicit Button(ITypeInfo* classInfo, bool provideClassInfo = true)
        : m_class(classInfo), m_provide(provideClassInfo)
    {
        m_class->AddRef();
    }
    size_t Sinks() const { return m_sinks.size(); }
    ULONG Refs() const { return m_refs; }
    // Fires an event at every sink; the last result.
    HRESULT Fire(DISPID id, std::vector<VARIANT> args = {})
    {
        std::reverse(args.begin(), args.end()); // DISPPARAMS hold the last argument first
        DISPPARAMS dp{args.data(), nullptr, UINT(args.size()), 0};
        HRESULT hr = S_OK;
        // Walks a copy of the list, so a handler that causes an Advise or Unadvise cannot
        // invalidate the iteration.
        for (auto& [cookie, sink] : std::vector<std::pair<DWORD, IDispatch*>>(m_sinks))
            hr = sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
        return hr;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // Each of the four bases carries its own IUnknown, so identity requests are answered
        // through the IDispatch base and yield the same pointer every time.
        if (riid == IID_IUnknown || riid == IID_IDispatch)
            *ppv = static_cast<IDispatch*>(this);
        else if (riid == IID_IProvideClassInfo && m_provide)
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
        // The count is kept in a local because m_refs is gone once the object has deleted itself.
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    // The dispatch side is a stub with no type information, names or members. The object is there
    // to raise events, not to be called by script.
    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        *p = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override
    {
        m_class->AddRef();
        *ppTI = m_class;
        return S_OK;
    }
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        *ppCP = nullptr;
        if (riid != DIID_ButtonEvents)
            return CONNECT_E_NOCONNECTION;
        // The connection point is the button itself, so a reference held on it counts in Refs()
        // too, and one that is not given back shows up there.
        AddRef();
        *ppCP = static_cast<IConnectionPoint*>(this);
        return S_OK;
    }
    STDMETHODIMP GetConnectionInterface(IID* pIID) override
    {
        *pIID = DIID_ButtonEvents;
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
        // Asking the sink for the event interface both checks that it supports these events and
        // takes the reference that m_sinks then owns. Unadvise or the destructor gives it back.
        if (FAILED(sink->QueryInterface(DIID_ButtonEvents, reinterpret_cast<void**>(&disp))))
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
                // Erasing invalidates the iterator, so the function returns straight away instead
                // of continuing the loop.
                m_sinks.erase(it);
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    // Being private, it forces the button onto the heap and lets it end only through Release.
    // Sinks still advised at that point are released here.
    ~Button()
    {
        for (auto& [cookie, sink] : m_sinks)
            sink->Release();
        m_class->Release();
    }
    // Starts at one, the creator's own reference, which the creator must release.
    ULONG m_refs = 1;
    ITypeInfo* m_class;
    bool m_provide;
    // Incremented before use, so the first cookie is 1 and a zero cookie matches no sink in these
    // tests.
    DWORD m_nextCookie = 0;
    std::vector<std::pair<DWORD, IDispatch*>> m_sinks;
};

// The parameter picks the engine: true for JScript, false for VBScript.
class ScriptEvents : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        m_dir = std::filesystem::temp_directory_path() / ("qvscript-events-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        ::setenv("QV_CONFIG_DIR", m_dir.c_str(), 1);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(DllRegisterServer(), S_OK);
        ITypeLib* lib = nullptr;
        ASSERT_EQ(LoadTypeLib(qvwin::FromLinuxPath(QV_EVENTS_TLB).c_str(), &lib), S_OK);
        ASSERT_EQ(lib->GetTypeInfoOfGuid(CLSID_Button, &m_class), S_OK);
        lib->Release();
        // The button takes its own reference on m_class, so the fixture still has to release the
        // one it got from the type library.
        m_button = new Button(m_class);
        m_site.SetItem(u"OkButton", m_button);
        m_engine = CreateEngine(GetParam() ? CLSID_JScript : CLSID_VBScript, &m_site);
        ASSERT_NE(m_engine, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp has failed, so each pointer may still be
        // null here.
        if (m_engine) {
            m_engine->Close();
            m_engine->Release();
        }
        if (m_button)
            m_button->Release();
        if (m_class)
            m_class->Release();
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        // With an error code, a failed removal is ignored rather than thrown out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    bool Js() const { return GetParam(); }
    // The script's global "log" as text.
    std::u16string Log()
    {
        // Works only after a script defining GetLog has been parsed.
        Var r;
        EXPECT_EQ(CallGlobal(m_engine, u"GetLog", {}, &r), S_OK);
        return std::u16string(r.StrView());
    }

    std::filesystem::path m_dir;
    TestSite m_site;
    ITypeInfo* m_class = nullptr;
    Button* m_button = nullptr;
    IActiveScript* m_engine = nullptr;
};

TEST_P(ScriptEvents, HandlersRunWhileConnectedAndTheObjectIsLetGoAfter)
{
    ASSERT_EQ(m_engine->AddNamedItem(u"OkButton", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE), S_OK);
    // The VBScript handler is spelled in lower case on purpose, since names there match without
    // regard to case. Only the VBScript version assigns cancel.
    const char16_t* text = Js() ? u"var log = '';\n"
                                  u"function OkButton_Click() { log += 'click;'; }\n"
                                  u"function OkButton_Changing(value, cancel) { log += 'changing ' + value + ';'; }\n"
                                  u"function GetLog() { return log; }\n"
                                : u"Dim log\n"
                                  u"Sub okbutton_click()\n log = log & \"click;\"\nEnd Sub\n"
                                  u"Sub OkButton_Changing(value, cancel)\n log = log & \"changing \" & value & \";\"\n"
                                  u" cancel = (value > 10)\nEnd Sub\n"
                                  u"Function GetLog()\n GetLog = log\nEnd Function\n";
    ASSERT_EQ(Parse(m_engine, text), S_OK);
    EXPECT_EQ(m_button->Sinks(), 0u); // not before the script is connected
    ASSERT_EQ(m_engine->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
    ASSERT_EQ(m_button->Sinks(), 1u); // the default source only (the other has no point)

    EXPECT_EQ(m_button->Fire(1), S_OK);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 12;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT cancelArg;
    VariantInit(&cancelArg);
    // Passed by reference, so an assignment in the handler lands in the local cancel. With value
    // 12, the VBScript test (value > 10) is true and cancel becomes VARIANT_TRUE.
    cancelArg.vt = VT_BYREF | VT_BOOL;
    cancelArg.pboolVal = &cancel;
    EXPECT_EQ(m_button->Fire(2, {value, cancelArg}), S_OK);
    EXPECT_EQ(Log(), u"click;changing 12;");
    if (!Js()) {
        EXPECT_EQ(cancel, VARIANT_TRUE); // the handler's answer reaches the object
    }

    // Disconnected: the engine lets go of its sink and events go unheard.
    ASSERT_EQ(m_engine->SetScriptState(SCRIPTSTATE_DISCONNECTED), S_OK);
    EXPECT_EQ(m_button->Sinks(), 0u);
    ASSERT_EQ(m_engine->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
    EXPECT_EQ(m_button->Sinks(), 1u);
    EXPECT_EQ(m_button->Fire(1), S_OK);
    // The earlier text is still there, so script globals survive a disconnect and reconnect, and
    // the single new "click;" shows that the handler ran once.
    EXPECT_EQ(Log(), u"click;changing 12;click;");
    // Closed straight from the connected state, so this checks that closing also removes the sink.
    m_engine->Close();
    EXPECT_EQ(m_button->Sinks(), 0u);
    EXPECT_EQ(m_button->Refs(), 2u); // the test's and the site's: the engine holds none
}

TEST_P(ScriptEvents, PlainItemsAndObjectsWithoutClassInformationAreNotConnected)
{
    auto* anonymous = new Button(m_class, false);
    // The same button is now known to the site under two names, OkButton and Plain. Its sink count
    // therefore tells which of them was connected: 0 while only Plain is added, 1 once OkButton
    // joins as a source.
    m_site.SetItem(u"Plain", m_button);
    m_site.SetItem(u"Anonymous", anonymous);
    ASSERT_EQ(m_engine->AddNamedItem(u"Plain", SCRIPTITEM_ISVISIBLE), S_OK);
    ASSERT_EQ(m_engine->AddNamedItem(u"Anonymous", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE), S_OK);
    // Plain_Click has the form of an event handler, yet the name alone must not cause a connection
    // without SCRIPTITEM_ISSOURCE.
    ASSERT_EQ(Parse(m_engine, Js() ? u"function Plain_Click() {}" : u"Sub Plain_Click()\nEnd Sub\n"), S_OK);
    ASSERT_EQ(m_engine->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
    EXPECT_EQ(m_button->Sinks(), 0u);
    EXPECT_EQ(anonymous->Sinks(), 0u);
    // An event source added while connected is connected at once; an event without a
    // procedure is answered and ignored.
    ASSERT_EQ(m_engine->AddNamedItem(u"OkButton", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE), S_OK);
    EXPECT_EQ(m_button->Sinks(), 1u);
    // The script has no OkButton_Click, so the sink must return success with nothing to run, and
    // no error may reach the site.
    EXPECT_EQ(m_button->Fire(1), S_OK);
    EXPECT_TRUE(m_site.errors.empty());
    // Gives up the reference from creation, as the fixture does not know about this second button.
    anonymous->Release();
}

// The name generator has to map the flag as SetUp does, or results would be reported under the
// wrong engine.
INSTANTIATE_TEST_SUITE_P(BothEngines, ScriptEvents, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "JScript" : "VBScript"; });

} // namespace
