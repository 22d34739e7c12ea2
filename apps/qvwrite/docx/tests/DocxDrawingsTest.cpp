// Pictures of .docx files through the filter site: a python3-docx picture opens in its line,
// prints at its size and saves back; a floating picture keeps its place on the page.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"
#include "apps/qvwrite/docx/tests/PagePixels.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/docx/DocxWps.h"
#include "apps/qvwrite/drawing/DrItem.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/tables/ObjectBands.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvom/app/Exports.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "libs/qvow/session/Session.h"
#include "libs/qvow/sty/StyleManager.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "support/pkgzip/Package.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace docxtest;

namespace {

using namespace qvo;

bool Have(const char* check) { return std::system(check) == 0; }

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

class DocxDrawings : public Import {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_ready = qvwtest::RegisterDrawingServers(s_cookies);
        s_session = qvo::qvow_startup().get<LONG>(0);
    }
    static void TearDownTestSuite()
    {
        qvo::qvow_shutdown(s_session);
        qvwtest::RevokeDrawingServers(s_cookies);
        CoUninitialize();
    }
    void SetUp() override
    {
        Import::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the drawing servers are not built beside the tests";
        if (!Have("test -x /usr/bin/convert"))
            GTEST_SKIP() << "ImageMagick is missing (/usr/bin/convert)";
        png = dir / "picture.png";
        ASSERT_TRUE(Have(("/usr/bin/convert -size 120x80 xc:'#c03020' '" + png.string() + "'").c_str()));
    }
    static std::vector<TPtr<I_entity>> Objects(CWDocument* doc)
    {
        std::vector<TPtr<I_entity>> out;
        for (auto& [key, group] : doc->pageGroups)
            for (auto& o : group->Objects())
                out.push_back(query<I_entity>(o));
        return out;
    }
    // The document python-docx makes by a script given the file to write and the picture, laid out.
    Doc LaidOutFromPython(const std::string& script, const char* name)
    {
        std::ofstream(dir / "make.py") << script;
        const std::filesystem::path file = dir / name;
        if (!Have(("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + file.string() + "' '" + png.string() +
                   "'")
                      .c_str()))
            return {};
        Doc doc = Open(file);
        if (doc)
            doc->LayoutAllBodies();
        return doc;
    }
    static std::string Script(const char* name)
    {
        return std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/" + name;
    }

    // A package of one floating 2 x 1 inch picture of png at position (its positionH and positionV
    // elements) on an A4 page with one-inch margins; before is the body up to the picture's run,
    // its paragraph left open.
    void WriteFloatingPicture(const std::filesystem::path& file, const std::string& before, const std::string& position)
    {
        auto pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* main = pkg->create_part(
            u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        pkg->relationships().add(main, kRel + u"officeDocument");
        pkgzip::Part* picture = pkg->create_part(u"/word/media/image1.png", u"image/png");
        std::ifstream in(png, std::ios::binary);
        WritePart(picture, std::string(std::istreambuf_iterator<char>(in), {}));
        const std::u16string id16 = main->relationships().add(picture, kRel + u"image")->id();
        const std::string id(id16.begin(), id16.end());
        const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
        const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
        WritePart(main, Wrap("document",
                             "<w:body>" + before +
                                 "<w:r><w:drawing><wp:anchor "
                                 "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                                 "simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" "
                                 "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>" +
                                 position +
                                 "<wp:extent cx=\"1828800\" cy=\"914400\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
                                 "<wp:docPr id=\"1\" name=\"Picture 1\"/><a:graphic xmlns:a=\"" + a +
                                 "\"><a:graphicData uri=\"" + p + "\"><pic:pic xmlns:pic=\"" + p +
                                 "\"><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
                                 "<pic:blipFill><a:blip r:embed=\"" + id + "\"/><a:stretch><a:fillRect/></a:stretch>"
                                 "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" "
                                 "cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>"
                                 "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p><w:sectPr><w:pgSz "
                                 "w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                                 "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr></w:body>"));
        pkg->commit();
    }

    std::filesystem::path png;
    static inline bool s_ready = false;
    static inline LONG s_session = 0;
    static inline std::vector<DWORD> s_cookies;
};

TEST_F(DocxDrawings, APythonDocxPictureOpensInItsLinePrintsAndSavesBack)
{
    if (!Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1"))
        GTEST_SKIP() << "python3-docx is not installed";
    ASSERT_TRUE(Have(("/usr/bin/python3 '" + Script("make_picture_docx.py") + "' '" + dir.string() + "' '" +
                      png.string() + "'")
                         .c_str()));
    Doc doc = Open(dir / "picture.docx");
    ASSERT_TRUE(doc);
    CTextBody* main = doc->GetMainBody();
    EXPECT_EQ(MainText(doc.get()).substr(0, 19), u"Before the picture.");
    ASSERT_EQ(main->drawingAnchors.GetCount(), 1);
    CWPlaceHolder* holder = main->drawingAnchors[0];
    EXPECT_EQ(holder->mode, CWPlaceHolder::InLine);
    // In the second paragraph, where the run stood.
    EXPECT_EQ(holder->anchor->GetPos(), 20);
    const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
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
        while (std::getline(lines, line)) {
            std::istringstream f(line);
            std::string page, num, type, colour, comp, bpc, enc, interp, object, id;
            double width = 0, height = 0, xppi = 0, yppi = 0;
            if (f >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> enc >> interp >> object >> id >>
                    xppi >> yppi &&
                type == "image") {
                // Sampled at the printer's resolution: the printed size is what counts.
                ++count;
                EXPECT_NEAR(width / xppi, 1.25, 0.05) << line;
                EXPECT_NEAR(height / yppi, 0.833, 0.05) << line;
            }
        }
        EXPECT_EQ(count, 1) << images;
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
    ASSERT_TRUE(read >> kind >> cx >> cy >> bytes >> w >> h);
    EXPECT_EQ(kind, "inline");
    EXPECT_NEAR(double(cx), 1143000, 1143000 * 0.005);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 80);
    EXPECT_FALSE(read >> kind);
    // LibreOffice prints the saved picture too.
    if (Have("test -x /usr/bin/soffice") && Have("test -x /usr/bin/pdfimages")) {
        const std::filesystem::path profile = dir / "lo-profile";
        Output("cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" + profile.string() +
               " --headless --convert-to pdf --outdir '" + (dir / "lo").string() + "' '" + out.string() +
               "' >/dev/null 2>&1");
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
    auto height = [&](int para) { return main->lines[main->paragraphs[para].firstLine].height; };
    const int textGain = height(1) - height(0);
    EXPECT_GT(height(2), 400) << "the picture stands on its line";
    EXPECT_GT(textGain, 20);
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
    const int descent = text.height - text.baseline;
    const int extra = main->lines[main->paragraphs[4].firstLine].height - text.height;
    ASSERT_GT(descent, 0);
    ASSERT_GT(extra, 20);
    // Each paragraph's line as height/baseline, against the picture's 40 mm (400 units).
    std::string dump;
    for (int para = 1; para <= 2; ++para) {
        const LineRecord& line = main->lines[main->paragraphs[para].firstLine];
        dump += std::to_string(line.height) + "/" + std::to_string(line.baseline) + " ";
    }
    EXPECT_EQ(dump, "400/400 " + std::to_string(400 + descent) + "/400 ");
    // The spaced line's extra comes of its paragraph mark's font, a little taller than "Ab".
    const LineRecord& spaced = main->lines[main->paragraphs[3].firstLine];
    EXPECT_EQ(spaced.baseline, 400);
    EXPECT_NEAR(spaced.height - 400, extra, 4);
}

TEST_F(DocxDrawings, AFloatingPictureKeepsItsPlaceOnThePage)
{
    Doc doc(new CWDocument);
    doc->GetMainBody()->InsertText(0, u"A page with a floating picture.", nullptr, FALSE);
    doc->LayoutAllBodies();
    {
        CQVWordImpExSite site;
        site.SetWDocument(doc.get());
        CQVDrItem item;
        item.SetType(CQVDrItem::PictureFrame);
        item.SetBoundRect(0, 0, 1440, 960);
        WIE_AnchorInfo a;
        a.nSurrtype = 2;
        a.sHOrient.nRelation = WIE_REL_PAGE;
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
        ASSERT_TRUE(read >> kind >> x >> y);
        EXPECT_EQ(kind, "anchor");
        EXPECT_NEAR(double(x), 1828800, 3600); // 2 in
        EXPECT_NEAR(double(y), 2743200, 3600); // 3 in
    }
    Doc again = Open(out);
    const std::vector<TPtr<I_entity>> objects = Objects(again.get());
    ASSERT_EQ(objects.size(), 1u);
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
        a.sVOrient.nPos = -720;
        item.SetAnchorInfo(a);
        item.SetPicFileName(png.u16string());
        ASSERT_EQ(site.AddDrItem(&item), S_OK);
    }
    ASSERT_EQ(Objects(doc.get()).size(), 1u);
    const DRect placed = query<I_anchor>(Objects(doc.get())[0])->get_rect(doc->context);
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
        EXPECT_NEAR(double(y), placed.y0 * 3600, 3601);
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
    ASSERT_TRUE(std::filesystem::exists(dir / "floating.docx"));
    Doc doc = Open(dir / "floating.docx");
    const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(CWPlaceHolder::FromEntity(objects[0])->mode, CWPlaceHolder::FloatingWrapped);
    const DRect r = query<I_anchor>(objects[0])->get_rect(doc->context);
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

} // namespace

namespace {

// An EMF of 2 x 1 cm filled red, recorded through the platform's metafile DC.
std::string RedMetafile(const std::filesystem::path& file)
{
    const RECT frame{0, 0, 2000, 1000}; // 0.01 mm
    HDC dc = CreateEnhMetaFileW(nullptr, file.u16string().c_str(), &frame, nullptr);
    if (!dc)
        return {};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, 200, 100};
    FillRect(dc, &all, red);
    DeleteObject(red);
    if (HENHMETAFILE emf = CloseEnhMetaFile(dc))
        DeleteEnhMetaFile(emf);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A document whose one paragraph holds an in-line picture of the media part given.
std::filesystem::path PicturePackage(const std::filesystem::path& file, const std::u16string& media,
                                     const std::u16string& type, const std::string& bytes)
{
    std::filesystem::remove(file);
    auto pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                          u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    pkg->relationships().add(main, kRel + u"officeDocument");
    pkgzip::Part* picture = pkg->create_part(media, type);
    WritePart(picture, bytes);
    const std::u16string id16 = main->relationships().add(picture, kRel + u"image")->id();
    const std::string id(id16.begin(), id16.end());
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
    WritePart(main, Wrap("document",
                         "<w:body><w:p><w:r><w:t>Metafile:</w:t></w:r><w:r><w:drawing><wp:inline "
                         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
                         "<wp:extent cx=\"720000\" cy=\"360000\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"
                         "<a:graphic xmlns:a=\"" + a + "\"><a:graphicData uri=\"" + p + "\"><pic:pic xmlns:pic=\"" + p +
                             "\"><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"m.emf\"/><pic:cNvPicPr/></pic:nvPicPr>"
                             "<pic:blipFill><a:blip r:embed=\"" + id + "\"/><a:stretch><a:fillRect/></a:stretch>"
                             "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"720000\" "
                             "cy=\"360000\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic></a:graphicData>"
                             "</a:graphic></wp:inline></w:drawing></w:r></w:p></w:body>"));
    pkg->commit();
    return file;
}

} // namespace

// An EMF picture opens at its size, prints with its own colour, and saves back as the same bytes.
TEST_F(DocxDrawings, AMetafilePictureOpensPrintsAndSavesBackUnchanged)
{
    const std::string emf = RedMetafile(dir / "red.emf");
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
        ASSERT_TRUE(Have(("/usr/bin/pdftoppm -r 30 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" +
                          (dir / "emf").string() + "'").c_str()));
        std::ifstream ppm(dir / "emf.ppm", std::ios::binary);
        std::string magic;
        int width = 0, height = 0, maxval = 0;
        ppm >> magic >> width >> height >> maxval;
        ppm.get();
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
    for (pkgzip::Part* part : saved->parts())
        if (part->name().str().rfind(u"/word/media/", 0) == 0) {
            auto bytes = part->stream()->content();
            written.assign(bytes.begin(), bytes.end());
            EXPECT_EQ(part->name().str().substr(part->name().str().size() - 4), u".emf");
        }
    EXPECT_EQ(written, emf);
}

// Plain VML shapes of a w:pict become drawing objects of their kind, placed by their style: a
// rectangle 72 pt from the page's edge, 144 pt wide, spans 254 to 762 (0.1 mm). A shape without a
// size places nothing.
TEST_F(DocxDrawings, VmlShapesBecomeDrawingObjects)
{
    const std::string v = "urn:schemas-microsoft-com:vml";
    const std::string page = "position:absolute;mso-position-horizontal-relative:page;mso-position-vertical-relative:page;";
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
    for (INT i = 0; i < count; ++i) {
        std::unique_ptr<CQVDrItem> item;
        COLORREF fill = 0, line = 0;
        if (site.GetDrawing(i, &item) == S_OK && item && item->GetBackColor(&fill) == S_OK && fill == RGB(255, 0, 0)) {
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
    auto rect = [&](int left, const char* z) {
        return "<w:r><w:pict><v:rect xmlns:v=\"" + v + "\" style=\"position:absolute;"
               "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;margin-left:" +
               std::to_string(left) + "pt;margin-top:72pt;width:100pt;height:100pt" + z +
               "\" fillcolor=\"red\"/></w:pict></w:r>";
    };
    const std::string wp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string wps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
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
        std::vector<int> lefts; // pt from the page's edge, bottom first
    };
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
    CTextBody* header = section.headerFooter[1];
    CTextBody* footer = section.headerFooter[4];
    ASSERT_TRUE(header && footer);
    EXPECT_EQ(header->drawingAnchors.GetCount(), 1);
    EXPECT_EQ(footer->drawingAnchors.GetCount(), 1);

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
    EXPECT_EQ(seen, "image/png True\nimage/png True\nLogo\n");
    Doc again = Open(out);
    EXPECT_EQ(again->GetSection(0).headerFooter[1]->drawingAnchors.GetCount(), 1);
    EXPECT_EQ(again->GetSection(0).headerFooter[4]->drawingAnchors.GetCount(), 1);
    if (Have("test -x /usr/bin/soffice") && Have("test -x /usr/bin/pdfimages")) {
        const std::filesystem::path profile = dir / "lo-profile";
        Output("cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" + profile.string() +
               " --headless --convert-to pdf --outdir '" + (dir / "lo").string() + "' '" + out.string() +
               "' >/dev/null 2>&1");
        EXPECT_EQ(printedImages(dir / "lo" / "saved.pdf").size(), 2u);
    }
}

// A floating picture placed by alignment stands where its alignment puts it: centred between
// the page's edges, at the bottom of the text area.
TEST_F(DocxDrawings, AnAlignedPictureStandsWhereItsAlignmentPutsIt)
{
    const std::filesystem::path file = dir / "aligned.docx";
    WriteFloatingPicture(file, "<w:p><w:r><w:t>Aligned:</w:t></w:r>",
                         "<wp:positionH relativeFrom=\"page\"><wp:align>center</wp:align></wp:positionH>"
                         "<wp:positionV relativeFrom=\"margin\"><wp:align>bottom</wp:align></wp:positionV>");
    Doc doc = Open(file);
    ASSERT_TRUE(doc);
    const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    const DRect r = query<I_anchor>(objects[0])->get_rect(doc->context);
    // A4: 2100 x 2970 with 254 margins; the picture is 508 x 254.
    EXPECT_NEAR(r.x0, 796, 2);
    EXPECT_NEAR(r.y1, 2970 - 254, 2);
}

// A floating picture goes out from the bases and alignments its file gave, not from the page,
// and stands where it stood when opened again.
TEST_F(DocxDrawings, AFloatingPictureSavesItsPositionFromItsOwnBases)
{
    struct Case {
        std::string position, saved;
    };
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
        std::filesystem::remove(file);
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
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_NE(xml.find(c.saved), std::string::npos) << xml;
        Doc again = Open(out);
        ASSERT_TRUE(again);
        const std::vector<TPtr<I_entity>> back = Objects(again.get());
        ASSERT_EQ(back.size(), 1u);
        const DRect r2 = query<I_anchor>(back[0])->get_rect(again->context);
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
    pkg->relationships().add(main, kRel + u"officeDocument");
    pkgzip::Part* picture = pkg->create_part(u"/word/media/image1.png", u"image/png");
    std::ifstream in(png, std::ios::binary);
    WritePart(picture, std::string(std::istreambuf_iterator<char>(in), {}));
    const std::u16string id16 = main->relationships().add(picture, kRel + u"image")->id();
    const std::string id(id16.begin(), id16.end());
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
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
    pkg->commit();
    pkg.reset();
    Doc doc = Open(file);
    ASSERT_TRUE(doc);
    std::vector<DRect> rects;
    for (const TPtr<I_entity>& o : Objects(doc.get()))
        rects.push_back(query<I_anchor>(o)->get_rect(doc->context));
    ASSERT_EQ(rects.size(), 2u);
    std::sort(rects.begin(), rects.end(), [](const DRect& l, const DRect& r) { return l.x0 < r.x0; });
    // The ellipse at the group's corner (1 in), the picture 2 in to its right, both 1 in square.
    EXPECT_NEAR(rects[0].x0, 254, 2);
    EXPECT_NEAR(rects[1].x0, 762, 2);
    EXPECT_NEAR(rects[1].y0, 254, 2);
    EXPECT_NEAR(rects[1].x1 - rects[1].x0, 254, 2);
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
    GField* f = nullptr;
    CTextBody* main = doc->GetMainBody();
    for (int i = 0; i < main->fields.GetCount() && !f; ++i)
        if (main->fields[i]->m_nKind == GField::Table)
            f = main->fields[i];
    ASSERT_NE(f, nullptr);
    CTable* table = static_cast<GFieldTable*>(f)->m_pTable;
    CTextBody* cell = table->GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody();
    ASSERT_EQ(cell->drawingAnchors.GetCount(), 1);

    // Where the picture's red stands on the first page drawn at 96 dpi, and how many pixels.
    auto redOnPage = [](CWDocument& d, int& red) {
        HDC dc = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 794, 1123);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 794, 1123};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        d.LayoutAllBodies();
        d.DrawPage(dc, 0);
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        if (getenv("QVW_KEEP_PNG"))
            GdiSaveDCPng(dc, getenv("QVW_KEEP_PNG"));
        red = 0;
        RECT box{794, 1123, 0, 0};
        for (int y = 0; y < 1123; ++y)
            for (int x = 0; x < 794; ++x)
                if (GetPixel(dc, x, y) == RGB(0xc0, 0x30, 0x20)) {
                    ++red;
                    box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                               std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
                }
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
    ASSERT_TRUE(doc->OnSaveDocument(CString(native.u16string().c_str())));
    {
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
    EXPECT_EQ(seen, "1 Logo\n");
}

namespace {

// A document of one paragraph whose body names its one picture part as "RID".
std::filesystem::path OnePicturePackage(const std::filesystem::path& file, const std::filesystem::path& png,
                                        std::string body, const std::string& sectPr = "")
{
    std::filesystem::remove(file);
    auto pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                          u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    pkg->relationships().add(main, kRel + u"officeDocument");
    pkgzip::Part* picture = pkg->create_part(u"/word/media/image1.png", u"image/png");
    std::ifstream in(png, std::ios::binary);
    WritePart(picture, std::string(std::istreambuf_iterator<char>(in), {}));
    const std::u16string id16 = main->relationships().add(picture, kRel + u"image")->id();
    for (size_t at; (at = body.find("RID")) != std::string::npos;)
        body.replace(at, 3, std::string(id16.begin(), id16.end()));
    WritePart(main, Wrap("document", "<w:body><w:p><w:r><w:t>Cropped:</w:t></w:r>" + body + "</w:p>" + sectPr + "</w:body>"));
    pkg->commit();
    return file;
}

} // namespace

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
    ASSERT_TRUE(Have(("/usr/bin/convert \\( -size 100x50 xc:'#ff0000' xc:'#0000ff' +append \\) \\( -size 100x50 "
                      "xc:'#00ff00' xc:'#ffff00' +append \\) -append '" + quarters.string() + "'").c_str()));
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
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
    const struct {
        const char* name;
        std::string body;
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
        std::ofstream(shown, std::ios::binary) << media;
        const std::string seen = Output("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                        "p = Image.open(sys.argv[1]).convert('RGB'); q = p.getpixel((1, 1)); "
                                        "print('%d %d %d,%d,%d' % (p.size + q))\" '" + shown.string() + "'");
        EXPECT_EQ(seen, std::to_string(c.width) + " " + std::to_string(c.height) + " " + c.corner + "\n");
        // LibreOffice prints the saved picture with the shown part's pixels.
        if (&c == &cases[0] && Have("test -x /usr/bin/soffice && test -x /usr/bin/pdfimages")) {
            const std::filesystem::path profile = dir / "lo-profile";
            Output("cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" + profile.string() +
                   " --headless --convert-to pdf --outdir '" + dir.string() + "' '" + out.string() + "' >/dev/null 2>&1");
            std::istringstream list(Output("/usr/bin/pdfimages -list '" + (dir / "crop-saved.pdf").string() + "'"));
            std::string line;
            int width = 0, height = 0;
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
        const std::filesystem::path picture = dir / (std::string("half-clear.") + (kind[0] == 'P' ? "png" : "gif"));
        // Without a background chunk, which readers lay transparency over.
        ASSERT_TRUE(Have(("/usr/bin/convert -size 100x100 xc:'#ff0000' xc:none +append -define png:exclude-chunks=bKGD " +
                          std::string(kind) + ":'" + picture.string() + "'").c_str()));
        Doc doc = Open(OnePicturePackage(dir / "clear.docx", picture, body));
        ASSERT_TRUE(doc);
        const std::filesystem::path pdf = dir / "clear.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const PagePixels page = RenderFirstPage(pdf, 72, dir);
        ASSERT_GT(page.width, 0);
        const std::array<int, 4> red = page.Box([](int r, int g, int b) { return r > 200 && g < 60 && b < 60; });
        EXPECT_NEAR(red[2] - red[0], 24, 2);
        EXPECT_NEAR(red[3] - red[1], 72, 2);
        // Beside the red third, within the square, the page shows: nothing dark.
        size_t dark = 0;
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
    EXPECT_NEAR(r.x1 - r.x0, 264.6, 2);
    EXPECT_NEAR(r.y1 - r.y0, 132.3, 2);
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
    EXPECT_EQ(Output("/usr/bin/python3 -c \"import sys; from PIL import Image; p = Image.open(sys.argv[1]).convert('RGB'); "
                     "print('%d %d %d,%d,%d' % (p.size + p.getpixel((1, 1))))\" '" + shown.string() + "'"),
              "100 50 255,0,0\n");
}

// Which compatibility blocks give way to their DrawingML picture choice, as a table of XML in and
// out: only blocks whose "wps" choice holds a plain picture, with nothing the cut could break.
TEST(DocxPictureChoices, OnlyPlainPictureChoicesAreTaken)
{
    const std::string pic = "<w:drawing><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                            "<pic:pic/></a:graphicData></w:drawing>";
    const std::string shape = "<w:drawing><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/"
                              "wordprocessingShape\"><wps:wsp/></a:graphicData></w:drawing>";
    auto block = [](const std::string& choice, const std::string& tag = "<mc:AlternateContent>",
                    const std::string& needs = "wps") {
        return tag + "<mc:Choice Requires=\"" + needs + "\">" + choice + "</mc:Choice><mc:Fallback><w:pict/>"
               "</mc:Fallback></mc:AlternateContent>";
    };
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

// The drawing-object kinds the program links (its drawing styles among them: a picture frame is
// drawn unfilled and unframed), for documents made while it lives.
class ProgramDrawingKinds {
public:
    ProgramDrawingKinds() { CWDocument::SetDrawingKinds(kinds); }
    ~ProgramDrawingKinds() { CWDocument::SetDrawingKinds({}); }
    ProgramDrawingKinds(const ProgramDrawingKinds&) = delete;
    ProgramDrawingKinds& operator=(const ProgramDrawingKinds&) = delete;

private:
    static void Styles(qvo::ctx::c_ctx c) { (void)qvo::sty::setup(c); }
    static void Windows(qvo::ctx::c_ctx c) { (void)qvo::qvow_setup_late_binded_exports(c); }
    static void Items(qvo::ctx::c_ctx c) { (void)qvo::qvom_setup_late_binded_exports(c); }
    static void* Strings(qvo::ctx::c_ctx c, LONG level) { return qvo::rsrc::setup_mgr(c, level); }
    static inline const qvo::proc_desc kinds[] = {
        {CWDocument::StyleSetupName, u"drawing styles", reinterpret_cast<void*>(&Styles)},
        {CWDocument::WindowsExportsName, u"drawing-object windows", reinterpret_cast<void*>(&Windows)},
        {CWDocument::ItemExportsName, u"OLE client items", reinterpret_cast<void*>(&Items)},
        {CWDocument::ResourceSetupName, u"drawing strings", reinterpret_cast<void*>(&Strings)},
    };
};

// A floating picture 2 x 1 inches at 1 inch from the page's top left corner, its shape
// properties' effect list as given.
std::string FloatingPicture(const std::string& effects)
{
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
    return "<w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
           "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" "
           "locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH "
           "relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\">"
           "<wp:posOffset>914400</wp:posOffset></wp:positionV><wp:extent cx=\"1828800\" cy=\"914400\"/><wp:wrapNone/>"
           "<wp:docPr id=\"1\" name=\"Picture 1\"/><a:graphic xmlns:a=\"" + a + "\"><a:graphicData uri=\"" + p +
           "\"><pic:pic xmlns:pic=\"" + p + "\"><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p.png\"/><pic:cNvPicPr/>"
           "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"RID\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
           "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom>" + effects + "</pic:spPr></pic:pic></a:graphicData></a:graphic>"
           "</wp:anchor></w:drawing></w:r>";
}

} // namespace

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

namespace {

// The anchor's distances and wrap element of a saved package's first drawing, as written.
std::string WrapOf(const std::string& xml)
{
    static const std::regex wrap("<wp:wrap(Square|Tight|Through|TopAndBottom|None)\\b([^>]*/>|[^>]*[^/]>.*?</wp:wrap\\1>)");
    static const std::regex distances("<wp:anchor[^>]*?(distT=\"\\d+\" distB=\"\\d+\" distL=\"\\d+\" distR=\"\\d+\")");
    std::smatch w, d;
    if (!std::regex_search(xml, w, wrap) || !std::regex_search(xml, d, distances))
        return {};
    return d[1].str() + " " + w[0].str();
}

// The document part against WordprocessingML with its drawings; empty when it validates or
// xmllint is absent.
std::string DrawingSchemaFailures(const std::string& xml, const std::filesystem::path& work)
{
    if (!std::filesystem::exists("/usr/bin/xmllint"))
        return {};
    const std::filesystem::path data =
        std::filesystem::weakly_canonical(std::filesystem::path(QV_SOURCE_ROOT) / "data" / "ooxml");
    const std::filesystem::path driver = work / "driver.xsd", part = work / "part.xml";
    std::ofstream d(driver);
    d << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
    for (const auto& [ns, file] : std::vector<std::pair<std::string, std::string>>{
             {"http://www.w3.org/XML/1998/namespace", "xml.xsd"},
             {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "wml.xsd"},
             {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "dml-wordprocessingDrawing.xsd"}})
        d << "<xs:import namespace='" << ns << "' schemaLocation='" << (data / file).string() << "'/>";
    d << "</xs:schema>\n";
    d.close();
    std::ofstream(part, std::ios::binary) << xml;
    const std::string verdict =
        Output("/usr/bin/xmllint --noout --nonet --schema '" + driver.string() + "' '" + part.string() + "' 2>&1");
    return verdict.find(" validates") != std::string::npos ? std::string() : verdict;
}

} // namespace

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

namespace {

// The relativeHeight of each floating drawing of a part, in the part's order.
std::vector<std::string> Heights(const std::string& xml)
{
    static const std::regex height("<wp:anchor\\b[^>]*?relativeHeight=\"(\\d+)\"");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), height); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

} // namespace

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

