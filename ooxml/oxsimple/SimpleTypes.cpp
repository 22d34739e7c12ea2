#include "ooxml/oxsimple/SimpleTypes.h"

#include "ooxml/oxsimple/helpers/Helpers.h"
#include "support/xmlbind/Numbers.h"

#include <cstdio>
#include <new>

namespace oxsimple {

using xmlbind::st_value;
using xmlbind::value_form;

namespace {

double per_point(measure_scale scale)
{
    switch (scale) {
    case measure_scale::emu: return 12700;
    case measure_scale::twips: return 20;
    case measure_scale::half_points: return 2;
    case measure_scale::hundredths: return 100;
    default: return 1;
    }
}

} // namespace

C_ST_row::C_ST_row(xmlbind::impl::STSCOPE* scope, const st_row& row) : IMP_ST_base(scope), row_(row)
{
    // The type belongs to the scope from now on.
    scope->adopt(this);
    if (row.family != st_family::text && row.family != st_family::escaped_text && row.base)
        base_ = scope->simple_type(row.base);
    if (row.family == st_family::measure)
        measure_ = dynamic_cast<const msox::helpers::A_measure_helper*>(base_);
    if (row.family == st_family::percentage)
        percentage_ = dynamic_cast<const msox::helpers::A_percentage_helper*>(base_);
}

void C_ST_row::parse(st_value& out, std::u16string_view text) const
{
    switch (row_.family) {
    case st_family::enumeration:
        // Exact and case-sensitive; an unknown literal leaves the caller's value as it was.
        out.form = row_.form;
        out.failed = true;
        for (std::size_t i = 0; i < row_.literal_count; ++i) {
            if (row_.literals[i] == text) {
                out.n.u = i + 1;
                out.failed = false;
                return;
            }
        }
        return;
    case st_family::restriction:
    case st_family::formatted:
        if (base_)
            base_->parse(out, text);
        else
            out = st_value(), out.form = row_.form;
        out.form = row_.form;
        return;
    case st_family::text:
        // As of_string gives it, in place: the text keeps the room of the value before it (the
        // reading parses every value into one).
        out.form = value_form::string;
        out.failed = false;
        out.flag = 0;
        out.n.u = 0;
        out.s.assign(text);
        return;
    case st_family::escaped_text:
        out = st_value::of_string(msox::helpers::unescape_xstring(text));
        return;
    case st_family::hex_color:
        out = st_value();
        out.form = value_form::hexcolor;
        if (text == u"auto") {
            out.flag = 1;
            out.n.u = 0;
            out.failed = false;
        } else if (base_) {
            // A text that is no colour is refused, not read as black.
            st_value colour;
            base_->parse(colour, text);
            out.failed = colour.failed;
            out.n.u = colour.n.u;
        }
        return;
    case st_family::measure:
        if (const auto* m = measure_)
            m->parse_scaled(out, text, per_point(row_.scale), row_.form);
        else
            out = st_value(), out.form = row_.form;
        return;
    case st_family::percentage:
        if (const auto* p = percentage_)
            p->parse_percent(out, text);
        else
            out = st_value(), out.form = row_.form;
        return;
    }
}

void C_ST_row::print(std::u16string& out, const st_value& value) const
{
    out.clear();
    switch (row_.family) {
    case st_family::enumeration:
        // The literal of positions 1 to N whatever the failed flag says; nothing for others.
        if (value.n.u >= 1 && value.n.u <= row_.literal_count)
            out.assign(row_.literals[value.n.u - 1]);
        return;
    case st_family::restriction:
        if (base_)
            base_->print(out, value);
        return;
    case st_family::formatted:
        if (base_)
            base_->print_format(out, value, row_.format);
        return;
    case st_family::text:
        if (!value.failed)
            out = value.s;
        return;
    case st_family::escaped_text:
        if (!value.failed)
            out = msox::helpers::escape_xstring(value.s);
        return;
    case st_family::hex_color:
        if (value.failed)
            return;
        if (value.flag)
            out = u"auto";
        else if (base_)
            base_->print_format(out, value, row_.format);
        return;
    case st_family::measure:
        if (row_.flags & measure_print_mm) {
            // The schema form needs a unit: EMU as millimetres (36000 to the millimetre).
            if (!value.failed)
                out = xmlbind::print_double(static_cast<double>(value.n.i) / 36000) + u"mm";
            return;
        }
        if (const auto* m = measure_)
            m->print_signed(out, value);
        return;
    case st_family::percentage:
        if (const auto* p = percentage_)
            p->print_percent(out, value, (row_.flags & pct_integer) != 0);
        return;
    }
}

C_ST_factory::C_ST_factory(xmlbind::impl::STSCOPE* scope, const st_table& table)
    : scope_(scope), table_(table), cache_(table.count, nullptr)
{
}

C_ST_factory::~C_ST_factory() = default;

void C_ST_factory::destroy()
{
    delete this;
}

C_ST_row* C_ST_factory::get(std::size_t index)
{
    if (index >= table_.count)
        return nullptr;
    if (!cache_[index])
        cache_[index] = new (std::nothrow) C_ST_row(scope_, table_.rows[index]);
    return cache_[index];
}

xmlbind::impl::A_ST_base* C_ST_factory::simple_type(std::uint32_t type_id)
{
    std::uint32_t index = type_id - table_.first_id;
    if (type_id < table_.first_id || index >= table_.count) {
        // Only a wrong id in code gets here: documents never name types by id.
        std::fprintf(stderr, "assertion failed: false, %s\n", table_.unit);
        return nullptr;
    }
    return get(index);
}

C_ST_factory* make_factory(xmlbind::impl::STSCOPE* scope, const st_table& table)
{
    return new (std::nothrow) C_ST_factory(scope, table);
}

} // namespace oxsimple
