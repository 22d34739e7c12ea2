// Long documents lay out with work that grows with the document, not with its square: counted as
// the frames brought up to date, on documents made in the test.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

class LongLayout : public LayoutImport {
protected:
    Doc OpenLaidOut(const PackageParts& parts)
    {
        const std::filesystem::path file = WritePackage(dir / "long.docx", parts);
        Doc doc(new CWDocument);
        EXPECT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        doc->LayoutAllBodies();
        return doc;
    }
};

const std::string kFont =
    "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"20\"/></w:rPr>";

std::string Para(const std::string& text, const std::string& pPr = "")
{
    return "<w:p><w:pPr>" + pPr + kFont + "</w:pPr><w:r>" + kFont + "<w:t xml:space=\"preserve\">" + text +
           "</w:t></w:r></w:p>";
}

std::string SectionProps(const std::string& header)
{
    return "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{" + header +
           "}\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
           "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\"/></w:sectPr>";
}

// n sections of a page each, section s with a header of its own of s % 3 + 1 lines.
PackageParts Sections(int n)
{
    PackageParts parts;
    for (int s = 0; s < n; ++s) {
        const std::string name = "h" + std::to_string(s);
        std::string lines;
        for (int k = 0; k <= s % 3; ++k)
            lines += Para("Header " + std::to_string(s) + " line " + std::to_string(k));
        parts.headers[name] = Wrap("hdr", lines);
        const std::string text = "Section " + std::to_string(s);
        parts.document += s + 1 < n ? Para(text, SectionProps(name)) : Para(text) + SectionProps(name);
    }
    return parts;
}

} // namespace

// Each section's header frame belongs to its own section, and each section's page starts below
// its own header, however tall; moving every header then follows the page-level frames once for
// all the sections, not once a section.
TEST_F(LongLayout, HeadersOfManySectionsLayOutOnceForAll)
{
    auto updatesOfMovedHeaders = [&](int n) {
        Doc doc = OpenLaidOut(Sections(n));
        CTextBody* main = doc->GetMainBody();
        EXPECT_EQ(doc->GetSectionCount(), n);
        if (doc->GetSectionCount() != n)
            return 0;
        for (int s = 0; s < n; ++s) {
            SCOPED_TRACE(s);
            CTextBody* header = doc->GetSection(s).headerFooter[1];
            EXPECT_TRUE(header && header->firstFrame);
            if (!header || !header->firstFrame)
                return 0;
            EXPECT_EQ(header->firstFrame->GetSectionIndex(), s);
            const int page = main->FindFrameIndexAt(doc->GetSection(s).start);
            CFrame* text = main->GetChainFrame(page);
            EXPECT_TRUE(text) << page;
            if (text) {
                EXPECT_GE(text->GetTop(), header->firstFrame->GetTop() + header->firstFrame->GetHeight());
            }
        }
        for (int s = 0; s < n; ++s)
            doc->GetSection(s).headerFooter[1]->firstFrame->y += 10;
        const INT before = CFrame::UpdatesForTesting();
        doc->LayoutHeadersFooters(0);
        return int(CFrame::UpdatesForTesting() - before);
    };
    const int few = updatesOfMovedHeaders(12);
    const int many = updatesOfMovedHeaders(48);
    ASSERT_GT(few, 0);
    // Each section's frames a few times over, not every page-level frame again after each
    // section's pages (some 60 updates a section).
    EXPECT_LE(few, 25 * 12) << few << " updates for 12 sections";
    EXPECT_LE(many, 25 * 48) << many << " updates for 48 sections";
    EXPECT_LE(many, 5 * few) << few << " updates for 12 sections, " << many << " for 48";
}

// Re-laying out the last paragraph of a long document moves the frames of its last pages only;
// the pages before stand as a full update puts them.
TEST_F(LongLayout, AReformatAtTheEndMovesOnlyTheLastPages)
{
    const std::string pageBreak = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    PackageParts parts;
    for (int page = 0; page < 40; ++page)
        parts.document += Para("Page " + std::to_string(page)) + pageBreak;
    parts.document += Para("The end") + SectionProps("h");
    parts.headers["h"] = Wrap("hdr", Para("Header"));
    Doc doc = OpenLaidOut(parts);
    CTextBody* main = doc->GetMainBody();
    const int pages = main->GetChainFrameCount();
    ASSERT_GE(pages, 40);
    const int end = main->GetTextLength() - 3;
    const INT before = CFrame::UpdatesForTesting();
    main->ReformatRange(end, end + 1, TRUE, FALSE, TRUE);
    const int updates = int(CFrame::UpdatesForTesting() - before);
    EXPECT_LT(updates, 12) << "of " << pages << " pages";
    std::vector<RECT> kept;
    for (CFrame* f = main->firstFrame; f; f = f->next)
        kept.push_back(f->rect);
    int k = 0;
    for (CFrame* f = main->firstFrame; f; f = f->next, ++k) {
        f->UpdateRect(FALSE);
        EXPECT_EQ(f->rect.top, kept[size_t(k)].top) << k;
        EXPECT_EQ(f->rect.bottom, kept[size_t(k)].bottom) << k;
        EXPECT_EQ(f->rect.left, kept[size_t(k)].left) << k;
    }
}

namespace {

// A text box 144 x 36 pt beside the second paragraph of each of n pages, the text going round it.
PackageParts TextBoxPages(int n)
{
    const std::string pageBreak = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    PackageParts parts;
    for (int page = 0; page < n; ++page) {
        const std::string box =
            "<w:r><w:pict><v:rect xmlns:v=\"urn:schemas-microsoft-com:vml\" "
            "xmlns:w10=\"urn:schemas-microsoft-com:office:word\" style=\"position:absolute;margin-left:216pt;"
            "margin-top:0;width:144pt;height:36pt;z-index:" +
            std::to_string(page + 1) +
            ";mso-position-horizontal-relative:margin;mso-position-vertical-relative:paragraph\"><v:textbox>"
            "<w:txbxContent>" +
            Para("Box " + std::to_string(page)) + "</w:txbxContent></v:textbox><w10:wrap type=\"square\"/></v:rect></w:pict></w:r>";
        std::string words = "Words of page " + std::to_string(page) + ":";
        for (int i = 0; i < 40; ++i)
            words += " words";
        parts.document += Para("Page " + std::to_string(page)) + "<w:p><w:pPr>" + kFont + "</w:pPr>" + box + "<w:r>" + kFont + "<w:t xml:space=\"preserve\">" +
                          words + "</w:t></w:r></w:p>" + Para("More words of the page.") + pageBreak;
    }
    parts.document += Para("The end") + SectionProps("h");
    parts.headers["h"] = Wrap("hdr", Para("Header"));
    return parts;
}

} // namespace

// Reading a text box lays its page out, which brings the frames placed by the page's paragraphs
// up to date: those of the pages before stay as they stood, so the read of a box a page updates
// frames in proportion to the pages (each box had updated every box read before it). Laid out,
// every frame still stands where a full update puts it.
TEST_F(LongLayout, ReadingATextBoxAPageUpdatesTheFramesOfItsOwnPage)
{
    auto updatesOfRead = [&](int n, Doc& doc) {
        const std::filesystem::path file = WritePackage(dir / ("boxes" + std::to_string(n) + ".docx"), TextBoxPages(n));
        doc.reset(new CWDocument);
        const INT before = CFrame::UpdatesForTesting();
        EXPECT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        return int(CFrame::UpdatesForTesting() - before);
    };
    Doc few, many;
    const int fewUpdates = updatesOfRead(15, few);
    const int manyUpdates = updatesOfRead(60, many);
    ASSERT_GT(fewUpdates, 0);
    // Four times the pages: about four times the updates (every box again after each: sixteen).
    EXPECT_LE(manyUpdates, 6 * fewUpdates) << fewUpdates << " updates for 15 pages, " << manyUpdates << " for 60";
    many->LayoutAllBodies();
    CTextBody* main = many->GetMainBody();
    ASSERT_GE(main->anchoredFrames.GetCount(), 60);
    ASSERT_GE(main->GetChainFrameCount(), 60);
    std::vector<RECT> kept;
    for (int k = 0; k < main->anchoredFrames.GetCount(); ++k)
        kept.push_back(main->anchoredFrames[k]->rect);
    for (int k = 0; k < main->anchoredFrames.GetCount(); ++k) {
        CFrame* f = main->anchoredFrames[k];
        f->UpdateRect(FALSE);
        EXPECT_EQ(f->rect.top, kept[size_t(k)].top) << k;
        EXPECT_EQ(f->rect.bottom, kept[size_t(k)].bottom) << k;
        EXPECT_EQ(f->rect.left, kept[size_t(k)].left) << k;
        EXPECT_EQ(CFrame::FirstPage(f->GetPageRange(TRUE)), k) << "box " << k;
    }
}

// A print run lists each page's text frames once for all its pages: the lists hold, in the same
// order, the frames that asking every frame of the document on every page finds.
TEST_F(LongLayout, APrintRunsFramesByPageAreThoseEveryFrameAskedFinds)
{
    Doc doc = OpenLaidOut(TextBoxPages(12));
    CTextBody* main = doc->GetMainBody();
    const int pages = doc->GetPageCount();
    ASSERT_GE(pages, 12);
    CWDocument::PrintedNotes run;
    auto laidOut = [](CFrame* f) { return f->rect.left != CFrame::NeverLaidOut; };
    for (int page = 0; page <= pages; ++page) {
        SCOPED_TRACE(page);
        std::array<std::vector<CFrame*>, 3> asked;
        for (CTextBody* b : doc->bodies)
            if (b && b->kind == CTextBody::FrameBody)
                for (CFrame* f = b->firstFrame; f; f = f->next)
                    if (!f->anchorBody && laidOut(f) && f->IsOnPage(page))
                        asked[0].push_back(f);
        for (int i = 0; i < main->anchoredFrames.GetCount(); ++i) {
            CFrame* f = main->anchoredFrames[i];
            if (f && f->contentBody && f->contentBody->kind == CTextBody::FrameBody && laidOut(f) && f->IsOnPage(page))
                asked[1].push_back(f);
        }
        for (CTextBody* b : doc->bodies)
            if (b && b->kind == CTextBody::FrameBody)
                for (CFrame* f = b->firstFrame; f; f = f->next)
                    if (f->anchorBody && f->anchorBody != main &&
                        !(f->anchorBody->firstFrame && !f->anchorBody->firstFrame->anchorBody) && laidOut(f) &&
                        f->IsOnPage(page))
                        asked[2].push_back(f);
        const std::array<std::vector<CFrame*>, 3>& listed = run.FramesOn(*doc, page);
        EXPECT_EQ(listed[0], asked[0]);
        EXPECT_EQ(listed[1], asked[1]);
        EXPECT_EQ(listed[2], asked[2]);
        if (page < 12) {
            EXPECT_EQ(listed[1].size(), 1u);
        }
    }
}
