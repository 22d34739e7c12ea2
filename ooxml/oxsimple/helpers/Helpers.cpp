#include "ooxml/oxsimple/helpers/Helpers.h"

#include "support/xmlbind/Numbers.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace msox::helpers {
namespace {

using xmlbind::st_value;
using xmlbind::value_form;
using xmlbind::impl::IMP_ST_base;
using xmlbind::impl::STSCOPE;

char16_t lower(char16_t c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Stores a whole number in the form, failing outside its range instead of wrapping.
void store_integer(st_value& out, double v, value_form form)
{
    out.form = form;
    double t = std::trunc(v);
    out.failed = true;
    if (!std::isfinite(t))
        return;
    switch (form) {
    case value_form::i32:
        if (t < INT32_MIN || t > INT32_MAX)
            return;
        break;
    case value_form::u32:
        if (t < 0 || t > UINT32_MAX)
            return;
        break;
    case value_form::u64:
        if (t < 0 || t >= 18446744073709551616.0)
            return;
        out.n.u = static_cast<std::uint64_t>(t);
        out.failed = false;
        return;
    default:
        if (t < -9223372036854775808.0 || t >= 9223372036854775808.0)
            return;
        break;
    }
    out.n.i = static_cast<std::int64_t>(t);
    out.failed = false;
}

class MeasureHelper final : public IMP_ST_base, public A_measure_helper {
public:
    using IMP_ST_base::IMP_ST_base;
    std::uint32_t type_id() const override { return measure_id; }
    value_form form() const override { return value_form::i32; }

    double unit_factor(std::u16string_view unit) const override
    {
        if (unit.size() < 2)
            return 1;
        char16_t a = lower(unit[0]), b = lower(unit[1]);
        if (a == 'c' && b == 'm')
            return 72 / 2.54;
        if (a == 'm' && b == 'm')
            return 72 / 25.4;
        if (a == 'i' && b == 'n')
            return 72;
        if (a == 'p' && b == 't')
            return 1;
        if (a == 'p' && (b == 'i' || b == 'c'))
            return 12;
        return 1;
    }

    void parse_scaled(st_value& out, std::u16string_view text, double per_point, value_form form) const override
    {
        double n = 0;
        std::size_t used = xmlbind::read_leading_number(text, n);
        if (used == 0) {
            out.form = form;
            out.failed = true;
            return;
        }
        std::u16string_view rest = text.substr(used);
        store_integer(out, rest.empty() ? n : n * unit_factor(rest) * per_point, form);
    }

    void parse(st_value& out, std::u16string_view text) const override
    {
        parse_scaled(out, text, 12700, value_form::i32);
    }

    void print_signed(std::u16string& out, const st_value& v) const override
    {
        out = v.failed ? std::u16string() : xmlbind::print_integer(v.n.i);
    }

    void print_unsigned(std::u16string& out, const st_value& v) const override
    {
        out = v.failed ? std::u16string() : xmlbind::print_unsigned(v.n.u);
    }

    void print(std::u16string& out, const st_value& v) const override { print_signed(out, v); }
};

class PercentageHelper final : public IMP_ST_base, public A_percentage_helper {
public:
    using IMP_ST_base::IMP_ST_base;
    std::uint32_t type_id() const override { return percentage_id; }
    value_form form() const override { return value_form::percent; }

    double unit_factor(std::u16string_view rest) const override
    {
        return !rest.empty() && rest[0] == '%' ? 0.01 : 0.00001;
    }

    void parse_percent(st_value& out, std::u16string_view text) const override
    {
        out.form = value_form::percent;
        double n = 0;
        std::size_t used = xmlbind::read_leading_number(text, n);
        out.failed = used == 0;
        if (out.failed)
            return;
        std::u16string_view rest = text.substr(used);
        out.flag = !rest.empty() && rest[0] == '%' ? 1 : 0;
        out.n.d = out.flag ? n / 100 : n / 100000;
    }

    void print_percent(std::u16string& out, const st_value& v, bool integer) const override
    {
        out.clear();
        if (v.failed)
            return;
        if (integer && !v.flag) {
            // Nearest, not truncated: 0.29 is 28999.999... thousandths in binary.
            out = xmlbind::print_integer(std::llround(v.n.d * 100000));
            return;
        }
        out = xmlbind::print_double(v.n.d * 100);
        out.push_back('%');
    }

    void parse(st_value& out, std::u16string_view text) const override { parse_percent(out, text); }
    void print(std::u16string& out, const st_value& v) const override { print_percent(out, v, true); }
};

class VmlFloatHelper final : public IMP_ST_base, public A_vml_float_helper {
public:
    using IMP_ST_base::IMP_ST_base;
    std::uint32_t type_id() const override { return vml_fraction_id; }
    value_form form() const override { return value_form::dbl; }

    double unit_factor(std::u16string_view rest) const override
    {
        return !rest.empty() && (rest[0] == 'f' || rest[0] == 'F') ? 1.0 / 65536 : 1;
    }

    void parse(st_value& out, std::u16string_view text) const override
    {
        out.form = value_form::dbl;
        double n = 0;
        std::size_t used = xmlbind::read_leading_number(text, n);
        out.failed = used == 0;
        if (!out.failed)
            out.n.d = n * unit_factor(text.substr(used));
    }

    void print(std::u16string& out, const st_value& v) const override
    {
        out = v.failed ? std::u16string() : xmlbind::print_double(v.n.d);
    }
};

class HelperFactory final : public xmlbind::impl::A_ST_blind_factory {
public:
    explicit HelperFactory(STSCOPE* scope) : scope_(scope) {}
    void destroy() override { delete this; }

    xmlbind::impl::A_ST_base* simple_type(std::uint32_t id) override
    {
        std::uint32_t index = id - measure_id;
        if (id < measure_id || index > 2) {
            std::fprintf(stderr, "assertion failed: false, helpers, %d\n", __LINE__);
            return nullptr;
        }
        if (!cache_[index]) {
            if (index == 0)
                cache_[index] = make<MeasureHelper>();
            else if (index == 1)
                cache_[index] = make<PercentageHelper>();
            else
                cache_[index] = make<VmlFloatHelper>();
        }
        return cache_[index];
    }

private:
    template <class T>
    xmlbind::impl::A_ST_base* make()
    {
        T* t = new (std::nothrow) T(scope_);
        if (t)
            scope_->adopt(t);
        return t;
    }

    STSCOPE* scope_;
    xmlbind::impl::A_ST_base* cache_[3] = {};
};

int hex_value(char16_t c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// "_x" four hexadecimal digits "_" at i.
bool escape_at(std::u16string_view t, std::size_t i, std::uint32_t* code = nullptr)
{
    if (i + 7 > t.size() || t[i] != '_' || (t[i + 1] != 'x' && t[i + 1] != 'X') || t[i + 6] != '_')
        return false;
    std::uint32_t v = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        int d = hex_value(t[i + k]);
        if (d < 0)
            return false;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    if (code)
        *code = v;
    return true;
}

void append_escape(std::u16string& out, std::uint32_t code)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "_x%04x_", code);
    out.append(buffer, buffer + 7);
}

} // namespace

xmlbind::impl::A_ST_blind_factory* st_blind_factory(xmlbind::impl::STSCOPE* scope)
{
    return new (std::nothrow) HelperFactory(scope);
}

std::u16string escape_xstring(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        bool lone = c >= 0xD800 && c <= 0xDFFF &&
                    !(c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) &&
                    !(c >= 0xDC00 && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF);
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF || lone) {
            append_escape(out, c);
        } else if (escape_at(text, i)) {
            append_escape(out, '_'); // the sequence that follows is text, not an escape
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string unescape_xstring(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        if (escape_at(text, i, &code)) {
            // "_x005f_" before an escape-like sequence gives the underscore that begins it.
            out.push_back(static_cast<char16_t>(code));
            i += 7;
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

} // namespace msox::helpers
