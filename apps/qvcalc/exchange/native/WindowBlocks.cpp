/*
 * Turns the workbook's frame windows into a run of nested commands and rebuilds one of them from
 * such a run. WriteWindowBlocks walks the views, finds their frames and emits each frame as
 * window, placement, column splits, row splits, panes and window end, with WritePane filling in a
 * pane. On the way back Command takes the commands in stream order and only gathers their values
 * in State. No window is touched until the window end arrives, when Restore finds or makes a
 * frame, applies the split and then fills the panes, which exist only after the split.
 */
#include "apps/qvcalc/exchange/native/WindowBlocks.h"

#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/WindowLayout.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/GridView.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/mfc/DocTemplate.h"

#include <algorithm>
#include <set>

namespace {

// The numbers leave out 316 and 318, which the sheet stream uses for its print titles. Command
// returns false for these two, so they are not taken for window data.
enum : WORD {
    kWindow = 306,
    kPlacement = 307,
    kSplitColumn = 308,
    kSplitRow = 309,
    kWindowEnd = 310,
    kPane = 311,
    kPaneKind = 312,
    kControlItem = 313,
    kSelection = 314,
    kCurrentCell = 315,
    kVisibleColumns = 317,
    kVisibleRows = 319,
    kPaneEnd = 320,
};

void Put32(std::vector<BYTE>& b, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

std::vector<BYTE> Ints(std::initializer_list<LONG> values)
{
    std::vector<BYTE> b;
    for (LONG v : values)
        Put32(b, DWORD(v));
    return b;
}

// Reads what Put32 wrote, low byte first, without a length test: the caller must have checked that
// four bytes are there. Joining them as DWORD keeps a set top bit from overflowing a signed shift;
// four bytes of 255 give -1.
LONG Int(const BYTE* p, size_t at)
{
    return LONG(DWORD(p[at]) | DWORD(p[at + 1]) << 8 | DWORD(p[at + 2]) << 16 | DWORD(p[at + 3]) << 24);
}

CSGridView* GridOf(CView* pane)
{
    auto* view = dynamic_cast<CSView*>(pane);
    return view ? dynamic_cast<CSGridView*>(view->GetInnerView()) : nullptr;
}

void WritePane(CSView& view, bool active, int row, int col, const std::function<void(WORD, const std::vector<BYTE>&)>& put)
{
    put(kPane, Ints({active ? 1 : 0, row, col}));
    // A pane without an inner view, or with a kind below 1, is stored as 1, because 0 marks a pane
    // nobody described when the layout is rebuilt.
    const int kind = std::max(1, view.GetInnerView() ? view.GetInnerView()->GetViewKind() : 1);
    put(kPaneKind, {BYTE(kind)});
    if (CSGridView* grid = kind == 1 ? GridOf(&view) : nullptr) {
        for (const CSRangeNodeView& node : grid->GetRangeList())
            put(kSelection, Ints({node.range.left, node.range.top, node.range.right, node.range.bottom}));
        const POINT cell = grid->GetActiveCell();
        put(kCurrentCell, Ints({cell.x, cell.y}));
        put(kVisibleColumns, Ints({grid->ColumnMap().m_nFirst, grid->ColumnMap().m_nLast}));
        put(kVisibleRows, Ints({grid->RowMap().m_nFirst, grid->RowMap().m_nLast}));
    }
    put(kPaneEnd, {});
}

} // namespace

void WriteWindowBlocks(CSWorkbook& workbook, const std::function<void(WORD, const std::vector<BYTE>&)>& put)
{
    if (workbook.m_bEmbedded)
        return;
    // A split frame has several views and so turns up more than once in this walk; the set lets it
    // be written only once.
    std::set<CFrameWnd*> written;
    POSITION pos = workbook.GetFirstViewPosition();
    while (pos) {
        auto* view = dynamic_cast<CSView*>(workbook.GetNextView(pos));
        auto* frame = view ? dynamic_cast<CSChildFrame*>(view->GetParentFrame()) : nullptr;
        if (!frame || !written.insert(frame).second)
            continue;
        const CSWindowLayout layout = frame->CaptureLayout(true);
        put(kWindow, {});
        const WINDOWPLACEMENT& w = layout.placement;
        put(kPlacement, Ints({LONG(w.length), LONG(w.flags), LONG(w.showCmd), w.ptMinPosition.x, w.ptMinPosition.y,
                              w.ptMaxPosition.x, w.ptMaxPosition.y, w.rcNormalPosition.left, w.rcNormalPosition.top,
                              w.rcNormalPosition.right, w.rcNormalPosition.bottom}));
        for (const auto& [ideal, minimum] : layout.columns)
            put(kSplitColumn, Ints({ideal, minimum}));
        for (const auto& [ideal, minimum] : layout.rows)
            put(kSplitRow, Ints({ideal, minimum}));
        CSplitterWnd& splitter = frame->GetSplitter();
        CView* active = frame->GetActiveView();
        // Panes go out column by column, though GetPane takes the row first. A splitter without a
        // window gives no pane commands, only the split sizes.
        for (int c = 0; c < int(layout.columns.size()); ++c)
            for (int r = 0; r < int(layout.rows.size()); ++r)
                if (auto* pane = dynamic_cast<CSView*>(splitter.m_hWnd ? splitter.GetPane(r, c) : nullptr))
                    WritePane(*pane, pane == active, r, c, put);
        put(kWindowEnd, {});
    }
}

// What Command has gathered so far. The layout, the panes and the damaged mark belong to the
// current block and are reset by kWindow; restored lasts for the reader's whole life.
struct CSWindowBlockReader::State {
    struct Pane {
        int row = 0, col = 0;
        bool active = false;
        int kind = 1;
        std::vector<RECT> selection;
        bool hasCell = false;
        POINT cell{0, 0};
        int firstColumn = -1, firstRow = -1;
    };
    CSWorkbook* workbook = nullptr;
    bool inWindow = false, damaged = false, restored = false;
    CSWindowLayout layout;
    std::vector<Pane> panes;
    bool inPane = false;
    Pane pane;

    void Restore();
};

CSWindowBlockReader::CSWindowBlockReader(CSWorkbook* workbook) : m(std::make_unique<State>())
{
    m->workbook = workbook;
}

CSWindowBlockReader::~CSWindowBlockReader() = default;

bool CSWindowBlockReader::Command(WORD code, const BYTE* p, WORD length)
{
    State& s = *m;
    // One bad entry spoils the whole block instead of being skipped, since panes name their row
    // and column by position and a gap would shift the later ones.
    auto pair = [&](std::vector<std::pair<int, int>>& list) {
        if (length < 8 || list.size() >= size_t(CSWindowLayout::kMaxSplits)) {
            s.damaged = true;
            return;
        }
        const LONG ideal = Int(p, 0), minimum = Int(p, 4);
        if (ideal < 0 || minimum < 0 || ideal > CSWindowLayout::kMaxPaneSize || minimum > CSWindowLayout::kMaxPaneSize)
            s.damaged = true;
        else
            list.emplace_back(int(ideal), int(minimum));
    };
    switch (code) {
    case kWindow:
        // Only the first window block of a stream restores a window.
        s.inWindow = !s.restored;
        // Only Restore sets restored, so a damaged block does not use up the one chance and a
        // later block can still be applied.
        s.damaged = false;
        s.layout = CSWindowLayout();
        s.layout.hasPlacement = false;
        s.panes.clear();
        return true;
    // Recognised but not applied: hasPlacement stays false in the layout.
    case kPlacement:
        return true;
    case kSplitColumn:
        if (s.inWindow)
            pair(s.layout.columns);
        return true;
    case kSplitRow:
        if (s.inWindow)
            pair(s.layout.rows);
        return true;
    case kPane:
        // Without all three numbers the pane has no place in the split, so its commands are
        // ignored up to its end.
        s.inPane = length >= 12;
        s.pane = State::Pane();
        if (s.inPane) {
            s.pane.active = Int(p, 0) == 1;
            s.pane.row = int(Int(p, 4));
            s.pane.col = int(Int(p, 8));
        }
        return true;
    case kPaneKind:
        if (s.inPane && length >= 1 && (p[0] == 1 || p[0] == 2))
            s.pane.kind = p[0];
        return true;
    case kControlItem:
        return true;
    case kSelection:
        // At most one range for every 16 bytes a stream can hold; a grid keeps no more.
        if (s.inPane && length >= 16 && s.pane.selection.size() < 4096)
            s.pane.selection.push_back(RECT{Int(p, 0), Int(p, 4), Int(p, 8), Int(p, 12)});
        return true;
    case kCurrentCell:
        if (s.inPane && length >= 8) {
            s.pane.hasCell = true;
            s.pane.cell = POINT{Int(p, 0), Int(p, 4)};
        }
        return true;
    case kVisibleColumns:
        if (s.inPane && length >= 8)
            s.pane.firstColumn = int(Int(p, 0));
        return true;
    case kVisibleRows:
        if (s.inPane && length >= 8)
            s.pane.firstRow = int(Int(p, 0));
        return true;
    case kPaneEnd:
        // A pane counts only once its end has come; one still open at the window end is left out.
        if (s.inPane && s.inWindow)
            s.panes.push_back(s.pane);
        s.inPane = false;
        return true;
    case kWindowEnd:
        if (s.inWindow && !s.damaged)
            s.Restore();
        s.inWindow = false;
        return true;
    default:
        return false;
    }
}

void CSWindowBlockReader::State::Restore()
{
    restored = true;
    // At least one column and one row are needed, as the fallback below takes the first of each.
    if (!workbook || workbook->m_bEmbedded || layout.columns.empty() || layout.rows.empty())
        return;
    CSChildFrame* frame = nullptr;
    POSITION pos = workbook->GetFirstViewPosition();
    while (pos && !frame)
        if (auto* view = dynamic_cast<CSView*>(workbook->GetNextView(pos)))
            frame = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
    // A workbook opened without a window gets its window here, as the layout describes it.
    bool made = false;
    if (!frame) {
        CDocTemplate* docTemplate = workbook->GetDocTemplate();
        // A frame that fails during creation can take its document down with it when m_bAutoDelete
        // is set. Switching it off keeps the workbook alive while it is being loaded, and the old
        // setting is put back afterwards.
        const BOOL autoDelete = workbook->m_bAutoDelete;
        workbook->m_bAutoDelete = FALSE;
        frame = docTemplate ? dynamic_cast<CSChildFrame*>(docTemplate->CreateNewFrame(workbook, nullptr)) : nullptr;
        workbook->m_bAutoDelete = autoDelete;
        if (!frame)
            return;
        docTemplate->InitialUpdateFrame(frame, workbook, TRUE);
        made = true;
    }
    // The kinds lie column after column: with 3 rows, the pane at row 1, column 1 has index 1 * 3
    // + 1 = 4. Entries left at 0 are panes the stream did not describe.
    layout.paneKinds.assign(layout.columns.size() * layout.rows.size(), 0);
    for (const Pane& p : panes)
        if (p.row >= 0 && p.col >= 0 && size_t(p.row) < layout.rows.size() && size_t(p.col) < layout.columns.size())
            layout.paneKinds[size_t(p.col) * layout.rows.size() + size_t(p.row)] = p.kind;
    if (!frame->ApplyLayout(layout, made)) {
        // A split the window cannot take leaves it one pane.
        CSWindowLayout one;
        one.hasPlacement = false;
        one.columns = {layout.columns.front()};
        one.rows = {layout.rows.front()};
        one.paneKinds = {1};
        frame->ApplyLayout(one, false);
        return;
    }
    CSplitterWnd& splitter = frame->GetSplitter();
    for (const Pane& p : panes) {
        // Casting to size_t turns a negative row or column into a huge number, so the upper limit
        // rejects those too.
        if (layout.PaneKind(p.row, p.col) == 0 || size_t(p.row) >= layout.rows.size() || size_t(p.col) >= layout.columns.size())
            continue;
        CView* view = dynamic_cast<CView*>(splitter.GetPane(p.row, p.col));
        if (CSGridView* grid = p.kind == 1 ? GridOf(view) : nullptr) {
            auto inside = [](LONG col, LONG row) { return col >= 0 && col <= 255 && row >= 0 && row <= 65535; };
            bool first = true;
            for (const RECT& range : p.selection) {
                if (!inside(range.left, range.top) || !inside(range.right, range.bottom))
                    continue;
                const POINT corner{range.left, range.top};
                // This is the first usable range, not the first stored one: a range outside the
                // grid is skipped without using up the turn.
                if (first)
                    grid->SetCurrentRange(range, corner);
                else
                    grid->AddRange(range, corner);
                first = false;
            }
            if (p.hasCell && inside(p.cell.x, p.cell.y))
                grid->SetActiveCell(p.cell);
            if (p.firstColumn >= 0 && p.firstColumn <= 255)
                grid->SetFirstColumn(p.firstColumn, 0);
            if (p.firstRow >= 0 && p.firstRow <= 65535)
                grid->SetFirstRow(p.firstRow, 0);
        }
        // This stands outside the grid branch so that a pane of kind 2 can become the active one
        // too.
        if (p.active && view)
            splitter.SetActivePane(p.row, p.col);
    }
}
