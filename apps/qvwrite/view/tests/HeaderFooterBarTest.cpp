// The header-and-footer bar shows while a header or footer is edited; hiding it leaves that
// editing only when the main text is being edited.
#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/QVOLayout.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/frames/HeaderFooterToolBar.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT CmdViewHeader = 38617;

class HeaderFooterBar : public qvwtest::AppFixture {
protected:
    // Any style value but the ribbon's makes the classic bars, the header-and-footer bar among them.
    static void ChooseClassicBars()
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, qvcore::kCommonKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD value = 7;
        RegSetValueExW(key, u"tbStyle", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
};

CXTPToolBar* Bar()
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    return bars ? bars->GetToolBar(14014) : nullptr;
}

} // namespace

TEST_F(HeaderFooterBar, ShowsWhileAHeaderIsEditedAndItsHidingLeavesOnlyFromTheMainText)
{
    ChooseClassicBars();
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CXTPToolBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    // The bar is made by its own class, which answers its hiding.
    ASSERT_TRUE(bar->IsKindOf(RUNTIME_CLASS(CWXTPHeaderFooterToolBar)));
    CWDocument* doc = view->GetWDocument();
    bar->SetVisible(FALSE);

    view->SendMessage(WM_COMMAND, CmdViewHeader, 0);
    CTextBody* header = view->GetCaretBody();
    ASSERT_NE(header, doc->GetMainBody());
    EXPECT_TRUE(bar->IsVisible());
    // The drawing layer's header and footer objects are the live ones meanwhile.
    CWQVOLayout* layout = view->GetDrawingStub() ? view->GetDrawingStub()->layout() : nullptr;
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->HeaderFooterMode());
    // Hidden while the header is edited: the header stays active.
    bar->SetVisible(FALSE);
    EXPECT_EQ(view->GetCaretBody(), header);
    CWView::OnHeaderFooterBarHidden();
    EXPECT_EQ(view->GetCaretBody(), header);

    // Leaving hides the bar; a hide while the main text is edited keeps it the active body.
    bar->SetVisible(TRUE);
    view->SendMessage(WM_COMMAND, CmdViewHeader, 0);
    EXPECT_EQ(view->GetCaretBody(), doc->GetMainBody());
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(layout->HeaderFooterMode());
    CWView::OnHeaderFooterBarHidden();
    EXPECT_EQ(view->GetCaretBody(), doc->GetMainBody());
    EXPECT_FALSE(bar->IsVisible());
    Finish(*app);
}

// Esc ends header or footer editing when nothing else is in progress; an armed insert tool is
// ended first and the header stays.
TEST_F(HeaderFooterBar, EscapeLeavesTheHeaderOnceNothingElseIsInProgress)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CWDocument* doc = view->GetWDocument();
    struct Case {
        UINT enter;
        int tool;
        bool leaves;
    };
    const Case cases[] = {{38617, 0, true},
                          {38615, 0, true},
                          {38617, CWView::InsertFrameTool, false},
                          {38615, CWView::InsertCalloutTool, false}};
    for (const Case& c : cases) {
        view->SetFocus();
        view->SendMessage(WM_COMMAND, c.enter, 0);
        CTextBody* header = view->GetCaretBody();
        ASSERT_NE(header, doc->GetMainBody()) << c.enter;
        view->m_nInsertTool = c.tool;
        // Esc's command (the frame's accelerator gives it), through the main window.
        AfxGetMainWnd()->SendMessage(WM_COMMAND, 38506, 0);
        EXPECT_EQ(view->m_nInsertTool, 0) << c.enter;
        EXPECT_EQ(view->GetCaretBody() == doc->GetMainBody(), c.leaves) << c.enter << " " << c.tool;
        if (!c.leaves) {
            AfxGetMainWnd()->SendMessage(WM_COMMAND, 38506, 0);
            EXPECT_EQ(view->GetCaretBody(), doc->GetMainBody()) << "the second Esc leaves";
        }
        if (CXTPToolBar* bar = Bar()) {
            EXPECT_FALSE(bar->IsVisible());
        }
    }
    Finish(*app);
}
