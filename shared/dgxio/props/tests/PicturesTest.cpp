// Picture fills through a package's relationships and a recording image pool.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/Pictures.h"
#include "shared/dgxio/tables/PresetGeometry.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_BlipFillProperties.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;
namespace fs = std::filesystem;
using dgxtest::FakeContext;
using dgxtest::FakeSet;

constexpr const char* k_a = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                            " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Builds a package with a document part and an image part, so that picture fills can follow a
// relationship id to an image. The pool is handed over as a raw pointer and is declared before
// scope, which makes it outlive the scope. The directory is named after the process id, so two
// fixtures of one process must not be alive together.
struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("qv-dgxpictures-" + std::to_string(::getpid()));
    pkgzip::PackagePtr package;
    pkgzip::Part* doc = nullptr;
    std::u16string rel;
    dgxtest::FakePool pool;
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    dgxio::ScopeRef scope;
    dgxio::color::ManagerRef manager;
    Fixture()
    {
        fs::create_directories(dir);
        package = pkgzip::zip_package(qvwin::FromLinuxPath((dir / "t.docx").string()));
        doc = package->create_part(u"/word/document.xml", u"text/xml");
        // The image is just the three bytes "PNG". That is enough, because the tests look at the
        // number that ends up in the attributes and not at the picture.
        pkgzip::Part* image = package->create_raw_part(u"/word/media/image1.png", u"image/png");
        image->stream()->write(std::string_view("PNG"));
        // The id is kept for embed(), which puts it into the blip. A made-up id would not lead to
        // the image part.
        rel = doc->relationships().add(image, dgxio::k_image_relationship)->id();
        auto images = qvo::smart_pointer<dgxio::CImages>(new qvo::FINAL_ref_count<dgxio::CImages>(u"/word/media/img"));
        // The fake pool is set before the images object reaches the scope, so pictures are counted
        // there from the first use.
        images->set_pool_for_testing(&pool);
        // The scope is created here and not in a member initialiser, since it needs the document
        // part and the images object built above.
        scope = dgxio::create_scope(doc, io, dgxio::ImagesRef(images.get()));
        scope->color_manager(manager);
    }
    ~Fixture()
    {
        scope = dgxio::ScopeRef();
        io->destroy();
        std::error_code ec;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the whole test program; a directory that cannot be removed is ignored.
        fs::remove_all(dir, ec);
    }
    dml::C_CT_BlipFillProperties* blip(const std::string& inner)
    {
        std::string xml = std::string("<a:blipFill") + k_a + ">" + inner + "</a:blipFill>";
        auto* root = dml::C_CT_BlipFillProperties::create(io->ct_scope());
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        EXPECT_TRUE(xmlbind::sax::load_element_here(io, nullptr, in, root));
        return root;
    }
    // Narrows each character to one byte, which is enough for relationship ids such as rId1, as
    // they are plain ASCII.
    std::string embed() const { return std::string(rel.begin(), rel.end()); }
    std::string print(xmlbind::impl::A_CT_base* e)
    {
        if (!e)
            return "(null)";
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out));
        std::string s(out.content().begin(), out.content().end());
        // Counts on the saved text having an XML declaration, and returns what starts at the first
        // '<' after it.
        return s.substr(s.find('<', s.find("?>")));
    }
};

// A stretched picture becomes fill type 3 and a tiled one type 2, with the picture's number in
// 390. A fill without a picture, or with an id that the document does not have, must set nothing,
// not even the type.
TEST(BlipFill, StretchedAndTiledPicturesApplied)
{
    for (auto [mode, type] : {std::pair{"<a:stretch><a:fillRect/></a:stretch>", 3}, std::pair{"<a:tile/>", 2}}) {
        // A new fixture for each mode starts with an empty pool, so 7 is expected both times. It
        // is gone at the end of the round, before the next one uses the same directory.
        Fixture f;
        FakeContext ctx(f.manager);
        auto* fill = new dgxio::BlipFill(f.scope.get());
        fill->read_element(f.blip("<a:blip r:embed=\"" + f.embed() + "\"/>" + mode));
        FakeSet set;
        fill->apply(ctx, &set, {});
        EXPECT_EQ(set.values[384], type);
        EXPECT_EQ(set.values[390], 7);
    }
    Fixture f;
    FakeContext ctx(f.manager);
    auto* none = new dgxio::BlipFill(f.scope.get());
    none->read_element(f.blip("<a:stretch/>"));
    FakeSet set;
    none->apply(ctx, &set, {});
    EXPECT_TRUE(set.values.empty());
    auto* missing = new dgxio::BlipFill(f.scope.get());
    missing->relationship = u"rId99";
    missing->apply(ctx, &set, {});
    EXPECT_TRUE(set.values.empty());
}

// A cropped picture uses attributes of its own: 260 for the picture, 258 and 259 for the left and
// right crop. l="25000" is a quarter, or 0x4000 in 16.16. In the other direction, 0x8000 in 257 is
// written as b="50000".
TEST(PictureFill, CropBothWays)
{
    Fixture f;
    FakeContext ctx(f.manager);
    auto* pic = new dgxio::PictureFill(f.scope.get());
    pic->read_element(f.blip("<a:blip r:embed=\"" + f.embed() + "\"/><a:srcRect l=\"25000\" r=\"10000\"/><a:stretch/>"));
    FakeSet set;
    pic->apply(ctx, &set, {});
    EXPECT_EQ(set.values[260], 7);
    EXPECT_EQ(set.values[258], 0x4000);
    EXPECT_EQ(set.values[259], dgxio::float_to_fixed(0.1f));
    // Top and bottom were not cropped, so 256 and 257 must be missing, not zero; 384 must be
    // missing because this picture is not a fill. count does not insert keys, as operator[] would,
    // and a sum of 0 proves all three.
    EXPECT_EQ(set.values.count(256) + set.values.count(257) + set.values.count(384), 0u);

    FakeSet object;
    object.values = {{260, 12}, {257, 0x8000}};
    auto* back = new dgxio::PictureFill(f.scope.get());
    back->read_attributes(ctx, &object);
    std::string xml = f.print(back->make_element());
    EXPECT_NE(xml.find("<a:stretch><a:fillRect/></a:stretch>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<a:srcRect b=\"50000\"/>"), std::string::npos) << xml;
    // Just the start of the id is compared, since its number is given out during export.
    EXPECT_NE(xml.find("r:embed=\"rId"), std::string::npos) << xml;
    std::string data = f.print(back->make_image_data());
    EXPECT_NE(data.find("o:relid=\"rId"), std::string::npos) << data;
    EXPECT_NE(data.find("r:id=\"rId"), std::string::npos) << data;
    // With no picture there is no imagedata element at all, so a caller has to expect null here.
    auto* empty = new dgxio::PictureFill(f.scope.get());
    EXPECT_EQ(empty->make_image_data(), nullptr);

    // A VML shape holds its picture after its id and style, before its fill and stroke.
    dgxio::Group* top = f.scope->factory()->create_top_group(f.scope.get());
    dgxio::Shape* shape = top->add_shape();
    FakeSet attrs;
    // Holds a picture, a fill and a line at once, so that all three children appear and their
    // order can be checked.
    attrs.values = {{260, 12}, {385, 0xFF}, {443, 1}, {448, 0}, {508, 1}};
    shape->import_attributes(ctx, &attrs);
    shape->preset = f.scope->factory()->create_preset_geometry(f.scope.get());
    shape->preset->import_attributes(1, &attrs);
    shape->create_vml_style();
    shape->set_id(3);
    const std::string vml = f.print(shape->write_vml());
    // Each piece must be found further on than the one before it. Starting at 0 is fine for the
    // first, because the text begins with '<' and the id cannot be at position 0.
    std::size_t last = 0;
    for (const char* child : {"id=\"_x0000_s3\"", "style=", "<v:imagedata", "<v:fill", "<v:stroke"}) {
        const std::size_t at = vml.find(child);
        ASSERT_NE(at, std::string::npos) << child << " in " << vml;
        EXPECT_GT(at, last) << child << " in " << vml;
        last = at;
    }
}

} // namespace
