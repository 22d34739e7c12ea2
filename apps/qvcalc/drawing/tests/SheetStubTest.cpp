#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetUndo.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "libs/qvo/commands/ArgBuff.h"

#include <array>
#include <cstring>

using namespace qvo;
using drawtest::SheetTest;

namespace {

class SheetRoot : public SheetTest {};

TEST_F(SheetRoot, InsertBeyondTheCountAppendsAndAbsentIndexIsMinusOne)
{
    TPtr<I_base_object> a = Object({0, 0, 10, 10}), b = Object({20, 0, 30, 10}), c2 = Object({40, 0, 50, 10});
    EXPECT_EQ(stub->insert(c, a, 7), ok);
    EXPECT_EQ(stub->insert(c, b, 0), ok);
    EXPECT_EQ(stub->insert(c, c2, -1), ok);
    EXPECT_EQ(Order(), Ids({b, a, c2}));
    EXPECT_EQ(stub->insert(c, a, 0), failed) << "already on the sheet";
    EXPECT_EQ(stub->index_of(c, Object({})), -1);
    EXPECT_EQ(stub->index_of(c, TPtr<I_base_object>()), -1);
    EXPECT_EQ(query<I_node>(a)->get_parent()->identity(), static_cast<I_node*>(stub)->identity());
    EXPECT_EQ(stub->remove(c, Object({})), failed);
    EXPECT_EQ(stub->remove(c, a), ok);
    EXPECT_FALSE(query<I_node>(a)->get_parent());
}

TEST_F(SheetRoot, WalkOfAnEmptySheetNeverVisits)
{
    struct Count final : calcdraw::I_walk_group {
        LONG visit(ctx::c_ctx, TPtr<I_base_object>) override { return ++n, 2; }
        int n = 0;
    } walker;
    EXPECT_EQ(stub->walk_children(c, walker), 0);
    EXPECT_EQ(walker.n, 0);
    stub->insert(c, Object({}), -1);
    stub->insert(c, Object({}), -1);
    EXPECT_EQ(stub->walk_children(c, walker), 2) << "the first visit stops the walk";
    EXPECT_EQ(walker.n, 1);
}

TEST_F(SheetRoot, StackingOrderOperations)
{
    TPtr<I_base_object> a = Object({}), b = Object({}), d = Object({}), e = Object({});
    for (auto& o : {a, b, d, e})
        stub->insert(c, o, -1);
    struct Case {
        int op;
        std::vector<int> moved; // indexes into a, b, d, e
        std::vector<int> order;
    };
    const Case cases[] = {
        {1, {0, 1}, {2, 0, 1, 3}},  // bring forward a, b: both step up past d, keeping their order
        {2, {0}, {1, 2, 3, 0}},     // bring to front
        {3, {3}, {0, 1, 3, 2}},     // send backward
        {4, {2, 3}, {2, 3, 0, 1}},  // send to back keeps the moved set's order
        {4, {0}, {0, 1, 2, 3}},     // the bottom object sent to back stays
        {2, {3}, {0, 1, 2, 3}},     // the top object brought to front stays
    };
    const TPtr<I_base_object> all[] = {a, b, d, e};
    for (const Case& k : cases) {
        // Start from a, b, d, e each time.
        std::vector<TPtr<I_base_object>> start(std::begin(all), std::end(all));
        for (auto& o : start)
            stub->remove(c, o);
        for (auto& o : start)
            stub->insert(c, o, -1);
        std::vector<TPtr<I_base_object>> moved;
        for (int i : k.moved)
            moved.push_back(all[i]);
        TPtr<I_objects> set = create_batch_objects(c, iterators::impl::make_simple<object_iterator>(moved));
        switch (k.op) {
        case 1: stub->stack_op_1(c, set); break;
        case 2: stub->stack_op_2(c, set); break;
        case 3: stub->stack_op_3(c, set); break;
        default: stub->stack_op_4(c, set); break;
        }
        std::vector<I_entity*> want;
        for (int i : k.order)
            want.push_back(all[i]->identity());
        EXPECT_EQ(Order(), want) << "op " << k.op;
    }
}

TEST_F(SheetRoot, FindFreeRectStepsPastObjectsLyingOnIt)
{
    const DRect r{100, 100, 200, 150};
    EXPECT_EQ(stub->find_free_rect(c, Object(r), &r), r);
    stub->insert(c, Object(r), -1);
    EXPECT_EQ(stub->find_free_rect(c, Object(r), &r), (DRect{110, 110, 210, 160}));
    stub->insert(c, Object({112, 108, 212, 161}), -1);
    EXPECT_EQ(stub->find_free_rect(c, Object(r), &r), (DRect{120, 120, 220, 170}));
    // The object itself never counts, and without a proposal its anchor is the start.
    TPtr<I_base_object> self = Object({500, 500, 510, 510});
    stub->insert(c, self, -1);
    EXPECT_EQ(stub->find_free_rect(c, self, nullptr), (DRect{500, 500, 510, 510}));
}

// A free place is looked for among the objects near the box, not among all of them: placing
// many objects compares a few bounds each, and the places stay right as objects come in, move
// (through the sheet, or behind its back and then told), go and come back.
TEST_F(SheetRoot, FreePlacesLookOnlyAtTheObjectsNearTheBox)
{
    constexpr int kObjects = 400;
    const size_t before = stub->FreePlaceComparisonsForTesting();
    for (int i = 0; i < kObjects; ++i) {
        const DRect r{(i % 20) * 30.0, (i / 20) * 20.0, (i % 20) * 30.0 + 25, (i / 20) * 20.0 + 15};
        ASSERT_EQ(stub->place_object_free(c, Object(r), r), ok);
    }
    EXPECT_EQ(stub->count(), kObjects);
    EXPECT_LE(stub->FreePlaceComparisonsForTesting() - before, size_t(kObjects));
    // One more on the first place, then on the place the previous one took.
    const DRect first{0, 0, 25, 15};
    EXPECT_EQ(stub->find_free_rect(c, Object(first), &first), (DRect{10, 10, 35, 25}));
    const size_t many = stub->FreePlaceComparisonsForTesting();
    EXPECT_EQ(stub->find_free_rect(c, Object(first), &first), (DRect{10, 10, 35, 25}));
    EXPECT_LE(stub->FreePlaceComparisonsForTesting() - many, size_t(10));

    TPtr<I_base_object> moved = Object({1000, 1000, 1020, 1020});
    const DRect at{1000, 1000, 1020, 1020}, there{2000, 2000, 2020, 2020}, away{3000, 3000, 3020, 3020};
    ASSERT_EQ(stub->insert(c, moved, -1), ok);
    EXPECT_EQ(stub->find_free_rect(c, Object(at), &at), (DRect{1010, 1010, 1030, 1030}));
    ASSERT_EQ(stub->move_in(c, moved, there), ok);
    EXPECT_EQ(stub->find_free_rect(c, Object(at), &at), at) << "its old place is free";
    EXPECT_EQ(stub->find_free_rect(c, Object(there), &there), (DRect{2010, 2010, 2030, 2030}));
    query<I_anchor>(moved)->set_rect(c, away.x0, away.y0, away.x1, away.y1);
    stub->MarkSceneDirty(c);
    EXPECT_EQ(stub->find_free_rect(c, Object(there), &there), there);
    EXPECT_EQ(stub->find_free_rect(c, Object(away), &away), (DRect{3010, 3010, 3030, 3030}));
    ASSERT_EQ(stub->remove(c, moved), ok);
    EXPECT_EQ(stub->find_free_rect(c, Object(away), &away), away);
    ASSERT_EQ(stub->insert(c, moved, 0), ok);
    EXPECT_EQ(stub->find_free_rect(c, Object(away), &away), (DRect{3010, 3010, 3030, 3030}));
    // An object too far out to square still counts.
    const DRect far{1e300, 0, 1e300, 10};
    ASSERT_EQ(stub->insert(c, Object(far), -1), ok);
    EXPECT_EQ(stub->find_free_rect(c, Object(far), &far), (DRect{1e300, 10, 1e300, 20}));
}

TEST_F(SheetRoot, RotatedBoundsAreWhatIsCompared)
{
    // A 40 x 20 box turned a quarter has the bounds of a 20 x 40 box around the same centre.
    stub->insert(c, Object({10, -10, 30, 30}), -1);
    const DRect turned{0, 0, 40, 20};
    TPtr<I_base_object> o = Object(turned, 1.5707964f);
    EXPECT_EQ(stub->find_free_rect(c, o, &turned), (DRect{10, 10, 50, 30}));
}

class ClientAnchors : public SheetTest {
protected:
    smart_pointer<arg::I_buff> Encode(DRect r, ctx::c_ctx at)
    {
        TPtr<I_base_object> o = Object(r);
        return stub->encode_client_anchor(at, query<I_node>(o));
    }
    ctx::c_ctx Excel()
    {
        ctx::c_ctx x = ctx::c_ctx::method(c);
        x.put_value(calcdraw::key_excel, LONG{1});
        return x;
    }
    static WORD At(const smart_pointer<arg::I_buff>& b, int offset)
    {
        const auto* p = static_cast<const BYTE*>(b->data());
        return WORD(p[offset] | (p[offset + 1] << 8));
    }
};

TEST_F(ClientAnchors, OnlyWhileTheExcelKeyHoldsOne)
{
    EXPECT_FALSE(Encode({0, 0, 10, 10}, c));
    BYTE record[18] = {};
    smart_pointer<arg::I_buff> in(arg::create_buff(record, 18, false));
    EXPECT_FALSE(stub->decode_client_anchor(c, in.get()));
    EXPECT_TRUE(stub->decode_client_anchor(Excel(), in.get()));
    smart_pointer<arg::I_buff> shortAnchor(arg::create_buff(record, 16, false));
    EXPECT_FALSE(stub->decode_client_anchor(Excel(), shortAnchor.get()));
}

TEST_F(ClientAnchors, CellsAndOffsets)
{
    const WORD w = doc->GetColumnWidth(0), h = doc->GetRowHeight(0);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // From the middle of B2 to a quarter into D5.
    const DRect r{w * 1.5, h * 1.5, w * 3.25, h * 4.25};
    smart_pointer<arg::I_buff> b = Encode(r, Excel());
    ASSERT_TRUE(b);
    ASSERT_EQ(b->size(), 18u);
    EXPECT_EQ(At(b, 0), 0);
    EXPECT_EQ(At(b, 2), 1);
    EXPECT_EQ(At(b, 4), 512);
    EXPECT_EQ(At(b, 6), 1);
    EXPECT_EQ(At(b, 8), 128);
    EXPECT_EQ(At(b, 10), 3);
    EXPECT_EQ(At(b, 12), 256);
    EXPECT_EQ(At(b, 14), 4);
    EXPECT_EQ(At(b, 16), 64);
    smart_pointer<arg::I_buff> back = stub->decode_client_anchor(Excel(), b.get());
    ASSERT_TRUE(back);
    LONG box[4];
    std::memcpy(box, back->data(), sizeof box);
    EXPECT_EQ(box[0], LONG(w * 1.5));
    EXPECT_EQ(box[1], LONG(h * 1.5));
    EXPECT_EQ(box[2], LONG(w * 3.25));
    EXPECT_EQ(box[3], LONG(h * 4.25));
}

TEST_F(ClientAnchors, OffsetsBeyondTheCellAreHeldAtItsEnd)
{
    const WORD w = doc->GetColumnWidth(0), h = doc->GetRowHeight(0);
    booktest::Bytes in;
    in.u16(0).u16(0).u16(2000).u16(0).u16(300).u16(1).u16(0).u16(1).u16(0);
    smart_pointer<arg::I_buff> b(arg::create_buff(in.b.data(), 18, false));
    smart_pointer<arg::I_buff> out = stub->decode_client_anchor(Excel(), b.get());
    ASSERT_TRUE(out);
    LONG box[4];
    std::memcpy(box, out->data(), sizeof box);
    EXPECT_EQ(box[0], LONG(1023 * w / 1024));
    EXPECT_EQ(box[1], LONG(255 * h / 256));
    EXPECT_EQ(box[2], LONG(w));
    EXPECT_EQ(box[3], LONG(h));
}

// A rectangle in whole units cannot carry offsets finer than one unit, so an object read and
// written again unmoved keeps the very words it was read with; a moved one, or one whose cells
// changed size, is anchored afresh.
TEST_F(ClientAnchors, AnAnchorReadAndWrittenAgainIsTheSame)
{
    doc->SetColumnWidth(1, 40);
    doc->SetRowHeight(2, 10);
    struct Case {
        std::array<WORD, 9> words; // flags, col, dx, row, dy, col, dx, row, dy
        std::array<WORD, 9> written;
    } cases[] = {
        {{0, 1, 100, 2, 7, 3, 1001, 5, 250}, {0, 1, 100, 2, 7, 3, 1001, 5, 250}},
        {{2, 1, 13, 2, 3, 1, 1013, 2, 253}, {2, 1, 13, 2, 3, 1, 1013, 2, 253}},
        // Offsets past the cell are written as the rectangle read them.
        {{0, 1, 2000, 2, 300, 4, 5, 6, 9}, {0, 1, 1023, 2, 255, 4, 5, 6, 9}},
    };
    auto record = [](const std::array<WORD, 9>& w) {
        booktest::Bytes b;
        for (WORD v : w)
            b.u16(v);
        return b;
    };
    auto words = [](const smart_pointer<arg::I_buff>& b) {
        std::array<WORD, 9> w{};
        for (size_t k = 0; k < 9; ++k)
            w[k] = At(b, int(2 * k));
        return w;
    };
    for (const Case& k : cases) {
        booktest::Bytes in = record(k.words);
        smart_pointer<arg::I_buff> b(arg::create_buff(in.b.data(), 18, false));
        smart_pointer<arg::I_buff> out = stub->decode_client_anchor(Excel(), b.get());
        ASSERT_TRUE(out);
        LONG box[4];
        std::memcpy(box, out->data(), sizeof box);
        const DRect r{double(box[0]), double(box[1]), double(box[2]), double(box[3])};
        smart_pointer<arg::I_buff> again = Encode(r, Excel());
        ASSERT_TRUE(again);
        EXPECT_EQ(words(again), k.written) << k.words[2];
        // One unit to the right: a new anchor, as the rectangle gives it.
        smart_pointer<arg::I_buff> moved = Encode({r.x0 + 1, r.y0, r.x1 + 1, r.y1}, Excel());
        BYTE expected[18];
        calcdraw::RectToClientAnchor({r.x0 + 1, r.y0, r.x1 + 1, r.y1}, *doc, expected);
        EXPECT_EQ(std::memcmp(moved->data(), expected, 18), 0) << k.words[2];
    }
    // The words of the first case would not come back from its rectangle alone.
    {
        const booktest::Bytes in = record(cases[0].words);
        LONG box[4];
        calcdraw::ClientAnchorToRect(in.b.data(), *doc, box);
        BYTE fresh[18];
        calcdraw::RectToClientAnchor({double(box[0]), double(box[1]), double(box[2]), double(box[3])}, *doc, fresh);
        EXPECT_NE(std::memcmp(fresh, in.b.data(), 18), 0);
    }
    // Column B grows: the kept words would now give another rectangle, so they are not used.
    const booktest::Bytes in = record(cases[0].words);
    LONG box[4];
    calcdraw::ClientAnchorToRect(in.b.data(), *doc, box);
    doc->SetColumnWidth(1, 80);
    const DRect r{double(box[0]), double(box[1]), double(box[2]), double(box[3])};
    BYTE expected[18];
    calcdraw::RectToClientAnchor(r, *doc, expected);
    smart_pointer<arg::I_buff> after = Encode(r, Excel());
    ASSERT_TRUE(after);
    EXPECT_EQ(std::memcmp(after->data(), expected, 18), 0);
}

TEST_F(ClientAnchors, AboveTheSheetMovesDownOntoRowZero)
{
    const WORD h = doc->GetRowHeight(0);
    smart_pointer<arg::I_buff> b = Encode({5, -20, 50, 10}, Excel());
    ASSERT_TRUE(b);
    EXPECT_EQ(At(b, 6), 0);
    EXPECT_EQ(At(b, 8), WORD(256 / h)) << "the top edge lies one unit below the sheet's top";
    EXPECT_EQ(At(b, 14), calcdraw::RowAt(31, *doc));
}

TEST(SheetGeometry, ColumnAndRowAtDistances)
{
    CSViewTable sheet;
    const int w = sheet.GetColumnWidth(0), h = sheet.GetRowHeight(0);
    sheet.SetColumnWidth(2, 0);
    struct Case {
        INT32 d;
        int column;
    };
    const Case columns[] = {{-5, 0}, {0, 0}, {1, 0}, {w, 0}, {w + 1, 1}, {2 * w, 1}, {2 * w + 1, 3}, {1 << 30, 254}};
    for (const Case& k : columns)
        EXPECT_EQ(calcdraw::ColumnAt(k.d, sheet), k.column) << k.d;
    const Case rows[] = {{0, 0}, {h, 0}, {h + 1, 1}, {h * 1000 + 1, 1000}, {INT32(2147483647), 65534}};
    for (const Case& k : rows)
        EXPECT_EQ(calcdraw::RowAt(k.d, sheet), k.column) << k.d;
}

} // namespace
