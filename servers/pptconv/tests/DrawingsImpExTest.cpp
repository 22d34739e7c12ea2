// The drawing exchange class with a host double: save and load round trips of drawing layers,
// shape ids, anchors, rotation and flips, pictures, connectors, the spreadsheet form, defaults,
// and damaged streams.
#include "servers/pptconv/escher/DrawingsImpEx.h"
#include "servers/pptconv/escher/PropertyConversion.h"
#include "servers/pptconv/escher/IOContext.h"
#include "servers/pptconv/escher/Shapes.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/tests/HostDouble.h"
#include "servers/pptconv/tests/RecordBuilder.h"

#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace pptconv;
using namespace pptconv::escher;
using namespace pptconv_test;

namespace {

std::vector<BYTE> StreamBytes(IStream* s)
{
    STATSTG st{};
    s->Stat(&st, STATFLAG_NONAME);
    std::vector<BYTE> out(static_cast<size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG n = 0;
    if (!out.empty())
        s->Read(out.data(), static_cast<ULONG>(out.size()), &n);
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    return out;
}

IStream* StreamOf(const std::vector<BYTE>& bytes)
{
    IStream* s = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &s);
    ULONG n = 0;
    if (!bytes.empty())
        s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    return s;
}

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

float AsFloat(LONG_PTR v)
{
    DWORD bits = static_cast<DWORD>(v);
    float f = 0;
    std::memcpy(&f, &bits, 4);
    return f;
}

LONG_PTR FloatValue(float f)
{
    DWORD bits = 0;
    std::memcpy(&bits, &f, 4);
    return bits;
}

class DrawingsIOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        cookie = RegisterAutoShape();
        ASSERT_EQ(CDrawingsImpEx::Create(nullptr, IID_IDrawingsIO, reinterpret_cast<void**>(&io)), S_OK);
    }
    void TearDown() override
    {
        io->Release();
        RevokeAutoShape(cookie);
        CoUninitialize();
    }
    std::vector<BYTE> Save(TestHost* host, bool excel = false)
    {
        IStream* s = StreamOf({});
        TestParams params(excel);
        EXPECT_EQ(io->Save(s, host, &params), S_OK);
        auto bytes = StreamBytes(s);
        s->Release();
        return bytes;
    }
    HRESULT Load(TestHost* host, const std::vector<BYTE>& bytes)
    {
        IStream* s = StreamOf(bytes);
        HRESULT hr = io->Load(s, host, 0);
        s->Release();
        return hr;
    }
    IDrawingsIO* io = nullptr;
    DWORD cookie = 0;
};

} // namespace

TEST_F(DrawingsIOTest, RoundTripKeepsShapesBoxesAndAttributes)
{
    TestHost* host = new TestHost;
    host->container->images[7] = {2, {0xFF, 0xD8, 0xFF, 0xE0, 9, 9, 9}, u"jpg", 0};
    host->layers.push_back(new TestLayer);
    host->layers.push_back(new TestLayer);
    TestDrawing* root = host->layers[0]->root;
    TestDrawing* rect = AddShape(root, 1, {72, 36, 144, 108});
    rect->attrs->SetAttribute(0x181, 0x0000FF);
    rect->attrs->SetAttribute(0x1CB, FloatValue(1.5f));
    rect->attrs->SetAttribute(0x1BC, 1);
    TestDrawing* ellipse = AddShape(root, 3, {200, 100, 300, 150}, 30);
    AddShape(root, 13, {400, 10, 300, 60});
    TestDrawing* group = AddGroup(root, {10, 200, 110, 300});
    AddShape(group, 1, {10, 200, 60, 250});
    AddShape(group, 3, {60, 250, 110, 300}, 90);
    TestDrawing* picture = AddShape(root, 75, {0, 0, 50, 50});
    picture->attrs->SetAttribute(0x180, 3);
    picture->attrs->SetAttribute(0x186, 7);
    TestDrawing* connector = AddShape(root, 32, {144, 72, 200, 125});
    std::vector<BYTE> rule = U32({0, static_cast<DWORD>(connector->id), static_cast<DWORD>(rect->id),
                                  static_cast<DWORD>(ellipse->id), 2, 0});
    host->layers[0]->rules.emplace(static_cast<LONG>(connector->id), std::make_pair(1L, rule));
    TestText* text = new TestText;
    text->text = u"Hello";
    host->layers[0]->texts[rect->id] = text;
    AddShape(host->layers[1]->root, 1, {1, 2, 3, 4});

    auto bytes = Save(host);
    std::string records = DumpRecords(bytes);
    // Ids: drawing n starts at n × 1024 (patriarch, background, then the shapes in order).
    EXPECT_NE(records.find("0xf00a inst=0x1 ver=2 len=8 " + Hex(U32({1026, 0xA00}))), std::string::npos) << records;
    EXPECT_NE(records.find("0xf00a inst=0x1 ver=2 len=8 " + Hex(U32({2050, 0xA00}))), std::string::npos) << records;
    // Rotation 30 without flips: -30 in 16.16.
    EXPECT_NE(records.find("0400" + Hex(U32({0xFFE20000}))), std::string::npos) << records;
    // Line width 1.5 pt = 19050 EMU.
    EXPECT_NE(records.find("cb01" + Hex(U32({19050}))), std::string::npos) << records;
    // The flipped arrow: flag 0x40, ordered box.
    EXPECT_NE(records.find("0xf00a inst=0xd ver=2 len=8 " + Hex(U32({1028, 0xA40}))), std::string::npos) << records;
    // The connector rule: rule id 2, connector and shapes as shape ids.
    EXPECT_NE(records.find("0xf012 inst=0x0 ver=1 len=24 " + Hex(U32({2, 1033, 1026, 1027, 2, 0}))), std::string::npos)
        << records;
    // The picture went into the store with its digest and is referred to by index 1.
    EXPECT_NE(records.find("0xf007 inst=0x5 ver=2"), std::string::npos);
    EXPECT_NE(records.find("8641" + Hex(U32({1}))), std::string::npos) << records;
    // The text box carries the text and a zero character.
    EXPECT_NE(records.find("0xf00c inst=0x0 ver=0 len=12 480065006c006c006f000000"), std::string::npos) << records;

    TestHost* back = new TestHost;
    ASSERT_EQ(Load(back, bytes), S_OK);
    ASSERT_EQ(back->layers.size(), 2u);
    EXPECT_EQ(back->added, 2);
    const TestDrawing* r = back->layers[0]->root;
    ASSERT_EQ(r->children.size(), 6u);
    EXPECT_EQ(r->shapeId, 1024);
    auto near = [](const _tagAARect_i& a, const _tagAARect_i& b) {
        return std::abs(a.Xmin - b.Xmin) < 0.01 && std::abs(a.Ymin - b.Ymin) < 0.01 && std::abs(a.Xmax - b.Xmax) < 0.01 &&
               std::abs(a.Ymax - b.Ymax) < 0.01;
    };
    EXPECT_TRUE(near(r->children[0]->box, {72, 36, 144, 108}));
    EXPECT_EQ(r->children[0]->shapeId, 1026);
    EXPECT_EQ(r->children[0]->attrs->values.at(0x181), 0xFF);
    EXPECT_FLOAT_EQ(AsFloat(r->children[0]->attrs->values.at(0x1CB)), 1.5f);
    EXPECT_EQ(r->children[0]->attrs->values.at(0x1BC), 1);
    EXPECT_EQ(back->layers[0]->texts.at(r->children[0]->id)->text, u"Hello");
    EXPECT_TRUE(near(r->children[1]->box, {200, 100, 300, 150}));
    EXPECT_FLOAT_EQ(r->children[1]->angle, 30);
    EXPECT_TRUE(near(r->children[2]->box, {400, 10, 300, 60})) << "the flip comes back as reversed x";
    const TestDrawing* g = r->children[3];
    EXPECT_TRUE(g->isGroup);
    ASSERT_EQ(g->children.size(), 2u);
    EXPECT_TRUE(near(g->box, {10, 200, 110, 300}));
    EXPECT_TRUE(near(g->children[1]->box, {60, 250, 110, 300})) << "a 90° turn exchanges sides and back";
    EXPECT_FLOAT_EQ(g->children[1]->angle, 90);
    // The picture is handed to the host again and the fill names the new image.
    LONG_PTR image = r->children[4]->attrs->values.at(0x186);
    ASSERT_TRUE(back->container->images.count(static_cast<LONG>(image)));
    EXPECT_EQ(back->container->images[static_cast<LONG>(image)].bytes, host->container->images[7].bytes);
    EXPECT_EQ(back->layers[1]->root->children.size(), 1u);
    // Defaults went to the host's container.
    ASSERT_TRUE(back->container->defaults);
    EXPECT_EQ(back->container->defaults->values.at(0x181), 0x00FFCC99);

    // Saved again, the record trees are equal apart from what the load does not hand back:
    // solver rules reach a drawing layer's host only through a presentation slide, and the
    // defaults' picture entries of index 0 name no picture.
    std::string again = DumpRecords(Save(back));
    auto without = [](std::string dump, const std::vector<std::string>& drop) {
        std::istringstream in(dump);
        std::string line, out;
        while (std::getline(in, line)) {
            bool skip = false;
            for (const auto& d : drop)
                skip |= line.find(d) != std::string::npos;
            if (!skip)
                out += line.substr(0, line.find(" len=")) + "\n";
        }
        return out;
    };
    const std::vector<std::string> named = {"0xf005", "0xf012", "0xf00b inst=0x8", "0xf00b inst=0x7"};
    EXPECT_EQ(without(again, named), without(records, named));
    EXPECT_NE(again.find("0xf00b inst=0x7 ver=3 len=42 810199ccff008301ffffff00bf01"), std::string::npos) << again;
    host->Release();
    back->Release();
}

TEST_F(DrawingsIOTest, SavingTwiceWritesOnlyThatCallsDrawings)
{
    TestHost* host = new TestHost;
    host->layers.push_back(new TestLayer);
    AddShape(host->layers[0]->root, 1, {0, 0, 10, 10});
    auto first = Save(host);
    auto second = Save(host);
    EXPECT_EQ(first, second);
    host->Release();
}

TEST_F(DrawingsIOTest, RotationWithOneFlipIsWrittenPositive)
{
    struct Case {
        _tagAARect_i box;
        float angle;
        DWORD raw;
    };
    const Case cases[] = {{{0, 0, 10, 10}, 30, 0xFFE20000}, {{10, 0, 0, 10}, 30, 0x001E0000}, {{10, 10, 0, 0}, 30, 0xFFE20000},
                          {{0, 0, 10, 10}, 0.1f, 0}};
    for (const Case& c : cases) {
        TestHost* host = new TestHost;
        host->layers.push_back(new TestLayer);
        AddShape(host->layers[0]->root, 1, c.box, c.angle);
        std::string dump = DumpRecords(Save(host));
        if (c.raw)
            EXPECT_NE(dump.find("0400" + Hex(U32({c.raw}))), std::string::npos) << c.angle << dump;
        else
            EXPECT_EQ(dump.find("0xf00b inst=0x1"), std::string::npos) << "no rotation at 0.1 degrees";
        host->Release();
    }
}

TEST_F(DrawingsIOTest, SpreadsheetFormLeavesOutWhatTheSheetCarries)
{
    TestHost* host = new TestHost;
    for (int i = 0; i < 3; ++i) {
        host->layers.push_back(new TestLayer);
        AddShape(host->layers[i]->root, 1, {0, 0, 10, 10});
    }
    std::string dump = DumpRecords(Save(host, true));
    EXPECT_EQ(dump.find("0xf016"), std::string::npos) << "no CLSID";
    EXPECT_EQ(dump.find("0xf120"), std::string::npos) << "no colour scheme";
    EXPECT_EQ(dump.find("0xc00"), std::string::npos);
    EXPECT_NE(dump.find("0xf00d inst=0x0 ver=0 len=0"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("0xf00c"), std::string::npos);
    // Third drawing: patriarch 3072, first shape 3073 (no background shape).
    EXPECT_NE(dump.find("0xf00a inst=0x1 ver=2 len=8 " + Hex(U32({3073, 0xA00}))), std::string::npos) << dump;
    host->Release();
}

TEST_F(DrawingsIOTest, LoadAsksForEachDrawingAndAddsMissingOnes)
{
    TestHost* host = new TestHost;
    for (int i = 0; i < 3; ++i)
        host->layers.push_back(new TestLayer);
    auto bytes = Save(host);
    TestHost* back = new TestHost;
    back->layers.push_back(new TestLayer);
    ASSERT_EQ(Load(back, bytes), S_OK);
    EXPECT_EQ(back->asked, (std::vector<LONG>{0, 1, 2}));
    EXPECT_EQ(back->added, 2);
    host->Release();
    back->Release();

    TestHost* none = new TestHost;
    auto empty = Save(none);
    std::string dump = DumpRecords(empty);
    EXPECT_NE(dump.find("0xf006 inst=0x0 ver=0 len=16 " + Hex(U32({1, 1, 0, 0}))), std::string::npos) << dump;
    EXPECT_EQ(dump.find("0xf002"), std::string::npos);
    TestHost* fresh = new TestHost;
    EXPECT_EQ(Load(fresh, empty), S_OK);
    EXPECT_TRUE(fresh->layers.empty());
    none->Release();
    fresh->Release();
}

TEST_F(DrawingsIOTest, DamagedStreamsStopWithAnErrorAndForeignOnesLoadNothing)
{
    TestHost* host = new TestHost;
    host->layers.push_back(new TestLayer);
    AddShape(host->layers[0]->root, 1, {0, 0, 10, 10});
    auto good = Save(host);
    host->Release();

    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        HRESULT expected;
    };
    auto cut = std::vector<BYTE>(good.begin(), good.end() - 10);
    auto lying = good;
    lying[4] = 0xFF; // the drawing group container claims more than the stream holds
    lying[5] = 0xFF;
    const Case cases[] = {
        {"empty", {}, S_OK},
        {"foreign", Atom(1000, U32({1, 2, 3})).Bytes(), S_OK},
        {"drawing cut short", cut, STG_E_DOCFILECORRUPT},
        {"container length past the end", lying, STG_E_DOCFILECORRUPT},
    };
    for (const Case& c : cases) {
        TestHost* back = new TestHost;
        EXPECT_EQ(Load(back, c.bytes), c.expected) << c.name;
        back->Release();
    }
}

// A property table that runs past its record (a fuzzer's count) ends the reading of its own
// shape: the other shapes of that drawing reach the host, and the damage stops the load before
// the next drawing.
TEST_F(DrawingsIOTest, DamageInsideAShapeKeepsTheDrawingsOtherShapes)
{
    TestHost* host = new TestHost;
    host->layers.push_back(new TestLayer);
    host->layers.push_back(new TestLayer);
    for (int i = 0; i < 3; ++i)
        AddShape(host->layers[0]->root, 1, {i * 20.0f, 0, i * 20.0f + 10, 10});
    AddShape(host->layers[1]->root, 1, {0, 0, 10, 10});
    auto bytes = Save(host);
    host->Release();

    // The property tables of the first drawing's shapes: after its container's header.
    auto word = [&](size_t at) { return size_t(bytes[at] | bytes[at + 1] << 8); };
    size_t drawing = 0;
    for (size_t at = 0; at + 8 <= bytes.size() && !drawing; ++at)
        if ((bytes[at] & 0x0F) == 0x0F && word(at + 2) == kRecDgContainer)
            drawing = at;
    ASSERT_NE(drawing, 0u);
    std::vector<size_t> tables;
    for (size_t at = drawing; at + 8 <= bytes.size(); ++at)
        if ((bytes[at] & 0x0F) == 3 && word(at + 2) == kRecOPT)
            tables.push_back(at);
    ASSERT_GE(tables.size(), 4u);
    // The second table is a shape's of the first drawing (the first may be its patriarch's):
    // 4095 properties announced in its few bytes.
    bytes[tables[1]] = BYTE((bytes[tables[1]] & 0x0F) | 0xF0);
    bytes[tables[1] + 1] = 0xFF;

    TestHost* back = new TestHost;
    EXPECT_EQ(Load(back, bytes), STG_E_DOCFILECORRUPT);
    ASSERT_GE(back->layers.size(), 1u);
    // The intact two, and the damaged one with what was read of it before its table.
    EXPECT_GE(back->layers[0]->root->children.size(), 2u);
    EXPECT_TRUE(back->layers.size() < 2 || back->layers[1]->root->children.empty());
    back->Release();
}

TEST_F(DrawingsIOTest, ClientAnchorsComeFromAndGoToTheHost)
{
    TestHost* host = new TestHost;
    host->clientAnchors = true;
    host->layers.push_back(new TestLayer);
    AddShape(host->layers[0]->root, 1, {100, 200, 300, 400});
    auto bytes = Save(host);
    std::string dump = DumpRecords(bytes);
    EXPECT_NE(dump.find("0xf010 inst=0x0 ver=0 len=8 0a0014001e002800"), std::string::npos) << dump;
    TestHost* back = new TestHost;
    back->clientAnchors = true;
    ASSERT_EQ(Load(back, bytes), S_OK);
    const auto& b = back->layers[0]->root->children.at(0)->box;
    EXPECT_FLOAT_EQ(b.Xmin, 100);
    EXPECT_FLOAT_EQ(b.Ymax, 400);
    host->Release();
    back->Release();
}

TEST_F(DrawingsIOTest, ClipboardInterfaceCarriesOneDrawing)
{
    IDrawingsImpEx* clip = nullptr;
    ASSERT_EQ(io->QueryInterface(IID_IDrawingsImpEx, reinterpret_cast<void**>(&clip)), S_OK);
    TestContainer* container = new TestContainer;
    TestLayer* layer = new TestLayer;
    AddShape(layer->root, 1, {0, 0, 20, 20});
    IStream* s = StreamOf({});
    EXPECT_EQ(clip->Save(nullptr, container, layer), E_INVALIDARG);
    EXPECT_EQ(clip->Save(s, container, nullptr), E_INVALIDARG);
    ASSERT_EQ(clip->Save(s, container, layer), S_OK);
    auto bytes = StreamBytes(s);
    // Extra drawings behind the first are not read: the drawing container appears twice.
    std::vector<std::unique_ptr<CPPTBaseObj>> top;
    ASSERT_TRUE(WalkRecords(bytes, "clip", [&](size_t, std::unique_ptr<CPPTBaseObj> r) { top.push_back(std::move(r)); }).ok());
    ASSERT_EQ(top.size(), 2u);
    auto second = top[1]->Body();
    auto two = bytes;
    two.insert(two.end(), second.data() - 8, second.data() + second.size());
    TestLayer* target = new TestLayer;
    IStream* in = StreamOf(two);
    ASSERT_EQ(clip->Load(in, container, target), S_OK);
    EXPECT_EQ(target->root->children.size(), 1u);
    EXPECT_EQ(target->created.size(), 1u);
    in->Release();
    s->Release();
    target->Release();
    layer->Release();
    container->Release();
    clip->Release();
}

TEST(PropertyConversion, BooleanGroupsSplitAndJoin)
{
    struct Case {
        const char* name;
        std::map<LONG, LONG_PTR> packed;
        std::map<LONG, LONG_PTR> split;
    };
    const Case cases[] = {
        {"fill", {{0x1BF, 0x00100010}}, {{0x1BB, 1}}},
        // Position 0 of the text group is unused, so its packed value stays beside the flag.
        {"text", {{0x0BF, 0x00020002}}, {{0x0BE, 1}, {0x0BF, 0x00020002}}},
        {"line position 9", {{0x1FF, 0x02000200}}, {{0x1F6, 1}}},
        {"set to zero", {{0x23F, 0x00020000}}, {{0x23E, 0}}},
    };
    for (const Case& c : cases) {
        TestAttributeSet* set = new TestAttributeSet;
        for (auto [id, v] : c.packed)
            set->SetAttribute(id, v);
        SplitBooleans(set);
        EXPECT_EQ(set->values, c.split) << c.name;
        JoinBooleans(set);
        EXPECT_EQ(set->values, c.packed) << c.name;
        set->Release();
    }
    TestAttributeSet* set = new TestAttributeSet;
    set->SetAttribute(0x0BE, 1);
    set->SetAttribute(0x0BC, 0);
    set->SetAttribute(0x0BB, -1); // takes no part
    JoinBooleans(set);
    EXPECT_EQ(set->values, (std::map<LONG, LONG_PTR>{{0x0BF, 0x000A0002}}));
    set->Release();
}

TEST(PropertyConversion, TextArtAndIdsFromOneThousandUp)
{
    ClipboardContext ctx;
    TestAttributeSet* set = new TestAttributeSet;
    set->SetAttribute(0xC0, reinterpret_cast<LONG_PTR>(u"Hi"));
    set->SetAttribute(1000, 5);
    set->SetAttribute(0x004, 77);
    PropertyTable t;
    ASSERT_TRUE(FromAttributes(t, set, ctx));
    ASSERT_TRUE(t.Find(0xC0));
    EXPECT_EQ(t.Find(0xC0)->data, (std::vector<BYTE>{'H', 0, 'i', 0, 0, 0}));
    EXPECT_EQ(t.FindValue(0xFF), 0xFFFF5700u);
    EXPECT_FALSE(t.Find(0x004));
    EXPECT_EQ(t.Entries().size(), 2u);
    set->Release();
}

TEST(PropertyConversion, PlainNumbersNeverReachAddressAttributes)
{
    // A file may carry a text, block or host-address property as a plain number; handed on, the
    // host (and a later export) would follow it as a pointer.
    ClipboardContext ctx;
    PropertyTable t;
    for (WORD id : {0x0C0, 0x0C5, 0x145, 0x146, 0x187, 0x080, 1113, 3001})
        t.SetWithFlags(id, 0x00A46535, false, false);
    t.SetWithFlags(0x181, 0xFF, false, false);
    TestAttributeSet* set = new TestAttributeSet;
    ToAttributeSet(t, set, ctx);
    EXPECT_EQ(set->values, (std::map<LONG, LONG_PTR>{{0x181, 0xFF}}));
    set->Release();
}

// A linear shade's angle and focus as the drawing takes them: the angle clockwise from top to
// bottom, the focus where the fill colour lies along it (100 at the start, 0 at the end, negative
// between two ends in the back colour). The file turns counterclockwise, and a negative angle
// changes the colours' places: a title band at 90 and focus 100 had its fill colour on the right.
TEST(PropertyConversion, LinearShadesTurnAsTheFileSays)
{
    struct Case {
        const char* name;
        LONG fillType, angle, focus; // as the file has them, the angle in degrees
        LONG drawnAngle, drawnFocus;
    } cases[] = {
        {"vertical, fill on top", 7, 0, 100, 0, 100},
        {"90 at 100: fill on the left", 7, 90, 100, -90, 100},
        {"-90 at 100: fill on the left too", 7, -90, 100, 90, -100},
        {"-90 at 0: fill on the right", 7, -90, 0, 90, 100},
        {"-90 at 50: back colour at both ends", 4, -90, 50, 90, -50},
        {"-45 at 0: fill top right", 7, -45, 0, 45, 100},
        {"-135 at 100: fill top left", 7, -135, 100, 135, -100},
        {"a negative focus takes the opposite angle", 7, 90, -50, 90, -50},
        {"shaded from a shape: as the file has it", 6, -135, 100, -135, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardContext ctx;
        PropertyTable t;
        t.SetSimple(0x180, DWORD(c.fillType));
        t.SetSimple(0x18B, DWORD(c.angle * 65536));
        t.SetSimple(0x18C, DWORD(c.focus));
        TestAttributeSet* set = new TestAttributeSet;
        ToAttributeSet(t, set, ctx);
        EXPECT_EQ(set->values[0x18B], LONG_PTR(c.drawnAngle * 65536));
        EXPECT_EQ(set->values[0x18C], LONG_PTR(c.drawnFocus));
        // Written back and read again, the drawing is the same.
        PropertyTable back;
        ASSERT_TRUE(FromAttributes(back, set, ctx));
        TestAttributeSet* again = new TestAttributeSet;
        ToAttributeSet(back, again, ctx);
        EXPECT_EQ(again->values[0x18B], set->values[0x18B]);
        EXPECT_EQ(again->values[0x18C], set->values[0x18C]);
        if (c.focus >= 0) {
            EXPECT_EQ(LONG(back.FindValue(0x18B)), c.angle * 65536) << "the file's own numbers";
        }
        again->Release();
        set->Release();
    }
}

// A background shape's table is the whole background: the host's starts as a new slide's (the
// scheme's background colour), and a fill colour the table leaves out is white. A master stating
// no fill colour printed its slides in the scheme's background colour, where the file says white.
TEST(SlideHandOver, ABackgroundWithoutAFillColourIsWhite)
{
    CoInitialize(nullptr);
    struct Case {
        const char* name;
        std::vector<BYTE> opt;
        WORD count;
        const char* dump;
    } cases[] = {
        {"no fill colour", Cat({U16({0x1BF}), U32({0x00120012})}), 1, "0x181=0xffffff 0x1bb=0x1 0x1be=0x1"},
        {"scheme background", Cat({U16({0x181}), U32({0x08000000})}), 1, "0x181=0x8000000"},
        {"own colour", Cat({U16({0x181}), U32({0xE2FAFB})}), 1, "0x181=0xe2fafb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = Box(0xF002, {Atom(0xF008, U32({1, 1025}), 1),
                                  Box(0xF003, {Box(0xF004, {Atom(0xF009, U32({0, 0, 0, 0}), 0, 1),
                                                            Atom(0xF00A, U32({1024, 5}), 0, 2)})}),
                                  Box(0xF004, {Atom(0xF00A, U32({1025, 0xC00}), 1, 2), Atom(0xF00B, c.opt, c.count, 3)})})
                         .Bytes();
        TestLayer* layer = new TestLayer;
        layer->background = new TestAttributeSet;
        layer->background->SetAttribute(0x181, 0x08000000); // as the host makes a new slide's
        ClipboardContext ctx;
        DrawingGroupContainer dgg(ctx);
        ctx.container = &dgg;
        ctx.SetDrawingGroup(layer);
        DrawingContainer d(ctx);
        ReadState state;
        EscherReader r(bytes, 0, state);
        ASSERT_TRUE(d.Read(r));
        d.ImportBackground();
        std::ostringstream dump;
        for (const auto& [id, value] : layer->background->values)
            dump << (dump.tellp() ? " " : "") << std::hex << "0x" << id << "=0x" << value;
        EXPECT_EQ(dump.str(), c.dump);
        ctx.SetDrawingGroup(nullptr);
        layer->Release();
    }
    CoUninitialize();
}

TEST(SlideHandOver, BackgroundAndConnectorRulesOnRequest)
{
    CoInitialize(nullptr);
    // A drawing whose connector ties shape 1026 to shape 1027, and an unknown shape 4000.
    auto bytes = Box(0xF002, {Atom(0xF008, U32({3, 1028}), 2),
                              Box(0xF003, {Box(0xF004, {Atom(0xF009, U32({0, 0, 0, 0}), 0, 1), Atom(0xF00A, U32({1024, 5}), 0, 2)}),
                                           Box(0xF004, {Atom(0xF00A, U32({1026, 0xA00}), 1, 2)}),
                                           Box(0xF004, {Atom(0xF00A, U32({1027, 0xA00}), 1, 2)})}),
                              Box(0xF004, {Atom(0xF00A, U32({1025, 0xC00}), 1, 2), Atom(0xF00B, Cat({U16({0x181}), U32({0x123456})}), 1, 3)}),
                              Box(0xF005, {Atom(0xF012, U32({2, 1026, 1027, 4000, 1, 3}), 0, 1),
                                           Atom(0xF014, U32({4, 1026}), 0, 1)}, 2)})
                     .Bytes();
    TestLayer* layer = new TestLayer;
    layer->background = new TestAttributeSet;
    ClipboardContext ctx;
    DrawingGroupContainer dgg(ctx);
    ctx.container = &dgg;
    ctx.SetDrawingGroup(layer);
    DrawingContainer d(ctx);
    ReadState state;
    EscherReader r(bytes, 0, state);
    ASSERT_TRUE(d.Read(r));
    ASSERT_TRUE(state.result.ok()) << state.result.Describe();
    EXPECT_EQ(d.rules.size(), 2u);
    d.ImportPatriarch();
    EXPECT_TRUE(layer->background->values.empty()) << "the background waits for the request";
    d.ImportBackground();
    EXPECT_EQ(layer->background->values.at(0x181), 0x123456);
    EXPECT_TRUE(layer->applied.empty());
    d.ApplySolverRules();
    ASSERT_EQ(layer->applied.size(), 1u) << "only connector rules are applied";
    const auto* first = layer->root->children.at(0);
    const auto* second = layer->root->children.at(1);
    EXPECT_EQ(layer->applied[0], U32({2, static_cast<DWORD>(first->id), static_cast<DWORD>(second->id), 0xFFFFFFFF, 1, 3}));
    ctx.SetDrawingGroup(nullptr);
    layer->Release();
    CoUninitialize();
}

TEST_F(DrawingsIOTest, CustomGeometryAndFreeformPaths)
{
    TestHost* host = new TestHost;
    host->layers.push_back(new TestLayer);
    TestDrawing* custom = AddShape(host->layers[0]->root, 100, {0, 0, 72, 72});
    custom->geometry = {{0x140, 0}, {0x141, 0}, {0x142, 21600}, {0x143, 21600}, {0x144, 4}};
    custom->geometryBlocks[0x145] = Cat({U16({2, 2, 0xFFF0}), U16({0, 0, 100, 100})});
    auto bytes = Save(host);
    std::string dump = DumpRecords(bytes);
    EXPECT_NE(dump.find("4201" + Hex(U32({21600}))), std::string::npos) << dump;
    // The vertices in the negative element-size form: written 6 bytes shorter than the block.
    EXPECT_NE(dump.find("4581" + Hex(U32({8}))), std::string::npos) << dump;
    TestHost* back = new TestHost;
    ASSERT_EQ(Load(back, bytes), S_OK);
    const TestDrawing* d = back->layers[0]->root->children.at(0);
    EXPECT_EQ(d->geometry, custom->geometry);
    EXPECT_EQ(d->geometryBlocks.at(0x145), custom->geometryBlocks.at(0x145));
    EXPECT_EQ(d->built, 1);
    host->Release();
    back->Release();

    // A freeform (type 0) with a path: created as type 20 with creation flags 1; the path's
    // arrays reach the curve, its vertices as 16-bit pairs (32-bit ones narrowed, scaled alike
    // where one lies outside that range). Its path kind may be left out (its default, closed
    // lines, then holds, and the segments say more): the shape is a freeform all the same, not
    // a box. Without vertices and segments it stays type 0.
    const std::vector<BYTE> shortPairs = Cat({U16({2, 2, 0xFFF0}), U16({1, 2, 3, 4})}),
                            longPairs = Cat({U16({2, 2, 8}), U32({1, 2, 3, 4})}),
                            widePairs = Cat({U16({2, 2, 8}), U32({65534, 2, 3, 4})});
    struct Case {
        bool pathKind;
        std::vector<BYTE> vertices; // empty: no path
        INT type;
        std::vector<BYTE> reached;
    };
    const Case cases[] = {{true, shortPairs, 20, U16({1, 2, 3, 4})},
                          {false, shortPairs, 20, U16({1, 2, 3, 4})},
                          {false, longPairs, 20, U16({1, 2, 3, 4})},
                          {false, widePairs, 20, U16({32767, 1, 2, 2})},
                          {true, {}, 20, {}},
                          {false, {}, 0, {}}};
    for (const Case& c : cases) {
        std::vector<BYTE> props, blocks;
        int count = 0;
        if (c.pathKind)
            props = Cat({props, U16({0x0144}), U32({4})}), ++count;
        const bool path = !c.vertices.empty();
        if (path) {
            // Written as files have them: the vertices' length without their array's header.
            props = Cat({props, U16({0xC145}), U32({DWORD(c.vertices.size() - 6)}), U16({0xC146}), U32({8})}), count += 2;
            blocks = Cat({c.vertices, U16({1, 1, 2}), U16({0x4000})});
        }
        props = Cat({props, U16({0x0080}), U32({0})}), ++count;
        auto shape = Box(0xF004, {Atom(0xF00A, U32({1026, 0xA00}), 0, 2), Atom(0xF00B, Cat({props, blocks}), WORD(count), 3),
                                  Atom(0xF00E, U32({0, 0, 100000, 100000}))});
        auto stream = Cat({Box(0xF000, {Atom(0xF006, U32({1027, 2, 2, 1, 1, 2}))}).Bytes(),
                           Box(0xF002, {Atom(0xF008, U32({2, 1026}), 2),
                                        Box(0xF003, {Box(0xF004, {Atom(0xF009, U32({0, 0, 0, 0}), 0, 1),
                                                                  Atom(0xF00A, U32({1024, 5}), 0, 2)}),
                                                     shape})})
                               .Bytes()});
        TestHost* freeform = new TestHost;
        ASSERT_EQ(Load(freeform, stream), S_OK);
        ASSERT_EQ(freeform->layers.size(), 1u);
        ASSERT_EQ(freeform->layers[0]->created.size(), 1u);
        EXPECT_EQ(freeform->layers[0]->created[0], (std::pair<INT, ULONG>{c.type, 1})) << c.pathKind << path;
        const TestDrawing* f = freeform->layers[0]->root->children.at(0);
        EXPECT_EQ(f->pathVertices, path ? 2 : -1);
        EXPECT_EQ(f->pathSegments, path ? 1 : -1);
        EXPECT_EQ(f->pathVertexBytes, c.reached);
        freeform->Release();
    }
}
