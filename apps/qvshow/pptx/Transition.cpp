/*
 * Converts between the effect, timing and speed in CPAnimationSettings and a slide transition
 * element. Reading goes through ApplyTransition, which takes timing and speed itself and asks
 * EffectFromTransition for the code; writing goes through BuildTransition, which looks the code up
 * in kForms. A row's position in kForms is its code, so the rows and the numbers
 * EffectFromTransition returns must change together. Attributes that equal the default are left
 * out on writing and filled back in on reading.
 */
#include "apps/qvshow/pptx/Transition.h"

#include "apps/qvshow/doc/Slide.h"

#include "oxcomplex/pml_ct.h"

#include <array>
#include <string_view>

namespace pml = msox::ooxml::pml::_2006::main;

namespace msoxie {

namespace {

// One value covers all directions of an effect; the rows of kForms tell them apart.
enum class Effect { Cut, Blinds, Zoom, Cover, Dissolve, Newsflash, Circle, Diamond, Plus, Split, Strips, Wipe, Random };

// How each code is written: the element and its attributes as enumeration positions (0 = not
// written); cover carries its direction as text.
struct Form {
    Effect effect;
    // 0 also marks the default direction: code 27, a wipe from the left, goes out as a bare
    // element and comes back through the reader's fallback of 1.
    std::uint32_t dir = 0;
    std::uint32_t orient = 0;
    std::u16string_view coverDir = {};
};

// Orientation 1 horz 2 vert; in/out 1 out 2 in; corners 1 lu 2 ru 3 ld 4 rd; sides 1 l 2 u 3 r 4 d.
constexpr std::array<Form, 31> kForms = {{
    {Effect::Cut},
    {Effect::Blinds},
    {Effect::Blinds, 2},
    {Effect::Zoom, 2},
    {Effect::Zoom},
    {Effect::Cover, 0, 0, u"u"},
    {Effect::Cover},
    {Effect::Cover, 0, 0, u"r"},
    {Effect::Cover, 0, 0, u"d"},
    {Effect::Cover, 0, 0, u"lu"},
    {Effect::Cover, 0, 0, u"ru"},
    {Effect::Cover, 0, 0, u"rd"},
    {Effect::Cover, 0, 0, u"ld"},
    {Effect::Dissolve},
    {Effect::Newsflash},
    {Effect::Circle},
    {Effect::Diamond},
    {Effect::Plus},
    {Effect::Split, 2},
    {Effect::Split},
    {Effect::Split, 2, 2},
    {Effect::Split, 0, 2},
    {Effect::Strips, 3},
    {Effect::Strips},
    {Effect::Strips, 4},
    {Effect::Strips, 2},
    {Effect::Wipe, 4},
    {Effect::Wipe},
    {Effect::Wipe, 3},
    {Effect::Wipe, 2},
    {Effect::Random},
}};

// The fallback has to match the default that the writer leaves out, or a bare element would come
// back as another code.
template <class T>
std::uint32_t Or(const T& v, std::uint32_t fallback)
{
    return v.has() ? v.value : fallback;
}

} // namespace

// The first child found decides.
std::optional<int> EffectFromTransition(const xmlbind::impl::A_CT_base* base)
{
    const auto* t = base ? base->as<pml::C_CT_SlideTransition>() : nullptr;
    if (!t)
        return std::nullopt;
    if (t->get_cut())
        return 0;
    // A checker element shares codes 1 and 2 with blinds, so BuildTransition writes it back as
    // blinds.
    const auto* orientation = t->get_blinds() ? t->get_blinds() : t->get_checker();
    if (orientation)
        switch (Or(orientation->get_dir(), 1)) {
        case 1: return 1;
        case 2: return 2;
        default: return std::nullopt;
        }
    if (const auto* z = t->get_zoom())
        return Or(z->get_dir(), 1) == 2 ? 3 : 4;
    if (const auto* c = t->get_cover()) {
        const xmlbind::opt_string d = c->get_dir();
        // The order is that of codes 5 to 12: "rd" at position 6 gives 5 + 6 = 11, the kForms row
        // with that text.
        static constexpr std::u16string_view kDirs[] = {u"u", u"l", u"r", u"d", u"lu", u"ru", u"rd", u"ld"};
        const std::u16string_view dir = d.has() ? std::u16string_view(d.value) : u"l";
        for (int i = 0; i < 8; ++i)
            if (dir == kDirs[i])
                return 5 + i;
        return std::nullopt;
    }
    if (t->get_dissolve())
        return 13;
    if (t->get_newsflash())
        return 14;
    if (t->get_circle())
        return 15;
    if (t->get_diamond())
        return 16;
    if (t->get_plus())
        return 17;
    if (const auto* s = t->get_split()) {
        // Orientation picks the pair of codes and direction the one within it: vertical and in
        // gives 20, the row {Split, 2, 2}.
        const bool vert = Or(s->get_orient(), 1) == 2;
        const bool in = Or(s->get_dir(), 1) == 2;
        return vert ? (in ? 20 : 21) : (in ? 18 : 19);
    }
    if (const auto* s = t->get_strips()) {
        // Indexed by position less one: ld is 3, so kCodes[2] gives 22, whose row writes 3 again.
        // The range check below keeps other positions out of the array.
        static constexpr int kCodes[] = {23, 25, 22, 24}; // lu ru ld rd
        const std::uint32_t d = Or(s->get_dir(), 1);
        return d >= 1 && d <= 4 ? std::optional<int>(kCodes[d - 1]) : std::nullopt;
    }
    if (const auto* w = t->get_wipe()) {
        static constexpr int kCodes[] = {27, 29, 28, 26}; // l u r d
        const std::uint32_t d = Or(w->get_dir(), 1);
        return d >= 1 && d <= 4 ? std::optional<int>(kCodes[d - 1]) : std::nullopt;
    }
    if (t->get_random())
        return 30;
    return std::nullopt;
}

void ApplyTransition(const xmlbind::impl::A_CT_base* base, bool show, CPAnimationSettings& s)
{
    // Bit 0x0004 marks a hidden slide. It is set before the null check so that it also follows
    // `show` when there is no transition element.
    s.flags = WORD(show ? (s.flags & ~0x0004) : (s.flags | 0x0004));
    const auto* t = base ? base->as<pml::C_CT_SlideTransition>() : nullptr;
    if (!t)
        return;
    const xmlbind::opt_bool click = t->get_advClick();
    // An absent advClick means true, which is why BuildTransition writes the attribute only when
    // it is false.
    const bool onClick = click.absent || click.value;
    s.flags = WORD(onClick ? (s.flags | 0x0001) : (s.flags & ~0x0001));
    if (const xmlbind::opt_u32 tm = t->get_advTm(); tm.has()) {
        // Milliseconds become whole seconds with the fraction dropped: 2500 is kept as 2 and would
        // be written as 2000.
        s.advanceTime = int(tm.value / 1000u);
        s.flags |= 0x0400;
    }
    // slow 1, med 2, fast 3 in schema order; absent is the schema's fast.
    const std::uint32_t spd = Or(t->get_spd(), 3);
    // The stored speed is the position less one: slow 0, med 1, fast 2. Any other position leaves
    // the speed as it was.
    if (spd >= 1 && spd <= 3)
        s.speed = int(spd) - 1;
    if (std::optional<int> code = EffectFromTransition(t))
        s.effect = *code;
}

// Returns null when there is no scope or the element can't be created. The hidden bit 0x0004 is
// not written here.
xmlbind::impl::A_CT_base* BuildTransition(xmlbind::impl::CTSCOPE* scope, const CPAnimationSettings& s)
{
    auto* t = scope ? pml::C_CT_SlideTransition::create(scope) : nullptr;
    if (!t)
        return nullptr;
    if (!(s.flags & 0x0001))
        t->set_advClick(xmlbind::opt_bool(false));
    // A negative time goes out as 0, because the unsigned conversion would turn it into a huge
    // one.
    if (s.flags & 0x0400)
        t->set_advTm(xmlbind::opt_u32(std::uint32_t(s.advanceTime < 0 ? 0 : s.advanceTime) * 1000u));
    // Fast (2) is left out since an absent speed reads as fast; a speed outside 0 to 2 therefore
    // also comes back as 2.
    if (s.speed == 0 || s.speed == 1)
        t->set_spd(xmlbind::opt_u32(std::uint32_t(s.speed + 1)));
    // Keeps the table lookup in range; the element returned here still carries its timing and
    // speed.
    if (s.effect < 0 || s.effect >= int(kForms.size()))
        return t;
    const Form& f = kForms[size_t(s.effect)];
    auto dir = [&](auto* e) {
        if (e && f.dir)
            e->set_dir(xmlbind::opt_u32(f.dir));
    };
    switch (f.effect) {
    case Effect::Cut: t->new_cut(); break;
    case Effect::Blinds: dir(t->new_blinds()); break;
    case Effect::Zoom: dir(t->new_zoom()); break;
    case Effect::Cover:
        if (auto* c = t->new_cover(); c && !f.coverDir.empty())
            c->set_dir(xmlbind::opt_string(std::u16string(f.coverDir)));
        break;
    case Effect::Dissolve: t->new_dissolve(); break;
    case Effect::Newsflash: t->new_newsflash(); break;
    case Effect::Circle: t->new_circle(); break;
    case Effect::Diamond: t->new_diamond(); break;
    case Effect::Plus: t->new_plus(); break;
    case Effect::Split:
        if (auto* sp = t->new_split()) {
            if (f.orient)
                sp->set_orient(xmlbind::opt_u32(f.orient));
            if (f.dir)
                sp->set_dir(xmlbind::opt_u32(f.dir));
        }
        break;
    case Effect::Strips: dir(t->new_strips()); break;
    case Effect::Wipe: dir(t->new_wipe()); break;
    case Effect::Random: t->new_random(); break;
    }
    return t;
}

} // namespace msoxie
