/*
 * Exercises a canvas as a container: the stacking order of its children, their parent links,
 * placement, resizing and painting, and the undo operations that its changes record. Recording
 * depends on the view context: a change is recorded while a tape is stored there, and taking the
 * tape out ends it. The tests therefore call record() just before the change under study and
 * stop() before playing the tape, so playback runs with no tape in the context. Children are
 * compared by identity, because the same object may be held through different interfaces.
 */
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/layout/UndoTape.h"
#include "libs/qvo/objects/Canvas.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvo/objects/UndoOps.h"
#include "libs/qvo/tests/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace qvo {
namespace {

using namespace qvo::testing;

// Counts the operations handed to it and plays them like a tape.
class CountingTape : public O_entity_root, public undo::I_tape {
public:
    result32 final_construct() { return ok; }
    result32 add(undo::I_op* op) override
    {
        // The tape becomes the owner of the operation and frees it when the tape itself goes.
        ops.emplace_back(op);
        return ok;
    }
    result32 undo(ctx::c_ctx c) override
    {
        // Undo runs newest first, because a later operation starts from the state an earlier one
        // left. Neither undo nor redo drops operations, so one tape can be played back and forth.
        for (auto it = ops.rbegin(); it != ops.rend(); ++it)
            (*it)->undo(c);
        return ok;
    }
    result32 redo(ctx::c_ctx c) override
    {
        for (auto& op : ops)
            op->redo(c);
        return ok;
    }
    result32 discard(ctx::c_ctx) override { return ok; }
    std::vector<std::unique_ptr<undo::I_op>> ops;
};

// The members are initialised in the order they are declared, and the later ones use the earlier:
// the body needs the view, and the canvas needs both. Keep that order when adding members.
struct CanvasFixture {
    ctx::c_ctx view = ctx::c_ctx::sub_of(ctx::c_ctx::root_at(3), 6);
    TPtr<I_the_object> body = create_the_object(view);
    TPtr<I_root_group> canvas = create_canvas_object(view, {100, 100, 200, 150}, body);
    TPtr<CountingTape> tape;

    TPtr<I_base_object> object(DRect r)
    {
        TPtr<I_the_object> o = create_the_object(view);
        query<I_anchor>(o)->set_rect(view, r.x0, r.y0, r.x1, r.y1);
        return query<I_base_object>(o);
    }
    void record()
    {
        // Each call starts a fresh tape, so counts and playback cover only what follows this call.
        tape = query<CountingTape>(construct_entity<CountingTape>());
        view.put_entity(ctx::keys::undo_tape, tape);
    }
    // Stops recording; the tape keeps its operations.
    void stop() { view.remove(ctx::keys::undo_tape); }
    std::vector<I_entity*> children()
    {
        std::vector<I_entity*> out;
        // iterate() returns an iterator the caller has to free, hence the unique_ptr.
        std::unique_ptr<object_iterator> it(canvas->iterate());
        for (; !it->is_done(); it->next())
            out.push_back(it->current()->identity());
        return out;
    }
    DRect rect_of(const TPtr<I_base_object>& o) { return query<I_anchor>(o)->get_rect(view); }
    DRect canvas_rect() { return query<I_anchor>(canvas)->get_rect(view); }
};

TEST(Canvas, FactoryPlacesTheBodyAndAnswersAsACanvas)
{
    CanvasFixture f;
    ASSERT_TRUE(f.canvas);
    EXPECT_EQ(f.canvas_rect(), (DRect{100, 100, 200, 150}));
    TPtr<I_base_object> b = query<I_base_object>(f.canvas);
    EXPECT_EQ(b->get_kind(f.view), 1);
    EXPECT_EQ(b->get_shape_type(f.view), 4095);
    EXPECT_EQ(b->get_shape_status(f.view), nothing_done);
    // The body handed to the factory is the very object the canvas gives back, not a copy.
    EXPECT_EQ(query<I_canvas_object>(f.canvas)->get_object(f.view)->identity(), f.body->identity());
    EXPECT_FALSE(query<I_clone>(f.canvas)->clone(f.view));
    EXPECT_EQ(query<I_actions>(f.canvas)->do_action(f.view, 0x70004), action_unrecognised);
    EXPECT_EQ(f.canvas->reserved_op_1(f.view, TPtr<I_objects>()), not_implemented);
    EXPECT_EQ(f.canvas->stack_op_4(f.view, TPtr<I_objects>()), not_implemented);
    EXPECT_FALSE(f.canvas->group_objects(f.view, TPtr<I_objects>()));
}

TEST(Canvas, HitTestIncludesXEdgesButNotYEdges)
{
    CanvasFixture f;
    TPtr<I_hit_test> h = query<I_hit_test>(f.canvas);
    EXPECT_TRUE(h->is_hit(f.view, {100, 120}));
    // The point lies on the top edge, y = 100, and misses, while x = 100 above lies on the left
    // edge and hits.
    EXPECT_FALSE(h->is_hit(f.view, {150, 100}));
    EXPECT_EQ(h->hit_object(f.view, {150, 120}).entity<I_entity>()->identity(), f.canvas->identity());
    EXPECT_TRUE(h->hit_object(f.view, {150, 100}).is_empty());
}

TEST(Canvas, InsertPlacesAndIndexOfAnswers)
{
    CanvasFixture f;
    TPtr<I_base_object> a = f.object({0, 0, 1, 1}), b = f.object({0, 0, 1, 1}), c = f.object({0, 0, 1, 1});
    EXPECT_EQ(f.canvas->insert(f.view, a, 0), ok);
    // An index past the end is clamped, so b lands on top of a. Inserting c at 0 then pushes both
    // up, giving c, a, b.
    EXPECT_EQ(f.canvas->insert(f.view, b, 99), ok);
    EXPECT_EQ(f.canvas->insert(f.view, c, 0), ok);
    // An object that is already a child is refused, not moved to the new index.
    EXPECT_EQ(f.canvas->insert(f.view, c, 0), failed);
    EXPECT_EQ(f.children(), (std::vector<I_entity*>{c->identity(), a->identity(), b->identity()}));
    EXPECT_EQ(f.canvas->index_of(f.view, b), 2);
    EXPECT_EQ(f.canvas->index_of(f.view, f.object({})), -1);
    EXPECT_EQ(f.canvas->index_of(f.view, TPtr<I_base_object>()), -1);
    EXPECT_EQ(query<I_node>(a)->get_parent()->identity(), f.canvas->identity());
    // The z order is the place among the siblings: a is 1, between c at 0 and b at 2.
    EXPECT_EQ(a->get_z_order(f.view), 1);
    EXPECT_EQ(f.canvas->remove(f.view, a), ok);
    EXPECT_EQ(f.canvas->remove(f.view, a), failed);
    EXPECT_FALSE(query<I_node>(a)->get_parent());
    EXPECT_EQ(f.canvas->move_in(f.view, TPtr<I_base_object>(), {}), failed);
}

TEST(Canvas, MoveInTakesTheObjectFromItsOldRootGroup)
{
    CanvasFixture f;
    TPtr<I_root_group> other = create_canvas_object(f.view, {0, 0, 50, 50}, create_the_object(f.view));
    TPtr<I_base_object> a = f.object({0, 0, 1, 1});
    // This happens before record(), so it stays off the tape and is the state that undo has to
    // come back to.
    other->move_in(f.view, a, {1, 1, 2, 2});
    EXPECT_EQ(other->count(), 1);
    f.record();
    EXPECT_EQ(f.canvas->move_in(f.view, a, {3, 3, 4, 4}), ok);
    EXPECT_EQ(other->count(), 0);
    EXPECT_EQ(f.canvas->count(), 1);
    EXPECT_EQ(f.rect_of(a), (DRect{3, 3, 4, 4}));
    EXPECT_EQ(f.tape->ops.size(), 3u); // removal there, addition here, the placement
    // The object is already a child here, so only its placement is recorded, which brings the tape
    // from 3 to 4 operations.
    EXPECT_EQ(f.canvas->move_in(f.view, a, {5, 5, 6, 6}), ok);
    EXPECT_EQ(f.canvas->count(), 1);
    EXPECT_EQ(f.tape->ops.size(), 4u);
    f.stop();
    // Played backwards, the rectangle goes from {5, 5, 6, 6} to {3, 3, 4, 4} to {1, 1, 2, 2}; then
    // the object leaves this canvas and returns to the other one.
    f.tape->undo(f.view);
    EXPECT_EQ(f.canvas->count(), 0);
    EXPECT_EQ(other->count(), 1);
    EXPECT_EQ(f.rect_of(a), (DRect{1, 1, 2, 2}));
    f.tape->redo(f.view);
    EXPECT_EQ(f.canvas->count(), 1);
    EXPECT_EQ(other->count(), 0);
    EXPECT_EQ(f.rect_of(a), (DRect{5, 5, 6, 6}));
}

TEST(Canvas, UndoOfAPoseRestoresRectAndAngle)
{
    CanvasFixture f;
    TPtr<I_base_object> a = f.object({0, 0, 10, 10});
    f.canvas->insert(f.view, a, -1);
    f.record();
    const D_pose pose{0, {5, 5, 15, 15}, 0.0f};
    EXPECT_EQ(f.canvas->apply_pose(f.view, a, &pose), ok);
    f.stop();
    EXPECT_EQ(f.rect_of(a), (DRect{5, 5, 15, 15}));
    f.tape->undo(f.view);
    EXPECT_EQ(f.rect_of(a), (DRect{0, 0, 10, 10}));
    f.tape->redo(f.view);
    EXPECT_EQ(f.rect_of(a), (DRect{5, 5, 15, 15}));
    // An object that is not a child of the canvas cannot be posed through it.
    EXPECT_EQ(f.canvas->apply_pose(f.view, f.object({}), &pose), failed);
}

TEST(Canvas, UndoOfAdditionAndDeletionKeepsTheStackingPlace)
{
    CanvasFixture f;
    TPtr<I_base_object> a = f.object({}), b = f.object({}), c = f.object({}), d = f.object({});
    for (auto& o : {a, b})
        f.canvas->insert(f.view, o, -1);
    f.record();
    f.canvas->insert(f.view, c, -1);
    f.stop();
    // d goes on top of c while nothing records. Redoing the addition of c must therefore use the
    // place it had, index 2, and not the current end; otherwise the order would become a, b, d, c.
    f.canvas->insert(f.view, d, -1);
    ASSERT_EQ(f.tape->ops.size(), 1u);
    f.tape->ops[0]->undo(f.view);
    EXPECT_EQ(f.children(), (std::vector<I_entity*>{a->identity(), b->identity(), d->identity()}));
    f.tape->ops[0]->redo(f.view);
    EXPECT_EQ(f.children(), (std::vector<I_entity*>{a->identity(), b->identity(), c->identity(), d->identity()}));
    EXPECT_EQ(f.tape->ops[0]->discard(f.view), ok);

    // A new tape holds only the removal of b, so undoing it puts b back at index 1 and leaves the
    // earlier addition of c alone.
    f.record();
    f.canvas->remove(f.view, b);
    f.stop();
    f.tape->undo(f.view);
    EXPECT_EQ(f.children(), (std::vector<I_entity*>{a->identity(), b->identity(), c->identity(), d->identity()}));
    f.tape->redo(f.view);
    EXPECT_EQ(f.children(), (std::vector<I_entity*>{a->identity(), c->identity(), d->identity()}));
}

TEST(Canvas, NothingRecordsWithoutATape)
{
    CanvasFixture f;
    TPtr<I_base_object> a = f.object({});
    // The context holds no tape in this test, and inserting, moving and removing have to work all
    // the same.
    f.canvas->insert(f.view, a, -1);
    f.canvas->move_in(f.view, a, {1, 1, 2, 2});
    f.canvas->remove(f.view, a);
    EXPECT_EQ(f.canvas->count(), 0);
}

TEST(Canvas, DeleteObjectsIsOneUndoStep)
{
    CanvasFixture f;
    TPtr<I_base_object> a = f.object({}), b = f.object({}), c = f.object({});
    for (auto& o : {a, b, c})
        f.canvas->insert(f.view, o, -1);
    // The list is out of stacking order and ends with an object the canvas does not hold. The
    // batch counts all three, but the deletion passes over the stranger and still answers ok.
    const std::vector<TPtr<I_base_object>> listed{c, a, f.object({})};
    TPtr<I_objects> batch =
        create_batch_objects(f.view, iterators::impl::make_simple<object_iterator>(listed));
    ASSERT_EQ(batch->count(), 3);
    f.record();
    EXPECT_EQ(f.canvas->delete_objects(f.view, batch), ok);
    f.stop();
    // Two children were deleted, yet they share a single operation, so one undo brings both back.
    EXPECT_EQ(f.tape->ops.size(), 1u);
    EXPECT_EQ(f.children(), (std::vector<I_entity*>{b->identity()}));
    EXPECT_FALSE(query<I_node>(a)->get_parent());
    // Undo must restore the parent links as well as the order a, b, c, although the batch named c
    // before a.
    f.tape->undo(f.view);
    EXPECT_EQ(f.children(), (std::vector<I_entity*>{a->identity(), b->identity(), c->identity()}));
    EXPECT_EQ(query<I_node>(a)->get_parent()->identity(), f.canvas->identity());
    f.tape->redo(f.view);
    EXPECT_EQ(f.children(), (std::vector<I_entity*>{b->identity()}));
}

TEST(Canvas, RestoreStateRefusesAnotherCanvasSnapshot)
{
    CanvasFixture f;
    TPtr<I_root_group> other = create_canvas_object(f.view, {}, create_the_object(f.view));
    other->insert(f.view, f.object({}), -1);
    smart_pointer<I_state> s = query<I_memento>(other)->save_state(f.view);
    // A snapshot belongs to the canvas that saved it. The other canvas has one child, so a count
    // of 0 here shows that the refused restore changed nothing.
    EXPECT_EQ(query<I_memento>(f.canvas)->restore_state(f.view, s), failed);
    EXPECT_EQ(query<I_memento>(f.canvas)->restore_state(f.view, smart_pointer<I_state>()), failed);
    EXPECT_EQ(f.canvas->count(), 0);
    EXPECT_EQ(s->owner()->identity(), other->identity());
}

TEST(Canvas, ResizingKeepsChildrenInPlace)
{
    CanvasFixture f;
    TPtr<I_base_object> a = f.object({10, 10, 20, 20});
    f.canvas->insert(f.view, a, -1);
    TPtr<I_anchor> anchor = query<I_anchor>(f.canvas);
    // Growing by 0.5: children keep their local place.
    anchor->set_rect(f.view, 100, 100, 200.5, 150);
    // Only the right edge moved, so the children's distance from the left edge is unchanged.
    EXPECT_EQ(f.rect_of(a), (DRect{10, 10, 20, 20}));
    // Growing 10 to the left: the child moves +10 locally and stays put on the page.
    anchor->set_rect(f.view, 90, 100, 200.5, 150);
    EXPECT_EQ(f.rect_of(a), (DRect{20, 10, 30, 20}));
    // The body always fills the canvas in local coordinates: 200.5 - 90 = 110.5 wide and 50 high,
    // starting at 0.
    EXPECT_EQ(query<I_anchor>(f.body)->get_rect(f.view), (DRect{0, 0, 110.5, 50}));
    // Shrinking past the child's right edge keeps the edge at the child.
    anchor->set_rect(f.view, 90, 100, 110, 150);
    // The child's right edge is 30 locally, which is 90 + 30 = 120 on the page, so the requested
    // 110 is raised to 120.
    EXPECT_EQ(f.canvas_rect(), (DRect{90, 100, 120, 150}));
    // A canvas does not turn: the angle is ignored and stays 0.
    anchor->set_angle(f.view, 1.0f);
    EXPECT_EQ(anchor->get_angle(f.view), 0.0f);
}

TEST(Canvas, RendersOnlyWithTheDrawingPassMarker)
{
    CanvasFixture f;
    std::vector<std::string> gfxLog;
    f.view.put_entity(ctx::keys::old_gfx, recording_gfx(&gfxLog));
    TPtr<I_the_object> child = create_the_object(f.view);
    child->set_shape(f.view, fake_shape("child"));
    f.body->set_shape(f.view, fake_shape("body"));
    f.canvas->insert(f.view, query<I_base_object>(child), -1);
    query<I_anchor>(child)->set_rect(f.view, 1, 1, 2, 2);
    // The view has a graphics recorder but no marker, so this call must not draw at all.
    query<I_render>(f.canvas)->render(f.view);
    EXPECT_TRUE(gfxLog.empty());
    ctx::c_ctx call = ctx::c_ctx::method(f.view);
    // The marker goes into a context made for this one call, which still finds the recorder of the
    // view, while the view itself stays unmarked.
    call.put_value<ULONG>(ctx::keys::signal_arg, 123);
    query<I_render>(f.canvas)->render(call);
    // The push maps the local 100 by 50 area onto the page, and the last restore closes it. In
    // between the body is painted before the child, each with two apply and restore pairs, of
    // which only the first draws the shape.
    EXPECT_EQ(gfxLog, (std::vector<std::string>{"push (100,100,200,150)(0,0,100,50) 0.000000",
                                                "apply (0,0,0,0)(0,0,0,0) 0.000000", "body.render", "restore",
                                                "apply (0,0,0,0)(0,0,0,0) 0.000000", "restore",
                                                "apply (1,1,2,2)(1,1,2,2) 0.000000", "child.render", "restore",
                                                "apply (1,1,2,2)(1,1,2,2) 0.000000", "restore", "restore"}));
}

} // namespace
} // namespace qvo
