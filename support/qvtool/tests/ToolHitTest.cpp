// The command bars' tool hit test: the control under a point is one tool with its tooltip.
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "platform/mfcui/CommCtrl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(Controls, TheToolUnderAPointIsItsControlWithItsTooltip)
{
    CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(nullptr);
    CXTPControl* first = bar->GetControls()->Add(xtpControlButton, 29001);
    CXTPControl* second = bar->GetControls()->Add(xtpControlButton, 29002);
    first->SetRect(CRect(0, 0, 20, 20));
    first->SetTooltip(u"First");
    second->SetRect(CRect(20, 0, 40, 20));
    second->SetCaption(u"&Second");
    TOOLINFO info{};
    EXPECT_EQ(bar->OnToolHitTest(CPoint(25, 5), &info), 29002);
    EXPECT_EQ(info.uId, UINT_PTR(29002));
    EXPECT_EQ(CRect(info.rect), CRect(20, 0, 40, 20));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(std::u16string(info.lpszText), u"Second") << "the caption without its mark";
    std::free(info.lpszText);
    info = {};
    EXPECT_EQ(bar->OnToolHitTest(CPoint(5, 5), &info), 29001);
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(std::u16string(info.lpszText), u"First");
    std::free(info.lpszText);
    TOOLINFO none{};
    EXPECT_EQ(bar->OnToolHitTest(CPoint(50, 5), &none), -1);
    EXPECT_EQ(none.lpszText, nullptr);
    EXPECT_EQ(bar->OnToolHitTest(CPoint(5, 5), nullptr), -1);
    bar->InternalRelease();
}
