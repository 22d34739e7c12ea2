// Footnote references: numbering by style and page, marks, the note body and its inner mark,
// and the record with its body index.
#include "apps/qvwrite/fields/FootNote.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldList.h"
#include "apps/qvwrite/formats/tests/ArchiveBytes.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"

namespace {

using qvwtest::Bytes;
using qvwtest::LoadBytes;
using qvwtest::StoreBytes;

class FootNotes : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
        body->InsertText(0, u"abcdefgh", nullptr, FALSE);
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    GFootNote* Add(int pos, int style = 0)
    {
        auto* note = new GFootNote(body, pos, style);
        body->InsertField(note, FALSE);
        return note;
    }
    static std::u16string Text(GField* f) { return f->GetText(0); }
    static GFootNote* InnerMark(GFootNote* note)
    {
        CTextBody* b = note->GetNoteBody();
        return b && b->fields.GetCount() ? static_cast<GFootNote*>(b->fields[0]) : nullptr;
    }

    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(FootNotes, NumbersFollowTheNotesBeforeAndTheInnerMarkFollows)
{
    GFootNote* a = Add(1);
    GFootNote* b = Add(3);
    GFootNote* c = Add(5);
    EXPECT_EQ(Text(a), u"1");
    EXPECT_EQ(Text(b), u"2");
    EXPECT_EQ(Text(c), u"3");
    ASSERT_NE(InnerMark(c), nullptr);
    EXPECT_EQ(InnerMark(c)->m_nPos, 0);
    EXPECT_EQ(Text(InnerMark(c)), u"3");
    EXPECT_EQ(c->GetNoteBody()->kind, CTextBody::FootnoteBody);
    // The first one goes: the others close up.
    body->DeleteRange(a->m_nPos, a->m_nPos + 1, FALSE);
    EXPECT_EQ(Text(b), u"1");
    EXPECT_EQ(Text(c), u"2");
    EXPECT_EQ(Text(InnerMark(c)), u"2");
    // Styles: roman and letters; a note of another style starts its own count.
    b->m_nNumStyle = 1;
    b->m_nFixedNumber = 4;
    EXPECT_EQ(Text(b), u"iv");
    c->m_nNumStyle = 2;
    c->m_nFixedNumber = 3;
    EXPECT_EQ(Text(c), u"C");
    c->m_nFixedNumber = 0;
    EXPECT_EQ(Text(c), u"A");
}

TEST_F(FootNotes, RestartEachPageCountsOnlyThePage)
{
    std::u16string lines;
    for (int i = 0; i < 90; ++i)
        lines += u"line\r";
    body->InsertText(body->GetTextLength() - 3, lines, nullptr, FALSE);
    doc->LayoutAllBodies();
    const int later = body->GetTextLength() - 6;
    ASSERT_GT(body->FindFrameIndexAt(later), 0);
    GFootNote* first = Add(1);
    GFootNote* second = Add(3);
    GFootNote* third = Add(later);
    for (GFootNote* n : {first, second, third})
        n->m_bRestartEachPage = 1;
    EXPECT_EQ(Text(first), u"1");
    EXPECT_EQ(Text(second), u"2");
    EXPECT_EQ(Text(third), u"1");
    third->m_bRestartEachPage = 0;
    EXPECT_EQ(Text(third), u"3");
    // A document with notes lays out and prints.
    doc->LayoutAllBodies();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(GetDC(nullptr), 794, 1123);
    HGDIOBJ old = SelectObject(dc, bitmap);
    doc->DrawPage(dc, 0);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(FootNotes, RecordsCarryTheNoteBodyIndex)
{
    GFootNote* note = Add(2);
    note->GetNoteBody()->InsertText(1, u"note text", nullptr, FALSE);
    Text(note);
    int index = -1;
    for (int i = 0; i < doc->GetBodyCount(); ++i)
        if (doc->GetBody(i) == note->GetNoteBody())
            index = i;
    ASSERT_GE(index, 0);
    const auto now = StoreBytes([&](CArchive& ar) { note->Store(ar); });
    EXPECT_EQ(now, Bytes().u8(10).u32(2).u32(0).u8(0xFF).u16(0xFFFE).u8(1).wide(u"1", 1).u32(0).u32(0).u32(1).u32(index).b);
    const auto old = StoreBytes([&](CArchive& ar) { note->StoreOld(ar); });
    EXPECT_EQ(old, Bytes().u8(10).u32(2).u32(0).u8(1).ansi("1", 1).u32(0).u32(0).u32(1).u32(index).b);

    for (BOOL version : {FALSE, TRUE}) {
        const auto list = StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *body, version); });
        CTextBody* target = doc->GetBody(1);
        target->Reset();
        target->InsertText(0, u"abcdefgh", nullptr, FALSE);
        LoadBytes(list, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, version); });
        ASSERT_EQ(target->fields.GetCount(), 1);
        auto* back = static_cast<GFootNote*>(target->fields[0]);
        EXPECT_EQ(back->m_bNew, 0);
        EXPECT_EQ(back->GetNoteBody(), note->GetNoteBody());
        EXPECT_EQ(StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *target, version); }), list);
    }
    // An index that names no footnote body gives a note without one.
    std::vector<BYTE> main(now.begin() + 1, now.end());
    main[main.size() - 4] = 0;
    GFootNote odd(body, 0, -1);
    LoadBytes(main, [&](CArchive& ar) { odd.Load(ar); });
    EXPECT_EQ(odd.GetNoteBody(), nullptr);

    // A copy gets a note body of its own with the same text.
    std::unique_ptr<GField> copy(note->Clone());
    CTextBody* copied = copy->GetNoteBody();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, note->GetNoteBody());
    EXPECT_EQ(copied->GetTextRange(1, copied->GetTextLength() - 3), u"note text");
}
