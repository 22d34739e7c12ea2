// CSNameManager: the workbook's defined names: the rules a name follows, definition and
// redefinition (dependents follow the name), deletion, lookup by exact name and by position in
// name order, the areas' adjustment when rows and columns are inserted or deleted, and the
// names' records in the workbook stream.
#pragma once

#include "apps/qvcalc/model/ranges/Region.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "support/qvcells/Item.h"
#include "support/qvcells/Ref.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CArchive;
class CStringArray;
class CCWorkbook;
class CCSheet;
class CSRegionIndex;
namespace cells {
class CTX;
}

// A range item: an engine item over its areas on the sheet it was defined on (an index, -1
// none). Formulas that read the areas are its dependents.
class CSRegionNew : public CCItem {
public:
    CSRegionNew() = default;
    CSRegionNew(int sheet, std::unique_ptr<CCRef> area);
    ~CSRegionNew() override;
    int sheet = -1;
    CCSheet* owner = nullptr; // the defining sheet, while it lives
    CSAreaList areas;

    // The first area; null without areas.
    const CCRef* GetRef() const override;
    int GetSheet() const { return sheet; }
    // The same sheet and the same areas in the same order.
    bool IsEqualItem(const CSRegionNew& other) const;
    // 1 for a range item, 2 for a named one: the record's leading kind.
    virtual DWORD WriteKind() const { return 1; }
    // The areas: a 32-bit count, then each reference.
    void Write(cells::CTX& ctx, CArchive& ar) const override;
    void Read(cells::CTX& ctx, CArchive& ar) override;
    // The formulas that read the item are queued for the engine's idle recalculation; nothing
    // without a cell manager in the context.
    void ReCalcAllDependents(cells::CTX& ctx) const;
};

// A defined name: a range item with its text. As an engine item it is named by its name, so
// the formulas that use the name are its dependents.
class CSNamedRegion : public CSRegionNew {
public:
    std::u16string name;

    const CCRef* GetRef() const override;
    DWORD WriteKind() const override { return 2; }
    // The name's text, then the areas.
    void Write(cells::CTX& ctx, CArchive& ar) const override;
    void Read(cells::CTX& ctx, CArchive& ar) override;

private:
    mutable CCNameRef m_ref;
};

using CSRangeItem = CSRegionNew;

// The first row (column) of a cell or range reference, through a 3-D reference to its inner
// one; 0 for other kinds, -1 for a 3-D reference without an inner one.
int RefFirstRow(const CCRef& ref);
int RefFirstColumn(const CCRef& ref);

// Message ids the lookups throw with.
enum : UINT { CSMSG_NO_SUCH_ENTRY = 10665, CSMSG_NO_SUCH_NAME = 10667, CSMSG_BAD_NAME = 10670 };

class CSNameManager {
public:
    // The engine workbook learns each name's areas so that formulas resolve it.
    explicit CSNameManager(CCWorkbook* engine);
    ~CSNameManager();

    // Present, starting with a letter or "_", then letters, digits and "_", not a built-in
    // function, not wholly a cell reference. A name read from a file may spell a function
    // (peers write "Rate" or "Date"; formulas read it as the name where no bracket follows).
    static BOOL IsValidName(std::u16string_view name, cells::CTX& ctx, bool fromFile = false);
    // FALSE for an invalid name or a reference text that reads as no reference; a leading "="
    // is skipped. sheet is the defining sheet's index and engine object.
    BOOL DefineName(std::u16string_view refText, cells::CTX& ctx, int sheet, CCSheet* engineSheet,
                    std::u16string_view name, bool fromFile = false);
    BOOL DefineNameForRange(const CSRange& range, std::u16string_view name, cells::CTX& ctx, int sheet,
                            CCSheet* engineSheet, bool fromFile = false);
    BOOL DeleteName(std::u16string_view name);
    // The item defined on the sheet, in place of a name of the same text.
    void AddNamedItem(std::unique_ptr<CSNamedRegion> item, int sheet, CCSheet* engineSheet);
    // One area from the cursor: a reference, or two cells joined by ".." or ":" as a region.
    // Null (the cursor unmoved) when none starts there.
    static CCRef* ReadArea(cells::CTX& ctx, LPCWSTR& p);
    // Throw CSException* with 10667 (no such name) or 10665 (position past the names).
    const CSNamedRegion& GetNameOrThrow(std::u16string_view name) const;
    const CSNamedRegion& GetEntryOrThrow(size_t position) const;
    bool HasName(std::u16string_view name) const { return m_names.count(std::u16string(name)) != 0; }
    const CSNamedRegion* FindName(std::u16string_view name) const;
    CSNamedRegion* FindName(std::u16string_view name)
    {
        return const_cast<CSNamedRegion*>(std::as_const(*this).FindName(name));
    }
    // Through the index of the names' boxes, each name once, in index order; sheet is the
    // sheet's index (-1: the names no sheet keys). True when a name was found.
    // Names with an area of exactly the range.
    bool FindNamesForRange(int sheet, const CSRange& range, std::vector<const CSNamedRegion*>& out) const;
    // Names with an area holding the cell.
    bool FindNamesAtCell(int sheet, int col, int row, std::vector<const CSNamedRegion*>& out) const;
    // Names with an area lying inside the range.
    bool FindNamesInRange(int sheet, const CSRange& range, std::vector<const CSNamedRegion*>& out) const;
    void GetNameList(std::vector<std::u16string>& out) const;
    // Every name in name order, after what the array holds.
    void AppendNames(CStringArray& out) const;
    // "=" and the item's areas joined by the list separator, printed for the sheet.
    static std::u16string GetNameAreasText(const CSNamedRegion& item, CSCellContainer* sheet);
    size_t GetCount() const { return m_names.size(); }
    // Range items: one per sheet and reference, kept until removed, their sheet removed or
    // their area deleted; they follow inserted and deleted cells as names do.
    CSRangeItem* FindItemForRef(int sheet, const CCRef& ref) const;
    // The existing item for the reference, else a new one. Null for a reference that is not a
    // cell or range.
    CSRangeItem* CreateItemForRef(int sheet, const CCRef& ref);
    BOOL RemoveItemForRef(int sheet, const CCRef& ref);
    size_t GetRangeItemCount() const { return m_ranges.size(); }
    // Every item, the names first in name order, then the range items in the order they were
    // made: their number, the item at a position (null past the end) and an item's position
    // (-1 for one the manager does not hold).
    size_t ItemCount() const { return m_names.size() + m_ranges.size(); }
    CSRegionNew* ItemAt(size_t position) const;
    int IndexOfItem(const CSRegionNew* item) const;
    // The items with an area on the sheet that meets the reference's cells; nothing for a
    // reference that names no cells.
    void FindItemsForRef(int sheet, const CCRef& ref, std::vector<CSRegionNew*>& out) const;
    // The items with an area on a sheet from first to last that meets the range.
    void FindItemsInRange(const CSRange& range, int firstSheet, int lastSheet, std::vector<CSRegionNew*>& out) const;
    // The items of the sheet with an area of exactly the range go (a name is deleted).
    void RemoveItemsInRange(int sheet, const CSRange& range);
    // The items of the sheet with an area of exactly the range: their areas inside the range
    // move by the offsets. An area that would leave the sheet keeps its place.
    void MoveItemsInRange(int sheet, const CSRange& range, int dCol, int dRow);
    // Areas on the sheet follow removed (inserted) cells: sideways when columns move within the
    // box's rows, else rows within its columns. An area wholly removed leaves the name.
    void ItemsAfterDelete(int sheet, const CSRange& box, bool sideways);
    void ItemsAfterInsert(int sheet, const CSRange& box, bool sideways);
    // A 32-bit count, then each name: kind 2, the text, the sheet index and the areas.
    void WriteAllItems(CArchive& ar, cells::CTX& ctx) const;
    // Replaces every name; a damaged record raises CArchiveException.
    void ReadAllItems(CArchive& ar, cells::CTX& ctx, const std::vector<CCSheet*>& sheets);
    void RemoveAllItems();
    // Sheet indexes follow a sheet inserted at n (names on later sheets move up) or removed
    // from n (its names lose their areas).
    void SheetInserted(int n);
    void SheetRemoved(int n);
    // The names defined on one sheet (sheet -1: the workbook's own) and reading them back for it.
    void WriteSheetItems(CArchive& ar, cells::CTX& ctx, int sheet) const;
    void ReadSheetItems(CArchive& ar, cells::CTX& ctx, int sheet, CCSheet* owner);
    // One stored item (its kind, then the item), not added anywhere; null for a kind other
    // than 1 and 2, whose record is not read.
    static std::unique_ptr<CSRegionNew> ReadItem(CArchive& ar, cells::CTX& ctx);
    // The items of the sheet with an area of exactly the range: a 32-bit count, then each item.
    void WriteItemsInRange(CArchive& ar, cells::CTX& ctx, int sheet, const CSRange& range) const;
    // Items that travel with a block: each moves by (dCol, dRow) onto the receiving sheet and
    // is kept (a name is redefined there); an item moved off the sheet is dropped. An unknown
    // kind or a short block raises CArchiveException.
    void ReadItemsForPaste(CArchive& ar, cells::CTX& ctx, int sheet, CCSheet* owner, int dCol, int dRow);
    // Reads past such items.
    static void SkipItems(CArchive& ar, cells::CTX& ctx);

private:
    // Tells the engine the item's areas and keys them in the index.
    void Publish(const CSNamedRegion& item);
    void IndexItem(const CSNamedRegion& item) const;
    // The index, rebuilt first when sheet indexes moved since it was built.
    const CSRegionIndex& Index() const;
    // Takes the item in place of a name of the same text.
    void Store(std::unique_ptr<CSNamedRegion> item);
    void Adjust(int sheet, const CSRange& box, bool sideways, bool insert);
    CCWorkbook* m_engine;
    std::map<std::u16string, std::unique_ptr<CSNamedRegion>> m_names; // exact, case-sensitive order
    std::vector<std::unique_ptr<CSRangeItem>> m_ranges;
    // Sorted boxes of the names' cell and region areas; each entry points into m_names.
    std::unique_ptr<CSRegionIndex> m_index;
    mutable bool m_indexStale = false;
};
