// VML written by the peers goes through the reader-writer as a host does: the VML fallbacks of
// a LibreOffice .docx (each shape read, applied to an attribute set, imported by a new shape of
// its kind and written; the rewritten shape gives the same set, a second pass the same markup)
// and the comment part of an openpyxl workbook (a legacy VML part read into buddies, built again
// and read back to the same attributes, keys and client data).
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/items/tests/Rendered.h"
#include "shared/dgxio/geometry/CustomGeometry.h"
#include "shared/dgxio/geometry/Parts.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/legacy/Legacy.h"
#include "shared/dgxio/legacy/show/Show.h"
#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/props/Outline.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/vml/Parsers.h"
#include "shared/dgxio/vml/VmlItems.h"
#include "shared/dgxio/vml/VmlStyle.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/vml/CT_Line.h"
#include "oxcomplex/vmlx/CT_ClientData.h"
#include "platform/win/Path.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using dgxtest::FakeContext;
using dgxtest::FakeSet;

// The peers' files in a folder of their own; empty with the reason when a peer is missing.
struct Peers {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("dgxio-vml-" + std::to_string(getpid()));
    std::string skipped, failed;
    Peers()
    {
        if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0) {
            skipped = "/usr/bin/soffice or /usr/bin/python3 is not installed";
            return;
        }
        std::filesystem::create_directories(dir);
        std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) +
                          "/shared/dgxio/items/tests/peers/make_vml.py " + dir.string() + " > " +
                          (dir / "log").string() + " 2>&1";
        int rc = std::system(cmd.c_str());
        std::ifstream log(dir / "log");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        if (WEXITSTATUS(rc) == 2)
            skipped = text;
        else if (WEXITSTATUS(rc) != 0)
            failed = text;
    }
    ~Peers()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

struct Host {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
    dgxio::color::ManagerRef manager;
    Host() { scope->color_manager(manager); }
    ~Host()
    {
        scope = dgxio::ScopeRef();
        io->destroy();
    }
    std::string print(xmlbind::impl::A_CT_base* e)
    {
        if (!e)
            return "(null)";
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out)) << xmlbind::sax::last_error();
        return std::string(out.content().begin(), out.content().end());
    }
};

xmlbind::stream_ptr part_stream(pkgzip::Package& package, const char16_t* name)
{
    pkgzip::Part* part = package.part(pkgzip::URI(name));
    xmlbind::stream_ptr s = part ? part->stream() : nullptr;
    if (s)
        s->seek(0);
    return s;
}

// The VML shape elements inside every w:pict of the tree, in document order.
void find_vml(xmlbind::impl::A_CT_base* e, bool in_pict, std::vector<xmlbind::impl::A_CT_base*>& out)
{
    static const std::u16string_view kinds[] = {u"shape", u"rect", u"roundrect", u"oval", u"line", u"arc"};
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(e)) {
        if (!c.object)
            continue;
        if (in_pict && std::find(std::begin(kinds), std::end(kinds), c.local) != std::end(kinds))
            out.push_back(c.object);
        else
            find_vml(c.object, in_pict || c.local == u"pict", out);
    }
}

// The shape type a host gives a VML element of this kind (a `shape` keeps the type it read).
std::int32_t kind_type(std::u16string_view local)
{
    return local == u"rect" ? 1 : local == u"roundrect" ? 2 : local == u"oval" ? 3 : local == u"arc" ? 19
                                                                                 : local == u"line" ? 20 : 0;
}

// A shape standing for a drawing object with the set's attributes, placed and shaped as `from`.
dgxio::Shape* import(dgxio::Group* top, dgxio::AShapePropsContext& ctx, FakeSet& set, const dgxio::Shape& from,
                     std::int32_t type, std::int32_t id)
{
    dgxio::Shape* s = top->add_shape();
    s->set_id(id);
    s->import_attributes(ctx, &set);
    if (from.vml_style())
        *s->create_vml_style() = *from.vml_style();
    if (from.preset)
        type = from.preset->shape_type();
    if (type) {
        s->preset = top->scope()->factory()->create_preset_geometry(top->scope());
        s->preset->import_attributes(type, &set);
    }
    s->vml_geometry = from.vml_geometry;
    if (from.vml_textbox() && from.vml_textbox()->textbox)
        s->create_vml_textbox()->textbox = from.vml_textbox()->textbox;
    return s;
}

float width_of(const FakeSet& set)
{
    auto it = set.values.find(459);
    return it == set.values.end() ? -1.0f : std::bit_cast<float>(static_cast<std::int32_t>(it->second));
}

// The forms the reader-writer fixes when it writes VML, put into the original's set: a written
// fill and stroke always say whether they are on, a line that is off is written without its other
// values, and a width goes out in points with two decimals.
void written_forms(FakeSet& original, FakeSet& rewritten)
{
    if (original.values.count(459) && rewritten.values.count(459)) {
        EXPECT_NEAR(width_of(original), width_of(rewritten), 0.005f);
        original.values[459] = rewritten.values[459];
    }
    for (LONG on : {443, 508})
        if (!original.values.count(on) && rewritten.values.count(on) && rewritten.values.at(on) == 1)
            original.values[on] = 1;
    if (original.values.count(508) && original.values[508] == 0)
        for (LONG line = 448; line <= 471; ++line)
            original.values.erase(line);
}

TEST(VmlPeer, LibreOfficeFallbacksKeepTheirAttributes)
{
    Peers peers;
    if (!peers.skipped.empty())
        GTEST_SKIP() << peers.skipped;
    ASSERT_TRUE(peers.failed.empty()) << peers.failed;
    pkgzip::PackagePtr package = pkgzip::zip_package(qvwin::FromLinuxPath((peers.dir / "drawings-vml.docx").string()));
    ASSERT_TRUE(package && package->is_open());
    Host host;
    xmlbind::stream_ptr s = part_stream(*package, u"/word/document.xml");
    ASSERT_TRUE(s);
    xmlbind::impl::IOCONTEXT io_ctx;
    xmlbind::impl::A_CT_base* document = xmlbind::sax::load_element(host.io, &io_ctx, *s);
    ASSERT_NE(document, nullptr) << xmlbind::sax::last_error();
    std::vector<xmlbind::impl::A_CT_base*> elements;
    find_vml(document, false, elements);
    ASSERT_EQ(elements.size(), 6u);

    FakeContext ctx(host.manager, true); // as the word processor's context: fills write only what they have
    dgxio::Group* top = host.scope->factory()->create_top_group(host.scope.get());
    std::map<std::u16string, dgxio::Shape*> read;
    std::string valid, ours; // the rewritten elements, for the schema and one a line for LibreOffice
    std::int32_t id = 1025;
    for (xmlbind::impl::A_CT_base* e : elements) {
        const std::u16string local(e->info().local_name());
        const std::string name(local.begin(), local.end());
        dgxio::Shape* original = top->add_shape();
        original->read_vml(e);
        read[local] = original;
        FakeSet a;
        original->apply(ctx, &a);
        ASSERT_FALSE(a.values.empty()) << name;

        dgxio::Shape* first = import(top, ctx, a, *original, kind_type(local), id);
        xmlbind::impl::A_CT_base* written = first->write_vml();
        ASSERT_NE(written, nullptr) << name;
        // A text box (202) is drawn as a rectangle; every other shape keeps its kind.
        const bool text_box = original->preset && original->preset->shape_type() == 202;
        EXPECT_EQ(written->info().local_name(), text_box ? u"rect" : local) << name;
        const std::string once = host.print(written);
        if (text_box) {
            EXPECT_NE(once.find("Boxed words"), std::string::npos) << once;
        }
        dgxio::Shape* reread = top->add_shape();
        reread->read_vml(written);
        FakeSet b;
        reread->apply(ctx, &b);
        written_forms(a, b);
        EXPECT_EQ(a.values, b.values) << name << ": " << once;

        dgxio::Shape* second = import(top, ctx, b, *reread, kind_type(written->info().local_name()), id++);
        EXPECT_EQ(host.print(second->write_vml()), once) << name;

        // The host gives a line its end points, as the word processor's export does.
        if (auto* line = written->as<msox::vml::C_CT_Line>(); line && original->vml_style()->from) {
            const auto& [from, to] = std::pair(*original->vml_style()->from, *original->vml_style()->to);
            line->set_from(xmlbind::opt_string(dgxio::print_measure(from.first) + u"," + dgxio::print_measure(from.second)));
            line->set_to(xmlbind::opt_string(dgxio::print_measure(to.first) + u"," + dgxio::print_measure(to.second)));
        }
        std::string element = host.print(written);
        element = element.substr(element.find('<', element.find("?>")));
        valid += element;
        // LibreOffice opens a text box shape (type 202) as a text frame with a border of its own
        // and a rectangle with a text box as a shape: the text box stays LibreOffice's ("-").
        ours += (text_box ? std::string("-") : element) + "\n";
    }

    // What LibreOffice wrote, as read: shape types named without "#" (the last `shape` is the
    // text frame), stroke weights in EMU.
    EXPECT_EQ(read[u"shape"]->preset->shape_type(), 202);
    ASSERT_TRUE(read[u"roundrect"]->outline && read[u"roundrect"]->outline->width);
    EXPECT_NEAR(*read[u"roundrect"]->outline->width, 17640.0 / 12700.0, 1e-9);
    ASSERT_TRUE(read[u"shape"]->vml_style());
    ASSERT_TRUE(read[u"line"]->vml_style()->from && read[u"line"]->vml_style()->to);
    ASSERT_TRUE(read[u"line"]->outline);
    EXPECT_EQ(read[u"line"]->outline->start_style, 2); // block
    EXPECT_EQ(read[u"line"]->outline->end_style, 2);
    ASSERT_TRUE(read[u"oval"]->vml_shadow);

    if (access("/usr/bin/xmllint", X_OK) == 0) {
        EXPECT_EQ(dgxtest::schema_errors(peers.dir / "xsd", valid), "") << valid;
    }

    // The rewritten shapes put in place of LibreOffice's render as the original does.
    if (access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/pdftoppm is not installed";
    const std::filesystem::path original = peers.dir / "drawings-vml.docx", rewritten = peers.dir / "rewritten.docx";
    std::ofstream(peers.dir / "ours.txt") << ours;
    const std::string put = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/shared/dgxio/items/tests/peers/put_vml.py '" +
                            original.string() + "' '" + rewritten.string() + "' '" + (peers.dir / "ours.txt").string() + "'";
    ASSERT_EQ(std::system(put.c_str()), 0);
    const std::vector<unsigned char> before = dgxtest::rendered(original, peers.dir),
                                     after = dgxtest::rendered(rewritten, peers.dir);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.size(), after.size());
    size_t differ = 0, ink = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        differ += std::abs(int(before[i]) - int(after[i])) > 48;
        ink += before[i] < 200;
    }
    EXPECT_GT(ink, before.size() / 50) << "the original shows its drawings";
    // An arrow drawn as a rectangle alone changes about 1.2 % of the page.
    EXPECT_LT(double(differ), 0.002 * double(before.size())) << differ << " of " << before.size() << " pixels differ";
}

TEST(VmlPeer, OpenpyxlCommentPartKeepsItsNotes)
{
    Peers peers;
    if (!peers.skipped.empty())
        GTEST_SKIP() << peers.skipped;
    ASSERT_TRUE(peers.failed.empty()) << peers.failed;
    pkgzip::PackagePtr package = pkgzip::zip_package(qvwin::FromLinuxPath((peers.dir / "comments.xlsx").string()));
    ASSERT_TRUE(package && package->is_open());
    Host host;
    xmlbind::stream_ptr s = part_stream(*package, u"/xl/drawings/commentsDrawing1.vml");
    ASSERT_TRUE(s);
    FakeContext ctx(host.manager);

    // The part read into buddies, each applied; identifiers from the keys, as the host gives them.
    auto read = [&](xmlbind::Stream& in, std::vector<FakeSet>& sets) {
        auto* drawings = new dgxio::Drawings(host.scope.get());
        auto* model = new dgxio::VML(host.scope.get());
        EXPECT_TRUE(model->load(in));
        dgxio::collect_buddies(*drawings, *model);
        for (dgxio::DrawingBuddy* buddy : drawings->buddies) {
            for (const auto& [key, b] : drawings->buddy_keys)
                if (b == buddy)
                    buddy->shape->set_id(std::stoi(std::string(key.begin() + 8, key.end())));
            sets.emplace_back();
            dgxio::apply(*buddy, ctx, &sets.back());
        }
        return drawings;
    };
    std::vector<FakeSet> a, b;
    dgxio::Drawings* original = read(*s, a);
    ASSERT_EQ(original->buddies.size(), 2u);
    EXPECT_EQ(original->buddy_keys.count(u"_x0000_s1026"), 1u);
    EXPECT_EQ(original->buddy_keys.count(u"_x0000_s1027"), 1u);
    EXPECT_EQ(a[0].values[385], 0xE1FFFF); // fillcolor #ffffe1

    // The host writes its notes again: a buddy per identifier importing the object's attributes,
    // with the note's place, shape type and client data.
    auto write = [&](dgxio::Drawings& from, std::vector<FakeSet>& sets) {
        auto* out = new dgxio::Drawings(host.scope.get());
        for (std::size_t i = 0; i < from.buddies.size(); ++i) {
            dgxio::Shape* source = from.buddies[i]->shape;
            dgxio::DrawingBuddy* made = dgxio::buddy_for(*out, *source->id());
            made->shape->import_attributes(ctx, &sets[i]);
            *made->shape->create_vml_style() = *source->vml_style();
            made->shape->preset = source->preset;
            made->client_data = from.buddies[i]->client_data;
        }
        xmlbind::Stream stream;
        EXPECT_TRUE(dgxio::build_vml(*out)->save(stream));
        return std::string(stream.content().begin(), stream.content().end());
    };
    const std::string text = write(*original, a);
    if (access("/usr/bin/xmllint", X_OK) == 0) {
        const auto open = text.find("<xml"), body = text.find('>', open) + 1, close = text.rfind("</xml>");
        EXPECT_EQ(dgxtest::schema_errors(peers.dir / "xsd", text.substr(body, close - body), "",
                                         text.substr(open + 4, body - 1 - (open + 4))),
                  "")
            << text;
    }
    xmlbind::Stream once(std::vector<std::uint8_t>(text.begin(), text.end()));
    dgxio::Drawings* again = read(once, b);
    ASSERT_EQ(again->buddies.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // A note keeps its place, fill, line and client data; its shadow stays behind (a picture
        // shape carries none).
        for (LONG shadow : {513, 516, 517, 518, 574})
            a[i].values.erase(shadow);
        written_forms(a[i], b[i]);
        EXPECT_EQ(a[i].values, b[i].values) << i << ": " << text;
        ASSERT_NE(again->buddies[i]->client_data, nullptr) << i;
        EXPECT_EQ(host.print(again->buddies[i]->client_data), host.print(original->buddies[i]->client_data)) << i;
        EXPECT_EQ(again->buddies[i]->shape->vml_style()->write(), original->buddies[i]->shape->vml_style()->write()) << i;
        EXPECT_EQ(again->buddies[i]->shape->preset->shape_type(), 202) << i;
    }
    // The first rewrite fixes the forms (a stroke left to its style says it is on, and is black
    // once read back); from then on the part is written alike.
    const std::string second = write(*again, b);
    std::vector<FakeSet> c;
    xmlbind::Stream twice(std::vector<std::uint8_t>(second.begin(), second.end()));
    dgxio::Drawings* third = read(twice, c);
    EXPECT_EQ(write(*third, c), second);
}

} // namespace
