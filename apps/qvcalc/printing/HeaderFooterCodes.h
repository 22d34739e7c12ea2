// The field codes of page headers and footers: an escape character and seven code letters,
// all from the language resources, replaced on each printed page.
#pragma once

#include <string>
#include <string_view>

namespace cells {
class CTX;
}

// String 10142: the escape character, then the letters of file name, page number, date,
// time, path, sheet name and number of pages.
enum : unsigned { CSSTR_HEADER_FOOTER_CODES = 10142 };

// The escape and code letters from the resources; "&FPDTLSN" when the resource is missing or
// is not eight characters long.
std::u16string LoadHeaderFooterCodes();
// The first page number plus the 1-based page index less one.
inline int HeaderFooterPageNumber(int firstPage, int pageIndex) { return firstPage + pageIndex - 1; }
// The section text with its codes replaced: an escape character ending the text is kept, one
// before a character that is no code letter is dropped (so two give one); stops at a 0.
// The path is the document's full name up to its last separator, nothing without one.
std::u16string ExpandHeaderFooterCodes(std::u16string_view text, std::u16string_view fileName,
                                       std::u16string_view path, std::u16string_view sheetName, int pageNumber,
                                       int pageCount, cells::CTX& ctx, std::u16string_view codes = {});
// The date and time fields at a given moment (tests and the preview use a fixed one).
struct CSHeaderFooterClock {
    int year, month, day, hour, minute, second;
};
void SetHeaderFooterClockForTesting(const CSHeaderFooterClock* clock);

// A header or footer distance (px) in tenths of an inch or millimetres with one decimal
// ("0.5", "1.2", "12.5"; 0 and below as integers), followed by the unit suffix (after a blank
// for centimetres).
std::u16string FormatHeaderFooterOffset(int pixels, bool metric, std::u16string_view suffix);
// Back to px; text that is no number gives 0.
int ParseHeaderFooterOffset(std::u16string_view text, bool metric);
