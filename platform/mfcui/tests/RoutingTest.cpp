/*
 * Sends command messages to a frame window and checks which object along the route claims each ID:
 * view, document, template, frame or application. The command handlers append their names to one
 * shared list, so its content after a send is the route taken. The objects have to be linked
 * before anything is sent: the template to the application, the document made by the template, the
 * view attached to the document and set as the frame's active view. A second test answers the file
 * name prompt from a script and then lets it cancel.
 */
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by the command handlers, so it must be cleared before each send or names from the last
// case would remain.
std::vector<std::string> g_route;

class CRouteDoc : public CDocument {
    DECLARE_DYNCREATE(CRouteDoc)
public:
    // Stays FALSE here, so the update handler calls Enable(FALSE). The test checks that Enable was
    // called at all, not the resulting state.
    BOOL m_canPaste = FALSE;
    void OnDoc() { g_route.push_back("document"); }
    // The view's map has ID 2100 too and is asked first, so this name must not show up in the
    // route.
    void OnShared() { g_route.push_back("document shared"); }
    void OnUpdatePaste(CCmdUI* ui) { ui->Enable(m_canPaste); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteDoc, CDocument)
BEGIN_MESSAGE_MAP(CRouteDoc, CDocument)
    ON_COMMAND(2002, &CRouteDoc::OnDoc)
    ON_COMMAND(2100, &CRouteDoc::OnShared)
    ON_UPDATE_COMMAND_UI(2200, &CRouteDoc::OnUpdatePaste)
END_MESSAGE_MAP()

class CRouteTemplate : public CDocTemplate {
public:
    // No resource ID, frame class or view class: the test uses the template only to create the
    // document and builds the windows itself.
    CRouteTemplate() : CDocTemplate(0, RUNTIME_CLASS(CRouteDoc), nullptr, nullptr) {}
    CDocument* OpenDocumentFile(LPCTSTR, BOOL = TRUE) override { return CreateNewDocument(); }
    void OnTemplate() { g_route.push_back("template"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteTemplate, CDocTemplate)
    ON_COMMAND(2003, &CRouteTemplate::OnTemplate)
END_MESSAGE_MAP()

class CRouteView : public CView {
public:
    int m_updates = 0;
    void OnView() { g_route.push_back("view"); }
    void OnShared() { g_route.push_back("view shared"); }
    void OnUpdate(CView*, LPARAM, CObject*) override { ++m_updates; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteView, CView)
    ON_COMMAND(2001, &CRouteView::OnView)
    ON_COMMAND(2100, &CRouteView::OnShared)
END_MESSAGE_MAP()

class CRouteFrame : public CFrameWnd {
public:
    void OnFrame() { g_route.push_back("frame"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteFrame, CFrameWnd)
    ON_COMMAND(2004, &CRouteFrame::OnFrame)
END_MESSAGE_MAP()

class CRouteApp : public CWinApp {
public:
    CRouteApp() : CWinApp(u"QvRouteApp") {}
    void OnApp() { g_route.push_back("application"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteApp, CWinApp)
    ON_COMMAND(2005, &CRouteApp::OnApp)
END_MESSAGE_MAP()

} // namespace

TEST(CommandRouting, FrameToViewToDocumentToTemplateToApplication)
{
    TempConfigDir dir;
    CRouteApp app;
    auto* tmpl = new CRouteTemplate;
    app.AddDocTemplate(tmpl);
    auto* doc = static_cast<CRouteDoc*>(tmpl->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);

    CRouteFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    CRouteView view;
    ASSERT_TRUE(view.Create(nullptr, u"", WS_VISIBLE, CRect(0, 0, 400, 300), &frame, 0xE900));
    doc->AddView(&view);
    EXPECT_EQ(view.GetDocument(), doc);
    EXPECT_EQ(view.GetParentFrame(), &frame);
    frame.SetActiveView(&view);
    EXPECT_EQ(frame.GetActiveDocument(), doc);

    // handled is what SendMessage returns: 1 if a handler took the command, 0 if none did. A null
    // by means the route must stay empty, as for 2999.
    struct Case {
        UINT id;
        LRESULT handled;
        const char* by;
    } cases[] = {
        {2001, 1, "view"},     {2002, 1, "document"},    {2003, 1, "template"}, {2004, 1, "frame"},
        {2005, 1, "application"}, {2100, 1, "view shared"}, {2999, 0, nullptr},
    };
    for (const Case& c : cases) {
        g_route.clear();
        EXPECT_EQ(frame.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0), c.handled) << c.id;
        // Comparing with a one-element list also proves that routing stops at the first handler:
        // 2100 gives just "view shared", without "document shared".
        if (c.by) {
            EXPECT_EQ(g_route, std::vector<std::string>{c.by}) << c.id;
        } else {
            EXPECT_TRUE(g_route.empty());
        }
    }

    // Update handlers along the same route; items without one follow whether a handler exists.
    CCmdUI paste;
    paste.m_nID = 2200;
    paste.DoUpdate(&frame, TRUE);
    EXPECT_TRUE(paste.m_bEnableChanged);
    // 2005 has a command handler but no update handler. DoUpdate with TRUE then looks for the
    // command handler and calls Enable with the answer.
    CCmdUI appItem;
    appItem.m_nID = 2005;
    appItem.DoUpdate(&frame, TRUE);
    EXPECT_TRUE(appItem.m_bEnableChanged);
    EXPECT_TRUE(g_route.empty()) << "asking must not run handlers";

    doc->UpdateAllViews(nullptr);
    EXPECT_EQ(view.m_updates, 1);

    // With m_bAutoDelete set, removing the last view would delete the document as well.
    doc->m_bAutoDelete = FALSE; // the template deletes it with the application
    doc->RemoveView(&view);
    EXPECT_EQ(view.GetDocument(), nullptr);
    view.DestroyWindow();
    frame.DestroyWindow();
}

TEST(CommandRouting, FileDialogsAnswerFromTheScriptOrCancel)
{
    HeadlessScriptSetForTesting({{u"Save As", 1, {{1152, u"/tmp/scripted.qvt"}}}});
    CString name = u"Untitled.qvt";
    EXPECT_TRUE(qvmfc::PromptFileNameHeadless(name, FALSE));
    EXPECT_EQ(name, CString(u"/tmp/scripted.qvt"));
    // Empties the log, so the size checked below counts the second prompt alone.
    HeadlessLogTakeForTesting();
    // No script entry is there to answer this prompt, so it counts as cancelled but is still
    // logged.
    EXPECT_FALSE(qvmfc::PromptFileNameHeadless(name, TRUE));
    EXPECT_EQ(HeadlessLogTakeForTesting().size(), 1u);
    HeadlessScriptSetForTesting({});
}
