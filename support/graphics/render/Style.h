// The drawing attributes of one path, read from its attribute set (with parents) and then the
// graphics object's own attributes, with their MS-ODRAW meanings.
#pragma once

#include "support/graphics/render/Canvas.h"

#include <functional>
#include <optional>
#include <vector>

namespace qvgfx {

// Attribute ids with the meaning the component gives them.
enum AttrId : LONG {
    kFillType = 384,
    kFillColor = 385,
    kFillOpacity = 386,
    kFillBackColor = 387,
    kFillBackOpacity = 388,
    kFillBlip = 390,
    kFillAngle = 395,
    kFillFocus = 396,
    kFillToLeft = 397,
    kFillToTop = 398,
    kFillToRight = 399,
    kFillToBottom = 400,
    kFilled = 443,
    kLineColor = 448,
    kLineOpacity = 449,
    kLineBackColor = 450,
    kLineWidth = 459,
    kLineMiterLimit = 460,
    kLineStyle = 461,
    kLineDashing = 462,
    kLineStartArrow = 464,
    kLineEndArrow = 465,
    kLineStartArrowWidth = 466,
    kLineStartArrowLength = 467,
    kLineEndArrowWidth = 468,
    kLineEndArrowLength = 469,
    kLineJoin = 470,
    kLineCap = 471,
    kLineOn = 508,
    kShadowType = 512,
    kShadowColor = 513,
    kShadowHighlight = 514,
    kShadowOpacity = 516,
    kShadowOffsetX = 517,
    kShadowOffsetY = 518,
    kShadowSecondOffsetX = 519,
    kShadowSecondOffsetY = 520,
    kShadowScaleXToX = 521,
    kShadowScaleYToX = 522,
    kShadowScaleXToY = 523,
    kShadowScaleYToY = 524,
    kShadowOn = 574,
    kCropFromTop = 256,
    kCropFromBottom = 257,
    kCropFromLeft = 258,
    kCropFromRight = 259,
    kPicture = 260,
    kShapeFlags = 831,
    kFillRule = 1000,
    kShadeColor = 1002,
    kPictureOpacity = 1003,
    kGradientStopCount = 1004,
    kGradientStopFirst = 1005, // colour, opacity, place for each
    // A tiled picture's tiles: scale (1/100000 of the tile's own size), offset (EMU) of the
    // first tile from its aligned place, mirroring (1 none, 2 x, 3 y, 4 both) and the box's
    // corner, side or centre it is aligned to (1 to 9: top left, top, top right, ... bottom right).
    kFillTileScaleX = 20010,
    kFillTileScaleY = 20011,
    kFillTileOffsetX = 20012,
    kFillTileOffsetY = 20013,
    kFillTileFlip = 20014,
    kFillTileAlign = 20015,
};

constexpr int kMaxGradientStops = 8;

// Answers an attribute's value, or nothing when no set holds it.
using AttributeLookup = std::function<std::optional<LONG_PTR>(LONG id)>;

struct FillStyle {
    bool on = true;
    int type = 0;         // 0 solid, 1 pattern, 2 texture, 3 picture, 4–8 shades, 9 background
    Rgba color{1, 1, 1, 1};
    Rgba backColor{1, 1, 1, 1};
    double angle = 0;     // degrees
    int focus = 0;        // percent
    double toLeft = 0, toTop = 0, toRight = 0, toBottom = 0;
    LONG blip = 0;
    std::vector<GradientStop> stops; // a shaded fill's own stops; empty: the two colours and focus
    // Tiles (types 1 and 2): their scale, the first tile's offset in points, mirroring (bit 0
    // across, bit 1 down) and alignment (0 to 8, top left row by row to bottom right).
    double tileScaleX = 1, tileScaleY = 1;
    double tileOffsetX = 0, tileOffsetY = 0;
    int tileFlip = 0;
    int tileAlign = 0;
};

struct LineStyle {
    bool on = true;
    Rgba color{0, 0, 0, 1};
    double width = 0.75;  // points
    int dashing = 0;
    int compound = 0;
    int startArrow = 0, endArrow = 0;
    int startWidth = 1, startLength = 1, endWidth = 1, endLength = 1;
    int join = 2;
    int cap = 2;
    double miterLimit = 8;
};

struct ShadowStyle {
    bool on = false;
    int type = 0;
    Rgba color{0.5, 0.5, 0.5, 1};
    Rgba highlight{0.8, 0.8, 0.8, 1};
    double dx = 2, dy = 2;           // points
    double dx2 = -2, dy2 = -2;
    // The outline's map before the offset, about the box's top left corner in the page's axes:
    // x' = scaleX·x + skewX·y, y' = skewY·x + scaleY·y.
    double scaleX = 1, scaleY = 1;
    double skewX = 0, skewY = 0;
};

struct ShapeStyle {
    FillStyle fill;
    LineStyle line;
    ShadowStyle shadow;
    LONG picture = 0;
    // The shares of the picture cut away at its top, bottom, left and right (negative: space
    // added there); the rest fills the box.
    double cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
    double pictureOpacity = 1;
    bool background = false;
    bool evenOdd = false;
};

// The scheme (entries 0x00BBGGRR) that 0x08000000 + index refers to.
using ColorScheme = std::vector<LONG>;

ShapeStyle ReadStyle(const AttributeLookup& lookup, const ColorScheme& scheme);

// An MS-ODRAW colour: RGB, a scheme reference, or a reference to one of the shape's colours
// with its modification. The shape colours are those already resolved (fill, line, shadow,
// fill back, line back). Nothing for a colour marked to be ignored.
std::optional<Rgba> ResolveColor(LONG_PTR value, const ColorScheme& scheme, const Rgba* shapeColors);

// The dash pattern of an MS-ODRAW line dashing, in line widths; empty for solid.
std::vector<double> DashPattern(int dashing);

// A 32-bit float stored as its bits; nothing for NaN or infinity.
std::optional<double> FloatBits(LONG_PTR value);

} // namespace qvgfx
