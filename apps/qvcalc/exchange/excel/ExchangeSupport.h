// Small services of the exchanges: a drawing object's anchor rectangle in exchange units, the
// default colour list and colour values of the workbook writers, a compound file over bytes held
// in memory, and the digit width that column widths count.
#pragma once

#include "platform/win/WinDef.h"

#include <array>
#include <span>
#include <string_view>

struct IStorage;
class CCNumberFormat;
namespace envkit::multilang {
class CLocaleContext;
}

// The widest digit of a font (Calibri 11, Carlito where installed, unless named) in pixels at a
// resolution, its fraction cut (the screen's count); 7 when no font answers.
int MeasureDigitWidth(int dpi, std::u16string_view face = u"Calibri", int points = 11);
// The same digit's advance with its fraction, at the font's exact size (no whole-pixel height),
// in whole twips: the width a character of a column width takes on paper. Column widths of both workbook
// formats count characters of this width. The size may have a fraction (an .xls font's 9.5 pt).
double MeasureExactDigitWidth(int dpi, std::u16string_view face = u"Calibri", double points = 11);

namespace calcxls {

// The rectangle of left, top, width and height in points scaled by 4000 / 1024, each edge
// truncated toward zero (right and bottom from the converted left and top).
RECT AnchorRectOf(float left, float top, float width, float height);

// Black, white, red, green, blue, yellow, magenta, cyan, the 56 colours of the BIFF8 default
// palette in its order, then the system colours of window text and the desktop.
std::array<COLORREF, 66> DefaultColourList();

// A colour object of the writers: none, a system colour (its index counted from 1) or RGB bytes.
struct ColourObject {
    enum Kind { none, system, rgb } kind = none;
    int index = 0;
    BYTE bytes[3] = {};
};
// The system colour of index - 1, the bytes as the value's high, middle and low bytes, or 0.
DWORD ColourValueOf(const ColourObject& colour);

// A transacted compound file created on a copy of the bytes (opened when creation fails); null
// when the memory cannot be had or no storage results. The caller releases it.
IStorage* StorageFromBytes(std::span<const BYTE> bytes);

// The formats' own codes of the built-in number formats the engine's table leaves out (currency,
// accounting, minutes, text: 5-8 and 37-49; the East Asian dates and times 27-36 and 50-58),
// which both workbook formats use by index alone; empty for any other index.
std::u16string_view BuiltInFormatCode(unsigned index);

// The built-in id (1-4, 9-22) that the engine reads as this very number format, so a read
// workbook's built-in ids are written back as those ids; -1 for a code of its own or none.
int EngineBuiltInFormatId(const CCNumberFormat& format, const envkit::multilang::CLocaleContext* locale);

} // namespace calcxls
