// Fonts of chart texts: making the GDI font, measuring a text in twips and fitting a font size
// to a box. Face names handed to attribute sets live as long as the server.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <string_view>

namespace qvchart {

// A GDI font of `size` points (a size of 0 or less is used as the height itself), the face
// name and the angle (degrees) as escapement and orientation; the screen's DC when dc is null.
HFONT CreateChartFont(int size, const char16_t* face, double angle, HDC dc);

// The extent of the whole text in twips (width, height).
SIZE MeasureText(std::u16string_view text, const char16_t* face, int size);

// The largest size not above `startSize` at which the text fits the box (points against
// twips); 0 when it fits at no size; the start size when the box is less than a point wide.
// A null text is measured as "Aq"; at exactly 90 degrees width and height swap. The text is
// measured in face, Arial when it is null.
int FitFontSize(float left, float top, float right, float bottom, const char16_t* text, double angle, int startSize,
                const char16_t* face = nullptr);

// A copy of the face name that stays valid until the process ends; one copy per name.
const char16_t* PersistentFaceName(std::u16string_view face);

// Replaces the GDI measuring of (text, face, size, angle) in twips for tests; null restores it.
using TextMeasurer = std::function<SIZE(std::u16string_view text, const char16_t* face, int size, double angle)>;
void SetTextMeasurerForTesting(TextMeasurer measurer);

} // namespace qvchart
