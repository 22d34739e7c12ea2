#include "platform/richedit/TextServ.h"

// The records arrive first so that their users can build; the services follow.
STDAPI CreateTextServices(IUnknown* punkOuter, ITextHost* pITextHost, IUnknown** ppUnk)
{
    if (ppUnk)
        *ppUnk = nullptr;
    if (punkOuter)
        return CLASS_E_NOAGGREGATION;
    if (!pITextHost || !ppUnk)
        return E_INVALIDARG;
    return E_NOTIMPL;
}
