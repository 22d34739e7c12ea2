// The XML Schema built-in types (namespace 2) by the lexical rules of XML Schema Part 2.
#include "support/xmlbind/Numbers.h"
#include "support/xmlbind/SimpleType.h"

#include <array>
#include <cstdio>
#include <limits>
#include <new>

namespace xmlbind::impl {

// Reads and prints values of the built-in schema types, driven by one table that gives each type
// id a lexical kind, a storage form and bounds. st_blind_factory makes a factory, which turns an
// id into a type object on the first request and returns the same object afterwards. That object's
// parse fills an st_value from text, and print or print_format turns the value back into text.
// Both parse and print switch on the row's kind, so a new kind needs a case in each. Text that
// breaks its kind's rule is reported through the value's failed flag, and a failed value prints as
// empty text.
void A_ST_base::print_format(std::u16string& out, const st_value& value, const char*) const
{
    print(out, value);
}

// Deletes the object itself, so it must have come from new, as simple_type makes it.
void IMP_ST_base::destroy()
{
    delete this;
}

IMP_ST_base::~IMP_ST_base() = default;

} // namespace xmlbind::impl

namespace xmlbind::xsd {
namespace {

using impl::A_ST_base;
using impl::IMP_ST_base;
using impl::STSCOPE;

// The kind picks the rule for reading and printing, while value_form tells the caller how the
// result is stored. Several ids share a kind: int, short and byte are all integer and differ only
// in their bounds.
enum class lex : std::uint8_t {
    string,   // kept as given
    token,    // white space collapsed
    date_time,
    xml_space,
    boolean,
    true_false, // t, f, true, false (and 1, 0)
    dbl,
    decimal,
    integer,
    unsigned_integer,
    hex,
};

// The bounds are inclusive and are read for the integer and unsigned_integer kinds only. The
// minimum is signed and the maximum unsigned so that one row type can hold both the lowest long
// and the highest unsignedLong.
struct xsd_type {
    std::uint32_t id;
    lex kind;
    value_form form;
    std::int64_t min;
    std::uint64_t max;
};

constexpr std::int64_t i64min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t i64max = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t u64max = std::numeric_limits<std::uint64_t>::max();

// The types the OOXML stack names, by type id.
constexpr xsd_type k_types[] = {
    {0x20009, lex::string, value_form::string, 0, 0},            // string
    {0x2000A, lex::boolean, value_form::boolean, 0, 0},          // boolean
    {0x2000B, lex::dbl, value_form::dbl, 0, 0},                  // float
    {0x2000C, lex::dbl, value_form::dbl, 0, 0},                  // double
    {0x2000D, lex::decimal, value_form::dbl, 0, 0},              // decimal
    {0x2000F, lex::date_time, value_form::string, 0, 0},         // dateTime
    {0x20018, lex::token, value_form::string, 0, 0},             // base64Binary
    {0x20019, lex::token, value_form::string, 0, 0},             // anyURI
    {0x2001D, lex::token, value_form::string, 0, 0},             // token
    {0x20024, lex::xml_space, value_form::string, 0, 0},         // the value of xml:space
    {0x20028, lex::integer, value_form::i64, i64min, i64max},    // integer
    {0x2002B, lex::integer, value_form::i64, i64min, i64max},    // long
    {0x2002C, lex::integer, value_form::i32, INT32_MIN, INT32_MAX}, // int
    {0x2002D, lex::integer, value_form::i32, INT16_MIN, INT16_MAX}, // short
    {0x2002E, lex::integer, value_form::i32, INT8_MIN, INT8_MAX},   // byte
    {0x2002F, lex::integer, value_form::i64, 0, i64max},         // nonNegativeInteger
    {0x20030, lex::unsigned_integer, value_form::u64, 0, u64max},   // unsignedLong
    {0x20031, lex::unsigned_integer, value_form::u32, 0, UINT32_MAX}, // unsignedInt
    {0x20032, lex::unsigned_integer, value_form::u32, 0, UINT16_MAX}, // unsignedShort
    {0x20033, lex::unsigned_integer, value_form::u32, 0, UINT8_MAX},  // unsignedByte
    {0x20034, lex::integer, value_form::i64, 1, i64max},         // positiveInteger
    {0x20038, lex::dbl, value_form::dbl, 0, 0},                  // printer of floats
    {0x20039, lex::integer, value_form::i32, INT32_MIN, INT32_MAX}, // printer of 32-bit numbers
    {0x2003A, lex::unsigned_integer, value_form::u32, 0, UINT32_MAX}, // printer of unsigned ones
    {0x2003B, lex::hex, value_form::u32, 0, UINT32_MAX},         // hexBinary (up to four bytes)
    {0x2003C, lex::true_false, value_form::boolean, 0, 0},       // t / f
};

// A run of white space is only remembered, and its single blank is written when the next other
// character arrives. Trailing white space is therefore never written, and leading white space is
// dropped because the output is still empty: " a \t b " gives "a b".
std::u16string collapse(std::u16string_view text)
{
    std::u16string out;
    bool space = false;
    for (char16_t c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = !out.empty();
        } else {
            if (space)
                out.push_back(' ');
            space = false;
            out.push_back(c);
        }
    }
    return out;
}

// Moves i past exactly count ASCII digits. On false, i stays at the character that did not fit or
// at the end of the text, so callers must give up then.
bool digits(std::u16string_view t, std::size_t& i, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k, ++i)
        if (i >= t.size() || t[i] < '0' || t[i] > '9')
            return false;
    return true;
}

// -?YYYY-MM-DDThh:mm:ss(.s+)?(Z|[+-]hh:mm)?
bool valid_date_time(std::u16string_view t)
{
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-')
        ++i;
    // The year takes every leading digit and needs at least four, so "12024-" passes this step and
    // "999-" does not.
    std::size_t year = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    if (i - year < 4)
        return false;
    // Steps over the character even when it differs, which is harmless because a mismatch ends the
    // check. The chain below relies on || evaluating left to right, since each test starts where
    // the one before left i.
    auto expect = [&](char16_t c) { return i < t.size() && t[i++] == c; };
    if (!expect('-') || !digits(t, i, 2) || !expect('-') || !digits(t, i, 2) || !expect('T') || !digits(t, i, 2) ||
        !expect(':') || !digits(t, i, 2) || !expect(':') || !digits(t, i, 2))
        return false;
    // The fraction is optional, but a point must be followed by at least one digit: "10:00:00.5"
    // is accepted and "10:00:00." is not.
    if (i < t.size() && t[i] == '.') {
        ++i;
        std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        if (i == start)
            return false;
    }
    if (i < t.size() && t[i] == 'Z')
        ++i;
    else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        ++i;
        if (!digits(t, i, 2) || !expect(':') || !digits(t, i, 2))
            return false;
    }
    // Anything left after the optional zone refuses the text, so "Z" followed by more characters
    // fails.
    return i == t.size();
}

// Joins the scope-owned side of a type with its reading and printing side. The row is held by
// reference, which works because the rows live in the constant table for the whole run.
class XsdType final : public IMP_ST_base, public A_ST_base {
public:
    XsdType(STSCOPE* scope, const xsd_type& t) : IMP_ST_base(scope), t_(t) {}

    std::uint32_t type_id() const override { return t_.id; }
    value_form form() const override { return t_.form; }

    void parse(st_value& out, std::u16string_view text) const override
    {
        out.form = t_.form;
        // Failure is assumed first, so a branch has only to clear the flag on success and can
        // return early otherwise. The text or number in out is then left as it was, so callers
        // must look at failed before using either.
        out.failed = true;
        out.flag = 0;
        switch (t_.kind) {
        case lex::string:
            out.s.assign(text);
            out.failed = false;
            return;
        case lex::token:
            out.s = collapse(text);
            out.failed = false;
            return;
        case lex::date_time: {
            std::u16string_view v = trim_xml_space(text);
            if (valid_date_time(v)) {
                out.s.assign(v);
                out.failed = false;
            }
            return;
        }
        case lex::xml_space: {
            std::u16string_view v = trim_xml_space(text);
            if (v == u"default" || v == u"preserve") {
                out.s.assign(v);
                out.failed = false;
            }
            return;
        }
        case lex::boolean:
        case lex::true_false: {
            std::u16string_view v = trim_xml_space(text);
            // The comparison is case-sensitive, and the one-letter forms count for true_false
            // only. The spelling is not kept: "true" read as boolean prints as "1", and "1" read
            // as true_false prints as "t".
            if (v == u"true" || v == u"1" || (t_.kind == lex::true_false && v == u"t"))
                out.n.u = 1, out.failed = false;
            else if (v == u"false" || v == u"0" || (t_.kind == lex::true_false && v == u"f"))
                out.n.u = 0, out.failed = false;
            return;
        }
        case lex::dbl:
            out.failed = !read_double(text, out.n.d, true);
            return;
        case lex::decimal:
            out.failed = !read_double(text, out.n.d, false);
            return;
        case lex::integer: {
            std::int64_t v = 0;
            // The cast keeps the value because no integer row has a maximum above the largest
            // signed 64-bit number. The result goes to n.i even for the 32-bit forms, and print
            // reads it from there.
            if (read_integer(text, t_.min, static_cast<std::int64_t>(t_.max), v))
                out.n.i = v, out.failed = false;
            return;
        }
        case lex::unsigned_integer: {
            std::uint64_t v = 0;
            if (read_unsigned(text, t_.max, v))
                out.n.u = v, out.failed = false;
            return;
        }
        case lex::hex: {
            std::u16string_view v = trim_xml_space(text);
            // Two digits make a byte, so an empty text or an odd count such as "FFF" fails.
            if (v.empty() || v.size() % 2)
                return;
            std::uint64_t n = 0;
            for (char16_t c : v) {
                int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (d < 0)
                    return;
                // The limit is checked after every digit, so n has at most 36 bits here and cannot
                // overflow. It limits the value, not the length: "0000000001" reads as 1, while
                // "0100000000" is refused at its last digit.
                n = (n << 4) | static_cast<unsigned>(d);
                if (n > UINT32_MAX)
                    return; // more than four bytes of value
            }
            out.n.u = n;
            out.failed = false;
            return;
        }
        }
    }

    void print(std::u16string& out, const st_value& v) const override
    {
        out.clear();
        if (v.failed)
            return;
        switch (t_.kind) {
        case lex::string:
        case lex::token:
        case lex::date_time:
        case lex::xml_space:
            out = v.s;
            return;
        case lex::boolean:
            out = v.n.u ? u"1" : u"0";
            return;
        case lex::true_false:
            out = v.n.u ? u"t" : u"f";
            return;
        case lex::dbl:
            // The value's own form decides which member is read, not the type's, so a value stored
            // as an integer can be printed by a floating-point type: 3 in n.i is converted to 3.0
            // first.
            out = v.form == value_form::dbl || v.form == value_form::percent ? print_double(v.n.d)
                                                                             : print_double(static_cast<double>(v.n.i));
            return;
        case lex::decimal:
            out = print_decimal(v.n.d);
            return;
        case lex::integer:
            out = print_integer(v.n.i);
            return;
        case lex::unsigned_integer:
            out = print_unsigned(v.n.u);
            return;
        case lex::hex:
            // print and print_format call each other, but each passes on only the kinds the other
            // handles itself, so the calls end after one step.
            print_format(out, v, nullptr);
            return;
        }
    }

    void print_format(std::u16string& out, const st_value& v, const char* format) const override
    {
        out.clear();
        if (v.failed)
            return;
        if (t_.kind != lex::hex) {
            print(out, v);
            return;
        }
        // Formats are "%0Nx": N lower-case digits, zero-padded. Without one: upper case, whole bytes.
        char buffer[32];
        unsigned width = 0;
        bool lower = false;
        // The tests stop at the first mismatch, including the terminating zero, so a short format
        // is not read past its end.
        if (format && format[0] == '%' && format[1] == '0' && format[2] >= '1' && format[2] <= '9' && format[3] == 'x' &&
            format[4] == '\0') {
            // The usual "%0Nx" of one digit, read without the scanner (asked for every colour written).
            width = static_cast<unsigned>(format[2] - '0');
            lower = true;
        } else if (format && std::sscanf(format, "%%0%ux", &width) == 1) {
            lower = true;
        }
        // The digits as printf's "%0*x" gives them, without its cost (asked for every colour and
        // revision id written).
        const char* set = lower ? "0123456789abcdef" : "0123456789ABCDEF";
        std::uint32_t x = static_cast<std::uint32_t>(v.n.u & 0xFFFFFFFFu);
        std::size_t n = 0;
        // Fills the buffer from its end, lowest digit first. The body runs at least once so that
        // zero still gives one digit, and 32 bits give at most eight, well within the buffer.
        do {
            buffer[sizeof buffer - 1 - n++] = set[x & 0xF];
            x >>= 4;
        } while (x);
        // The width is a minimum and never cuts digits. With "%06x", 0xFF00 has four digits and
        // gets two zeros: "00ff00". Without a format an odd count gets one zero, so 0xABC prints
        // as "0ABC" and 0 as "00", which parse accepts again.
        std::size_t zeros = width > n ? width - n : 0;
        if (!format && (zeros + n) % 2)
            ++zeros;
        out.assign(zeros, u'0');
        out.append(buffer + sizeof buffer - n, buffer + sizeof buffer);
    }

private:
    const xsd_type& t_;
};

// cache_ runs parallel to k_types, slot i holding the object for row i, and is empty until that id
// is asked for.
class XsdFactory final : public impl::A_ST_blind_factory {
public:
    explicit XsdFactory(STSCOPE* scope) : scope_(scope) {}
    void destroy() override { delete this; }

    // Returns null both for an id outside the table and when memory runs out. In the second case
    // the slot stays empty, so a later call tries again.
    A_ST_base* simple_type(std::uint32_t id) override
    {
        for (std::size_t i = 0; i < std::size(k_types); ++i) {
            if (k_types[i].id != id)
                continue;
            if (!cache_[i]) {
                auto* t = new (std::nothrow) XsdType(scope_, k_types[i]);
                if (!t)
                    return nullptr;
                // The scope takes ownership here, and the cache keeps a plain pointer. The factory
                // must not delete its cached types, nor hand them out once the scope has destroyed
                // them.
                scope_->adopt(t);
                cache_[i] = t;
            }
            return cache_[i];
        }
        return nullptr;
    }

private:
    STSCOPE* scope_;
    std::array<XsdType*, std::size(k_types)> cache_{};
};

} // namespace

// Returns null when there is no memory. The factory is not adopted by the scope here, so whoever
// receives it ends it through destroy().
impl::A_ST_blind_factory* st_blind_factory(impl::STSCOPE* scope)
{
    return new (std::nothrow) XsdFactory(scope);
}

} // namespace xmlbind::xsd
