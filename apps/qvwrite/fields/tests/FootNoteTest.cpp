// Footnote references: numbering by style and page, marks, the note body and its inner mark,
// and the record with its body index.
#include "apps/qvwrite/fields/FootNote.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldList.h"
#include "apps/qvwrite/formats/tests/ArchiveBytes.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>
#include <unistd.h>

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

TEST_F(FootNotes, TheInnerMarkShowsWhatItsRenumberingMarked)
{
    GFootNote* a = Add(1);
    GFootNote* b = Add(3);
    EXPECT_EQ(Text(b), u"2");
    CTextBody* note = b->GetNoteBody();
    note->redraw.first = note->redraw.end = -1;
    // The reference renumbers: the note's mark line waits to be shown, and the inner mark shows it.
    body->DeleteRange(a->m_nPos, a->m_nPos + 1, FALSE);
    EXPECT_EQ(Text(b), u"1");
    EXPECT_GE(note->redraw.first, 0);
    EXPECT_EQ(Text(InnerMark(b)), u"1");
    EXPECT_EQ(note->redraw.first, -1);
    // Read again with nothing pending (as while painting), it shows nothing more.
    EXPECT_EQ(Text(InnerMark(b)), u"1");
    EXPECT_EQ(note->redraw.first, -1);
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

namespace {

// A document of three pages with notes at the foot of its pages.
class NotesOnPages : public FootNotes {
protected:
    void SetUp() override
    {
        FootNotes::SetUp();
        std::u16string lines;
        for (int i = 0; i < 90; ++i)
            lines += u"line " + std::u16string(1, char16_t(u'A' + i % 26)) + u"\r";
        body->InsertText(body->GetTextLength() - 3, lines, nullptr, FALSE);
        doc->LayoutAllBodies();
        ASSERT_GE(body->GetChainFrameCount(), 2);
    }
    GFootNote* AddWithText(int pos, const std::u16string& text)
    {
        GFootNote* note = Add(pos);
        note->GetNoteBody()->InsertText(1, text, nullptr, FALSE);
        return note;
    }
    bool Listed(CFrame* f) const { return std::find(doc->frames.begin(), doc->frames.end(), f) != doc->frames.end(); }
    bool Listed(CTextBody* b) const { return std::find(doc->bodies.begin(), doc->bodies.end(), b) != doc->bodies.end(); }
    static int PageOf(CFrame* f) { return CFrame::FirstPage(f->GetPageRange(TRUE)); }
    static RECT Outer(CFrame* f, int page)
    {
        RECT r{};
        f->GetPageRect(page, r, FALSE);
        return r;
    }
    // The bottom of the page's last line of text, on the page.
    INT TextBottom(int page) const
    {
        int first = 0, end = 0;
        EXPECT_TRUE(body->GetFrameLines(page, first, end));
        const LineRecord& last = body->lines[end - 1];
        return doc->GetSection(0).Effective().TopMargin() + last.top + last.height - body->lines[first].top;
    }
};

} // namespace

TEST_F(NotesOnPages, NotesStackAtTheFootOfTheirReferencesPagesInOrder)
{
    const int later = body->GetTextLength() - 6;
    GFootNote* a = AddWithText(1, u"first note");
    GFootNote* b = AddWithText(3, u"second note\rof two lines");
    GFootNote* c = AddWithText(later, u"third note");
    doc->LayoutAllBodies();
    const int lastPage = body->FindFrameIndexAt(c->m_nPos);
    ASSERT_GT(lastPage, 0);
    for (GFootNote* n : {a, b, c}) {
        ASSERT_NE(n->GetNoteFrame(), nullptr);
        EXPECT_TRUE(Listed(n->GetNoteFrame()));
        EXPECT_EQ(n->GetNoteFrame()->contentBody, n->GetNoteBody());
    }
    EXPECT_EQ(PageOf(a->GetNoteFrame()), 0);
    EXPECT_EQ(PageOf(b->GetNoteFrame()), 0);
    EXPECT_EQ(PageOf(c->GetNoteFrame()), lastPage);
    // Below the page's text, then each below the one before; the text ends above them.
    EXPECT_EQ(a->GetNoteFrame()->vRef, reinterpret_cast<LONG_PTR>(body->GetChainFrame(0)));
    EXPECT_EQ(b->GetNoteFrame()->vRef, reinterpret_cast<LONG_PTR>(a->GetNoteFrame()));
    EXPECT_EQ(c->GetNoteFrame()->vRef, reinterpret_cast<LONG_PTR>(body->GetChainFrame(lastPage)));
    const RECT ra = Outer(a->GetNoteFrame(), 0), rb = Outer(b->GetNoteFrame(), 0);
    EXPECT_LE(TextBottom(0), ra.top);
    EXPECT_EQ(ra.bottom, rb.top);
    EXPECT_GT(rb.bottom - rb.top, ra.bottom - ra.top) << "two lines are taller than one";
    EXPECT_LE(rb.bottom, doc->GetSection(0).Effective().Height());
    EXPECT_LE(TextBottom(lastPage), Outer(c->GetNoteFrame(), lastPage).top);
}

TEST_F(NotesOnPages, AReferencePushedOntoTheNextPageTakesItsNoteAlong)
{
    const int pos = body->GetTextLength() - 3 - 5 * 50; // the 40th line from the start
    GFootNote* note = AddWithText(pos, u"moving note");
    doc->LayoutAllBodies();
    const int before = body->FindFrameIndexAt(note->m_nPos);
    EXPECT_EQ(PageOf(note->GetNoteFrame()), before);
    std::u16string more;
    for (int i = 0; i < 60; ++i)
        more += u"new line\r";
    body->InsertText(0, more, nullptr, FALSE);
    doc->LayoutAllBodies();
    const int after = body->FindFrameIndexAt(note->m_nPos);
    ASSERT_GT(after, before);
    EXPECT_EQ(PageOf(note->GetNoteFrame()), after);
    EXPECT_EQ(note->GetNoteFrame()->vRef, reinterpret_cast<LONG_PTR>(body->GetChainFrame(after)));
}

TEST_F(NotesOnPages, DeletingAReferenceTakesItsNoteOffThePageAndUndoBringsItsTextBack)
{
    doc->recordUndo = 1;
    GFootNote* a = AddWithText(1, u"first note");
    GFootNote* b = AddWithText(3, u"second note");
    CTextBody* text = a->GetNoteBody();
    text->SetFontEffects(1, 6, GFontStyle::Bold);
    const SHORT bold = text->charRuns[text->FindCharRunAt(2)].style;
    const SHORT plain = text->charRuns[text->FindCharRunAt(8)].style;
    ASSERT_NE(bold, plain);
    CFrame* gone = a->GetNoteFrame();
    doc->LayoutAllBodies();
    ASSERT_EQ(b->GetNoteFrame()->vRef, reinterpret_cast<LONG_PTR>(gone));

    body->DeleteRange(1, 2, TRUE);
    EXPECT_FALSE(Listed(gone));
    EXPECT_FALSE(Listed(text)) << "the note body leaves the document's list";
    EXPECT_EQ(b->GetNoteFrame()->vRef, reinterpret_cast<LONG_PTR>(body->GetChainFrame(0))) << "b moves up";
    EXPECT_EQ(Text(b), u"1");

    doc->undoStack->Undo(-1);
    auto* back = dynamic_cast<GFootNote*>(body->GetFieldAt(1));
    ASSERT_NE(back, nullptr);
    CTextBody* restored = back->GetNoteBody();
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(Listed(restored));
    EXPECT_TRUE(Listed(back->GetNoteFrame()));
    EXPECT_EQ(restored->GetTextRange(1, restored->GetTextLength() - 3), u"first note");
    EXPECT_EQ(restored->charRuns[restored->FindCharRunAt(2)].style, bold);
    EXPECT_EQ(restored->charRuns[restored->FindCharRunAt(8)].style, plain);
    EXPECT_EQ(b->GetNoteFrame()->vRef, reinterpret_cast<LONG_PTR>(back->GetNoteFrame()));
    EXPECT_EQ(Text(back), u"1");
    EXPECT_EQ(Text(b), u"2");

    // Redo takes it away again; a second undo brings the text once more.
    doc->undoStack->Redo(-1);
    EXPECT_EQ(body->GetFieldAt(1), nullptr);
    EXPECT_FALSE(Listed(restored));
    doc->undoStack->Undo(-1);
    back = dynamic_cast<GFootNote*>(body->GetFieldAt(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetNoteBody()->GetTextRange(1, back->GetNoteBody()->GetTextLength() - 3), u"first note");
}

TEST_F(NotesOnPages, SavedNotesOpenOnTheirPages)
{
    GFootNote* a = AddWithText(1, u"kept note");
    const int later = body->GetTextLength() - 6;
    AddWithText(later, u"late note");
    doc->LayoutAllBodies();
    const int lastPage = body->FindFrameIndexAt(later);
    const auto path = std::filesystem::temp_directory_path() / ("qvw-notes-" + std::to_string(getpid()) + ".qzw");
    const CString name(qvwin::FromUtf8(path.string()).c_str());
    ASSERT_TRUE(doc->OnSaveDocument(name));
    const INT top = Outer(a->GetNoteFrame(), 0).top;

    auto* back = new CWDocument;
    ASSERT_TRUE(back->OnOpenDocument(name));
    std::filesystem::remove(path);
    back->LayoutAllBodies();
    CTextBody* main = back->GetMainBody();
    std::vector<GFootNote*> notes;
    for (int i = 0; i < main->fields.GetCount(); ++i)
        if (auto* n = dynamic_cast<GFootNote*>(main->fields[i]))
            notes.push_back(n);
    ASSERT_EQ(notes.size(), 2u);
    for (GFootNote* n : notes) {
        ASSERT_NE(n->GetNoteFrame(), nullptr);
        EXPECT_EQ(n->GetNoteFrame()->contentBody, n->GetNoteBody());
    }
    EXPECT_EQ(PageOf(notes[0]->GetNoteFrame()), 0);
    EXPECT_EQ(PageOf(notes[1]->GetNoteFrame()), lastPage);
    EXPECT_EQ(Outer(notes[0]->GetNoteFrame(), 0).top, top);
    CTextBody* late = notes[1]->GetNoteBody();
    EXPECT_EQ(late->GetTextRange(1, late->GetTextLength() - 3), u"late note");
    back->OnCloseDocument();
}

TEST_F(NotesOnPages, ALongNoteTakesRoomFromItsPagesText)
{
    int first = 0, end = 0;
    ASSERT_TRUE(body->GetFrameLines(0, first, end));
    const int plain = end - first;
    std::u16string text;
    for (int i = 0; i < 20; ++i)
        text += u"note line\r";
    GFootNote* note = AddWithText(1, text);
    doc->LayoutAllBodies();
    EXPECT_GT(doc->GetFootnoteSpace(0), 0);
    ASSERT_TRUE(body->GetFrameLines(0, first, end));
    EXPECT_LT(end - first, plain) << "the page's text gives way to the note";
    EXPECT_EQ(PageOf(note->GetNoteFrame()), 0);
    const RECT r = Outer(note->GetNoteFrame(), 0);
    EXPECT_LE(TextBottom(0), r.top);
    EXPECT_LE(r.bottom, doc->GetSection(0).Effective().Height());
}

TEST_F(NotesOnPages, EachPagesNoteSpaceCountsTheNotesOfItsOwnReferences)
{
    std::u16string more;
    for (int i = 0; i < 150; ++i)
        more += u"more text\r";
    body->InsertText(body->GetTextLength() - 3, more, nullptr, FALSE);
    doc->LayoutAllBodies();
    ASSERT_GE(body->GetChainFrameCount(), 4);
    // Notes on the first page, one in the middle and the last (others without any).
    std::u16string tall;
    for (int i = 0; i < 8; ++i)
        tall += u"note line\r";
    int first = 0, end = 0;
    ASSERT_TRUE(body->GetFrameLines(2, first, end));
    for (int pos : {1, 3, body->lines[first + 1].start, body->GetTextLength() - 6})
        AddWithText(pos, tall);
    doc->LayoutAllBodies();
    const int pages = body->GetChainFrameCount();
    std::vector<INT> own(size_t(pages), 0);
    for (GFootNote* n : GFootNote::NotesOf(*body)) {
        const int page = body->FindFrameIndexAt(n->m_nPos);
        ASSERT_TRUE(page >= 0 && page < pages);
        own[size_t(page)] += n->GetNoteFrame()->GetHeight();
    }
    ASSERT_GT(own[0], 0);
    ASSERT_GT(own[size_t(pages - 1)], 0);
    for (int p = 0; p < pages; ++p)
        EXPECT_EQ(doc->GetFootnoteSpace(p), doc->GetFootnoteSpaceFor(0, own[size_t(p)])) << "page " << p;
    EXPECT_EQ(doc->GetFootnoteSpace(1), 0) << "no reference on the second page";
    EXPECT_GT(doc->GetFootnoteSpace(0), 0);
}

TEST_F(NotesOnPages, ANotesSectionIsTheSectionOfItsPage)
{
    const int end = body->GetTextLength() - 3;
    body->InsertChar(end - 5, 8, FALSE); // a second section near the end
    ASSERT_EQ(doc->GetSectionCount(), 2);
    GFootNote* early = AddWithText(1, u"in the first");
    AddWithText(body->GetTextLength() - 4, u"in the second");
    doc->LayoutAllBodies();
    body->SetCaret(body->GetTextLength() - 3);
    ASSERT_EQ(body->FindSectionAt(body->caretPos), 1);
    EXPECT_EQ(early->GetNoteBody()->FindSectionAt(1), 0) << "the section of its page, not of the caret";
}

TEST_F(NotesOnPages, EditsLayOutAroundTheNotesWithoutAWholeLayout)
{
    GFootNote* note = AddWithText(1, u"short note");
    doc->LayoutAllBodies();
    int first = 0, end = 0;
    ASSERT_TRUE(body->GetFrameLines(0, first, end));
    const int plain = end - first;

    // Typing into the note makes it taller: the page's text gives way at once.
    std::u16string more;
    for (int i = 0; i < 20; ++i)
        more += u"\rnote line";
    CTextBody* text = note->GetNoteBody();
    text->InsertText(text->GetTextLength() - 3, more, nullptr, TRUE);
    text->ReformatParagraphAt(text->GetTextLength() - 3); // the edit's own layout, as the view's
    ASSERT_TRUE(body->GetFrameLines(0, first, end));
    EXPECT_LT(end - first, plain);
    EXPECT_EQ(PageOf(note->GetNoteFrame()), 0);
    EXPECT_LE(TextBottom(0), Outer(note->GetNoteFrame(), 0).top);

    // Typed text pushes the reference onto a later page: its note goes along, and both pages
    // keep their text clear of the notes on them.
    std::u16string lines;
    for (int i = 0; i < 60; ++i)
        lines += u"typed line\r";
    body->InsertText(0, lines, nullptr, TRUE);
    body->ReformatParagraphAt(body->caretPos);
    const int page = body->FindFrameIndexAt(note->m_nPos);
    ASSERT_GT(page, 0);
    EXPECT_EQ(PageOf(note->GetNoteFrame()), page);
    EXPECT_LE(TextBottom(page), Outer(note->GetNoteFrame(), page).top);
    ASSERT_TRUE(body->GetFrameLines(0, first, end));
    EXPECT_GE(end - first, plain) << "the first page has its whole text area again";
}

TEST_F(NotesOnPages, NotesAddedLastFirstRestOnTheNoteAboveThem)
{
    // Each new note goes to the top of its page's stack and moves every note below it: the
    // places the notes keep must be those a fresh look finds.
    std::vector<GFootNote*> notes;
    for (int pos = body->GetTextLength() - 10; pos > 0 && notes.size() < 12; pos -= 23)
        notes.insert(notes.begin(), AddWithText(pos, u"a note"));
    auto check = [&](const char* when) {
        for (size_t i = 0; i < notes.size(); ++i) {
            CFrame* f = notes[i]->GetNoteFrame();
            ASSERT_NE(f, nullptr) << when;
            const int page = body->FindFrameIndexAt(notes[i]->m_nPos);
            EXPECT_EQ(PageOf(f), page) << when << ", note " << i;
            EXPECT_EQ(f->rect.top, f->GetTop()) << when << ", note " << i;
            if (i > 0 && body->FindFrameIndexAt(notes[i - 1]->m_nPos) == page) {
                EXPECT_EQ(Outer(f, page).top, Outer(notes[i - 1]->GetNoteFrame(), page).bottom) << when << ", note " << i;
            }
        }
    };
    check("after the edits");
    doc->LayoutAllBodies();
    check("after a whole layout");
}

// Layout skips the walk through tables' cells while no footnote exists: a copy that outlives
// its source still counts, or a table's notes would go unlisted.
TEST_F(FootNotes, NotesAreCountedHoweverTheyAreMade)
{
    std::unique_ptr<GField> copy;
    {
        auto source = std::make_unique<GFootNote>(nullptr, 0, -1);
        EXPECT_TRUE(GFootNote::AnyExist());
        copy.reset(source->Clone());
    }
    EXPECT_TRUE(GFootNote::AnyExist()) << "the copy outlives its source";
    GFootNote* note = Add(3);
    copy.reset();
    EXPECT_TRUE(GFootNote::AnyExist());
    const std::vector<GFootNote*> listed = GFootNote::NotesOf(*body);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], note);
}
