// Newer shape markup of .docx files without its VML fallback, text art, drawing canvases, text boxes
// and LibreOffice's shapes: they open as their VML would and print where LibreOffice prints them.
#include "apps/qvwrite/docx/tests/DocxShapesTestSupport.h"

using namespace docxshapestest;

// Objects placed from their paragraph or line stand that far below the paragraph as it is drawn,
// in a table's cell as in the body: the cell's paragraph gets its place only once the table is
// laid out, after the import placed them (so they stood as far below the page's top).
TEST_F(DocxShapes, ObjectsInACellStandBelowTheirParagraph)
{
    auto vml = [&](const std::string& base) {
        return "<w:r><w:pict><v:line xmlns:v=\"" + kV + "\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
               "from=\"100pt,40pt\" to=\"300pt,40pt\" o:allowincell=\"f\" style=\"position:absolute;"
               "mso-position-horizontal-relative:text;mso-position-vertical-relative:" + base + "\"/></w:pict></w:r>";
    };
    auto wps = [&](const std::string& base) {
        return "<w:r><w:drawing " + kWpsNs + "><wp:anchor simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" "
               "locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
               "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"margin\"><wp:posOffset>3000000"
               "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"" + base + "\"><wp:posOffset>508000"
               "</wp:posOffset></wp:positionV><wp:extent cx=\"914400\" cy=\"228600\"/><wp:wrapNone/>"
               "<wp:docPr id=\"1\" name=\"s\"/><a:graphic><a:graphicData "
               "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:cNvSpPr/>" +
               Geometry("rect") + "<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
    };
    const std::string cases[][2] = {
        {"vml text", vml("text")}, {"vml line", vml("line")}, {"wps paragraph", wps("paragraph")}, {"wps line", wps("line")}};
    std::string rows, after;
    for (const auto& [name, object] : cases) {
        rows += "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>" + Para(TextRun("left")) +
                "</w:tc><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>" + Para(TextRun("first")) +
                Para(object + TextRun("cell " + name)) + "</w:tc></w:tr>";
        after += Para(object + TextRun("body " + name)) + Para(TextRun("gap")) + Para(TextRun("gap"));
    }
    const std::string body = Para(TextRun("one")) + Para(TextRun("two")) + Para(TextRun("three")) +
                             "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid>" + rows +
                             "</w:tbl>" + after;
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    // Saved once drawn, they open again as far below their paragraphs (the offsets saved from
    // where the cell was drawn).
    const std::filesystem::path saved = dir / "cells.docx";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_FALSE(PageRecords(*doc, 0).empty());
        std::map<std::string, long> below;
        BelowParagraphs(doc->GetMainBody(), below);
        // 40 pt: 141 (0.1 mm).
        std::string dump, expected;
        for (const auto& [name, object] : cases) {
            for (const std::string where : {"body ", "cell "}) {
                const auto it = below.find(where + name);
                dump += where + name + ": " + (it == below.end() ? "none" : std::to_string(it->second)) + "\n";
                expected += where + name + ": 141\n";
            }
        }
        EXPECT_EQ(dump, expected);
        if (round == 0) {
            DocxExporter exporter(doc.get(), saved.u16string());
            ASSERT_TRUE(exporter.Export()) << exporter.Error();
            doc = Open(saved);
            ASSERT_TRUE(doc);
        }
    }
}

// A VML line in the body keeps its ends, colour and weight through a save: it went out as a
// rectangle of no height, which did not open again.
TEST_F(DocxShapes, SavedLineOpensAgainBetweenItsEnds)
{
    const std::string line = "<w:r><w:pict><v:line xmlns:v=\"" + kV + "\" from=\"72pt,100pt\" to=\"216pt,150pt\" "
                             "strokecolor=\"#FF0000\" strokeweight=\"2pt\" style=\"position:absolute;"
                             "mso-position-horizontal-relative:page;mso-position-vertical-relative:page\"/></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Line") + line) + Para(TextRun("After the line.")), {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path saved = dir / "line.docx";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::vector<Seen> seen = Shapes(doc.get());
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].type, 20);
        // 72 pt is 254 (0.1 mm).
        EXPECT_NEAR(std::min(seen[0].rect.x0, seen[0].rect.x1), 254, 2);
        EXPECT_NEAR(std::max(seen[0].rect.x0, seen[0].rect.x1), 762, 2);
        EXPECT_NEAR(std::min(seen[0].rect.y0, seen[0].rect.y1), 352.8, 2);
        EXPECT_NEAR(std::max(seen[0].rect.y0, seen[0].rect.y1), 529.2, 2);
        EXPECT_EQ(seen[0].lineColour, 0x0000FF);
        EXPECT_NEAR(seen[0].lineWidth, 2, 0.01);
        if (round == 0) {
            DocxExporter exporter(doc.get(), saved.u16string());
            ASSERT_TRUE(exporter.Export()) << exporter.Error();
            doc = Open(saved);
            ASSERT_TRUE(doc);
        }
    }
}

// A file that gives its shapes only as wps markup opens as one giving their VML does: shapes of
// their preset with their text, turn and text anchor; a shape marked as a text box, and one
// holding a table, become frames; a connector becomes a line between its ends.
TEST_F(DocxShapes, NewerShapeMarkupAloneOpensAsItsVmlDoes)
{
    const std::string table = "<w:tbl><w:tr><w:tc>" + Para(TextRun("cell")) + "</w:tc></w:tr></w:tbl>";
    const std::string body =
        Para(TextRun("Newer shapes") +
             Wps(1, 1, 1.5, 0.75,
                 "<wps:cNvSpPr/>" + Geometry("ellipse", "<a:solidFill><a:srgbClr val=\"FFCC00\"/></a:solidFill>") +
                     WpsBox(Para(TextRun("Oval ") + TextRun("words", true)), "ctr")) +
             Wps(3, 1, 1.5, 0.75,
                 "<wps:cNvSpPr/>" + Geometry("triangle") +
                     "<wps:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr>"
                     "</a:lnRef><a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef></wps:style>" +
                     WpsBox(Para(TextRun("Triangle")), "b")) +
             Wps(5, 1, 1.5, 0.75,
                 "<wps:cNvSpPr/><wps:spPr><a:xfrm rot=\"1800000\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/>"
                 "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                 "</a:solidFill></wps:spPr><wps:bodyPr/>") +
             Wps(1, 3, 2, 0.5,
                 "<wps:cNvSpPr txBox=\"1\"/>" + Geometry("rect", "<a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill>") +
                     WpsBox(Para(TextRun("Text box")))) +
             Wps(4, 3, 2, 1, "<wps:cNvSpPr/>" + Geometry("roundRect") + WpsBox(Para(TextRun("Rounded")) + table)) +
             Wps(0.5, 5, 2, 1, "<wps:cNvCnPr/>" + Geometry("straightConnector1", "<a:ln w=\"12700\"/>") + "<wps:bodyPr/>")) +
        Para(TextRun("After."));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 5u);
    const struct {
        LONG type;
        std::u16string text;
        bool bold;
        double x0, y0, w, h;
        LONG valign;
        double degrees;
    } cases[] = {
        {20, u"", false, 127, 1270, 508, 254, 0, 0},
        {3, u"Oval words", true, 254, 254, 381, 190.5, 1, 0},
        {5, u"Triangle", false, 762, 254, 381, 190.5, 2, 0},
        // The rounded box holding a table, its text in a frame over it.
        {2, u"", false, 1016, 762, 508, 254, 0, 0},
        {1, u"", false, 1270, 254, 381, 190.5, 0, 30},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shapes[i].type, cases[i].type);
        std::u16string text = shapes[i].text;
        while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
            text.pop_back();
        EXPECT_EQ(text, cases[i].text);
        EXPECT_EQ(shapes[i].bold, cases[i].bold);
        EXPECT_NEAR(shapes[i].rect.x0, cases[i].x0, 3);
        EXPECT_NEAR(shapes[i].rect.y0, cases[i].y0, 3);
        EXPECT_NEAR(shapes[i].rect.x1 - shapes[i].rect.x0, cases[i].w, 3);
        EXPECT_NEAR(shapes[i].rect.y1 - shapes[i].rect.y0, cases[i].h, 3);
        if (!text.empty()) {
            EXPECT_EQ(shapes[i].valign, cases[i].valign);
        }
        EXPECT_NEAR(shapes[i].angle, -cases[i].degrees * 3.14159265 / 180, 1e-4);
    }
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->anchoredFrames.GetCount(), 2);
    EXPECT_EQ(main->anchoredFrames[0]->contentBody->GetText(), u"Text box\r\f");
    EXPECT_EQ(main->anchoredFrames[1]->contentBody->GetText(), u"Rounded\r\x01\r\f");
    EXPECT_NE(main->anchoredFrames[1]->contentBody->GetTableFieldAt(8), nullptr);
    EXPECT_EQ(MainText(doc.get()).find(u"Oval"), std::u16string::npos);
    EXPECT_NE(MainText(doc.get()).find(u"After."), std::u16string::npos);
}

// Damaged wps markup places nothing and loses none of the text around it: no extent, a box past
// any page, a group without its coordinate space; a shape with unreadable colours, line width
// and text content in the wrong namespace is a plain shape.
TEST_F(DocxShapes, DamagedNewerShapesPlaceNothing)
{
    const std::string noExtent =
        "<w:r><w:drawing " + kWpsNs + "><wp:inline><wp:docPr id=\"1\" name=\"s\"/><a:graphic><a:graphicData "
        "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>" + Geometry("ellipse") +
        "</wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    const std::string group =
        "<w:r><w:drawing " + kWpsNs + " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
        "<wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"g\"/><a:graphic><a:graphicData "
        "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wpg:wgp><wpg:grpSpPr/><wps:wsp>" +
        Geometry("ellipse") + "</wps:wsp></wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    const std::string body =
        Para(TextRun("Before") + noExtent + Wps(1, 1, 9000, 1, Geometry("ellipse")) + group +
             Wps(1, 1, 1, 1,
                 Geometry("rect", "<a:solidFill><a:sysClr val=\"window\" lastClr=\"zz\u00e9zzz\"/></a:solidFill>"
                                  "<a:ln w=\"-5\"><a:solidFill><a:srgbClr val=\"12345\"/></a:solidFill></a:ln>") +
                     "<wps:txbx><x:txbxContent xmlns:x=\"urn:other\"><w:p/></x:txbxContent></wps:txbx>") +
             TextRun(" after"));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    // Only the rectangle with unreadable text content is placed, as a plain shape.
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].type, 1);
    EXPECT_EQ(doc->GetMainBody()->anchoredFrames.GetCount(), 0);
    const std::u16string text = MainText(doc.get());
    EXPECT_EQ(text.rfind(u"Before", 0), 0u);
    EXPECT_NE(text.find(u" after"), std::u16string::npos);
}

// Text art (a watermark's text path) opens as text art: its words in the path's face, drawn as
// outlines in the shape's fill colour over the box, and stays text art when saved. It stood as
// plain words in a box, neither stretched to the box nor kept as art.
TEST_F(DocxShapes, TextArtOpensAndSavesAsTextArt)
{
    const std::string art =
        "<w:r><w:pict><v:shape xmlns:v=\"" + kV + "\" id=\"PowerPlusWaterMarkObject\" type=\"#_x0000_t136\" "
        "style=\"position:absolute;margin-left:0;margin-top:0;width:400pt;height:100pt;rotation:315;"
        "mso-position-horizontal:center;mso-position-horizontal-relative:margin;mso-position-vertical:center;"
        "mso-position-vertical-relative:margin\" fillcolor=\"silver\" stroked=\"f\"><v:fill opacity=\".5\"/>"
        "<v:textpath style=\"font-family:&quot;Liberation Sans&quot;;font-size:1pt;font-weight:bold\" "
        "string=\"DRAFT\"/></v:shape></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Watermarked text") + art), {}, {}});
    auto expectDraft = [](const Seen& art) {
        EXPECT_EQ(art.kind, 4);
        EXPECT_EQ(art.type, 136);
        EXPECT_EQ(art.art, u"DRAFT");
        EXPECT_EQ(art.face, u"Liberation Sans");
        EXPECT_EQ(art.fillColour, 0xC0C0C0);
        EXPECT_FALSE(art.lineOn);
    };
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 1u);
    expectDraft(shapes[0]);
    // Turned 315 degrees clockwise: 45 counter-clockwise, within one turn.
    EXPECT_NEAR(std::remainder(double(shapes[0].angle), 2 * 3.14159265358979), 45 * 3.14159265 / 180, 1e-4);
    // Saved and opened again, the same text art (it was left out of the file).
    const std::filesystem::path out = dir / "art.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetMainBody()->anchoredFrames.GetCount(), 0);
    const std::vector<Seen> reopened = Shapes(again.get());
    ASSERT_EQ(reopened.size(), 1u);
    expectDraft(reopened[0]);
    if (Have("test -x /usr/bin/unzip")) {
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        std::smatch textpath;
        ASSERT_TRUE(std::regex_search(xml, textpath, std::regex("<v:textpath [^>]*/>"))) << xml;
        EXPECT_NE(textpath.str().find("string=\"DRAFT\""), std::string::npos) << textpath.str();
        EXPECT_NE(textpath.str().find("on=\"t"), std::string::npos) << textpath.str();
        EXPECT_NE(textpath.str().find("Liberation Sans"), std::string::npos) << textpath.str();
        EXPECT_NE(xml.find("type=\"#_x0000_t136\""), std::string::npos);
    }
    if (!Have("test -x /usr/bin/pdftotext && test -x /usr/bin/pdftoppm && /usr/bin/python3 -c 'import PIL' 2>/dev/null"))
        return;
    const std::filesystem::path pdf = dir / "art.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string words = Output("/usr/bin/pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(words.find("Watermarked text"), std::string::npos) << words;
    // The letters are silver; the box (about 7,000 pixels of the page at 30 dpi) is not filled.
    Output("/usr/bin/pdftoppm -r 30 -png -singlefile '" + pdf.string() + "' '" + (dir / "art").string() + "'");
    std::istringstream read(Output(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; p = Image.open(sys.argv[1]).convert('RGB'); "
        "print(sum(1 for q in p.getdata() if all(abs(c - 192) < 30 for c in q)))\" '" + (dir / "art.png").string() + "'"));
    int silver = 0;
    ASSERT_TRUE(read >> silver);
    EXPECT_GT(silver, 100);
    EXPECT_LT(silver, 4000);
}

// Plain text art stretches its words over its shape, whatever their length: the printed letters
// span the box's width and most of its height. Printed as words sized to fit, short words filled
// a small part of a wide box and long ones a fraction of its height.
TEST_F(DocxShapes, TextArtFitsItsWordsToItsBox)
{
    if (!Have("test -x /usr/bin/pdftoppm && /usr/bin/python3 -c 'import PIL' 2>/dev/null"))
        GTEST_SKIP() << "/usr/bin/pdftoppm or python3 PIL is missing";
    const struct {
        std::u16string words;
        double width, height; // points
    } cases[] = {
        {u"My Text Here", 148.5, 28.5},
        {u"\u041c\u043e\u0439 \u0442\u0435\u043a\u0441\u0442 \u0437\u0434\u0435\u0441\u044c", 187.5, 28.5},
        {u"WWWWWWWWWWWW", 100, 40},
        {u"iiii", 300, 30},
    };
    for (const auto& c : cases) {
        std::string utf8;
        for (char16_t ch : c.words)
            utf8 += ch < 0x80 ? std::string(1, char(ch))
                              : std::string{char(0xC0 | (ch >> 6)), char(0x80 | (ch & 0x3F))};
        SCOPED_TRACE(utf8);
        const std::string art = "<w:r><w:pict><v:shape xmlns:v=\"" + kV + "\" type=\"#_x0000_t136\" style=\"width:" +
                                std::to_string(c.width) + "pt;height:" + std::to_string(c.height) +
                                "pt\" fillcolor=\"red\" stroked=\"f\"><v:textpath style=\"font-family:&quot;Liberation "
                                "Sans&quot;;font-size:20pt\" fitpath=\"t\" string=\"" + utf8 + "\"/></v:shape></w:pict></w:r>";
        Doc doc = OpenParts({Para(TextRun("Art") + art), {}, {}});
        ASSERT_TRUE(doc);
        const std::vector<Seen> shapes = Shapes(doc.get());
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].art, c.words);
        // 72 dots an inch: a pixel a point. The red letters' extent.
        const std::filesystem::path pdf = dir / "fit.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        Output("/usr/bin/pdftoppm -r 72 -f 1 -l 1 -png -singlefile '" + pdf.string() + "' '" + (dir / "fit").string() + "'");
        std::istringstream read(Output(
            "/usr/bin/python3 -c \"import sys; from PIL import Image; p = Image.open(sys.argv[1]).convert('RGB'); "
            "w, h = p.size; d = p.load(); pts = [(x, y) for y in range(h) for x in range(w) "
            "if d[x, y][0] > 200 and d[x, y][1] < 120 and d[x, y][2] < 120]; "
            "print(max(x for x, y in pts) - min(x for x, y in pts) + 1, max(y for x, y in pts) - min(y for x, y in pts) + 1) "
            "if pts else print(0, 0)\" '" + (dir / "fit.png").string() + "'"));
        int wide = 0, high = 0;
        ASSERT_TRUE(read >> wide >> high);
        EXPECT_GE(wide, 0.9 * c.width);
        EXPECT_LE(wide, c.width + 2);
        EXPECT_GE(high, 0.7 * c.height);
        EXPECT_LE(high, c.height + 2);
    }
}

// A drawing canvas opens as its members, each at its offset from the canvas's corner; a group on
// the canvas as its members in the group's place.
TEST_F(DocxShapes, ADrawingCanvasOpensAsItsMembers)
{
    auto member = [](double x, double y, const std::string& prst) {
        auto emu = [](double inches) { return std::to_string(std::llround(inches * 914400)); };
        return "<wps:wsp><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"" + emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" +
               emu(1) + "\" cy=\"" + emu(0.5) + "\"/></a:xfrm><a:prstGeom prst=\"" + prst +
               "\"><a:avLst/></a:prstGeom></wps:spPr><wps:bodyPr/></wps:wsp>";
    };
    const std::string canvas =
        "<w:r><w:drawing " + kWpsNs + " xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
        "xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wp:anchor simplePos=\"0\" "
        "relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" "
        "y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionH><wp:positionV "
        "relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionV><wp:extent cx=\"4572000\" "
        "cy=\"2743200\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"Canvas\"/><a:graphic><a:graphicData "
        "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\"><wpc:wpc><wpc:bg/><wpc:whole/>" +
        member(0.5, 0.5, "ellipse") +
        "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"1828800\" y=\"914400\"/><a:ext cx=\"1828800\" "
        "cy=\"914400\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"3657600\" cy=\"1828800\"/></a:xfrm></wpg:grpSpPr>" +
        member(0, 0, "triangle") + "</wpg:wgp></wpc:wpc></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
    Doc doc = OpenParts({Para(TextRun("Canvas") + canvas), {}, {}});
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    // The ellipse 1.5 in from the page's edges, 1 by 0.5 in; the triangle at the group's place
    // (3 in, 2 in), halved by the group's scale.
    EXPECT_EQ(shapes[0].type, 3);
    EXPECT_NEAR(shapes[0].rect.x0, 381, 3);
    EXPECT_NEAR(shapes[0].rect.y0, 381, 3);
    EXPECT_NEAR(shapes[0].rect.x1 - shapes[0].rect.x0, 254, 3);
    EXPECT_EQ(shapes[1].type, 5);
    EXPECT_NEAR(shapes[1].rect.x0, 762, 3);
    EXPECT_NEAR(shapes[1].rect.y0, 508, 3);
    EXPECT_NEAR(shapes[1].rect.x1 - shapes[1].rect.x0, 127, 3);
}

// A shape placed by alignment stands where its alignment puts it, in both markups: centred on
// the page, at the right margin.
TEST_F(DocxShapes, AlignedShapesStandWhereTheirAlignmentPutsThem)
{
    const std::string aligned =
        "<w:r><w:drawing " + kWpsNs + "><wp:anchor simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" "
        "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\">"
        "<wp:align>center</wp:align></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>914400"
        "</wp:posOffset></wp:positionV><wp:extent cx=\"1828800\" cy=\"914400\"/><wp:wrapNone/><wp:docPr id=\"1\" "
        "name=\"s\"/><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
        "<wps:wsp><wps:cNvSpPr/>" + Geometry("ellipse") + "<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor>"
        "</w:drawing></w:r>";
    const std::string vml = "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"red\" style=\"position:absolute;"
                            "mso-position-horizontal:right;mso-position-horizontal-relative:margin;"
                            "mso-position-vertical-relative:page;margin-top:144pt;width:72pt;height:36pt\"/></w:pict></w:r>";
    const std::string body = Para(TextRun("Aligned") + aligned + vml) +
                             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                             "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    Doc doc = OpenParts({body, {}, {}});
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    // A4 is 2100 wide: the 508-wide ellipse from 796; the 254-wide box ends at the right margin
    // (2100 - 254).
    EXPECT_EQ(shapes[0].type, 3);
    EXPECT_NEAR(shapes[0].rect.x0, 796, 3);
    EXPECT_EQ(shapes[1].type, 1);
    EXPECT_NEAR(shapes[1].rect.x1, 1846, 3);
}

// LibreOffice's shapes and groups with their VML fallback taken away open with the same shapes,
// places and words as with it.
TEST_F(DocxShapes, LibreOfficeShapesWithoutTheirFallbackOpenAlike)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_shape_fodt.py") + "' '" + dir.string() + "'"));
    for (const char* name : {"shape", "group"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path docx = Convert(dir / (std::string(name) + ".fodt"), "docx:MS Word 2007 XML", dir);
        ASSERT_TRUE(std::filesystem::exists(docx));
        const std::filesystem::path bare = dir / (std::string(name) + "-wps.docx");
        ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + docx.string() + "' '" +
                         bare.string() + "'"));
        Doc withFallback = Open(docx);
        Doc alone = Open(bare);
        const std::vector<Seen> expected = Shapes(withFallback.get()), got = Shapes(alone.get());
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].type, expected[i].type);
            EXPECT_EQ(got[i].text, expected[i].text);
            EXPECT_EQ(got[i].bold, expected[i].bold);
            EXPECT_NEAR(got[i].rect.x0, expected[i].rect.x0, 2);
            EXPECT_NEAR(got[i].rect.y0, expected[i].rect.y0, 2);
            EXPECT_NEAR(got[i].rect.x1, expected[i].rect.x1, 2);
            EXPECT_NEAR(got[i].rect.y1, expected[i].rect.y1, 2);
        }
        EXPECT_EQ(MainText(alone.get()), MainText(withFallback.get()));
    }
}

// LibreOffice names VML shape types without their "#" and gives no alignment to paragraphs that
// have none: its arrow and hexagon open as those shapes, and the text host reads their
// paragraphs as aligned in the file, left where it names none (the host alone centres them).
TEST_F(DocxShapes, ALibreOfficeArrowAndHexagonOpenWithTheirParagraphsAligned)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_shape_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path docx = Convert(dir / "kinds.fodt", "docx:MS Word 2007 XML", dir);
    ASSERT_TRUE(std::filesystem::exists(docx));
    Doc doc = Open(docx);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].type, 13);
    EXPECT_EQ(shapes[1].type, 9);
    // Their 0.05 cm lines, written as a bare weight in EMU.
    EXPECT_NEAR(shapes[0].lineWidth, 1.39, 0.02);
    EXPECT_NEAR(shapes[1].lineWidth, 1.39, 0.02);
    TPtr<rtf::I_helper> helper = rtf::create_helper(ctx::c_ctx::local());
    ASSERT_TRUE(helper);
    struct ParaRun {
        LONG start, end;
        PARAFORMAT2 pf;
    };
    static_assert(sizeof(ParaRun) == rtf::para_run_size);
    const struct {
        size_t shape;
        std::u16string_view words;
        WORD align;
    } cases[] = {{0, u"Plain words", PFA_LEFT}, {0, u"Centred words", PFA_CENTER}, {1, u"Right words", PFA_RIGHT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.words.begin(), c.words.end()));
        const std::string& rich = shapes[c.shape].rich;
        smart_pointer<arg::I_buff> buffer(arg::create_buff(nullptr, UINT32(rich.size() + 1), true));
        std::memcpy(buffer->data(), rich.c_str(), rich.size() + 1);
        helper->set_rtf(buffer.get());
        ASSERT_EQ(helper->last_result(), S_OK);
        smart_pointer<arg::I_buff> text = helper->get_text();
        ASSERT_TRUE(text && text->data());
        const std::u16string_view shown(static_cast<const char16_t*>(text->data()), text->size() / sizeof(char16_t));
        const size_t at = shown.find(c.words);
        ASSERT_NE(at, std::u16string_view::npos);
        ParaRun run{LONG(at), LONG(at + 1), {}};
        run.pf.cbSize = sizeof run.pf;
        ASSERT_EQ(helper->get_para_format_of(&run), S_OK);
        EXPECT_EQ(run.pf.wAlignment, c.align);
    }
}

// A text box holding a table among its paragraphs: the table stands in the frame as a table and
// the frame goes out as a text box holding both (framed paragraphs hold no table), at its place;
// it opens again alike, validates, python3-docx finds no table in the text's flow and
// LibreOffice prints the box's words.
TEST_F(DocxShapes, ATextBoxHoldingATableGoesOutAsATextBox)
{
    const std::string table = "<w:tbl><w:tblGrid><w:gridCol w:w=\"1200\"/><w:gridCol w:w=\"1200\"/></w:tblGrid><w:tr>"
                              "<w:tc>" + Para(TextRun("cellone")) + "</w:tc><w:tc>" + Para(TextRun("celltwo")) +
                              "</w:tc></w:tr></w:tbl>";
    const std::string body =
        Para(TextRun("Before") +
             Vml("shape", "type=\"#_x0000_t202\"",
                 kPage + "margin-left:72pt;margin-top:216pt;width:180pt;height:108pt",
                 Para(TextRun("Boxed")) + table + Para(TextRun("Below")))) +
        Para(TextRun("After"));
    auto check = [](CWDocument* d) {
        CTextBody* main = d->GetMainBody();
        EXPECT_EQ(MainText(d), u"Before\rAfter\r\f");
        ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
        CFrame* frame = main->anchoredFrames[0];
        EXPECT_EQ(frame->hAnchor, 1); // the page
        EXPECT_EQ(frame->x, 254);
        EXPECT_EQ(frame->width, 635);
        CTextBody* box = frame->contentBody;
        EXPECT_EQ(box->GetText(), u"Boxed\r\x01\rBelow\r\f");
        GField* f = box->GetTableFieldAt(6);
        ASSERT_NE(f, nullptr);
        CTable* t = static_cast<GFieldTable*>(f)->m_pTable;
        ASSERT_EQ(t->m_rows.size(), 1u);
        ASSERT_EQ(t->GetRow(0)->m_items.size(), 2u);
        EXPECT_EQ(t->GetRow(0)->m_items[1]->GetCell()->GetContent()->GetBody()->GetText(), u"celltwo\r\f");
    };
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    check(doc.get());
    const std::filesystem::path out = dir / "boxed.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    check(again.get());
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    if (Have("test -x /usr/bin/unzip")) {
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_EQ(xml.find("<w:framePr"), std::string::npos);
        const size_t box = xml.find("<w:txbxContent>");
        ASSERT_NE(box, std::string::npos) << xml;
        EXPECT_GT(xml.find("<w:tbl>"), box);
        EXPECT_LT(xml.find("<w:tbl>"), xml.find("</w:txbxContent>"));
    }
    if (Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1")) {
        EXPECT_EQ(Output("/usr/bin/python3 -c \"import docx, sys; d = docx.Document(sys.argv[1]); "
                         "print(len(d.tables), [p.text for p in d.paragraphs])\" '" + out.string() + "'"),
                  "0 ['Before', 'After']\n");
    }
    if (Have("test -x /usr/bin/soffice && test -x /usr/bin/pdftotext")) {
        // Printed by LibreOffice and by us.
        Output("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
               (dir / "lo-profile").string() + " --headless --convert-to pdf --outdir '" + (dir / "lo").string() +
               "' '" + out.string() + "' >/dev/null 2>&1");
        const std::filesystem::path ours = dir / "ours.pdf";
        ASSERT_TRUE(again->SavePdf(CString(ours.u16string().c_str())));
        for (const std::filesystem::path& pdf : {dir / "lo" / "boxed.pdf", ours}) {
            const std::string text = Output("/usr/bin/pdftotext '" + pdf.string() + "' -");
            for (const char* word : {"Before", "After", "Boxed", "cellone", "celltwo", "Below"})
                EXPECT_NE(text.find(word), std::string::npos) << pdf << ": " << word << "\n" << text;
        }
    }
}

// A shape's adjust values: VML's adj opens on the drawing (its apex moved to a quarter), goes out
// as adj and as the preset's guide of the newer markup, comes back (also from the newer markup
// alone), and LibreOffice reads the saved shape with the same modifier.
TEST_F(DocxShapes, AdjustValuesComeInAndGoOut)
{
    const std::string body =
        Para(TextRun("Adjusted") +
             Vml("shape", "type=\"#_x0000_t5\" adj=\"5400\" fillcolor=\"#ffcc00\"",
                 kPage + "margin-left:72pt;margin-top:144pt;width:108pt;height:72pt", Para(TextRun("Apex")))) +
        Para(TextRun("After"));
    auto apex = [](CWDocument* d) {
        std::vector<LONG_PTR> out;
        const ctx::c_ctx c = d->context;
        for (auto& [key, group] : d->pageGroups)
            for (auto& o : group->Objects()) {
                TPtr<I_the_object> object = query<I_the_object>(o);
                TPtr<I_shape> shape = object ? object->get_shape(c) : TPtr<I_shape>();
                smart_pointer<I_attributes_wrapper> a = shape ? shape->get_extra_attributes() : nullptr;
                const attribute_found v = a ? a->find(327, true) : attribute_found{};
                out.push_back(v.missing ? -1 : v.value);
            }
        return out;
    };
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    EXPECT_EQ(apex(doc.get()), std::vector<LONG_PTR>{5400});
    const std::filesystem::path out = dir / "adjusted.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    if (Have("test -x /usr/bin/unzip")) {
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_NE(xml.find("adj=\"5400\""), std::string::npos) << xml;
        EXPECT_NE(xml.find("<a:gd name=\"adj\" fmla=\"val 25000\"/>"), std::string::npos) << xml;
    }
    Doc again = Open(out);
    ASSERT_TRUE(again);
    EXPECT_EQ(apex(again.get()), std::vector<LONG_PTR>{5400});
    // Given in the newer markup alone, the guide opens as the same adjust value.
    const std::filesystem::path bare = dir / "bare.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + bare.string() + "'"));
    Doc newer = Open(bare);
    ASSERT_TRUE(newer);
    EXPECT_EQ(apex(newer.get()), std::vector<LONG_PTR>{5400});
    if (Have("test -x /usr/bin/soffice")) {
        Output("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
               (dir / "lo-profile").string() + " --headless --convert-to fodt --outdir '" + (dir / "lo").string() +
               "' '" + out.string() + "' >/dev/null 2>&1");
        const std::string fodt = Slurp(dir / "lo" / "adjusted.fodt");
        // LibreOffice keeps the newer markup's guide: a quarter of the preset's 100000.
        EXPECT_NE(fodt.find("draw:modifiers=\"25000\""), std::string::npos) << fodt.substr(0, 400);
    }
    // Values out of range, empty and unreadable adj texts open and save.
    Doc odd = Open(std::filesystem::path(QV_SOURCE_ROOT) / "apps/qvwrite/docx/tests/data/fuzz/docx_import/shape_adjust.docx");
    ASSERT_TRUE(odd);
    EXPECT_EQ(apex(odd.get()).size(), 3u); // the text box is a frame
    DocxExporter saving(odd.get(), (dir / "odd.docx").u16string());
    EXPECT_TRUE(saving.Export()) << saving.Error();
}

// A text box's text keeps the box's inset (VML's inset, else the newer body's insets, which
// LibreOffice gives on the choice alone), as the frame's distances: each pair's mean, in 0.1 mm.
// They were the framed paragraphs' defaults (3.6 and 1.8 mm), so a box LibreOffice gave no inset
// printed its text 5 pt lower and 10 pt further right than LibreOffice.
TEST_F(DocxShapes, TextBoxesKeepTheirInsets)
{
    auto vml = [](const std::string& inset, const std::string& word) {
        return "<w:r><w:pict><v:shape xmlns:v=\"" + kV + "\" type=\"#_x0000_t202\" style=\"" + kPage +
               "margin-left:72pt;margin-top:72pt;width:144pt;height:72pt\"><v:textbox" + inset + "><w:txbxContent>" +
               Para(TextRun(word)) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
    };
    auto wps = [](const std::string& body, const std::string& word) {
        return Wps(1, 1, 2, 1,
                   "<wps:cNvSpPr txBox=\"1\"/>" + Geometry("rect") + "<wps:txbx><w:txbxContent>" + Para(TextRun(word)) +
                       "</w:txbxContent></wps:txbx><wps:bodyPr" + body + "/>");
    };
    // LibreOffice's form: the insets on the choice, a fallback whose box names none.
    auto block = [&](const std::string& body, const std::string& word) {
        const std::string drawing = wps(body, "unused");
        return "<w:r><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
               "<mc:Choice Requires=\"wps\">" + drawing.substr(5, drawing.size() - 11) + "</mc:Choice><mc:Fallback>" +
               vml("", word).substr(5, vml("", word).size() - 11) + "</mc:Fallback></mc:AlternateContent></w:r>";
    };
    const struct {
        std::string run;
        std::u16string text;
        INT h, v;
    } cases[] = {
        {vml("", "Default"), u"Default", 25, 13},
        {vml(" inset=\"0,0,0,0\"", "Zero"), u"Zero", 0, 0},
        {vml(" inset=\"36pt, 18pt,18pt,0\"", "Uneven"), u"Uneven", 95, 32},
        {vml(" inset=\"0.2in\"", "Left"), u"Left", 38, 13},
        {vml(" inset=\"x,-1pt,,9999pt\"", "Damaged"), u"Damaged", 25, 260},
        {wps(" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"", "NewerZero"), u"NewerZero", 0, 0},
        {wps(" tIns=\"91440\"", "NewerTop"), u"NewerTop", 25, 19},
        {block(" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"", "Chosen"), u"Chosen", 0, 0},
        {block("", "ChosenDefault"), u"ChosenDefault", 25, 13},
    };
    std::string runs;
    for (const auto& c : cases)
        runs += c.run;
    Doc doc = OpenParts({Para(TextRun("Boxes") + runs), {}, {}});
    ASSERT_TRUE(doc);
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->anchoredFrames.GetCount(), INT(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        CFrame* frame = main->anchoredFrames[INT(i)];
        EXPECT_EQ(frame->contentBody->GetText(), cases[i].text + u"\r\f");
        EXPECT_EQ(frame->hPadding, cases[i].h);
        EXPECT_EQ(frame->vPadding, cases[i].v);
    }
    // Saved, each box names its distances as its inset and opens with them again.
    const std::filesystem::path out = dir / "insets.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    CTextBody* reopened = again->GetMainBody();
    ASSERT_EQ(reopened->anchoredFrames.GetCount(), INT(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(reopened->anchoredFrames[INT(i)]->hPadding, cases[i].h, 1);
        EXPECT_NEAR(reopened->anchoredFrames[INT(i)]->vPadding, cases[i].v, 1);
    }
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
}

// LibreOffice's text frame without padding: its text prints where LibreOffice prints it, measured
// from the paragraph before it (the two programs' fonts differ a little in height), within the
// model's least distance of 0.4 mm.
TEST_F(DocxShapes, ALibreOfficeTextBoxPrintsItsTextWhereLibreOfficeDoes)
{
    if (!Have("test -x /usr/bin/soffice && test -x /usr/bin/pdftotext"))
        GTEST_SKIP() << "/usr/bin/soffice or /usr/bin/pdftotext is missing";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_shape_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path docx = Convert(dir / "textbox.fodt", "docx:MS Word 2007 XML", dir);
    ASSERT_TRUE(std::filesystem::exists(docx));
    Doc doc = Open(docx);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetMainBody()->anchoredFrames.GetCount(), 1);
    EXPECT_EQ(doc->GetMainBody()->anchoredFrames[0]->hPadding, 0);
    EXPECT_EQ(doc->GetMainBody()->anchoredFrames[0]->vPadding, 0);
    const std::filesystem::path ours = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(ours.u16string().c_str())));
    const std::filesystem::path theirs = Convert(docx, "pdf", dir / "lo");
    // The top left corner of a word's box on the first page, in points.
    auto corner = [&](const std::filesystem::path& pdf, const std::string& word) {
        const std::string boxes = Output("/usr/bin/pdftotext -bbox -l 1 '" + pdf.string() + "' -");
        const size_t end = boxes.find(">" + word + "</word>");
        const size_t start = end == std::string::npos ? std::string::npos : boxes.rfind("<word ", end);
        std::pair<double, double> at{-1000, -1000};
        if (start != std::string::npos)
            std::sscanf(boxes.c_str() + start, "<word xMin=\"%lf\" yMin=\"%lf\"", &at.first, &at.second);
        return at;
    };
    const auto ourBefore = corner(ours, "Before"), ourBoxed = corner(ours, "Boxed");
    const auto theirBefore = corner(theirs, "Before"), theirBoxed = corner(theirs, "Boxed");
    ASSERT_GT(theirBoxed.first, 0) << theirs;
    ASSERT_GT(ourBoxed.first, 0) << ours;
    // 5 cm from the page's edge; down from the first line.
    EXPECT_NEAR(ourBoxed.first, theirBoxed.first, 1.5);
    EXPECT_NEAR(ourBoxed.second - ourBefore.second, theirBoxed.second - theirBefore.second, 1.5);
}

// LibreOffice writes its bullets in its StarBats font, which no system has here: its bullet prints
// as a bullet (Symbol's, which the platform maps), not as a missing glyph.
TEST_F(DocxShapes, LibreOfficeBulletsPrintAsBullets)
{
    if (!Have("test -x /usr/bin/soffice && test -x /usr/bin/pdftotext"))
        GTEST_SKIP() << "/usr/bin/soffice or /usr/bin/pdftotext is missing";
    std::ofstream(dir / "bullets.fodt")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text><text:list>"
           "<text:list-item><text:p>item one</text:p></text:list-item><text:list-item><text:p>item two</text:p>"
           "</text:list-item></text:list></office:text></office:body></office:document>\n";
    const std::filesystem::path docx = Convert(dir / "bullets.fodt", "docx:MS Word 2007 XML", dir);
    ASSERT_TRUE(std::filesystem::exists(docx));
    Doc doc = Open(docx);
    ASSERT_TRUE(doc);
    const std::filesystem::path pdf = dir / "bullets.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string words = Output("/usr/bin/pdftotext '" + pdf.string() + "' -");
    // U+2022 before each item, and no replacement character.
    EXPECT_NE(words.find("\xE2\x80\xA2"), std::string::npos) << words;
    EXPECT_EQ(words.find("\xEF\xBF\xBD"), std::string::npos) << words;
    EXPECT_NE(words.find("item one"), std::string::npos) << words;
}
