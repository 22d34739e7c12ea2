// Colour values, modifiers, schemes, the manager and the attribute translator.
#include "shared/dgxio/color/Color.h"
#include "shared/dgxio/color/Manager.h"

#include "shared/dgxio/core/tests/Doubles.h"

#include "support/graphics/public/DrawingTypes.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace dgxio::color;

// Each call makes a new manager, so a test that compares shared values must keep one and use it
// throughout.
ManagerRef manager()
{
    return create_manager();
}

// Applies the modifiers in the given order to an RGB constant and returns the resolved colour. A
// null scheme is enough, because a constant looks up no slot.
RGBA run(const std::vector<std::pair<const char*, float>>& mods, RGBA start)
{
    ManagerRef m = manager();
    C_mod_list list;
    for (auto& [n, v] : mods)
        list.append(m->CreateMod(n, v));
    return m->CreateRGB(start, list)->Resolve(SchemeRef());
}

// Compares channel by channel, so a failure names the channel that is off. Exact equality would
// fail on float rounding in the conversions.
void expect_near(RGBA got, RGBA want, float eps = 1e-6f)
{
    EXPECT_NEAR(got.r, want.r, eps);
    EXPECT_NEAR(got.g, want.g, eps);
    EXPECT_NEAR(got.b, want.b, eps);
    EXPECT_NEAR(got.a, want.a, eps);
}

// An unknown name does not give a null reference but a modifier called "null", which leaves the
// colour as it is (the "foo" case in the next test).
TEST(ColorMods, TableHasTwentyEightKindsAndUnknownIsNull)
{
    EXPECT_EQ(ModTable::entries().size(), 28u);
    ModRef foo = make_mod("foo", 0.5f);
    EXPECT_STREQ(foo->Name(), "null");
    EXPECT_EQ(foo->Arity(), 1);
    // Kinds compare by the table's own string.
    EXPECT_EQ(make_mod("tint", 1)->Name(), make_mod("tint", 0)->Name());
}

// Runs one modifier at a time from a single start colour. gamma and invGamma are not in this
// table; the next test covers them.
TEST(ColorMods, EachKindOnOneColour)
{
    const RGBA c{0.8f, 0.4f, 0.2f, 0.6f};
    struct Case {
        const char* name;
        float v;
        RGBA want;
    };
    // The start colour has hue 1/18, saturation 0.6 and luminance 0.5. So lum 0.25 gives a maximum
    // of 0.25 * 1.6 = 0.4 and a minimum of 0.25 * 0.4 = 0.1, and sat 0 gives grey at 0.5. comp and
    // inv agree here only because the luminance is exactly half; the stored colours further down
    // tell them apart.
    const Case cases[] = {
        {"alpha", 0.25f, {0.8f, 0.4f, 0.2f, 0.25f}},   {"alphaMod", 0.5f, {0.8f, 0.4f, 0.2f, 0.3f}},
        {"alphaOff", 0.1f, {0.8f, 0.4f, 0.2f, 0.7f}},  {"red", 0.1f, {0.1f, 0.4f, 0.2f, 0.6f}},
        {"redMod", 0.5f, {0.4f, 0.4f, 0.2f, 0.6f}},    {"redOff", -0.3f, {0.5f, 0.4f, 0.2f, 0.6f}},
        {"green", 0.9f, {0.8f, 0.9f, 0.2f, 0.6f}},     {"greenMod", 0.5f, {0.8f, 0.2f, 0.2f, 0.6f}},
        {"greenOff", 0.1f, {0.8f, 0.5f, 0.2f, 0.6f}},  {"blue", 0.0f, {0.8f, 0.4f, 0.0f, 0.6f}},
        {"blueMod", 2.0f, {0.8f, 0.4f, 0.4f, 0.6f}},   {"blueOff", 0.5f, {0.8f, 0.4f, 0.7f, 0.6f}},
        {"tint", 0.0f, {1, 1, 1, 0.6f}},               {"shade", 0.0f, {0, 0, 0, 0.6f}},
        {"comp", 0, {0.2f, 0.6f, 0.8f, 0.6f}},         {"inv", 0, {0.2f, 0.6f, 0.8f, 0.6f}},
        {"foo", 0.3f, c},                              {"lum", 0.25f, {0.4f, 0.2f, 0.1f, 0.6f}},
        {"lumMod", 1.0f, c},                           {"lumOff", 0.0f, c},
        {"sat", 0.0f, {0.5f, 0.5f, 0.5f, 0.6f}},       {"satMod", 1.0f, c},
        {"satOff", 0.0f, c},                           {"hue", 0.0f, {0.8f, 0.2f, 0.2f, 0.6f}},
        {"hueMod", 1.0f, c},                           {"hueOff", 0.0f, c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " " + std::to_string(k.v));
        expect_near(run({{k.name, k.v}}, c), k.want, 2e-6f);
    }
    // Full red leaves just red's weight in the grey, the same in each channel.
    expect_near(run({{"gray", 0}}, {1, 0, 0, 1}), {0.212671f, 0.212671f, 0.212671f, 1});
    // Half a turn of hue takes red to cyan.
    expect_near(run({{"comp", 0}}, {1, 0, 0, 1}), {0, 1, 1, 1});
}

// Colours as LibreOffice prints a deck of rectangles filled with these values: tint and shade mix
// in linear light (a 20% tint of black is E7, not CC), the HSL kinds work on the stored values.
TEST(ColorMods, StoredColoursComeOutAsThePeerPrintsThem)
{
    struct Case {
        std::uint32_t from;
        std::vector<std::pair<const char*, float>> mods;
        std::uint32_t want;
    };
    // White at shade 0.5 has half its light, stored as 0.7398; times 255 that is about 188.65,
    // which cut to eight bits is 188, or BC.
    const Case cases[] = {
        {0x000000, {{"tint", 0.2f}}, 0xE7E7E7},
        {0x000000, {{"shade", 0.5f}}, 0x000000},
        {0x808080, {{"shade", 0.5f}}, 0x5E5E5E},
        {0xFFFFFF, {{"shade", 0.5f}}, 0xBCBCBC},
        {0x4F81BD, {{"tint", 0.4f}}, 0xD0D8E7},
        {0x4F81BD, {{"shade", 0.75f}}, 0x4571A6},
        {0x4F81BD, {{"tint", 0.5f}, {"shade", 0.5f}}, 0x8F97A6},
        {0xC0504D, {{"tint", 0.66f}, {"satMod", 1.6f}}, 0xE79A98},
        {0xC0504D, {{"shade", 0.3f}, {"satMod", 1.15f}}, 0x762A28},
        {0x4F81BD, {{"lumMod", 0.6f}, {"lumOff", 0.4f}}, 0x95B3D7},
        {0x4F81BD, {{"lumMod", 0.75f}}, 0x376092},
        {0x4F81BD, {{"satMod", 1.5f}}, 0x337ED9},
        {0x9BBB59, {{"hueOff", 50.0f / 360}}, 0x59BB69},
        {0x4F81BD, {{"comp", 0}}, 0xBD8B4F},
        {0x4F81BD, {{"inv", 0}}, 0xB07E42},
        // The gamma shift and its inverse; a shade between them works on the stored values.
        {0x0066CC, {{"gamma", 0}}, 0x00ABE7},
        {0x808080, {{"invGamma", 0}}, 0x343434},
        {0x0066CC, {{"gamma", 0}, {"shade", 0.46275f}, {"invGamma", 0}}, 0x002F5E},
        {0x808080, {{"gamma", 0}, {"tint", 0.5f}, {"invGamma", 0}}, 0xBFBFBF},
    };
    // Takes one byte out of 0xRRGGBB as a channel from 0 to 1: shift 16 is red, 8 green, 0 blue.
    auto channel = [](std::uint32_t rgb, int shift) { return static_cast<float>((rgb >> shift) & 0xFF) / 255; };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.from << " -> " << k.want);
        RGBA got = run(k.mods, {channel(k.from, 16), channel(k.from, 8), channel(k.from, 0), 1});
        // The peer cuts its channels to eight bits: ours lie within that step, half a step either side.
        EXPECT_NEAR(got.r * 255, channel(k.want, 16) * 255 + 0.5f, 1.0f);
        EXPECT_NEAR(got.g * 255, channel(k.want, 8) * 255 + 0.5f, 1.0f);
        EXPECT_NEAR(got.b * 255, channel(k.want, 0) * 255 + 0.5f, 1.0f);
    }
}

TEST(ColorMods, ApplyInOrderAndClampOnlyAtTheEnd)
{
    // 0.8 + 0.5 = 1.3 inside the list, times 0.5 gives 0.65.
    expect_near(run({{"redOff", 0.5f}, {"redMod", 0.5f}}, {0.8f, 0, 0, 1}), {0.65f, 0, 0, 1});
    // The start luminance is 0.4. Scaling first gives 0.4 * 0.75 + 0.25 = 0.55; adding first gives
    // 0.65 * 0.75 = 0.4875, so the two orders must differ.
    RGBA a = run({{"lumMod", 0.75f}, {"lumOff", 0.25f}}, {0.2f, 0.6f, 0.4f, 1});
    RGBA b = run({{"lumOff", 0.25f}, {"lumMod", 0.75f}}, {0.2f, 0.6f, 0.4f, 1});
    EXPECT_NE(a, b);
    // An HSL kind clamps what earlier kinds pushed out of range; hue clamps, never wraps.
    expect_near(run({{"redOff", 0.5f}, {"lumMod", 1.0f}, {"redMod", 0.5f}}, {0.8f, 0, 0, 1}), {0.5f, 0, 0, 1});
    // The start hue is 11/12, so adding 0.9 gives about 1.82. Clamped, that equals a hue set to 1;
    // wrapped, it would be about 0.82, a different colour.
    RGBA wrapped = run({{"hueOff", 0.9f}}, {1, 0, 0.5f, 1});
    RGBA at_one = run({{"hue", 1.0f}}, {1, 0, 0.5f, 1});
    expect_near(wrapped, at_one);
}

TEST(ColorHsl, ConversionsFromTheirEdgeCases)
{
    // Red is the maximum and blue exceeds green, so the raw hue is -0.5 / 6 = -1/12, and a full
    // turn is added to make 11/12.
    HSL x = rgb_to_hsl(1, 0, 0.5f);
    EXPECT_NEAR(x.h, 11.0f / 12.0f, 1e-6f);
    EXPECT_FLOAT_EQ(x.s, 1);
    EXPECT_FLOAT_EQ(x.l, 0.5f);
    // Grey has no hue; both hue and saturation are exactly 0 rather than the result of a division
    // by zero.
    HSL g = rgb_to_hsl(0.3f, 0.3f, 0.3f);
    EXPECT_EQ(g.h, 0);
    EXPECT_EQ(g.s, 0);
    EXPECT_FLOAT_EQ(g.l, 0.3f);
    // A saturation this close to zero is treated as none. The plain formula would put red at
    // 0.400002, outside the tolerance of 1e-6.
    expect_near(hsl_to_rgb(0, 0.000005f, 0.4f), {0.4f, 0.4f, 0.4f, 1});
    expect_near(hsl_to_rgb(2.0f / 3.0f, 1, 0.5f), {0, 0, 1, 1});
    // NaN clamps to 1, below range to 0 and above range to 1.
    RGBA nan{std::numeric_limits<float>::quiet_NaN(), -2, 0.5f, 3};
    clamp_rgba(nan);
    expect_near(nan, {1, 0, 0.5f, 1});
    // A COLORREF has red in its low byte: 0x0080FF is red 255, green 128, blue 0.
    expect_near(rgba_from_colorref(0x0080FF), {1, 128 / 255.0f, 0, 1});
}

// A scheme entry holds only a slot number, so its colour depends on the scheme given to Resolve.
// The placeholder slot takes its colour from the extra value argument instead.
TEST(ColorValues, SchemeEntriesAndPlaceholder)
{
    ManagerRef m = manager();
    SchemeRef scheme = m->CreateScheme();
    scheme->SetValue(4, m->CreateRGB({1, 0, 0, 1}));
    ValueRef accent = m->CreateSchemeEntry(4);
    EXPECT_EQ(accent->Resolve(scheme), (RGBA{1, 0, 0, 1}));
    // With no scheme to look in, an entry is opaque black.
    EXPECT_EQ(accent->Resolve(SchemeRef()), (RGBA{0, 0, 0, 1}));
    ValueRef ph = m->CreateSchemeEntry(k_placeholder);
    ValueRef green = m->CreateRGB({0, 1, 0, 1});
    // A placeholder with no value to stand for is opaque black too, whether the argument is left
    // out or null.
    EXPECT_EQ(ph->Resolve(scheme), (RGBA{0, 0, 0, 1}));
    EXPECT_EQ(ph->Resolve(scheme, ValueRef()), (RGBA{0, 0, 0, 1}));
    EXPECT_EQ(ph->Resolve(scheme, green), (RGBA{0, 1, 0, 1}));
    // The null scheme decides first: the placeholder's value is not used without a scheme.
    EXPECT_EQ(ph->Resolve(SchemeRef(), green), (RGBA{0, 0, 0, 1}));
    // A placeholder's own modifiers apply before the entry's.
    C_mod_list shade;
    shade.append(m->CreateMod("shade", 0.5f));
    C_mod_list comp;
    comp.append(m->CreateMod("comp", 0));
    ValueRef ph_comp = m->CreateSchemeEntry(k_placeholder, comp);
    // Half a shade of full green is half its light (0.7398 stored); its complement is magenta.
    expect_near(ph_comp->Resolve(scheme, m->CreateRGB({0, 1, 0, 1}, shade)), {0.7398f, 0, 0.7398f, 1}, 1e-4f);
}

TEST(ColorValues, VisitorsSeeKindIndexAndList)
{
    struct Seen : AValueVisitor {
        std::string what;
        // A count that no list here has, so a visit that failed to set it would show.
        std::size_t mods = 99;
        void VisitSchemeEntry(SchemeIndex i, C_mod_list l) override { what = "scheme " + std::to_string(i), mods = l.size(); }
        void VisitRGB(const RGBA* c, C_mod_list l) override { what = "rgb " + std::to_string(c->g), mods = l.size(); }
        void VisitSystemColor(std::int32_t i, C_mod_list l) override { what = "sys " + std::to_string(i), mods = l.size(); }
    };
    ManagerRef m = manager();
    C_mod_list l;
    l.append(m->CreateMod("tint", 0.1f));
    Seen s;
    m->CreateRGB({0, 0.5f, 0, 1}, l)->Accept(s);
    // std::to_string prints six decimals, hence the zeros.
    EXPECT_EQ(s.what, "rgb 0.500000");
    EXPECT_EQ(s.mods, 1u);
    // Made without a list; the visitor still gets one, and it is empty.
    m->CreateSchemeEntry(9)->Accept(s);
    EXPECT_EQ(s.what, "scheme 9");
    EXPECT_EQ(s.mods, 0u);
    m->CreateSystemColor(5, l)->Accept(s);
    EXPECT_EQ(s.what, "sys 5");
}

// Values given the same list share its storage until one of them changes its own.
TEST(ColorValues, ModListsCopyOnWrite)
{
    ManagerRef m = manager();
    C_mod_list shared;
    shared.append(m->CreateMod("alpha", 0.5f));
    ValueRef a = m->CreateRGB({1, 1, 1, 1}, shared);
    ValueRef b = m->CreateRGB({1, 1, 1, 1}, shared);
    // The local list and the two values each hold the storage.
    EXPECT_EQ(shared.use_count(), 3);
    // AddMod has to detach a first: a then has two modifiers, b still has one, and the old storage
    // drops to two holders.
    a->AddMod(m->CreateMod("shade", 0.5f));
    EXPECT_EQ(a->GetMods().size(), 2u);
    EXPECT_EQ(b->GetMods().size(), 1u);
    EXPECT_EQ(shared.use_count(), 2);
    // b now takes a's list, alpha 0.5 then shade 0.5: white at half its light with half opacity.
    b->SetMods(a->GetMods());
    expect_near(b->Resolve(SchemeRef()), {0.73981f, 0.73981f, 0.73981f, 0.5f}, 1e-4f);
}

// Values without modifiers are shared per index, so pointers are compared. Those with modifiers
// are made anew, because AddMod on a shared one would change it for every holder.
TEST(ColorManager, SharesPlainValues)
{
    ManagerRef m = manager();
    EXPECT_EQ(m->CreateSchemeEntry(4).get(), m->CreateSchemeEntry(4).get());
    C_mod_list l;
    l.append(m->CreateMod("lumMod", 0.5f));
    // Both temporaries live until the comparison ends, so the second cannot reuse the address of
    // the first.
    EXPECT_NE(m->CreateSchemeEntry(4, l).get(), m->CreateSchemeEntry(4, l).get());
    // An empty list counts as no list and gets the shared value.
    EXPECT_EQ(m->CreateSchemeEntry(4, C_mod_list()).get(), m->CreateSchemeEntry(4).get());
    // 25 is not registered: the shared black, but a system colour with modifiers.
    EXPECT_EQ(m->CreateSystemColor(25).get(), m->CreateSystemColor(26000).get());
    EXPECT_EQ(m->CreateSystemColor(25)->Resolve(SchemeRef()), (RGBA{0, 0, 0, 1}));
    ValueRef live = m->CreateSystemColor(25, l);
    // With modifiers, even an unregistered index keeps its own SystemColor object.
    EXPECT_NE(dynamic_cast<SystemColor*>(live.get()), nullptr);
    EXPECT_EQ(m->CreateSystemColor(5).get(), m->CreateSystemColor(5).get());
    // The expected colour is read from the system at run time, so the test does not depend on the
    // desktop theme.
    expect_near(m->CreateSystemColor(5)->Resolve(SchemeRef()), rgba_from_colorref(GetSysColor(5)));
    EXPECT_STREQ(m->CreateModW(u"lumMod", 1)->Name(), "lumMod");
    // An overlong name gives the null modifier, and so does one with a letter outside ASCII, which
    // is not cut down to "tint".
    EXPECT_STREQ(m->CreateModW(std::u16string(64, u'a'), 1)->Name(), "null");
    EXPECT_STREQ(m->CreateModW(u"tint\u00e9", 1)->Name(), "null");
}

TEST(ColorSchemes, MappingAndNestedEntries)
{
    ManagerRef m = manager();
    SchemeRef scheme = m->CreateScheme();
    scheme->SetValue(14, m->CreateRGB({1, 0, 0, 1}));
    SchemeRef map = m->CreateMapping(scheme);
    // Slot 0 now reads slot 14 of the scheme. Slot 14 has no mapping and passes through unchanged;
    // slot 1 passes through as well, but the scheme has no value there, so it is black.
    map->SetTarget(0, 14);
    EXPECT_EQ(map->GetColor(0), (RGBA{1, 0, 0, 1}));
    EXPECT_EQ(map->GetColor(14), (RGBA{1, 0, 0, 1}));
    EXPECT_EQ(map->GetColor(1), (RGBA{0, 0, 0, 1}));
    // The mapping hands out the scheme's own value object, not a copy.
    EXPECT_EQ(map->GetValue(0).get(), scheme->GetValue(14).get());

    SchemeRef s2 = m->CreateScheme();
    C_mod_list half;
    half.append(m->CreateMod("lumMod", 0.5f));
    // Slot 4 refers to slot 13, which is white with luminance 1; lumMod 0.5 on the entry makes it
    // mid grey.
    s2->SetValue(4, m->CreateSchemeEntry(13, half));
    s2->SetValue(13, m->CreateRGB({1, 1, 1, 1}));
    expect_near(s2->GetColor(4), {0.5f, 0.5f, 0.5f, 1});
}

// A lookup that comes back to a slot still being resolved must end there with black instead of
// recursing without end. Modifiers on the way out still apply.
TEST(ColorSchemes, CycleResolvesToOpaqueBlack)
{
    ManagerRef m = manager();
    SchemeRef s = m->CreateScheme();
    C_mod_list tint;
    tint.append(m->CreateMod("tint", 0.5f));
    s->SetValue(4, m->CreateSchemeEntry(5));
    s->SetValue(5, m->CreateSchemeEntry(4, tint));
    // The shortest cycle: a slot that refers to itself.
    s->SetValue(6, m->CreateSchemeEntry(6));
    EXPECT_EQ(s->GetColor(6), (RGBA{0, 0, 0, 1}));
    // 4 -> 5 -> 4 (black) then tint.
    expect_near(s->GetColor(4), {0.73981f, 0.73981f, 0.73981f, 1}, 1e-4f);
}

TEST(ColorTranslator, AttributesBecomeRgbWithAlphaOnlyWhenTranslucent)
{
    ManagerRef m = manager();
    dgxio::TranslatorRef t = dgxio::create_color_translator(m, SchemeRef());
    // Given a null scheme, the translator still offers one, and the same one on each call.
    ASSERT_TRUE(t->GetScheme());
    EXPECT_EQ(t->GetScheme().get(), t->GetScheme().get());
    dgxtest::FakeSet parent, set;
    set.parent = &parent;
    // Only the parent holds 385, so finding red shows that the lookup goes up from set. 448 is in
    // neither and comes out opaque black.
    parent.values[385] = 0x0000FF;
    EXPECT_EQ(t->Translate(385, &set)->Resolve(SchemeRef()), (RGBA{1, 0, 0, 1}));
    EXPECT_EQ(t->Translate(448, &set)->Resolve(SchemeRef()), (RGBA{0, 0, 0, 1}));
    struct Case {
        bool present;
        LONG_PTR opacity;
        std::size_t mods;
    };
    // Opacity is 16.16 fixed point: 0x8000 is 0.5 and gets an alpha modifier. 0xFFC0 is about
    // 0.999 and counts as opaque, as do a missing value and 0x20000 (2.0). A negative value counts
    // as translucent.
    for (Case c : {Case{true, 0x8000, 1}, Case{true, 0xFFC0, 0}, Case{false, 0, 0}, Case{true, 0x20000, 0},
                   Case{true, -5, 1}}) {
        if (c.present)
            set.values[386] = c.opacity;
        else
            set.values.erase(386);
        // The two-attribute form takes the colour from the first attribute and the opacity from
        // the second.
        ValueRef v = t->Translate(385, 386, &set);
        EXPECT_EQ(v->GetMods().size(), c.mods) << c.opacity;
        EXPECT_NE(dynamic_cast<RGBConstant*>(v.get()), nullptr);
    }
    // Set again because the loop's last case left -5 behind.
    set.values[386] = 0x8000;
    EXPECT_FLOAT_EQ(t->Translate(385, 386, &set)->Resolve(SchemeRef()).a, 0.5f);
}

} // namespace
