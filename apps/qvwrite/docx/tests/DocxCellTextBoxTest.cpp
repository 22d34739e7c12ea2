// Text boxes in table cells (DrawingML boxes anchored or in the line, their VML fallback, VML
// boxes alone): a cell anchors no frames, so each prints as a drawing object holding its words,
// placed from the cell's text area and paragraph, its row grown to hold it.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/PagePixels.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "libs/qvow/session/Session.h"
#include "support/pkgzip/Package.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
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

std::string Emu(int points) { return std::to_string(points * 12700); }

std::string Para(const std::string& words) { return "<w:p><w:r><w:t>" + words + "</w:t></w:r></w:p>"; }

// A 144 x 48 point outlined DrawingML text box holding content.
std::string BoxGraphic(const std::string& content)
{
    return "<a:graphic xmlns:a=\"" + kA + "\"><a:graphicData uri=\"" + kWpsNs + "\"><wps:wsp xmlns:wps=\"" + kWpsNs +
           "\"><wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + Emu(144) +
           "\" cy=\"" + Emu(48) + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill>"
           "<a:srgbClr val=\"FFFFFF\"/></a:solidFill><a:ln w=\"6350\"><a:solidFill><a:srgbClr val=\"000000\"/>"
           "</a:solidFill></a:ln></wps:spPr><wps:txbx><w:txbxContent>" + content +
           "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>";
}

// The box floating 18 points right of its column and below its paragraph, wrapped square.
std::string AnchoredBox(const std::string& content)
{
    return "<w:r><w:drawing><wp:anchor xmlns:wp=\"" + kWp + "\" distT=\"0\" distB=\"0\" distL=\"114300\" "
           "distR=\"114300\" simplePos=\"0\" relativeHeight=\"2\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" "
           "allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>" +
           Emu(18) + "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>" + Emu(18) +
           "</wp:posOffset></wp:positionV><wp:extent cx=\"" + Emu(144) + "\" cy=\"" + Emu(48) + "\"/>"
           "<wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"3\" name=\"Box\"/>" + BoxGraphic(content) +
           "</wp:anchor></w:drawing></w:r>";
}

std::string InlineBox(const std::string& content)
{
    return "<w:r><w:drawing><wp:inline xmlns:wp=\"" + kWp + "\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
           "<wp:extent cx=\"" + Emu(144) + "\" cy=\"" + Emu(48) + "\"/><wp:docPr id=\"4\" name=\"Box\"/>" +
           BoxGraphic(content) + "</wp:inline></w:drawing></w:r>";
}

// The same floating box in VML, as Word writes a newer box's fallback.
std::string VmlBox(const std::string& content)
{
    return "<w:r><w:pict><v:shape xmlns:v=\"" + kVml + "\" style=\"position:absolute;margin-left:18pt;"
           "margin-top:18pt;width:144pt;height:48pt;mso-position-horizontal-relative:text;"
           "mso-position-vertical-relative:text\"><v:textbox inset=\"0,0,0,0\"><w:txbxContent>" + content +
           "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
}

std::string BoxWithFallback(const std::string& content)
{
    return "<mc:AlternateContent xmlns:mc=\"" + kMc + "\"><mc:Choice Requires=\"wps\">" + AnchoredBox(content) +
           "</mc:Choice><mc:Fallback>" + VmlBox(content) + "</mc:Fallback></mc:AlternateContent>";
}

// A word of a PDF and its box's top left corner (points).
struct PdfWord {
    std::string text;
    double x = 0, y = 0;
};

std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf, const std::filesystem::path& dir)
{
    const std::filesystem::path out = dir / "words.html";
    std::vector<PdfWord> words;
    if (!Have("/usr/bin/pdftotext -bbox '" + pdf.string() + "' '" + out.string() + "'"))
        return words;
    std::ifstream in(out);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[3].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str())});
    return words;
}

std::optional<PdfWord> Find(const std::vector<PdfWord>& words, const std::string& text)
{
    for (const PdfWord& w : words)
        if (w.text == text)
            return w;
    return std::nullopt;
}

class CellTextBoxes : public DrawingImport {
protected:
    void SetUp() override
    {
        DrawingImport::SetUp();
        if (IsSkipped())
            return;
        InstallDocxReader();
        if (!Have("test -x /usr/bin/pdftotext"))
            GTEST_SKIP() << "/usr/bin/pdftotext (poppler-utils) is missing";
    }
    void TearDown() override
    {
        CWDocument::docxReader = nullptr;
        Import::TearDown();
    }

    // A paragraph "Before", a two-column table (144 points a column, lines round every cell)
    // whose first row holds "Left" and "Right", whose second row holds the two cells given, and
    // a paragraph "After".
    // A picture part is named "RID" in the cells' XML, when png names its file.
    std::filesystem::path Package(std::string left, std::string right, const std::filesystem::path& png = {})
    {
        const std::filesystem::path file = dir / "cells.docx";
        std::filesystem::remove(file);
        auto pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* main = pkg->create_part(
            u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        pkg->relationships().add(main, kRel + u"officeDocument");
        if (!png.empty()) {
            pkgzip::Part* picture = pkg->create_part(u"/word/media/image1.png", u"image/png");
            std::ifstream in(png, std::ios::binary);
            WritePart(picture, std::string(std::istreambuf_iterator<char>(in), {}));
            const std::u16string id16 = main->relationships().add(picture, kRel + u"image")->id();
            for (std::string* cell : {&left, &right})
                for (size_t at; (at = cell->find("RID")) != std::string::npos;)
                    cell->replace(at, 3, std::string(id16.begin(), id16.end()));
        }
        std::string lines;
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
            lines += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>";
        auto cell = [](const std::string& content) {
            return "<w:tc><w:tcPr><w:tcW w:w=\"2880\" w:type=\"dxa\"/></w:tcPr>" + content + "</w:tc>";
        };
        const std::string table = "<w:tbl><w:tblPr><w:tblW w:w=\"5760\" w:type=\"dxa\"/><w:tblBorders>" + lines +
                                  "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"2880\"/><w:gridCol w:w=\"2880\"/>"
                                  "</w:tblGrid><w:tr>" + cell(Para("Left")) + cell(Para("Right")) + "</w:tr><w:tr>" +
                                  cell(left) + cell(right) + "</w:tr></w:tbl>";
        WritePart(main, Wrap("document", "<w:body>" + Para("Before") + table + Para("After") +
                                             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" "
                                             "w:left=\"1440\" w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr></w:body>"));
        pkg->commit();
        return file;
    }

    // saveAs: the document is saved there too, after printing.
    std::vector<PdfWord> Print(const std::filesystem::path& file, PagePixels* page = nullptr,
                               const std::filesystem::path& saveAs = {})
    {
        Doc doc(new CWDocument);
        if (!doc->OnOpenDocument(file.u16string().c_str()))
            return {};
        const std::filesystem::path pdf = dir / "cells.pdf";
        if (!doc->SavePdf(CString(pdf.u16string().c_str())))
            return {};
        if (!saveAs.empty()) {
            DocxExporter exporter(doc.get(), saveAs.u16string());
            EXPECT_TRUE(exporter.Export()) << exporter.Error();
        }
        if (page)
            *page = RenderFirstPage(pdf, 72, dir);
        return PdfWords(pdf, dir);
    }
};

} // namespace

// A floating box in a cell prints its words 18 points (and the object's own inset) right of the
// cell's text and below its paragraph's top, in either column; the row grows to hold it, so the
// text after the table stands below the box. The box printed nothing before.
TEST_F(CellTextBoxes, AFloatingBoxInACellPrintsFromTheCellsTextArea)
{
    const struct {
        const char* name;
        std::string (*box)(const std::string&);
    } kinds[] = {
        {"DrawingML", AnchoredBox},
        {"DrawingML with its VML fallback", BoxWithFallback},
        {"VML", VmlBox},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        for (int column = 0; column < 2; ++column) {
            SCOPED_TRACE(column);
            const std::string anchored = "<w:p><w:r><w:t>Anchor</w:t></w:r>" + k.box(Para("Boxed")) + "</w:p>";
            const std::filesystem::path saved = dir / "saved.docx";
            const std::vector<PdfWord> words =
                Print(column == 0 ? Package(anchored, Para("Plain")) : Package(Para("Plain"), anchored), nullptr, saved);
            const std::optional<PdfWord> boxed = Find(words, "Boxed"), anchor = Find(words, "Anchor"),
                                         after = Find(words, "After");
            ASSERT_TRUE(boxed) << "the box's words are not printed";
            ASSERT_TRUE(anchor && after);
            EXPECT_GE(boxed->x - anchor->x, 17.0);
            EXPECT_LE(boxed->x - anchor->x, 28.0);
            EXPECT_GE(boxed->y - anchor->y, 17.0);
            EXPECT_LE(boxed->y - anchor->y, 28.0);
            // The box's 48 points below its 18, inside the row.
            EXPECT_GE(after->y - anchor->y, 18.0 + 48.0);
            // Saved, its words print again.
            const std::vector<PdfWord> again = Print(saved);
            EXPECT_TRUE(Find(again, "Boxed"));
            EXPECT_TRUE(Find(again, "Anchor"));
        }
    }
}

// A box in the cell's line prints its words in the line; a box holding more than paragraphs of
// words (a link, a picture, a table) prints the words it holds.
TEST_F(CellTextBoxes, ABoxInACellLineAndItsWordsPrint)
{
    const std::string link = "<w:p><w:hyperlink w:anchor=\"Before\"><w:r><w:t>Linked</w:t></w:r></w:hyperlink></w:p>";
    const std::string picture = "<w:p><w:r><w:t>Pictured</w:t></w:r>" + InlineBox(Para("Inner")) + "</w:p>";
    const std::string table = "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr><w:tc>" + Para("Tabled") +
                              "</w:tc></w:tr></w:tbl><w:p/>";
    const std::vector<PdfWord> words =
        Print(Package("<w:p>" + InlineBox(Para("Lined")) + "</w:p>",
                      "<w:p><w:r><w:t>Anchor</w:t></w:r>" + AnchoredBox(link + picture + table) + "</w:p>"));
    const std::optional<PdfWord> lined = Find(words, "Lined"), left = Find(words, "Left");
    ASSERT_TRUE(lined) << "the box's words are not printed";
    ASSERT_TRUE(left);
    EXPECT_NEAR(lined->x, left->x, 12.0);
    EXPECT_GT(lined->y, left->y);
    for (const char* word : {"Linked", "Pictured", "Tabled"})
        EXPECT_TRUE(Find(words, word)) << word;
}

// A 72 x 48 point picture in line in a cell's box, in DrawingML and in VML (v:imagedata), prints
// inside the box below the words before it, and the words after it print below it; the box was
// empty of it (and of everything before that).
TEST_F(CellTextBoxes, APictureInACellsBoxPrintsInsideTheBox)
{
    if (!Have("test -x /usr/bin/convert && test -x /usr/bin/pdftoppm"))
        GTEST_SKIP() << "/usr/bin/convert (ImageMagick) or /usr/bin/pdftoppm (poppler-utils) is missing";
    const std::filesystem::path png = dir / "picture.png";
    ASSERT_TRUE(Have("/usr/bin/convert -size 120x80 xc:'#c03020' '" + png.string() + "'"));
    const std::string drawing =
        "<w:r><w:drawing><wp:inline xmlns:wp=\"" + kWp + "\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
        "<wp:extent cx=\"" + Emu(72) + "\" cy=\"" + Emu(48) + "\"/><wp:docPr id=\"7\" name=\"Picture 7\"/>"
        "<a:graphic xmlns:a=\"" + kA + "\"><a:graphicData uri=\"" + kPic + "\"><pic:pic xmlns:pic=\"" + kPic +
        "\"><pic:nvPicPr><pic:cNvPr id=\"7\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
        "<a:blip r:embed=\"RID\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
        "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + Emu(72) + "\" cy=\"" + Emu(48) + "\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
        "</wp:inline></w:drawing></w:r>";
    const std::string vml = "<w:r><w:pict><v:shape xmlns:v=\"" + kVml + "\" style=\"width:72pt;height:48pt\">"
                            "<v:imagedata r:id=\"RID\"/></v:shape></w:pict></w:r>";
    const struct {
        const char* name;
        std::string picture;
    } cases[] = {{"DrawingML", drawing}, {"VML", vml}};
    auto red = [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = Para("Top") + "<w:p>" + c.picture + "</w:p>" + Para("Below");
        // A box 144 x 120 points.
        std::string box = AnchoredBox("CONTENT");
        for (size_t at; (at = box.find(Emu(48) + "\"/>")) != std::string::npos;)
            box.replace(at, Emu(48).size(), Emu(120));
        box.replace(box.find("CONTENT"), 7, content);
        PagePixels page;
        const std::vector<PdfWord> words =
            Print(Package("<w:p><w:r><w:t>Anchor</w:t></w:r>" + box + "</w:p>", Para("Plain"), png), &page);
        const std::optional<PdfWord> top = Find(words, "Top"), below = Find(words, "Below"), anchor = Find(words, "Anchor");
        ASSERT_TRUE(top && below && anchor) << "the box's words are not printed";
        ASSERT_GT(page.width, 0);
        const std::array<int, 4> picture = page.Box(red);
        EXPECT_NEAR(picture[2] - picture[0], 72, 2);
        EXPECT_NEAR(picture[3] - picture[1], 48, 2);
        // Inside the box (18 points from the cell's text, 144 wide), under "Top", over "Below".
        EXPECT_GE(picture[0], anchor->x + 17);
        EXPECT_LE(picture[2], anchor->x + 18 + 144);
        EXPECT_GE(picture[1], top->y + 6);
        EXPECT_GE(below->y, picture[3] - 2);
    }
}

// A VML box that is not laid out in its cell (o:allowincell="f") leaves the row as its words make
// it: the text after the table stands above the box's foot.
TEST_F(CellTextBoxes, ABoxNotLaidOutInItsCellLeavesTheRow)
{
    std::string box = VmlBox(Para("Boxed"));
    box.replace(box.find("<v:shape "), 9,
                "<v:shape xmlns:o=\"urn:schemas-microsoft-com:office:office\" o:allowincell=\"f\" ");
    const std::vector<PdfWord> words = Print(Package("<w:p><w:r><w:t>Anchor</w:t></w:r>" + box + "</w:p>", Para("Plain")));
    const std::optional<PdfWord> boxed = Find(words, "Boxed"), anchor = Find(words, "Anchor"), after = Find(words, "After");
    ASSERT_TRUE(boxed && anchor && after);
    EXPECT_LT(after->y - anchor->y, 18.0 + 48.0);
}

// A box floating in the second column of a header's table, laid out in its cell, prints from
// the cell whatever base its position names, as LibreOffice prints it: a VML box without a base
// (measured from the margin) or one from the page or the margin, and a DrawingML box from the
// page, stood that far from the table's left edge, over the first column. The same box in the
// body, and one measured from its column, stand where LibreOffice puts them too.
TEST_F(CellTextBoxes, ABoxInAHeadersTableCellPrintsFromItsCell)
{
    auto vml = [](const std::string& base) {
        return "<w:r><w:pict><v:shape xmlns:v=\"" + kVml + "\" style=\"position:absolute;margin-left:18pt;margin-top:18pt;"
               "width:144pt;height:24pt;z-index:1" + base + "\"><v:textbox inset=\"0,0,0,0\"><w:txbxContent>" +
               Para("Boxed") + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
    };
    auto dml = [](const std::string& base) {
        std::string box = AnchoredBox(Para("Boxed"));
        const std::string from = "relativeFrom=\"column\"><wp:posOffset>";
        box.replace(box.find(from), from.size(), "relativeFrom=\"" + base + "\"><wp:posOffset>");
        return box;
    };
    const struct {
        const char* name;
        std::string box;
        double inset; // the box's own inset left of its words (points)
    } cases[] = {
        {"VML without a base", vml(""), 0},
        {"VML from the margin", vml(";mso-position-horizontal-relative:margin"), 0},
        {"VML from the page", vml(";mso-position-horizontal-relative:page"), 0},
        {"VML from the column", vml(";mso-position-horizontal-relative:text"), 0},
        {"DrawingML from the page", dml("page"), 7.2},
        {"DrawingML from the column", dml("column"), 7.2},
    };
    std::string lines;
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        lines += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>";
    auto table = [&](const std::string& right) {
        auto cell = [](const std::string& content) {
            return "<w:tc><w:tcPr><w:tcW w:w=\"4320\" w:type=\"dxa\"/></w:tcPr>" + content + "</w:tc>";
        };
        return "<w:tbl><w:tblPr><w:tblW w:w=\"8640\" w:type=\"dxa\"/><w:tblBorders>" + lines +
               "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"4320\"/><w:gridCol w:w=\"4320\"/></w:tblGrid>"
               "<w:tr>" + cell(Para("Left")) + cell("<w:p><w:r><w:t>Right</w:t></w:r>" + right + "</w:p>") +
               "</w:tr></w:tbl>";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool header : {true, false}) {
            SCOPED_TRACE(header ? "in the header" : "in the body");
            const std::filesystem::path file = dir / "header.docx";
            std::filesystem::remove(file);
            auto pkg = pkgzip::zip_package(file.u16string());
            pkgzip::Part* main = pkg->create_part(
                u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
            pkg->relationships().add(main, kRel + u"officeDocument");
            pkgzip::Part* top = pkg->create_part(
                u"/word/header1.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml");
            const std::u16string id16 = main->relationships().add(top, kRel + u"header")->id();
            WritePart(top, Wrap("hdr", header ? table(c.box) : Para("Heading")));
            WritePart(main, Wrap("document", "<w:body>" + Para("Before") + (header ? Para("Plain") : table(c.box)) +
                                                 Para("After") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"" +
                                                 std::string(id16.begin(), id16.end()) + "\"/><w:pgSz w:w=\"11906\" "
                                                 "w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" w:right=\"1440\" "
                                                 "w:bottom=\"1440\" w:header=\"720\"/></w:sectPr></w:body>"));
            pkg->commit();
            pkg.reset();
            const std::vector<PdfWord> words = Print(file);
            const std::optional<PdfWord> boxed = Find(words, "Boxed"), right = Find(words, "Right");
            ASSERT_TRUE(boxed) << "the box's words are not printed";
            ASSERT_TRUE(right);
            // As LibreOffice prints it: the second cell's text 72 + 216 points from the page's
            // left edge, the box's words 18 points (and the box's inset) right of it.
            EXPECT_NEAR(right->x, 72 + 216, 2.0);
            EXPECT_NEAR(boxed->x, 72 + 216 + 18 + c.inset, 4.0);
        }
    }
}

// A box wrapped top and bottom from the top of its cell's paragraph: the cell's own words go
// below it, in the header's table as in the body's (they were laid past the cell and lost).
TEST_F(CellTextBoxes, ABoxWrappedTopAndBottomPushesItsCellsWordsBelowIt)
{
    std::string box = AnchoredBox(Para("Boxed"));
    const std::string square = "<wp:wrapSquare wrapText=\"bothSides\"/>";
    box.replace(box.find(square), square.size(), "<wp:wrapTopAndBottom/>");
    const std::string down = "relativeFrom=\"paragraph\"><wp:posOffset>" + Emu(18);
    box.replace(box.find(down), down.size(), "relativeFrom=\"paragraph\"><wp:posOffset>0");
    std::string lines;
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        lines += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>";
    auto cell = [](const std::string& content) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"4320\" w:type=\"dxa\"/></w:tcPr>" + content + "</w:tc>";
    };
    const std::string table = "<w:tbl><w:tblPr><w:tblW w:w=\"8640\" w:type=\"dxa\"/><w:tblBorders>" + lines +
                              "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"4320\"/><w:gridCol w:w=\"4320\"/>"
                              "</w:tblGrid><w:tr>" + cell(Para("Left")) +
                              cell("<w:p><w:r><w:t>RightCell</w:t></w:r>" + box + "</w:p>") + "</w:tr></w:tbl>";
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "in the header" : "in the body");
        const std::filesystem::path file = dir / "wrapped.docx";
        std::filesystem::remove(file);
        auto pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* main = pkg->create_part(
            u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        pkg->relationships().add(main, kRel + u"officeDocument");
        pkgzip::Part* top = pkg->create_part(
            u"/word/header1.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml");
        const std::u16string id16 = main->relationships().add(top, kRel + u"header")->id();
        WritePart(top, Wrap("hdr", header ? table : Para("Heading")));
        WritePart(main, Wrap("document", "<w:body>" + Para("Before") + (header ? Para("Plain") : table) + Para("After") +
                                             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"" +
                                             std::string(id16.begin(), id16.end()) + "\"/><w:pgSz w:w=\"11906\" "
                                             "w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" w:right=\"1440\" "
                                             "w:bottom=\"1440\" w:header=\"720\"/></w:sectPr></w:body>"));
        pkg->commit();
        pkg.reset();
        const std::vector<PdfWord> words = Print(file);
        const std::optional<PdfWord> boxed = Find(words, "Boxed"), right = Find(words, "RightCell"),
                                     left = Find(words, "Left");
        ASSERT_TRUE(boxed) << "the box's words are not printed";
        ASSERT_TRUE(left);
        ASSERT_TRUE(right) << "the cell's own words are not printed";
        // As LibreOffice prints it: the cell's words at its left edge, below the box's 48 points.
        EXPECT_NEAR(right->x, 72 + 216, 2.0);
        EXPECT_GT(right->y, boxed->y);
        EXPECT_GE(right->y - left->y, 44.0);
    }
}
