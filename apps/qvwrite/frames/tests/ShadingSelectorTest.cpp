// The shading grid of the command bars: cells and their hit test, the present colours, the
// highlighted preset, the click, and the popups' copies.
#include "apps/qvwrite/frames/ShadingSelector.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records the commands the controls send.
class CommandSite : public CFrameWnd {
public:
    // The low word of wParam is kept, so a command shows up here as its bare id, in the order
    // sent.
    std::vector<int> commands;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A zero lParam marks a command that no control window sent, which is how the bars'
        // commands arrive. Returning 0 here keeps them from the frame's own command routing; a
        // WM_COMMAND with a window handle still goes to the base class.
        if (message == WM_COMMAND && lParam == 0) {
            commands.push_back(int(LOWORD(wParam)));
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

class ShadingGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_site = new CommandSite; // deletes itself with its window
        ASSERT_TRUE(m_site->Create(nullptr, u"site"));
        m_bars.SetSite(m_site);
        m_controls.SetCommandBars(&m_bars);
        // Add returns the control it was given, so the cast only brings back its own type. The id
        // 38946 is what a click on a cell must later send to the site.
        m_grid = static_cast<CWShadingControlSelector*>(m_controls.Add(new CWShadingControlSelector, 38946));
        // The cells begin 4 pixels inside this rectangle, at (14, 24). Four columns of 23 plus the
        // two borders make the width of 100, and five rows of 23 plus the borders the height of
        // 123.
        m_grid->SetRect(CRect(10, 20, 110, 143));
        // ShadingPresets() hands out one writable table that the tests change in place. The copy
        // taken here is written back in TearDown, so that a recoloured row does not reach the next
        // test.
        m_saved.assign(ShadingPresets(), ShadingPresets() + kShadingPresetCount);
    }
    void TearDown() override
    {
        std::copy(m_saved.begin(), m_saved.end(), ShadingPresets());
        // The controls go first, while the site's window still exists; m_grid must not be used
        // after this.
        m_controls.RemoveAll();
        // Destroying the window also frees m_site, so this is the last use of the pointer.
        if (m_site->m_hWnd)
            m_site->DestroyWindow();
    }
    CommandSite* m_site = nullptr;
    CXTPCommandBars m_bars;
    CXTPControls m_controls;
    CWShadingControlSelector* m_grid = nullptr;
    std::vector<WShading> m_saved;
};

} // namespace

TEST_F(ShadingGrid, CellsHitInFourColumnsInsideTheBorder)
{
    EXPECT_EQ(m_grid->GetSize(nullptr), CSize(100, 123));
    EXPECT_EQ(m_grid->GetFlags(), DWORD(16));
    // A cell is row * 4 + column. The point (105, 24) is the last pixel of column 3 and x = 106 is
    // already outside. Row 4, column 2 gives 4 * 4 + 2 = 18, the last cell; the place to its right
    // would be 19 and counts as a miss.
    struct Hit {
        CPoint pt;
        int cell;
    } const hits[] = {
        {{14, 24}, 0},  {{13, 24}, -1}, {{14, 23}, -1}, {{14 + 23 * 3 + 22, 24}, 3}, {{14 + 23 * 4, 24}, -1},
        {{14, 24 + 23}, 4}, {{14 + 23 * 2, 24 + 23 * 4}, 18}, {{14 + 23 * 3, 24 + 23 * 4}, -1}, {{5, 5}, -1},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(m_grid->HitTest(h.pt), h.cell) << h.pt.x << "," << h.pt.y;
    // The point (37, 47) is one cell right and one down from the origin: 1 * 4 + 1 = 5.
    m_grid->OnMouseMove(CPoint(14 + 23, 24 + 23));
    EXPECT_EQ(m_grid->GetHotCell(), 5);
    m_grid->OnMouseMove(CPoint(12, 22));
    EXPECT_EQ(m_grid->GetHotCell(), 5) << "the border keeps the cell";
    // Moving onto the border leaves the hot cell alone, so it takes the loss of the selection to
    // clear it.
    m_grid->OnSetSelected(FALSE);
    EXPECT_EQ(m_grid->GetHotCell(), -1);
}

TEST_F(ShadingGrid, ClickTakesThePresetWithItsOwnColours)
{
    EXPECT_EQ(m_grid->GetPresentShading(), ShadingPresets()[0]);
    // Row 6 gets colours that differ from the present ones. The shading read after the click then
    // tells whether the colours came from the row or were kept from before.
    ShadingPresets()[6].background = RGB(1, 1, 1);
    ShadingPresets()[6].foreground = RGB(2, 2, 2);
    m_grid->OnClick(FALSE, CPoint(12, 22));
    EXPECT_TRUE(m_site->commands.empty()) << "a click in the border does nothing";
    // The point (65, 52) lies in column 51 / 23 = 2 and row 28 / 23 = 1, which is cell 6.
    m_grid->OnClick(FALSE, CPoint(14 + 23 * 2 + 5, 24 + 23 + 5));
    EXPECT_EQ(m_grid->GetPresentShading(), (WShading{RGB(1, 1, 1), RGB(2, 2, 2), 30, 1}));
    EXPECT_EQ(m_site->commands, std::vector<int>{38946});
    // The clicked cell is back at -1 once the click has been handled, so a handler must read it
    // while the command is being sent.
    EXPECT_EQ(m_grid->GetClickedCell(), -1);
    m_grid->SetEnabled(FALSE);
    // This point is in cell 0, which an enabled grid would take. The 30 % of row 6 staying in
    // place shows that the disabled grid ignored it.
    m_grid->OnClick(TRUE, CPoint(14, 24));
    EXPECT_EQ(m_grid->GetPresentShading().percent, 30);
}

TEST_F(ShadingGrid, HighlightNeedsThePresentColoursToo)
{
    CDC screen;
    // The screen's context is borrowed. It is detached again at the end and given back with
    // ReleaseDC, since the CDC destructor would delete it instead.
    screen.Attach(::GetDC(nullptr));
    CBitmap bitmap;
    // The bitmap has to reach past the grid's far corner at (110, 143), or the lower cells would
    // be clipped and read back wrongly.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 120, 150));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    const COLORREF ground = RGB(255, 255, 255);
    // The ground is painted afresh before each drawing, so a pixel of another colour comes from
    // this Draw and not from an earlier one.
    auto paint = [&] {
        dc.FillSolidRect(0, 0, 120, 150, ground);
        m_grid->Draw(&dc);
    };
    // The sample lies one pixel in from the cell's corner, in the margin around the shading's
    // picture. A highlight colours that margin, while a plain cell leaves the ground showing.
    auto highlighted = [&](int cell) { return dc.GetPixel(m_grid->GetCellRect(cell).left + 1, m_grid->GetCellRect(cell).top + 1) != ground; };
    // Red over white, 100 % kind 1: row 1 in the present colours.
    m_grid->SetPresentShading(WShading{ground, RGB(255, 0, 0), 100, 1});
    paint();
    EXPECT_TRUE(highlighted(1));
    EXPECT_FALSE(highlighted(2));
    const CPoint inside = m_grid->GetCellRect(1).CenterPoint();
    EXPECT_EQ(dc.GetPixel(inside.x, inside.y), RGB(255, 0, 0)) << "shown in the present colours";
    // A hatch in the present colours highlights its row, and no other.
    m_grid->SetPresentShading(WShading{RGB(0, 0, 255), RGB(255, 0, 0), 100, 2});
    paint();
    // Row 13 is the 100 % row of kind 2. Row 1 has the same percentage but kind 1, so it loses its
    // highlight.
    EXPECT_TRUE(highlighted(13));
    EXPECT_FALSE(highlighted(1));
    // If the row's stored colours took part in the comparison, the green set here would end the
    // match with the red present foreground.
    ShadingPresets()[13].foreground = RGB(0, 255, 0);
    paint();
    EXPECT_TRUE(highlighted(13)) << "the row's own colours do not count";
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
}

TEST(ShadingPopups, CopiesCarryTheirValues)
{
    CWControlPopupShading popup;
    EXPECT_EQ(popup.GetType(), xtpControlSplitButtonPopup);
    popup.m_shading = WShading{RGB(3, 3, 3), RGB(4, 4, 4), 40, 1};
    // The caller owns what Clone returns. The cast below checks that the copy has the full type
    // and not just that of a base class.
    std::unique_ptr<CXTPControl> clone(popup.Clone());
    auto* copy = dynamic_cast<CWControlPopupShading*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_shading, popup.m_shading);

    // The handle is deleted once, by the control that was given it.
    auto* icon = new CXTPControlPopupIcon;
    HBRUSH brush = ::CreateSolidBrush(RGB(1, 2, 3));
    icon->SetHandle(brush);
    std::unique_ptr<CXTPControl> iconClone(icon->Clone());
    EXPECT_EQ(dynamic_cast<CXTPControlPopupIcon*>(iconClone.get())->GetHandle(), HGDIOBJ(brush));
    // The copy has to be destroyed before the brush is looked at, because its destructor is what
    // could delete the handle.
    iconClone.reset();
    LOGBRUSH lb{};
    // GetObjectW returns the size it filled in for a live brush and 0 for a deleted one.
    EXPECT_EQ(::GetObjectW(brush, sizeof lb, &lb), int(sizeof lb)) << "the copy did not delete it";
    delete icon;

    CWControlPopupColor colour;
    EXPECT_EQ(colour.GetColor(), COLORREF(0));
}
