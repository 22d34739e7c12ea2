// The page list and the length reader over arbitrary UTF-16 text: no crash, pages only from the
// text's own numbers, lengths always finite.
#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/dialogs/PageRangeList.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2)
        text += char16_t(data[i] | (data[i + 1] << 8));
    std::vector<INT> pages;
    ParsePageRangeList(text, pages);
    if (pages.size() > text.size() * 100000 + 1)
        std::abort();
    CWOptions::Get().m_nUnits = data[0] % 5;
    SetCurrentMeasureUnitFromOptions();
    float v = 0;
    if (ReadMeasureText(text, data[0] & 0x80, &v) && !std::isfinite(v))
        std::abort();
    if (!std::isfinite(LeadingNumber(text)))
        std::abort();
    FormatMeasure(v);
    return 0;
}
