// Guide formulas of the DrawingML shape model: parse, define and evaluate.
#include "servers/qvdraw/shape-model/GuideFormula.h"
#include "servers/qvdraw/shape-model/Values.h"

#include <cstdint>
#include <string>

using namespace qvo;
using namespace qvo::shapes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Names and values are shared by all lines, so a formula can refer to guides defined earlier.
    TPtr<I_names> names = create_names();
    TPtr<I_values> values = create_values();
    // Each line is one guide, named g0, g1, ...
    std::u16string line;
    int n = 0;
    auto flush = [&] {
        xml::XML_fmla f(ctx::c_ctx::local(), names, values);
        if (f.parse(line)) {
            const std::u16string name = u"g" + std::u16string(1, char16_t(u'0' + n % 10)) + char16_t(u'a' + n / 10 % 26);
            const INT32 id = names->index_of(name.c_str());
            (n % 2) ? f.define_guide(id) : f.define_adjust_value(id);
            if (TPtr<I_value> v = values->get(id))
                v->evaluate();
        }
        ++n;
        line.clear();
    };
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            flush();
        else
            line.push_back(char16_t(data[i]));
    }
    // Handles a last line without a newline; empty input still parses one empty formula.
    flush();
    return 0;
}
