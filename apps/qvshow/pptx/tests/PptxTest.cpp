// The package route: slide size and transition tables, import of small packages built here,
// export checked against the schemas, LibreOffice and python-pptx, round trips and damaged input.
#include "apps/qvshow/doc/SaveToImage.h"
#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/ShowProperties.h"
#include "apps/qvshow/pptx/SlideSize.h"
#include "apps/qvshow/pptx/Transition.h"
#include "apps/qvshow/pptx/tests/PackageBuilder.h"
#include "apps/qvshow/pptx/tests/PptxTestSupport.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextDraw.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Utf.h"
#include "platform/gdi/Gdi.h"
#include "apps/qvshow/text/TextStyle.h"
#include "ooxml/oxscopes/Scopes.h"
#include "platform/richedit/public/RichEdit.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Scopes.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/pkgzip/tests/WrongChecksum.h"

#include "oxcomplex/pml_ct.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
#include <unistd.h>

namespace pml = msox::ooxml::pml::_2006::main;

namespace {

using pptxtest::Have;
using pptxtest::Shell;
using pptxtest::Narrow;
using pptxtest::PicturePool;
using pptxtest::GraphicsClasses;
using pptxtest::kPng;
using pptxtest::Pptx;

// Reads a file's bytes whole, for comparing with what was there before. A file that cannot be
// opened gives an empty string rather than an error, so a comparison with "keep" or "previous"
// fails with a plain difference shown.
std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Slides in order: hidden mark, then each object's text, "|" between objects.
std::string Dump(CPDoc* doc)
{
    // The result is one line for a slide, and its text keeps its own control characters: "\r"
    // parts paragraphs and "\v" is a line break inside one. Counting "\n" therefore counts slides.
    std::ostringstream out;
    for (const auto& s : doc->Slides()->Elements()) {
        // Flag bit 0x0004 marks a hidden slide. It is the bit that ApplyTransition sets when its
        // second argument is false, as TransitionTimingAndSpeed shows.
        out << ((s->Animation().flags & 0x0004) ? "[hidden] " : "");
        bool first = true;
        // The separator depends on whether some text has been written, not on the object's index.
        // A picture between two texts leaves no trace: "A", a picture and "B" give "A|B", and a
        // slide of pictures alone gives an empty line.
        for (CPSlideObject* o : s->ObjectsInZOrder())
            if (CPText* t = o->GetText(); t && !t->GetString().empty()) {
                out << (first ? "" : "|") << Narrow(t->GetString());
                first = false;
            }
        // An empty notes page prints the same as no notes page at all, so a round trip that adds
        // or drops an empty one does not change the dump.
        if (CPNotesSlide* n = s->GetNotesSlide(); n && !n->GetNotesText().empty())
            out << " notes:" << Narrow(n->GetNotesText());
        out << "\n";
    }
    return out.str();
}

// ---- tables ----

TEST(PptxTables, SlideSizeTypesAndKinds)
{
    // The kind is what the document stores for a size type in the file, and back is the type
    // written for that kind. The two differ where several types share a kind: type 15 reads as
    // kind 8, and kind 8 is written as type 7.
    struct Case {
        std::uint32_t type;
        int kind;
        std::optional<std::uint32_t> back;
    };
    // Types 0 and 17 stand on either side of the table's range. They take kind 8, as types 7, 15
    // and 16 do, so a number the table does not list still gives a usable kind.
    for (Case c : {Case{1, 12, 1}, Case{2, 11, 2}, Case{3, 2, 3}, Case{4, 0, 4}, Case{7, 8, 7}, Case{14, 9, 14},
                   Case{15, 8, 7}, Case{16, 8, 7}, Case{0, 8, 7}, Case{17, 8, 7}}) {
        EXPECT_EQ(msoxie::SizeKindFromType(c.type), c.kind) << c.type;
        EXPECT_EQ(msoxie::TypeFromSizeKind(c.kind), c.back) << c.type;
    }
    // A kind without a type of its own gives an empty optional, not a default type, so the caller
    // must handle that case.
    EXPECT_FALSE(msoxie::TypeFromSizeKind(14));
    // One point is 12700 EMU, so 720 points give 720 x 12700 = 9144000.
    EXPECT_EQ(msoxie::PointsToEmu(720), 9144000);
    // A huge value is held to 2147483647 points before it is scaled: 2147483647 x 12700 =
    // 27273042316900. The product needs 64 bits. The negative bound is the same number with its
    // sign changed, not one point further.
    EXPECT_EQ(msoxie::PointsToEmu(1e30), 27273042316900);
    EXPECT_EQ(msoxie::PointsToEmu(-1e30), -27273042316900);
    EXPECT_EQ(msoxie::EmuToPoints(6858000), 540);
    // Conversion back to points cuts towards zero. 12699 EMU is just under a point and gives 0,
    // and -12701 gives -1 where rounding down would give -2.
    EXPECT_EQ(msoxie::EmuToPoints(12699), 0);
    EXPECT_EQ(msoxie::EmuToPoints(-12701), -1);
}
TEST(PptxTables, TypeIdsOfTheElementTrees)
{
    // These numbers choose which element object is built: TransitionParser hands one to
    // create_object to get its root. A changed number would make it build something else for the
    // same XML.
    EXPECT_EQ(pml::C_CT_Presentation::k_type_id, 0x62009Cu);
    EXPECT_EQ(pml::C_CT_Placeholder::k_type_id, 0x6200A5u);
    EXPECT_EQ(pml::C_CT_SlideTransition::k_type_id, 0x620044u);
    EXPECT_EQ(pml::C_CT_ShowProperties::k_type_id, 0x6200A2u);
    EXPECT_EQ(pml::C_CT_PresentationProperties::k_type_id, 0x6200A3u);
}
// Parses one p:transition element.
struct TransitionParser {
    // The parser owns this scope and destroys it at its end. The element trees it hands out as
    // bare pointers come from the scope and are not released one by one, so use them only while
    // the parser lives. Do not copy a parser: both copies would destroy the same scope.
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    ~TransitionParser() { io->destroy(); }
    // Builds an empty root of the given type and lets the loader fill it from the XML. The root
    // element's name does not choose the type, so XML other than a transition needs its type id
    // passed. Returns null when the load fails.
    const xmlbind::impl::A_CT_base* operator()(const std::string& xml,
                                               std::uint32_t type = pml::C_CT_SlideTransition::k_type_id)
    {
        xmlbind::Stream s(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        auto* root = io->ct_scope()->create_object(type);
        xmlbind::impl::IOCONTEXT ctx;
        return xmlbind::sax::load_element_here(io, &ctx, s, root) ? root : nullptr;
    }
    // Takes the settings through the exporter's own builder and returns the XML text. Passing that
    // text to operator() closes the loop from settings to XML and back.
    std::string Write(const CPAnimationSettings& a) { return Save(msoxie::BuildTransition(io->ct_scope(), a), u"transition"); }
    // Writes a tree as one element in the presentation namespace. The tree is saved under the name
    // passed here, so the caller has to give the name that belongs to the tree's type, such as
    // "showPr" for show properties.
    std::string Save(xmlbind::impl::A_CT_base* root, std::u16string_view element)
    {
        xmlbind::Stream s;
        xmlbind::impl::IOCONTEXT ctx;
        // Namespace, prefix and local name, in that order. The tests look for text such as
        // "<p:zoom/>", so the prefix has to be "p".
        const xmlbind::impl::qname name{u"http://schemas.openxmlformats.org/presentationml/2006/main", u"p", element};
        // EXPECT and not ASSERT, because ASSERT returns from the function without a value and this
        // one returns a string. After a failed save the caller goes on with whatever bytes were
        // written.
        EXPECT_TRUE(xmlbind::sax::save_element(io, &ctx, &name, root, s));
        auto bytes = s.content();
        return std::string(bytes.begin(), bytes.end());
    }
};
// Wraps a transition's child element, and optional attributes, in a p:transition. An empty inner
// string gives a transition that names no effect.
std::string T(const std::string& inner, const std::string& attrs = "")
{
    // The fragment is parsed as a document of its own, so it has to declare the prefix itself. The
    // space after the declaration lets attributes be joined on directly.
    return "<p:transition xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" " + attrs + ">" +
           inner + "</p:transition>";
}
TEST(PptxTables, TransitionCodesBothWays)
{
    TransitionParser parse;
    // Every code is written and read back as itself.
    for (int code = 0; code <= 30; ++code) {
        // The first value is the effect code, the one that changes here. The others stay the same
        // through the loop.
        CPAnimationSettings a{code, 2, 0, 1};
        const std::string xml = parse.Write(a);
        EXPECT_EQ(msoxie::EffectFromTransition(parse(xml)), code) << xml;
    }
    // An empty code stands for an element that gives the document no effect code. The caller then
    // keeps the code it already has.
    struct Read {
        std::string inner;
        std::optional<int> code;
    };
    // The rows cover an absent attribute (a checker without dir is 1, with "vert" it is 2), corner
    // directions, two attributes that decide together, and elements with no code: push, wheel and
    // an empty transition.
    for (const Read& r : std::vector<Read>{{"<p:checker dir=\"vert\"/>", 2},
                                           {"<p:checker/>", 1},
                                           {"<p:zoom dir=\"out\"/>", 4},
                                           {"<p:cover dir=\"lu\"/>", 9},
                                           {"<p:split orient=\"vert\" dir=\"out\"/>", 21},
                                           {"<p:push/>", std::nullopt},
                                           {"<p:wheel/>", std::nullopt},
                                           {"", std::nullopt}})
        EXPECT_EQ(msoxie::EffectFromTransition(parse(T(r.inner))), r.code) << r.inner;
    // Code 3 must be written with dir="in". Code 4 is the outward zoom, and since "out" is the
    // default for dir, it is written as a bare p:zoom. Reading takes the long form with dir="out"
    // as 4 too.
    CPAnimationSettings code3{3, 2, 0, 1}, code4{4, 2, 0, 1}, checker{2, 2, 0, 1};
    EXPECT_NE(parse.Write(code3).find("<p:zoom dir=\"in\"/>"), std::string::npos) << parse.Write(code3);
    EXPECT_NE(parse.Write(code4).find("<p:zoom/>"), std::string::npos) << parse.Write(code4);
    // Reading folds several elements into one code: a vertical checker is read as 2, but 2 is
    // written as vertical blinds. A checker therefore comes out of a save as blinds.
    EXPECT_NE(parse.Write(checker).find("<p:blinds dir=\"vert\"/>"), std::string::npos);
}
TEST(PptxTables, TransitionTimingAndSpeed)
{
    TransitionParser parse;
    // Starts with effect 5 and values that differ from the ones expected below, so that what
    // ApplyTransition sets can be told from what it leaves alone.
    CPAnimationSettings a{5, 1, 0, 0};
    msoxie::ApplyTransition(parse(T("<p:wheel/>", "advTm=\"2500\"")), true, a);
    // The file counts milliseconds and the document whole seconds, cut down: 2500 becomes 2.
    // Written again it is 2000, as the check of the output shows, so the half second is gone after
    // one trip.
    EXPECT_EQ(a.advanceTime, 2);
    // 0x0400 says that a time to advance was given; the second transition below has no advTm and
    // does not get it. 0x0001 is advance on a click, which is on when advClick is absent.
    EXPECT_EQ(a.flags, 0x0401);
    EXPECT_EQ(a.speed, 2);  // absent: fast
    EXPECT_EQ(a.effect, 5); // wheel keeps the code
    const std::string out = parse.Write(a);
    EXPECT_NE(out.find("advTm=\"2000\""), std::string::npos) << out;
    // Attributes that hold their default are not written: speed 2 is "fast" and a click advances.
    // Writing them would be valid too, but the test holds the output to the short form.
    EXPECT_EQ(out.find("spd="), std::string::npos) << out;
    EXPECT_EQ(out.find("advClick"), std::string::npos) << out;
    // Begins with the click bit set, so that the check below proves advClick="0" clears it and
    // does not merely leave it unset.
    CPAnimationSettings b{0, 2, 0, 0x0001};
    msoxie::ApplyTransition(parse(T("<p:cut/>", "spd=\"med\" advClick=\"0\"")), false, b);
    EXPECT_EQ(b.speed, 1);
    // The click bit is gone, and the false passed as second argument has set 0x0004, the hidden
    // mark. In the file that mark is an attribute of the slide, not of its transition, so it comes
    // in separately.
    EXPECT_EQ(b.flags, 0x0004);
    const std::string back = parse.Write(b);
    EXPECT_NE(back.find("spd=\"med\""), std::string::npos) << back;
    EXPECT_NE(back.find("advClick=\"0\""), std::string::npos) << back;
}
TEST(PptxTables, ShowSettings)
{
    TransitionParser parse;
    struct Case {
        std::string xml;
        int options;
        WORD first, last;
    };
    // The declarations are repeated in each case because the parser gets a showPr element alone,
    // without the root that would normally carry them.
    const std::string ns = "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
    // The first row holds the defaults, 0x41. A p:browse child adds 0x110: 0x10 for the browse
    // mode and 0x100 for its scroll bar, which is shown unless the file says otherwise. The third
    // row turns the defaults around and adds a slide range.
    for (const Case& c : std::vector<Case>{
             {"<p:showPr " + ns + "/>", 0x41, 0, 0},
             {"<p:showPr " + ns + "><p:browse/></p:showPr>", 0x151, 0, 0},
             {"<p:showPr " + ns + " loop=\"1\" showNarration=\"1\" showAnimation=\"0\" useTimings=\"0\">"
              "<p:kiosk restart=\"5000\"/><p:sldRg st=\"2\" end=\"4\"/></p:showPr>", 0xA6, 2, 4}}) {
        CPSlideShowSettings s;
        s.options = 0x0C; // a range kind the file cannot hold: cleared by a range, kept otherwise
        msoxie::ApplyShowProperties(parse(c.xml, pml::C_CT_ShowProperties::k_type_id), s);
        // The bits 0x0C hold the kind of range. Without a range they stay: 0x41 becomes 0x4D and
        // 0x151 becomes 0x15D. With slides 2 to 4 the 0x08 goes and 0x04 remains, which is part of
        // the expected 0xA6.
        EXPECT_EQ(s.options, c.options | (c.first ? 0 : 0x0C)) << c.xml;
        EXPECT_EQ(s.firstSlide, c.first);
        EXPECT_EQ(s.lastSlide, c.last);
    }
    CPSlideShowSettings red;
    // The pen colour has red in its low byte, while the file writes red first. 0x000000FF must
    // therefore come out as "ff0000"; an exporter that copied the number as it stands would write
    // blue.
    red.penColor = 0x000000FF;
    // Browse mode without 0x100, so the scroll bar must be turned off in words. Leaving
    // showScrollbar out would make a reader show it.
    red.options = 0x10;
    const std::string out = parse.Save(msoxie::BuildShowProperties(parse.io->ct_scope(), red), u"showPr");
    EXPECT_NE(out.find("<p:browse showScrollbar=\"0\"/>"), std::string::npos) << out;
    EXPECT_NE(out.find("srgbClr val=\"ff0000\""), std::string::npos) << out;
    EXPECT_NE(out.find("useTimings=\"0\""), std::string::npos) << out;
    // Starts from default settings rather than from a copy of red, so the colour and options
    // checked below can only come from the XML.
    CPSlideShowSettings back;
    msoxie::ApplyShowProperties(parse(out, pml::C_CT_ShowProperties::k_type_id), back);
    EXPECT_EQ(back.penColor, 0x000000FFu);
    EXPECT_EQ(back.options, 0x10); // narration shown, no timings, no scroll bar
}

// ---- import ----
TEST_F(Pptx, ImportsSlidesTextsNotesAndSize)
{
    pptxtest::DeckSpec deck;
    const std::string title = "<p:ph type=\"title\"/>";
    // The layout gives boxes for a title and for a placeholder of index 3, and a drawing of its
    // own. Shape takes an id, the placeholder element, then x, y, width and height in EMU, then
    // the paragraphs.
    deck.layoutTree = pptxtest::Shape(2, "<p:ph type=\"title\"/>", 457200, 274638, 8229600, 1143000, "") +
                      pptxtest::Shape(3, "<p:ph idx=\"3\"/>", 1000000, 2000000, 3000000, 1000000, "") +
                      pptxtest::Shape(4, "", 0, 6000000, 1270000, 254000, "<a:p><a:r><a:t>Layout logo</a:t></a:r></a:p>");
    // The first slide's placeholders are given zeros for a box, so that the layout has to supply
    // it. The text covers character formats, a line break, a second paragraph at level 2, and a
    // body that finds its layout placeholder by index 3.
    deck.slides.push_back({pptxtest::Shape(2, title, 0, 0, 0, 0,
                                           "<a:p><a:r><a:rPr b=\"1\" sz=\"1850\" u=\"dbl\"><a:solidFill><a:srgbClr "
                                           "val=\"336699\"/></a:solidFill><a:latin typeface=\"Georgia\"/></a:rPr>"
                                           "<a:t>Hello</a:t></a:r><a:br/><a:r><a:rPr strike=\"sngStrike\" baseline=\"30000\"/><a:t>world</a:t></a:r></a:p>"
                                           "<a:p><a:pPr lvl=\"2\"/><a:r><a:t>deep</a:t></a:r></a:p>") +
                               pptxtest::Shape(3, "<p:ph type=\"body\" idx=\"3\"/>", 0, 0, 0, 0,
                                               "<a:p><a:r><a:t>by index</a:t></a:r></a:p>"),
                           "", "", "Note one"});
    // The strings after the tree are the slide's attributes, its transition and, on the first
    // slide, its notes. This slide is hidden and moves on after 3 seconds.
    deck.slides.push_back({pptxtest::Shape(2, "", 12700, 25400, 127000, 254000, "<a:p><a:r><a:t>Two</a:t></a:r></a:p>"),
                           "show=\"0\"", "<p:transition spd=\"slow\" advTm=\"3000\"><p:checker dir=\"vert\"/></p:transition>"});
    Doc doc = Load(deck);
    // "\v" comes from the a:br and "\r" from the end of the first paragraph. The layout's logo
    // does not appear because it belongs to the layout's master and is not copied onto the slide.
    EXPECT_EQ(Dump(doc.get()), "Hello\vworld\rdeep|by index notes:Note one\n[hidden] Two\n");
    const auto slides = doc->Slides()->Elements();
    ASSERT_EQ(slides.size(), 2u);
    // The title's box comes from the layout; the body matches the layout's index 3.
    const auto objects = slides[0]->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 2u);
    CPRectF box;
    ASSERT_TRUE(objects[0]->GetBoundingRect(box));
    // 457200 / 12700 = 36 points from the left, and 8229600 / 12700 = 648 points wide: the layout
    // title's numbers, since the slide gave none.
    EXPECT_NEAR(box.left, 36, 0.01);
    EXPECT_NEAR(box.right, 36 + 648, 0.01);
    ASSERT_TRUE(objects[1]->GetBoundingRect(box));
    EXPECT_NEAR(box.left, 1000000 / 12700.0, 0.01);
    // Runs: bold, 18 pt (1850 truncated), underlined ("dbl" is single here), the colour and the face.
    const CPText* t = objects[0]->GetText();
    ASSERT_FALSE(t->CharRuns().empty());
    const CPCharFormat& f = t->CharRuns()[0].format;
    EXPECT_EQ(f.size, 18);
    EXPECT_EQ(f.style & (kStyleBold | kStyleUnderline), kStyleBold | kStyleUnderline);
    // The file's 336699 is stored with blue above green above red, so the bytes read 99, 66, 33
    // below the top byte 0xFE. ExportRoundTripsThroughOurReader expects the same form.
    EXPECT_EQ(f.color, 0xFE996633u);
    // The run after the break: struck through and raised by 30 %.
    ASSERT_GE(t->CharRuns().size(), 3u);
    // "Hello", the line break and "world" make runs 0, 1 and 2; the break counts as a run of its
    // own.
    const CharRun& raised = t->CharRuns()[2];
    EXPECT_TRUE(raised.format.style & kStyleStrike);
    // The file gives the baseline in thousandths of a percent: 30000 is stored as 30.
    EXPECT_EQ(raised.format.position, 30);
    CHARFORMAT2W cf{};
    // A character format holds a number for its font, not the name. The name has to be fetched
    // from the font table of the same document.
    ASSERT_TRUE(doc->FontTable()->GetFontFace(f.font, cf));
    EXPECT_EQ(std::u16string(cf.szFaceName), u"Georgia");
    ASSERT_EQ(t->ParaRuns().size(), 2u);
    EXPECT_EQ(t->ParaRuns()[1].format.depth, 2);
    const CPAnimationSettings& a = slides[1]->Animation();
    EXPECT_EQ(a.effect, 2);
    // Speeds are 0 for slow, 1 for medium and 2 for fast, so 0 here was read from the file's
    // "slow" and is not an absent value, which would give 2.
    EXPECT_EQ(a.speed, 0);
    EXPECT_EQ(a.advanceTime, 3);
    EXPECT_EQ(doc->Settings().pageSetup.sizeKind, 12);
    EXPECT_EQ(doc->Settings().pageSetup.width, 720);
    EXPECT_EQ(doc->Settings().pageSetup.height, 540);
    // The layout is a master that follows the slide master and holds the layout's own drawing;
    // it is written back as a layout and read again the same way.
    const std::u16string again = Path("again.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), again).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), again).ok);
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(again);
        pkgzip::Part* layout = pkg->part(u"/ppt/slideLayouts/slideLayout2.xml");
        ASSERT_TRUE(layout);
        const auto bytes = layout->stream()->content();
        EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("type=\"fourObj\""), std::string::npos);
    }
    // The same checks run on the document as imported and on the one read back, so a layout that
    // turned into a plain master during the save would show in the second pass.
    for (CPDoc* d : {doc.get(), back.get()}) {
        const auto masters = d->Masters()->Elements();
        ASSERT_EQ(masters.size(), 2u);
        // The layout is the master that itself has a master. The order of the two in the list is
        // not relied on.
        CPSlide* child = masters[0]->GetMaster() ? masters[0].get() : masters[1].get();
        ASSERT_TRUE(child->GetMaster());
        // A slide hangs from its layout, and reaches the slide master through it.
        EXPECT_EQ(d->Slides()->GetFirst()->GetMaster(), child);
        std::u16string text;
        for (CPSlideObject* o : child->ObjectsInZOrder())
            if (o->GetText() && !o->IsPlaceholder())
                text += o->GetText()->GetString();
        EXPECT_EQ(text, u"Layout logo");
    }
}
// The master's placeholders become the master's (title, body, date, slide number, footer) at
// their boxes, and are written back as placeholders of those types.
// A slide's date, slide number, footer and picture placeholders are drawn as shapes of their own
// and saved as the placeholders they were, with their index and size, through two saves; the
// slide number and the date stay fields, the date in the form the file gave it (they went out as
// plain shapes, and every date as the first form).
TEST_F(Pptx, SlideHeaderFooterAndPicturePlaceholdersAreSavedAsPlaceholders)
{
    // Declared before the document, so it is destroyed after it: a document takes the picture pool
    // when it is made.
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    const std::string field = "<a:p><a:fld id=\"{11111111-2222-3333-4444-555555555555}\" type=\"%\"><a:t>7</a:t></a:fld></a:p>";
    // Puts the field type in place of the "%". The replacement works on a copy, so the template
    // can be used again, and the lambda returns a string by value, so nothing refers to the
    // temporary.
    auto fieldOf = [&](const std::string& type) { return std::string(field).replace(field.find('%'), 1, type); };
    // The ph text is matched exactly, attributes and their order included, so a changed index or
    // size fails. The slide number uses index 4294967295, the largest unsigned 32-bit value, which
    // a signed index would turn into -1.
    const struct {
        std::string shape;
        const char* ph;    // as the save writes it
        const char* field; // the field's type written, or null
    } cases[] = {
        {pptxtest::Shape(2, "<p:ph type=\"dt\" sz=\"half\" idx=\"10\"/>", 457200, 6356350, 2133600, 365125,
                         fieldOf("datetime4")),
         "<p:ph type=\"dt\" sz=\"half\" idx=\"10\"/>", "datetime4"},
        {pptxtest::Shape(3, "<p:ph type=\"sldNum\" sz=\"quarter\" idx=\"4294967295\"/>", 6553200, 6356350, 2133600,
                         365125, fieldOf("slidenum")),
         "<p:ph type=\"sldNum\" sz=\"quarter\" idx=\"4294967295\"/>", "slidenum"},
        {pptxtest::Shape(4, "<p:ph type=\"ftr\" idx=\"11\"/>", 3124200, 6356350, 2895600, 365125,
                         "<a:p><a:r><a:t>Footer words</a:t></a:r></a:p>"),
         "<p:ph type=\"ftr\" idx=\"11\"/>", nullptr},
        {"<p:pic><p:nvPicPr><p:cNvPr id=\"5\" name=\"p\"/><p:cNvPicPr/><p:nvPr><p:ph type=\"pic\" idx=\"13\"/></p:nvPr>"
         "</p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
         "<a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm></p:spPr></p:pic>",
         "<p:ph type=\"pic\" idx=\"13\"/>", nullptr},
        // A picture filling a body or clip-art placeholder stays in it.
        {"<p:pic><p:nvPicPr><p:cNvPr id=\"6\" name=\"q\"/><p:cNvPicPr/><p:nvPr><p:ph sz=\"half\" idx=\"14\"/></p:nvPr>"
         "</p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
         "<a:off x=\"5270000\" y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm></p:spPr></p:pic>",
         "<p:ph sz=\"half\" idx=\"14\"/>", nullptr},
        {"<p:pic><p:nvPicPr><p:cNvPr id=\"7\" name=\"r\"/><p:cNvPicPr/><p:nvPr><p:ph type=\"clipArt\" idx=\"15\"/></p:nvPr>"
         "</p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
         "<a:off x=\"5270000\" y=\"4270000\"/><a:ext cx=\"1810000\" cy=\"1540000\"/></a:xfrm></p:spPr></p:pic>",
         "<p:ph type=\"clipArt\" idx=\"15\"/>", nullptr},
    };
    pptxtest::DeckSpec deck;
    deck.slides.push_back({});
    for (const auto& c : cases)
        deck.slides.back().tree += c.shape;
    // The pictures refer to their image as rId2, so this image has to get that id in the slide's
    // relationships. It is added as the deck's one extra part.
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
    Doc doc = Load(deck);
    // The second trip saves what the first save produced. A property that is read but kept in a
    // form the next save cannot write would pass once and fail here.
    for (int trip = 1; trip <= 2; ++trip) {
        const std::u16string out = Path("out" + std::to_string(trip) + ".pptx");
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
        const std::string xml = SlideXml(out);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.ph);
            const size_t at = xml.find(c.ph);
            ASSERT_NE(at, std::string::npos) << "save " << trip << ": " << xml;
            if (c.field) {
                // The search for the field stops at the end of the placeholder's own shape.
                // Searching the whole slide would let the date's field stand in for the slide
                // number's.
                const size_t end = xml.find("</p:sp>", at);
                const std::string own = xml.substr(at, end - at);
                EXPECT_NE(own.find(std::string("<a:fld ")), std::string::npos) << own;
                EXPECT_NE(own.find(std::string("type=\"") + c.field + "\""), std::string::npos) << own;
            }
        }
        EXPECT_EQ(xml.find("Footer words") != std::string::npos, true) << xml;
        // The next trip has to start from the file alone, so the document just saved is dropped
        // before loading.
        doc.reset(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(doc.get(), out).ok);
    }
}
// Imports five placeholders on the slide master, finds them by kind at their exact boxes, then
// repeats the same check on a saved and reloaded copy. The saved XML is looked at in between, so a
// reader that repairs a wrong save cannot hide it.
TEST_F(Pptx, MasterPlaceholdersBothWays)
{
    const struct {
        const char* ph;
        int kind;
        const char* type; // as written back
        // Boxes are in points: left, top, right, bottom.
        CPRectF box;
    } cases[] = {
        {"<p:ph type=\"title\"/>", 1, "type=\"title\"", {36, 18, 684, 108}},
        {"<p:ph type=\"body\" idx=\"1\"/>", 2, "type=\"body\"", {36, 126, 684, 450}},
        {"<p:ph type=\"dt\" sz=\"half\" idx=\"2\"/>", 7, "type=\"dt\"", {36, 500, 216, 530}},
        {"<p:ph type=\"ftr\" sz=\"quarter\" idx=\"3\"/>", 9, "type=\"ftr\"", {246, 500, 474, 530}},
        {"<p:ph type=\"sldNum\" sz=\"quarter\" idx=\"4\"/>", 8, "type=\"sldNum\"", {504, 500, 684, 530}},
    };
    pptxtest::DeckSpec deck;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CPRectF& b = cases[i].box;
        // Points to EMU, with right and bottom turned into width and height. For the title: x = 36
        // x 12700 = 457200 and width = (684 - 36) x 12700 = 8229600. Whole points convert without
        // a remainder, which is why the boxes can be compared exactly below.
        deck.masterTree += pptxtest::Shape(int(i) + 2, cases[i].ph, long(b.left * 12700), long(b.top * 12700),
                                           long((b.right - b.left) * 12700), long((b.bottom - b.top) * 12700),
                                           "<a:p><a:r><a:t>prompt</a:t></a:r></a:p>");
    }
    deck.slides.push_back({});
    Doc doc = Load(deck);
    // An ASSERT inside a lambda leaves only the lambda. After a failed check the test goes on, and
    // the text in when tells which pass failed.
    auto check = [&](CPDoc* d, const char* when) {
        auto* master = dynamic_cast<CPMasterSlide*>(d->Masters()->GetFirst().get());
        ASSERT_TRUE(master) << when;
        for (const auto& c : cases) {
            CPSlideObject* o = master->FindPlaceholder(c.kind);
            ASSERT_TRUE(o) << when << " " << c.kind;
            CPRectF box;
            ASSERT_TRUE(o->GetBoundingRect(box));
            EXPECT_EQ(box, c.box) << when << " " << c.kind;
        }
    };
    check(doc.get(), "imported");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
        // A master's id has its top bit set, and part names use the number without it: an id of
        // 0x80000001 names slideMaster1.xml.
        const int id = doc->Masters()->GetFirst()->GetId() & 0x7FFFFFFF;
        const std::string name = "/ppt/slideMasters/slideMaster" + std::to_string(id) + ".xml";
        pkgzip::Part* part = pkg->part(std::u16string(name.begin(), name.end()));
        ASSERT_TRUE(part);
        const auto bytes = part->stream()->content();
        const std::string xml(bytes.begin(), bytes.end());
        for (const auto& c : cases)
            EXPECT_NE(xml.find(c.type), std::string::npos) << c.type << " in " << xml;
    }
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "read back");
}
// A slide's title, body and subtitle stay its placeholders, with the look the file gives them:
// typing on the slide goes to its title, and a save writes them as placeholders again (every one
// went out as a plain text box, a title no longer a title to PowerPoint or LibreOffice).
TEST_F(Pptx, SlidePlaceholdersStayPlaceholdersThroughASave)
{
    const std::string para = "<a:p><a:r><a:t>%</a:t></a:r></a:p>";
    // Fills the "%" of the paragraph with the given words, working on a copy of the template.
    auto words = [&](const std::string& w) { return std::string(para).replace(para.find('%'), 1, w); };
    std::string title = pptxtest::Shape(2, "<p:ph type=\"title\"/>", 457200, 274638, 8229600, 1143000, words("Heading"));
    // The title gets a geometry and a fill of its own, put in just before the end of its
    // properties. A placeholder that keeps its role must not lose such a look.
    title.replace(title.find("</p:spPr>"), 0, "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
                                              "<a:solidFill><a:srgbClr val=\"FFCC00\"/></a:solidFill>");
    std::string aside = pptxtest::Shape(5, "", 100000, 100000, 1000000, 500000, words("Aside"));
    // Turns the plain shape into a text box by replacing the 12 characters of "<p:cNvSpPr/>". The
    // builder has to write exactly that text: otherwise find returns npos and replace throws.
    aside.replace(aside.find("<p:cNvSpPr/>"), 12, "<p:cNvSpPr txBox=\"1\"/>");
    aside.replace(aside.find("</p:spPr>"), 0, "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
                                              "<a:solidFill><a:srgbClr val=\"336699\"/></a:solidFill>");
    pptxtest::DeckSpec deck;
    deck.slides.push_back({title +
                           pptxtest::Shape(3, "<p:ph idx=\"1\"/>", 457200, 1600200, 8229600, 4525963, words("Points")) +
                           pptxtest::Shape(4, "<p:ph type=\"dt\" sz=\"half\" idx=\"10\"/>", 457200, 6356350, 2133600,
                                           365125, words("Today")) +
                           aside});
    deck.slides.push_back({pptxtest::Shape(2, "<p:ph type=\"ctrTitle\"/>", 685800, 2130425, 7772400, 1470025, words("Opening")) +
                           pptxtest::Shape(3, "<p:ph type=\"subTitle\" idx=\"1\"/>", 1371600, 3886200, 6400800, 1752600,
                                           words("Second"))});
    auto check = [](CPDoc* d, const char* when) {
        const auto slides = d->Slides()->Elements();
        ASSERT_EQ(slides.size(), 2u) << when;
        auto* first = dynamic_cast<CPNormalSlide*>(slides[0].get());
        auto* second = dynamic_cast<CPNormalSlide*>(slides[1].get());
        ASSERT_TRUE(first && second) << when;
        // Placeholder kinds on a slide: 13 for a title, 14 for a body, 15 for a centred title, 16
        // for a subtitle. They are not the numbers used on a master, where the title is 1 and the
        // body 2.
        const struct {
            CPNormalSlide* slide;
            int kind;
            const char16_t* text;
        } cases[] = {{first, 13, u"Heading"}, {first, 14, u"Points"}, {second, 15, u"Opening"}, {second, 16, u"Second"}};
        for (const auto& c : cases) {
            CPSlideObject* o = c.slide->FindPlaceholder(c.kind);
            ASSERT_TRUE(o && o->GetText()) << when << " " << c.kind;
            EXPECT_EQ(o->GetText()->GetString(), c.text) << when;
        }
        // Counting guards the other direction: the date and the text box must not turn into
        // placeholders of the slide, though the date has a p:ph element in the file.
        int placeholders = 0;
        for (CPSlideObject* o : first->ObjectsInZOrder())
            placeholders += o->IsPlaceholder() ? 1 : 0;
        EXPECT_EQ(placeholders, 2) << when; // the date and the text box are not the slide's
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
        auto part = [&](const char16_t* name) {
            pkgzip::Part* p = pkg->part(name);
            // A part that is not there gives an empty string, and the searches below then fail
            // with a message instead of a crash. The expression in decltype is not evaluated, so a
            // null p is not touched by it.
            const auto bytes = p ? p->stream()->content() : decltype(p->stream()->content()){};
            return std::string(bytes.begin(), bytes.end());
        };
        const std::string one = part(u"/ppt/slides/slide1.xml");
        EXPECT_NE(one.find("<p:ph type=\"title\"/>"), std::string::npos) << one;
        EXPECT_NE(one.find("<p:ph idx=\"1\"/>"), std::string::npos) << one;
        EXPECT_NE(one.find("<a:srgbClr val=\"ffcc00\"/>"), std::string::npos) << one; // its own fill
        EXPECT_NE(one.find("<a:srgbClr val=\"336699\"/>"), std::string::npos) << one; // the text box's
        const std::string two = part(u"/ppt/slides/slide2.xml");
        EXPECT_NE(two.find("<p:ph type=\"ctrTitle\"/>"), std::string::npos) << two;
        EXPECT_NE(two.find("<p:ph type=\"subTitle\" idx=\"1\"/>"), std::string::npos) << two;
    }
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "read back");
    // Returns instead of skipping: the checks above have already run, and GTEST_SKIP would report
    // the whole test as skipped.
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/unzip"))
        return;
    // LibreOffice gets a profile inside the test's directory, so it neither uses the user's
    // settings nor hands the work to an instance that is already running.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    // The time limit keeps a hanging conversion from blocking the tests. Success is judged by the
    // output file, checked next.
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to odp --outdir '" +
          dir.string() + "' '" + Narrow(out) + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "out.odp"));
    // An .odp is a zip archive whose slides are in content.xml; -p prints that entry without
    // unpacking. LibreOffice writes the role of a title, outline or subtitle there only for shapes
    // it took as placeholders.
    const std::string content = Shell("/usr/bin/unzip -p '" + (dir / "out.odp").string() + "' content.xml");
    for (const char* role : {"presentation:class=\"title\"", "presentation:class=\"outline\"", "presentation:class=\"subtitle\""})
        EXPECT_NE(content.find(role), std::string::npos) << role;
}
// A slide's content placeholders (object, chart, table, clip art, diagram, media clip) stay
// placeholders of their kind, empty ones showing their prompt, and every placeholder keeps the
// index and size that tie it to its layout's: they came back as plain shapes, and every body as
// index 1, whatever layout placeholder it filled.
TEST_F(Pptx, ContentPlaceholdersKeepTheirKindIndexAndSizeThroughSaves)
{
    // One text serves as input and as expected output, so type, size and index must all survive.
    // Kinds 19 to 24 are the content placeholders; the last row has no type and is a body, kind
    // 14, with an index other than 1.
    const struct {
        const char* ph; // as read and as written back
        int kind;
    } cases[] = {
        {"<p:ph type=\"obj\" sz=\"half\" idx=\"10\"/>", 19},
        {"<p:ph type=\"chart\" sz=\"quarter\" idx=\"11\"/>", 20},
        {"<p:ph type=\"tbl\" idx=\"12\"/>", 21},
        {"<p:ph type=\"clipArt\" sz=\"quarter\" idx=\"13\"/>", 22},
        {"<p:ph type=\"dgm\" idx=\"14\"/>", 23},
        {"<p:ph type=\"media\" sz=\"quarter\" idx=\"15\"/>", 24},
        {"<p:ph sz=\"quarter\" idx=\"16\"/>", 14},
    };
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pptxtest::Shape(2, "<p:ph type=\"title\"/>", 457200, 274638, 8229600, 1143000,
                                           "<a:p><a:r><a:t>Heading</a:t></a:r></a:p>")});
    // Places the seven in a row: steps of 1143000 and a width of 1066800 leave a gap of 76200 EMU,
    // or 6 points. The last ends at 8382000, inside a slide 9144000 wide. Their paragraph has no
    // run, so they count as empty.
    for (size_t i = 0; i < std::size(cases); ++i)
        deck.slides.back().tree += pptxtest::Shape(int(i) + 3, cases[i].ph, 457200 + long(i) * 1143000, 1600200,
                                                   1066800, 2286000, "<a:p><a:endParaRPr lang=\"en-US\"/></a:p>");
    auto check = [&](CPDoc* d, const std::string& when) {
        auto* slide = dynamic_cast<CPNormalSlide*>(d->Slides()->GetFirst().get());
        ASSERT_TRUE(slide) << when;
        int placeholders = 0;
        for (CPSlideObject* o : slide->ObjectsInZOrder())
            placeholders += o->IsPlaceholder() ? 1 : 0;
        // Seven content placeholders and the title make 8. The exact count catches a reader that
        // adds prompts from the layout for placeholders the slide already has.
        EXPECT_EQ(placeholders, int(std::size(cases)) + 1) << when; // none added, none lost
        for (const auto& c : cases) {
            CPSlideObject* o = slide->FindPlaceholder(c.kind);
            ASSERT_TRUE(o) << when << " " << c.ph;
            EXPECT_TRUE(o->IsEmptyPlaceholder()) << when << " " << c.ph; // shows its prompt
        }
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    for (int trip = 1; trip <= 2; ++trip) {
        // The name holds a space and accented letters given as UTF-8 bytes, so the save and the
        // load also prove that such paths work.
        const std::u16string out = Path("saved " + std::to_string(trip) + " \xc3\xa9t\xc3\xa9.pptx");
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
        const std::string xml = SlideXml(out);
        for (const auto& c : cases)
            EXPECT_NE(xml.find(c.ph), std::string::npos) << "save " << trip << ": " << c.ph << " in " << xml;
        EXPECT_NE(xml.find("<p:ph type=\"title\"/>"), std::string::npos) << xml;
        doc.reset(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(doc.get(), out).ok);
        check(doc.get(), "read back " + std::to_string(trip));
    }
    // Placeholders made here take indexes of their own, clear of those read.
    auto* slide = dynamic_cast<CPNormalSlide*>(doc->Slides()->GetFirst().get());
    ASSERT_TRUE(slide);
    const CPRectF box{36, 400, 300, 500};
    CPSlideObject* made = slide->NewObject(202, &box);
    ASSERT_TRUE(made);
    // Kind 20 is the chart kind from the table above. The object had no index from a file, so the
    // save has to choose one.
    slide->MarkPlaceholder(made, 20);
    ASSERT_TRUE(made->IsPlaceholder());
    const std::u16string out = Path("made.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    // The highest index read was 16, so the new placeholder gets 17. Taking 11 again would tie it
    // to the same layout placeholder as the chart already there.
    EXPECT_NE(xml.find("<p:ph type=\"chart\" idx=\"17\"/>"), std::string::npos) << xml;
}
// A slide under a layout shows the slide master's background and drawings (as every layout that
// does not hide them does); a layout's own background replaces the master's.
TEST_F(Pptx, SlidesShowTheirMastersBackgroundAndDrawingsThroughTheLayout)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    const std::string bg = "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"FFF2CC\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
    // The band starts at 6096000 EMU, which is 480 points down a slide 540 high, and reaches its
    // bottom. It has a fill and no outline, so its pixels are one plain colour.
    const std::string band = "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"band\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
                             "<a:xfrm><a:off x=\"0\" y=\"6096000\"/><a:ext cx=\"9144000\" cy=\"762000\"/></a:xfrm>"
                             "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"2F5597\"/>"
                             "</a:solidFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
    const struct {
        const char* name;
        std::string layoutBackground;
        const char* layoutAttributes; // of the second layout
        DWORD top, bottom;            // the slide's pixel near its top and in the band (0x00RRGGBB)
    } cases[] = {
        {"the master's", "", "", 0xFFF2CC, 0x2F5597},
        {"the layout's own background", "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"E2F0D9\"/></a:solidFill>"
                                        "<a:effectLst/></p:bgPr></p:bg>", "", 0xE2F0D9, 0x2F5597},
        {"a layout hiding the master's drawings", "", "showMasterSp=\"0\"", 0xFFF2CC, 0xFFF2CC},
    };
    for (const auto& c : cases) {
        pptxtest::DeckSpec deck;
        deck.masterBackground = bg;
        deck.masterTree = band;
        deck.layoutBackground = c.layoutBackground;
        // Adds a second layout with these attributes. The layout background of the second case
        // belongs to the first layout.
        deck.moreLayouts = {c.layoutAttributes};
        pptxtest::SlideSpec slide;
        // Only the case that has attributes uses the second layout; an empty string ends at its
        // first character and selects layout 0.
        slide.layout = *c.layoutAttributes ? 1 : 0;
        deck.slides.push_back(slide);
        Doc doc = Load(deck);
        ASSERT_EQ(doc->Slides()->GetCount(), 1) << c.name;
        // At 240 x 180 pixels a point takes a third of a pixel. The band therefore begins at row
        // 480 / 3 = 160, so row 170 lies in it and row 10 lies in the bare background.
        CPSaveToImageManager manager(240, 180);
        ASSERT_TRUE(manager.IsReady()) << c.name;
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get())) << c.name;
        // The mask drops the top byte, leaving the three colour bytes for the comparison.
        EXPECT_EQ(manager.PixelAt(120, 10) & 0xFFFFFFu, c.top) << c.name;
        EXPECT_EQ(manager.PixelAt(120, 170) & 0xFFFFFFu, c.bottom) << c.name;
    }
}
// Covers slide list entries that lead nowhere or repeat, sizes that are partial or unusual, and a
// deck with no slides at all. In each case the file must still open.
TEST_F(Pptx, SlideListEdgeCases)
{
    auto text = [](const char* s) {
        return pptxtest::Shape(2, "", 0, 0, 12700, 12700, std::string("<a:p><a:r><a:t>") + s + "</a:t></a:r></a:p>");
    };
    pptxtest::DeckSpec deck;
    deck.slides = {{text("A")}, {text("B")}, {text("C")}};
    deck.slides[2].linkLayout = false; // cannot be placed: skipped
    // An unresolved id is skipped; a repeated id keeps both slides.
    deck.sldIdList = "<p:sldId id=\"256\" r:id=\"rId99\"/><p:sldId id=\"300\" r:id=\"rId3\"/>"
                     "<p:sldId id=\"300\" r:id=\"rId2\"/><p:sldId id=\"301\" r:id=\"rId4\"/>";
    struct Size {
        std::string xml;
        int kind, width, height;
    };
    // With cy absent, the width of 12192000 is not taken either and the default 720 x 540 of kind
    // 12 stands. A size without a type is kind 8 even when it measures 720 x 540. The first row
    // gives 12192000 / 12700 = 960.
    for (const Size& s : std::vector<Size>{{"<p:sldSz cx=\"12192000\" cy=\"6858000\" type=\"screen16x9\"/>", 8, 960, 540},
                                           {"<p:sldSz cx=\"9144000\" cy=\"6858000\"/>", 8, 720, 540},
                                           {"<p:sldSz cx=\"12192000\"/>", 12, 720, 540}}) {
        deck.size = s.xml;
        Doc doc = Load(deck);
        // rId2, rId3 and rId4 are slides A, B and C. The list names rId99, B, A and C in that
        // order; rId99 has no target and C has no layout, so B and A remain, in list order rather
        // than part order.
        EXPECT_EQ(Dump(doc.get()), "B\nA\n") << s.xml;
        EXPECT_EQ(doc->Settings().pageSetup.sizeKind, s.kind) << s.xml;
        EXPECT_EQ(doc->Settings().pageSetup.width, s.width) << s.xml;
        EXPECT_EQ(doc->Settings().pageSetup.height, s.height) << s.xml;
    }
    // A master and its layout without slides (a template) open as a presentation of no slides:
    // the masters no slide uses go as loading ends, which is no reason to refuse the file. The
    // first stays (a new slide takes it), and the presentation saves and opens again: with no
    // master left, its save failed ("the presentation has no master to write").
    pptxtest::DeckSpec none;
    // The master gets some text and the deck no slides, so this file is a template with content
    // worth keeping.
    none.masterTree = text("Master words");
    msoxie::Result r;
    Doc empty = Load(none, &r);
    EXPECT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(empty->Slides()->IsEmpty());
    EXPECT_EQ(empty->Masters()->GetCount(), 1);
    const std::u16string saved = Path("template.pptx");
    r = msoxie::save_presentation(empty.get(), saved);
    ASSERT_TRUE(r.ok) << r.reason;
    Doc again(new CPDoc);
    r = msoxie::load_presentation(again.get(), saved);
    EXPECT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(again->Slides()->IsEmpty());
    EXPECT_EQ(again->Masters()->GetCount(), 1);
}
// Two slides are listed 2,002 times in all, and the document must hold two. The reader has to go
// by the part an entry leads to: the ids differ here, while SlideListEdgeCases keeps two parts
// that share one id.
TEST_F(Pptx, ASlideListedAgainIsReadOnceAtItsFirstPlace)
{
    auto text = [](const char* s) {
        return pptxtest::Shape(2, "", 0, 0, 12700, 12700, std::string("<a:p><a:r><a:t>") + s + "</a:t></a:r></a:p>");
    };
    pptxtest::DeckSpec deck;
    deck.slides = {{text("A")}, {text("B")}};
    // The first slide's part (rId2) listed 2,000 times under ids of its own, the second once.
    for (int i = 0; i < 2000; ++i)
        deck.sldIdList += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId2\"/>";
    // The second slide comes after the repeats, and the first is named once more behind it. "A"
    // must still come first and must not move to its last place in the list.
    deck.sldIdList += "<p:sldId id=\"3000\" r:id=\"rId3\"/><p:sldId id=\"3001\" r:id=\"rId2\"/>";
    Doc doc = Load(deck);
    EXPECT_EQ(Dump(doc.get()), "A\nB\n");
}
// A slide that cannot be read is left out with its place, its part and why, so that the open can
// say that what it shows or prints is incomplete; the other slides are read.
TEST_F(Pptx, ASlideLeftOutIsNamedWithWhy)
{
    auto text = [](const char* s) {
        return pptxtest::Shape(2, "", 0, 0, 12700, 12700, std::string("<a:p><a:r><a:t>") + s + "</a:t></a:r></a:p>");
    };
    pptxtest::DeckSpec deck;
    deck.slides = {{text("A")}, {text("B")}, {text("C")}};
    deck.brokenPart = "/ppt/slides/slide2.xml";
    // The XML ends inside an open element, so the parser fails after a valid beginning.
    deck.brokenXml = "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld>";
    // Four entries for three slides: the second leads to the broken part and the fourth to no
    // part. The two faults must be reported with different reasons.
    deck.sldIdList = "<p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" r:id=\"rId3\"/>"
                     "<p:sldId id=\"258\" r:id=\"rId4\"/><p:sldId id=\"259\" r:id=\"rId99\"/>";
    msoxie::Result r;
    Doc doc = Load(deck, &r);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(Dump(doc.get()), "A\nC\n");
    ASSERT_EQ(r.leftOut.size(), 2u);
    // rfind from position 0 tests for a prefix. What follows may carry the parser's own detail,
    // which the test leaves open.
    EXPECT_EQ(r.leftOut[0].rfind("slide 2 (/ppt/slides/slide2.xml): its XML could not be read", 0), 0u) << r.leftOut[0];
    // The number is the place in the slide list, not a count of the slides that were read, which
    // would make it 3. No part name appears because the relationship leads to none.
    EXPECT_EQ(r.leftOut[1], "slide 4: its relationship names no part of the package");
    // The open of the document says so (on standard error when nobody answers).
    std::vector<std::u16string> shown;
    // Opens the file a second time through the document, with shown collecting the messages. The
    // result above is what the loader reports, and this is what the user is told.
    Doc opened(new CPDoc);
    ASSERT_TRUE(OpenShowing(opened.get(), Path("in.pptx"), shown));
    // One message holds both slides, a line for each, so the user has a single box to answer.
    ASSERT_EQ(shown.size(), 1u);
    // One line for each slide left out.
    EXPECT_EQ(shown[0].rfind(u"Slide 2 (/ppt/slides/slide2.xml) was left out: its XML could not be read", 0), 0u)
        << qvwin::ToUtf8(shown[0]);
    const size_t second = shown[0].find(u'\n');
    ASSERT_NE(second, std::u16string::npos) << qvwin::ToUtf8(shown[0]);
    EXPECT_EQ(shown[0].substr(second + 1), u"Slide 4 was left out: its relationship names no part of the package.")
        << qvwin::ToUtf8(shown[0]);
    // Read whole, nothing is left out.
    deck.brokenPart.clear();
    // With no list given, the builder lists the deck's slides itself. The same Result is passed
    // again, so the empty check also proves that a new load does not keep the former load's
    // entries.
    deck.sldIdList.clear();
    Doc whole = Load(deck, &r);
    EXPECT_TRUE(r.leftOut.empty());
}
// A part whose stored checksum alone is wrong is read and named as damaged, and the open says so
// (the user may save over the file); one that does not read either is left out, or fails the
// open, its reason giving both faults.
TEST_F(Pptx, APartWithAWrongChecksumIsReadAndNamedAsDamaged)
{
    auto text = [](const char* s) {
        return pptxtest::Shape(2, "", 0, 0, 12700, 12700, std::string("<a:p><a:r><a:t>") + s + "</a:t></a:r></a:p>");
    };
    const std::string damage = " is damaged in the package (its checksum is wrong)";
    // damaged names parts that were read in spite of the checksum, leftOut names slides that were
    // dropped, and reason is set when the open fails. A part that is both damaged and unreadable
    // goes to leftOut alone.
    struct Case {
        std::string part;   // the entry whose checksum is made wrong
        bool garbled;       // its XML cut short too
        bool opens;
        std::string slides; // the slides read
        std::vector<std::string> damaged, leftOut;
        std::string reason; // of a failed open
    };
    // The four rows are a slide and a master with only the checksum wrong, a slide that does not
    // parse either, and the presentation part in that same state. Without the last part nothing
    // can be opened, so there the open itself fails.
    const Case cases[] = {
        {"ppt/slides/slide2.xml", false, true, "A\nB\nC\n", {"/ppt/slides/slide2.xml" + damage}, {}, ""},
        {"ppt/slideMasters/slideMaster1.xml", false, true, "A\nB\nC\n", {"/ppt/slideMasters/slideMaster1.xml" + damage}, {}, ""},
        {"ppt/slides/slide2.xml", true, true, "A\nC\n", {},
         {"slide 2 (/ppt/slides/slide2.xml): it" + damage + ", and its XML could not be read"}, ""},
        {"ppt/presentation.xml", true, false, "", {}, {}, "the presentation part" + damage + " and does not parse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part + (c.garbled ? " garbled" : ""));
        pptxtest::DeckSpec deck;
        deck.slides = {{text("A")}, {text("B")}, {text("C")}};
        if (c.garbled) {
            // Names of package parts begin with a slash and names of zip entries do not, so one
            // string serves both uses.
            deck.brokenPart = "/" + c.part;
            deck.brokenXml = "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld>";
        }
        std::filesystem::remove(dir / "in.pptx");
        ASSERT_TRUE(pptxtest::WriteDeck(Path("in.pptx"), deck));
        // A zip archive holds an entry's checksum in the entry's local header and again in the
        // central directory. Any count other than 2 ends the test here, as the package would not
        // be in the state the cases describe.
        ASSERT_EQ(pkgzip_test::BreakChecksum(dir / "in.pptx", c.part), 2);
        Doc doc(new CPDoc);
        const msoxie::Result r = msoxie::load_presentation(doc.get(), Path("in.pptx"));
        ASSERT_EQ(r.ok, c.opens) << r.reason;
        EXPECT_EQ(r.damaged, c.damaged);
        // Bounded by both sizes, so a short list is not read past its end. The comparison of sizes
        // that follows reports the difference.
        for (size_t i = 0; i < c.leftOut.size() && i < r.leftOut.size(); ++i)
            EXPECT_EQ(r.leftOut[i].rfind(c.leftOut[i], 0), 0u) << r.leftOut[i];
        EXPECT_EQ(r.leftOut.size(), c.leftOut.size());
        EXPECT_EQ(r.reason, c.reason);
        if (c.opens) {
            EXPECT_EQ(Dump(doc.get()), c.slides);
        }
        // Only cases with a damaged part that was still read go on to the message shown at the
        // open.
        if (c.damaged.empty())
            continue;
        // The open of the document names the damaged part and still opens.
        std::vector<std::u16string> shown;
        Doc opened(new CPDoc);
        ASSERT_TRUE(OpenShowing(opened.get(), Path("in.pptx"), shown));
        EXPECT_EQ(Dump(opened.get()), c.slides);
        ASSERT_EQ(shown.size(), 1u);
        // The message is the loader's own text with an ending that tells the user the part was
        // opened all the same.
        EXPECT_EQ(shown[0], qvwin::FromUtf8(c.damaged[0]) + u"; what could be read of it was opened.")
            << qvwin::ToUtf8(shown[0]);
    }
}
// Three files that cannot be opened: one with other content, one of no bytes, and a real package
// whose main part is cut short. Each must fail with a reason that tells them apart and leave the
// document without slides.
TEST_F(Pptx, DamagedPackagesFailWithAReason)
{
    struct Case {
        std::string name;
        std::function<void(const std::u16string&)> make;
        std::string reason;
    };
    // Returns a function that writes the given bytes. It captures them by value because the
    // parameter is gone when the function is called later, in the loop.
    auto raw = [](const std::string& bytes) {
        return [bytes](const std::u16string& p) { std::ofstream(std::filesystem::path(p), std::ios::binary) << bytes; };
    };
    pptxtest::DeckSpec broken;
    broken.slides.push_back({});
    broken.brokenPart = "/ppt/presentation.xml";
    broken.brokenXml = "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:sld";
    std::vector<Case> cases = {
        {"nozip.pptx", raw("this is no zip file"), "zip"},
        {"empty.pptx", raw(""), "zip"},
        {"broken.pptx", [&](const std::u16string& p) { pptxtest::WriteDeck(p, broken); }, "does not parse"},
    };
    for (const Case& c : cases) {
        const std::u16string p = Path(c.name);
        c.make(p);
        Doc doc(new CPDoc);
        const msoxie::Result r = msoxie::load_presentation(doc.get(), p);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << ": " << r.reason;
        // A failed load must not leave slides behind, or the user could save a half-read document
        // over the file.
        EXPECT_TRUE(doc->Slides()->IsEmpty()) << c.name;
    }
    // Through the document: the open fails and names nothing it did not read.
    Doc doc(new CPDoc);
    EXPECT_FALSE(doc->OnOpenDocument(Path("nozip.pptx").c_str()));
}

// ---- export ----
TEST_F(Pptx, ExportRoundTripsThroughOurReader)
{
    Doc doc = Sample();
    const std::string before = Dump(doc.get());
    const std::u16string p = Path("deck.pptx");
    ASSERT_TRUE(doc->OnSaveDocument(p.c_str()));
    Doc back(new CPDoc);
    ASSERT_TRUE(back->OnOpenDocument(p.c_str()));
    EXPECT_EQ(Dump(back.get()), before);
    // Comparing the two dumps alone would pass if both were empty. This fixes what the sample
    // holds: two paragraphs with a break, a hidden slide with notes and a plain third slide.
    EXPECT_EQ(before, "Quarterly results\rBold start\vsecond line\n[hidden] Second slide notes:Speaker notes here\nThird slide\n");
    const auto slides = back->Slides()->Elements();
    ASSERT_EQ(slides.size(), 3u);
    const CPAnimationSettings& a = slides[1]->Animation();
    // The transition sits on the hidden second slide, so its effect, speed and time must travel
    // along with the hidden mark.
    EXPECT_EQ(a.effect, 3);
    EXPECT_EQ(a.speed, 1);
    EXPECT_EQ(a.advanceTime, 2);
    const auto objects = slides[0]->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 2u);
    CPRectF box;
    ASSERT_TRUE(objects[1]->GetBoundingRect(box));
    // Whole points survive the change to EMU and back, so the box is compared exactly.
    EXPECT_EQ(box, (CPRectF{100, 200, 300, 300}));
    EXPECT_EQ(objects[1]->GetShapeType(), 3);
    const CPText* t = objects[0]->GetText();
    ASSERT_GE(t->CharRuns().size(), 2u);
    // The last run carries the formatting that was set by hand; earlier runs may differ in number,
    // so it is taken from the end.
    const CPCharFormat& f = t->CharRuns().back().format;
    EXPECT_EQ(f.size, 28);
    EXPECT_EQ(f.style & (kStyleBold | kStyleItalic), kStyleBold | kStyleItalic);
    EXPECT_EQ(f.color, 0xFE996633u);
    ASSERT_EQ(t->ParaRuns().size(), 2u);
    EXPECT_EQ(t->ParaRuns()[1].format.depth, 1);
    EXPECT_EQ(back->Settings().pageSetup.sizeKind, 12);
    std::u16string masterText;
    // Placeholders are passed over because their prompts are text too. What remains is the
    // master's own drawing.
    for (CPSlideObject* o : back->Masters()->GetFirst()->ObjectsInZOrder())
        if (o->GetText() && !o->IsPlaceholder())
            masterText += o->GetText()->GetString();
    EXPECT_EQ(masterText, u"Company footer");
}
// A new deck's placeholders typed into in their own style (their texts keep no runs of their
// own) are saved with their words; only placeholders that show their prompt are left out. The
// typed title and subtitle of a new deck were saved as an empty slide.
TEST_F(Pptx, PlaceholdersTypedInTheirOwnStyleAreSaved)
{
    const struct {
        const char16_t* title;    // null: left showing its prompt
        const char16_t* subtitle;
        const char* expected;     // the slide's words read back, "|" between objects
    } cases[] = {
        {u"Quarter results", u"First point\rSecond point", "Quarter results|First point\rSecond point\n"},
        {u"Alone", nullptr, "Alone\n"},
        {nullptr, nullptr, "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Doc doc = NewDoc();
        auto* slide = static_cast<CPNormalSlide*>(doc->Slides()->GetFirst().get());
        slide->RefreshLayout();
        // Kinds 15 and 16 are the centred title and the subtitle. Null words leave the placeholder
        // untouched, still showing its prompt.
        for (auto [kind, words] : {std::pair{15, c.title}, std::pair{16, c.subtitle}}) {
            CPSlideObject* o = slide->FindPlaceholder(kind);
            ASSERT_TRUE(o) << kind;
            if (!words)
                continue;
            // Gives the placeholder a text to hold, so that GetText can be used on the next line.
            ASSERT_TRUE(slide->Factory()->MakeTextObject(o));
            o->GetText()->StoreText(words);
            // The typed words have no character runs. An exporter that took "no runs" to mean
            // "empty" would drop them, which is what this test guards against.
            ASSERT_TRUE(o->GetText()->CharRuns().empty());
        }
        const std::u16string p = Path("typed.pptx");
        ASSERT_TRUE(doc->OnSaveDocument(p.c_str()));
        Doc back(new CPDoc);
        ASSERT_TRUE(back->OnOpenDocument(p.c_str()));
        // Where nothing was typed, the slide itself still comes back, as one empty line. The
        // prompts must not be saved as if they were words.
        EXPECT_EQ(Dump(back.get()), c.expected);
    }
}

// A saved package is not left private to its owner (the archive's temporary file is): new or
// replacing an older file, it gets the usual permissions.
TEST_F(Pptx, SavedPackagesGetTheUsualPermissions)
{
    namespace fs = std::filesystem;
    Doc doc = Sample();
    // One name exists before its save and the other does not, as replacing a file and creating one
    // can set permissions in different ways.
    std::ofstream(dir / "older.pptx") << "older";
    // The mask is process-wide, so it is set here and put back before the first ASSERT, which
    // could leave the test early. The call stands before "&& saved" in the loop so that a failed
    // first save does not stop the second.
    const mode_t mask = ::umask(022);
    bool saved = true;
    for (const char* name : {"fresh.pptx", "older.pptx"})
        saved = msoxie::save_presentation(doc.get(), Path(name)).ok && saved;
    ::umask(mask);
    ASSERT_TRUE(saved);
    // With a mask of 022 an ordinary new file gets 0666 less 0022, that is 0644: the owner writes,
    // everyone reads.
    for (const char* name : {"fresh.pptx", "older.pptx"})
        EXPECT_EQ(fs::status(dir / name).permissions() & fs::perms::mask,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read)
            << name;
}
// Saves one sample as each of the accepted kinds and checks the names and ids inside, then checks
// that a refused or failed save leaves the file on disk byte for byte as it was.
TEST_F(Pptx, SaveKindsAndRefusals)
{
    Doc doc = Sample();
    // The main part's type follows the kind; upper-case extensions save too.
    for (const char* name : {"a.pptx", "b.PPSX", "c.potx"}) {
        const std::u16string p = Path(name);
        const msoxie::Result r = msoxie::save_presentation(doc.get(), p);
        ASSERT_TRUE(r.ok) << name << ": " << r.reason;
        pkgzip::PackagePtr pkg = pkgzip::zip_package(p);
        pkgzip::Part* main = pkg ? pkg->part(u"/ppt/presentation.xml") : nullptr;
        ASSERT_TRUE(main) << name;
        const std::string type = Narrow(main->content_type().str());
        // The first letter of the name tells which content type to expect: a is a presentation, b
        // a slide show, c a template.
        const char* expect = name[0] == 'a' ? "presentation.main+xml" : name[0] == 'b' ? "slideshow.main+xml" : "template.main+xml";
        EXPECT_NE(type.find(expect), std::string::npos) << type;
        // Part names and identifiers: the master's number without its top bit, the slide's id
        // and the slide's id + 255 in the slide list.
        const int masterId = doc->Masters()->GetFirst()->GetId();
        const std::string masterName = "/ppt/slideMasters/slideMaster" + std::to_string(masterId & 0x7FFFFFFF) + ".xml";
        EXPECT_TRUE(pkg->part(std::u16string(masterName.begin(), masterName.end()))) << masterName;
        // Its theme takes the same number.
        const std::string themeName = "/ppt/theme/theme" + std::to_string(masterId & 0x7FFFFFFF) + ".xml";
        EXPECT_TRUE(pkg->part(std::u16string(themeName.begin(), themeName.end()))) << themeName;
        const auto bytes = main->stream()->content();
        const std::string xml(bytes.begin(), bytes.end());
        // The list entry has the id with its top bit, printed as unsigned: 0x80000001 is written
        // 2147483649. Printed as an int it would be a negative number. The part name above uses
        // the number without that bit.
        EXPECT_NE(xml.find("<p:sldMasterId id=\"" + std::to_string(std::uint32_t(masterId))), std::string::npos) << xml;
        for (const auto& slide : doc->Slides()->Elements()) {
            const std::string slideName = "/ppt/slides/slide" + std::to_string(slide->GetId()) + ".xml";
            EXPECT_TRUE(pkg->part(std::u16string(slideName.begin(), slideName.end()))) << slideName;
            // The format's slide ids begin at 256, so slide 1 is listed as 256, while its part is
            // still called slide1.xml.
            EXPECT_NE(xml.find("<p:sldId id=\"" + std::to_string(slide->GetId() + 255) + "\""), std::string::npos) << xml;
        }
    }
    // A macro kind is refused and the file keeps its bytes.
    std::ofstream(dir / "m.pptm") << "keep";
    EXPECT_FALSE(msoxie::save_presentation(doc.get(), Path("m.pptm")).ok);
    EXPECT_EQ(ReadFile(dir / "m.pptm"), "keep");
    // A write that fails at any step leaves the previous file and no temporary.
    std::ofstream(dir / "old.pptx") << "previous";
    for (int step = 0; step <= 2; ++step) {
        // Makes the commit fail at the given step. The setting is global to the process and would
        // break later saves, so -1 turns it off right after the call.
        pkgzip::set_commit_failure_for_testing(step);
        const msoxie::Result r = msoxie::save_presentation(doc.get(), Path("old.pptx"));
        pkgzip::set_commit_failure_for_testing(-1);
        EXPECT_FALSE(r.ok) << step;
        // Besides being refused, the failure must carry a status code, as the caller needs it to
        // say what went wrong.
        EXPECT_NE(r.status, 0u) << step;
        EXPECT_EQ(ReadFile(dir / "old.pptx"), "previous") << step;
    }
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        files += e.path().string().find(".~") != std::string::npos;
    EXPECT_EQ(files, 0u);
}
// Checks one export with outside tools: the archive with unzip, the parts against the schemas with
// xmllint, and the look and structure with LibreOffice. Each group runs when its tools are
// installed, and the test is skipped only when neither group ran.
TEST_F(Pptx, ExportValidatesAndOpensInLibreOffice)
{
    // A picture on the first slide when the pool is there (documents take the pool when made).
    const PicturePool pool;
    Doc doc = Sample();
    if (pool.ready()) {
        std::ofstream(dir / "pixels.png", std::ios::binary) << kPng;
        ASSERT_TRUE(doc->Slides()->GetFirst()->InsertPictureFile((dir / "pixels.png").u16string(), false));
    }
    const std::filesystem::path file = dir / "peer.pptx";
    const msoxie::Result saved = msoxie::save_presentation(doc.get(), file.u16string());
    ASSERT_TRUE(saved.ok) << saved.reason;
    // Set by either group of checks. It keeps a run without tools from being reported as passed.
    bool ran = false;
    if (Have("/usr/bin/unzip") && Have("/usr/bin/xmllint")) {
        ran = true;
        EXPECT_NE(Shell("/usr/bin/unzip -t '" + file.string() + "'").find("No errors"), std::string::npos);
        const std::filesystem::path x = dir / "x";
        Shell("/usr/bin/unzip -o -q '" + file.string() + "' -d '" + x.string() + "'");
        // The schemas sit beside the checkout.
        const std::string root = std::string(qv_source_root) + "/data/ooxml/";
        if (std::filesystem::exists(root + "pml.xsd")) {
            int parts = 0;
            for (auto& e : std::filesystem::recursive_directory_iterator(x)) {
                // [Content_Types].xml belongs to the packaging format and is not described by
                // these schemas. Relationship parts end in .rels, so the extension already passes
                // them over.
                if (e.path().extension() != ".xml" || e.path().filename() == "[Content_Types].xml")
                    continue;
                // Themes and the table styles have DrawingML roots and need the drawing schema;
                // the remaining parts are checked against the presentation schema.
                const bool drawing = e.path().parent_path().filename() == "theme" || e.path().filename() == "tableStyles.xml";
                const std::string out = Shell("/usr/bin/xmllint --noout --schema '" + root +
                                              (drawing ? "dml-main.xsd" : "pml.xsd") + "' '" + e.path().string() + "'");
                // xmllint prints "validates" on success and "fails to validate" otherwise, so the
                // longer word does not match a failure.
                EXPECT_NE(out.find("validates"), std::string::npos) << e.path() << ": " << out;
                ++parts;
            }
            // A lower bound, so that an archive unpacked to nothing cannot pass with no part
            // checked.
            EXPECT_GE(parts, 10);
        }
    }
    if (Have("/usr/bin/soffice") && Have("/usr/bin/pdftotext")) {
        ran = true;
        const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
        Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pdf --outdir '" +
              dir.string() + "' '" + file.string() + "'");
        ASSERT_TRUE(std::filesystem::exists(dir / "peer.pdf"));
        // The hidden second slide is left out of the PDF.
        EXPECT_NE(Shell("/usr/bin/pdfinfo '" + (dir / "peer.pdf").string() + "'").find("Pages:           2"),
                  std::string::npos);
        // -raw keeps the text in the order of the page content, which the later check that "second
        // line" comes before "Third slide" relies on.
        const std::string text = Shell("/usr/bin/pdftotext -raw '" + (dir / "peer.pdf").string() + "' -");
        for (const char* w : {"Quarterly results", "Bold start", "second line", "Third slide"})
            EXPECT_NE(text.find(w), std::string::npos) << w << " in: " << text;
        EXPECT_EQ(text.find("Second slide"), std::string::npos) << text;
        // The master's footer is searched for twice, the second time from behind the first hit,
        // because it must be drawn on both visible slides.
        const size_t footer = text.find("Company footer");
        ASSERT_NE(footer, std::string::npos) << text;
        EXPECT_NE(text.find("Company footer", footer + 1), std::string::npos) << text; // on both pages
        EXPECT_LT(text.find("second line"), text.find("Third slide"));
        if (pool.ready() && Have("/usr/bin/pdfimages")) {
            // The picture reaches the PDF with its 3 x 2 pixels.
            const std::string images = Shell("/usr/bin/pdfimages -list '" + (dir / "peer.pdf").string() + "'");
            std::istringstream lines(images);
            std::string line;
            bool found = false;
            while (std::getline(lines, line)) {
                std::istringstream fields(line);
                std::string page, num, type;
                int width = 0, height = 0;
                // The listing begins with page, number, type, width and height. Its heading and
                // ruler lines fail at the numeric fields and are passed over. The picture counts
                // only at 3 x 2 pixels, so a scaled or redrawn one does not match.
                if (fields >> page >> num >> type >> width >> height && type == "image" && width == 3 && height == 2)
                    found = true;
            }
            EXPECT_TRUE(found) << images;
        }
        // The notes and the hidden flag reach LibreOffice's own format.
        Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to odp --outdir '" +
              dir.string() + "' '" + file.string() + "'");
        ASSERT_TRUE(std::filesystem::exists(dir / "peer.odp"));
        if (Have("/usr/bin/unzip")) {
            // The PDF leaves out notes and hidden slides, so those two are checked in the
            // converted .odp, where the second slide must be present and marked hidden.
            const std::string content = Shell("/usr/bin/unzip -p '" + (dir / "peer.odp").string() + "' content.xml");
            EXPECT_NE(content.find("Speaker notes here"), std::string::npos);
            EXPECT_NE(content.find("Second slide"), std::string::npos);
            EXPECT_NE(content.find("presentation:visibility=\"hidden\""), std::string::npos);
        }
        // With this variable set to a directory, the package and its PDF are copied there to be
        // looked at after the test's directory is gone.
        if (const char* keep = std::getenv("QVSHOW_KEEP_PPTX")) {
            std::filesystem::copy_file(file, std::filesystem::path(keep) / "peer.pptx",
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::copy_file(dir / "peer.pdf", std::filesystem::path(keep) / "peer.pdf",
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    if (!ran)
        GTEST_SKIP() << "no peer installed";
}
// Reads an export with python-pptx, which finds slides, text frames and notes by following the
// package's relationships. It therefore checks links between parts that schema validation of
// single parts does not cover.
TEST_F(Pptx, PythonPptxReadsOurs)
{
    // Python alone is not enough: importing the module has to succeed too, and a failed import
    // gives a status other than 0.
    if (!Have("/usr/bin/python3") || std::system("/usr/bin/python3 -c 'import pptx' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-pptx is not installed";
    Doc doc = Sample();
    const std::filesystem::path file = dir / "py.pptx";
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), file.u16string()).ok);
    // Prints for each slide the number of shapes, the texts joined by "|", and the notes. Inside
    // the shell's double quotes the script uses single quotes, and the file comes as an argument
    // so that its path need not be quoted for Python.
    const std::string out = Shell("/usr/bin/python3 -c \"import pptx,sys\n"
                                  "p=pptx.Presentation(sys.argv[1])\n"
                                  "for s in p.slides:\n"
                                  "  print(len(s.shapes), '|'.join(sh.text_frame.text for sh in s.shapes if sh.has_text_frame and sh.text_frame.text))\n"
                                  "  print('notes:', s.notes_slide.notes_text_frame.text if s.has_notes_slide else '')\n\" '" +
                                  file.string() + "'");
    // python-pptx joins paragraphs with a newline where the document has "\r". The expected text
    // stops before the line break in the second paragraph, which would appear as a separate
    // character.
    EXPECT_NE(out.find("2 Quarterly results\nBold start"), std::string::npos) << out;
    EXPECT_NE(out.find("notes: Speaker notes here"), std::string::npos) << out;
    EXPECT_NE(out.find("1 Third slide"), std::string::npos) << out;
}

// ---- others to ours ----
TEST_F(Pptx, OpensWhatLibreOfficeWrites)
{
    if (!Have("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    // A flat ODF presentation: two slides of text, the second hidden, in 16:9.
    const std::string fodp = R"fodp(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm" style:print-orientation="landscape"/></style:page-layout>
  <style:style style:name="dp2" style:family="drawing-page"><style:drawing-page-properties presentation:visibility="hidden"/></style:style>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold" fo:font-size="32pt"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation>
  <draw:page draw:name="one" draw:master-page-name="Default">
   <draw:frame svg:x="2cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p><text:span text:style-name="T1">Peer title</text:span></text:p><text:p>Second paragraph</text:p></draw:text-box></draw:frame>
   <draw:g><draw:rect svg:x="2cm" svg:y="8cm" svg:width="2cm" svg:height="1cm"/><draw:rect svg:x="5cm" svg:y="9cm" svg:width="2cm" svg:height="1cm"/></draw:g>
   <presentation:notes><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm"><draw:text-box><text:p>Speaker words</text:p></draw:text-box></draw:frame></presentation:notes>
  </draw:page>
  <draw:page draw:name="pic" draw:master-page-name="Default">
   <draw:frame svg:x="1cm" svg:y="2cm" svg:width="6cm" svg:height="4cm"><draw:image><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAEElEQVR4nGP4z8AAQQxwFgBB0gX7h/C5SAAAAABJRU5ErkJggg==</office:binary-data></draw:image></draw:frame>
   <draw:line svg:x1="1cm" svg:y1="10cm" svg:x2="11cm" svg:y2="12cm"/>
   <draw:ellipse svg:x="12cm" svg:y="2cm" svg:width="4cm" svg:height="4cm"/>
   <draw:rect svg:width="4cm" svg:height="2cm" draw:transform="rotate (-0.523598775598) translate (18cm 8cm)"/>
  </draw:page>
  <draw:page draw:name="two" draw:master-page-name="Default" draw:style-name="dp2">
   <draw:frame svg:x="2cm" svg:y="5cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Hidden words</text:p></draw:text-box></draw:frame>
  </draw:page>
 </office:presentation></office:body></office:document>)fodp";
    std::ofstream(dir / "peer.fodp") << fodp;
    // Pictures need the graphics component's pool.
    const PicturePool pool;
    // Without the pool the picture does not become an object, so the expected number of shapes and
    // the list of wanted ones depend on this.
    const bool graphics = pool.ready();
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pptx --outdir '" +
          dir.string() + "' '" + (dir / "peer.fodp").string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "peer.pptx"));
    Doc doc(new CPDoc);
    const msoxie::Result r = msoxie::load_presentation(doc.get(), (dir / "peer.pptx").u16string());
    ASSERT_TRUE(r.ok) << r.reason;
    // The empty line in the middle is the page of shapes, which has no text but still counts as a
    // slide.
    EXPECT_EQ(Dump(doc.get()), "Peer title\rSecond paragraph notes:Speaker words\n\n[hidden] Hidden words\n");
    // Our own export of it reads back the same slides, texts, notes and flags.
    {
        const std::u16string round = (dir / "round.pptx").u16string();
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), round).ok);
        Doc again(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(again.get(), round).ok);
        EXPECT_EQ(Dump(again.get()), Dump(doc.get()));
        // The dump shows only text, so the number of objects on each slide is compared as well; a
        // lost line or ellipse would otherwise go unseen.
        for (size_t i = 0; i < doc->Slides()->Elements().size(); ++i)
            EXPECT_EQ(again->Slides()->Elements()[i]->ObjectsInZOrder().size(),
                      doc->Slides()->Elements()[i]->ObjectsInZOrder().size()) << i;
    }
    // The group of two rectangles keeps its box.
    {
        const auto first = doc->Slides()->GetFirst()->ObjectsInZOrder();
        // The text frame and the group: two objects, as the group's rectangles are not listed
        // singly.
        ASSERT_EQ(first.size(), 2u);
        CPRectF box;
        ASSERT_TRUE(first[1]->GetBoundingRect(box));
        const float cm = 72 / 2.54f;
        // The rectangles cover 2 to 4 cm by 8 to 9 cm and 5 to 7 cm by 9 to 10 cm, so the box
        // around both is 2, 8, 7, 10. One centimetre is 72 / 2.54, about 28.35 points.
        EXPECT_NEAR(box.left, 2 * cm, 1);
        EXPECT_NEAR(box.top, 8 * cm, 1);
        EXPECT_NEAR(box.right, 7 * cm, 1);
        EXPECT_NEAR(box.bottom, 10 * cm, 1);
    }
    // The picture, the line and the ellipse at their boxes (to the point).
    const auto shapes = doc->Slides()->Elements()[1]->ObjectsInZOrder();
    // Picture, line, ellipse and rectangle make 4, or 3 when pictures cannot be held.
    ASSERT_EQ(shapes.size(), graphics ? 4u : 3u);
    // The rectangle turned by 30 degrees clockwise (-30 in the drawings' counter-clockwise turn).
    EXPECT_NEAR(shapes.back()->GetRotation(), -30, 0.1);
    struct Want {
        LONG type;
        CPRectF box;
    };
    const float cm = 72 / 2.54f;
    // The line is type 20 and the ellipse type 3. The rectangle is last on the slide and is left
    // out of the list, because only its turn is checked.
    std::vector<Want> want = {{20, {1 * cm, 10 * cm, 11 * cm, 12 * cm}}, {3, {12 * cm, 2 * cm, 16 * cm, 6 * cm}}};
    // The picture is first on its page, so it goes to the front of the list. That keeps the
    // indexes of want and shapes in step in the loop below.
    if (graphics)
        want.insert(want.begin(), Want{75, {1 * cm, 2 * cm, 7 * cm, 6 * cm}});
    for (size_t i = 0; i < want.size(); ++i) {
        CPRectF box;
        ASSERT_TRUE(shapes[i]->GetBoundingRect(box));
        EXPECT_EQ(shapes[i]->GetShapeType(), want[i].type) << i;
        EXPECT_NEAR(box.left, want[i].box.left, 1) << i;
        EXPECT_NEAR(box.top, want[i].box.top, 1) << i;
        EXPECT_NEAR(box.right, want[i].box.right, 1) << i;
        EXPECT_NEAR(box.bottom, want[i].box.bottom, 1) << i;
    }
    // 28 x 15.75 cm is no standard size.
    EXPECT_EQ(doc->Settings().pageSetup.sizeKind, 8);
    // In whole numbers 28 x 72 x 100 / 254 is 201600 / 254 = 793, the fraction cut. The height is
    // 15.75 cm, or 446.46 points, cut to 446.
    EXPECT_EQ(doc->Settings().pageSetup.width, 28 * 72 * 100 / 254);
    EXPECT_EQ(doc->Settings().pageSetup.height, 446);
    // The picture keeps its pixels and box through our own export.
    if (graphics) {
        const std::u16string again = (dir / "again.pptx").u16string();
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), again).ok);
        Doc back(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(back.get(), again).ok);
        CPSlideObject* pic = back->Slides()->Elements()[1]->ObjectsInZOrder()[0];
        EXPECT_EQ(pic->GetShapeType(), 75);
        CPRectF box;
        ASSERT_TRUE(pic->GetBoundingRect(box));
        EXPECT_NEAR(box.right - box.left, 6 * cm, 1);
        LONG_PTR id = 0;
        // The attribute set comes with a reference that has to be released, which happens once the
        // value is read.
        IAttributeSet* set = pic->GetAttributeSet();
        ASSERT_TRUE(set);
        // Attribute 260 gives the number of the object's image in the pool; it is passed to
        // GetImageInfo below.
        set->GetAttribute(260, 1, &id);
        set->Release();
        IImageSource* pool = nullptr;
        // Asks COM for the image source again instead of using the object held above. The id is
        // valid there only if this reaches the same images the document uses.
        ASSERT_EQ(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_ALL, qvcom::uuid_of<IImageSource>(),
                                   reinterpret_cast<void**>(&pool)), S_OK);
        IMGINFO info{};
        // The structure's size is filled in before the call, so that the other side can tell which
        // layout it was given.
        info.cb = sizeof info;
        EXPECT_EQ(pool->GetImageInfo(LONG(id), &info), S_OK);
        pool->Release();
        // The original picture measures 3 x 2 pixels. Its box on the slide is 6 cm wide, so these
        // numbers show that the stored pixels were kept and not resampled.
        EXPECT_EQ(info.nWidth, 3);
        EXPECT_EQ(info.nHeight, 2);
    }
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_FALSE(objects.empty());
    const CPText* t = objects.front()->GetText();
    ASSERT_TRUE(t && !t->CharRuns().empty());
    // The 32-point bold style was defined by name in the source and has to arrive as formatting on
    // the run itself.
    EXPECT_EQ(t->CharRuns()[0].format.size, 32);
    EXPECT_TRUE(t->CharRuns()[0].format.style & kStyleBold);
}
// Reads a deck that python-pptx builds from its default template: a title and body filled through
// placeholders, then a free text box on a blank layout. The dump must hold those words and none of
// the layouts' prompts.
TEST_F(Pptx, OpensWhatPythonPptxWrites)
{
    if (!Have("/usr/bin/python3") || std::system("/usr/bin/python3 -c 'import pptx' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-pptx is not installed";
    const std::filesystem::path file = dir / "bypy.pptx";
    // In the default template layout 1 is a title with content and layout 6 is blank, so the
    // second slide has nothing but its text box.
    Shell("/usr/bin/python3 -c \"import pptx,sys\n"
          "p=pptx.Presentation()\n"
          "s=p.slides.add_slide(p.slide_layouts[1]); s.shapes.title.text='Py title'; s.placeholders[1].text='Py body'\n"
          "s=p.slides.add_slide(p.slide_layouts[6]); from pptx.util import Pt\n"
          "tb=s.shapes.add_textbox(Pt(10),Pt(20),Pt(200),Pt(50)); tb.text_frame.text='Free text'\n"
          "p.save(sys.argv[1])\n\" '" + file.string() + "'");
    ASSERT_TRUE(std::filesystem::exists(file));
    Doc doc(new CPDoc);
    const msoxie::Result r = msoxie::load_presentation(doc.get(), file.u16string());
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(Dump(doc.get()), "Py title|Py body\nFree text\n");
}

} // namespace

// Follows layouts and numbering through a save. Each layout must become one master shared by its
// slides, the choice to hide the master's shapes must survive on either level, and a slide's
// number must lead to its part, list entry and notes.
TEST_F(Pptx, LayoutsBecomeChildMastersAndSlideNumbersNameTheirParts)
{
    // Three layouts of one master, the third hiding the master's shapes; five slides, the fifth
    // with notes; the second hides the master's shapes itself.
    pptxtest::DeckSpec deck;
    deck.masterTree = pptxtest::Shape(9, "", 0, 0, 127000, 127000, "<a:p><a:r><a:t>Master mark</a:t></a:r></a:p>");
    // Together with the deck's own first layout these make three, numbered 0, 1 and 2.
    deck.moreLayouts = {"", "showMasterSp=\"0\""};
    // showsMaster is true only where the slide has no hiding attribute and its layout is not 2.
    // Slides 2 and 5 share layout 1 but differ, which shows that the slide's own choice does not
    // pass to the layout's master.
    const struct {
        size_t layout;
        const char* attributes;
        bool showsMaster;
    } cases[] = {{0, "", true}, {1, "showMasterSp=\"0\"", false}, {2, "", false}, {0, "", true}, {1, "", true}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        pptxtest::SlideSpec s(pptxtest::Shape(2, "", 12700, 12700, 127000, 127000,
                                              "<a:p><a:r><a:t>S" + std::to_string(i + 1) + "</a:t></a:r></a:p>"),
                              cases[i].attributes, "", i == 4 ? "Fifth note" : "");
        s.layout = cases[i].layout;
        deck.slides.push_back(s);
    }
    Doc doc = Load(deck);
    const auto slides = doc->Slides()->Elements();
    ASSERT_EQ(slides.size(), std::size(cases));
    // One child master per layout used, each following the slide master.
    std::vector<CPSlide*> children;
    for (const auto& m : doc->Masters()->Elements())
        if (m->GetMaster())
            children.push_back(m.get());
    EXPECT_EQ(children.size(), 3u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        CPSlide* child = slides[i]->GetMaster();
        ASSERT_TRUE(child) << i;
        // Slides 1, 2 and 3 are the first users of layouts 0, 1 and 2. Slide 4 must therefore have
        // the very master of slide 1, and slide 5 that of slide 2; a copy made for each slide
        // would fail.
        EXPECT_EQ(child, slides[cases[i].layout == 0 ? 0 : cases[i].layout == 1 ? 1 : 2]->GetMaster()) << i;
        // A slide shows its master's shapes only when neither it nor its layout hides them.
        const bool shows = (slides[i]->GetMasterFlags() & 1) && (child->GetMasterFlags() & 1);
        EXPECT_EQ(shows, cases[i].showsMaster) << i;
    }
    EXPECT_NE(slides[0]->GetMaster(), slides[1]->GetMaster());
    EXPECT_NE(slides[1]->GetMaster(), slides[2]->GetMaster());

    // Saved: slide number 5 names slide5.xml, its list entry 260 and notesSlide5.xml.
    ASSERT_EQ(slides[4]->GetId(), 5);
    const std::u16string out = Path("numbers.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    // The package is opened directly, so that part names are checked as written and not as our
    // reader would resolve them.
    ASSERT_TRUE(pkg);
    EXPECT_TRUE(pkg->part(u"/ppt/slides/slide5.xml"));
    EXPECT_TRUE(pkg->part(u"/ppt/notesSlides/notesSlide5.xml"));
    const auto bytes = pkg->part(u"/ppt/presentation.xml")->stream()->content();
    // The fifth slide's entry is 5 + 255 = 260.
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("<p:sldId id=\"260\""), std::string::npos);
    // Read back, the layouts and the hidden master shapes stay as they were.
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    const auto again = back->Slides()->Elements();
    ASSERT_EQ(again.size(), std::size(cases));
    // Repeats the check on the copy read back, where the flags have to come from the saved
    // showMasterSp attributes of slides and layouts.
    for (size_t i = 0; i < std::size(cases); ++i) {
        CPSlide* child = again[i]->GetMaster();
        ASSERT_TRUE(child) << i;
        const bool shows = (again[i]->GetMasterFlags() & 1) && (child->GetMasterFlags() & 1);
        EXPECT_EQ(shows, cases[i].showsMaster) << i;
    }
    EXPECT_EQ(Dump(back.get()), Dump(doc.get()));
}
