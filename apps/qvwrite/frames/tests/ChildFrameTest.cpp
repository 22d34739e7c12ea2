// The document window's frame: the view in a splitter, the rulers shown by the options, and the
// ruler commands that change the options for later windows too.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/frames/WChildFrame.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/view/RulerBar.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/user/TestInput.h"

namespace {

class ChildFrame : public qvwtest::AppFixture {};

class CheckUI : public CCmdUI {
public:
    explicit CheckUI(UINT id) { m_nID = id; }
    void SetCheck(int check) override { checked = check; }
    int checked = -1;
};

int Checked(CFrameWnd* frame, UINT id)
{
    CheckUI ui(id);
    frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui.checked;
}

TEST_F(ChildFrame, TheViewSitsInASplitterUnderRulersThatFollowTheOptions)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CWChildFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->GetStyle() & WS_MAXIMIZE);
    EXPECT_EQ(frame->m_splitter.GetPane(0, 0), view);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(frame->m_pDocument, view->GetWDocument());
    ASSERT_NE(view->GetHRuler(), nullptr);
    EXPECT_EQ(view->GetHRuler(), frame->m_pHRuler);
    EXPECT_EQ(view->GetVRuler()->GetDlgCtrlID(), int(CWChildFrame::IdVerticalRuler));
    EXPECT_TRUE(frame->m_pHRuler->IsWindowVisible());
    EXPECT_EQ(Checked(frame, CWChildFrame::IdBothRulers), 1);

    // Hiding the horizontal ruler is an option: a window opened later starts without it.
    frame->SendMessage(WM_COMMAND, CWChildFrame::IdHorizontalRuler, 0);
    EXPECT_FALSE(frame->m_pHRuler->IsWindowVisible());
    EXPECT_EQ(CWOptions::Get().m_bHorizontalRuler, 0);
    EXPECT_EQ(Checked(frame, CWChildFrame::IdHorizontalRuler), 0);
    EXPECT_EQ(Checked(frame, CWChildFrame::IdBothRulers), 0);
    app->OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
    TestPumpMessages();
    CWView* second = GetActiveWView();
    ASSERT_NE(second, view);
    auto* secondFrame = dynamic_cast<CWChildFrame*>(second->GetParentFrame());
    ASSERT_NE(secondFrame, nullptr);
    EXPECT_FALSE(secondFrame->m_pHRuler->IsWindowVisible());
    EXPECT_TRUE(secondFrame->m_pVRuler->IsWindowVisible());
    // Both rulers: the flags and the rulers of this window.
    secondFrame->SendMessage(WM_COMMAND, CWChildFrame::IdBothRulers, 0);
    EXPECT_TRUE(secondFrame->m_pHRuler->IsWindowVisible());
    EXPECT_EQ(CWOptions::Get().m_bHorizontalRuler, 1);
    Finish(*app);
}

} // namespace
