// The colour grid: nearest colours, clicks on swatches, gaps and "No Color", and its look.
#include "libs/qvctrls/colour/SColorCtrl.h"

#include "CtrlTestSupport.h"

namespace {

using ctrltest::Received;

// Fixture that turns a plain child item, 160 by 200, into the grid, so clicks and pictures go
// through a real window and the test parent receives the notifications.
class SColorCtrlTest : public ctrltest::ParentTest {
protected:
    void SetUp() override
    {
        ctrltest::ParentTest::SetUp();
        // The item has to exist before SubclassWindow, which takes over a window that is already
        // there and creates none.
        HWND item = MakeItem(40, {0, 0, 160, 200});
        ASSERT_TRUE(m_grid.SubclassWindow(item));
    }
    void TearDown() override
    {
        m_grid.DestroyWindow();
        ctrltest::ParentTest::TearDown();
    }
    // Empties the record before the press, so what a test reads afterwards comes from this click
    // alone. The pump must run before the record is read, because it delivers the queued input.
    void Click(int x, int y)
    {
        ctrltest::g_received.clear();
        TestInputMouseAt(m_grid.m_hWnd, WM_LBUTTONDOWN, x, y);
        TestInputMouseAt(m_grid.m_hWnd, WM_LBUTTONUP, x, y);
        TestPumpMessages();
    }
    CSColorCtrl m_grid;
};

TEST(SColorCtrl, NearestColourSearchesTheFirst48)
{
    CSColorCtrl grid;
    EXPECT_EQ(grid.GetColor(), CLR_QV_NOCOLOR);
    // An exact colour gives its own index; others go to the closest entry. 0x010203 differs from
    // black by at most 3 in a channel, so index 0 is selected and GetColor returns black, not the
    // colour that was set.
    const struct {
        COLORREF set, get;
        int index;
    } cases[] = {{0x800000, 0x800000, 5}, {0x010203, 0x000000, 0}, {0xFEFEFE, 0xFFFFFF, 39}, {0xFF0000, 0xFF0000, 13}};
    for (const auto& c : cases) {
        grid.SetColor(c.set);
        EXPECT_EQ(grid.GetSelectedIndex(), c.index) << std::hex << c.set;
        EXPECT_EQ(grid.GetColor(), c.get);
    }
    grid.SetColor(CLR_QV_NOCOLOR);
    EXPECT_EQ(grid.GetColor(), CLR_QV_NOCOLOR);
    // Entry 48 repeats the colour of entry 5, yet setting 0x800000 above gave 5: the search
    // reports the place among the first 48.
    EXPECT_EQ(CSColorCtrl::Colors[48], CSColorCtrl::Colors[5]);
}

TEST_F(SColorCtrlTest, ClicksSelectSwatchesAndNoColorButNotTheGaps)
{
    // The expected message has wParam 0 and identifies the sender by its window handle in lParam,
    // although the item was made with id 40.
    const Received notify{WM_COMMAND, 0, reinterpret_cast<LPARAM>(m_grid.m_hWnd)};
    // Swatches begin at (3, 36) and repeat every 18 pixels, eight to a row. Row 1, column 2 gives
    // 1 * 8 + 2 = 10. Offset 12 still hits and 13 misses. The lower rows lie 10 further down, so
    // row 6, column 7 gives 55; x = 149 would be a ninth column and does nothing.
    const struct {
        int x, y, index; // index -2: nothing happens
    } cases[] = {
        {3, 36, 0},          {3 + 18 * 2 + 5, 36 + 18 + 5, 10}, {3 + 12, 36 + 12, 0},
        {3 + 13, 36, -2},    {3, 36 + 17, -2},                  {3, 36 + 90, 32},
        {3, 36 + 94, 32},    {3, 36 + 100, 40},                 {3 + 18 * 7, 36 + 18 * 6 + 10, 55},
        {50, 32, -1},        {1, 1, -2},                        {3 + 8 * 18 + 2, 36, -2},
    };
    for (const auto& c : cases) {
        // Setting the same grey each time makes a case independent of the click before it.
        m_grid.SetColor(0xC0C0C0);
        const int before = m_grid.GetSelectedIndex();
        Click(c.x, c.y);
        if (c.index == -2) {
            EXPECT_EQ(m_grid.GetSelectedIndex(), before) << c.x << "," << c.y;
            EXPECT_TRUE(Only(WM_COMMAND).empty()) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(m_grid.GetSelectedIndex(), c.index) << c.x << "," << c.y;
            EXPECT_EQ(Only(WM_COMMAND), std::vector<Received>{notify}) << c.x << "," << c.y;
        }
    }
    // Column 2 of row 1 is index 10, the swatch just selected, so this click changes nothing and
    // must still notify.
    m_grid.SetColor(CSColorCtrl::Colors[10]);
    Click(3 + 18 * 2, 36 + 18);
    EXPECT_EQ(Only(WM_COMMAND).size(), 1u) << "the selected swatch notifies again";
}

TEST_F(SColorCtrlTest, NoColorLooksSunkenAndASwatchIsRaisedOnGrey)
{
    m_grid.SetColor(CLR_QV_NOCOLOR);
    {
        // The inner scope ends this picture before the selection changes; the second picture is
        // taken afresh after SetColor.
        ctrltest::Picture p(m_grid.m_hWnd);
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p.at(3, 3), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(p.at(10, 15), RGB(0xDC, 0xDC, 0xDC));
        EXPECT_EQ(p.at(8, 40), CSColorCtrl::Colors[0]);
    }
    m_grid.SetColor(CSColorCtrl::Colors[9]);
    ctrltest::Picture p(m_grid.m_hWnd);
    EXPECT_EQ(p.at(10, 15), GetSysColor(COLOR_BTNFACE)) << "the button is only outlined";
    EXPECT_EQ(p.at(3, 3), RGB(0, 0, 0));
    // Index 9 is row 1, column 1, hence one pitch of 18 added to each origin. The point two pixels
    // left of the swatch tests the raised surround, the one five pixels inside tests the colour
    // itself.
    CRect swatch(3 + 18, 36 + 18, 3 + 18 + 12, 36 + 18 + 12);
    EXPECT_EQ(p.at(swatch.left - 2, swatch.top + 4), RGB(0xDC, 0xDC, 0xDC));
    EXPECT_EQ(p.at(swatch.left + 5, swatch.top + 5), CSColorCtrl::Colors[9]);
}

} // namespace
