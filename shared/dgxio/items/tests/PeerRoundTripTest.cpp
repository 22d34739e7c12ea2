// Drawings written by LibreOffice (a flat ODF presentation converted to .pptx) go through the
// reader-writer as a host does: each shape is read, applied to an attribute set, imported by a
// new shape and written; the rewritten shape gives the same attribute set, a second pass writes
// the same markup, the rewritten shape properties validate against the schema, and the text
// bodies hand the source's text and formats to the host and through it to the text services.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/items/tests/Rendered.h"
#include "shared/dgxio/geometry/CustomGeometry.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/text/Text.h"
#include "shared/dgxio/theme/Theme.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_NonVisualDrawingProps.h"
#include "oxcomplex/dml/CT_OfficeStyleSheet.h"
#include "oxcomplex/dml/CT_ShapeProperties.h"
#include "oxcomplex/dml/CT_ShapeStyle.h"
#include "oxcomplex/dml/CT_TextBody.h"
#include "oxcomplex/pml/CT_Shape.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// A text body put as one text with its runs and paragraphs, the form the rich-text helper takes.
struct Gathered : dgxio::tx::ABrutalBuilder {
    // A run covers the half-open range [start, end) of positions in text, the same form the
    // rich-text helper takes. The arrays go to the helper as raw memory with a count, so adding or
    // reordering a member here breaks that hand-over; the static_asserts in the first test catch a
    // change of size.
    struct CharRun {
        LONG start, end;
        CHARFORMAT2W cf;
    };
    struct ParaRun {
        LONG start, end;
        PARAFORMAT2 pf;
    };
    std::u16string text;
    std::vector<CharRun> runs;
    std::vector<ParaRun> paragraphs;
    void begin_paragraph(const PARAFORMAT2*) override
    {
        // The separator goes in before a new paragraph, not after an old one, so the text never
        // ends with a stray '\r'. For "Plain big red and small green" (29 characters) and "Second
        // line" (11), the '\r' sits at position 29 and the whole text has 41 characters.
        if (!text.empty())
            text += u'\r';
        // Pushed after the separator, so the '\r' lies between the two ranges and belongs to
        // neither: the sample gives [0, 29) and [30, 41). The end stays 0 until end_paragraph sets
        // it.
        paragraphs.push_back({LONG(text.size()), 0, {}});
    }
    void end_paragraph(const PARAFORMAT2* f) override
    {
        // Works on the last entry, so begin_paragraph must have run first. A null format leaves
        // the zeroed PARAFORMAT2, whose dwMask of 0 means that no field is given.
        paragraphs.back().end = LONG(text.size());
        if (f)
            paragraphs.back().pf = *f;
    }
    void add_text(const CHARFORMAT2W* f, const char16_t* t) override
    {
        const LONG start = LONG(text.size());
        text += t;
        // Empty text or a null format records no run, so the list holds no zero-length ranges. In
        // the sample, "big red" becomes [6, 13) and "small green" [18, 29).
        if (f && text.size() > size_t(start))
            runs.push_back({start, LONG(text.size()), *f});
    }
};

// Keeps the paragraphs apart and notes the height of each non-empty piece of text, which is enough
// to check what a body hands over without the rich-text helper. Heights are keyed by the text
// itself, so a piece that occurs twice keeps the later height.
struct Pieces : dgxio::tx::ABrutalBuilder {
    std::vector<std::u16string> paragraphs;
    std::map<std::u16string, LONG> heights;
    void begin_paragraph(const PARAFORMAT2*) override { paragraphs.emplace_back(); }
    void end_paragraph(const PARAFORMAT2*) override {}
    void add_text(const CHARFORMAT2W* f, const char16_t* text) override
    {
        paragraphs.back() += text;
        // The value -1 marks a run whose format gives no size, because yHeight means nothing
        // unless CFM_SIZE is set in dwMask. A non-empty piece must come with a format, as f is
        // read here.
        if (*text)
            heights[text] = f->dwMask & CFM_SIZE ? f->yHeight : -1;
    }
};

// The host's context: the package's theme with a colour translator over its scheme.
struct HostContext : dgxio::AShapePropsContext {
    // The translator is built once, from the scheme the theme has at this moment. The theme must
    // therefore be loaded before the context is made, as the tests do, and must stay alive as long
    // as the context, which holds a plain pointer to it.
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

// The pointers borrow from the loaded slide tree and are good only while that tree exists, that
// is, until io->destroy(). A null pointer means that the shape has no such child element.
struct PeerShape {
    std::u16string name;
    const dml::C_CT_ShapeProperties* props = nullptr;
    const dml::C_CT_ShapeStyle* style = nullptr;
    const dml::C_CT_TextBody* text = nullptr;
};

// Every p:sp of the tree, with its name from cNvPr.
void collect(const xmlbind::impl::A_CT_base* e, std::vector<PeerShape>& out)
{
    // Walks the tree depth first, so the shapes come out in document order. Groups and other
    // containers are entered by the recursion, but the inside of an sp is searched just for the
    // four children used here.
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(e)) {
        if (!c.object)
            continue;
        if (c.local == u"sp") {
            PeerShape s;
            for (const xmlbind::utils::child_ref& k : xmlbind::utils::children_of(c.object)) {
                // Children are matched by local name alone, without their namespace. The typed
                // pointer comes from as<>, so the element has to be of the expected class as well
                // as of the expected name.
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

// Gives null when the package has no such part or the part has no stream. The returned element is
// used until io->destroy(), while the parse context ends with this call.
xmlbind::impl::A_CT_base* load(xmlbind::impl::IOSCOPE* io, pkgzip::Package& package, const char16_t* name)
{
    pkgzip::Part* part = package.part(pkgzip::URI(name));
    xmlbind::stream_ptr s = part ? part->stream() : nullptr;
    if (!s)
        return nullptr;
    // The parse has to begin at the first byte, wherever the stream stands when it is handed out.
    s->seek(0);
    xmlbind::impl::IOCONTEXT ctx;
    return xmlbind::sax::load_element(io, &ctx, *s);
}

std::string print(xmlbind::impl::IOSCOPE* io, xmlbind::impl::A_CT_base* e)
{
    if (!e)
        return "(null)";
    // The same element name is set on whatever is printed, so two strings differ only when
    // attributes or children differ. The name stays on the element after the call; the first test
    // later gives the written element another one for the schema.
    e->set_element_name(dgxio::k_dml_uri, u"a", u"spPr");
    xmlbind::Stream out;
    // A failed save is reported without ending the test, and the string then holds whatever
    // reached the stream.
    EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out));
    return std::string(out.content().begin(), out.content().end());
}

// A shape standing for a drawing object that has the set's attributes and the geometry of `from`.
dgxio::Shape* import(dgxio::Group* top, dgxio::AShapePropsContext& ctx, FakeSet& set, const dgxio::Shape& from)
{
    // The formatting goes through the attribute set, but position and geometry do not come back
    // from it alone, so they are taken from the source shape. This is the part a host would supply
    // from its own drawing object.
    dgxio::Shape* s = top->add_shape();
    s->import_attributes(ctx, &set);
    // A source without a transform leaves the new shape without one, so the written markup does
    // not gain a position that was never read. Bounds keep their order here: exchanged ends carry
    // a flip and must not be sorted.
    if (from.transform()) {
        dgxio::Transform2D* t = s->create_transform();
        t->bounds = from.transform()->bounds;
        t->rotation = from.transform()->rotation;
    }
    if (from.preset) {
        // A fresh preset object is filled from the source's shape type and the set. Sharing the
        // source's object would let its state pass through unwritten, and the round trip would
        // then prove less about the attributes.
        s->preset = top->scope()->factory()->create_preset_geometry(top->scope());
        s->preset->import_attributes(from.preset->shape_type(), &set);
    }
    s->custom = from.custom; // built into a curve and taken back by the host's drawing server
    return s;
}

TEST(PeerRoundTrip, LibreOfficeShapesKeepTheirAttributes)
{
    // The peers are optional tools, so their absence skips the test and does not fail it.
    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice or /usr/bin/python3 is not installed";
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    auto dir = std::filesystem::temp_directory_path() / ("dgxio-peer-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Output and errors of the script both go to the log, which is read back below and becomes the
    // message of a skip or a failure.
    std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/shared/dgxio/items/tests/peers/make_pptx.py " +
                      dir.string() + " > " + (dir / "log").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream log(dir / "log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // Exit status 2 from the script is taken as "cannot run here" and skips the test; any other
    // status than 0 is a failure with the log as its text.
    if (WEXITSTATUS(rc) == 2)
        GTEST_SKIP() << text;
    ASSERT_EQ(WEXITSTATUS(rc), 0) << text;

    pkgzip::PackagePtr package = pkgzip::zip_package(qvwin::FromLinuxPath((dir / "drawings.pptx").string()));
    ASSERT_TRUE(package && package->is_open());
    // The scope, the colour manager and the context are made in the inner block so that they are
    // gone before io->destroy() takes away the element trees they work on. Keep that order when
    // adding objects.
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    {
        // No part and no image store are given, as this test reads no pictures and so has no
        // relationships to follow.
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
        // The fixed count guards the loop below: with an empty list it would run no check at all
        // and the test would pass.
        ASSERT_EQ(shapes.size(), 6u);
        dgxio::Group* top = scope->factory()->create_top_group(scope.get());
        std::map<std::u16string, dgxio::Shape*> read;
        std::string valid; // the rewritten spPr elements, for the schema
        for (const PeerShape& p : shapes) {
            const std::string name(p.name.begin(), p.name.end());
            dgxio::Shape* original = top->add_shape();
            original->read_shape_properties(p.props);
            original->read_style(p.style);
            original->read_text_body(p.text);
            // Kept by name for the checks after the loop, which look at single shapes as they were
            // first read, before any rewriting.
            read[p.name] = original;
            FakeSet a;
            original->apply(ctx, &a);

            // The chain is original, set a, first, markup, reread, set b. Comparing a with b shows
            // that the markup carries the attributes; comparing the markup of first and second
            // shows that writing has settled after one pass.
            dgxio::Shape* first = import(top, ctx, a, *original);
            xmlbind::impl::A_CT_base* written = first->write_shape_properties();
            const std::string once = print(io, written);
            dgxio::Shape* reread = top->add_shape();
            // The shape is read from the element tree in memory and not from the printed text, so
            // a difference here comes from the shape reader or writer and not from the XML parser.
            reread->read_shape_properties(written->as<dml::C_CT_ShapeProperties>());
            FakeSet b;
            reread->apply(ctx, &b);
            // A line that is off is written without its width (a form the outline fixes).
            if (a.values.count(508) && a.values[508] == 0)
                a.values.erase(459);
            EXPECT_EQ(a.values, b.values) << name << ": " << once;

            dgxio::Shape* second = import(top, ctx, b, *reread);
            EXPECT_EQ(print(io, second->write_shape_properties()), once) << name;

            // The schema built for the check declares spPr in the test's own namespace with the
            // DrawingML type, so the element is renamed to match. The string in once was made
            // before this and is not touched by it.
            written->set_element_name(u"urn:dgxio-test", u"t", u"spPr");
            xmlbind::Stream out;
            ASSERT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, written, out));
            const std::string element(out.content().begin(), out.content().end());
            // Cuts off the XML declaration, since the elements are joined into one document that
            // can have just one, at its start. In <?xml version="1.0"?><t:spPr> the "?>" is at 19
            // and the next '<' at 21, where the copy begins. The writer has to produce a
            // declaration for this to work.
            valid += element.substr(element.find('<', element.find("?>")));
        }
        // Without xmllint only the schema check is left out; the comparisons above and below still
        // count.
        if (access("/usr/bin/xmllint", X_OK) == 0) {
            EXPECT_EQ(dgxtest::schema_errors(dir / "xsd", valid, "<xsd:element name=\"spPr\" type=\"a:CT_ShapeProperties\"/>\n"),
                      "")
                << valid;
        }

        // What LibreOffice wrote and the forms the reader-writer fixes.
        EXPECT_EQ(read[u"roundRect"]->preset->shape_type(), 2);
        EXPECT_EQ(read[u"arrow"]->preset->shape_type(), 13);
        // The cast gives null when the fill is of another kind, so this checks the class of the
        // fill and not merely that there is one.
        EXPECT_NE(dynamic_cast<dgxio::GradientFill*>(read[u"arrow"]->fill->primary), nullptr);
        ASSERT_NE(read[u"free"]->custom, nullptr);
        EXPECT_EQ(read[u"free"]->custom->paths.at(0).commands.size(), 5u);
        EXPECT_TRUE(dynamic_cast<dgxio::GradientFill*>(read[u"free"]->fill->primary)->path);
        EXPECT_NE(dynamic_cast<dgxio::PatternFill*>(read[u"turned"]->fill->primary), nullptr);
        // A flip has no flag of its own in the bounds: a mirrored shape has its left edge greater
        // than its right. Code that needs an ordered box must sort the ends itself, as the curve
        // branch of the last test does.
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
        // Heights are in twips, twentieths of a point: 480 is 24 points and 240 is 12. A missing
        // key would be created with 0 by the map and fail the check too.
        EXPECT_EQ(pieces.heights[u"big red"], 480);
        EXPECT_EQ(pieces.heights[u"small green"], 240);

        // Given to the text services through the rich-text helper, the text and its formats come
        // back as LibreOffice wrote them.
        Gathered gathered;
        // The same body is put a second time, now into one joined text, so put must leave the body
        // as it was.
        body->put(theme, nullptr, gathered);
        qvo::TPtr<qvo::rtf::I_helper> helper = qvo::rtf::create_helper(qvo::ctx::c_ctx::local());
        ASSERT_TRUE(helper);
        // The text goes in before the runs, because the ranges of the runs are positions in it.
        helper->set_text(qvo::zoo::text::text_buffer(gathered.text).get());
        static_assert(sizeof(Gathered::CharRun) == qvo::rtf::char_run_size);
        static_assert(sizeof(Gathered::ParaRun) == qvo::rtf::para_run_size);
        helper->set_para_format_runs(gathered.paragraphs.data(), LONG(gathered.paragraphs.size()));
        helper->set_char_format_runs(gathered.runs.data(), LONG(gathered.runs.size()));
        // One check after both run calls: last_result is how the helper reports on formats it was
        // given, as the calls themselves are not tested.
        EXPECT_EQ(helper->last_result(), S_OK);
        qvo::smart_pointer<qvo::arg::I_buff> back = helper->get_text();
        ASSERT_TRUE(back);
        // The buffer's size is in bytes, so it is halved to count char16_t units: 82 bytes for the
        // 41 characters, with no terminator among them.
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(back->data()), back->size() / 2),
                  u"Plain big red and small green\rSecond line");
        // Asks the helper for the format over the range of one word, found in the text that was
        // handed in. For "big red" the range is [6, 13). The helper fills the run in place, and
        // cbSize has to be set first because it tells which version of the structure is passed.
        auto char_at = [&](std::u16string_view word) {
            const LONG start = LONG(gathered.text.find(word));
            Gathered::CharRun run{start, start + LONG(word.size()), {}};
            run.cf.cbSize = sizeof run.cf;
            EXPECT_EQ(helper->get_char_format_of(&run), S_OK) << std::string(word.begin(), word.end());
            return run.cf;
        };
        const CHARFORMAT2W big = char_at(u"big red"), small = char_at(u"small green");
        EXPECT_EQ(big.yHeight, 480);
        EXPECT_EQ(small.yHeight, 240);
        EXPECT_EQ(std::u16string(big.szFaceName), u"Arial"); // LibreOffice writes its own face
        // A range of one character is enough to name the first paragraph, whose alignment applies
        // to the whole of it.
        Gathered::ParaRun first{0, 1, {}};
        first.pf.cbSize = sizeof(PARAFORMAT2);
        ASSERT_EQ(helper->get_para_format_of(&first), S_OK);
        EXPECT_EQ(first.pf.wAlignment, PFA_CENTER);
        // A paragraph without algn hands over no alignment: the host's default applies.
        ASSERT_EQ(gathered.paragraphs.size(), 2u);
        // The mask is checked and not wAlignment, because a field whose bit is not set says
        // nothing about the paragraph.
        EXPECT_EQ(gathered.paragraphs[1].pf.dwMask & PFM_ALIGNMENT, 0u);
    }
    io->destroy();
    std::error_code ec;
    // The overload with an error code does not throw, so a file that cannot be removed does not
    // turn a good run into a failure.
    std::filesystem::remove_all(dir, ec);
}

// Every element of the local name in the tree, in document order.
void find_all(xmlbind::impl::A_CT_base* e, std::u16string_view local, std::vector<xmlbind::impl::A_CT_base*>& out)
{
    // A match is taken without looking inside it, so an element of the same name nested in a match
    // is not listed. The starting element itself is not tested either, just what is below it.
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
    // A part that is missing or has no stream gives an empty vector, the same as an empty part.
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
    // Declared before the image store that points to it, so it outlives the store, and its
    // contents can still be read after the shapes are applied.
    dgxtest::FakePool pool;
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    {
        auto images = qvo::smart_pointer<dgxio::CImages>(new qvo::FINAL_ref_count<dgxio::CImages>(u"/word/media/img"));
        images->set_pool_for_testing(&pool);
        // The document part is passed this time, because a picture names its image by a
        // relationship id and that id is resolved through the part that holds the picture.
        dgxio::ScopeRef scope = dgxio::create_scope(document, io, dgxio::ImagesRef(images.get()));
        dgxio::color::ManagerRef manager;
        scope->color_manager(manager);
        auto* theme = new dgxio::Theme(scope.get());
        theme->Load(load(io, *package, u"/word/theme/theme1.xml")->as<dml::C_CT_OfficeStyleSheet>());
        HostContext ctx(theme, manager);

        std::vector<xmlbind::impl::A_CT_base*> pictures;
        find_all(load(io, *package, u"/word/document.xml"), u"pic", pictures);
        // Fixes the count before the pool is compared, so that a missing picture is reported here
        // and not as a difference in bytes.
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
            // Checks that applying the shape leaves an entry for this attribute; the value itself
            // is not looked at here.
            EXPECT_NE(set.values.count(260), 0u);
        }
        ASSERT_EQ(pool.contents.size(), 2u);
        // The pool lists the images in the order they reached it, which is document order, as the
        // loop handles one picture fully before the next. Comparing with the part's own bytes
        // shows that nothing was decoded and encoded again on the way.
        EXPECT_EQ(pool.contents[0], bytes_of(*package, u"/word/media/image1.png"));
        EXPECT_EQ(pool.contents[1], bytes_of(*package, u"/word/media/image2.jpg"));

        auto* again = new dgxio::Theme(scope.get());
        // The saved element goes straight into a second theme, with no text in between, so the two
        // schemes can differ only by what Save and Load do to the values.
        again->Load(theme->Save());
        // The scheme is written as scRGB percentages and read back through the truncating channel
        // conversion: a channel may come back one step lower, never further off.
        for (dgxio::color::SchemeIndex i = 0; i < 12; ++i) {
            std::uint32_t a = dgxio::colour_value(theme->scheme()->GetColor(i));
            std::uint32_t b = dgxio::colour_value(again->scheme()->GetColor(i));
            // Compares the three low bytes one by one and ignores the top one. A channel of 0x80
            // may come back as 0x80 or 0x7F; 0x81 or 0x7E fails. Comparing the packed numbers
            // would not allow for two channels that are each one lower.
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

namespace {

using dgxtest::rendered;

} // namespace

// LibreOffice's drawings rewritten in place by the reader-writer (each shape read, applied,
// imported by a new shape and written as its spPr) render as LibreOffice renders the original,
// within a small share of pixels.
TEST(PeerRoundTrip, RewrittenShapesRenderAsTheOriginal)
{
    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/pdftoppm", X_OK) != 0 ||
        access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice, /usr/bin/pdftoppm or /usr/bin/python3 is not installed";
    auto dir = std::filesystem::temp_directory_path() / ("dgxio-render-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/shared/dgxio/items/tests/peers/make_pptx.py " +
                      dir.string() + " > " + (dir / "log").string() + " 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
    const std::filesystem::path original = dir / "drawings.pptx", rewritten = dir / "rewritten.pptx";
    // The copy is changed in place while the original stays as LibreOffice wrote it, since both
    // are rendered at the end.
    std::filesystem::copy_file(original, rewritten);
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    {
        // The package is opened inside the block so that it is let go before LibreOffice opens the
        // same file for rendering.
        pkgzip::PackagePtr package = pkgzip::zip_package(qvwin::FromLinuxPath(rewritten.string()));
        ASSERT_TRUE(package && package->is_open());
        dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
        dgxio::color::ManagerRef manager;
        scope->color_manager(manager);
        auto* theme = new dgxio::Theme(scope.get());
        theme->Load(load(io, *package, u"/ppt/theme/theme1.xml")->as<dml::C_CT_OfficeStyleSheet>());
        HostContext ctx(theme, manager);
        xmlbind::impl::A_CT_base* slide = load(io, *package, u"/ppt/slides/slide1.xml");
        ASSERT_NE(slide, nullptr);
        std::vector<xmlbind::impl::A_CT_base*> shapes;
        find_all(slide, u"sp", shapes);
        ASSERT_EQ(shapes.size(), 6u);
        dgxio::Group* top = scope->factory()->create_top_group(scope.get());
        for (xmlbind::impl::A_CT_base* sp : shapes) {
            auto* shape = sp->as<msox::ooxml::pml::_2006::main::C_CT_Shape>();
            ASSERT_NE(shape, nullptr);
            dgxio::Shape* read = top->add_shape();
            // Only properties and style are read. The text body stays where it is in the slide
            // tree and is saved with it, so the text on both pages comes from the same markup.
            read->read_shape_properties(shape->get_spPr());
            read->read_style(shape->get_style());
            FakeSet set;
            read->apply(ctx, &set);
            dgxio::Shape* again = import(top, ctx, set, *read);
            // The new properties replace the old ones in the loaded tree, so everything else on
            // the slide is saved as it was read and the pictures can differ only through the
            // rewritten shapes.
            shape->put_spPr(again->write_shape_properties());
        }
        pkgzip::Part* part = package->part(pkgzip::URI(u"/ppt/slides/slide1.xml"));
        xmlbind::Stream out;
        ASSERT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, slide, out));
        // If the part had 5000 bytes and the new text has 4800, 200 spaces are added; otherwise
        // the tail of the old slide would follow the new root and the part would no longer be
        // well-formed. Text that is as long or longer needs no filling.
        std::string xml(out.content().begin(), out.content().end());
        xmlbind::stream_ptr stream = part->stream();
        // Writing over the part keeps bytes past the end: white space after the root fills them.
        if (xml.size() < stream->size())
            xml.append(size_t(stream->size() - xml.size()), ' ');
        stream->seek(0);
        stream->write(xml);
        // The result is tested by its lowest bit and not compared as a whole, so other bits may be
        // set too.
        ASSERT_TRUE(package->commit() & 1);
    }
    io->destroy();
    const std::vector<unsigned char> a = rendered(original, dir), b = rendered(rewritten, dir);
    // Two empty results would have equal sizes and no differing pixels, so a failed rendering has
    // to be caught before the comparison.
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    size_t differ = 0, ink = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The values are widened to int first so that the difference can be negative. Greys of 200
        // and 152 differ by 48 and still count as equal; 200 and 151 do not. This lets small
        // changes in edge smoothing pass.
        differ += std::abs(int(a[i]) - int(b[i])) > 48;
        ink += a[i] < 200;
    }
    // More than a fiftieth of the pixels must be darker than 200, because two blank pages would
    // agree perfectly. On a page of 100000 pixels that means over 2000 dark ones, with fewer than
    // 2000 differing.
    EXPECT_GT(ink, a.size() / 50) << "the original shows its drawings";
    EXPECT_LT(double(differ), 0.02 * double(a.size())) << differ << " of " << a.size() << " pixels differ";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A workbook of openpyxl: the picture of its spreadsheet drawing part, found through that part's
// relationships, reaches the image pool byte for byte and is applied as a stretched picture.
TEST(PeerRoundTrip, OpenpyxlPictureReachesThePool)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    auto dir = std::filesystem::temp_directory_path() / ("dgxio-xlsx-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/shared/dgxio/items/tests/peers/make_xlsx.py " +
                      dir.string() + " > " + (dir / "log").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream log(dir / "log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    if (WEXITSTATUS(rc) == 2)
        GTEST_SKIP() << text;
    ASSERT_EQ(WEXITSTATUS(rc), 0) << text;

    pkgzip::PackagePtr package = pkgzip::zip_package(qvwin::FromLinuxPath((dir / "picture.xlsx").string()));
    ASSERT_TRUE(package && package->is_open());
    pkgzip::Part* drawing = package->part(pkgzip::URI(u"/xl/drawings/drawing1.xml"));
    ASSERT_NE(drawing, nullptr);
    dgxtest::FakePool pool;
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    {
        auto images = qvo::smart_pointer<dgxio::CImages>(new qvo::FINAL_ref_count<dgxio::CImages>(u"/xl/media/image"));
        images->set_pool_for_testing(&pool);
        dgxio::ScopeRef scope = dgxio::create_scope(drawing, io, dgxio::ImagesRef(images.get()));
        dgxio::color::ManagerRef manager;
        scope->color_manager(manager);
        // No theme is loaded in this test, so the simple context stands in for the one the other
        // tests build over a theme.
        dgxtest::FakeContext ctx(manager);
        std::vector<xmlbind::impl::A_CT_base*> pictures;
        find_all(load(io, *package, u"/xl/drawings/drawing1.xml"), u"pic", pictures);
        ASSERT_EQ(pictures.size(), 1u);
        dgxio::Shape* s = scope->factory()->create_top_group(scope.get())->add_shape();
        for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(pictures[0])) {
            if (c.local == u"blipFill")
                s->read_picture(c.object);
            else if (c.local == u"spPr")
                s->read_shape_properties(c.object->as<dml::C_CT_ShapeProperties>());
        }
        FakeSet set;
        s->apply(ctx, &set);
        EXPECT_EQ(set.values[260], 7);
        ASSERT_EQ(pool.contents.size(), 1u);
        // The expected bytes are read from the package by part name, independently of the
        // relationship the reader followed, so a wrongly resolved target shows up as different
        // bytes.
        EXPECT_EQ(pool.contents[0], bytes_of(*package, u"/xl/media/image1.png"));
    }
    io->destroy();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// ---- our drawing beside LibreOffice's ----

namespace {

// A grey page, one byte a pixel.
struct Page {
    // Pixels are stored row by row with no padding, so the pixel at x, y is at y * width + x. An
    // empty vector is the sign of failure for the functions that return a Page.
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// The first page of a package as LibreOffice renders it at 40 dpi; empty when a step fails.
Page rendered_page(const std::filesystem::path& file, const std::filesystem::path& dir)
{
    Page page;
    const std::string stem = file.stem().string();
    // Home, configuration and profile all point into the work directory, so the result does not
    // depend on the user's settings and no instance already running under another profile is used.
    // The timeout ends a conversion that hangs after 240 seconds.
    const std::string convert = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" + dir.string() +
                                "' /usr/bin/timeout 240 /usr/bin/soffice -env:UserInstallation=file://" +
                                (dir / "profile").string() + " --headless --convert-to pdf --outdir '" +
                                (dir / "pdf").string() + "' '" + file.string() + "' >/dev/null 2>&1";
    // With -singlefile the output is named after the stem with no page number added, which is the
    // name opened below. At 40 dpi a page 10 inches wide becomes 400 pixels.
    const std::string raster = "/usr/bin/pdftoppm -gray -r 40 -f 1 -l 1 -singlefile '" +
                               (dir / "pdf" / (stem + ".pdf")).string() + "' '" + (dir / stem).string() + "'";
    // The second command reads what the first one made and is not started when the first one
    // fails.
    if (std::system(convert.c_str()) != 0 || std::system(raster.c_str()) != 0)
        return page;
    std::ifstream pgm(dir / (stem + ".pgm"), std::ios::binary);
    std::string magic;
    int maxval = 0;
    pgm >> magic >> page.width >> page.height >> maxval;
    // Exactly one white-space byte separates the maximum value from the binary data. Left in
    // place, it would be read as the first pixel and shift the whole picture by one.
    pgm.get();
    // The limits are tested before any memory is reserved, so a damaged header cannot ask for a
    // huge buffer. A failed read leaves a value that is refused here as well.
    if (magic != "P5" || page.width <= 0 || page.height <= 0 || page.width > 4000 || page.height > 4000)
        return Page();
    page.pixels.resize(size_t(page.width) * size_t(page.height));
    pgm.read(reinterpret_cast<char*>(page.pixels.data()), std::streamsize(page.pixels.size()));
    // A file with too few bytes puts the stream in a failed state, and a half-filled page is then
    // not returned.
    return pgm ? page : Page();
}

// The page's pixels as grey over white, from a PNG; empty when it cannot be read.
Page grey_of_png(const std::string& png)
{
    Page page;
    // Cairo returns a surface object even on failure, with the error in its status, so the pointer
    // needs no null test and is destroyed on both paths.
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        page.width = cairo_image_surface_get_width(s);
        page.height = cairo_image_surface_get_height(s);
        // Rows may be padded, so the step from one row to the next is the stride and not four
        // times the width.
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
        page.pixels.resize(size_t(page.width) * size_t(page.height));
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                std::uint32_t p = 0;
                std::memcpy(&p, data + y * stride + 4 * x, 4);
                // In a format without alpha the top byte is undefined, so such pixels are taken as
                // opaque.
                const unsigned a = alpha ? p >> 24 : 255;
                // Premultiplied channels over a white page.
                const double r = ((p >> 16) & 255) + (255 - a), g = ((p >> 8) & 255) + (255 - a), b = (p & 255) + (255 - a);
                // The three weights add up to 1, so white comes out at about 255; the minimum
                // keeps a rounding error above that from wrapping to black in the cast.
                page.pixels[size_t(y) * size_t(page.width) + size_t(x)] =
                    static_cast<unsigned char>(std::min(255.0, 0.299 * r + 0.587 * g + 0.114 * b));
            }
    }
    cairo_surface_destroy(s);
    return page;
}

// Each block of n by n pixels as its mean grey.
Page coarse(const Page& in, int n)
{
    // Averaging hides differences in edge smoothing and shifts of a pixel or less, which two
    // renderers will have. Columns and rows that do not fill a block are dropped: 533 pixels at n
    // = 8 give 66 blocks and leave 5 pixels out.
    Page out;
    out.width = in.width / n;
    out.height = in.height / n;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            unsigned sum = 0;
            for (int dy = 0; dy < n; ++dy)
                for (int dx = 0; dx < n; ++dx)
                    sum += in.pixels[size_t(y * n + dy) * size_t(in.width) + size_t(x * n + dx)];
            // The mean is rounded down. The sum for 8 by 8 white pixels is 64 * 255 = 16320, far
            // within the range of unsigned.
            out.pixels[size_t(y) * size_t(out.width) + size_t(x)] = static_cast<unsigned char>(sum / unsigned(n * n));
        }
    return out;
}

// Loads and registers the COM servers once for the whole suite and undoes it at the end. A server
// that cannot be loaded or registered leaves s_ready false, and the test then skips itself, since
// set-up makes no assertion of its own.
class OurDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::filesystem::temp_directory_path() / ("dgxio-canvas-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_dir);
        ::setenv("QV_CONFIG_DIR", s_dir.c_str(), 1);
        CoInitialize(nullptr);
        // The handle is stored in the caller's variable even when registration fails, so the
        // tear-down still frees the module. The result is true only if the module loads, exports
        // DllRegisterServer and that call gives S_OK.
        auto load_registered = [](const char16_t* name, HMODULE& module) {
            if ((module = LoadLibraryW(name)))
                if (auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer")))
                    return reg() == S_OK;
            return false;
        };
        // The drawing server reads its preset definitions through the document object model's server.
        s_ready = load_registered(u"msxml6", s_xml);
        // The call stands before the && on purpose: with s_ready first, a failure would keep the
        // later modules from being loaded at all. One failure still leaves the final value false.
        s_ready = load_registered(u"qvdraw", s_draw) && s_ready;
        s_ready = load_registered(u"support_graphics", s_graphics) && s_ready;
    }
    static void TearDownTestSuite()
    {
        // The document object model's server goes last, because the drawing server uses it.
        // Unregistering comes before FreeLibrary, as the function's address is gone once the
        // module is unloaded.
        for (HMODULE m : {s_draw, s_graphics, s_xml}) {
            if (!m)
                continue;
            if (auto unreg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllUnregisterServer")))
                unreg();
            FreeLibrary(m);
        }
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }

    // The drawings on a white page of width by height pixels showing the slide's points.
    static bool draw_page(const std::vector<qvo::T_com_ptr_0<IDrawing>>& drawings, int width, int height,
                          double slide_w, double slide_h, const std::string& png)
    {
        // Draws into a surface's device context and saves that as a PNG, which grey_of_png reads
        // back. False means that the surface, its context or the graphics object was not made, or
        // that the file was not written.
        qvo::T_com_ptr_0<ISurface> surface;
        if (FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_ALL, IID_ISurface,
                                    reinterpret_cast<void**>(surface.put()))))
            return false;
        surface->CreateSurface32(width, height);
        HDC dc = nullptr;
        surface->GetDC(&dc);
        qvo::T_com_ptr_0<IGraphics> g;
        bool ok = dc && SUCCEEDED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, IID_IGraphics,
                                                   reinterpret_cast<void**>(g.put())));
        if (ok) {
            RECT all{0, 0, width, height};
            // The viewport maps slide points to pixels, so the drawings keep their coordinates in
            // points. A slide of 720 by 540 points on a page 400 pixels wide is scaled by 400 /
            // 720, about 0.56.
            _tagAARect_i logical{0, 0, float(slide_w), float(slide_h)};
            g->SetHDC(dc);
            g->SetupViewportEx(&all, &logical);
            g->LoadIdentity();
            for (const auto& d : drawings)
                d->Draw(g.get());
            // The graphics object lets go of the context before the picture is saved and before
            // the context is released, since the object itself lives until the end of the
            // function.
            g->SetHDC(nullptr);
            ok = GdiSaveDCPng(dc, png.c_str());
        }
        // Reached whether or not the drawing worked, so the context taken above is given back on
        // both paths.
        surface->ReleaseDC(dc);
        return ok;
    }

    static inline std::filesystem::path s_dir;
    static inline HMODULE s_draw = nullptr, s_graphics = nullptr, s_xml = nullptr;
    static inline bool s_ready = false;
};

} // namespace

// LibreOffice's drawings, read by the reader-writer and applied to the drawing server's shapes
// (the objects the canvas draws), drawn through the graphics component: the page looks like
// LibreOffice's rendering of the same package, compared coarsely (8 by 8 pixel blocks of grey).
// Text is drawn on LibreOffice's side alone; the drawing server fills a hatch with its colour.
TEST_F(OurDrawing, ShapesDrawAsLibreOfficeRendersThem)
{
    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/pdftoppm", X_OK) != 0 ||
        access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice, /usr/bin/pdftoppm or /usr/bin/python3 is not installed";
    if (!s_ready)
        GTEST_SKIP() << "the drawing server or the graphics component is not built beside the tests";
    // A directory of its own below the suite's, so the test can remove its files at the end while
    // the suite's directory stays until the tear-down.
    const std::filesystem::path dir = s_dir / "work";
    std::filesystem::create_directories(dir);
    const std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) +
                            "/shared/dgxio/items/tests/peers/make_pptx.py " + dir.string() + " > " +
                            (dir / "log").string() + " 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
    const std::filesystem::path original = dir / "drawings.pptx";
    // Rendered first because its size in pixels decides the size of our page; the two can then be
    // compared block by block.
    const Page theirs = rendered_page(original, dir);
    ASSERT_FALSE(theirs.pixels.empty());

    // Declared outside the block because the drawings are used after the package and the element
    // trees are gone. What they need must be given to them inside it.
    std::vector<qvo::T_com_ptr_0<IDrawing>> drawings;
    double slide_w = 0, slide_h = 0;
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    {
        pkgzip::PackagePtr package = pkgzip::zip_package(qvwin::FromLinuxPath(original.string()));
        ASSERT_TRUE(package && package->is_open());
        const std::vector<std::uint8_t> pres = bytes_of(*package, u"/ppt/presentation.xml");
        const std::string text(pres.begin(), pres.end());
        const size_t at = text.find("<p:sldSz");
        ASSERT_NE(at, std::string::npos);
        // The search starts at the sldSz element, so a cx or cy that stands earlier in the part is
        // not picked up.
        const size_t cx = text.find("cx=\"", at), cy = text.find("cy=\"", at);
        ASSERT_TRUE(cx != std::string::npos && cy != std::string::npos);
        // The 4 steps over cx=" to the first digit, and strtod stops at the closing quote. There
        // are 12700 EMU in a point, so a cx of 9144000 gives 720 points.
        slide_w = std::strtod(text.c_str() + cx + 4, nullptr) / 12700.0;
        slide_h = std::strtod(text.c_str() + cy + 4, nullptr) / 12700.0;
        ASSERT_GT(slide_w, 0);
        ASSERT_GT(slide_h, 0);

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
        for (const PeerShape& p : shapes) {
            const std::string name(p.name.begin(), p.name.end());
            dgxio::Shape* read = top->add_shape();
            read->read_shape_properties(p.props);
            read->read_style(p.style);
            ASSERT_TRUE(read->transform() && read->transform()->bounds) << name;
            const dgxio::Transform2D::Bounds b = *read->transform()->bounds;
            qvo::T_com_ptr_0<IDrawing> d;
            if (read->custom) {
                ASSERT_EQ(CoCreateInstance(CLSID_Curve, nullptr, CLSCTX_ALL, qvcom::uuid_of<IDrawing>(),
                                           reinterpret_cast<void**>(d.put())),
                          S_OK);
                // The curve gets a box with its ends in order: a shape with left 300 and right 100
                // is built into 100 to 300. The preset branch below passes the ends as they are.
                ASSERT_TRUE(read->custom->build_curve(d.get(), {std::min(b.left, b.right), std::min(b.top, b.bottom),
                                                                std::max(b.left, b.right), std::max(b.top, b.bottom)}))
                    << name;
            } else if (read->preset) {
                ASSERT_EQ(CoCreateInstance(CLSID_AutoShape, nullptr, CLSCTX_ALL, qvcom::uuid_of<IDrawing>(),
                                           reinterpret_cast<void**>(d.put())),
                          S_OK);
                ASSERT_EQ(d->put_ShapeType(read->preset->shape_type()), S_OK) << name;
                // A mirrored shape has a box whose ends are exchanged, as the bounds are.
                _tagAARect_i box{float(b.left), float(b.top), float(b.right), float(b.bottom)};
                d->SetBox(&box);
            } else {
                continue; // no geometry to draw
            }
            // The drawing's own attribute object is passed to apply, so the values are written
            // where the drawing keeps them and no copying back is needed. The geometry has been
            // set by now, and the rotation follows last.
            qvo::T_com_ptr_0<IAttributeSet> own;
            ASSERT_EQ(d->GetAttributes(own.put()), S_OK);
            read->apply(ctx, own.get());
            d->DoAttributeSet(1, nullptr);
            if (read->transform()->rotation)
                d->SetRotationA(*read->transform()->rotation);
            drawings.push_back(d);
        }
        // A shape left out by the continue above shows up here as a missing drawing, and not just
        // as a few differing blocks in the comparison.
        ASSERT_EQ(drawings.size(), 6u);
    }
    io->destroy();
    const std::string png = (dir / "ours.png").string();
    ASSERT_TRUE(draw_page(drawings, theirs.width, theirs.height, slide_w, slide_h, png));
    // The drawings are released while the server's module is still loaded; their code is gone
    // after TearDownTestSuite has freed it.
    drawings.clear();
    const Page ours = grey_of_png(png);
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    const Page a = coarse(theirs, 8), b = coarse(ours, 8);
    size_t differ = 0, ink_a = 0, ink_b = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        // Compares block means, so a thin line that is slightly displaced changes little, while a
        // missing or wrongly filled shape moves many blocks by more than 64.
        differ += std::abs(int(a.pixels[i]) - int(b.pixels[i])) > 64;
        ink_a += a.pixels[i] < 200;
        ink_b += b.pixels[i] < 200;
    }
    EXPECT_GT(ink_a, a.pixels.size() / 20) << "LibreOffice shows the drawings";
    // Both sides must show something, as two blank pages would agree. A page of 400 by 300 pixels
    // has 50 by 37 = 1850 blocks, so each side needs more than 92 dark ones, and fewer than 185
    // may differ.
    EXPECT_GT(ink_b, b.pixels.size() / 20) << "we show the drawings";
    EXPECT_LT(double(differ), 0.10 * double(a.pixels.size()))
        << differ << " of " << a.pixels.size() << " blocks differ (" << png << ")";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
