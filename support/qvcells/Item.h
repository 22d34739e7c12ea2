// CCItem: anything a reference can name in a cell manager (cells, named items, sheets).
#pragma once

#include "support/qvcells/CTX.h"
#include "support/qvcells/Types.h"

struct CCRefList;

class CCItem : public CCObject {
public:
    CCItem();
    virtual ~CCItem();
    CCItem(const CCItem&) = delete;
    CCItem& operator=(const CCItem&) = delete;

    // The reference that names the item in its manager (a cell's position, a name); null
    // when the item has none.
    virtual const CCRef* GetRef() const;
    // True when the item covers the reference.
    virtual BOOL Contain(const CCRef* ref) const;
    virtual BOOL IsSameItem(const CCItem* item) const { return item == this; }
    // The item as a cell, null for other items.
    virtual CCCell* GetCell() { return nullptr; }
    virtual void Read(cells::CTX& ctx, CArchive& ar);
    virtual void Write(cells::CTX& ctx, CArchive& ar) const;

    // Dependents: the formulas that read this item. The list a caller gets is its own.
    void RegisterDependent(cells::CTX& ctx, const CCRef& dependent);
    CCRefList* LoadDependents(cells::CTX& ctx) const;
    // Replaces the dependents by the list (which stays the caller's).
    void SaveDependents(cells::CTX& ctx, const CCRefList* dependents);
    // A dependent moved from one reference to another.
    void UpdateDependent(cells::CTX& ctx, const CCRef& from, const CCRef& to);
};
