// Drawings written by LibreOffice into a presentation, cut out of the file, loaded through the
// drawing exchange into the host double and saved again: the shape trees agree field by field
// apart from what the exchange of drawing layers does not carry (listed below).
#include "servers/pptconv/escher/DrawingsImpEx.h"
#include "servers/pptconv/escher/IOContext.h"
#include "servers/pptconv/escher/Shapes.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/tests/HostDouble.h"

#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include <unistd.h>

using namespace pptconv;
using namespace pptconv_test;

namespace {

// Source of the presentation test: LibreOffice converts it to a binary file, the drawings are cut
// out, loaded into a host, saved again, and both versions are flattened to Shape lists and
// compared. One page holds a rectangle, an ellipse turned by 0.5236 radians (30 degrees), a
// mirrored arrow, a group of two, an embedded picture and a connector between the first two
// shapes.
constexpr const char* kDeck = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#3366ff" draw:stroke="solid" svg:stroke-color="#ff0000" svg:stroke-width="0.1cm"/></style:style>
<style:style style:name="gr2" style:family="graphic"><style:graphic-properties draw:fill="none" draw:stroke="solid"/></style:style>
</office:automatic-styles>
<office:body><office:presentation><draw:page draw:name="p1">
<draw:rect draw:style-name="gr1" draw:id="r1" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="2cm"/>
<draw:ellipse draw:style-name="gr1" draw:id="e1" draw:transform="rotate(0.5235987756) translate(8cm 5cm)" svg:width="4cm" svg:height="2cm"/>
<draw:custom-shape draw:style-name="gr2" svg:x="14cm" svg:y="1cm" svg:width="4cm" svg:height="2cm"><draw:enhanced-geometry draw:type="right-arrow" draw:mirror-horizontal="true"/></draw:custom-shape>
<draw:g><draw:rect draw:style-name="gr1" svg:x="1cm" svg:y="10cm" svg:width="2cm" svg:height="2cm"/><draw:ellipse draw:style-name="gr2" svg:x="4cm" svg:y="10cm" svg:width="2cm" svg:height="2cm"/></draw:g>
<draw:frame svg:x="10cm" svg:y="10cm" svg:width="3cm" svg:height="3cm"><draw:image><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEklEQVR4nGP4z8DAAMEMDAwMAB/wA/2xJTUKAAAAAElFTkSuQmCC</office:binary-data></draw:image></draw:frame>
<draw:connector draw:style-name="gr2" draw:start-shape="r1" draw:end-shape="e1" svg:x1="5cm" svg:y1="2cm" svg:x2="8cm" svg:y2="6cm"/>
</draw:page></office:presentation></office:body></office:document>
)XML";

// The spreadsheet counterpart, with a rectangle, a turned ellipse and a group of two, but no
// picture, arrow or connector.
constexpr const char* kSheet = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#3366ff" draw:stroke="solid" svg:stroke-color="#ff0000" svg:stroke-width="0.1cm"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="S1"><table:shapes>
<draw:rect draw:style-name="gr1" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="2cm"/>
<draw:ellipse draw:style-name="gr1" draw:transform="rotate(0.5235987756) translate(8cm 5cm)" svg:width="4cm" svg:height="2cm"/>
<draw:g><draw:rect draw:style-name="gr1" svg:x="1cm" svg:y="10cm" svg:width="2cm" svg:height="2cm"/><draw:ellipse draw:style-name="gr1" svg:x="4cm" svg:y="10cm" svg:width="2cm" svg:height="2cm"/></draw:g>
</table:shapes><table:table-row><table:table-cell/></table:table-row></table:table></office:spreadsheet></office:body></office:document>
)XML";

// Returns what the command printed. The exit status is not passed on, so the callers judge success
// by whether the converted file exists and show this text when it does not. A pipe that cannot be
// opened gives an empty string.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    // fread returns 0 at the end or on an error, which ends the loop. The buffer is not
    // null-terminated, hence the explicit length.
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    ::pclose(p);
    return out;
}

// Returns the whole stream, sized from its Stat. A stream that cannot be opened gives an empty
// vector.
std::vector<BYTE> ReadStream(IStorage* stg, const char16_t* name)
{
    IStream* s = nullptr;
    // STGM_READ is zero, so exclusive sharing alone already means read access.
    if (FAILED(stg->OpenStream(name, nullptr, STGM_SHARE_EXCLUSIVE, 0, &s)))
        return {};
    STATSTG st{};
    s->Stat(&st, STATFLAG_NONAME);
    std::vector<BYTE> out(static_cast<size_t>(st.cbSize.QuadPart));
    ULONG n = 0;
    s->Read(out.data(), static_cast<ULONG>(out.size()), &n);
    s->Release();
    return out;
}

// The whole record (header and body) of each record of type `type` found under a container
// of type `parent`, in file order.
void Collect(const CPPTBaseObj& r, WORD parent, WORD type, std::vector<std::vector<BYTE>>& out, WORD within = 0)
{
    // The argument within is the type of the direct container, and is 0 for a record at the top
    // level. A match deeper down under some other container does not count.
    if (r.Type() == type && within == parent) {
        auto body = r.Body();
        // The eight header bytes lie directly before the body in memory, so stepping back 8 copies
        // the complete record.
        out.emplace_back(body.data() - 8, body.data() + body.size());
    }
    // The search goes on below a matching record too, and hands this record's type down as the new
    // container type.
    if (r.IsContainer())
        for (const auto& c : static_cast<const CPPTContainer&>(r).Children())
            Collect(*c, parent, type, out, r.Type());
}

// One shape as the comparison sees it.
struct Shape {
    // Number of group containers around the shape. The patriarch and the shapes on the page have
    // 1, a nested group and its members have 2, and the background shape, which lies directly in
    // the drawing, has 0.
    int depth = 0;
    WORD type = 0;
    DWORD flags = 0;
    // Stays -1 for a shape without an anchor record, and CompareShapes then checks no position.
    int anchorKind = -1; // 0 EMU, 1 child, 2 client
    // A common unit lets an anchor that changed its kind on the way be compared with the original.
    double box[4] = {};  // in points
    std::map<WORD, DWORD> props;
    // Raw anchor bytes, needed for a sheet, where the anchor counts in cells and the point values
    // in box have no meaning.
    std::vector<BYTE> client;
};

// Walks sibling records and calls itself for group containers, so shapes come out in file order
// with a group's own shape before its members. Two lists can therefore be compared index by index.
void Shapes(std::span<const BYTE> bytes, int depth, std::vector<Shape>& out)
{
    size_t at = 0;
    // The subtraction cannot wrap, because at advances by a body length already clipped to the
    // data. Fewer than eight bytes at the end cannot hold a header and are ignored.
    while (bytes.size() - at >= 8) {
        auto h = *ParseRecordHeader(bytes.subspan(at));
        auto body = bytes.subspan(at + 8, std::min<size_t>(h.length, bytes.size() - at - 8));
        if (h.type == 0xF003)
            Shapes(body, depth + 1, out);
        if (h.type == 0xF004) {
            Shape s;
            s.depth = depth;
            size_t k = 0;
            while (body.size() - k >= 8) {
                auto c = *ParseRecordHeader(body.subspan(k));
                auto cb = body.subspan(k + 8, std::min<size_t>(c.length, body.size() - k - 8));
                // The top byte is widened to DWORD before the shift, so a value of 0x80 or more
                // does not shift into the sign bit of an int. Bytes 00 00 00 80 give the most
                // negative INT.
                auto i32 = [&](size_t o) { return static_cast<INT>(cb[o] | cb[o + 1] << 8 | cb[o + 2] << 16 | static_cast<DWORD>(cb[o + 3]) << 24); };
                // The cast to SHORT keeps the sign: bytes F8 FF give -8, which is -1 point as an
                // anchor value.
                auto i16 = [&](size_t o) { return static_cast<SHORT>(cb[o] | cb[o + 1] << 8); };
                if (c.type == 0xF00A) {
                    // The shape type travels in the instance bits of the record header. The body
                    // holds the shape id first, then the flags at offset 4.
                    s.type = c.Instance();
                    s.flags = static_cast<DWORD>(i32(4));
                } else if (c.type == 0xF00B) {
                    // The instance is the number of properties, each an id of two bytes and a
                    // value of four. The data of complex properties follows the table, so the
                    // count keeps it from being read as entries, and the size test stops at a cut
                    // table.
                    for (size_t e = 0; e < c.Instance() && e * 6 + 6 <= cb.size(); ++e) {
                        WORD id = static_cast<WORD>(cb[e * 6] | cb[e * 6 + 1] << 8);
                        // The top bit marks a complex property, whose value is only the length of
                        // data stored elsewhere; these are left out of the comparison. The mask
                        // also strips bit 0x4000, so 0x4104 is filed under 0x104.
                        if (!(id & 0x8000))
                            s.props[id & 0x3FFF] = static_cast<DWORD>(i32(e * 6 + 2));
                    }
                } else if (c.type == 0xF00E && cb.size() >= 16) {
                    s.anchorKind = 0;
                    for (int q = 0; q < 4; ++q)
                        s.box[q] = i32(4 * q) * 72.0 / 100000.0;
                } else if (c.type == 0xF00F && cb.size() >= 16) {
                    s.anchorKind = 1;
                    // Eight units make one point, so 576 becomes 72.
                    for (int q = 0; q < 4; ++q)
                        s.box[q] = i32(4 * q) / 8.0;
                } else if (c.type == 0xF010 && cb.size() >= 8) {
                    s.anchorKind = 2;
                    s.client.assign(cb.begin(), cb.end());
                    // A client anchor stores its first two values the other way round from the
                    // other anchors, so offset 2 goes to box[0] and offset 0 to box[1]. They are
                    // 16 bits wide, with eight units to the point.
                    s.box[0] = i16(2) / 8.0;
                    s.box[1] = i16(0) / 8.0;
                    s.box[2] = i16(4) / 8.0;
                    s.box[3] = i16(6) / 8.0;
                }
                k += 8 + cb.size();
            }
            // Added even when it has no properties or anchor, so the shape count stays true.
            out.push_back(s);
        }
        at += 8 + body.size();
    }
}

// Expects a complete drawing record including its header, so the input needs at least eight bytes.
// Its content starts at depth 0.
std::vector<Shape> ShapesOf(std::span<const BYTE> drawing)
{
    std::vector<Shape> out;
    auto h = *ParseRecordHeader(drawing);
    Shapes(drawing.subspan(8, std::min<size_t>(h.length, drawing.size() - 8)), 0, out);
    return out;
}

// Returns a stream rewound to the start, ready for Load. With an empty vector it is an empty
// stream for Save to fill. The caller releases it.
IStream* StreamOf(const std::vector<BYTE>& bytes)
{
    IStream* s = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &s);
    ULONG n = 0;
    s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    return s;
}

// The packed boolean groups whose flag at position 0 the exchange does not carry.
constexpr WORD kPackedGroups[] = {0x07F, 0x0BF, 0x1BF, 0x1FF, 0x23F, 0x2BF, 0x2FF};
// Dropped or rewritten on the way through a host: the text id, picture references into a
// picture stream this exchange does not have, the master shape.
constexpr WORD kNotCarried[] = {0x080, 0x104, 0x186, 0x1C5, 0x301};

// Compares shape by shape; returns the number of properties found equal. Client anchors come
// back as anchors in EMU when clientToEmu (a presentation's master units, no host anchors), and
// otherwise as the host's own bytes (a sheet's cell anchors).
size_t CompareShapes(const std::vector<Shape>& theirs, const std::vector<Shape>& mine, bool clientToEmu)
{
    size_t compared = 0;
    // Does not stop the test: the loop is bounded by both sizes, so the shapes both lists have are
    // still compared and reported.
    EXPECT_EQ(mine.size(), theirs.size());
    for (size_t i = 0; i < mine.size() && i < theirs.size(); ++i) {
        const Shape& a = theirs[i];
        const Shape& b = mine[i];
        // Names the shape in each failure message raised inside this pass of the loop.
        SCOPED_TRACE("shape " + std::to_string(i) + " type " + std::to_string(a.type));
        EXPECT_EQ(b.depth, a.depth);
        EXPECT_EQ(b.type, a.type);
        // The connector flag (0x100) belongs to the host's shape type, not to the layer.
        EXPECT_EQ(b.flags, a.flags & ~0x100u);
        // Three cases: a sheet's client anchor must match byte for byte, other anchors are
        // compared as points, and a shape without an anchor is not checked.
        if (a.anchorKind == 2 && !clientToEmu) {
            EXPECT_EQ(b.anchorKind, 2);
            EXPECT_EQ(b.client, a.client) << "the host's cell anchor comes back as it was";
        } else if (a.anchorKind >= 0) {
            // A client anchor of kind 2 is expected to return as kind 0; child anchors and anchors
            // of kind 0 keep their kind.
            EXPECT_EQ(b.anchorKind, a.anchorKind == 2 ? 0 : a.anchorKind);
            // The units do not divide evenly. One eighth of a point is 173.6 of the finer units;
            // rounded to 174 it reads back as 0.12528, which is off by 0.00028 and within the
            // tolerance.
            for (int q = 0; q < 4; ++q)
                EXPECT_NEAR(b.box[q], a.box[q], 0.001) << q;
        }
        for (auto [id, value] : a.props) {
            if (std::find(std::begin(kNotCarried), std::end(kNotCarried), id) != std::end(kNotCarried))
                continue;
            DWORD expected = value;
            if (std::find(std::begin(kPackedGroups), std::end(kPackedGroups), id) != std::end(kPackedGroups)) {
                // In a packed group the low half holds the flags and the high half says which of
                // them are set explicitly. Clearing bits 0 and 16 takes the uncarried flag out of
                // both halves: 0x00110011 is then expected as 0x00100010.
                expected &= ~0x00010001u;
                // With no bit left in the high half the group says nothing, so it must be absent.
                // This is the case for 0x00010001, where the flag not carried was the only one.
                if (!(expected & 0xFFFF0000u)) {
                    EXPECT_FALSE(b.props.count(id)) << std::hex << id;
                    continue;
                }
            }
            // Reported and skipped, because at() below would throw and end the whole comparison.
            if (!b.props.count(id)) {
                ADD_FAILURE() << std::hex << "property 0x" << id << " missing";
                continue;
            }
            // Counts properties present on both sides. The callers demand a minimum, so empty
            // property lists cannot pass unnoticed.
            ++compared;
            EXPECT_EQ(b.props.at(id), expected) << std::hex << "property 0x" << id;
        }
        // The opposite direction: the saved shape may not have gained a property. This applies to
        // the ids in kNotCarried as well, since only the first loop skips them.
        for (auto [id, value] : b.props)
            EXPECT_TRUE(a.props.count(id)) << std::hex << "added property 0x" << id;
    }
    return compared;
}

} // namespace

TEST(PeerDrawings, LibreOfficePresentationDrawingsSurviveALoadAndSave)
{
    // Checked before a directory or COM is set up, so skipping leaves nothing to undo.
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice not installed";
    std::random_device rd;
    // Process id and a random number keep test runs at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("pptconv_peer_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // LibreOffice starts.
    std::ofstream(dir / "shapes.fodp") << kDeck;
    // A profile inside the test directory keeps the conversion apart from the user's own
    // LibreOffice settings and from an instance already running. timeout ends a conversion that
    // hangs after 180 seconds, and 2>&1 brings error text into out.
    std::string out = Shell("cd " + dir.string() + " && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
                            (dir / "profile").string() + " --headless --convert-to ppt shapes.fodp 2>&1");
    std::string ppt = (dir / "shapes.ppt").string();
    ASSERT_TRUE(std::filesystem::exists(ppt)) << out;

    CoInitialize(nullptr);
    DWORD cookie = RegisterAutoShape();
    IStorage* stg = nullptr;
    // Widens byte by byte, which is right for a path in plain ASCII.
    std::u16string wide(ppt.begin(), ppt.end());
    ASSERT_EQ(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg), S_OK);
    auto doc = ReadStream(stg, u"PowerPoint Document");
    auto pictures = ReadStream(stg, u"Pictures");
    stg->Release();
    std::vector<std::unique_ptr<CPPTBaseObj>> top;
    // The records are moved into top, which keeps them alive for the searches below.
    ASSERT_TRUE(WalkRecords(doc, "PowerPoint Document", [&](size_t, std::unique_ptr<CPPTBaseObj> r) {
                    top.push_back(std::move(r));
                }).ok());
    std::vector<std::vector<BYTE>> groups, drawings, slideDrawings;
    for (const auto& r : top) {
        Collect(*r, 0x040B, 0xF000, groups);
        // Collects the drawings under every top-level record, while slideDrawings gets only those
        // of slides. The slide's drawings are thus in both lists.
        Collect(*r, 0x040C, 0xF002, drawings);
        if (r->Type() == 0x03EE) // a slide
            Collect(*r, 0x040C, 0xF002, slideDrawings);
    }
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_FALSE(slideDrawings.empty());
    size_t slideIndex = 0;
    // Finds the slide's drawing by its bytes. If there is no match the index ends at the size of
    // the list, which the assertion after the loop catches.
    while (slideIndex < drawings.size() && drawings[slideIndex] != slideDrawings[0])
        ++slideIndex;
    ASSERT_LT(slideIndex, drawings.size());

    // The drawing group and every drawing of the file, as one drawing-layer stream.
    std::vector<BYTE> stream = groups[0];
    // The group comes first and the drawings follow in file order, so layer i of the host belongs
    // to drawings[i].
    for (const auto& d : drawings)
        stream.insert(stream.end(), d.begin(), d.end());
    TestHost* host = new TestHost;
    IDrawingsIO* io = nullptr;
    ASSERT_EQ(escher::CDrawingsImpEx::Create(nullptr, IID_IDrawingsIO, reinterpret_cast<void**>(&io)), S_OK);
    IStream* in = StreamOf(stream);
    ASSERT_EQ(io->Load(in, host, 0), S_OK);
    in->Release();
    // The layer for the slide's drawing has to exist, or there would be nothing to compare after
    // saving.
    ASSERT_GT(host->layers.size(), slideIndex);

    IStream* saved = StreamOf({});
    ASSERT_EQ(io->Save(saved, host, nullptr), S_OK);
    STATSTG st{};
    saved->Stat(&st, STATFLAG_NONAME);
    std::vector<BYTE> written(static_cast<size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    saved->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG n = 0;
    saved->Read(written.data(), static_cast<ULONG>(written.size()), &n);
    saved->Release();
    std::vector<std::unique_ptr<CPPTBaseObj>> ours;
    ASSERT_TRUE(WalkRecords(written, "ours", [&](size_t, std::unique_ptr<CPPTBaseObj> r) { ours.push_back(std::move(r)); }).ok());
    // One record for the drawing group and one for each drawing, in the order of the input; the
    // slide's drawing is therefore at 1 + slideIndex.
    ASSERT_EQ(ours.size(), 1 + drawings.size());
    auto oursBody = ours[1 + slideIndex]->Body();
    std::vector<BYTE> oursDrawing(oursBody.data() - 8, oursBody.data() + oursBody.size());

    auto theirs = ShapesOf(drawings[slideIndex]);
    auto mine = ShapesOf(oursDrawing);
    // Their background shape (the last shape container of the drawing) comes from the slide,
    // not from the drawing layer: both sides' are left out.
    theirs.pop_back();
    mine.pop_back();
    // Patriarch, rectangle, ellipse, arrow, group with two shapes, picture, connector.
    EXPECT_EQ(theirs.size(), 9u);
    size_t compared = CompareShapes(theirs, mine, true);
    EXPECT_GT(compared, 30u);

    // The picture lies apart, in the "Pictures" stream: read as the presentation reads it, it
    // reaches the host as a PNG file on first use.
    {
        // The context carries the bytes of the picture stream, which the drawing group only refers
        // to.
        escher::PPTIOContext ctx(pictures);
        escher::DrawingGroupContainer dgg(ctx);
        TestContainer* images = new TestContainer;
        dgg.Bind(images);
        // Container and context need each other: the container is built with the context and then
        // entered in it, before anything is read.
        ctx.container = &dgg;
        escher::ReadState state;
        escher::EscherReader r(groups[0], 0, state);
        ASSERT_TRUE(dgg.Read(r));
        // Errors found while parsing gather in the state, so it is checked in addition to the
        // return value of Read.
        ASSERT_TRUE(state.result.ok()) << state.result.Describe();
        ASSERT_EQ(dgg.blips.Count(), 1u);
        // Reading the group hands no image to the host yet; that happens in GetImageId below. This
        // has to be checked before that call.
        EXPECT_EQ(images->addImageCalls, 0);
        // Pictures are numbered from 1 here, so with a count of one this is the only entry. A
        // result of -1 means no image.
        LONG id = dgg.blips.GetImageId(1, ctx);
        ASSERT_NE(id, -1);
        const auto& png = images->images[id];
        EXPECT_EQ(png.extension, u"png");
        ASSERT_GE(png.bytes.size(), 8u);
        // The fixed eight-byte signature that opens every PNG file.
        EXPECT_EQ(std::vector<BYTE>(png.bytes.begin(), png.bytes.begin() + 8),
                  (std::vector<BYTE>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
        images->Release();
    }
    io->Release();
    host->Release();
    RevokeAutoShape(cookie);
    CoUninitialize();
    std::error_code ec;
    // With an error code argument remove_all does not throw, so a failed clean-up does not fail
    // the test.
    std::filesystem::remove_all(dir, ec);
}

// The same round trip for a workbook, where the drawing data is spread over sheet records and
// anchors refer to cells, so it has to be pieced together first and saved in the spreadsheet form.
TEST(PeerDrawings, LibreOfficeSpreadsheetDrawingsSurviveALoadAndSave)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice not installed";
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("pptconv_peerxls_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "shapes.fods") << kSheet;
    std::string out = Shell("cd " + dir.string() + " && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
                            (dir / "profile").string() + " --headless --convert-to xls shapes.fods 2>&1");
    std::string xls = (dir / "shapes.xls").string();
    ASSERT_TRUE(std::filesystem::exists(xls)) << out;

    CoInitialize(nullptr);
    DWORD cookie = RegisterAutoShape();
    IStorage* stg = nullptr;
    std::u16string wide(xls.begin(), xls.end());
    ASSERT_EQ(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg), S_OK);
    auto book = ReadStream(stg, u"Workbook");
    stg->Release();
    // The drawing group (MSODRAWINGGROUP with its CONTINUE records) and the sheet's drawing
    // (its MSODRAWING records, the sheet's object records between them left out).
    std::vector<BYTE> group, drawing;
    // Type of the last record that was not a CONTINUE. Leaving CONTINUE out lets a chain of them
    // count for the record that began it: after 0x00EB, 0x003C, 0x003C all three bodies are
    // joined, while a 0x003C after any other record is skipped.
    WORD previous = 0;
    // A workbook record has a four-byte header, a 16-bit type and a 16-bit length, both
    // little-endian. The position never passes the end because the length is clipped first.
    for (size_t at = 0; book.size() - at >= 4;) {
        WORD type = static_cast<WORD>(book[at] | book[at + 1] << 8);
        size_t len = static_cast<size_t>(book[at + 2] | book[at + 3] << 8);
        // A length that reaches past the end of the stream is cut to the bytes there are.
        len = std::min(len, book.size() - at - 4);
        auto body = std::span<const BYTE>(book).subspan(at + 4, len);
        if (type == 0x00EB || (type == 0x003C && previous == 0x00EB))
            group.insert(group.end(), body.begin(), body.end());
        else if (type == 0x00EC)
            drawing.insert(drawing.end(), body.begin(), body.end());
        if (type != 0x003C)
            previous = type;
        at += 4 + len;
    }
    ASSERT_FALSE(group.empty());
    ASSERT_FALSE(drawing.empty());
    // Same order as for the presentation: the drawing group first, then the drawing that depends
    // on it.
    std::vector<BYTE> stream = group;
    stream.insert(stream.end(), drawing.begin(), drawing.end());

    TestHost* host = new TestHost;
    // Makes the host double keep client anchors, which the comparison below relies on when it asks
    // for identical anchor bytes.
    host->clientAnchors = true;
    IDrawingsIO* io = nullptr;
    ASSERT_EQ(escher::CDrawingsImpEx::Create(nullptr, IID_IDrawingsIO, reinterpret_cast<void**>(&io)), S_OK);
    IStream* in = StreamOf(stream);
    ASSERT_EQ(io->Load(in, host, 0), S_OK);
    in->Release();
    ASSERT_EQ(host->layers.size(), 1u);
    IStream* saved = StreamOf({});
    // These parameters select the spreadsheet form of saving; the presentation test passes null in
    // their place.
    TestParams excel(true);
    ASSERT_EQ(io->Save(saved, host, &excel), S_OK);
    STATSTG st{};
    saved->Stat(&st, STATFLAG_NONAME);
    std::vector<BYTE> written(static_cast<size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    saved->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG n = 0;
    saved->Read(written.data(), static_cast<ULONG>(written.size()), &n);
    saved->Release();
    std::vector<std::unique_ptr<CPPTBaseObj>> ours;
    ASSERT_TRUE(WalkRecords(written, "ours", [&](size_t, std::unique_ptr<CPPTBaseObj> r) { ours.push_back(std::move(r)); }).ok());
    // The drawing group and the single drawing of the sheet, which is why index 1 is used next.
    ASSERT_EQ(ours.size(), 2u);
    auto oursBody = ours[1]->Body();
    std::vector<BYTE> oursDrawing(oursBody.data() - 8, oursBody.data() + oursBody.size());
    std::string dump = DumpRecords(oursDrawing);
    // The spreadsheet form: no background shape, no colour scheme, empty client data.
    EXPECT_EQ(dump.find("0xf120"), std::string::npos) << dump;
    // The client data record is there but has no body, hence the length of 0 in the dump.
    EXPECT_NE(dump.find("0xf011 inst=0x0 ver=0 len=0"), std::string::npos) << dump;
    // Apart from the named property differences, the spreadsheet form adds an empty client text
    // box to every shape that is no OLE object and keeps no client data on a group's own shape.
    auto theirs = ShapesOf(drawing);
    auto mine = ShapesOf(oursDrawing);
    // Patriarch, rectangle, ellipse, group with two shapes.
    EXPECT_EQ(theirs.size(), 6u);
    // False asks for client anchors to come back as the host's own bytes instead of being
    // converted.
    size_t compared = CompareShapes(theirs, mine, false);
    EXPECT_GT(compared, 20u);
    // The interfaces go before CoUninitialize, and the shape registration is revoked while COM is
    // still running.
    io->Release();
    host->Release();
    RevokeAutoShape(cookie);
    CoUninitialize();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
