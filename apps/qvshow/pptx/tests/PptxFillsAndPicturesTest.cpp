// Colours and fills in packages: theme colours, fills and outlines, gradients, picture fills and
// backgrounds, and pictures with their transparency and cropping, read and written back.
#include "apps/qvshow/doc/SaveToImage.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PptxTestSupport.h"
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
using pptxtest::Narrow;
using pptxtest::PicturePool;
using pptxtest::GraphicsClasses;
using pptxtest::kPng;
using pptxtest::Pptx;

// A 2 x 16 PNG: eight red rows over eight green ones.
const std::string kRedOverGreenPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x10"
                                   "\x08\x02\x00\x00\x00\xb3\xca\x39\xe3\x00\x00\x00\x14\x49\x44\x41\x54\x78\xda\x63\xf8\xcf\xc0\x00"
                                   "\x44\x0c\x24\x53\x0c\xe4\x69\x04\x00\x09\xc9\x1f\xe1\x84\x76\x26\x7f\x00\x00\x00\x00\x49\x45\x4e"
                                   "\x44\xae\x42\x60\x82",
                                   77);

// The master's colour scheme comes from its theme through its colour map, and goes back into
// the theme we write.
TEST_F(Pptx, ThemeColoursBothWays)
{
    // Twelve different colours fill the scheme, so a slot read from the wrong place cannot pass by
    // chance. dk1 is given as a system colour with lastClr 101010, and the expected table holds
    // 0x101010: the loader has to take the colour stored in the file, not the one the running
    // system gives for window text.
    pptxtest::DeckSpec deck;
    deck.slides.push_back({});
    deck.theme = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"><a:themeElements>"
                 "<a:clrScheme name=\"C\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"101010\"/></a:dk1>"
                 "<a:lt1><a:srgbClr val=\"FAFAFA\"/></a:lt1><a:dk2><a:srgbClr val=\"202060\"/></a:dk2>"
                 "<a:lt2><a:srgbClr val=\"E0E0C0\"/></a:lt2><a:accent1><a:srgbClr val=\"FF0000\"/></a:accent1>"
                 "<a:accent2><a:srgbClr val=\"00FF00\"/></a:accent2><a:accent3><a:srgbClr val=\"0000FF\"/></a:accent3>"
                 "<a:accent4><a:srgbClr val=\"123456\"/></a:accent4><a:accent5><a:srgbClr val=\"654321\"/></a:accent5>"
                 "<a:accent6><a:srgbClr val=\"ABCDEF\"/></a:accent6><a:hlink><a:srgbClr val=\"0000EE\"/></a:hlink>"
                 "<a:folHlink><a:srgbClr val=\"551A8B\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"F\"><a:majorFont>"
                 "<a:latin typeface=\"DejaVu Serif\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont>"
                 "<a:latin typeface=\"DejaVu Sans\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
                 "<a:fmtScheme name=\"S\"><a:fillStyleLst/><a:lnStyleLst/><a:effectStyleLst/><a:bgFillStyleLst/></a:fmtScheme>"
                 "</a:themeElements></a:theme>";
    // The title style and a run name the theme's faces.
    deck.masterAfter = "<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr><a:latin typeface=\"+mj-lt\"/></a:defRPr>"
                       "</a:lvl1pPr></p:titleStyle></p:txStyles>";
    // The run asks for "+mn-lt", the theme's minor Latin face, while the master's title style asks
    // for "+mj-lt", the major one. The two theme faces differ (DejaVu Sans and DejaVu Serif), so
    // mixing up minor and major fails one of the two checks below.
    deck.slides[0].tree = pptxtest::Shape(2, "", 0, 0, 127000, 127000,
                                          "<a:p><a:r><a:rPr><a:latin typeface=\"+mn-lt\"/></a:rPr><a:t>x</a:t></a:r></a:p>");
    Doc doc = Load(deck);
    {
        // Formats hold a font as an index into the document's font table, so the index has to be
        // turned into a name before it can be compared. An index the table does not know gives an
        // empty string, which fails the comparison with a readable message.
        auto face = [&](SHORT index) {
            CHARFORMAT2W f{};
            return doc->FontTable()->GetFontFace(index, f) ? std::u16string(f.szFaceName) : std::u16string();
        };
        CPCharFormat c;
        // Text style 0 is the title style and level 0 is the file's lvl1pPr: the file counts
        // levels from one, the document from zero.
        ASSERT_TRUE(doc->Masters()->GetFirst()->GetTextStyle(0)->GetLevelCharFormat(0, c));
        EXPECT_EQ(face(c.font), u"DejaVu Serif");
        const CPText* t = doc->Slides()->GetFirst()->ObjectsInZOrder()[0]->GetText();
        // The text and its first run are asserted before CharRuns()[0] is read; a run lost in
        // loading then ends the test here instead of indexing an empty list.
        ASSERT_TRUE(t && !t->CharRuns().empty());
        EXPECT_EQ(face(t->CharRuns()[0].format.font), u"DejaVu Sans");
    }
    // Background, text, second background, second text, accents 1 to 4 (0x00BBGGRR).
    const std::vector<DWORD> want = {0xFAFAFA, 0x101010, 0xC0E0E0, 0x602020, 0x0000FF, 0x00FF00, 0xFF0000, 0x563412};
    // The file writes RRGGBB and the document keeps the bytes the other way round: lt2 E0E0C0
    // becomes 0xC0E0E0 and accent4 123456 becomes 0x563412. The scheme has eight slots, so accents
    // 5 and 6 and the two link colours do not appear in the expected list. The slide has no scheme
    // of its own here and must report the master's.
    EXPECT_EQ(doc->Masters()->GetFirst()->EffectiveColorScheme().Colors(), want);
    EXPECT_EQ(doc->Slides()->GetFirst()->EffectiveColorScheme().Colors(), want);
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    // Comparing the reloaded colours shows that the writer and the reader agree with each other;
    // the look at the raw theme part below shows that the file itself says the right thing.
    EXPECT_EQ(back->Masters()->GetFirst()->EffectiveColorScheme().Colors(), want);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    pkgzip::Part* theme = pkg->part(u"/ppt/theme/theme1.xml");
    ASSERT_TRUE(theme);
    const auto bytes = theme->stream()->content();
    const std::string xml(bytes.begin(), bytes.end());
    // The text colour was read as a system colour but is expected back as a plain srgbClr with the
    // same value. The Latin face looked for is Calibri although the deck's own theme named the
    // DejaVu faces, so this list pins down the colours that were read and a font that was not.
    for (const char* w : {"<a:dk1><a:srgbClr val=\"101010\"/></a:dk1>", "<a:lt2><a:srgbClr val=\"E0E0C0\"/></a:lt2>",
                          "<a:accent4><a:srgbClr val=\"123456\"/></a:accent4>", "<a:latin typeface=\"Calibri\"/>"})
        EXPECT_NE(xml.find(w), std::string::npos) << w << " in " << xml;
}
// The drawing's colour values as written: plain colours, scheme references of both forms, colours
// of the same shape with their changes, and opacities as alpha.
TEST_F(Pptx, ColourValuesAsWritten)
{
    // Each row gives the value for the fill colour, an optional line colour, an optional opacity
    // and the start of the XML expected inside the shape's solid fill. The rows are also the
    // z-order of the shapes made from them, and a check further down picks a shape by its row
    // number, so a row inserted before the opacity rows moves that index.
    const struct {
        LONG_PTR fill;
        std::optional<LONG_PTR> line, opacity;
        const char* written;
    } cases[] = {
        {0x00336699, {}, {}, "<a:srgbclr val=\"996633\"/>"},
        {LONG_PTR(0xFE336699u), {}, {}, "<a:srgbclr val=\"996633\"/>"},
        {0x03000000, {}, {}, "<a:schemeclr val=\"tx2\"/>"},
        {0x08000003, {}, {}, "<a:schemeclr val=\"tx2\"/>"},
        {0x04000002, {}, {}, "<a:schemeclr val=\"accent1\"/>"},
        {0x100000F2, {}, {}, "<a:srgbclr val=\"000000\"/>"},        // the line colour, none set: black
        {0x108001F2, 0x00204080, {}, "<a:srgbclr val=\"402010\"/>"}, // the line colour darkened by half
        {0x100006F0, {}, {}, "<a:srgbclr val=\"ffffff\"/>"},        // threshold 0: white
        {0x00000000, {}, 0x8000, "<a:srgbclr val=\"000000\"><a:alpha val=\"50000\"/></a:srgbclr>"},
        {0x00000000, {}, 0x10000, "<a:srgbclr val=\"000000\"/>"},
        {0x00000000, {}, 0x20000, "<a:srgbclr val=\"000000\"/>"},
    };
    // The new document's slide may come with objects of its own. They are removed first, because
    // the checks below match shapes to rows by position and expect exactly as many objects as
    // rows.
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    for (CPSlideObject* o : slide->ObjectsInZOrder())
        o->RemoveWithUndo();
    for (const auto& c : cases) {
        const CPRectF box{10, 10, 50, 50};
        CPSlideObject* o = slide->NewObject(1, &box);
        ASSERT_TRUE(o);
        o->SetAttribute(443, 1);
        // In a plain colour the low byte is red: 0x00336699 has red 99, green 66 and blue 33,
        // written as 996633. In 0x03000000 the top byte is the slot number, in 0x08000003 the low
        // byte is, and both give tx2. In 0x04000002 the top byte 4 picks accent1 and the 2 below
        // it has no effect.
        o->SetAttribute(385, c.fill);
        // A row with a line colour also switches the line on, and the others switch it off. For
        // the row that darkens the line colour, 0x00204080 is red 80, green 40, blue 20, and half
        // of each gives the expected 402010.
        if (c.line) {
            o->SetAttribute(508, 1);
            o->SetAttribute(448, *c.line);
        } else {
            o->SetAttribute(508, 0);
        }
        // Opacity is a fixed-point number in which 0x10000 is full. So 0x8000 is one half and is
        // written as alpha 50000, in thousandths of a percent. Full opacity and the out-of-range
        // 0x20000 are both expected to give a colour without an alpha element.
        if (c.opacity)
            o->SetAttribute(386, *c.opacity);
    }
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    // The part name is built from the slide's id and not from its position, so the test finds the
    // slide whatever id the new document gave it.
    const std::string name = "/ppt/slides/slide" + std::to_string(slide->GetId()) + ".xml";
    pkgzip::Part* part = pkg->part(std::u16string(name.begin(), name.end()));
    ASSERT_TRUE(part);
    const auto bytes = part->stream()->content();
    std::string xml(bytes.begin(), bytes.end());
    // The expected strings are in lower case, so the whole part is folded once and the case of the
    // writer's hex digits does not matter. The cast to unsigned char is needed because tolower is
    // undefined for negative values, which a byte of 0x80 or more can be as a plain char.
    for (char& ch : xml)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // The search position moves forward through the part, shape by shape, so row n is compared
    // with the nth shape that was made.
    size_t at = 0;
    for (const auto& c : cases) {
        const size_t fill = xml.find("<a:solidfill>", at);
        ASSERT_NE(fill, std::string::npos) << c.written;
        // The 13 is the length of "<a:solidfill>", so the comparison starts right behind the
        // opening tag. Because the expected text includes the end of the colour element, an
        // unwanted alpha child in one of the opaque rows makes it fail.
        EXPECT_EQ(xml.compare(fill + 13, std::strlen(c.written), c.written), 0)
            << std::hex << c.fill << ": " << xml.substr(fill, 80);
        // Jumping to the end of the shape passes over the rest of its properties. A shape with a
        // line has a second solid fill inside its outline, and without this jump the next row
        // would be compared with that one.
        at = xml.find("</p:sp>", fill);
    }
    // Read back, alpha is the opacity again.
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    const auto objects = back->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), std::size(cases));
    // Index 8 is the ninth row, the first with an opacity (0x8000). GetAttributeSet hands out a
    // reference that has to be released, and the value starts at -1 so that a failed read cannot
    // look like the right answer.
    IAttributeSet* set = objects[8]->GetAttributeSet();
    LONG_PTR opacity = -1;
    set->GetAttribute(386, 1, &opacity);
    set->Release();
    EXPECT_EQ(opacity, 0x8000);
}
// A linear gradient runs from its first stop to its last along its angle, as LibreOffice and
// PowerPoint draw it, and is written back as two stops at that angle.
TEST_F(Pptx, LinearGradientsBothWays)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // Angles are in 60000ths of a degree, clockwise from left to right: 5400000 is 90 degrees, top
    // to bottom, and 10800000 is 180, right to left. The shape covers 100 to 400 points across and
    // 100 to 300 down, at 12700 units to a point, and the sample points lie 5 points inside the
    // edges where the gradient starts and ends.
    const struct {
        const char* ang;
        int redX, redY, blueX, blueY; // points near the first (red) and last (blue) stops
    } cases[] = {{"0", 105, 200, 395, 200}, {"5400000", 250, 105, 250, 295}, {"10800000", 395, 200, 105, 200}};
    for (const auto& c : cases) {
        const std::string shape =
            std::string("<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"g\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
                        "<a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm><a:prstGeom "
                        "prst=\"rect\"><a:avLst/></a:prstGeom><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/>"
                        "</a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"") +
            c.ang + "\" scaled=\"0\"/></a:gradFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
        pptxtest::DeckSpec deck;
        deck.slides.push_back({shape});
        Doc doc = Load(deck);
        // At 720 by 540 a pixel of the image is one point of the slide, so positions taken from
        // the markup can be used as pixel positions unchanged.
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
        const DWORD red = manager.PixelAt(c.redX, c.redY), blue = manager.PixelAt(c.blueX, c.blueY);
        // PixelAt has red in bits 16 to 23 and blue in the low byte, the reverse of the colour
        // attributes. The limits leave room for the blend: 5 points into a 300 point box is under
        // 2 percent, so red is still about 0xFA and blue about 4.
        EXPECT_GT((red >> 16) & 0xFF, 0xE0u) << c.ang;
        EXPECT_LT(red & 0xFF, 0x20u) << c.ang;
        EXPECT_GT(blue & 0xFF, 0xE0u) << c.ang;
        EXPECT_LT((blue >> 16) & 0xFF, 0x20u) << c.ang;
        const std::u16string out = Path("out.pptx");
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
        const std::string xml = SlideXml(out);
        // The stops come back with lower-case hex digits. The search text ends just after the
        // angle's closing quote, so attributes that follow it are left open.
        EXPECT_NE(xml.find(std::string("<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"ff0000\"/></a:gs><a:gs "
                                       "pos=\"100000\"><a:srgbClr val=\"0000ff\"/></a:gs></a:gsLst><a:lin ang=\"") + c.ang + "\""),
                  std::string::npos)
            << xml;
    }
}
// A linear gradient background (the master's, which the slide follows, and a slide's own) is
// drawn from its first stop to its last and written back; it showed as the default white.
TEST_F(Pptx, GradientBackgroundsBothWays)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // Builds a background that runs from top to bottom (90 degrees). The attribute rotWithShape
    // stands in the input but is not in the text expected back, which is why reading and writing
    // have separate helpers in this test.
    auto gradient = [](const char* from, const char* to) {
        return std::string("<p:bg><p:bgPr><a:gradFill rotWithShape=\"0\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"") + from +
               "\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"" + to +
               "\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"/></a:gradFill></p:bgPr></p:bg>";
    };
    pptxtest::DeckSpec deck;
    // The first slide has no background and must show the master's red to blue. The second brings
    // its own green to red, so its top and bottom colours both differ from the master's and an
    // inherited background would be noticed.
    deck.masterBackground = gradient("FF0000", "0000FF");
    deck.slides.push_back({});
    deck.slides.push_back({});
    deck.slides.back().background = gradient("00FF00", "FF0000");
    Doc doc = Load(deck);
    ASSERT_EQ(doc->Slides()->GetCount(), 2);
    // The image is a third of 720 by 540, so a pixel stands for three points. Rows 2 and 177 of
    // 180 are taken close to the edges but not on them.
    CPSaveToImageManager manager(240, 180);
    ASSERT_TRUE(manager.IsReady());
    const DWORD tops[2] = {0xFF0000, 0x00FF00}, bottoms[2] = {0x0000FF, 0xFF0000};
    // Compares channel by channel and allows a difference of 0x30. Row 2 lies about 1.4 percent
    // down the slide, where a channel has moved by some 4 of 255, so the allowance is ample, yet a
    // plain white page still differs by a full 0xFF in two channels.
    auto near = [](DWORD got, DWORD want) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 0x30)
                return false;
        return true;
    };
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetAt(i).get())) << i;
        EXPECT_TRUE(near(manager.PixelAt(120, 2) & 0xFFFFFFu, tops[i])) << std::hex << manager.PixelAt(120, 2) << " slide " << i + 1;
        EXPECT_TRUE(near(manager.PixelAt(120, 177) & 0xFFFFFFu, bottoms[i])) << std::hex << manager.PixelAt(120, 177) << " slide " << i + 1;
    }
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    std::string master, second;
    // One pass over the package picks out both parts. If one of them is not there, its string
    // stays empty and the search at the end of the test fails and prints it.
    for (pkgzip::Part* part : pkg->parts()) {
        const auto bytes = part->stream()->content();
        if (part->name().str() == u"/ppt/slideMasters/slideMaster1.xml")
            master.assign(bytes.begin(), bytes.end());
        if (part->name().str() == u"/ppt/slides/slide2.xml")
            second.assign(bytes.begin(), bytes.end());
    }
    // The text a save is expected to write: no rotWithShape, hex digits in lower case as passed by
    // the caller, and nothing demanded after the angle.
    auto written = [](const char* from, const char* to) {
        return std::string("<p:bg><p:bgPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"") + from +
               "\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"" + to + "\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"";
    };
    EXPECT_NE(master.find(written("ff0000", "0000ff")), std::string::npos) << master;
    EXPECT_NE(second.find(written("00ff00", "ff0000")), std::string::npos) << second;
}
// Loads four kinds of shape and two kinds of background, saves them, and runs the same checks on
// the first document and on the reloaded one. Testing both tells a reading error, which shows in
// the first round, from a writing error, which shows in the second.
TEST_F(Pptx, FillAndOutlineBothWays)
{
    // The ellipse is 100 by 100 points, turned by 1800000 / 60000 = 30 degrees, with a line of
    // 38100 / 12700 = 3 points. The connector has neither fill nor line, the rectangle takes a
    // scheme colour, and the last shape has a custom path. Their order here is the index used in
    // the checks.
    const std::string shape =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"e\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm rot=\"1800000\"><a:off x=\"0\" "
        "y=\"0\"/><a:ext cx=\"1270000\" cy=\"1270000\"/></a:xfrm><a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom>"
        "<a:solidFill><a:srgbClr val=\"FF8000\"/></a:solidFill><a:ln w=\"38100\"><a:solidFill><a:srgbClr val=\"0000FF\"/>"
        "</a:solidFill></a:ln></p:spPr></p:sp>"
        "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"3\" name=\"c\"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr><a:xfrm>"
        "<a:off x=\"0\" y=\"1270000\"/><a:ext cx=\"2540000\" cy=\"0\"/></a:xfrm><a:prstGeom prst=\"line\"><a:avLst/>"
        "</a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln></p:spPr></p:cxnSp>"
        "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"r\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" "
        "y=\"0\"/><a:ext cx=\"127000\" cy=\"127000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
        "<a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></p:spPr></p:sp>"
        // A custom outline becomes a curve of its path, with its box and fill.
        "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"f\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" "
        "y=\"0\"/><a:ext cx=\"127000\" cy=\"127000\"/></a:xfrm><a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/>"
        "<a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"10\" h=\"10\"><a:moveTo><a:pt x=\"0\" y=\"0\"/>"
        "</a:moveTo><a:lnTo><a:pt x=\"10\" y=\"10\"/></a:lnTo></a:path></a:pathLst></a:custGeom>"
        "<a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill></p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shape});
    deck.slides[0].background = "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
    // The second slide refers to a background style and passes a scheme colour, in contrast to the
    // first slide's direct fill. Both must count as backgrounds of the slide's own.
    deck.slides.push_back({});
    deck.slides[1].background = "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg2\"/></p:bgRef></p:bg>";
    Doc doc = Load(deck);
    const std::u16string again = Path("again.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), again).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), again).ok);
    for (CPDoc* d : {doc.get(), back.get()}) {
        const auto objects = d->Slides()->GetFirst()->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), 4u);
        // The query gives a counted reference on success. It is checked with EXPECT, which does
        // not stop the test, so the pointer may still be null when it comes to the release.
        ICurve* curve = nullptr;
        ASSERT_TRUE(objects[3]->Drawing());
        EXPECT_EQ(objects[3]->Drawing()->QueryInterface(qvcom::uuid_of<ICurve>(), reinterpret_cast<void**>(&curve)), S_OK);
        if (curve)
            curve->Release();
        EXPECT_EQ(objects[0]->GetShapeType(), 3);
        // 30 degrees clockwise in the file are -30 in the drawings, which turn counter-clockwise.
        EXPECT_NEAR(objects[0]->GetRotation(), -30, 0.01);
        // The rectangle is the frame before rotation. A 100 point square turned by 30 degrees
        // would reach about 137 points across, but 0, 0, 100, 100 is expected.
        CPRectF box;
        ASSERT_TRUE(objects[0]->GetBoundingRect(box));
        EXPECT_EQ(box, (CPRectF{0, 0, 100, 100}));
        EXPECT_EQ(objects[1]->GetShapeType(), 20);
        // Reads one attribute and drops the reference to the set before returning, so the checks
        // can call it freely. An attribute that could not be read gives -1, which none of the
        // expected values is.
        auto attr = [](CPSlideObject* o, LONG id) {
            LONG_PTR v = -1;
            IAttributeSet* set = o->GetAttributeSet();
            set->GetAttribute(id, 1, &v);
            set->Release();
            return v;
        };
        // FF8000 in the file is red FF, green 80, blue 00, kept with red in the low byte as
        // 0x0080FF. By the same rule the blue outline 0000FF becomes 0xFF0000.
        EXPECT_EQ(attr(objects[0], 385), 0x0080FF);
        EXPECT_EQ(attr(objects[0], 443), 1);
        EXPECT_EQ(attr(objects[0], 448), 0xFF0000);
        // The line width is stored as the bit pattern of a float inside an integer attribute. It
        // is first narrowed to 32 bits, since LONG_PTR may be wider, and then reinterpreted;
        // converting the number in the ordinary way would give a huge value in place of 3.0.
        EXPECT_EQ(std::bit_cast<float>(std::uint32_t(attr(objects[0], 459))), 3.0f);
        EXPECT_EQ(attr(objects[1], 508), 0);
        EXPECT_EQ(attr(objects[2], 385), 0x08000005); // accent2: the scheme's slot 5
        EXPECT_EQ(attr(objects[3], 385), 0x563412);
        // Backgrounds of their own: a colour, and a style reference's scheme colour.
        const auto slides = d->Slides()->Elements();
        ASSERT_EQ(slides.size(), 2u);
        // 102030 with its bytes reversed is 0x302010. The style reference keeps its link to the
        // scheme: bg2 is slot 2, so the value is 0x08000002 and not the colour that slot holds at
        // the moment.
        const LONG_PTR want[] = {0x302010, 0x08000002};
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_FALSE(slides[i]->FollowsMasterBackground()) << i;
            LONG_PTR v = 0;
            ASSERT_TRUE(slides[i]->Background());
            slides[i]->Background()->GetAttribute(385, 1, &v);
            EXPECT_EQ(v, want[i]) << i;
        }
    }
}
// Checks two ways in which a slide can give an embedded object's picture: a picture element inside
// the object, and a shape in a VML drawing that the object names by its id. Both must end as one
// object of the same type in the same frame.
TEST_F(Pptx, ForeignObjectsShowTheirPicture)
{
    const PicturePool pool;
    if (!pool.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // A class of no server here: its storage is not opened, its picture is shown in its frame.
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"o\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"1270000\" cy=\"635000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
        "<p:oleObj name=\"Thing\" progId=\"Foreign.Thing.1\" r:id=\"rId99\"><p:embed/><p:pic><p:nvPicPr>"
        "<p:cNvPr id=\"5\" name=\"\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/>"
        "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr/></p:pic></p:oleObj></a:graphicData></a:graphic>"
        "</p:graphicFrame>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame});
    // The relationship ids in the markup depend on the order of the extras: a slide's first extra
    // is reached as rId2 and the next as rId3. The object's own rId99 has no extra behind it, so
    // the picture is what the slide has to show.
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetShapeType(), 75);
    CPRectF box;
    ASSERT_TRUE(objects[0]->GetBoundingRect(box));
    // The rectangle holds edges and not a size: 254000 / 12700 = 20 and 127000 / 12700 = 10 give
    // the corner, and adding 100 by 50 points gives 120 and 60.
    EXPECT_EQ(box, (CPRectF{20, 10, 120, 60}));
    // PowerPoint's own form: the object's picture is that of its shape in the slide's VML
    // drawing (the picture element stands only in the AlternateContent's fallback).
    pptxtest::DeckSpec vml;
    // There is no picture element here. The object's spid _x0000_s1026 has to be matched with the
    // id of the v:shape in the drawing below, and the picture then comes from that shape's image
    // data.
    vml.slides.push_back({"<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"o\"/><p:cNvGraphicFramePr/><p:nvPr/>"
                          "</p:nvGraphicFramePr><p:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
                          "</p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
                          "<p:oleObj spid=\"_x0000_s1026\" name=\"Thing\" progId=\"Foreign.Thing.1\" r:id=\"rId99\"><p:embed/>"
                          "</p:oleObj></a:graphicData></a:graphic></p:graphicFrame>"});
    vml.extras.push_back({u"/ppt/drawings/vmlDrawing1.vml", u"application/vnd.openxmlformats-officedocument.vmlDrawing",
                          u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing",
                          "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
                          "<v:shape id=\"_x0000_s1026\" style=\"position:absolute;width:100pt;height:50pt\">"
                          "<v:imagedata o:relid=\"rId1\" o:title=\"\"/></v:shape></xml>",
                          0});
    // The last field makes this picture an extra of the VML drawing and not of the slide. Its
    // relationship id therefore counts within the drawing, where the image data names it rId1.
    vml.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                          u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0,
                          u"/ppt/drawings/vmlDrawing1.vml"});
    Doc fromVml = Load(vml);
    const auto shown = fromVml->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->GetShapeType(), 75);
    ASSERT_TRUE(shown[0]->GetBoundingRect(box));
    EXPECT_EQ(box, (CPRectF{20, 10, 120, 60}));
}
// A slide's picture reaches the picture pool through a file made exclusively in a fresh private
// folder under TMPDIR, which goes with it: links planted under the names the pictures were once
// written to (qvshow-picture-<pid>-<n>.png) are not followed, and nothing is left behind.
TEST_F(Pptx, PicturesPassThroughAPrivateFolderAndFollowNoPlantedLink)
{
    const PicturePool pool;
    if (!pool.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // The target of the links lies beside the temporary folder and not in it, so it is not counted
    // when the folder is searched for leftovers.
    const std::filesystem::path tmp = dir / "tmp", victim = dir / "victim";
    std::filesystem::create_directories(tmp);
    // The stream is a temporary that closes at the end of the statement, so the word is in the
    // file before a link to it exists.
    std::ofstream(victim) << "keep";
    // The names use this process's own id and the numbers 1 to 500, so a writer that went back to
    // such names would meet a link whichever of these numbers its counter had reached.
    for (int n = 1; n <= 500; ++n)
        std::filesystem::create_symlink(victim, tmp / ("qvshow-picture-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(n) + ".png"));
    // The old value is copied before TMPDIR is changed, because setenv may invalidate the text
    // getenv pointed to. Afterwards the pointer serves just to tell whether the variable was set
    // at all.
    const char* before = ::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const std::string pic = "<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
                            "<p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
                            "<p:spPr><a:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
                            "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pic});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
    // The load has to happen while TMPDIR points at the prepared folder. The variable is put back
    // before the checks, and one that was not set is removed again instead of being left empty.
    Doc doc = Load(deck);
    if (before)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    // The picture must really have arrived. Without this check a load that gave up on the picture
    // would leave the folder clean and pass the two checks that follow.
    EXPECT_EQ(doc->Slides()->GetFirst()->ObjectsInZOrder().size(), 1u);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    // Counts the entries that are not symbolic links, whether files or folders. is_symlink looks
    // at the entry itself and not at what it points to, so the 500 planted links add nothing.
    size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tmp))
        left += entry.is_symlink() ? 0 : 1;
    EXPECT_EQ(left, 0u);
}
// A picture background (a slide's own) and a layout's own colour show, and both come back from
// the package we write; the picture showed white, and a layout's own background was not written.
TEST_F(Pptx, PictureAndLayoutBackgroundsBothWays)
{
    // Tests that load pictures ask for the pool and tests that render ask for the graphics
    // classes. This one does both, so it is skipped unless both are ready.
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    pptxtest::DeckSpec deck;
    deck.layoutBackground = "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
    deck.slides.push_back({});
    deck.slides.back().background = "<p:bg><p:bgPr><a:blipFill rotWithShape=\"0\"><a:blip r:embed=\"rId2\"/><a:stretch>"
                                    "<a:fillRect/></a:stretch></a:blipFill><a:effectLst/></p:bgPr></p:bg>";
    // The second slide has no background, so what it shows must come from the layout's green; the
    // first has a picture of its own, which must win over that green.
    deck.slides.push_back({});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
    // Used for the document as read and again after a save. An ASSERT inside the lambda leaves the
    // lambda and not the whole test, so the later steps still run after a failure here.
    auto check = [&](CPDoc* doc, const char* when) {
        ASSERT_EQ(doc->Slides()->GetCount(), 2) << when;
        CPSaveToImageManager manager(240, 180);
        ASSERT_TRUE(manager.IsReady());
        const DWORD want[2] = {0xFF0000, 0x00FF00};
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetAt(i).get())) << when;
            // The rows lie near the top, in the middle and near the bottom of the 180 row image,
            // so a picture drawn at its own small size in one corner would not pass as a stretched
            // background.
            for (LONG y : {10, 90, 170})
                EXPECT_EQ(manager.PixelAt(120, y) & 0xFFFFFFu, want[i]) << when << ", slide " << i + 1 << ", row " << y;
        }
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "written and read again");
    // The schema check is optional: it runs where both tools are installed and pml.xsd is in the
    // source tree, and is passed over without a message elsewhere.
    if (Have("/usr/bin/unzip") && Have("/usr/bin/xmllint")) {
        const std::string root = std::string(qv_source_root) + "/data/ooxml/";
        if (std::filesystem::exists(root + "pml.xsd")) {
            const std::filesystem::path x = dir / "x";
            Shell("/usr/bin/unzip -o -q '" + Narrow(out) + "' -d '" + x.string() + "'");
            for (const char* part : {"ppt/slides/slide1.xml", "ppt/slideLayouts/slideLayout2.xml"}) {
                // On success xmllint prints that the file "validates"; on failure it says "fails
                // to validate", which does not contain the searched word. The tool's output is
                // added to the message so that the offending element can be read there.
                const std::string v = Shell("/usr/bin/xmllint --noout --schema '" + root + "pml.xsd' '" + (x / part).string() + "'");
                EXPECT_NE(v.find("validates"), std::string::npos) << part << ": " << v;
            }
        }
    }
    // The conversion by LibreOffice is an extra as well. Where it is not installed the test ends
    // here, with the checks above already made.
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/unzip"))
        return;
    // LibreOffice takes the picture and the layout's colour as page fills.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    // The profile folder lies in the test's own directory, so the conversion neither touches the
    // user's settings nor meets a running instance that uses them. The time limit of 180 seconds
    // keeps a hanging conversion from blocking the test run.
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to odp --outdir '" +
          dir.string() + "' '" + Narrow(out) + "'");
    const std::string odp = (dir / "out.odp").string();
    // Page fills and automatic styles may be in either of the two parts, so both are printed into
    // one string and searched together.
    const std::string xml = Shell("/usr/bin/unzip -p '" + odp + "' content.xml styles.xml");
    EXPECT_NE(xml.find("draw:fill=\"bitmap\""), std::string::npos);
    EXPECT_NE(xml.find("draw:fill-color=\"#00ff00\""), std::string::npos);
}
// A shape filled with a picture shows the picture and is written back with it (it showed its
// default fill colour).
TEST_F(Pptx, PictureFilledShapesBothWays)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // The box covers 100 to 400 points across and 100 to 300 down. The stretch element is empty,
    // with no fillRect inside, and must still be taken as filling the whole box.
    const std::string shape =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"p\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"1270000\" "
        "y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
        "<a:blipFill rotWithShape=\"0\"><a:blip r:embed=\"rId2\"/><a:stretch/></a:blipFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shape});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
    auto check = [&](CPDoc* doc, const char* when) {
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get())) << when;
        // The first point is inside the box and must be the picture's red. The second is outside
        // it and must be the white page, which shows that the picture stays within its shape.
        EXPECT_EQ(manager.PixelAt(250, 200) & 0xFFFFFFu, 0xFF0000u) << when;
        EXPECT_EQ(manager.PixelAt(50, 50) & 0xFFFFFFu, 0xFFFFFFu) << when;
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    std::string xml;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str() == u"/ppt/slides/slide1.xml") {
            const auto bytes = part->stream()->content();
            xml.assign(bytes.begin(), bytes.end());
        }
    // The search stops before the relationship id because the writer chooses its own ids. That the
    // id leads to the right picture is shown by loading the saved file and rendering it again.
    EXPECT_NE(xml.find("<a:blipFill><a:blip r:embed=\""), std::string::npos) << xml;
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "written and read again");
}
// A freeform is saved with its paths' size, the box its points are given in. Without one,
// LibreOffice took the path's space as empty and tiled a picture fill without end: a deck with
// such a shape never opened there.
TEST_F(Pptx, SavedFreeformsStateTheSizeOfTheirPaths)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // The path is given in a space of 300 by 200 units while the shape is 3810000 by 2540000,
    // which is 12700 to a unit. The fill is tiled and half transparent, so the deck has the
    // combination of freeform and tiled picture that the conversion further down depends on.
    const std::string shape =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"f\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"1270000\" "
        "y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm><a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/>"
        "<a:rect l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><a:pathLst><a:path w=\"300\" h=\"200\"><a:moveTo><a:pt x=\"0\" y=\"0\"/>"
        "</a:moveTo><a:lnTo><a:pt x=\"0\" y=\"200\"/></a:lnTo><a:lnTo><a:pt x=\"300\" y=\"200\"/></a:lnTo><a:lnTo>"
        "<a:pt x=\"300\" y=\"80\"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom><a:blipFill><a:blip r:embed=\"rId2\">"
        "<a:alphaModFix amt=\"50000\"/></a:blip><a:tile tx=\"0\" ty=\"0\" sx=\"50000\" sy=\"50000\" flip=\"none\" algn=\"t\"/>"
        "</a:blipFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shape});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
    Doc doc = Load(deck);
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    std::string xml;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str() == u"/ppt/slides/slide1.xml") {
            const auto bytes = part->stream()->content();
            xml.assign(bytes.begin(), bytes.end());
        }
    // Lets go of the package before the same file is handed to LibreOffice; the slide's text has
    // already been copied out of it.
    pkg.reset();
    ASSERT_NE(xml.find("<a:custGeom>"), std::string::npos) << xml;
    size_t paths = 0;
    // The blank after "<a:path" keeps "<a:pathLst>" from being taken for a path. Each opening tag
    // is cut out up to its ">" and must state the shape's extent, 3810000 by 2540000, not the 300
    // by 200 it was read with.
    for (size_t at = xml.find("<a:path "); at != std::string::npos; at = xml.find("<a:path ", at + 1), ++paths) {
        const std::string head = xml.substr(at, xml.find('>', at) - at);
        EXPECT_NE(head.find(" w=\"3810000\""), std::string::npos) << head;
        EXPECT_NE(head.find(" h=\"2540000\""), std::string::npos) << head;
    }
    // If no path were found, the loop would have checked nothing and passed, so at least one is
    // required.
    EXPECT_GT(paths, 0u) << xml;
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/unzip"))
        return;
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to odp --outdir '" +
          dir.string() + "' '" + Narrow(out) + "'");
    const std::string odp = (dir / "out.odp").string();
    // This is the decisive check of the conversion: if LibreOffice runs into the time limit while
    // opening the deck, there is no output file and the test stops here.
    ASSERT_TRUE(std::filesystem::exists(odp)) << "LibreOffice did not convert the saved deck";
    const std::string content = Shell("/usr/bin/unzip -p '" + odp + "' content.xml styles.xml");
    EXPECT_NE(content.find("draw:fill=\"bitmap\""), std::string::npos);
}
// A tiled picture keeps its tiles' scale, offset, flip and alignment through a save and a second
// one, in a shape and in a slide's background; a tile giving none of them is written bare (a save
// wrote every tile bare, and 50 % tiles came back at full size).
TEST_F(Pptx, TiledPicturesKeepTheirTilingBothWays)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // The first row sets every attribute, with offsets of 1 and -2 points and unequal scales, so
    // swapped x and y values show. The second leaves out the offsets and the flip, which must not
    // come back filled in with defaults. The third gives nothing and must stay bare.
    const struct {
        const char* tile;     // as the file gives it
        const char* expected; // as the save writes it
    } cases[] = {
        {"<a:tile tx=\"12700\" ty=\"-25400\" sx=\"50000\" sy=\"25000\" flip=\"xy\" algn=\"ctr\"/>",
         "<a:tile tx=\"12700\" ty=\"-25400\" sx=\"50000\" sy=\"25000\" flip=\"xy\" algn=\"ctr\"/>"},
        {"<a:tile sx=\"200000\" sy=\"200000\" algn=\"br\"/>", "<a:tile sx=\"200000\" sy=\"200000\" algn=\"br\"/>"},
        {"<a:tile/>", "<a:tile/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        // The same fill goes into the shape and into the background, and both refer to the slide's
        // single picture as rId2. That is why exactly two tiles are expected in the saved slide.
        const std::string fill = std::string("<a:blipFill><a:blip r:embed=\"rId2\"/>") + c.tile + "</a:blipFill>";
        pptxtest::DeckSpec deck;
        deck.slides.push_back({"<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"p\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
                               "<a:xfrm><a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm>"
                               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + fill + "</p:spPr></p:sp>"});
        deck.slides.back().background = "<p:bg><p:bgPr>" + fill + "<a:effectLst/></p:bgPr></p:bg>";
        deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                               u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
        Doc doc = Load(deck);
        // The second save starts from the file the first one wrote. A value that changes a little
        // on its way in or out may survive one trip and be caught by the next. The file names
        // differ, so no save writes over the file the document was loaded from.
        for (int trip = 1; trip <= 2; ++trip) {
            const std::u16string out = Path("out" + std::to_string(trip) + ".pptx");
            ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
            const std::string xml = SlideXml(out);
            size_t tiles = 0;
            // Cuts out the whole element including its ">" and compares it in full, so an added
            // attribute fails just as a lost one does.
            for (size_t at = xml.find("<a:tile"); at != std::string::npos; at = xml.find("<a:tile", at + 1), ++tiles)
                EXPECT_EQ(xml.substr(at, xml.find('>', at) + 1 - at), c.expected) << "save " << trip;
            EXPECT_EQ(tiles, 2u) << "save " << trip << ": " << xml;
            // The old document is replaced by an empty one before loading, so nothing from the
            // previous trip can stand in for a value that the file lacks.
            doc.reset(new CPDoc);
            ASSERT_TRUE(msoxie::load_presentation(doc.get(), out).ok);
        }
    }
}
// A picture fill's fixed alpha change (alphaModFix) lets the page show through it, in a shape
// and in a background, and is written back; both showed opaque.
TEST_F(Pptx, PictureFillsShowTheirTransparencyBothWays)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    const std::string blip = "<a:blip r:embed=\"rId2\"><a:alphaModFix amt=\"50000\"/></a:blip>";
    pptxtest::DeckSpec deck;
    // The first slide carries the picture in a shape, the second in its background. The point
    // sampled below, 250 by 200, lies inside the shape's box and inside the page, so one check
    // serves both slides.
    deck.slides.push_back({"<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"p\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
                           "<a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm><a:prstGeom "
                           "prst=\"rect\"><a:avLst/></a:prstGeom><a:blipFill>" + blip +
                           "<a:stretch/></a:blipFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>"});
    deck.slides.push_back({});
    deck.slides.back().background = "<p:bg><p:bgPr><a:blipFill>" + blip + "<a:stretch><a:fillRect/></a:stretch></a:blipFill>"
                                    "<a:effectLst/></p:bgPr></p:bg>";
    // The last field is the index of the slide the picture belongs to. Each slide gets a part of
    // its own, image1.png and image2.png, and since it is the first extra of its slide, both can
    // use the same markup with rId2.
    for (size_t slide : {0, 1})
        deck.extras.push_back({u"/ppt/media/image" + std::u16string(1, char16_t(u'1' + slide)) + u".png", u"image/png",
                               u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, slide});
    auto check = [&](CPDoc* doc, const char* when) {
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetAt(i).get())) << when;
            // Half the red picture over the white page.
            const DWORD pixel = manager.PixelAt(250, 200) & 0xFFFFFFu;
            // With half of FF0000 over half of FFFFFF the red channel stays at FF, while green and
            // blue become 255 / 2, about 0x80. The small tolerance covers rounding; an opaque
            // picture would give 0 in those channels and a bare page FF.
            EXPECT_EQ(pixel >> 16, 0xFFu) << when << ", slide " << i + 1 << std::hex << " " << pixel;
            EXPECT_NEAR(int((pixel >> 8) & 0xFF), 0x80, 3) << when << ", slide " << i + 1 << std::hex << " " << pixel;
            EXPECT_NEAR(int(pixel & 0xFF), 0x80, 3) << when << ", slide " << i + 1 << std::hex << " " << pixel;
        }
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "written and read again");
}
// A gradient's stops between its ends, and ends short of the gradient's, show where the file puts
// them: red, green and blue from left to right is green in the middle (it showed red to blue),
// and two stops both at the middle split the box into red and blue halves (it showed a blend).
TEST_F(Pptx, GradientsShowEveryStopWhereItIs)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // Wraps a list of stops in a box without an outline, 100 to 400 points across, with the
    // gradient running from left to right. A position along the gradient is therefore (x - 100) /
    // 300.
    auto box = [](const std::string& stops) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"g\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
               "<a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm><a:prstGeom "
               "prst=\"rect\"><a:avLst/></a:prstGeom><a:gradFill><a:gsLst>" + stops +
               "</a:gsLst><a:lin ang=\"0\" scaled=\"0\"/></a:gradFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
    };
    auto gs = [](int pos, const char* rgb) {
        return "<a:gs pos=\"" + std::to_string(pos) + "\"><a:srgbClr val=\"" + rgb + "\"/></a:gs>";
    };
    // The sample at 250 is at 50 percent and 102 is at under 1 percent. In the split case 175 and
    // 325 are at 25 and 75 percent, before and after the two stops at the middle, where the
    // nearest stop's colour must hold unchanged.
    const struct {
        const char* what;
        std::string stops;
        int x;
        DWORD want;
    } cases[] = {
        {"the middle of three", gs(0, "FF0000") + gs(50000, "00FF00") + gs(100000, "0000FF"), 250, 0x00FF00},
        {"the first end", gs(0, "FF0000") + gs(50000, "00FF00") + gs(100000, "0000FF"), 102, 0xFF0000},
        {"left of a split", gs(50000, "FF0000") + gs(50000, "0000FF"), 175, 0xFF0000},
        {"right of a split", gs(50000, "FF0000") + gs(50000, "0000FF"), 325, 0x0000FF},
    };
    for (const auto& c : cases) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({box(c.stops)});
        Doc doc = Load(deck);
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get())) << c.what;
        const DWORD pixel = manager.PixelAt(c.x, 200) & 0xFFFFFFu;
        // A tolerance of 24 allows for small drawing differences but not for a blend: at 25
        // percent a plain run from red to blue would have about 64 in its blue channel, where the
        // split wants 0.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((pixel >> shift) & 0xFF), int((c.want >> shift) & 0xFF), 24)
                << c.what << std::hex << " " << pixel;
    }
}
// A picture's own fixed alpha change (alphaModFix of a p:pic) lets the page show through it, and
// is written back; it showed opaque. A second picture without one stays opaque.
TEST_F(Pptx, PicturesShowTheirTransparencyBothWays)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // The x position is given in points and multiplied by 12700 for the file. An empty alpha text
    // leaves a blip element with nothing inside it, which means an opaque picture.
    auto pic = [](int id, const char* rel, const char* alpha, int x) {
        return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
               "<p:blipFill><a:blip r:embed=\"" + rel + "\">" + alpha + "</a:blip><a:stretch><a:fillRect/></a:stretch>"
               "</p:blipFill><p:spPr><a:xfrm><a:off x=\"" + std::to_string(x * 12700) + "\" y=\"1270000\"/><a:ext "
               "cx=\"2540000\" cy=\"2540000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    };
    pptxtest::DeckSpec deck;
    // The pictures cover 100 to 300 and 400 to 600 points across, both from 100 to 300 down, so
    // the samples at 200 and 500 are their centres and the two do not overlap.
    deck.slides.push_back({pic(2, "rId2", "<a:alphaModFix amt=\"50000\"/>", 100) + pic(3, "rId3", "", 400)});
    // Both parts hold the same bytes. The opaque second picture thus also shows that the
    // transparency belongs to one use of a picture and does not spread to another with equal
    // content.
    for (const char16_t* name : {u"/ppt/media/image1.png", u"/ppt/media/image2.png"})
        deck.extras.push_back(
            {name, u"image/png", u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
    auto check = [&](CPDoc* doc, const char* when) {
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get())) << when;
        // Half the red picture over the white page, then the whole one.
        const DWORD half = manager.PixelAt(200, 200) & 0xFFFFFFu, whole = manager.PixelAt(500, 200) & 0xFFFFFFu;
        EXPECT_EQ(half >> 16, 0xFFu) << when << std::hex << " " << half;
        EXPECT_NEAR(int((half >> 8) & 0xFF), 0x80, 3) << when << std::hex << " " << half;
        EXPECT_NEAR(int(half & 0xFF), 0x80, 3) << when << std::hex << " " << half;
        // The second picture is compared exactly, without a tolerance: a trace of transparency
        // taken over from the first would mix in some white and be seen.
        EXPECT_EQ(whole, 0xFF0000u) << when << std::hex << " " << whole;
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "written and read again");
}
// A picture's crop (srcRect) shows the part it leaves over the picture's frame, and is written
// back; the picture used to show whole. Its outline shows as its shape properties give it.
TEST_F(Pptx, CroppedPicturesShowThePartTheyKeepBothWays)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // The crop removes the top 50 percent of a picture of 16 rows, so the eight red rows go and
    // the eight green ones are stretched over the 200 points of the frame. The outline is 50800 /
    // 12700 = 4 points wide, enough for the pixel on the frame's left edge to be blue.
    const std::string pic =
        "<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/>"
        "<a:srcRect t=\"50000\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"1270000\" "
        "y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
        "<a:ln w=\"50800\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></p:spPr></p:pic>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pic});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kRedOverGreenPng, 0});
    auto check = [&](CPDoc* doc, const char* when) {
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get())) << when;
        // The frame is 100 to 400 points across, 100 to 300 down: its top quarter shows the
        // green bottom row, not the red top one; its outline is blue.
        EXPECT_EQ(manager.PixelAt(250, 125) & 0xFFFFFFu, 0x00FF00u) << when;
        // Near the bottom the picture is green with or without the crop. This point shows that the
        // kept half fills the frame down to its lower end and is not left at its original height.
        EXPECT_EQ(manager.PixelAt(250, 275) & 0xFFFFFFu, 0x00FF00u) << when;
        EXPECT_EQ(manager.PixelAt(100, 200) & 0xFFFFFFu, 0x0000FFu) << when;
        EXPECT_EQ(manager.PixelAt(50, 50) & 0xFFFFFFu, 0xFFFFFFu) << when;
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    std::string xml;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str() == u"/ppt/slides/slide1.xml") {
            const auto bytes = part->stream()->content();
            xml.assign(bytes.begin(), bytes.end());
        }
    // The saved slide must state the crop itself. A save that cut the picture's bytes to the kept
    // half would look the same when drawn but would lose the hidden part.
    EXPECT_NE(xml.find("<a:srcRect t=\"50000\"/>"), std::string::npos) << xml;
}
// A picture placeholder without a place of its own sits where its layout's placeholder is; it
// used to be dropped.
TEST_F(Pptx, PicturePlaceholdersSitWhereTheirLayoutSays)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    pptxtest::DeckSpec deck;
    // The layout's placeholder has the type pic and the index 10, and the slide's picture repeats
    // both with empty shape properties. That pair is the link by which the picture finds its box.
    deck.layoutTree = pptxtest::Shape(4, "<p:ph type=\"pic\" idx=\"10\"/>", 1270000, 1270000, 3810000, 2540000,
                                      "<a:p><a:endParaRPr/></a:p>");
    deck.slides.push_back({"<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"p\"/><p:cNvPicPr/><p:nvPr><p:ph type=\"pic\" "
                           "idx=\"10\"/></p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/>"
                           "</a:stretch></p:blipFill><p:spPr/></p:pic>"});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kRedOverGreenPng, 0});
    Doc doc = Load(deck);
    CPSaveToImageManager manager(720, 540);
    ASSERT_TRUE(manager.IsReady());
    ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
    // The layout's box is 100 to 400 points across, 100 to 300 down.
    EXPECT_EQ(manager.PixelAt(250, 125) & 0xFFFFFFu, 0xFF0000u);
    // Red near the top and green near the bottom show that the whole picture is spread over the
    // layout's box the right way up: 275 is 87.5 percent down the frame, row 14 of 16, which is
    // green.
    EXPECT_EQ(manager.PixelAt(250, 275) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(manager.PixelAt(50, 50) & 0xFFFFFFu, 0xFFFFFFu);
}

} // namespace
// A picture whose relationship is missing or whose bytes do not decode was left out with no word
// (the print ended with status 0). The slide opens without it, and the open names it and why.
TEST_F(Pptx, APictureThatCannotBeHadIsNamed)
{
    const PicturePool pool;
    if (!pool.ready())
        GTEST_SKIP() << "the graphics component is not built";
    auto pic = [](const std::string& id) {
        return "<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
               "<p:blipFill><a:blip r:embed=\"" + id + "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
               "<p:spPr><a:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
               "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    };
    // The first row is the control: the same markup with a good picture gives one object and no
    // message. In the other rows the object is gone, and the exact sentence is compared, since
    // that is what a user gets to read. It names the picture's part when the bytes are bad, but
    // the slide's part when there is no relationship to lead further.
    const struct {
        const char* what;
        std::string id;
        std::string bytes; // of /ppt/media/image1.png
        size_t objects;
        std::string said; // empty: nothing
    } cases[] = {
        {"whole", "rId2", kPng, 1, ""},
        {"bytes that do not decode", "rId2", "garbage, no picture", 0,
         "A picture on slide 1 (/ppt/media/image1.png): its bytes do not decode as a picture"},
        {"no relationship", "rId77", kPng, 0, "A picture on slide 1 (/ppt/slides/slide1.xml): its relationship rId77 is missing"},
    };
    for (const auto& c : cases) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({pic(c.id)});
        // The picture part is present in all three cases. In the last one its bytes are good, but
        // the slide asks for rId77, so the failure comes from the link alone.
        deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                               u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", c.bytes, 0});
        msoxie::Result r;
        Doc doc = Load(deck, &r);
        // A picture that cannot be shown does not make the load fail: ok stays true, and the loss
        // is reported through partsLeftOut.
        ASSERT_TRUE(r.ok) << c.what << ": " << r.reason;
        EXPECT_EQ(doc->Slides()->GetFirst()->ObjectsInZOrder().size(), c.objects) << c.what;
        if (c.said.empty()) {
            // Reading element 0 in the message is no problem on an empty list, because the text
            // after the check is evaluated only when the check fails, and then there is an
            // element.
            EXPECT_TRUE(r.partsLeftOut.empty()) << c.what << ": " << r.partsLeftOut[0];
        } else {
            ASSERT_EQ(r.partsLeftOut.size(), 1u) << c.what;
            EXPECT_EQ(r.partsLeftOut[0], c.said) << c.what;
        }
    }
}

// A Windows metafile picture goes back as the placeable metafile it was read as, byte for byte,
// and an enhanced one as itself: a save wrote them as bitmaps, whose lines blurred and whose
// words were no longer text.
TEST_F(Pptx, MetafilePicturesGoBackAsMetafiles)
{
    const PicturePool pool;
    if (!pool.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // Writes 16-bit words with the low byte first, the byte order of a metafile. Values have to
    // fit in 16 bits; a 32-bit field is passed as two words, low one first, as in the lengths 5, 0
    // of the records below.
    auto le = [](std::initializer_list<unsigned> words) {
        std::string out;
        for (unsigned w : words) {
            out.push_back(char(w & 0xFF));
            out.push_back(char(w >> 8));
        }
        return out;
    };
    // A line across a 2 by 1 inch box: the header, the window, a move, a line and the end.
    const std::string records = le({1, 9, 0x300, 19, 0, 0, 5, 0, 0}) + le({5, 0, 0x20C, 1440, 2880}) +
                                le({5, 0, 0x214, 0, 0}) + le({5, 0, 0x213, 1440, 2880}) + le({3, 0, 0});
    // The first ten words of the placeable header. The box is 2880 by 1440 units at 1440 units to
    // the inch, so 2 by 1 inches, the same size as the picture's frame on the slide (1828800 by
    // 914400, at 914400 to the inch).
    std::string placeable = le({0xCDD7, 0x9AC6, 0, 0, 0, 2880, 1440, 1440, 0, 0});
    // The header ends with a checksum, the exclusive or of its first ten words. Here 0xCDD7 ^
    // 0x9AC6 is 0x5711, the two 1440s cancel out, and with 2880 (0x0B40) the result is 0x5C51. The
    // cast to BYTE is needed because a plain char such as 0xCD may be negative and would spill
    // ones into the upper bits.
    unsigned sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= unsigned(BYTE(placeable[i])) | unsigned(BYTE(placeable[i + 1])) << 8;
    placeable += le({sum}) + records;
    const std::string pic = "<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
                            "<p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
                            "<p:spPr><a:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"1828800\" cy=\"914400\"/>"
                            "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pic});
    deck.extras.push_back({u"/ppt/media/image1.wmf", u"image/x-wmf",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", placeable, 0});
    Doc doc = Load(deck);
    ASSERT_EQ(doc->Slides()->GetFirst()->ObjectsInZOrder().size(), 1u);
    const std::u16string out = Path("metafile.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    std::vector<std::u16string> media;
    std::string bytes;
    // Gathers the media parts by name and content type. The byte string is overwritten by each
    // one, so it can be trusted to belong to the metafile only once the count below has been
    // asserted to be one; a bitmap saved next to the metafile would raise that count.
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str().starts_with(u"/ppt/media/")) {
            media.push_back(part->name().str() + u" " + part->content_type().str());
            const auto content = part->stream()->content();
            bytes.assign(content.begin(), content.end());
        }
    ASSERT_EQ(media.size(), 1u);
    EXPECT_EQ(media[0], u"/ppt/media/image1.wmf image/x-wmf");
    // The comparison covers the placeable header with its checksum as well as the records, so a
    // save that kept the drawing but rebuilt the header differently would fail.
    EXPECT_EQ(bytes, placeable);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    // The written metafile must also be accepted by the loader again, and not just match the bytes
    // that went in.
    EXPECT_EQ(back->Slides()->GetFirst()->ObjectsInZOrder().size(), 1u);
}
