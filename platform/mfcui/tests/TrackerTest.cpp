/*
 * Checks CRectTracker's hit-testing, dragging, rubber-banding, drawing and cursor choice. The
 * first test is plain geometry with no window; the others share a fixture that shows a white
 * 200x150 popup and clears queued input around each test. Tracking runs a message loop of its own,
 * so a test queues the moves and the release first, then calls Track or TrackRubberBand with the
 * press point as an argument. The result is read from the return value, from m_rect, and in places
 * from the capture, the pixels and the log.
 */
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Tracker.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CRectTracker, HitTestFindsHandlesBorderAndInside)
{
    using T = CRectTracker;
    // Right and bottom are exclusive, so the last pixel inside (20,20)-(80,60) is (79,59); the
    // corner and edge cases therefore use 79 and 59.
    struct Case {
        UINT style;
        CPoint pt;
        int hit;
    } cases[] = {
        // Inside handles on a solid line: the line is one pixel outside (20,20)-(80,60).
        {T::resizeInside | T::solidLine, {20, 20}, T::hitTopLeft},
        {T::resizeInside | T::solidLine, {79, 20}, T::hitTopRight},
        {T::resizeInside | T::solidLine, {79, 59}, T::hitBottomRight},
        {T::resizeInside | T::solidLine, {20, 59}, T::hitBottomLeft},
        {T::resizeInside | T::solidLine, {50, 20}, T::hitTop},
        {T::resizeInside | T::solidLine, {79, 40}, T::hitRight},
        {T::resizeInside | T::solidLine, {50, 59}, T::hitBottom},
        {T::resizeInside | T::solidLine, {20, 40}, T::hitLeft},
        {T::resizeInside | T::solidLine, {50, 40}, T::hitMiddle},
        {T::resizeInside | T::solidLine, {30, 20}, T::hitMiddle},
        {T::resizeInside | T::solidLine, {19, 19}, T::hitTopLeft},
        {T::resizeInside | T::solidLine, {18, 18}, T::hitNothing},
        {T::resizeInside | T::solidLine, {85, 40}, T::hitNothing},
        // Outside handles reach 3 pixels out; between them only a hatched border is a hit.
        {T::resizeOutside, {17, 17}, T::hitTopLeft},
        {T::resizeOutside, {18, 40}, T::hitLeft},
        {T::resizeOutside, {18, 30}, T::hitNothing},
        {T::resizeOutside | T::hatchedBorder, {18, 30}, T::hitMiddle},
        // Without handles: inside or nothing.
        {0, {50, 40}, T::hitMiddle},
        {0, {20, 20}, T::hitMiddle},
        {0, {19, 19}, T::hitNothing},
    };
    for (const Case& c : cases) {
        CRectTracker tracker(CRect(20, 20, 80, 60), c.style);
        EXPECT_EQ(tracker.HitTest(c.pt), c.hit) << c.style << " at " << c.pt.x << "," << c.pt.y;
    }

    // A small rectangle has no middle handles; an inverted one swaps them when normalised.
    CRectTracker small(CRect(0, 0, 12, 12), T::resizeInside);
    // The four corner handles own the low mask bits, so 0x0F means corners and no edge handles.
    EXPECT_EQ(small.GetHandleMask(), 0x0Fu);
    CRectTracker inverted(CRect(80, 60, 20, 20), T::resizeInside);
    EXPECT_EQ(inverted.NormalizeHit(T::hitTopLeft), T::hitBottomRight);
    EXPECT_EQ(inverted.NormalizeHit(T::hitTop), T::hitBottom);
    EXPECT_EQ(inverted.NormalizeHit(T::hitMiddle), T::hitMiddle);
    CRect handle;
    // The stored left and top are 80 and 60, so hitTopLeft lands on the normalised bottom right;
    // the 4-pixel handle lies inside it, from 80-4=76 and 60-4=56.
    inverted.GetHandleRect(T::hitTopLeft, &handle);
    EXPECT_EQ(handle, CRect(76, 56, 80, 60));
}

// A plain visible window for the tracking loop to capture.
class TrackerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        LPCTSTR cls = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ASSERT_TRUE(m_wnd.CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr));
        ::UpdateWindow(m_wnd.m_hWnd);
        // Input or log entries left from earlier would be read as part of this test's drag or
        // counted with its log.
        TestInputResetForTesting();
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        m_wnd.DestroyWindow();
        TestInputResetForTesting();
    }
    void Mouse(UINT msg, int x, int y) { ASSERT_TRUE(TestInputMouseAt(m_wnd.m_hWnd, msg, x, y)); }
    // Samples every third pixel both ways, 50 rows of 67, so that two pictures of the window can
    // be compared as vectors.
    std::vector<COLORREF> Pixels()
    {
        std::vector<COLORREF> out;
        HDC dc = ::GetDC(m_wnd.m_hWnd);
        for (int y = 0; y < 150; y += 3)
            for (int x = 0; x < 200; x += 3)
                out.push_back(::GetPixel(dc, x, y));
        ::ReleaseDC(m_wnd.m_hWnd, dc);
        return out;
    }
    CWnd m_wnd;
};

// Counts the OnChangedRect calls a drag makes; the inherited constructors let it stand in for a
// plain tracker.
struct LoggingTracker : CRectTracker {
    using CRectTracker::CRectTracker;
    int m_changes = 0;
    void OnChangedRect(const CRect&) override { ++m_changes; }
};

TEST_F(TrackerWindow, TrackFollowsQueuedMouseInputAndLeavesNoTrace)
{
    // The move shifts by release minus press, (70,60)-(50,40), giving (40,40)-(100,80). A resize
    // keeps the one-pixel gap between the grabbed pixel 79 and the edge 80, so a release at x 120
    // puts the edge at 121. The right handle ignores y. A release at (22,22) would leave 3 pixels,
    // and the size stops at 8: 20+8=28.
    struct Case {
        const char* name;
        CPoint press;
        std::vector<CPoint> moves; // the last one is the release
        CRect expected;
    } cases[] = {
        {"move", {50, 40}, {{60, 50}, {70, 60}}, {40, 40, 100, 80}},
        {"resize bottom right", {79, 59}, {{100, 80}, {120, 100}}, {20, 20, 121, 101}},
        {"resize right", {79, 40}, {{150, 90}, {150, 90}}, {20, 20, 151, 60}},
        {"resize below the minimum", {79, 59}, {{22, 22}, {22, 22}}, {20, 20, 28, 28}},
    };
    for (const Case& c : cases) {
        std::vector<COLORREF> before = Pixels();
        LoggingTracker tracker(CRect(20, 20, 80, 60), CRectTracker::resizeInside | CRectTracker::solidLine);
        // The last point is sent as the button release, which is what ends the tracking loop.
        for (size_t i = 0; i < c.moves.size(); ++i)
            Mouse(i + 1 == c.moves.size() ? WM_LBUTTONUP : WM_MOUSEMOVE, c.moves[i].x, c.moves[i].y);
        EXPECT_TRUE(tracker.Track(&m_wnd, c.press)) << c.name;
        EXPECT_EQ(tracker.m_rect, c.expected) << c.name;
        EXPECT_GE(tracker.m_changes, 1) << c.name;
        EXPECT_EQ(::GetCapture(), nullptr) << c.name;
        // The frame is drawn by XOR, so each drawing needs a second one at the same place to
        // restore the pixels.
        EXPECT_EQ(Pixels(), before) << c.name << ": the XOR frame was not erased";
        TestPumpMessages();
    }
}

TEST_F(TrackerWindow, CancelOrMissKeepsTheRectangle)
{
    CRect start(20, 20, 80, 60);
    CRectTracker tracker(start, CRectTracker::resizeInside | CRectTracker::solidLine);
    // A release at the press point leaves the rectangle as it was, which Track reports as FALSE.
    Mouse(WM_LBUTTONUP, 50, 40);
    EXPECT_FALSE(tracker.Track(&m_wnd, CPoint(50, 40))) << "a click without a move changes nothing";
    Mouse(WM_MOUSEMOVE, 90, 90);
    // The right button cancels the drag: the move to (90,90) was already followed, yet m_rect must
    // come back as it started.
    Mouse(WM_RBUTTONDOWN, 90, 90);
    EXPECT_FALSE(tracker.Track(&m_wnd, CPoint(50, 40)));
    EXPECT_EQ(tracker.m_rect, start);
    TestPumpMessages();

    EXPECT_FALSE(tracker.Track(&m_wnd, CPoint(150, 140))) << "a miss does not track";

    // Input that never comes ends the loop instead of waiting for ever.
    Mouse(WM_MOUSEMOVE, 60, 45);
    EXPECT_FALSE(tracker.Track(&m_wnd, CPoint(50, 40)));
    EXPECT_EQ(tracker.m_rect, start);
    // The log was emptied in SetUp, so this one entry is the total for the four Track calls above.
    EXPECT_EQ(HeadlessLogTakeForTesting().size(), 1u);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(TrackerWindow, RubberBandStretchesFromThePress)
{
    CRectTracker tracker;
    tracker.m_nStyle = CRectTracker::dottedLine;
    Mouse(WM_MOUSEMOVE, 30, 20);
    Mouse(WM_MOUSEMOVE, 50, 30);
    Mouse(WM_LBUTTONUP, 50, 30);
    // The press becomes the fixed corner and the release the opposite one, with no one-pixel gap
    // to keep, so (50,30) is used as it is.
    EXPECT_TRUE(tracker.TrackRubberBand(&m_wnd, CPoint(10, 10)));
    EXPECT_EQ(tracker.m_rect, CRect(10, 10, 50, 30));

    // Dragging up and left inverts the rectangle when allowed.
    Mouse(WM_MOUSEMOVE, 5, 4);
    Mouse(WM_LBUTTONUP, 5, 4);
    EXPECT_TRUE(tracker.TrackRubberBand(&m_wnd, CPoint(40, 40), TRUE));
    // The result is not normalised: left 40 is greater than right 5, and code that needs an
    // ordered rectangle has to normalise it.
    EXPECT_EQ(tracker.m_rect, CRect(40, 40, 5, 4));
}

TEST_F(TrackerWindow, DrawsHandlesAndSetsCursors)
{
    CRectTracker tracker(CRect(20, 20, 80, 60), CRectTracker::resizeInside | CRectTracker::solidLine);
    {
        CClientDC dc(&m_wnd);
        dc.SetMapMode(MM_LOENGLISH); // Draw works in pixels whatever the DC's mapping
        tracker.Draw(&dc);
        EXPECT_EQ(dc.GetMapMode(), MM_LOENGLISH);
        // GetPixel takes logical points, so the mode goes back to MM_TEXT before device pixels are
        // read.
        dc.SetMapMode(MM_TEXT);
        EXPECT_EQ(dc.GetPixel(21, 21), RGB(0, 0, 0));   // top-left handle
        EXPECT_EQ(dc.GetPixel(30, 19), RGB(0, 0, 0));   // the line
        EXPECT_EQ(dc.GetPixel(50, 40), RGB(255, 255, 255));
    }
    // This is the bottom-right handle, hence the NWSE cursor. SetCursor gets no point and works
    // from the cursor's screen position, so that has to be set first.
    POINT pt{79, 59};
    ::ClientToScreen(m_wnd.m_hWnd, &pt);
    ::SetCursorPos(pt.x, pt.y);
    EXPECT_TRUE(tracker.SetCursor(&m_wnd, HTCLIENT));
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZENWSE));
    // Outside the client area the tracker declines, leaving the cursor to the caller.
    EXPECT_FALSE(tracker.SetCursor(&m_wnd, 2 /* HTCAPTION */));
}

} // namespace
