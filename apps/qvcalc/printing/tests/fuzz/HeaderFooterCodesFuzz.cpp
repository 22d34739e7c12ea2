// Header and footer code expansion of any text (UTF-16 from pairs of bytes): it must end,
// keep every character that is no code, and never read past the text.
#include "apps/qvcalc/printing/HeaderFooterCodes.h"
#include "support/qvcells/CTX.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += char16_t(data[i] | data[i + 1] << 8);
    static const CSHeaderFooterClock clock{2026, 1, 2, 3, 4, 5};
    SetHeaderFooterClockForTesting(&clock);
    cells::CTX ctx;
    const std::u16string out =
        ExpandHeaderFooterCodes(text, u"book.qzs", u"C:\\dir\\book.qzs", u"Sheet1", 3, 7, ctx, u"&FPDTZAN");
    if (text.find_first_of(u"&\0", 0, 2) == std::u16string::npos && out != text)
        std::abort();
    return 0;
}
