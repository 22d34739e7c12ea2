/*
 * Checks that drawing changes travel through the sheet's ordinary undo stack. A change made inside
 * Step gets a recording context and becomes one undo step, while setup done with the plain context
 * leaves none. Undo and redo then have to bring back order, parents and rectangles. The first test
 * covers the record that carries a packed command, and the last ones cover states and records that
 * must be refused.
 */
#include "apps/qvcalc/drawing/SheetUndo.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "libs/qvo/core/RefCount.h"

using namespace qvo;
using drawtest::SheetTest;

namespace {

// A packed command that counts its plays and its life.
class CountingCmd : public undo::I_cmd {
public:
    // The counter belongs to the test and must outlive the command, whose destructor writes to it.
    explicit CountingCmd(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CountingCmd() override { --*m_alive; }
    const WCHAR* get_name() override { return u"counted"; }
    LONG get_id() override { return -1; }
    result32 undo(ctx::c_ctx) override { return ++undone, ok; }
    result32 redo(ctx::c_ctx) override { return ++redone, ok; }
    result32 discard(ctx::c_ctx) override { return ok; }
    TPtr<I_entity> get_command() override { return {}; }
    int undone = 0, redone = 0;

private:
    int* m_alive;
};

TEST(SSUndoRedoCmd, HoldsTheMarkerBlockAndItsCopyKeepsTheCommand)
{
    int alive = 0;
    {
        auto first = std::make_unique<SSUndoRedoCmd>(smart_pointer<undo::I_cmd>(make_counted<CountingCmd>(&alive)));
        // The marker is stored low byte first: 59508 is 0xE874, hence 0x74, 0xE8, 0, 0, followed
        // by four zero bytes for the second number.
        EXPECT_EQ(first->data, (std::vector<BYTE>{0x74, 0xE8, 0, 0, 0, 0, 0, 0})) << "59508, 0";
        EXPECT_EQ(first->action, 0);
        EXPECT_EQ(std::u16string(first->Label()), u"counted");
        SSUndoRedoCmd copy(*first);
        // Dropping the original shows that the copy holds its own reference: one command is still
        // alive, and it can still be undone through the copy. It dies with the copy at the end of
        // the block.
        first.reset();
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(copy.data.size(), 8u);
        EXPECT_EQ(copy.further[0], 0u);
        copy.Command()->undo(ctx::c_ctx::local());
    }
    EXPECT_EQ(alive, 0);
}

class SheetUndo : public SheetTest {};

TEST_F(SheetUndo, InsertionUndoneAndRedoneKeepsItsIndex)
{
    TPtr<I_base_object> a = Object({0, 0, 10, 10}), b = Object({20, 0, 30, 10}), n = Object({5, 5, 15, 15});
    stub->insert(c, a, -1);
    stub->insert(c, b, -1);
    Step([&](const ctx::c_ctx& v) { stub->insert(v, n, 1); });
    // The two insertions made with the plain context are not counted here, so undoing once takes
    // away n and leaves a and b.
    ASSERT_EQ(doc->GetUndoStackSize(), 2u) << "the sheet's base frame and the drawing step";
    EXPECT_EQ(std::u16string(doc->GetUndoText().GetString()), u"step");
    EXPECT_TRUE(doc->CanUndo());
    doc->Undo();
    EXPECT_EQ(Order(), Ids({a, b}));
    EXPECT_TRUE(doc->CanRedo());
    EXPECT_EQ(std::u16string(doc->GetRedoText().GetString()), u"step");
    doc->Redo();
    EXPECT_EQ(Order(), Ids({a, n, b}));
    doc->Undo();
    EXPECT_EQ(Order(), Ids({a, b}));
}

TEST_F(SheetUndo, MultipleRemovalComesBackInOrderWithItsParents)
{
    TPtr<I_base_object> a = Object({}), b = Object({}), d = Object({}), e = Object({});
    for (auto& o : {a, b, d, e})
        stub->insert(c, o, -1);
    // The set names e before a, against the stacking order. Undo must still put a back at the
    // bottom and e on top.
    Step([&](const ctx::c_ctx& v) { stub->delete_objects(v, Set({e, a})); });
    EXPECT_EQ(Order(), Ids({b, d}));
    EXPECT_FALSE(query<I_node>(a)->get_parent());
    doc->Undo();
    EXPECT_EQ(Order(), Ids({a, b, d, e}));
    for (auto& o : {a, e})
        EXPECT_EQ(query<I_node>(o)->get_parent()->identity(), static_cast<I_node*>(stub)->identity());
}

TEST_F(SheetUndo, StackingChangeUndoneRestoresTheWholeOrder)
{
    TPtr<I_base_object> a = Object({}), b = Object({}), d = Object({});
    for (auto& o : {a, b, d})
        stub->insert(c, o, -1);
    Step([&](const ctx::c_ctx& v) { stub->stack_op_2(v, Set({a})); });
    EXPECT_EQ(Order(), Ids({b, d, a}));
    doc->Undo();
    EXPECT_EQ(Order(), Ids({a, b, d}));
    doc->Redo();
    EXPECT_EQ(Order(), Ids({b, d, a}));
}

TEST_F(SheetUndo, MovedObjectComesBackWithItsRectangle)
{
    TPtr<I_base_object> a = Object({0, 0, 10, 10});
    stub->insert(c, a, -1);
    // The move is undone on the same object, so its anchor is asked directly and no new object is
    // looked up.
    Step([&](const ctx::c_ctx& v) { stub->move_in(v, a, {50, 60, 70, 80}); });
    doc->Undo();
    EXPECT_EQ(query<I_anchor>(a)->get_rect(c), (DRect{0, 0, 10, 10}));
    doc->Redo();
    EXPECT_EQ(query<I_anchor>(a)->get_rect(c), (DRect{50, 60, 70, 80}));
}

TEST_F(SheetUndo, DrawingStepsCountAgainstTheUndoDepth)
{
    doc->SetUndoDepth(3);
    for (int i = 0; i < 5; ++i)
        Step([&](const ctx::c_ctx& v) { stub->insert(v, Object({}), -1); });
    // Five steps were made, and the depth of 3 holds the stack at three entries.
    EXPECT_EQ(doc->GetUndoStackSize(), 3u);
}

TEST_F(SheetUndo, ForeignStateAndAGoneSheetAnswerMinusOne)
{
    CSDoc* other = wb->GetSheet(1);
    ASSERT_TRUE(other);
    STUB_sheet* otherStub = calcdraw::GetSheetStub(*other);
    otherStub->insert(c, Object({}), -1);
    smart_pointer<I_state> foreign = otherStub->save_state(c);
    stub->insert(c, Object({}), -1);
    // A state saved by another sheet's stub is refused, as is an empty one, and the object already
    // on this sheet stays.
    EXPECT_EQ(stub->restore_state(c, foreign), failed);
    EXPECT_EQ(stub->restore_state(c, smart_pointer<I_state>()), failed);
    EXPECT_EQ(stub->count(), 1);

    // The stub outlives its sheet through the state: it then refuses and touches nothing.
    TPtr<STUB_sheet> keep(otherStub);
    // Emptying the slot parts the stub from its sheet, while the reference in keep holds the stub
    // itself alive.
    other->SheetStubSlot().reset();
    // This state is the stub's own, so the refusal comes from the missing sheet and not from a
    // foreign state.
    EXPECT_EQ(keep->restore_state(c, foreign), failed);
    EXPECT_EQ(keep->insert(c, Object({}), -1), failed);
    EXPECT_EQ(keep->count(), 1);
}

TEST_F(SheetUndo, OtherRecordsAreNotDrawingSteps)
{
    // A plain undo record carries no drawing command, so the answer is false and the caller can
    // handle the record itself; a null record gets the same answer.
    CSTable::SSUndoRedoBuff plain;
    EXPECT_FALSE(calcdraw::UndoDrawingCommand(*doc, &plain));
    EXPECT_FALSE(calcdraw::RedoDrawingCommand(*doc, nullptr));
}

} // namespace
