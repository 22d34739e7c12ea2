/*
 * Tests the helpers that read and apply an object's rectangle and angle, compute rotated bounds,
 * find the undo tape in a context and undo by saved state. The anchor tests go through a real
 * object made by anchored, so values pass through its I_anchor interface in both directions.
 */
#include "libs/qvo/objects/AnchorState.h"
#include "libs/qvo/objects/Canvas.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvo/objects/UndoOps.h"
#include "libs/qvo/tests/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>

namespace qvo {
namespace {

TPtr<I_anchor> anchored(const ctx::c_ctx& c, DRect r, float angle)
{
    TPtr<I_anchor> a = query<I_anchor>(create_the_object(c));
    a->set_rect(c, r.x0, r.y0, r.x1, r.y1);
    a->set_angle(c, angle);
    return a;
}

TEST(AnchorState, ReadsWithFlagsZeroAndAppliesByFlags)
{
    ctx::c_ctx c = ctx::c_ctx::local();
    const AnchorState read = ReadAnchorState(c, anchored(c, {1, 2, 3, 4}, 0.25f));
    EXPECT_EQ(read.flags, 0);
    EXPECT_EQ(read.rect, (DRect{1, 2, 3, 4}));
    EXPECT_EQ(read.angle, 0.25f);
    EXPECT_EQ(ReadAnchorState(c, TPtr<I_anchor>()).rect, DRect{});

    struct Case {
        LONG flags;
        DRect rect;
        float angle;
    };
    // The flags hold parts back instead of selecting them: 1 leaves the target's rectangle, 2 its
    // angle and 3 both, while 0 applies everything. With flag 1 the target keeps 0, 0, 9, 9 but
    // takes the angle 0.25.
    const Case cases[] = {{0, {1, 2, 3, 4}, 0.25f}, {1, {0, 0, 9, 9}, 0.25f}, {2, {1, 2, 3, 4}, 0.5f},
                          {3, {0, 0, 9, 9}, 0.5f}};
    for (const Case& k : cases) {
        TPtr<I_anchor> a = anchored(c, {0, 0, 9, 9}, 0.5f);
        AnchorState s = read;
        s.flags = k.flags;
        ApplyAnchorState(c, a, s);
        EXPECT_EQ(a->get_rect(c), k.rect) << k.flags;
        EXPECT_EQ(a->get_angle(c), k.angle) << k.flags;
    }
    // Applying to an empty anchor must do nothing, just as reading one gives an empty rectangle.
    ApplyAnchorState(c, TPtr<I_anchor>(), read);
}

TEST(AnchorState, UndoTapeOnlyWhileRecording)
{
    ctx::c_ctx c = ctx::c_ctx::sub_of(ctx::c_ctx::root_at(3), 6);
    // With no tape in the context the answer is empty, which is how callers see that nothing is
    // being recorded.
    EXPECT_FALSE(GetUndoTape(c));
    TPtr<undo::I_tape> tape = undo::create_tape(c);
    c.put_entity(ctx::keys::undo_tape, tape);
    EXPECT_EQ(GetUndoTape(c).get(), tape.get());
    c.remove(ctx::keys::undo_tape);
}

TEST(AnchorState, RotatedBoundsTurnAboutTheCentre)
{
    const float quarter = static_cast<float>(std::numbers::pi / 2);
    // The centre is 2, 1 and a quarter turn swaps the half sizes 2 and 1, so x runs from 2 - 1 to
    // 2 + 1 and y from 1 - 2 to 1 + 2. The quarter is a rounded float, hence the tolerance.
    const DRect r = RotatedBounds({0, 0, 4, 2}, quarter);
    EXPECT_NEAR(r.x0, 1, 1e-6);
    EXPECT_NEAR(r.y0, -1, 1e-6);
    EXPECT_NEAR(r.x1, 3, 1e-6);
    EXPECT_NEAR(r.y1, 3, 1e-6);
    const D_rotation m = RotationAbout({2, 1}, quarter);
    EXPECT_EQ(m.sx, 1);
    EXPECT_EQ(m.sy, 1);
    // The centre is the fixed point of the rotation.
    EXPECT_NEAR(m.apply({2, 1}).x, 2, 1e-9);
}

TEST(AnchorState, ByStateUndoRestoresTheLayerOrder)
{
    ctx::c_ctx c = ctx::c_ctx::sub_of(ctx::c_ctx::root_at(3), 6);
    TPtr<I_root_group> canvas = create_canvas_object(c, {0, 0, 100, 100}, create_the_object(c));
    TPtr<I_base_object> a = query<I_base_object>(create_the_object(c));
    TPtr<I_base_object> b = query<I_base_object>(create_the_object(c));
    canvas->insert(c, a, -1);
    TPtr<I_memento> memento = query<I_memento>(canvas);
    UOP_by_state op;
    // The states have to be saved on either side of the insertion: the first holds a alone, the
    // second b in front of a. Redo must therefore bring b back at index 0 and not merely restore
    // the count.
    op.set_before(c, memento->save_state(c));
    canvas->insert(c, b, 0);
    op.set_after(c, memento->save_state(c));
    EXPECT_EQ(op.undo(c), ok);
    EXPECT_EQ(canvas->count(), 1);
    EXPECT_EQ(op.redo(c), ok);
    ASSERT_EQ(canvas->count(), 2);
    EXPECT_EQ(canvas->index_of(c, b), 0);
    // An operation that was never given a state has nothing to restore and reports failure.
    UOP_by_state empty;
    EXPECT_EQ(empty.undo(c), failed);
}

} // namespace
} // namespace qvo
