// Point and rectangle value pairs of the shape model: plain holders of values.
#pragma once

#include "servers/qvdraw/shape-model/ShapeInterfaces.h"

namespace qvo::shapes {

class C_point : public O_entity_root, public I_cloneable {
public:
    C_point(TPtr<I_value> x, TPtr<I_value> y) : m_x(std::move(x)), m_y(std::move(y)) {}
    ~C_point() override;
    void set(TPtr<I_value> x, TPtr<I_value> y);
    const TPtr<I_value>& x() const { return m_x; }
    const TPtr<I_value>& y() const { return m_y; }
    // Evaluates both values; an absent one counts as 0.
    TDPoint<double> evaluate() const;
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override;

private:
    TPtr<I_value> m_x;
    TPtr<I_value> m_y;
};

class C_rect : public O_entity_root, public I_cloneable {
public:
    C_rect(TPtr<I_value> l, TPtr<I_value> t, TPtr<I_value> r, TPtr<I_value> b);
    ~C_rect() override;
    void set(TPtr<I_value> l, TPtr<I_value> t, TPtr<I_value> r, TPtr<I_value> b);
    const TPtr<I_value>& l() const { return m_l; }
    const TPtr<I_value>& t() const { return m_t; }
    const TPtr<I_value>& r() const { return m_r; }
    const TPtr<I_value>& b() const { return m_b; }
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override;

private:
    TPtr<I_value> m_l;
    TPtr<I_value> m_t;
    TPtr<I_value> m_r;
    TPtr<I_value> m_b;
};

TPtr<C_point> create_point(TPtr<I_value> x, TPtr<I_value> y);
TPtr<C_rect> create_rect(TPtr<I_value> l, TPtr<I_value> t, TPtr<I_value> r, TPtr<I_value> b);
// The copy of a value made through the context; empty for an empty value.
TPtr<I_value> clone_value(const TPtr<I_clone_ctx>& ctx, const TPtr<I_value>& v);
// An absent value evaluates to 0.
inline double eval(const TPtr<I_value>& v)
{
    return v ? v->evaluate() : 0.0;
}

} // namespace qvo::shapes
