/*
 * Wraps the sheet's editing operations in lock checks, an undo step, error reports, layout notices
 * and a record for the Repeat command, while CSViewTable makes the changes. An operation saves the
 * old state, works inside a session and then tells the views. m_depth counts nesting: at two or
 * more no undo step is saved and m_recording goes off. Steps are byte blocks, newest at the front
 * of m_undo or m_redo. Playback applies the front one while saving its inverse on the other stack,
 * and PopUndo or PopRedo then drops it.
 */
#include "apps/qvcalc/model/sheet/Table.h"

#include "apps/qvcalc/model/sheet/ActionNames.h"
#include "apps/qvcalc/model/sheet/OperationCount.h"
#include "apps/qvcalc/model/sheet/WholeLineNotices.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/clipboard/OleDataSource.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/FindData.h"
#include "support/qvcells/Functions.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

// What the Repeat command repeats: the last repeatable action's parameters.
struct CSTable::RepeatRecord {
    std::u16string text;
    CSFormat format;
    CSFormat border;
    // Tells an action without an outline from one with an empty outline, since border always holds
    // some format.
    bool hasBorder = false;
    // The width or the height, depending on whether m_lastAction is the column or the row action.
    int size = 0;
    int clearFlags = 0;
    // For insertions and deletions nonzero means sideways; for a fill from the edge it is the
    // value handed to FillFromEdge.
    int shift = 0;
    CSFillSeries fill;
    CCFindData find;
    CSSortRecord sort;
    // Set for a paste from another program, which CSDoc repeats; foreignFormat has a meaning only
    // while this is true.
    bool foreignPaste = false;
    WORD foreignFormat = 0;
    int pasteText = 0; // 1 after separated text, 0 after a block
};

CSTable::SSUndoRedoBuff::~SSUndoRedoBuff() = default;

namespace {

CSRange Normalized(const CSRange& r)
{
    return CSRange{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)};
}

} // namespace

CSTable::CSTable(std::u16string_view name, CSWorkbook* workbook)
    : CSViewTable(name, workbook), m_repeat(std::make_unique<RepeatRecord>())
{
    const CSAppSettings& s = CSAppSettings::Get();
    m_showGrid = s.viewGrid != 0;
    m_showPageBreaks = s.viewPageBreaks != 0;
    m_zoom = short(s.zoom);
    SetShowFormulas(s.viewFormulas != 0);
    SetAutoCalc(s.autoCalc != 0, false);
    // This needs m_repeat, which the initialiser list has made, and puts the empty bottom buffer
    // on the undo stack.
    InitUndoState();
}

CSTable::~CSTable()
{
    // A block on the clipboard still names this sheet: its texts are made while it works.
    CSOleDataSource::ReleaseSheet(this);
}

// ---- reports ----

void CSTable::Warn(UINT messageId)
{
    AfxMessageBox(messageId, MB_OK | MB_ICONWARNING);
}

int CSTable::Ask(UINT messageId, UINT type)
{
    return AfxMessageBox(messageId, type);
}

void CSTable::ReportException(CException* e)
{
    // The exception is only read here; the catching code deletes it afterwards.
    if (dynamic_cast<CMemoryException*>(e))
        Warn(CSMSG_NO_MEMORY);
    else if (dynamic_cast<CResourceException*>(e))
        Warn(CSMSG_NO_RESOURCE);
    else
        Warn(CSMSG_FAILED);
}

// ---- view flags ----

// The view flags are kept in the file: each change is one of the workbook.
void CSTable::SetShowFormulasFlag(bool on)
{
    // Formulas and values need different room, so the switch is announced as a change of the
    // column widths and layout, not just repainted.
    SetShowFormulas(on);
    OnColumnWidthsChanged();
    OnColumnLayoutChanged();
    RepaintAll();
    SetDirty();
}

void CSTable::SetShowGrid(BOOL on)
{
    m_showGrid = on != 0;
    RepaintAll();
    SetDirty();
}

void CSTable::SetShowPageBreaks(BOOL on)
{
    m_showPageBreaks = on != 0;
    RecomputeAllBreaks();
    RepaintAll();
    SetDirty();
}

void CSTable::SetPageBreakPreview(BOOL on)
{
    // The preview is not among the flags WriteCells stores, and the document is not marked as
    // changed here.
    m_pageBreakPreview = on != 0;
    RecomputeAllBreaks();
    RepaintAll();
}

void CSTable::SetZoom(int zoom)
{
    m_zoom = short(zoom);
    // A zoom that differs from the application's is the sheet's own, and ApplyAppSettings leaves
    // it alone. Setting the zoom back to the application's value ends that.
    m_ownZoom = zoom != CSAppSettings::Get().zoom;
    OnZoomChanged(zoom);
    RepaintAll();
    SetDirty();
}

// ---- protection ----

BOOL CSTable::Protect(LPCWSTR password)
{
    const BOOL ok = CSViewTable::Protect(password);
    RepaintAll();
    return ok;
}

BOOL CSTable::UnProtect(LPCWSTR password)
{
    const BOOL ok = CSViewTable::UnProtect(password);
    RepaintAll();
    return ok;
}

namespace {

// The attribute test over a range: the position's inheritance at the corner, every line record
// inside, and every existing cell.
template <class CellTest>
bool RangeHas(const CSViewTable& sheet, const CSRange& r, WORD attribute, CellTest cellTest)
{
    // The cheapest test comes first; the cells are enumerated only when neither the corner nor a
    // line record has the attribute.
    if (sheet.GetInheritedAttribute(attribute, r.left, r.top))
        return true;
    // Only columns with a record can differ from the default the corner test has seen, so the loop
    // stops at the last record instead of the range's edge.
    for (int c = r.left; c <= std::min(r.right, sheet.GetLastColumnRecord()); ++c)
        if (sheet.GetColumnRecord(c) && sheet.GetInheritedAttribute(attribute, c, r.top))
            return true;
    for (int row = r.top; row <= std::min(r.bottom, sheet.GetLastRowRecord()); ++row)
        if (sheet.GetRowRecord(row) && sheet.GetInheritedAttribute(attribute, r.left, row))
            return true;
    bool found = false;
    // EnumCells is not const, hence the cast; the callback only reads. It returns false on a hit,
    // which ends the walk.
    const_cast<CSViewTable&>(sheet).EnumCells(r.left, r.top, r.right, r.bottom, [&](CCCell* cell, int, int) {
        found = cellTest(static_cast<const CSCell&>(*cell));
        return !found;
    });
    return found;
}

} // namespace

bool CSTable::IsRangeLocked(const CSRange& r) const
{
    // Attributes count only on a protected sheet: without protection nothing is locked, whatever
    // the cells say.
    if (!IsProtected())
        return false;
    return RangeHas(*this, r, CF_LOCK, [](const CSCell& c) { return c.IsLocked() != 0; });
}

bool CSTable::IsRangeHidden(const CSRange& r) const
{
    if (!IsProtected())
        return false;
    // An existing cell counts as hidden only if it has a formula; the tests of corner and line
    // records look at the attribute alone.
    return RangeHas(*this, r, CF_HIDE, [](const CSCell& c) { return c.IsHidden() != 0 && c.GetFormula(); });
}

// ---- the operation frame ----

namespace {

// The progress text of an operation and its span; 0 when it shows none (a single cell's text,
// the structure steps, and fills, which report their own stages).
UINT ProgressTextOf(int action, int& span)
{
    // Insertions and deletions carry their direction in the sign, so the progress text is chosen
    // by the absolute value.
    const int id = action < 0 ? -action : action;
    span = id == CSACT_DELETE || id == CSACT_INSERT ? 0 : 100;
    switch (id) {
    case CSACT_CLEAR:
    case CSACT_DELETE:
    case CSACT_INSERT:
    case CSACT_FORMAT:
    case CSACT_SORT:
    case CSACT_FILLSERIES:
    case CSACT_FITCOLUMNS:
    case CSACT_FITROWS:
    case CSACT_TEXTINRANGE:
    case CSACT_EDGETOTALS:
    case CSACT_PASTE:
        return UINT(id);
    case CSACT_COLUMNWIDTH:
    case CSACT_ROWHEIGHT:
        // Widths and heights share the progress text of formatting.
        return CSACT_FORMAT;
    default:
        return 0;
    }
}

} // namespace

namespace {
int g_outerOperations = 0;
} // namespace

int SheetOuterOperationsForTesting() { return g_outerOperations; }

template <class Work>
void CSTable::RunOperation(const CSRange* undoRange, int action, Work&& work)
{
    // Counts the outermost operations only; an operation started by another one finds m_depth
    // above 0.
    if (m_depth == 0)
        ++g_outerOperations;
    ++m_depth;
    // The depth is raised before the save, so the outermost operation saves at depth 1 and a
    // nested one, at depth 2, is turned away by BeginStep. SaveUndo gives 0 only when memory ran
    // out and the user chose not to go on, and then no work is done. A null undoRange means that
    // no step is saved here.
    if (undoRange && !SaveUndo(*undoRange, action, 0, true)) {
        --m_depth;
        return;
    }
    int span = 100;
    const UINT progress = ProgressTextOf(action, span);
    if (progress)
        BeginProgressWithId(progress, span);
    int col0 = 0, row0 = 0;
    // The last cell before and after the work is compared, and the views hear of a new extent only
    // if it moved.
    GetLastCell(col0, row0);
    BeginSession();
    try {
        // Failures are reported and not passed on, so that the session, the progress display and
        // the depth are closed below. A depth left raised would stop every later operation from
        // saving its step.
        work();
    } catch (CException* e) {
        ReportException(e);
        // An MFC exception caught by pointer belongs to the catcher and must be deleted.
        e->Delete();
    } catch (const std::bad_alloc&) {
        Warn(CSMSG_NO_MEMORY);
    }
    EndSession();
    int col1 = 0, row1 = 0;
    GetLastCell(col1, row1);
    if (col0 != col1 || row0 != row1)
        OnExtentChanged();
    if (progress)
        EndProgress();
    --m_depth;
}

int CSTable::SetCellText(int col, int row, std::u16string_view text)
{
    // The result is 1 on every path, also for a position outside the sheet and for a locked cell.
    if (!IsInBounds(col, row))
        return 1;
    const CSRange cell{col, row, col, row};
    if (IsRangeLocked(cell)) {
        Warn(CSMSG_LOCKED);
        return 1;
    }
    RunOperation(&cell, CSACT_CELLTEXT, [&] {
        CSCell* c = GetOrCreateCell(WORD(row), BYTE(col));
        // The entry needs its terminating zero: a short one (most fields of an import) is copied
        // on the stack, not into a string of its own.
        char16_t local[64];
        std::u16string owned;
        const char16_t* entry = local;
        // The comparison leaves room for the zero: 63 characters still fit in local, while 64 go
        // into the string.
        if (text.size() < std::size(local)) {
            std::copy(text.begin(), text.end(), local);
            local[text.size()] = 0;
        } else {
            owned.assign(text);
            entry = owned.c_str();
        }
        c->SetText(*ctx(), entry);
        // An entry that leaves nothing in the cell removes it, so empty cells do not pile up. The
        // pointer c must not be used after this.
        if (c->IsEmpty())
            DeleteCell(BYTE(col), WORD(row));
    });
    return 1;
}

void CSTable::ClearRange(const CSRange& range, int what)
{
    if (IsRangeLocked(range))
        return Warn(CSMSG_LOCKED);
    RunOperation(&range, CSACT_CLEAR, [&] { CSViewTable::ClearRange(range, what); });
    // BeginStep sets m_recording to TRUE for an outermost operation and to FALSE for a nested one,
    // so a step inside a larger command does not replace what Repeat will do. The operations below
    // rely on the same flag.
    if (m_recording) {
        m_lastAction = CSACT_CLEAR;
        m_repeat->clearFlags = what;
    }
    RepaintAll();
}

namespace {

// The cells that move: the range continued to the sheet's edge in the shift's direction.
CSRange MovingPart(const CSCellContainer& sheet, CSRange r, bool sideways)
{
    // Deleting columns 2 to 3 of rows 5 to 6 sideways gives those two rows from column 2 to the
    // last column.
    if (sideways)
        r.right = sheet.GetLastColumn();
    else
        r.bottom = sheet.GetLastRow();
    return r;
}

} // namespace

void CSTable::DeleteCells(const CSRange& range, bool shiftLeft)
{
    // The lock test covers all cells that would move, not just those deleted: a locked cell
    // further along would be shifted too.
    if (IsRangeLocked(MovingPart(*this, range, shiftLeft)))
        return Warn(CSMSG_LOCKED);
    // On a protected sheet whole rows and columns are refused even when none of their cells is
    // locked.
    if (IsProtected() && (IsWholeColumns(range) || IsWholeRows(range)))
        return Warn(CSMSG_STRUCTURE);
    // The step stores the whole sheet, because a shift reaches to the edge and changes references
    // elsewhere on the sheet.
    const CSRange sheet{0, 0, GetLastColumn(), GetLastRow()};
    // The sign tells the direction, as for insertions.
    RunOperation(&sheet, shiftLeft ? CSACT_DELETE : -CSACT_DELETE,
                 [&] { CSViewTable::DeleteCells(range, shiftLeft); });
    // The step's rectangle is narrowed to the lines themselves, since Playback uses it to shift
    // other sheets' references back. The data still covers the whole sheet. At a greater depth the
    // front step belongs to an outer operation and is left alone.
    if (!m_undo.empty() && m_depth == 0)
        m_undo.front()->rect = range;
    if (m_recording) {
        m_lastAction = CSACT_DELETE;
        m_repeat->shift = shiftLeft;
    }
    OnColumnWidthsChanged();
    OnRowHeightsChanged();
    RecomputeAllBreaks();
    RepaintAll();
}

void CSTable::InsertCells(const CSRange& range, bool shiftRight)
{
    // The refusals, the whole-sheet step and the stored lines work as in DeleteCells, with
    // insertion's own action and sign.
    if (IsRangeLocked(MovingPart(*this, range, shiftRight)))
        return Warn(CSMSG_LOCKED);
    if (IsProtected() && (IsWholeColumns(range) || IsWholeRows(range)))
        return Warn(CSMSG_STRUCTURE);
    const CSRange sheet{0, 0, GetLastColumn(), GetLastRow()};
    RunOperation(&sheet, shiftRight ? CSACT_INSERT : -CSACT_INSERT,
                 [&] { CSViewTable::InsertCells(range, shiftRight); });
    if (!m_undo.empty() && m_depth == 0)
        m_undo.front()->rect = range;
    if (m_recording) {
        m_lastAction = CSACT_INSERT;
        m_repeat->shift = shiftRight;
    }
    OnColumnWidthsChanged();
    OnRowHeightsChanged();
    RecomputeAllBreaks();
    RepaintAll();
}

void CSTable::ApplyFormatToRange(const CSRange& range, const CSFormat& format, const CSFormat* outline)
{
    if (IsRangeLocked(range))
        return Warn(CSMSG_LOCKED);
    RunOperation(&range, CSACT_FORMAT, [&] { CSViewTable::ApplyFormatToRange(range, format, outline); });
    if (m_recording) {
        m_lastAction = CSACT_FORMAT;
        m_repeat->format = format;
        // The border is emptied first, so that an outline from an earlier format action does not
        // linger when this one has none.
        m_repeat->border = CSFormat();
        m_repeat->hasBorder = outline != nullptr;
        if (outline)
            m_repeat->border = *outline;
    }
}

void CSTable::SetTextInRange(const CSRange& range, std::u16string_view text, const CSFormat& format)
{
    if (IsRangeLocked(range))
        return Warn(CSMSG_LOCKED);
    RunOperation(&range, CSACT_TEXTINRANGE, [&] { CSViewTable::SetTextInRange(range, text, format); });
    if (m_recording) {
        m_lastAction = CSACT_TEXTINRANGE;
        m_repeat->text = std::u16string(text);
        m_repeat->format = format;
    }
}

void CSTable::FillSeries(const CSRange& range, const CSFillSeries& series)
{
    if (IsRangeLocked(range))
        return Warn(CSMSG_LOCKED);
    RunOperation(&range, CSACT_FILLSERIES, [&] { CSViewTable::FillSeries(range, series); });
    if (m_recording) {
        m_lastAction = CSACT_FILLSERIES;
        m_repeat->fill = series;
    }
}

void CSTable::InsertEdgeFormulas(const CSRange& range, bool rowTotals, bool columnTotals, bool extraColumn,
                                 bool extraRow, int functionId)
{
    const char16_t* name = CCFuncs::GetFuncString(DWORD(functionId));
    // An unknown function, or a request for neither kind of total, ends without a message or an
    // undo step.
    if (!name || !*name || (!rowTotals && !columnTotals))
        return;
    // The totals may land in a column or row beyond the range, so the lock test and the undo step
    // both take the extended rectangle.
    const CSRange extended{range.left, range.top, extraColumn ? range.right + 1 : range.right,
                           extraRow ? range.bottom + 1 : range.bottom};
    if (IsRangeLocked(extended))
        return Warn(CSMSG_LOCKED);
    // On a protected sheet no totals are made over a range with hidden cells.
    if (IsProtected() && RangeHasHiddenCells(range))
        return Warn(CSMSG_HIDDEN);
    RunOperation(&extended, CSACT_EDGETOTALS, [&] {
        CSViewTable::InsertEdgeFormulas(range, rowTotals, columnTotals, extraColumn, extraRow, functionId);
    });
    if (m_recording)
        m_lastAction = CSACT_EDGETOTALS;
    // If the totals took an extra column or row, the selection grows to show them.
    if (extended.right != range.right || extended.bottom != range.bottom)
        SelectRangeInViews(extended, extended.left, extended.top);
}

void CSTable::SortRange(const CSRange& range, const CSSortRecord& record)
{
    if (IsRangeLocked(range))
        return Warn(CSMSG_LOCKED);
    // The working copy gets trimmed below; the record as given is what Repeat remembers, and a
    // repeat puts its own target in as the range.
    CSSortRecord sort = record;
    sort.range = range;
    RunOperation(&range, CSACT_SORT, [&] {
        int lastCol = 0, lastRow = 0;
        GetLastCell(lastCol, lastRow);
        const bool rows = sort.orientation == 1;
        // The range is cut to the last row that has a cell or a record, so sorting whole columns
        // does not order thousands of empty lines. When columns are sorted, the right edge is cut
        // in the same way.
        if (rows)
            sort.range.bottom = std::min(sort.range.bottom, std::max(lastRow, GetLastRowRecord()));
        else
            sort.range.right = std::min(sort.range.right, std::max(lastCol, GetLastColumnRecord()));
        const int first = rows ? sort.range.top : sort.range.left;
        const int last = rows ? sort.range.bottom : sort.range.right;
        // Fewer than two lines are already in order.
        if (last <= first)
            return;
        const int count = last - first + 1;
        std::vector<int> order(size_t(count), 0);
        for (int i = 0; i < count; ++i)
            order[size_t(i)] = first + i;
        // A stable order: rows that tie on every key stay as the user had them.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return CompareLines(a, b, sort) < 0; });
        SetProgressRange(0, count);
        // at[p]: the original line now at position p; where[l]: the position of original line l.
        std::vector<int> at(static_cast<size_t>(count)), where(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            at[size_t(i)] = where[size_t(i)] = i;
        // Lines are put in place by swaps, one position at a time. With lines A, B, C and the
        // order 2, 0, 1, position 0 swaps with 2 to give C, B, A; A now stands at 2, so position 1
        // swaps with 2 to give C, A, B; position 2 already fits. Without at and where, the second
        // step would look for A at its old place.
        for (int j = 0; j < count; ++j) {
            const int wanted = order[size_t(j)] - first;
            const int from = where[size_t(wanted)];
            if (from != j) {
                SwapLines(first + j, first + from, sort);
                const int displaced = at[size_t(j)];
                // The line pushed out of position j now stands where the wanted one was; both
                // tables must record this before the next position is handled.
                at[size_t(from)] = displaced;
                where[size_t(displaced)] = from;
                at[size_t(j)] = wanted;
                where[size_t(wanted)] = j;
            }
            StepProgress(j + 1);
        }
    });
    // The tests take the range as given: sort.range was trimmed during the work and may no longer
    // reach the sheet's edge.
    if (IsWholeSheet(range)) {
        OnColumnWidthsChanged();
        OnRowHeightsChanged();
        RecomputeAllBreaks();
    } else {
        if (IsWholeColumns(range)) {
            OnColumnWidthsChanged();
            OnColumnLayoutChanged();
        }
        if (IsWholeRows(range)) {
            OnRowHeightsChanged();
            OnRowLayoutChanged();
        }
    }
    // Only the trimmed part can have changed, so only that is announced.
    NotifyRegionChanged(sort.range);
    if (m_recording) {
        m_lastAction = CSACT_SORT;
        m_repeat->sort = record;
    }
    SetDirty();
    RepaintAll();
}

void CSTable::RememberShift(int action, int value)
{
    // The operation before this one may have been nested, and then its parameters must not replace
    // those of the outer command.
    if (!m_recording)
        return;
    m_lastAction = action;
    m_repeat->shift = value;
}

void CSTable::RememberForeignPaste(WORD format)
{
    if (!m_recording)
        return;
    m_lastAction = CSACT_PASTE;
    m_repeat->foreignPaste = true;
    m_repeat->foreignFormat = format;
}

void CSTable::RememberOwnPaste()
{
    if (!m_recording)
        return;
    m_lastAction = CSACT_PASTE;
    // Clearing the flag keeps LastWasForeignPaste from offering an older format from another
    // program.
    m_repeat->foreignPaste = false;
    m_repeat->pasteText = 0;
}

bool CSTable::LastWasForeignPaste(WORD& format) const
{
    // The format is written only when the answer is true; otherwise the caller's variable keeps
    // its value.
    if (m_lastAction != CSACT_PASTE || !m_repeat->foreignPaste)
        return false;
    format = m_repeat->foreignFormat;
    return true;
}

void CSTable::RememberRepeat(int action, const CCFindData& search)
{
    if (!m_recording)
        return;
    m_lastAction = action;
    // A repeated search passes the stored data itself, and there is nothing to copy then.
    if (&m_repeat->find != &search)
        m_repeat->find = search;
}

void CSTable::FillByDrag(const CSRange& source, const CSRange& target, int direction, bool reverse)
{
    if (IsRangeLocked(target))
        return Warn(CSMSG_LOCKED);
    // The progress display is opened here because ProgressTextOf gives none for CSACT_FILL; the
    // matching EndProgress stands at the end of the method.
    BeginProgressWithId(CSACT_FILL, 0);
    RunOperation(&target, CSACT_FILL, [&] {
        NextProgressStage(1);
        // The target is emptied before the line records are copied and the series is written, so
        // no old contents remain between the new cells.
        CSViewTable::ClearRange(target, 3);
        NextProgressStage(99);
        CopyRecords(source, target);
        CSViewTable::FillByDrag(source, target, direction, reverse);
    });
    // A fill by dragging depends on its source and direction, which are not kept, so Repeat gets
    // nothing to do.
    if (m_recording)
        m_lastAction = CSACT_NOREPEAT;
    if (sheetnotices::TellWholeLinesChanged(*this, source, target) != sheetnotices::WholeLines::None)
        RepaintAll();
    EndProgress();
}

int CSTable::FindNext(CCFindData& search)
{
    const int result = CSViewTable::FindNext(search);
    // A search started inside another operation does not become the action to repeat. Searching
    // changes no cells and so saves no undo step.
    if (m_recording && m_depth == 0) {
        m_lastAction = CSACT_FIND;
        m_repeat->find = search;
    }
    return result;
}

void CSTable::MoveCells(const CSRange& range, int dx, int dy, int mode, int insertKind)
{
    const CSRange target{range.left + dx, range.top + dy, range.right + dx, range.bottom + dy};
    // A target that does not fit on the sheet as a whole is dropped silently; the block is not
    // clipped.
    if (!IsValidRange(target))
        return;
    if (IsProtected()) {
        // The bit of value 4 in mode waives the test for hidden cells.
        if (!(mode & 4) && IsRangeHidden(range))
            return Warn(CSMSG_HIDDEN);
        // Mode 0 changes the source too, so there the source must be unlocked as well; for the
        // other modes only the target side counts.
        if (mode == 0 && IsRangeLocked(range))
            return Warn(CSMSG_LOCKED);
        // An insertion pushes the cells after the target down or to the right, so the lock test
        // then reaches to the sheet's edge.
        CSRange reach = target;
        if (insertKind == 1)
            reach.bottom = GetLastRow();
        if (insertKind == 2)
            reach.right = GetLastColumn();
        if (IsRangeLocked(reach))
            return Warn(CSMSG_LOCKED);
    }
    ++m_depth;
    const CSRange sheet{0, 0, GetLastColumn(), GetLastRow()};
    const int saved = insertKind != 0 ? SaveUndo(sheet, CSACT_MOVE, 0, true)
                                      : SaveUndoRaw(target, -dx, -dy, mode, true);
    if (!saved) {
        --m_depth;
        return;
    }
    if (m_recording)
        m_lastAction = CSACT_NOREPEAT;
    int col0 = 0, row0 = 0;
    GetLastCell(col0, row0);
    BeginSession();
    try {
        if (insertKind == 1 || insertKind == 2) {
            BeginProgressWithId(CSACT_INSERT, 0);
            // Room is made first, and only then is the block moved into it.
            CSViewTable::InsertCells(target, insertKind == 2);
            EndProgress();
        }
        BeginProgressWithId(CSACT_MOVE, 100);
        CSViewTable::MoveCells(range, dx, dy, mode, insertKind);
    } catch (CException* e) {
        ReportException(e);
        e->Delete();
    }
    EndProgress();
    EndSession();
    // Whole lines carry their widths or heights: views and page breaks follow them.
    if (IsWholeSheet(range)) {
        OnColumnWidthsChanged();
        OnRowHeightsChanged();
        RecomputeAllBreaks();
        RepaintAll();
    } else if (IsWholeColumns(range)) {
        OnColumnWidthsChanged();
        OnColumnLayoutChanged();
        RepaintAll();
    } else if (IsWholeRows(range)) {
        OnRowHeightsChanged();
        OnRowLayoutChanged();
        RepaintAll();
    } else if (insertKind != 0) {
        // With an insertion the changed part reaches beyond the two rectangles, so the whole view
        // is painted again.
        RepaintAll();
    } else {
        NotifyRegionChanged(target);
        // The source is announced only in mode 0, as the other modes leave it unchanged.
        if (mode == 0)
            NotifyRegionChanged(range);
    }
    int col1 = 0, row1 = 0;
    GetLastCell(col1, row1);
    if (col0 != col1 || row0 != row1)
        OnExtentChanged();
    --m_depth;
}

// Column widths and row heights: one undoable step over the whole columns or rows, recorded
// for repeat, then the layout is told.
template <class Work>
void CSTable::ResizeColumns(int left, int right, int width, Work&& work)
{
    // Protection refuses a new width outright; the locks of single cells play no part.
    if (IsProtected())
        return Warn(CSMSG_STRUCTURE);
    // The range spans whole columns so that the snapshot can include their records, where the
    // widths are kept.
    const CSRange r{left, 0, right, GetLastRow()};
    RunOperation(&r, CSACT_COLUMNWIDTH, std::forward<Work>(work));
    if (m_recording) {
        m_lastAction = CSACT_COLUMNWIDTH;
        m_repeat->size = width;
    }
    OnColumnWidthsChanged();
    OnColumnLayoutChanged();
    RepaintAll();
}

template <class Work>
void CSTable::ResizeRows(int top, int bottom, int height, Work&& work)
{
    if (IsProtected())
        return Warn(CSMSG_STRUCTURE);
    const CSRange r{0, top, GetLastColumn(), bottom};
    RunOperation(&r, CSACT_ROWHEIGHT, std::forward<Work>(work));
    if (m_recording) {
        m_lastAction = CSACT_ROWHEIGHT;
        m_repeat->size = height;
    }
    OnRowHeightsChanged();
    OnRowLayoutChanged();
    RepaintAll();
}

void CSTable::SetColumnWidth(int col, int width)
{
    // The class name in the inner call matters: without it the method would call itself and never
    // reach the base code. The same holds for the other wrappers of CSViewTable methods.
    ResizeColumns(col, col, width, [&] { CSViewTable::SetColumnWidth(col, width); });
}

void CSTable::SetColumnWidths(const CSRange& range, int width)
{
    ResizeColumns(range.left, range.right, width, [&] { CSViewTable::SetColumnWidths(range, width); });
}

void CSTable::SetRowHeight(int row, int height)
{
    ResizeRows(row, row, height, [&] { CSViewTable::SetRowHeight(row, height); });
}

void CSTable::SetRowHeights(const CSRange& range, int height)
{
    ResizeRows(range.top, range.bottom, height, [&] { CSViewTable::SetRowHeights(range, height); });
}

namespace {

// The lines of one range over the whole other axis: the part of the sheet a fit changes.
CSRange ColumnBand(const CSTable& t, const CSRange& r)
{
    return CSRange{std::min(r.left, r.right), 0, std::max(r.left, r.right), t.GetLastRow()};
}

CSRange RowBand(const CSTable& t, const CSRange& r)
{
    return CSRange{0, std::min(r.top, r.bottom), t.GetLastColumn(), std::max(r.top, r.bottom)};
}

} // namespace

void CSTable::TellLinesResized(bool rows)
{
    if (rows) {
        OnRowHeightsChanged();
        OnRowLayoutChanged();
    } else {
        OnColumnWidthsChanged();
        OnColumnLayoutChanged();
    }
    RepaintAll();
}

template <class Work>
void CSTable::FitLines(bool rows, const CSRangeNode& list, Work&& work)
{
    if (IsProtected())
        return Warn(CSMSG_STRUCTURE);
    const int action = rows ? CSACT_FITROWS : CSACT_FITCOLUMNS;
    // The step keeps whole lines, so that undo brings their records back.
    const CSRange first = rows ? RowBand(*this, list.Range()) : ColumnBand(*this, list.Range());
    // The first range opens the step and the others are appended to it under the same action, so
    // one undo restores them all. The appending must come before work, while the old sizes are
    // still there.
    RunOperation(&first, action, [&] {
        for (const CSRangeNode* n = list.next.get(); n; n = n->next.get())
            AppendUndo(rows ? RowBand(*this, n->Range()) : ColumnBand(*this, n->Range()), action);
        work();
    });
    if (m_recording)
        m_lastAction = action;
    // The layout is told once, after all the ranges have been fitted.
    TellLinesResized(rows);
}

void CSTable::AutoFitColumns(const CSRange& range)
{
    // One range is wrapped in a list of a single node, so that both forms share FitLines; the node
    // lives until the call returns.
    const CSRangeNode one(this, range);
    FitLines(false, one, [&] { CSViewTable::FitColumnWidths(range); });
}

void CSTable::AutoFitColumnsInList(const CSRangeNode& list)
{
    FitLines(false, list, [&] {
        for (const CSRangeNode* n = &list; n; n = n->next.get())
            CSViewTable::FitColumnWidths(n->Range());
    });
}

void CSTable::AutoFitRows(const CSRange& range)
{
    const CSRangeNode one(this, range);
    FitLines(true, one, [&] { CSViewTable::FitRowHeights(range); });
}

void CSTable::AutoFitRowsInList(const CSRangeNode& list)
{
    FitLines(true, list, [&] {
        for (const CSRangeNode* n = &list; n; n = n->next.get())
            CSViewTable::FitRowHeights(n->Range());
    });
}

// Hiding and showing: the step keeps the listed lines' records whole (the snapshot widens each
// range to its full rows or columns), so that undo gives back the sizes they had.
template <class Work>
void CSTable::ChangeLines(bool rows, const CSRangeNode& list, int action, Work&& work)
{
    if (IsProtected())
        return Warn(CSMSG_STRUCTURE);
    // SaveUndoList reads m_depth to tell an outermost command from a nested one, so the depth is
    // raised just for the save. RunOperation raises it again by itself and, given no range, saves
    // nothing more.
    ++m_depth;
    const int goOn = SaveUndoList(list, action, 0, true);
    --m_depth;
    if (!goOn)
        return;
    // No action is noted for Repeat here, so hiding or showing lines leaves the earlier repeatable
    // action in place.
    RunOperation(nullptr, action, std::forward<Work>(work));
    TellLinesResized(rows);
}

void CSTable::HideRows(const CSRangeNode& list)
{
    ChangeLines(true, list, CSACT_HIDEROWS, [&] { CSViewTable::HideRows(list); });
}

void CSTable::UnhideRows(const CSRangeNode& list)
{
    ChangeLines(true, list, CSACT_SHOWROWS, [&] { CSViewTable::ShowRows(list); });
}

void CSTable::HideColumns(const CSRangeNode& list)
{
    ChangeLines(false, list, CSACT_HIDECOLUMNS, [&] { CSViewTable::HideColumns(list); });
}

void CSTable::UnhideColumns(const CSRangeNode& list)
{
    ChangeLines(false, list, CSACT_SHOWCOLUMNS, [&] { CSViewTable::ShowColumns(list); });
}

void CSTable::SetRowHeightNoUndo(int row, int height)
{
    // This bypasses RunOperation and with it the undo step, the session and the depth; the same
    // two kinds of failure are therefore caught here.
    try {
        CSViewTable::SetRowHeight(row, height);
    } catch (CException* e) {
        ReportException(e);
        e->Delete();
    } catch (const std::bad_alloc&) {
        Warn(CSMSG_NO_MEMORY);
    }
    OnRowHeightsChanged();
    OnRowLayoutChanged();
    RepaintAll();
}

// ---- manual page breaks ----

void CSTable::SetColumnPageBreak(int col, bool on)
{
    // Manual breaks are set without an undo step. The layout is always told, but the view is
    // painted again only when breaks are visible.
    CSViewTable::SetColumnPageBreak(col, on);
    OnColumnLayoutChanged();
    if (m_showPageBreaks)
        RepaintAll();
}

void CSTable::SetRowPageBreak(int row, bool on)
{
    CSViewTable::SetRowPageBreak(row, on);
    OnRowLayoutChanged();
    if (m_showPageBreaks)
        RepaintAll();
}

void CSTable::SetPageBreaksAt(int col, int row, bool columnOn, bool rowOn)
{
    // The old state must be read before the new one is set, or no change would ever be seen.
    const bool columnChanged = (GetColumnPageBreak(col) != 0) != columnOn;
    const bool rowChanged = (GetRowPageBreak(row) != 0) != rowOn;
    CSViewTable::SetColumnPageBreak(col, columnOn);
    CSViewTable::SetRowPageBreak(row, rowOn);
    // When both directions change, all breaks are recomputed once; when one does, only its own
    // layout is told.
    if (columnChanged && rowChanged)
        RecomputeAllBreaks();
    else if (columnChanged)
        OnColumnLayoutChanged();
    else if (rowChanged)
        OnRowLayoutChanged();
    if (m_showPageBreaks)
        RepaintAll();
}

// ---- separated text ----

CSTextImportResult CSTable::ImportText(const CSRange& given, std::span<const BYTE> data, bool tab)
{
    // The same answer serves an invalid range, a locked range and a refusal to go on without undo.
    const CSTextImportResult nothing{true, 0, 0};
    const CSRange range = Normalized(given);
    if (!IsValidRange(range))
        return nothing;
    if (IsRangeLocked(range)) {
        Warn(CSMSG_LOCKED);
        return nothing;
    }
    // From one cell the text may run to the sheet's end; locked cells there keep their contents.
    CSRange target = range;
    // A single cell is only the starting corner: the text may fill everything to its right and
    // below. A larger range limits the text to itself.
    if (range.left == range.right && range.top == range.bottom)
        target.right = GetLastColumn(), target.bottom = GetLastRow();
    // The step is saved ahead of RunOperation, with the depth raised by hand as in ChangeLines,
    // because the user may decline and the method must then return without importing.
    ++m_depth;
    const int goOn = SaveUndo(target, CSACT_PASTE, 0, true);
    --m_depth;
    if (!goOn)
        return nothing;
    if (m_recording) {
        m_lastAction = CSACT_PASTE;
        // Separated text counts as the program's own paste, so that CSDoc does not try to repeat
        // it as a foreign format.
        m_repeat->foreignPaste = false;
        m_repeat->pasteText = 1;
    }
    CSTextImportResult result;
    RunOperation(nullptr, CSACT_PASTE, [&] {
        result = tab ? CSViewTable::ImportTabText(target, data) : CSViewTable::ImportCommaText(target, data);
    });
    RepaintAll();
    return result;
}

CSTextImportResult CSTable::ImportTabText(const CSRange& range, std::span<const BYTE> data)
{
    return ImportText(range, data, true);
}

CSTextImportResult CSTable::ImportCommaText(const CSRange& range, std::span<const BYTE> data)
{
    return ImportText(range, data, false);
}

// ---- undo state ----

void CSTable::InitUndoState()
{
    const CSAppSettings& s = CSAppSettings::Get();
    m_undoOn = s.performUndo != 0;
    // No bound would let the step counter wrap: a depth of 0 keeps one step.
    m_depthLimit = BYTE(std::clamp<int>(s.undoSteps, 1, 255));
    m_stepCount = 0;
    m_undo.clear();
    m_redo.clear();
    // An empty buffer lies at the bottom, so m_undo.front() exists before the first step. Its
    // empty data makes CanUndo answer false.
    m_undo.push_back(std::make_unique<SSUndoRedoBuff>());
    m_redoText.LoadString(10169);
    // The texts, the current action and the memory flag go back to their idle state once the
    // stacks are new.
    ResetUndoState();
    *m_repeat = RepeatRecord();
    m_lastAction = CSACT_NOREPEAT;
    m_recording = TRUE;
}

void CSTable::ResetUndoState()
{
    m_currentAction = CSACT_NONE;
    m_undoText.LoadString(CSACT_NONE);
    m_outOfMemory = FALSE;
    // Only the newest step loses its data; it stays on the stack as an empty buffer, and CanUndo
    // is then false.
    if (!m_undo.empty())
        m_undo.front()->data.clear();
}

CString CSTable::ActionText(UINT prefix, int action) const
{
    CString head, name;
    head.LoadString(prefix);
    name.LoadString(ActionNameId(action));
    return head + u" " + name;
}

bool CSTable::CanUndo() const
{
    // The stack alone does not decide: the current action must be set and the front buffer must
    // hold data, since empty buffers are kept too.
    return m_undoOn && m_currentAction != CSACT_NONE && !m_undo.empty() && !m_undo.front()->data.empty();
}

bool CSTable::CanRedo() const
{
    return m_undoOn && m_currentAction != CSACT_NONE && !m_redo.empty() && !m_redo.front()->data.empty();
}

int CSTable::BeginStep(Stack stack, int action, int redoFlag, bool clearRedo)
{
    if (stack == Stack::undo) {
        // A nested operation saves nothing, because the outer step already holds the old state.
        // The 1 tells the caller to carry on, and m_recording goes off so that Repeat keeps to the
        // outer command.
        if (m_depth >= 2) {
            m_recording = FALSE;
            return 1;
        }
        m_recording = TRUE;
        // A new command makes the undone steps meaningless. During a redo clearRedo is false, and
        // the remaining redo steps survive.
        if (clearRedo) {
            m_redoText.LoadString(10169);
            m_redo.clear();
        }
    }
    // With undo turned off the operation still goes on, and m_recording has been set above, so
    // Repeat works without undo.
    if (!m_undoOn)
        return 1;
    m_currentAction = action;
    if (action == CSACT_NONE) {
        ResetUndoState();
        return 1;
    }
    // redoFlag selects the prefix of the label: a step saved while another is played back carries
    // a different one from a step saved by a command.
    if (stack == Stack::undo)
        m_undoText = ActionText(redoFlag ? 10128 : 10127, action);
    else
        m_redoText = ActionText(redoFlag ? 10128 : 10127, action);
    return -1; // go on and save
}

void CSTable::PushUndo(std::unique_ptr<SSUndoRedoBuff> step)
{
    // A cut block that waits for its paste is given up as soon as a new step arrives.
    ForgetCut();
    m_undo.push_front(std::move(step));
    // With a limit of 3 the count stops at 2 and the list is cut to 3 buffers. The bottom empty
    // buffer is the first to fall off, so 3 real steps remain.
    if (m_stepCount + 1 >= m_depthLimit) {
        while (m_undo.size() > m_depthLimit)
            m_undo.pop_back();
    } else {
        ++m_stepCount;
    }
}

bool CSTable::IsListRecordable(const CSRangeNode& list) const
{
    // One bad range is enough to refuse the list; the savers then return 1, so the operation runs
    // without a step.
    for (const CSRangeNode* n = &list; n; n = n->next.get())
        if (!IsValidRange(n->Range()))
            return false;
    return true;
}

void CSTable::WriteRecord(CArchive& ar, const StepRecord& record, int action) const
{
    if (!record.list) {
        // A leading byte tells the kinds apart: 0 for a single range with its cells, 1 for a list.
        // Playback rejects any other value.
        ar << BYTE(0) << record.range.left << record.range.top << record.range.right << record.range.bottom;
        SaveRangeSnapshot(ar, record.range, action);
        return;
    }
    // A list record: the ranges first, then each range's cells in the list's order.
    CSRangeNode copy;
    CSRangeNode* tail = &copy;
    for (const CSRangeNode* n = record.list; n; n = n->next.get()) {
        const CSRange r = Normalized(n->Range());
        // The first node is assigned into copy, which tail already points to; the others are
        // chained behind it. The corners are ordered on the way, because Playback takes the ranges
        // as they are written.
        if (n == record.list)
            copy = CSRangeNode(n->sheet, r);
        else
            tail = tail->Append(n->sheet, r);
    }
    ar << BYTE(1);
    SerializeRangeList(ar, copy);
    WriteRangeList(copy, ar, action);
}

void CSTable::WriteRangeList(const CSRangeNode& list, CArchive& ar, int action) const
{
    // ReadRangeList must walk in the same order, as the snapshots carry no range of their own
    // here.
    for (const CSRangeNode* n = &list; n; n = n->next.get())
        SaveRangeSnapshot(ar, n->Range(), action);
}

void CSTable::ReadRangeList(const CSRangeNode& list, CArchive& ar, int action, BOOL redo)
{
    for (const CSRangeNode* n = &list; n; n = n->next.get())
        RestoreRangeSnapshot(ar, n->Range(), action, redo);
}

int CSTable::WriteStep(Stack stack, int action, int redoFlag, const CSRange& range, const int* move,
                       const CSRangeNode* list)
{
    auto step = std::make_unique<SSUndoRedoBuff>();
    step->rect = range;
    m_outOfMemory = FALSE;
    try {
        CMemFile file(1024);
        CArchive ar(&file, CArchive::store);
        // Each block starts with the action and the redo flag; PopUndo and PopRedo read the action
        // from here to rebuild a label.
        ar << action << redoFlag;
        if (move) {
            // A move record: no kind byte, the range, then the offsets and the flags.
            ar << range.left << range.top << range.right << range.bottom << move[0] << move[1] << move[2];
        } else if (action != CSACT_NONE) {
            WriteRecord(ar, StepRecord{range, list}, action);
        }
        // Closing flushes the archive's buffer; only after that is the file's length final.
        ar.Close();
        step->data.resize(size_t(file.GetLength()));
        file.SeekToBegin();
        file.Read(step->data.data(), UINT(step->data.size()));
    } catch (CMemoryException* e) {
        e->Delete();
        m_outOfMemory = TRUE;
    } catch (const std::bad_alloc&) {
        m_outOfMemory = TRUE;
    }
    if (m_outOfMemory) {
        // A half-written step cannot be played back, so its data is dropped.
        step->data.clear();
        ResetUndoState();
        // ResetUndoState has just cleared the flag, so it is set again.
        m_outOfMemory = TRUE;
        const bool goOn = AfxMessageBox(CSMSG_UNDO_MEMORY, MB_YESNO | MB_ICONQUESTION) == IDYES;
        // The empty step is pushed all the same: it covers the older steps, which no longer match
        // the sheet once the operation goes on, and CanUndo sees no data at the front.
        if (stack == Stack::undo)
            PushUndo(std::move(step));
        else
            m_redo.push_front(std::move(step));
        return goOn ? 1 : 0;
    }
    if (stack == Stack::undo)
        PushUndo(std::move(step));
    else
        m_redo.push_front(std::move(step));
    return 1;
}

int CSTable::SaveUndo(const CSRange& range, int action, int redoFlag, bool clearRedo)
{
    const int begun = BeginStep(Stack::undo, action, redoFlag, clearRedo);
    // A value of 0 or more from BeginStep is already the final answer; -1 means that the step must
    // be written. The other savers follow the same pattern.
    return begun >= 0 ? begun : WriteStep(Stack::undo, action, redoFlag, range);
}

int CSTable::SaveRedo(const CSRange& range, int action, int redoFlag)
{
    const int begun = BeginStep(Stack::redo, action, redoFlag, false);
    return begun >= 0 ? begun : WriteStep(Stack::redo, action, redoFlag, range);
}

int CSTable::SaveUndoRaw(const CSRange& range, int dx, int dy, int flags, bool clearRedo)
{
    const int begun = BeginStep(Stack::undo, CSACT_MOVE, 0, clearRedo);
    // A move keeps no cells, only where the block stands and how to take it back. A block moved 3
    // columns to the right is saved with its new range and dx = -3.
    const int move[3] = {dx, dy, flags};
    return begun >= 0 ? begun : WriteStep(Stack::undo, CSACT_MOVE, 0, range, move);
}

int CSTable::SaveRedoRaw(const CSRange& range, int dx, int dy, int flags, int redoFlag)
{
    const int begun = BeginStep(Stack::redo, CSACT_MOVE, redoFlag, false);
    const int move[3] = {dx, dy, flags};
    return begun >= 0 ? begun : WriteStep(Stack::redo, CSACT_MOVE, redoFlag, range, move);
}

int CSTable::AppendStep(Stack stack, int redoFlag, const StepRecord& record, int action)
{
    if (!m_undoOn || (m_outOfMemory && action == m_currentAction))
        return 1;
    auto& frames = stack == Stack::undo ? m_undo : m_redo;
    // Without an open step of the same action there is nothing to append to, so the record starts
    // a step of its own.
    if (action != m_currentAction || frames.empty() || frames.front()->data.empty()) {
        if (record.list)
            return stack == Stack::undo ? SaveUndoList(*record.list, action, redoFlag, true)
                                        : SaveRedoList(*record.list, action, redoFlag);
        return stack == Stack::undo ? SaveUndo(record.range, action, redoFlag, true)
                                    : SaveRedo(record.range, action, redoFlag);
    }
    // Inside a nested operation the outer step already covers the cells, as in BeginStep.
    if (stack == Stack::undo && m_depth >= 2)
        return 1;
    SSUndoRedoBuff& top = *frames.front();
    try {
        CMemFile file(1024);
        // The old bytes are written first, which leaves the file position behind them; the new
        // record follows without another action and flag. Playback therefore reads records until
        // the data is used up.
        file.Write(top.data.data(), UINT(top.data.size()));
        CArchive ar(&file, CArchive::store);
        WriteRecord(ar, record, action);
        ar.Close();
        top.data.resize(size_t(file.GetLength()));
        file.SeekToBegin();
        file.Read(top.data.data(), UINT(top.data.size()));
    } catch (CMemoryException* e) {
        e->Delete();
        m_outOfMemory = TRUE;
    } catch (const std::bad_alloc&) {
        m_outOfMemory = TRUE;
    }
    if (m_outOfMemory) {
        // The step being extended is emptied too: undoing just part of its ranges would leave the
        // sheet in a mixed state.
        ResetUndoState();
        m_outOfMemory = TRUE;
        return AfxMessageBox(CSMSG_UNDO_MEMORY, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
    }
    return 1;
}

int CSTable::AppendUndo(const CSRange& range, int action)
{
    return AppendStep(Stack::undo, 0, StepRecord{range}, action);
}

int CSTable::AppendRedo(int redoFlag, const CSRange& range, int action)
{
    return AppendStep(Stack::redo, redoFlag, StepRecord{range}, action);
}

int CSTable::SaveUndoList(const CSRangeNode& list, int action, int redoFlag, bool clearRedo)
{
    if (!IsListRecordable(list))
        return 1;
    const int begun = BeginStep(Stack::undo, action, redoFlag, clearRedo);
    return begun >= 0 ? begun : WriteStep(Stack::undo, action, redoFlag, Normalized(list.Range()), nullptr, &list);
}

int CSTable::SaveRedoList(const CSRangeNode& list, int action, int redoFlag)
{
    if (!IsListRecordable(list))
        return 1;
    const int begun = BeginStep(Stack::redo, action, redoFlag, false);
    return begun >= 0 ? begun : WriteStep(Stack::redo, action, redoFlag, Normalized(list.Range()), nullptr, &list);
}

int CSTable::AppendUndoList(const CSRangeNode& list, int action)
{
    if (!IsListRecordable(list))
        return 1;
    return AppendStep(Stack::undo, 0, StepRecord{Normalized(list.Range()), &list}, action);
}

int CSTable::AppendRedoList(int redoFlag, const CSRangeNode& list, int action)
{
    if (!IsListRecordable(list))
        return 1;
    return AppendStep(Stack::redo, redoFlag, StepRecord{Normalized(list.Range()), &list}, action);
}

void CSTable::PushDrawingUndo(std::unique_ptr<SSUndoRedoBuff> step, int action, const CString& label, bool clearRedo)
{
    // With undo off the step is destroyed together with its pointer.
    if (!m_undoOn)
        return;
    if (clearRedo)
        ClearRedo();
    // A drawing step arrives ready made and skips BeginStep, so the current action, the memory
    // flag and the label are set here by hand.
    PushUndo(std::move(step));
    m_currentAction = action;
    m_outOfMemory = FALSE;
    m_undoText = label;
}

void CSTable::PushDrawingRedo(std::unique_ptr<SSUndoRedoBuff> step, const CString& label)
{
    m_redo.push_front(std::move(step));
    m_redoText = label;
}

void CSTable::RunAsOneStep(const CSRange& range, int action, const std::function<void()>& work)
{
    // Operations started by work run at depth 2 or more and save no steps of their own, so one
    // undo takes back everything inside range.
    RunOperation(&range, action, [&] { work(); });
}

BOOL CSTable::SetRecordingUndo(BOOL on)
{
    // The former value is returned so that the caller can put it back.
    const BOOL was = m_recording;
    m_recording = on;
    return was;
}

void CSTable::SetUndoDepth(int depth)
{
    m_depthLimit = BYTE(std::clamp(depth, 1, 255));
    // Lowering the limit to 4 with a count of 9 cuts the list to the 4 newest buffers and sets the
    // count to 3, the highest value PushUndo lets it reach.
    if (m_stepCount >= m_depthLimit) {
        while (m_undo.size() > m_depthLimit)
            m_undo.pop_back();
        m_stepCount = BYTE(m_depthLimit - 1);
    }
}

void CSTable::ClearRedo()
{
    m_redo.clear();
    m_redoText.LoadString(10169);
}

void CSTable::ClearUndoAndRedo()
{
    m_undo.clear();
    // The empty buffer at the bottom is put back before ResetUndoState, as in InitUndoState.
    m_undo.push_back(std::make_unique<SSUndoRedoBuff>());
    m_stepCount = 0;
    ClearRedo();
    ResetUndoState();
}

void CSTable::EndReplaceRun()
{
    // The run's buffer stays on the stack (an undo after the next step reaches it); only the
    // pending step's label and the append state go.
    if (m_currentAction == CSACT_REPLACE) {
        // With no current action the next replacement no longer matches in AppendStep and opens a
        // new step.
        m_currentAction = CSACT_NONE;
        m_undoText.LoadString(CSACT_NONE);
        m_outOfMemory = FALSE;
    }
}

void CSTable::ApplyAppSettings()
{
    CSViewTable::ApplyAppSettings();
    const CSAppSettings& s = CSAppSettings::Get();
    const BOOL on = s.performUndo != 0;
    if (on != m_undoOn) {
        m_undoOn = on;
        // Turning undo off empties the newest step, since changes made from now on are not saved
        // and it would no longer fit the sheet.
        if (!on)
            ResetUndoState();
    }
    // The setting is clamped before the comparison, because m_depthLimit holds the clamped value:
    // a setting of 0 equals a limit of 1 and changes nothing.
    if (std::clamp<int>(s.undoSteps, 1, 255) != m_depthLimit)
        SetUndoDepth(s.undoSteps);
    // The view options that differ; a zoom of the sheet's own stays.
    if (!m_ownZoom && int(s.zoom) != m_zoom)
        m_zoom = short(s.zoom);
    m_showGrid = s.viewGrid != 0;
    m_showPageBreaks = s.viewPageBreaks != 0;
    // Both settings are compared first, so that formulas and calculation are switched only on a
    // real difference.
    if ((s.viewFormulas != 0) != (IsShowingFormulas() != 0))
        SetShowFormulas(s.viewFormulas != 0);
    if ((s.autoCalc != 0) != (GetAutoCalc() != 0))
        SetAutoCalc(s.autoCalc != 0, true);
    ApplyApplicationDefaults(CSAppSettings::Previous());
    NotifyDefaultFormatChanged();
    // Zoom, extent and breaks are announced whether or not they changed, after all values are in
    // place.
    OnZoomChanged(m_zoom);
    OnExtentChanged();
    RecomputeAllBreaks();
    RepaintAll();
}

// ---- playback ----

void CSTable::Playback(Stack stack)
{
    auto& frames = stack == Stack::undo ? m_undo : m_redo;
    // The first test covers the same conditions as CanUndo and CanRedo, so a call without a
    // playable step does nothing.
    if (!m_undoOn || m_currentAction == CSACT_NONE || frames.empty() || frames.front()->data.empty())
        return;
    // The block stays put while records are read: savers push new buffers, never touch this one.
    std::vector<BYTE> block = frames.front()->data;
    // An insertion's or deletion's lines: the step puts this sheet's cells back, and other
    // sheets' references to them follow the lines back (or forth again).
    const CSRange lines = frames.front()->rect;
    const std::shared_ptr<CCLinkChanges> links = frames.front()->links;
    const int savedDepth = m_depth;
    // An undo runs at depth 2, so nothing it calls can push an undo step, while redo steps are
    // saved without regard to the depth. A redo runs one level deeper than its caller: from depth
    // 0 that is 1, at which its own undo step is still saved.
    m_depth = stack == Stack::undo ? 2 : m_depth + 1;
    bool progress = false;
    BeginSession();
    try {
        CMemFile file(block.data(), UINT(block.size()));
        CArchive ar(&file, CArchive::load);
        int action = 0, redoFlag = 0;
        ar >> action >> redoFlag;
        BeginProgressWithId(redoFlag ? 10125 : 10124, 0);
        progress = true;
        // The redo step saved while undoing carries the opposite flag, which selects the other
        // progress text and label.
        const int inverse = redoFlag ? 0 : 1;
        bool any = false;
        // The archive reads ahead, so the file may stand at its end while records still wait in
        // the buffer; both must be exhausted before the loop ends.
        while (action == CSACT_MOVE && (file.GetPosition() < block.size() || !ar.IsBufferEmpty())) {
            CSRange r;
            int dx = 0, dy = 0, flags = 0;
            ar >> r.left >> r.top >> r.right >> r.bottom >> dx >> dy >> flags;
            if (!IsValidRange(r))
                AfxThrowArchiveException(CArchiveException::badIndex);
            // A moved range's names go back (and forth) with its cells, as the move took them.
            if (flags == 0)
                MoveNamedArea(r, dx, dy);
            // A block at columns 4 to 5 with dx = -3 goes back to columns 1 to 2, and the other
            // stack receives columns 1 to 2 with dx = 3. Playing that one returns the block to 4
            // to 5.
            MoveBlock(r, dx, dy, flags, false);
            const CSRange back{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
            const int goOn = stack == Stack::undo ? SaveRedoRaw(back, -dx, -dy, flags, inverse)
                                                  : SaveUndoRaw(back, -dx, -dy, flags, false);
            any = true;
            if (!goOn)
                break;
        }
        while (action != CSACT_MOVE && (file.GetPosition() < block.size() || !ar.IsBufferEmpty())) {
            BYTE kind = 0;
            ar >> kind;
            if (kind > 1)
                AfxThrowArchiveException(CArchiveException::badIndex);
            int goOn = 1;
            if (kind == 1) {
                // The present cells of every range go to the other list first, then each range
                // takes its stored cells back.
                CSRangeNode list;
                list.sheet = this;
                SerializeRangeList(ar, list);
                if (!IsListRecordable(list))
                    AfxThrowArchiveException(CArchiveException::badIndex);
                // The first record opens the step on the other stack and later ones are appended,
                // so many records stay one step. The present cells must be saved before the stored
                // ones overwrite them.
                if (stack == Stack::undo)
                    goOn = any ? AppendRedoList(inverse, list, action) : SaveRedoList(list, action, inverse);
                else
                    goOn = any ? AppendUndoList(list, action) : SaveUndoList(list, action, 0, false);
                any = true;
                ReadRangeList(list, ar, action, stack == Stack::redo);
            } else {
                CSRange r;
                ar >> r.left >> r.top >> r.right >> r.bottom;
                if (!IsValidRange(r))
                    AfxThrowArchiveException(CArchiveException::badIndex);
                if (stack == Stack::undo)
                    goOn = any ? AppendRedo(inverse, r, action) : SaveRedo(r, action, inverse);
                else
                    goOn = any ? AppendUndo(r, action) : SaveUndo(r, action, 0, false);
                any = true;
                // The snapshot must be read even if the range is of no interest, as the next
                // record starts right behind it.
                RestoreRangeSnapshot(ar, r, action, stack == Stack::redo);
            }
            // A refusal to go on without memory for the inverse step stops the playback after this
            // record.
            if (!goOn)
                break;
        }
        const int command = action < 0 ? -action : action;
        if (any && (command == CSACT_INSERT || command == CSACT_DELETE) && IsValidRange(lines)) {
            // Undoing an insertion takes lines out and undoing a deletion puts them in; a redo
            // does the opposite. For an undone insertion this is true != true, hence false.
            const bool inserted = (command == CSACT_INSERT) != (stack == Stack::undo);
            // The sign of the action gives the direction of the shift, as DeleteCells and
            // InsertCells stored it.
            ShiftOtherSheetsReferences(lines, action > 0, inserted);
            auto& other = stack == Stack::undo ? m_redo : m_undo;
            // The step just saved on the other stack got the whole sheet as its rectangle; it
            // needs the lines for its own playback.
            if (!other.empty())
                other.front()->rect = lines;
        }
        // Other sheets' links a cut block's paste moved go back, or move again.
        if (any && links) {
            // An undo applies the link changes backwards and a redo forwards; the shared record is
            // handed to the inverse step so that it can do the same.
            CCCell::ApplyLinkChanges(*links, stack == Stack::redo);
            auto& other = stack == Stack::undo ? m_redo : m_undo;
            if (!other.empty())
                other.front()->links = links;
        }
        if (!any) {
            if (stack == Stack::undo)
                SaveRedo({}, CSACT_NONE, 0);
            else {
                ++m_depth;
                SaveUndo({}, CSACT_NONE, 0, false);
                --m_depth;
            }
        }
    } catch (CException* e) {
        // A damaged or unreadable block ends the playback with a message, and the session, layout
        // and depth are still put in order below.
        ReportException(e);
        e->Delete();
    }
    EndSession();
    OnColumnWidthsChanged();
    OnRowHeightsChanged();
    RecomputeAllBreaks();
    RepaintAll();
    OnExtentChanged();
    if (progress)
        EndProgress();
    // Only an undo lowers the count; a redo raises it through PushUndo.
    if (stack == Stack::undo && m_stepCount > 0)
        --m_stepCount;
    m_depth = stack == Stack::undo ? 0 : savedDepth;
}

void CSTable::Undo()
{
    // The played step stays at the front of its stack; PopUndo must follow to drop it and set the
    // labels.
    Playback(Stack::undo);
}

void CSTable::Redo()
{
    Playback(Stack::redo);
}

void CSTable::PopUndo()
{
    // The redo savers pushed their steps above the one just played; it sits under them on the
    // undo stack only for a redo, so the undo stack's top is always the step played.
    if (!m_undo.empty())
        m_undo.pop_front();
    if (m_undo.empty() || m_undo.front()->data.empty()) {
        m_undoText.LoadString(CSACT_NONE);
    } else if (const char16_t* label = m_undo.front()->Label()) {
        // A step with its own label, such as a drawing step, is named by it; for any other, the
        // action at the start of the data gives the name.
        m_undoText = label;
    } else {
        int action = 0;
        CMemFile file(m_undo.front()->data.data(), UINT(m_undo.front()->data.size()));
        CArchive ar(&file, CArchive::load);
        ar >> action;
        m_undoText = ActionText(10124, action);
    }
    // The redo step was saved during the undo just played, and that save set m_currentAction, so
    // its label needs no reading of the block.
    if (m_redo.empty() || m_redo.front()->data.empty())
        m_redoText.LoadString(10169);
    else if (const char16_t* label = m_redo.front()->Label())
        m_redoText = label;
    else
        m_redoText = ActionText(10125, m_currentAction);
}

void CSTable::PopRedo()
{
    // Redo playback pushed its undo step on top; the played redo step is the redo stack's top.
    if (!m_redo.empty())
        m_redo.pop_front();
    if (m_redo.empty() || m_redo.front()->data.empty()) {
        m_redoText.LoadString(10169);
    } else if (const char16_t* label = m_redo.front()->Label()) {
        m_redoText = label;
    } else {
        int action = 0;
        CMemFile file(m_redo.front()->data.data(), UINT(m_redo.front()->data.size()));
        CArchive ar(&file, CArchive::load);
        ar >> action;
        m_redoText = ActionText(10125, action);
    }
    if (m_undo.empty() || m_undo.front()->data.empty())
        m_undoText.LoadString(CSACT_NONE);
    else if (const char16_t* label = m_undo.front()->Label())
        m_undoText = label;
    else
        m_undoText = ActionText(10124, m_currentAction);
}

// ---- repeat ----

void CSTable::RepeatLastAction(const CSRange& target, int activeCol, int activeRow)
{
    // After a nested operation the remembered parameters may not belong to the last command, so
    // nothing is repeated.
    if (!m_recording)
        return;
    // The copy matters: the commands called below write their arguments into *m_repeat, and would
    // otherwise overwrite the text or format they are still reading.
    RepeatRecord r = *m_repeat;
    switch (m_lastAction) {
    case CSACT_CLEAR:
        ClearRange(target, r.clearFlags);
        break;
    case CSACT_DELETE:
        DeleteCells(target, r.shift != 0);
        break;
    case CSACT_INSERT:
        InsertCells(target, r.shift != 0);
        break;
    case CSACT_FORMAT:
        // A null outline keeps the difference between no outline and an empty one.
        ApplyFormatToRange(target, r.format, r.hasBorder ? &r.border : nullptr);
        break;
    case CSACT_CUT:
        CutRange(target);
        break;
    case CSACT_COPY:
        CopyRange(target);
        break;
    case CSACT_FILL:
        FillFromEdge(target, r.shift);
        break;
    case CSACT_COLUMNWIDTH:
        SetColumnWidths(target, r.size);
        break;
    case CSACT_ROWHEIGHT:
        SetRowHeights(target, r.size);
        break;
    case CSACT_FITCOLUMNS:
        AutoFitColumns(target);
        break;
    case CSACT_FITROWS:
        AutoFitRows(target);
        break;
    case CSACT_TEXTINRANGE:
        SetTextInRange(target, r.text, r.format);
        break;
    case CSACT_FILLSERIES: {
        CSFillSeries series = r.fill;
        // The remembered series starts at the earlier fill's cell; the repeated one must start at
        // the active cell.
        series.startCol = activeCol;
        series.startRow = activeRow;
        // The series starts at the active cell's value. Without one (an empty cell, or a locked
        // one on a protected sheet) it starts where the repeated fill did: an empty start would
        // write empty cells over the whole target.
        if (CCCellValue start = GetCellValueForRepeat(activeCol, activeRow); !start.IsEmpty())
            series.start = start;
        FillSeries(target, series);
        break;
    }
    case CSACT_SORT:
        SortRange(target, r.sort);
        break;
    case CSACT_EDGETOTALS: {
        bool rows = false, columns = false, extraColumn = false, extraRow = false;
        // Where the totals go is worked out anew for the target, as only the action was
        // remembered. If no place is found, a beep is the only answer.
        if (FindEdgeFormulaTargets(target, rows, columns, extraColumn, extraRow))
            InsertEdgeFormulas(target, rows, columns, extraColumn, extraRow, 13079);
        else
            ::MessageBeep(MB_ICONWARNING);
        break;
    }
    case CSACT_FIND:
        // The stored search itself is used and not the copy, so that its position and hit count
        // carry over to the next repeat. A result of 2 means the search has come to its end.
        if (FindNextMatch(m_repeat->find, true) == 2)
            ShowSearchEndMessage(m_repeat->find);
        else
            ++m_repeat->find.m_hits;
        break;
    case CSACT_REPLACE:
        // The last run is closed first, so that this replacement gets an undo step of its own
        // instead of joining the earlier one.
        EndReplaceRun();
        ReplaceAndFindNext(true, m_repeat->find);
        break;
    default:
        break;
    }
}

// ---- snapshots ----

void CSTable::WriteLineRecords(CArchive& ar, bool rows, int first, int last) const
{
    // Lines beyond the last record have none to store, so a span over the whole sheet costs only
    // the lines in use.
    const int top = std::min(last, rows ? GetLastRowRecord() : GetLastColumnRecord());
    DWORD count = 0;
    // The number of records goes ahead of them, so a first pass counts and a second one writes;
    // both must test the same lines.
    for (int i = first; i <= top; ++i)
        if (rows ? GetRowRecord(i) : GetColumnRecord(i))
            ++count;
    ar << count;
    for (int i = first; i <= top; ++i) {
        const CSRCFormat* rec = rows ? GetRowRecord(i) : GetColumnRecord(i);
        if (!rec)
            continue;
        // The order of these fields is the file's layout, and ReadLineRecords must read them in
        // the same order.
        ar << DWORD(i) << rec->size << rec->restoreSize << rec->pageBreak;
        rec->Write(ar);
    }
}

void CSTable::ReadLineRecords(CArchive& ar, bool rows, int first, int last)
{
    DWORD count = 0;
    ar >> count;
    const DWORD lines = DWORD(last - first + 1);
    // The count is checked against the span before any record is removed: for rows 3 to 5 more
    // than 3 records cannot be right.
    if (last < first || count > lines)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // Every record of the span goes; the stored ones come back in their place.
    const int top = std::min(last, rows ? GetLastRowRecord() : GetLastColumnRecord());
    // The stored form carries no conditional formats: the lines keep theirs.
    KeptLineConditionals kept(*this, rows, first, last);
    // The walk goes from the last record down, so removals cannot shift the end of the range still
    // to be visited.
    for (int i = top; i >= first; --i)
        rows ? RemoveRowRecord(i) : RemoveColumnRecord(i);
    long long previous = -1;
    for (DWORD n = 0; n < count; ++n) {
        DWORD index = 0;
        auto rec = std::make_unique<CSRCFormat>();
        ar >> index >> rec->size >> rec->restoreSize >> rec->pageBreak;
        if (index < DWORD(first) || index > DWORD(last) || (long long)index <= previous)
            AfxThrowArchiveException(CArchiveException::badIndex);
        previous = index;
        rec->Read(ar);
        rows ? SetRowFormat(int(index), std::move(rec)) : SetColumnFormat(int(index), std::move(rec));
    }
}

// ---- archive ----

void CSTable::WriteCells(CArchive& ar) const
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    // Read takes these values in the same order and types, then the default record, the columns,
    // the rows and the cells; a change here needs the same change there.
    ar << int(IsShowingFormulas()) << int(m_showGrid) << int(m_showPageBreaks) << m_zoom;
    GetDefaultRecord().Write(ar);
    WriteLineRecords(ar, false, 0, GetLastColumn());
    WriteLineRecords(ar, true, 0, GetLastRow());
    CSViewTable::WriteCells(ar);
}

void CSTable::Read(CArchive& ar)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    int formulas = 0, grid = 1, breaks = 1;
    ar >> formulas >> grid >> breaks >> m_zoom;
    SetShowFormulas(formulas != 0);
    m_showGrid = grid != 0;
    m_showPageBreaks = breaks != 0;
    // The default record comes before the line records and cells, in the order WriteCells stored
    // them.
    GetDefaultRecord().Read(ar);
    ReadLineRecords(ar, false, 0, GetLastColumn());
    ReadLineRecords(ar, true, 0, GetLastRow());
    CSViewTable::Read(ar);
}

void CSTable::ResetSheet()
{
    // The undo state is started afresh last, once the cells and line records are gone, since the
    // old steps describe contents that no longer exist.
    Revert();
    FreeAllCells();
    ResetRowsAndColumns();
    InitUndoState();
}
