// The main frame's picture bar follows a selected picture where the user left it floating or
// hidden; a bar docked and shown stays as it is.
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"

#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ToolBar.h"

namespace {

using frametest::ProgramTest;

TEST_F(ProgramTest, ThePictureBarFollowsThePictureWhenFloatingOrHidden)
{
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    frame->ShowPictureBar(TRUE); // no picture bar: nothing to show
    CXTPToolBar* bar = bars->GetToolBar(23178);
    if (!bar) {
        bar = bars->Add(u"Picture", xtpBarFloating);
        ASSERT_NE(bar, nullptr);
        bar->SetBarID(23178);
    }
    struct Case {
        XTPBarPosition position;
        BOOL visible, show, after;
    } cases[] = {
        {xtpBarFloating, FALSE, TRUE, TRUE},  {xtpBarFloating, TRUE, FALSE, FALSE},
        {xtpBarTop, FALSE, TRUE, TRUE},       {xtpBarTop, TRUE, FALSE, TRUE},
        {xtpBarTop, TRUE, TRUE, TRUE},
    };
    for (const Case& k : cases) {
        bar->SetPosition(k.position);
        bar->SetVisible(k.visible);
        frame->ShowPictureBar(k.show);
        EXPECT_EQ(bool(bar->IsVisible()), bool(k.after)) << k.position << " " << k.visible << " " << k.show;
    }
}

} // namespace
