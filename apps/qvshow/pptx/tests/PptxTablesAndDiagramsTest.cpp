// Tables and diagrams in packages: tables read as groups of cells with their rows, borders and
// styles, and diagrams read as groups of their drawing part's shapes.
#include "apps/qvshow/doc/SaveToImage.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PptxTestSupport.h"
#include "apps/qvshow/pptx/tests/SlideDump.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextDraw.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Utf.h"
#include "platform/gdi/Gdi.h"
#include "apps/qvshow/text/TextStyle.h"
#include "platform/richedit/public/RichEdit.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using pptxtest::Have;
using pptxtest::Shell;
using pptxtest::PicturePool;
using pptxtest::GraphicsClasses;
using pptxtest::kPng;
using pptxtest::Pptx;

// A face's ascent and descent as its outline gives them (no line gap), in ems, among the faces
// at hand; 0 when it cannot be measured.
double FaceAscentDescent(const char16_t* face)
{
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -1000;
    lf.lfWeight = FW_NORMAL;
    std::copy_n(face, std::char_traits<char16_t>::length(face), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<BYTE> buffer(std::max<UINT>(GetOutlineTextMetricsW(dc, 0, nullptr), sizeof(OUTLINETEXTMETRICW)));
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    const double ems = GetOutlineTextMetricsW(dc, UINT(buffer.size()), otm) ? (otm->otmAscent - otm->otmDescent) / 1000.0 : 0;
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return ems;
}

TEST_F(Pptx, TablesImportAsGroupsOfCells)
{
    auto cell = [](const std::string& text, const std::string& attrs = "") {
        return "<a:tc " + attrs + "><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>" + text +
               "</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>";
    };
    // 914400 EMU columns (72 pt), a heading spanning both, then two cells.
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"127000\" y=\"254000\"/><a:ext cx=\"1828800\" cy=\"762000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>"
        "<a:tblPr firstRow=\"1\" bandRow=\"1\"/><a:tblGrid><a:gridCol w=\"914400\"/><a:gridCol w=\"914400\"/></a:tblGrid>"
        "<a:tr h=\"381000\">" + cell("Head", "gridSpan=\"2\"") + cell("", "hMerge=\"1\"") + "</a:tr>"
        "<a:tr h=\"381000\">" + cell("a") + cell("b") + "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    // The heading cell is filled.
    const std::string plainPr = "<a:tcPr/></a:tc>";
    const std::string filled = "<a:tcPr anchor=\"ctr\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:tcPr></a:tc>";
    std::string table = frame;
    table.replace(table.find(plainPr), plainPr.size(), filled);
    pptxtest::DeckSpec deck;
    deck.slides.push_back({table});
    Doc doc = Load(deck);
    // The group is written as a group and reads back the same.
    const std::u16string again = Path("again.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), again).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), again).ok);
    for (CPDoc* d : {doc.get(), back.get()}) {
        CPSlide* slide = d->Slides()->GetFirst().get();
        ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
        std::vector<CPSlideObject*> cells = slide->Ungroup(slide->ObjectsInZOrder()[0]);
        ASSERT_EQ(cells.size(), 3u);
        struct Want {
            const char16_t* text;
            CPRectF box;
        };
        const Want want[] = {{u"Head", {10, 20, 154, 50}}, {u"a", {10, 50, 82, 80}}, {u"b", {82, 50, 154, 80}}};
        for (size_t i = 0; i < 3; ++i) {
            CPRectF box;
            ASSERT_TRUE(cells[i]->GetBoundingRect(box));
            EXPECT_EQ(box, want[i].box) << i;
            ASSERT_TRUE(cells[i]->GetText());
            EXPECT_EQ(cells[i]->GetText()->GetString(), want[i].text);
            LONG_PTR filledValue = -1, colour = -1;
            IAttributeSet* set = cells[i]->GetAttributeSet();
            set->GetAttribute(443, 1, &filledValue);
            set->GetAttribute(385, 1, &colour);
            set->Release();
            EXPECT_EQ(filledValue, i == 0 ? 1 : 0) << i;
            if (i == 0) {
                EXPECT_EQ(colour, 0x00FF00);
            }
        }
        EXPECT_EQ(cells[0]->GetVerticalAnchor(), 1);
    }
}
// A row's stored height is its least: rows written with height 0 (as other programs write them)
// grow to their cells' text, one line a paragraph at 1.2 times its size and the line spacing,
// with the cells' insets, and the rows below move down. They all lay over one another at the top.
TEST_F(Pptx, TableRowsAreAtLeastAsTallAsTheirText)
{
    auto cell = [](const std::string& paras, const std::string& margins) {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" + paras + "</a:txBody><a:tcPr " + margins + "/></a:tc>";
    };
    auto para = [](const std::string& text, int size, const std::string& spacing = "") {
        return "<a:p><a:pPr>" + spacing + "</a:pPr><a:r><a:rPr lang=\"en-US\" sz=\"" + std::to_string(size) +
               "\"><a:latin typeface=\"Arial\"/></a:rPr><a:t>" + text + "</a:t></a:r></a:p>";
    };
    // A cell's line is its face's ascent and descent.
    const float line = float(FaceAscentDescent(u"Arial"));
    ASSERT_GT(line, 0.5f);
    const std::string none = "marT=\"0\" marB=\"0\"";
    const std::string spaced = "<a:lnSpc><a:spcPct val=\"150000\"/></a:lnSpc>";
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"127000\" y=\"254000\"/><a:ext cx=\"1828800\" cy=\"0\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
        "<a:tblGrid><a:gridCol w=\"914400\"/><a:gridCol w=\"914400\"/></a:tblGrid>"
        // 10 pt text, no insets: a line of 10 pt. The taller cell of a row sets it: two lines.
        "<a:tr h=\"0\">" + cell(para("a", 1000), none) + cell(para("b", 1000) + para("c", 1000), none) + "</a:tr>"
        // 20 pt text at one and a half lines with the default insets (3.6 pt each).
        "<a:tr h=\"0\">" + cell(para("d", 2000, spaced), "") + cell(para("e", 1000), none) + "</a:tr>"
        // A stored height taller than the text stays (40 pt).
        "<a:tr h=\"508000\">" + cell(para("f", 1000), none) + cell(para("g", 1000), none) + "</a:tr>"
        // A paragraph the cell's width wraps counts its lines: more than one line's.
        "<a:tr h=\"0\">" + cell(para("many words that do not fit on one line of the cell", 1000), none) +
        cell(para("h", 1000), none) + "</a:tr>"
        "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    std::vector<std::pair<float, float>> rows;
    for (CPSlideObject* cell : slide->Ungroup(slide->ObjectsInZOrder()[0])) {
        CPRectF box;
        ASSERT_TRUE(cell->GetBoundingRect(box));
        if (box.left < 50)
            rows.emplace_back(box.top, box.bottom);
    }
    const float two = 20 + 2 * 10 * line, third = two + 7.2f + 1.5f * 20 * line;
    const std::vector<std::pair<float, float>> want = {{20, two}, {two, third}, {third, third + 40}};
    ASSERT_EQ(rows.size(), want.size() + 1);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(rows[i].first, want[i].first, 0.05) << i;
        EXPECT_NEAR(rows[i].second, want[i].second, 0.05) << i;
    }
    // 51 characters of 10 pt in 72 pt take at least three lines.
    EXPECT_NEAR(rows[3].first, third + 40, 0.05);
    EXPECT_GT(rows[3].second - rows[3].first, 30 * line);
}
// A row grows to its text as the print lays the text out: measured on a screen, letters' widths
// rounded to whole pixels wrapped a paragraph a line more than the print does, and the row,
// a line taller than its text, pushed the table's last words past the slide's foot.
TEST_F(Pptx, TableRowsGrowToTheirTextAsPrinted)
{
    const std::string run = "<a:rPr lang=\"en-US\" sz=\"1200\"><a:latin typeface=\"Cambria\"/></a:rPr>";
    const std::string text = "<a:p><a:r>" + run + "<a:t>More applied student learning and understanding of material.</a:t></a:r></a:p>"
                             "<a:p><a:endParaRPr lang=\"en-US\" sz=\"1200\"/></a:p>"
                             "<a:p><a:r>" + run + "<a:t>New and stronger connections with community organizations.</a:t></a:r></a:p>";
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"127000\" y=\"254000\"/><a:ext cx=\"2133600\" cy=\"0\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
        "<a:tblGrid><a:gridCol w=\"2133600\"/></a:tblGrid><a:tr h=\"0\"><a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" + text +
        "</a:txBody><a:tcPr marL=\"63500\" marR=\"63500\" marT=\"0\" marB=\"0\"/></a:tc></a:tr>"
        "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    CPSlideObject* cell = slide->ObjectsInZOrder()[0];
    for (CPSlideObject* o : slide->Ungroup(cell))
        if (o->GetText())
            cell = o;
    ASSERT_TRUE(cell && cell->GetText());
    CPRectF box;
    ASSERT_TRUE(cell->GetBoundingRect(box));
    // The text laid out as the print lays it out (the PDF driver's resolution), between the
    // cell's 5-point side insets.
    const double width = box.right - box.left - 10.0;
    HDC printer = CreateDCW(u"WINSPOOL", u"PDF", nullptr, nullptr);
    ASSERT_TRUE(printer);
    const double k = GetDeviceCaps(printer, LOGPIXELSY) / 72.0;
    CPTextDraw draw;
    ASSERT_TRUE(draw.IsReady());
    const LONG printed = draw.DrawObjectText(cell, printer, RECT{0, 0, LONG(width * k), 100000}, float(k));
    DeleteDC(printer);
    ASSERT_GT(printed, 0);
    const double printedPt = double(printed) / k;
    EXPECT_GE(box.bottom - box.top, printedPt - 1.0) << "the text overflows its row";
    EXPECT_LE(box.bottom - box.top, printedPt + 6.0) << "the row is a line taller than its printed text (" << printedPt << " pt)";
}

// A table cell's lines lie its face's ascent and descent apart, a share of that for a percentage
// and exact points as given, as the programs that write the formats lay cells out (a table of
// Cambria text ran 3 pt past its slide at 1.2 lines an em); a text box keeps 1.2 lines an em.
TEST_F(Pptx, TableCellLinesAreTheirFacesHeightApart)
{
    pptxtest::DrawingClasses classes;
    if (!classes.ready())
        GTEST_SKIP() << "the graphics component is not built";
    const double line = FaceAscentDescent(u"Arial");
    ASSERT_GT(line, 0.5);
    auto paras = [](char tag, const std::string& spacing) {
        std::string out;
        for (int i = 1; i <= 4; ++i)
            out += "<a:p><a:pPr>" + spacing + "</a:pPr><a:r><a:rPr lang=\"en-US\" sz=\"2000\"><a:latin typeface=\"Arial\"/>"
                   "</a:rPr><a:t>" + std::string(1, tag) + std::to_string(i) + "</a:t></a:r></a:p>";
        return out;
    };
    auto cell = [](const std::string& text) {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" + text + "</a:txBody><a:tcPr marT=\"0\" marB=\"0\"/></a:tc>";
    };
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"457200\" y=\"457200\"/><a:ext cx=\"5486400\" cy=\"0\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
        "<a:tblGrid><a:gridCol w=\"1828800\"/><a:gridCol w=\"1828800\"/><a:gridCol w=\"1828800\"/></a:tblGrid><a:tr h=\"0\">" +
        cell(paras('a', "")) + cell(paras('b', "<a:lnSpc><a:spcPct val=\"150000\"/></a:lnSpc>")) +
        cell(paras('c', "<a:lnSpc><a:spcPts val=\"3000\"/></a:lnSpc>")) + "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    const std::string box = "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"b\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>"
                            "<a:xfrm><a:off x=\"6350000\" y=\"457200\"/><a:ext cx=\"2540000\" cy=\"2540000\"/></a:xfrm>"
                            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr wrap=\"square\"/>"
                            "<a:lstStyle/>" + paras('d', "") + "</p:txBody></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame + box});
    Doc doc = Load(deck);
    const std::string drawn = pptxtest::DumpSlideDrawing(doc->Slides()->GetFirst().get());
    // The baselines of each text's lines, from the dump's `text "a1" Face size #RRGGBB x,y`, in
    // the screen's pixels.
    HDC screen = GetDC(nullptr);
    const double pixels = GetDeviceCaps(screen, LOGPIXELSY) / 72.0;
    ReleaseDC(nullptr, screen);
    std::map<char, std::vector<int>> lines;
    std::istringstream in(drawn);
    for (std::string l; std::getline(in, l);) {
        char tag = 0;
        int digit = 0, x = 0, y = 0;
        if (std::sscanf(l.c_str(), "text \"%c%d\"", &tag, &digit) == 2 && std::sscanf(l.substr(l.rfind(' ') + 1).c_str(), "%d,%d", &x, &y) == 2)
            lines[tag].push_back(y);
    }
    const struct {
        char tag;
        double apart; // points from line to line
    } cases[] = {{'a', 20 * line}, {'b', 1.5 * 20 * line}, {'c', 30}, {'d', 1.2 * 20}};
    for (const auto& c : cases) {
        ASSERT_EQ(lines[c.tag].size(), 4u) << c.tag << "\n" << drawn;
        // Over three steps, the dump's whole pixels round each line by half a point at most.
        EXPECT_NEAR((lines[c.tag][3] - lines[c.tag][0]) / 3.0 / pixels, c.apart, 0.5) << c.tag << "\n" << drawn;
    }
}

// A saved table is a group of shapes, whose text reads back spaced by a share of 1.2 times its
// size: the cells' lines come back where they were drawn (each a share of its face's height apart,
// or the points given), and LibreOffice opens the saved file with the same text.
TEST_F(Pptx, TableCellLinesKeepTheirPlaceThroughASave)
{
    pptxtest::DrawingClasses classes;
    if (!classes.ready())
        GTEST_SKIP() << "the graphics component is not built";
    auto paras = [](char tag, const std::string& spacing, const char* face, int size) {
        std::string out;
        for (int i = 1; i <= 3; ++i)
            out += "<a:p><a:pPr>" + spacing + "</a:pPr><a:r><a:rPr lang=\"en-US\" sz=\"" + std::to_string(size) +
                   "\"><a:latin typeface=\"" + face + "\"/></a:rPr><a:t>" + std::string(1, tag) + std::to_string(i) +
                   "</a:t></a:r></a:p>";
        return out;
    };
    auto cell = [](const std::string& text) {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" + text + "</a:txBody><a:tcPr/></a:tc>";
    };
    const struct {
        char tag;
        std::string spacing;
        const char* face;
        int size;
    } cases[] = {
        {'a', "", "Arial", 1500},
        {'b', "<a:lnSpc><a:spcPct val=\"150000\"/></a:lnSpc>", "Arial", 2000},
        {'c', "<a:lnSpc><a:spcPts val=\"3000\"/></a:lnSpc>", "Arial", 2000},
        {'d', "<a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc>", "DejaVu Serif", 1800},
    };
    std::string row;
    for (const auto& c : cases)
        row += cell(paras(c.tag, c.spacing, c.face, c.size));
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"457200\" y=\"457200\"/><a:ext cx=\"7315200\" cy=\"0\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
        "<a:tblGrid><a:gridCol w=\"1828800\"/><a:gridCol w=\"1828800\"/><a:gridCol w=\"1828800\"/><a:gridCol w=\"1828800\"/>"
        "</a:tblGrid><a:tr h=\"0\">" + row + "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame});
    // Each line's baseline by its text, from the dump's `text "a1" Face size #RRGGBB x,y` in the
    // screen's pixels.
    auto baselines = [](CPDoc* doc) {
        std::map<std::string, int> at;
        std::istringstream in(pptxtest::DumpSlideDrawing(doc->Slides()->GetFirst().get()));
        for (std::string l; std::getline(in, l);) {
            char word[8] = {};
            int x = 0, y = 0;
            if (std::sscanf(l.c_str(), "text \"%7[^\"]\"", word) == 1 &&
                std::sscanf(l.substr(l.rfind(' ') + 1).c_str(), "%d,%d", &x, &y) == 2)
                at[word] = y;
        }
        return at;
    };
    Doc doc = Load(deck);
    const std::map<std::string, int> drawn = baselines(doc.get());
    ASSERT_EQ(drawn.size(), 12u) << pptxtest::DumpSlideDrawing(doc->Slides()->GetFirst().get());
    const std::filesystem::path file = dir / "saved.pptx";
    const msoxie::Result saved = msoxie::save_presentation(doc.get(), file.u16string());
    ASSERT_TRUE(saved.ok) << saved.reason;
    Doc back(new CPDoc);
    const msoxie::Result reopened = msoxie::load_presentation(back.get(), file.u16string());
    ASSERT_TRUE(reopened.ok) << reopened.reason;
    const std::map<std::string, int> again = baselines(back.get());
    ASSERT_EQ(again.size(), 12u) << pptxtest::DumpSlideDrawing(back->Slides()->GetFirst().get());
    HDC screen = GetDC(nullptr);
    const double pixels = GetDeviceCaps(screen, LOGPIXELSY) / 72.0;
    ReleaseDC(nullptr, screen);
    for (const auto& c : cases) {
        const std::string first = std::string(1, c.tag) + "1", last = std::string(1, c.tag) + "3";
        ASSERT_TRUE(again.count(first) && again.count(last)) << c.tag;
        // The first line where it stood, the pitch kept to the eighth of a point the text keeps
        // (a whole pixel at most over the two steps).
        EXPECT_NEAR(again.at(first), drawn.at(first), 1) << c.tag;
        EXPECT_NEAR((again.at(last) - again.at(first)) / 2.0 / pixels, (drawn.at(last) - drawn.at(first)) / 2.0 / pixels,
                    0.5 / pixels)
            << c.tag;
    }
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/pdftotext"))
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pdf --outdir '" +
          dir.string() + "' '" + file.string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "saved.pdf"));
    const std::string text = Shell("/usr/bin/pdftotext '" + (dir / "saved.pdf").string() + "' -");
    for (const auto& [word, y] : drawn)
        EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
}

// Borders are lines of their own beside the cells: the style's sides, the cells' own lines over
// them; an inner edge takes the first cell's side, then the second's.
TEST_F(Pptx, TableBordersBecomeLines)
{
    auto cell = [](const std::string& text, const std::string& pr = "<a:tcPr/>") {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>" + text + "</a:t></a:r></a:p></a:txBody>" + pr + "</a:tc>";
    };
    auto ln = [](const char* tag, const char* colour, int w = 12700) {
        return std::string("<a:") + tag + " w=\"" + std::to_string(w) + "\"><a:solidFill><a:srgbClr val=\"" + colour +
               "\"/></a:solidFill></a:" + tag + ">";
    };
    // The style draws the bottom of every cell in red; no top, left or right.
    pptxtest::DeckSpec deck;
    deck.tableStyles = "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" def=\"{S}\">"
                       "<a:tblStyle styleId=\"{S}\" styleName=\"s\"><a:wholeTbl><a:tcStyle><a:tcBdr><a:bottom>" +
                       ln("ln", "FF0000", 25400) + "</a:bottom></a:tcBdr></a:tcStyle></a:wholeTbl></a:tblStyle></a:tblStyleLst>";
    // Two rows of two 72 pt columns, 30 pt high; cell (0,1) turns its bottom off, cell (1,0)
    // draws a blue left side.
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"762000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>"
        "<a:tblPr><a:tableStyleId>{S}</a:tableStyleId></a:tblPr><a:tblGrid><a:gridCol w=\"914400\"/><a:gridCol w=\"914400\"/>"
        "</a:tblGrid><a:tr h=\"381000\">" + cell("a") + cell("b", "<a:tcPr><a:lnB><a:noFill/></a:lnB></a:tcPr>") +
        "</a:tr><a:tr h=\"381000\">" + cell("c", "<a:tcPr>" + ln("lnL", "0000FF") + "</a:tcPr>") + cell("d") +
        "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    deck.slides.push_back({frame});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    std::vector<CPSlideObject*> parts = slide->Ungroup(slide->ObjectsInZOrder()[0]);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(slide->Ungroup(parts[0]).size(), 4u); // the cells
    std::vector<CPSlideObject*> lines = slide->Ungroup(parts[1]);
    struct Want {
        CPRectF box;
        LONG_PTR colour;
    };
    // Left side of (1,0) in blue; bottoms of row 1 in red; the inner edge under (0,0) in red and
    // none under (0,1) (its own bottom is off, and the cell below gives no top).
    const std::vector<Want> want = {{{0, 30, 0, 60}, 0xFF0000},
                                    {{0, 60, 72, 60}, 0x0000FF},
                                    {{72, 60, 144, 60}, 0x0000FF},
                                    {{0, 30, 72, 30}, 0x0000FF}};
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        CPRectF box;
        ASSERT_TRUE(lines[i]->GetBoundingRect(box));
        EXPECT_EQ(box, want[i].box) << i;
        EXPECT_EQ(lines[i]->GetShapeType(), 20);
        IAttributeSet* set = lines[i]->GetAttributeSet();
        LONG_PTR colour = -1, on = -1;
        set->GetAttribute(448, 1, &colour);
        set->GetAttribute(508, 1, &on);
        set->Release();
        EXPECT_EQ(colour, want[i].colour) << i;
        EXPECT_EQ(on, 1) << i;
    }
}
// A table LibreOffice writes with filled, bordered cells: four cells and twelve red border lines.
TEST_F(Pptx, OpensTablesLibreOfficeWrites)
{
    if (!Have("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    std::ofstream(dir / "table.fodp") << R"fodp(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout>
 <style:style style:name="ce1" style:family="table-cell"><style:graphic-properties draw:fill="solid" draw:fill-color="#ffff00"/><style:paragraph-properties fo:border="0.05cm solid #ff0000"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation><draw:page draw:name="one" draw:master-page-name="Default">
  <draw:frame svg:x="2cm" svg:y="2cm" svg:width="8cm" svg:height="2cm"><table:table><table:table-column/><table:table-column/>
   <table:table-row><table:table-cell table:style-name="ce1"><text:p>A1</text:p></table:table-cell><table:table-cell table:style-name="ce1"><text:p>B1</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell table:style-name="ce1"><text:p>A2</text:p></table:table-cell><table:table-cell table:style-name="ce1"><text:p>B2</text:p></table:table-cell></table:table-row>
  </table:table></draw:frame>
 </draw:page></office:presentation></office:body></office:document>)fodp";
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pptx --outdir '" +
          dir.string() + "' '" + (dir / "table.fodp").string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "table.pptx"));
    Doc doc(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(doc.get(), (dir / "table.pptx").u16string()).ok);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    std::vector<CPSlideObject*> parts = slide->Ungroup(slide->ObjectsInZOrder()[0]);
    ASSERT_EQ(parts.size(), 2u);
    std::vector<CPSlideObject*> cells = slide->Ungroup(parts[0]);
    ASSERT_EQ(cells.size(), 4u);
    const char16_t* texts[] = {u"A1", u"B1", u"A2", u"B2"};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(cells[i]->GetText());
        EXPECT_EQ(cells[i]->GetText()->GetString(), texts[i]);
        IAttributeSet* set = cells[i]->GetAttributeSet();
        LONG_PTR colour = -1;
        set->GetAttribute(385, 1, &colour);
        set->Release();
        EXPECT_EQ(colour, 0x00FFFF) << i;
    }
    std::vector<CPSlideObject*> lines = slide->Ungroup(parts[1]);
    EXPECT_EQ(lines.size(), 12u);
    for (CPSlideObject* line : lines) {
        IAttributeSet* set = line->GetAttributeSet();
        LONG_PTR colour = -1;
        set->GetAttribute(448, 1, &colour);
        set->Release();
        EXPECT_EQ(colour, 0x0000FF);
    }
}
TEST_F(Pptx, TableStylesFillTheirCells)
{
    auto part = [](const char* name, const char* colour) {
        return std::string("<a:") + name + "><a:tcStyle><a:fill><a:solidFill><a:srgbClr val=\"" + colour +
               "\"/></a:solidFill></a:fill></a:tcStyle></a:" + name + ">";
    };
    pptxtest::DeckSpec deck;
    deck.tableStyles = "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                       "def=\"{11111111-2222-3333-4444-555555555555}\"><a:tblStyle styleId=\"{11111111-2222-3333-4444-555555555555}\" "
                       "styleName=\"s\">" + part("wholeTbl", "808080") + part("band1H", "00FF00") + part("firstRow", "FF0000") +
                       "</a:tblStyle></a:tblStyleLst>";
    auto cell = [](const char* text, const std::string& pr = "<a:tcPr/>") {
        return std::string("<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>") + text + "</a:t></a:r></a:p></a:txBody>" +
               pr + "</a:tc>";
    };
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"762000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>"
        "<a:tblPr firstRow=\"1\" bandRow=\"1\"><a:tableStyleId>{11111111-2222-3333-4444-555555555555}</a:tableStyleId>"
        "</a:tblPr><a:tblGrid><a:gridCol w=\"914400\"/></a:tblGrid><a:tr h=\"254000\">" + cell("head") + "</a:tr>"
        "<a:tr h=\"254000\">" + cell("band1") + "</a:tr><a:tr h=\"254000\">" + cell("band2") + "</a:tr>"
        "<a:tr h=\"254000\">" + cell("own", "<a:tcPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:tcPr>") +
        "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    deck.slides.push_back({frame});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    const std::vector<CPSlideObject*> cells = slide->Ungroup(slide->ObjectsInZOrder()[0]);
    ASSERT_EQ(cells.size(), 4u);
    // The first row, the first band row, the second band (no part of its own: the whole table)
    // and a cell with its own fill.
    const LONG_PTR want[] = {0x0000FF, 0x00FF00, 0x808080, 0xFF0000};
    for (size_t i = 0; i < 4; ++i) {
        LONG_PTR colour = -1;
        IAttributeSet* set = cells[i]->GetAttributeSet();
        set->GetAttribute(385, 1, &colour);
        set->Release();
        EXPECT_EQ(colour, want[i]) << i;
    }
}
// A diagram shape whose drawing gives its text a box of its own (txXfrm) shows its words there,
// in a text object above the shape: the top quarter of a circle (they were centred in the
// circle's text rectangle). A shape whose text box is its own box keeps its words.
TEST_F(Pptx, DiagramTextSitsInTheBoxTheDrawingGivesIt)
{
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"d\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"127000\" y=\"127000\"/><a:ext cx=\"2540000\" cy=\"1270000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
        "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId7\" r:lo=\"rId8\" "
        "r:qs=\"rId9\" r:cs=\"rId10\"/></a:graphicData></a:graphic></p:graphicFrame>";
    auto shape = [](int x, const char* text, const std::string& txXfrm) {
        return "<dsp:sp modelId=\"{00000000-0000-0000-0000-00000000000" + std::to_string(x) + "}\"><dsp:nvSpPr><dsp:cNvPr "
               "id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"" + std::to_string(x * 1270000) +
               "\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"1270000\"/></a:xfrm><a:prstGeom prst=\"ellipse\"><a:avLst/>"
               "</a:prstGeom></dsp:spPr><dsp:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>" + text +
               "</a:t></a:r></a:p></dsp:txBody>" + txXfrm + "</dsp:sp>";
    };
    const std::string top = "<dsp:txXfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"317500\"/></dsp:txXfrm>";
    const std::string whole = "<dsp:txXfrm><a:off x=\"1270000\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"1270000\"/></dsp:txXfrm>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame});
    deck.extras.push_back({u"/ppt/diagrams/drawing1.xml", u"application/vnd.ms-office.drawingml.diagramDrawing+xml",
                           u"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                           "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr>"
                           "<dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>" +
                               shape(0, "Top", top) + shape(1, "Whole", whole) + "</dsp:spTree></dsp:drawing>",
                           0});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    // Each member as its type, box and words.
    std::string members;
    for (CPSlideObject* o : slide->Ungroup(slide->ObjectsInZOrder()[0])) {
        CPRectF box;
        o->GetBoundingRect(box);
        char line[96];
        std::snprintf(line, sizeof line, "%ld %g,%g,%g,%g", long(o->GetShapeType()), double(box.left), double(box.top),
                      double(box.right), double(box.bottom));
        members += line;
        if (o->GetText() && !o->GetText()->GetString().empty())
            members += " " + std::string(o->GetText()->GetString().begin(), o->GetText()->GetString().end());
        members += "\n";
    }
    EXPECT_EQ(members, "1 10,10,210,110\n"
                       "3 10,10,110,110\n"
                       "1 10,10,110,35 Top\n"
                       "3 110,10,210,110 Whole\n");
}
// A diagram shape's text box (txXfrm) turns with the shape and then by its own rot, as the
// drawing gives it: a box turned back against a shape turned 90 degrees (or 180 against 180)
// stands upright in its own box, where it was laid out along the shape's turn and broken into
// pieces by the box's narrow side, or printed upside down. A box turned with its shape adds the
// turns; one without a rot of its own over the shape's own box keeps its words in the shape.
TEST_F(Pptx, DiagramTextTurnsWithItsShapeAndThenByItsOwnBox)
{
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"d\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"5080000\" cy=\"1270000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
        "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId7\" r:lo=\"rId8\" "
        "r:qs=\"rId9\" r:cs=\"rId10\"/></a:graphicData></a:graphic></p:graphicFrame>";
    // A tall box (1 by 2 inches) turned by rot, its text in a wide box (2 by 1 inches) about the
    // same centre turned by textRot; both leave the turn out when empty.
    auto shape = [](int n, const char* rot, const char* textRot, const char* text) {
        const std::string x = std::to_string(n * 1270000 + 635000), tx = std::to_string(n * 1270000);
        auto turn = [](const char* r) { return *r ? std::string(" rot=\"") + r + "\"" : std::string(); };
        return "<dsp:sp modelId=\"{00000000-0000-0000-0000-00000000000" + std::to_string(n) + "}\"><dsp:nvSpPr>"
               "<dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm" + turn(rot) + "><a:off x=\"" + x +
               "\" y=\"-317500\"/><a:ext cx=\"635000\" cy=\"1905000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
               "</a:prstGeom></dsp:spPr><dsp:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>" + text +
               "</a:t></a:r></a:p></dsp:txBody><dsp:txXfrm" + turn(textRot) + "><a:off x=\"" + tx +
               "\" y=\"317500\"/><a:ext cx=\"1905000\" cy=\"635000\"/></dsp:txXfrm></dsp:sp>";
    };
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame});
    deck.extras.push_back({u"/ppt/diagrams/drawing1.xml", u"application/vnd.ms-office.drawingml.diagramDrawing+xml",
                           u"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                           "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr>"
                           "<dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>" +
                               shape(0, "5400000", "-5400000", "Back") + shape(1, "10800000", "10800000", "Half") +
                               shape(2, "5400000", "", "Along") + shape(3, "", "2700000", "Own") +
                               "</dsp:spTree></dsp:drawing>",
                           0});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    // The members with words, as their box, turn (the drawings' counter-clockwise degrees) and words.
    std::string texts;
    for (CPSlideObject* o : slide->Ungroup(slide->ObjectsInZOrder()[0])) {
        if (!o->GetText() || o->GetText()->GetString().empty())
            continue;
        CPRectF box;
        o->GetBoundingRect(box);
        char line[96];
        std::snprintf(line, sizeof line, "%g,%g,%g,%g turn %g ", double(box.left), double(box.top), double(box.right),
                      double(box.bottom), double(o->GetRotation()) + 0.0);
        texts += line + std::string(o->GetText()->GetString().begin(), o->GetText()->GetString().end()) + "\n";
    }
    EXPECT_EQ(texts, "0,25,150,75 turn 0 Back\n"
                     "100,25,250,75 turn 0 Half\n"
                     "200,25,350,75 turn -90 Along\n"
                     "300,25,450,75 turn -45 Own\n");
}

TEST_F(Pptx, DiagramsImportAsGroupsOfBackgroundAndShapes)
{
    // The frame at (127000, 127000) EMU; the drawing's shapes are placed from its corner.
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"d\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"127000\" y=\"127000\"/><a:ext cx=\"2540000\" cy=\"1270000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
        "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId7\" r:lo=\"rId8\" "
        "r:qs=\"rId9\" r:cs=\"rId10\"/></a:graphicData></a:graphic></p:graphicFrame>";
    auto shape = [](int x, const char* text) {
        return "<dsp:sp modelId=\"{00000000-0000-0000-0000-00000000000" + std::to_string(x) + "}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" "
               "name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"" + std::to_string(x * 1270000) +
               "\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"roundRect\"><a:avLst/>"
               "</a:prstGeom></dsp:spPr><dsp:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>" + text +
               "</a:t></a:r></a:p></dsp:txBody></dsp:sp>";
    };
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame});
    deck.extras.push_back({u"/ppt/diagrams/drawing1.xml", u"application/vnd.ms-office.drawingml.diagramDrawing+xml",
                           u"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                           "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr>"
                           "<dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>" +
                               shape(0, "First") + shape(1, "Second") + "</dsp:spTree></dsp:drawing>",
                           0});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    std::vector<CPSlideObject*> members = slide->Ungroup(slide->ObjectsInZOrder()[0]);
    ASSERT_EQ(members.size(), 3u);
    struct Want {
        LONG type;
        CPRectF box;
        const char16_t* text;
    };
    const Want want[] = {{1, {10, 10, 210, 110}, nullptr}, {2, {10, 10, 110, 60}, u"First"}, {2, {110, 10, 210, 60}, u"Second"}};
    for (size_t i = 0; i < 3; ++i) {
        CPRectF box;
        ASSERT_TRUE(members[i]->GetBoundingRect(box));
        EXPECT_EQ(box, want[i].box) << i;
        EXPECT_EQ(members[i]->GetShapeType(), want[i].type) << i;
        if (want[i].text) {
            ASSERT_TRUE(members[i]->GetText());
            EXPECT_EQ(members[i]->GetText()->GetString(), want[i].text);
        }
    }
}
// A diagram's shape filled with a picture shows it: the drawing part names the picture by its
// own relationships (rId1 there; the slide's rId1 is its layout). It showed no picture.
TEST_F(Pptx, DiagramShapesShowThePicturesOfTheirDrawingPart)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    pptxtest::DeckSpec deck;
    deck.slides.push_back(
        {"<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"d\"/><p:cNvGraphicFramePr/><p:nvPr/>"
         "</p:nvGraphicFramePr><p:xfrm><a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></p:xfrm>"
         "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
         "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId7\" r:lo=\"rId8\" "
         "r:qs=\"rId9\" r:cs=\"rId10\"/></a:graphicData></a:graphic></p:graphicFrame>"});
    const std::u16string drawing = u"/ppt/diagrams/drawing1.xml";
    deck.extras.push_back({drawing, u"application/vnd.ms-office.drawingml.diagramDrawing+xml",
                           u"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                           "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dsp:spTree>"
                           "<dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>"
                           "<dsp:sp modelId=\"{00000000-0000-0000-0000-000000000001}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/>"
                           "<dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"3810000\" "
                           "cy=\"2540000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:blipFill>"
                           "<a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill><a:ln><a:noFill/></a:ln>"
                           "</dsp:spPr></dsp:sp></dsp:spTree></dsp:drawing>",
                           0});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0, drawing});
    Doc doc = Load(deck);
    CPSaveToImageManager manager(720, 540);
    ASSERT_TRUE(manager.IsReady());
    ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
    EXPECT_EQ(manager.PixelAt(250, 200) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(manager.PixelAt(50, 50) & 0xFFFFFFu, 0xFFFFFFu);
}

} // namespace

// A diagram whose file holds no drawing of it (its relationships name its data, layout, colours
// and style, but no drawing part, or a drawing part of no shapes as some writers leave it) is
// not shown, and the open names it: it was left out without a word. One with its drawing is
// still drawn.
TEST_F(Pptx, DiagramsWithoutTheirDrawingAreNamedAsLeftOut)
{
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"d\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"127000\" y=\"127000\"/><a:ext cx=\"2540000\" cy=\"1270000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
        "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId2\" r:lo=\"rId3\" "
        "r:qs=\"rId4\" r:cs=\"rId5\"/></a:graphicData></a:graphic></p:graphicFrame>";
    const std::string dgmNs = "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
                              "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
    const std::u16string ct = u"application/vnd.openxmlformats-officedocument.drawingml.diagram";
    const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagram";
    const std::string tree = "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                             "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr>"
                             "<dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>";
    const std::string shape =
        "<dsp:grpSp><dsp:nvGrpSpPr><dsp:cNvPr id=\"1\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>"
        "<dsp:sp modelId=\"{00000000-0000-0000-0000-000000000001}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/>"
        "</dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></dsp:spPr><dsp:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r>"
        "<a:t>Node</a:t></a:r></a:p></dsp:txBody></dsp:sp></dsp:grpSp>";
    const struct {
        const char* name;
        const char* drawing; // the drawing part's shapes; null: the file holds no drawing part
        bool drawn;
    } cases[] = {
        {"no drawing part", nullptr, false},
        {"a drawing part of no shapes", "", false},
        {"a drawing part with a shape in a group", "shape", true},
    };
    for (const auto& c : cases) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({frame});
        deck.extras.push_back({u"/ppt/diagrams/data1.xml", ct + u"Data+xml", rel + u"Data",
                               "<dgm:dataModel " + dgmNs + "><dgm:ptLst><dgm:pt modelId=\"0\" type=\"doc\"/>"
                               "<dgm:pt modelId=\"1\"><dgm:prSet/><dgm:spPr/><dgm:t><a:bodyPr/><a:p><a:r><a:t>Node</a:t>"
                               "</a:r></a:p></dgm:t></dgm:pt></dgm:ptLst></dgm:dataModel>"});
        deck.extras.push_back({u"/ppt/diagrams/layout1.xml", ct + u"Layout+xml", rel + u"Layout",
                               "<dgm:layoutDef " + dgmNs + "/>"});
        deck.extras.push_back({u"/ppt/diagrams/quickStyle1.xml", ct + u"Style+xml", rel + u"QuickStyle",
                               "<dgm:styleDef " + dgmNs + "/>"});
        deck.extras.push_back({u"/ppt/diagrams/colors1.xml", ct + u"Colors+xml", rel + u"Colors",
                               "<dgm:colorsDef " + dgmNs + "/>"});
        if (c.drawing)
            deck.extras.push_back({u"/ppt/diagrams/drawing1.xml", u"application/vnd.ms-office.drawingml.diagramDrawing+xml",
                                   u"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                                   tree + (std::string(c.drawing).empty() ? "" : shape) + "</dsp:spTree></dsp:drawing>"});
        msoxie::Result r;
        Doc doc = Load(deck, &r);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.reason;
        CPSlide* slide = doc->Slides()->GetFirst().get();
        std::vector<std::u16string> shown;
        Doc opened(new CPDoc);
        ASSERT_TRUE(OpenShowing(opened.get(), Path("in.pptx"), shown)) << c.name;
        if (c.drawn) {
            EXPECT_TRUE(r.partsLeftOut.empty()) << c.name << ": " << r.partsLeftOut.front();
            EXPECT_TRUE(shown.empty()) << c.name << ": " << qvwin::ToUtf8(shown.front());
            ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u) << c.name;
            std::vector<CPSlideObject*> members = slide->Ungroup(slide->ObjectsInZOrder()[0]);
            ASSERT_EQ(members.size(), 2u) << c.name;
            ASSERT_TRUE(members[1]->GetText()) << c.name;
            EXPECT_EQ(members[1]->GetText()->GetString(), u"Node") << c.name;
            continue;
        }
        EXPECT_TRUE(slide->ObjectsInZOrder().empty()) << c.name;
        ASSERT_EQ(r.partsLeftOut.size(), 1u) << c.name;
        EXPECT_EQ(r.partsLeftOut[0], "a diagram on slide 1: its file holds no drawing of it") << c.name;
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0], u"A diagram on slide 1 was left out: its file holds no drawing of it.") << c.name;
    }
}

namespace {

// A cell's paragraphs keep their space before and after, and a paragraph of mixed sizes keeps
// each run's size, through saves: the saved cell text is read back as the file's.
TEST_F(Pptx, TableCellSpacingAndMixedSizesSurviveSaves)
{
    auto cell = [](const std::string& text) {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" + text + "</a:txBody><a:tcPr/></a:tc>";
    };
    const std::string spaced =
        "<a:p><a:pPr><a:spcBef><a:spcPts val=\"600\"/></a:spcBef><a:spcAft><a:spcPts val=\"1150\"/></a:spcAft></a:pPr>"
        "<a:r><a:rPr lang=\"en-US\" sz=\"1400\"/><a:t>First</a:t></a:r></a:p>"
        "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:spcBef><a:spcPct val=\"20000\"/></a:spcBef></a:pPr>"
        "<a:r><a:rPr lang=\"en-US\" sz=\"1400\"/><a:t>Second</a:t></a:r></a:p>";
    const std::string mixed =
        "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"1000\"/><a:t>small </a:t></a:r>"
        "<a:r><a:rPr lang=\"en-US\" sz=\"2800\" b=\"1\"/><a:t>LARGE</a:t></a:r>"
        "<a:r><a:rPr lang=\"en-US\" sz=\"1800\"/><a:t> middle</a:t></a:r></a:p>";
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"457200\" y=\"457200\"/><a:ext cx=\"7315200\" cy=\"0\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
        "<a:tblGrid><a:gridCol w=\"3657600\"/></a:tblGrid><a:tr h=\"0\">" + cell(spaced) + "</a:tr><a:tr h=\"0\">" +
        cell(mixed) + "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame});
    // The cell whose text starts so, the table's group taken apart (after the save it checks).
    auto cellOf = [](CPDoc* d, const std::u16string& starts) -> CPSlideObject* {
        CPSlide* slide = d->Slides()->GetFirst().get();
        std::vector<CPSlideObject*> all = slide->ObjectsInZOrder();
        for (CPSlideObject* o : std::vector<CPSlideObject*>(all))
            if (!o->GetText())
                for (CPSlideObject* member : slide->Ungroup(o))
                    all.push_back(member);
        for (CPSlideObject* o : all)
            if (o->GetText() && o->GetText()->GetString().rfind(starts, 0) == 0)
                return o;
        return nullptr;
    };
    auto textOf = [&](CPDoc* d, const std::u16string& starts) -> const CPText* {
        CPSlideObject* o = cellOf(d, starts);
        return o ? o->GetText() : nullptr;
    };
    // Each row holds its text: insets of 3.6 points, lines at least their size apart, the
    // spacing between the paragraphs (11.5 points after the first, a fifth of a line before the
    // second); the line of mixed sizes at least as tall as its largest run. Rows that left them
    // out saved boxes their text overflowed, over the row below in the peers' prints.
    auto heightOf = [&](CPDoc* d, const std::u16string& starts) {
        CPRectF box;
        CPSlideObject* o = cellOf(d, starts);
        return o && o->GetBoundingRect(box) ? double(box.bottom - box.top) : 0.0;
    };
    auto check = [&](CPDoc* d, const std::string& when) {
        const CPText* s = textOf(d, u"First");
        ASSERT_TRUE(s) << when;
        ASSERT_GE(s->ParaRuns().size(), 2u) << when;
        const CPParaFormat& a = s->ParaRuns()[0].format;
        const CPParaFormat& b = s->ParaRuns()[1].format;
        EXPECT_TRUE((a.mask & kParaSpaceBefore) && a.spaceBefore == -48) << when << " " << a.spaceBefore;
        EXPECT_TRUE((a.mask & kParaSpaceAfter) && a.spaceAfter == -92) << when << " " << a.spaceAfter;
        EXPECT_TRUE((b.mask & kParaSpaceBefore) && b.spaceBefore == 20) << when << " " << b.spaceBefore;
        const CPText* m = textOf(d, u"small");
        ASSERT_TRUE(m) << when;
        std::map<std::u16string, int> sizes;
        const std::u16string& chars = m->GetString();
        for (const CharRun& r : m->CharRuns())
            if (r.format.mask & kCharSize)
                for (const char16_t* word : {u"small", u"LARGE", u"middle"})
                    if (const size_t at = chars.find(word); at != std::u16string::npos && LONG(at) >= r.start && LONG(at) < r.end)
                        sizes[word] = r.format.size;
        EXPECT_EQ(sizes[u"small"], 10) << when;
        EXPECT_EQ(sizes[u"LARGE"], 28) << when;
        EXPECT_EQ(sizes[u"middle"], 18) << when;
        EXPECT_GE(heightOf(d, u"First"), 7.2 + 2 * 14 + 11.5 + 0.2 * 14) << when;
        EXPECT_GE(heightOf(d, u"small"), 7.2 + 28) << when;
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    for (int trip = 1; trip <= 2; ++trip) {
        const std::u16string out = Path("table " + std::to_string(trip) + ".pptx");
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
        doc.reset(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(doc.get(), out).ok);
        check(doc.get(), "read back " + std::to_string(trip));
        if (HasFailure())
            ADD_FAILURE() << SlideXml(out);
    }
}

} // namespace

namespace {

// The size a saved slide gives the run holding `word` (hundredths of a point); 0 when none.
int SavedSizeOf(const std::string& xml, const std::string& word)
{
    const size_t at = xml.find("<a:t>" + word);
    if (at == std::string::npos)
        return 0;
    const size_t run = xml.rfind("<a:rPr", at);
    const size_t sz = run == std::string::npos ? run : xml.find("sz=\"", run);
    return sz == std::string::npos || sz > at ? 0 : std::atoi(xml.c_str() + sz + 4);
}

// Sizes between whole points (10.5 points in a table cell and a text box, 11.5 from the box's
// list style) go out as the file gave them; a run whose size the user changed, or a text that
// was changed, goes out at the document's whole points.
TEST_F(Pptx, SizesBetweenWholePointsSurviveSaves)
{
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"457200\" y=\"457200\"/><a:ext cx=\"3657600\" cy=\"0\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
        "<a:tblGrid><a:gridCol w=\"3657600\"/></a:tblGrid><a:tr h=\"0\"><a:tc><a:txBody><a:bodyPr/><a:lstStyle/>"
        "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"1050\"/><a:t>cellhalf</a:t></a:r>"
        "<a:r><a:rPr lang=\"en-US\" sz=\"1000\"/><a:t>cellwhole</a:t></a:r></a:p>"
        "</a:txBody><a:tcPr/></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    const std::string box =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"b\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>"
        "<a:xfrm><a:off x=\"5000000\" y=\"457200\"/><a:ext cx=\"3000000\" cy=\"2540000\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr wrap=\"square\"/>"
        "<a:lstStyle><a:lvl1pPr><a:defRPr sz=\"1150\"/></a:lvl1pPr></a:lstStyle>"
        "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"1050\"/><a:t>boxhalf</a:t></a:r>"
        "<a:r><a:rPr lang=\"en-US\"/><a:t>boxstyled</a:t></a:r>"
        "<a:r><a:rPr lang=\"en-US\" sz=\"2400\"/><a:t>boxwhole</a:t></a:r></a:p></p:txBody></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame + box});
    auto textOf = [](CPDoc* d, const std::u16string& starts) -> CPText* {
        CPSlide* slide = d->Slides()->GetFirst().get();
        std::vector<CPSlideObject*> all = slide->ObjectsInZOrder();
        for (CPSlideObject* o : std::vector<CPSlideObject*>(all))
            if (!o->GetText())
                for (CPSlideObject* member : slide->Ungroup(o))
                    all.push_back(member);
        for (CPSlideObject* o : all)
            if (o->GetText() && o->GetText()->GetString().rfind(starts, 0) == 0)
                return o->GetText();
        return nullptr;
    };
    const struct {
        const char* word;
        int sz;
    } kept[] = {{"cellhalf", 1050}, {"cellwhole", 1000}, {"boxhalf", 1050}, {"boxstyled", 1150}, {"boxwhole", 2400}};
    Doc doc = Load(deck);
    for (int trip = 1; trip <= 2; ++trip) {
        const std::u16string out = Path("sizes between points " + std::to_string(trip) + ".pptx");
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
        const std::string xml = SlideXml(out);
        for (const auto& k : kept)
            EXPECT_EQ(SavedSizeOf(xml, k.word), k.sz) << k.word << " trip " << trip;
        doc.reset(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(doc.get(), out).ok);
        if (HasFailure() || std::getenv("QV_DUMP_SAVED"))
            ADD_FAILURE() << xml;
    }
    // The box's first run made 12 points, the cell's text changed: their own sizes go out.
    CPText* boxText = textOf(doc.get(), u"boxhalf");
    CPText* cellText = textOf(doc.get(), u"cellhalf");
    ASSERT_TRUE(boxText && cellText);
    std::vector<CharRun> runs = boxText->CharRuns();
    ASSERT_FALSE(runs.empty());
    ASSERT_TRUE(runs.front().format.mask & kCharSize);
    runs.front().format.size = 12;
    boxText->SetCharRuns(runs);
    cellText->ChangeText(u"cellhalf!cellwhole");
    const std::u16string out = Path("sizes changed.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    EXPECT_EQ(SavedSizeOf(xml, "boxhalf"), 1200);
    EXPECT_EQ(SavedSizeOf(xml, "boxstyled"), 1150);
    EXPECT_EQ(SavedSizeOf(xml, "cellhalf"), 1000);
    if (HasFailure())
        ADD_FAILURE() << xml;
}

} // namespace
