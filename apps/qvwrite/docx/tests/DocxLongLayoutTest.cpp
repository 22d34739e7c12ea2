// Long documents lay out with work that grows with the document, not with its square: counted as
// the frames brought up to date, on documents made in the test.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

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
