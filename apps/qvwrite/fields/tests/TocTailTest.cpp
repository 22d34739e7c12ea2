// Table-of-contents entries that run past their line: tails carry the rest of the text, layout
// splits and joins them, and their records link them to their entry when read.
#include "apps/qvwrite/fields/FieldList.h"
#include "apps/qvwrite/fields/Toc.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/tests/ArchiveBytes.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using qvwtest::Bytes;
using qvwtest::LoadBytes;
using qvwtest::StoreBytes;

std::u16string Shown(GField* f) { return f->GetText(0); }

class TocTails : public qvwtest::LayoutTest {
protected:
    // An entry "aaaa bbbb cccc" (650 wide in the test font) before "x", the caret behind the x.
    GFieldTOCEntry* Insert()
    {
        Put(u"x");
        auto* entry = new GFieldTOCEntry(0, body, nullptr, CString(u"aaaa bbbb cccc"), 0, FALSE);
        body->InsertField(entry, FALSE);
        body->SetFontFace(0, 2, qvwtest::TestFace);
        body->SetFontSize(0, 2, 100);
        body->caretPos = body->selStart = body->selEnd = 2;
        return entry;
    }
    void SetWidth(int width)
    {
        for (int b = 0; b < body->columnBlocks.GetCount(); ++b)
            body->columnBlocks[b].columns[0][0] = width;
    }
};

} // namespace

TEST_F(TocTails, LayoutSplitsALongEntryOverLinesAndJoinsItBack)
{
    GFieldTOCEntry* entry = Insert();
    SetWidth(300);
    body->ReformatAll();
    GFieldTOCEntryTail* first = entry->m_pFirstTail;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->m_pNextTail, nullptr);
    EXPECT_EQ(first->m_pHead, entry);
    EXPECT_EQ(Shown(entry), u"aaaa ");
    EXPECT_EQ(Shown(first), u"bbbb ");
    EXPECT_EQ(Shown(first->m_pNextTail), u"cccc");
    EXPECT_EQ(first->m_nKind, GField::TOCEntryTail);
    EXPECT_EQ(first->GetHead(), entry);
    EXPECT_EQ(first->GetString(), CString(u"aaaa bbbb cccc"));
    EXPECT_EQ(body->GetTextRange(0, 4), std::u16string(u"\1\1\1x"));
    EXPECT_EQ(entry->m_nEnd, 2) << "the entry ends at its last tail";
    ASSERT_EQ(body->lines.GetCount(), 4) << "three lines and the sentinel";
    EXPECT_EQ(body->caretPos, 4) << "the caret stays behind the x";

    body->ReformatAll();
    EXPECT_EQ(body->GetTextRange(0, 4), std::u16string(u"\1\1\1x")) << "a second layout adds nothing";

    SetWidth(1000);
    body->ReformatAll();
    EXPECT_EQ(entry->m_pFirstTail, nullptr);
    EXPECT_EQ(entry->m_nEnd, 0);
    EXPECT_EQ(Shown(entry), u"aaaa bbbb cccc");
    EXPECT_EQ(body->GetTextRange(0, 2), std::u16string(u"\1x"));
    EXPECT_EQ(body->caretPos, 2);
}

TEST_F(TocTails, DeletingAnEntryTakesItsTailsWithIt)
{
    GFieldTOCEntry* entry = Insert();
    ASSERT_TRUE(entry->Split(300, FALSE));
    GFieldTOCEntryTail* tail = entry->m_pFirstTail;
    EXPECT_EQ(tail->m_nFrom, 5);
    EXPECT_EQ(tail->m_nTo, -1);
    EXPECT_EQ(Shown(tail), u"bbbb cccc");
    EXPECT_EQ(entry->m_nEnd, 1) << "the entry ends at its tail";
    // Deleting the entry alone widens over its tail: no tail is left without its head.
    body->DeleteRange(0, 1, FALSE);
    EXPECT_EQ(body->fields.GetCount(), 0);
    EXPECT_EQ(body->GetTextRange(0, 1), std::u16string(u"x"));
}

TEST_F(TocTails, ATailWhoseEntryIsGoneIsDroppedByLayout)
{
    GFieldTOCEntry* entry = Insert();
    ASSERT_TRUE(entry->Split(300, FALSE));
    // The entry leaves the text by the bookkeeping alone; its tail stays behind, without head.
    body->RemoveRange(0, 1, FALSE, FALSE);
    ASSERT_EQ(body->fields.GetCount(), 1);
    EXPECT_EQ(body->fields[0]->GetOpeningPart(), nullptr);
    EXPECT_EQ(Shown(body->fields[0]), u"");
    body->ReformatAll();
    EXPECT_EQ(body->GetTextRange(0, 1), std::u16string(u"x"));
    EXPECT_EQ(body->fields.GetCount(), 0);
}

TEST_F(TocTails, RecordsNameTheirEntryAndLinkWhenRead)
{
    GFieldTOCEntry* entry = Insert();
    ASSERT_TRUE(entry->Split(300, FALSE));
    ASSERT_TRUE(entry->m_pFirstTail->Split(300, FALSE));
    const auto list = StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *body, FALSE); });
    // The second tail: kind 19, position 2, from 10, to the end, head at index 0.
    const auto tailRecord = Bytes().u8(19).u32(2).u32(10).u32(0xFFFFFFFF).u32(0).b;
    ASSERT_GE(list.size(), tailRecord.size());
    EXPECT_EQ(std::vector<BYTE>(list.end() - tailRecord.size(), list.end()), tailRecord);

    CWDocument* other = new CWDocument;
    CTextBody* target = other->GetMainBody();
    target->InsertText(0, u"0123456789", nullptr, FALSE);
    LoadBytes(list, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, FALSE); });
    ASSERT_EQ(target->fields.GetCount(), 3);
    auto* head = dynamic_cast<GFieldTOCEntry*>(target->fields[0]);
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->m_pFirstTail, target->fields[1]);
    EXPECT_EQ(head->m_pFirstTail->m_pNextTail, target->fields[2]);
    EXPECT_EQ(head->m_nEnd, 2) << "a read entry ends at its last tail";
    EXPECT_EQ(Shown(head), u"aaaa ");
    EXPECT_EQ(Shown(target->fields[1]), u"bbbb ");
    EXPECT_EQ(Shown(target->fields[2]), u"cccc");
    other->OnCloseDocument();

    // A head index naming no entry is damage.
    CWDocument* damaged = new CWDocument;
    CTextBody* d = damaged->GetMainBody();
    d->InsertText(0, u"0123456789", nullptr, FALSE);
    const auto bad = Bytes().u32(1).u8(19).u32(1).u32(0).u32(0xFFFFFFFF).u32(0).b;
    int cause = -1;
    try {
        LoadBytes(bad, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *d, FALSE); });
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::badIndex);
    damaged->OnCloseDocument();
}

TEST_F(TocTails, ACopyJoinsItsEntryInOrderAndAnUndoCopyStandsAlone)
{
    GFieldTOCEntry* entry = Insert();
    GFieldTOCEntryTail late(body, 1, nullptr, 10);
    GFieldTOCEntryTail early(body, 1, nullptr, 5);
    {
        GFieldTOCEntryTail second(entry, late);
        GFieldTOCEntryTail first(entry, early);
        EXPECT_EQ(entry->m_pFirstTail, &first);
        EXPECT_EQ(first.m_pNextTail, &second);
        std::unique_ptr<GField> alone(first.Duplicate());
        EXPECT_EQ(static_cast<GFieldTOCEntryTail*>(alone.get())->m_pHead, nullptr);
        EXPECT_EQ(entry->m_pFirstTail, &first);
    }
    EXPECT_EQ(entry->m_pFirstTail, nullptr) << "destroyed tails leave the entry";
}
