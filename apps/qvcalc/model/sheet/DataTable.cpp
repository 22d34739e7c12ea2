/*
 * Carries out the sheet operations that touch many cells: merging, clearing, inserting, deleting,
 * moving, formatting, filling, searching, sorting and totals. Most of them cut the range to the
 * used area, walk it cell by cell inside a BeginSession/EndSession pair and report steps to the
 * progress state. A merged region is recorded in its anchor's span and also in a list, a count by
 * anchor and a position index, and these must change together. Cell pointers do not outlive calls
 * that unmerge, clear or format, since those may delete cells, so the code looks cells up again
 * afterwards.
 */
#include "apps/qvcalc/model/sheet/DataTable.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/CustomFillLists.h"
#include "apps/qvcalc/frame/FillSeed.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/CellName.h"
#include "platform/mfc/Archive.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/FindData.h"
#include "support/qvcells/Functions.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>
#include <cmath>

namespace {

// The border base of merging: the four border styles set, each side's style 1.
CSFormat BorderBase()
{
    CSFormat b;
    b.Record().flags = CSCF_LEFTSTYLE | CSCF_TOPSTYLE | CSCF_RIGHTSTYLE | CSCF_BOTTOMSTYLE;
    // One byte per side, side n at bit 8 * n, the layout ApplyOutline also writes.
    b.Record().borders = 0x01010101;
    b.Record().extra = 0;
    return b;
}

// format takes other over base: what other sets that base does not already give.
void TakeOver(CSFormat& format, const CSFormat& other, const CSFormat& base)
{
    format.Engine().Merge(other.Engine(), base.Engine());
    format.Record().MergeDifference(other.Record(), base.Record());
}

// Packs the row into the high 32 bits and the column into the low 32, so column 2, row 3 gives
// 0x300000002. The casts to unsigned keep a negative column from spreading its sign into the row
// half.
unsigned long long AnchorKey(int col, int row)
{
    return (static_cast<unsigned long long>(static_cast<unsigned>(row)) << 32) | static_cast<unsigned>(col);
}

// An inverted range counts as no cells, which is what CutToUsed yields for a range beyond the used
// area. The product is formed in 64 bits.
long long CellsOf(const CSRange& r)
{
    if (r.right < r.left || r.bottom < r.top)
        return 0;
    return (long long)(r.right - r.left + 1) * (r.bottom - r.top + 1);
}

} // namespace

CSDataTable::CSDataTable(std::u16string_view name, CSWorkbook* workbook) : CSCellContainer(name), m_workbook(workbook)
{
}

CSDataTable::~CSDataTable() = default;

// The result may be inverted: columns 5 to 9 on a sheet used up to column 3 become 5 to 3. Callers
// rely on their loops then running zero times, and on CellsOf answering 0.
CSRange CSDataTable::CutToUsed(const CSRange& range) const
{
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    return CSRange{std::max(range.left, 0), std::max(range.top, 0), std::min(range.right, highCol),
                   std::min(range.bottom, highRow)};
}

// ---- merged regions ----

void CSDataTable::MergeCells(const CSRange& range, const CSFormat* outline)
{
    // The anchor keeps its value while the covered cells lose theirs. Their formats are gathered
    // into w, which is then applied to the whole range, and the region is recorded last.
    if (!IsValidRange(range) || range.left > range.right || range.top > range.bottom)
        return;
    cells::CTX& c = *ctx();
    BeginSession();
    CSCell* anchor = GetOrCreateCell(WORD(range.top), BYTE(range.left));
    // An anchor that already heads a region gives that one up first. UnmergeAt clears formats and
    // may delete the cell, so the pointer is fetched again.
    if (anchor->IsMerged()) {
        UnmergeAt(range.left, range.top);
        anchor = GetOrCreateCell(WORD(range.top), BYTE(range.left));
    }
    CSFormat f;
    anchor->GetFormat(f);
    // w starts as the anchor's format f, collects from the covered cells in the loop, and takes f
    // once more after it. f itself stays unchanged, as the covered cells are given it.
    CSFormat w = f;
    const CSFormat base = BorderBase();
    const bool filled = f.Record().IsSet(CSCF_BACKGROUND);
    const COLORREF colour = filled ? PaletteIndexToRGB(f.Record().background) : CSAppSettings::Get().backgroundColor;
    // The span counts the columns and rows beyond the anchor, so A1:C2 stores 2 and 1. It has to
    // be set before the outline is applied below, because ApplyOutline recognises a merged region
    // by this span.
    anchor->SetMergeSpan(range.right - range.left, range.bottom - range.top);
    for (int col = range.left; col <= range.right; ++col)
        for (int row = range.top; row <= range.bottom; ++row) {
            if (col == range.left && row == range.top)
                continue;
            CSCell* cell = GetOrCreateCell(WORD(row), BYTE(col));
            // A covered cell may itself head another region, which has to be dissolved or its span
            // and list entry would survive under the new one.
            if (cell->IsMerged()) {
                UnmergeAt(col, row);
                cell = GetOrCreateCell(WORD(row), BYTE(col));
            }
            CSFormat s;
            cell->GetFormat(s);
            // The low nine flags and the extra byte are dropped from this copy, so they do not
            // reach w. Where the anchor has a fill, its colour replaces the covered cell's own.
            s.Record().flags &= ~DWORD(0x1FF);
            s.Record().extra = 0;
            if (filled)
                s.Record().SetBackground(NearestAppPaletteIndex(colour));
            TakeOver(w, s, base);
            // The covered cell is emptied only after its format has been read into s.
            cell->Clear(c, CSCLEAR_ALL);
            cell->ApplyFormat(c, f);
            cell->SetValue(c, CCCellValue());
        }
    TakeOver(w, f, base);
    ApplyFormatToRange(range, w, outline);
    // The list, the anchor count and the index take the region together. UnmergeAt undoes the
    // three in the same way.
    m_merged.push_back(range);
    ++m_mergedAnchors[AnchorKey(range.left, range.top)];
    m_mergedIndex.Add(range);
    // The format pass deletes cells it finds empty, so the earlier anchor pointer cannot be used
    // here.
    anchor = FindCell(WORD(range.top), BYTE(range.left));
    // The note of a region wider than one column is kept on its top right cell; UnmergeAt brings
    // it back to the anchor. For A1:C2 it moves from A1 to C1.
    if (anchor && anchor->GetComment() && range.right != range.left) {
        CSCell* topRight = GetOrCreateCell(WORD(range.top), BYTE(range.right));
        // The text is copied out before the old note is dropped. A new note object is built
        // because it is constructed for the cell that holds it.
        std::u16string text = anchor->GetComment()->GetText();
        anchor->SetComment(nullptr);
        auto moved = std::make_unique<CSCommentData>(topRight);
        moved->SetText(std::move(text));
        topRight->SetComment(std::move(moved));
    }
    NotifyRegionChanged(range);
    EndSession();
}

// Dissolves the region anchored at this position. Other positions, covered ones included, pass
// through without effect, so callers may try cell after cell. The anchor's format without its
// borders goes back to the former region, and its borders return as the outline.
void CSDataTable::UnmergeAt(int col, int row)
{
    if (!IsInBounds(col, row))
        return;
    cells::CTX& c = *ctx();
    CSCell* cell = FindCell(WORD(row), BYTE(col));
    // Stays a default format when the anchor cell does not exist; the list entry can still be
    // removed below.
    CSFormat f;
    if (cell)
        cell->GetFormat(f);
    CSFormat w;
    // w takes the borders before they are stripped from f. Later f formats the inside and w the
    // outer edge; with the borders left in f, they would be drawn around the inner cells too.
    TakeOver(w, f, BorderBase());
    f.Record().flags &= ~DWORD(CSCF_BORDERS);
    if (cell && cell->IsMerged()) {
        const int right = col + cell->GetMergeColumns(), bottom = row + cell->GetMergeRows();
        // Reverses the note's move in MergeCells. The limit of 255 matters because the cast to
        // BYTE would turn column 256 into column 0.
        if (right != col)
            if (CSCell* topRight = FindCell(WORD(row), BYTE(std::min(right, 255)))) {
                if (CSCommentData* note = topRight->GetComment()) {
                    auto back = std::make_unique<CSCommentData>(cell);
                    back->SetText(note->GetText());
                    topRight->SetComment(nullptr);
                    cell->SetComment(std::move(back));
                }
            }
        for (int x = col; x <= std::min(right, 255); ++x)
            for (int y = row; y <= std::min(bottom, 65535); ++y)
                if (!(x == col && y == row))
                    if (CSCell* covered = FindCell(WORD(y), BYTE(x)))
                        covered->SetValue(c, CCCellValue());
        // The span is zeroed before ClearRange runs, as that treats a cell with a span as a merged
        // anchor.
        cell->SetMergeSpan(0, 0);
    }
    // A keyed lookup that spares the linear search of the list for positions that head no region.
    if (!HasMergedAnchor(col, row))
        return;
    auto it = std::find_if(m_merged.begin(), m_merged.end(),
                           [&](const CSRange& r) { return r.left == col && r.top == row; });
    if (it == m_merged.end())
        return;
    // A copy, since the list entry is erased before the rectangle is last used.
    const CSRange rect = *it;
    // Announced while the region is still on record.
    NotifyRegionChanged(rect);
    m_merged.erase(it);
    m_mergedIndex.Remove(rect);
    // The key goes once its count reaches zero, so HasMergedAnchor can test for mere presence.
    if (auto a = m_mergedAnchors.find(AnchorKey(col, row)); a != m_mergedAnchors.end() && --a->second <= 0)
        m_mergedAnchors.erase(a);
    // Formats are cleared after the records are gone. Clearing can delete cells, and OnRemoveCell
    // leads back to UnmergeAt; such a call finds no anchor entry and ends at once.
    ClearRange(rect, CSCLEAR_FORMATS);
    ApplyFormatToRange(rect, f, &w);
}

// Accepts corners in either order. A region is dissolved if its anchor lies in the range; one that
// merely reaches into it from outside stays.
void CSDataTable::UnmergeRange(const CSRange& range)
{
    const int top = std::min(range.top, range.bottom), bottom = std::max(range.top, range.bottom);
    for (int col = std::min(range.left, range.right); col <= std::max(range.left, range.right); ++col)
        for (int row = top; row <= bottom; ++row) {
            // Tested at each position, as the previous step may have removed the last region.
            if (m_merged.empty())
                return;
            UnmergeAt(col, row);
        }
}

// True for the anchor as well as for covered positions, unlike HasMergedAnchor, which answers for
// the top left position alone.
bool CSDataTable::IsInMergedRegion(int col, int row) const
{
    return m_mergedIndex.FindAt(col, row) != nullptr;
}

bool CSDataTable::HasMergedAnchor(int col, int row) const
{
    return m_mergedAnchors.count(AnchorKey(col, row)) != 0;
}

// True when the range matches a region exactly. It reads the anchor's span and not the list, so it
// already holds in MergeCells before the region is listed.
bool CSDataTable::IsMergedRegion(const CSRange& range) const
{
    if (!IsInBounds(range.left, range.top))
        return false;
    const CSCell* anchor = FindCell(WORD(range.top), BYTE(range.left));
    return anchor && anchor->IsMerged() && range.left + anchor->GetMergeColumns() == range.right &&
           range.top + anchor->GetMergeRows() == range.bottom;
}

// The rectangle is worked out first because UnmergeAt zeroes the span. An anchor at B2 with span 2
// and 1 gives B2:D3. The anchor may be deleted on the way, so it is not touched after that.
BOOL CSDataTable::ClearMergedAnchor(CSCell& anchor, int kinds)
{
    const int col = anchor.GetCol(), row = anchor.GetRow();
    const CSRange rect{col, row, col + anchor.GetMergeColumns(), row + anchor.GetMergeRows()};
    UnmergeAt(col, row);
    ClearRange(rect, kinds);
    return TRUE;
}

// Keeps the region records from outliving their anchor. UnmergeAt still removes the list entry
// when the cell can no longer be found.
void CSDataTable::OnRemoveCell(BYTE col, WORD row, CSCell* cell)
{
    CSCellContainer::OnRemoveCell(col, row, cell);
    UnmergeAt(col, row);
}

// ---- block operations ----

void CSDataTable::ClearRange(const CSRange& range, int what)
{
    // Clearing the formats of whole rows or columns reports each cell as changed, with the same
    // value and format given as old and new.
    const bool reset = what == CSCLEAR_FORMATS && (IsWholeRows(range) || IsWholeColumns(range));
    const CSRange r = CutToUsed(range);
    cells::CTX& c = *ctx();
    // The total counts positions, while steps are counted for cells found, so a sparse range ends
    // below its total.
    SetProgressRange(0, int(std::min<long long>(CellsOf(r), 0x7FFFFFFF)));
    BeginSession();
    int step = 0;
    for (int col = r.left; col <= r.right; ++col) {
        // Empty columns, and below them empty rows, are skipped without looking up their cells.
        if (!GetColumnCount(col))
            continue;
        for (int row = r.top; row <= r.bottom; ++row) {
            if (!HasCellsInRow(row))
                continue;
            CSCell* cell = FindCell(WORD(row), BYTE(col));
            if (!cell)
                continue;
            if (cell->IsMerged()) {
                // Clearing an anchor may take the cell itself away, so it is looked up again and,
                // if still there, cleared once more like an ordinary cell.
                cell->Clear(c, what);
                cell = FindCell(WORD(row), BYTE(col));
                if (!cell)
                    continue;
            }
            cell->Clear(c, what);
            if (reset) {
                CSFormat now;
                cell->GetFormat(now);
                NotifyCellChanged(*cell, cell->GetValue(), now, cell->GetValue(), now);
            }
            // A cell left empty is dropped to keep the sheet sparse, unless IsValidated holds it.
            // The other block operations end with the same rule.
            if (cell->IsEmpty() && !IsValidated(cell))
                DeleteCell(BYTE(col), WORD(row));
            StepProgress(++step);
        }
    }
    EndSession();
}

// Unlike ClearRange, this removes the cells themselves, whether or not a format or validation
// remains. It opens no session; DeleteCells and InsertCells call it within theirs.
void CSDataTable::DeleteRangeCells(const CSRange& range)
{
    const CSRange r = CutToUsed(range);
    cells::CTX& c = *ctx();
    for (int col = r.left; col <= r.right; ++col) {
        if (!GetColumnCount(col))
            continue;
        for (int row = r.top; row <= r.bottom; ++row) {
            CSCell* cell = FindCell(WORD(row), BYTE(col));
            if (!cell)
                continue;
            if (cell->IsMerged())
                UnmergeAt(col, row);
            // Unmerging may already have deleted the cell.
            if ((cell = FindCell(WORD(row), BYTE(col))) != nullptr) {
                cell->Clear(c, CSCLEAR_VALUES | CSCLEAR_FORMULAS | CSCLEAR_COMMENT);
                DeleteCell(BYTE(col), WORD(row));
            }
        }
    }
}

void CSDataTable::DeleteCells(const CSRange& range, bool shiftLeft)
{
    // The order matters: references are noted while the cells are still in place, then the range
    // is emptied, names are adjusted, the rest moves up to close the gap, and the noted references
    // are shifted. Deleting B2:C3 to the left moves D2 and everything right of it in rows 2 and 3
    // by -2.
    const int width = range.right - range.left + 1, height = range.bottom - range.top + 1;
    BeginSession();
    const CCLineRefs noted = NoteLineReferences(range, shiftLeft, false);
    BeforeDeleteRange(range);
    NextProgressStage(20);
    DeleteRangeCells(range);
    NextProgressStage(80);
    AdjustNamesForDelete(range, shiftLeft);
    // When the range ends at the last column or row, the block to move starts past the sheet's
    // edge, and MoveBlock finds no cells to move.
    if (shiftLeft)
        MoveBlock({range.right + 1, range.top, GetLastColumn(), range.bottom}, -width, 0, 0, IsWholeColumns(range));
    else
        MoveBlock({range.left, range.bottom + 1, range.right, GetLastRow()}, 0, -height, 0, IsWholeRows(range));
    ShiftRegionReferences(range, shiftLeft, false, noted);
    EndSession();
}

void CSDataTable::InsertCells(const CSRange& range, bool shiftRight)
{
    // Works like DeleteCells with the shift reversed, except that the names are adjusted last. The
    // cells removed lie at the far edge and not in the range itself.
    const int width = range.right - range.left + 1, height = range.bottom - range.top + 1;
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    BeginSession();
    const CCLineRefs noted = NoteLineReferences(range, shiftRight, true);
    // The last columns or rows, as many as are inserted, would be pushed off the sheet. Inserting
    // two columns empties columns 254 and 255 in the affected rows before the block moves.
    const CSRange pushed = shiftRight ? CSRange{GetLastColumn() - width + 1, range.top, GetLastColumn(), range.bottom}
                                      : CSRange{range.left, GetLastRow() - height + 1, range.right, GetLastRow()};
    BeforeDeleteRange(pushed);
    NextProgressStage(20);
    DeleteRangeCells(pushed);
    NextProgressStage(80);
    if (shiftRight)
        MoveBlock({range.left, range.top, highCol, range.bottom}, width, 0, 0, IsWholeColumns(range));
    else
        MoveBlock({range.left, range.top, range.right, highRow}, 0, height, 0, IsWholeRows(range));
    ShiftRegionReferences(range, shiftRight, true, noted);
    AdjustNamesForInsert(range, shiftRight);
    EndSession();
}

// Records the references that an insertion or deletion will affect. It must run before the cells
// move, and its result goes to ShiftRegionReferences with the same range and flags. Without a cell
// manager the record is empty.
CCLineRefs CSDataTable::NoteLineReferences(const CSRange& range, bool sideways, bool inserted, bool othersOnly)
{
    CCCellManager* mgr = ctx() ? ctx()->GetCellManager() : nullptr;
    if (!mgr)
        return {};
    const int width = range.right - range.left + 1, height = range.bottom - range.top + 1;
    // The size is signed: inserting C1:D5 sideways passes rows 0 to 4, start column 2 and +2;
    // deleting it passes -2.
    if (sideways)
        return CCCell::NoteLineRefs(*mgr, false, range.top, range.bottom, range.left, inserted ? width : -width, othersOnly);
    return CCCell::NoteLineRefs(*mgr, true, range.left, range.right, range.top, inserted ? height : -height, othersOnly);
}

// Second half of the pair begun by NoteLineReferences. The arguments are built the same way, so
// that the record in noted fits the shift.
void CSDataTable::ShiftRegionReferences(const CSRange& range, bool sideways, bool inserted, const CCLineRefs& noted,
                                        bool othersOnly)
{
    CCCellManager* mgr = ctx() ? ctx()->GetCellManager() : nullptr;
    if (!mgr)
        return;
    const int width = range.right - range.left + 1, height = range.bottom - range.top + 1;
    if (sideways)
        CCCell::ShiftRegionRefs(*mgr, false, range.top, range.bottom, range.left, inserted ? width : -width, &noted,
                                othersOnly);
    else
        CCCell::ShiftRegionRefs(*mgr, true, range.left, range.right, range.top, inserted ? height : -height, &noted,
                                othersOnly);
}

// No cells move in this sheet here, so noting and shifting can follow each other directly.
void CSDataTable::ShiftOtherSheetsReferences(const CSRange& range, bool sideways, bool inserted)
{
    const CCLineRefs noted = NoteLineReferences(range, sideways, inserted, true);
    ShiftRegionReferences(range, sideways, inserted, noted, true);
}

// Mode 0 is a move and takes the names along; other modes copy and leave the names where they are.
void CSDataTable::MoveCells(const CSRange& range, int dx, int dy, int mode, int)
{
    if (mode == 0)
        MoveNamedArea(range, dx, dy);
    MoveBlock(range, dx, dy, mode, false);
}

void CSDataTable::CopyCellWithOffset(int fromCol, int fromRow, int toCol, int toRow, int mode)
{
    CSCell* source = FindCell(WORD(fromRow), BYTE(fromCol));
    // A missing source cell stands for a blank, so the target is deleted instead of keeping its
    // old content.
    if (!source) {
        DeleteCell(BYTE(toCol), WORD(toRow));
        return;
    }
    CSCell* target = GetOrCreateCell(WORD(toRow), BYTE(toCol));
    CSPasteOptions options;
    options.mode = mode;
    options.sourceSheet = this;
    target->PasteFrom(*ctx(), source, options);
    if (target->IsEmpty() && !IsValidated(target))
        DeleteCell(BYTE(toCol), WORD(toRow));
}

void CSDataTable::MoveBlock(const CSRange& range, int dx, int dy, int mode, bool wholeLines)
{
    // With no offset, source and target coincide, and unmerging and merging again would be wasted
    // work.
    if (dx == 0 && dy == 0)
        return;
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    CSRange src = range;
    // When the sheet is used up to its last column, the source is cut so that its target still
    // fits: a move by 3 stops at column 252, which lands on 255. A move to the left needs no such
    // cut. Rows follow the same rule.
    src.right = std::min(src.right, highCol == GetLastColumn() ? std::min(GetLastColumn() - dx, GetLastColumn()) : highCol);
    src.bottom = std::min(src.bottom, highRow == GetLastRow() ? std::min(GetLastRow() - dy, GetLastRow()) : highRow);
    src.left = std::max(src.left, 0);
    src.top = std::max(src.top, 0);
    const CSRange target{src.left + dx, src.top + dy, src.right + dx, src.bottom + dy};
    SetProgressRange(0, int(std::min<long long>(CellsOf(src), 0x7FFFFFFF)));
    BeginSession();

    // Regions are judged against the range as given: covered cells without content need not
    // exist, so a region may reach past the used area that the cells were cut to.
    std::vector<CSRange> carried;
    for (const CSRange& r : m_merged)
        if (r.left >= range.left && r.right <= range.right && r.top >= range.top && r.bottom <= range.bottom)
            carried.push_back(r);
    // A move dissolves the regions at the old place before their cells travel, and they are merged
    // again at the new one. A copy leaves the originals merged.
    if (mode == 0 && !carried.empty())
        UnmergeRange(src);
    // Walks a copy, as UnmergeAt erases from the list. An entry may have gone through an earlier
    // call in this loop, hence the check that it is still listed.
    for (const CSRange r : std::vector<CSRange>(m_merged)) {
        const bool listed = std::find(m_merged.begin(), m_merged.end(), r) != m_merged.end();
        // Regions that overlap the target are dissolved, or incoming cells would land under a
        // foreign merge.
        if (listed && r.left <= target.right && target.left <= r.right && r.top <= target.bottom &&
            target.top <= r.bottom) {
            NotifyRegionChanged(r);
            UnmergeAt(r.left, r.top);
        }
    }

    // The loops below end when the counter equals the last position, which an inverted source
    // would never meet, so it is kept out here.
    if (src.left <= src.right && src.top <= src.bottom) {
        // The walk starts at the side the block moves towards, so a source cell is taken before it
        // is overwritten. Moving A1:C1 right by one handles C, then B, then A.
        const int colStep = dx > 0 ? -1 : 1, rowStep = dy > 0 ? -1 : 1;
        const int col0 = dx > 0 ? src.right : src.left, col1 = dx > 0 ? src.left : src.right;
        const int row0 = dy > 0 ? src.bottom : src.top, row1 = dy > 0 ? src.top : src.bottom;
        int step = 0;
        for (int col = col0;; col += colStep) {
            const int toCol = col + dx;
            // The target column counts too: where the source is blank, cells at the target still
            // have to be replaced by blanks.
            if (IsInBounds(toCol, 0) && (GetColumnCount(col) || GetColumnCount(toCol))) {
                for (int row = row0;; row += rowStep) {
                    const int toRow = row + dy;
                    if (IsInBounds(toCol, toRow) && (HasCellsInRow(row) || HasCellsInRow(toRow))) {
                        if (mode == 0)
                            MoveCell(BYTE(col), WORD(row), BYTE(toCol), WORD(toRow), wholeLines);
                        else
                            CopyCellWithOffset(col, row, toCol, toRow, mode);
                        StepProgress(++step);
                    }
                    if (row == row1)
                        break;
                }
            }
            if (col == col1)
                break;
        }
    }

    for (const CSRange& old : carried) {
        // Regions are built anew at the offset from their old rectangles. One that would leave the
        // sheet is not merged again.
        const CSRange moved{old.left + dx, old.top + dy, old.right + dx, old.bottom + dy};
        NotifyRegionChanged(old);
        if (IsValidRange(moved))
            MergeCellsWithOutline(moved);
        NotifyRegionChanged(moved);
    }
    // Positions without cells were passed over without a step, so progress is brought to its end
    // here.
    StepProgress(m_progressTotal);
    EndSession();
}

// ---- range primitives ----

void CSDataTable::ApplyFormatToRange(const CSRange& range, const CSFormat& format, const CSFormat* outline)
{
    // Reaches cells that already exist; blank places get nothing, in contrast to
    // ApplyFormatToAllCells. For whole rows or columns each cell is also reported as changed.
    const bool whole = IsWholeColumns(range) || IsWholeRows(range);
    const CSRange r = CutToUsed(range);
    cells::CTX& c = *ctx();
    BeginSession();
    int step = 0;
    for (int col = r.left; col <= r.right; ++col) {
        if (!GetColumnCount(col))
            continue;
        for (int row = r.top; row <= r.bottom; ++row) {
            CSCell* cell = HasCellsInRow(row) ? FindCell(WORD(row), BYTE(col)) : nullptr;
            if (!cell)
                continue;
            cell->ApplyFormat(c, format);
            if (whole) {
                CSFormat now;
                cell->GetFormat(now);
                NotifyCellChanged(*cell, cell->GetValue(), now, cell->GetValue(), now);
            }
            if (cell->IsEmpty() && !IsValidated(cell))
                DeleteCell(BYTE(col), WORD(row));
            StepProgress(++step);
        }
    }
    // The outline follows the range as given, not the part cut to the used area, and creates cells
    // along the edge where there are none.
    if (outline)
        ApplyOutline(range, *outline, step);
    EndSession();
}

void CSDataTable::ApplyFormatToAllCells(const CSRange& range, CSFormat& format, const CSFormat* outline)
{
    // Creates a cell at each position and does not delete the empty ones, so the format holds on
    // blank places too.
    if (!IsValidRange(range))
        return;
    cells::CTX& c = *ctx();
    BeginSession();
    int step = 0;
    for (int col = range.left; col <= range.right; ++col)
        for (int row = range.top; row <= range.bottom; ++row) {
            GetOrCreateCell(WORD(row), BYTE(col))->ApplyFormat(c, format);
            StepProgress(++step);
        }
    // The caller's format is changed on return: the no-fill flag is gone.
    format.Record().flags &= ~DWORD(CSCF_NOFILL);
    if (outline)
        ApplyOutline(range, *outline, step);
    EndSession();
}

// Puts each border on the cells of its own edge. The sides are numbered 0 left, 1 top, 2 right, 3
// bottom, in the tables and in the bit positions. firstStep continues the caller's progress count.
void CSDataTable::ApplyOutline(const CSRange& range, const CSFormat& outline, int firstStep)
{
    if (!IsValidRange(range))
        return;
    cells::CTX& c = *ctx();
    // The anchor of a merged region also takes the complete outline, besides the edge cells
    // treated below.
    if (IsMergedRegion(range))
        GetOrCreateCell(WORD(range.top), BYTE(range.left))->ApplyFormat(c, outline);
    static constexpr DWORD kStyle[4] = {CSCF_LEFTSTYLE, CSCF_TOPSTYLE, CSCF_RIGHTSTYLE, CSCF_BOTTOMSTYLE};
    static constexpr DWORD kColor[4] = {CSCF_LEFTCOLOR, CSCF_TOPCOLOR, CSCF_RIGHTCOLOR, CSCF_BOTTOMCOLOR};
    const CSCellFormat& o = outline.Record();
    int step = firstStep;
    for (int side = 0; side < 4; ++side) {
        if (!o.IsSet(kStyle[side]))
            continue;
        // A fresh format for each side carries that side alone. An inner cell on the left edge
        // thus gains a left border and no other; a corner cell is visited once for each of its two
        // sides.
        CSFormat scratch;
        CSCellFormat& s = scratch.Record();
        s.flags |= kStyle[side];
        // Moves the style into the side's byte: style 3 on the right, side 2, becomes 0x00030000.
        s.borders |= DWORD(o.GetBorderStyle(side)) << (8 * side);
        s.extra = BYTE(s.extra | (o.extra & (1 << side)));
        if (o.IsSet(kColor[side]))
            s.SetBorderColor(side, o.GetBorderColor(side));
        const bool vertical = side == 0 || side == 2;
        const int fixed = side == 0 ? range.left : side == 1 ? range.top : side == 2 ? range.right : range.bottom;
        const int from = vertical ? range.top : range.left, to = vertical ? range.bottom : range.right;
        for (int i = from; i <= to; ++i) {
            const int col = vertical ? fixed : i, row = vertical ? i : fixed;
            CSCell* cell = GetOrCreateCell(WORD(row), BYTE(col));
            cell->ApplyFormat(c, scratch);
            if (cell->IsEmpty() && !IsValidated(cell))
                DeleteCell(BYTE(col), WORD(row));
            StepProgress(++step);
        }
    }
}

void CSDataTable::SetTextInRange(const CSRange& range, std::u16string_view text, const CSFormat& format)
{
    if (!IsValidRange(range))
        return;
    cells::CTX& c = *ctx();
    // A string_view need not end in a zero, while SetText is given a plain pointer, so the text is
    // copied once for the whole range.
    const std::u16string value(text);
    BeginSession();
    int step = 0;
    for (int col = range.left; col <= range.right; ++col)
        for (int row = range.top; row <= range.bottom; ++row) {
            CSCell* cell = GetOrCreateCell(WORD(row), BYTE(col));
            cell->SetText(c, value.c_str());
            cell->ApplyFormat(c, format);
            // Setting an empty text can leave nothing in the cell, which is then removed.
            if (cell->IsEmpty() && !IsValidated(cell))
                DeleteCell(BYTE(col), WORD(row));
            StepProgress(++step);
        }
    EndSession();
}

// ---- progress and calculation ----

void CSDataTable::BeginProgress(int span)
{
    // Starts the scale at zero with the first stage covering span percent. NextProgressStage then
    // adds the finished stage's span to the base, so stages of 20 and 80 run from 0 to 20 and from
    // 20 to 100.
    m_progressBase = 0;
    m_progressSpan = span;
    m_progressOffset = 0;
    m_progressTotal = 100;
}

void CSDataTable::SetProgressForRange(const CSRange& range, int extra)
{
    // extra stands for steps beyond the cells; the sum is capped so that it fits an int.
    m_progressTotal = int(std::min<long long>(CellsOf(CutToUsed(range)) + extra, 0x7FFFFFFF));
}

void CSDataTable::NextProgressStage(int span)
{
    m_progressBase += m_progressSpan;
    m_progressSpan = span;
}

int CSDataTable::ProgressPercent(int step) const
{
    // Guards the division below; an empty range can make the total zero.
    if (m_progressTotal == 0)
        return m_progressBase;
    const long long num = (long long)(step + m_progressOffset) * m_progressSpan;
    // Half the total is added, or subtracted for a negative count, so the division rounds to the
    // nearest percent. Two steps of 3 over a span of 100 give (200 + 1) / 3 = 67.
    const long long half = m_progressTotal / 2;
    return m_progressBase + int((num >= 0 ? num + half : num - half) / m_progressTotal);
}

void CSDataTable::SetAutoCalc(BOOL on, bool apply)
{
    const BOOL was = m_autoCalc;
    // The setting is held here and passed on to CCCellManager, so the two must be changed
    // together. Without apply nothing is recalculated or discarded.
    m_autoCalc = on;
    CCCellManager::SetAutoCalc(on);
    if (!apply)
        return;
    // Work follows only from a real change: switching on recalculates the formulas, switching off
    // empties the two lists.
    if (on && !was) {
        RecalculateAll();
    } else if (!on && was) {
        GetIdleList().Empty();
        GetFormulaList().Empty();
    }
}

void CSDataTable::RecalculateAll()
{
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    // Goes through the used area and sets up the recalculation of cells whose formula is valid;
    // the rest are passed by.
    EnumCells(0, 0, highCol, highRow, [this](CCCell* cell, int, int) {
        if (cell->IsValidFormula())
            InitFormulaRecalc(cell);
        return true;
    });
    EndProgress();
}

// ---- archive ----

void CSDataTable::WriteCells(CArchive& ar) const
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    // The order is part of the stored form: the setting, the names, then the cells. Read has to
    // take them back in the same order.
    ar << int(m_autoCalc);
    StoreNames(ar);
    CSCellContainer::WriteCells(ar);
}

void CSDataTable::Read(CArchive& ar)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    int autoCalc = 1;
    ar >> autoCalc;
    m_autoCalc = autoCalc != 0;
    CCCellManager::SetAutoCalc(m_autoCalc);
    LoadNames(ar);
    // The old regions are dropped before the cells are replaced; the new ones are rebuilt from the
    // loaded cells' spans.
    m_merged.clear();
    m_mergedAnchors.clear();
    m_mergedIndex.Clear();
    CSCellContainer::Read(ar);
    RebuildMergedList();
}

void CSDataTable::LoadMergedRegion(const CSRange& range)
{
    if (!IsValidRange(range) || range.left > range.right || range.top > range.bottom)
        return;
    // A region that meets one already recorded is ignored, so the earlier one wins and recorded
    // regions do not overlap through this path.
    if (m_mergedIndex.AnyMeeting(range))
        return;
    // Sets the span and the records without touching formats, notes or covered cells, unlike
    // MergeCells.
    GetOrCreateCell(WORD(range.top), BYTE(range.left))->SetMergeSpan(range.right - range.left, range.bottom - range.top);
    m_merged.push_back(range);
    ++m_mergedAnchors[AnchorKey(range.left, range.top)];
    m_mergedIndex.Add(range);
}

void CSDataTable::RebuildMergedList()
{
    // The regions travel in their anchors' spans; the list is rebuilt from them so that list
    // and anchors agree, in position order.
    m_merged.clear();
    m_mergedAnchors.clear();
    m_mergedIndex.Clear();
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    for (int row = 0; row <= highRow; ++row)
        for (int col = 0; col <= highCol; ++col)
            if (const CSCell* cell = HasCellsInRow(row) ? FindCell(WORD(row), BYTE(col)) : nullptr)
                if (cell->IsMerged()) {
                    // A span reaching past the sheet is cut in the list: an anchor in column 254
                    // with three further columns is listed up to 255. The anchor's own span stays
                    // as it was.
                    m_merged.push_back({col, row, std::min(col + cell->GetMergeColumns(), 255),
                                        std::min(row + cell->GetMergeRows(), 65535)});
                    ++m_mergedAnchors[AnchorKey(col, row)];
                    m_mergedIndex.Add(m_merged.back());
                }
}

// ---- fills ----

void CSDataTable::FillSeries(const CSRange& range, const CSFillSeries& series)
{
    if (!IsValidRange(range) || range.left > range.right || range.top > range.bottom)
        return;
    // The start value becomes a seed, and ValueAt derives the nth value from it. A step that is no
    // number counts as 0.
    CSFillSeed seed;
    CSFillSeed::FromValue(seed, series.start);
    const double step = series.step.IsNumber() ? series.step.GetDouble() : 0;
    int col = series.startCol, row = series.startRow;
    // A start outside the range would never come round again: the walk starts at its first cell.
    if (col < range.left || col > range.right || row < range.top || row > range.bottom)
        col = range.left, row = range.top;
    const int startCol = col, startRow = row;
    cells::CTX& c = *ctx();
    SetProgressForRange(range, 0);
    BeginSession();
    // Each offset is n * step, not a running sum, so rounding errors do not pile up over a long
    // range.
    for (int n = 0;; ++n) {
        CCCellValue value = series.start;
        CSFillSeed::ValueAt(n * step, seed, value);
        GetOrCreateCell(WORD(row), BYTE(col))->SetValue(c, value);
        StepProgress(n);
        // Steps in the fill direction, turns to the next line at the edge and wraps at the last
        // corner. Filling A1:B2 to the right from B1 visits B1, A2, B2, A1 and stops on coming
        // back to B1.
        switch (series.direction) {
        case CSFILL_LEFT:
            if (--col < range.left) {
                col = range.right;
                if (--row < range.top)
                    row = range.bottom;
            }
            break;
        case CSFILL_RIGHT:
            if (++col > range.right) {
                col = range.left;
                if (++row > range.bottom)
                    row = range.top;
            }
            break;
        case CSFILL_UP:
            if (--row < range.top) {
                row = range.bottom;
                if (--col < range.left)
                    col = range.right;
            }
            break;
        default:
            if (++row > range.bottom) {
                row = range.top;
                if (++col > range.right)
                    col = range.left;
            }
            break;
        }
        if (col == startCol && row == startRow)
            break;
    }
    EndSession();
}

namespace {

// Brings two custom list seeds onto one list, since a text may stand in several lists. It first
// looks for the other text in the seed's list. The reverse is tried for the first pair only,
// because later on earlier cells have already been matched against the seed's list.
bool AlignListSeeds(CSFillSeed& seed, CSFillSeed& other, bool first, const CCCellValue& seedValue,
                    const CCCellValue& otherValue)
{
    if (seed.kind != 2 || other.kind != 2)
        return false;
    int entry = 0;
    if (FindInCustomFillList(seed.list, otherValue.GetText().str(), entry)) {
        other.list = seed.list;
        other.position = entry;
        return true;
    }
    if (first && FindInCustomFillList(other.list, seedValue.GetText().str(), entry)) {
        seed.list = other.list;
        seed.position = entry;
        return true;
    }
    return false;
}

// Tells whether a step ran over the list's end and came round. In a list of 12, going from 11 by
// +1 to entry 0 matches as 12 = 0 + 12; going from 0 by -1 to entry 11 matches as 11 - 12 = -1.
bool ListWrapsTo(int list, int index, double previous, double step)
{
    const CSFillList* l = GetCustomFillList(list);
    if (!l)
        return false;
    const double n = double(l->size());
    return step > 0 ? std::fabs(previous + step - (index + n)) < 1e-8 : std::fabs(index - n - (previous + step)) < 1e-8;
}

} // namespace

// Finds the constant difference between neighbouring cells of one row or column of the source,
// walking in the fill direction. If the cells form no single series, it sets seed.kind to 0 and
// returns the step without scaling it.
double CSDataTable::DetectSeriesStep(const CSRange& source, int direction, int line, CSFillSeed& seed) const
{
    if (seed.kind == 0)
        return 1;
    const bool rows = direction == CSFILL_LEFT || direction == CSFILL_RIGHT;
    const bool forward = direction == CSFILL_RIGHT || direction == CSFILL_DOWN;
    const int first = rows ? source.left : source.top, last = rows ? source.right : source.bottom;
    const int length = last - first + 1;
    auto cellAt = [&](int i) {
        return rows ? FindCell(WORD(line), BYTE(i)) : FindCell(WORD(i), BYTE(line));
    };
    const CSCell* seedCell = cellAt(forward ? first : last);
    const CCCellValue seedValue = seedCell ? seedCell->GetValue() : CCCellValue();
    double step = 1;
    double previous = seed.Number();
    bool firstVisit = true;
    for (int k = 1; k < length; ++k) {
        const CSCell* cell = cellAt(forward ? first + k : last - k);
        if (cell && cell->IsMerged()) {
            seed.kind = 0;
            break;
        }
        CSFillSeed candidate;
        // Blank cells and formula links count as an empty value, which is then tested against the
        // seed's family like the rest.
        const CCCellValue value = cell && !cell->IsFormulaLink() ? cell->GetValue() : CCCellValue();
        CSFillSeed::FromValue(candidate, value);
        if (!SameSeedFamily(seed, candidate) && !AlignListSeeds(seed, candidate, firstVisit, seedValue, value)) {
            seed.kind = 0;
            break;
        }
        double number = candidate.Number();
        if (firstVisit) {
            // AlignListSeeds may have moved the seed to another list, so its position is read
            // again before the first difference is taken.
            if (seed.kind == 2)
                previous = seed.position;
            step = number - previous;
            firstVisit = false;
        } else if (std::fabs(number - previous - step) > 1e-8) {
            if (seed.kind == 2 && ListWrapsTo(candidate.list, candidate.position, previous, step)) {
                // After a wrap the number counts on past the list's length. Entries 10, 11, 0, 1
                // of a list of 12 are taken as 10, 11, 12, 13, a steady step of 1.
                number = previous + step;
            } else {
                seed.kind = 0;
                break;
            }
        }
        previous = number;
    }
    if (seed.kind != 0)
        step *= length;
    return step;
}

// Makes one copy of a fill and sets its series value. Returns 1 for a copy made, 0 when the place
// is off the sheet or covered by a merged region.
int CSDataTable::FillCopyCell(const CSCell& source, int col, int row, const CSFillSeed& seed, double offset)
{
    if (!IsInBounds(col, row))
        return 0;
    // Inside a merged region only the anchor takes a copy.
    std::vector<CSRange> over;
    m_mergedIndex.AppendMeeting(CSRange{col, row, col, row}, over);
    for (const CSRange& r : over)
        if (!(r.left == col && r.top == row))
            return 0;
    cells::CTX& c = *ctx();
    CSCell* dest = GetOrCreateCell(WORD(row), BYTE(col));
    CSPasteOptions options;
    options.parts = 7;
    options.sourceSheet = this;
    dest->PasteFrom(c, const_cast<CSCell*>(&source), options);
    dest->CopyExtras(c, source);
    // A pasted formula stays as it is; plain values are moved along the series by offset.
    if (!dest->GetFormula()) {
        CCCellValue value = dest->GetValue();
        CSFillSeed::ValueAt(offset, seed, value);
        dest->SetValue(c, value);
    }
    // A merged source gives its copy a region of the same size, provided that fits on the sheet.
    if (source.IsMerged()) {
        const CSRange region{col, row, col + source.GetMergeColumns(), row + source.GetMergeRows()};
        if (IsValidRange(region))
            MergeCellsWithOutline(region);
    }
    // Merging runs a format pass that may delete cells, so dest is looked up again.
    if ((dest = FindCell(WORD(row), BYTE(col))) != nullptr && dest->IsEmpty() && !IsValidated(dest))
        DeleteCell(BYTE(col), WORD(row));
    return 1;
}

void CSDataTable::ReplicateFillCell(CSCell& cell, CSFillSeed& seed, const CSRange& source, const CSRange& target,
                                    int direction, double step)
{
    // The copies carry what the cell shows, inherited parts included; the cell keeps its own.
    CSFormat own;
    cell.GetFormat(own);
    cell.FlattenFormat(false);
    // A cell that was handed no seed continues from its own value. Formula links get none.
    if (seed.kind == 0 && !cell.IsFormulaLink())
        CSFillSeed::FromValue(seed, cell.GetValue());
    const int w = source.right - source.left + 1, h = source.bottom - source.top + 1;
    const int ox = cell.GetCol() - source.left, oy = cell.GetRow() - source.top;
    const bool backward = direction == CSFILL_LEFT || direction == CSFILL_UP;
    int k = 0;
    // k numbers the copies from 1, so the nth copy is n steps away from the source cell.
    auto fill = [&](int col, int row) {
        ++k;
        FillCopyCell(cell, col, row, seed, k * step);
    };
    // Keeps the cell's place within its block. Going backward, blocks are laid from the target's
    // far end: filling D1:E1 left into A1:C1 puts E at C and A, and D at B.
    const int firstCol = backward ? target.right - (w - 1 - ox) : target.left + ox;
    const int firstRow = backward ? target.bottom - (h - 1 - oy) : target.top + oy;
    const int dc = backward ? -w : w, dr = backward ? -h : h;
    auto colInside = [&](int c) { return c >= target.left && c <= target.right; };
    auto rowInside = [&](int r) { return r >= target.top && r <= target.bottom; };
    // The fill direction is the inner loop, so k rises along it.
    if (direction == CSFILL_UP || direction == CSFILL_DOWN) {
        for (int col = firstCol; colInside(col); col += dc)
            for (int row = firstRow; rowInside(row); row += dr)
                fill(col, row);
    } else {
        for (int row = firstRow; rowInside(row); row += dr)
            for (int col = firstCol; colInside(col); col += dc)
                fill(col, row);
    }
    // Undoes the flattening done for the copies.
    cell.SetFormat(own);
}

void CSDataTable::FillByDrag(const CSRange& sourceRange, const CSRange& target, int direction, bool reverse)
{
    BeginSession();
    const CSRange source = sourceRange;
    // The cut range limits just the lines visited. Along the fill the full source is used, so
    // blank cells at its end still count towards the series length.
    const CSRange used = CutToUsed(sourceRange);
    const bool rows = direction == CSFILL_LEFT || direction == CSFILL_RIGHT;
    const bool forward = direction == CSFILL_RIGHT || direction == CSFILL_DOWN;
    const int firstLine = rows ? used.top : used.left, lastLine = rows ? used.bottom : used.right;
    for (int line = firstLine; line <= lastLine; ++line) {
        if (rows ? !HasCellsInRow(line) : !GetColumnCount(line))
            continue;
        const int a = rows ? source.left : source.top, b = rows ? source.right : source.bottom;
        auto cellAt = [&](int i) {
            return rows ? FindCell(WORD(line), BYTE(i)) : FindCell(WORD(i), BYTE(line));
        };
        CSFillSeed seed;
        // The series starts at the end of the source farthest from the fill: the left or top cell
        // going forward, the right or bottom one going backward. Filling 1, 3 to the left
        // therefore starts at 3 with step -2.
        if (const CSCell* start = cellAt(forward ? a : b); start && !start->IsFormulaLink())
            CSFillSeed::FromValue(seed, start->GetValue());
        double step = DetectSeriesStep(source, direction, line, seed);
        if (reverse)
            step = -step;
        const bool listSeed = seed.kind == 2;
        for (int i = a; i <= b; ++i) {
            CSCell* cell = cellAt(i);
            if (!cell)
                continue;
            // In a list series the cells share the list and differ in position. Otherwise each
            // starts with a default seed.
            CSFillSeed cellSeed = listSeed ? seed : CSFillSeed();
            int entry = 0;
            if (listSeed && cell->GetValue().IsText() &&
                FindInCustomFillList(seed.list, cell->GetValue().GetText().str(), entry))
                cellSeed.position = entry;
            ReplicateFillCell(*cell, cellSeed, source, target, direction, step);
        }
    }
    EndSession();
}

// ---- find and sort steps ----

BOOL CSDataTable::FindInCell(int col, int row, CCFindData& search)
{
    if (!IsInBounds(col, row))
        return FALSE;
    // Runs before the cell is looked up, so blank places are shown as well.
    ShowReferenceText(col, row);
    CSCell* cell = FindCell(WORD(row), BYTE(col));
    return cell && cell->Find(*ctx(), search);
}

BOOL CSDataTable::ReplaceInCell(CCFindData& search)
{
    if (!IsInBounds(search.m_curCol, search.m_curRow))
        return FALSE;
    CSCell* cell = FindCell(WORD(search.m_curRow), BYTE(search.m_curCol));
    if (!cell)
        return FALSE;
    BOOL done = cell->Replace(*ctx(), search);
    // A replacement can empty the cell, which is then removed.
    if (cell->IsEmpty() && !IsValidated(cell))
        DeleteCell(BYTE(search.m_curCol), WORD(search.m_curRow));
    return done;
}

// Steps from the current position to the next match and returns 0 when found, 1 when it runs off
// the range and 2 when it is back at the start. The current position is changed by a match alone.
int CSDataTable::FindNext(CCFindData& search)
{
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    const int left = std::max(search.m_left, 0), top = std::max(search.m_top, 0);
    const int right = std::min(search.m_right, highCol), bottom = std::min(search.m_bottom, highRow);
    // Before the first hit the current cell itself is tried; afterwards the search goes on from
    // the one next to it.
    if (search.m_hits == 0 && FindInCell(search.m_curCol, search.m_curRow, search))
        return 0;
    const bool byColumns = search.ByColumns(), back = search.Backward();
    const int step = back ? -1 : 1;
    const int outerFirst = byColumns ? left : top, outerLast = byColumns ? right : bottom;
    const int innerFirst = byColumns ? top : left, innerLast = byColumns ? bottom : right;
    const int startOuter = byColumns ? search.m_startCol : search.m_startRow;
    int outer = byColumns ? search.m_curCol : search.m_curRow;
    int inner = byColumns ? search.m_curRow : search.m_curCol;
    auto lineHasCells = [&](int o) { return byColumns ? GetColumnCount(o) != 0 : HasCellsInRow(o); };
    auto placeHasCells = [&](int i) { return byColumns ? HasCellsInRow(i) : GetColumnCount(i) != 0; };
    while (true) {
        inner += step;
        if (inner < innerFirst || inner > innerLast) {
            // The next line with cells; the start's own line is never skipped.
            do {
                outer += step;
                if (outer < outerFirst || outer > outerLast)
                    return 1;
            } while (!lineHasCells(outer) && outer != startOuter);
            inner = back ? innerLast : innerFirst;
        }
        const int col = byColumns ? outer : inner, row = byColumns ? inner : outer;
        // Tested before blank places are skipped, so that a start on a blank position still ends
        // the search.
        if (col == search.m_startCol && row == search.m_startRow)
            return 2;
        if (!placeHasCells(inner))
            continue;
        if (FindInCell(col, row, search)) {
            search.m_curCol = col;
            search.m_curRow = row;
            return 0;
        }
    }
}

// With a custom list, entries sort by their place in it and come before texts that are not listed:
// places 2 and 5 give -3. Two unlisted cells, or no list at all, fall back to CompareCells.
int CSDataTable::CompareForSort(int customList, const CSCell* a, const CSCell* b, int compareFlag) const
{
    if (customList >= 0) {
        auto position = [&](const CSCell* c, int& at) {
            return c && c->GetValue().IsText() && FindInCustomFillList(customList, c->GetValue().GetText().str(), at);
        };
        int pa = 0, pb = 0;
        const bool fa = position(a, pa), fb = position(b, pb);
        if (fa && fb)
            return pa - pb;
        if (fa)
            return -1;
        if (fb)
            return 1;
    }
    return CompareCells(a, b, compareFlag);
}

// Tries the keys in order until one differs. With orientation 1 the lines are rows and a key's
// position is a column; otherwise the roles are exchanged. Keys with a negative position are
// skipped.
int CSDataTable::CompareLines(int a, int b, const CSSortRecord& sort) const
{
    if (a == b)
        return 0;
    for (const CSSortKey& key : sort.keys) {
        if (key.position < 0)
            continue;
        auto cellOf = [&](int line) -> const CSCell* {
            const int col = sort.orientation == 1 ? key.position : line;
            const int row = sort.orientation == 1 ? line : key.position;
            return IsInBounds(col, row) ? FindCell(WORD(row), BYTE(col)) : nullptr;
        };
        const int r = CompareForSort(key.customList, cellOf(a), cellOf(b), key.compareFlag);
        // A descending key turns the entire result round, so listed entries then follow unlisted
        // ones.
        if (r != 0)
            return key.ascending ? r : -r;
    }
    return 0;
}

// Exchanges two rows or columns within the sort range and leaves the cells outside it in place.
// Returns a whether or not anything was swapped.
int CSDataTable::SwapLines(int a, int b, const CSSortRecord& sort)
{
    if (a == b)
        return a;
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    if (sort.orientation == 1) {
        if (!IsInBounds(0, a) || !IsInBounds(0, b) || (!HasCellsInRow(a) && !HasCellsInRow(b)))
            return a;
        for (int col = std::max(sort.range.left, 0); col <= std::min(sort.range.right, highCol); ++col)
            if (GetColumnCount(col) && (FindCell(WORD(a), BYTE(col)) || FindCell(WORD(b), BYTE(col))))
                SwapCells(CCRCRef(BYTE(col), WORD(a)), CCRCRef(BYTE(col), WORD(b)));
    } else {
        if (!IsInBounds(a, 0) || !IsInBounds(b, 0) || (!GetColumnCount(a) && !GetColumnCount(b)))
            return a;
        for (int row = std::max(sort.range.top, 0); row <= std::min(sort.range.bottom, highRow); ++row)
            if (HasCellsInRow(row) && (FindCell(WORD(row), BYTE(a)) || FindCell(WORD(row), BYTE(b))))
                SwapCells(CCRCRef(BYTE(a), WORD(row)), CCRCRef(BYTE(b), WORD(row)));
    }
    return a;
}

// ---- totals along a block's edges ----

bool CSDataTable::FindEdgeFormulaTargets(const CSRange& r, bool& rowTotals, bool& columnTotals, bool& extraColumn,
                                         bool& extraRow) const
{
    // Looks for room for totals: the block's own last column or row if blank, otherwise the one
    // just outside it. A block one column wide gets no row totals, and one a single row high no
    // column totals.
    rowTotals = columnTotals = extraColumn = extraRow = false;
    if (r.right > r.left) {
        if (IsRangeBlank(CSRange{r.right, r.top, r.right, r.bottom}))
            rowTotals = true;
        else if (r.right < GetLastColumn() && IsRangeBlank(CSRange{r.right + 1, r.top, r.right + 1, r.bottom}))
            rowTotals = extraColumn = true;
    }
    if (r.bottom > r.top) {
        if (IsRangeBlank(CSRange{r.left, r.bottom, r.right, r.bottom}))
            columnTotals = true;
        else if (r.bottom < GetLastRow() && IsRangeBlank(CSRange{r.left, r.bottom + 1, r.right, r.bottom + 1}))
            columnTotals = extraRow = true;
    }
    // One kind inside the block, the other outside it: the outside one goes.
    if (rowTotals && !extraColumn && columnTotals && extraRow)
        columnTotals = extraRow = false;
    if (columnTotals && !extraRow && rowTotals && extraColumn)
        rowTotals = extraColumn = false;
    return rowTotals || columnTotals;
}

void CSDataTable::InsertEdgeFormulas(const CSRange& r, bool rowTotals, bool columnTotals, bool extraColumn,
                                     bool extraRow, int functionId)
{
    const char16_t* name = CCFuncs::GetFuncString(DWORD(functionId));
    if (!name || !*name || (!rowTotals && !columnTotals))
        return;
    // T is the column that takes the row totals and B the row that takes the column totals, either
    // inside the block or one past it.
    const int T = extraColumn ? r.right + 1 : r.right;
    const int B = extraRow ? r.bottom + 1 : r.bottom;
    auto put = [&](int col, int row, int c1, int r1, int c2, int r2) {
        // For the block B2:D4 with an extra column and a function called SUM, E2 receives
        // "=SUM(B2..D2)".
        const std::u16string text = u"=" + std::u16string(name) + u"(" + CSCellName(c1, r1) + u".." + CSCellName(c2, r2) + u")";
        GetOrCreateCell(WORD(row), BYTE(col))->SetText(*ctx(), text.c_str());
    };
    SetProgressRange(0, (rowTotals ? B - r.top + 1 : 0) + (columnTotals ? T - r.left + 1 : 0));
    BeginSession();
    int step = 0;
    if (rowTotals) {
        // The bottom row holds the column totals when they go into the block itself.
        const int last = columnTotals && !extraRow ? r.bottom - 1 : r.bottom;
        for (int row = r.top; row <= last; ++row, StepProgress(++step))
            put(T, row, r.left, row, T - 1, row);
    }
    if (columnTotals) {
        // Leaves out the last column when it holds the row totals; its crossing with the totals
        // row is filled below.
        const int last = rowTotals && !extraColumn ? r.right - 1 : r.right;
        for (int col = r.left; col <= last; ++col, StepProgress(++step))
            put(col, B, col, r.top, col, B - 1);
    }
    // The corner where both totals meet sums the whole block of data, without the totals
    // themselves.
    if (rowTotals && columnTotals)
        put(T, B, r.left, r.top, T - 1, B - 1);
    EndSession();
}

void CSDataTable::RecheckSpelling()
{
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    BeginSpellingProgress((highRow + 1) * (highCol + 1));
    int step = 0;
    for (int row = 0; row <= highRow; ++row) {
        if (!HasCellsInRow(row))
            continue;
        for (int col = 0; col <= highCol; ++col)
            if (CSCell* cell = FindCell(WORD(row), BYTE(col))) {
                cell->UpdateSpellingMark();
                StepProgress(++step);
            }
    }
    EndProgress();
    // Reports the used area once at the end instead of cell by cell.
    NotifyRegionChanged(CSRange{0, 0, highCol, highRow});
}
