#include "apps/qvcalc/model/cells/CalcContext.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "support/envkit/GlobalEnvironment.h"
#include "support/envkit/LocaleContext.h"

#include <new>

namespace spread {

CTX::CTX(CSDoc* sheet) : cells::CTX(sheet), m_sheet(sheet)
{
    // A copy, so the sheet keeps its locale however the shared cache changes.
    m_locale.reset(new (std::nothrow)
                       envkit::multilang::CLegacyLocaleContext(envkit::globals::global_environment().locales_cache.User()));
    if (m_locale)
        SetLCTX(m_locale.get());
}

CTX::~CTX()
{
    // Nothing may read the locale once it is freed.
    SetLCTX(nullptr);
}

} // namespace spread
