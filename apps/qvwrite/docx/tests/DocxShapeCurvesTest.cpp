// Freeforms, polylines, arcs and custom outlines of .docx shapes: they open as curves along their
// path and go out as paths that our import and LibreOffice draw alike.
#include "apps/qvwrite/docx/tests/DocxShapesTestSupport.h"

using namespace docxshapestest;

// Freeforms (a VML shape drawn by a path of its own, as Word and LibreOffice write polygons and
// curves) open as curves along their path in the shape's coordinate space, with their fill,
// line and place; they went in as filled rectangles. Saved, a curve is a VML path again, which
// our import and LibreOffice draw alike. A path that draws nothing leaves the shape's box.
TEST_F(DocxShapes, VmlFreeformsOpenAsCurvesAlongTheirPathAndGoOut)
{
    auto freeform = [](const std::string& path, const std::string& at) {
        return "<w:r><w:pict><v:shape xmlns:v=\"" + kV + "\" coordsize=\"6002,3002\" path=\"" + path +
               "\" fillcolor=\"#ffcc00\" strokecolor=\"blue\" style=\"" + kPage + at +
               "width:170.1pt;height:85.05pt\"/></w:pict></w:r>";
    };
    // A triangle 5 cm from the page's left edge and 8 cm from its top, 6 cm by 3 cm; a shape
    // whose path does not read, 12 cm from the left.
    const std::string body =
        Para(TextRun("Freeforms") + freeform("m0,3001l3001,0l6001,3001l0,3001xe", "margin-left:141.75pt;margin-top:226.8pt;") +
             freeform("q?", "margin-left:340.2pt;margin-top:226.8pt;"));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    // Curves on the page and in groups.
    auto curves = [](CWDocument* d) {
        int n = 0;
        std::function<void(const TPtr<I_base_object>&)> count = [&](const TPtr<I_base_object>& o) {
            if (TPtr<I_group> group = query<I_group>(o)) {
                std::unique_ptr<object_iterator> members(group->iterate());
                for (; members && !members->is_done(); members->next())
                    count(members->current());
            } else if (TPtr<I_the_object> object = query<I_the_object>(o); object && object->get_kind(d->context) == 3) {
                ++n;
            }
        };
        for (auto& [key, group] : d->pageGroups)
            for (auto& o : group->Objects())
                count(o);
        return n;
    };
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(curves(doc.get()), 1);
    EXPECT_NEAR(shapes[0].rect.x0, 500, 3);
    EXPECT_NEAR(shapes[0].rect.y0, 800, 3);
    EXPECT_NEAR(shapes[0].rect.x1 - shapes[0].rect.x0, 600, 3);
    EXPECT_NEAR(shapes[0].rect.y1 - shapes[0].rect.y0, 300, 3);
    EXPECT_EQ(shapes[0].fillColour, 0x00CCFF);
    EXPECT_EQ(shapes[0].lineColour, 0xFF0000);
    EXPECT_EQ(shapes[1].type, 1);

    // Inside the triangle near its base; beside its apex (inside its box); inside the box whose
    // path did not read.
    const std::vector<std::pair<int, int>> probes = {{80, 105}, {55, 84}, {150, 95}};
    const std::filesystem::path pdf = dir / "free.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string ours = InkAt(pdf, dir, 0xFFCC00, probes);
    if (!ours.empty()) {
        EXPECT_EQ(ours, "101\n");
    }

    // The native file keeps the curve.
    const std::filesystem::path native = dir / "free.qzw";
    ASSERT_TRUE(doc->OnSaveDocument(CString(native.u16string().c_str())));
    {
        auto* copy = new CWDocument;
        ASSERT_TRUE(copy->OnOpenDocument(CString(native.u16string().c_str())));
        EXPECT_EQ(copy->unboundAnchors, 0);
        EXPECT_EQ(curves(copy), 1);
        copy->OnCloseDocument();
    }

    const std::filesystem::path out = dir / "free.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    Doc again = Open(out);
    ASSERT_TRUE(again);
    EXPECT_EQ(curves(again.get()), 1);
    const std::vector<Seen> back = Shapes(again.get());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NEAR(back[0].rect.x0, shapes[0].rect.x0, 3);
    EXPECT_NEAR(back[0].rect.y1, shapes[0].rect.y1, 3);
    EXPECT_NEAR(back[0].rect.x1, shapes[0].rect.x1, 3);
    EXPECT_EQ(back[0].fillColour, 0x00CCFF);
    const std::filesystem::path again_pdf = dir / "again.pdf";
    ASSERT_TRUE(again->SavePdf(CString(again_pdf.u16string().c_str())));
    if (!ours.empty()) {
        EXPECT_EQ(InkAt(again_pdf, dir, 0xFFCC00, probes), "101\n");
    }
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path theirs = Convert(out, "pdf", dir / "lo");
        ASSERT_TRUE(std::filesystem::exists(theirs));
        if (!ours.empty()) {
            EXPECT_EQ(InkAt(theirs, dir, 0xFFCC00, probes), "101\n");
        }
    }
}

// LibreOffice's polygon (VML alone) and curve (a custom geometry with a VML fallback) open as
// curves, also from the custom geometry alone, and print where LibreOffice prints them.
TEST_F(DocxShapes, LibreOfficeFreeformsOpenAsCurvesAlsoFromTheirCustomGeometry)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_curve_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path docx = Convert(dir / "curves.fodt", "docx:MS Word 2007 XML", dir);
    ASSERT_TRUE(std::filesystem::exists(docx));
    const std::filesystem::path bare = dir / "curves-wps.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + docx.string() + "' '" +
                     bare.string() + "'"));
    // Inside the triangle near its base, beside its apex, inside the dome, beside its top.
    const std::vector<std::pair<int, int>> probes = {{80, 105}, {55, 84}, {150, 100}, {132, 82}};
    const std::filesystem::path lo = Convert(docx, "pdf", dir / "lo");
    const std::string theirs = InkAt(lo, dir, 0xFFCC00, probes);
    EXPECT_TRUE(theirs.empty() || theirs == "1010\n") << theirs;
    for (const std::filesystem::path& file : {docx, bare}) {
        SCOPED_TRACE(file.filename().string());
        Doc doc = Open(file);
        ASSERT_TRUE(doc);
        int curves = 0;
        for (auto& [key, group] : doc->pageGroups)
            for (auto& o : group->Objects())
                if (TPtr<I_the_object> object = query<I_the_object>(o); object && object->get_kind(doc->context) == 3)
                    ++curves;
        EXPECT_EQ(curves, 2);
        const std::vector<Seen> shapes = Shapes(doc.get());
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_NEAR(shapes[1].rect.x0, 1300, 3);
        EXPECT_NEAR(shapes[1].rect.x1 - shapes[1].rect.x0, 400, 3);
        EXPECT_EQ(shapes[1].fillColour, 0x00CCFF);
        const std::filesystem::path pdf = dir / (file.stem().string() + ".pdf");
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const std::string ours = InkAt(pdf, dir, 0xFFCC00, probes);
        if (!theirs.empty()) {
            EXPECT_EQ(ours, theirs);
        }
    }
}

// A custom outline whose points and arcs name guides (its own, the adjust guides, the built-in
// w, h, wd2 ...) opens as a curve whose guides the drawing server's geometry builder evaluates,
// printed as LibreOffice prints it; it opened as a rectangle. Saved, the curve goes out as its
// path and comes back the same.
TEST_F(DocxShapes, CustomOutlinesNamingGuidesOpenAsCurves)
{
    // A triangle with its apex at a guide, and a half disc along an arc of guide radii.
    const std::string geometry =
        "<a:custGeom><a:avLst><a:gd name=\"adj\" fmla=\"val 50000\"/></a:avLst><a:gdLst>"
        "<a:gd name=\"apex\" fmla=\"*/ w adj 100000\"/></a:gdLst><a:ahLst/><a:cxnLst/>"
        "<a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst><a:path><a:moveTo><a:pt x=\"l\" y=\"b\"/></a:moveTo>"
        "<a:lnTo><a:pt x=\"apex\" y=\"t\"/></a:lnTo><a:lnTo><a:pt x=\"r\" y=\"b\"/></a:lnTo><a:close/></a:path>"
        "</a:pathLst></a:custGeom>";
    const std::string disc =
        "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>"
        "<a:path><a:moveTo><a:pt x=\"l\" y=\"b\"/></a:moveTo><a:arcTo wR=\"wd2\" hR=\"h\" stAng=\"cd2\" swAng=\"cd2\"/>"
        "<a:close/></a:path></a:pathLst></a:custGeom>";
    auto shape = [](double x, const std::string& custom) {
        return Wps(x, 4, 2, 1,
                   "<wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm>" +
                       custom + "<a:solidFill><a:srgbClr val=\"FFCC00\"/></a:solidFill><a:ln><a:noFill/></a:ln></wps:spPr><wps:bodyPr/>");
    };
    Doc doc = OpenParts({Para(TextRun("Guides") + shape(1, geometry) + shape(4, disc)), {}, {}});
    ASSERT_TRUE(doc);
    auto curves = [](CWDocument* d) {
        int n = 0;
        for (auto& [key, group] : d->pageGroups)
            for (auto& o : group->Objects())
                if (TPtr<I_the_object> object = query<I_the_object>(o); object && object->get_kind(d->context) == 3)
                    ++n;
        return n;
    };
    EXPECT_EQ(curves(doc.get()), 2);
    // Each box's top middle, its top left and right corners, its bottom middle.
    const std::vector<std::pair<int, int>> probes = {{51, 104}, {28, 104}, {74, 104}, {51, 125},
                                                     {127, 104}, {104, 104}, {150, 104}, {127, 125}};
    const std::filesystem::path pdf = dir / "guides.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string ours = InkAt(pdf, dir, 0xFFCC00, probes);
    if (ours.empty())
        GTEST_SKIP() << "/usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    EXPECT_EQ(ours, "1001" "1001\n");
    if (Have("test -x /usr/bin/soffice")) {
        EXPECT_EQ(InkAt(Convert(dir / "t.docx", "pdf", dir / "lo"), dir, 0xFFCC00, probes), ours);
    }
    const std::filesystem::path out = dir / "guides.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    // Each curve goes out as VML's path and as the newer markup's custom geometry, read alike by
    // our import (from either) and LibreOffice (from the newer one).
    const std::filesystem::path newer = dir / "guides-wps.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + newer.string() + "'"));
    for (const std::filesystem::path& file : {out, newer}) {
        SCOPED_TRACE(file.filename().string());
        Doc again = Open(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(curves(again.get()), 2);
        ASSERT_TRUE(again->SavePdf(CString(pdf.u16string().c_str())));
        EXPECT_EQ(InkAt(pdf, dir, 0xFFCC00, probes), ours);
    }
    if (Have("test -x /usr/bin/soffice")) {
        EXPECT_EQ(InkAt(Convert(out, "pdf", dir / "lo2"), dir, 0xFFCC00, probes), ours);
    }
}

// VML polylines and curves (Word's drawn lines and scribbles) open as curves through their points
// in their box, also as a group's members; they were left out. A polyline of one point draws
// nothing and places nothing. Printed, a polyline's sides stand where LibreOffice draws them.
TEST_F(DocxShapes, VmlPolylinesAndCurvesOpenAsCurves)
{
    const std::string v = "xmlns:v=\"" + kV + "\" fillcolor=\"#ffcc00\" strokecolor=\"blue\" ";
    // A triangle with its corners at (60, 80), (90, 110) and (30, 110) mm; a curve bulging down
    // from (120, 80) to (180, 80) mm; inside a group 100 units to the centimetre 10 cm down, a
    // square of 3 cm; a damaged polyline of one point; a square in points with a thick line.
    const std::string body = Para(
        TextRun("Freeforms") + "<w:r><w:pict><v:polyline " + v + "points=\"30mm,0,60mm,30mm 0,30mm,30mm,0\" style=\"" +
        kPage + "margin-left:30mm;margin-top:80mm\"/></w:pict></w:r>" + "<w:r><w:pict><v:curve " + v +
        "from=\"120mm,80mm\" control1=\"130mm,120mm\" control2=\"170mm,120mm\" to=\"180mm,80mm\" style=\"" + kPage +
        "\"/></w:pict></w:r>" + "<w:r><w:pict><v:group " + "xmlns:v=\"" + kV + "\" coordsize=\"1000,1000\" style=\"" +
        kPage + "margin-left:30mm;margin-top:150mm;width:10cm;height:10cm\"><v:polyline " + v +
        "points=\"0,0,300,0,300,300,0,300,0,0\" style=\"margin-left:100;margin-top:0\"/></v:group></w:pict></w:r>" +
        "<w:r><w:pict><v:polyline " + v + "points=\"10pt,10pt\" style=\"" + kPage + "\"/></w:pict></w:r>" +
        "<w:r><w:pict><v:polyline " + v + "strokeweight=\"6pt\" points=\"20pt,500pt,100pt,500pt,100pt,600pt,20pt,600pt,"
        "20pt,500pt\" style=\"" + kPage + "\"/></w:pict></w:r>");
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    auto curves = [](CWDocument* d) {
        int n = 0;
        for (auto& [key, group] : d->pageGroups)
            for (auto& o : group->Objects())
                if (TPtr<I_the_object> object = query<I_the_object>(o); object && object->get_kind(d->context) == 3)
                    ++n;
        return n;
    };
    EXPECT_EQ(curves(doc.get()), 4);
    // Saved, they are curves again.
    {
        const std::filesystem::path out = dir / "lines.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        Doc again = Open(out);
        ASSERT_TRUE(again);
        EXPECT_EQ(curves(again.get()), 4);
        EXPECT_EQ(Shapes(again.get()).size(), 4u);
    }
    std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 4u);
    std::sort(shapes.begin(), shapes.end(), [](const Seen& a, const Seen& b) {
        return std::pair(a.rect.y0, a.rect.x0) < std::pair(b.rect.y0, b.rect.x0);
    });
    const struct {
        double x0, y0, x1, y1;
    } boxes[] = {{300, 800, 900, 1100}, {1200, 800, 1800, 1200}, {400, 1500, 700, 1800}, {70.6, 1764, 352.8, 2116.7}};
    // Within 0.4 mm: the site places through whole twips and 0.1 mm.
    for (size_t i = 0; i < std::size(boxes); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(shapes[i].rect.x0, boxes[i].x0, 4);
        EXPECT_NEAR(shapes[i].rect.y0, boxes[i].y0, 4);
        EXPECT_NEAR(shapes[i].rect.x1, boxes[i].x1, 4);
        EXPECT_NEAR(shapes[i].rect.y1, boxes[i].y1, 4);
        EXPECT_EQ(shapes[i].fillColour, 0x00CCFF);
        EXPECT_EQ(shapes[i].lineColour, 0xFF0000);
    }
    EXPECT_NEAR(shapes[3].lineWidth, 6, 0.01);
    EXPECT_NE(MainText(doc.get()).find(u"Freeforms"), std::u16string::npos);
    // Inside the triangle, beside its apex; inside the curve's bulge, above it near its ends
    // (inside the box of its controls); inside the square.
    const std::vector<std::pair<int, int>> probes = {{60, 100}, {40, 85}, {150, 100}, {125, 110}, {55, 165}, {21, 194}};
    const std::filesystem::path pdf = dir / "lines.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string ours = InkAt(pdf, dir, 0xFFCC00, probes);
    if (ours.empty())
        return;
    EXPECT_EQ(ours, "101011\n");
    // The thick square's top, right and left sides, where LibreOffice draws them too (it fills no
    // polyline); inside it.
    const std::vector<std::pair<int, int>> sides = {{21, 176}, {35, 194}, {7, 194}, {21, 194}};
    EXPECT_EQ(InkAt(pdf, dir, 0x0000FF, sides), "1110\n");
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path theirs = Convert(dir / "t.docx", "pdf", dir / "lo");
        ASSERT_TRUE(std::filesystem::exists(theirs));
        EXPECT_EQ(InkAt(theirs, dir, 0x0000FF, sides), "1110\n");
    }
}

// A VML arc is the stroke along the oval in its box from its start angle clockwise to its end
// angle, from 12 o'clock: 90 to 270 smiles (its bottom drawn, its top not), and its box is the
// stroke's; it was left out. An arc of no sweep places nothing. (LibreOffice draws no v:arc.)
TEST_F(DocxShapes, VmlArcsOpenAsCurvesAlongTheirOval)
{
    const std::string v = "xmlns:v=\"" + kV + "\" filled=\"f\" strokecolor=\"blue\" strokeweight=\"6pt\" ";
    const std::string body =
        Para(TextRun("Arcs") + "<w:r><w:pict><v:arc " + v + "startAngle=\"90\" endAngle=\"270\" style=\"" + kPage +
             "margin-left:30.5mm;margin-top:100.5mm;width:60mm;height:60mm\"/></w:pict></w:r><w:r><w:pict><v:arc " + v +
             "startAngle=\"45\" endAngle=\"45\" style=\"" + kPage +
             "margin-left:120mm;margin-top:100mm;width:60mm;height:60mm\"/></w:pict></w:r>");
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(shapes[0].rect.x0, 305, 3);
    EXPECT_NEAR(shapes[0].rect.y0, 1305, 3);
    EXPECT_NEAR(shapes[0].rect.x1, 905, 3);
    EXPECT_NEAR(shapes[0].rect.y1, 1605, 3);
    // The oval's bottom, its left and right ends (just below them); its top; its centre.
    const std::vector<std::pair<int, int>> probes = {{60, 160}, {30, 132}, {90, 132}, {60, 100}, {60, 130}};
    const std::filesystem::path pdf = dir / "arcs.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string ours = InkAt(pdf, dir, 0x0000FF, probes);
    if (!ours.empty()) {
        EXPECT_EQ(ours, "11100\n");
    }
}

// A custom outline drawing an arc (arcTo) opens as a curve along its ellipse: a dome 2 by 1 inches,
// from its base's left end half round through the top; it opened as a filled rectangle. Printed
// as LibreOffice prints the same file. An arc naming a guide still leaves the rectangle.
TEST_F(DocxShapes, CustomOutlinesWithArcsOpenAsCurves)
{
    auto dome = [](double x, const std::string& sweep) {
        return Wps(x, 4, 2, 1,
                   "<wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm>"
                   "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/>"
                   "<a:pathLst><a:path w=\"200\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"100\"/></a:moveTo>"
                   "<a:arcTo wR=\"100\" hR=\"100\" stAng=\"10800000\" swAng=\"" + sweep + "\"/><a:close/></a:path>"
                   "</a:pathLst></a:custGeom><a:solidFill><a:srgbClr val=\"FFCC00\"/></a:solidFill><a:ln><a:noFill/></a:ln>"
                   "</wps:spPr><wps:bodyPr/>");
    };
    const std::string body = Para(TextRun("Domes") + dome(1, "10800000") + dome(4, "sw"));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    int curves = 0;
    for (auto& [key, group] : doc->pageGroups)
        for (auto& o : group->Objects())
            if (TPtr<I_the_object> object = query<I_the_object>(o); object && object->get_kind(doc->context) == 3)
                ++curves;
    // The second names a guide it does not define: the geometry builder draws its box's rectangle.
    EXPECT_EQ(curves, 2);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_NEAR(shapes[0].rect.x0, 254, 3);
    EXPECT_NEAR(shapes[0].rect.y0, 1016, 3);
    EXPECT_NEAR(shapes[0].rect.x1, 762, 3);
    EXPECT_NEAR(shapes[0].rect.y1, 1270, 3);
    // Below the top's middle; the box's top left corner (outside the dome); near the base's left
    // end; the second dome's top left corner (its rectangle).
    const std::vector<std::pair<int, int>> probes = {{51, 104}, {28, 104}, {28, 125}, {104, 104}};
    const std::filesystem::path pdf = dir / "domes.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string ours = InkAt(pdf, dir, 0xFFCC00, probes);
    if (ours.empty())
        return;
    EXPECT_EQ(ours, "1011\n");
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path theirs = Convert(dir / "t.docx", "pdf", dir / "lo");
        ASSERT_TRUE(std::filesystem::exists(theirs));
        // LibreOffice leaves out the shape whose arc it cannot read.
        EXPECT_EQ(InkAt(theirs, dir, 0xFFCC00, {probes.begin(), probes.begin() + 3}), "101\n");
    }
}
