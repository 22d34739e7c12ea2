/*
 * Holds a workbook's named regions and its unnamed range items, and keeps three views of a name in
 * step: the map that owns it, the region index that finds it by its cells, and the engine's own
 * definition. New names go through Store and later area changes through Publish, which refreshes
 * index and engine together. Range items live in a plain list that is neither indexed nor handed
 * to the engine. Changes of sheet numbers mark the index stale, and the next search rebuilds it.
 * The archive methods write and read the items of a workbook, a sheet or a pasted block.
 */
#include "apps/qvcalc/model/workbook/NameManager.h"

#include "apps/qvcalc/model/exchange/RegionIndex.h"
#include "apps/qvcalc/model/workbook/SException.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/WString.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/Sheet.h"

#include <algorithm>
#include <iterator>

// A null engine is allowed: names are then kept and indexed here but defined nowhere else.
CSNameManager::CSNameManager(CCWorkbook* engine) : m_engine(engine), m_index(std::make_unique<CSRegionIndex>()) {}

// Defined in this file because the unique_ptr needs the complete CSRegionIndex to delete it. Names
// still defined in the engine are not withdrawn here; RemoveAllItems does that.
CSNameManager::~CSNameManager() = default;

// Accepts a letter or underscore followed by letters, digits and underscores, unless the text is a
// function's name or a cell reference. The function test is skipped for names from a file, so such
// a name does not make a load fail.
BOOL CSNameManager::IsValidName(std::u16string_view name, cells::CTX& ctx, bool fromFile)
{
    if (name.empty())
        return FALSE;
    auto letter = [](char16_t c) { return IsCharAlphaW(c) != 0; };
    if (!letter(name[0]) && name[0] != u'_')
        return FALSE;
    for (char16_t c : name.substr(1))
        if (!IsCharAlphaNumericW(c) && c != u'_')
            return FALSE;
    if (!fromFile && IsFunction(name, 15))
        return FALSE;
    // A text that reads wholly as a cell reference would shadow that cell.
    const std::u16string text(name);
    LPCWSTR p = text.c_str();
    int col = 0, row = 0;
    BOOL absCol = FALSE, absRow = FALSE;
    // Both parts must be eaten and nothing may remain: "AB12" is refused, while "AB12_x" has text
    // left over and passes.
    if (_EatC(p, col, absCol) && _EatR(p, row, absRow) && _IsEmpty(p))
        return FALSE;
    (void)ctx;
    return TRUE;
}

void CSNameManager::IndexItem(const CSNamedRegion& item) const
{
    // Removing first makes this usable for new and changed items alike, since an item already
    // indexed would otherwise keep its old boxes beside the new ones.
    m_index->Remove(const_cast<CSNamedRegion*>(&item));
    // References carry a sheet's engine id while the index works with positions. The item's own
    // sheet is answered from the item; other ids are searched for in the engine, and -1 means no
    // such sheet.
    auto sheetOf = [&](DWORD id) {
        if (item.owner && item.owner->GetId() == id)
            return item.sheet;
        for (int i = 0; m_engine && i < m_engine->GetSheetCount(); ++i)
            if (const CCSheet* s = m_engine->GetSheet(i); s && s->GetId() == id)
                return i;
        return -1;
    };
    std::vector<CSRegionBox> boxes;
    // Areas that RefToRangeKey cannot turn into a box are left out, so the index searches do not
    // find a name through them.
    for (int i = 0; i < item.areas.GetCount(); ++i)
        if (CSRegionBox key; RefToRangeKey(*item.areas.GetAt(i), item.sheet, key, sheetOf))
            boxes.push_back(key);
    m_index->Add(const_cast<CSNamedRegion*>(&item), boxes);
}

// Searches must come through here and not read m_index directly, because after a sheet is inserted
// or removed the stored boxes still carry the old sheet numbers.
const CSRegionIndex& CSNameManager::Index() const
{
    if (m_indexStale) {
        m_index->Clear();
        for (const auto& [name, item] : m_names)
            IndexItem(*item);
        m_indexStale = false;
    }
    return *m_index;
}

// Takes ownership and replaces an item of the same name. The old item leaves the index before the
// assignment frees it, since the index holds bare pointers that would otherwise dangle.
void CSNameManager::Store(std::unique_ptr<CSNamedRegion> item)
{
    std::unique_ptr<CSNamedRegion>& slot = m_names[item->name];
    if (slot)
        m_index->Remove(slot.get());
    slot = std::move(item);
    Publish(*slot);
}

// Must follow every change to a stored name's areas; without it searches and formulas would go on
// using the old cells.
void CSNameManager::Publish(const CSNamedRegion& item)
{
    IndexItem(item);
    if (!m_engine)
        return;
    // A name without areas or without a sheet is withdrawn from the engine but stays in m_names,
    // so it is still listed and still written to archives.
    if (item.areas.GetCount() == 0 || !item.owner) {
        m_engine->DeleteName(item.name);
        return;
    }
    std::vector<const CCRef*> areas;
    for (int i = 0; i < item.areas.GetCount(); ++i)
        areas.push_back(item.areas.GetAt(i));
    m_engine->DefineName(item.name, item.owner, areas);
}

// Reads one area and advances p past it; the caller owns the result. Two cells joined by ":" or
// ".." become one range, so "B2:C5" gives columns 1 to 2 and rows 1 to 4, counted from 0. Null
// means no area could be read.
CCRef* CSNameManager::ReadArea(cells::CTX& ctx, LPCWSTR& p)
{
    LPCWSTR start = p;
    CCRef* first = nullptr;
    int abs = 0;
    if (!_EatRef(ctx, p, &first, &abs) || !first)
        return nullptr;
    std::unique_ptr<CCRef> a(first);
    LPCWSTR join = p;
    int skip = join[0] == u'.' && join[1] == u'.' ? 2 : (join[0] == u':' ? 1 : 0);
    // Without a join, or when the first reference is already more than a single cell, the
    // reference is complete as it is and the join text stays unread.
    if (skip == 0 || a->GetType() != RK_CELL)
        return a.release();
    LPCWSTR q = join + skip;
    CCRef* second = nullptr;
    if (!_EatRef(ctx, q, &second, &abs) || !second) {
        // Going back to the start leaves the whole text unread, so DefineName sees leftover text
        // and refuses it instead of accepting "A1" out of "A1:?".
        p = start;
        return nullptr;
    }
    std::unique_ptr<CCRef> b(second);
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (b->GetType() != RK_CELL || !a->GetRect(c1, r1, c2, r2) || !b->GetRect(x1, y1, x2, y2)) {
        p = start;
        return nullptr;
    }
    p = q;
    return new CCRegionRef(BYTE(c1), WORD(r1), BYTE(x2), WORD(y2));
}

// Parses areas parted by the context's list separator, after an optional "=". With a comma as
// separator, "=A1:B2, C3" gives a name with two areas. Nothing is stored until the whole text has
// been read, so a refused text leaves an existing name of the same spelling untouched.
BOOL CSNameManager::DefineName(std::u16string_view refText, cells::CTX& ctx, int sheet, CCSheet* engineSheet,
                               std::u16string_view name, bool fromFile)
{
    if (!IsValidName(name, ctx, fromFile))
        return FALSE;
    std::u16string text(refText);
    if (!text.empty() && text[0] == u'=')
        text.erase(0, 1);
    const char16_t separator = GetListSeparartor(ctx);
    auto item = std::make_unique<CSNamedRegion>();
    item->name = std::u16string(name);
    item->sheet = sheet;
    item->owner = engineSheet;
    LPCWSTR p = text.c_str();
    for (;;) {
        _EatWhite(p);
        CCRef* ref = ReadArea(ctx, p);
        if (!ref)
            break;
        item->areas.Add(std::unique_ptr<CCRef>(ref));
        _EatWhite(p);
        if (*p != separator)
            break;
        ++p;
    }
    _EatWhite(p);
    // A text that is not wholly references defines nothing and says so.
    if (item->areas.GetCount() == 0 || !_IsEmpty(p))
        return FALSE;
    Store(std::move(item));
    return TRUE;
}

// Needs a range within columns 0 to 255 and rows 0 to 65535 with its corners in order, since the
// casts below keep just the low 8 and 16 bits. A range of one cell becomes a cell reference, not a
// region of size one.
BOOL CSNameManager::DefineNameForRange(const CSRange& r, std::u16string_view name, cells::CTX& ctx, int sheet,
                                       CCSheet* engineSheet, bool fromFile)
{
    if (!IsValidName(name, ctx, fromFile))
        return FALSE;
    auto item = std::make_unique<CSNamedRegion>();
    item->name = std::u16string(name);
    item->sheet = sheet;
    item->owner = engineSheet;
    if (r.left == r.right && r.top == r.bottom)
        item->areas.Add(std::make_unique<CCRCRef>(BYTE(r.left), WORD(r.top)));
    else
        item->areas.Add(std::make_unique<CCRegionRef>(BYTE(r.left), WORD(r.top), BYTE(r.right), WORD(r.bottom)));
    Store(std::move(item));
    return TRUE;
}

// The name is not checked here, so the caller must have a valid one. The given sheet and owner
// replace those in the item.
void CSNameManager::AddNamedItem(std::unique_ptr<CSNamedRegion> item, int sheet, CCSheet* engineSheet)
{
    item->sheet = sheet;
    item->owner = engineSheet;
    Store(std::move(item));
}

BOOL CSNameManager::DeleteName(std::u16string_view name)
{
    auto it = m_names.find(std::u16string(name));
    if (it == m_names.end())
        return FALSE;
    // The engine and the index let go of the name while its key and item still exist; erasing the
    // map entry first would leave both calls with freed memory.
    if (m_engine)
        m_engine->DeleteName(it->first);
    m_index->Remove(it->second.get());
    m_names.erase(it);
    return TRUE;
}

const CSNamedRegion& CSNameManager::GetNameOrThrow(std::u16string_view name) const
{
    auto it = m_names.find(std::u16string(name));
    // The exception is thrown as a pointer, so a handler must catch a pointer type.
    if (it == m_names.end())
        throw new CSException(CSMSG_NO_SUCH_NAME);
    return *it->second;
}

const CSNamedRegion& CSNameManager::GetEntryOrThrow(size_t position) const
{
    // Positions count from 0 in the map's order, so adding or deleting a name can shift the ones
    // after it. Each call steps through the map from its start.
    if (position >= m_names.size())
        throw new CSException(CSMSG_NO_SUCH_ENTRY);
    return *std::next(m_names.begin(), std::ptrdiff_t(position))->second;
}

const CSNamedRegion* CSNameManager::FindName(std::u16string_view name) const
{
    auto it = m_names.find(std::u16string(name));
    return it == m_names.end() ? nullptr : it->second.get();
}

namespace {

// Appends to out without repeating an entry, so several searches can collect into one list. The
// result tells whether this search found something, even if out already held all of it.
bool Found(const std::vector<void*>& items, std::vector<const CSNamedRegion*>& out)
{
    for (void* item : items)
        if (std::find(out.begin(), out.end(), item) == out.end())
            out.push_back(static_cast<const CSNamedRegion*>(item));
    return !items.empty();
}

// Index keys count sheets from 1 and use 0 for no sheet, so sheet 2 gets key 3 and -1 gets key 0.
// Columns and rows are clamped to the sheet's limits.
CSRegionBox RangeKey(int sheet, const CSRange& r)
{
    const int s = sheet >= 0 ? sheet + 1 : 0;
    return MakeRangeKey(s, std::clamp(r.left, 0, 255), s, std::clamp(r.right, 0, 255), std::clamp(r.top, 0, 65535),
                        std::clamp(r.bottom, 0, 65535));
}

} // namespace

bool CSNameManager::FindNamesForRange(int sheet, const CSRange& range, std::vector<const CSNamedRegion*>& out) const
{
    std::vector<void*> items;
    Index().NamesEqualToRange(RangeKey(sheet, range), items);
    return Found(items, out);
}

bool CSNameManager::FindNamesAtCell(int sheet, int col, int row, std::vector<const CSNamedRegion*>& out) const
{
    // Refused rather than clamped: a cell at column 300 would otherwise report the names that
    // cover column 255.
    if (col < 0 || col > 255 || row < 0 || row > 65535)
        return false;
    std::vector<void*> items;
    const WORD s = WORD(sheet >= 0 ? sheet + 1 : 0);
    Index().NamesCoveringCell(col, row, s, s, items);
    return Found(items, out);
}

bool CSNameManager::FindNamesInRange(int sheet, const CSRange& range, std::vector<const CSNamedRegion*>& out) const
{
    std::vector<void*> items;
    Index().NamesInsideRange(RangeKey(sheet, range), items);
    return Found(items, out);
}

void CSNameManager::GetNameList(std::vector<std::u16string>& out) const
{
    for (const auto& [name, item] : m_names)
        out.push_back(name);
}

void CSNameManager::AppendNames(CStringArray& out) const
{
    for (const auto& [name, item] : m_names)
        out.Add(name.c_str());
}

std::u16string CSNameManager::GetNameAreasText(const CSNamedRegion& item, CSCellContainer* sheet)
{
    return item.areas.PrintAreas(sheet);
}

namespace {

// One axis of an area, [a1, a2], after the box's cells [lo, hi] on that axis went (or came);
// limit is the axis' last index. False when the area vanished with them.
bool ShiftSpan(int& a1, int& a2, int lo, int hi, bool insert, int limit)
{
    const int count = hi - lo + 1;
    if (insert) {
        // An area starting at or after the insertion moves whole; one that spans it grows.
        // Inserting 5..6 turns 6..8 into 8..10 and 3..8 into 3..10.
        if (a1 >= lo)
            a1 += count, a2 += count;
        else if (a2 >= lo)
            a2 += count;
        // The limit keeps the later casts to BYTE and WORD from wrapping round to the first
        // columns or rows.
        a1 = std::min(a1, limit), a2 = std::min(a2, limit);
        return true;
    }
    if (a1 >= lo && a2 <= hi)
        return false;
    auto shrink = [&](int a) { return a > hi ? a - count : (a >= lo ? lo : a); };
    // A start inside the deleted cells lands on the first cell that closes up, and an end inside
    // them falls back to the last cell before them.
    const int n1 = a1 >= lo && a1 <= hi ? lo : shrink(a1);
    const int n2 = a2 >= lo && a2 <= hi ? lo - 1 : shrink(a2);
    a1 = n1, a2 = std::max(n1, n2);
    return true;
}

// The new rectangle of an area after cells of the box went (or came); false when the area
// vanished with them. Only areas within the box's rows (columns) move with it sideways (down).
bool AdjustRect(int& c1, int& r1, int& c2, int& r2, const CSRange& box, bool sideways, bool insert)
{
    // An area reaching beyond the box's rows (columns) counts as unmoved and returns true, because
    // a partial shift would tear it into pieces.
    if (sideways)
        return r1 < box.top || r2 > box.bottom || ShiftSpan(c1, c2, box.left, box.right, insert, 255);
    return c1 < box.left || c2 > box.right || ShiftSpan(r1, r2, box.top, box.bottom, insert, 65535);
}

} // namespace

namespace {

// An area after cells of the box went (or came): a copy, moved where it moves; null when it
// went with them. Areas that are no cell or range stay as they are.
std::unique_ptr<CCRef> AdjustArea(const CCRef* ref, const CSRange& box, bool sideways, bool insert, bool& changed)
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if ((ref->GetType() != RK_CELL && ref->GetType() != RK_REGION) || !ref->GetRect(c1, r1, c2, r2))
        return std::unique_ptr<CCRef>(ref->Copy());
    const int o1 = c1, o2 = r1, o3 = c2, o4 = r2;
    if (!AdjustRect(c1, r1, c2, r2, box, sideways, insert)) {
        changed = true;
        return nullptr;
    }
    // The flag is only ever raised, so one flag can run over all areas of an item and tell whether
    // it needs publishing again.
    changed = changed || o1 != c1 || o2 != r1 || o3 != c2 || o4 != r2;
    if (ref->GetType() == RK_CELL)
        return std::make_unique<CCRCRef>(BYTE(c1), WORD(r1));
    return std::make_unique<CCRegionRef>(BYTE(c1), WORD(r1), BYTE(c2), WORD(r2));
}

} // namespace

// Serves deletions and insertions alike; box is the block of cells that goes or comes, and
// sideways tells whether cells shift along columns or along rows.
void CSNameManager::Adjust(int sheet, const CSRange& box, bool sideways, bool insert)
{
    // Only areas reaching the changed columns (rows) can move.
    std::vector<void*> reaching;
    Index().NamesMatching(sideways, sideways ? box.left : box.top, reaching);
    for (void* found : reaching) {
        auto* item = static_cast<CSNamedRegion*>(found);
        // The search is given no sheet, so items of other sheets are sorted out here.
        if (item->sheet != sheet)
            continue;
        // The areas are built in a separate list first, so an item that did not move is neither
        // emptied nor published.
        CSAreaList kept;
        bool changed = false;
        for (int i = 0; i < item->areas.GetCount(); ++i)
            if (auto area = AdjustArea(item->areas.GetAt(i), box, sideways, insert, changed))
                kept.Add(std::move(area));
        if (!changed)
            continue;
        item->areas.ClearAreas();
        for (int i = 0; i < kept.GetCount(); ++i)
            item->areas.Add(std::unique_ptr<CCRef>(kept.GetAt(i)->Copy()));
        // Publishing reworks the index during the loop, which is possible because reaching is a
        // separate list of pointers. An item that lost all its areas is withdrawn from the engine
        // here but not deleted.
        Publish(*item);
    }
    // A range item whose area went with the cells goes too.
    std::erase_if(m_ranges, [&](std::unique_ptr<CSRangeItem>& item) {
        // Only the first area of a range item is adjusted, the one GetRef gives. An item that has
        // no area is kept.
        if (item->sheet != sheet || item->areas.GetCount() == 0)
            return false;
        bool changed = false;
        auto area = AdjustArea(item->areas.GetAt(0), box, sideways, insert, changed);
        if (!area)
            return true;
        item->areas.ClearAreas();
        item->areas.Add(std::move(area));
        return false;
    });
}

CSRegionNew::CSRegionNew(int sheetIndex, std::unique_ptr<CCRef> area) : sheet(sheetIndex)
{
    if (area)
        areas.Add(std::move(area));
}

CSRegionNew::~CSRegionNew() = default;

// Null when the item has no area, so callers test the result before using it.
const CCRef* CSRegionNew::GetRef() const
{
    return areas.GetCount() ? areas.GetAt(0) : nullptr;
}

// Areas are compared pairwise in order: A1 with B2 differs from B2 with A1, although the cells are
// the same.
bool CSRegionNew::IsEqualItem(const CSRegionNew& other) const
{
    if (sheet != other.sheet || areas.GetCount() != other.areas.GetCount())
        return false;
    for (int i = 0; i < areas.GetCount(); ++i)
        if (!areas.GetAt(i)->IsEqual(other.areas.GetAt(i)))
            return false;
    return true;
}

void CSRegionNew::Write(cells::CTX& ctx, CArchive& ar) const
{
    areas.WriteAreas(ctx, ar);
}

void CSRegionNew::Read(cells::CTX& ctx, CArchive& ar)
{
    areas.ReadAreas(ctx, ar);
}

// The name goes before the areas, and Read must take them in the same order. Sheet and owner are
// not written; the code that reads the item sets them.
void CSNamedRegion::Write(cells::CTX& ctx, CArchive& ar) const
{
    ar << CString(name.c_str());
    areas.WriteAreas(ctx, ar);
}

void CSNamedRegion::Read(cells::CTX& ctx, CArchive& ar)
{
    CString text;
    ar >> text;
    name = text.GetString();
    areas.ReadAreas(ctx, ar);
}

namespace {

// Looks through a 3-D reference to the one inside it. Gives -1 when that is absent and 0 for a
// kind that has no cells of its own.
int FirstOf(const CCRef& ref, bool row)
{
    const CCRef* r = &ref;
    if (r->GetType() == RK_3D) {
        r = static_cast<const CCRef3D*>(r)->GetRef();
        if (!r)
            return -1;
    }
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if ((r->GetType() != RK_CELL && r->GetType() != RK_REGION) || !r->GetRect(c1, r1, c2, r2))
        return 0;
    return row ? r1 : c1;
}

} // namespace

int RefFirstRow(const CCRef& ref)
{
    return FirstOf(ref, true);
}

int RefFirstColumn(const CCRef& ref)
{
    return FirstOf(ref, false);
}

// Gives a reference by name, not the first area as CSRegionNew does. It is brought up to date on
// demand after the name changed, and it belongs to the item, so it must not outlive it.
const CCRef* CSNamedRegion::GetRef() const
{
    if (m_ref.GetName().view() != name)
        m_ref.Set(name);
    return &m_ref;
}

CSRangeItem* CSNameManager::FindItemForRef(int sheet, const CCRef& ref) const
{
    for (const auto& item : m_ranges)
        if (item->sheet == sheet && item->GetRef() && item->GetRef()->IsEqual(&ref))
            return item.get();
    return nullptr;
}

// Hands back the existing item for an equal reference, so one sheet does not collect duplicates.
// Kinds other than a cell or a range give null. The pointer stays valid as the list grows, because
// the list holds pointers and not the items themselves.
CSRangeItem* CSNameManager::CreateItemForRef(int sheet, const CCRef& ref)
{
    if (ref.GetType() != RK_CELL && ref.GetType() != RK_REGION)
        return nullptr;
    if (CSRangeItem* found = FindItemForRef(sheet, ref))
        return found;
    m_ranges.push_back(std::make_unique<CSRangeItem>(sheet, std::unique_ptr<CCRef>(ref.Copy())));
    return m_ranges.back().get();
}

BOOL CSNameManager::RemoveItemForRef(int sheet, const CCRef& ref)
{
    const CSRangeItem* item = FindItemForRef(sheet, ref);
    return item && std::erase_if(m_ranges, [&](const auto& p) { return p.get() == item; }) != 0;
}

namespace {

// The cells of an area: a cell or range, or the inner one of a 3-D reference.
bool AreaRect(const CCRef& ref, CSRange& out)
{
    const CCRef* r = &ref;
    if (r->GetType() == RK_3D)
        r = static_cast<const CCRef3D*>(r)->GetRef();
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!r || (r->GetType() != RK_CELL && r->GetType() != RK_REGION) || !r->GetRect(c1, r1, c2, r2))
        return false;
    // The corners are put in order here, which Meets and the exact comparisons below rely on.
    out = {std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
    return true;
}

// Both ends are inclusive, so a shared edge cell is enough: A1:B2 and B2:C3 meet in B2.
bool Meets(const CSRange& a, const CSRange& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

CSRange Normalised(const CSRange& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

} // namespace

// Names come first, then range items. With 3 names and 2 range items, position 4 is the second
// range item and position 5 gives null. IndexOfItem counts in the same order, and the two must
// stay alike.
CSRegionNew* CSNameManager::ItemAt(size_t position) const
{
    if (position < m_names.size())
        return std::next(m_names.begin(), std::ptrdiff_t(position))->second.get();
    position -= m_names.size();
    return position < m_ranges.size() ? m_ranges[position].get() : nullptr;
}

int CSNameManager::IndexOfItem(const CSRegionNew* item) const
{
    int i = 0;
    for (const auto& [name, named] : m_names) {
        if (named.get() == item)
            return i;
        ++i;
    }
    for (const auto& range : m_ranges) {
        if (range.get() == item)
            return i;
        ++i;
    }
    return -1;
}

// Appends each item at most once, stopping at its first area that meets the range. The two sheets
// may come in either order, and they are compared with the item's own sheet, not with one named
// inside a 3-D reference.
void CSNameManager::FindItemsInRange(const CSRange& range, int firstSheet, int lastSheet,
                                     std::vector<CSRegionNew*>& out) const
{
    const CSRange box = Normalised(range);
    for (size_t i = 0; i < ItemCount(); ++i) {
        CSRegionNew* item = ItemAt(i);
        if (item->sheet < std::min(firstSheet, lastSheet) || item->sheet > std::max(firstSheet, lastSheet))
            continue;
        for (int a = 0; a < item->areas.GetCount(); ++a)
            if (CSRange r; AreaRect(*item->areas.GetAt(a), r) && Meets(r, box)) {
                out.push_back(item);
                break;
            }
    }
}

void CSNameManager::FindItemsForRef(int sheet, const CCRef& ref, std::vector<CSRegionNew*>& out) const
{
    if (CSRange r; AreaRect(ref, r))
        FindItemsInRange(r, sheet, sheet, out);
}

// One area equal to the range is enough to remove the whole item, its other areas included.
// Overlapping or smaller areas do not count.
void CSNameManager::RemoveItemsInRange(int sheet, const CSRange& range)
{
    const CSRange box = Normalised(range);
    auto exactly = [&](const CSRegionNew& item) {
        if (item.sheet != sheet)
            return false;
        for (int a = 0; a < item.areas.GetCount(); ++a)
            if (CSRange r; AreaRect(*item.areas.GetAt(a), r) && r == box)
                return true;
        return false;
    };
    // The names are collected first, since DeleteName erases from the map and would invalidate the
    // iterator of the loop.
    std::vector<std::u16string> names;
    for (const auto& [name, item] : m_names)
        if (exactly(*item))
            names.push_back(name);
    for (const std::u16string& name : names)
        DeleteName(name);
    std::erase_if(m_ranges, [&](const std::unique_ptr<CSRangeItem>& item) { return exactly(*item); });
}

// An item takes part only if one of its areas is exactly the range. Then all its areas lying
// inside the range move along, while areas outside it and 3-D references stay.
void CSNameManager::MoveItemsInRange(int sheet, const CSRange& range, int dCol, int dRow)
{
    const CSRange box = Normalised(range);
    auto move = [&](CSRegionNew& item) {
        if (item.sheet != sheet)
            return false;
        bool exact = false;
        for (int a = 0; a < item.areas.GetCount(); ++a)
            if (CSRange r; AreaRect(*item.areas.GetAt(a), r) && r == box)
                exact = true;
        if (!exact)
            return false;
        CSAreaList moved;
        bool changed = false;
        for (int a = 0; a < item.areas.GetCount(); ++a) {
            std::unique_ptr<CCRef> area(item.areas.GetAt(a)->Copy());
            CSRange r;
            const bool inside = AreaRect(*area, r) && r.left >= box.left && r.right <= box.right &&
                                r.top >= box.top && r.bottom <= box.bottom;
            // A copy that cannot move (off the sheet) is thrown away; the area stays as it was.
            if (inside && area->GetType() != RK_3D) {
                if (std::unique_ptr<CCRef> shifted(area->Copy()); shifted->UpdateInPaste(dCol, dRow)) {
                    area = std::move(shifted);
                    changed = true;
                }
            }
            moved.Add(std::move(area));
        }
        if (!changed)
            return false;
        item.areas.ClearAreas();
        for (int a = 0; a < moved.GetCount(); ++a)
            item.areas.Add(std::unique_ptr<CCRef>(moved.GetAt(a)->Copy()));
        return true;
    };
    for (auto& [name, item] : m_names)
        if (move(*item))
            Publish(*item);
    // Range items need no Publish, as neither the index nor the engine knows them.
    for (auto& item : m_ranges)
        move(*item);
}

void CSRegionNew::ReCalcAllDependents(cells::CTX& ctx) const
{
    CCCellManager* manager = ctx.GetCellManager();
    if (!manager)
        return;
    // The list of dependents belongs to this method and is freed at its end; each reference in it
    // is only handed to the manager for idle recalculation.
    CCRefList* dependents = LoadDependents(ctx);
    for (const CCRefList* p = dependents; p; p = p->next)
        if (p->ref)
            manager->InitIdleRecalc(*p->ref);
    RefListFree(dependents);
}

void CSNameManager::ItemsAfterDelete(int sheet, const CSRange& box, bool sideways)
{
    Adjust(sheet, box, sideways, false);
}

void CSNameManager::ItemsAfterInsert(int sheet, const CSRange& box, bool sideways)
{
    Adjust(sheet, box, sideways, true);
}

// Writes the count, then kind, name, sheet and areas for each name. Range items are not written.
// ReadAllItems depends on this exact order.
void CSNameManager::WriteAllItems(CArchive& ar, cells::CTX& ctx) const
{
    ar << DWORD(m_names.size());
    for (const auto& [name, item] : m_names) {
        ar << DWORD(2);
        ar << CString(name.c_str());
        ar << item->sheet;
        item->areas.WriteAreas(ctx, ar);
    }
}

void CSNameManager::ReadAllItems(CArchive& ar, cells::CTX& ctx, const std::vector<CCSheet*>& sheets)
{
    // The old items are gone before the first value is read, so an archive exception later on does
    // not bring them back.
    RemoveAllItems();
    DWORD count = 0;
    ar >> count;
    // Each name takes at least its kind, an empty text, the sheet and an area count.
    if (count > 0x100000)
        AfxThrowArchiveException(CArchiveException::badIndex);
    for (DWORD n = 0; n < count; ++n) {
        DWORD kind = 0;
        ar >> kind;
        if (kind != 2)
            AfxThrowArchiveException(CArchiveException::badClass);
        CString text;
        ar >> text;
        auto item = std::make_unique<CSNamedRegion>();
        item->name = text.GetString();
        ar >> item->sheet;
        // The sheet is checked before it indexes the vector: with 3 sheets, -1 to 2 pass and 3 is
        // refused. The value -1 must pass, since SheetRemoved leaves it on names that lost their
        // sheet.
        if (item->sheet < -1 || item->sheet >= int(sheets.size()) || !IsValidName(item->name, ctx, true))
            AfxThrowArchiveException(CArchiveException::badIndex);
        item->owner = item->sheet >= 0 ? sheets[size_t(item->sheet)] : nullptr;
        item->areas.ReadAreas(ctx, ar);
        Store(std::move(item));
    }
}

void CSNameManager::RemoveAllItems()
{
    if (m_engine)
        for (const auto& [name, item] : m_names)
            m_engine->DeleteName(name);
    // The index is cleared while the items still exist, so it holds no pointer to a freed one.
    m_index->Clear();
    m_names.clear();
    m_ranges.clear();
}

// Items on the sheets from n on move up by one. The engine needs no new definitions, as it was
// given the owner's pointer and not a position.
void CSNameManager::SheetInserted(int n)
{
    for (auto& [name, item] : m_names)
        if (item->sheet >= n)
            ++item->sheet;
    for (auto& item : m_ranges)
        if (item->sheet >= n)
            ++item->sheet;
    m_indexStale = true;
}

void CSNameManager::SheetRemoved(int n)
{
    for (auto& [name, item] : m_names) {
        if (item->sheet == n) {
            // The name outlives its sheet without areas, and the cleared owner keeps it from
            // pointing to the sheet that is going. Publish then withdraws it from the engine.
            item->sheet = -1;
            item->owner = nullptr;
            item->areas.ClearAreas();
            Publish(*item);
        } else if (item->sheet > n) {
            --item->sheet;
        }
    }
    std::erase_if(m_ranges, [n](const auto& item) { return item->sheet == n; });
    for (auto& item : m_ranges)
        if (item->sheet > n)
            --item->sheet;
    // Names on later sheets got a new number, so their index keys are out of date as well.
    m_indexStale = true;
}

void CSNameManager::WriteSheetItems(CArchive& ar, cells::CTX& ctx, int sheet) const
{
    // The count has to precede the items, so the map is gone through twice with the same test. The
    // sheet's number is left out, and ReadSheetItems gets it from its caller.
    DWORD count = 0;
    for (const auto& [name, item] : m_names)
        if (item->sheet == sheet)
            ++count;
    ar << count;
    for (const auto& [name, item] : m_names) {
        if (item->sheet != sheet)
            continue;
        ar << item->WriteKind();
        item->Write(ctx, ar);
    }
}

namespace {

// A stored count of items: each takes at least its kind and an area count.
DWORD ReadItemCount(CArchive& ar)
{
    DWORD count = 0;
    ar >> count;
    if (count > 0x100000)
        AfxThrowArchiveException(CArchiveException::badIndex);
    return count;
}

} // namespace

void CSNameManager::ReadSheetItems(CArchive& ar, cells::CTX& ctx, int sheet, CCSheet* owner)
{
    const DWORD count = ReadItemCount(ar);
    for (DWORD n = 0; n < count; ++n) {
        DWORD kind = 0;
        ar >> kind;
        if (kind != 2)
            AfxThrowArchiveException(CArchiveException::badClass);
        auto item = std::make_unique<CSNamedRegion>();
        item->Read(ctx, ar);
        // These names join those already loaded from other sheets, so a repeated name is refused;
        // Store would silently replace the earlier one.
        if (!IsValidName(item->name, ctx, true) || m_names.count(item->name))
            AfxThrowArchiveException(CArchiveException::badIndex);
        item->sheet = sheet;
        item->owner = owner;
        Store(std::move(item));
    }
}

// Null means an unknown kind: the length of such an item cannot be told, so callers give up on the
// archive. The item read has no sheet or owner from the archive.
std::unique_ptr<CSRegionNew> CSNameManager::ReadItem(CArchive& ar, cells::CTX& ctx)
{
    DWORD kind = 0;
    ar >> kind;
    std::unique_ptr<CSRegionNew> item;
    if (kind == 1)
        item = std::make_unique<CSRegionNew>();
    else if (kind == 2)
        item = std::make_unique<CSNamedRegion>();
    else
        return nullptr;
    item->Read(ctx, ar);
    return item;
}

// Writes the names and range items whose area equals the range, in the form that ReadItemsForPaste
// and SkipItems read.
void CSNameManager::WriteItemsInRange(CArchive& ar, cells::CTX& ctx, int sheet, const CSRange& range) const
{
    std::vector<const CSRegionNew*> items;
    std::vector<const CSNamedRegion*> named;
    FindNamesForRange(sheet, range, named);
    // The search can also find a name kept under another sheet, through an area that refers to
    // this one; such names stay out of the block.
    for (const CSNamedRegion* item : named)
        if (item->sheet == sheet)
            items.push_back(item);
    const CCRegionRef box(BYTE(std::clamp(range.left, 0, 255)), WORD(std::clamp(range.top, 0, 65535)),
                          BYTE(std::clamp(range.right, 0, 255)), WORD(std::clamp(range.bottom, 0, 65535)));
    for (const auto& item : m_ranges) {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0;
        const CCRef* area = item->GetRef();
        if (item->sheet == sheet && area && area->GetRect(c1, r1, c2, r2) && box.GetRect(b1, b2, b3, b4) &&
            c1 == b1 && r1 == b2 && c2 == b3 && r2 == b4)
            items.push_back(item.get());
    }
    ar << DWORD(items.size());
    for (const CSRegionNew* item : items) {
        ar << item->WriteKind();
        item->Write(ctx, ar);
    }
}

void CSNameManager::ReadItemsForPaste(CArchive& ar, cells::CTX& ctx, int sheet, CCSheet* owner, int dCol, int dRow)
{
    const DWORD count = ReadItemCount(ar);
    std::vector<std::unique_ptr<CSRegionNew>> items;
    // Everything is read before anything is kept, so a damaged block changes no name.
    for (DWORD n = 0; n < count; ++n) {
        auto item = ReadItem(ar, ctx);
        if (!item)
            AfxThrowArchiveException(CArchiveException::badClass);
        if (auto* named = dynamic_cast<CSNamedRegion*>(item.get()); named && !IsValidName(named->name, ctx, true))
            AfxThrowArchiveException(CArchiveException::badIndex);
        items.push_back(std::move(item));
    }
    for (auto& item : items) {
        // Only the areas on the sheet itself move: a block's areas are cells and ranges.
        CSAreaList moved;
        for (int i = 0; i < item->areas.GetCount(); ++i) {
            std::unique_ptr<CCRef> area(item->areas.GetAt(i)->Copy());
            if ((area->GetType() == RK_CELL || area->GetType() == RK_REGION) && area->UpdateInPaste(dCol, dRow))
                moved.Add(std::move(area));
        }
        // An item is taken whole or not at all: if one area would leave the sheet or is no cell or
        // range, the item is dropped and the others go on.
        if (moved.GetCount() != item->areas.GetCount() || moved.GetCount() == 0)
            continue;
        item->areas.ClearAreas();
        for (int i = 0; i < moved.GetCount(); ++i)
            item->areas.Add(std::unique_ptr<CCRef>(moved.GetAt(i)->Copy()));
        item->sheet = sheet;
        item->owner = owner;
        if (auto* named = dynamic_cast<CSNamedRegion*>(item.get())) {
            // Ownership passes over to a pointer of the derived type, which Store needs. The bare
            // pointer stays valid because the map now owns the same object.
            item.release();
            Store(std::unique_ptr<CSNamedRegion>(named));
            // Comes after Store, so that the formulas are recalculated against the new definition.
            named->ReCalcAllDependents(ctx);
        } else if (!FindItemForRef(sheet, *item->GetRef())) {
            m_ranges.push_back(std::move(item));
        }
    }
}

// Reads the items and discards them, leaving the archive just past the block so that the data
// behind it can be read. No name or range item changes.
void CSNameManager::SkipItems(CArchive& ar, cells::CTX& ctx)
{
    const DWORD count = ReadItemCount(ar);
    for (DWORD n = 0; n < count; ++n)
        if (!ReadItem(ar, ctx))
            AfxThrowArchiveException(CArchiveException::badClass);
}
