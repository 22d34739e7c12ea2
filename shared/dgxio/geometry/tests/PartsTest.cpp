// Part items with scopes of their own, the VML item reader and shapetype reader.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/geometry/Parts.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/theme/Theme.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/vml/CT_Group.h"
#include "oxcomplex/vml/CT_Rect.h"
#include "oxcomplex/vml/CT_Shapetype.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* k_v = " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// The scope is built from io, so io must stay declared above it: members are initialised in the
// order of their declaration.
struct Fixture {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
    ~Fixture()
    {
        // The scope is let go by hand because member destructors run only after this body, which
        // would be after io is destroyed.
        scope = dgxio::ScopeRef();
        io->destroy();
    }
    // The caller picks the element type, and the root is made in io's ct_scope before the load
    // fills it. A failed load is reported by EXPECT_TRUE, yet the root is still returned. Don't
    // keep the pointer past the life of the fixture.
    template <class T>
    T* parse(const std::string& xml)
    {
        T* root = T::create(io->ct_scope());
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        EXPECT_TRUE(xmlbind::sax::load_element_here(io, nullptr, in, root)) << xmlbind::sax::last_error();
        return root;
    }
};

TEST(Parts, ThemePartReadsItsPackagePart)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    fs::path dir = fs::temp_directory_path() / ("qv-dgxparts-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The inner block makes the package and the fixture go away before the directory is
        // removed. The package is declared later, so it is released first.
        Fixture f;
        pkgzip::PackagePtr package = pkgzip::zip_package(qvwin::FromLinuxPath((dir / "t.docx").string()));
        pkgzip::Part* part = package->create_part(u"/word/theme/theme1.xml",
                                                  u"application/vnd.openxmlformats-officedocument.theme+xml");
        part->stream()->write(std::string_view(
            "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
            "<a:clrScheme name=\"x\"><a:accent1><a:srgbClr val=\"00FF00\"/></a:accent1></a:clrScheme>"
            "</a:themeElements></a:theme>"));
        dgxio::ThemePart* tp = f.scope->factory()->create_theme_part(f.scope.get(), part);
        ASSERT_TRUE(tp->theme);
        EXPECT_EQ(tp->part_scope()->part(), part);
        // The theme part gets a scope with a collector of its own, while its factory call still
        // starts from the outer scope.
        EXPECT_NE(tp->part_scope()->collector(), f.scope->collector());
        tp->theme->Load();
        // accent1 is read back at index 4; 00FF00 gives channels 0, 1, 0, with alpha 1 because the
        // colour names none.
        EXPECT_EQ(tp->theme->scheme()->GetColor(4), (dgxio::color::RGBA{0, 1, 0, 1}));
        dgxio::DrawingPart* numbered = f.scope->factory()->create_numbered_drawing_part(f.scope.get(), 3);
        EXPECT_EQ(numbered->number, 3);
        // A drawing part made from a number has no package part yet, but its drawings and top
        // group already exist and live in the part's own scope.
        EXPECT_EQ(numbered->part_scope()->part(), nullptr);
        ASSERT_TRUE(numbered->drawings && numbered->drawings->top);
        EXPECT_EQ(numbered->drawings->top->scope(), numbered->part_scope());
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(Parts, VmlItemReaderNamesAndKinds)
{
    struct Case {
        std::string xml;
        std::u16string id;
        const char* made;
    };
    // A non-empty spid without prefix wins over id; an empty one falls back to id, so the third
    // case gives r2. The prefixed o:spid doesn't displace id. With neither attribute the id stays
    // empty and no shape is added to the parent.
    const Case cases[] = {
        {std::string("<v:rect") + k_v + " spid=\"_x0000_s1\" id=\"r\"/>", u"_x0000_s1", "shape"},
        {std::string("<v:rect") + k_v + " id=\"r\" o:spid=\"_x0000_s1\"/>", u"r", "shape"},
        {std::string("<v:rect") + k_v + " spid=\"\" id=\"r2\"/>", u"r2", "shape"},
        {std::string("<v:rect") + k_v + "/>", u"", ""},
    };
    for (const Case& c : cases) {
        Fixture f;
        dgxio::VmlItemReader reader;
        reader.parent = f.scope->factory()->create_top_group(f.scope.get());
        reader.read(f.parse<msox::vml::C_CT_Rect>(c.xml));
        EXPECT_EQ(reader.id, c.id) << c.xml;
        EXPECT_EQ(reader.shape != nullptr, std::string(c.made) == "shape") << c.xml;
        EXPECT_EQ(reader.parent->count(), reader.shape ? 1u : 0u);
    }
    Fixture f;
    dgxio::VmlItemReader reader;
    reader.parent = f.scope->factory()->create_top_group(f.scope.get());
    reader.read(f.parse<msox::vml::C_CT_Group>(std::string("<v:group") + k_v + " id=\"g\" style=\"width:10pt\"/>"));
    ASSERT_TRUE(reader.group);
    EXPECT_EQ(reader.item, reader.group);
}

TEST(Parts, ShapetypeIds)
{
    Fixture f;
    // The number comes from the digits after "_x0000_t", with or without a leading "#", so
    // "#_x0000_t32" gives 32. An id of another form gives 1.
    for (auto [id, spt] : {std::pair{"_x0000_t202", 202}, std::pair{"#_x0000_t32", 32}, std::pair{"foo", 1}}) {
        dgxio::VmlShapetype* t = f.scope->factory()->create_vml_shapetype(f.scope.get());
        t->read(f.parse<msox::vml::C_CT_Shapetype>(std::string("<v:shapetype") + k_v + " id=\"" + id +
                                                   "\" fillcolor=\"red\"/>"));
        EXPECT_EQ(t->spt, spt) << id;
        // Both objects exist after the read, although the element only sets a fill colour.
        ASSERT_TRUE(t->fill && t->outline);
    }
}

} // namespace
