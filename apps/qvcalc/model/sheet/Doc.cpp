/*
 * Ties one sheet's cell table to its workbook: changes made through the table base also set the
 * modified flag, send numbered hints to the views and keep the names in step. Methods look the
 * workbook up when they need it and do less without one. Page layout has two stores that are
 * invalidated together: the break bits for the screen, filled by ComputeBreaks, and the
 * repaginator, which PreparePagination matches to page size, manual breaks and scaling before
 * pages are laid out. Saving builds the sheet's command stream in memory first; loading tells that
 * stream from the archive form by its first bytes.
 */
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/drawing/SceneCache.h"
#include "apps/qvcalc/drawing/SheetUndo.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/StatusBar.h"
#include "apps/qvcalc/frame/SheetTabs.h"
#include "apps/qvcalc/formatdlg/SheetRefs.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/clipboard/OleDataSource.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/objects/SpecialOleClientItem.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "support/qvcells/Ref.h"
#include "apps/qvcalc/datadlg/DataFilter.h"
#include "apps/qvcalc/exchange/native/RWExchange.h"
#include "platform/mfc/MemFile.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/com/ReplacingDocfile.h"
#include "platform/win/File.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

CSDoc::CSDoc(CSWorkbook* workbook, std::u16string_view name) : CSTable(name, workbook)
{
    if (workbook)
        SetWorkbook(workbook);
    // The pointer is null until this line, which is why the layout notifications test it before
    // use. GetRepaginator does not test it and so needs a fully built sheet.
    m_repaginator = std::make_unique<CSRepaginator>(*this);
    m_repaginator->Invalidate();
}

CSDoc::~CSDoc()
{
    // Before the worksheet's own parts (its context) go: the clipboard's texts of its blocks.
    CSOleDataSource::ReleaseSheet(this);
}

CCWorkbook* CSDoc::GetWorkbook()
{
    return GetWorkbookDocument();
}

// The lookup goes by sheet name, not by object. A temporary copy built under this sheet's name and
// workbook, as WriteExchange does, therefore resolves to the index of the sheet it was copied
// from. Without a workbook the result is -1, and callers treat a negative index as a sheet outside
// the workbook.
int CSDoc::GetSheetIndex() const
{
    CSWorkbook* wb = GetWorkbookDocument();
    return wb ? wb->FindSheetByName(GetSheetName()) : -1;
}

// ---- shown flag and tab colour ----

void CSDoc::SetTabColor(COLORREF rgb)
{
    // Only the nearest palette index is kept, so GetTabColor can return a slightly different
    // colour from the one passed in, and a later palette change recolours the tab.
    m_tabColorIndex = NearestAppPaletteIndex(rgb);
    m_hasTabColor = true;
    if (CSWorkbook* wb = GetWorkbookDocument()) {
        const int n = GetSheetIndex();
        // A hidden sheet has no tab to paint, and tab positions differ from sheet indices, hence
        // m_shown and the GetTabIndex mapping. The colour is stored either way and the workbook
        // still counts as modified.
        if (CSSheetTabs* tabs = wb->GetTabs(); tabs && n >= 0 && m_shown)
            tabs->SetColor(wb->GetTabIndex(n), GetTabColor());
        wb->SetModifiedFlag();
    }
}

bool CSDoc::HasTabColor() const
{
    return m_hasTabColor;
}

COLORREF CSDoc::GetTabColor() const
{
    if (!HasTabColor())
        return CSAppSettings::Get().backgroundColor;
    return PaletteIndexToRGB(m_tabColorIndex);
}

// ---- document-level consequences ----

void CSDoc::SetDirty()
{
    if (CSWorkbook* wb = GetWorkbookDocument())
        wb->SetModifiedFlag();
}

// The top step belongs to one of three kinds, tried in order: drawing commands, object steps, then
// cell steps. The first two are replayed and popped here and leave the method early. A cell step
// is replayed by the table and needs the names moved as well, because the names belong to the
// workbook and not to the table.
void CSDoc::Undo()
{
    if (!CanUndo())
        return;
    if (calcdraw::UndoDrawingCommand(*this, UndoTop())) {
        PopUndo();
        CountDrawingUndone();
        return;
    }
    if (IsObjectStep(UndoTop())) {
        ReplayObjectStep(true);
        PopUndo();
        CountDrawingUndone();
        return;
    }
    // The table puts the cells back; the names follow the rows and columns back themselves.
    const int action = StepAction(UndoTop());
    // Copied by value, since the rectangle is still needed after the table has replayed the step,
    // when it is handed to the opposite step.
    const CSRange rect = UndoTop()->rect;
    // Undoing a deletion puts lines back, so the names move as for an insert, and the other way
    // round. The size of the code says what was done and its sign gives the direction: a positive
    // CSACT_DELETE calls AdjustNamesForInsert with true, a negative one with false.
    if (std::abs(action) == CSACT_DELETE)
        AdjustNamesForInsert(rect, action > 0);
    else if (std::abs(action) == CSACT_INSERT)
        AdjustNamesForDelete(rect, action > 0);
    CSTable::Undo();
    // RedoTop is read only after the table has played the step, so that it is the counterpart of
    // that step. The pop comes last, since the step being undone has to stay on the stack until
    // then.
    KeepStructuralRect(RedoTop(), action, rect);
    PopUndo();
    SetDirty();
}

void CSDoc::Redo()
{
    if (!CanRedo())
        return;
    if (calcdraw::RedoDrawingCommand(*this, RedoTop())) {
        PopRedo();
        return;
    }
    if (IsObjectStep(RedoTop())) {
        ReplayObjectStep(false);
        PopRedo();
        return;
    }
    const int action = StepAction(RedoTop());
    const CSRange rect = RedoTop()->rect;
    CSTable::Redo();
    // A redo repeats the original action, so here an insert moves the names as an insert and a
    // deletion as a deletion, the reverse of the pairing in Undo. The names move after the cells,
    // whereas Undo moves them before.
    if (std::abs(action) == CSACT_INSERT)
        AdjustNamesForInsert(rect, action > 0);
    else if (std::abs(action) == CSACT_DELETE)
        AdjustNamesForDelete(rect, action > 0);
    KeepStructuralRect(UndoTop(), action, rect);
    PopRedo();
    SetDirty();
}

// The first four bytes of the step's data hold the signed action code, lowest byte first.
// Assembling them by hand avoids any alignment need: FE FF FF FF gives -2. A missing step or one
// with fewer than four bytes gives 0.
int CSDoc::StepAction(const SSUndoRedoBuff* step)
{
    if (!step || step->data.size() < 4)
        return 0;
    const BYTE* d = step->data.data();
    return int(DWORD(d[0]) | DWORD(d[1]) << 8 | DWORD(d[2]) << 16 | DWORD(d[3]) << 24);
}

void CSDoc::KeepStructuralRect(SSUndoRedoBuff* opposite, int action, const CSRange& rect)
{
    // The opposite step restores the whole sheet; it keeps the inserted or deleted lines so that
    // playing it moves the names again.
    const int a = std::abs(action);
    // The comparison of the codes makes sure that the step really is the counterpart: both
    // directions carry the same signed action. A null step, or one left by some other action,
    // keeps its own rectangle.
    if (opposite && (a == CSACT_DELETE || a == CSACT_INSERT) && StepAction(opposite) == action)
        opposite->rect = rect;
}

void CSDoc::GetContentExtent(int& col, int& row)
{
    // The table's answer has to come first, because the later steps start from its col and row,
    // and the loop below can raise them but not lower them.
    CSTable::GetContentExtent(col, row);
    calcdraw::WidenByDrawings(*this, col, row);
    for (const CSRange& cells : EmbeddedObjectCells()) {
        col = std::max(col, cells.right);
        row = std::max(row, cells.bottom);
    }
}

// The workbook keeps the embedded objects of its sheets in one list, so it is walked whole and
// filtered by sheet index and m_onSheet. The result is built afresh on each call and is empty for
// a sheet outside the workbook.
std::vector<CSRange> CSDoc::EmbeddedObjectCells()
{
    std::vector<CSRange> out;
    CSWorkbook* book = GetWorkbookDocument();
    const int self = GetSheetIndex();
    if (!book || self < 0)
        return out;
    POSITION pos = book->GetStartPosition();
    while (pos)
        if (auto* rect = dynamic_cast<CQVOleRectItem*>(book->GetNextItem(pos)))
            if (auto* item = dynamic_cast<CSCntrItem*>(rect->GetOleItem());
                item && item->m_onSheet && item->m_sheetIndex == self) {
                // Stored corners may lie outside the sheet or in either order, so they are clamped
                // and then sorted. A start of column 5, row 9 and an end of column 2, row 3 become
                // left 2, top 3, right 5, bottom 9. The max with 0 keeps the clamp's upper limit
                // from going negative.
                const int last = std::max(GetLastColumn(), 0), lastRow = std::max(GetLastRow(), 0);
                auto clamp = [](int v, int high) { return std::min(std::max(v, 0), high); };
                const CSRange box{clamp(item->m_startCell.x, last), clamp(item->m_startCell.y, lastRow),
                                  clamp(item->m_endCell.x, last), clamp(item->m_endCell.y, lastRow)};
                out.push_back({std::min(box.left, box.right), std::min(box.top, box.bottom),
                               std::max(box.left, box.right), std::max(box.top, box.bottom)});
            }
    return out;
}

void CSDoc::Warn(UINT messageId)
{
    // A caller that turned the engine's notifications off works unattended.
    if (GetNotifyEnable())
        AfxMessageBox(messageId, MB_OK | MB_ICONWARNING);
}

// Returns 1 when the text was stored and 0 when the cell's validation refused it. A refused text
// leaves the workbook's modified flag alone. On a validated cell SetValidatedCellText takes the
// place of the table's own setter, so the text is not set twice.
int CSDoc::SetCellText(int col, int row, std::u16string_view text)
{
    if (HasValidationAt(col, row))
        return SetValidatedCellText(col, row, text) ? (SetDirty(), 1) : 0;
    CSTable::SetCellText(col, row, text);
    SetDirty();
    return 1;
}

BOOL CSDoc::Protect(LPCWSTR password)
{
    const BOOL ok = CSTable::Protect(password);
    SetDirty();
    return ok;
}

BOOL CSDoc::UnProtect(LPCWSTR password)
{
    const BOOL ok = CSTable::UnProtect(password);
    SetDirty();
    return ok;
}

void CSDoc::OnExtentChanged()
{
    InvalidateBreaks();
    if (m_repaginator)
        m_repaginator->Invalidate();
    // Hint 9: the views' scroll ranges follow the used cells.
    int col = 0, row = 0;
    GetLastCell(col, row);
    const POINT last{col, row};
    UpdateViews(nullptr, 9, &last);
    // More cells may make more pages.
    RecalcDocumentItem(10);
    RecalcDocumentItem(15);
}

// The hint number tells the receiver what the pointer is: a POINT for 9, a CSCellChangeRecord for
// 1, a RECT for 2, an int for 5, the sheet itself for 17. Apart from the sheet these are records
// on the caller's stack, so a view has to read them during the call, must not keep the pointer and
// must not treat it as a real CObject. Clearing m_viewUpdate silences the hints sent through here.
void CSDoc::UpdateViews(CView* sender, LPARAM hint, const void* object)
{
    CSWorkbook* book = GetWorkbookDocument();
    if (!m_viewUpdate || !book)
        return;
    // The hint's record travels as the framework's opaque hint object.
    book->UpdateAllViews(sender, hint, static_cast<CObject*>(const_cast<void*>(object)));
}

void CSDoc::NotifyCellChanged(const CSCell& cell, const CCCellValue& oldShown, const CSFormat& oldFormat,
                              const CCCellValue& newShown, const CSFormat& newFormat)
{
    CSTable::NotifyCellChanged(cell, oldShown, oldFormat, newShown, newFormat);
    const POINT at{cell.GetCol(), cell.GetRow()};
    // The record holds pointers to the caller's values, which live only as long as this call. The
    // watchers are told after the views have heard of the cell itself.
    const CSCellChangeRecord change{at, &oldShown, &oldFormat, &newShown, &newFormat};
    UpdateViews(nullptr, 1, &change);
    ShowWatchersOf(CSRange{at.x, at.y, at.x, at.y});
}

void CSDoc::OnCellsChanged(const CSRange& area)
{
    CSTable::OnCellsChanged(area);
    NotifyRegionChanged(area);
    ShowWatchersOf(area);
}

void CSDoc::ShowWatchersOf(const CSRange& changed)
{
    // Cells whose conditions name a changed one show again (those among the changed show
    // anyway); an owner that went or holds another format by now is passed over.
    if (m_watches.empty() || m_notifyingWatches)
        return;
    // The flag stops recursion: an update that changes cells would come back here through
    // NotifyCellChanged or OnCellsChanged, and two formats watching each other could go round
    // without end.
    m_notifyingWatches = true;
    // The loop runs over a copy because ListenToRegion erases from m_watches and appends to it;
    // such a change during an update would invalidate the iteration.
    const std::vector<FormatWatch> watches = m_watches;
    auto inside = [&](int col, int row) {
        return col >= changed.left && col <= changed.right && row >= changed.top && row <= changed.bottom;
    };
    for (const FormatWatch& w : watches) {
        // Both rectangles include their last line. A watch on columns 0 to 1, rows 0 to 2 meets a
        // change to columns 1 to 4, rows 2 to 4 at the single cell in column 1, row 2, so its
        // owner is shown again unless the owner itself lies in the changed block.
        if (changed.right < w.area.left || changed.left > w.area.right || changed.bottom < w.area.top ||
            changed.top > w.area.bottom || inside(w.col, w.row))
            continue;
        const CSCell* owner = FindCell(WORD(w.row), BYTE(w.col));
        // The stored format pointer is only compared here and not followed, so an entry whose
        // format has been replaced on the cell does no harm.
        if (owner && owner->GetConditionalFormat() == w.format) {
            // The record carries the position alone, without old or new values, because the cell's
            // content has not changed, only perhaps its look.
            const CSCellChangeRecord look{POINT{w.col, w.row}};
            UpdateViews(nullptr, 1, &look);
        }
    }
    m_notifyingWatches = false;
}

// Earlier watches of this format are erased first, whatever the value of on, so registering again
// after an edit replaces the old entries and does not double them. One watch is then added for
// each rectangle that the format's formulas refer to. A format without an owner cell ends up with
// none.
void CSDoc::ListenToRegion(bool on, CSConditionalFormat& format)
{
    std::erase_if(m_watches, [&](const FormatWatch& w) { return w.format == &format; });
    const CSCell* owner = format.GetOwnerCell();
    if (!on || !owner)
        return;
    std::vector<const CCFormula*> formulas;
    format.CollectFormulas(formulas);
    for (const CCFormula* f : formulas) {
        // The collected list belongs to this method and is freed after the loop. The corners are
        // copied in sorted order, since a reference may name its last cell first and
        // ShowWatchersOf relies on left not exceeding right.
        CCRefList* refs = CollectFormulaRefs(f, *ctx());
        for (const CCRefList* n = refs; n; n = n->next) {
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            if (n->ref && n->ref->GetRect(c1, r1, c2, r2))
                m_watches.push_back(FormatWatch{RECT{std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)},
                                                owner->GetCol(), owner->GetRow(), &format});
        }
        RefListFree(refs);
    }
}

void CSDoc::NotifyRegionChanged(const CSRange& range)
{
    // Unlike the usual Windows convention, right and bottom here are the last cells included, not
    // one past them.
    const RECT r{range.left, range.top, range.right, range.bottom};
    UpdateViews(nullptr, 2, &r);
}

void CSDoc::ApplyConditionalFormats(const CSRangeNode& list, const CSConditionalFormat* format)
{
    for (const CSRangeNode* n = &list; n; n = n->next.get())
        SetConditionalFormat(n->Range(), format);
    SetDirty();
}

const CSConditionalFormat* CSDoc::GetConditionalFormatAt(int col, int row) const
{
    // The bounds test has to come before the casts below, which would wrap: column 256 would
    // become 0 as a BYTE and find the wrong cell.
    if (!IsInBounds(col, row))
        return nullptr;
    if (const CSCell* cell = FindCell(WORD(row), BYTE(col)); cell && cell->GetConditionalFormat())
        return cell->GetConditionalFormat();
    return GetInheritedConditionalFormat(col, row);
}

void CSDoc::ApplyAppSettings()
{
    const CSAppSettings& s = CSAppSettings::Get();
    bool changed = false;
    // A value still equal to the previous default counts as untouched and takes the new one; a
    // differing value is the sheet's own and stays. With the default margin going from 96 to 72, a
    // sheet at 96 moves to 72 and a sheet at 48 keeps 48. A value set by hand to the old default
    // cannot be told apart and follows too.
    auto follow = [&changed](auto& value, const auto& previous, const auto& now) {
        if (value == previous && !(value == now)) {
            value = now;
            changed = true;
        }
    };
    for (size_t i = 0; i < m_margins.size(); ++i)
        follow(m_margins[i], s.previousPageMargins[i], s.pageMargins[i]);
    auto followPart = [&](CSHeaderFooterData& own, const CSHeaderFooterData& previous, const CSHeaderFooterData& now) {
        for (int part = 0; part < 3; ++part) {
            follow(own.text[part], previous.text[part], now.text[part]);
            // Fonts are compared byte for byte over the whole record.
            if (std::memcmp(&own.font[part], &previous.font[part], sizeof(LOGFONTW)) == 0 &&
                std::memcmp(&own.font[part], &now.font[part], sizeof(LOGFONTW)) != 0) {
                own.font[part] = now.font[part];
                changed = true;
            }
        }
        follow(own.offset, previous.offset, now.offset);
    };
    followPart(m_header, s.previousHeader, s.header);
    followPart(m_footer, s.previousFooter, s.footer);
    CSTable::ApplyAppSettings();
    // Only a sheet that took a new default has changed.
    if (changed)
        if (CSWorkbook* wb = GetWorkbookDocument())
            wb->SetModifiedFlag();
}

void CSDoc::RepaintAll()
{
    UpdateViews(nullptr, 3, nullptr);
}

void CSDoc::NotifyDefaultFormatChanged()
{
    UpdateViews(nullptr, 4, nullptr);
}

void CSDoc::OnZoomChanged(int zoom)
{
    UpdateViews(nullptr, 5, &zoom);
    ShowZoomInWindows(zoom);
}

void CSDoc::ShowZoomInWindows(int zoom)
{
    CSWorkbook* wb = GetWorkbookDocument();
    if (!wb)
        return;
    // Only the windows showing this sheet follow; the status bar only for the active one, so a
    // sheet in the background (the options reach every sheet) leaves it alone.
    for (POSITION pos = wb->GetFirstViewPosition(); pos;) {
        auto* view = dynamic_cast<CSView*>(wb->GetNextView(pos));
        CSSpreadView* grid = view ? view->GetSpreadView() : nullptr;
        if (!grid || grid->GetActiveSheet() != this)
            continue;
        if (auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame()))
            child->GetSplitter().SetZoom(zoom);
        auto* top = dynamic_cast<CFrameWnd*>(view->GetTopLevelParent());
        CFrameWnd* active = top ? top->GetActiveFrame() : nullptr;
        // The zoom in the status bar belongs to the view that has the focus within its top-level
        // window, so a second window on the same sheet gets the new zoom but does not write to the
        // bar.
        if (active && active->GetActiveView() == view)
            ShowZoomInStatusBar(top, zoom);
    }
}

void CSDoc::OnColumnWidthsChanged()
{
    UpdateViews(nullptr, 7, nullptr);
}

void CSDoc::OnRowHeightsChanged()
{
    UpdateViews(nullptr, 8, nullptr);
}

void CSDoc::SelectRangeInViews(const CSRange& range, int col, int row)
{
    CSSelectionRecord record;
    record.ranges.push_back(RECT{range.left, range.top, range.right, range.bottom});
    record.active = POINT{col, row};
    record.sheet = this;
    UpdateViews(nullptr, 6, &record);
}

void CSDoc::SelectCellInViews(int col, int row) { SelectRangeInViews(CSRange{col, row, col, row}, col, row); }

void CSDoc::OnColumnLayoutChanged()
{
    InvalidateBreaks();
    // The repaginator is told about the columns alone, so the row side is not invalidated by a
    // mere width change. OnRowLayoutChanged is its mirror for heights.
    if (m_repaginator)
        m_repaginator->InvalidateColumns();
    if (IsPaginationNeeded())
        EnsureColumnBreaks();
}

void CSDoc::OnRowLayoutChanged()
{
    InvalidateBreaks();
    if (m_repaginator)
        m_repaginator->InvalidateRows();
    if (IsPaginationNeeded())
        EnsureRowBreaks();
}

void CSDoc::RecomputeAllBreaks()
{
    InvalidateBreaks();
    if (m_repaginator)
        m_repaginator->Invalidate();
}

void CSDoc::OnServerClose(DWORD option)
{
    CSWorkbook* book = GetWorkbookDocument();
    const int self = GetSheetIndex();
    if (!book || self < 0)
        return;
    // Collected first: a closing object may change the document's list.
    std::vector<CQVOleRectItem*> active;
    POSITION pos = book->GetStartPosition();
    while (pos)
        if (auto* rect = dynamic_cast<CQVOleRectItem*>(book->GetNextItem(pos)))
            if (auto* item = dynamic_cast<CSCntrItem*>(rect->GetOleItem());
                item && item->m_sheetIndex == self && rect->IsInPlaceActive())
                active.push_back(rect);
    for (CQVOleRectItem* rect : active)
        rect->Close(OLECLOSE(option));
}

void CSDoc::PrepareForRemoval()
{
    ClearUndoAndRedo();
}

// ---- frozen panes ----

void CSDoc::SetFrozenPanes(int cols, int rows)
{
    m_frozenCols = cols > 0;
    m_frozenRows = rows > 0;
    m_frozenColFirst = 0;
    // The arguments are counts, the stored values are the last frozen indices. Three columns give
    // 0 to 2, and 300 are held to the sheet's 256 and give 255. A count of 0 also stores 0, so the
    // last index means something only together with m_frozenCols or m_frozenRows.
    m_frozenColLast = std::max(0, std::min(cols, 256) - 1);
    m_frozenRowFirst = 0;
    m_frozenRowLast = std::max(0, std::min(rows, 65536) - 1);
    // New panes take over as print titles, and titles set separately before are dropped, so that
    // the two cannot disagree.
    m_panesArePrintTitles = true;
    m_titleCols.reset();
    m_titleRows.reset();
    InvalidateBreaks();
    SetDirty();
    CSWorkbook* wb = GetWorkbookDocument();
    // The hint names the sheet: only its own windows take its panes.
    UpdateViews(nullptr, 17, this);
    // The frozen lines repeat on every page: the pages are laid out again where they show.
    if (m_repaginator)
        m_repaginator->Invalidate();
    // During loading the break computation is put off, because the sizes and cells it would
    // measure are still arriving. The breaks stay invalid until something asks for them.
    if (IsPaginationNeeded() && !(wb && wb->IsLoading())) {
        EnsureColumnBreaks();
        EnsureRowBreaks();
    }
}

void CSDoc::SetPanesArePrintTitles(bool on)
{
    if (on == m_panesArePrintTitles)
        return;
    m_panesArePrintTitles = on;
    InvalidateBreaks();
    if (m_repaginator)
        m_repaginator->Invalidate();
}

// These are the title columns, the second getter gives the title rows, both as inclusive
// zero-based pairs. While m_panesArePrintTitles holds, the frozen panes answer and the separately
// stored pair is not looked at. An empty result means that nothing repeats.
std::optional<std::pair<int, int>> CSDoc::GetPrintTitlesFirst() const
{
    if (!m_panesArePrintTitles)
        return m_titleCols;
    if (!m_frozenCols)
        return std::nullopt;
    return std::make_pair(0, m_frozenColLast);
}

std::optional<std::pair<int, int>> CSDoc::GetPrintTitlesSecond() const
{
    if (!m_panesArePrintTitles)
        return m_titleRows;
    if (!m_frozenRows)
        return std::nullopt;
    return std::make_pair(0, m_frozenRowLast);
}

void CSDoc::SetPrintTitles(std::optional<std::pair<int, int>> columns, std::optional<std::pair<int, int>> rows)
{
    // Puts the ends in order and holds them to the sheet, so columns 4 to 2 become 2 to 4. An
    // absent pair stays absent.
    auto ordered = [](std::optional<std::pair<int, int>>& t, int limit) {
        if (t)
            t = std::make_pair(std::clamp(std::min(t->first, t->second), 0, limit),
                               std::clamp(std::max(t->first, t->second), 0, limit));
    };
    ordered(columns, 255);
    ordered(rows, 65535);
    const bool fromFirst = (!columns || columns->first == 0) && (!rows || rows->first == 0);
    // Frozen panes always start at the first line.
    if (m_panesArePrintTitles && fromFirst) {
        // SetFrozenPanes takes counts, hence the added one: rows 0 to 1 freeze 2 rows. In this
        // case new titles also change the panes seen on screen, since both are one setting as long
        // as the panes serve as titles.
        SetFrozenPanes(columns ? columns->second + 1 : 0, rows ? rows->second + 1 : 0);
        return;
    }
    // Reached when the titles have been separate from the panes or do not begin at the first line.
    // If they match the present panes exactly, no copy is stored and the panes serve again, so
    // later changes to the panes are followed.
    const bool panes = fromFirst && columns.has_value() == m_frozenCols && rows.has_value() == m_frozenRows &&
                       (!columns || columns->second == m_frozenColLast) && (!rows || rows->second == m_frozenRowLast);
    m_titleCols = panes ? std::nullopt : columns;
    m_titleRows = panes ? std::nullopt : rows;
    m_panesArePrintTitles = panes;
    InvalidateBreaks();
    SetDirty();
    if (m_repaginator)
        m_repaginator->Invalidate();
}

int CSDoc::GetPrintTitleExtent(bool rows) const
{
    const auto titles = rows ? GetPrintTitlesSecond() : GetPrintTitlesFirst();
    if (!titles)
        return 0;
    // The room is taken from the printable rectangle and not from GetPrintableWidth or
    // GetPrintableHeight, because those subtract this very extent and would call back here.
    CSPageRect page;
    GetPrintableRect(page);
    const int room = rows ? page.bottom - page.top : page.right - page.left;
    const int extent = rows ? int(RowSpanHeight(titles->second, titles->first, true))
                            : int(ColumnSpanWidth(titles->second, titles->first, true));
    // Titles that would fill the whole page are given no room at all. Otherwise the space left for
    // cells would be zero or negative.
    return extent < room ? extent : 0;
}

// ---- page settings ----

void CSDoc::WriteScalingRecord(CArchive& ar) const
{
    // Five integers in fixed order. Slot 1 is the mode: 1 uses the percentage in slot 2, while 2
    // fits the sheet to the pages across in slot 3 and the pages down in slot 4. ReadScalingRecord
    // and PreparePagination rely on this order.
    for (int v : m_scaling)
        ar << v;
}

void CSDoc::ReadScalingRecord(CArchive& ar)
{
    // Read into a local first: if the archive ends early, the exception leaves the sheet's scaling
    // as it was and not half replaced.
    std::array<int, 5> v{};
    for (int& x : v)
        ar >> x;
    m_scaling = v;
}

void CSDoc::GetPaperPixels(int paper, int& width, int& height)
{
    // The application's paper table; a code it gives no size (none, or a zero one) is A4.
    width = 0, height = 0;
    CSAppSettings::GetPaperSizeInPixels(paper, width, height);
    if (width <= 0 || height <= 0)
        width = 794, height = 1123;
}

void CSDoc::GetPrintableRect(CSPageRect& rect) const
{
    GetPrintableRect(rect, GetPrintOptions().values);
}

SSPrintViewOptions CSDoc::PrintOptionsOver(const SSPrintViewOptions& printer) const
{
    SSPrintViewOptions out = printer;
    out.Merge(m_printOptions);
    return out;
}

SSPrintViewOptions CSDoc::GetPrintOptions() const
{
    return PrintOptionsOver(CSPrinterOptions::Get().Current());
}

SSPrintViewOptions CSDoc::GetEffectiveOptions(bool withWorkbook) const
{
    const CSWorkbook* book = withWorkbook ? GetWorkbookDocument() : nullptr;
    SSPrintViewOptions out = book ? book->GetViewOptions() : SSPrintViewOptions();
    out.Merge(m_viewOptions);
    return out;
}

bool CSDoc::GridlinesShownForExport() const
{
    const DWORD grid = DWORD(1) << SSOPT_GRID;
    const SSPrintViewOptions view = GetEffectiveOptions(true);
    // The mask says whether the option was set, the value says how, so a set mask with value 0 is
    // an explicit off and wins. Past this test a grid option carried by the sheet itself counts as
    // shown, and only without one does the sheet's plain grid setting decide.
    if ((view.mask & grid) && view.Get(SSOPT_GRID) == 0)
        return false;
    return (m_viewOptions.mask & grid) || GetShowGrid();
}

void CSDoc::SetFileMarginInches(int slot, double inches)
{
    if (slot < 0 || slot > 3)
        return;
    // Zero stands for no margin from the file. The isfinite test belongs here because infinities
    // and NaN can come out of a damaged number.
    m_fileMargins[size_t(slot)] = std::isfinite(inches) && inches > 0 && inches <= 100 ? inches : 0;
}

double CSDoc::GetMarginInches(int slot) const
{
    if (slot < 0 || slot > 3)
        return 0;
    const double file = m_fileMargins[size_t(slot)];
    const int px = m_margins[size_t(slot)];
    // The exact value from the file is used only while it still rounds to the pixel margin. For
    // 0.7 inch, 0.7 * 96 is 67.2, so with 67 pixels stored the answer is 0.7 and not 0.698. Once
    // the margin is set to 72 pixels the file value no longer matches and 72 / 96 gives 0.75.
    return file > 0 && std::lround(file * 96) == px ? file : px / 96.0;
}

void CSDoc::GetPrintableRect(CSPageRect& rect, DWORD printOptions) const
{
    int w = 0, h = 0;
    GetPaperPixels(m_paper, w, h);
    int left = m_margins[0], top = m_margins[1], right = m_margins[2], bottom = m_margins[3];
    // With paper of 794 by 1123 and margins 50, 100, 50, 100, portrait gives 50, 100, 744, 1023.
    // Landscape swaps the sides and the margins together and gives 100, 50, 1023, 744. Swapping
    // only the paper would leave the margins on the wrong edges.
    if (m_orientation == 2) {
        std::swap(w, h);
        // The stored margins turn with the page.
        left = m_margins[1], top = m_margins[0], right = m_margins[3], bottom = m_margins[2];
    }
    rect = {std::max(left, 0), std::max(top, 0), w - std::max(right, 0), h - std::max(bottom, 0)};
    // Printed column headings form a strip across the page and cost height, while row headings
    // stand beside the cells and cost width.
    if (printOptions & CSPRINT_COLUMN_HEADINGS)
        rect.bottom -= 16;
    if (printOptions & CSPRINT_ROW_HEADINGS)
        rect.right -= 48;
}

namespace {

// a * b / c rounded half away from zero, as the system's MulDiv.
int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = (long long)a * b;
    // The sign is taken off before rounding, so that halves go away from zero on both sides: 5 * 1
    // / 2 gives 3 and -5 * 1 / 2 gives -3. The product is formed in 64 bits, where two ints cannot
    // overflow.
    const long long q = (p >= 0) == (c > 0) ? (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c)
                                             : -((std::llabs(p) + std::llabs(c) / 2) / std::llabs(c));
    return int(q);
}

// To the nearest ten: a remainder of 5 or more (-5 or less) rounds away from zero.
int RoundTen(int v)
{
    const int q = v / 10, r = v % 10;
    return r >= 5 ? q + 1 : (r <= -5 ? q - 1 : q);
}

} // namespace

// For 96 pixels the metric path gives 254, then 25, then 2500 hundredths of a millimetre; the inch
// path gives 100, then 10, then 1000 thousandths. The dialog thus shows whole millimetres or
// tenths of an inch.
int CSDoc::MarginToDialog(int px, bool metric)
{
    const int unit = metric ? 254 : 100;
    // The conversion gives tenths of the unit; the dialog shows hundredths (thousandths).
    return RoundTen(MulDivRound(px, unit, 96)) * 100;
}

int CSDoc::MarginFromDialog(int value, bool metric)
{
    const int unit = metric ? 254 : 100;
    // The value is brought to the same coarse step as in MarginToDialog before it is converted. In
    // inches 700 becomes 70, and 70 * 96 / 100 rounds to 67 pixels; in metric 2500 becomes 250 and
    // gives 94 pixels.
    return MulDivRound(RoundTen(value / 10) * 10, 96, unit);
}

// ---- page breaks ----

WORD CSDoc::LineSize(bool rows, int index) const
{
    return rows ? GetRowHeight(index) : GetColumnWidth(index);
}

// Marks the last line of each page, for rows or columns. H is the page's size in pixels and end
// bounds the lines laid out. Lines up to L are added up by their real sizes; beyond them a fixed
// number of default-size lines per page is assumed, which saves measuring the rest of the sheet.
// The old marks of the chosen direction are cleared first.
void CSDoc::ComputeBreaks(bool rows, int start, int H, int end)
{
    auto set = [&](int i) {
        if (rows && i >= 0 && i < 65536)
            m_rowBreaks.set(size_t(i));
        else if (!rows && i >= 0 && i < 256)
            m_colBreaks.set(size_t(i));
    };
    if (rows)
        m_rowBreaks.reset();
    else
        m_colBreaks.reset();
    int usedCol = 0, usedRow = 0;
    GetLastCell(usedCol, usedRow);
    int L = rows ? usedRow : usedCol;
    // Frozen lines past the used cells are still laid out by their real sizes, because they appear
    // as titles.
    if (rows && m_frozenRows)
        L = std::max(L, m_frozenRowLast);
    if (!rows && m_frozenCols)
        L = std::max(L, m_frozenColLast);
    const long long D = rows ? GetDefaultRowHeight() : GetDefaultColumnWidth();
    const bool fit = m_scaling[1] == 2;
    // Fit-to-pages lays out by size alone: manual breaks do not count.
    auto manual = [&](int i) { return !fit && (rows ? GetRowPageBreak(i) : GetColumnPageBreak(i)) != 0; };
    const int limit = rows ? GetLastRow() : GetLastColumn();
    SetProgressRange(start, rows ? end : L);
    int r = start;
    long long a = 0;
    while (r <= L && r < end) {
        const int P = r;
        a = LineSize(rows, r);
        while (a < H && r <= L && r < end && !manual(r)) {
            ++r;
            a += LineSize(rows, r);
        }
        StepProgress(r);
        if (a < H) {
            // A manual break on line r ends the page with that line, even though the page has room
            // left. When the inner loop stopped because the used lines ran out, nothing is marked,
            // and the open page goes on to the filling below.
            if (r <= L && r < end && manual(r)) {
                set(r);
                ++r;
                a = LineSize(rows, r);
            }
            continue;
        }
        // At an exact fit, line r is the last on its page. When r is still P, a single line is as
        // tall as the page or taller and gets a page to itself; without this case r would not move
        // on and the loop would not end. Otherwise line r overflowed, so the page ends at r - 1
        // and r opens the next one.
        if (r == P || a == H) {
            set(r);
            ++r;
        } else {
            set(r - 1);
        }
        // The outer loop sets this again if it goes on. It matters when the used lines have just
        // ended: the filling below then starts from a page that already holds line r.
        a = LineSize(rows, r);
    }
    if (D <= 0)
        return;
    // Past the laid-out lines: the open page is filled with default lines, then every page
    // holds k of them.
    if (a < H) {
        while (a < H && r < end)
            a += D, ++r;
        if (a > H)
            --r;
    }
    // Counts the default lines that fit on a page. With H 90 and D 20 the sum reaches 100 at k 5,
    // which is one too many, so k is 4 and the breaks fall at 3, 7, 11 and so on. A default line
    // at least as tall as the page leaves k at 1, so the last loop still advances.
    int k = 1;
    long long g = D;
    while (H > D && r + k < limit && g < H)
        g += D, ++k;
    if (g > H && k > 1)
        --k;
    for (; r < end; r += k)
        set(r);
}

void CSDoc::ComputeRowBreaks(int start, int pageHeight, int end)
{
    ComputeBreaks(true, start, pageHeight, end);
}

void CSDoc::ComputeColumnBreaks(int start, int pageWidth, int end)
{
    ComputeBreaks(false, start, pageWidth, end);
}

bool CSDoc::IsWorkbookPaginatingAll() const
{
    const CSWorkbook* book = GetWorkbookDocument();
    return book && book->IsPaginatingAllSheets();
}

// While the workbook lays out every sheet for print, nobody looks at the screen's break lines:
// each sheet would walk all its rows for nothing.
void CSDoc::EnsureRowBreaks()
{
    if (IsWorkbookPaginatingAll())
        return;
    CSPageRect page;
    GetPrintableRect(page);
    ComputeRowBreaks(0, page.bottom - page.top, GetLastRow());
    m_breaksValid = TRUE;
}

void CSDoc::EnsureColumnBreaks()
{
    if (IsWorkbookPaginatingAll())
        return;
    CSPageRect page;
    GetPrintableRect(page);
    ComputeColumnBreaks(0, page.right - page.left, GetLastColumn());
    m_breaksValid = TRUE;
}

// ---- merged regions and the current region ----

void CSDoc::ExpandToMergedRegions(CSRange& rect) const
{
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
    // A region taken in may reach another one: go round until nothing grows.
    std::vector<CSRange> meeting;
    for (bool grew = true; grew;) {
        grew = false;
        meeting.clear();
        // The regions are gathered for the rectangle as it stood at the start of the round.
        // Columns 1 to 1, rows 0 to 1 take in a region over columns 1 to 3, row 1; the wider
        // rectangle then meets another over columns 3 to 4, row 0, and the second round ends with
        // columns 1 to 4, rows 0 to 1.
        AppendMergedRegionsMeeting(rect, meeting);
        for (const CSRange& r : meeting) {
            if (r.left >= rect.left && r.right <= rect.right && r.top >= rect.top && r.bottom <= rect.bottom)
                continue;
            rect.left = std::min(rect.left, r.left), rect.top = std::min(rect.top, r.top);
            rect.right = std::max(rect.right, r.right), rect.bottom = std::max(rect.bottom, r.bottom);
            grew = true;
        }
    }
}

bool CSDoc::GetMergeAnchor(POINT& pos) const
{
    const CSRange* r = FindMergedRegionAt(int(pos.x), int(pos.y));
    if (!r)
        return false;
    pos.x = r->left;
    pos.y = r->top;
    return true;
}

// The region is sought from the rectangle's top left cell alone, so it may leave out part of the
// selection. Then the answer is false and rect stays as it was, though hasHeader may already have
// been written.
bool CSDoc::GrowToCurrentRegion(CSRange& rect, bool& hasHeader) const
{
    const CSRange region = GetCurrentRegion(rect.left, rect.top, hasHeader);
    if (region.left > rect.left || region.right < rect.right || region.top > rect.top || region.bottom < rect.bottom)
        return false;
    rect = region;
    return true;
}

// ---- range data ----

void CSDoc::WriteRangeNative(CArchive& ar, const CSCellTransfer& transfer)
{
    CSTable::WriteRangeNative(ar, transfer);
    // An empty object list: this zero is the end mark that SkipEmbeddedObjectList looks for.
    // Without it the reader would take whatever follows the block for object entries.
    ar << BYTE(0);
}

namespace {

// The objects one list stored, deleted once each when the list is done: an item's companion
// may be a reference to an object an earlier entry stored.
class ListedObjects {
public:
    ListedObjects() = default;
    ListedObjects(const ListedObjects&) = delete;
    ListedObjects& operator=(const ListedObjects&) = delete;
    ~ListedObjects()
    {
        std::vector<CObject*> owned;
        // The same pointer can be entered more than once, so the objects are gathered without
        // repeats before the first delete. A rectangle's item is collected too and then detached,
        // so that the rectangle's destructor finds no pointer to an object deleted separately.
        auto own = [&](CObject* o) {
            if (o && std::find(owned.begin(), owned.end(), o) == owned.end())
                owned.push_back(o);
        };
        for (CObject* o : m_objects) {
            own(o);
            if (auto* rect = dynamic_cast<CQVOleRectItem*>(o)) {
                own(rect->m_pOleItem);
                rect->m_pOleItem = nullptr;
            }
        }
        for (CObject* o : owned)
            delete o;
    }
    void Add(CObject* o) { m_objects.push_back(o); }

private:
    std::vector<CObject*> m_objects;
};

CObject* ReadListedObject(CArchive& ar)
{
    UINT schema = 0;
    DWORD reference = 0;
    CRuntimeClass* cls = ar.ReadClass(nullptr, &schema, &reference);
    if (!cls) {
        // The null object stands for an entry without one; anything read before belongs to
        // its own entry.
        if (reference != 0)
            AfxThrowArchiveException(CArchiveException::badIndex);
        return nullptr;
    }
    // Creation is limited to the two item classes such a list can hold, so a class name in the
    // data cannot bring some other object to life.
    if (cls != RUNTIME_CLASS(CSCntrItem) && cls != RUNTIME_CLASS(CSSpecialOleClientItem))
        AfxThrowArchiveException(CArchiveException::badClass);
    CObject* o = cls->CreateObject();
    if (!o)
        AfxThrowArchiveException(CArchiveException::badClass);
    try {
        // The object has to enter the archive's map before it reads itself, as in the framework's
        // own object reading. Later back references count objects in that order, and the object's
        // own data may already refer to it.
        ar.MapObject(o);
        ar.SetObjectSchema(schema);
        o->Serialize(ar);
    } catch (...) {
        delete o;
        throw;
    }
    return o;
}

} // namespace

void CSDoc::SkipEmbeddedObjectList(CArchive& ar)
{
    // The items read their records through the workbook; a block read outside one has no
    // archive document.
    CDocument* const document = ar.m_pDocument;
    if (!document)
        ar.m_pDocument = GetWorkbookDocument();
    const bool canRead = dynamic_cast<CQVDoc*>(ar.m_pDocument) != nullptr;
    ListedObjects objects;
    try {
        for (;;) {
            BYTE flags = 0;
            ar >> flags;
            if (flags == 0)
                break;
            // Bits other than the two known ones mean that the archive does not stand at a list
            // entry. Going on would misread everything after it.
            if (flags & ~BYTE(3))
                AfxThrowArchiveException(CArchiveException::badIndex);
            if (flags & 1) {
                // Without the workbook an item would read none of its bytes.
                if (!canRead)
                    AfxThrowArchiveException(CArchiveException::badClass);
                objects.Add(ReadListedObject(ar));
            }
            // Each set flag bit brings one rectangle of four integers, and bit 0 also the object
            // read above. Flags 3 therefore mean an object and two rectangles, flags 2 a rectangle
            // alone. The numbers are dropped; they are read only to leave the archive right behind
            // the list.
            for (int rectangle = 0; rectangle < ((flags & 1) != 0) + ((flags & 2) != 0); ++rectangle) {
                int rect[4];
                for (int& v : rect)
                    ar >> v;
            }
        }
    } catch (...) {
        ar.m_pDocument = document;
        throw;
    }
    ar.m_pDocument = document;
}

BOOL CSDoc::ReadRangeNative(CArchive& ar, CSCellTransfer& transfer)
{
    const BOOL placed = CSTable::ReadRangeNative(ar, transfer);
    if (!placed)
        return FALSE;
    // The object list follows the cells in the block, so it is read after them. When the table
    // places nothing, the method has already returned and the list is still unread in the archive.
    SkipEmbeddedObjectList(ar);
    // The views repaint what the block covers: the target, at least the block's own size.
    const CSRange& s = transfer.source;
    const CSRange& d = transfer.target;
    // A block of 3 columns by 2 rows pasted onto the single cell at column 5, row 5 repaints
    // columns 5 to 7, rows 5 to 6. A target larger than the block is repainted whole.
    const RECT pasted{d.left, d.top, std::max(d.right, d.left + (s.right - s.left)), std::max(d.bottom, d.top + (s.bottom - s.top))};
    UpdateViews(nullptr, 21, &pasted);
    return TRUE;
}

void CSDoc::ExportRangeAsText(CArchive& source, CArchive& target, CSCellTransfer& transfer, int kind)
{
    CSTable::ExportRangeAsText(source, target, transfer, kind);
    // The objects have no place in the text, but their entries still have to be read past so that
    // the source archive ends behind the block.
    SkipEmbeddedObjectList(source);
}

// ---- printed pages ----

CSRepaginator& CSDoc::GetRepaginator()
{
    // The range follows the size of the sheet, and a changed size throws the old layout away. The
    // returned pagination may be out of date; GetCurrentPagination brings it up to date first.
    const CSPrintRect whole{0, 0, GetLastColumn(), GetLastRow()};
    if (!(m_repaginator->GetRange() == whole)) {
        m_repaginator->SetRange(whole);
        m_repaginator->Invalidate();
    }
    return *m_repaginator;
}

CSRepaginator& CSDoc::GetCurrentPagination()
{
    PreparePagination();
    return *m_repaginator;
}

void CSDoc::RemovePageBreaksAt(int col, int row, bool rows, bool columns)
{
    CSRepaginator& pages = GetRepaginator();
    if (columns) {
        // Manual breaks live in two places: the row and column records, and the repaginator while
        // print areas are in force, so both are cleared. The qualified calls are not virtual; the
        // modified flag, the invalidation and the repaint follow once at the end.
        CSViewTable::SetColumnPageBreak(col, false);
        if (pages.AreAreasInForce())
            pages.RemoveManualColumnBreakAt(col, row);
    }
    if (rows) {
        CSViewTable::SetRowPageBreak(row, false);
        if (pages.AreAreasInForce())
            pages.RemoveManualRowBreakAt(col, row);
    }
    SetDirty();
    RecomputeAllBreaks();
    RepaintAll();
}

void CSDoc::MovePageBreaks(POINT from, POINT to, bool rows, bool columns)
{
    // Both ends are checked before the old break is removed. With a target outside the sheet
    // nothing happens, and the break stays where it was.
    if (!IsInBounds(int(from.x), int(from.y)) || !IsInBounds(int(to.x), int(to.y)))
        return;
    RemovePageBreaksAt(int(from.x), int(from.y), rows, columns);
    CSRepaginator& pages = GetRepaginator();
    if (columns) {
        CSViewTable::SetColumnPageBreak(int(to.x), true);
        if (pages.AreAreasInForce())
            pages.AddManualColumnBreakAt(int(to.x), int(to.y));
    }
    if (rows) {
        CSViewTable::SetRowPageBreak(int(to.y), true);
        if (pages.AreAreasInForce())
            pages.AddManualRowBreakAt(int(to.x), int(to.y));
    }
    // A break past the used cells must still be paginated.
    pages.Invalidate();
    OnExtentChanged();
    RecomputeAllBreaks();
    RepaintAll();
}

// Pages keep room for the titles they repeat, so that no line is cut off below them.
int CSDoc::GetPrintableWidth() const
{
    CSPageRect r;
    GetPrintableRect(r);
    return r.right - r.left - GetPrintTitleExtent(false);
}

int CSDoc::GetPrintableHeight() const
{
    CSPageRect r;
    GetPrintableRect(r);
    return r.bottom - r.top - GetPrintTitleExtent(true);
}

// Compares each setting with what the repaginator holds and invalidates only on a difference, so
// repeated calls without a change keep the layout. Repaginate comes last, when page size, manual
// breaks and scaling are all in place; the page getters below call this before they read pages.
void CSDoc::PreparePagination()
{
    // The page-break lines of the screen follow the pagination for print (once per change).
    if (!AreBreaksValid()) {
        EnsureColumnBreaks();
        EnsureRowBreaks();
    }
    CSRepaginator& p = GetRepaginator();
    // Page settings are plain fields: a changed page size shows here.
    const std::pair<int, int> page{GetPrintableWidth(), GetPrintableHeight()};
    if (page != m_paginatedPage) {
        m_paginatedPage = page;
        p.Invalidate();
    }
    // The row and column records hold the manual breaks that files and commands set.
    std::vector<int> rows, cols;
    // The records are walked to their own end, not to the last used cell, so that a manual break
    // below the data is found too.
    for (int r = 0; r <= GetLastRowRecord(); ++r)
        if (GetRowPageBreak(r))
            rows.push_back(r);
    for (int c = 0; c <= GetLastColumnRecord(); ++c)
        if (GetColumnPageBreak(c))
            cols.push_back(c);
    // The list is replaced as a whole, so breaks removed from the records vanish here as well. The
    // collected indices ascend, and the comparison depends on their order.
    if (rows != p.GetManualRowBreaks()) {
        p.ClearManualRowBreaks();
        for (int r : rows)
            p.CSPrintFragment::AddManualRowBreak(r);
        p.Invalidate();
    }
    if (cols != p.GetManualColumnBreaks()) {
        p.ClearManualColumnBreaks();
        for (int c : cols)
            p.CSPrintFragment::AddManualColumnBreak(c);
        p.Invalidate();
    }
    const std::array<int, 5> s = m_scaling;
    if (s[1] == 2) {
        if (!p.IsFitToPages() || p.GetFitPagesWide() != s[3] || p.GetFitPagesTall() != s[4])
            p.SetFitToPages(s[3], s[4]);
    } else if (s[1] == 1) {
        // A percentage of zero or less, as in an unset record, means full size. The setter is
        // called only when something differs.
        const int percent = s[2] > 0 ? s[2] : 100;
        if (!p.IsScaled() || p.GetScale() != percent)
            p.SetScale(percent);
    } else if (p.IsScaled() || p.IsFitToPages()) {
        p.ResetScaling();
    }
    p.Repaginate();
}

int CSDoc::GetPrintedScale()
{
    if (m_scaling[1] != 1 && m_scaling[1] != 2)
        return 100;
    // In fit mode the scale is a result of the layout, not a setting, so the pages have to be laid
    // out before it can be read.
    PreparePagination();
    return m_repaginator->GetScale();
}

namespace {

CSPrintRect PrintedRange(CSDoc& sheet)
{
    CSRepaginator& pages = sheet.GetRepaginator();
    if (pages.AreAreasInForce())
        return {0, 0, sheet.GetLastColumn(), sheet.GetLastRow()};
    // The pagination's cached used extent: scanning the cells for every page would make a long
    // print quadratic.
    return {0, 0, pages.LastColumn(), pages.LastRow()};
}

} // namespace

void CSDoc::GetPageGrid(int& across, int& down)
{
    PreparePagination();
    const CSPrintRect range = PrintedRange(*this);
    across = m_repaginator->CountPagesAcross(range.left, range.right);
    down = m_repaginator->CountPagesDown(range.top, range.bottom);
}

int CSDoc::GetAreaPageCount()
{
    PreparePagination();
    return m_repaginator->CountPages(PrintedRange(*this));
}

// Leaves out PreparePagination, so changed margins, scaling or manual breaks are not taken up
// here. GetAreaPageCount is the one to use when they must count.
int CSDoc::CountPaginatedPages()
{
    return GetRepaginator().CountPages(PrintedRange(*this));
}

CSRange CSDoc::GetPrintPageRange(int page)
{
    PreparePagination();
    CSPrintRect out;
    // Pages count from 1 here and from 0 in the repaginator; 0 and negative numbers are taken as
    // page 1. A page that does not exist gives 0, 0, 0, 0, which looks the same as a page holding
    // just the first cell.
    if (!m_repaginator->GetPageCells(std::max(page, 1) - 1, PrintedRange(*this), out))
        return {0, 0, 0, 0};
    return {out.left, out.top, out.right, out.bottom};
}

bool CSDoc::HasUsedExtent()
{
    return GetCellCount() != 0 || calcdraw::HasDrawings(*this) || !EmbeddedObjectCells().empty();
}

bool CSDoc::IsSheetBlankForPrint()
{
    int col = 0, row = 0;
    if (!HasUsedExtent())
        return true;
    GetContentExtent(col, row);
    return IsRangeBlankShown({0, 0, std::min(col + 1, GetLastColumn()), std::min(row + 1, GetLastRow())}) != 0;
}

bool CSDoc::IsPageBlankForPrint(const CSRange& r)
{
    // The page's own cells only: a value in the first row or column of the next page does not
    // make this one print. A merged region prints whole, over every page it reaches. Fills alone
    // leave a page empty, as other programs count it (a sheet's coloured columns down to its
    // last row printed every page below the values).
    if (!IsRangeBlankBesideFills(r) || !calcdraw::IsRangeFreeOfDrawings(*this, {r.left, r.top, r.right, r.bottom}))
        return false;
    for (const CSRange& o : EmbeddedObjectCells())
        if (o.left <= r.right && o.right >= r.left && o.top <= r.bottom && o.bottom >= r.top)
            return false;
    std::vector<CSRange> meeting;
    AppendMergedRegionsMeeting(r, meeting);
    // A merged region keeps its content in its top left cell, which may lie on another page. A
    // region that starts on page 1 and reaches into page 2 therefore makes page 2 print as well.
    for (const CSRange& m : meeting)
        if (const CSCell* anchor = FindCell(WORD(m.top), BYTE(m.left)); anchor && CellShowsOnPaper(*anchor))
            return false;
    return true;
}

// Appends this sheet's pages to a job that may already hold those of other sheets, and returns how
// many were added. Zero means that the sheet has nothing to print.
int CSDoc::PaginateForPrint(std::vector<DWORD>& job, bool skipBlankPages)
{
    // Drawing objects are a used extent of their own: a sheet of pictures alone prints.
    if (!HasUsedExtent())
        return 0;
    // A job lays its pages out afresh: an edit since the last one may have moved the used
    // cells (a longer text spilling further) without changing the last cell. Its pages then
    // share the one measure of them the pagination keeps.
    GetRepaginator().Invalidate();
    const int sheet = std::max(GetSheetIndex(), 0);
    const int pages = GetAreaPageCount();
    const bool skip = skipBlankPages || GetPrintOptions().Get(SSOPT_SKIP_BLANK_PAGES) != 0;
    int added = 0;
    for (int i = 1; i <= pages; ++i) {
        if (skip && IsPageBlankForPrint(GetPrintPageRange(i)))
            continue;
        // The low 24 bits hold the page number, counted from 1, and the top 8 bits the sheet
        // index: page 3 of sheet 2 is 0x02000003. Sheet indices up to 255 fit. A sheet outside the
        // workbook is entered as 0.
        job.push_back(DWORD(i) | DWORD(sheet) << 24);
        ++added;
    }
    // A sheet whose cells all print nothing still prints its first page, as it did without the
    // skip: the print is not refused as one with nothing to print.
    if (added == 0 && pages > 0) {
        job.push_back(DWORD(1) | DWORD(sheet) << 24);
        ++added;
    }
    return added;
}

// ---- archive ----

void CSDoc::WriteCells(CArchive& ar) const
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    ar << m_paper << m_orientation;
    for (int m : m_margins)
        ar << m;
    ar << m_firstPage;
    WriteScalingRecord(ar);
    ar << int(m_frozenCols) << m_frozenColLast << int(m_frozenRows) << m_frozenRowLast;
    for (const CSHeaderFooterData* hf : {&m_header, &m_footer}) {
        for (int i = 0; i < 3; ++i) {
            const LOGFONTW& f = hf->font[i];
            ar << hf->text[i] << CString(f.lfFaceName) << int(f.lfHeight) << int(f.lfWeight) << f.lfItalic
               << f.lfUnderline << f.lfStrikeOut << f.lfCharSet;
        }
        ar << hf->offset;
    }
    ar << m_viewOptions.mask << m_viewOptions.values;
    CSTable::WriteCells(ar);
}

void CSDoc::Read(CArchive& ar)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    ar >> m_paper >> m_orientation;
    for (int& m : m_margins)
        ar >> m;
    ar >> m_firstPage;
    ReadScalingRecord(ar);
    int cols = 0, rows = 0;
    ar >> cols >> m_frozenColLast >> rows >> m_frozenRowLast;
    // These indices later address the sheet's rows and columns, and the orientation decides how
    // the page is turned, so values out of range end the load here before they are used.
    if (m_frozenColLast < 0 || m_frozenColLast > 255 || m_frozenRowLast < 0 || m_frozenRowLast > 65535 ||
        (m_orientation != 1 && m_orientation != 2))
        AfxThrowArchiveException(CArchiveException::badIndex);
    m_frozenCols = cols != 0;
    m_frozenRows = rows != 0;
    for (CSHeaderFooterData* hf : {&m_header, &m_footer}) {
        for (int i = 0; i < 3; ++i) {
            LOGFONTW& f = hf->font[i];
            CString face;
            int height = 0, weight = 0;
            BYTE italic = 0, underline = 0, strikeOut = 0, charSet = 0;
            ar >> hf->text[i] >> face >> height >> weight >> italic >> underline >> strikeOut >> charSet;
            // Zeroed first, because ApplyAppSettings compares fonts byte by byte and leftovers
            // behind the face name would make equal fonts differ. The zeroes also end the name, as
            // at most 31 of its 32 characters are filled.
            f = LOGFONTW{};
            f.lfHeight = height, f.lfWeight = weight;
            f.lfItalic = italic, f.lfUnderline = underline, f.lfStrikeOut = strikeOut, f.lfCharSet = charSet;
            const int n = std::min(face.GetLength(), 31);
            std::copy_n(face.GetString(), n, f.lfFaceName);
        }
        ar >> hf->offset;
    }
    ar >> m_viewOptions.mask >> m_viewOptions.values;
    CSTable::Read(ar);
    InvalidateBreaks();
}

void CSDoc::StoreNames(CArchive& ar) const
{
    CSWorkbook* wb = GetWorkbookDocument();
    const int n = GetSheetIndex();
    if (!wb || n < 0) {
        // A count of zero keeps the record's place in the archive, so that LoadNames finds a count
        // whether or not the sheet has a workbook.
        ar << DWORD(0);
        return;
    }
    wb->GetNameManager().WriteSheetItems(ar, *const_cast<CSDoc*>(this)->ctx(), n);
}

void CSDoc::LoadNames(CArchive& ar)
{
    CSWorkbook* wb = GetWorkbookDocument();
    const int n = GetSheetIndex();
    if (!wb || n < 0) {
        DWORD count = 0;
        ar >> count;
        // Without a workbook there is nowhere to put names, and the items behind a count above
        // zero cannot be read past, so the load fails and does not continue at the wrong position.
        if (count != 0)
            AfxThrowArchiveException(CArchiveException::badIndex);
        return;
    }
    wb->GetNameManager().ReadSheetItems(ar, *ctx(), n, this);
}

void CSDoc::StoreRangeNames(CArchive& ar, const CSRange& range) const
{
    CSWorkbook* wb = GetWorkbookDocument();
    const int n = GetSheetIndex();
    if (!wb || n < 0)
        return CSTable::StoreRangeNames(ar, range);
    wb->GetNameManager().WriteItemsInRange(ar, *const_cast<CSDoc*>(this)->ctx(), n, range);
}

void CSDoc::LoadRangeNames(CArchive& ar, CSCellTransfer& transfer)
{
    CSWorkbook* wb = GetWorkbookDocument();
    const int n = GetSheetIndex();
    // Names travel with a plain transfer or one that lands on its own source. In other cases they
    // are still read past, so that the data behind them is found. The shift passed on is target
    // minus source: from column 1, row 1 to column 3, row 4 it is 2 and 3.
    const bool along = transfer.operation == 0 || transfer.source == transfer.target;
    if (!wb || n < 0 || !along)
        return SkipTransferNames(ar);
    wb->GetNameManager().ReadItemsForPaste(ar, *ctx(), n, this, transfer.target.left - transfer.source.left,
                                           transfer.target.top - transfer.source.top);
}

CCItem* CSDoc::FindRangeItem(const CCRef* range)
{
    CSWorkbook* wb = GetWorkbookDocument();
    const int n = GetSheetIndex();
    return wb && n >= 0 && range ? wb->GetNameManager().FindItemForRef(n, *range) : nullptr;
}

CCItem* CSDoc::FindNamedRegion(const CCRef* nameRef)
{
    // The type test is what makes the static_cast below valid, since only a reference of type
    // RK_NAME is taken as a CCNameRef.
    if (!nameRef || nameRef->GetType() != RK_NAME)
        return nullptr;
    return FindNamedRegionByText(static_cast<const CCNameRef*>(nameRef)->GetName().view());
}

CCItem* CSDoc::FindNamedRegionByText(std::u16string_view name)
{
    CSWorkbook* wb = GetWorkbookDocument();
    return wb ? wb->GetNameManager().FindName(name) : nullptr;
}

void CSDoc::AdjustNamesForInsert(const CSRange& range, bool shiftRight)
{
    CSWorkbook* wb = GetWorkbookDocument();
    if (const int n = GetSheetIndex(); wb && n >= 0)
        wb->GetNameManager().ItemsAfterInsert(n, range, shiftRight);
    // The refreshes come last, when the names already point at their new cells. They run even for
    // a sheet that has no workbook.
    ProcessDependentRefreshes();
}

void CSDoc::AdjustNamesForDelete(const CSRange& range, bool shiftLeft)
{
    CSWorkbook* wb = GetWorkbookDocument();
    if (const int n = GetSheetIndex(); wb && n >= 0)
        wb->GetNameManager().ItemsAfterDelete(n, range, shiftLeft);
    ProcessDependentRefreshes();
}

void CSDoc::MoveNamedArea(const CSRange& range, int dx, int dy)
{
    CSWorkbook* wb = GetWorkbookDocument();
    if (const int n = GetSheetIndex(); wb && n >= 0)
        wb->GetNameManager().MoveItemsInRange(n, range, dx, dy);
}

void CSDoc::LoadSheetStream(IStorage* storage)
{
    COleStreamFile file;
    CFileException fe;
    // Loading never writes: a storage without the stream reads as an empty sheet.
    if (!file.OpenStream(storage, u"Spreadsheet", STGM_READ | STGM_SHARE_EXCLUSIVE, &fe)) {
        if (fe.m_cause == CFileException::fileNotFound)
            return;
        AfxThrowFileException(fe.m_cause, fe.m_lOsError);
    }
    try {
        BYTE head[4] = {};
        // The first bytes are only looked at, so the file goes back to the start before the
        // archive begins. A stream shorter than four bytes is judged by what it has.
        const UINT got = file.Read(head, 4);
        file.SeekToBegin();
        // With bNoFlushOnDelete the destructor leaves the file alone when an exception unwinds the
        // archive. The normal path therefore needs the explicit Close.
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = GetWorkbookDocument();
        // The command stream, or the archive form earlier versions wrote.
        if (IsSheetCommandStream(std::span<const BYTE>(head, got)))
            ReadExchange(ar);
        else
            Read(ar);
        ar.Close();
        file.Close();
    } catch (CException*) {
        // Abort closes the file without throwing, so the first exception is not lost. The partly
        // read sheet is reverted before the caller learns of the failure.
        file.Abort();
        RevertSheet();
        throw;
    }
}

namespace {

// The sheet's command stream as bytes: built in memory, where the command total is written over
// its placeholder at the end.
std::vector<BYTE> SheetStreamBytes(CSDoc& sheet, CDocument* document)
{
    CMemFile memory(4096);
    {
        // The stream keeps colour indices without the palette they name.
        const CSStoredPaletteScope storedColours;
        CArchive ar(&memory, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = document;
        WriteSheetCommandStream(ar, sheet, 0);
        // Close flushes the archive's buffer into the memory file. Without it the end of the
        // stream would be missing from the bytes taken below, since the destructor does not flush.
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(memory.GetLength()));
    memory.SeekToBegin();
    if (!bytes.empty())
        memory.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// The ranges' cells (those on the sheet) into another sheet.
void CopyRangeCells(CSDoc& from, CSDoc& to, const std::vector<CSRange>& ranges)
{
    // Cells keep their own column and row, so a block at column 2, row 2 lands at the same place
    // in the other sheet. Ranges that are not valid on the source sheet are passed over.
    for (const CSRange& r : ranges) {
        if (!from.IsValidRange(r))
            continue;
        from.EnumCells(r.left, r.top, r.right, r.bottom, [&](CCCell* c, int col, int row) {
            CSPasteOptions options;
            to.GetOrCreateCell(WORD(row), BYTE(col))->PasteFrom(*to.ctx(), c, options);
            return true;
        });
    }
}

} // namespace

void CSDoc::ReadExchange(CArchive& ar)
{
    ReadSheetCommandStream(ar, *this);
}

void CSDoc::WriteExchange(const std::vector<CSRange>* ranges, CArchive& ar)
{
    std::vector<BYTE> bytes;
    // A null pointer means the whole sheet. An empty list is something else: it writes a sheet
    // without cells. Chosen ranges go through a temporary sheet, so that the same stream writer
    // serves both cases.
    if (ranges) {
        CSDoc copy(GetWorkbookDocument(), GetSheetName());
        CopyRangeCells(*this, copy, *ranges);
        bytes = SheetStreamBytes(copy, GetWorkbookDocument());
    } else {
        bytes = SheetStreamBytes(*this, GetWorkbookDocument());
    }
    if (!bytes.empty())
        ar.Write(bytes.data(), UINT(bytes.size()));
}

void CSDoc::ExchangeArchive(CArchive& ar)
{
    // With m_bForceFlat clear nothing is read or written, so storing and loading have to run with
    // the same setting.
    if (!ar.m_bForceFlat)
        return;
    if (ar.IsLoading())
        ReadExchange(ar);
    else
        WriteExchange(nullptr, ar);
}

void CSDoc::SaveSheetStream(IStorage* storage, int flag)
{
    if (flag != 0)
        return;
    // The bytes are complete before the stream is created. CreateStream with STGM_CREATE replaces
    // an existing stream, so an error while building them leaves the old one untouched.
    const std::vector<BYTE> bytes = SheetStreamBytes(*this, GetWorkbookDocument());
    COleStreamFile file;
    CFileException fe;
    if (!file.CreateStream(storage, u"Spreadsheet", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &fe)) {
        if (fe.m_cause == CFileException::fileNotFound)
            AfxThrowArchiveException(CArchiveException::badSchema);
        AfxThrowFileException(fe.m_cause, fe.m_lOsError);
    }
    try {
        if (!bytes.empty())
            file.Write(bytes.data(), UINT(bytes.size()));
        file.Close();
    } catch (CException*) {
        file.Abort();
        throw;
    }
}

bool CSDoc::SaveRangesAsFile(std::u16string_view path, const std::vector<CSRange>& ranges)
{
    // The ranges' cells on a sheet of their own, written like a workbook's first sheet.
    CSDoc copy(GetWorkbookDocument(), GetSheetName());
    CopyRangeCells(*this, copy, ranges);
    // The new file takes the target's place only when complete, as every save's does.
    const std::u16string target(path);
    IStorage* stg = nullptr;
    if (FAILED(qvcom::StgCreateReplacingDocfile(target.c_str(), &stg)))
        return false;
    bool ok = true;
    try {
        copy.SaveSheetStream(stg, 0);
        // The order counts: the storage is committed first, and only a successful commit lets the
        // new file replace the target.
        ok = SUCCEEDED(stg->Commit(0)) && SUCCEEDED(qvcom::StgReplaceWithDocfile(stg));
    } catch (CException* e) {
        // Framework exceptions caught by pointer have to be deleted by whoever ends them. The
        // failure becomes a false result, and the storage is released below on this path too.
        e->Delete();
        ok = false;
    }
    stg->Release();
    return ok;
}

// ---- progress ----

namespace {
constexpr UINT kSpellingProgressText = 10174;
} // namespace

void CSDoc::BeginProgress(int span)
{
    BeginProgressWithId(0, span);
}

void CSDoc::BeginProgressWithId(UINT textId, int span)
{
    CString text;
    if (textId)
        text.LoadString(textId);
    BeginProgressWithText(std::u16string_view(text.GetString(), size_t(text.GetLength())), span);
}

void CSDoc::BeginSpellingProgress(int span)
{
    CString text;
    text.LoadString(kSpellingProgressText);
    std::u16string shown(text.GetString(), size_t(text.GetLength()));
    shown += u' ';
    shown += GetWorkbookTitle();
    BeginProgressWithText(shown, span);
}

void CSDoc::BeginProgressWithText(std::u16string_view text, int span)
{
    CSDataTable::BeginProgress(span);
    // No real percentage equals -1, so the first StepProgress is passed on even when it is 0. The
    // counter next to it records open begins, as one progress may start inside another.
    m_progressPercent = -1;
    ++m_progressShown;
    if (CSWorkbook* workbook = GetWorkbookDocument())
        workbook->BeginSheetProgress(text);
}

void CSDoc::StepProgress(int step)
{
    const int percent = ProgressPercent(step);
    // Long loops such as ComputeBreaks call this for each page; only a changed percentage reaches
    // the workbook, which saves needless redrawing.
    if (percent == m_progressPercent)
        return;
    m_progressPercent = percent;
    if (CSWorkbook* workbook = GetWorkbookDocument())
        workbook->SetSheetProgress(workbook->GetSheetIndexOf(this), percent);
}

void CSDoc::EndProgress()
{
    // An end without a matching begin is ignored, so the counter cannot fall below zero and the
    // workbook gets no more ends than begins.
    if (m_progressShown == 0)
        return;
    --m_progressShown;
    if (CSWorkbook* workbook = GetWorkbookDocument())
        workbook->EndSheetProgress();
}
