// The routing strategies of connectors: straight, elbow and curved routes between free or
// attached ends, with clearance around the attached drawings.
#pragma once

#include "servers/qvdraw/paths/PathRecords.h"
#include "servers/qvdraw/public/Drawings.h"

#include <memory>

namespace qvdraw {

struct ConnectorEnd {
    BYTE attached = 0;
    _tagPoint_i point{0, 0};
    IConnectionSites* site = nullptr; // not counted
    DWORD cookie = 0xFFFFFFFFu;
    LONG siteId = -1;
};

class CConnectorStrategyOwner {
public:
    virtual ConnectorEnd* GetStart() = 0;
    virtual ConnectorEnd* GetEnd() = 0;
    virtual SSubpath* GetPath() = 0;
    virtual void ClearPath() = 0;

protected:
    ~CConnectorStrategyOwner() = default;
};

class CConnectorStrategy {
public:
    virtual ~CConnectorStrategy();
    virtual HRESULT Attach(CConnectorStrategyOwner* owner);
    virtual void Route() = 0;
    virtual HRESULT BuildPath() = 0;
    virtual LONG GetHandleCount() { return 0; }
    virtual void GetHandle(LONG index, _tagPoint_i& out);
    virtual void SetHandle(LONG, const _tagPoint_i&) {}
    virtual void GetHandleType(LONG, LONG* type) { *type = 1; }
    virtual void Transform(const _tagMatrix_i& m) = 0;
    virtual LONG GetKind() = 0;

protected:
    CConnectorStrategyOwner* m_owner = nullptr;
};

// Kind 0 straight, 2 curved, any other elbow.
std::unique_ptr<CConnectorStrategy> CreateConnectorStrategy(LONG kind);

} // namespace qvdraw
