// Parses arbitrary text with every simple type and prints what it read: refuse or read, never crash.
#include "ooxml/oxsimple/SimpleTypes.h"
#include "ooxml/oxsimple/helpers/Helpers.h"
#include "ooxml/oxsimple/tests/StScope.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static oxsimple_test::StScope* scope = new oxsimple_test::StScope();
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    for (std::uint32_t id : scope->all_ids()) {
        xmlbind::impl::A_ST_base* t = scope->simple_type(id);
        if (!t)
            continue;
        xmlbind::st_value v;
        t->parse(v, text);
        std::u16string printed;
        t->print(printed, v);
    }
    msox::helpers::unescape_xstring(msox::helpers::escape_xstring(text));
    return 0;
}
