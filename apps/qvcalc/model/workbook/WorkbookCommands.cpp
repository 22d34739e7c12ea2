// CSWorkbook: commands over all sheets: printed pages, page counts, the options applied, the
// spelling and properties commands, defined names from the importers and automation, idle time,
// the named styles and the display-format diagnostic.
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/SheetSpelling.h"
#include "apps/qvcalc/frame/SheetTabs.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/CellFormat.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvow/sheet/UiUnits.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/win/File.h"
#include "support/qvshare/summary/SummInfo.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "support/qvcells/FindData.h"
#include "apps/qvcalc/model/workbook/SException.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <memory>

// Runs commands that concern the whole workbook, mostly by looping over the sheets and leaving
// cells, pages and matching to each of them. Printing first picks the sheets in scope, then
// activates and paginates them in turn, adding their pages to one job list that starts empty.
// Reference text for names is split into areas on one sheet, and both the check and the definition
// of a name build on that split. Printing and searching change the active sheet as they go: the
// search puts it back, pagination leaves it on the last sheet it handled.
int CSWorkbook::PaginateForPrint(std::vector<DWORD>& job, int scope, bool skipBlankPages)
{
    job.clear();
    MakeFormatTablesCurrent();
    int total = 0;
    // The scope is read first: making a sheet active moves the current tab.
    std::vector<int> sheets;
    for (int i = 0; i < m_sheetCount; ++i)
        if (IsSheetInPrintScope(i, scope))
            sheets.push_back(i);
    // The destructor puts the old value back on every way out, also when a sheet's pagination
    // throws.
    struct Flag {
        BOOL& on;
        BOOL was;
        ~Flag() { on = was; }
    } paginating{m_paginatingAll, m_paginatingAll};
    m_paginatingAll = TRUE;
    for (int i : sheets) {
        CSDoc* sheet = m_sheets[size_t(i)].get();
        if (!sheet || !sheet->HasUsedExtent())
            continue;
        SetActiveSheet(i);
        total += sheet->PaginateForPrint(job, skipBlankPages);
    }
    return total;
}

bool CSWorkbook::IsSheetInPrintScope(int n, int scope) const
{
    if (n < 0 || n >= m_sheetCount)
        return false;
    // Scope 2 takes in the whole workbook, hidden sheets included; any other value is decided by
    // the tabs, or by the active sheet when there are none.
    if (scope == 2)
        return true;
    if (!m_tabs)
        return n == m_active;
    // Tabs stand in sheet order without the hidden sheets, so a tab's position is not its
    // sheet's index.
    if (const CSDoc* sheet = m_sheets[size_t(n)].get(); sheet && !sheet->IsShown())
        return false;
    const int tab = GetTabIndex(n);
    const CSSheetTabs::Tab* t = m_tabs->GetTab(tab);
    return (t && t->selected) || (m_tabs->IsActiveValid() && m_tabs->GetActiveTab() == tab);
}

int CSWorkbook::CountPages()
{
    // Empty sheets print no page (PaginateForPrint skips them), so they count none.
    int total = 0;
    for (int i = 0; i < m_sheetCount; ++i)
        if (CSDoc* sheet = m_sheets[size_t(i)].get(); sheet && sheet->GetCellCount() != 0)
            total += m_bulk ? sheet->CountPaginatedPages() : sheet->GetAreaPageCount();
    return total;
}

void CSWorkbook::OnFilePageSetup()
{
    if (CSDoc* sheet = GetSheet(m_active))
        sheet->ShowPageSetupDialog();
}

void CSWorkbook::OnUpdateFilePageSetup(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

BOOL CSWorkbook::GetQVDocumentFileSize(double& size)
{
    // While a file opens or saves its own path counts, not the one the workbook had.
    const CString& path = GetDisplayPath();
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.IsEmpty() || !GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return FALSE;
    // The size arrives as two 32-bit halves, and the high one is widened before the shift so that
    // its bits survive: high 1 and low 0 give 4294967296. On failure size keeps the caller's
    // value.
    size = double((ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return TRUE;
}

void CSWorkbook::OnFileProperties()
{
    CXSummInfo* info = GetSummInfo();
    if (!info)
        return;
    // The count is stored before the dialog opens, so the dialog finds the current number of
    // pages.
    info->SetNumPages(DWORD(CountPages()));
    OnFileSummaryInfo();
}

void CSWorkbook::ApplyOptions()
{
    const CSAppSettings& options = CSAppSettings::Get();
    m_viewOptions = options.viewOptions;
    // The drawing layer is not made for this: one made later takes the units itself.
    if (m_drawing) {
        // A nonzero metric selects inches here. The last argument below is the length of one point
        // in the chosen unit: 1/72 inch is about 0.0139, 2.54/72 cm about 0.0353.
        const bool inches = options.metric != 0;
        const ULONG_PTR unit = inches ? 16601 : 16603;
        // The unit travels as a number inside the pointer argument; it is not the address of a
        // string and must not be read as one here.
        qvo::setup_UI_units(m_drawing->ctx, reinterpret_cast<const WCHAR*>(unit), inches ? 1.0 / 72 : 2.54 / 72);
    }
    for (int i = 0; i < m_sheetCount; ++i) {
        CSDoc* sheet = m_sheets[size_t(i)].get();
        if (!sheet)
            continue;
        sheet->ApplyAppSettings();
        // A sheet without a colour of its own shows the default one, which may have changed.
        if (m_tabs && sheet->IsShown())
            m_tabs->SetColor(GetTabIndex(i), sheet->GetTabColor());
    }
    if (m_updateViews)
        UpdateAllViews(nullptr, 20, this);
    CSView* first = nullptr;
    for (POSITION pos = GetFirstViewPosition(); pos && !first;)
        first = dynamic_cast<CSView*>(GetNextView(pos));
    if (auto* frame = first ? dynamic_cast<CSChildFrame*>(first->GetParentFrame()) : nullptr) {
        if (frame->GetSplitter().m_hWnd)
            frame->GetSplitter().RecalcLayout();
        frame->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        frame->RecalcLayout();
    }
    // The colour is stored before the items are told that the ambient property changed, so one
    // that asks for it in response can get the new value.
    m_clrBackColor = LONG(options.backgroundColor);
    UpdateAllItemsAmbProp(DISPID_AMBIENT_BACKCOLOR);
    UpdateAllViews(nullptr, 23, nullptr);
}

void CSWorkbook::OnSpelling(const RECT& selection, CSSpreadView& view)
{
    RunSheetSpelling(view, view.GetActiveCell(), selection);
}

// Shows each format record on a cell of the third sheet, ten to a row, overwriting what those
// cells held: record 23 lands in column 3, row 2, both counted from 0. Missing sheets are made
// first, and the command gives up if one cannot be made.
void CSWorkbook::OnFillFormatDiagnostics()
{
    const int records = m_records.GetSize();
    if (records <= 0)
        return;
    MakeFormatTablesCurrent();
    while (m_sheetCount < 3)
        if (FindOrMakeWorksheet(MakeDefaultSheetName()) < 0)
            return;
    CSDoc* sheet = GetSheet(2);
    CSCellFormatTable* current = CSCellFormatTable::Current();
    for (int i = 0; i < records; ++i) {
        const int col = i % 10, row = i / 10;
        if (col > sheet->GetLastColumn() || row > sheet->GetLastRow())
            break;
        sheet->SetCellText(col, row, u"Dummy");
        // The cell takes the index that the current format table gives the record, which need not
        // equal its position i in m_records.
        if (CSCell* cell = sheet->FindCellAt(col, row))
            cell->SetRecordIndex(current->FindOrAdd(m_records.GetAt(i)));
    }
    sheet->RepaintAll();
    SetModifiedFlag();
}

void CSWorkbook::RepaginateActive()
{
    // Nothing is repaginated during a bulk operation. ResetActivePagination has no such test, and
    // opening a file calls it after m_bulk has its old value back.
    if (m_bulk)
        return;
    if (CSDoc* sheet = GetActiveSheet())
        sheet->GetCurrentPagination().Repaginate();
}

void CSWorkbook::ResetActivePagination()
{
    if (CSDoc* sheet = GetActiveSheet())
        sheet->RecomputeAllBreaks();
}

BOOL CSWorkbook::AddDefinedName(std::u16string_view name, std::u16string_view refText)
{
    CSDoc* first = GetSheet(0);
    try {
        return m_nameManager.DefineName(refText, *first->ctx(), 0, first, name, true);
    } catch (CSException* e) {
        // An MFC exception caught by pointer is released with Delete; callers see only a failed
        // definition.
        e->Delete();
        return FALSE;
    }
}

// Turns "=Sheet1!A1,Sheet1!B2", with a comma as separator, into the pieces A1 and B2 and the index
// of Sheet1. The pieces are rewritten in place, so after a false return they may be half processed
// and must not be used.
bool CSWorkbook::SplitNameAreas(std::u16string_view refText, std::vector<std::u16string>& pieces, int& sheet)
{
    CSDoc* first = GetSheet(0);
    if (!first)
        return false;
    std::u16string text(refText);
    if (!text.empty() && text[0] == u'=')
        text.erase(0, 1);
    // Areas joined by the list separator (outside quoted sheet names), each "Sheet!A1" or
    // plain; all of them on one sheet, where the name then lives.
    const char16_t separator = GetListSeparartor(*first->ctx());
    // Starting with one empty piece means the list is never empty on success; AddNameForReference
    // reads pieces[0] relying on that.
    pieces.assign(1, {});
    bool quoted = false;
    for (char16_t c : text) {
        // A doubled apostrophe inside a quoted name flips the flag twice and so leaves it as it
        // was. The quotes stay in the piece and are stripped from the sheet name below.
        if (c == u'\'')
            quoted = !quoted;
        if (c == separator && !quoted)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    sheet = -1;
    for (std::u16string& piece : pieces) {
        // An area without a sheet name counts as one on the first sheet, so "Sheet2!A1,B2" is
        // refused when Sheet2 stands elsewhere.
        int on = 0;
        // The last exclamation mark divides the piece, so one inside a sheet name stays part of
        // the name.
        const size_t bang = piece.rfind(u'!');
        if (bang != std::u16string::npos) {
            std::u16string sheetName = piece.substr(0, bang);
            if (!sheetName.empty() && (sheetName[0] == u'?' || sheetName[0] == u'\''))
                sheetName.erase(0, 1);
            if (!sheetName.empty() && sheetName.back() == u'\'')
                sheetName.pop_back();
            on = FindSheetByName(sheetName);
            if (on < 0)
                return false;
            piece = piece.substr(bang + 1);
        }
        if (sheet >= 0 && on != sheet)
            return false;
        sheet = on;
    }
    return true;
}

bool CSWorkbook::IsNameReference(std::u16string_view refText)
{
    std::vector<std::u16string> pieces;
    int sheet = -1;
    if (!SplitNameAreas(refText, pieces, sheet))
        return false;
    CSDoc* target = GetSheet(sheet);
    for (const std::u16string& piece : pieces) {
        LPCWSTR p = piece.c_str();
        std::unique_ptr<CCRef> area(CSNameManager::ReadArea(*target->ctx(), p));
        // Whatever follows the area must be empty, so text that merely begins with a reference is
        // not accepted.
        if (!area || !_IsEmpty(p))
            return false;
    }
    return true;
}

bool CSWorkbook::AddNameForReference(std::u16string_view name, std::u16string_view refText)
{
    std::vector<std::u16string> pieces;
    int sheet = -1;
    if (!SplitNameAreas(refText, pieces, sheet))
        return false;
    CSDoc* target = GetSheet(sheet);
    std::u16string areas = pieces[0];
    // The areas are joined again without sheet names, since the sheet is passed separately, and
    // with the separator of the target sheet's context. Several areas are defined from this text,
    // a single one from its rectangle.
    for (size_t i = 1; i < pieces.size(); ++i)
        areas += GetListSeparartor(*target->ctx()) + pieces[i];
    if (pieces.size() > 1) {
        try {
            return m_nameManager.DefineName(areas, *target->ctx(), sheet, target, name, true) != FALSE;
        } catch (CSException* e) {
            e->Delete();
        }
        return false;
    }
    LPCWSTR p = areas.c_str();
    std::unique_ptr<CCRef> owned(CSNameManager::ReadArea(*target->ctx(), p));
    if (!owned || !_IsEmpty(p))
        return false;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!owned->GetRect(c1, r1, c2, r2))
        return false;
    try {
        return m_nameManager.DefineNameForRange({c1, r1, c2, r2}, name, *target->ctx(), sheet, target, true) != FALSE;
    } catch (CSException* e) {
        e->Delete();
    }
    return false;
}

// The results are combined with |=, which has no short circuit: each sheet gets its turn even
// after an earlier one has asked for more idle time.
BOOL CSWorkbook::IdleAllSheets()
{
    BOOL more = FALSE;
    for (int i = 0; i < m_sheetCount; ++i)
        if (CSDoc* sheet = m_sheets[size_t(i)].get())
            more |= sheet->DoIdle(FALSE);
    return more;
}

// Names are appended to what out already holds, and styles without a name are left out.
void CSWorkbook::ListStyleNames(std::vector<std::u16string>& out) const
{
    for (int i = 0; i < m_styles.GetSize(); ++i)
        if (const CSFormat* style = m_styles.GetAt(i); style && style->GetName())
            out.push_back(*style->GetName());
}

// One prompt serves all workbooks. As a local static it is constructed on first use, so it can be
// set at any point of startup.
CSWorkbook::TabColorPrompt& CSWorkbook::TabColorPromptSlot()
{
    static TabColorPrompt prompt;
    return prompt;
}

void CSWorkbook::SetTabColorPrompt(TabColorPrompt prompt)
{
    TabColorPromptSlot() = std::move(prompt);
}

BOOL CSWorkbook::OnSheetTabColor()
{
    CSDoc* sheet = GetSheet(m_active);
    // The prompt starts from the palette entry nearest to the sheet's colour, or from -1 when the
    // sheet has none. The value left in index afterwards is the choice; a negative one gives the
    // default background colour.
    int index = sheet->HasTabColor() ? NearestAppPaletteIndex(sheet->GetTabColor()) : -1;
    if (!TabColorPromptSlot() || !TabColorPromptSlot()(index))
        return FALSE;
    sheet->SetTabColor(index >= 0 ? PaletteIndexToRGB(index) : CSAppSettings::Get().backgroundColor);
    SetModifiedFlag();
    for (POSITION pos = GetFirstViewPosition(); pos;)
        if (auto* view = dynamic_cast<CSView*>(GetNextView(pos))) {
            if (view->m_hWnd)
                view->Invalidate();
            break;
        }
    return TRUE;
}

// Only scope 2 searches here; for other scopes TRUE comes back with search unchanged. The sheets
// are tried from last to first, and a FindNextMatch result of 0 means a match.
BOOL CSWorkbook::SearchAllSheets(CCFindData& search, int scope)
{
    if (scope != 2)
        return TRUE;
    const int first = m_active;
    for (int i = m_sheetCount - 1; i >= 0; --i) {
        SetActiveSheet(i);
        // Each sheet works on a copy, so a failed attempt leaves the caller's search data as it
        // was; only the matching attempt is copied back.
        CCFindData attempt = search;
        if (GetSheet(i)->FindNextMatch(attempt, false) == 0) {
            search = attempt;
            SetActiveSheet(first);
            return TRUE;
        }
    }
    if (m_active != first)
        SetActiveSheet(first);
    return FALSE;
}
