// The custom and image statics: images from resources, the row, alignments and fitting.
#include "libs/qvctrls/statics/FOCustomStatic.h"
#include "platform/mfcui/Dc.h"

#include "CtrlTestSupport.h"

namespace {

// Fixture that attaches an image static to item 60, 200 by 60 with the text "Caption". The
// expected places in the tests are worked out from that size.
class StaticsTest : public ctrltest::ParentTest {
protected:
    void SetUp() override
    {
        ctrltest::ParentTest::SetUp();
        // The failed attach comes first on purpose: the same object must still attach once the
        // item exists.
        ASSERT_TRUE(m_static.AttachStatic(60, &m_parentWnd) == FALSE) << "no such item yet";
        MakeItem(60, {10, 10, 210, 70}, 0, u"QvCtrlsTestItem", u"Caption");
        ASSERT_TRUE(m_static.AttachStatic(60, &m_parentWnd));
    }
    void TearDown() override
    {
        m_static.DestroyWindow();
        ctrltest::ParentTest::TearDown();
    }
    struct Layout {
        CRect image, caption;
    };
    // Runs the layout for a given rectangle without painting. GetImageRect needs a context set up
    // by PrepareDC, and ClearDC undoes that before the context goes out of scope.
    Layout Place(CRect rc)
    {
        CClientDC dc(&m_static);
        m_static.PrepareDC(&dc);
        Layout out;
        m_static.GetImageRect(&dc, rc, out.image, out.caption);
        m_static.ClearDC(&dc);
        return out;
    }
    // Measures the caption in a context prepared the same way as in Place, so the expected
    // positions hold for whatever font the machine supplies.
    CSize TextSize()
    {
        CClientDC dc(&m_static);
        m_static.PrepareDC(&dc);
        CSize s = m_static.MeasureText(&dc, u"Caption");
        m_static.ClearDC(&dc);
        return s;
    }
    CFOImageStatic m_static;
};

TEST_F(StaticsTest, InsertingImagesFromResources)
{
    EXPECT_FALSE(m_static.HasImages());
    // The failed insert adds nothing, which is why the next one gets index 0.
    EXPECT_EQ(m_static.InsertImage(4242u, -1, RGB(255, 0, 255)), -1) << "a missing bitmap";
    EXPECT_EQ(m_static.InsertImage(500u, -1, RGB(255, 0, 255)), 0);
    EXPECT_EQ(m_static.GetImageCount(), 1);
    EXPECT_EQ(m_static.InsertImage(u"WIDE", -1, RGB(255, 0, 255)), 1);
    EXPECT_EQ(m_static.GetImageCount(), 2);
    // Index 0 is in range and goes; index 5 is refused and leaves the count at one.
    EXPECT_TRUE(m_static.RemoveImage(0));
    EXPECT_FALSE(m_static.RemoveImage(5));
    EXPECT_EQ(m_static.GetImageCount(), 1);
    EXPECT_EQ(m_static.SendMessage(WM_GETDLGCODE), LRESULT(DLGC_WANTARROWS | DLGC_WANTTAB));
}

TEST_F(StaticsTest, RowWidthAndThePlacesOfImagesAndCaption)
{
    // Widths add up with one pixel between images, 16 + 1 + 20 = 37, and the tallest image sets
    // the height. An empty row has no size and no gap.
    EXPECT_EQ(CFOImageStatic::MeasureRow({CSize(16, 16), CSize(20, 12)}, 1), CSize(37, 16));
    EXPECT_EQ(CFOImageStatic::MeasureRow({}, 1), CSize(0, 0));
    const CRect rc(0, 0, 200, 60);
    const CSize text = TextSize();

    Layout plain = Place(rc);
    EXPECT_TRUE(plain.image.IsRectEmpty());
    EXPECT_EQ(plain.caption, CRect(0, (60 - text.cy) / 2 - 1, text.cx, (60 - text.cy) / 2 - 1 + text.cy))
        << "left, one pixel above the centre";

    // The second argument is the width of one image; with 16 the bitmap is split, and the row
    // becomes 16 + 1 + 16 = 33 wide.
    ASSERT_EQ(m_static.InsertImage(500u, 16, RGB(255, 0, 255)), 0); // two images 16 x 16
    Layout left = Place(rc);
    // (60 - 16) / 2 - 1 = 21, so the row spans 21 to 37. The caption starts one pixel after it, at
    // 34.
    EXPECT_EQ(left.image, CRect(0, (60 - 16) / 2 - 1, 33, (60 - 16) / 2 - 1 + 16));
    EXPECT_EQ(left.caption.left, 0 + 1 + 33);

    m_static.SetImageAlign(DT_RIGHT | DT_BOTTOM);
    Layout right = Place(rc);
    // One pixel stays free at the right and bottom edges: 166 to 199 across and 43 to 59 down. The
    // caption then keeps the left edge.
    EXPECT_EQ(right.image, CRect(200 - 33 - 1, 60 - 16 - 1, 200 - 1, 60 - 1));
    EXPECT_EQ(right.caption.left, 0);

    // Centring both ways stacks the caption under the images, and the two are centred as one
    // block. With text 13 high the block is 16 + 1 + 13 = 30 and starts at 15.
    m_static.SetImageAlign(DT_CENTER | DT_VCENTER);
    m_static.SetCaptionAlign(DT_RIGHT);
    Layout centred = Place(rc);
    const int blockHeight = 16 + 1 + text.cy;
    const int top = (60 - blockHeight) / 2;
    EXPECT_EQ(centred.image.top, top);
    EXPECT_EQ(centred.caption.top, centred.image.bottom + 1) << "imageBorder pixels below the images";
    EXPECT_EQ(centred.caption.left, (200 - text.cx) / 2) << "centred whatever captionAlign says";
}

TEST_F(StaticsTest, PaintsAButtonFaceAndFitsItsContent)
{
    ASSERT_EQ(m_static.InsertImage(500u, -1, RGB(255, 0, 255)), 0);
    // Without a caption the image alone decides the layout and the fitted size.
    m_static.SetWindowText(u"");
    ctrltest::Picture p(m_static.m_hWnd);
    ASSERT_TRUE(p.ok());
    CRect inside = m_static.GetLastInsideRect();
    EXPECT_FALSE(inside.IsRectEmpty());
    // 21 + 5 + 3 = 29, a row inside the image. The two points sampled on it lie 4 and 20 pixels
    // into the 32-pixel image, one in each half.
    const int y = (60 - 16) / 2 - 1 + 5 + 3; // face top is margin + 1 inside the client
    EXPECT_EQ(p.at(5 + 4, y), RGB(0, 0, 200)) << "the image's blue half";
    EXPECT_EQ(p.at(5 + 20, y), RGB(200, 0, 0));
    m_static.SizeToContent();
    CRect window;
    m_static.GetWindowRect(&window);
    // The image is 32 by 16 here because -1 keeps the bitmap whole. The fitted window is 11 larger
    // each way, 43 by 27.
    EXPECT_EQ(window.Size(), CSize(32 + 2 + 1 + 8, 16 + 2 + 1 + 8));
}

} // namespace
