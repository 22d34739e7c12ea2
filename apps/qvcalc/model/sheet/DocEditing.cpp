// The worksheet's editing operations with their document-level consequences (wait cursor,
// modified flag, document items, settled recalculation), and the workbook's services the sheet
// hands on: title, default brush, options, file size, rename, names and range items, revert.
#include "apps/qvcalc/model/sheet/Doc.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/NameManager.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "libs/qvcore/app/ModuleState.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/File.h"
#include "support/qvcells/Ref.h"

#include <algorithm>

namespace {

constexpr int kMergeCommand = 37205;
constexpr int kSplitCommand = 37206;
// Document items: number of pages, page, column, row.
constexpr int kItemPages = 10, kItemPage = 15, kItemColumn = 18, kItemRow = 19;

// The workbook's wait cursor over one operation, ended however the operation ends.
class WaitScope {
public:
    explicit WaitScope(CSWorkbook* book) : m_book(book)
    {
        if (m_book)
            m_book->BeginWaitCursor();
    }
    ~WaitScope()
    {
        if (m_book)
            m_book->EndWaitCursor();
    }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    CSWorkbook* m_book;
};

} // namespace

// ---- editing with the document's consequences ----

namespace {

// Bits that tell RunEdit and AfterEdit what an edit brings with it. RunEdit acts on kSettle before
// the edit, AfterEdit on the others after it. FillSeries, for instance, passes kModified | kPages,
// 1 | 2 = 3.
enum Consequence : int {
    kModified = 1,
    kPages = 2,     // items 10 and 15
    kLines = 4,     // items 18 and 19
    kSettle = 8,    // pending recalculation settled first
    kValidation = 16,
};

} // namespace

// Common path of the editing methods below. The lambdas capture by reference, which holds because
// edit runs before this returns. If edit throws, the wait cursor still ends but AfterEdit is not
// reached, so the items and the modified flag are not touched here.
void CSDoc::RunEdit(int consequences, const std::function<void()>& edit)
{
    if (consequences & kSettle)
        SettleRecalc();
    {
        const WaitScope wait(GetWorkbookDocument());
        edit();
    }
    AfterEdit(consequences);
}

// FillFromEdge calls this directly, because it has to restore m_viewUpdate between the edit and
// its consequences. kSettle has no effect here; it only means something before an edit.
void CSDoc::AfterEdit(int consequences)
{
    if (consequences & kValidation)
        for (auto& [cell, rule] : m_validation)
            if (rule)
                rule->ResetTestFormula();
    if (consequences & kPages) {
        RecalcDocumentItem(kItemPages);
        RecalcDocumentItem(kItemPage);
    }
    if (consequences & kLines) {
        RecalcDocumentItem(kItemColumn);
        RecalcDocumentItem(kItemRow);
    }
    if (consequences & kModified)
        SetDirty();
}

void CSDoc::ClearRange(const CSRange& range, int what)
{
    // The CSTable:: qualifier matters: the bare name would find this same method and recurse
    // without end. The same holds for the wrappers that follow.
    RunEdit(kModified, [&] { CSTable::ClearRange(range, what); });
}

void CSDoc::ApplyFormatToRange(const CSRange& range, const CSFormat& format, const CSFormat* outline)
{
    RunEdit(kModified, [&] { CSTable::ApplyFormatToRange(range, format, outline); });
}

void CSDoc::SetTextInRange(const CSRange& range, std::u16string_view text, const CSFormat& format)
{
    RunEdit(kModified, [&] { CSTable::SetTextInRange(range, text, format); });
}

void CSDoc::InsertEdgeFormulas(const CSRange& range, bool rowTotals, bool columnTotals, bool extraColumn,
                               bool extraRow, int functionId)
{
    RunEdit(kModified, [&] {
        CSTable::InsertEdgeFormulas(range, rowTotals, columnTotals, extraColumn, extraRow, functionId);
    });
}

void CSDoc::CutRange(const CSRange& range)
{
    RunEdit(kModified, [&] { CSTable::CutRange(range); });
}

void CSDoc::CopyRange(const CSRange& range)
{
    // No consequence bits: a copy gets the wait cursor but does not mark the workbook modified.
    RunEdit(0, [&] { CSTable::CopyRange(range); });
}

void CSDoc::PasteFromClipboard(const CSRange& target, CSCellTransfer& transfer)
{
    RunEdit(kModified, [&] { CSTable::PasteFromClipboard(target, transfer); });
}

void CSDoc::FillSeries(const CSRange& range, const CSFillSeries& series)
{
    RunEdit(kModified | kPages, [&] { CSTable::FillSeries(range, series); });
}

void CSDoc::SetColumnWidth(int col, int width)
{
    // A new width or height can move page breaks, so the size setters and the auto-fits also
    // refresh the page count and page number items.
    RunEdit(kModified | kPages, [&] { CSTable::SetColumnWidth(col, width); });
}

void CSDoc::SetColumnWidths(const CSRange& range, int width)
{
    RunEdit(kModified | kPages, [&] { CSTable::SetColumnWidths(range, width); });
}

void CSDoc::SetRowHeight(int row, int height)
{
    RunEdit(kModified | kPages, [&] { CSTable::SetRowHeight(row, height); });
}

void CSDoc::SetRowHeights(const CSRange& range, int height)
{
    RunEdit(kModified | kPages, [&] { CSTable::SetRowHeights(range, height); });
}

void CSDoc::AutoFitColumns(const CSRange& range)
{
    RunEdit(kModified | kPages, [&] { CSTable::AutoFitColumns(range); });
}

void CSDoc::AutoFitColumnsInList(const CSRangeNode& list)
{
    RunEdit(kModified | kPages, [&] { CSTable::AutoFitColumnsInList(list); });
}

void CSDoc::AutoFitRows(const CSRange& range)
{
    RunEdit(kModified | kPages, [&] { CSTable::AutoFitRows(range); });
}

void CSDoc::AutoFitRowsInList(const CSRangeNode& list)
{
    RunEdit(kModified | kPages, [&] { CSTable::AutoFitRowsInList(list); });
}

void CSDoc::DeleteCells(const CSRange& range, bool shiftLeft)
{
    // Whole rows or columns move every formula's lines: settled before, all items after.
    const bool lines = IsWholeRows(range) || IsWholeColumns(range);
    // Whole rows or columns give 1 | 2 | 4 | 8 | 16 = 31; a block such as B2:C5 gives 3 and skips
    // the settling, the line items and the validation reset.
    RunEdit(kModified | kPages | (lines ? kSettle | kLines | kValidation : 0),
            [&] { CSTable::DeleteCells(range, shiftLeft); });
}

void CSDoc::InsertCells(const CSRange& range, bool shiftRight)
{
    const bool lines = IsWholeRows(range) || IsWholeColumns(range);
    RunEdit(kModified | kPages | (lines ? kSettle | kLines | kValidation : 0),
            [&] { CSTable::InsertCells(range, shiftRight); });
}

void CSDoc::MoveCells(const CSRange& range, int dx, int dy, int mode, int insertKind)
{
    RunEdit(kModified | kPages | kLines | kSettle | kValidation,
            [&] { CSTable::MoveCells(range, dx, dy, mode, insertKind); });
}

void CSDoc::SortRange(const CSRange& range, const CSSortRecord& sort)
{
    RunEdit(kModified | kPages | kLines | kSettle, [&] { CSTable::SortRange(range, sort); });
}

// Fills with m_viewUpdate off, then sends the views a single update for the range. The flag has to
// be back before UpdateViews and AfterEdit run, and the catch block restores it when the fill
// throws. The earlier value is restored rather than TRUE, so a caller that had updates off keeps
// them off.
void CSDoc::FillFromEdge(const CSRange& range, int direction)
{
    const BOOL update = m_viewUpdate;
    m_viewUpdate = FALSE;
    try {
        const WaitScope wait(GetWorkbookDocument());
        CSTable::FillFromEdge(range, direction);
    } catch (...) {
        m_viewUpdate = update;
        throw;
    }
    m_viewUpdate = update;
    // Holds cell coordinates, not pixels, and lives on this stack frame, so the pointer is good
    // only until this method returns.
    const RECT filled{range.left, range.top, range.right, range.bottom};
    UpdateViews(nullptr, 21, &filled);
    // After the views listen again: cells the page items change repaint themselves.
    AfterEdit(kModified | kPages);
}

// Runs with automatic calculation on, whatever the setting was. Items 0 to 19 are refreshed after
// the cells; if the setting was off, what is still pending is settled before it is put back.
void CSDoc::RecalculateAll()
{
    const BOOL wasOn = GetAutoCalc();
    SetAutoCalc(TRUE, false);
    {
        const WaitScope wait(GetWorkbookDocument());
        CSTable::RecalculateAll();
    }
    for (int item = 0; item <= kItemRow; ++item)
        RecalcDocumentItem(item);
    if (!wasOn)
        SettleRecalc();
    SetAutoCalc(wasOn, false);
    SetDirty();
}

void CSDoc::RecalcDocumentItem(int item)
{
    RecalcDocumentItems(item);
    // The workbook's form and merge fields read the same items.
    if (CSWorkbook* book = GetWorkbookDocument())
        book->OnRecalcDocumentItems(item);
}

void CSDoc::UnmergeAt(int col, int row)
{
    // Every removed cell asks here: only a region actually split changes the workbook.
    const CSCell* cell = IsInBounds(col, row) ? FindCell(WORD(row), BYTE(col)) : nullptr;
    // Worked out before CSTable::UnmergeAt, since the split removes the very state tested here.
    // The bounds check above guards the narrowing casts: column 256 as a BYTE would be 0 and find
    // another cell.
    const bool split = (cell && cell->IsMerged()) || HasMergedAnchor(col, row);
    CSTable::UnmergeAt(col, row);
    if (split)
        SetDirty();
}

void CSDoc::MergeWithUndo(const CSRange& range, bool record)
{
    if (record)
        RunAsOneStep(range, kMergeCommand, [&] { MergeCells(range, nullptr); });
    else
        MergeCells(range, nullptr);
    SetDirty();
}

void CSDoc::UnmergeWithUndo(const CSRange& range, bool record)
{
    if (record)
        RunAsOneStep(range, kSplitCommand, [&] { UnmergeRange(range); });
    else
        UnmergeRange(range);
    SetDirty();
}

// The node passed in is itself the first region, so there is at least one. Each region goes
// through this class's ApplyFormatToRange and so gets its own wait cursor and modified mark.
void CSDoc::ApplyFormatToRegions(const CSRangeNode& list, const CSFormat& format, const CSFormat* border)
{
    for (const CSRangeNode* n = &list; n; n = n->next.get()) {
        // The corners may come in either order: left 5 and right 2 are applied as 2 to 5.
        const CSRange r = n->Range();
        ApplyFormatToRange({std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                            std::max(r.top, r.bottom)},
                           format, border);
    }
}

// Reports once, on the pass where the recalculation count falls from above zero to zero. Passes
// that leave work, or began with none, stay quiet.
BOOL CSDoc::DoIdle(BOOL flag)
{
    const int before = GetRecalcCount();
    const BOOL result = CSTable::DoIdle(flag);
    if (before > 0 && GetRecalcCount() == 0)
        OnUpdateIdleRecalc();
    return result;
}

void CSDoc::OnUpdateIdleRecalc()
{
    CSWorkbook* book = GetWorkbookDocument();
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!book || !frame || !frame->GetSafeHwnd())
        return;
    CFrameWnd* active = frame->GetActiveFrame();
    // WM_IDLEUPDATECMDUI makes toolbars and status bars update their command state; it is sent
    // only while this workbook is the active document.
    if (active && active->GetActiveDocument() == book)
        frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
}

BOOL CSDoc::IsRemoteDocumentOpen(const CCRef* ref)
{
    CCCellManager* app = QVGetModuleState()->m_pCellManager;
    // The test against this keeps a sheet that is itself the module's cell manager from calling
    // itself forever; it answers FALSE instead.
    return app && app != this ? app->IsRemoteDocumentOpen(ref) : FALSE;
}

// ---- the workbook's services for the sheet ----

std::u16string CSDoc::GetWorkbookTitle() const
{
    const CSWorkbook* book = GetWorkbookDocument();
    return book ? std::u16string(book->GetTitle().GetString()) : std::u16string();
}

// The sheet's own default background wins when set, otherwise the application setting is used.
// Each call makes a new GDI brush, which the caller has to delete.
HBRUSH CSDoc::CreateDefaultCellBrush() const
{
    const CSCellFormat& own = GetDefaultRecord().Record();
    return CreateSolidBrush(own.IsSet(CSCF_BACKGROUND) ? PaletteIndexToRGB(own.background)
                                                       : CSAppSettings::Get().backgroundColor);
}

BOOL CSDoc::GetShowFormulaMarks() const
{
    return GetEffectiveOptions(true).Get(SSOPT_FORMULA_MARKS) ? TRUE : FALSE;
}

// Both options are saved with the sheet: a change is one of the workbook's.
void CSDoc::SetShowFormulaMarks(BOOL on)
{
    m_viewOptions.Set(SSOPT_FORMULA_MARKS, on ? 1 : 0);
    SetDirty();
}

// Flips the grid as it results from merging the workbook's view options with the sheet's, not the
// sheet's entry alone. The outcome is stored in the sheet's options; with no workbook the view
// defaults are the base.
void CSDoc::ToggleGridlines()
{
    const CSWorkbook* book = GetWorkbookDocument();
    SSPrintViewOptions shown = book ? book->GetViewOptions() : SSPrintViewOptions::ViewDefaults();
    shown.Merge(m_viewOptions);
    m_viewOptions.Set(SSOPT_GRID, shown.Get(SSOPT_GRID) ? 0 : 1);
    SetDirty();
}

bool CSDoc::GetFileSize(double& size)
{
    CSWorkbook* book = GetWorkbookDocument();
    return book && book->GetQVDocumentFileSize(size);
}

void CSDoc::CloseInPlaceItem()
{
    OnServerClose(OLECLOSE_SAVEIFDIRTY);
}

void CSDoc::Rename(std::u16string_view name)
{
    if (CSWorkbook* book = GetWorkbookDocument())
        book->RenameSheetOf(this, name);
}

int CSDoc::GetNameIndexOf(std::u16string_view sheetName) const
{
    const CSWorkbook* book = GetWorkbookDocument();
    return book ? book->FindSheetByName(sheetName) : -1;
}

// Reads one item and files it under this sheet's index. The read comes before the checks, so the
// archive moves past the item even when it is dropped for its kind, a missing workbook or a
// missing index.
void CSDoc::ReadNamedRegion(CArchive& ar)
{
    CSWorkbook* book = GetWorkbookDocument();
    const int n = GetSheetIndex();
    auto item = CSNameManager::ReadItem(ar, *ctx());
    auto* named = dynamic_cast<CSNamedRegion*>(item.get());
    if (!named || !book || n < 0)
        return;
    if (!CSNameManager::IsValidName(named->name, *ctx(), true))
        AfxThrowArchiveException(CArchiveException::badIndex);
    // item and named point at the same object, so item must let go before the new owner takes it,
    // or it would be deleted twice.
    item.release();
    book->GetNameManager().AddNamedItem(std::unique_ptr<CSNamedRegion>(named), n, this);
}

// Names and regions are answered through the workbook. A null reference, any other kind, or a
// sheet with no workbook or index falls through to CSTable.
CCItem* CSDoc::GetCellOrNameCell(const CCRef* ref)
{
    CSWorkbook* book = GetWorkbookDocument();
    const int n = GetSheetIndex();
    if (ref && book && n >= 0) {
        if (ref->GetType() == RK_NAME)
            return FindNamedRegion(ref);
        if (ref->GetType() == RK_REGION)
            return book->GetNameManager().CreateItemForRef(n, *ref);
    }
    return CSTable::GetCellOrNameCell(ref);
}

// The cell case comes first because it needs no workbook, while names and other references do. The
// type tag checked before each static_cast is what makes the cast valid.
void CSDoc::RemoveNameCell(const CCRef* ref)
{
    if (!ref)
        return;
    if (ref->GetType() == RK_CELL) {
        const auto* cell = static_cast<const CCRCRef*>(ref);
        DeleteCell(cell->GetCol(), cell->GetRow());
        return;
    }
    CSWorkbook* book = GetWorkbookDocument();
    const int n = GetSheetIndex();
    if (!book || n < 0)
        return;
    if (ref->GetType() == RK_NAME)
        book->GetNameManager().DeleteName(static_cast<const CCNameRef*>(ref)->GetName().view());
    else
        book->GetNameManager().RemoveItemForRef(n, *ref);
}

void CSDoc::TakePageDefaults()
{
    const CSAppSettings& s = CSAppSettings::Get();
    m_paper = s.newSheetPaperSize;
    // Any setting other than 2 becomes 1, so only these two values are stored here.
    m_orientation = s.newSheetOrientation == 2 ? 2 : 1;
    std::copy(std::begin(s.pageMargins), std::end(s.pageMargins), m_margins.begin());
    m_header = s.header;
    m_footer = s.footer;
}

// Empties the sheet and puts page setup, panes and breaks back to their defaults. The modified
// flag is cleared after these resets, so a mark set by one of them does not survive, and the page
// breaks are recomputed last, from the settings just taken.
void CSDoc::RevertSheet()
{
    m_validation.clear();
    m_watches.clear();
    ResetSheet();
    TakePageDefaults();
    m_fileMargins = {};
    m_firstPage = 1;
    m_pagesDownFirst = false;
    SetFrozenPanes(0, 0);
    m_paginatedPage = {-1, -1};
    m_rowBreaks.reset();
    m_colBreaks.reset();
    m_breaksValid = FALSE;
    if (CSWorkbook* book = GetWorkbookDocument())
        book->SetModifiedFlag(FALSE);
    RecomputeAllBreaks();
}
