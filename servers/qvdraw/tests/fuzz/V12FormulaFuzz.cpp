// The version-12 guide formula reader over arbitrary lines, then evaluation of every item.
#include "servers/qvdraw/preset-engine/Prefactory.h"
#include "servers/qvdraw/preset-engine/V12Formula.h"

#include <cstdint>
#include <string>

using namespace qvo::shp;
using namespace qvo::shp::imp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    C_geometry g;
    g.builder = create_build_2007();
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    int n = 0;
    // The bound is inclusive, so empty input still gives one empty line and text that ends in a
    // newline gives a last empty one: for "ab" plus a newline the lines start at 0 and 3, then
    // start becomes 4 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        try {
            const INT32 id = v12::N_fmla::parse_formula(g, std::string_view(text).substr(start, end - start));
            // A line whose parse throws takes no number, so the names run g0, g1, g2 without gaps.
            g.builder->set_name(id, "g" + std::to_string(n++));
        } catch (const parse_exception&) {
        }
        start = end + 1;
    }
    ref<A_calc> calc = g.builder->compile();
    for (UINT32 id = 0; id < calc->size(); ++id)
        calc->value(id);
    return 0;
}
