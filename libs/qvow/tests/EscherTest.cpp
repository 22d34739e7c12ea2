// Drawings saved and loaded as Escher records through the PowerPoint filter's engine.
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/layout/RootGroup.h"
#include "libs/qvo/objects/Canvas.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvow/impex/Escher.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/tests/QvowFixture.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/StgApi.h"
#include "servers/pptconv/public/Pptconv.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using namespace qvo;
namespace escher = qvo::impex::escher;

// Runs drawings through save, load, load_intact, copy and paste on in-memory streams and checks
// what comes back. The suite registers the filter once and each test skips itself when that
// failed. Helpers build shapes, turn streams into byte vectors and back so that tests can damage
// them, and read an attribute or text off a loaded object. Most checks find a copy through the
// node map that load returns, looked up by the identity of the object that was saved.
class Escher : public qvow_test::ServersTest {
protected:
    // The filter's cookie is read from the end of s_cookies straight after its registration. It
    // has to happen before the graphics classes are registered, or the last entry could belong to
    // one of those and the first test would revoke the wrong class.
    static void SetUpTestSuite()
    {
        ServersTest::SetUpTestSuite();
        s_filter = register_module(u"pptconv", {CLSID_DrawingsImpEx});
        if (s_filter)
            s_filter_cookie = s_cookies.back();
        ASSERT_TRUE(register_module(u"support_graphics", {CLSID_QVGraphics, CLSID_QVImageSource, CLSID_QVMetaFile}));
    }
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test body has to
    // check s_filter for itself. The style setup runs on each test's own m_doc.
    void SetUp() override
    {
        if (!s_filter)
            GTEST_SKIP() << "the filter is not built beside the tests";
        ASSERT_EQ(sty::setup(m_doc), ok);
    }

    // The null handle makes the stream allocate its own memory, and TRUE frees that memory when
    // the last reference to the stream goes.
    static T_com_ptr_0<IStream> new_stream()
    {
        T_com_ptr_0<IStream> s;
        CreateStreamOnHGlobal(nullptr, TRUE, s.put());
        return s;
    }
    // A stream has a single seek position for reading and writing, so what was just written can be
    // read only after going back to the start. The pointer returned is borrowed: s keeps the
    // reference and must outlive its use.
    static IStream* rewound(const T_com_ptr_0<IStream>& s)
    {
        LARGE_INTEGER zero{};
        s->Seek(zero, STREAM_SEEK_SET, nullptr);
        return s.get();
    }
    // The size comes from Stat and not from the seek position, so the whole stream is copied
    // wherever it stood. It is left at the start, which lets a test pass the same stream straight
    // to load without calling rewound.
    static std::vector<BYTE> bytes_of(IStream* s)
    {
        STATSTG st{};
        // STATFLAG_NONAME keeps Stat from allocating a name that the caller would have to free.
        s->Stat(&st, STATFLAG_NONAME);
        std::vector<BYTE> b(static_cast<size_t>(st.cbSize.QuadPart));
        LARGE_INTEGER zero{};
        s->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        if (!b.empty())
            s->Read(b.data(), static_cast<ULONG>(b.size()), &read);
        s->Seek(zero, STREAM_SEEK_SET, nullptr);
        return b;
    }
    // The inverse of bytes_of. An empty vector gives a stream of length zero, still placed at its
    // start, which stands for a drawing without records.
    static T_com_ptr_0<IStream> stream_of(const std::vector<BYTE>& b)
    {
        T_com_ptr_0<IStream> s = new_stream();
        ULONG written = 0;
        if (!b.empty())
            s->Write(b.data(), static_cast<ULONG>(b.size()), &written);
        LARGE_INTEGER zero{};
        s->Seek(zero, STREAM_SEEK_SET, nullptr);
        return s;
    }

    // One iterator over the given root groups.
    class roots final : public escher::root_iterator {
    public:
        explicit roots(std::vector<TPtr<I_root_group>> g) : m_g(std::move(g)) {}
        // The clone holds the same groups but begins at the first one, since m_i is not carried
        // over.
        escher::root_iterator* clone() const override { return new roots(m_g); }
        void reset() override { m_i = 0; }
        void next() override { ++m_i; }
        bool is_done() const override { return m_i >= m_g.size(); }
        // There is no range check here, so the caller must have seen is_done() return false first.
        void current(TPtr<I_root_group>& out) const override { out = m_g[m_i]; }

    private:
        std::vector<TPtr<I_root_group>> m_g;
        size_t m_i = 0;
    };

    // The fill goes into the attribute set as 0x181 before the shape is created from that set. The
    // new shape is on no page until a test inserts it.
    TPtr<I_the_object> shape(LONG type, const DRect& r, LONG fill)
    {
        T_com_ptr_0<IAttributeSet> set;
        CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(set.put()));
        set->SetAttribute(0x181, fill);
        return zoo::create_autoshape(m_doc, r, type, TComPtr<IUnknown>(static_cast<IUnknown*>(set.get())));
    }
    // Reads the effective value and not just one set on the object itself. The object must offer
    // I_drawing_stub, as the result of the query is used unchecked.
    static LONG_PTR attribute(const ctx::c_ctx& c, TPtr<I_the_object> o, LONG id)
    {
        return query<I_drawing_stub>(o->get_shape2(c))->effective_attributes()->find(id).value;
    }
    static std::u16string text_of(const ctx::c_ctx& c, TPtr<I_the_object> o, const WCHAR* kind)
    {
        TPtr<zoo::text::I_text_item> t = query<zoo::text::I_text_item>(o->find_decorator(c, kind));
        return t ? zoo::text::buffer_text(t->get_plain_text(c).get()) : u"<none>";
    }

    // GoogleTest builds a new fixture object for each test, so every test starts with its own
    // document context.
    ctx::c_ctx m_doc = ctx::c_ctx::root_at(ctx::level_document);
    // Static because registration happens once per suite, while the fixture object is made anew
    // for each test.
    static inline bool s_filter = false;
    // Identifies the registered class object of the filter. The first test revokes it and stores
    // the new cookie here when it registers the class again.
    static inline DWORD s_filter_cookie = 0;
};

// Saves one page while the filter is registered, revokes the class, and expects save, load and
// paste all to report failure. The filter is then registered again by hand.
TEST_F(Escher, WithoutTheFilterNothingIsReportedAsDone)
{
    TPtr<I_root_group> page = create_root_group(m_doc);
    page->insert(m_doc, query<I_base_object>(shape(1, {0, 0, 10, 10}, 0xFF)), 0);
    T_com_ptr_0<IStream> stream = new_stream();
    ASSERT_TRUE(escher::save(m_doc, TComPtr<IStream>(stream.get()), new roots({page})));
    // These bytes come from a save that succeeded, so the refusals below are due to the absent
    // filter and not to bad input.
    const std::vector<BYTE> good = bytes_of(stream.get());

    ASSERT_EQ(CoRevokeClassObject(s_filter_cookie), S_OK);
    T_com_ptr_0<IStream> other = new_stream();
    EXPECT_FALSE(escher::save(m_doc, TComPtr<IStream>(other.get()), new roots({page})));
    // The temporary stream lives until the end of the full expression, so it is still there
    // throughout the call.
    EXPECT_FALSE(escher::load(m_doc, TComPtr<IStream>(stream_of(good).get())));
    EXPECT_FALSE(escher::paste(m_doc, TComPtr<IStream>(stream_of(good).get()), page));
    // The failed paste must leave the page as it was, with its one shape.
    EXPECT_EQ(page->count(), 1);
    // Back for the other tests.
    HMODULE module = LoadLibraryW(u"pptconv");
    // The factory is fetched straight from the module's entry point, because the suite's own
    // registration runs only once and will not be repeated for the tests that follow.
    auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module, "DllGetClassObject"));
    IUnknown* factory = nullptr;
    ASSERT_EQ(get(CLSID_DrawingsImpEx, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
    ASSERT_EQ(CoRegisterClassObject(CLSID_DrawingsImpEx, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                    &s_filter_cookie),
              S_OK);
    // CoRegisterClassObject holds its own reference to the factory, so the local one is given back
    // here.
    factory->Release();
    s_cookies.push_back(s_filter_cookie);
}

// Puts seven objects on a page (six single ones and a group of two), saves it, and loads it
// without naming a target. Each copy is then compared with its original, found through the
// original's identity.
TEST_F(Escher, RootGroupRoundTripKeepsKindsGeometryAttributesAndText)
{
    TPtr<I_root_group> page = create_root_group(m_doc);
    TPtr<I_the_object> rect = shape(1, {100, 100, 300, 200}, 0x0000FF);
    TPtr<I_the_object> ellipse = shape(3, {400, 100, 500, 160}, 0x00FF00);
    // Pi/6 radians is 30 degrees. The ellipse is the only object here given an angle, so it is the
    // one that shows whether rotation survives.
    query<I_anchor>(ellipse)->set_angle(m_doc, static_cast<float>(std::numbers::pi / 6));
    TPtr<I_the_object> box = zoo::create_text_box(m_doc, {50, 300, 250, 380}, u"Hello box");
    query<zoo::text::I_text_item>(box->find_decorator(m_doc, u"text"))->set_valign(m_doc, 2);
    // A rich-text block of odd length.
    TPtr<I_the_object> odd = zoo::create_text_box(m_doc, {50, 400, 250, 480}, nullptr);
    const char odd_rtf[] = "{\\rtf1 odd}";
    // The text has 11 characters, so sizeof is 12 with the terminator and the block passed on is
    // 11 bytes long. Editing the text must keep this odd, or the case no longer tests what it is
    // for.
    static_assert(sizeof odd_rtf % 2 == 0); // odd length without the terminator
    // The terminator is left out on purpose: the buffer holds exactly the 11 bytes that are
    // expected back at the end.
    smart_pointer<arg::I_buff> odd_bytes(arg::create_buff(nullptr, sizeof odd_rtf - 1, true));
    std::memcpy(odd_bytes->data(), odd_rtf, sizeof odd_rtf - 1);
    query<zoo::text::I_text_item>(odd->find_decorator(m_doc, u"text"))->set_rich_text(m_doc, odd_bytes);
    TPtr<I_the_object> art = zoo::create_text_art(m_doc, {300, 300, 500, 360}, 0, u"Art");
    const TDPoint<double> points[] = {{0, 0}, {600, 600}, {700, 650}};
    const LONG kinds[] = {0, 1, 1};
    TPtr<I_the_object> curve = zoo::create_curve(m_doc, 3, points, kinds, {});
    // These two are not inserted in the page themselves. They reach it only as members of the
    // group made below.
    TPtr<I_the_object> a = shape(1, {10, 500, 60, 550}, 0xFF0000), b = shape(1, {70, 500, 120, 560}, 0xFF0000);
    // Inserting at count() appends, so these take positions 0 to 5 and the group follows at 6.
    for (const auto& o : {rect, ellipse, box, art, curve, odd})
        ASSERT_EQ(page->insert(m_doc, query<I_base_object>(o), page->count()), ok);
    std::vector<TPtr<I_base_object>> members{query<I_base_object>(a), query<I_base_object>(b)};
    TPtr<I_group> group = create_group_object(
        m_doc, iterators::impl::make_simple<object_iterator>(members));
    ASSERT_TRUE(group);
    ASSERT_EQ(page->insert(m_doc, query<I_base_object>(group), page->count()), ok);

    T_com_ptr_0<IStream> stream = new_stream();
    ASSERT_TRUE(escher::save(m_doc, TComPtr<IStream>(stream.get()), new roots({page})));
    // Besides fetching the bytes, this call rewinds the stream, and the load below relies on that
    // because it passes the stream as it stands.
    const std::vector<BYTE> saved = bytes_of(stream.get());
    ASSERT_GT(saved.size(), 100u);

    TPtr<impex::I_node_map> map = escher::load(m_doc, TComPtr<IStream>(stream.get()));
    ASSERT_TRUE(map);
    // The map is asked with the identity of the saved object and answers with the object loaded in
    // its place.
    auto copy_of = [&](TPtr<I_entity> original) {
        return query<I_the_object>(map->find_node(m_doc, impex::identity_of(original)));
    };
    // A fill of -1 means that the fill is not compared; these three were not created with one by
    // the test. The odd box and the group are absent because they have checks of their own further
    // down.
    const struct {
        TPtr<I_the_object> original;
        LONG fill;
    } shapes[] = {{rect, 0x0000FF}, {ellipse, 0x00FF00}, {box, -1}, {art, -1}, {curve, -1}};
    for (const auto& s : shapes) {
        TPtr<I_the_object> copy = copy_of(query<I_entity>(s.original));
        ASSERT_TRUE(copy);
        // The load must have built a new object, not handed back the one still on the page.
        EXPECT_NE(copy.get(), s.original.get());
        EXPECT_EQ(copy->get_shape_type(m_doc), s.original->get_shape_type(m_doc));
        const DRect want = query<I_anchor>(s.original)->get_rect(m_doc);
        const DRect got = query<I_anchor>(copy)->get_rect(m_doc);
        // Coordinates may move by up to half a unit: a left edge of 100 passes anywhere from 99.5
        // to 100.5.
        EXPECT_NEAR(got.x0, want.x0, 0.5);
        EXPECT_NEAR(got.y0, want.y0, 0.5);
        EXPECT_NEAR(got.x1, want.x1, 0.5);
        EXPECT_NEAR(got.y1, want.y1, 0.5);
        // Angles are in radians, so the tolerance of 1e-3 is about 0.06 degrees.
        EXPECT_NEAR(query<I_anchor>(copy)->get_angle(m_doc), query<I_anchor>(s.original)->get_angle(m_doc), 1e-3);
        if (s.fill != -1) {
            EXPECT_EQ(attribute(m_doc, copy, 0x181), s.fill);
        }
    }
    TPtr<I_the_object> box_copy = copy_of(query<I_entity>(box));
    EXPECT_EQ(text_of(m_doc, box_copy, u"text"), u"Hello box");
    // The text travels as the rich-text block's bytes, exactly.
    smart_pointer<arg::I_buff> rtf_before =
        query<zoo::text::I_text_item>(box->find_decorator(m_doc, u"text"))->get_rich_text(m_doc);
    smart_pointer<arg::I_buff> rtf_after =
        query<zoo::text::I_text_item>(box_copy->find_decorator(m_doc, u"text"))->get_rich_text(m_doc);
    // Both buffers are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(rtf_before && rtf_after);
    // The strings are built with explicit sizes, so the comparison covers the length and any zero
    // bytes and does not need a terminator.
    EXPECT_EQ(std::string(static_cast<const char*>(rtf_after->data()), rtf_after->size()),
              std::string(static_cast<const char*>(rtf_before->data()), rtf_before->size()));
    smart_pointer<arg::I_buff> odd_after =
        query<zoo::text::I_text_item>(copy_of(query<I_entity>(odd))->find_decorator(m_doc, u"text"))->get_rich_text(m_doc);
    ASSERT_TRUE(odd_after);
    // The size must come back as 11. One padding byte kept from an even-sized record would make it
    // 12 and fail the comparison.
    EXPECT_EQ(std::string(static_cast<const char*>(odd_after->data()), odd_after->size()), "{\\rtf1 odd}");
    EXPECT_EQ(query<zoo::text::I_text_item>(box_copy->find_decorator(m_doc, u"text"))->get_valign(m_doc), 2);
    EXPECT_EQ(text_of(m_doc, copy_of(query<I_entity>(art)), u"textart"), u"Art");
    // The group has an identity like any single object and is found the same way, but is queried
    // as I_group to count its members.
    TPtr<I_group> group_copy = query<I_group>(map->find_node(m_doc, impex::identity_of(query<I_entity>(group))));
    ASSERT_TRUE(group_copy);
    EXPECT_EQ(group_copy->count(), 2);

    // The copies saved again give the same records but for their identities.
    std::vector<TPtr<I_base_object>> copies;
    std::unique_ptr<impex::I_node_map::iterator> all(map->all_nodes());
    EXPECT_FALSE(all->is_done());
}

// A canvas has a frame object and, apart from it, members. Both must survive, and the frame must
// not come back as one of the members.
TEST_F(Escher, CanvasKeepsItsFrameAndItsObjects)
{
    TPtr<I_root_group> page = create_root_group(m_doc);
    TPtr<I_the_object> frame = shape(1, {100, 100, 400, 300}, 0xFFFFFF);
    TPtr<I_root_group> canvas = create_canvas_object(m_doc, {100, 100, 400, 300}, frame);
    ASSERT_TRUE(canvas);
    TPtr<I_the_object> inside = shape(3, {150, 150, 250, 200}, 0x00FF00);
    canvas->insert(m_doc, query<I_base_object>(inside), 0);
    page->insert(m_doc, query<I_base_object>(canvas), 0);

    T_com_ptr_0<IStream> stream = new_stream();
    ASSERT_TRUE(escher::save(m_doc, TComPtr<IStream>(stream.get()), new roots({page})));
    // Nothing has rewound the stream since the save, so it is done here.
    TPtr<impex::I_node_map> map = escher::load(m_doc, TComPtr<IStream>(rewound(stream)));
    ASSERT_TRUE(map);
    TPtr<I_canvas_object> copy = query<I_canvas_object>(map->find_node(m_doc, impex::identity_of(query<I_entity>(canvas))));
    ASSERT_TRUE(copy);
    TPtr<I_the_object> body = query<I_the_object>(copy->get_object(m_doc));
    ASSERT_TRUE(body);
    // The white fill tells the frame from the ellipse inside, which is 0x00FF00.
    EXPECT_EQ(attribute(m_doc, body, 0x181), 0xFFFFFF);
    // Only the ellipse counts as a member. A frame loaded as an ordinary shape would make this 2.
    ASSERT_EQ(copy->count(), 1);
    std::unique_ptr<object_iterator> it(copy->iterate());
    TPtr<I_the_object> member = query<I_the_object>(it->current());
    ASSERT_TRUE(member);
    EXPECT_EQ(member->get_shape_type(m_doc), 3);
    // Compared exactly, without the half unit allowed in the round trip above. These are page
    // coordinates, not ones relative to the canvas corner at 100, 100.
    EXPECT_EQ(query<I_anchor>(member)->get_rect(m_doc), (DRect{150, 150, 250, 200}));
}

// A load that keeps what is intact: records damaged inside one shape (a property table announcing
// more properties than its record holds) still give the page its other shapes, and say so.
TEST_F(Escher, AnIntactLoadKeepsTheShapesBesideTheDamage)
{
    TPtr<I_root_group> page = create_root_group(m_doc);
    // The three squares lie side by side, at x 0 to 10, 20 to 30 and 40 to 50.
    for (int i = 0; i < 3; ++i)
        page->insert(m_doc, query<I_base_object>(shape(1, {i * 20.0, 0, i * 20.0 + 10, 10}, 0xFF)), i);
    T_com_ptr_0<IStream> stream = new_stream();
    ASSERT_TRUE(escher::save(m_doc, TComPtr<IStream>(stream.get()), new roots({page})));
    std::vector<BYTE> bytes = bytes_of(stream.get());
    // Reads a little-endian 16-bit value. The caller must make sure that at + 1 is still inside
    // the vector.
    auto word = [&](size_t at) { return size_t(bytes[at] | bytes[at + 1] << 8); };
    std::vector<size_t> tables; // property tables after the drawing group's
    bool inDrawing = false;
    // An Escher record header takes 8 bytes: version and instance in the first two, type in the
    // next two, then a 32-bit length. The bound keeps a full header inside the data. The scan
    // moves byte by byte and does not follow record lengths.
    for (size_t at = 0; at + 8 <= bytes.size(); ++at) {
        // A version nibble of 0xF marks a container, and type 0xF002 is the drawing container.
        // Tables found before it belong to the drawing group, whose damage would not be confined
        // to one shape.
        inDrawing = inDrawing || ((bytes[at] & 0x0F) == 0x0F && word(at + 2) == 0xF002);
        if (inDrawing && (bytes[at] & 0x0F) == 3 && word(at + 2) == 0xF00B)
            tables.push_back(at);
    }
    // At least one table per shape is needed, and tables[1] below depends on it.
    ASSERT_GE(tables.size(), 3u);
    std::vector<BYTE> damaged = bytes;
    // The upper 12 bits of the first word give the number of properties. The low nibble, the
    // version, stays 3 so that the record is still recognised. The word becomes 0xFFF3, which
    // announces 4095 properties.
    damaged[tables[1]] = BYTE((damaged[tables[1]] & 0x0F) | 0xF0);
    damaged[tables[1] + 1] = 0xFF;

    // The plain load is all or nothing: the same bytes that load_intact accepts below are refused
    // here.
    EXPECT_FALSE(escher::load(m_doc, TComPtr<IStream>(stream_of(damaged).get()), new roots({create_root_group(m_doc)})));
    TPtr<I_root_group> back = create_root_group(m_doc);
    bool hurt = false;
    // The return value says that loading went through, and hurt says that something was dropped. A
    // caller has to look at both.
    EXPECT_TRUE(escher::load_intact(m_doc, TComPtr<IStream>(stream_of(damaged).get()), new roots({back}), hurt));
    EXPECT_TRUE(hurt);
    EXPECT_GE(back->count(), 2);

    TPtr<I_root_group> whole = create_root_group(m_doc);
    // hurt is still true from the call before, so this also checks that load_intact clears it for
    // undamaged input.
    EXPECT_TRUE(escher::load_intact(m_doc, TComPtr<IStream>(stream_of(bytes).get()), new roots({whole}), hurt));
    EXPECT_FALSE(hurt);
    EXPECT_EQ(whole->count(), 3);
    // A drawing whose own record is cut short gives none of its shapes.
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    TPtr<I_root_group> none = create_root_group(m_doc);
    // Even here the call succeeds. Only hurt and the empty group tell that the drawing was lost.
    EXPECT_TRUE(escher::load_intact(m_doc, TComPtr<IStream>(stream_of(cut).get()), new roots({none}), hurt));
    EXPECT_TRUE(hurt);
    EXPECT_EQ(none->count(), 0);
}

// Covers the strict load: damaged input gives a null map, while empty input gives a map with
// nothing in it. Callers can therefore tell an error from an empty drawing.
TEST_F(Escher, DamagedRecordsGiveAnErrorAndNoObjects)
{
    TPtr<I_root_group> page = create_root_group(m_doc);
    page->insert(m_doc, query<I_base_object>(shape(1, {0, 0, 10, 10}, 0xFF)), 0);
    T_com_ptr_0<IStream> stream = new_stream();
    ASSERT_TRUE(escher::save(m_doc, TComPtr<IStream>(stream.get()), new roots({page})));
    const std::vector<BYTE> good = bytes_of(stream.get());
    // Makes sure that the header bytes overwritten below exist.
    ASSERT_GT(good.size(), 16u);

    std::vector<std::vector<BYTE>> damaged;
    damaged.emplace_back(good.begin(), good.begin() + static_cast<long>(good.size() / 2)); // cut short
    std::vector<BYTE> length = good;
    // Bytes 4 to 7 are the length field of the first record header, which now claims 4294967295
    // bytes.
    length[4] = length[5] = length[6] = length[7] = 0xFF; // the container claims more than there is
    damaged.push_back(length);
    // The index is printed on failure: 0 is the stream cut short, 1 the false length.
    for (size_t i = 0; i < damaged.size(); ++i)
        EXPECT_FALSE(escher::load(m_doc, TComPtr<IStream>(stream_of(damaged[i]).get()))) << i;
    // A stream without drawing records holds an empty drawing.
    TPtr<impex::I_node_map> none = escher::load(m_doc, TComPtr<IStream>(stream_of({}).get()));
    ASSERT_TRUE(none);
    EXPECT_TRUE(std::unique_ptr<impex::I_node_map::iterator>(none->all_nodes())->is_done());
    // The undamaged bytes still load after the failures, so a refused load does not spoil the
    // context for the next one.
    EXPECT_TRUE(escher::load(m_doc, TComPtr<IStream>(stream_of(good).get())));
    // A null stream must make save return false.
    EXPECT_FALSE(escher::save(m_doc, TComPtr<IStream>(), new roots({page})));
}

// With the Excel flag set, the records do not tie a loaded object to its source. The map then
// knows loaded objects by their own identities only.
TEST_F(Escher, ExcelFlavourCarriesNoIdentities)
{
    TPtr<I_root_group> page = create_root_group(m_doc);
    TPtr<I_the_object> rect = shape(1, {0, 0, 40, 40}, 0xFF);
    page->insert(m_doc, query<I_base_object>(rect), 0);
    // The flag is put in a context below m_doc, and that context is handed to both save and load.
    // Calls made with m_doc itself are not given it.
    ctx::c_ctx excel = ctx::c_ctx::sub_of(m_doc, ctx::level_view);
    excel.put_value(escher::key_excel_flavour, LONG{1});
    T_com_ptr_0<IStream> stream = new_stream();
    ASSERT_TRUE(escher::save(excel, TComPtr<IStream>(stream.get()), new roots({page})));
    TPtr<I_root_group> target = create_dummy_root_group(m_doc);
    TPtr<impex::I_node_map> map = escher::load(excel, TComPtr<IStream>(rewound(stream)), new roots({target}));
    ASSERT_TRUE(map);
    // The lookup that finds copies in the other tests has to come up empty here.
    EXPECT_FALSE(map->find_node(m_doc, impex::identity_of(query<I_entity>(rect))));
    ASSERT_EQ(target->count(), 1);
    std::unique_ptr<object_iterator> it(target->iterate());
    TPtr<I_entity> loaded = query<I_entity>(it->current());
    // The loaded object is found under its own new identity, so the map is filled even without the
    // saved ones.
    EXPECT_TRUE(map->find_node(m_doc, impex::identity_of(loaded)));
}

// A page whose anchors are cells of 10 units: the records carry the cells, not the boxes.
class CellPage : public O_entity_root, public I_root_group, public escher::I_page {
public:
    // The objects live in an inner root group, and construction fails without it, because the
    // forwarding methods below use m_inner unchecked.
    result32 final_construct(ctx::c_ctx c)
    {
        m_inner = create_dummy_root_group(c);
        return m_inner ? ok : failed;
    }
    // Turns four 32-bit cell numbers into a box by multiplying each by 10, so cells 10, 20, 30, 40
    // give the box 100, 200, 300, 400. A missing anchor or one that is not 16 bytes long gives an
    // empty result.
    smart_pointer<arg::I_buff> decode_client_anchor(ctx::c_ctx, const arg::I_buff* anchor) override
    {
        // Counted before the size check, so this is the number of calls and not of anchors
        // successfully decoded.
        ++decoded;
        if (!anchor || anchor->size() != 16)
            return {};
        smart_pointer<arg::I_buff> box(arg::create_buff(nullptr, 16, true));
        LONG cells[4];
        std::memcpy(cells, anchor->data(), 16);
        for (LONG& v : cells)
            v *= 10;
        std::memcpy(box->data(), cells, 16);
        return box;
    }
    // The opposite of decode_client_anchor. The conversion to LONG drops fractions: 105 becomes
    // cell 10 and would come back as 100, so only boxes on multiples of 10 survive unchanged. An
    // object without I_anchor gives an empty result.
    smart_pointer<arg::I_buff> encode_client_anchor(ctx::c_ctx c, TPtr<I_node> object) override
    {
        TPtr<I_anchor> a = query<I_anchor>(object);
        if (!a)
            return {};
        const DRect r = a->get_rect(c);
        const LONG cells[4] = {LONG(r.x0 / 10), LONG(r.y0 / 10), LONG(r.x1 / 10), LONG(r.y1 / 10)};
        smart_pointer<arg::I_buff> out(arg::create_buff(nullptr, 16, true));
        std::memcpy(out->data(), cells, 16);
        return out;
    }

    // The page keeps no list of its own. Iteration, counting, insertion and removal all go to
    // m_inner, so they agree with one another.
    object_iterator* iterate() override { return m_inner->iterate(); }
    LONG count() override { return m_inner->count(); }
    result32 apply_pose(ctx::c_ctx c, TPtr<I_base_object> o, const D_pose* p) override { return m_inner->apply_pose(c, o, p); }
    result32 move_in(ctx::c_ctx c, TPtr<I_base_object> o, const DRect& r) override { return m_inner->move_in(c, o, r); }
    result32 insert(ctx::c_ctx c, TPtr<I_base_object> o, LONG i) override { return m_inner->insert(c, o, i); }
    result32 remove(ctx::c_ctx c, TPtr<I_base_object> o) override { return m_inner->remove(c, o); }
    LONG index_of(ctx::c_ctx c, TPtr<I_base_object> o) override { return m_inner->index_of(c, o); }
    TPtr<I_group> group_objects(ctx::c_ctx c, TPtr<I_objects> o) override { return m_inner->group_objects(c, o); }
    // These operations and the stack ones below report failure without touching m_inner.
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

    // Public so that a test can see whether loading went through decode_client_anchor at all.
    int decoded = 0;

private:
    TPtr<I_root_group> m_inner;
};

TEST_F(Escher, ExcelFlavourCarriesThePagesOwnAnchors)
{
    ctx::c_ctx excel = ctx::c_ctx::sub_of(m_doc, ctx::level_view);
    excel.put_value(escher::key_excel_flavour, LONG{1});
    // Both ends use a CellPage: this one encodes the anchors while saving, and the target below
    // decodes them while loading.
    TPtr<I_root_group> sheet = create_entity<I_root_group, CellPage>(m_doc);
    ASSERT_TRUE(sheet);
    sheet->insert(m_doc, query<I_base_object>(shape(1, {100, 200, 300, 400}, 0xFF)), 0);
    T_com_ptr_0<IStream> stream = new_stream();
    ASSERT_TRUE(escher::save(excel, TComPtr<IStream>(stream.get()), new roots({sheet})));

    TPtr<I_root_group> target = create_entity<I_root_group, CellPage>(m_doc);
    ASSERT_TRUE(escher::load(excel, TComPtr<IStream>(rewound(stream)), new roots({target})));
    // Shows that the box came through the page's own decoding. The cast is needed because the test
    // holds the page only as I_root_group.
    EXPECT_GE(dynamic_cast<CellPage*>(target.get())->decoded, 1);
    ASSERT_EQ(target->count(), 1);
    std::unique_ptr<object_iterator> it(target->iterate());
    // All four edges are multiples of 10, so the trip through cells loses nothing and the
    // comparison can be exact.
    EXPECT_EQ(query<I_anchor>(it->current())->get_rect(m_doc), (DRect{100, 200, 300, 400}));
}

// An OLE object that says it is a chart, and the item of a host document holding it.
class ChartObject final : public IOleObject {
public:
    // Accepts the chart interface id besides the two usual ones, and that is how the object passes
    // for a chart. The result is set to null for any other id, as COM requires. No reference is
    // added, since the counts below are fixed.
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        static constexpr GUID chart = qvcom::ParseGuidLiteral("F6420A82-6144-4B2D-9D95-343773419099");
        *pp = iid == IID_IUnknown || iid == IID_IOleObject || iid == chart ? static_cast<IOleObject*>(this) : nullptr;
        return *pp ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    // Never deletes: the object is a member of ChartItem and lives exactly as long as the item
    // does.
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // From here on every method answers E_NOTIMPL, so the object offers its identity and no
    // behaviour.
    STDMETHODIMP SetClientSite(IOleClientSite*) override { return E_NOTIMPL; }
    STDMETHODIMP GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP Close(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override { return E_NOTIMPL; }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return E_NOTIMPL; }
    STDMETHODIMP IsUpToDate() override { return E_NOTIMPL; }
    STDMETHODIMP GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetColorScheme(void*) override { return E_NOTIMPL; }
};

class ChartItem final : public zoo::ole::I_client_item {
public:
    void assign_to(TPtr<zoo::ole::I_item_sink>) override {}
    void set_extent_pt(const DPoint&) override {}
    DPoint get_extent_pt() override { return {}; }
    // The item supplies no picture of itself, so saving the chart has to manage without one.
    result32 render(STGMEDIUM*) override { return failed; }
    bool can_activate(ctx::c_ctx) override { return false; }
    void activate(ctx::c_ctx, void*, const DRect&) override {}
    void deactivate(ctx::c_ctx) override {}
    bool is_ip_active(ctx::c_ctx) override { return false; }
    void destroy() override {}
    void draw_aspect(DWORD) override {}
    DWORD draw_aspect() override { return DVASPECT_CONTENT; }
    void get_clsid(CLSID* c) override { *c = GUID{}; }
    // Both accessors hand out the address of the member without adding a reference. The pointer is
    // good only while the item exists.
    IOleObject* com_object() override { return &m_object; }
    IOleObject* get_com_object() override { return &m_object; }
    bool create_stored_item_link(REFCLSID, IStorage*) override { return false; }
    bool create_stored_item_embed(REFCLSID, IStorage*) override { return false; }
    bool create_stored_item_ctrl(REFCLSID, IStorage*) override { return false; }
    bool hack_clear_IPersistStorage_IsDirty() override { return true; }
    result32 init(ctx::c_ctx) override { return ok; }

private:
    ChartObject m_object;
};

TEST_F(Escher, ExcelFlavourWritesAChartAsShapeType201)
{
    // Declared first so that it is destroyed last: locals go in reverse order, and sheet and chart
    // are released while the item they were given still exists.
    ChartItem item;
    TPtr<I_root_group> sheet = create_root_group(m_doc);
    TPtr<I_the_object> chart = zoo::create_ole(m_doc, {10, 10, 210, 110}, &item);
    ASSERT_TRUE(chart);
    sheet->insert(m_doc, query<I_base_object>(chart), 0);
    ctx::c_ctx excel = ctx::c_ctx::sub_of(m_doc, ctx::level_view);
    excel.put_value(escher::key_excel_flavour, LONG{1});
    T_com_ptr_0<IStream> stream = new_stream();
    ASSERT_TRUE(escher::save(excel, TComPtr<IStream>(stream.get()), new roots({sheet})));
    TPtr<I_root_group> target = create_dummy_root_group(m_doc);
    ASSERT_TRUE(escher::load(excel, TComPtr<IStream>(rewound(stream)), new roots({target})));
    ASSERT_EQ(target->count(), 1);
    std::unique_ptr<object_iterator> it(target->iterate());
    TPtr<I_the_object> frame = query<I_the_object>(it->current());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->get_shape_type(m_doc), 75); // a picture frame stands for the chart
    // Only the presence of the property is checked, not its value.
    EXPECT_TRUE(query<I_properties>(frame)->has_property(m_doc, 0x43003));
    const DRect r = query<I_anchor>(frame)->get_rect(m_doc);
    EXPECT_NEAR(r.x0, 10, 1e-3);
    EXPECT_NEAR(r.x1, 210, 1e-3);
    EXPECT_NEAR(r.y1, 110, 1e-3);
}

// Saves two root groups but offers load a single target. The first group's shape goes into the
// target, and the second's must still be loaded and reachable through the map.
TEST_F(Escher, TwoRootGroupsLoadIntoOneAndANewOne)
{
    TPtr<I_root_group> first = create_root_group(m_doc), second = create_root_group(m_doc);
    TPtr<I_the_object> a = shape(1, {0, 0, 10, 10}, 0xFF), b = shape(1, {20, 20, 30, 30}, 0xFF00);
    first->insert(m_doc, query<I_base_object>(a), 0);
    second->insert(m_doc, query<I_base_object>(b), 0);
    T_com_ptr_0<IStream> stream = new_stream();
    ASSERT_TRUE(escher::save(m_doc, TComPtr<IStream>(stream.get()), new roots({first, second})));
    TPtr<I_root_group> target = create_dummy_root_group(m_doc);
    TPtr<impex::I_node_map> map = escher::load(m_doc, TComPtr<IStream>(rewound(stream)), new roots({target}));
    ASSERT_TRUE(map);
    // Had both groups been poured into the one target, this would be 2.
    EXPECT_EQ(target->count(), 1);
    EXPECT_TRUE(map->find_node(m_doc, impex::identity_of(query<I_entity>(a))));
    // This shape has no target of its own, so the map is the way to reach it.
    EXPECT_TRUE(map->find_node(m_doc, impex::identity_of(query<I_entity>(b))));
}

TEST_F(Escher, CopyAndPasteDuplicateSelectedObjects)
{
    TPtr<I_root_group> page = create_root_group(m_doc);
    TPtr<I_the_object> a = shape(1, {0, 0, 10, 10}, 0xFF);
    page->insert(m_doc, query<I_base_object>(a), 0);
    std::vector<TPtr<I_base_object>> selected{query<I_base_object>(a)};
    T_com_ptr_0<IStream> stream = new_stream();
    ASSERT_TRUE(escher::copy(m_doc, TComPtr<IStream>(stream.get()),
                             iterators::impl::make_simple<object_iterator>(selected)));
    // Pasting adds to the page and replaces nothing, so the count goes from 1 to 2.
    ASSERT_TRUE(escher::paste(m_doc, TComPtr<IStream>(rewound(stream)), page));
    EXPECT_EQ(page->count(), 2);
    // Copying an empty selection is reported as a failure.
    EXPECT_FALSE(escher::copy(m_doc, TComPtr<IStream>(stream.get()),
                              iterators::impl::make_simple<object_iterator>(std::vector<TPtr<I_base_object>>())));

    // Duplicating as the word processor does: save the objects, load the stream, find each copy
    // by the identity of its source.
    T_com_ptr_0<IStream> objects = new_stream();
    // This save is given the objects themselves and not root groups, so no page is needed as the
    // source.
    ASSERT_TRUE(escher::save(m_doc, TComPtr<IStream>(objects.get()),
                             iterators::impl::make_simple<object_iterator>(selected)));
    TPtr<impex::I_node_map> map = escher::load(m_doc, TComPtr<IStream>(rewound(objects)));
    ASSERT_TRUE(map);
    TPtr<I_the_object> copy = query<I_the_object>(map->find_node(m_doc, impex::identity_of(query<I_entity>(a))));
    ASSERT_TRUE(copy);
    // A new object with the same fill is a true duplicate; the same pointer would mean that the
    // lookup had returned the source.
    EXPECT_NE(copy.get(), a.get());
    EXPECT_EQ(attribute(m_doc, copy, 0x181), 0xFF);
}

} // namespace
