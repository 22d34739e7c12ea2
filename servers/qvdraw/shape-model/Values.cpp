/*
 * Stores the values of a definition under integer ids and gives names their ids. Evaluation is
 * pulled on demand: a formula asks its arguments, keeps the result and returns it until it is
 * invalidated, and setting a variable invalidates the whole owning set. The set holds its values
 * by counting pointers while they point back without counting, so no ownership cycle arises.
 * Cloning runs through a context so that links between values lead to copies.
 */
#include "servers/qvdraw/shape-model/Values.h"

#include "servers/qvdraw/shape-model/BuiltinGuides.h"
#include "servers/qvdraw/shape-model/Operators.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvo::shapes {

namespace value {

using weak_values = TPtr<I_values, NORC>;

// The owner's copy, as a non-counting pointer (the copy set holds its values, not back).
weak_values owner_copy(const TPtr<I_clone_ctx>& ctx, const weak_values& owner)
{
    if (!ctx || !owner)
        return {};
    // The counting pointer ends with this function, so the set's copy must be kept alive by
    // another holder, such as the caller that started the clone.
    TPtr<I_values> copy = query<I_values>(ctx->clone_of(TPtr<I_entity>(owner.get())));
    return weak_values(copy.get());
}

// The owner plays no part in evaluation; it is kept so that a clone can be attached to the copied
// set.
class IMP_constant : public O_entity_root, public I_value, public I_cloneable {
public:
    IMP_constant(I_values* owner, INT32 id, double value) : m_owner(owner), m_id(id), m_value(value) {}
    INT32 id() override { return m_id; }
    double evaluate() override { return m_value; }
    void invalidate() override {}
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override;

private:
    weak_values m_owner;
    INT32 m_id;
    double m_value;
};

class IMP_variable : public O_entity_root, public I_variable, public I_cloneable {
public:
    IMP_variable(I_values* owner, INT32 id, double value) : m_owner(owner), m_id(id), m_value(value) {}
    INT32 id() override { return m_id; }
    double evaluate() override { return m_value; }
    void invalidate() override {}
    void attach_handle(TPtr<I_adjh> handle) override { m_handle = TPtr<I_adjh, NORC>(handle.get()); }
    TPtr<I_adjh> handle() override { return TPtr<I_adjh>(m_handle.get()); }
    // Formulas do not register with the variables they use, so all cached results of the set are
    // dropped. If a formula that halves this variable has cached 50 for 100, then after set(40) it
    // computes 20 on its next evaluation.
    void set(double value) override
    {
        m_value = value;
        if (m_owner)
            m_owner->invalidate_all();
    }
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override;

private:
    weak_values m_owner;
    INT32 m_id;
    double m_value;
    TPtr<I_adjh, NORC> m_handle;
};

// Resolves its target at each evaluation, so the target may be defined or replaced after the
// reference is made. Negative targets are looked up as built-in guides and created if needed; a
// target that is not found gives 0. Nothing is cached, hence the empty invalidate.
class IMP_reference : public O_entity_root, public I_value, public I_cloneable {
public:
    IMP_reference(I_values* owner, INT32 id, INT32 target) : m_owner(owner), m_id(id), m_target(target) {}
    INT32 id() override { return m_id; }
    double evaluate() override
    {
        if (!m_owner)
            return 0;
        TPtr<I_value> v = m_target < 0 ? m_owner->get_or_create(m_target) : m_owner->get(m_target);
        return v ? v->evaluate() : 0;
    }
    void invalidate() override {}
    TPtr<I_entity> clone(TPtr<I_clone_ctx>) override { return {}; }

private:
    weak_values m_owner;
    INT32 m_id;
    INT32 m_target;
};

class IMP_formula : public O_entity_root, public I_value, public I_cloneable {
public:
    IMP_formula(I_values* owner, INT32 id, const I_formula* op, TPtr<I_value> x, TPtr<I_value> y,
                TPtr<I_value> z)
        : m_owner(owner), m_id(id), m_x(std::move(x)), m_y(std::move(y)), m_z(std::move(z)), m_op(op)
    {
    }
    INT32 id() override { return m_id; }
    // The arguments are evaluated inside apply, which may in turn fill the caches of formulas they
    // contain. A formula without an operator gives 0.
    double evaluate() override
    {
        if (m_cached)
            return m_result;
        m_result = m_op ? m_op->apply(m_x, m_y, m_z) : 0.0;
        m_cached = true;
        return m_result;
    }
    // Only clears the flag and computes nothing, so the order in which a set invalidates its
    // values does not matter.
    void invalidate() override { m_cached = false; }
    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override;

private:
    weak_values m_owner;
    INT32 m_id;
    TPtr<I_value> m_x;
    TPtr<I_value> m_y;
    TPtr<I_value> m_z;
    const I_formula* m_op;
    double m_result = 0;
    bool m_cached = false;
};

TPtr<I_entity> IMP_constant::clone(TPtr<I_clone_ctx> ctx)
{
    return TPtr<I_entity>(new FINAL_entity<IMP_constant>(owner_copy(ctx, m_owner).get(), m_id, m_value));
}

// The handle is not carried over: the copy has none until attach_handle is called on it.
TPtr<I_entity> IMP_variable::clone(TPtr<I_clone_ctx> ctx)
{
    return TPtr<I_entity>(new FINAL_entity<IMP_variable>(owner_copy(ctx, m_owner).get(), m_id, m_value));
}

// Arguments go through the context, so one shared by two formulas stays shared between their
// copies. The operator has no state and is reused by pointer.
TPtr<I_entity> IMP_formula::clone(TPtr<I_clone_ctx> ctx)
{
    auto arg = [&](const TPtr<I_value>& v) -> TPtr<I_value> {
        if (!v || !ctx)
            return {};
        return query<I_value>(ctx->clone_of(TPtr<I_entity>(v.get())));
    };
    return TPtr<I_entity>(
        new FINAL_entity<IMP_formula>(owner_copy(ctx, m_owner).get(), m_id, m_op, arg(m_x), arg(m_y), arg(m_z)));
}

class IMP_values : public O_entity_root, public I_values, public I_cloneable {
public:
    TPtr<I_value> get(INT32 id) override
    {
        auto it = m_values.find(id);
        return it == m_values.end() ? TPtr<I_value>() : it->second;
    }
    void put(INT32 id, TPtr<I_value> value) override { m_values[id] = std::move(value); }
    void add(TPtr<I_value> value) override
    {
        if (value)
            put(value->id(), value);
    }
    void add_variable(TPtr<I_variable> variable) override
    {
        if (!variable)
            return;
        const INT32 id = variable->id();
        put(id, TPtr<I_value>(variable.get()));
        // Keeps each id to one entry in the iteration list.
        if (m_positions.contains(id))
            return;
        m_positions[id] = static_cast<INT32>(m_variables.size());
        m_variables.push_back(std::move(variable));
    }
    // Walks m_variables directly, so no variable may be added while the iterator is in use:
    // growing the vector can invalidate its positions.
    variable_iterator* variables() override
    {
        using It = iterators::impl::IMP_simple<variable_iterator, std::vector<TPtr<I_variable>>::const_iterator>;
        return new It(m_variables.begin(), m_variables.end(), self_entity());
    }
    void invalidate_all() override
    {
        for (auto& [id, v] : m_values)
            if (v)
                v->invalidate();
    }
    // Goes through the value map and not m_variables, because built-in variables made by
    // get_or_create, such as those of the frame, are only in the map.
    INT32 save() override
    {
        auto snap = std::make_shared<std::map<INT32, double>>();
        for (auto& [id, v] : m_values)
            if (TPtr<I_variable> var = query<I_variable>(v))
                (*snap)[id] = var->evaluate();
        if (snap->empty())
            return -1;
        const INT32 sid = m_counter++;
        m_snapshots[sid] = std::move(snap);
        return sid;
    }
    // A snapshot works once. If variable 2 is 50 when save returns 1 and is then set to 80,
    // restore(1) brings back 50 and a second restore(1) does nothing. Variables created after the
    // save keep their current value.
    void restore(INT32 snapshot) override
    {
        auto it = m_snapshots.find(snapshot);
        if (it == m_snapshots.end())
            return;
        const std::shared_ptr<std::map<INT32, double>> snap = it->second;
        for (const auto& [id, value] : *snap)
            if (TPtr<I_variable> var = query<I_variable>(get(id)))
                var->set(value);
        m_snapshots.erase(snapshot);
        invalidate_all();
    }
    TPtr<I_value> create_variable(INT32 id, double v) override
    {
        return TPtr<I_value>(new FINAL_entity<IMP_variable>(this, id, v));
    }
    TPtr<I_value> create_constant(INT32 id, double v) override
    {
        return TPtr<I_value>(new FINAL_entity<IMP_constant>(this, id, v));
    }
    TPtr<I_value> create_reference(INT32 id, INT32 target) override
    {
        return TPtr<I_value>(new FINAL_entity<IMP_reference>(this, id, target));
    }
    TPtr<I_value> create_formula(INT32 id, const I_formula* op, TPtr<I_value> x, TPtr<I_value> y,
                                 TPtr<I_value> z) override
    {
        return TPtr<I_value>(new FINAL_entity<IMP_formula>(this, id, op, std::move(x), std::move(y), std::move(z)));
    }
    // A value already stored under the id wins over the built-in table. A built-in variable starts
    // at 0 until somebody sets it, as the shape reader does for the frame.
    TPtr<I_value> get_or_create(INT32 id) override
    {
        if (TPtr<I_value> v = get(id))
            return v;
        const builtin_guide* g = builtin_by_id(id);
        if (!g)
            return {};
        TPtr<I_value> made;
        switch (g->kind) {
        case builtin_kind::constant:
            made = create_constant(id, g->constant);
            break;
        case builtin_kind::variable:
            made = create_variable(id, 0);
            break;
        case builtin_kind::formula: {
            TPtr<I_value> x = get_or_create(g->argument);
            // A nonzero second names another guide as y and leaves z empty; otherwise y and z are
            // plain numbers from the table. Those constants stay out of the set, so their id 0
            // takes up no entry, and they need no invalidation.
            TPtr<I_value> y = g->second ? get_or_create(g->second) : create_constant(0, g->y);
            TPtr<I_value> z = g->second ? TPtr<I_value>() : create_constant(0, g->z);
            made = create_formula(id, formula_of(g->op), x, y, z);
            break;
        }
        }
        add(made);
        return made;
    }

    TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) override
    {
        auto* copy = new FINAL_entity<IMP_values>();
        TPtr<I_entity> result(copy);
        if (!ctx)
            return result;
        // Must come before any value is cloned: each value asks the context for the copy of its
        // owner, and without this entry that request would start copying the set again.
        ctx->register_copy(TPtr<I_entity>(self_entity()), result);
        for (auto& [id, v] : m_values) {
            TPtr<I_value> c = v ? query<I_value>(ctx->clone_of(TPtr<I_entity>(v.get()))) : TPtr<I_value>();
            if (c)
                copy->put(id, c);
        }
        // The context returns the copies already made for the map, so list and map refer to the
        // same objects. Snapshots are not copied; their ids are valid only in the set that saved
        // them.
        for (auto& var : m_variables) {
            TPtr<I_variable> c = query<I_variable>(ctx->clone_of(TPtr<I_entity>(var.get())));
            if (c && !copy->m_positions.contains(c->id())) {
                copy->m_positions[c->id()] = static_cast<INT32>(copy->m_variables.size());
                copy->m_variables.push_back(c);
            }
        }
        return result;
    }

private:
    std::map<INT32, TPtr<I_value>> m_values;
    std::vector<TPtr<I_variable>> m_variables;
    std::map<INT32, INT32> m_positions;
    std::map<INT32, std::shared_ptr<std::map<INT32, double>>> m_snapshots;
    // Counts up from 1 and is never reset, so a snapshot id is not reused and cannot be the -1 of
    // an empty save.
    INT32 m_counter = 1;
};

} // namespace value

class IMP_names : public O_entity_root, public I_names, public I_cloneable {
public:
    // Asking is enough to register: with an empty table "a" gets 2, "b" gets 3, and "a" again
    // gives 2. Use contains to test a name without adding it.
    INT32 index_of(const char16_t* name) override
    {
        std::u16string key = name ? name : u"";
        auto it = m_names.find(key);
        if (it != m_names.end())
            return it->second;
        ++m_counter;
        m_names.emplace(std::move(key), m_counter);
        return m_counter;
    }
    bool contains(const char16_t* name) override { return m_names.contains(name ? name : u""); }
    TPtr<I_entity> clone(TPtr<I_clone_ctx>) override { return {}; }

private:
    INT32 m_counter = 1;
    std::map<std::u16string, INT32> m_names;
};

TPtr<I_values> create_values()
{
    return TPtr<I_values>(new FINAL_entity<value::IMP_values>());
}

TPtr<I_names> create_names()
{
    return TPtr<I_names>(new FINAL_entity<IMP_names>());
}

} // namespace qvo::shapes
