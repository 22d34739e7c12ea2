/*
 * Checks how a document's selection picks objects and acts on them: aligning, moving, ordering,
 * shadowing, grouping, dragging and deleting. The fixture makes a new document for each test and
 * clears its undo stack, so the undo counts cover only what the test does. Tests add boxes to the
 * first slide, select some, call one operation and compare boxes, z-order and undo steps, often
 * undoing and redoing to see the state return. Objects are compared by pointer, so they must keep
 * their identity through undo.
 */
#include "apps/qvshow/doc/Selection.h"

#include "ShowTestEnv.h"

#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"

#include <cstring>

namespace {

using qvshowtest::HintRecorder;

class ObjectSelection : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        doc = NewDoc();
        slide = doc->Slides()->GetFirst().get();
        sel = doc->GetSelection();
        doc->UndoStack().Clear();
    }
    void TearDown() override
    {
        // The undo steps are dropped while the document they belong to still exists, and the
        // document goes before the base class tears down.
        doc->UndoStack().Clear();
        doc.reset();
        ShowTest::TearDown();
    }
    // Adds a shape without selecting it. Creating one leaves no undo step, which the step counts
    // in the tests rely on.
    CPSlideObject* Box(float l, float t, float r, float b)
    {
        CPRectF box{l, t, r, b};
        return slide->NewObject(1, &box);
    }
    static CPRectF BoxOf(CPSlideObject* o)
    {
        CPRectF b;
        o->GetBoundingRect(b);
        return b;
    }
    Doc doc;
    // Borrowed from doc, like sel below, and valid only until doc is reset.
    CPSlide* slide = nullptr;
    CPSelection* sel = nullptr;
};

} // namespace

TEST_F(ObjectSelection, SelectFlagsTable)
{
    CPSlideObject* a = Box(0, 0, 10, 10);
    CPSlideObject* b = Box(0, 0, 10, 10);
    // Toggling adds an object that is not selected and removes one that is; extending appends, so
    // the list keeps the order of selection.
    sel->SelectObject(a, CPSelection::kToggle);
    EXPECT_EQ(sel->Objects(), (std::vector<CPSlideObject*>{a}));
    sel->SelectObject(a, CPSelection::kToggle);
    EXPECT_EQ(sel->GetObjectCount(), 0);
    sel->SelectObject(a, CPSelection::kToggle);
    sel->SelectObject(b, CPSelection::kExtend);
    EXPECT_EQ(sel->Objects(), (std::vector<CPSlideObject*>{a, b}));
    sel->SelectObject(b, CPSelection::kReplace);
    EXPECT_EQ(sel->Objects(), (std::vector<CPSlideObject*>{b}));
    sel->SelectObject(b, CPSelection::kDeselect);
    EXPECT_EQ(sel->GetObjectCount(), 0);
    HintRecorder rec;
    doc->AddObserver(&rec);
    // Given alone, this flag tells the observers (hint 257) but leaves the selection as it was.
    sel->SelectObject(a, CPSelection::kNotify);
    EXPECT_EQ(sel->GetObjectCount(), 0);
    EXPECT_TRUE(rec.Saw(257));
    // The recorder lives on the stack, so it must be unregistered before the test returns.
    doc->RemoveObserver(&rec);
    // Objects of another slide are refused.
    CPSlide* other = doc->NewSlideCommand();
    CPRectF box{0, 0, 1, 1};
    CPSlideObject* foreign = other->NewObject(1, &box);
    // Makes the first slide the selected one whatever adding a slide did, so that the object
    // really belongs to another slide.
    sel->SelectSlide(slide, CPSelection::kReplace);
    EXPECT_EQ(sel->AddObject(foreign), -1);
    EXPECT_EQ(sel->RemoveObject(foreign), -1);
}

TEST_F(ObjectSelection, DeleteObjectsIsOneStep)
{
    // Deleting with nothing selected returns 0 and leaves no empty step on the undo stack.
    EXPECT_EQ(sel->DeleteObjects(1), 0);
    EXPECT_FALSE(doc->UndoStack().CanUndo());
    CPSlideObject* a = Box(0, 0, 10, 10);
    CPSlideObject* b = Box(0, 0, 10, 10);
    Box(0, 0, 10, 10);
    sel->SelectObject(a, CPSelection::kExtend);
    sel->SelectObject(b, CPSelection::kExtend);
    sel->DeleteObjects(1);
    EXPECT_EQ(slide->ObjectCount(), 1);
    EXPECT_EQ(doc->UndoStack().UndoCount(), 1u);
    doc->Undo();
    EXPECT_EQ(slide->ObjectCount(), 3);
    // Undo puts the objects back at their old depth too: the first is at the bottom again, not on
    // top of the one that stayed.
    EXPECT_EQ(slide->ObjectsInZOrder()[0], a);
}

TEST_F(ObjectSelection, AlignTable)
{
    struct Case {
        int kind;
        CPRectF moved;
    };
    // Kinds 0 to 2 align left, centre and right and change only x; 3 to 5 align top, middle and
    // bottom and change only y. For kind 1 the 10-wide box in the 100-wide frame starts at (100 -
    // 10) / 2 = 45.
    const Case cases[] = {
        {0, {0, 20, 10, 30}},  {1, {45, 20, 55, 30}}, {2, {90, 20, 100, 30}},
        {3, {30, 0, 40, 10}},  {4, {30, 45, 40, 55}}, {5, {30, 90, 40, 100}},
    };
    for (const Case& c : cases) {
        // The frame encloses the small box, so the two together span 0 to 100 and the frame has no
        // reason to move. Pairs from earlier rounds stay on the slide but are not selected.
        CPSlideObject* frame = Box(0, 0, 100, 100);
        CPSlideObject* small = Box(30, 20, 40, 30);
        sel->SelectOnlyObject(frame);
        sel->SelectObject(small, CPSelection::kExtend);
        doc->UndoStack().Clear();
        sel->AlignObjects(c.kind, true);
        EXPECT_EQ(BoxOf(small), c.moved) << c.kind;
        EXPECT_EQ(BoxOf(frame), (CPRectF{0, 0, 100, 100}));
        EXPECT_EQ(doc->UndoStack().UndoCount(), 1u);
        doc->Undo();
        EXPECT_EQ(BoxOf(small), (CPRectF{30, 20, 40, 30}));
    }
    // Against the slide.
    CPSlideObject* o = Box(0, 0, 20, 20);
    sel->SelectOnlyObject(o);
    // With this set, one object is enough: its right edge goes to the slide's width of 720, so the
    // 20-wide box starts at 700.
    sel->alignToSlide = 1;
    sel->AlignObjects(2, false);
    EXPECT_EQ(BoxOf(o), (CPRectF{700, 0, 720, 20}));
}

TEST_F(ObjectSelection, NudgeArrangeAndShadows)
{
    CPSlideObject* a = Box(0, 0, 10, 10);
    CPSlideObject* b = Box(0, 0, 10, 10);
    CPSlideObject* c = Box(0, 0, 10, 10);
    CPSlideObject* d = Box(0, 0, 10, 10);
    sel->SelectOnlyObject(b);
    sel->SelectObject(d, CPSelection::kExtend);
    sel->MoveObjectsBy(5, true, true);
    EXPECT_EQ(BoxOf(b), (CPRectF{5, 0, 15, 10}));
    EXPECT_EQ(doc->UndoStack().UndoCount(), 2u); // one step per object
    sel->ArrangeObjects(-2); // the drawing server's "to the back"
    // The selected objects go to the back together and keep their order among themselves, b below
    // d.
    EXPECT_EQ(slide->ObjectsInZOrder(), (std::vector<CPSlideObject*>{b, d, a, c}));
    sel->NudgeShadows(1.0f, 3, true);
    IAttributeSet* set = b->GetAttributeSet();
    LONG_PTR raw = 0, on = 0;
    ASSERT_EQ(set->GetAttribute1(517, &raw), S_OK);
    set->GetAttribute1(574, &on);
    EXPECT_EQ(set->GetAttribute1(519, &raw), S_FALSE);
    // Read again because the query for 519 used the same variable.
    set->GetAttribute1(517, &raw);
    float f;
    uint32_t bits = uint32_t(raw);
    // The value is a float kept as its bits in the low 32 bits of the attribute, so it is copied
    // out bytewise and not converted.
    std::memcpy(&f, &bits, sizeof f);
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_EQ(on, 1);
    // GetAttributeSet hands out a reference that the caller must release; a new set is fetched
    // after the shadows are switched off.
    set->Release();
    sel->ToggleShadows(false);
    set = b->GetAttributeSet();
    set->GetAttribute1(574, &on);
    EXPECT_EQ(on, 0);
    set->Release();
}

TEST_F(ObjectSelection, GroupingThroughTheSelection)
{
    CPSlideObject* a = Box(0, 0, 10, 10);
    CPSlideObject* b = Box(20, 20, 30, 30);
    sel->SelectOnlyObject(a);
    EXPECT_FALSE(sel->CanGroup());
    sel->SelectObject(b, CPSelection::kExtend);
    ASSERT_TRUE(sel->CanGroup());
    sel->GroupObjects();
    ASSERT_EQ(sel->GetObjectCount(), 1);
    EXPECT_TRUE(sel->CanUngroup());
    EXPECT_EQ(doc->UndoStack().UndoCount(), 1u);
    doc->Undo();
    // Undoing removes the group that was selected and does not select its members again, so the
    // selection ends up empty.
    EXPECT_EQ(sel->GetObjectCount(), 0);
    EXPECT_EQ(slide->ObjectsInZOrder(), (std::vector<CPSlideObject*>{a, b}));
    doc->Redo();
    EXPECT_EQ(slide->ObjectsInZOrder().size(), 1u);
    // The group is taken from the slide anew and selected, because ungrouping works on the
    // selection.
    sel->SelectOnlyObject(slide->ObjectsInZOrder()[0]);
    sel->UngroupObjects();
    EXPECT_EQ(sel->Objects(), (std::vector<CPSlideObject*>{a, b}));
}

TEST_F(ObjectSelection, ADragIsOneStep)
{
    CPSlideObject* a = Box(0, 0, 10, 10);
    CPSlideObject* b = Box(20, 0, 30, 10);
    sel->SelectOnlyObject(a);
    sel->SelectObject(b, CPSelection::kExtend);
    // A drag that goes nowhere reports false and adds no undo step.
    EXPECT_FALSE(sel->DragObjects(0, 0));
    EXPECT_FALSE(doc->UndoStack().CanUndo());
    EXPECT_TRUE(sel->DragObjects(5, 7));
    EXPECT_EQ(BoxOf(a), (CPRectF{5, 7, 15, 17}));
    EXPECT_EQ(BoxOf(b), (CPRectF{25, 7, 35, 17}));
    // The whole drag is one step however many objects it moves, unlike MoveObjectsBy, which makes
    // one per object.
    ASSERT_EQ(doc->UndoStack().UndoCount(), 1u);
    doc->Undo();
    EXPECT_EQ(BoxOf(a), (CPRectF{0, 0, 10, 10}));
    EXPECT_EQ(BoxOf(b), (CPRectF{20, 0, 30, 10}));
    doc->Redo();
    EXPECT_EQ(BoxOf(b), (CPRectF{25, 7, 35, 17}));
}
