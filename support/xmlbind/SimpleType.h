// Simple types: parse a text into a value and print a value into a text. Every simple type object
// belongs to the simple-type scope that built it.
#pragma once

#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xmlbind::impl {

class A_ST_base {
public:
    virtual std::uint32_t type_id() const = 0;
    virtual value_form form() const = 0;
    // Sets out.failed when the text is no value of the type; never throws for bad text.
    virtual void parse(st_value& out, std::u16string_view text) const = 0;
    // Gives the empty text for a value the type cannot print.
    virtual void print(std::u16string& out, const st_value& value) const = 0;
    // Types on xsd:hexBinary print with a printf-style format of an unsigned hexadecimal number.
    virtual void print_format(std::u16string& out, const st_value& value, const char* format) const;

protected:
    ~A_ST_base() = default;
};

// Base of every simple type implementation: adopted by its scope, destroyed with it.
class IMP_ST_base : public A_auto {
public:
    void destroy() override;
    STSCOPE* scope() const { return scope_; }
    explicit IMP_ST_base(STSCOPE* scope) : scope_(scope) {}

protected:
    ~IMP_ST_base() override;

private:
    STSCOPE* scope_;
};

class A_ST_factory_base : public A_auto {};

// A namespace's simple types by type id; null for an id the namespace does not have.
class A_ST_blind_factory : public A_auto {
public:
    virtual A_ST_base* simple_type(std::uint32_t type_id) = 0;
};

// The value helpers (measures, percentages, VML fractions) are simple types too.
class A_ST_helper : public A_ST_base {};

} // namespace xmlbind::impl

namespace xmlbind::xsd {

// The XML Schema built-in types of namespace 2, by the lexical rules of XML Schema Part 2.
impl::A_ST_blind_factory* st_blind_factory(impl::STSCOPE* scope);

} // namespace xmlbind::xsd
