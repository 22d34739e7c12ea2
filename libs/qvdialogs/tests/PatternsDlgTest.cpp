// The pattern fill page: choosing patterns and colours, loading, the transparency rows, and the
// grid's cells painted from the language library's pattern bitmaps.
#include "libs/qvdialogs/format/PatternsDlg.h"

#include "FormatTestSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

namespace {

using dlgtest::FakeAttributeSet;
using dlgtest::HostWnd;
using QVComDlg::CPatternGrid;
using QVComDlg::CPatternsDlg;

// Exercises the pattern page from its attribute set to the pixels of a cell. The page loads the
// set passed to its constructor, turns attributes 385 and 387 into the grid's m_setColour and
// m_clearColour, and writes back what the user picks. The tests read those two grid colours
// directly, because they may differ from the stored values when colours are equal or refer to the
// scheme. The last test paints cells into a memory bitmap without a page.
class PatternsTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        ASSERT_TRUE(m_host.Make(600, 500));
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        TestPumpMessages();
    }
    void Open(CPatternsDlg& page)
    {
        ASSERT_TRUE(page.Create(CPatternsDlg::IDD, &m_host));
        page.ShowWindow(SW_SHOW);
    }
    // Reads the control's own style bit. IsWindowVisible would also depend on whether the parents
    // are shown.
    static bool Visible(CWnd& page, int id) { return (::GetWindowLongW(::GetDlgItem(page.m_hWnd, id), GWL_STYLE) & WS_VISIBLE) != 0; }
    HostWnd m_host;
};

// Exposes a cell's painting.
class PaintedGrid : public CPatternGrid {
public:
    using CPatternGrid::DrawTheImage;
};

TEST_F(PatternsTest, AClickOnACellWritesThePatternEightCellsARow)
{
    FakeAttributeSet set, last; // outlive the page, which holds one of them to the end
    CPatternsDlg page(&set, &m_host);
    Open(page);
    CPatternGrid& grid = page.Grid();
    ASSERT_NE(grid.m_hWnd, nullptr);
    const CRect cell = grid.RCToClient(CPoint(2, 1)); // third cell of the second row
    const LPARAM at = MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y);
    // Press and release both land in the same cell, which makes a complete click.
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    grid.SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(set.values.at(384), 1);
    // Cells count from zero along the rows: row 1 x 8 + column 2 = 10.
    EXPECT_EQ(set.values.at(390), 10);
    EXPECT_EQ(m_host.Changes(), 1u);

    last.values = {{390, 47}};
    page.SetAttributeSet(&last);
    page.ReinitDialog();
    // 47 is 5 x 8 + 7, the last cell of the sixth row.
    EXPECT_EQ(grid.GetSelectedIndex(), 47);
    // Paints at once, so the picture taken next shows the new selection and not a pending repaint.
    grid.UpdateWindow();
    EXPECT_GT(dlgtest::ColoursInPng(grid.m_hWnd, "qvdialogs-patterns.png"), 2u) << "the cells show their patterns";
}

TEST_F(PatternsTest, ColoursLoadResolveAndStayApart)
{
    FakeAttributeSet set;
    // The opacity 49152 is 0.75 of 65536, which the page shows as 25 percent transparency.
    set.values = {{385, LONG_PTR(RGB(255, 255, 255))}, {387, LONG_PTR(RGB(255, 255, 255))}, {386, 49152}};
    CPatternsDlg page(&set, &m_host);
    Open(page);
    EXPECT_EQ(page.Grid().m_setColour, RGB(0, 0, 0)) << "equal colours: black on white";
    EXPECT_EQ(page.Grid().m_clearColour, RGB(255, 255, 255));
    EXPECT_EQ(set.values.at(385), LONG_PTR(RGB(255, 255, 255))) << "nothing written";
    EXPECT_EQ(page.TransparencyFrom(), 25);
    // Still equal, but no longer white, so the substitute foreground must change from black to
    // white.
    set.values[385] = set.values[387] = LONG_PTR(RGB(10, 10, 10));
    page.ReinitDialog();
    EXPECT_EQ(page.Grid().m_setColour, RGB(255, 255, 255)) << "on any other background: white";

    // Choosing the default stores a scheme reference, not a colour. The page asks the host to
    // resolve it, so the set keeps 0x08000004 while the grid paints with RGB(10, 20, 30).
    page.SendMessage(CPN_SELENDOK, WPARAM(CLR_QV_DEFAULT), 55068);
    EXPECT_EQ(set.values.at(385), 0x08000004);
    EXPECT_EQ(page.Grid().m_setColour, m_host.schemeColour);
    page.SendMessage(CPN_SELENDOK, WPARAM(RGB(0, 0, 255)), 55069);
    EXPECT_EQ(set.values.at(387), LONG_PTR(RGB(0, 0, 255)));
    EXPECT_EQ(page.Grid().m_clearColour, RGB(0, 0, 255));
    page.SetDlgItemText(55266, u"40");
    // 55266 belongs to the second row, which writes 388: 40 percent transparency leaves 0.6 x
    // 65536, cut to 39321.
    EXPECT_EQ(set.values.at(388), 39321);
}

TEST_F(PatternsTest, ABackgroundShapeHidesTheTransparencyAndNoSetWritesNothing)
{
    FakeAttributeSet set;
    set.values = {{831, 1}};
    CPatternsDlg page(&set, &m_host);
    Open(page);
    EXPECT_TRUE(page.DisableTransparency());
    // The controls of both rows must disappear together.
    for (int id : {55268, 55261, 55262, 55263, 55265, 55266, 55267})
        EXPECT_FALSE(Visible(page, id)) << id;

    CPatternsDlg loose(nullptr, &m_host);
    Open(loose);
    // Without a set a pattern choice is not even announced, while the colour choice below still
    // reaches the grid and the host.
    loose.SendMessage(PGN_SELCHANGE, 3, 0);
    EXPECT_EQ(m_host.Changes(), 0u);
    loose.SendMessage(CPN_SELENDOK, WPARAM(RGB(1, 2, 3)), 55068);
    EXPECT_EQ(loose.Grid().m_setColour, RGB(1, 2, 3));
    EXPECT_EQ(m_host.Changes(), 1u);
}

TEST_F(PatternsTest, CellsPaintTheirPatternInTheTwoColours)
{
    // The grid never gets a window here; its two colours are all that is set before painting.
    PaintedGrid grid;
    grid.m_setColour = RGB(255, 0, 0);
    grid.m_clearColour = RGB(0, 0, 255);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
    // compatible with it could not keep red and blue apart.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 32, 16);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // With no pen, a shape drawn for the cell has no outline that could mix with the pattern's
    // pixels.
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    CDC* cdc = CDC::FromHandle(dc);
    grid.DrawTheImage(cdc, 1, CRect(0, 0, 16, 16));  // AA 55 ...: a checker board
    grid.DrawTheImage(cdc, 19, CRect(16, 0, 32, 16)); // AA in every row: stripes
    // AA is 10101010 from the left, so even columns are foreground and odd ones background. In the
    // next row 55 swaps them, which is why (2, 2) and (2, 3) differ.
    EXPECT_EQ(::GetPixel(dc, 2, 2), RGB(255, 0, 0)) << "a 1 bit is the foreground";
    EXPECT_EQ(::GetPixel(dc, 3, 2), RGB(0, 0, 255));
    EXPECT_NE(::GetPixel(dc, 2, 2), ::GetPixel(dc, 3, 2));
    EXPECT_NE(::GetPixel(dc, 2, 2), ::GetPixel(dc, 2, 3));
    // The second cell starts at x = 16, so 18 is its column 2. Each of its rows is AA, so going
    // down changes nothing.
    EXPECT_EQ(::GetPixel(dc, 18, 2), ::GetPixel(dc, 18, 3)) << "stripes run down";
    // Stays two pixels inside the cell. Any third colour in there would mean a blended or
    // unpainted pixel.
    for (int x = 2; x < 14; ++x)
        for (int y = 2; y < 14; ++y) {
            const COLORREF c = ::GetPixel(dc, x, y);
            EXPECT_TRUE(c == RGB(255, 0, 0) || c == RGB(0, 0, 255)) << x << "," << y;
        }
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}

} // namespace
