#include "platform/mfcui/MdiChildWnd.h"

#include "platform/mfc/File.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/mfcui/StatusBar.h"
#include "platform/mfcui/tests/FrameTestSupport.h"
#include "platform/user/Mdi.h"
#include "platform/user/Menu.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace frametest;

namespace {

std::string NameOf(CWnd* pWnd)
{
    if (pWnd == nullptr)
        return "-";
    CString text;
    pWnd->GetWindowText(text);
    return Utf8(text);
}

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override
    {
        Trace().push_back(NameOf(this) + (bActivate ? " on" : " off") + " " + NameOf(pDeactivateWnd) + ">" +
                          NameOf(pActivateWnd));
        CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    }
    void OnChild() { Trace().push_back("child frame"); }
    void OnShared() { Trace().push_back("child frame shared"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
    ON_WM_MDIACTIVATE()
    ON_COMMAND(3012, &CChildFrame::OnChild)
    ON_COMMAND(3016, &CChildFrame::OnShared)
END_MESSAGE_MAP()

class CMainFrame : public CMDIFrameWnd {
public:
    void OnMain() { Trace().push_back("main frame"); }
    void OnShared() { Trace().push_back("main frame shared"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_COMMAND(3013, &CMainFrame::OnMain)
    ON_COMMAND(3015, &CMainFrame::OnShared)
    ON_COMMAND(3016, &CMainFrame::OnShared)
END_MESSAGE_MAP()

class CTraceTemplate : public CMultiDocTemplate {
public:
    CTraceTemplate()
        : CMultiDocTemplate(301, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CNoteView))
    {
    }
    void OnTemplate() { Trace().push_back("template"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTraceTemplate, CMultiDocTemplate)
    ON_COMMAND(3011, &CTraceTemplate::OnTemplate)
END_MESSAGE_MAP()

class CMdiApp : public CWinApp {
public:
    CMdiApp() : CWinApp(u"QvMdiTest") {}
    void OnApp() { Trace().push_back("application"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMdiApp, CWinApp)
    ON_COMMAND(3014, &CMdiApp::OnApp)
    ON_COMMAND(3015, &CMdiApp::OnApp)
END_MESSAGE_MAP()

class MdiFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        Trace().clear();
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        tmpl = new CTraceTemplate;
        app.AddDocTemplate(tmpl);
        main = new CMainFrame;
        ASSERT_TRUE(main->LoadFrame(300));
        app.m_pMainWnd = main;
        main->ShowWindow(SW_SHOW);
        main->UpdateWindow();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        app.CloseAllDocuments(TRUE);
        if (app.m_pMainWnd != nullptr)
            app.m_pMainWnd->DestroyWindow();
        Pump();
    }
    CNoteDoc* NewDocument()
    {
        size_t before = Documents().size();
        app.OnFileNew();
        auto docs = Documents();
        return docs.size() > before ? docs.back() : nullptr;
    }
    std::vector<CNoteDoc*> Documents()
    {
        std::vector<CNoteDoc*> docs;
        for (POSITION pos = tmpl->GetFirstDocPosition(); pos != nullptr;)
            docs.push_back(static_cast<CNoteDoc*>(tmpl->GetNextDoc(pos)));
        return docs;
    }
    static CFrameWnd* FrameOf(CDocument* doc, int n = 0)
    {
        POSITION pos = doc->GetFirstViewPosition();
        CView* view = nullptr;
        for (int i = 0; i <= n; ++i)
            view = doc->GetNextView(pos);
        return view->GetParentFrame();
    }
    int ChildCount()
    {
        int n = 0;
        for (HWND h = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
            ++n;
        return n;
    }

    TempConfigDir dir;
    CMdiApp app;
    CTraceTemplate* tmpl = nullptr;
    CMainFrame* main = nullptr;
};

} // namespace

TEST_F(MdiFrame, NewDocumentsOpenInNumberedChildFramesUnderTheClient)
{
    ASSERT_NE(main->m_hWndMDIClient, nullptr);
    EXPECT_EQ(::GetDlgCtrlID(main->m_hWndMDIClient), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(TitleOf(main->m_hWnd), "QvMdi");
    CNoteDoc* doc1 = NewDocument();
    CNoteDoc* doc2 = NewDocument();
    ASSERT_NE(doc2, nullptr);
    EXPECT_EQ(Utf8(doc1->GetTitle()), "Doc1");
    EXPECT_EQ(Utf8(doc2->GetTitle()), "Doc2");
    CFrameWnd* child2 = FrameOf(doc2);
    EXPECT_EQ(main->MDIGetActive(), child2);
    EXPECT_EQ(main->GetActiveFrame(), child2);
    EXPECT_EQ(::GetParent(child2->m_hWnd), main->m_hWndMDIClient);
    EXPECT_EQ(TitleOf(child2->m_hWnd), "Doc2");
    EXPECT_EQ(TitleOf(main->m_hWnd), "Doc2 - QvMdi");
    EXPECT_EQ(::GetMenu(main->m_hWnd), tmpl->m_hMenuShared) << "the active child's menu is shown";
    EXPECT_EQ(::GetFocus(), child2->GetActiveView()->m_hWnd);
    EXPECT_EQ(static_cast<CNoteView*>(child2->GetActiveView())->m_initialUpdates, 1);

    // The client fills the main frame, the view its child frame.
    CRect frameClient, client, childClient, view;
    main->GetClientRect(&frameClient);
    ::GetClientRect(main->m_hWndMDIClient, &client);
    ::GetWindowRect(main->m_hWndMDIClient, &view);
    EXPECT_EQ(view.Width(), frameClient.Width());
    child2->GetClientRect(&childClient);
    child2->GetActiveView()->GetWindowRect(&view);
    EXPECT_EQ(view.Size(), childClient.Size());
}

TEST_F(MdiFrame, CommandsGoToTheActiveChildThenTheApplicationThenTheMainFrame)
{
    NewDocument();
    struct Case {
        UINT id;
        const char* by;
    } cases[] = {
        {3001, "view"},        {3010, "document"},     {3011, "template"},           {3012, "child frame"},
        {3013, "main frame"},  {3014, "application"},  {3016, "child frame shared"},
        // The child's routing ends at the application, which therefore beats the main frame.
        {3015, "application"},
    };
    for (const Case& c : cases) {
        Trace().clear();
        EXPECT_NE(main->SendMessage(WM_COMMAND, c.id), 0) << c.id;
        EXPECT_EQ(Trace(), std::vector<std::string>{c.by}) << c.id;
    }
    Trace().clear();
    EXPECT_EQ(main->SendMessage(WM_COMMAND, 3999), 0);
    EXPECT_TRUE(Trace().empty());

    // The main frame's accelerators are the template's while a child is active.
    Pump(&app);
    Trace().clear();
    TestInputKey(VK_CONTROL, TRUE);
    TestInputKeyPress('B');
    TestInputKey(VK_CONTROL, FALSE);
    Pump(&app);
    EXPECT_EQ(Trace(), std::vector<std::string>{"view"});
    TestInputResetForTesting();
}

TEST_F(MdiFrame, ActivationNotifiesBothChildrenAndRetitlesTheMainFrame)
{
    CNoteDoc* doc1 = NewDocument();
    CNoteDoc* doc2 = NewDocument();
    CFrameWnd* child1 = FrameOf(doc1);
    CFrameWnd* child2 = FrameOf(doc2);
    Trace().clear();
    main->MDIActivate(child1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Doc2 off Doc2>Doc1", "Doc1 on Doc2>Doc1"}));
    EXPECT_EQ(main->MDIGetActive(), child1);
    EXPECT_EQ(TitleOf(main->m_hWnd), "Doc1 - QvMdi");
    EXPECT_EQ(main->GetActiveFrame()->GetActiveDocument(), doc1);
    main->MDINext();
    EXPECT_EQ(main->MDIGetActive(), child2);

    // Window commands update as a child is active; cascading is one of them.
    HMENU window = ::GetSubMenu(::GetMenu(main->m_hWnd), 1);
    main->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(window), 1);
    EXPECT_EQ(::GetMenuState(window, ID_WINDOW_CASCADE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    main->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);
    CRect r1, r2;
    child1->GetWindowRect(&r1);
    child2->GetWindowRect(&r2);
    EXPECT_NE(r1.TopLeft(), r2.TopLeft());
}

// A maximized document window puts its caption into the main frame's, as the system's MDI
// frames show it; switching, renaming and closing keep it current, and a restored window takes
// the frame back to the framework's own "document - program" form.
TEST_F(MdiFrame, AMaximizedChildShowsTheActiveDocumentInTheMainFramesTitle)
{
    CNoteDoc* doc1 = NewDocument();
    CNoteDoc* doc2 = NewDocument();
    auto* child1 = static_cast<CMDIChildWnd*>(FrameOf(doc1));
    auto* child2 = static_cast<CMDIChildWnd*>(FrameOf(doc2));
    main->MDIMaximize(child2);
    Pump();
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* title;
    };
    const Step steps[] = {
        {"maximized", [] {}, "QvMdi - [Doc2]"},
        {"other document", [&] { main->MDIActivate(child1); }, "QvMdi - [Doc1]"},
        {"renamed", [&] { doc1->SetTitle(u"letter.docx"); }, "QvMdi - [letter.docx]"},
        {"back", [&] { main->MDIActivate(child2); }, "QvMdi - [Doc2]"},
        {"closed", [&] { child2->SendMessage(WM_CLOSE); }, "QvMdi - [letter.docx]"},
        {"restored", [&] { main->MDIRestore(child1); }, "letter.docx - QvMdi"},
        {"last closed", [&] { child1->SendMessage(WM_CLOSE); }, "QvMdi"},
    };
    for (const Step& step : steps) {
        step.act();
        Pump();
        EXPECT_EQ(TitleOf(main->m_hWnd), step.title) << step.what;
    }
}

TEST_F(MdiFrame, SecondWindowOfADocumentIsNumberedAndClosesWithoutAsking)
{
    CNoteDoc* doc = NewDocument();
    doc->SetModifiedFlag();
    main->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    CFrameWnd* first = FrameOf(doc, 0);
    CFrameWnd* second = FrameOf(doc, 1);
    ASSERT_NE(first, second);
    EXPECT_EQ(TitleOf(first->m_hWnd), "Doc1:1");
    EXPECT_EQ(TitleOf(second->m_hWnd), "Doc1:2");
    EXPECT_EQ(TitleOf(main->m_hWnd), "Doc1 - QvMdi") << "the main frame names the document only";
    doc->SetTitle(u"Renamed");
    EXPECT_EQ(TitleOf(first->m_hWnd), "Renamed:1");

    HWND hSecond = second->m_hWnd;
    second->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(hSecond));
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty()) << "no prompt while another window shows the document";
    EXPECT_EQ(TitleOf(first->m_hWnd), "Renamed");
    EXPECT_EQ(main->MDIGetActive(), first);
}

TEST_F(MdiFrame, ClosingAChildAsksToSaveAndTheLastOneRestoresTheMainMenu)
{
    CNoteDoc* doc = NewDocument();
    doc->SetModifiedFlag();
    CFrameWnd* child = FrameOf(doc);
    HWND hChild = child->m_hWnd;
    HeadlessScriptSetForTesting({{u"Save changes to Doc1?", IDCANCEL, {}}});
    child->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(hChild)) << "Cancel keeps the window";
    EXPECT_EQ(Documents().size(), 1u);

    Trace().clear();
    HeadlessScriptSetForTesting({{u"Save changes to Doc1?", IDNO, {}}});
    child->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(hChild));
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(Trace(), std::vector<std::string>{"Doc1 off Doc1>-"});
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    EXPECT_EQ(::GetMenu(main->m_hWnd), main->m_hMenuDefault);
    EXPECT_EQ(TitleOf(main->m_hWnd), "QvMdi");
    EXPECT_FALSE(Pump()) << "a document window is not the main window";
}

TEST_F(MdiFrame, ClosingTheMainFrameSavesAllOrNothing)
{
    CNoteDoc* doc1 = NewDocument();
    CNoteDoc* doc2 = NewDocument();
    doc1->SetModifiedFlag();
    doc2->SetModifiedFlag();
    HWND hMain = main->m_hWnd;
    HeadlessScriptSetForTesting({{u"Save changes to Doc1?", IDNO, {}}, {u"Save changes to Doc2?", IDCANCEL, {}}});
    main->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(hMain));
    EXPECT_EQ(ChildCount(), 2) << "a cancel leaves every window open";

    HeadlessScriptSetForTesting({{u"Save changes to Doc1?", IDNO, {}}, {u"Save changes to Doc2?", IDNO, {}}});
    main->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(hMain));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(Documents().empty());
    EXPECT_TRUE(Pump()) << "the last frame ends the program";
}

TEST_F(MdiFrame, FailedOpenLeavesNoWindowOrDocument)
{
    EXPECT_EQ(app.OpenDocumentFile(CString(dir.file("missing.qvd").c_str())), nullptr);
    EXPECT_EQ(ChildCount(), 0);
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    EXPECT_FALSE(HeadlessLogTakeForTesting().empty());
}

TEST_F(MdiFrame, OpensTheCommandLineFileAndRunsUntilExit)
{
    std::string path = dir.file("start.qvd");
    {
        CFile file(CString(path.c_str()), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << CString(u"hello");
    }
    qvmfc::SetCommandLineArgs({std::u16string(CString(path.c_str()).GetString())});
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    qvmfc::SetCommandLineArgs({});
    ASSERT_TRUE(app.ProcessShellCommand(info));
    auto docs = Documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0]->m_text, CString(u"hello"));
    EXPECT_EQ(TitleOf(main->m_hWnd), "start.qvd - QvMdi");
    EXPECT_EQ(app.OpenDocumentFile(CString(path.c_str())), docs[0]) << "an open document is not opened twice";

    main->PostMessage(WM_COMMAND, ID_APP_EXIT);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(Documents().empty());
}

TEST_F(MdiFrame, NewWithSeveralTemplatesAsksWhichKind)
{
    auto* other = new CMultiDocTemplate(200, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CChildFrame),
                                        RUNTIME_CLASS(CNoteView));
    app.AddDocTemplate(other);
    app.OnFileNew();
    EXPECT_TRUE(Documents().empty()) << "nobody answered the New dialog";
    EXPECT_FALSE(HeadlessLogTakeForTesting().empty());
    HeadlessScriptSetForTesting({{u"New", IDOK, {{0, u"Note"}}}});
    app.OnFileNew();
    POSITION pos = other->GetFirstDocPosition();
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(Utf8(other->GetNextDoc(pos)->GetTitle()), "Note1");
    EXPECT_TRUE(Documents().empty());
}

TEST_F(MdiFrame, ViewMenuBarCommandsReachTheMainFrameThroughTheActiveChild)
{
    auto* bar = new CStatusBar;
    bar->m_bAutoDelete = TRUE; // goes with the main frame
    ASSERT_TRUE(bar->Create(main));
    main->RecalcLayout();
    NewDocument();
    ASSERT_NE(main->MDIGetActive(), nullptr);

    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, ID_VIEW_STATUS_BAR, u"&Status Bar");
    auto state = [&] {
        main->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
        return ::GetMenuState(menu, ID_VIEW_STATUS_BAR, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED);
    };
    // The child frame has no such bar and passes the command and its update on.
    EXPECT_EQ(state(), UINT(MF_CHECKED));
    EXPECT_NE(main->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR), 0);
    EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(state(), 0u);
    CRect frameClient, client;
    main->GetClientRect(&frameClient);
    ::GetWindowRect(main->m_hWndMDIClient, &client);
    EXPECT_EQ(client.Height(), frameClient.Height()) << "the client takes the bar's room";
    ::DestroyMenu(menu);
}
