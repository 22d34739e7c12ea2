/*
 * Holds one shape definition and answers for its drawing, handles, adjust values and connection
 * sites. Guide values live in one calculator: moving a handle or setting an adjust value writes
 * there, and the next draw or query reads the result. Draw also stores its frame, and handles and
 * sites are placed on the last frame stored.
 */
#include "servers/qvdraw/preset-engine/ShpIdeal.h"

namespace qvo::shp::imp {

namespace {

class IMP_ideal : public O_entity_root, public I_ideal {
public:
    IMP_ideal() = default;
    explicit IMP_ideal(const ideal_record& r)
        : m_calc(r.calc ? r.calc->clone() : ref<A_calc>()), m_adjusts(r.adjusts), m_frame_ids(r.frame_ids),
          m_path(r.commands), m_sites(r.sites), m_handles(r.handles)
    {
        // A null pointer means that the record gave no limo point.
        if (r.has_limo)
            m_limo = std::make_shared<TDPoint<double>>(r.limo);
    }

    TPtr<I_ideal> clone() override
    {
        auto* copy = new FINAL_entity<IMP_ideal>();
        TPtr<I_ideal> result(copy);
        // The calculator is the part with changing values, so the copy gets its own; path and
        // handles are shared. The id lists are copied as they are and rely on the clone keeping
        // the same ids.
        copy->m_calc = m_calc ? m_calc->clone() : ref<A_calc>();
        copy->m_adjusts = m_adjusts;
        copy->m_frame_ids = m_frame_ids;
        copy->m_path = m_path;
        copy->m_sites = m_sites;
        copy->m_limo = m_limo;
        copy->m_handles = m_handles;
        copy->m_frame = m_frame;
        return result;
    }

    void draw(const TDRect<double>& frame, I_tape* tape) override
    {
        // Stored before the tape is tested, so a call without a tape still moves handles and sites
        // to the new frame.
        m_frame = frame;
        if (!tape)
            return;
        ref<DRAW_CTX> ctx = create_draw_ctx(m_calc, tape, create_limo(frame), frame);
        for (const auto& c : m_path)
            if (c)
                c->draw(*ctx.get());
    }
    bool has_limo() override { return bool(m_limo); }
    TDPoint<double> limo_point() override { return m_limo ? *m_limo : TDPoint<double>{}; }
    INT32 handle_count() override { return INT32(m_handles.size()); }
    TDPoint<double> handle_position(INT32 i) override
    {
        if (i < 0 || i >= handle_count() || !m_handles[i])
            return {};
        return m_handles[i]->position(context());
    }
    TDPoint<double> set_handle_position(INT32 i, const TDPoint<double>& p) override
    {
        if (i < 0 || i >= handle_count() || !m_handles[i])
            return {};
        const handle_ctx c = context();
        m_handles[i]->set_position(c, p);
        // Read back rather than returning p, since a fixed component or a bound can keep the
        // handle from reaching p.
        return m_handles[i]->position(c);
    }
    INT32 adjust_count() override { return INT32(m_adjusts.size()); }
    double adjust_value(INT32 i) override
    {
        if (i < 0 || i >= adjust_count() || !m_calc)
            return 0;
        return m_calc->value(UINT32(m_adjusts[i]));
    }
    double set_adjust_value(INT32 i, double v) override
    {
        if (i < 0 || i >= adjust_count() || !m_calc)
            return 0;
        // Written as given; the ranges set on handles are not applied here.
        m_calc->set_value(UINT32(m_adjusts[i]), v);
        return adjust_value(i);
    }
    INT32 site_count() override { return INT32(m_sites.size()); }
    TDPoint<double> site_position(INT32 i) override
    {
        if (i < 0 || i >= site_count() || !m_calc)
            return {};
        const handle_ctx c = context();
        // Sites are held as ids of design-space coordinates. On a frame from (0, 0) to (200, 100),
        // a site at (10800, 0) lands at (100, 0).
        return c.limo->map({m_calc->value(m_sites[i].x), m_calc->value(m_sites[i].y)});
    }

private:
    handle_ctx context() const
    {
        handle_ctx c;
        c.calc = m_calc;
        c.frame = m_frame;
        // Made anew on each call, because draw may have changed the frame since the last one.
        c.limo = create_limo(m_frame);
        c.narrow = m_frame.x1 - m_frame.x0 < 1;
        c.flat = m_frame.y1 - m_frame.y0 < 1;
        return c;
    }

    ref<A_calc> m_calc;
    std::vector<INT32> m_adjusts;
    std::vector<INT32> m_frame_ids;
    std::list<ref<BASE_draw_cmd>> m_path;
    std::vector<C_point> m_sites;
    std::shared_ptr<const TDPoint<double>> m_limo;
    std::vector<ref<C_handle>> m_handles;
    // Stands in for the frame until the first draw stores one.
    TDRect<double> m_frame{-1, -1, 1, 1};
};

} // namespace

TPtr<I_ideal> create_ideal(const ideal_record& record)
{
    return TPtr<I_ideal>(new FINAL_entity<IMP_ideal>(record));
}

} // namespace qvo::shp::imp
