// Fills, shades, patterns, shadows and line widths of .docx shapes: they open, print and go out as
// their file gives them.
#include "apps/qvwrite/docx/tests/DocxShapesTestSupport.h"

using namespace docxshapestest;

// A VML linear shade (v:fill of type gradient) opens as the drawing layer's shade between its two
// colours, printed as LibreOffice prints the file, and goes out as VML and as the newer markup's
// gradFill, which LibreOffice and our import read alike; it was shown in its first colour alone.
TEST_F(DocxShapes, VmlGradientFillsOpenAsShades)
{
    auto box = [](const std::string& at, const std::string& fill) {
        return "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"#ff0000\" stroked=\"f\" style=\"" + kPage + at +
               "width:113.4pt;height:113.4pt\"><v:fill " + fill + "/></v:rect></w:pict></w:r>";
    };
    // 4 cm squares 2 cm from the top: red to blue with angle 0, 90 and 180.
    const std::string body =
        Para(TextRun("Shades") + box("margin-left:56.7pt;margin-top:56.7pt;", "type=\"gradient\" color2=\"#0000ff\"") +
             box("margin-left:198.45pt;margin-top:56.7pt;", "type=\"gradient\" color2=\"#0000ff\" angle=\"90\"") +
             box("margin-left:340.2pt;margin-top:56.7pt;", "type=\"gradient\" color2=\"#0000ff\" angle=\"180\""));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    ASSERT_EQ(Shapes(doc.get()).size(), 3u);
    // Near each square's top, bottom, left and right edges.
    std::vector<std::pair<int, int>> probes;
    for (int x : {20, 70, 120})
        for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{20, 3}, {20, 37}, {3, 20}, {37, 20}})
            probes.emplace_back(x + dx, 20 + dy);
    // LibreOffice's print of the file is the reference; ours, saved and reopened, and LibreOffice's
    // of our saved file (which it reads from the newer markup) and of its VML alone match it.
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    const std::string theirs = InkAt(Convert(dir / "t.docx", "pdf", dir / "lo"), dir, 0xFF0000, probes);
    if (theirs.empty())
        GTEST_SKIP() << "/usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    EXPECT_EQ(theirs, "0100" "0001" "1000\n");
    const std::filesystem::path out = dir / "shades.docx", bare = dir / "shades-vml.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    Doc again = Open(out);
    ASSERT_TRUE(again);
    // The VML alone: each compatibility block's fallback in its place.
    ASSERT_TRUE(Have("/usr/bin/unzip -q -o '" + out.string() + "' -d '" + (dir / "x").string() + "' && cd '" +
                     (dir / "x").string() + "' && /usr/bin/python3 -c \"import re; p = 'word/document.xml'; "
                     "s = open(p).read(); open(p, 'w').write(re.sub(r'<mc:AlternateContent[^>]*>.*?<mc:Fallback>(.*?)"
                     "</mc:Fallback></mc:AlternateContent>', r'\\1', s, flags=re.S))\" && /usr/bin/zip -q -r '" +
                     bare.string() + "' ."));
    for (CWDocument* d : {doc.get(), again.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : "saved and opened again");
        const std::filesystem::path pdf = dir / "ours.pdf";
        ASSERT_TRUE(d->SavePdf(CString(pdf.u16string().c_str())));
        EXPECT_EQ(InkAt(pdf, dir, 0xFF0000, probes), theirs);
        EXPECT_EQ(InkAt(pdf, dir, 0x0000FF, probes), "1000" "0010" "0100\n");
    }
    for (const std::filesystem::path& file : {out, bare}) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(InkAt(Convert(file, "pdf", dir / "lo2"), dir, 0xFF0000, probes), theirs);
    }
    // The newer markup alone (its gradFill) opens with the same shades.
    const std::filesystem::path newer = dir / "shades-wps.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + newer.string() + "'"));
    Doc alone = Open(newer);
    ASSERT_TRUE(alone);
    const std::filesystem::path pdf = dir / "newer.pdf";
    ASSERT_TRUE(alone->SavePdf(CString(pdf.u16string().c_str())));
    EXPECT_EQ(InkAt(pdf, dir, 0xFF0000, probes), theirs);
    EXPECT_EQ(InkAt(pdf, dir, 0x0000FF, probes), "1000" "0010" "0100\n");
}

// A shape filled with a picture (the newer markup's blipFill, VML's fill of type frame or tile)
// opens with the picture in the image pool as its fill, prints it stretched over the shape as
// LibreOffice prints it, and goes out as both forms with the picture in a media part: LibreOffice
// and our import read it back. It opened filled white (or in the shape's colour).
TEST_F(DocxShapes, PictureFillsComeInAndGoOut)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_fills_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path theirs = Convert(dir / "fills.fodt", "docx", dir / "lo");
    // LibreOffice's VML fallback of a picture fill is a picture; its choice is the shape itself.
    const std::filesystem::path newer = dir / "fills-wps.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + theirs.string() + "' '" + newer.string() + "'"));
    // Their file as written (its choice is read for such a shape) and its choice alone.
    Doc as = Open(theirs);
    ASSERT_TRUE(as);
    std::vector<std::pair<long, long>> fills = FillPictures(as.get());
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].first, 3);
    EXPECT_GT(fills[0].second, 0);
    Doc doc = Open(newer);
    ASSERT_TRUE(doc);
    fills = FillPictures(doc.get());
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].first, 3);
    EXPECT_GT(fills[0].second, 0);
    // Green on the left of the shape, magenta on its right.
    const std::vector<std::pair<int, int>> probes = {{30, 50}, {70, 50}};
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string green = InkAt(pdf, dir, 0x00C800, probes);
    if (green.empty())
        GTEST_SKIP() << "/usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    EXPECT_EQ(green, "10\n");
    EXPECT_EQ(InkAt(pdf, dir, 0xFF00FF, probes), "01\n");
    EXPECT_EQ(InkAt(Convert(theirs, "pdf", dir / "lo-pdf"), dir, 0x00C800, probes), "10\n");

    const std::filesystem::path out = dir / "ours.docx", bare = dir / "ours-vml.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    EXPECT_NE(xml.find("type=\"frame\""), std::string::npos);
    EXPECT_NE(xml.find("<a:blipFill"), std::string::npos);
    EXPECT_NE(xml.find("<a:stretch>"), std::string::npos);
    ASSERT_TRUE(Have("/usr/bin/unzip -q -o '" + out.string() + "' -d '" + (dir / "x").string() + "' && cd '" +
                     (dir / "x").string() + "' && /usr/bin/python3 -c \"import re; p = 'word/document.xml'; "
                     "s = open(p).read(); open(p, 'w').write(re.sub(r'<mc:AlternateContent[^>]*>.*?<mc:Fallback>(.*?)"
                     "</mc:Fallback></mc:AlternateContent>', r'\\1', s, flags=re.S))\" && /usr/bin/zip -q -r '" +
                     bare.string() + "' ."));
    // Reopened from either form, the picture is the fill again.
    for (const std::filesystem::path& file : {out, bare}) {
        SCOPED_TRACE(file.filename().string());
        Doc again = Open(file);
        ASSERT_TRUE(again);
        fills = FillPictures(again.get());
        ASSERT_EQ(fills.size(), 3u);
        EXPECT_EQ(fills[0].first, 3);
        EXPECT_GT(fills[0].second, 0);
        const std::filesystem::path printed = dir / "again.pdf";
        ASSERT_TRUE(again->SavePdf(CString(printed.u16string().c_str())));
        EXPECT_EQ(InkAt(printed, dir, 0x00C800, probes), "10\n");
        EXPECT_EQ(InkAt(printed, dir, 0xFF00FF, probes), "01\n");
    }
    // LibreOffice shows our file with the picture as the shape's fill.
    const std::filesystem::path flat = Convert(out, "fodt", dir / "lo2");
    EXPECT_NE(Slurp(flat).find("draw:fill=\"bitmap\""), std::string::npos);
    const std::filesystem::path printed = Convert(out, "pdf", dir / "lo3");
    EXPECT_EQ(InkAt(printed, dir, 0x00C800, probes), "10\n");
    EXPECT_EQ(InkAt(printed, dir, 0xFF00FF, probes), "01\n");
}

// A radial shade (the newer markup's path gradFill, VML's gradientRadial) opens as the drawing
// layer's shade from a point, its first colour there and its last at the edge, and prints as
// LibreOffice prints it; LibreOffice's fallback gives the first colour alone, so its choice is
// read for such a shape. Saved, it goes out in both forms, which LibreOffice and our import read
// back. It showed its first colour alone.
TEST_F(DocxShapes, RadialShadesComeInAndGoOut)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_fills_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path theirs = Convert(dir / "fills.fodt", "docx", dir / "lo");
    // The second shape's middle, then near its corners.
    const std::vector<std::pair<int, int>> probes = {{130, 50}, {101, 31}, {159, 31}, {101, 69}, {159, 69}};
    const std::string blue = InkAt(Convert(theirs, "pdf", dir / "lo-pdf"), dir, 0x0000FF, probes);
    if (blue.empty())
        GTEST_SKIP() << "/usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    ASSERT_EQ(blue, "10000\n");
    auto shade = [](CWDocument* d) {
        const std::vector<std::pair<long, long>> fills = FillPictures(d);
        return fills.size() == 3 ? fills[1].first : -1;
    };
    auto prints = [&](CWDocument* d) {
        const std::filesystem::path pdf = dir / "ours.pdf";
        if (!d->SavePdf(CString(pdf.u16string().c_str())))
            return std::string("no print");
        return InkAt(pdf, dir, 0x0000FF, probes) + InkAt(pdf, dir, 0xFF0000, probes);
    };
    Doc doc = Open(theirs);
    ASSERT_TRUE(doc);
    EXPECT_EQ(shade(doc.get()), 6);
    EXPECT_EQ(prints(doc.get()), "10000\n01111\n");

    const std::filesystem::path out = dir / "ours.docx", bare = dir / "ours-vml.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    EXPECT_NE(xml.find("type=\"gradientRadial\""), std::string::npos);
    EXPECT_NE(xml.find("<a:path path=\"rect\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/>"),
              std::string::npos);
    ASSERT_TRUE(Have("/usr/bin/unzip -q -o '" + out.string() + "' -d '" + (dir / "x").string() + "' && cd '" +
                     (dir / "x").string() + "' && /usr/bin/python3 -c \"import re; p = 'word/document.xml'; "
                     "s = open(p).read(); open(p, 'w').write(re.sub(r'<mc:AlternateContent[^>]*>.*?<mc:Fallback>(.*?)"
                     "</mc:Fallback></mc:AlternateContent>', r'\\1', s, flags=re.S))\" && /usr/bin/zip -q -r '" +
                     bare.string() + "' ."));
    for (const std::filesystem::path& file : {out, bare}) {
        SCOPED_TRACE(file.filename().string());
        Doc again = Open(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(shade(again.get()), 6);
        EXPECT_EQ(prints(again.get()), "10000\n01111\n");
    }
    const std::filesystem::path printed = Convert(out, "pdf", dir / "lo2");
    EXPECT_EQ(InkAt(printed, dir, 0x0000FF, probes) + InkAt(printed, dir, 0xFF0000, probes), "10000\n01111\n");
}

// A linear shade of three stops whose ends share a colour (LibreOffice's axial shades) opens with
// the middle colour at its stop, as the drawing layer's focus, and prints as LibreOffice prints
// it; saved, the focus goes out as those three stops again. The middle stop was dropped, so the
// shade ran from end to end in one colour.
TEST_F(DocxShapes, MiddleStopsOfShadesAreKept)
{
    // Red at both ends, blue half and 30 % of the way from the left (the newer markup's angle 0).
    auto shade = [](double y, const char* middle) {
        return Wps(1, y, 4, 1,
                   "<wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"3657600\" cy=\"914400\"/></a:xfrm>"
                   "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/>"
                   "</a:gs><a:gs pos=\"" + std::string(middle) + "\"><a:srgbClr val=\"0000FF\"/></a:gs><a:gs pos=\"100000\">"
                   "<a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst><a:lin ang=\"0\" scaled=\"0\"/></a:gradFill><a:ln><a:noFill/></a:ln>"
                   "</wps:spPr><wps:bodyPr/>");
    };
    Doc doc = OpenParts({Para(TextRun("Axial") + shade(4, "50000") + shade(6, "30000")), {}, {}});
    ASSERT_TRUE(doc);
    // Along each box's middle: near its left end, at its blue stop, near its right end.
    const std::vector<std::pair<int, int>> half = {{27, 114}, {76, 114}, {125, 114}};
    const std::vector<std::pair<int, int>> third = {{27, 165}, {55, 165}, {125, 165}};
    auto ink = [&](const std::filesystem::path& pdf, const std::vector<std::pair<int, int>>& probes) {
        return InkAt(pdf, dir, 0xFF0000, probes) + InkAt(pdf, dir, 0x0000FF, probes);
    };
    auto prints = [&](CWDocument* d) {
        const std::filesystem::path pdf = dir / "axial.pdf";
        if (!d->SavePdf(CString(pdf.u16string().c_str())))
            return std::string("no print");
        return ink(pdf, half) + ink(pdf, third);
    };
    const std::string ours = prints(doc.get());
    if (ours.find('1') == std::string::npos)
        GTEST_SKIP() << "/usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    EXPECT_EQ(ours, "101\n010\n" "101\n010\n");
    // LibreOffice draws three stops only as its axial shade, blue in the middle.
    if (Have("test -x /usr/bin/soffice")) {
        EXPECT_EQ(ink(Convert(dir / "t.docx", "pdf", dir / "lo"), half), "101\n010\n");
    }
    const std::filesystem::path out = dir / "axial.docx", newer = dir / "axial-wps.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    EXPECT_NE(xml.find("<a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"30000\"><a:srgbClr val=\"0000FF\"/>"
                       "</a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"FF0000\"/></a:gs>"),
              std::string::npos);
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + newer.string() + "'"));
    for (const std::filesystem::path& file : {out, newer}) {
        SCOPED_TRACE(file.filename().string());
        Doc again = Open(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(prints(again.get()), ours);
    }
    if (Have("test -x /usr/bin/soffice")) {
        EXPECT_EQ(ink(Convert(out, "pdf", dir / "lo2"), half), "101\n010\n");
    }
}

// A picture's outer shadow (LibreOffice's, on the picture's shape properties) opens as the picture
// object's shadow with its colour, offset and opacity, and goes out on the picture again, which
// LibreOffice and our import read back. It was dropped.
TEST_F(DocxShapes, PictureShadowsComeInAndGoOut)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_fills_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path theirs = Convert(dir / "fills.fodt", "docx", dir / "lo");
    auto shadow = [](CWDocument* d) {
        const std::vector<Seen> seen = Shapes(d);
        return seen.size() == 3 ? seen[2] : Seen{};
    };
    Doc doc = Open(theirs);
    ASSERT_TRUE(doc);
    const std::filesystem::path out = dir / "ours.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    EXPECT_NE(Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml").find("<a:alpha val=\"50000\"/>"),
              std::string::npos);
    Doc again = Open(out);
    ASSERT_TRUE(again);
    for (CWDocument* d : {doc.get(), again.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : "saved and opened again");
        const Seen s = shadow(d);
        EXPECT_TRUE(s.shadow);
        EXPECT_EQ(s.shadowColour, 0x800000);
        EXPECT_NEAR(s.shadowOpacity, 0x8000, 1);
        // 3 mm each way, through LibreOffice's distance and direction.
        EXPECT_NEAR(s.shadowX, 8.5, 0.1);
        EXPECT_NEAR(s.shadowY, 8.5, 0.1);
    }
    const std::string flat = Slurp(Convert(out, "fodt", dir / "lo2"));
    EXPECT_NE(flat.find("draw:shadow=\"visible\""), std::string::npos);
    EXPECT_NE(flat.find("draw:shadow-color=\"#000080\""), std::string::npos);
    EXPECT_NE(flat.find("draw:shadow-opacity=\"50%\""), std::string::npos);
}

// Pattern fills (the newer markup's pattFill, VML's fill of type pattern) open as the drawing
// layer's pattern fill: its index the preset's (a preset without one takes the pattern drawn
// alike: cross is the large grid), the foreground and background colours. They print as
// LibreOffice prints the file (the same share of foreground, the stripes the same way) and go out
// in both forms, the VML naming the preset and the pattern's picture; our import and LibreOffice
// read either back. They opened in their foreground colour (LibreOffice's fallback: unfilled).
// LibreOffice draws a pattern's set pixels as lines one device pixel wide, so the share of
// foreground is checked against the pattern's own bits, the stripes' way against LibreOffice.
TEST_F(DocxShapes, PatternFillsComeInAndGoOut)
{
    auto pattern = [](const std::string& prst, const std::string& fg, const std::string& bg) {
        return "<wps:cNvSpPr/>" +
               Geometry("rect", "<a:pattFill prst=\"" + prst + "\"><a:fgClr><a:srgbClr val=\"" + fg +
                                    "\"/></a:fgClr><a:bgClr><a:srgbClr val=\"" + bg + "\"/></a:bgClr></a:pattFill>"
                                    "<a:ln><a:noFill/></a:ln>") +
               "<wps:bodyPr/>";
    };
    const std::string body = Para(TextRun("Patterns") + Wps(1, 1, 1.5, 1, pattern("dkVert", "FF0000", "FFFF00")) +
                                  Wps(3, 1, 1.5, 1, pattern("ltHorz", "0000FF", "FFFFFF")) +
                                  Wps(5, 1, 1.5, 1, pattern("cross", "008000", "FFFFFF")) +
                                  Wps(1, 3, 1.5, 1, pattern("pct50", "000000", "FFFFFF")));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<std::pair<long, long>> expected = {{1, 35}, {1, 1}, {1, 11}, {1, 15}};
    EXPECT_EQ(FillPictures(doc.get()), expected);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].fillColour, 0x0000FF); // red, 0xBBGGRR
    // The boxes in points from the page's top left, each with its colours, and the share of set
    // bits in its pattern (dkVert 4 of 8 columns, ltHorz 2 of 8 rows, the large grid 15 of 64).
    const std::vector<std::string> boxes = {"72,72,108,72,ff0000,ffff00", "216,72,108,72,0000ff,ffffff",
                                            "360,72,108,72,008000,ffffff", "72,216,108,72,000000,ffffff"};
    const int bits[] = {50, 25, 23, 50};
    std::string list;
    for (const std::string& b : boxes)
        list += " " + b;
    auto look = [&](const std::filesystem::path& pdf) {
        return Output("/usr/bin/python3 '" + Script("pattern_look.py") + "' '" + pdf.string() + "'" + list + " 2>&1");
    };
    // Per box: our share of foreground (none when LibreOffice prints it: its lines), both colours
    // shown, and the stripes running the way LibreOffice's run: alike down (vertical), across
    // (horizontal), or neither.
    auto agree = [&](const std::string& printed, const std::string& theirs, bool ours) {
        std::istringstream a(printed), b(theirs);
        for (size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE(boxes[i]);
            int fa = -1, da = -1, xa = -1, fb = -1, db = -1, xb = -1;
            a >> fa >> da >> xa;
            b >> fb >> db >> xb;
            ASSERT_GE(fb, 0) << theirs;
            ASSERT_GE(fa, 0) << printed;
            if (ours) {
                EXPECT_NEAR(fa, bits[i], 8) << printed;
            }
            EXPECT_GT(fa, 0) << printed;
            EXPECT_LT(fa, 100) << printed;
            auto way = [](int down, int across) { return down - across > 4 ? 'v' : across - down > 4 ? 'h' : 'x'; };
            EXPECT_EQ(way(da, xa), way(db, xb)) << printed << "\n" << theirs;
        }
    };
    if (!Have("test -x /usr/bin/soffice && test -x /usr/bin/pdftoppm && /usr/bin/python3 -c 'import PIL' 2>/dev/null"))
        GTEST_SKIP() << "/usr/bin/soffice, /usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    const std::string theirs = look(Convert(dir / "t.docx", "pdf", dir / "lo"));
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    agree(look(pdf), theirs, true);

    const std::filesystem::path out = dir / "ours.docx", bare = dir / "ours-vml.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    EXPECT_NE(xml.find("<a:pattFill prst=\"dkVert\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr><a:bgClr>"
                       "<a:srgbClr val=\"FFFF00\"/></a:bgClr></a:pattFill>"),
              std::string::npos);
    EXPECT_NE(xml.find("prst=\"lgGrid\""), std::string::npos); // the cross as the pattern it prints
    EXPECT_NE(xml.find("type=\"pattern\""), std::string::npos);
    EXPECT_NE(xml.find("o:title=\"dkVert\""), std::string::npos);
    ASSERT_TRUE(Have("/usr/bin/unzip -q -o '" + out.string() + "' -d '" + (dir / "x").string() + "' && cd '" +
                     (dir / "x").string() + "' && /usr/bin/python3 -c \"import re; p = 'word/document.xml'; "
                     "s = open(p).read(); open(p, 'w').write(re.sub(r'<mc:AlternateContent[^>]*>.*?<mc:Fallback>(.*?)"
                     "</mc:Fallback></mc:AlternateContent>', r'\\1', s, flags=re.S))\" && /usr/bin/zip -q -r '" +
                     bare.string() + "' ."));
    // Reopened from either form, and printed by LibreOffice from either, the patterns are the same.
    const std::vector<std::pair<long, long>> saved = {{1, 35}, {1, 1}, {1, 11}, {1, 15}};
    for (const std::filesystem::path& file : {out, bare}) {
        SCOPED_TRACE(file.filename().string());
        Doc again = Open(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(FillPictures(again.get()), saved);
        const std::filesystem::path printed = dir / "again.pdf";
        ASSERT_TRUE(again->SavePdf(CString(printed.u16string().c_str())));
        agree(look(printed), theirs, true);
        agree(look(Convert(file, "pdf", dir / "lo2")), theirs, false);
    }
    // A VML pattern that names no preset (Word names its patterns in words) takes its picture, into
    // the image pool, as the pattern; it prints the same.
    const std::filesystem::path nameless = dir / "nameless.docx";
    ASSERT_TRUE(Have("cd '" + (dir / "x").string() + "' && /usr/bin/python3 -c \"import re; p = 'word/document.xml'; "
                     "s = open(p).read(); open(p, 'w').write(re.sub(r' o:title=\\\"[^\\\"]*\\\"', '', s))\" && "
                     "/usr/bin/zip -q -r '" + nameless.string() + "' ."));
    Doc named = Open(nameless);
    ASSERT_TRUE(named);
    const std::vector<std::pair<long, long>> fills = FillPictures(named.get());
    ASSERT_EQ(fills.size(), 4u);
    for (const auto& [type, picture] : fills) {
        EXPECT_EQ(type, 1);
        EXPECT_GE(picture, 48); // a picture of the pool, not a pattern index
    }
    const std::filesystem::path printed = dir / "nameless.pdf";
    ASSERT_TRUE(named->SavePdf(CString(printed.u16string().c_str())));
    agree(look(printed), theirs, true);
    // Saved, such a pattern is its picture tiled in the newer markup, drawn there in its two
    // colours, and LibreOffice prints it so.
    const std::filesystem::path pictured = dir / "pictured.docx";
    DocxExporter again(named.get(), pictured.u16string());
    ASSERT_TRUE(again.Export()) << again.Error();
    EXPECT_EQ(DocumentSchemaFailures(pictured, dir), "");
    EXPECT_NE(Output("/usr/bin/unzip -p '" + pictured.string() + "' word/document.xml").find("<a:tile "), std::string::npos);
    agree(look(Convert(pictured, "pdf", dir / "lo3")), theirs, false);
}

// LibreOffice saves hatches as pattern fills in its choice (its fallback has no fill), so such a
// block is read from its choice: the vertical hatch is the preset vert, printed as the light
// vertical lines; the crossed one the large grid, the diagonal one wide upward diagonals. Their
// stripes run as in LibreOffice's print.
TEST_F(DocxShapes, LibreOfficeHatchesOpenAsPatterns)
{
    if (!Have("test -x /usr/bin/soffice && test -x /usr/bin/pdftoppm && /usr/bin/python3 -c 'import PIL' 2>/dev/null"))
        GTEST_SKIP() << "/usr/bin/soffice, /usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_hatches_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path theirs = Convert(dir / "hatches.fodt", "docx", dir / "lo");
    Doc doc = Open(theirs);
    ASSERT_TRUE(doc);
    const std::vector<std::pair<long, long>> expected = {{1, 3}, {1, 15}, {1, 42}};
    EXPECT_EQ(FillPictures(doc.get()), expected);
    const std::string boxes = " 28.35,85.04,141.7,113.4,ff0000,ffff00 198.4,85.04,141.7,113.4,0000ff,ffff00"
                              " 368.5,85.04,141.7,113.4,008000,ffff00";
    auto ways = [&](const std::filesystem::path& pdf) {
        std::istringstream in(Output("/usr/bin/python3 '" + Script("pattern_look.py") + "' '" + pdf.string() + "'" + boxes));
        std::string out;
        int share = 0, down = 0, across = 0;
        while (in >> share >> down >> across)
            out += share > 0 && share < 100 ? (down - across > 4 ? 'v' : across - down > 4 ? 'h' : 'x') : '-';
        return out;
    };
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    EXPECT_EQ(ways(Convert(theirs, "pdf", dir / "lo-pdf")), "vxx");
    EXPECT_EQ(ways(pdf), "vxx");
}

// A shadow's scale and skew (the newer markup's sx, sy, kx, ky; VML's shadow matrix) reach the
// drawing layer's attributes 521 to 524 (sx, the cosine of ky, the cosine of kx, sy) and go out in
// both forms; the reopened file, from either form, gives them again. The skew's sign is not kept
// (its cosine is). They were dropped.
TEST_F(DocxShapes, ShadowScaleAndSkewComeInAndGoOut)
{
    auto shadowed = [](const std::string& attributes) {
        return "<wps:cNvSpPr/>" +
               Geometry("rect", "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:effectLst><a:outerShdw "
                                "dist=\"38100\" dir=\"2700000\"" + attributes +
                                "><a:srgbClr val=\"000080\"/></a:outerShdw></a:effectLst>") +
               "<wps:bodyPr/>";
    };
    const double c30 = std::cos(30 * 3.14159265358979 / 180), c50 = std::cos(50 * 3.14159265358979 / 180);
    const struct {
        std::string shadow; // a wps shadow's attributes, or a VML rectangle's v:shadow matrix
        bool vml;
        std::array<double, 4> scale; // 521 to 524; -9 where not given
    } cases[] = {
        {" sx=\"90000\" sy=\"50000\"", false, {0.9, -9, -9, 0.5}},
        {" kx=\"1800000\" ky=\"-3000000\"", false, {-9, c50, c30, -9}},
        {" sx=\"150%\"", false, {1.5, -9, -9, -9}},
        {"", false, {-9, -9, -9, -9}},
        {"58982f,,,-0.5", true, {0.9, -9, -9, -0.5}},
    };
    std::string runs;
    for (size_t i = 0; i < std::size(cases); ++i)
        runs += cases[i].vml ? "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"#00ff00\" style=\"" + kPage +
                                   "margin-left:" + std::to_string(36 + 100 * i) +
                                   "pt;margin-top:72pt;width:50pt;height:30pt\"><v:shadow on=\"t\" matrix=\"" +
                                   cases[i].shadow + "\"/></v:rect></w:pict></w:r>"
                             : Wps(0.5 + 1.4 * double(i), 1, 0.7, 0.4, shadowed(cases[i].shadow));
    Doc doc = OpenParts({Para(TextRun("Shadows") + runs), {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path out = dir / "scaled.docx", bare = dir / "scaled-wps.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    EXPECT_NE(xml.find("sx=\"90000\" sy=\"50000\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("kx=\"1800000\" ky=\"3000000\""), std::string::npos);
    EXPECT_NE(xml.find("matrix=\"0.9,,,0.5\""), std::string::npos);
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + bare.string() + "'"));
    Doc again = Open(out), newer = Open(bare);
    ASSERT_TRUE(again);
    ASSERT_TRUE(newer);
    // LibreOffice reads them from the newer markup and writes them back there.
    if (Have("test -x /usr/bin/soffice")) {
        const std::string theirs = Output("/usr/bin/unzip -p '" + Convert(out, "docx", dir / "lo").string() +
                                          "' word/document.xml");
        EXPECT_NE(theirs.find("sx=\"90000\" sy=\"50000\""), std::string::npos);
        EXPECT_NE(theirs.find("kx=\"1800000\" ky=\"3000000\""), std::string::npos);
        EXPECT_NE(theirs.find("sx=\"150000\""), std::string::npos);
    }
    for (CWDocument* d : {doc.get(), again.get(), newer.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : d == again.get() ? "saved and opened again" : "newer markup alone");
        std::vector<std::pair<double, std::array<double, 4>>> seen;
        const ctx::c_ctx c = d->context;
        for (auto& [key, group] : d->pageGroups)
            for (auto& o : group->Objects()) {
                TPtr<I_the_object> object = query<I_the_object>(o);
                TPtr<I_shape> shape = object ? object->get_shape(c) : TPtr<I_shape>();
                smart_pointer<I_attributes_wrapper> a = shape ? shape->get_attributes() : nullptr;
                std::array<double, 4> scale{};
                for (int k = 0; k < 4; ++k) {
                    const attribute_found f = a ? a->find(521 + k, false) : attribute_found{};
                    const std::uint32_t bits = std::uint32_t(f.value);
                    float v = 0;
                    std::memcpy(&v, &bits, sizeof v);
                    scale[size_t(k)] = f.missing ? -9 : v;
                }
                TPtr<I_anchor> placed = query<I_anchor>(o);
                seen.push_back({placed ? placed->get_rect(c).x0 : 0, scale});
            }
        std::sort(seen.begin(), seen.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        ASSERT_EQ(seen.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i)
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(seen[i].second[k], cases[i].scale[k], 1e-4) << cases[i].shadow << " side " << k;
    }
}

// A shadow's scale and skew print: the shape's outline scaled and sheared about its top left
// corner, then moved by the offset. LibreOffice prints the scale so (whatever the alignment) and
// prints no skew; a skew keeps no sign. They were kept and saved but not printed.
TEST_F(DocxShapes, ShadowScaleAndSkewPrint)
{
    if (!Have("test -x /usr/bin/pdftoppm"))
        GTEST_SKIP() << "/usr/bin/pdftoppm is missing";
    // One-inch red squares, their blue shadows 1.25 inch straight down (72 px an inch).
    auto shadowed = [](const std::string& attributes) {
        return "<wps:cNvSpPr/>" +
               Geometry("rect", "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln><a:noFill/></a:ln>"
                                "<a:effectLst><a:outerShdw dist=\"1143000\" dir=\"5400000\" rotWithShape=\"0\"" +
                                    attributes + "><a:srgbClr val=\"0000FF\"/></a:outerShdw></a:effectLst>") +
               "<wps:bodyPr/>";
    };
    const struct {
        const char* name;
        double x; // inches from the page's left edge
        std::string run;
        std::array<int, 4> shadow; // pixels at 72 dpi from the shape's top left corner
        bool peer;                 // LibreOffice prints the same
    } cases[] = {
        {"half", 0.25, Wps(0.25, 1, 1, 1, shadowed(" sx=\"50000\" sy=\"50000\" algn=\"tl\"")), {0, 90, 36, 126}, true},
        {"wider, lower", 2.25, Wps(2.25, 1, 1, 1, shadowed(" sx=\"150000\" sy=\"75000\"")), {0, 90, 108, 144}, true},
        {"VML's matrix", 4.25,
         "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"#ff0000\" stroked=\"f\" style=\"" + kPage +
             "margin-left:306pt;margin-top:72pt;width:72pt;height:72pt\"><v:shadow on=\"t\" color=\"#0000ff\" "
             "offset=\"0,90pt\" matrix=\"32768f,,,0.5\"/></v:rect></w:pict></w:r>",
         {0, 90, 36, 126}, false},
        // 45 degrees: the bottom edge moves right by the height.
        {"skewed", 6, Wps(6, 1, 1, 1, shadowed(" kx=\"2700000\"")), {0, 90, 144, 162}, false},
    };
    std::string runs;
    for (const auto& c : cases)
        runs += c.run;
    Doc doc = OpenParts({Para(TextRun("Shadows") + runs), {}, {}});
    ASSERT_TRUE(doc);
    auto blue = [](int r, int g, int b) { return r < 100 && g < 100 && b > 150; };
    auto check = [&](const std::filesystem::path& pdf, bool peer) {
        const PagePixels page = RenderFirstPage(pdf, 72, dir);
        ASSERT_GT(page.width, 0);
        for (const auto& c : cases) {
            if (peer && !c.peer)
                continue;
            const int x = int(std::lround(c.x * 72));
            // Each case's columns end before the next case's shape.
            const std::array<int, 4> box = page.Box(blue, x - 10, &c == &cases[std::size(cases) - 1] ? x + 160 : x + 120);
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(box[k], (k % 2 ? 72 : x) + c.shadow[k], 2) << c.name << (peer ? " (LibreOffice)" : "")
                                                                        << " side " << k;
        }
    };
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    check(pdf, false);
    // Saved and opened again, they print alike.
    const std::filesystem::path out = dir / "saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    const std::filesystem::path pdf2 = dir / "again.pdf";
    ASSERT_TRUE(again->SavePdf(CString(pdf2.u16string().c_str())));
    check(pdf2, false);
    if (Have("test -x /usr/bin/soffice"))
        check(Convert(dir / "t.docx", "pdf", dir / "lo"), true);
}

// A shape without a shadow of its own takes the outer shadow of the theme's effect style its
// effectRef names (index 0 none, past the list the last style), phClr standing for the
// reference's colour; an own effect list without a shadow keeps the style's, as LibreOffice shows
// it. Such shadows were dropped.
TEST_F(DocxShapes, ThemeShadowsComeThroughEffectReferences)
{
    const std::string theme =
        "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
        "<a:themeElements><a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/>"
        "</a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr "
        "val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/>"
        "</a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5>"
        "<a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink>"
        "<a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Arial\"/>"
        "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
        "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"m\"><a:fillStyleLst><a:solidFill><a:schemeClr "
        "val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr "
        "val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln/><a:ln/><a:ln/></a:lnStyleLst><a:effectStyleLst>"
        "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst><a:outerShdw dist=\"25400\" dir=\"5400000\">"
        "<a:schemeClr val=\"accent2\"/></a:outerShdw></a:effectLst></a:effectStyle><a:effectStyle><a:effectLst><a:outerShdw "
        "blurRad=\"40000\" dist=\"38100\" dir=\"2700000\" sx=\"90000\" sy=\"90000\"><a:schemeClr val=\"phClr\"><a:alpha "
        "val=\"50000\"/></a:schemeClr></a:outerShdw></a:effectLst></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>"
        "<a:noFill/><a:noFill/><a:noFill/></a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
    auto styled = [](int idx, const std::string& own = "") {
        return "<wps:cNvSpPr/>" + Geometry("rect", "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>" + own) +
               "<wps:style><a:lnRef idx=\"0\"><a:srgbClr val=\"000000\"/></a:lnRef><a:fillRef idx=\"0\"><a:srgbClr "
               "val=\"000000\"/></a:fillRef><a:effectRef idx=\"" + std::to_string(idx) + "\"><a:srgbClr val=\"FF0000\"/>"
               "</a:effectRef><a:fontRef idx=\"minor\"/></wps:style><wps:bodyPr/>";
    };
    const struct {
        std::string shape;
        bool on;
        long colour = -1; // 0xBBGGRR
        float x = 0, y = 0;
        long opacity = -1;
    } cases[] = {
        {styled(3), true, 0x0000FF, 2.1213f, 2.1213f, 0x8000},   // phClr: the reference's red, half opaque
        {styled(2), true, 0x4D50C0, 0, 2, -1},                   // the theme's accent2, 2 pt down
        {styled(9), true, 0x0000FF, 2.1213f, 2.1213f, 0x8000},   // past the list: the last style
        {styled(1), false},                                      // a style without a shadow
        {styled(0), false},                                      // index 0: none
        {styled(3, "<a:effectLst/>"), true, 0x0000FF, 2.1213f, 2.1213f, 0x8000}, // an own list without one
    };
    std::string runs;
    for (size_t i = 0; i < std::size(cases); ++i)
        runs += Wps(0.5 + 1.2 * double(i), 1, 0.7, 0.4, cases[i].shape);
    Doc doc = OpenParts(PackageParts{Para(TextRun("Theme shadows") + runs), {{"theme", theme}}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> seen = Shapes(doc.get());
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].shadow, cases[i].on);
        if (!cases[i].on)
            continue;
        EXPECT_EQ(seen[i].shadowColour, cases[i].colour);
        EXPECT_NEAR(seen[i].shadowX, cases[i].x, 0.01);
        EXPECT_NEAR(seen[i].shadowY, cases[i].y, 0.01);
        EXPECT_NEAR(seen[i].shadowOpacity, cases[i].opacity, cases[i].opacity < 0 ? 0 : 1);
    }
    // The style's scale comes along.
    const ctx::c_ctx c = doc->context;
    bool scaled = false;
    for (auto& [key, group] : doc->pageGroups)
        for (auto& o : group->Objects()) {
            TPtr<I_the_object> object = query<I_the_object>(o);
            TPtr<I_shape> shape = object ? object->get_shape(c) : TPtr<I_shape>();
            smart_pointer<I_attributes_wrapper> a = shape ? shape->get_attributes() : nullptr;
            const attribute_found f = a ? a->find(521, false) : attribute_found{};
            const std::uint32_t bits = std::uint32_t(f.value);
            float v = 0;
            std::memcpy(&v, &bits, sizeof v);
            scaled = scaled || (!f.missing && std::fabs(v - 0.9f) < 1e-4);
        }
    EXPECT_TRUE(scaled);
    // LibreOffice shadows the same shapes (each shape's style, in the text's order).
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path flat = Convert(dir / "t.docx", "fodt", dir / "lo");
        EXPECT_EQ(Output("/usr/bin/python3 -c \"import re, sys; s = open(sys.argv[1]).read(); "
                         "v = {m.group(1): 'draw:shadow=\\\"visible\\\"' in m.group(2) for m in "
                         "re.finditer(r'<style:style style:name=\\\"(gr[0-9]+)\\\"[^>]*>(.*?)</style:style>', s, re.S)}; "
                         "print(''.join('1' if v.get(g) else '0' for g in "
                         "re.findall(r'<draw:custom-shape[^>]*draw:style-name=\\\"(gr[0-9]+)\\\"', s)))\" '" +
                         flat.string() + "'"),
                  "111001\n");
    }
    // Saved, the shadows are the shapes' own and come back as such.
    const std::filesystem::path out = dir / "themed.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    const std::vector<Seen> back = Shapes(again.get());
    ASSERT_EQ(back.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].shadow, cases[i].on);
        if (cases[i].on) {
            EXPECT_EQ(back[i].shadowColour, cases[i].colour);
        }
    }
}

// Shadow colours take every change their colour element carries (luminance, saturation, hue,
// shade, tint, alpha), through the reader-writer's colour code: a theme style's colour, phClr
// standing for the effect reference's colour with its own changes, and a shape's own. Only the
// alpha was taken before. LibreOffice gives the same colours where it works as that code does: it
// shades and tints in linear light (the code on the stored values) and prints an effect style's
// phClr white.
TEST_F(DocxShapes, ShadowColoursTakeAllTheirChanges)
{
    const std::string effects[] = {
        "<a:schemeClr val=\"phClr\"><a:lumMod val=\"50000\"/></a:schemeClr>",
        "<a:schemeClr val=\"accent1\"><a:satMod val=\"50000\"/></a:schemeClr>",
        "<a:srgbClr val=\"4F81BD\"><a:shade val=\"50000\"/></a:srgbClr>",
        "<a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/><a:alpha val=\"60000\"/></a:schemeClr>",
    };
    std::string list;
    for (const std::string& e : effects)
        list += "<a:effectStyle><a:effectLst><a:outerShdw dist=\"25400\" dir=\"5400000\">" + e +
                "</a:outerShdw></a:effectLst></a:effectStyle>";
    const std::string theme =
        "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
        "<a:themeElements><a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/>"
        "</a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr "
        "val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/>"
        "</a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5>"
        "<a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink>"
        "<a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Arial\"/>"
        "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
        "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"m\"><a:fillStyleLst><a:solidFill><a:schemeClr "
        "val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr "
        "val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln/><a:ln/><a:ln/></a:lnStyleLst><a:effectStyleLst>" +
        list + "</a:effectStyleLst><a:bgFillStyleLst><a:noFill/><a:noFill/><a:noFill/></a:bgFillStyleLst></a:fmtScheme>"
        "</a:themeElements></a:theme>";
    auto styled = [](int idx, const std::string& reference, const std::string& own = "") {
        return "<wps:cNvSpPr/>" + Geometry("rect", "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>" + own) +
               "<wps:style><a:lnRef idx=\"0\"><a:srgbClr val=\"000000\"/></a:lnRef><a:fillRef idx=\"0\"><a:srgbClr "
               "val=\"000000\"/></a:fillRef><a:effectRef idx=\"" + std::to_string(idx) + "\">" + reference +
               "</a:effectRef><a:fontRef idx=\"minor\"/></wps:style><wps:bodyPr/>";
    };
    auto own = [](const std::string& colour) {
        return "<a:effectLst><a:outerShdw dist=\"25400\" dir=\"5400000\">" + colour + "</a:outerShdw></a:effectLst>";
    };
    const std::string red = "<a:srgbClr val=\"FF0000\"/>";
    const struct {
        const char* name;
        std::string shape;
        long colour;  // 0xBBGGRR
        long opacity; // 16.16; -1 opaque
        bool peer;    // LibreOffice gives the same colour
    } cases[] = {
        {"phClr at half luminance", styled(1, red), 0x000080, -1, false},
        {"a scheme colour at half saturation", styled(2, red), 0xA2846B, -1, true},
        {"shaded (in linear light)", styled(3, red), 0x8B5F3A, -1, true},
        {"phClr of a darkened reference, tinted (in linear light), 60 % opaque",
         styled(4, "<a:srgbClr val=\"0000FF\"><a:lumMod val=\"75000\"/></a:srgbClr>"), 0xE2BCBC, 0x999A, false},
        {"an own preset colour lightened", styled(0, red, own("<a:prstClr val=\"black\"><a:lumOff val=\"50000\"/></a:prstClr>")),
         0x808080, -1, true},
        {"an own scheme colour turned", styled(0, red, own("<a:schemeClr val=\"accent2\"><a:hueOff val=\"5400000\"/></a:schemeClr>")),
         0x4DC084, -1, true},
    };
    std::string runs;
    for (size_t i = 0; i < std::size(cases); ++i)
        runs += Wps(0.5 + 1.2 * double(i), 1, 0.7, 0.4, cases[i].shape);
    Doc doc = OpenParts(PackageParts{Para(TextRun("Theme shadows") + runs), {{"theme", theme}}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path out = dir / "coloured.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    for (CWDocument* d : {doc.get(), again.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : "saved and opened again");
        const std::vector<Seen> seen = Shapes(d);
        ASSERT_EQ(seen.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_TRUE(seen[i].shadow) << cases[i].name;
            // To a unit a channel: the code works in single precision.
            for (int shift : {0, 8, 16})
                EXPECT_NEAR((seen[i].shadowColour >> shift) & 0xFF, (cases[i].colour >> shift) & 0xFF, 1) << cases[i].name;
            EXPECT_NEAR(seen[i].shadowOpacity, cases[i].opacity, cases[i].opacity < 0 ? 0 : 2) << cases[i].name;
        }
    }
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path flat = Convert(dir / "t.docx", "fodt", dir / "lo");
        const std::string theirs =
            Output("/usr/bin/python3 -c \"import re, sys; s = open(sys.argv[1]).read(); "
                   "v = {m.group(1): re.search(r'draw:shadow-color=\\\"#([0-9a-f]{6})\\\"', m.group(2)) for m in "
                   "re.finditer(r'<style:style style:name=\\\"(gr[0-9]+)\\\"[^>]*>(.*?)</style:style>', s, re.S)}; "
                   "print(' '.join(v[g].group(1) if v.get(g) else '-' for g in "
                   "re.findall(r'<draw:custom-shape[^>]*draw:style-name=\\\"(gr[0-9]+)\\\"', s)))\" '" +
                   flat.string() + "'");
        std::istringstream in(theirs);
        for (const auto& c : cases) {
            std::string hex;
            in >> hex;
            if (!c.peer)
                continue;
            ASSERT_EQ(hex.size(), 6u) << c.name << ": " << theirs;
            const long rgb = std::stol(hex, nullptr, 16);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR((c.colour >> shift) & 0xFF, (rgb >> (16 - shift)) & 0xFF, 3) << c.name << " (LibreOffice)";
        }
    }
}

// A rectangle's 6 pt outline prints 6 pt wide, as LibreOffice prints it (50 pixels at 600 dpi):
// the printed drawing took the layer's 254/72 units a point for the printer's pixels a point,
// and so drew lines, dashes, arrowheads, shadow offsets and pattern tiles at 0.42 of their size.
TEST_F(DocxShapes, LineWidthsPrintInPointsAsLibreOfficePrintsThem)
{
    if (!Have("test -x /usr/bin/pdftoppm"))
        GTEST_SKIP() << "/usr/bin/pdftoppm is missing";
    const std::string shape = "<wps:cNvSpPr/>" +
                              Geometry("rect", "<a:noFill/><a:ln w=\"76200\"><a:solidFill><a:srgbClr val=\"000000\"/>"
                                               "</a:solidFill></a:ln>") +
                              "<wps:bodyPr/>";
    Doc doc = OpenParts({Para(TextRun("Outline") + Wps(1, 3, 2, 1, shape)), {}, {}});
    ASSERT_TRUE(doc);
    // The dark runs down the pixel column through the middle of the top and bottom sides.
    auto runs = [&](const std::filesystem::path& pdf) {
        const std::filesystem::path column = dir / "column";
        std::vector<int> widths;
        if (!Have("/usr/bin/pdftoppm -r 600 -gray -f 1 -l 1 -singlefile -x 1200 -y 0 -W 1 -H 6600 '" + pdf.string() +
                  "' '" + column.string() + "'"))
            return widths;
        std::ifstream in(column.string() + ".pgm", std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        in.get();
        std::vector<char> pixels(size_t(w > 0 && h > 0 ? w * h : 0));
        in.read(pixels.data(), std::streamsize(pixels.size()));
        for (int y = 0, start = -1; y <= h; ++y) {
            const bool dark = y < h && static_cast<unsigned char>(pixels[size_t(y) * size_t(w)]) < 128;
            if (dark && start < 0)
                start = y;
            if (!dark && start >= 0) {
                widths.push_back(y - start);
                start = -1;
            }
        }
        return widths;
    };
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::vector<int> ours = runs(pdf);
    ASSERT_EQ(ours.size(), 2u);
    for (int width : ours)
        EXPECT_NEAR(width, 50, 1);
    if (Have("test -x /usr/bin/soffice")) {
        const std::vector<int> theirs = runs(Convert(dir / "t.docx", "pdf", dir / "lo"));
        ASSERT_EQ(theirs.size(), 2u);
        for (size_t i = 0; i < theirs.size(); ++i)
            EXPECT_NEAR(ours[i], theirs[i], 2) << "LibreOffice's side " << i;
    }
}
