// The grid's part of a print job: the view state saved and the print options, scale and page
// geometry taken at the start, each page's cells set up, everything put back at the end; and
// the page header and footer bands.
#include "apps/qvcalc/views/GridView.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/HeaderFooter.h"
#include "platform/win/WinBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <algorithm>

namespace {

bool GreyPrinting(const CSPrintJob& job) { return (job.optionMask & (1u << 14)) && (job.optionValues & (1u << 18)); }

} // namespace

SIZE CSGridView::GetClientSize() const
{
    if (m_bPrinting)
        return m_printArea;
    RECT r;
    GetClientRect(&r);
    r.right += 1;
    r.bottom += 1;
    const RECT l = DeviceToLogical(r);
    return SIZE{l.right - l.left - m_ptAreaOrigin.x, l.bottom - l.top - m_ptAreaOrigin.y};
}

void CSGridView::BeginPrintJob(HDC printer, CSPrintJob& job)
{
    CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return;
    job.savedState = SaveViewState();
    m_nSavedZoom = sheet->GetZoom();
    m_bWasModified = GetWorkbook() ? GetWorkbook()->IsModified() : FALSE;
    m_bWasShowingFormulas = sheet->IsShowingFormulas();
    m_savedOptionMask = m_optionMask;
    m_savedOptionValues = m_optionValues;
    SetViewOptions(job.optionMask, job.optionValues);
    const bool formulas = (job.optionValues & (1u << 15)) != 0;
    if (formulas != (sheet->IsShowingFormulas() != 0))
        sheet->SetShowFormulasFlag(formulas);
    if (sheet->GetScaling()[1] == 1 && sheet->GetScaling()[2] > 0) {
        sheet->SetZoom(sheet->GetScaling()[2]);
        m_bNoEraseBackground = TRUE;
    }
    if (GreyPrinting(job))
        SelectAppPalette(false);
    if (HWND host = GetHostWindow()) {
        ::UpdateWindow(host);
        SendMessageW(host, WM_SETREDRAW, FALSE, 0);
    }
    m_bPrinting = true;
    CSBaseView::BeginPrinting();
    PreparePrintSheet(printer);
}

void CSGridView::PreparePrintSheet(HDC printer)
{
    CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return;
    SetupZoom(printer);
    CSPageRect page;
    sheet->GetPrintableRect(page, m_optionValues);
    const int scale = m_nZoomPercent > 0 ? m_nZoomPercent : 100;
    // The printable rectangle holds the heading strips; the cells fill the rest.
    const POINT offset{MulDiv(page.left, 100, scale), MulDiv(page.top, 100, scale)};
    m_ptGridOffset = offset;
    RecalcAreaOrigin();
    m_printArea = SIZE{MulDiv(page.right, 100, scale) - m_ptAreaOrigin.x,
                       MulDiv(page.bottom, 100, scale) - m_ptAreaOrigin.y};
}

void CSGridView::PrintPage(HDC printer, CSPrintJob& job)
{
    CSDoc* sheet = GetActiveSheet();
    if (!sheet || job.curPage < 1 || job.curPage > job.pages.size())
        return;
    PreparePrintSheet(printer);
    const DWORD entry = job.pages[job.curPage - 1];
    const CSRange r = sheet->GetPrintPageRange(int(entry & 0xFFFFFF));
    m_rcPageRange = RECT{r.left, r.top, r.right, r.bottom};
    // The sheet's own frozen panes are not printed; the page starts the scrolling pane.
    SetFrozenPanesQuietly(nullptr, nullptr);
    m_colMap.FillFrom(r.left);
    m_colMap.Rebuild(nullptr);
    m_rowMap.FillFrom(r.top);
    m_rowMap.Rebuild(nullptr);
    CSPrintHeaderFooter(*this, printer, job);
}

void CSGridView::SetFrozenPanesQuietly(const int* columns, const int* rows)
{
    CSDataView::SetFrozenPanes(columns, rows);
}

void CSGridView::EndPrintJob(CSPrintJob& job)
{
    CSDoc* sheet = GetActiveSheet();
    m_bPrinting = false;
    m_rcPageRange = RECT{-1, -1, -1, -1};
    if (sheet) {
        if (!job.savedState.empty())
            LoadViewState(job.savedState);
        job.savedState.clear();
        if (sheet->GetZoom() != m_nSavedZoom)
            sheet->SetZoom(m_nSavedZoom);
    }
    if (GreyPrinting(job))
        SelectAppPalette(true);
    SetViewOptions(m_savedOptionMask, m_savedOptionValues);
    if (sheet && (sheet->IsShowingFormulas() != 0) != (m_bWasShowingFormulas != 0))
        sheet->SetShowFormulasFlag(m_bWasShowingFormulas != 0);
    if (CSWorkbook* wb = GetWorkbook())
        wb->SetModifiedFlag(m_bWasModified);
    SetupZoom(nullptr);
    if (HWND host = GetHostWindow()) {
        SendMessageW(host, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(host, nullptr, TRUE);
    }
    m_bNoEraseBackground = FALSE;
    CSBaseView::EndPrinting();
    RecalcAllMaps();
    UpdateWindow();
}
