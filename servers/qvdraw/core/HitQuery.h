// The hit query of a drawing's outline and interior, and the Bernstein root finder it uses.
#pragma once

#include "servers/qvdraw/paths/PathRecords.h"

namespace qvdraw {

// What a drawing gives the hit query.
class IHitQueryClient {
public:
    // Appends the outline's subpaths, in drawing order; no ownership passes.
    virtual void CollectParts(std::vector<SSubpath*>& list) = 0;
    // Not counted.
    virtual IAttributeSet* HitAttributes() = 0;
    virtual void Reserved(LONG_PTR, LONG_PTR, LONG_PTR) {}

protected:
    ~IHitQueryClient() = default;
};

// Roots in [0, 1] of a polynomial of degree D given by its Bernstein coefficients.
class CBernsteinRootFinder {
public:
    explicit CBernsteinRootFinder(int degree, float tolerance);
    virtual ~CBernsteinRootFinder();
    // At most D roots, in ascending order.
    virtual int FindRoots(const float* coefficients);
    virtual int GetRoots(float* out) const;

private:
    void Find(const float* xs, const float* ys, int depth);
    int m_degree;
    float m_tolerance;
    float m_roots[5] = {};
    int m_count = 0;
};

class CHitQuery {
public:
    CHitQuery();
    // 0 nothing, 1 the outline within tolerance, 2 the interior.
    int Query(IHitQueryClient* source, _tagPoint_i point, float tolerance);

private:
    bool OutlineHit() const;
    bool InteriorHit(LONG rule, bool closeOpen);
    int Crossings(const _tagPoint_i& a, const _tagPoint_i& b, bool nonZero) const;
    int CubicCrossings(const _tagPoint_i v[4], bool nonZero);

    std::vector<SSubpath*> m_subpaths;
    _tagPoint_i m_point{0, 0};
    float m_tol2 = 0;
    CBernsteinRootFinder m_degree5;
    CBernsteinRootFinder m_degree3;
};

} // namespace qvdraw
