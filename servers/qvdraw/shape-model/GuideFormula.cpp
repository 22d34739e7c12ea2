#include "servers/qvdraw/shape-model/GuideFormula.h"

#include "servers/qvdraw/shape-model/BuiltinGuides.h"
#include "servers/qvdraw/shape-model/Operators.h"

#include <charconv>
#include <string>

namespace qvo::shapes {

INT32 operator_code(std::u16string_view token)
{
    static constexpr std::u16string_view names[] = {u"*/",  u"+-",  u"+/",   u"?:",  u"abs", u"at2",
                                                    u"cat2", u"sat2", u"cos", u"sin", u"max", u"min",
                                                    u"mod", u"pin", u"sqrt", u"tan", u"val"};
    for (INT32 i = 0; i < INT32(std::size(names)); ++i)
        if (token == names[i])
            return i + 1;
    return -1;
}

double number_of(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    // Only ASCII can belong to a number: anything else ends the narrow copy.
    std::string narrow;
    for (; i < text.size() && text[i] < 0x80; ++i)
        narrow.push_back(static_cast<char>(text[i]));
    const char* first = narrow.data();
    const char* last = first + narrow.size();
    bool negate = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negate = *first == '-';
        ++first;
        if (first != last && (*first == '+' || *first == '-'))
            return 0;
    }
    double v = 0;
    if (std::from_chars(first, last, v, std::chars_format::general).ec != std::errc())
        return 0;
    return negate ? -v : v;
}

namespace xml {

XML_fmla::XML_fmla(const ctx::c_ctx& context, TPtr<I_names> names, TPtr<I_values> values)
    : m_context(context), m_names(std::move(names)), m_values(std::move(values))
{
}

XML_fmla::~XML_fmla() = default;

TPtr<I_value> XML_fmla::guide_of(std::u16string_view token)
{
    if (!m_names || !m_values)
        return {};
    const std::u16string name(token);
    if (!m_names->contains(name.c_str()))
        return {};
    return m_values->get(m_names->index_of(name.c_str()));
}

TPtr<I_value> XML_fmla::value_of(std::u16string_view token)
{
    if (!m_values)
        return {};
    const std::u16string name(token);
    if (m_names && m_names->contains(name.c_str()))
        return m_values->get(m_names->index_of(name.c_str()));
    const INT32 id = builtin_guide_id(token);
    if (id != -1)
        return m_values->get_or_create(id);
    return m_values->create_constant(0, number_of(token));
}

bool XML_fmla::parse(std::u16string_view text)
{
    if (text.empty())
        return false;
    size_t end = text.find(u' ');
    m_code = operator_code(text.substr(0, end));
    if (m_code == -1)
        return false;
    m_args.clear();
    m_first_named = false;
    size_t pos = end;
    while (pos != std::u16string_view::npos) {
        pos = text.find_first_not_of(u' ', pos);
        if (pos == std::u16string_view::npos)
            break;
        end = text.find(u' ', pos);
        const std::u16string_view token = text.substr(pos, end == std::u16string_view::npos ? end : end - pos);
        if (m_args.empty()) {
            const std::u16string name(token);
            m_first_named = (m_names && m_names->contains(name.c_str())) || builtin_guide_id(token) != -1;
        }
        m_args.push_back(value_of(token));
        pos = end;
    }
    while (m_args.size() < 3)
        m_args.emplace_back();
    return true;
}

void XML_fmla::define(INT32 index, bool adjust)
{
    if (!m_values || m_code == -1 || m_args.size() < 3)
        return;
    if (m_code == op_val) {
        // A guide that names another guide or a built-in follows it: taking its number while the
        // definition is read would freeze the frame guides at 0 (val wd4 drew star24 with 16 points).
        if (!adjust && m_first_named && m_args[0]) {
            m_values->add(m_values->create_formula(index, formula_of(op_add_sub), m_args[0], m_args[1], m_args[2]));
            return;
        }
        const double v = m_args[0] ? m_args[0]->evaluate() : 0.0;
        TPtr<I_value> var = m_values->create_variable(index, v);
        if (adjust)
            m_values->add_variable(query<I_variable>(var));
        else
            m_values->add(var);
        return;
    }
    m_values->add(m_values->create_formula(index, formula_of(m_code), m_args[0], m_args[1], m_args[2]));
}

void XML_fmla::define_guide(INT32 index)
{
    define(index, false);
}

void XML_fmla::define_adjust_value(INT32 index)
{
    define(index, true);
}

TPtr<I_value> XML_fmla::create_named_constant(const char16_t* name, double number)
{
    return m_values && m_names ? m_values->create_constant(m_names->index_of(name), number) : TPtr<I_value>();
}

TPtr<I_value> XML_fmla::create_named_variable(const char16_t* name, double number)
{
    return m_values && m_names ? m_values->create_variable(m_names->index_of(name), number) : TPtr<I_value>();
}

TPtr<I_value> XML_fmla::create_named_formula(const char16_t* name, INT32 code, TPtr<I_value> x, TPtr<I_value> y,
                                             TPtr<I_value> z)
{
    if (!m_values || !m_names)
        return {};
    return m_values->create_formula(m_names->index_of(name), formula_of(code), std::move(x), std::move(y),
                                    std::move(z));
}

} // namespace xml
} // namespace qvo::shapes
