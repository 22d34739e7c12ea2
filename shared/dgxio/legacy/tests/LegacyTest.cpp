// Legacy VML drawing parts: read into buddies by shape key, buddies found or made by number,
// and written back with the default layout, one shapetype per number and the client data.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/geometry/Parts.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/legacy/Legacy.h"
#include "shared/dgxio/legacy/show/Show.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/vml/VmlStyle.h"

#include "ooxml/oxscopes/Scopes.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

using dgxtest::FakeContext;
using dgxtest::FakeSet;

// Three shapes for the three key cases: an id alone, a spid equal to the id, and an empty spid
// beside a filled id. The first two carry ClientData, and all refer to the one shape type 202.
constexpr const char* k_part =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
    "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
    "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
    "<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>"
    "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\" style=\"position:absolute;width:108pt;height:59.25pt\" "
    "fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/>"
    "<x:ClientData ObjectType=\"Note\"><x:Row>1</x:Row><x:Column>2</x:Column></x:ClientData></v:shape>"
    "<v:shape id=\"_x0000_s1026\" o:spid=\"_x0000_s1026\" type=\"#_x0000_t202\" style=\"width:10pt;height:10pt\">"
    "<x:ClientData ObjectType=\"Note\"><x:Row>3</x:Row><x:Column>0</x:Column></x:ClientData></v:shape>"
    "<v:shape id=\"_x0000_s1030\" o:spid=\"\" type=\"#_x0000_t202\"/>"
    "</xml>";

struct Fixture {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
    dgxio::color::ManagerRef manager;
    Fixture() { scope->color_manager(manager); }
    // The scope was created over the IOSCOPE, so its reference is dropped before the IOSCOPE is
    // destroyed. Leaving it to the member's own destructor would be too late, since that runs
    // after this body.
    ~Fixture()
    {
        scope = dgxio::ScopeRef();
        io->destroy();
    }
    // Takes the same path as read_vml_part, load and then collect_buddies, but from a string and
    // without a package part.
    dgxio::Drawings* read(const std::string& xml)
    {
        auto* drawings = new dgxio::Drawings(scope.get());
        auto* model = new dgxio::VML(scope.get());
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        EXPECT_TRUE(model->load(in));
        dgxio::collect_buddies(*drawings, *model);
        return drawings;
    }
    static std::string save(dgxio::VML* model)
    {
        xmlbind::Stream out;
        EXPECT_TRUE(model->save(out));
        return std::string(out.content().begin(), out.content().end());
    }
};

TEST(LegacyVml, ShapesBecomeBuddiesByKey)
{
    Fixture f;
    dgxio::Drawings* d = f.read(k_part);
    // The empty spid names nothing: the third shape has no buddy.
    ASSERT_EQ(d->buddies.size(), 2u);
    dgxio::DrawingBuddy* first = d->buddy_keys.at(u"_x0000_s1025");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->client_data, nullptr);
    ASSERT_NE(first->shape->preset, nullptr);
    // VML::load skips shapetype elements, so 202 comes from the shape's own type reference.
    EXPECT_EQ(first->shape->preset->shape_type(), 202);
    EXPECT_EQ(d->buddy_keys.count(u"_x0000_s1030"), 0u);

    // 1025 leads to the key of the shape that was read, so the count stays at two. 1027 has no
    // buddy yet: the first request makes the third one, and the second request returns that same
    // buddy.
    EXPECT_EQ(dgxio::buddy_for(*d, 1025), first);
    EXPECT_EQ(d->buddies.size(), 2u);
    dgxio::DrawingBuddy* made = dgxio::buddy_for(*d, 1027);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->shape->id(), 1027);
    EXPECT_EQ(d->buddies.size(), 3u);
    EXPECT_EQ(dgxio::buddy_for(*d, 1027), made);
}

TEST(LegacyVml, WrittenWithLayoutOneShapetypeEachAndClientData)
{
    Fixture f;
    dgxio::Drawings* d = f.read(k_part);
    // Identifiers come from the host; here the numbers of the keys.
    d->buddies[0]->shape->set_id(1025);
    // Buddies keep the order of the markup, so index 1 is the shape with key "_x0000_s1026".
    d->buddies[1]->shape->set_id(1026);
    const std::string out = Fixture::save(dgxio::build_vml(*d));
    const auto layout = out.find("<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>");
    const auto type = out.find("<v:shapetype id=\"_x0000_t202\"");
    const auto shape = out.find("<v:shape id=\"_x0000_s1025\"");
    ASSERT_NE(layout, std::string::npos) << out;
    ASSERT_NE(type, std::string::npos) << out;
    ASSERT_NE(shape, std::string::npos) << out;
    // Offsets in the text prove the order layout, shape type, shape.
    EXPECT_LT(layout, type);
    EXPECT_LT(type, shape);
    // The search starts one character past the first hit, so it can only find a second definition.
    EXPECT_EQ(out.find("<v:shapetype", type + 1), std::string::npos) << out; // one for both shapes
    EXPECT_NE(out.find("<x:ClientData ObjectType=\"Note\"><x:Row>1</x:Row>"), std::string::npos) << out;
    // Lengths are written with two decimals, and this style has no position because the source
    // gave none. The shape also comes out without a spid, so reading it back has to fall back to
    // the id for its key.
    EXPECT_NE(out.find("<v:shape id=\"_x0000_s1026\" style=\"width:10.00pt;height:10.00pt;\" type=\"#_x0000_t202\">"),
              std::string::npos)
        << out;

    // Read back, the written part gives the same buddies.
    dgxio::Drawings* again = f.read(out);
    EXPECT_EQ(again->buddies.size(), 2u);
    EXPECT_EQ(again->buddy_keys.count(u"_x0000_s1026"), 1u);
}

TEST(LegacyVml, TypesWithoutWriterGetThePictureFrame)
{
    Fixture f;
    auto* d = new dgxio::Drawings(f.scope.get());
    // Nothing was read here, so this call makes the buddy and numbers its shape 1025.
    dgxio::DrawingBuddy* b = dgxio::buddy_for(*d, 1025);
    FakeContext ctx(f.manager);
    FakeSet set;
    dgxio::import_as_picture_frame(*b, ctx, &set);
    ASSERT_NE(b->shape->preset, nullptr);
    EXPECT_EQ(b->shape->preset->shape_type(), 75);
    b->shape->preset->spt = 1; // a rectangle has no shapetype writer
    // Left is the smaller of 10 and 110, which gives the margin-left of 10.00pt expected below;
    // the width comes to 100pt and the height to 50pt.
    b->set_bounds(10, 20, 110, 70, 0);
    const std::string out = Fixture::save(dgxio::build_vml(*d));
    // The id and spt follow the geometry's number 1, while the path is the picture frame's.
    // Together they show that the fallback relabels type 75 and does not write it as 75.
    EXPECT_NE(out.find("<v:shapetype id=\"_x0000_t1\""), std::string::npos) << out;
    EXPECT_NE(out.find("o:spt=\"1\""), std::string::npos) << out;
    EXPECT_NE(out.find("path=\"m@4@5l@4@11@9@11@9@5xe\""), std::string::npos) << out;
    EXPECT_NE(out.find("margin-left:10.00pt"), std::string::npos) << out;
}

// Counts its calls, so a test can tell one request for the package part from several.
struct Initializer : dgxio::ADrawingInitializer {
    pkgzip::Part* part = nullptr;
    int asked = 0;
    pkgzip::Part* create_vml_part(dgxio::DrawingPart&) override
    {
        ++asked;
        return part;
    }
};

TEST(LegacyVml, SlidePartsAskForTheirPackagePartOnce)
{
    Fixture f;
    // With neither a package part nor an initializer there is nowhere to write to, so the call
    // gives null and leaves no half-made buddy behind.
    dgxio::DrawingPart* none = dgxio::create_slide_drawing_part(f.scope.get(), nullptr);
    EXPECT_EQ(dgxio::buddy_for(*none, 1025), nullptr);
    EXPECT_TRUE(none->drawings->buddies.empty());

    // A new package of a file that does not exist: nothing is written to it here.
    auto package = pkgzip::zip_package(qvwin::FromLinuxPath(
        (std::filesystem::temp_directory_path() / ("qv-dgxlegacy-" + std::to_string(::getpid()) + ".pptx")).string()));
    ASSERT_TRUE(package);
    pkgzip::Part* vml = package->create_raw_part(pkgzip::URI(u"/ppt/drawings/vmlDrawing1.vml"),
                                                 pkgzip::URI(u"application/vnd.openxmlformats-officedocument.vmlDrawing"));
    ASSERT_NE(vml, nullptr);
    Initializer init;
    init.part = vml;
    // The part starts without a package part; the first buddy_for below fetches it from init.
    dgxio::DrawingPart* slide = dgxio::create_slide_drawing_part(f.scope.get(), &init);
    dgxio::DrawingBuddy* b = dgxio::buddy_for(*slide, 1025);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(dgxio::buddy_for(*slide, 1026)->shape->id(), 1026);
    // Two buddies were requested but the initializer was asked once, because the scope kept the
    // part from the first request.
    EXPECT_EQ(init.asked, 1);
    EXPECT_EQ(dgxio::find_buddy(*slide, u"_x0000_s1025"), b);
    // A failed lookup must give null and not make a buddy, unlike buddy_for.
    EXPECT_EQ(dgxio::find_buddy(*slide, u"_x0000_s9"), nullptr);

    // Written into the part and read back from it.
    FakeContext ctx(f.manager);
    FakeSet set;
    // Only the first buddy gets a geometry. The second is written without one and must still come
    // back, hence the count of two at the end.
    dgxio::set_picture_frame(*b, ctx, &set);
    ASSERT_TRUE(dgxio::write_vml_part(*slide));
    // A second drawing part over the same package part starts with no buddies of its own, so
    // whatever it finds came from the written markup.
    dgxio::DrawingPart* again = f.scope->factory()->create_drawing_part(f.scope.get(), vml);
    dgxio::read_vml_part(*again);
    EXPECT_EQ(again->drawings->buddies.size(), 2u);
    EXPECT_NE(dgxio::find_buddy(*again, u"_x0000_s1026"), nullptr);
}

} // namespace
