// The honeycomb palette, its window and the colour button: layout, choice messages, keys,
// painting and the shared system colours.
#include "libs/qvctrls/palette/DropPaletteControl.h"
#include "libs/qvctrls/palette/DropPaletteWnd.h"
#include "libs/qvctrls/palette/FoGlobal.h"
#include "platform/mfcui/Dc.h"
#include "platform/win/File.h"

#include "CtrlTestSupport.h"

#include <fstream>

namespace {

using ctrltest::g_received;
using ctrltest::Received;

// Point 1 is the top corner and point 4 the bottom one, whose y lies one past the cell. For cell 0
// that is 92 + (109 - 1 - 92) / 2 = 100.
CPoint centreOf(CFODropPaletteControl& c, int cell)
{
    const CPoint* p = c.GetCell(cell).GetPoints();
    return CPoint(p[1].x, p[1].y + (p[4].y - 1 - p[1].y) / 2);
}

TEST(Honeycomb, LayoutOfTheDocumentedPosition)
{
    CFODropPaletteControl c;
    c.Create(nullptr, 0, CRect(0, 0, 200, 230), FALSE);
    const CPoint* p = c.GetCell(0).GetPoints();
    // The corners run clockwise on the screen from the upper left.
    const CPoint expected[6] = {{92, 95}, {100, 92}, {108, 95}, {108, 106}, {100, 109}, {92, 106}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;
    // Cell 0 is the middle and cells 1 to 6 go round it clockwise from the east. Neighbours in a
    // row are 16 pixels apart; the next row is 13 lower and shifted by half a cell, 8.
    const CPoint centres[7] = {{100, 100}, {116, 100}, {108, 113}, {92, 113}, {84, 100}, {92, 87}, {108, 87}};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(centreOf(c, i), centres[i]) << i;
    // Everything keeps 5 pixels from the edge: the bar ends at 230 - 5 = 225 and is 18 high, with
    // the 4 pixels of the line area directly above it.
    EXPECT_EQ(c.GetCustomBarRect(), CRect(5, 207, 195, 225));
    EXPECT_EQ(c.GetCustomButtonRect(), CRect(5, 207, 195, 225));
    EXPECT_EQ(c.GetBarLineRect(), CRect(5, 203, 195, 207));
    EXPECT_EQ(c.GetCellsRect(), CRect(5, 5, 195, 201));
    EXPECT_EQ(c.GetCell(128).GetRect(), CRect(5, 179, 16, 200));
    // Cells 128 to 143 share the width of 190, 11.875 each, and their edges are cut to whole
    // pixels: 5 + 11.875 gives 16 and 5 + 23.75 gives 28. The last one still ends exactly at 195.
    EXPECT_EQ(c.GetCell(129).GetRect().left, 16);
    EXPECT_EQ(c.GetCell(130).GetRect().left, 28);
    EXPECT_EQ(c.GetCell(143).GetRect().right, 195);
    EXPECT_FALSE(c.GetCell(128).IsHexagon());
    // The rings fill cells 1 to 126: the sixth starts six steps east and ends beside its start.
    EXPECT_EQ(centreOf(c, 91), CPoint(196, 100));
    EXPECT_EQ(centreOf(c, 126), CPoint(188, 87));

    c.AdjustCells(CRect(0, 10, 100, 17));
    EXPECT_EQ(c.GetCell(128).GetRect().bottom, 16) << "an inner height of 7 ends one pixel short";
}

TEST(Honeycomb, ColoursAndHitTesting)
{
    CFODropPaletteControl c;
    c.Create(nullptr, RGB(1, 2, 3), CRect(0, 0, 200, 230), FALSE);
    // This is the colour of cell 127, which lies between the last ring cell, 126, and the strip
    // that starts at 128.
    EXPECT_TRUE(c.IsColorInCell(0x010101)) << "the invisible cell counts";
    EXPECT_FALSE(c.IsColorInCell(RGB(1, 2, 3)));
    EXPECT_TRUE(c.GetOldColorRect().IsRectEmpty());
    EXPECT_EQ(c.HitTest(CPoint(0, 0)), nullptr);
    CFOColorCellObj* hit = c.HitTest(CPoint(116, 100));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit, &c.GetCell(1));
    // No SetRGB comes between, so a successful HitTest itself makes the cell's colour the current
    // one. Calling it merely to ask has this side effect.
    EXPECT_EQ(c.GetRGB(), CFODropPaletteControl::kColours[1]);
    EXPECT_EQ(c.HitTest(CPoint(10, 190)), &c.GetCell(128));
    c.SetRGB(0x000000);
    double h = 0, l = 0, s = 0;
    c.GetHLS(&h, &l, &s);
    EXPECT_EQ(l, 0.0);
    c.SetRGB(RGB(255, 0, 0));
    c.GetHLS(&h, &l, &s);
    // For pure red the largest part is 1 and the smallest 0, so the lightness is their mean, 0.5,
    // at full saturation.
    EXPECT_DOUBLE_EQ(l, 0.5);
    EXPECT_DOUBLE_EQ(s, 1.0);
    EXPECT_EQ(CFODropPaletteControl::GetRGBFromHLSExtend(0, 0.5, 1.0), RGB(255, 0, 0));
    // Hue runs from 0 to 1 round the circle, so a third of the way is green. The arguments come as
    // hue, lightness, saturation.
    EXPECT_EQ(CFODropPaletteControl::GetRGBFromHLS(1.0 / 3, 0.5, 1.0), RGB(0, 255, 0));
    EXPECT_EQ(CFODropPaletteControl::GetAngleFromPoint(0, 10), 90);
    // Angles are in degrees and signed, as atan2 gives them, so points with a negative y answer
    // below zero.
    EXPECT_EQ(CFODropPaletteControl::GetAngleFromPoint(-1, -1), -135);
}

TEST(Honeycomb, BorderTypesMoveTheRectangle)
{
    CFODropPaletteControl c;
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    CDC dc;
    dc.Attach(CreateCompatibleDC(screen));
    CBitmap bm;
    bm.CreateCompatibleBitmap(&dc, 50, 50);
    CBitmap* old = dc.SelectObject(&bm);
    const struct {
        UINT type;
        int grow;
    } cases[] = {{0, 0}, {1, 2}, {2, 0}, {5, -1}, {10, -2}, {15, -2}, {16, 0}, {17, 0}};
    for (const auto& k : cases) {
        CRect r(10, 10, 40, 40);
        // The rectangle is changed in place, which lets a caller go on drawing inside the border;
        // each case therefore starts with a fresh one.
        c.DrawOtherBorder(&dc, r, k.type);
        EXPECT_EQ(r, CRect(10 - k.grow, 10 - k.grow, 40 + k.grow, 40 + k.grow)) << k.type;
    }
    // A known colour over the whole bitmap wipes the borders of the loop, so an untouched pixel
    // can be recognised.
    dc.FillSolidRect(0, 0, 50, 50, RGB(1, 2, 3));
    CRect r(10, 10, 40, 40);
    c.DrawOtherBorder(&dc, r, 17);
    EXPECT_EQ(dc.GetPixel(10, 10), RGB(1, 2, 3)) << "type 17 draws nothing";
    // Type 17 left the rectangle as it was, so this border starts at (10, 10) again and its inner
    // frame lies at column 11.
    c.DrawOtherBorder(&dc, r, 10);
    EXPECT_EQ(dc.GetPixel(11, 20), gfxData.clrInnerFrame);
    EXPECT_EQ(gfxData.clrInnerFrame, RGB(0, 0, 0));
    // The bitmap is taken out of the device context before both are destroyed at the end of the
    // test.
    dc.SelectObject(old);
    DeleteDC(screen);
}

TEST(Honeycomb, SaveWritesAnEmptyFileAndOpenReadsNothing)
{
    CFODropPaletteControl c;
    std::string path = std::filesystem::temp_directory_path().string() + "/qvctrls-palette-" +
                       std::to_string(::getpid()) + ".pal";
    {
        // The old content makes the size check meaningful: 0 bytes afterwards means that saving
        // cut the file. The temporary stream closes at the end of the statement, before
        // SaveDocument opens the path.
        std::ofstream(path) << "old";
    }
    std::u16string wide(path.begin(), path.end());
    EXPECT_TRUE(c.SaveDocument(wide.c_str()));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_TRUE(c.OpenDocument(wide.c_str()));
    std::remove(path.c_str());
    // An empty file opens, a missing one does not: success tells that the file could be opened,
    // not that it held colours.
    EXPECT_FALSE(c.OpenDocument(wide.c_str()));
    EXPECT_FALSE(c.SaveDocument(u"/nonexistent-folder/x.pal"));
}

TEST(SharedColours, ReloadFollowsTheScreenDepth)
{
    // Works on a copy, so the reload at the forced depth of 8 leaves the shared gfxData as it was.
    FO_GLOBAL copy = gfxData;
    EXPECT_EQ(copy.clrBtnFace, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(copy.clr3DShadow, copy.clrBtnShadow);
    EXPECT_EQ(copy.bitsPerPixel, 32);
    EXPECT_EQ(copy.GetScreenDimensions(), CSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_FALSE(copy.isOldNT);
    GdiSetScreenBitsPerPixelForTesting(8);
    EXPECT_EQ(copy.bitsPerPixel, 32) << "a snapshot until reloaded";
    copy.OnSysColorChange();
    EXPECT_EQ(copy.bitsPerPixel, 8);
    GdiSetScreenBitsPerPixelForTesting(0);
}

// The palette windows get a logging window as their parent, and what they post to it is read from
// g_received. That log is shared by the tests, so each one starts by clearing it.
class PaletteWndTest : public ctrltest::ParentTest {
protected:
    void SetUp() override
    {
        ctrltest::ParentTest::SetUp();
        ASSERT_TRUE(m_log.Make());
        g_received.clear();
    }
    void TearDown() override
    {
        m_log.DestroyWindow();
        ctrltest::ParentTest::TearDown();
    }
    ctrltest::LogWnd m_log;
};

TEST_F(PaletteWndTest, PressAndReleaseOnACellPostsTheChoiceTwiceAfterTwoHops)
{
    CFODropPaletteWnd wnd;
    ASSERT_TRUE(wnd.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 230), &m_log, 9, 0, FALSE));
    CFODropPaletteControl* c = wnd.GetColorControl();
    ASSERT_NE(c, nullptr);
    // (116, 100) is the centre of cell 1, the first neighbour east of the middle.
    TestInputMouseAt(wnd.m_hWnd, WM_LBUTTONDOWN, 116, 100);
    TestInputMouseAt(wnd.m_hWnd, WM_LBUTTONUP, 116, 100);
    EXPECT_TRUE(Only(FOM_SELECTOK).empty()) << "posted, so not there yet";
    TestPumpMessages();
    const COLORREF colour = CFODropPaletteControl::kColours[1];
    // Press and release together give two equal messages, so a receiver must bear with the same
    // choice twice. The colour travels in wParam.
    EXPECT_EQ(Only(FOM_SELECTOK), (std::vector<Received>{{FOM_SELECTOK, colour, 0}, {FOM_SELECTOK, colour, 0}}));
    EXPECT_TRUE(wnd.IsWindowVisible());
    // 0x83 is DLGC_WANTCHARS, DLGC_WANTTAB and DLGC_WANTARROWS together; without the arrows a
    // dialog would use them to move the focus.
    EXPECT_EQ(wnd.SendMessage(WM_GETDLGCODE), LRESULT(0x83));
}

TEST_F(PaletteWndTest, DraggingPostsOncePerMoveOverACellAndKeysWalkTheCells)
{
    CFODropPaletteWnd wnd;
    ASSERT_TRUE(wnd.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 230), &m_log, 9, 0, FALSE));
    CFODropPaletteControl* c = wnd.GetColorControl();
    TestInputMouseAt(wnd.m_hWnd, WM_LBUTTONDOWN, 0, 0); // no cell
    // Cell 2 comes twice on purpose: a move inside the same cell posts again, so four moves give
    // four messages. The later move to (1, 1) is over no cell and adds none.
    for (int cell : {1, 2, 2, 3})
        TestInputMouseAt(wnd.m_hWnd, WM_MOUSEMOVE, centreOf(*c, cell).x, centreOf(*c, cell).y);
    TestInputMouseAt(wnd.m_hWnd, WM_MOUSEMOVE, 1, 1);
    TestPumpMessages();
    EXPECT_EQ(Only(FOM_SELECTOK).size(), 4u);
    TestInputMouseAt(wnd.m_hWnd, WM_LBUTTONUP, 1, 1);
    // Delivers what the release may have posted before the log is cleared, so it cannot turn up
    // among the key messages.
    TestPumpMessages();
    g_received.clear();

    // The current colour decides where the arrow keys start from.
    c->SetRGB(CFODropPaletteControl::kColours[0]);
    wnd.SendMessage(WM_KEYDOWN, VK_ESCAPE);
    wnd.SendMessage(WM_KEYDOWN, VK_RETURN);
    wnd.SendMessage(WM_KEYDOWN, VK_LEFT);
    TestPumpMessages();
    // The single message comes from the left arrow, which wraps from the first cell to the last,
    // 143. Escape and Return post nothing here, as the window was created with FALSE for a popup.
    EXPECT_EQ(Only(FOM_SELECTOK), (std::vector<Received>{{FOM_SELECTOK, 0x000000, 0}})) << "from cell 0 to 143";
    EXPECT_EQ(Only(FOM_SELECTCANCEL).size(), 0u) << "not a popup";
    c->SetRGB(CFODropPaletteControl::kColours[126]);
    g_received.clear();
    wnd.SendMessage(WM_KEYDOWN, VK_RIGHT);
    TestPumpMessages();
    EXPECT_EQ(Only(FOM_SELECTOK), (std::vector<Received>{{FOM_SELECTOK, 0x010101, 0}})) << "the invisible cell too";
}

TEST_F(PaletteWndTest, APopupHidesAfterAChoiceAndResizingLaysOutAgain)
{
    CFODropPaletteWnd wnd;
    // The last argument makes it a popup, where Return posts the choice and hides the window.
    ASSERT_TRUE(wnd.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 230), &m_log, 9, 0, TRUE));
    wnd.SendMessage(WM_KEYDOWN, VK_RETURN);
    TestPumpMessages();
    EXPECT_EQ(Only(FOM_SELECTOK).size(), 1u);
    EXPECT_FALSE(wnd.IsWindowVisible());
    wnd.MoveWindow(0, 0, 400, 430);
    // The layout follows the new size even while the window is hidden: 430 - 23 = 407 and 400 - 5
    // = 395.
    EXPECT_EQ(wnd.GetColorControl()->GetCustomBarRect(), CRect(5, 407, 395, 425));
}

TEST_F(PaletteWndTest, CustomColourShowsItsSwatchAndTheButtonPostsCustom)
{
    CFODropPaletteWnd wnd;
    ASSERT_TRUE(wnd.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 230), &m_log, 9, RGB(12, 34, 56), FALSE));
    {
        ctrltest::Picture p(wnd.m_hWnd);
        ASSERT_TRUE(p.ok());
        // Row 216 is the middle of the bar, which spans 207 to 225, and column 185 lies 10 inside
        // its right end.
        EXPECT_EQ(p.at(195 - 10, 216), RGB(12, 34, 56)) << "the swatch at the bar's right end";
        EXPECT_EQ(p.at(100, 100), CFODropPaletteControl::kColours[0]);
    }
    TestInputMouseAt(wnd.m_hWnd, WM_LBUTTONDOWN, 50, 216);
    TestInputMouseAt(wnd.m_hWnd, WM_LBUTTONUP, 50, 216);
    TestPumpMessages();
    // A click on the bar reports the current colour with a message of its own; the caller decides
    // what to do with it.
    EXPECT_EQ(Only(FOM_SELECTCUSTOM), (std::vector<Received>{{FOM_SELECTCUSTOM, RGB(12, 34, 56), 0}}));
    EXPECT_FALSE(wnd.GetColorControl()->IsCustomHot());
}

TEST_F(PaletteWndTest, ColourButtonShowsNewOverOld)
{
    CButton plain;
    ASSERT_TRUE(plain.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 30), &m_log, 321));
    // Lets go of the window but leaves it alive, so that Attach can find it by its id and subclass
    // it.
    plain.UnsubclassWindow();
    CFOColorButton button;
    EXPECT_FALSE(button.Attach(999, &m_log, 1, 2, 3, 4));
    // After the failed Attach the colour is white, not one of the values passed in that call.
    EXPECT_EQ(button.GetButtonColor(), 0xFFFFFFu);
    ASSERT_TRUE(button.Attach(321, &m_log, RGB(255, 0, 0), RGB(0, 0, 255), 0x808080, 2));
    EXPECT_EQ(button.SetOldColor(RGB(0, 0, 255)), RGB(0, 0, 255));
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), LRESULT(DLGC_WANTARROWS));
    ctrltest::Picture p(button.m_hWnd);
    ASSERT_TRUE(p.ok());
    // The new colour is checked in rows 4 and 9 and the old one in rows 10 and 15, so the change
    // falls between 9 and 10. Row 16 is button face again.
    EXPECT_EQ(p.at(4, 4), RGB(255, 0, 0));
    EXPECT_EQ(p.at(35, 9), RGB(255, 0, 0));
    EXPECT_EQ(p.at(4, 10), RGB(0, 0, 255));
    EXPECT_EQ(p.at(35, 15), RGB(0, 0, 255));
    EXPECT_EQ(p.at(4, 16), gfxData.clrBtnFace);
    EXPECT_EQ(p.at(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(p.at(39, 19), RGB(0, 0, 0));
}

} // namespace
