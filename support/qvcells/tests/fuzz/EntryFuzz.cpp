// What a user types into a cell, in the invariant locale or one whose decimal mark is the
// comma (first byte). A number read from an entry must read back the same from its text in
// full precision.
#include "FuzzSupport.h"
#include "support/envkit/LocaleContext.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/internal/Entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static envkit::multilang::CLegacyLocaleContext german(0x0407);
    if (size == 0)
        return 0;
    const cells::LCTX& locale = data[0] & 1 ? static_cast<const cells::LCTX&>(german) : cells::invariant_LCTX;
    std::u16string entry = qvfuzz::Text(data + 1, size - 1, 512);

    CCCellValue v;
    cells::ScanEntry(locale, entry, v);
    std::u16string shown = v.PrintText(locale, 0);
    std::u16string full = v.PrintText(locale, 1);
    (void)v.PrintText(locale, 2);
    if (v.IsNumber() && !v.IsLogical()) {
        double back = 0;
        size_t used = 0;
        if (!cells::ScanNumber(locale, full, back, used) || used != full.size() || back != v.GetDouble())
            qvfuzz::Broken("a number does not read back from its full text", entry, full);
    }

    double d = 0;
    size_t used = 0;
    if (cells::ScanNumber(locale, entry, d, used, data[0] & 2) && used > entry.size())
        qvfuzz::Broken("the number scanner read past the text", entry, u"");
    return 0;
}
