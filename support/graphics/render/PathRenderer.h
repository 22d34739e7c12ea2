// Paths of line and Bézier segments with edge flags, and their rendering with a shape's style:
// shadow, fill (solid, shades, pattern, texture, picture), picture, outline and arrowheads.
#pragma once

#include "support/graphics/render/Style.h"

#include <functional>
#include <memory>

namespace qvgfx {

struct Segment {
    bool bezier = false;
    double c1x = 0, c1y = 0, c2x = 0, c2y = 0; // control points of a Bézier segment
    double x = 0, y = 0;                       // end point
    bool edge = true;                          // outlined
};

struct Subpath {
    double x = 0, y = 0; // start
    std::vector<Segment> segments;
    bool closed = false;
};

// Everything the renderer needs besides the geometry.
struct RenderContext {
    Affine toTarget;           // path units to target units
    double targetPerPoint = 1; // target units a point (line widths, shadow offsets, tiles)
    Affine logicalToTarget;    // the viewport: direction of shadow offsets
    double logicalPerPoint = 1;
    // A picture of the pool, or null: a raster at its own pixels (the paint scales it), a
    // metafile drawn at the size in pixels asked for (0, 0: its natural size).
    std::function<std::shared_ptr<const Raster>(LONG id, int width, int height)> picture;
    // The pool picture when it is a metafile (drawn from its records where the canvas can);
    // null for a raster picture or none.
    std::function<std::shared_ptr<const Picture>(LONG id)> metafile;
    // The pool picture when it is stored as JPEG (a PDF page takes its bytes); null otherwise.
    std::function<std::shared_ptr<const Picture>(LONG id)> jpeg;
    // The natural pixel size of a pool picture; false when there is none.
    std::function<bool(LONG id, int& width, int& height)> pictureSize;
    // A pool picture's pixels an inch across and down (a tile's size at 100%); 96 without it.
    std::function<bool(LONG id, double& x, double& y)> pictureDpi;
};

// Draws one path (its subpaths under one style).
void RenderPath(Canvas& canvas, const std::vector<Subpath>& subpaths, const ShapeStyle& style,
                const RenderContext& ctx);

// Fills a box (path units) with the style's fill: the page ground of a background shape.
void RenderBackground(Canvas& canvas, double l, double t, double r, double b, const ShapeStyle& style,
                      const RenderContext& ctx);

// Outlines every subpath as interactive feedback (inverting what lies beneath).
void RenderFeedback(Canvas& canvas, const std::vector<Subpath>& subpaths, const RenderContext& ctx);

} // namespace qvgfx
