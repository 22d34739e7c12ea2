// Reads one DrawingML guide formula ("*/ ss a 100000") into values of a definition's set.
#pragma once

#include "libs/qvo/ctx/Context.h"
#include "servers/qvdraw/shape-model/ShapeInterfaces.h"

#include <string_view>
#include <vector>

namespace qvo::shapes {

// The operator code of a token (exact, case-sensitive), or -1.
INT32 operator_code(std::u16string_view token);
// The leading decimal number of a text in the C locale; 0 when none.
double number_of(std::u16string_view text);

namespace xml {

class XML_fmla {
public:
    XML_fmla(const ctx::c_ctx& context, TPtr<I_names> names, TPtr<I_values> values);
    ~XML_fmla();

    // A registered guide, a built-in guide, or else a new anonymous constant (0 for no number).
    TPtr<I_value> value_of(std::u16string_view token);
    // A registered guide only; empty otherwise.
    TPtr<I_value> guide_of(std::u16string_view token);
    // False for an empty text or an unknown operator (nothing read then).
    bool parse(std::u16string_view text);
    // Create the parsed formula under the id and store it in the set.
    void define_guide(INT32 index);
    void define_adjust_value(INT32 index);

    TPtr<I_value> create_named_constant(const char16_t* name, double number);
    TPtr<I_value> create_named_variable(const char16_t* name, double number);
    TPtr<I_value> create_named_formula(const char16_t* name, INT32 code, TPtr<I_value> x, TPtr<I_value> y,
                                       TPtr<I_value> z);

    INT32 code() const { return m_code; }
    const std::vector<TPtr<I_value>>& arguments() const { return m_args; }

private:
    void define(INT32 index, bool adjust);

    ctx::c_ctx m_context;
    TPtr<I_names> m_names;
    TPtr<I_values> m_values;
    INT32 m_code = -1;
    std::vector<TPtr<I_value>> m_args;
    bool m_first_named = false; // the first operand is a guide or built-in name, not a number
};

} // namespace xml
} // namespace qvo::shapes
