/*
 * Gives each formula dialect its table of built-in guides, as creators that add a variable, a
 * constant or a formula to a builder under a numeric key. A creator keeps keys and numbers but not
 * the ids it made, so one shared table can serve many builders. Derived guides ask the builder, by
 * key, for the guides they rest on, which forms chains: key 21 is half of key 20, key 20 is picked
 * from h and w, and those are differences of the frame's sides.
 */
#include "servers/qvdraw/preset-engine/Prefactory.h"

namespace qvo::shp::imp {

// Virtual because the map owns its creators through pointers to this base and destroys the derived
// ones that way.
B_pre_factory::A_creator::~A_creator() = default;
B_pre_factory::~B_pre_factory() = default;

INT32 B_pre_factory::create(A_build& build, INT32 key)
{
    auto it = m_creators.find(key);
    return it == m_creators.end() ? -1 : it->second->create(build);
}

void B_pre_factory::add(INT32 key, std::unique_ptr<A_creator> creator)
{
    // A second creator under the same key replaces and destroys the first.
    m_creators[key] = std::move(creator);
}

class B_pre_factory::C_var final : public A_creator {
public:
    INT32 create(A_build& b) const override
    {
        // The guide reads 0 until a value is set on the compiled calculator, as parse_shape does
        // for width and height.
        const INT32 id = INT32(b.add_variable(0));
        b.mark_builtin(id, 1);
        return id;
    }
};

class B_pre_factory::C_const final : public A_creator {
public:
    explicit C_const(double v) : m_value(v) {}
    INT32 create(A_build& b) const override
    {
        const INT32 id = INT32(b.add_constant(m_value));
        b.mark_builtin(id, 1);
        return id;
    }

private:
    double m_value;
};

namespace {

class PRE_2003 final : public B_pre_factory {
public:
    PRE_2003()
    {
        for (INT32 key = 0; key < 10; ++key)
            add(key, std::make_unique<C_var>());
    }
};

class PRE_2007 final : public B_pre_factory {
public:
    // base * numerator / denominator
    class C_frac final : public A_creator {
    public:
        C_frac(INT32 base, double num, double den) : m_base(base), m_num(num), m_den(den) {}
        INT32 create(A_build& b) const override
        {
            const UINT32 n = b.add_constant(m_num);
            const UINT32 d = b.add_constant(m_den);
            // Ids belong to one builder, so the base is looked up by key on each call. With h at
            // 200, key 16 gives 200 * 1 / 10 = 20.
            const INT32 base = b.builtin(m_base);
            const INT32 id = INT32(b.add_formula(0, UINT32(base), n, d));
            b.mark_builtin(id, 1);
            return id;
        }

    private:
        INT32 m_base;
        double m_num;
        double m_den;
    };
    // (first + second) / 2
    class C_mid final : public A_creator {
    public:
        C_mid(INT32 a, INT32 b) : m_a(a), m_b(b) {}
        INT32 create(A_build& b) const override
        {
            const INT32 x = b.builtin(m_a);
            const INT32 y = b.builtin(m_b);
            // Operands are ids, so even the divisor must be added as a constant. With l at 100 and
            // r at 300, key 9 gives (100 + 300) / 2 = 200.
            const UINT32 two = b.add_constant(2);
            const INT32 id = INT32(b.add_formula(2, UINT32(x), UINT32(y), two));
            b.mark_builtin(id, 1);
            return id;
        }

    private:
        INT32 m_a;
        INT32 m_b;
    };
    // first + 0 - second
    class C_diff final : public A_creator {
    public:
        // The order of the keys matters: h is made from (pre_b, pre_t), so a bottom of 300 and a
        // top of 100 give 300 + 0 - 100 = 200.
        C_diff(INT32 a, INT32 b) : m_a(a), m_b(b) {}
        INT32 create(A_build& b) const override
        {
            const INT32 x = b.builtin(m_a);
            const INT32 y = b.builtin(m_b);
            const UINT32 zero = b.add_constant(0);
            const INT32 id = INT32(b.add_formula(1, UINT32(x), zero, UINT32(y)));
            b.mark_builtin(id, 1);
            return id;
        }

    private:
        INT32 m_a;
        INT32 m_b;
    };
    // max or min of h and w
    class C_ssls final : public A_creator {
    public:
        explicit C_ssls(UINT32 code) : m_code(code) {}
        INT32 create(A_build& b) const override
        {
            const INT32 h = b.builtin(pre_h);
            const INT32 w = b.builtin(pre_w);
            const INT32 id = INT32(b.add_formula(m_code, UINT32(h), UINT32(w), 0));
            b.mark_builtin(id, 1);
            return id;
        }

    private:
        UINT32 m_code;
    };

    PRE_2007()
    {
        // With the entries below, the keys run from 0 to 37 without a gap or a repeat.
        const std::pair<INT32, double> constants[] = {{0, 16200000}, {1, 8100000}, {2, 13500000}, {3, 18900000},
                                                      {5, 10800000}, {6, 5400000}, {7, 2700000}};
        for (const auto& [k, v] : constants)
            add(k, std::make_unique<C_const>(v));
        // The four sides are plain variables; h and w are formulas over them and follow when a
        // side changes.
        for (INT32 k : {pre_b, pre_l, pre_r, pre_t})
            add(k, std::make_unique<C_var>());
        add(pre_h, std::make_unique<C_diff>(pre_b, pre_t));
        add(pre_w, std::make_unique<C_diff>(pre_r, pre_l));
        add(9, std::make_unique<C_mid>(pre_l, pre_r));
        add(28, std::make_unique<C_mid>(pre_t, pre_b));
        add(18, std::make_unique<C_ssls>(8));
        add(20, std::make_unique<C_ssls>(9));
        const std::pair<INT32, double> h_parts[] = {{10, 2}, {11, 3}, {12, 4}, {13, 5}, {14, 6}, {15, 8}, {16, 10}};
        for (const auto& [k, d] : h_parts)
            add(k, std::make_unique<C_frac>(pre_h, 1, d));
        const std::pair<INT32, double> ss_parts[] = {{21, 2}, {22, 4}, {23, 6}, {24, 8}, {25, 16}, {26, 32}};
        // These divide key 20 rather than h or w, so they follow whichever of the two that guide
        // picks.
        for (const auto& [k, d] : ss_parts)
            add(k, std::make_unique<C_frac>(20, 1, d));
        const std::pair<INT32, double> w_parts[] = {{30, 2}, {31, 3}, {32, 4}, {33, 5}, {34, 6}, {35, 8}, {36, 10},
                                                    {pre_wd32, 32}};
        for (const auto& [k, d] : w_parts)
            add(k, std::make_unique<C_frac>(pre_w, 1, d));
    }
};

} // namespace

A_pre_factory& pre_2003()
{
    // Built on the first call and kept until the program ends, so the pointer given to
    // create_build outlives the builders.
    static PRE_2003 instance;
    return instance;
}

A_pre_factory& pre_2007()
{
    static PRE_2007 instance;
    return instance;
}

ref<A_build> create_build_2003()
{
    return create_build(fmla_2003(), &pre_2003());
}

ref<A_build> create_build_2007()
{
    return create_build(fmla_2007(), &pre_2007());
}

} // namespace qvo::shp::imp
