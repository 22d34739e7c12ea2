#include "apps/qvwrite/docx/DocxWps.h"

#include "apps/qvwrite/docx/DocxDrawings.h"
#include "apps/qvwrite/docx/DocxPropWriters.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "shared/dgxio/color/Color.h"
#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/color/XmlColor.h"
#include "shared/dgxio/geometry/CustomGeometry.h"
#include "shared/dgxio/props/PropsBase.h"
#include "shared/dgxio/tables/Converters.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/vml/Colors.h"
#include "shared/dgxio/vml/Parsers.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Generic.h"
#include "support/xmlbind/Node.h"
#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Value.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/vml_ct.h"
#include "oxcomplex/vmlw_ct.h"
#include "oxcomplex/wd_ct.h"
#include "oxcomplex/wml_ct.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace wml = msox::ooxml::wml::_2006::main;
namespace dml = msox::ooxml::dml::_2006::main;
namespace wd = msox::ooxml::dml::_2006::wdraw;
namespace vml = msox::vml;
namespace vmlw = msox::office::word;

using xmlbind::impl::A_CT_base;
using xmlbind::impl::A_node;

namespace docx {

namespace {

constexpr std::u16string_view kWps = u"http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
constexpr std::u16string_view kWpg = u"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
constexpr std::u16string_view kWpc = u"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";
constexpr std::u16string_view kA = u"http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::u16string_view kW = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::u16string_view kPic = u"http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr std::u16string_view kR = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr double EmuPerTwip = 635;
// A box past this many twips (56 inches) is damaged.
constexpr double kMaxTwips = 56 * 1440;

A_node* Child(const A_node* node, std::u16string_view uri, std::u16string_view local)
{
    for (std::uint32_t i = 0; node && i < node->child_count(); ++i)
        if (A_node* c = node->child(i); c && c->is_named(uri, local))
            return c;
    return nullptr;
}

std::optional<std::u16string_view> Attr(const A_node* node, std::u16string_view local)
{
    if (!node)
        return std::nullopt;
    const xmlbind::impl::A_attributes& list = node->attributes();
    for (std::uint32_t i = 0; i < list.count(); ++i)
        if (const auto* a = list.item(i); a && a->is_named(u"", local))
            return a->value();
    return std::nullopt;
}

std::optional<std::u16string_view> QualifiedAttr(const A_node* node, std::u16string_view uri, std::u16string_view local)
{
    if (!node)
        return std::nullopt;
    const xmlbind::impl::A_attributes& list = node->attributes();
    for (std::uint32_t i = 0; i < list.count(); ++i)
        if (const auto* a = list.item(i); a && a->is_named(uri, local))
            return a->value();
    return std::nullopt;
}

// An integer attribute; fallback when missing or unreadable.
double Number(const A_node* node, std::u16string_view local, double fallback)
{
    const auto text = Attr(node, local);
    const std::optional<double> n = text ? dgxio::read_leading_number(*text) : std::nullopt;
    return n && std::isfinite(*n) && std::fabs(*n) < 1e15 ? *n : fallback;
}

// A custom geometry's outline as a VML path over the coordinate space of its first path (each
// other path scaled into it): moveTo, lnTo, cubicBezTo, quadBezTo (as its cubic), arcTo (as lines
// along its ellipse) and close. Empty when a path uses guides or gives no size, which VML's path
// cannot take as written.
struct VmlOutline {
    std::u16string path;
    double width = 0, height = 0;
};

VmlOutline CustomOutline(const A_node* custGeom, double cx, double cy)
{
    VmlOutline out;
    const A_node* list = Child(custGeom, kA, u"pathLst");
    std::u16string path;
    for (std::uint32_t i = 0; list && i < list->child_count(); ++i) {
        const A_node* one = list->child(i);
        if (!one || !one->is_named(kA, u"path"))
            continue;
        const double w = Number(one, u"w", cx), h = Number(one, u"h", cy);
        if (!(w > 0 && h > 0 && w < 1e12 && h < 1e12))
            return {};
        if (out.width == 0) {
            out.width = w;
            out.height = h;
        }
        const double sx = out.width / w, sy = out.height / h;
        double x0 = 0, y0 = 0; // the current point, for a quadratic segment's cubic
        auto point = [&](const A_node* pt, double& x, double& y) {
            // Whole numbers only: a guide's name is no number, and the path stays unread.
            auto whole = [](std::optional<std::u16string_view> t, double& v) {
                if (!t || t->empty() || t->size() > 12 || t->find_first_not_of(u"-0123456789") != std::u16string_view::npos)
                    return false;
                v = dgxio::read_leading_number(*t).value_or(0);
                return std::isfinite(v);
            };
            double nx = 0, ny = 0;
            if (!whole(Attr(pt, u"x"), nx) || !whole(Attr(pt, u"y"), ny))
                return false;
            x = nx * sx;
            y = ny * sy;
            return true;
        };
        // VML paths take whole numbers.
        auto text = [](double x, double y) {
            const std::string t = std::to_string(std::llround(x)) + "," + std::to_string(std::llround(y));
            return std::u16string(t.begin(), t.end());
        };
        for (std::uint32_t k = 0; k < one->child_count(); ++k) {
            const A_node* c = one->child(k);
            if (!c || c->namespace_uri() != kA)
                continue;
            const std::u16string_view name = c->local_name();
            std::vector<std::pair<double, double>> pts;
            for (std::uint32_t j = 0; j < c->child_count(); ++j) {
                double x = 0, y = 0;
                if (const A_node* pt = c->child(j); pt && pt->is_named(kA, u"pt")) {
                    if (!point(pt, x, y))
                        return {};
                    pts.emplace_back(x, y);
                }
            }
            if (name == u"close") {
                path += u"x";
            } else if ((name == u"moveTo" || name == u"lnTo") && pts.size() == 1) {
                path += (name == u"moveTo" ? u"m" : u"l") + text(pts[0].first, pts[0].second);
            } else if (name == u"cubicBezTo" && pts.size() == 3) {
                path += u"c" + text(pts[0].first, pts[0].second) + u"," + text(pts[1].first, pts[1].second) + u"," +
                        text(pts[2].first, pts[2].second);
            } else if (name == u"arcTo" && pts.empty()) {
                // Along the ellipse of radii wR, hR through the current point at the visual angle
                // stAng, swAng on (60000ths of a degree, clockwise), in steps of at most 5 degrees.
                double wr = 0, hr = 0, st = 0, sw = 0;
                auto whole = [&](std::u16string_view n, double& v) {
                    const auto t = Attr(c, n);
                    if (!t || t->empty() || t->size() > 12 || t->find_first_not_of(u"-0123456789") != std::u16string_view::npos)
                        return false;
                    v = dgxio::read_leading_number(*t).value_or(0);
                    return std::isfinite(v);
                };
                if (!whole(u"wR", wr) || !whole(u"hR", hr) || !whole(u"stAng", st) || !whole(u"swAng", sw))
                    return {};
                wr *= sx;
                hr *= sy;
                constexpr double kDegree = 3.14159265358979323846 / 180;
                // The parameter of the ellipse point seen at a visual angle.
                auto parameter = [&](double degrees) {
                    const double a = degrees * kDegree;
                    return std::atan2(wr * std::sin(a), hr * std::cos(a));
                };
                const double start = st / 60000, sweep = std::clamp(sw / 60000, -3600.0, 3600.0);
                const double t0 = parameter(start);
                const double cx0 = x0 - wr * std::cos(t0), cy0 = y0 - hr * std::sin(t0);
                const int steps = std::max(1, int(std::ceil(std::fabs(sweep) / 5)));
                for (int n = 1; n <= steps; ++n) {
                    // The visual angle's parameter keeps turning past a half circle.
                    const double visual = start + sweep * n / steps;
                    double t = parameter(visual);
                    const double turns = std::round((visual * kDegree - t) / (2 * 3.14159265358979323846));
                    t += turns * 2 * 3.14159265358979323846;
                    pts.emplace_back(cx0 + wr * std::cos(t), cy0 + hr * std::sin(t));
                }
                path += u"l";
                for (size_t n = 0; n < pts.size(); ++n)
                    path += (n ? u"," : u"") + text(pts[n].first, pts[n].second);
            } else if (name == u"quadBezTo" && pts.size() == 2) {
                const auto [qx, qy] = pts[0];
                const auto [ex, ey] = pts[1];
                path += u"c" + text(x0 + (qx - x0) * 2 / 3, y0 + (qy - y0) * 2 / 3) + u"," +
                        text(ex + (qx - ex) * 2 / 3, ey + (qy - ey) * 2 / 3) + u"," + text(ex, ey);
            } else {
                return {};
            }
            if (!pts.empty()) {
                x0 = pts.back().first;
                y0 = pts.back().second;
            }
        }
        path += u"e";
    }
    if (path.find_first_of(u"lc") == std::u16string::npos)
        return {};
    out.path = path;
    return out;
}

} // namespace

bool CustomGeometryOf(const A_node* custGeom, dgxio::CustomGeometry& geometry)
{
    const A_node* list = Child(custGeom, kA, u"pathLst");
    if (!list)
        return false;
    auto text = [](std::optional<std::u16string_view> t) { return t ? std::u16string(*t) : std::u16string(); };
    for (const auto& [local, into] : {std::pair{u"avLst", &geometry.adjust_guides}, std::pair{u"gdLst", &geometry.guides}})
        if (const A_node* guides = Child(custGeom, kA, local))
            for (std::uint32_t i = 0; i < guides->child_count(); ++i)
                if (const A_node* gd = guides->child(i); gd && gd->is_named(kA, u"gd"))
                    into->push_back({text(Attr(gd, u"name")), text(Attr(gd, u"fmla")), std::nullopt});
    // Path fill modes by their position in the list.
    static constexpr std::u16string_view kFills[] = {u"none", u"norm", u"lighten", u"lightenLess", u"darken", u"darkenLess"};
    for (std::uint32_t i = 0; i < list->child_count(); ++i) {
        const A_node* one = list->child(i);
        if (!one || !one->is_named(kA, u"path"))
            continue;
        dgxio::CGPath path;
        if (Attr(one, u"w"))
            path.width = Number(one, u"w", 0);
        if (Attr(one, u"h"))
            path.height = Number(one, u"h", 0);
        if (const auto fill = Attr(one, u"fill"))
            for (std::uint32_t k = 0; k < std::size(kFills); ++k)
                if (kFills[k] == *fill)
                    path.fill = k + 1;
        if (const auto stroke = Attr(one, u"stroke"))
            path.stroke = *stroke == u"1" || *stroke == u"true";
        for (std::uint32_t k = 0; k < one->child_count(); ++k) {
            const A_node* c = one->child(k);
            if (!c || c->namespace_uri() != kA)
                continue;
            const std::u16string_view name = c->local_name();
            dgxio::DrawCommand command;
            if (name == u"close") {
                command.kind = dgxio::DrawKind::close;
            } else if (name == u"arcTo") {
                command.kind = dgxio::DrawKind::arcTo;
                for (std::u16string_view v : {u"wR", u"hR", u"stAng", u"swAng"})
                    command.values.push_back(text(Attr(c, v)));
            } else if (name == u"moveTo" || name == u"lnTo" || name == u"cubicBezTo" || name == u"quadBezTo") {
                command.kind = name == u"moveTo"       ? dgxio::DrawKind::moveTo
                               : name == u"lnTo"       ? dgxio::DrawKind::lnTo
                               : name == u"cubicBezTo" ? dgxio::DrawKind::cubicBezTo
                                                       : dgxio::DrawKind::quadBezTo;
                for (std::uint32_t j = 0; j < c->child_count(); ++j)
                    if (const A_node* pt = c->child(j); pt && pt->is_named(kA, u"pt")) {
                        command.values.push_back(text(Attr(pt, u"x")));
                        command.values.push_back(text(Attr(pt, u"y")));
                    }
            }
            // An element of no known kind stays a command without kind, which builds as nothing.
            path.commands.push_back(std::move(command));
        }
        geometry.paths.push_back(std::move(path));
    }
    return !geometry.paths.empty();
}

namespace {

bool Flag(const A_node* node, std::u16string_view local)
{
    const auto text = Attr(node, local);
    return text && (*text == u"1" || *text == u"true" || *text == u"on");
}

std::u16string Points(double twips)
{
    return dgxio::format_number(std::clamp(twips, -kMaxTwips, kMaxTwips) / 20) + u"pt";
}

std::u16string Hex(std::uint32_t rgb)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string out = u"#";
    for (int shift = 20; shift >= 0; shift -= 4)
        out.push_back(digits[(rgb >> shift) & 15]);
    return out;
}

// ---- colours ----

struct Rgb {
    double r = 0, g = 0, b = 0; // 0..1
};

Rgb FromHex(std::uint32_t v)
{
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

std::uint32_t ToHex(const Rgb& c)
{
    auto byte = [](double x) { return std::uint32_t(std::lround(std::clamp(x, 0.0, 1.0) * 255)); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Luminance modulation and offset work on the colour's HSL lightness.
Rgb ScaleLightness(const Rgb& c, double mod, double off)
{
    const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    double h = 0, s = 0, l = (mx + mn) / 2;
    if (mx > mn) {
        const double d = mx - mn;
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == c.r)
            h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
        else if (mx == c.g)
            h = (c.b - c.r) / d + 2;
        else
            h = (c.r - c.g) / d + 4;
        h /= 6;
    }
    l = std::clamp(l * mod + off, 0.0, 1.0);
    if (s == 0)
        return {l, l, l};
    auto hue = [](double p, double q, double t) {
        t = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    return {hue(p, q, h + 1.0 / 3), hue(p, q, h), hue(p, q, h - 1.0 / 3)};
}

// Scheme colour names to the theme's slots (dk1 lt1 dk2 lt2 accent1..6 hlink folHlink).
std::optional<size_t> ThemeSlot(std::u16string_view name)
{
    static constexpr std::pair<std::u16string_view, size_t> slots[] = {
        {u"dk1", 0},     {u"tx1", 0},     {u"lt1", 1},     {u"bg1", 1},     {u"dk2", 2},      {u"tx2", 2},
        {u"lt2", 3},     {u"bg2", 3},     {u"accent1", 4}, {u"accent2", 5}, {u"accent3", 6},  {u"accent4", 7},
        {u"accent5", 8}, {u"accent6", 9}, {u"hlink", 10},  {u"folHlink", 11}};
    for (const auto& [n, slot] : slots)
        if (n == name)
            return slot;
    return std::nullopt;
}

// The colours of the default Office theme, for a scheme colour the document's theme lacks.
constexpr std::uint32_t kOfficeTheme[12] = {0x000000, 0xFFFFFF, 0x44546A, 0xE7E6E6, 0x4472C4, 0xED7D31,
                                            0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};

// Six hex digits as 0xRRGGBB; none for anything else.
std::optional<std::uint32_t> HexDigits(std::optional<std::u16string_view> text)
{
    if (!text || text->size() != 6)
        return std::nullopt;
    std::uint32_t v = 0;
    for (char16_t c : *text) {
        const int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
        if (d < 0)
            return std::nullopt;
        v = v << 4 | std::uint32_t(d);
    }
    return v;
}

dgxio::color::RGBA Rgba(std::uint32_t rgb, double alpha = 1)
{
    return {float(((rgb >> 16) & 255) / 255.0), float(((rgb >> 8) & 255) / 255.0), float((rgb & 255) / 255.0),
            float(alpha)};
}

// A DrawingML colour element (srgbClr, schemeClr, prstClr, sysClr, scrgbClr) with its shade,
// tint and luminance changes, as 0xRRGGBB; none for anything else.
// The colour a colour element names before its changes; none for phClr and what is no colour.
std::optional<std::uint32_t> BaseColourOf(const A_node* e, const ThemeColorMap& theme)
{
    if (!e || e->namespace_uri() != kA)
        return std::nullopt;
    const std::u16string_view kind = e->local_name();
    std::optional<std::uint32_t> base;
    const auto val = Attr(e, u"val");
    if (kind == u"srgbClr") {
        base = HexDigits(val);
    } else if (kind == u"schemeClr" && val) {
        if (const auto slot = ThemeSlot(*val))
            base = theme[*slot].value_or(kOfficeTheme[*slot]);
    } else if (kind == u"sysClr") {
        base = HexDigits(Attr(e, u"lastClr"));
        if (!base)
            base = val && *val == u"window" ? 0xFFFFFF : 0x000000;
    } else if (kind == u"prstClr" && val) {
        static const dgxio::color::ManagerRef manager = dgxio::color::create_manager();
        std::u16string name(*val);
        for (char16_t& c : name)
            c = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        if (const dgxio::color::ValueRef v = dgxio::read_vml_colour(*manager, u"", name)) {
            const dgxio::color::RGBA c = v->Resolve(manager->CreateScheme());
            base = std::uint32_t(dgxio::channel_byte(c.r)) << 16 | std::uint32_t(dgxio::channel_byte(c.g)) << 8 |
                   dgxio::channel_byte(c.b);
        }
    } else if (kind == u"scrgbClr") {
        // Linear percentages to sRGB bytes.
        auto channel = [&](std::u16string_view a) {
            const double x = std::clamp(Number(e, a, 0) / 100000, 0.0, 1.0);
            return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
        };
        base = ToHex({channel(u"r"), channel(u"g"), channel(u"b")});
    }
    return base;
}

std::optional<std::uint32_t> ColourOf(const A_node* e, const ThemeColorMap& theme)
{
    const std::optional<std::uint32_t> base = BaseColourOf(e, theme);
    if (!base)
        return std::nullopt;
    Rgb c = FromHex(*base);
    double mod = 1, off = 0;
    for (std::uint32_t i = 0; i < e->child_count(); ++i) {
        const A_node* t = e->child(i);
        if (!t || t->namespace_uri() != kA)
            continue;
        const double v = std::clamp(Number(t, u"val", 100000) / 100000, -10.0, 10.0);
        if (t->local_name() == u"shade")
            c = {c.r * v, c.g * v, c.b * v};
        else if (t->local_name() == u"tint")
            c = {1 - (1 - c.r) * v, 1 - (1 - c.g) * v, 1 - (1 - c.b) * v};
        else if (t->local_name() == u"lumMod")
            mod *= v;
        else if (t->local_name() == u"lumOff")
            off += v;
    }
    if (mod != 1 || off != 0)
        c = ScaleLightness(c, mod, off);
    return ToHex(c);
}

dgxio::color::SchemeRef ColourScheme(dgxio::color::Manager& manager, const ThemeColorMap& theme)
{
    dgxio::color::SchemeRef scheme = manager.CreateScheme();
    SetThemeColours(*scheme, manager, theme);
    return scheme;
}

// Channels to the nearest byte.
ResolvedColour Resolved(const dgxio::color::RGBA& c)
{
    auto byte = [](float v) { return std::uint32_t(std::lround(std::clamp(double(v), 0.0, 1.0) * 255)); };
    return {byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b), std::clamp(double(c.a), 0.0, 1.0)};
}

// The colour of the first colour element among the node's children.
std::optional<std::uint32_t> FirstColour(const A_node* node, const ThemeColorMap& theme)
{
    for (std::uint32_t i = 0; node && i < node->child_count(); ++i)
        if (auto c = ColourOf(node->child(i), theme))
            return c;
    return std::nullopt;
}

// A fill's colour: solid, the first stop of a gradient, a pattern's foreground. Kind: 0 none
// given, 1 no fill, 2 a colour.
struct Paint {
    int kind = 0;
    std::uint32_t rgb = 0;
};

Paint FillOf(const A_node* props, const ThemeColorMap& theme)
{
    for (std::uint32_t i = 0; props && i < props->child_count(); ++i) {
        const A_node* f = props->child(i);
        if (!f || f->namespace_uri() != kA)
            continue;
        const std::u16string_view n = f->local_name();
        if (n == u"noFill")
            return {1, 0};
        std::optional<std::uint32_t> c;
        if (n == u"solidFill")
            c = FirstColour(f, theme);
        else if (n == u"gradFill")
            c = FirstColour(Child(Child(f, kA, u"gsLst"), kA, u"gs"), theme);
        else if (n == u"pattFill")
            c = FirstColour(Child(f, kA, u"fgClr"), theme);
        else
            continue;
        if (c)
            return {2, *c};
        return {};
    }
    return {};
}

// A style reference (lnRef, fillRef): index 0 asks for none, else its colour.
Paint StyleRef(const A_node* style, std::u16string_view local, const ThemeColorMap& theme)
{
    const A_node* ref = Child(style, kA, local);
    if (!ref)
        return {};
    if (Number(ref, u"idx", 1) == 0)
        return {1, 0};
    if (auto c = FirstColour(ref, theme))
        return {2, *c};
    return {};
}

// The shape type a preset name draws as; rectangle for a name without one.
std::int32_t PresetShapeType(std::u16string_view name)
{
    const std::int32_t preset = dgxio::HELPER::preset_number(name);
    if (preset == 0)
        return 1;
    if (auto t = dgxio::cnv::connector_preset_to_type.find(preset))
        return *t;
    if (dgxio::cnv::ShapeRef c = dgxio::cnv::x2p::shapes().find(preset))
        return c->target();
    if (auto t = dgxio::cnv::preset_to_type.find(preset))
        return *t;
    return 1;
}

// The VML adj of a preset's guides ("val N" each), through the preset's converter; empty
// without guides, converter or a run of adjust values from the first.
std::u16string PresetAdj(const A_node* geometry, std::u16string_view preset)
{
    const A_node* list = Child(geometry, kA, u"avLst");
    const std::int32_t number = dgxio::HELPER::preset_number(preset);
    dgxio::cnv::ShapeRef converter = number ? dgxio::cnv::x2p::shapes().find(number) : dgxio::cnv::ShapeRef();
    if (!list || !converter)
        return {};
    dgxio::PresetGeometry g;
    g.preset = number;
    for (std::uint32_t i = 0; i < list->child_count(); ++i) {
        const A_node* gd = list->child(i);
        const auto name = gd && gd->is_named(kA, u"gd") ? Attr(gd, u"name") : std::nullopt;
        const auto formula = gd ? Attr(gd, u"fmla") : std::nullopt;
        if (!name || !formula || formula->rfind(u"val ", 0) != 0)
            continue;
        const std::optional<double> value = dgxio::read_leading_number(formula->substr(4));
        if (!value || !std::isfinite(*value) || std::fabs(*value) > 2e9)
            continue;
        g.guides.push_back({std::u16string(*name), std::u16string(*formula), std::int32_t(*value)});
    }
    if (g.guides.empty())
        return {};
    g.adjust.assign(10, dgxio::AdjustValue{});
    converter->convert_all(g, 1);
    // adj holds values by position: only a run from the first is written.
    std::erase_if(g.adjust, [](const dgxio::AdjustValue& a) { return a.index < 0; });
    std::sort(g.adjust.begin(), g.adjust.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    for (size_t i = 0; i < g.adjust.size(); ++i)
        if (g.adjust[i].index != std::int32_t(i)) {
            g.adjust.resize(i);
            break;
        }
    return dgxio::write_adj(g);
}

// Where a shape stands, in twips of its reference (VML's style names the references).
struct Place {
    double x = 0, y = 0, w = 0, h = 0;
    bool absolute = false;
    std::u16string hRelative, vRelative, hAlign, vAlign;
    std::optional<std::uint32_t> wrap; // VML wrap literal position: topAndBottom 1, square 2, none 3
    std::optional<std::uint32_t> side; // the text's side of a square wrap: both 1, left 2, right 3, largest 4
};

std::u16string_view HorizontalReference(std::uint32_t from)
{
    // Positions in ST_RelFromH, from 1.
    switch (from) {
    case 1: return u"margin";
    case 2: return u"page";
    case 4: return u"char";
    case 5: return u"left-margin-area";
    case 6: return u"right-margin-area";
    case 7: return u"inner-margin-area";
    case 8: return u"outer-margin-area";
    default: return u"text";
    }
}

std::u16string_view VerticalReference(std::uint32_t from)
{
    switch (from) {
    case 1: return u"margin";
    case 2: return u"page";
    case 4: return u"line";
    case 5: return u"top-margin-area";
    case 6: return u"bottom-margin-area";
    case 7: return u"inner-margin-area";
    case 8: return u"outer-margin-area";
    default: return u"text";
    }
}

double Offset(const xmlbind::impl::A_string_element* e)
{
    return double(PositionOffset(e)) / EmuPerTwip;
}

template <class Item>
bool ExtentOf(Item* item, Place& place)
{
    const dml::C_CT_PositiveSize2D* extent = item->get_extent();
    if (!extent || !extent->get_cx().has() || !extent->get_cy().has())
        return false;
    place.w = double(extent->get_cx().value) / EmuPerTwip;
    place.h = double(extent->get_cy().value) / EmuPerTwip;
    return true;
}

Place AnchorPlace(wd::C_CT_Anchor* anchor)
{
    Place p;
    p.absolute = true;
    if (auto* h = anchor->get_positionH()) {
        p.hRelative = HorizontalReference(h->get_relativeFrom().has() ? h->get_relativeFrom().value : 3);
        p.x = Offset(h->get_posOffset());
        p.hAlign = AlignLiteral(h->get_align(), false);
    }
    if (auto* v = anchor->get_positionV()) {
        p.vRelative = VerticalReference(v->get_relativeFrom().has() ? v->get_relativeFrom().value : 3);
        p.y = Offset(v->get_posOffset());
        p.vAlign = AlignLiteral(v->get_align(), true);
    }
    if (anchor->get_wrapNone())
        p.wrap = 3;
    else if (anchor->get_wrapTopAndBottom())
        p.wrap = 1;
    else
        p.wrap = 2;
    // Both lists run both (bothSides), left, right, largest from 1.
    auto side = [&](const auto* e) {
        if (e && e->get_wrapText().has() && e->get_wrapText().value >= 1 && e->get_wrapText().value <= 4)
            p.side = e->get_wrapText().value;
    };
    side(anchor->get_wrapSquare());
    side(anchor->get_wrapTight());
    side(anchor->get_wrapThrough());
    return p;
}

// The w10:wrap of a place that has a wrap.
template <class Element>
void WrapInto(Element* e, const Place& place)
{
    auto* w = e->append_wrap();
    w->set_type(xmlbind::opt_u32(*place.wrap));
    if (place.side && *place.side != 1)
        w->set_side(xmlbind::opt_u32(*place.side));
}

// A group's children map their coordinate space (chOff, chExt) onto the group's box.
struct Mapping {
    double ox = 0, oy = 0, cx = 0, cy = 0; // child space, EMU
    double x = 0, y = 0, sx = 1, sy = 1;   // the box in twips, twips per child unit
};

class Converter {
public:
    Converter(xmlbind::impl::IOSCOPE* io, const ThemeColorMap& theme, std::vector<A_CT_base*>& out,
              GuidedOutlines* guided, const ThemeEffects* effects)
        : io(io), scope(io->ct_scope()), theme(theme), out(out), guided(guided), effects(effects)
    {
    }

    // A graphic data's child: a shape in the place, or a group whose members share it.
    void Graphic(A_node* node, const Place& place)
    {
        if (!node)
            return;
        if (node->is_named(kWps, u"wsp")) {
            Shape(node, place, 0);
        } else if (node->is_named(kWpg, u"wgp")) {
            Mapping m;
            if (GroupMapping(Child(node, kWpg, u"grpSpPr"), place.x, place.y, place.w, place.h, m))
                Members(node, m, place, 0);
        } else if (node->is_named(kWpc, u"wpc")) {
            // A drawing canvas: its members' offsets are EMU from the canvas's own corner.
            Mapping m;
            m.cx = place.w * EmuPerTwip;
            m.cy = place.h * EmuPerTwip;
            m.x = place.x;
            m.y = place.y;
            m.sx = m.sy = 1 / EmuPerTwip;
            if (m.cx > 0 && m.cy > 0)
                Members(node, m, place, 0);
        }
    }

private:
    static bool GroupMapping(const A_node* grpSpPr, double x, double y, double w, double h, Mapping& m)
    {
        const A_node* xfrm = Child(grpSpPr, kA, u"xfrm");
        const A_node* chOff = Child(xfrm, kA, u"chOff");
        const A_node* chExt = Child(xfrm, kA, u"chExt");
        const A_node* ext = Child(xfrm, kA, u"ext");
        m.ox = Number(chOff, u"x", 0);
        m.oy = Number(chOff, u"y", 0);
        m.cx = Number(chExt, u"cx", Number(ext, u"cx", 0));
        m.cy = Number(chExt, u"cy", Number(ext, u"cy", 0));
        if (!(m.cx > 0 && m.cy > 0 && w > 0 && h > 0))
            return false;
        m.x = x;
        m.y = y;
        m.sx = w / m.cx;
        m.sy = h / m.cy;
        return true;
    }

    void Members(const A_node* group, const Mapping& m, const Place& place, int depth)
    {
        if (depth > 16)
            return;
        for (std::uint32_t i = 0; i < group->child_count(); ++i) {
            A_node* member = group->child(i);
            if (!member || (member->namespace_uri() != kWpg && member->namespace_uri() != kWps &&
                            member->namespace_uri() != kPic))
                continue;
            const bool shape = member->is_named(kWps, u"wsp");
            const bool picture = member->is_named(kPic, u"pic");
            // Groups within groups are grpSp; a group on a canvas is a whole wgp.
            const bool inner = member->is_named(kWpg, u"grpSp") || member->is_named(kWpg, u"wgp");
            if (!shape && !inner && !picture)
                continue;
            const A_node* props = shape ? Child(member, kWps, u"spPr") : picture ? Child(member, kPic, u"spPr")
                                                                                 : Child(member, kWpg, u"grpSpPr");
            const A_node* xfrm = Child(props, kA, u"xfrm");
            const A_node* off = Child(xfrm, kA, u"off");
            const A_node* ext = Child(xfrm, kA, u"ext");
            Place own = place;
            // The members of a group in the line stand at their places in it: placed from the
            // group's character and line, they are gathered into one object in the line
            // (placed in the line themselves, they took its start and one another's places).
            if (!place.absolute) {
                own.absolute = true;
                own.hRelative = u"char";
                own.vRelative = u"line";
            }
            own.x = m.x + (Number(off, u"x", 0) - m.ox) * m.sx;
            own.y = m.y + (Number(off, u"y", 0) - m.oy) * m.sy;
            own.w = Number(ext, u"cx", 0) * m.sx;
            own.h = Number(ext, u"cy", 0) * m.sy;
            if (shape) {
                Shape(member, own, 0);
            } else if (picture) {
                Picture(member, own);
            } else {
                Mapping inside;
                if (GroupMapping(Child(member, kWpg, u"grpSpPr"), own.x, own.y, own.w, own.h, inside))
                    Members(member, inside, own, depth + 1);
            }
        }
    }

    void Shape(A_node* wsp, const Place& place, int)
    {
        if (!(place.w >= 0 && place.h >= 0 && place.w <= kMaxTwips && place.h <= kMaxTwips))
            return;
        const A_node* spPr = Child(wsp, kWps, u"spPr");
        const A_node* style = Child(wsp, kWps, u"style");
        const A_node* xfrm = Child(spPr, kA, u"xfrm");
        const A_node* geometry = Child(spPr, kA, u"prstGeom");
        const auto preset = geometry ? Attr(geometry, u"prst") : std::nullopt;
        std::int32_t type = preset ? PresetShapeType(*preset) : 1;
        if (Flag(Child(wsp, kWps, u"cNvSpPr"), u"txBox"))
            type = 202;
        const bool connector = Child(wsp, kWps, u"cNvCnPr") != nullptr;
        if (connector || type == 20 || (type >= 32 && type <= 40))
            return Line(wsp, place, xfrm, spPr, style);

        std::u16string css = PlaceStyle(place, place.w, place.h);
        if (const double rot = Number(xfrm, u"rot", 0); rot != 0)
            css += u";rotation:" + dgxio::format_number(std::fmod(rot / 60000, 360.0));
        if (Flag(xfrm, u"flipH") || Flag(xfrm, u"flipV"))
            css += std::u16string(u";flip:") + (Flag(xfrm, u"flipH") ? u"x" : u"") + (Flag(xfrm, u"flipV") ? u"y" : u"");
        const A_node* body = Child(wsp, kWps, u"bodyPr");
        if (const auto anchor = Attr(body, u"anchor"))
            css += *anchor == u"ctr" ? u";v-text-anchor:middle" : *anchor == u"b" ? u";v-text-anchor:bottom" : u";v-text-anchor:top";

        auto* shape = vml::C_CT_Shape::create(scope);
        if (!shape)
            return;
        // A custom outline is a freeform's path; one VML cannot take stays a rectangle.
        const VmlOutline outline = !preset && type != 202
                                       ? CustomOutline(Child(spPr, kA, u"custGeom"), Number(Child(xfrm, kA, u"ext"), u"cx", 0),
                                                       Number(Child(xfrm, kA, u"ext"), u"cy", 0))
                                       : VmlOutline();
        if (!outline.path.empty()) {
            shape->set_path_attr(xmlbind::opt_string(outline.path));
            const std::string size =
                std::to_string(std::llround(outline.width)) + "," + std::to_string(std::llround(outline.height));
            shape->set_coordsize(xmlbind::opt_string(std::u16string(size.begin(), size.end())));
        } else {
            const std::string number = std::to_string(type);
            shape->set_type(xmlbind::opt_string(u"#_x0000_t" + std::u16string(number.begin(), number.end())));
            // One whose points or arcs name guides is built by the drawing server once placed.
            const A_node* custom = Child(spPr, kA, u"custGeom");
            const double cx = Number(Child(xfrm, kA, u"ext"), u"cx", 0), cy = Number(Child(xfrm, kA, u"ext"), u"cy", 0);
            if (guided && custom && !preset && type != 202 && cx > 0 && cy > 0)
                (*guided)[shape] = {custom, cx, cy};
        }
        shape->set_style(xmlbind::opt_string(css));
        if (preset)
            if (const std::u16string adj = PresetAdj(geometry, *preset); !adj.empty())
                shape->set_adj(xmlbind::opt_string(adj));
        Paint fill = FillOf(spPr, theme);
        if (fill.kind == 0)
            fill = StyleRef(style, u"fillRef", theme);
        if (fill.kind == 1)
            shape->set_filled(xmlbind::opt_bool(false));
        else if (fill.kind == 2)
            shape->set_fillcolor(xmlbind::opt_string(Hex(fill.rgb)));
        Shade(shape, spPr);
        Pattern(shape, spPr);
        Stroke(shape, spPr, style);
        if (const std::optional<ShadowValues> look = ShadowOf(spPr, style))
            Shadow(shape, *look);
        if (place.wrap)
            WrapInto(shape, place);
        if (A_node* content = Child(Child(wsp, kWps, u"txbx"), kW, u"txbxContent")) {
            xmlbind::impl::IOCONTEXT ctx;
            A_CT_base* text = io->catch_element(&ctx, content, nullptr);
            if (text && text->type_id() != xmlbind::impl::generic_element_id) {
                auto inset = [&](std::u16string_view side) -> std::optional<double> {
                    if (!Attr(body, side))
                        return std::nullopt;
                    return Number(body, side, -1);
                };
                // A text box that names no line or fill has none; VML's default would give it both.
                if (type == 202 || type == 1) {
                    if (fill.kind == 0 && !shape->get_filled().has())
                        shape->set_filled(xmlbind::opt_bool(false));
                    if (!shape->get_stroked().has() && !shape->get_strokecolor().has())
                        shape->set_stroked(xmlbind::opt_bool(false));
                }
                auto* box = shape->append_textbox();
                box->put_txbxContent(text);
                box->set_inset(xmlbind::opt_string(VmlInsetOfBody(inset(u"lIns"), inset(u"tIns"), inset(u"rIns"), inset(u"bIns"))));
                // A shape that grows to fit its text, as VML says it.
                if (Child(body, kA, u"spAutoFit"))
                    box->set_style(xmlbind::opt_string(u"mso-fit-shape-to-text:t"));
            }
        }
        out.push_back(shape);
    }

    // The shape's outer shadow: its own effect list's, else the one of the theme's effect style its
    // effectRef names (an own list without a shadow keeps the style's, as LibreOffice reads it).
    std::optional<ShadowValues> ShadowOf(const A_node* spPr, const A_node* style) const
    {
        const A_node* list = Child(spPr, kA, u"effectLst");
        if (const A_node* outer = Child(list, kA, u"outerShdw")) {
            ShadowValues v;
            v.dist = Number(outer, u"dist", 0);
            v.dir = Number(outer, u"dir", 0);
            // The colour with all its changes, its alpha among them.
            for (std::uint32_t i = 0; i < outer->child_count(); ++i)
                if (const std::optional<ResolvedColour> c = ResolveColour(outer->child(i), theme)) {
                    v.rgb = c->rgb;
                    if (c->alpha < 0.9995)
                        v.alpha = c->alpha;
                    break;
                }
            // Scale (thousandths of a percent, or "N%") and skew (60000ths of a degree).
            auto ratio = [&](std::u16string_view local) -> std::optional<double> {
                const auto text = Attr(outer, local);
                if (!text)
                    return std::nullopt;
                return Number(outer, local, 100000) / (text->find(u'%') != std::u16string_view::npos ? 100 : 100000);
            };
            auto degrees = [&](std::u16string_view local) -> std::optional<double> {
                if (!Attr(outer, local))
                    return std::nullopt;
                return Number(outer, local, 0) / 60000;
            };
            v.sx = ratio(u"sx");
            v.sy = ratio(u"sy");
            v.kx = degrees(u"kx");
            v.ky = degrees(u"ky");
            return v;
        }
        const A_node* ref = Child(style, kA, u"effectRef");
        if (!ref || !effects || effects->empty())
            return std::nullopt;
        // 1-based, held to the list: 0 gives none, past the end (or negative) the last style.
        const double idx = Number(ref, u"idx", 0);
        if (idx == 0)
            return std::nullopt;
        const size_t at = idx < 0 || idx >= double(effects->size()) ? effects->size() - 1 : size_t(std::max(idx, 1.0)) - 1;
        std::optional<ShadowValues> v = (*effects)[at];
        if (v && v->colour) {
            // The style's colour with its changes, phClr standing for the reference's colour.
            std::optional<ResolvedColour> reference;
            for (std::uint32_t i = 0; i < ref->child_count() && !reference; ++i)
                reference = ResolveColour(ref->child(i), theme);
            const ResolvedColour c = v->colour(reference);
            v->rgb = c.rgb;
            v->alpha = c.alpha < 0.9995 ? std::optional<double>(c.alpha) : std::nullopt;
        }
        return v;
    }

    // An outer shadow as VML's: its offset from its distance (EMU) and direction, its alpha as the
    // opacity, its scale and skew as the matrix.
    void Shadow(vml::C_CT_Shape* shape, const ShadowValues& v)
    {
        auto* shadow = shape->append_shadow();
        if (!shadow)
            return;
        const double dist = std::clamp(std::isfinite(v.dist) ? v.dist : 0.0, 0.0, 1584.0 * 12700) / 12700;
        const double dir = (std::isfinite(v.dir) ? v.dir : 0.0) / 60000 * 3.14159265358979323846 / 180;
        shadow->set_on(xmlbind::opt_bool(true));
        if (v.rgb)
            shadow->set_color(xmlbind::opt_string(Hex(*v.rgb)));
        if (v.alpha && std::isfinite(*v.alpha))
            shadow->set_opacity(xmlbind::opt_string(dgxio::print_vml_fraction(std::clamp(*v.alpha, 0.0, 1.0))));
        shadow->set_offset(xmlbind::opt_string(dgxio::format_number(dist * std::cos(dir)) + u"pt," +
                                               dgxio::format_number(dist * std::sin(dir)) + u"pt"));
        const std::u16string matrix = VmlShadowMatrix(ShadowScaleOf(v.sx, v.sy, v.kx, v.ky));
        if (!matrix.empty())
            shadow->set_matrix(xmlbind::opt_string(matrix));
    }

    // A shape's own gradFill as VML's shade. Linear: from color2 (its first stop) to the fill
    // colour (its last), its angle turned from the newer markup's x axis the other way. Path: a
    // radial shade from the fill colour (its first stop) at its fill rectangle to color2 (its
    // last). Stops between are not kept.
    void Shade(vml::C_CT_Shape* shape, const A_node* spPr)
    {
        // The first fill child decides, as for the colour.
        const A_node* grad = nullptr;
        for (std::uint32_t i = 0; spPr && i < spPr->child_count(); ++i) {
            const A_node* f = spPr->child(i);
            const std::u16string_view n = f && f->namespace_uri() == kA ? f->local_name() : std::u16string_view();
            if (n == u"gradFill")
                grad = f;
            if (n == u"gradFill" || n == u"noFill" || n == u"solidFill" || n == u"pattFill" || n == u"blipFill")
                break;
        }
        if (!grad) {
            PictureFill(shape, spPr);
            return;
        }
        const A_node* list = Child(grad, kA, u"gsLst");
        std::vector<std::pair<double, std::uint32_t>> stops;
        for (std::uint32_t i = 0; list && i < list->child_count(); ++i)
            if (const A_node* gs = list->child(i); gs && gs->is_named(kA, u"gs"))
                if (const std::optional<std::uint32_t> c = FirstColour(gs, theme)) {
                    // Thousandths of a percent, or "N%".
                    const auto text = Attr(gs, u"pos");
                    const double pos = Number(gs, u"pos", 0) * (text && text->find(u'%') != std::u16string_view::npos ? 1000 : 1);
                    stops.emplace_back(std::clamp(pos, 0.0, 100000.0), *c);
                }
        if (stops.size() < 2)
            return;
        std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        auto* fill = shape->append_fill();
        if (!fill)
            return;
        constexpr std::uint32_t kGradient = 2, kRadial = 3; // fill type literals, by position
        if (const A_node* path = Child(grad, kA, u"path")) {
            // A path shade from its first stop at the fill rectangle's top left (VML's focus
            // position) to its last at the edge.
            const A_node* rect = Child(path, kA, u"fillToRect");
            auto side = [&](std::u16string_view local) {
                const auto text = Attr(rect, local);
                const double v = Number(rect, local, 0) / (text && text->find(u'%') != std::u16string_view::npos ? 100 : 100000);
                return std::clamp(v, 0.0, 1.0);
            };
            fill->set_type(xmlbind::opt_u32(kRadial));
            shape->set_fillcolor(xmlbind::opt_string(Hex(stops.front().second)));
            fill->set_color2(xmlbind::opt_string(Hex(stops.back().second)));
            fill->set_focus(xmlbind::opt_string(u"100%"));
            fill->set_focusposition(xmlbind::opt_string(dgxio::format_number(side(u"l")) + u"," +
                                                        dgxio::format_number(side(u"t"))));
            return;
        }
        fill->set_type(xmlbind::opt_u32(kGradient));
        shape->set_fillcolor(xmlbind::opt_string(Hex(stops.back().second)));
        fill->set_color2(xmlbind::opt_string(Hex(stops.front().second)));
        // Three stops whose ends share a colour (the axial shade): to the middle stop's colour at
        // its place and back, as VML's focus.
        if (stops.size() == 3 && stops[1].first > 0 && stops[1].first < 100000) {
            const Rgb a = FromHex(stops[0].second), c = FromHex(stops[2].second);
            const double d = std::sqrt(std::pow(a.r - c.r, 2) + std::pow(a.g - c.g, 2) + std::pow(a.b - c.b, 2));
            if (d < 0.01) {
                shape->set_fillcolor(xmlbind::opt_string(Hex(stops[0].second)));
                fill->set_color2(xmlbind::opt_string(Hex(stops[1].second)));
                const std::string focus = std::to_string(std::lround(stops[1].first / 1000)) + "%";
                fill->set_focus(xmlbind::opt_string(std::u16string(focus.begin(), focus.end())));
            }
        }
        double degrees = std::fmod(90 - Number(Child(grad, kA, u"lin"), u"ang", 5400000) / 60000, 360.0);
        if (degrees < 0)
            degrees += 360;
        if (std::llround(degrees) % 360 != 0)
            fill->set_angle(xmlbind::opt_double(double(std::llround(degrees) % 360)));
    }

    // A shape's own blipFill as VML's picture fill: stretched (frame) or tiled, naming the
    // embedded picture's relationship. Nothing when the first fill child is another fill.
    void PictureFill(vml::C_CT_Shape* shape, const A_node* spPr)
    {
        const A_node* blip = nullptr;
        for (std::uint32_t i = 0; spPr && i < spPr->child_count(); ++i) {
            const A_node* f = spPr->child(i);
            const std::u16string_view n = f && f->namespace_uri() == kA ? f->local_name() : std::u16string_view();
            if (n == u"blipFill")
                blip = f;
            if (n == u"gradFill" || n == u"noFill" || n == u"solidFill" || n == u"pattFill" || n == u"blipFill")
                break;
        }
        const auto id = QualifiedAttr(Child(blip, kA, u"blip"), kR, u"embed");
        if (!id || id->empty())
            return;
        if (auto* fill = shape->append_fill()) {
            constexpr std::uint32_t kTile = 4, kFrame = 6; // fill type literals, by position
            fill->set_type(xmlbind::opt_u32(Child(blip, kA, u"tile") ? kTile : kFrame));
            fill->set_rel_id(xmlbind::opt_string(std::u16string(*id)));
        }
    }

    // A shape's own pattFill as VML's pattern: the foreground is the fill colour (FillOf), the
    // background color2, the preset's name the title (the import takes the pattern from it).
    // Nothing when the first fill child is another fill.
    void Pattern(vml::C_CT_Shape* shape, const A_node* spPr)
    {
        const A_node* pattern = nullptr;
        for (std::uint32_t i = 0; spPr && i < spPr->child_count(); ++i) {
            const A_node* f = spPr->child(i);
            const std::u16string_view n = f && f->namespace_uri() == kA ? f->local_name() : std::u16string_view();
            if (n == u"pattFill")
                pattern = f;
            if (n == u"gradFill" || n == u"noFill" || n == u"solidFill" || n == u"pattFill" || n == u"blipFill")
                break;
        }
        if (!pattern)
            return;
        if (auto* fill = shape->append_fill()) {
            constexpr std::uint32_t kPattern = 5; // fill type literal, by position
            fill->set_type(xmlbind::opt_u32(kPattern));
            if (const auto preset = Attr(pattern, u"prst"))
                fill->set_title(xmlbind::opt_string(std::u16string(*preset)));
            if (const std::optional<std::uint32_t> back = FirstColour(Child(pattern, kA, u"bgClr"), theme))
                fill->set_color2(xmlbind::opt_string(Hex(*back)));
        }
    }

    // A picture member as the VML shape showing it: its embedded picture's relationship.
    void Picture(const A_node* pic, const Place& place)
    {
        const auto id = QualifiedAttr(Child(Child(pic, kPic, u"blipFill"), kA, u"blip"), kR, u"embed");
        if (!id || id->empty() || !(place.w > 0 && place.h > 0 && place.w <= kMaxTwips && place.h <= kMaxTwips))
            return;
        auto* shape = vml::C_CT_Shape::create(scope);
        if (!shape)
            return;
        shape->set_style(xmlbind::opt_string(PlaceStyle(place, place.w, place.h)));
        if (auto* data = shape->append_imagedata()) {
            data->set_rel_id(xmlbind::opt_string(std::u16string(*id)));
            // The crop goes as the VML's fractions: srcRect's sides are thousandths of a percent.
            const A_node* crop = Child(Child(pic, kPic, u"blipFill"), kA, u"srcRect");
            auto side = [&](std::u16string_view local) -> xmlbind::opt_string {
                const auto text = Attr(crop, local);
                const double n = Number(crop, local, 0);
                if (!text || n <= 0)
                    return {};
                const double per = text->find(u'%') != std::u16string_view::npos ? 100 : 100000;
                return xmlbind::opt_string(dgxio::format_general(n / per));
            };
            data->set_cropleft(side(u"l"));
            data->set_croptop(side(u"t"));
            data->set_cropright(side(u"r"));
            data->set_cropbottom(side(u"b"));
        }
        out.push_back(shape);
    }

    template <class Element>
    void Stroke(Element* e, const A_node* spPr, const A_node* style)
    {
        const A_node* ln = Child(spPr, kA, u"ln");
        Paint line = FillOf(ln, theme);
        if (line.kind == 0)
            line = StyleRef(style, u"lnRef", theme);
        if (line.kind == 1)
            e->set_stroked(xmlbind::opt_bool(false));
        else if (line.kind == 2)
            e->set_strokecolor(xmlbind::opt_string(Hex(line.rgb)));
        if (const double w = Number(ln, u"w", -1); w >= 0 && w < 1e9)
            e->set_strokeweight(xmlbind::opt_string(Points(w / EmuPerTwip)));
        // Dash and arrowheads as a v:stroke, through the drawing layer's codes.
        static constexpr std::u16string_view kDash[] = {u"solid", u"dot", u"dash", u"lgDash", u"dashDot", u"lgDashDot",
                                                        u"lgDashDotDot", u"sysDash", u"sysDot", u"sysDashDot",
                                                        u"sysDashDotDot"};
        static constexpr std::u16string_view kEnd[] = {u"none", u"triangle", u"stealth", u"diamond", u"oval", u"arrow"};
        static constexpr std::u16string_view kSize[] = {u"sm", u"med", u"lg"};
        // The drawing layer's code of a literal of the list, then its VML position.
        auto vml = [](std::optional<std::u16string_view> text, auto& names, const dgxio::CodeMap& dml,
                      const dgxio::CodeMap& vmlMap) -> xmlbind::opt_u32 {
            for (size_t i = 0; text && i < std::size(names); ++i)
                if (names[i] == *text)
                    if (const std::optional<std::int32_t> code = dml.forward(std::int32_t(i + 1)))
                        if (const std::optional<std::int32_t> p = vmlMap.backward(*code); p && *p > 0)
                            return xmlbind::opt_u32(std::uint32_t(*p));
            return {};
        };
        const A_node* dash = Child(ln, kA, u"prstDash");
        const A_node* head = Child(ln, kA, u"headEnd");
        const A_node* tail = Child(ln, kA, u"tailEnd");
        if (!dash && !head && !tail)
            return;
        auto* stroke = e->append_stroke();
        if (!stroke)
            return;
        if (const auto d = Attr(dash, u"val"))
            for (size_t i = 0; i < std::size(kDash); ++i)
                if (kDash[i] == *d)
                    if (const auto code = dgxio::dml_dash_codes.forward(std::int32_t(i + 1)); code && *code != 0)
                        if (const auto name = dgxio::dash_name(*code))
                            stroke->set_dashstyle(xmlbind::opt_string(std::u16string(*name)));
        stroke->set_startarrow(vml(Attr(head, u"type"), kEnd, dgxio::dml_line_end_type_codes, dgxio::vml_arrow_type_codes));
        stroke->set_startarrowwidth(vml(Attr(head, u"w"), kSize, dgxio::dml_line_end_width_codes, dgxio::vml_arrow_width_codes));
        stroke->set_startarrowlength(vml(Attr(head, u"len"), kSize, dgxio::dml_line_end_length_codes, dgxio::vml_arrow_length_codes));
        stroke->set_endarrow(vml(Attr(tail, u"type"), kEnd, dgxio::dml_line_end_type_codes, dgxio::vml_arrow_type_codes));
        stroke->set_endarrowwidth(vml(Attr(tail, u"w"), kSize, dgxio::dml_line_end_width_codes, dgxio::vml_arrow_width_codes));
        stroke->set_endarrowlength(vml(Attr(tail, u"len"), kSize, dgxio::dml_line_end_length_codes, dgxio::vml_arrow_length_codes));
    }

    void Line(const A_node*, const Place& place, const A_node* xfrm, const A_node* spPr, const A_node* style)
    {
        auto* line = vml::C_CT_Line::create(scope);
        if (!line)
            return;
        // The flips say which corner each end is at.
        const bool fh = Flag(xfrm, u"flipH"), fv = Flag(xfrm, u"flipV");
        auto point = [](double x, double y) { return Points(x) + u"," + Points(y); };
        line->set_from(xmlbind::opt_string(point(fh ? place.w : 0, fv ? place.h : 0)));
        line->set_to(xmlbind::opt_string(point(fh ? 0 : place.w, fv ? 0 : place.h)));
        line->set_style(xmlbind::opt_string(PlaceStyle(place, std::nullopt, std::nullopt)));
        Stroke(line, spPr, style);
        if (place.wrap)
            WrapInto(line, place);
        out.push_back(line);
    }

    static std::u16string PlaceStyle(const Place& place, std::optional<double> w, std::optional<double> h)
    {
        std::u16string css;
        if (place.absolute)
            css += u"position:absolute;margin-left:" + Points(place.x) + u";margin-top:" + Points(place.y) + u";";
        if (w)
            css += u"width:" + Points(*w) + u";height:" + Points(*h) + u";";
        if (!place.hRelative.empty())
            css += u"mso-position-horizontal-relative:" + place.hRelative + u";";
        if (!place.vRelative.empty())
            css += u"mso-position-vertical-relative:" + place.vRelative + u";";
        if (!place.hAlign.empty())
            css += u"mso-position-horizontal:" + place.hAlign + u";";
        if (!place.vAlign.empty())
            css += u"mso-position-vertical:" + place.vAlign + u";";
        if (!css.empty())
            css.pop_back();
        return css;
    }

    xmlbind::impl::IOSCOPE* io;
    xmlbind::impl::CTSCOPE* scope;
    const ThemeColorMap& theme;
    std::vector<A_CT_base*>& out;
    GuidedOutlines* guided;
    const ThemeEffects* effects;
};

} // namespace

void SetThemeColours(dgxio::color::AScheme& scheme, dgxio::color::Manager& manager, const ThemeColorMap& theme)
{
    static constexpr std::pair<dgxio::color::SchemeIndex, size_t> slots[] = {
        {13, 0}, {1, 0}, {14, 1}, {0, 1}, {15, 2}, {3, 2}, {16, 3}, {2, 3}, {4, 4}, {5, 5},
        {6, 6},  {7, 7}, {8, 8},  {9, 9}, {10, 10}, {11, 11}};
    for (const auto& [slot, at] : slots)
        scheme.SetValue(slot, manager.CreateRGB(Rgba(theme[at].value_or(kOfficeTheme[at]))));
}
std::optional<ResolvedColour> ResolveColour(const A_node* e, const ThemeColorMap& theme,
                                            std::optional<ResolvedColour> reference)
{
    if (!e || e->namespace_uri() != kA)
        return std::nullopt;
    std::optional<dgxio::color::RGBA> base;
    if (e->local_name() == u"schemeClr" && Attr(e, u"val") == u"phClr")
        base = reference ? Rgba(reference->rgb, reference->alpha) : Rgba(0);
    else if (const std::optional<std::uint32_t> named = BaseColourOf(e, theme))
        base = Rgba(*named);
    if (!base)
        return std::nullopt;
    const dgxio::color::ManagerRef manager = dgxio::color::create_manager();
    dgxio::color::C_mod_list mods;
    for (std::uint32_t i = 0; i < e->child_count(); ++i) {
        const A_node* t = e->child(i);
        if (!t || t->namespace_uri() != kA)
            continue;
        const std::u16string_view name = t->local_name();
        // Angles in 60000ths of a degree as turns; percentages in thousandths or with "%".
        double value = 0;
        if (name == u"hue" || name == u"hueOff") {
            value = Number(t, u"val", 0) / 21600000;
        } else if (const auto text = Attr(t, u"val")) {
            value = Number(t, u"val", 0) / (text->find(u'%') != std::u16string_view::npos ? 100 : 100000);
        }
        mods.append(manager->CreateModW(name, float(std::clamp(value, -1e4, 1e4))));
    }
    return Resolved(manager->CreateRGB(*base, mods)->Resolve(manager->CreateScheme()));
}

std::function<ResolvedColour(std::optional<ResolvedColour>)> DeferredColour(A_CT_base* colour, const ThemeColorMap& theme)
{
    const dgxio::color::ManagerRef manager = dgxio::color::create_manager();
    const dgxio::color::ValueRef value = dgxio::XML_color(manager).load(colour);
    if (!value)
        return {};
    const dgxio::color::SchemeRef scheme = ColourScheme(*manager, theme);
    return [manager, value, scheme](std::optional<ResolvedColour> reference) {
        const dgxio::color::ValueRef placeholder =
            manager->CreateRGB(reference ? Rgba(reference->rgb, reference->alpha) : Rgba(0));
        return Resolved(value->Resolve(scheme, placeholder));
    };
}

bool HoldsWpsGroup(A_CT_base* element)
{
    auto* drawing = element ? element->as<wml::C_CT_Drawing>() : nullptr;
    for (std::uint32_t i = 0; drawing && i < drawing->count(); ++i) {
        A_CT_base* item = drawing->clist_at(0, i);
        dml::C_CT_GraphicalObject* graphic = nullptr;
        if (auto* in = item ? item->as<wd::C_CT_Inline>() : nullptr)
            graphic = in->get_graphic();
        else if (auto* anchor = item ? item->as<wd::C_CT_Anchor>() : nullptr)
            graphic = anchor->get_graphic();
        dml::C_CT_GraphicalObjectData* data = graphic ? graphic->get_graphicData() : nullptr;
        for (std::uint32_t k = 0; data && k < data->any_count(); ++k) {
            A_CT_base* any = data->any_at(k);
            if (any && any->type_id() == xmlbind::impl::generic_element_id)
                if (const A_node* node = static_cast<xmlbind::impl::C_generic_element*>(any)->source();
                    node && (node->is_named(kWpg, u"wgp") || node->is_named(kWpc, u"wpc")))
                    return true;
        }
    }
    return false;
}

std::vector<A_CT_base*> WpsShapesAsVml(A_CT_base* element, xmlbind::impl::IOSCOPE* io, const ThemeColorMap& theme,
                                       GuidedOutlines* guided, const ThemeEffects* effects)
{
    std::vector<A_CT_base*> out;
    auto* drawing = element && io ? element->as<wml::C_CT_Drawing>() : nullptr;
    if (!drawing || !io->ct_scope())
        return out;
    Converter convert(io, theme, out, guided, effects);
    for (std::uint32_t i = 0; i < drawing->count(); ++i) {
        A_CT_base* item = drawing->clist_at(0, i);
        Place place;
        dml::C_CT_GraphicalObject* graphic = nullptr;
        if (auto* in = item ? item->as<wd::C_CT_Inline>() : nullptr) {
            if (!ExtentOf(in, place))
                continue;
            graphic = in->get_graphic();
        } else if (auto* anchor = item ? item->as<wd::C_CT_Anchor>() : nullptr) {
            place = AnchorPlace(anchor);
            if (!ExtentOf(anchor, place))
                continue;
            graphic = anchor->get_graphic();
        }
        dml::C_CT_GraphicalObjectData* data = graphic ? graphic->get_graphicData() : nullptr;
        for (std::uint32_t k = 0; data && k < data->any_count(); ++k) {
            A_CT_base* any = data->any_at(k);
            if (any && any->type_id() == xmlbind::impl::generic_element_id)
                convert.Graphic(static_cast<xmlbind::impl::C_generic_element*>(any)->source(), place);
        }
    }
    return out;
}

} // namespace docx

// ---- export ----

namespace docx {

namespace {

// The preset that draws a shape type; "rect" for one without.
std::string PresetOf(std::int32_t type)
{
    std::u16string_view name;
    if (type == 1 || type == 202)
        return "rect";
    if (type == 2)
        return "roundRect";
    if (type == 3)
        return "ellipse";
    if (auto p = dgxio::cnv::connector_type_to_preset.find(type))
        name = dgxio::HELPER::preset_name(*p);
    else if (dgxio::cnv::ShapeRef c = dgxio::cnv::p2x::shapes().find(type))
        name = dgxio::HELPER::preset_name(c->target());
    else if (auto q = dgxio::cnv::type_to_preset.find(type))
        name = dgxio::HELPER::preset_name(*q);
    if (name.empty())
        return "rect";
    return std::string(name.begin(), name.end());
}

std::string HexText(std::uint32_t rgb)
{
    char out[8];
    std::snprintf(out, sizeof out, "%06X", unsigned(rgb & 0xFFFFFF));
    return out;
}

std::string Emu(double mm10)
{
    return std::to_string(Mm10ToEmu(mm10));
}

std::string Solid(std::uint32_t rgb)
{
    return "<a:solidFill><a:srgbClr val=\"" + HexText(rgb) + "\"/></a:solidFill>";
}

} // namespace

std::string WpsDrawingXml(const WpsShape& s)
{
    const std::string cx = Emu(std::max(s.w, 0.0)), cy = Emu(std::max(s.h, 0.0));
    const std::string id = std::to_string(s.id);
    std::string wsp = "<wps:wsp>";
    wsp += s.type == 202 ? "<wps:cNvSpPr txBox=\"1\"/>" : "<wps:cNvSpPr/>";
    long long rot = std::llround(std::fmod(s.degrees, 360.0) * 60000);
    if (rot < 0)
        rot += 21600000;
    wsp += "<wps:spPr><a:xfrm" + (rot ? " rot=\"" + std::to_string(rot) + "\"" : std::string()) +
           "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy + "\"/></a:xfrm>";
    if (!s.geometry.empty()) {
        wsp += s.geometry;
    } else if (s.guides.empty()) {
        wsp += "<a:prstGeom prst=\"" + PresetOf(s.type) + "\"><a:avLst/></a:prstGeom>";
    } else {
        wsp += "<a:prstGeom prst=\"" + PresetOf(s.type) + "\"><a:avLst>";
        // Guide names are the presets' own ASCII names; anything else is left out.
        for (const auto& [name, value] : s.guides)
            if (!name.empty() && std::all_of(name.begin(), name.end(), [](char16_t ch) {
                    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9');
                }))
                wsp += "<a:gd name=\"" + std::string(name.begin(), name.end()) + "\" fmla=\"val " +
                       std::to_string(value) + "\"/>";
        wsp += "</a:avLst></a:prstGeom>";
    }
    if (s.noFill) {
        wsp += "<a:noFill/>";
    } else if (s.shade && s.shade->radial) {
        // A shade from the point: its first colour there, its second at the edge.
        auto percent = [](double v) {
            return std::to_string(std::llround(std::isfinite(v) ? std::clamp(v, 0.0, 1.0) * 100000 : 50000.0));
        };
        wsp += "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"" +
               HexText(s.fill.value_or(0xFFFFFF)) + "\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"" +
               HexText(s.shade->second) + "\"/></a:gs></a:gsLst><a:path path=\"rect\"><a:fillToRect l=\"" +
               percent(s.shade->x) + "\" t=\"" + percent(s.shade->y) + "\" r=\"" + percent(1 - s.shade->x) + "\" b=\"" +
               percent(1 - s.shade->y) + "\"/></a:path></a:gradFill>";
    } else if (s.shade) {
        // VML's shade runs from the second colour to the first; its angle turns the other way
        // from the newer markup's, which starts from the x axis. A focus puts the second colour
        // there between the first at both ends (a negative one the other way round); 100 % runs
        // from the first to the second.
        const std::string first = HexText(s.fill.value_or(0xFFFFFF)), second = HexText(s.shade->second);
        double degrees = std::fmod(90 - s.shade->angle, 360.0);
        if (degrees < 0)
            degrees += 360;
        auto stop = [](long pos, const std::string& rgb) {
            return "<a:gs pos=\"" + std::to_string(pos) + "\"><a:srgbClr val=\"" + rgb + "\"/></a:gs>";
        };
        const int focus = std::clamp(s.shade->focus, -100, 100);
        std::string stops;
        if (focus == 0 || focus == -100)
            stops = stop(0, second) + stop(100000, first);
        else if (focus == 100)
            stops = stop(0, first) + stop(100000, second);
        else if (focus > 0)
            stops = stop(0, first) + stop(focus * 1000L, second) + stop(100000, first);
        else
            stops = stop(0, second) + stop(-focus * 1000L, first) + stop(100000, second);
        wsp += "<a:gradFill rotWithShape=\"1\"><a:gsLst>" + stops + "</a:gsLst><a:lin ang=\"" +
               std::to_string(std::llround(degrees * 60000) % 21600000) + "\" scaled=\"0\"/></a:gradFill>";
    } else if (s.pattern && !s.pattern->preset.empty() &&
               std::all_of(s.pattern->preset.begin(), s.pattern->preset.end(),
                           [](char16_t ch) { return ch < 0x80 && std::isalnum(int(ch)); })) {
        wsp += "<a:pattFill prst=\"" + std::string(s.pattern->preset.begin(), s.pattern->preset.end()) + "\">" +
               (s.fill ? "<a:fgClr><a:srgbClr val=\"" + HexText(*s.fill) + "\"/></a:fgClr>" : std::string()) +
               "<a:bgClr><a:srgbClr val=\"" + HexText(s.pattern->background) + "\"/></a:bgClr></a:pattFill>";
    } else if (!s.picture.empty() &&
               std::all_of(s.picture.begin(), s.picture.end(), [](char16_t ch) { return ch < 0x80 && std::isalnum(int(ch)); })) {
        wsp += "<a:blipFill rotWithShape=\"1\"><a:blip xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships\" r:embed=\"" + std::string(s.picture.begin(), s.picture.end()) + "\"/>" +
               (s.tiled ? "<a:tile tx=\"0\" ty=\"0\" sx=\"100000\" sy=\"100000\" flip=\"none\" algn=\"tl\"/>"
                        : "<a:stretch><a:fillRect/></a:stretch>") + "</a:blipFill>";
    } else if (s.fill) {
        wsp += Solid(*s.fill);
    }
    if (s.noLine) {
        wsp += "<a:ln><a:noFill/></a:ln>";
    } else if (s.line || s.lineWidth || !s.dash.empty() || !s.head.type.empty() || !s.tail.type.empty()) {
        wsp += "<a:ln";
        if (s.lineWidth)
            wsp += " w=\"" + std::to_string(std::llround(std::clamp(*s.lineWidth, 0.0, 1000.0) * 12700)) + "\"";
        // A line without a colour of its own is VML's black: a newer line without a fill is none.
        wsp += ">" + Solid(s.line.value_or(0));
        if (!s.dash.empty())
            wsp += "<a:prstDash val=\"" + s.dash + "\"/>";
        auto end = [&](const char* name, const WpsShape::LineEnd& e) {
            if (e.type.empty() || e.type == "none")
                return;
            wsp += std::string("<a:") + name + " type=\"" + e.type + "\"" + (e.w.empty() ? "" : " w=\"" + e.w + "\"") +
                   (e.len.empty() ? "" : " len=\"" + e.len + "\"") + "/>";
        };
        end("headEnd", s.head);
        end("tailEnd", s.tail);
        wsp += "</a:ln>";
    }
    if (s.shadow) {
        // The offset as a distance (EMU) in a direction (60000ths of a degree, clockwise from x).
        const double dx = std::clamp(s.shadow->dx, -1584.0, 1584.0), dy = std::clamp(s.shadow->dy, -1584.0, 1584.0);
        double dir = std::atan2(dy, dx) * 180 / 3.14159265358979323846;
        if (dir < 0)
            dir += 360;
        wsp += "<a:effectLst><a:outerShdw dist=\"" + std::to_string(std::llround(std::hypot(dx, dy) * 12700)) +
               "\" dir=\"" + std::to_string(std::llround(dir * 60000) % 21600000) +
               "\"" + DmlShadowScale(s.shadow->scale) + " algn=\"tl\" rotWithShape=\"0\"><a:srgbClr val=\"" +
               HexText(s.shadow->rgb) + "\"" +
               (s.shadow->opacity ? "><a:alpha val=\"" + std::to_string(std::llround(std::clamp(*s.shadow->opacity, 0.0, 1.0) * 100000)) +
                                        "\"/></a:srgbClr>"
                                  : "/>") +
               "</a:outerShdw></a:effectLst>";
    }
    wsp += "</wps:spPr>";
    if (!s.content.empty())
        wsp += "<wps:txbx>" + s.content + "</wps:txbx>";
    static const char* anchors[] = {"t", "ctr", "b"};
    wsp += std::string("<wps:bodyPr anchor=\"") + anchors[std::clamp(s.valign, 0, 2)] + "\"><a:noAutofit/></wps:bodyPr></wps:wsp>";

    const FileWrap* k = s.kept;
    auto flag = [](const std::optional<bool>& v, bool otherwise) { return v.value_or(otherwise) ? "1" : "0"; };
    std::string docPr = "<wp:docPr id=\"" + id + "\" name=\"Shape " + id + "\"";
    if (k && k->shownHidden)
        docPr += std::string(" hidden=\"") + flag(k->shownHidden, false) + "\"";
    docPr += "/><wp:cNvGraphicFramePr";
    static const char* locks[] = {"noGrp", "noDrilldown", "noSelect", "noChangeAspect", "noMove", "noResize"};
    if (k && std::any_of(k->frameLocks.begin(), k->frameLocks.end(), [](const auto& v) { return v.has_value(); })) {
        docPr += "><a:graphicFrameLocks xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
        for (size_t i = 0; i < k->frameLocks.size(); ++i)
            if (k->frameLocks[i])
                docPr += std::string(" ") + locks[i] + "=\"" + flag(k->frameLocks[i], false) + "\"";
        docPr += "/></wp:cNvGraphicFramePr>";
    } else {
        docPr += "/>";
    }
    const std::string graphic =
        docPr +
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
        "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">" + wsp +
        "</a:graphicData></a:graphic>";
    auto effect = [](const std::array<LONG, 4>& e) {
        auto emu = [](LONG v) { return std::to_string(Mm10ToEmu(v)); };
        return "<wp:effectExtent l=\"" + emu(e[0]) + "\" t=\"" + emu(e[1]) + "\" r=\"" + emu(e[2]) + "\" b=\"" + emu(e[3]) + "\"/>";
    };
    const std::string extent = "<wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/>" +
                               effect(k && k->drawingEffect ? *k->drawingEffect : std::array<LONG, 4>{});
    auto distances = [&](const std::array<std::optional<DWORD>, 4>& d, std::initializer_list<size_t> which) {
        static const char* names[] = {"distT", "distB", "distL", "distR"};
        std::string out;
        for (size_t i : which)
            if (d[i])
                out += std::string(" ") + names[i] + "=\"" + std::to_string(*d[i]) + "\"";
        return out;
    };
    const std::array<std::optional<DWORD>, 4> none{0u, 0u, 0u, 0u};
    const std::string own = distances(k ? k->distance : none, {0, 1, 2, 3});
    // The wrap element of its kind, with the values its type has where the kept kind is the same;
    // square on both sides by default.
    std::string wrap = s.wrapKind == 0   ? "<wp:wrapNone/>"
                       : s.wrapKind == 4 ? "<wp:wrapTopAndBottom/>"
                                         : "<wp:wrapSquare wrapText=\"bothSides\"/>";
    if (k && s.wrapKind != 0 && k->kind == s.wrapKind) {
        static const char* sides[] = {"bothSides", "left", "right", "largest"};
        const std::string side =
            std::string(" wrapText=\"") + sides[k->side && *k->side >= 0 && *k->side <= 3 ? *k->side : 0] + "\"";
        const std::string kEffect = k->effect ? effect(*k->effect) : std::string();
        std::string outline;
        if (k->polygon.size() >= 3) {
            outline = "<wp:wrapPolygon" + std::string(k->edited ? std::string(" edited=\"") + flag(k->edited, false) + "\"" : "") +
                      "><wp:start x=\"" + std::to_string(k->polygon[0].first) + "\" y=\"" + std::to_string(k->polygon[0].second) + "\"/>";
            for (size_t i = 1; i < k->polygon.size(); ++i)
                outline += "<wp:lineTo x=\"" + std::to_string(k->polygon[i].first) + "\" y=\"" +
                           std::to_string(k->polygon[i].second) + "\"/>";
            outline += "</wp:wrapPolygon>";
        }
        switch (k->kind) {
        case 1:
            wrap = "<wp:wrapSquare" + side + distances(k->wrapDistance, {0, 1, 2, 3}) +
                   (kEffect.empty() ? "/>" : ">" + kEffect + "</wp:wrapSquare>");
            break;
        case 2:
        case 3:
            if (!outline.empty()) {
                const std::string name = k->kind == 2 ? "wp:wrapTight" : "wp:wrapThrough";
                wrap = "<" + name + side + distances(k->wrapDistance, {2, 3}) + ">" + outline + "</" + name + ">";
            }
            break;
        case 4:
            wrap = "<wp:wrapTopAndBottom" + distances(k->wrapDistance, {0, 1}) +
                   (kEffect.empty() ? "/>" : ">" + kEffect + "</wp:wrapTopAndBottom>");
            break;
        default:
            break;
        }
    }
    std::string out = "<w:drawing xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                      "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">";
    if (!s.floating) {
        out += "<wp:inline" + own + ">" + extent + graphic + "</wp:inline>";
    } else {
        out += "<wp:anchor" + own + " simplePos=\"0\" relativeHeight=\"" + std::to_string(s.order) + "\" behindDoc=\"" +
               flag(k ? k->behindDoc : std::nullopt, false) + "\" locked=\"" + flag(k ? k->locked : std::nullopt, false) +
               "\" layoutInCell=\"" + flag(k ? k->layoutInCell : std::nullopt, true) + "\"" +
               (k && k->hidden ? std::string(" hidden=\"") + flag(k->hidden, false) + "\"" : std::string()) +
               " allowOverlap=\"" + flag(k ? k->allowOverlap : std::nullopt, true) + "\">"
               "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>" + Emu(s.x) +
               "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>" + Emu(s.y) +
               "</wp:posOffset></wp:positionV>" + extent + wrap + graphic + "</wp:anchor>";
    }
    return out + "</w:drawing>";
}

std::string AddWpsChoices(const std::string& xml, const std::vector<std::pair<std::u16string, std::string>>& drawings)
{
    // The shapes come in the order the part holds them: one pass copies the part, each w:pict
    // of a shape put into its block; a shape not found after the one before keeps its VML alone.
    std::string out;
    out.reserve(xml.size() + xml.size() / 2);
    size_t pos = 0;
    for (const auto& [id, drawing] : drawings) {
        const std::string key = " id=\"" + std::string(id.begin(), id.end()) + "\"";
        const size_t at = xml.find(key, pos);
        if (at == std::string::npos)
            continue;
        const size_t open = xml.rfind("<w:pict", at);
        const size_t close = xml.find("</w:pict>", at);
        if (open == std::string::npos || open < pos || close == std::string::npos || xml.find("</w:pict>", open) != close)
            continue;
        const size_t end = close + std::strlen("</w:pict>");
        out.append(xml, pos, open - pos);
        out += "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
               "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
               "<mc:Choice Requires=\"wps\">";
        out += drawing;
        out += "</mc:Choice><mc:Fallback>";
        out.append(xml, open, end - open);
        out += "</mc:Fallback></mc:AlternateContent>";
        pos = end;
    }
    out.append(xml, pos, std::string::npos);
    return out;
}

std::string TakePictureChoices(const std::string& xml)
{
    constexpr std::string_view kBlock = ":AlternateContent";
    auto nameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    };
    std::string out;
    size_t pos = 0, from = 0;
    while (true) {
        const size_t name = xml.find(kBlock, from);
        if (name == std::string::npos)
            break;
        from = name + kBlock.size();
        // "<prefix:AlternateContent" followed by a blank or the tag's end.
        size_t lt = name;
        while (lt > 0 && nameChar(xml[lt - 1]))
            --lt;
        if (lt == 0 || xml[lt - 1] != '<' || lt == name || from >= xml.size() ||
            (xml[from] != ' ' && xml[from] != '>'))
            continue;
        const size_t open = lt - 1;
        const std::string prefix = xml.substr(lt, name - lt);
        const size_t openEnd = xml.find('>', open);
        const std::string closeTag = "</" + prefix + ":AlternateContent>";
        const size_t close = xml.find(closeTag, from);
        if (openEnd == std::string::npos || close == std::string::npos)
            break;
        const std::string_view block(xml.data() + open, close + closeTag.size() - open);
        const std::string choiceTag = "<" + prefix + ":Choice Requires=\"wps\">";
        const size_t choice = block.find(choiceTag);
        const size_t choiceEnd = block.find("</" + prefix + ":Choice>");
        const size_t tagEnd = openEnd + 1 - open; // the block's own tag, within block
        // The block's name occurs twice in it, in its own tags, when no block nests inside.
        const size_t first = 1 + prefix.size(), last = block.size() - closeTag.size() + 2 + prefix.size();
        const bool plain = choice != std::string_view::npos && choiceEnd != std::string_view::npos &&
                           choice >= tagEnd && choice < choiceEnd &&
                           block.substr(0, tagEnd).find("xmlns") == std::string_view::npos &&
                           block.find(kBlock, first + kBlock.size()) == last &&
                           block.substr(tagEnd, choice - tagEnd).find_first_not_of(" \t\r\n") == std::string_view::npos;
        const std::string_view content =
            plain ? block.substr(choice + choiceTag.size(), choiceEnd - choice - choiceTag.size()) : std::string_view();
        const bool groups = content.find("wordprocessingGroup") != std::string_view::npos ||
                            content.find("wordprocessingCanvas") != std::string_view::npos;
        const bool picture = content.find("/drawingml/2006/picture\"") != std::string_view::npos &&
                             content.find("wordprocessingShape") == std::string_view::npos;
        // One shape whose fill its fallback cannot give: a picture (LibreOffice's fallback is a
        // picture in the shape's box), a pattern (its fallback has no fill) or a path shade (its
        // fallback is the shade's first colour).
        const size_t wsp = content.find("<wps:wsp>");
        const bool shape = wsp != std::string_view::npos && content.find("<wps:wsp", wsp + 1) == std::string_view::npos &&
                           content.find("<wps:txbx") == std::string_view::npos &&
                           (content.find("<a:blipFill") != std::string_view::npos ||
                            content.find("<a:pattFill") != std::string_view::npos ||
                            (content.find("<a:gradFill") != std::string_view::npos &&
                             content.find("<a:path path=") != std::string_view::npos));
        if (!plain || groups || (!picture && !shape))
            continue;
        out.append(xml, pos, open - pos);
        out.append(content);
        pos = from = close + closeTag.size();
    }
    if (pos == 0)
        return xml;
    out.append(xml, pos, std::string::npos);
    return out;
}

std::u16string VmlInsetOfBody(std::optional<double> l, std::optional<double> t, std::optional<double> r,
                              std::optional<double> b)
{
    // Out-of-range or unreadable insets take the default, as a missing one does.
    auto side = [](std::optional<double> emu, double fallback) {
        const double v = emu && std::isfinite(*emu) && *emu >= 0 && *emu <= 51206400 ? *emu : fallback;
        return dgxio::format_number(v / 12700) + u"pt";
    };
    return side(l, 91440) + u"," + side(t, 45720) + u"," + side(r, 91440) + u"," + side(b, 45720);
}

std::string CarryTextBoxInsets(const std::string& xml)
{
    constexpr std::string_view kBody = "<wps:bodyPr", kBox = "<v:textbox", kBlock = ":AlternateContent";
    constexpr size_t npos = std::string::npos;
    // Whether the block marker at `at` (just after the prefix) belongs to a closing tag.
    auto closing = [&](size_t at) {
        size_t lt = at;
        while (lt > 0 && xml[lt - 1] != '<' && xml[lt - 1] != '>')
            --lt;
        return lt > 0 && xml[lt - 1] == '<' && lt < at && xml[lt] == '/';
    };
    auto boundary = [&](size_t at) { return at < xml.size() && (xml[at] == ' ' || xml[at] == '>' || xml[at] == '/'); };
    auto attribute = [](std::string_view tag, std::string_view name) -> std::optional<double> {
        const std::string key = " " + std::string(name) + "=\"";
        const size_t at = tag.find(key);
        if (at == std::string_view::npos)
            return std::nullopt;
        const std::string value(tag.substr(at + key.size(), tag.find('"', at + key.size()) - at - key.size()));
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        if (value.empty() || !end || *end != '\0')
            return std::nullopt;
        return v;
    };
    std::string out;
    size_t pos = 0;
    for (size_t body = xml.find(kBody); body != npos; body = xml.find(kBody, body + kBody.size())) {
        if (!boundary(body + kBody.size()))
            continue;
        // The block opening before the body, and no other body between them.
        const size_t open = xml.rfind(kBlock, body);
        if (open == npos || closing(open))
            continue;
        const size_t earlier = body > 0 ? xml.rfind(kBody, body - 1) : npos;
        if (earlier != npos && earlier > open)
            continue;
        // The block's next marker closes it; its fallback holds one box after the body.
        const size_t close = xml.find(kBlock, body);
        const size_t fallback = xml.find(":Fallback", body);
        const size_t box = xml.find(kBox, body);
        const size_t next = xml.find(kBody, body + kBody.size());
        if (close == npos || !closing(close) || fallback == npos || box == npos || fallback > box || box > close ||
            (next != npos && next < close) || !boundary(box + kBox.size()))
            continue;
        const size_t another = xml.find(kBox, box + kBox.size());
        if (another != npos && another < close)
            continue;
        const size_t bodyEnd = xml.find('>', body), boxEnd = xml.find('>', box);
        if (bodyEnd == npos || boxEnd == npos || bodyEnd > fallback)
            continue;
        const std::string_view boxTag(xml.data() + box, boxEnd - box);
        if (boxTag.find(" inset=") != std::string_view::npos)
            continue;
        const std::string_view bodyTag(xml.data() + body, bodyEnd - body);
        const std::u16string inset = VmlInsetOfBody(attribute(bodyTag, "lIns"), attribute(bodyTag, "tIns"),
                                                    attribute(bodyTag, "rIns"), attribute(bodyTag, "bIns"));
        out.append(xml, pos, box + kBox.size() - pos);
        out += " inset=\"" + std::string(inset.begin(), inset.end()) + "\"";
        pos = box + kBox.size();
    }
    if (pos == 0)
        return xml;
    out.append(xml, pos, npos);
    return out;
}

} // namespace docx
