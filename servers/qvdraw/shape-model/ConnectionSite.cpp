#include "servers/qvdraw/shape-model/ConnectionSite.h"

namespace qvo::shapes {

namespace {

class IMP_connection_site : public O_entity_root, public I_connection_site, public I_cloneable {
public:
    IMP_connection_site(TPtr<I_values> values, TPtr<C_point> position, TPtr<I_value> angle)
        : m_values(std::move(values)), m_position(std::move(position)), m_angle(std::move(angle))
    {
    }
    TDPoint<double> position() override { return m_position ? m_position->evaluate() : TDPoint<double>{}; }
    double angle() override { return eval(m_angle); }
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override
    {
        TPtr<I_values> values;
        TPtr<C_point> position;
        TPtr<I_value> angle;
        if (ctx) {
            if (m_values)
                values = query<I_values>(ctx->clone_of(TPtr<I_entity>(m_values.get())));
            if (m_position)
                position = query<C_point>(ctx->clone_of(TPtr<I_entity>(m_position.get())));
            angle = clone_value(ctx, m_angle);
        }
        return TPtr<I_entity>(new FINAL_entity<IMP_connection_site>(values, position, angle));
    }

private:
    TPtr<I_values> m_values;
    TPtr<C_point> m_position;
    TPtr<I_value> m_angle;
};

} // namespace

TPtr<I_entity> create_connection_site(TPtr<I_values> values, TPtr<C_point> position, TPtr<I_value> angle)
{
    return TPtr<I_entity>(new FINAL_entity<IMP_connection_site>(std::move(values), std::move(position),
                                                                std::move(angle)));
}

} // namespace qvo::shapes
