#include "libs/qvo/layout/ObjectCollection.h"

#include "libs/qvo/core/EntityRoot.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qvo {

namespace {

using ObjectPtr = TPtr<I_base_object>;
using ObjectsArray = arg::T_I_array<TPtr<I_objects>, arg_by_val>;

I_entity* key_of(const ObjectPtr& p)
{
    return p ? p->identity() : nullptr;
}

bool in_rect_either_order(const TDRect<double>& r, const TDPoint<double>& p)
{
    const TDRect<double> n = normalized(r);
    return p.x >= n.x0 && p.x <= n.x1 && p.y >= n.y0 && p.y <= n.y1;
}

class IMP_objects : public O_entity_root, public I_objects {
public:
    result32 final_construct(ctx::c_ctx c, object_iterator* it)
    {
        if (it)
            add_all(c, it);
        return ok;
    }

    virtual bool is_empty() const { return m_objects.empty(); }

    // Union of the objects' anchor bounding rectangles; all zero for an empty collection.
    virtual TDRect<double> bounds(ctx::c_ctx c)
    {
        TDRect<double> out{};
        bool first = true;
        for (const ObjectPtr& o : m_objects) {
            TPtr<I_anchor> a = query<I_anchor>(o);
            if (!a)
                continue;
            const TDRect<double> b = normalized(a->get_bounds(c));
            if (first) {
                out = b;
                first = false;
                continue;
            }
            out.x0 = std::min(out.x0, b.x0);
            out.y0 = std::min(out.y0, b.y0);
            out.x1 = std::max(out.x1, b.x1);
            out.y1 = std::max(out.y1, b.y1);
        }
        return out;
    }

    // I_base_object_holder
    object_iterator* iterate() override { return iterators::impl::make_simple<object_iterator>(m_objects); }
    LONG count() override { return static_cast<LONG>(m_objects.size()); }

    TPtr<I_objects> copy() override
    {
        return create_batch_objects(ctx::c_ctx::local(), iterators::impl::make_simple<object_iterator>(m_objects));
    }

    ObjectPtr at(ctx::c_ctx, UINT32 index) override { return m_objects[index]; }

    result32 add_all(ctx::c_ctx c, object_iterator* it) override
    {
        std::unique_ptr<object_iterator> owned(it);
        for (; it && !it->is_done(); it->next())
            add(c, it->current());
        return ok;
    }

    result32 add(ctx::c_ctx, ObjectPtr object) override
    {
        if (!object)
            return nothing_done;
        auto [pos, inserted] = m_index.emplace(key_of(object), static_cast<UINT32>(m_objects.size()));
        if (!inserted)
            return nothing_done;
        try {
            m_objects.push_back(object);
        } catch (...) {
            m_index.erase(pos);
            throw;
        }
        return done;
    }

    result32 remove_all(ctx::c_ctx c, object_iterator* it) override
    {
        std::unique_ptr<object_iterator> owned(it);
        for (; it && !it->is_done(); it->next())
            remove(c, it->current());
        return ok;
    }

    result32 remove(ctx::c_ctx, ObjectPtr object) override
    {
        if (!object)
            return failed;
        auto pos = m_index.find(key_of(object));
        if (pos == m_index.end())
            return failed;
        m_objects.erase(m_objects.begin() + pos->second);
        m_index.erase(pos);
        renumber();
        return ok;
    }

    ObjectPtr hit_top(ctx::c_ctx c, const TDPoint<double>& p) override
    {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            TPtr<I_hit_test> h = query<I_hit_test>(*it);
            if (h && h->is_hit(c, p))
                return *it;
        }
        return {};
    }

    TPtr<I_objects> inside_rect(ctx::c_ctx c, const TDRect<double>& r) override
    {
        TPtr<I_objects> out = create_batch_objects(c, nullptr);
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            TPtr<I_hit_test> h = query<I_hit_test>(*it);
            if (!h)
                continue;
            const TDRect<double> b = h->get_aabounds(c);
            if (in_rect_either_order(r, {b.x0, b.y0}) && in_rect_either_order(r, {b.x1, b.y1}))
                out->add(c, *it);
        }
        return out;
    }

    TPtr<I_node> common_parent(ctx::c_ctx) override
    {
        TPtr<I_node> candidate;
        bool seen = false;
        for (const ObjectPtr& o : m_objects) {
            TPtr<I_node> node = query<I_node>(o);
            if (!node)
                continue;
            TPtr<I_node> parent = node->get_parent();
            if (!parent)
                return {};
            if (!seen) {
                candidate = parent;
                seen = true;
            } else if (!same_entity(candidate.get(), parent.get())) {
                return {};
            }
        }
        return candidate;
    }

    result32 set_parent(ctx::c_ctx, TPtr<I_node> parent) override
    {
        for (const ObjectPtr& o : m_objects)
            o->set_parent(parent);
        return ok;
    }

    void sort_back_to_front(ctx::c_ctx c) override { sort_by_z(c, false); }
    void sort_front_to_back(ctx::c_ctx c) override { sort_by_z(c, true); }

    ObjectsArray* split_by_parent(ctx::c_ctx c) override
    {
        // Objects without a parent form the last collection: the empty key sorts last.
        struct parent_less {
            bool operator()(I_entity* a, I_entity* b) const
            {
                if (!a || !b)
                    return a && !b;
                return std::less<I_entity*>()(a, b);
            }
        };
        std::map<I_entity*, TPtr<I_objects>, parent_less> groups;
        std::vector<TPtr<I_node>> keepParents; // keys stay valid while the split runs
        for (const ObjectPtr& o : m_objects) {
            TPtr<I_node> node = query<I_node>(o);
            TPtr<I_node> parent = node ? node->get_parent() : TPtr<I_node>();
            I_entity* key = parent ? parent->identity() : nullptr;
            TPtr<I_objects>& slot = groups[key];
            if (!slot) {
                slot = create_batch_objects(c, nullptr);
                keepParents.push_back(parent);
            }
            slot->add(c, o);
        }
        auto* out = new arg::imp_arr::IMP_simple<ObjectsArray>();
        for (auto& [key, objects] : groups)
            out->push_back(objects);
        return out;
    }

    TPtr<I_objects> with_decorator(ctx::c_ctx c, const WCHAR* name, bool deep) override
    {
        TPtr<I_objects> out = create_batch_objects(c, nullptr);
        auto consider = [&](const ObjectPtr& o) {
            TPtr<I_the_object> shell = query<I_the_object>(o);
            if (shell && query<I_decorator>(shell->find_decorator(c, name)))
                out->add(c, o);
        };
        if (!deep) {
            for (const ObjectPtr& o : m_objects)
                consider(o);
            return out;
        }
        // The leaves below this collection, descending into groups.
        std::function<void(I_base_object_holder*)> walk = [&](I_base_object_holder* holder) {
            std::unique_ptr<object_iterator> it(holder->iterate());
            for (; it && !it->is_done(); it->next()) {
                ObjectPtr o = it->current();
                if (TPtr<I_base_object_holder> inner = query<I_base_object_holder>(o))
                    walk(inner.get());
                else
                    consider(o);
            }
        };
        walk(this);
        return out;
    }

    result32 distribute(ctx::c_ctx c, bool horizontal, const TDRect<double>* given) override
    {
        if (m_objects.size() < 2)
            return nothing_done;
        TPtr<I_root_group> root = query<I_root_group>(common_parent(c));
        if (!root)
            return nothing_done;

        struct entry {
            ObjectPtr object;
            TPtr<I_anchor> anchor;
            double centre;
        };
        std::vector<entry> entries;
        entries.reserve(m_objects.size());
        for (const ObjectPtr& o : m_objects) {
            TPtr<I_anchor> a = query<I_anchor>(o);
            if (!a)
                return nothing_done;
            const TDRect<double> r = a->get_rect(c);
            entries.push_back({o, a, horizontal ? (r.x0 + r.x1) / 2 : (r.y0 + r.y1) / 2});
        }
        const TDRect<double> frame = given ? *given : bounds(c);
        std::stable_sort(entries.begin(), entries.end(),
                         [](const entry& a, const entry& b) { return a.centre < b.centre; });

        double sumW = 0, sumH = 0;
        for (const entry& e : entries) {
            const TDRect<double> b = e.anchor->get_bounds(c);
            sumW += b.x1 - b.x0;
            sumH += b.y1 - b.y0;
        }
        const double n = static_cast<double>(entries.size());
        const double divisor = given ? n + 1 : n - 1;
        const double gapX = ((frame.x1 - frame.x0) - sumW) / divisor;
        const double gapY = ((frame.y1 - frame.y0) - sumH) / divisor;
        const double fx = horizontal ? 1 : 0;
        const double fy = horizontal ? 0 : 1;
        double px = frame.x0 * fx, py = frame.y0 * fy;
        if (given) {
            px += gapX * fx;
            py += gapY * fy;
        }
        for (const entry& e : entries) {
            const TDRect<double> R = e.anchor->get_bounds(c);
            const TDRect<double> A = e.anchor->get_rect(c);
            const double dx = px - R.x0 * fx;
            const double dy = py - R.y0 * fy;
            D_pose pose;
            pose.flags = 2;
            pose.rect = {A.x0 + dx, A.y0 + dy, A.x1 + dx, A.y1 + dy};
            pose.angle = 0;
            root->apply_pose(c, e.object, &pose);
            const TDRect<double> R2 = e.anchor->get_bounds(c);
            px += ((R2.x1 - R2.x0) + gapX) * fx;
            py += ((R2.y1 - R2.y0) + gapY) * fy;
        }
        return done;
    }

    bool can_change_shape(ctx::c_ctx c) override
    {
        for (const ObjectPtr& o : m_objects)
            if (o->is_auto_shape(c))
                return true;
        return false;
    }

    void change_shape(ctx::c_ctx c, LONG shape_type) override
    {
        for (const ObjectPtr& o : m_objects)
            o->set_shape_type(c, shape_type);
    }

private:
    void renumber()
    {
        for (UINT32 i = 0; i < m_objects.size(); ++i)
            m_index[key_of(m_objects[i])] = i;
    }

    void sort_by_z(ctx::c_ctx c, bool descending)
    {
        std::vector<std::pair<LONG, ObjectPtr>> keyed;
        keyed.reserve(m_objects.size());
        for (const ObjectPtr& o : m_objects)
            keyed.emplace_back(o->get_z_order(c), o);
        std::sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
            return descending ? a.first > b.first : a.first < b.first;
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            m_objects[i] = keyed[i].second;
        renumber();
    }

    std::vector<ObjectPtr> m_objects;
    std::map<I_entity*, UINT32> m_index; // keyed by identity()
};

} // namespace

TPtr<I_objects> create_batch_objects(ctx::c_ctx c, object_iterator* it)
{
    return create_entity<I_objects, IMP_objects>(c, it);
}

} // namespace qvo
