// A header's positional tabs (Word's three-column header: left, centre and right) keep their
// places through a save.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/docx/DocxExporter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    pclose(p);
    return out;
}

std::string Run(const std::string& inner) { return "<w:r>" + inner + "</w:r>"; }

std::string Text(const std::string& text) { return Run("<w:t xml:space=\"preserve\">" + text + "</w:t>"); }

std::string PositionalTab(const char* alignment)
{
    return Run(std::string("<w:ptab w:relativeTo=\"margin\" w:alignment=\"") + alignment + "\" w:leader=\"none\"/>");
}

// The set stops of the first paragraph of a page's header: kind and place.
std::vector<std::pair<int, int>> HeaderStops(CWDocument* doc)
{
    std::vector<std::pair<int, int>> out;
    CTextBody* head = doc->GetPageHeaderBody(0);
    if (!head)
        return out;
    const GParaStyle& p = head->GetParaFormatAt(0);
    // The set stops: the default ones (left, on multiples of the interval) are every reader's.
    for (int i = 0; i < TabStops::Count; ++i)
        if (p.m_tabs[i].defined && p.m_tabs[i].pos != TabStops::Free &&
            (p.m_tabs[i].kind != 0 || p.m_tabs[i].pos % TabStops::DefaultInterval != 0))
            out.emplace_back(p.m_tabs[i].kind, p.m_tabs[i].pos);
    return out;
}

} // namespace

TEST_F(Import, AThreeColumnHeaderKeepsItsCentreAndRightStopsThroughASave)
{
    struct Case {
        const char* name;
        std::string pPr;
    } cases[] = {
        {"no stops of its own", ""},
        // Word's header style sets its stops at the middle and the right of a Letter page's text.
        {"the header style's stops", "<w:tabs><w:tab w:val=\"center\" w:pos=\"4680\"/><w:tab w:val=\"right\" "
                                     "w:pos=\"9360\"/></w:tabs>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string header = "<w:p>" + (c.pPr.empty() ? "" : "<w:pPr>" + c.pPr + "</w:pPr>") + Text("Left") +
                                   PositionalTab("center") + Text("Middle") + PositionalTab("right") + Text("Right") +
                                   "</w:p>";
        Doc doc = OpenParts({"<w:p><w:r><w:t>Body</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" "
                             "r:id=\"{hd}\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" "
                             "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" "
                             "w:gutter=\"0\"/></w:sectPr>",
                             {},
                             {{"hd", Wrap("hdr", header)}}});
        ASSERT_TRUE(doc);
        const std::vector<std::pair<int, int>> opened = HeaderStops(doc.get());
        // A centre stop in the middle of the text and a right one at its right edge.
        ASSERT_EQ(opened.size(), 2u);
        const int width = doc->GetSection(0).Effective().PrintableWidth();
        bool centre = false, right = false;
        for (const auto& [kind, pos] : opened) {
            centre = centre || (kind == 1 && std::abs(pos - width / 2) <= 1);
            right = right || (kind == 2 && std::abs(pos - width) <= 1);
        }
        EXPECT_TRUE(centre);
        EXPECT_TRUE(right);

        const std::filesystem::path saved = dir / "header.docx";
        DocxExporter exporter(doc.get(), saved.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        Doc again = Open(saved);
        ASSERT_TRUE(again);
        EXPECT_EQ(HeaderStops(again.get()), opened);

        // LibreOffice prints the saved header's words at the left, the middle and the right.
        if (!std::filesystem::exists("/usr/bin/soffice") || !std::filesystem::exists("/usr/bin/pdftotext")) {
            std::printf("LibreOffice or pdftotext is not installed: the peer check is skipped\n");
            continue;
        }
        ASSERT_EQ(std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless "
                               "-env:UserInstallation=file://" + (dir / "profile").string() +
                               " --convert-to pdf --outdir . header.docx >/dev/null 2>&1")
                                  .c_str()),
                  0);
        const std::string boxes = Shell("/usr/bin/pdftotext -bbox '" + (dir / "header.pdf").string() + "' -");
        auto xMax = [&](const std::string& word) {
            const size_t at = boxes.find(">" + word + "</word>");
            if (at == std::string::npos)
                return -1.0;
            const size_t box = boxes.rfind("xMax=\"", at);
            return std::atof(boxes.c_str() + box + 6);
        };
        // A Letter page (612 points) with one-inch margins: the right word ends at 540 points.
        EXPECT_NEAR(xMax("Right"), 540.0, 3.0) << Shell("/usr/bin/unzip -p '" + saved.string() + "' word/header1.xml");
        EXPECT_GT(xMax("Middle"), 306.0) << boxes;
        EXPECT_LT(xMax("Middle"), 360.0) << boxes;
    }
}
