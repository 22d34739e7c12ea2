// The grid's part of a print job: the view state saved and the print options, scale and page
// geometry taken at the start, each page's cells set up, everything put back at the end; and
// the page header and footer bands.
#include "apps/qvcalc/views/GridView.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/views/HeaderFooter.h"
#include "platform/win/WinBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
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
    // The window keeps what it shows now while the view is laid out for the printer. That picture
    // grows no row: the job's pages were counted on the heights the rows have.
    m_bInPrintJob = true;
    m_printWidths.clear();
    FreezeScreenImage(true);
    job.savedState = SaveViewState();
    m_nSavedZoom = sheet->GetZoom();
    m_bWasModified = GetWorkbook() ? GetWorkbook()->IsModified() : FALSE;
    m_bWasShowingFormulas = sheet->IsShowingFormulas();
    m_savedOptionMask = m_optionMask;
    m_savedOptionValues = m_optionValues;
    SetSheetPrintOptions(*sheet, job);
    const bool formulas = (job.optionValues & (1u << 15)) != 0;
    if (formulas != (sheet->IsShowingFormulas() != 0))
        sheet->SetShowFormulasFlag(formulas);
    if (sheet->GetScaling()[1] == 1 || sheet->GetScaling()[1] == 2) {
        sheet->SetZoom(sheet->GetPrintedScale());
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

void CSGridView::SetSheetPrintOptions(const CSDoc& sheet, const CSPrintJob& job)
{
    const SSPrintViewOptions o = sheet.PrintOptionsOver({job.optionMask, job.optionValues});
    SetViewOptions(o.mask, o.values);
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
    // The printable rectangle already lost the room the heading strips take, so the cells fill
    // all of it, after the strips: a page holds the lines its pagination gave it (the strips
    // taken off a second time left the page's last rows unprinted).
    const POINT offset{MulDiv(page.left, 100, scale), MulDiv(page.top, 100, scale)};
    m_ptGridOffset = offset;
    RecalcAreaOrigin();
    m_printArea = SIZE{MulDiv(page.right, 100, scale) - offset.x, MulDiv(page.bottom, 100, scale) - offset.y};
}

void CSGridView::PrintPage(CDC* dc, CSPrintJob& job)
{
    CSDoc* sheet = GetActiveSheet();
    if (!sheet || !dc || job.curPage < 1 || job.curPage > job.pages.size())
        return;
    HDC printer = dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC;
    m_hPrintMeasureDC = printer;
    m_hPrintOutputDC = dc->m_hDC;
    // The pages of a job may come from several sheets, each with the options its file gave.
    SetSheetPrintOptions(*sheet, job);
    PreparePrintSheet(printer);
    if (job.scope == 0) {
        m_rcPrintRange = GetSelectionRange();
    } else {
        // Every page of the sheet prints within the same used cells: measuring them (each long
        // text of the last column) once per page made a long sheet's print quadratic. The job's
        // pagination measured them already (afresh for the job); a merge record's cells may reach
        // further, and are measured for each record.
        if (job.extentSheet != sheet) {
            const CSWorkbook* book = sheet->GetWorkbookDocument();
            if (book && book->IsMailMerge() && book->IsActiveDataSource()) {
                sheet->GetContentExtent(job.extentCol, job.extentRow);
            } else {
                CSRepaginator& pages = sheet->GetRepaginator();
                job.extentCol = pages.LastColumn();
                job.extentRow = pages.LastRow();
            }
            job.extentSheet = sheet;
        }
        m_rcPrintRange = RECT{0, 0, job.extentCol, job.extentRow};
    }
    const DWORD entry = job.pages[job.curPage - 1];
    const size_t page = entry & 0xFFFFFF;
    CSRange r{};
    if (!job.ranges.empty()) {
        if (page < 1 || page > job.ranges.size())
            return;
        const RECT& p = job.ranges[page - 1];
        r = CSRange{p.left, p.top, p.right, p.bottom};
    } else {
        r = sheet->GetPrintPageRange(int(page));
    }
    m_rcPageRange = RECT{r.left, r.top, r.right, r.bottom};
    // The print titles (the sheet's frozen lines) repeat on pages that start past them; the
    // page starts the scrolling pane.
    SetFrozenPanesQuietly(nullptr, nullptr);
    const auto titleCols = sheet->GetPrintTitlesFirst(), titleRows = sheet->GetPrintTitlesSecond();
    const bool withCols = titleCols && sheet->GetPrintTitleExtent(false) > 0 && r.left > titleCols->second;
    const bool withRows = titleRows && sheet->GetPrintTitleExtent(true) > 0 && r.top > titleRows->second;
    const int cols[2] = {titleCols ? titleCols->first : 0, titleCols ? titleCols->second : 0};
    const int rows[2] = {titleRows ? titleRows->first : 0, titleRows ? titleRows->second : 0};
    if (withCols || withRows)
        SetFrozenPanesQuietly(withCols ? cols : nullptr, withRows ? rows : nullptr);
    m_colMap.FillFrom(r.left);
    m_colMap.Rebuild(nullptr);
    m_rowMap.FillFrom(r.top);
    m_rowMap.Rebuild(nullptr);
    // A page the file asks to centre moves its cells with their headings (and the objects on
    // them) into the middle of the room its margins leave, which holds the strips' reserve too.
    if (sheet->GetPageCentredAcross() || sheet->GetPageCentredDown()) {
        CSPageRect room;
        sheet->GetPrintableRect(room, m_optionValues & ~DWORD(CSPRINT_COLUMN_HEADINGS | CSPRINT_ROW_HEADINGS));
        const int scale = m_nZoomPercent > 0 ? m_nZoomPercent : 100;
        int s = 0, e = 0;
        if (sheet->GetPageCentredAcross()) {
            m_colMap.GetSpan(r.right, &s, &e);
            const int used = (m_ptAreaOrigin.x - m_ptGridOffset.x) + e + (m_bFrozenCols ? m_frozenColMap.Span() : 0);
            const int across = MulDiv(room.right, 100, scale) - MulDiv(room.left, 100, scale);
            m_ptGridOffset.x += std::max(0, (across - used) / 2);
        }
        if (sheet->GetPageCentredDown()) {
            m_rowMap.GetSpan(r.bottom, &s, &e);
            const int used = (m_ptAreaOrigin.y - m_ptGridOffset.y) + e + (m_bFrozenRows ? m_frozenRowMap.Span() : 0);
            const int down = MulDiv(room.bottom, 100, scale) - MulDiv(room.top, 100, scale);
            m_ptGridOffset.y += std::max(0, (down - used) / 2);
        }
        RecalcAreaOrigin();
    }
    CSPrintHeaderFooter(*this, dc, job);
}

void CSGridView::PrintPage(HDC printer, CSPrintJob& job)
{
    CDC dc;
    dc.Attach(printer);
    dc.m_bPrinting = TRUE;
    PrintPage(&dc, job);
    dc.Detach();
}

void CSGridView::SetFrozenPanesQuietly(const int* columns, const int* rows)
{
    CSDataView::SetFrozenPanes(columns, rows);
}

void CSGridView::EndPrintJob(CSPrintJob& job)
{
    CSDoc* sheet = GetActiveSheet();
    m_bPrinting = false;
    m_bInPrintJob = false;
    m_printWidths.clear();
    m_hPrintMeasureDC = m_hPrintOutputDC = nullptr;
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
    // Breaks shown on screen (or read by formulas) follow what the job left of the page set-up.
    if (CSWorkbook* wb = GetWorkbook(); sheet && sheet->IsPaginationNeeded() && !(wb && wb->IsLoading()))
        sheet->RepaginateAfterPageSetup();
    FreezeScreenImage(false);
    if (HWND host = GetHostWindow()) {
        SendMessageW(host, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(host, nullptr, TRUE);
    }
    m_bNoEraseBackground = FALSE;
    CSBaseView::EndPrinting();
    RecalcAllMaps();
    UpdateWindow();
}

std::vector<BYTE> CSGridView::SaveRenderState(HDC dc)
{
    const std::vector<BYTE> state = SaveViewState();
    std::vector<BYTE> block;
    CSPutInt32(block, 0); // the length, written last
    CSPutInt32(block, int(state.size()));
    block.insert(block.end(), state.begin(), state.end());
    RECT range = GetFullyVisibleRange(0);
    SetupZoom(dc);
    CreateTools();
    RecalcAllMaps();
    const RECT r = RangeToClientRect(range, 0);
    POINT vo{}, wo{};
    SIZE ve{}, we{};
    CSPutInt32(block, GetMapMode(dc));
    GetViewportOrgEx(dc, &vo);
    GetWindowOrgEx(dc, &wo);
    GetViewportExtEx(dc, &ve);
    GetWindowExtEx(dc, &we);
    for (int v : {int(vo.x), int(vo.y), int(wo.x), int(wo.y), int(ve.cx), int(ve.cy), int(we.cx), int(we.cy)})
        CSPutInt32(block, v);
    const int w = std::max(1, int(r.right - r.left)), h = std::max(1, int(r.bottom - r.top));
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportExtEx(dc, w, h, nullptr);
    SetWindowExtEx(dc, w, h, nullptr);
    const int length = int(block.size()) - 4;
    for (int i = 0; i < 4; ++i)
        block[size_t(i)] = BYTE(DWORD(length) >> (8 * i));
    return block;
}

bool CSGridView::RestoreRenderState(HDC dc, std::span<const BYTE> block)
{
    const BYTE* p = block.data();
    const BYTE* end = p + block.size();
    int length = 0, stateLength = 0;
    if (!CSGetInt32(p, end, length) || length != end - p || !CSGetInt32(p, end, stateLength) || stateLength < 0 ||
        stateLength > end - p || (end - p) - stateLength != 36)
        return false;
    if (!LoadViewState(std::span<const BYTE>(p, size_t(stateLength))))
        return false;
    p += stateLength;
    int m[9];
    for (int& v : m)
        CSGetInt32(p, end, v);
    SetupZoom(nullptr);
    CreateTools();
    RecalcAllMaps();
    SetMapMode(dc, m[0]);
    SetViewportOrgEx(dc, m[1], m[2], nullptr);
    SetWindowOrgEx(dc, m[3], m[4], nullptr);
    SetViewportExtEx(dc, m[5], m[6], nullptr);
    SetWindowExtEx(dc, m[7], m[8], nullptr);
    return true;
}

std::vector<RECT> CSGridView::PaginateRange(const RECT& range, DWORD printOptions) const
{
    std::vector<RECT> pages;
    const CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return pages;
    const RECT r = Normalize(range);
    CSPageRect area;
    sheet->GetPrintableRect(area, printOptions);
    // Runs of lines that fit the page; a line larger than the page is a page of its own.
    auto split = [](int first, int last, int room, auto size) {
        std::vector<std::pair<int, int>> runs;
        int start = first, used = 0;
        for (int i = first; i <= last; ++i) {
            const int s = size(i);
            if (i > start && used + s > room) {
                runs.emplace_back(start, i - 1);
                start = i;
                used = 0;
            }
            used += s;
        }
        runs.emplace_back(start, last);
        return runs;
    };
    const auto cols = split(int(r.left), int(r.right), std::max(1, area.right - area.left),
                            [&](int c) { return int(sheet->GetColumnWidth(c)); });
    const auto rows = split(int(r.top), int(r.bottom), std::max(1, area.bottom - area.top),
                            [&](int row) { return int(sheet->GetRowHeight(row)); });
    for (const auto& rr : rows)
        for (const auto& cc : cols)
            pages.push_back(RECT{cc.first, rr.first, cc.second, rr.second});
    return pages;
}
