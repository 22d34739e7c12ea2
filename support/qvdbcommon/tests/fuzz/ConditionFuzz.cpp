// Filter and sort texts from documents: any text parses or is refused, never anything else.
#include "support/qvdbcommon/ConditionParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += char16_t(data[i] | (data[i + 1] << 8));
    const std::vector<std::u16string> columns{u"Name", u"Age", u"City"};
    qvdb::Condition c;
    qvdb::ParseFilter(text, columns, c);
    std::u16string order;
    qvdb::ParseSort(text, columns, order);
    return 0;
}
