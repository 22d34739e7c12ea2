/*
 * Helpers for line and border exchange: unit conversion, border width codes, style name lookup and
 * border comparison.
 */
#include "apps/qvwrite/drawing/ImpExStyles.h"

#include "apps/qvwrite/document/StyleTables.h"
#include "platform/win/WString.h"

#include <cstring>

namespace impex {

// An inch is 1440 twips or 254 tenths of a millimetre, so 1440 gives 254.
LONG TwipsToTenthMm(LONG twips) { return LONG(double(twips) * 254.0 / 1440.0 + 0.5); }

LONG TenthMmToTwips(LONG tenths) { return LONG(double(tenths) * 1440.0 / 254.0 + 0.5); }

INT WidthCodeToTwips(INT code)
{
    // Codes 0 to 3 step evenly through 20, 40, 60 and 80; code 4 jumps to 120 and code 5 to 160.
    if (code >= 0 && code <= 3)
        return (code + 1) * 20;
    if (code == 4)
        return 6 * 20;
    if (code == 5)
        return 8 * 20;
    if (code >= 6 && code <= 8)
        return 20;
    return 0;
}

} // namespace impex

int FindNamedStyleIndex(const std::vector<NamedStyleEntry>& styles, const char16_t* name)
{
    if (!name)
        return -1;
    for (size_t i = 0; i < styles.size(); ++i)
        if (lstrcmpiW(styles[i].name, name) == 0)
            return int(i);
    return -1;
}

void FreeStyleFonts(FontStyleEntry& entry) { entry.value.DropFonts(); }

bool BorderSpecsEqual(const impex::BorderSpec& a, const impex::BorderSpec& b)
{
    if (a.distance != b.distance || a.sides != b.sides)
        return false;
    // Side bits: 1 left, 2 right, 4 top, 8 bottom.
    const struct {
        INT bit;
        const INT* x;
        const INT* y;
    } sides[] = {{1, a.left, b.left}, {2, a.right, b.right}, {4, a.top, b.top}, {8, a.bottom, b.bottom}};
    // Sides outside the mask are skipped, so leftover values in an unused side do not make two
    // borders differ.
    for (const auto& s : sides)
        if ((a.sides & s.bit) && std::memcmp(s.x, s.y, 3 * sizeof(INT)) != 0)
            return false;
    return true;
}
