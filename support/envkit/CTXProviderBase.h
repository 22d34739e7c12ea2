// Roots of calculation contexts and of the objects that provide them. A library that keeps
// calculation contexts derives its context from CCTXBase and its providers from
// CCTXProviderBase; the environment library knows nothing more of them.
#pragma once

namespace envkit {
namespace multilang {
class CLocaleContext;
}

class CCTXBase {
public:
    virtual ~CCTXBase();
    // The locale the context reads and writes text in; never null.
    virtual const multilang::CLocaleContext* GetLocaleContext() const = 0;
};

class CCTXProviderBase {
public:
    virtual ~CCTXProviderBase();
    // The provider's context; null when it has none.
    virtual CCTXBase* ctx() = 0;
    virtual const CCTXBase* ctx() const;
};

} // namespace envkit
