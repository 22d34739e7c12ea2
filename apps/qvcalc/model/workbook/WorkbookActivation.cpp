// CSWorkbook: which sheet the workbook's window shows. Each sheet keeps the split, the scroll
// positions and the selection its window had when another sheet took its place, and gets them
// back when it is shown again; a window closing while another shows the workbook asks before a chart goes.
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/SheetTabs.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The split of a sheet's window and the first column and row of each pane (rows outer,
// columns inner); -1 for a pane that shows no grid. The selection is the panes' common one.
struct FrameState {
    std::vector<std::pair<int, int>> columns, rows; // (current, minimum) sizes
    std::vector<POINT> firstCells;
    POINT active{0, 0};
    std::vector<RECT> ranges;
};

CSView* FirstSheetView(CDocument& doc)
{
    for (POSITION pos = doc.GetFirstViewPosition(); pos;)
        if (auto* view = dynamic_cast<CSView*>(doc.GetNextView(pos)))
            return view;
    return nullptr;
}

// The sheet window's frame; null for an in-place frame, which keeps no state of its own.
CSChildFrame* ChildFrameOf(CSView* view)
{
    return view && view->m_hWnd ? dynamic_cast<CSChildFrame*>(view->GetParentFrame()) : nullptr;
}

CSSpreadView* GridOf(CWnd* pane)
{
    auto* view = dynamic_cast<CSView*>(pane);
    return view ? view->GetSpreadView() : nullptr;
}

FrameState Capture(CSChildFrame& frame)
{
    FrameState state;
    CSSplitterWnd& splitter = frame.GetSplitter();
    const int columns = splitter.m_hWnd ? splitter.GetColumnCount() : 0;
    const int rows = splitter.m_hWnd ? splitter.GetRowCount() : 0;
    for (int c = 0; c < columns; ++c) {
        int current = 0, minimum = 0;
        splitter.GetColumnInfo(c, current, minimum);
        state.columns.emplace_back(current, minimum);
    }
    for (int r = 0; r < rows; ++r) {
        int current = 0, minimum = 0;
        splitter.GetRowInfo(r, current, minimum);
        state.rows.emplace_back(current, minimum);
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const CSSpreadView* grid = GridOf(splitter.GetPane(r, c));
            state.firstCells.push_back(grid ? POINT{grid->ColumnMap().m_nFirst, grid->RowMap().m_nFirst} : POINT{-1, -1});
        }
    CWnd* active = frame.GetActiveView();
    if (const CSSpreadView* grid = GridOf(active ? active : CSChildFrame::GetFirstPaneView(&frame))) {
        state.active = grid->GetActiveCell();
        for (const CSRangeNodeView& node : grid->GetRangeList())
            state.ranges.push_back(node.range);
    }
    return state;
}

std::vector<BYTE> Store(const FrameState& state)
{
    CMemFile file(256);
    {
        CArchive ar(&file, CArchive::store, 4096);
        ar << DWORD(state.columns.size()) << DWORD(state.rows.size());
        for (const auto& [current, minimum] : state.columns)
            ar << current << minimum;
        for (const auto& [current, minimum] : state.rows)
            ar << current << minimum;
        for (const POINT& p : state.firstCells)
            ar << int(p.x) << int(p.y);
        ar << int(state.active.x) << int(state.active.y) << DWORD(state.ranges.size());
        for (const RECT& r : state.ranges)
            ar << int(r.left) << int(r.top) << int(r.right) << int(r.bottom);
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// Nothing for a state this code did not write (a split beyond two by two, a short block).
std::optional<FrameState> Load(std::vector<BYTE> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    FrameState state;
    try {
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load, 4096);
        DWORD columns = 0, rows = 0;
        ar >> columns >> rows;
        if (columns < 1 || columns > 2 || rows < 1 || rows > 2)
            return std::nullopt;
        state.columns.resize(columns);
        state.rows.resize(rows);
        for (auto& [current, minimum] : state.columns)
            ar >> current >> minimum;
        for (auto& [current, minimum] : state.rows)
            ar >> current >> minimum;
        state.firstCells.resize(size_t(columns) * rows);
        for (POINT& p : state.firstCells) {
            int x = 0, y = 0;
            ar >> x >> y;
            p = POINT{x, y};
        }
        int x = 0, y = 0;
        DWORD ranges = 0;
        ar >> x >> y >> ranges;
        state.active = POINT{x, y};
        if (ranges > bytes.size() / 16)
            return std::nullopt;
        state.ranges.resize(ranges);
        for (RECT& r : state.ranges) {
            int left = 0, top = 0, right = 0, bottom = 0;
            ar >> left >> top >> right >> bottom;
            r = RECT{left, top, right, bottom};
        }
    } catch (CException* e) {
        e->Delete();
        return std::nullopt;
    }
    return state;
}

// A pane the frame's active view or the focus is in stays: a command or a key of that view may
// be what changes the sheet, and its window must outlive the change.
bool MayDelete(CSChildFrame& frame, CWnd* pane)
{
    if (!pane)
        return true;
    if (static_cast<CWnd*>(frame.GetActiveView()) == pane)
        return false;
    const HWND focus = ::GetFocus();
    return !focus || (focus != pane->m_hWnd && !::IsChild(pane->m_hWnd, focus));
}

bool ColumnMayGo(CSChildFrame& frame, int col)
{
    CSSplitterWnd& s = frame.GetSplitter();
    for (int r = 0; r < s.GetRowCount(); ++r)
        if (!MayDelete(frame, s.GetPane(r, col)))
            return false;
    return true;
}

bool RowMayGo(CSChildFrame& frame, int row)
{
    CSSplitterWnd& s = frame.GetSplitter();
    for (int c = 0; c < s.GetColumnCount(); ++c)
        if (!MayDelete(frame, s.GetPane(row, c)))
            return false;
    return true;
}

// The split of the state, as far as the panes that must stay allow.
void ApplySplit(CSChildFrame& frame, const FrameState& state)
{
    CSSplitterWnd& s = frame.GetSplitter();
    const int columns = int(state.columns.size()), rows = int(state.rows.size());
    while (s.GetColumnCount() > columns && ColumnMayGo(frame, s.GetColumnCount() - 1))
        s.DeleteColumn(s.GetColumnCount() - 1);
    while (s.GetRowCount() > rows && RowMayGo(frame, s.GetRowCount() - 1))
        s.DeleteRow(s.GetRowCount() - 1);
    if (s.GetColumnCount() < columns)
        s.SplitColumn(state.columns[0].first);
    if (s.GetRowCount() < rows)
        s.SplitRow(state.rows[0].first);
    for (int c = 0; c < std::min(columns, s.GetColumnCount()); ++c)
        s.SetColumnInfo(c, state.columns[size_t(c)].first, state.columns[size_t(c)].second);
    for (int r = 0; r < std::min(rows, s.GetRowCount()); ++r)
        s.SetRowInfo(r, state.rows[size_t(r)].first, state.rows[size_t(r)].second);
    s.RecalcLayout();
}

void ScrollTo(CSSpreadView& grid, POINT first)
{
    grid.SetFirstColumn(std::max<int>(0, first.x), 0);
    grid.SetFirstRow(std::max<int>(0, first.y), 0);
}

// The selection reaches the other panes through the grid's own broadcast.
void Select(CSSpreadView& grid, POINT active, const std::vector<RECT>& ranges)
{
    if (ranges.empty()) {
        grid.SetCurrentRange(RECT{active.x, active.y, active.x, active.y}, active);
        return;
    }
    grid.SetCurrentRange(ranges.front(), active);
    for (size_t i = 1; i < ranges.size(); ++i)
        grid.AddRange(ranges[i], active);
}

void RefreshFrameData(CSView* view)
{
    CSFrameData* data = view ? CSFrameData::FromWindow(view->m_hWnd) : nullptr;
    if (!data)
        return;
    if (data->GetActiveGrid())
        data->RefreshFormatControls();
    else
        data->ResetControlState();
}

} // namespace

void CSWorkbook::SaveFrameState(int n)
{
    CSDoc* sheet = n >= 0 && n < m_sheetCount ? m_sheets[size_t(n)].get() : nullptr;
    CSChildFrame* frame = ChildFrameOf(FirstSheetView(*this));
    if (!sheet || !frame || !frame->GetSplitter().m_hWnd)
        return;
    sheet->FrameState() = Store(Capture(*frame));
}

void CSWorkbook::RestoreFrameState(int n)
{
    CSDoc* sheet = n >= 0 && n < m_sheetCount ? m_sheets[size_t(n)].get() : nullptr;
    CSChildFrame* frame = ChildFrameOf(FirstSheetView(*this));
    if (!sheet || !frame || !frame->GetSplitter().m_hWnd)
        return;
    if (const std::optional<FrameState> state = Load(sheet->FrameState())) {
        ApplySplit(*frame, *state);
        CSSplitterWnd& s = frame->GetSplitter();
        const int columns = int(state->columns.size());
        for (int r = 0; r < s.GetRowCount() && r < int(state->rows.size()); ++r)
            for (int c = 0; c < s.GetColumnCount() && c < columns; ++c)
                if (CSSpreadView* grid = GridOf(s.GetPane(r, c)))
                    ScrollTo(*grid, state->firstCells[size_t(r * columns + c)]);
        CWnd* active = frame->GetActiveView();
        if (CSSpreadView* grid = GridOf(active ? active : CSChildFrame::GetFirstPaneView(frame)))
            Select(*grid, state->active, state->ranges);
    } else {
        // A sheet never shown in this window starts at its first cell, selected.
        CWnd* active = frame->GetActiveView();
        if (CSSpreadView* grid = GridOf(active ? active : CSChildFrame::GetFirstPaneView(frame))) {
            ScrollTo(*grid, POINT{0, 0});
            Select(*grid, POINT{0, 0}, {});
        }
    }
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CSWorkbook::SelectActiveTab()
{
    // A hidden sheet has no tab. Among selected tabs (a Shift-click, a group printing) the
    // others stay selected.
    if (const CSDoc* sheet = m_sheets[m_active].get(); !m_tabs || (sheet && !sheet->IsShown()))
        return;
    m_tabs->ActivateTabKeepingSelection(GetTabIndex(m_active));
}

void CSWorkbook::SetActiveSheet(int n)
{
    if (n == m_active || n < 0 || n >= m_sheetCount)
        return;
    CSView* view = FirstSheetView(*this);
    if (!view || !view->m_hWnd) {
        // Without a window (a workbook being read or printed headless) only the index moves.
        m_active = BYTE(n);
        GetSheet(n);
        SelectActiveTab();
        return;
    }
    ::SetFocus(view->m_hWnd);
    if (CSDoc* old = m_sheets[m_active].get())
        old->CloseInPlaceItem();
    SaveFrameState(m_active);
    m_active = BYTE(n);
    CSDoc* sheet = GetSheet(n);
    RestoreFrameState(n);
    view->SyncWithActiveSheet();
    SelectActiveTab();
    view->Invalidate(TRUE);
    RefreshFrameData(view);
    if (CWnd* top = view->GetTopLevelParent(); top && top->m_hWnd)
        top->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    if (sheet->IsPaginationNeeded())
        RepaginateActive();
}

void CSWorkbook::ActivateSheet(int n)
{
    if (n < 0 || n >= m_sheetCount)
        return;
    CSView* view = FirstSheetView(*this);
    if (CSChildFrame* frame = ChildFrameOf(view); frame && frame->GetSplitter().m_hWnd) {
        CSSplitterWnd& s = frame->GetSplitter();
        while (s.GetColumnCount() > 1 && ColumnMayGo(*frame, s.GetColumnCount() - 1))
            s.DeleteColumn(s.GetColumnCount() - 1);
        while (s.GetRowCount() > 1 && RowMayGo(*frame, s.GetRowCount() - 1))
            s.DeleteRow(s.GetRowCount() - 1);
    }
    m_active = BYTE(n);
    GetSheet(n);
    RestoreFrameState(n);
    if (m_tabs)
        m_tabs->ActivateTab(GetTabIndex(n));
    RefreshFrameData(view);
}

BOOL CSWorkbook::CanCloseFrame(CFrameWnd* pFrame)
{
    // Another window keeps the workbook open, but a chart shown only in this one goes with it.
    bool otherFrame = false;
    for (POSITION pos = GetFirstViewPosition(); pos && !otherFrame;) {
        CView* view = GetNextView(pos);
        CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
        otherFrame = frame && frame != pFrame && frame->m_nWindow > 0;
    }
    if (auto* child = dynamic_cast<CSChildFrame*>(pFrame); otherFrame && child && child->GetSplitter().m_hWnd) {
        CSSplitterWnd& s = child->GetSplitter();
        for (int r = 0; r < s.GetRowCount(); ++r)
            for (int c = 0; c < s.GetColumnCount(); ++c)
                if (s.IsChartPane(r, c))
                    return AfxMessageBox(CSMSG_CLOSE_CHART_FRAME, MB_ICONQUESTION | MB_YESNO) == IDYES;
    }
    return CQVDoc::CanCloseFrame(pFrame);
}
