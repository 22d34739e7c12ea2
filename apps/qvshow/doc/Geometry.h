// Single-precision 2-D geometry: a 3×3 matrix applied to row vectors (x, y, 1), a float
// rectangle, and 16.16 fixed-point conversions.
#pragma once

#include "apps/qvshow/doc/Settings.h"
#include "platform/win/WinDef.h"

struct Matrix3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

using RectF = CPRectF;
using PointF = CPPointF;

namespace qvshow::geom {

Matrix3& SetIdentity(Matrix3& M);
Matrix3& MakeTranslation(Matrix3& M, float tx, float ty);
Matrix3& MakeScale(Matrix3& M, float sx, float sy);
Matrix3& MakeRotation(Matrix3& M, float degrees);
float Determinant(const Matrix3& M);
// False (dst the identity) for a singular matrix.
bool Invert(const Matrix3& src, Matrix3& dst);
// out = A × B; out must not be A or B.
void Multiply(const Matrix3& A, const Matrix3& B, Matrix3& out);
void PreMultiply(Matrix3& M, const Matrix3& N);
void PostMultiply(Matrix3& M, const Matrix3& N);
void ClearTranslation(Matrix3& M);
void TransformPoint(const Matrix3& M, const PointF& src, PointF& dst);
// Divides by w, kept at least 0.0001 away from 0.
void ProjectPoint(PointF& p, const Matrix3& M);
// Rotation by `degrees` about (cx, cy).
Matrix3 RotationAbout(float cx, float cy, float degrees);

void SetEmptyRect(RectF& R);
void IncludePoint(RectF& R, const PointF& p);
PointF RectCentre(const RectF& R);
void OffsetRectF(RectF& R, const PointF& d);
void InflateRectF(RectF& R, float a, float b, float c, float d);
inline void InflateRectBy(RectF& R, float a, float b) { InflateRectF(R, a, b, a, b); }
void ScaleRectAboutCentre(RectF& R, float s);
// Points on an edge are outside.
bool RectContainsPoint(const RectF& R, const PointF& p);
void NormalizeRectF(RectF& R);
RectF RectFFromRect(const RECT& r);
// Truncates toward zero; values beyond the int range are clamped.
RECT RectFromRectF(const RectF& R);

float FixedToFloat(int v);
// Truncates toward zero; out-of-range values clamp and NaN gives 0.
int FloatToFixed(float f);

} // namespace qvshow::geom
