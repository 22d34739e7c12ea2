// Shapes with text of .docx files: the VML form (the fallback of newer shape markup) of an oval, a
// coloured rectangle or a preset shape with a text box becomes a drawing object holding its text;
// plain text boxes and boxes holding more than paragraphs stay frames. On save such objects go
// out as VML with their text box, which LibreOffice and python3-docx read.
#include "apps/qvwrite/docx/tests/DocxShapesTestSupport.h"

using namespace docxshapestest;

// Which VML text boxes become shapes with their text and which stay frames: a drawn outline (an
// oval, a rounded rectangle, a preset of its own, a rectangle with a colour) keeps its shape when
// its text is paragraphs only; text boxes (type 202, an uncoloured rectangle) and content with a
// table become frames as before.
TEST_F(DocxShapes, DrawnShapesKeepTheirTextAndTextBoxesStayFrames)
{
    const std::string table = "<w:tbl><w:tr><w:tc>" + Para(TextRun("cell")) + "</w:tc></w:tr></w:tbl>";
    auto at = [](int left) {
        return kPage + "margin-left:" + std::to_string(left) + "pt;margin-top:72pt;width:72pt;height:36pt";
    };
    const std::string body =
        Para(TextRun("Shapes") +
             Vml("oval", "fillcolor=\"#ffcc00\"", at(36) + ";v-text-anchor:middle",
                 Para(TextRun("Oval ") + TextRun("words", true)) + Para(TextRun("second"))) +
             Vml("rect", "fillcolor=\"red\"", at(144), Para(TextRun("Red box"))) +
             Vml("shape", "type=\"_x0000_t5\"", at(252), Para(TextRun("Triangle"))) +
             Vml("roundrect", "", at(360), Para(TextRun("Rounded")) + table) +
             Vml("shape", "type=\"#_x0000_t202\" fillcolor=\"#729fcf\"", at(468), Para(TextRun("Text box"))) +
             Vml("rect", "", at(576), Para(TextRun("Plain box"))));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 4u);
    struct Case {
        LONG type;
        std::u16string text;
        bool bold;
        double x0;
        LONG valign;
    };
    const Case cases[] = {
        {3, u"Oval words\rsecond", true, 127, 1},
        {1, u"Red box", false, 508, 0},
        {5, u"Triangle", false, 889, 0},
        // The rounded box holding a table is drawn too, its text in a frame over it.
        {2, u"", false, 1270, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shapes[i].type, cases[i].type);
        std::u16string text = shapes[i].text;
        while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
            text.pop_back();
        std::replace(text.begin(), text.end(), u'\n', u'\r');
        EXPECT_EQ(text, cases[i].text);
        EXPECT_EQ(shapes[i].bold, cases[i].bold);
        EXPECT_NEAR(shapes[i].rect.x0, cases[i].x0, 3); // through whole twips
        EXPECT_NEAR(shapes[i].rect.x1 - shapes[i].rect.x0, 254, 3);
        EXPECT_EQ(shapes[i].valign, cases[i].valign);
    }
    // The rest are frames with their text; the shapes' words are not in the flow.
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->anchoredFrames.GetCount(), 3);
    // The box's table stands in its frame as a table.
    EXPECT_EQ(main->anchoredFrames[0]->contentBody->GetText(), u"Rounded\r\x01\r\f");
    EXPECT_NE(main->anchoredFrames[0]->contentBody->GetTableFieldAt(8), nullptr);
    EXPECT_EQ(main->anchoredFrames[1]->contentBody->GetText(), u"Text box\r\f");
    EXPECT_EQ(main->anchoredFrames[2]->contentBody->GetText(), u"Plain box\r\f");
    EXPECT_EQ(MainText(doc.get()).find(u"Oval"), std::u16string::npos);
}

// Shapes placed and sized in thousandths of the page or of its margins (Word's relative
// positions, in a group's style or a shape's) take those lengths of the section's page: they
// stood at the page's corner, sized by the fallback length their style gave.
TEST_F(DocxShapes, PlacesAndSizesInThousandthsOfThePageOrMargins)
{
    // A4 with 2 inch margins: 210 mm wide, 159.2 mm of text between margins of 25.4 mm.
    const std::string section = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                                "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    auto rect = [](const std::string& style) {
        return "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"red\" style=\"position:absolute;" + style +
               "\"/></w:pict></w:r>";
    };
    const std::string body =
        Para(TextRun("Relative") +
             // A tenth of the page across, a fifth of it down; a quarter of the text width wide.
             rect("margin-left:0;margin-top:0;width:10pt;height:36pt;mso-left-percent:100;mso-top-percent:200;"
                  "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;mso-width-percent:250;"
                  "mso-width-relative:margin") +
             // Half of the right margin in; as high as half the page.
             rect("margin-left:0;margin-top:0;width:20pt;height:10pt;mso-left-percent:500;"
                  "mso-position-horizontal-relative:right-margin-area;mso-position-vertical-relative:page;"
                  "mso-height-percent:500;mso-height-relative:page")) +
        section;
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_NEAR(shapes[0].rect.x0, 210, 3);
    EXPECT_NEAR(shapes[0].rect.y0, 594, 3);
    EXPECT_NEAR(shapes[0].rect.x1 - shapes[0].rect.x0, 398, 3);
    EXPECT_NEAR(shapes[0].rect.y1 - shapes[0].rect.y0, 127, 3);
    EXPECT_NEAR(shapes[1].rect.x0, 2100 - 254 + 127, 3);
    EXPECT_NEAR(shapes[1].rect.y1 - shapes[1].rect.y0, 1485, 3);
}

// Shapes placed against a margin band (an alignment or an offset in the bottom, top or left
// margin area, as a footer's ornaments are) stand in that band of the section's page: they stood
// at the page's top.
TEST_F(DocxShapes, ShapesInAMarginBandStandInIt)
{
    // A4 (297 mm high) with margins of 25.4 mm: the bottom band runs from 2716 to 2970.
    const std::string section = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                                "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    auto rect = [](const std::string& style) {
        return "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"red\" style=\"position:absolute;" + style +
               "\"/></w:pict></w:r>";
    };
    const std::string body =
        Para(TextRun("Bands") +
             // At the top of the bottom band, 36 pt (127) high, 10 pt from the page's left edge.
             rect("margin-left:10pt;margin-top:0;width:36pt;height:36pt;mso-position-horizontal-relative:page;"
                  "mso-position-vertical:top;mso-position-vertical-relative:bottom-margin-area") +
             // 18 pt (63.5) down into it.
             rect("margin-left:0;margin-top:18pt;width:36pt;height:18pt;mso-position-horizontal-relative:page;"
                  "mso-position-vertical-relative:bottom-margin-area") +
             // Centred in the left band (254 wide) and at the foot of the top band.
             rect("margin-left:0;margin-top:0;width:36pt;height:36pt;mso-position-horizontal:center;"
                  "mso-position-horizontal-relative:left-margin-area;mso-position-vertical:bottom;"
                  "mso-position-vertical-relative:top-margin-area")) +
        section;
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 3u);
    // The drawing lists them by place: the top band's first.
    std::vector<Seen> byTop = shapes;
    std::sort(byTop.begin(), byTop.end(), [](const Seen& a, const Seen& b) { return a.rect.y0 < b.rect.y0; });
    EXPECT_NEAR(byTop[0].rect.x0, (254 - 127) / 2.0, 3);
    EXPECT_NEAR(byTop[0].rect.y0, 254 - 127, 3);
    EXPECT_NEAR(byTop[1].rect.x0, 35, 3);
    EXPECT_NEAR(byTop[1].rect.y0, 2716, 3);
    EXPECT_NEAR(byTop[2].rect.x0, 0, 3);
    EXPECT_NEAR(byTop[2].rect.y0, 2716 + 63.5, 3);
}

// A VML line spans its two ends, moved by its style: from 0,0 to 100 pt is 352 (0.1 mm) wide.
TEST_F(DocxShapes, VmlLinesSpanTheirEnds)
{
    const std::string body =
        Para(TextRun("Lines") + "<w:r><w:pict><v:line xmlns:v=\"" + kV + "\" from=\"0,0\" to=\"100pt,0\" style=\"" + kPage +
             "margin-left:72pt;margin-top:72pt\" strokecolor=\"red\"/><v:line xmlns:v=\"" + kV +
             "\" from=\"36pt,72pt\" to=\"0,0\" style=\"" + kPage + "margin-left:216pt;margin-top:72pt\"/></w:pict></w:r>");
    Doc doc = OpenParts({body, {}, {}});
    const std::vector<Seen> lines = Shapes(doc.get());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].type, 20);
    EXPECT_NEAR(lines[0].rect.x0, 254, 3);
    EXPECT_NEAR(lines[0].rect.x1 - lines[0].rect.x0, 352, 3);
    EXPECT_NEAR(lines[1].rect.x0, 762, 3);
    EXPECT_NEAR(lines[1].rect.x1 - lines[1].rect.x0, 127, 3);
    EXPECT_NEAR(lines[1].rect.y1 - lines[1].rect.y0, 254, 3);
}

// A straight connector of no height (Word's rule under a heading, drawn with the connector
// shape type) is the level line along its box, in its colour and weight, and stays one over a
// save and reopen; one of no width stands upright. They were dropped as boxes of no size; a
// connector with a box keeps its box.
TEST_F(DocxShapes, LevelConnectorsAreLines)
{
    const std::string type = "<v:shapetype xmlns:v=\"" + kV + "\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                             "id=\"_x0000_t32\" coordsize=\"21600,21600\" o:spt=\"32\" o:oned=\"t\" "
                             "path=\"m,l21600,21600e\" filled=\"f\"/>";
    auto connector = [](const std::string& box) {
        return "<v:shape xmlns:v=\"" + kV + "\" type=\"#_x0000_t32\" style=\"" + kPage + box +
               "\" strokecolor=\"#205867 [1608]\" strokeweight=\"4pt\"/>";
    };
    const std::string body =
        Para(TextRun("Rules") + "<w:r><w:pict>" + type + connector("margin-left:72pt;margin-top:72pt;width:100pt;height:0") +
             connector("margin-left:216pt;margin-top:72pt;width:0;height:36pt") +
             connector("margin-left:288pt;margin-top:72pt;width:36pt;height:72pt") + "</w:pict></w:r>");
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    auto check = [](const std::vector<Seen>& seen) {
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].type, 20);
        EXPECT_NEAR(seen[0].rect.x0, 254, 3);
        EXPECT_NEAR(seen[0].rect.y0, 254, 3);
        EXPECT_NEAR(seen[0].rect.x1 - seen[0].rect.x0, 352, 3);
        EXPECT_NEAR(seen[0].rect.y1 - seen[0].rect.y0, 0, 3);
        EXPECT_EQ(seen[0].lineColour, 0x675820);
        EXPECT_NEAR(seen[0].lineWidth, 4, 0.1);
        EXPECT_EQ(seen[1].type, 20);
        EXPECT_NEAR(seen[1].rect.x0, 762, 3);
        EXPECT_NEAR(seen[1].rect.x1 - seen[1].rect.x0, 0, 3);
        EXPECT_NEAR(seen[1].rect.y1 - seen[1].rect.y0, 127, 3);
        EXPECT_NE(seen[2].type, 20);
        EXPECT_NEAR(seen[2].rect.x1 - seen[2].rect.x0, 127, 3);
        EXPECT_NEAR(seen[2].rect.y1 - seen[2].rect.y0, 254, 3);
    };
    std::vector<Seen> seen = Shapes(doc.get());
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.rect.x0 < b.rect.x0; });
    check(seen);
    const std::filesystem::path out = dir / "rules.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    seen = Shapes(again.get());
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.rect.x0 < b.rect.x0; });
    check(seen);
}

// A VML line placed and sized in thousandths (a header's rule down the page, as Word's templates
// draw one) takes those lengths of the section's page, as a shape does: it stood at the page's
// left edge, as long as its ends alone gave.
TEST_F(DocxShapes, VmlLinesPlaceAndSizeInThousandthsOfThePageOrMargins)
{
    // A4 with margins of 25.4 mm: 2100 x 2970 (0.1 mm), the text area 1592 wide and 2462 high.
    const std::string section = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                                "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    auto line = [](const std::string& ends, const std::string& style) {
        return "<v:line xmlns:v=\"" + kV + "\" " + ends + " strokecolor=\"red\" style=\"position:absolute;" + style + "\"/>";
    };
    const std::string body =
        Para(TextRun("Rules") + "<w:r><w:pict>" +
             // 34% across the page, 105% of the text area high, centred down the page.
             line("from=\"0,0\" to=\"2pt,99pt\"",
                  "mso-height-percent:1050;mso-left-percent:340;mso-position-horizontal-relative:page;"
                  "mso-position-vertical:center;mso-position-vertical-relative:page;mso-height-relative:margin") +
             // A level line drawn leftwards, half the text width long, 72 pt from the page's corner.
             line("from=\"100pt,0\" to=\"0,0\"",
                  "margin-left:72pt;margin-top:72pt;mso-width-percent:500;mso-width-relative:margin;"
                  "mso-position-horizontal-relative:page;mso-position-vertical-relative:page") +
             "</w:pict></w:r>") +
        section;
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    std::vector<Seen> lines = Shapes(doc.get());
    ASSERT_EQ(lines.size(), 2u);
    std::sort(lines.begin(), lines.end(), [](const Seen& a, const Seen& b) { return a.rect.y0 < b.rect.y0; });
    for (const Seen& l : lines)
        EXPECT_EQ(l.type, 20);
    EXPECT_NEAR(lines[0].rect.x0, 714, 3);
    EXPECT_NEAR(lines[0].rect.x1 - lines[0].rect.x0, 7, 3);
    EXPECT_NEAR(lines[0].rect.y1 - lines[0].rect.y0, 2585, 3);
    EXPECT_NEAR(lines[0].rect.y0, (2970 - 2585) / 2.0, 3);
    EXPECT_NEAR(lines[1].rect.x0, 254, 3);
    EXPECT_NEAR(lines[1].rect.y0, 254, 3);
    EXPECT_NEAR(lines[1].rect.x1 - lines[1].rect.x0, 796, 3);
    EXPECT_NEAR(lines[1].rect.y1 - lines[1].rect.y0, 0, 3);
}

// A stroke weight, as the shape's attribute or its stroke's, sets the line width: a bare number
// is EMU (as Word and LibreOffice write it), else a length; unreadable, out of range or with the
// line off, none is set.
TEST_F(DocxShapes, VmlStrokeWeightsSetTheLineWidth)
{
    const struct {
        const char* attributes;
        const char* stroke; // a v:stroke child's attributes, or none
        float points;
    } cases[] = {
        {"strokeweight=\"17640\"", nullptr, 1.389f},
        {"strokeweight=\"2.5pt\"", nullptr, 2.5f},
        {"strokeweight=\"1mm\"", nullptr, 2.835f},
        {"", "weight=\"25400\"", 2.0f},
        {"strokeweight=\"3pt\"", "weight=\"25400\"", 3.0f},
        {"strokeweight=\"wide\"", nullptr, -1},
        {"strokeweight=\"-2pt\"", nullptr, -1},
        {"strokeweight=\"1e30\"", nullptr, -1},
        {"stroked=\"f\" strokeweight=\"2pt\"", nullptr, -1},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string stroke = cases[i].stroke ? std::string("<v:stroke ") + cases[i].stroke + "/>" : "";
        shapes += "<w:r><w:pict><v:oval xmlns:v=\"" + kV + "\" fillcolor=\"red\" " + cases[i].attributes +
                  " style=\"" + kPage + "margin-left:" + std::to_string(36 + 60 * i) +
                  "pt;margin-top:72pt;width:50pt;height:30pt\">" + stroke + "</v:oval></w:pict></w:r>";
    }
    Doc doc = OpenParts({Para(TextRun("Weights") + shapes), {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> seen = Shapes(doc.get());
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].attributes);
        EXPECT_NEAR(seen[i].lineWidth, cases[i].points, 0.01);
    }
    // Saved and opened again, the widths stay (they go out in points).
    const std::filesystem::path out = dir / "weights.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    const std::vector<Seen> back = Shapes(again.get());
    ASSERT_EQ(back.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].points > 0) {
            SCOPED_TRACE(cases[i].attributes);
            EXPECT_NEAR(back[i].lineWidth, cases[i].points, 0.01);
        }
}

// Fill and line come from the element's attributes, else from its v:fill and v:stroke children:
// LibreOffice gives a line's colour on the child alone, which was lost. A shape that names neither
// has VML's black line and white fill (it printed in the drawing layer's dark blue, as a form's
// rules do).
TEST_F(DocxShapes, VmlFillAndLineComeFromAttributesOrChildren)
{
    const struct {
        const char* attributes;
        const char* children;
        long line, fill; // 0xBBGGRR, -1 for none given
        bool lineOn, filled;
    } cases[] = {
        {"strokecolor=\"red\" fillcolor=\"#00ff00\"", "", 0x0000FF, 0x00FF00, true, true},
        {"", "<v:stroke color=\"blue\" joinstyle=\"round\"/>", 0xFF0000, -1, true, true},
        {"", "<v:fill color=\"#336699\" type=\"solid\"/>", -1, 0x996633, true, true},
        {"fillcolor=\"red\"", "<v:stroke on=\"f\" color=\"blue\"/>", -1, 0x0000FF, false, true},
        {"fillcolor=\"red\"", "<v:fill on=\"f\"/>", -1, -1, true, false},
        {"stroked=\"f\"", "<v:stroke color=\"blue\"/>", -1, -1, false, true},
        {"", "", 0x000000, 0xFFFFFF, true, true},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" " + cases[i].attributes + " style=\"" + kPage +
                  "margin-left:" + std::to_string(36 + 60 * i) + "pt;margin-top:72pt;width:50pt;height:30pt\">" +
                  cases[i].children + "</v:rect></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Colours") + shapes), {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path out = dir / "colours.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    for (CWDocument* d : {doc.get(), again.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : "saved and opened again");
        const std::vector<Seen> seen = Shapes(d);
        ASSERT_EQ(seen.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].attributes) + cases[i].children);
            EXPECT_EQ(seen[i].lineOn, cases[i].lineOn);
            EXPECT_EQ(seen[i].filled, cases[i].filled);
            if (cases[i].lineOn && cases[i].line >= 0) {
                EXPECT_EQ(seen[i].lineColour, cases[i].line);
            }
            if (cases[i].filled && cases[i].fill >= 0) {
                EXPECT_EQ(seen[i].fillColour, cases[i].fill);
            }
        }
    }
}

// A shape takes the fill and line of the shape type it refers to, also from an earlier picture,
// where it gives none of its own; its own values win.
TEST_F(DocxShapes, ShapesTakeTheFillAndLineOfTheirShapeType)
{
    const std::string types = "<v:shapetype xmlns:v=\"" + kV + "\" id=\"_x0000_t1\" coordsize=\"21600,21600\" "
                              "fillcolor=\"yellow\" strokecolor=\"blue\" strokeweight=\"3pt\"/>"
                              "<v:shapetype xmlns:v=\"" + kV + "\" id=\"_x0000_t3\" coordsize=\"21600,21600\" "
                              "filled=\"f\" stroked=\"f\"/>";
    const struct {
        const char* attributes;
        long line, fill; // 0xBBGGRR
        bool lineOn, filled;
        float points;
    } cases[] = {
        {"type=\"#_x0000_t1\"", 0xFF0000, 0x00FFFF, true, true, 3.0f},
        {"type=\"#_x0000_t1\" fillcolor=\"red\" strokeweight=\"1pt\"", 0xFF0000, 0x0000FF, true, true, 1.0f},
        {"type=\"#_x0000_t3\"", -1, -1, false, false, -1},
        {"type=\"#_x0000_t3\" filled=\"t\" fillcolor=\"red\"", -1, 0x0000FF, false, true, -1},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<w:r><w:pict>" + (i == 0 ? types : std::string()) + "<v:shape xmlns:v=\"" + kV + "\" " +
                  cases[i].attributes + " style=\"" + kPage + "margin-left:" + std::to_string(36 + 60 * i) +
                  "pt;margin-top:72pt;width:50pt;height:30pt\"/></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Types") + shapes), {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> seen = Shapes(doc.get());
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].attributes);
        EXPECT_EQ(seen[i].lineOn, cases[i].lineOn);
        EXPECT_EQ(seen[i].filled, cases[i].filled);
        if (cases[i].lineOn) {
            EXPECT_EQ(seen[i].lineColour, cases[i].line);
            EXPECT_NEAR(seen[i].lineWidth, cases[i].points, 0.01);
        }
        if (cases[i].filled) {
            EXPECT_EQ(seen[i].fillColour, cases[i].fill);
        }
    }
}

// A shape type's v:fill and v:stroke reach the shapes that refer to it, attribute by attribute
// under the shape's own, also from a type kept in an object; a type of no numbered preset draws
// its shapes by its path.
TEST_F(DocxShapes, ShapesTakeTheFillStrokeAndOutlineOfTheirShapeType)
{
    const std::string types =
        "<w:r><w:object><v:shapetype xmlns:v=\"" + kV + "\" id=\"_x0000_t5\" coordsize=\"21600,21600\" "
        "fillcolor=\"red\"><v:fill type=\"gradient\" color2=\"#0000ff\"/><v:stroke dashstyle=\"dash\"/>"
        "</v:shapetype></w:object></w:r>"
        "<w:r><w:pict><v:shapetype xmlns:v=\"" + kV + "\" id=\"wedge\" coordsize=\"6002,3002\" "
        "path=\"m0,3001l3001,0l6001,3001l0,3001xe\" fillcolor=\"#ffcc00\"/></w:pict></w:r>";
    const struct {
        const char* attributes;
        const char* children;
        long dash, fillBack;
        bool curve;
    } cases[] = {
        {"type=\"#_x0000_t5\"", "", 6, 0xFF0000, false},
        {"type=\"#_x0000_t5\"", "<v:stroke dashstyle=\"1 1\"/><v:fill color2=\"#00ff00\"/>", 5, 0x00FF00, false},
        {"type=\"#wedge\"", "", -1, -1, true},
        {"type=\"#wedge\" path=\"m0,0l6001,0l6001,3001l0,3001xe\"", "", -1, -1, true},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<w:r><w:pict><v:shape xmlns:v=\"" + kV + "\" " + cases[i].attributes + " style=\"" + kPage +
                  "margin-left:" + std::to_string(36 + 100 * i) + "pt;margin-top:72pt;width:80pt;height:40pt\">" +
                  cases[i].children + "</v:shape></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Types") + types + shapes), {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> seen = Shapes(doc.get());
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].attributes + std::string(cases[i].children));
        auto code = [](long v) { return v < 0 ? 0L : v; }; // an unset dash is the plain line's
        EXPECT_EQ(code(seen[i].dash), code(cases[i].dash));
        if (cases[i].fillBack >= 0) {
            EXPECT_EQ(seen[i].fillType, 7); // a linear shade
            EXPECT_EQ(seen[i].fillColour, 0x0000FF);
            EXPECT_EQ(seen[i].fillBack, cases[i].fillBack);
        }
        if (cases[i].curve) {
            EXPECT_EQ(seen[i].fillColour, 0x00CCFF);
            EXPECT_NE(seen[i].type, 5);
        } else {
            EXPECT_EQ(seen[i].type, 5);
        }
    }
    // The type's path and the shape's own: curves, the first a triangle, the second a full box.
    int curves = 0;
    for (auto& [key, group] : doc->pageGroups)
        for (auto& o : group->Objects())
            if (TPtr<I_the_object> object = query<I_the_object>(o); object && object->get_kind(doc->context) == 3)
                ++curves;
    EXPECT_EQ(curves, 2);
}

// A VML shadow that is on gives the shape its shadow (colour and offset, VML's gray and 2 pt by
// default); saved, it goes out as VML and in the newer markup, which LibreOffice reads.
TEST_F(DocxShapes, VmlShadowsComeInAndGoOut)
{
    const struct {
        const char* shadow;
        bool on;
        long colour; // 0xBBGGRR
        float x, y;
        long opacity = -1; // 16.16; -1 for none (opaque)
    } cases[] = {
        {"<v:shadow on=\"t\" color=\"#ff0000\" offset=\"3pt,4pt\"/>", true, 0x0000FF, 3, 4},
        {"<v:shadow on=\"t\" color=\"black\" opacity=\".5\"/>", true, 0, 2, 2, 0x8000},
        {"<v:shadow on=\"t\" opacity=\"16384f\"/>", true, 0x808080, 2, 2, 0x4000},
        {"<v:shadow on=\"t\"/>", true, 0x808080, 2, 2},
        {"<v:shadow on=\"t\" color=\"blue\" offset=\"1mm,-1mm\"/>", true, 0xFF0000, 2.835f, -2.835f},
        {"<v:shadow on=\"t\" offset=\",5pt\"/>", true, 0x808080, 2, 5},
        {"<v:shadow on=\"f\" color=\"red\"/>", false, 0, 0, 0},
        {"<v:shadow color=\"red\"/>", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"#00ff00\" style=\"" + kPage + "margin-left:" +
                  std::to_string(36 + 60 * i) + "pt;margin-top:72pt;width:50pt;height:30pt\">" + cases[i].shadow +
                  "</v:rect></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Shadows") + shapes), {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path out = dir / "shadows.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    // The newer markup alone (the fallbacks taken out) gives the same shadows.
    const std::filesystem::path bare = dir / "shadows-bare.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + bare.string() + "'"));
    Doc newer = Open(bare);
    ASSERT_TRUE(newer);
    for (CWDocument* d : {doc.get(), again.get(), newer.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : d == again.get() ? "saved and opened again" : "newer markup alone");
        const std::vector<Seen> seen = Shapes(d);
        ASSERT_EQ(seen.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].shadow);
            EXPECT_EQ(seen[i].shadow, cases[i].on);
            if (cases[i].on) {
                EXPECT_EQ(seen[i].shadowColour, cases[i].colour);
                EXPECT_NEAR(seen[i].shadowX, cases[i].x, 0.01);
                EXPECT_NEAR(seen[i].shadowY, cases[i].y, 0.01);
                EXPECT_NEAR(seen[i].shadowOpacity, cases[i].opacity, cases[i].opacity < 0 ? 0 : 1);
            }
        }
    }
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    // LibreOffice takes the newer markup's shadows: six shapes with one, the first red, 3 pt right
    // and 4 pt down (to its rounding).
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path flat = Convert(out, "fodt", dir / "lo");
        const std::string xml = Slurp(flat);
        size_t visible = 0;
        for (size_t at = 0; (at = xml.find("draw:shadow=\"visible\"", at)) != std::string::npos; ++at)
            ++visible;
        EXPECT_EQ(visible, 6u);
        // Half and a quarter opaque (LibreOffice keeps the transparency).
        EXPECT_NE(xml.find("draw:shadow-opacity=\"50%\""), std::string::npos);
        EXPECT_NE(xml.find("draw:shadow-opacity=\"25%\""), std::string::npos);
        EXPECT_NE(xml.find("draw:shadow-color=\"#ff0000\""), std::string::npos);
        EXPECT_NE(xml.find("draw:shadow-offset-x=\"0.0417in\""), std::string::npos);
        EXPECT_NE(xml.find("draw:shadow-offset-y=\"0.05"), std::string::npos);
    }
}

// A v:stroke's dash and arrowheads reach the shape and line in the drawing layer's codes, and
// go out again as VML and as the newer markup, which LibreOffice reads.
TEST_F(DocxShapes, DashesAndArrowheadsComeInAndGoOut)
{
    const struct {
        const char* element;
        const char* stroke;
        long dash, start, end, endWidth; // -1: not given
    } cases[] = {
        {"rect", "dashstyle=\"dash\"", 6, -1, -1, -1},
        {"rect", "dashstyle=\"1 1\"", 5, -1, -1, -1},
        {"line", "endarrow=\"block\" endarrowwidth=\"wide\"", -1, -1, 2, 2},
        {"line", "startarrow=\"oval\" endarrow=\"open\" dashstyle=\"longDashDot\"", 9, 4, 5, -1},
        {"line", "endarrow=\"classic\"", -1, -1, 1, -1},
        {"rect", "dashstyle=\"1 3\" endarrow=\"sideways\"", -1, -1, -1, -1},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string at = "margin-left:" + std::to_string(36 + 60 * i) + "pt;margin-top:72pt;";
        const std::string stroke = std::string("<v:stroke ") + cases[i].stroke + "/>";
        shapes += std::string(cases[i].element) == "line"
                      ? "<w:r><w:pict><v:line xmlns:v=\"" + kV + "\" from=\"0,0\" to=\"50pt,30pt\" style=\"" + kPage + at +
                            "\">" + stroke + "</v:line></w:pict></w:r>"
                      : "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"#00ff00\" style=\"" + kPage + at +
                            "width:50pt;height:30pt\">" + stroke + "</v:rect></w:pict></w:r>";
    }
    Doc doc = OpenParts({Para(TextRun("Strokes") + shapes), {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path out = dir / "strokes.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    const std::filesystem::path bare = dir / "strokes-bare.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + bare.string() + "'"));
    Doc newer = Open(bare);
    ASSERT_TRUE(newer);
    for (CWDocument* d : {doc.get(), again.get(), newer.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : d == again.get() ? "saved and opened again" : "newer markup alone");
        const std::vector<Seen> seen = Shapes(d);
        ASSERT_EQ(seen.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].stroke);
            auto code = [](long v) { return v < 0 ? 0L : v; }; // an unset code is the plain line's
            EXPECT_EQ(code(seen[i].dash), code(cases[i].dash));
            EXPECT_EQ(code(seen[i].startArrow), code(cases[i].start));
            EXPECT_EQ(code(seen[i].endArrow), code(cases[i].end));
            if (cases[i].endWidth >= 0) {
                EXPECT_EQ(seen[i].endWidth, cases[i].endWidth);
            }
        }
    }
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    if (Have("test -x /usr/bin/soffice")) {
        const std::string xml = Slurp(Convert(out, "fodt", dir / "lo"));
        EXPECT_NE(xml.find("draw:stroke=\"dash\""), std::string::npos);
        EXPECT_NE(xml.find("draw:marker-end"), std::string::npos);
        EXPECT_NE(xml.find("draw:marker-start"), std::string::npos);
    }
}

// LibreOffice writes a shape with text as the newer shape markup with a VML fallback: the shape
// opens as an ellipse with its fill, holding its words with their bold run, and prints them.
TEST_F(DocxShapes, ALibreOfficeShapeWithTextOpensWithItsTextAndPrints)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_shape_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path docx = Convert(dir / "shape.fodt", "docx:MS Word 2007 XML", dir);
    ASSERT_TRUE(std::filesystem::exists(docx));
    Doc doc = Open(docx);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].type, 3);
    EXPECT_NE(shapes[0].text.find(u"Shape text"), std::u16string::npos);
    EXPECT_TRUE(shapes[0].bold);
    // Its blue line is given on the fallback's v:stroke alone.
    EXPECT_EQ(shapes[0].lineColour, 0xFF0000);
    EXPECT_EQ(shapes[0].fillColour, 0x00CCFF);
    // 5 cm from the page's left edge, 6 cm wide.
    EXPECT_NEAR(shapes[0].rect.x0, 500, 3);
    EXPECT_NEAR(shapes[0].rect.x1 - shapes[0].rect.x0, 600, 3);
    EXPECT_NE(MainText(doc.get()).find(u"Before the shape."), std::u16string::npos);
    if (Have("test -x /usr/bin/pdftotext")) {
        const std::filesystem::path pdf = dir / "shape.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const std::string words = Output("/usr/bin/pdftotext '" + pdf.string() + "' -");
        EXPECT_NE(words.find("Shape text"), std::string::npos) << words;
        EXPECT_NE(words.find("Before the shape."), std::string::npos) << words;
        // The ellipse is drawn in its own fill colour.
        if (Have("test -x /usr/bin/pdftoppm && /usr/bin/python3 -c 'import PIL' 2>/dev/null")) {
            Output("/usr/bin/pdftoppm -r 30 -png -singlefile '" + pdf.string() + "' '" + (dir / "page").string() + "'");
            const std::string counts = Output(
                "/usr/bin/python3 -c \"import sys; from PIL import Image; p = Image.open(sys.argv[1]).convert('RGB'); "
                "d = list(p.getdata()); near = lambda c: sum(1 for q in d if all(abs(q[i] - c[i]) < 40 for i in range(3))); "
                "print(near((255, 204, 0)), near((0, 204, 255)))\" '" + (dir / "page.png").string() + "'");
            std::istringstream read(counts);
            int own = 0, swapped = 0;
            ASSERT_TRUE(read >> own >> swapped) << counts;
            EXPECT_GT(own, 100);
            EXPECT_EQ(swapped, 0);
        }
    }
}

// A group arrives through its VML fallback as one group object holding its members, each in its
// place on the page with its text.
TEST_F(DocxShapes, ALibreOfficeGroupOpensAsOneGroupWithItsMembersInTheirPlaces)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_shape_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path docx = Convert(dir / "group.fodt", "docx:MS Word 2007 XML", dir);
    ASSERT_TRUE(std::filesystem::exists(docx));
    Doc doc = Open(docx);
    // One group object holds the two members.
    ASSERT_EQ(doc->pageGroups.size(), 1u);
    ASSERT_EQ(doc->pageGroups.begin()->second->Objects().size(), 1u);
    EXPECT_TRUE(query<I_group>(doc->pageGroups.begin()->second->Objects()[0]));
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    const struct {
        LONG type;
        const char16_t* text;
        double x0, y0;
    } cases[] = {{3, u"One", 500, 800}, {1, u"Two", 1000, 1100}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shapes[i].type, cases[i].type);
        EXPECT_NE(shapes[i].text.find(cases[i].text), std::u16string::npos);
        EXPECT_NEAR(shapes[i].rect.x0, cases[i].x0, 4);
        EXPECT_NEAR(shapes[i].rect.y0, cases[i].y0, 4);
        EXPECT_NEAR(shapes[i].rect.x1 - shapes[i].rect.x0, 400, 4);
        EXPECT_NEAR(shapes[i].rect.y1 - shapes[i].rect.y0, 200, 4);
    }
}

// A group's coordsize counts its size in whole points, 127 units a point.
TEST(DocxGroupCoordinates, CoordSizeRoundsTheBoundsToWholePoints)
{
    const struct {
        double x0, y0, x1, y1;
        const char16_t* expected;
    } cases[] = {
        {0, 0, 200, 100, u"7239, 3556"},    // 57 pt by 28 pt
        {200, 100, 0, 0, u"7239, 3556"},    // corners in either order
        {100, 50, 300, 150, u"7239, 3683"}, // each edge rounded on its own: 28..85, 14..43
        {-100, 0, 100, 0.9, u"6985, 0"},   // half a point added before the cut: -27..28
    };
    for (const auto& k : cases)
        EXPECT_EQ(docx::GroupCoordSize(k.x0, k.y0, k.x1, k.y1), k.expected) << k.x0 << "," << k.y0;
}

// A drawn group goes out as one v:group whose members sit in its coordinates: our import and
// LibreOffice open it with the members in their places and with their words.
TEST_F(DocxShapes, GroupsGoOutAsVmlGroupsWithTheirMembers)
{
    auto at = [](int left, int top) {
        return kPage + "margin-left:" + std::to_string(left) + "pt;margin-top:" + std::to_string(top) +
               "pt;width:108pt;height:54pt";
    };
    const std::string body =
        Para(TextRun("Grouped shapes") +
             Vml("oval", "fillcolor=\"#ffcc00\"", at(72, 144), Para(TextRun("Member one"))) +
             Vml("shape", "type=\"#_x0000_t5\" fillcolor=\"#00ff00\"", at(216, 216) + ";rotation:30",
                 Para(TextRun("Member two")))) +
        Para(TextRun("After the group."));
    Doc doc = OpenParts({body, {}, {}});
    const std::vector<Seen> before = Shapes(doc.get());
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(doc->pageGroups.size(), 1u);
    const ctx::c_ctx c = doc->context;
    {
        TPtr<IMP_page_group> page = doc->pageGroups.begin()->second;
        std::vector<TPtr<I_base_object>> members(page->Objects().begin(), page->Objects().end());
        for (const TPtr<I_base_object>& o : members)
            ASSERT_EQ(page->remove(c, o), ok);
        TPtr<I_group> group = create_group_object(c, iterators::impl::make_simple<object_iterator>(members));
        ASSERT_TRUE(group);
        ASSERT_EQ(page->insert(c, query<I_base_object>(group), -1), ok);
        ASSERT_EQ(page->Objects().size(), 1u);
    }
    const std::filesystem::path out = dir / "group.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    for (const std::u16string& item : exporter.LeftOut())
        ADD_FAILURE() << "left out: " << std::string(item.begin(), item.end());

    ASSERT_TRUE(Have("test -x /usr/bin/unzip"));
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    const size_t open = xml.find("<v:group "), close = xml.find("</v:group>");
    ASSERT_NE(open, std::string::npos) << xml;
    ASSERT_NE(close, std::string::npos);
    const std::string group = xml.substr(open, close - open);
    // 72..324 pt across (252 pt) and 144..270 pt down (126 pt) before the triangle's turn.
    EXPECT_NE(group.find("coordsize=\"32004, 16002\""), std::string::npos) << group;
    EXPECT_NE(group.find("<v:oval "), std::string::npos);
    EXPECT_NE(group.find("<v:shapetype "), std::string::npos);
    EXPECT_NE(group.find("type=\"#_x0000_t5\""), std::string::npos);
    EXPECT_NE(group.find("left:18288;top:9144;width:13716;height:6858"), std::string::npos) << group;
    EXPECT_NE(group.find("rotation:30"), std::string::npos);
    EXPECT_NE(group.find("Member one"), std::string::npos);
    EXPECT_NE(group.find("Member two"), std::string::npos);
    // The group is VML alone, with no twin in the newer markup.
    EXPECT_EQ(xml.find("<mc:AlternateContent"), std::string::npos);
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");

    Doc again = Open(out);
    const std::vector<Seen> after = Shapes(again.get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].type, before[i].type);
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_NEAR(after[i].angle, before[i].angle, 1e-4);
        EXPECT_NEAR(after[i].rect.x0, before[i].rect.x0, 4);
        EXPECT_NEAR(after[i].rect.y0, before[i].rect.y0, 4);
        EXPECT_NEAR(after[i].rect.x1, before[i].rect.x1, 4);
        EXPECT_NEAR(after[i].rect.y1, before[i].rect.y1, 4);
    }
    // Our import places a group's members one by one, each with its own anchor.
    auto words = [](std::u16string text) {
        std::erase(text, u'\x1');
        return text;
    };
    EXPECT_EQ(words(MainText(again.get())), words(MainText(doc.get())));

    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path fodt = Convert(out, "fodt", dir / "lo");
        const std::string odf = Slurp(fodt);
        ASSERT_FALSE(odf.empty());
        const size_t g = odf.find("<draw:g");
        ASSERT_NE(g, std::string::npos) << odf;
        const std::string inside = odf.substr(g, odf.find("</draw:g>", g) - g);
        size_t drawn = 0;
        for (const std::string shape : {"<draw:custom-shape", "<draw:ellipse"})
            for (size_t p = inside.find(shape); p != std::string::npos; p = inside.find(shape, p + 1))
                ++drawn;
        EXPECT_EQ(drawn, 2u) << inside;
        for (const char* words : {"Member one", "Member two"})
            EXPECT_NE(inside.find(words), std::string::npos) << words;
        EXPECT_NE(odf.find("After the group."), std::string::npos);
    }
}

// Shapes with text go out as VML with a text box, each preset without an element of its own
// with one shape type; the saved file opens again with the same shapes and text, and LibreOffice
// and python3-docx open it with the shapes and their words.
TEST_F(DocxShapes, ShapesWithTextGoOutAsVmlAndOpenInPeers)
{
    auto at = [](int left) {
        return kPage + "margin-left:" + std::to_string(left) + "pt;margin-top:144pt;width:108pt;height:54pt";
    };
    const std::string body =
        Para(TextRun("Saved shapes") +
             Vml("oval", "fillcolor=\"#ffcc00\" strokecolor=\"blue\"", at(72) + ";v-text-anchor:middle",
                 Para(TextRun("Oval ") + TextRun("bold", true) +
                      "<w:r><w:rPr><w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation Serif\"/>"
                      "<w:color w:val=\"FF0000\"/><w:sz w:val=\"32\"/></w:rPr><w:t>big</w:t></w:r>")) +
             Vml("shape", "type=\"#_x0000_t5\" fillcolor=\"#00ff00\"", at(216) + ";rotation:30",
                 Para(TextRun("Triangle one"))) +
             Vml("shape", "type=\"#_x0000_t5\"", at(360), Para(TextRun("Triangle two")))) +
        Para(TextRun("After the shapes."));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_EQ(Shapes(doc.get()).size(), 3u);
    EXPECT_NEAR(Shapes(doc.get())[1].angle, -30 * 3.14159265 / 180, 1e-4); // turned clockwise
    const std::filesystem::path out = dir / "shapes.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();

    // The part: one oval, two shapes of one shape type written once, each with its text box; each
    // in a compatibility block whose choice is the newer markup of the same shape.
    ASSERT_TRUE(Have("test -x /usr/bin/unzip"));
    const std::string part = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    std::string xml, choices;
    for (size_t at = 0;;) {
        const size_t open = part.find("<mc:Choice", at);
        if (open == std::string::npos) {
            xml += part.substr(at);
            break;
        }
        const size_t close = part.find("</mc:Choice>", open);
        ASSERT_NE(close, std::string::npos);
        xml += part.substr(at, open - at);
        choices += part.substr(open, close - open);
        at = close;
    }
    auto in = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(in(part, "<mc:AlternateContent"), 3u);
    EXPECT_EQ(in(choices, "<wps:wsp>"), 3u);
    EXPECT_EQ(in(choices, "<w:txbxContent"), 3u);
    EXPECT_EQ(in(choices, "<a:prstGeom prst=\"ellipse\">"), 1u);
    EXPECT_EQ(in(choices, "<a:prstGeom prst=\"triangle\">"), 2u);
    EXPECT_NE(choices.find("<a:srgbClr val=\"FFCC00\"/>"), std::string::npos);
    EXPECT_NE(choices.find("<a:xfrm rot=\"1800000\">"), std::string::npos);
    EXPECT_NE(choices.find("anchor=\"ctr\""), std::string::npos);
    EXPECT_EQ(in(choices, "<w:rFonts "), 1u);
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<v:oval "), 1u);
    EXPECT_EQ(count("<v:shapetype "), 1u);
    EXPECT_EQ(count("<v:shape "), 2u);
    EXPECT_EQ(count("<w:txbxContent"), 3u);
    EXPECT_NE(xml.find("fillcolor=\"#FFCC00\""), std::string::npos);
    EXPECT_NE(xml.find("v-text-anchor:middle"), std::string::npos);
    EXPECT_NE(xml.find("rotation:30"), std::string::npos);
    // The text keeps its face, size and colour.
    const std::string box = xml.substr(xml.find("<w:txbxContent"));
    EXPECT_NE(box.find("<w:sz w:val=\"32\"/>"), std::string::npos) << box;
    EXPECT_NE(box.find("<w:color w:val=\"ff0000\"/>"), std::string::npos) << box;
    EXPECT_NE(box.find("Liberation Serif"), std::string::npos) << box;
    // The runs of the text around keep their own format.
    EXPECT_EQ(count("<w:rFonts "), 1u) << xml;

    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");

    // Read back: the same shapes, places and words.
    Doc again = Open(out);
    const std::vector<Seen> before = Shapes(doc.get()), after = Shapes(again.get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].type, before[i].type);
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_EQ(after[i].bold, before[i].bold);
        EXPECT_EQ(after[i].valign, before[i].valign);
        EXPECT_NEAR(after[i].angle, before[i].angle, 1e-4);
        EXPECT_NEAR(after[i].rect.x0, before[i].rect.x0, 2);
        EXPECT_NEAR(after[i].rect.y0, before[i].rect.y0, 2);
        EXPECT_NEAR(after[i].rect.x1, before[i].rect.x1, 2);
    }
    EXPECT_EQ(MainText(again.get()), MainText(doc.get()));

    if (Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1")) {
        const std::string text = Output("/usr/bin/python3 -c \"import docx,sys; "
                                        "print('|'.join(p.text for p in docx.Document(sys.argv[1]).paragraphs))\" '" +
                                        out.string() + "'");
        EXPECT_NE(text.find("Saved shapes|After the shapes."), std::string::npos) << text;
    }
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path fodt = Convert(out, "fodt", dir / "lo");
        const std::string odf = Slurp(fodt);
        ASSERT_FALSE(odf.empty());
        size_t drawn = 0;
        for (const std::string shape : {"<draw:custom-shape", "<draw:ellipse"})
            for (size_t p = odf.find(shape); p != std::string::npos; p = odf.find(shape, p + 1))
                ++drawn;
        EXPECT_EQ(drawn, 3u) << odf;
        for (const char* words : {"Oval ", "bold", "big", "Triangle one", "Triangle two", "After the shapes."})
            EXPECT_NE(odf.find(words), std::string::npos) << words;
        // LibreOffice takes the newer markup: the oval is a shape of ellipse geometry.
        EXPECT_NE(odf.find("draw:type=\"ooxml-ellipse\""), std::string::npos);
        EXPECT_NE(odf.find("draw:fill-color=\"#ffcc00\""), std::string::npos);
        EXPECT_NE(odf.find("draw:transform=\"rotate"), std::string::npos);
    }
}

// The newer markup the save writes beside the VML stands on its own: with the VML taken away the
// file opens with the same shapes, places, turns, text and wrapping, and python3-docx finds each
// shape's preset and words in it.
TEST_F(DocxShapes, SavedNewerShapeMarkupAloneOpensAlike)
{
    auto at = [](int left) {
        return kPage + "margin-left:" + std::to_string(left) + "pt;margin-top:144pt;width:108pt;height:54pt";
    };
    const std::string freeWrap = "<w10:wrap xmlns:w10=\"urn:schemas-microsoft-com:office:word\" type=\"none\"/>";
    const std::string body =
        Para(TextRun("Saved shapes") +
             Vml("oval", "fillcolor=\"#ffcc00\" strokecolor=\"blue\"", at(72) + ";v-text-anchor:bottom",
                 Para(TextRun("Oval ") + TextRun("bold", true))) +
             Vml("shape", "type=\"#_x0000_t5\" fillcolor=\"#00ff00\"", at(216) + ";rotation:30", Para(TextRun("Triangle"))) +
             "<w:r><w:pict><v:roundrect xmlns:v=\"" + kV + "\" fillcolor=\"red\" stroked=\"f\" style=\"" + at(360) +
             "\">" + freeWrap + "</v:roundrect></w:pict></w:r>") +
        Para(TextRun("After the shapes."));
    Doc doc = OpenParts({body, {}, {}});
    const std::vector<Seen> before = Shapes(doc.get());
    ASSERT_EQ(before.size(), 3u);
    const std::filesystem::path out = dir / "saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    const std::filesystem::path bare = dir / "saved-wps.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + bare.string() + "'"));
    const std::string part = Output("/usr/bin/unzip -p '" + bare.string() + "' word/document.xml");
    EXPECT_EQ(part.find("<w:pict"), std::string::npos);
    EXPECT_NE(part.find("<wp:wrapNone/>"), std::string::npos);
    EXPECT_NE(part.find("<a:ln><a:noFill/></a:ln>"), std::string::npos);

    Doc again = Open(bare);
    const std::vector<Seen> after = Shapes(again.get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].type, before[i].type);
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_EQ(after[i].bold, before[i].bold);
        if (!before[i].text.empty()) {
            EXPECT_EQ(after[i].valign, before[i].valign);
        }
        EXPECT_NEAR(after[i].angle, before[i].angle, 1e-4);
        EXPECT_NEAR(after[i].rect.x0, before[i].rect.x0, 2);
        EXPECT_NEAR(after[i].rect.y0, before[i].rect.y0, 2);
        EXPECT_NEAR(after[i].rect.x1, before[i].rect.x1, 2);
        EXPECT_NEAR(after[i].rect.y1, before[i].rect.y1, 2);
    }
    EXPECT_EQ(MainText(again.get()), MainText(doc.get()));

    if (Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1")) {
        const std::string seen = Output(
            "/usr/bin/python3 -c \"import docx, sys\n"
            "d = docx.Document(sys.argv[1])\n"
            "ns = {'wps': 'http://schemas.microsoft.com/office/word/2010/wordprocessingShape', "
            "'a': 'http://schemas.openxmlformats.org/drawingml/2006/main', "
            "'w': 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'}\n"
            "for s in d.element.body.iter('{%s}wsp' % ns['wps']):\n"
            "    g = s.find('wps:spPr/a:prstGeom', ns)\n"
            "    print(g.get('prst'), ''.join(t.text for t in s.iterfind('.//w:t', ns)))\n"
            "print('|'.join(p.text for p in d.paragraphs))\" '" + bare.string() + "'");
        EXPECT_EQ(seen, "ellipse Oval bold\ntriangle Triangle\nroundRect \nSaved shapes|After the shapes.\n");
    }
}

// VML shapes save their placement as their file gave it: the bases their position is measured
// from (the margin-left then counted from there), an alignment while the shape still stands
// where it puts it, the wrap distances, the w10:wrap kind, visibility and flips. Our import and
// LibreOffice, reading the VML alone, open the result with the shapes where they stood.
TEST_F(DocxShapes, VmlShapesSaveTheirPlacementAsTheirFileGaveIt)
{
    const std::string lines = "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"480\" w:lineRule=\"exact\"/></w:pPr>";
    auto rect = [&](const std::string& style, const std::string& wrap) {
        return "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
               "fillcolor=\"red\" style=\"position:absolute;" + style + "\">" + wrap + "</v:rect></w:pict></w:r>";
    };
    const struct {
        const char* name;
        std::string style, wrap;
        std::vector<std::string> written; // in the saved style or beside it (0.1 mm lengths in points)
    } cases[] = {
        {"from the margins", "margin-left:72pt;margin-top:36pt;width:100pt;height:50pt;mso-position-horizontal-relative:margin;"
                             "mso-position-vertical-relative:margin;mso-wrap-distance-left:9pt;mso-wrap-distance-right:4.5pt",
         "<w10:wrap type=\"topAndBottom\"/>",
         {"margin-left:72.00pt;margin-top:36.00pt;", "mso-position-horizontal-relative:margin;mso-position-vertical-relative:margin;"
                                                     "mso-wrap-distance-left:9.00pt;mso-wrap-distance-right:4.50pt",
          "type=\"topAndBottom\""}},
        {"centred on the page", "margin-left:0;margin-top:300pt;width:100pt;height:50pt;mso-position-horizontal:center;"
                                "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;flip:x",
         "<w10:wrap type=\"tight\"/>",
         {"position:absolute;margin-top:299.91pt;width:99.78pt;height:49.89pt;mso-position-horizontal:center;"
          "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;flip:x",
          "type=\"tight\""}},
        {"hidden, down from its paragraph", "margin-left:10pt;margin-top:12pt;width:50pt;height:50pt;visibility:hidden;"
                                            "mso-position-horizontal-relative:text;mso-position-vertical-relative:text",
         "",
         {"margin-left:9.92pt;margin-top:11.91pt;", "mso-position-horizontal-relative:text;mso-position-vertical-relative:text;"
                                                   "visibility:hidden", "type=\"none\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shape's paragraph is the third, each line 24 pt.
        const std::string body = "<w:p>" + lines + TextRun("one") + "</w:p><w:p>" + lines + TextRun("two") + "</w:p><w:p>" +
                                 lines + TextRun("three") + rect(c.style, c.wrap) + "</w:p>";
        Doc doc = OpenParts({body, {}, {}});
        ASSERT_TRUE(doc);
        const std::vector<Seen> before = Shapes(doc.get());
        ASSERT_EQ(before.size(), 1u);
        const std::filesystem::path out = dir / "placed.docx";
        {
            DocxExporter exporter(doc.get(), out.u16string());
            ASSERT_TRUE(exporter.Export()) << exporter.Error();
        }
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        const size_t fallback = xml.find("<mc:Fallback>");
        ASSERT_NE(fallback, std::string::npos) << xml;
        const std::string vml = xml.substr(fallback);
        for (const std::string& w : c.written)
            EXPECT_NE(vml.find(w), std::string::npos) << w << "\n" << vml;
        Doc again = Open(out);
        ASSERT_TRUE(again);
        const std::vector<Seen> back = Shapes(again.get());
        ASSERT_EQ(back.size(), 1u);
        // Whole 0.1 mm each way: the place comes back to the unit.
        EXPECT_NEAR(back[0].rect.x0, before[0].rect.x0, 1);
        EXPECT_NEAR(back[0].rect.y0, before[0].rect.y0, 1);
        if (!Have("test -x /usr/bin/soffice") || !Have("test -x /usr/bin/zip"))
            continue;
        // The VML alone, as readers that do not know the newer markup see it.
        const std::filesystem::path vmlOnly = dir / "vmlonly";
        std::filesystem::remove_all(vmlOnly);
        std::filesystem::create_directories(vmlOnly / "word");
        ASSERT_TRUE(Have(("cd '" + vmlOnly.string() + "' && /usr/bin/unzip -q '" + out.string() + "'").c_str()));
        const std::string stripped = std::regex_replace(
            xml, std::regex("<mc:AlternateContent[^>]*><mc:Choice[^>]*>.*?</mc:Choice><mc:Fallback>(.*?)</mc:Fallback>"
                            "</mc:AlternateContent>"),
            "$1");
        std::ofstream(vmlOnly / "word" / "document.xml", std::ios::binary) << stripped;
        const std::filesystem::path theirsIn = dir / "vml.docx";
        std::filesystem::remove(theirsIn);
        ASSERT_TRUE(Have(("cd '" + vmlOnly.string() + "' && /usr/bin/zip -q -r '" + theirsIn.string() + "' .").c_str()));
        const std::filesystem::path lo = dir / "lo";
        std::filesystem::create_directories(lo);
        const std::filesystem::path theirs = Convert(theirsIn, "docx:MS Word 2007 XML", lo);
        ASSERT_TRUE(std::filesystem::exists(theirs));
        Doc viaThem = Open(theirs);
        ASSERT_TRUE(viaThem);
        const std::vector<Seen> seen = Shapes(viaThem.get());
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NEAR(seen[0].rect.x0, before[0].rect.x0, 3);
        EXPECT_NEAR(seen[0].rect.y0, before[0].rect.y0, 3);
    }
}

// A floating VML shape lets the text run under it unless its w10:wrap names a wrapping type:
// without a type, or without the element, it lies in front of the text (neither wrapped round
// nor taking its column's width), and is saved so. Such shapes had the text wrap round them.
TEST_F(DocxShapes, AVmlShapeWithoutAWrapTypeLiesInFrontOfTheText)
{
    const struct {
        const char* wrap;
        INT mode;
        const char* saved; // the saved w10:wrap
    } cases[] = {
        {"", CWPlaceHolder::Floating, "<w10:wrap type=\"none\"/>"},
        {"<w10:wrap anchorx=\"margin\" anchory=\"margin\"/>", CWPlaceHolder::Floating, "<w10:wrap type=\"none\"/>"},
        {"<w10:wrap type=\"none\"/>", CWPlaceHolder::Floating, "<w10:wrap type=\"none\"/>"},
        {"<w10:wrap type=\"square\"/>", CWPlaceHolder::FloatingWrapped, "<w10:wrap type=\"square\"/>"},
        // No text beside it: the shape takes its column's width.
        {"<w10:wrap type=\"topAndBottom\"/>", CWPlaceHolder::FloatingFree, "<w10:wrap type=\"topAndBottom\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrap);
        const std::string rect = "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
                                 "fillcolor=\"red\" style=\"position:absolute;margin-left:0;margin-top:0;width:100pt;height:50pt;"
                                 "mso-position-horizontal-relative:margin;mso-position-vertical-relative:paragraph\">" +
                                 std::string(c.wrap) + "</v:rect></w:pict></w:r>";
        Doc doc = OpenParts({Para(TextRun("Shape") + rect) + Para(TextRun("After.")), {}, {}});
        ASSERT_TRUE(doc);
        std::vector<CWPlaceHolder*> holders;
        for (const auto& [key, group] : doc->pageGroups)
            for (const auto& o : group->Objects())
                if (CWPlaceHolder* holder = CWPlaceHolder::FromEntity(query<I_entity>(o)))
                    holders.push_back(holder);
        ASSERT_EQ(holders.size(), 1u);
        EXPECT_EQ(holders[0]->mode, c.mode);
        const std::filesystem::path out = dir / "wrap.docx";
        {
            DocxExporter exporter(doc.get(), out.u16string());
            ASSERT_TRUE(exporter.Export()) << exporter.Error();
        }
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_NE(xml.find(c.saved), std::string::npos) << xml;
    }
}

// A group inside a group stays a group inside the group: opened, saved and opened again.
TEST_F(DocxShapes, ANestedVmlGroupStaysNested)
{
    const std::string group =
        "<w:r><w:pict><v:group xmlns:v=\"" + kV + "\" style=\"position:absolute;margin-left:36pt;margin-top:72pt;"
        "width:200pt;height:100pt;mso-position-horizontal-relative:margin;mso-position-vertical-relative:page\" "
        "coordsize=\"2000,1000\"><v:oval style=\"position:absolute;left:0;top:0;width:1000;height:500\" fillcolor=\"red\"/>"
        "<v:group style=\"position:absolute;left:1000;top:0;width:1000;height:1000\" coordsize=\"100,100\">"
        "<v:rect style=\"position:absolute;left:0;top:0;width:50;height:50\" fillcolor=\"blue\"/>"
        "<v:rect style=\"position:absolute;left:50;top:50;width:50;height:50\" fillcolor=\"green\"/></v:group>"
        "</v:group></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Grouped") + group) + Para(TextRun("After.")), {}, {}});
    ASSERT_TRUE(doc);
    // The members of a group by kind: 'g' for a group (with its own members after it), else the
    // shape type number.
    std::function<std::string(TPtr<I_group>)> shape = [&](TPtr<I_group> g) {
        std::string out = "g(";
        std::unique_ptr<object_iterator> members(g->iterate());
        for (; members && !members->is_done(); members->next()) {
            TPtr<I_base_object> m = members->current();
            if (TPtr<I_group> inner = query<I_group>(m))
                out += shape(inner);
            else if (TPtr<I_the_object> o = query<I_the_object>(m); o && o->get_shape(doc->context))
                out += std::to_string(o->get_shape(doc->context)->get_shape_type());
            out += " ";
        }
        return out + ")";
    };
    auto structure = [&](CWDocument* d) -> std::string {
        if (d->pageGroups.size() != 1)
            return "pages: " + std::to_string(d->pageGroups.size());
        const auto& objects = d->pageGroups.begin()->second->Objects();
        if (objects.size() != 1 || !query<I_group>(objects[0]))
            return "objects: " + std::to_string(objects.size());
        return shape(query<I_group>(objects[0]));
    };
    EXPECT_EQ(structure(doc.get()), "g(3 g(1 1 ) )");
    const std::vector<Seen> before = Shapes(doc.get());
    const std::filesystem::path out = dir / "nested.docx";
    {
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
    }
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    const size_t outer = xml.find("<v:group "), inner = xml.find("<v:group ", outer + 1);
    ASSERT_NE(inner, std::string::npos) << xml;
    EXPECT_LT(inner, xml.find("</v:group>")) << "the inner group is written inside the outer one";
    Doc again = Open(out);
    ASSERT_TRUE(again);
    EXPECT_EQ(structure(again.get()), "g(3 g(1 1 ) )");
    const std::vector<Seen> back = Shapes(again.get());
    ASSERT_EQ(back.size(), before.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_NEAR(back[i].rect.x0, before[i].rect.x0, 2) << i;
        EXPECT_NEAR(back[i].rect.y0, before[i].rect.y0, 2) << i;
    }
}

// A v:group opens as one group object holding its members in their places (they came as loose
// shapes), anchored where the group stood and keeping the group's bases and wrap; saved, it goes
// out as one v:group again and opens the same.
TEST_F(DocxShapes, AVmlGroupOpensAsOneGroupAndSavesAsOne)
{
    const std::string group =
        "<w:r><w:pict><v:group xmlns:v=\"" + kV + "\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
        "style=\"position:absolute;margin-left:36pt;margin-top:72pt;width:200pt;height:100pt;"
        "mso-position-horizontal-relative:margin;mso-position-vertical-relative:page\" coordsize=\"2000,1000\">"
        "<v:oval style=\"position:absolute;left:0;top:0;width:1000;height:500\" fillcolor=\"red\"/>"
        "<v:rect style=\"position:absolute;left:1000;top:500;width:1000;height:500\" fillcolor=\"blue\"/>"
        "<w10:wrap type=\"topAndBottom\"/></v:group></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Grouped") + group) + Para(TextRun("After.")), {}, {}});
    ASSERT_TRUE(doc);
    auto check = [&](CWDocument* d) {
        ASSERT_EQ(d->pageGroups.size(), 1u);
        const auto& objects = d->pageGroups.begin()->second->Objects();
        ASSERT_EQ(objects.size(), 1u);
        ASSERT_TRUE(query<I_group>(objects[0]));
        const CWPlaceHolder* holder = CWPlaceHolder::FromEntity(query<I_entity>(objects[0]));
        ASSERT_TRUE(holder);
        EXPECT_NE(holder->mode, CWPlaceHolder::InLine);
        const std::vector<Seen> members = Shapes(d);
        ASSERT_EQ(members.size(), 2u);
        // The margin is 1 inch (254): the oval at 36 pt beyond it and 72 pt down the page, 100 by
        // 50 pt, the rectangle beside and below it.
        const double x0 = 254 + 127, y0 = 254;
        EXPECT_EQ(members[0].type, 3);
        EXPECT_NEAR(members[0].rect.x0, x0, 3);
        EXPECT_NEAR(members[0].rect.y0, y0, 3);
        EXPECT_NEAR(members[0].rect.x1 - members[0].rect.x0, 353, 3);
        EXPECT_NEAR(members[1].rect.x0, x0 + 353, 4);
        EXPECT_NEAR(members[1].rect.y0, y0 + 176, 4);
    };
    check(doc.get());
    const std::filesystem::path out = dir / "group.docx";
    {
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
    }
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    const size_t open = xml.find("<v:group ");
    ASSERT_NE(open, std::string::npos) << xml;
    EXPECT_EQ(xml.find("<v:group ", open + 1), std::string::npos);
    const std::string tag = xml.substr(open, xml.find('>', open) - open);
    EXPECT_NE(tag.find("mso-position-horizontal-relative:margin;mso-position-vertical-relative:page"), std::string::npos)
        << tag;
    EXPECT_NE(tag.find("margin-left:36"), std::string::npos) << tag;
    EXPECT_NE(xml.find("<w10:wrap type=\"topAndBottom\"/></v:group>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<w:pict>", xml.find("</v:group>")), std::string::npos) << "members written beside the group";
    Doc again = Open(out);
    ASSERT_TRUE(again);
    check(again.get());
}

// The members of a v:group aligned in the page or its margins stand where the group stands, at
// their places in its coordinates: they kept the group's offset alone (a footer's group aligned
// right with its offset 11313 pt put its page number's box off the page).
TEST_F(DocxShapes, AnAlignedVmlGroupsMembersStandWhereTheGroupStands)
{
    const struct {
        const char* place;
        const char* seen; // the rectangle's left and top, then the text box's
    } cases[] = {
        // 144 pt (508) wide at the page's right edge (2100), 72 pt (254) down it.
        {"margin-top:72pt;mso-position-horizontal:right;mso-position-horizontal-relative:page;"
         "mso-position-vertical-relative:page",
         "rect 1592,254 box 1846,381"},
        // Centred between the 25.4 mm (254) margins, 1592 apart.
        {"margin-top:72pt;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
         "mso-position-vertical-relative:page",
         "rect 796,254 box 1050,381"},
        // At the page's foot (2970), its 72 pt high box over it.
        {"margin-top:900pt;mso-position-horizontal:left;mso-position-horizontal-relative:page;mso-position-vertical:bottom;"
         "mso-position-vertical-relative:page",
         "rect 0,2716 box 254,2843"},
    };
    const std::string section = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                                "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        const std::string group =
            "<w:r><w:pict><v:group xmlns:v=\"" + kV + "\" style=\"position:absolute;margin-left:5000pt;"
            "width:144pt;height:72pt;" + c.place + "\" coordorigin=\"100,100\" coordsize=\"2000,1000\">"
            "<v:rect style=\"position:absolute;left:100;top:100;width:1000;height:500\" fillcolor=\"red\"/>"
            "<v:shape style=\"position:absolute;left:1100;top:600;width:1000;height:500\"><v:textbox><w:txbxContent>" +
            Para(TextRun("Boxed")) + "</w:txbxContent></v:textbox></v:shape></v:group></w:pict></w:r>";
        Doc doc = OpenParts({Para(TextRun("Grouped") + group) + section, {}, {}});
        ASSERT_TRUE(doc);
        std::string seen;
        for (const Seen& s : Shapes(doc.get()))
            seen += "rect " + std::to_string(std::lround(s.rect.x0)) + "," + std::to_string(std::lround(s.rect.y0));
        CTextBody* body = doc->GetMainBody();
        for (int i = 0; i < body->anchoredFrames.GetCount(); ++i) {
            RECT r{};
            body->anchoredFrames[i]->GetPageRect(0, r, FALSE);
            seen += " box " + std::to_string(r.left) + "," + std::to_string(r.top);
        }
        EXPECT_EQ(seen, c.seen);
    }
}

// A drawing canvas in the line (a v:group with no absolute position, holding a text box) holds
// its height in its line as an in-line picture does, and its text box stands in that room: the
// line kept only its text's height, so the box hung over the paragraphs after it
// (WordWithAttachments.docx).
TEST_F(DocxShapes, AVmlGroupInTheLineHoldsItsHeight)
{
    const std::string canvas =
        "<w:r><w:pict><v:group xmlns:v=\"" + kV + "\" editas=\"canvas\" style=\"width:144pt;height:72pt;"
        "mso-position-horizontal-relative:char;mso-position-vertical-relative:line\" coordorigin=\"1000,1000\" "
        "coordsize=\"2000,1000\"><v:shape style=\"position:absolute;left:1000;top:1000;width:2000;height:1000\" "
        "type=\"#_x0000_t75\"/><v:shape style=\"position:absolute;left:1500;top:1500;width:1000;height:500\">"
        "<v:textbox><w:txbxContent>" + Para(TextRun("Boxed")) + "</w:txbxContent></v:textbox></v:shape></v:group>"
        "</w:pict></w:r>";
    const std::string section = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                                "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    InstallDocxReader();
    Doc doc(new CWDocument);
    ASSERT_TRUE(doc->OnOpenDocument(
        WritePackage(dir / "canvas.docx", {Para(TextRun("First")) + Para(canvas) + Para(TextRun("After")) + section, {}, {}})
            .u16string()
            .c_str()));
    CWDocument::docxReader = nullptr;
    std::string dump = LayoutDump(doc.get());
    CTextBody* body = doc->GetMainBody();
    for (int i = 0; i < body->anchoredFrames.GetCount(); ++i) {
        RECT r{};
        body->anchoredFrames[i]->GetPageRect(0, r, FALSE);
        dump += "box " + std::to_string(r.left) + "," + std::to_string(r.top) + "\n";
    }
    // The canvas's line is its 72 pt (254) high, the canvas alone on it on the baseline (no
    // text beside it to add a descent); the box 36 pt (127) in and down from the canvas's
    // paragraph's top (295: the first line is 40.6 high).
    EXPECT_EQ(dump, "page 1\n"
                    "  0 254-1846 First\n"
                    "  41 254-1846 [anchor]\n"
                    "  295 254-1846 After\n"
                    "box 381,422\n");
}

// A page number in an oval of a footer's group prints over the group's drawings, inside its oval
// and in the middle as v-text-anchor says: the oval became a text frame filled as a rectangle and
// painted under the group, so the number and the oval's own colour were hidden by the ovals
// around them.
TEST_F(DocxShapes, AFootersPageNumberInAnOvalPrintsOverItsGroup)
{
    if (!Have("test -x /usr/bin/pdftoppm"))
        GTEST_SKIP() << "/usr/bin/pdftoppm is missing";
    // A 2-inch red disc at (1, 1) inches on the page, a 1-inch blue one in its middle holding the
    // page number in 24-point type.
    auto field = [](const char* kind) {
        return std::string("<w:r><w:rPr><w:sz w:val=\"48\"/></w:rPr><w:fldChar w:fldCharType=\"") + kind + "\"/></w:r>";
    };
    const std::string number =
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + field("begin") +
        "<w:r><w:rPr><w:sz w:val=\"48\"/></w:rPr><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>" +
        field("separate") + "<w:r><w:rPr><w:sz w:val=\"48\"/></w:rPr><w:t>1</w:t></w:r>" + field("end") + "</w:p>";
    const std::string group =
        "<w:p><w:r><w:pict><v:group xmlns:v=\"" + kV + "\" style=\"" + kPage +
        "margin-left:72pt;margin-top:72pt;width:144pt;height:144pt\" coordorigin=\"0,0\" coordsize=\"1440,1440\">"
        "<v:oval style=\"position:absolute;left:0;top:0;width:1440;height:1440\" fillcolor=\"#ff0000\" stroked=\"f\"/>"
        "<v:oval style=\"position:absolute;left:360;top:360;width:720;height:720;v-text-anchor:middle\" "
        "fillcolor=\"#0000ff\" stroked=\"f\"><v:textbox><w:txbxContent>" +
        number + "</w:txbxContent></v:textbox></v:oval></v:group></w:pict></w:r></w:p>";
    Doc doc = OpenParts({Para(TextRun("Body")) + "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"{ft}\"/>"
                                                 "</w:sectPr>",
                         {},
                         {{"ft", Wrap("ftr", group)}}});
    ASSERT_TRUE(doc);
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const PagePixels page = RenderFirstPage(pdf, 72, dir);
    ASSERT_GT(page.width, 0);
    auto blue = [](int r, int g, int b) { return r < 100 && g < 100 && b > 150; };
    auto dark = [](int r, int g, int b) { return r < 80 && g < 80 && b < 80; };
    // The blue disc: its box is the inner oval's, 108 to 180 pixels each way, and its corners
    // show the red disc.
    const std::array<int, 4> disc = page.Box(blue);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(disc[k], k < 2 ? 108 : 180, 3) << "side " << k;
    const unsigned char* corner = &page.rgb[(size_t(110) * size_t(page.width) + 110) * 3];
    EXPECT_GT(corner[0], 150) << "the corner of the inner oval's box is the outer disc's";
    EXPECT_LT(corner[2], 100);
    // The number over it, in the middle of the disc.
    const std::array<int, 4> digit = page.Box(dark, 100, 190);
    ASSERT_GT(digit[2], 0) << "the number shows";
    EXPECT_NEAR((digit[1] + digit[3]) / 2.0, 144, 6);
    EXPECT_NEAR((digit[0] + digit[2]) / 2.0, 144, 6);
}
