#include "apps/qvshow/pptx/ShapeProperties.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/pptx/PartColours.h"
#include "apps/qvshow/pptx/SlideSize.h"
#include "shared/dgxio/props/PropsBase.h"
#include "shared/dgxio/tables/Tables.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/DataObject.h"

#include "oxcomplex/dml_ct.h"
#include "oxcomplex/pml_ct.h"

#include <algorithm>
#include <iterator>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace dml = msox::ooxml::dml::_2006::main;
namespace pml = msox::ooxml::pml::_2006::main;

namespace msoxie {

namespace {

constexpr LONG kLineStartArrowhead = 464, kLineEndArrowhead = 465;
constexpr LONG kShadowColour = 513, kShadowOpacity = 516, kShadowOffsetX = 517, kShadowOffsetY = 518, kShadowOn = 574;
constexpr double kPi = 3.14159265358979323846;
// The drawing's shaded fill: type 7 runs from the fill colour to the back colour; with focus 100
// its angle (16.16 degrees) is the file's linear angle less 90 degrees.
constexpr LONG kFillType = 384, kFillBackColour = 387, kFillAngle = 395, kFillFocus = 396, kShadeFill = 7;
// A path gradient: from the focus box (its sides as fractions of the shape, 16.16) outwards.
constexpr LONG kShadeCentre = 5, kFillToLeft = 397, kFillToTop = 398, kFillToRight = 399, kFillToBottom = 400;
constexpr LONG kFillOpacity = 386, kFillBackOpacity = 388, kLineOpacity = 449, kLineDash = 462;
// A picture fill's picture: its id in the document's picture pool; a pattern fill's pattern index.
constexpr LONG kFillBlip = 390, kPatternFill = 1;
constexpr int kMaxStops = (DRAWATTR_GRADIENT_STOP_LAST - DRAWATTR_GRADIENT_STOP_FIRST + 1) / 3;

LONG_PTR FloatValue(float f) { return LONG_PTR(std::bit_cast<std::uint32_t>(f)); }

// The drawing's 0x00BBGGRR against a file's RRGGBB.
std::uint32_t Rgb(LONG_PTR ref)
{
    const auto v = std::uint32_t(ref);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// The drawing's scheme references (0x08000000 | slot) against DrawingML's scheme colours: slots
// 0-7 as bg1 tx1 bg2 tx2 accent1-4 (ST_SchemeColorVal positions 1-8, and dk1/lt1/dk2/lt2 alike).
constexpr std::uint32_t kSchemeRef = 0x08000000u;

// A colour read from a file, as the drawing keeps it: a scheme reference (0x08000000 | slot) or
// RGB, with its opacity (16.16) when below full.
struct ReadColour {
    LONG_PTR value = 0;
    std::optional<LONG_PTR> alpha;
};

std::optional<ReadColour> ColourOf(const xmlbind::impl::A_CT_base* parent, const PartColours* colours,
                                   const ResolvedColour* placeholder = nullptr)
{
    const std::optional<DrawingColour> c = ReadDrawingColour(parent, colours, placeholder);
    if (!c)
        return std::nullopt;
    ReadColour out;
    out.value = c->scheme ? LONG_PTR(kSchemeRef | c->slot) : LONG_PTR(c->rgb);
    if (c->alpha < 0.9995)
        out.alpha = LONG_PTR(std::lround(std::clamp(c->alpha, 0.0, 1.0) * 65536.0));
    return out;
}

// A colour as written: a slot of the scheme (0-7), or RGB as the drawing keeps it (0x00BBGGRR).
struct OutColour {
    bool scheme = false;
    std::uint32_t value = 0;
};

template <class T>
void PutColour(T* fill, const OutColour& c, std::optional<double> alpha = std::nullopt)
{
    auto withAlpha = [&](auto* e) {
        if (alpha)
            e->append_alpha()->set_val(xmlbind::opt_percent(xmlbind::percent_value{*alpha, false}));
    };
    if (c.scheme) {
        auto* e = fill->new_schemeClr();
        e->set_val(xmlbind::opt_u32(c.value + 1));
        withAlpha(e);
    } else {
        auto* e = fill->new_srgbClr();
        e->set_val(xmlbind::opt_u32(Rgb(LONG_PTR(c.value))));
        withAlpha(e);
    }
}

std::optional<LONG_PTR> Attribute(const CPSlideObject& object, LONG id)
{
    IAttributeSet* set = object.GetAttributeSet();
    if (!set)
        return std::nullopt;
    LONG_PTR v = 0;
    const bool found = set->GetAttribute(id, 1, &v) == S_OK;
    set->Release();
    return found ? std::optional<LONG_PTR>(v) : std::nullopt;
}

std::uint32_t SchemeColour(const CPColorScheme* scheme, std::uint32_t slot)
{
    return scheme ? scheme->GetColor(int(slot)) & 0xFFFFFF : 0;
}

std::uint32_t AsRgb(const OutColour& c, const CPColorScheme* scheme)
{
    return c.scheme ? SchemeColour(scheme, c.value) : c.value;
}

OutColour Resolve(const CPSlideObject* object, std::uint32_t v, const CPColorScheme* scheme, int depth);

// A colour of the same shape, changed: the red byte names the base colour, the green byte's low
// four bits the change and its high bits grey, invert-half and invert, the blue byte the change's
// parameter.
std::uint32_t ShapeRelative(const CPSlideObject* object, std::uint32_t v, const CPColorScheme* scheme, int depth)
{
    auto attribute = [&](LONG id) { return object ? Attribute(*object, id) : std::nullopt; };
    auto base = [&](LONG id, std::uint32_t fallback) {
        const std::optional<LONG_PTR> a = attribute(id);
        // A base that leads back round to itself ends in its default.
        if (!a || depth >= 8)
            return fallback;
        return AsRgb(Resolve(object, std::uint32_t(*a), scheme, depth + 1), scheme);
    };
    std::uint32_t colour = 0xFFFFFF;
    switch (v & 0xFF) {
    case 0xF0: case 0xF4: case 0xF7: case 0xFF: colour = base(DRAWATTR_FILL_COLOR, 0xFFFFFF); break;
    case 0xF1:
        colour = attribute(DRAWATTR_LINE_ON).value_or(0) != 0 ? base(DRAWATTR_LINE_COLOR, 0)
                                                                      : base(DRAWATTR_FILL_COLOR, 0xFFFFFF);
        break;
    case 0xF2: colour = base(DRAWATTR_LINE_COLOR, 0); break;
    case 0xF3: colour = base(513, 0x808080); break;
    case 0xF5: colour = base(387, 0xFFFFFF); break;
    case 0xF6: colour = base(450, 0xFFFFFF); break;
    default: break;
    }
    const std::uint32_t flags = (v >> 8) & 0xFF, p = (v >> 16) & 0xFF;
    std::uint32_t c[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
    if (flags & 0x80) {
        const double grey = 0.212671 * c[0] + 0.71516 * c[1] + 0.072169 * c[2];
        c[0] = c[1] = c[2] = std::uint32_t(std::min(grey, 255.0));
    }
    for (std::uint32_t& x : c) {
        switch (flags & 0x0F) {
        case 1: x = x * p / 256; break;
        case 2: x = (x * p + 255 * (255 - p)) >> 8; break;
        case 3: x = std::min<std::uint32_t>(x + p, 255); break;
        case 4: x = x > p ? x - p : 0; break;
        case 5: x = p > x ? p - x : 0; break;
        case 6: x = x >= p ? 255 : 0; break;
        default: break;
        }
        if (flags & 0x40)
            x ^= 0x80;
        if (flags & 0x20)
            x = 255 - x;
    }
    return c[0] | (c[1] << 8) | (c[2] << 16);
}

// A drawing colour value as written: plain colours (0xFE flag or none), references to the slide's
// scheme (an index with 0x08, or an entry number as the flag byte) and colours of the same shape.
OutColour Resolve(const CPSlideObject* object, std::uint32_t v, const CPColorScheme* scheme, int depth)
{
    if (v >= 0xFE000000u)
        return {false, v & 0xFFFFFF};
    const std::uint32_t f = v >> 24;
    if (!(f & (0x01 | 0x02 | 0x08 | 0x10))) {
        if ((f & 0x04) && (v & 0xFFFFFF) <= 7)
            return {true, f};
        return {false, v & 0xFFFFFF};
    }
    if ((f & 0x08) || !(f & 0x10)) {
        const std::uint32_t key = (f & 0x08) ? (v & 0xFFFF) : f;
        if (key < 8)
            return {true, key};
        return {false, v & 0xFFFFFF};
    }
    return {false, ShapeRelative(object, v, scheme, depth)};
}

// An opacity other than full, as a fraction; none when unset or full (16.16, above 1 counts as 1).
std::optional<double> Opacity(const CPSlideObject& object, LONG id)
{
    const std::optional<LONG_PTR> a = Attribute(object, id);
    if (!a)
        return std::nullopt;
    const double o = std::clamp(double(std::int32_t(std::uint32_t(*a))) / 65536.0, 0.0, 1.0);
    return std::abs(o - 1.0) > 0.001 ? std::optional<double>(o) : std::nullopt;
}

// A gradient as the drawing's shaded fills: linear from the first stop's colour to the last's at
// the file's angle less 90 degrees (three stops whose ends agree keep the middle one as the
// focus); a path gradient from its first stop, on the focus box, out to its last at the shape's
// edge. A linear gradient's stops between, and ends short of its ends, go with it as its own
// stops (up to eight: more keep the first seven and the last), and a path gradient's where two
// share a place. Nothing for fewer than two stops.
// A shape's own gradient without stops of its own names only its direction (its lin or path):
// `shape`, when given, supplies that over the stops' gradient.
std::vector<std::pair<LONG, LONG_PTR>> Shade(const dml::C_CT_GradientFillProperties* grad, const PartColours* colours,
                                            const ResolvedColour* placeholder,
                                            const dml::C_CT_GradientFillProperties* shape = nullptr)
{
    const dml::C_CT_GradientFillProperties* direction = shape && (shape->get_lin() || shape->get_path()) ? shape : grad;
    const auto* stops = grad ? grad->get_gsLst() : nullptr;
    if (!stops || stops->gs_count() < 2)
        return {};
    struct Stop {
        double pos;
        ReadColour colour;
    };
    std::vector<Stop> list;
    for (std::uint32_t i = 0; i < stops->gs_count(); ++i)
        if (const auto* gs = stops->gs_at(i))
            if (const std::optional<ReadColour> c = ColourOf(gs, colours, placeholder))
                list.push_back({gs->get_pos().has() ? gs->get_pos().value.fraction : 0.0, *c});
    if (list.size() < 2)
        return {};
    std::stable_sort(list.begin(), list.end(), [](const Stop& x, const Stop& y) { return x.pos < y.pos; });
    const Stop& first = list.front();
    const Stop& last = list.back();
    std::vector<std::pair<LONG, LONG_PTR>> out;
    LONG_PTR focus = 100;
    LONG_PTR back = last.colour.value;
    std::optional<LONG_PTR> backAlpha = last.colour.alpha;
    if (list.size() == 3 && first.colour.value == last.colour.value && list[1].pos > 0 && list[1].pos < 1) {
        focus = LONG_PTR(std::lround(list[1].pos * 100));
        back = list[1].colour.value;
        backAlpha = list[1].colour.alpha;
    }
    if (const auto* path = direction->get_path()) {
        // The focus box as its distances from the shape's sides (fractions of the shape).
        double l = 0.5, t = 0.5, r = 0.5, b = 0.5;
        if (const auto* rect = path->get_fillToRect()) {
            l = rect->get_l().has() ? rect->get_l().value.fraction : 0.0;
            t = rect->get_t().has() ? rect->get_t().value.fraction : 0.0;
            r = rect->get_r().has() ? rect->get_r().value.fraction : 0.0;
            b = rect->get_b().has() ? rect->get_b().value.fraction : 0.0;
        }
        auto fixed = [](double v) { return LONG_PTR(std::lround(std::clamp(v, 0.0, 1.0) * 65536.0)); };
        out = {{kFillType, kShadeCentre},
               {kFillToLeft, fixed(l)},
               {kFillToTop, fixed(t)},
               {kFillToRight, fixed(1 - r)},
               {kFillToBottom, fixed(1 - b)}};
    } else {
        const auto* lin = direction->get_lin();
        const double ang = lin && lin->get_ang().has() ? lin->get_ang().value / 60000.0 : 0.0;
        out = {{kFillType, kShadeFill},
               {kFillAngle, LONG_PTR(std::uint32_t(std::int32_t(std::lround((ang - 90.0) * 65536.0))))}};
    }
    out.push_back({DRAWATTR_FILL_COLOR, first.colour.value});
    out.push_back({kFillBackColour, back});
    out.push_back({kFillFocus, focus});
    out.push_back({DRAWATTR_FILLED, 1});
    // Both ends' opacities, opaque ones too: an end left unsaid would keep a placeholder's.
    out.push_back({kFillOpacity, first.colour.alpha.value_or(0x10000)});
    out.push_back({kFillBackOpacity, backAlpha.value_or(0x10000)});
    // A gradient without stops of its own says so: it must not take those of a placeholder's.
    // Path gradients keep their two colours: the drawing shades them on boxes, not on the
    // file's circles and shapes, which more stops only show the more; but two stops at one place
    // are a hard step, not a blend, and only the stops themselves keep it.
    const bool focused = focus != 100;
    const bool stepped =
        std::adjacent_find(list.begin(), list.end(), [](const Stop& x, const Stop& y) { return x.pos == y.pos; }) != list.end();
    const bool ownStops = direction->get_path() ? stepped : (list.size() > 2 && !focused) || first.pos > 0 || last.pos < 1;
    if (!ownStops) {
        out.push_back({DRAWATTR_GRADIENT_STOP_COUNT, 0});
    } else {
        if (list.size() > size_t(kMaxStops))
            list.erase(list.begin() + (kMaxStops - 1), list.end() - 1);
        out.push_back({DRAWATTR_GRADIENT_STOP_COUNT, LONG_PTR(list.size())});
        for (size_t i = 0; i < list.size(); ++i) {
            const LONG at = DRAWATTR_GRADIENT_STOP_FIRST + 3 * LONG(i);
            out.push_back({at, list[i].colour.value});
            out.push_back({at + 1, list[i].colour.alpha.value_or(0x10000)});
            out.push_back({at + 2, LONG_PTR(std::lround(std::clamp(list[i].pos, 0.0, 1.0) * 65536.0))});
        }
    }
    return out;
}

// A shaded fill (types 4 to 8) written as the drawing draws it: its own stops where it keeps them,
// else the fill and back colours placed by the focus (0 runs from the back colour, a focus between
// puts the back colour there with the fill colour at both ends, negative ones the other way round),
// each with its opacity; a linear one at the drawing's angle plus 90 degrees, a path one out from
// its focus box. The drawing shades every path on boxes, so a path is written as a rect.
template <class Gradient>
void PutShade(Gradient* grad, LONG_PTR type, const std::function<std::optional<LONG_PTR>(LONG)>& get,
              const std::function<OutColour(std::uint32_t)>& resolve)
{
    auto fixed = [](LONG_PTR v) { return double(std::int32_t(std::uint32_t(v))) / 65536.0; };
    auto opacity = [&](LONG id) {
        const std::optional<LONG_PTR> v = get(id);
        return v ? std::clamp(fixed(*v), 0.0, 1.0) : 1.0;
    };
    struct Stop {
        double pos;
        OutColour colour;
        double alpha;
    };
    std::vector<Stop> stops;
    const std::optional<LONG_PTR> count = get(DRAWATTR_GRADIENT_STOP_COUNT);
    if (count && *count >= 2 && *count <= kMaxStops)
        for (LONG i = 0; i < LONG(*count); ++i) {
            const LONG at = DRAWATTR_GRADIENT_STOP_FIRST + 3 * i;
            const std::optional<LONG_PTR> colour = get(at), place = get(at + 2);
            if (!colour || !place) {
                stops.clear();
                break;
            }
            const double t = std::clamp(fixed(*place), 0.0, 1.0);
            stops.push_back(
                {stops.empty() ? t : std::max(t, stops.back().pos), resolve(std::uint32_t(*colour)), opacity(at + 1)});
        }
    if (stops.empty()) {
        const Stop a{0, resolve(std::uint32_t(get(DRAWATTR_FILL_COLOR).value_or(0xFFFFFF))), opacity(kFillOpacity)};
        const Stop b{0, resolve(std::uint32_t(get(kFillBackColour).value_or(0xFFFFFF))), opacity(kFillBackOpacity)};
        const std::int32_t percent = std::int32_t(std::uint32_t(get(kFillFocus).value_or(0)));
        const double focus = double(std::clamp(percent, -100, 100)) / 100.0;
        auto at = [](Stop s, double pos) {
            s.pos = pos;
            return s;
        };
        if (focus >= 1)
            stops = {at(a, 0), at(b, 1)};
        else if (focus == 0 || focus <= -1)
            stops = {at(b, 0), at(a, 1)};
        else if (focus > 0)
            stops = {at(a, 0), at(b, focus), at(a, 1)};
        else
            stops = {at(b, 0), at(a, -focus), at(b, 1)};
    }
    auto* list = grad->new_gsLst();
    for (const Stop& s : stops) {
        auto* gs = list->append_gs();
        gs->set_pos(xmlbind::opt_percent(xmlbind::percent_value{s.pos, false}));
        PutColour(gs, s.colour, s.alpha < 0.9995 ? std::optional<double>(s.alpha) : std::nullopt);
    }
    if (type == kShadeCentre || type == 6) {
        auto side = [&](LONG id) {
            const std::optional<LONG_PTR> v = get(id);
            return v ? std::clamp(fixed(*v), 0.0, 1.0) : 0.0;
        };
        double l = side(kFillToLeft), t = side(kFillToTop), r = side(kFillToRight), b = side(kFillToBottom);
        if (type == 6 && l == 0 && t == 0 && r == 0 && b == 0)
            l = t = r = b = 0.5;
        auto* path = grad->new_path();
        path->set_path(xmlbind::opt_u32(3)); // rect
        // The focus box as its distances from the shape's sides.
        auto* rect = path->new_fillToRect();
        auto put = [](auto&& set, double v) {
            if (v != 0)
                set(xmlbind::opt_percent(xmlbind::percent_value{v, false}));
        };
        put([&](const xmlbind::opt_percent& v) { rect->set_l(v); }, l);
        put([&](const xmlbind::opt_percent& v) { rect->set_t(v); }, t);
        put([&](const xmlbind::opt_percent& v) { rect->set_r(v); }, 1 - r);
        put([&](const xmlbind::opt_percent& v) { rect->set_b(v); }, 1 - b);
    } else {
        const std::optional<LONG_PTR> raw = get(kFillAngle);
        double ang = std::fmod((raw ? fixed(*raw) : 0.0) + 90.0, 360.0);
        if (ang < 0)
            ang += 360.0;
        auto* lin = grad->new_lin();
        lin->set_ang(xmlbind::opt_i32(std::int32_t(std::lround(ang * 60000.0)) % 21600000));
        lin->set_scaled(xmlbind::opt_bool(type != 4));
    }
}

} // namespace

namespace {

// A fill element of a shape, a theme's fill style list or a background.
struct FillChoice {
    const dml::C_CT_NoFillProperties* none = nullptr;
    const dml::C_CT_SolidColorFillProperties* solid = nullptr;
    const dml::C_CT_GradientFillProperties* gradient = nullptr;
    const dml::C_CT_PatternFillProperties* pattern = nullptr;
    bool other = false; // a picture or group fill: the importer's, or the group's
    bool given() const { return none || solid || gradient || pattern || other; }
};

template <class List>
FillChoice FillAt(const List* list, std::uint32_t i)
{
    FillChoice f;
    if (!list || i >= list->count())
        return f;
    switch (list->kind(i)) {
    case 0: f.none = list->noFill_at(i); break;
    case 1: f.solid = list->solidFill_at(i); break;
    case 2: f.gradient = list->gradFill_at(i); break;
    case 4: f.pattern = list->pattFill_at(i); break;
    default: f.other = true; break;
    }
    return f;
}

template <class Owner>
FillChoice FillOf(const Owner* owner)
{
    FillChoice f;
    if (!owner)
        return f;
    f.none = owner->get_noFill();
    f.solid = owner->get_solidFill();
    f.gradient = owner->get_gradFill();
    f.pattern = owner->get_pattFill();
    f.other = owner->get_blipFill() || owner->get_grpFill();
    return f;
}

// Sets a fill; false when the choice gives none the drawing keeps (nothing is set then).
template <class Put>
bool ApplyFill(const FillChoice& fill, const PartColours* colours, const ResolvedColour* placeholder, Put&& put,
               const dml::C_CT_GradientFillProperties* shapeGradient = nullptr)
{
    if (fill.none) {
        put(DRAWATTR_FILLED, 0);
        return true;
    }
    if (fill.gradient) {
        const auto shade = Shade(fill.gradient, colours, placeholder, shapeGradient);
        for (const auto& [id, value] : shade)
            put(id, value);
        return !shade.empty();
    }
    if (fill.pattern) {
        // The drawing's pattern fill: the preset's pattern (the picture pool's pattern of that
        // index) with its set bits in the foreground colour, the others in the background colour.
        const std::optional<ReadColour> fg = ColourOf(fill.pattern->get_fgClr(), colours, placeholder);
        const std::optional<ReadColour> bg = ColourOf(fill.pattern->get_bgClr(), colours, placeholder);
        const xmlbind::opt_u32 preset = fill.pattern->get_prst();
        put(kFillType, kPatternFill);
        put(kFillBlip, preset.has() ? dgxio::dml_pattern_codes.forward(std::int32_t(preset.value)).value_or(0) : 0);
        if (fg) {
            put(DRAWATTR_FILL_COLOR, fg->value);
            put(kFillOpacity, fg->alpha.value_or(0x10000));
        }
        if (bg) {
            put(kFillBackColour, bg->value);
            put(kFillBackOpacity, bg->alpha.value_or(0x10000));
        }
        put(DRAWATTR_FILLED, 1);
        return true;
    }
    std::optional<ReadColour> c;
    if (fill.solid)
        c = ColourOf(fill.solid, colours, placeholder);
    if (!c)
        return false;
    put(kFillType, 0);
    put(DRAWATTR_FILL_COLOR, c->value);
    put(DRAWATTR_FILLED, 1);
    put(kFillOpacity, c->alpha.value_or(0x10000));
    return true;
}

void ApplyLine(const dml::C_CT_LineProperties* ln, CPSlideObject& object, const PartColours* colours,
               const ResolvedColour* placeholder)
{
    if (!ln)
        return;
    std::optional<ReadColour> c;
    if (ln->get_noFill()) {
        object.SetAttribute(DRAWATTR_LINE_ON, 0);
    } else if (ln->get_solidFill()) {
        c = ColourOf(ln->get_solidFill(), colours, placeholder);
    } else if (const auto* grad = ln->get_gradFill(); grad && grad->get_gsLst() && grad->get_gsLst()->gs_count()) {
        c = ColourOf(grad->get_gsLst()->gs_at(0), colours, placeholder);
    } else if (const auto* patt = ln->get_pattFill()) {
        c = ColourOf(patt->get_fgClr(), colours, placeholder);
    }
    if (c) {
        object.SetAttribute(DRAWATTR_LINE_COLOR, c->value);
        object.SetAttribute(DRAWATTR_LINE_ON, 1);
        object.SetAttribute(kLineOpacity, c->alpha.value_or(0x10000));
    }
    if (ln->get_w().has() && ln->get_w().value >= 0) {
        const float points = float(ln->get_w().value) / float(kEmuPerPoint);
        object.SetAttribute(DRAWATTR_LINE_WIDTH, LONG_PTR(std::bit_cast<std::uint32_t>(points)));
    }
    if (const auto* dash = ln->get_prstDash(); dash && dash->get_val().has())
        if (const std::optional<std::int32_t> d = dgxio::dml_dash_codes.forward(std::int32_t(dash->get_val().value)))
            object.SetAttribute(kLineDash, *d);
    // Arrowheads: the line end types (none, triangle, stealth, diamond, oval, arrow; positions
    // 1 to 6) are the drawing's arrowheads 0 to 5, the head at the line's start.
    const std::pair<const dml::C_CT_LineEndProperties*, LONG> ends[] = {{ln->get_headEnd(), kLineStartArrowhead},
                                                                      {ln->get_tailEnd(), kLineEndArrowhead}};
    for (const auto& [end, id] : ends)
        if (end && end->get_type().has() && end->get_type().value >= 1 && end->get_type().value <= 6)
            object.SetAttribute(id, LONG_PTR(end->get_type().value - 1));
}

// An outer shadow: its colour and its distance along its direction (clockwise from the x axis)
// as the drawing's offsets in points.
void ApplyShadow(const dml::C_CT_EffectList* effects, CPSlideObject& object, const PartColours* colours,
                 const ResolvedColour* placeholder)
{
    const auto* shadow = effects ? effects->get_outerShdw() : nullptr;
    if (!shadow)
        return;
    object.SetAttribute(kShadowOn, 1);
    if (const std::optional<ReadColour> c = ColourOf(shadow, colours, placeholder)) {
        object.SetAttribute(kShadowColour, c->value);
        object.SetAttribute(kShadowOpacity, c->alpha.value_or(0x10000));
    }
    const double dist = shadow->get_dist().has() ? double(shadow->get_dist().value) / double(kEmuPerPoint) : 0.0;
    const double dir = shadow->get_dir().has() ? double(shadow->get_dir().value) / 60000.0 * kPi / 180.0 : 0.0;
    if (std::isfinite(dist) && dist >= 0 && dist <= 1584) {
        object.SetAttribute(kShadowOffsetX, FloatValue(float(dist * std::cos(dir))));
        object.SetAttribute(kShadowOffsetY, FloatValue(float(dist * std::sin(dir))));
    }
}

// The colour a style reference gives its theme style for phClr; none without a theme.
std::optional<ResolvedColour> Placeholder(const xmlbind::impl::A_CT_base* reference, const PartColours* colours)
{
    return colours ? colours->ResolveChoice(reference) : std::nullopt;
}

} // namespace

bool ApplyThemeFill(const PartColours* colours, std::uint32_t index, const ResolvedColour& placeholder,
                    const std::function<void(LONG, LONG_PTR)>& put)
{
    const dml::C_CT_StyleMatrix* formats = colours ? colours->Formats() : nullptr;
    if (!formats || index < 1 || !put)
        return false;
    return ApplyFill(FillAt(formats->get_fillStyleLst(), index - 1), colours, &placeholder, put);
}

void ReadShapeProperties(const dml::C_CT_ShapeProperties* spPr, CPSlideObject& object, const PartColours* colours,
                         const dml::C_CT_ShapeStyle* style)
{
    const dml::C_CT_StyleMatrix* formats = colours ? colours->Formats() : nullptr;
    auto put = [&](LONG id, LONG_PTR value) { object.SetAttribute(id, value); };
    // The fill: the shape's own, else the one its style names in the theme (index 0: none). A
    // fill of its own that gives nothing to draw leaves the style's; a gradient without stops
    // still turns the style's gradient its own way.
    const FillChoice own = FillOf(spPr);
    if (own.given() && (own.other || ApplyFill(own, colours, nullptr, put))) {
    } else if (const auto* ref = style ? style->get_fillRef() : nullptr; ref && ref->get_idx().has()) {
        const std::uint32_t idx = ref->get_idx().value;
        const std::optional<ResolvedColour> ph = Placeholder(ref, colours);
        const FillChoice themed = idx >= 1001 ? FillAt(formats ? formats->get_bgFillStyleLst() : nullptr, idx - 1001)
                                  : idx >= 1  ? FillAt(formats ? formats->get_fillStyleLst() : nullptr, idx - 1)
                                              : FillChoice{};
        if (idx == 0) {
            put(DRAWATTR_FILLED, 0);
        } else if (!ApplyFill(themed, colours, ph ? &*ph : nullptr, put, own.gradient)) {
            // Without the theme's style: a plain fill of the reference's colour.
            if (const std::optional<ReadColour> c = ColourOf(ref, colours)) {
                put(kFillType, 0);
                put(DRAWATTR_FILL_COLOR, c->value);
                put(DRAWATTR_FILLED, 1);
            }
        }
    }
    // The line: the style's, then what the shape's own line says over it.
    if (const auto* ref = style ? style->get_lnRef() : nullptr; ref && ref->get_idx().has() && !(spPr && spPr->get_ln() &&
                                                                                                 spPr->get_ln()->get_noFill())) {
        const std::uint32_t idx = ref->get_idx().value;
        const auto* lines = formats ? formats->get_lnStyleLst() : nullptr;
        const std::optional<ResolvedColour> ph = Placeholder(ref, colours);
        if (idx == 0)
            object.SetAttribute(DRAWATTR_LINE_ON, 0);
        else if (lines && idx - 1 < lines->ln_count())
            ApplyLine(lines->ln_at(idx - 1), object, colours, ph ? &*ph : nullptr);
        else if (const std::optional<ReadColour> c = ColourOf(ref, colours)) {
            object.SetAttribute(DRAWATTR_LINE_COLOR, c->value);
            object.SetAttribute(DRAWATTR_LINE_ON, 1);
        }
    }
    if (spPr)
        ApplyLine(spPr->get_ln(), object, colours, nullptr);
    // Effects: the shape's own list, else its style's.
    if (spPr && (spPr->get_effectLst() || spPr->get_effectDag())) {
        ApplyShadow(spPr->get_effectLst(), object, colours, nullptr);
    } else if (const auto* ref = style ? style->get_effectRef() : nullptr; ref && ref->get_idx().has() && ref->get_idx().value >= 1) {
        const auto* list = formats ? formats->get_effectStyleLst() : nullptr;
        const std::uint32_t i = ref->get_idx().value - 1;
        const std::optional<ResolvedColour> ph = Placeholder(ref, colours);
        if (list && i < list->effectStyle_count())
            if (const auto* effect = list->effectStyle_at(i))
                ApplyShadow(effect->get_effectLst(), object, colours, ph ? &*ph : nullptr);
    }
}

void WriteShapeProperties(const CPSlideObject& object, dml::C_CT_ShapeProperties* spPr, const CPColorScheme* scheme,
                          const std::function<std::u16string(LONG)>& picture)
{
    if (!spPr)
        return;
    const std::optional<LONG_PTR> filled = Attribute(object, DRAWATTR_FILLED);
    const std::optional<LONG_PTR> fillColour = Attribute(object, DRAWATTR_FILL_COLOR);
    const std::optional<LONG_PTR> fillType = Attribute(object, kFillType);
    const std::optional<LONG_PTR> backColour = Attribute(object, kFillBackColour);
    const std::optional<LONG_PTR> blip = Attribute(object, kFillBlip);
    std::u16string pictureRel;
    if (fillType && (*fillType == 2 || *fillType == 3) && blip && *blip > 0 && *blip <= 0x7FFFFFFF && picture &&
        !(filled && *filled == 0))
        pictureRel = picture(LONG(*blip));
    if (filled && *filled == 0) {
        spPr->new_noFill();
    } else if (!pictureRel.empty()) {
        auto* fill = spPr->new_blipFill();
        auto* picked = fill->new_blip();
        picked->set_embed(xmlbind::opt_string(pictureRel));
        if (const std::optional<double> opacity = Opacity(object, kFillOpacity))
            picked->append_alphaModFix()->set_amt(xmlbind::opt_percent(xmlbind::percent_value{*opacity, false}));
        if (*fillType == 2)
            WriteTileInfo([&](LONG id) { return Attribute(object, id); }, fill->new_tile());
        else
            fill->new_stretch()->new_fillRect();
    } else if (fillType && *fillType == kPatternFill) {
        // The pattern by its preset name, its set bits in the fill colour, the others in the back colour.
        auto* fill = spPr->new_pattFill();
        const std::optional<std::int32_t> preset =
            dgxio::dml_pattern_codes.backward(blip && *blip >= 0 && *blip <= 0x7FFFFFFF ? std::int32_t(*blip) : 0);
        if (preset)
            fill->set_prst(xmlbind::opt_u32(std::uint32_t(*preset)));
        PutColour(fill->new_fgClr(), Resolve(&object, std::uint32_t(fillColour.value_or(0)), scheme, 0), Opacity(object, 386));
        PutColour(fill->new_bgClr(), Resolve(&object, std::uint32_t(backColour.value_or(0xFFFFFF)), scheme, 0),
                  Opacity(object, kFillBackOpacity));
    } else if (fillType && *fillType >= 4 && *fillType <= 8 && fillColour) {
        PutShade(
            spPr->new_gradFill(), *fillType, [&](LONG id) { return Attribute(object, id); },
            [&](std::uint32_t v) { return Resolve(&object, v, scheme, 0); });
    } else if (fillColour) {
        PutColour(spPr->new_solidFill(), Resolve(&object, std::uint32_t(*fillColour), scheme, 0), Opacity(object, 386));
    }
    if (const std::optional<LONG_PTR> on = Attribute(object, kShadowOn); on && *on == 1) {
        auto offset = [&](LONG id) {
            const std::optional<LONG_PTR> v = Attribute(object, id);
            const float f = v ? std::bit_cast<float>(std::uint32_t(*v)) : 0.0f;
            return std::isfinite(f) && std::fabs(f) <= 1584 ? double(f) : 0.0;
        };
        const double dx = offset(kShadowOffsetX), dy = offset(kShadowOffsetY);
        auto* shadow = spPr->new_effectLst()->new_outerShdw();
        shadow->set_dist(xmlbind::opt_i64(std::int64_t(std::lround(std::hypot(dx, dy) * double(kEmuPerPoint)))));
        double dir = std::atan2(dy, dx) * 180.0 / kPi;
        if (dir < 0)
            dir += 360.0;
        shadow->set_dir(xmlbind::opt_i32(std::int32_t(std::lround(dir * 60000.0)) % 21600000));
        const std::optional<LONG_PTR> colour = Attribute(object, kShadowColour);
        PutColour(shadow, colour ? Resolve(&object, std::uint32_t(*colour), scheme, 0) : OutColour{false, 0x808080});
    }
    const std::optional<LONG_PTR> lineOn = Attribute(object, DRAWATTR_LINE_ON);
    const std::optional<LONG_PTR> lineColour = Attribute(object, DRAWATTR_LINE_COLOR);
    const std::optional<LONG_PTR> width = Attribute(object, DRAWATTR_LINE_WIDTH);
    if (lineOn && *lineOn == 0) {
        spPr->new_ln()->new_noFill();
        return;
    }
    if (!lineColour && !width)
        return;
    auto* ln = spPr->new_ln();
    if (width) {
        const float points = std::bit_cast<float>(std::uint32_t(*width));
        if (points >= 0 && points < 1584)
            ln->set_w(xmlbind::opt_i32(std::int32_t(points * float(kEmuPerPoint))));
    }
    if (lineColour)
        PutColour(ln->new_solidFill(), Resolve(&object, std::uint32_t(*lineColour), scheme, 0), Opacity(object, 449));
    for (LONG id : {kLineStartArrowhead, kLineEndArrowhead})
        if (const std::optional<LONG_PTR> head = Attribute(object, id); head && *head >= 1 && *head <= 5) {
            auto* end = id == kLineStartArrowhead ? ln->new_headEnd() : ln->new_tailEnd();
            end->set_type(xmlbind::opt_u32(std::uint32_t(*head + 1)));
        }
}

void ReadCellProperties(const dml::C_CT_TableCellProperties* tcPr, const std::vector<const dml::C_CT_TablePartStyle*>& parts,
                        CPSlideObject& object, const PartColours* colours)
{
    std::optional<ReadColour> colour = tcPr ? ColourOf(tcPr->get_solidFill(), colours) : std::nullopt;
    if (!colour && !(tcPr && tcPr->get_noFill()))
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            const auto* style = *it && (*it)->get_tcStyle() ? (*it)->get_tcStyle() : nullptr;
            if (!style)
                continue;
            if (const auto* fill = style->get_fill()) {
                if (fill->get_noFill())
                    break;
                if ((colour = ColourOf(fill->get_solidFill(), colours)))
                    break;
            } else if (const auto* ref = style->get_fillRef()) {
                if ((colour = ColourOf(ref, colours)))
                    break;
            }
        }
    if (colour) {
        object.SetAttribute(DRAWATTR_FILL_COLOR, colour->value);
        object.SetAttribute(DRAWATTR_FILLED, 1);
        if (colour->alpha)
            object.SetAttribute(kFillOpacity, *colour->alpha);
    } else {
        object.SetAttribute(DRAWATTR_FILLED, 0);
    }
    // Borders are line objects of their own: the cell's outline stays off.
    object.SetAttribute(DRAWATTR_LINE_ON, 0);
    if (tcPr && tcPr->get_anchor().has() && tcPr->get_anchor().value >= 1 && tcPr->get_anchor().value <= 3)
        object.SetVerticalAnchor(int(tcPr->get_anchor().value) - 1);
}

namespace {

constexpr LONG kInsetIds[4] = {0x81, 0x82, 0x83, 0x84}; // left, top, right, bottom

void SetInsets(const xmlbind::opt_i32 (&emu)[4], CPSlideObject& object)
{
    for (int i = 0; i < 4; ++i)
        if (emu[i].has() && emu[i].value >= 0) {
            const float points = float(double(emu[i].value) / double(kEmuPerPoint));
            object.SetAttribute(kInsetIds[i], LONG_PTR(std::bit_cast<std::uint32_t>(points)));
        }
}

} // namespace

void ReadTextInsets(const dml::C_CT_TextBodyProperties* bodyPr, CPSlideObject& object)
{
    if (!bodyPr)
        return;
    const xmlbind::opt_i32 emu[4] = {bodyPr->get_lIns(), bodyPr->get_tIns(), bodyPr->get_rIns(), bodyPr->get_bIns()};
    SetInsets(emu, object);
}

void ReadCellInsets(const dml::C_CT_TableCellProperties* tcPr, CPSlideObject& object)
{
    if (!tcPr)
        return;
    const xmlbind::opt_i32 emu[4] = {tcPr->get_marL(), tcPr->get_marT(), tcPr->get_marR(), tcPr->get_marB()};
    SetInsets(emu, object);
}

void WriteTextInsets(const CPSlideObject& object, dml::C_CT_TextBodyProperties* bodyPr)
{
    IAttributeSet* set = bodyPr ? object.GetAttributeSet() : nullptr;
    if (!set)
        return;
    std::optional<std::int32_t> emu[4];
    for (int i = 0; i < 4; ++i) {
        LONG_PTR v = -1;
        if (set->GetAttribute2(kInsetIds[i], &v) != S_OK || v == -1)
            continue;
        const float points = std::bit_cast<float>(std::uint32_t(v));
        if (std::isfinite(points) && points >= 0 && points <= 20000)
            emu[i] = std::int32_t(std::lround(double(points) * double(kEmuPerPoint)));
    }
    set->Release();
    if (emu[0])
        bodyPr->set_lIns(xmlbind::opt_i32(*emu[0]));
    if (emu[1])
        bodyPr->set_tIns(xmlbind::opt_i32(*emu[1]));
    if (emu[2])
        bodyPr->set_rIns(xmlbind::opt_i32(*emu[2]));
    if (emu[3])
        bodyPr->set_bIns(xmlbind::opt_i32(*emu[3]));
}

namespace {

void ApplyLine(const dml::C_CT_LineProperties* ln, CellBorder& border, const PartColours* colours)
{
    if (!ln)
        return;
    if (ln->get_noFill()) {
        border.on = false;
    } else if (const std::optional<ReadColour> c = ColourOf(ln->get_solidFill(), colours)) {
        border.on = true;
        border.colour = c->value;
    }
    if (ln->get_w().has() && ln->get_w().value >= 0)
        border.width = float(ln->get_w().value) / float(kEmuPerPoint);
}

} // namespace

void ReadCellBorder(const dml::C_CT_TableCellProperties* tcPr, const std::vector<const dml::C_CT_TablePartStyle*>& parts,
                    int number, CellBorder& border, const PartColours* colours)
{
    for (const dml::C_CT_TablePartStyle* part : parts) {
        const auto* borders = part && part->get_tcStyle() ? part->get_tcStyle()->get_tcBdr() : nullptr;
        const dml::C_CT_ThemeableLineStyle* side = !borders       ? nullptr
                                                   : number == 0 ? borders->get_left()
                                                   : number == 1 ? borders->get_right()
                                                   : number == 2 ? borders->get_top()
                                                                 : borders->get_bottom();
        if (!side)
            continue;
        if (side->get_ln()) {
            ApplyLine(side->get_ln(), border, colours);
        } else if (const auto* ref = side->get_lnRef()) {
            // A line of the theme's styles in the colour the reference gives.
            if (const std::optional<ReadColour> c = ColourOf(ref, colours)) {
                border.on = true;
                border.colour = c->value;
            }
        }
    }
    if (tcPr)
        ApplyLine(number == 0   ? tcPr->get_lnL()
                  : number == 1 ? tcPr->get_lnR()
                  : number == 2 ? tcPr->get_lnT()
                                : tcPr->get_lnB(),
                  border, colours);
}

void ApplyCellBorder(const CellBorder& border, CPSlideObject& line)
{
    line.SetAttribute(DRAWATTR_LINE_ON, border.on ? 1 : 0);
    if (border.colour)
        line.SetAttribute(DRAWATTR_LINE_COLOR, *border.colour);
    if (border.width)
        line.SetAttribute(DRAWATTR_LINE_WIDTH, LONG_PTR(std::bit_cast<std::uint32_t>(*border.width)));
}

void ReadBackground(const pml::C_CT_Background* bg, CPSlide& slide, const PartColours* colours)
{
    if (!bg)
        return;
    std::vector<std::pair<LONG, LONG_PTR>> fill;
    auto put = [&](LONG id, LONG_PTR value) { fill.emplace_back(id, value); };
    if (const auto* pr = bg->get_bgPr()) {
        ApplyFill(FillOf(pr), colours, nullptr, put);
    } else if (const auto* ref = bg->get_bgRef(); ref && ref->get_idx().has()) {
        // A background style of the theme (1001 on), its phClr the reference's colour; without
        // the theme, the reference's colour.
        const std::uint32_t idx = ref->get_idx().value;
        const dml::C_CT_StyleMatrix* formats = colours ? colours->Formats() : nullptr;
        const std::optional<ResolvedColour> ph = Placeholder(ref, colours);
        const FillChoice themed = idx >= 1001 ? FillAt(formats ? formats->get_bgFillStyleLst() : nullptr, idx - 1001)
                                  : idx >= 1  ? FillAt(formats ? formats->get_fillStyleLst() : nullptr, idx - 1)
                                              : FillChoice{};
        if (!ApplyFill(themed, colours, ph ? &*ph : nullptr, put))
            if (const std::optional<ReadColour> c = ColourOf(ref, colours)) {
                put(kFillType, 0);
                put(DRAWATTR_FILL_COLOR, c->value);
                put(DRAWATTR_FILLED, 1);
            }
    }
    const bool filled = std::any_of(fill.begin(), fill.end(), [](const auto& a) { return a.first == DRAWATTR_FILLED && a.second; });
    if (filled)
        slide.SetBackground(fill, false);
}

void WriteBackground(CPSlide& slide, bool isMaster, pml::C_CT_CommonSlideData* cSld,
                     const std::function<std::u16string(LONG)>& picture)
{
    IAttributeSet* set = slide.Background();
    if (!set || !cSld || (!isMaster && slide.FollowsMasterBackground()))
        return;
    LONG_PTR colour = 0, filled = 1, type = 0, blip = 0;
    const bool hasColour = set->GetAttribute(DRAWATTR_FILL_COLOR, 1, &colour) == S_OK;
    set->GetAttribute(DRAWATTR_FILLED, 1, &filled);
    set->GetAttribute(kFillType, 1, &type);
    if (!filled)
        return;
    // A picture stretched (type 3) or tiled (type 2) over the slide.
    if ((type == 2 || type == 3) && picture && set->GetAttribute(kFillBlip, 1, &blip) == S_OK && blip > 0) {
        if (const std::u16string rel = picture(LONG(blip)); !rel.empty()) {
            auto* pr = cSld->new_bg()->new_bgPr();
            auto* fill = pr->new_blipFill();
            auto* picked = fill->new_blip();
            picked->set_embed(xmlbind::opt_string(rel));
            if (LONG_PTR opacity = 0x10000; set->GetAttribute(kFillOpacity, 1, &opacity) == S_OK && opacity >= 0 && opacity < 0x10000)
                picked->append_alphaModFix()->set_amt(xmlbind::opt_percent(xmlbind::percent_value{double(opacity) / 65536.0, false}));
            if (type == 2)
                WriteTileInfo(
                    [&](LONG id) {
                        LONG_PTR v = 0;
                        return set->GetAttribute(id, 1, &v) == S_OK ? std::optional<LONG_PTR>(v) : std::nullopt;
                    },
                    fill->new_tile());
            else
                fill->new_stretch()->new_fillRect();
            pr->new_effectLst();
            return;
        }
    }
    if (!hasColour)
        return;
    const CPColorScheme* scheme = &slide.EffectiveColorScheme();
    auto* pr = cSld->new_bg()->new_bgPr();
    if (type >= 4 && type <= 8) {
        PutShade(
            pr->new_gradFill(), type,
            [&](LONG id) {
                LONG_PTR v = 0;
                return set->GetAttribute(id, 1, &v) == S_OK ? std::optional<LONG_PTR>(v) : std::nullopt;
            },
            [&](std::uint32_t v) { return Resolve(nullptr, v, scheme, 0); });
    } else {
        PutColour(pr->new_solidFill(), Resolve(nullptr, std::uint32_t(colour), scheme, 0));
    }
    pr->new_effectLst();
}

void ReadTileInfo(const dml::C_CT_TileInfoProperties* tile, const std::function<void(LONG, LONG_PTR)>& put)
{
    if (!tile)
        return;
    auto scale = [&](LONG id, const xmlbind::opt_percent& v) {
        if (v.has() && std::isfinite(v.value.fraction))
            put(id, LONG_PTR(std::lround(std::clamp(v.value.fraction, -1000.0, 1000.0) * 100000.0)));
    };
    scale(kTileScaleX, tile->get_sx());
    scale(kTileScaleY, tile->get_sy());
    if (tile->get_tx().has())
        put(kTileOffsetX, LONG_PTR(tile->get_tx().value));
    if (tile->get_ty().has())
        put(kTileOffsetY, LONG_PTR(tile->get_ty().value));
    if (tile->get_flip().has())
        put(kTileFlip, LONG_PTR(tile->get_flip().value));
    if (tile->get_algn().has())
        put(kTileAlign, LONG_PTR(tile->get_algn().value));
}

void WriteTileInfo(const std::function<std::optional<LONG_PTR>(LONG)>& get, dml::C_CT_TileInfoProperties* tile)
{
    if (!tile)
        return;
    if (const std::optional<LONG_PTR> v = get(kTileOffsetX))
        tile->set_tx(xmlbind::opt_i64(std::int64_t(*v)));
    if (const std::optional<LONG_PTR> v = get(kTileOffsetY))
        tile->set_ty(xmlbind::opt_i64(std::int64_t(*v)));
    if (const std::optional<LONG_PTR> v = get(kTileScaleX))
        tile->set_sx(xmlbind::opt_percent(xmlbind::percent_value{double(*v) / 100000.0, false}));
    if (const std::optional<LONG_PTR> v = get(kTileScaleY))
        tile->set_sy(xmlbind::opt_percent(xmlbind::percent_value{double(*v) / 100000.0, false}));
    // Positions outside the enumerations (a damaged value held) are not written.
    if (const std::optional<LONG_PTR> v = get(kTileFlip); v && *v >= 1 && *v <= 4)
        tile->set_flip(xmlbind::opt_u32(std::uint32_t(*v)));
    if (const std::optional<LONG_PTR> v = get(kTileAlign); v && *v >= 1 && *v <= 9)
        tile->set_algn(xmlbind::opt_u32(std::uint32_t(*v)));
}

} // namespace msoxie
