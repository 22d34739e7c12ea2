/*
 * Checks the arithmetic behind dragging an anchor's handles with tables of worked results, without
 * any view or tracker. One part asks where each handle sits and how large it is, another which
 * rectangle a resize gives, the last which angle a rotation gives. The two meet in the turned
 * case, where handle positions before and after a resize show that the fixed corner stayed in
 * place. Coordinates have y growing downwards, and a turned figure turns about the centre of its
 * rectangle.
 */
#include "libs/qvo/layout/AnchorDrag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qvo {
namespace {

// A float, as the angles under test are; its rounding is why positions are compared within 1e-4
// and not exactly.
constexpr float quarter = static_cast<float>(std::numbers::pi / 2);

void expect_near(const DPoint& got, const DPoint& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
}

void expect_near(const DRect& got, const DRect& want, const char* what)
{
    EXPECT_NEAR(got.x0, want.x0, 1e-4) << what;
    EXPECT_NEAR(got.y0, want.y0, 1e-4) << what;
    EXPECT_NEAR(got.x1, want.x1, 1e-4) << what;
    EXPECT_NEAR(got.y1, want.y1, 1e-4) << what;
}

// s is the view scale, with 0 for a context that has none; half is half the side of the square
// handle.
struct HandleCase {
    LONG kind;
    double s;
    float angle;
    DPoint centre;
    double half;
};

TEST(AnchorHandles, PositionsAtScaleOneHalfAndTurned)
{
    const DRect r{0, 0, 100, 50};
    // Corners and the rotation handle have a half size of 1 + 3s, edges 3s, and the rotation
    // handle sits 10s above the top. At s = 2 that gives 7 and y = -20. A right-angle turn takes
    // an offset (x, y) from the centre to (-y, x): corner (0,0) is (-50,-25) from (50,25) and
    // lands on (75,-25).
    const HandleCase cases[] = {
        // scale 1, no turn: all nine
        {0, 1, 0, {0, 0}, 4}, {1, 1, 0, {100, 0}, 4}, {2, 1, 0, {0, 50}, 4}, {3, 1, 0, {100, 50}, 4},
        {4, 1, 0, {50, 0}, 3}, {5, 1, 0, {0, 25}, 3}, {6, 1, 0, {50, 50}, 3}, {7, 1, 0, {100, 25}, 3},
        {8, 1, 0, {50, -10}, 4},
        // scale 1/2 and 2
        {0, 0.5, 0, {0, 0}, 2.5}, {4, 0.5, 0, {50, 0}, 1.5}, {8, 0.5, 0, {50, -5}, 2.5}, {8, 2, 0, {50, -20}, 7},
        // turned by a right angle about (50, 25)
        {0, 1, quarter, {75, -25}, 4}, {3, 1, quarter, {25, 75}, 4}, {4, 1, quarter, {75, 25}, 3},
        {7, 1, quarter, {50, 75}, 3}, {8, 0, quarter, {75, 25}, 1}, {8, 1, quarter, {85, 25}, 4},
        // no scale in the context
        {1, 0, 0, {100, 0}, 1}, {6, 0, 0, {50, 50}, 0},
    };
    for (const HandleCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << k.kind << " s " << k.s << " angle " << k.angle);
        expect_near(handle_centre(k.kind, r, k.angle, k.s), k.centre, "centre");
        EXPECT_EQ(handle_half_size(k.kind, k.s), k.half);
    }
}

struct DragCase {
    const char* what;
    LONG kind;
    DPoint pointer;
    DWORD modifiers;
    bool applied;
    DRect result;
};

TEST(AnchorDrag, ResizeRules)
{
    const DRect start{0, 0, 100, 50};
    // Ctrl mirrors the change on the opposite side, so the centre stays. Shift keeps the ratio of
    // 2 to 1 and takes the larger growth: 80/50 = 1.6 beats 150/100 = 1.5, so the width becomes
    // 160. With both, the extra 60 and 30 are mirrored to -60 and -30. A side that shrinks to
    // nothing is refused, yet one dragged past its opposite is accepted inverted.
    const DragCase cases[] = {
        {"corner", handle_bottom_right, {150, 80}, 0, true, {0, 0, 150, 80}},
        {"corner with Ctrl", handle_bottom_right, {150, 80}, modifier_ctrl, true, {-50, -30, 150, 80}},
        {"corner with Shift: height wins", handle_bottom_right, {150, 80}, modifier_shift, true, {0, 0, 160, 80}},
        {"corner with Shift and Ctrl", handle_bottom_right, {150, 80}, modifier_shift | modifier_ctrl, true,
         {-60, -30, 160, 80}},
        {"top-left corner", handle_top_left, {-10, -10}, 0, true, {-10, -10, 100, 50}},
        {"only one Ctrl bit is no Ctrl", handle_bottom_right, {150, 80}, 0x1, true, {0, 0, 150, 80}},
        {"top edge ignores x", handle_top, {30, -20}, 0, true, {0, -20, 100, 50}},
        {"top edge ignores Shift", handle_top, {30, -20}, modifier_shift, true, {0, -20, 100, 50}},
        {"top edge with Ctrl", handle_top, {30, -20}, modifier_ctrl, true, {0, -20, 100, 70}},
        {"left edge onto the right side: too thin", handle_left, {100, 10}, 0, false, {}},
        {"left edge across the right side: inverted", handle_left, {130, 10}, 0, true, {130, 0, 100, 50}},
        {"Shift level with the fixed corner: refused", handle_bottom_right, {50, 0}, modifier_shift, false, {}},
    };
    for (const DragCase& k : cases) {
        // The -1 values are a marker: a refused drag must leave the caller's rectangle untouched.
        DRect out{-1, -1, -1, -1};
        EXPECT_EQ(drag_resize(k.kind, start, 0, k.pointer, k.modifiers, false, out), k.applied) << k.what;
        if (k.applied) {
            expect_near(out, k.result, k.what);
        } else {
            EXPECT_EQ(out, (DRect{-1, -1, -1, -1})) << k.what;
            EXPECT_FALSE(std::isnan(out.x0));
        }
    }
}

TEST(AnchorDrag, KeepingProportionsByObjectPropertyActsLikeShift)
{
    DRect out{};
    ASSERT_TRUE(drag_resize(handle_bottom_right, {0, 0, 100, 50}, 0, {150, 80}, 0, true, out));
    expect_near(out, {0, 0, 160, 80}, "keep");
}

TEST(AnchorDrag, TurnedFigureKeepsTheOppositeCornerOnScreen)
{
    const DRect start{0, 0, 100, 50};
    // A corner's centre does not depend on the scale, so 0 will do here; the corner is at
    // (75,-25).
    const DPoint fixedOnScreen = handle_centre(handle_top_left, start, quarter, 0);
    // Drag the bottom-right handle (on screen at (25, 75)) outwards.
    DRect out{};
    // From the fixed corner the pointer is (-60,120) away; turned back by the right angle this is
    // (120,60), the new width and height. The new size also moves the centre of turning, so the
    // rectangle has to shift to hold the corner.
    ASSERT_TRUE(drag_resize(handle_bottom_right, start, quarter, {15, 95}, 0, false, out));
    EXPECT_NEAR(out.x1 - out.x0, 120, 1e-4);
    EXPECT_NEAR(out.y1 - out.y0, 60, 1e-4);
    expect_near(handle_centre(handle_top_left, out, quarter, 0), fixedOnScreen, "fixed corner");
}

TEST(AnchorDrag, RotationHandle)
{
    const DRect start{0, 0, 100, 50};
    // About the centre (50,25) the press points straight up and the pointer straight right, which
    // is a quarter turn added to the starting 0.25. The next line goes left and subtracts it.
    EXPECT_FLOAT_EQ(drag_rotate(start, 0.25f, {50, -10}, {85, 25}), 0.25f + quarter);
    EXPECT_FLOAT_EQ(drag_rotate(start, 0.25f, {50, -10}, {15, 25}), 0.25f - quarter);
    // A press on the centre has no direction to measure from, so the angle is kept.
    EXPECT_FLOAT_EQ(drag_rotate(start, 0.25f, {50, 25}, {15, 25}), 0.25f) << "press on the centre: no turn";
}

} // namespace
} // namespace qvo
