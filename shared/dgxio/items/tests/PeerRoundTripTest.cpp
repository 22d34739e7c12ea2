// Drawings written by LibreOffice (a flat ODF presentation converted to .pptx) go through the
// reader-writer as a host does: each shape is read, applied to an attribute set, imported by a
// new shape and written; the rewritten shape gives the same attribute set, a second pass writes
// the same markup, and the text bodies hand the source's text and sizes to the host.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/geometry/CustomGeometry.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/text/Text.h"
#include "shared/dgxio/theme/Theme.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_NonVisualDrawingProps.h"
#include "oxcomplex/dml/CT_OfficeStyleSheet.h"
#include "oxcomplex/dml/CT_ShapeProperties.h"
#include "oxcomplex/dml/CT_ShapeStyle.h"
#include "oxcomplex/dml/CT_TextBody.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/win/Path.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;
using dgxtest::FakeSet;

struct Pieces : dgxio::tx::ABrutalBuilder {
    std::vector<std::u16string> paragraphs;
    std::map<std::u16string, LONG> heights;
    void begin_paragraph(const PARAFORMAT2*) override { paragraphs.emplace_back(); }
    void end_paragraph(const PARAFORMAT2*) override {}
    void add_text(const CHARFORMAT2W* f, const char16_t* text) override
    {
        paragraphs.back() += text;
        if (*text)
            heights[text] = f->dwMask & CFM_SIZE ? f->yHeight : -1;
    }
};

// The host's context: the package's theme with a colour translator over its scheme.
struct HostContext : dgxio::AShapePropsContext {
    HostContext(dgxio::Theme* t, const dgxio::color::ManagerRef& m)
        : theme_(t), translate_(dgxio::create_color_translator(m, t->scheme()))
    {
    }
    dgxio::color::SchemeRef scheme() override { return theme_->scheme(); }
    dgxio::Theme* theme() override { return theme_; }
    dgxio::TranslatorRef translator() override { return translate_; }
    bool writes_given_only() override { return false; }
    dgxio::Theme* theme_;
    dgxio::TranslatorRef translate_;
};

struct PeerShape {
    std::u16string name;
    const dml::C_CT_ShapeProperties* props = nullptr;
    const dml::C_CT_ShapeStyle* style = nullptr;
    const dml::C_CT_TextBody* text = nullptr;
};

// Every p:sp of the tree, with its name from cNvPr.
void collect(const xmlbind::impl::A_CT_base* e, std::vector<PeerShape>& out)
{
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(e)) {
        if (!c.object)
            continue;
        if (c.local == u"sp") {
            PeerShape s;
            for (const xmlbind::utils::child_ref& k : xmlbind::utils::children_of(c.object)) {
                if (k.local == u"spPr")
                    s.props = k.object->as<dml::C_CT_ShapeProperties>();
                else if (k.local == u"style")
                    s.style = k.object->as<dml::C_CT_ShapeStyle>();
                else if (k.local == u"txBody")
                    s.text = k.object->as<dml::C_CT_TextBody>();
                else if (k.local == u"nvSpPr")
                    for (const xmlbind::utils::child_ref& n : xmlbind::utils::children_of(k.object))
                        if (n.local == u"cNvPr")
                            if (auto* pr = n.object->as<dml::C_CT_NonVisualDrawingProps>())
                                s.name = pr->get_name().absent ? u"" : std::u16string(pr->get_name().value);
            }
            out.push_back(s);
        } else {
            collect(c.object, out);
        }
    }
}

xmlbind::impl::A_CT_base* load(xmlbind::impl::IOSCOPE* io, pkgzip::Package& package, const char16_t* name)
{
    pkgzip::Part* part = package.part(pkgzip::URI(name));
    xmlbind::stream_ptr s = part ? part->stream() : nullptr;
    if (!s)
        return nullptr;
    s->seek(0);
    xmlbind::impl::IOCONTEXT ctx;
    return xmlbind::sax::load_element(io, &ctx, *s);
}

std::string print(xmlbind::impl::IOSCOPE* io, xmlbind::impl::A_CT_base* e)
{
    if (!e)
        return "(null)";
    e->set_element_name(dgxio::k_dml_uri, u"a", u"spPr");
    xmlbind::Stream out;
    EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out));
    return std::string(out.content().begin(), out.content().end());
}

// A shape standing for a drawing object that has the set's attributes and the geometry of `from`.
dgxio::Shape* import(dgxio::Group* top, dgxio::AShapePropsContext& ctx, FakeSet& set, const dgxio::Shape& from)
{
    dgxio::Shape* s = top->add_shape();
    s->import_attributes(ctx, &set);
    if (from.transform()) {
        dgxio::Transform2D* t = s->create_transform();
        t->bounds = from.transform()->bounds;
        t->rotation = from.transform()->rotation;
    }
    if (from.preset) {
        s->preset = top->scope()->factory()->create_preset_geometry(top->scope());
        s->preset->import_attributes(from.preset->shape_type(), &set);
    }
    s->custom = from.custom; // built into a curve and taken back by the host's drawing server
    return s;
}

TEST(PeerRoundTrip, LibreOfficeShapesKeepTheirAttributes)
{
    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice or /usr/bin/python3 is not installed";
    auto dir = std::filesystem::temp_directory_path() / ("dgxio-peer-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/shared/dgxio/items/tests/peers/make_pptx.py " +
                      dir.string() + " > " + (dir / "log").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream log(dir / "log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    if (WEXITSTATUS(rc) == 2)
        GTEST_SKIP() << text;
    ASSERT_EQ(WEXITSTATUS(rc), 0) << text;

    pkgzip::PackagePtr package = pkgzip::zip_package(qvwin::FromLinuxPath((dir / "drawings.pptx").string()));
    ASSERT_TRUE(package && package->is_open());
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    {
        dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
        dgxio::color::ManagerRef manager;
        scope->color_manager(manager);
        auto* theme = new dgxio::Theme(scope.get());
        theme->Load(load(io, *package, u"/ppt/theme/theme1.xml")->as<dml::C_CT_OfficeStyleSheet>());
        HostContext ctx(theme, manager);
        xmlbind::impl::A_CT_base* slide = load(io, *package, u"/ppt/slides/slide1.xml");
        ASSERT_NE(slide, nullptr);
        std::vector<PeerShape> shapes;
        collect(slide, shapes);
        ASSERT_EQ(shapes.size(), 6u);
        dgxio::Group* top = scope->factory()->create_top_group(scope.get());
        std::map<std::u16string, dgxio::Shape*> read;
        for (const PeerShape& p : shapes) {
            const std::string name(p.name.begin(), p.name.end());
            dgxio::Shape* original = top->add_shape();
            original->read_shape_properties(p.props);
            original->read_style(p.style);
            original->read_text_body(p.text);
            read[p.name] = original;
            FakeSet a;
            original->apply(ctx, &a);

            dgxio::Shape* first = import(top, ctx, a, *original);
            xmlbind::impl::A_CT_base* written = first->write_shape_properties();
            const std::string once = print(io, written);
            dgxio::Shape* reread = top->add_shape();
            reread->read_shape_properties(written->as<dml::C_CT_ShapeProperties>());
            FakeSet b;
            reread->apply(ctx, &b);
            // A line that is off is written without its width (a form the outline fixes).
            if (a.values.count(508) && a.values[508] == 0)
                a.values.erase(459);
            EXPECT_EQ(a.values, b.values) << name << ": " << once;

            dgxio::Shape* second = import(top, ctx, b, *reread);
            EXPECT_EQ(print(io, second->write_shape_properties()), once) << name;
        }

        // What LibreOffice wrote and the forms the reader-writer fixes.
        EXPECT_EQ(read[u"roundRect"]->preset->shape_type(), 2);
        EXPECT_EQ(read[u"arrow"]->preset->shape_type(), 13);
        EXPECT_NE(dynamic_cast<dgxio::GradientFill*>(read[u"arrow"]->fill->primary), nullptr);
        ASSERT_NE(read[u"free"]->custom, nullptr);
        EXPECT_EQ(read[u"free"]->custom->paths.at(0).commands.size(), 5u);
        EXPECT_TRUE(dynamic_cast<dgxio::GradientFill*>(read[u"free"]->fill->primary)->path);
        EXPECT_NE(dynamic_cast<dgxio::PatternFill*>(read[u"turned"]->fill->primary), nullptr);
        const dgxio::Transform2D::Bounds turned = *read[u"turned"]->transform()->bounds;
        EXPECT_GT(turned.left, turned.right); // flipped
        EXPECT_FLOAT_EQ(*read[u"turned"]->transform()->rotation, -330.0f);

        // The text box hands its text and sizes to the host; run colours stay behind (a stated loss).
        Pieces pieces;
        dgxio::tx::Body* body = read[u"text"]->text;
        ASSERT_NE(body, nullptr);
        body->put(theme, nullptr, pieces);
        ASSERT_EQ(pieces.paragraphs.size(), 2u);
        EXPECT_EQ(pieces.paragraphs[0], u"Plain big red and small green");
        EXPECT_EQ(pieces.paragraphs[1], u"Second line");
        EXPECT_EQ(pieces.heights[u"big red"], 480);
        EXPECT_EQ(pieces.heights[u"small green"], 240);
    }
    io->destroy();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Every element of the local name in the tree, in document order.
void find_all(xmlbind::impl::A_CT_base* e, std::u16string_view local, std::vector<xmlbind::impl::A_CT_base*>& out)
{
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(e)) {
        if (!c.object)
            continue;
        if (c.local == local)
            out.push_back(c.object);
        else
            find_all(c.object, local, out);
    }
}

std::vector<std::uint8_t> bytes_of(pkgzip::Package& package, const char16_t* name)
{
    pkgzip::Part* part = package.part(pkgzip::URI(name));
    xmlbind::stream_ptr s = part ? part->stream() : nullptr;
    return s ? std::vector<std::uint8_t>(s->content().begin(), s->content().end()) : std::vector<std::uint8_t>();
}

// A .docx of python-docx: its pictures reach the image pool byte for byte, and its theme keeps its
// colour scheme when saved and read again.
TEST(PeerRoundTrip, PythonDocxPicturesAndTheme)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    auto dir = std::filesystem::temp_directory_path() / ("dgxio-docx-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/shared/dgxio/items/tests/peers/make_docx.py " +
                      dir.string() + " > " + (dir / "log").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream log(dir / "log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    if (WEXITSTATUS(rc) == 2)
        GTEST_SKIP() << text;
    ASSERT_EQ(WEXITSTATUS(rc), 0) << text;

    pkgzip::PackagePtr package = pkgzip::zip_package(qvwin::FromLinuxPath((dir / "pictures.docx").string()));
    ASSERT_TRUE(package && package->is_open());
    pkgzip::Part* document = package->part(pkgzip::URI(u"/word/document.xml"));
    ASSERT_NE(document, nullptr);
    dgxtest::FakePool pool;
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    {
        auto images = qvo::smart_pointer<dgxio::CImages>(new qvo::FINAL_ref_count<dgxio::CImages>(u"/word/media/img"));
        images->set_pool_for_testing(&pool);
        dgxio::ScopeRef scope = dgxio::create_scope(document, io, dgxio::ImagesRef(images.get()));
        dgxio::color::ManagerRef manager;
        scope->color_manager(manager);
        auto* theme = new dgxio::Theme(scope.get());
        theme->Load(load(io, *package, u"/word/theme/theme1.xml")->as<dml::C_CT_OfficeStyleSheet>());
        HostContext ctx(theme, manager);

        std::vector<xmlbind::impl::A_CT_base*> pictures;
        find_all(load(io, *package, u"/word/document.xml"), u"pic", pictures);
        ASSERT_EQ(pictures.size(), 2u);
        dgxio::Group* top = scope->factory()->create_top_group(scope.get());
        for (xmlbind::impl::A_CT_base* pic : pictures) {
            dgxio::Shape* s = top->add_shape();
            for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(pic)) {
                if (c.local == u"blipFill")
                    s->read_picture(c.object);
                else if (c.local == u"spPr")
                    s->read_shape_properties(c.object->as<dml::C_CT_ShapeProperties>());
            }
            FakeSet set;
            s->apply(ctx, &set);
            EXPECT_NE(set.values.count(260), 0u);
        }
        ASSERT_EQ(pool.contents.size(), 2u);
        EXPECT_EQ(pool.contents[0], bytes_of(*package, u"/word/media/image1.png"));
        EXPECT_EQ(pool.contents[1], bytes_of(*package, u"/word/media/image2.jpg"));

        auto* again = new dgxio::Theme(scope.get());
        again->Load(theme->Save());
        // The scheme is written as scRGB percentages and read back through the truncating channel
        // conversion: a channel may come back one step lower, never further off.
        for (dgxio::color::SchemeIndex i = 0; i < 12; ++i) {
            std::uint32_t a = dgxio::colour_value(theme->scheme()->GetColor(i));
            std::uint32_t b = dgxio::colour_value(again->scheme()->GetColor(i));
            for (int shift : {0, 8, 16}) {
                int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
                EXPECT_TRUE(ca == cb || ca == cb + 1) << i << ": " << std::hex << a << " " << b;
            }
        }
    }
    io->destroy();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
