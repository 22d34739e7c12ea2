// Pictures of .docx files through the filter site: a python3-docx picture opens in its line,
// prints at its size and saves back; a floating picture keeps its place on the page.
#include "apps/qvwrite/docx/tests/DocxDrawingsTestSupport.h"
#include "platform/mfcui/LeftOut.h"
#include "libs/qvcore/doc/LinkTargets.h"
#include "platform/win/Utf.h"

#include <functional>

using namespace docxdrawingstest;

// One picture goes through open, PDF, export, a LibreOffice print and a second open. Without
// python3-docx the test is skipped as a whole, since the script that makes the file needs it. The
// other tools are probed where they are used, so a machine without pdfimages, pdftotext or soffice
// loses that block and still runs the export checks.
TEST_F(DocxDrawings, APythonDocxPictureOpensInItsLinePrintsAndSavesBack)
{
    if (!Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1"))
        GTEST_SKIP() << "python3-docx is not installed";
    // The script gets the test's directory and the PNG as arguments. The paths stand in single
    // quotes so that the shell passes a path with spaces as one argument.
    ASSERT_TRUE(Have(("/usr/bin/python3 '" + Script("make_picture_docx.py") + "' '" + dir.string() + "' '" +
                      png.string() + "'")
                         .c_str()));
    Doc doc = Open(dir / "picture.docx");
    ASSERT_TRUE(doc);
    CTextBody* main = doc->GetMainBody();
    // The sentence fills positions 0 to 18 and the paragraph's end takes 19. The second paragraph
    // therefore starts at 20, the position the picture's anchor is compared with below.
    EXPECT_EQ(MainText(doc.get()).substr(0, 19), u"Before the picture.");
    // A hard check, because the next line takes element 0 and everything after it works on that
    // holder.
    ASSERT_EQ(main->drawingAnchors.GetCount(), 1);
    CWPlaceHolder* holder = main->drawingAnchors[0];
    EXPECT_EQ(holder->mode, CWPlaceHolder::InLine);
    // In the second paragraph, where the run stood.
    EXPECT_EQ(holder->anchor->GetPos(), 20);
    const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    // Rectangles come in tenths of a millimetre. 1.25 in is 31.75 mm, so 317.5 units; the picture
    // has 120 x 80 pixels, so its height is 317.5 * 80 / 120 = 211.7.
    const DRect r = query<I_anchor>(objects[0])->get_rect(doc->context);
    EXPECT_NEAR(r.x1 - r.x0, 317.5, 1); // 1.25 in
    EXPECT_NEAR(r.y1 - r.y0, 211.7, 1);

    // Printed: the picture at its size among the text.
    if (Have("test -x /usr/bin/pdfimages") && Have("test -x /usr/bin/pdftotext")) {
        const std::filesystem::path pdf = dir / "picture.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const std::string images = Output("/usr/bin/pdfimages -list '" + pdf.string() + "'");
        int count = 0;
        std::istringstream lines(images);
        std::string line;
        // The listing opens with a row of column names and a row of dashes. Neither gets past the
        // extraction: the word "width" is no number, and the dashes are a single token. The type
        // test then drops soft masks, which pdfimages lists as rows of their own, so count holds
        // drawn pictures.
        while (std::getline(lines, line)) {
            std::istringstream f(line);
            std::string page, num, type, colour, comp, bpc, enc, interp, object, id;
            double width = 0, height = 0, xppi = 0, yppi = 0;
            if (f >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> enc >> interp >> object >> id >>
                    xppi >> yppi &&
                type == "image") {
                // Sampled at the printer's resolution: the printed size is what counts.
                ++count;
                // Pixels divided by pixels per inch give inches, whatever resolution the print
                // used. The height follows from the proportions: 1.25 * 80 / 120 = 0.833 in.
                EXPECT_NEAR(width / xppi, 1.25, 0.05) << line;
                EXPECT_NEAR(height / yppi, 0.833, 0.05) << line;
            }
        }
        EXPECT_EQ(count, 1) << images;
        // The dash as output name sends the text to standard output, where Output collects it.
        // Finding both sentences shows that the text before and after the picture was printed too.
        const std::string text = Output("/usr/bin/pdftotext '" + pdf.string() + "' -");
        EXPECT_NE(text.find("Before the picture."), std::string::npos);
        EXPECT_NE(text.find("After the picture."), std::string::npos);
    }

    // Saved back: python3-docx finds the picture at its size with its pixels.
    const std::filesystem::path out = dir / "saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    std::istringstream read(Output("/usr/bin/python3 '" + Script("read_pictures.py") + "' '" + out.string() + "'"));
    std::string kind;
    long long cx = 0, cy = 0, bytes = 0, w = 0, h = 0;
    // For an in-line picture the script prints the kind, the size in EMU, the byte count and the
    // pixel size. The read fails as a whole if one of them is missing, so the values below are
    // real ones and not the zeros they start with.
    ASSERT_TRUE(read >> kind >> cx >> cy >> bytes >> w >> h);
    EXPECT_EQ(kind, "inline");
    // 1.25 in * 914400 is 1143000 EMU. The document counts in tenths of a millimetre, 3600 EMU
    // each, so a width of 317.5 kept as 317 or 318 comes back 1800 EMU off. The half percent
    // allowed is 5715 EMU and covers that.
    EXPECT_NEAR(double(cx), 1143000, 1143000 * 0.005);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 80);
    // Another word in the output would be a second picture, so the failed read shows that the
    // export wrote the picture once.
    EXPECT_FALSE(read >> kind);
    // LibreOffice prints the saved picture too.
    if (Have("test -x /usr/bin/soffice") && Have("test -x /usr/bin/pdfimages")) {
        const std::filesystem::path profile = dir / "lo-profile";
        // LibreOffice runs with a user profile inside the test's directory, so a running instance
        // or the user's own settings cannot take part in the conversion. Its messages are thrown
        // away; a failed conversion shows in the listing below, which then has no image row.
        Output("cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" + profile.string() +
               " --headless --convert-to pdf --outdir '" + (dir / "lo").string() + "' '" + out.string() +
               "' >/dev/null 2>&1");
        // The spaces around "image" match the type column of a row, so a soft mask's row does not
        // satisfy the check.
        const std::string images = Output("/usr/bin/pdfimages -list '" + (dir / "lo" / "saved.pdf").string() + "'");
        EXPECT_NE(images.find(" image "), std::string::npos) << images;
    }
    Doc again = Open(out);
    EXPECT_EQ(again->GetMainBody()->drawingAnchors.GetCount(), 1);
    EXPECT_EQ(Objects(again.get()).size(), 1u);
}

// Multiple line spacing adds to a line what its text's font gains: a line holding a tall in-line
// picture grows by as much as a line of its text does, not by a share of the picture (the whole
// line was multiplied, so pages of pictures at 1.15 lines held a line less than LibreOffice's).
TEST_F(DocxDrawings, MultipleSpacingAddsTheFontsExtraToAPictureLine)
{
    if (!Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1"))
        GTEST_SKIP() << "python3-docx is not installed";
    // The loops write four one-line paragraphs in a fixed order, and the indexes below rest on it:
    // 0 is text at single spacing, 1 text at double, 2 text with picture at single, 3 text with
    // picture at double. Space before and after is set to zero so that the factor is what sets two
    // lines of a pair apart.
    Doc doc = LaidOutFromPython("import sys, docx\n"
                                "from docx.shared import Mm, Pt\n"
                                "d = docx.Document()\n"
                                "for picture in (False, True):\n"
                                "    for factor in (1.0, 2.0):\n"
                                "        p = d.add_paragraph()\n"
                                "        p.paragraph_format.space_before = p.paragraph_format.space_after = Pt(0)\n"
                                "        p.paragraph_format.line_spacing = factor\n"
                                "        r = p.add_run('Ab')\n"
                                "        if picture:\n"
                                "            r.add_picture(sys.argv[2], height=Mm(40))\n"
                                "d.save(sys.argv[1])\n", "spaced.docx");
    ASSERT_TRUE(doc);
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->paragraphs.GetCount(), 4);
    // A paragraph holds the index of its first line in the body's line list. Every paragraph here
    // is one short line, so the first line's height stands for the whole paragraph.
    auto height = [&](int para) { return main->lines[main->paragraphs[para].firstLine].height; };
    const int textGain = height(1) - height(0);
    // The picture is 40 mm, 400 units, tall. A line above 400 shows that it really holds the
    // picture and that the text beside it adds its descent.
    EXPECT_GT(height(2), 400) << "the picture stands on its line";
    // Guards the comparison after it: if spacing had no effect, both gains would be 0 and the last
    // check would hold without proving anything.
    EXPECT_GT(textGain, 20);
    // Were the factor applied to the whole line, the picture line would gain more than 400 units
    // here instead of the few dozen its font adds.
    EXPECT_NEAR(height(3) - height(2), textGain, 1);
}

// A picture stands on the baseline as tall as it is: a line of pictures only is as tall as they
// are, with no room below them for its font's descent (a page of stacked pictures gained one a
// line, and a header of pictures pushed the text below it down); text beside a picture keeps
// its descent below the baseline, and multiple spacing still adds the font's extra.
TEST_F(DocxDrawings, ALineOfPicturesOnlyIsAsTallAsThePictures)
{
    if (!Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1"))
        GTEST_SKIP() << "python3-docx is not installed";
    // Five one-line paragraphs, used by index: 0 text, 1 picture alone, 2 text with picture, all
    // at single spacing; 3 picture alone and 4 text alone at double spacing. Paragraphs 0 and 4
    // supply the measures which 1, 2 and 3 are compared with.
    Doc doc = LaidOutFromPython("import sys, docx\n"
                                "from docx.shared import Mm, Pt\n"
                                "d = docx.Document()\n"
                                "for text, picture, factor in (('Ab', False, 1.0), ('', True, 1.0), ('Ab', True, 1.0),\n"
                                "                              ('', True, 2.0), ('Ab', False, 2.0)):\n"
                                "    p = d.add_paragraph()\n"
                                "    p.paragraph_format.space_before = p.paragraph_format.space_after = Pt(0)\n"
                                "    p.paragraph_format.line_spacing = factor\n"
                                "    r = p.add_run(text)\n"
                                "    if picture:\n"
                                "        r.add_picture(sys.argv[2], height=Mm(40))\n"
                                "d.save(sys.argv[1])\n", "pictures.docx");
    ASSERT_TRUE(doc);
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->paragraphs.GetCount(), 5);
    const LineRecord& text = main->lines[main->paragraphs[0].firstLine];
    // The baseline is counted from the line's top, so what is left below it is the font's descent.
    // The extra is what double spacing adds to a line of plain text.
    const int descent = text.height - text.baseline;
    const int extra = main->lines[main->paragraphs[4].firstLine].height - text.height;
    // Both measures must be real ones. With a descent of 0 the lines with and without text would
    // have the same expected height, and the test could not tell them apart.
    ASSERT_GT(descent, 0);
    ASSERT_GT(extra, 20);
    // Each paragraph's line as height/baseline, against the picture's 40 mm (400 units).
    std::string dump;
    for (int para = 1; para <= 2; ++para) {
        const LineRecord& line = main->lines[main->paragraphs[para].firstLine];
        dump += std::to_string(line.height) + "/" + std::to_string(line.baseline) + " ";
    }
    // One string for both lines, so a failure shows all four numbers together. The picture alone
    // gives 400/400, with nothing below the baseline; the line with "Ab" keeps its baseline at 400
    // and is taller by the text's descent.
    EXPECT_EQ(dump, "400/400 " + std::to_string(400 + descent) + "/400 ");
    // The spaced line's extra comes of its paragraph mark's font, a little taller than "Ab".
    const LineRecord& spaced = main->lines[main->paragraphs[3].firstLine];
    // The baseline stays at the picture's height although the spacing is doubled, so the extra
    // lies below the baseline and the picture does not move down within its line.
    EXPECT_EQ(spaced.baseline, 400);
    EXPECT_NEAR(spaced.height - 400, extra, 4);
}

// The picture is put in through the drawing site instead of being read from a file, which tests
// the exporter by itself before the reopening tests the pair. The same place is checked in three
// units: twips going in, EMU in the saved file, and tenths of a millimetre after opening.
TEST_F(DocxDrawings, AFloatingPictureKeepsItsPlaceOnThePage)
{
    Doc doc(new CWDocument);
    doc->GetMainBody()->InsertText(0, u"A page with a floating picture.", nullptr, FALSE);
    doc->LayoutAllBodies();
    {
        // Site and item live in this block alone. By the time the export runs they are gone, so
        // what it writes can come from nothing but the document.
        CQVWordImpExSite site;
        site.SetWDocument(doc.get());
        CQVDrItem item;
        item.SetType(CQVDrItem::PictureFrame);
        // Twips, 1440 to the inch: 1 in by 2/3 in, the 3 to 2 proportions of the 120 x 80 pixel
        // picture.
        item.SetBoundRect(0, 0, 1440, 960);
        WIE_AnchorInfo a;
        a.nSurrtype = 2;
        a.sHOrient.nRelation = WIE_REL_PAGE;
        // 2880 twips are 2 in: 1828800 EMU in the file and 508 tenths of a millimetre on the page.
        // The 4320 below are 3 in, so 2743200 and 762. Both count from the page, so margins and
        // text do not enter into the expected values.
        a.sHOrient.nPos = 2880;
        a.sVOrient.nRelation = WIE_REL_PAGE;
        a.sVOrient.nPos = 4320;
        item.SetAnchorInfo(a);
        item.SetPicFileName(png.u16string());
        ASSERT_EQ(site.AddDrItem(&item), S_OK);
    }
    const std::filesystem::path out = dir / "floating.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    if (Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1")) {
        std::istringstream read(Output("/usr/bin/python3 '" + Script("read_pictures.py") + "' '" + out.string() + "'"));
        std::string kind;
        long long x = 0, y = 0;
        // For a floating picture the script prints two offsets after the kind, where an in-line
        // one has its size.
        ASSERT_TRUE(read >> kind >> x >> y);
        EXPECT_EQ(kind, "anchor");
        // The 3600 EMU allowed are one tenth of a millimetre, the step in which rectangles are
        // held, so rounding from twips passes and a wrong base or unit does not.
        EXPECT_NEAR(double(x), 1828800, 3600); // 2 in
        EXPECT_NEAR(double(y), 2743200, 3600); // 3 in
    }
    // Runs without python3-docx too, so the way out and back in is tested on every machine that
    // gets this far.
    Doc again = Open(out);
    const std::vector<TPtr<I_entity>> objects = Objects(again.get());
    ASSERT_EQ(objects.size(), 1u);
    // The check asks for any mode but the in-line one: whichever floating mode the reader picks,
    // the picture must not have dropped into the text.
    EXPECT_NE(CWPlaceHolder::FromEntity(objects[0])->mode, CWPlaceHolder::InLine);
    const DRect r = query<I_anchor>(objects[0])->get_rect(again->context);
    EXPECT_NEAR(r.x0, 508, 2);
    EXPECT_NEAR(r.y0, 762, 2);
    EXPECT_NEAR(r.x1 - r.x0, 254, 2);
}

// A picture standing partly left of and above the page writes negative offsets in EMU (a tenth of
// a millimetre is 3600) and opens at the same place.
TEST_F(DocxDrawings, APictureOffThePageEdgeKeepsItsNegativeOffsets)
{
    Doc doc(new CWDocument);
    doc->GetMainBody()->InsertText(0, u"A picture over the page's corner.", nullptr, FALSE);
    doc->LayoutAllBodies();
    {
        CQVWordImpExSite site;
        site.SetWDocument(doc.get());
        CQVDrItem item;
        item.SetType(CQVDrItem::PictureFrame);
        item.SetBoundRect(0, 0, 1440, 1440);
        WIE_AnchorInfo a;
        a.nSurrtype = 2;
        a.sHOrient.nRelation = WIE_REL_PAGE;
        a.sHOrient.nPos = -1440; // -1 in, -254 tenths
        a.sVOrient.nRelation = WIE_REL_PAGE;
        // 720 twips are half an inch, so the picture starts 127 tenths of a millimetre above the
        // page.
        a.sVOrient.nPos = -720;
        item.SetAnchorInfo(a);
        item.SetPicFileName(png.u16string());
        ASSERT_EQ(site.AddDrItem(&item), S_OK);
    }
    ASSERT_EQ(Objects(doc.get()).size(), 1u);
    // The place the document really gave the picture is measured here and serves as the reference
    // for both the saved offsets and the reopened picture, so rounding on the way in does not
    // count as an error of the export.
    const DRect placed = query<I_anchor>(Objects(doc.get())[0])->get_rect(doc->context);
    // The values expected are about -254 and -127. Had the site pushed the picture back onto the
    // page, nothing below would test a negative offset, so the test stops here in that case.
    ASSERT_LT(placed.x0, -250);
    ASSERT_LT(placed.y0, -120);
    const std::filesystem::path out = dir / "negative.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    if (Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1")) {
        std::istringstream read(Output("/usr/bin/python3 '" + Script("read_pictures.py") + "' '" + out.string() + "'"));
        std::string kind;
        long long x = 0, y = 0;
        ASSERT_TRUE(read >> kind >> x >> y);
        EXPECT_EQ(kind, "anchor");
        // 3600 a tenth, the half added truncated toward zero: -254 gives -914399.
        EXPECT_NEAR(double(x), placed.x0 * 3600, 3601);
        // One tenth of a millimetre of tolerance, 3600, and 1 more for the EMU which the
        // truncation moves a negative value by.
        EXPECT_NEAR(double(y), placed.y0 * 3600, 3601);
        // For x = -914399, x - 1 is -914400 or -254 * 3600, with remainder 0. The offset is thus a
        // whole number of tenths with the truncation applied once; the wider tolerance above would
        // let a value computed from other units pass.
        EXPECT_EQ((x - 1) % 3600, 0) << x;
        EXPECT_EQ((y - 1) % 3600, 0) << y;
    }
    Doc again = Open(out);
    const std::vector<TPtr<I_entity>> objects = Objects(again.get());
    ASSERT_EQ(objects.size(), 1u);
    const DRect r = query<I_anchor>(objects[0])->get_rect(again->context);
    EXPECT_NEAR(r.x0, placed.x0, 1);
    EXPECT_NEAR(r.y0, placed.y0, 1);
    EXPECT_NEAR(r.x1 - r.x0, placed.x1 - placed.x0, 1);
}

// Tests reading against a writer other than python3-docx: a script writes a flat ODF text with the
// picture, LibreOffice turns it into a .docx, and the picture has to open where the source placed
// it.
TEST_F(DocxDrawings, ALibreOfficePictureOnThePageOpensInItsPlaceAndPrints)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have(("/usr/bin/python3 '" + Script("make_floating_fodt.py") + "' '" + dir.string() + "' '" +
                      png.string() + "'")
                         .c_str()));
    const std::filesystem::path profile = dir / "lo-profile";
    Output("cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" + profile.string() +
           " --headless --convert-to 'docx:MS Word 2007 XML' --outdir '" + dir.string() + "' '" +
           (dir / "floating.fodt").string() + "' >/dev/null 2>&1");
    // The conversion's output is discarded, so the missing file is the sign that it failed.
    // Stopping here names that cause instead of a later failure to open.
    ASSERT_TRUE(std::filesystem::exists(dir / "floating.docx"));
    Doc doc = Open(dir / "floating.docx");
    const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    // Here the exact mode is asked for: the picture must float with the text wrapped around it.
    EXPECT_EQ(CWPlaceHolder::FromEntity(objects[0])->mode, CWPlaceHolder::FloatingWrapped);
    const DRect r = query<I_anchor>(objects[0])->get_rect(doc->context);
    // Tenths of a millimetre again: 5 cm from the left and 8 cm from the top of the page, 3 cm
    // wide and 2 cm high.
    EXPECT_NEAR(r.x0, 500, 2);
    EXPECT_NEAR(r.y0, 800, 2);
    EXPECT_NEAR(r.x1 - r.x0, 300, 2);
    EXPECT_NEAR(r.y1 - r.y0, 200, 2);
    if (Have("test -x /usr/bin/pdfimages")) {
        const std::filesystem::path pdf = dir / "floating.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        EXPECT_NE(Output("/usr/bin/pdfimages -list '" + pdf.string() + "'").find(" image "), std::string::npos);
    }
}

// An EMF picture opens at its size, prints with its own colour, and saves back as the same bytes.
TEST_F(DocxDrawings, AMetafilePictureOpensPrintsAndSavesBackUnchanged)
{
    const std::string emf = RedMetafile(dir / "red.emf");
    // The string that collects the saved bytes at the end starts out empty. An empty metafile
    // would equal it even if the export wrote no picture, so the source must have content first.
    ASSERT_GT(emf.size(), 100u);
    Doc doc = Open(PicturePackage(dir / "emf.docx", u"/word/media/image1.emf", u"image/x-emf", emf));
    ASSERT_TRUE(doc);
    const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    const DRect r = query<I_anchor>(objects[0])->get_rect(doc->context);
    EXPECT_NEAR(r.x1 - r.x0, 200, 1); // 720000 EMU: 2 cm
    EXPECT_NEAR(r.y1 - r.y0, 100, 1);

    if (Have("test -x /usr/bin/pdftoppm")) {
        const std::filesystem::path pdf = dir / "emf.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        // Renders page 1 alone at 30 dpi. With -singlefile the name gets no page number, so the
        // result is emf.ppm, the name opened next.
        ASSERT_TRUE(Have(("/usr/bin/pdftoppm -r 30 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" +
                          (dir / "emf").string() + "'").c_str()));
        std::ifstream ppm(dir / "emf.ppm", std::ios::binary);
        std::string magic;
        int width = 0, height = 0, maxval = 0;
        ppm >> magic >> width >> height >> maxval;
        // Formatted reading stops right after the maximum value. This takes the single white-space
        // byte that ends a PPM header; left in place it would shift the pixels by one byte and mix
        // up their colour channels.
        ppm.get();
        // Three bytes a pixel. If the header could not be read, width and height are 0, the buffer
        // is empty, and the count of red pixels below fails the test.
        std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
        ppm.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
        size_t reds = 0;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3)
            reds += pixels[i] > 200 && pixels[i + 1] < 60 && pixels[i + 2] < 60;
        // 2 x 1 cm at 30 dpi is some 280 pixels.
        EXPECT_GT(reds, 150u);
    }

    const std::filesystem::path out = dir / "emf-saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    pkgzip::PackagePtr saved = pkgzip::zip_package(out.u16string());
    ASSERT_TRUE(saved);
    std::string written;
    // Every part is looked at and those whose name starts with the media folder are taken; rfind
    // with position 0 can match at the very start alone. The extension is checked along with the
    // bytes, since a picture converted on saving would show in its name as well.
    for (pkgzip::Part* part : saved->parts())
        if (part->name().str().rfind(u"/word/media/", 0) == 0) {
            auto bytes = part->stream()->content();
            written.assign(bytes.begin(), bytes.end());
            EXPECT_EQ(part->name().str().substr(part->name().str().size() - 4), u".emf");
        }
    EXPECT_EQ(written, emf);
}

namespace {

// A placeable Windows metafile of 2 x 1 cm that writes word in a 5 mm font.
std::string WordMetafile(const std::string& word)
{
    // The format counts in 16-bit words, low byte first, and a record starts with its own length
    // in words, counting that length and the function number. The sizes below must agree with what
    // is written after them, so a change to a record means a change to its length and to the
    // total.
    std::string out;
    // Masking keeps the low 16 bits, so negative values come out in two's complement: -283 is FEE5
    // in hexadecimal and is written as the bytes E5 FE.
    auto put16 = [&](int v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char((v >> 8) & 0xFF));
    };
    // The low word goes first, which together with put16 gives the usual little-endian order of a
    // 32-bit value.
    auto put32 = [&](std::uint32_t v) {
        put16(int(v & 0xFFFF));
        put16(int(v >> 16));
    };
    // The placeable header: the key as two words, a zero handle, the box from 0, 0 to 1134, 567,
    // the units per inch, and a reserved pair. 1134 / 1440 in is 2 cm and 567 / 1440 in is 1 cm,
    // which gives the picture its size.
    const int words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 1134, 567, 1440, 0, 0};
    int sum = 0;
    for (int w : words) {
        put16(w);
        // The header ends with a checksum, the exclusive or of its ten words, so it is built up
        // while they are written. A changed box or resolution needs no further edit.
        sum ^= w;
    }
    put16(sum);
    std::string text = word;
    // Records hold whole words, so text of odd length gets a zero byte. "Iconlabel" has 9 letters
    // and takes 10 bytes; the count written into the record remains 9, from word, so the padding
    // is not drawn as a character.
    if (text.size() % 2)
        text.push_back('\0');
    // Length of the text record in words: 3 for size and function, 1 for the letter count, the
    // text, and 2 for the position. For "Iconlabel" that is 3 + 1 + 5 + 2 = 11.
    const std::uint32_t textOut = 3 + 1 + std::uint32_t(text.size() / 2) + 2;
    // The file's length in words, from the 9-word header to the closing record and without the
    // placeable header in front. With the 11 words of "Iconlabel" it is 54 + 11 = 65.
    const std::uint32_t total = 9 + 5 + 5 + 28 + 4 + textOut + 3;
    // The comma operator runs the calls from left to right, so they write in reading order. The
    // header names one object, the font, and 28 words as the longest record. The font record sets
    // that maximum while the text record is no longer, which holds for words of up to 44 letters:
    // 3 + 1 + 22 + 2 = 28.
    put16(1), put16(9), put16(0x0300), put32(total), put16(1), put32(28), put16(0);
    put32(5), put16(0x020B), put16(0), put16(0);       // window origin
    put32(5), put16(0x020C), put16(567), put16(1134);  // window extent
    // A negative height asks for the size of the characters themselves. The window has 567 units
    // to the centimetre, so 283 of them are 5 mm. The 28 words are 3 for the record's start and 25
    // for the font: these five values, the 8 bytes next and a face name of 32 bytes.
    put32(28), put16(0x02FB), put16(-283), put16(0), put16(0), put16(0), put16(400);
    out += std::string(8, '\0');                        // italic .. pitch and family
    out += std::string("Arial") + std::string(27, '\0'); // face
    // Objects are numbered in the order they are created. The font is the first, so it is selected
    // as number 0, and this must follow its creation and come before the text.
    put32(4), put16(0x012D), put16(0);                   // select the font
    put32(textOut), put16(0x0521), put16(int(word.size()));
    out += text;
    // This record takes its position with the vertical value first: 300 units down and 50 from the
    // left.
    put16(300), put16(50);
    // The closing record, three words long with function 0, which ends the playing of the file.
    put32(3), put16(0);
    return out;
}

} // namespace

// A Windows metafile picture goes out of a save as the metafile it is: drawn into a PNG, its words
// printed as pixels and a print of the saved file lost them.
TEST_F(DocxDrawings, AWindowsMetafilePictureSavesBackAsItsMetafile)
{
    const std::string wmf = WordMetafile("Iconlabel");
    Doc doc = Open(PicturePackage(dir / "wmf.docx", u"/word/media/image1.wmf", u"image/x-wmf", wmf));
    ASSERT_TRUE(doc);
    ASSERT_EQ(Objects(doc.get()).size(), 1u);
    const std::filesystem::path out = dir / "wmf-saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    pkgzip::PackagePtr saved = pkgzip::zip_package(out.u16string());
    ASSERT_TRUE(saved);
    std::string written;
    std::u16string name, type;
    for (pkgzip::Part* part : saved->parts())
        if (part->name().str().rfind(u"/word/media/", 0) == 0) {
            auto bytes = part->stream()->content();
            written.assign(bytes.begin(), bytes.end());
            name = part->name().str();
            type = part->content_type().str();
        }
    // Name, type and bytes are compared one by one, so a failure tells a renamed part from a
    // converted picture. The byte comparison includes the placeable header, without which the file
    // would lose its size.
    EXPECT_EQ(name, u"/word/media/image1.wmf");
    EXPECT_EQ(type, u"image/x-wmf");
    EXPECT_EQ(written, wmf);
    // The text of a print made from the saved file shows that the word went through as letters:
    // one drawn as pixels would leave pdftotext nothing to find.
    if (Have("test -x /usr/bin/pdftotext")) {
        Doc back = Open(out);
        ASSERT_TRUE(back);
        const std::filesystem::path pdf = dir / "wmf.pdf";
        ASSERT_TRUE(back->SavePdf(CString(pdf.u16string().c_str())));
        EXPECT_NE(Output("/usr/bin/pdftotext '" + pdf.string() + "' -").find("Iconlabel"), std::string::npos);
    }
}

// Plain VML shapes of a w:pict become drawing objects of their kind, placed by their style: a
// rectangle 72 pt from the page's edge, 144 pt wide, spans 254 to 762 (0.1 mm). A shape without a
// size places nothing.
TEST_F(DocxDrawings, VmlShapesBecomeDrawingObjects)
{
    const std::string v = "urn:schemas-microsoft-com:vml";
    const std::string page = "position:absolute;mso-position-horizontal-relative:page;mso-position-vertical-relative:page;";
    // Four shapes in one w:pict: a filled rectangle and an unfilled oval placed from the page's
    // edges, a triangle without a position, which stands in the line, and a rectangle of zero
    // width. The first three must give an object and the fourth none, hence the count of 3 below.
    const std::string body =
        "<w:p><w:r><w:t>Shapes</w:t></w:r><w:r><w:pict>"
        "<v:rect xmlns:v=\"" + v + "\" style=\"" + page + "margin-left:72pt;margin-top:72pt;width:144pt;height:36pt\" "
        "fillcolor=\"red\" strokecolor=\"#00f\"/>"
        "<v:oval xmlns:v=\"" + v + "\" style=\"" + page + "margin-left:0;margin-top:144pt;width:72pt;height:72pt\" filled=\"f\"/>"
        "<v:shape xmlns:v=\"" + v + "\" type=\"#_x0000_t5\" style=\"width:36pt;height:36pt\"/>"
        "<v:rect xmlns:v=\"" + v + "\" style=\"width:0;height:36pt\"/>"
        "</w:pict></w:r></w:p>";
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 3u);
    std::vector<DRect> rects;
    for (const TPtr<I_entity>& o : objects)
        rects.push_back(query<I_anchor>(o)->get_rect(doc->context));
    // Sorted by falling width, so the checks do not depend on the order in which objects are
    // listed. The widths are 144, 72 and 36 pt, 508, 254 and 127 units, so no two tie and the
    // indexes 0, 1 and 2 are the rectangle, the oval and the triangle.
    std::sort(rects.begin(), rects.end(), [](const DRect& a, const DRect& b) { return a.x1 - a.x0 > b.x1 - b.x0; });
    EXPECT_NEAR(rects[0].x0, 254, 1);
    EXPECT_NEAR(rects[0].x1, 762, 1);
    EXPECT_NEAR(rects[0].y0, 254, 1);
    EXPECT_NEAR(rects[1].x1 - rects[1].x0, 254, 1); // the oval, 72 pt
    EXPECT_NEAR(rects[2].x1 - rects[2].x0, 127, 1); // the triangle in the line, 36 pt
    EXPECT_EQ(MainText(doc.get()).substr(0, 6), u"Shapes");
    // The rectangle keeps its fill and line colours (the site reports the fill as the back colour).
    CQVWordImpExSite site;
    site.SetWDocument(doc.get());
    INT count = 0;
    ASSERT_EQ(site.GetDrawingCount(&count), S_OK);
    bool red = false;
    // The rectangle is found by its red fill and not by its index. The conditions run from left to
    // right, so an item is asked for its colour after the site has really handed one out.
    for (INT i = 0; i < count; ++i) {
        std::unique_ptr<CQVDrItem> item;
        COLORREF fill = 0, line = 0;
        if (site.GetDrawing(i, &item) == S_OK && item && item->GetBackColor(&fill) == S_OK && fill == RGB(255, 0, 0)) {
            // Notes that the rectangle was met. The colour of the line is tested inside the
            // condition, so without this flag a document that had lost its red fill would pass
            // with nothing tested.
            red = true;
            EXPECT_EQ(item->GetLineColor(&line), S_OK);
            EXPECT_EQ(line, RGB(0, 0, 255));
        }
    }
    EXPECT_TRUE(red);
}

// Floating drawings stack by their anchors' relativeHeight and their VML z-index, not by where
// they stand in the text; drawings without either keep their order among themselves.
TEST_F(DocxDrawings, DrawingsStackByTheirRelativeHeight)
{
    const std::string v = "urn:schemas-microsoft-com:vml";
    // The last argument is raw style text with its own leading semicolon, such as ";z-index:3", or
    // empty for a shape without a stacking key.
    auto rect = [&](int left, const char* z) {
        return "<w:r><w:pict><v:rect xmlns:v=\"" + v + "\" style=\"position:absolute;"
               "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;margin-left:" +
               std::to_string(left) + "pt;margin-top:72pt;width:100pt;height:100pt" + z +
               "\" fillcolor=\"red\"/></w:pict></w:r>";
    };
    const std::string wp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string wps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
    // An ellipse in DrawingML with its stacking key as a parameter. Its left edge comes in points
    // and is written in EMU, 12700 to the point, so 100 becomes 1270000, also the shape's width
    // and height. The left edge serves as the id too, which keeps the ids within a document apart.
    auto shape = [&](int left, const char* height) {
        const std::string emu = std::to_string(std::int64_t(left) * 12700);
        return "<w:r><w:drawing><wp:anchor xmlns:wp=\"" + wp + "\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
               "simplePos=\"0\" relativeHeight=\"" + height + "\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" "
               "allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>" +
               emu + "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>3657600"
               "</wp:posOffset></wp:positionV><wp:extent cx=\"1270000\" cy=\"1270000\"/><wp:wrapNone/>"
               "<wp:docPr id=\"" + std::to_string(left) + "\" name=\"Shape\"/><a:graphic xmlns:a=\"" + a +
               "\"><a:graphicData uri=\"" + wps + "\"><wps:wsp xmlns:wps=\"" + wps + "\"><wps:cNvSpPr/><wps:spPr>"
               "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"1270000\"/></a:xfrm><a:prstGeom "
               "prst=\"ellipse\"><a:avLst/></a:prstGeom></wps:spPr><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>"
               "</wp:anchor></w:drawing></w:r>";
    };
    struct Case {
        const char* name;
        std::string runs;
        // Left edges identify the shapes, because each shape of a case has its own. The list is
        // compared with the order in which Objects returns the drawings, so the lowest comes first
        // there too.
        std::vector<int> lefts; // pt from the page's edge, bottom first
    };
    // In the first case the keys 3, 1 and 2 at 0, 100 and 200 pt sort to 1, 2, 3, that is 100,
    // 200, 0. A negative z-index lies below a positive one. In the third case 251659264 is above
    // 251658240, so the shape named first ends on top. Without keys the order of the text remains.
    const Case cases[] = {
        {"VML z-index", rect(0, ";z-index:3") + rect(100, ";z-index:1") + rect(200, ";z-index:2"), {100, 200, 0}},
        {"behind the text", rect(0, ";z-index:1") + rect(100, ";z-index:-251658240"), {100, 0}},
        {"relativeHeight", shape(0, "251659264") + shape(100, "251658240"), {100, 0}},
        {"without keys", rect(0, "") + rect(100, ""), {0, 100}},
    };
    for (const Case& c : cases) {
        Doc doc = OpenParts({"<w:p><w:r><w:t>Stacked</w:t></w:r>" + c.runs + "</w:p>", {}, {}});
        ASSERT_TRUE(doc) << c.name;
        doc->LayoutAllBodies();
        std::vector<int> lefts;
        // Turns tenths of a millimetre back into points. Rounding is needed because the rectangle
        // may have been rounded already: 100 pt is 352.8 units, and 353 * 72 / 254 is 100.06,
        // which must compare equal to 100.
        for (const TPtr<I_entity>& o : Objects(doc.get()))
            lefts.push_back(int(std::lround(query<I_anchor>(o)->get_rect(doc->context).x0 * 72 / 254)));
        EXPECT_EQ(lefts, c.lefts) << c.name;
    }
}

// Pictures of headers and footers open in their bodies, print on the page, and save back into
// their own parts with relationships of those parts, which python3-docx and LibreOffice read.
TEST_F(DocxDrawings, HeaderAndFooterPicturesOpenPrintAndSaveBack)
{
    if (!Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1"))
        GTEST_SKIP() << "python3-docx is not installed";
    ASSERT_TRUE(Have(("/usr/bin/python3 '" + Script("make_header_picture_docx.py") + "' '" + dir.string() + "' '" +
                      png.string() + "'")
                         .c_str()));
    Doc doc = Open(dir / "header.docx");
    ASSERT_TRUE(doc);
    const SectionRecord& section = doc->GetSection(0);
    // Header and footer are text bodies of their own, kept in the section's table; the test uses
    // entry 1 for the header and entry 4 for the footer. Either may be null, so both are checked
    // before their anchors are counted.
    CTextBody* header = section.headerFooter[1];
    CTextBody* footer = section.headerFooter[4];
    ASSERT_TRUE(header && footer);
    EXPECT_EQ(header->drawingAnchors.GetCount(), 1);
    EXPECT_EQ(footer->drawingAnchors.GetCount(), 1);

    // Lists the printed widths in inches of the pictures in a PDF. Heading rows fail the reading
    // of the numbers and masks fail the type test. The widths are sorted, so the caller need not
    // know whether the header or the footer was printed first.
    auto printedImages = [&](const std::filesystem::path& pdf) {
        std::vector<double> widths;
        std::istringstream lines(Output("/usr/bin/pdfimages -list '" + pdf.string() + "'"));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream f(line);
            std::string page, num, type;
            double width = 0, height = 0, xppi = 0, yppi = 0;
            std::string colour, comp, bpc, enc, interp, object, id;
            if (f >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> enc >> interp >> object >> id >>
                    xppi >> yppi &&
                type == "image")
                widths.push_back(width / xppi);
        }
        std::sort(widths.begin(), widths.end());
        return widths;
    };
    if (Have("test -x /usr/bin/pdfimages")) {
        const std::filesystem::path pdf = dir / "header.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const std::vector<double> widths = printedImages(pdf);
        // The count must hold before elements 0 and 1 are used. Two pictures of different widths,
        // 0.5 and 1 in, show that neither was printed twice in place of the other.
        ASSERT_EQ(widths.size(), 2u);
        EXPECT_NEAR(widths[0], 0.5, 0.05);
        EXPECT_NEAR(widths[1], 1.0, 0.05);
    }

    const std::filesystem::path out = dir / "saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    // Each picture's relationship is its own part's.
    const std::string seen = Output(
        "/usr/bin/python3 -c \"import docx, sys\n"
        "d = docx.Document(sys.argv[1])\n"
        "A = '{http://schemas.openxmlformats.org/drawingml/2006/main}blip'\n"
        "R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}embed'\n"
        "for part in (d.sections[0].header, d.sections[0].footer):\n"
        "    for b in part._element.iter(A):\n"
        "        img = part.part.related_parts[b.get(R)]\n"
        "        print(img.content_type, len(img.blob) > 0)\n"
        "print(d.sections[0].header.paragraphs[0].text.strip())\" '" + out.string() + "'");
    // A line for each picture, header before footer, then the header's text. The script looks each
    // id up among the relationships of the part the picture stands in; an id of another part would
    // end it with an error, and the lines would be missing here.
    EXPECT_EQ(seen, "image/png True\nimage/png True\nLogo\n");
    Doc again = Open(out);
    EXPECT_EQ(again->GetSection(0).headerFooter[1]->drawingAnchors.GetCount(), 1);
    EXPECT_EQ(again->GetSection(0).headerFooter[4]->drawingAnchors.GetCount(), 1);
    if (Have("test -x /usr/bin/soffice") && Have("test -x /usr/bin/pdfimages")) {
        const std::filesystem::path profile = dir / "lo-profile";
        Output("cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" + profile.string() +
               " --headless --convert-to pdf --outdir '" + (dir / "lo").string() + "' '" + out.string() +
               "' >/dev/null 2>&1");
        // A reader other than python3-docx must find both pictures on the printed page, which it
        // can do when the two parts carry working relationships.
        EXPECT_EQ(printedImages(dir / "lo" / "saved.pdf").size(), 2u);
    }
}

// A floating picture placed by alignment stands where its alignment puts it: centred between
// the page's edges, at the bottom of the text area.
TEST_F(DocxDrawings, AnAlignedPictureStandsWhereItsAlignmentPutsIt)
{
    const std::filesystem::path file = dir / "aligned.docx";
    // The text opens a paragraph and leaves it open, so that the picture's run lands in the same
    // paragraph. The position markup is handed over separately, which lets the next test use the
    // helper with other bases.
    WriteFloatingPicture(file, "<w:p><w:r><w:t>Aligned:</w:t></w:r>",
                         "<wp:positionH relativeFrom=\"page\"><wp:align>center</wp:align></wp:positionH>"
                         "<wp:positionV relativeFrom=\"margin\"><wp:align>bottom</wp:align></wp:positionV>");
    Doc doc = Open(file);
    ASSERT_TRUE(doc);
    const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    // Centring across the page gives a left edge of (2100 - 508) / 2 = 796.
    const DRect r = query<I_anchor>(objects[0])->get_rect(doc->context);
    // A4: 2100 x 2970 with 254 margins; the picture is 508 x 254.
    EXPECT_NEAR(r.x0, 796, 2);
    // Bottom alignment fixes the lower edge, so y1 is compared and not y0: 2970 - 254 = 2716, with
    // the top at 2462.
    EXPECT_NEAR(r.y1, 2970 - 254, 2);
}

// A floating picture goes out from the bases and alignments its file gave, not from the page,
// and stands where it stood when opened again.
TEST_F(DocxDrawings, AFloatingPictureSavesItsPositionFromItsOwnBases)
{
    // Position is the markup the file is given, and saved is a piece of text the exported document
    // must contain. The comparison is made on text, so the order of elements and attributes counts
    // as well as the values.
    struct Case {
        std::string position, saved;
    };
    // The cases cover alignments, offsets from the margin and the paragraph, offsets from the
    // page, and a mix of both kinds. The offsets are multiples of 3600 EMU (360000 is 100 tenths
    // of a millimetre), so they can come back digit for digit. The third case's text runs on into
    // the extent, 1828800 x 914400 for a picture of 508 x 254, which checks the size too.
    const std::vector<Case> cases = {
        {"<wp:positionH relativeFrom=\"page\"><wp:align>center</wp:align></wp:positionH><wp:positionV "
         "relativeFrom=\"margin\"><wp:align>bottom</wp:align></wp:positionV>",
         "<wp:positionH relativeFrom=\"page\"><wp:align>center</wp:align></wp:positionH><wp:positionV "
         "relativeFrom=\"margin\"><wp:align>bottom</wp:align></wp:positionV>"},
        {"<wp:positionH relativeFrom=\"margin\"><wp:posOffset>360000</wp:posOffset></wp:positionH><wp:positionV "
         "relativeFrom=\"paragraph\"><wp:posOffset>180000</wp:posOffset></wp:positionV>",
         "<wp:positionH relativeFrom=\"margin\"><wp:posOffset>360000</wp:posOffset></wp:positionH><wp:positionV "
         "relativeFrom=\"paragraph\"><wp:posOffset>180000</wp:posOffset></wp:positionV>"},
        // Far down the page: no unit lost or gained on the way through the drawing site.
        {"<wp:positionH relativeFrom=\"page\"><wp:posOffset>3600000</wp:posOffset></wp:positionH><wp:positionV "
         "relativeFrom=\"page\"><wp:posOffset>7200000</wp:posOffset></wp:positionV>",
         "<wp:positionH relativeFrom=\"page\"><wp:posOffset>3600000</wp:posOffset></wp:positionH><wp:positionV "
         "relativeFrom=\"page\"><wp:posOffset>7200000</wp:posOffset></wp:positionV><wp:extent cx=\"1828800\" "
         "cy=\"914400\"/>"},
        {"<wp:positionH relativeFrom=\"column\"><wp:align>right</wp:align></wp:positionH><wp:positionV "
         "relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionV>",
         "<wp:positionH relativeFrom=\"column\"><wp:align>right</wp:align></wp:positionH><wp:positionV "
         "relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionV>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const std::filesystem::path file = dir / "based.docx";
        // The cases share one file name, so the file of the case before is removed and the new
        // package starts out empty.
        std::filesystem::remove(file);
        // The picture hangs on the second paragraph. An offset from the paragraph therefore
        // differs from one counted from the top of the text, and mixing up the two would show.
        WriteFloatingPicture(file, "<w:p><w:r><w:t>First paragraph.</w:t></w:r></w:p><w:p><w:r><w:t>Placed:</w:t></w:r>",
                             c.position);
        Doc doc = Open(file);
        ASSERT_TRUE(doc);
        const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
        ASSERT_EQ(objects.size(), 1u);
        const DRect r = query<I_anchor>(objects[0])->get_rect(doc->context);

        const std::filesystem::path out = dir / "based-saved.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        // Reads the document part straight from the saved file, so the exporter's own output is
        // compared without a reader in between.
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_NE(xml.find(c.saved), std::string::npos) << xml;
        Doc again = Open(out);
        ASSERT_TRUE(again);
        const std::vector<TPtr<I_entity>> back = Objects(again.get());
        ASSERT_EQ(back.size(), 1u);
        const DRect r2 = query<I_anchor>(back[0])->get_rect(again->context);
        // The markup can be right and still be read differently, so the place on the page is
        // compared as well, to within a tenth of a millimetre.
        EXPECT_NEAR(r2.x0, r.x0, 1);
        EXPECT_NEAR(r2.y0, r.y0, 1);
    }
}

// A picture inside a group given only in the newer markup opens at its place in the group.
TEST_F(DocxDrawings, APictureInANewerGroupOpensInItsPlace)
{
    const std::filesystem::path file = dir / "group.docx";
    auto pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                          u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    // Readers find the main part through this relationship of the package, so it has to be there
    // as well as the part.
    pkg->relationships().add(main, kRel + u"officeDocument");
    pkgzip::Part* picture = pkg->create_part(u"/word/media/image1.png", u"image/png");
    std::ifstream in(png, std::ios::binary);
    WritePart(picture, std::string(std::istreambuf_iterator<char>(in), {}));
    // The package gives out the id, so the relationship is added before the markup that names it
    // is put together. Copying its UTF-16 units into a narrow string keeps the text because such
    // ids are plain ASCII.
    const std::u16string id16 = main->relationships().add(picture, kRel + u"image")->id();
    const std::string id(id16.begin(), id16.end());
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
    // The child extent of the group equals its own extent and the child offset is 0, so offsets
    // inside the group are real distances. The picture's left edge is 914400 + 1828800 = 2743200
    // EMU, 3 in or 762 units from the page's edge.
    auto xfrm = [](const char* x, const char* y, const char* cx, const char* cy) {
        return std::string("<a:xfrm><a:off x=\"") + x + "\" y=\"" + y + "\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy +
               "\"/></a:xfrm>";
    };
    WritePart(main, Wrap("document",
                         "<w:body><w:p><w:r><w:t>Group:</w:t></w:r><w:r><w:drawing><wp:anchor "
                         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                         "simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" "
                         "allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\">"
                         "<wp:posOffset>914400</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\">"
                         "<wp:posOffset>914400</wp:posOffset></wp:positionV><wp:extent cx=\"2743200\" cy=\"914400\"/>"
                         "<wp:wrapNone/><wp:docPr id=\"1\" name=\"Group 1\"/><a:graphic xmlns:a=\"" + a +
                             "\"><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
                             "<wpg:wgp xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\" "
                             "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
                             "<wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2743200\" "
                             "cy=\"914400\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"2743200\" cy=\"914400\"/></a:xfrm>"
                             "</wpg:grpSpPr><pic:pic xmlns:pic=\"" + p +
                             "\"><pic:nvPicPr><pic:cNvPr id=\"2\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
                             "<pic:blipFill><a:blip r:embed=\"" + id + "\"/><a:stretch><a:fillRect/></a:stretch>"
                             "</pic:blipFill><pic:spPr>" + xfrm("1828800", "0", "914400", "914400") +
                             "<a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic><wps:wsp><wps:cNvSpPr/><wps:spPr>" +
                             xfrm("0", "0", "914400", "914400") +
                             "<a:prstGeom prst=\"ellipse\"/></wps:spPr><wps:bodyPr/></wps:wsp></wpg:wgp></a:graphicData>"
                             "</a:graphic></wp:anchor></w:drawing></w:r></w:p></w:body>"));
    // Commit writes the package out, and the reset gives it up before the same file is opened for
    // reading.
    pkg->commit();
    pkg.reset();
    Doc doc = Open(file);
    ASSERT_TRUE(doc);
    std::vector<DRect> rects;
    for (const TPtr<I_entity>& o : Objects(doc.get()))
        rects.push_back(query<I_anchor>(o)->get_rect(doc->context));
    ASSERT_EQ(rects.size(), 2u);
    // Sorted by left edge, since the picture comes first in the markup and would otherwise decide
    // which index is which.
    std::sort(rects.begin(), rects.end(), [](const DRect& l, const DRect& r) { return l.x0 < r.x0; });
    // The ellipse at the group's corner (1 in), the picture 2 in to its right, both 1 in square.
    EXPECT_NEAR(rects[0].x0, 254, 2);
    EXPECT_NEAR(rects[1].x0, 762, 2);
    EXPECT_NEAR(rects[1].y0, 254, 2);
    EXPECT_NEAR(rects[1].x1 - rects[1].x0, 254, 2);
    // The two members become drawings of their own, each with an anchor in the main body, and not
    // one object for the whole group.
    EXPECT_EQ(doc->GetMainBody()->drawingAnchors.GetCount(), 2);
}

// A picture in a table cell opens in the cell's line and saves back into the cell.
TEST_F(DocxDrawings, ACellPictureOpensPrintsAndSavesBack)
{
    if (!Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1"))
        GTEST_SKIP() << "python3-docx is not installed";
    ASSERT_TRUE(Have(("/usr/bin/python3 '" + Script("make_cell_picture_docx.py") + "' '" + dir.string() + "' '" +
                      png.string() + "'")
                         .c_str()));
    Doc doc = Open(dir / "cell.docx");
    ASSERT_TRUE(doc);
    // Takes the first table among the body's fields; the loop ends as soon as one is found. The
    // kind is tested first, which is what makes the cast to GFieldTable below valid.
    GField* f = nullptr;
    CTextBody* main = doc->GetMainBody();
    for (int i = 0; i < main->fields.GetCount() && !f; ++i)
        if (main->fields[i]->m_nKind == GField::Table)
            f = main->fields[i];
    ASSERT_NE(f, nullptr);
    CTable* table = static_cast<GFieldTable*>(f)->m_pTable;
    // A cell has a text body of its own, and the anchor must be found there. Had the picture been
    // hung on the main body it could still print, but it would not move with its cell.
    CTextBody* cell = table->GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody();
    ASSERT_EQ(cell->drawingAnchors.GetCount(), 1);

    // Where the picture's red stands on the first page drawn at 96 dpi, and how many pixels.
    auto redOnPage = [](CWDocument& d, int& red) {
        // The page is drawn into a bitmap in memory, 794 x 1123 pixels for an A4 page at 96 dpi.
        // The bitmap is made to match the screen, since a new memory DC holds a monochrome one and
        // a match to that would lose the colours.
        HDC dc = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 794, 1123);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 794, 1123};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        d.LayoutAllBodies();
        d.DrawPage(dc, 0);
        // GetPixel takes logical coordinates, and drawing the page may leave another mapping mode
        // and other origins behind. These three calls make one unit one pixel from the top left
        // corner, so the loops below read the bitmap itself.
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        if (getenv("QVW_KEEP_PNG"))
            GdiSaveDCPng(dc, getenv("QVW_KEEP_PNG"));
        red = 0;
        // Starts inside out, with left and top at the far edges and right and bottom at 0, so the
        // first red pixel sets all four sides. Right and bottom lie one past the last red pixel,
        // so their differences are widths. With no red the box stays inside out, and the pixel
        // count tells that case.
        RECT box{794, 1123, 0, 0};
        for (int y = 0; y < 1123; ++y)
            for (int x = 0; x < 794; ++x)
                if (GetPixel(dc, x, y) == RGB(0xc0, 0x30, 0x20)) {
                    ++red;
                    box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                               std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
                }
        // A bitmap cannot be deleted while a DC holds it, so the old one is put back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return box;
    };
    // The picture stands in the cell's line: its red fills a 1-inch box (96 x 64 pixels, less the
    // picture's outline) right of "Logo" inside the first cell, below the paragraph before the table.
    auto expectInCell = [&](CWDocument& d) {
        int red = 0;
        const RECT box = redOnPage(d, red);
        // 3840 pixels out of the 96 x 64 = 6144 the picture covers, which leaves room for its
        // outline and for blended edges. It also rules out an empty box, which the comparisons of
        // width and place after it could partly satisfy.
        EXPECT_GT(red, 80 * 48);
        EXPECT_LE(box.right - box.left, 96);
        EXPECT_GT(box.left, 150);  // past the left margin and "Logo"
        EXPECT_LT(box.right, 397); // inside the first of two cells across the text width
        EXPECT_GT(box.top, 110);   // below the paragraph before the table
        EXPECT_LT(box.bottom, 300);
    };
    expectInCell(*doc);
    if (Have("test -x /usr/bin/pdfimages")) {
        const std::filesystem::path pdf = dir / "cell.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        std::istringstream lines(Output("/usr/bin/pdfimages -list '" + pdf.string() + "'"));
        std::string line;
        std::vector<double> widths;
        while (std::getline(lines, line)) {
            std::istringstream f(line);
            std::string page, num, type, colour, comp, bpc, enc, interp, object, id;
            double width = 0, height = 0, xppi = 0, yppi = 0;
            if (f >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> enc >> interp >> object >> id >>
                    xppi >> yppi &&
                type == "image")
                widths.push_back(width / xppi);
        }
        ASSERT_EQ(widths.size(), 1u);
        EXPECT_NEAR(widths[0], 1.0, 0.05);
    }
    // The native file keeps the picture in its cell: it opens bound and draws there again.
    const std::filesystem::path native = dir / "cell.qzw";
    // The native format is a separate way of saving from the .docx export, so it is written and
    // read on its own, and the same check of the page is applied to the copy.
    ASSERT_TRUE(doc->OnSaveDocument(CString(native.u16string().c_str())));
    {
        // The copy is held by a plain pointer because MFC's OnCloseDocument deletes the document
        // by default. It must not be used after that call, nor be handed to an owner that would
        // delete it again.
        auto* copy = new CWDocument;
        ASSERT_TRUE(copy->OnOpenDocument(CString(native.u16string().c_str())));
        EXPECT_EQ(copy->unboundAnchors, 0);
        expectInCell(*copy);
        copy->OnCloseDocument();
    }

    const std::filesystem::path out = dir / "saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    const std::string seen = Output("/usr/bin/python3 -c \"import docx, sys\n"
                                    "d = docx.Document(sys.argv[1])\n"
                                    "c = d.tables[0].cell(0, 0)\n"
                                    "print(len(c._element.findall('.//{http://schemas.openxmlformats.org/drawingml/2006/main}blip')), "
                                    "c.text.strip())\" '" + out.string() + "'");
    // The script searches for pictures inside the first cell's element alone, so a picture written
    // beside the table would give 0.
    EXPECT_EQ(seen, "1 Logo\n");
}

// A cropped picture shows only its shown part: DrawingML's srcRect, VML's crop attributes and a
// newer group's picture member cut the picture before it is loaded (it was shown whole, squeezed
// into the cropped size). Saved, the media part is the shown part. Crops that cut nothing or
// leave nothing keep the whole picture.
TEST_F(DocxDrawings, CroppedPicturesShowTheirShownPart)
{
    if (!Have("/usr/bin/python3 -c 'import PIL' 2>/dev/null"))
        GTEST_SKIP() << "python3-pil is missing";
    // 200 x 100 pixels: red, blue above; green, yellow below.
    const std::filesystem::path quarters = dir / "quarters.png";
    // +append joins two fields side by side and -append puts the rows one below the other, which
    // gives four fields of 100 x 50 pixels. Every quarter has its own colour, so one corner pixel
    // tells which part is left after a cut.
    ASSERT_TRUE(Have(("/usr/bin/convert \\( -size 100x50 xc:'#ff0000' xc:'#0000ff' +append \\) \\( -size 100x50 "
                      "xc:'#00ff00' xc:'#ffff00' +append \\) -append '" + quarters.string() + "'").c_str()));
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
    // The crop stands between the picture's reference and its stretch, where the schema has it.
    // The same markup serves for the in-line picture and for the group's member.
    auto pic = [&](const std::string& srcRect) {
        return "<pic:pic xmlns:pic=\"" + p + "\"><pic:nvPicPr><pic:cNvPr id=\"2\" name=\"q.png\"/><pic:cNvPicPr/>"
               "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"RID\"/>" + srcRect +
               "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
               "<a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>";
    };
    auto inlinePicture = [&](const std::string& srcRect) {
        return "<w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
               "wordprocessingDrawing\"><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"P\"/>"
               "<a:graphic xmlns:a=\"" + a + "\"><a:graphicData uri=\"" + p + "\">" + pic(srcRect) +
               "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    };
    // VML writes crops as attributes of the image data, either as plain fractions or in 65536ths
    // marked with an f, so 32768f is a half.
    auto vmlPicture = [&](const std::string& crop) {
        return "<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"width:72pt;height:72pt\">"
               "<v:imagedata r:id=\"RID\" " + crop + "/></v:shape></w:pict></w:r>";
    };
    auto groupPicture = [&](const std::string& srcRect) {
        return "<w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
               "wordprocessingDrawing\" simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" "
               "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\">"
               "<wp:posOffset>914400</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>"
               "914400</wp:posOffset></wp:positionV><wp:extent cx=\"914400\" cy=\"914400\"/><wp:wrapNone/>"
               "<wp:docPr id=\"1\" name=\"G\"/><a:graphic xmlns:a=\"" + a + "\"><a:graphicData uri=\"http://schemas."
               "microsoft.com/office/word/2010/wordprocessingGroup\"><wpg:wgp xmlns:wpg=\"http://schemas.microsoft.com/"
               "office/word/2010/wordprocessingGroup\"><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
               "<a:ext cx=\"914400\" cy=\"914400\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"914400\" cy=\"914400\"/>"
               "</a:xfrm></wpg:grpSpPr>" + pic(srcRect) + "</wpg:wgp></a:graphicData></a:graphic></wp:anchor>"
               "</w:drawing></w:r>";
    };
    // The pictures are drawn one inch square whatever the crop, so their size on the page says
    // nothing about it. The saved media part does: its pixel size shows how much was cut and its
    // top left colour shows from which side.
    const struct {
        const char* name;
        std::string body;
        // srcRect counts in thousandths of a percent, so 50000 at right and bottom leaves the 100
        // x 50 red quarter, and at left and top the yellow one. A VML left crop of 0.25 takes 50
        // of 200 pixels and leaves 150. Sides of 60000 each add up to 120 percent and leave
        // nothing, so the whole 200 x 100 picture is expected.
        int width, height;
        const char* corner; // the top left pixel's colour
    } cases[] = {
        {"srcRect right and bottom", inlinePicture("<a:srcRect r=\"50000\" b=\"50000\"/>"), 100, 50, "255,0,0"},
        {"srcRect left and top", inlinePicture("<a:srcRect l=\"50000\" t=\"50000\"/>"), 100, 50, "255,255,0"},
        {"srcRect in percent", inlinePicture("<a:srcRect l=\"50%\"/>"), 100, 100, "0,0,255"},
        {"VML fractions", vmlPicture("cropright=\"32768f\" cropbottom=\".5\""), 100, 50, "255,0,0"},
        {"VML left crop", vmlPicture("cropleft=\"0.25\""), 150, 100, "255,0,0"},
        {"group member", groupPicture("<a:srcRect t=\"50000\"/>"), 200, 50, "0,255,0"},
        {"negative sides pad", inlinePicture("<a:srcRect l=\"-20000\" t=\"-5000\"/>"), 200, 100, "255,0,0"},
        {"nothing left", inlinePicture("<a:srcRect l=\"60000\" r=\"60000\"/>"), 200, 100, "255,0,0"},
        {"unreadable VML", vmlPicture("croptop=\"much\""), 200, 100, "255,0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = Open(OnePicturePackage(dir / "crop.docx", quarters, c.body));
        ASSERT_TRUE(doc);
        ASSERT_EQ(Objects(doc.get()).size(), 1u);
        const std::filesystem::path out = dir / "crop-saved.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        pkgzip::PackagePtr saved = pkgzip::zip_package(out.u16string());
        ASSERT_TRUE(saved);
        std::string media;
        for (pkgzip::Part* part : saved->parts())
            if (part->name().str().rfind(u"/word/media/", 0) == 0) {
                auto bytes = part->stream()->content();
                media.assign(bytes.begin(), bytes.end());
            }
        ASSERT_FALSE(media.empty());
        const std::filesystem::path shown = dir / "shown.png";
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // disk before the script opens the file.
        std::ofstream(shown, std::ios::binary) << media;
        // Converting to RGB gives three channels whatever the PNG's own colour mode. The pixel one
        // step in from the corner is read, and size and colour are joined into the five printed
        // values.
        const std::string seen = Output("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                        "p = Image.open(sys.argv[1]).convert('RGB'); q = p.getpixel((1, 1)); "
                                        "print('%d %d %d,%d,%d' % (p.size + q))\" '" + shown.string() + "'");
        EXPECT_EQ(seen, std::to_string(c.width) + " " + std::to_string(c.height) + " " + c.corner + "\n");
        // LibreOffice prints the saved picture with the shown part's pixels.
        if (&c == &cases[0] && Have("test -x /usr/bin/soffice && test -x /usr/bin/pdfimages")) {
            // Only the first case gets here, as its address is compared with that of the table's
            // first row. The fixed 100 x 50 expected below is that row's result.
            const std::filesystem::path profile = dir / "lo-profile";
            Output("cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" + profile.string() +
                   " --headless --convert-to pdf --outdir '" + dir.string() + "' '" + out.string() + "' >/dev/null 2>&1");
            std::istringstream list(Output("/usr/bin/pdfimages -list '" + (dir / "crop-saved.pdf").string() + "'"));
            std::string line;
            int width = 0, height = 0;
            // Rows 0 and 1 of the listing are the column names and the dashes, so row 2 is the
            // first picture. If there is none, width and height stay 0 and the checks below fail.
            for (int n = 0; std::getline(list, line); ++n)
                if (n == 2) {
                    std::istringstream fields(line);
                    std::string page, num, type;
                    fields >> page >> num >> type >> width >> height;
                }
            EXPECT_EQ(width, 100);
            EXPECT_EQ(height, 50);
        }
    }
}

// A cropped picture keeps what shows through: the clear part of a PNG's alpha or of a GIF's
// transparent colour shows the page, not black.
TEST_F(DocxDrawings, CroppedPicturesKeepTheirClearParts)
{
    if (!Have("test -x /usr/bin/convert && test -x /usr/bin/pdftoppm"))
        GTEST_SKIP() << "ImageMagick or pdftoppm is missing";
    // The crop takes a quarter from the left, 50 of the 200 pixels. Of the 150 that remain the
    // first 50 are red and the other 100 clear.
    const std::string body =
        "<w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
        "<wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"P\"/><a:graphic xmlns:a=\"http://"
        "schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData uri=\"http://schemas.openxmlformats.org/"
        "drawingml/2006/picture\"><pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
        "<pic:nvPicPr><pic:cNvPr id=\"2\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
        "r:embed=\"RID\"/><a:srcRect l=\"25000\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr>"
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
        "</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    // 200 x 100 pixels: red on the left, clear on the right; cut to its right three quarters,
    // a third red and two thirds clear in a 72-point square.
    for (const char* kind : {"PNG32", "GIF"}) {
        SCOPED_TRACE(kind);
        // The format name does two jobs: it goes in front of the path to tell convert what to
        // write, and its first letter picks the extension the package part will carry.
        const std::filesystem::path picture = dir / (std::string("half-clear.") + (kind[0] == 'P' ? "png" : "gif"));
        // Without a background chunk, which readers lay transparency over.
        ASSERT_TRUE(Have(("/usr/bin/convert -size 100x100 xc:'#ff0000' xc:none +append -define png:exclude-chunks=bKGD " +
                          std::string(kind) + ":'" + picture.string() + "'").c_str()));
        Doc doc = Open(OnePicturePackage(dir / "clear.docx", picture, body));
        ASSERT_TRUE(doc);
        const std::filesystem::path pdf = dir / "clear.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        // At 72 dpi one pixel is one point, so distances in the rendered page can be compared with
        // the markup's sizes directly.
        const PagePixels page = RenderFirstPage(pdf, 72, dir);
        ASSERT_GT(page.width, 0);
        // The box holds left, top, right and bottom of the pixels that pass the test. Red is 50 of
        // 150 pixels across a width of 72 pt, so 24 wide, and it fills the full height of 72.
        const std::array<int, 4> red = page.Box([](int r, int g, int b) { return r > 200 && g < 60 && b < 60; });
        EXPECT_NEAR(red[2] - red[0], 24, 2);
        EXPECT_NEAR(red[3] - red[1], 72, 2);
        // Beside the red third, within the square, the page shows: nothing dark.
        size_t dark = 0;
        // Walks the clear part, from 2 pixels right of the red to 70 pixels from the red's left
        // edge, just inside the 72-point square. The margins keep blended edge pixels out of the
        // count, and the test against the page's width keeps the index within its row.
        for (int y = red[1] + 2; y < red[3] - 2; ++y)
            for (int x = red[2] + 2; x < red[0] + 70 && x < page.width; ++x) {
                const unsigned char* p = &page.rgb[(size_t(y) * size_t(page.width) + size_t(x)) * 3];
                dark += p[0] < 128 && p[1] < 128 && p[2] < 128;
            }
        EXPECT_EQ(dark, 0u);
    }
}

// LibreOffice writes every picture as a compatibility block: a DrawingML choice and a VML
// fallback without the crop that places an in-line picture on the page. The picture is read from
// its choice: it stands in its line, cut to its shown part (it floated above its paragraph,
// whole).
TEST_F(DocxDrawings, ALibreOfficeCroppedPictureStaysInItsLineCropped)
{
    if (!Have("test -x /usr/bin/soffice && /usr/bin/python3 -c 'import PIL' 2>/dev/null"))
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) or python3-pil is missing";
    const std::filesystem::path quarters = dir / "quarters.png";
    // Four coloured quarters of 100 x 50 pixels, stored with a density of 96 pixels to the inch so
    // that the picture has a natural size to compare with.
    ASSERT_TRUE(Have(("/usr/bin/convert \\( -size 100x50 xc:'#ff0000' xc:'#0000ff' +append \\) \\( -size 100x50 "
                      "xc:'#00ff00' xc:'#ffff00' +append \\) -append -units PixelsPerInch -density 96 '" +
                      quarters.string() + "'").c_str()));
    ASSERT_TRUE(Have(("/usr/bin/python3 '" + Script("make_cropped_fodt.py") + "' '" + dir.string() + "' '" +
                      quarters.string() + "'").c_str()));
    const std::filesystem::path profile = dir / "lo-profile";
    Output("cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" + profile.string() +
           " --headless --convert-to 'docx:MS Word 2007 XML' --outdir '" + dir.string() + "' '" +
           (dir / "cropped.fodt").string() + "' >/dev/null 2>&1");
    ASSERT_TRUE(std::filesystem::exists(dir / "cropped.docx"));
    Doc doc = Open(dir / "cropped.docx");
    ASSERT_TRUE(doc);
    const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(CWPlaceHolder::FromEntity(objects[0])->mode, CWPlaceHolder::InLine);
    const DRect r = query<I_anchor>(objects[0])->get_rect(doc->context);
    // The shown part is 100 x 50 pixels: 100 / 96 in is 264.6 tenths of a millimetre and 50 / 96
    // in is 132.3. The whole picture would be twice that in both directions.
    EXPECT_NEAR(r.x1 - r.x0, 264.6, 2);
    EXPECT_NEAR(r.y1 - r.y0, 132.3, 2);
    // The text behind the picture must still be there, which shows that taking the picture's
    // choice did not swallow the rest of its line.
    EXPECT_NE(MainText(doc.get()).find(u"after."), std::u16string::npos);

    const std::filesystem::path out = dir / "cropped-saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    pkgzip::PackagePtr saved = pkgzip::zip_package(out.u16string());
    ASSERT_TRUE(saved);
    std::string media;
    for (pkgzip::Part* part : saved->parts())
        if (part->name().str().rfind(u"/word/media/", 0) == 0) {
            auto bytes = part->stream()->content();
            media.assign(bytes.begin(), bytes.end());
        }
    const std::filesystem::path shown = dir / "shown.png";
    std::ofstream(shown, std::ios::binary) << media;
    // The media part of the new save must be the red quarter alone, so the crop went into the
    // pixels and was not just applied to the frame.
    EXPECT_EQ(Output("/usr/bin/python3 -c \"import sys; from PIL import Image; p = Image.open(sys.argv[1]).convert('RGB'); "
                     "print('%d %d %d,%d,%d' % (p.size + p.getpixel((1, 1))))\" '" + shown.string() + "'"),
              "100 50 255,0,0\n");
}

// Which compatibility blocks give way to their DrawingML picture choice, as a table of XML in and
// out: only blocks whose "wps" choice holds a plain picture, with nothing the cut could break.
TEST(DocxPictureChoices, OnlyPlainPictureChoicesAreTaken)
{
    // These strings are no complete documents, and their prefixes are not declared.
    // TakePictureChoices has to work on the text as it stands, without parsing it against
    // namespaces.
    const std::string pic = "<w:drawing><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                            "<pic:pic/></a:graphicData></w:drawing>";
    const std::string shape = "<w:drawing><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/"
                              "wordprocessingShape\"><wps:wsp/></a:graphicData></w:drawing>";
    // Builds a block around a choice. The opening tag and the requirement can be changed
    // separately, so the cases below differ from the one that is taken in a single detail.
    auto block = [](const std::string& choice, const std::string& tag = "<mc:AlternateContent>",
                    const std::string& needs = "wps") {
        return tag + "<mc:Choice Requires=\"" + needs + "\">" + choice + "</mc:Choice><mc:Fallback><w:pict/>"
               "</mc:Fallback></mc:AlternateContent>";
    };
    // Where a block stays, in and out are the same text. A block that declares namespaces is kept
    // because its content may use the declaration that would go with the tag. In the nested case
    // the outer choice holds a block and no plain picture, so the inner block alone is replaced by
    // its picture.
    const struct {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"a picture choice", "<w:r>" + block(pic) + "</w:r>", "<w:r>" + pic + "</w:r>"},
        {"two blocks", block(pic) + "<x/>" + block(pic), pic + "<x/>" + pic},
        {"another prefix", "<m:AlternateContent><m:Choice Requires=\"wps\">" + pic +
                               "</m:Choice><m:Fallback/></m:AlternateContent>", pic},
        {"a newer shape stays", block(shape), block(shape)},
        {"a block declaring namespaces stays", block(pic, "<mc:AlternateContent xmlns:mc=\"m\">"),
         block(pic, "<mc:AlternateContent xmlns:mc=\"m\">")},
        {"other requirements stay", block(pic, "<mc:AlternateContent>", "wps wp14"),
         block(pic, "<mc:AlternateContent>", "wps wp14")},
        {"a nested block: the inner one is taken", "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + block(pic) +
                                                       "</mc:Choice></mc:AlternateContent>",
         "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + pic + "</mc:Choice></mc:AlternateContent>"},
        {"an unended block stays", "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + pic,
         "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + pic},
        {"a name that only ends so stays", "<w:t>x:AlternateContent</w:t>", "<w:t>x:AlternateContent</w:t>"},
        {"no block", "<w:p/>", "<w:p/>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(docx::TakePictureChoices(c.in), c.out) << c.name;
}

namespace {

// A document of one in-line picture whose relationship is made by `relate` (null: none).
std::filesystem::path DamagedPicturePackage(const std::filesystem::path& file,
                                            const std::function<std::u16string(pkgzip::Package&, pkgzip::Part*)>& relate)
{
    // The file is removed first, so the parts in the package are the ones made here. The media
    // part is left to the caller's function, which also returns the id the markup will refer to.
    std::filesystem::remove(file);
    auto pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                          u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    pkg->relationships().add(main, kRel + u"officeDocument");
    // Without a function the markup names rId77, while the main part has no relationships at all,
    // so the id leads nowhere.
    const std::u16string id16 = relate ? relate(*pkg, main) : u"rId77";
    const std::string id(id16.begin(), id16.end());
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
    WritePart(main, Wrap("document",
                         "<w:body><w:p><w:r><w:t>Text kept</w:t></w:r><w:r><w:drawing><wp:inline "
                         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
                         "<wp:extent cx=\"720000\" cy=\"360000\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"
                         "<a:graphic xmlns:a=\"" + a + "\"><a:graphicData uri=\"" + p + "\"><pic:pic xmlns:pic=\"" + p +
                             "\"><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"m.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
                             "<pic:blipFill><a:blip r:embed=\"" + id + "\"/><a:stretch><a:fillRect/></a:stretch>"
                             "</pic:blipFill><pic:spPr><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic></a:graphicData>"
                             "</a:graphic></wp:inline></w:drawing></w:r></w:p></w:body>"));
    pkg->commit();
    // The path comes back so that the call can stand directly inside Open.
    return file;
}

} // namespace

// A picture whose part is missing, whose relationship is missing or whose bytes do not decode
// was left out with no word (the print ended with status 0). The text opens, and the open names
// the picture and why, counted as content left out.
TEST_F(DocxDrawings, APictureThatCannotBeKeptIsNamed)
{
    const std::string pngBytes = [&] {
        std::ifstream in(png, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // The inner function keeps its own copy of the bytes, since it is stored in the table and runs
    // long after this call has returned.
    auto withBytes = [](std::string bytes) {
        return [bytes](pkgzip::Package& pkg, pkgzip::Part* main) {
            pkgzip::Part* picture = pkg.create_part(u"/word/media/image1.png", u"image/png");
            WritePart(picture, bytes);
            return main->relationships().add(picture, kRel + u"image")->id();
        };
    };
    // In each row either one object opens and nothing is reported, or no object opens and one
    // report is made. The whole picture is the counter-check that a good file adds no report.
    const struct {
        const char* what;
        std::function<std::u16string(pkgzip::Package&, pkgzip::Part*)> relate;
        size_t objects;
        unsigned reports;
    } cases[] = {
        {"whole", withBytes(pngBytes), 1, 0},
        {"bytes that do not decode", withBytes("garbage, no picture"), 0, 1},
        {"a part missing from the package",
         [](pkgzip::Package&, pkgzip::Part* main) {
             // Adds a relationship marked as internal to a part that is never created, so the id
             // can be looked up and its target cannot.
             return main->relationships().add_external(u"media/image9.png", kRel + u"image", pkgzip::target_mode::internal)->id();
         },
         0, 1},
        {"no relationship", nullptr, 0, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The count runs on through the process and other tests may have added to it, so the
        // difference over one open is compared.
        const unsigned before = qvmfc::ContentLeftOutCount();
        Doc doc = Open(DamagedPicturePackage(dir / ("damaged" + std::to_string(++n) + ".docx"), c.relate));
        // The document must open in spite of the damage; the picture's loss is told by the report
        // and not by a failed open.
        ASSERT_TRUE(doc) << c.what;
        EXPECT_EQ(Objects(doc.get()).size(), c.objects) << c.what;
        EXPECT_EQ(qvmfc::ContentLeftOutCount() - before, c.reports) << c.what;
    }
}

// A picture's click link (in the drawing's properties, and in the picture's own where Word puts
// it too) goes back with its relationship and its values: it was dropped on save, and the link
// named as left out.
TEST_F(DocxDrawings, APicturesClickLinkGoesBackWithItsRelationship)
{
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
    // Two things vary apart from each other: whether the picture floats, and whether its own
    // properties hold the link as well. The further attributes must come back as they were
    // written, with &quot; still escaped.
    const struct {
        const char* what;
        bool floating;
        std::string link;   // the a:hlinkClick's attributes after its r:id
        bool inPicture;     // the picture's own cNvPr holds it too
    } cases[] = {
        {"in line", false, "", false},
        {"in line, twice, with a tip", false, " tooltip=\"&quot;The journal&quot;\"", true},
        {"floating, in a new frame", true, " tgtFrame=\"_blank\" history=\"1\"", false},
    };
    // The ampersand has to be escaped in the relationships' XML and restored on reading, so a
    // target that went through unescaped or was escaped twice would differ below.
    const std::u16string target = u"http://host/journal?issue=current&x=1";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = dir / ("clicked" + std::to_string(++n) + ".docx");
        std::filesystem::remove(file);
        {
            // The package lives in this block alone: it is committed and released before Open
            // reads the file.
            auto pkg = pkgzip::zip_package(file.u16string());
            pkgzip::Part* main = pkg->create_part(
                u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
            pkg->relationships().add(main, kRel + u"officeDocument");
            pkgzip::Part* picture = pkg->create_part(u"/word/media/image1.png", u"image/png");
            std::ifstream in(png, std::ios::binary);
            WritePart(picture, std::string(std::istreambuf_iterator<char>(in), {}));
            const std::string image = qvwin::ToUtf8(main->relationships().add(picture, kRel + u"image")->id());
            const std::string link =
                qvwin::ToUtf8(main->relationships().add_external(pkgzip::URI(target), kRel + u"hyperlink")->id());
            // The link brings its own declaration of the a prefix, because in the drawing's
            // properties it stands before the a:graphic element that declares it.
            const std::string click = "<a:hlinkClick xmlns:a=\"" + a + "\" r:id=\"" + link + "\"" + c.link + "/>";
            const std::string graphic =
                "<wp:docPr id=\"1\" name=\"Picture 1\" descr=\"logo\">" + click + "</wp:docPr><a:graphic xmlns:a=\"" + a +
                "\"><a:graphicData uri=\"" + p + "\"><pic:pic xmlns:pic=\"" + p + "\"><pic:nvPicPr><pic:cNvPr id=\"0\" "
                "name=\"logo\">" + (c.inPicture ? click : "") + "</pic:cNvPr><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
                "<a:blip r:embed=\"" + image + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
                "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr>"
                "</pic:pic></a:graphicData></a:graphic>";
            const std::string wp = "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"";
            const std::string drawing =
                c.floating ? "<wp:anchor " + wp + " simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" "
                             "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH "
                             "relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionH><wp:positionV "
                             "relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionV><wp:extent "
                             "cx=\"914400\" cy=\"457200\"/><wp:wrapSquare wrapText=\"bothSides\"/>" + graphic + "</wp:anchor>"
                           : "<wp:inline " + wp + "><wp:extent cx=\"914400\" cy=\"457200\"/>" + graphic + "</wp:inline>";
            WritePart(main, Wrap("document", "<w:body><w:p><w:r><w:t>Linked:</w:t></w:r><w:r><w:drawing>" + drawing +
                                                 "</w:drawing></w:r></w:p></w:body>"));
            pkg->commit();
        }
        Doc doc = Open(file);
        ASSERT_TRUE(doc);
        ASSERT_EQ(Objects(doc.get()).size(), 1u);
        // The streamed message is evaluated when the check fails, so front() is called on a list
        // that has an element and not on the empty one.
        EXPECT_TRUE(doc->LinkTargets().LeftOutLinks().empty()) << qvwin::ToUtf8(doc->LinkTargets().LeftOutLinks().front());

        const std::filesystem::path out = dir / ("clicked-saved" + std::to_string(n) + ".docx");
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        auto saved = pkgzip::zip_package(out.u16string());
        pkgzip::Part* main = saved->part(u"/word/document.xml");
        ASSERT_NE(main, nullptr);
        std::vector<std::u16string> ids;
        // Collects the ids of external hyperlink relationships. One is expected even where the
        // link stands in two places, so both have to share it.
        for (std::size_t i = 0; i < main->relationships().count(); ++i)
            if (const pkgzip::Relationship* r = main->relationships().at(i);
                r && r->type().str() == kRel + u"hyperlink" && r->mode() == pkgzip::target_mode::external) {
                EXPECT_EQ(r->target_uri().str(), target);
                ids.push_back(r->id());
            }
        ASSERT_EQ(ids.size(), 1u);
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        // The expected text is built with the id found in the saved package, since the exporter
        // may number relationships differently from the source.
        const std::string written = "<a:hlinkClick r:id=\"" + qvwin::ToUtf8(ids[0]) + "\"" + c.link + "/>";
        // The link's text goes into a pattern, so characters with a meaning there get a backslash:
        // a question mark becomes \? and matches itself. Around it the pattern asks for a docPr
        // element that holds the link and nothing else; [^>]* cannot run past the end of the
        // opening tag.
        const std::regex docPr("<wp:docPr [^>]*>" + std::regex_replace(written, std::regex(R"([?.*+()\[\]{}^$|\\])"), R"(\$&)") +
                               "</wp:docPr>");
        EXPECT_TRUE(std::regex_search(xml, docPr)) << xml;
        const std::regex own("<pic:cNvPr [^>]*><a:hlinkClick ");
        // Compared with the flag in both directions: the picture's own properties get the link
        // back if they had it, and must not gain one if they did not.
        EXPECT_EQ(std::regex_search(xml, own), c.inPicture) << xml;
        // Opened again, it keeps the link for the next save.
        Doc again = Open(out);
        ASSERT_TRUE(again);
        CWPlaceHolder* holder = again->GetMainBody()->drawingAnchors.GetCount() == 1 ? again->GetMainBody()->drawingAnchors[0]
                                                                                      : nullptr;
        // The pointers are tested in order, from the holder to its wrap to the link, before the
        // target is read. The holder is null unless the reopened body has exactly one anchor.
        ASSERT_TRUE(holder && holder->wrap && holder->wrap->click);
        EXPECT_EQ(holder->wrap->click->target, target);
    }
}
