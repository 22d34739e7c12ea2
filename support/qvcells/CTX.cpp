/*
 * Ties a calculation context to a sheet and a locale. A null locale becomes the user's at
 * construction and at every switch, so GetLCTX can dereference the pointer; a null manager gives
 * sheet id 0 and no 1904 dates.
 */
#include "support/qvcells/CTX.h"

#include "support/envkit/GlobalEnvironment.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Sheet.h"

namespace cells {

const LCTX& invariant_LCTX = LCTX::Invariant();

const LCTX& user_LCTX()
{
    auto& cache = envkit::globals::global_environment().locales_cache;
    return cache.Get(cache.userLocale());
}

CTX::CTX(CCCellManager* manager, const LCTX* locale) : m_pManager(manager), m_pLocale(locale ? locale : &user_LCTX()) {}

CTX::~CTX() = default;

const LCTX* CTX::SetLCTX(const LCTX* locale)
{
    const LCTX* old = m_pLocale;
    m_pLocale = locale ? locale : &user_LCTX();
    return old;
}

DWORD CTX::GetSheetId() const
{
    return m_pManager ? m_pManager->GetId() : 0;
}

bool CTX::IsDate1904() const
{
    const CCWorkbook* book = m_pManager ? m_pManager->GetWorkbook() : nullptr;
    return book && book->IsDate1904();
}

} // namespace cells
