// The drawing-format tab of the main frame's ribbon follows the view's drawing selection.
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "libs/qvo/signals/Signals.h"
#include "support/qvtool/ribbon/RibbonBar.h"
#include "platform/win/Module.h"

namespace {

using namespace qvo;

class DrawingTab : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The ribbon definitions are read through the XML reader's COM class.
        HMODULE reader = ::LoadLibraryW(u"msxml6");
        auto reg = reader ? reinterpret_cast<HRESULT (*)()>(::GetProcAddress(reader, "DllRegisterServer")) : nullptr;
        if (!reg || FAILED(reg()))
            GTEST_SKIP() << "the XML reader is not built";
    }
};

} // namespace

TEST_F(DrawingTab, ASelectionRootShowsAndSelectsTheTabAndNoRootHidesIt)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    if (!frame->IsRibbonStyle()) {
        Finish(*app);
        GTEST_SKIP() << "the classic bars are chosen";
    }
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetDrawingStub(), nullptr);
    const ctx::c_ctx c = view->GetStubContext();
    // The framework's drawing-format tab, as the frame's creation makes it.
    if (!ribbon->FindTab(STUB_qvo_view::DrawingTabId))
        frame->CreateDrawingFormatTab_();
    CXTPRibbonTab* tab = ribbon->FindTab(STUB_qvo_view::DrawingTabId);
    ASSERT_NE(tab, nullptr);
    // The table bit stays as it is through both changes.
    frame->m_nContextualTabs = 1;
    frame->UpdateContextualTabs();
    ASSERT_FALSE(tab->IsVisible());

    // Any entity will do as the new root: the stub only asks whether there is one.
    TPtr<I_entity> root = c.entity<I_entity>(STUB_qvo_view::LayoutKey);
    ASSERT_TRUE(root);
    signals::fire_signal_change_sel_root(c, root);
    EXPECT_EQ(frame->m_nContextualTabs, 1 | 8);
    EXPECT_TRUE(tab->IsVisible());
    EXPECT_TRUE(tab->IsSelected());

    signals::fire_signal_change_sel_root(c, TPtr<I_entity>());
    EXPECT_EQ(frame->m_nContextualTabs, 1);
    EXPECT_FALSE(tab->IsVisible());
    EXPECT_FALSE(tab->IsSelected());
    Finish(*app);
}
