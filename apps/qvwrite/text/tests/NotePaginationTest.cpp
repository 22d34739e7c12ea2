// Pagination with footnotes: a page's text gives way to the notes of the references on it, so
// text with many notes runs onto more pages, and every page keeps its text above its notes.
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/win/Utf.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class NotePagination : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // n paragraphs of one line each.
    void Lines(int n)
    {
        std::u16string text;
        for (int i = 0; i < n; ++i)
            text += u"A line of text.\r";
        body->InsertText(0, text, nullptr, FALSE);
        doc->LayoutAllBodies();
    }
    // A note of `height` lines at the end of line `line`'s text.
    GFootNote* NoteOnLine(int line, int height = 1)
    {
        auto* note = new GFootNote(body, body->lines[line + 1].start - 1, 0);
        body->InsertField(note, FALSE);
        std::u16string text = u"A note.";
        for (int i = 1; i < height; ++i)
            text += u"\rIts next line.";
        note->GetNoteBody()->InsertText(1, text, nullptr, FALSE);
        notes.push_back(note);
        return note;
    }
    int Pages() const { return body->frameStarts.GetCount() - 1; }
    int FirstLineOfPage(int page) const
    {
        int first = 0, end = 0;
        return body->GetFrameLines(page, first, end) ? first : -1;
    }
    // Each note on its reference's page, below the page's text and above the paper's edge.
    void ExpectNotesBelowTheirPagesText()
    {
        PageFormat& f = doc->GetSection(0).Effective();
        for (size_t k = 0; k < notes.size(); ++k) {
            SCOPED_TRACE(k);
            CFrame* frame = notes[k]->GetNoteFrame();
            ASSERT_NE(frame, nullptr);
            const int page = body->FindFrameIndexAt(notes[k]->m_nPos);
            ASSERT_EQ(CFrame::FirstPage(frame->GetPageRange(TRUE)), page);
            int first = 0, end = 0;
            ASSERT_TRUE(body->GetFrameLines(page, first, end));
            const LineRecord& last = body->lines[end - 1];
            RECT r{};
            frame->GetPageRect(page, r, FALSE);
            EXPECT_LE(f.TopMargin() + last.top + last.height - body->lines[first].top, r.top);
            EXPECT_LE(r.bottom, f.Height());
        }
    }

    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    std::vector<GFootNote*> notes;
};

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

} // namespace

TEST_F(NotePagination, ANoteOnEveryLineMakesManyPagesEachHoldingItsNotes)
{
    Lines(400);
    const int plain = Pages();
    ASSERT_GE(plain, 6);
    for (int line = 399; line >= 0; --line)
        NoteOnLine(line);
    doc->LayoutAllBodies();
    // A note is about as tall as a line: each page holds about half its plain text.
    EXPECT_GE(Pages(), plain * 3 / 2);
    EXPECT_EQ(doc->GetPageCount(), Pages());
    EXPECT_EQ(body->GetChainFrameCount(), Pages());
    for (int page = 0; page + 1 < Pages(); ++page)
        EXPECT_GT(FirstLineOfPage(page + 1) - FirstLineOfPage(page), 5) << page;
    ExpectNotesBelowTheirPagesText();

    // The printed file has the same pages.
    if (access("/usr/bin/pdfinfo", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing (/usr/bin/pdfinfo)";
    const auto pdf = std::filesystem::temp_directory_path() / ("qvw-notepages-" + std::to_string(getpid()) + ".pdf");
    ASSERT_TRUE(doc->SavePdf(CString(qvwin::FromUtf8(pdf.string()).c_str())));
    const std::string info = Output("/usr/bin/pdfinfo '" + pdf.string() + "'");
    std::filesystem::remove(pdf);
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(at + 6)), Pages());
}

TEST_F(NotePagination, ANoteOnAFullPageMovesTextOntoTheNextPage)
{
    Lines(200);
    const int perPage = FirstLineOfPage(1);
    ASSERT_GT(perPage, 10);
    // A page filled to its last line (the empty last paragraph), then a note taller than the
    // bottom margin on its first, middle or last line of text (where it cannot fit below it).
    for (int line : {0, perPage / 2, perPage - 2}) {
        SCOPED_TRACE(line);
        doc->OnCloseDocument();
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
        notes.clear();
        Lines(perPage - 1);
        ASSERT_EQ(Pages(), 1);
        GFootNote* note = NoteOnLine(line, 12);
        doc->LayoutAllBodies();
        ASSERT_EQ(Pages(), 2) << "the note pushes text onto a second page";
        ExpectNotesBelowTheirPagesText();
        // The note frame shows every line of its note.
        CTextBody* text = note->GetNoteBody();
        const LineRecord& last = text->lines[text->lines.GetCount() - 1];
        EXPECT_GE(note->GetNoteFrame()->GetHeight(), last.top + last.height - text->lines[0].top);
        // A whole layout again finds the same pages.
        const int split = FirstLineOfPage(1), page = body->FindFrameIndexAt(note->m_nPos);
        doc->LayoutAllBodies();
        EXPECT_EQ(FirstLineOfPage(1), split);
        EXPECT_EQ(body->FindFrameIndexAt(note->m_nPos), page);
    }
}

TEST_F(NotePagination, ANoteWhoseReferenceMovesBackKeepsAllItsLines)
{
    Lines(200);
    const int perPage = FirstLineOfPage(1);
    doc->OnCloseDocument();
    doc = new CWDocument;
    doc->recordUndo = 0;
    body = doc->GetMainBody();
    Lines(perPage + 10);
    GFootNote* note = NoteOnLine(perPage + 2, 12);
    doc->LayoutAllBodies();
    ASSERT_EQ(body->FindFrameIndexAt(note->m_nPos), 1);
    // Three lines fewer above it bring the reference back onto the first page's last lines,
    // where its note does not fit: the reference's line goes on to the next page again.
    body->DeleteRange(0, body->lines[3].start, FALSE);
    body->UpdateLayout(FALSE);
    doc->LayoutAllBodies();
    ExpectNotesBelowTheirPagesText();
    CTextBody* text = note->GetNoteBody();
    const LineRecord& last = text->lines[text->lines.GetCount() - 1];
    EXPECT_GE(note->GetNoteFrame()->GetHeight(), last.top + last.height - text->lines[0].top);
    EXPECT_EQ(body->FindFrameIndexAt(note->m_nPos), 1);
}

// A note taller than the room its page gives it goes on at the foot of the next page, below that
// page's text, in a second frame of its own: every line shows once, on the pages. The program's
// own file keeps the note, not the frame made for the next page: it is made again on opening.
TEST_F(NotePagination, ANoteTallerThanItsPageGoesOnAtTheNextPagesFoot)
{
    Lines(60);
    GFootNote* note = NoteOnLine(2, 90);
    doc->LayoutAllBodies();
    ASSERT_GE(Pages(), 2);
    auto expectShown = [&](CWDocument* d, GFootNote* n) {
        CTextBody* text = n->GetNoteBody();
        CFrame* first = n->GetNoteFrame();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first->next, nullptr) << "the note goes on in a second frame";
        const int page = CFrame::FirstPage(first->GetPageRange(TRUE));
        EXPECT_EQ(CFrame::FirstPage(first->next->GetPageRange(TRUE)), page + 1);
        // The second frame stands below the next page's text.
        CTextBody* main = d->GetMainBody();
        int a = 0, b = 0;
        ASSERT_TRUE(main->GetFrameLines(page + 1, a, b));
        RECT r{};
        first->next->GetPageRect(page + 1, r, FALSE);
        PageFormat& f = d->GetSection(0).Effective();
        EXPECT_LE(f.TopMargin() + main->lines[b].top - main->lines[a].top, r.top);
        EXPECT_LE(r.bottom, f.Height());
        int x = 0, y = 0;
        ASSERT_TRUE(text->GetFrameLines(1, x, y));
        EXPECT_EQ(y, text->lines.GetCount() - 1) << "the second frame takes the note's last lines";
        EXPECT_TRUE(d->PartsLeftOutOfPages().empty());
    };
    expectShown(doc, note);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qv_longnote_" + std::to_string(::getpid()) + ".qzw");
    ASSERT_TRUE(doc->OnSaveDocument(CString(file.u16string().c_str())));
    auto* copy = new CWDocument;
    ASSERT_TRUE(copy->OnOpenDocument(file.u16string().c_str()));
    copy->LayoutAllBodies();
    std::filesystem::remove(file);
    const std::vector<GFootNote*> notes = GFootNote::NotesOf(*copy->GetMainBody());
    ASSERT_EQ(notes.size(), 1u);
    expectShown(copy, notes[0]);
    copy->OnCloseDocument();
}
