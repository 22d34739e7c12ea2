// Sounds and movies on slides, read from a deck built in the test and saved: each picture's media
// goes back with it (the media part's bytes and type, or the file it links to), named from the
// picture's properties as it was read. A save dropped them and kept the bare picture.
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PptxTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using pptxtest::Pptx;

const std::u16string kRels = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A picture of the test's PNG (relationship rId2) whose properties hold `media`.
std::string MediaPicture(int id, const std::string& media)
{
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"m" + std::to_string(id) +
           "\"/><p:cNvPicPr/><p:nvPr>" + media + "</p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/>"
           "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"254000\" y=\"127000\"/>"
           "<a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
}

// The target a slide relationship of the id has: the part's name, or the external address.
struct Target {
    std::u16string type, target;
    bool external = false;
    std::string bytes, contentType;
};
Target RelatedBy(pkgzip::Package& pkg, const std::string& id)
{
    Target out;
    for (pkgzip::Part* part : pkg.parts())
        if (part->name().str().rfind(u"/ppt/slides/slide", 0) == 0)
            if (const pkgzip::Relationship* r = part->relationships().by_id(std::u16string(id.begin(), id.end()))) {
                out.type = r->type().str();
                out.external = r->mode() == pkgzip::target_mode::external;
                out.target = r->target_uri().str();
                if (pkgzip::Part* media = r->target_part()) {
                    const auto bytes = media->stream()->content();
                    out.bytes.assign(bytes.begin(), bytes.end());
                    const std::u16string& type = media->content_type().str();
                    out.contentType.assign(type.begin(), type.end());
                }
            }
    return out;
}

TEST_F(Pptx, SoundsAndMoviesGoBackWithTheirPictures)
{
    const pptxtest::GraphicsClasses classes;
    if (!classes.ready())
        GTEST_SKIP() << "the graphics component is not built";
    const std::string movie = std::string("\0\0\0\x18" "ftypmp42", 12) + std::string(300, '\x5A');
    const std::string sound = std::string("ID3\x03", 4) + std::string(200, '\x11');
    pptxtest::DeckSpec deck;
    // rId1 the layout, rId2 the picture, rId3 the movie, rId4 the sound, rId5 a linked movie.
    deck.slides.push_back({MediaPicture(4, "<a:videoFile r:link=\"rId3\"/>") +
                           MediaPicture(5, "<a:audioFile r:link=\"rId4\"/>") +
                           MediaPicture(6, "<a:videoFile r:link=\"rId5\"/>") + MediaPicture(7, "")});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png", kRels + u"image", pptxtest::kPng, 0});
    deck.extras.push_back({u"/ppt/media/media1.mp4", u"video/mp4", kRels + u"video", movie, 0});
    deck.extras.push_back({u"/ppt/media/media2.mp3", u"audio/mpeg", kRels + u"audio", sound, 0});
    deck.extras.push_back({u"file:///talks/opening.avi", u"", kRels + u"video", "", 0});
    Doc doc = Load(deck);
    ASSERT_EQ(doc->Slides()->GetFirst()->ObjectsInZOrder().size(), 4u);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "saved" : "opened again and saved");
        const std::u16string out = Path("out" + std::to_string(round) + ".pptx");
        const msoxie::Result saved = msoxie::save_presentation(doc.get(), out);
        ASSERT_TRUE(saved.ok) << saved.reason;
        const std::string slide = SlideXml(out);
        pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
        ASSERT_TRUE(pkg);
        const std::regex named("<a:(videoFile|audioFile) r:link=\"(rId[0-9]+)\"/>");
        const struct {
            const char* element;
            std::u16string type;
            std::string bytes, contentType;
            std::u16string external;
        } want[] = {
            {"videoFile", kRels + u"video", movie, "video/mp4", u""},
            {"audioFile", kRels + u"audio", sound, "audio/mpeg", u""},
            {"videoFile", kRels + u"video", "", "", u"file:///talks/opening.avi"},
        };
        size_t n = 0;
        for (auto it = std::sregex_iterator(slide.begin(), slide.end(), named); it != std::sregex_iterator(); ++it, ++n) {
            ASSERT_LT(n, std::size(want)) << slide;
            SCOPED_TRACE(n);
            EXPECT_EQ((*it)[1].str(), want[n].element);
            const Target t = RelatedBy(*pkg, (*it)[2].str());
            EXPECT_EQ(t.type, want[n].type);
            EXPECT_EQ(t.bytes, want[n].bytes);
            EXPECT_EQ(t.contentType, want[n].contentType);
            EXPECT_EQ(t.external, !want[n].external.empty());
            if (t.external) {
                EXPECT_EQ(t.target, want[n].external);
            }
        }
        EXPECT_EQ(n, std::size(want)) << slide;
        Doc again(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(again.get(), out).ok);
        doc = std::move(again);
    }
}

} // namespace
