// The word processor's trackers: limits axis by axis, cancelling, a click that does not move,
// hit codes and the callout's pointer line.
#include "apps/qvwrite/frames/Trackers.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The tests queue a gesture first and then call the tracker, because the tracking call reads the
// messages itself and returns when the drag is over.
class TrackerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_wnd = std::make_unique<CWnd>();
        ASSERT_TRUE(m_wnd->CreateEx(0, AfxRegisterWndClass(0), u"tracker", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                    nullptr, nullptr));
        // Handles what creating the window left in the queue, so that the tracking loop meets only
        // the test's own input.
        TestPumpMessages();
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        // A drag that is refused or cancelled can leave input unread. The null window handle takes
        // messages for every window of the thread, so none is left for the next test.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        m_wnd->DestroyWindow();
    }
    // Queues the messages the tracking loop reads.
    void Post(UINT msg, int x, int y, WPARAM w = MK_LBUTTON) { ::PostMessageW(m_wnd->m_hWnd, msg, w, MAKELPARAM(x, y)); }

    std::unique_ptr<CWnd> m_wnd;
};

TEST_F(TrackerWindow, LimitsStopEachAxisAtItsLastPositionInside)
{
    CWLimitedTracker t(CRect(50, 50, 100, 100), CRectTracker::resizeOutside);
    // Only the right side is limited here; the other limits keep the values the constructor gave
    // them.
    t.m_nMaxX = 150;
    Post(WM_MOUSEMOVE, 140, 110);
    Post(WM_MOUSEMOVE, 170, 120); // right would pass 150: left and right stay, bottom follows
    Post(WM_LBUTTONUP, 170, 120, 0);
    EXPECT_TRUE(TrackTrackerHandle(m_wnd.get(), &t, CRectTracker::hitBottomRight, nullptr, CPoint(100, 100)));
    // The grab is at the corner itself, so the corner follows the mouse exactly. The first move
    // gives right 140 and bottom 110; the second would give right 170, so right stays at 140, not
    // pushed on to 150, while bottom goes to 120.
    EXPECT_EQ(t.m_rect, CRect(50, 50, 140, 120));
    EXPECT_EQ(t.m_bCancelled, 0);
    EXPECT_EQ(::GetCapture(), nullptr);

    // Unlimited, a move of the whole box as the toolkit's tracker does it.
    CWLimitedTracker free(CRect(10, 10, 30, 40), CRectTracker::resizeOutside);
    Post(WM_MOUSEMOVE, 25, 25);
    Post(WM_LBUTTONUP, 45, 35, 0);
    EXPECT_TRUE(TrackTrackerHandle(m_wnd.get(), &free, CRectTracker::hitMiddle, nullptr, CPoint(20, 20)));
    // The release point counts as a move of its own: from (20, 20) to (45, 35) is 25 across and 15
    // down, so left 10 becomes 35 and top 10 becomes 25, with the size kept.
    EXPECT_EQ(free.m_rect, CRect(35, 25, 55, 55));
}

TEST_F(TrackerWindow, EscapeOrARightClickRestoresAndCancels)
{
    struct Case {
        UINT msg;
        WPARAM w;
    } cases[] = {{WM_KEYDOWN, VK_ESCAPE}, {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON}};
    for (const Case& c : cases) {
        CWLimitedTracker t(CRect(50, 50, 100, 100), CRectTracker::resizeOutside);
        // Changes the box before the cancel, so that the old rectangle afterwards proves a restore
        // and not merely an idle drag.
        Post(WM_MOUSEMOVE, 120, 130);
        if (c.msg == WM_KEYDOWN)
            ::PostMessageW(m_wnd->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        else
            Post(c.msg, 120, 130, c.w);
        EXPECT_FALSE(TrackTrackerHandle(m_wnd.get(), &t, CRectTracker::hitBottomRight, nullptr, CPoint(100, 100)));
        EXPECT_EQ(t.m_rect, CRect(50, 50, 100, 100));
        EXPECT_EQ(t.m_bCancelled, 1);
    }
    // Another key does nothing; the release then ends the drag.
    CWLimitedTracker t(CRect(50, 50, 100, 100), CRectTracker::resizeOutside);
    Post(WM_MOUSEMOVE, 110, 100);
    ::PostMessageW(m_wnd->m_hWnd, WM_KEYDOWN, 'A', 0);
    Post(WM_LBUTTONUP, 110, 100, 0);
    EXPECT_TRUE(TrackTrackerHandle(m_wnd.get(), &t, CRectTracker::hitRight, nullptr, CPoint(100, 75)));
    // The mouse also went down by 25, from 75 to 100, but the right handle moves only the right
    // side.
    EXPECT_EQ(t.m_rect, CRect(50, 50, 110, 100));
    EXPECT_EQ(t.m_bCancelled, 0);
}

TEST_F(TrackerWindow, AClickThatDoesNotMoveOrAHeldCaptureChangesNothing)
{
    CWLimitedTracker t(CRect(50, 50, 100, 100), CRectTracker::resizeOutside);
    // A release at the press point: the handle is hit and the drag runs, but the rectangle ends as
    // it began, which is reported as FALSE.
    Post(WM_LBUTTONUP, 100, 100, 0);
    EXPECT_FALSE(TrackTrackerFromPoint(&t, m_wnd.get(), FALSE, CPoint(100, 100)));
    EXPECT_EQ(t.m_rect, CRect(50, 50, 100, 100));
    EXPECT_FALSE(TrackTrackerFromPoint(&t, m_wnd.get(), FALSE, CPoint(300, 300))); // no handle there

    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), u"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    ::SetCapture(other.m_hWnd);
    // Would enlarge the box if it were read. No release follows it, so the tracker has to give up
    // because of the other window's capture before it waits for input.
    Post(WM_MOUSEMOVE, 150, 150);
    EXPECT_FALSE(TrackTrackerHandle(m_wnd.get(), &t, CRectTracker::hitBottomRight, nullptr, CPoint(100, 100)));
    EXPECT_EQ(t.m_rect, CRect(50, 50, 100, 100));
    ::ReleaseCapture();
    other.DestroyWindow();
}

TEST(Trackers, HitCodesOfTheBoxAndItsBand)
{
    CWCalloutTracker t(CRect(50, 50, 100, 100), CRectTracker::hatchedBorder | CRectTracker::resizeOutside);
    CRect trueRect;
    t.GetTrueRect(&trueRect);
    // The border checks below need a band outside the box; without one, its left edge would be the
    // box's own edge.
    ASSERT_LT(trueRect.left, 50);
    EXPECT_EQ(t.HitTestBox(CPoint(75, 75)), CWLimitedTracker::hitInside);
    EXPECT_EQ(t.HitTestBox(CPoint(trueRect.left, 75)), CWLimitedTracker::hitBorder);
    EXPECT_EQ(t.HitTestBox(CPoint(trueRect.left - 1, 75)), CRectTracker::hitNothing);
    // Here the two tests differ: HitTestBox reports the inside as hitInside, BoxHitTest reports it
    // as nothing, and both report the band.
    EXPECT_EQ(t.BoxHitTest(CPoint(75, 75)), CRectTracker::hitNothing);
    EXPECT_EQ(t.BoxHitTest(CPoint(trueRect.left, 75)), CWLimitedTracker::hitBorder);
}

TEST(Trackers, CalloutLineGoesToTheNearestSideTheEarlierOnATie)
{
    HDC mem = ::CreateCompatibleDC(nullptr);
    HBITMAP bm = ::CreateCompatibleBitmap(mem, 200, 200);
    HGDIOBJ old = ::SelectObject(mem, bm);
    CDC dc;
    dc.Attach(mem);
    // Asks the tracker for the handle's rectangle, so the expected points follow its handle size.
    auto centre = [](const CWCalloutTracker& t, int side) {
        CRect r;
        t.GetHandleRect(side, &r);
        return r.CenterPoint();
    };
    struct Case {
        CPoint tip;
        int side;
    } cases[] = {
        {{10, 75}, CRectTracker::hitLeft},   {{190, 70}, CRectTracker::hitRight}, {{75, 190}, CRectTracker::hitBottom},
        {{80, 5}, CRectTracker::hitTop},     {{25, 25}, CRectTracker::hitTop}, // as near to top as to left
        {{125, 125}, CRectTracker::hitRight},                                   // right comes before bottom
    };
    for (const Case& c : cases) {
        CWCalloutTracker t(CRect(50, 50, 100, 100), CRectTracker::resizeOutside);
        // The anchor starts at the tip, which is no handle's centre in these cases, so an anchor
        // that drawing left alone would fail the check.
        t.m_ptTip = t.m_ptAnchor = c.tip;
        const CRect r = t.m_rect;
        // Drawing is what picks the side and stores the anchor; the pixels themselves are not
        // looked at.
        t.DrawTrackerRect(&r, nullptr, &dc, nullptr);
        EXPECT_EQ(t.m_ptAnchor, centre(t, c.side)) << c.tip.x << "," << c.tip.y;
    }
    // The CDC would otherwise delete the device context in its destructor, after DeleteDC below
    // has already done so.
    dc.Detach();
    ::SelectObject(mem, old);
    ::DeleteObject(bm);
    ::DeleteDC(mem);
}

} // namespace
