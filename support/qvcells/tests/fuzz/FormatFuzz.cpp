// Number-format codes: any text is parsed and shows a set of numbers and a text, in the
// invariant locale and one whose decimal mark is the comma; the engine's packed format bytes
// show the same numbers and convert to a code that parses.
#include "FuzzSupport.h"
#include "support/envkit/LocaleContext.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/internal/FormatCode.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static envkit::multilang::CLegacyLocaleContext german(0x0407);
    static const double samples[] = {0,      -0.0,    1,      -1.5,     0.5,      1234567.891, -45000.75, 45000.999999,
                                     1e300,  -1e-300, 1e15,   2958465.9, -2958466, 0.1 + 0.2, 1.0 / 3,
                                     std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
    if (size == 0)
        return 0;
    const cells::LCTX& locale = data[0] & 1 ? static_cast<const cells::LCTX&>(german) : cells::invariant_LCTX;
    if (data[0] & 2) {
        // The packed form of an engine format.
        if (size < 6)
            return 0;
        CCNumberFormat f;
        f.ReadBuff(data + 1);
        for (double v : samples)
            (void)f.PrintNumber(v, &locale, 0);
        std::u16string code = f.convertToFormatString(&locale);
        auto parsed = cells::fmt::Parse(code);
        for (double v : samples)
            (void)cells::fmt::FormatNumber(*parsed, v, locale);
        return 0;
    }
    std::u16string code = qvfuzz::Text(data + 1, size - 1, 256);
    auto parsed = cells::fmt::Parse(code);
    for (double v : samples) {
        int colour = -2;
        (void)cells::fmt::FormatNumber(*parsed, v, locale, &colour);
        if (colour < -1 || (colour > 7 && colour < 101) || colour > 156)
            qvfuzz::Broken("a colour out of the table", code, u"");
    }
    (void)cells::fmt::FormatText(*parsed, u"abc", locale);
    CCNumberFormat custom;
    custom.setCustomFormat(code);
    // (An empty code is no custom format: the format stays what it was.)
    if (!code.empty() && custom.convertToFormatString(&locale) != code)
        qvfuzz::Broken("a custom code does not come back", code, custom.convertToFormatString(&locale));
    (void)custom.PrintNumber(-2.5, &locale, 0);
    (void)custom.PrintText(u"text", &locale);
    return 0;
}
