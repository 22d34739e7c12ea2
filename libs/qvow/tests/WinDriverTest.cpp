/*
 * Drives the window driver with hand-made messages and a real window. translate turns a message
 * into an event and publishes the event and pointer position in the view context, while on_message
 * also says whether the message was consumed. The tests read the results back from the context and
 * from the system's capture and cursor. Simulated keyboard state is shared by the process, so it
 * is reset in SetUp and again after the test that presses keys.
 */
#include "libs/qvow/input/WinDriver.h"

#include "libs/qvo/ctx/Keys.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

namespace {

using namespace qvo;
using namespace qvo::input;

// Packs a point as mouse messages do, x in the low 16 bits and y in the high 16. The WORD casts
// cut off the sign bits: -5 becomes 0xFFFB, so a negative x could not spill into y. The receiver
// must sign-extend each half, which the tests check with y = -5.
LPARAM at(int x, int y)
{
    return static_cast<LPARAM>((static_cast<UINT32>(static_cast<WORD>(y)) << 16) | static_cast<WORD>(x));
}

class WinDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QvowDriverTest";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"QvowDriverTest", u"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_TRUE(window);
        driver = create_win_driver(view, window);
        ASSERT_TRUE(driver);
        TestInputResetForTesting();
    }
    void TearDown() override { DestroyWindow(window); }

    // The same driver object seen through its other interface, for calls that carry no window
    // message.
    TPtr<I_driver> core_side() { return query<I_driver>(driver); }

    HWND window = nullptr;
    ctx::c_ctx view = ctx::c_ctx::root_at(ctx::level_view);
    TPtr<I_win_driver> driver;
};

TEST_F(WinDriver, MouseMessagesPublishTheirPointsAndEvents)
{
    const struct {
        UINT message;
        WPARAM keys;
        DEvent event;
        INT32 modifiers;
        // Context key under which the point of this message is also kept; 0 means that the loop
        // checks no such key.
        LONG point_key;
    } cases[] = {
        {WM_LBUTTONDOWN, 0, mouse_lbdown, 0, 0x24},
        {WM_LBUTTONUP, MK_SHIFT, mouse_lbup, 0xC, 0x25},
        {WM_LBUTTONDBLCLK, MK_CONTROL, mouse_lbdbl, 0x3, 0},
        {WM_RBUTTONDOWN, MK_SHIFT | MK_CONTROL, mouse_rbdown, 0xF, 0x26},
        {WM_RBUTTONUP, 0, mouse_rbup, 0, 0x27},
        {WM_MOUSEMOVE, 0, mouse_move, 0, 0},
    };
    int x = 10;
    for (const auto& c : cases) {
        // Each case gets its own x (17, 24, 31 and so on), so a point left by the case before
        // cannot pass.
        x += 7;
        // Cleared every round, so that once the loop has ended the key can only be present if a
        // message after the button press wrote it.
        view.remove_local(0x24);
        const DEvent ev = driver->translate(view, c.message, c.keys, at(x, -5));
        EXPECT_TRUE(ev == c.event) << c.message;
        EXPECT_EQ(ev.flags, c.modifiers) << c.message;
        EXPECT_EQ(view.get<DEvent>(ctx::keys::key_event).flags, c.modifiers);
        EXPECT_EQ(view.get<DPoint>(ctx::keys::pointer_position).x, x);
        EXPECT_EQ(view.get<DPoint>(ctx::keys::pointer_position).y, -5);
        if (c.point_key) {
            EXPECT_EQ(view.get<DPoint>(c.point_key, DPoint{-1, -1}).x, x) << c.message;
        }
    }
    EXPECT_EQ(view.get<DPoint>(0x24, DPoint{-1, -1}).x, -1); // the double click wrote no second key

    // The wheel moves the last point but is no event and is not consumed.
    view.put_value(ctx::keys::key_event, DEvent{1, 2, 3});
    EXPECT_EQ(driver->on_message(view, WM_MOUSEWHEEL, 0, at(3, 4)), message_not_consumed);
    EXPECT_EQ(core_side()->pointer_position().x, 3.0);
    EXPECT_EQ(view.get<DEvent>(ctx::keys::key_event).code, 1);
    EXPECT_EQ(driver->on_message(view, WM_PAINT, 0, 0), message_not_consumed);
    EXPECT_EQ(driver->on_pair(1, 2), message_not_consumed);
}

TEST_F(WinDriver, OnlyAKeyGoingDownIsAnEventWithTheKeyboardsModifiers)
{
    DEvent ev = driver->translate(view, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(ev == key_ESC);
    EXPECT_TRUE(driver->translate(view, WM_KEYUP, VK_ESCAPE, 0) == event_none);
    EXPECT_TRUE(driver->translate(view, WM_CHAR, VK_ESCAPE, 0) == event_none);
    EXPECT_TRUE(driver->translate(view, WM_KEYDOWN, 'A', 0) == event_none);

    // Simulated keys go to the window with the focus, so it has to be set before they are sent.
    SetFocus(window);
    TestInputKey(VK_SHIFT, TRUE);
    TestInputKey(VK_CONTROL, TRUE);
    // The key state follows the messages as they are taken from the queue.
    TestPumpMessages();
    ev = driver->translate(view, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(ev.code, VK_LEFT);
    // Shift gives 0xC and Control 0x3, the same bits as for the mouse. Together with 0x400 they
    // make 0x40F, the value expected in the context as well.
    EXPECT_EQ(ev.qualifier, 0x400 | 0xC | 0x3);
    EXPECT_EQ(view.get<DEvent>(ctx::keys::key_event).qualifier, 0x40F);
    TestInputResetForTesting();
}

TEST_F(WinDriver, CaptureIsCountedAndConsumesEveryMessageWhileHeld)
{
    TPtr<I_driver> d = core_side();
    d->capture_pointer(view, 1);
    // Two captures need two releases: after the first release the window must still hold the
    // mouse.
    d->capture_pointer(view, 1);
    EXPECT_EQ(GetCapture(), window);
    d->release_pointer(view, 1);
    EXPECT_EQ(GetCapture(), window);
    EXPECT_EQ(driver->on_message(view, WM_SETCURSOR, 0, 0), message_consumed);
    // The wheel is passed on in the ordinary case, so being consumed here is due to the capture
    // alone.
    EXPECT_EQ(driver->on_message(view, WM_MOUSEWHEEL, 0, 0), message_consumed);
    d->release_pointer(view, 1);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(d->modifier_flags(), 0);
    // An unbalanced release does not leave a debt behind.
    d->release_pointer(view, 1);
    // If the extra release had taken the count to -1, this capture would only bring it back to 0
    // and the window would not get the mouse.
    d->capture_pointer(view, 1);
    EXPECT_EQ(GetCapture(), window);
    d->release_pointer(view, 1);

    // With 2 a single release is enough after two captures, whereas captures with 1 are counted.
    d->capture_pointer(view, 2);
    d->capture_pointer(view, 2);
    d->release_pointer(view, 2);
    EXPECT_EQ(d->modifier_flags(), 0);
}

TEST_F(WinDriver, TheToolsCursorIsSetOnlyWhenOneIsAsked)
{
    TPtr<I_input> input = create_input(view, core_side());
    ASSERT_TRUE(input);
    EXPECT_EQ(driver->on_message(view, WM_SETCURSOR, 0, 0), message_not_consumed);
    // The context holds a resource number cast to a pointer, not a cursor handle. LoadCursorW
    // returns a shared handle for a system cursor, so the handles can be compared directly.
    view.put_value(ctx::keys::cursor, reinterpret_cast<void*>(static_cast<UINT_PTR>(32515)));
    EXPECT_EQ(driver->on_message(view, WM_SETCURSOR, 0, 0), message_consumed);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(32515))));
    // An event nobody takes is passed on.
    EXPECT_EQ(driver->on_message(view, WM_LBUTTONDOWN, 0, at(1, 1)), message_not_consumed);
}

} // namespace
