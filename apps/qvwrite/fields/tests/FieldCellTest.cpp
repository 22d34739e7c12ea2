// Field cells: the shown part of the value, splitting into tails and joining back, the records of
// heads and tails and how tails link up when read; embedded objects' records.
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/FieldList.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/tests/ArchiveBytes.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <string>

namespace {

using qvwtest::Bytes;
using qvwtest::LoadBytes;
using qvwtest::StoreBytes;

// A cell whose item's value is given.
class ValueCell : public GCell {
public:
    ValueCell(CTextBody* body, int pos, std::u16string value) : GCell(pos, nullptr, body), m_value(std::move(value)) {}
    CString GetString() override { return m_value.empty() ? CString(u"  ") : CString(std::u16string_view(m_value)); }
    std::u16string m_value;
};

std::u16string Shown(GField* f) { return f->GetText(0); }

class FieldCells : public qvwtest::LayoutTest {
protected:
    // "x" in the test font, the cell at 0.
    ValueCell* Insert(std::u16string value)
    {
        Put(u"x");
        auto* cell = new ValueCell(body, 0, std::move(value));
        body->InsertField(cell, FALSE);
        body->SetFontFace(0, 2, qvwtest::TestFace);
        body->SetFontSize(0, 2, 100);
        body->caretPos = body->selStart = body->selEnd = 2;
        return cell;
    }
};

} // namespace

TEST_F(FieldCells, EmptyValueShowsTwoSpaces)
{
    GCell cell(0, nullptr, body);
    EXPECT_EQ(Shown(&cell), u"  ");
    EXPECT_TRUE(cell.CanSplit());
    EXPECT_EQ(cell.m_nKind, GField::Cell);
}

TEST_F(FieldCells, LongValuesGoOnInTailsAndComeBack)
{
    // Letters are 5 mm wide, spaces 2.5 mm at this size.
    ValueCell* head = Insert(u"aaaa bbbb cccc");
    EXPECT_FALSE(head->Split(1000, FALSE)); // everything fits
    ASSERT_TRUE(head->Split(300, FALSE));
    ASSERT_NE(head->m_pNextTail, nullptr);
    GCellTail* first = head->m_pNextTail;
    EXPECT_EQ(first->m_nPos, 1);
    EXPECT_EQ(first->GetHead(), head);
    EXPECT_EQ(Shown(head), u"aaaa ");
    EXPECT_EQ(Shown(first), u"bbbb cccc");
    // The caret after the objects moved with the text.
    EXPECT_EQ(body->caretPos, 3);
    ASSERT_TRUE(first->Split(300, FALSE));
    GCellTail* second = first->m_pNextTail;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_nPos, 2);
    EXPECT_EQ(Shown(first), u"bbbb ");
    EXPECT_EQ(Shown(second), u"cccc");
    EXPECT_EQ(body->GetTextRange(0, 4), std::u16string(u"\1\1\1x"));

    // A tail that goes hands its part back to the one before it.
    body->DeleteRange(1, 2, FALSE);
    body->caretPos = body->selStart = body->selEnd = 3;
    EXPECT_EQ(head->m_pNextTail, second);
    EXPECT_EQ(Shown(head), u"aaaa bbbb ");
    EXPECT_EQ(head->m_nTo, 10);

    // A shorter value: unsplitting removes every tail.
    head->m_value = u"aa";
    second->Unsplit();
    EXPECT_EQ(head->m_pNextTail, nullptr);
    EXPECT_EQ(head->m_nTo, -1);
    EXPECT_EQ(Shown(head), u"aa");
    EXPECT_EQ(body->fields.GetCount(), 1);
    EXPECT_EQ(body->GetTextRange(0, 2), std::u16string(u"\1x"));
    EXPECT_EQ(body->caretPos, 2);
}

TEST_F(FieldCells, RecordsOfHeadsAndTailsLinkWhenRead)
{
    ValueCell* head = Insert(u"aaaa bbbb cccc");
    ASSERT_TRUE(head->Split(300, FALSE));
    ASSERT_TRUE(head->m_pNextTail->Split(300, FALSE));
    const auto list = StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *body, FALSE); });
    // The second tail's record: kind, position, size, rectangle, no item, then length 8, from, to.
    const auto tail = Bytes().u8(16).u32(2).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(8).u32(10).u32(0xFFFFFFFF).b;
    ASSERT_GE(list.size(), tail.size());
    EXPECT_EQ(std::vector<BYTE>(list.end() - long(tail.size()), list.end()), tail);

    CWDocument* other = new CWDocument;
    CTextBody* target = other->GetMainBody();
    target->InsertText(0, u"\1\1\1x", nullptr, FALSE);
    LoadBytes(list, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, FALSE); });
    ASSERT_EQ(target->fields.GetCount(), 3);
    auto* h = dynamic_cast<GCell*>(target->fields[0]);
    auto* t1 = dynamic_cast<GCellTail*>(target->fields[1]);
    auto* t2 = dynamic_cast<GCellTail*>(target->fields[2]);
    ASSERT_TRUE(h && t1 && t2);
    EXPECT_EQ(h->m_pNextTail, t1);
    EXPECT_EQ(t1->m_pNextTail, t2);
    EXPECT_EQ(t2->GetHead(), h);
    EXPECT_EQ(h->m_nTo, 5);
    EXPECT_EQ(t1->m_nTo, 10);
    const auto again = StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *target, FALSE); });
    EXPECT_EQ(again, list);

    // A longer tail record has its surplus skipped; a tail after another kind stays alone; a
    // length below 8 is damage.
    target->Reset();
    target->InsertText(0, u"\1\1x", nullptr, FALSE);
    const auto alone = Bytes()
                           .u32(2)
                           .u8(4).u32(0)
                           .u8(16).u32(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(12).u32(3).u32(0xFFFFFFFF).u32(0xDEADBEEF)
                           .b;
    LoadBytes(alone, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, FALSE); });
    ASSERT_EQ(target->fields.GetCount(), 2);
    auto* lone = dynamic_cast<GCellTail*>(target->fields[1]);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->GetHead(), nullptr);
    EXPECT_EQ(lone->m_nFrom, 3);
    EXPECT_EQ(Shown(lone), u"");
    target->Reset();
    target->InsertText(0, u"\1x", nullptr, FALSE);
    const auto shortTail = Bytes().u32(1).u8(16).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(4).u32(0).u32(0).b;
    EXPECT_TRUE(qvwtest::ThrowsArchive([&] { LoadBytes(shortTail, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, FALSE); }); }));
    other->OnCloseDocument();
}

TEST_F(FieldCells, EmbeddedObjectRecordsAndFitting)
{
    Put(u"x", 400);
    GOle ole(0, nullptr, body);
    ole.m_nWidth = 800;
    ole.m_nHeight = 200;
    // Wider than its column: the column's width at the same ratio.
    SIZE size{};
    int ascent = 0;
    ole.Measure(size, nullptr, ascent, 0);
    EXPECT_EQ(size.cx, 400);
    EXPECT_EQ(size.cy, 100);
    EXPECT_EQ(ascent, 100);
    ole.m_rcDraw = RECT{1, 2, 3, 4};
    const auto record = StoreBytes([&](CArchive& ar) { ole.Store(ar); });
    EXPECT_EQ(record, Bytes().u8(1).u32(0).u32(400).u32(100).u32(1).u32(2).u32(3).u32(4).u32(0).b);
    // An item number the document does not know leaves the object without item.
    GOle back(0, nullptr, body);
    auto unknown = record;
    unknown[unknown.size() - 4] = 7;
    LoadBytes(std::vector<BYTE>(unknown.begin() + 1, unknown.end()), [&](CArchive& ar) { back.Load(ar); });
    EXPECT_EQ(back.GetItem(), nullptr);
    EXPECT_EQ(back.m_nWidth, 400);
    EXPECT_EQ(back.m_rcDraw.bottom, 4);
}

TEST_F(FieldCells, LayoutSplitsALongCellOverLinesAndJoinsItBack)
{
    // "aaaa bbbb cccc" is 650 wide, "x" 50; the column 300.
    ValueCell* head = Insert(u"aaaa bbbb cccc");
    for (int b = 0; b < body->columnBlocks.GetCount(); ++b)
        body->columnBlocks[b].columns[0][0] = 300;
    body->ReformatAll();
    ASSERT_NE(head->m_pNextTail, nullptr);
    GCellTail* first = head->m_pNextTail;
    ASSERT_NE(first->m_pNextTail, nullptr);
    EXPECT_EQ(Shown(head), u"aaaa ");
    EXPECT_EQ(Shown(first), u"bbbb ");
    EXPECT_EQ(Shown(first->m_pNextTail), u"cccc");
    EXPECT_EQ(body->GetTextRange(0, 4), std::u16string(u"\1\1\1x"));
    ASSERT_EQ(body->lines.GetCount(), 4) << "three lines and the sentinel";
    EXPECT_EQ(body->lines[1].start, 1);
    EXPECT_EQ(body->lines[2].start, 2);
    EXPECT_EQ(body->caretPos, 4) << "the caret stays behind the x";

    // Laid out again at once: the same lines, no further tails.
    body->ReformatAll();
    EXPECT_EQ(body->GetTextRange(0, 4), std::u16string(u"\1\1\1x"));
    EXPECT_EQ(body->lines.GetCount(), 4);

    // Wide enough for everything: the tails go.
    for (int b = 0; b < body->columnBlocks.GetCount(); ++b)
        body->columnBlocks[b].columns[0][0] = 1000;
    body->ReformatAll();
    EXPECT_EQ(head->m_pNextTail, nullptr);
    EXPECT_EQ(Shown(head), u"aaaa bbbb cccc");
    EXPECT_EQ(body->GetTextRange(0, 2), std::u16string(u"\1x"));
    EXPECT_EQ(body->lines.GetCount(), 2);
    EXPECT_EQ(body->caretPos, 2);
}

TEST_F(FieldCells, ATailWithoutHeadIsDroppedByLayout)
{
    ValueCell* head = Insert(u"aaaa bbbb cccc");
    ASSERT_TRUE(head->Split(300, FALSE));
    head->m_pNextTail->DetachFromHead();
    head->m_pNextTail = nullptr;
    head->m_nTo = -1;
    body->ReformatAll();
    EXPECT_EQ(body->GetTextRange(0, 2), std::u16string(u"\1x"));
    EXPECT_EQ(body->fields.GetCount(), 1);
}
