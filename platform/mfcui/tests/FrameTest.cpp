/*
 * Drives a headless single-document application from File New to closing its main frame, checking
 * window order, titles, menu state, command routing, status text and save prompts. The fixture
 * registers one template with the application; OnFileNew then builds document, frame and view,
 * which the helpers reach through the template and m_pMainWnd. Frame, view and document append to
 * one shared Trace() list, so its order is the order of events. Prompts are answered from a script
 * that must be installed before the call that raises them, and queued messages are handled only
 * when Pump runs.
 */
#include "platform/mfcui/FrameWnd.h"

#include "platform/mfc/File.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/SingleDocTemplate.h"
#include "platform/mfcui/tests/FrameTestSupport.h"
#include "platform/user/Menu.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace frametest;

namespace {

class CTraceFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTraceFrame)
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        // Logged before the base handler runs, because an MFC frame creates its view inside
        // OnCreate; logging afterwards would put the view's entry first.
        Trace().push_back("frame WM_CREATE");
        return CFrameWnd::OnCreate(lpcs);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTraceFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTraceFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

class CSdiApp : public CWinApp {
public:
    CSdiApp() : CWinApp(u"QvSdiTest") {}
};

class SdiFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        Trace().clear();
        HeadlessScriptSetForTesting({});
        // Taking the log throws away reports left by an earlier test, so a later check for a
        // reported failure sees only this test's.
        HeadlessLogTakeForTesting();
        // As in MFC, the application takes over the template once it is added, so TearDown does
        // not delete it.
        tmpl = new CSingleDocTemplate(200, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CTraceFrame), RUNTIME_CLASS(CNoteView));
        app.AddDocTemplate(tmpl);
    }
    void TearDown() override
    {
        // Closes the documents without a save prompt. That may already destroy the main frame,
        // hence the null check that follows.
        app.CloseAllDocuments(TRUE);
        if (app.m_pMainWnd != nullptr)
            app.m_pMainWnd->DestroyWindow();
        // Destroying the main frame posts WM_QUIT, which must not stay in the queue for the next
        // test.
        Pump();
        HeadlessScriptSetForTesting({});
    }
    // Goes through the File New command as a user would. The command returns nothing, so the
    // document is fetched from the template's list.
    CNoteDoc* NewDocument()
    {
        app.OnFileNew();
        POSITION pos = tmpl->GetFirstDocPosition();
        return static_cast<CNoteDoc*>(tmpl->GetNextDoc(pos));
    }
    // Gives null once the main window is gone. ActiveView dereferences the result, so it needs a
    // live frame.
    CFrameWnd* MainFrame() { return static_cast<CFrameWnd*>(app.m_pMainWnd); }
    CNoteView* ActiveView() { return static_cast<CNoteView*>(MainFrame()->GetActiveView()); }
    std::string Path(const char* name) { return dir.file(name); }
    static CString Wide(const std::string& s) { return CString(s.c_str()); }

    // Declared before app, so the directory exists before the application is constructed and is
    // removed only after it is destroyed.
    TempConfigDir dir;
    CSdiApp app;
    CSingleDocTemplate* tmpl = nullptr;
};

} // namespace

TEST_F(SdiFrame, NewDocumentCreatesFrameThenViewAndShowsTheFirstUpdate)
{
    CNoteDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"frame WM_CREATE", "view WM_CREATE", "view initial update"}));
    CFrameWnd* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CTraceFrame)));
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    EXPECT_EQ(ActiveView()->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(::GetFocus(), ActiveView()->m_hWnd);
    EXPECT_NE(::GetMenu(frame->m_hWnd), nullptr);
    EXPECT_EQ(::GetMenu(frame->m_hWnd), frame->m_hMenuDefault);
    EXPECT_NE(frame->m_hAccelTable, nullptr);

    // The view fills the client area, now and after the frame is resized.
    auto viewRect = [&] {
        CRect client, view;
        frame->GetClientRect(&client);
        // GetWindowRect answers in screen coordinates. Both corners are converted to the frame's
        // client coordinates, reading left/top and right/bottom of the rectangle as two POINTs, so
        // that the two rectangles can be compared directly.
        ActiveView()->GetWindowRect(&view);
        ::ScreenToClient(frame->m_hWnd, reinterpret_cast<POINT*>(&view.left));
        ::ScreenToClient(frame->m_hWnd, reinterpret_cast<POINT*>(&view.right));
        return std::make_pair(client, view);
    };
    auto [client, view] = viewRect();
    EXPECT_EQ(view, client);
    frame->MoveWindow(0, 0, 500, 400);
    std::tie(client, view) = viewRect();
    EXPECT_EQ(view, client);
    // The window is 500 wide, so a narrower client area shows that the borders were left out of
    // what the view fills.
    EXPECT_LT(client.Width(), 500);
}

TEST_F(SdiFrame, TitleFollowsTheDocumentName)
{
    CNoteDoc* doc = NewDocument();
    HWND frame = MainFrame()->m_hWnd;
    // The application part of the title is not the name given to CWinApp, which is "QvSdiTest".
    EXPECT_EQ(TitleOf(frame), "Note - QvSdi");
    doc->SetModifiedFlag();
    EXPECT_EQ(TitleOf(frame), "Note - QvSdi") << "the modified flag does not show in the title";
    doc->SetPathName(Wide(Path("letter.qvn")), FALSE);
    EXPECT_EQ(TitleOf(frame), "letter.qvn - QvSdi");

    // A delayed title update waits for idle time.
    MainFrame()->m_strTitle = u"Renamed";
    MainFrame()->DelayUpdateFrameTitle();
    EXPECT_EQ(TitleOf(frame), "letter.qvn - QvSdi");
    // No message loop runs here, so the idle pass that carries out the delayed update is called by
    // hand.
    app.OnIdle(0);
    EXPECT_EQ(TitleOf(frame), "letter.qvn - Renamed");
}

TEST_F(SdiFrame, MenuItemsTakeTheirStateFromTheCommandRoute)
{
    CNoteDoc* doc = NewDocument();
    CFrameWnd* frame = MainFrame();
    HMENU file = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
    ActiveView()->m_bold = TRUE;
    doc->m_canPaste = FALSE;
    // The low word is the submenu's position and the high word says it is not the system menu.
    // Handling this message makes the frame ask the command route for the state of each item.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, FALSE));

    struct Case {
        UINT id;
        UINT state;
        const char* why;
    } cases[] = {
        {0xE100, MF_ENABLED, "the application handles File New"},
        {3001, MF_CHECKED, "the view's update handler checks it"},
        {3002, MF_GRAYED, "the document's update handler disables it"},
        {3003, MF_GRAYED, "no handler anywhere"},
    };
    // MF_ENABLED is zero, so that case requires both the grayed and the checked bit to be clear.
    for (const Case& c : cases)
        EXPECT_EQ(::GetMenuState(file, c.id, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED), c.state) << c.why;
    WCHAR text[32];
    ::GetMenuStringW(file, 3004, text, 32, MF_BYCOMMAND);
    EXPECT_EQ(std::u16string(text), u"Label 2");

    doc->m_canPaste = TRUE;
    ActiveView()->m_bold = FALSE;
    // Changing the fields does not touch the menu; the items are brought up to date when the popup
    // is announced again.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, FALSE));
    EXPECT_EQ(::GetMenuState(file, 3002, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(::GetMenuState(file, 3001, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_TRUE(Trace().back() == "view initial update") << "updating ran no command";
}

TEST_F(SdiFrame, AcceleratorsAndCommandsReachTheView)
{
    NewDocument();
    // Handles what creating the windows left in the queue, so the trace cleared next holds only
    // the accelerator's effect.
    Pump(&app);
    Trace().clear();
    TestInputKey(VK_CONTROL, TRUE);
    TestInputKeyPress('B');
    TestInputKey(VK_CONTROL, FALSE);
    // The application must be passed here: its PreTranslateMessage turns Ctrl+B into the command,
    // and without it the keys would go straight to the window.
    Pump(&app);
    EXPECT_EQ(Trace(), std::vector<std::string>{"view"});
    EXPECT_TRUE(ActiveView()->m_bold);
    // The view has no handler for 3010, so the command travels on to the document.
    MainFrame()->SendMessage(WM_COMMAND, 3010);
    EXPECT_EQ(Trace().back(), "document");
    TestInputResetForTesting();
}

TEST_F(SdiFrame, StatusTextIsTheFirstLineOfTheCommandString)
{
    NewDocument();
    CFrameWnd* frame = MainFrame();
    CString message;
    frame->GetMessageString(3001, message);
    EXPECT_EQ(message, CString(u"Make the selection bold"));
    // A plain child window is enough as a status bar, because the frame finds it by its ID, which
    // CreateWindowExW takes in the menu argument.
    HWND bar = ::CreateWindowExW(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame->m_hWnd,
                                 reinterpret_cast<HMENU>(UINT_PTR(AFX_IDW_STATUS_BAR)), nullptr, nullptr);
    frame->SetMessageText(3001);
    EXPECT_EQ(TitleOf(bar), "Make the selection bold");
    // The message returns the ID shown before, here the 3001 set above.
    EXPECT_EQ(frame->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(u"Ready")), 3001);
    EXPECT_EQ(TitleOf(bar), "Ready");
}

TEST_F(SdiFrame, ClosingTheMainFrameAsksToSaveChanges)
{
    struct Case {
        int answer;
        bool closed;
        bool saved;
    } cases[] = {{IDCANCEL, false, false}, {IDNO, true, false}, {IDYES, true, true}};
    for (const Case& c : cases) {
        // The answer is part of the name, so a file saved in one round cannot satisfy the
        // existence check of another.
        std::string path = Path(("note" + std::to_string(c.answer) + ".qvn").c_str());
        CNoteDoc* doc = NewDocument();
        ASSERT_NE(doc, nullptr);
        doc->m_text = u"changed";
        doc->SetModifiedFlag();
        // The second reply is used only after Yes: the document has no path yet, so saving asks
        // for one, and control 1152 receives it.
        HeadlessScriptSetForTesting(
            {{u"Save changes to Note?", c.answer, {}}, {u"Save As", IDOK, {{1152, std::u16string(Wide(path))}}}});
        // The handle is kept because MainFrame() returns null once the frame has closed.
        HWND frame = MainFrame()->m_hWnd;
        MainFrame()->SendMessage(WM_CLOSE);
        EXPECT_EQ(!::IsWindow(frame), c.closed) << c.answer;
        EXPECT_EQ(std::filesystem::exists(path), c.saved) << c.answer;
        EXPECT_EQ(Pump(), c.closed) << "the main frame gone posts WM_QUIT";
        EXPECT_EQ(app.m_pMainWnd == nullptr, c.closed);
        EXPECT_EQ(tmpl->GetFirstDocPosition() == nullptr, c.closed) << "the document goes with its frame";
        if (!c.closed) {
            // After Cancel the frame is still open. With the flag cleared it closes without
            // asking, and the next round starts with no document.
            doc->SetModifiedFlag(FALSE);
            MainFrame()->SendMessage(WM_CLOSE);
            EXPECT_FALSE(::IsWindow(frame));
            EXPECT_TRUE(Pump());
        }
    }
}

TEST_F(SdiFrame, FailedOpenLeavesNoFrameAndAFailedReopenKeepsTheDocument)
{
    EXPECT_EQ(app.OpenDocumentFile(Wide(Path("missing.qvn"))), nullptr);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(tmpl->GetFirstDocPosition(), nullptr);
    EXPECT_EQ(::FindWindowExW(nullptr, nullptr, nullptr, u"QvSdi"), nullptr);
    EXPECT_FALSE(HeadlessLogTakeForTesting().empty()) << "the failure was reported";

    // An open document is reused for the next file, and kept when that file fails.
    CNoteDoc* doc = NewDocument();
    doc->m_text = u"kept";
    CFrameWnd* frame = MainFrame();
    EXPECT_EQ(app.OpenDocumentFile(Wide(Path("missing.qvn"))), nullptr);
    EXPECT_EQ(MainFrame(), frame);
    // CNoteDoc::DeleteContents empties the text, so its survival shows that the open failed before
    // the old contents were dropped.
    EXPECT_EQ(doc->m_text, CString(u"kept"));

    {
        // The archive is destroyed before the file, so its buffer is written out before the file
        // closes, and both are finished before the open below. The data is the single string that
        // CNoteDoc::Serialize reads.
        CFile file(Wide(Path("saved.qvn")), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << CString(u"from disk");
    }
    doc->SetModifiedFlag();
    HeadlessScriptSetForTesting({{u"Save changes", IDNO, {}}});
    // The same document object comes back, now with the text from disk; answering No gave up the
    // old text.
    EXPECT_EQ(app.OpenDocumentFile(Wide(Path("saved.qvn"))), doc);
    EXPECT_EQ(MainFrame(), frame);
    EXPECT_EQ(doc->m_text, CString(u"from disk"));
    EXPECT_EQ(TitleOf(frame->m_hWnd), "saved.qvn - QvSdi");
}
