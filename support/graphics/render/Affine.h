// Affine maps of the plane: x' = a·x + c·y + e, y' = b·x + d·y + f.
#pragma once

#include "support/graphics/public/DrawingTypes.h"

#include <cmath>

namespace qvgfx {

struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    void apply(double& x, double& y) const
    {
        double nx = a * x + c * y + e;
        y = b * x + d * y + f;
        x = nx;
    }
    // Maps a direction (no translation).
    void applyVector(double& x, double& y) const
    {
        double nx = a * x + c * y;
        y = b * x + d * y;
        x = nx;
    }
    double det() const { return a * d - b * c; }
    // Geometric mean of the axis scales; 0 for a collapsed map.
    double scale() const { return std::sqrt(std::fabs(det())); }
    bool invertible() const { return std::isfinite(det()) && std::fabs(det()) > 1e-12; }
    // Identity for a map that cannot be inverted; callers check invertible() first.
    Affine inverse() const
    {
        double k = det();
        if (!invertible())
            return Affine{};
        Affine r;
        r.a = d / k;
        r.b = -b / k;
        r.c = -c / k;
        r.d = a / k;
        r.e = -(r.a * e + r.c * f);
        r.f = -(r.b * e + r.d * f);
        return r;
    }
    bool finite() const
    {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e) &&
               std::isfinite(f);
    }

    // first, then second.
    static Affine then(const Affine& first, const Affine& second)
    {
        Affine r;
        r.a = first.a * second.a + first.b * second.c;
        r.b = first.a * second.b + first.b * second.d;
        r.c = first.c * second.a + first.d * second.c;
        r.d = first.c * second.b + first.d * second.d;
        r.e = first.e * second.a + first.f * second.c + second.e;
        r.f = first.e * second.b + first.f * second.d + second.f;
        return r;
    }
    static Affine translate(double x, double y)
    {
        Affine r;
        r.e = x;
        r.f = y;
        return r;
    }
    static Affine scaling(double x, double y)
    {
        Affine r;
        r.a = x;
        r.d = y;
        return r;
    }
    // The map of one box onto another, each as (left, top, right, bottom); a degenerate source
    // axis gives scale 0 on that axis (the drawing collapses rather than divides by zero).
    static Affine boxToBox(double sl, double st, double sr, double sb, double dl, double dt, double dr, double db)
    {
        double w = sr - sl, h = sb - st;
        double sx = std::fabs(w) < 1e-7 ? 0.0 : (dr - dl) / w;
        double sy = std::fabs(h) < 1e-7 ? 0.0 : (db - dt) / h;
        Affine r;
        r.a = sx;
        r.d = sy;
        r.e = dl - sl * sx;
        r.f = dt - st * sy;
        return r;
    }

    // Row-vector matrices: x' = x·m0 + y·m3 + m6, y' = x·m1 + y·m4 + m7. The third column is
    // not part of the map.
    static Affine fromMatrix(const _tagMatrix_i& m)
    {
        Affine r;
        r.a = m.M[0][0];
        r.b = m.M[0][1];
        r.c = m.M[1][0];
        r.d = m.M[1][1];
        r.e = m.M[2][0];
        r.f = m.M[2][1];
        return r;
    }
    _tagMatrix_i toMatrix() const
    {
        _tagMatrix_i m{};
        m.M[0][0] = float(a);
        m.M[0][1] = float(b);
        m.M[1][0] = float(c);
        m.M[1][1] = float(d);
        m.M[2][0] = float(e);
        m.M[2][1] = float(f);
        m.M[2][2] = 1.0f;
        return m;
    }
};

} // namespace qvgfx
