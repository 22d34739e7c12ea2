// The page header and footer of a printed sheet page: three sections, each in its own font,
// with their field codes expanded.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <string_view>

class CDC;
class CSDoc;
class CSGridView;
class CSHeaderFooterData;
class CSWorkbook;
struct CSPrintJob;

// Nothing unless the view is printing; the header with option bit 13, the footer with bit 14.
void CSPrintHeaderFooter(CSGridView& view, CDC* dc, const CSPrintJob& job);
// The same for any printed page of a sheet (a chart sheet's too): the bands in the sheet's
// margins, no nearer the paper's edges than the default printer's printable offset, placed in
// the pixels of dc's attribute DC (the printer) and drawn on its output DC; the workbook (may
// be null) gives the &F and &Z codes. The bands' text prints at `scale` percent (the cells'
// print scale) unless the band keeps its own size.
void CSPrintHeaderFooter(CSDoc& sheet, const CSWorkbook* book, CDC* dc, const CSPrintJob& job, int scale = 100);
// flags bit 3: the text ends at the band's bottom (a footer). The fonts are sized for
// `measure` (the screen when null; dc when omitted), at `scale` percent of their points.
void CSPrintHeaderFooterBand(const CSHeaderFooterData& data, int pageNumber, int pageCount,
                             const std::u16string& sheetName, const std::u16string& bookName, HDC dc,
                             const RECT& band, UINT flags, std::u16string_view path = {},
                             HDC measure = HDC(-1), int scale = 100);
// The codes of the language resources (by default &P page, &N pages, &A sheet, &F workbook,
// &Z path, &D date, &T time, && an ampersand) in the user's locale.
std::u16string CSExpandHeaderFooterCodes(std::u16string_view text, int pageNumber, int pageCount,
                                         const std::u16string& sheetName, const std::u16string& bookName,
                                         std::u16string_view path = {});
// Clips dc to rect, given in printer pixels: through the preview's mapping for a print-preview
// DC, else in the DC's own pixels. The DC's mapping is left as it was.
void IntersectPreviewClipRect(RECT rect, CDC* dc);
