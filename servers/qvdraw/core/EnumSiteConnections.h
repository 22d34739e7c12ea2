// The enumerator of the callbacks attached to one site (or to all) of a drawing.
#pragma once

#include "servers/qvdraw/core/DrawingImpl.h"

namespace qvdraw {

class CEnumSiteConnections : public ComRoot, public IEnumSiteConnections {
public:
    virtual ~CEnumSiteConnections();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    void FinalRelease();
    // Holds a reference to the owner, which keeps the list alive.
    void Init(LONG filter, const std::vector<ConnectionRecord>* list, IUnknown* owner);

    STDMETHOD(Next)(ULONG celt, IConnectionAdvise** rgelt, ULONG* pceltFetched) override;
    STDMETHOD(Skip)(ULONG celt) override;
    STDMETHOD(Reset)() override;
    STDMETHOD(Clone)(IEnumSiteConnections**) override { return E_NOTIMPL; }

private:
    bool Matches(size_t i) const { return m_filter == -1 || (*m_list)[i].site == m_filter; }
    void SkipToMatch();
    IUnknown* m_owner = nullptr;
    const std::vector<ConnectionRecord>* m_list = nullptr;
    size_t m_cursor = 0;
    LONG m_filter = -1;
};

// A new enumerator over a drawing's records, with one reference for the caller.
HRESULT NewSiteEnumerator(LONG filter, const std::vector<ConnectionRecord>* list, IUnknown* owner,
                          IEnumSiteConnections** ppEnum);

} // namespace qvdraw
