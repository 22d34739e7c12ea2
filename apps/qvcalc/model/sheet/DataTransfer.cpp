// CSDataTable: blocks of cells leaving the sheet and coming back: native transfer blocks, undo
// snapshots, and separated text both ways.
#include "apps/qvcalc/model/sheet/DataTable.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/NoteTable.h"
#include "apps/qvcalc/model/ranges/Region.h"
#include "apps/qvcalc/model/workbook/NameManager.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>
#include <memory>

namespace {

// Undo steps of these actions change sizes only: their snapshots hold no cells.
bool IsSizeOnlyAction(int action)
{
    // An action and its negative are treated alike, as in RestoreRangeSnapshot, which also drops
    // the sign.
    const int a = action < 0 ? -action : action;
    return a == 10120 || a == 10122 || a == 10135 || a == 10136;
}

constexpr int kMergeCommand = 37205;
constexpr int kSplitCommand = 37206;

void RequireLoading(CArchive& ar)
{
    // The check comes before any byte is moved, so an archive opened in the wrong direction fails
    // without being partly used.
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
}

void RequireStoring(CArchive& ar)
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
}

long long CellsOf(const CSRange& r)
{
    // A rectangle with crossed edges is empty and counts 0, where the plain product could turn out
    // positive: edges 0, 0, -2, -2 would give -1 times -1. The wide product holds counts beyond an
    // int.
    if (r.right < r.left || r.bottom < r.top)
        return 0;
    return (long long)(r.right - r.left + 1) * (r.bottom - r.top + 1);
}

bool Inside(const CSRange& r, int col, int row)
{
    return col >= r.left && col <= r.right && row >= r.top && row <= r.bottom;
}

// While alive, the cell's own format is the whole format it shows; the inherited conditional
// formats count exactly when the cell's own has no holding condition. The own format comes back
// at the end.
class FlatScope {
public:
    explicit FlatScope(CSCell* cell) : m_cell(cell)
    {
        // The own format has to be saved before flattening overwrites it. A null cell is accepted
        // and makes the whole scope do nothing.
        if (!m_cell)
            return;
        m_cell->GetFormat(m_own);
        m_cell->FlattenFormat(!m_cell->EvaluateConditionalFormat());
    }
    ~FlatScope()
    {
        if (m_cell)
            m_cell->SetFormat(m_own);
    }
    // A copy would put the own format back a second time, possibly after the cell has changed
    // again.
    FlatScope(const FlatScope&) = delete;
    FlatScope& operator=(const FlatScope&) = delete;

private:
    CSCell* m_cell;
    CSFormat m_own;
};

// Cells read from a block live in a sheet of their own, so that their formulas never register
// with the sheet they are pasted into. They stay until the block is done: removing each one
// would queue it for recalculation there, and the queue is searched on every removal.
class ScratchSheet {
public:
    explicit ScratchSheet(CSCellContainer& owner) : m_block(u"")
    {
        m_block.SetWorkbook(owner.GetWorkbook());
    }
    // The next cell of a run, or null at its end byte. A marker other than 0 or 1, a cell
    // outside the source or one already read is damage.
    CSCell* Next(CArchive& ar, const CSRange& source)
    {
        BYTE marker = 0;
        ar >> marker;
        if (marker == 0)
            return nullptr;
        if (marker != 1)
            AfxThrowArchiveException(CArchiveException::badIndex);
        // The cell is held by a unique_ptr while it is read, because the archive can throw
        // halfway. Ownership passes to the scratch sheet at InsertCell, so the pointer is not used
        // after that and the cell is looked up again by its position.
        auto cell = std::make_unique<CSCell>();
        cell->Read(*m_block.ctx(), ar);
        const int col = cell->GetCol(), row = cell->GetRow();
        if (!Inside(source, col, row) || !m_block.InsertCell(cell.release()))
            AfxThrowArchiveException(CArchiveException::badIndex);
        CSCell* placed = m_block.FindCell(WORD(row), BYTE(col));
        // The extras directly follow the cell in the stream, in the order WriteRangeNative puts
        // them there. They must be read even if the caller has no use for them, or the next marker
        // would be taken from the wrong place.
        placed->ReadExtras(*m_block.ctx(), ar);
        return placed;
    }
    cells::CTX& Ctx() { return *m_block.ctx(); }

private:
    CSCellContainer m_block;
};

// Region records up to their end byte; the kinds the storage knows, nothing else.
template <class Fn>
void ReadRegionRun(CArchive& ar, cells::CTX& ctx, Fn&& fn)
{
    // Each record is led by its kind byte, and 0 ends the run. The region object lives only for
    // the call of fn, so fn has to copy whatever it wants to keep.
    for (;;) {
        BYTE kind = 0;
        ar >> kind;
        std::unique_ptr<CSRegion> region;
        switch (kind) {
        case 0:
            return;
        case 1:
            region = std::make_unique<CSRegion>();
            break;
        case 2:
            region = std::make_unique<CSNameRegion>();
            break;
        case 3:
            region = std::make_unique<CSMergedRegion>();
            break;
        default:
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
        region->Read(ctx, ar);
        fn(*region);
    }
}

} // namespace

// The separated-text exchange of a sheet: fields go into a target rectangle, and cells of a
// block come out as text with separators and line ends in between.
class CSDataTable::CSTableTextExchange : public CSTextExchange {
public:
    explicit CSTableTextExchange(CSDataTable& sheet) : m_sheet(sheet) {}
    ~CSTableTextExchange() override = default;

    // kind 0 comma, 1 tab.
    void Setup(int kind, bool wide)
    {
        SetMode(kind == 0 ? kComma : kTab, wide);
        m_separatorByte = kind == 0 ? ',' : '\t';
    }
    void SetupWriter(const CSRange& rect, int kind, bool wide)
    {
        // For writing, m_wide alone decides between 16-bit units and bytes; the base class mode
        // stays narrow. The position starts at the top left of the block, so leading empty rows
        // and columns still produce their line ends and separators.
        Setup(kind, false);
        m_wide = wide;
        m_startCol = m_col = rect.left;
        m_row = rect.top;
        m_written = false;
    }
    void SetTarget(const CSRange& rect)
    {
        m_target = rect;
        SetStart(rect.left, rect.top);
    }

    void StoreField(int col, int row, std::u16string_view text) override
    {
        // Fields that fall outside the target are dropped, so text larger than the range cannot
        // spill over. Before SetTarget, the target is the empty rectangle and takes nothing.
        if (Inside(m_target, col, row))
            m_sheet.PutFieldText(col, row, text);
    }
    void BeginProgress(int, int total) override
    {
        m_sheet.SetProgressRange(0, total);
        m_sheet.StepProgress(0);
    }
    void StepProgress(int position) override { m_sheet.StepProgress(position); }

    void WriteTextCell(CArchive& ar, int col, int row, std::u16string_view text)
    {
        // The position only moves forward, so cells must arrive row by row and left to right. With
        // the block starting at column 2 and the last field at column 2, row 0, a cell at column
        // 4, row 1 writes one line end, goes back to column 2, then writes two separators before
        // its text. Nothing is written for empty cells after the last one.
        for (; m_row < row; ++m_row) {
            PutUnit(ar, u'\r');
            PutUnit(ar, u'\n');
            m_col = m_startCol;
        }
        for (; m_col < col; ++m_col)
            PutUnit(ar, m_columnSeparator);
        m_col = col;
        std::u16string field;
        CSTextExchange::AppendField(field, text, m_columnSeparator);
        if (m_wide) {
            for (char16_t c : field)
                ar << WORD(c);
        } else {
            const std::string bytes = qvmfc::WideToAnsi(field);
            if (!bytes.empty())
                ar.Write(bytes.data(), UINT(bytes.size()));
        }
        m_written = true;
    }
    void Finish(CArchive& ar)
    {
        // The closing zero is as wide as the text's units. A block without any cell leaves the
        // target empty, without even the zero.
        if (!m_written)
            return;
        if (m_wide)
            ar << WORD(0);
        else
            ar << BYTE(0);
    }

private:
    void PutUnit(CArchive& ar, char16_t c)
    {
        if (m_wide)
            ar << WORD(c);
        else
            ar << BYTE(c == m_columnSeparator ? m_separatorByte : char(c));
    }

    CSDataTable& m_sheet;
    CSRange m_target{0, 0, -1, -1};
    char m_separatorByte = '\t';
    bool m_wide = false;
    bool m_written = false;
    int m_col = 0;
    int m_row = 0;
};

void CSDataTable::PutFieldText(int col, int row, std::u16string_view text)
{
    CSCell* cell = GetOrCreateCell(WORD(row), BYTE(col));
    if (IsProtLock(cell, TRUE))
        return;
    cell->SetText(*ctx(), std::u16string(text).c_str());
    // An empty field clears the cell and normally removes it, but a cell under validation stays.
    if (cell->IsEmpty() && !IsValidated(cell))
        DeleteCell(BYTE(col), WORD(row));
}

// ---- names that travel with blocks ----

void CSDataTable::StoreRangeNames(CArchive& ar, const CSRange&) const
{
    RequireStoring(ar);
    // Written even though no names travel, because the readers expect the name section at the
    // start of a block and step over it with SkipItems.
    ar << DWORD(0);
}

void CSDataTable::LoadRangeNames(CArchive& ar, CSCellTransfer&)
{
    SkipTransferNames(ar);
}

void CSDataTable::SkipTransferNames(CArchive& ar)
{
    RequireLoading(ar);
    CSNameManager::SkipItems(ar, *ctx());
}

// ---- native blocks ----

void CSDataTable::WriteRangeNative(CArchive& ar, const CSCellTransfer& t)
{
    // The order of the stream is fixed, and ReadRangeNative and ExportRangeAsText rely on it:
    // names, merged regions up to a zero byte, then cells row by row, each led by a 1, up to a
    // final zero. A change here has to be made in both readers too.
    RequireStoring(ar);
    cells::CTX& c = *ctx();
    StoreRangeNames(ar, t.source);
    // Only regions wholly inside the source are written; ReadRangeNative treats one that reaches
    // outside as damage.
    for (const CSRange& m : m_merged)
        if (m.left >= t.source.left && m.right <= t.source.right && m.top >= t.source.top &&
            m.bottom <= t.source.bottom) {
            const CSMergedRegion region(CCRegionRef(BYTE(m.left), WORD(m.top), BYTE(m.right), WORD(m.bottom)));
            WriteRegionRecord(ar, &region, c);
        }
    ar << BYTE(0);
    // Large sources such as whole columns are cut to the used part, so empty space costs no time.
    // Positions stay those of the sheet, so the reader still measures them against the full
    // source.
    const CSRange used = CutToUsed(t.source);
    SetProgressRange(0, int(std::min<long long>(CellsOf(used), 0x7FFFFFFF)));
    int step = 0;
    for (int row = used.top; row <= used.bottom; ++row) {
        if (!HasCellsInRow(row))
            continue;
        for (int col = used.left; col <= used.right; ++col) {
            CSCell* cell = GetColumnCount(col) ? FindCell(WORD(row), BYTE(col)) : nullptr;
            if (!cell)
                continue;
            // The block carries the format the cell shows, since inherited formats do not travel
            // with it. The scope ends with each pass and gives the cell its own format back, also
            // when the archive throws.
            FlatScope flat(cell);
            ar << BYTE(1);
            cell->Save(c, ar);
            cell->WriteExtras(c, ar);
            StepProgress(++step);
        }
    }
    ar << BYTE(0);
}

void CSDataTable::PasteCellTiled(CSCellTransfer& t, const CSCell& cell)
{
    const CSRange& s = t.source;
    const int w = s.right - s.left + 1, h = s.bottom - s.top + 1;
    // Transposing swaps the tile's sides and the cell's offsets. A source 3 wide and 2 high makes
    // tiles 2 wide and 3 high, and the cell at offset 2 across, 1 down goes to 1 across, 2 down.
    const int tileW = t.transpose ? h : w, tileH = t.transpose ? w : h;
    int dc = cell.GetCol() - s.left, dr = cell.GetRow() - s.top;
    if (t.transpose)
        std::swap(dc, dr);
    const CSRange saved = t.target;
    CSPasteOptions options;
    options.kind = t.pasteKind;
    // The low three bits of the mask choose what is pasted; with none of them set, all three
    // count.
    options.parts = BYTE((t.mask & 7) ? (t.mask & 7) : 7);
    options.sourceSheet = this;
    cells::CTX& c = *ctx();
    BeginSession();
    int step = 0;
    // The cell is repeated once per tile across the whole target. With the target at columns 10 to
    // 15, tiles 2 wide and an offset of 1, it lands in columns 11, 13 and 15.
    for (int col = saved.left + dc; col <= saved.right; col += tileW) {
        for (int row = saved.top + dr; row <= saved.bottom; row += tileH) {
            if (!IsInBounds(col, row))
                continue;
            // While a copy is pasted, t.target names just its tile: column 13 with offset 1 and
            // width 2 gives columns 12 to 13. The full target is kept in saved and put back after
            // the loops, because the next cell of the block starts from it.
            t.target = {col - dc, row - dr, col - dc + tileW - 1, row - dr + tileH - 1};
            options.area[0] = t.target.left, options.area[1] = t.target.top;
            options.area[2] = t.target.right, options.area[3] = t.target.bottom;
            CSCell* target = GetOrCreateCell(WORD(row), BYTE(col));
            target->PasteFrom(c, const_cast<CSCell*>(&cell), options);
            if (options.parts & 4)
                target->CopyExtras(c, cell);
            if (target->IsEmpty() && !IsValidated(target))
                DeleteCell(BYTE(col), WORD(row));
            StepProgress(++step);
        }
    }
    t.target = saved;
    EndSession();
}

BOOL CSDataTable::ReadRangeNative(CArchive& ar, CSCellTransfer& t)
{
    RequireLoading(ar);
    const CSNoteTable::BindScope notes;
    const CSRange s = t.source;
    if (!IsValidRange(s) || s.left > s.right || s.top > s.bottom)
        AfxThrowArchiveException(CArchiveException::badIndex);
    BeginSession();
    // Damaged blocks throw from many places below, so the session is closed by a destructor and
    // not by a call at the end.
    struct End {
        CSDataTable* sheet;
        ~End() { sheet->EndSession(); }
    } end{this};
    LoadRangeNames(ar, t);
    ScratchSheet scratch(*this);
    // Regions come before the cells in the stream but are applied after them, so they are
    // collected here. Merging can clear cells and must see the pasted ones.
    std::vector<CSRange> merged;
    ReadRegionRun(ar, scratch.Ctx(), [&](const CSRegion& region) {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (region.GetRegionKind() != 3 || !region.GetRect().GetRect(c1, r1, c2, r2))
            return;
        // A block holds only the merged regions inside its source; one outside is damage (and
        // would merge, and clear, cells the block never held).
        if (std::min(c1, c2) < s.left || std::max(c1, c2) > s.right || std::min(r1, r2) < s.top ||
            std::max(r1, r2) > s.bottom)
            AfxThrowArchiveException(CArchiveException::badIndex);
        merged.push_back({c1, r1, c2, r2});
    });
    SetProgressRange(0, int(std::min<long long>(CellsOf(t.target) * CellsOf(s), 0x7FFFFFFF)));
    // Under these two paste kinds, empty source positions are pasted as well and so affect the
    // target; under the others, gaps in the block leave the target cells alone.
    const bool visitEmpty = t.pasteKind == 5 || t.pasteKind == 6;
    const int w = s.right - s.left + 1;
    // Source positions count row by row; one past the last ends the block.
    const long long last = CellsOf(s);
    long long current = 0;
    auto pasteEmptyUpTo = [&](long long end) {
        for (; current < end; ++current) {
            // A position is turned back into a cell of the source: with a width of 3, position 7
            // is column 1, row 2 counted from the top left.
            CSCell empty(BYTE(s.left + int(current % w)), WORD(s.top + int(current / w)));
            PasteCellTiled(t, empty);
        }
    };
    while (CSCell* cell = scratch.Next(ar, s)) {
        const long long at = (long long)(cell->GetRow() - s.top) * w + (cell->GetCol() - s.left);
        // Cells must come in rising order. One that steps back would mean that its position had
        // already been passed, and perhaps pasted as empty.
        if (at < current)
            AfxThrowArchiveException(CArchiveException::badIndex);
        if (visitEmpty)
            pasteEmptyUpTo(at);
        current = at;
        t.currentCol = cell->GetCol();
        t.currentRow = cell->GetRow();
        PasteCellTiled(t, *cell);
        ++current;
    }
    if (visitEmpty)
        pasteEmptyUpTo(last);
    // Merged regions follow the block's first tile; transposed, they turn with it.
    for (const CSRange& m : merged) {
        // Edges are taken relative to the source and then moved to the target. Transposed, a
        // region over columns 1 to 3 of row 2 becomes rows 1 to 3 of column 2. The corners are
        // sorted below because the record may hold them in either order, and a single cell is not
        // merged.
        int l = m.left - s.left, tp = m.top - s.top, r = m.right - s.left, b = m.bottom - s.top;
        if (t.transpose) {
            std::swap(l, tp);
            std::swap(r, b);
        }
        CSRange moved{t.target.left + std::min(l, r), t.target.top + std::min(tp, b), t.target.left + std::max(l, r),
                      t.target.top + std::max(tp, b)};
        if (IsValidRange(moved) && (moved.left != moved.right || moved.top != moved.bottom))
            MergeCellsWithOutline(moved);
    }
    return TRUE;
}

void CSDataTable::PasteWithinSheet(CSCellTransfer& t)
{
    BeginSession();
    // Only this local copy is cut to the used cells. t.source keeps its full size, because
    // PasteCellTiled takes the tile size and offsets from it.
    const CSRange s = CutToUsed(t.source);
    SetProgressRange(0, int(std::min<long long>(CellsOf(t.target) * CellsOf(t.source), 0x7FFFFFFF)));
    for (int row = s.top; row <= s.bottom; ++row) {
        if (!HasCellsInRow(row))
            continue;
        for (int col = s.left; col <= s.right; ++col) {
            CSCell* cell = GetColumnCount(col) ? FindCell(WORD(row), BYTE(col)) : nullptr;
            if (!cell)
                continue;
            FlatScope flat(cell);
            PasteCellTiled(t, *cell);
        }
    }
    EndSession();
}

// ---- undo snapshots ----

void CSDataTable::SaveRangeSnapshot(CArchive& ar, const CSRange& range, int action) const
{
    RequireStoring(ar);
    // A lone zero stands for a snapshot without cells; RestoreRangeSnapshot stops at it and leaves
    // the range untouched.
    if (IsSizeOnlyAction(action)) {
        ar << BYTE(0);
        return;
    }
    cells::CTX& c = *const_cast<CSDataTable*>(this)->ctx();
    ar << BYTE(1);
    StoreRangeNames(ar, range);
    // Cells are saved with their own format, not flattened as in WriteRangeNative, because undo
    // has to bring back the cell itself and not just its look. Returning true continues the
    // enumeration.
    const_cast<CSDataTable*>(this)->EnumCells(range.left, range.top, range.right, range.bottom,
                                               [&](CCCell* cell, int, int) {
                                                   const auto* own = static_cast<const CSCell*>(cell);
                                                   ar << BYTE(1);
                                                   own->Save(c, ar);
                                                   own->WriteExtras(c, ar);
                                                   return true;
                                               });
    ar << BYTE(0);
}

void CSDataTable::RestoreRangeSnapshot(CArchive& ar, const CSRange& range, int action, BOOL redo)
{
    RequireLoading(ar);
    const CSNoteTable::BindScope notes;
    BYTE flag = 0;
    ar >> flag;
    if (flag == 0)
        return;
    if (flag != 1)
        AfxThrowArchiveException(CArchiveException::badIndex);
    BeginSession();
    struct End {
        CSDataTable* sheet;
        ~End() { sheet->EndSession(); }
    } end{this};
    CSCellTransfer t;
    t.source = t.target = range;
    LoadRangeNames(ar, t);
    // The cells come back as they were: the stored cell itself takes the emptied place.
    DeleteRangeCells(range);
    cells::CTX& c = *ctx();
    for (;;) {
        BYTE marker = 0;
        ar >> marker;
        if (marker == 0)
            break;
        if (marker != 1)
            AfxThrowArchiveException(CArchiveException::badIndex);
        auto cell = std::make_unique<CSCell>();
        // Unlike pasted blocks, these cells are read straight into this sheet, without a scratch
        // sheet or PasteFrom in between. Each must lie inside the range, and its extras are read
        // once it is in place.
        cell->Read(c, ar);
        const int col = cell->GetCol(), row = cell->GetRow();
        if (!Inside(range, col, row) || !InsertCell(cell.release()))
            AfxThrowArchiveException(CArchiveException::badIndex);
        FindCell(WORD(row), BYTE(col))->ReadExtras(c, ar);
    }
    RebuildMergedList();
    const int command = action < 0 ? -action : action;
    if (command == kMergeCommand || command == kSplitCommand) {
        // Redoing a merge and undoing a split both merge the range; undoing a merge and redoing a
        // split both take it apart. This runs after the cells are back and the merged list has
        // been rebuilt from them.
        if ((command == kMergeCommand) == (redo != FALSE))
            MergeCellsWithOutline(range);
        else
            UnmergeRange(range);
    }
    NotifyRegionChanged(range);
}

// ---- separated text ----

namespace {

// Text that starts with the UTF-16LE byte-order mark reads as 16-bit text.
bool HasWideMark(std::span<const BYTE> data)
{
    // Data shorter than two bytes cannot hold the mark and is read as byte text.
    return data.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE;
}

} // namespace

CSTextImportResult CSDataTable::ImportTabText(const CSRange& range, std::span<const BYTE> data)
{
    // The exchange splits the text and hands each field to StoreField, which writes it through
    // PutFieldText, so protected cells keep their content. The session is closed by the destructor
    // even if the import throws.
    CSTableTextExchange exchange(*this);
    exchange.Setup(1, HasWideMark(data));
    exchange.SetTarget(range);
    BeginSession();
    struct End {
        CSDataTable* sheet;
        ~End() { sheet->EndSession(); }
    } end{this};
    return exchange.ImportText(data);
}

CSTextImportResult CSDataTable::ImportCommaText(const CSRange& range, std::span<const BYTE> data)
{
    CSTableTextExchange exchange(*this);
    exchange.Setup(0, HasWideMark(data));
    exchange.SetTarget(range);
    BeginSession();
    struct End {
        CSDataTable* sheet;
        ~End() { sheet->EndSession(); }
    } end{this};
    return exchange.ImportText(data);
}

void CSDataTable::ExportTabText(CArchive& source, CArchive& target, CSCellTransfer& t)
{
    ExportRangeAsText(source, target, t, 1);
}

void CSDataTable::ExportCommaText(CArchive& source, CArchive& target, CSCellTransfer& t)
{
    ExportRangeAsText(source, target, t, 0);
}

// The text is made from a native block in source, not from the cells of this sheet, so that block
// must be laid out as WriteRangeNative does it. Both archives are checked first, so nothing is
// consumed when one has the wrong direction.
void CSDataTable::ExportRangeAsText(CArchive& source, CArchive& target, CSCellTransfer& t, int kind)
{
    RequireLoading(source);
    RequireStoring(target);
    const CSRange s = t.source;
    if (!IsValidRange(s) || s.left > s.right || s.top > s.bottom)
        AfxThrowArchiveException(CArchiveException::badIndex);
    CSTableTextExchange exchange(*this);
    exchange.SetupWriter(s, kind, t.clipboardFormat == 13);
    SkipTransferNames(source);
    ScratchSheet scratch(*this);
    // The regions have no place in text, but they must be read to reach the cells behind them.
    ReadRegionRun(source, scratch.Ctx(), [](const CSRegion&) {});
    long long previous = -1;
    while (CSCell* cell = scratch.Next(source, s)) {
        const long long at = (long long)(cell->GetRow() - s.top) * (s.right - s.left + 1) + (cell->GetCol() - s.left);
        // WriteTextCell cannot go back, so positions must rise strictly. Starting from -1 lets a
        // first cell at position 0 pass.
        if (at <= previous)
            AfxThrowArchiveException(CArchiveException::badIndex);
        previous = at;
        std::u16string text = cell->GetValueString(scratch.Ctx());
        // A cell gives at most 8192 UTF-16 units of text; the rest is cut before the field is
        // formed, so whatever AppendField adds comes on top of that.
        if (text.size() > 8192)
            text.resize(8192);
        exchange.WriteTextCell(target, cell->GetCol(), cell->GetRow(), text);
    }
    exchange.Finish(target);
}
