// The HTML preview without a web browser: it shows its text and answers 0.
#include "libs/qvctrls/html/HtmlPreviewWnd.h"

#include "CtrlTestSupport.h"

namespace {

class HtmlPreviewTest : public ctrltest::ParentTest {};

TEST_F(HtmlPreviewTest, WithoutABrowserThePreviewShowsItsText)
{
    CHtmlPreviewWnd preview;
    EXPECT_EQ(preview.GetNoPreviewStr(), CString(u"No Preview"));
    ASSERT_TRUE(preview.SubclassWindow(MakeItem(90, {0, 0, 160, 120})));
    EXPECT_EQ(preview.LoadHtmlFileName(u"/tmp/x.html"), 0) << "before InitHtmlImage";
    EXPECT_EQ(preview.InitHtmlImage(), 0);
    ASSERT_NE(preview.GetRenderer(), nullptr) << "the renderer stays, without a browser";
    EXPECT_FALSE(preview.GetRenderer()->HasBrowser());
    EXPECT_EQ(preview.GetRenderer()->m_hWnd, nullptr);
    EXPECT_EQ(preview.LoadHtmlFileName(u"/tmp/x.html"), 0);
    TestPumpMessages();
    preview.SetNoPreviewStr(u"Nothing");
    RECT update;
    EXPECT_FALSE(GetUpdateRect(preview.m_hWnd, &update, FALSE)) << "no repaint of its own";
    ctrltest::Picture p(preview.m_hWnd);
    ASSERT_TRUE(p.ok());
    int dark = 0;
    for (int x = 40; x < 120; ++x)
        for (int y = 50; y < 70; ++y)
            dark += p.at(x, y) == RGB(0, 0, 0);
    EXPECT_GT(dark, 0) << "the text in the middle";
    preview.DestroyWindow();
}

} // namespace
