/*
 * Drives the timers with the hand-moved test clock and checks DrawDib on a tiny bitmap. Timer
 * routines append their names to a shared log on the timer thread; a test moves the clock, waits
 * for the due routines to finish and then takes the log. The drawing test needs no clock and reads
 * single pixels back from a memory bitmap.
 */
#include "platform/winmm/MmSystem.h"
#include "platform/winmm/Vfw.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_lock;
std::vector<std::string> g_log;

// The user value carries a pointer to a string literal, which outlives the timer.
void CALLBACK Record(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    std::lock_guard hold(g_lock);
    g_log.push_back(reinterpret_cast<const char*>(user));
}

std::vector<std::string> Take()
{
    std::lock_guard hold(g_lock);
    return std::exchange(g_log, {});
}

class Timers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test clock must be on before a timer is set, since due times are computed from the
        // clock at that moment.
        UserTestClockEnableForTesting(TRUE);
        Take();
    }
    void TearDown() override { UserTestClockEnableForTesting(FALSE); }
    // Returns only after the routines due at the new time have run, so a following Take() sees all
    // their entries.
    static void Move(DWORD ms)
    {
        UserTestClockAdvanceForTesting(ms);
        TimerSettleForTesting();
    }
};

} // namespace

TEST_F(Timers, DueRoutinesRunInOrderOfTheirTimes)
{
    // The later timer is added first, so running in order of creation would fail the test.
    const UINT late = timeSetEvent(30, 0, Record, DWORD_PTR("late"), TIME_ONESHOT);
    const UINT early = timeSetEvent(10, 0, Record, DWORD_PTR("early"), TIME_ONESHOT);
    ASSERT_NE(late, 0u);
    ASSERT_NE(early, 0u);
    Move(9);
    EXPECT_TRUE(Take().empty());
    // The clock goes from 9 to 109 ms after the start, past both due times in one move.
    Move(100);
    EXPECT_EQ(Take(), (std::vector<std::string>{"early", "late"}));
    // A one-shot timer is gone once it has run.
    EXPECT_EQ(timeKillEvent(early), MMSYSERR_INVALPARAM);
}

TEST_F(Timers, APeriodicTimerRunsOncePerClockMoveUntilKilled)
{
    const UINT id = timeSetEvent(5, 1, Record, DWORD_PTR("tick"), TIME_PERIODIC);
    Move(5);
    Move(5);
    // The runs come at 5, 10 and 60 ms after the start; the last move spans ten periods but gives
    // one run.
    Move(50); // missed periods are not made up
    EXPECT_EQ(Take().size(), 3u);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    Move(50);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(TimerCountForTesting(), 0);
}

TEST_F(Timers, RefusalsAndThePeriodCount)
{
    EXPECT_EQ(timeSetEvent(0, 0, Record, 0, TIME_ONESHOT), 0u);
    EXPECT_EQ(timeSetEvent(5, 0, nullptr, 0, TIME_ONESHOT), 0u);
    // Compared with the starting count, so periods left open elsewhere in the process do not
    // matter.
    const int periods = TimerPeriodCountForTesting();
    EXPECT_EQ(timeBeginPeriod(0), UINT(TIMERR_NOCANDO));
    EXPECT_EQ(timeBeginPeriod(1), UINT(TIMERR_NOERROR));
    EXPECT_EQ(timeEndPeriod(1), UINT(TIMERR_NOERROR));
    EXPECT_EQ(TimerPeriodCountForTesting(), periods);
    TimerFailForTesting(TRUE, TRUE);
    EXPECT_EQ(timeSetEvent(5, 0, Record, 0, TIME_ONESHOT), 0u);
    EXPECT_EQ(timeBeginPeriod(1), UINT(TIMERR_NOCANDO));
    TimerFailForTesting(FALSE, FALSE);
    EXPECT_EQ(timeGetTime(), UserTickCount());
}

TEST(DrawDib, StretchesAPackedBitmapIntoADc)
{
    HDRAWDIB dd = DrawDibOpen();
    ASSERT_TRUE(dd);
    // A 2 x 2 bottom-up picture: the bottom row red and green, the top row blue and white.
    struct {
        BITMAPINFOHEADER h;
        // The pixels follow the header directly, which is where DrawDibDraw looks when lpBits is
        // null.
        DWORD px[4];
    } dib{};
    dib.h.biSize = sizeof(BITMAPINFOHEADER);
    dib.h.biWidth = 2;
    dib.h.biHeight = 2;
    dib.h.biPlanes = 1;
    dib.h.biBitCount = 32;
    dib.px[0] = 0xFF0000;
    dib.px[1] = 0x00FF00;
    dib.px[2] = 0x0000FF;
    dib.px[3] = 0xFFFFFF;
    HDC dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap.
    HBITMAP bm = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_TRUE(DrawDibDraw(dd, dc, 0, 0, 8, 8, &dib.h, nullptr, 0, 0, -1, -1, 0));
    // Each source pixel covers 4 x 4 target pixels, so 1 and 6 fall well inside the two halves.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 6, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 6), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 6, 6), RGB(0, 255, 0));
    // Bad sizes and handles are refused.
    EXPECT_FALSE(DrawDibDraw(dd, dc, 0, 0, 8, 8, &dib.h, nullptr, 1, 0, 2, 2, 0));
    EXPECT_TRUE(DrawDibClose(dd));
    EXPECT_FALSE(DrawDibClose(dd));
    EXPECT_FALSE(DrawDibDraw(dd, dc, 0, 0, 8, 8, &dib.h, nullptr, 0, 0, -1, -1, 0));
    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}
