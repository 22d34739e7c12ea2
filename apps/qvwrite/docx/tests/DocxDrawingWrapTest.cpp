// Floating pictures of .docx files and the text around them: their wrap, distances, shadows' room
// and stacking as the page lays them out, prints them and saves them back.
#include "apps/qvwrite/docx/tests/DocxDrawingsTestSupport.h"

using namespace docxdrawingstest;

// Floating pictures placed down from their paragraphs lay out only the text that came since the
// one before: the text measured grows with the document, not with the document times its
// pictures. Every floating drawing laid the whole text out again to find a chart's place, charts
// or not (800 pictures took 100 s to import).
TEST_F(DocxDrawings, FloatingPicturesLayTheTextOutOnlyOnce)
{
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
    const std::string picture =
        "<w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
        "simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
        "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset>"
        "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
        "<wp:extent cx=\"914400\" cy=\"457200\"/><wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"1\" name=\"P\"/>"
        "<a:graphic xmlns:a=\"" + a + "\"><a:graphicData uri=\"" + p + "\"><pic:pic xmlns:pic=\"" + p + "\"><pic:nvPicPr>"
        "<pic:cNvPr id=\"1\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"RID\"/>"
        "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext "
        "cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic></a:graphicData>"
        "</a:graphic></wp:anchor></w:drawing></w:r>";
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "words ";
    auto measured = [&](int pictures) {
        std::string body = "</w:p>";
        for (int i = 0; i < pictures; ++i)
            body += "<w:p><w:r><w:t>" + words + "</w:t></w:r>" + picture + "</w:p><w:p><w:r><w:t>" + words +
                    "</w:t></w:r></w:p>";
        body += "<w:p>";
        const std::filesystem::path file = OnePicturePackage(dir / "pictures.docx", png, body);
        const long long before = CTextBody::LayoutUnitsForTesting();
        int result = 0;
        Doc doc = Open(file, &result);
        EXPECT_EQ(result, DocxImporter::Imported);
        EXPECT_EQ(Objects(doc.get()).size(), size_t(pictures));
        return CTextBody::LayoutUnitsForTesting() - before;
    };
    const long long few = measured(10), many = measured(40);
    ASSERT_GT(few, 0);
    // Four times the text and pictures: four times the measuring, give or take.
    EXPECT_LT(many, 6 * few) << few << " for 10 pictures";
}

// A picture in a text box's line prints inside the box, in a print's one pass over the page: it
// takes its place from the rectangles the box's objects are drawn with, which were known only
// after the box's lines had drawn (the picture stayed where it was made, outside the box, and
// printed nowhere; a screen's second paint showed it).
TEST_F(DocxDrawings, PicturesInTextBoxLinesPrintInsideTheBox)
{
    if (!Have("test -x /usr/bin/pdftoppm"))
        GTEST_SKIP() << "/usr/bin/pdftoppm is missing";
    const std::string v = "urn:schemas-microsoft-com:vml";
    const std::string inner = "<w:p><w:r><w:pict><v:shape xmlns:v=\"" + v +
                              "\" style=\"width:72pt;height:48pt\"><v:imagedata r:id=\"RID\"/></v:shape></w:pict></w:r></w:p>";
    const struct {
        const char* name;
        std::string body;
        int left, top; // the box's inner corner, in points (72 dpi pixels)
    } cases[] = {
        {"VML text box",
         "<w:r><w:pict><v:shape xmlns:v=\"" + v + "\" style=\"position:absolute;margin-left:144pt;margin-top:144pt;"
         "width:216pt;height:144pt;mso-position-horizontal-relative:page;mso-position-vertical-relative:page\" "
         "stroked=\"f\"><v:textbox inset=\"0,0,0,0\"><w:txbxContent>" + inner +
         "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>",
         144, 144},
        {"VML text box in the line",
         "<w:r><w:pict><v:shape xmlns:v=\"" + v + "\" style=\"width:216pt;height:144pt\" stroked=\"f\">"
         "<v:textbox inset=\"0,0,0,0\"><w:txbxContent>" + inner + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>",
         -1, -1},
    };
    auto red = [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = Open(OnePicturePackage(dir / "boxed.docx", png, c.body));
        ASSERT_TRUE(doc);
        const std::filesystem::path pdf = dir / "boxed.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const PagePixels page = RenderFirstPage(pdf, 72, dir);
        ASSERT_GT(page.width, 0);
        const std::array<int, 4> box = page.Box(red);
        // The picture's 72 x 48 points, whole.
        EXPECT_NEAR(box[2] - box[0], 72, 2);
        EXPECT_NEAR(box[3] - box[1], 48, 2);
        if (c.left >= 0) {
            EXPECT_NEAR(box[0], c.left, 3);
            EXPECT_NEAR(box[1], c.top, 3);
        }
    }
}

// A picture's shadow prints as the drawing layer prints a shape's, beneath the picture at its
// offset: the picture's own shape (its opaque pixels) in the shadow's colour, where LibreOffice
// prints it. The program draws a picture frame unfilled, so its shadow, kept and saved, printed
// nothing. Under an opaque picture it is the picture's box; under a picture with transparent
// parts it follows the picture.
TEST_F(DocxDrawings, PictureShadowsPrintWhereLibreOfficePrintsThem)
{
    if (!Have("test -x /usr/bin/pdftoppm"))
        GTEST_SKIP() << "/usr/bin/pdftoppm is missing";
    const ProgramDrawingKinds kinds;
    // An opaque picture and one whose corners are clear (an ellipse on a transparent ground).
    const std::filesystem::path oval = dir / "oval.png";
    ASSERT_TRUE(Have(("/usr/bin/convert -size 120x80 xc:none -fill '#c03020' -draw 'ellipse 60,40 59,39 0,360' PNG32:'" +
                      oval.string() + "'").c_str()));
    // 9 pt at 45 degrees: 6.36 pt right and down, 12.7 px at 144 dpi.
    const std::string effects = "<a:effectLst><a:outerShdw dist=\"114300\" dir=\"2700000\" algn=\"tl\" "
                                "rotWithShape=\"0\"><a:srgbClr val=\"0000FF\"/></a:outerShdw></a:effectLst>";
    auto picture = [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; };
    auto shadow = [](int r, int g, int b) { return r < 100 && g < 100 && b > 150; };
    auto measure = [&](const std::filesystem::path& pdf) {
        const PagePixels page = RenderFirstPage(pdf, 144, dir);
        return std::make_tuple(page.Box(picture), page.Box(shadow), page.Count(shadow));
    };
    const struct {
        const char* name;
        std::filesystem::path png;
        double area; // the shadow's pixels that show
    } cases[] = {
        // The strips right of (132 px) and below (288 px) the picture, 13 px wide; an outline
        // alone would be a fifth of that.
        {"opaque", png, 13.0 * 132 + 288.0 * 13},
        // The crescent the ellipse leaves of its moved copy: about the offset times its
        // outline's extent across that direction.
        {"clear corners", oval, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file =
            OnePicturePackage(dir / (std::string(c.name) + ".docx"), c.png, FloatingPicture(effects));
        Doc doc = Open(file);
        ASSERT_TRUE(doc);
        const std::filesystem::path pdf = dir / "ours.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const auto [ours, oursShadow, oursArea] = measure(pdf);
        EXPECT_NEAR(ours[0], 144, 2);
        EXPECT_NEAR(ours[1], 144, 2);
        EXPECT_NEAR(ours[2], 432, 2);
        EXPECT_NEAR(ours[3], 288, 2);
        // The shadow shows right of and below the picture, which covers the rest of it. Where the
        // crescent of an ellipse's shadow starts depends on the edges' shading: only its right
        // and bottom ends are compared.
        const int first = c.area > 0 ? 0 : 2;
        for (int i = first; i < 4; ++i)
            EXPECT_NEAR(oursShadow[i], ours[i] + 13, 2) << "side " << i;
        if (c.area > 0) {
            EXPECT_NEAR(double(oursArea), c.area, 500);
        }
        if (Have("test -x /usr/bin/soffice")) {
            ASSERT_TRUE(Have(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
                              (dir / "lo-profile").string() + " --headless --convert-to pdf --outdir '" +
                              (dir / "lo").string() + "' '" + file.string() + "' >/dev/null 2>&1").c_str()));
            const auto [theirs, theirShadow, theirArea] = measure(dir / "lo" / (std::string(c.name) + ".pdf"));
            EXPECT_NEAR(double(oursArea), double(theirArea), 0.12 * double(theirArea)) << "LibreOffice's shadow";
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(ours[i], theirs[i], 2) << "LibreOffice's picture, side " << i;
                if (i >= first) {
                    EXPECT_NEAR(oursShadow[i], theirShadow[i], 2) << "LibreOffice's shadow, side " << i;
                }
            }
        }
    }
}

// Saved, a picture gives the room its shadow takes beyond its box as its effect extent, in EMU
// like its other lengths (none for a picture without shadow); python3-docx and LibreOffice open
// the file.
TEST_F(DocxDrawings, EffectExtentsGiveTheShadowsRoomInEmu)
{
    // 9 pt at 45 degrees: 80822 EMU right and down.
    const std::string effects = "<a:effectLst><a:outerShdw dist=\"114300\" dir=\"2700000\" algn=\"tl\" "
                                "rotWithShape=\"0\"><a:srgbClr val=\"0000FF\"/></a:outerShdw></a:effectLst>";
    const struct {
        const char* name;
        std::string effects;
        std::array<long long, 4> extent; // l, t, r, b
    } cases[] = {{"shadow", effects, {0, 0, 80822, 80822}}, {"none", "", {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = Open(OnePicturePackage(dir / "in.docx", png, FloatingPicture(c.effects)));
        ASSERT_TRUE(doc);
        const std::filesystem::path out = dir / (std::string(c.name) + ".docx");
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        static const std::regex extent("<wp:effectExtent l=\"(-?\\d+)\" t=\"(-?\\d+)\" r=\"(-?\\d+)\" b=\"(-?\\d+)\"/>");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(xml, m, extent)) << xml;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(std::stoll(m[i + 1].str()), c.extent[size_t(i)], 2) << "side " << i;
        if (Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1")) {
            std::istringstream read(Output("/usr/bin/python3 '" + Script("read_pictures.py") + "' '" + out.string() + "'"));
            std::string kind;
            ASSERT_TRUE(read >> kind);
            EXPECT_EQ(kind, "anchor");
        }
        if (Have("test -x /usr/bin/soffice")) {
            ASSERT_TRUE(Have(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
                              (dir / "lo-profile").string() + " --headless --convert-to pdf --outdir '" +
                              (dir / "lo").string() + "' '" + out.string() + "' >/dev/null 2>&1").c_str()));
            EXPECT_TRUE(std::filesystem::exists(dir / "lo" / (std::string(c.name) + ".pdf")));
        }
    }
}

// What a file says of the text's wrap round a picture beyond wrapping or not (tight and through
// outlines, the sides, the distances of the drawing and of its wrap, a wrap's effect extent)
// comes back on save, each wrap element with the values its type has; a second round gives the
// same again, and the parts validate.
TEST_F(DocxDrawings, WrapOutlinesAndDistancesComeBackOnSave)
{
    const std::string outline = "<wp:wrapPolygon edited=\"1\"><wp:start x=\"-77\" y=\"0\"/><wp:lineTo x=\"-77\" "
                                "y=\"21375\"/><wp:lineTo x=\"21600\" y=\"21375\"/><wp:lineTo x=\"21600\" y=\"0\"/>"
                                "<wp:lineTo x=\"-77\" y=\"0\"/></wp:wrapPolygon>";
    const struct {
        const char* name;
        std::string distances, wrap, expected;
    } cases[] = {
        {"tight", "distT=\"12700\" distB=\"25400\" distL=\"114300\" distR=\"76200\"",
         "<wp:wrapTight wrapText=\"largest\" distL=\"114300\" distR=\"76200\">" + outline + "</wp:wrapTight>",
         "distT=\"12700\" distB=\"25400\" distL=\"114300\" distR=\"76200\" <wp:wrapTight wrapText=\"largest\" "
         "distL=\"114300\" distR=\"76200\">" + outline + "</wp:wrapTight>"},
        {"through", "distT=\"0\" distB=\"0\" distL=\"91440\" distR=\"91440\"",
         "<wp:wrapThrough wrapText=\"left\">" + outline + "</wp:wrapThrough>",
         "distT=\"0\" distB=\"0\" distL=\"91440\" distR=\"91440\" <wp:wrapThrough wrapText=\"left\">" + outline +
             "</wp:wrapThrough>"},
        {"square", "distT=\"45720\" distB=\"45720\" distL=\"114300\" distR=\"114300\"",
         "<wp:wrapSquare wrapText=\"right\" distT=\"45720\" distB=\"45720\" distL=\"114300\" distR=\"114300\">"
         "<wp:effectExtent l=\"36000\" t=\"0\" r=\"7200\" b=\"3600\"/></wp:wrapSquare>",
         "distT=\"45720\" distB=\"45720\" distL=\"114300\" distR=\"114300\" <wp:wrapSquare wrapText=\"right\" "
         "distT=\"45720\" distB=\"45720\" distL=\"114300\" distR=\"114300\"><wp:effectExtent l=\"36000\" t=\"0\" "
         "r=\"7200\" b=\"3600\"/></wp:wrapSquare>"},
        {"top and bottom", "distT=\"91440\" distB=\"45720\" distL=\"0\" distR=\"0\"",
         "<wp:wrapTopAndBottom distT=\"91440\" distB=\"45720\"><wp:effectExtent l=\"0\" t=\"3600\" r=\"0\" "
         "b=\"3600\"/></wp:wrapTopAndBottom>",
         "distT=\"91440\" distB=\"45720\" distL=\"0\" distR=\"0\" <wp:wrapTopAndBottom distT=\"91440\" "
         "distB=\"45720\"><wp:effectExtent l=\"0\" t=\"3600\" r=\"0\" b=\"3600\"/></wp:wrapTopAndBottom>"},
        // A tight wrap without an outline is no tight wrap: the mode's square wrap goes out.
        {"tight without outline", "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"", "<wp:wrapTight wrapText=\"bothSides\"/>",
         "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" <wp:wrapSquare wrapText=\"bothSides\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string run = FloatingPicture("");
        run.replace(run.find("distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\""), 39, c.distances);
        run.replace(run.find("<wp:wrapNone/>"), 14, c.wrap);
        Doc doc = Open(OnePicturePackage(dir / "in.docx", png, run));
        ASSERT_TRUE(doc);
        ASSERT_EQ(Objects(doc.get()).size(), 1u);
        std::filesystem::path from;
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            const std::filesystem::path out = dir / ("round" + std::to_string(round) + ".docx");
            Doc again = round == 1 ? Doc() : Open(from);
            DocxExporter exporter(round == 1 ? doc.get() : again.get(), out.u16string());
            ASSERT_TRUE(exporter.Export()) << exporter.Error();
            const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
            EXPECT_EQ(WrapOf(xml), c.expected);
            EXPECT_EQ(DrawingSchemaFailures(xml, dir), "");
            from = out;
        }
    }
}

// A floating picture in its paragraph's first line, 2 x 0.5 inches: with wrapNone the paragraph's
// lines run under it untouched, with wrapTopAndBottom they start below it (no text beside it),
// with wrapSquare they go round it. The two were read the other way round (none pushed the text
// below the picture, top and bottom let it run under). A save writes the wrap each has, also
// after the mode is changed in the program.
TEST_F(DocxDrawings, WrapNoneRunsTheTextUnderAndTopAndBottomBelow)
{
    if (!qvwtest::AddLayoutTestFont())
        GTEST_SKIP() << "python3-fonttools is missing: no test font";
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "words ";
    const std::string font =
        "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"20\"/></w:rPr>";
    const struct {
        const char* wrap;
        INT mode;
        const char* saved; // the wrap element the save writes
        bool below;        // no text beside the picture: it takes its column's width
        bool cut;          // the first line has a piece taken out
        const char* down;  // the picture's offset below its paragraph's top (EMU)
        INT downMm10;
    } cases[] = {
        {"<wp:wrapNone/>", CWPlaceHolder::Floating, "<wp:wrapNone/>", false, false, "91440", 25},
        {"<wp:wrapTopAndBottom/>", CWPlaceHolder::FloatingFree, "<wp:wrapTopAndBottom/>", true, false, "91440", 25},
        // Beginning exactly at its line's top.
        {"<wp:wrapTopAndBottom/>", CWPlaceHolder::FloatingFree, "<wp:wrapTopAndBottom/>", true, false, "0", 0},
        {"<wp:wrapSquare wrapText=\"bothSides\"/>", CWPlaceHolder::FloatingWrapped,
         "<wp:wrapSquare wrapText=\"bothSides\"/>", false, true, "91440", 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wrap) + " " + c.down);
        std::string run = FloatingPicture("");
        auto swap = [&](const std::string& from, const std::string& to) {
            run.replace(run.find(from), from.size(), to);
        };
        swap("<wp:wrapNone/>", c.wrap);
        swap("<wp:positionH relativeFrom=\"page\"><wp:posOffset>914400",
             "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0");
        // The picture begins inside the paragraph's first line.
        swap("<wp:positionV relativeFrom=\"page\"><wp:posOffset>914400",
             std::string("<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>") + c.down);
        swap("cy=\"914400\"/><wp:", "cy=\"457200\"/><wp:");
        swap("cy=\"914400\"/></a:xfrm>", "cy=\"457200\"/></a:xfrm>");
        // The picture's run opens the paragraph of the words.
        const std::filesystem::path file =
            OnePicturePackage(dir / "wrap.docx", png,
                              "</w:p><w:p><w:pPr>" + font + "</w:pPr>" + run + "<w:r>" + font + "<w:t>" + words + "</w:t></w:r>");
        // Opened as the program opens it: laid out and paginated.
        InstallDocxReader();
        Doc doc(new CWDocument);
        EXPECT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        CWDocument::docxReader = nullptr;
        const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
        ASSERT_EQ(objects.size(), 1u);
        CWPlaceHolder* holder = CWPlaceHolder::FromEntity(objects[0]);
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->mode, c.mode);
        CTextBody* main = doc->GetMainBody();
        const std::string dump = DumpLinesWith(DumpFrameLines(main, 0, ""), "words");
        ASSERT_FALSE(dump.empty());
        const std::string first = dump.substr(0, dump.find('\n'));
        // The picture's line: beside a picture that takes the whole width (starts in the line,
        // reaches below it) the line moves below the picture, on the same page.
        const int line = main->FindLineAt(holder->anchor->m_nPos);
        ObjectBands bands(main);
        bands.CollectForLine(line);
        ASSERT_EQ(bands.Bands().size(), c.below ? 1u : 0u);
        if (c.below) {
            ASSERT_GT(line, 0);
            // Measured as the lines are: from where the paragraph's text would begin.
            const LineRecord& before = main->lines[line - 1];
            EXPECT_NEAR(bands.Bands()[0].top, before.top + before.height + before.extraBelow + c.downMm10, 1);
            EXPECT_GT(main->lines[line].top, bands.Bands()[0].bottom) << dump;
        }
        EXPECT_FALSE(bands.HitsLine(line)) << dump;
        EXPECT_EQ(first.find(" (") != std::string::npos, c.cut) << dump;

        const std::filesystem::path out = dir / "wrap-saved.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_NE(xml.find(c.saved), std::string::npos) << WrapOf(xml);
        Doc again = Open(out);
        ASSERT_TRUE(again);
        ASSERT_EQ(Objects(again.get()).size(), 1u);
        EXPECT_EQ(CWPlaceHolder::FromEntity(Objects(again.get())[0])->mode, c.mode);
    }
    // A mode set in the program saves as its wrap: plain floating lets the text run under the
    // picture (none), placed free keeps the text above and below it.
    for (const auto& [mode, saved] : {std::pair{CWPlaceHolder::Floating, "<wp:wrapNone/>"},
                                      std::pair{CWPlaceHolder::FloatingFree, "<wp:wrapTopAndBottom/>"}}) {
        SCOPED_TRACE(mode);
        Doc doc = Open(OnePicturePackage(dir / "set.docx", png, FloatingPicture("")));
        ASSERT_TRUE(doc);
        ASSERT_EQ(Objects(doc.get()).size(), 1u);
        CWPlaceHolder* holder = CWPlaceHolder::FromEntity(Objects(doc.get())[0]);
        holder->mode = mode;
        holder->wrap.reset();
        const std::filesystem::path out = dir / "set-saved.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_NE(xml.find(saved), std::string::npos) << WrapOf(xml);
    }
}

// A floating picture whose wrap names a side keeps its paragraph's text on that side only (the
// wider one: right of a picture left of the middle, left of one right of it); the save writes the
// side back and the reopened document lays its lines out the same. The text flowed on both sides
// whatever the file named. Placed at its paragraph's top, the picture leaves the line before it
// whole: it stood from the top margin, a little above where the page's lines start, and reached
// into that line once the text was laid out again.
TEST_F(DocxDrawings, AWrapSideKeepsTheTextOnThatSideOfThePicture)
{
    if (!qvwtest::AddLayoutTestFont())
        GTEST_SKIP() << "python3-fonttools is missing: no test font";
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "words ";
    const std::string font =
        "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"20\"/></w:rPr>";
    const struct {
        const char* wrap;
        int inches; // the picture's left edge from the column's
        bool textLeft, textRight;
    } cases[] = {
        {"<wp:wrapSquare wrapText=\"bothSides\"/>", 2, true, true},
        {"<wp:wrapSquare wrapText=\"left\"/>", 2, true, false},
        {"<wp:wrapSquare wrapText=\"right\"/>", 2, false, true},
        {"<wp:wrapSquare wrapText=\"largest\"/>", 1, false, true},
        {"<wp:wrapSquare wrapText=\"largest\"/>", 4, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wrap) + " " + std::to_string(c.inches));
        std::string run = FloatingPicture("");
        auto swap = [&](const std::string& from, const std::string& to) { run.replace(run.find(from), from.size(), to); };
        swap("<wp:wrapNone/>", c.wrap);
        swap("<wp:positionH relativeFrom=\"page\"><wp:posOffset>914400",
             "<wp:positionH relativeFrom=\"column\"><wp:posOffset>" + std::to_string(914400 * c.inches));
        swap("<wp:positionV relativeFrom=\"page\"><wp:posOffset>914400", "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0");
        // 1 x 0.5 inches.
        for (int k = 0; k < 2; ++k)
            swap("cx=\"1828800\" cy=\"914400\"", "cx=\"914400\" cy=\"457200\"");
        const std::filesystem::path file = OnePicturePackage(
            dir / "side.docx", png, "</w:p><w:p><w:pPr>" + font + "</w:pPr>" + run + "<w:r>" + font + "<w:t>" + words + "</w:t></w:r>");
        auto open = [&](const std::filesystem::path& path) {
            InstallDocxReader();
            Doc doc(new CWDocument);
            EXPECT_TRUE(doc->OnOpenDocument(path.u16string().c_str()));
            CWDocument::docxReader = nullptr;
            return doc;
        };
        Doc doc = open(file);
        ASSERT_EQ(Objects(doc.get()).size(), 1u);
        // Laid out again, as printing does.
        doc->LayoutAllBodies();
        CTextBody* main = doc->GetMainBody();
        const int line = main->FindLineAt(CWPlaceHolder::FromEntity(Objects(doc.get())[0])->anchor->m_nPos);
        ASSERT_GE(line, 1);
        // The picture stands at its paragraph's top: the line before keeps its width.
        EXPECT_FALSE(main->lines[line - 1].segments && main->lines[line - 1].segments->GetCount() > 1)
            << DumpFrameLines(main, 0, "");
        ASSERT_LT(line + 1, main->lines.GetCount());
        const int width = main->GetLineWidth(line, -1);
        ASSERT_GT(width, 254 * 11 / 2) << "the column holds the picture with room on both sides";
        const SegmentTable* segs = main->lines[line].segments;
        ASSERT_TRUE(segs);
        ASSERT_EQ(segs->GetCount(), 2) << DumpFrameLines(main, 0, "");
        const LineSegment& taken = (*segs)[1];
        const int from = 254 * c.inches, to = from + 254;
        EXPECT_EQ(taken.x, c.textLeft ? from : 0);
        if (c.textRight) {
            EXPECT_EQ(taken.x + taken.width, to) << "the file keeps no distance from the text";
        } else {
            EXPECT_EQ(taken.x + taken.width, width);
        }
        // Text before the picture, and after it.
        EXPECT_EQ(taken.end > main->lines[line].start, c.textLeft) << DumpFrameLines(main, 0, "");
        EXPECT_EQ(taken.end < main->lines[line + 1].start, c.textRight) << DumpFrameLines(main, 0, "");
        const std::string dump = DumpFrameLines(main, 0, "");

        const std::filesystem::path out = dir / "side-saved.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_NE(xml.find(c.wrap), std::string::npos) << WrapOf(xml);
        Doc again = open(out);
        EXPECT_EQ(DumpFrameLines(again->GetMainBody(), 0, ""), dump);
    }
}

// A shape in a header placed down from its paragraph stands at that paragraph in the header, where
// the header's lines are drawn, and comes back there on save. It stood a top margin lower, over
// the body's first lines (stress018's logo on every page after the first).
TEST_F(DocxDrawings, AHeaderShapeStandsAtItsParagraphInTheHeader)
{
    if (!qvwtest::AddLayoutTestFont())
        GTEST_SKIP() << "python3-fonttools is missing: no test font";
    const std::string font =
        "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"20\"/></w:rPr>";
    auto para = [&](const std::string& inner) { return "<w:p><w:pPr>" + font + "</w:pPr>" + inner + "</w:p>"; };
    // 72 x 18 pt (254 x 64), 36 pt down from the top of the header's second paragraph.
    const std::string shape =
        "<w:r><w:pict><v:rect xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
        "style=\"position:absolute;margin-left:36pt;margin-top:36pt;width:72pt;height:18pt;mso-position-horizontal-relative:margin;"
        "mso-position-vertical-relative:paragraph\" fillcolor=\"#FF0000\"><w10:wrap type=\"square\"/></v:rect></w:pict></w:r>";
    const std::string header =
        Wrap("hdr", para("<w:r>" + font + "<w:t>Header</w:t></w:r>") + para(shape + "<w:r>" + font + "<w:t>Logo</w:t></w:r>"));
    const std::string section = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{h1}\"/>"
                                "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"2880\" w:right=\"1440\" "
                                "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\"/></w:sectPr>";
    auto open = [&](const std::filesystem::path& path) {
        InstallDocxReader();
        Doc doc(new CWDocument);
        EXPECT_TRUE(doc->OnOpenDocument(path.u16string().c_str()));
        CWDocument::docxReader = nullptr;
        return doc;
    };
    auto place = [](CWDocument* doc, std::string& where) {
        CTextBody* head = doc->GetSection(0).headerFooter[1];
        if (!head || head->drawingAnchors.GetCount() != 1 || !head->drawingAnchors[0] || head->lines.GetCount() < 3)
            return false;
        const RECT r = head->drawingAnchors[0]->GetBounds();
        // The shape from the left margin, and from where the header's second line is drawn.
        const INT line = head->firstFrame->GetTextOrigin(0).y + head->lines[1].top - head->lines[0].top;
        where = std::to_string(r.left) + "," + std::to_string(r.top - line);
        return true;
    };
    Doc doc = open(WritePackage(dir / "header.docx", {para("<w:r>" + font + "<w:t>Body</w:t></w:r>") + section, {},
                                                     {{"h1", header}}}));
    std::string where;
    ASSERT_TRUE(place(doc.get(), where));
    EXPECT_EQ(where, std::to_string(254 + 127) + ",127");
    const std::filesystem::path out = dir / "header-saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = open(out);
    std::string back;
    ASSERT_TRUE(place(again.get(), back));
    EXPECT_EQ(back, where);
}

// A floating picture or shape keeps the text as far from each side as its file says (EMU: 114300
// is 0.125 inch, 32 in 0.1 mm): the anchor's own distances first, its wrap's where the anchor
// names none, a VML shape's style's; the save writes them back. The text on the left ran up to
// the object and the text on its right kept half a line's height away whatever the file said.
TEST_F(DocxDrawings, APictureKeepsTheTextAtTheDistancesItsFileGives)
{
    if (!qvwtest::AddLayoutTestFont())
        GTEST_SKIP() << "python3-fonttools is missing: no test font";
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "words ";
    const std::string font =
        "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"20\"/></w:rPr>";
    const struct {
        const char* anchor; // the anchor's distances
        const char* wrap;
        int left, right; // the text's distance on each side, 0.1 mm
    } cases[] = {
        {"distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"", "<wp:wrapSquare wrapText=\"bothSides\"/>", 0, 0},
        {"distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"228600\"", "<wp:wrapSquare wrapText=\"bothSides\"/>", 32, 64},
        {"distT=\"0\" distB=\"0\" distL=\"228600\" distR=\"114300\"", "<wp:wrapSquare wrapText=\"bothSides\"/>", 64, 32},
        {"", "<wp:wrapSquare wrapText=\"bothSides\" distL=\"114300\" distR=\"114300\"/>", 32, 32},
        {"", "<wp:wrapSquare wrapText=\"bothSides\"/>", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.anchor) + c.wrap);
        std::string run = FloatingPicture("");
        auto swap = [&](const std::string& from, const std::string& to) { run.replace(run.find(from), from.size(), to); };
        swap("distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"", c.anchor);
        swap("<wp:wrapNone/>", c.wrap);
        swap("<wp:positionH relativeFrom=\"page\"><wp:posOffset>914400",
             "<wp:positionH relativeFrom=\"column\"><wp:posOffset>1828800");
        swap("<wp:positionV relativeFrom=\"page\"><wp:posOffset>914400", "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0");
        for (int k = 0; k < 2; ++k)
            swap("cx=\"1828800\" cy=\"914400\"", "cx=\"914400\" cy=\"457200\"");
        const std::filesystem::path file = OnePicturePackage(
            dir / "gap.docx", png, "</w:p><w:p><w:pPr>" + font + "</w:pPr>" + run + "<w:r>" + font + "<w:t>" + words + "</w:t></w:r>");
        InstallDocxReader();
        Doc doc(new CWDocument);
        ASSERT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        CWDocument::docxReader = nullptr;
        ASSERT_EQ(Objects(doc.get()).size(), 1u);
        CTextBody* main = doc->GetMainBody();
        const int line = main->FindLineAt(CWPlaceHolder::FromEntity(Objects(doc.get())[0])->anchor->m_nPos);
        ASSERT_GE(line, 0);
        const SegmentTable* segs = main->lines[line].segments;
        ASSERT_TRUE(segs);
        ASSERT_EQ(segs->GetCount(), 2) << DumpFrameLines(main, 0, "");
        const LineSegment& taken = (*segs)[1];
        EXPECT_EQ(taken.x, 508 - c.left) << DumpFrameLines(main, 0, "");
        EXPECT_EQ(taken.x + taken.width, 762 + c.right) << DumpFrameLines(main, 0, "");

        const std::filesystem::path out = dir / "gap-saved.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        if (*c.anchor) {
            EXPECT_NE(xml.find(c.anchor), std::string::npos) << xml;
        }
        EXPECT_NE(xml.find(c.wrap), std::string::npos) << WrapOf(xml);
    }
    // A VML shape's sides keep 9 pt where its style names no distance; the save names none.
    const struct {
        const char* distances;
        int left, right;
    } shapes[] = {
        {"", 32, 32},
        {"mso-wrap-distance-left:0;mso-wrap-distance-right:18pt;", 0, 64},
    };
    for (const auto& c : shapes) {
        SCOPED_TRACE(std::string("VML ") + c.distances);
        const std::string run = "<w:r><w:pict><v:rect xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                                "xmlns:w10=\"urn:schemas-microsoft-com:office:word\" fillcolor=\"red\" style=\"position:absolute;"
                                "margin-left:144pt;margin-top:0;width:72pt;height:36pt;mso-position-horizontal-relative:margin;"
                                "mso-position-vertical-relative:paragraph;" + std::string(c.distances) +
                                "\"><w10:wrap type=\"square\"/></v:rect></w:pict></w:r>";
        const std::filesystem::path file = OnePicturePackage(
            dir / "gap.docx", png, "</w:p><w:p><w:pPr>" + font + "</w:pPr>" + run + "<w:r>" + font + "<w:t>" + words + "</w:t></w:r>");
        InstallDocxReader();
        Doc doc(new CWDocument);
        ASSERT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        CWDocument::docxReader = nullptr;
        CTextBody* main = doc->GetMainBody();
        ASSERT_EQ(main->drawingAnchors.GetCount(), 1);
        const int line = main->FindLineAt(main->drawingAnchors[0]->anchor->m_nPos);
        ASSERT_GE(line, 0);
        const SegmentTable* segs = main->lines[line].segments;
        ASSERT_TRUE(segs);
        ASSERT_EQ(segs->GetCount(), 2) << DumpFrameLines(main, 0, "");
        const LineSegment& taken = (*segs)[1];
        EXPECT_EQ(taken.x, 508 - c.left) << DumpFrameLines(main, 0, "");
        EXPECT_EQ(taken.x + taken.width, 762 + c.right) << DumpFrameLines(main, 0, "");

        const std::filesystem::path out = dir / "gap-saved.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_EQ(xml.find("mso-wrap-distance-left") != std::string::npos, *c.distances != 0) << xml;
    }
}

// A picture placed from its column stands in the column its paragraph is in: in two columns of 3
// inches 0.5 inch apart, 0.5 inch into the second one is 4 inches from the margin, and the save
// writes the offset from that column back. It was measured from the margin whatever the column.
TEST_F(DocxDrawings, APicturePlacedFromItsColumnStandsInThatColumn)
{
    const std::string sectPr = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                               "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/>"
                               "<w:cols w:num=\"2\" w:space=\"720\"/></w:sectPr>";
    const struct {
        const char* name;
        bool secondColumn;
        int left; // 0.1 mm from the page's left edge
    } cases[] = {{"first column", false, 254 + 127}, {"second column", true, 254 + 762 + 127 + 127}};
    std::string words;
    for (int i = 0; i < 200; ++i)
        words += "words ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string run = FloatingPicture("");
        auto swap = [&](const std::string& from, const std::string& to) { run.replace(run.find(from), from.size(), to); };
        swap("<wp:wrapNone/>", "<wp:wrapSquare wrapText=\"bothSides\"/>");
        swap("<wp:positionH relativeFrom=\"page\"><wp:posOffset>914400",
             "<wp:positionH relativeFrom=\"column\"><wp:posOffset>457200");
        swap("<wp:positionV relativeFrom=\"page\"><wp:posOffset>914400", "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0");
        for (int k = 0; k < 2; ++k)
            swap("cx=\"1828800\" cy=\"914400\"", "cx=\"914400\" cy=\"457200\"");
        // The columns are balanced: the picture's paragraph opens the first, or closes the second.
        const std::string before = c.secondColumn ? words : "", after = c.secondColumn ? "Beside" : words;
        const std::filesystem::path file = OnePicturePackage(
            dir / "column.docx", png,
            "</w:p><w:p><w:r><w:t>" + before + "</w:t></w:r></w:p><w:p>" + run + "<w:r><w:t>" + after + "</w:t></w:r>", sectPr);
        InstallDocxReader();
        Doc doc(new CWDocument);
        ASSERT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        CWDocument::docxReader = nullptr;
        ASSERT_EQ(Objects(doc.get()).size(), 1u);
        CWPlaceHolder* holder = CWPlaceHolder::FromEntity(Objects(doc.get())[0]);
        ASSERT_TRUE(holder);
        EXPECT_EQ(int(doc->GetMainBody()->FindColumnAt(holder->anchor->m_nPos)), c.secondColumn ? 1 : 0);
        const RECT bounds = holder->GetBounds();
        EXPECT_NEAR(bounds.left, c.left, 1);
        EXPECT_NEAR(bounds.right - bounds.left, 254, 1);

        const std::filesystem::path out = dir / "column-saved.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        const size_t at = xml.find("<wp:positionH relativeFrom=\"column\"><wp:posOffset>");
        ASSERT_NE(at, std::string::npos) << xml;
        const long long offset = std::atoll(xml.c_str() + xml.find("<wp:posOffset>", at) + 14);
        EXPECT_NEAR(offset, 457200, 3600) << xml.substr(at, 120);
    }
}

// LibreOffice's tight wrap (text along the picture's outline, 0.2 cm from it at the sides)
// opens floating and wrapped, and our save writes LibreOffice's outline and distances back.
TEST_F(DocxDrawings, ALibreOfficeTightWrapComesBackOnSave)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have(("/usr/bin/python3 '" + Script("make_floating_fodt.py") + "' '" + dir.string() + "' '" +
                      png.string() + "' contour")
                         .c_str()));
    Output("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
           (dir / "lo-profile").string() + " --headless --convert-to 'docx:MS Word 2007 XML' --outdir '" +
           dir.string() + "' '" + (dir / "floating.fodt").string() + "' >/dev/null 2>&1");
    ASSERT_TRUE(std::filesystem::exists(dir / "floating.docx"));
    const std::string theirs = WrapOf(Output("/usr/bin/unzip -p '" + (dir / "floating.docx").string() + "' word/document.xml"));
    ASSERT_NE(theirs.find("<wp:wrapTight"), std::string::npos) << theirs;
    ASSERT_NE(theirs.find("<wp:wrapPolygon"), std::string::npos) << theirs;
    Doc doc = Open(dir / "floating.docx");
    const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(CWPlaceHolder::FromEntity(objects[0])->mode, CWPlaceHolder::FloatingWrapped);
    const std::filesystem::path out = dir / "ours.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(WrapOf(Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml")), theirs);
}

// Two overlapping pictures stack by their relativeHeight, the first in the text above the
// second: our save writes the heights the file gave them (and the first's flags, alternative
// text, frame locks and effect extent), so both we and LibreOffice open it stacked the same; a
// picture brought to the front afterwards is saved above the other.
TEST_F(DocxDrawings, OverlappingPicturesKeepTheirStackingThroughSaves)
{
    auto swap = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string top = swap(FloatingPicture(""), "relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\"",
                           "relativeHeight=\"251659264\" behindDoc=\"1\" locked=\"1\"");
    top = swap(top, "allowOverlap=\"1\"", "allowOverlap=\"0\"");
    top = swap(top, "<wp:wrapNone/><wp:docPr id=\"1\" name=\"Picture 1\"/>",
               "<wp:effectExtent l=\"36000\" t=\"0\" r=\"3600\" b=\"0\"/><wp:wrapNone/><wp:docPr id=\"1\" "
               "name=\"Picture 1\" descr=\"Red &amp; more\" title=\"Top\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks "
               "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" noChangeAspect=\"1\"/>"
               "</wp:cNvGraphicFramePr>");
    std::string under = swap(FloatingPicture(""), "relativeHeight=\"1\"", "relativeHeight=\"251658240\"");
    under = swap(under, "<wp:posOffset>914400</wp:posOffset></wp:positionH>", "<wp:posOffset>1371600</wp:posOffset></wp:positionH>");
    Doc doc = Open(OnePicturePackage(dir / "two.docx", png, top + under));
    ASSERT_TRUE(doc);
    // Bottom first: the second picture (1.5 inch from the edge) lies under the first (1 inch).
    auto lefts = [](CWDocument* d) {
        std::vector<long> out;
        for (const TPtr<I_entity>& o : Objects(d))
            out.push_back(std::lround(query<I_anchor>(o)->get_rect(d->context).x0 * 72 / 254));
        return out;
    };
    const std::vector<long> stacked{108, 72};
    ASSERT_EQ(lefts(doc.get()), stacked);

    const std::filesystem::path ours = dir / "ours.docx";
    {
        DocxExporter exporter(doc.get(), ours.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
    }
    const std::string xml = Output("/usr/bin/unzip -p '" + ours.string() + "' word/document.xml");
    EXPECT_EQ(Heights(xml), (std::vector<std::string>{"251659264", "251658240"}));
    const size_t first = xml.find("<wp:anchor"), second = xml.find("<wp:anchor", first + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string a = xml.substr(first, second - first), b = xml.substr(second);
    for (const char* expected : {"behindDoc=\"1\"", "locked=\"1\"", "allowOverlap=\"0\"", "descr=\"Red &amp; more\"",
                                 "title=\"Top\"", "noChangeAspect=\"1\"", "<wp:effectExtent l=\"36000\" t=\"0\" r=\"3600\" b=\"0\"/>"})
        EXPECT_NE(a.find(expected), std::string::npos) << expected << "\n" << a;
    for (const char* expected : {"behindDoc=\"0\"", "locked=\"0\"", "allowOverlap=\"1\""})
        EXPECT_NE(b.find(expected), std::string::npos) << expected;
    EXPECT_EQ(b.find("graphicFrameLocks"), std::string::npos);
    EXPECT_EQ(DrawingSchemaFailures(xml, dir), "");
    {
        Doc again = Open(ours);
        ASSERT_TRUE(again);
        EXPECT_EQ(lefts(again.get()), stacked);
    }
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path lo = dir / "lo";
        std::filesystem::create_directories(lo);
        Output("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
               (dir / "lo-profile").string() + " --headless --convert-to 'docx:MS Word 2007 XML' --outdir '" + lo.string() +
               "' '" + ours.string() + "' >/dev/null 2>&1");
        ASSERT_TRUE(std::filesystem::exists(lo / "ours.docx"));
        Doc theirs = Open(lo / "ours.docx");
        ASSERT_TRUE(theirs);
        EXPECT_EQ(lefts(theirs.get()), stacked);
    }

    // The lower picture brought to the front goes out above the other.
    IMP_page_group* group = doc->pageGroups.begin()->second.get();
    ASSERT_EQ(group->Objects().size(), 2u);
    TPtr<I_objects> lower = create_batch_objects(doc->context, nullptr);
    lower->add(doc->context, group->Objects()[0]);
    ASSERT_EQ(group->stack_op_2(doc->context, lower), ok);
    const std::filesystem::path reordered = dir / "reordered.docx";
    DocxExporter exporter(doc.get(), reordered.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    const std::vector<std::string> heights =
        Heights(Output("/usr/bin/unzip -p '" + reordered.string() + "' word/document.xml"));
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_LT(std::stoull(heights[0]), std::stoull(heights[1]));
    Doc back = Open(reordered);
    EXPECT_EQ(lefts(back.get()), (std::vector<long>{72, 108}));
}

// A newer-markup shape saves the wrap, distances, stacking height, flags and frame locks its file
// gave it, as pictures do (it wrote a square wrap and fixed values); the part validates.
TEST_F(DocxDrawings, ANewerShapeKeepsItsWrapAndPlacementOnSave)
{
    const std::string wp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string wps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
    const std::string outline = "<wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/><wp:lineTo x=\"0\" y=\"21600\"/>"
                                "<wp:lineTo x=\"21600\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"0\"/><wp:lineTo x=\"0\" y=\"0\"/>"
                                "</wp:wrapPolygon>";
    const std::string run =
        "<w:r><w:drawing><wp:anchor xmlns:wp=\"" + wp + "\" distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"76200\" "
        "simplePos=\"0\" relativeHeight=\"251662336\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"0\" allowOverlap=\"0\">"
        "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset>"
        "</wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionV>"
        "<wp:extent cx=\"1270000\" cy=\"1270000\"/><wp:effectExtent l=\"3600\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapTight "
        "wrapText=\"right\" distL=\"114300\" distR=\"76200\">" + outline + "</wp:wrapTight><wp:docPr id=\"5\" name=\"Shape\" "
        "hidden=\"0\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"" + a + "\" noMove=\"1\"/></wp:cNvGraphicFramePr>"
        "<a:graphic xmlns:a=\"" + a + "\"><a:graphicData uri=\"" + wps + "\"><wps:wsp xmlns:wps=\"" + wps + "\"><wps:cNvSpPr/>"
        "<wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"1270000\"/></a:xfrm><a:prstGeom prst=\"ellipse\">"
        "<a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></wps:spPr><wps:bodyPr/></wps:wsp>"
        "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
    Doc doc = OpenParts({"<w:p><w:r><w:t>Shape</w:t></w:r>" + run + "</w:p>", {}, {}});
    ASSERT_TRUE(doc);
    ASSERT_EQ(Objects(doc.get()).size(), 1u);
    const std::filesystem::path out = dir / "shape.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    for (const std::string& expected :
         {std::string("distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"76200\" simplePos=\"0\" relativeHeight=\"251662336\" "
                      "behindDoc=\"0\" locked=\"0\" layoutInCell=\"0\" allowOverlap=\"0\""),
          std::string("<wp:effectExtent l=\"3600\" t=\"0\" r=\"0\" b=\"0\"/>"),
          "<wp:wrapTight wrapText=\"right\" distL=\"114300\" distR=\"76200\">" + outline + "</wp:wrapTight>",
          std::string("hidden=\"0\""), std::string("noMove=\"1\"")})
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
    // The placement as the readers that take the newer markup see it: the choice in place of its
    // compatibility block, the shape itself (whose schema is not at hand) left out.
    static const std::regex block("<mc:AlternateContent[^>]*><mc:Choice[^>]*>(.*?)</mc:Choice><mc:Fallback>.*?"
                                  "</mc:Fallback></mc:AlternateContent>");
    static const std::regex shape("<wps:wsp[ >].*?</wps:wsp>");
    EXPECT_EQ(DrawingSchemaFailures(std::regex_replace(std::regex_replace(xml, block, "$1"), shape, ""), dir), "");
}
