// cells::CCTXProvider: an engine object that provides a calculation context and listens to
// events (every sheet is one).
#pragma once

#include "support/envkit/CTXProviderBase.h"
#include "support/qvcells/Events.h"

namespace cells {

class CCTXProvider : public envkit::CCTXProviderBase, public CCBaseListener {
public:
    CCTXProvider();
    ~CCTXProvider() override;
    // The provider's calculation context.
    CTX* ctx() override = 0;
    const CTX* ctx() const override { return const_cast<CCTXProvider*>(this)->ctx(); }
    CTX* GetCTX() { return ctx(); }
};

} // namespace cells
