/*
 * Prints a sheet page's header and footer with GDI and clips drawing to a rectangle during print
 * preview. The view overload of CSPrintHeaderFooter picks a scale and hands over to the sheet
 * overload, which lays out the bands in 96-per-inch pixels and converts them to device pixels.
 * Each enabled band then goes to CSPrintHeaderFooterBand, which expands the codes and draws up to
 * three sections. IntersectPreviewClipRect stands apart from that path; it changes the DC's
 * mapping for a moment and puts it back.
 */
#include "apps/qvcalc/views/HeaderFooter.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/ScreenResolution.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/HeaderFooterCodes.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/win/WinBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/PreviewDC.h"
#include "support/qvcells/CTX.h"

#include <algorithm>
#include <string>
#include <utility>

std::u16string CSExpandHeaderFooterCodes(std::u16string_view text, int pageNumber, int pageCount,
                                         const std::u16string& sheetName, const std::u16string& bookName,
                                         std::u16string_view path)
{
    // The callee takes the workbook name and path before the sheet name, unlike this function.
    // Both names are strings, so exchanging them would still compile and print the wrong one.
    cells::CTX ctx;
    return ExpandHeaderFooterCodes(text, bookName, path, sheetName, pageNumber, pageCount, ctx);
}

void CSPrintHeaderFooterBand(const CSHeaderFooterData& data, int pageNumber, int pageCount,
                             const std::u16string& sheetName, const std::u16string& bookName, HDC dc,
                             const RECT& band, UINT flags, std::u16string_view path, HDC measure, int scale)
{
    if (scale <= 0)
        scale = 100;
    // -1 is the default argument's marker for "same as dc". Null is a different request: it leaves
    // dpiY at 0, and the screen's resolution is used below.
    if (measure == HDC(-1))
        measure = dc;
    int dpiY = measure ? GetDeviceCaps(measure, LOGPIXELSY) : 0;
    if (dpiY <= 0)
        dpiY = GetScreenResolutionY();
    for (int i = 0; i < 3; ++i) {
        if (data.text[i].IsEmpty())
            continue;
        const std::u16string text =
            CSExpandHeaderFooterCodes(data.text[i].GetString(), pageNumber, pageCount, sheetName, bookName, path);
        LOGFONTW lf = data.font[i];
        const int points = lf.lfHeight > 0 ? lf.lfHeight : 10;
        // Until here lfHeight holds points, with 10 standing in for zero or less. 7200 is 72
        // points per inch times 100 percent: 10 points at 100 percent on 600 dpi give 10 * 100 *
        // 600 / 7200 = 83, stored as -83. The minus sign asks GDI for character height instead of
        // cell height, and the minimum of 1 avoids 0, which would mean a default size.
        lf.lfHeight = -std::max(1, MulDiv(points * scale, dpiY, 7200));
        if (!lf.lfFaceName[0]) {
            const std::u16string face = u"Liberation Sans";
            std::copy(face.begin(), face.end(), lf.lfFaceName);
        }
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        const int mode = SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT r = band;
        // A footer is measured first on a copy, since DT_CALCRECT changes the rectangle and draws
        // nothing. In a band from 100 to 200, text 30 high starts at 170. Text taller than the
        // band keeps the band's top, so it is cut at the bottom.
        if (flags & 8) {
            RECT calc = band;
            DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &calc, DT_CALCRECT | DT_NOPREFIX);
            const int top = band.bottom - (calc.bottom - calc.top);
            if (top >= band.top)
                r.top = top;
        }
        // Sections 0, 1 and 2 share the same rectangle and differ just in alignment, so long texts
        // can run over each other. DT_NOPREFIX keeps an ampersand left after expansion from
        // turning into an underline.
        const UINT align = i == 0 ? DT_LEFT : i == 1 ? DT_CENTER : DT_RIGHT;
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &r, DT_NOPREFIX | align);
        SetBkMode(dc, mode);
        // The old font goes back before DeleteObject, because GDI does not delete a font that is
        // still selected into a DC.
        SelectObject(dc, old);
        DeleteObject(font);
    }
}

void CSPrintHeaderFooter(CSGridView& view, CDC* dc, const CSPrintJob& job)
{
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet || !view.IsPrintingDC())
        return;
    // The zoom the print job set from the sheet's print scale: asking the sheet paginates again.
    const int mode = sheet->GetScaling()[1];
    // Only scaling modes 1 and 2 take the view's zoom; in other modes the bands print at 100
    // percent.
    CSPrintHeaderFooter(*sheet, view.GetWorkbook(), dc, job, mode == 1 || mode == 2 ? view.GetZoomPercent() : 100);
}

void CSPrintHeaderFooter(CSDoc& page, const CSWorkbook* book, CDC* cdc, const CSPrintJob& job, int scale)
{
    if (!cdc || !cdc->m_hDC)
        return;
    HDC dc = cdc->m_hDC;
    // Resolution is asked of the attribute DC, since in preview the output DC is the screen while
    // the layout is in printer pixels.
    HDC attrib = cdc->m_hAttribDC ? cdc->m_hAttribDC : dc;
    CSDoc* sheet = &page;
    int width = 0, height = 0;
    CSDoc::GetPaperPixels(sheet->GetPaperSize(), width, height);
    std::array<int, 4> m = sheet->GetMargins();
    // The printer's origin is the corner of its printable area.
    const POINT printable = CSAppSettings::GetDefaultPrinterOffset();
    int minX = printable.x, minY = printable.y;
    // On a turned page the left and top margins (0 and 1) change places, as do right and bottom (2
    // and 3). The printable offsets must turn too, because they are compared with the margins
    // next.
    if (sheet->GetOrientation() == 2) {
        std::swap(width, height);
        std::swap(m[0], m[1]);
        std::swap(m[2], m[3]);
        std::swap(minX, minY);
    }
    m[0] = std::max(m[0], minX);
    m[2] = std::max(m[2], minX);
    m[1] = std::max(m[1], minY);
    m[3] = std::max(m[3], minY);
    const int dpiX = GetDeviceCaps(attrib, LOGPIXELSX), dpiY = GetDeviceCaps(attrib, LOGPIXELSY);
    // Moves the origin from the paper's corner to the printable area's, then converts from 96 per
    // inch. With an offset of 24 and 600 dpi, x = 96 becomes (96 - 24) * 600 / 96 = 450.
    auto device = [&](RECT r) {
        OffsetRect(&r, -minX, -minY);
        return RECT{MulDiv(r.left, dpiX, 96), MulDiv(r.top, dpiY, 96), MulDiv(r.right, dpiX, 96),
                    MulDiv(r.bottom, dpiY, 96)};
    };
    // curPage counts from 1, so a first page number of 5 numbers the first printed page 5. The
    // page count is the job's own and does not move with it.
    const int pageNumber = sheet->GetFirstPageNumber() + int(job.curPage) - 1;
    const int pageCount = int(job.pages.size());
    const std::u16string sheetName = sheet->GetSheetName();
    std::u16string bookName, path;
    if (const CSWorkbook* wb = book) {
        bookName = wb->GetTitle().GetString();
        path = wb->GetPathName().GetString();
    }
    // A header stands at its offset from the paper's top edge and a footer ends at its offset
    // from the bottom one, over the cells where the margin leaves no room (as the programs that
    // write the files print them): clamped to the margin, the band had no height and printed
    // nothing.
    auto scaleOf = [&](const CSHeaderFooterData& d) { return d.scaleWithSheet ? scale : 100; };
    // The band runs from the header's offset down to the bottom margin; the inner max keeps its
    // bottom from rising above its top.
    if (job.optionValues & (1u << 13)) {
        const CSHeaderFooterData h = sheet->GetHeader();
        const int offset = std::max(h.offset, minY);
        CSPrintHeaderFooterBand(h, pageNumber, pageCount, sheetName, bookName, dc,
                                device(RECT{m[0], offset, width - m[2], std::max(offset, height - m[3])}), 0, path,
                                attrib, scaleOf(h));
    }
    // The band ends at the footer's offset and reaches up to the top margin, leaving room for
    // several lines. With a height of 1056, an offset of 48 and a top margin of 96 it spans 96 to
    // 1008, and flag 8 sets the text at its bottom.
    if (job.optionValues & (1u << 14)) {
        const CSHeaderFooterData f = sheet->GetFooter();
        const int offset = std::max(f.offset, minY);
        CSPrintHeaderFooterBand(f, pageNumber, pageCount, sheetName, bookName, dc,
                                device(RECT{m[0], std::min(m[1], height - offset), width - m[2], height - offset}), 8,
                                path, attrib, scaleOf(f));
    }
}

void IntersectPreviewClipRect(RECT rect, CDC* dc)
{
    if (!dc || !dc->m_hDC)
        return;
    HDC out = dc->m_hDC;
    // IntersectClipRect reads logical coordinates, so the mapping is saved here and replaced by
    // plain pixels for the call. GDI keeps the clip region in device units, and restoring the
    // mapping does not move it.
    const int mode = ::GetMapMode(out);
    SIZE wext{}, vext{};
    POINT worg{}, vorg{};
    ::GetWindowExtEx(out, &wext);
    ::GetViewportExtEx(out, &vext);
    ::GetWindowOrgEx(out, &worg);
    ::GetViewportOrgEx(out, &vorg);
    POINT a{rect.left, rect.top}, b{rect.right, rect.bottom};
    POINT origin{0, 0};
    if (auto* preview = dynamic_cast<CPreviewDC*>(dc)) {
        preview->PrinterDPtoScreenDP(&a);
        preview->PrinterDPtoScreenDP(&b);
        // Printer pixels count from the page's corner, which lies at the top-left offset.
        origin = POINT{preview->GetTopLeftOffset().cx, preview->GetTopLeftOffset().cy};
    }
    ::SetMapMode(out, MM_TEXT);
    ::SetWindowOrgEx(out, 0, 0, nullptr);
    ::SetViewportOrgEx(out, origin.x, origin.y, nullptr);
    ::IntersectClipRect(out, a.x, a.y, b.x, b.y);
    ::SetMapMode(out, mode);
    // Extents can be set only in these two modes; in the others SetMapMode has already fixed them.
    // The mode must therefore be restored before the extents.
    if (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC) {
        ::SetWindowExtEx(out, wext.cx, wext.cy, nullptr);
        ::SetViewportExtEx(out, vext.cx, vext.cy, nullptr);
    }
    ::SetWindowOrgEx(out, worg.x, worg.y, nullptr);
    ::SetViewportOrgEx(out, vorg.x, vorg.y, nullptr);
}
