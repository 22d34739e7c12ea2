/*
 * Exercises slide objects and the slides that hold them, comparing ids, stacking order, boxes,
 * attributes, colours and text formats with literal expected values. The usual path is to make an
 * object through the slide or its factory, change it with a command, read the result back, and
 * then step through the document's undo stack to see the old and new states return. The fixture's
 * document and first slide are the shared state. Tests that count undo steps depend on a stack
 * cleared beforehand. Changes to the page size or to a master reach a slide's objects only when
 * that slide is refreshed or its pending updates are applied.
 */
#include "apps/qvshow/doc/SlideObject.h"

#include "ShowTestEnv.h"

#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/UpdateCommand.h"
#include "apps/qvshow/text/TextEdit.h"
#include "apps/qvshow/text/TextStyle.h"
#include "platform/richedit/public/RichEdit.h"

#include <cmath>
#include "apps/qvshow/doc/SlideKinds.h"

namespace {

// Gives each test a new document and its first slide, so drawing ids begin at 0x10001 and undo
// counts speak only of the test's own edits.
class SlideObjects : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        // The base class resets the global options, which has to come before the document is made
        // under them.
        ShowTest::SetUp();
        doc = NewDoc();
        slide = doc->Slides()->GetFirst().get();
        // Making the document may leave entries behind; without this clear, the test that expects
        // exactly one undo step would depend on them.
        doc->UndoStack().Clear();
    }
    void TearDown() override
    {
        // Undo entries can keep removed objects of the slides alive, so they are dropped while the
        // document still exists. The options are reset last, after the document has closed.
        doc->UndoStack().Clear();
        doc.reset();
        ShowTest::TearDown();
    }
    // Reads one attribute of the object's set. An attribute counts as present only on S_OK;
    // S_FALSE is a success code too, so SUCCEEDED would not tell the two apart. Callers testing
    // for absence should use the flag and not the returned value.
    static LONG_PTR Attr(CPSlideObject* o, LONG id, bool* present = nullptr)
    {
        IAttributeSet* set = o->GetAttributeSet();
        LONG_PTR v = -1;
        HRESULT hr = set->GetAttribute1(id, &v);
        if (present)
            *present = hr == S_OK;
        // GetAttributeSet hands out a reference that the caller has to give back.
        set->Release();
        return v;
    }
    Doc doc;
    // Borrowed from the document, so it is valid only until doc is reset.
    CPSlide* slide = nullptr;
};

} // namespace

// An id holds the slide number in its upper 16 bits and a counter in its lower 16. Slide 1 with
// counter 1 gives 0x10001. A slide number with the top bit set keeps that bit: 0x80000001 gives
// 0x80010001, where a plain shift by 16 would lose it.
TEST_F(SlideObjects, DrawingIdsCarryTheSlideNumber)
{
    CPObjectFactory f(false);
    EXPECT_EQ(f.NextDrawingId(1, nullptr), 0x10001);
    EXPECT_EQ(f.NextDrawingId(1, nullptr), 0x10002);
    CPObjectFactory m(false);
    EXPECT_EQ(unsigned(m.NextDrawingId(int(0x80000001u), nullptr)), 0x80010001u);
    // Past 65,535 the lowest free counter is reused; the slide bits stay.
    m.SetIdCounter(0xFFFF);
    // Counters up to 3 are reported as taken, so the search that follows the exhausted counter
    // settles on 4.
    auto used = [](int id) { return (id & 0xFFFF) <= 3; };
    EXPECT_EQ(unsigned(m.NextDrawingId(int(0x80000001u), used)), 0x80010004u);
    // When every candidate is taken the search ends and returns 0, which therefore cannot serve as
    // a valid id.
    EXPECT_EQ(m.NextDrawingId(2, [](int) { return true; }), 0);
}

// The implementation kind depends on the shape type, the flag and whether the factory imports.
// Type 20 becomes a line with flag 0 but a plain shape with flag 1, and type 202 is a text either
// way, though an importing factory draws it as type 1.
TEST_F(SlideObjects, FactoryKindsByShapeType)
{
    struct Case {
        int shapeType, flag;
        bool importing;
        CPImplKind impl;
        // The value -2 marks a case whose drawn type is not compared.
        LONG drawnType;
    };
    const Case cases[] = {
        {1, 0, false, CPImplKind::Shape, 1},       {202, 0, false, CPImplKind::Text, 202},
        {202, 0, true, CPImplKind::Text, 1},       {20, 0, false, CPImplKind::Line, 20},
        {20, 1, false, CPImplKind::Shape, -2},     {32, 0, false, CPImplKind::Connector, -2},
        {203, 0, false, CPImplKind::Shape, -2},    {136, 0, false, CPImplKind::TextArt, 136},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the CanUndo check below cannot see a step left by an
        // earlier one.
        doc->UndoStack().Clear();
        CPObjectFactory f(c.importing);
        CPSlideObject* o = f.CreateSlideObject(slide, c.shapeType, c.flag, -1);
        ASSERT_TRUE(o) << c.shapeType;
        EXPECT_EQ(o->Current(), c.impl) << c.shapeType;
        EXPECT_EQ(o->ImportedMark(), c.importing);
        if (c.drawnType != -2) {
            EXPECT_EQ(o->GetShapeType(), c.drawnType) << c.shapeType;
        }
        if (c.shapeType == 202) {
            EXPECT_EQ(Attr(o, 443), 0);
            EXPECT_EQ(Attr(o, 508), 0);
        }
        // The normal factory's creation is never an undo step of its own.
        if (!c.importing) {
            EXPECT_FALSE(doc->UndoStack().CanUndo()) << c.shapeType;
        }
        // The object was never put on the slide, so the creator's reference is given back here.
        o->ExternalRelease();
    }
}

// New objects go on top of the stack, so the order is that of creation. Undoing the removal brings
// back the very same object at its old place between a and c, which is why the pointer b can be
// compared again afterwards.
TEST_F(SlideObjects, NewObjectsStackAndRemoveWithUndo)
{
    CPRectF box{10, 20, 110, 70};
    CPSlideObject* a = slide->NewObject(1, &box);
    CPSlideObject* b = slide->NewObject(1, &box);
    CPSlideObject* c = slide->NewObject(1, &box);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetId(), 0x10001);
    EXPECT_EQ(slide->ObjectsInZOrder(), (std::vector<CPSlideObject*>{a, b, c}));
    RectF got;
    ASSERT_TRUE(a->GetBoundingRect(got));
    EXPECT_EQ(got, box);
    b->RemoveWithUndo();
    EXPECT_EQ(slide->ObjectsInZOrder(), (std::vector<CPSlideObject*>{a, c}));
    // The second object made on slide 1 has id 0x10002; removal takes it out of the lookup as well
    // as the stacking order.
    EXPECT_EQ(slide->LookupObject(0x10002), nullptr);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(slide->ObjectsInZOrder(), (std::vector<CPSlideObject*>{a, b, c}));
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(slide->ObjectCount(), 2);
}

// Undo has two outcomes, depending on the state before the change. An attribute that was absent is
// removed again rather than stored with some default, while one that already had a value gets that
// value back.
TEST_F(SlideObjects, AttributeUndoRemovesWhatWasAbsent)
{
    CPSlideObject* o = slide->NewObject(1, nullptr);
    ASSERT_TRUE(o);
    bool present = true;
    Attr(o, 385, &present);
    EXPECT_FALSE(present);
    EXPECT_EQ(o->SetAttribute(385, 0xFE00FF00), S_OK);
    EXPECT_EQ(Attr(o, 385), 0xFE00FF00);
    ASSERT_TRUE(doc->Undo());
    Attr(o, 385, &present);
    EXPECT_FALSE(present);
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(Attr(o, 385), 0xFE00FF00);
    o->SetAttribute(385, 0x08000003);
    doc->Undo();
    EXPECT_EQ(Attr(o, 385), 0xFE00FF00);
}

// Bounds and rotation are separate undo steps, so the first undo clears the rotation and the
// second restores the box. The single redo at the end then brings back the bounds alone.
TEST_F(SlideObjects, GeometryUndoAndTransform)
{
    CPRectF box{0, 0, 100, 50};
    CPSlideObject* o = slide->NewObject(1, &box);
    ASSERT_TRUE(o);
    o->SetBounds({10, 10, 210, 110});
    o->SetRotationWithUndo(90);
    EXPECT_FLOAT_EQ(o->GetRotation(), 90);
    Matrix3 m = o->GetTransform();
    PointF p;
    // The box 10,10 to 210,110 has its centre at (110, 60), the one point a turn about the centre
    // leaves alone.
    qvshow::geom::TransformPoint(m, {110, 60}, p); // the centre stays
    EXPECT_NEAR(p.x, 110, 1e-3);
    EXPECT_NEAR(p.y, 60, 1e-3);
    Matrix3 inv = o->GetInverseTransform();
    PointF q;
    // A corner sent through the transform and then through its inverse has to come back to where
    // it started.
    qvshow::geom::TransformPoint(m, {10, 10}, p);
    qvshow::geom::TransformPoint(inv, p, q);
    EXPECT_NEAR(q.x, 10, 1e-3);
    EXPECT_NEAR(q.y, 10, 1e-3);
    doc->Undo();
    EXPECT_FLOAT_EQ(o->GetRotation(), 0);
    doc->Undo();
    RectF got;
    o->GetBoundingRect(got);
    EXPECT_EQ(got, box);
    doc->Redo();
    o->GetBoundingRect(got);
    EXPECT_EQ(got, (RectF{10, 10, 210, 110}));
}

// A recolour record is a 12-byte header followed by 44 bytes per entry, with the two entry counts
// at offsets 2 and 4. One entry makes 12 + 44 = 56 bytes, and a record whose length differs from
// that sum is refused.
TEST_F(SlideObjects, RecolorRecordLengths)
{
    auto record = [](int colors, int fills, size_t extra, uint32_t index) {
        std::vector<BYTE> r(12 + size_t(colors + fills) * 44 + extra, 0);
        r[2] = BYTE(colors);
        r[4] = BYTE(fills);
        for (int e = 0; e < colors + fills; ++e) {
            size_t at = 12 + size_t(e) * 44;
            r[at] = 1;
            r[at + 3] = 0x11; // red high byte
            // The scheme index takes two bytes, low byte first. An index inside the eight scheme
            // entries selects the colour from there, and one outside, such as 99, leaves the
            // colour stored in the entry in force.
            r[at + 8] = BYTE(index);
            r[at + 9] = BYTE(index >> 8);
            r[at + 17] = 0x22; // second colour's blue high byte
        }
        return r;
    };
    DWORD scheme[8] = {0, 0, 0, 0, 0x00ABCDEF, 0, 0, 0};
    std::vector<std::pair<DWORD, DWORD>> pairs;
    std::vector<BYTE> ok = record(1, 0, 0, 99);
    ASSERT_EQ(ok.size(), 56u);
    ASSERT_TRUE(CPSlideObject::ParseRecolor(ok, scheme, pairs));
    ASSERT_EQ(pairs.size(), 1u);
    // The pairs hold red in bits 16 to 23 and blue in the lowest byte, so a red of 0x11 reads
    // 0x110000 and a blue of 0x22 reads 0x000022.
    EXPECT_EQ(pairs[0].first, 0x110000u);
    EXPECT_EQ(pairs[0].second, 0x22u);
    // One byte too many refuses the record. The list still holds a pair from the previous call, so
    // the empty result shows that a failure clears it.
    EXPECT_FALSE(CPSlideObject::ParseRecolor(record(1, 0, 1, 99), scheme, pairs));
    EXPECT_TRUE(pairs.empty());
    ASSERT_TRUE(CPSlideObject::ParseRecolor(record(1, 0, 0, 4), scheme, pairs));
    EXPECT_EQ(pairs[0].first, 0xABCDEFu);
    // The length fits the count here, 12 + 65 * 44 = 2872 bytes, so it is the count of 65 itself
    // that is refused. The 11-byte record below is shorter than the header alone.
    std::vector<BYTE> tooMany(12 + 65 * 44, 0);
    tooMany[2] = 65;
    EXPECT_FALSE(CPSlideObject::ParseRecolor(tooMany, scheme, pairs));
    EXPECT_FALSE(CPSlideObject::ParseRecolor(std::vector<BYTE>(11), scheme, pairs));
}

// Duplicating a slide copies its objects in stacking order along with their text and boxes. The
// copies are numbered afresh under the new slide's number, with the counter starting again at 1.
TEST_F(SlideObjects, DuplicateCopiesObjectsWithNewIds)
{
    CPRectF box{1, 2, 3, 4};
    slide->NewObject(1, &box);
    CPSlideObject* text = slide->NewObject(202, &box);
    ASSERT_TRUE(text && text->GetText());
    text->GetText()->StoreText(u"hello");
    // DuplicateSelectedSlides works on the selection, so the slide has to be selected first.
    slide->Select(int(CPSelection::kReplace));
    doc->DuplicateSelectedSlides();
    CPSlide* copy = doc->Slides()->GetLast().get();
    ASSERT_NE(copy, slide);
    auto objects = copy->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->GetId(), (copy->GetId() << 16) | 1);
    ASSERT_TRUE(objects[1]->GetText());
    EXPECT_EQ(objects[1]->GetText()->GetString(), u"hello");
    RectF got;
    objects[0]->GetBoundingRect(got);
    EXPECT_EQ(got, box);
}

// An imported placeholder gets its final implementation when loading finishes, because the choice
// depends on its text as well as its kind. Kind 14 stays a placeholder while empty but becomes a
// text once it holds "body", whereas kind 9 becomes a text even when empty.
TEST_F(SlideObjects, ImportedPlaceholdersPickTheirImplementation)
{
    // Built without OnNewDocument, so the master and slide come only from the import calls below.
    Doc imported(new CPDoc);
    CPMasterSlide* master = imported->AppendImportedMaster(-1, 7);
    CPNormalSlide* s = imported->AppendImportedSlide(master->GetId(), 7);
    ASSERT_TRUE(s && s->Factory() && s->Factory()->IsImport());
    struct Case {
        int kind;
        const char16_t* text;
        CPImplKind expected;
    };
    const Case cases[] = {
        {14, u"", CPImplKind::Placeholder},
        {14, u"body", CPImplKind::Text},
        {1, u"", CPImplKind::MasterPlaceholder},
        {9, u"", CPImplKind::Text},
    };
    std::vector<CPSlideObject*> made;
    for (const Case& c : cases) {
        CPSlideObject* o = s->Factory()->CreateSlideObject(s, 1, 0, -1);
        ASSERT_TRUE(o);
        // The kind has to be set and the text stored before FinishLoading, which looks at both.
        s->Factory()->MakePlaceholder(o, c.kind);
        o->EnsureText();
        o->GetText()->StoreText(c.text);
        s->InsertObjectAt(o, -1);
        made.push_back(o);
        // The slide keeps the inserted object alive, so the pointers in made can still be used
        // after this release.
        o->ExternalRelease();
    }
    ASSERT_TRUE(imported->FinishLoading());
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->Current(), cases[i].expected) << cases[i].kind;
    // The empty placeholder of kind 14 still names the implementation that its text would use.
    EXPECT_EQ(made[0]->TextImpl(), CPImplKind::Text);
    // Finishing the load also turns the factory into a normal one. After four objects its id
    // counter stands at 5.
    EXPECT_FALSE(s->Factory()->IsImport());
    EXPECT_EQ(s->Factory()->GetIdCounter(), 5);
}

// An object belongs to one slide at a time. A second insertion is refused both on the slide that
// already holds it and on another one.
TEST_F(SlideObjects, InsertingTwiceKeepsOneEntry)
{
    CPSlideObject* o = slide->NewObject(1, nullptr);
    ASSERT_TRUE(o);
    EXPECT_FALSE(slide->InsertObjectAt(o, -1));
    EXPECT_EQ(slide->ObjectsInZOrder().size(), 1u);
    CPSlide* other = doc->NewSlideCommand();
    EXPECT_FALSE(other->InsertObjectAt(o, -1));
    // Adding with undo: undo takes it off again.
    CPSlideObject* made = slide->Factory()->CreateSlideObject(slide, 1, 0, -1);
    // Drops whatever the creation recorded, so that the undo below acts on the addition.
    doc->UndoStack().Clear();
    ASSERT_TRUE(slide->AddObjectWithUndo(made));
    made->ExternalRelease();
    EXPECT_EQ(slide->ObjectCount(), 2);
    doc->Undo();
    EXPECT_EQ(slide->ObjectCount(), 1);
    doc->Redo();
    EXPECT_EQ(slide->ObjectCount(), 2);
}

// An object is selected only when it lies strictly inside the rectangle; touching an edge is not
// enough. With 0,0 to 101,61, b now fits because its right edge is at 100, but c reaches down to
// 120 and stays out.
TEST_F(SlideObjects, RectangleSelectionEdges)
{
    CPRectF a{10, 10, 50, 50}, b{60, 10, 100, 50}, c{10, 60, 100, 120};
    CPSlideObject* oa = slide->NewObject(1, &a);
    CPSlideObject* ob = slide->NewObject(1, &b);
    CPSlideObject* oc = slide->NewObject(1, &c);
    struct Case {
        CPRectF rect;
        std::vector<CPSlideObject*> expected;
    };
    const Case cases[] = {
        {{0, 0, 200, 200}, {oa, ob, oc}},
        {{200, 200, 0, 0}, {oa, ob, oc}},       // drawn the other way round
        {{0, 0, 100, 60}, {oa}},                // b touches the right edge, c the bottom
        {{0, 0, 101, 61}, {oa, ob}},
        {{10, 10, 50.9f, 50.9f}, {}},           // truncated to 50: a's corner is on the edge
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(slide->ObjectsInRect(cases[i].rect), cases[i].expected) << i;
}

// With shift held, the shape and the untouched placeholder give the same cursor. Without it they
// differ for the same hit value: 18011 for the shape and 32513 for the placeholder.
TEST_F(SlideObjects, CursorBuckets)
{
    CPSlideObject* shape = slide->NewObject(1, nullptr);
    CPSlideObject* placeholder = slide->NewObject(1, nullptr, 14);
    ASSERT_TRUE(placeholder && placeholder->IsOriginalImpl());
    struct Case {
        CPSlideObject* object;
        ULONG hit;
        bool shift;
        int cursor;
    };
    for (Case c : {Case{nullptr, 0, false, 18010}, Case{shape, 9, true, 18022}, Case{placeholder, 9, false, 32513},
                   Case{placeholder, 9, true, 18022}, Case{shape, 9, false, 18011}})
        EXPECT_EQ(CPSlide::GetCursor(c.object, c.hit, c.shift), c.cursor);
}

// Grouping c and a puts the group at the top, above b. Members come back in their stacking order,
// not in the order passed to Group, and they return together at the group's place, so a then lies
// above b.
TEST_F(SlideObjects, GroupAndUngroupWithUndo)
{
    CPRectF box{0, 0, 10, 10};
    CPSlideObject* a = slide->NewObject(1, &box);
    CPSlideObject* b = slide->NewObject(1, &box);
    CPSlideObject* c = slide->NewObject(1, &box);
    doc->UndoStack().Clear();
    CPSlideObject* g = slide->Group({c, a});
    ASSERT_TRUE(g);
    EXPECT_EQ(slide->ObjectsInZOrder(), (std::vector<CPSlideObject*>{b, g}));
    doc->Undo();
    EXPECT_EQ(slide->ObjectsInZOrder(), (std::vector<CPSlideObject*>{b, a, c}));
    doc->Redo();
    EXPECT_EQ(slide->ObjectsInZOrder(), (std::vector<CPSlideObject*>{b, g}));
    std::vector<CPSlideObject*> members = slide->Ungroup(g);
    EXPECT_EQ(members, (std::vector<CPSlideObject*>{a, c}));
    EXPECT_EQ(slide->ObjectsInZOrder(), (std::vector<CPSlideObject*>{b, a, c}));
    // Undoing the ungrouping brings back the same group object, so g remains a valid pointer to
    // compare with.
    doc->Undo();
    EXPECT_EQ(slide->ObjectsInZOrder(), (std::vector<CPSlideObject*>{b, g}));
    EXPECT_TRUE(slide->Ungroup(nullptr).empty());
}

// Two attributes and the flag for following the master change together, so a single undo has to
// take back all three. Attribute 9999 was absent before and must be absent again, which shows as
// S_FALSE.
TEST_F(SlideObjects, BackgroundChangeIsOneUndoStep)
{
    LONG_PTR before = -1;
    ASSERT_TRUE(slide->Background());
    slide->Background()->GetAttribute1(387, &before);
    slide->SetBackground({{387, 0xFE112233}, {9999, 5}}, false);
    EXPECT_FALSE(slide->FollowsMasterBackground());
    ASSERT_EQ(doc->UndoStack().UndoCount(), 1u);
    EXPECT_EQ(doc->UndoStack().LastUndo()->Entries()[0]->GetCommandId(), 643);
    doc->Undo();
    LONG_PTR v = -1;
    slide->Background()->GetAttribute1(387, &v);
    EXPECT_EQ(v, before);
    EXPECT_EQ(slide->Background()->GetAttribute1(9999, &v), S_FALSE);
    EXPECT_TRUE(slide->FollowsMasterBackground());
    doc->Redo();
    slide->Background()->GetAttribute1(9999, &v);
    EXPECT_EQ(v, 5);
    CPAnimationSettings fade{3, 1, 5, 0x0400};
    // The animation is an undo step of its own, laid on top of the redone background change.
    slide->SetAnimationWithUndo(fade);
    doc->Undo();
    EXPECT_EQ(slide->Animation(), CPAnimationSettings{});
    doc->Redo();
    EXPECT_EQ(slide->Animation(), fade);
}

// The top byte of a colour value says how to read the rest: 0xFE and 0 carry the colour itself,
// 0x08 an index into the scheme, and 0x10 a reference to one of the object's own colours with
// optional changes. The property passed along decides the fallback when a scheme index has no
// entry.
TEST_F(SlideObjects, ColourTranslationTable)
{
    CPSlide* master = slide->GetMaster();
    CPColorScheme scheme;
    const DWORD colours[8] = {0xFFFFFF, 0x000000, 0x808080, 0x000080, 0x00CC00, 0x0000FF, 0xFF0000, 0x00FFFF};
    scheme.SetColors(colours, 8);
    // Set on the master only; the slide sees these colours because it follows the master's scheme.
    master->SetColorScheme(scheme, false);
    IAttributeSet* attrs = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, qvcom::uuid_of<IAttributeSet>(),
                               reinterpret_cast<void**>(&attrs)),
              S_OK);
    attrs->SetAttribute(0x0181, 0x00FF00);
    // The line colour is itself a scheme reference, so a system reference to it takes two steps:
    // 0xF2 leads to entry 5, which is 0x0000FF.
    attrs->SetAttribute(0x01C0, 0x08000005);
    struct Case {
        DWORD colour;
        LONG prop;
        DWORD rgb;
    };
    // Worked values: darkening takes 255 * 128 / 256 = 127.5, which ends as 0x7F. Inverting
    // 0x00FF00 gives 0xFF00FF. The grey of pure green is 0xB6, or 182, about 71% of 255, so the
    // channels are weighted and not averaged, which would give 85.
    const Case cases[] = {
        {0xFE0000FF, 0x0181, 0x0000FF},       // explicit
        {0x00000003, 0x0181, 0x000003},       // plain, top byte 0
        {0x08000004, 0x0181, 0x00CC00},       // scheme fill
        {0x08000009, 0x01C0, 0x000000},       // no such scheme entry: line black
        {0x08000009, 0x0181, 0xFFFFFF},       //   and anything else white
        {0x100000F0, 0x0181, 0x00FF00},       // system: the object's fill
        {0x108001F0, 0x0181, 0x007F00},       // darkened by half
        {0x100000F2, 0x01C0, 0x0000FF},       // line colour through its scheme reference
        {0x100020F0, 0x0181, 0xFF00FF},       // inverted
        {0x100080F0, 0x0181, 0xB6B6B6},       // grey of green
    };
    for (const Case& c : cases)
        EXPECT_EQ(slide->TranslateColor(c.colour, c.prop, attrs), c.rgb) << std::hex << c.colour;
    attrs->Release();
    // References in this second form keep the scheme index in the top byte itself, so 0x04000000
    // is entry 4. A top byte of 0xFF resolves to -1, meaning no colour.
    EXPECT_EQ(slide->ResolveColorRef(0xFF000000), -1);
    EXPECT_EQ(slide->ResolveColorRef(0x04000000), 0x00CC00);
    // A colour found in the scheme becomes a reference to its entry, here 5; any other is kept as
    // an explicit colour under 0xFE.
    EXPECT_EQ(slide->MakeColorRef(0x0000FF), 0x05000000u);
    EXPECT_EQ(slide->MakeColorRef(0x123456), 0xFE123456u);
    // The same colour is encoded by property: a scheme reference for 0x0181, the plain value for
    // 0x01C0.
    EXPECT_EQ(slide->EncodeSchemeColor(0x00CC00, 0x0181), 0x08000004u);
    EXPECT_EQ(slide->EncodeSchemeColor(0x00CC00, 0x01C0), 0x00CC00u);

    // A scheme of the slide's own, undone back to following the master.
    doc->UndoStack().Clear();
    CPColorScheme own;
    own.SetColor(4, 0x123456);
    slide->SetColorScheme(own, false);
    DWORD fill = 0;
    slide->GetSchemeColor(4, &fill);
    EXPECT_EQ(fill, 0x123456u);
    doc->Undo();
    EXPECT_TRUE(slide->FollowsMasterScheme());
    slide->GetSchemeColor(4, &fill);
    EXPECT_EQ(fill, 0x00CC00u);
    doc->Redo();
    slide->GetSchemeColor(4, &fill);
    EXPECT_EQ(fill, 0x123456u);
}

// A page size change is put off until the slide is refreshed, so the object keeps its old box for
// now. The refresh then scales it by 2 in both directions, from 100,100,200,150 to
// 200,200,400,300.
TEST_F(SlideObjects, ASlideSizeChangeReachesObjectsWhenTheSlideIsNextUsed)
{
    slide->RefreshLayout();
    CPRectF box{100, 100, 200, 150};
    CPSlideObject* o = slide->NewObject(1, &box);
    doc->ChangePageSetup(8, 0, 1440, 1080); // twice as wide and high
    RectF now;
    o->GetBoundingRect(now);
    EXPECT_EQ(now, box); // not yet
    slide->RefreshLayout();
    o->GetBoundingRect(now);
    EXPECT_EQ(now, (RectF{200, 200, 400, 300}));
    slide->RefreshLayout(); // applied once only
    o->GetBoundingRect(now);
    EXPECT_EQ(now, (RectF{200, 200, 400, 300}));

    // A zero-sized old side keeps its scale.
    CPUpdateData_Matrix* m = CPUpdateData_Matrix::FromRects({0, 0, 0, 10}, {0, 0, 50, 20});
    for (float v : m->matrix.m)
        EXPECT_TRUE(std::isfinite(v));
    m->Release();
}

// A duplicated connector has to hang on the copied shapes. Ids tell them apart from the originals,
// because the copies carry the new slide's number in the upper half.
TEST_F(SlideObjects, DuplicatedConnectorsJoinTheCopiedShapes)
{
    CPRectF left{10, 10, 60, 60}, right{200, 10, 250, 60}, line{60, 35, 200, 35};
    CPSlideObject* a = slide->NewObject(1, &left);
    CPSlideObject* b = slide->NewObject(1, &right);
    CPSlideObject* c = slide->NewObject(32, &line);
    ASSERT_TRUE(a && b && c);
    IConnector* conn = nullptr;
    IConnectionAdvise* advise = nullptr;
    ASSERT_EQ(c->Drawing()->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&conn)), S_OK);
    ASSERT_EQ(c->Drawing()->QueryInterface(qvcom::uuid_of<IConnectionAdvise>(), reinterpret_cast<void**>(&advise)), S_OK);
    LONG end = 0;
    // Joining an end takes two calls in this order: the shape's sites register the connector's
    // advise interface and return a cookie, which the connector then stores with the site. End 0
    // goes to site 3 of the left shape, end 1 to site 1 of the right one.
    for (CPSlideObject* shape : {a, b}) {
        IConnectionSites* sites = nullptr;
        ASSERT_EQ(shape->Drawing()->QueryInterface(qvcom::uuid_of<IConnectionSites>(), reinterpret_cast<void**>(&sites)), S_OK);
        DWORD cookie = 0;
        ASSERT_TRUE(SUCCEEDED(sites->Connect(end == 0 ? 3 : 1, advise, &cookie)));
        conn->Connect(end, end == 0 ? 3 : 1, sites, cookie);
        sites->Release();
        ++end;
    }
    advise->Release();
    conn->Release();

    slide->Select(int(CPSelection::kReplace));
    doc->DuplicateSelectedSlides();
    CPSlide* copy = doc->Slides()->GetLast().get();
    auto objects = copy->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 3u);
    IConnector* copied = nullptr;
    // Copies keep the stacking order, so the connector is third and its end e belongs to the shape
    // at index e.
    ASSERT_EQ(objects[2]->Drawing()->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&copied)), S_OK);
    for (LONG e = 0; e < 2; ++e) {
        ULONG status = 0;
        EXPECT_EQ(copied->GetConnectionStatus(e, &status), S_OK) << e;
        IDrawing* shape = nullptr;
        ASSERT_EQ(copied->GetConnectionShape(e, &shape), S_OK) << e;
        ASSERT_TRUE(shape);
        LONG_PTR id = 0;
        shape->GetId(&id);
        shape->Release();
        EXPECT_EQ(int(id), objects[size_t(e)]->GetId()) << e; // the copies, not the originals
    }
    copied->Release();
}

// Several stored values share one anchor: 0, 3 and 8 read as 0, 1 and 4 as 1, 2 and 9 as 2.
TEST_F(SlideObjects, VerticalAnchorOfTextBoxes)
{
    CPSlideObject* box = slide->NewObject(202, nullptr);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetVerticalAnchor(), 0);
    struct Case {
        LONG_PTR stored;
        int anchor;
    };
    for (Case c : {Case{0, 0}, Case{3, 0}, Case{8, 0}, Case{1, 1}, Case{4, 1}, Case{2, 2}, Case{9, 2}}) {
        box->SetAttribute(0x0087, c.stored);
        EXPECT_EQ(box->GetVerticalAnchor(), c.anchor) << c.stored;
    }
    box->SetAttribute(0x0087, 4);
    doc->UndoStack().Clear();
    // The stored 4 already reads as anchor 1, so the request changes nothing and must not leave an
    // undo step.
    box->SetVerticalAnchor(1); // already middle
    EXPECT_FALSE(doc->UndoStack().CanUndo());
    box->SetVerticalAnchor(2);
    EXPECT_EQ(box->GetVerticalAnchor(), 2);
    doc->Undo();
    EXPECT_EQ(box->GetVerticalAnchor(), 1);
}

// Covers moving and sizing a box directly, then dragging its handles. The flag of SetWidth and
// SetHeight picks the edge that stays: true holds the left or top one, false the right or bottom
// one. Height 10 with the bottom held at 70 thus gives a top of 60.
TEST_F(SlideObjects, EditCommandsAndResizeHandles)
{
    CPRectF box{0, 0, 100, 50};
    CPSlideObject* o = slide->NewObject(1, &box);
    ASSERT_TRUE(o);
    o->MoveTo({10, 20});
    RectF b;
    o->GetBoundingRect(b);
    EXPECT_EQ(b, (RectF{10, 20, 110, 70}));
    o->SetWidth(50, true);
    o->GetBoundingRect(b);
    EXPECT_EQ(b, (RectF{10, 20, 60, 70}));
    o->SetHeight(10, false);
    o->GetBoundingRect(b);
    EXPECT_EQ(b, (RectF{10, 60, 60, 70}));
    o->SetBox({100, 0, 0, 50}); // flipped horizontally
    // In a flipped box the edge held is the one with the smaller coordinate, here right at 0, so
    // left becomes 40 and the flip survives.
    o->SetWidth(40, true);
    o->GetBoundingRect(b);
    EXPECT_EQ(b.right, 0);
    EXPECT_EQ(b.left, 40);

    const RectF from{0, 0, 100, 50};
    o->SetBox(from);
    EXPECT_FALSE(o->IsAspectLocked());
    struct Case {
        int handle;
        PointF pt;
        int modifiers;
        RectF expected;
    };
    // With the aspect kept, the larger scale wins. Point (150, 60) asks for 1.5 and 1.2 and gives
    // 150 by 75; (120, 100) asks for 1.2 and 2 and gives 200 by 100. About the centre (50, 25),
    // the point (110, 60) lies 60 and 35 away, and the opposite corner moves as far the other way,
    // to (-10, -10).
    const Case cases[] = {
        {2, {150, 60}, 0, {0, 0, 150, 60}},        // free corner
        {2, {150, 60}, 4, {0, 0, 150, 75}},        // aspect kept: x leads
        {2, {120, 100}, 4, {0, 0, 200, 100}},      // aspect kept: y leads
        {5, {130, 99}, 0, {0, 0, 130, 50}},        // right edge moves x only
        {2, {110, 60}, 8, {-10, -10, 110, 60}},    // about the centre
    };
    for (const Case& c : cases) {
        o->SetBox(from);
        EXPECT_EQ(o->ResizeByHandle(from, c.handle, c.pt, c.modifiers), 0) << c.handle;
        o->GetBoundingRect(b);
        EXPECT_EQ(b, c.expected) << c.handle << "/" << c.modifiers;
    }
    o->SetBox(from);
    // Dragging the right edge to x = 0 would leave no width and is refused with -1, while handle 9
    // is refused with -3.
    EXPECT_EQ(o->ResizeByHandle(from, 5, {0, 10}, 0), -1);
    EXPECT_EQ(o->ResizeByHandle(from, 9, {0, 10}, 0), -3);
    // A locked object keeps its aspect without the modifier.
    o->SetAttribute(120, 1);
    EXPECT_TRUE(o->IsAspectLocked());
    o->SetBox(from);
    o->ResizeByHandle(from, 2, {150, 60}, 0);
    o->GetBoundingRect(b);
    EXPECT_EQ(b, (RectF{0, 0, 150, 75}));
    // Cursor buckets turn with the object.
    o->SetBox(from);
    EXPECT_EQ(o->ResizeCursor(4), 18012);
    EXPECT_EQ(o->ResizeCursor(5), 18014);
    EXPECT_EQ(o->ResizeCursor(0), 18013);
    o->SetRotationWithUndo(90);
    // After a quarter turn, handle 4 shows the cursor that handle 5 showed before it.
    EXPECT_EQ(o->ResizeCursor(4), 18014);
}

// A text request acts on the object's whole text and returns 1, or 0 if the object has none. On a
// master's title placeholder it changes the matching text style as well.
TEST_F(SlideObjects, TextRequestsChangeTheWholeTextAndAMastersStyle)
{
    CPTextEditCharFormatInfo bold{};
    bold.format.cbSize = sizeof bold.format;
    // Only effects named in the mask are changed; dwEffects supplies their new state.
    bold.format.dwMask = CFM_BOLD;
    bold.format.dwEffects = CFE_BOLD;
    // Without a text nothing applies.
    CPRectF box{10, 10, 100, 100};
    CPSlideObject* shape = slide->NewObject(1, &box);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->TextRequest(kTextEditSetCharFormat, &bold.hdr), 0);
    // Paragraph alignment reads back from the runs: alike gives the alignment, mixed gives 0.
    CPSlideObject* text = slide->NewObject(202, &box);
    ASSERT_TRUE(text && text->GetText());
    text->GetText()->ChangeText(u"one\rtwo");
    const struct {
        SHORT first, second;
        WORD expect;
    } alignments[] = {{0, 0, PFA_LEFT}, {1, 1, PFA_CENTER}, {2, 2, PFA_RIGHT}, {3, 3, PFA_JUSTIFY}, {0, 1, 0}};
    for (const auto& a : alignments) {
        // The text "one", a return and "two" has 7 characters. The first paragraph includes its
        // return and covers 0 to 4, the second 4 to 7.
        std::vector<ParaRun> runs(2);
        runs[0].start = 0, runs[0].end = 4, runs[0].format.alignment = a.first;
        runs[1].start = 4, runs[1].end = 7, runs[1].format.alignment = a.second;
        text->GetText()->SetParaRuns(runs);
        // Passed in zeroed, so the size checked below was filled in by the request.
        CPTextEditParaFormatInfo para{};
        ASSERT_EQ(text->TextRequest(kTextEditGetParaFormat, &para.hdr), 1);
        EXPECT_EQ(para.format.wAlignment, a.expect) << a.first << "/" << a.second;
        EXPECT_EQ(para.format.cbSize, 188u);
    }
    // A slide's text changes only itself; the master's title placeholder changes the master's
    // title style too, as one undo step.
    CPSlide* master = doc->Masters()->GetFirst().get();
    CPTextStyle* titleStyle = master->GetTextStyle(0);
    ASSERT_TRUE(titleStyle);
    CPCharFormat level0;
    titleStyle->GetLevelCharFormat(0, level0);
    // The style may be bold to begin with, so the check after the request compares with this state
    // instead of expecting plain text.
    const bool wasBold = (level0.style & kStyleBold) != 0;
    EXPECT_EQ(text->TextRequest(kTextEditSetCharFormat, &bold.hdr), 1);
    titleStyle->GetLevelCharFormat(0, level0);
    EXPECT_EQ((level0.style & kStyleBold) != 0, wasBold);
    CPSlideObject* title = master->FindPlaceholder(1);
    ASSERT_TRUE(title);
    ASSERT_TRUE(title->EnsureText());
    title->GetText()->ChangeText(u"Master title");
    // Storing the title text is not part of the count that follows.
    doc->UndoStack().Clear();
    CPTextEditCharFormatInfo italic{};
    italic.format.cbSize = sizeof italic.format;
    italic.format.dwMask = CFM_ITALIC;
    italic.format.dwEffects = CFE_ITALIC;
    EXPECT_EQ(title->TextRequest(kTextEditSetCharFormat, &italic.hdr), 1);
    ASSERT_TRUE(titleStyle->GetLevelCharFormat(0, level0));
    EXPECT_TRUE(level0.style & kStyleItalic);
    EXPECT_EQ(doc->UndoStack().UndoCount(), 1u);
    ASSERT_TRUE(doc->Undo());
    titleStyle->GetLevelCharFormat(0, level0);
    EXPECT_FALSE(level0.style & kStyleItalic);
}

// Moving the master's title marks the slides for a later update; a slide's own title follows when
// its pending updates are applied. Undoing the master's move passes through the same path.
TEST_F(SlideObjects, AMovedMasterTitleMovesTheTitlesOfItsSlidesWhenNextUsed)
{
    CPSlide* master = doc->Masters()->GetFirst().get();
    CPSlideObject* masterTitle = master->FindPlaceholder(1);
    ASSERT_TRUE(masterTitle);
    auto* normal = dynamic_cast<CPNormalSlide*>(slide);
    ASSERT_TRUE(normal && normal->ApplyLayout(3)); // title and body
    slide->RefreshLayout();
    CPSlideObject* title = nullptr;
    // Collected only to show what the slide held if no title is found.
    std::string kinds;
    for (CPSlideObject* o : slide->ObjectsInZOrder()) {
        kinds += std::to_string(o->GetPlaceholderKind()) + "/" + std::to_string(o->GetPlacementId()) + " ";
        // A placement id of -1 is passed over. The kind is mapped to its master type before the
        // comparison, since a slide's title may have a different kind from the master's.
        if (o->GetPlacementId() != -1 && qvshow::layouts::GetMasterPlaceholderType(o->GetPlaceholderKind()) == 1)
            title = o;
    }
    ASSERT_TRUE(title) << kinds;
    // Anything outstanding is applied before the starting box is read, so the later difference of
    // 36 comes from the master's move alone.
    slide->ApplyPendingUpdates();
    CPRectF before{}, box{};
    ASSERT_TRUE(title->GetBoundingRect(before));
    ASSERT_TRUE(masterTitle->GetBoundingRect(box));
    // Moved 36 points right on the master: the slide follows when it is next used, and again
    // when the move is undone.
    masterTitle->SetBounds({box.left + 36, box.top, box.right + 36, box.bottom});
    slide->ApplyPendingUpdates();
    CPRectF now{};
    ASSERT_TRUE(title->GetBoundingRect(now));
    EXPECT_NEAR(now.left, before.left + 36, 0.01);
    EXPECT_NEAR(now.right, before.right + 36, 0.01);
    ASSERT_TRUE(doc->Undo());
    slide->ApplyPendingUpdates();
    ASSERT_TRUE(title->GetBoundingRect(now));
    EXPECT_NEAR(now.left, before.left, 0.01);
    // A slide's own title moving changes no other slide.
    doc->InsertNewSlide(3, false, false);
    CPSlide* second = doc->Slides()->GetAt(1).get();
    second->ApplyPendingUpdates();
    title->SetBounds({before.left, before.top + 50, before.right, before.bottom + 50});
    for (CPSlideObject* o : second->ObjectsInZOrder())
        if (o->GetPlacementId() != -1 && qvshow::layouts::GetMasterPlaceholderType(o->GetPlaceholderKind()) == 1) {
            CPRectF other{};
            // Applied again after the first slide's title moved, so that a change wrongly passed
            // on would show here.
            second->ApplyPendingUpdates();
            ASSERT_TRUE(o->GetBoundingRect(other));
            EXPECT_NEAR(other.top, before.top, 0.01);
        }
}
