// Attribute sets: tables from attribute id to a pointer-sized value with an optional parent set,
// the store behind them and the enumerator of their ids.
#pragma once

#include "servers/qvdraw/module/ComObject.h"
#include "servers/qvdraw/public/Drawings.h"

#include <map>

namespace qvdraw {

// The store of one set. Ids with a value rule own what their value points at (a counted
// interface, a text or a task-allocator block): the store takes its own copy or reference when a
// value is stored and lets go of it when the entry is overwritten, removed or destroyed.
class CAttributeSetImpl {
public:
    virtual ~CAttributeSetImpl();
    virtual CAttributeSetImpl* GetParentStore() const { return m_parent; }
    virtual void SetParentStore(CAttributeSetImpl* parent) { m_parent = parent; }
    virtual void Set(LONG id, LONG_PTR value);
    // -1 and false when absent here (and, with the flag, in the parents).
    virtual bool Get(LONG id, bool lookInParent, LONG_PTR& value) const;
    virtual bool GetOwn(LONG id, LONG_PTR& value) const;
    virtual bool GetWithParent(LONG id, LONG_PTR& value) const;
    virtual void Remove(LONG id);
    // Operations 0 to 5; any other changes nothing.
    virtual void Combine(const CAttributeSetImpl& other, LONG operation);
    virtual void Clear();

    const std::map<LONG, LONG_PTR>& Entries() const { return m_entries; }

private:
    std::map<LONG, LONG_PTR> m_entries;
    CAttributeSetImpl* m_parent = nullptr;
};

// The value rules' table, built once: whether an id has a rule.
bool AttributeHasValueRule(LONG id);

class CAttributeSet : public ComRoot, public IAttributeSet, public IAttributeSetInternal, public ISupportErrorInfo {
public:
    CAttributeSet();
    virtual ~CAttributeSet();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    void FinalRelease();

    QVDRAW_DISPATCH_IMPL(IAttributeSet)
    STDMETHOD(GetParentSet)(IAttributeSet** ppParent) override;
    STDMETHOD(SetParentSet)(IAttributeSet* pParent) override;
    STDMETHOD(GetAttribute1)(LONG id, LONG_PTR* pValue) override;
    STDMETHOD(GetAttribute2)(LONG id, LONG_PTR* pValue) override;
    STDMETHOD(GetAttribute)(LONG id, LONG bLookInParent, LONG_PTR* pValue) override;
    STDMETHOD(SetAttribute)(LONG id, LONG_PTR value) override;
    STDMETHOD(RemoveAttribute)(LONG id) override;
    STDMETHOD(Combine)(IAttributeSet* pSet, LONG Operation) override;
    STDMETHOD(Clone)(IAttributeSet** ppSet) override;
    STDMETHOD(_dump)(LONG bLookInParent) override;
    STDMETHOD(Clear)() override;
    STDMETHOD(_NewEnum)(IUnknown** ppEnum) override;
    STDMETHOD(GetSetData)(LONG_PTR* pData) override;
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) override;

    CAttributeSetImpl* Store() { return m_store; }

private:
    CAttributeSetImpl* m_store;
    IAttributeSet* m_parent = nullptr;
};

class CEnumAttributes : public ComRoot, public IEnumAttributes {
public:
    virtual ~CEnumAttributes();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    void FinalRelease();
    // Holds a reference to the set.
    void Init(IAttributeSet* set, CAttributeSetImpl* store);

    STDMETHOD(Next)(ULONG celt, LONG* rgIds, ULONG* pcFetched) override;
    STDMETHOD(Skip)(ULONG celt) override;
    STDMETHOD(Reset)() override;
    STDMETHOD(Clone)(IEnumAttributes** ppEnum) override;

private:
    IAttributeSet* m_set = nullptr;
    CAttributeSetImpl* m_store = nullptr;
    // The last id given; walking by id keeps the cursor valid while entries are added.
    bool m_started = false;
    LONG m_current = 0;
    bool Position(std::map<LONG, LONG_PTR>::const_iterator& it) const;
};

// A new, empty set of this server with one reference.
HRESULT NewAttributeSet(IAttributeSet** ppSet);

} // namespace qvdraw
