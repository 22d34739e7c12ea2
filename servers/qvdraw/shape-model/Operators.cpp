/*
 * Implements the guide-formula operators as stateless objects and hands them out by code. A caller
 * gets an operator from formula_of and calls apply with up to three values; the operator evaluates
 * them through ev at that moment, so results follow the current state of the values. Having no
 * members, one shared instance per operator is enough. Angles enter and leave in 60000ths of a
 * degree.
 */
#include "servers/qvdraw/shape-model/Operators.h"

#include <cmath>

namespace qvo::shapes {

I_formula::~I_formula() = default;
I_tape::~I_tape() = default;

namespace {

// A missing operand counts as 0, which lets operators with fewer than three arguments receive null
// for the rest.
double ev(const TPtr<I_value>& v)
{
    return v ? v->evaluate() : 0.0;
}

// Each product or quotient below is stored in a named double first, so that it is rounded
// before the next step, as the definitions' numbers expect.
struct IMP_mul_div final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value> z) const override
    {
        // The quotient comes first: 200, 50000, 100000 gives 0.5 and then 100. Multiplying first
        // could round differently.
        const double q = ev(y) / ev(z);
        return ev(x) * q;
    }
};
struct IMP_add_sub final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value> z) const override
    {
        const double s = ev(x) + ev(y);
        return s - ev(z);
    }
};
struct IMP_add_div final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value> z) const override
    {
        const double s = ev(x) + ev(y);
        return s / ev(z);
    }
};
struct IMP_if_else final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value> z) const override
    {
        // Zero, negative and not-a-number conditions all choose z. Only the chosen branch is
        // evaluated.
        return ev(x) > 0 ? ev(y) : ev(z);
    }
};
struct IMP_abs final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value>, TPtr<I_value>) const override { return std::fabs(ev(x)); }
};
struct IMP_at2 final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value>) const override
    {
        // x is the first operand but the second argument of atan2. Operands 1 and 1 give 45
        // degrees, returned as 2700000.
        const double deg = std::atan2(ev(y), ev(x)) * rad_to_deg;
        return deg * 60000;
    }
};
struct IMP_cat2 final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value> z) const override
    {
        // Scales x by y / hypot(y, z) without dividing: 10, 3, 4 gives 6, and IMP_sat2 gives 8. If
        // y and z are both 0 the angle is 0, so the result is x here and 0 there.
        const double c = std::cos(std::atan2(ev(z), ev(y)));
        return ev(x) * c;
    }
};
struct IMP_sat2 final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value> z) const override
    {
        const double c = std::sin(std::atan2(ev(z), ev(y)));
        return ev(x) * c;
    }
};

double angle_rad(const TPtr<I_value>& y)
{
    // 5400000 becomes 90 degrees.
    const double deg = ev(y) / 60000;
    return deg * deg_to_rad;
}

struct IMP_cos final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value>) const override
    {
        const double c = std::cos(angle_rad(y));
        return ev(x) * c;
    }
};
struct IMP_sin final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value>) const override
    {
        const double c = std::sin(angle_rad(y));
        return ev(x) * c;
    }
};
struct IMP_tan final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value>) const override
    {
        const double c = std::tan(angle_rad(y));
        return ev(x) * c;
    }
};
struct IMP_max final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value>) const override
    {
        const double a = ev(x);
        const double b = ev(y);
        return a < b ? b : a;
    }
};
struct IMP_min final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value>) const override
    {
        const double a = ev(x);
        const double b = ev(y);
        return a > b ? b : a;
    }
};
struct IMP_mod final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value> z) const override
    {
        const double a = ev(x);
        const double b = ev(y);
        const double c = ev(z);
        const double aa = a * a;
        const double bb = b * b;
        const double cc = c * c;
        // The length of a vector, not a remainder: 2, 3, 6 gives 7. A null third operand adds 0,
        // leaving a plain hypotenuse.
        return std::sqrt(aa + bb + cc);
    }
};
struct IMP_pin final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value> z) const override
    {
        const double lo = ev(x);
        const double v = ev(y);
        // The lower limit is tested first and wins for values below it, even if the limits are
        // reversed; z is then not evaluated. 0, 70000, 50000 gives 50000.
        if (v < lo)
            return lo;
        const double hi = ev(z);
        return v > hi ? hi : v;
    }
};
struct IMP_sqrt final : I_formula {
    double apply(TPtr<I_value> x, TPtr<I_value>, TPtr<I_value>) const override { return std::sqrt(ev(x)); }
};

} // namespace

const I_formula* formula_of(INT32 code)
{
    // Made on first use (thread-safe statics), destroyed at exit.
    static const IMP_mul_div mul_div;
    static const IMP_add_sub add_sub;
    static const IMP_add_div add_div;
    static const IMP_if_else if_else;
    static const IMP_abs abs_op;
    static const IMP_at2 at2;
    static const IMP_cat2 cat2;
    static const IMP_sat2 sat2;
    static const IMP_cos cos_op;
    static const IMP_sin sin_op;
    static const IMP_max max_op;
    static const IMP_min min_op;
    static const IMP_mod mod_op;
    static const IMP_pin pin;
    static const IMP_sqrt sqrt_op;
    static const IMP_tan tan_op;
    // The order must follow formula_code, because the lookup uses code - 1: op_mul_div (1) reads
    // entry 0 and op_tan (16) entry 15. A new operator needs its place in both, and the range
    // check must cover it.
    static const I_formula* const table[] = {&mul_div, &add_sub, &add_div, &if_else, &abs_op, &at2,
                                             &cat2,    &sat2,    &cos_op,  &sin_op,  &max_op, &min_op,
                                             &mod_op,  &pin,     &sqrt_op, &tan_op};
    if (code < op_mul_div || code > op_tan)
        return nullptr;
    return table[code - 1];
}

} // namespace qvo::shapes
