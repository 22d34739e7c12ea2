#include "apps/qvshow/doc/Geometry.h"

#include <cmath>
#include <limits>

namespace qvshow::geom {

Matrix3& SetIdentity(Matrix3& M)
{
    M = Matrix3{};
    return M;
}

Matrix3& MakeTranslation(Matrix3& M, float tx, float ty)
{
    SetIdentity(M);
    M.m[6] = tx;
    M.m[7] = ty;
    return M;
}

Matrix3& MakeScale(Matrix3& M, float sx, float sy)
{
    M = Matrix3{{sx, 0, 0, 0, sy, 0, 0, 0, 1}};
    return M;
}

Matrix3& MakeRotation(Matrix3& M, float degrees)
{
    const float a = degrees * (3.1415927f / 180.f);
    const float c = std::cos(a), s = std::sin(a);
    M = Matrix3{{c, -s, 0, s, c, 0, 0, 0, 1}};
    return M;
}

float Determinant(const Matrix3& M)
{
    const float* m = M.m;
    return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] - m[2] * m[4] * m[6] - m[0] * m[5] * m[7] -
           m[1] * m[3] * m[8];
}

bool Invert(const Matrix3& src, Matrix3& dst)
{
    const float det = Determinant(src);
    if (det == 0 || !std::isfinite(det)) {
        SetIdentity(dst);
        return false;
    }
    const float r = 1.f / det;
    const float* m = src.m;
    Matrix3 out{{(m[4] * m[8] - m[5] * m[7]) * r, (m[2] * m[7] - m[1] * m[8]) * r, (m[1] * m[5] - m[2] * m[4]) * r,
                 (m[5] * m[6] - m[3] * m[8]) * r, (m[0] * m[8] - m[2] * m[6]) * r, (m[2] * m[3] - m[0] * m[5]) * r,
                 (m[3] * m[7] - m[4] * m[6]) * r, (m[1] * m[6] - m[0] * m[7]) * r, (m[0] * m[4] - m[1] * m[3]) * r}};
    dst = out;
    return true;
}

void Multiply(const Matrix3& A, const Matrix3& B, Matrix3& out)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i * 3 + j] = A.m[i * 3] * B.m[j] + A.m[i * 3 + 1] * B.m[3 + j] + A.m[i * 3 + 2] * B.m[6 + j];
}

void PreMultiply(Matrix3& M, const Matrix3& N)
{
    const Matrix3 copy = M;
    Multiply(N, copy, M);
}

void PostMultiply(Matrix3& M, const Matrix3& N)
{
    const Matrix3 copy = M;
    Multiply(copy, N, M);
}

void ClearTranslation(Matrix3& M) { M.m[6] = M.m[7] = 0; }

void TransformPoint(const Matrix3& M, const PointF& src, PointF& dst)
{
    const PointF p = src;
    dst.x = p.x * M.m[0] + p.y * M.m[3] + M.m[6];
    dst.y = p.x * M.m[1] + p.y * M.m[4] + M.m[7];
}

void ProjectPoint(PointF& p, const Matrix3& M)
{
    float w = p.x * M.m[2] + p.y * M.m[5] + M.m[8];
    if (std::fabs(w) < 0.0001f)
        w = w < 0 ? -0.0001f : 0.0001f;
    const PointF in = p;
    p.x = (in.x * M.m[0] + in.y * M.m[3] + M.m[6]) / w;
    p.y = (in.x * M.m[1] + in.y * M.m[4] + M.m[7]) / w;
}

Matrix3 RotationAbout(float cx, float cy, float degrees)
{
    Matrix3 M, R, T;
    MakeTranslation(M, -cx, -cy);
    PostMultiply(M, MakeRotation(R, -degrees));
    PostMultiply(M, MakeTranslation(T, cx, cy));
    return M;
}

void SetEmptyRect(RectF& R)
{
    const float inf = std::numeric_limits<float>::infinity();
    R = {inf, inf, -inf, -inf};
}

void IncludePoint(RectF& R, const PointF& p)
{
    R.right = std::fmax(R.right, p.x);
    R.left = std::fmin(R.left, p.x);
    R.bottom = std::fmax(R.bottom, p.y);
    R.top = std::fmin(R.top, p.y);
}

PointF RectCentre(const RectF& R) { return {(R.left + R.right) / 2, (R.top + R.bottom) / 2}; }

void OffsetRectF(RectF& R, const PointF& d)
{
    R.left += d.x;
    R.right += d.x;
    R.top += d.y;
    R.bottom += d.y;
}

void InflateRectF(RectF& R, float a, float b, float c, float d)
{
    R.left -= a;
    R.top -= b;
    R.right += c;
    R.bottom += d;
}

void ScaleRectAboutCentre(RectF& R, float s)
{
    const float c = (1 - s) / 2;
    const RectF r = R;
    R.left = c * r.right + (1 - c) * r.left;
    R.right = c * r.left + (1 - c) * r.right;
    R.top = c * r.bottom + (1 - c) * r.top;
    R.bottom = c * r.top + (1 - c) * r.bottom;
}

bool RectContainsPoint(const RectF& R, const PointF& p)
{
    const float l = std::fmin(R.left, R.right), r = std::fmax(R.left, R.right);
    const float t = std::fmin(R.top, R.bottom), b = std::fmax(R.top, R.bottom);
    return p.x > l && p.x < r && p.y > t && p.y < b;
}

void NormalizeRectF(RectF& R)
{
    if (R.right < R.left)
        std::swap(R.left, R.right);
    if (R.bottom < R.top)
        std::swap(R.top, R.bottom);
}

RectF RectFFromRect(const RECT& r) { return {float(r.left), float(r.top), float(r.right), float(r.bottom)}; }

namespace {
LONG TruncToLong(float f)
{
    if (std::isnan(f))
        return 0;
    if (f >= 2147483647.f)
        return std::numeric_limits<LONG>::max();
    if (f <= -2147483648.f)
        return std::numeric_limits<LONG>::min();
    return LONG(f);
}
} // namespace

RECT RectFromRectF(const RectF& R)
{
    RECT r;
    r.left = TruncToLong(R.left);
    r.top = TruncToLong(R.top);
    r.right = TruncToLong(R.right);
    r.bottom = TruncToLong(R.bottom);
    return r;
}

float FixedToFloat(int v) { return float(v) * (1.f / 65536.f); }

int FloatToFixed(float f) { return TruncToLong(f * 65536.f); }

} // namespace qvshow::geom
