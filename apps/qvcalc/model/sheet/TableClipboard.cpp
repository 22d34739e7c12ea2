// CSTable: cut, copy and paste of cell blocks through the clipboard, and fills from an edge.
#include "apps/qvcalc/model/sheet/Table.h"

#include "apps/qvcalc/exchange/text/TextExchange.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/clipboard/OleDataSource.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/NoteTable.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/sheet/WholeLineNotices.h"
#include "platform/com/OleIdl.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Thread.h"
#include "support/qvcells/Formula.h"

#include <cstring>

namespace {

// Turns a cell range into a byte block and back, so that cells can travel through the clipboard,
// and repeats cells inside a sheet. Cut and copy write a header and the cells into a memory file,
// then offer the bytes to the clipboard; paste fetches them, reads the header first and sizes the
// target from it. A cut is also remembered for the process, so a later paste can recognise its own
// block, bring back validation rules and redirect formulas that read the moved cells. The changing
// operations save undo before they touch a cell, work inside a session and compare the last used
// cell before and after to report a new extent.
HGLOBAL ToGlobal(const void* data, size_t size)
{
    // Asking for zero bytes of moveable memory gives a handle already marked as discarded, so an
    // empty block still allocates one byte.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!h)
        return nullptr;
    if (void* p = GlobalLock(h)) {
        if (size)
            std::memcpy(p, data, size);
        GlobalUnlock(h);
    }
    return h;
}

std::vector<BYTE> FileBytes(CMemFile& file)
{
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    // Writing left the file position at the end, so without this rewind the read would return
    // nothing.
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

} // namespace

namespace {

// The three formats of a block on the clipboard, in the order they are offered: native,
// Unicode tab text and ANSI comma text. The texts are made from the block when a consumer asks;
// a cut hands over the native block at once (its cells are gone from the sheet), a copy only
// promises it too.
// The last cut of the process: its sheet (the cell manager's identity), range and block.
// The cut cells' validation rules leave the sheet with them and come back at the cut's paste.
struct CutRule {
    int col, row;
    // Shared and const, so copying the remembered cut copies pointers and not the rules; a paste
    // clones a rule before adjusting it.
    std::shared_ptr<const CSValidationRule> rule;
};

struct LastCut {
    DWORD sheet = 0;
    CSRange range;
    // Kept to recognise the cut at paste time: the clipboard's bytes are compared with these, so a
    // block put there since then does not pass for the cut.
    std::vector<BYTE> block;
    std::vector<CutRule> rules;
};

// One record for the whole process, shared by its sheets, so a cut made on one sheet can be seen
// by a paste on another.
LastCut& TheLastCut()
{
    static LastCut cut;
    return cut;
}

void OfferBlock(CSTable& sheet, std::vector<BYTE> block, bool cut)
{
    const auto native = CLIPFORMAT(CSTable::NativeClipboardFormat());
    // The global copy has to be made before the block is moved into the data source below, which
    // leaves the vector without its bytes. When the allocation fails, the null handle makes the
    // native format a promise instead, as for a copy.
    HGLOBAL now = cut ? ToGlobal(block.data(), block.size()) : nullptr;
    auto* source = new CSOleDataSource(&sheet, std::move(block));
    if (now)
        source->CacheGlobalData(native, now);
    else
        source->DelayRenderData(native);
    source->DelayRenderData(13);
    source->DelayRenderData(CLIPFORMAT(CSTable::CommaClipboardFormat()));
    source->SetClipboard();
}

} // namespace

UINT CSTable::NativeClipboardFormat()
{
    // The initializer runs once, so the name is loaded and registered on the first call and the
    // number is reused afterwards. Windows gives the same number for the same name in other
    // processes, which lets them exchange blocks; the fixed name covers a missing or empty string
    // resource.
    static const UINT format = [] {
        CString name;
        if (!name.LoadString(10171) || name.IsEmpty())
            name = u"Orvanta Spreadsheet Cells";
        return RegisterClipboardFormatW(name);
    }();
    return format;
}

UINT CSTable::CommaClipboardFormat()
{
    static const UINT format = [] {
        CString name;
        if (!name.LoadString(10103) || name.IsEmpty())
            name = u"Orvanta Spreadsheet Comma Text";
        return RegisterClipboardFormatW(name);
    }();
    return format;
}

// Rows and columns past the last used cell are left out, so a whole-column range does not yield
// endless blank lines. With B2:D3 selected and C5 as the last used cell, the result is two lines
// of two fields, B and C. A range wholly below the used rows gives an empty string.
std::u16string CSTable::RangeAsText(const CSRange& r, char16_t separator)
{
    std::u16string out;
    int usedCol = 0, usedRow = 0;
    GetLastCell(usedCol, usedRow);
    for (int row = r.top; row <= std::min(r.bottom, usedRow); ++row) {
        for (int col = r.left; col <= std::min(r.right, usedCol); ++col) {
            // Written even when the cell does not exist, so that later fields keep their column.
            if (col > r.left)
                out += separator;
            if (CSCell* c = FindCell(WORD(row), BYTE(col)))
                CSTextExchange::AppendField(out, c->GetValueString(*ctx()), separator);
        }
        out += u"\r\n";
    }
    return out;
}

void CSTable::WriteRangeNative(CArchive& ar, const CSCellTransfer& t)
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    // Another workbook (or process) may read the block, against its own palette.
    const CSStoredPaletteScope storedColours;
    // ReadTransferHeader takes these fields back in the same order, and the stream carries no
    // names or tags for them; a change here needs the same change there.
    ar << t.operation << t.source.left << t.source.top << t.source.right << t.source.bottom << t.sourceSheet
       << t.further;
    CSViewTable::WriteRangeNative(ar, t);
}

void CSTable::ReadTransferHeader(CArchive& ar, CSCellTransfer& t)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    ar >> t.operation >> t.source.left >> t.source.top >> t.source.right >> t.source.bottom >> t.sourceSheet >>
        t.further;
}

// The target archive gets nothing until the header has passed the range check. The source archive
// is left just past the header, where the base class goes on with the cells.
void CSTable::ExportRangeAsText(CArchive& source, CArchive& target, CSCellTransfer& t, int kind)
{
    ReadTransferHeader(source, t);
    if (!IsValidRange(t.source) || t.source.left > t.source.right || t.source.top > t.source.bottom)
        AfxThrowArchiveException(CArchiveException::badIndex);
    CSViewTable::ExportRangeAsText(source, target, t, kind);
}

// A refused or cancelled cut returns before the sheet or the clipboard changes. Otherwise the
// block is written first and the cells cleared after it, because clearing destroys what the block
// has to hold.
void CSTable::CutRange(const CSRange& range)
{
    if (IsRangeLocked(range))
        return Warn(CSMSG_LOCKED);
    if (IsRangeHidden(range))
        return Warn(CSMSG_HIDDEN);
    // Raised before the undo step is saved and lowered on each way out of the function, including
    // the early return when saving is refused.
    ++m_depth;
    if (!SaveUndo(range, CSACT_CUT, 0, true)) {
        --m_depth;
        return;
    }
    if (m_recording)
        m_lastAction = CSACT_CUT;
    CSCellTransfer t;
    t.operation = 0;
    t.source = range;
    CMemFile file(4096);
    // The last used cell before the change, compared with the one after it at the end.
    int col0 = 0, row0 = 0;
    GetLastCell(col0, row0);
    std::vector<CutRule> rules;
    BeginProgressWithId(CSACT_CUT, 0);
    try {
        CArchive ar(&file, CArchive::store);
        NextProgressStage(25);
        WriteRangeNative(ar, t);
        // Closing flushes the archive's buffer into the memory file. It comes before the clearing,
        // so a failed write throws while the cells are still on the sheet.
        ar.Close();
        NextProgressStage(75);
        // Sessions end even when clearing fails part way (its own included): one left open
        // holds back every later recalculation and notification of the sheet.
        const int sessions = GetSessionCount();
        BeginSession();
        try {
            // A cut moves its cells' validation rules: they go with the block.
            if (const CSDoc* doc = dynamic_cast<const CSDoc*>(this))
                for (const auto& [key, rule] : doc->GetValidationRules()) {
                    // The key packs the column above the low 16 bits and the row inside them:
                    // 0x00020005 is column 2, row 5.
                    const int col = int(key >> 16), row = int(key & 0xFFFF);
                    // The rule is copied because the sheet's own one is removed right after this
                    // loop.
                    if (rule && col >= range.left && col <= range.right && row >= range.top && row <= range.bottom)
                        rules.push_back({col, row, std::make_shared<const CSValidationRule>(*rule)});
                }
            RemoveValidationRules(range);
            CSViewTable::ClearRange(range, 7);
            UnmergeRange(range);
        } catch (...) {
            EndSession(sessions);
            throw;
        }
        EndSession();
    } catch (CException* e) {
        ReportException(e);
        e->Delete();
    }
    EndProgress();
    const std::vector<BYTE> block = FileBytes(file);
    // With nothing written, the clipboard and the previously remembered cut stay as they were.
    if (!block.empty()) {
        TheLastCut() = {GetId(), range, block, std::move(rules)};
        OfferBlock(*this, block, true);
    }
    int col1 = 0, row1 = 0;
    GetLastCell(col1, row1);
    if (col0 != col1 || row0 != row1)
        OnExtentChanged();
    --m_depth;
}

// Only hidden cells stop a copy. Locked ones do not, as the sheet is left unchanged, and for the
// same reason there is no undo step or session here.
void CSTable::CopyRange(const CSRange& range)
{
    if (IsRangeHidden(range))
        return Warn(CSMSG_HIDDEN);
    if (m_recording)
        m_lastAction = CSACT_COPY;
    CSCellTransfer t;
    t.operation = 1;
    t.source = range;
    t.sourceSheet = GetId();
    CMemFile file(4096);
    BeginProgressWithId(CSACT_COPY, 100);
    try {
        CArchive ar(&file, CArchive::store);
        WriteRangeNative(ar, t);
        ar.Close();
    } catch (CException* e) {
        ReportException(e);
        e->Delete();
        EndProgress();
        // Leaving here keeps a partly written block off the clipboard.
        return;
    }
    EndProgress();
    OfferBlock(*this, FileBytes(file), false);
}

// False also when the clipboard has no owner window or the window's process cannot be found, so an
// unknown source counts as foreign.
bool CSTable::ClipboardIsOurs()
{
    DWORD process = 0;
    const HWND owner = GetClipboardOwner();
    return owner && GetWindowThreadProcessId(owner, &process) && process == GetCurrentProcessId();
}

// The caller's settings in t, such as pasteKind, mask and transpose, steer the paste, while the
// header in the block overwrites the operation, source range and source sheet. A clipboard without
// the native format makes this return silently.
void CSTable::PasteFromClipboard(const CSRange& target, CSCellTransfer& t)
{
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data)
        return;
    FORMATETC fe{CLIPFORMAT(NativeClipboardFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    std::vector<BYTE> block;
    if (SUCCEEDED(data->GetData(&fe, &medium))) {
        if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal)
            if (const void* p = GlobalLock(medium.hGlobal)) {
                const auto* bytes = static_cast<const BYTE*>(p);
                // The bytes are copied out so that the medium and the data object can be released
                // before the sheet is touched.
                block.assign(bytes, bytes + GlobalSize(medium.hGlobal));
                GlobalUnlock(medium.hGlobal);
            }
        ReleaseStgMedium(&medium);
    }
    data->Release();
    if (block.empty())
        return;
    int col0 = 0, row0 = 0;
    GetLastCell(col0, row0);
    t.target = target;
    // Note identities name notes of the process that wrote the block: one another process (or
    // no known window) owns gives comments without notes.
    const CSNoteTable::BindScope notes(!ClipboardIsOurs());
    // This sheet's own cut, pasted here: the references to the cut cells go with them.
    const LastCut cut = TheLastCut();
    // Set before ReadRangeNative runs, which uses it to choose how much of the sheet the undo step
    // must keep.
    m_pasteMovesCut = cut.sheet == GetId() && cut.block == block;
    BeginProgressWithId(CSACT_PASTE, 0);
    BeginSession();
    try {
        CMemFile file(block.data(), UINT(block.size()));
        CArchive ar(&file, CArchive::load);
        const bool placed = ReadRangeNative(ar, t);
        // The rules return on whichever sheet receives the cut block, while the reference move
        // further down is limited to the sheet it was cut from.
        if (placed && cut.block == block && t.operation == 0)
            if (CSDoc* doc = dynamic_cast<CSDoc*>(this))
                for (const CutRule& r : cut.rules) {
                    // Each rule keeps its offset inside the block. A rule at column 2, row 1 of a
                    // cut starting at column 1, row 1, pasted at column 5, row 10, lands at column
                    // 6, row 10.
                    const int col = t.target.left + r.col - cut.range.left, row = t.target.top + r.row - cut.range.top;
                    if (!IsInBounds(col, row))
                        continue;
                    auto copy = std::make_unique<CSValidationRule>(*r.rule);
                    copy->attributes = r.rule->attributes;
                    copy->ResetTestFormula();
                    copy->OffsetFormulaTexts(col, row, r.col, r.row, *ctx());
                    GetOrCreateCell(WORD(row), BYTE(col));
                    doc->SetValidationRule(col, row, std::move(copy));
                }
        if (placed && m_pasteMovesCut && t.operation == 0) {
            // The cut is spent once its references move, so pasting the same block again acts as
            // an ordinary paste. The local copy made above still supplies the range used below.
            ForgetCut();
            // The paste's step keeps this sheet; other sheets' rewritten links go with it.
            auto links = std::make_shared<CCLinkChanges>();
            MoveCutReferences(cut.range, t.target, links.get());
            if (!links->changes.empty() && IsRecordingUndo() && !m_undo.empty() && !m_undo.front()->data.empty())
                m_undo.front()->links = std::move(links);
        }
    } catch (CException* e) {
        ReportException(e);
        e->Delete();
    }
    // Cleared after a failure too, since the catch block falls through to here; a flag left set
    // would make a later read look like the paste of a cut.
    m_pasteMovesCut = false;
    EndSession();
    EndProgress();
    int col1 = 0, row1 = 0;
    GetLastCell(col1, row1);
    if (col0 != col1 || row0 != row1)
        OnExtentChanged();
}

void CSTable::ForgetCut()
{
    TheLastCut() = {};
}

// Runs after the cells have been placed, and works in two passes: it collects the cells with
// formulas, then adjusts them. Both ranges must have the same size, which ReadRangeNative enforces
// for a cut.
void CSTable::MoveCutReferences(const CSRange& from, const CSRange& to, CCLinkChanges* links)
{
    // The shift of the whole block: B2 moved to D5 gives dx 2 and dy 3.
    const int dx = to.left - from.left, dy = to.top - from.top;
    if (dx == 0 && dy == 0)
        return;
    cells::CTX& c = *ctx();
    const CCRegionRef source(BYTE(from.left), WORD(from.top), BYTE(from.right), WORD(from.bottom));
    const CCRegionRef target(BYTE(to.left), WORD(to.top), BYTE(to.right), WORD(to.bottom));
    int lastCol = 0, lastRow = 0;
    GetLastCell(lastCol, lastRow);
    // Collected first, so the enumeration is finished before any formula is rewritten or
    // registered.
    std::vector<CSCell*> readers;
    EnumCells(0, 0, lastCol, lastRow, [&](CCCell* cell, int, int) {
        if (cell->GetFormula())
            readers.push_back(static_cast<CSCell*>(cell));
        return true;
    });
    for (CSCell* cell : readers) {
        const int col = cell->GetCol(), row = cell->GetRow();
        const bool pasted = col >= to.left && col <= to.right && row >= to.top && row <= to.bottom;
        // A moved formula reads what it read: the paste moved its relative references as a copy
        // does, and those that read the cut cells follow them below.
        if (pasted)
            cell->GetFormula()->UpdateInPaste(-dx, -dy);
        // A false result for a pasted cell still needs work, because its references were just
        // shifted back above. It is therefore registered and set up for recalculation here.
        if (!cell->UpdateFormula(c, source, target) && pasted) {
            cell->RegisterFormula(c);
            InitFormulaRecalc(cell);
        }
    }
    // The links by sheet name follow too, from this sheet's formulas and every other sheet's.
    if (CCCellManager* mgr = c.GetCellManager())
        CCCell::MoveLinkedRefs(*mgr, source, dx, dy, links);
}

// Repeats the block over the target in whole tiles. A block two columns wide in a target of six
// starts at offsets 0, 2 and 4; a remainder too small for a tile is left alone.
void CSTable::PlaceBlock(CSCellContainer& block, const CSCellTransfer& t, int parts)
{
    const CSRange& s = t.source;
    const int w = s.right - s.left + 1, h = s.bottom - s.top + 1;
    // Transposed, the block's rows become columns.
    const int bw = t.transpose ? h : w, bh = t.transpose ? w : h;
    CSPasteOptions options;
    options.kind = t.pasteKind;
    options.parts = BYTE(parts);
    options.area[0] = t.target.left, options.area[1] = t.target.top;
    options.area[2] = t.target.right, options.area[3] = t.target.bottom;
    int cols = 0, rows = 0;
    block.GetLastCell(cols, rows);
    for (int ty = t.target.top; ty + bh - 1 <= t.target.bottom; ty += bh)
        for (int tx = t.target.left; tx + bw - 1 <= t.target.right; tx += bw)
            block.EnumCells(s.left, s.top, s.right, s.bottom, [&](CCCell* c, int col, int row) {
                const int dc = col - s.left, dr = row - s.top;
                // Transposing swaps the two offsets: a cell 2 right and 1 down in the source lands
                // 1 right and 2 down in its tile.
                const int toCol = tx + (t.transpose ? dr : dc), toRow = ty + (t.transpose ? dc : dr);
                if (IsInBounds(toCol, toRow))
                    GetOrCreateCell(WORD(toRow), BYTE(toCol))->PasteFrom(*ctx(), c, options);
                return true;
            });
}

// Returns FALSE when the paste is refused, before any cell has changed, and the caller then skips
// the rules and the reference move. A damaged header throws instead.
BOOL CSTable::ReadRangeNative(CArchive& ar, CSCellTransfer& t)
{
    ReadTransferHeader(ar, t);
    // The block comes from the clipboard, so its range is checked before sizes are computed from
    // it; the divisions below rely on a width and height of at least 1.
    if (!IsValidRange(t.source) || t.source.left > t.source.right || t.source.top > t.source.bottom)
        AfxThrowArchiveException(CArchiveException::badIndex);
    const int w = t.source.right - t.source.left + 1, h = t.source.bottom - t.source.top + 1;
    const int bw = t.transpose ? h : w, bh = t.transpose ? w : h;
    CSRange target = t.target;
    // A single target cell means the top left corner and grows to the size of the block, swapped
    // when transposed.
    if (target.left == target.right && target.top == target.bottom)
        target.right = target.left + bw - 1, target.bottom = target.top + bh - 1;
    const int tw = target.right - target.left + 1, th = target.bottom - target.top + 1;
    // The target must be a whole number of blocks each way: a block of 2 by 3 fits 4 by 6 but not
    // 5 by 6. A cut goes to one place only, so its target must match exactly. The range test also
    // catches a grown target that runs off the sheet.
    if (tw % bw != 0 || th % bh != 0 || (t.operation == 0 && (tw != bw || th != bh)) || !IsValidRange(target)) {
        Warn(10039);
        return FALSE;
    }
    if (IsRangeLocked(target)) {
        Warn(CSMSG_LOCKED);
        return FALSE;
    }
    // Moving a cut's references changes formulas outside the target: the step keeps the sheet.
    const CSRange sheet{0, 0, GetLastColumn(), GetLastRow()};
    if (!SaveUndo(m_pasteMovesCut && t.operation == 0 ? sheet : target, CSACT_PASTE, 0, true))
        return FALSE;
    RememberOwnPaste();
    // Hands the grown target back through t, where the base class reads it and PasteFromClipboard
    // later uses it to place rules and move references.
    t.target = target;
    // Only paste kind 0 clears first; for the other kinds the target's present contents are still
    // there when the cells are read.
    if (t.pasteKind == 0) {
        NextProgressStage(25);
        CSViewTable::ClearRange(target, t.mask & 3);
        NextProgressStage(75);
    } else {
        NextProgressStage(100);
    }
    CSViewTable::ReadRangeNative(ar, t);
    // Whole columns, like whole rows below, need their sizes and layout announced as well as their
    // cells.
    if (IsWholeColumns(t.source)) {
        OnColumnWidthsChanged();
        OnColumnLayoutChanged();
    }
    if (IsWholeRows(t.source)) {
        OnRowHeightsChanged();
        OnRowLayoutChanged();
        RepaintAll();
    }
    NotifyRegionChanged(target);
    return TRUE;
}

void CSTable::FillFromEdge(const CSRange& range, int direction)
{
    // The range is split into the line that is copied and the remainder that receives it.
    // Direction 1 on A1:D1 makes D1 the edge and A1:C1 the rest, so the fill runs leftwards; 2
    // runs rightwards, 4 upwards and 8 downwards.
    CSRange edge = range, rest = range;
    switch (direction) {
    case 1:
        edge.left = range.right, rest.right = range.right - 1;
        break;
    case 2:
        edge.right = range.left, rest.left = range.left + 1;
        break;
    case 4:
        edge.top = range.bottom, rest.bottom = range.bottom - 1;
        break;
    case 8:
        edge.bottom = range.top, rest.top = range.top + 1;
        break;
    default:
        return;
    }
    // A range one cell deep in the fill direction has no rest, so nothing is done and no undo step
    // is made.
    if (rest.left > rest.right || rest.top > rest.bottom)
        return;
    if (IsRangeLocked(range))
        return Warn(CSMSG_LOCKED);
    ++m_depth;
    if (!SaveUndo(range, CSACT_FILL, 0, true)) {
        --m_depth;
        return;
    }
    RememberShift(CSACT_FILL, direction);
    int col0 = 0, row0 = 0;
    GetLastCell(col0, row0);
    BeginProgressWithId(CSACT_FILL, 0);
    BeginSession();
    try {
        NextProgressStage(1);
        // Clearing covers only the rest; the edge is the source of the copy and has to survive.
        CSViewTable::ClearRange(rest, 7);
        NextProgressStage(99);
        CopyRecords(edge, rest);
        // Each edge cell tiles its line of the rest, with what it shows and its extras.
        CSCellTransfer t;
        t.source = edge;
        t.target = rest;
        PasteWithinSheet(t);
    } catch (CException* e) {
        ReportException(e);
        e->Delete();
    }
    EndSession();
    int col1 = 0, row1 = 0;
    GetLastCell(col1, row1);
    if (col0 != col1 || row0 != row1)
        OnExtentChanged();
    EndProgress();
    --m_depth;
}

void CSTable::CopyBlock(const CSRange& source, const CSRange& target, int mask, int insertKind)
{
    if (!IsValidRange(source) || !IsValidRange(target))
        return;
    if (IsProtected()) {
        // The hidden test is skipped when bit 4 of the mask is set.
        if (!(mask & 4) && IsRangeHidden(source))
            return Warn(CSMSG_HIDDEN);
        // Inserting pushes cells along, so the lock test reaches past the target: to the last row
        // for kind 1, to the last column for kind 2.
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
    // An insertion shifts cells outside the target, so undo then keeps the whole sheet; a plain
    // copy changes only the target.
    if (!SaveUndo(insertKind ? sheet : target, CSACT_FILL, 0, true)) {
        --m_depth;
        return;
    }
    RememberShift(CSACT_NOREPEAT, 0);
    int col0 = 0, row0 = 0;
    GetLastCell(col0, row0);
    BeginSession();
    try {
        if (insertKind == 1 || insertKind == 2) {
            BeginProgressWithId(CSACT_INSERT, 0);
            // Room is made before the block is read, so the source coordinates are applied to the
            // sheet as it stands after the insertion.
            CSViewTable::InsertCells(target, insertKind == 2);
            EndProgress();
        }
        BeginProgressWithId(CSACT_FILL, 0);
        NextProgressStage(1);
        // The block read beside the sheet first, so that an overlapping target reads the source
        // as it was.
        CSCellContainer block(u"");
        block.SetWorkbook(GetWorkbook());
        CMemFile file(4096);
        {
            CArchive ar(&file, CArchive::store);
            EnumCells(source.left, source.top, source.right, source.bottom, [&](CCCell* c, int, int) {
                WriteCellEntry(ar, static_cast<CSCell*>(c));
                return true;
            });
            // The null entry marks the end of the list; the loop that reads the entries back stops
            // on it.
            WriteCellEntry(ar, nullptr);
            // Flushes the entries into the file before it is rewound and read.
            ar.Close();
        }
        file.SeekToBegin();
        {
            const CSNoteTable::BindScope notes;
            CArchive ar(&file, CArchive::load);
            while (CSCell* cell = block.ReadCellEntry(ar))
                block.InsertCell(cell);
        }
        // The parts being copied are cleared first, so positions the block leaves empty show
        // nothing of the target's old parts; a copy of formats keeps the target's contents.
        if (mask & 15)
            CSViewTable::ClearRange(target, mask & 15);
        NextProgressStage(99);
        CopyRecords(source, target);
        CSCellTransfer t;
        t.mask = mask;
        t.source = source;
        t.target = target;
        // A mask with none of the low three bits falls back to all three: 8 gives 7, while 3 stays
        // 3.
        PlaceBlock(block, t, (mask & 7) ? (mask & 7) : 7);
    } catch (CException* e) {
        ReportException(e);
        e->Delete();
    }
    EndProgress();
    EndSession();
    // Called even when an insertion already forces the repaint, because it stands first in the
    // condition and also tells about changed whole lines.
    if (sheetnotices::TellWholeLinesChanged(*this, source, target) == sheetnotices::WholeLines::Sheet || insertKind)
        RepaintAll();
    NotifyRegionChanged(target);
    int col1 = 0, row1 = 0;
    GetLastCell(col1, row1);
    if (col0 != col1 || row0 != row1)
        OnExtentChanged();
    --m_depth;
}
