// Conversions the HTML import asks of the parser library: addresses, lengths, faces, colours,
// font sizes and line heights. Lengths are tenths of a millimetre; pixels are the measuring
// DC's.
#pragma once

#include "support/qvhtmlparse/Forward.h"

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

inline namespace qvhtmlparse {

class CQVHTMLHelper {
public:
    // A null DC counts 96 pixels an inch.
    explicit CQVHTMLHelper(HDC measuringDC);

    // `reference` resolved against `base` (a URL or a file path); a reference with a scheme is
    // already absolute.
    CString get_abs_url(const CString& base, const CString& reference) const;
    // The local path of a "file:" address or of a plain path (percent escapes decoded); empty
    // for any other scheme.
    CString get_local_file(const CString& address) const;
    // A CSS or HTML length ("12pt", "2cm", "40", "50%") in tenths of a millimetre; percentages of
    // `reference`. No number: 0, and errno is set to ERANGE.
    int get_number(const CString& text, int reference) const;
    int dc_to_lc(int pixels) const;
    // The first installed face of a comma-separated list; empty when none is installed.
    CString get_font_from_list(const CString& list) const;
    // A colour (red in the low byte) from a name, "#rrggbb" or "#rgb"; 0x80000000 when not a
    // colour.
    COLORREF get_color_from_html_attr(const CString& text) const;
    // A character size in tenths of a millimetre from an HTML size (1..7, "+n", "-n" from 3) or a
    // CSS size (keyword or length); 0 when not a size.
    int get_size_from_html_attr(const CString& text) const;
    // The nearest of the seven HTML size steps (1..7) for a size, and back; steps outside 1..7
    // are clamped.
    int get_index_from_size(int size) const;
    int get_size_from_index(int index) const;
    // A CSS line height as factor and addend of the font's line: "normal" 1 and 0, "1.5" or
    // "150%" 1.5 and 0, a length 0 and that length.
    float get_row_space_multiplier(const CString& text) const;
    int get_row_space_addend(const CString& text) const;

private:
    int m_dpi = 96;
};

} // namespace qvhtmlparse
