/*
 * Builds, changes and copies the points and rectangles of the shape model, whose coordinates are
 * value objects held by pointer, not numbers. A point yields numbers only when evaluate runs, so a
 * later change to a variable shows up in the next call. Copying sends each coordinate through
 * clone_value and the clone context, which ties the copy to copied values.
 */
#include "servers/qvdraw/shape-model/PointRect.h"

namespace qvo::shapes {

TPtr<I_value> clone_value(const TPtr<I_clone_ctx>& ctx, const TPtr<I_value>& v)
{
    // An empty context also gives an empty value, so a point cloned without one evaluates to (0,
    // 0).
    if (!ctx || !v)
        return {};
    return query<I_value>(ctx->clone_of(TPtr<I_entity>(v.get())));
}

C_point::~C_point() = default;

void C_point::set(TPtr<I_value> x, TPtr<I_value> y)
{
    m_x = std::move(x);
    m_y = std::move(y);
}

TDPoint<double> C_point::evaluate() const
{
    const double x = eval(m_x);
    const double y = eval(m_y);
    return {x, y};
}

TPtr<I_entity> C_point::clone(TPtr<I_clone_ctx> ctx)
{
    return TPtr<I_entity>(new FINAL_entity<C_point>(clone_value(ctx, m_x), clone_value(ctx, m_y)));
}

C_rect::C_rect(TPtr<I_value> l, TPtr<I_value> t, TPtr<I_value> r, TPtr<I_value> b)
    : m_l(std::move(l)), m_t(std::move(t)), m_r(std::move(r)), m_b(std::move(b))
{
}

C_rect::~C_rect() = default;

void C_rect::set(TPtr<I_value> l, TPtr<I_value> t, TPtr<I_value> r, TPtr<I_value> b)
{
    m_l = std::move(l);
    m_t = std::move(t);
    m_r = std::move(r);
    m_b = std::move(b);
}

TPtr<I_entity> C_rect::clone(TPtr<I_clone_ctx> ctx)
{
    return TPtr<I_entity>(new FINAL_entity<C_rect>(clone_value(ctx, m_l), clone_value(ctx, m_t),
                                                   clone_value(ctx, m_r), clone_value(ctx, m_b)));
}

TPtr<C_point> create_point(TPtr<I_value> x, TPtr<I_value> y)
{
    return TPtr<C_point>(new FINAL_entity<C_point>(std::move(x), std::move(y)));
}

TPtr<C_rect> create_rect(TPtr<I_value> l, TPtr<I_value> t, TPtr<I_value> r, TPtr<I_value> b)
{
    return TPtr<C_rect>(new FINAL_entity<C_rect>(std::move(l), std::move(t), std::move(r), std::move(b)));
}

} // namespace qvo::shapes
