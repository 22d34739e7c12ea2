/*
 * Lays out a shape definition in a frame and converts its adjust values to and from integer handle
 * coordinates. Formulas are evaluated in a square built on the shorter side of the frame, and the
 * results are stretched to the real frame by the factors sx and sy. The frame guides and the
 * adjust variables live in one shared value set, so set_frame must run before a position is read
 * or a handle moved, and its effect lasts until the next call. Handles are reached by index when
 * points come in, and through their variables when coordinates do.
 */
#include "servers/qvdraw/shape-model/Ideal.h"

#include "servers/qvdraw/shape-model/BuiltinGuides.h"
#include "servers/qvdraw/shape-model/CloneCtx.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace qvo::shapes {

namespace {

template <class A>
void replace_array(A*& slot, A* fresh)
{
    if (slot) {
        slot->add_ref();
        slot->release();
    }
    slot = fresh;
}

} // namespace

// Layout is not a read-only operation: it overwrites the frame guides and may move adjust values
// in m_values. Callers that share an instance therefore see each other's changes, and clone gives
// a separate value set.
class IMP_ideal : public O_entity_root, public I_ideal {
public:
    IMP_ideal() = default;
    explicit IMP_ideal(const IDEAL_parts& r)
        : m_values(r.values), m_names(r.names), m_paths(r.paths), m_name(r.name), m_text_rect(r.text_rect)
    {
        // The count is capped by the size of the record's array, so surplus entries are ignored
        // and not read past the end.
        for (INT32 i = 0; i < r.handle_count && i < IDEAL_parts::max_handles; ++i)
            m_handles.push_back(r.handles[i]);
        for (INT32 i = 0; i < r.site_count && i < IDEAL_parts::max_sites; ++i)
            m_sites.push_back(r.sites[i]);
    }

    TPtr<I_ideal> clone() override
    {
        auto* copy = new FINAL_entity<IMP_ideal>();
        TPtr<I_ideal> result(copy);
        // One context serves the whole clone, so the values, handles, sites, paths and text
        // rectangle are copied through the same mapping. The names are the exception: the copy
        // shares them with the original.
        TPtr<I_clone_ctx> ctx = create_clone_ctx(ctx::c_ctx::local());
        copy->m_names = m_names;
        copy->m_name = m_name;
        // An empty part gives an empty clone, and handles are still pushed, so their indexes in
        // the copy match the original.
        auto of = [&](I_entity* e) { return e ? ctx->clone_of(TPtr<I_entity>(e)) : TPtr<I_entity>(); };
        copy->m_values = query<I_values>(of(m_values.get()));
        for (const auto& h : m_handles)
            copy->m_handles.push_back(query<I_adjh>(of(h.get())));
        for (const auto& s : m_sites)
            copy->m_sites.push_back(query<I_connection_site>(of(s.get())));
        copy->m_paths = query<I_path_list>(of(m_paths.get()));
        copy->m_text_rect = query<C_rect>(of(m_text_rect.get()));
        if (copy->m_values)
            copy->m_values->invalidate_all();
        return result;
    }

    // The pointer refers to the member string, so it is valid only while this object lives.
    const char16_t* name() override { return m_name.c_str(); }

    handle_array* handles() override
    {
        return new arg::imp_arr::IMP_simple<handle_array>(m_handles.begin(), m_handles.end());
    }
    site_array* connection_sites() override
    {
        return new arg::imp_arr::IMP_simple<site_array>(m_sites.begin(), m_sites.end());
    }

    void layout(layout_request& rq) override
    {
        const double L = rq.frame.x0, T = rq.frame.y0, R = rq.frame.x1, B = rq.frame.y1;
        const double W = std::fabs(R - L);
        const double H = std::fabs(B - T);
        double sx, sy;
        TDRect<double> square;
        // A tall frame of 100 by 200 gives a 100 by 100 square with sx = 1 and sy = 2. The signed
        // differences preserve flips: for L = 100, R = 0 and a height of 200, the side is -100 and
        // sy is -2, so the far corner of the square maps back to x = 0 and y = 200 in the frame.
        if (H > W) {
            if (W < 0.0000001) {
                sx = 0;
                sy = 1;
                square = {0, 0, 1, B - T};
            } else {
                sx = 1;
                sy = (B - T) / (R - L);
                square = {0, 0, R - L, R - L};
            }
        } else if (H < 0.0000001) {
            sx = 1;
            sy = 0;
            square = {0, 0, R - L, 1};
        } else {
            sy = 1;
            sx = (R - L) / (B - T);
            square = {0, 0, B - T, B - T};
        }
        set_frame(square);

        if (rq.handles) {
            const UINT32 n = rq.handles->count();
            for (UINT32 i = 0; i < n && i < m_handles.size(); ++i) {
                if (!m_handles[i])
                    continue;
                const TDPoint<double> p = rq.handles->at(i);
                // Incoming points are offsets in the stretched frame, so the factors are divided
                // out first. In a 200 by 100 frame sx is 2, and a handle at x = 150 is dragged to
                // 75 in the square.
                const TDPoint<double> target{p.x / sx, p.y / sy};
                m_handles[i]->drag_to(&target);
            }
        }
        // Read back after the drags, so the request receives the positions actually reached, which
        // can differ from those asked for. The sites, text rectangle and paths below follow the
        // moved handles for the same reason.
        replace_array(rq.handles, handle_positions(sx, sy));

        auto* sites = new arg::imp_arr::IMP_simple<point_array>();
        for (const auto& s : m_sites) {
            if (!s)
                continue;
            const TDPoint<double> p = s->position();
            sites->push_back({p.x * sx, p.y * sy});
        }
        replace_array(rq.sites, static_cast<point_array*>(sites));

        if (m_text_rect) {
            const double l = eval(m_text_rect->l());
            const double t = eval(m_text_rect->t());
            const double r = eval(m_text_rect->r());
            const double b = eval(m_text_rect->b());
            // The text rectangle is placed in the frame by adding L and T, unlike handle and site
            // positions, which stay relative to the frame's corner.
            rq.text_rect = {L + l * sx, T + t * sy, L + r * sx, T + b * sy};
        } else {
            rq.text_rect = {L, T, L, T};
        }

        if (rq.tape) {
            path_draw_state state;
            state.tape = rq.tape;
            state.frame_left = L;
            state.frame_top = T;
            state.frame_right = R;
            state.frame_bottom = B;
            state.unit_x = sx;
            state.unit_y = sy;
            state.first_command = true;
            state.values = m_values;
            if (m_paths)
                m_paths->draw(&state);
            // Called even when there are no paths, so a tape that was supplied is still closed.
            rq.tape->end_drawing(state);
        }
    }

    int_array* handle_coordinates(layout_request& rq) override
    {
        // Has the full effect of a layout: points in the request move the handles first, and its
        // arrays, text rectangle and tape are served as well.
        layout(rq);
        const double W = std::fabs(rq.frame.x1 - rq.frame.x0);
        const double H = std::fabs(rq.frame.y1 - rq.frame.y0);
        const double S = H < W ? H : W;
        const double dw = rq.frame.x1 - rq.frame.x0;
        const double dh = rq.frame.y1 - rq.frame.y0;
        // Both sides come out as S. For a 200 by 100 frame, S is 100 and 200 / (200 / 100) is 100.
        const TDRect<double> square{0, 0, dw / (dw / S), dh / (dh / S)};
        auto* out = new arg::imp_arr::IMP_simple<int_array>();
        for_each_adjust([&](const TPtr<I_variable>& v) {
            if (TPtr<I_adjh> h = v->handle())
                out->push_back(h->coordinate_in(v, square, rq.reference));
            return true;
        });
        return out;
    }

    void set_handle_coordinates(layout_request& rq, int_array* coords) override
    {
        const double W = std::fabs(rq.frame.x1 - rq.frame.x0);
        const double H = std::fabs(rq.frame.y1 - rq.frame.y0);
        const double S = H < W ? H : W;
        const double sx = (rq.frame.x1 - rq.frame.x0) / S;
        const double sy = (rq.frame.y1 - rq.frame.y0) / S;
        const TDRect<double> square{0, 0, (rq.frame.x1 - rq.frame.x0) / sx, (rq.frame.y1 - rq.frame.y0) / sy};
        // Needed before the handles are placed, because they start from their current position,
        // which depends on the frame guides.
        set_frame(square);

        struct pairs {
            TPtr<I_adjh> handle;
            std::vector<std::pair<TPtr<I_variable>, double>> items;
        };
        // Collects fractions per handle, so that a handle steered by two variables moves once with
        // both values. Placing it twice would solve the second move from the result of the first.
        std::vector<pairs> received;
        UINT32 i = 0;
        const UINT32 n = coords ? coords->count() : 0;
        for_each_adjust([&](const TPtr<I_variable>& v) {
            // A short list ends the walk, and the adjust values after it receive no coordinate. A
            // null list counts as empty, yet the handle positions are still refreshed at the end.
            if (i >= n)
                return false;
            const INT32 c = coords->at(i++);
            TPtr<I_adjh> h = v->handle();
            if (!h)
                return true;
            const double f = h->fraction_of(v, static_cast<UINT32>(c), 0, rq.reference);
            for (auto& p : received)
                if (same_entity(p.handle.get(), h.get())) {
                    p.items.emplace_back(v, f);
                    return true;
                }
            received.push_back({h, {{v, f}}});
            return true;
        });
        for (auto& p : received) {
            // A lone item passes an empty second variable, which matches neither part of the
            // handle. Items beyond the second are not used, as a handle has at most two variables.
            if (p.items.size() >= 2)
                p.handle->place_by_fractions(square, p.items[0].first, p.items[0].second, p.items[1].first,
                                             p.items[1].second);
            else
                p.handle->place_by_fractions(square, p.items[0].first, p.items[0].second, {}, 0);
        }
        replace_array(rq.handles, handle_positions(sx, sy));
    }

private:
    void set_frame(const TDRect<double>& sq)
    {
        if (!m_values)
            return;
        // The left and top edges are fixed at 0, so r equals w and b equals h. A guide that is not
        // a variable is skipped by the query below.
        const std::pair<INT32, double> frame[] = {{guide_w, sq.x1}, {guide_h, sq.y1}, {guide_l, 0},
                                                  {guide_t, 0},     {guide_r, sq.x1}, {guide_b, sq.y1}};
        for (const auto& [id, v] : frame)
            if (TPtr<I_variable> var = query<I_variable>(m_values->get_or_create(id)))
                var->set(v);
    }

    point_array* handle_positions(double sx, double sy)
    {
        auto* out = new arg::imp_arr::IMP_simple<point_array>();
        for (const auto& h : m_handles) {
            if (!h)
                continue;
            const TDPoint<double> p = h->position();
            out->push_back({p.x * sx, p.y * sy});
        }
        return out;
    }

    // Calls f for each adjust value in order until it answers false.
    template <class F>
    void for_each_adjust(F&& f)
    {
        if (!m_values)
            return;
        // The iterator is a raw pointer that this function must delete, and unique_ptr does so
        // even when f stops the walk early.
        std::unique_ptr<variable_iterator> it(m_values->variables());
        for (; !it->is_done(); it->next()) {
            TPtr<I_variable> v = it->current();
            if (v && !f(v))
                break;
        }
    }

    TPtr<I_values> m_values;
    TPtr<I_names> m_names;
    std::vector<TPtr<I_adjh>> m_handles;
    std::vector<TPtr<I_connection_site>> m_sites;
    TPtr<I_path_list> m_paths;
    std::u16string m_name;
    TPtr<C_rect> m_text_rect;
};

TPtr<I_ideal> create_ideal(const IDEAL_parts& record)
{
    // The new object takes over the record's pointers without cloning, so it shares its parts with
    // whoever else holds them.
    return TPtr<I_ideal>(new FINAL_entity<IMP_ideal>(record));
}

} // namespace qvo::shapes
