/*
 * Puts a workbook's sheet collection, its single sheets and their cell ranges at the disposal of
 * automation clients as COM objects. A client goes from the collection to a sheet and from there
 * to ranges; fonts, number formats and borders are further objects made from a range. Worksheet
 * objects are kept in one map, one for each workbook and sheet pair, until ForgetSheetsOf lets
 * them go, whereas CSAutoRange::Create makes a new object each time. Clients can hold an object
 * longer than its sheet exists, so Check looks the sheet up in the workbook again before the sheet
 * is used. Format changes meet in ApplyToList and entered text in EnterText. Several refusals come
 * back as S_OK or S_FALSE, so a success code alone does not prove that something changed.
 */
#include "apps/qvcalc/automation/AutoSheets.h"

#include "apps/qvcalc/automation/AutoApp.h"
#include "apps/qvcalc/automation/AutoFormats.h"
#include "apps/qvcalc/automation/AutoModule.h"
#include "apps/qvcalc/automation/AutoVariant.h"
#include "apps/qvcalc/automation/EventPoint.h"
#include "apps/qvcalc/formatdlg/SheetRefs.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace calcauto {

namespace {

// Formula and value texts of this length or more are refused whole (never cut).
constexpr size_t kMaxEntryText = 4096;
// A merged format looks at every position of ranges up to this size, beyond it at the cells
// that exist and the first position.
constexpr long long kMergeScanLimit = 65536;
constexpr UINT kCmdScrollToActive = 37014;

using SheetKey = std::pair<const CSWorkbook*, const CSDoc*>;

// The map owns one reference to each object in it, the one Make hands out in CSAutoWorksheet::Of.
// ForgetSheetsOf gives it back, so an entry must not be erased without a matching Release.
std::map<SheetKey, CSAutoWorksheet*>& SheetObjects()
{
    static std::map<SheetKey, CSAutoWorksheet*> objects;
    return objects;
}

// Compares addresses only and never reads through the sheet pointer, so it can be asked about a
// sheet that has since been deleted. The workbook pointer is used and must be null or valid.
bool SheetBelongs(CSWorkbook* workbook, const CSDoc* sheet)
{
    if (!workbook || !sheet)
        return false;
    for (int i = 0; i < workbook->GetSheetCount(); ++i)
        if (workbook->PeekSheet(i) == sheet)
            return true;
    return false;
}

// Puts the corners in order, as a range may be held with its corners swapped: {3, 5, 1, 2} becomes
// {1, 2, 3, 5}. Loops from left to right and top to bottom rely on this.
CSRange Normalized(const CSRange& r)
{
    return CSRange{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)};
}

// Gives null for an empty list, so callers have to test the list or the result before they
// dereference it.
std::unique_ptr<CSRangeNode> ToNodes(CSDoc* sheet, const std::vector<CSRange>& list)
{
    std::unique_ptr<CSRangeNode> head;
    for (const CSRange& r : list) {
        if (!head)
            head = std::make_unique<CSRangeNode>(sheet, r);
        else
            head->Append(sheet, r);
    }
    return head;
}

// Merges the display format of one position into the result, noting conflicting attributes.
void MergePosition(CSDoc* sheet, int col, int row, CSFormat& merged, DWORD& conflicts, bool& first)
{
    CSFormat f;
    // A position without a cell still has a format, the inherited one, so empty positions count in
    // the merge like filled ones. FindCell takes the row before the column, the reverse of most
    // coordinates here.
    if (const CSCell* cell = sheet->FindCell(WORD(row), BYTE(col)))
        cell->GetDisplayFormat(f, false);
    else
        sheet->MergeInheritedFormat(f, col, row);
    // The first position is copied, not merged, so that the later ones are compared with real
    // attributes instead of the blank format the caller starts from.
    if (first) {
        merged = f;
        first = false;
    } else {
        merged.MergeWithConflicts(f, conflicts);
    }
}

// A space anywhere makes a name unusable, not just a name made of spaces: "My Sheet" is refused
// like the empty name.
bool IsBlankName(std::u16string_view name) { return name.empty() || name.find(u' ') != std::u16string_view::npos; }

} // namespace

// ---- Worksheets ----

HRESULT CSAutoWorksheets::Check() const
{
    return m_document && CSAutoWorkbook::Of(m_document) && CSAutoWorkbook::Of(m_document)->GetDocument() ? S_OK : E_FAIL;
}

STDMETHODIMP CSAutoWorksheets::get_Application(IQVSApplication** pVal) { return AnswerApplication(pVal); }

STDMETHODIMP CSAutoWorksheets::get_Count(LONG* pVal)
{
    // Without a workbook the count is 0 and the call still succeeds, while get_Item and
    // get__NewEnum fail in that case.
    if (!pVal)
        return E_POINTER;
    *pVal = m_document ? LONG(BYTE(m_document->GetSheetCount())) : 0;
    return S_OK;
}

STDMETHODIMP CSAutoWorksheets::Add(BSTR sheetName, IQVSWorksheet** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    // If the workbook does not insert the sheet, the answer is S_FALSE with a null pointer. A
    // caller that tests only for success must look at the pointer as well.
    const std::u16string name = FromBstr(sheetName);
    if (!m_document || !m_document->InsertSheetNamed(name))
        return S_FALSE;
    // The new sheet is fetched by name through get_Item, so the client gets the same cached object
    // that a later lookup returns. VariantClear then frees the string allocated for the lookup.
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_BSTR;
    index.bstrVal = ToBstr(name);
    const HRESULT hr = get_Item(index, pVal);
    VariantClear(&index);
    return hr;
}

STDMETHODIMP CSAutoWorksheets::get__NewEnum(IUnknown** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (!m_document)
        return E_FAIL;
    // The list is a snapshot: sheets added or removed after this call do not change what the
    // enumerator was given.
    std::vector<VARIANT> items;
    for (int i = 0; i < m_document->GetSheetCount(); ++i) {
        VARIANT v;
        // VariantInit leaves the item VT_EMPTY, so a sheet whose object cannot be had still takes
        // up its place and the later items keep their positions.
        VariantInit(&v);
        IQVSWorksheet* sheet = nullptr;
        if (SUCCEEDED(Answer(CSAutoWorksheet::Of(m_document, m_document->GetSheet(i)), &sheet))) {
            v.vt = VT_DISPATCH;
            v.pdispVal = sheet;
        }
        items.push_back(v);
    }
    return MakeVariantEnum(items, pVal);
}

STDMETHODIMP CSAutoWorksheets::get_Item(VARIANT index, IQVSWorksheet** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (!m_document)
        return E_FAIL;
    // Script clients often pass a variable by reference. The parameter is this method's own copy,
    // so resolving it in place does not touch the caller's variant.
    DerefVariant(index);
    int n = -1;
    if (index.vt == VT_BSTR) {
        n = m_document->FindSheetByName(FromBstr(index.bstrVal));
    } else {
        LONG value = 0;
        if (!VariantToInt(index, value))
            return E_FAIL;
        // Positions count from 0; one the workbook does not have is refused rather than taken
        // to 8 bits (256 is not the first sheet).
        n = value >= 0 && value < m_document->GetSheetCount() ? int(value) : -1;
    }
    // Catches both a name that was not found and a number out of range, since either branch leaves
    // a negative n.
    if (n < 0 || n >= m_document->GetSheetCount())
        return E_FAIL;
    CSDoc* sheet = m_document->GetSheet(n);
    return sheet ? Answer(CSAutoWorksheet::Of(m_document, sheet), pVal) : E_FAIL;
}

// ---- Worksheet ----

CSAutoWorksheet* CSAutoWorksheet::Of(CSWorkbook* workbook, CSDoc* sheet)
{
    if (!workbook || !sheet)
        return nullptr;
    CSAutoWorkbook::Of(workbook); // the workbook's object lets the sheets' objects go with it
    auto& objects = SheetObjects();
    // The pair of addresses is the identity of a sheet here: asking twice for the same sheet gives
    // the same object. The pointer is returned without a reference for the caller; Answer takes
    // care of that when it goes to a client.
    const SheetKey key{workbook, sheet};
    auto it = objects.find(key);
    if (it != objects.end())
        return it->second;
    // Make's own reference stays with the map and is not released here. If Make fails nothing is
    // stored, and the next request tries again.
    CSAutoWorksheet* object = Make<CSAutoWorksheet>(workbook, sheet);
    if (object)
        objects[key] = object;
    return object;
}

// Clears the pointers of the objects of one workbook and drops them from the map. A client may
// still hold such an object; its Check then fails on the null workbook instead of following a
// pointer to a closed one.
void CSAutoWorksheet::ForgetSheetsOf(const CSWorkbook* workbook)
{
    auto& objects = SheetObjects();
    // Release can destroy an object and run further code, so it waits until the walk over the map
    // has finished and the entries are gone.
    std::vector<CSAutoWorksheet*> gone;
    for (auto it = objects.begin(); it != objects.end();) {
        if (it->first.first == workbook) {
            it->second->m_workbook = nullptr;
            it->second->m_sheet = nullptr;
            gone.push_back(it->second);
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
    for (CSAutoWorksheet* object : gone)
        object->Release();
}

// Asked anew on each call, because a client can delete the sheet through one object and then go on
// using another.
HRESULT CSAutoWorksheet::Check() const { return SheetBelongs(m_workbook, m_sheet) ? S_OK : E_FAIL; }

STDMETHODIMP CSAutoWorksheet::get_Name(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    *pVal = ToBstr(m_sheet->GetSheetName());
    return S_OK;
}

STDMETHODIMP CSAutoWorksheet::put_Name(BSTR newVal)
{
    if (FAILED(Check()))
        return E_FAIL;
    const std::u16string name = FromBstr(newVal);
    // An owner equal to n is this sheet itself, so giving it a name that already leads to it is
    // allowed. Refusals return S_OK, which means a client must read the name back to learn whether
    // it was taken.
    const int n = m_workbook->GetSheetIndexOf(m_sheet);
    const int owner = m_workbook->FindSheetByName(name);
    // A rejected name changes nothing (a taken name, a sheet reference, a blank).
    if (n < 0 || IsBlankName(name) || (owner >= 0 && owner != n) || m_workbook->IsSheetReference(name))
        return S_OK;
    m_workbook->RenameSheetOf(m_sheet, name);
    return S_OK;
}

STDMETHODIMP CSAutoWorksheet::get_Cells(IQVSRange** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    // This is the whole grid from position 0, 0 to the last column and row, not just the part in
    // use, so loops over the result can be very long.
    return CSAutoRange::Create(m_workbook, m_sheet, {CSRange{0, 0, m_sheet->GetLastColumn(), m_sheet->GetLastRow()}}, pVal);
}

STDMETHODIMP CSAutoWorksheet::get_Range(VARIANT range, IQVSRange** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    // The argument is first read as a cell reference against the whole sheet. That range starts at
    // column 0 and row 0, so get_Range adds no offset and the reference means what it says. Only
    // when this fails is a string looked up as a defined name, so a reference wins over a name
    // with the same spelling.
    IQVSRange* cells = nullptr;
    HRESULT hr = get_Cells(&cells);
    if (FAILED(hr))
        return hr;
    hr = cells->get_Range(range, pVal);
    cells->Release();
    if (SUCCEEDED(hr))
        return hr;
    DerefVariant(range);
    if (range.vt != VT_BSTR)
        return hr;
    // A defined name of the workbook.
    const CSNamedRegion* region = m_workbook->GetNameManager().FindName(FromBstr(range.bstrVal));
    if (!region)
        return E_FAIL;
    // Areas that do not come down to a rectangle are left out. If none remains, Create still
    // succeeds with an empty range, which is why range methods have to allow for an empty list.
    std::vector<CSRange> list;
    for (int i = 0; i < region->areas.GetCount(); ++i) {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (const CCRef* ref = region->areas.GetAt(i); ref && ref->GetRect(c1, r1, c2, r2))
            list.push_back(CSRange{c1, r1, c2, r2});
    }
    return CSAutoRange::Create(m_workbook, m_sheet, std::move(list), pVal);
}

STDMETHODIMP CSAutoWorksheet::get_Application(IQVSApplication** pVal) { return AnswerApplication(pVal); }

STDMETHODIMP CSAutoWorksheet::get_Index(LONG* pVal)
{
    // A sheet that is gone answers -1 with S_OK, where the other properties fail. Positions start
    // at 0, as in get_Item.
    if (!pVal)
        return E_POINTER;
    *pVal = SheetBelongs(m_workbook, m_sheet) ? m_workbook->GetSheetIndexOf(m_sheet) : -1;
    return S_OK;
}

STDMETHODIMP CSAutoWorksheet::Calculate()
{
    if (FAILED(Check()))
        return E_FAIL;
    // DoIdle runs the pending calculation before the call returns, so a client that reads a value
    // next does not have to wait for the application to be idle.
    m_sheet->RecalculateAll();
    m_sheet->DoIdle(1);
    return S_OK;
}

STDMETHODIMP CSAutoWorksheet::get_AutoCalculate(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    if (FAILED(Check()))
        return E_FAIL;
    *pVal = m_sheet->GetAutoCalc();
    return S_OK;
}

STDMETHODIMP CSAutoWorksheet::put_AutoCalculate(LONG newVal)
{
    if (FAILED(Check()))
        return E_FAIL;
    // Has to be worked out before SetAutoCalc changes the setting it compares with. Setting the
    // switch again when it is already on, or turning it off, runs nothing.
    const bool turnedOn = newVal && !m_sheet->GetAutoCalc();
    m_sheet->SetAutoCalc(newVal, true);
    // The switch only queues the formulas: run them now, as Calculate does.
    if (turnedOn)
        m_sheet->DoIdle(1);
    return S_OK;
}

STDMETHODIMP CSAutoWorksheet::Delete()
{
    if (FAILED(Check()))
        return E_FAIL;
    // The result is judged by the number of sheets before and after. Once the deletion has
    // succeeded m_sheet must not be followed any more, and the last line reads only the workbook.
    const int before = m_workbook->GetSheetCount();
    m_workbook->DeleteSheet(m_workbook->GetSheetIndexOf(m_sheet));
    // The only sheet stays (the workbook said why): the deletion did not happen.
    return m_workbook->GetSheetCount() < before ? S_OK : E_FAIL;
}

STDMETHODIMP CSAutoWorksheet::Activate()
{
    if (FAILED(Check()))
        return E_FAIL;
    const int n = m_workbook->GetSheetIndexOf(m_sheet);
    // A sheet past position 255 is not activated, yet the call reports success.
    if (n < 0 || n > 255)
        return S_OK;
    m_workbook->SetActiveSheet(n);
    m_workbook->RefreshTabs();
    return S_OK;
}

STDMETHODIMP CSAutoWorksheet::get_Charts(IDispatch** pVal)
{
    // The pointer is cleared even though the call is not implemented, so a client that ignores the
    // error finds null and not a stray value.
    if (pVal)
        *pVal = nullptr;
    return E_NOTIMPL;
}

namespace {

// A number where the argument converts to one, else the default.
int IntOr(const VARIANT& v, int fallback)
{
    LONG value = 0;
    return VariantToInt(v, value) ? int(value) : fallback;
}

// Only a Boolean argument sets a flag.
int FlagOf(const VARIANT& v)
{
    // The type is tested and nothing is converted, so the number 1 leaves the flag at 0.
    // put_Hidden is more lenient and goes through VariantToBool.
    return v.vt == VT_BOOL && v.boolVal != VARIANT_FALSE ? 1 : 0;
}

} // namespace

STDMETHODIMP CSAutoWorksheet::PrintOut(VARIANT startPage, VARIANT endPage, VARIANT copies, VARIANT printToFile,
                                       VARIANT collate)
{
    if (FAILED(Check()))
        return E_FAIL;
    // A page argument that is left out becomes -1 and the copies become 1. S_OK afterwards says
    // that the request was handed on, as the result of the print call is not looked at.
    const CSAutoPrintRequest request{IntOr(startPage, -1), IntOr(endPage, -1), IntOr(copies, 1), FlagOf(printToFile),
                                     FlagOf(collate)};
    PrintSheetForAutomation(m_workbook, m_sheet, nullptr, request);
    return S_OK;
}

STDMETHODIMP CSAutoWorksheet::get_ActiveCell(IQVSRange** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    // The active cell belongs to a window, not to the sheet, so a workbook without a grid view has
    // none and the call fails.
    CSView* view = FindGridView(m_workbook);
    if (!view)
        return E_FAIL;
    // In this point x is the column and y is the row, both counted from 0.
    const POINT a = view->GetSpreadView()->GetActiveCell();
    return CSAutoRange::Create(m_workbook, m_sheet, {CSRange{int(a.x), int(a.y), int(a.x), int(a.y)}}, pVal);
}

STDMETHODIMP CSAutoWorksheet::get_LastCell(IQVSRange** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    int col = 0, row = 0;
    // The column and the row come back separately, and the result is the one cell where they meet.
    // That cell may itself be empty.
    m_sheet->GetUsedExtent(col, row);
    return CSAutoRange::Create(m_workbook, m_sheet, {CSRange{col, row, col, row}}, pVal);
}

bool PrintSheetForAutomation(CSWorkbook* workbook, CSDoc* sheet, const CSRange* range, const CSAutoPrintRequest& request)
{
    if (workbook->GetSheetIndexOf(sheet) < 0)
        return false;
    CSView* view = FindGridView(workbook);
    if (!view)
        return false;
    // A sheet prints whole, whatever the window's print scope; a range carries itself.
    const int scope = view->GetPrintScope();
    // The scope belongs to the user's window and is only borrowed for this job. No return may come
    // between here and the line that puts it back.
    view->SetPrintScope(1);
    // A static counter shows whether a job was really printed: the answer is true only if it has
    // grown by the end.
    const int before = CSView::s_nJobsPrinted;
    if (range) {
        // Callers pass the range as the client gave it, so the corners are put in order here.
        const CSRange r = Normalized(*range);
        sheet->PrintRangeDirect(request.copies, request.toFile, request.collate, r.left, r.top, r.right, r.bottom);
    } else {
        sheet->PrintPagesDirect(request.fromPage, request.toPage, request.copies, request.toFile, request.collate);
    }
    view->SetPrintScope(scope);
    return CSView::s_nJobsPrinted > before;
}

// ---- Range ----

HRESULT CSAutoRange::Create(CSWorkbook* workbook, CSDoc* sheet, std::vector<CSRange> list, IQVSRange** pVal)
{
    // The list is kept exactly as given, with unordered corners and overlapping areas, because
    // Select takes its active cell from the first corner. An empty list passes the bounds test and
    // makes an empty range.
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    // A range outside the sheet's rows and columns is no range of it.
    for (const CSRange& r : list)
        if (!sheet->IsInBounds(r.left, r.top) || !sheet->IsInBounds(r.right, r.bottom))
            return E_FAIL;
    // Make gives the object one reference and Answer adds one for the client. Releasing the first
    // leaves the client as sole owner, or destroys the object if Answer failed.
    CSAutoRange* range = Make<CSAutoRange>(workbook, sheet, std::move(list));
    const HRESULT hr = Answer(range, pVal);
    if (range)
        range->Release();
    return hr;
}

HRESULT CSAutoRange::Check() const { return SheetBelongs(m_workbook, m_sheet) ? S_OK : E_FAIL; }

// One area of one position counts as a single cell. Two areas do not, even if both name the same
// cell.
bool CSAutoRange::IsSingleCell() const
{
    return m_list.size() == 1 && m_list[0].left == m_list[0].right && m_list[0].top == m_list[0].bottom;
}

// Orders the corners within each area. The areas keep their places in the list, so the first one
// is still the first.
std::vector<CSRange> CSAutoRange::Ordered() const
{
    std::vector<CSRange> out;
    for (const CSRange& r : m_list)
        out.push_back(Normalized(r));
    return out;
}

// Builds one format for the whole range, and the property getters read their values from it. An
// empty range gives the blank format with S_OK.
HRESULT CSAutoRange::GetFormat(CSFormat& format) const
{
    if (FAILED(Check()))
        return E_FAIL;
    format = CSFormat();
    // Makes this workbook's format tables current before any format is looked up; many of the
    // changing methods below begin in the same way.
    m_workbook->MakeFormatTablesCurrent();
    // Collects over all the areas, so an attribute is dropped when two areas differ in it, just as
    // when two cells within one area do.
    DWORD conflicts = 0;
    bool first = true;
    for (const CSRange& r : Ordered()) {
        // A block of 4 columns by 10 rows gives 40 and is read position by position. One column of
        // 65536 rows is exactly at the limit and still read in full, while two such columns are
        // over it.
        const long long cells = (long long)(r.right - r.left + 1) * (r.bottom - r.top + 1);
        if (cells <= kMergeScanLimit) {
            for (int col = r.left; col <= r.right; ++col)
                for (int row = r.top; row <= r.bottom; ++row)
                    MergePosition(m_sheet, col, row, format, conflicts, first);
        } else {
            // Empty positions are not enumerated below, so this one stands for them. If it holds a
            // cell it is merged twice, which does no harm because a format does not conflict with
            // itself.
            MergePosition(m_sheet, r.left, r.top, format, conflicts, first);
            m_sheet->EnumCells(r.left, r.top, r.right, r.bottom, [&](CCCell*, int col, int row) {
                MergePosition(m_sheet, col, row, format, conflicts, first);
                return true;
            });
        }
    }
    // Attributes the cells disagree on are not part of the merged format.
    format.Record().flags &= ~(conflicts & CSCF_VALUES);
    return S_OK;
}

// The common way for format changes: SetFormat passes cell attributes and no outline, ApplyOutline
// a blank cell format and an outline.
HRESULT CSAutoRange::ApplyToList(const CSFormat& format, const CSFormat* outline)
{
    if (FAILED(Check()))
        return E_FAIL;
    m_workbook->MakeFormatTablesCurrent();
    const std::vector<CSRange> ranges = Ordered();
    // The undo step below opens on ranges[0], so an empty list has to leave here.
    if (ranges.empty())
        return S_OK;
    // A protected cell in any range refuses the whole change (the sheet says why).
    for (const CSRange& r : ranges)
        if (m_sheet->IsRangeLocked(r)) {
            // The locks of all the areas are tested before the first change, so a refusal leaves
            // no area half done. The client sees S_OK, and the warning goes to the user.
            m_sheet->Warn(CSMSG_LOCKED);
            return S_OK;
        }
    // Every range goes into one undo step: the first opens it, the others are appended.
    m_sheet->RunAsOneStep(ranges[0], CSACT_FORMAT, [&] {
        for (size_t i = 0; i < ranges.size(); ++i) {
            // An area that cannot be added to the undo step is not formatted, nor are the ones
            // after it, so no change is made that the step could not take back. The call still
            // returns S_OK.
            if (i > 0 && !m_sheet->AppendUndo(ranges[i], CSACT_FORMAT))
                return;
            m_sheet->ApplyFormatToRange(ranges[i], format, outline);
        }
    });
    return S_OK;
}

HRESULT CSAutoRange::SetFormat(const CSFormat& format)
{
    return ApplyToList(format, nullptr);
}

HRESULT CSAutoRange::ApplyOutline(const CSFormat& outline) { return ApplyToList(CSFormat(), &outline); }

STDMETHODIMP CSAutoRange::get_Formula(VARIANT* pVal)
{
    if (!pVal)
        return E_POINTER;
    // Set up before the checks, so that the client gets an empty variant it can clear even when
    // the call fails.
    VariantInit(pVal);
    if (FAILED(Check()))
        return E_FAIL;
    pVal->vt = VT_BSTR;
    if (!IsSingleCell()) {
        // Several cells give an empty string with S_FALSE here, whereas get_Value answers the same
        // case with VT_NULL and S_OK.
        pVal->bstrVal = ToBstr(u"");
        return S_FALSE;
    }
    int kind = 0;
    std::u16string text = m_sheet->GetCellEditText(m_list[0].left, m_list[0].top, kind);
    // Reading does cut: a longer text comes back as its first 4096 UTF-16 units.
    if (text.size() > kMaxEntryText)
        text.resize(kMaxEntryText);
    pVal->bstrVal = ToBstr(text);
    return S_OK;
}

// Turns the value into the text a user would type and puts that text into each position of the
// range. Numbers take this way too, so the cell makes its own value from the text.
HRESULT CSAutoRange::EnterText(VARIANT value)
{
    if (FAILED(Check()))
        return E_FAIL;
    DerefVariant(value);
    std::u16string text;
    switch (value.vt) {
    case VT_I2:
    case VT_I4:
    case VT_UI1: {
        LONG n = 0;
        VariantToInt(value, n);
        for (char c : std::to_string(n))
            text += char16_t(c);
        break;
    }
    case VT_R4:
    case VT_R8: {
        char buf[64];
        // Fifteen significant digits hide the binary remainder of a double, so 0.1 is entered as
        // 0.1 and not 0.10000000000000001. A single-precision 0.1 has its error further to the
        // left and is entered as 0.100000001490116.
        std::snprintf(buf, sizeof buf, "%.15g", value.vt == VT_R4 ? double(value.fltVal) : value.dblVal);
        for (const char* p = buf; *p; ++p)
            text += char16_t(*p);
        break;
    }
    case VT_BSTR:
        text = FromBstr(value.bstrVal);
        break;
    // Any other type, such as a Boolean, an empty variant or an array, is refused before a cell is
    // touched.
    default:
        return E_FAIL;
    }
    // Entries that long are refused whole rather than cut.
    if (text.size() >= kMaxEntryText)
        return E_INVALIDARG;
    m_workbook->MakeFormatTablesCurrent();
    for (const CSRange& r : Ordered())
        for (int col = r.left; col <= r.right; ++col)
            for (int row = r.top; row <= r.bottom; ++row)
                m_sheet->SetCellText(col, row, text);
    return S_OK;
}

// Both properties enter text in the same way, and each cell gets the same text: relative
// references in a formula are not shifted from one cell to the next.
STDMETHODIMP CSAutoRange::put_Formula(VARIANT newVal) { return EnterText(newVal); }
STDMETHODIMP CSAutoRange::put_Value(VARIANT newVal) { return EnterText(newVal); }

STDMETHODIMP CSAutoRange::get_Value(VARIANT* pVal)
{
    if (!pVal)
        return E_POINTER;
    VariantInit(pVal);
    if (FAILED(Check()))
        return E_FAIL;
    if (!IsSingleCell()) {
        pVal->vt = VT_NULL;
        return S_OK;
    }
    m_workbook->MakeFormatTablesCurrent();
    const CSCell* cell = m_sheet->FindCell(WORD(m_list[0].top), BYTE(m_list[0].left));
    // A position without a cell leaves the variant VT_EMPTY with S_OK, and so does a cell whose
    // value is empty.
    if (!cell)
        return S_OK;
    if (cell->IsValueNumber()) {
        pVal->vt = VT_R8;
        pVal->dblVal = cell->GetValue().GetDouble();
    } else if (!cell->IsValueEmpty()) {
        // Whatever is neither a number nor empty is handed over as its string form.
        pVal->vt = VT_BSTR;
        pVal->bstrVal = ToBstr(cell->GetValueString(*m_sheet->ctx()));
    }
    return S_OK;
}

STDMETHODIMP CSAutoRange::get_Font(IQVSFont** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    // Each call makes a new font object tied to this range, so what a client sets on it acts on
    // the range's cells.
    CSAutoFont* font = Make<CSAutoFont>(this);
    const HRESULT hr = Answer(font, pVal);
    if (font)
        font->Release();
    return hr;
}

STDMETHODIMP CSAutoRange::put_Font(IQVSFont* newVal)
{
    if (!newVal)
        return E_POINTER;
    // The source may be the font of another range, so its attributes are copied one at a time into
    // a font object of this range. An attribute the source cannot report is skipped and stays as
    // it was. The results of the single settings are not checked.
    IQVSFont* own = nullptr;
    HRESULT hr = get_Font(&own);
    if (FAILED(hr))
        return hr;
    LONG n = 0;
    if (SUCCEEDED(newVal->get_Bold(&n)))
        own->put_Bold(n);
    if (SUCCEEDED(newVal->get_Italic(&n)))
        own->put_Italic(n);
    if (SUCCEEDED(newVal->get_Underline(&n)))
        own->put_Underline(n);
    if (SUCCEEDED(newVal->get_Strikeout(&n)))
        own->put_Strikeout(n);
    if (SUCCEEDED(newVal->get_Size(&n)))
        own->put_Size(n);
    BSTR name = nullptr;
    if (SUCCEEDED(newVal->get_Name(&name))) {
        own->put_Name(name);
        // The getter allocated this string and the caller owns it, so it is freed here after the
        // copy.
        SysFreeString(name);
    }
    if (SUCCEEDED(newVal->get_Color(&n)))
        own->put_Color(n);
    own->Release();
    return S_OK;
}

STDMETHODIMP CSAutoRange::get_Application(IQVSApplication** pVal) { return AnswerApplication(pVal); }

// A range is its own collection of cells, so the client gets another reference to this same
// object.
STDMETHODIMP CSAutoRange::get_Cells(IQVSRange** pVal) { return Answer(this, pVal); }

STDMETHODIMP CSAutoRange::get_Range(VARIANT range, IQVSRange** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    DerefVariant(range);
    if (range.vt != VT_BSTR)
        return E_NOTIMPL;
    const std::u16string text = FromBstr(range.bstrVal);
    m_workbook->MakeFormatTablesCurrent();
    CCRefList* refs = text.empty() ? nullptr : ParseSheetRefList(*m_sheet, text);
    if (!refs)
        return E_FAIL;
    // References are relative to the top left of the first area. On a range starting at C5 (column
    // 2, row 4), "B2" is column 1, row 1 and becomes column 3, row 5, which is D6. The result may
    // lie outside this range, as Create tests only the bounds of the sheet.
    const int dx = m_list.empty() ? 0 : m_list[0].left, dy = m_list.empty() ? 0 : m_list[0].top;
    std::vector<CSRange> list;
    bool ok = true;
    for (CCRefList* p = refs; p; p = p->next) {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (!p->ref || !p->ref->GetRect(c1, r1, c2, r2)) {
            // Leaves the loop and not the method, because the parsed list still has to be freed.
            // One reference that is no rectangle refuses the whole text.
            ok = false;
            break;
        }
        list.push_back(CSRange{c1 + dx, r1 + dy, c2 + dx, r2 + dy});
    }
    RefListFree(refs);
    if (!ok || list.empty())
        return E_FAIL;
    return Create(m_workbook, m_sheet, std::move(list), pVal);
}

STDMETHODIMP CSAutoRange::get_Worksheet(IQVSWorksheet** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    return Answer(CSAutoWorksheet::Of(m_workbook, m_sheet), pVal);
}

STDMETHODIMP CSAutoRange::get_NumberFormat(IQVSNumberFormat** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    CSAutoNumberFormat* format = Make<CSAutoNumberFormat>(this);
    const HRESULT hr = Answer(format, pVal);
    if (format)
        format->Release();
    return hr;
}

STDMETHODIMP CSAutoRange::put_NumberFormat(IQVSNumberFormat* from)
{
    if (!from)
        return E_POINTER;
    // Works like put_Font: the attributes are copied one by one through a number format object of
    // this range, and those the source cannot report are skipped.
    IQVSNumberFormat* own = nullptr;
    HRESULT hr = get_NumberFormat(&own);
    if (FAILED(hr))
        return hr;
    LONG n = 0;
    BSTR text = nullptr;
    if (SUCCEEDED(from->get_Type(&n)))
        own->put_Type(n);
    if (SUCCEEDED(from->get_Brackets(&n)))
        own->put_Brackets(n);
    if (SUCCEEDED(from->get_Commas(&n)))
        own->put_Commas(n);
    if (SUCCEEDED(from->get_DateMonth(&n)))
        own->put_DateMonth(n);
    if (SUCCEEDED(from->get_DateSeparator(&text))) {
        own->put_DateSeparator(text);
        SysFreeString(text);
    }
    if (SUCCEEDED(from->get_DateYear(&n)))
        own->put_DateYear(n);
    if (SUCCEEDED(from->get_DayMonthOrder(&n)))
        own->put_DayMonthOrder(n);
    if (SUCCEEDED(from->get_Fraction(&n)))
        own->put_Fraction(n);
    if (SUCCEEDED(from->get_LeadTrail(&n)))
        own->put_LeadTrail(n);
    // The first string has been freed by now, so the old pointer must not go into the next getter.
    text = nullptr;
    if (SUCCEEDED(from->get_LeadTrailString(&text))) {
        own->put_LeadTrailString(text);
        SysFreeString(text);
    }
    if (SUCCEEDED(from->get_Precision(&n)))
        own->put_Precision(n);
    if (SUCCEEDED(from->get_Red(&n)))
        own->put_Red(n);
    if (SUCCEEDED(from->get_Seconds(&n)))
        own->put_Seconds(n);
    if (SUCCEEDED(from->get_Time(&n)))
        own->put_Time(n);
    if (SUCCEEDED(from->get_TimeAM(&n)))
        own->put_TimeAM(n);
    own->Release();
    return S_OK;
}

// One byte holds three settings: bits 0 and 1 horizontal, bits 2 and 3 vertical, bit 4 wrap. With
// 0x16 the horizontal value is 2, the vertical one is 4 >> 2 = 1, and wrap reads 16.
HRESULT CSAutoRange::GetAlignment(BYTE mask, int shift, LONG* pVal) const
{
    if (!pVal)
        return E_POINTER;
    CSFormat f;
    if (FAILED(GetFormat(f)))
        return E_FAIL;
    *pVal = LONG((f.Record().alignment & mask) >> shift);
    return S_OK;
}

STDMETHODIMP CSAutoRange::get_HorizontalAlignment(LONG* pVal) { return GetAlignment(0x03, 0, pVal); }
STDMETHODIMP CSAutoRange::get_VerticalAlignment(LONG* pVal) { return GetAlignment(0x0C, 2, pVal); }

STDMETHODIMP CSAutoRange::put_HorizontalAlignment(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_HorizontalAlignment(&now);
    // Setting the value that is already read back ends here, so no cell is written and no undo
    // step is made.
    if (FAILED(hr) || now == newVal)
        return hr;
    CSFormat f;
    // The flag names the one attribute this format carries, so the vertical and wrap bits in the
    // same byte are not applied to the cells.
    f.Record().flags = CSCF_HALIGN;
    f.Record().alignment = BYTE(newVal & 3);
    return SetFormat(f);
}

STDMETHODIMP CSAutoRange::put_VerticalAlignment(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_VerticalAlignment(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    CSFormat f;
    f.Record().flags = CSCF_VALIGN;
    // Multiplying by 4 moves the value to bits 2 and 3, where get_VerticalAlignment finds it: 2 is
    // stored as 8 and read back as 2.
    f.Record().alignment = BYTE((newVal & 3) * 4);
    return SetFormat(f);
}

// The shift is 0, so wrap reads as 16 when on and not as 1. Clients should test it against zero;
// any non-zero value turns it on.
STDMETHODIMP CSAutoRange::get_WrapText(LONG* pVal) { return GetAlignment(0x10, 0, pVal); }

STDMETHODIMP CSAutoRange::put_WrapText(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_WrapText(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    CSFormat f;
    f.Record().flags = CSCF_WRAP;
    f.Record().alignment = newVal ? 0x10 : 0;
    return SetFormat(f);
}

// Protection bits: 1 locked, 2 hidden, 8 hide errors, 16 hide zeros.
HRESULT CSAutoRange::GetProtection(int which, LONG* pVal) const
{
    // A set attribute is answered with its own bit, so Locked reads 1 but ZeroHidden reads 16. Any
    // other value of which ends up in the default branch, the one for zeros.
    if (!pVal)
        return E_POINTER;
    CSFormat f;
    if (FAILED(GetFormat(f)))
        return E_FAIL;
    const CCCellFormat& e = f.Engine();
    bool on = false;
    switch (which) {
    case 1:
        on = e.IsLocked();
        break;
    case 2:
        on = e.IsHidden();
        break;
    case 8:
        on = e.IsErrorHidden();
        break;
    default:
        on = e.IsZeroHidden();
        break;
    }
    *pVal = on ? which : 0;
    return S_OK;
}

HRESULT CSAutoRange::PutProtection(int which, LONG newVal)
{
    LONG now = 0;
    HRESULT hr = GetProtection(which, &now);
    // Compares on with on, not the numbers, because the getter gives the bit: a new value of 1
    // matches a current 16 and changes nothing.
    if (FAILED(hr) || (now != 0) == (newVal != 0))
        return hr;
    CSFormat f;
    switch (which) {
    case 1:
        f.Engine().SetLock(newVal != 0);
        break;
    case 2:
        f.Engine().SetHide(newVal != 0);
        break;
    case 8:
        f.Engine().SetHideError(newVal != 0);
        break;
    default:
        f.Engine().SetHideZero(newVal != 0);
        break;
    }
    return SetFormat(f);
}

STDMETHODIMP CSAutoRange::get_FormulaHidden(LONG* pVal) { return GetProtection(2, pVal); }
STDMETHODIMP CSAutoRange::put_FormulaHidden(LONG newVal) { return PutProtection(2, newVal); }
STDMETHODIMP CSAutoRange::get_Locked(LONG* pVal) { return GetProtection(1, pVal); }
STDMETHODIMP CSAutoRange::put_Locked(LONG newVal) { return PutProtection(1, newVal); }
STDMETHODIMP CSAutoRange::get_ErrorHidden(LONG* pVal) { return GetProtection(8, pVal); }
STDMETHODIMP CSAutoRange::put_ErrorHidden(LONG newVal) { return PutProtection(8, newVal); }
STDMETHODIMP CSAutoRange::get_ZeroHidden(LONG* pVal) { return GetProtection(16, pVal); }
STDMETHODIMP CSAutoRange::put_ZeroHidden(LONG newVal) { return PutProtection(16, newVal); }

STDMETHODIMP CSAutoRange::Activate()
{
    const HRESULT hr = Select();
    // The selection counts even without a main window; only the scrolling is left out. SendMessage
    // waits, so the command has been handled when the call returns.
    if (SUCCEEDED(hr))
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            main->SendMessage(WM_COMMAND, kCmdScrollToActive, 0);
    return hr;
}

STDMETHODIMP CSAutoRange::Select()
{
    if (FAILED(Check()))
        return E_FAIL;
    if (m_list.empty())
        return E_FAIL;
    // The first corner as the client gave it becomes the active cell, which is why m_list is used
    // here and not Ordered.
    const POINT active{m_list[0].left, m_list[0].top};
    for (POSITION pos = m_workbook->GetFirstViewPosition(); pos;) {
        auto* view = dynamic_cast<CSView*>(m_workbook->GetNextView(pos));
        CSSpreadView* grid = view ? view->GetSpreadView() : nullptr;
        // A workbook can have several windows, and views without a grid are passed over. Each grid
        // gets the same selection.
        if (!grid)
            continue;
        grid->SelectRangeWithActive(RECT{m_list[0].left, m_list[0].top, m_list[0].right, m_list[0].bottom}, active);
        // Starts at 1, as the first area has replaced the old selection above and the others are
        // added to it.
        for (size_t i = 1; i < m_list.size(); ++i)
            grid->AddRange(RECT{m_list[i].left, m_list[i].top, m_list[i].right, m_list[i].bottom}, active);
        view->Invalidate(TRUE);
    }
    return S_OK;
}

HRESULT CSAutoRange::CopyOrCut(VARIANT destination, bool cut)
{
    if (FAILED(Check()))
        return E_FAIL;
    // Only a range of one area can be copied or cut. Several areas or none give S_FALSE and leave
    // the clipboard as it was.
    if (m_list.size() != 1)
        return S_FALSE;
    const CSRange r = Normalized(m_list[0]);
    m_workbook->MakeFormatTablesCurrent();
    if (cut)
        m_sheet->CutRange(r);
    else
        m_sheet->CopyRange(r);
    DerefVariant(destination);
    IQVSRange* target = nullptr;
    // QueryInterface adds a reference, which is released after the paste. An object that is not a
    // range leaves target null, so the call ends with S_FALSE as if no destination had been given.
    if (destination.vt == VT_DISPATCH || destination.vt == VT_UNKNOWN) {
        if (destination.punkVal)
            destination.punkVal->QueryInterface(IID_IQVSRange, reinterpret_cast<void**>(&target));
    } else if (!IsMissing(destination)) {
        // Anything else that was passed, such as an address text, is resolved by the application
        // object.
        if (CSAutoApp* app = CSModule::Get().GetApplication())
            app->get_Range(destination, &target);
    }
    if (!target)
        return S_FALSE; // the clipboard holds the cells
    const HRESULT hr = target->Paste();
    target->Release();
    return hr;
}

STDMETHODIMP CSAutoRange::Copy(VARIANT destination) { return CopyOrCut(destination, false); }
STDMETHODIMP CSAutoRange::Cut(VARIANT destination) { return CopyOrCut(destination, true); }

STDMETHODIMP CSAutoRange::Calculate()
{
    if (FAILED(Check()))
        return E_FAIL;
    for (const CSRange& r : Ordered())
        m_sheet->EnumCells(r.left, r.top, r.right, r.bottom, [&](CCCell* cell, int, int) {
            // Cells are only marked here. DoIdle runs once after all the areas, so the marked
            // cells are worked off together. Positions without a cell are not visited.
            m_sheet->InitIdleRecalc(cell, 1);
            return true;
        });
    m_sheet->DoIdle(1);
    return S_OK;
}

STDMETHODIMP CSAutoRange::Paste()
{
    if (FAILED(Check()))
        return E_FAIL;
    if (m_list.size() != 1)
        return S_FALSE;
    m_workbook->MakeFormatTablesCurrent();
    CSCellTransfer transfer;
    m_sheet->PasteFromClipboard(Normalized(m_list[0]), transfer);
    return S_OK;
}

HRESULT CSAutoRange::ClearWith(int what)
{
    if (FAILED(Check()))
        return E_FAIL;
    m_workbook->MakeFormatTablesCurrent();
    for (const CSRange& r : Ordered())
        m_sheet->ClearRange(r, what);
    return S_OK;
}

// The argument is a set of bits handed on to ClearRange: 15 contains both the 3 of ClearContents
// and the 4 of ClearFormats.
STDMETHODIMP CSAutoRange::Clear() { return ClearWith(15); }
STDMETHODIMP CSAutoRange::ClearContents() { return ClearWith(3); }
STDMETHODIMP CSAutoRange::ClearFormats() { return ClearWith(4); }

HRESULT CSAutoRange::InsertOrDelete(VARIANT shift, bool insert)
{
    if (FAILED(Check()))
        return E_FAIL;
    if (!FindGridView(m_workbook) || m_list.empty())
        return S_FALSE;
    std::unique_ptr<CSRangeNode> nodes = ToNodes(m_sheet, m_list);
    // Overlapping areas would be shifted twice where they meet, and a mixture has no single
    // direction. Both are refused before anything moves.
    if (RangeListHasOverlap(*nodes) || IsMixedRangeSelection(*nodes, *m_sheet))
        return S_FALSE;
    // The first area decides for all of them, which works because mixed lists were refused above.
    // Whole rows and whole columns fix the direction themselves, and the shift argument is then
    // not read.
    const CSRange first = Normalized(m_list[0]);
    bool sideways = false;
    if (m_sheet->IsWholeRows(first)) {
        sideways = false;
    } else if (m_sheet->IsWholeColumns(first)) {
        sideways = true;
    } else {
        DerefVariant(shift);
        if (!IsMissing(shift)) {
            // Tests the type before converting, so that a text which could be read as a number is
            // not taken for a direction. A missing argument leaves sideways false.
            if (shift.vt != VT_I2 && shift.vt != VT_I4 && shift.vt != VT_UI1)
                return S_FALSE;
            LONG value = 0;
            VariantToInt(shift, value);
            // Insert and Delete take different values for the same axis, and one method's value is
            // refused by the other: Insert with -4159 returns S_FALSE.
            const LONG across = insert ? -4161 : -4159, down = insert ? -4121 : -4162;
            if (value == across)
                sideways = true;
            else if (value != down)
                return S_FALSE;
        }
    }
    m_workbook->MakeFormatTablesCurrent();
    // Each step moves the cells behind it, so the order matters: deleting row 2 and then row 5
    // would remove what used to be row 6. The copy is made for the direction of the shift and
    // walked in its own order.
    std::unique_ptr<CSRangeNode> ordered = CopyNormalizedRangeList(*nodes, sideways);
    for (const CSRangeNode* n = ordered.get(); n; n = n->next.get()) {
        if (insert)
            m_sheet->InsertCells(n->Range(), sideways);
        else
            m_sheet->DeleteCells(n->Range(), sideways);
    }
    return S_OK;
}

STDMETHODIMP CSAutoRange::Delete(VARIANT shift) { return InsertOrDelete(shift, false); }
STDMETHODIMP CSAutoRange::Insert(VARIANT shift) { return InsertOrDelete(shift, true); }

STDMETHODIMP CSAutoRange::get_Color(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    CSFormat f;
    if (FAILED(GetFormat(f)))
        return E_FAIL;
    *pVal = LONG(PaletteIndexToRGB(f.Record().background));
    return S_OK;
}

STDMETHODIMP CSAutoRange::put_Color(LONG newVal)
{
    CSFormat f;
    // Formats store a palette index, so the nearest palette colour is set and get_Color may return
    // a different RGB value from the one given here.
    f.Record().SetBackground(NearestAppPaletteIndex(COLORREF(newVal)));
    return SetFormat(f);
}

STDMETHODIMP CSAutoRange::get_Borders(IQVSBorders** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    CSAutoBorders* borders = Make<CSAutoBorders>(this);
    const HRESULT hr = Answer(borders, pVal);
    if (borders)
        borders->Release();
    return hr;
}

STDMETHODIMP CSAutoRange::ClearOutline()
{
    IQVSBorders* borders = nullptr;
    const HRESULT hr = get_Borders(&borders);
    if (FAILED(hr))
        return hr;
    // Goes through a borders object so that the outline is changed in the same way as when a
    // client sets it. The results of the two settings are not checked.
    borders->put_LineStyle(qvLineStyleNone);
    borders->put_Color(0);
    borders->Release();
    return S_OK;
}

STDMETHODIMP CSAutoRange::get_Count(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    // Reads only the stored list, so it answers even after the sheet is gone. Overlaps count
    // twice: A1:B2 with B2:C3 gives 8, not 7. The 64-bit sum is capped to what a LONG holds.
    long long n = 0;
    for (const CSRange& r : Ordered())
        n += (long long)(r.right - r.left + 1) * (r.bottom - r.top + 1);
    *pVal = LONG(std::min<long long>(n, 0x7FFFFFFF));
    return S_OK;
}

STDMETHODIMP CSAutoRange::PrintOut(VARIANT copies, VARIANT printToFile, VARIANT collate)
{
    if (FAILED(Check()))
        return E_FAIL;
    if (m_list.size() != 1)
        return S_FALSE;
    // Pages do not apply to a range, so both are passed as not given.
    const CSAutoPrintRequest request{-1, -1, IntOr(copies, 1), FlagOf(printToFile), FlagOf(collate)};
    PrintSheetForAutomation(m_workbook, m_sheet, &m_list[0], request);
    return S_OK;
}

STDMETHODIMP CSAutoRange::get_Address(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    std::u16string text;
    for (const CSRange& r : m_list) {
        // The text is still empty at the first area, so the separator and the space come only
        // between areas.
        if (!text.empty()) {
            text += GetListSeparartor();
            text += u' ';
        }
        text += PrintRangeList(0, CSRangeNode(m_sheet, r), m_sheet);
    }
    *pVal = ToBstr(text);
    return S_OK;
}

STDMETHODIMP CSAutoRange::get_Row(LONG* pVal)
{
    // Answers for the last area, counted from 1, while get_Item and get_Range start from the
    // first. For A1 with C5 the row is 5 and the column 3. An empty range gives 0.
    if (!pVal)
        return E_POINTER;
    *pVal = m_list.empty() ? 0 : m_list.back().top + 1;
    return S_OK;
}

STDMETHODIMP CSAutoRange::get_Column(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_list.empty() ? 0 : m_list.back().left + 1;
    return S_OK;
}

HRESULT CSAutoRange::GetLineSize(bool rows, VARIANT* pVal) const
{
    if (!pVal)
        return E_POINTER;
    VariantInit(pVal);
    if (FAILED(Check()))
        return E_FAIL;
    pVal->vt = VT_NULL;
    // Below zero means that nothing has been measured yet, and an empty range keeps it that way
    // and answers VT_NULL.
    int size = -1;
    for (const CSRange& r : m_list) {
        const int from = rows ? r.top : r.left, to = rows ? r.bottom : r.right;
        for (int i = from; i <= to; ++i) {
            const int now = rows ? m_sheet->GetRowHeight(i & 0xFFFF) : m_sheet->GetColumnWidth(i & 0xFF);
            // The first line that differs settles it: the variant is still VT_NULL, which tells
            // the client that the sizes are mixed.
            if (size >= 0 && now != size)
                return S_OK;
            size = now;
        }
    }
    if (size < 0)
        return S_OK;
    pVal->vt = VT_I4;
    // Clients work in twips, 1440 to the inch, and the sheet in pixels, taken as 96 to the inch. A
    // row of 20 pixels is reported as 300.
    pVal->lVal = MulDiv(size, 1440, 96);
    return S_OK;
}

HRESULT CSAutoRange::PutLineSize(bool rows, VARIANT newVal)
{
    if (FAILED(Check()))
        return E_FAIL;
    DerefVariant(newVal);
    LONG twips = 0;
    if (!VariantToInt(newVal, twips))
        return E_NOTIMPL;
    // Sizes are rounded to whole pixels, so a value may read back changed: 310 twips are 20.67
    // pixels, become 21 and are reported as 315.
    const int pixels = MulDiv(twips, 96, 1440);
    m_workbook->MakeFormatTablesCurrent();
    for (const CSRange& r : m_list) {
        if (rows)
            m_sheet->SetRowHeights(Normalized(r), pixels);
        else
            m_sheet->SetColumnWidths(Normalized(r), pixels);
    }
    return S_OK;
}

STDMETHODIMP CSAutoRange::get_RowHeight(VARIANT* pVal) { return GetLineSize(true, pVal); }
STDMETHODIMP CSAutoRange::put_RowHeight(VARIANT newVal) { return PutLineSize(true, newVal); }
STDMETHODIMP CSAutoRange::get_ColumnWidth(VARIANT* pVal) { return GetLineSize(false, pVal); }
STDMETHODIMP CSAutoRange::put_ColumnWidth(VARIANT newVal) { return PutLineSize(false, newVal); }

STDMETHODIMP CSAutoRange::get_Hidden(VARIANT* pVal)
{
    if (!pVal)
        return E_POINTER;
    VariantInit(pVal);
    if (FAILED(Check()))
        return E_FAIL;
    const std::vector<CSRange> ranges = Ordered();
    // Hidden is a property of whole lines, so the areas must all be whole rows or all whole
    // columns; anything else fails. Rows are tested first, so areas that pass both tests count as
    // rows.
    const bool rows = std::all_of(ranges.begin(), ranges.end(), [&](const CSRange& r) { return m_sheet->IsWholeRows(r); });
    const bool cols =
        !rows && std::all_of(ranges.begin(), ranges.end(), [&](const CSRange& r) { return m_sheet->IsWholeColumns(r); });
    if (!rows && !cols)
        return E_FAIL;
    // Stays true until one visible line is found, which ends the search. A line without a record
    // has never been hidden and counts as visible.
    bool hidden = true;
    for (const CSRange& r : ranges) {
        const int from = rows ? r.top : r.left, to = rows ? r.bottom : r.right;
        for (int i = from; i <= to && hidden; ++i) {
            const CSRCFormat* record = rows ? m_sheet->GetRowRecord(i) : m_sheet->GetColumnRecord(i);
            hidden = record && record->IsHidden();
        }
    }
    pVal->vt = VT_BOOL;
    pVal->boolVal = hidden ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CSAutoRange::put_Hidden(VARIANT newVal)
{
    if (FAILED(Check()))
        return E_FAIL;
    DerefVariant(newVal);
    LONG on = 0;
    if (!VariantToBool(newVal, on))
        return E_NOTIMPL;
    const std::vector<CSRange> ranges = Ordered();
    std::unique_ptr<CSRangeNode> nodes = ToNodes(m_sheet, ranges);
    // Besides guarding the dereferences below, this keeps out the empty list, for which all_of
    // would be true.
    if (!nodes)
        return E_FAIL;
    m_workbook->MakeFormatTablesCurrent();
    if (std::all_of(ranges.begin(), ranges.end(), [&](const CSRange& r) { return m_sheet->IsWholeRows(r); }))
        on ? m_sheet->HideRows(*nodes) : m_sheet->UnhideRows(*nodes);
    else if (std::all_of(ranges.begin(), ranges.end(), [&](const CSRange& r) { return m_sheet->IsWholeColumns(r); }))
        on ? m_sheet->HideColumns(*nodes) : m_sheet->UnhideColumns(*nodes);
    else
        return E_FAIL;
    return S_OK;
}

STDMETHODIMP CSAutoRange::get_Item(VARIANT rowIndex, VARIANT colIndex, IQVSRange** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()) || m_list.empty())
        return E_FAIL;
    DerefVariant(rowIndex);
    DerefVariant(colIndex);
    LONG n = 0;
    if (!VariantToInt(rowIndex, n))
        return E_FAIL;
    const std::vector<CSRange> ranges = Ordered();
    // A client may pass any LONG, so the sums are made in 64 bits and tested against the sheet
    // before they are narrowed to int.
    long long col = 0, row = 0;
    if (!IsMissing(colIndex)) {
        LONG c = 0;
        if (!VariantToInt(colIndex, c))
            return E_FAIL;
        // Both indexes count from 1 at the first area's top left corner and may point outside the
        // area. On C5:D9, row 2 and column 1 give row 5 and column 2 counted from 0, which is C6.
        col = (long long)c + ranges[0].left - 1;
        row = (long long)n + ranges[0].top - 1;
    } else {
        // A single index counts from 1, row by row, through one area after another. With A1:B2 and
        // D1:E3, index 7 passes the 4 cells of the first area and leaves 3, the first cell of the
        // second row of D1:E3, which is D2.
        long long left = n;
        size_t i = 0;
        for (; i < ranges.size(); ++i) {
            const long long size = (long long)(ranges[i].right - ranges[i].left + 1) * (ranges[i].bottom - ranges[i].top + 1);
            // The last area takes whatever is left, so an index past the end goes on below it at
            // the same width.
            if (left <= size || i + 1 == ranges.size())
                break;
            left -= size;
        }
        const CSRange& r = ranges[i];
        const long long width = r.right - r.left + 1;
        row = r.top + (left - 1) / width;
        col = r.left + (left - 1) % width;
        // C++ division rounds towards zero, so indexes below 1 need their own formula. With a
        // width of 3, index 0 gives (0 - 3) / 3 = -1, the row above, and (-1 + 3) % 3 = 2, its
        // last column; index -2 gives the first column of that row.
        if (left < 1) {
            // Positions before the first cell lie above and to the left of it.
            row = r.top + (left - width) / width;
            col = r.left + ((left - 1) % width + width) % width;
        }
    }
    // A cell outside the sheet is no range of it.
    if (col < 0 || row < 0 || col > m_sheet->GetLastColumn() || row > m_sheet->GetLastRow())
        return E_FAIL;
    return Create(m_workbook, m_sheet, {CSRange{int(col), int(row), int(col), int(row)}}, pVal);
}

} // namespace calcauto
