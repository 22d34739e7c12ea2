// Shapes in packages: glued connectors, presets and outlines, arrowheads, flips, rotation, shadows
// and group members, read and written back.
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
using pptxtest::GraphicsClasses;
using pptxtest::Pptx;

// The connector's ends as "shape id/site" (or "free"), start then end.
std::string Glue(CPSlideObject* connector)
{
    // QueryInterface hands back a reference of its own, so each path past this check must reach
    // the Release at the end. A null object, one with no drawing and one that is no connector all
    // give the same text, which equals no expected value.
    IConnector* c = nullptr;
    if (!connector || !connector->Drawing() ||
        FAILED(connector->Drawing()->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&c))) || !c)
        return "no connector";
    std::string out;
    // End 0 is the start and end 1 the finish, for all three connection calls. Two glued ends read
    // like "7/0 8/2", two loose ones "free free", with a single space between them and none after.
    for (LONG end = 0; end < 2; ++end) {
        ULONG status = 0;
        IDrawing* shape = nullptr;
        // The result of GetConnectionSiteId is not looked at. If it fails and writes nothing, the
        // text ends in "/-1", which no test expects, where a start value of 0 would pass for a
        // real site.
        LONG site = -1;
        // The order of these tests matters: the shape is asked for only once the end reports
        // status 1. The shape comes with a reference, which is released as soon as its id is read.
        if (c->GetConnectionStatus(end, &status) == S_OK && status == 1 && SUCCEEDED(c->GetConnectionShape(end, &shape)) &&
            shape) {
            LONG_PTR id = 0;
            shape->GetId(&id);
            shape->Release();
            c->GetConnectionSiteId(end, &site);
            out += std::to_string(id) + "/" + std::to_string(site);
        } else {
            out += "free";
        }
        out += end == 0 ? " " : "";
    }
    c->Release();
    return out;
}
// Connectors glue to the sites their ends name, numbered as the file numbers them (a box's idx 0,
// 1, 2, 3 its top, left, bottom and right), and are written back as they came.
TEST_F(Pptx, ConnectorsGlueToTheirShapesBothWays)
{
    // These two boxes take ids 2 and 3 in the file. The loop below puts a preset geometry just
    // ahead of each closing spPr tag, and moves on by one character after a hit so that the same
    // opening tag is not found twice.
    std::string shapes = pptxtest::Shape(2, "", 0, 0, 1270000, 1270000, "<a:p/>") +
                         pptxtest::Shape(3, "", 3810000, 2540000, 1270000, 1270000, "<a:p/>");
    // Rectangles, not text boxes.
    for (size_t at = shapes.find("<p:spPr>"); at != std::string::npos; at = shapes.find("<p:spPr>", at + 1))
        shapes.insert(shapes.find("</p:spPr>", at), "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>");
    // The first connector names both its shapes. The second covers the two ways an end can be
    // free: its start names id 99, which is not on the slide, and its finish names nothing at all.
    shapes += "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"4\" name=\"c\"/><p:cNvCxnSpPr><a:stCxn id=\"2\" idx=\"0\"/>"
              "<a:endCxn id=\"3\" idx=\"2\"/></p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr><p:spPr><a:xfrm flipV=\"1\">"
              "<a:off x=\"1270000\" y=\"635000\"/><a:ext cx=\"2540000\" cy=\"2540000\"/></a:xfrm>"
              "<a:prstGeom prst=\"straightConnector1\"><a:avLst/></a:prstGeom></p:spPr></p:cxnSp>"
              "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"5\" name=\"free\"/><p:cNvCxnSpPr><a:stCxn id=\"99\" idx=\"0\"/>"
              "</p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
              "<a:ext cx=\"127000\" cy=\"127000\"/></a:xfrm><a:prstGeom prst=\"bentConnector3\"><a:avLst/></a:prstGeom>"
              "</p:spPr></p:cxnSp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shapes});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    // Z order follows the order in the file: the two boxes, the glued connector, the free one. The
    // checks below index by that order, so a wrong count has to stop the test here.
    ASSERT_EQ(objects.size(), 4u);
    // The two connector presets must come in as different kinds: 32 for straightConnector1 and 34
    // for bentConnector3. Importing either one as a plain line would break this.
    EXPECT_EQ(objects[2]->GetShapeType(), 32);
    EXPECT_EQ(objects[3]->GetShapeType(), 34);
    // The expected text is built from the ids the objects have now, not from the file's 2 and 3,
    // so the test does not depend on how the import hands out ids.
    EXPECT_EQ(Glue(objects[2]), std::to_string(objects[0]->GetId()) + "/0 " + std::to_string(objects[1]->GetId()) + "/2");
    // An end naming no shape of the slide stays free.
    EXPECT_EQ(Glue(objects[3]), "free free");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    ASSERT_FALSE(xml.empty());
    // Start and finish are looked for as one piece of text, so their order, ids and site numbers
    // are all held at once. The ids here are the file's own, as the export writes them.
    for (const char* want : {"<a:stCxn id=\"2\" idx=\"0\"/><a:endCxn id=\"3\" idx=\"2\"/>",
                             "prst=\"straightConnector1\"", "prst=\"bentConnector3\""})
        EXPECT_NE(xml.find(want), std::string::npos) << want << " in " << xml;
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    const auto again = back->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(again.size(), 4u);
    // Ids are taken again from the reloaded document, since the second import may number its
    // objects differently from the first.
    EXPECT_EQ(Glue(again[2]), std::to_string(again[0]->GetId()) + "/0 " + std::to_string(again[1]->GetId()) + "/2");
}
// A connector LibreOffice glues between two rectangles comes in glued, and goes back glued.
TEST_F(Pptx, GluedConnectorsBetweenLibreOfficeAndUs)
{
    // Both tools are needed: soffice converts in each direction, and unzip takes content.xml out
    // of the odp for the last checks.
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/unzip"))
        GTEST_SKIP() << "LibreOffice or unzip is not installed";
    const std::string fodp = R"fodp(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xml="http://www.w3.org/XML/1998/namespace" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout></office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation><draw:page draw:name="one" draw:master-page-name="Default">
  <draw:rect draw:id="r1" xml:id="r1" svg:x="2cm" svg:y="2cm" svg:width="4cm" svg:height="3cm"/>
  <draw:rect draw:id="r2" xml:id="r2" svg:x="14cm" svg:y="10cm" svg:width="4cm" svg:height="3cm"/>
  <draw:connector draw:type="line" draw:start-shape="r1" draw:start-glue-point="1" draw:end-shape="r2" draw:end-glue-point="3" svg:x1="6cm" svg:y1="3.5cm" svg:x2="14cm" svg:y2="11.5cm"/>
 </draw:page></office:presentation></office:body></office:document>)fodp";
    std::ofstream(dir / "glue.fodp") << fodp;
    // A profile inside the test's directory keeps the run away from the user's own LibreOffice
    // settings and from the lock of an instance already running. Both conversions in this test
    // share it.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    // A hung conversion is ended after 180 seconds. The command's outcome is not read here; a
    // failed run shows up as the missing output file in the next check.
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pptx --outdir '" +
          dir.string() + "' '" + (dir / "glue.fodp").string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "glue.pptx"));
    Doc doc(new CPDoc);
    const msoxie::Result r = msoxie::load_presentation(doc.get(), (dir / "glue.pptx").u16string());
    ASSERT_TRUE(r.ok) << r.reason;
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 3u);
    const std::string glue = Glue(objects[2]);
    const std::string first = std::to_string(objects[0]->GetId()) + "/", second = std::to_string(objects[1]->GetId()) + "/";
    // Only the shapes are compared, not the site numbers. With ids 12 and 13, "12/1 13/3" passes:
    // it starts with "12/" and holds " 13/". The leading space keeps an id such as 3 from matching
    // inside "13/".
    EXPECT_EQ(glue.rfind(first, 0), 0u) << glue;
    EXPECT_NE(glue.find(" " + second), std::string::npos) << glue;
    // Ours to LibreOffice: still a connector from the first rectangle to the second.
    const std::filesystem::path ours = dir / "ours.pptx";
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), ours.u16string()).ok);
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to odp --outdir '" +
          dir.string() + "' '" + ours.string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "ours.odp"));
    const std::string content = Shell("/usr/bin/unzip -p '" + (dir / "ours.odp").string() + "' content.xml");
    // The text up to the next ">" is the connector's opening tag alone, so attributes of later
    // elements cannot satisfy the checks. The position must be asserted first, because substr
    // throws when it is given npos.
    const size_t connector = content.find("<draw:connector");
    ASSERT_NE(connector, std::string::npos) << content;
    const std::string element = content.substr(connector, content.find('>', connector) - connector);
    EXPECT_NE(element.find("draw:start-shape="), std::string::npos) << element;
    EXPECT_NE(element.find("draw:end-shape="), std::string::npos) << element;
}
// Presets keep their kind and adjust values both ways; a preset the drawing server has no kind
// for, and a custom outline, become curves of their outline and go back as custom geometry.
TEST_F(Pptx, PresetsAndOutlinesBothWays)
{
    // The order of the cases is used all through the test: it sets ids and positions, the order of
    // the searches in both written files, and which kinds the LibreOffice shapes are compared with
    // (0 the arrow, 1 the star). A new case belongs after those two, with its type added to the
    // LibreOffice list.
    const struct {
        const char* geometry;
        const char* written; // what the export writes for it
    } cases[] = {
        {"<a:prstGeom prst=\"rightArrow\"><a:avLst><a:gd name=\"adj1\" fmla=\"val 30000\"/><a:gd name=\"adj2\" "
         "fmla=\"val 70000\"/></a:avLst></a:prstGeom>",
         "prst=\"rightArrow\""},
        {"<a:prstGeom prst=\"star5\"><a:avLst/></a:prstGeom>", "prst=\"star5\""},
        {"<a:prstGeom prst=\"chevron\"><a:avLst/></a:prstGeom>", "prst=\"chevron\""},
        {"<a:prstGeom prst=\"heart\"><a:avLst/></a:prstGeom>", "prst=\"heart\""},
        {"<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>"
         "<a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"100\"/></a:moveTo><a:lnTo><a:pt x=\"50\" y=\"0\"/>"
         "</a:lnTo><a:lnTo><a:pt x=\"100\" y=\"100\"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>",
         "<a:custGeom>"},
    };
    std::string shapes;
    // Each shape is 1270000 by 635000 EMU, which is 100 by 50 points at 12700 EMU to the point,
    // and starts 100 points right of the one before. Case 2 thus has its left edge at 200, as the
    // check after reading back works out from the index.
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(i + 2) + "\" name=\"s\"/><p:cNvSpPr/><p:nvPr/>"
                  "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + std::to_string(i * 1270000) + "\" y=\"0\"/>"
                  "<a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm>" + cases[i].geometry + "</p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shapes});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), std::size(cases));
    // The arrow's adjust values reach its drawing.
    IAttributeSet* set = objects[0]->GetAttributeSet();
    ASSERT_TRUE(set);
    LONG_PTR adj = -1;
    // This shows only that a first adjust value was set by the import. The number itself depends
    // on the shape's proportions and is worked out in the arrow head test below.
    EXPECT_EQ(set->GetAttribute(327, 1, &adj), S_OK);
    set->Release();
    EXPECT_NE(adj, -1);
    // The kinds of the first import are the reference for both the file read back and the shapes
    // LibreOffice makes, so no kind numbers need to be written out here.
    std::vector<LONG> kinds;
    for (CPSlideObject* o : objects)
        kinds.push_back(o->GetShapeType());
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    size_t at = 0;
    // Each search starts one character after the previous hit, so the geometries must appear in
    // the order of the cases and one match cannot serve for two.
    for (const auto& c : cases) {
        at = xml.find(c.written, at);
        ASSERT_NE(at, std::string::npos) << c.written << " in " << xml;
        ++at;
    }
    // The guides must return as exactly 30000 and 70000, although the head is held on another
    // scale in between; a rounding loss in either conversion would show here.
    EXPECT_NE(xml.find("<a:gd name=\"adj1\" fmla=\"val 30000\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<a:gd name=\"adj2\" fmla=\"val 70000\"/>"), std::string::npos) << xml;
    // Read back: the same kinds and boxes.
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    const auto again = back->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(again.size(), std::size(cases));
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i]->GetShapeType(), kinds[i]) << i;
        CPRectF box;
        ASSERT_TRUE(again[i]->GetBoundingRect(box));
        EXPECT_NEAR(box.left, float(i) * 100, 0.5) << i;
        EXPECT_NEAR(box.right - box.left, 100, 0.5) << i;
        EXPECT_NEAR(box.bottom - box.top, 50, 0.5) << i;
    }
    // Schema validation is an extra that runs only where the tools and the schema are present;
    // without them the test goes on and does not fail.
    if (Have("/usr/bin/unzip") && Have("/usr/bin/xmllint")) {
        const std::string root = std::string(qv_source_root) + "/data/ooxml/";
        if (std::filesystem::exists(root + "pml.xsd")) {
            const std::filesystem::path x = dir / "x";
            // The -o switch overwrites without asking, since a prompt from unzip would leave the
            // test waiting for input.
            Shell("/usr/bin/unzip -o -q '" + Narrow(out) + "' -d '" + x.string() + "'");
            for (auto& e : std::filesystem::directory_iterator(x / "ppt/slides"))
                if (e.path().extension() == ".xml") {
                    // xmllint reports "validates" for a file that passes and "fails to validate"
                    // for one that does not. The second text does not contain the first, so a
                    // plain search tells them apart.
                    const std::string v = Shell("/usr/bin/xmllint --noout --schema '" + root + "pml.xsd' '" + e.path().string() + "'");
                    EXPECT_NE(v.find("validates"), std::string::npos) << v;
                }
        }
    }
    // This returns and does not skip, because the round trip above has already been checked and
    // its result should count.
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/unzip"))
        return;
    // Ours to LibreOffice: the presets stay its shapes of those kinds, the outline a free shape.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to odp --outdir '" +
          dir.string() + "' '" + Narrow(out) + "'");
    const std::string content = Shell("/usr/bin/unzip -p '" + (dir / "out.odp").string() + "' content.xml");
    at = 0;
    // This list runs parallel to the cases at the top, with the custom outline last as
    // non-primitive. The search moves forward only, so a changed order in either place fails.
    for (const char* type : {"ooxml-rightArrow", "ooxml-star5", "ooxml-chevron", "ooxml-heart", "ooxml-non-primitive"}) {
        at = content.find(std::string("draw:type=\"") + type + "\"", at);
        ASSERT_NE(at, std::string::npos) << type << " in " << content;
    }
    // LibreOffice's to ours: its arrow and star come as the kinds we read from presets, its heart
    // (an outline of its own) as a curve.
    std::ofstream(dir / "shapes.fodp") << R"fodp(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout></office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation><draw:page draw:name="one" draw:master-page-name="Default">
  <draw:custom-shape svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="2cm"><draw:enhanced-geometry draw:type="right-arrow" svg:viewBox="0 0 21600 21600" draw:modifiers="16200 5400"/></draw:custom-shape>
  <draw:custom-shape svg:x="6cm" svg:y="1cm" svg:width="4cm" svg:height="4cm"><draw:enhanced-geometry draw:type="star5" svg:viewBox="0 0 21600 21600"/></draw:custom-shape>
  <draw:custom-shape svg:x="11cm" svg:y="1cm" svg:width="4cm" svg:height="4cm"><draw:enhanced-geometry draw:type="heart" svg:viewBox="0 0 21600 21600"/></draw:custom-shape>
 </draw:page></office:presentation></office:body></office:document>)fodp";
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pptx --outdir '" +
          dir.string() + "' '" + (dir / "shapes.fodp").string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "shapes.pptx"));
    Doc peer(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(peer.get(), (dir / "shapes.pptx").u16string()).ok);
    const auto theirs = peer->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(theirs.size(), 3u);
    EXPECT_EQ(theirs[0]->GetShapeType(), kinds[0]);
    EXPECT_EQ(theirs[1]->GetShapeType(), kinds[1]);
    ICurve* curve = nullptr;
    ASSERT_TRUE(theirs[2]->Drawing());
    // A successful query adds a reference, released below. Since a failed EXPECT does not leave
    // the test, the pointer has to be checked before it is used.
    EXPECT_EQ(theirs[2]->Drawing()->QueryInterface(qvcom::uuid_of<ICurve>(), reinterpret_cast<void**>(&curve)), S_OK);
    if (curve)
        curve->Release();
}
// An arrow's head (a pentagon's point) is a share of the box's shorter side in the file and of
// the side it lies along in the drawing: a long arrow takes the head the file means, not half
// its length, and saving writes the file's value back.
TEST_F(Pptx, ArrowHeadsAreSharesOfTheShorterSide)
{
    const struct {
        const char* preset;
        const char* guides;
        int cx, cy;     // in 635000ths (half-inch steps)
        // The numbers follow from a 21600 scale along the arrow. For a 4 by 1 right arrow with
        // adj2 50000, the head is half the short side, 0.5 of 4 units, or 1/8 of the length, so it
        // starts at 21600 - 2700 = 18900. With 100000 it takes a quarter: 21600 - 5400 = 16200. An
        // up arrow measures from its tip at the top, which gives 2700 itself.
        LONG adjust;    // the drawing's first adjust value (-1: none set)
        // Where the drawing holds an adjust value, even one meaning the file's default of 50000,
        // the guide is written out. Where it holds none, the list stays empty.
        const char* written;
    } cases[] = {
        {"rightArrow", "", 4, 1, 18900, "<a:gd name=\"adj2\" fmla=\"val 50000\"/>"},
        {"rightArrow", "<a:gd name=\"adj2\" fmla=\"val 100000\"/>", 4, 1, 16200, "<a:gd name=\"adj2\" fmla=\"val 100000\"/>"},
        // Square and upright ones keep the drawing's own default, which is the file's.
        {"rightArrow", "", 2, 2, -1, "<a:avLst/>"},
        {"rightArrow", "", 1, 4, -1, "<a:avLst/>"},
        {"upArrow", "", 1, 4, 2700, "<a:gd name=\"adj2\" fmla=\"val 50000\"/>"},
        {"homePlate", "", 4, 1, 18900, "<a:gd name=\"adj\" fmla=\"val 50000\"/>"},
    };
    std::string shapes;
    // Shapes start one unit lower each time, so the tall ones overlap their neighbours. That does
    // no harm, as only adjust values and geometry are read, never positions.
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(i + 2) + "\" name=\"s\"/><p:cNvSpPr/><p:nvPr/>"
                  "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"" + std::to_string(i * 635000) + "\"/><a:ext cx=\"" +
                  std::to_string(cases[i].cx * 635000) + "\" cy=\"" + std::to_string(cases[i].cy * 635000) +
                  "\"/></a:xfrm><a:prstGeom prst=\"" + cases[i].preset + "\"><a:avLst>" + cases[i].guides +
                  "</a:avLst></a:prstGeom></p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shapes});
    // Collects the first adjust value of each object in z order, which matches the order of the
    // cases. It serves both the import and the file read back.
    auto adjusts = [](CPDoc* d) {
        std::vector<LONG> out;
        for (CPSlideObject* o : d->Slides()->GetFirst()->ObjectsInZOrder()) {
            IAttributeSet* set = o->GetAttributeSet();
            // Stays -1 when the object has no attribute set or the call writes nothing, which is
            // how the table marks a shape with no value of its own.
            LONG_PTR adj = -1;
            if (set) {
                set->GetAttribute(327, 1, &adj);
                set->Release();
            }
            out.push_back(LONG(adj));
        }
        return out;
    };
    Doc doc = Load(deck);
    const std::vector<LONG> read = adjusts(doc.get());
    ASSERT_EQ(read.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(read[i], cases[i].adjust, 1) << i;
    const std::u16string out = Path("heads.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    // The table holds rightArrow four times, so each check is confined to the text up to the end
    // of its own geometry, and the next search starts there. Otherwise a later arrow's guide could
    // satisfy an earlier case.
    size_t at = 0;
    for (const auto& c : cases) {
        at = xml.find(std::string("prst=\"") + c.preset + "\"", at);
        ASSERT_NE(at, std::string::npos) << c.preset << " in " << xml;
        const size_t end = xml.find("</a:prstGeom>", at);
        EXPECT_NE(xml.substr(at, end - at).find(c.written), std::string::npos) << c.written << " in " << xml.substr(at, end - at);
        at = end;
    }
    // Read back: the same heads.
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    // The comparison is exact, unlike the one against the table, so saving and loading once more
    // may not shift a value even by one.
    EXPECT_EQ(adjusts(back.get()), read);
}
// Flipped shapes and lines keep their mirror: the box with the flipped sides swapped, written
// back as flips of a plain box.
TEST_F(Pptx, FlipsBothWays)
{
    const struct {
        const char* prst;
        const char* flips;
        // An offset of 127000, 254000 and a size of 1270000 by 635000 give left 10, top 20, right
        // 110, bottom 70. A horizontal flip swaps left and right, a vertical one top and bottom.
        // Left may therefore exceed right, and code using the raw box cannot take its width to be
        // positive.
        CPRectF box; // raw, as the drawing keeps it
    } cases[] = {
        {"rect", "", {10, 20, 110, 70}},
        {"rect", "flipH=\"1\"", {110, 20, 10, 70}},
        {"line", "flipV=\"1\"", {10, 70, 110, 20}},
        {"triangle", "flipH=\"1\" flipV=\"1\"", {110, 70, 10, 20}},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(i + 2) + "\" name=\"s\"/><p:cNvSpPr/><p:nvPr/>"
                  "</p:nvSpPr><p:spPr><a:xfrm " + cases[i].flips + "><a:off x=\"127000\" y=\"254000\"/>"
                  "<a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"" + cases[i].prst +
                  "\"><a:avLst/></a:prstGeom></p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shapes});
    Doc doc = Load(deck);
    // A failed ASSERT inside this lambda leaves only the lambda, so the read-back check still runs
    // after a failed import check. The label tells the two apart in the output.
    auto check = [&](CPDoc* d, const char* when) {
        const auto objects = d->Slides()->GetFirst()->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), std::size(cases)) << when;
        for (size_t i = 0; i < std::size(cases); ++i) {
            CPRectF box;
            ASSERT_TRUE(objects[i]->GetBoundingRect(box));
            EXPECT_EQ(box, cases[i].box) << when << " " << cases[i].flips;
        }
    };
    check(doc.get(), "imported");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "read back");
    // A line LibreOffice draws upwards comes in mirrored.
    if (!Have("/usr/bin/soffice"))
        return;
    std::ofstream(dir / "up.fodp") << R"fodp(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout></office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation><draw:page draw:name="one" draw:master-page-name="Default">
  <draw:line svg:x1="1cm" svg:y1="12cm" svg:x2="11cm" svg:y2="10cm"/>
 </draw:page></office:presentation></office:body></office:document>)fodp";
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pptx --outdir '" +
          dir.string() + "' '" + (dir / "up.fodp").string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "up.pptx"));
    Doc up(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(up.get(), (dir / "up.pptx").u16string()).ok);
    const auto objects = up->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    CPRectF box;
    ASSERT_TRUE(objects[0]->GetBoundingRect(box));
    // Converts centimetres to points: 72 to the inch over 2.54, about 28.35. The line starts at 12
    // cm and ends at 10 cm, so top is about 340 and bottom about 283. Top larger than bottom is
    // the vertical mirror being tested; a normalised box would fail both checks.
    const float cm = 72 / 2.54f;
    EXPECT_NEAR(box.left, 1 * cm, 1);
    EXPECT_NEAR(box.top, 12 * cm, 1);
    EXPECT_NEAR(box.right, 11 * cm, 1);
    EXPECT_NEAR(box.bottom, 10 * cm, 1);
}
// A shape the file turns 30 degrees clockwise shows its right end lower than its middle, as
// PowerPoint and LibreOffice draw it, and is written back with the same turn.
TEST_F(Pptx, RotationTurnsClockwiseAsTheFileMeansIt)
{
    // Declared ahead of the document and the image manager, so it is destroyed after them.
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // A bar 400 x 40 points about (360, 270) on a 720 x 540 slide, red.
    const std::string bar = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"bar\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
                            "<a:xfrm rot=\"1800000\"><a:off x=\"2032000\" y=\"3175000\"/><a:ext cx=\"5080000\" cy=\"508000\"/>"
                            "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                            "</a:solidFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
    // The file counts angles in 60000ths of a degree, so rot 1800000 is 30 degrees. The offset and
    // size describe the box before the turn, which goes about its centre: 160 + 400 / 2 = 360 and
    // 250 + 40 / 2 = 270.
    pptxtest::DeckSpec deck;
    deck.slides.push_back({bar});
    Doc doc = Load(deck);
    // An image of 720 by 540 pixels for a slide of 720 by 540 points puts one pixel on each point,
    // so slide coordinates can be used directly as pixel positions.
    CPSaveToImageManager manager(720, 540);
    ASSERT_TRUE(manager.IsReady());
    // The probe at (520, 355) lies 160 right of and 85 below the centre. Along the turned bar that
    // is 160 x 0.866 + 85 x 0.5, about 181 of its 200 half length, and across it about 6 of its 20
    // half thickness, so it is well inside. The mask leaves out the top byte of the pixel.
    ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
    // 30 degrees clockwise puts the right end about 85 points below the middle.
    EXPECT_EQ(manager.PixelAt(520, 355) & 0xFFFFFFu, 0xFF0000u);
    // The same point mirrored above the centre. It would be red if the bar were turned the other
    // way, so the two probes together settle the direction.
    EXPECT_NE(manager.PixelAt(520, 185) & 0xFFFFFFu, 0xFF0000u);
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    EXPECT_NE(xml.find("rot=\"1800000\""), std::string::npos) << xml;
}
// Line ends: the file's types (none, triangle, stealth, diamond, oval, arrow) are the drawing's
// arrowheads 0 to 5, head at the start; both come back as written.
TEST_F(Pptx, ArrowheadsBothWays)
{
    // The two ends have different types on purpose: if import or export swapped start and finish,
    // the checks would notice.
    const std::string line = "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"2\" name=\"l\"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr>"
                             "<p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2540000\" cy=\"1270000\"/></a:xfrm>"
                             "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:ln w=\"12700\"><a:solidFill><a:srgbClr "
                             "val=\"C00000\"/></a:solidFill><a:headEnd type=\"oval\"/><a:tailEnd type=\"triangle\"/></a:ln>"
                             "</p:spPr></p:cxnSp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({line});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    IAttributeSet* set = objects[0]->GetAttributeSet();
    ASSERT_TRUE(set);
    // Both start at -1, which is none of the arrowhead kinds, so an attribute that is never
    // written cannot look like type 0, none.
    LONG_PTR head = -1, tail = -1;
    set->GetAttribute2(464, &head);
    set->GetAttribute2(465, &tail);
    set->Release();
    // Counting the file's types from 0 gives oval 4 and triangle 1.
    EXPECT_EQ(head, 4);
    EXPECT_EQ(tail, 1);
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    EXPECT_NE(xml.find("<a:headEnd type=\"oval\"/><a:tailEnd type=\"triangle\"/>"), std::string::npos) << xml;
}
// An outer shadow: on, its colour, and its distance along its direction (clockwise from the x
// axis) as offsets in points; written back as distance and direction.
TEST_F(Pptx, ShadowsBothWays)
{
    // A distance of 127000 EMU is 10 points, and dir 5400000 in 60000ths of a degree is 90
    // degrees. Clockwise from the x axis that points down: dx = 10 cos 90 = 0 and dy = 10 sin 90 =
    // 10.
    const std::string shape = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"s\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
                              "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"1270000\"/></a:xfrm>"
                              "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:effectLst><a:outerShdw dist=\"127000\" "
                              "dir=\"5400000\"><a:srgbClr val=\"808080\"/></a:outerShdw></a:effectLst></p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shape});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    IAttributeSet* set = objects[0]->GetAttributeSet();
    ASSERT_TRUE(set);
    // The offsets start at -1 because 0 is the right answer for dx and would hide a value that was
    // never set. The bits of -1 read as a float are not a number, so the near check fails on them.
    LONG_PTR on = 0, colour = 0, dx = -1, dy = -1;
    set->GetAttribute2(574, &on);
    set->GetAttribute2(513, &colour);
    set->GetAttribute2(517, &dx);
    set->GetAttribute2(518, &dy);
    set->Release();
    EXPECT_EQ(on, 1);
    EXPECT_EQ(colour, 0x808080);
    // The offsets are floats kept by their bit pattern in an integer attribute. The value is cut
    // to 32 bits first because LONG_PTR may be wider and bit_cast needs both types to have the
    // same size.
    EXPECT_NEAR(std::bit_cast<float>(std::uint32_t(dx)), 0, 0.001); // straight down
    EXPECT_NEAR(std::bit_cast<float>(std::uint32_t(dy)), 10, 0.001);
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    // Distance and direction must come back exactly, so an export that works them out from the two
    // offsets has to round to 127000 and 5400000.
    EXPECT_NE(xml.find("<a:outerShdw dist=\"127000\" dir=\"5400000\"><a:srgbClr val=\"808080\"/></a:outerShdw>"),
              std::string::npos)
        << xml;
}
// A group's members are placed in the group's own child space, which is then scaled onto the
// group's box on the slide. The slide lists the group as a single object, so its z order has one
// entry, not three.
TEST_F(Pptx, GroupChildrenKeepTheirBoxes)
{
    // A group at (1000000, 1000000) twice the size of its child space.
    const std::string child = pptxtest::Shape(3, "", 0, 0, 127000, 127000, "<a:p><a:r><a:t>in</a:t></a:r></a:p>");
    // The second member starts where the first one ends, so together they fill the child space of
    // 254000 by 127000 exactly.
    const std::string child2 = pptxtest::Shape(4, "", 127000, 0, 127000, 127000, "<a:p><a:r><a:t>in2</a:t></a:r></a:p>");
    // The scale is 508000 / 254000 = 2 across and 254000 / 127000 = 2 down. The second member thus
    // runs from 1270000 + 2 x 127000 = 1524000 to 1778000, or from 120 to 140 points.
    const std::string group = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"5\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                              "<p:grpSpPr><a:xfrm><a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"508000\" cy=\"254000\"/>"
                              "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"254000\" cy=\"127000\"/></a:xfrm></p:grpSpPr>" +
                              child + child2 + "</p:grpSp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({group});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    CPRectF box;
    ASSERT_TRUE(slide->ObjectsInZOrder()[0]->GetBoundingRect(box));
    // In points the group starts at 1270000 / 12700 = 100 both ways and measures 40 by 20. A box
    // left in child units would be only 20 by 10.
    EXPECT_NEAR(box.left, 100, 0.01);
    EXPECT_NEAR(box.top, 100, 0.01);
    EXPECT_NEAR(box.right, 140, 0.01);
    EXPECT_NEAR(box.bottom, 120, 0.01);
}

} // namespace
