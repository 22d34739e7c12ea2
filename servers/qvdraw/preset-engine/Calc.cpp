/*
 * Evaluates the formulas behind a shape's geometry on demand and caches their results. A builder
 * hands out ids in order of adding, and compile turns its items into a calculator that finds an
 * item through an id-to-position table. A formula holds the ids of its arguments and asks the
 * calculator for them, so one request runs recursively down to constants and variables. Storing a
 * variable drops the cached results, and the next request computes them again. The arithmetic
 * comes from one function table per dialect, whose functions are shared between formulas.
 */
#include "servers/qvdraw/preset-engine/Calc.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace qvo::shp {

A_trace::~A_trace() = default;
A_fmla_factory::~A_fmla_factory() = default;
A_pre_factory::~A_pre_factory() = default;

namespace {

constexpr double K = 3.14159265358979 / 180;
constexpr double R = 180 / 3.14159265358979;

std::string num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// One function of a dialect.
template <INT32 Arity, class Op>
class IMP_fmla final : public A_fmla {
public:
    explicit IMP_fmla(const char* name) : m_name(name) {}
    INT32 arity() const override { return Arity; }
    INT32 query() const override { return 0; }
    const char* name() const override { return m_name; }
    double compute(double x, double y, double z) const override { return Op()(x, y, z); }
    LONG add_ref() override { return ++m_refs; }
    LONG release() override
    {
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

private:
    const char* m_name;
    LONG m_refs = 0;
};

struct proc_sum {
    double operator()(double x, double y, double z) const
    {
        const double s = x + y;
        return s - z;
    }
};
struct proc_product {
    double operator()(double x, double y, double z) const
    {
        const double p = x * y;
        return p / z;
    }
};
struct proc_mid {
    double operator()(double x, double y, double) const { return (x + y) * 0.5; }
};
struct proc_absolute {
    double operator()(double x, double, double) const { return std::fabs(x); }
};
struct proc_min {
    double operator()(double x, double y, double) const { return y < x ? y : x; }
};
struct proc_max {
    double operator()(double x, double y, double) const { return y > x ? y : x; }
};
struct proc_if {
    double operator()(double x, double y, double z) const { return x > 0 ? y : z; }
};
struct proc_sqrt {
    double operator()(double x, double, double) const { return std::sqrt(x); }
};
// Gives the length of the vector (x, y, z), not a remainder: 3, 4, 0 yields 5.
struct proc_mod {
    double operator()(double x, double y, double z) const
    {
        const double a = x * x;
        const double b = y * y;
        const double c = z * z;
        return std::sqrt(a + b + c);
    }
};
struct proc_sin {
    double operator()(double x, double y, double) const
    {
        const double s = std::sin(y * K);
        return x * s;
    }
};
struct proc_cos {
    double operator()(double x, double y, double) const
    {
        const double c = std::cos(y * K);
        return x * c;
    }
};
struct proc_tan {
    double operator()(double x, double y, double) const
    {
        const double t = std::tan(y * K);
        return x * t;
    }
};
// The operands come as x then y, the reverse of std::atan2, so 0, 5 yields 90. The result lies
// between -180 and 180.
struct proc_atan2 {
    double operator()(double x, double y, double) const { return std::atan2(y, x) * R; }
};
// In effect scales x by z over the length of (y, z): 10, 3, 4 yields 8, and the cosine counterpart
// yields 6. With y and z both 0, std::atan2 gives 0, so this returns 0 and the cosine returns x.
struct proc_sinatan2 {
    double operator()(double x, double y, double z) const
    {
        const double s = std::sin(std::atan2(z, y));
        return x * s;
    }
};
struct proc_cosatan2 {
    double operator()(double x, double y, double z) const
    {
        const double c = std::cos(std::atan2(z, y));
        return x * c;
    }
};
// Height of an ellipse with half-axes y and z at distance x from its centre: 3, 5, 10 gives 10 *
// sqrt(1 - 0.36) = 8. When x exceeds y in magnitude the result is NaN.
struct proc_ellipse {
    double operator()(double x, double y, double z) const
    {
        const double q = x / y;
        const double qq = q * q;
        return z * std::sqrt(1 - qq);
    }
};
struct proc_adddiv {
    double operator()(double x, double y, double z) const
    {
        const double s = x + y;
        return s / z;
    }
};
struct proc_atan2_2007 {
    double operator()(double x, double y, double) const
    {
        const double d = std::atan2(y, x) * R;
        return d * 60000;
    }
};
// 5400000 becomes 90 degrees and then about 1.5708 radians; the 2007 sine, cosine and tangent
// share this step.
double rad_2007(double y)
{
    const double d = y / 60000;
    return d * K;
}
struct proc_cos_2007 {
    double operator()(double x, double y, double) const
    {
        const double c = std::cos(rad_2007(y));
        return x * c;
    }
};
struct proc_sin_2007 {
    double operator()(double x, double y, double) const
    {
        const double s = std::sin(rad_2007(y));
        return x * s;
    }
};
struct proc_tan_2007 {
    double operator()(double x, double y, double) const
    {
        const double t = std::tan(rad_2007(y));
        return x * t;
    }
};
// Clamps y to the range x to z: 0, 120, 100 yields 100. The lower bound is tested first, so
// crossed bounds such as 10, 7, 5 yield 10.
struct proc_pin {
    double operator()(double x, double y, double z) const
    {
        if (y < x)
            return x;
        return z < y ? z : y;
    }
};

using creator = A_fmla* (*)();

template <INT32 Arity, class Op>
A_fmla* make(const char* name)
{
    return new IMP_fmla<Arity, Op>(name);
}

// A dialect's table: each code's function is made on its first request and then shared.
class IMP_factory final : public A_fmla_factory {
public:
    // m_made takes its size from the member, because the parameter has been moved from by then;
    // this relies on m_creators being declared first.
    explicit IMP_factory(std::vector<creator> creators) : m_creators(std::move(creators)), m_made(m_creators.size())
    {
    }
    ref<A_fmla> create(UINT32 code) override
    {
        if (code >= m_creators.size())
            return {};
        if (!m_made[code])
            m_made[code] = ref<A_fmla>(m_creators[code]());
        return m_made[code];
    }

private:
    std::vector<creator> m_creators;
    std::vector<ref<A_fmla>> m_made;
};

} // namespace

// The position in this list is the function's code, so sum is 0 and ellipse is 16; an entry put in
// the middle would renumber those after it. sumangle computes what sum does and differs only in
// the name a trace shows.
A_fmla_factory& fmla_2003()
{
    static IMP_factory factory({
        [] { return make<3, proc_sum>("sum"); },
        [] { return make<3, proc_product>("product"); },
        [] { return make<2, proc_mid>("mid"); },
        [] { return make<1, proc_absolute>("absolute"); },
        [] { return make<2, proc_min>("min"); },
        [] { return make<2, proc_max>("max"); },
        [] { return make<3, proc_if>("if"); },
        [] { return make<1, proc_sqrt>("sqrt"); },
        [] { return make<3, proc_mod>("mod"); },
        [] { return make<2, proc_sin>("sin"); },
        [] { return make<2, proc_cos>("cos"); },
        [] { return make<2, proc_tan>("tan"); },
        [] { return make<2, proc_atan2>("atan2"); },
        [] { return make<3, proc_sinatan2>("sinatan2"); },
        [] { return make<3, proc_cosatan2>("cosatan2"); },
        [] { return make<3, proc_sum>("sumangle"); },
        [] { return make<3, proc_ellipse>("ellipse"); },
    });
    return factory;
}

// The numbering is unrelated to the 2003 table: code 0 is product here and sum there. A builder
// therefore needs the factory of the dialect its codes belong to.
A_fmla_factory& fmla_2007()
{
    static IMP_factory factory({
        [] { return make<3, proc_product>("product"); },
        [] { return make<3, proc_sum>("sum"); },
        [] { return make<3, proc_adddiv>("adddiv"); },
        [] { return make<3, proc_if>("if"); },
        [] { return make<1, proc_absolute>("absolute"); },
        [] { return make<2, proc_atan2_2007>("atan2_2007"); },
        [] { return make<3, proc_cosatan2>("cosatan2"); },
        [] { return make<2, proc_cos_2007>("cos_2007"); },
        [] { return make<2, proc_max>("max"); },
        [] { return make<2, proc_min>("min"); },
        [] { return make<3, proc_mod>("mod"); },
        [] { return make<1, proc_sqrt>("sqrt"); },
        [] { return make<3, proc_pin>("pin"); },
        [] { return make<3, proc_sinatan2>("sinatan2"); },
        [] { return make<2, proc_sin_2007>("sin_2007"); },
        [] { return make<2, proc_tan_2007>("tan_2007"); },
    });
    return factory;
}

namespace imp {

ref<BASE_item> BASE_item::clone() const
{
    return ref<BASE_item>(new FINAL_ref_count<BASE_item>(m_kind, m_value));
}

double BASE_item::evaluate(A_calc&)
{
    return m_value;
}

double BASE_item::trace(A_calc& calc, UINT32 position, A_trace& sink)
{
    const double v = evaluate(calc);
    sink.write("value[" + std::to_string(position) + "](" + num(v) + ")");
    return v;
}

// The cached result is copied too, so the copy can answer without computing again. The argument
// ids stay valid because IMP_calc::clone keeps the same position table.
ref<BASE_item> FMLA_item::clone() const
{
    auto* copy = new FINAL_ref_count<FMLA_item>(m_fn, m_args[0], m_args[1], m_args[2]);
    for (int i = 0; i < 3; ++i)
        copy->m_values[i] = m_values[i];
    copy->m_value = m_value;
    copy->m_cached = m_cached;
    return ref<BASE_item>(copy);
}

double FMLA_item::evaluate(A_calc& calc)
{
    if (m_cached)
        return m_value;
    // m_busy means this item is already being evaluated further up the stack. For a = b + 1 and b
    // = a + 1, asking for a first reads the inner a as 0, which gives b = 1 and a = 2.
    if (m_busy || !m_fn)
        return 0;
    m_busy = true;
    const INT32 n = m_fn->arity();
    // Slots past the arity keep their initial 0; the bound of 3 protects the arrays from a larger
    // arity.
    for (INT32 i = 0; i < n && i < 3; ++i)
        m_values[i] = calc.value(m_args[i]);
    m_busy = false;
    m_value = m_fn->compute(m_values[0], m_values[1], m_values[2]);
    m_cached = true;
    return m_value;
}

// Does the work of evaluate while writing the tree, and leaves the result cached in the same way.
// An argument computed earlier prints its cached result without its own arguments.
double FMLA_item::trace(A_calc& calc, UINT32 position, A_trace& sink)
{
    sink.write(m_fn ? m_fn->name() : "");
    sink.write("{");
    if (m_cached) {
        sink.write(" cached[" + std::to_string(position) + "](" + num(m_value) + ")");
    } else if (!m_busy && m_fn) {
        m_busy = true;
        const INT32 n = m_fn->arity();
        for (INT32 i = 0; i < n && i < 3; ++i)
            m_values[i] = calc.trace(sink, m_args[i]);
        m_busy = false;
        m_value = m_fn->compute(m_values[0], m_values[1], m_values[2]);
        m_cached = true;
        sink.write(" evaluated[" + std::to_string(position) + "](" + num(m_value) + ")");
    }
    sink.write("}");
    // Still uncached here means a cycle or a formula without a function, and both read 0 as in
    // evaluate.
    return m_cached ? m_value : 0;
}

namespace {

// Deep formula chains are cut off rather than overflowing the stack.
constexpr int kMaxDepth = 2000;

class IMP_calc : public A_calc {
public:
    IMP_calc(INT32 variables, INT32 fixed, std::vector<ref<BASE_item>> items, std::vector<UINT32> positions)
        : m_variables(variables), m_fixed(fixed), m_items(std::move(items)), m_positions(std::move(positions))
    {
    }
    ref<A_calc> clone() const override
    {
        std::vector<ref<BASE_item>> items;
        items.reserve(m_items.size());
        for (const auto& it : m_items)
            items.push_back(it ? it->clone() : ref<BASE_item>());
        return ref<A_calc>(new FINAL_ref_count<IMP_calc>(m_variables, m_fixed, std::move(items), m_positions));
    }
    void set_value(UINT32 id, double v) override
    {
        BASE_item* item = at(id);
        // Variables fill the first m_variables positions, so a position at or past that is a
        // constant or a formula, and the call is ignored.
        if (!item || m_positions[id] >= UINT32(m_variables))
            return;
        item->store(v);
        // No record is kept of which formulas use a variable, so the cached results are dropped
        // wholesale.
        invalidate_all();
    }
    double value(UINT32 id) override
    {
        BASE_item* item = at(id);
        // Formulas come back through value for their arguments, so m_depth counts the nesting of
        // the chain; at the limit an argument reads as 0.
        if (!item || m_depth >= kMaxDepth)
            return 0;
        ++m_depth;
        const double v = item->evaluate(*this);
        --m_depth;
        return v;
    }
    double trace_fresh(A_trace& sink, UINT32 id) override
    {
        // Without this, formulas computed earlier would print only their cached results instead of
        // the whole tree.
        invalidate_all();
        return trace(sink, id);
    }
    double trace(A_trace& sink, UINT32 id) override
    {
        BASE_item* item = at(id);
        if (!item || m_depth >= kMaxDepth)
            return 0;
        ++m_depth;
        const double v = item->trace(*this, m_positions[id], sink);
        --m_depth;
        return v;
    }
    UINT32 size() const override { return UINT32(m_positions.size()); }

private:
    BASE_item* at(UINT32 id) const
    {
        if (id >= m_positions.size() || m_positions[id] >= m_items.size())
            return nullptr;
        return m_items[m_positions[id]].get();
    }
    void invalidate_all()
    {
        for (auto& it : m_items)
            if (it)
                it->invalidate();
    }

    INT32 m_variables;
    INT32 m_fixed;
    std::vector<ref<BASE_item>> m_items;
    std::vector<UINT32> m_positions;
    int m_depth = 0;
};

class IMP_build : public A_build {
public:
    IMP_build(A_fmla_factory& functions, A_pre_factory* pre) : m_pre(pre), m_functions(&functions) {}

    // Numbers the positions group by group: a constant with id 0, a variable with id 1 and a
    // formula with id 2 get positions 1, 0 and 2. The items are shared with the builder, not
    // copied, so calculators compiled from one builder see each other's variable values; a clone
    // has items of its own.
    ref<A_calc> compile() override
    {
        std::vector<ref<BASE_item>> items(m_items.size());
        std::vector<UINT32> positions(m_items.size());
        UINT32 next = 0;
        for (const auto* group : {&m_variable_ids, &m_constant_ids, &m_formula_ids})
            for (UINT32 id : *group) {
                positions[id] = next;
                items[next] = m_items[id];
                ++next;
            }
        return ref<A_calc>(new FINAL_ref_count<IMP_calc>(INT32(m_variable_ids.size()),
                                                         INT32(m_variable_ids.size() + m_constant_ids.size()),
                                                         std::move(items), std::move(positions)));
    }
    UINT32 add_constant(double v) override
    {
        m_constant_ids.push_back(append(ref<BASE_item>(new FINAL_ref_count<BASE_item>(item_constant, v))));
        return m_constant_ids.back();
    }
    UINT32 add_variable(double v) override
    {
        m_variable_ids.push_back(append(ref<BASE_item>(new FINAL_ref_count<BASE_item>(item_variable, v))));
        return m_variable_ids.back();
    }
    // The argument ids are stored unchecked and looked up on evaluation, so they may name items
    // added later; an id that is still unknown then reads as 0.
    UINT32 add_formula(UINT32 code, UINT32 x, UINT32 y, UINT32 z) override
    {
        // An unknown code makes a formula without a function, which evaluates to 0.
        m_formula_ids.push_back(
            append(ref<BASE_item>(new FINAL_ref_count<FMLA_item>(m_functions->create(code), x, y, z))));
        return m_formula_ids.back();
    }
    // Asks the prefactory once per key and remembers the answer, a -1 included, so repeated
    // requests share one item.
    INT32 builtin(INT32 key) override
    {
        if (auto it = m_builtins.find(key); it != m_builtins.end())
            return it->second;
        const INT32 id = m_pre ? m_pre->create(*this, key) : -1;
        m_builtins[key] = id;
        return id;
    }
    void mark_builtin(INT32, INT32) override {}
    // When a name is given to a second id, the search finds the later one, while the first id
    // still reports the name.
    void set_wide_name(INT32 id, const std::u16string& n) override
    {
        m_wide_names[id] = n;
        m_wide_index[n] = id;
    }
    INT32 find_wide_name(const std::u16string& n) const override
    {
        auto it = m_wide_index.find(n);
        return it == m_wide_index.end() ? -1 : it->second;
    }
    const std::u16string* wide_name(INT32 id) const override
    {
        auto it = m_wide_names.find(id);
        return it == m_wide_names.end() ? nullptr : &it->second;
    }
    void set_name(INT32 id, const std::string& n) override
    {
        m_names[id] = n;
        m_name_index[n] = id;
    }
    INT32 find_name(const std::string& n) const override
    {
        auto it = m_name_index.find(n);
        return it == m_name_index.end() ? -1 : it->second;
    }
    const std::string* name(INT32 id) const override
    {
        auto it = m_names.find(id);
        return it == m_names.end() ? nullptr : &it->second;
    }
    UINT32 item_count() const override { return UINT32(m_items.size()); }

private:
    // The id is the index in m_items; nothing is removed from that list, so ids handed out stay
    // valid.
    UINT32 append(ref<BASE_item> item)
    {
        m_items.push_back(std::move(item));
        return UINT32(m_items.size() - 1);
    }

    // Both are plain pointers that the builder does not own, so the factories have to outlive it;
    // m_pre may be null.
    A_pre_factory* m_pre;
    A_fmla_factory* m_functions;
    std::vector<ref<BASE_item>> m_items;
    std::vector<UINT32> m_variable_ids;
    std::vector<UINT32> m_constant_ids;
    std::vector<UINT32> m_formula_ids;
    std::map<INT32, INT32> m_builtins;
    std::map<INT32, std::u16string> m_wide_names;
    std::map<std::u16string, INT32> m_wide_index;
    std::map<INT32, std::string> m_names;
    std::map<std::string, INT32> m_name_index;
};

} // namespace

ref<A_build> create_build(A_fmla_factory& functions, A_pre_factory* prefactory)
{
    return ref<A_build>(new FINAL_ref_count<IMP_build>(functions, prefactory));
}

} // namespace imp
} // namespace qvo::shp
