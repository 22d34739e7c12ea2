// Gradient fills between gradFill, VML gradient fills and the shade attributes of a drawing
// object (fill type, two colours, angle, focus and focus rectangle).
#include "shared/dgxio/color/XmlColor.h"
#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/vml/Colors.h"
#include "shared/dgxio/vml/Parsers.h"

#include "oxcomplex/dml/CT_GradientFillProperties.h"
#include "oxcomplex/dml/CT_GradientStop.h"
#include "oxcomplex/dml/CT_GradientStopList.h"
#include "oxcomplex/dml/CT_LinearShadeProperties.h"
#include "oxcomplex/dml/CT_PathShadeProperties.h"
#include "oxcomplex/dml/CT_RelativeRect.h"
#include "oxcomplex/vml/CT_Fill.h"
#include "support/xmlbind/Scopes.h"

#include <cmath>

namespace dgxio {

namespace dml = msox::ooxml::dml::_2006::main;
using msox::vml::C_CT_Fill;

namespace {

// These must stay equal to gradient and gradient_radial of VmlFillType in Fills.cpp.
constexpr std::uint32_t k_vml_gradient = 2, k_vml_gradient_radial = 3; // ST_FillType members
constexpr std::uint32_t k_path_rect = 3;                                // ST_PathShadeType "rect"

// Truncated toward zero and held in range; 0 for what is not a number.
std::int32_t to_i32(double v)
{
    // Tested first because clamping does not remove a NaN, and converting it to an integer is
    // undefined. The clamp does the same service for large values: 3000000000 becomes 2147483647.
    if (std::isnan(v))
        return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Includes the parents and returns the integer as stored, which suits the focus in whole percent.
// Angles and rectangle sides are fixed-point values and go through fixed() instead.
std::optional<double> looked_up(IAttributeSet* set, std::int32_t id)
{
    auto v = get_attribute(set, id, true);
    return v ? std::optional<double>(*v) : std::nullopt;
}

std::optional<float> fixed(IAttributeSet* set, std::int32_t id)
{
    auto v = get_attribute(set, id, true);
    return v ? std::optional<float>(fixed_to_float(*v)) : std::nullopt;
}

void set_fixed(IAttributeSet* set, std::int32_t id, double v)
{
    set_attribute(set, id, float_to_fixed(static_cast<float>(v)));
}

// The two colours of a drawing object's shade as stops at 0 and 1.
std::vector<GradientStop> attribute_stops(AShapePropsContext& ctx, IAttributeSet* set)
{
    // Exactly two stops are returned, even without a translator, when their colours are null. The
    // read_attributes methods index stops 0 and 1 relying on this.
    GradientStop a, b;
    b.position = 1;
    if (TranslatorRef t = ctx.translator()) {
        a.colour = t->Translate(attr::fill_color, attr::fill_opacity, set);
        b.colour = t->Translate(attr::fill_back_color, attr::fill_back_opacity, set);
    }
    return {a, b};
}

bool any_local(IAttributeSet* set)
{
    // A type, focus or rectangle of its own does not make a set qualify; it takes a colour, an
    // opacity or the angle. Otherwise ShapeFill::read_attributes discards the gradient.
    for (std::int32_t id : {attr::fill_color, attr::fill_back_color, attr::fill_opacity, attr::fill_back_opacity,
                            attr::fill_angle})
        if (get_attribute(set, id, false))
            return true;
    return false;
}

// The shade's focus rectangle when none is given, and its focus.
void apply_path_defaults(IAttributeSet* set)
{
    // Four sides at 0.5 shrink the rectangle to the shape's centre. Callers run this before they
    // write given sides and a given focus, because it would overwrite them.
    set_attribute(set, attr::fill_type, 6);
    for (std::int32_t id : {attr::fill_to_left, attr::fill_to_top, attr::fill_to_right, attr::fill_to_bottom})
        set_fixed(set, id, 0.5);
    set_attribute(set, attr::fill_focus, 100);
}

} // namespace

double normalize_360(double a)
{
    // A remainder instead of the repeated steps, which never end for huge or infinite angles.
    a = std::fmod(a, 360.0);
    // The remainder keeps the sign of its input: -90 stays -90 and becomes 270 here, while 725 is
    // already 5.
    if (a < 0)
        a += 360.0;
    // Adding 360 to a tiny negative angle can round to exactly 360, which lies outside the range
    // and is turned into 0.
    return std::trunc(a) == 360.0 ? 0.0 : a;
}

double normalize_180(double a)
{
    // Takes a single step, so it expects input from -180 to 540. 270 becomes -90, and 180 itself
    // becomes -180 because the upper end is excluded.
    if (a > 180)
        a -= 360;
    return std::trunc(a) == 180.0 ? -180.0 : a;
}

// ---- DrawingML gradient ----

void GradientFill::read_element(const xmlbind::impl::A_CT_base* element)
{
    auto* e = element ? const_cast<xmlbind::impl::A_CT_base*>(element)->as<dml::C_CT_GradientFillProperties>() : nullptr;
    if (!e)
        return;
    XML_color xc(manager());
    if (const auto* list = e->get_gsLst())
        for (std::uint32_t i = 0; i < list->gs_count(); ++i)
            if (const dml::C_CT_GradientStop* gs = list->gs_at(i)) {
                xmlbind::opt_percent pos = gs->get_pos();
                // Stops keep the order of the list and are not sorted by position; apply later
                // takes the first and last as they stand. A missing position counts as 0.
                stops.push_back({xc.load(colour_choice(gs)), pos.absent ? 0.0 : pos.value.fraction});
            }
    // Three stops may be a shade with a focus. They are kept so that make_element writes them
    // back, and apply decides from the end colours whether they can be reduced.
    if (stops.size() == 3)
        write_stops = stops;
    if (xmlbind::opt_bool r = e->get_rotWithShape(); !r.absent)
        rotate_with_shape = r.value != 0;
    // The path is looked at only when there is no linear shade.
    if (const auto* lin = e->get_lin()) {
        if (xmlbind::opt_i32 a = lin->get_ang(); !a.absent)
            angle = a.value;
        if (xmlbind::opt_bool s = lin->get_scaled(); !s.absent)
            scaled = s.value != 0;
    } else if (const auto* p = e->get_path()) {
        path = true;
        // Right and bottom are held as distances from the left and top edges, hence the
        // subtraction from 1. For l="65000" b="98000" this gives left 0.65, top 0, right 1 and
        // bottom 0.02. Without the rectangle the sides stay unset, and apply uses the centre.
        if (const auto* r = p->get_fillToRect()) {
            // A side left out is 0, at the shape's edge; not the centre the rectangle has when
            // it is left out entirely (themes write l="65000" b="98000" alone).
            auto side = [](xmlbind::opt_percent v) { return v.absent ? 0.0 : v.value.fraction; };
            left = side(r->get_l());
            top = side(r->get_t());
            right = 1 - side(r->get_r());
            bottom = 1 - side(r->get_b());
        }
    }
}

void GradientFill::apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder)
{
    // A copy, since the reduction below must not change the stops that were read.
    std::vector<GradientStop> working = stops;
    if (write_stops.size() == 3 && write_stops[0].colour && write_stops[2].colour) {
        // A focus written as the same colour at both ends comes back as two stops and the focus.
        color::SchemeRef scheme = ctx.scheme();
        color::RGBA a = write_stops[0].colour->Resolve(scheme, placeholder);
        color::RGBA c = write_stops[2].colour->Resolve(scheme, placeholder);
        double sum = 0;
        // Measures the distance between the two colours over red, green and blue, leaving alpha
        // out. A difference of two byte steps in one channel is 0.0078 and counts as equal; three
        // steps give 0.0118 and do not.
        for (auto [x, y] : {std::pair{a.r, c.r}, std::pair{a.g, c.g}, std::pair{a.b, c.b}}) {
            double d = (static_cast<double>(channel_byte(x)) - channel_byte(y)) / 255.0;
            sum += d * d;
        }
        if (std::sqrt(sum) < 0.01) {
            // The first and middle stops become the two colours. A middle stop at 0.25 gives a
            // focus of 75, the reverse of the position 1 - r that read_attributes computes.
            working.assign(write_stops.begin(), write_stops.begin() + 2);
            focus = (1 - write_stops[1].position) * 100;
        }
    }
    apply_filled(ctx, set);
    // Clears a focus left in the set. It must come before the path defaults, which set 100, and
    // before the given focus, which replaces either.
    set_attribute(set, attr::fill_focus, 0);
    if (path)
        apply_path_defaults(set);
    else
        set_attribute(set, attr::fill_type, scaled ? 7 : 4);
    // Each given side replaces the 0.5 that the path defaults wrote.
    if (left)
        set_fixed(set, attr::fill_to_left, *left);
    if (top)
        set_fixed(set, attr::fill_to_top, *top);
    if (right)
        set_fixed(set, attr::fill_to_right, *right);
    if (bottom)
        set_fixed(set, attr::fill_to_bottom, *bottom);
    if (focus)
        set_attribute(set, attr::fill_focus, to_i32(*focus));
    if (rotate_with_shape)
        set_attribute(set, attr::fill_shape_anchor, *rotate_with_shape ? 1 : 0);
    double b = 0;
    if (angle) {
        // Changes both the unit and the direction: 5400000 is 90 degrees and is stored as 180, 0
        // is stored as 270, and 16200000 as 0.
        b = normalize_360(270 - *angle / 60000);
        set_fixed(set, attr::fill_angle, b);
    }
    // The type, focus and angle are written by now; with fewer than two stops only the colours are
    // left alone.
    if (working.size() < 2)
        return;
    const GradientStop* first = &working.front();
    const GradientStop* last = &working.back();
    // The angle decides which end is the foreground colour. Above 180 it wraps to a negative value
    // and the ends trade places: 270 becomes -90, so the first stop goes to the background colour.
    // The stored angle is not affected, and path shades keep their order.
    if (!path) {
        if (std::fabs(b) < 0.01)
            b += 1;
        if (b > 180)
            b -= 360;
        if (b < 0)
            std::swap(first, last);
    }
    // The attributes hold two colours, so stops between the ends are not written.
    apply_colour(first->colour, ctx, set, placeholder, attr::fill_color, attr::fill_opacity);
    apply_colour(last->colour, ctx, set, placeholder, attr::fill_back_color, attr::fill_back_opacity);
}

void GradientFill::read_attributes(AShapePropsContext& ctx, IAttributeSet* set)
{
    on = true;
    stops = attribute_stops(ctx, set);
    std::optional<std::int32_t> type = get_attribute(set, attr::fill_type, true);
    // The reverse of the types written by apply, with 5 read as a path shade as well. A missing
    // type compares unequal to each number and gives a scaled linear shade.
    if (type == 4)
        scaled = false;
    else if (type == 5 || type == 6)
        path = true;
    else
        scaled = true;
    auto anchor = get_attribute(set, attr::fill_shape_anchor, true);
    // A missing attribute means that the shade turns with the shape.
    rotate_with_shape = !anchor || *anchor != 0;
    if (auto f = looked_up(set, attr::fill_focus))
        focus = *f;
    if (auto v = fixed(set, attr::fill_to_left))
        left = *v;
    if (auto v = fixed(set, attr::fill_to_top))
        top = *v;
    if (auto v = fixed(set, attr::fill_to_right))
        right = *v;
    if (auto v = fixed(set, attr::fill_to_bottom))
        bottom = *v;
    double l = fixed(set, attr::fill_angle).value_or(0.0f);
    // The focus is a whole number here, so this means 0. The shade then runs the other way and the
    // background colour becomes the first stop. Other path shades leave write_stops empty and are
    // written from stops.
    if (path && focus && std::fabs(*focus) < 0.1) {
        write_stops = {{stops[1].colour, 0}, {stops[0].colour, 1}};
    } else if (!path && focus) {
        double r = *focus / 100;
        bool raised = false;
        // The nudge settles the direction of a zero angle. With a negative focus, 0 would turn to
        // 180 and count as not swapped; 1 turns to 181, wraps to -179 and is swapped. It is taken
        // back once the direction is known.
        if (std::fabs(l) < 0.01) {
            l += 1;
            raised = true;
        }
        // A negative focus equals a positive one on a shade turned by half a circle.
        if (r < 0) {
            r = -r;
            l += 180;
            if (l > 180)
                l -= 360;
        }
        const bool swapped = l < 0;
        if (raised)
            l -= 1;
        const GradientStop& a = swapped ? stops[1] : stops[0];
        const GradientStop& b = swapped ? stops[0] : stops[1];
        // The outer colour stands at both ends and the other between them. Focus 50 at angle 0
        // gives the foreground at 0, the background at 0.5 and the foreground at 1. Focus -50 at
        // angle 0 gives the same positions with the colours exchanged and an angle of 90 degrees.
        write_stops = {{a.colour, 0}, {b.colour, 1 - r}, {a.colour, 1}};
    }
    double ang = std::floor(normalize_360(270 - l) * 60000);
    // An angle just below 360 degrees can round up to a full turn when multiplied, and a full turn
    // has to be written as 0.
    if (ang >= 21600000)
        ang = std::fmod(ang, 21600000.0);
    angle = ang;
}

void GradientFill::read_attributes_as_style(std::int32_t style, AShapePropsContext& ctx, IAttributeSet* set)
{
    // Reads the colours and the rest first; the settings below then replace what the attributes
    // said about angle, scaling and rotation. The linear styles get 16200000, which apply stores
    // as angle 0.
    read_attributes(ctx, set);
    rotate_with_shape = true;
    if (style == 3) {
        angle = 270.0 * 60000;
        scaled = false;
    } else if (style == 514 || style == 515) {
        path = true;
    } else {
        angle = 270.0 * 60000;
        scaled = true;
    }
}

bool GradientFill::has_local_attributes(IAttributeSet* set)
{
    return any_local(set);
}

xmlbind::impl::A_CT_base* GradientFill::make_element()
{
    xmlbind::impl::IOSCOPE* scope = io();
    auto* e = scope && scope->ct_scope() ? dml::C_CT_GradientFillProperties::create(scope->ct_scope()) : nullptr;
    if (!e)
        return nullptr;
    e->set_element_name(k_dml_uri, u"dml", u"gradFill");
    auto* list = e->new_gsLst();
    XML_color xc(manager());
    // The form with a focus, or the three stops as read, takes precedence over the plain stops. A
    // stop without a colour is still written with its position.
    for (const GradientStop& s : write_stops.empty() ? stops : write_stops) {
        auto* gs = list ? list->append_gs() : nullptr;
        if (!gs)
            continue;
        gs->set_pos(xmlbind::opt_percent(xmlbind::percent_value{s.position, false}));
        if (s.colour)
            put_colour_choice(gs, xc.save(scope, s.colour));
    }
    if (rotate_with_shape)
        e->set_rotWithShape(xmlbind::opt_bool(*rotate_with_shape));
    auto percent = [](double v) { return xmlbind::opt_percent(xmlbind::percent_value{v, false}); };
    if (path) {
        if (auto* p = e->new_path()) {
            p->set_path(xmlbind::opt_u32(k_path_rect));
            // Turns right and bottom back into insets from their own edges, so a right side held
            // as 0.75 is written as 25%. Unset sides are left out.
            if (auto* r = p->new_fillToRect()) {
                if (left)
                    r->set_l(percent(*left));
                if (top)
                    r->set_t(percent(*top));
                if (right)
                    r->set_r(percent(1 - *right));
                if (bottom)
                    r->set_b(percent(1 - *bottom));
            }
        }
    } else if (auto* lin = e->new_lin()) {
        lin->set_scaled(xmlbind::opt_bool(scaled));
        if (angle)
            lin->set_ang(xmlbind::opt_i32(to_i32(*angle)));
    }
    return e;
}

C_CT_Fill* GradientFill::build_vml_fill()
{
    // Carries no type or colours. For shades read from attributes, ShapeFill also holds a
    // VmlGradientFill, and make_vml_element uses that one instead.
    xmlbind::impl::IOSCOPE* scope = io();
    return scope && scope->ct_scope() ? C_CT_Fill::create(scope->ct_scope()) : nullptr;
}

// ---- VML gradient ----

void VmlGradientFill::read_vml_fill(const C_CT_Fill* fill)
{
    if (!fill)
        return;
    if (xmlbind::opt_bool o = fill->get_on(); !o.absent)
        on = o.value != 0;
    auto text = [](const xmlbind::opt_string& s) {
        return s.absent ? std::u16string_view() : std::u16string_view(s.value);
    };
    auto fraction = [&text](const xmlbind::opt_string& s) {
        return text(s).empty() ? std::nullopt : read_vml_fraction(text(s));
    };
    // Kept in named variables because the views taken from them are used again when the stops are
    // built.
    xmlbind::opt_string op = fill->get_opacity(), op2 = fill->get_opacity2();
    opacity = fraction(op);
    second_opacity = fraction(op2);
    color::ManagerRef m = manager();
    auto stop = [&](const xmlbind::opt_string& colour, std::u16string_view opacity_text, double position) {
        GradientStop s;
        s.position = position;
        if (m) {
            if (!colour.absent)
                s.colour = read_vml_colour(*m, opacity_text, colour.value);
            // A missing or unreadable colour becomes opaque white, so both stops have a colour to
            // apply whenever there is a manager.
            if (!s.colour)
                s.colour = m->CreateRGB({1, 1, 1, 1});
        }
        return s;
    };
    stops = {stop(fill->get_color(), text(op), 0), stop(fill->get_color2(), text(op2), 1)};
    if (xmlbind::opt_string f = fill->get_focus(); !f.absent) {
        // The leading whole number: sign and digits; "%" and the rest are ignored.
        std::u16string_view t = f.value;
        std::size_t i = 0;
        bool negative = false;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
            negative = t[i++] == u'-';
        double v = 0;
        // The cap keeps a long row of digits from growing without limit. "-50%" gives -50, and
        // text without leading digits gives 0.
        for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i)
            v = std::min(v * 10 + (t[i] - u'0'), 2147483647.0);
        focus = negative ? -v : v;
    }
    if (xmlbind::opt_string p = fill->get_focusposition(); !p.absent) {
        // Once the attribute is present both coordinates are set: "0.5" alone gives 0.5 and 0. If
        // it is absent they stay unset, and apply writes no focus point.
        focus_x = 0;
        focus_y = 0;
        std::u16string_view t = p.value;
        if (!t.empty()) {
            focus_x = read_leading_number(t).value_or(0);
            if (std::size_t comma = t.find(u','); comma != std::u16string_view::npos)
                focus_y = read_leading_number(t.substr(comma + 1)).value_or(0);
        }
    }
    if (xmlbind::opt_double a = fill->get_angle(); !a.absent)
        angle = std::isfinite(a.value) ? std::trunc(a.value) : 0;
    xmlbind::opt_bool r = fill->get_rotate();
    // Unlike the attribute form, a missing rotate means false here, and apply will write that 0.
    rotate = !r.absent && r.value != 0;
    xmlbind::opt_u32 type = fill->get_type();
    radial = !type.absent && type.value == k_vml_gradient_radial;
}

void VmlGradientFill::apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder)
{
    apply_filled(ctx, set);
    // Follows the same order as GradientFill::apply: cleared focus, then the radial defaults, then
    // the given values over them.
    set_attribute(set, attr::fill_focus, 0);
    if (radial)
        apply_path_defaults(set);
    else
        set_attribute(set, attr::fill_type, 7);
    // The focus point is stored as a rectangle without size, its left equal to its right and its
    // top equal to its bottom.
    if (focus_x && focus_y) {
        set_fixed(set, attr::fill_to_left, *focus_x);
        set_fixed(set, attr::fill_to_top, *focus_y);
        set_fixed(set, attr::fill_to_right, *focus_x);
        set_fixed(set, attr::fill_to_bottom, *focus_y);
    }
    if (focus)
        set_attribute(set, attr::fill_focus, to_i32(*focus));
    if (rotate)
        set_attribute(set, attr::fill_shape_anchor, *rotate ? 1 : 0);
    double p = 0;
    if (angle) {
        // Brings the angle into [-180, 180), whose sign then picks the colour order: 270 is stored
        // as -90, and -45 comes out unchanged.
        p = normalize_180(normalize_360(*angle));
        set_fixed(set, attr::fill_angle, p);
    }
    if (stops.size() < 2)
        return;
    const GradientStop& first = stops.front();
    const GradientStop& last = stops.back();
    // A radial shade has no direction, so the first stop is always the foreground colour.
    if (radial) {
        apply_colour(first.colour, ctx, set, placeholder, attr::fill_color, attr::fill_opacity);
        apply_colour(last.colour, ctx, set, placeholder, attr::fill_back_color, attr::fill_back_opacity);
        return;
    }
    // A working copy, because the angle is already stored. The nudge makes angles close to zero
    // count as positive, so that a slightly negative one such as -0.005 does not exchange the
    // colours.
    double m = p;
    if (std::fabs(p) < 0.01)
        m += 1;
    if (m > 180)
        m -= 360;
    if (std::trunc(m) == 180)
        m = -180;
    const bool reversed = m < 0;
    apply_colour(first.colour, ctx, set, placeholder, reversed ? attr::fill_back_color : attr::fill_color,
                 reversed ? attr::fill_back_opacity : attr::fill_opacity);
    apply_colour(last.colour, ctx, set, placeholder, reversed ? attr::fill_color : attr::fill_back_color,
                 reversed ? attr::fill_opacity : attr::fill_back_opacity);
    // Each opacity follows its colour to the foreground or background side, and is written after
    // apply_colour so that it wins.
    if (opacity)
        set_fixed(set, reversed ? attr::fill_back_opacity : attr::fill_opacity, *opacity);
    if (second_opacity)
        set_fixed(set, reversed ? attr::fill_opacity : attr::fill_back_opacity, *second_opacity);
}

void VmlGradientFill::read_attributes(AShapePropsContext& ctx, IAttributeSet* set)
{
    on = true;
    stops = attribute_stops(ctx, set);
    std::optional<std::int32_t> type = get_attribute(set, attr::fill_type, true);
    if (type == 5 || type == 6)
        radial = true;
    auto anchor = get_attribute(set, attr::fill_shape_anchor, true);
    rotate = !anchor || *anchor != 0;
    if (auto f = looked_up(set, attr::fill_focus))
        focus = *f;
    double c = fixed(set, attr::fill_angle).value_or(0.0f);
    // Settles the direction like GradientFill::read_attributes, but keeps two stops and a positive
    // focus instead of building three stops. Angle 0 with focus -50 becomes angle 180 and focus 50
    // with the stops exchanged. Without a focus the stops stay in attribute order.
    if (!radial && focus) {
        bool raised = false;
        if (std::fabs(c) < 0.01) {
            c += 1;
            raised = true;
        }
        if (*focus < 0) {
            focus = -*focus;
            c = normalize_180(c + 180);
        }
        const bool swapped = c < 0;
        if (raised)
            c -= 1;
        if (swapped)
            stops = {{stops[1].colour, 0}, {stops[0].colour, 1}};
    }
    angle = normalize_360(c);
    // The left and top sides serve as the focus point; the right and bottom are not read, since
    // this form has no room for a rectangle.
    if (auto v = fixed(set, attr::fill_to_left))
        focus_x = *v;
    if (auto v = fixed(set, attr::fill_to_top))
        focus_y = *v;
}

bool VmlGradientFill::has_local_attributes(IAttributeSet* set)
{
    return any_local(set);
}

C_CT_Fill* VmlGradientFill::build_vml_fill()
{
    C_CT_Fill* e = vml_fill_common();
    if (!e)
        return nullptr;
    e->set_type(xmlbind::opt_u32(radial ? k_vml_gradient_radial : k_vml_gradient));
    if (focus)
        e->set_focus(xmlbind::opt_string(format_general(*focus) + u"%"));
    // Written only when both coordinates are known, since the text holds the pair.
    if (focus_x && focus_y)
        e->set_focusposition(xmlbind::opt_string(format_general(*focus_x) + u"," + format_general(*focus_y)));
    if (rotate)
        e->set_rotate(xmlbind::opt_bool(*rotate));
    if (angle)
        e->set_angle(xmlbind::opt_double(static_cast<double>(to_i32(*angle))));
    // The end stops hold the real colours, so they are written after vml_fill_common and replace
    // any colour and opacity it took from the single colour field.
    if (!stops.empty()) {
        VmlColourRecord a = write_vml_colour(stops.front().colour);
        VmlColourRecord b = write_vml_colour(stops.back().colour);
        if (a.colour)
            e->set_color(xmlbind::opt_string(*a.colour));
        if (a.opacity)
            e->set_opacity(xmlbind::opt_string(*a.opacity));
        if (b.colour)
            e->set_color2(xmlbind::opt_string(*b.colour));
        if (b.opacity)
            e->set_opacity2(xmlbind::opt_string(*b.opacity));
    }
    return e;
}

} // namespace dgxio
