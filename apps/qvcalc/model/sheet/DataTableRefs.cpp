// CSDataTable: what a sheet answers about references: sizes, values, column names, single
// values, writes, and the rectangles references, defined names and 3-D references cover.
#include "apps/qvcalc/model/sheet/DataTable.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfc/Array.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <string>

namespace {

// The defined name a reference names, null when the sheet has no workbook or the name none.
const CSNamedRegion* NamedRegion(const CSDataTable& sheet, const CCRef* ref)
{
    CSWorkbook* book = sheet.GetWorkbookDocument();
    if (!book || !ref || ref->GetType() != RK_NAME)
        return nullptr;
    return book->GetNameManager().FindName(static_cast<const CCNameRef*>(ref)->GetName().view());
}

// The sheet a name's areas are read on: its defining sheet while it lives, else this one.
CSDataTable& NameSheet(CSDataTable& sheet, const CSNamedRegion& name)
{
    // The cast gives null both for a name without an owner and for an owner that is not a
    // CSDataTable. In either case the areas are read on the asking sheet, so the same name can
    // give different cells on different sheets.
    auto* owner = name.owner ? dynamic_cast<CSDataTable*>(name.owner) : nullptr;
    return owner ? *owner : sheet;
}

// The sheet and inner reference of a 3-D reference; null when the sheet is gone or the inner
// reference is itself 3-D (no chains).
CSDataTable* Sheet3D(const CCRef* ref, const CCRef*& inner)
{
    const auto* r = static_cast<const CCRef3D*>(ref);
    // inner is set before the checks, so it can be non-null even when the answer is null. A
    // non-null answer guarantees a non-null inner that is not 3-D. The sheet is looked up by id on
    // each call, so the reference holds no pointer that could outlive it.
    inner = r->GetRef();
    if (!inner || inner->GetType() == RK_3D)
        return nullptr;
    return dynamic_cast<CSDataTable*>(CCCellManager::FromId(r->GetSheetId()));
}

// A name of one area answers as that area; names of several areas answer no items, single
// value or cell (a region spread over areas has no single row order).
const CCRef* SingleArea(const CSNamedRegion* name)
{
    return name && name->areas.GetCount() == 1 ? name->areas.GetAt(0) : nullptr;
}

// The cells of one area of a name, read on the name's sheet.
long long AreaCells(CSDataTable& sheet, const CCRef* area)
{
    // Widened before the multiplication, because callers add these counts up over several areas
    // and compare them with an index.
    const SIZE size = sheet.GetRefSize(area);
    return (long long)size.cx * size.cy;
}

// Whether a name's area and a cell or range reference share a cell.
bool Meets(const CCRef* area, const CCRef* ref)
{
    int a1 = 0, b1 = 0, a2 = 0, b2 = 0, c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    // Only plain cells and rectangles take part; an area that is itself a name or a 3-D reference
    // never meets anything here. The corners may come in either order. Two spans overlap when the
    // larger start is not past the smaller end: columns 2 to 5 and 5 to 8 give 5 <= 5 and meet,
    // while 2 to 5 and 6 to 8 give 6 <= 5 and do not.
    if (!area || (area->GetType() != RK_CELL && area->GetType() != RK_REGION) || !area->GetRect(a1, b1, a2, b2) ||
        !ref->GetRect(c1, r1, c2, r2))
        return false;
    return std::max(std::min(a1, a2), std::min(c1, c2)) <= std::min(std::max(a1, a2), std::max(c1, c2)) &&
           std::max(std::min(b1, b2), std::min(r1, r2)) <= std::min(std::max(b1, b2), std::max(r1, r2));
}

// A dependent found on `from` as `to` sees it: plain for its own formulas, 3-D for another's.
std::unique_ptr<CCRef> SeenFrom(const CCCellManager& to, const CCCellManager& from, std::unique_ptr<CCRef> dep)
{
    if (&to == &from || !dep)
        return dep;
    // A dependent that is already 3-D is never wrapped again, because Sheet3D refuses chains. If
    // it points back to the asking sheet, its inner reference is copied out as a plain one; if it
    // points to a third sheet, it is already complete and passes through unchanged.
    if (dep->GetType() == RK_3D) {
        const auto* r = static_cast<const CCRef3D*>(dep.get());
        if (r->GetSheetId() == to.GetId() && r->GetRef())
            return std::unique_ptr<CCRef>(r->GetRef()->Copy());
        return dep;
    }
    return std::make_unique<CCRef3D>(from.GetId(), *dep);
}

// The defined names whose areas on this sheet meet a cell or range reference, in the names'
// order.
std::vector<std::u16string> NamesMeeting(CSDataTable& sheet, const CCRef* ref)
{
    std::vector<std::u16string> meeting;
    CSWorkbook* book = sheet.GetWorkbookDocument();
    if (!book || !ref || (ref->GetType() != RK_CELL && ref->GetType() != RK_REGION))
        return meeting;
    std::vector<std::u16string> names;
    book->GetNameManager().GetNameList(names);
    for (std::u16string& text : names) {
        const CSNamedRegion* name = book->GetNameManager().FindName(text);
        // Areas carry coordinates only, so a name read on another sheet could match by numbers
        // while covering different cells. Such names are skipped; a name without a defining sheet
        // counts on the sheet that asks.
        if (!name || &NameSheet(sheet, *name) != &sheet)
            continue;
        bool meets = false;
        // The search stops at the first area that meets the reference, so a name with several
        // matching areas is still listed once.
        for (int i = 0; !meets && i < name->areas.GetCount(); ++i)
            meets = Meets(name->areas.GetAt(i), ref);
        if (meets)
            meeting.push_back(std::move(text));
    }
    return meeting;
}

// The formulas that use a name, as this sheet sees them. Formulas register under the names
// they use on their own sheet, so every sheet is asked.
std::vector<std::unique_ptr<CCRef>> NameDependents(CSDataTable& sheet, const std::u16string& text)
{
    std::vector<std::unique_ptr<CCRef>> found;
    CSWorkbook* book = sheet.GetWorkbookDocument();
    if (!book)
        return found;
    const CCNameRef key(text);
    // The qualified call asks just the base class registrations of each sheet, without this
    // class's search through names and 3-D references. Each result is then rewritten for the
    // asking sheet, so a formula on another sheet comes back as a 3-D reference. Sheets that
    // PeekSheet does not return are passed over.
    for (int i = 0; i < book->GetSheetCount(); ++i)
        if (CSDoc* other = book->PeekSheet(i))
            for (auto& dep : other->CCCellManager::LoadDependencies(&key))
                found.push_back(SeenFrom(sheet, *other, std::move(dep)));
    return found;
}

} // namespace

// Formulas that use the changed cells through a defined name are registered under the name, so the
// base class would not find them by the cell reference. They are queued here first. Taking an
// entry out and adding it again moves it to the end of the list, behind whatever was already
// queued.
void CSDataTable::ProcessDependents(const CCRef* ref, CCRecalcList& list)
{
    for (const std::u16string& text : NamesMeeting(*this, ref))
        for (const auto& dep : NameDependents(*this, text)) {
            list.Exclude(*dep);
            list.AddLast(*dep);
        }
    CCCellManager::ProcessDependents(ref, list);
}

// Here the list is repaired instead of extended blindly. A dependent not yet listed goes to the
// end, one already behind the reference stays, and one ahead of it is moved. If the reference
// itself is not listed, existing entries keep their places.
void CSDataTable::PatchProcessDependents(const CCRef* ref, CCRecalcList& list)
{
    if (ref)
        for (const std::u16string& text : NamesMeeting(*this, ref))
            for (const auto& dep : NameDependents(*this, text)) {
                // Both positions are looked up again for each dependent, because the previous pass
                // may have shifted the list. With the reference at 5 and the dependent at 2, the
                // removal puts the reference at 4, and inserting at 5 lands directly behind it.
                const int own = list.Find(*ref);
                const int at = list.Find(*dep);
                if (at < 0) {
                    list.AddLast(*dep);
                } else if (own >= 0 && at < own) {
                    // Right behind the reference's entry, which moves up one as the dependent leaves.
                    list.RemoveAt(at);
                    list.InsertAt(own, *dep);
                }
            }
    CCCellManager::PatchProcessDependents(ref, list);
}

// A 3-D reference is answered by the sheet it points to, so a name inside it is resolved from that
// sheet. The recursion goes one level deep at most, since Sheet3D refuses a 3-D reference inside
// another.
CCItem* CSDataTable::GetItemForRef(const CCRef* ref)
{
    if (!ref)
        return nullptr;
    switch (ref->GetType()) {
    case RK_CELL:
    case RK_REMOTE:
        return GetItem(ref);
    case RK_REGION:
        return FindRangeItem(ref);
    case RK_NAME:
        return FindNamedRegion(ref);
    case RK_3D: {
        const CCRef* inner = nullptr;
        CSDataTable* sheet = Sheet3D(ref, inner);
        return sheet ? sheet->GetItemForRef(inner) : nullptr;
    }
    default:
        return nullptr;
    }
}

// The answer is the formulas that depend on the reference, each written as this sheet sees it. For
// a cell on another sheet, that sheet is asked and its results are translated: a formula of this
// sheet, known there as 3-D, comes back plain, and a formula of that sheet comes back as 3-D.
std::vector<std::unique_ptr<CCRef>> CSDataTable::LoadDependencies(const CCRef* ref)
{
    std::vector<std::unique_ptr<CCRef>> found;
    if (!ref)
        return found;
    if (ref->GetType() == RK_3D) {
        const CCRef* inner = nullptr;
        CSDataTable* sheet = Sheet3D(ref, inner);
        if (!sheet)
            return found;
        if (sheet == this)
            return LoadDependencies(inner);
        for (auto& dep : sheet->LoadDependencies(inner))
            found.push_back(SeenFrom(*this, *sheet, std::move(dep)));
        return found;
    }
    for (const std::u16string& text : NamesMeeting(*this, ref))
        for (auto& dep : NameDependents(*this, text))
            found.push_back(std::move(dep));
    for (auto& dep : CCCellManager::LoadDependencies(ref))
        found.push_back(std::move(dep));
    // A formula can use the same cells both directly and through a name, or through two names, and
    // is then found more than once. The first occurrence stays, so dependents found through names
    // keep their place ahead of the direct ones.
    std::vector<std::unique_ptr<CCRef>> once;
    for (auto& dep : found)
        if (std::none_of(once.begin(), once.end(), [&](const auto& d) { return d->IsEqual(dep.get()); }))
            once.push_back(std::move(dep));
    return once;
}

void CSDataTable::UnRegisterDependent(CCItem* item, const CCRef& dependent)
{
    if (item && item->GetRef())
        CCCellManager::UnRegisterDependent(*item->GetRef(), dependent);
}

// This has to mirror how a dependent is filed: a formula that refers to another sheet is known
// there by a 3-D reference carrying this sheet's id. A 3-D reference back to this sheet is reduced
// to its inner one. If the target sheet is gone, nothing is left to undo, and a dependent that is
// already 3-D is not wrapped a second time.
void CSDataTable::UnRegisterDependent(const CCRef& ref, const CCRef& dependent)
{
    if (ref.GetType() != RK_3D) {
        CCCellManager::UnRegisterDependent(ref, dependent);
        return;
    }
    const CCRef* inner = nullptr;
    CSDataTable* sheet = Sheet3D(&ref, inner);
    if (sheet == this)
        UnRegisterDependent(*inner, dependent);
    else if (sheet && dependent.GetType() != RK_3D)
        sheet->UnRegisterDependent(*inner, CCRef3D(GetId(), dependent));
}

SIZE CSDataTable::GetRefSize(const CCRef* ref)
{
    SIZE size{0, 0};
    if (!ref)
        return size;
    switch (ref->GetType()) {
    case RK_CELL:
        size = SIZE{1, 1};
        break;
    case RK_REGION: {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        ref->GetRect(c1, r1, c2, r2);
        // Both corners belong to the range, hence the plus one: columns 2 to 4 are three columns
        // wide.
        size = SIZE{c2 - c1 + 1, r2 - r1 + 1};
        break;
    }
    case RK_NAME:
        if (const CSNamedRegion* name = NamedRegion(*this, ref); const CCRef* area = SingleArea(name)) {
            size = NameSheet(*this, *name).GetRefSize(area);
        } else if (name && name->areas.GetCount() > 1) {
            // Several areas make one column of all their cells, area after area.
            long long cells = 0;
            for (int i = 0; i < name->areas.GetCount(); ++i)
                cells += AreaCells(NameSheet(*this, *name), name->areas.GetAt(i));
            // The sum is cut to the largest LONG instead of wrapping to a negative height. Areas
            // of 3 by 2 and 4 by 1 cells give a size of 1 by 10, the same count by which GetValue
            // numbers the cells.
            size = SIZE{1, LONG(std::min<long long>(cells, 0x7FFFFFFF))};
        }
        break;
    case RK_3D: {
        const CCRef* inner = nullptr;
        if (CSDataTable* sheet = Sheet3D(ref, inner))
            size = sheet->GetRefSize(inner);
        break;
    }
    default:
        break;
    }
    return size;
}

CCCell* CSDataTable::GetCellForRef(const CCRef* ref)
{
    if (!ref)
        return nullptr;
    switch (ref->GetType()) {
    case RK_REGION: {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        ref->GetRect(c1, r1, c2, r2);
        // A range of one cell counts as that cell; a larger one has no single cell to return. An
        // existing cell is only looked up, never created, so null can also mean that the place is
        // empty.
        return c1 == c2 && r1 == r2 ? FindCell(WORD(r1), BYTE(c1)) : nullptr;
    }
    case RK_NAME: {
        const CSNamedRegion* name = NamedRegion(*this, ref);
        const CCRef* area = SingleArea(name);
        // The test also stops areas that are 3-D references, because IsSingleValue answers FALSE
        // for them, so they give null here instead of reaching the default branch.
        return area && NameSheet(*this, *name).IsSingleValue(area) ? NameSheet(*this, *name).GetCellForRef(area)
                                                                    : nullptr;
    }
    default:
        return GetCell(ref);
    }
}

BOOL CSDataTable::IsValidRef(const CCRef* ref)
{
    if (!ref)
        return FALSE;
    switch (ref->GetType()) {
    case RK_CELL: {
        const auto* cell = static_cast<const CCRCRef*>(ref);
        return cell->GetCol() <= GetLastColumn() && cell->GetRow() <= GetLastRow();
    }
    case RK_REGION: {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        ref->GetRect(c1, r1, c2, r2);
        return IsValidRange(CSRange{c1, r1, c2, r2});
    }
    case RK_NAME: {
        // A defined name is valid at once. An undefined one is judged by its spelling alone, so a
        // formula may refer to a name that does not exist yet.
        if (NamedRegion(*this, ref))
            return TRUE;
        return CCSheet::IsValidSheetName(static_cast<const CCNameRef*>(ref)->GetName().str() + u"?");
    }
    case RK_REMOTE: {
        const auto* remote = static_cast<const CCRemoteRef*>(ref);
        const std::u16string_view name = remote->GetName().view();
        return CCSheet::IsValidSheetName(remote->IsSheetLink() ? name.substr(1) : name);
    }
    default:
        return FALSE;
    }
}

// TRUE says that the reference can be read, not that a value is there: an empty cell or an index
// past the end gives TRUE with an empty value. FALSE is for a null or unsupported reference, an
// unknown or empty name, or a sheet that is gone. The value is cleared first, so nothing from an
// earlier call survives a failure.
BOOL CSDataTable::GetValue(const CCRef* ref, CCCellValue& value, int index)
{
    value = CCCellValue();
    if (!ref)
        return FALSE;
    switch (ref->GetType()) {
    case RK_CELL: {
        const auto* r = static_cast<const CCRCRef*>(ref);
        if (const CSCell* cell = FindCell(r->GetRow(), r->GetCol()))
            value = cell->GetValue();
        return TRUE;
    }
    case RK_REGION: {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        ref->GetRect(c1, r1, c2, r2);
        const int width = c2 - c1 + 1;
        if (index < 0 || index >= width * (r2 - r1 + 1))
            return TRUE;
        // Cells are numbered row by row. In a range that starts at column 2, row 5 and is 3 wide,
        // index 7 gives column 2 + 1 and row 5 + 2.
        const int col = c1 + index % width, row = r1 + index / width;
        if (const CSCell* cell = FindCell(WORD(row), BYTE(col)))
            value = cell->GetValue();
        return TRUE;
    }
    case RK_NAME: {
        const CSNamedRegion* name = NamedRegion(*this, ref);
        if (!name || name->areas.GetCount() == 0)
            return FALSE;
        CSDataTable& sheet = NameSheet(*this, *name);
        if (const CCRef* area = SingleArea(name))
            return sheet.GetValue(area, value, index);
        // The index counts the cells area by area; past the last one the value is empty.
        long long at = index;
        // Each area passed takes its cell count off the index. With areas of 6 and 4 cells, index
        // 7 becomes 1 and reads the second cell of the second area. A negative index skips the
        // loop and gives the empty value.
        for (int i = 0; at >= 0 && i < name->areas.GetCount(); ++i) {
            const CCRef* area = name->areas.GetAt(i);
            const long long cells = AreaCells(sheet, area);
            if (at < cells)
                return sheet.GetValue(area, value, int(at));
            at -= cells;
        }
        return TRUE;
    }
    case RK_3D: {
        const CCRef* inner = nullptr;
        CSDataTable* sheet = Sheet3D(ref, inner);
        return sheet ? sheet->GetValue(inner, value, index) : FALSE;
    }
    default:
        return FALSE;
    }
}

// The list is replaced, not extended: first the block from the top left cell to the last cell of
// the sheet, printed as a reference, then the workbook's names. For another kind, the list is left
// untouched.
BOOL CSDataTable::GetDataSources(CStringArray& list, int kind)
{
    if (kind != 7)
        return FALSE;
    list.RemoveAll();
    int col = 0, row = 0;
    GetLastCell(col, row);
    const CCRegionRef used(0, 0, BYTE(col), WORD(row));
    list.Add(used.PrintText(ctx(), 0).c_str());
    if (CSWorkbook* book = GetWorkbookDocument())
        book->GetNameManager().AppendNames(list);
    return TRUE;
}

// Names are appended and the vector is not cleared, so a caller wanting only these must pass an
// empty one. A range gives one item per column, whatever its number of rows.
BOOL CSDataTable::GetItems(const CCRef* ref, std::vector<std::u16string>& items)
{
    if (!ref)
        return FALSE;
    switch (ref->GetType()) {
    case RK_CELL:
        items.push_back(PrintColumnName(static_cast<const CCRCRef*>(ref)->GetCol()));
        return TRUE;
    case RK_REGION: {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        ref->GetRect(c1, r1, c2, r2);
        for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c)
            items.push_back(PrintColumnName(c));
        return TRUE;
    }
    case RK_NAME: {
        const CSNamedRegion* name = NamedRegion(*this, ref);
        const CCRef* area = SingleArea(name);
        return area ? NameSheet(*this, *name).GetItems(area, items) : FALSE;
    }
    default:
        return FALSE;
    }
}

BOOL CSDataTable::IsSingleValue(const CCRef* ref)
{
    if (!ref)
        return FALSE;
    switch (ref->GetType()) {
    case RK_CELL:
        return TRUE;
    case RK_REGION: {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        ref->GetRect(c1, r1, c2, r2);
        return c1 == c2 && r1 == r2;
    }
    case RK_NAME: {
        const CSNamedRegion* name = NamedRegion(*this, ref);
        const CCRef* area = SingleArea(name);
        return area ? NameSheet(*this, *name).IsSingleValue(area) : FALSE;
    }
    default:
        return FALSE;
    }
}

BOOL CSDataTable::SetValue(const CCRef* ref, const CCCellValue& value)
{
    if (!ref || ref->GetType() != RK_CELL)
        return FALSE;
    const auto* r = static_cast<const CCRCRef*>(ref);
    if (!IsInBounds(r->GetCol(), r->GetRow()))
        return FALSE;
    // Bounds are checked first, so no cell is created outside the sheet. A cell that is still
    // empty after the write is removed again, so storing an empty value does not leave an empty
    // cell behind.
    CSCell* cell = GetOrCreateCell(r->GetRow(), r->GetCol());
    cell->SetValue(*ctx(), value);
    if (cell->IsEmpty())
        DeleteCell(r->GetCol(), r->GetRow());
    return TRUE;
}

BOOL CSDataTable::SetValueInCompound(const CCRef* ref, std::u16string_view column, DWORD record,
                                     const CCCellValue& value)
{
    CSDataTable* sheet = nullptr;
    CSRange rect;
    if (!RefToRect(ref, sheet, rect) || !sheet)
        return FALSE;
    // The parser needs zero-terminated text, which a string_view does not promise, so the column
    // is copied. The whole text must be used up as a column; anything left over refuses the write.
    const std::u16string text(column);
    LPCWSTR p = text.c_str();
    int col = 0;
    BOOL absolute = FALSE;
    if (!_EatC(p, col, absolute) || *p != 0)
        return FALSE;
    if (col < rect.left || col > rect.right || record < 1 || record > DWORD(rect.bottom - rect.top + 1))
        return FALSE;
    // Records count from 1 and lie below the first row of the rectangle: with top at 4, record 1
    // is row 5. The wide type keeps the sum from wrapping before it is compared with the last row.
    const long long row = (long long)rect.top + record;
    if (row > sheet->GetLastRow())
        return FALSE;
    const CCRCRef target{BYTE(col), WORD(row)};
    return sheet->SetValue(&target, value);
}

// The result is a new copy that the caller must delete. Names that are unknown or have several
// areas give null.
CCRef* CSDataTable::TranslateNameRef(const CCRef* ref)
{
    const CCRef* area = SingleArea(NamedRegion(*this, ref));
    return area ? area->Copy() : nullptr;
}

// The cell is created when it does not exist yet, unlike in GetCellForRef. Null means a place
// outside the sheet, a sheet that is gone, or a reference that is neither a cell nor 3-D; a name
// gives null too.
CCItem* CSDataTable::GetCellOrNameCell(const CCRef* ref)
{
    if (!ref)
        return nullptr;
    if (ref->GetType() == RK_CELL) {
        const auto* r = static_cast<const CCRCRef*>(ref);
        return IsInBounds(r->GetCol(), r->GetRow()) ? GetOrCreateCell(r->GetRow(), r->GetCol()) : nullptr;
    }
    if (ref->GetType() == RK_3D) {
        const CCRef* inner = nullptr;
        CSDataTable* sheet = Sheet3D(ref, inner);
        return sheet ? sheet->GetCellOrNameCell(inner) : nullptr;
    }
    return nullptr;
}

std::u16string CSDataTable::PrintRowName(int row)
{
    // Rows count from 0 inside and from 1 on screen, so row 0 prints as 1. Digits and the minus
    // sign are plain ASCII, so widening them one by one is enough.
    const std::string digits = std::to_string(row + 1);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string CSDataTable::PrintColumnName(int col)
{
    return ColumnLetters(col);
}

// The sheet moves along with the reference: each name is looked up from the sheet reached so far,
// and its area is then read on the name's own sheet. On FALSE, sheet may be null or a sheet
// reached halfway, so both results count only after TRUE.
BOOL CSDataTable::RefToRect(const CCRef* ref, CSDataTable*& sheet, CSRange& out)
{
    sheet = this;
    // A name's first area, repeated while areas name names; the depth bounds a loop of names.
    for (int depth = 0; ref && depth < 16; ++depth) {
        switch (ref->GetType()) {
        case RK_CELL:
        case RK_REGION: {
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            ref->GetRect(c1, r1, c2, r2);
            out = CSRange{c1, r1, c2, r2};
            return TRUE;
        }
        case RK_NAME: {
            const CSNamedRegion* name = NamedRegion(*sheet, ref);
            if (!name || name->areas.GetCount() == 0)
                return FALSE;
            sheet = &NameSheet(*sheet, *name);
            ref = name->areas.GetAt(0);
            break;
        }
        case RK_3D: {
            const CCRef* inner = nullptr;
            sheet = Sheet3D(ref, inner);
            if (!sheet)
                return FALSE;
            ref = inner;
            break;
        }
        default:
            return FALSE;
        }
    }
    return FALSE;
}
