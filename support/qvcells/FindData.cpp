#include "support/qvcells/FindData.h"

void CCFindData::Set(const CCFindData& o)
{
    int hits = m_hits;
    *this = o;
    m_hits = hits;
}
