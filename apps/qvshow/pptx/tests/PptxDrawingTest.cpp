// Packages drawn as their authors made them: decks built here, read, and their slides' drawing
// compared as text dumps of the recorded drawing calls (fills, lines, text with its font and
// colour).
#include "apps/qvshow/doc/ShowSettings.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PackageBuilder.h"
#include "apps/qvshow/pptx/tests/SlideDump.h"
#include "apps/qvshow/text/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using qvshowtest::ShowTest;
using pptxtest::SlideSpec;

// A theme with the usual Office colours and format scheme: fill styles solid, a gradient and a
// darker solid of phClr; lines of 0.75, 2 and 3 points; a shadowed third effect style; solid
// background styles.
std::string Theme()
{
    return std::string("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
                       "<a:themeElements><a:clrScheme name=\"C\">"
                       "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
                       "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
                       "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
                       "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
                       "<a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
                       "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>"
                       "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink>"
                       "</a:clrScheme><a:fontScheme name=\"F\"><a:majorFont><a:latin typeface=\"DejaVu Serif\"/>"
                       "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"DejaVu Sans\"/>"
                       "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
                       "<a:fmtScheme name=\"S\"><a:fillStyleLst>"
                       "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
                       "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"/></a:gs>"
                       "<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"/></a:gradFill>"
                       "<a:solidFill><a:schemeClr val=\"phClr\"><a:lumMod val=\"50000\"/></a:schemeClr></a:solidFill>"
                       "</a:fillStyleLst><a:lnStyleLst>"
                       "<a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
                       "<a:ln w=\"25400\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
                       "<a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
                       "</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle>"
                       "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst>"
                       "<a:outerShdw dist=\"38100\" dir=\"5400000\"><a:srgbClr val=\"000000\"/></a:outerShdw>"
                       "</a:effectLst></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>"
                       "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
                       "<a:solidFill><a:schemeClr val=\"phClr\"><a:lumMod val=\"50000\"/></a:schemeClr></a:solidFill>"
                       "<a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill>"
                       "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>");
}

// A rectangle in EMU (12700 a point) with the given properties, style and text body.
std::string Rect(int id, int x, int y, int cx, int cy, const std::string& props, const std::string& style = {},
                 const std::string& paras = {})
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"r\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
           "<p:spPr><a:xfrm><a:off x=\"" + std::to_string(x * 12700) + "\" y=\"" + std::to_string(y * 12700) +
           "\"/><a:ext cx=\"" + std::to_string(cx * 12700) + "\" cy=\"" + std::to_string(cy * 12700) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + props + "</p:spPr>" + style +
           (paras.empty() ? std::string() : "<p:txBody><a:bodyPr/><a:lstStyle/>" + paras + "</p:txBody>") + "</p:sp>";
}

class PptxDrawing : public ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        if (!classes.ready())
            GTEST_SKIP() << "the graphics component is not built";
        msoxie::InstallPackageRoute();
        dir = std::filesystem::temp_directory_path() /
              ("qvshow-pptxdraw-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        if (!dir.empty())
            std::filesystem::remove_all(dir);
        ShowTest::TearDown();
    }
    Doc Load(const pptxtest::DeckSpec& deck)
    {
        const std::u16string p = (dir / "in.pptx").u16string();
        std::filesystem::remove(dir / "in.pptx");
        EXPECT_TRUE(pptxtest::WriteDeck(p, deck));
        Doc doc(new CPDoc);
        const msoxie::Result r = msoxie::load_presentation(doc.get(), p);
        EXPECT_TRUE(r.ok) << r.reason;
        return doc;
    }
    // The first slide's drawing.
    std::string Drawn(const pptxtest::DeckSpec& deck)
    {
        Doc doc = Load(deck);
        CPSlide* slide = doc->Slides()->GetFirst().get();
        return slide ? pptxtest::DumpSlideDrawing(slide) : "(no slide)\n";
    }
    pptxtest::DrawingClasses classes;
    std::filesystem::path dir;
};

// Shapes take the theme's fill, line and effect styles their style names (phClr in the
// reference's colour) where their own properties say nothing, and the font reference's colour
// for their text: a default PowerPoint shape is a blue box with a darker outline and white words.
TEST_F(PptxDrawing, ShapeStylesNameTheThemesFillLineAndFont)
{
    pptxtest::DeckSpec deck;
    deck.theme = Theme();
    const std::string style = "<p:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr>"
                              "</a:lnRef><a:fillRef idx=\"3\"><a:schemeClr val=\"accent2\"/></a:fillRef><a:effectRef idx=\"0\">"
                              "<a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/>"
                              "</a:fontRef></p:style>";
    deck.slides.push_back({Rect(2, 100, 100, 200, 100, "", style, "<a:p><a:r><a:rPr sz=\"2000\"/><a:t>Styled</a:t></a:r></a:p>")});
    // The third fill style (phClr darkened to half its lightness) in accent2; the second line
    // style (2 points) in accent1 shaded by half; the minor face in lt1. Index 0 names nothing:
    // the second shape's own line stays, its fill is none.
    const std::string none = "<p:style><a:lnRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef idx=\"0\">"
                             "<a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/>"
                             "</a:effectRef><a:fontRef idx=\"major\"><a:schemeClr val=\"dk2\"/></a:fontRef></p:style>";
    deck.slides[0].tree += Rect(3, 400, 100, 200, 100, "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln>",
                                none, "<a:p><a:r><a:rPr sz=\"1000\"/><a:t>Plain</a:t></a:r></a:p>");
    EXPECT_EQ(Drawn(deck), "fill #FFFFFF 0,0,720,540\n"
                           "fill #632423 100,100,300,200\n"
                           "line #3A5F8B 2 100,100,300,200\n"
                           "text \"Styled\" DejaVu Sans 20 #FFFFFF 107,131\n"
                           "line #00FF00 1 400,100,600,200\n"
                           "text \"Plain\" DejaVu Serif 10 #1F497D 407,117\n");
}

// Colours with their transforms (lumMod and lumOff; shade and tint, which mix in linear light),
// the theme's fifth and sixth accents, and backgrounds that name the theme's background styles:
// each as its theme and the transforms make it, where the scheme's slots alone gave black, the
// wrong accent or the untransformed colour.
TEST_F(PptxDrawing, ColoursTakeTheirTransformsAndTheWholeTheme)
{
    pptxtest::DeckSpec deck;
    deck.theme = Theme();
    auto solid = [](const std::string& colour) { return "<a:solidFill>" + colour + "</a:solidFill><a:ln><a:noFill/></a:ln>"; };
    SlideSpec slide(Rect(2, 10, 10, 100, 50, solid("<a:schemeClr val=\"accent5\"/>")) +
                    Rect(3, 10, 70, 100, 50, solid("<a:schemeClr val=\"accent6\"/>")) +
                    Rect(4, 10, 130, 100, 50,
                         solid("<a:schemeClr val=\"accent2\"><a:lumMod val=\"60000\"/><a:lumOff val=\"40000\"/></a:schemeClr>")) +
                    Rect(5, 10, 190, 100, 50, solid("<a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr>")) +
                    Rect(6, 10, 250, 100, 50, solid("<a:srgbClr val=\"000000\"><a:tint val=\"50000\"/></a:srgbClr>")) +
                    Rect(7, 10, 310, 100, 50, solid("<a:schemeClr val=\"tx2\"/>")));
    slide.background = "<p:bg><p:bgRef idx=\"1002\"><a:schemeClr val=\"accent3\"/></p:bgRef></p:bg>";
    deck.slides.push_back(slide);
    EXPECT_EQ(Drawn(deck), "fill #4F6128 0,0,720,540\n"
                           "fill #4BACC6 10,10,110,60\n"
                           "fill #F79646 10,70,110,120\n"
                           "fill #D99694 10,130,110,180\n"
                           "fill #3A5F8B 10,190,110,240\n"
                           "fill #BCBCBC 10,250,110,300\n"
                           "fill #1F497D 10,310,110,360\n");
}

// Slide number fields show the number of the slide they are drawn on (a master's under every
// slide, a slide's own whatever number it stored), not "\u2039#\u203A" or the stored number; an
// empty paragraph shows no bullet; a footer placeholder takes the master's other style, not the
// body's bullets.
TEST_F(PptxDrawing, FieldsShowTheSlidesNumberAndFootersNoBullets)
{
    pptxtest::DeckSpec deck;
    deck.theme = Theme();
    deck.masterTree = pptxtest::Shape(9, "", 12700 * 600, 12700 * 500, 12700 * 100, 12700 * 30,
                                      "<a:p><a:fld id=\"{1}\" type=\"slidenum\"><a:rPr sz=\"1200\"/><a:t>\u2039#\u203A</a:t></a:fld></a:p>");
    deck.masterAfter = "<p:txStyles><p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:buChar char=\"\u2022\"/>"
                       "<a:defRPr sz=\"2000\"/></a:lvl1pPr></p:bodyStyle><p:otherStyle><a:lvl1pPr><a:defRPr sz=\"1000\"/>"
                       "</a:lvl1pPr></p:otherStyle></p:txStyles>";
    deck.slides.push_back({});
    deck.slides.push_back({pptxtest::Shape(2, "<p:ph type=\"body\" idx=\"1\"/>", 12700 * 50, 12700 * 50, 12700 * 400, 12700 * 200,
                                           "<a:p><a:r><a:t>First</a:t></a:r></a:p><a:p><a:endParaRPr/></a:p>") +
                           pptxtest::Shape(3, "<p:ph type=\"ftr\" idx=\"11\"/>", 12700 * 50, 12700 * 500, 12700 * 300, 12700 * 30,
                                           "<a:p><a:r><a:t>Footer words</a:t></a:r></a:p>") +
                           pptxtest::Shape(4, "<p:ph type=\"sldNum\" idx=\"12\"/>", 12700 * 400, 12700 * 500, 12700 * 100,
                                           12700 * 30, "<a:p><a:fld id=\"{2}\" type=\"slidenum\"><a:t>7</a:t></a:fld></a:p>")});
    Doc doc = Load(deck);
    EXPECT_EQ(pptxtest::DumpSlideDrawing(doc->Slides()->GetAt(1).get()),
              "fill #FFFFFF 0,0,720,540\n"
              "text \"2\" Arial 12 #000000 607,520\n"
              "text \"\\u2022\" Arial 20 #000000 57,81\n"
              "text \"First\" Arial 20 #000000 93,81\n"
              "text \"Footer words\" Arial 10 #000000 57,517\n"
              "text \"2\" Arial 10 #000000 407,517\n");
    EXPECT_NE(pptxtest::DumpSlideDrawing(doc->Slides()->GetAt(0).get()).find("text \"1\" Arial 12"), std::string::npos);
}

// Beneath a slide, a master's footer, date and slide number placeholders show as its header and
// footer settings say (the footer's and the user's date texts, the slide's number); the others,
// and every one whose flag is off, stay hidden.
TEST_F(PptxDrawing, MastersShowTheirHeaderAndFooterPlaceholdersAsTheSettingsSay)
{
    pptxtest::DeckSpec deck;
    auto ph = [](int id, const char* type, int x, const std::string& paras) {
        return pptxtest::Shape(id, std::string("<p:ph type=\"") + type + "\"/>", 12700 * x, 12700 * 500, 12700 * 150, 12700 * 30,
                               paras);
    };
    deck.masterTree = ph(2, "dt", 10, "<a:p><a:r><a:t>Master date</a:t></a:r></a:p>") +
                      ph(3, "ftr", 200, "<a:p><a:r><a:t>Master footer</a:t></a:r></a:p>") +
                      ph(4, "sldNum", 400, "<a:p><a:fld id=\"{3}\" type=\"slidenum\"><a:t>\u2039#\u203A</a:t></a:fld></a:p>") +
                      ph(5, "title", 10, "<a:p><a:r><a:t>Master title</a:t></a:r></a:p>");
    deck.slides.push_back({});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    EXPECT_EQ(pptxtest::DumpSlideDrawing(slide), "fill #FFFFFF 0,0,720,540\n");
    CPHeaderFooterSettings settings;
    settings.flags = 0x20 | 0x08 | 0x01 | 0x04;
    settings.footer = u"Company";
    settings.userDate = u"Spring";
    doc->SetSlideHeadersFooters(&settings);
    const std::string drawn = pptxtest::DumpSlideDrawing(slide);
    for (const char* want : {"text \"Spring\"", "text \"Company\"", "text \"1\""})
        EXPECT_NE(drawn.find(want), std::string::npos) << want << " in\n" << drawn;
    for (const char* not_ : {"Master", "\\u2039"})
        EXPECT_EQ(drawn.find(not_), std::string::npos) << not_ << " in\n" << drawn;
    settings.flags = 0x08;
    doc->SetSlideHeadersFooters(&settings);
    const std::string numberOnly = pptxtest::DumpSlideDrawing(slide);
    EXPECT_EQ(numberOnly.find("Company"), std::string::npos) << numberOnly;
    EXPECT_NE(numberOnly.find("text \"1\""), std::string::npos) << numberOnly;
}

// A group turned by its transform turns as one about its centre: a quarter turn stands its two
// squares side by side on end (the group was drawn unturned).
TEST_F(PptxDrawing, ATurnedGroupTurnsItsMembersAboutItsCentre)
{
    pptxtest::DeckSpec deck;
    const std::string fill = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln><a:noFill/></a:ln>";
    const std::string fill2 = "<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill><a:ln><a:noFill/></a:ln>";
    deck.slides.push_back({"<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"5\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                           "<p:grpSpPr><a:xfrm rot=\"5400000\"><a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"2540000\" "
                           "cy=\"1270000\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"2540000\" cy=\"1270000\"/></a:xfrm></p:grpSpPr>" +
                           Rect(6, 0, 0, 100, 100, fill) + Rect(7, 100, 0, 100, 100, fill2) + "</p:grpSp>"});
    // The group spans 100,100-300,200 about its centre 200,150: the red square's centre 150,150
    // goes to 200,100, the blue one's 250,150 to 200,200.
    const std::string turned = "fill #FFFFFF 0,0,720,540\nfill #FF0000 150,50,250,150\nfill #0000FF 150,150,250,250\n";
    Doc doc = Load(deck);
    ASSERT_EQ(pptxtest::DumpSlideDrawing(doc->Slides()->GetFirst().get()), turned);
    // Saved and read back, the group keeps its turn.
    const std::u16string saved = (dir / "saved.pptx").u16string();
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), saved).ok);
    Doc again(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(again.get(), saved).ok);
    EXPECT_EQ(pptxtest::DumpSlideDrawing(again->Slides()->GetFirst().get()), turned);
}

// A table style's part text styles give the cells' text its boldness and colour, part over
// part (the first row's bold over the whole table's green), under the text's own: the first
// row's second cell says b="0" itself. The cells' text showed neither.
TEST_F(PptxDrawing, TableStylesTextStylesBoldAndColourTheCells)
{
    auto cell = [](const std::string& text, const std::string& attributes = "", const std::string& fill = "") {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" sz=\"1000\"" + attributes + ">" +
               fill + "</a:rPr><a:t>" + text + "</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>";
    };
    pptxtest::DeckSpec deck;
    deck.slides.push_back(
        {"<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
         "</p:nvGraphicFramePr><p:xfrm><a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"2540000\" cy=\"0\"/></p:xfrm>"
         "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>"
         "<a:tblPr firstRow=\"1\"><a:tableStyle styleId=\"{00000000-0000-0000-0000-000000000001}\" styleName=\"t\">"
         "<a:wholeTbl><a:tcTxStyle><a:srgbClr val=\"00FF00\"/></a:tcTxStyle></a:wholeTbl>"
         "<a:firstRow><a:tcTxStyle b=\"on\"/></a:firstRow></a:tableStyle></a:tblPr>"
         "<a:tblGrid><a:gridCol w=\"1270000\"/><a:gridCol w=\"1270000\"/></a:tblGrid>"
         "<a:tr h=\"254000\">" + cell("Head") + cell("Plain", " b=\"0\"") + "</a:tr>"
         "<a:tr h=\"254000\">" + cell("Body") + cell("Red", "", "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>") +
         "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>"});
    std::string texts;
    const std::string drawn = Drawn(deck);
    for (size_t at = drawn.find("text \""); at != std::string::npos; at = drawn.find("text \"", at + 1)) {
        const std::string line = drawn.substr(at, drawn.find('\n', at) - at);
        // The words, the bold mark and the colour; not the face, size or place.
        const size_t quoteEnd = line.find('"', 6);
        const size_t hash = line.find('#');
        texts += line.substr(0, quoteEnd + 1) + (line.find(" b ") != std::string::npos ? " b " : " ") +
                 line.substr(hash, 7) + "\n";
    }
    EXPECT_EQ(texts, "text \"Head\" b #00FF00\ntext \"Plain\" #00FF00\ntext \"Body\" #00FF00\ntext \"Red\" #FF0000\n")
        << drawn;
}

// Capitals as the file asks (a run's cap="all", or its level's in a list style) show as
// capitals; a body that does not wrap lays its line out whole.
TEST_F(PptxDrawing, CapitalsShowAndUnwrappedTextKeepsItsLine)
{
    pptxtest::DeckSpec deck;
    deck.masterAfter = "<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz=\"2000\" cap=\"all\"/></a:lvl1pPr></p:titleStyle>"
                       "<p:otherStyle><a:lvl1pPr><a:defRPr sz=\"1000\"/></a:lvl1pPr></p:otherStyle></p:txStyles>";
    const std::string unwrapped =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
        "<a:off x=\"127000\" y=\"2540000\"/><a:ext cx=\"635000\" cy=\"254000\"/></a:xfrm></p:spPr><p:txBody>"
        "<a:bodyPr wrap=\"none\"/><a:lstStyle/><a:p><a:r><a:t>One long line of words</a:t></a:r></a:p></p:txBody></p:sp>";
    deck.slides.push_back({pptxtest::Shape(2, "<p:ph type=\"title\"/>", 12700 * 50, 12700 * 20, 12700 * 400, 12700 * 50,
                                           "<a:p><a:r><a:t>Quiet title</a:t></a:r></a:p>") +
                           pptxtest::Shape(3, "", 12700 * 50, 12700 * 100, 12700 * 400, 12700 * 50,
                                           "<a:p><a:r><a:rPr cap=\"all\"/><a:t>loud</a:t></a:r><a:r><a:t> and calm</a:t></a:r></a:p>") +
                           unwrapped});
    const std::string drawn = Drawn(deck);
    for (const char* want : {"text \"QUIET TITLE\"", "text \"LOUD and calm\"", "text \"One long line of words\""})
        EXPECT_NE(drawn.find(want), std::string::npos) << want << " in\n" << drawn;
}

// Slide text breaks its lines at dashes as at blanks: after the dash where it fits, before an em
// dash past the edge. "students\u2014with" moved to the next line whole.
TEST_F(PptxDrawing, SlideTextBreaksAtDashes)
{
    const struct {
        int width; // points
        std::vector<std::string> lines;
    } cases[] = {
        {150, {"for all ", "students\\u2014", "with a focus"}},
        {180, {"for all students", "\\u2014with a focus"}},
    };
    for (const auto& c : cases) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({pptxtest::Shape(2, "", 12700 * 50, 12700 * 50, 12700 * c.width, 12700 * 100,
                                               "<a:p><a:r><a:rPr sz=\"1800\"/><a:t>for all students\u2014with a focus</a:t>"
                                               "</a:r></a:p>")});
        const std::string drawn = Drawn(deck);
        std::vector<std::string> lines;
        for (size_t at = drawn.find("text \""); at != std::string::npos; at = drawn.find("text \"", at + 1)) {
            const size_t from = at + 6;
            lines.push_back(drawn.substr(from, drawn.find("\" ", from) - from));
        }
        EXPECT_EQ(lines, c.lines) << c.width << "\n" << drawn;
    }
}

// The masters' body kerning size (kern, hundredths of a point) becomes the deck's: its text is
// pair-kerned from that size up. A deck whose masters give none is not kerned.
TEST_F(PptxDrawing, TheMastersKerningSizeIsTheDecks)
{
    for (const auto& [kern, twips] : {std::pair<std::string, WORD>{" kern=\"1200\"", 240}, {"", 0}}) {
        pptxtest::DeckSpec deck;
        deck.masterAfter = "<p:txStyles><p:bodyStyle><a:lvl1pPr><a:defRPr sz=\"3200\"" + kern +
                           "/></a:lvl1pPr></p:bodyStyle></p:txStyles>";
        deck.slides.push_back({pptxtest::Shape(2, "", 12700 * 50, 12700 * 50, 12700 * 400, 12700 * 50,
                                               "<a:p><a:r><a:t>AVAVAVAVAV</a:t></a:r></a:p>")});
        Doc doc = Load(deck);
        EXPECT_EQ(doc->TextKerning(), twips) << kern;
    }
}

// A run with a click hyperlink shows underlined in the theme's hyperlink colour, over the colour
// the run gives itself; its neighbours keep theirs. It showed as plain text. A click that leads
// nowhere (an empty relationship id and no action, or the action "none") leaves the run as it is:
// such a run printed as a link.
TEST_F(PptxDrawing, HyperlinkRunsShowInTheThemesHyperlinkColour)
{
    const struct {
        const char* link;
        bool shown;
    } cases[] = {
        {"<a:hlinkClick r:id=\"rId9\"/>", true},
        {"<a:hlinkClick r:id=\"\" action=\"ppaction://hlinkshowjump?jump=nextslide\"/>", true},
        {"<a:hlinkClick r:id=\"\"/>", false},
        {"<a:hlinkClick r:id=\"\" action=\"ppaction://noaction\"/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        pptxtest::DeckSpec deck;
        deck.theme = Theme();
        const std::string plainLink = "<a:srgbClr val=\"0000FF\"/></a:hlink>";
        deck.theme.replace(deck.theme.find(plainLink), plainLink.size(), "<a:srgbClr val=\"0563C1\"/></a:hlink>");
        deck.slides.push_back(
            {pptxtest::Shape(2, "", 12700 * 50, 12700 * 50, 12700 * 400, 12700 * 50,
                             std::string("<a:p><a:r><a:rPr sz=\"1800\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
                                         "</a:rPr><a:t>See </a:t></a:r><a:r><a:rPr sz=\"1800\"><a:solidFill>"
                                         "<a:srgbClr val=\"FF0000\"/></a:solidFill>") +
                                 c.link + "</a:rPr><a:t>the site</a:t></a:r></a:p>")});
        const std::string drawn = Drawn(deck);
        auto line = [&](const char* words) {
            const size_t at = drawn.find(std::string("text \"") + words + "\"");
            return at == std::string::npos ? std::string() : drawn.substr(at, drawn.find('\n', at) - at);
        };
        ASSERT_NE(line("the site"), "") << drawn;
        EXPECT_EQ(line("the site").find(" u #0563C1") != std::string::npos, c.shown) << drawn;
        if (!c.shown) {
            EXPECT_NE(line("the site").find("#FF0000"), std::string::npos) << drawn;
            EXPECT_EQ(line("the site").find(" u "), std::string::npos) << drawn;
        }
        EXPECT_NE(line("See ").find("#00FF00"), std::string::npos) << drawn;
        EXPECT_EQ(line("See ").find(" u "), std::string::npos) << drawn;
    }
}

// A preset's adjust values shape its drawing, not only its attributes: a triangle's apex (its
// first connection site) sits at the left edge for 0, in the middle by default, at the right
// edge for 100000. Every triangle drew its apex in the middle.
TEST_F(PptxDrawing, PresetsTakeTheirAdjustValuesIntoTheirDrawing)
{
    auto apex = [&](const char* guides) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({std::string("<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"t\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
                                           "<p:spPr><a:xfrm><a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"2540000\" "
                                           "cy=\"1270000\"/></a:xfrm><a:prstGeom prst=\"triangle\"><a:avLst>") +
                               guides + "</a:avLst></a:prstGeom></p:spPr></p:sp>"});
        Doc doc = Load(deck);
        const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
        IDrawing* drawing = objects.empty() ? nullptr : objects[0]->Drawing();
        IConnectionSites* sites = nullptr;
        _tagPoint_i p{-1, -1};
        if (drawing && SUCCEEDED(drawing->QueryInterface(qvcom::uuid_of<IConnectionSites>(), reinterpret_cast<void**>(&sites))) &&
            sites) {
            sites->GetSitePoint(0, &p);
            sites->Release();
        }
        return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
    };
    // The box is 100,100 to 300,200 points.
    EXPECT_EQ(apex("<a:gd name=\"adj\" fmla=\"val 0\"/>"), "100,100");
    EXPECT_EQ(apex(""), "200,100");
    EXPECT_EQ(apex("<a:gd name=\"adj\" fmla=\"val 25000\"/>"), "150,100");
    EXPECT_EQ(apex("<a:gd name=\"adj\" fmla=\"val 100000\"/>"), "300,100");
}

// Space before and after a paragraph given in percent of a line shows as that share of a line of
// the paragraph's size (the first paragraph of a text keeps none); it used to show no space.
TEST_F(PptxDrawing, PercentSpacingSeparatesParagraphs)
{
    auto paragraph = [](const char* words, const char* space) {
        return std::string("<a:p><a:pPr>") + space + "</a:pPr><a:r><a:rPr sz=\"2000\"/><a:t>" + words + "</a:t></a:r></a:p>";
    };
    auto lines = [&](const char* space) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({pptxtest::Shape(2, "", 12700 * 50, 12700 * 50, 12700 * 400, 12700 * 300,
                                               paragraph("First", space) + paragraph("Second", space))});
        const std::string drawn = Drawn(deck);
        auto y = [&](const char* word) {
            const size_t at = drawn.find(std::string("text \"") + word + "\"");
            const size_t comma = at == std::string::npos ? at : drawn.find(',', drawn.find(' ', drawn.find("#", at)));
            return comma == std::string::npos ? -1 : std::atoi(drawn.c_str() + comma + 1);
        };
        return std::pair<int, int>(y("First"), y("Second"));
    };
    const auto [plainFirst, plainSecond] = lines("");
    const auto [spacedFirst, spacedSecond] = lines("<a:spcBef><a:spcPct val=\"100000\"/></a:spcBef>");
    const auto [pointsFirst, pointsSecond] = lines("<a:spcBef><a:spcPts val=\"2400\"/></a:spcBef>");
    ASSERT_GT(plainFirst, 0);
    // The first paragraph keeps no space before it, in lines or in points (a subtitle stood its
    // space lower than the title above it); the second is a line of 20 points, 24 points, lower:
    // as far as a space of 24 points puts it.
    EXPECT_EQ(spacedFirst, plainFirst);
    EXPECT_EQ(pointsFirst, plainFirst);
    EXPECT_GT(spacedSecond - spacedFirst, plainSecond - plainFirst);
    EXPECT_EQ(spacedSecond - spacedFirst, pointsSecond - pointsFirst);
}

} // namespace

namespace {

// The drawn y of the first line of `word` in a dump (-1 when it is not drawn).
int TextY(const std::string& drawn, const std::string& word)
{
    const size_t at = drawn.find("text \"" + word + "\"");
    if (at == std::string::npos)
        return -1;
    const size_t comma = drawn.find(',', drawn.find(' ', drawn.find('#', at)));
    return comma == std::string::npos ? -1 : std::atoi(drawn.c_str() + comma + 1);
}

// A slide's placeholder whose own body properties say nothing takes the anchor and the insets of
// its layout's placeholder, and without one there, of its master's: a title the layout anchors
// at the bottom sits at the bottom of its box, a body the master anchors in the middle in the
// middle. Text used to sit at the top of every such box.
TEST_F(PptxDrawing, PlaceholdersTakeTheirLayoutsAndMastersBodyProperties)
{
    pptxtest::DeckSpec deck;
    auto ph = [](int id, const char* type, int y, const std::string& bodyPr, const std::string& paras) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"p\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"" + type +
               "\"/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"635000\" y=\"" + std::to_string(y * 12700) +
               "\"/><a:ext cx=\"5080000\" cy=\"2540000\"/></a:xfrm></p:spPr><p:txBody>" + bodyPr + "<a:lstStyle/>" + paras +
               "</p:txBody></p:sp>";
    };
    const std::string words = "<a:p><a:r><a:rPr sz=\"2000\"/><a:t>Words</a:t></a:r></a:p>";
    deck.masterTree = ph(2, "title", 20, "<a:bodyPr anchor=\"t\"/>", words) + ph(3, "body", 250, "<a:bodyPr anchor=\"ctr\"/>", words);
    deck.layoutTree = ph(4, "title", 20, "<a:bodyPr anchor=\"b\" tIns=\"0\" bIns=\"0\"/>", words);
    auto slide = [&](const std::string& titleBodyPr) {
        pptxtest::DeckSpec d = deck;
        d.slides.push_back({ph(5, "title", 20, titleBodyPr, "<a:p><a:r><a:rPr sz=\"2000\"/><a:t>Title</a:t></a:r></a:p>") +
                            ph(6, "body", 250, "<a:bodyPr/>", "<a:p><a:r><a:rPr sz=\"2000\"/><a:t>Body</a:t></a:r></a:p>")});
        return Drawn(d);
    };
    const std::string inherited = slide("<a:bodyPr/>"), own = slide("<a:bodyPr anchor=\"t\" tIns=\"0\" bIns=\"0\"/>");
    const int top = TextY(own, "Title"), bottom = TextY(inherited, "Title");
    ASSERT_GT(top, 0) << own;
    // The box is 200 points high; a line of 20 points at its bottom starts some 175 points lower
    // than at its top.
    EXPECT_GT(bottom - top, 160) << inherited;
    EXPECT_LT(bottom - top, 200) << inherited;
    const int body = TextY(inherited, "Body");
    EXPECT_GT(body, 250 + 80) << inherited;
    EXPECT_LT(body, 250 + 112) << inherited;
}

// A shape of a preset geometry with no fill, no line and no style draws neither (DrawingML's
// default), where it drew the document's default black outline.
TEST_F(PptxDrawing, ShapesWithoutFillLineOrStyleDrawNone)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({Rect(2, 100, 100, 200, 100, "", "", "<a:p><a:r><a:rPr sz=\"2000\"/><a:t>Bare</a:t></a:r></a:p>")});
    const std::string drawn = Drawn(deck);
    EXPECT_EQ(drawn.find("line "), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("fill #", drawn.find('\n')), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("text \"Bare\""), std::string::npos) << drawn;
}

// Text the file shrinks to fit (normAutofit) shows at the font scale it gives, its lines closer
// by the line spacing reduction it gives.
TEST_F(PptxDrawing, AutofitTextShowsAtItsScaleAndLineSpacing)
{
    auto drawn = [&](const char* fit) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({"<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"b\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"body\" idx=\"1\"/>"
                               "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"635000\" y=\"635000\"/><a:ext cx=\"5080000\" "
                               "cy=\"2540000\"/></a:xfrm></p:spPr><p:txBody><a:bodyPr>" +
                               std::string(fit) +
                               "</a:bodyPr><a:lstStyle/><a:p><a:r><a:rPr sz=\"4000\"/><a:t>One</a:t></a:r></a:p>"
                               "<a:p><a:r><a:rPr sz=\"4000\"/><a:t>Two</a:t></a:r></a:p></p:txBody></p:sp>"});
        return Drawn(deck);
    };
    const std::string plain = drawn(""), scaled = drawn("<a:normAutofit fontScale=\"50000\"/>"),
                      closer = drawn("<a:normAutofit lnSpcReduction=\"20000\"/>");
    EXPECT_NE(plain.find("text \"One\" Arial 40"), std::string::npos) << plain;
    EXPECT_NE(scaled.find("text \"One\" Arial 20"), std::string::npos) << scaled;
    const int line = TextY(plain, "Two") - TextY(plain, "One");
    ASSERT_GT(line, 0) << plain;
    EXPECT_NEAR(TextY(scaled, "Two") - TextY(scaled, "One"), line / 2, 2) << scaled;
    EXPECT_NEAR(TextY(closer, "Two") - TextY(closer, "One"), line * 8 / 10, 2) << closer;
}

// Text that shrinks on overflow and in the faces at hand still overflows its box at the scale the
// file gives (full size, or 90%) shrinks further until it fits: five lines of 40 points in a box
// of 150 points come out smaller, the last line inside the box. Without shrinking the text keeps
// its size.
TEST_F(PptxDrawing, ShrinkingTextThatOverflowsShrinksUntilItFits)
{
    auto drawn = [&](const char* fit) {
        std::string paragraphs;
        for (const char* word : {"One", "Two", "Three", "Four", "Five"})
            paragraphs += std::string("<a:p><a:r><a:rPr sz=\"4000\"/><a:t>") + word + "</a:t></a:r></a:p>";
        pptxtest::DeckSpec deck;
        deck.slides.push_back({"<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"b\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"body\" idx=\"1\"/>"
                               "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"635000\" y=\"635000\"/><a:ext cx=\"5080000\" "
                               "cy=\"1905000\"/></a:xfrm></p:spPr><p:txBody><a:bodyPr lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\">" +
                               std::string(fit) + "</a:bodyPr><a:lstStyle/>" + paragraphs + "</p:txBody></p:sp>"});
        return Drawn(deck);
    };
    auto size = [](const std::string& d, const char* word) {
        const size_t at = d.find(std::string("text \"") + word + "\" Arial ");
        return at == std::string::npos ? -1 : std::atoi(d.c_str() + at + std::strlen(word) + 14);
    };
    const std::string plain = drawn(""), fixed = drawn("<a:noAutofit/>"), shrunk = drawn("<a:normAutofit/>"),
                      spaced = drawn("<a:normAutofit lnSpcReduction=\"10000\"/>"),
                      scaled = drawn("<a:normAutofit fontScale=\"90000\"/>");
    EXPECT_EQ(size(plain, "One"), 40) << plain;
    EXPECT_EQ(size(fixed, "Five"), 40) << fixed;
    for (const std::string* d : {&shrunk, &spaced, &scaled}) {
        EXPECT_GT(size(*d, "Five"), 0) << *d;
        EXPECT_LT(size(*d, "Five"), 35) << *d;
        // The box runs from 50 to 200 points down: the last line stands on a baseline inside it.
        EXPECT_LE(TextY(*d, "Five"), 200) << *d;
    }
}

// Text a little too wide for its box at the scale its file gives (a title that wraps a line more
// in the faces at hand) shrinks its letters until it keeps its lines: two words that part onto two
// lines come back onto one, a tenth smaller, and are not squeezed onto two closer lines (a two-line
// title printed as three).
TEST_F(PptxDrawing, ShrinkingTextKeepsItsLinesWhereSmallerLettersFit)
{
    auto body = [](int width, const std::string& fit, const std::string& runs) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"b\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"body\" idx=\"1\"/>"
               "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"635000\" y=\"635000\"/><a:ext cx=\"" +
               std::to_string(width) + "\" cy=\"1219200\"/></a:xfrm></p:spPr><p:txBody><a:bodyPr lIns=\"0\" tIns=\"0\" "
               "rIns=\"0\" bIns=\"0\">" + fit + "</a:bodyPr><a:lstStyle/><a:p><a:pPr><a:lnSpc><a:spcPct val=\"100000\"/>"
               "</a:lnSpc></a:pPr>" + runs + "</a:p></p:txBody></p:sp>";
    };
    auto run = [](const char* text) {
        return std::string("<a:r><a:rPr sz=\"4000\"><a:latin typeface=\"Arial\"/></a:rPr><a:t>") + text + "</a:t></a:r>";
    };
    auto textX = [](const std::string& d, const std::string& word) {
        const size_t at = d.find("text \"" + word + "\"");
        const size_t hash = at == std::string::npos ? at : d.find('#', at);
        const size_t space = hash == std::string::npos ? hash : d.find(' ', hash);
        return space == std::string::npos ? -1 : std::atoi(d.c_str() + space + 1);
    };
    // The words' width at full size, from where a run after them starts on one wide line.
    pptxtest::DeckSpec wide;
    wide.slides.push_back({body(12700 * 600, "<a:noAutofit/>",
                                run("Aaaa Bbbb") + "<a:r><a:rPr sz=\"4000\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                                                   "</a:solidFill><a:latin typeface=\"Arial\"/></a:rPr><a:t>Z</a:t></a:r>")});
    const std::string measured = Drawn(wide);
    const int words = textX(measured, "Z") - textX(measured, "Aaaa Bbbb");
    ASSERT_GT(words, 100) << measured;
    // A box nine tenths as wide and 96 points high: one line of 40 points, not two at their
    // spacing, but two a little smaller at lines a fifth closer.
    pptxtest::DeckSpec deck;
    deck.slides.push_back({body(12700 * (words * 9 / 10), "<a:normAutofit/>", run("Aaaa Bbbb"))});
    const std::string drawn = Drawn(deck);
    const size_t at = drawn.find("text \"Aaaa Bbbb\" Arial ");
    ASSERT_NE(at, std::string::npos) << drawn;
    const int size = std::atoi(drawn.c_str() + at + std::strlen("text \"Aaaa Bbbb\" Arial "));
    EXPECT_GE(size, 32) << drawn;
    EXPECT_LE(size, 36) << drawn;
}

// Empty paragraphs after the last text show nothing where they overflow, so shrinking on overflow
// does not fit them: two lines of 40 points and four empty ones in a box of 150 points keep their
// size (they were shrunk to about half, as a deck's blank lines under a list did), while two more
// lines of text in their place shrink as before.
TEST_F(PptxDrawing, ShrinkingTextFitsOnlyUpToItsLastText)
{
    auto drawn = [&](const std::string& after) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({"<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"b\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"body\" idx=\"1\"/>"
                               "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"635000\" y=\"635000\"/><a:ext cx=\"5080000\" "
                               "cy=\"1905000\"/></a:xfrm></p:spPr><p:txBody><a:bodyPr lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\">"
                               "<a:normAutofit/></a:bodyPr><a:lstStyle/><a:p><a:r><a:rPr sz=\"4000\"/><a:t>One</a:t></a:r></a:p>"
                               "<a:p><a:r><a:rPr sz=\"4000\"/><a:t>Two</a:t></a:r></a:p>" +
                               after + "</p:txBody></p:sp>"});
        return Drawn(deck);
    };
    const std::string empty = "<a:p><a:endParaRPr sz=\"4000\"/></a:p>";
    const std::string blanks = drawn(empty + empty + empty + empty),
                      more = drawn("<a:p><a:r><a:rPr sz=\"4000\"/><a:t>Three</a:t></a:r></a:p>" + empty +
                                   "<a:p><a:r><a:rPr sz=\"4000\"/><a:t>Four</a:t></a:r></a:p>");
    EXPECT_NE(blanks.find("text \"Two\" Arial 40"), std::string::npos) << blanks;
    EXPECT_EQ(more.find("text \"Two\" Arial 40"), std::string::npos) << more;
    EXPECT_NE(more.find("text \"Four\""), std::string::npos) << more;
}

// A run the file raises or lowers (baseline) stands that share of its size above or below the
// line's baseline, smaller than the text: 30% of 40 points is 12 points up, -25% is 10 down.
// Such runs moved twice as far (their offset, and a script's usual raise or drop on top of it).
TEST_F(PptxDrawing, RaisedAndLoweredRunsMoveByTheirOwnShare)
{
    auto run = [](const char* words, const char* baseline) {
        return std::string("<a:r><a:rPr sz=\"4000\"") + baseline + "/><a:t>" + words + "</a:t></a:r>";
    };
    pptxtest::DeckSpec deck;
    deck.slides.push_back({Rect(2, 100, 100, 500, 100, "", "",
                                "<a:p>" + run("Line ", "") + run("up", " baseline=\"30000\"") + run(" ", "") +
                                    run("down", " baseline=\"-25000\"") + run(" level", " baseline=\"0\"") + "</a:p>")});
    const std::string drawn = Drawn(deck);
    const int line = TextY(drawn, "Line ");
    ASSERT_GT(line, 0) << drawn;
    // The text's device units, as the dump gives its sizes: points at the screen's resolution.
    HDC screen = GetDC(nullptr);
    const double unit = GetDeviceCaps(screen, LOGPIXELSY) / 72.0;
    ReleaseDC(nullptr, screen);
    EXPECT_NEAR(line - TextY(drawn, "up"), 12 * unit, 1) << drawn;
    EXPECT_NEAR(TextY(drawn, "down") - line, 10 * unit, 1) << drawn;
    EXPECT_EQ(TextY(drawn, " level"), line) << drawn;
    EXPECT_NE(drawn.find("text \"up\" Arial 27"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("text \"Line \" Arial 40"), std::string::npos) << drawn;
}

} // namespace

namespace {

// Bullets show as their level says: the master's character in its font, colour and size (a
// share of the text's size), the text after it where it started before; where the level gives
// no font or colour, the text's. Every bullet used to show as "\u2022" in the text's format.
TEST_F(PptxDrawing, BulletsShowTheirCharacterFontColourAndSize)
{
    pptxtest::DeckSpec deck;
    deck.theme = Theme();
    deck.masterAfter = "<p:txStyles><p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:buClr><a:schemeClr "
                       "val=\"accent2\"/></a:buClr><a:buSzPct val=\"50000\"/><a:buFont typeface=\"Wingdings\"/>"
                       "<a:buChar char=\"\u00A7\"/><a:defRPr sz=\"2000\"/></a:lvl1pPr><a:lvl2pPr marL=\"742950\" "
                       "indent=\"-285750\"><a:buChar char=\"\u2013\"/><a:defRPr sz=\"1600\"/></a:lvl2pPr></p:bodyStyle>"
                       "</p:txStyles>";
    deck.slides.push_back({pptxtest::Shape(2, "<p:ph type=\"body\" idx=\"1\"/>", 12700 * 50, 12700 * 50, 12700 * 400,
                                           12700 * 200,
                                           "<a:p><a:r><a:t>First</a:t></a:r></a:p><a:p><a:pPr lvl=\"1\"/><a:r><a:rPr>"
                                           "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:rPr><a:t>Second</a:t>"
                                           "</a:r></a:p>")});
    EXPECT_EQ(Drawn(deck), "fill #FFFFFF 0,0,720,540\n"
                           "text \"\\u00A7\" Wingdings 10 #C0504D 57,81\n"
                           "text \"First\" Arial 20 #000000 93,81\n"
                           "text \"\\u2013\" Arial 16 #00FF00 105,109\n"
                           "text \"Second\" Arial 16 #00FF00 135,109\n");
    // One paragraph run over both paragraphs (as PowerPoint 97-2003 texts hold them): each
    // paragraph shows the run's bullet.
    Doc doc = Load(deck);
    CPSlideObject* body = doc->Slides()->GetFirst()->ObjectsInZOrder().front();
    ASSERT_NE(body->GetText(), nullptr);
    CPText& text = *body->GetText();
    std::vector<ParaRun> one{text.ParaRuns().front()};
    one.front().end = text.ParaRuns().back().end;
    text.ReplaceRunsForImport(text.CharRuns(), one);
    const std::string shared = pptxtest::DumpSlideDrawing(doc->Slides()->GetFirst().get());
    EXPECT_EQ(shared.find("\\u2013"), std::string::npos) << shared;
    EXPECT_NE(shared.find("text \"\\u00A7\" Wingdings 8 #C0504D 57,109"), std::string::npos) << shared;
}

// Bullets in Wingdings 2 and 3, fonts not installed, show the characters their codes stand for
// (a circle, a square, a triangle), not missing-glyph boxes: the bullet of a code printed in its
// font looks as the character itself does in that font.
TEST_F(PptxDrawing, SymbolFontBulletsShowTheCharactersTheirCodesStandFor)
{
    // The slide drawn into a bitmap, white first; its pixels and how many are not white.
    // As the bullet of a paragraph of "x", or as the text of a run of its own in the font.
    auto pixels = [&](const char* face, const std::string& code, bool bullet, int& inked) {
        pptxtest::DeckSpec deck;
        deck.theme = Theme();
        const std::string para =
            bullet ? std::string("<a:p><a:pPr marL=\"342900\" indent=\"-342900\"><a:buFont typeface=\"") + face +
                         "\"/><a:buChar char=\"" + code + "\"/></a:pPr><a:r><a:rPr sz=\"2800\"/><a:t>x</a:t></a:r></a:p>"
                   : std::string("<a:p><a:r><a:rPr sz=\"2800\"><a:latin typeface=\"") + face + "\"/></a:rPr><a:t>" + code +
                         "</a:t></a:r></a:p>";
        deck.slides.push_back({Rect(2, 40, 40, 400, 100, "", "", para)});
        Doc doc = Load(deck);
        std::vector<std::uint32_t> out;
        inked = 0;
        CPSlide* slide = doc->Slides()->GetFirst().get();
        IGraphics* g = nullptr;
        if (!slide || FAILED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, qvcom::uuid_of<IGraphics>(),
                                              reinterpret_cast<void**>(&g))) || !g)
            return out;
        const RECT frame{0, 0, 720 * 2540 / 96, 540 * 2540 / 96};
        HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
        pptxtest::detail::MetafileHost host;
        const RECT device{0, 0, 720, 540};
        const _tagAARect_i logical{0, 0, 720, 540};
        g->SetUserData(LONG_PTR(static_cast<IPDrawingOperationHost*>(&host)));
        g->SetupViewportEx(&device, &logical);
        g->LoadIdentity();
        g->SetHDC(rec);
        slide->Draw(g);
        g->SetHDC(nullptr);
        g->Release();
        HENHMETAFILE emf = CloseEnhMetaFile(rec);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 720;
        info.bmiHeader.biHeight = -540;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT all{0, 0, 720, 540};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        PlayEnhMetaFile(dc, emf, &all);
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        // The text box's part of the slide.
        for (int y = 40; y < 140; ++y)
            for (int x = 40; x < 440; ++x) {
                out.push_back(p[y * 720 + x] & 0xFFFFFF);
                inked += (p[y * 720 + x] & 0xFFFFFF) != 0xFFFFFF;
            }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        DeleteEnhMetaFile(emf);
        return out;
    };
    struct Case {
        const char* face;
        const char* coded;
        const char* meant;
        bool bullet;
    };
    const Case cases[] = {{"Wingdings 2", "\uF096", "\u25CF", true}, {"Wingdings 2", "\uF0A0", "\u25A0", true},
                          {"Wingdings 3", "\uF075", "\u25B6", true}, {"Wingdings 3", "\uF07D", "\U0001F782", false},
                          {"Wingdings 3", "\uF07D", "\U0001F782", true}};
    for (const Case& c : cases) {
        int codedInk = 0, meantInk = 0;
        const auto coded = pixels(c.face, c.coded, c.bullet, codedInk);
        const auto meant = pixels(c.face, c.meant, c.bullet, meantInk);
        EXPECT_GT(codedInk, 10) << c.face << " " << c.coded;
        EXPECT_TRUE(coded == meant) << c.face << " " << c.coded << ": " << codedInk << " vs " << meantInk;
    }
}

// A bullet past U+FFFF (a pointing hand) shows whole, both of its UTF-16 units, and is written
// back whole; its first unit alone drew a missing-glyph box.
TEST_F(PptxDrawing, ABulletPastTheBmpShowsAndSavesWhole)
{
    pptxtest::DeckSpec deck;
    deck.theme = Theme();
    deck.slides.push_back({Rect(2, 40, 40, 400, 100, "", "",
                                "<a:p><a:pPr marL=\"342900\" indent=\"-342900\"><a:buChar char=\"\U0001F449\"/></a:pPr>"
                                "<a:r><a:rPr sz=\"2000\"/><a:t>Look</a:t></a:r></a:p>")});
    const std::string drawn = Drawn(deck);
    EXPECT_NE(drawn.find("text \"\\uD83D\\uDC49\" Arial 20 #000000"), std::string::npos) << drawn;
    Doc doc = Load(deck);
    const std::u16string out = (dir / "out.pptx").u16string();
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc again(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(again.get(), out).ok);
    ASSERT_NE(again->Slides()->GetFirst().get(), nullptr);
    EXPECT_EQ(pptxtest::DumpSlideDrawing(again->Slides()->GetFirst().get()), drawn);
}

// A shape without fill casts its shadow from its text too, as its writer draws it: the letters'
// outlines (text in a path) filled in the shadow's colour, its opacity mixed into the white
// background, at the shadow's offset, before the text. A filled shape's text casts none (the
// shape's own shadow lies under its fill), nor does an unfilled shape's without a shadow. The
// text of an unfilled shadowed shape showed no shadow.
TEST_F(PptxDrawing, AnUnfilledShapesShadowFallsFromItsText)
{
    const std::string shadow = "<a:effectLst><a:outerShdw dist=\"50800\" dir=\"2700000\"><a:srgbClr val=\"000080\">"
                               "<a:alpha val=\"50000\"/></a:srgbClr></a:outerShdw></a:effectLst>";
    const std::string words = "<a:p><a:r><a:rPr sz=\"2000\"/><a:t>Shade</a:t></a:r></a:p>";
    const struct {
        std::string props;
        bool shadowed;
    } cases[] = {{"<a:noFill/>" + shadow, true},
                 {"<a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill>" + shadow, false},
                 {"<a:noFill/>", false}};
    for (const auto& c : cases) {
        pptxtest::DeckSpec deck;
        deck.theme = Theme();
        deck.slides.push_back({Rect(2, 40, 40, 400, 100, c.props, "", words)});
        const std::string drawn = Drawn(deck);
        const size_t first = drawn.find("text \"Shade\""), second = drawn.find("text \"Shade\"", first + 1);
        const size_t fill = drawn.find("fill #8080C0", first == std::string::npos ? 0 : first);
        if (!c.shadowed) {
            EXPECT_EQ(second, std::string::npos) << drawn;
            continue;
        }
        ASSERT_NE(second, std::string::npos) << drawn;
        EXPECT_LT(fill, second) << drawn;
        // 4 points at 45 degrees: about 2.8 points right and down (Rich Edit's lengths show at 96
        // to the inch here: 4).
        auto at = [&](size_t line) {
            const size_t end = drawn.find('\n', line), space = drawn.rfind(' ', end), comma = drawn.find(',', space);
            return std::make_pair(std::stol(drawn.substr(space + 1, comma - space - 1)),
                                  std::stol(drawn.substr(comma + 1, end - comma - 1)));
        };
        EXPECT_EQ(at(first).first - at(second).first, 4) << drawn;
        EXPECT_EQ(at(first).second - at(second).second, 4) << drawn;
    }
}

// Numbered paragraphs show their numbers in their schemes, from their first number: the count
// goes on over one level's paragraphs of one scheme (past an empty paragraph and a deeper one),
// and starts again after a paragraph without one or in another scheme; a number that reaches the
// text's margin runs on into it, as a bullet does. Each showed a bullet.
TEST_F(PptxDrawing, NumberedParagraphsCountInTheirSchemes)
{
    auto para = [](const char* pPr, const char* words) {
        return std::string("<a:p><a:pPr marL=\"342900\" indent=\"-342900\" ") + pPr + "</a:pPr>" +
               (*words ? std::string("<a:r><a:rPr sz=\"2000\"/><a:t>") + words + "</a:t></a:r>" : std::string()) +
               "</a:p>";
    };
    const char* four = "><a:buFont typeface=\"Arial\"/><a:buAutoNum type=\"arabicPeriod\" startAt=\"4\"/>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back(
        {pptxtest::Shape(2, "", 12700 * 50, 12700 * 20, 12700 * 500, 12700 * 500,
                         para(four, "One") + para(four, "Two") + para(four, "") +
                             para("lvl=\"1\"><a:buAutoNum type=\"romanUcParenBoth\"/>", "Sub") +
                             para(four, "Three") + para("><a:buNone/>", "Plain") +
                             para("><a:buAutoNum type=\"alphaLcParenR\" startAt=\"27\"/>", "Four") +
                             para("><a:buAutoNum type=\"alphaUcPeriod\"/>", "Five") +
                             para("><a:buAutoNum type=\"romanLcPeriod\" startAt=\"14\"/>", "Six") +
                             para("><a:buChar char=\"\u2013\"/>", "Seven"))});
    const std::string drawn = Drawn(deck);
    std::string marks;
    for (size_t at = drawn.find("text \""); at != std::string::npos; at = drawn.find("text \"", at + 1))
        marks += drawn.substr(at + 6, drawn.find('"', at + 6) - at - 6) + " ";
    EXPECT_EQ(marks, "4. One 5. Two (I) Sub 6. Three Plain aa)Four A. Five xiv.Six \\u2013 Seven ") << drawn;
}

// Text centred in a box lower than its insets is centred on the box: a box of no height at 100
// points with insets of an inch above and below shows its line where the same box without
// insets does (it was centred an inch lower, below the top inset). Left-aligned text starts at
// its left inset either way.
TEST_F(PptxDrawing, TextCentredInABoxLowerThanItsInsetsIsCentredOnTheBox)
{
    auto drawnWith = [&](const char* insets) {
        pptxtest::DeckSpec deck;
        std::string sp = pptxtest::Shape(2, "", 12700 * 50, 12700 * 100, 12700 * 400, 0,
                                         "<a:p><a:r><a:rPr sz=\"1000\"/><a:t>Centred</a:t></a:r></a:p>");
        sp.replace(sp.find("<a:bodyPr/>"), 11, std::string("<a:bodyPr anchor=\"ctr\" ") + insets + "/>");
        deck.slides.push_back({sp});
        const std::string drawn = Drawn(deck);
        const size_t line = drawn.find("text \"Centred\"");
        return line == std::string::npos ? std::string("(none)\n" + drawn)
                                         : drawn.substr(drawn.rfind(' ', drawn.find('\n', line)) + 1,
                                                        drawn.find('\n', line) - drawn.rfind(' ', drawn.find('\n', line)) - 1);
    };
    const std::string without = drawnWith("lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"");
    EXPECT_EQ(drawnWith("lIns=\"0\" tIns=\"914400\" rIns=\"0\" bIns=\"914400\""), without);
    EXPECT_EQ(without.substr(0, 3), "50,") << without;
}

// Text after a bullet starts at its paragraph's margin when the bullet ends short of it, and right
// after the bullet when the bullet reaches it, drawn with it (its tab took it on to the next
// stop, an inch on). A box's text starts at 57 points; Rich Edit's lengths show at 96 to the
// inch in this dump, so a margin of 27 points is at 93.
TEST_F(PptxDrawing, TextFollowsABulletThatReachesItsMargin)
{
    const struct {
        const char* what;
        const char* pPr;
        const char* want;
    } cases[] = {
        {"no hanging indent", "marL=\"0\" indent=\"0\"", "text \"\\u2022Words\" Arial 20 #000000 57,"},
        {"a hanging indent wider than the bullet", "marL=\"342900\" indent=\"-342900\"",
         "text \"Words\" Arial 20 #000000 93,"},
        {"a hanging indent narrower than the bullet", "marL=\"25400\" indent=\"-25400\"",
         "text \"\\u2022Words\" Arial 20 #000000 57,"},
    };
    for (const auto& c : cases) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({pptxtest::Shape(2, "", 12700 * 50, 12700 * 50, 12700 * 400, 12700 * 100,
                                               std::string("<a:p><a:pPr ") + c.pPr +
                                                   "><a:buFont typeface=\"Arial\"/><a:buChar char=\"\u2022\"/></a:pPr>"
                                                   "<a:r><a:rPr sz=\"2000\"/><a:t>Words</a:t></a:r></a:p>")});
        const std::string drawn = Drawn(deck);
        EXPECT_NE(drawn.find(c.want), std::string::npos) << c.what << "\n" << drawn;
    }
}

// Tabs go to the paragraph's own stops (a .pptx paragraph holds its list style's too), else the
// text's ruler's (as PowerPoint 97-2003 texts keep theirs), then on in default steps. Every tab
// went to Rich Edit's half-inch steps. The box's text starts at 57 points; Rich Edit's lengths
// show at 96 to the inch in this dump of points, so a stop 2 inches in is at 57 + 192.
TEST_F(PptxDrawing, TabsGoToTheParagraphsOrTheRulersStops)
{
    const std::string stops = "<a:pPr><a:tabLst><a:tab pos=\"1828800\" algn=\"l\"/><a:tab pos=\"3657600\" "
                              "algn=\"l\"/></a:tabLst></a:pPr>";
    auto deckWith = [](const std::string& pPr, const std::string& style) {
        pptxtest::DeckSpec deck;
        deck.masterAfter = "<p:txStyles><p:otherStyle><a:lvl1pPr defTabSz=\"914400\">" + style +
                           "<a:defRPr sz=\"1000\"/></a:lvl1pPr></p:otherStyle></p:txStyles>";
        deck.slides.push_back({pptxtest::Shape(2, "", 12700 * 50, 12700 * 50, 12700 * 600, 12700 * 100,
                                               "<a:p>" + pPr + "<a:r><a:rPr sz=\"1000\"/><a:t>Name\tPlace\tLand</a:t>"
                                               "</a:r></a:p>")});
        return deck;
    };
    // Where each word starts.
    auto at = [](const std::string& drawn, const char* word) {
        const size_t line = drawn.find(std::string("text \"") + word + "\"");
        if (line == std::string::npos)
            return -1;
        const size_t end = drawn.find('\n', line);
        const size_t space = drawn.rfind(' ', end);
        return std::atoi(drawn.c_str() + space + 1);
    };
    const std::string styleStop = "<a:tabLst><a:tab pos=\"457200\" algn=\"l\"/></a:tabLst>";
    const struct {
        const char* what;
        std::string pPr, style;
        bool ruler; // the text's ruler: stops at 1.5 and 3 inches
        int place, land;
    } cases[] = {
        {"the paragraph's stops over the ruler's", stops, "", true, 249, 441},
        {"the ruler's stops", "", "", true, 201, 345},
        {"the list style's stop, then default steps of an inch", "", styleStop, false, 105, 201},
        {"default steps of an inch", "", "", false, 153, 249},
    };
    for (const auto& c : cases) {
        Doc doc = Load(deckWith(c.pPr, c.style));
        CPSlide* slide = doc->Slides()->GetFirst().get();
        CPSlideObject* box = slide->ObjectsInZOrder().front();
        ASSERT_NE(box->GetText(), nullptr) << c.what;
        if (c.ruler) {
            CPRulerInfo& ruler = box->GetText()->GetRuler();
            ruler.mask = 0x04;
            ruler.tabCount = 2;
            ruler.tabs[0] = 864;
            ruler.tabs[1] = 1728;
        }
        const std::string drawn = pptxtest::DumpSlideDrawing(slide);
        EXPECT_EQ(at(drawn, "Name"), 57) << c.what << "\n" << drawn;
        EXPECT_EQ(at(drawn, "Place"), c.place) << c.what << "\n" << drawn;
        EXPECT_EQ(at(drawn, "Land"), c.land) << c.what << "\n" << drawn;
    }
}

} // namespace

namespace {

// A slide's placeholder finds its master's by type, through its layout's placeholder: a body of
// index 2 takes the master's body, not the master's date placeholder that happens to have index
// 2 (whose grey words it used to show).
TEST_F(PptxDrawing, MastersPlaceholdersAreFoundByTypeNotIndex)
{
    pptxtest::DeckSpec deck;
    auto ph = [](int id, const std::string& attrs, const std::string& lstStyle, const std::string& paras) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"p\"/><p:cNvSpPr/><p:nvPr><p:ph " + attrs +
               "/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"635000\" y=\"635000\"/><a:ext cx=\"5080000\" "
               "cy=\"2540000\"/></a:xfrm></p:spPr><p:txBody><a:bodyPr/><a:lstStyle>" + lstStyle + "</a:lstStyle>" + paras +
               "</p:txBody></p:sp>";
    };
    const std::string words = "<a:p><a:r><a:t>Words</a:t></a:r></a:p>";
    deck.masterTree = ph(2, "type=\"body\" idx=\"1\"", "", words) +
                      ph(3, "type=\"dt\" idx=\"2\"",
                         "<a:lvl1pPr><a:defRPr><a:solidFill><a:srgbClr val=\"898989\"/></a:solidFill></a:defRPr></a:lvl1pPr>", words);
    deck.layoutTree = ph(4, "sz=\"half\" idx=\"2\"", "", words);
    deck.slides.push_back({ph(5, "sz=\"half\" idx=\"2\"", "", "<a:p><a:r><a:rPr sz=\"2000\"/><a:t>Right</a:t></a:r></a:p>")});
    const std::string drawn = Drawn(deck);
    EXPECT_NE(drawn.find("text \"Right\" Arial 20 #000000"), std::string::npos) << drawn;
}

} // namespace

namespace {

// A fill of the shape's own that gives nothing to draw (a gradient without stops) leaves the
// fill its style names, where the shape used to show no fill at all.
TEST_F(PptxDrawing, GradientsWithoutStopsLeaveTheStylesFill)
{
    pptxtest::DeckSpec deck;
    deck.theme = Theme();
    const std::string style = "<p:style><a:lnRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef idx=\"1\">"
                              "<a:schemeClr val=\"accent2\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/>"
                              "</a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></p:style>";
    deck.slides.push_back({Rect(2, 100, 100, 200, 100, "<a:gradFill rotWithShape=\"1\"><a:lin ang=\"2700000\" scaled=\"1\"/>"
                                                       "</a:gradFill>",
                                style)});
    EXPECT_EQ(Drawn(deck), "fill #FFFFFF 0,0,720,540\n"
                           "fill #C0504D 100,100,300,200\n");
}

// A gradient of the shape's own without stops turns the gradient its style names its own way:
// the style's stops, the shape's direction (none given: the style's). It used to keep the
// style's direction as well.
TEST_F(PptxDrawing, GradientsWithoutStopsTurnTheStylesGradient)
{
    const std::string style = "<p:style><a:lnRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef idx=\"2\">"
                              "<a:schemeClr val=\"accent2\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/>"
                              "</a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></p:style>";
    struct Case {
        const char* own;
        double degrees; // the drawing's shade angle: the file's less 90
    } const cases[] = {
        {"<a:gradFill><a:lin ang=\"2700000\" scaled=\"1\"/></a:gradFill>", -45.0},
        {"<a:gradFill><a:lin ang=\"0\"/></a:gradFill>", -90.0},
        {"<a:gradFill rotWithShape=\"1\"/>", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        pptxtest::DeckSpec deck;
        deck.theme = Theme();
        deck.slides.push_back({Rect(2, 100, 100, 200, 100, c.own, style)});
        Doc doc = Load(deck);
        CPSlide* slide = doc->Slides()->GetFirst().get();
        ASSERT_NE(slide, nullptr);
        const auto objects = slide->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), 1u);
        IAttributeSet* set = objects[0]->GetAttributeSet();
        std::vector<LONG_PTR> values;
        for (LONG id : {384, 395, 385, 387}) {
            LONG_PTR v = -1;
            set->GetAttribute(id, 1, &v);
            values.push_back(v);
        }
        set->Release();
        // A linear shade of accent2 (0x00BBGGRR) into white, at the angle in 16.16 degrees.
        const std::vector<LONG_PTR> expected = {7, LONG_PTR(std::uint32_t(std::int32_t(c.degrees * 65536))), 0x4D50C0,
                                                0xFFFFFF};
        EXPECT_EQ(values, expected);
    }
}

// A pattern fill draws as the drawing's pattern of its preset, its set bits in the foreground
// colour and the others in the background colour, and is saved as the same pattern; it used to
// show as one colour halfway between the two, and was saved so.
TEST_F(PptxDrawing, PatternFillsDrawTheirPatternInTheirTwoColours)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({Rect(2, 100, 100, 200, 100, "<a:pattFill prst=\"dkHorz\"><a:fgClr><a:srgbClr val=\"FF0000\"/>"
                                                       "</a:fgClr><a:bgClr><a:srgbClr val=\"0000FF\"/></a:bgClr></a:pattFill>")});
    // Drawn as pixels (the pattern picture, tiled), not as a fill of one colour.
    const std::string drawn = Drawn(deck);
    EXPECT_EQ(drawn.rfind("fill #FFFFFF 0,0,720,540\npixels ", 0), 0u) << drawn;
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\n'), 2) << drawn;
    auto fillOf = [](CPDoc* doc) {
        std::vector<LONG_PTR> values;
        CPSlide* slide = doc->Slides()->GetFirst().get();
        if (!slide)
            return values;
        const auto objects = slide->ObjectsInZOrder();
        if (objects.size() != 1)
            return values;
        IAttributeSet* set = objects[0]->GetAttributeSet();
        for (LONG id : {384, 390, 385, 387}) {
            LONG_PTR v = -1;
            set->GetAttribute(id, 1, &v);
            values.push_back(v);
        }
        set->Release();
        return values;
    };
    Doc doc = Load(deck);
    // Pattern fill (type 1); the dark horizontal pattern, 43 of the drawing's patterns (row 5,
    // column 3 of the preset grid); red on blue, as the drawing keeps colours (0x00BBGGRR).
    const std::vector<LONG_PTR> expected = {1, 43, 0x0000FF, 0xFF0000};
    EXPECT_EQ(fillOf(doc.get()), expected);
    const std::u16string out = (dir / "out.pptx").u16string();
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    EXPECT_EQ(fillOf(back.get()), expected);
}

} // namespace

// A line spaced by a share of its size keeps a fifth of the size under its baseline whatever the
// face's descent, so that its baseline lies as far down in any face: faces with a longer descent
// printed their lines higher (Calibri's titles some 3 points at 44 points).
TEST_F(PptxDrawing, FirstBaselineLiesAsLowInAnyFace)
{
    std::vector<std::string> baselines;
    for (const char* face : {"Arial", "DejaVu Serif", "DejaVu Sans Mono"}) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({Rect(2, 20, 20, 680, 500, "", "",
                                    std::string("<a:p><a:pPr><a:lnSpc><a:spcPct val=\"100000\"/></a:lnSpc></a:pPr><a:r><a:rPr "
                                                "sz=\"20000\"><a:latin typeface=\"") + face +
                                        "\"/></a:rPr><a:t>Li</a:t></a:r></a:p>")});
        const std::string drawn = Drawn(deck);
        const std::string head = std::string("text \"Li\" ") + face + " 200 #000000 ";
        const size_t at = drawn.find(head);
        ASSERT_NE(at, std::string::npos) << drawn;
        baselines.push_back(drawn.substr(at + head.size(), drawn.find('\n', at) - at - head.size()));
    }
    // The descents differ by up to 6 points at this size.
    EXPECT_EQ(baselines[1], baselines[0]);
    EXPECT_EQ(baselines[2], baselines[0]);
}

// A paragraph's margin with no indent given anywhere puts its first line at the margin too (the
// indent counts from the margin, 0 unless given): the first line stayed at the box's inset.
TEST_F(PptxDrawing, AMarginAloneMovesTheFirstLine)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({Rect(2, 100, 100, 400, 100, "", "",
                                "<a:p><a:pPr marL=\"457200\"/><a:r><a:rPr sz=\"1000\"/><a:t>Half</a:t></a:r></a:p>"
                                "<a:p><a:r><a:rPr sz=\"1000\"/><a:t>None</a:t></a:r></a:p>"
                                "<a:p><a:pPr marL=\"914400\"/><a:r><a:rPr sz=\"1000\"/><a:t>Inch</a:t></a:r></a:p>")});
    const std::string drawn = Drawn(deck);
    auto x = [&](const std::string& word) {
        const std::string head = "text \"" + word + "\" Arial 10 #000000 ";
        const size_t at = drawn.find(head);
        return at == std::string::npos ? -1 : std::stoi(drawn.substr(at + head.size()));
    };
    const int none = x("None"), half = x("Half"), inch = x("Inch");
    ASSERT_GT(none, 0) << drawn;
    EXPECT_GT(half, none) << drawn;
    EXPECT_NEAR(inch - none, 2 * (half - none), 1) << drawn;
}

// A numbered paragraph whose bullet takes the text's font (buFontTx), or a theme face by its
// reference ("+mj-lt", "+mn-lt"), prints its number in that font, not in the bullet font the
// master gives its level (the numbers came out as Wingdings).
TEST_F(PptxDrawing, ABulletInTheTextsFontLeavesTheMastersBulletFont)
{
    const struct {
        const char* font;
        const char* face;
    } cases[] = {
        {"<a:buFontTx/>", "Arial"},
        {"<a:buFont typeface=\"+mj-lt\"/>", "DejaVu Serif"},
        {"<a:buFont typeface=\"+mn-lt\"/>", "DejaVu Sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        pptxtest::DeckSpec deck;
        deck.theme = Theme();
        deck.masterAfter = "<p:txStyles><p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:buSzPct val=\"50000\"/>"
                           "<a:buFont typeface=\"Wingdings\"/><a:buChar char=\"\u00A7\"/><a:defRPr sz=\"2000\"/></a:lvl1pPr>"
                           "</p:bodyStyle></p:txStyles>";
        deck.slides.push_back({pptxtest::Shape(2, "<p:ph type=\"body\" idx=\"1\"/>", 12700 * 50, 12700 * 50, 12700 * 400,
                                               12700 * 200,
                                               std::string("<a:p><a:pPr>") + c.font +
                                                   "<a:buAutoNum type=\"arabicPeriod\" startAt=\"5\"/></a:pPr>"
                                                   "<a:r><a:rPr><a:latin typeface=\"Arial\"/></a:rPr><a:t>Fifth</a:t></a:r></a:p>")});
        const std::string drawn = Drawn(deck);
        // The master's half size still holds; only the font is another.
        EXPECT_NE(drawn.find(std::string("text \"5.\" ") + c.face + " 10 "), std::string::npos) << drawn;
        EXPECT_EQ(drawn.find("Wingdings"), std::string::npos) << drawn;
    }
}

// A paragraph whose line breaks part sizes sets each line by its own size: one exact height
// served all its lines, so the small lines under a 300-point picture character stood 360 points
// apart and the middle-anchored title they overflowed went off the slide. Lines of one size keep
// their 1.2 lines an em.
TEST_F(PptxDrawing, LineBreaksBetweenSizesLeaveEachLineItsOwnHeight)
{
    // The distance from the first line's words to the second's, with 60 points above the break.
    auto gap = [&](int small) {
        auto run = [](int size, const char* text) {
            return "<a:r><a:rPr sz=\"" + std::to_string(size * 100) + "\"/><a:t>" + text + "</a:t></a:r>";
        };
        pptxtest::DeckSpec deck;
        deck.slides.push_back({Rect(2, 20, 20, 680, 500, "", "",
                                    "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"100000\"/></a:lnSpc></a:pPr>" +
                                        run(60, "Top") + "<a:br/>" + run(small, "Under") + "</a:p>")});
        const std::string drawn = Drawn(deck);
        const int top = TextY(drawn, "Top"), under = TextY(drawn, "Under");
        EXPECT_GT(top, 0) << drawn;
        EXPECT_GT(under, top) << drawn;
        return under - top;
    };
    const int even = gap(60), parted = gap(10);
    // Under the large line's descent and the small line's ascent: well under its 72 points.
    EXPECT_LT(parted, even / 2) << even << " " << parted;
    EXPECT_GT(parted, 0);
}

// A paragraph of mixed sizes that wraps sets each wrapped line by its own size, as its line
// breaks do: the 12-point lines under a 40-point word stood as far apart as 40-point lines. A
// line of the largest size keeps its spacing, a share of 1.2 lines an em.
TEST_F(PptxDrawing, WrappedLinesOfMixedSizesTakeEachItsOwnHeight)
{
    auto run = [](int size, const std::string& text) {
        return "<a:r><a:rPr sz=\"" + std::to_string(size * 100) + "\"><a:latin typeface=\"Arial\"/></a:rPr><a:t>" + text +
               "</a:t></a:r>";
    };
    auto drawn = [&](int share, bool mixed) {
        const std::string p = "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"" + std::to_string(share * 1000) + "\"/></a:lnSpc></a:pPr>";
        pptxtest::DeckSpec deck;
        // Each word of 12 letters fills a line of the 150-point box by itself.
        deck.slides.push_back({Rect(2, 20, 20, 150, 400, "", "",
                                    p + run(40, "Big ") + run(12, "aaaaaaaaaaaa bbbbbbbbbbbb cccccccccccc") + "</a:p>" + p +
                                        run(40, "Top") + (mixed ? run(12, " x") : "") + "</a:p>" + p + run(40, "Next") +
                                        (mixed ? run(12, " y") : "") + "</a:p>")});
        return Drawn(deck);
    };
    for (const int share : {100, 150}) {
        const std::string mixed = drawn(share, true), even = drawn(share, false);
        const int a = TextY(mixed, "aaaaaaaaaaaa "), b = TextY(mixed, "bbbbbbbbbbbb "), c = TextY(mixed, "cccccccccccc");
        // The pitch of 40-point lines at this share, from paragraphs of that size alone.
        const double pitch = TextY(even, "Next") - TextY(even, "Top");
        ASSERT_GT(a, TextY(mixed, "Big ")) << mixed;
        ASSERT_GT(pitch, 0) << even;
        EXPECT_NEAR((b - a) / pitch, 12.0 / 40.0, 0.03) << mixed;
        EXPECT_NEAR((c - b) / pitch, 12.0 / 40.0, 0.03) << mixed;
        // One line of both sizes is as tall as one of the large size alone.
        EXPECT_NEAR(TextY(mixed, "Next") - TextY(mixed, "Top"), pitch, 1.0) << mixed;
    }
}

// A placeholder's gradient shows each end at its own opacity, an opaque end opaque, though the
// gradient its layout's placeholder gives is see-through at both ends: the end the file left
// opaque used to keep the layout's opacity.
TEST_F(PptxDrawing, GradientEndsKeepTheirOwnOpacityOverTheLayouts)
{
    auto body = [](int id, const std::string& first, const std::string& last) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"b\"/><p:cNvSpPr/><p:nvPr><p:ph idx=\"1\"/>"
               "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"635000\" y=\"635000\"/><a:ext cx=\"5080000\" cy=\"2540000\"/>"
               "</a:xfrm><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"8064A2\">" + first + "</a:srgbClr></a:gs>"
               "<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\">" + last + "</a:srgbClr></a:gs></a:gsLst>"
               "<a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>"
               "<a:p><a:r><a:t>Body</a:t></a:r></a:p></p:txBody></p:sp>";
    };
    const std::string half = "<a:alpha val=\"50000\"/>", fifth = "<a:alpha val=\"21000\"/>";
    struct Case {
        std::string first, last;
        LONG_PTR top, foot; // the fill's and the back colour's opacity, 16.16
    } const cases[] = {
        {"", fifth, 0x10000, 13763},
        {fifth, "", 13763, 0x10000},
        {"", "", 0x10000, 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " | " + c.last);
        pptxtest::DeckSpec deck;
        deck.layoutTree = body(2, half, half);
        deck.slides.push_back({body(3, c.first, c.last)});
        Doc doc = Load(deck);
        CPSlide* slide = doc->Slides()->GetFirst().get();
        ASSERT_NE(slide, nullptr);
        const auto objects = slide->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), 1u);
        IAttributeSet* set = objects[0]->GetAttributeSet();
        LONG_PTR top = -1, foot = -1;
        set->GetAttribute(386, 1, &top);
        set->GetAttribute(388, 1, &foot);
        set->Release();
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(foot, c.foot);
    }
}

// A path gradient whose two stops share a place is a hard step there: the drawing gets the stops
// themselves, where it got the two colours alone and blended them across the shape. A path
// gradient that blends keeps its two colours only.
TEST_F(PptxDrawing, PathGradientsStepWhereTheirStopsShareAPlace)
{
    auto gradient = [](int first, int last) {
        return "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"" + std::to_string(first) +
               "\"><a:srgbClr val=\"202020\"/></a:gs><a:gs pos=\"" + std::to_string(last) +
               "\"><a:srgbClr val=\"517CFC\"/></a:gs></a:gsLst><a:path path=\"circle\"><a:fillToRect l=\"100000\" "
               "t=\"100000\"/></a:path></a:gradFill>";
    };
    struct Case {
        int first, last;
        std::vector<LONG_PTR> expected; // the stop count, then each stop's colour, opacity and place
    } const cases[] = {
        {50000, 50000, {2, 0x202020, 0x10000, 0x8000, 0xFC7C51, 0x10000, 0x8000}},
        {100000, 100000, {2, 0x202020, 0x10000, 0x10000, 0xFC7C51, 0x10000, 0x10000}},
        {0, 0, {2, 0x202020, 0x10000, 0, 0xFC7C51, 0x10000, 0}},
        {0, 100000, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.last));
        pptxtest::DeckSpec deck;
        deck.slides.push_back({Rect(2, 100, 100, 100, 100, gradient(c.first, c.last))});
        Doc doc = Load(deck);
        CPSlide* slide = doc->Slides()->GetFirst().get();
        ASSERT_NE(slide, nullptr);
        const auto objects = slide->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), 1u);
        IAttributeSet* set = objects[0]->GetAttributeSet();
        std::vector<LONG_PTR> values;
        LONG_PTR count = -1;
        set->GetAttribute(DRAWATTR_GRADIENT_STOP_COUNT, 1, &count);
        values.push_back(count);
        for (LONG at = DRAWATTR_GRADIENT_STOP_FIRST; at < DRAWATTR_GRADIENT_STOP_FIRST + 3 * LONG(count); ++at) {
            LONG_PTR v = -1;
            set->GetAttribute(at, 1, &v);
            values.push_back(v);
        }
        set->Release();
        EXPECT_EQ(values, c.expected);
    }
}

namespace {

// A fill as the drawing holds it: type, colours and opacities, angle, focus, focus box, then the
// stops it keeps of its own.
std::vector<LONG_PTR> FillIn(IAttributeSet* set)
{
    std::vector<LONG_PTR> values;
    if (!set)
        return values;
    LONG_PTR count = 0;
    set->GetAttribute(DRAWATTR_GRADIENT_STOP_COUNT, 1, &count);
    std::vector<LONG> ids = {DRAWATTR_FILLED, 384, 385, 386, 387, 388, 395, 396, 397, 398, 399, 400,
                             DRAWATTR_GRADIENT_STOP_COUNT};
    const LONG stops = LONG(std::clamp<LONG_PTR>(count, 0, 8));
    for (LONG at = DRAWATTR_GRADIENT_STOP_FIRST; at < DRAWATTR_GRADIENT_STOP_FIRST + 3 * stops; ++at)
        ids.push_back(at);
    for (LONG id : ids) {
        LONG_PTR v = -1;
        set->GetAttribute(id, 1, &v);
        values.push_back(v);
    }
    return values;
}

// The fills of the first slide's shapes, then its background's.
std::vector<std::vector<LONG_PTR>> FillsOf(CPDoc* doc)
{
    std::vector<std::vector<LONG_PTR>> fills;
    CPSlide* slide = doc->Slides()->GetFirst().get();
    if (!slide)
        return fills;
    for (const auto& object : slide->ObjectsInZOrder()) {
        IAttributeSet* set = object->GetAttributeSet();
        fills.push_back(FillIn(set));
        set->Release();
    }
    fills.push_back(FillIn(slide->Background()));
    return fills;
}

// Gradients a deck is saved with: linear ones with see-through ends and with a stop between,
// path ones that step and that blend.
struct SavedGradient {
    const char* name;
    std::string fill;
    LONG_PTR type;
};

std::vector<SavedGradient> SavedGradients()
{
    return {
        {"linear, two see-through stops",
         "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"><a:alpha val=\"40000\"/></a:srgbClr></a:gs>"
         "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"><a:alpha val=\"75000\"/></a:srgbClr></a:gs></a:gsLst>"
         "<a:lin ang=\"2700000\" scaled=\"1\"/></a:gradFill>",
         7},
        {"linear, a stop between",
         "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"30000\"><a:schemeClr "
         "val=\"accent3\"><a:alpha val=\"50000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/>"
         "</a:gs></a:gsLst><a:lin ang=\"5400000\"/></a:gradFill>",
         7},
        {"linear, ends alike",
         "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"112233\"/></a:gs><a:gs pos=\"40000\"><a:srgbClr "
         "val=\"FFEEDD\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"112233\"/></a:gs></a:gsLst>"
         "<a:lin ang=\"10800000\"/></a:gradFill>",
         7},
        {"path, a hard step",
         "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"50000\"><a:srgbClr val=\"202020\"/></a:gs><a:gs "
         "pos=\"50000\"><a:srgbClr val=\"517CFC\"><a:alpha val=\"60000\"/></a:srgbClr></a:gs></a:gsLst>"
         "<a:path path=\"circle\"><a:fillToRect l=\"100000\" t=\"100000\"/></a:path></a:gradFill>",
         5},
        {"path, a blend",
         "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FFFF00\"><a:alpha val=\"30000\"/></a:srgbClr></a:gs>"
         "<a:gs pos=\"100000\"><a:srgbClr val=\"008000\"/></a:gs></a:gsLst><a:path path=\"rect\"><a:fillToRect "
         "l=\"25000\" t=\"50000\" r=\"25000\" b=\"50000\"/></a:path></a:gradFill>",
         5},
    };
}

} // namespace

// A deck saved keeps each gradient, its shapes' and its background's, as the drawing holds it, and
// opens again with the same fill: path gradients were saved as plain fills, and linear ones lost
// their stops' opacities and the stops between their ends.
TEST_F(PptxDrawing, GradientsSaveAndOpenAgainAsTheyWere)
{
    pptxtest::DeckSpec deck;
    std::string shapes;
    const std::vector<SavedGradient> cases = SavedGradients();
    for (size_t i = 0; i < cases.size(); ++i)
        shapes += Rect(int(i) + 2, 20 + 130 * int(i), 100, 120, 120, cases[i].fill);
    deck.slides.push_back({shapes});
    deck.slides.back().background = "<p:bg><p:bgPr>" + cases[3].fill + "<a:effectLst/></p:bgPr></p:bg>";
    Doc doc = Load(deck);
    const auto before = FillsOf(doc.get());
    ASSERT_EQ(before.size(), cases.size() + 1);
    const std::u16string out = (dir / "out.pptx").u16string();
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    const msoxie::Result r = msoxie::load_presentation(back.get(), out);
    ASSERT_TRUE(r.ok) << r.reason;
    const auto after = FillsOf(back.get());
    ASSERT_EQ(after.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(before[i][1], cases[i].type);
        EXPECT_EQ(after[i], before[i]);
    }
    // The slide's background, a path gradient with a step, too.
    EXPECT_EQ(before.back()[1], 5);
    EXPECT_EQ(after.back(), before.back());
    // And draws the same.
    EXPECT_EQ(pptxtest::DumpSlideDrawing(back->Slides()->GetFirst().get()),
              pptxtest::DumpSlideDrawing(doc->Slides()->GetFirst().get()));
}

// LibreOffice opens the saved deck with a gradient in each shape, see-through where the stops are.
TEST_F(PptxDrawing, SavedGradientsOpenInLibreOffice)
{
    if (::access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice is missing";
    pptxtest::DeckSpec deck;
    std::string shapes;
    const std::vector<SavedGradient> cases = SavedGradients();
    for (size_t i = 0; i < cases.size(); ++i)
        shapes += Rect(int(i) + 2, 20 + 130 * int(i), 100, 120, 120, cases[i].fill);
    deck.slides.push_back({shapes});
    Doc doc = Load(deck);
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), (dir / "saved.pptx").u16string()).ok);
    const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() +
                                "' /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
                                (dir / "profile").string() + " --headless --norestore --convert-to fodp saved.pptx" +
                                " >/dev/null 2>&1";
    [[maybe_unused]] const int rc = std::system(command.c_str());
    std::ifstream in(dir / "saved.fodp", std::ios::binary);
    if (!in)
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    const std::string flat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = flat.find(what); at != std::string::npos; at = flat.find(what, at + 1))
            ++n;
        return n;
    };
    // Its gradients for the shapes (its own styles' have names of their own): the three linear,
    // the two paths as its rectangular kind about their focus boxes' centres, and four of them
    // see-through.
    EXPECT_EQ(count("<draw:gradient draw:name=\"Gradient_20_"), cases.size());
    EXPECT_EQ(count("draw:display-name=\"Gradient 4\" draw:style=\"rectangular\" draw:cx=\"100%\" draw:cy=\"100%\""), 1u);
    EXPECT_EQ(count("draw:display-name=\"Gradient 5\" draw:style=\"rectangular\" draw:cx=\"50%\" draw:cy=\"50%\""), 1u);
    EXPECT_EQ(count("<draw:opacity draw:name="), 4u);
    EXPECT_EQ(count("draw:start=\"40%\" draw:end=\"75%\""), 1u);
}

// A right-to-left list whose bullets are in a symbol font reads from the right: each bullet at the
// right edge, the words left of it. The bullet, shown as a character at the paragraph's start,
// used to leave the whole line in its logical order, bullet at the left.
TEST_F(PptxDrawing, RightToLeftParagraphsWithSymbolBulletsStandFromTheRight)
{
    pptxtest::DeckSpec deck;
    deck.theme = Theme();
    deck.masterAfter = "<p:txStyles><p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\" algn=\"r\" rtl=\"1\">"
                       "<a:buFont typeface=\"Wingdings\"/><a:buChar char=\"\u00A7\"/><a:defRPr sz=\"2000\"/></a:lvl1pPr>"
                       "</p:bodyStyle></p:txStyles>";
    deck.slides.push_back({pptxtest::Shape(2, "<p:ph type=\"body\" idx=\"1\"/>", 12700 * 50, 12700 * 50, 12700 * 400,
                                           12700 * 200, "<a:p><a:r><a:t>First words.</a:t></a:r></a:p>")});
    EXPECT_EQ(Drawn(deck), "fill #FFFFFF 0,0,720,540\n"
                           "text \"\\u00A7\" Wingdings 20 #000000 425,81\n"
                           "text \"First words\" Arial 20 #000000 273,81\n"
                           "text \".\" Arial 20 #000000 265,81\n");
}

// A connector the file turns is drawn turned: its ends turn about its box's centre. A level
// arrow 100 points long turned a quarter clockwise stands upright, its head at the foot; the
// import kept it level.
TEST_F(PptxDrawing, TurnedConnectorsTurnTheirEnds)
{
    auto connector = [](const std::string& xfrm) {
        return "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"4\" name=\"c\"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr>"
               "<a:xfrm" + xfrm + "><a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"1270000\" cy=\"0\"/></a:xfrm>"
               "<a:prstGeom prst=\"straightConnector1\"><a:avLst/></a:prstGeom><a:ln w=\"12700\"><a:solidFill>"
               "<a:srgbClr val=\"FF0000\"/></a:solidFill><a:tailEnd type=\"triangle\"/></a:ln></p:spPr></p:cxnSp>";
    };
    const struct {
        const char* xfrm;
        const char* drawn;
    } cases[] = {
        {"", "line #FF0000 1 100,100,198,100\nfill #FF0000 196,98,200,102\n"},
        {" rot=\"5400000\"", "line #FF0000 1 150,50,150,148\nfill #FF0000 148,146,152,150\n"},
        // Flipped first, then turned: the head comes to the top.
        {" rot=\"5400000\" flipH=\"1\"", "line #FF0000 1 150,52,150,150\nfill #FF0000 148,50,152,55\n"},
    };
    for (const auto& c : cases) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({connector(c.xfrm)});
        EXPECT_EQ(Drawn(deck), std::string("fill #FFFFFF 0,0,720,540\n") + c.drawn) << c.xfrm;
    }
}

// A text box drawn as a shape of its own (a rounded box) is that shape; a plain text box stays a
// text box. Every text box used to be a plain box, its rounded corners square.
TEST_F(PptxDrawing, TextBoxesOfTheirOwnShapeKeepIt)
{
    for (const char* prst : {"roundRect", "rect"}) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({"<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"t\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
                               "<p:spPr><a:xfrm><a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"2540000\" cy=\"1270000\"/>"
                               "</a:xfrm><a:prstGeom prst=\"" + std::string(prst) + "\"><a:avLst/></a:prstGeom><a:solidFill>"
                               "<a:srgbClr val=\"C00000\"/></a:solidFill></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r>"
                               "<a:t>Words</a:t></a:r></a:p></p:txBody></p:sp>"});
        Doc doc = Load(deck);
        const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), 1u) << prst;
        EXPECT_EQ(objects[0]->GetShapeType(), std::string(prst) == "rect" ? 1 : 2) << prst;
        const std::string drawn = pptxtest::DumpSlideDrawing(doc->Slides()->GetFirst().get());
        EXPECT_NE(drawn.find("text \"Words\""), std::string::npos) << prst << drawn;
        EXPECT_NE(drawn.find("#C00000 100,100,300,200"), std::string::npos) << prst << drawn;
    }
}

// A connector glued from the foot of one box (idx 2) to the top of the box below it (idx 0)
// stands between them, as its file numbers a box's sites: top, left, bottom, right. The sites were
// renumbered, and the connector ran from the first box's right to the second's foot.
TEST_F(PptxDrawing, GluedConnectorsMeetTheSitesTheirFileNames)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back(
        {Rect(2, 100, 100, 100, 50, "<a:solidFill><a:srgbClr val=\"C00000\"/></a:solidFill>") +
         Rect(3, 100, 300, 100, 50, "<a:solidFill><a:srgbClr val=\"C00000\"/></a:solidFill>") +
         "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"4\" name=\"c\"/><p:cNvCxnSpPr><a:stCxn id=\"2\" idx=\"2\"/>"
         "<a:endCxn id=\"3\" idx=\"0\"/></p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr><p:spPr><a:xfrm><a:off x=\"1905000\" "
         "y=\"1905000\"/><a:ext cx=\"0\" cy=\"1905000\"/></a:xfrm><a:prstGeom prst=\"straightConnector1\"><a:avLst/>"
         "</a:prstGeom><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></p:spPr></p:cxnSp>"});
    EXPECT_EQ(Drawn(deck), "fill #FFFFFF 0,0,720,540\n"
                           "fill #C00000 100,100,200,150\n"
                           "fill #C00000 100,300,200,350\n"
                           "line #0000FF 1 150,150,150,300\n");
}

// A paragraph whose first line is indented back past its margin (indent="-342900" with no marL)
// starts that line at the text's left edge: centred, it stands where it stands without the
// indent, inside its box. It used to start 27 points left of the box.
TEST_F(PptxDrawing, FirstLinesIndentedPastTheMarginStartAtTheEdge)
{
    auto drawn = [&](const std::string& indent) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({Rect(2, 100, 100, 250, 50, "", "",
                                    "<a:p><a:pPr" + indent + " algn=\"ctr\"><a:buNone/></a:pPr><a:r><a:rPr sz=\"2000\"/>"
                                    "<a:t>Poor grades</a:t></a:r></a:p>")});
        return Drawn(deck);
    };
    const std::string level = drawn("");
    EXPECT_NE(level.find("text \"Poor grades\" Arial 20 #000000 "), std::string::npos) << level;
    EXPECT_EQ(drawn(" indent=\"-342900\""), level);
}
