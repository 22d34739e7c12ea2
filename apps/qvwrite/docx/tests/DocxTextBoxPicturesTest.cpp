// Pictures in DrawingML text boxes (a shape's txbx holding a paragraph with a picture, in its
// line or placed from the box's column and paragraph): the picture prints inside the box, where
// the same picture prints in the body.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/PagePixels.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "libs/qvow/session/Session.h"
#include "support/pkgzip/Package.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

bool Have(const std::string& check) { return std::system(check.c_str()) == 0; }

const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const std::string kPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
const std::string kWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
const std::string kWpsNs = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
const std::string kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const std::string kVml = "urn:schemas-microsoft-com:vml";

// One English Metric Unit count of points.
std::string Emu(int points) { return std::to_string(points * 12700); }

// An inline 72 x 48 point picture of the package's one picture part ("RID").
std::string InlinePicture(int w = 72, int h = 48)
{
    return "<w:r><w:drawing><wp:inline xmlns:wp=\"" + kWp + "\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
           "<wp:extent cx=\"" + Emu(w) + "\" cy=\"" + Emu(h) + "\"/><wp:docPr id=\"7\" name=\"Picture 7\"/>"
           "<a:graphic xmlns:a=\"" + kA + "\"><a:graphicData uri=\"" + kPic + "\"><pic:pic xmlns:pic=\"" + kPic +
           "\"><pic:nvPicPr><pic:cNvPr id=\"7\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
           "<a:blip r:embed=\"RID\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
           "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + Emu(w) + "\" cy=\"" + Emu(h) + "\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
           "</wp:inline></w:drawing></w:r>";
}

// The same picture floating, placed dx, dy points from its column and paragraph.
std::string AnchoredPicture(int dx, int dy)
{
    return "<w:r><w:drawing><wp:anchor xmlns:wp=\"" + kWp + "\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
           "simplePos=\"0\" relativeHeight=\"3\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
           "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>" + Emu(dx) +
           "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>" + Emu(dy) +
           "</wp:posOffset></wp:positionV><wp:extent cx=\"" + Emu(72) + "\" cy=\"" + Emu(48) + "\"/>"
           "<wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"8\" name=\"Picture 8\"/><a:graphic xmlns:a=\"" + kA +
           "\"><a:graphicData uri=\"" + kPic + "\"><pic:pic xmlns:pic=\"" + kPic + "\"><pic:nvPicPr><pic:cNvPr id=\"8\" "
           "name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"RID\"/><a:stretch><a:fillRect/>"
           "</a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + Emu(72) + "\" cy=\"" +
           Emu(48) + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
           "</a:graphic></wp:anchor></w:drawing></w:r>";
}

const std::string kNoInsets = "<wps:bodyPr lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"/>";

// A white, outlined 216 x 144 point text box at 144 points from the page's top left corner,
// holding content, with its insets (none by default); anchored (floating, wrapped square) or in
// the line.
std::string WpsTextBox(const std::string& content, bool anchored, const std::string& bodyPr = kNoInsets)
{
    const std::string shape =
        "<a:graphic xmlns:a=\"" + kA + "\"><a:graphicData uri=\"" + kWpsNs + "\"><wps:wsp xmlns:wps=\"" + kWpsNs +
        "\"><wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + Emu(216) + "\" cy=\"" +
        Emu(144) + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill><a:ln w=\"6350\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>"
        "</wps:spPr><wps:txbx><w:txbxContent>" + content + "</w:txbxContent></wps:txbx>" + bodyPr + "</wps:wsp></a:graphicData></a:graphic>";
    if (!anchored)
        return "<w:r><w:drawing><wp:inline xmlns:wp=\"" + kWp + "\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
               "<wp:extent cx=\"" + Emu(216) + "\" cy=\"" + Emu(144) + "\"/><wp:docPr id=\"3\" name=\"Box\"/>" + shape +
               "</wp:inline></w:drawing></w:r>";
    return "<w:r><w:drawing><wp:anchor xmlns:wp=\"" + kWp + "\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
           "simplePos=\"0\" relativeHeight=\"2\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
           "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>" + Emu(144) +
           "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>" + Emu(144) +
           "</wp:posOffset></wp:positionV><wp:extent cx=\"" + Emu(216) + "\" cy=\"" + Emu(144) + "\"/>"
           "<wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"3\" name=\"Box\"/>" + shape +
           "</wp:anchor></w:drawing></w:r>";
}

// The same box in a compatibility block whose fallback is its VML form, as Word saves it: the
// fallback's text box holds the same content.
std::string WpsTextBoxWithFallback(const std::string& content)
{
    return "<mc:AlternateContent xmlns:mc=\"" + kMc + "\"><mc:Choice Requires=\"wps\">" + WpsTextBox(content, true) +
           "</mc:Choice><mc:Fallback><w:r><w:pict><v:shape xmlns:v=\"" + kVml + "\" style=\"position:absolute;"
           "margin-left:144pt;margin-top:144pt;width:216pt;height:144pt;mso-position-horizontal-relative:page;"
           "mso-position-vertical-relative:page\" stroked=\"f\" filled=\"f\"><v:textbox inset=\"0,0,0,0\">"
           "<w:txbxContent>" + content + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></mc:Fallback>"
           "</mc:AlternateContent>";
}

// A 216 x 144 point VML text box (type 202) placed from its character and line, in the line or
// (absolute) at no offset from them, holding content.
std::string VmlTextBoxInLine(const std::string& content, bool absolute)
{
    return "<w:r><w:pict><v:shape xmlns:v=\"" + kVml + "\" type=\"#_x0000_t202\" style=\"" +
           (absolute ? "position:absolute;margin-left:0;margin-top:0;" : "") +
           "width:216pt;height:144pt;mso-position-horizontal-relative:char;mso-position-vertical-relative:line\" "
           "stroked=\"f\" filled=\"f\"><v:textbox inset=\"0,0,0,0\"><w:txbxContent>" + content +
           "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
}

class TextBoxPictures : public DrawingImport {
protected:
    void SetUp() override
    {
        DrawingImport::SetUp();
        if (IsSkipped())
            return;
        InstallDocxReader();
        if (!Have("test -x /usr/bin/convert && test -x /usr/bin/pdftoppm"))
            GTEST_SKIP() << "/usr/bin/convert (ImageMagick) or /usr/bin/pdftoppm (poppler-utils) is missing";
        png = dir / "picture.png";
        ASSERT_TRUE(Have("/usr/bin/convert -size 120x80 xc:'#c03020' '" + png.string() + "'"));
    }
    void TearDown() override
    {
        CWDocument::docxReader = nullptr;
        CWDocument::docxWriter = nullptr;
        Import::TearDown();
    }

    // A document whose body (its paragraphs) names its one picture part as "RID".
    std::filesystem::path Package(const std::string& name, std::string body)
    {
        const std::filesystem::path file = dir / name;
        std::filesystem::remove(file);
        auto pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* main = pkg->create_part(
            u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        pkg->relationships().add(main, kRel + u"officeDocument");
        pkgzip::Part* picture = pkg->create_part(u"/word/media/image1.png", u"image/png");
        std::ifstream in(png, std::ios::binary);
        WritePart(picture, std::string(std::istreambuf_iterator<char>(in), {}));
        const std::u16string id16 = main->relationships().add(picture, kRel + u"image")->id();
        for (size_t at; (at = body.find("RID")) != std::string::npos;)
            body.replace(at, 3, std::string(id16.begin(), id16.end()));
        WritePart(main, Wrap("document", "<w:body>" + body +
                                             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" "
                                             "w:left=\"1440\" w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr></w:body>"));
        pkg->commit();
        return file;
    }

    std::filesystem::path png;
};

} // namespace

// A picture in a text box prints, whole, inside the box: in the box's line (at its inner corner;
// alone, in a compatibility block with its VML fallback, and a box in the line), and placed from
// the box's column and paragraph, that far from the box's text area as the same picture stands
// from the body's. Placed, it stood as far from the page's margins as from the box and printed
// outside it, leaving the box empty.
TEST_F(TextBoxPictures, APictureInATextBoxPrintsInsideTheBox)
{
    const std::string inner = "<w:p>" + InlinePicture() + "</w:p>";
    const std::string placed = "<w:p>" + AnchoredPicture(36, 24) + "</w:p>";
    const std::string insets = "<wps:bodyPr/>"; // 0.1 in left and right, 0.05 in above and below
    const struct {
        const char* name;
        std::string body;
        int left, top; // where the picture prints, in points (72 dpi pixels); -1 where the line puts it
    } cases[] = {
        {"in the line of a text box", "<w:p>" + WpsTextBox(inner, true) + "</w:p>", 144, 144},
        {"in the line of a text box with its VML fallback", "<w:p>" + WpsTextBoxWithFallback(inner) + "</w:p>", 144, 144},
        {"in the line of a text box in the line", "<w:p>" + WpsTextBox(inner, false) + "</w:p>", -1, -1},
        {"in the line of a VML text box in the line", "<w:p>" + VmlTextBoxInLine(inner, false) + "</w:p>", -1, -1},
        {"in the line of a VML text box placed from its character", "<w:p>" + VmlTextBoxInLine(inner, true) + "</w:p>",
         -1, -1},
        {"placed from a text box's column and paragraph", "<w:p>" + WpsTextBox(placed, true) + "</w:p>", 180, 168},
        {"placed in a text box with insets", "<w:p>" + WpsTextBox(placed, true, insets) + "</w:p>", 187, 172},
        {"placed in a text box with its VML fallback", "<w:p>" + WpsTextBoxWithFallback(placed) + "</w:p>", 180, 168},
        {"placed from the body's column and paragraph", placed, 108, 96},
    };
    auto red = [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path file = Package("boxed.docx", c.body);
        // Saved, it opens and prints there again.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            Doc doc(new CWDocument);
            ASSERT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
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
            file = dir / "saved.docx";
            DocxExporter exporter(doc.get(), file.u16string());
            ASSERT_TRUE(exporter.Export()) << exporter.Error();
        }
    }
}
