// The HTML windows: dialogs showing pages in the browser control, the page objects running the
// pages' command addresses, and the update and opt-in dialogs.
#include "InmsgTestSupport.h"

#include "libs/inmsg/html/MCXHTMLDialog.h"
#include "libs/inmsg/html/MCXPage.h"
#include "libs/inmsg/html/UpdateDialogs.h"
#include "libs/inmsg/net/HttpTransfer.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/system/MessagingSystem.h"
#include "libs/inmsg/ui/MCXMFCUI.h"

#include "platform/com/OleAuto.h"
#include "platform/mshtml/public/MsHtml.h"
#include "platform/user/TestInput.h"
#include "platform/win/Path.h"

using namespace inmsgtest;

namespace {

const std::u16string kKey = u"Software\\Orvanta 5.0\\Morvo";

class HtmlWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_system = new CMessagingSystem();
        ASSERT_TRUE(m_system->Initialize(u"Write"));
        const std::u16string language = qvwin::FromLinuxPath(std::string(QV_BIN_DIR) + "/Lang/EN");
        IMCXCore* core = m_system->CreateSettingsCore(profile.Win("install"), language, u"MCXDataIntl.dll", kKey,
                                                      u"KX05", u"KX05");
        m_core = dynamic_cast<CMCXPrivilegeCore*>(core);
        ASSERT_NE(m_core, nullptr);
        map = m_core->GetCoreMap();
        ASSERT_NE(map, nullptr);
        module = m_core->GetUIService()->GetResourceModule();
        ASSERT_NE(module, nullptr) << "the messaging resource library is missing";
    }
    void TearDown() override
    {
        if (m_system)
            m_system->Release(0);
    }
    // A page in the profile; its Windows-style name.
    std::u16string Page(const std::string& name, const std::string& html)
    {
        WriteFile(profile.Path("pages/" + name), html);
        return profile.Win("pages/" + name);
    }
    std::u16string Policy(const std::u16string& name)
    {
        WCHAR buffer[261] = {};
        int length = 260;
        return m_system->GetPolicyValue(name, buffer, length) ? std::u16string(buffer) : u"<unset>";
    }

    Profile profile;
    CMessagingSystem* m_system = nullptr;
    CMCXPrivilegeCore* m_core = nullptr;
    WMCXCoreMap* map = nullptr;
    HINSTANCE module = nullptr;
};

// A dialog with a plain page on a URL; records what it saw when its document completed.
class PageDialog : public WDIMsgUXDlg {
public:
    PageDialog(WMCXCoreMap* map, CMessagingSystem* system, HINSTANCE module, const std::u16string& url,
               bool endAtComplete = false)
        : WDIMsgUXDlg(map, 138, nullptr, system, module), m_endAtComplete(endAtComplete)
    {
        m_page = new CMCXPage(map, this, nullptr);
        m_page->SetURL(url.c_str());
        m_controlRect = CRect(0, 0, 200, 100);
        m_pageWidth = 200;
        m_pageHeight = 100;
    }
    ~PageDialog() override
    {
        if (m_hWnd)
            DestroyWindow();
        m_page->Release();
        m_page = nullptr;
    }
    void OnDocumentComplete(IDispatch* browser, VARIANT* url) override
    {
        WDIMsgUXDlg::OnDocumentComplete(browser, url);
        ++completions;
        GetClientRect(&client);
        visible = IsWindowVisible() != FALSE;
        if (m_endAtComplete && completions == endAfter)
            EndDialog(IDRETRY);
    }
    BOOL OnInitDialog() override
    {
        GetClientRect(&initial);
        return WDIMsgUXDlg::OnInitDialog();
    }
    CMCXPage& PageObject() { return *static_cast<CMCXPage*>(m_page); }

    CRect initial;
    int completions = 0;
    int endAfter = 1;
    CRect client;
    bool visible = false;

private:
    bool m_endAtComplete;
};

TEST_F(HtmlWindows, StoreParamThenContinueEndsWithOk)
{
    PageDialog dialog(map, m_system, module,
                      Page("store.htm", "<html><body onload=\"location.href='mcxcmd://StoreParam?allmsgschbx=TRUE&x=a%20b';"
                                        "location.href='mcxcmd://Continue'\">x</body></html>"));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.PageObject().GetResult(), 0);
    const auto& stored = dialog.PageObject().StoredParams();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.at(u"allmsgschbx"), u"TRUE");
    EXPECT_EQ(stored.at(u"x"), u"a b");
}

TEST_F(HtmlWindows, CancelAsksUnlessConfirmIsOff)
{
    {
        PageDialog dialog(map, m_system, module,
                          Page("cancel.htm", "<body onload=\"location.href='mcxcmd://Cancel?confirm=false'\">x</body>"));
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.PageObject().GetResult(), 6);
    }
    {
        // Asked, the user says No: the page stays until the test's own answer ends it.
        HeadlessScriptSetForTesting({{u"Do you want to close this window?", IDNO, {}}, {u"#138", IDABORT, {}}});
        PageDialog dialog(map, m_system, module, Page("ask.htm", "<body onload=\"location.href='mcxcmd://Cancel'\">x</body>"));
        EXPECT_EQ(dialog.DoModal(), IDABORT);
        EXPECT_EQ(dialog.PageObject().GetResult(), -1);
        HeadlessScriptSetForTesting({});
    }
}

TEST_F(HtmlWindows, PageDimensionSizesTheClientArea)
{
    struct Case {
        std::string data;
        int width, height; // the client area after completion; 0: as the template made it
        int pageWidth;
        std::u16string storedDimension;
    };
    const Case cases[] = {
        {"PageDimension:400,300 Title:x", 400, 300, 400, u"400,300"},
        {"PageDimension: 400,300", 400, 300, 400, u"400,300"},
        {"PageDimension:400, 300", 0, 0, 400, u"400,"},
        {"Title:x", 0, 0, 0, u""},
    };
    for (const Case& c : cases) {
        PageDialog dialog(map, m_system, module,
                          Page("dim.htm", "<body><div id='mcx_data'>" + c.data + "</div></body>"), true);
        dialog.DoModal();
        SCOPED_TRACE(c.data);
        EXPECT_EQ(dialog.client.Width(), c.width ? c.width : dialog.initial.Width());
        EXPECT_EQ(dialog.client.Height(), c.height ? c.height : dialog.initial.Height());
        EXPECT_TRUE(dialog.visible);
        auto it = dialog.PageData().find(u"PageDimension");
        EXPECT_EQ(it == dialog.PageData().end() ? std::u16string() : it->second, c.storedDimension);
        if (c.data.find("Title") != std::string::npos) {
            EXPECT_EQ(dialog.PageData().at(u"Title"), u"x");
        }
        if (c.pageWidth) {
            EXPECT_EQ(dialog.PageWidth(), c.pageWidth);
        }
    }
}

TEST_F(HtmlWindows, AboutBlankCompletesWithoutShowingTheWindow)
{
    PageDialog dialog(map, m_system, module, u"about:blank", true);
    dialog.DoModal();
    EXPECT_EQ(dialog.completions, 1);
    EXPECT_FALSE(dialog.visible);
    EXPECT_TRUE(dialog.IsDocumentComplete());
}

TEST_F(HtmlWindows, PagesCallTheHostAndTheHostCallsThePage)
{
    Page("frame.htm", "<body><script>function InFrame() { return 7; }</script></body>");
    PageDialog dialog(map, m_system, module,
                      Page("script.htm", "<body><iframe name=Content src=\"frame.htm\"></iframe>"
                                         "<script>function Twice(n) { return n * 2; }"
                                         "function Ids() { return window.external.GetMessageIDList(); }</script></body>"),
                      true);
    struct Probe : PageDialog {
        using PageDialog::PageDialog;
        void OnDocumentComplete(IDispatch* browser, VARIANT* url) override
        {
            VARIANT arg, result;
            VariantInit(&arg);
            VariantInit(&result);
            arg.vt = VT_I4;
            arg.lVal = 21;
            twice = CallScript(u"Twice", &arg, &result);
            VARIANT n;
            VariantInit(&n);
            VariantChangeType(&n, &result, 0, VT_I4);
            value = n.lVal;
            VariantClear(&result);
            missing = CallScript(u"NotThere", nullptr, nullptr);
            ids = CallScript(u"Ids", nullptr, &result);
            idsType = result.vt;
            VariantClear(&result);
            // A function only the content frame's script defines.
            inFrame = CallScript(u"InFrame", nullptr, &result);
            VariantChangeType(&n, &result, 0, VT_I4);
            frameValue = n.lVal;
            VariantClear(&result);
            IHTMLFrameBase* frame = nullptr;
            frameFound = GetIFrameElement(&frame);
            if (frame)
                frame->Release();
            PageDialog::OnDocumentComplete(browser, url);
        }
        HRESULT twice = E_FAIL, missing = S_OK, ids = E_FAIL, inFrame = E_FAIL;
        LONG value = 0, frameValue = 0;
        bool frameFound = false;
        VARTYPE idsType = VT_EMPTY;
    } probe(map, m_system, module, profile.Win("pages/script.htm"), true);
    probe.DoModal();
    EXPECT_EQ(probe.twice, S_OK);
    EXPECT_EQ(probe.value, 42);
    EXPECT_NE(probe.missing, S_OK);
    // The external object is the message system's: the page got an (empty) id list.
    EXPECT_EQ(probe.ids, S_OK);
    EXPECT_EQ(probe.idsType, VT_BSTR);
    EXPECT_EQ(probe.inFrame, S_OK);
    EXPECT_EQ(probe.frameValue, 7);
    EXPECT_TRUE(probe.frameFound);
}

TEST_F(HtmlWindows, ContextMenuAndOptionKeyFollowTheSettingsKey)
{
    PageDialog dialog(map, m_system, module, u"about:blank");
    LPOLESTR key = nullptr;
    ASSERT_EQ(dialog.GetOptionKeyPath(&key), S_OK);
    EXPECT_EQ(std::u16string(key), kKey + u"\\WBCSettings");
    CoTaskMemFree(key);
    EXPECT_EQ(dialog.GetOptionKeyPath(nullptr), E_INVALIDARG);
    EXPECT_FALSE(dialog.IsContextMenuEnabled());
    const struct {
        std::u16string value;
        bool enabled;
    } cases[] = {{u"Enabled", true}, {u"EnabledForAll", true}, {u"enabled", false}, {u"Disabled", false}};
    for (const auto& c : cases) {
        Profile::SetString(HKEY_LOCAL_MACHINE, kKey + u"\\KVR", u"ContextMenu", c.value);
        EXPECT_EQ(dialog.IsContextMenuEnabled(), c.enabled) << qvwin::ToUtf8(c.value);
    }
}

// A stand-in window for the page objects' own tests.
class FakeDialog : public IMCXHTMLDialog {
public:
    HWND GetWindowHandle() override { return nullptr; }
    void CloseWindow(int code) override { closed.push_back(code); }
    HRESULT CallScript(const WCHAR* name, const VARIANT*, VARIANT*) override
    {
        scripts.push_back(name);
        return DISP_E_UNKNOWNNAME;
    }
    std::vector<int> closed;
    std::vector<std::u16string> scripts;
};

MCXCommand Command(const std::u16string& url) { return ParseCommandURL(url, u"file:///C:/x.htm"); }

TEST_F(HtmlWindows, OptInPageWritesTheChoiceOnContinue)
{
    const struct {
        std::u16string all, update;
        std::u16string expectAll, expectUpdate;
    } cases[] = {
        {u"TRUE", u"false", u"opt-in", u"opt-out"},
        {u"False", u"true", u"opt-out", u"opt-in"},
        {u"maybe", u"", u"opt-out", u"opt-in"}, // other values write nothing: the last stays
    };
    for (const auto& c : cases) {
        FakeDialog window;
        auto* page = new CMCXOptInOutPage(map, &window);
        EXPECT_EQ(page->OnMCXCommand(Command(u"mcxcmd://StoreParam?allmsgschbx=" + c.all + u"&autoupdateschbx=" + c.update)), 1);
        EXPECT_TRUE(window.closed.empty());
        EXPECT_EQ(page->OnMCXCommand(Command(u"mcxcmd://Continue")), 1);
        EXPECT_EQ(window.closed, std::vector<int>{IDOK});
        EXPECT_EQ(page->GetResult(), 0);
        EXPECT_EQ(Policy(u"communication_option"), c.expectAll);
        EXPECT_EQ(Policy(u"auto_update"), c.expectUpdate);
        page->Release();
    }
}

TEST_F(HtmlWindows, MessagePagesStopRotationAndReportCompletion)
{
    FakeDialog window;
    auto* page = new CMCXMessagePage(map, &window, m_system, nullptr, u"Center");
    EXPECT_EQ(page->OnMCXCommand(Command(u"mcxcmd://StoreParam?a=1")), 1);
    EXPECT_EQ(window.scripts, (std::vector<std::u16string>{u"setMsgRotation", u"GetCurrentMsgID", u"ActionCompleted",
                                                           u"setMsgRotation"}));
    window.scripts.clear();
    // A command no page class runs: not handled, no completion.
    EXPECT_EQ(page->OnMCXCommand(Command(u"mcxcmd://opendoc")), 0);
    EXPECT_EQ(window.scripts, (std::vector<std::u16string>{u"setMsgRotation", u"GetCurrentMsgID", u"setMsgRotation"}));
    EXPECT_EQ(page->GetResult(), -1);
    page->Release();
}

// A host that runs no command and notes those offered to it.
class OfferedCommands : public IMessageCallback {
public:
    bool QueryHandled(const std::u16string& command, const std::u16string&, const std::u16string&, HWND) override
    {
        offered.push_back(command);
        return false;
    }
    void OnMessageDisplayed(IXMLDOMNode*) override {}
    void ShowMessageArchive() override {}
    bool ShowSettings() override { return false; }
    bool OnShowPushMessage(const std::u16string&, int, int, int, bool) override { return false; }
    void CloseWindow(const std::u16string&) override {}
    std::vector<std::u16string> offered;
};

TEST_F(HtmlWindows, BrowseShowsThePageThenSetsTheResultAndMovesOnUnlessSuppressed)
{
    Page("done.htm", "<body onload=\"location.href='mcxcmd://Continue'\">x</body>");
    Page("stays.htm", "<body onload=\"location.href='mcxcmd://Cancel?confirm=no'\">x</body>");
    const std::u16string done = qvwin::FromUtf8(profile.Path("pages/done.htm").string());
    const std::u16string stays = qvwin::FromUtf8(profile.Path("pages/stays.htm").string());
    const struct {
        std::u16string page, extra;
        LONG result;   // what the page's result function receives
        bool next;     // a Next command follows
    } cases[] = {
        {done, u"", 0, true},
        {done, u"&suppressnext=yes", 0, false},
        {done, u"&suppressnext=TRUE", 0, false},
        {stays, u"", 6, false}, // only a page that ended with 0 moves on
    };
    for (const auto& c : cases) {
        struct Window : FakeDialog {
            HRESULT CallScript(const WCHAR* name, const VARIANT* arg, VARIANT* out) override
            {
                if (arg && arg->vt == VT_I4)
                    results.push_back(arg->lVal);
                return FakeDialog::CallScript(name, arg, out);
            }
            std::vector<LONG> results;
        } window;
        OfferedCommands host;
        auto* page = new CMCXPage(map, &window, nullptr);
        page->SetCallback(&host);
        const std::u16string url = u"file://" + c.page;
        EXPECT_EQ(page->OnMCXCommand(Command(u"mcxcmd://Browse?url=" + url + u"&setresult=Done" + c.extra)), 1);
        EXPECT_EQ(window.scripts, std::vector<std::u16string>{u"Done"}) << qvwin::ToUtf8(c.extra);
        EXPECT_EQ(window.results, std::vector<LONG>{c.result});
        const bool next = std::find(host.offered.begin(), host.offered.end(), u"Next") != host.offered.end();
        EXPECT_EQ(next, c.next) << qvwin::ToUtf8(c.page + c.extra);
        page->Release();
    }
}

TEST_F(HtmlWindows, ConnectWithoutAConnectionAnswers21AndSaysSoUnlessTold)
{
    // Transfers refused: the connection check fails at once, whatever the machine's network.
    MRVMCX::StopTransfers();
    const struct {
        std::u16string query;
        bool box;
    } cases[] = {{u"", true}, {u"?showerror=no", false}, {u"?showerror=FALSE", false}, {u"?showerror=yes", true}};
    for (const auto& c : cases) {
        FakeDialog window;
        auto* page = new CMCXPage(map, &window, nullptr);
        HeadlessLogTakeForTesting();
        EXPECT_EQ(page->OnMCXCommand(Command(u"mcxcmd://Connect" + c.query)), 1);
        EXPECT_EQ(page->GetResult(), 21);
        bool boxShown = false;
        for (const std::u16string& line : HeadlessLogTakeForTesting())
            boxShown = boxShown || line.rfind(u"MessageBox", 0) == 0;
        EXPECT_EQ(boxShown, c.box) << qvwin::ToUtf8(c.query);
        EXPECT_TRUE(window.closed.empty());
        page->Release();
    }
    MRVMCX::AllowTransfers();
}

TEST_F(HtmlWindows, DownloadsStartOnlyFromMessagingPages)
{
    FakeDialog window;
    auto* page = new CMCXPage(map, &window, nullptr);
    // A page outside the messaging folders: refused and logged, nothing launched.
    const std::u16string outside = Page("offer.htm", "<dim_params><job/></dim_params>");
    std::u16string address = u"file:///" + outside;
    for (char16_t& c : address)
        if (c == u'\\')
            c = u'/';
    MCXCommand dim = ParseCommandURL(u"mcxcmd://DIM", address);
    EXPECT_EQ(page->OnMCXCommand(dim), 1);
    const std::string log = ReadFile(qvwin::ToLinuxPath(m_core->GetUIService()->GetLogPath()));
    EXPECT_NE(log.find("ProcessDIMCommand - Could not open details file at:"), std::string::npos);
    // SetCookie from such a page writes nothing either.
    MCXCommand cookie = ParseCommandURL(u"mcxcmd://SetCookie?k=v", address);
    EXPECT_EQ(page->OnMCXCommand(cookie), 1);
    EXPECT_EQ(Profile::GetString(HKEY_CURRENT_USER, kKey + u"\\KVR\\ServerData", u"k"), u"");
    page->Release();
}

TEST_F(HtmlWindows, OptInDialogShowsTheSettingsAndWritesTheChoice)
{
    m_system->SetPolicyValue(u"communication_option", u"Opt-Out", 0);
    m_system->SetPolicyValue(u"auto_update", u"opt-out", 0);
    struct Probe : COptInOutDlg {
        using COptInOutDlg::COptInOutDlg;
        void OnDocumentComplete(IDispatch* browser, VARIANT* url) override
        {
            COptInOutDlg::OnDocumentComplete(browser, url);
            pageUrl = url && url->vt == (VT_BYREF | VT_VARIANT) && url->pvarVal->vt == VT_BSTR ? url->pvarVal->bstrVal : u"";
            CallScript(u"box", nullptr, nullptr);
            VARIANT name, result;
            VariantInit(&name);
            VariantInit(&result);
            for (const char16_t* box : {u"allmsgschbx", u"autoupdateschbx"}) {
                name.vt = VT_BSTR;
                name.bstrVal = SysAllocString(box);
                CallScript(u"box", &name, &result);
                states.push_back(result.vt == VT_BSTR ? result.bstrVal : u"?");
                VariantClear(&result);
                VariantClear(&name);
            }
            CallScript(u"save", nullptr, nullptr);
        }
        std::u16string pageUrl;
        std::vector<std::u16string> states;
    } dialog(map, 138, nullptr, m_system, module, 1);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_NE(dialog.pageUrl.find(u"MCXUI/OptInOut.htm?dnd=1"), std::u16string::npos);
    // Exactly "opt-out" unchecks; another spelling leaves the box checked.
    EXPECT_EQ(dialog.states, (std::vector<std::u16string>{u"true", u"false"}));
    EXPECT_EQ(Policy(u"communication_option"), u"opt-in");
    EXPECT_EQ(Policy(u"auto_update"), u"opt-out");
    EXPECT_EQ(dialog.PageHeight(), 136);
}

} // namespace
