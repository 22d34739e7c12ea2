// Drawings written by LibreOffice into a .ppt, cut out of the file and loaded through the
// filter's engine: kinds, boxes, rotation, nesting and colours come out as drawn.
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/layout/RootGroup.h"
#include "libs/qvow/impex/Escher.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/tests/QvowFixture.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "platform/com/StgApi.h"
#include "servers/pptconv/public/Pptconv.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qvo;
namespace escher = qvo::impex::escher;

constexpr WORD rec_drawing_group = 0x040B;
constexpr WORD rec_drawing = 0x040C;

// The first child record of every PPDrawingGroup and PPDrawing, in stream order.
void collect(const std::vector<BYTE>& b, size_t off, size_t end, std::vector<BYTE>& out)
{
    // A record starts with 8 bytes, low byte first: version and instance in 2, type in 2, body
    // length in 4. Fewer than 8 bytes left means the end of this level.
    while (off + 8 <= end) {
        const WORD ver = static_cast<WORD>(b[off] | b[off + 1] << 8);
        const WORD type = static_cast<WORD>(b[off + 2] | b[off + 3] << 8);
        // The top byte is widened before the shift. As an int, a value of 0x80 or more would reach
        // the sign bit and turn the length into a far larger number.
        const size_t len = b[off + 4] | b[off + 5] << 8 | b[off + 6] << 16 | size_t(b[off + 7]) << 24;
        // A body that runs past its parent ends the walk at this level. The loop condition keeps
        // end - off - 8 from dropping below zero.
        if (len > end - off - 8)
            return;
        if (type == rec_drawing_group || type == rec_drawing) {
            const size_t inner = off + 8;
            const size_t inner_len = b[inner + 4] | b[inner + 5] << 8 | b[inner + 6] << 16 | size_t(b[inner + 7]) << 24;
            // The child is copied together with its own 8-byte header, so the output is a run of
            // whole records. The check keeps the child inside its parent: with len = 100,
            // inner_len may be at most 92.
            if (len >= 8 && inner_len <= len - 8)
                out.insert(out.end(), b.begin() + long(inner), b.begin() + long(inner + 8 + inner_len));
        } else if ((ver & 0xF) == 0xF) {
            // A low nibble of 0xF marks a container, so its body is walked in turn. The two
            // drawing records are handled above and not entered, so nothing inside them is
            // collected twice.
            collect(b, off + 8, off + 8 + len, out);
        }
        // len leaves out the header: a record at 0 with a 16-byte body is followed by one at 24.
        off += 8 + len;
    }
}

// Hands out one root group per drawing, in the order of the vector, of which it keeps its own
// copy. current does not check the index, so it may be called only while is_done is false.
class roots final : public escher::root_iterator {
public:
    explicit roots(std::vector<TPtr<I_root_group>> g) : m_g(std::move(g)) {}
    // The copy starts at the first group, not at this iterator's position.
    escher::root_iterator* clone() const override { return new roots(m_g); }
    void reset() override { m_i = 0; }
    void next() override { ++m_i; }
    bool is_done() const override { return m_i >= m_g.size(); }
    void current(TPtr<I_root_group>& out) const override { out = m_g[m_i]; }

private:
    std::vector<TPtr<I_root_group>> m_g;
    size_t m_i = 0;
};

// One line per object: kind, box on the page and angle (rounded), fill; members of groups
// indented, their boxes mapped through their groups.
void describe(const ctx::c_ctx& c, TPtr<I_base_object_holder> holder, std::string& out, int depth,
              const D_rotation& outer = {})
{
    // iterate returns a raw pointer that the caller owns, so it is wrapped at once.
    std::unique_ptr<object_iterator> it(holder->iterate());
    for (; !it->is_done(); it->next()) {
        TPtr<I_base_object> o = it->current();
        out += std::string(size_t(depth) * 2, ' ');
        // Groups are tested first. They give one line with the member count, then their members
        // one level deeper, with the group's transform passed down to map the boxes.
        if (TPtr<I_group> g = query<I_group>(o)) {
            out += "group of " + std::to_string(g->count()) + "\n";
            describe(c, query<I_base_object_holder>(g), out, depth + 1, query<I_base_object>(g)->get_transform());
            continue;
        }
        TPtr<I_the_object> shell = query<I_the_object>(o);
        TPtr<I_anchor> a = query<I_anchor>(o);
        // An object without a shape shell or an anchor has no box to print. It still gets a line,
        // so an unexpected object changes the text and fails the comparison.
        if (!shell || !a) {
            out += "other\n";
            continue;
        }
        const DRect r = outer.apply_to_rect(a->get_rect(c));
        // Radians become degrees, and remainder folds them into -180 to 180: 330 comes out as -30
        // and a full turn as 0.
        double degrees = std::remainder(a->get_angle(c) * 180.0 / 3.141592653589793, 360.0);
        // Without this, a tiny negative angle would print as "-0" and differ from "0".
        if (std::fabs(degrees) < 0.5)
            degrees = 0;
        char line[160];
        // Stays -1 for a shape without a drawing stub. That prints as a row of f digits, which
        // differs from the fills expected below.
        LONG_PTR fill = -1;
        if (auto s = query<I_drawing_stub>(shell->get_shape2(c)))
            fill = s->effective_attributes()->find(0x181, true).value;
        std::snprintf(line, sizeof line, "shape type %ld box %.0f %.0f %.0f %.0f angle %.0f fill %lx\n",
                      long(shell->get_shape_type(c)), r.x0, r.y0, r.x1, r.y1, degrees, static_cast<unsigned long>(fill));
        out += line;
    }
}

std::string describe(const ctx::c_ctx& c, TPtr<I_root_group> root)
{
    std::string out;
    describe(c, query<I_base_object_holder>(root), out, 0);
    return out;
}

class EscherPeer : public qvow_test::ServersTest {
protected:
    static void SetUpTestSuite()
    {
        // This function hides the base class's static one of the same name, so the base setup has
        // to be called from here.
        ServersTest::SetUpTestSuite();
        // Remembers whether the filter could be registered, and the tests skip themselves if not.
        // The result for the graphics module below is not kept.
        s_filter = register_module(u"pptconv", {CLSID_DrawingsImpEx});
        register_module(u"support_graphics", {CLSID_QVGraphics, CLSID_QVImageSource, CLSID_QVMetaFile});
    }
    // Static, because the suite is set up before a test object exists.
    static inline bool s_filter = false;
};

TEST_F(EscherPeer, ShapesDrawnByLibreOfficeLoadAsDrawn)
{
    // A missing filter or a missing LibreOffice skips the test, so a machine without them does not
    // report a failure.
    if (!s_filter)
        GTEST_SKIP() << "the filter is not built beside the tests";
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qvow-escher-peer";
    std::filesystem::create_directories(dir);
    {
        // The inner block closes the file, so the whole text is written out before LibreOffice
        // reads it.
        std::ofstream f(dir / "drawing.fodp");
        f << R"xml(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles>
<style:style style:name="red" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#ff0000" svg:stroke-color="#0000ff"/></style:style>
<style:style style:name="green" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#00ff00" svg:stroke-color="#000000"/></style:style>
</office:automatic-styles>
<office:body><office:presentation><draw:page draw:name="p1">
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="2cm"/>
<draw:ellipse draw:style-name="green" draw:transform="rotate (0.5235987755983) translate (7cm 3cm)" svg:width="3cm" svg:height="2cm"/>
<draw:g><draw:rect draw:style-name="red" svg:x="1cm" svg:y="6cm" svg:width="2cm" svg:height="1cm"/><draw:rect draw:style-name="green" svg:x="4cm" svg:y="6cm" svg:width="2cm" svg:height="1cm"/></draw:g>
</draw:page></office:presentation></office:body></office:document>
)xml";
    }
    // A profile of its own: the tests' shared configuration folder would make parallel runs of
    // LibreOffice hand their conversions to each other or fail on its lock.
    const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" +
                                dir.string() +
                                "' /usr/bin/soffice --headless --convert-to ppt drawing.fodp > /dev/null 2>&1";
    // The command changes into dir first, so the converted file lands there under the same base
    // name, as drawing.ppt.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::u16string ppt = (dir / "drawing.ppt").u16string();

    T_com_ptr_0<IStorage> storage;
    ASSERT_EQ(StgOpenStorage(ppt.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, storage.put()), S_OK);
    T_com_ptr_0<IStream> document;
    ASSERT_EQ(storage->OpenStream(u"PowerPoint Document", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                  document.put()),
              S_OK);
    STATSTG st{};
    // Only the size is wanted. With STATFLAG_NONAME no name is allocated that would have to be
    // freed.
    document->Stat(&st, STATFLAG_NONAME);
    std::vector<BYTE> bytes(static_cast<size_t>(st.cbSize.QuadPart));
    ULONG read = 0;
    document->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    std::vector<BYTE> records;
    collect(bytes, 0, bytes.size(), records);
    // Stops here if the walk collected next to nothing, before the loader is given an empty
    // stream.
    ASSERT_GT(records.size(), 100u);

    T_com_ptr_0<IStream> stream;
    // TRUE makes the stream free its memory when it is released.
    CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    ULONG written = 0;
    stream->Write(records.data(), static_cast<ULONG>(records.size()), &written);
    LARGE_INTEGER zero{};
    // Writing leaves the position at the end, so the stream has to go back to its start before
    // loading.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);

    ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
    ASSERT_EQ(sty::setup(doc), ok);
    std::vector<TPtr<I_root_group>> pages;
    // Several groups are needed because the masters' drawings are loaded along with the slide's,
    // each into a group of its own.
    for (int i = 0; i < 4; ++i)
        pages.push_back(create_dummy_root_group(doc));
    ASSERT_TRUE(escher::load(doc, TComPtr<IStream>(stream.get()), new roots(pages)));
    // The slide's drawing is the one holding the ellipse; the others are the masters'.
    TPtr<I_root_group> slide;
    // Only an ellipse prints "type 3". If no page has one, slide stays empty and the assertion
    // below stops the test.
    for (const auto& p : pages)
        if (describe(doc, p).find("type 3") != std::string::npos)
            slide = p;
    ASSERT_TRUE(slide);
    // The first rectangle runs from 1 cm to 5 cm across and from 1 cm to 3 cm down: 28.35, 141.7
    // and 85.04 round to 28, 142 and 85. The ellipse keeps its unturned size, 3 cm by 2 cm or 85
    // by 57 points, and the turn shows in the angle alone.
    const std::string drawn = describe(doc, slide);
    // Boxes in points (1 cm = 28.35 pt); the ellipse turned by 30 degrees; fills as 0x00BBGGRR.
    EXPECT_EQ(drawn, "shape type 2 box 28 28 142 85 angle 0 fill ff\n"
                     "shape type 3 box 207 60 292 117 angle -30 fill ff00\n"
                     "group of 2\n"
                     "  shape type 2 box 28 170 85 198 angle 0 fill ff\n"
                     "  shape type 2 box 113 170 170 198 angle 0 fill ff00\n");

    // Saved by us and loaded again: the same drawing.
    T_com_ptr_0<IStream> again;
    // The descriptions are compared, not the bytes: the saved stream may be laid out differently
    // from LibreOffice's as long as it gives the same drawing.
    CreateStreamOnHGlobal(nullptr, TRUE, again.put());
    ASSERT_TRUE(escher::save(doc, TComPtr<IStream>(again.get()), new roots({slide})));
    again->Seek(zero, STREAM_SEEK_SET, nullptr);
    TPtr<I_root_group> reloaded = create_dummy_root_group(doc);
    ASSERT_TRUE(escher::load(doc, TComPtr<IStream>(again.get()), new roots({reloaded})));
    EXPECT_EQ(describe(doc, reloaded), drawn);
}

// A sheet of LibreOffice's default cells (64 × 12.8 points): an anchor of the .xls's 18 bytes
// (flags, then column, offset in 1024ths, row, offset in 256ths, for each corner) becomes a box
// in points, and back.
class SheetPage : public O_entity_root, public I_root_group, public escher::I_page {
public:
    static constexpr double column = 64, row = 12.8;

    result32 final_construct(ctx::c_ctx c)
    {
        // The objects are kept in an ordinary root group, and this class adds the anchor
        // conversions. The calls below use m_inner unchecked, so construction has to succeed
        // first.
        m_inner = create_dummy_root_group(c);
        return m_inner ? ok : failed;
    }
    smart_pointer<arg::I_buff> decode_client_anchor(ctx::c_ctx, const arg::I_buff* anchor) override
    {
        // A missing anchor, or one of another size, gives an empty pointer and no box.
        if (!anchor || anchor->size() != 18)
            return {};
        const auto* b = static_cast<const BYTE*>(anchor->data());
        // Reads 2 bytes, low byte first, as a double, so the divisions below keep their fractions.
        auto u16 = [&](size_t o) { return double(b[o] | b[o + 1] << 8); };
        // Bytes 0 and 1 are the flags and are skipped. Column 2 with offset 224 gives (2 +
        // 224/1024) * 64 = 142; row 2 with offset 48 gives (2 + 48/256) * 12.8 = 28.
        const LONG box[4] = {LONG(std::lround((u16(2) + u16(4) / 1024) * column)),
                             LONG(std::lround((u16(6) + u16(8) / 256) * row)),
                             LONG(std::lround((u16(10) + u16(12) / 1024) * column)),
                             LONG(std::lround((u16(14) + u16(16) / 256) * row))};
        // The box is handed over as raw bytes: four LONGs of 4 bytes in the order left, top,
        // right, bottom.
        smart_pointer<arg::I_buff> out(arg::create_buff(nullptr, 16, true));
        std::memcpy(out->data(), box, 16);
        return out;
    }
    smart_pointer<arg::I_buff> encode_client_anchor(ctx::c_ctx c, TPtr<I_node> object) override
    {
        // An object without an anchor has no box to encode, so the result is an empty pointer.
        TPtr<I_anchor> a = query<I_anchor>(object);
        if (!a)
            return {};
        const DRect r = a->get_rect(c);
        // Zeroed, so the flags in bytes 0 and 1 stay 0.
        BYTE b[18] = {};
        auto put = [&](size_t o, double v) {
            // The fraction is cut off, not rounded. That loses less than 1/16 point across and
            // 1/20 point down, which lround in decode_client_anchor makes good for boxes in whole
            // points.
            const LONG n = LONG(v);
            b[o] = BYTE(n);
            b[o + 1] = BYTE(n >> 8);
        };
        // Splits a position into a cell and the part of that cell it covers, the reverse of
        // decode_client_anchor. x = 142 is 2.21875 columns, so column 2 and offset 0.21875 * 1024
        // = 224.
        auto corner = [&](size_t o, double x, double y) {
            put(o, std::floor(x / column));
            put(o + 2, (x / column - std::floor(x / column)) * 1024);
            put(o + 4, std::floor(y / row));
            put(o + 6, (y / row - std::floor(y / row)) * 256);
        };
        // A corner takes four 2-byte values, so the two fill bytes 2 to 9 and 10 to 17 of the 18.
        corner(2, r.x0, r.y0);
        corner(10, r.x1, r.y1);
        smart_pointer<arg::I_buff> out(arg::create_buff(nullptr, 18, true));
        std::memcpy(out->data(), b, 18);
        return out;
    }

    // Collection calls go straight to the inner group, so objects loaded into this page are kept
    // as in a plain root group.
    object_iterator* iterate() override { return m_inner->iterate(); }
    LONG count() override { return m_inner->count(); }
    result32 apply_pose(ctx::c_ctx c, TPtr<I_base_object> o, const D_pose* p) override { return m_inner->apply_pose(c, o, p); }
    result32 move_in(ctx::c_ctx c, TPtr<I_base_object> o, const DRect& r) override { return m_inner->move_in(c, o, r); }
    result32 insert(ctx::c_ctx c, TPtr<I_base_object> o, LONG i) override { return m_inner->insert(c, o, i); }
    result32 remove(ctx::c_ctx c, TPtr<I_base_object> o) override { return m_inner->remove(c, o); }
    LONG index_of(ctx::c_ctx c, TPtr<I_base_object> o) override { return m_inner->index_of(c, o); }
    TPtr<I_group> group_objects(ctx::c_ctx c, TPtr<I_objects> o) override { return m_inner->group_objects(c, o); }
    // These four and the four stack operations below are not supported here: they answer failed
    // and leave the inner group alone.
    result32 reserved_op_1(ctx::c_ctx, TPtr<I_objects>) override { return failed; }
    result32 reserved_op_2(ctx::c_ctx, TPtr<I_objects>) override { return failed; }
    result32 reserved_op_3(ctx::c_ctx, TPtr<I_objects>) override { return failed; }
    result32 reserved_op_4(ctx::c_ctx, TPtr<I_objects>) override { return failed; }
    result32 delete_objects(ctx::c_ctx c, TPtr<I_objects> o) override { return m_inner->delete_objects(c, o); }
    result32 stack_op_1(ctx::c_ctx, TPtr<I_objects>) override { return failed; }
    result32 stack_op_2(ctx::c_ctx, TPtr<I_objects>) override { return failed; }
    result32 stack_op_3(ctx::c_ctx, TPtr<I_objects>) override { return failed; }
    result32 stack_op_4(ctx::c_ctx, TPtr<I_objects>) override { return failed; }
    result32 place_in(ctx::c_ctx c, TPtr<I_base_object> o, const DRect& r) override { return m_inner->place_in(c, o, r); }
    DRect placement_rect(ctx::c_ctx c, TPtr<I_base_object> o, const DRect* r) override
    {
        return m_inner->placement_rect(c, o, r);
    }

private:
    TPtr<I_root_group> m_inner;
};

// The bodies of the workbook's drawing-group record (0x00EB) and of the drawing records of its
// sheet (0x00EC), each with the continuation records (0x003C) that follow it, joined.
std::vector<BYTE> sheet_drawing(const std::vector<BYTE>& b)
{
    std::vector<BYTE> out;
    size_t off = 0;
    // Type of the last record that was not a continuation. It is kept across 0x003C records, so in
    // the run 0x00EC, 0x003C, 0x003C both continuations count as drawing data, while one that
    // follows another type is dropped.
    WORD last = 0;
    // Here the header is 4 bytes, the type and then the body length, each 2 bytes with the low
    // byte first. A 10-byte body at offset 0 puts the next record at 14.
    while (off + 4 <= b.size()) {
        const WORD type = WORD(b[off] | b[off + 1] << 8);
        const size_t len = size_t(b[off + 2] | b[off + 3] << 8);
        // A body that runs past the end stops the walk, and what was joined so far is returned.
        if (len > b.size() - off - 4)
            break;
        const bool drawing = type == 0x00EB || type == 0x00EC;
        // Only the bodies are joined, without their headers, so drawing data split over several
        // records becomes one unbroken run for the loader.
        if (drawing || (type == 0x003C && (last == 0x00EB || last == 0x00EC)))
            out.insert(out.end(), b.begin() + long(off + 4), b.begin() + long(off + 4 + len));
        if (type != 0x003C)
            last = type;
        off += 4 + len;
    }
    return out;
}

TEST_F(EscherPeer, ShapesDrawnByLibreOfficeInASheetLoadAsDrawn)
{
    if (!s_filter)
        GTEST_SKIP() << "the filter is not built beside the tests";
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    // A folder apart from the presentation test's, so the two tests can run at the same time
    // without sharing files or a LibreOffice profile.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qvow-escher-peer-sheet";
    std::filesystem::create_directories(dir);
    {
        std::ofstream f(dir / "drawing.fods");
        f << R"xml(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<style:style style:name="red" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#ff0000" svg:stroke-color="#0000ff"/></style:style>
<style:style style:name="green" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#00ff00" svg:stroke-color="#000000"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="S1"><table:shapes>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="2cm"/>
<draw:ellipse draw:style-name="green" draw:transform="rotate (0.5235987755983) translate (7cm 3cm)" svg:width="3cm" svg:height="2cm"/>
<draw:g><draw:rect draw:style-name="red" svg:x="1cm" svg:y="6cm" svg:width="2cm" svg:height="1cm"/><draw:rect draw:style-name="green" svg:x="4cm" svg:y="6cm" svg:width="2cm" svg:height="1cm"/></draw:g>
</table:shapes><table:table-row><table:table-cell/></table:table-row></table:table></office:spreadsheet></office:body></office:document>
)xml";
    }
    const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" +
                                dir.string() +
                                "' /usr/bin/soffice --headless --convert-to xls drawing.fods > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::u16string xls = (dir / "drawing.xls").u16string();

    T_com_ptr_0<IStorage> storage;
    ASSERT_EQ(StgOpenStorage(xls.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, storage.put()), S_OK);
    T_com_ptr_0<IStream> book;
    ASSERT_EQ(storage->OpenStream(u"Workbook", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, book.put()), S_OK);
    STATSTG st{};
    book->Stat(&st, STATFLAG_NONAME);
    std::vector<BYTE> bytes(static_cast<size_t>(st.cbSize.QuadPart));
    ULONG read = 0;
    book->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    // Unlike the presentation's records, these are already joined into a single run, with no
    // nested containers to search.
    const std::vector<BYTE> records = sheet_drawing(bytes);
    ASSERT_GT(records.size(), 100u);

    T_com_ptr_0<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    ULONG written = 0;
    stream->Write(records.data(), static_cast<ULONG>(records.size()), &written);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);

    ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
    ASSERT_EQ(sty::setup(doc), ok);
    // The flavour key goes into a context below doc, so doc itself does not hold it. Loading and
    // saving use this context, while describe reads the shapes through doc.
    ctx::c_ctx excel = ctx::c_ctx::sub_of(doc, ctx::level_view);
    excel.put_value(escher::key_excel_flavour, LONG{1});
    // The sheet has one drawing, so one root is enough. It is a SheetPage because the .xls gives
    // boxes as cell anchors, which decode_client_anchor turns into points.
    TPtr<I_root_group> sheet = create_entity<I_root_group, SheetPage>(doc);
    ASSERT_TRUE(escher::load(excel, TComPtr<IStream>(stream.get()), new roots({sheet})));
    const std::string drawn = describe(doc, sheet);
    // Boxes in points (1 cm = 28.35 pt) as the anchors' cells give them; the ellipse turned by
    // 30 degrees (LibreOffice anchors its box 1.5 cm lower than in its .ppt); fills as 0x00BBGGRR.
    EXPECT_EQ(drawn, "shape type 1 box 28 28 142 85 angle 0 fill ff\n"
                     "shape type 3 box 207 103 292 159 angle -30 fill ff00\n"
                     "group of 2\n"
                     "  shape type 1 box 28 170 85 198 angle 0 fill ff\n"
                     "  shape type 1 box 113 170 170 198 angle 0 fill ff00\n");

    T_com_ptr_0<IStream> again;
    CreateStreamOnHGlobal(nullptr, TRUE, again.put());
    // Saving goes the other way, through encode_client_anchor, and the load below decodes those
    // anchors again. If the two conversions disagree, a box moves and the descriptions differ.
    ASSERT_TRUE(escher::save(excel, TComPtr<IStream>(again.get()), new roots({sheet})));
    again->Seek(zero, STREAM_SEEK_SET, nullptr);
    TPtr<I_root_group> reloaded = create_entity<I_root_group, SheetPage>(doc);
    ASSERT_TRUE(escher::load(excel, TComPtr<IStream>(again.get()), new roots({reloaded})));
    EXPECT_EQ(describe(doc, reloaded), drawn);
}

} // namespace
