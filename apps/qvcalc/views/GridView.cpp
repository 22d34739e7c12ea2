#include "apps/qvcalc/views/GridView.h"

#include "apps/qvcalc/datadlg/FilterTool.h"
#include "apps/qvcalc/datadlg/ValidationDropDown.h"
#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/drawing/SheetDrawingLayer.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SheetValues.h"
#include "apps/qvcalc/frame/TextFitting.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/pivot/PivotTableUI.h"
#include "apps/qvcalc/pivot/PivotTool.h"
#include "apps/qvcalc/views/CommentTool.h"
#include "apps/qvcalc/views/DragTool.h"
#include "apps/qvcalc/views/FillTool.h"
#include "apps/qvcalc/views/FormulaTipTool.h"
#include "apps/qvcalc/views/GridTools.h"
#include "apps/qvcalc/views/PageBreakTool.h"
#include "apps/qvcalc/views/RichEdit.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/UserTypes.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The pending thumb positions of the two bars, shared by every view.
int g_pendingThumb[2] = {-1, -1};

RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

} // namespace

CSGridView::CSGridView()
{
    InstallValidationAlert();
    m_ranges.push_back(CSRangeNodeView{});
    m_pPanTool = std::make_unique<CSPanTool>(this);
    m_pDropDown = std::make_unique<CSValidationListDropDown>(this);
    m_optionMask = 0;
    m_optionValues = 0x7 | (47u << 19) | (1u << 11) | (1u << 12) | (1u << 17);
    RecalcAreaOrigin();
}

CSGridView::~CSGridView()
{
    CSPivotTableUI::ViewGone(this);
    calcdraw::ReleaseViewDrawings(*this);
    DestroyTools();
    DestroyValidationMessageBox();
}

// ---- zoom and conversions ----

int CSGridView::SetupZoom(HDC dc)
{
    int zoom = 100;
    if (const CSDoc* sheet = GetActiveSheet()) {
        if (!m_bPrinting)
            zoom = sheet->GetZoom();
        else if (sheet->GetScaling()[1] == 1)
            zoom = sheet->GetScaling()[2];
        else if (sheet->GetScaling()[1] == 2)
            zoom = sheet->GetZoom(); // the job set it to the scale that fits the pages asked for
    }
    if (zoom <= 0)
        zoom = 100;
    m_nZoomPercent = zoom;
    const int dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    const int dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    m_nScaleX = std::max(1, MulDiv(zoom, dpiX > 0 ? dpiX : 96, 100));
    m_nScaleY = std::max(1, MulDiv(zoom, dpiY > 0 ? dpiY : 96, 100));
    return 96;
}

int CSGridView::ClientToSheetX(int x) const
{
    const int v = MulDiv(x, 96, m_nScaleX);
    if (!m_bFrozenCols)
        return m_colMap.m_nOrigin + v - m_ptAreaOrigin.x;
    const int w = v - m_ptAreaOrigin.x - m_frozenColMap.Span();
    if (w >= 0 && w <= m_colMap.Span())
        return m_colMap.m_nOrigin + w;
    return m_frozenColMap.m_nOrigin + v - m_ptAreaOrigin.x;
}

int CSGridView::ClientToSheetY(int y) const
{
    const int v = MulDiv(y, 96, m_nScaleY);
    if (!m_bFrozenRows)
        return m_rowMap.m_nOrigin + v - m_ptAreaOrigin.y;
    const int w = v - m_ptAreaOrigin.y - m_frozenRowMap.Span();
    if (w >= 0 && w <= m_rowMap.Span())
        return m_rowMap.m_nOrigin + w;
    return m_frozenRowMap.m_nOrigin + v - m_ptAreaOrigin.y;
}

int CSGridView::ClientToPaneX(int x, WORD pane) const
{
    const int band = m_bFrozenCols && !(pane & 0xFF) ? m_frozenColMap.Span() : 0;
    return MulDiv(x, 96, m_nScaleX) - m_ptAreaOrigin.x - band;
}

int CSGridView::ClientToPaneY(int y, WORD pane) const
{
    const int band = m_bFrozenRows && !(pane >> 8) ? m_frozenRowMap.Span() : 0;
    return MulDiv(y, 96, m_nScaleY) - m_ptAreaOrigin.y - band;
}

int CSGridView::PaneToClientX(int x, WORD pane) const
{
    const int band = m_bFrozenCols && !(pane & 0xFF) ? m_frozenColMap.Span() : 0;
    return MulDiv(x + m_ptAreaOrigin.x + band, m_nScaleX, 96);
}

int CSGridView::PaneToClientY(int y, WORD pane) const
{
    const int band = m_bFrozenRows && !(pane >> 8) ? m_frozenRowMap.Span() : 0;
    return MulDiv(y + m_ptAreaOrigin.y + band, m_nScaleY, 96);
}

POINT CSGridView::CellAtClientPoint(POINT pt) const
{
    return POINT{ColumnAtPosition(ClientToSheetX(pt.x)), RowAtPosition(ClientToSheetY(pt.y))};
}

int CSGridView::LogicalToDeviceX(int v) const { return MulDiv(v, m_nScaleX, 96); }
int CSGridView::LogicalToDeviceY(int v) const { return MulDiv(v, m_nScaleY, 96); }

RECT CSGridView::LogicalToDevice(const RECT& r) const
{
    return RECT{LogicalToDeviceX(r.left), LogicalToDeviceY(r.top), LogicalToDeviceX(r.right),
                LogicalToDeviceY(r.bottom)};
}

RECT CSGridView::DeviceToLogical(const RECT& r) const
{
    return RECT{MulDiv(r.left, 96, m_nScaleX), MulDiv(r.top, 96, m_nScaleY), MulDiv(r.right, 96, m_nScaleX),
                MulDiv(r.bottom, 96, m_nScaleY)};
}

RECT CSGridView::RangeToClientRect(const RECT& range, WORD pane) const
{
    const RECT p = CellRangeToPaneRect(pane, Normalize(range));
    return RECT{PaneToClientX(p.left, pane), PaneToClientY(p.top, pane), PaneToClientX(p.right, pane),
                PaneToClientY(p.bottom, pane)};
}

RECT CSGridView::GetPaneRect(WORD pane) const
{
    RECT r = GetPaneLocalRect(pane);
    const POINT off = GetPaneOffset(pane);
    OffsetRect(&r, off.x + m_ptAreaOrigin.x, off.y + m_ptAreaOrigin.y);
    return LogicalToDevice(r);
}

WORD CSGridView::PaneAtPoint(POINT pt) const
{
    for (WORD pane : {WORD(0), WORD(0x100), WORD(1), WORD(0x101)}) {
        if ((pane & 0xFF) && !m_bFrozenCols)
            continue;
        if ((pane >> 8) && !m_bFrozenRows)
            continue;
        if (Contains(GetPaneRect(pane), pt))
            return pane;
    }
    return 0;
}

RECT CSGridView::GetCellAreaRect() const
{
    RECT r = GetPaneRect(0);
    r.left = LogicalToDeviceX(m_ptAreaOrigin.x);
    r.top = LogicalToDeviceY(m_ptAreaOrigin.y);
    return r;
}

RECT CSGridView::GetGridRect() const
{
    RECT r = GetPaneRect(0);
    r.left = LogicalToDeviceX(m_ptGridOffset.x);
    r.top = LogicalToDeviceY(m_ptGridOffset.y);
    return r;
}

void CSGridView::SetGridOffset(POINT offset)
{
    m_ptGridOffset = offset;
    RecalcAreaOrigin();
}

namespace {

// The header sizes every grid view shares, as last measured.
int g_columnHeaderHeight = 16;
int g_rowHeaderWidth = 48;

} // namespace

int CSGridView::ColumnHeaderHeight() { return g_columnHeaderHeight; }
int CSGridView::RowHeaderWidth() { return g_rowHeaderWidth; }

void CSGridView::MeasureHeaders(HDC dc)
{
    if (m_bPrinting)
        return;
    HDC measure = dc ? dc : CreateCompatibleDC(nullptr);
    LOGFONTW lf{};
    const std::u16string face = GetDefaultFontName().substr(0, 31);
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    // At the screen's resolution and zoom 100: the sizes are area pixels.
    lf.lfHeight = -MulDiv(CSAppSettings::Get().fontSize, 96, 72);
    lf.lfWeight = 700;
    lf.lfCharSet = 1;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(measure, font);
    SIZE size{};
    GetTextExtentPoint32W(measure, u"65536", 5, &size);
    int digit = 0;
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        SIZE d{};
        GetTextExtentPoint32W(measure, &c, 1, &d);
        digit = std::max(digit, int(d.cx));
    }
    SelectObject(measure, old);
    DeleteObject(font);
    if (!dc)
        DeleteDC(measure);
    const int height = size.cy + 4, width = 5 * digit + 4;
    const bool heightChanged = height != g_columnHeaderHeight, widthChanged = width != g_rowHeaderWidth;
    g_columnHeaderHeight = height;
    g_rowHeaderWidth = width;
    RecalcAreaOrigin();
    if (heightChanged)
        RecalcRowMaps();
    if (widthChanged)
        RecalcColumnMaps();
}

int CSGridView::GetColumnHeaderHeightDevice() const
{
    return (m_optionValues & 0x2) ? LogicalToDeviceY(ColumnHeaderHeight()) : 0;
}

int CSGridView::GetRowHeaderWidthDevice() const
{
    return (m_optionValues & 0x4) ? LogicalToDeviceX(RowHeaderWidth()) : 0;
}

void CSGridView::RecalcAreaOrigin()
{
    m_ptAreaOrigin.x = m_ptGridOffset.x + ((m_optionValues & 0x4) ? RowHeaderWidth() : 0);
    m_ptAreaOrigin.y = m_ptGridOffset.y + ((m_optionValues & 0x2) ? ColumnHeaderHeight() : 0);
}

// ---- view options ----

void CSGridView::SetViewOptions(DWORD mask, DWORD values)
{
    m_optionMask = mask;
    m_optionValues = values;
    RecalcAreaOrigin();
}

void CSGridView::ReloadViewOptions()
{
    // The application's options reach the sheet through its workbook's copy of them.
    const CSDoc* sheet = GetActiveSheet();
    const SSPrintViewOptions o = sheet ? sheet->GetEffectiveOptions(true) : SSPrintViewOptions::ViewDefaults();
    SetViewOptions(o.mask, o.values);
}

// ---- scrolling with repainting ----

void CSGridView::SetFrozenPanes(const int* columns, const int* rows)
{
    CSDataView::SetFrozenPanes(columns, rows);
    Invalidate(TRUE);
}

void CSGridView::AfterScrollMark()
{
    CSWorkbook* wb = GetWorkbook();
    if (wb && wb->GetViewChangeFlag() && !wb->IsLoading() && !m_bPrinting)
        wb->SetModifiedFlag(TRUE);
}

void CSGridView::RepaintShift(const RECT& before, int d, bool rows)
{
    RECT r = Union(before, GetPaneRect(0));
    OffsetRect(&r, 1, 1);
    if (rows)
        r.left = LogicalToDeviceX(m_ptGridOffset.x);
    else
        r.top = LogicalToDeviceY(m_ptGridOffset.y);
    const int length = rows ? r.bottom - r.top : r.right - r.left;
    if (std::abs(d) < length)
        ScrollWindow(rows ? 0 : -d, rows ? -d : 0, nullptr, &r);
    else
        InvalidateRect(&r, TRUE);
    if (rows && m_nZoomPercent != 100)
        InvalidateRect(&r, TRUE);
}

void CSGridView::ScrollColumns(int count)
{
    if (count == 0)
        return;
    const RECT r1 = GetPaneRect(0);
    const int old = m_colMap.m_nOrigin;
    CSDataView::ScrollColumns(count);
    const int d = MulDiv(m_colMap.m_nOrigin - old, m_nScaleX, 96);
    if (d == 0)
        return;
    RepaintShift(r1, d, false);
    SetScrollPos(SB_HORZ, m_colMap.m_nFirst, TRUE);
    AfterScrollMark();
    OnViewportChanged();
}

void CSGridView::ScrollRows(int count)
{
    if (count == 0)
        return;
    const RECT r1 = GetPaneRect(0);
    const int old = m_rowMap.m_nOrigin;
    CSDataView::ScrollRows(count);
    const int d = MulDiv(m_rowMap.m_nOrigin - old, m_nScaleY, 96);
    if (d == 0)
        return;
    RepaintShift(r1, d, true);
    SetScrollPos(SB_VERT, m_rowMap.m_nFirst, TRUE);
    AfterScrollMark();
    OnViewportChanged();
}

void CSGridView::ScrollBy(int columns, int rows)
{
    const RECT r1 = GetPaneRect(0);
    const int oldX = m_colMap.m_nOrigin, oldY = m_rowMap.m_nOrigin;
    CSDataView::ScrollColumns(columns);
    CSDataView::ScrollRows(rows);
    if (const int dx = MulDiv(m_colMap.m_nOrigin - oldX, m_nScaleX, 96))
        RepaintShift(r1, dx, false);
    if (const int dy = MulDiv(m_rowMap.m_nOrigin - oldY, m_nScaleY, 96))
        RepaintShift(r1, dy, true);
    SetScrollPos(SB_HORZ, m_colMap.m_nFirst, TRUE);
    SetScrollPos(SB_VERT, m_rowMap.m_nFirst, TRUE);
    AfterScrollMark();
    OnViewportChanged();
}

namespace {

// Page scrolls repaint the whole scrolling pane (headers of the moved axis too).
// True when the window moved.
template <class Step>
bool PageAndRepaint(CSGridView& v, const CSDataViewMap& cols, const CSDataViewMap& rows, Step step)
{
    const int oldX = cols.m_nOrigin, oldY = rows.m_nOrigin;
    step();
    if (oldX == cols.m_nOrigin && oldY == rows.m_nOrigin)
        return false;
    RECT r = v.GetPaneRect(0);
    InflateRect(&r, -1, -1);
    RECT client;
    v.GetClientRect(&client);
    r.right = std::max(r.right, client.right);
    r.bottom = std::max(r.bottom, client.bottom);
    if (oldX != cols.m_nOrigin)
        r.top = v.LogicalToDeviceY(v.GetGridOffset().y);
    if (oldY != rows.m_nOrigin)
        r.left = v.LogicalToDeviceX(v.GetGridOffset().x);
    v.InvalidateRect(&r, TRUE);
    v.SetScrollPos(SB_HORZ, cols.m_nFirst, TRUE);
    v.SetScrollPos(SB_VERT, rows.m_nFirst, TRUE);
    return true;
}

} // namespace

void CSGridView::PageColumns(int count)
{
    if (PageAndRepaint(*this, m_colMap, m_rowMap, [&] { CSDataView::PageColumns(count); })) {
        AfterScrollMark();
        OnViewportChanged();
    }
}

void CSGridView::PageRows(int count)
{
    if (PageAndRepaint(*this, m_colMap, m_rowMap, [&] { CSDataView::PageRows(count); })) {
        AfterScrollMark();
        OnViewportChanged();
    }
}

void CSGridView::SetFirstColumn(int column, WORD pane)
{
    const RECT r1 = GetPaneRect(pane);
    CSDataViewMap& map = PaneColumnMap(pane);
    const int old = map.m_nOrigin;
    CSDataView::SetFirstColumn(column, pane);
    if (const int d = MulDiv(map.m_nOrigin - old, m_nScaleX, 96)) {
        RECT r = Union(r1, GetPaneRect(pane));
        OffsetRect(&r, 1, 1);
        r.top = LogicalToDeviceY(m_ptGridOffset.y);
        if (std::abs(d) < r.right - r.left)
            ScrollWindow(-d, 0, nullptr, &r);
        else
            InvalidateRect(&r, TRUE);
    }
    SetScrollPos(SB_HORZ, map.m_nFirst, TRUE);
    if (map.m_nOrigin != old)
        AfterScrollMark();
}

void CSGridView::SetFirstRow(int row, WORD pane)
{
    const RECT r1 = GetPaneRect(pane);
    CSDataViewMap& map = PaneRowMap(pane);
    const int old = map.m_nOrigin;
    CSDataView::SetFirstRow(row, pane);
    if (const int d = MulDiv(map.m_nOrigin - old, m_nScaleY, 96)) {
        RECT r = Union(r1, GetPaneRect(pane));
        OffsetRect(&r, 1, 1);
        r.left = LogicalToDeviceX(m_ptGridOffset.x);
        if (std::abs(d) < r.bottom - r.top)
            ScrollWindow(0, -d, nullptr, &r);
        else
            InvalidateRect(&r, TRUE);
    }
    SetScrollPos(SB_VERT, map.m_nFirst, TRUE);
    if (map.m_nOrigin != old)
        AfterScrollMark();
}

void CSGridView::ResetPendingThumbsForTesting() { g_pendingThumb[0] = g_pendingThumb[1] = -1; }

void CSGridView::ScrollAxisByThumb(bool rows, UINT code, UINT pos)
{
    int& pending = g_pendingThumb[rows ? 1 : 0];
    if (code == SB_THUMBTRACK) {
        pending = int(pos);
        return;
    }
    if (code == SB_ENDSCROLL)
        return;
    if (pending > 0) {
        pos = UINT(pending);
        pending = -1;
        code = SB_THUMBPOSITION;
    } else if (code > SB_THUMBPOSITION) {
        return;
    }
    const CSDataViewMap& map = rows ? m_rowMap : m_colMap;
    const int old = map.m_nOrigin;
    switch (code) {
    case SB_LINEUP:
        if (rows)
            ScrollRows(pos ? -int(pos) : -1);
        else
            ScrollColumns(-1);
        break;
    case SB_LINEDOWN:
        if (rows)
            ScrollRows(pos ? int(pos) : 1);
        else
            ScrollColumns(1);
        break;
    case SB_PAGEUP:
        rows ? PageRows(-1) : PageColumns(-1);
        break;
    case SB_PAGEDOWN:
        rows ? PageRows(1) : PageColumns(1);
        break;
    case SB_THUMBPOSITION:
        if (rows)
            ScrollCellIntoView(POINT{m_colMap.m_nFirst, int(pos)});
        else
            ScrollCellIntoView(POINT{int(pos), m_rowMap.m_nFirst});
        Invalidate(TRUE);
        break;
    default:
        break;
    }
    if (map.m_nOrigin != old) {
        SetScrollPos(rows ? SB_VERT : SB_HORZ, map.m_nFirst, TRUE);
        AfterScrollMark();
        OnViewportChanged();
        UpdateWindow();
    }
}

void CSGridView::OnVScroll(UINT code, UINT pos) { ScrollAxisByThumb(true, code, pos); }
void CSGridView::OnHScroll(UINT code, UINT pos) { ScrollAxisByThumb(false, code, pos); }

void CSGridView::AutoScroll(POINT pt) { AutoScrollAxes(pt, 3); }
void CSGridView::AutoScrollRows(POINT pt) { AutoScrollAxes(pt, 2); }
void CSGridView::AutoScrollColumns(POINT pt) { AutoScrollAxes(pt, 1); }

void CSGridView::AutoScrollAxes(POINT pt, int axes)
{
    int dc = 0, dr = 0;
    if (!m_bPanMode) {
        RECT pane = GetPaneRect(0), client;
        GetClientRect(&client);
        if (client.right > client.left)
            IntersectRect(&pane, &pane, &client);
        if (Contains(pane, pt)) {
            if (m_nScrollTimer) {
                KillTimer(m_nScrollTimer);
                m_nScrollTimer = 0;
            }
            return;
        }
        if (!m_nScrollTimer)
            m_nScrollTimer = SetTimer(CSTIMER_AUTOSCROLL, 100);
        auto step = [](int d) { return d <= 0 ? 0 : d <= 15 ? 1 : d <= 24 ? 10 : 20; };
        if (pt.x >= pane.right)
            dc = step(pt.x - pane.right + 1);
        else if (pt.x < pane.left)
            dc = -step(pane.left - pt.x);
        if (pt.y >= pane.bottom)
            dr = step(pt.y - pane.bottom + 1);
        else if (pt.y < pane.top)
            dr = -step(pane.top - pt.y);
    } else {
        dc = (pt.x - m_ptPanAnchor.x) / 20;
        dr = (pt.y - m_ptPanAnchor.y) / 20;
    }
    if (!(axes & 1))
        dc = 0;
    if (!(axes & 2))
        dr = 0;
    if (dc && dr)
        ScrollBy(dc, dr);
    else if (dc)
        ScrollColumns(dc);
    else if (dr)
        ScrollRows(dr);
    UpdateWindow();
}

void CSGridView::OnMButtonDown(UINT, int x, int y)
{
    m_ptPanAnchor = POINT{x, y};
    m_bPanMode = !m_bPanMode;
    if (m_bPanMode) {
        if (!m_nScrollTimer)
            m_nScrollTimer = SetTimer(CSTIMER_AUTOSCROLL, 100);
        m_pCapture = m_pPanTool.get();
    } else {
        if (m_nScrollTimer) {
            KillTimer(m_nScrollTimer);
            m_nScrollTimer = 0;
        }
        m_pCapture = nullptr;
    }
}

void CSGridView::OnSize(UINT type, int cx, int cy)
{
    CSDataView::OnSize(type, cx, cy);
    AfterScrollMark();
}

void CSGridView::DeactivateSheet()
{
    if (CSPivotTableUI* ui = CSPivotTableUI::Serving(this); ui && ui->GetTable())
        ui->ActivateTable(nullptr);
}

void CSGridView::OnActivateView(BOOL activate, CView* activated, CView* deactivated)
{
    RebuildViewOptions();
    CSDataView::OnActivateView(activate, activated, deactivated);
}

void CSGridView::RebuildViewOptions()
{
    if (m_bPrinting || !GetActiveSheet())
        return;
    const DWORD mask = m_optionMask, values = m_optionValues;
    ReloadViewOptions();
    RecalcAreaOrigin();
    if (mask != m_optionMask || values != m_optionValues)
        Invalidate(TRUE);
}

void CSGridView::ActivateSheet()
{
    CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return;
    ReloadViewOptions();
    RecalcAreaOrigin();
    SetupZoom(nullptr);
    MeasureHeaders(nullptr);
    for (CSRangeNodeView& node : m_ranges)
        if (!node.sheet)
            node.sheet = sheet;
    CreateTools();
    const int firstCol = m_colMap.m_nFirst, firstRow = m_rowMap.m_nFirst;
    int usedCol = 0, usedRow = 0;
    sheet->GetLastCell(usedCol, usedRow);
    SetScrollRange(SB_HORZ, 0, std::max(usedCol, 2 * ColumnsPerScreen()), FALSE);
    SetScrollRange(SB_VERT, 0, std::max(usedRow, 2 * RowsPerScreen()), FALSE);
    CSDataView::ActivateSheet();
    SetScrollPos(SB_HORZ, firstCol, TRUE);
    SetScrollPos(SB_VERT, firstRow, TRUE);
    CSPivotTableUI::SheetShown(this);
}

int CSGridView::RowsPerScreen() const
{
    const CSDoc* sheet = GetActiveSheet();
    const int size = sheet ? sheet->GetDefaultRowHeight() : 0;
    return size ? MulDiv(GetSystemMetrics(SM_CYFULLSCREEN), 96, m_nScaleY) / size : 0;
}

int CSGridView::ColumnsPerScreen() const
{
    const CSDoc* sheet = GetActiveSheet();
    const int size = sheet ? sheet->GetDefaultColumnWidth() : 0;
    return size ? MulDiv(GetSystemMetrics(SM_CXFULLSCREEN), 96, m_nScaleX) / size : 0;
}

void CSGridView::OnUpdate(CSBaseView* sender, LPARAM hint, const void* object)
{
    calcdraw::OnDrawingHint(*this, hint);
    CSDoc* sheet = GetActiveSheet();
    switch (hint) {
    case 1:
        if (object) {
            const auto& change = *static_cast<const CSCellChangeRecord*>(object);
            if (IsCellVisible(change.cell))
                InvalidateCellWithOverflow(change);
        }
        return;
    case 2:
        if (object)
            InvalidateRangeWithOverflow(*static_cast<const RECT*>(object));
        return;
    case 3:
        InvalidateAll();
        return;
    case 4:
        Invalidate(TRUE);
        return;
    case 5: {
        SetupZoom(nullptr);
        RecalcAreaOrigin();
        // The active cell is set again so that it shows at the new zoom.
        const POINT active = m_ptActiveCell;
        m_ptActiveCell = POINT{-1, -1};
        SetActiveCell(active);
        break;
    }
    case 6:
        if (object && (!static_cast<const CSSelectionRecord*>(object)->sheet ||
                       static_cast<const CSSelectionRecord*>(object)->sheet == sheet)) {
            const auto* record = static_cast<const CSSelectionRecord*>(object);
            ScrollCellIntoView(record->active);
            UpdateWindow();
            // A move made by a command shows as the user's own: through the selection tool,
            // which repaints the old and new cells and headings and tells the name box and the
            // formula bar once the whole selection is in place.
            if (m_pSelTool && GetHostWindow()) {
                const POINT a = record->active;
                const std::vector<RECT> ranges = record->ranges.empty() ? std::vector<RECT>{RECT{a.x, a.y, a.x, a.y}}
                                                                        : record->ranges;
                m_pSelTool->ShowSelection(ranges.front(), a, 3);
                for (size_t i = 1; i < ranges.size(); ++i)
                    m_pSelTool->ShowSelection(ranges[i], a, 2);
                UpdateWindow();
                return;
            }
            // The record's ranges, or its cell alone.
            std::unique_ptr<CSRangeNode> list;
            CSRangeNode* last = nullptr;
            auto append = [&](const RECT& r) {
                const CSRange range{r.left, r.top, r.right, r.bottom};
                last = last ? last->Append(sheet, range) : (list = std::make_unique<CSRangeNode>(sheet, range)).get();
            };
            for (const RECT& r : record->ranges)
                append(r);
            if (!list)
                append(RECT{record->active.x, record->active.y, record->active.x, record->active.y});
            SetRangeList(list.get(), record->active);
            Invalidate(TRUE);
            UpdateWindow();
        }
        return;
    case 9:
        if (sheet) {
            int usedCol = 0, usedRow = 0;
            sheet->GetLastCell(usedCol, usedRow);
            SetScrollRange(SB_HORZ, 0, ColumnsPerScreen() + usedCol, TRUE);
            SetScrollRange(SB_VERT, 0, RowsPerScreen() + usedRow, TRUE);
            SetScrollPos(SB_HORZ, m_colMap.m_nFirst, TRUE);
            SetScrollPos(SB_VERT, m_rowMap.m_nFirst, TRUE);
            sheet->InvalidateBreaks();
        }
        return;
    case 17:
        // Another sheet's panes are not this window's; without a sheet named the view's own
        // command asks.
        if (sheet && (!object || object == static_cast<const void*>(sheet))) {
            const int cols[2] = {0, sheet->GetFrozenColumns() - 1};
            const int rows[2] = {0, sheet->GetFrozenRows() - 1};
            SetFrozenPanes(nullptr, nullptr);
            SetFrozenPanes(sheet->HasFrozenColumns() ? cols : nullptr, sheet->HasFrozenRows() ? rows : nullptr);
        }
        return;
    case 21:
        if (object) {
            InvalidateRangeInPane(*static_cast<const RECT*>(object), 0, TRUE);
            UpdateWindow();
        }
        return;
    case 22:
        InvalidateSelection();
        UpdateWindow();
        return;
    default:
        break;
    }
    CSDataView::OnUpdate(sender, hint, object);
    if (hint == 5 || hint == 7 || hint == 8)
        InvalidateAll();
    if (hint == 20) {
        const DWORD mask = m_optionMask, values = m_optionValues;
        ReloadViewOptions();
        if (mask != m_optionMask || values != m_optionValues)
            Invalidate(TRUE);
    }
}

void CSGridView::InvalidateCells(const RECT& r, const RECT& m)
{
    for (WORD pane : Panes()) {
        RECT c{SheetToClientX(r.left, pane), SheetToClientY(r.top, pane), SheetToClientX(r.right, pane),
               SheetToClientY(r.bottom, pane)};
        c = RECT{c.left - m.left, c.top - m.top, c.right + m.right + 1, c.bottom + m.bottom + 1};
        RECT paneRect = GetPaneRect(pane), cut;
        if (IntersectRect(&cut, &c, &paneRect))
            InvalidateRect(&cut, TRUE);
    }
}

void CSGridView::InvalidateRangeInPane(const RECT& range, WORD pane, BOOL erase)
{
    const RECT r = RangeToClientRect(range, pane);
    InvalidateRect(&r, erase);
}

void CSGridView::InvalidateSelection()
{
    for (const CSRangeNodeView& n : MarkedRanges())
        for (WORD pane : Panes())
            InvalidateRangeInPane(ExtendOverMergedCells(n.range), pane, TRUE);
}

void CSGridView::ScrollCellIntoView(POINT cell)
{
    const RECT pane = GetPaneRect(0);
    const int oldX = m_colMap.m_nOrigin, oldY = m_rowMap.m_nOrigin;
    CSDataView::ScrollCellIntoView(cell);
    RepaintAfterScroll(oldX, oldY, pane);
}

void CSGridView::ScrollRangeIntoView(RECT range)
{
    const RECT pane = GetPaneRect(0);
    const int oldX = m_colMap.m_nOrigin, oldY = m_rowMap.m_nOrigin;
    CSDataView::ScrollRangeIntoView(range);
    RepaintAfterScroll(oldX, oldY, pane);
}

void CSGridView::RepaintAfterScroll(int oldColumnOrigin, int oldRowOrigin, const RECT& oldPane)
{
    const int dx = MulDiv(m_colMap.m_nOrigin - oldColumnOrigin, m_nScaleX, 96);
    const int dy = MulDiv(m_rowMap.m_nOrigin - oldRowOrigin, m_nScaleY, 96);
    if (dx == 0 && dy == 0)
        return;
    RECT r = Union(oldPane, GetPaneRect(0)), client;
    OffsetRect(&r, 1, 1);
    GetClientRect(&client);
    r.right = std::max(r.right, client.right);
    r.bottom = std::max(r.bottom, client.bottom);
    const int gx = LogicalToDeviceX(m_ptGridOffset.x), gy = LogicalToDeviceY(m_ptGridOffset.y);
    if (std::abs(dy) < r.bottom - r.top && std::abs(dx) < r.right - r.left) {
        if (dx && dy) {
            ScrollWindow(-dx, -dy, &r, &r);
            const RECT cols{r.left, gy, r.right, r.top}, rows{gx, r.top, r.left, r.bottom};
            ScrollWindow(-dx, 0, &cols, &cols);
            ScrollWindow(0, -dy, &rows, &rows);
        } else if (dx) {
            r.top = gy;
            ScrollWindow(-dx, 0, nullptr, &r);
        } else {
            r.left = gx;
            ScrollWindow(0, -dy, nullptr, &r);
        }
    } else {
        InvalidateRect(&r, TRUE);
        if (dy) {
            const RECT rows{gx, r.top, r.left, r.bottom};
            InvalidateRect(&rows, TRUE);
        }
        if (dx) {
            const RECT cols{r.left, gy, r.right, r.top};
            InvalidateRect(&cols, TRUE);
        }
    }
    SetScrollPos(SB_HORZ, m_colMap.m_nFirst, TRUE);
    SetScrollPos(SB_VERT, m_rowMap.m_nFirst, TRUE);
    AfterScrollMark();
    if (m_nZoomPercent != 100)
        InvalidateRect(&r, TRUE);
    OnViewportChanged();
}

int CSGridView::MeasureTextWidth(const std::u16string& text, const CSFormat& format, int columnWidth) const
{
    SIZE size{0, 0};
    MeasureCellText(text, format, &size, columnWidth);
    return int(size.cx) + 2;
}

void CSGridView::InvalidateCellWithOverflow(const CSCellChangeRecord& change)
{
    const CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return;
    const int col = change.cell.x, row = change.cell.y;
    const CSCell* cell = sheet->FindCell(WORD(row), BYTE(col));
    RECT area = CellRangeToRect(RECT{col, row, col + (cell ? cell->GetMergeColumns() : 0),
                                     row + (cell ? cell->GetMergeRows() : 0)});
    const RECT cellRect = area;
    int colLeft = 0, colRight = 0;
    GetColumnExtent(col, &colLeft, &colRight);
    const int columnWidth = colRight - colLeft;
    const CSCell* textLeft = sheet->FindTextCellLeft(col, row);
    const CSCell* textRight = sheet->FindTextCellRight(col, row);
    auto add = [&](const RECT& r) {
        if (r.right > r.left && r.bottom > r.top)
            UnionRect(&area, &area, &r);
    };
    // The cell now, when the record does not say what it showed and shows.
    CSFormat nowFormat;
    GetDisplayFormat(col, row, nowFormat);
    const CCCellValue nowValue = cell ? cell->GetValue() : CCCellValue();
    const CCCellValue* values[2] = {change.oldShown ? change.oldShown : &nowValue,
                                    change.newShown ? change.newShown : &nowValue};
    const CSFormat* formats[2] = {change.oldFormat ? change.oldFormat : &nowFormat,
                                  change.newFormat ? change.newFormat : &nowFormat};
    for (int k = 0; k < 2; ++k) {
        if (!values[k]->IsText())
            continue;
        const int width = MeasureTextWidth(values[k]->GetText().str(), *formats[k], columnWidth);
        if (width <= columnWidth || (formats[k]->Record().alignment & 0x10))
            continue;
        RECT spill = ComputeSpillRect(cellRect, width, *formats[k]);
        int edge = 0, dummy = 0;
        if (textLeft) {
            GetColumnExtent(textLeft->GetCol(), &dummy, &edge);
            spill.left = std::max<int>(spill.left, edge);
        }
        if (textRight) {
            GetColumnExtent(textRight->GetCol(), &edge, &dummy);
            spill.right = std::min<int>(spill.right, edge);
        }
        add(spill);
    }
    const bool shown = m_colMap.ContainsIndex(col) || (m_bFrozenCols && m_frozenColMap.ContainsIndex(col));
    // An emptied or filled cell lets its text neighbours spill further or less far.
    if ((values[0]->IsEmpty() || values[1]->IsEmpty()) && shown) {
        auto neighbourSpill = [&](const CSCell& n) {
            CSFormat f;
            GetDisplayFormat(n.GetCol(), n.GetRow(), f);
            RECT r{};
            GetColumnExtent(n.GetCol(), &r.left, &r.right);
            r.top = cellRect.top;
            r.bottom = cellRect.bottom;
            const int width = MeasureTextWidth(n.GetValue().GetText().str(), f, r.right - r.left);
            return std::pair{f, width > r.right - r.left ? ComputeSpillRect(r, width, f) : RECT{}};
        };
        if (textLeft) {
            const auto [f, spill] = neighbourSpill(*textLeft);
            if (f.Record().GetHAlign() != 2 && !(f.Record().alignment & 0x10))
                add(RECT{cellRect.right, spill.top, spill.right, spill.bottom});
        }
        if (textRight) {
            const auto [f, spill] = neighbourSpill(*textRight);
            if (f.Record().GetHAlign() != 0 && !(f.Record().alignment & 0x10))
                add(RECT{spill.left, spill.top, cellRect.left, spill.bottom});
        }
    }
    const int m = shown ? 9 : 0;
    InvalidateCells(area, RECT{m, m, m, m});
}

void CSGridView::InvalidateRangeWithOverflow(const RECT& range)
{
    const CSDoc* sheet = GetActiveSheet();
    const RECT r = Normalize(range);
    for (WORD pane : Panes()) {
        const RECT p = GetPaneCellRange(pane);
        const int top = std::max<int>(r.top, p.top), bottom = std::min<int>(r.bottom, p.bottom);
        for (int row = top; row <= bottom; ++row) {
            // Text spills into empty neighbours: the span runs to the nearest text cells.
            int left = p.left, right = p.right;
            if (sheet) {
                for (int c = r.left - 1; c >= p.left; --c)
                    if (const CSCell* cell = sheet->FindCell(WORD(row), BYTE(c)); cell && !cell->GetValue().IsEmpty()) {
                        left = c + 1;
                        break;
                    }
                for (int c = r.right + 1; c <= p.right; ++c)
                    if (const CSCell* cell = sheet->FindCell(WORD(row), BYTE(c)); cell && !cell->GetValue().IsEmpty()) {
                        right = c - 1;
                        break;
                    }
            }
            RECT client = RangeToClientRect(RECT{std::min(left, int(r.left)), row, std::max(right, int(r.right)), row}, pane);
            InflateRect(&client, 1, 1);
            InvalidateRect(&client, TRUE);
        }
    }
}

// ---- selection ----

RECT CSGridView::Normalize(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

RECT CSGridView::ExtendOverMergedCells(RECT range) const
{
    range = Normalize(range);
    const CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return range;
    // A region taken in may reach another one: go round until nothing grows.
    std::vector<CSRange> meeting;
    for (bool grew = true; grew;) {
        grew = false;
        meeting.clear();
        sheet->AppendMergedRegionsMeeting(CSRange{int(range.left), int(range.top), int(range.right), int(range.bottom)},
                                          meeting);
        for (const CSRange& m : meeting) {
            const RECT mr{m.left, m.top, m.right, m.bottom};
            const RECT grown = Union(range, mr);
            grew = grew || grown.left != range.left || grown.top != range.top || grown.right != range.right ||
                   grown.bottom != range.bottom;
            range = grown;
        }
    }
    return range;
}

void CSGridView::SetCurrentRange(const RECT& range, POINT active)
{
    if (m_ranges.empty())
        m_ranges.emplace_back();
    m_ranges.back() = CSRangeNodeView{GetActiveSheet(), range};
    SetActiveCell(active);
    AfterScrollMark();
}

void CSGridView::AddRange(const RECT& range, POINT active)
{
    m_ranges.push_back(CSRangeNodeView{GetActiveSheet(), range});
    SetActiveCell(active);
    AfterScrollMark();
}

void CSGridView::SetActiveCell(POINT cell)
{
    const bool moved = cell.x != m_ptActiveCell.x || cell.y != m_ptActiveCell.y;
    m_ptActiveCell = cell;
    if (!moved || m_bPrinting)
        return;
    AfterScrollMark();
    m_pDropDown->Hide();
    DestroyValidationMessageBox();
    if (const CSDoc* sheet = GetActiveSheet()) {
        const CSValidationRule* rule = sheet->GetValidationRule(cell.x, cell.y);
        ShowValidationInputMessage(*this, cell, rule);
        m_pDropDown->ShowForCell(&cell, rule);
    }
}

CSRichEdit& CSGridView::ValidationMessageBox()
{
    if (!m_pRichEdit) {
        m_pRichEdit = std::make_unique<CSRichEdit>();
        m_pRichEdit->SetOwnerView(this);
    }
    return *m_pRichEdit;
}

void CSGridView::DestroyValidationMessageBox()
{
    if (m_pRichEdit && m_pRichEdit->m_hWnd)
        m_pRichEdit->DestroyWindow();
}

void CSGridView::MoveToCell(POINT cell)
{
    SetActiveCell(cell);
    SelectRange(RECT{cell.x, cell.y, cell.x, cell.y});
}

void CSGridView::SelectRange(const RECT& range)
{
    m_ranges.clear();
    m_ranges.push_back(CSRangeNodeView{GetActiveSheet(), ExtendOverMergedCells(range)});
    AfterScrollMark();
}

void CSGridView::SelectRangeWithActive(const RECT& range, POINT active)
{
    SetActiveCell(active);
    RECT r = Normalize(range);
    if (r.left != r.right || r.top != r.bottom)
        r = ExtendOverMergedCells(r);
    SelectRange(r);
}

void CSGridView::AppendRangeNode(const RECT& range) { m_ranges.push_back(CSRangeNodeView{GetActiveSheet(), range}); }

void CSGridView::ClearRangeList() { m_ranges.clear(); }

std::unique_ptr<CSRangeNode> CSGridView::CopyRangeList() const
{
    std::unique_ptr<CSRangeNode> head;
    CSRangeNode* last = nullptr;
    CSDoc* sheet = GetActiveSheet();
    for (const CSRangeNodeView& n : m_ranges) {
        const CSRange r{n.range.left, n.range.top, n.range.right, n.range.bottom};
        if (!head) {
            head = std::make_unique<CSRangeNode>(sheet, r);
            last = head.get();
        } else {
            last = last->Append(sheet, r);
        }
    }
    return head;
}

std::unique_ptr<CSRangeNode> CSGridView::NormalizedRangeList(bool byRightColumn) const
{
    const std::unique_ptr<CSRangeNode> list = CopyRangeList();
    return list ? CopyNormalizedRangeList(*list, byRightColumn) : nullptr;
}

void CSGridView::SetRangeList(const CSRangeNode* list, POINT active)
{
    if (!list)
        return;
    SetActiveCell(active);
    m_ranges.clear();
    for (const CSRangeNode* n = list; n; n = n->next.get())
        AppendRangeNode(RECT{n->left, n->top, n->right, n->bottom});
    AfterScrollMark();
}

BOOL CSGridView::HasOverlappingRanges() const
{
    const std::unique_ptr<CSRangeNode> list = CopyRangeList();
    return list && RangeListHasOverlap(*list);
}

BOOL CSGridView::IsMixedSelection() const
{
    const std::unique_ptr<CSRangeNode> list = CopyRangeList();
    const CSDoc* sheet = GetActiveSheet();
    return list && sheet && IsMixedRangeSelection(*list, *sheet);
}

BOOL CSGridView::RangeCoversAllRows(const RECT& range) const
{
    const CSDoc* sheet = GetActiveSheet();
    return sheet && range.top == 0 && range.bottom == sheet->GetLastRow();
}

BOOL CSGridView::RangeCoversAllColumns(const RECT& range) const
{
    const CSDoc* sheet = GetActiveSheet();
    return sheet && range.left == 0 && range.right == sheet->GetLastColumn();
}

BOOL CSGridView::RangeCoversSheet(const RECT& range) const
{
    return RangeCoversAllRows(range) && RangeCoversAllColumns(range);
}

BOOL CSGridView::IsRangeWholeColumns(const CSRangeNodeView& node) const
{
    return !IsMixedSelection() && RangeCoversAllRows(Normalize(node.range));
}

BOOL CSGridView::IsRangeWholeRows(const CSRangeNodeView& node) const
{
    return !IsMixedSelection() && RangeCoversAllColumns(Normalize(node.range));
}

BOOL CSGridView::IsRangeWholeSheet(const CSRangeNodeView& node) const
{
    return !IsMixedSelection() && RangeCoversSheet(Normalize(node.range));
}

void CSGridView::RedrawSelection()
{
    if (!m_pSelTool || m_pSelTool != m_pDefaultSelTool.get() || !GetHostWindow())
        return;
    InvalidateSelection();
    // The outline lies two pixels round the current range.
    if (!IsPointing() && !MarkedRanges().empty())
        for (WORD pane : Panes()) {
            RECT r = RangeToClientRect(ExtendOverMergedCells(MarkedRanges().back().range), pane);
            InflateRect(&r, 2, 2);
            InvalidateRect(&r, TRUE);
        }
}

RECT CSGridView::GetSelectionRange() const
{
    return m_ranges.empty() ? RECT{} : ExtendOverMergedCells(m_ranges.back().range);
}

BOOL CSGridView::IsColumnSelected(int column) const
{
    for (const CSRangeNodeView& n : m_ranges) {
        const RECT r = ExtendOverMergedCells(n.range);
        if (column >= r.left && column <= r.right)
            return TRUE;
    }
    return FALSE;
}

BOOL CSGridView::IsRowSelected(int row) const
{
    for (const CSRangeNodeView& n : m_ranges) {
        const RECT r = ExtendOverMergedCells(n.range);
        if (row >= r.top && row <= r.bottom)
            return TRUE;
    }
    return FALSE;
}

BOOL CSGridView::IsWholeRowsSelected() const
{
    const CSDoc* sheet = GetActiveSheet();
    if (!sheet || m_ranges.empty())
        return FALSE;
    return std::all_of(m_ranges.begin(), m_ranges.end(), [&](const CSRangeNodeView& n) {
        const RECT r = Normalize(n.range);
        return r.left == 0 && r.right == sheet->GetLastColumn();
    });
}

BOOL CSGridView::IsWholeColumnsSelected() const
{
    const CSDoc* sheet = GetActiveSheet();
    if (!sheet || m_ranges.empty())
        return FALSE;
    return std::all_of(m_ranges.begin(), m_ranges.end(), [&](const CSRangeNodeView& n) {
        const RECT r = Normalize(n.range);
        return r.top == 0 && r.bottom == sheet->GetLastRow();
    });
}

BOOL CSGridView::IsWholeSheetSelected() const
{
    const CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return FALSE;
    for (const CSRangeNodeView& n : m_ranges) {
        const RECT r = Normalize(n.range);
        if (r.left == 0 && r.top == 0 && r.right == sheet->GetLastColumn() && r.bottom == sheet->GetLastRow())
            return TRUE;
    }
    return FALSE;
}

namespace {

bool InRanges(const CSGridView& view, const std::vector<CSRangeNodeView>& ranges, int col, int row)
{
    for (const CSRangeNodeView& n : ranges) {
        const RECT r = view.ExtendOverMergedCells(n.range);
        if (col >= r.left && col <= r.right && row >= r.top && row <= r.bottom)
            return true;
    }
    return false;
}

} // namespace

bool CSGridView::IsCellSelected(int col, int row) const { return InRanges(*this, m_ranges, col, row); }

bool CSGridView::IsCellMarked(int col, int row) const { return InRanges(*this, MarkedRanges(), col, row); }

void CSGridView::SetMarksOnly(const RECT* range)
{
    // Both the marks going and those coming are repainted.
    InvalidateSelection();
    m_marksOnly.clear();
    if (range)
        m_marksOnly.push_back(CSRangeNodeView{GetActiveSheet(), *range});
    InvalidateSelection();
}

// ---- tools and input ----

void CSGridView::CreateTools()
{
    DestroyTools();
    m_pDefaultSelTool = std::make_unique<CSGridSelTool>(this);
    m_pSelTool = m_pDefaultSelTool.get();
    m_tools.push_back(std::make_unique<CSResizeTool>(this, false));
    m_tools.push_back(std::make_unique<CSResizeTool>(this, true));
    m_tools.push_back(std::make_unique<CSGridFCTool>(this));
    m_tools.push_back(std::make_unique<CSGridDDTool>(this));
    // In page-break preview the breaks and print areas come before the cells' own gestures.
    m_tools.insert(m_tools.begin(), std::make_unique<CSPageBreakTool>(this));
    m_tools.push_back(std::make_unique<CSPointTimerTool>(this));
    m_tools.push_back(std::make_unique<CSGridCommentTool>(this));
    m_tools.push_back(std::make_unique<CSFilterTool>(this));
    m_tools.push_back(std::make_unique<CSPivotTool>(this));
}

CSFilterTool* CSGridView::GetFilterTool() const
{
    for (const auto& tool : m_tools)
        if (auto* filter = dynamic_cast<CSFilterTool*>(tool.get()))
            return filter;
    return nullptr;
}

CSPivotTool* CSGridView::GetPivotTool() const
{
    for (const auto& tool : m_tools)
        if (auto* pivot = dynamic_cast<CSPivotTool*>(tool.get()))
            return pivot;
    return nullptr;
}

bool CSGridView::RoutePivotPress(POINT pt, UINT flags, bool doubleClick)
{
    if (m_bPanMode || m_pCapture || IsPointing())
        return false;
    CSPivotTableUI* ui = CSPivotTableUI::ForView(this);
    return ui && ui->RoutePress(pt, flags, doubleClick);
}

CSPointTimerTool* CSGridView::GetFormulaTipTool() const
{
    for (const auto& tool : m_tools)
        if (auto* tip = dynamic_cast<CSPointTimerTool*>(tool.get()))
            return tip;
    return nullptr;
}

CSGridCommentTool* CSGridView::GetCommentTool() const
{
    for (const auto& tool : m_tools)
        if (auto* comment = dynamic_cast<CSGridCommentTool*>(tool.get()))
            return comment;
    return nullptr;
}

void CSGridView::OnEditComment()
{
    CSGridCommentTool* tool = GetCommentTool();
    if (!tool || !GetActiveSheet())
        return;
    if (m_pCapture && m_pCapture != tool)
        m_pCapture->Cancel();
    m_pCapture = tool;
    tool->EditComment(m_ptActiveCell.x, m_ptActiveCell.y);
}

CSGridFCTool* CSGridView::GetFillTool() const
{
    for (const auto& tool : m_tools)
        if (auto* fill = dynamic_cast<CSGridFCTool*>(tool.get()))
            return fill;
    return nullptr;
}

void CSGridView::DestroyTools()
{
    if (m_pCapture && m_pCapture != m_pPanTool.get())
        m_pCapture = nullptr;
    m_pDefaultSelTool.reset();
    m_pSelTool = nullptr;
    m_tools.clear();
}

CSGridTool* CSGridView::FindToolAt(POINT pt, UINT flags, int kind) const
{
    for (const auto& tool : m_tools)
        if (tool->HitTest(flags, pt, kind))
            return tool.get();
    if (m_pSelTool && m_pSelTool->HitTest(flags, pt, kind))
        return m_pSelTool;
    return nullptr;
}

void CSGridView::OnLButtonDown(UINT flags, int x, int y)
{
    if (m_bPanMode)
        OnMButtonDown(flags, x, y);
    const POINT pt{x, y};
    if (m_pCapture) {
        m_pCapture->OnLButtonDown(flags, pt);
        return;
    }
    // The pivot table under the cell is attached first; its design areas take their presses.
    if (RoutePivotPress(pt, flags, false))
        return;
    if (CSGridTool* tool = FindToolAt(pt, flags, 1); tool && tool->OnLButtonDown(flags, pt))
        m_pCapture = tool;
}

void CSGridView::OnLButtonDblClk(UINT flags, int x, int y)
{
    if (m_bPanMode)
        OnMButtonDown(flags, x, y);
    const POINT pt{x, y};
    if (m_pCapture) {
        m_pCapture->OnLButtonDown(flags, pt);
        return;
    }
    if (RoutePivotPress(pt, flags, true))
        return;
    if (CSGridTool* tool = FindToolAt(pt, flags, 3); tool && tool->OnLButtonDblClk(flags, pt))
        m_pCapture = tool;
}

void CSGridView::OnRButtonDown(UINT flags, int x, int y)
{
    if (m_bPanMode)
        OnMButtonDown(flags, x, y);
    if (m_pCapture)
        return;
    const POINT pt{x, y};
    if (CSGridTool* tool = FindToolAt(pt, flags, 2); tool && tool->OnRButtonDown(flags, pt))
        m_pCapture = tool;
}

void CSGridView::OnLButtonUp(UINT flags, int x, int y)
{
    if (CSPivotTableUI* ui = CSPivotTableUI::Serving(this); ui && ui->RouteRelease(POINT{x, y}, flags))
        return;
    if (m_pCapture && m_pCapture->OnLButtonUp(flags, POINT{x, y}))
        m_pCapture = nullptr;
    if (m_nScrollTimer && !m_bPanMode) {
        KillTimer(m_nScrollTimer);
        m_nScrollTimer = 0;
    }
}

void CSGridView::OnRButtonUp(UINT flags, int x, int y)
{
    if (m_pCapture && m_pCapture->OnRButtonUp(flags, POINT{x, y}))
        m_pCapture = nullptr;
    if (m_nScrollTimer && !m_bPanMode) {
        KillTimer(m_nScrollTimer);
        m_nScrollTimer = 0;
    }
}

void CSGridView::OnMouseMove(UINT flags, int x, int y)
{
    if (CSPivotTableUI* ui = CSPivotTableUI::Serving(this); ui && ui->RouteMouseMove(POINT{x, y}, flags))
        return;
    if (m_pCapture)
        m_pCapture->OnMouseMove(flags, POINT{x, y});
}

void CSGridView::OnTimer(UINT_PTR id)
{
    // A capturing tool gets every tick; the note and tip delays run while none captures.
    if (m_pCapture) {
        m_pCapture->OnTimer(id);
        return;
    }
    if (id == CSTIMER_COMMENT) {
        if (CSGridCommentTool* tool = GetCommentTool())
            tool->OnTimer(id);
        return;
    }
    if (id == CSTIMER_FORMULA_TIP) {
        if (CSPointTimerTool* tool = GetFormulaTipTool())
            tool->OnTimer(id);
    }
}

BOOL CSGridView::SetCursorFromTools()
{
    POINT pt{0, 0};
    GetCursorPos(&pt);
    if (HWND host = GetHostWindow())
        ::ScreenToClient(host, &pt);
    UINT id = 0;
    if (m_bPanMode) {
        id = CSPanCursorId(pt, m_ptPanAnchor);
    } else {
        for (const auto& tool : m_tools)
            if (tool->HitTest(0, pt, 0)) {
                id = tool->GetCursorId();
                break;
            }
        if (!id && m_pSelTool && m_pSelTool->HitTest(0, pt, 0)) {
            // The selection tool sets its cursor only over links and at small zooms.
            const UINT sel = m_pSelTool->CursorIdAt(pt);
            if (sel != 10030)
                id = sel;
        }
    }
    if (!id)
        return FALSE;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(id)));
    return TRUE;
}

BOOL CSGridView::OnSetCursor(UINT hitTest) { return hitTest == HTCLIENT && SetCursorFromTools(); }

void CSGridView::OnKeyUp(UINT key, UINT, UINT)
{
    if (!m_pCapture) {
        SetCursorFromTools();
        return;
    }
    if (!m_pCapture->OnKeyUp(key)) {
        m_pCapture->Cancel();
        if (m_nScrollTimer) {
            KillTimer(m_nScrollTimer);
            m_nScrollTimer = 0;
        }
        m_pCapture = nullptr;
    }
}

// ---- keyboard navigation ----

namespace {

// 0 down, 1 right, 2 up, 3 left.
int AfterEnterDirection() { return CSAppSettings::Get().afterEnter & 3; }

bool HasValue(const CSDoc& sheet, int col, int row)
{
    const CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
    return c && !c->GetValue().IsEmpty();
}

} // namespace

void CSGridView::MoveCorner(POINT p, bool extend)
{
    if (CSDoc* sheet = GetActiveSheet()) {
        int c = p.x, r = p.y;
        sheet->ClampPoint(c, r);
        p = POINT{c, r};
    }
    if (m_pSelTool)
        m_pSelTool->MoveSelection(p.x, p.y, extend ? 1 : 3);
}

void CSGridView::OnKeyDown(UINT key, UINT, UINT)
{
    CSDoc* sheet = GetActiveSheet();
    if (!sheet || m_ranges.empty())
        return;
    // The capturing tool sees the key first and may end there; the key is handled either way.
    if (!m_pCapture)
        SetCursorFromTools();
    else if (m_pCapture != m_pPanTool.get() && !m_pCapture->OnKeyDown(key)) {
        m_pCapture->Cancel();
        m_pCapture = nullptr;
        if (m_nScrollTimer) {
            KillTimer(m_nScrollTimer);
            m_nScrollTimer = 0;
        }
    }
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // A cursor key ends a run of Tab moves.
    if (key >= VK_PRIOR && key <= VK_DOWN)
        m_tabRunAt = POINT{-1, -1};
    const int lastCol = sheet->GetLastColumn(), lastRow = sheet->GetLastRow();
    const RECT cur = m_ranges.back().range;
    POINT p = shift ? POINT{cur.right, cur.bottom} : POINT{cur.left, cur.top};
    int spanCols = 0, spanRows = 0;
    if (const CSCell* a = sheet->FindCell(WORD(m_ptActiveCell.y), BYTE(m_ptActiveCell.x))) {
        spanCols = a->GetMergeColumns();
        spanRows = a->GetMergeRows();
    }
    auto finish = [&](POINT target, bool extend) {
        int c = target.x, r = target.y;
        sheet->ClampPoint(c, r);
        ScrollCellIntoView(POINT{c, r});
        Invalidate(TRUE);
        MoveCorner(POINT{c, r}, extend);
    };
    const RECT R = Normalize(cur);
    const bool multi = R.left != R.right || R.top != R.bottom;
    auto walk = [&](int dir, bool backward) {
        // dir 0 down (by columns), 1 right (by rows), 2 up, 3 left.
        POINT a = m_ptActiveCell;
        const bool byRows = dir == 1 || dir == 3;
        const bool back = (dir >= 2) != backward;
        if (byRows) {
            if (!back) {
                if (a.x < R.right) ++a.x;
                else if (a.y < R.bottom) a = POINT{R.left, a.y + 1};
                else a = POINT{R.left, R.top};
            } else {
                if (a.x > R.left) --a.x;
                else if (a.y > R.top) a = POINT{R.right, a.y - 1};
                else a = POINT{R.right, R.bottom};
            }
        } else {
            if (!back) {
                if (a.y < R.bottom) ++a.y;
                else if (a.x < R.right) a = POINT{a.x + 1, R.top};
                else a = POINT{R.left, R.top};
            } else {
                if (a.y > R.top) --a.y;
                else if (a.x > R.left) a = POINT{a.x - 1, R.bottom};
                else a = POINT{R.right, R.bottom};
            }
        }
        ScrollCellIntoView(a);
        if (m_pSelTool)
            m_pSelTool->SelectRangeWithActiveCell(cur, a);
    };
    switch (key) {
    case VK_TAB:
        if (multi) {
            walk(1, shift);
            return;
        }
        if (!SamePoint(m_ptActiveCell, m_tabRunAt))
            m_tabRunStart = m_ptActiveCell;
        finish(POINT{m_ptActiveCell.x + (shift ? -1 : 1), m_ptActiveCell.y}, false);
        m_tabRunAt = m_ptActiveCell;
        return;
    case VK_RETURN: {
        const int dir = AfterEnterDirection();
        const bool tabRun = SamePoint(m_ptActiveCell, m_tabRunAt) && m_tabRunStart.y == m_tabRunAt.y;
        m_tabRunAt = POINT{-1, -1};
        if (multi && spanCols == 0 && spanRows == 0) {
            walk(dir, shift);
            return;
        }
        const int sign = shift ? -1 : 1;
        POINT a = m_ptActiveCell;
        switch (dir) {
        case 0:
            a.y += sign * (spanRows + 1);
            if (tabRun && !shift)
                a.x = m_tabRunStart.x;
            break;
        case 1: a.x += sign * (spanCols + 1); break;
        case 2: a.y -= sign; break;
        default: a.x -= sign; break;
        }
        finish(a, false);
        return;
    }
    case VK_PRIOR:
    case VK_NEXT: {
        const int n = key == VK_NEXT ? 1 : -1;
        if (ctrl) {
            if (CSWorkbook* wb = GetWorkbook()) {
                const int target = wb->GetActiveSheetIndex() + n;
                if (target >= 0 && target < wb->GetSheetCount())
                    wb->SetActiveSheet(target);
            }
            return;
        }
        const RECT V = GetFullyVisibleRange(0);
        const int h = V.bottom - V.top;
        if (p.y < V.top || p.y > V.bottom) {
            if (n < 0 && p.y - h >= 0)
                p.y -= h;
            else if (n > 0 && p.y + h <= lastRow)
                p.y += h;
            ScrollCellIntoView(p);
        } else {
            PageRows(n);
            const RECT V2 = GetFullyVisibleRange(0);
            p.y = V2.top + (h ? MulDiv(p.y - V.top, V2.bottom - V2.top, h) : 0);
            p.x = std::clamp<int>(p.x, V2.left, V2.right);
            p.y = std::clamp<int>(p.y, V2.top, V2.bottom);
            OnViewportChanged();
        }
        UpdateWindow();
        MoveCorner(p, shift);
        return;
    }
    case VK_HOME:
    case VK_END: {
        if (key == VK_HOME) {
            p.x = 0;
            if (ctrl)
                p.y = 0;
        } else if (ctrl) {
            int c = 0, r = 0;
            GetLastUsedCell(*sheet, c, r);
            p = POINT{c, r};
        } else {
            int c = lastCol;
            while (c >= 0 && !HasValue(*sheet, c, p.y))
                --c;
            p.x = c >= 0 ? c : lastCol;
        }
        p.x = std::max<int>(p.x, m_colMap.GetMinIndex());
        p.y = std::max<int>(p.y, m_rowMap.GetMinIndex());
        ScrollCellIntoView(p);
        Invalidate(TRUE);
        MoveCorner(p, shift);
        return;
    }
    case VK_LEFT:
        if (ctrl) {
            int c = p.x - 1;
            while (c >= 0 && !HasValue(*sheet, c, p.y))
                --c;
            p.x = std::max(c, 0);
        } else {
            --p.x;
        }
        break;
    case VK_UP:
        if (ctrl) {
            int r = p.y - 1;
            while (r >= 0 && !HasValue(*sheet, p.x, r))
                --r;
            p.y = std::max(r, 0);
        } else {
            --p.y;
        }
        break;
    case VK_RIGHT:
        if (ctrl) {
            int used = 0, usedRow = 0;
            sheet->GetLastCell(used, usedRow);
            int c = p.x + 1;
            while (c <= used && !HasValue(*sheet, c, p.y))
                ++c;
            p.x = c <= used ? c : lastCol;
        } else {
            p.x += spanCols + 1;
        }
        break;
    case VK_DOWN:
        if (ctrl) {
            int usedCol = 0, used = 0;
            sheet->GetLastCell(usedCol, used);
            int r = p.y + 1;
            while (r <= used && !HasValue(*sheet, p.x, r))
                ++r;
            p.y = r <= used ? r : lastRow;
        } else {
            p.y += spanRows + 1;
        }
        break;
    default:
        return;
    }
    finish(p, shift);
}

void CSGridView::OnSysKeyDown(UINT key, UINT, UINT)
{
    if (key != VK_PRIOR && key != VK_NEXT)
        return;
    CSDoc* sheet = GetActiveSheet();
    if (!sheet || m_ranges.empty())
        return;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const RECT cur = m_ranges.back().range;
    POINT p = shift ? POINT{cur.right, cur.bottom} : POINT{cur.left, cur.top};
    const RECT V = GetFullyVisibleRange(0);
    const int w = V.right - V.left;
    const int n = key == VK_NEXT ? 1 : -1;
    if (p.x >= V.left && p.x <= V.right) {
        PageColumns(n);
        const RECT V2 = GetFullyVisibleRange(0);
        p.x = V2.left + (w ? MulDiv(p.x - V.left, V2.right - V2.left, w) : 0);
        p.x = std::clamp<int>(p.x, V2.left, V2.right);
        p.y = std::clamp<int>(p.y, V2.top, V2.bottom);
    } else if (n < 0 && p.x - w >= 0) {
        p.x -= w;
        ScrollCellIntoView(p);
    } else if (n > 0 && p.x + w <= sheet->GetLastColumn()) {
        p.x += w;
        ScrollCellIntoView(p);
    }
    UpdateWindow();
    MoveCorner(p, shift);
}

// ---- view state ----

std::vector<BYTE> CSGridView::SaveViewState() const
{
    std::vector<BYTE> out;
    CSPutInt32(out, int(m_ranges.size()));
    for (const CSRangeNodeView& n : m_ranges) {
        CSPutInt32(out, n.range.left);
        CSPutInt32(out, n.range.top);
        CSPutInt32(out, n.range.right);
        CSPutInt32(out, n.range.bottom);
    }
    CSPutInt32(out, m_ptActiveCell.x);
    CSPutInt32(out, m_ptActiveCell.y);
    CSPutInt32(out, m_ptGridOffset.x);
    CSPutInt32(out, m_ptGridOffset.y);
    CSPutInt32(out, m_nReserved1);
    CSPutInt32(out, m_nReserved2);
    WriteState(out);
    return out;
}

bool CSGridView::LoadViewState(std::span<const BYTE> bytes)
{
    const BYTE* p = bytes.data();
    const BYTE* end = p + bytes.size();
    const CSDoc* sheet = GetActiveSheet();
    const int lastCol = sheet ? sheet->GetLastColumn() : 255, lastRow = sheet ? sheet->GetLastRow() : 65535;
    auto cellInside = [&](int c, int r) { return c >= 0 && c <= lastCol && r >= 0 && r <= lastRow; };
    int count = 0;
    if (!CSGetInt32(p, end, count) || count < 1 || size_t(count) > size_t(end - p) / 16)
        return false;
    std::vector<RECT> ranges(static_cast<size_t>(count));
    for (RECT& r : ranges) {
        int e[4];
        for (int& x : e)
            if (!CSGetInt32(p, end, x))
                return false;
        if (!cellInside(e[0], e[1]) || !cellInside(e[2], e[3]))
            return false;
        r = RECT{e[0], e[1], e[2], e[3]};
    }
    int v[6];
    for (int& x : v)
        if (!CSGetInt32(p, end, x))
            return false;
    if (!cellInside(v[0], v[1]) || v[2] < 0 || v[3] < 0 || v[2] > 100000 || v[3] > 100000)
        return false;
    // The map record is checked (and taken) before the rest is applied.
    if (!ReadState(p, end))
        return false;
    m_ranges.clear();
    for (const RECT& r : ranges)
        m_ranges.push_back(CSRangeNodeView{GetActiveSheet(), r});
    m_ptActiveCell = POINT{v[0], v[1]};
    m_ptGridOffset = POINT{v[2], v[3]};
    m_nReserved1 = v[4];
    m_nReserved2 = v[5];
    RecalcAreaOrigin();
    RecalcAllMaps();
    return true;
}
