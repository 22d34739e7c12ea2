// The page header and footer of a printed sheet page: three sections, each in its own font,
// with their field codes expanded.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

class CSGridView;
class CSHeaderFooterData;
struct CSPrintJob;

// Nothing unless the view is printing; the header with option bit 13, the footer with bit 14.
void CSPrintHeaderFooter(CSGridView& view, HDC dc, const CSPrintJob& job);
// flags bit 3: the text ends at the band's bottom (a footer).
void CSPrintHeaderFooterBand(const CSHeaderFooterData& data, int pageNumber, int pageCount,
                             const std::u16string& sheetName, const std::u16string& bookName, HDC dc,
                             const RECT& band, UINT flags);
// &P page, &N pages, &A sheet, &F workbook, && an ampersand; other codes are dropped.
std::u16string CSExpandHeaderFooterCodes(std::u16string_view text, int pageNumber, int pageCount,
                                         const std::u16string& sheetName, const std::u16string& bookName);
