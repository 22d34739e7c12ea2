// The message system's windows: pop-ups and the bubble, the message centre and its external
// object, the in-page browser, the resource centre and the check for updates.
#include "InmsgTestSupport.h"

#include "libs/inmsg/html/MCXHTMLBrowser.h"
#include "libs/inmsg/html/MCXPage.h"
#include "libs/inmsg/html/MsgCtrWnd.h"
#include "libs/inmsg/html/PushMsgDlg.h"
#include "libs/inmsg/html/ResourceCenterWnd.h"
#include "libs/inmsg/html/UpdateDialogs.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/system/MessagingSystem.h"
#include "libs/inmsg/ui/MCXMFCUI.h"
#include "libs/inmsg/xml/MsgXml.h"

#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mshtml/public/MsHtml.h"
#include "platform/user/Display.h"
#include "platform/user/TestIdle.h"
#include "platform/user/TestInput.h"
#include "platform/win/Path.h"
#include "platform/win/Thread.h"

using namespace inmsgtest;

namespace {

// Start passes this key to CreateSettingsCore, and SetUp stores LicenseID and SourceID under it.
// Both have to use the same key, or the system would start without the two values.
const std::u16string kKey = u"Software\\Orvanta 5.0\\Morvo";
// The folder LIC1_SRC is made from the LicenseID and SourceID that SetUp puts in the registry, and
// EN is the last part of the language path in Start. Change one of them and this path has to
// follow.
const std::string kCache = "data/Morvo/Messages/LIC1_SRC/EN/MessageCache2/";

// Stands in for the host application. It logs each push message the system offers and answers with
// hostShows, so a test can look at the choice of message apart from the window that would show it.
class Recorder : public IMessageCallback {
public:
    bool QueryHandled(const std::u16string&, const std::u16string&, const std::u16string&, HWND) override
    {
        return false;
    }
    void OnMessageDisplayed(IXMLDOMNode*) override {}
    void ShowMessageArchive() override { ++archives; }
    bool ShowSettings() override { return false; }
    bool OnShowPushMessage(const std::u16string& id, int kind, int width, int height, bool dnd) override
    {
        // The offer is logged before the answer is given, so a refused message is found in the
        // list as well.
        shown.push_back({id, kind, width, height, dnd});
        return hostShows;
    }
    void CloseWindow(const std::u16string&) override {}
    struct Shown {
        std::u16string id;
        int kind, width, height;
        bool dnd;
    };
    std::vector<Shown> shown;
    // True means the host takes the message and the system opens no window of its own. Tests that
    // want the system's pop-up or bubble set it to false before they call ShowPushAndBubble.
    bool hostShows = true;
    int archives = 0;
};

// Gives each test its own profile, with the registry values and workflow files in place before any
// system exists. The test then calls Start with its messages, and TearDown releases what Start
// created.
class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        Profile::SetString(HKEY_LOCAL_MACHINE, kKey, u"LicenseID", u"LIC1");
        Profile::SetString(HKEY_LOCAL_MACHINE, kKey, u"SourceID", u"SRC");
        // The push page of the workflow and its listing.
        WriteFile(profile.Path(kCache + "Workflow/pages/PushMsg.htm"),
                  ReadFile(std::string(QV_SOURCE_ROOT) + "/libs/inmsg/resources/MCXUI/PushMsg.htm"));
        // The localpath is relative to the Workflow folder, so pages/PushMsg.htm is the copy
        // written just above. The listing is what ties the name pushmsg to that page.
        WriteFile(profile.Path(kCache + "Workflow/WorkflowMessages.xml"),
                  "<wm:workflowmessages xmlns:wm='" + U8(MRVMCX::kWorkflowNamespace) +
                      "'><downloads><download name='pushmsg' localpath='pages/PushMsg.htm'/></downloads>"
                      "</wm:workflowmessages>");
    }
    // The message file is written before the system is created, and the callback is set before
    // RefreshMessages, so the first refresh already finds both. The function returns void because
    // the ASSERT macros leave it with a plain return.
    void Start(const std::string& messages)
    {
        WriteFile(profile.Path(kCache + "Messages/Messages.xml"), "<messages>" + messages + "</messages>");
        system = new CMessagingSystem();
        ASSERT_TRUE(system->Initialize(u"Write"));
        // The language folder comes from the build output, while the install folder lies in the
        // test's profile.
        const std::u16string language = qvwin::FromLinuxPath(std::string(QV_BIN_DIR) + "/Lang/EN");
        ASSERT_NE(system->CreateSettingsCore(profile.Win("install"), language, u"MCXDataIntl.dll", kKey, u"KX05",
                                             u"KX05"),
                  nullptr);
        system->SetCallback(&recorder);
        system->RefreshMessages(0, 1);
    }
    void TearDown() override
    {
        // A test that has released the system itself sets the pointer to null, which keeps this
        // from releasing it a second time.
        if (system)
            system->Release(0);
        // Clock, work area and headless script are not part of the fixture object. They are put
        // back after every test, whether it changed them or not, so that nothing leaks into the
        // next one.
        UserTestClockEnableForTesting(FALSE);
        SystemParametersInfoW(SPI_SETWORKAREA, 0, nullptr, 0);
        HeadlessScriptSetForTesting({});
    }
    // Builds a pop-up that is due at every launch (type launches, interval 1). The schedule
    // therefore holds nothing back, and a test decides the outcome by trigger, priority and type
    // alone.
    static std::string Popup(const std::string& id, const std::string& trigger, int priority, const std::string& type = "Info")
    {
        return "<message id='" + id + "' type='" + type + "' priority='" + std::to_string(priority) +
               "' title='T " + id + "' pushdisplaytype='Popup' pushpopupdisplaytrigger='" + trigger +
               "' pushdisplayscheduletype='launches' pushdisplayscheduleinterval='1'>"
               "<contents><content type='detail' width='320' height='120'/></contents></message>";
    }

    Profile profile;
    Recorder recorder;
    // Owned by the fixture from Start to TearDown. Null means there is nothing to release.
    CMessagingSystem* system = nullptr;
};

// Three messages compete for the launch trigger with priorities 1, 5 and 9, and the highest one
// that is allowed wins. One of them is written "Launch", which shows that the case of the trigger
// does not matter.
TEST_F(Windows, OnlyTheFirstDuePopupOfTheTriggerIsShown)
{
    Start(Popup("low", "launch", 1) + Popup("high", "Launch", 5) + Popup("upd", "launch", 9, "Update") +
          Popup("bye", "Exit", 1));
    // With this policy the message of type Update is passed over in spite of its priority 9, which
    // leaves "high" with 5 ahead of "low" with 1.
    system->SetPolicyValue(u"auto_update", u"opt-in", 0);
    EXPECT_EQ(system->ShowPushAndBubble(kTriggerLaunch, kPushPopupOnly), 0);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].id, u"high");
    // Kind 2 is the pop-up; the bubble test below gets 1. Width and height are those of the
    // message's content element of type detail.
    EXPECT_EQ(recorder.shown[0].kind, 2);
    EXPECT_EQ(recorder.shown[0].width, 320);
    EXPECT_EQ(recorder.shown[0].height, 120);
    EXPECT_TRUE(recorder.shown[0].dnd);
    EXPECT_TRUE(system->PopupShown());
    // At exit the exit pop-up; no bubble is started for the exit trigger.
    EXPECT_EQ(system->ShowPushAndBubble(kTriggerExit, 0), 0);
    ASSERT_EQ(recorder.shown.size(), 2u);
    EXPECT_EQ(recorder.shown[1].id, u"bye");
    EXPECT_FALSE(system->BubbleRunning());
    // Without automatic updates an update pop-up counts.
    system->SetPolicyValue(u"auto_update", u"disable", 0);
    // Emptied so that index 0 is the offer of the next call. Now 9 beats 5 and "upd" is chosen.
    recorder.shown.clear();
    system->ShowPushAndBubble(kTriggerLaunch, kPushPopupOnly);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].id, u"upd");
}

TEST_F(Windows, APopupTheHostLeavesIsShownInItsWindow)
{
    Start(Popup("p1", "launch", 1));
    recorder.hostShows = false;
    // Taking the log also empties it. Lines written while the system started cannot be mistaken
    // for those of the dialog.
    HeadlessLogTakeForTesting();
    system->ShowPushAndBubble(kTriggerLaunch, kPushPopupOnly);
    ASSERT_EQ(recorder.shown.size(), 1u);
    // The page loaded and the window waited for the user (headless: cancelled).
    bool cancelled = false;
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        cancelled |= line.find(u"HTML dialog #138 -> Cancel") != std::u16string::npos;
    EXPECT_TRUE(cancelled);
}

// Opens the dialog class directly, without ShowPushAndBubble, and compares URL, size, text and a
// drawn pixel with the constructor's arguments.
TEST_F(Windows, APushDialogShowsItsPageWithTheMessage)
{
    Start(Popup("p1", "launch", 1));
    WMCXCoreBase* store = system->GetMessageData()->GetCore();
    // DoModal returns only after the dialog has ended, so the window has to be examined from
    // inside its loop. The probe does that when the page has loaded, keeps the findings in members
    // and then ends the dialog.
    struct Probe : CPushMsgDlg {
        using CPushMsgDlg::CPushMsgDlg;
        void OnDocumentComplete(IDispatch* browser, VARIANT* url) override
        {
            // The base class goes first, so its own work on the loaded page is finished before
            // anything is measured or saved.
            CPushMsgDlg::OnDocumentComplete(browser, url);
            GetClientRect(&client);
            visible = IsWindowVisible() != FALSE;
            UserSaveWindowPng(m_hWnd, png.c_str());
            IHTMLElement* id = nullptr;
            if (GetElementById(u"id", &id)) {
                BSTR text = nullptr;
                id->get_innerText(&text);
                // A null BSTR is a valid empty string, and a std::u16string cannot be built from a
                // null pointer.
                shownId = text ? text : u"";
                SysFreeString(text);
                id->Release();
            }
            // IDRETRY is used as a mark: neither the OK of a finished page nor the headless Cancel
            // gives it, so the result proves that this handler ran.
            EndDialog(IDRETRY);
        }
        std::string png;
        CRect client;
        bool visible = false;
        std::u16string shownId;
    } dialog(system, system->GetCoreMap(), 138, u"p1", 320, 100, true, store->GetUIService()->GetResourceModule(), 3,
             nullptr);
    // Set before DoModal, because the handler reads the path while the loop is running.
    dialog.png = profile.Path("push.png").string();
    EXPECT_EQ(dialog.DoModal(), IDRETRY);
    EXPECT_NE(dialog.BuiltURL().find(u"PushMsg.htm?msgid=p1&width=320&height=100&dnd=1&dsptype=custom"),
              std::u16string::npos);
    EXPECT_TRUE(dialog.visible);
    EXPECT_EQ(dialog.client.Width(), 320);
    // The page is 70 pixels higher than the height passed in: 100 + 70 = 170. The width stays at
    // 320.
    EXPECT_EQ(dialog.client.Height(), 170);
    EXPECT_EQ(dialog.shownId, u"p1");
    // The page's title bar is drawn in the window.
    HBITMAP bm = GdiLoadBitmapPng(dialog.png.c_str());
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 200, 10), RGB(0x2b, 0x57, 0x9a));
    // The bitmap is still selected into the DC, and GDI does not delete a selected bitmap. The DC
    // therefore goes first.
    DeleteDC(dc);
    DeleteObject(bm);
}

// The bubble runs on a thread of its own, so the test first waits in real time until its page is
// complete and then moves the test clock by hand to bring about the timers.
TEST_F(Windows, TheBubbleSitsInTheCornerAndClosesAfterItsTime)
{
    Start("<message id='b1' type='Info' priority='1' title='B' pushdisplaytype='Bubble' pushbubbledelay='0' duration='1' "
          "pushdisplayscheduletype='launches' pushdisplayscheduleinterval='1'>"
          "<contents><content type='body' localpath='b1/body.htm' width='300' height='100'/></contents></message>");
    recorder.hostShows = false;
    RECT work{0, 0, 1280, 1000};
    // A fixed work area makes the expected gaps independent of the display: the right edge must
    // lie at 1280 - 64 = 1216 and the bottom edge at 1000 - 50 = 950.
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &work, 0));
    // Switched on before the bubble starts, so that the timers of its thread count on the test
    // clock from the beginning.
    UserTestClockEnableForTesting(TRUE);
    EXPECT_EQ(system->ShowPushAndBubble(kTriggerLaunch, kPushBubbleOnly), 0);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].kind, 1);
    CPushMsgDlg* bubble = nullptr;
    // The thread creates the dialog some time after ShowPushAndBubble has returned. 500 rounds of
    // 10 ms allow it about five seconds before the assertion below fails.
    for (int i = 0; i < 500 && !(bubble = system->BubbleDialog()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(bubble, nullptr);
    // A dialog object may exist before its window does, so the handle is tested first and the
    // document only after it.
    for (int i = 0; i < 500 && !(bubble->m_hWnd && bubble->IsDocumentComplete()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The bubble's thread has placed its window once it waits for the clock.
    const DWORD thread = GetWindowThreadProcessId(bubble->m_hWnd, nullptr);
    // The thread id was taken while the window existed. The loop below needs it for its last step
    // too, when the window has closed.
    ASSERT_TRUE(UserWaitIdleForTesting(thread));
    RECT r{};
    ASSERT_TRUE(GetWindowRect(bubble->m_hWnd, &r));
    EXPECT_EQ(1280 - r.right, 64);
    EXPECT_EQ(1000 - r.bottom, 50);
    RECT client{};
    GetClientRect(bubble->m_hWnd, &client);
    EXPECT_EQ(client.right, 300);
    // Here too 70 pixels come on top of the content height: 100 + 70 = 170.
    EXPECT_EQ(client.bottom, 170);
    // After each move of the clock the bubble's thread has taken its timers once it waits again
    // (or has ended, with the bubble).
    for (int step = 1; step <= 3; ++step) {
        UserTestClockAdvanceForTesting(500);
        ASSERT_TRUE(UserWaitIdleForTesting(thread));
        // With duration 1 the bubble is still there after 500 and 1000 ms and gone after 1500 ms.
        EXPECT_EQ(system->BubbleRunning(), step < 3) << "after " << step * 500 << " ms";
    }
}

// The test clock stays off here, since the point is real time: a bubble still waiting for its
// delay of 30 must not hold up Release.
TEST_F(Windows, ReleaseDuringTheBubblesDelayStopsItsThread)
{
    Start("<message id='b1' type='Info' priority='1' title='B' pushdisplaytype='Bubble' pushbubbledelay='30' duration='5' "
          "pushdisplayscheduletype='launches' pushdisplayscheduleinterval='1'>"
          "<contents><content type='detail' width='300' height='100'/></contents></message>");
    recorder.hostShows = false;
    system->ShowPushAndBubble(kTriggerLaunch, kPushBubbleOnly);
    // The bubble counts as running from the start of its thread, before there is a window to see.
    ASSERT_TRUE(system->BubbleRunning());
    const auto start = std::chrono::steady_clock::now();
    system->Release(0);
    // TearDown would otherwise release the same system again.
    system = nullptr;
    // One second is far below the delay, so the limit can be kept only if Release ends the wait
    // early.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

} // namespace

namespace {

// Adds what a page and a host would bring along: calls by name to the external object, as script
// makes them, and a plain window to serve as parent.
class External : public Windows {
protected:
    // More than one test calls this in the same process. Registering the class again then fails,
    // which does no harm, as the class from the first call is still there. The caller destroys the
    // window.
    static HWND HostWindow()
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"InmsgTestHost";
        RegisterClassExW(&wc);
        return CreateWindowExW(0, u"InmsgTestHost", u"host", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr,
                               nullptr, nullptr);
    }
    // Calls a method of the pages' external object by name.
    VARIANT Call(const char16_t* name, std::vector<VARIANT> args = {})
    {
        // The name is turned into a DISPID first and the call goes through Invoke, the same two
        // steps a script engine takes. The lookup ignores case: one test asks for getnextmessageid
        // in small letters.
        IDispatch* ext = system->GetScriptDispatch();
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
        EXPECT_EQ(ext->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << U8(name);
        // Invoke expects the last argument at index 0, so the list is turned round. For (a, b) the
        // array holds b, a.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS dp{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(ext->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr), S_OK);
        // Call takes over its arguments and frees them here, which lets a test pass a freshly
        // allocated BSTR. The copies in reversed share the same contents and must not be cleared
        // as well. The result belongs to the caller.
        for (VARIANT& v : args)
            VariantClear(&v);
        return result;
    }
    // Takes the result of Call and frees it, so the caller must not use that VARIANT afterwards.
    // Another type or a null string gives "<not text>", which a comparison cannot confuse with an
    // empty answer.
    static std::u16string Text(VARIANT v)
    {
        std::u16string out = v.vt == VT_BSTR && v.bstrVal ? std::u16string(v.bstrVal) : u"<not text>";
        VariantClear(&v);
        return out;
    }
    static VARIANT Bool(bool b)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so the C++ value cannot simply be assigned.
        v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        return v;
    }
    // Without a context the message belongs to every application; with one it belongs to that
    // application alone. It has no push attributes, so it never comes up as a pop-up or bubble.
    static std::string Message(const std::string& id, const std::string& context = "")
    {
        return "<message id='" + id + "' type='Info' priority='1'>" +
               (context.empty() ? "" : "<contexts><context id='" + context + "'/></contexts>") + "</message>";
    }
};

TEST_F(External, AnswersTheMessageQueriesOfThePages)
{
    Start(Message("m1") + Message("m2", "Calc") + Message("m3", "Write"));
    // Start initializes the system as "Write". m1 has no context and m3 names Write, so both are
    // listed, while m2 belongs to Calc.
    EXPECT_EQ(Text(Call(u"GetMessageIDList")), u"m1;m3");
    // The sequencer goes round: every message once, then from the start again.
    std::vector<std::u16string> ids;
    // Eight calls cover at least two full rounds of up to three messages, enough to see the order
    // repeat.
    for (int i = 0; i < 8; ++i)
        ids.push_back(Text(Call(u"getnextmessageid")));
    size_t period = 1;
    // The period is the distance to the first return of the first id: a, b, a, b gives 2. If it
    // never came back the period would be 8 and fail the upper bound below.
    while (period < ids.size() && ids[period] != ids[0])
        ++period;
    ASSERT_GE(period, 2u);
    ASSERT_LE(period, 3u);
    for (size_t i = period; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], ids[i - period]);
    // All application contexts, or only the current one.
    for (const auto& [all, count] : {std::pair{true, 3L}, std::pair{false, 2L}}) {
        // With true the document holds all three messages. With false m2 drops out for its Calc
        // context, which leaves two.
        VARIANT doc = Call(u"GetRCMessages", {Bool(all)});
        ASSERT_EQ(doc.vt, VT_DISPATCH);
        CComPtr<IXMLDOMDocument2> xml;
        // The query adds a reference of its own, so clearing the VARIANT at the end of the round
        // does not take the document away from xml.
        ASSERT_EQ(doc.pdispVal->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(&xml)), S_OK);
        EXPECT_EQ(long(MRVMCX::SelectAll(xml, u"/messages/message").size()), count);
        VariantClear(&doc);
    }
    // The resource centre is closed: no properties.
    VARIANT none = Call(u"GetRCProperties");
    EXPECT_EQ(none.vt, VT_NULL);
    // m2 was left out of the id list above, but asking for it by its id still gives an object.
    VARIANT node = Call(u"GetMessage", {[] {
                            VARIANT v;
                            VariantInit(&v);
                            v.vt = VT_BSTR;
                            v.bstrVal = SysAllocString(u"m2");
                            return v;
                        }()});
    EXPECT_EQ(node.vt, VT_DISPATCH);
    VariantClear(&node);
    system->SetPolicyValue(u"communication_option", u"opt-out", 0);
    EXPECT_EQ(Text(Call(u"GetOptInOutStatus")), u"opt-out");
}

// Covers the window class without the system's own way of making it: first how the filters get
// into the URL, then the call into the page's script, then the layout.
TEST_F(External, TheMessageCentreFiltersAndPausesItsRotation)
{
    Start(Message("m1"));
    // A small page with its own setMsgRotation writes each call into the element "state", where
    // the test can read whether the window reached the script and with what value.
    WriteFile(profile.Path("pages/center.htm"),
              "<body><div id=state>on</div><script>function setMsgRotation(on) {"
              "document.getElementById('state').innerText = on ? 'on' : 'off'; }</script></body>");
    HWND host = HostWindow();
    ASSERT_NE(host, nullptr);
    WMCXCoreBase* store = system->GetMessageData()->GetCore();
    CMsgCtrWnd window(system->GetCoreMap(), 127, host, system, CRect(0, 0, 300, 200), u"Center",
                      store->GetUIService()->GetResourceModule());
    window.SetCategory(u"Update");
    window.SetMessageIdList(u"a;b");
    window.SetURLWithQuery(u"x.htm?k=1");
    WCHAR url[256] = {};
    window.Page()->GetURL(url, 256);
    // The id list takes precedence: the category Update is set as well but does not appear. The
    // URL already has a query, so the list is joined with &.
    EXPECT_EQ(std::u16string(url), u"x.htm?k=1&MsgIDList=a;b");
    // An empty string removes the list, after which the category comes into the URL. That URL has
    // no query yet, so it is joined with a question mark.
    window.SetMessageIdList(u"");
    window.SetMessageIdList(nullptr); // unchanged
    window.SetURLWithQuery(profile.Win("pages/center.htm").c_str());
    window.Page()->GetURL(url, 256);
    EXPECT_EQ(std::u16string(url), profile.Win("pages/center.htm") + u"?Category=Update");
    ASSERT_TRUE(window.Create());
    // The page loads through messages to this thread. Without the pump the document would not be
    // complete in the next line.
    TestPumpMessages();
    ASSERT_TRUE(window.IsDocumentComplete());
    // Looks the element up again on each call, so it sees the text as it is now. An element that
    // is not found reads as empty, which matches neither "on" nor "off".
    auto state = [&] {
        IHTMLElement* e = nullptr;
        std::u16string text;
        if (window.GetElementById(u"state", &e)) {
            BSTR b = nullptr;
            e->get_innerText(&b);
            text = b ? b : u"";
            SysFreeString(b);
            e->Release();
        }
        return text;
    };
    window.SetMsgRotation(false);
    EXPECT_EQ(state(), u"off");
    window.SetMsgRotation(true);
    EXPECT_EQ(state(), u"on");
    // Resizing the host's pane resizes the browser to the whole client area.
    window.SetWindowPos(nullptr, 0, 0, 320, 240, SWP_NOZORDER | SWP_NOMOVE);
    // One rectangle is in client coordinates and the other in screen coordinates, so only widths
    // and heights can be compared.
    CRect client, control;
    window.GetClientRect(&client);
    window.HtmlControl().GetWindowRect(&control);
    EXPECT_EQ(control.Width(), client.Width());
    EXPECT_EQ(control.Height(), client.Height());
    // The child is closed before its host, as destroying the parent would take the child's window
    // with it while the object is still on the stack.
    window.DestroyWindow();
    DestroyWindow(host);
}

TEST_F(External, TheSystemMakesTheMessageCentreInItsHost)
{
    Start(Message("m1") + Message("m2"));
    // The page's rotation has to run on the test clock, so the clock is switched on before the
    // window is made.
    UserTestClockEnableForTesting(TRUE);
    HWND host = HostWindow();
    HWND center = system->CreateMessageCenterWindow(RECT{0, 0, 300, 200}, host);
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(GetParent(center), host);
    TestPumpMessages();
    ASSERT_NE(system->MessageCenterWindow(), nullptr);
    WCHAR url[512] = {};
    system->MessageCenterWindow()->Page()->GetURL(url, 512);
    // Only the end of the path is compared, because the part before it depends on where the files
    // lie.
    EXPECT_NE(std::u16string(url).find(u"MCXUI\\MsgCenter.htm"), std::u16string::npos);
    EXPECT_TRUE(system->MessageCenterWindow()->IsDocumentComplete());
    // The page shows the messages in turn, and holds still while rotation is off.
    auto shown = [&] {
        IHTMLElement* e = nullptr;
        std::u16string text;
        if (system->MessageCenterWindow()->GetElementById(u"msg", &e)) {
            BSTR b = nullptr;
            e->get_innerText(&b);
            text = b ? b : u"";
            SysFreeString(b);
            e->Release();
        }
        return text;
    };
    const std::u16string first = shown();
    EXPECT_FALSE(first.empty());
    // Eight seconds are enough for the page to go on to the other of the two messages. The pump
    // then lets the timer take effect.
    UserTestClockAdvanceForTesting(8000);
    TestPumpMessages();
    const std::u16string second = shown();
    EXPECT_NE(second, first);
    system->MessageCenterWindow()->SetMsgRotation(false);
    UserTestClockAdvanceForTesting(16000);
    TestPumpMessages();
    EXPECT_EQ(shown(), second);
    UserTestClockEnableForTesting(FALSE);
    system->CloseMessageCenterWindow();
    // Closing both destroys the window and clears the system's pointer. The handle saved in center
    // is what still allows the first of these to be checked.
    EXPECT_EQ(system->MessageCenterWindow(), nullptr);
    EXPECT_FALSE(IsWindow(center));
    DestroyWindow(host);
}

} // namespace

namespace {

using Dialogs = External;

// Walks from a.htm to b.htm, back, and forward again, then leaves through a command link. Each
// completed page sets off the next step, so the whole walk takes place inside one DoModal.
TEST_F(Dialogs, TheInPageBrowserShowsHistorySecurityAndClosesOnACommand)
{
    Start("");
    WriteFile(profile.Path("pages/a.htm"), "<title>A</title><body><a id=next href='b.htm'>next</a></body>");
    // A link with the mcxcmd scheme is a command and loads no page. Continue closes the browser
    // with IDOK.
    WriteFile(profile.Path("pages/b.htm"), "<title>B</title><body><a id=done href='mcxcmd://Continue'>done</a></body>");
    WMCXCoreBase* store = system->GetMessageData()->GetCore();
    struct Probe : CMCXHTMLBrowser {
        using CMCXHTMLBrowser::CMCXHTMLBrowser;
        void OnDocumentComplete(IDispatch* browser, VARIANT* url) override
        {
            // The buttons are read straight after this call, so the base class has to bring them
            // up to date first.
            CMCXHTMLBrowser::OnDocumentComplete(browser, url);
            ++pages;
            states.push_back({ToolBar().IsButtonEnabled(1073), ToolBar().IsButtonEnabled(1074)});
            if (pages == 1) {
                GetClientRect(&client);
                HtmlControl().GetWindowRect(&control);
                UserSaveWindowPng(m_hWnd, png.c_str());
                Click(u"next");
            } else if (pages == 2) {
                SendMessage(WM_COMMAND, MAKEWPARAM(1073, BN_CLICKED), 0); // Back
            } else if (pages == 3) {
                SendMessage(WM_COMMAND, MAKEWPARAM(1074, BN_CLICKED), 0); // Forward
            } else if (pages == 4) {
                lockBefore = LockIcon().IsWindowVisible() != FALSE;
                // The icon is hidden at first, 6 shows it and 1 hides it again. The order matters:
                // the last check means something only after the icon has been visible.
                OnSetSecureLockIcon(6);
                lockSecure = LockIcon().IsWindowVisible() != FALSE;
                OnSetSecureLockIcon(1);
                lockMixed = LockIcon().IsWindowVisible() != FALSE;
                tip = ToolTipText(1073);
                Click(u"done");
            }
        }
        // An id that is not on the page is ignored. The walk then stops, and the page count and
        // the dialog result show it.
        void Click(const char16_t* id)
        {
            IHTMLElement* e = nullptr;
            if (GetElementById(id, &e)) {
                e->click();
                e->Release();
            }
        }
        int pages = 0;
        std::vector<std::pair<bool, bool>> states;
        CRect client, control;
        // Each flag starts with the opposite of what the test expects, so a walk that ends before
        // the fourth page cannot pass.
        bool lockBefore = true, lockSecure = false, lockMixed = true;
        std::u16string tip;
        std::string png;
    } browser(system->GetCoreMap(), store, nullptr, profile.Win("pages/a.htm").c_str(),
              store->GetUIService()->GetResourceModule(), nullptr);
    browser.png = profile.Path("browser.png").string();
    EXPECT_EQ(browser.DoModal(), IDOK);
    EXPECT_EQ(browser.GetPageResult(), 0);
    EXPECT_EQ(browser.pages, 4);
    // A 600 x 400 page above the toolbar strip; the window 18 and 28 pixels larger than its client area.
    EXPECT_EQ(browser.control.Width(), browser.client.Width());
    // The toolbar strip takes 27 pixels: a client height of 428 leaves 401 for the page.
    EXPECT_EQ(browser.control.Height(), browser.client.Height() - 27);
    EXPECT_EQ(browser.client.Width(), 618);
    EXPECT_EQ(browser.client.Height(), 428);
    // Each pair is Back and Forward. The first page has neither, b.htm has Back, the return to
    // a.htm leaves only Forward, and going forward gives Back again.
    const std::vector<std::pair<bool, bool>> expected{{false, false}, {true, false}, {false, true}, {true, false}};
    EXPECT_EQ(browser.states, expected);
    EXPECT_FALSE(browser.lockBefore);
    EXPECT_TRUE(browser.lockSecure);
    EXPECT_FALSE(browser.lockMixed);
    EXPECT_EQ(browser.tip, u"Back");
    EXPECT_TRUE(fs::exists(browser.png));
}

TEST_F(Dialogs, TheResourceCentreOpensWhenForcedOrDueAndMovesWithItsPage)
{
    Start(Popup("p1", "launch", 1));
    // The resource centre's files in the workflow.
    WriteFile(profile.Path(kCache + "Workflow/pages/rc.htm"),
              "<body><script>function Move() { window.external.StartRCMoveWindow(); }</script>x</body>");
    WriteFile(profile.Path(kCache + "Workflow/pages/rc.txt"), "");
    // Replaces the listing from SetUp, so pushmsg is no longer in it. The pop-up does not need
    // that page here, because the recorder answers that the host shows it.
    WriteFile(profile.Path(kCache + "Workflow/WorkflowMessages.xml"),
              "<wm:workflowmessages xmlns:wm='" + U8(MRVMCX::kWorkflowNamespace) +
                  "'><downloads><download name='rc_container' localpath='pages/rc.htm'/>"
                  "<download name='rc_configure' localpath='pages/rc.txt'/></downloads></wm:workflowmessages>");
    // The first system started with the old listing. A second one is started after the files have
    // changed, so that it begins with the new one.
    system->Release(0);
    system = nullptr;
    Start(Popup("p1", "launch", 1));
    // A pop-up was shown: not forced, nothing opens.
    system->ShowPushAndBubble(kTriggerLaunch, kPushPopupOnly);
    EXPECT_EQ(system->InvokeResourceCenter(u"", false, nullptr), 0);
    // Emptied so that a line for dialog 137 can come only from the forced call that follows.
    HeadlessLogTakeForTesting();
    // Forced it opens (headless, nobody answers it: it is cancelled once its page has loaded).
    EXPECT_EQ(system->InvokeResourceCenter(u"", true, nullptr), -1);
    bool shown = false;
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        shown |= line.find(u"HTML dialog #137") != std::u16string::npos;
    EXPECT_TRUE(shown);
    // The window itself: 770 x 650 by default, dragged by its page.
    WMCXCoreBase* store = system->GetMessageData()->GetCore();
    // Plays a whole drag inside the dialog's loop and records the window's position before and
    // after it, since the window is gone once DoModal returns.
    struct Probe : CResourceCenterWnd {
        using CResourceCenterWnd::CResourceCenterWnd;
        void OnDocumentComplete(IDispatch* browser, VARIANT* url) override
        {
            CResourceCenterWnd::OnDocumentComplete(browser, url);
            GetClientRect(&client);
            GetWindowRect(&before);
            // The cursor is put where the button will go down, before StartMove begins the drag.
            // The window then moves by exactly the way of the pointer: 60 - 10 = 50 across and 30
            // - 10 = 20 down.
            SetCursorPos(before.left + 10, before.top + 10);
            StartMove();
            dragging = IsDragging();
            TestInputMouse(WM_LBUTTONDOWN, POINT{before.left + 10, before.top + 10});
            TestInputMouse(WM_MOUSEMOVE, POINT{before.left + 60, before.top + 30});
            // The input is only queued until it is pumped, so the new position can be read only
            // after this.
            TestPumpMessages();
            GetWindowRect(&after);
            TestInputMouse(WM_LBUTTONUP, POINT{before.left + 60, before.top + 30});
            TestPumpMessages();
            stillDragging = IsDragging();
            EndDialog(IDRETRY);
        }
        CRect client, before, after;
        // Both start with the value that fails, so the checks hold only if the handler has run.
        bool dragging = false, stillDragging = true;
    } window(system->GetCoreMap(), nullptr, system, 0, 0, store->GetUIService()->GetResourceModule());
    window.SetPageURL(profile.Win(kCache + "Workflow/pages/rc.htm").c_str());
    EXPECT_EQ(window.DoModal(), IDRETRY);
    EXPECT_EQ(window.client.Width(), 770);
    EXPECT_EQ(window.client.Height(), 650);
    EXPECT_TRUE(window.dragging);
    EXPECT_EQ(window.after.left - window.before.left, 50);
    EXPECT_EQ(window.after.top - window.before.top, 20);
    EXPECT_FALSE(window.stillDragging);
}

} // namespace

namespace {

TEST_F(Dialogs, CheckForUpdatesClosesOnTheFirstTickAfterTheRetrieval)
{
    Start("");
    WMCXCoreBase* store = system->GetMessageData()->GetCore();
    // Start may have set off a retrieval that is still running. It has to be over before the
    // dialog opens, as the test expects the very first tick to close it. The wait is in real time,
    // about three seconds at most.
    for (int i = 0; i < 300 && system->GetMessageData()->IsExchangeRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(system->GetMessageData()->IsExchangeRunning());
    UserTestClockEnableForTesting(TRUE);
    CCheckForUpdatesDlg dialog(system->GetCoreMap(), 138, nullptr, system, store->GetUIService()->GetResourceModule());
    // Written by this thread and read by the clock thread, hence atomic.
    std::atomic<bool> done{false};
    // The dialog's loop (this thread) waits for the clock; each move is taken once it waits again.
    const DWORD self = GetCurrentThreadId();
    // DoModal keeps this thread busy, so a second one has to move the clock. After 900 ms the
    // dialog must still be open, and the next 100 ms make up the full second of its first tick.
    std::thread clock([&] {
        EXPECT_TRUE(UserWaitIdleForTesting(self));
        UserTestClockAdvanceForTesting(900);
        EXPECT_TRUE(UserWaitIdleForTesting(self));
        // The wait before this line makes sure the dialog has dealt with the 900 ms. Without it
        // the check could come too early to notice a wrong close.
        EXPECT_FALSE(done.load()) << "closed before its first tick";
        UserTestClockAdvanceForTesting(100);
    });
    // EXPECT and not ASSERT: leaving the test here would destroy the thread object before join,
    // and that ends the process.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    done = true;
    clock.join();
    // Esc (here: the user's answer) cancels it at any time.
    HeadlessScriptSetForTesting({{u"#138", IDCANCEL, {}}});
    // The test clock is on but no longer moves, so no tick can close this dialog with IDOK first.
    // Only the scripted answer is left.
    CCheckForUpdatesDlg cancelled(system->GetCoreMap(), 138, nullptr, system, store->GetUIService()->GetResourceModule());
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

// The probe never ends the dialog itself, so IDOK can come only from the click on the page's link.
TEST_F(Dialogs, TheNoUpdatesPageClosesWithItsLink)
{
    Start("");
    WMCXCoreBase* store = system->GetMessageData()->GetCore();
    struct Probe : CNoUpdatesDlg {
        using CNoUpdatesDlg::CNoUpdatesDlg;
        void OnDocumentComplete(IDispatch* browser, VARIANT* url) override
        {
            CNoUpdatesDlg::OnDocumentComplete(browser, url);
            GetClientRect(&client);
            IHTMLElement* link = nullptr;
            IHTMLDocument3* doc = nullptr;
            if (GetDocument(&doc)) {
                IHTMLElementCollection* links = nullptr;
                BSTR tag = SysAllocString(u"a");
                doc->getElementsByTagName(tag, &links);
                SysFreeString(tag);
                VARIANT index, none;
                VariantInit(&index);
                VariantInit(&none);
                index.vt = VT_I4;
                IDispatch* first = nullptr;
                if (links && SUCCEEDED(links->item(index, none, &first)) && first) {
                    // The collection hands out a plain IDispatch. The element interface is asked
                    // for separately, and its reference outlives the one released next.
                    first->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&link));
                    first->Release();
                }
                if (links)
                    links->Release();
                doc->Release();
            }
            // The click comes last, after collection and document have been released, because it
            // closes the dialog.
            if (link) {
                link->click();
                link->Release();
            }
        }
        CRect client;
    } dialog(system->GetCoreMap(), 138, nullptr, system, store->GetUIService()->GetResourceModule());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.client.Width(), 485);
    EXPECT_EQ(dialog.client.Height(), 165);
}

// Runs the same probe on a local file and on an http URL and compares the state of the browser
// while the page is on its way.
TEST_F(Dialogs, OnlyNetworkPagesShowTheWaitCursorAndDisableTheBrowser)
{
    Start("");
    WMCXCoreBase* store = system->GetMessageData()->GetCore();
    WriteFile(profile.Path("pages/local.htm"), "<p>local</p>");
    struct Probe : WDIMsgUXDlg {
        Probe(WMCXCoreMap* map, CMessagingSystem* system, HINSTANCE module, const std::u16string& url)
            : WDIMsgUXDlg(map, 138, nullptr, system, module)
        {
            // The base class is used directly here, so the probe supplies the page and the
            // control's rectangle that it works with. Both must be set before DoModal.
            m_page = new CMCXPage(map, this, nullptr);
            m_page->SetURL(url.c_str());
            m_controlRect = CRect(0, 0, 100, 100);
        }
        ~Probe() override
        {
            // The window goes before the page it shows. The pointer is then cleared, so that
            // nothing later finds a released page.
            if (m_hWnd)
                DestroyWindow();
            m_page->Release();
            m_page = nullptr;
        }
        // This event comes before the document is complete, the one moment when the wait cursor
        // and the disabled browser can be seen. By the time DoModal returns both have been undone.
        void OnNavigateComplete2(IDispatch* browser, VARIANT* url) override
        {
            WDIMsgUXDlg::OnNavigateComplete2(browser, url);
            waitCursor = HtmlControl().HasWaitCursor();
            browserEnabled = ::IsWindowEnabled(HtmlControl().m_wndBrowser.m_hWnd) != FALSE;
        }
        void OnDocumentComplete(IDispatch* browser, VARIANT* url) override
        {
            WDIMsgUXDlg::OnDocumentComplete(browser, url);
            EndDialog(IDRETRY);
        }
        bool waitCursor = false, browserEnabled = false;
    };
    Probe local(system->GetCoreMap(), system, store->GetUIService()->GetResourceModule(), profile.Win("pages/local.htm"));
    EXPECT_EQ(local.DoModal(), IDRETRY);
    EXPECT_FALSE(local.waitCursor);
    EXPECT_TRUE(local.browserEnabled);
    Probe web(system->GetCoreMap(), system, store->GetUIService()->GetResourceModule(), u"http://127.0.0.1:1/page.htm");
    // IDRETRY shows that the network page reached OnDocumentComplete as well, which is also where
    // its waiting state ends.
    EXPECT_EQ(web.DoModal(), IDRETRY);
    EXPECT_TRUE(web.waitCursor);
    EXPECT_FALSE(web.browserEnabled);
    // After the document completed the cursor is gone and the browser enabled again.
    EXPECT_FALSE(web.HtmlControl().HasWaitCursor());
}

} // namespace
