/*
 * Routes const context look-up through the non-const virtual, so a provider need override only
 * that.
 */
#include "support/envkit/CTXProviderBase.h"

namespace envkit {

CCTXBase::~CCTXBase() = default;

CCTXProviderBase::~CCTXProviderBase() = default;

const CCTXBase* CCTXProviderBase::ctx() const
{
    return const_cast<CCTXProviderBase*>(this)->ctx();
}

} // namespace envkit
