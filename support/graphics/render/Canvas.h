// What the path renderer hands to a drawing target: paths in target units, paints and pens.
// Two targets: cairo (on a DC's pixels or PDF page, or an image) and GDI calls (a metafile DC).
#pragma once

#include "support/graphics/render/Affine.h"
#include "support/graphics/pool/Picture.h"

#include <cstdint>
#include <memory>
#include <vector>

typedef struct _cairo cairo_t;

namespace qvgfx {

struct DevPath {
    enum Op : uint8_t { Move, Line, Curve, Close };
    std::vector<Op> ops;
    std::vector<double> xy; // Move and Line 2 values, Curve 6

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void close();
    bool empty() const { return ops.empty(); }
    // Bounds of every point (control points included); false when empty.
    bool bounds(double& l, double& t, double& r, double& b) const;
    DevPath translated(double dx, double dy) const;
    DevPath transformed(const Affine& map) const;
};

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

struct GradientStop {
    double t;
    Rgba color;
};

struct Paint {
    enum class Kind { Solid, Linear, RectGradient, Image };
    Kind kind = Kind::Solid;
    Rgba color;                       // Solid
    std::vector<GradientStop> stops;  // Linear and RectGradient, t ascending in 0..1
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // Linear: t = 0 at (x0, y0), 1 at (x1, y1)
    double inner[4] = {0, 0, 0, 0};   // RectGradient: t = 0 on this box...
    double outer[4] = {0, 0, 0, 0};   // ...t = 1 on this one (left, top, right, bottom)
    std::shared_ptr<const Raster> image; // Image: drawn over `outer` (or tiled from it)
    // Image: the metafile the raster was drawn from, which a canvas that can play records draws
    // as them (lines, fills and text stay vectors and words); null for raster pictures.
    std::shared_ptr<const Picture> metafile;
    // Image: the JPEG picture `image` is the whole decoded pixels of, whose bytes a PDF page
    // takes as they stand; null for any other raster (resized, recoloured, a silhouette).
    std::shared_ptr<const Picture> jpeg;
    bool tile = false;
    double tileWidth = 0, tileHeight = 0;
    double opacity = 1;               // Image
    Affine toTarget;                  // paint space to target units

    bool opaque() const;
};

struct Pen {
    double width = 1;                 // target units
    std::vector<double> dashes;       // target units; empty: solid
    int cap = 2;                      // 0 round, 1 square, 2 flat
    int join = 2;                     // 0 bevel, 1 miter, 2 round
    double miterLimit = 8;
    Rgba color;
    bool compound = false;            // a double line: two strokes of a third with a gap
    bool invert = false;              // feedback: inverts what lies beneath, colour unused
};

class Canvas {
public:
    virtual ~Canvas();
    virtual void fill(const DevPath& path, bool evenOdd, const Paint& paint) = 0;
    virtual void stroke(const DevPath& path, const Pen& pen) = 0;
    // Whether an untiled, opaque image paint with a metafile is drawn from its records (its
    // raster is then not needed).
    virtual bool playsMetafiles() const { return false; }
};

// Sets a paint as the source of a cairo context whose user space is the target units.
void SetCairoPaint(cairo_t* cr, const Paint& paint);
void AppendCairoPath(cairo_t* cr, const DevPath& path);

// Draws on a cairo context: user space = target units (the caller sets the context's matrix).
class CairoCanvas final : public Canvas {
public:
    explicit CairoCanvas(cairo_t* cr) : m_cr(cr) {}
    void fill(const DevPath& path, bool evenOdd, const Paint& paint) override;
    void stroke(const DevPath& path, const Pen& pen) override;

private:
    cairo_t* m_cr;
};

// Draws on a DC through GDI calls (cairo opens a scope on the DC for each step when the DC has
// pixels; a metafile DC gets records). Target units are the DC's logical units.
class DcCanvas final : public Canvas {
public:
    explicit DcCanvas(HDC hdc);
    ~DcCanvas() override;
    void fill(const DevPath& path, bool evenOdd, const Paint& paint) override;
    void stroke(const DevPath& path, const Pen& pen) override;
    bool playsMetafiles() const override { return true; }

private:
    // Plays the paint's metafile over its box, clipped by the path.
    void playMetafile(const DevPath& clip, bool evenOdd, const Paint& paint);
    bool cairoStep(const DevPath& path, bool evenOdd, const Paint* paint, const Pen* pen);
    void gdiFill(const DevPath& path, bool evenOdd, const Paint& paint);
    void gdiStroke(const DevPath& path, const Pen& pen);
    void rasterPlace(const DevPath& clip, bool evenOdd, const DevPath& extent, const Paint* paint, const Pen* pen);
    void emitPath(const DevPath& path);

    HDC m_dc;
    bool m_metafile;
    Affine m_toDevice; // the DC's logical units to its device pixels
};

} // namespace qvgfx
