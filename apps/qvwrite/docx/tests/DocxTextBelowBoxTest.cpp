// Floating text boxes that keep the text above and below them (top-and-bottom wrap, or square
// wrap across the whole text width): the lines they reach move down under them, as Word lays
// them out, wherever the box is placed from (page, margin or paragraph).
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"

#include "apps/qvwrite/text/Frame.h"

#include <algorithm>
#include <string>

using namespace docxtest;

namespace {

class TextBelowBox : public LayoutImport {
protected:
    Doc OpenLaidOut(const PackageParts& parts)
    {
        const std::filesystem::path file = WritePackage(dir / "below.docx", parts);
        Doc doc(new CWDocument);
        EXPECT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        return doc;
    }
};

std::string Para(const std::string& runs, const std::string& pPr = "")
{
    return "<w:p><w:pPr>" + pPr + "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"20\"/>"
           "</w:rPr></w:pPr>" + runs + "</w:p>";
}

std::string Words(const std::string& text)
{
    return "<w:r><w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"20\"/></w:rPr>"
           "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// A 210 x 297 mm page with 25.4 mm margins all round: the text is 159.2 mm (5731200 EMU) wide.
const std::string kSection = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{h1}\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                             "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\"/></w:sectPr>";

// A DrawingML text box 1 in (254) tall and cx EMU wide, placed from vFrom at vOffset EMU and from
// the margin at hOffset EMU, with the wrap element given.
std::string Box(const std::string& vFrom, long vOffset, long cx, long hOffset, const std::string& wrap)
{
    const std::string size = "cx=\"" + std::to_string(cx) + "\" cy=\"914400\"";
    return "<w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
           "behindDoc=\"0\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" locked=\"0\" layoutInCell=\"1\" "
           "allowOverlap=\"1\" relativeHeight=\"2\"><wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"margin\"><wp:posOffset>" + std::to_string(hOffset) + "</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"" + vFrom + "\"><wp:posOffset>" + std::to_string(vOffset) + "</wp:posOffset>"
           "</wp:positionV><wp:extent " + size + "/>" + wrap + "<wp:docPr id=\"1\" name=\"Box\"/>"
           "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
           "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
           "<wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:cNvSpPr txBox=\"1\"/>"
           "<wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " + size + "/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent>" + Para(Words("Box")) +
           "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

} // namespace

// A box 1 in tall at the top of the text area, anchored in the first line of a two-line title (or
// in the paragraph after it): the title's lines stand below the box, the paragraph after them.
// Top-and-bottom wrap, and square wrap across the whole text width (no room beside the box; the
// lines were set over it, the next paragraph's broken into empty segments down its side), placed
// from the page, the margin and the paragraph. A square box with room beside it keeps the text
// beside it.
TEST_F(TextBelowBox, TheLinesABoxReachesMoveBelowIt)
{
    const std::string topAndBottom = "<wp:wrapTopAndBottom/>";
    const std::string square = "<wp:wrapSquare wrapText=\"bothSides\"/>";
    const struct {
        const char* name;
        std::string box;
        bool later = false; // anchored in the paragraph after the title
        const char* lines = "The first line: below\nthe second line: below\nAfter the title: below\n";
    } cases[] = {
        {"top and bottom from the page, anchored after", Box("page", 914400, 1828800, 0, topAndBottom), true},
        {"top and bottom from the margin, anchored after", Box("margin", 0, 1828800, 0, topAndBottom), true},
        {"top and bottom from the page", Box("page", 914400, 1828800, 0, topAndBottom)},
        {"top and bottom from the margin", Box("margin", 0, 1828800, 0, topAndBottom)},
        {"top and bottom from the paragraph", Box("paragraph", 0, 1828800, 0, topAndBottom)},
        {"square across the text from the page", Box("page", 914400, 5731200, 0, square)},
        {"square across the text from the margin", Box("margin", 0, 5731200, 0, square)},
        {"square across the text from the paragraph", Box("paragraph", 0, 5731200, 0, square)},
        {"square wider than the text", Box("margin", 0, 6000000, -134400, square)},
        // Room beside it: the text goes on there.
        {"square with room beside", Box("paragraph", 0, 1828800, 0, square), true,
         "The first line: above\nthe second line: above\nAfter the title: level, beside\n"},
    };
    const std::string first = Words("The first line"), second = Para(Words("the second line"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = c.later ? Para(first) + second + Para(c.box + Words("After the title")) + kSection
                                         : Para(c.box + first) + second + Para(Words("After the title")) + kSection;
        Doc doc = OpenLaidOut({body, {}, {}});
        ASSERT_TRUE(doc);
        CTextBody* main = doc->GetMainBody();
        ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
        RECT box{};
        main->anchoredFrames[0]->GetPageRect(-1, box, FALSE);
        EXPECT_EQ(box.bottom - box.top, 254);
        if (!c.later) {
            EXPECT_EQ(box.top, 254);
        }
        // Each line with text, from the text's top (254 on the page): whether its letters (from
        // the baseline less the face's ascent, 28 of the 10 pt line's 35, to the baseline) stand
        // above the box, below it or level with it, and whether a segment of it was set aside
        // beside it.
        const int top = box.top - 254, bottom = box.bottom - 254;
        std::string seen;
        for (int l = 0; l + 1 < main->lines.GetCount(); ++l) {
            const LineRecord& line = main->lines[l];
            const std::string text = DumpChars(main, line.start, main->lines[l + 1].start);
            if (text.find_first_not_of(' ') == std::string::npos)
                continue;
            const int letters = line.top + line.baseline;
            const char* where = letters - 28 >= bottom ? ": below" : letters <= top ? ": above" : ": level";
            const bool split = line.segments && line.segments->GetCount() > 1;
            seen += text + where + (split ? ", beside" : "") + "\n";
        }
        EXPECT_EQ(seen, c.lines) << DumpFrameLines(main, 0, "");
    }
}
