// Floating objects of a DOCX (frames of framed paragraphs, text boxes) placed as the file says,
// compared as a dump of the laid-out document.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"
#include "support/pkgzip/Package.h"

#include <cstdio>
#include <regex>

using namespace docxtest;

namespace {

class Floating : public LayoutImport {
protected:
    // Opened through the document's own open, as the program opens it (laid out and paginated).
    Doc OpenLaidOut(const PackageParts& parts)
    {
        const std::filesystem::path file = WritePackage(dir / "floating.docx", parts);
        Doc doc(new CWDocument);
        EXPECT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        return doc;
    }
};

std::string Para(const std::string& text, const std::string& pPr = "")
{
    return "<w:p><w:pPr>" + pPr + "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"20\"/>"
           "</w:rPr></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"20\"/>"
           "</w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// A 210 x 297 mm page with 25.4 mm margins all round, its header 12.5 mm from the top edge.
const std::string kSection = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{h1}\"/>"
                             "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                             "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\"/></w:sectPr>";

// The main part of a saved package; empty when there is none.
std::string DocumentXml(const std::filesystem::path& file)
{
    pkgzip::PackagePtr package = pkgzip::zip_package(file.u16string());
    for (pkgzip::Part* part : package ? package->parts() : decltype(package->parts()){})
        if (part->name().str() == u"/word/document.xml") {
            auto bytes = part->stream()->content();
            return std::string(bytes.begin(), bytes.end());
        }
    return {};
}

} // namespace

// The frames anchored in body, each "frame left,top,right,bottom" on its first page with its lines.
std::string FrameDump(CTextBody* body)
{
    std::string out;
    for (int i = 0; body && i < body->anchoredFrames.GetCount(); ++i) {
        CFrame* f = body->anchoredFrames[i];
        RECT r{};
        f->GetPageRect(0, r, FALSE);
        out += "frame " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + "\n" + DumpFrameLines(f->contentBody, 0, "  ");
    }
    return out;
}

// A page number in a header frame that gives no width (as word processors write one): the frame
// is as wide as its text, stands at the right margin beside the header's first line (12.5 mm
// from the top edge), the header's line and the body's text keep clear of it. The frame took
// the text area's width and stood a top margin lower, over the body, whose text then wrapped
// round it. A frame in the body anchored to its paragraph stands at that paragraph's top (it too
// stood a top margin lower).
TEST_F(Floating, AHeaderFrameWithoutAWidthFitsItsTextBesideTheHeader)
{
    const std::string frame = "<w:framePr w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"margin\" w:xAlign=\"right\" w:y=\"1\"/>";
    const std::string header = Wrap("hdr", Para("7", frame) + Para("Header"));
    const std::string boxed = "<w:framePr w:w=\"1440\" w:vAnchor=\"text\" w:hAnchor=\"margin\" w:xAlign=\"right\" w:y=\"1\"/>";
    Doc doc = OpenLaidOut({Para("Box", boxed) + Para("after") + kSection, {}, {{"h1", header}}});
    CTextBody* head = doc->GetSection(0).headerFooter[1];
    ASSERT_TRUE(head);
    EXPECT_EQ(LayoutDump(doc.get()) + "header\n" + DumpFrameLines(head, 0, "  ") + FrameDump(head) + "main\n" +
                  FrameDump(doc->GetMainBody()),
              "page 1\n"
              "  0 254-1846 (0+0) (1338+254) after\n"
              "header\n"
              "  0 254-1846 (0+0) (1501+91) Header\n"
              "frame 1755,125,1846,196\n"
              "  0 1791-1810 7\n"
              "main\n"
              "frame 1592,254,1846,325\n"
              "  0 1628-1810 Box\n");
}

// The same page number frame in a footer stands beside the footer's line on every page, as on
// the first: on later pages it stood the footer's height higher (the page's index was taken for
// the footer's one frame), over the text's last lines, which then wrapped round it.
TEST_F(Floating, AFooterFrameStandsBesideTheFooterOnEveryPage)
{
    const std::string frame = "<w:framePr w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"margin\" w:xAlign=\"right\" w:y=\"1\"/>";
    std::string section = kSection;
    section.replace(section.find("<w:headerReference"), 0, "<w:footerReference w:type=\"default\" r:id=\"{f1}\"/>");
    std::string body;
    for (int i = 0; i < 150; ++i)
        body += Para("line " + std::to_string(i));
    Doc doc = OpenLaidOut({body + section, {}, {{"h1", Wrap("hdr", Para("Header"))},
                                                {"f1", Wrap("ftr", Para("7", frame) + Para("Footer"))}}});
    CTextBody* foot = doc->GetSection(0).headerFooter[4];
    ASSERT_TRUE(foot);
    ASSERT_EQ(foot->anchoredFrames.GetCount(), 1);
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->GetChainFrameCount(), 3);
    std::string dump, expected;
    for (int page = 0; page < 3; ++page) {
        RECT f{}, box{}, text{};
        foot->firstFrame->GetPageRect(page, f, FALSE);
        foot->anchoredFrames[0]->GetPageRect(page, box, FALSE);
        main->GetChainFrame(page)->GetPageRect(page, text, FALSE);
        dump += "page " + std::to_string(page + 1) + " frame at footer " + std::to_string(box.top - f.top) +
                (box.top >= text.bottom ? " below the text" : " over the text") + "\n";
        expected += "page " + std::to_string(page + 1) + " frame at footer 0 below the text\n";
    }
    EXPECT_EQ(dump, expected);
    // The text's lines run the full width down to the footer on every page.
    EXPECT_EQ(DumpLinesWith(LayoutDump(doc.get()), "("), "");
}

// A page number in a VML text box centred in the bottom margin's band (mso-position-vertical-
// relative:bottom-margin-area), as report templates put one in the footer: the box stands in the
// middle of the 25.4 mm below the text area, centred across the text area. The band was read as
// the footer's paragraph, so the box stood half its height above the footer's line.
TEST_F(Floating, ATextBoxInTheBottomMarginBandStandsInThatBand)
{
    const std::string box =
        "<w:p><w:r><w:pict><v:rect xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"position:absolute;margin-left:0;"
        "margin-top:0;width:36pt;height:36pt;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
        "mso-position-vertical:center;mso-position-vertical-relative:bottom-margin-area\"><v:textbox><w:txbxContent>" +
        Para("9") + "</w:txbxContent></v:textbox></v:rect></w:pict></w:r></w:p>";
    std::string section = kSection;
    section.replace(section.find("<w:headerReference"), 0, "<w:footerReference w:type=\"default\" r:id=\"{f1}\"/>");
    Doc doc = OpenLaidOut({Para("Body") + section, {}, {{"h1", Wrap("hdr", Para("Header"))}, {"f1", Wrap("ftr", box)}}});
    CTextBody* foot = doc->GetSection(0).headerFooter[4];
    ASSERT_TRUE(foot);
    // 36 pt is 127; the band runs from 2716 to 2970, its middle 2843.
    EXPECT_EQ(FrameDump(foot), "frame 987,2780,1114,2907\n"
                               "  0 1012-1089 9\n");
}

// A text box in the line (no absolute position; here a member of a drawing canvas in the line, as
// older word processors write one) stands at its line's start, at its offset in the canvas: from
// the text area's left edge and its paragraph's top. It stood at the page's top-left corner.
// Text does not flow round it (the line does not yet keep the canvas's height).
TEST_F(Floating, ATextBoxInTheLineStandsAtItsParagraph)
{
    const std::string canvas =
        "<w:p><w:r><w:pict><v:group xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"width:144pt;height:72pt;"
        "mso-position-horizontal-relative:char;mso-position-vertical-relative:line\" coordorigin=\"1000,1000\" "
        "coordsize=\"2000,1000\"><v:shape style=\"position:absolute;left:1500;top:1500;width:1000;height:500\">"
        "<v:textbox><w:txbxContent>" + Para("Boxed") + "</w:txbxContent></v:textbox></v:shape></v:group></w:pict></w:r></w:p>";
    Doc doc = OpenLaidOut({Para("First") + canvas + kSection, {}, {{"h1", Wrap("hdr", Para("Header"))}}});
    // 36 pt (127) in and down in the canvas; 72 x 36 pt (254 x 127); the second paragraph's top
    // is one line (35) below the first's.
    EXPECT_EQ(FrameDump(doc->GetMainBody()), "frame 381,416,635,543\n"
                                             "  0 406-610 Boxed\n");
}

// A VML text box that says nothing of its line or fill has VML's black 0.75 pt line and white
// fill; the file turns either off by attribute, by its v:stroke or v:fill, or through its shape
// type. A DrawingML text box that names neither has neither. A colour followed by its theme slot
// is that colour. The box printed with no line; a colour with its slot printed black.
TEST_F(Floating, ATextBoxHasVmlsLineAndFillUnlessTurnedOff)
{
    const std::string v = "urn:schemas-microsoft-com:vml";
    const struct {
        const char* attributes;
        const char* children;
        long line, fill; // 0xBBGGRR, -1 for none
        int width;       // the line's, 0.1 mm
    } cases[] = {
        {"", "", 0x000000, 0xFFFFFF, 3},
        {"stroked=\"f\"", "", -1, 0xFFFFFF, 0},
        {"filled=\"f\"", "", 0x000000, -1, 3},
        {"stroked=\"f\" filled=\"f\"", "", -1, -1, 0},
        {"strokecolor=\"red\" strokeweight=\"2pt\" fillcolor=\"#00ff00\"", "", 0x0000FF, 0x00FF00, 7},
        {"", "<v:stroke on=\"f\"/><v:fill on=\"f\"/>", -1, -1, 0},
        {"type=\"#_x0000_t202\"", "", -1, -1, 0},
        {"fillcolor=\"#daeef3 [664]\" strokecolor=\"#205867 [1608]\"", "", 0x675820, 0xF3EEDA, 3},
    };
    std::string body = "<w:p><w:r><w:pict><v:shapetype xmlns:v=\"" + v +
                       "\" id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
                       "xmlns:o=\"urn:schemas-microsoft-com:office:office\" filled=\"f\" stroked=\"f\"/></w:pict></w:r></w:p>";
    for (size_t i = 0; i < std::size(cases); ++i)
        body += "<w:p><w:r><w:pict><v:shape xmlns:v=\"" + v + "\" " + cases[i].attributes +
                " style=\"position:absolute;margin-left:" + std::to_string(10 + 60 * i) +
                "pt;margin-top:0;width:50pt;height:30pt\">" + cases[i].children + "<v:textbox><w:txbxContent>" +
                Para("Box") + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>";
    const std::string wps =
        "<w:p><w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
        "behindDoc=\"0\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" locked=\"0\" layoutInCell=\"1\" "
        "allowOverlap=\"1\" relativeHeight=\"2\"><wp:simplePos x=\"0\" y=\"0\"/>"
        "<wp:positionH relativeFrom=\"column\"><wp:posOffset>6350000</wp:posOffset></wp:positionH>"
        "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
        "<wp:extent cx=\"635000\" cy=\"381000\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"Box\"/>"
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
        "<wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:cNvSpPr txBox=\"1\"/>"
        "<wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635000\" cy=\"381000\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent>" + Para("Box") +
        "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>";
    Doc doc = OpenLaidOut({body + wps + kSection, {}, {{"h1", Wrap("hdr", Para("Header"))}}});
    ASSERT_TRUE(doc);
    std::vector<CFrame*> frames;
    CTextBody* main = doc->GetMainBody();
    for (int i = 0; main && i < main->anchoredFrames.GetCount(); ++i)
        frames.push_back(main->anchoredFrames[i]);
    ASSERT_EQ(frames.size(), std::size(cases) + 1);
    std::sort(frames.begin(), frames.end(), [](CFrame* a, CFrame* b) { return a->x < b->x; });
    auto colour = [](COLORREF c) { return c == COLORREF(-1) ? -1L : long(c); };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].attributes) + cases[i].children);
        EXPECT_EQ(colour(frames[i]->boxLine), cases[i].line);
        EXPECT_EQ(colour(frames[i]->boxFill), cases[i].fill);
        if (cases[i].line >= 0) {
            EXPECT_EQ(frames[i]->boxLineWidth, cases[i].width);
        }
    }
    SCOPED_TRACE("DrawingML text box");
    EXPECT_EQ(colour(frames.back()->boxLine), -1);
    EXPECT_EQ(colour(frames.back()->boxFill), -1);
}

// A bordered framed paragraph without a width, wrapped round and anchored to the text, as an
// older form puts a boxed line: the frame is as wide as its line, its paragraph keeps its border,
// as one box round the frame's paragraphs, and the text after it keeps clear of it.
TEST_F(Floating, ABorderedFrameWithoutAWidthKeepsItsBorder)
{
    const std::string frame = "<w:framePr w:hSpace=\"180\" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"text\" w:y=\"1\"/>"
                              "<w:pBdr><w:top w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"auto\"/>"
                              "<w:left w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"auto\"/>"
                              "<w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"auto\"/>"
                              "<w:right w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"auto\"/></w:pBdr>";
    Doc doc = OpenLaidOut({Para("", frame) + Para("Boxed words", frame) + Para("After the box") + kSection, {},
                           {{"h1", Wrap("hdr", Para("Header"))}}});
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
    CTextBody* boxed = main->anchoredFrames[0]->contentBody;
    // The frame is as wide as "Boxed words" with its padding (5.25 em at 10 pt: 185 of the 0.1 mm,
    // where the size's whole 35 units had measured 189; its two lines 70.6 high); the text after
    // it keeps clear of it.
    EXPECT_EQ(LayoutDump(doc.get()) + FrameDump(main), "page 1\n"
                                                       "  0 254-1846 (0+0) (0+250) After the box\n"
                                                       "frame 254,254,504,382\n"
                                                       "  0 286-472 \n"
                                                       "  35 286-472 Boxed words\n");
    std::string groups;
    for (int i = 0; i < boxed->borderGroups.GetCount(); ++i)
        groups += std::to_string(boxed->borderGroups[i].start) + "-" + std::to_string(boxed->borderGroups[i].end) +
                  " sides " + std::to_string(boxed->borderGroups[i].sides) + "\n";
    // One box round both paragraphs (the frame's whole text); the framed paragraphs lost theirs.
    EXPECT_EQ(groups, "0-14 sides 15\n");
}

// Text boxes placed from their paragraph in columns stand at that paragraph as it is drawn: below
// a block of columns balanced at a continuous break, and in the second column. Lines' tops run on
// from one column to the next, and the box was placed from that running top: lower by the
// columns before, as far as below the page's foot, where it printed nowhere.
TEST_F(Floating, ATextBoxInColumnsStandsAtItsParagraph)
{
    auto box = [](const std::string& text, const std::string& words) {
        return "<w:p><w:r><w:t>" + text + "</w:t></w:r><w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" "
               "style=\"position:absolute;margin-left:0;margin-top:0;width:72pt;height:36pt\"><v:textbox><w:txbxContent>" +
               Para(words) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>";
    };
    const std::string page = "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                             "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\"/>"
                             "<w:cols w:num=\"2\" w:space=\"720\"/>";
    std::string body = Para("a1") + Para("a2") + Para("a3") + Para("a4") +
                       "<w:p><w:pPr><w:sectPr><w:type w:val=\"continuous\"/>" + page + "</w:sectPr></w:pPr></w:p>" +
                       Para("b1") + box("b2", "Below");
    for (const char* text : {"b3", "b4", "b5", "b6", "b7"})
        body += Para(text);
    body += box("b8", "Beside") + Para("b9") + "<w:sectPr><w:type w:val=\"continuous\"/>" + page + "</w:sectPr>";
    Doc doc = OpenLaidOut({body, {}, {}});
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(doc->GetPageCount(), 1);
    const std::string dump = LayoutDump(doc.get());
    // The top of the line that starts with text, from the page's top edge (the text from 254),
    // and its left edge.
    auto place = [&](const std::string& text) {
        for (int l = 0; l + 1 < main->lines.GetCount(); ++l)
            if (DumpChars(main, main->lines[l].start, main->lines[l + 1].start).rfind(text, 0) == 0) {
                const POINT origin = main->GetLineOriginInFrame(l, 0);
                return std::pair{254 + int(origin.y), 254 + int(origin.x)};
            }
        return std::pair{-1, -1};
    };
    ASSERT_EQ(main->anchoredFrames.GetCount(), 2) << dump;
    std::map<std::string, int> tops;
    for (int i = 0; i < main->anchoredFrames.GetCount(); ++i) {
        CFrame* frame = main->anchoredFrames[i];
        RECT r{};
        frame->GetPageRect(-1, r, FALSE);
        tops[DumpChars(frame->contentBody, 0, frame->contentBody->GetTextLength())] = int(r.top);
    }
    // b2 is the second line below the balanced block; b8 stands in the second column.
    ASSERT_GT(place("b2").first, place("a2").first) << dump;
    EXPECT_EQ(tops["Below"], place("b2").first) << dump;
    ASSERT_GT(place("b8").second, 1000) << dump;
    EXPECT_EQ(tops["Beside"], place("b8").first) << dump;
}

// A framed paragraph that gives its frame's place as offsets stands there, though its style
// aligns the frame (centred across the margins, in their middle): an offset of its own puts the
// alignment it would take over aside, as the programs that write the format place it. The
// alignment won, and the offset was added to the aligned place.
TEST_F(Floating, AFramesOwnOffsetsPutItsStylesAlignmentAside)
{
    const std::string styles = Wrap(
        "styles", "<w:style w:type=\"paragraph\" w:styleId=\"Boxed\"><w:name w:val=\"Boxed\"/><w:pPr>"
                  "<w:framePr w:w=\"2880\" w:h=\"720\" w:hRule=\"exact\" w:wrap=\"notBeside\" w:vAnchor=\"margin\" "
                  "w:hAnchor=\"margin\" w:xAlign=\"center\" w:yAlign=\"center\"/></w:pPr></w:style>");
    const std::string own = "<w:pStyle w:val=\"Boxed\"/><w:framePr w:w=\"2880\" w:h=\"720\" w:hRule=\"exact\" "
                            "w:wrap=\"notBeside\" w:hAnchor=\"page\" w:x=\"1440\" w:vAnchor=\"page\" w:y=\"2880\"/>";
    const std::string aligned = "<w:pStyle w:val=\"Boxed\"/>";
    Doc doc = OpenLaidOut({Para("Placed", own) + Para("Centred", aligned) + Para("Body") + kSection,
                           {{"styles", styles}},
                           {{"h1", Wrap("hdr", Para("Header"))}}});
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->anchoredFrames.GetCount(), 2);
    std::map<std::string, RECT> frames;
    for (int i = 0; i < main->anchoredFrames.GetCount(); ++i) {
        CFrame* f = main->anchoredFrames[i];
        RECT r{};
        f->GetPageRect(0, r, FALSE);
        CTextBody* text = f->contentBody;
        frames[DumpChars(text, 0, text->GetTextLength())] = r;
    }
    // 1440 and 2880 twips from the page's edges are 254 and 508; the style's frame, 508 wide,
    // stands in the middle of the 1592 between the margins (from 254) and, 127 high, of the
    // 2462 between them downwards (1167.5 below the top margin, rounded).
    EXPECT_EQ(frames["Placed"].left, 254);
    EXPECT_EQ(frames["Placed"].top, 508);
    EXPECT_EQ(frames["Centred"].left, 254 + (1592 - 508) / 2);
    EXPECT_EQ(frames["Centred"].top, 254 + 1168);
}

// A floating VML text box's w10:wrap: text wraps round the box only where the element names a
// wrapping type; without a type, or without the element (Word writes one for the bases alone, as
// a page number's box in a footer has it), the text runs under the box. It was read as wrapped
// round, pushing the first lines aside.
TEST_F(Floating, AVmlTextBoxWithoutAWrapTypeLetsTheTextRunUnderIt)
{
    const std::string v = "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";
    const std::string style = "style=\"position:absolute;margin-left:0;margin-top:0;width:144pt;height:36pt;z-index:1;"
                              "mso-position-horizontal-relative:margin;mso-position-vertical-relative:paragraph\"";
    const struct {
        const char* wrap;
        const char* firstLine; // the words' first line: the piece the box takes out of it, if any
    } cases[] = {
        {"", "0 254-1846 words"},
        {"<w10:wrap anchorx=\"margin\" anchory=\"margin\"/>", "0 254-1846 words"},
        {"<w10:wrap type=\"none\"/>", "0 254-1846 words"},
        {"<w10:wrap type=\"square\"/>", "0 254-1846 (0+0) (0+508) words"},
    };
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "words ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrap);
        const std::string box = "<w:p><w:r><w:pict><v:rect " + v + " " + style + "><v:textbox><w:txbxContent>" +
                                Para("Box") + "</w:txbxContent></v:textbox>" + c.wrap + "</v:rect></w:pict></w:r></w:p>";
        Doc doc = OpenLaidOut({box + Para(words) + kSection, {}, {{"h1", Wrap("hdr", Para("Header"))}}});
        CTextBody* main = doc->GetMainBody();
        ASSERT_TRUE(main);
        ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
        // The page's first line is the box's empty paragraph; the words' first line follows.
        std::string dump = DumpFrameLines(main, 0, "");
        const size_t first = dump.find('\n') + 1;
        std::string line = dump.substr(first, dump.find('\n', first) - first);
        line = line.substr(line.find(' ') + 1);
        line = line.substr(0, line.find(" words") + 6);
        EXPECT_EQ("0 " + line, c.firstLine) << dump;
    }
}

// A floating text box's wrap: square (also tight and through) lets the text go round the box,
// top and bottom keeps the text off its sides so that the lines run on below it, none (or no
// type, on VML's w10:wrap) lets the text run under it; a VML group's members keep the group's.
// DrawingML boxes arrive as VML. The import gave a top-and-bottom box the text round it and a
// box without a wrap (a sidebar's) the mode that keeps the text off its sides, so the text could
// not flow below the one without running below the other; a group's wrap was lost. A save
// writes the wrap back.
TEST_F(Floating, ATextBoxKeepsTheTextRoundItBelowItOrOverIt)
{
    const std::string v = "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";
    // 144 x 36 pt (508 x 127) at the margin and the top of the words' paragraph.
    const std::string place = "position:absolute;margin-left:0;margin-top:0;width:144pt;height:36pt;z-index:1;"
                              "mso-position-horizontal-relative:margin;mso-position-vertical-relative:paragraph";
    auto vml = [&](const std::string& wrap) {
        return "<w:r><w:pict><v:rect " + v + " style=\"" + place + "\"><v:textbox><w:txbxContent>" + Para("Box") +
               "</w:txbxContent></v:textbox>" + wrap + "</v:rect></w:pict></w:r>";
    };
    auto group = [&](const std::string& wrap) {
        return "<w:r><w:pict><v:group " + v + " style=\"" + place + "\" coordsize=\"1000,1000\">" +
               "<v:rect style=\"position:absolute;left:0;top:0;width:1000;height:1000\"><v:textbox><w:txbxContent>" +
               Para("Box") + "</w:txbxContent></v:textbox></v:rect>" + wrap + "</v:group></w:pict></w:r>";
    };
    auto drawing = [&](const std::string& wrap) {
        return "<w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
               "behindDoc=\"0\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" locked=\"0\" layoutInCell=\"1\" "
               "allowOverlap=\"1\" relativeHeight=\"2\"><wp:simplePos x=\"0\" y=\"0\"/>"
               "<wp:positionH relativeFrom=\"margin\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
               "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
               "<wp:extent cx=\"1828800\" cy=\"457200\"/>" + wrap + "<wp:docPr id=\"1\" name=\"Box\"/>"
               "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
               "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
               "<wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:cNvSpPr txBox=\"1\"/>"
               "<wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"457200\"/></a:xfrm>"
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent>" + Para("Box") +
               "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
    };
    enum Flow { Round, Below, Under };
    const struct {
        std::string name, box;
        Flow flow;
    } cases[] = {
        {"VML square", vml("<w10:wrap type=\"square\"/>"), Round},
        {"VML tight", vml("<w10:wrap type=\"tight\"/>"), Round},
        {"VML top and bottom", vml("<w10:wrap type=\"topAndBottom\"/>"), Below},
        {"VML none", vml("<w10:wrap type=\"none\"/>"), Under},
        {"VML without a wrap", vml(""), Under},
        {"VML group, square", group("<w10:wrap type=\"square\"/>"), Round},
        {"VML group, top and bottom", group("<w10:wrap type=\"topAndBottom\"/>"), Below},
        {"VML group without a wrap", group(""), Under},
        {"DrawingML square", drawing("<wp:wrapSquare wrapText=\"largest\"/>"), Round},
        {"DrawingML top and bottom", drawing("<wp:wrapTopAndBottom/>"), Below},
        {"DrawingML none", drawing("<wp:wrapNone/>"), Under},
    };
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "words ";
    // The words' paragraph, the box's run opening it, after a first paragraph of its own.
    const std::string text = Para(words);
    const size_t run = text.find("<w:r>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = Para("First") + text.substr(0, run) + c.box + text.substr(run);
        Doc doc = OpenLaidOut({body + kSection, {}, {{"h1", Wrap("hdr", Para("Header"))}}});
        CTextBody* main = doc->GetMainBody();
        ASSERT_TRUE(main);
        ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
        CFrame* frame = main->anchoredFrames[0];
        EXPECT_EQ(frame->wrapAround, c.flow == Round ? 1 : 0);
        EXPECT_EQ(frame->wrapExcluded, c.flow == Under ? 1 : 0);
        // The words' first line: below the box (its top is the box's bottom plus one), a piece
        // taken out of it, or untouched one line below the first paragraph's.
        const std::string dump = DumpFrameLines(main, 0, "");
        const std::string first = DumpLinesWith(dump, "words");
        ASSERT_FALSE(first.empty()) << dump;
        const int top = std::stoi(first);
        RECT box{};
        frame->GetPageRect(-1, box, FALSE);
        EXPECT_EQ(box.bottom - box.top, 127) << dump;
        const std::string line = first.substr(0, first.find('\n'));
        EXPECT_EQ(line.find(" (") != std::string::npos, c.flow == Round) << dump;
        if (c.flow == Below) {
            EXPECT_EQ(top, 35 + 127 + 1) << dump;
        } else {
            EXPECT_EQ(top, 35) << dump;
        }

        const std::filesystem::path out = dir / "wrap-saved.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        Doc again(new CWDocument);
        ASSERT_TRUE(again->OnOpenDocument(out.u16string().c_str()));
        ASSERT_EQ(again->GetMainBody()->anchoredFrames.GetCount(), 1);
        EXPECT_EQ(again->GetMainBody()->anchoredFrames[0]->wrapAround, frame->wrapAround);
        EXPECT_EQ(again->GetMainBody()->anchoredFrames[0]->wrapExcluded, frame->wrapExcluded);
    }
}

// A text box whose wrap names a side keeps the text on that side of it only: DrawingML's
// wrapText, VML's w10:wrap side (largest: the wider side, right of a box 1 inch in, left of one 4
// inches in). The save writes the side back (a box that keeps the text to one side is no framed
// paragraph) and the reopened box keeps it. The text flowed on both sides of every box.
TEST_F(Floating, ATextBoxKeepsTheTextToTheSideItsWrapNames)
{
    const std::string v = "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";
    // 144 x 36 pt (508 x 127) from the margin and the top of the words' paragraph.
    auto vml = [&](int inches, const std::string& side) {
        return "<w:r><w:pict><v:rect " + v + " style=\"position:absolute;margin-left:" + std::to_string(72 * inches) +
               "pt;margin-top:0;width:144pt;height:36pt;z-index:1;mso-position-horizontal-relative:margin;"
               "mso-position-vertical-relative:paragraph\"><v:textbox><w:txbxContent>" + Para("Box") +
               "</w:txbxContent></v:textbox><w10:wrap type=\"square\" side=\"" + side + "\"/></v:rect></w:pict></w:r>";
    };
    auto drawing = [&](int inches, const std::string& side) {
        return "<w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
               "behindDoc=\"0\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" locked=\"0\" layoutInCell=\"1\" "
               "allowOverlap=\"1\" relativeHeight=\"2\"><wp:simplePos x=\"0\" y=\"0\"/>"
               "<wp:positionH relativeFrom=\"margin\"><wp:posOffset>" + std::to_string(914400 * inches) +
               "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset>"
               "</wp:positionV><wp:extent cx=\"1828800\" cy=\"457200\"/><wp:wrapSquare wrapText=\"" + side + "\"/>"
               "<wp:docPr id=\"1\" name=\"Box\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
               "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
               "<wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:cNvSpPr txBox=\"1\"/>"
               "<wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"457200\"/></a:xfrm>"
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent>" + Para("Box") +
               "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
    };
    const struct {
        std::string name, box;
        INT side;
        bool textLeft, textRight;
        const char* saved; // the saved w10:wrap's side, if any
    } cases[] = {
        {"DrawingML both sides", drawing(1, "bothSides"), 0, true, true, nullptr},
        {"DrawingML left", drawing(1, "left"), 1, true, false, "left"},
        {"DrawingML right", drawing(1, "right"), 2, false, true, "right"},
        {"DrawingML largest, 1 inch in", drawing(1, "largest"), 3, false, true, "largest"},
        {"VML largest, 4 inches in", vml(4, "largest"), 3, true, false, "largest"},
        {"VML left", vml(1, "left"), 1, true, false, "left"},
        {"VML both", vml(1, "both"), 0, true, true, nullptr},
    };
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "words ";
    const std::string text = Para(words);
    const size_t run = text.find("<w:r>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = Para("First") + text.substr(0, run) + c.box + text.substr(run);
        Doc doc = OpenLaidOut({body + kSection, {}, {{"h1", Wrap("hdr", Para("Header"))}}});
        CTextBody* main = doc->GetMainBody();
        ASSERT_TRUE(main);
        ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
        CFrame* frame = main->anchoredFrames[0];
        EXPECT_EQ(frame->wrapAround, 1);
        EXPECT_EQ(frame->wrapSide, c.side);
        const std::string dump = DumpFrameLines(main, 0, "");
        int line = 0;
        while (line + 1 < main->lines.GetCount() &&
               DumpChars(main, main->lines[line].start, main->lines[line + 1].start).find("words") == std::string::npos)
            ++line;
        ASSERT_LT(line + 1, main->lines.GetCount()) << dump;
        const SegmentTable* segs = main->lines[line].segments;
        ASSERT_TRUE(segs && segs->GetCount() == 2) << dump;
        RECT box{};
        frame->GetPageRect(-1, box, FALSE);
        const LineSegment& taken = (*segs)[1];
        EXPECT_EQ(taken.x, c.textLeft ? box.left - 254 : 0) << dump;
        EXPECT_EQ(taken.x + taken.width, c.textRight ? box.right - 254 : main->GetLineWidth(line, -1)) << dump;
        EXPECT_EQ(taken.end > main->lines[line].start, c.textLeft) << dump;
        EXPECT_EQ(taken.end < main->lines[line + 1].start, c.textRight) << dump;

        const std::filesystem::path out = dir / "side-saved.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        const std::string xml = DocumentXml(out);
        EXPECT_EQ(xml.find(" side=\"") != std::string::npos, c.saved != nullptr) << xml;
        if (c.saved) {
            EXPECT_NE(xml.find(std::string(" side=\"") + c.saved + "\""), std::string::npos) << xml;
        }
        Doc again(new CWDocument);
        ASSERT_TRUE(again->OnOpenDocument(out.u16string().c_str()));
        ASSERT_EQ(again->GetMainBody()->anchoredFrames.GetCount(), 1);
        EXPECT_EQ(again->GetMainBody()->anchoredFrames[0]->wrapSide, c.side);
        EXPECT_EQ(DumpFrameLines(again->GetMainBody(), 0, ""), dump);
    }
}

// A box at the document's very top that keeps the text off its sides (top and bottom, or a box in
// the line) stays there and the first line's text stands below it, also after the text is laid
// out again. The first line moved below the box, and the box, placed from the page's first line,
// moved up with it, off the page; text moved down inside a line was moved again each time the
// line's top was worked out anew.
TEST_F(Floating, ATextBoxAtTheTopKeepsItsPlaceAndTheFirstLineGoesBelowIt)
{
    const std::string v = "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";
    const std::string box = "<v:textbox><w:txbxContent>" + Para("Box") + "</w:txbxContent></v:textbox>";
    const struct {
        const char* name;
        std::string style, wrap;
    } cases[] = {
        {"top and bottom",
         "position:absolute;margin-left:0;margin-top:0;width:144pt;height:36pt;z-index:1;"
         "mso-position-horizontal-relative:margin;mso-position-vertical-relative:paragraph",
         "<w10:wrap type=\"topAndBottom\"/>"},
        {"in the line", "width:144pt;height:36pt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Para("words after the box");
        const size_t run = text.find("<w:r>");
        const std::string body = text.substr(0, run) + "<w:r><w:pict><v:rect " + v + " style=\"" + c.style + "\">" + box +
                                 c.wrap + "</v:rect></w:pict></w:r>" + text.substr(run) + Para("next");
        Doc doc = OpenLaidOut({body + kSection, {}, {{"h1", Wrap("hdr", Para("Header"))}}});
        CTextBody* main = doc->GetMainBody();
        ASSERT_TRUE(main);
        ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
        CFrame* frame = main->anchoredFrames[0];
        ASSERT_GE(main->lines.GetCount(), 3);
        auto place = [&] {
            RECT r{};
            frame->GetPageRect(-1, r, FALSE);
            return std::tuple{INT(r.top), main->lines[0].top, main->lines[0].baseline, main->lines[1].top};
        };
        // Laid out again as an edit does, three times over: each time the same.
        auto relayout = [&] {
            main->UpdateLineTops(1, TRUE, -1);
            main->MarkAllForLayout();
            main->ReformatAll();
        };
        relayout();
        const auto [boxTop, top, baseline, next] = place();
        // The box at the text's top (254), 127 tall; the words' baseline below it, the next
        // line after them.
        EXPECT_EQ(boxTop, 254);
        EXPECT_EQ(top, 0);
        EXPECT_GT(baseline, 127);
        EXPECT_LT(baseline, 127 + 35);
        EXPECT_GT(next, baseline);
        for (int again = 0; again < 2; ++again) {
            relayout();
            EXPECT_EQ(place(), std::tuple(boxTop, top, baseline, next)) << again;
        }
    }
}

// A text box across the whole text width, anchored to an empty paragraph 15.7 pt below that
// paragraph's top, reaches into the paragraph's 16 pt line: printed, the words after the box
// stand below it with the three empty lines between (three lines' pitch, as other word processors
// print it: a calendar's cover). Broken at the height a line has before its first layout
// (shorter), a line that reached into the box missed it, and the words stood 2.4 pitches below.
TEST_F(Floating, AnEmptyLineThatReachesIntoATextBoxGoesBelowIt)
{
    const std::string v = "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";
    const std::string font = "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:sz w:val=\"32\"/>";
    auto para = [&](const std::string& inside) {
        return "<w:p><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/><w:jc w:val=\"center\"/><w:rPr>" +
               font + "</w:rPr></w:pPr>" + inside + "</w:p>";
    };
    auto words = [&](const std::string& text) {
        return para("<w:r><w:rPr>" + font + "</w:rPr><w:t>" + text + "</w:t></w:r>");
    };
    const std::string box = "<w:r><w:pict><v:shape " + v + " type=\"#_x0000_t202\" style=\"position:absolute;"
                            "margin-left:-7.65pt;margin-top:15.7pt;width:475.45pt;height:376.2pt;z-index:1;"
                            "mso-wrap-distance-left:9pt;mso-wrap-distance-right:9pt;mso-position-horizontal-relative:text;"
                            "mso-position-vertical-relative:text\" filled=\"f\" stroked=\"f\"><v:textbox><w:txbxContent>" +
                            Para("Box") + "</w:txbxContent></v:textbox><w10:wrap type=\"square\"/></v:shape></w:pict></w:r>";
    // The text is 467.75 pt wide (9355 twips): the box leaves no room beside it.
    const std::string section = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" "
                                "w:right=\"850\" w:bottom=\"1134\" w:left=\"1701\" w:header=\"708\" w:footer=\"708\"/></w:sectPr>";
    std::string body = words("first") + words("second");
    for (int i = 0; i < 4; ++i)
        body += para("");
    body += para(box) + para("") + para("") + words("last");
    Doc doc = OpenLaidOut({body + section, {}, {}});
    ASSERT_TRUE(doc);
    if (!std::filesystem::exists("/usr/bin/pdftotext"))
        GTEST_SKIP() << "/usr/bin/pdftotext is missing";
    // Printed, as the program prints it: the words' tops on the page, in points.
    const std::filesystem::path pdf = dir / "box.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    std::string boxes;
    if (FILE* pipe = popen(("/usr/bin/pdftotext -bbox '" + pdf.string() + "' -").c_str(), "r")) {
        char chunk[4096];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            boxes.append(chunk, n);
        pclose(pipe);
    }
    auto top = [&](const std::string& word) {
        std::smatch m;
        return std::regex_search(boxes, m, std::regex("yMin=\"([0-9.]+)\"[^>]*>" + word + "<")) ? std::stod(m[1]) : -1.0;
    };
    const double first = top("first"), second = top("second"), inside = top("Box"), last = top("last");
    ASSERT_GT(first, 0) << boxes;
    ASSERT_GT(inside, 0) << boxes;
    // The box's text 3.6 pt inside its top; the box 376.2 pt high. An empty paragraph's line is
    // as far down as the second paragraph's from the first's.
    const double boxBottom = inside - 3.6 + 376.2, pitch = second - first;
    EXPECT_GE(last - boxBottom, 2.75 * pitch) << boxes;
}

// A frame the text goes round, placed on the page beside a block of two columns that follows a
// continuous break: the lines of the first column level with the frame make room for it, those
// above it do not. The lines were measured from the block's own top, as if the block began at
// the page's, so the gaps stood as far above the frame as the block stands below the page's top.
TEST_F(Floating, AFrameBesideColumnsBelowABreakTakesRoomFromTheLinesLevelWithIt)
{
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "words ";
    std::string body;
    for (int i = 0; i < 10; ++i)
        body += Para("Intro");
    const std::string page = "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                             "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\"/>";
    body += "<w:p><w:pPr><w:sectPr><w:type w:val=\"continuous\"/>" + page + "</w:sectPr></w:pPr></w:p>";
    // 508 x 254 at the margin, 2117 below the page's top edge: the first column's lower part.
    body += Para("Side", "<w:framePr w:w=\"2880\" w:h=\"1440\" w:hRule=\"exact\" w:wrap=\"around\" w:hAnchor=\"margin\" "
                         "w:x=\"0\" w:vAnchor=\"page\" w:y=\"12000\"/>");
    for (int i = 0; i < 30; ++i)
        body += Para(words);
    body += "<w:sectPr><w:type w:val=\"continuous\"/>" + page + "<w:cols w:num=\"2\" w:space=\"720\"/></w:sectPr>";
    Doc doc = OpenLaidOut({body, {}, {}});
    CTextBody* main = doc->GetMainBody();
    doc->LayoutAllBodies();
    ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
    RECT frame{};
    main->anchoredFrames[0]->GetPageRect(-1, frame, FALSE);
    ASSERT_EQ(frame.top, 2117) << LayoutDump(doc.get());
    const std::string dump = LayoutDump(doc.get());
    int beside = 0, above = 0;
    for (int l = 0; l + 1 < main->lines.GetCount(); ++l) {
        const POINT origin = main->GetLineOriginInFrame(l, 0);
        if (main->FindFrameIndexAt(main->lines[l].start) != 0 || origin.x != 0 ||
            DumpChars(main, main->lines[l].start, main->lines[l + 1].start).find("words") == std::string::npos)
            continue;
        const INT top = 254 + origin.y, bottom = top + main->lines[l].height;
        const bool cut = main->lines[l].segments && main->lines[l].segments->GetCount() > 1;
        if (top > frame.top && bottom < frame.bottom) {
            ++beside;
            EXPECT_TRUE(cut) << "line at " << top << "\n" << dump;
        } else if (bottom < frame.top) {
            ++above;
            EXPECT_FALSE(cut) << "line at " << top << "\n" << dump;
        }
    }
    EXPECT_GT(beside, 3) << dump;
    EXPECT_GT(above, 10) << dump;
}



// A framed paragraph set not beside the text (notBeside) keeps the text off its sides as one set
// to none does: the words after it go on below it. It was wrapped round, the words' first lines
// left with the room beside it.
TEST_F(Floating, AFrameNotBesideTheTextHasTheTextBelowIt)
{
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "words ";
    for (const char* wrap : {"notBeside", "none"}) {
        SCOPED_TRACE(wrap);
        const std::string framed = Para("Boxed", std::string("<w:framePr w:w=\"2880\" w:h=\"720\" w:hRule=\"exact\" w:wrap=\"") +
                                                     wrap + "\" w:hAnchor=\"margin\" w:x=\"0\" w:vAnchor=\"text\" w:y=\"0\"/>");
        Doc doc = OpenLaidOut({Para("First") + framed + Para(words) + kSection, {}, {{"h1", Wrap("hdr", Para("Header"))}}});
        CTextBody* main = doc->GetMainBody();
        ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
        EXPECT_EQ(main->anchoredFrames[0]->wrapAround, 0);
        EXPECT_EQ(main->anchoredFrames[0]->wrapExcluded, 0);
        const std::string dump = DumpFrameLines(main, 0, "");
        const std::string first = DumpLinesWith(dump, "words");
        ASSERT_FALSE(first.empty()) << dump;
        // The frame, 127 tall, from the words' paragraph's top (35).
        EXPECT_EQ(first.substr(0, first.find(' ')), "163") << dump;
        EXPECT_EQ(first.substr(0, first.find('\n')).find(" ("), std::string::npos) << dump;
    }
}

// On a page whose left margin is not the default one the text beside a frame at that margin
// keeps clear of the frame's whole width: the first page's frame kept the default margin, so
// the frame was measured 6.3 mm too far right of the text, which ran into its left part.
TEST_F(Floating, AFrameAtAWiderMarginKeepsTheTextBesideItClear)
{
    const std::string section = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
                                "w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\"/></w:sectPr>";
    const std::string frame = "<w:framePr w:w=\"2880\" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"margin\" w:x=\"0\" w:y=\"0\"/>";
    Doc doc = OpenLaidOut({Para("First") + Para("Boxed", frame) + Para("Beside the box") + section, {}, {}});
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
    EXPECT_EQ(LayoutDump(doc.get()) + FrameDump(main), "page 1\n"
                                                       "  0 317-1842 First\n"
                                                       "  35 317-1842 (0+0) (0+508) Beside the box\n"
                                                       "frame 317,289,825,360\n"
                                                       "  0 353-789 Boxed\n");
}

// The header of such a page keeps clear of its page number frame at the right margin where the
// frame stands: the header's frame kept the default margin too, so the number's room was taken
// 6.3 mm left of the number.
TEST_F(Floating, AHeaderAtAWiderMarginKeepsClearOfItsPageNumberFrame)
{
    const std::string section = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{h1}\"/><w:pgSz w:w=\"12240\" "
                                "w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" "
                                "w:header=\"720\" w:footer=\"720\"/></w:sectPr>";
    const std::string frame = "<w:framePr w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"margin\" w:xAlign=\"right\" w:y=\"1\"/>";
    Doc doc = OpenLaidOut({Para("Text") + section, {}, {{"h1", Wrap("hdr", Para("7", frame) + Para("Header"))}}});
    CTextBody* head = doc->GetSection(0).headerFooter[1];
    ASSERT_TRUE(head);
    EXPECT_EQ(DumpFrameLines(head, 0, "  ") + FrameDump(head), "  0 317-1842 (0+0) (1434+91) Header\n"
                                                              "frame 1751,127,1842,198\n"
                                                              "  0 1787-1806 7\n");
}
