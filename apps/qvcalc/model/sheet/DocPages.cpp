// The worksheet's print ranges, its page setup through the system dialog and its direct print
// requests; requests between documents by name and the refreshes of dependents.
#include "apps/qvcalc/model/sheet/Doc.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/clipboard/ClipboardFormats.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/NameManager.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/XAppUI.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/mfcui/PageSetupDialog.h"
#include "platform/win/GlobalMemory.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT kCmdPrintDirect = 57608;

// The margins of a landscape page turn with it: left takes top, top left, right bottom, bottom
// right; turning twice gives the stored order back.
std::array<int, 4> Turned(const std::array<int, 4>& m, bool landscape)
{
    // For a landscape page {10, 20, 30, 40} becomes {20, 10, 40, 30}, and turning that gives {10,
    // 20, 30, 40} again, so one function serves both ways between the sheet and the dialog. A
    // portrait page passes through unchanged.
    return landscape ? std::array<int, 4>{m[1], m[0], m[3], m[2]} : m;
}

// Both handles are nulled after the release, so a second call on the same structure frees nothing
// twice.
void FreeHandles(PAGESETUPDLGW& psd)
{
    if (psd.hDevMode)
        GlobalFree(psd.hDevMode);
    if (psd.hDevNames)
        GlobalFree(psd.hDevNames);
    psd.hDevMode = psd.hDevNames = nullptr;
}

} // namespace

// ---- print ranges ----

void CSDoc::SetPrintRangesFromList(const CSRangeNode& list)
{
    // The ranges are added to the fragments already held; nothing is cleared here, so replacing a
    // print area needs ClearPrintRanges first.
    CSRepaginator& pages = GetRepaginator();
    for (const CSRangeNode* n = &list; n; n = n->next.get()) {
        // A node without a sheet counts as this sheet's; a node of another sheet is passed over.
        if (n->sheet && n->sheet != this)
            continue;
        const CSRange r = n->Range();
        // A range may come with its corners reversed: {5, 9, 2, 3} is added as {2, 3, 5, 9}.
        pages.AddFragment(CSPrintRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                                      std::max(r.top, r.bottom)});
        // The area paginates by its own breaks: it takes the sheet's manual breaks within its
        // lines (a file's, read before its print area), or its table ran on past them.
        CSPrintFragment& area = *pages.GetFragment(pages.GetFragmentCount() - 1);
        // The scan ends at the last row record, so an area over whole columns does not walk every
        // row: with rows 0 to 999 and the last record at 40, rows 0 to 40 are asked. The columns
        // below are bounded the same way.
        for (int row = area.GetRange().top; row <= std::min(area.GetRange().bottom, GetLastRowRecord()); ++row)
            if (GetRowPageBreak(row))
                area.AddManualRowBreak(row);
        for (int col = area.GetRange().left; col <= std::min(area.GetRange().right, GetLastColumnRecord()); ++col)
            if (GetColumnPageBreak(col))
                area.AddManualColumnBreak(col);
    }
    m_pagesFromList = TRUE;
    pages.Invalidate();
}

void CSDoc::ClearPrintRanges()
{
    // The flag and the fragments go together: SetPrintRangesFromList sets both, and a flag left on
    // would speak of ranges that are gone.
    m_pagesFromList = FALSE;
    CSRepaginator& pages = GetRepaginator();
    pages.ClearFragments();
    pages.Invalidate();
}

void CSDoc::SetPrintRangeRect(int index, const CSRange& rect)
{
    // The corners are passed on as given, without the ordering done in SetPrintRangesFromList, so
    // rect must already be normalised.
    GetRepaginator().SetFragmentRect(CSPrintRect{rect.left, rect.top, rect.right, rect.bottom}, index);
}

BOOL CSDoc::GetWholeSheetFlag()
{
    return GetRepaginator().GetIgnorePrintAreas() ? TRUE : FALSE;
}

void CSDoc::ToggleWholeSheetFlag()
{
    CSRepaginator& pages = GetRepaginator();
    // Only the ignoring is switched; the fragments stay, so a second toggle brings the print
    // ranges back into use.
    pages.SetIgnorePrintAreas(pages.GetIgnorePrintAreas() ? 0 : 1);
    pages.Invalidate();
}

// ---- page setup ----

BOOL CSDoc::ShowPageSetupDialog()
{
    // A setting of 1 means inches here, in spite of the field's name; any other value means
    // millimetres. The same choice later converts the margins both ways, so the dialog's unit flag
    // and the conversions must agree.
    const bool inches = CSAppSettings::Get().metric == 1;
    DWORD flags = PSD_MARGINS | (inches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS) | PSD_SHOWHELP;
    // The help button is taken off only for the three system codes listed; without the
    // application's UI object it stays.
    if (CQVApp* app = dynamic_cast<CQVApp*>(AfxGetApp()); app && app->GetAppUI()) {
        const int kind = app->GetAppUI()->GetOSCode();
        if (kind == CXAppUI::kVista || kind == CXAppUI::kWin7 || kind == CXAppUI::kWin8)
            flags &= ~DWORD(PSD_SHOWHELP);
    }
    // The default printer's settings first, then the sheet's paper and orientation in them.
    CPageSetupDialog defaults(PSD_RETURNDEFAULT | (flags & (PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS)));
    // PSD_RETURNDEFAULT shows no window and only fills in the default printer's handles. When that
    // fails, for instance without a default printer, the setup ends here with the sheet unchanged.
    if (defaults.DoModal() != IDOK || !defaults.m_psd.hDevMode) {
        FreeHandles(defaults.m_psd);
        return FALSE;
    }
    CPageSetupDialog dialog(flags);
    // The handles change owner: they are nulled in the first dialog so that each block is freed
    // once, by way of the second.
    dialog.m_psd.hDevMode = defaults.m_psd.hDevMode;
    dialog.m_psd.hDevNames = defaults.m_psd.hDevNames;
    defaults.m_psd.hDevMode = defaults.m_psd.hDevNames = nullptr;
    // GetDevMode locks the global block, hence the GlobalUnlock at the end of the branch.
    if (DEVMODEW* dm = dialog.GetDevMode()) {
        dm->dmOrientation = SHORT(m_orientation == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        dm->dmPaperSize = SHORT(m_paper);
        // The driver reads only the members named in dmFields, so both bits must be set along with
        // the values.
        dm->dmFields |= DM_ORIENTATION | DM_PAPERSIZE;
        GlobalUnlock(dialog.m_psd.hDevMode);
    }
    const bool metric = !inches;
    // The margins are stored in portrait order and are turned before the dialog shows them for a
    // landscape page.
    const std::array<int, 4> shown = Turned(m_margins, m_orientation == 2);
    dialog.m_psd.rtMargin = RECT{MarginToDialog(shown[0], metric), MarginToDialog(shown[1], metric),
                                 MarginToDialog(shown[2], metric), MarginToDialog(shown[3], metric)};
    // Up to this point no member of the sheet has changed, so a cancelled dialog only has handles
    // to release.
    if (dialog.DoModal() != IDOK) {
        FreeHandles(dialog.m_psd);
        return FALSE;
    }
    // The present values are the fallback: a driver that does not name a field in dmFields, or
    // gives a paper size of zero or less, leaves the sheet's own setting.
    int orientation = m_orientation, paper = m_paper;
    if (const DEVMODEW* dm = dialog.GetDevMode()) {
        if (dm->dmFields & DM_ORIENTATION)
            orientation = dm->dmOrientation == DMORIENT_LANDSCAPE ? 2 : 1;
        if ((dm->dmFields & DM_PAPERSIZE) && dm->dmPaperSize > 0)
            paper = dm->dmPaperSize;
        GlobalUnlock(dialog.m_psd.hDevMode);
    }
    // The margins lie in the structure itself and not in the freed blocks, so they can still be
    // read below.
    FreeHandles(dialog.m_psd);
    const RECT& m = dialog.m_psd.rtMargin;
    const std::array<int, 4> chosen{MarginFromDialog(int(m.left), metric), MarginFromDialog(int(m.top), metric),
                                    MarginFromDialog(int(m.right), metric), MarginFromDialog(int(m.bottom), metric)};
    m_orientation = orientation;
    m_paper = paper;
    // The new orientation decides the turn, not the one the dialog opened with: after a change
    // from portrait to landscape, a chosen left of 10 and top of 20 are stored as 20 and 10.
    m_margins = Turned(chosen, orientation == 2);
    RepaginateAfterPageSetup();
    SetDirty();
    return TRUE;
}

void CSDoc::RepaginateAfterPageSetup()
{
    // Both sets of breaks are dropped first, even when no pagination is needed now, so that old
    // pages cannot be taken for current ones later.
    InvalidateBreaks();
    // The member is tested instead of calling GetRepaginator: where there is none, there are no
    // pages to invalidate.
    if (m_repaginator)
        m_repaginator->Invalidate();
    if (!IsPaginationNeeded())
        return;
    // The breaks are brought up to date before the document items are recalculated, because the
    // formulas would otherwise read the old pages.
    EnsureRowBreaks();
    EnsureColumnBreaks();
    // New margins or paper move the pages that formulas read.
    RecalcDocumentItem(10);
    RecalcDocumentItem(15);
    if (GetShowPageBreaks())
        RepaintAll();
}

// ---- direct printing ----

bool CSDoc::SendDirectPrint()
{
    // Printing goes through a view of the workbook and prints the active sheet, so this sheet is
    // made active for the length of the command. False means that nothing was sent: no workbook,
    // no place in it, or no view with a window.
    CSWorkbook* book = GetWorkbookDocument();
    const int self = GetSheetIndex();
    if (!book || self < 0)
        return false;
    CSView* view = nullptr;
    // The cast gives null for views of other kinds, and the loop ends at the first CSView.
    for (POSITION pos = book->GetFirstViewPosition(); pos && !view;)
        view = dynamic_cast<CSView*>(book->GetNextView(pos));
    if (!view || !view->GetSafeHwnd())
        return false;
    const int before = book->GetActiveSheetIndex();
    book->SetActiveSheet(self);
    view->SyncWithActiveSheet();
    // SendMessage returns only after the view has handled the command. A posted message would be
    // handled after the lines below had already put the former sheet back.
    view->SendMessage(WM_COMMAND, kCmdPrintDirect, 0);
    book->SetActiveSheet(before);
    view->SyncWithActiveSheet();
    return true;
}

bool CSDoc::PrintPagesDirect(int from, int to, int copies, int flagA, int flagB)
{
    // The command carries no arguments, so the request is stored before it is sent. The range is
    // filled with -1 and its flag is FALSE, since pages are asked for.
    m_directPrint = DirectPrintRequest{from, to, copies, flagA, flagB, FALSE, CSRange{-1, -1, -1, -1}};
    return SendDirectPrint();
}

bool CSDoc::PrintRangeDirect(int copies, int flagA, int flagB, int left, int top, int right, int bottom)
{
    // The reverse of PrintPagesDirect: the page numbers are -1, and the TRUE flag says that the
    // rectangle counts.
    m_directPrint = DirectPrintRequest{-1, -1, copies, flagA, flagB, TRUE, CSRange{left, top, right, bottom}};
    return SendDirectPrint();
}

// ---- document items ----

namespace {

// The workbook's answer for one item, put into the value by `put`; FALSE without a workbook
// or an answer.
template <class T, class Put>
BOOL FromBook(CSWorkbook* book, BOOL (CQVDoc::*get)(T&), Put put)
{
    // The getter fills a local value, so the caller's cell value stays untouched when there is no
    // answer.
    T value{};
    if (!book || !(book->*get)(value))
        return FALSE;
    put(value);
    return TRUE;
}

} // namespace

// The name is pasted into both methods: CS_DOC_DATE(CreateDate) defines GetDocumentCreateDate,
// which asks CQVDoc::GetQVDocumentCreateDate. A date becomes the cell's number in days, with the
// time of day as the fraction, so 1.5 is one day and twelve hours after the zero date.
#define CS_DOC_DATE(Name)                                                                                   \
    BOOL CSDoc::GetDocument##Name(CCCellValue& out)                                                         \
    {                                                                                                       \
        return FromBook<COleDateTime>(GetWorkbookDocument(), &CQVDoc::GetQVDocument##Name,                  \
                                      [&out](const COleDateTime& d) { out.Set(double(DATE(d))); });         \
    }
// The view is built from a zero-terminated pointer, so the text ends at its first zero.
#define CS_DOC_TEXT(Name)                                                                                   \
    BOOL CSDoc::GetDocument##Name(CCCellValue& out)                                                         \
    {                                                                                                       \
        return FromBook<CString>(GetWorkbookDocument(), &CQVDoc::GetQVDocument##Name,                       \
                                 [&out](const CString& t) { out.SetText(std::u16string_view(t.GetString())); }); \
    }
// A double holds every DWORD exactly, so large counts lose nothing on the way into the cell.
#define CS_DOC_COUNT(Name)                                                                                  \
    BOOL CSDoc::GetDocument##Name(CCCellValue& out)                                                         \
    {                                                                                                       \
        return FromBook<DWORD>(GetWorkbookDocument(), &CQVDoc::GetQVDocument##Name,                         \
                               [&out](DWORD n) { out.Set(double(n)); });                                    \
    }

// Each name here needs a CQVDoc getter with the value type of its macro, or the member pointer
// does not compile.
CS_DOC_DATE(CreateDate)
CS_DOC_DATE(EditTime)
CS_DOC_DATE(PrintDate)
CS_DOC_DATE(SaveDate)
CS_DOC_TEXT(Author)
CS_DOC_TEXT(Comments)
CS_DOC_TEXT(FileName)
CS_DOC_TEXT(Keywords)
CS_DOC_TEXT(Subject)
CS_DOC_TEXT(Title)
CS_DOC_COUNT(NumChars)
CS_DOC_COUNT(NumPages)
CS_DOC_COUNT(NumWords)
CS_DOC_COUNT(RevNum)
CS_DOC_COUNT(MergeRec)
CS_DOC_COUNT(MergeCount)

#undef CS_DOC_DATE
#undef CS_DOC_TEXT
#undef CS_DOC_COUNT

BOOL CSDoc::GetDocumentFileSize(CCCellValue& out)
{
    return FromBook<double>(GetWorkbookDocument(), &CQVDoc::GetQVDocumentFileSize, [&out](double d) { out.Set(d); });
}

BOOL CSDoc::GetDocumentPage(CCCellValue& out, const CCRef* ref)
{
    // A reference with a sheet is accepted only for this sheet and is then replaced by the plain
    // one inside it; the next test also catches an empty inside.
    if (ref && ref->GetType() == RK_3D) {
        const auto* r = static_cast<const CCRef3D*>(ref);
        if (r->GetSheetId() != GetId())
            return FALSE;
        ref = r->GetRef();
    }
    // Only a single cell has a page here; a region or a missing reference gives FALSE and leaves
    // out as it was.
    if (!ref || ref->GetType() != RK_CELL)
        return FALSE;
    const auto* cell = static_cast<const CCRCRef*>(ref);
    out.Set(double(GetRepaginator().PageOfCell(cell->GetCol(), cell->GetRow())));
    return TRUE;
}

// ---- reference text ----

std::u16string CSDoc::FormatReference(const CSRange& r)
{
    // Decimal digits are ASCII, so each char widens to one char16_t without a conversion.
    auto number = [](int n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    };
    // A name stands for the range only if it has a single area on this sheet with exactly the same
    // four edges. Where several names fit, the first in the manager's list is returned.
    if (CSWorkbook* wb = GetWorkbookDocument(); wb && GetSheetIndex() >= 0) {
        std::vector<std::u16string> names;
        wb->GetNameManager().GetNameList(names);
        for (const std::u16string& text : names) {
            const CSNamedRegion* name = wb->GetNameManager().FindName(text);
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            if (name && name->sheet == GetSheetIndex() && name->areas.GetCount() == 1 &&
                name->areas.GetAt(0)->GetRect(c1, r1, c2, r2) && c1 == r.left && r1 == r.top && c2 == r.right &&
                r2 == r.bottom)
                return text;
        }
    }
    // Rows are counted from 0 inside and from 1 in text, so row 4 is written as 5.
    if (r.left == r.right && r.top == r.bottom)
        return ColumnLetters(r.left) + number(r.top + 1);
    const bool wholeColumns = r.top == 0 && r.bottom == GetLastRow();
    const bool wholeRows = r.left == 0 && r.right == GetLastColumn();
    // The whole sheet is named by the sheet itself, not by a column range over every row.
    if (wholeColumns && wholeRows)
        return std::u16string(GetSheetName());
    // A single whole column gives just its letters; several give the first and last joined by two
    // dots, without row numbers.
    if (wholeColumns)
        return ColumnLetters(r.left) + (r.right > r.left ? u".." + ColumnLetters(r.right) : u"");
    // Rows 2 to 5 over all columns give "3..6", and row 2 alone gives "3".
    if (wholeRows)
        return number(r.top + 1) + (r.bottom > r.top ? u".." + number(r.bottom + 1) : u"");
    // The casts keep 8 bits of a column and 16 of a row, so r must lie within 0 to 255 and 0 to
    // 65535.
    return CCRegionRef(BYTE(r.left), WORD(r.top), BYTE(r.right), WORD(r.bottom)).PrintText(ctx(), 0);
}

void CSDoc::ShowReferenceText(int col, int row)
{
    // Only the active sheet may write the reference text; a change on a sheet in the background
    // must not replace it.
    CSWorkbook* wb = GetWorkbookDocument();
    if (!wb || wb->GetActiveSheet() != this)
        return;
    for (POSITION pos = wb->GetFirstViewPosition(); pos;)
        if (auto* view = dynamic_cast<CSView*>(wb->GetNextView(pos)))
            if (CSSpreadView* grid = view->GetSpreadView())
                if (CSFrameData* data = grid->GetFrameData()) {
                    // The first view with a grid and frame data takes the text, and the search
                    // ends there.
                    data->SetReferenceText(FormatReference(CSRange{col, row, col, row}));
                    return;
                }
}

void CSDoc::ShowSelectionReference()
{
    CSWorkbook* wb = GetWorkbookDocument();
    if (!wb || wb->GetActiveSheet() != this)
        return;
    // The same search as in ShowReferenceText, but here the grid is asked to update its own
    // controls instead of being given a text.
    for (POSITION pos = wb->GetFirstViewPosition(); pos;)
        if (auto* view = dynamic_cast<CSView*>(wb->GetNextView(pos)))
            if (CSSpreadView* grid = view->GetSpreadView(); grid && grid->GetFrameData()) {
                grid->UpdateFormatControls(64);
                return;
            }
}

// ---- data of other programs ----

BOOL CSDoc::PasteExternal(const CSRange& range, WORD format, CCmdTarget* view)
{
    CSWorkbook* book = GetWorkbookDocument();
    if (!book)
        return FALSE;
    // A caller without a view gets the workbook's first CSView; a view passed in is kept, as the
    // loop then never runs.
    for (POSITION pos = book->GetFirstViewPosition(); pos && !view;)
        view = dynamic_cast<CSView*>(book->GetNextView(pos));
    book->BeginWaitCursor();
    const BOOL update = m_viewUpdate;
    // View updates are off while the formats write their cells; the whole target is announced once
    // afterwards. The former value is put back, not TRUE, in case the caller had already turned
    // them off.
    m_viewUpdate = FALSE;
    int col = 0, row = 0;
    // The used extent is taken before the paste so that growth or shrinkage can be noticed at the
    // end.
    GetUsedExtent(col, row);
    const int target[4] = {range.left, range.top, range.right, range.bottom};
    CSClipboardFormats& formats = CSSpreadView::PasteFormats();
    bool pasted = false;
    try {
        // Format 0 leaves the choice to PasteBest; any other value asks for that one format.
        pasted = format ? formats.PasteAs(target, format, view, this) : formats.PasteBest(target, view, this);
    } catch (...) {
        // The flag and the wait cursor are restored before the exception goes on, or the sheet
        // would stay without updates.
        m_viewUpdate = update;
        book->EndWaitCursor();
        throw;
    }
    m_viewUpdate = update;
    const RECT changed{range.left, range.top, range.right, range.bottom};
    // This comes before the test of the result, so the views are told about the range even when no
    // format was pasted.
    UpdateViews(nullptr, 21, &changed);
    book->EndWaitCursor();
    if (!pasted)
        return FALSE;
    // Only a paste that succeeded becomes the action to repeat and marks the document changed.
    RememberForeignPaste(format);
    SetDirty();
    int newCol = 0, newRow = 0;
    GetUsedExtent(newCol, newRow);
    if (newCol != col || newRow != row)
        OnExtentChanged();
    return TRUE;
}

void CSDoc::SettleRecalc()
{
    CSWorkbook* book = GetWorkbookDocument();
    // Each pass runs what is queued; a pass that leaves as much as it found ends the loop.
    auto pending = [&] {
        // The count starts with this sheet and adds the others, which is why the loop skips this
        // one; without a workbook it is this sheet's count alone.
        long long n = GetRecalcCount();
        for (int i = 0; book && i < book->GetSheetCount(); ++i)
            if (CSDoc* sheet = book->PeekSheet(i); sheet && sheet != this)
                n += sheet->GetRecalcCount();
        return n;
    };
    // With counts of 12, then 5, then 5 again, two passes run and the second ends the loop. This
    // keeps cells that queue themselves anew from holding the program here.
    for (long long before = pending(); before > 0;) {
        if (book)
            book->IdleAllSheets();
        DoIdle(TRUE);
        const long long after = pending();
        if (after >= before)
            break;
        before = after;
    }
}

void CSDoc::RepeatLastAction(const CSRange& target, int activeCol, int activeRow)
{
    // The queued recalculations run first, so that the repeated action works on settled values.
    SettleRecalc();
    WORD format = 0;
    // A paste from another program is repeated here, because the base method does nothing for
    // CSACT_PASTE.
    if (LastWasForeignPaste(format)) {
        PasteExternal(target, format);
        return;
    }
    CSTable::RepeatLastAction(target, activeCol, activeRow);
    // The reset covers the whole sheet's rules, not just those inside the target.
    for (auto& [cell, rule] : m_validation)
        if (rule)
            rule->ResetTestFormula();
}

// ---- transport and dependents ----

BOOL CSDoc::DoTransport(const CCRef* ref, CFile* arg)
{
    // Only a remote reference carries the name of another document; every other type is refused,
    // as is a missing file.
    if (!ref || ref->GetType() != RK_REMOTE || !arg)
        return FALSE;
    return TransportByName(static_cast<const CCRemoteRef*>(ref)->GetName().view(), arg);
}

BOOL CSDoc::TransportByName(std::u16string_view name, CFile* arg)
{
    CSWorkbook* book = GetWorkbookDocument();
    if (!book || !arg || name.empty())
        return FALSE;
    // A sheet of this workbook answers itself; a sheet never asks itself (its own items are
    // read directly, and asking would only come back here).
    const int index = book->FindSheetByName(name);
    if (index >= 0) {
        CSDoc* sheet = book->GetSheet(index);
        CCWorkbook* cells = GetWorkbook();
        // The sheet must also be known by name to the cell library's workbook, not only to the
        // document.
        if (!sheet || sheet == this || !cells || !cells->FindSheet(sheet->GetSheetName()))
            return FALSE;
        return sheet->OnTransport(arg);
    }
    // The view need not end in a zero, so a string copy supplies one for CString.
    const CString path(std::u16string(name).c_str());
    return book->DoTransportFile(path, *arg) != 0;
}

void CSDoc::InvalidateDependentsAt(const CCRef& ref)
{
    if (ref.GetType() != RK_CELL)
        return;
    const auto& cell = static_cast<const CCRCRef&>(ref);
    // Only an existing cell is queued for recalculation; no cell is created for an empty position.
    if (CSCell* found = FindCellAt(cell.GetCol(), cell.GetRow()))
        InitIdleRecalc(found);
}

void CSDoc::QueueDependentRefresh(std::vector<std::unique_ptr<CCRef>> refs)
{
    // The batch takes ownership of the references and holds them until ProcessDependentRefreshes
    // runs.
    m_pendingRefreshes.push_back(std::move(refs));
}

void CSDoc::ProcessDependentRefreshes()
{
    // Taken first: a refresh may queue further ones, which wait for the next call.
    std::vector<std::vector<std::unique_ptr<CCRef>>> pending = std::move(m_pendingRefreshes);
    m_pendingRefreshes.clear();
    for (const auto& refs : pending)
        for (const auto& ref : refs)
            if (ref)
                InvalidateDependentsAt(*ref);
}
