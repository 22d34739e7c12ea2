/*
 * Builds valid values by setting the form, clearing the failed flag that a new value starts with,
 * and filling the one member that fits.
 */
#include "support/xmlbind/Value.h"

namespace xmlbind {

st_value st_value::of_string(std::u16string text)
{
    st_value v;
    v.form = value_form::string;
    v.failed = false;
    v.s = std::move(text);
    return v;
}

st_value st_value::of_int(value_form f, std::int64_t value)
{
    st_value v;
    v.form = f;
    v.failed = false;
    // The value is not checked against the form: 5000000000 with i32 is kept whole in 64 bits.
    v.n.i = value;
    return v;
}

st_value st_value::of_uint(value_form f, std::uint64_t value)
{
    st_value v;
    v.form = f;
    v.failed = false;
    v.n.u = value;
    return v;
}

st_value st_value::of_double(double value)
{
    st_value v;
    v.form = value_form::dbl;
    v.failed = false;
    v.n.d = value;
    return v;
}

st_value st_value::of_bool(bool value)
{
    st_value v;
    v.form = value_form::boolean;
    v.failed = false;
    v.n.u = value ? 1 : 0;
    return v;
}

} // namespace xmlbind
