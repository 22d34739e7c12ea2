// TranslateFormula over any text: a text or nothing, never a crash; what it gives reads in the
// engine or is refused there cleanly.
#include "apps/qvcalc/xlsx/FormulaText.h"
#include "support/qvcells/Parse.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    const std::u16string out = TranslateFormula(text, true);
    if (!out.empty()) {
        cells::CTX ctx(nullptr, &cells::invariant_LCTX);
        std::unique_ptr<CCFormula> f(ParseFormula(ctx, out.c_str()));
    }
    return 0;
}
