// Drawing records: the property table, the drawing group and drawing records, the picture
// store, and damaged records refused without reading past them.
#include "servers/pptconv/escher/BlipStore.h"
#include "servers/pptconv/escher/IOContext.h"
#include "servers/pptconv/escher/Md5.h"
#include "servers/pptconv/escher/Shapes.h"
#include "servers/pptconv/record/RecordOutStream.h"
#include "servers/pptconv/tests/HostDouble.h"
#include "servers/pptconv/tests/RecordBuilder.h"

#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Handle.h"
#include "servers/pptconv/record/ByteCursor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

using namespace pptconv;
using namespace pptconv::escher;
using namespace pptconv_test;

namespace {

// Serializes a table into a fresh buffer, so the tests can compare whole records byte for byte
// with ones built by hand.
std::vector<BYTE> Written(const PropertyTable& t)
{
    RecordOutStream out;
    t.Write(out);
    return out.TakeBuffer();
}

// The caller keeps the state, because the tests look at two outcomes: the returned flag and the
// damage recorded in state.result.
bool ReadTable(const std::vector<BYTE>& bytes, PropertyTable& t, ReadState& state)
{
    EscherReader r(bytes, 0, state);
    return t.Read(r);
}

// Two lower-case digits a byte, high half first, so 0xD8 gives "d8". The searches in DumpRecords
// text below depend on this form.
std::string Hex(std::span<const BYTE> b)
{
    std::string s;
    for (BYTE x : b) {
        static const char* h = "0123456789abcdef";
        s += h[x >> 4];
        s += h[x & 15];
    }
    return s;
}

} // namespace

TEST(PropertyTable, ArrayInNegativeSizeFormKeepsItsHeaderInsideTheBlock)
{
    // vertices: 2 elements of 4 bytes, 0xFFF0 size form: the entry length leaves the 6 out.
    auto data = Cat({U16({2, 2, 0xFFF0}), U16({1, 2, 3, 4})});
    // The instance, 2, is the number of entries. All six-byte entries come first and the complex
    // data follows the last of them, so the array's block sits behind the entry for 0x0004. The
    // array's entry states 8 (2 elements of 4 bytes), while its block takes 6 + 8 = 14 bytes.
    auto bytes = Atom(kRecOPT, Cat({U16({0x8145}), U32({8}), U16({0x0004}), U32({5}), data}), 2, 3).Bytes();
    PropertyTable t;
    ReadState state;
    ASSERT_TRUE(ReadTable(bytes, t, state));
    ASSERT_TRUE(state.result.ok()) << state.result.Describe();
    // Lookup goes by the bare property number: the entry stored as 0x8145 is found under 0x145,
    // without the 0x8000 bit that marks complex data.
    const Property* v = t.Find(0x145);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->data.size(), 14u);
    ArrayView view = PropertyTable::View(v->data);
    EXPECT_EQ(view.count, 2u);
    EXPECT_EQ(view.elementSize, 4u);
    EXPECT_EQ(PropertyTable::WrittenLength(*v), 8u);
    // Written back sorted by property number, the entry length 6 smaller than the block.
    EXPECT_EQ(Written(t), Atom(kRecOPT, Cat({U16({0x0004}), U32({5}), U16({0x8145}), U32({8}), data}), 2, 3).Bytes());
}

TEST(PropertyTable, TableOfEditsAndComplexCases)
{
    PropertyTable t;
    // A number the table does not know is refused. The next call differs: 0xFFFFFFFF is accepted
    // as a value but stores nothing, since FindValue gives that same value for a property that is
    // absent, as the check of 0x182 shows.
    EXPECT_FALSE(t.SetSimple(1000, 1));
    EXPECT_TRUE(t.SetSimple(0x181, 0xFFFFFFFF));
    EXPECT_TRUE(t.Empty());
    EXPECT_TRUE(t.SetSimple(0x181, 7));
    // Setting a property again replaces its value; it does not add a second entry, which the count
    // of three after reading back confirms.
    EXPECT_TRUE(t.SetSimple(0x181, 8));
    EXPECT_EQ(t.FindValue(0x181), 8u);
    EXPECT_EQ(t.FindValue(0x182), 0xFFFFFFFFu);
    // The first flag sets bit 0x4000 in the stored id, and the entry is still found under 0x104.
    t.SetWithFlags(0x104, 3, true, false);
    EXPECT_EQ(t.Find(0x104)->id, 0x4104);
    // This host block holds the DWORDs 4 and 0 and is refused for the array property. The refusal
    // leaves no entry behind: the three read back later are 0x181, 0x104 and 0x1C0.
    auto* tiny = static_cast<BYTE*>(CoTaskMemAlloc(8));
    std::memcpy(tiny, U32({4, 0}).data(), 8);
    EXPECT_FALSE(t.SetComplexFromHost(0x145, tiny));
    // A complex property with no data must stay complex through writing and reading. Its entry
    // then carries length 0 with the 0x8000 bit still set, and must not turn into a simple
    // property of value 0.
    t.SetComplex(0x1C0 | 0x8000, {});
    auto bytes = Written(t);
    PropertyTable back;
    ReadState state;
    ASSERT_TRUE(ReadTable(bytes, back, state));
    ASSERT_TRUE(state.result.ok());
    ASSERT_EQ(back.Entries().size(), 3u);
    EXPECT_TRUE(back.Find(0x1C0)->IsComplex());
    EXPECT_TRUE(back.Find(0x1C0)->data.empty());
    // Writing what was read gives the same bytes, so the flags, the order and the empty block all
    // survive the round trip.
    EXPECT_EQ(Written(back), bytes);

    PropertyTable a, b;
    a.ResetToDefaultsA();
    b.ResetToDefaultsB();
    EXPECT_EQ(a.FindValue(0x181), 0x08000004u);
    EXPECT_EQ(b.FindValue(0x1C0), 0x00663300u);
    EXPECT_EQ(a.Find(0x186)->id, 0x4186);
}

TEST(PropertyTable, ArrayViewNeverReachesPastItsBlock)
{
    // Element count × size equal to the whole block leaves no room for the header: taken as
    // 2-byte elements instead of reading 6 bytes past the end.
    auto block = Cat({U16({3, 3, 2})});
    ArrayView v = PropertyTable::View(block);
    // Checks the end of the view, not its exact count: 3 elements of 2 bytes behind a 6-byte
    // header would end at byte 12 of a 6-byte block.
    EXPECT_LE(v.elements + v.count * v.elementSize, block.data() + block.size());
    // Here count times size is 4 and the block has 10 bytes, so the header is taken at its word
    // and the elements start behind its 6 bytes.
    auto good = Cat({U16({2, 2, 2}), U16({9, 9})});
    v = PropertyTable::View(good);
    EXPECT_EQ(v.count, 2u);
    EXPECT_EQ(v.elements, good.data() + 6);
}

TEST(EscherRecords, DamagedRecordsAreRefused)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    // Each case states more than it carries, or carries too little to be read. The first announces
    // 40 properties, 240 bytes of entries, with one entry of 6 bytes present; the second states
    // 100 bytes of complex data and has 4; the picture entry gives its name 200 bytes and ends
    // there. The huge counts (0x7FFFFFF0, 0xFFFFFFFF) also test that a size check does not wrap
    // around.
    const Case cases[] = {
        {"property count past the table", Atom(kRecOPT, Cat({U16({0x181}), U32({1})}), 40, 3).Bytes()},
        {"complex data past the table", Atom(kRecOPT, Cat({U16({0x8181}), U32({100}), U32({1})}), 1, 3).Bytes()},
        {"array header past the table", Atom(kRecOPT, Cat({U16({0x8145}), U32({0x7FFFFFF0}), U16({1, 1, 0xFFF0})}), 1, 3).Bytes()},
        {"clusters past the drawing group", Box(kRecDggContainer, {Atom(kRecDgg, U32({1, 0xFFFFFFFF, 0, 0}))}).Bytes()},
        {"colours past their record", Box(kRecDggContainer, {Atom(kRecMRUColors, U32({1}), 0x7FF)}).Bytes()},
        {"child past the container", Box(kRecDggContainer, {WithLength(Atom(kRecDgg, U32({1, 1, 0, 0})), 500)}).Bytes()},
        {"picture name past its entry",
         Box(kRecDggContainer, {Box(kRecBStoreContainer, {Atom(kRecBSE, Cat({{5, 5}, std::vector<BYTE>(16), U16({0xFF}),
                                                                               U32({25, 1, 0}), {0, 200, 0, 0}}), 5, 2)}, 1)})
             .Bytes()},
        {"picture entry too short", Box(kRecDggContainer, {Box(kRecBStoreContainer, {Atom(kRecBSE, {5, 5}, 5, 2)}, 1)}).Bytes()},
    };
    for (const Case& c : cases) {
        ClipboardContext ctx;
        DrawingGroupContainer dgg(ctx);
        // The group is built from the context and the context then points back at the group, so
        // this link can only be made after both exist.
        ctx.container = &dgg;
        ReadState state;
        EscherReader r(c.bytes, 0, state);
        // A record header is two bytes of version and instance, then the type in little-endian
        // order, so 0x0B 0xF0 is type 0xF00B, a property table. The other cases are drawing group
        // containers and go through the group's own reader.
        if (c.bytes[2] == 0x0B && c.bytes[3] == 0xF0) {
            PropertyTable t;
            t.Read(r);
        } else {
            dgg.Read(r);
        }
        // The return value of Read is left aside here; the damage has to be found in the shared
        // state, with the error code for a corrupt document.
        EXPECT_FALSE(state.result.ok()) << c.name;
        EXPECT_EQ(state.result.hr, STG_E_DOCFILECORRUPT) << c.name;
    }
}

TEST(EscherRecords, NestingPastTheCapIsDamage)
{
    Rec inner = Box(kRecSpContainer, {Atom(kRecSp, U32({1025, 0}), 1, 2)});
    Rec g = Box(kRecSpgrContainer, {inner});
    // Adds 80 levels around the innermost group, 81 in all. The depth comes from the input, so
    // without a cap a small file could drive a recursive reader arbitrarily deep.
    for (int i = 0; i < 80; ++i)
        g = Box(kRecSpgrContainer, {Box(kRecSpContainer, {}), g});
    auto bytes = Box(kRecDgContainer, {Atom(kRecDg, U32({1, 1025}), 1), g}).Bytes();
    ClipboardContext ctx;
    ReadState state;
    EscherReader r(bytes, 0, state);
    DrawingContainer d(ctx);
    d.Read(r);
    EXPECT_FALSE(state.result.ok());
}

// Damage inside a shape whose own length fits (a property table cut short by a fuzzer) ends that
// shape only: the shapes behind it in its group, the group's siblings and the background are read,
// and the damage is still reported. A shape running past its group ends the group, and the
// drawing goes on behind it.
TEST(EscherRecords, DamageInsideAShapeEndsOnlyThatShape)
{
    // Builds a shape container with the shape record first and the extra records behind it. The
    // order matters: the id is read before any damage in the later records.
    auto shape = [](DWORD spid, std::vector<Rec> more = {}) {
        std::vector<Rec> kids = {Atom(kRecSp, U32({spid, 0xA00}), 1, 2)};
        kids.insert(kids.end(), more.begin(), more.end());
        return Box(kRecSpContainer, kids);
    };
    // Nine properties announced in 48 bytes: the table runs past its record.
    Rec cutTable = WithLength(Atom(kRecOPT, Cat({U16({0x7F}), U32({0x50001}), U16({0x80}), U32({1})}), 9, 3), 12);
    // The table is the damaged record; the container around it keeps a true length, so the reader
    // knows where the next shape starts. Since the shape record precedes the table, the shape
    // keeps its id and 1025 stays in the expected list.
    Rec badShape = shape(1025, {cutTable, Atom(kRecClientAnchor, U16({1, 2, 3, 4}))});
    // The first container in a group describes the group itself, here with id 1030. The damaged
    // shape lies one level down, so this case also checks that the damage does not end the
    // patriarch's list.
    Rec group = Box(kRecSpgrContainer, {Box(kRecSpContainer, {Atom(kRecSpgr, U32({0, 0, 0, 0}), 1),
                                                              Atom(kRecSp, U32({1030, 5}), 0, 2)}),
                                        badShape, shape(1031)});
    // Puts the patriarch's own shape, id 1024, in front of the given children. It describes the
    // group, not a child, so 1024 is missing from the expected ids.
    auto patriarch = [](std::vector<Rec> kids) {
        std::vector<Rec> all = {Box(kRecSpContainer, {Atom(kRecSpgr, U32({0, 0, 0, 0}), 1), Atom(kRecSp, U32({1024, 5}), 0, 2)})};
        all.insert(all.end(), kids.begin(), kids.end());
        return Box(kRecSpgrContainer, all);
    };
    struct Case {
        const char* name;
        Rec tree;
        std::vector<DWORD> spids; // the patriarch's children, groups by their own shape
        bool background;
    };
    // In the third case shape 1027 claims 4000 bytes, more than the patriarch has left. There the
    // reader cannot tell where the next shape would begin, so only 1026 is kept, but the
    // patriarch's own length still leads on to the background.
    const Case cases[] = {
        {"a shape's table cut short", patriarch({badShape, shape(1026), shape(1027)}), {1025, 1026, 1027}, true},
        {"inside a group", patriarch({group, shape(1027)}), {1030, 1027}, true},
        {"a shape past its group", patriarch({shape(1026), WithLength(shape(1027), 4000)}), {1026}, true},
    };
    for (const Case& c : cases) {
        // Shape 1029 stands behind the patriarch and not inside it, which makes it the drawing's
        // background.
        auto bytes = Box(kRecDgContainer, {Atom(kRecDg, U32({3, 1032}), 1), c.tree, shape(1029)}).Bytes();
        ClipboardContext ctx;
        ReadState state;
        EscherReader r(bytes, 0, state);
        DrawingContainer d(ctx);
        d.Read(r);
        EXPECT_EQ(state.result.hr, STG_E_DOCFILECORRUPT) << c.name;
        std::vector<DWORD> spids;
        // Kind() decides the cast, 2 being a group. A group has no id of its own and is known by
        // the shape held in self.
        for (const auto& child : d.patriarch.children)
            spids.push_back(child->Kind() == 2 ? static_cast<const ShapeGroupContainer&>(*child).self.spid
                                               : static_cast<const ShapeContainer&>(*child).spid);
        EXPECT_EQ(spids, c.spids) << c.name;
        EXPECT_EQ(d.background.has_value(), c.background) << c.name;
        // The second test keeps a missing background from being dereferenced after the check above
        // has already failed without stopping the run.
        if (c.background && d.background) {
            EXPECT_EQ(d.background->spid, 1029u) << c.name;
        }
    }
}

TEST(EscherRecords, DrawingGroupAndDrawingRecordsAsWritten)
{
    ClipboardContext ctx;
    DrawingGroupContainer dgg(ctx);
    ctx.container = &dgg;
    DrawingContainer one(ctx), two(ctx);
    // The context names the current drawing, and is switched before each page is prepared.
    ctx.drawing = &one;
    one.PreparePage(dgg);
    ctx.drawing = &two;
    two.PreparePage(dgg);
    for (int i = 0; i < 3; ++i)
        two.NextShapeId(true);
    // Each drawing starts on its own block of 1024 ids. PreparePage uses two of them, for the
    // patriarch and the background, so the first drawing's next id is 1026. The second has handed
    // out three more, 2048 to 2052, and stands at 2053.
    EXPECT_EQ(one.spidCur, 1024u + 2);
    EXPECT_EQ(two.spidCur, 2048u + 5);
    // Only the second drawing is written, yet the group's record still counts both, because the
    // counts come from the group and not from the drawings that follow it.
    RecordOutStream out;
    dgg.Write(out);
    two.Write(out);
    auto bytes = out.TakeBuffer();
    std::string dump = DumpRecords(bytes);
    // spidMax = 2053 + 1, three clusters, two drawings; used ids 2 + 5.
    EXPECT_NE(dump.find("0xf006 inst=0x0 ver=0 len=32 " + Hex(U32({2054, 3, 7, 2, 1, 2, 2, 5}))), std::string::npos) << dump;
    EXPECT_NE(dump.find("0xf016"), std::string::npos);
    EXPECT_EQ(dump.find("0xf001"), std::string::npos) << "an empty picture store is not written";
    EXPECT_EQ(dump.find("0xf11a"), std::string::npos) << "no colours, no record";
    EXPECT_NE(dump.find("0xf11e inst=0x4 ver=0 len=16 d00000080c00000817000008f7000010"), std::string::npos) << dump;
    // The drawing record: instance 2, the last id handed out.
    EXPECT_NE(dump.find("0xf008 inst=0x2 ver=0 len=8 " + Hex(U32({4, 2052}))), std::string::npos) << dump;
    EXPECT_EQ(dump.find("0xf118"), std::string::npos);
    EXPECT_EQ(dump.find("0xf005"), std::string::npos);
    EXPECT_NE(dump.find("0xf120 inst=0x8"), std::string::npos);
    // The patriarch's own shape container: group rectangle, shape, no property table.
    EXPECT_NE(dump.find("0xf009 inst=0x0 ver=1 len=16 " + Hex(U32({0, 0, 0, 0}))), std::string::npos);
    // The patriarch takes the first id of the drawing's block and the background, checked next,
    // the second.
    EXPECT_NE(dump.find("0xf00a inst=0x0 ver=2 len=8 " + Hex(U32({2048, 5}))), std::string::npos);
    EXPECT_NE(dump.find("0xf00a inst=0x1 ver=2 len=8 " + Hex(U32({2049, 0xC00}))), std::string::npos);
    // The background shape's empty property table is written.
    EXPECT_NE(dump.find("0xf00b inst=0x0 ver=3 len=0"), std::string::npos);

    // Read back: cidcl 3 gives two clusters; the drawing record reads any instance.
    ClipboardContext ctx2;
    DrawingGroupContainer back(ctx2);
    ReadState state;
    EscherReader r(bytes, 0, state);
    // One reader serves both calls, so reading the group must leave it exactly at the start of the
    // drawing.
    ASSERT_TRUE(back.Read(r));
    EXPECT_EQ(back.clusters.size(), 2u);
    DrawingContainer d(ctx2);
    ASSERT_TRUE(d.Read(r));
    EXPECT_TRUE(state.result.ok());
    // The record holds the last id handed out, so a drawing that was read stands at 2052, while
    // the one that wrote it stood at 2053, the next free id.
    EXPECT_EQ(d.spidCur, 2052u);
    EXPECT_EQ(d.patriarch.self.spid, 2048u);
    ASSERT_TRUE(d.background);
    EXPECT_EQ(d.background->spid, 2049u);
}

TEST(EscherRecords, DrawingGroupWithOneOrNoClusterHasNoClusters)
{
    // The stored count is one more than the number of clusters, so 1 means none. 0 must also mean
    // none: taking one from an unsigned 0 would give 0xFFFFFFFF clusters.
    for (DWORD cidcl : {0u, 1u}) {
        auto bytes = Box(kRecDggContainer, {Atom(kRecDgg, U32({1026, cidcl, 0, 0}))}).Bytes();
        ClipboardContext ctx;
        DrawingGroupContainer dgg(ctx);
        ReadState state;
        EscherReader r(bytes, 0, state);
        ASSERT_TRUE(dgg.Read(r));
        EXPECT_TRUE(state.result.ok());
        EXPECT_TRUE(dgg.clusters.empty());
    }
}

TEST(PictureStore, AddsPicturesWithTheirDigestAndWritesThemInlineOrApart)
{
    BlipStore store;
    std::vector<BYTE> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
    // The result is the picture's one-based position in the store, which leaves 0 free to mean
    // that the picture was not taken.
    EXPECT_EQ(store.AddPicture(2, jpeg), 1u);
    EXPECT_EQ(store.AddPicture(2, jpeg), 2u) << "equal pictures are not merged";
    EXPECT_EQ(store.AddPicture(3, jpeg), 0u) << "not an enhanced metafile";
    EXPECT_EQ(store.AddPicture(9, jpeg), 0u);
    const Blip& b = store.Blips()[0];
    // The id is the digest of the picture's bytes as given, so equal pictures have equal ids even
    // though each keeps its own entry.
    EXPECT_EQ(b.uid, Md5(jpeg));
    // The 25 bytes are the picture record's overhead: 8 of header, 16 of id and 1 byte before the
    // data. For this picture the size is 7 + 25 = 32.
    EXPECT_EQ(b.size, jpeg.size() + 25);
    EXPECT_EQ(b.recInstance, 0x46A);

    ClipboardContext inlineCtx;
    RecordOutStream out;
    // The context decides where the pictures go. This one keeps them inline, so an entry has 36
    // fixed bytes and the 32-byte picture record, 68 in all.
    store.Write(out, inlineCtx);
    std::string dump = DumpRecords(out.Bytes());
    EXPECT_NE(dump.find("0xf001 inst=0x2 ver=15"), std::string::npos) << dump;
    EXPECT_NE(dump.find("0xf007 inst=0x5 ver=2 len=68"), std::string::npos) << dump;

    // This context collects the picture records in a separate stream. The entries shrink to their
    // 36 fixed bytes, and the stream holds both records, 2 * 32 = 64 bytes.
    PPTIOContext apart({});
    RecordOutStream out2;
    store.Write(out2, apart);
    EXPECT_TRUE(apart.OwnsPictureData());
    EXPECT_EQ(apart.PictureData().size(), 2 * (8 + 16 + 1 + jpeg.size()));
    std::string dump2 = DumpRecords(out2.Bytes());
    EXPECT_NE(dump2.find("0xf007 inst=0x5 ver=2 len=36"), std::string::npos) << dump2;
}

TEST(Md5, KnownDigests)
{
    // Empty input has a digest too, since the padding alone fills a block.
    EXPECT_EQ(Hex(Md5({})), "d41d8cd98f00b204e9800998ecf8427e");
    std::string abc = "abc";
    EXPECT_EQ(Hex(Md5(std::span<const BYTE>(reinterpret_cast<const BYTE*>(abc.data()), 3))),
              "900150983cd24fb0d6963f7d28e17f72");
    std::string longer(200, 'a'); // crosses a block boundary and pads into a second block
    EXPECT_EQ(Hex(Md5(std::span<const BYTE>(reinterpret_cast<const BYTE*>(longer.data()), longer.size()))),
              "887f30b43b2867f4a9accceee7d16e6c");
}

TEST(PictureStore, InflateRefusesDataThatInflatesPastItsStatedSize)
{
    std::vector<BYTE> big(100000, 7);
    // compressBound gives the worst case to reserve. compress then overwrites cap with the length
    // it used, and the buffer is cut to that so no stale bytes follow the stream.
    uLongf cap = compressBound(static_cast<uLong>(big.size()));
    std::vector<BYTE> packed(cap);
    ASSERT_EQ(compress(packed.data(), &cap, big.data(), static_cast<uLong>(big.size())), Z_OK);
    packed.resize(cap);
    // Starts as false so that the check for true below shows the call has set it.
    bool ok = false;
    EXPECT_EQ(BlipStore::Inflate(packed, big.size(), ok).size(), big.size());
    EXPECT_TRUE(ok);
    // The stated size has to match exactly. Stating 100 for data of 100000 bytes gives nothing,
    // not a picture cut to 100 bytes; one byte too many and a stream cut after 10 bytes fail the
    // same way.
    EXPECT_TRUE(BlipStore::Inflate(packed, 100, ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(BlipStore::Inflate(packed, big.size() + 1, ok).empty()) << "short of its stated size";
    EXPECT_FALSE(ok);
    EXPECT_TRUE(BlipStore::Inflate(std::span<const BYTE>(packed).first(10), big.size(), ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(BlipStore::Inflate(packed, kMaxPictureSize + 1, ok).empty());
}

namespace {

// Ties a host container, a context and a drawing group together for reading pictures. ctx is
// declared before dgg because dgg is built from it. The context points at the dgg inside this same
// object, so a copy would still refer to the first one. The container is released in the
// destructor's body, before dgg and ctx are destroyed.
struct PictureHost {
    PictureHost() : container(new TestContainer), dgg(ctx) { dgg.Bind(container); ctx.container = &dgg; }
    ~PictureHost() { container->Release(); }
    TestContainer* container;
    ClipboardContext ctx;
    DrawingGroupContainer dgg;
};

// Builds a store entry with its picture inline. The fixed part is 2 + 16 + 2 + 12 + 4 = 36 bytes:
// the kind twice, an empty id, a word, then size, reference count and offset, then usage and three
// zero bytes. The size covers the whole picture record, its 8-byte header included.
std::vector<BYTE> Entry(WORD inst, std::vector<BYTE> picture, BYTE usage = 0)
{
    return Atom(kRecBSE, Cat({{static_cast<BYTE>(inst), static_cast<BYTE>(inst)}, std::vector<BYTE>(16, 0), U16({0xFF}),
                              U32({static_cast<DWORD>(picture.size()), 1, 0}), {usage, 0, 0, 0}, picture}),
                inst, 2)
        .Bytes();
}

} // namespace

TEST(PictureStore, InlinePicturesReachTheHostAsFilesOfTheirKind)
{
    // uids is the number of 16-byte ids before the picture's data, and follows from recInst: the
    // odd values here carry two.
    struct Case {
        const char* name;
        WORD entry, recType, recInst;
        size_t uids;
        const char16_t* extension;
    };
    // The odd jpeg shows that the ids are skipped correctly even where the instance is not matched
    // to a file type: the bytes arrive whole, under the extension "unk".
    const Case cases[] = {
        {"jpeg", 5, 0xF01D, 0x46A, 1, u"jpg"},
        {"png with two ids", 6, 0xF01E, 0x6E1, 2, u"png"},
        {"odd jpeg", 5, 0xF01D, 0x46B, 2, u"unk"},
        {"dib", 7, 0xF01F, 0x7A8, 1, u"bmp"},
    };
    for (const Case& c : cases) {
        PictureHost h;
        std::vector<BYTE> payload = {'P', 'I', 'C', 'T'};
        // One byte stands between the ids and the data. If an id were miscounted, the host would
        // get 0xAA bytes ahead of the payload.
        auto picture = Atom(c.recType, Cat({std::vector<BYTE>(16 * c.uids, 0xAA), {0xFF}, payload}), c.recInst).Bytes();
        auto entry = Entry(c.entry, picture, 1);
        // The store container around the entry with its inline picture.
        std::vector<BYTE> full = Cat({U16({0x1F}), U16({kRecBStoreContainer}), U32({static_cast<DWORD>(entry.size())}), entry});
        ReadState state;
        EscherReader r(full, 0, state);
        ASSERT_TRUE(h.dgg.blips.Read(r, h.ctx)) << c.name;
        ASSERT_TRUE(state.result.ok()) << c.name << state.result.Describe();
        EXPECT_EQ(h.dgg.blips.GetImageId(1, h.ctx), 100) << c.name;
        ASSERT_EQ(h.container->images.size(), 1u) << c.name;
        EXPECT_EQ(h.container->images[100].extension, c.extension) << c.name;
        EXPECT_EQ(h.container->images[100].bytes, payload) << c.name;
        EXPECT_EQ(h.container->images[100].addType, 768) << c.name;
        // Positions start at 1 and the store has one entry, so 0 and 2 both lie outside it and
        // give -1.
        EXPECT_EQ(h.dgg.blips.GetImageId(0, h.ctx), -1);
        EXPECT_EQ(h.dgg.blips.GetImageId(2, h.ctx), -1);
    }
}

// Another import sharing the temporary folder (or one that ended before cleaning up) holds
// pictures under the next numbers the folder's names take: the picture goes to a free name
// instead of being lost. The names planted are the ones the next reservations give, so the
// collision happens every run.
TEST(PictureStore, PictureFilesTakenByAnotherImportDoNotLoseThePicture)
{
    char16_t dir[260] = {}, probe[260] = {};
    ASSERT_NE(GetTempPathW(260, dir), 0u);
    // With 0 as its number the call picks a free one, creates that file and returns the number.
    // Only the number is wanted, so the file is deleted again.
    const UINT last = GetTempFileNameW(dir, u"QVP", 0, probe);
    ASSERT_NE(last, 0u);
    DeleteFileW(probe);
    std::vector<std::u16string> planted;
    // Names use the low 16 bits of the number, and 0 is passed over because it asks the system to
    // choose. After a last number of 0xFFFF the planted names are therefore 1, 2 and 3.
    for (UINT n = last + 1; planted.size() < 3; ++n) {
        if ((n & 0xFFFF) == 0)
            continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, "QVP%X.png", n & 0xFFFF);
        planted.push_back(std::u16string(dir) + std::u16string(hex, hex + std::strlen(hex)));
        // CREATE_NEW fails if the name exists, so the test plants, and later deletes, only files
        // it made itself.
        HANDLE h = CreateFileW(planted.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    PictureHost h;
    const std::vector<BYTE> payload = {'P', 'N', 'G', '!'};
    auto picture = Atom(0xF01E, Cat({std::vector<BYTE>(16, 0xAA), {0xFF}, payload}), 0x6E0).Bytes();
    auto entry = Entry(6, picture);
    // The container's header by hand: in 0x1F the low four bits are version 15, and the instance
    // above them is 1, the number of entries. Type and length follow.
    std::vector<BYTE> full = Cat({U16({0x1F}), U16({kRecBStoreContainer}), U32({static_cast<DWORD>(entry.size())}), entry});
    ReadState state;
    EscherReader r(full, 0, state);
    ASSERT_TRUE(h.dgg.blips.Read(r, h.ctx));
    EXPECT_EQ(h.dgg.blips.GetImageId(1, h.ctx), 100);
    ASSERT_EQ(h.container->images.size(), 1u);
    EXPECT_EQ(h.container->images[100].bytes, payload);
    // The planted files must outlast the import, which may delete only its own. They are removed
    // here because nothing else would do it.
    for (const std::u16string& name : planted) {
        EXPECT_NE(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES) << "another import's file stays";
        DeleteFileW(name.c_str());
    }
}

// A Macintosh picture reaches the host behind the lead of its size in 0.01 mm, with one
// identifier (0x542) or two (0x543); the second form's pictures were lost.
TEST(PictureStore, PictPicturesReachTheHostBehindTheirSizeLead)
{
    const std::vector<BYTE> pict = {0, 20, 0, 0, 0, 0, 0, 36, 0, 72, 0, 0x11, 2, 0xFF, 0, 0xFF};
    uLongf cap = compressBound(static_cast<uLong>(pict.size()));
    std::vector<BYTE> packed(cap);
    ASSERT_EQ(compress(packed.data(), &cap, pict.data(), static_cast<uLong>(pict.size())), Z_OK);
    packed.resize(cap);
    // The low bit of the instance adds the second id, so the metafile header starts 16 bytes into
    // the body for 0x542 and 32 for 0x543.
    for (WORD inst : {WORD(0x542), WORD(0x543)}) {
        PictureHost h;
        // Metafile header: sizes, bounds, 1 inch by half an inch in EMU, compressed size, filter.
        auto header = Cat({U32({static_cast<DWORD>(pict.size()), 0, 0, 72, 36, 914400, 457200,
                                static_cast<DWORD>(packed.size())}),
                           {0, 0xFE}});
        auto picture = Atom(0xF01C, Cat({std::vector<BYTE>(16 * ((inst & 1) + 1u), 0xAA), header, packed}), inst).Bytes();
        auto entry = Entry(4, picture);
        std::vector<BYTE> full = Cat({U16({0x1F}), U16({kRecBStoreContainer}), U32({static_cast<DWORD>(entry.size())}), entry});
        ReadState state;
        EscherReader r(full, 0, state);
        ASSERT_TRUE(h.dgg.blips.Read(r, h.ctx)) << inst;
        EXPECT_EQ(h.dgg.blips.GetImageId(1, h.ctx), 100) << inst;
        ASSERT_EQ(h.container->images.size(), 1u) << inst;
        EXPECT_EQ(h.container->images[100].extension, u"wmf") << inst;
        // One unit of 0.01 mm is 360 EMU, so 914400 gives 2540 and 457200 gives 1270. The lead is
        // a marker and these two sizes, 12 bytes in front of the inflated picture.
        EXPECT_EQ(h.container->images[100].bytes, Cat({U32({0x6E706133, 2540, 1270}), pict})) << inst;
    }
}

TEST(PictureStore, PicturesApartAreImportedOnceOnFirstUse)
{
    std::vector<BYTE> emf(100, 0);
    auto packedOf = [](const std::vector<BYTE>& raw) {
        uLongf cap = compressBound(static_cast<uLong>(raw.size()));
        std::vector<BYTE> p(cap);
        compress(p.data(), &cap, raw.data(), static_cast<uLong>(raw.size()));
        p.resize(cap);
        return p;
    };
    auto packed = packedOf(emf);
    auto header = Cat({U32({100, 0, 0, 0, 0, 3600, 7200, static_cast<DWORD>(packed.size())}), {0, 0xFE}});
    // The five bytes in front put the picture at a position other than 0, so the entry's offset of
    // 5 has to be used to find it.
    auto pictures = Cat({std::vector<BYTE>(5, 0), Atom(0xF01A, Cat({std::vector<BYTE>(16), header, packed}), 0x3D4).Bytes()});
    // This entry has no inline picture and states size 0; the picture is still found through its
    // offset.
    auto entry = Atom(kRecBSE, Cat({{2, 4}, std::vector<BYTE>(16, 0), U16({0xFF}), U32({0, 1, 5}), {0, 0, 0, 0}}), 2, 2).Bytes();
    std::vector<BYTE> full = Cat({U16({0x1F}), U16({kRecBStoreContainer}), U32({static_cast<DWORD>(entry.size())}), entry});

    TestContainer* container = new TestContainer;
    PPTIOContext ctx(pictures);
    DrawingGroupContainer dgg(ctx);
    dgg.Bind(container);
    ctx.container = &dgg;
    ReadState state;
    EscherReader r(full, 0, state);
    ASSERT_TRUE(dgg.blips.Read(r, ctx));
    // Reading the store only records where the picture is. The first request for its id imports
    // it, and the second returns the same id without another call to the host.
    EXPECT_EQ(container->addImageCalls, 0);
    EXPECT_EQ(dgg.blips.GetImageId(1, ctx), 100);
    EXPECT_EQ(dgg.blips.GetImageId(1, ctx), 100);
    EXPECT_EQ(container->addImageCalls, 1);
    EXPECT_EQ(container->images[100].extension, u"emf");
    EXPECT_EQ(container->images[100].bytes, emf);
    container->Release();
}

TEST(PictureStore, MetafilePresentationInTwipsAndBackToTheHost)
{
    // The smallest Windows metafile: its header and the end record.
    std::vector<BYTE> wmf = Cat({U16({1, 9, 0x300}), U32({12}), U16({0}), U32({3}), U16({0}), U32({3}), U16({0})});
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(wmf.size()), wmf.data());
    ASSERT_TRUE(mf);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* mfp = static_cast<METAFILEPICT*>(GlobalLock(h));
    // Mapping mode 6 is MM_TWIPS, 1440 units an inch: 1440 by 720 is 1 by half an inch, or 914400
    // by 457200 EMU.
    mfp->mm = 6;
    mfp->xExt = 1440;
    mfp->yExt = 720;
    mfp->hMF = mf;
    GlobalUnlock(h);
    BlipStore store;
    ASSERT_EQ(store.AddMetafilePicture(h), 1);
    // The presentation and the metafile are freed before the store is examined, so the store must
    // hold its own copy of the bits.
    GlobalFree(h);
    DeleteMetaFile(mf);
    const Blip& b = store.Blips()[0];
    EXPECT_EQ(b.recType, 0xF01B);
    EXPECT_EQ(b.recInstance, 0x216);
    EXPECT_EQ(b.entryInstance, 3);
    // Steps over the 16-byte id to the metafile header. The skip of 16 below passes the bounds,
    // four DWORDs between the full size and the extents.
    ByteCursor c(std::span<const BYTE>(b.recBody).subspan(16));
    EXPECT_EQ(c.U32(), wmf.size());
    c.Skip(16);
    EXPECT_EQ(c.U32(), 914400u);
    EXPECT_EQ(c.U32(), 457200u);
    DWORD packed = c.U32();
    // 58 is 8 of record header, 16 of id and 34 of metafile header.
    EXPECT_EQ(b.size, packed + 58);
    // For a metafile the digest covers the compressed bytes, behind the id and the 34-byte header,
    // and not the metafile as it was handed in.
    EXPECT_EQ(b.uid, Md5(std::span<const BYTE>(b.recBody).subspan(16 + 34)));

    // Written inline and read back, the host receives the metafile behind its 12-byte lead.
    ClipboardContext w;
    RecordOutStream out;
    store.Write(out, w);
    auto bytes = out.TakeBuffer();
    PictureHost host;
    ReadState state;
    EscherReader r(bytes, 0, state);
    ASSERT_TRUE(host.dgg.blips.Read(r, host.ctx));
    ASSERT_TRUE(state.result.ok()) << state.result.Describe();
    // No id has been asked for yet: an inline picture reaches the host during Read, unlike one
    // kept apart.
    ASSERT_EQ(host.container->images.size(), 1u);
    const auto& image = host.container->images.begin()->second;
    EXPECT_EQ(image.extension, u"wmfk");
    EXPECT_EQ(image.bytes, Cat({U32({0x6E706133, 2540, 1270}), wmf}));
}

// A picture the pool stored as a Windows metafile goes out as a WMF picture of its own size:
// placeable (its box in units of an inch) or behind the lead a file's metafile came with (its
// size in 0.01 mm); read back, the host has the same records behind the lead. A bare metafile,
// a Macintosh picture behind the lead or bytes of no metafile are not taken (the save asks for a
// bitmap then). Metafiles went out as bitmaps: their words were no longer text.
TEST(PictureStore, StoredMetafilesGoOutAsMetafiles)
{
    // The header is 9 words and the end record 3, which makes the 12 words stated as the total: 24
    // bytes.
    const std::vector<BYTE> wmf = Cat({U16({1, 9, 0x300}), U32({12}), U16({0}), U32({3}), U16({0}), U32({3}), U16({0})});
    // 2 by 1 inches at 1440 units an inch.
    const std::vector<BYTE> placeable = Cat({U32({0x9AC6CDD7}), U16({0, 0, 0, 2880, 1440, 1440}), U32({0}), U16({0}), wmf});
    const std::vector<BYTE> lead = Cat({U32({0x6E706133, 5080, 2540}), wmf});
    // Both accepted forms describe 2 by 1 inches. The placeable box is 2880 / 1440 = 2 inches
    // wide, and the lead's 5080 * 360 is the same 1828800 EMU. The placeable header's checksum is
    // left at 0 and the metafile is still taken.
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        DWORD cx, cy; // EMU; 0: not taken
    } cases[] = {
        {"placeable", placeable, 1828800, 914400},
        {"lead", lead, 1828800, 914400},
        {"bare", wmf, 0, 0},
        {"picture behind the lead", Cat({U32({0x6E706133, 5080, 2540}), std::vector<BYTE>(40, 0x11)}), 0, 0},
        {"sizeless lead", Cat({U32({0x6E706133, 0, 0}), wmf}), 0, 0},
        {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BlipStore store;
        const DWORD index = store.AddStoredMetafile(c.bytes);
        // A refused picture must leave no entry in the store, as well as returning 0.
        if (!c.cx) {
            EXPECT_EQ(index, 0u);
            EXPECT_EQ(store.Count(), 0u);
            continue;
        }
        ASSERT_EQ(index, 1u);
        const Blip& b = store.Blips()[0];
        EXPECT_EQ(b.recType, 0xF01B);
        ByteCursor cur(std::span<const BYTE>(b.recBody).subspan(16));
        EXPECT_EQ(cur.U32(), wmf.size());
        cur.Skip(16);
        EXPECT_EQ(cur.U32(), c.cx);
        EXPECT_EQ(cur.U32(), c.cy);
        ClipboardContext w;
        RecordOutStream out;
        store.Write(out, w);
        auto bytes = out.TakeBuffer();
        PictureHost host;
        ReadState state;
        EscherReader r(bytes, 0, state);
        ASSERT_TRUE(host.dgg.blips.Read(r, host.ctx));
        ASSERT_EQ(host.container->images.size(), 1u);
        // Both forms come back alike: the placeable header is dropped, and the lead is made anew
        // from the extents in the picture record.
        EXPECT_EQ(host.container->images.begin()->second.bytes, Cat({U32({0x6E706133, 5080, 2540}), wmf}));
    }
}
