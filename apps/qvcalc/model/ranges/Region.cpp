/*
 * Reads, writes, copies and tests the regions of a sheet, and turns the area list of a defined
 * name into archive bytes or text. A region record is a kind byte followed by fields:
 * ReadRegionRecord picks the class from the byte and calls its Read, while WriteRegionRecord
 * writes the byte and calls WriteRegion. Each class must therefore read its fields in the order in
 * which it writes them. A reference of the wrong type or an archive open in the wrong direction
 * ends in an archive exception. Containment is decided in CSRegion::Contain, which the two free
 * functions call.
 */
#include "apps/qvcalc/model/ranges/Region.h"

#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/Parse.h"

namespace {

void RequireLoading(CArchive& ar)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
}

void RequireStoring(CArchive& ar)
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
}

bool Inside(const CCRegionRef& outer, int c1, int r1, int c2, int r2)
{
    // Both ends count as inside: with outer columns 1 to 3, column 3 passes and column 4 fails.
    // The corners must come in order, since c1 and r1 are tested against the low ends alone and c2
    // and r2 against the high ends.
    return c1 >= outer.GetFirstCol() && c2 <= outer.GetLastCol() && r1 >= outer.GetFirstRow() &&
           r2 <= outer.GetLastRow();
}

} // namespace

CSRegion::~CSRegion() = default;

std::unique_ptr<CSRegion> CSRegion::Clone() const
{
    return std::make_unique<CSRegion>(*this);
}

std::unique_ptr<CSRegion> CSNameRegion::Clone() const
{
    // Built from the rectangle and the name alone, so nothing held by the CCItem base reaches the
    // copy. The copy constructor behind CSRegion::Clone leaves the base fresh too.
    return std::make_unique<CSNameRegion>(m_rect, m_name);
}

std::unique_ptr<CSRegion> CSMergedRegion::Clone() const
{
    // Written to an archive, this copy gets kind 1 and an item record, where the merged original
    // has kind 3 and none.
    return std::make_unique<CSRegion>(m_rect);
}
CSNameRegion::~CSNameRegion() = default;
CSMergedRegion::~CSMergedRegion() = default;

BOOL CSRegion::Contain(const CCRef* ref) const
{
    if (!ref)
        return FALSE;
    int c1, r1, c2, r2;
    if (ref->GetType() == RK_CELL) {
        auto cell = static_cast<const CCRCRef*>(ref);
        // A cell is tested as a rectangle of one column and one row.
        return Inside(m_rect, cell->GetCol(), cell->GetRow(), cell->GetCol(), cell->GetRow());
    }
    // A name, a 3D reference or a range that yields no rectangle falls through to FALSE.
    if (ref->GetType() == RK_REGION && ref->GetRect(c1, r1, c2, r2))
        return Inside(m_rect, c1, r1, c2, r2);
    return FALSE;
}

bool IsRangeInRegion(const CCRegionRef& range, const CSRegion& region)
{
    return region.Contain(&range);
}

bool IsCellInRegion(const CSRegion& region, const CCRCRef& cell)
{
    return region.Contain(&cell);
}

void CSRegion::ReadRect(CArchive& ar)
{
    std::unique_ptr<CCRef> ref(ReadRef(ar));
    // The type test guards the cast below. The reference is already owned, so the throw frees it.
    if (!ref || ref->GetType() != RK_REGION)
        AfxThrowArchiveException(CArchiveException::badIndex);
    m_rect = *static_cast<const CCRegionRef*>(ref.get());
}

void CSRegion::Read(cells::CTX& ctx, CArchive& ar)
{
    RequireLoading(ar);
    ReadRect(ar);
    CCItem::Read(ctx, ar);
}

void CSRegion::WriteRegion(cells::CTX& ctx, CArchive& ar) const
{
    RequireStoring(ar);
    WriteRef(ar, &m_rect);
    CCItem::Write(ctx, ar);
}

void CSNameRegion::Read(cells::CTX& ctx, CArchive& ar)
{
    RequireLoading(ar);
    std::unique_ptr<CCRef> name(ReadRef(ar));
    if (!name || name->GetType() != RK_NAME)
        AfxThrowArchiveException(CArchiveException::badIndex);
    m_name = *static_cast<const CCNameRef*>(name.get());
    ReadRect(ar);
    CCItem::Read(ctx, ar);
}

void CSNameRegion::WriteRegion(cells::CTX& ctx, CArchive& ar) const
{
    RequireStoring(ar);
    WriteRef(ar, &m_name);
    WriteRef(ar, &m_rect);
    CCItem::Write(ctx, ar);
}

void CSMergedRegion::Read(cells::CTX&, CArchive& ar)
{
    RequireLoading(ar);
    // No CCItem::Read here, because WriteRegion stores the rectangle alone. Reading an item record
    // would eat into the record that follows.
    ReadRect(ar);
}

void CSMergedRegion::WriteRegion(cells::CTX&, CArchive& ar) const
{
    RequireStoring(ar);
    WriteRef(ar, &m_rect);
}

std::unique_ptr<CSRegion> ReadRegionRecord(CArchive& ar, cells::CTX& ctx)
{
    RequireLoading(ar);
    BYTE kind = 0;
    ar >> kind;
    std::unique_ptr<CSRegion> region;
    switch (kind) {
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
        // An unknown kind looks the same to the caller as the end byte 0. Its fields stay unread
        // in the archive, as their length is not known.
        return nullptr;
    }
    region->Read(ctx, ar);
    return region;
}

void WriteRegionRecord(CArchive& ar, const CSRegion* region, cells::CTX& ctx)
{
    RequireStoring(ar);
    if (!region) {
        ar << BYTE(0);
        return;
    }
    int kind = region->GetRegionKind();
    // An unlisted kind writes no byte at all. Its byte would read back as the end of the run and
    // cut off the records after it.
    if (kind < 1 || kind > 3)
        return;
    ar << BYTE(kind);
    region->WriteRegion(ctx, ar);
}

CSAreaList::CSAreaList() = default;
CSAreaList::~CSAreaList() = default;

void CSAreaList::WriteAreas(cells::CTX&, CArchive& ar) const
{
    RequireStoring(ar);
    ar << int(m_areas.size());
    for (const auto& ref : m_areas)
        WriteRef(ar, ref.get());
}

void CSAreaList::ReadAreas(cells::CTX&, CArchive& ar)
{
    RequireLoading(ar);
    ClearAreas();
    int count = 0;
    ar >> count;
    // Each reference is read before it is kept, so a count beyond the data ends in the
    // archive's end-of-file exception rather than a large allocation.
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CCRef> ref(ReadRef(ar));
        if (!ref)
            AfxThrowArchiveException(CArchiveException::badIndex);
        m_areas.push_back(std::move(ref));
    }
}

void CSAreaList::AreasFromRefList(const std::vector<const CCRef*>& refs)
{
    // Copies are added behind the areas already held, and the caller keeps its own references.
    // Null entries are skipped, so the list can grow by less than refs.size().
    for (const CCRef* r : refs)
        if (r)
            m_areas.emplace_back(r->Copy());
}

std::u16string PrintArea(CSCellContainer* sheet, const CCRef& ref)
{
    if (ref.GetType() == RK_3D) {
        auto& r3 = static_cast<const CCRef3D&>(ref);
        std::u16string out;
        CCCellManager* target = CCCellManager::FromId(r3.GetSheetId());
        // With no manager for the id the prefix stays empty and the inner reference is printed
        // alone. With a manager but no inner reference, the title and "!" are the whole text.
        if (target)
            out = target->GetSheetTitle() + u"!";
        return r3.GetRef() ? out + r3.GetRef()->PrintText(sheet ? sheet->ctx() : nullptr, 255) : out;
    }
    return ref.PrintText(sheet ? sheet->ctx() : nullptr, 255);
}

std::u16string CSAreaList::PrintAreas(CSCellContainer* sheet) const
{
    if (m_areas.empty())
        return std::u16string();
    std::u16string out = u"=";
    for (size_t i = 0; i < m_areas.size(); ++i) {
        // The separator goes before each area but the first, so two areas give "=", the first, one
        // separator and the second.
        if (i)
            out += GetListSeparartor();
        out += PrintArea(sheet, *m_areas[i]);
    }
    return out;
}
