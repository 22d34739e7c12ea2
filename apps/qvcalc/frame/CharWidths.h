// A DC's selected font's character widths, for measuring short texts as the sums of their
// characters' widths exactly where the DC would measure them so.
#pragma once

#include "platform/win/WinDef.h"

#include <array>
#include <string_view>

// Bound to one DC while its font, mapping and text settings stay as they were at the first
// call. A character enters the table only when 64 copies of it measure a multiple of 64 logical
// units: then its width in device units is within 1/128 of a logical unit of that 64th, which is
// its own measured width, and the widths of up to 63 characters, added on the device and rounded
// once as the DC does, round to the sum of the table's. Other texts (longer, characters from
// U+0300 on, a recording DC, right-to-left reading) are measured.
class CSCharWidths {
public:
    explicit CSCharWidths(HDC dc) : m_dc(dc) {}
    // GetTextExtentPoint32W's width of the text; 0 when the DC cannot measure it.
    int Width(std::u16string_view text);
    // GetTextExtentExPointW's partial extents (ends: one a unit) and size of the whole text;
    // false when the DC cannot measure it.
    bool Extents(std::u16string_view text, INT* ends, SIZE& size);

private:
    static constexpr char16_t kFirst = 0x20, kEnd = 0x300;
    static constexpr size_t kCopies = 64;
    static constexpr int kUnknown = -1, kMeasured = -2;
    // The table's width of c, or kMeasured.
    int CharWidth(char16_t c);
    // The sum of the table's widths of a short text (and its running sums into ends, when
    // given); false when a character is not in the table or the table cannot serve.
    bool Summed(std::u16string_view text, INT* ends, int& sum);
    bool Usable();

    HDC m_dc = nullptr;
    int m_usable = -1; // -1 not yet asked
    LONG m_height = 0;  // the extents' height, the same for every text
    std::array<int, kEnd - kFirst> m_widths{};
    bool m_filled = false;
};
