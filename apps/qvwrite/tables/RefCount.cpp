/*
 * Ends a shared object's life: fetch_sub returns the earlier count, so 1 marks the last owner.
 */
#include "apps/qvwrite/tables/RefCount.h"

CWRefCount::~CWRefCount() = default;

void CWRefCount::Release()
{
    if (m_nRefs.fetch_sub(1) == 1)
        delete this;
}
