// An embedded object whose class does not run here, read from a deck built in the test and saved:
// the object goes back with its storage's bytes, its names and its metafile picture.
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PptxTestSupport.h"
#include "apps/qvshow/pptx/tests/SlideDump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using pptxtest::Pptx;

// A bare Windows metafile (no placeable header) whose only drawing is the text at (100, 200).
std::string BareMetafileSaying(const std::string& text)
{
    std::vector<std::uint16_t> words;
    // Each record is a size in 16-bit words (low word first), a function number, then parameters.
    // The size counts its own two words and the function word, hence the 3: the window origin with
    // two parameters is 5 words long.
    auto record = [&](std::uint16_t function, const std::vector<std::uint16_t>& params) {
        const std::uint32_t size = std::uint32_t(3 + params.size());
        words.push_back(std::uint16_t(size));
        words.push_back(std::uint16_t(size >> 16));
        words.push_back(function);
        words.insert(words.end(), params.begin(), params.end());
    };
    record(0x020B, {0, 0});       // window origin
    // Metafile parameters are stored in reverse order of the call's arguments, so height comes
    // before width here, and y before x in the text record.
    record(0x020C, {1000, 2000}); // window extent: 2000 wide, 1000 high
    // The count is in characters, not words, and is taken before padding: "Concession" gives 10,
    // followed by five words of text.
    std::vector<std::uint16_t> out{std::uint16_t(text.size())};
    // Two characters share a word, the first in the low byte. An odd last character gets a zero
    // high byte, which the count above leaves out.
    for (size_t i = 0; i < text.size(); i += 2)
        out.push_back(std::uint16_t(std::uint8_t(text[i]) | (i + 1 < text.size() ? std::uint8_t(text[i + 1]) << 8 : 0)));
    out.push_back(200);
    out.push_back(100);
    record(0x0521, out); // text out
    record(0x0000, {});  // end of file
    // The total covers the nine header words as well. For "Concession" the records take 5 + 5 + 11
    // + 3 = 24 words, so the header says 33 and the result is 66 bytes.
    const std::uint32_t total = std::uint32_t(9 + words.size());
    // The seventh word is the size of the longest record. That is the text record for any text:
    // even an empty one takes 6 words against 5 for the window records.
    std::vector<std::uint16_t> header{1, 9, 0x0300, std::uint16_t(total), std::uint16_t(total >> 16), 0,
                                      std::uint16_t(3 + out.size()), 0, 0};
    header.insert(header.end(), words.begin(), words.end());
    std::string bytes;
    // Words are split low byte first, so the bytes come out the same whatever the host's byte
    // order.
    for (std::uint16_t w : header) {
        bytes.push_back(char(w & 0xFF));
        bytes.push_back(char(w >> 8));
    }
    return bytes;
}

// Gives the content of the first part whose name begins with `prefix`. With no match it returns an
// empty string and leaves `name` untouched, so a caller can tell a missing part from an empty one
// by the name.
std::string PartBytes(pkgzip::Package& pkg, const std::u16string& prefix, std::u16string* name = nullptr)
{
    for (pkgzip::Part* part : pkg.parts())
        if (part->name().str().rfind(prefix, 0) == 0) {
            if (name)
                *name = part->name().str();
            const auto bytes = part->stream()->content();
            return std::string(bytes.begin(), bytes.end());
        }
    return {};
}

// The PowerPoint form: the frame's object names its shape in the slide's VML drawing, whose
// picture is the metafile; the class is no server of ours, so the slide shows the picture.
TEST_F(Pptx, ForeignObjectGoesBackWithItsStorageAndMetafile)
{
    // Stays in scope to the end of the test, as the second load and the drawing come last.
    const pptxtest::DrawingClasses classes;
    if (!classes.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // The compound file signature and filler make 512 bytes; the four bytes after them give a
    // length of 516, so a copy cut or padded to whole 512-byte sectors would not compare equal.
    const std::string storage = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\x07') + "tail";
    const std::string wmf = BareMetafileSaying("Concession");
    pptxtest::DeckSpec deck;
    // Two references must agree with the parts added below: `spid` with the id of the VML shape,
    // and rId3 with the embedding. The frame's 2540000 by 1270000 EMU is the shape's 200 by 100
    // points, at 12700 to the point.
    deck.slides.push_back({"<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Object 3\"/><p:cNvGraphicFramePr/>"
                           "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"2540000\" "
                           "cy=\"1270000\"/></p:xfrm><a:graphic><a:graphicData "
                           "uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\"><p:oleObj spid=\"_x0000_s1026\" "
                           "name=\"Slide\" r:id=\"rId3\" imgW=\"100\" imgH=\"50\" progId=\"Foreign.Slide.8\"><p:embed/>"
                           "</p:oleObj></a:graphicData></a:graphic></p:graphicFrame>"});
    deck.extras.push_back({u"/ppt/drawings/vmlDrawing1.vml", u"application/vnd.openxmlformats-officedocument.vmlDrawing",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing",
                           "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
                           "<v:shape id=\"_x0000_s1026\" style=\"position:absolute;width:200pt;height:100pt\">"
                           "<v:imagedata o:relid=\"rId1\" o:title=\"\"/></v:shape></xml>",
                           0});
    // The last field hangs the picture on the drawing instead of the slide. It is therefore rId1
    // among the drawing's own relationships, and takes no id from the slide's.
    deck.extras.push_back({u"/ppt/media/image1.wmf", u"image/x-wmf",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", wmf, 0,
                           u"/ppt/drawings/vmlDrawing1.vml"});
    // On the slide the layout is rId1 and the drawing rId2, which makes this rId3; reordering the
    // extras would break the frame's reference.
    deck.extras.push_back({u"/ppt/embeddings/oleObject1.bin", u"application/vnd.openxmlformats-officedocument.oleObject",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject", storage, 0});
    Doc doc = Load(deck);
    // The VML shape only supplies the picture and must not be read as a second object.
    ASSERT_EQ(doc->Slides()->GetFirst()->ObjectsInZOrder().size(), 1u);
    const std::u16string out = Path("out.pptx");
    const msoxie::Result saved = msoxie::save_presentation(doc.get(), out);
    ASSERT_TRUE(saved.ok) << saved.reason;

    const std::string slide = SlideXml(out);
    EXPECT_NE(slide.find("uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\""), std::string::npos) << slide;
    EXPECT_NE(slide.find("<p:oleObj "), std::string::npos) << slide;
    EXPECT_NE(slide.find("name=\"Slide\""), std::string::npos) << slide;
    EXPECT_NE(slide.find("progId=\"Foreign.Slide.8\""), std::string::npos) << slide;
    EXPECT_NE(slide.find("<p:embed/>"), std::string::npos) << slide;
    // The search starts after the object's end tag, so a picture held inside the object would not
    // count.
    EXPECT_EQ(slide.find("<p:pic>", slide.find("</p:oleObj>")), std::string::npos) << "no picture beside the object";

    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    ASSERT_TRUE(pkg);
    std::u16string embedding, picture;
    EXPECT_EQ(PartBytes(*pkg, u"/ppt/embeddings/", &embedding), storage);
    // The part's name is taken from the package, not assumed, and the type and relationship checks
    // below depend on it, so the test stops here without one.
    ASSERT_FALSE(embedding.empty());
    EXPECT_EQ(pkg->part(pkgzip::URI(embedding))->content_type().str(), u"application/vnd.openxmlformats-officedocument.oleObject");
    // The picture stays the metafile it was, bytes and all.
    EXPECT_EQ(PartBytes(*pkg, u"/ppt/media/", &picture), wmf);
    EXPECT_EQ(picture.substr(picture.size() - 4), u".wmf");
    // Matching bytes alone would not show that the slide can reach the part. Some slide must have
    // a relationship of the object type whose target is that very part.
    bool related = false;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str().rfind(u"/ppt/slides/slide", 0) == 0)
            for (std::size_t i = 0; i < part->relationships().count(); ++i)
                related = related || (part->relationships().at(i)->type().str() ==
                                          u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject" &&
                                      part->relationships().at(i)->target_part() == pkg->part(pkgzip::URI(embedding)));
    EXPECT_TRUE(related);

    // Opened again, the object shows its metafile's words, and a second save keeps it whole.
    Doc again(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(again.get(), out).ok);
    // The word stands only in the metafile, not in the slide's XML, so finding it in the drawing
    // shows that the picture was played.
    const std::string drawn = pptxtest::DumpSlideDrawing(again->Slides()->GetFirst().get());
    EXPECT_NE(drawn.find("text \"Concession\""), std::string::npos) << drawn;
    const std::u16string twice = Path("twice.pptx");
    ASSERT_TRUE(msoxie::save_presentation(again.get(), twice).ok);
    pkgzip::PackagePtr second = pkgzip::zip_package(twice);
    ASSERT_TRUE(second);
    // Compared with the original bytes and not with the first save's, so a loss in either round
    // shows.
    EXPECT_EQ(PartBytes(*second, u"/ppt/embeddings/"), storage);
    EXPECT_EQ(PartBytes(*second, u"/ppt/media/"), wmf);
}

} // namespace
