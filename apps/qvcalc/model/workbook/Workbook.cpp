/*
 * Keeps the worksheets of a workbook in step across several parallel records: sheet objects and
 * names by position, the name registry, the engine's sheet list, the OLE items' sheet indexes, the
 * defined names and the tab strip. Sheet objects are made lazily, so a position can have a name
 * and a tab while its pointer is still null; such a sheet counts as shown. Structural changes
 * shift the positional arrays and then rebuild the engine list from them. Cells intern records in
 * the workbook's own format tables, which is why creating, reading or emptying sheets runs under a
 * CSFormatContextScope. User prompts are process-wide callbacks, and protection requested during
 * loading is held back until the load ends.
 */
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "apps/qvcalc/automation/AutoHooks.h"
#include "apps/qvcalc/exchange/native/RWExchange.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SheetTabs.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/formats/FormatContextScope.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/objects/SrvrItem.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/WString.h"
#include "support/qvcells/Events.h"
#include "support/qvshare/summary/SummInfo.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CSWorkbook, CQVDoc)

namespace {

// Folds one code unit at a time, so the length never changes; sheet names are compared through
// this form to ignore case.
std::u16string Upper(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        c = qvwin::ToUpper(c);
    return out;
}

std::u16string Stem()
{
    // A missing or empty resource string falls back to "Sheet", so a default name is never a bare
    // number.
    CString stem;
    if (!stem.LoadString(CSSTR_SHEET_STEM) || stem.IsEmpty())
        stem = u"Sheet";
    return std::u16string(stem.GetString());
}

std::u16string Number(int n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

// The static lives inside the function, so it exists whenever the first caller needs it. One
// prompt serves all workbooks; an empty function means none is installed.
CSWorkbook::SaveAsPrompt& CSWorkbook::SaveAsPromptSlot()
{
    static SaveAsPrompt prompt;
    return prompt;
}

CSWorkbook::SheetNamePrompt& CSWorkbook::SheetNamePromptSlot()
{
    static SheetNamePrompt prompt;
    return prompt;
}

void CSWorkbook::SetSaveAsPrompt(SaveAsPrompt prompt)
{
    SaveAsPromptSlot() = std::move(prompt);
}

void CSWorkbook::SetSheetNamePrompt(SheetNamePrompt prompt)
{
    SheetNamePromptSlot() = std::move(prompt);
}

CSWorkbook::CSWorkbook() : m_nameManager(this)
{
    // Comes before any sheet is made, so that cells created from here on find this workbook's
    // tables as the current ones.
    MakeFormatTablesCurrent();
    m_viewOptions = CSAppSettings::Get().viewOptions;
    // Clamped before the narrowing to BYTE: a setting of 0 gives 1 sheet, 300 gives 255.
    m_initialCount = BYTE(std::clamp<int>(CSAppSettings::Get().worksheetCount, 1, kMaxSheets));
    // The array keeps this fixed size whatever the sheet count is; CheckIndex tests against the
    // same 256.
    m_sheets.resize(256);
    // All initial names are registered, but only sheet 0 gets its object below. With a setting of
    // 3, Sheet1 to Sheet3 exist by name while positions 1 and 2 stay null until GetSheet asks for
    // them.
    for (int i = 0; i < m_initialCount; ++i) {
        m_names[size_t(i)] = Stem() + Number(i + 1);
        m_registry.Register(m_names[size_t(i)]);
    }
    // Set before CreateSheetAt, whose engine registration walks this many positions.
    m_sheetCount = m_initialCount;
    CreateSheetAt(0);
    BuildWorkbookColourTables(m_colourTables);
}

CSWorkbook::~CSWorkbook()
{
    calcauto::ForgetWorkbook(this);
    // The names refer to sheets; the sheets' cells to the format tables, which go last.
    m_nameManager.RemoveAllItems();
    // The engine was handed bare pointers to sheets that m_sheets owns, so its list is emptied
    // before they are destroyed.
    while (CCWorkbook::GetSheetCount() > 0)
        CCWorkbook::RemoveSheet(CCWorkbook::GetSheet(0));
    {
        CSFormatContextScope scope(m_records, m_cellFormats, m_numberFormats);
        for (auto& s : m_sheets)
            s.reset();
        // Sheets taken out by DeleteSheet are still alive here, and their cells need the format
        // tables as much as the others do.
        m_deleted.clear();
    }
    // The process-wide current tables must not point at tables that are going.
    if (CSCellFormatTable::Current() == &m_records)
        CSCellFormatTable::SetCurrent(&CSCellFormatTable::Default());
    // The comparison leaves the pointer alone when another workbook has made its own tables
    // current since.
    if (CCCellFormatTable::CCellFormats == &m_cellFormats)
        CCCellFormatTable::CCellFormats = &CCCellFormatTable::DefCellFormats;
    if (CCNumberFormatTable::NumFormats == &m_numberFormats)
        CCNumberFormatTable::NumFormats = &CCNumberFormatTable::DefNumFormats;
    DestroyWorkbookColourTables(m_colourTables);
}

void CSWorkbook::MakeFormatTablesCurrent()
{
    CSCellFormatTable::SetCurrent(&m_records);
    CCCellFormatTable::CCellFormats = &m_cellFormats;
    CCNumberFormatTable::NumFormats = &m_numberFormats;
}

// Guards the array, not the sheet count: index 200 passes in a workbook of 3 sheets. Callers for
// which that matters compare with m_sheetCount themselves.
void CSWorkbook::CheckIndex(int n) const
{
    if (n < 0 || n >= 256)
        AfxThrowInvalidArgException();
}

// Rebuilds the engine's list from nothing in position order. Positions without an object are
// skipped, so the engine can hold fewer sheets than m_sheetCount and its indexes need not equal
// positions.
void CSWorkbook::RegisterEngineSheets()
{
    while (CCWorkbook::GetSheetCount() > 0)
        CCWorkbook::RemoveSheet(CCWorkbook::GetSheet(0));
    for (int i = 0; i < m_sheetCount; ++i)
        if (m_sheets[size_t(i)])
            CCWorkbook::AddSheet(m_sheets[size_t(i)].get());
}

// An insertion at 2 passes (2, 1), so items on sheets 2 and 3 move to 3 and 4. A removal at n
// passes (n + 1, -1) and leaves items standing on n itself unmoved. The clamp's 254 is the last
// position of 255 sheets.
void CSWorkbook::MoveItemsFrom(int from, int delta)
{
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* rect = dynamic_cast<CQVOleRectItem*>(GetNextItem(pos)))
            if (auto* item = dynamic_cast<CSCntrItem*>(rect->GetOleItem()); item && item->m_sheetIndex >= from)
                item->m_sheetIndex = BYTE(std::clamp(item->m_sheetIndex + delta, 0, 254));
}

// ---- lookups ----

int CSWorkbook::FindSheetByName(std::u16string_view name) const
{
    // The search stops at the sheet count, so names left in entries beyond it never match.
    const std::u16string key = Upper(name);
    for (int i = 0; i < m_sheetCount; ++i)
        if (Upper(m_names[size_t(i)]) == key)
            return i;
    return -1;
}

CString CSWorkbook::GetSheetName(int n) const
{
    CheckIndex(n);
    return CString(m_names[size_t(n)].c_str());
}

// The name must already stand in m_names[n], since the object and its registry entry are both made
// from it.
WORD CSWorkbook::CreateSheetAt(int n)
{
    CheckIndex(n);
    CSFormatContextScope scope(m_records, m_cellFormats, m_numberFormats);
    auto sheet = std::make_unique<CSDoc>(this, m_names[size_t(n)]);
    // Registering the pointer before ownership moves is sound, because moving the unique_ptr does
    // not change the sheet's address.
    const WORD id = m_registry.SetSheet(m_names[size_t(n)], sheet.get());
    m_sheets[size_t(n)] = std::move(sheet);
    RegisterEngineSheets();
    return id;
}

// May create a sheet as a side effect, also for an index between the sheet count and 255;
// GetSheetChecked keeps to the existing positions.
CSDoc* CSWorkbook::GetSheet(int n)
{
    CheckIndex(n);
    if (!m_sheets[size_t(n)])
        CreateSheetAt(n);
    return m_sheets[size_t(n)].get();
}

CSDoc* CSWorkbook::GetSheetChecked(int n)
{
    return n < 0 || n >= m_sheetCount ? nullptr : GetSheet(n);
}

CSDoc* CSWorkbook::PeekSheet(int n) const
{
    CheckIndex(n);
    return m_sheets[size_t(n)].get();
}

CSDoc* CSWorkbook::GetActiveSheet() const
{
    // Null while the active position's object has not been made; GetSheet(m_active) makes it.
    return m_sheets[m_active].get();
}

// Subtracts the hidden sheets before n. With A shown, B hidden and C shown, C at position 2 has
// tab 1. For a hidden sheet the result is the place its tab would take, which ShowSheet relies on.
int CSWorkbook::GetTabIndex(int n) const
{
    CheckIndex(n);
    int hidden = 0;
    for (int i = 0; i < n; ++i)
        if (const CSDoc* s = m_sheets[size_t(i)].get(); s && !s->IsShown())
            ++hidden;
    return n - hidden;
}

// The reverse of GetTabIndex: with B hidden among A, B, C, tab 1 gives position 2. A tab number
// beyond the shown sheets gives 0.
int CSWorkbook::GetSheetForTab(int tab) const
{
    int seen = -1;
    for (int i = 0; i < m_sheetCount; ++i) {
        const CSDoc* s = m_sheets[size_t(i)].get();
        if (!s || s->IsShown())
            if (++seen == tab)
                return i;
    }
    return 0;
}

bool CSWorkbook::IsSheetReference(std::u16string_view name) const
{
    return name.size() > 1 && name[0] == u'?' && FindSheetByName(name.substr(1)) >= 0;
}

WORD CSWorkbook::GetSheetIdByName(std::u16string_view name) const
{
    // Takes a plain name and the "?" form alike; one leading mark is dropped.
    if (!name.empty() && name[0] == u'?')
        name.remove_prefix(1);
    return m_registry.IdOf(name);
}

// Walks up to m_initialCount, which is never below the sheet count. A null argument would match
// the first position without an object, so RenameSheetOf tests for null before calling.
int CSWorkbook::GetSheetIndexOf(const CSDoc* sheet) const
{
    for (int i = 0; i < m_initialCount && i < 256; ++i)
        if (m_sheets[size_t(i)].get() == sheet)
            return i;
    return -1;
}

// ---- the collection ----

void CSWorkbook::DefaultNames(int from, int to)
{
    // Positions count from 0 and names from 1: (0, 3) writes Sheet1, Sheet2, Sheet3. The registry
    // is left to the caller.
    for (int i = from; i < to; ++i)
        m_names[size_t(i)] = Stem() + Number(i + 1);
}

void CSWorkbook::InitSheets(int n)
{
    n = std::clamp(n, 1, kMaxSheets);
    // The old names must leave the registry while m_names and m_sheetCount still describe the old
    // sheets.
    for (int i = 0; i < m_sheetCount; ++i)
        m_registry.Remove(m_names[size_t(i)]);
    m_sheetCount = m_initialCount = BYTE(n);
    DefaultNames(0, n);
    // Starts at 1: the first sheet's object survives and is only renamed, while the others are
    // made again on demand.
    for (int i = 1; i < 256; ++i)
        m_sheets[size_t(i)].reset();
    for (int i = 0; i < n; ++i)
        m_registry.SetSheet(m_names[size_t(i)], m_sheets[size_t(i)].get());
    if (m_sheets[0])
        m_sheets[0]->SetSheetName(m_names[0]);
    if (m_active >= n)
        m_active = 0;
    if (m_tabs) {
        // Only the number of tabs is matched. Surplus ones go from index n on: with 5 tabs and n
        // of 3, tab 3 is deleted twice.
        while (m_tabs->GetCount() < n)
            m_tabs->InsertTab(m_tabs->GetCount(), u"");
        while (m_tabs->GetCount() > n)
            m_tabs->DeleteTab(n);
    }
    RegisterEngineSheets();
}

void CSWorkbook::AttachTabs(CSSheetTabs* tabs)
{
    m_tabs = tabs;
    if (!tabs)
        return;
    while (tabs->GetCount() > 0)
        tabs->DeleteTab(0);
    for (int i = 0; i < m_sheetCount; ++i) {
        const CSDoc* s = m_sheets[size_t(i)].get();
        if (s && !s->IsShown())
            continue;
        tabs->InsertTab(tabs->GetCount(), m_names[size_t(i)]);
        // The tab just appended is the last one; its index differs from i as soon as a hidden
        // sheet was skipped.
        if (s && s->HasTabColor())
            tabs->SetColor(tabs->GetCount() - 1, s->GetTabColor());
    }
    RefreshTabs();
}

void CSWorkbook::RefreshTabs()
{
    if (!m_tabs)
        return;
    m_tabs->RecalcLayout();
    m_tabs->ActivateTab(GetTabIndex(m_active));
}

// Any blank is refused, inside the name too. "?Sheet1" is refused only while a sheet named Sheet1
// exists.
bool CSWorkbook::IsNameRefused(std::u16string_view name) const
{
    return name.empty() || FindSheetByName(name) >= 0 || IsSheetReference(name) ||
           name.find(u' ') != std::u16string_view::npos;
}

// Runs from the top down so that no entry is overwritten before it has moved. m_sheetCount must
// still be the old count; afterwards the entry at from has no object and waits for the caller to
// fill object and name.
void CSWorkbook::ShiftUp(int from)
{
    for (int i = m_sheetCount - 1; i >= from; --i) {
        m_sheets[size_t(i) + 1] = std::move(m_sheets[size_t(i)]);
        m_names[size_t(i) + 1] = m_names[size_t(i)];
    }
}

// Needs the count from before the removal and clears the last entry. Whatever object still stands
// at from is destroyed by the move, so DeleteSheet and DetachSheet take theirs out first.
void CSWorkbook::ShiftDown(int from)
{
    for (int i = from; i + 1 < m_sheetCount; ++i) {
        m_sheets[size_t(i)] = std::move(m_sheets[size_t(i) + 1]);
        m_names[size_t(i)] = m_names[size_t(i) + 1];
    }
    m_sheets[size_t(m_sheetCount) - 1].reset();
    m_names[size_t(m_sheetCount) - 1].clear();
}

// The new sheet takes the active position and m_active does not change, so it becomes the active
// one: inserting N into A, B (active), C gives A, N, B, C with N active.
BOOL CSWorkbook::InsertSheetNamed(std::u16string_view name)
{
    if (m_sheetCount >= kMaxSheets || IsNameRefused(name))
        return FALSE;
    // Saved before the shift, while m_active still names the sheet the window shows.
    SaveFrameState(m_active);
    const int at = m_active;
    ShiftUp(at);
    ++m_sheetCount;
    // Only rises here, and deletions do not lower it, so it stays at or above the sheet count.
    m_initialCount = std::max(m_initialCount, m_sheetCount);
    m_names[size_t(at)] = std::u16string(name);
    {
        CSFormatContextScope scope(m_records, m_cellFormats, m_numberFormats);
        m_sheets[size_t(at)] = std::make_unique<CSDoc>(this, name);
    }
    // A sheet the user adds starts from the page defaults; a read one from its file.
    m_sheets[size_t(at)]->TakePageDefaults();
    m_registry.SetSheet(name, m_sheets[size_t(at)].get());
    MoveItemsFrom(at, 1);
    m_nameManager.SheetInserted(at);
    RegisterEngineSheets();
    if (m_tabs) {
        m_tabs->InsertTab(GetTabIndex(at), name);
        m_tabs->SetColor(GetTabIndex(at), CSAppSettings::Get().backgroundColor);
        m_tabs->RecalcLayout();
    }
    RestoreFrameState(at);
    if (m_tabs)
        m_tabs->ActivateTab(GetTabIndex(at));
    SetModifiedFlag();
    return TRUE;
}

std::u16string CSWorkbook::MakeDefaultSheetName() const
{
    // The upper-cased names are joined with a separator and probed number by number:
    // "SHEET1||SHEET3||" contains "SHEET1||" but not "SHEET2||", so Sheet2 is proposed.
    std::u16string joined;
    for (int i = 0; i < m_sheetCount; ++i)
        joined += m_names[size_t(i)] + u"||";
    joined = Upper(joined);
    const std::u16string stem = Stem();
    for (int i = 1; i <= kMaxSheets; ++i) {
        // The separator keeps "Sheet1" from matching inside "Sheet10".
        const std::u16string probe = Upper(stem + Number(i) + u"||");
        bool taken = false;
        for (size_t at = joined.find(probe); at != std::u16string::npos; at = joined.find(probe, at + 1))
            if (at == 0 || joined.compare(at - 2, 2, u"||") == 0) {
                taken = true;
                break;
            }
        if (!taken)
            return stem + Number(i);
    }
    return stem + Number(kMaxSheets + 1);
}

void CSWorkbook::InsertDefaultSheet()
{
    if (m_sheetCount >= kMaxSheets)
        return;
    InsertSheetNamed(MakeDefaultSheetName());
}

BOOL CSWorkbook::OnInsertSheet()
{
    if (m_sheetCount >= kMaxSheets) {
        CString format, text;
        format.LoadString(CSMSG_TOO_MANY_SHEETS);
        // Without the message string the box still shows the bare limit, 255.
        text.Format(format.IsEmpty() ? u"%d" : format.GetString(), kMaxSheets);
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    CString name(MakeDefaultSheetName().c_str());
    // The prompt edits the proposed name in place. With no prompt installed the proposal is used
    // as it stands, whereas OnRenameSheet then does nothing.
    if (SheetNamePromptSlot() && !SheetNamePromptSlot()(10248, name))
        return FALSE;
    return InsertSheetNamed(std::u16string_view(name.GetString(), size_t(name.GetLength())));
}

void CSWorkbook::DeleteSheet(int n)
{
    CheckIndex(n);
    if (n >= m_sheetCount)
        return;
    if (m_sheetCount == 1) {
        AfxMessageBox(CSMSG_ONLY_SHEET, MB_OK | MB_ICONERROR);
        return;
    }
    CSDoc* sheet = m_sheets[size_t(n)].get();
    // The tab goes while position n still describes this sheet; a sheet never created has a tab
    // too.
    if (m_tabs && (!sheet || sheet->IsShown()))
        m_tabs->DeleteTab(GetTabIndex(n));
    m_registry.Remove(m_names[size_t(n)]);
    if (sheet) {
        sheet->PrepareForRemoval();
        // The object is not destroyed here but kept, out of the sheet order, until the workbook
        // itself goes.
        m_deleted.push_back(std::move(m_sheets[size_t(n)]));
    }
    // Pivots are found by sheet name, so this precedes ShiftDown, which overwrites the entry.
    RemoveSheetPivots(m_pivots, m_names[size_t(n)]);
    MoveItemsFrom(n + 1, -1);
    m_nameManager.SheetRemoved(n);
    ShiftDown(n);
    --m_sheetCount;
    // Keeps the same sheet active where it can. With 4 sheets and 3 active, deleting 1 leaves 3
    // sheets and makes the index 2, the same sheet. Deleting the active sheet moves to the one
    // that follows it, or to the new last one.
    if (m_active >= m_sheetCount)
        m_active = BYTE(m_sheetCount - 1);
    else if (m_active > n)
        --m_active;
    RegisterEngineSheets();
    ActivateSheet(m_active);
    SetModifiedFlag();
}

// Ownership passes to the caller. Null also comes back for a position whose object was never made,
// although that position is removed. Unlike DeleteSheet, this leaves the registry entry, the
// pivots and the modified flag alone.
std::unique_ptr<CSDoc> CSWorkbook::DetachSheet(int n)
{
    CheckIndex(n);
    if (n >= m_sheetCount || m_sheetCount == 1)
        return nullptr;
    std::unique_ptr<CSDoc> sheet = std::move(m_sheets[size_t(n)]);
    if (m_tabs && (!sheet || sheet->IsShown()))
        m_tabs->DeleteTab(GetTabIndex(n));
    MoveItemsFrom(n + 1, -1);
    m_nameManager.SheetRemoved(n);
    ShiftDown(n);
    --m_sheetCount;
    // Compared before the index is adjusted; the window needs to change sheets only when the
    // detached one was active.
    const bool wasActive = m_active == n;
    if (m_active >= m_sheetCount)
        m_active = BYTE(m_sheetCount - 1);
    else if (m_active > n)
        --m_active;
    RegisterEngineSheets();
    if (wasActive)
        ActivateSheet(m_active);
    return sheet;
}

// Takes ownership even when it refuses: the sheet is then destroyed on return, without a message.
// n may equal the sheet count, which appends. The name is not checked, so callers must have done
// that.
void CSWorkbook::InsertSheetObject(std::unique_ptr<CSDoc> sheet, int n, std::u16string_view name)
{
    CheckIndex(n);
    if (!sheet || m_sheetCount >= kMaxSheets || n > m_sheetCount)
        return;
    ShiftUp(n);
    sheet->SetSheetName(name);
    m_registry.SetSheet(name, sheet.get());
    m_sheets[size_t(n)] = std::move(sheet);
    m_names[size_t(n)] = std::u16string(name);
    ++m_sheetCount;
    m_initialCount = std::max(m_initialCount, m_sheetCount);
    MoveItemsFrom(n, 1);
    m_nameManager.SheetInserted(n);
    RegisterEngineSheets();
    if (m_tabs && m_sheets[size_t(n)]->IsShown())
        m_tabs->InsertTab(GetTabIndex(n), name);
}

std::unique_ptr<CMemFile> CSWorkbook::CopySheetToFile(int n)
{
    // Opened before GetSheet, which may have to create the sheet.
    CSFormatContextScope scope(m_records, m_cellFormats, m_numberFormats);
    CSDoc* sheet = GetSheet(n);
    auto file = std::make_unique<CMemFile>(1024);
    {
        CArchive ar(file.get(), CArchive::store);
        ar.m_pDocument = this;
        // The merged rectangles go ahead of the command stream, preceded by their count;
        // InsertSheetFromFile reads in exactly this order.
        const auto& merged = sheet->GetMergedRegions();
        ar << DWORD(merged.size());
        for (const CSRange& r : merged)
            ar << r.left << r.top << r.right << r.bottom;
        WriteSheetCommandStream(ar, *sheet, 0);
        // Closing flushes the archive's buffer into the file, which has to happen before the
        // rewind.
        ar.Close();
    }
    file->SeekToBegin();
    return file;
}

void CSWorkbook::InsertSheetFromFile(CFile& file, int n, std::u16string_view name)
{
    CheckIndex(n);
    // Checked up front and thrown, because InsertSheetObject would drop the finished sheet
    // silently at the limit.
    if (m_sheetCount >= kMaxSheets || n > m_sheetCount || IsNameRefused(name))
        AfxThrowInvalidArgException();
    CSFormatContextScope scope(m_records, m_cellFormats, m_numberFormats);
    auto sheet = std::make_unique<CSDoc>(this, name);
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = this;
    DWORD count = 0;
    ar >> count;
    // A damaged count is rejected before it sizes the vector; the largest accepted is 16777216.
    if (count > 256 * 65536)
        AfxThrowArchiveException(CArchiveException::badIndex);
    std::vector<CSRange> rects(count);
    for (CSRange& r : rects)
        ar >> r.left >> r.top >> r.right >> r.bottom;
    ReadSheetCommandStream(ar, *sheet);
    // Merging waits until the sheet's content is read. Invalid ranges and those already merged are
    // passed over.
    for (const CSRange& r : rects)
        if (sheet->IsValidRange(r) && !sheet->IsMergedRegion(r))
            sheet->MergeCells(r, nullptr);
    ar.Close();
    // The sheet joins the workbook only once fully read; an exception before this point frees it
    // and leaves the sheet order as it was.
    InsertSheetObject(std::move(sheet), n, name);
}

// The direct rename: the name is not checked, no rename event fires and the modified flag stays.
// RenameActiveSheet does those things for the user command.
void CSWorkbook::RenameSheet(int n, std::u16string_view name)
{
    CheckIndex(n);
    const std::u16string old = m_names[size_t(n)];
    m_names[size_t(n)] = std::u16string(name);
    m_registry.Rename(old, name);
    if (CSDoc* s = m_sheets[size_t(n)].get())
        s->SetSheetName(name);
    if (m_tabs && (!m_sheets[size_t(n)] || m_sheets[size_t(n)]->IsShown()))
        m_tabs->SetLabel(GetTabIndex(n), name);
}

void CSWorkbook::RenameSheetOf(const CSDoc* sheet, std::u16string_view name)
{
    if (const int n = sheet ? GetSheetIndexOf(sheet) : -1; n >= 0)
        RenameSheet(n, name);
}

BOOL CSWorkbook::RenameActiveSheet(std::u16string_view entered)
{
    // Only outer blanks are forgiven: " Data " becomes "Data", while "My Data" is refused below.
    while (!entered.empty() && entered.front() == u' ')
        entered.remove_prefix(1);
    while (!entered.empty() && entered.back() == u' ')
        entered.remove_suffix(1);
    const std::u16string old = m_names[m_active];
    if (entered == old)
        return TRUE;
    // The new name passes the insertion's rules; only this sheet's own name (in another case)
    // does not count as taken.
    const int owner = FindSheetByName(entered);
    if (entered.empty() || (owner >= 0 && owner != m_active) || IsSheetReference(entered) ||
        entered.find(u' ') != std::u16string_view::npos)
        return FALSE;
    // If the object has to be made now, it is registered under the old name, which the registry is
    // then asked to rename.
    CSDoc* sheet = GetSheet(m_active);
    m_names[m_active] = std::u16string(entered);
    sheet->SetSheetName(entered);
    CCSheetRenameEvent renamed(old, entered);
    sheet->FireEvent(renamed);
    if (m_tabs && sheet->IsShown())
        m_tabs->SetLabel(GetTabIndex(m_active), entered);
    m_registry.Rename(old, entered);
    CCWorkbook::UpdateAllOnRename(old, entered);
    RenamePivotSheet(m_pivots, old, entered);
    SetModifiedFlag();
    return TRUE;
}

BOOL CSWorkbook::OnRenameSheet()
{
    CString name(m_names[m_active].c_str());
    if (!SheetNamePromptSlot() || !SheetNamePromptSlot()(10247, name))
        return FALSE;
    return RenameActiveSheet(std::u16string_view(name.GetString(), size_t(name.GetLength())));
}

void CSWorkbook::HideActiveSheet()
{
    // The last shown sheet keeps its tab: a workbook without one could not be reached.
    int shown = 0;
    // Sheets not yet created count as shown, as they have tabs.
    for (int i = 0; i < m_sheetCount; ++i)
        if (!m_sheets[size_t(i)] || m_sheets[size_t(i)]->IsShown())
            ++shown;
    if (shown <= 1)
        return;
    CSDoc* sheet = GetSheet(m_active);
    const int t = GetTabIndex(m_active);
    sheet->SetShown(FALSE);
    if (m_tabs)
        m_tabs->DeleteTab(t);
    const int tabs = shown - 1;
    // The tab that slides into the gap is chosen, or the one before it at the end. Of 3 tabs,
    // hiding tab 0 selects the new tab 0; hiding tab 2 selects tab 1.
    SetActiveSheet(GetSheetForTab(t < tabs ? t : t - 1));
    SetModifiedFlag();
}

void CSWorkbook::ShowSheet(int n)
{
    CheckIndex(n);
    if (n >= m_sheetCount)
        return;
    CSDoc* sheet = GetSheet(n);
    if (sheet->IsShown())
        return;
    sheet->SetShown(TRUE);
    if (m_tabs) {
        // The sheets hidden before n are left out of the count, so the tab returns to its proper
        // place among the shown ones.
        m_tabs->InsertTab(GetTabIndex(n), m_names[size_t(n)]);
        m_tabs->RecalcLayout();
        m_tabs->ActivateTab(GetTabIndex(n));
    }
    SetActiveSheet(n);
    SetModifiedFlag();
}

// Finds the lowest free number behind the prefix, or the next one after an unbroken run. The
// prefix is compared with case.
std::u16string CSWorkbook::MakeUniqueSheetName(std::u16string_view prefix) const
{
    std::vector<int> values;
    for (int i = 0; i < m_sheetCount; ++i) {
        std::u16string_view name = m_names[size_t(i)];
        if (name.substr(0, prefix.size()) != prefix)
            continue;
        long long v = 0;
        // Reads the leading digits only: after the prefix "12b" counts as 12, while text without a
        // number gives 0 and is left out. The cap of 1 << 30 keeps long digit strings within int.
        for (char16_t c : name.substr(prefix.size())) {
            if (c < u'0' || c > u'9')
                break;
            v = std::min<long long>(v * 10 + (c - u'0'), 1 << 30);
        }
        if (v != 0)
            values.push_back(int(v));
    }
    std::sort(values.begin(), values.end());
    const std::u16string p(prefix);
    if (values.empty())
        return p + u"1";
    // An unbroken run ends at its own length: 1, 2, 3 has three values and last value 3, so 4
    // follows.
    if (values.back() == int(values.size()))
        return p + Number(values.back() + 1);
    if (values.front() != 1)
        return p + u"1";
    // Looks for the first gap: for 1, 2, 4 the 2 raises want to 3 and the 4 ends the loop, giving
    // 3.
    int want = 2;
    for (int v : values) {
        if (v == want)
            ++want;
        else if (v > want)
            break;
    }
    return p + Number(want);
}

// ---- protection ----

BOOL CSWorkbook::Protect(LPCWSTR password)
{
    // While loading, the request is only remembered and reported as successful; a later one
    // replaces it.
    if (m_loading) {
        m_pendingProtect = true;
        m_pendingPassword = password ? password : u"";
        return TRUE;
    }
    const BOOL ok = CCWorkbook::Protect(password);
    // GetSheet creates the sheets not yet made, so that none is left out. Their own results are
    // ignored; the answer is the workbook's.
    for (int i = 0; i < m_sheetCount; ++i)
        GetSheet(i)->Protect(password);
    SetModifiedFlag();
    return ok;
}

BOOL CSWorkbook::UnProtect(LPCWSTR password)
{
    const BOOL ok = CCWorkbook::UnProtect(password);
    SetModifiedFlag();
    return ok;
}

void CSWorkbook::ApplyPendingProtection()
{
    // Cleared first, otherwise the Protect call below would only be deferred again.
    m_loading = false;
    if (m_pendingProtect) {
        m_pendingProtect = false;
        Protect(m_pendingPassword.c_str());
        m_pendingPassword.clear();
    }
}

// ---- framework ----

void CSWorkbook::DeleteContents()
{
    CSFormatContextScope scope(m_records, m_cellFormats, m_numberFormats);
    // Goes through all 256 entries, not just the counted ones. The sheets are emptied but stay in
    // place with their names.
    for (int i = 0; i < 256; ++i)
        if (CSDoc* s = m_sheets[size_t(i)].get())
            s->ResetSheet();
    m_nameManager.RemoveAllItems();
    m_fileLinks.Clear();
    m_pivots.clear();
    // A workbook starts in the 1900 date system; a reader sets the file's.
    SetDate1904(false);
    try {
        CQVDoc::DeleteContents();
    } catch (CException* e) {
        // MFC exceptions caught by pointer must be deleted by the catcher. The failure goes no
        // further, so the modified flag below is still cleared.
        e->Delete();
    }
    m_bModified = FALSE;
}

BOOL CSWorkbook::OnNewDocument()
{
    m_typeFromName = false;
    if (!CQVDoc::OnNewDocument())
        return FALSE;
    if (CXSummInfo* info = GetSummInfo())
        info->SetTemplate(u"NORMAL");
    return TRUE;
}

namespace {
// Shared by all workbooks of the process, and read only when one closes.
bool g_processEndsAfterCommand = false;
}

void CSWorkbook::SetProcessEndsAfterCommand(bool ends) { g_processEndsAfterCommand = ends; }

void CSWorkbook::OnCloseDocument()
{
    m_bulk = TRUE;
    // The views are told while they still exist; the base call below closes them.
    UpdateAllViewsIfAllowed(24);
    // The sheets' emptying and their destruction with the workbook (the document deletes itself).
    const CSCellContainer::LeavePlainCells leave(g_processEndsAfterCommand);
    // The workbook may be gone when this returns, so no member can be used after it; leave is a
    // local and ends safely afterwards.
    CQVDoc::OnCloseDocument();
}

void CSWorkbook::SetModifiedFlag(BOOL bModified)
{
    CQVDoc::SetModifiedFlag(bModified);
}

void CSWorkbook::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    // Recorded even when the message is suppressed, so the failure can still be noticed.
    m_errorReported = TRUE;
    if (m_reportErrors)
        CQVDoc::ReportSaveLoadException(lpszPathName, e, bSaving, nIDPDefault);
}

COleServerItem* CSWorkbook::OnGetEmbeddedItem()
{
    return new CSSrvrItem(this);
}

void CSWorkbook::UpdateAllViewsIfAllowed(LPARAM hint)
{
    if (m_updateViews)
        UpdateAllViews(nullptr, hint, nullptr);
}

// The load path wins over the document's path, and the title serves a workbook that has neither.
// The reference is to a member: it follows later changes and is valid only as long as the
// workbook.
const CString& CSWorkbook::GetDisplayPath() const
{
    if (!m_loadPath.IsEmpty())
        return m_loadPath;
    if (!m_strPathName.IsEmpty())
        return m_strPathName;
    return m_strTitle;
}
