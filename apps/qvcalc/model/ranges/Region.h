// Regions: rectangles of a sheet as items of the cell engine, with their archive records (a kind
// byte, then the kind's fields), and the area list of a defined name.
#pragma once

#include "support/qvcells/Item.h"
#include "support/qvcells/Ref.h"

#include <memory>
#include <string>
#include <vector>

class CSCellContainer;

class CSRegion : public CCItem {
public:
    CSRegion() = default;
    explicit CSRegion(const CCRegionRef& rect) : m_rect(rect) {}
    CSRegion(const CSRegion& other) : CCItem(), m_rect(other.m_rect) {}
    ~CSRegion() override;

    const CCRef* GetRef() const override { return &m_rect; }
    const CCRegionRef& GetRect() const { return m_rect; }
    // A cell on or inside the border; a range wholly inside; nothing else.
    BOOL Contain(const CCRef* ref) const override;
    BOOL IsSameItem(const CCItem*) const override { return FALSE; }
    BOOL IsFormulaLink() const { return TRUE; }
    virtual int GetRegionKind() const { return 1; }
    virtual std::unique_ptr<CSRegion> Clone() const;
    // The rectangle, then the item's own record; a rectangle of another kind is an archive error.
    void Read(cells::CTX& ctx, CArchive& ar) override;
    virtual void WriteRegion(cells::CTX& ctx, CArchive& ar) const;

protected:
    void ReadRect(CArchive& ar);
    CCRegionRef m_rect;
};

class CSNameRegion : public CSRegion {
public:
    CSNameRegion() = default;
    CSNameRegion(const CCRegionRef& rect, const CCNameRef& name) : CSRegion(rect), m_name(name) {}
    ~CSNameRegion() override;
    const CCRef* GetRef() const override { return &m_name; }
    int GetRegionKind() const override { return 2; }
    std::unique_ptr<CSRegion> Clone() const override;
    void Read(cells::CTX& ctx, CArchive& ar) override;
    void WriteRegion(cells::CTX& ctx, CArchive& ar) const override;

private:
    CCNameRef m_name;
};

class CSMergedRegion : public CSRegion {
public:
    using CSRegion::CSRegion;
    ~CSMergedRegion() override;
    int GetRegionKind() const override { return 3; }
    // The copy is a plain region.
    std::unique_ptr<CSRegion> Clone() const override;
    void Read(cells::CTX& ctx, CArchive& ar) override;
    void WriteRegion(cells::CTX& ctx, CArchive& ar) const override;
};

bool IsRangeInRegion(const CCRegionRef& range, const CSRegion& region);
bool IsCellInRegion(const CSRegion& region, const CCRCRef& cell);

// A new region from a record, or null at the end of a run (kind 0 or unknown).
std::unique_ptr<CSRegion> ReadRegionRecord(CArchive& ar, cells::CTX& ctx);
// A null region writes the end byte 0.
void WriteRegionRecord(CArchive& ar, const CSRegion* region, cells::CTX& ctx);

// The areas of a defined name: owned references, in order.
class CSAreaList {
public:
    CSAreaList();
    ~CSAreaList();
    CSAreaList(const CSAreaList&) = delete;
    CSAreaList& operator=(const CSAreaList&) = delete;
    void ClearAreas() { m_areas.clear(); }
    int GetCount() const { return int(m_areas.size()); }
    const CCRef* GetAt(int i) const { return m_areas[size_t(i)].get(); }
    void Add(std::unique_ptr<CCRef> ref) { m_areas.push_back(std::move(ref)); }
    // A 32-bit count, then each reference with its kind.
    void WriteAreas(cells::CTX& ctx, CArchive& ar) const;
    // Empties the list first; a count of 0 or less leaves it empty.
    void ReadAreas(cells::CTX& ctx, CArchive& ar);
    void AreasFromRefList(const std::vector<const CCRef*>& refs);
    // "=" and the areas joined by the list separator; "" for an empty list.
    std::u16string PrintAreas(CSCellContainer* sheet) const;

private:
    std::vector<std::unique_ptr<CCRef>> m_areas;
};

std::u16string PrintArea(CSCellContainer* sheet, const CCRef& ref);
