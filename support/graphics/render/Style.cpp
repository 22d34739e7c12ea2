// Attribute reading with the MS-ODRAW meanings of the ids, and colour resolution.
#include "support/graphics/render/Style.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvgfx {

namespace {

enum ShapeColor { kFill, kLine, kShadow, kFillBack, kLineBack, kShapeColorCount };

Rgba FromColorRef(DWORD c) { return Rgba{(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0, 1}; }

double Channel(double v, int op, int param)
{
    double p = param / 255.0;
    switch (op) {
    case 1: // darken
        return v * p;
    case 2: // lighten
        return 1 - (1 - v) * p;
    case 3: // add grey
        return v + p;
    case 4: // subtract grey
        return v - p;
    case 5: // reverse subtract
        return p - v;
    case 6: // threshold
        return v < p ? 0.0 : 1.0;
    default:
        return v;
    }
}

// 16.16 fixed point.
double Fixed(LONG_PTR v) { return double(int32_t(uint32_t(v))) / 65536.0; }

int Int32(LONG_PTR v) { return int(int32_t(uint32_t(v))); }

} // namespace

std::optional<double> FloatBits(LONG_PTR value)
{
    uint32_t bits = uint32_t(value);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f))
        return std::nullopt;
    return double(f);
}

std::optional<Rgba> ResolveColor(LONG_PTR value, const ColorScheme& scheme, const Rgba* shapeColors)
{
    uint32_t v = uint32_t(value);
    uint32_t flags = v >> 24;
    if (flags == 0xFF)
        return std::nullopt;
    if (flags & 0x10) {
        int index = int(v & 0xFF);
        int op = int((v >> 8) & 0x0F);
        int param = int((v >> 16) & 0xFF);
        Rgba c;
        switch (index) {
        case 0xF0:
        case 0xF4:
        case 0xF7:
            c = shapeColors[kFill];
            break;
        case 0xF1:
        case 0xF2:
            c = shapeColors[kLine];
            break;
        case 0xF3:
            c = shapeColors[kShadow];
            break;
        case 0xF5:
            c = shapeColors[kFillBack];
            break;
        case 0xF6:
            c = shapeColors[kLineBack];
            break;
        default:
            c = FromColorRef(GetSysColor(index));
            break;
        }
        double a = c.a;
        c.r = std::clamp(Channel(c.r, op, param), 0.0, 1.0);
        c.g = std::clamp(Channel(c.g, op, param), 0.0, 1.0);
        c.b = std::clamp(Channel(c.b, op, param), 0.0, 1.0);
        if (v & 0x8000) { // grey
            double l = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            c.r = c.g = c.b = l;
        }
        if (v & 0x2000) { // invert
            c.r = 1 - c.r;
            c.g = 1 - c.g;
            c.b = 1 - c.b;
        }
        if (v & 0x4000) { // invert by the high bit
            auto flip = [](double x) { return double(int(std::lround(x * 255)) ^ 0x80) / 255.0; };
            c.r = flip(c.r);
            c.g = flip(c.g);
            c.b = flip(c.b);
        }
        c.a = a;
        return c;
    }
    if (flags & 0x08) {
        size_t index = v & 0xFF;
        if (index < scheme.size())
            return FromColorRef(DWORD(scheme[index]) & 0xFFFFFF);
        return Rgba{0, 0, 0, 1};
    }
    return FromColorRef(v & 0xFFFFFF);
}

std::vector<double> DashPattern(int dashing)
{
    switch (dashing) {
    case 1: // dash (system)
        return {3, 1};
    case 2: // dot (system)
        return {1, 1};
    case 3: // dash dot (system)
        return {3, 1, 1, 1};
    case 4: // dash dot dot (system)
        return {3, 1, 1, 1, 1, 1};
    case 5: // dot
        return {1, 3};
    case 6: // dash
        return {4, 3};
    case 7: // long dash
        return {8, 3};
    case 8: // dash dot
        return {4, 3, 1, 3};
    case 9: // long dash dot
        return {8, 3, 1, 3};
    case 10: // long dash dot dot
        return {8, 3, 1, 3, 1, 3};
    default:
        return {};
    }
}

ShapeStyle ReadStyle(const AttributeLookup& lookup, const ColorScheme& scheme)
{
    ShapeStyle s;
    auto get = [&](LONG id) -> std::optional<LONG_PTR> {
        // -1 is "no value". value_or, not "v && *v == -1": the optimiser tests an empty
        // optional's unset payload before its flag, which memory checkers report on every draw.
        const LONG_PTR v = lookup(id).value_or(-1);
        return v == -1 ? std::nullopt : std::optional<LONG_PTR>(v);
    };
    auto opacity = [&](LONG id) {
        std::optional<LONG_PTR> v = get(id);
        return v ? std::clamp(Fixed(*v), 0.0, 1.0) : 1.0;
    };
    auto points = [&](LONG id, double fallback) {
        std::optional<LONG_PTR> v = get(id);
        std::optional<double> f = v ? FloatBits(*v) : std::nullopt;
        return f ? *f : fallback;
    };
    auto integer = [&](LONG id, int fallback) {
        std::optional<LONG_PTR> v = get(id);
        return v ? Int32(*v) : fallback;
    };

    Rgba shape[kShapeColorCount] = {s.fill.color, s.line.color, s.shadow.color, s.fill.backColor, s.fill.backColor};
    auto color = [&](LONG id, const Rgba& fallback) {
        std::optional<LONG_PTR> v = get(id);
        std::optional<Rgba> c = v ? ResolveColor(*v, scheme, shape) : std::nullopt;
        return c ? *c : fallback;
    };
    // Colours that refer to one another resolve in this order; a reference to one not yet
    // resolved takes that colour's default.
    s.fill.color = shape[kFill] = color(kFillColor, s.fill.color);
    s.line.color = shape[kLine] = color(kLineColor, s.line.color);
    s.fill.backColor = shape[kFillBack] = color(kFillBackColor, s.fill.backColor);
    shape[kLineBack] = color(kLineBackColor, shape[kLineBack]);
    s.shadow.color = shape[kShadow] = color(kShadowColor, s.shadow.color);
    s.shadow.highlight = color(kShadowHighlight, s.shadow.highlight);
    if (std::optional<LONG_PTR> shade = get(kShadeColor))
        if (std::optional<Rgba> c = ResolveColor(*shade, scheme, shape))
            s.fill.color = *c;

    s.fill.on = integer(kFilled, 1) != 0;
    s.fill.type = integer(kFillType, 0);
    s.fill.color.a = opacity(kFillOpacity);
    s.fill.backColor.a = opacity(kFillBackOpacity);
    if (std::optional<LONG_PTR> v = get(kFillAngle))
        s.fill.angle = Fixed(*v);
    s.fill.focus = std::clamp(integer(kFillFocus, 0), -100, 100);
    const int stops = integer(kGradientStopCount, 0);
    for (int i = 0; stops >= 2 && stops <= kMaxGradientStops && i < stops; ++i) {
        const LONG at = kGradientStopFirst + 3 * i;
        std::optional<LONG_PTR> v = get(at);
        std::optional<Rgba> c = v ? ResolveColor(*v, scheme, shape) : std::nullopt;
        std::optional<LONG_PTR> place = get(at + 2);
        if (!c || !place) {
            s.fill.stops.clear();
            break;
        }
        c->a = opacity(at + 1);
        const double t = std::clamp(Fixed(*place), 0.0, 1.0);
        s.fill.stops.push_back({s.fill.stops.empty() ? t : std::max(t, s.fill.stops.back().t), *c});
    }
    auto fraction = [&](LONG id) {
        std::optional<LONG_PTR> v = get(id);
        return v ? std::clamp(Fixed(*v), 0.0, 1.0) : 0.0;
    };
    s.fill.toLeft = fraction(kFillToLeft);
    s.fill.toTop = fraction(kFillToTop);
    s.fill.toRight = fraction(kFillToRight);
    s.fill.toBottom = fraction(kFillToBottom);
    s.fill.blip = LONG(integer(kFillBlip, 0));
    auto tileScale = [&](LONG id) {
        const double v = double(integer(id, 100000)) / 100000.0;
        return v > 0.001 && v <= 1000 ? v : 1.0;
    };
    s.fill.tileScaleX = tileScale(kFillTileScaleX);
    s.fill.tileScaleY = tileScale(kFillTileScaleY);
    s.fill.tileOffsetX = std::clamp(double(integer(kFillTileOffsetX, 0)) / 12700.0, -1e5, 1e5);
    s.fill.tileOffsetY = std::clamp(double(integer(kFillTileOffsetY, 0)) / 12700.0, -1e5, 1e5);
    const int flip = integer(kFillTileFlip, 1);
    s.fill.tileFlip = flip >= 1 && flip <= 4 ? flip - 1 : 0;
    const int align = integer(kFillTileAlign, 1);
    s.fill.tileAlign = align >= 1 && align <= 9 ? align - 1 : 0;

    s.line.on = integer(kLineOn, 1) != 0;
    s.line.color.a = opacity(kLineOpacity);
    s.line.width = std::max(0.0, points(kLineWidth, s.line.width));
    if (std::optional<LONG_PTR> v = get(kLineMiterLimit))
        s.line.miterLimit = std::clamp(Fixed(*v), 1.0, 100.0);
    s.line.compound = integer(kLineStyle, 0);
    s.line.dashing = integer(kLineDashing, 0);
    s.line.startArrow = integer(kLineStartArrow, 0);
    s.line.endArrow = integer(kLineEndArrow, 0);
    s.line.startWidth = std::clamp(integer(kLineStartArrowWidth, 1), 0, 2);
    s.line.startLength = std::clamp(integer(kLineStartArrowLength, 1), 0, 2);
    s.line.endWidth = std::clamp(integer(kLineEndArrowWidth, 1), 0, 2);
    s.line.endLength = std::clamp(integer(kLineEndArrowLength, 1), 0, 2);
    s.line.join = std::clamp(integer(kLineJoin, 2), 0, 2);
    s.line.cap = std::clamp(integer(kLineCap, 2), 0, 2);

    s.shadow.on = (integer(kShadowOn, 0) & 1) != 0;
    s.shadow.type = integer(kShadowType, 0);
    s.shadow.color.a = opacity(kShadowOpacity);
    s.shadow.highlight.a = s.shadow.color.a;
    s.shadow.dx = points(kShadowOffsetX, s.shadow.dx);
    s.shadow.dy = points(kShadowOffsetY, s.shadow.dy);
    s.shadow.dx2 = points(kShadowSecondOffsetX, s.shadow.dx2);
    s.shadow.dy2 = points(kShadowSecondOffsetY, s.shadow.dy2);
    // Scales beyond a hundred fold and skews past 89 degrees are held there. The skews are kept
    // as the cosines of their angles (522 the vertical one, 523 the horizontal one), which keep
    // no sign; one outside 0 to 1 is no skew.
    auto ratio = [&](LONG id) { return std::clamp(points(id, 1), -100.0, 100.0); };
    auto skew = [&](LONG id) {
        const double c = points(id, 1);
        return c > 0 && c < 1 ? std::min(std::sqrt(1 - c * c) / c, 57.29) : 0.0;
    };
    s.shadow.scaleX = ratio(kShadowScaleXToX);
    s.shadow.scaleY = ratio(kShadowScaleYToY);
    s.shadow.skewX = skew(kShadowScaleXToY);
    s.shadow.skewY = skew(kShadowScaleYToX);

    s.picture = LONG(integer(kPicture, 0));
    auto crop = [&](LONG id) {
        std::optional<LONG_PTR> v = get(id);
        return v ? std::clamp(Fixed(*v), -10.0, 0.99) : 0.0;
    };
    s.cropTop = crop(kCropFromTop);
    s.cropBottom = crop(kCropFromBottom);
    s.cropLeft = crop(kCropFromLeft);
    s.cropRight = crop(kCropFromRight);
    // Crops that leave nothing of the picture are none.
    if (s.cropTop + s.cropBottom >= 0.99)
        s.cropTop = s.cropBottom = 0;
    if (s.cropLeft + s.cropRight >= 0.99)
        s.cropLeft = s.cropRight = 0;
    s.pictureOpacity = opacity(kPictureOpacity);
    s.background = (integer(kShapeFlags, 0) & 1) != 0;
    s.evenOdd = integer(kFillRule, 2) == 1;
    return s;
}

} // namespace qvgfx
