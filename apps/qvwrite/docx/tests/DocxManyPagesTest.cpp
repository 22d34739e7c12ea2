// Long documents with something of their own on every page (a text box, a section with its own
// header) lay out as the same document laid out again whole, every page as the first.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"

#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/text/AnchoredFramePages.h"
#include "platform/win/Utf.h"

#include <map>

using namespace docxtest;

namespace {

class ManyPages : public LayoutImport {
protected:
    Doc OpenLaidOut(const PackageParts& parts)
    {
        const std::filesystem::path file = WritePackage(dir / "many.docx", parts);
        Doc doc(new CWDocument);
        EXPECT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        // As the first view lays it out.
        doc->LayoutAllBodies();
        return doc;
    }
    void TearDown() override
    {
        wlayout::AnchoredFramesIndexedForTesting() = true;
        LayoutImport::TearDown();
    }
};

const std::string kRun = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"20\"/></w:rPr>";

std::string Para(const std::string& runs, const std::string& pPr = "")
{
    return "<w:p><w:pPr>" + pPr + kRun + "</w:pPr>" + runs + "</w:p>";
}

std::string TextRun(const std::string& text) { return "<w:r>" + kRun + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }

const std::string kPageBreak = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";

std::string Margins(int left)
{
    return "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"" +
           std::to_string(left) + "\" w:header=\"708\" w:footer=\"708\"/>";
}

// A text box 144 x 36 pt, 3 inches in, at the top of its paragraph, the text going round it.
std::string TextBox(int n)
{
    return "<w:r><w:pict><v:rect xmlns:v=\"urn:schemas-microsoft-com:vml\" "
           "xmlns:w10=\"urn:schemas-microsoft-com:office:word\" style=\"position:absolute;margin-left:216pt;"
           "margin-top:0;width:144pt;height:36pt;z-index:" + std::to_string(n) + ";mso-position-horizontal-relative:margin;"
           "mso-position-vertical-relative:paragraph\"><v:textbox><w:txbxContent>" + Para(TextRun("Box " + std::to_string(n))) +
           "</w:txbxContent></v:textbox><w10:wrap type=\"square\"/></v:rect></w:pict></w:r>";
}

std::string Words(int n)
{
    std::string words = "Words of page " + std::to_string(n) + ":";
    for (int i = 0; i < 30; ++i)
        words += " words";
    return words;
}

// The main text's pages, then each frame the main text anchors: its page and its rectangle there.
std::string Dump(CWDocument* doc)
{
    std::string out = LayoutDump(doc);
    CTextBody* main = doc->GetMainBody();
    for (int i = 0; i < main->anchoredFrames.GetCount(); ++i) {
        CFrame* f = main->anchoredFrames[i];
        RECT r{};
        f->GetPageRect(-1, r, FALSE);
        out += "anchored on page " + std::to_string(CFrame::FirstPage(f->GetPageRange(TRUE)) + 1) + " " +
               std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + "\n";
    }
    return out;
}

} // namespace

// Forty pages with a text box each, anchored in the second paragraph of its page: each box
// stands on its own page, and the first line beside it makes room for it. The lines look for the
// boxes of their page among those of their own page's paragraphs only; the same file laid out
// with every box asked for every line is the same document, line for line.
TEST_F(ManyPages, EveryPagesTextBoxCutsTheLinesOfItsPageAsWhenEveryBoxIsAsked)
{
    constexpr int kPages = 40;
    std::string body;
    for (int p = 0; p < kPages; ++p) {
        body += Para(TextRun("Page " + std::to_string(p + 1)));
        body += Para(TextBox(p + 1) + TextRun(Words(p + 1)));
        body += Para(TextRun(Words(p + 1)));
        if (p + 1 < kPages)
            body += kPageBreak;
    }
    const PackageParts parts{body + "<w:sectPr>" + Margins(1440) + "</w:sectPr>", {}, {}};
    Doc doc = OpenLaidOut(parts);
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->anchoredFrames.GetCount(), kPages);
    ASSERT_EQ(main->GetChainFrameCount(), kPages);
    const std::string opened = Dump(doc.get());
    for (int p = 0; p < kPages; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        CFrame* box = main->anchoredFrames[p];
        EXPECT_EQ(CFrame::FirstPage(box->GetPageRange(TRUE)), p);
        // The page's lines that hold a piece cut out of them: those beside its box.
        const std::string lines = DumpFrameLines(main, p, "");
        EXPECT_NE(DumpLinesWith(lines, " (").find("Words of page " + std::to_string(p + 1)), std::string::npos) << lines;
        // The box stands at the top of its paragraph, the page's second line.
        RECT r{}, text{};
        box->GetPageRect(-1, r, FALSE);
        main->GetChainFrame(p)->GetPageRect(-1, text, TRUE);
        EXPECT_GE(r.top, text.top) << lines;
        EXPECT_LT(r.top, text.top + 200) << lines;
    }

    // The same file laid out with every box asked for every line.
    wlayout::AnchoredFramesIndexedForTesting() = false;
    Doc asked = OpenLaidOut(parts);
    EXPECT_EQ(Dump(asked.get()), opened);
}

// Thirty sections of a page each, every third naming a header of its own, one, two or three lines
// tall: each page's text starts below its own section's header, and the layout the open leaves
// is the one the document takes when laid out again whole. The headers are laid out once the
// main text is read, together.
TEST_F(ManyPages, EverySectionsHeaderGivesItsPagesTextItsPlaceAsWhenLaidOutAgain)
{
    constexpr int kSections = 30;
    std::string body;
    std::map<std::string, std::string> headers;
    for (int s = 0; s < kSections; ++s) {
        body += Para(TextRun("Section " + std::to_string(s + 1)));
        body += Para(TextRun(Words(s + 1)));
        std::string own;
        if (s % 3 == 0) {
            const std::string name = "h" + std::to_string(s);
            std::string lines;
            for (int l = 0; l <= (s / 3) % 3; ++l)
                lines += Para(TextRun("Header of section " + std::to_string(s + 1) + " line " + std::to_string(l + 1)));
            headers[name] = Wrap("hdr", lines);
            own = "<w:headerReference w:type=\"default\" r:id=\"{" + name + "}\"/>";
        }
        const std::string section = "<w:sectPr>" + own + Margins(1440 + (s % 2) * 360) + "</w:sectPr>";
        if (s + 1 < kSections)
            body += "<w:p><w:pPr>" + section + "</w:pPr></w:p>";
        else
            body += section;
    }
    Doc doc = OpenLaidOut({body, {}, headers});
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(doc->GetSectionCount(), kSections);
    ASSERT_EQ(main->GetChainFrameCount(), kSections);
    const std::string opened = Dump(doc.get());
    for (int s = 0; s < kSections; ++s) {
        SCOPED_TRACE("section " + std::to_string(s + 1));
        CTextBody* header = doc->GetSection(s).headerFooter[1];
        ASSERT_TRUE(header && header->firstFrame);
        // The header shown is the one its section named last, with all its lines.
        const int named = s - s % 3;
        EXPECT_NE(header->GetText().find(u"Header of section " + qvwin::FromUtf8(std::to_string(named + 1))),
                  std::u16string::npos);
        EXPECT_EQ(header->lines.GetCount() - 1, (named / 3) % 3 + 1);
        RECT head{}, text{};
        header->firstFrame->GetPageRect(s, head, FALSE);
        main->GetChainFrame(s)->GetPageRect(-1, text, TRUE);
        EXPECT_GT(head.bottom, head.top);
        EXPECT_GE(text.top, head.bottom);
    }
    main->MarkAllForLayout();
    doc->LayoutAllBodies();
    EXPECT_EQ(Dump(doc.get()), opened);
}
