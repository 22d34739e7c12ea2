// Click and pointer-over actions of shapes and text runs: read into the presentation, written
// back by a save with their targets as read, and moved with their text by an edit.
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PptxTestSupport.h"
#include "apps/qvshow/text/Text.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using pptxtest::Pptx;

const std::u16string kRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The relationships of a saved package's part: (type's last segment, target, external).
struct Rel {
    std::u16string kind, target;
    bool external;
    bool operator==(const Rel&) const = default;
};
std::vector<Rel> RelsOf(const std::u16string& file, const std::u16string& name)
{
    std::vector<Rel> out;
    pkgzip::PackagePtr pkg = pkgzip::zip_package(file);
    pkgzip::Part* part = pkg ? pkg->part(name) : nullptr;
    for (std::size_t i = 0; part && i < part->relationships().count(); ++i)
        if (const pkgzip::Relationship* r = part->relationships().at(i)) {
            const std::u16string& type = r->type().str();
            const std::u16string kind = type.substr(type.find_last_of(u'/') + 1);
            if (kind != u"slideLayout" && kind != u"notesSlide")
                out.push_back({kind, r->target_uri().str(), r->mode() == pkgzip::target_mode::external});
        }
    return out;
}

std::string PartXml(const std::u16string& file, const std::u16string& name)
{
    pkgzip::PackagePtr pkg = pkgzip::zip_package(file);
    pkgzip::Part* part = pkg ? pkg->part(name) : nullptr;
    if (!part)
        return {};
    const auto bytes = part->stream()->content();
    return std::string(bytes.begin(), bytes.end());
}

std::u16string SlidePart(CPSlide* slide)
{
    return u"/ppt/slides/slide" + qvwin::FromUtf8(std::to_string(slide->GetId())) + u".xml";
}

// A shape with a text of three runs, "see ", "the site" and " now"; `shapeLink` goes into its
// cNvPr, `runLink` into the second run's properties.
std::string LinkedShape(const std::string& shapeLink, const std::string& runLink)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"7\" name=\"s\">" + shapeLink +
           "</p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2540000\" "
           "cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/>"
           "<a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>see </a:t></a:r><a:r><a:rPr lang=\"en-US\">" +
           runLink + "</a:rPr><a:t>the site</a:t></a:r><a:r><a:rPr lang=\"en-US\"/><a:t> now</a:t></a:r></a:p>"
           "</p:txBody></p:sp>";
}

// A theme whose hyperlink colour (0000FF) is none of its accents.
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

// Saves as the program does, gathering what the save says.
BOOL SaveSaying(CPDoc* doc, const std::u16string& path, std::u16string& said)
{
    static std::u16string* into;
    into = &said;
    said.clear();
    qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
        *into += std::u16string(text ? text : u"") + u"\n";
        return IDOK;
    });
    const BOOL saved = doc->OnSaveDocument(path.c_str());
    qvmfc::SetMessageBoxHook(nullptr);
    return saved;
}

// Each place a hyperlink stands (a shape's click and pointer-over, a run's click and
// pointer-over) with each form of outside target: the presentation keeps it, the save writes it
// back with its target byte for byte, External, at the same place, and says nothing of it; the
// file read again holds it where it was. (They were named by the save and left out.)
TEST_F(Pptx, EveryHyperlinkGoesBackAsReadAtItsPlace)
{
    const struct {
        const char* name;
        bool onShape, hover;
        const char* element;
    } places[] = {
        {"shape click", true, false, "hlinkClick"},
        {"shape hover", true, true, "hlinkHover"},
        {"run click", false, false, "hlinkClick"},
        {"run hover", false, true, "hlinkMouseOver"},
    };
    for (const auto& place : places)
        for (const std::u16string target : {u"http://host/page.html", u"/etc/shadow", u"../../x/passwd",
                                            u"\\\\host\\share\\deck.pptx", u"file:///C:/docs/deck.pptx",
                                            u"mailto:someone@example.com?subject=Hi%20There"}) {
            SCOPED_TRACE(std::string(place.name) + " -> " + qvwin::ToUtf8(target));
            const std::string link = std::string("<a:") + place.element + " r:id=\"rId2\" tooltip=\"Go\"/>";
            pptxtest::DeckSpec deck;
            deck.slides.push_back({LinkedShape(place.onShape ? link : "", place.onShape ? "" : link)});
            deck.extras.push_back({target, u"", kRel + u"hyperlink", "", 0});
            Doc doc = Load(deck);
            CPSlide* slide = doc->Slides()->GetFirst().get();
            ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
            CPSlideObject* object = slide->ObjectsInZOrder()[0];
            CPClickLink expected;
            expected.hover = place.hover;
            expected.target = target;
            expected.tooltip = u"Go";
            if (place.onShape) {
                EXPECT_EQ(object->ClickLinks(), std::vector<CPClickLink>{expected});
                EXPECT_TRUE(object->GetText()->ClickLinks().empty());
            } else {
                EXPECT_TRUE(object->ClickLinks().empty());
                EXPECT_EQ(object->GetText()->ClickLinks(), (std::vector<CPTextClickLink>{{4, 12, expected}}));
            }

            const std::u16string out = Path("out.pptx");
            std::filesystem::remove(dir / "out.pptx");
            std::u16string said;
            ASSERT_TRUE(SaveSaying(doc.get(), out, said)) << qvwin::ToUtf8(said);
            EXPECT_EQ(said.find(target), std::u16string::npos) << qvwin::ToUtf8(said);
            const std::u16string part = SlidePart(slide);
            EXPECT_EQ(RelsOf(out, part), (std::vector<Rel>{{u"hyperlink", target, true}}));
            const std::string xml = PartXml(out, part);
            const size_t at = xml.find(std::string("<a:") + place.element + " ");
            ASSERT_NE(at, std::string::npos) << xml;
            EXPECT_NE(xml.find("tooltip=\"Go\"", at), std::string::npos) << xml;
            // A run's link is on the linked words' run alone.
            if (!place.onShape) {
                EXPECT_NE(xml.find("</a:rPr><a:t>the site</a:t>", at), std::string::npos) << xml;
            }

            Doc again(new CPDoc);
            ASSERT_TRUE(msoxie::load_presentation(again.get(), out).ok);
            CPSlideObject* back = again->Slides()->GetFirst()->ObjectsInZOrder().at(0);
            if (place.onShape) {
                EXPECT_EQ(back->ClickLinks(), std::vector<CPClickLink>{expected});
            } else {
                EXPECT_EQ(back->GetText()->ClickLinks(), (std::vector<CPTextClickLink>{{4, 12, expected}}));
            }
        }
}

// A jump to another slide goes back as a relationship to that slide's saved part, an action of
// its own (the next slide) with the empty id the files give it; a jump to a slide deleted since
// the file was read is left out, with no relationship left behind.
TEST_F(Pptx, JumpsGoBackToTheirSlideAndActionsAsRead)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({LinkedShape("<a:hlinkClick r:id=\"rId2\" action=\"ppaction://hlinksldjump\" highlightClick=\"1\"/>",
                                       "<a:hlinkClick r:id=\"\" action=\"ppaction://hlinkshowjump?jump=nextslide\"/>")});
    deck.slides.push_back({pptxtest::Shape(2, "", 0, 0, 127000, 127000, "<a:p><a:r><a:t>second</a:t></a:r></a:p>")});
    deck.extras.push_back({u"/ppt/slides/slide2.xml", u"application/xml", kRel + u"slide", "", 0});
    Doc doc = Load(deck);
    CPSlide* first = doc->Slides()->GetAt(0).get();
    CPSlide* second = doc->Slides()->GetAt(1).get();
    ASSERT_TRUE(first && second);
    CPSlideObject* object = first->ObjectsInZOrder().at(0);
    ASSERT_EQ(object->ClickLinks().size(), 1u);
    EXPECT_EQ(object->ClickLinks()[0].slideId, std::uint32_t(second->GetId()));
    EXPECT_EQ(object->ClickLinks()[0].action, u"ppaction://hlinksldjump");
    EXPECT_EQ(object->ClickLinks()[0].highlightClick, std::optional<bool>(true));
    ASSERT_EQ(object->GetText()->ClickLinks().size(), 1u);
    EXPECT_EQ(object->GetText()->ClickLinks()[0].link.action, u"ppaction://hlinkshowjump?jump=nextslide");

    const std::u16string out = Path("out.pptx");
    std::u16string said;
    ASSERT_TRUE(SaveSaying(doc.get(), out, said)) << qvwin::ToUtf8(said);
    const std::vector<Rel> rels = RelsOf(out, SlidePart(first));
    ASSERT_EQ(rels.size(), 1u);
    EXPECT_EQ(rels[0].kind, u"slide");
    EXPECT_FALSE(rels[0].external);
    {
        // The relationship leads to the part the second slide was saved as.
        pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
        pkgzip::Part* part = pkg->part(SlidePart(first));
        ASSERT_TRUE(part && part->relationships().count());
        const pkgzip::Relationship* jump = part->relationships().first_of_type(pkgzip::URI(kRel + u"slide"));
        ASSERT_TRUE(jump && jump->target_part());
        EXPECT_EQ(jump->target_part()->name().str(), SlidePart(second));
    }
    const std::string xml = PartXml(out, SlidePart(first));
    EXPECT_NE(xml.find("action=\"ppaction://hlinksldjump\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("r:id=\"\" action=\"ppaction://hlinkshowjump?jump=nextslide\""), std::string::npos) << xml;

    Doc again(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(again.get(), out).ok);
    CPSlideObject* back = again->Slides()->GetAt(0)->ObjectsInZOrder().at(0);
    ASSERT_EQ(back->ClickLinks().size(), 1u);
    EXPECT_EQ(back->ClickLinks()[0].slideId, std::uint32_t(again->Slides()->GetAt(1)->GetId()));

    // The slide it jumped to is gone: the jump goes with it, the action stays.
    CPSelection* selection = doc->GetSelection();
    selection->GetSlides()->RemoveAll();
    selection->SelectSlide(second, 0);
    selection->DeleteSlides(1);
    ASSERT_EQ(doc->Slides()->GetCount(), 1);
    std::filesystem::remove(dir / "out.pptx");
    ASSERT_TRUE(SaveSaying(doc.get(), out, said)) << qvwin::ToUtf8(said);
    EXPECT_TRUE(RelsOf(out, SlidePart(first)).empty());
    const std::string left = PartXml(out, SlidePart(first));
    EXPECT_EQ(left.find("hlinksldjump"), std::string::npos) << left;
    EXPECT_NE(left.find("jump=nextslide"), std::string::npos) << left;
}

// A run's link keeps the colour it showed in over a save: the link says that its run shows in
// the run's own colour, as a saved theme's hyperlink colour is one of its accents. (Read again,
// the link showed in that accent.)
TEST_F(Pptx, ASavedLinkShowsInTheColourItShowedIn)
{
    pptxtest::DeckSpec deck;
    deck.theme = Theme();
    deck.slides.push_back({LinkedShape("", "<a:hlinkClick r:id=\"rId2\"/>")});
    deck.extras.push_back({u"http://host/", u"", kRel + u"hyperlink", "", 0});
    Doc doc = Load(deck);
    auto linkColour = [](CPDoc* d) {
        const CPText* text = d->Slides()->GetFirst()->ObjectsInZOrder().at(0)->GetText();
        for (const CharRun& run : text->CharRuns())
            if (run.start <= 4 && 4 < run.end)
                return std::make_pair(run.format.color, (run.format.style & kStyleUnderline) != 0);
        return std::make_pair(DWORD(0), false);
    };
    const auto shown = linkColour(doc.get());
    ASSERT_TRUE(shown.second);
    ASSERT_EQ(shown.first, 0xFEFF0000u); // the theme's hyperlink colour, 0x00BBGGRR
    const std::u16string out = Path("out.pptx");
    std::u16string said;
    ASSERT_TRUE(SaveSaying(doc.get(), out, said)) << qvwin::ToUtf8(said);
    EXPECT_NE(PartXml(out, SlidePart(doc->Slides()->GetFirst().get())).find("<ahyp:hlinkClr "), std::string::npos);
    Doc again(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(again.get(), out).ok);
    EXPECT_EQ(linkColour(again.get()), shown);
}

// An edit moves a run's link with its words: text before it shifts it, a change inside it
// stretches it, and deleting its words takes it away.
TEST(ClickLinks, AnEditMovesALinkWithItsWords)
{
    CPClickLink link;
    link.target = u"http://host/";
    const struct {
        const char16_t* after;
        std::vector<CPTextClickLink> links;
    } cases[] = {
        {u"see the site now", {{4, 12, link}}},
        {u"please see the site now", {{11, 19, link}}},
        {u"see the web site now", {{4, 16, link}}},
        {u"see the site", {{4, 12, link}}},
        {u"see  now", {}},
        {u"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qvwin::ToUtf8(c.after));
        CPText text;
        text.StoreText(u"see the site now");
        text.SetClickLinks({{4, 12, link}});
        text.ChangeText(c.after);
        EXPECT_EQ(text.ClickLinks(), c.links);
    }
}

} // namespace
