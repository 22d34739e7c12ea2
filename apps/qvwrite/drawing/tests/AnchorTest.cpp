// Drawing objects in the text flow: anchor records, placement, page groups, undo and the native
// file's drawing stream.
#include "apps/qvwrite/drawing/AnchorRecord.h"
#include "apps/qvwrite/drawing/AnchorUndo.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/layout/UndoHelp.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace qvo;

// Runs the command through the shell and returns all it wrote to standard output, read in blocks
// of up to 4096 bytes. The exit status is dropped and a pipe that cannot be opened gives an empty
// string, so callers append 2>&1 and look for error text such as "No module named" in the result.
std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST(AnchorRecord, IsTwentyFourBytesWithALengthWordOfSixteen)
{
    const std::vector<BYTE> bytes = wdraw::WriteAnchorRecord({5, 1, 0x12345678});
    ASSERT_EQ(bytes.size(), wdraw::AnchorRecordSize);
    // Little-endian: the first four bytes are a zero version and instance word and then the type
    // 0x8000, the next four the length 16. The sixteen counted bytes are four words, 0, mode 5,
    // flag 1 and the node id, whose lowest byte 0x78 comes first. The 8 header bytes are not
    // counted in the length, hence 24 in all.
    const std::vector<BYTE> expected = {0, 0, 0, 0x80, 16, 0, 0, 0, 0, 0, 0, 0,
                                        5, 0, 0, 0,    1,  0, 0, 0, 0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(bytes, expected);
    wdraw::AnchorRecord back;
    ASSERT_TRUE(wdraw::ReadAnchorRecord(bytes, back));
    EXPECT_EQ(back.mode, 5);
    EXPECT_EQ(back.outOfText, 1);
    EXPECT_EQ(back.nodeId, 0x12345678u);
}

TEST(AnchorRecord, DamagedRecordsAreRefused)
{
    const std::vector<BYTE> good = wdraw::WriteAnchorRecord({3, 0, 7});
    const struct {
        size_t at;
        BYTE value;
        size_t cut;
    } cases[] = {
        {0, 0, 23},   // one byte short
        {3, 0x00, 24}, // not the anchor record type
        {4, 17, 24},  // another length
        {1, 1, 24},   // a version or instance that is not 0
    };
    // Each case spoils one thing in a copy of a good record. The byte is written before the cut so
    // that the index is still inside the 24 bytes. In the first case byte 0 is already 0, so only
    // the missing last byte can cause the refusal.
    for (const auto& c : cases) {
        std::vector<BYTE> bad = good;
        bad[c.at] = c.value;
        bad.resize(c.cut);
        wdraw::AnchorRecord out;
        EXPECT_FALSE(wdraw::ReadAnchorRecord(bad, out)) << c.at << " " << c.cut;
    }
}

TEST(RecordOutput, NestedRecordsPatchTheInnermostAndAFailedGrowthIsReported)
{
    wdraw::RecordOutput out;
    out.BeginRecord();
    out.WriteDword(1);
    out.BeginRecord();
    out.WriteDword(2);
    out.WriteDword(3);
    // EndRecord closes the innermost open record and returns the length of its content without its
    // own 8-byte header. The inner one holds two words, 8 bytes. The outer one holds its own word,
    // the inner header and the inner content: 4 + 8 + 8 = 20.
    EXPECT_EQ(out.EndRecord(), 8u);
    EXPECT_EQ(out.EndRecord(), 20u);
    EXPECT_EQ(out.EndRecord(), 0u); // nothing open
    // Past the first 64 bytes the block grows; a growth that fails loses the word and says so.
    wdraw::RecordOutput big;
    // Sixteen words of 4 bytes fill the first 64 bytes exactly, so no growth has been asked for
    // yet and the forced failure hits the seventeenth word. That word is dropped whole: the size
    // stays 64, and the next write grows the block and makes it 68, not 72.
    for (int i = 0; i < 16; ++i)
        big.WriteDword(DWORD(i));
    EXPECT_FALSE(big.Failed());
    big.FailNextGrowthForTesting();
    big.WriteDword(99);
    EXPECT_TRUE(big.Failed());
    EXPECT_EQ(big.Bytes().size(), 64u);
    big.WriteDword(100); // still usable
    EXPECT_EQ(big.Bytes().size(), 68u);
}

// Fixture with one open document of two short paragraphs, laid out and with its styles set up.
// Tests put shapes into it through InsertDrawingObject, which anchors them at a text position, or
// hand them straight to a page group, and then look at the text, the anchor's state and the group
// side by side.
class Drawings : public qvwtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // here. Without the check the document would be built in an environment the base has
        // already turned down. doc then stays null, which TearDown allows for.
        if (IsSkipped())
            return;
        doc = new CWDocument;
        body = doc->GetMainBody();
        ASSERT_EQ(sty::setup(doc->context), ok);
        body->InsertText(0, u"First paragraph of the text.\rSecond paragraph.", nullptr, FALSE);
        // Several tests ask for Page(0) before they insert anything, so the first page's group has
        // to exist by the time SetUp ends.
        doc->LayoutAllBodies();
    }
    void TearDown() override
    {
        // The document was made with new but is given up through OnCloseDocument, as are the
        // copies that tests open themselves. It must be closed before the base class tears its
        // environment down.
        if (doc)
            doc->OnCloseDocument();
        DrawingTest::TearDown();
    }
    // Makes a shape that belongs to no page and has no anchor yet; the caller has to place it. The
    // rectangle is in tenths of a millimetre, so {0, 0, 300, 200} is 30 by 20 mm.
    TPtr<I_the_object> Shape(const DRect& r, LONG type = 1)
    {
        return zoo::create_autoshape(doc->context, r, type, {});
    }
    static DRect RectOf(const ctx::c_ctx& c, TPtr<I_entity> o) { return query<I_anchor>(o)->get_rect(c); }
    // Searches the groups by their zero-based page index, since the map's key is something else.
    // The result is an empty pointer when no group has that index, so callers assert on it before
    // use. It looks only at the fixture's document; tests that open a copy search the copy's
    // groups themselves.
    TPtr<IMP_page_group> Page(int index)
    {
        for (auto& [key, group] : doc->pageGroups)
            if (group->pageIndex == index)
                return group;
        return {};
    }
    // The process id keeps test runs that go on at the same time from overwriting each other's
    // files. Within one run the tests stay apart by passing different names.
    std::string TempPath(const char* name)
    {
        return std::string(::testing::TempDir()) + "qvw-draw-" + std::to_string(getpid()) + "-" + name;
    }

    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

TEST_F(Drawings, AnInLineObjectStandsAtItsPlaceholderAndTakesItsSizeInTheLine)
{
    TPtr<I_the_object> shape = Shape({0, 0, 300, 200});
    ASSERT_TRUE(shape);
    // Position 6 is just behind "First ", so the placeholder character takes index 6 and the rest
    // of the text moves up by one.
    GFieldAnchor* anchor = wdraw::InsertDrawingObject(*body, 6, query<I_entity>(shape), CWPlaceHolder::InLine);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->impl->state, GFieldAnchor::InText);
    EXPECT_EQ(body->GetText()[6], u'\x01');
    EXPECT_EQ(body->GetFieldAt(6), anchor);
    // Both links: the object finds its placeholder and its anchor.
    EXPECT_EQ(CWPlaceHolder::FromEntity(query<I_entity>(shape)), anchor->impl->holder);
    EXPECT_EQ(GFieldAnchor::IMPL::find_anchor_of_object(query<I_entity>(shape)), anchor->impl.get());
    EXPECT_EQ(body->drawingAnchors.GetCount(), 1);
    SIZE size{};
    int ascent = -1;
    anchor->Measure(size, nullptr, ascent, 0);
    EXPECT_EQ(size.cx, 300);
    EXPECT_EQ(size.cy, 200);
    // The ascent equals the full height of 200, so an in-line object stands on the base line with
    // nothing below it.
    EXPECT_EQ(ascent, 200);
    ASSERT_TRUE(Page(0));
    EXPECT_EQ(Page(0)->index_of(doc->context, query<I_base_object>(shape)), 0);
    // Typed text before it moves the anchor with the text.
    body->InsertText(0, u"New ", nullptr, TRUE);
    // "New " has four characters, all in front of the anchor: 6 + 4 = 10. The anchor's position
    // has to follow edits, because the placeholder character and the field are looked up by it.
    EXPECT_EQ(anchor->GetPos(), 10);
    // A floating object keeps no room in its line.
    anchor->impl->holder->mode = CWPlaceHolder::Floating;
    anchor->Measure(size, nullptr, ascent, 0);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 1);
}

TEST_F(Drawings, FreePlacesStepByThirtyAndExactlyFiveApartIsFree)
{
    TPtr<IMP_page_group> page = Page(0);
    ASSERT_TRUE(page);
    TPtr<I_the_object> first = Shape({100, 100, 200, 200});
    wdraw::InsertDrawingObject(*body, 0, query<I_entity>(first), CWPlaceHolder::Floating);
    const DRect same{100, 100, 200, 200};
    // The empty first argument means that no object is being placed, only a rectangle tried. The
    // first shape already stands at 100, 100, so the answer is one step of 30 further right and
    // down, with the size unchanged.
    EXPECT_EQ(page->placement_rect(doc->context, {}, &same), (DRect{130, 130, 230, 230}));
    // Pasted three times onto the same place: 30, 60 and 90 away.
    for (double step : {30.0, 60.0, 90.0}) {
        TPtr<I_the_object> copy = Shape(same);
        const DRect free = page->placement_rect(doc->context, query<I_base_object>(copy), &same);
        EXPECT_EQ(free, (DRect{100 + step, 100 + step, 200 + step, 200 + step}));
        // The copy takes the free place before it is inserted, so that the next round finds it
        // occupied. Round two then meets shapes at 100 and 130 and gets 160; round three also
        // meets 160 and gets 190.
        query<I_anchor>(copy)->set_rect(doc->context, free.x0, free.y0, free.x1, free.y1);
        wdraw::InsertDrawingObject(*body, 0, query<I_entity>(copy), CWPlaceHolder::Floating);
    }
    const DRect five{105, 400, 205, 500};
    EXPECT_EQ(page->placement_rect(doc->context, {}, &five), five);
    // The left edge is 4.5 from the first shape's and the top is the same, which counts as the
    // same place, so the rectangle is moved. The one before it, 5 to the right and 300 further
    // down, came back unchanged.
    const DRect nearly{104.5, 100, 200, 200};
    EXPECT_NE(page->placement_rect(doc->context, {}, &nearly), nearly);
}

TEST_F(Drawings, ReorderingIsOneUndoStepAndStoredOrderSorts)
{
    TPtr<IMP_page_group> page = Page(0);
    std::vector<TPtr<I_the_object>> shapes;
    for (int i = 0; i < 3; ++i) {
        shapes.push_back(Shape({double(i) * 100, 0, double(i) * 100 + 50, 50}));
        wdraw::InsertDrawingObject(*body, 0, query<I_entity>(shapes.back()), CWPlaceHolder::Floating);
    }
    // Gives the page's stacking from bottom to top as indices into shapes. Objects are matched by
    // identity() because two pointers to different interfaces of one object need not be equal.
    auto order = [&] {
        std::vector<int> out;
        for (const auto& o : page->Objects())
            for (int i = 0; i < 3; ++i)
                if (o->identity() == shapes[size_t(i)]->identity())
                    out.push_back(i);
        return out;
    };
    ASSERT_EQ(order(), (std::vector<int>{0, 1, 2}));
    ctx::c_ctx c = ctx::c_ctx::sub_of(doc->context, ctx::level_view);
    // Everything the group changes through this context until record_off goes onto one tape, which
    // can then be undone and redone as a whole. The same context has to be passed to the start,
    // the operation, the end and the replay.
    ASSERT_EQ(undo::help::record_on(c), ok);
    TPtr<I_objects> set = create_batch_objects(c, nullptr);
    set->add(c, query<I_base_object>(shapes[0]));
    EXPECT_EQ(page->stack_op_2(c, set), ok); // to the front
    TPtr<undo::I_tape> tape = undo::help::record_off(c);
    ASSERT_TRUE(tape);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 0}));
    tape->undo(c);
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
    tape->redo(c);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 0}));
    // Forward on the topmost and backward on the bottom change nothing.
    TPtr<I_objects> top = create_batch_objects(c, nullptr);
    top->add(c, query<I_base_object>(shapes[0]));
    page->stack_op_1(c, top);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 0}));
    TPtr<I_objects> bottom = create_batch_objects(c, nullptr);
    bottom->add(c, query<I_base_object>(shapes[1]));
    page->stack_op_3(c, bottom);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 0}));
    // Shape 0 was on top, so sending it to the back turns 1, 2, 0 into 0, 1, 2. This also makes
    // the next check meaningful, since the sort starts from an order different from the one it
    // must produce.
    page->stack_op_4(c, top); // to the back
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
    // Stored numbers 3, 1, 2 give 1, 2, 3 from the bottom, and the property goes.
    const LONG numbers[3] = {3, 1, 2};
    for (int i = 0; i < 3; ++i)
        query<I_properties>(shapes[size_t(i)])
            ->set_property(c, IMP_page_group::StoredOrderKey, c_variant::make<LONG>(numbers[i]));
    // Shape 0 carries 3, shape 1 carries 1 and shape 2 carries 2, so rising numbers give 1, 2, 0
    // from the bottom. The numbers serve one sort only; left in place, they would describe an
    // order that later restacking makes untrue.
    page->SortByStoredOrder(c);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 0}));
    EXPECT_FALSE(query<I_properties>(shapes[0])->has_property(c, IMP_page_group::StoredOrderKey));
}

TEST_F(Drawings, RemovingASetLeavesObjectsWithoutAPlaceholder)
{
    TPtr<IMP_page_group> page = Page(0);
    TPtr<I_the_object> anchored = Shape({0, 0, 10, 10});
    GFieldAnchor* anchor = wdraw::InsertDrawingObject(*body, 3, query<I_entity>(anchored), CWPlaceHolder::Floating);
    ASSERT_TRUE(anchor);
    TPtr<I_the_object> loose = Shape({20, 0, 30, 10});
    // Adopting puts the object into the group without a placeholder in the text, unlike
    // InsertDrawingObject. A second attempt returns false, so an object stands in a group's list
    // no more than once.
    ASSERT_TRUE(page->AdoptObject(doc->context, query<I_base_object>(loose), -1));
    EXPECT_FALSE(page->AdoptObject(doc->context, query<I_base_object>(loose), -1)); // already here
    const int length = body->GetTextLength();
    TPtr<I_objects> set = create_batch_objects(doc->context, nullptr);
    set->add(doc->context, query<I_base_object>(anchored));
    set->add(doc->context, query<I_base_object>(loose));
    // The set is removed by way of the placeholders: the anchored object goes together with its
    // character in the text, while the one without a placeholder is passed over and stays. The
    // call still reports ok for such a mixed set.
    EXPECT_EQ(page->delete_objects(doc->context, set), ok);
    EXPECT_EQ(page->count(), 1);
    EXPECT_EQ(page->index_of(doc->context, query<I_base_object>(loose)), 0);
    EXPECT_EQ(anchor->impl->state, GFieldAnchor::OutOfText);
    EXPECT_EQ(body->GetTextLength(), length - 1); // exactly the placeholder character
    EXPECT_EQ(body->GetFieldAt(3), nullptr);
}

TEST_F(Drawings, AWrapModeChangeIsOneDocumentStepThatUndoesToTheOldMode)
{
    TPtr<I_the_object> shape = Shape({0, 0, 100, 100});
    GFieldAnchor* anchor = wdraw::InsertDrawingObject(*body, 0, query<I_entity>(shape), CWPlaceHolder::FloatingWrapped);
    ASSERT_TRUE(anchor);
    const int before = doc->undoStack->GetUndoCount();
    ctx::c_ctx view = ctx::c_ctx::sub_of(doc->context, ctx::level_view);
    anchor->impl->holder->SetAnchoringMode(view, CWPlaceHolder::InLine);
    EXPECT_EQ(anchor->impl->holder->mode, CWPlaceHolder::InLine);
    ASSERT_EQ(doc->undoStack->GetUndoCount(), before + 1);
    // Removed from the document's context so that a flag left there by the mode change itself
    // cannot satisfy the check after the undo.
    doc->context.remove(WRAP_undo::RefreshKey);
    doc->undoStack->Undo(1);
    EXPECT_EQ(anchor->impl->holder->mode, CWPlaceHolder::FloatingWrapped);
    // The replay flag stays in the child context; the stored one keeps the refresh flag.
    EXPECT_EQ(view.get<ULONG>(WRAP_undo::RefreshKey), 1u);
    EXPECT_EQ(view.get<ULONG>(WRAP_undo::ReplayKey), 0u);
    doc->undoStack->Redo(1);
    EXPECT_EQ(anchor->impl->holder->mode, CWPlaceHolder::InLine);
}

TEST_F(Drawings, DeletingTheAnchorsTextIsUndoneWithTheObjectBackInPlace)
{
    TPtr<I_the_object> shape = Shape({0, 0, 100, 100});
    GFieldAnchor* anchor = wdraw::InsertDrawingObject(*body, 5, query<I_entity>(shape), CWPlaceHolder::Floating);
    ASSERT_TRUE(anchor);
    TPtr<IMP_page_group> page = Page(0);
    ASSERT_EQ(page->count(), 1);
    // The range is half open, so this deletes just the placeholder character at 5. The anchor
    // outlives its text: it goes to OutOfText and its object leaves the page group, but both must
    // remain usable, because undoing puts this same anchor back instead of making a new one.
    body->DeleteRange(5, 6, TRUE);
    EXPECT_EQ(anchor->impl->state, GFieldAnchor::OutOfText);
    EXPECT_EQ(page->count(), 0);
    // The last step is the anchor's own removal.
    EXPECT_TRUE(ApplyAnchorPlacement(anchor, 0));
    EXPECT_EQ(anchor->impl->state, GFieldAnchor::InText);
    EXPECT_EQ(body->GetFieldAt(5), anchor);
    EXPECT_EQ(page->count(), 1);
    // A second put-back changes nothing but the caret.
    const int length = body->GetTextLength();
    EXPECT_TRUE(ApplyAnchorPlacement(anchor, 0));
    EXPECT_EQ(body->GetTextLength(), length);
    // Only known actions are carried out; 7 is none of them and returns false. The put-back with 0
    // returns true even when the anchor is already in the text, so replaying it twice does no
    // harm.
    EXPECT_FALSE(ApplyAnchorPlacement(anchor, 7));
}

TEST_F(Drawings, AnAnchorWhoseObjectIsMissingIsNotBoundToAnEmptyObject)
{
    // Builds by hand what reading a file leaves behind: a field in the text in the Pending state,
    // with the mode and node id its record named. LoadDrawings is what turns pending anchors into
    // bound ones.
    auto* field = new GFieldAnchor(2, GFieldAnchor::Pending, nullptr, body);
    field->impl->pending = std::make_unique<GFieldAnchor::IMPL::PendingRecord>();
    field->impl->pending->mode = 5;
    field->impl->pending->nodeId = 4242;
    body->InsertField(field, FALSE);
    int unbound = 0;
    bool any = false;
    // With no drawing data there is nothing that node 4242 could match. The load still succeeds
    // and only counts the anchor as unbound, so a lost object does not cost the user the text. The
    // field ends as HolderGone with no holder, and code that walks anchors has to expect that.
    ASSERT_TRUE(wdraw::LoadDrawings(*doc, nullptr, unbound, any));
    EXPECT_TRUE(any);
    EXPECT_EQ(unbound, 1);
    EXPECT_EQ(field->impl->state, GFieldAnchor::HolderGone);
    EXPECT_EQ(field->impl->holder, nullptr);
    EXPECT_EQ(body->drawingAnchors.GetCount(), 0);
    // Binding again is refused.
    EXPECT_FALSE(field->impl->resolve_loaded_object(doc->context, nullptr));
}

TEST_F(Drawings, TheNativeFileKeepsAnchorsObjectsAndStackingOrder)
{
    std::vector<TPtr<I_the_object>> shapes;
    const INT modes[3] = {CWPlaceHolder::InLine, CWPlaceHolder::Floating, CWPlaceHolder::FloatingWrapped};
    // The positions rise, so the field at index i of the body is the anchor of shape i. The
    // comparison with the reopened document further down relies on this.
    const int positions[3] = {2, 10, 20};
    for (int i = 0; i < 3; ++i) {
        shapes.push_back(Shape({double(i) * 200, 300, double(i) * 200 + 150, 400}, i == 2 ? 3 : 1));
        ASSERT_TRUE(wdraw::InsertDrawingObject(*body, positions[i], query<I_entity>(shapes.back()), modes[i]));
    }
    // One object taken off its page: saved out of the text.
    TPtr<IMP_page_group> page = Page(0);
    ASSERT_EQ(page->count(), 3);
    ctx::c_ctx c = doc->context;
    TPtr<I_objects> first = create_batch_objects(c, nullptr);
    first->add(c, query<I_base_object>(shapes[0]));
    page->stack_op_2(c, first); // stacking 1, 2, 0
    doc->LayoutAllBodies();
    const std::string path = TempPath("round.qzw");
    ASSERT_TRUE(doc->OnSaveDocument(CString(qvwin::FromUtf8(path).c_str())));
    const std::u16string text = body->GetText();

    auto* copy = new CWDocument;
    ASSERT_TRUE(copy->OnOpenDocument(CString(qvwin::FromUtf8(path).c_str())));
    EXPECT_EQ(copy->unboundAnchors, 0);
    CTextBody* main = copy->GetMainBody();
    EXPECT_EQ(main->GetText(), text);
    std::vector<GFieldAnchor*> anchors;
    for (int i = 0; i < main->fields.GetCount(); ++i)
        if (main->fields[i]->m_nKind == GField::Anchor)
            anchors.push_back(static_cast<GFieldAnchor*>(main->fields[i]));
    ASSERT_EQ(anchors.size(), 3u);
    // The groups searched here must be those of the reopened copy, which has its own set.
    TPtr<IMP_page_group> loaded;
    for (auto& [key, group] : copy->pageGroups)
        if (group->pageIndex == 0)
            loaded = group;
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->count(), 3);
    for (int i = 0; i < 3; ++i) {
        GFieldAnchor* a = anchors[size_t(i)];
        EXPECT_EQ(a->impl->state, GFieldAnchor::InText) << i;
        EXPECT_EQ(a->GetPos(), body->fields[i]->GetPos()) << i;
        ASSERT_TRUE(a->impl->holder) << i;
        EXPECT_EQ(a->impl->holder->mode, modes[i]) << i;
        EXPECT_EQ(CWPlaceHolder::FromEntity(a->impl->object()), a->impl->holder);
    }
    // The stacking order survives: the objects are told apart by their left edges.
    std::vector<int> lefts;
    for (const auto& o : loaded->Objects())
        lefts.push_back(int(query<I_anchor>(o)->get_rect(copy->context).x0 / 200));
    EXPECT_EQ(lefts, (std::vector<int>{1, 2, 0}));
    copy->OnCloseDocument();

    const std::string listing =
        Output("/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
               "print(sorted('/'.join(e) for e in o.listdir())); print(o.get_size('DGS'))\" '" +
               path + "' 2>&1");
    // The file is deleted before the possible skip, which would otherwise leave it behind. The
    // checks on the reopened document have run by then, so a machine without olefile misses only
    // the look at the stream names.
    std::remove(path.c_str());
    if (listing.find("No module named") != std::string::npos || access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "python3-olefile is missing";
    EXPECT_NE(listing.find("'DGS'"), std::string::npos) << listing;
    EXPECT_NE(listing.find("'Contents'"), std::string::npos) << listing;
}

// The document stream of a native file, read whole or written over.
std::vector<BYTE> ContentsOf(const std::string& path)
{
    // Stays empty when the storage or the stream cannot be opened. Callers need no separate check:
    // FindStoredAnchor finds nothing in an empty vector, and their assertion on npos stops the
    // test.
    std::vector<BYTE> out;
    IStorage* root = nullptr;
    if (FAILED(StgOpenStorage(qvwin::FromUtf8(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0,
                              &root)))
        return out;
    IStream* stream = nullptr;
    // Streams inside a compound file can only be opened with exclusive sharing, whatever mode the
    // root was opened with. At the end of the stream Read still succeeds but delivers 0 bytes, so
    // the loop tests both.
    if (SUCCEEDED(root->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
        BYTE buf[4096];
        ULONG got = 0;
        while (SUCCEEDED(stream->Read(buf, sizeof buf, &got)) && got > 0)
            out.insert(out.end(), buf, buf + got);
        stream->Release();
    }
    root->Release();
    return out;
}

// Replaces the whole stream, since STGM_CREATE discards the existing one; the caller therefore
// passes the complete contents, not just the changed bytes. The stream is released before the root
// is committed. A failed ASSERT leaves only this function, not the test that called it.
void WriteContents(const std::string& path, const std::vector<BYTE>& bytes)
{
    IStorage* root = nullptr;
    ASSERT_EQ(StgOpenStorage(qvwin::FromUtf8(path).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                             &root),
              S_OK);
    IStream* stream = nullptr;
    ASSERT_EQ(root->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
    ULONG written = 0;
    stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    stream->Release();
    root->Commit(0);
    root->Release();
}

// Where a stored anchor field begins: its kind byte (22) and position, then the anchor record's
// header (type 0x8000, length 16) and its 0 word; the placement mode follows, then the
// out-of-text flag, 21 bytes after the kind byte. npos when there is no such field.
size_t FindStoredAnchor(const std::vector<BYTE>& contents, INT pos)
{
    std::vector<BYTE> field{BYTE(GField::Anchor)};
    // Each value is added lowest byte first. 0x80000000 thus becomes 00 00 00 80, the zero word
    // and the type 0x8000 in one go. With the kind byte the pattern is 1 + 4 * 4 = 17 bytes long,
    // so the mode is at offset 17 and the flag 4 bytes later at 21.
    for (DWORD v : {DWORD(pos), 0x80000000u, 16u, 0u})
        for (int k = 0; k < 4; ++k)
            field.push_back(BYTE(v >> (8 * k)));
    const auto at = std::search(contents.begin(), contents.end(), field.begin(), field.end());
    return at == contents.end() ? std::string::npos : size_t(at - contents.begin());
}

TEST_F(Drawings, ANativeAnchorOutOfTheTextThatTheBodyHoldsIsRefused)
{
    // The body's field list holds the anchor at its placeholder; a record flagged "out of the
    // text" gave the field two owners (the list and the placeholder), freed by both at close.
    TPtr<I_the_object> shape = Shape({0, 0, 100, 100});
    ASSERT_TRUE(wdraw::InsertDrawingObject(*body, 3, query<I_entity>(shape), CWPlaceHolder::Floating));
    const std::string path = TempPath("outoftext.qzw");
    ASSERT_TRUE(doc->OnSaveDocument(CString(qvwin::FromUtf8(path).c_str())));
    std::vector<BYTE> contents = ContentsOf(path);
    const size_t field = FindStoredAnchor(contents, 3);
    ASSERT_NE(field, std::string::npos);
    ASSERT_EQ(contents[field + 17], CWPlaceHolder::Floating);
    ASSERT_EQ(contents[field + 21], 0); // saved in the text

    // The untouched file has to open first. Otherwise the refusal below could come from anything
    // in the file and would prove nothing about the flag.
    auto* intact = new CWDocument;
    EXPECT_TRUE(intact->OnOpenDocument(CString(qvwin::FromUtf8(path).c_str())));
    intact->OnCloseDocument();

    // One byte changes and all lengths stay the same, so the record itself is still well formed.
    // It is refused because of what it says about a field that the body's list already holds.
    contents[field + 21] = 1;
    WriteContents(path, contents);
    auto* flagged = new CWDocument;
    EXPECT_FALSE(flagged->OnOpenDocument(CString(qvwin::FromUtf8(path).c_str())));
    flagged->OnCloseDocument();
    std::remove(path.c_str());
}

TEST_F(Drawings, AnAnchorWhoseObjectIsMissingIsSavedInTheTextAndReopens)
{
    auto* field = new GFieldAnchor(2, GFieldAnchor::Pending, nullptr, body);
    field->impl->pending = std::make_unique<GFieldAnchor::IMPL::PendingRecord>();
    field->impl->pending->mode = CWPlaceHolder::Floating;
    field->impl->pending->nodeId = 4242;
    body->InsertField(field, FALSE);
    int unbound = 0;
    bool any = false;
    ASSERT_TRUE(wdraw::LoadDrawings(*doc, nullptr, unbound, any));
    ASSERT_EQ(field->impl->state, GFieldAnchor::HolderGone);
    const std::string path = TempPath("unbound.qzw");
    ASSERT_TRUE(doc->OnSaveDocument(CString(qvwin::FromUtf8(path).c_str())));
    const std::vector<BYTE> contents = ContentsOf(path);
    const size_t stored = FindStoredAnchor(contents, 2);
    ASSERT_NE(stored, std::string::npos);
    // An anchor without its object is still a field in the text, so it must be stored with the
    // flag 0. A 1 here would make the file one that the reader refuses, and the document could not
    // be opened again after saving. Reopened, it is simply counted as unbound once more.
    EXPECT_EQ(contents[stored + 21], 0);
    auto* copy = new CWDocument;
    EXPECT_TRUE(copy->OnOpenDocument(CString(qvwin::FromUtf8(path).c_str())));
    EXPECT_EQ(copy->unboundAnchors, 1);
    copy->OnCloseDocument();
    std::remove(path.c_str());
}

TEST_F(Drawings, ADocumentWithoutObjectsWritesNoDrawingStream)
{
    const std::string path = TempPath("plain.qzw");
    ASSERT_TRUE(doc->OnSaveDocument(CString(qvwin::FromUtf8(path).c_str())));
    const std::string listing = Output("/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                       "print(sorted('/'.join(e) for e in o.listdir()))\" '" +
                                       path + "' 2>&1");
    std::remove(path.c_str());
    // The skip must come before the check: an error message from Python does not contain the
    // stream name either, so without olefile the expectation would pass without having looked at
    // the file.
    if (listing.find("No module named") != std::string::npos || access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "python3-olefile is missing";
    EXPECT_EQ(listing.find("'DGS'"), std::string::npos) << listing;
}

} // namespace

namespace {

bool HaveTool(const char* path) { return access(path, X_OK) == 0; }

TEST_F(Drawings, APrintedPageShowsTheInLinePictureAndBothTexts)
{
    if (!HaveTool("/usr/bin/convert") || !HaveTool("/usr/bin/pdfimages") || !HaveTool("/usr/bin/pdftotext"))
        GTEST_SKIP() << "ImageMagick or poppler-utils is missing";
    const std::string png = TempPath("picture.png");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 120x80 gradient:'#2050c0-#f0d020' '" + png + "'").c_str()), 0);
    LONG id = 0;
    TDPoint<double> size{};
    ASSERT_EQ(load_image(qvwin::FromUtf8(png), 0, id, size), ok);
    ASSERT_NE(id, 0);
    // 120 x 80 pixels at 96 dpi are 317.5 x 211.7 tenths of a millimetre.
    TPtr<I_the_object> picture = zoo::create_image(doc->context, {0, 0, 317.5, 211.7}, ULONG(id));
    ASSERT_TRUE(picture);
    ASSERT_TRUE(wdraw::InsertDrawingObject(*body, 6, query<I_entity>(picture), CWPlaceHolder::InLine));
    TPtr<I_the_object> box = zoo::create_text_box(doc->context, {300, 900, 1400, 1200}, u"Boxed words here");
    ASSERT_TRUE(wdraw::InsertDrawingObject(*body, 20, query<I_entity>(box), CWPlaceHolder::Floating));
    TPtr<I_the_object> shape = Shape({1500, 900, 1800, 1200}, 3);
    ASSERT_TRUE(wdraw::InsertDrawingObject(*body, 25, query<I_entity>(shape), CWPlaceHolder::Floating));
    const std::string pdf = TempPath("page.pdf");
    ASSERT_TRUE(doc->SavePdf(CString(qvwin::FromUtf8(pdf).c_str())));
    const std::string images = Output("/usr/bin/pdfimages -list '" + pdf + "' 2>&1");
    const std::string text = Output("/usr/bin/pdftotext '" + pdf + "' - 2>&1");
    std::remove(pdf.c_str());
    std::remove(png.c_str());
    // One image, printed at the picture's size: 120 x 80 pixels at 96 dpi (the graphics
    // component samples it at the printer's resolution).
    std::istringstream lines(images);
    std::string line;
    int found = 0;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        int page = 0, num = 0, width = 0, height = 0, bpc = 0, object = 0, generation = 0, xppi = 0, yppi = 0;
        std::string type, colour, comp, enc, interp;
        // The heading and the dashed line of the listing fail at the first number and are passed
        // over, and rows of another type, such as masks, are left out. Only real images are
        // counted and measured.
        if (!(f >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> enc >> interp >> object >>
              generation >> xppi >> yppi) ||
            type != "image")
            continue;
        ++found;
        // Samples divided by samples per inch give the printed size in inches, whatever resolution
        // was used. The width must be 120 / 96 = 1.25; at 600 per inch, for example, that would be
        // 750 samples.
        EXPECT_NEAR(double(width) / xppi, 120.0 / 96, 0.02) << line;
        EXPECT_NEAR(double(height) / yppi, 80.0 / 96, 0.02) << line;
    }
    EXPECT_EQ(found, 1) << images;
    // Only the first word is looked for, because the picture stands right behind it and splits the
    // first line. The second paragraph is whole and can be searched for as a phrase.
    EXPECT_NE(text.find("First"), std::string::npos) << text;
    EXPECT_NE(text.find("Second paragraph"), std::string::npos) << text;
    EXPECT_NE(text.find("Boxed words here"), std::string::npos) << text;
    // The in-line picture stands on the first line's base line, right of "First ".
    const DRect r = query<I_anchor>(picture)->get_rect(doc->context);
    EXPECT_GT(r.x0, 0.0);
    EXPECT_LT(r.y1, 600.0);
}

} // namespace

namespace {

TEST_F(Drawings, PlacingAnObjectOnTheSecondPageGivesAFloatingPlaceholderThere)
{
    std::u16string text;
    for (int i = 0; i < 80; ++i)
        text += u"Lines enough for a second page of the document.\r";
    body->InsertText(0, text, nullptr, FALSE);
    doc->LayoutAllBodies();
    TPtr<IMP_page_group> second = Page(1);
    // The second page's group exists as soon as layout has made the page, with no object on it
    // yet.
    ASSERT_TRUE(second);
    TPtr<I_the_object> shape = Shape({0, 0, 10, 10});
    // The shape has no anchor, so move_in has to make one: it puts a floating placeholder into
    // text that lies on this page and gives the shape the rectangle. An anchor in the first page's
    // text would tie the object to the wrong page at the next layout. Without an object the call
    // returns failed.
    EXPECT_EQ(second->move_in(doc->context, query<I_base_object>(shape), DRect{400, 500, 700, 800}), ok);
    CWPlaceHolder* holder = CWPlaceHolder::FromEntity(query<I_entity>(shape));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->mode, CWPlaceHolder::Floating);
    EXPECT_EQ(holder->anchor->impl->state, GFieldAnchor::InText);
    EXPECT_EQ(body->FindFrameIndexAt(holder->anchor->GetPos()), 1);
    EXPECT_EQ(second->index_of(doc->context, query<I_base_object>(shape)), 0);
    EXPECT_EQ(RectOf(doc->context, query<I_entity>(shape)), (DRect{400, 500, 700, 800}));
    EXPECT_EQ(second->move_in(doc->context, {}, DRect{}), failed);
}

// A filled shape that joins a page is hit inside, not only on its outline.
TEST_F(Drawings, AFilledShapeOnAPageIsHitInside)
{
    TPtr<IMP_page_group> first = Page(0);
    ASSERT_TRUE(first);
    TPtr<I_the_object> filled = Shape({0, 0, 10, 10});
    ASSERT_EQ(first->move_in(doc->context, query<I_base_object>(filled), DRect{400, 500, 700, 800}), ok);
    TPtr<I_shape> shape = filled->get_shape(doc->context);
    ASSERT_TRUE(shape);
    // The three points are the middle of the rectangle, a point 100 past its right edge at 800,
    // and one exactly on its left edge, which still counts as a hit.
    EXPECT_TRUE(shape->is_hit(doc->context, DPoint{550, 650}));
    EXPECT_FALSE(shape->is_hit(doc->context, DPoint{900, 650}));
    EXPECT_TRUE(shape->is_hit(doc->context, DPoint{400, 650}));
}

TEST_F(Drawings, MovingAFrameMovesItsObjectsOnce)
{
    CFrame* frame = doc->GetBody(2)->firstFrame;
    ASSERT_TRUE(frame && frame->stub);
    TPtr<IMP_page_group> group = frame->stub->get_page_group();
    ASSERT_TRUE(group);
    EXPECT_EQ(frame->stub->get_page_group().get(), group.get()); // made once, kept
    TPtr<I_the_object> a = Shape({10, 10, 60, 60}), b = Shape({100, 10, 160, 60});
    group->AdoptObject(doc->context, query<I_base_object>(a), -1);
    group->AdoptObject(doc->context, query<I_base_object>(b), -1);
    frame->stub->FrameMoved(RECT{0, 0, 500, 200});
    // The first call gives the stub the rectangle to compare with. This one shifts it by 30 and 40
    // at the same size, so both objects move by just that: 10, 10 becomes 40, 50. Each must move
    // once, not once for every object in the group.
    frame->stub->FrameMoved(RECT{30, 40, 530, 240});
    EXPECT_EQ(RectOf(doc->context, query<I_entity>(a)), (DRect{40, 50, 90, 100}));
    EXPECT_EQ(RectOf(doc->context, query<I_entity>(b)), (DRect{130, 50, 190, 100}));
    // A zero-width source gives a scale of 0, not a division by zero.
    const RectMapping flat(DRect{5, 5, 5, 10}, DRect{0, 0, 100, 100});
    EXPECT_EQ(flat.scaleX, 0.0);
    EXPECT_EQ(flat.inverseX, 0.0);
}

TEST_F(Drawings, ACopiedInLineObjectIsANewObjectInsertedAsOneStep)
{
    TPtr<I_the_object> shape = Shape({0, 0, 200, 100});
    GFieldAnchor* source = wdraw::InsertDrawingObject(*body, 4, query<I_entity>(shape), CWPlaceHolder::InLine);
    ASSERT_TRUE(source);
    // The clone has its own object but is in no text yet; it waits in the Pending state until
    // insert_copy places it. Inserting ends that state, so the same clone cannot be put in twice,
    // which would give one anchor two positions.
    GFieldAnchor* copy = GFieldAnchor::IMPL::clone_with_object(*source, doc->context);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->impl->state, GFieldAnchor::Pending);
    EXPECT_EQ(copy->impl->mode(), CWPlaceHolder::InLine);
    const int steps = doc->undoStack->GetUndoCount();
    ASSERT_TRUE(copy->impl->insert_copy(body, 20, doc->context));
    EXPECT_FALSE(copy->impl->insert_copy(body, 20, doc->context)); // no longer pending
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1);
    EXPECT_EQ(copy->impl->state, GFieldAnchor::InText);
    EXPECT_EQ(body->GetFieldAt(copy->GetPos()), copy);
    TPtr<I_entity> object = copy->impl->object();
    ASSERT_TRUE(object);
    EXPECT_NE(object->identity(), shape->identity());
    const DRect r = RectOf(doc->context, object);
    EXPECT_NEAR(r.x1 - r.x0, 200, 0.5);
    EXPECT_EQ(copy->impl->holder->mode, CWPlaceHolder::InLine);
    // Undo takes the copy's placeholder out of the text, redo puts it back.
    const int length = body->GetTextLength();
    // Undo takes the copy out of the text without destroying it, so the pointer stays valid and
    // redo puts the same anchor back.
    doc->undoStack->Undo(1);
    EXPECT_EQ(body->GetTextLength(), length - 1);
    EXPECT_EQ(copy->impl->state, GFieldAnchor::OutOfText);
    doc->undoStack->Redo(1);
    EXPECT_EQ(body->GetTextLength(), length);
    EXPECT_EQ(copy->impl->state, GFieldAnchor::InText);
}

// Draws a page (the first unless told) at 96 dpi into a white bitmap.
struct PagePixels {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    explicit PagePixels(CWDocument& doc, int index = 0)
    {
        dc = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        // The bitmap is made for the screen's device context because a fresh memory context holds
        // a one-colour bitmap, and a bitmap compatible with that would be monochrome. 794 by 1123
        // pixels is an A4 page at 96 dpi: 210 / 25.4 * 96 = 793.7 and 297 / 25.4 * 96 = 1122.5.
        bitmap = CreateCompatibleBitmap(screen, 794, 1123);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 794, 1123};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Laid out anew before drawing, so a test may edit the text and then simply construct this
        // object to see the result.
        doc.LayoutAllBodies();
        doc.DrawPage(dc, index);
        // The mapping used for drawing the page is taken back, so that GetPixel in Count reads
        // plain bitmap pixels from the top left corner.
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
    }
    ~PagePixels()
    {
        // A bitmap cannot be deleted while it is selected, so the old one goes back first, then
        // the bitmap and last the context are freed.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Counts exact matches of the colour; right and bottom are not included, so the area is (right
    // - left) * (bottom - top) pixels. Blended edge pixels do not count, which is why most checks
    // ask for a minimum and not for the full area.
    int Count(COLORREF colour, int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += GetPixel(dc, x, y) == colour;
        return n;
    }
};

TEST_F(Drawings, APageShowsItsObjectOverTheTextAndAnInLineObjectFollowsTypedText)
{
    // A rectangle in the shape style's light blue over the first lines: 10 mm to 60 mm across,
    // 20 mm to 30 mm down.
    TPtr<I_the_object> box = Shape({100, 200, 600, 300});
    ASSERT_TRUE(box);
    ASSERT_TRUE(wdraw::InsertDrawingObject(*body, 0, query<I_entity>(box), CWPlaceHolder::Floating));
    TPtr<I_the_object> inLine = Shape({0, 0, 100, 50});
    GFieldAnchor* anchor = wdraw::InsertDrawingObject(*body, 6, query<I_entity>(inLine), CWPlaceHolder::InLine);
    ASSERT_TRUE(anchor);
    {
        PagePixels page(*doc);
        const std::string png = TempPath("over-text.png");
        EXPECT_TRUE(GdiSaveDCPng(page.dc, png.c_str()));
        if (!getenv("QVW_KEEP_PNG"))
            std::remove(png.c_str());
        // 96 dpi: 10 mm is 37.8 pixels.
        EXPECT_GT(page.Count(RGB(153, 204, 255), 45, 80, 220, 110), 3000);
    }
    // Read only after a page has been laid out and drawn, so it is the place in the line and not
    // the rectangle the shape was made with. The second page image below is built for the same
    // reason; its pixels are not looked at.
    const double before = RectOf(doc->context, query<I_entity>(inLine)).x0;
    body->InsertText(0, u"More words ", nullptr, TRUE);
    PagePixels again(*doc);
    EXPECT_GT(RectOf(doc->context, query<I_entity>(inLine)).x0, before + 50);
}

} // namespace

namespace {

TEST_F(Drawings, ObjectsMissingFromADamagedDrawingStreamLeaveTheirAnchorsUnboundAndReported)
{
    if (access("/usr/bin/python3", X_OK) != 0 ||
        std::system("/usr/bin/python3 -c 'import olefile' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-olefile is missing";
    TPtr<I_the_object> shape = Shape({0, 0, 100, 100});
    ASSERT_TRUE(wdraw::InsertDrawingObject(*body, 3, query<I_entity>(shape), CWPlaceHolder::Floating));
    const std::u16string text = body->GetText();
    const std::string path = TempPath("damaged.qzw");
    ASSERT_TRUE(doc->OnSaveDocument(CString(qvwin::FromUtf8(path).c_str())));
    // The stream keeps its size; its records become noise.
    const std::string damage = "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1], write_mode=True); "
                               "n=o.get_size('DGS'); o.write_stream('DGS', bytes((i*37+11)%256 for i in range(n))); "
                               "o.close()\" '" + path + "'";
    ASSERT_EQ(std::system(damage.c_str()), 0);
    auto* copy = new CWDocument;
    // A damaged drawing stream does not stop the document from opening. The text comes back whole,
    // placeholder character included, and the loss shows only in the unbound count and the
    // anchor's state.
    ASSERT_TRUE(copy->OnOpenDocument(CString(qvwin::FromUtf8(path).c_str())));
    EXPECT_EQ(copy->unboundAnchors, 1);
    EXPECT_EQ(copy->GetMainBody()->GetText(), text);
    GField* field = copy->GetMainBody()->GetFieldAt(3);
    ASSERT_TRUE(field && field->m_nKind == GField::Anchor);
    EXPECT_EQ(static_cast<GFieldAnchor*>(field)->impl->state, GFieldAnchor::HolderGone);
    for (auto& [key, group] : copy->pageGroups)
        EXPECT_EQ(group->count(), 0);
    copy->OnCloseDocument();
    std::remove(path.c_str());
}

} // namespace

namespace {

TEST_F(Drawings, AnObjectAnchoredInTheHeaderIsDrawnOnThePage)
{
    doc->GetSection(0).format.Switches() |= 2; // the header is shown
    CTextBody* header = doc->GetPageHeaderBody(0);
    ASSERT_TRUE(header);
    header->InsertText(0, u"Header", nullptr, FALSE);
    // 10 to 60 mm across, 150 to 200 mm down: below every line of text.
    TPtr<I_the_object> box = Shape({100, 1500, 600, 2000});
    GFieldAnchor* anchor = wdraw::InsertDrawingObject(*header, 2, query<I_entity>(box), CWPlaceHolder::Floating);
    ASSERT_TRUE(anchor);
    ASSERT_TRUE(header->firstFrame && header->firstFrame->stub);
    // A header has a group of its own at its frame, separate from the groups of the pages. The
    // object belongs to that one, and the page shows it when it draws the header.
    EXPECT_EQ(header->firstFrame->stub->get_page_group()->count(), 1);
    PagePixels page(*doc);
    // 96 dpi: 10 mm is 37.8 pixels; the style's light blue fills the box.
    EXPECT_GT(page.Count(RGB(153, 204, 255), 45, 580, 220, 740), 20000);
    // Without a shown header its objects stay off the page.
    doc->GetSection(0).format.Switches() &= ~7;
    PagePixels hidden(*doc);
    EXPECT_EQ(hidden.Count(RGB(153, 204, 255), 45, 580, 220, 740), 0);
}

} // namespace

namespace {

// An in-line object in a table cell stands in the cell's line on the page where the cell's row is
// drawn, held by that page's group: a cell has no page of its own.
TEST_F(Drawings, AnInLineObjectInATableCellIsDrawnInItsCellOnTheTablesPage)
{
    // The table of two 80 mm cells after a page break, so on the second page.
    body->InsertText(body->GetTextLength() - 3, u"\f\r", nullptr, FALSE);
    const int at = body->GetTextLength() - 3;
    auto* table = new CTable;
    auto* row = new TableRow(table, 200);
    table->m_rows.push_back(row);
    for (int c = 0; c < 2; ++c) {
        auto* cell = new CTableItemCell(row, 800);
        row->AddItem(cell);
        cell->SetContent(new CWTableCellContent(body, cell, 800, 200));
    }
    auto* field = new GFieldTable(body, at, table, 0);
    body->InsertField(field, FALSE);
    field->ReformatCells();
    // Gives up the creator's reference. The field keeps the table alive from here on, and the row
    // used below with it, so this must not come before the field has been made and inserted.
    table->Release();
    CTextBody* cell = row->m_items[1]->GetCell()->GetContent()->GetBody();
    cell->InsertText(0, u"Cell", nullptr, FALSE);
    // 10 x 5 mm in the shape style's light blue, after "Cell" in the second cell.
    TPtr<I_the_object> box = Shape({0, 0, 100, 50});
    // Anchored in the cell's own text, at position 4 behind "Cell". The group that must take the
    // object is nevertheless the one of the page showing the table, which is checked below.
    ASSERT_TRUE(wdraw::InsertDrawingObject(*cell, 4, query<I_entity>(box), CWPlaceHolder::InLine));
    doc->LayoutAllBodies();
    ASSERT_EQ(doc->GetPageCount(), 2);

    PagePixels second(*doc, 1);
    if (const char* keep = getenv("QVW_KEEP_PNG"))
        GdiSaveDCPng(second.dc, keep);
    const TPtr<IMP_page_group> page = Page(1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->count(), 1);
    // The second cell starts 80 mm (302 pixels) right of the left margin: the object lies past
    // that and "Cell", near the page's top, and its fill (inside its outline) shows only within
    // its 10 x 5 mm (38 x 19 pixels).
    const DRect r = RectOf(doc->context, query<I_entity>(box));
    // Tenths of a millimetre to pixels at 96 dpi: 254 of them make an inch, so the cell width of
    // 800 gives 302.
    const int left = int(r.x0 * 96 / 254), top = int(r.y0 * 96 / 254);
    EXPECT_GT(left, 302 + 20);
    EXPECT_LT(top, 300);
    const int inside = second.Count(RGB(153, 204, 255), left, top, left + 39, top + 20);
    EXPECT_GT(inside, 200) << left << " " << top;
    // The whole page has no more fill pixels than the object's own rectangle, so the object is
    // drawn once and nowhere else. The first page must show none at all.
    EXPECT_EQ(second.Count(RGB(153, 204, 255), 0, 0, 794, 1123), inside);
    EXPECT_EQ(PagePixels(*doc, 0).Count(RGB(153, 204, 255), 0, 0, 794, 1123), 0);
}

// Each page's drawing walks only its own anchors: those whose text is on it and those its group
// holds. After edits that move anchors across pages (a page break before them, then its removal),
// add one and delete one, the page drawn holds exactly the objects anchored on it.
TEST_F(Drawings, EachDrawnPageHoldsTheObjectsAnchoredOnItAfterEdits)
{
    body->InsertText(body->GetTextLength() - 3, u"\f\rSecond page.\r\f\rThird page.\r", nullptr, FALSE);
    doc->LayoutAllBodies();
    ASSERT_EQ(doc->GetPageCount(), 3);
    // Gives the first text position on the page, leaving out page break characters, or -1 when the
    // page has none. It searches the text as last laid out, so after an edit the layout has to run
    // before it is asked again.
    auto onPage = [&](int page) {
        for (int pos = 0; pos < body->GetTextLength() - 3; ++pos)
            if (body->FindFrameIndexAt(pos) == page && body->text[pos] != u'\f')
                return pos;
        return -1;
    };
    std::vector<TPtr<I_the_object>> objects;
    std::vector<GFieldAnchor*> anchors;
    auto add = [&](int page) {
        objects.push_back(Shape({0, 0, 100, 100}));
        // Objects and anchors are added in pairs and share their index; the comparison in
        // drawEachPage depends on that. One position past the page's first character keeps the
        // anchor's text on this page.
        anchors.push_back(wdraw::InsertDrawingObject(*body, onPage(page) + 1, query<I_entity>(objects.back()),
                                                     CWPlaceHolder::Floating));
        ASSERT_TRUE(anchors.back());
    };
    for (int page = 0; page < 3; ++page)
        add(page);
    // Every page drawn in turn, first to last or last to first (an object whose text has left a
    // page may then be drawn first on the page it left or on the one it came to): the objects in
    // its group are those anchored on it.
    auto drawEachPage = [&](const char* step, bool lastFirst) {
        doc->LayoutAllBodies();
        const int pages = doc->GetPageCount();
        for (int k = 0; k < pages; ++k) {
            const int page = lastFirst ? pages - 1 - k : k;
            // Brings the page's group up to date in the way drawing the page does. Pages are
            // handled one at a time, so an object must end up right whether its old or its new
            // page comes first; with three pages, lastFirst gives 2, 1, 0.
            wdraw::AttachMovedAnchors(*doc, ctx::c_ctx::method(doc->context), page);
            TPtr<IMP_page_group> group = Page(page);
            ASSERT_TRUE(group) << step << " page " << page;
            for (size_t i = 0; i < objects.size(); ++i) {
                // An anchor out of the text is expected on no page, and its position is then not
                // asked for. Comparing the two truth values catches both errors: an object missing
                // from its page and one left behind on a page it has moved away from.
                const bool here = anchors[i]->impl->state == GFieldAnchor::InText &&
                                  body->FindFrameIndexAt(anchors[i]->GetPos()) == page;
                EXPECT_EQ(group->index_of(doc->context, query<I_base_object>(objects[i])) >= 0, here)
                    << step << ": object " << i << " on page " << page;
            }
        }
    };
    drawEachPage("placed", false);
    const int length = body->GetTextLength();
    body->InsertText(0, u"\f", nullptr, FALSE); // every anchor a page on
    doc->LayoutAllBodies();
    ASSERT_EQ(body->FindFrameIndexAt(anchors[0]->GetPos()), 1);
    drawEachPage("moved on", true);
    // The inserted break may bring more than one character with it, so the amount to delete is
    // taken from the growth in length and not assumed to be 1.
    body->DeleteRange(0, body->GetTextLength() - length, TRUE); // and back (the break has a paragraph of its own)
    doc->LayoutAllBodies();
    ASSERT_EQ(body->FindFrameIndexAt(anchors[0]->GetPos()), 0);
    drawEachPage("moved back", false);
    add(1);
    // The break goes in front of the first character of the second page, so both anchors there,
    // the old one and the one just added, move on to the next page.
    body->InsertText(onPage(1), u"\f", nullptr, FALSE); // the second page's anchors to the third
    drawEachPage("added", false);
    // Asked for just before deleting, because the earlier insertions have shifted this anchor
    // since it was placed. The range covers its placeholder alone, so the other anchors must stay
    // where they are.
    const int gone = anchors[2]->GetPos();
    body->DeleteRange(gone, gone + 1, TRUE);
    ASSERT_EQ(anchors[2]->impl->state, GFieldAnchor::OutOfText);
    drawEachPage("deleted", true);
}

} // namespace
